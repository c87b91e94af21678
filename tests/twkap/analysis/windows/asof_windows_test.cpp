// "Accounts Payable Open AS OF Listing" from the Reports menu: a format added in its form and
// printed to PDF from the list, Load Defaults keeping the picked lists, another user's locked format.
#include "../fixture.h"
#include "command.h"
#include "twkap/analysis/asof_rules.h"
#include "twkap/analysis/windows/analysis_windows.h"
#include "twkap/windows/exports.h"
#include "ui/driver.h"

namespace analysis_test {
namespace {

const bool offscreen = [] { return ::setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0; }();
namespace sf = twkap::saved_formats;

class AsOfWindows : public AgingCompany {
 protected:
  void SetUp() override {
    ASSERT_TRUE(offscreen);
    AgingCompany::SetUp();
    CompanyName = "Quarry Road Builders";
    DataPath = dir_.string();
    GLO.PrintPreview = 1;
    GlobalReportLimit = 0;
    GlobalRequest = GlobalResponse = 0;
    PreserveWindowLocations = 0;
  }
  void TearDown() override {
    for (const auto& f : drv.failures()) ADD_FAILURE() << f;
    EXPECT_EQ(drv.pendingHandlers(), 0) << "a window of the test never opened";
    AgingCompany::TearDown();
  }
  static std::vector<APLimitsRecord> formats() {
    std::vector<APLimitsRecord> out;
    for (const auto& f : all<APLimitsRecord>("APLimits"))
      if (rt::clip(f.Report.str()) == an::kAsOfFamily) out.push_back(f);
    return out;
  }
  ui::Driver drv;
};

TEST_F(AsOfWindows, OnTheReportsMenu) {
  bool offered = false;
  for (const auto& p : exportedProcedures()) offered |= p.group == "&Reports" && p.name == "BrowseAPAsOfLimits";
  EXPECT_TRUE(offered);
}

TEST_F(AsOfWindows, AddAFormatThenPrintItsAgingToPdf) {
  posted({.vendor = 1, .approved = 12500, .due = -50, .number = "INV-1"});
  posted({.vendor = 2, .approved = 4000, .retention = 400, .number = "INV-2"});
  const std::string pdf = (dir_ / "asof.pdf").string();
  drv.onOpen("Accounts Payable Open AS OF Listing", [&](ui::Screen& s) {
    EXPECT_TRUE(s.rows("?Browse:1").empty());
    drv.onOpen("Inserting an Open AS-OF Listing", [](ui::Screen& f) {
      EXPECT_EQ(f.text("?APL:UserID"), "ANN");
      EXPECT_EQ(f.text("?APL:RefFrom"), "1");   // the period that holds today
      EXPECT_EQ(f.text("?PeriodName"), "");
      EXPECT_TRUE(f.hidden("?VendorFromRow"));
      f.choose("?APL:SelectedVendors", 3);       // Range
      EXPECT_FALSE(f.hidden("?VendorFromRow"));
      f.type("?APL:VendorFrom", "1");
      f.type("?APL:VendorTo", "2");
      f.type("?APL:ReportTitle", "Year end");
      f.check("?APL:RetentionInAging", true);
      f.press("?OK");
    });
    s.press("?Insert");
    ASSERT_EQ(s.rows("?Browse:1").size(), 1u);
    EXPECT_EQ(s.cell("?Browse:1", 1, 1), "Year end");
    s.select("?Browse:1", 1);
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    drv.answer(std::string("Generate PDF File"));
    drv.answerFile(pdf);
    drv.answer(std::string("&No"));
    drv.onOpen("Please Wait...", [](ui::Screen&) {});
    s.press("?Print");
    s.press("?Close");
  });
  BrowseAPAsOfLimits();
  ASSERT_EQ(formats().size(), 1u);
  const APLimitsRecord f = formats()[0];
  EXPECT_EQ(f.ModifyDate, kToday);
  EXPECT_EQ(f.RetentionInAging, 1);
  EXPECT_EQ(rt::clip(f.Orientation.str()), "P");
  const std::string text = twk_test::pdfText(pdf);
  for (const char* want : {"Payables Open As Of Fiscal Period 1, 2026 - Standard", "INV-1", "INV-2", "Report Totals :",
                           "165.00", "Vendors from 1 to 2", "Report Title: Year end", "91 +"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
}

TEST_F(AsOfWindows, LoadDefaultsKeepsThePickedListsAndLocksHold) {
  APLimitsRecord f;
  UserID = "BOB";
  an::primeAsOfFormat(f);
  f.ReportTitle = "Bob's";
  f.SelectedVendors = 2;
  f.Locked = 1;
  sf::PickedLists lists;
  lists.setNumbers("VendorID", {1, 2});
  std::string error;
  ASSERT_TRUE(sf::save(an::kAsOfFormats, f, &lists, error)) << error;
  APLimitsRecord own;
  UserID = "ANN";
  an::primeAsOfFormat(own);
  own.ReportTitle = "Ann's";
  own.SelectedVendors = 2;
  ASSERT_TRUE(sf::save(an::kAsOfFormats, own, &lists, error)) << error;
  drv.onOpen("Accounts Payable Open AS OF Listing", [&](ui::Screen& s) {
    ASSERT_EQ(s.rows("?Browse:1").size(), 2u);
    s.select("?Browse:1", 1);   // Ann's
    drv.onOpen("Changing an Open AS-OF Listing", [&](ui::Screen& form) {
      EXPECT_FALSE(form.hidden("?EditVendorList"));
      drv.answer(std::string("&Yes"));
      form.press("?LoadDefaults");
      EXPECT_EQ(form.text("?APL:ReportTitle"), "Ann's");
      EXPECT_TRUE(form.hidden("?EditVendorList"));
      form.press("?OK");
    });
    s.press("?Change");
    s.select("?Browse:1", 2);   // Bob's, locked
    drv.onOpen("Changing an Open AS-OF Listing", [](ui::Screen& form) {
      EXPECT_TRUE(form.disabled("?APL:ReportTitle"));
      EXPECT_TRUE(form.disabled("?LoadDefaults"));
      form.press("?Cancel");
    });
    s.press("?Change");
    s.select("?Browse:1", 2);
    drv.answer(1);
    s.press("?Delete");
    s.press("?Close");
  });
  BrowseAPAsOfLimits();
  bool refused = false;
  for (const auto& m : drv.shown()) refused |= m.find("can only be modified or deleted by user BOB") != std::string::npos;
  EXPECT_TRUE(refused);
  EXPECT_EQ(formats().size(), 2u);
  // Load Defaults left the picked vendors of Ann's format
  EXPECT_EQ(sf::readPicked(an::kAsOfFormats, own.LimitID).numbers("VendorID"), (std::vector<uint32_t>{1, 2}));
}

}  // namespace
}  // namespace analysis_test
