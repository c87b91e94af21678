#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "command.h"
#include "report/pagefile.h"
#include "twkap/frame/edit_menu.h"
#include "twkap/frame/windows/pdf_report.h"
#include "twkap/frame/report_strings.h"
#include "ui/driver.h"
#include "ui/services.h"

namespace twkap {
namespace {

namespace fs = std::filesystem;

class PdfReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(PrivateTempFolder()) / ("pdf_" + std::string(
        ::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::vector<std::string> Pages(int n, bool landscape = false,
                                 const std::vector<std::string>& markers = {}) {
    std::vector<std::string> out;
    for (int i = 1; i <= n; ++i) {
      report::PageWriter w(landscape ? 11000 : 8500, landscape ? 8500 : 11000, i);
      report::Record r;
      r.kind = report::RecordKind::Text;
      r.x = 1000, r.y = 1000, r.w = 4000, r.h = 300;
      r.font = w.font({"Liberation Sans", 1000, 0});
      r.text = "Vendor page " + std::to_string(i);
      w.add(r);
      if (size_t(i) <= markers.size() && !markers[size_t(i - 1)].empty()) {
        for (const auto& m : Split(markers[size_t(i - 1)])) {
          r.y += 400;
          r.text = m;
          w.add(r);
        }
      }
      const std::string p = (dir / ("page" + std::to_string(++made_) + ".page")).string();
      w.save(p);
      out.push_back(p);
    }
    return out;
  }

  // Marker texts of one page, separated by "|".
  static std::vector<std::string> Split(const std::string& s) {
    std::vector<std::string> out;
    size_t a = 0;
    for (size_t b; (b = s.find('|', a)) != std::string::npos; a = b + 1) out.push_back(s.substr(a, b - a));
    out.push_back(s.substr(a));
    return out;
  }

  // The text of one page, through poppler's pdftotext (blank when it is not installed).
  static std::string PageText(const std::string& pdf, int page) {
    return twk_test::commandOutput("pdftotext -q -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" +
                                   pdf + "' -");
  }

  // What a shell command prints (standard error included).
  static std::string Run(const std::string& cmd) { return twk_test::commandOutput(cmd, true); }

  fs::path dir;
  int made_ = 0;
};

// Records every document the program hands to the viewer while it lives; the window layer's own
// opener is put back after.
struct ViewerWatch {
  std::vector<std::string> opened;
  ViewerWatch() {
    SetDocumentOpener([this](const std::string& p) { return opened.push_back(p), true; },
                      [](const std::string&) {});
  }
  ~ViewerWatch() {
    SetDocumentOpener([](const std::string& path) { return ui::openDocument(path); },
                      [](const std::string& text) { ui::message(text); });
  }
};

TEST_F(PdfReportTest, ReportCallingOrderWritesOnePdf) {
  PdfReportGenerator g;
  std::vector<std::string> progress;
  g.SetProgress([&](int page, int count, const std::string& part) {
    progress.push_back(part + " " + std::to_string(page) + "/" + std::to_string(count));
    return true;
  });
  g.InitFromReport(true, (dir / "Vendor List").string(), "", 1, 0);
  EXPECT_EQ(g.ORIENTATION, 1);
  g.SetPaper(0, 0);
  EXPECT_EQ(g.ORIENTATION, 0);
  g.SetAuthor(), g.SetTitle(), g.SetSubject(), g.SetCreator(), g.SetKeywords();
  g.SetRunApp(false);
  EXPECT_EQ(g.FILENAME, (dir / "Vendor List.pdf").string());
  const auto pages = Pages(3, true);
  EXPECT_TRUE(g.GeneratePdf(pages, true, 0, 0));
  EXPECT_EQ(g.GENFILENAMELIST, std::vector<std::string>{g.FILENAME});
  EXPECT_EQ(progress.back(), "Vendor List 3/3");
  pdf::Document d = pdf::Document::open(g.FILENAME);
  EXPECT_EQ(d.pageCount(), 3);
  const pdf::Rect box = d.pageBox(1);
  EXPECT_NEAR(box.right - box.left, 792, 1);  // the page keeps its own landscape size
  EXPECT_NEAR(box.top - box.bottom, 612, 1);
  g.Reset();
  EXPECT_FALSE(g.DONEINIT);
  EXPECT_EQ(g.BOOKMARKS, nullptr);
}

TEST_F(PdfReportTest, MergesChunksWithBookmarksAnnotationsAndWatermarks) {
  PdfReportGenerator g;
  g.Init("Aging", dir.string());
  g.SetTitle("AP Posted Invoice Analysis");
  g.SetCreator("Kelvro Tarnwick");
  g.BOOKMARKS->Add(1, "First vendor", 1, 1);
  g.BOOKMARKS->Add(2, "Totals", 1, -1);
  g.BOOKMARKS->Add(3, "Detail", 2, 0);
  g.BOOKMARKS->Update(3, 2, "Ace Supply");
  g.SetAnnotationStyle(128, 0x0000FF, 4, 1);
  g.ANNOTATIONS->AddTextAnnotation(-1, {72, 700, 100, 720}, "Comment", "Note", "Checked");
  g.ANNOTATIONS->AddLink(2, {72, 600, 300, 620}, "https://example.com/help");
  g.ANNOTATIONS->AddTextAnnotation(0, {0, 0, 100, 20}, "Note", "Template", "");
  g.ANNOTATIONS->AddPlacement(3, 3, 72, 700);
  EXPECT_EQ(g.ANNOTATIONS->AddLaunchAction(1, {0, 0, 10, 10}, "/usr/bin/xterm"), -1);
  EXPECT_EQ(g.ANNOTATIONS->AddLaunchAction(1, {0, 0, 10, 10}, "run.sh"), -1);
  EXPECT_EQ(g.ANNOTATIONS->AddLaunchAction(1, {0, 0, 10, 10}, "setup.exe"), -1);
  g.WATERMARKS->AddText("CONFIDENTIAL", "9", 40, 0xFF0000, PdfWatermarks::kOnPage, 2);
  g.WATERMARKS->AddText("DRAFT", "Helvetica", 40, 0x808080, PdfWatermarks::kOnPage, 0);
  g.WATERMARKS->AddPlacement(2, 4);
  g.WATERMARKS->AddText("VOID", "Helvetica", 40, 0x808080, PdfWatermarks::kOnPage, -1);   // the last page
  ASSERT_TRUE(g.GeneratePdf(Pages(5), true, 2, 0));  // chunks 1-2, 3-4, 5

  pdf::Document d = pdf::Document::open((dir / "Aging.pdf").string());
  ASSERT_EQ(d.pageCount(), 5);
  EXPECT_EQ(d.info().title, "AP Posted Invoice Analysis");
  EXPECT_EQ(d.info().creator, "Kelvro Tarnwick");
  const auto outline = d.outlines();
  ASSERT_EQ(outline.size(), 3u);
  EXPECT_EQ(outline[0].title, "First vendor");
  EXPECT_EQ(outline[0].page, 1);
  EXPECT_EQ(outline[1].title, "Totals");
  EXPECT_EQ(outline[1].page, 5);
  EXPECT_EQ(outline[2].title, "Ace Supply");
  EXPECT_EQ(outline[2].level, 2);
  EXPECT_EQ(d.annotationKinds(5), std::vector<std::string>{"Text"});
  EXPECT_EQ(d.annotationKinds(2), std::vector<std::string>{"Link:URI"});
  EXPECT_EQ(d.annotationKinds(3), std::vector<std::string>{"Text"});
  EXPECT_TRUE(d.annotationKinds(1).empty());

  const std::string p1 = PageText((dir / "Aging.pdf").string(), 1);
  if (p1.empty()) GTEST_SKIP() << "pdftotext not available";
  EXPECT_NE(p1.find("Vendor page 1"), std::string::npos);
  EXPECT_EQ(p1.find("CONFIDENTIAL"), std::string::npos);
  EXPECT_NE(PageText((dir / "Aging.pdf").string(), 2).find("CONFIDENTIAL"), std::string::npos);
  EXPECT_NE(PageText((dir / "Aging.pdf").string(), 4).find("DRAFT"), std::string::npos);
  EXPECT_EQ(PageText((dir / "Aging.pdf").string(), 3).find("DRAFT"), std::string::npos);
  EXPECT_NE(PageText((dir / "Aging.pdf").string(), 5).find("VOID"), std::string::npos);
  EXPECT_EQ(PageText((dir / "Aging.pdf").string(), 4).find("VOID"), std::string::npos);
}

TEST_F(PdfReportTest, SplitsIntoNumberedFilesAndNeverOpensThem) {
  ViewerWatch viewer;
  PdfReportGenerator g;
  g.Init((dir / "List.pdf").string());
  g.SetRunApp(true);
  ASSERT_TRUE(g.GeneratePdf(Pages(5), true, 0, 2));
  EXPECT_TRUE(viewer.opened.empty());
  ASSERT_EQ(g.GENFILENAMELIST.size(), 3u);
  const int expected[] = {2, 2, 1};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(g.GENFILENAMELIST[size_t(i)], (dir / ("List_" + std::to_string(i + 1) + ".pdf")).string());
    EXPECT_EQ(pdf::Document::open(g.GENFILENAMELIST[size_t(i)]).pageCount(), expected[i]);
  }
  // Part numbers are filled with zeros to the width of the number of parts.
  PdfReportGenerator ten;
  ten.Init((dir / "Ten.pdf").string());
  ASSERT_TRUE(ten.GeneratePdf(Pages(10), false, 0, 1));
  ASSERT_EQ(ten.GENFILENAMELIST.size(), 10u);
  EXPECT_EQ(ten.GENFILENAMELIST.front(), (dir / "Ten_01.pdf").string());
  EXPECT_EQ(ten.GENFILENAMELIST.back(), (dir / "Ten_10.pdf").string());
  // 19 pages two to a file: ten parts, the last holding one page
  PdfReportGenerator odd;
  odd.Init((dir / "Odd.pdf").string());
  ASSERT_TRUE(odd.GeneratePdf(Pages(19), false, 0, 2));
  ASSERT_EQ(odd.GENFILENAMELIST.size(), 10u);
  EXPECT_EQ(odd.GENFILENAMELIST.front(), (dir / "Odd_01.pdf").string());
  EXPECT_EQ(pdf::Document::open(odd.GENFILENAMELIST.back()).pageCount(), 1);
  // nine parts take one digit
  PdfReportGenerator nine;
  nine.Init((dir / "Nine.pdf").string());
  ASSERT_TRUE(nine.GeneratePdf(Pages(9), false, 0, 1));
  ASSERT_EQ(nine.GENFILENAMELIST.size(), 9u);
  EXPECT_EQ(nine.GENFILENAMELIST.front(), (dir / "Nine_1.pdf").string());
  EXPECT_EQ(nine.GENFILENAMELIST.back(), (dir / "Nine_9.pdf").string());
  // With a list of output files the parts take the list's names in turn, not the base name's.
  PdfReportGenerator listed;
  listed.Init((dir / "Base.pdf").string());
  listed.SetRunApp(true);
  listed.OUTFILENAMELIST = {(dir / "First.pdf").string(), (dir / "Second.pdf").string()};
  ASSERT_TRUE(listed.GeneratePdf(Pages(4), false, 0, 2));
  EXPECT_EQ(listed.GENFILENAMELIST, listed.OUTFILENAMELIST);
  EXPECT_EQ(pdf::Document::open(dir / "Second.pdf").pageCount(), 2);
  EXPECT_FALSE(fs::exists(dir / "Base_1.pdf"));
  EXPECT_TRUE(viewer.opened.empty());
  // The one file of a run that is not split is the one opened.
  PdfReportGenerator whole;
  whole.Init((dir / "Whole.pdf").string());
  whole.SetRunApp(true);
  ASSERT_TRUE(whole.GeneratePdf(Pages(2), false, 0, 0));
  EXPECT_EQ(viewer.opened, std::vector<std::string>{(dir / "Whole.pdf").string()});
}

TEST_F(PdfReportTest, PagesNameTheirOwnFiles) {
  ViewerWatch viewer;
  PdfReportGenerator g;
  g.Init((dir / "Unnamed.pdf").string());
  g.EMBEDFILENAMES = 1;
  g.SetRunApp(true);
  g.OUTFILENAMELIST = {(dir / "Listed1.pdf").string(), (dir / "Listed2.pdf").string()};
  g.WPAR.AddMarker(WmfMarkerParser::OutputFileName, 0, "#FN");
  g.WPAR.AddMarker(WmfMarkerParser::Bookmark, 1, "#BM");
  g.BOOKMARKS->Add(1, "Second part");
  // Pages 1-2 carry no name (the generator's file), 3-4 "I2", 5-6 "F" a bare name, 7 a full
  // name, 8 "I2" again (added to that file, with a bookmark on its third page).
  ASSERT_TRUE(g.GeneratePdf(Pages(8, false, {"", "", "#FNI2|#BMSecond part", "", "#FNFthird",
                                             "#FNFthird", "#FNF" + (dir / "last.pdf").string(),
                                             "#FNI2|#BMSecond again"}),
                            true, 0, 3));  // a page count per file has no say here
  const std::vector<std::string> expected = {(dir / "Unnamed.pdf").string(),
                                             (dir / "Listed2.pdf").string(),
                                             (dir / "third.pdf").string(),
                                             (dir / "last.pdf").string()};
  ASSERT_EQ(g.GENFILENAMELIST, expected);
  const int counts[] = {2, 3, 2, 1};
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(pdf::Document::open(expected[i]).pageCount(), counts[i]) << expected[i];
  // The bookmark found on the page that began the second file points at that file's first page.
  const auto outline = pdf::Document::open(expected[1]).outlines();
  ASSERT_GE(outline.size(), 2u);
  EXPECT_EQ(outline[outline.size() - 2].title, "Second part");
  EXPECT_EQ(outline[outline.size() - 2].page, 1);
  EXPECT_EQ(outline.back().title, "Second again");
  EXPECT_EQ(outline.back().page, 3);
  const std::string text = PageText(expected[1], 1);
  if (!text.empty()) {
    EXPECT_EQ(text.find("#FN"), std::string::npos);  // markers are not printed
  }

  // A number that OUTFILENAMELIST does not hold writes nothing for that part.
  PdfReportGenerator bad;
  bad.Init((dir / "Bad.pdf").string());
  bad.EMBEDFILENAMES = 1;
  bad.WPAR.AddMarker(WmfMarkerParser::OutputFileName, 0, "#FN");
  EXPECT_FALSE(bad.GeneratePdf(Pages(1, false, {"#FNI7"}), true, 0, 0));
  EXPECT_TRUE(bad.GENFILENAMELIST.empty());
  EXPECT_EQ(bad.LastError(), "A page names an output file that is not on the list of output files.");

  // Files the pages name are never opened, whatever the run was asked, and without a page count.
  PdfReportGenerator run;
  run.Init((dir / "Run.pdf").string());
  run.EMBEDFILENAMES = 1;
  run.SetRunApp(true);
  run.WPAR.AddMarker(WmfMarkerParser::OutputFileName, 0, "#FN");
  ASSERT_TRUE(run.GeneratePdf(Pages(2, false, {"#FNFone", "#FNFtwo"}), true, 0, 0));
  EXPECT_EQ(run.GENFILENAMELIST, (std::vector<std::string>{(dir / "one.pdf").string(), (dir / "two.pdf").string()}));
  EXPECT_TRUE(viewer.opened.empty());
}

TEST_F(PdfReportTest, FailuresAndCancelWriteNothing) {
  // Each failure writes nothing and says why.
  PdfReportGenerator g;
  g.Init((dir / "Out.pdf").string());
  EXPECT_FALSE(g.GeneratePdf({}, true, 0, 0));
  EXPECT_EQ(g.LastError(), "There are no pages to write.");
  auto pages = Pages(2);
  pages.push_back((dir / "missing.page").string());
  EXPECT_FALSE(g.GeneratePdf(pages, true, 0, 0));
  EXPECT_FALSE(g.LastError().empty()) << "a page that cannot be read";
  EXPECT_FALSE(fs::exists(dir / "Out.pdf"));
  EXPECT_TRUE(g.GENFILENAMELIST.empty());
  g.SetProgress([](int page, int, const std::string&) { return page < 2; });
  EXPECT_FALSE(g.GeneratePdf(Pages(3), true, 0, 0));
  EXPECT_EQ(g.LastError(), "The PDF generation was cancelled.");
  EXPECT_FALSE(fs::exists(dir / "Out.pdf"));
  g.SetProgress({});
  EXPECT_TRUE(g.GeneratePdf(Pages(1), true, 0, 0));
  EXPECT_EQ(g.LastError(), "") << "a run that wrote its file leaves no reason behind";
  // Every file of a split run is checked before the first is written: a link among them writes none.
  PdfReportGenerator split;
  split.Init((dir / "Split.pdf").string());
  fs::create_symlink(dir / "elsewhere.pdf", dir / "Linked.pdf");
  split.OUTFILENAMELIST = {(dir / "Kept.pdf").string(), (dir / "Linked.pdf").string()};
  EXPECT_FALSE(split.GeneratePdf(Pages(2), true, 0, 1));
  EXPECT_FALSE(split.LastError().empty());
  EXPECT_FALSE(fs::exists(dir / "Kept.pdf"));
  EXPECT_FALSE(fs::exists(dir / "elsewhere.pdf"));
  EXPECT_TRUE(split.GENFILENAMELIST.empty());
  PdfReportGenerator none;
  none.Init("");
  EXPECT_FALSE(none.GeneratePdf(Pages(1), true, 0, 0));
  EXPECT_EQ(none.LastError(), "No PDF file name was given.");
}

TEST_F(PdfReportTest, TheStatusWindowShowsOnlyWhenAsked) {
  for (bool show : {false, true}) {
    ui::Driver driver;
    bool opened = false;
    driver.onOpen("Please Wait...", [&](ui::Screen&) { opened = true; });
    PdfReportGenerator g;
    g.Init((dir / "Status.pdf").string());
    EXPECT_TRUE(g.GeneratePdf(Pages(3), show, 0, 0)) << g.LastError();
    EXPECT_EQ(opened, show);
    EXPECT_EQ(pdf::Document::open(g.FILENAME).pageCount(), 3) << "the run is the same";
    for (const auto& f : driver.failures()) ADD_FAILURE() << f;
  }
}

TEST_F(PdfReportTest, PaperSizeReachesEveryPage) {
  struct Case {
    int code, orientation;
    double width, height;
    int units = 0;
    double givenWidth = 0, givenHeight = 0;   // a custom size, in its units
  };
  const Case cases[] = {
      {0, 0, 612, 792},       // each page keeps its own size
      {1, 1, 792, 612},       // Letter turned to landscape
      {9, 0, 595.276, 841.89}, // A4
      {5, 0, 612, 1008},      // Legal
      {256, 0, 595.276, 841.89, PdfReportGenerator::kMillimetres, 210, 297},
      {256, 0, 612, 1008, PdfReportGenerator::kThousandths, 8500, 14000},
      {256, 0, 396, 612, PdfReportGenerator::kPoints, 396, 612},
      {256, 0, 612, 792, 5, 100, 100},   // units unknown: each page keeps its own size
  };
  int n = 0;
  for (const Case& c : cases) {
    PdfReportGenerator g;
    g.Init((dir / ("Paper" + std::to_string(++n) + ".pdf")).string());
    if (c.units)
      g.SetPaper(c.code, c.units, c.orientation, c.givenWidth, c.givenHeight);
    else
      g.SetPaper(c.code, 0, c.orientation);
    ASSERT_TRUE(g.GeneratePdf(Pages(2), false, 1, 0)) << c.code;
    pdf::Document d = pdf::Document::open(g.FILENAME);
    for (int page = 1; page <= 2; ++page) {
      const pdf::Rect box = d.pageBox(page);
      EXPECT_NEAR(box.right - box.left, c.width, 1) << c.code;
      EXPECT_NEAR(box.top - box.bottom, c.height, 1) << c.code;
    }
  }
}

TEST_F(PdfReportTest, PermissionsVersionAndCompressionAreApplied) {
  PdfReportGenerator g;
  g.Init((dir / "Locked.pdf").string());
  g.SetSecurity(2, 128, "owner-pw", "");
  g.PERMISSIONS = 4;  // printing only
  g.SetVersion(0x17, 1);
  ASSERT_TRUE(g.GeneratePdf(Pages(1), false, 0, 0));
  std::string head(8, '\0');
  std::FILE* f = std::fopen(g.FILENAME.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fread(head.data(), 1, head.size(), f), head.size());
  std::fclose(f);
  EXPECT_EQ(head, "%PDF-1.7");
  const std::string shown = Run("qpdf --show-encryption '" + g.FILENAME + "'");
  if (shown.find("not found") == std::string::npos && !shown.empty()) {
    EXPECT_NE(shown.find("print low resolution: allowed"), std::string::npos) << shown;
    EXPECT_NE(shown.find("modify other: not allowed"), std::string::npos) << shown;
    EXPECT_NE(shown.find("extract for any purpose: not allowed"), std::string::npos) << shown;
  }

  // The text compression switch of the image options is the compression of the file's streams.
  std::uintmax_t sizes[2];
  for (int compress = 0; compress < 2; ++compress) {
    PdfReportGenerator c;
    c.Init((dir / ("Compress" + std::to_string(compress) + ".pdf")).string());
    c.SetImageOptions(1, compress, 0, 0xFFFF, 50, 0xFFFF, 0xFFFF);
    ASSERT_TRUE(c.GeneratePdf(Pages(3), false, 0, 0));
    sizes[compress] = fs::file_size(c.FILENAME);
  }
  EXPECT_GT(sizes[0], sizes[1]);
}

TEST_F(PdfReportTest, WatermarkOffsetsTextModeAndLineWidth) {
  // The watermark's drawing as written (streams left uncompressed): its line width, text mode and
  // the place of its text matrix.
  struct Drawn {
    std::string width, mode;
    double x = 0, y = 0;
  };
  auto draw = [&](const std::string& name, double h, double v, int mode, double lineWidth) {
    PdfReportGenerator g;
    g.Init((dir / name).string());
    g.SetImageOptions(1, 0, 0, 0xFFFF, 50, 0xFFFF, 0xFFFF);
    g.WATERMARKS->AddText("VOID", "Helvetica", 40, 0xFF0000, 0, 0, pdf::Align::Center, 0, 1.0, false, h, v, mode,
                          lineWidth);
    EXPECT_TRUE(g.GeneratePdf(Pages(1), false, 0, 0));
    std::ifstream in(g.FILENAME, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Drawn d;
    const size_t tr = bytes.find(" Tr ");
    const size_t w = bytes.rfind(" w\nBT", tr);
    if (tr == std::string::npos || w == std::string::npos) {
      ADD_FAILURE() << "no watermark drawing in " << name;
      return d;
    }
    d.width = bytes.substr(bytes.rfind(' ', w - 1) + 1, w - bytes.rfind(' ', w - 1) - 1);
    d.mode = bytes.substr(tr - 1, 1);
    std::istringstream m(bytes.substr(tr + 4, bytes.find(" Tm", tr) - tr - 4));
    double a, b, c, dd;
    m >> a >> b >> c >> dd >> d.x >> d.y;
    return d;
  };
  const Drawn plain = draw("Plain.pdf", 0, 0, 0, 1);
  const Drawn moved = draw("Moved.pdf", 50, -20, 2, 3);
  EXPECT_EQ(plain.mode, "0");
  EXPECT_EQ(moved.mode, "2");
  EXPECT_EQ(plain.width, "1");
  EXPECT_EQ(moved.width, "3");
  EXPECT_NEAR(moved.x - plain.x, 50, 0.01);
  EXPECT_NEAR(moved.y - plain.y, -20, 0.01);

  PdfReportGenerator bad;  // a text mode outside the PDF's eight fails the file
  bad.Init((dir / "Bad.pdf").string());
  bad.WATERMARKS->AddText("VOID", "Helvetica", 40, 0, 0, 0, pdf::Align::Center, 0, 1.0, false, 0, 0, 9, 1);
  EXPECT_FALSE(bad.GeneratePdf(Pages(1), false, 0, 0));
}

TEST_F(PdfReportTest, MergeOpensEachFileWithItsPasswordAndBookmarksIt) {
  PdfReportGenerator a, b;
  a.Init((dir / "Checks.pdf").string());
  ASSERT_TRUE(a.GeneratePdf(Pages(2), false, 0, 0));
  b.Init((dir / "Stubs.pdf").string());
  b.SetSecurity(3, 0, "owner-pw", "stub-pw");
  ASSERT_TRUE(b.GeneratePdf(Pages(3), false, 0, 0));

  PdfTempFiles list;
  EXPECT_EQ(list.AddMergeFile(true, true, a.FILENAME), -1) << "not ready before Clear";
  list.Clear(true);
  EXPECT_EQ(list.AddMergeFile(true, true, (dir / "missing.pdf").string()), -1);
  EXPECT_EQ(list.AddMergeFile(true, false, b.FILENAME, "", "Stubs"), 2) << "no password";
  EXPECT_EQ(list.AddMergeFile(false, false, b.FILENAME, "wrong", "Stubs"), 2);
  EXPECT_EQ(list.AddMergeFile(true, false, a.FILENAME, "", "Checks"), 0);
  EXPECT_EQ(list.AddMergeFile(false, false, b.FILENAME, "stub-pw", "Stubs"), 0);
  ASSERT_EQ(list.FNQ.size(), 2u);
  EXPECT_EQ(list.FNQ[1].PDFPAGECOUNT, 3);

  const std::string joined = (dir / "Joined.pdf").string();
  ASSERT_EQ(list.MergeFiles(joined), 0);
  pdf::Document d = pdf::Document::open(joined);
  EXPECT_EQ(d.pageCount(), 5);
  const auto marks = d.outlines();
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0].title, "Checks");
  EXPECT_EQ(marks[0].page, 1);
  EXPECT_EQ(marks[1].title, "Stubs");
  EXPECT_EQ(marks[1].page, 3) << "the second file's first page within the joined file";

