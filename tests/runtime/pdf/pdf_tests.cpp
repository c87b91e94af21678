/*
 * Runs the pdf library against real files: qpdf builds small PDFs in a scratch folder,
 * pdf::Document changes them, and the result is read back. Checks come from two sides, the
 * library's own getters and outside programs such as pdftotext, pdfinfo and qpdf, whose printed
 * output is searched as text. The outside programs see only what is on disk, so a document has to
 * be written before textOf, lettersOf or wordAt can look at it. Inputs carry a label and page
 * number in their text, which lets a test tell which source page ended up where.
 */
#include "command.h"
#include "pdf/document.h"

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace {

using OH = QPDFObjectHandle;

// A scratch folder removed after each test.
class PdfTools : public ::testing::Test {
protected:
  fs::path dir;
  void SetUp() override {
    // The process id and test name keep test processes that run at the same time out of each
    // other's folders, so file names like a.pdf can be reused by every test.
    dir = fs::temp_directory_path() / ("twk_pdf_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // Only builds the name and creates nothing, so it also serves for files that are meant to be
  // missing.
  std::string path(const std::string& name) const { return (dir / name).string(); }

  // Writes a letter-size PDF whose page i shows the text "<label> page i".
  std::string make(const std::string& name, int pages, const std::string& label, int y = 700) {
    QPDF q;
    q.emptyPDF();
    // An indirect object, so the pages share one font by reference instead of each holding a copy.
    OH font = q.makeIndirectObject(OH::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
    QPDFPageDocumentHelper doc(q);
    for (int i = 1; i <= pages; ++i) {
      OH res = OH::parse("<< /Font << >> >>");
      // getKey returns a handle to the same inner dictionary, so this replaceKey changes res
      // itself.
      res.getKey("/Font").replaceKey("/F1", font);
      // The label goes into a PDF string as it is, so it must hold no backslash or unbalanced
      // parenthesis. PDF measures y from the bottom: 700 on a 792-point page puts the baseline 92
      // points below the top edge.
      std::string text = "BT /F1 24 Tf 72 " + std::to_string(y) + " Td (" + label + " page " + std::to_string(i) + ") Tj ET";
      OH page = q.makeIndirectObject(OH::parse("<< /Type /Page /MediaBox [0 0 612 792] >>"));
      page.replaceKey("/Resources", res);
      page.replaceKey("/Contents", q.newStream(text));
      // false appends the page at the end, which keeps page i at position i.
      doc.addPage(QPDFPageObjectHelper(page), false);
    }
    std::string p = path(name);
    QPDFWriter w(q, p.c_str());
    w.write();
    return p;
  }
};

// Page 0 reads the whole file; page 3 adds " -f 3 -l 3", so first and last page are the same. The
// name stands in single quotes for the shell and must not contain one itself.
std::string textOf(const std::string& file, int page = 0) {
  std::string range = page ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : "";
  return twk_test::commandOutput("pdftotext -layout" + range + " '" + file + "' -");
}

// The page's text without any white space (rotated text comes out in fragments).
std::string lettersOf(const std::string& file, int page) {
  std::string out;
  // isspace is undefined for negative values, and a char above 127 may be negative, hence the
  // cast.
  for (char c : textOf(file, page))
    if (!isspace(static_cast<unsigned char>(c))) out += c;
  return out;
}

TEST_F(PdfTools, MergeInsertAndRemoveKeepPageOrder) {
  auto a = make("a.pdf", 2, "Alpha"), b = make("b.pdf", 3, "Beta");
  auto out = path("merged.pdf");
  // Alpha's two pages come first, so Beta page 1 must be page 3 of 5.
  pdf::merge({a, b}, out);
  auto merged = pdf::Document::open(out);
  EXPECT_EQ(merged.pageCount(), 5);
  EXPECT_NE(textOf(out, 3).find("Beta page 1"), std::string::npos);

  // pages 2..3 of b inserted before page 2 of a
  auto doc = pdf::Document::open(a);
  // The order becomes Alpha 1, Beta 2, Beta 3, Alpha 2, which is why Alpha page 2 is page 4 in the
  // next call.
  doc.insertPages(pdf::Document::open(b), {2, 3}, 2);
  doc.removePages({4, 4});  // drops Alpha page 2
  doc.write(a);             // written over the file it was read from
  EXPECT_EQ(pdf::Document::open(a).pageCount(), 3);
  auto text = textOf(a);
  EXPECT_LT(text.find("Alpha page 1"), text.find("Beta page 2"));
  EXPECT_LT(text.find("Beta page 2"), text.find("Beta page 3"));
  EXPECT_EQ(text.find("Alpha page 2"), std::string::npos);
  // to the last page (-1): everything from the first page given
  auto rest = pdf::Document::open(b);
  // b has three pages, so 2 to -1 drops pages 2 and 3 and leaves one.
  rest.removePages({2, -1});
  EXPECT_EQ(rest.pageCount(), 1);
}

TEST_F(PdfTools, RefusesBadRangesAndMissingFiles) {
  auto a = make("a.pdf", 2, "Alpha");
  auto doc = pdf::Document::open(a);
  auto src = pdf::Document::open(a);
  struct Case {
    pdf::PageRange range;
    int before;
  };
  // Against a two-page source: a reversed range, a start below 1, an end past the last page. The
  // last two cases have a valid range, so only the insertion point can cause the refusal.
  for (Case c : {Case{{3, 2}, 0}, Case{{0, 1}, 0}, Case{{1, 3}, 0}, Case{{1, 1}, 5}, Case{{1, 1}, -2}})
    EXPECT_THROW(doc.insertPages(src, c.range, c.before), pdf::Error) << c.range.first << ".." << c.range.last;
  // Five refused inserts must leave the document as it was.
  EXPECT_EQ(doc.pageCount(), 2);
  EXPECT_THROW(pdf::Document::open(path("missing.pdf")), pdf::Error);
  // The temporary stream is destroyed at the end of this statement, so the text is on disk before
  // the file is opened.
  std::ofstream(path("junk.pdf")) << "not a pdf";
  EXPECT_THROW(pdf::Document::open(path("junk.pdf")), pdf::Error);
  EXPECT_THROW(doc.write(path("no/such/folder/x.pdf")), pdf::Error);
  // One range but no output name: the two lists have to match in length.
  EXPECT_THROW(pdf::split(a, {{1, 1}}, {}), pdf::Error);
}

TEST_F(PdfTools, SplitWritesOneFilePerRange) {
  auto a = make("a.pdf", 5, "Check");
  // The open-ended range covers pages 4 and 5, so the files hold 2, 1 and 2 pages.
  pdf::split(a, {{1, 2}, {3, 3}, {4, -1}}, {path("p1.pdf"), path("p2.pdf"), path("p3.pdf")});
  EXPECT_EQ(pdf::Document::open(path("p1.pdf")).pageCount(), 2);
  EXPECT_EQ(pdf::Document::open(path("p2.pdf")).pageCount(), 1);
  EXPECT_EQ(pdf::Document::open(path("p3.pdf")).pageCount(), 2);
  EXPECT_NE(textOf(path("p2.pdf")).find("Check page 3"), std::string::npos);
}

TEST_F(PdfTools, DocumentSettingsAreWritten) {
  auto doc = pdf::Document::open(make("a.pdf", 1, "A"));
  // The values go by position; the checks below find the title first, the author third and the
  // creator fifth.
  doc.setInfo({"Sales Tax Report", "Taxes", "AP Clerk", "tax", "Kelvro Tarnwick", ""});
  doc.setPageLayout(pdf::PageLayout::OneColumn);
  doc.setPageMode(pdf::PageMode::UseOutlines);
  doc.setViewerPreferences({.hideToolbar = true, .displayDocTitle = true});
  auto out = path("info.pdf");
  doc.write(out, {.minimumVersion = "1.7"});
  auto back = pdf::Document::open(out);
  EXPECT_EQ(back.info().title, "Sales Tax Report");
  EXPECT_EQ(back.info().creator, "Kelvro Tarnwick");
  auto info = twk_test::commandOutput("pdfinfo '" + out + "'");
  // The run of blanks is pdfinfo's column padding and is part of the match.
  EXPECT_NE(info.find("Author:          AP Clerk"), std::string::npos) << info;
  EXPECT_NE(info.find("PDF version:     1.7"), std::string::npos) << info;
  // QDF form without object streams leaves dictionaries as readable text; packed into compressed
  // streams, the keys could not be found by a plain search.
  auto raw = twk_test::commandOutput("qpdf --qdf --object-streams=disable '" + out + "' -");
  EXPECT_NE(raw.find("/PageLayout /OneColumn"), std::string::npos);
  EXPECT_NE(raw.find("/HideToolbar true"), std::string::npos);
}

TEST_F(PdfTools, OutlinesFollowLevels) {
  auto doc = pdf::Document::open(make("a.pdf", 4, "A"));
  // Levels make the tree: Acme and Zenith become children of Vendors, and Totals returns to the
  // top. Reading back must give the same flat order.
  doc.setOutlines({{"Vendors", 1, {1}}, {"Acme", 2, {2}}, {"Zenith", 2, {3}}, {"Totals", 1, {4}}});
  doc.write(path("o.pdf"));
  auto back = pdf::Document::open(path("o.pdf")).outlines();
  std::vector<pdf::OutlineEntry> want{{1, "Vendors", 1}, {2, "Acme", 2}, {2, "Zenith", 3}, {1, "Totals", 4}};
  // ASSERT stops the test here on a wrong count, since the loop indexes back by the size of want.
  ASSERT_EQ(back.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(back[i].level, want[i].level);
    EXPECT_EQ(back[i].title, want[i].title);
    EXPECT_EQ(back[i].page, want[i].page);
  }
  // a third level under the second, then back to the top
  doc.setOutlines({{"A", 1, {1}}, {"B", 2, {1}}, {"C", 3, {2}}, {"D", 1, {3}}});
  auto levels = doc.outlines();
  ASSERT_EQ(levels.size(), 4u);
  EXPECT_EQ(levels[2].level, 3);
  EXPECT_EQ(levels[3].level, 1);
  // The document has four pages, so a target on page 9 is refused.
  EXPECT_THROW(doc.setOutlines({{"Bad", 1, {9}}}), pdf::Error);
}

TEST_F(PdfTools, AnnotationsOfEveryKind) {
  auto doc = pdf::Document::open(make("a.pdf", 3, "A"));
  pdf::Rect r{72, 600, 200, 640};
  doc.add(pdf::TextAnnotation{1, r, "Note", "Check this total"});
  doc.add(pdf::LinkAnnotation{1, r, "https://example.com/"});
  doc.add(pdf::LineAnnotation{2, r, 72, 600, 200, 640, "None", "OpenArrow", 0x00FF00, "", ""});
  doc.add(pdf::LaunchAnnotation{2, r, "invoice.pdf", "", "open"});
  // Page -1 means the last page, here 3, so this link comes ahead of the 3D annotation in that
  // page's list.
  doc.add(pdf::GotoAnnotation{-1, r, {1, pdf::Fit::Page}});
  doc.add(pdf::ThreeDAnnotation{3, r, "U3D-data", "U3D", "Model"});
  // Refused in turn: a page past the end, a link address with a line break, and a 3D annotation
  // without data. The exact lists below also show that the refused ones left nothing on page 1.
  EXPECT_THROW(doc.add(pdf::TextAnnotation{4, r, "", ""}), pdf::Error);
  EXPECT_THROW(doc.add(pdf::LinkAnnotation{1, r, "http://x/\r\nevil"}), pdf::Error);
  EXPECT_THROW(doc.add(pdf::ThreeDAnnotation{1, r, ""}), pdf::Error);
  doc.write(path("ann.pdf"));
  auto back = pdf::Document::open(path("ann.pdf"));
  // Kinds come back in the order they were added, with links told apart by their action.
  EXPECT_EQ(back.annotationKinds(1), (std::vector<std::string>{"Text", "Link:URI"}));
  EXPECT_EQ(back.annotationKinds(2), (std::vector<std::string>{"Line", "Link:Launch"}));
  EXPECT_EQ(back.annotationKinds(3), (std::vector<std::string>{"Link:GoTo", "3D"}));
}

TEST_F(PdfTools, TextWatermarkOnChosenPages) {
  auto doc = pdf::Document::open(make("a.pdf", 3, "A"));
  pdf::TextWatermark w{.text = "PAID", .font = "5", .size = 60};
  // From page 2 to the last, so page 1 must stay without PAID.
  w.place.pages = {2, -1};
  w.place.opacity = 0.5;
  doc.addWatermark(w);
  doc.addWatermark(pdf::TextWatermark{.text = "COPY", .size = 20, .place = {.behind = true, .align = pdf::Align::Top}});
  doc.write(path("wm.pdf"));
  EXPECT_EQ(lettersOf(path("wm.pdf"), 1).find("PAID"), std::string::npos);
  EXPECT_NE(lettersOf(path("wm.pdf"), 2).find("PAID"), std::string::npos);
  EXPECT_NE(lettersOf(path("wm.pdf"), 3).find("PAID"), std::string::npos);
  EXPECT_NE(textOf(path("wm.pdf"), 1).find("COPY"), std::string::npos);
  EXPECT_NE(textOf(path("wm.pdf"), 1).find("A page 1"), std::string::npos);  // page text still there
  // Font "5" is a number, not a name, and must come out as Helvetica-Bold in the written file.
  EXPECT_NE(twk_test::commandOutput("pdffonts '" + path("wm.pdf") + "'").find("Helvetica-Bold"), std::string::npos);
  EXPECT_THROW(doc.addWatermark(pdf::TextWatermark{.text = ""}), pdf::Error);
  EXPECT_THROW(doc.addWatermark(pdf::TextWatermark{.text = "X", .place = {.pages = {7}}}), pdf::Error);
}

TEST_F(PdfTools, StandardFontNumbers) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Numbers select a standard font, an unknown number such as 99 falls back to Helvetica, and a
  // name that is not a number passes through unchanged.
  for (Case c : {Case{"9", "Times-Bold"}, Case{"4", "Helvetica"}, Case{"99", "Helvetica"}, Case{"Verdana", "Verdana"},
                 Case{"13", "ZapfDingbats"}, Case{"1", "Courier-Bold"}})
    EXPECT_EQ(pdf::standardFontName(c.in), c.out) << c.in;
}

TEST_F(PdfTools, ImageWatermarkFromPdfPageAndOverlay) {
  auto doc = pdf::Document::open(make("a.pdf", 5, "Body"));
  // Drawn at y 400, well below the body text at 700, so the two do not run together in the
  // extracted text.
  auto stamp = make("stamp.pdf", 3, "Stamp", 400);
  doc.addWatermark(pdf::ImageWatermark{.file = stamp, .imagePage = 2, .width = 300, .place = {.pages = {1}}});
  doc.write(path("img.pdf"));
  EXPECT_NE(textOf(path("img.pdf"), 1).find("Stamp page 2"), std::string::npos);
  EXPECT_THROW(doc.addWatermark(pdf::ImageWatermark{.file = path("none.jpg")}), pdf::Error);

  struct Case {
    pdf::OverlayPattern pattern;
    std::vector<int> expected;  // overlay page on each document page, 0 = none
  };
  // Three overlay pages meet five document pages. On page 5, PageForPage has nothing left,
  // RepeatLast stays at 3, and Cycle gives (5 - 1) % 3 + 1 = 2.
  for (Case c : {Case{pdf::OverlayPattern::PageForPage, {1, 2, 3, 0, 0}},
                 Case{pdf::OverlayPattern::RepeatLast, {1, 2, 3, 3, 3}},
                 Case{pdf::OverlayPattern::Cycle, {1, 2, 3, 1, 2}}}) {
    // Opened afresh for each pattern, so stamps from the previous one do not pile up.
    auto base = pdf::Document::open(path("a.pdf"));
    base.overlay(pdf::Document::open(stamp), c.pattern);
    base.write(path("ov.pdf"));
    for (int i = 1; i <= 5; ++i) {
      auto text = textOf(path("ov.pdf"), i);
      EXPECT_NE(text.find("Body page " + std::to_string(i)), std::string::npos);
      // Tests all three stamps on each page, so a wrong extra stamp fails as well as a missing
      // one; an expected 0 matches no j and demands that none is there.
      for (int j = 1; j <= 3; ++j)
        EXPECT_EQ(text.find("Stamp page " + std::to_string(j)) != std::string::npos, c.expected[i - 1] == j)
            << "pattern " << int(c.pattern) << " page " << i;
    }
  }
}

// Where the word stands on the page (points from the top-left corner), through poppler's
// pdftotext -bbox; {-1, -1} when the word is not on the page.
std::pair<double, double> wordAt(const std::string& file, const std::string& word) {
  const std::string html = twk_test::commandOutput("pdftotext -bbox '" + file + "' -");
  // The surrounding markup makes this a whole-word match, and the first one in the file counts.
  const size_t at = html.find(">" + word + "</word>");
  if (at == std::string::npos) return {-1, -1};
  // The coordinates are attributes of the opening tag, so step back from the word to where its tag
  // starts.
  const size_t start = html.rfind("<word", at);
  auto number = [&](const std::string& key) {
    const size_t k = html.find(key + "=\"", start);
    // Skips the key plus the two characters =" and lets stod stop at the closing quote.
    return std::stod(html.substr(k + key.size() + 2));
  };
  return {number("xMin"), number("yMin")};
}

TEST_F(PdfTools, ASmallerOverlayPageStandsWhereItsAlignmentPutsIt) {
  // A 200 x 100 point stamp with one word near its bottom-left corner.
  QPDF q;
  q.emptyPDF();
  OH font = q.makeIndirectObject(OH::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
  OH res = OH::parse("<< /Font << >> >>");
  res.getKey("/Font").replaceKey("/F1", font);
  OH page = q.makeIndirectObject(OH::parse("<< /Type /Page /MediaBox [0 0 200 100] >>"));
  page.replaceKey("/Resources", res);
  page.replaceKey("/Contents", q.newStream("BT /F1 12 Tf 10 10 Td (Stamped) Tj ET"));
  QPDFPageDocumentHelper(q).addPage(QPDFPageObjectHelper(page), false);
  const std::string stamp = path("small.pdf");
  {
    QPDFWriter w(q, stamp.c_str());
    w.write();
  }
  make("letter.pdf", 1, "Body");
  // The word is known to be on this page, so not finding it means the tool gave no output; the
  // test is then skipped instead of failing.
  if (wordAt(path("letter.pdf"), "Body").first < 0) GTEST_SKIP() << "pdftotext not available";
  struct Case {
    pdf::Align align;
    double left, top;  // where the stamp's corner goes on the 612 x 792 page
  };
  // Centred corners are half the free space: (612 - 200) / 2 = 206 and (792 - 100) / 2 = 346.
  // Right and bottom take all of it: 412 and 692.
  for (Case c : {Case{pdf::Align::TopLeft, 0, 0}, Case{pdf::Align::Center, 206, 346},
                 Case{pdf::Align::BottomRight, 412, 692}, Case{pdf::Align::Top, 206, 0},
                 Case{pdf::Align::Left, 0, 346}}) {
    auto base = pdf::Document::open(path("letter.pdf"));
    base.overlay(pdf::Document::open(stamp), pdf::OverlayPattern::PageForPage, c.align);
    base.write(path("aligned.pdf"));
    const auto [x, y] = wordAt(path("aligned.pdf"), "Stamped");
    EXPECT_NEAR(x, c.left + 10, 2) << int(c.align);
    // The word's top: 10 points above the stamp's bottom edge, less the height of the text.
    EXPECT_NEAR(y, c.top + 100 - 10 - 12, 4) << int(c.align);
  }
}

TEST_F(PdfTools, PicturesWithoutMasksAreHandedOnForRecoding) {
  // One page drawing a grey picture, a masked RGB picture and a 1-bit picture.
  QPDF q;
  q.emptyPDF();
  auto image = [&](const std::string& dict, const std::string& data) {
    OH s = q.newStream(data);
    // newStream takes only the data, so the picture's keys are copied into the stream's dictionary
    // one by one.
    for (const auto& [k, v] : OH::parse(dict).getDictAsMap()) s.getDict().replaceKey(k, v);
    return q.makeIndirectObject(s);
  };
  // Data lengths follow from the dictionaries: 16 x 8 grey bytes, 4 x 4 pixels of three bytes, and
  // four rows of eight 1-bit pixels at one byte each.
  const std::string grey(16 * 8, '\x80'), rgb(4 * 4 * 3, '\x40'), bits(4, '\xF0');
  OH g = image("<< /Type /XObject /Subtype /Image /Width 16 /Height 8 /ColorSpace /DeviceGray "
               "/BitsPerComponent 8 >>", grey);
  OH mask = image("<< /Type /XObject /Subtype /Image /Width 4 /Height 4 /ColorSpace /DeviceGray "
                  "/BitsPerComponent 8 >>", std::string(16, '\xFF'));
  OH masked = image("<< /Type /XObject /Subtype /Image /Width 4 /Height 4 /ColorSpace /DeviceRGB "
                    "/BitsPerComponent 8 >>", rgb);
  // The soft mask is what should keep this picture from being handed to the callback.
  masked.getDict().replaceKey("/SMask", mask);
  OH mono = image("<< /Type /XObject /Subtype /Image /Width 8 /Height 4 /ColorSpace /DeviceGray "
                  "/BitsPerComponent 1 >>", bits);
  OH res = OH::parse("<< /XObject << >> >>");
  res.getKey("/XObject").replaceKey("/G", g);
  res.getKey("/XObject").replaceKey("/M", masked);
  res.getKey("/XObject").replaceKey("/B", mono);
  OH page = q.makeIndirectObject(OH::parse("<< /Type /Page /MediaBox [0 0 612 792] >>"));
  page.replaceKey("/Resources", res);
  page.replaceKey("/Contents", q.newStream("q 16 0 0 8 0 0 cm /G Do Q q 4 0 0 4 0 0 cm /M Do Q"));
  QPDFPageDocumentHelper(q).addPage(QPDFPageObjectHelper(page), false);
  {
    QPDFWriter w(q, path("pictures.pdf").c_str());
    // Streams stay uncompressed, so the grey picture takes its full 128 bytes and the size
    // comparisons below have a known base.
    w.setStreamDataMode(qpdf_s_uncompress);
    w.write();
  }
  auto doc = pdf::Document::open(path("pictures.pdf"));
  std::vector<std::pair<int, int>> handed;  // width, components
  const int replaced = doc.recodePictures([&](const pdf::Document::Picture& p) -> std::optional<std::string> {
    handed.emplace_back(p.width, p.components);
    EXPECT_EQ(p.pixels, grey);
    return std::string("JPEG");  // smaller than the picture's 128 bytes
  });
  EXPECT_EQ(replaced, 1);
  // Exactly one call is expected, for the grey picture with its single component.
  EXPECT_EQ(handed, (std::vector<std::pair<int, int>>{{16, 1}}));
  // An answer that is not smaller keeps the picture; so does no answer.
  auto again = pdf::Document::open(path("pictures.pdf"));
  EXPECT_EQ(again.recodePictures([&](const pdf::Document::Picture&) { return std::optional<std::string>(std::string(500, 'x')); }), 0);
  EXPECT_EQ(again.recodePictures([](const pdf::Document::Picture&) { return std::optional<std::string>(); }), 0);
}

TEST_F(PdfTools, EncryptedFileOpensOnlyWithPassword) {
  auto a = make("a.pdf", 2, "Secret");
  for (auto enc : {pdf::Encryption::Aes128, pdf::Encryption::Aes256}) {
    auto doc = pdf::Document::open(a);
    auto out = path("enc.pdf");
    doc.write(out, {.encryption = enc, .userPassword = "open sesame", .ownerPassword = "boss",
                    .permissions = {.print = false, .extract = false}});
    // A missing password and a wrong one must both raise PasswordError.
    EXPECT_THROW(pdf::Document::open(out), pdf::PasswordError);
    EXPECT_THROW(pdf::Document::open(out, "wrong"), pdf::PasswordError);
    auto back = pdf::Document::open(out, "open sesame");
    EXPECT_EQ(back.pageCount(), 2);
    auto show = twk_test::commandOutput("qpdf --show-encryption --password='open sesame' '" + out + "'");
    EXPECT_NE(show.find("print low resolution: not allowed"), std::string::npos) << show;
    EXPECT_NE(show.find("extract for any purpose: not allowed"), std::string::npos) << show;
    // R is the revision of the security handler: 4 goes with AES-128 here and 6 with AES-256.
    EXPECT_NE(show.find(enc == pdf::Encryption::Aes256 ? "R = 6" : "R = 4"), std::string::npos) << show;
  }
}

TEST_F(PdfTools, OptimisedWriteUsesObjectStreams) {
  auto doc = pdf::Document::open(make("a.pdf", 20, "Listing"));
  doc.write(path("small.pdf"));
  // The same open document is written a second time with packing and compression off, as the
  // yardstick for the default options.
  doc.write(path("plain.pdf"), {.objectStreams = false, .compress = false});
  EXPECT_LT(fs::file_size(path("small.pdf")), fs::file_size(path("plain.pdf")));
  EXPECT_EQ(pdf::Document::open(path("small.pdf")).pageCount(), 20);
  auto bytes = doc.writeToMemory();
  EXPECT_EQ(pdf::Document::fromMemory(bytes).pageCount(), 20);
}

TEST_F(PdfTools, RepairedFileIsWrittenWithACompleteTrailer) {
  // No cross-reference table and no /Size: read by reconstruction.
  auto doc = pdf::Document::fromMemory(
      "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
      "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
      "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 612 792]>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n");
  // Without object streams the trailer stays plain text, so the search can find it.
  const std::string bytes = doc.writeToMemory({.objectStreams = false});
  // /Size is one more than the highest object number: objects 1 to 3 plus the reserved entry 0
  // give 4.
  EXPECT_NE(bytes.find("/Size 4"), std::string::npos);
}

}  // namespace
