#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "pdf/document.h"
#include "report/pagefile.h"
#include "report/preview.h"
#include "report/report.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/frame/report_strings.h"
#include "twkap/shared/globals.h"
#include "ui/driver.h"
#include "planted_targets.h"
#include "text_page.h"

namespace twkap {
namespace {

namespace fs = std::filesystem;

// A report of `records` records, one page per 5 records.
class PageReport : public StandardReportHost {
 public:
  PageReport(long records, fs::path dir) : records_(records), dir_(std::move(dir)) {}
  std::string ProcedureName() const override { return "PrintAPTest"; }
  std::string PrimaryFileName() const override { return "APVendor"; }
  long RecordsToProcess() override { return records_; }
  long PrimaryRecordCount() override { return records_ ? records_ : 4; }
  bool OpenView() override { return true; }
  ReadResult NextRecord(long&) override {
    return read_ < records_ ? (++read_, ReadResult::Record) : ReadResult::End;
  }
  void OpenReport() override {}
  void PrintRecord() override {
    if (printed_++ % 5 != 0) return;
    const int n = int(pages_.size()) + 1;
    pages_.push_back((dir_ / ("p" + std::to_string(n) + ".page")).string());
    frame_test::writeTextPage(pages_.back(), n, {"Test page " + std::to_string(n)});
  }
  void EndReport() override {}
  std::vector<std::string> Pages() override { return pages_; }
  std::string DefaultPdfName() const override { return (dir_ / "Test Report.pdf").string(); }
  bool OffersExport() const override { return exports; }
  using StandardReportHost::PreviewAsMade;   // what a report does as it opens its pages
  bool exports = true;