  list.DeleteFiles(true);
  EXPECT_FALSE(fs::exists(a.FILENAME));
  EXPECT_FALSE(fs::exists(b.FILENAME));
  EXPECT_TRUE(fs::exists(joined));
  EXPECT_EQ(list.MergeFiles(joined), -1) << "the list is not ready after DeleteFiles";
}

TEST_F(PdfReportTest, TheLinkAnalyserMakesPrintedAddressesLinks) {
  const auto pages = Pages(2, false, {"Web www.acme-supply.example, mail sales@acme-supply.example.", ""});
  for (long links : {0L, 1L}) {
    PdfReportGenerator g;
    g.Init((dir / ("Links" + std::to_string(links) + ".pdf")).string());
    g.SetEnableLinks(links);
    ASSERT_TRUE(g.GeneratePdf(pages, false, 0, 0)) << g.LastError();
    const pdf::Document d = pdf::Document::open(g.FILENAME);
    if (links == 0) {
      EXPECT_TRUE(d.annotationKinds(1).empty()) << "the analyser is off";
      continue;
    }
    EXPECT_EQ(d.annotationKinds(1), (std::vector<std::string>{"Link:URI", "Link:URI"}));
    EXPECT_TRUE(d.annotationKinds(2).empty()) << "a page without addresses";
    const std::string json = Run("qpdf --json '" + g.FILENAME + "'");
    if (json.find("\"/URI\"") == std::string::npos) continue;  // an older qpdf without --json
    EXPECT_NE(json.find("http://www.acme-supply.example"), std::string::npos);
    EXPECT_NE(json.find("mailto:sales@acme-supply.example\""), std::string::npos);
  }
}

TEST_F(PdfReportTest, CompressionSettingsStorePicturesAsJpegOfTheQualityAsked) {
  // A page with a photograph-like picture: a colour gradient with grain (a PPM file).
  const std::string picture = (dir / "photo.ppm").string();
  {
    std::ofstream out(picture, std::ios::binary);
    out << "P6\n240 160\n255\n";
    unsigned seed = 7;
    for (int y = 0; y < 160; ++y)
      for (int x = 0; x < 240; ++x) {
        seed = seed * 1103515245u + 12345u;
        const int grain = int(seed >> 27);
        out.put(char(std::min(255, x + grain))).put(char(std::min(255, y + grain))).put(char((x * y) % 256));
      }
  }
  report::PageWriter w(8500, 11000, 1);
  report::Record r;
  r.kind = report::RecordKind::Image;
  r.x = 1000, r.y = 1000, r.w = 4000, r.h = 2667;
  r.text = picture;
  w.add(r);
  const std::string page = (dir / "photo.page").string();
  w.save(page);

  auto size = [&](long compress, long quality) {
    PdfReportGenerator g;
    g.Init((dir / ("Photo" + std::to_string(compress) + "_" + std::to_string(quality) + ".pdf")).string());
    g.SetImageOptions(compress, 1, 0, 0xFFFF, quality, 0xFFFF, 0xFFFF);
    EXPECT_TRUE(g.GeneratePdf({page}, false, 0, 0)) << g.LastError();
    EXPECT_EQ(pdf::Document::open(g.FILENAME).pageCount(), 1);
    return fs::file_size(g.FILENAME);
  };
  const auto asWritten = size(0, 10);  // compression settings off: the quality is not used
  const auto low = size(1, 10), high = size(1, 90);
  EXPECT_LT(low, asWritten);
  EXPECT_LT(low, high);
  EXPECT_LE(high, asWritten) << "a picture is replaced only when that makes it smaller";
}

TEST_F(PdfReportTest, AnUnknownOverlayPatternFails) {
  PdfReportGenerator over;
  over.Init((dir / "Over.pdf").string());
  ASSERT_TRUE(over.GeneratePdf(Pages(1), false, 0, 0));
  for (int pattern : {-1, 3}) {
    PdfReportGenerator g;
    g.Init((dir / "Overlaid.pdf").string());
    g.SetOverlay(over.FILENAME, pattern);
    EXPECT_FALSE(g.GeneratePdf(Pages(2), false, 0, 0)) << pattern;
    EXPECT_FALSE(fs::exists(g.FILENAME));
  }
  PdfReportGenerator g;
  g.Init((dir / "Overlaid.pdf").string());
  g.SetOverlay(over.FILENAME, 1);  // the overlay's last page repeats
  EXPECT_TRUE(g.GeneratePdf(Pages(2), false, 0, 0));
}

TEST_F(PdfReportTest, SecuredPdfNeedsItsPassword) {
  PdfReportGenerator g;
  g.Init((dir / "Secret.pdf").string());
  g.SetSecurity(3, 0, "owner-pw", "user-pw");
  ASSERT_TRUE(g.GeneratePdf(Pages(1), false, 0, 0));
  EXPECT_THROW(pdf::Document::open(g.FILENAME), pdf::PasswordError);
  EXPECT_EQ(pdf::Document::open(g.FILENAME, "user-pw").pageCount(), 1);
}

TEST_F(PdfReportTest, SignsTheFileWhenAsked) {
  // A self-signed certificate and its key in a PFX file, made with the openssl tool.
  const std::string pfx = (dir / "signer.pfx").string();
  const std::string made = Run(
      "cd '" + dir.string() + "' && openssl req -x509 -newkey rsa:2048 -nodes -keyout k.pem "
      "-out c.pem -days 2 -subj /CN=Payables\\ Signer && openssl pkcs12 -export -inkey k.pem "
      "-in c.pem -out signer.pfx -passout pass:pfx-pw && rm k.pem c.pem && echo made");
  if (made.find("made") == std::string::npos) GTEST_SKIP() << "openssl tool not available";

  PdfReportGenerator g;
  g.Init((dir / "Signed.pdf").string());
  g.SetSecurity(3, 0, "owner-pw", "");
  g.DSG.SOURCE = 2;
  g.DSG.PFXFILE = pfx;
  g.DSG.PFXPASSWORD = "pfx-pw";
  g.DSG.PAGEINDEX = -1;
  g.DSG.LEFT = 360, g.DSG.BOTTOM = 40, g.DSG.RIGHT = 560, g.DSG.TOP = 100;
  g.DSG.REASON = "Approved";
  ASSERT_TRUE(g.GeneratePdf(Pages(2), false, 0, 0));
  const std::string report = Run("pdfsig '" + g.FILENAME + "'");
  EXPECT_NE(report.find("Common Name: Payables Signer"), std::string::npos) << report;
  EXPECT_NE(report.find("Signature is Valid"), std::string::npos) << report;
  EXPECT_EQ(pdf::Document::open(g.FILENAME).annotationKinds(2), std::vector<std::string>{"Widget"});

  // The same certificate imported into the user's NSS certificate database signs from there,
  // chosen by its subject.
  const std::string db = (dir / "nssdb").string();
  fs::create_directories(db);
  const std::string imported = Run("certutil -N -d 'sql:" + db + "' --empty-password && pk12util -i '" + pfx + "' -d 'sql:" + db +
                                   "' -W pfx-pw -K '' && echo made");
  ASSERT_NE(imported.find("made"), std::string::npos) << imported;
  PdfReportGenerator fromStore;
  fromStore.Init((dir / "StoreSigned.pdf").string());
  fromStore.DSG = g.DSG;
  fromStore.DSG.SOURCE = 1;
  fromStore.DSG.PFXFILE.clear();
  fromStore.DSG.CERTDB = db;
  fromStore.DSG.CERTNAME = "CN=Payables Signer";
  ASSERT_TRUE(fromStore.GeneratePdf(Pages(2), false, 0, 0)) << fromStore.LastError();
  const std::string storeReport = Run("pdfsig '" + fromStore.FILENAME + "'");
  EXPECT_NE(storeReport.find("Common Name: Payables Signer"), std::string::npos) << storeReport;
  EXPECT_NE(storeReport.find("Signature is Valid"), std::string::npos) << storeReport;

  // A signature that cannot be made writes nothing.
  for (long source : {1L, 2L}) {
    PdfReportGenerator bad;
    bad.Init((dir / "Unsigned.pdf").string());
    bad.DSG = g.DSG;
    bad.DSG.SOURCE = source;
    bad.DSG.PFXPASSWORD = "not-the-password";
    bad.DSG.CERTDB = db;
    bad.DSG.CERTNAME = "CN=Nobody Such";
    EXPECT_FALSE(bad.GeneratePdf(Pages(1), false, 0, 0)) << source;
    EXPECT_FALSE(fs::exists(dir / "Unsigned.pdf")) << source;
  }
}

TEST(PdfReportGenerator, FileNamesAndPaper) {
  PdfReportGenerator g;
  g.Init("report", "/var/out");
  EXPECT_EQ(g.FILENAME, "/var/out/report.pdf");
  g.SetFileName("/srv/out/report.txt");
  EXPECT_EQ(g.FILENAME, "/srv/out/report.txt");
  g.SetFileName("./rel/list");
  EXPECT_EQ(g.FILENAME, "./rel/list.pdf");
  g.SetFileName("");
  EXPECT_EQ(g.FILENAME, "");
  g.SetRunApp(false, "viewer");
  EXPECT_EQ(g.RUNAPPNAME, "");
  EXPECT_EQ(g.OutputFileName(0), "");
  EXPECT_EQ(g.OutputFileName(1), "");

  g.SetPaper(9, 0);
  EXPECT_NEAR(g.PAPERWIDTH, 595.276, 1e-3);
  EXPECT_NEAR(g.PAPERHEIGHT, 841.89, 1e-3);
  g.SetPaper(PdfReportGenerator::kCustomPaper, PdfReportGenerator::kMillimetres, 1, 210, 297);
  EXPECT_NEAR(g.PAPERWIDTH, 595.276, 1e-2);
  EXPECT_EQ(g.ORIENTATION, 1);
  g.SetPaper(PdfReportGenerator::kCustomPaper, 5, 1, 1, 1);
  EXPECT_EQ(g.PAPERCODE, 0);
  EXPECT_NEAR(g.PAPERWIDTH, 595.276, 1e-2);
  g.SetPaper(99, 0);
  EXPECT_NEAR(g.PAPERWIDTH, 595.276, 1e-2);
  EXPECT_EQ(FindPaper(24)->width, 1224);
  EXPECT_EQ(FindPaper(26)->height, 3168);

  g.InitFromReport(true, "other");  // a second Init without Reset changes nothing
  EXPECT_EQ(g.ORIENTATION, 0);
  EXPECT_EQ(g.FILENAME, "");
}

}  // namespace
}  // namespace twkap
