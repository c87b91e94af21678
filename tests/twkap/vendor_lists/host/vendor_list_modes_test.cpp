// "Vendor Lists and Labels" on a company of one's own, with and without job cost as Company Settings
// sets it: what the format form offers, what its stored format holds, and what the detail list
// prints of a vendor's subcontract settings; a PDF or export named as the company's database.
// Every window is reached from the main window's menus.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "command.h"
#include "host_company.h"
#include "report/pagefile.h"
#include "report/report.h"
#include "rt/text.h"
#include "twkap/setup/job_setup.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/job_ids.h"

namespace {

using namespace twkap;

// A screen of 1366x768 for the offscreen platform, set before the application is made.
const bool laptopScreen = [] {
  const std::string file =
      (std::filesystem::temp_directory_path() / ("twk-vendor-list-screen-" + std::to_string(::getpid()) + ".json")).string();
  std::ofstream(file) << R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": true,)"
                      << R"( "screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768,)"
                      << R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
  return ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + file).c_str(), 1) == 0;
}();

class VendorListModes : public cycle_test::HostCompany {
 protected:
  VendorListModes() : HostCompany("twk-vendor-list-modes-", "vendor-lists-pass-1") {}
  void SetUp() override {
    ASSERT_TRUE(laptopScreen);
    HostCompany::SetUp();
  }
  void TearDown() override {
    report::setPageObserver(nullptr);
    HostCompany::TearDown();
    // the company's modes are the process's globals: none is left for the next test
    GENERIC = 0;
    Country = "";
  }

  // A vendor added in the vendor list's form, as a user adds one.
  void addVendor(const std::string& name) {
    drv_.onOpen("Accounts Payable Vendors", [&](ui::Screen& s) {
      drv_.onOpen("Adding a Vendor", [&](ui::Screen& f) {
        f.type("?APV:VendorName", name);
        f.type("?APV:City", "Astoria");
        f.type("?APV:State", "OR");
        f.press("?OK");
        if (f.open()) f.press("?Cancel");
      });
      s.press("?Insert:2");
      s.press("?Close");
    });
    choose("BrowseAPVendor");
    ASSERT_EQ(number("SELECT COUNT(*) FROM \"APVendor\""), 1);
  }
  // The preview's "Generate PDF File" into `pdf`, not opened.
  void expectPdf(const std::string& pdf) {
    drv_.onOpen("Generating Report", [](ui::Screen&) {});
    drv_.answer(std::string("Generate PDF File"));
    drv_.answerFile(pdf);
    drv_.answer(std::string("&No"));
    drv_.onOpen("Please Wait...", [](ui::Screen&) {});
  }
  // The texts of the pages printed from now on.
  void watchPages() {
    texts_.clear();
    report::setPageObserver([this](const std::string&, const std::vector<std::string>& files) {
      for (const auto& file : files)
        for (const auto& r : report::readPage(file).records)
          if (r.kind == report::RecordKind::Text) texts_.push_back(r.text);
    });
  }
  bool printed(const std::string& text) const { return std::find(texts_.begin(), texts_.end(), text) != texts_.end(); }
  // The stored format's vendor type, "One Job Only", job and report format.
  // The format the test saved (the company's own starting formats aside).
  std::vector<std::string> storedFormat() {
    const auto rows = sql_->rows("SELECT \"InvoiceType\", \"SelectedJobs\", \"JobFrom\", \"ReportFormat\" FROM \"APLimits\" "
                                 "WHERE \"Report\" = 'Vendor List' AND \"LimitID\" = (SELECT MAX(\"LimitID\") FROM \"APLimits\" "
                                 "WHERE \"Report\" = 'Vendor List')");
    if (rows.size() != 1) return {"formats: " + std::to_string(rows.size())};
    std::vector<std::string> out;
    for (const auto& v : rows[0]) out.push_back(rt::clip(v));
    return out;
  }

  std::vector<std::string> texts_;
};

// The detail list's subcontract settings, printed only with job cost.
const char* const kSubcontractPrompts[] = {"Subcontracts Payable:", "Default Retention:", "Preferred Invoice Type:",
                                           "Default Invoice Pay Type:"};

