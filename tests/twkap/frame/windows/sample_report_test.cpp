/*
 * Runs SampleVendorListing from start to finish against a throwaway company database and checks
 * the PDF text, the exported file or the message it leaves. Each test adds its vendors first, then
 * queues the driver's answers, and only then calls the procedure, which takes no arguments and
 * finds its input in the current database and in globals such as APL and GLO. The outcome is read
 * back from GlobalResponse, the driver's records and the files in the test's own folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "command.h"
#include "db/file.h"
#include "twkap/windows/exports.h"
#include "twkap/frame/report_strings.h"
#include "twkap/frame/windows/sample_report.h"
#include "twkap/shared/dictionary.h"
#include "twkap/shared/files.h"
#include "ui/driver.h"

namespace twkap {
namespace {

namespace fs = std::filesystem;

class SampleReportTest : public ::testing::Test {
 protected:
  // The steps build on each other: the folder must exist before the database file is opened in it,
  // and the database must be open before it becomes the current one that AddVendor and the report
  // work on. A failed open is fatal here, so the test body is then skipped.
  void SetUp() override {
    declareDictionary();
    dir = fs::path(PrivateTempFolder()) /
          ("sample_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an interrupted run may have left, since the folder name depends on the test's
    // name and a leftover database would add vendors to the counts.
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_EQ(company.Open((dir / "company.db").string()), db::Level::Benign);
    db::Database::setCurrent(&company);
    CompanyName = "Harbour Builders Ltd";
    DataPath = dir.string();
    GLO.PrintPreview = 1;
    GLO.PreviewZoom = 0;
    APL.clear();
  }
  // The current database is unset before it is closed, so nothing is left pointing at a closed
  // one, and the folder goes last because it holds the database file.
  void TearDown() override {
    db::Database::setCurrent(nullptr);
    company.Close();
    fs::remove_all(dir);
  }
  // Returns void because ASSERT_EQ needs that. A failed insert ends this helper alone, and the
  // calling test carries on with the failure recorded. Phone is never set, which is why the export
  // shows an empty column for it.
  static void AddVendor(uint32_t id, const char* name, const char* city, const char* state) {
    db::Buffer<APVendorRecord> v("APVendor");
    db::Access<APVendorRecord> a(v);
    v.VendorID = id;
    v.VendorName = name;
    v.City = city;
    v.State = state;
    v.Active = 1;
    ASSERT_EQ(a.Insert(), db::Level::Benign);
  }
  db::Database company;
  fs::path dir;
};

TEST_F(SampleReportTest, IsOfferedOnTheReportsMenu) {
  bool found = false;
  // Group, caption and name must all match on the same entry; matches spread over several entries
  // do not count.
  for (const auto& p : exportedProcedures())
    found |= p.group == "&Reports" && p.caption == "&Vendor Listing (sample)" &&
             p.name == "SampleVendorListing";
  EXPECT_TRUE(found);
}

TEST_F(SampleReportTest, PreviewThenPdfHoldsTheVendorsInNameOrder) {
  // Neither insertion order (12, 7, 30) nor id order (7, 12, 30) is name order: by id Zenith would
  // come before Birch, so the position checks below tell sorting by name from both.
  AddVendor(12, "Zenith Concrete", "Halifax", "NS");
  AddVendor(7, "Acme Lumber", "Truro", "NS");
  AddVendor(30, "Birch Electric", "", "");
  APL.ReportTitle = "Nova Scotia vendors";
  APL.SelectedVendors = 1;
  // The range 1 to 99 takes in all three ids, so the total stays 3 while the limits still appear
  // in the footer text.
  APL.VendorFrom = 1;
  APL.VendorTo = 99;
  ui::Driver driver;
  driver.onOpen("Generating Report", [](ui::Screen&) {});
  driver.answer(std::string("Generate PDF File"));
  driver.answerFile((dir / "Listing.pdf").string());
  driver.onOpen("Please Wait...", [](ui::Screen&) {});
  driver.answer(std::string("&No"));  // "View PDF?"
  SampleVendorListing();
  for (const auto& f : driver.failures()) ADD_FAILURE() << f;
  EXPECT_EQ(GlobalResponse, 1);
  ASSERT_TRUE(fs::exists(dir / "Listing.pdf"));
  const std::string text = twk_test::pdfText((dir / "Listing.pdf").string());
  for (const char* want : {"Harbour Builders Ltd", "Vendor Listing", "Acme Lumber", "Truro, NS",
                           "Total vendors: 3", "Page 1 of 1", "Format: Nova Scotia vendors",
                           "Vendors from 1 to 99"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
  EXPECT_LT(text.find("Acme Lumber"), text.find("Birch Electric"));
  EXPECT_LT(text.find("Birch Electric"), text.find("Zenith Concrete"));
  EXPECT_TRUE(driver.openedDocuments().empty());
  const auto opened = driver.opened();
  EXPECT_NE(std::find(opened.begin(), opened.end(), "Please Wait..."), opened.end());
}

TEST_F(SampleReportTest, ManyVendorsRunOntoNumberedPages) {
  // Adding 1000 keeps each number at four digits, Vendor 1001 to Vendor 1120, so name order equals
  // id order. The 120 vendors fill four pages, 30 to a page on average.
  for (uint32_t id = 1; id <= 120; ++id) AddVendor(id, ("Vendor " + std::to_string(1000 + id)).c_str(), "Truro", "NS");
  ui::Driver driver;
  driver.onOpen("Generating Report", [](ui::Screen&) {});
  driver.answer(std::string("Generate PDF File"));
  driver.answerFile((dir / "Long.pdf").string());
  driver.onOpen("Please Wait...", [](ui::Screen&) {});
  driver.answer(std::string("&No"));
  SampleVendorListing();
  const std::string text = twk_test::pdfText((dir / "Long.pdf").string());
  EXPECT_NE(text.find("Page 1 of 4"), std::string::npos) << text.substr(0, 2000);
  EXPECT_NE(text.find("Page 4 of 4"), std::string::npos);
  EXPECT_NE(text.find("Total vendors: 120"), std::string::npos);
}

TEST_F(SampleReportTest, ExportWritesTabbedLinesAndTheParameters) {
  AddVendor(7, "Acme Lumber", "Truro", "NS");
  ui::Driver driver;
  driver.onOpen("Generating Report", [](ui::Screen&) {});
  // Exporting needs just the button and a file name; the wait window and the "View PDF?" question
  // belong to the PDF path.
  driver.answer(std::string("Export This Report"));
  driver.answerFile((dir / "listing.txt").string());
  SampleVendorListing();
  for (const auto& f : driver.failures()) ADD_FAILURE() << f;
  std::ifstream in(dir / "listing.txt");
  std::stringstream all;
  all << in.rdbuf();
  // The two tabs after NS enclose the empty phone, and Active 1 is written as Yes. Nothing follows
  // "Report Parameters:" because SetUp cleared APL.
  EXPECT_EQ(all.str(),
            "Harbour Builders Ltd\r\nVendor Listing\r\n\r\nVendor\tName\tCity\tState\tPhone\tActive\r\n"
            "7\tAcme Lumber\tTruro\tNS\t\tYes\r\n\r\nTotal vendors: 1\r\n\r\nReport Parameters:\r\n");
}

TEST_F(SampleReportTest, EmptyCompanyHasNothingToPrint) {
  ui::Driver driver;
  SampleVendorListing();
  // 2 is the cancelled result, against 1 for a completed run. The reason shown is that the file
  // itself is empty, not that limits excluded its records.
  EXPECT_EQ(GlobalResponse, 2);
  bool shown = false;
  for (const auto& s : driver.shown())
    shown |= s.find("Nothing to Print...") != std::string::npos &&
             s.find("The primary file has no records!") != std::string::npos;
  EXPECT_TRUE(shown);
  EXPECT_FALSE(fs::exists(dir / "Vendor Listing.pdf"));
}

}  // namespace
}  // namespace twkap