 private:
  long records_, read_ = 0, printed_ = 0;
  fs::path dir_;
  std::vector<std::string> pages_;
};

class ReportOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(PrivateTempFolder()) /
          ("out_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    GLO.PrintPreview = 1;
    GLO.PreviewZoom = 0;
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(ReportOutputTest, PreviewThenPdfWithoutViewing) {
  ui::Driver driver;
  driver.onOpen("Generating Report", [](ui::Screen&) {});  // the run goes on by itself
  driver.answer(std::string("Generate PDF File"));  // the preview's button
  driver.answerFile((dir / "Chosen.pdf").string());
  driver.onOpen("Please Wait...", [](ui::Screen&) {});  // shown while the PDF is written
  driver.answer(std::string("&No"));  // "View PDF?"
  PageReport r(12, dir);
  EXPECT_EQ(RunReport(r), ReportRun::Completed);
  EXPECT_EQ(GlobalResponse, 1);
  EXPECT_TRUE(driver.failures().empty());
  for (const auto& f : driver.failures()) ADD_FAILURE() << f;
  ASSERT_TRUE(fs::exists(dir / "Chosen.pdf"));
  EXPECT_EQ(pdf::Document::open((dir / "Chosen.pdf").string()).pageCount(), 3);
  EXPECT_TRUE(driver.openedDocuments().empty());
  const auto opened = driver.opened();
  EXPECT_NE(std::find(opened.begin(), opened.end(), "Please Wait..."), opened.end());
}

TEST_F(ReportOutputTest, NothingToPrintShowsTheReason) {
  ui::Driver driver;
  driver.onOpen("Generating Report", [](ui::Screen&) {});
  driver.answer(1);   // "Nothing to Print...": OK
  PageReport r(0, dir);
  EXPECT_EQ(RunReport(r), ReportRun::Cancelled);
  EXPECT_TRUE(driver.failures().empty()) << driver.failures().front();
  bool shown = false;
  for (const auto& s : driver.shown())
    shown |= s.find("Nothing to Print...") != std::string::npos &&
             s.find("Your Limits have excluded all 4 records!") != std::string::npos;
  EXPECT_TRUE(shown);
}

TEST_F(ReportOutputTest, CancelFromTheProgressWindow) {
  // Cancel asks first; Yes (and No to the partial preview) ends the run, No lets it read to the end.
  // The close box asks as Cancel does.
  const std::function<void(ui::Screen&)> cancel = [](ui::Screen& s) { s.press("?PROGRESS:CANCEL"); },
                                         closeBox = [](ui::Screen& s) { s.close(); };
  const struct {
    const char* name;
    std::function<void(ui::Screen&)> act;
    long records;
    std::vector<std::string> answers;
    int result;
    const char* previewed;   // the preview shown at the end, if any
  } cases[] = {
      {"Cancel, Yes: cancelled", cancel, 100000, {"&Yes"}, ReportRun::Cancelled, nullptr},
      {"Cancel, No: the run goes on", cancel, 100, {"&No", "Close"}, ReportRun::Completed, "message|Preview|20 pages"},
      {"close box, Yes: cancelled", closeBox, 1000, {"&Yes"}, ReportRun::Cancelled, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::Driver driver;
    driver.onOpen("Generating Report", c.act);
    for (const auto& a : c.answers) driver.answer(a);
    PageReport r(c.records, dir);
    EXPECT_EQ(RunReport(r), c.result);
    EXPECT_EQ(GlobalResponse, c.result);
    for (const auto& f : driver.failures()) ADD_FAILURE() << f;
    const auto& shown = driver.shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown.front().find("Are you sure you want to CANCEL this Report?"), std::string::npos) << shown.front();
    if (c.previewed) {
      EXPECT_NE(std::find(shown.begin(), shown.end(), c.previewed), shown.end());
    }
    else EXPECT_EQ(shown.size(), 1u);   // the question, and nothing after (no page made to preview)
  }
}

// The preview offers the e-mail and PDF buttons to every report, and the export button only to a
// report that exports.
TEST_F(ReportOutputTest, ThePreviewOffersExportOnlyToAReportThatExports) {
  for (bool exports : {true, false}) {
    SCOPED_TRACE(exports ? "exports" : "does not export");
    std::vector<std::string> captions;
    report::setPreviewHook([&](report::PreviewControl& p) {
      captions = p.buttonCaptions();
      p.press("Close");
    });
    ui::Driver driver;
    driver.onOpen("Generating Report", [](ui::Screen&) {});
    fs::create_directories(dir / (exports ? "exports" : "none"));
    PageReport r(12, dir / (exports ? "exports" : "none"));
    r.exports = exports;
    EXPECT_EQ(RunReport(r), ReportRun::Completed);
    report::setPreviewHook(nullptr);
    for (const auto& f : driver.failures()) ADD_FAILURE() << f;
    const auto has = [&](const char* c) { return std::find(captions.begin(), captions.end(), c) != captions.end(); };
    EXPECT_TRUE(has("Email Report (pdf)"));
    EXPECT_TRUE(has("Generate PDF File"));
    EXPECT_EQ(has("Export This Report"), exports);
  }
}

// A report's pages are shown as they are made only when the run asked for that preview: printed
// directly, no window opens.
TEST_F(ReportOutputTest, PagesShowAsMadeOnlyInThePreviewThatAskedForThem) {
  for (bool asMade : {false, true}) {
    SCOPED_TRACE(asMade ? "preview as made" : "no such preview");
    int shown = 0;
    report::setPreviewStartHook([&](report::PreviewControl&) { ++shown; });
    PageReport host(0, dir);
    if (asMade) host.BeginPreviewAsMade(100);
    report::Layout l;
    l.addDetail("row", 300).add(report::textControl("?Text", "Made", 0, 0, 2000, 300, {"Arial", 10}));
    report::Report r(std::move(l));
    host.PreviewAsMade(r);
    r.print("row");
    r.pageBreak();
    r.print("row");
    r.end();
    host.EndPreviewAsMade();
    EXPECT_EQ(shown, asMade ? 1 : 0);
    report::setPreviewStartHook(nullptr);
  }
}

// "Generate PDF File" writes through the one file-writing routine: a planted link, a device or the
// company's database or backup is refused with the reason and left as it was; the PDF that is
// written is its owner's alone (a report may carry bank numbers, tax ids or checks).
TEST_F(ReportOutputTest, GeneratePdfFileRefusesLinksDevicesAndTheCompanysFiles) {
  twk_test::PlantedTargets planted(dir / "planted");
  for (const auto& t : planted.targets()) {
    SCOPED_TRACE(t.what);
    ui::Driver driver;
    driver.onOpen("Generating Report", [](ui::Screen&) {});
    driver.answer(std::string("Generate PDF File"));
    driver.answerFile(t.path);
    driver.answer(std::string("&No"));
    driver.onOpen("Please Wait...", [](ui::Screen&) {});
    driver.answer(1);   // "The PDF file was not written."
    const fs::path pages = dir / ("pages" + std::to_string(&t - planted.targets().data()));
    fs::create_directories(pages);
    PageReport r(6, pages);
    RunReport(r);
    bool told = false;
    for (const auto& m : driver.shown()) told |= m.find("The PDF file was not written.") != std::string::npos;
    EXPECT_TRUE(told) << t.path << ::testing::PrintToString(driver.shown()) << ::testing::PrintToString(driver.failures());
    EXPECT_EQ(planted.changed(), "");
  }
  ui::Driver driver;
  driver.onOpen("Generating Report", [](ui::Screen&) {});
  driver.answer(std::string("Generate PDF File"));
  driver.answerFile((dir / "Kept.pdf").string());
  driver.answer(std::string("&No"));
  driver.onOpen("Please Wait...", [](ui::Screen&) {});
  fs::create_directories(dir / "kept");
  PageReport r(6, dir / "kept");
  EXPECT_EQ(RunReport(r), ReportRun::Completed);
  ASSERT_TRUE(fs::exists(dir / "Kept.pdf"));
  EXPECT_EQ(fs::status(dir / "Kept.pdf").permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

}  // namespace
}  // namespace twkap