TEST_F(VendorListModes, WithoutJobCostTheFormHidesVendorTypeAndJobAndTheDetailListTheSubcontractSettings) {
  companySettings([&](host::CompanyWindow& w) {
    type(w, "CompanyName", "Fraser Reach Contracting");
    tick(w, "NoJobCost", false);   // "Job cost is installed", cleared
    tick(w, "CanadaMode", true);
  });
  ASSERT_EQ(GENERIC, 1);
  addVendor("Coastal Office Supply");
  const std::string pdf = (folder_ / "detail.pdf").string();
  watchPages();
  drv_.onOpen("Vendor Listings", [&](ui::Screen& s) {
    drv_.onOpen("Inserting a Vendor Listing", [&](ui::Screen& f) {
      EXPECT_TRUE(f.hidden("?TypeGroup")) << "no vendor type without job cost";
      EXPECT_TRUE(f.hidden("?JobGroup")) << "no job without job cost";
      for (const char* shown : {"?VendorGroup", "?InsuranceGroup", "?OrderGroup", "?FormatGroup", "?LabelFormat", "?OrientationGroup",
                                "?APL:Overpayments", "?APL:DuplicateNumber", "?VendorUD"})
        EXPECT_FALSE(f.hidden(shown)) << shown;
      const std::pair<const char*, const char*> captions[] = {
          {"?Vendors:All", "All"}, {"?Vendors:Range", "Range"}, {"?Vendors:List", "List"},
          {"?EditVendorList", "Edit Vendor List"}, {"?APL:Overpayments", "Skip Inactive"},
          {"?APL:DuplicateNumber", "Print Only \"Mailing List\" Vendors"}, {"?VendorUD", "User Defined"},
          {"?NameGroup", "Vendor Names"}, {"?NumberGroup", "Vendors"}, {"?OrderGroup", "Print Order"},
          {"?Order:I", "Vendor Number"}, {"?Order:N", "Vendor Name"}, {"?InsuranceGroup", "Insurance"},
          {"?WC:Expired", "Expired"}, {"?WC:Next", "Expires Next:"}, {"?WC:DaysText", "Days"}, {"?WC:NonCompliant", "Non-Compliant"},
          {"?FormatGroup", "Report Format"}, {"?Format:Na", "Name && Number"}, {"?Format:Ad", "Address Listing"},
          {"?Format:De", "Detail ("}, {"?APL:SelectedInvoices", "Include User-Defined Fields)"}, {"?Format:Ma", "Mailing Labels"},
          {"?Format:Ph", "Phone Number"}, {"?LabelFormat", "Label Format (Click to Select)"}, {"?OrientationGroup", "Orientation"},
          {"?Orientation:P", "Portrait"}, {"?Orientation:L", "Landscape"}, {"?LoadDefaults", "Load Defaults"}, {"?OK", "&OK"},
          {"?Cancel", "&Cancel"}, {"?Help", "&Help"}, {"?SaveAndPrint", "Save and &Print"}};
      for (const auto& [eq, caption] : captions) EXPECT_EQ(f.control(eq).text(), caption) << eq;
      EXPECT_EQ(f.problems(), std::vector<std::string>{}) << "the form fits the screen with nothing cut";
      f.type("?APL:ReportTitle", "Office vendors");
      f.press("?Format:De");
      EXPECT_FALSE(f.disabled("?OrientationGroup"));
      expectPdf(pdf);
      f.press("?SaveAndPrint");
      f.press("?OK");
    });
    s.press("?Insert");
    cycle_test::rowTitled(s, "Office vendors");
    s.press("?Close");
  });
  choose("BrowseAPVendorListLimits");
  EXPECT_EQ(storedFormat(), (std::vector<std::string>{"B", "0", "", "De"})) << "both types, every job";
  const std::string text = twk_test::pdfText(pdf);
  for (const char* want : {"Fraser Reach Contracting", "Vendor Detail Listing", "Coastal Office Supply", "Report Title: Office vendors"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
  ASSERT_TRUE(printed("Coastal Office Supply"));
  for (const char* prompt : kSubcontractPrompts) EXPECT_FALSE(printed(prompt)) << prompt;
  EXPECT_FALSE(printed("Vendor")) << "the vendor type";
  EXPECT_FALSE(printed("Subcontractor"));
}

TEST_F(VendorListModes, WithJobCostTheFormOffersVendorTypeAndOneJobAndTheDetailListTheSubcontractSettings) {
  loadJobCostLengths();
  db::Buffer<JCHeaderRecord> job("JCHeader");
  job.JobID = "J1001";
  job.JobName = "Riverton Public Library Renovation";
  job.Active = 1;
  ASSERT_EQ(setup::saveJob(job, true), "");
  companySettings([&](host::CompanyWindow& w) {
    type(w, "CompanyName", "Harbor Line Builders");
    tick(w, "NoJobCost", true);
    tick(w, "CanadaMode", false);
  });
  ASSERT_EQ(GENERIC, 0);
  addVendor("Coastal Office Supply");
  const std::string pdf = (folder_ / "detail.pdf").string();
  watchPages();
  drv_.onOpen("Vendor Listings", [&](ui::Screen& s) {
    drv_.onOpen("Inserting a Vendor Listing", [&](ui::Screen& f) {
      EXPECT_FALSE(f.hidden("?TypeGroup"));
      EXPECT_FALSE(f.hidden("?JobGroup"));
      for (const auto& [eq, caption] : {std::pair{"?TypeGroup", "Vendor Type"}, {"?Type:V", "Vendors"}, {"?Type:S", "Subcontractors"},
                                        {"?Type:B", "Both"}, {"?JobGroup", "Job"}, {"?APL:SelectedJobs", "One Job Only"}})
        EXPECT_EQ(f.control(eq).text(), caption) << eq;
      EXPECT_EQ(f.problems(), std::vector<std::string>{}) << "the form fits the screen with nothing cut";
      f.type("?APL:ReportTitle", "Vendors only");
      f.press("?Type:V");
      f.check("?APL:SelectedJobs", true);
      EXPECT_FALSE(f.disabled("?JobRow"));
      // the job chosen in the list of the "..." button is the format's job
      drv_.onOpen("Select a Job", [](ui::Screen& l) {
        const auto rows = l.rows("?Browse:1");
        for (size_t r = 0; r < rows.size(); ++r)
          if (!rows[r].empty() && rows[r][0] == "J1001") l.select("?Browse:1", int(r + 1));
        l.press("?Select");
      });
      f.press("?LookupJob");
      EXPECT_EQ(rt::clip(f.text("?APL:JobFrom")), "J1001");
      drv_.onOpen("Select a Job", [](ui::Screen& l) { l.press("?Close"); });
      f.press("?LookupJob");
      EXPECT_EQ(rt::clip(f.text("?APL:JobFrom")), "J1001") << "the list closed without a choice keeps the job";
      // a job typed by a word of its name is found by it
      f.type("?APL:JobFrom", "riverton");
      EXPECT_EQ(rt::clip(f.text("?APL:JobFrom")), "J1001");
      // a text that names no job opens the job list; cancelled, the text stays as typed, not
      // padded with zeros into another job's id
      drv_.onOpen("Select a Job", [](ui::Screen& l) { l.press("?Close"); });
      f.type("?APL:JobFrom", "12");
      EXPECT_EQ(rt::clip(f.text("?APL:JobFrom")), "12");
      f.type("?APL:JobFrom", "J1001");
      f.check("?APL:SelectedJobs", false);   // the vendor has no invoice on the job yet
      f.press("?Format:De");
      expectPdf(pdf);
      f.press("?SaveAndPrint");
      f.press("?OK");
    });
    s.press("?Insert");
    s.press("?Close");
  });
  choose("BrowseAPVendorListLimits");
  EXPECT_EQ(storedFormat(), (std::vector<std::string>{"V", "0", "J1001", "De"}));
  const std::string text = twk_test::pdfText(pdf);
  for (const char* want : {"Harbor Line Builders", "Vendor Detail Listing", "Coastal Office Supply"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
  for (const char* prompt : kSubcontractPrompts) EXPECT_TRUE(printed(prompt)) << prompt;
  EXPECT_TRUE(printed("Vendor")) << "the vendor type";
}

// A list's PDF or export lines named as the company's own database are refused with the reason, and
// the company keeps its database.
TEST_F(VendorListModes, APdfOrExportNamedAsTheCompanysDatabaseIsRefusedAndTheCompanyStays) {
  const std::string database = company_->databasePath();
  if (!std::filesystem::is_regular_file(database)) GTEST_SKIP() << "the company has no database file";
  auto contents = [&] {
    std::ifstream in(database, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string before = contents();
  addVendor("Coastal Office Supply");
  auto told = [&](const std::string& text) {
    for (const auto& m : drv_.shown())
      if (m.find(text) != std::string::npos) return true;
    return false;
  };
  drv_.onOpen("Vendor Listings", [&](ui::Screen& s) {
    drv_.onOpen("Inserting a Vendor Listing", [&](ui::Screen& f) {
      f.type("?APL:ReportTitle", "Names");
      f.press("?OK");
    });
    s.press("?Insert");
    s.select("?Browse:1", cycle_test::rowTitled(s, "Names"));
    drv_.onOpen("Generating Report", [](ui::Screen&) {});
    drv_.answer(std::string("Generate PDF File"));
    drv_.answerFile(database);
    drv_.answer(std::string("&No"));
    drv_.onOpen("Please Wait...", [](ui::Screen&) {});
    drv_.answer(1);   // "The PDF file was not written."
    s.press("?Print");
    drv_.onOpen("Generating Report", [](ui::Screen&) {});
    drv_.answer(std::string("Export This Report"));
    drv_.answerFile(database);
    drv_.answer(1);   // "The export file could not be written"
    s.press("?Print");
    s.press("?Close");
  });
  choose("BrowseAPVendorListLimits");
  EXPECT_TRUE(told("The PDF file was not written.")) << ::testing::PrintToString(drv_.shown());
  EXPECT_TRUE(told("The export file could not be written")) << ::testing::PrintToString(drv_.shown());
  const std::string after = contents();
  EXPECT_TRUE(after == before || (before.rfind("SQLite format 3", 0) == 0 && after.rfind("SQLite format 3", 0) == 0))
      << "the company's database file is still its own";
  EXPECT_EQ(number("SELECT COUNT(*) FROM \"APVendor\""), 1);
}

}  // namespace
