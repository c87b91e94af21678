// A pass previewed: the previewer's zoom and buttons, and the pass PDF written whether the user
// prints or not; the company's currency setting.
#include <fstream>

#include "fixture.h"
#include "report/micr.h"
#include "report/preview.h"
#include "twkap/checks/check_formats.h"
#include "ui/driver.h"

namespace layouts_test {
namespace {

struct Previewed {
  int zoom = -99;
  std::vector<std::string> buttons;
  int pages = 0;
};

TEST_F(CheckCompany, PreviewZoomButtonsAndThePdfWhateverTheUserDoes) {
  Previewed seen;
  report::setPreviewHook([&](report::PreviewControl& p) {
    seen.zoom = p.zoom();
    seen.buttons = p.buttonCaptions();
    seen.pages = p.pageCount();
    p.press("Close");
  });
  run_.PrintRecords = {check("1", "Acme Gravel", 5000), check("2", "Birch Supply", 6000)};
  pdf_ = (dir_ / "Checks.pdf").string();
  GLO.PreviewZoom = 2;
  GLO.PrintPreview = 0;
  auto r = checks::runCheckLayout("PrintAP9020", {run_, checks::Output::Preview, pdf_});
  EXPECT_TRUE(r.completed()) << r.problem;
  EXPECT_EQ(GLO.PrintPreview, 0) << "the user's own preview setting is kept for the reports after the pass";
  EXPECT_EQ(GLO.PreviewZoom, 100);
  EXPECT_EQ(seen.zoom, 100);
  EXPECT_EQ(seen.pages, 2);
  // Real checks go to a PDF file from the previewer, never by e-mail; a pass has no export lines.
  EXPECT_EQ(seen.buttons, (std::vector<std::string>{"Print", "Generate PDF File", "Close"}));
  EXPECT_EQ(pageCount(pdf_), 2);  // closed without printing: the PDF holds every page all the same
  EXPECT_EQ(GlobalResponse, 1);

  std::filesystem::remove(pdf_);
  GLO.PreviewZoom = 0;
  r = checks::runCheckLayout("PrintAP9020", {run_, checks::Output::Preview, pdf_});
  EXPECT_EQ(seen.zoom, 100);
  EXPECT_EQ(seen.buttons, (std::vector<std::string>{"Print", "Generate PDF File", "Close"})) << "at every zoom";
  EXPECT_EQ(pageCount(pdf_), 2);
  run_.CheckFormat = "9039";
  r = checks::runCheckLayout("PrintAPLaser", {run_, checks::Output::Preview, pdf_});
  EXPECT_EQ(seen.buttons, (std::vector<std::string>{"Print", "Generate PDF File", "Close"})) << "the laser stocks alike";
  // A preview of checks: no printing, its voided pages by e-mail or as a file.
  run_.Preview = true;
  r = checks::runCheckLayout("PrintAPLaser", {run_, checks::Output::Preview, pdf_});
  run_.Preview = false;
  EXPECT_TRUE(r.completed()) << r.problem;
  EXPECT_EQ(seen.buttons, (std::vector<std::string>{"Email Report (pdf)", "Generate PDF File", "Close"}));
  // zoom 1 shows the whole page
  GLO.PreviewZoom = 1;
  r = checks::runCheckLayout("PrintAP9020", {run_, checks::Output::Preview, pdf_});
  EXPECT_EQ(seen.zoom, 0);
  report::setPreviewHook({});
}

// A preview of checks is marked void across its pages and carries no MICR line; real checks carry
// the line and no mark.
TEST_F(CheckCompany, APreviewOfChecksIsMarkedVoidWithoutItsMicrLine) {
  PageRecords seen;
  run_.CheckFormat = "Magnetic";
  const std::string characters = report::micr::layoutCodeLine("C000777C A123456789A 987654321C").characters;
  for (const bool preview : {true, false}) {
    SCOPED_TRACE(preview ? "preview" : "checks");
    run_.Preview = preview;
    run_.PrintRecords = {check("000777", "Acme Gravel", 5000)};
    if (preview) run_.PrintRecords[0].MICRLine = "";  // (a preview's records carry none, as the check run makes them)
    ASSERT_TRUE(print("PrintAPLaser").completed());
    EXPECT_EQ(seen.find(1, check_layouts::kPreviewMark) != nullptr, preview);
    EXPECT_EQ(seen.find(1, characters, report::RecordKind::Micr) != nullptr, !preview);
  }
  run_.Preview = false;
}

TEST_F(CheckCompany, CancellingThePassPrintsNothingAndWritesNoPdf) {
  run_.PrintRecords = {check("1", "Acme Gravel", 5000)};
  pdf_ = (dir_ / "Checks.pdf").string();
  ui::Driver driver;
  driver.answer(std::string("&Yes"));  // "Are you sure you want to CANCEL this Report?"
  driver.onOpen("Generating Report", [](ui::Screen& s) { s.press("?PROGRESS:CANCEL"); });
  const auto r = checks::runCheckLayout("PrintAP9020", {run_, checks::Output::Preview, pdf_});
  for (const auto& f : driver.failures()) ADD_FAILURE() << f;
  EXPECT_TRUE(r.cancelled);
  EXPECT_FALSE(r.completed());
  EXPECT_EQ(r.pages, 0);
  EXPECT_FALSE(std::filesystem::exists(pdf_));
  EXPECT_EQ(GlobalResponse, 1);
  ASSERT_FALSE(driver.shown().empty());
  EXPECT_EQ(driver.shown()[0], "message|Question|Are you sure you want to CANCEL this Report?");
}

// A pass sent to the printer goes to the print dialog, never to the previewer; a dialog cancelled
// prints nothing.
TEST_F(CheckCompany, APassToThePrinterIsNotPreviewed) {
  int shown = 0;
  report::setPreviewHook([&](report::PreviewControl& p) {
    ++shown;
    p.press("Close");
  });
  run_.PrintRecords = {check("1", "Acme Gravel", 5000)};
  pdf_ = (dir_ / "Checks.pdf").string();
  ui::Driver driver;
  driver.onOpen("Printing Report", [](ui::Screen&) {});
  driver.answerPrinter("");  // the print dialog cancelled
  const auto r = checks::runCheckLayout("PrintAP9020", {run_, checks::Output::Printer, pdf_});
  report::setPreviewHook({});
  for (const auto& f : driver.failures()) ADD_FAILURE() << f;
  EXPECT_EQ(shown, 0);
  EXPECT_TRUE(r.cancelled) << r.problem;
  EXPECT_FALSE(r.completed());
}

TEST_F(CheckCompany, TheContinuationSheetIsPreviewedLikeEveryPass) {
  checks::ContinuationLine l;
  l.checkNo = "7";
  l.type = "Check";
  l.invoiceNo = "X-1";
  run_.ContinuationQueue = {l};
  int previewed = 0, shown = 0;
  report::setPreviewHook([&](report::PreviewControl& p) {
    previewed = p.pageCount();
    ++shown;
    p.press("Close");
  });
  pdf_ = (dir_ / "Continuation.pdf").string();
  const auto r = checks::runCheckLayout(checks::kContinuationLayout, {run_, checks::Output::Preview, pdf_});
  report::setPreviewHook({});
  EXPECT_TRUE(r.completed()) << r.problem;
  EXPECT_EQ(previewed, 1);
  EXPECT_EQ(shown, 1) << "the pass is shown once, as the report frame shows it";
  EXPECT_EQ(pageCount(pdf_), 1);
}

// A pass that makes no page, or whose PDF cannot be written, says why and is not taken as printed.
TEST_F(CheckCompany, APassWithoutPagesOrWithoutItsPdfSaysWhy) {
  std::ofstream(dir_ / "taken") << "a file where the folder of the PDF would be";
  struct C {
    const char* what;
    bool records;
    std::string pdf;
    const char* problem;  // how the problem begins
  };
  for (const C& c : {C{"no check", false, (dir_ / "Checks.pdf").string(), "Nothing to Print."},
                     C{"a PDF folder that cannot be made", true, (dir_ / "taken" / "Checks.pdf").string(),
                       "The check PDF could not be written: "}}) {
    run_.PrintRecords.clear();
    if (c.records) run_.PrintRecords = {check("1", "Acme Gravel", 5000)};
    const auto r = checks::runCheckLayout("PrintAP9020", {run_, checks::Output::PdfOnly, c.pdf});
    EXPECT_FALSE(r.completed()) << c.what;
    EXPECT_EQ(r.problem.rfind(c.problem, 0), 0u) << c.what << ": " << r.problem;
    EXPECT_EQ(r.pages, 0) << c.what;
    EXPECT_FALSE(std::filesystem::exists(c.pdf)) << c.what;
  }
}

TEST_F(CheckCompany, TheCurrencySettingGivesTheStubTotalsTheirCurrencyPictures) {
  PageRecords seen;
  auto r = check("1", "Acme Gravel", 0, 1);
  r.TotalGross = money(0);
  run_.PrintRecords = {r};
  ASSERT_TRUE(print("PrintAP9020").completed());
  // "n$-21.2b": a zero gross total prints nothing ...
  const auto zeros = [&] {
    int n = 0;
    for (const auto& rec : seen.pages[0].records) n += rec.kind == report::RecordKind::Text && rec.text == "$0.00";
    return n;
  };
  const int without = zeros();
  setSystems([](SystemsRecord& s) { s.UseCurrencyToken = 1; });
  ASSERT_TRUE(print("PrintAP9020").completed());
  // ... and with the currency pictures ("n$-16.2") the totals print $0.00.
  EXPECT_GT(zeros(), without);
  // Each stub takes the pictures given for it, not those of the other stub: a zero on the first line
  // of a trade stub prints "$0.00" on the plain stubs of the "(b)" stocks (gross, not paid and net;
  // the discount stays blank) and nothing on the laser stocks' stubs.
  struct Stock {
    const char* code;
    const char* layout;
    std::vector<std::string> amounts;  // printed on the first stub line, left to right
  };
  for (const Stock& s : {Stock{"9039(b)", "PrintAPLaserBlank", {"$0.00", "$0.00", "$0.00"}}, Stock{"9039", "PrintAPLaser", {}},
                         Stock{"Magnetic", "PrintAPLaser", {}}}) {
    SCOPED_TRACE(s.code);
    run_.CheckFormat = s.code;
    auto zero = check("3", "Acme Gravel", 10000);
    checks::StubLine first = checks::stubSlot(zero, 1);
    first.gross = money(0);
    first.netAmount = money(0);
    checks::setStubSlot(zero, 1, first);
    run_.PrintRecords = {zero};
    ASSERT_TRUE(print(s.layout).completed());
    const report::Record* invoice = seen.find(1, "INV-1");
    ASSERT_NE(invoice, nullptr);
    std::vector<const report::Record*> line;
    for (const auto& rec : seen.pages[0].records)
      if (rec.kind == report::RecordKind::Text && rec.y == invoice->y && rec.text.find('$') != std::string::npos) line.push_back(&rec);
    std::sort(line.begin(), line.end(), [](const report::Record* a, const report::Record* b) { return a->x < b->x; });
    std::vector<std::string> amounts;
    for (const auto* rec : line) amounts.push_back(rec->text);
    EXPECT_EQ(amounts, s.amounts);
  }
}

}  // namespace
}  // namespace layouts_test
