#include <algorithm>

#include "command.h"
#include "report/app.h"
#include "report/line_spool.h"
#include "report/mail.h"
#include "report/micr.h"
#include "report/output.h"
#include "report/pagefile.h"
#include "report/preview.h"
#include "report/page_check.h"
#include "report/painter.h"
#include "report/report.h"
#include "rt/tempfiles.h"
#include "sample.h"
#ifdef TWK_REPORT_UI_DRIVER
#include "ui/driver.h"
#include "ui/services.h"
#endif

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QImage>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <cstring>
#include <set>
#include <thread>

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// The tests never need a display.
const bool offscreen = (::setenv("QT_QPA_PLATFORM", "offscreen", 0), true);

class Scratch : public ::testing::Test {
protected:
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() / ("twk_report_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string path(const std::string& name) const { return (dir / name).string(); }
};

std::vector<std::string> textsOf(const report::Page& p) {
  std::vector<std::string> out;
  for (auto& r : p.records)
    if (r.kind == report::RecordKind::Text) out.push_back(r.flags & 1 ? report::numberedText(r.text, p.number, p.total) : r.text);
  return out;
}

// Words of a PDF page with their left and top positions in points.
std::multimap<std::string, std::pair<double, double>> wordsOf(const std::string& pdf, int page) {
  std::string html = twk_test::commandOutput("pdftotext -bbox -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf + "' -");
  std::multimap<std::string, std::pair<double, double>> out;
  auto attr = [&](size_t from, const char* name) { return std::stod(html.substr(html.find(name, from) + std::strlen(name))); };
  for (size_t at = html.find("<word "); at != std::string::npos; at = html.find("<word ", at + 1)) {
    size_t open = html.find('>', at) + 1, close = html.find("</word>", open);
    out.emplace(html.substr(open, close - open), std::make_pair(attr(at, "xMin=\""), attr(at, "yMin=\"")));
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Pages

class ReportPages : public Scratch {};

TEST_F(ReportPages, BandsFlowOverPagesWithHeaderFooterAndPageOfPages) {
  report::Report r(sample::listing());
  sample::run(r, sample::rows(120));
  ASSERT_GE(r.pageCount(), 3);
  const auto& layout = r.layout();
  const int footerTop = layout.paper.pageHeight() - layout.paper.bottom - layout.footer.height;
  int details = 0;
  for (int i = 0; i < r.pageCount(); ++i) {
    auto page = report::readPage(r.pages()[i]);
    auto texts = textsOf(page);
    EXPECT_THAT(texts, ::testing::Contains("Vendor Listing"));
    EXPECT_THAT(texts, ::testing::Contains("Page " + std::to_string(i + 1) + " of " + std::to_string(r.pageCount())));
    for (auto& rec : page.records)
      if (rec.kind == report::RecordKind::Text && rec.text.rfind("Vendor number", 0) == 0) {
        ++details;
        EXPECT_LT(rec.y + 170, footerTop) << "a detail runs into the footer on page " << i + 1;
        EXPECT_GE(rec.y, layout.paper.top + layout.header.height);
      }
  }
  EXPECT_EQ(details, 120);
  auto last = textsOf(report::readPage(r.pages().back()));
  EXPECT_THAT(last, ::testing::Contains("Total Lumber"));
}

TEST_F(ReportPages, ExplicitBreakAndPropertiesChangedBetweenBands) {
  report::Layout l = sample::listing();
  report::Report r(std::move(l));
  auto& d = r.band("detail");
  d.set("?Name", "Shown");
  r.print("detail");
  d.control("?Name").hidden = true;
  r.print("detail");
  d.control("?Name").hidden = false;
  d.control("?Name").x = 1234;
  d.control("?Name").font = {.name = "Times New Roman", .size = 12, .bold = true, .color = 0xFF0000};
  d.set("?Name", "Moved");
  r.pageBreak();
  r.print("detail");
  r.end();
  ASSERT_EQ(r.pageCount(), 2);
  auto t1 = textsOf(report::readPage(r.pages()[0]));
  EXPECT_EQ(std::count(t1.begin(), t1.end(), "Shown"), 1);
  auto p2 = report::readPage(r.pages()[1]);
  auto moved = std::find_if(p2.records.begin(), p2.records.end(), [](auto& rec) { return rec.text == "Moved"; });
  ASSERT_NE(moved, p2.records.end());
  EXPECT_EQ(moved->x, r.layout().paper.left + 1234);
  EXPECT_EQ(moved->color, 0xFF0000u);
  EXPECT_EQ(p2.fonts[moved->font], (report::FontSpec{"Times New Roman", 1200, 1}));
  EXPECT_THROW(r.print("detail"), std::logic_error);  // after the end
  EXPECT_THROW(r.band("nosuchband"), std::out_of_range);
}

// A band printed to be kept with what follows it starts a new page when the two would not fit
// together; at the top of a page it stays (a page cannot hold more).
TEST_F(ReportPages, ABandKeptWithWhatFollowsStartsTheNextPage) {
  // how many details a page holds
  long perPage = 0;
  {
    report::Report full(sample::listing());
    full.band("detail").set("?Name", "Filler");
    for (int i = 0; i < 200; ++i) full.print("detail");
    full.end();
    const auto texts = textsOf(report::readPage(full.pages()[0]));
    perPage = std::count(texts.begin(), texts.end(), "Filler");
  }
  ASSERT_GT(perPage, 2);
  for (const int keepWith : {0, 2 * 180}) {
    SCOPED_TRACE(keepWith);
    report::Report r(sample::listing());
    auto& d = r.band("detail");
    d.set("?Name", "Filler");
    for (long i = 0; i < perPage - 1; ++i) r.print("detail");   // one detail's room left
    d.set("?Name", "Heading");
    r.print("detail", keepWith);
    d.set("?Name", "First line");
    r.print("detail");
    r.end();
    ASSERT_EQ(r.pageCount(), 2);
    auto first = textsOf(report::readPage(r.pages()[0]));
    EXPECT_EQ(std::count(first.begin(), first.end(), "Heading"), keepWith ? 0 : 1);
  }
  report::Report top(sample::listing());
  top.band("detail").set("?Name", "Tall follower");
  top.print("detail", 1000000);
  top.end();
  EXPECT_EQ(top.pageCount(), 1) << "at the top of a page the band stays";
}

TEST_F(ReportPages, FieldPicturesGoThroughTheFormatter) {
  report::setFieldFormatter([](std::string_view v, std::string_view pic) {
    return pic == "@n6" ? std::string(6 - std::min<size_t>(6, v.size()), '0') + std::string(v) : std::string(v);
  });
  report::Report r(sample::listing());
  r.band("detail").set("?ID", "42");
  r.print("detail");
  report::setFieldFormatter(nullptr);  // back to the runtime's pictures
  r.band("detail").control("?Amount").picture = "@n$13.2";
  r.band("detail").set("?Amount", "1234.5");
  r.print("detail");
  r.end();
  auto texts = textsOf(report::readPage(r.pages()[0]));
  EXPECT_THAT(texts, ::testing::Contains("000042"));
  EXPECT_THAT(texts, ::testing::Contains("$1,234.50"));
}

TEST_F(ReportPages, LabelStockFillsColumnsThenRows) {
  report::Layout l;
  l.labels = report::LabelStock{3, 10, 2750, 1000};
  l.paper.top = l.paper.left = 500;
  l.addDetail("label", 1000).add({.name = "?Name", .x = 100, .y = 100, .width = 2500, .height = 200});
  report::Report r(std::move(l));
  for (int i = 0; i < 45; ++i) {
    r.band("label").set("?Name", "Label " + std::to_string(i + 1));
    r.print("label");
  }
  r.end();
  ASSERT_EQ(r.pageCount(), 2);
  auto p1 = report::readPage(r.pages()[0]);
  std::map<std::string, std::pair<int, int>> at;
  for (auto& rec : p1.records) at[rec.text] = {rec.x, rec.y};
  EXPECT_EQ(at["Label 1"], std::make_pair(600, 600));
  EXPECT_EQ(at["Label 2"], std::make_pair(3350, 600));
  EXPECT_EQ(at["Label 4"], std::make_pair(600, 1600));
  EXPECT_EQ(at["Label 30"], std::make_pair(6100, 9600));
  EXPECT_EQ(textsOf(report::readPage(r.pages()[1])).front(), "Label 31");
}

TEST_F(ReportPages, FilesArePrivateUniqueAndRemovedWithTheReport) {
  std::vector<std::string> files;
  {
    report::Report a(sample::listing()), b(sample::listing());
    sample::run(a, sample::rows(5));
    sample::run(b, sample::rows(5));
    files = a.pages();
    files.insert(files.end(), b.pages().begin(), b.pages().end());
    std::set<std::string> unique(files.begin(), files.end());
    EXPECT_EQ(unique.size(), files.size());
    struct stat st {};
    ASSERT_EQ(::stat(rt::tempFolder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    for (auto& f : files) {
      EXPECT_EQ(fs::path(f).parent_path(), fs::path(rt::tempFolder()));
      EXPECT_TRUE(fs::exists(f));
    }
  }
  for (auto& f : files) EXPECT_FALSE(fs::exists(f)) << f;
}

// A report keeps its finished pages in memory and writes each file once at its end, with the page
// count; a caller asking for the page list while it runs gets written files, counted at the end too.
TEST_F(ReportPages, PagesAskedForWhileRunningAreWrittenAndCountedAtTheEnd) {
  report::Report r(sample::listing());
  auto detail = [&](int n) {
    for (int i = 0; i < n; ++i) {
      r.band("detail").set("?ID", std::to_string(i));
      r.print("detail");
    }
  };
  detail(90);
  const std::vector<std::string> early = r.pages();
  ASSERT_GE(early.size(), 1u);
  for (const auto& f : early) {
    EXPECT_GT(fs::file_size(f), 28u) << f;
    EXPECT_EQ(report::readPage(f).total, 0) << "no count before the end";
  }
  detail(90);
  r.end();
  ASSERT_GT(r.pageCount(), int(early.size()));
  for (int i = 0; i < r.pageCount(); ++i) {
    const report::Page p = report::readPage(r.pages()[size_t(i)]);
    EXPECT_EQ(p.total, r.pageCount()) << "page " << i + 1;
    EXPECT_EQ(p.number, i + 1);
  }
}

TEST_F(ReportPages, PagesCanBeRewrittenInPlace) {
  report::Report r(sample::listing());
  sample::run(r, sample::rows(3));
  auto page = report::readPage(r.pages()[0]);
  for (auto& rec : page.records)
    if (rec.text == "Vendor Listing") rec.text = "Vendor List  ";
  report::savePage(page, r.pages()[0]);
  auto back = report::readPage(r.pages()[0]);
  EXPECT_EQ(back.total, 1);
  EXPECT_THAT(textsOf(back), ::testing::Contains("Vendor List  "));
  EXPECT_EQ(back.records.size(), page.records.size());
  EXPECT_EQ(back.fonts, page.fonts);
}

TEST_F(ReportPages, DamagedPageFilesAreRefused) {
  report::PageWriter w(8500, 11000, 1);
  w.add({.kind = report::RecordKind::Line, .x = 1, .y = 2, .w = 3, .h = 4, .lineWidth = 5});
  w.save(path("p.twkpage"));
  EXPECT_THROW(w.save(path("p.twkpage")), std::runtime_error);  // never writes over a file
  std::ifstream in(path("p.twkpage"), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  auto page = report::parsePage(bytes);
  ASSERT_EQ(page.records.size(), 1u);
  EXPECT_EQ(page.records[0].lineWidth, 5);
  for (size_t cut : {size_t(4), size_t(30), bytes.size() - 8})
    EXPECT_THROW(report::parsePage(bytes.substr(0, cut)), std::runtime_error) << cut;
  EXPECT_THROW(report::readPage(path("missing.twkpage")), std::runtime_error);
}

// ---------------------------------------------------------------------------------------------
// Output

class ReportOutput : public Scratch {};

TEST_F(ReportOutput, PdfHasPagesSizesTextsAtPlacesAndEmbeddedFonts) {
  report::Report r(sample::listing());
  sample::run(r, sample::rows(120));
  const std::string pdf = path("listing.pdf");
  report::writePdf(r.pages(), pdf, {.title = "Vendor Listing"});
  auto info = twk_test::commandOutput("pdfinfo '" + pdf + "'");
  EXPECT_THAT(info, HasSubstr("Pages:           " + std::to_string(r.pageCount())));
  EXPECT_THAT(info, HasSubstr("612 x 792 pts (letter)"));
  auto fonts = twk_test::commandOutput("pdffonts '" + pdf + "'");
  EXPECT_THAT(fonts, HasSubstr("LiberationSans"));
  EXPECT_THAT(fonts, HasSubstr("LiberationSansNarrow"));
  std::istringstream lines(fonts);
  std::string line;
  int rows = 0;
  while (std::getline(lines, line))
    if (line.find("Liberation") != std::string::npos) {
      ++rows;
      EXPECT_THAT(line, ::testing::ContainsRegex(" yes +(yes|no) +(yes|no) +[0-9]+ +[0-9]+$")) << line;
    }
  EXPECT_GT(rows, 0);
  // the title at 0.25 in + 0.1 in from the left edge, 0.25 in + 0.08 in from the top
  auto words = wordsOf(pdf, 1);
  auto title = words.find("Vendor");
  ASSERT_NE(title, words.end());
  EXPECT_NEAR(title->second.first, 0.35 * 72, 1.5);
  EXPECT_NEAR(title->second.second, 0.33 * 72, 4);
  auto text = twk_test::commandOutput("pdftotext -layout -f 2 -l 2 '" + pdf + "' -");
  EXPECT_THAT(text, HasSubstr("Page 2 of " + std::to_string(r.pageCount())));
  EXPECT_THAT(text, ::testing::ContainsRegex("Vendor number [0-9]+ +[0-9,]+\\.[0-9]{2}"));
  EXPECT_THAT(twk_test::commandOutput("pdftotext -layout '" + pdf + "' -"), HasSubstr("Total Electrical"));
}

TEST_F(ReportOutput, EachPdfPageTakesItsPagesSize) {
  report::Report wide(sample::listing(true)), tall(sample::listing());
  sample::run(wide, sample::rows(10));
  sample::run(tall, sample::rows(10));
  report::writePdf({wide.pages()[0], tall.pages()[0]}, path("mixed.pdf"));
  auto info = twk_test::commandOutput("pdfinfo -f 1 -l 2 '" + path("mixed.pdf") + "'");
  EXPECT_THAT(info, HasSubstr("Page    1 size:  792 x 612 pts"));
  EXPECT_THAT(info, HasSubstr("Page    2 size:  612 x 792 pts"));
  report::writePdf(tall.pages(), path("legal.pdf"), {.paperWidth = 612, .paperHeight = 1008});
  EXPECT_THAT(twk_test::commandOutput("pdfinfo '" + path("legal.pdf") + "'"), HasSubstr("612 x 1008 pts"));
}

TEST_F(ReportOutput, ImagesAndShadingAreDrawn) {
  QImage logo(40, 40, QImage::Format_RGB32);
  logo.fill(QColor(0, 0, 255));
  ASSERT_TRUE(logo.save(QString::fromStdString(path("logo.png"))));
  report::Layout l;
  l.paper = {.width = 2000, .height = 1000, .left = 0, .top = 0, .right = 0, .bottom = 0};
  auto& b = l.addDetail("band", 1000);
  b.add(report::imageControl("?Logo", path("logo.png"), 100, 100, 400, 400));
  b.add(report::boxControl("?Shade", 1000, 100, 400, 400, 0x00C000, 0));
  b.add(report::imageControl("?Missing", path("none.png"), 1500, 100, 400, 400));
  report::Report r(std::move(l));
  r.print("band");
  r.end();
  report::writePng(r.pages()[0], path("page.png"), 100);
  QImage img(QString::fromStdString(path("page.png")));
  ASSERT_EQ(img.width(), 200);
  EXPECT_EQ(QColor(img.pixel(30, 30)), QColor(0, 0, 255));
  EXPECT_EQ(QColor(img.pixel(120, 30)), QColor(0, 0xC0, 0));
  EXPECT_EQ(QColor(img.pixel(170, 30)), QColor(Qt::white));
}

TEST_F(ReportOutput, WritingRefusesMissingPagesAndLeavesNoFile) {
  EXPECT_THROW(report::writePdf({}, path("x.pdf")), std::runtime_error);
  EXPECT_THROW(report::writePdf({path("missing.twkpage")}, path("x.pdf")), std::runtime_error);
  EXPECT_FALSE(fs::exists(path("x.pdf")));
  EXPECT_THROW(report::writePdf({path("missing.twkpage")}, path("no/such/dir/x.pdf")), std::runtime_error);
  // A damaged page after good ones: nothing is left beside the target either.
  report::Report r(sample::listing());
  sample::run(r, sample::rows(60));
  std::ofstream(path("bad.twkpage")) << "not a page";
  EXPECT_THROW(report::writePdf({r.pages()[0], path("bad.twkpage")}, path("x.pdf")), std::runtime_error);
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find("x.pdf"), std::string::npos) << e.path();
}

TEST_F(ReportOutput, WritingNeverFollowsALinkPlantedBesideTheTarget) {
  std::ofstream(path("victim")) << "keep";
  for (const char* name : {"x.txt", "x.pdf"})
    fs::create_symlink(path("victim"), path(name) + ".part" + std::to_string(::getpid()));
  report::writeExport({"line"}, path("x.txt"));
  report::Report r(sample::listing());
  sample::run(r, sample::rows(3));
  report::writePdf(r.pages(), path("x.pdf"));
  std::ifstream in(path("victim"));
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "keep");
  EXPECT_FALSE(fs::is_symlink(path("x.txt")));
  EXPECT_FALSE(fs::is_symlink(path("x.pdf")));
  struct stat st {};
  ASSERT_EQ(::stat(path("x.txt").c_str(), &st), 0);
  mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);  // the mode of a plain new file
}

TEST_F(ReportOutput, PrinterJobToFileMakesEveryCopy) {
  report::Report r(sample::listing());
  sample::run(r, sample::rows(60));
  report::printPages(r.pages(), {.outputFile = path("printed.pdf"), .copies = 2});
  EXPECT_THAT(twk_test::commandOutput("pdfinfo '" + path("printed.pdf") + "'"),
              HasSubstr("Pages:           " + std::to_string(2 * r.pageCount())));
  EXPECT_THAT(twk_test::commandOutput("pdftotext -layout '" + path("printed.pdf") + "' -"), HasSubstr("Vendor Listing"));
}

#ifdef TWK_REPORT_UI_DRIVER
TEST_F(ReportOutput, PrintingWithoutAPrinterOfItsOwnGoesToThePrinterOfPrintSetup) {
  report::Report r(sample::listing());
  sample::run(r, sample::rows(5));
  {
    ui::Driver d;
    d.answerPrinter("No Such Printer 7");
    ASSERT_TRUE(ui::printSetup());
    d.answerPrinter("");   // cancelled: the choice stays
    EXPECT_FALSE(ui::printSetup());
  }
  EXPECT_EQ(report::currentPrinterName(), "No Such Printer 7");
  try {
    report::printPages(r.pages(), {});
    ADD_FAILURE() << "printed to a printer that is not there";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()),
              "The printer No Such Printer 7 is not available: this computer's print service (CUPS) does not list it.|"
              "Choose another printer in Print Setup, or name the company's check printer again in the company's settings.");
  }
  // A job to a file or to a printer of its own does not ask the current printer.
  report::printPages(r.pages(), {.outputFile = path("setup.pdf")});
  EXPECT_TRUE(fs::exists(path("setup.pdf")));
  ui::setCurrentPrinter("");
}
#endif

TEST_F(ReportOutput, ExportLinesAreWrittenTabDelimited) {
  report::writeExport({"Harbor Construction", "Vendor Listing", "", "ID\tName", "1000\tAcme"}, path("x.txt"));
  std::ifstream in(path("x.txt"), std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(all, "Harbor Construction\r\nVendor Listing\r\n\r\nID\tName\r\n1000\tAcme\r\n");
  EXPECT_THROW(report::writeExport({"x"}, path("no/dir/x.txt")), std::runtime_error);
}

TEST(ReportFonts, WindowsFontsHaveMetricStandIns) {
  struct Case {
    const char* from;
    const char* to;
  };
  for (Case c : {Case{"Arial", "Liberation Sans"}, Case{"Arial Narrow", "Liberation Sans Narrow"},
                 Case{"Times New Roman", "Liberation Serif"}, Case{"MS Sans Serif", "DejaVu Sans"},
                 Case{"Microsoft Sans Serif", "DejaVu Sans"}, Case{"DejaVu Sans Mono", "DejaVu Sans Mono"}})
    EXPECT_EQ(report::substituteFont(c.from), c.to) << c.from;
}

TEST(ReportLinks, AddressesInPrintedWords) {
  struct Case {
    const char* word;
    const char* url;
  };
  const Case cases[] = {
      {"https://acme.example/orders", "https://acme.example/orders"},
      {"HTTP://ACME.EXAMPLE.", "HTTP://ACME.EXAMPLE"},       // the full stop ends the sentence
      {"(www.acme-supply.com),", "http://www.acme-supply.com"},
      {"www.", ""},
      {"www.acme", ""},                                        // no dot after the "www."
      {"sales@acme-supply.com;", "mailto:sales@acme-supply.com"},
      {"mailto:sales@acme.com", "mailto:sales@acme.com"},
      {"a@b", ""},                                             // no dot in the domain
      {"@acme.com", ""},
      {"a@@acme.com", ""},
      {"a@acme..com", ""},
      {"a@.acme.com", ""},
      {"caf\xc3\xa9@acme.com", ""},                          // addresses are plain ASCII
      {"javascript:alert(1)", ""},
      {"file:///etc/passwd", ""},
      {"3.50", ""},
      {"http://", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(report::linkOf(c.word), c.url) << c.word;
}

TEST(ReportLinks, EachAddressStandsWhereItIsPainted) {
  report::Page page;
  page.fonts.push_back({"Liberation Sans", 1000, 0});
  report::Record r;
  r.kind = report::RecordKind::Text;
  r.x = 1000, r.y = 2000, r.w = 6000, r.h = 200;
  r.text = "Web www.acme.example or mail sales@acme.example.";
  page.records.push_back(r);
  r.y = 3000;
  r.text = "No address here: 3.50 a.m.";
  page.records.push_back(r);
  r.y = 4000;
  r.align = 2;  // right-aligned: the address ends at the record's right edge
  r.text = "https://acme.example";
  page.records.push_back(r);
  const auto links = report::findLinks(page);
  ASSERT_EQ(links.size(), 3u);
  EXPECT_EQ(links[0].url, "http://www.acme.example");
  EXPECT_EQ(links[1].url, "mailto:sales@acme.example");
  EXPECT_GT(links[0].x, 1000) << "after \"Web \"";
  EXPECT_GT(links[1].x, links[0].x + links[0].w) << "the second address stands after the first";
  EXPECT_DOUBLE_EQ(links[0].y, 2000);
  EXPECT_GT(links[0].h, 0);
  // Without the closing full stop: the mail address is narrower than its word.
  const double withStop = links[1].w;
  page.records[0].text = "Web www.acme.example or mail sales@acme.example";
  EXPECT_DOUBLE_EQ(report::findLinks(page)[1].w, withStop);
  EXPECT_EQ(links[2].url, "https://acme.example");
  EXPECT_NEAR(links[2].x + links[2].w, 7000, 1);
}

// ---------------------------------------------------------------------------------------------
// MICR

// Columns: two right-aligned amounts whose boxes overlap, a rule between two columns, a name before
// an amount. Without their columns the wide amounts run into each other; fitted, each prints whole
// (the same text) inside its column, on its line's baseline.
TEST(ReportColumns, WideTextsAreFittedIntoTheirColumnsNeverCut) {
  auto layout = [](bool fitted) {
    report::Layout l;
    l.paper = {.width = 8500, .height = 1000, .left = 0, .top = 0, .right = 0, .bottom = 0};
    auto& b = l.addDetail("line", 300);
    b.add(report::textControl("?Name", "Wolverhampton Aggregate & Heavy Excavation", 100, 50, 3000, 170, {"Arial", 10}));
    b.add(report::textControl("?Gross", "$1,199,999.88", 2000, 50, 1600, 170, {"Arial", 10}, report::Align::Right));
    b.add(report::textControl("?NotPaid", "$599,999,999,999.99", 3000, 50, 1600, 170, {"Arial", 10}, report::Align::Right));
    b.add(report::lineControl("?Rule", 4700, 0, 0, 300));
    b.add(report::textControl("?Net", "$9,999,999,999,999.99", 4000, 50, 1600, 170, {"Arial", 10}, report::Align::Right));
    if (fitted) report::fitColumns(b);
    report::Report r(std::move(l));
    r.print("line");
    r.end();
    return report::readPage(r.pages()[0]);
  };
  auto collisions = [](const report::Page& page) {
    int n = 0;
    for (size_t i = 0; i < page.records.size(); ++i)
      for (size_t j = i + 1; j < page.records.size(); ++j) {
        if (page.records[i].kind != report::RecordKind::Text || page.records[j].kind != report::RecordKind::Text) continue;
        const auto a = report::drawnText(page, page.records[i]), b = report::drawnText(page, page.records[j]);
        if (std::min(a.right, b.right) - std::max(a.left, b.left) > 1) ++n;
      }
    return n;
  };
  // without fitColumns the report gives each text the room of its column as it prints
  EXPECT_EQ(collisions(layout(false)), 0);
  const report::Page page = layout(true);
  EXPECT_EQ(collisions(page), 0);
  double baseline = -1;
  for (const auto& r : page.records) {
    if (r.kind != report::RecordKind::Text) continue;
    const auto d = report::drawnText(page, r);
    if (r.text == "$9,999,999,999,999.99") {
      EXPECT_GE(d.left, 4700);  // right of the rule
      EXPECT_NEAR(d.right, 5600, 1);
    }
    if (baseline < 0) baseline = d.baseline;
    EXPECT_NEAR(d.baseline, baseline, 2) << r.text;  // a smaller font keeps the line's baseline
  }
  for (const char* t : {"$1,199,999.88", "$599,999,999,999.99", "$9,999,999,999,999.99", "Wolverhampton Aggregate & Heavy Excavation"}) {
    bool found = false;
    for (const auto& r : page.records) found = found || r.text == t;
    EXPECT_TRUE(found) << t;
  }
}

// The page painted on white at 0.1 dot per mil, `width` by `height` dots.
QImage painted(const report::Page& page, int width, int height) {
  report::ensureApplication();
  QImage img(width, height, QImage::Format_RGB32);
  img.fill(Qt::white);
  {
    QPainter p(&img);
    report::PagePainter().paint(p, page, 0.1);
  }
  return img;
}

// A text never inks past its box's sides, whether it fits (drawn as it is) or not (cut at the side
// it runs out of: a right-aligned one at its box's right side only); an empty text inks nothing.
TEST(ReportPainting, ATextInksOnlyInsideItsBox) {
  struct Case {
    const char* text;
    int align;
    int inkFrom, inkTo;  // the columns (in mils) the ink may take
  };
  const Case cases[] = {
      {"Short", 0, 1000, 2000},
      {"A name far too long for the narrow box it was given", 0, 1000, 2000},
      {"A name a little too long", 0, 1000, 2000},
      {"123,456,789.00 and more", 2, 0, 2000},
      {"Centred", 1, 1000, 2000},
      {"A centred name far too long for its box", 1, 1000, 2000},
      {"", 0, 0, 0},
  };
  report::ensureApplication();
  for (const Case& c : cases) {
    report::Page page;
    page.fonts.push_back({"Liberation Sans", 1000, 0});
    report::Record r;
    r.kind = report::RecordKind::Text;
    r.x = 1000, r.y = 200, r.w = 1000, r.h = 170;
    r.align = c.align;
    r.text = c.text;
    page.records.push_back(r);
    const QImage img = painted(page, 400, 60);  // 4,000 by 600 mils
    int first = -1, last = -1;
    for (int x = 0; x < img.width(); ++x)
      for (int y = 0; y < img.height(); ++y)
        if (qGray(img.pixel(x, y)) < 128) {
          if (first < 0) first = x;
          last = x;
        }
    SCOPED_TRACE(c.text);
    if (!*c.text) {
      EXPECT_EQ(first, -1);
      continue;
    }
    ASSERT_GE(first, 0) << "some ink";
    EXPECT_GE(first * 10, c.inkFrom - 10);
    EXPECT_LE(last * 10, c.inkTo + 10);
  }
}

// A black text drawn after a coloured rule, box or check box inks black: their pen is not the text's.
TEST(ReportPainting, ATextAfterAColouredRuleOrBoxInksInItsOwnColour) {
  report::ensureApplication();
  for (const auto kind : {report::RecordKind::Line, report::RecordKind::Box, report::RecordKind::Check}) {
    report::Page page;
    page.fonts.push_back({"Liberation Sans", 1000, 0});
    report::Record text;
    text.kind = report::RecordKind::Text;
    text.x = 100, text.y = 100, text.w = 2000, text.h = 170;
    text.text = "Before";
    page.records.push_back(text);
    report::Record shape;
    shape.kind = kind;
    shape.x = 100, shape.y = 400, shape.w = 2000, shape.h = kind == report::RecordKind::Line ? 0 : 100;
    shape.lineWidth = 10;
    shape.color = 0xFF0000;
    page.records.push_back(shape);
    text.y = 700;
    text.text = "After";
    page.records.push_back(text);
    const QImage img = painted(page, 300, 100);
    SCOPED_TRACE(kind == report::RecordKind::Line ? "after a rule" : kind == report::RecordKind::Box ? "after a box" : "after a check box");
    int ink = 0, coloured = 0;
    for (int y = 65; y < img.height(); ++y)  // the second text's band
      for (int x = 0; x < img.width(); ++x) {
        const QRgb c = img.pixel(x, y);
        if (qGray(c) < 128) ++ink;
        if (std::max({qRed(c), qGreen(c), qBlue(c)}) - std::min({qRed(c), qGreen(c), qBlue(c)}) > 100) ++coloured;
      }
    EXPECT_GT(ink, 0) << "some ink";
    EXPECT_EQ(coloured, 0) << "the text inks in the colour drawn before it";
  }
}

// A text wider than its control with no column given: it takes the room up to where the next
// text's ink begins, whole, and a smaller font only when even that is too narrow; on label stock a
// text never leaves its own control (its label).
TEST(ReportColumns, AWideTextTakesTheRoomOfItsColumnAndNeverLeavesItsLabel) {
  auto print = [](bool labels) {
    report::Layout l;
    l.paper = {.width = 8500, .height = 3000, .left = 0, .top = 0, .right = 0, .bottom = 0};
    if (labels) l.labels = report::LabelStock{3, 1, 2750, 1000};
    auto& b = l.addDetail("line", 300);
    b.add(report::textControl("?Name", "MOUNTAIN WEST MECHANICAL WORKS, INC", 100, 50, labels ? 2400 : 1000, 170, {"Arial", 10}));
    if (!labels) b.add(report::textControl("?Phone", "(503) 555-0187", 4000, 50, 1500, 170, {"Arial", 10}, report::Align::Right));
    report::Report r(std::move(l));
    r.print("line");
    r.end();
    return report::readPage(r.pages()[0]);
  };
  for (bool labels : {false, true}) {
    const report::Page page = print(labels);
    EXPECT_TRUE(report::pageProblems(page).empty()) << labels;
    for (const auto& r : page.records) {
      if (r.kind != report::RecordKind::Text) continue;
      const auto d = report::drawnText(page, r);
      EXPECT_GE(d.left, r.x - 4) << r.text;
      EXPECT_LE(d.right, r.x + r.w + 4) << r.text;
      if (r.text[0] == 'M' && labels) {
        EXPECT_LE(d.right, 2504) << "inside its label's control";
      }
      if (r.text[0] == 'M' && !labels) {
        EXPECT_EQ(page.fonts[r.font].centiPoints, 1000u) << "room enough at its own size";
      }
    }
  }
}

// Wrapped texts: at their line ends and between words, inside their box (smaller when the lines
// would not fit its height) or growing their band, the next band printed below them.
TEST(ReportColumns, TextsWrapInsideTheirBoxOrGrowTheirBand) {
  report::Layout l;
  l.paper = {.width = 8500, .height = 11000, .left = 0, .top = 0, .right = 0, .bottom = 0};
  auto& b = l.addDetail("note", 200);
  auto& grow = b.add(report::textControl("?Note", "First line\nA second paragraph that is long enough to be broken between its words", 0, 0,
                                         2000, 200, {"Arial", 10}));
  grow.wrap = report::Wrap::Grow;
  auto& box = l.addDetail("box", 400);
  auto& in = box.add(report::textControl("?Box", std::string(40, 'x') + " " + std::string(120, 'y'), 3000, 0, 2000, 400, {"Arial", 10}));
  in.wrap = report::Wrap::InBox;
  l.addDetail("after", 200).add(report::textControl("?After", "After", 0, 0, 1000, 200));
  EXPECT_GT(report::bandHeight(l.band("note")), 400);
  report::Report r(std::move(l));
  r.print("note");
  r.print("box");
  r.print("after");
  r.end();
  const report::Page page = report::readPage(r.pages()[0]);
  EXPECT_TRUE(report::pageProblems(page).empty());
  int noteLines = 0, boxLines = 0, lastNote = 0, afterY = 0, boxTop = -1;
  for (const auto& rec : page.records) {
    if (rec.kind != report::RecordKind::Text) continue;
    const auto d = report::drawnText(page, rec);
    if (rec.x == 0 && rec.text != "After") ++noteLines, lastNote = std::max(lastNote, int(d.baseline));
    if (rec.x == 3000) {
      ++boxLines;
      if (boxTop < 0) boxTop = rec.y;
      EXPECT_LE(d.right, 5004);
      EXPECT_LE(d.baseline, boxTop + 400 + 1) << "inside its box's height";
    }
    if (rec.text == "After") afterY = int(d.top);
  }
  EXPECT_GE(noteLines, 3);
  EXPECT_GT(boxLines, 1);
  EXPECT_GT(afterY, lastNote) << "the band after a grown one starts below it";
}

// The page check: an overprint, a text running into the next, one cut at its box, one across a rule,
// one off the paper and a picture's '#' fill are each named.
TEST(PageCheck, NamesEveryKindOfFault) {
  report::Page page;
  page.fonts.push_back({"Arial", 1000, 0});
  auto text = [&](const std::string& t, int x, int y, int w) {
    report::Record r;
    r.kind = report::RecordKind::Text;
    r.x = x, r.y = y, r.w = w, r.h = 170;
    r.text = t;
    page.records.push_back(r);
  };
  text("Cascadia Mutual Insurance", 100, 100, 0);
  text("GL-880393", 1000, 100, 0);            // over the carrier
  text("0.00", 100, 500, 0);
  text("12/09/26", 100 + int(report::textWidth({"Arial", 10}, "0.00")) + 2, 500, 0);  // runs into it
  text("A text far wider than its box", 100, 900, 500);                              // cut
  text("Across", 100, 1300, 0);
  report::Record rule;
  rule.kind = report::RecordKind::Line;
  rule.x = 250, rule.y = 1200, rule.h = 300, rule.lineWidth = 10;
  page.records.push_back(rule);
  text("Off the sheet", 8400, 1700, 0);
  text("####", 100, 2100, 0);
  // a box standing just above a text, its bottom line across the text's tall letters
  text("Touching the box", 100, 2500, 0);
  report::Record box;
  box.kind = report::RecordKind::Box;
  box.x = 50, box.y = 2420, box.w = 2000, box.h = 110, box.lineWidth = 10;
  page.records.push_back(box);
  // and one clear of it: a box whose bottom is well above the text's top
  text("Clear of the box", 100, 2900, 0);
  report::Record clear = box;
  clear.y = 2700, clear.h = 150;
  page.records.push_back(clear);
  std::string all;
  for (const auto& p : report::pageProblems(page)) all += p.what + "\n";
  for (const char* want : {"\"Cascadia Mutual Insurance\" over \"GL-880393\"", "\"0.00\" runs into \"12/09/26\"",
                           "\"A text far wider than its box\" is wider than its box", "\"Across\" runs over a rule",
                           "\"Off the sheet\" runs past the paper's edge", "\"####\" is a field's fill of '#'",
                           "\"Touching the box\" touches a line of a box or a rule"})
    EXPECT_NE(all.find(want), std::string::npos) << want << "\n" << all;
  EXPECT_EQ(all.find("\"Clear of the box\""), std::string::npos) << all;
}

// The E-13B characters: on the grid of 0.013 in squares, 9 squares (0.117 in) high but for the
// on-us symbol and the dash, 4 to 7 squares wide, each character standing at the right edge of its
// 0.125 in cell. The table gives each character's width and height in inches, its top row, and
// its strokes square by square (row 0 at the top of the 9-row matrix).
struct MicrCharacter {
  char32_t c;
  double width, height;  // inches
  int top;
  const char* rows[9];
};
const MicrCharacter kE13B[] = {
    {U'0', 0.078, 0.117, 0, {"######", "#....#", "#....#", "#....#", "##..##", "##..##", "##..##", "##..##", "######"}},
    {U'1', 0.052, 0.117, 0, {"###.", "..#.", "..#.", "..#.", "..##", "####", "####", "####", "####"}},
    {U'2', 0.065, 0.117, 0, {"#####", "....#", "....#", "....#", "#####", "##...", "##...", "##...", "#####"}},
    {U'3', 0.078, 0.117, 0, {"#####.", "....#.", "....#.", "....#.", "######", "....##", "....##", "....##", "######"}},
    {U'4', 0.091, 0.117, 0, {"#......", "#......", "#......", "#...##.", "#...##.", "#######", "....##.", "....##.", "....##."}},
    {U'5', 0.078, 0.117, 0, {"######", "#.....", "#.....", "#.....", "######", "....##", "....##", "....##", "######"}},
    {U'6', 0.078, 0.117, 0, {"#.....", "#.....", "#.....", "#.....", "######", "##..##", "##..##", "##..##", "######"}},
    {U'7', 0.078, 0.117, 0, {"######", ".....#", ".....#", "....##", "...##.", "...##.", "...##.", "...##.", "...##."}},
    {U'8', 0.078, 0.117, 0, {".####.", ".#..#.", ".#..#.", ".####.", "######", "##..##", "##..##", "##..##", "######"}},
    {U'9', 0.078, 0.117, 0, {"######", "#....#", "#....#", "#....#", "######", "....##", "....##", "....##", "....##"}},
    {report::micr::Transit, 0.091, 0.117, 0,
     {"##..###", "##..###", "##..###", "##.....", "##.....", "##.....", "##..###", "##..###", "##..###"}},
    {report::micr::Amount, 0.091, 0.117, 0,
     {"##.#...", "##.#...", "##.#...", "...#...", "...#...", "...#...", "...#.##", "...#.##", "...#.##"}},
    {report::micr::OnUs, 0.091, 0.091, 2, {".......", ".......", "##..##.", "##..##.", "##..##.", "##..##.", ".......", "#######", "#######"}},
    {report::micr::Dash, 0.091, 0.039, 3, {".......", ".......", ".......", "##.##.#", "##.##.#", "##.##.#", ".......", ".......", "......."}},
};

// The squares a glyph fills, as rows of '#' and '.' `width` squares wide.
std::vector<std::string> filled(char32_t c) {
  const int w = report::micr::width(c);
  std::vector<std::string> rows(9, std::string(size_t(w), '.'));
  for (const auto& cell : report::micr::glyph(c))
    for (int r = cell.row; r < cell.row + cell.rows; ++r)
      for (int k = cell.col; k < cell.col + cell.cols; ++k) {
        EXPECT_EQ(rows[size_t(r)][size_t(k)], '.') << "overlapping strokes";
        rows[size_t(r)][size_t(k)] = '#';
      }
  return rows;
}

TEST(ReportMicr, EveryCharacterHasTheWidthHeightAndStrokesOfTheTable) {
  std::set<std::vector<std::string>> shapes;
  for (const auto& t : kE13B) {
    SCOPED_TRACE(std::to_string(uint32_t(t.c)));
    EXPECT_EQ(report::micr::width(t.c) * report::micr::kGrid, int(t.width * 1000 + 0.5));
    EXPECT_EQ(report::micr::height(t.c) * report::micr::kGrid, int(t.height * 1000 + 0.5));
    EXPECT_EQ(report::micr::topRow(t.c), t.top);
    EXPECT_LE(report::micr::width(t.c), 7);
    EXPECT_GE(report::micr::width(t.c), 4);
    const auto rows = filled(t.c);
    for (int r = 0; r < 9; ++r) {
      std::string want = t.rows[r];
      want.resize(size_t(report::micr::width(t.c)), '.');
      EXPECT_EQ(rows[size_t(r)], want) << "row " << r;
    }
    shapes.insert(rows);
  }
  EXPECT_EQ(shapes.size(), 14u);  // fourteen shapes, no two alike
  // The symbols by their letters and code points; blanks and unknown characters draw nothing.
  EXPECT_EQ(&report::micr::glyph(U'A'), &report::micr::glyph(report::micr::Transit));
  EXPECT_EQ(&report::micr::glyph(U'B'), &report::micr::glyph(report::micr::Amount));
  EXPECT_EQ(&report::micr::glyph(U'C'), &report::micr::glyph(report::micr::OnUs));
  EXPECT_EQ(&report::micr::glyph(U'D'), &report::micr::glyph(report::micr::Dash));
  EXPECT_EQ(&report::micr::glyph(U'-'), &report::micr::glyph(report::micr::Dash));
  EXPECT_TRUE(report::micr::glyph(U' ').empty());
  EXPECT_TRUE(report::micr::glyph(U'?').empty());
  EXPECT_EQ(report::micr::decode("A\xE2\x91\x86"), (std::u32string{U'A', report::micr::Transit}));
}

// The drawn page: each character as the table has it, at the right edge of its 0.125 in cell, its
// strokes on the 0.013 in grid (the centre of every square inked or not as the table says).
TEST_F(ReportOutput, MicrCharactersAreDrawnToTheTablesDimensions) {
  std::string text;
  for (const auto& t : kE13B) text += t.c < 0x80 ? std::string(1, char(t.c)) : std::string(1, "ABCD"[t.c - report::micr::Transit]);
  report::Layout l;
  l.paper = {.width = 2000, .height = 400, .left = 0, .top = 0, .right = 0, .bottom = 0};
  l.addDetail("micr", 300).add({.name = "?M", .kind = report::Kind::Micr, .text = text, .x = 100, .y = 100});
  report::Report r(std::move(l));
  r.print("micr");
  r.end();
  report::writePng(r.pages()[0], path("e13b.png"), 1000);  // one pixel a mil
  QImage img(QString::fromStdString(path("e13b.png")));
  ASSERT_FALSE(img.isNull());
  auto dark = [&](int x, int y) { return qGray(img.pixel(x, y)) < 128; };
  for (size_t i = 0; i < std::size(kE13B); ++i) {
    const auto& t = kE13B[i];
    SCOPED_TRACE(std::to_string(uint32_t(t.c)));
    const int cellRight = 100 + int(i + 1) * 125, w = int(t.width * 1000 + 0.5);
    const int left = cellRight - w;
    // the ink of this cell
    int inkLeft = 10000, inkRight = -1, inkTop = 10000, inkBottom = -1;
    for (int y = 0; y < 400; ++y)
      for (int x = cellRight - 125; x < cellRight; ++x)
        if (dark(x, y)) inkLeft = std::min(inkLeft, x), inkRight = std::max(inkRight, x), inkTop = std::min(inkTop, y), inkBottom = std::max(inkBottom, y);
    EXPECT_NEAR(inkLeft, left, 1);
    EXPECT_NEAR(inkRight + 1, cellRight, 1);
    EXPECT_NEAR(inkTop, 100 + t.top * 13, 1);
    EXPECT_NEAR(inkBottom + 1 - inkTop, int(t.height * 1000 + 0.5), 1);
    for (int row = 0; row < 9; ++row)
      for (int col = 0; col * 13 < w; ++col) {
        const char want = col < int(std::strlen(t.rows[row])) ? t.rows[row][col] : '.';
        EXPECT_EQ(dark(left + col * 13 + 6, 100 + row * 13 + 6), want == '#') << "row " << row << " column " << col;
      }
  }
  // in PDF the characters are outlines, not text
  report::writePdf(r.pages(), path("e13b.pdf"));
  EXPECT_THAT(twk_test::commandOutput("pdftotext '" + path("e13b.pdf") + "' -"), Not(HasSubstr("0123")));
}

// The MICR line of a check on its character positions: the amount field (1-12) empty, the on-us
// field ending in its symbol at 14, the transit field at 43-33, position 44 blank, and the check
// number between on-us symbols from 45 leftwards, whatever its length; a field too long for its
// positions is refused, never pushed into the next field.
TEST(ReportMicr, TheCodeLineFieldsStandOnTheirPositions) {
  auto at = [](const report::micr::CodeLine& l, int position) {
    const int i = l.leftPosition - position;
    return i >= 0 && i < int(l.characters.size()) ? l.characters[size_t(i)] : ' ';
  };
  for (int digits = 1; digits <= 10; ++digits) {
    const std::string number = std::string(size_t(digits - 1), '1') + "7";
    const auto l = report::micr::layoutCodeLine("C" + number + "C A021000021A 123456789C");
    SCOPED_TRACE(number);
    ASSERT_EQ(l.problem, "");
    EXPECT_EQ(l.leftPosition, 46 + digits);
    EXPECT_EQ(at(l, 46 + digits), 'C');
    for (int k = 0; k < digits; ++k) EXPECT_EQ(at(l, 45 + digits - k), number[size_t(k)]);
    EXPECT_EQ(at(l, 45), 'C');
    EXPECT_EQ(at(l, 44), ' ');
    EXPECT_EQ(at(l, 43), 'A');
    const std::string routing = "021000021";
    for (int k = 0; k < 9; ++k) EXPECT_EQ(at(l, 42 - k), routing[size_t(k)]);
    EXPECT_EQ(at(l, 33), 'A');
    EXPECT_EQ(at(l, 32), ' ');
    const std::string account = "123456789C";
    for (int k = 0; k < 10; ++k) EXPECT_EQ(at(l, 23 - k), account[size_t(k)]);
    EXPECT_EQ(at(l, 14), 'C');
    for (int p = 1; p <= 13; ++p) EXPECT_EQ(at(l, p), ' ') << p;  // the amount field stays empty
    EXPECT_EQ(int(l.characters.size()), l.leftPosition - 14 + 1);
  }
  // the line without a check number field, and the on-us field's dash
  auto personal = report::micr::layoutCodeLine("A322271627A 4400-123C 100001C");
  ASSERT_EQ(personal.problem, "");
  EXPECT_EQ(personal.leftPosition, 43);
  EXPECT_EQ(personal.characters.substr(personal.characters.size() - 17), "4400D123C 100001C");
  struct Refused {
    const char* line;
    report::micr::CodeLine::Field field;
  } refused[] = {
      {"C12345678901C A021000021A 123456789C", report::micr::CodeLine::Field::CheckNumber},   // 11 digits
      {"C1234X6C A021000021A 123456789C", report::micr::CodeLine::Field::CheckNumber},
      {"CC A021000021A 123456789C", report::micr::CodeLine::Field::CheckNumber},
      {"C000123C AA 123456789C", report::micr::CodeLine::Field::Routing},                     // blank routing
      {"C000123C A02100002A 123456789C", report::micr::CodeLine::Field::Routing},             // 8 digits
      {"C000123C A0210000210A 123456789C", report::micr::CodeLine::Field::Routing},           // 10 digits
      {"C000123C A021000021AC", report::micr::CodeLine::Field::OnUs},                         // no account
      {"C000123C A021000021A 1234567890123456789C", report::micr::CodeLine::Field::OnUs},     // 20 characters
      {"C000123C A021000021A 12345#789C", report::micr::CodeLine::Field::OnUs},
  };
  for (const auto& r : refused) {
    const auto l = report::micr::layoutCodeLine(r.line);
    EXPECT_NE(l.problem, "") << r.line;
    EXPECT_EQ(l.field, r.field) << r.line;
    EXPECT_EQ(l.characters, "") << r.line;
  }
}

TEST_F(ReportOutput, MicrLineIsDrawnAtEightCharactersPerInch) {
  report::Layout l;
  l.paper = {.width = 3000, .height = 600, .left = 0, .top = 0, .right = 0, .bottom = 0};
  l.addDetail("micr", 500).add({.name = "?M", .kind = report::Kind::Micr, .text = "8888888888", .x = 1000, .y = 200});
  report::Report r(std::move(l));
  r.print("micr");
  r.end();
  report::writePng(r.pages()[0], path("micr.png"), 1000);
  QImage img(QString::fromStdString(path("micr.png")));
  ASSERT_FALSE(img.isNull());
  auto dark = [&](int x, int y) { return qGray(img.pixel(x, y)) < 128; };
  // ink only between 0.200 and 0.317 in from the top, and from 1 in over ten 0.125 in cells
  int inkTop = 10000, inkBottom = 0, inkLeft = 10000, inkRight = 0;
  for (int y = 0; y < 500; ++y)
    for (int x = 0; x < 3000; ++x)
      if (dark(x, y)) {
        inkTop = std::min(inkTop, y), inkBottom = std::max(inkBottom, y);
        inkLeft = std::min(inkLeft, x), inkRight = std::max(inkRight, x);
      }
  EXPECT_NEAR(inkTop, 200, 2);
  EXPECT_NEAR(inkBottom, 316, 2);
  EXPECT_GE(inkLeft, 1000);
  EXPECT_LE(inkRight, 1000 + 10 * 125);
  EXPECT_NEAR(inkRight - inkLeft, 9 * 125 + report::micr::width(U'8') * 13, 3);  // the same glyph ten times, 125 mils apart
  // a text control in the font "MICR" is drawn the same way; unknown characters leave blanks
  report::Layout fl;
  auto& band = fl.addDetail("b", 300);
  band.add(report::textControl("?T", "A12?4", 0, 0, 1000, 117, {.name = "MICR"}));
  report::Report fr(std::move(fl));
  fr.print("b");
  fr.end();
  auto rec = report::readPage(fr.pages()[0]).records.at(0);
  EXPECT_EQ(rec.kind, report::RecordKind::Micr);
  EXPECT_EQ(rec.text, "A12?4");
  EXPECT_TRUE(report::micr::glyph(U'?').empty());
  // in PDF the characters are outlines, not text
  report::writePdf(r.pages(), path("micr.pdf"));
  EXPECT_THAT(twk_test::commandOutput("pdftotext '" + path("micr.pdf") + "' -"), Not(HasSubstr("8888")));
}

// ---------------------------------------------------------------------------------------------
// Preview

class ReportPreview : public Scratch {
protected:
  void TearDown() override {
    report::setPreviewHook(nullptr);
    Scratch::TearDown();
  }
  report::PreviewOptions options() {
    return {.title = "Vendor Listing", .zoom = 100,
            .buttons = {{"Email Report (pdf)", "eml.ico"}, {"Generate PDF File", "pdf.ico"}, {"Export This Report", "export.ico"}}};
  }
};

TEST_F(ReportPreview, ExtraButtonIsAnsweredToTheCaller) {
  report::Report r(sample::listing());
  sample::run(r, sample::rows(120));
  std::vector<std::string> captions;
  int pages = 0, shown = 0, zoomed = 0;
  report::setPreviewHook([&](report::PreviewControl& c) {
    captions = c.buttonCaptions();
    pages = c.pageCount();
    c.showPage(99);
    shown = c.currentPage();
    c.zoomIn();
    zoomed = c.zoom();
    c.press("Generate PDF File");
  });
  auto result = report::preview(r.pages(), options());
  EXPECT_EQ(captions, (std::vector<std::string>{"Print", "Email Report (pdf)", "Generate PDF File",
                                                "Export This Report", "Close"}));
  EXPECT_EQ(pages, r.pageCount());
  EXPECT_EQ(shown, r.pageCount());
  EXPECT_EQ(zoomed, 125);
  EXPECT_FALSE(result.print);
  EXPECT_EQ(result.pressed, (std::vector<bool>{false, true, false}));
}

TEST_F(ReportPreview, PrintAndCloseAnswers) {
  report::Report r(sample::listing());
  sample::run(r, sample::rows(10));
  report::setPreviewHook([](report::PreviewControl& c) {
    c.setZoom(0);
    c.choosePrinter("Office Laser", 3);
    c.press("Print");
  });
  auto printed = report::preview(r.pages(), options());
  EXPECT_TRUE(printed.print);
  EXPECT_EQ(printed.copies, 3);
  EXPECT_EQ(printed.printer, "Office Laser");
  EXPECT_EQ(printed.zoom, 0);

  report::setPreviewHook([](report::PreviewControl& c) { c.press("Close"); });
  auto closed = report::preview(r.pages(), options());
  EXPECT_FALSE(closed.print);
  EXPECT_EQ(closed.pressed, (std::vector<bool>{false, false, false}));

  report::setPreviewHook([](report::PreviewControl& c) { c.press("No Such Button"); });
  EXPECT_THROW(report::preview(r.pages(), options()), std::out_of_range);
}

// The bytes of every page file of a list.
std::vector<std::string> bytesOf(const std::vector<std::string>& pages) {
  std::vector<std::string> out;
  for (const auto& p : pages) {
    std::ifstream in(p, std::ios::binary);
    out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return out;
}

// A listing of many pages, its pages shown in a preview as they are made: the window opens on the
// first page while the report goes on, pages and zooms through the pages made, waits with its
// buttons until the report is whole, then shows the final page texts; the pages are those of the
// same report made without a preview, byte for byte.
TEST_F(ReportPreview, PagesAreShownWhileTheRestAreMade) {
  const auto data = sample::rows(400);
  report::Report plain(sample::listing());
  sample::run(plain, data);
  const std::vector<std::string> expected = bytesOf(plain.pages());
  ASSERT_GT(plain.pageCount(), 5);

  struct Seen {
    bool whole = true;
    int pages = 0, current = 0, zoom = 0;
    std::vector<std::string> texts, captions;
    bool printWaits = false;
  } start, end, last;
  report::setPreviewStartHook([&](report::PreviewControl& c) {
    start.whole = c.complete();
    start.pages = c.pageCount();
    start.texts = c.pageTexts();
    start.captions = c.buttonCaptions();
    c.zoomIn();
    start.zoom = c.zoom();
    try {
      c.press("Generate PDF File");
    } catch (const std::logic_error&) {
      start.printWaits = true;
    }
  });
  report::setPreviewHook([&](report::PreviewControl& c) {
    end.whole = c.complete();
    end.pages = c.pageCount();
    end.current = c.currentPage();
    end.texts = c.pageTexts();
    end.captions = c.buttonCaptions();
    end.zoom = c.zoom();
    c.showPage(c.pageCount());
    last.texts = c.pageTexts();
    c.press("Generate PDF File");
  });
  report::LivePreview live(options());
  report::Report r(sample::listing());
  int madeWhenShown = -1;
  r.onPageReady([&](const std::string& file, int number) {
    EXPECT_EQ(number, r.pageCount());
    live.addPage(file);
    if (madeWhenShown < 0 && start.pages > 0) madeWhenShown = number;
  });
  sample::run(r, data);
  EXPECT_TRUE(live.shown());
  EXPECT_FALSE(live.stopped());
  const report::PreviewResult result = live.finish(r.pages());
  report::setPreviewStartHook(nullptr);

  // the first page was shown, and the hook ran, before the second one was made
  EXPECT_EQ(madeWhenShown, 1);
  EXPECT_FALSE(start.whole);
  EXPECT_EQ(start.pages, 1);
  EXPECT_THAT(start.texts, ::testing::Contains("Page 1 of ?"));
  EXPECT_EQ(start.captions, (std::vector<std::string>{"Print", "Email Report (pdf)", "Generate PDF File",
                                                      "Export This Report", "Cancel", "Close"}));
  EXPECT_TRUE(start.printWaits);
  EXPECT_EQ(start.zoom, 125);
  // whole: the final count on every page, the buttons offered, the zoom kept
  const std::string count = std::to_string(r.pageCount());
  EXPECT_TRUE(end.whole);
  EXPECT_EQ(end.pages, r.pageCount());
  EXPECT_EQ(end.current, 1);
  EXPECT_THAT(end.texts, ::testing::Contains("Page 1 of " + count));
  EXPECT_THAT(last.texts, ::testing::Contains("Page " + count + " of " + count));
  EXPECT_EQ(end.captions, (std::vector<std::string>{"Print", "Email Report (pdf)", "Generate PDF File",
                                                    "Export This Report", "Close"}));
  EXPECT_EQ(end.zoom, 125);
  EXPECT_EQ(result.pressed, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(bytesOf(r.pages()), expected);
}

// Cancel in the preview before the report is whole stops it: addPage throws PreviewStopped, the
// window is gone, and the pages made so far are left whole for the report to delete.
TEST_F(ReportPreview, CancelBeforeTheReportIsWholeStopsIt) {
  for (const char* button : {"Cancel", "Close"}) {
    report::setPreviewStartHook([&](report::PreviewControl& c) { c.press(button); });
    report::setPreviewHook([](report::PreviewControl&) { ADD_FAILURE() << "the stopped report was previewed"; });
    report::LivePreview live(options());
    report::Report r(sample::listing());
    r.onPageReady([&](const std::string& file, int) { live.addPage(file); });
    EXPECT_THROW(sample::run(r, sample::rows(400)), report::PreviewStopped) << button;
    EXPECT_TRUE(live.stopped());
    EXPECT_EQ(r.pageCount(), 1) << button;   // stopped while its first page was shown
    EXPECT_NO_THROW(live.close());
    for (const auto& page : r.pages()) EXPECT_NO_THROW(report::readPage(page));
  }
  report::setPreviewStartHook(nullptr);
}

#ifdef TWK_REPORT_UI_DRIVER
TEST_F(ReportPreview, TheUiDriverAnswersThePreview) {
  report::Report r(sample::listing());
  sample::run(r, sample::rows(10));
  {
    ui::Driver d;
    d.answer("Email Report (pdf)");
    auto result = report::preview(r.pages(), options());
    EXPECT_EQ(result.pressed, (std::vector<bool>{true, false, false}));
    EXPECT_THAT(d.shown(), ::testing::Contains("message|Preview|1 pages"));
    EXPECT_TRUE(d.failures().empty());
  }
  {
    ui::Driver d;  // nothing queued: the preview closes and the driver notes it
    auto result = report::preview(r.pages(), options());
    EXPECT_FALSE(result.print);
    EXPECT_FALSE(d.failures().empty());
  }
}
#endif

// ---------------------------------------------------------------------------------------------
// Export lines

// Lines come back in order and whole, empty ones, tabs and line ends included, whether held in
// memory or spooled to the temporary file past a few megabytes; clear forgets them and the file.
TEST(LineSpool, GivesBackEveryLineInOrder) {
  for (size_t count : {size_t(0), size_t(3), size_t(60'000)}) {
    report::LineSpool spool;
    std::vector<std::string> want;
    for (size_t i = 0; i < count; ++i) {
      std::string line = i % 7 == 0 ? std::string() : "Vendor " + std::to_string(i) + "\t" + std::string(i % 130, 'x');
      if (i % 11 == 0) line += "\r\nsecond part";
      want.push_back(line);
      spool.push_back(line);
    }
    spool.append(2, "");
    want.insert(want.end(), 2, "");
    const std::vector<std::string> tail = {"Report Parameters:", "All vendors"};
    spool.append(tail.begin(), tail.end());
    want.insert(want.end(), tail.begin(), tail.end());
    EXPECT_EQ(spool.size(), want.size());
    EXPECT_EQ(spool.lines(), want) << count;
    EXPECT_EQ(spool.lines(), want) << "read twice, " << count;
    spool.push_back("after reading");
    want.push_back("after reading");
    EXPECT_EQ(spool.lines(), want);
    spool.clear();
    EXPECT_TRUE(spool.empty());
    EXPECT_TRUE(spool.lines().empty());
  }
}

// ---------------------------------------------------------------------------------------------
// E-mail

// A one-connection SMTP responder on 127.0.0.1 that keeps what it was sent.
class SmtpResponder {
public:
  SmtpResponder() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 1);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~SmtpResponder() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    if (thread_.joinable()) thread_.join();
  }
  int port() const { return port_; }
  std::string transcript() {
    if (thread_.joinable()) thread_.join();
    return commands_;
  }
  std::string data() {
    if (thread_.joinable()) thread_.join();
    return data_;
  }

private:
  void serve() {
    int c = ::accept(fd_, nullptr, nullptr);
    if (c < 0) return;
    auto say = [&](const std::string& s) { (void)!::write(c, s.data(), s.size()); };
    say("220 localhost ESMTP test\r\n");
    std::string buf;
    bool inData = false;
    char chunk[4096];
    for (;;) {
      size_t eol;
      while ((eol = buf.find("\r\n")) != std::string::npos) {
        std::string line = buf.substr(0, eol);
        buf.erase(0, eol + 2);
        if (inData) {
          if (line == ".") {
            inData = false;
            say("250 queued\r\n");
          } else {
            data_ += (line.rfind("..", 0) == 0 ? line.substr(1) : line) + "\r\n";
          }
          continue;
        }
        commands_ += line + "\n";
        if (line.rfind("EHLO", 0) == 0) say("250-localhost\r\n250 SIZE 10000000\r\n");
        else if (line == "DATA") inData = true, say("354 go ahead\r\n");
        else if (line == "QUIT") {
          say("221 bye\r\n");
          ::close(c);
          return;
        } else say("250 ok\r\n");
      }
      ssize_t n = ::read(c, chunk, sizeof chunk);
      if (n <= 0) break;
      buf.append(chunk, n);
    }
    ::close(c);
  }
  int fd_ = -1, port_ = 0;
  std::thread thread_;
  std::string commands_, data_;
};

std::string decodeBase64(const std::string& in) {
  static const std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  int val = 0, bits = -8;
  for (char ch : in) {
    auto p = chars.find(ch);
    if (p == std::string::npos) continue;
    val = (val << 6) + int(p);
    bits += 6;
    if (bits >= 0) {
      out += char((val >> bits) & 0xFF);
      bits -= 8;
    }
  }
  return out;
}

class ReportMail : public Scratch {};

TEST_F(ReportMail, PdfIsDeliveredAsAttachment) {
  report::Report r(sample::listing());
  sample::run(r, sample::rows(20));
  report::writePdf(r.pages(), path("Vendor Listing.pdf"));
  SmtpResponder server;
  report::mail::Settings s{.server = "127.0.0.1", .port = server.port(), .tls = report::mail::Tls::None,
                           .from = "ap@harbor.example", .fromName = "Accounts Payable"};
  report::mail::send(s, {.toAddress = "owner@vendor.example", .toName = "Vendor Owner",
                         .subject = "Vendor Listing – March", .body = "Please find the listing attached.\n",
                         .attachment = path("Vendor Listing.pdf")});
  auto commands = server.transcript();
  EXPECT_THAT(commands, HasSubstr("MAIL FROM:<ap@harbor.example>"));
  EXPECT_THAT(commands, HasSubstr("RCPT TO:<owner@vendor.example>"));
  auto msg = server.data();
  EXPECT_THAT(msg, HasSubstr("From: \"Accounts Payable\" <ap@harbor.example>\r\n"));
  EXPECT_THAT(msg, HasSubstr("To: \"Vendor Owner\" <owner@vendor.example>\r\n"));
  EXPECT_THAT(msg, HasSubstr("Subject: =?UTF-8?B?"));
  EXPECT_THAT(msg, HasSubstr("MIME-Version: 1.0\r\n"));
  EXPECT_THAT(msg, HasSubstr("Content-Disposition: attachment; filename=\"Vendor Listing.pdf\""));
  auto start = msg.find("filename=\"Vendor Listing.pdf\"\r\n\r\n");
  ASSERT_NE(start, std::string::npos);
  start = msg.find("\r\n\r\n", start) + 4;
  auto end = msg.find("--=_twk_", start);
  std::ifstream in(path("Vendor Listing.pdf"), std::ios::binary);
  std::string original((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(decodeBase64(msg.substr(start, end - start)), original);
}

TEST_F(ReportMail, HeaderInjectionAndBadAddressesAreRefused) {
  report::mail::Settings s{.server = "127.0.0.1", .port = 25, .from = "ap@harbor.example"};
  struct Case {
    report::mail::Message m;
    const char* why;
  };
  for (const Case& c : {Case{{.toAddress = "a@b.example\r\nBcc: x@y.example"}, "address"},
                        Case{{.toAddress = "a@b.example", .toName = "Bob\nBcc: x@y"}, "name"},
                        Case{{.toAddress = "a@b.example", .subject = "Hi\r\nBcc: x@y"}, "subject"},
                        Case{{.toAddress = "not-an-address"}, "no at"},
                        Case{{.toAddress = "a@b.example", .attachment = path("missing.pdf")}, "attachment"}})
    EXPECT_THROW(report::mail::buildMessage(s, c.m), report::mail::Error) << c.why;
  EXPECT_THAT(report::mail::buildMessage(s, {.toAddress = "a@b.example", .subject = "Plain"}),
              HasSubstr("Subject: Plain\r\n"));
}

TEST_F(ReportMail, FailuresAreReported) {
  int port;
  {
    SmtpResponder closed;  // take a free port, then let it go
    port = closed.port();
  }
  report::mail::Settings s{.server = "127.0.0.1", .port = port, .tls = report::mail::Tls::None,
                           .from = "ap@harbor.example", .timeoutSeconds = 5};
  EXPECT_THROW(report::mail::send(s, {.toAddress = "a@b.example"}), report::mail::Error);
  EXPECT_THROW(report::mail::send({}, {.toAddress = "a@b.example"}), report::mail::Error);
  // A login is never sent in clear: the server is not even contacted.
  SmtpResponder listening;
  report::mail::Settings login{.server = "127.0.0.1", .port = listening.port(), .tls = report::mail::Tls::None,
                               .from = "ap@harbor.example", .user = "ap", .password = "secret", .timeoutSeconds = 5};
  EXPECT_THROW(report::mail::send(login, {.toAddress = "a@b.example"}), report::mail::Error);
}

TEST_F(ReportMail, PasswordOnlyFromAFileOnlyItsOwnerCanRead) {
  const auto file = path("mail.conf");
  std::ofstream(file) << "server = smtp.harbor.example\nport = 465\ntls = ssl\nfrom = ap@harbor.example\n"
                         "user = ap\npassword = s3cret\n";
  ::chmod(file.c_str(), 0644);
  try {
    report::mail::loadSettings(file);
    ADD_FAILURE() << "a readable password file was accepted";
  } catch (report::mail::Error& e) {
    EXPECT_THAT(e.what(), Not(HasSubstr("s3cret")));
  }
  ::chmod(file.c_str(), 0600);
  auto s = report::mail::loadSettings(file);
  EXPECT_EQ(s.server, "smtp.harbor.example");
  EXPECT_EQ(s.port, 465);
  EXPECT_EQ(s.tls, report::mail::Tls::Implicit);
  EXPECT_EQ(s.password, "s3cret");
  std::ofstream(path("open.conf")) << "server = smtp.harbor.example\nfrom = ap@harbor.example\n";
  ::chmod(path("open.conf").c_str(), 0644);
  EXPECT_NO_THROW(report::mail::loadSettings(path("open.conf")));  // no password: may be shared
}

TEST_F(ReportMail, SavedSettingsAreReadBackAndKeptFromOtherUsers) {
  const auto file = path("conf/twkap/mail.conf");  // the folder is made when missing
  report::mail::Settings s{.server = "smtp.harbor.example", .port = 465, .tls = report::mail::Tls::Implicit,
                           .from = "ap@harbor.example", .fromName = "Harbor AP", .user = "ap",
                           .password = "s3cret"};
  report::mail::saveSettings(file, s);
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const auto back = report::mail::loadSettings(file);
  EXPECT_EQ(back.server, s.server);
  EXPECT_EQ(back.port, 465);
  EXPECT_EQ(back.tls, report::mail::Tls::Implicit);
  EXPECT_EQ(back.fromName, "Harbor AP");
  EXPECT_EQ(back.password, "s3cret");
  // A value that would add a line of its own is refused, and the old settings stay whole.
  for (auto bad : {report::mail::Settings{.server = "smtp\npassword=x", .from = "ap@harbor.example"},
                   report::mail::Settings{.server = "smtp", .from = "not an address"},
                   report::mail::Settings{.server = "smtp", .port = 0}}) {
    EXPECT_THROW(report::mail::saveSettings(file, bad), report::mail::Error);
  }
  EXPECT_EQ(report::mail::loadSettings(file).password, "s3cret");
}

}  // namespace
