#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "pdf/document.h"
#include "report/pagefile.h"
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
  ui::Driver driver;
  driver.onOpen("Generating Report", [](ui::Screen& s) { s.press("?PROGRESS:CANCEL"); });
  driver.answer(std::string("&Yes"));  // cancel this report?
  driver.answer(std::string("&No"));   // preview what was made so far?
  PageReport r(100000, dir);
  EXPECT_EQ(RunReport(r), ReportRun::Cancelled);
  EXPECT_EQ(GlobalResponse, 2);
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
