// Subcontract status from the host's Reports menu: a format added in its form and printed from the
// list in detail and in summary (the two print the same rows), the review list and form, and the
// repair utility's list, confirmation and removal.
#include <map>
#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "../fixture.h"
#include "command.h"
#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/shared/company_settings.h"
#include "twkap/subcontract_status/windows/subcontract_windows.h"
#include "twkap/windows/exports.h"
#include "ui/browse.h"
#include "ui/driver.h"
#include "printed_report.h"
#include "report/pagefile.h"
#include "report/report.h"
#include "sql_check.h"

namespace status_test {
namespace {

class StatusWindows : public StatusCompany {
 protected:
  void SetUp() override {
    StatusCompany::SetUp();
    GLO.PrintPreview = 1;
    GLO.PreviewZoom = 2;
    GlobalReportLimit = 0;
    GlobalRequest = 0;
  }
  // Prints the highlighted format of the list to a PDF file through the preview's PDF button; the
  // progress window has the title `progress` and starts with the text `first`.
  static void printToPdf(ui::Driver& driver, ui::Screen& s, const std::string& pdf, const char* progress,
                         const char* first) {
    driver.onOpen(progress, [first](ui::Screen& p) { EXPECT_EQ(p.text("?PROGRESS:USERSTRING"), first); });
    driver.answer(std::string("Generate PDF File"));
    driver.answerFile(pdf);
    driver.onOpen("Please Wait...", [](ui::Screen&) {});
    driver.answer(std::string("&No"));
    s.press("?Print");
  }
  // The texts placed on the line of each text `label` of the pages, right of it, left to right,
  // each followed by a blank (as `rows` gives the export's).
  static std::vector<std::string> placedRows(const std::vector<report::Page>& pages, const char* label) {
    std::vector<std::string> out;
    for (const auto& page : pages)
      for (const auto& at : page.records) {
        if (at.kind != report::RecordKind::Text || rt::clip(at.text) != label) continue;
        std::vector<std::pair<int32_t, std::string>> right;
        for (const auto& r : page.records)
          if (r.kind == report::RecordKind::Text && std::abs(r.y - at.y) < 40 && r.x > at.x && !rt::clip(r.text).empty())
            right.push_back({r.x, rt::clip(r.text)});
        std::sort(right.begin(), right.end());
        std::string row;
        for (const auto& [x, t] : right) row += t + " ";
        out.push_back(row);
      }
    return out;
  }
  // The six figures after each "Billed:" or "Paid:" in the export lines, in order.
  static std::vector<std::string> rows(const std::vector<std::string>& lines, const char* label) {
    std::vector<std::string> out;
    for (const auto& l : lines) {
      std::vector<std::string> cols;
      std::stringstream in(l);
      for (std::string c; std::getline(in, c, '\t');) cols.push_back(c);
      const auto at = std::find(cols.begin(), cols.end(), label);
      if (at == cols.end()) continue;
      std::string row;
      for (auto i = at + 1; i != cols.end(); ++i) row += *i + " ";
      out.push_back(row);
    }
    return out;
  }
};

TEST_F(StatusWindows, TheWindowsAreOnTheReportsMenu) {
  std::vector<std::string> offered;
  for (const auto& p : twkap::exportedProcedures())
    if (p.group == "&Reports") offered.push_back(p.name);
  for (const char* name : {"BrowseAPSubLimits", "BrowseAPSubRev"})
    EXPECT_NE(std::find(offered.begin(), offered.end(), name), offered.end()) << name;
  bool byName = false;
  for (const auto& p : twkap::exportedProcedures()) byName |= p.name == "FixAPDetail";
  EXPECT_TRUE(byName);
}

TEST_F(StatusWindows, AFormatAddedInItsFormPrintsInDetailAndInSummaryWithTheSameRows) {
  billAll();
  // vendor 1's address, phone, federal id, workers' compensation expiry and insurance: general
  // liability and one coverage of its expiry list, as its form keeps them
  vendorOneWithCover("", rt::date(9, 30, 2027));
  const std::string detailPdf = (dir_ / "detail.pdf").string(), summaryPdf = (dir_ / "summary.pdf").string();
  std::vector<std::string> detail, summary;
  std::vector<report::Page> summaryPages;
  ui::Driver driver;
  driver.onOpen("Subcontract Report", [&](ui::Screen& s) {
    EXPECT_TRUE(s.rows("?Browse:1").empty());
    EXPECT_EQ(s.control("?Print").tip(), "") << "only the vendor lists name their Print";
    driver.onOpen("Inserting a Subcontract Report", [](ui::Screen& f) {
      EXPECT_TRUE(f.hidden("?JobFromRow"));
      EXPECT_TRUE(f.hidden("?EditJobList"));
      f.type("?APL:ReportTitle", "Harbor subcontracts");
      f.check("?APL:PayStatusUnposted", true);
      f.choose("?APL:SelectedJobs", 2);   // Range
      EXPECT_FALSE(f.hidden("?JobFromRow"));
      f.type("?APL:JobFrom", "harbor");   // a part of the job's name finds the job
      EXPECT_EQ(f.text("?APL:JobFrom"), "J2");
      f.type("?APL:JobTo", "J2");
      f.press("?OK");
    });
    s.press("?Insert");
    ASSERT_EQ(s.rows("?Browse:1").size(), 1u);
    EXPECT_EQ(s.cell("?Browse:1", 1, 1), "Harbor subcontracts");
    s.select("?Browse:1", 1);
    printToPdf(driver, s, detailPdf, "Progress...", "Calculating Totals");
    detail = twkap::subcontract_status::LastExportLines();
    driver.onOpen("Changing a Subcontract Report", [](ui::Screen& f) {
      f.choose("?APL:ReportFormat", 2);   // Summary
      f.press("?OK");
    });
    s.press("?Change");
    s.select("?Browse:1", 1);
    report::setPageObserver([&](const std::string&, const std::vector<std::string>& files) {
      for (const auto& file : files) summaryPages.push_back(report::readPage(file));
    });
    printToPdf(driver, s, summaryPdf, "Calculating Totals", "");
    report::setPageObserver(nullptr);
    summary = twkap::subcontract_status::LastExportLines();
    s.press("?Close");
  });
  twkap::BrowseAPSubLimits();
  for (const auto& f : driver.failures()) ADD_FAILURE() << f;

  const std::string text = twk_test::pdfText(detailPdf);
  for (const char* want : {"Detailed Subcontractor Status Report", "Quarry Road Builders", "Job J2 - Harbor Library", "Steel erection",
                           "Vendor 1 (1)", "CO-1", "Extra bracing", "Current Contract:", "4,000.00", "3,550.00", "Billed:", "Paid:",
                           "Total Approved:", "Job Totals", "Report Totals", "Current Budget:", "Report Title: Harbor subcontracts", "Jobs: J2 TO J2",
                           "General Liability Expires:", "Auto Expires:", "Sub Totals"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
  // the insurance lines stand beside the vendor block in the export as on the page
  const auto liability = std::find_if(detail.begin(), detail.end(),
                                      [](const std::string& l) { return l.find("General Liability Expires:") != std::string::npos; });
  ASSERT_NE(liability, detail.end());
  // the vendor block beside the cost code's heading: name, address, phone, federal id, workers'
  // compensation expiry, each in its place, in the export as on the page
  const auto date = [](int32_t d) { return rt::clip(rt::format(static_cast<long long>(d), "@d01")); };
  ASSERT_GE(detail.end() - liability, 4);
  EXPECT_EQ(std::vector<std::string>(liability, liability + 4),
            (std::vector<std::string>{
                ss::exportLine({"200S  Steel erection", "", "", "Vendor 1 (1)", "", "", "Phone:", "555-0101", "General Liability Expires:", "",
                                date(rt::date(3, 31, 2027))}),
                ss::exportLine({"Contract Change Orders", "", "", "12 Mill Rd", "", "", "Fed ID:", "11-2233445", "Auto Expires:", "",
                                date(rt::date(6, 30, 2027))}),
                ss::exportLine({"ID", "Date", "Amount", "Dayton, OH  45402", "", "", "WC Expires:", date(rt::date(9, 30, 2027))}),
                ss::exportLine({"", "Orig. Contract:", "10,000.00", "", "", "", "", ""})}));
  for (const std::string& want : {std::string("Phone: 555-0101"), std::string("Fed ID: 11-2233445"), "W/C Expires: " + date(rt::date(9, 30, 2027))})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
  ASSERT_NE(text.find("12 Mill Rd"), std::string::npos) << text;
  EXPECT_LT(text.find("12 Mill Rd"), text.find("Dayton, OH")) << text;
  ASSERT_NE(liability + 1, detail.end());
  EXPECT_NE((liability + 1)->find("Fed ID:"), std::string::npos) << *(liability + 1);
  EXPECT_NE((liability + 1)->find("Auto Expires:"), std::string::npos) << "the second insurance line beside the second vendor line";
  // the export names the change orders' total and the report's contract in its own words
  EXPECT_NE(std::find(detail.begin(), detail.end(), ss::exportLine({"", "", "", "Approved:", "1,000.00"})), detail.end());
  EXPECT_NE(std::find(detail.begin(), detail.end(), ss::exportLine({"Current Contract:", "46,000.00"})), detail.end());
  const std::string sum = twk_test::pdfText(summaryPdf);
  for (const char* want : {"Subcontractor Status Summary", "Original Contract:", "Pending COs:", "Billed:", "Report Totals", "Retention", "Gross",
                           "Withheld", "Remaining", "Backcharges", "Net Amount", "Balance"})
    EXPECT_NE(sum.find(want), std::string::npos) << want << "\n" << sum;
  // no word of either report printed over another
  EXPECT_EQ(twk_test::overprintedWords(twk_test::pdfWords(detailPdf)), std::vector<std::string>());
  EXPECT_EQ(twk_test::overprintedWords(twk_test::pdfWords(summaryPdf)), std::vector<std::string>());

  // the detail and the summary print the same billed and paid rows: three cost codes, the job, the report
  const auto detailBilled = rows(detail, "Billed:"), summaryBilled = rows(summary, "Billed:");
  EXPECT_EQ(detailBilled.size(), 5u);
  EXPECT_EQ(detailBilled, summaryBilled);
  EXPECT_EQ(rows(detail, "Paid:"), rows(summary, "Paid:"));
  ASSERT_FALSE(detailBilled.empty());
  EXPECT_EQ(detailBilled[0], "4,000.00 400.00 400.00 50.00 3,550.00 7,400.00 ");
  // and the summary's page prints each of those rows beside its own caption
  EXPECT_EQ(placedRows(summaryPages, "Billed:"), summaryBilled);
  EXPECT_EQ(placedRows(summaryPages, "Paid:"), rows(summary, "Paid:"));
}

// The format form's manager filters from the Reports menu: a project manager takes the jobs he
// manages, a superintendent hers, each named among the limits.
TEST_F(StatusWindows, TheManagerFiltersOfTheFormPrintTheJobsOfTheirManager) {
  JCHeaderRecord annex;
  annex.JobID = "J3";
  annex.JobName = "Harbor Annex";
  annex.Active = 1;
  put("JCHeader", annex);
  JCCostRecord c = costLine("200S");
  c.RecordID = "J3-200S";
  c.JobID = "J3";
  c.Description = "Annex steel";
  put("JCCost", c);
  addManager("J2", 7);
  addManager("J3", addEmployee("Lee Ortega", false, true));
  struct Case {
    int pm, super;   // the rows of the two lists, "All" first
    const char *limit, *printed, *left;
  } cases[] = {{2, 1, "Project Manager: Dana Whitfield", "Steel erection", "Annex steel"},
               {1, 2, "Superintendent: Lee Ortega", "Annex steel", "Steel erection"}};
  std::vector<std::string> texts;
  ui::Driver driver;
  driver.onOpen("Subcontract Report", [&](ui::Screen& s) {
    driver.onOpen("Inserting a Subcontract Report", [](ui::Screen& f) {
      f.type("?APL:ReportTitle", "Managed jobs");
      f.press("?OK");
    });
    s.press("?Insert");
    for (const Case& c : cases) {
      driver.onOpen("Changing a Subcontract Report", [&c](ui::Screen& f) {
        f.choose("?PM", c.pm);
        f.choose("?Super", c.super);
        f.press("?OK");
      });
      s.select("?Browse:1", 1);
      s.press("?Change");
      s.select("?Browse:1", 1);
      const std::string pdf = (dir_ / ("managed-" + std::to_string(c.pm) + ".pdf")).string();
      printToPdf(driver, s, pdf, "Progress...", "Calculating Totals");
      texts.push_back(twk_test::pdfText(pdf));
    }
    s.press("?Close");
  });
  twkap::BrowseAPSubLimits();
  for (const auto& f : driver.failures()) ADD_FAILURE() << f;
  ASSERT_EQ(texts.size(), std::size(cases));
  for (size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(cases[i].limit);
    EXPECT_NE(texts[i].find(cases[i].limit), std::string::npos) << texts[i];
    EXPECT_NE(texts[i].find(cases[i].printed), std::string::npos) << texts[i];
    EXPECT_EQ(texts[i].find(cases[i].left), std::string::npos) << texts[i];
  }
}

TEST_F(StatusWindows, TheReviewOfASubcontractFromTheReviewList) {
  const Billed billed = billAll();
  ui::Driver driver;
  driver.onOpen("Subcontract Status Review", [&](ui::Screen& s) {
    EXPECT_TRUE(s.hidden("?LOC:FilterByManager")) << "the user manages no job";
    ASSERT_EQ(s.rows("?Browse:1").size(), 3u);
    EXPECT_EQ(s.cell("?Browse:1", 1, 1), "J2");
    EXPECT_EQ(s.cell("?Browse:1", 1, 3), "Vendor 1");
    s.select("?Browse:1", 1);
    driver.onOpen("Subcontract Review", [](ui::Screen& f) {
      EXPECT_EQ(rt::clip(f.text("?Gross Amount Billed")), "4,000.00");
      EXPECT_EQ(rt::clip(f.text("?Remaining to be Billed")), "7,000.00");
      EXPECT_EQ(rt::clip(f.text("?Current Contract")), "11,000.00");
      EXPECT_EQ(rt::clip(f.text("?Net Billings:Paid")), "3,550.00");
      // amounts and their headings stand against the right edge; rules sit above the sums
      for (const char* eq : {"?Head:Total", "?Gross Billings:NotPaid", "?Net Billings:Total", "?Ret. Billings:Paid",
                             "?Withheld", "?Current Contract", "?Remaining to be Billed"})
        EXPECT_TRUE(f.control(eq).isRight()) << eq;
      const auto below = [&f](const char* upper, const std::string& rule, const char* lower) {
        const int y = f.control(rule).pos().y;
        EXPECT_GT(y, f.control(upper).pos().y) << rule;
        EXPECT_LT(y, f.control(lower).pos().y) << rule;
        EXPECT_EQ(f.control(rule).pos().x, f.control(std::string(lower)).pos().x) << rule;
      };
      below("?Backcharges:NotPaid", "?BillingRule:1", "?Net Billings:NotPaid");
      below("?Backcharges:Total", "?BillingRule:4", "?Net Billings:Total");
      below("?Change Orders", "?ContractRule:1", "?Current Contract");
      const auto y = [&f](const char* eq) { return f.control(eq).pos().y; };
      EXPECT_GT(y("?Ret. Billings:Total") - y("?Net Billings:Total"), y("?Retention:Total") - y("?Gross Billings:Total"))
          << "the retention billings stand apart";
      f.choose("?Sheet", 2);
      ASSERT_EQ(f.rows("?InvoiceList").size(), 1u);
      EXPECT_EQ(f.cell("?InvoiceList", 1, 4), "4,000.00");
      // the invoice once, never again for its own distribution line: its approved 3,950.00 (4,000.00
      // less 50.00 backcharged), and net billings less the 400.00 retained
      EXPECT_EQ(f.cell("?InvoiceList", 1, 7), "3,950.00");
      EXPECT_EQ(rt::clip(f.text("?Net Billings:Total")), "3,550.00");
      f.press("?OK");
    });
    s.press("?Change");
    s.press("?Close");
  });
  twkap::BrowseAPSubRev();
  for (const auto& f : driver.failures()) ADD_FAILURE() << f;
  // the list opened to look at opens no review
  ui::Driver look;
  look.onOpen("Subcontract Status Review", [&](ui::Screen& s) {
    s.select("?Browse:1", 1);
    const size_t opened = look.opened().size();
    s.press("?Change");
    EXPECT_EQ(look.opened().size(), opened) << "no review opens";
    s.press("?Close");
  });
  GlobalRequest = 6;
  twkap::BrowseAPSubRev();

  // Each figure in its own field and each invoice's in its own column: 200S with 150.00 of its
  // retention released (100.00 of the release selected for payment) and a second invoice of
  // 1,000.00, 10 % retained, 300.00 of it selected for payment.
  const uint32_t release = postRetentionRelease(billed.amount, 15000);
  pendingPayment(release, 10000);
  const uint32_t second = bill(1, "200S", inv::BillingEntry::ThisInvoiceAmount, "1000", "10");
  pendingPayment(second, 30000);
  const std::vector<std::pair<std::string, std::string>> fields = {
      // Not Paid, Scheduled, Paid, Total
      {"?Gross Billings:NotPaid", "1,000.00"}, {"?Gross Billings:Scheduled", "300.00"},
      {"?Gross Billings:Paid", "3,700.00"},    {"?Gross Billings:Total", "5,000.00"},
      {"?Retention:NotPaid", "350.00"},        {"?Retention:Scheduled", "0.00"},
      {"?Retention:Paid", "150.00"},           {"?Retention:Total", "500.00"},
      {"?Backcharges:NotPaid", "50.00"},       {"?Backcharges:Scheduled", ""},
      {"?Backcharges:Paid", ""},               {"?Backcharges:Total", "50.00"},
      {"?Net Billings:NotPaid", "600.00"},     {"?Net Billings:Scheduled", "300.00"},
      {"?Net Billings:Paid", "3,550.00"},      {"?Net Billings:Total", "4,450.00"},
      {"?Ret. Billings:NotPaid", "50.00"},     {"?Ret. Billings:Scheduled", "100.00"},
      {"?Ret. Billings:Paid", "0.00"},         {"?Ret. Billings:Total", "150.00"},
      {"?Withheld", "500.00"},                 {"?Billed", "150.00"},
      {"?Remaining", "350.00"},                {"?Original Contract", "10,000.00"},
      {"?Change Orders", "1,000.00"},          {"?Current Contract", "11,000.00"},
      {"?Pending COs", "0.00"},                {"?Gross Amount Billed", "5,000.00"},
      {"?Remaining to be Billed", "6,000.00"}};
  // Gross Amount, Retention, Backcharge, Net Amount, Payments, Ret Reconciled
  const std::vector<std::vector<std::string>> invoices = {{"4,000.00", "400.00", "50.00", "3,950.00", "3,550.00", "150.00"},
                                                          {"150.00", "0.00", "0.00", "150.00", "0.00", "0.00"},
                                                          {"1,000.00", "100.00", "0.00", "1,000.00", "0.00", "0.00"}};
  // the job's name, the cost code's description as the cost codes give it (else the budget line's),
  // the subcontractor's name
  JCCodeRecord steel;
  steel.CostCode = "200S";
  steel.Description = "Structural steel";
  put("JCCode", steel);
  ui::Driver review;
  review.onOpen("Subcontract Review", [&](ui::Screen& f) {
    EXPECT_EQ(rt::clip(f.text("?Name:Job ID")), "Harbor Library");
    EXPECT_EQ(rt::clip(f.text("?Name:Cost Code")), "Structural steel");
    EXPECT_EQ(rt::clip(f.text("?Name:Subcontractor")), "Vendor 1");
    for (const auto& [eq, want] : fields) EXPECT_EQ(rt::clip(f.text(eq)), want) << eq;
    f.choose("?Sheet", 2);
    const auto rows = f.rows("?InvoiceList");
    ASSERT_EQ(rows.size(), invoices.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      ASSERT_GE(rows[i].size(), 9u);
      EXPECT_EQ(std::vector<std::string>(rows[i].begin() + 3, rows[i].begin() + 9), invoices[i]) << "invoice row " << i + 1;
    }
    EXPECT_EQ(rows[0][0], std::to_string(billed.amount));
    EXPECT_EQ(rows[1][0], std::to_string(release));
    EXPECT_EQ(rows[2][0], std::to_string(second));
    f.press("?Cancel");
  });
  JCC = costLine("200S");
  GlobalRequest = 2;
  twkap::UpdateAPSubRev();
  EXPECT_EQ(GlobalResponse, 2);
  review.onOpen("Subcontract Review", [&](ui::Screen& f) {
    EXPECT_EQ(rt::clip(f.text("?Name:Cost Code")), "Electrical") << "no cost code of its own: the budget line's";
    f.press("?Cancel");
  });
  JCC = costLine("300S");
  GlobalRequest = 2;
  twkap::UpdateAPSubRev();
  // OK of the review answers completed; opened to look at, its title says so and OK answers cancelled
  for (const int req : {2, 6}) {
    review.onOpen(req == 2 ? "Subcontract Review" : "View Record", [](ui::Screen& f) { f.press("?OK"); });
    JCC = costLine("200S");
    GlobalRequest = uint8_t(req);
    twkap::UpdateAPSubRev();
    EXPECT_EQ(GlobalResponse, req == 2 ? 1 : 2) << req;
  }
  for (const auto& f : review.failures()) ADD_FAILURE() << f;

  // the form refuses an insert
  ui::Driver refuse;
  refuse.answer(1);
  JCC = costLine("200S");
  GlobalRequest = 1;
  twkap::UpdateAPSubRev();
  EXPECT_EQ(GlobalResponse, 2);
  ASSERT_FALSE(refuse.shown().empty());
  EXPECT_EQ(refuse.shown()[0].rfind("message|Update Not Allowed|", 0), 0u) << refuse.shown()[0];
}

// A user linked to a project manager sees the jobs that name the manager, and cannot untick the box
// unless the user's options allow it.
TEST_F(StatusWindows, TheReviewListKeepsAManagerToTheJobsThatNameThem) {
  line("100S", "Site work", 1, "500", "500");
  JCHeaderRecord other;
  other.JobID = "J7";
  other.JobName = "Other job";
  other.Active = 1;
  other.PMList = "*71*";
  put("JCHeader", other);
  JCCostRecord c = costLine("100S");
  c.RecordID = "J7-100S";
  c.JobID = "J7";
  put("JCCost", c);
  update<UserFileRecord>("UserFile", [](UserFileRecord& u) { return u.UserID.str() == "ANN"; }, [](UserFileRecord& u) {
    u.EmployeeID = 7;
    u.Options = "000000000000";
  });
  ui::Driver driver;
  driver.onOpen("Subcontract Status Review", [&](ui::Screen& s) {
    EXPECT_FALSE(s.hidden("?LOC:FilterByManager"));
    EXPECT_EQ(s.rows("?Browse:1").size(), 4u) << "J2's four subcontracts, not J7's";
    for (const auto& r : s.rows("?Browse:1")) EXPECT_EQ(r[0], "J2");
    s.press("?Close");
  });
  twkap::BrowseAPSubRev();
  update<UserFileRecord>("UserFile", [](UserFileRecord& u) { return u.UserID.str() == "ANN"; },
                         [](UserFileRecord& u) { u.Options = "000000000001"; });
  driver.onOpen("Subcontract Status Review", [&](ui::Screen& s) {
    s.check("?LOC:FilterByManager", false);
    EXPECT_EQ(s.rows("?Browse:1").size(), 5u) << "unticked: every subcontract";
    s.keys("?Browse:1", "J7");   // typed on the list: the locator finds the job
    const int at = s.browse("?Browse:1").selected();
    ASSERT_GT(at, 0);
    EXPECT_EQ(s.cell("?Browse:1", at, 1), "J7");
    EXPECT_EQ(rt::clip(s.text("?SubLocator")), "J7");
    s.press("?Close");
  });
  twkap::BrowseAPSubRev();
  for (const auto& f : driver.failures()) ADD_FAILURE() << f;
}

TEST_F(StatusWindows, TheRepairListsAsksAndRemoves) {
  const Billed b = billAll();
  // nothing to remove: Proceed says so and changes nothing
  ui::Driver none;
  none.onOpen("Subcontract Invoice Utility", [&](ui::Screen& s) {
    EXPECT_TRUE(s.rows("?Stray").empty());
    EXPECT_FALSE(s.disabled("?Proceed"));
    none.answer(1);
    s.press("?Proceed");
  });
  twkap::FixAPDetail();
  for (const auto& f : none.failures()) ADD_FAILURE() << f;
  EXPECT_NE(std::find(none.shown().begin(), none.shown().end(),
                      "message|Subcontract Invoice Utility|The process has been completed.  0 records were deleted"),
            none.shown().end());
  // a distribution line of a posted subcontract invoice, the leftover of an old fault: no routine
  // of the module makes one, so it is written as the fault left it
  APDetailRecord stray;
  stray.DetailID = 9001;
  stray.InvoiceID = b.quantity;
  stray.DetailType = "Equipment";
  stray.Amount = dec("12.34");
  put("APDetail", stray);
  const size_t lines = all<APDetailRecord>("APDetail").size();
  ui::Driver driver;
  driver.onOpen("Subcontract Invoice Utility", [&](ui::Screen& s) {
    ASSERT_EQ(s.rows("?Stray").size(), 1u);
    EXPECT_EQ(s.cell("?Stray", 1, 4), "Equipment");
    driver.answer(std::string("&No"));
    s.press("?Proceed");
    driver.answer(std::string("&Yes"));
    driver.answer(1);
    s.press("?Proceed");
  });
  twkap::FixAPDetail();
  for (const auto& f : driver.failures()) ADD_FAILURE() << f;
  EXPECT_EQ(all<APDetailRecord>("APDetail").size(), lines - 1);
  bool told = false;
  for (const auto& s : driver.shown()) told |= s.find("1 records were deleted") != std::string::npos;
  EXPECT_TRUE(told);
}

// "Undo a Repair..." puts back only a backup of this company, and only onto the subcontract invoices
// its lines were removed from: a backup written in another company, or one naming an invoice this
// company does not hold as it was, puts nothing back and says why; this company's own puts the line
// back once.
TEST_F(StatusWindows, UndoARepairTakesOnlyThisCompanysBackupOntoItsOwnInvoices) {
  const Billed b = billAll();
  APDetailRecord stray;
  stray.DetailID = 9002;
  stray.InvoiceID = b.quantity;
  stray.DetailType = "Equipment";
  stray.Amount = dec("45.67");
  put("APDetail", stray);
  const size_t lines = all<APDetailRecord>("APDetail").size();
  const ss::RepairResult repaired = ss::repairStrayLines(DataPath.str());
  ASSERT_TRUE(repaired.ok) << repaired.message;
  ASSERT_EQ(all<APDetailRecord>("APDetail").size(), lines - 1);
  // the same backup as another company would hold it: the invoice's vendor another
  std::string text;
  {
    std::ifstream in(repaired.backup, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::string invoiceLine = std::string("invoice\x1f") + std::to_string(b.quantity) + "\x1f";
  const size_t at = text.find(invoiceLine);
  ASSERT_NE(at, std::string::npos) << "the backup names the invoice its line came from";
  std::string other = text;
  other.replace(at + invoiceLine.size(), other.find('\x1f', at + invoiceLine.size()) - at - invoiceLine.size(), "77");
  const std::string otherFile = (std::filesystem::path(DataPath.str()) / "FixAPDetail-other.bak").string();
  std::ofstream(otherFile, std::ios::binary) << other;

  auto undo = [](const std::string& file) {
    ui::Driver driver;
    driver.onOpen("Subcontract Invoice Utility", [&](ui::Screen& s) {
      driver.answerFile(file);
      driver.answer(1);
      s.press("?Undo");
      s.press("?Close");
    });
    twkap::FixAPDetail();
    for (const auto& f : driver.failures()) ADD_FAILURE() << f;
    std::string told;
    for (const auto& m : driver.shown())
      if (m.rfind("message|Subcontract Invoice Utility|", 0) == 0) told = m.substr(36);
    return told;
  };
  // written in another company
  const std::string name = rt::clip(twkap::readCompanySettings().CompanyName.str());
  update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& s) { s.CompanyName = "Other Builders"; });
  EXPECT_EQ(undo(repaired.backup), "The file " + repaired.backup + " was written in the company \"" + name + "\", not in this "
                                   "company (\"Other Builders\"); nothing was put back.");
  update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [&](SystemsRecord& s) { s.CompanyName = name; });
  EXPECT_EQ(all<APDetailRecord>("APDetail").size(), lines - 1);
  // onto an invoice this company holds otherwise
  const std::string told = undo(otherFile);
  EXPECT_NE(told.find("which is not on file as the subcontract invoice it was removed from; nothing was put back."), std::string::npos)
      << told;
  EXPECT_EQ(all<APDetailRecord>("APDetail").size(), lines - 1);
  // this company's own, once
  EXPECT_EQ(undo(repaired.backup), "1 records were put back.");
  EXPECT_EQ(all<APDetailRecord>("APDetail").size(), lines);
  EXPECT_EQ(undo(repaired.backup), "0 records were put back.");
  std::filesystem::remove(otherFile);
}

// The format form's rules as the list opens it: a blank pagination reads as by job with the job
// texts, the texts follow the pagination, the accrual fixes the pagination to jobs and alone enables
// "Field Reports are Current", the tolerance and the cost codes follow their boxes; "Load Defaults"
// keeps the title and the id and drops the managers and every picked row; the list's duplicate is
// "Copy of " and the first 32 characters, unlocked and the user's own.
TEST_F(StatusWindows, TheFormatFormFollowsItsOptionRulesAndLoadDefaultsKeepsTheTitle) {
  const std::string title = std::string(36, 'H') + "1234";
  JCHeaderRecord annex;
  annex.JobID = "J3";
  annex.JobName = "Harbor Annex";
  annex.Active = 1;
  put("JCHeader", annex);
  for (int i = 100; i <= 140; ++i) {   // one more than a pop-up holds
    JCHeaderRecord q;
    q.JobID = "Q" + std::to_string(i);
    q.JobName = "Quarry " + std::to_string(i);
    q.Active = 1;
    put("JCHeader", q);
  }
  APLimitsRecord f = format();
  f.ReportTitle = title;
  f.NameTo = "";
  f.RefFrom = rt::Decimal(7);
  f.SelectedJobs = 2;
  twkap::saved_formats::PickedLists lists;
  lists.setTexts("JobID", {"J2"});
  lists.setNumbers("VendorID", {1});
  lists.setTexts("JCHeaderUD", {"1=A*"});
  std::string error;
  ASSERT_TRUE(ss::saveFormat(f, &lists, error)) << error;
  ASSERT_FALSE(twkap::saved_formats::readPicked(ss::kFormats, f.LimitID).empty());

  ui::Driver driver;
  driver.onOpen("Subcontract Report", [&](ui::Screen& s) {
    s.select("?Browse:1", 1);
    driver.onOpen("Changing a Subcontract Report", [&](ui::Screen& w) {
      EXPECT_EQ(w.text("?APL:NonJob"), "Print Jobs with uncompleted contracts only");
      EXPECT_EQ(w.text("?Sort:N"), "Job ID");
      EXPECT_EQ(w.text("?Sort:A"), "Job Name");
      EXPECT_EQ(rt::clip(w.text("?PM")), "Dana Whitfield");
      EXPECT_FALSE(w.hidden("?EditJobList"));
      EXPECT_TRUE(w.hidden("?JobFromRow"));
      EXPECT_TRUE(w.disabled("?APL:FPTo")) << "the tolerance waits for its box";
      EXPECT_TRUE(w.disabled("?CostFromRow")) << "the cost codes wait for their box";
      EXPECT_TRUE(w.disabled("?APL:DuplicateNumber")) << "without the accrual";
      // a radio of the job option that takes the focus chooses its own value
      w.post(ui::Event::Selected, "?Jobs:Range");
      EXPECT_FALSE(w.hidden("?JobFromRow"));
      EXPECT_TRUE(w.hidden("?EditJobList"));
      w.post(ui::Event::Selected, "?Jobs:All");
      EXPECT_TRUE(w.hidden("?JobFromRow"));
      EXPECT_TRUE(w.hidden("?EditJobList"));
      w.post(ui::Event::Selected, "?Jobs:List");
      EXPECT_FALSE(w.hidden("?EditJobList"));
      // a part of a name that two jobs share offers both; none picked leaves the entry blank
      w.choose("?APL:SelectedJobs", 2);
      driver.answerMenu(0);
      w.type("?APL:JobFrom", "harbor");
      EXPECT_EQ(rt::clip(w.text("?APL:JobFrom")), "");
      driver.answerMenu(2);
      w.type("?APL:JobFrom", "harbor");
      EXPECT_EQ(rt::clip(w.text("?APL:JobFrom")), "J3");
      // more matches than a pop-up holds come in a list to pick from; closing it leaves the entry blank
      driver.onOpen("Select a Job", [](ui::Screen& l) {
        ASSERT_GE(l.rows("?Browse:1").size(), 5u);
        EXPECT_EQ(l.cell("?Browse:1", 1, 1), "Q100 - Quarry 100");
        l.select("?Browse:1", 5);
        l.press("?Select");
      });
      w.type("?APL:JobFrom", "quarry");
      EXPECT_EQ(rt::clip(w.text("?APL:JobFrom")), "Q104");
      driver.onOpen("Select a Job", [](ui::Screen& l) { l.press("?Close"); });
      w.type("?APL:JobFrom", "quarry");
      EXPECT_EQ(rt::clip(w.text("?APL:JobFrom")), "");
      w.type("?APL:JobFrom", "J3");
      w.choose("?Sheet", 2);
      w.choose("?APL:NameTo", 2);   // by subcontractor
      EXPECT_EQ(w.text("?APL:NonJob"), "Print Subcontractors with uncompleted contracts only");
      EXPECT_EQ(w.text("?Sort:N"), "Vendor ID");
      EXPECT_EQ(w.text("?Sort:A"), "Vendor Name");
      w.check("?APL:NonJob", true);
      EXPECT_FALSE(w.disabled("?APL:FPTo"));
      w.check("?APL:Overpayments", true);
      EXPECT_TRUE(w.disabled("?PaginationGroup"));
      EXPECT_FALSE(w.disabled("?APL:DuplicateNumber"));
      EXPECT_EQ(w.text("?Sort:N"), "Job ID") << "the accrual paginates by job";
      w.check("?APL:DuplicateNumber", true);
      w.check("?APL:Overpayments", false);
      EXPECT_TRUE(w.disabled("?APL:DuplicateNumber"));
      EXPECT_EQ(w.control("?APL:DuplicateNumber").value(), "0") << "unticking the accrual clears Field Reports are Current";
      EXPECT_FALSE(w.disabled("?PaginationGroup"));
      w.choose("?Sheet", 1);
      w.check("?APL:SelectedCostCodes", true);
      EXPECT_FALSE(w.disabled("?CostFromRow"));
      driver.answer(std::string("&Yes"));
      w.press("?LoadDefaults");
      EXPECT_EQ(rt::clip(w.text("?PM")), "All");
      EXPECT_TRUE(w.hidden("?EditJobList")) << "All jobs again";
      // each "Include Inactive" box its own flag
      w.check("?APL:SelectedRef", true);
      w.check("?APL:PayStatusUnposted", false);
      w.press("?OK");
    });
    s.press("?Change");
    s.select("?Browse:1", 1);
    s.press("?Copy");
    EXPECT_EQ(s.rows("?Browse:1").size(), 2u);
    s.press("?Close");
  });
  twkap::BrowseAPSubLimits();
  for (const auto& fl : driver.failures()) ADD_FAILURE() << fl;
  bool asked = false;
  for (const auto& m : driver.shown())
    asked |= m == "message|Confirm Loading Default Limits|Are you sure you want to replace the displayed|limits with default limits?";
  EXPECT_TRUE(asked);

  std::vector<APLimitsRecord> stored;
  for (const auto& r : all<APLimitsRecord>("APLimits"))
    if (rt::clip(r.Report.str()) == ss::kFamily) stored.push_back(r);
  ASSERT_EQ(stored.size(), 2u);
  const auto& kept = stored[0].LimitID == f.LimitID ? stored[0] : stored[1];
  const auto& copy = stored[0].LimitID == f.LimitID ? stored[1] : stored[0];
  EXPECT_EQ(kept.ReportTitle.str(), title);
  EXPECT_EQ(kept.RefFrom.value(), rt::Decimal());
  EXPECT_EQ(kept.SelectedJobs, 0);
  EXPECT_EQ(kept.DuplicateNumber, 0);
  EXPECT_EQ(std::pair(kept.SelectedRef, kept.PayStatusUnposted), std::pair(uint8_t(1), uint8_t(0))) << "inactive vendors in, inactive jobs out";
  EXPECT_EQ(rt::clip(kept.NameTo.str()), "J");
  EXPECT_EQ(rt::clip(kept.PrintOrder.str()), "") << "the sort is left without a choice";
  EXPECT_TRUE(twkap::saved_formats::readPicked(ss::kFormats, kept.LimitID).empty()) << "every picked row and test dropped";
  EXPECT_EQ(copy.ReportTitle.str(), "Copy of " + title.substr(0, 32));
  EXPECT_EQ(copy.Locked, 0);
  EXPECT_EQ(rt::clip(copy.UserID.str()), rt::clip(UserID.str()));

  // Each option set in the form is stored in its own field: two sets of choices, no two neighbours
  // alike (the accrual paginates by job, so it has a set of its own).
  struct Options {
    const char* what;
    bool inactiveJobs, inactiveVendors, uncompleted, accrual, fieldReports;
    const char* group;
    int pagination, sort, contents, layout;   // the choices' positions
    const char* tolerance;
    // stored
    const char *nameTo, *printOrder, *reportFormat;
    uint8_t duplicateAmount;
  };
  const Options sets[] = {
      {"uncompleted only, by subcontractor", true, false, true, false, false, "abc", 2, 2, 2, 3, "250", "S", "A", "T", 1},
      // (the sort, with the pagination, waits while the accrual is on: the first set's stays)
      {"with the accrual and current field reports", false, true, false, true, true, "", 1, 0, 1, 2, "", "J", "A", "S", 0},
  };
  for (const Options& o : sets) {
    SCOPED_TRACE(o.what);
    ui::Driver change;
    change.onOpen("Subcontract Report", [&](ui::Screen& s) {
      for (size_t row = 1; row <= s.rows("?Browse:1").size(); ++row)
        if (rt::clip(s.cell("?Browse:1", int(row), 1)) == title) s.select("?Browse:1", int(row));
      change.onOpen("Changing a Subcontract Report", [&](ui::Screen& w) {
        w.check("?APL:PayStatusUnposted", o.inactiveJobs);
        w.check("?APL:SelectedRef", o.inactiveVendors);
        w.check("?APL:SelectedCostCodes", true);
        w.type("?APL:LabelFormat", o.group);
        w.choose("?Sheet", 2);
        w.check("?APL:Overpayments", o.accrual);
        if (o.accrual) w.check("?APL:DuplicateNumber", o.fieldReports);
        else w.choose("?APL:NameTo", o.pagination);
        w.check("?APL:NonJob", o.uncompleted);
        if (o.uncompleted) w.type("?APL:FPTo", o.tolerance);
        if (o.sort) w.choose("?APL:PrintOrder", o.sort);
        w.choose("?APL:DuplicateAmount", o.contents);
        w.choose("?APL:ReportFormat", o.layout);
        w.press("?OK");
      });
      s.press("?Change");
      s.press("?Close");
    });
    twkap::BrowseAPSubLimits();
    for (const auto& fl : change.failures()) ADD_FAILURE() << fl;
    APLimitsRecord r;
    for (const auto& l : all<APLimitsRecord>("APLimits"))
      if (l.LimitID == f.LimitID) r = l;
    ASSERT_EQ(r.LimitID, f.LimitID);
    EXPECT_EQ(r.PayStatusUnposted, o.inactiveJobs) << "Include Inactive Jobs";
    EXPECT_EQ(r.SelectedRef, o.inactiveVendors) << "Include Inactive Vendors";
    EXPECT_EQ(r.NonJob, o.uncompleted) << "uncompleted contracts only";
    EXPECT_EQ(r.Overpayments, o.accrual) << "Include Accrual Calculation";
    EXPECT_EQ(r.DuplicateNumber, o.fieldReports) << "Field Reports are Current";
    EXPECT_EQ(rt::clip(r.LabelFormat.str()), rt::upper(o.group)) << "Group Code";
    EXPECT_EQ(rt::clip(r.NameTo.str()), o.nameTo) << "Pagination";
    EXPECT_EQ(rt::clip(r.PrintOrder.str()), o.printOrder) << "Sort";
    EXPECT_EQ(r.DuplicateAmount, o.duplicateAmount) << "Report Contents";
    EXPECT_EQ(rt::clip(r.ReportFormat.str()), o.reportFormat) << "Report Format";
    if (o.uncompleted) {
      EXPECT_EQ(r.FPTo.value(), dec(o.tolerance)) << "Tolerance";
    }
  }
}

}  // namespace
}  // namespace status_test

namespace status_test {
namespace {

class StatusReports : public StatusCompany {
 protected:
  void SetUp() override {
    StatusCompany::SetUp();
    GLO.PrintPreview = 1;
    GlobalReportLimit = 0;
  }
  // The format printed through the dispatcher to a PDF file; answers the PDF's text.
  std::string print(APLimitsRecord f, const char* name) { return printedReport(f, (dir_ / name).string()); }
};

// A budget line of another type (between material and subcontract) on a subcontract's code, and
// one on a code of its own, print in neither contents: the detail prints the subcontract's line.
// This program's cost codes have no such types, so the lines are written as another job-cost
// program leaves them in the shared file.
TEST_F(StatusReports, TheDetailPrintsNoBudgetLineOfAnotherType) {
  billAll();
  for (const char* code : {"200S", "260O"}) {
    JCCostRecord c = costLine("200S");
    c.RecordID = std::string("J2-") + code + "-O";
    c.EntryMask = c.CostCode = code;
    c.CostType = "O";
    c.Description = "Crane rental";
    c.CurrentBudget = dec("77777");
    put("JCCost", c);
  }
  for (const uint8_t contents : {0, 1}) {
    APLimitsRecord f = format();
    f.DuplicateAmount = contents;
    if (contents == 0) {
      const std::string text = print(f, "other-type.pdf");
      EXPECT_NE(text.find("Steel erection"), std::string::npos) << text;
      EXPECT_NE(text.find("11,000.00"), std::string::npos) << "the subcontract's current contract";
      EXPECT_EQ(text.find("Crane rental"), std::string::npos) << text;
      EXPECT_EQ(text.find("77,777.00"), std::string::npos) << text;
      continue;
    }
    // the materials contents find nothing to print
    ui::Driver driver;
    driver.onOpen("Progress...", [](ui::Screen&) {});
    driver.answer(1);
    std::string error;
    ASSERT_TRUE(ss::saveFormat(f, nullptr, error)) << error;
    APL = f;
    ReportFilter = std::to_string(f.LimitID);
    twkap::PRINTAPSUBSTATSERVER();
    bool nothing = false;
    for (const auto& m : driver.shown()) nothing |= m.rfind("message|Nothing to Print...|", 0) == 0;
    EXPECT_TRUE(nothing);
  }
}

// The format's report code picks the report: 'D' and the earlier 'A' the detail, 'S' the summary,
// 'T' and any other code the totals. Each prints on the page the format turns it to.
TEST_F(StatusReports, EachReportFormatCodeRunsItsReport) {
  billAll();
  // `jobLine`: the job's number and name stand in the export's columns 6 and 7 (the detail's heading,
  // the totals' line over the job's totals; the summary has neither); `heads`: the export starts with
  // the columns' headings (not the detail, whose invoices carry their own); `codes`: each cost code
  // prints its own lines (the totals print the job's and the report's alone)
  struct Case { const char* code; const char* title; bool jobLine; const char* orientation; bool heads; bool codes; };
  for (const Case& c : {Case{"D", "Detailed Subcontractor Status Report", true, "L", false, true},
                        Case{"A", "Detailed Subcontractor Status Report", true, "P", false, true},
                        Case{"S", "Subcontractor Status Summary", false, "L", true, true},
                        Case{"T", "Subcontractor Status Totals", true, "P", true, false},
                        Case{"", "Subcontractor Status Totals", true, "L", true, false}}) {
    SCOPED_TRACE(std::string("code '") + c.code + "', orientation " + c.orientation);
    APLimitsRecord f = format();
    f.ReportFormat = c.code;
    f.Orientation = c.orientation;
    const std::string pdf = (dir_ / (std::string("code-") + c.code + ".pdf")).string();
    const std::string text = printedReport(f, pdf);
    EXPECT_NE(text.find(c.title), std::string::npos) << "code '" << c.code << "': " << text.substr(0, 300);
    EXPECT_EQ(text.find("Steel erection") != std::string::npos, c.codes) << "code '" << c.code << "': " << text;
    const auto lines = ss::LastExportLines();
    EXPECT_EQ(std::find(lines.begin(), lines.end(), ss::exportLine({"", "", "", "", "", "J2", "Harbor Library"})) != lines.end(), c.jobLine)
        << "code '" << c.code << "'";
    EXPECT_EQ(std::find(lines.begin(), lines.end(),
                        ss::exportLine({"", "", "", "", "Gross", "Withheld", "Remaining", "Backcharges", "Net Amount", "Balance"})) != lines.end(),
              c.heads);
    // landscape: the page is wider than it is high
    std::istringstream info(twk_test::commandOutput("pdfinfo '" + pdf + "'"));
    double width = 0, height = 0;
    for (std::string line; std::getline(info, line);)
      if (line.rfind("Page size:", 0) == 0) std::sscanf(line.c_str(), "Page size: %lf x %lf", &width, &height);
    ASSERT_GT(height, 0);
    EXPECT_EQ(width > height, std::string(c.orientation) == "L") << width << " x " << height;
  }
}

// The report takes the format whose id the filter text holds, and no other: a filter that is an
// expression names no format, and the report says the format is not on file.
TEST_F(StatusReports, TheFormatIsFoundByItsIdAlone) {
  billAll();
  APLimitsRecord f = format();
  std::string error;
  ASSERT_TRUE(ss::saveFormat(f, nullptr, error)) << error;
  for (const char* filter : {"APL:LimitID > 0", "APL:Report = 'Subcontract Report'"}) {
    SCOPED_TRACE(filter);
    ui::Driver driver;
    driver.onOpen("Progress...", [](ui::Screen&) {});
    driver.answer(1);
    APL = f;
    ReportFilter = filter;
    twkap::PRINTAPSUBSTATSERVER();
    EXPECT_NE(std::find(driver.shown().begin(), driver.shown().end(),
                        "message|Nothing to Print...|The report format 0 is no longer on file."),
              driver.shown().end());
  }
  const std::string text = print(f, "by-id.pdf");
  EXPECT_NE(text.find("Report Title: J2 subcontracts"), std::string::npos) << text;
}

// An invoice paid by two posted payments (its retention paid by a second check run): the detail
// export gives the invoice its line with "Multiple..." and each payment a line of its own, the
// check, its amount and the invoice's reference in the same columns (10 to 12) as the invoice's.
TEST_F(StatusReports, EachPaymentExportsInTheInvoicesCheckColumns) {
  const Billed b = billAll();
  ASSERT_TRUE(selectRetention(b.amount).done);
  std::string problem;
  checkRun(&problem);
  ASSERT_TRUE(problem.empty()) << problem;
  const auto paid = ss::invoiceLines("J2", "200S");
  ASSERT_EQ(paid.size(), 3u) << "the invoice and its two posted payments";
  std::vector<report::Page> pages;
  report::setPageObserver([&](const std::string&, const std::vector<std::string>& files) {
    for (const auto& file : files) pages.push_back(report::readPage(file));
  });
  print(format(), "payments.pdf");
  report::setPageObserver(nullptr);
  {
    // on the page: the invoice's number, then its payments' lines with no number, each check
    // under "Check # / Date"
    int invoiceX = -1, checkX = -1;
    std::map<std::pair<size_t, int>, std::map<int, std::string>> printed;   // by page and line: texts by x
    for (size_t p = 0; p < pages.size(); ++p)
      for (const auto& r : pages[p].records) {
        if (r.kind != report::RecordKind::Text) continue;
        const std::string t = rt::clip(rt::left(r.text));
        if (t == "Invoice #") invoiceX = r.x;
        if (t == "Check # / Date") checkX = r.x;
        if (!t.empty()) printed[{p, r.y}][r.x] = t;
      }
    ASSERT_GE(checkX, 0);
    std::vector<std::pair<std::string, std::string>> rows;   // number and check of each line from the invoice's on
    std::vector<std::string> beforeCheck;   // what a payment line prints left of its check: nothing
    bool from = false;
    for (const auto& [where, line] : printed) {
      const auto at = [&](int x) { return line.count(x) ? line.at(x) : std::string(); };
      if (at(invoiceX) == paid[0].invoiceNo) from = true;
      if (from && rows.empty()) {
        // the invoice's line holds its date and its reference
        for (const std::string& own : {rt::clip(rt::format(static_cast<long long>(paid[0].date), "@d01")), std::to_string(paid[0].reference)})
          EXPECT_TRUE(std::any_of(line.begin(), line.end(), [&](const auto& xt) { return rt::clip(rt::left(xt.second)) == own; }))
              << own << " " << ::testing::PrintToString(line);
      }
      if (from && rows.size() < 3) {
        if (!rows.empty()) {
          for (const auto& [x, t] : line) {
            if (x < checkX) beforeCheck.push_back(t);
          }
        }
        rows.push_back({at(invoiceX), at(checkX)});
      }
    }
    EXPECT_EQ(rows, (std::vector<std::pair<std::string, std::string>>{
                        {paid[0].invoiceNo, "Multiple..."}, {"", paid[1].checkNo}, {"", paid[2].checkNo}}));
    EXPECT_TRUE(beforeCheck.empty()) << ::testing::PrintToString(beforeCheck);
  }
  const auto lines = ss::LastExportLines();
  const auto columns = [](const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    for (std::string c; std::getline(in, c, '\t');) out.push_back(c);
    out.resize(12);
    return out;
  };
  size_t at = 0;
  while (at < lines.size() && columns(lines[at])[2] != paid[0].invoiceNo) ++at;
  ASSERT_LT(at + 2, lines.size()) << ::testing::PrintToString(lines);
  for (size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(lines[at + k]);
    const auto c = columns(lines[at + k]);
    EXPECT_EQ(c[9], paid[k].checkNo);
    EXPECT_EQ(c[10], ss::exported(paid[k].checkAmount));
    EXPECT_EQ(c[11], std::to_string(paid[k].reference));
    for (size_t e = 0; k > 0 && e < 9; ++e) EXPECT_EQ(c[e], "") << "a payment line's column " << e + 1;
  }
  EXPECT_EQ(columns(lines[at])[9], "Multiple...");
  EXPECT_EQ(columns(lines[at])[3], rt::clip(rt::format(static_cast<long long>(paid[0].date), "@d01"))) << "the invoice's date";
  // the invoice's own line: each figure in its own column (gross, held, remaining, backcharged, net)
  const auto invoice = columns(lines[at]);
  ASSERT_NE(paid[0].gross, paid[0].net);
  EXPECT_EQ(std::vector<std::string>(invoice.begin() + 4, invoice.begin() + 9),
            (std::vector<std::string>{ss::exported(paid[0].gross), ss::exported(paid[0].withheld), ss::exported(paid[0].remaining),
                                      ss::exported(paid[0].backcharged), ss::exported(paid[0].net)}));
  // the code's billed row: each figure from its own column of the invoice's (what was held back, and
  // what of it remains once its retention was paid)
  ASSERT_NE(paid[0].withheld, paid[0].remaining);
  const auto billed = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return columns(l)[3] == "Billed:"; });
  ASSERT_NE(billed, lines.end());
  const auto row = columns(*billed);
  EXPECT_EQ(std::vector<std::string>(row.begin() + 4, row.begin() + 9),
            (std::vector<std::string>{ss::exported(paid[0].gross), ss::exported(paid[0].withheld), ss::exported(paid[0].remaining),
                                      ss::exported(paid[0].backcharged), ss::exported(paid[0].net)}));
  // each cost code's original contract, as its budget line holds it (200S changed by its order)
  std::vector<std::string> original;
  for (const auto& l : lines)
    if (columns(l)[1] == "Orig. Contract:") original.push_back(columns(l)[2]);
  EXPECT_EQ(original, (std::vector<std::string>{"10,000.00", "20,000.00", "15,000.00"}));
}

// The job's totals print as one block: whichever invoice pushes them to the foot of a page, their
// caption and their four contract figures stand on the same page.
TEST_F(StatusReports, TheJobTotalsAreNeverSplitByAPageBreak) {
  bool crossed = false;
  for (int extra = 1; extra <= 80 && !crossed; ++extra) {
    bill(1, "200S", inv::BillingEntry::ThisInvoiceAmount, "10", "0");
    const std::string text = print(format(), "job-totals.pdf");
    std::vector<std::string> pages;
    std::stringstream in(text);
    for (std::string page; std::getline(in, page, '\f');) pages.push_back(page);
    crossed = pages.size() > 1 && pages[0].find("Job Totals") == std::string::npos;
    for (size_t p = 0; p < pages.size(); ++p) {
      const auto at = pages[p].find("Job Totals");
      if (at == std::string::npos) continue;
      for (const char* figure : {"Original Contract:", "Change Orders:", "Current Contract:", "Pending COs:"})
        EXPECT_NE(pages[p].find(figure, at), std::string::npos)
            << figure << " left the job totals' page " << p + 1 << " with " << extra << " more invoices";
    }
  }
  EXPECT_TRUE(crossed) << "the job totals never reached a second page";
}

TEST_F(StatusReports, TheDetailWithTheAccrualAndTheTotalsBySubcontractor) {
  billAll();
  APLimitsRecord detail = format();
  detail.Overpayments = 1;
  const std::string d = print(detail, "accrual.pdf");
  for (const char* want : {"Subcontractor Accrual Calculation", "Revised Contract Price:", "60,000.00", "Balance To Accrue:",
                           "Change Order Status Codes:"})
    EXPECT_NE(d.find(want), std::string::npos) << want << "\n" << d;
  const auto lines = ss::LastExportLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), ss::exportLine({"", "", "", "", "", "Revised Contract Price:", "", "60,000.00"})),
            lines.end());
  {
    // the accrual's captions in their order, the profit rate once, after the projected profit
    std::vector<std::string> captions;
    for (const auto& l : lines) {
      std::vector<std::string> cols;
      std::stringstream in(l);
      for (std::string c; std::getline(in, c, '\t');) cols.push_back(c);
      if (cols.size() == 8 && cols[0].empty() && cols[4].empty() && !cols[5].empty()) captions.push_back(cols[5]);
    }
    ASSERT_EQ(captions.size(), 8u) << ::testing::PrintToString(captions);
    EXPECT_EQ(captions[6].rfind("(Subtract) Billed Margin (", 0), 0u) << captions[6];
    captions[6] = "(Subtract) Billed Margin";
    EXPECT_EQ(captions, (std::vector<std::string>{"Revised Contract Price:", "(Subtract) Latest Cost Estimate:", "Projected Profit:",
                                                  "Profit Rate:", "Billed to Date:", "(Subtract) Cost to Date:", "(Subtract) Billed Margin",
                                                  "Balance To Accrue:"}));
  }

  APLimitsRecord totals = format();
  totals.ReportFormat = "T";
  totals.NameTo = "S";
  const std::string t = print(totals, "totals.pdf");
  for (const char* want : {"Subcontractor Status Totals", "Totals for this Subcontractor", "Vendor 3", "Report Totals"})
    EXPECT_NE(t.find(want), std::string::npos) << want << "\n" << t;
  EXPECT_EQ(t.substr(0, t.find("Report Totals")).find('\f'), std::string::npos) << "the totals break no page between subcontractors\n" << t;

  // the summary of a format that asks for the accrual prints none: the accrual is the detail's
  APLimitsRecord summary = format();
  summary.Overpayments = 1;
  summary.ReportFormat = "S";
  const std::string s = print(summary, "summary-accrual.pdf");
  EXPECT_NE(s.find("Subcontractor Status Summary"), std::string::npos) << s;
  for (const char* gone : {"Subcontractor Accrual Calculation", "Balance To Accrue:", "Change Order Status Codes:"})
    EXPECT_EQ(s.find(gone), std::string::npos) << gone << "\n" << s;

  // materials: nothing of type M here, so nothing to print, and the report says so
  APLimitsRecord materials = format();
  materials.DuplicateAmount = 1;
  ui::Driver driver;
  driver.onOpen("Progress...", [](ui::Screen&) {});
  driver.answer(1);
  APL = materials;
  std::string error;
  ASSERT_TRUE(ss::saveFormat(materials, nullptr, error));
  APL = materials;
  ReportFilter = std::to_string(materials.LimitID);
  twkap::PRINTAPSUBSTATSERVER();
  bool nothing = false;
  for (const auto& s : driver.shown()) nothing |= s.rfind("message|Nothing to Print...|", 0) == 0;
  EXPECT_TRUE(nothing);
  // the format is on file: the message gives the reason there is nothing, not a missing format
  for (const auto& s : driver.shown()) EXPECT_EQ(s.find("is no longer on file"), std::string::npos) << s;
}

// The vendor block of a cost code in the detail: the vendor's street lines it has, then its city
// line (the state and the ZIP code after a comma, when it has either), the lines closing up; the
// general liability's expiry first among the insurance lines, when the vendor has one. The export
// carries the block in its fourth column and the insurance line in its ninth.
TEST_F(StatusReports, TheVendorBlockTakesTheLinesTheVendorHas) {
  struct Case {
    const char *what, *address, *address2, *city, *state, *zip;
    int32_t liability;
    std::array<const char*, 3> lines;
    const char* insurance;   // the ninth column of the block's first line
  } cases[] = {
      {"two street lines", "12 Mill Rd", "Suite 5", "Fresno", "CA", "93650", rt::date(3, 31, 2027), {"12 Mill Rd", "Suite 5", "Fresno, CA  93650"},
       "General Liability Expires:"},
      {"the second street line alone, no state", "", "Suite 5", "Fresno", "", "93650", 0, {"Suite 5", "Fresno,   93650", ""}, ""},
      {"the first street line alone, no ZIP code", "12 Mill Rd", "", "Fresno", "CA", "", 0, {"12 Mill Rd", "Fresno, CA  ", ""}, ""},
      {"the city alone", "", "", "Fresno", "", "", 0, {"Fresno", "", ""}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    update<APVendorRecord>("APVendor", [](APVendorRecord& v) { return v.VendorID == 1; }, [&](APVendorRecord& v) {
      v.Address = c.address;
      v.Address2 = c.address2;
      v.City = c.city;
      v.State = c.state;
      v.Zip = c.zip;
      v.LiabExpire = c.liability;
    });
    print(format(), "vendor-block.pdf");
    const auto lines = ss::LastExportLines();
    const auto columns = [](const std::string& line) {
      std::vector<std::string> out;
      std::stringstream in(line);
      for (std::string col; std::getline(in, col, '\t');) out.push_back(col);
      out.resize(12);
      return out;
    };
    const auto code = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return columns(l)[0] == "200S  Steel erection"; });
    ASSERT_GE(std::distance(code, lines.end()), std::ptrdiff_t(4)) << ::testing::PrintToString(lines);
    EXPECT_EQ(columns(*code)[3], "Vendor 1 (1)");
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(columns(*(code + std::ptrdiff_t(i) + 1))[3], c.lines[i]) << "line " << i + 1;
    EXPECT_EQ(columns(*code)[8], c.insurance);
  }
}

// With uncompleted contracts only, a subcontractor within the tolerance is left out and its balances
// print as the differentials, even when one of the two is nothing: vendor 1, billed its whole
// contract and not yet paid, leaves no billed balance and its whole contract to pay; paid, and
// billed 500.00 more, it leaves nothing to pay and 500.00 billed over its contract.
TEST_F(StatusReports, TheDifferentialsPrintWhenEitherBalanceIsLeft) {
  const uint32_t whole = bill(1, "200S", inv::BillingEntry::ThisInvoiceAmount, "11000", "0");
  APLimitsRecord f = format();
  f.ReportFormat = "S";
  f.NameTo = "S";
  f.NonJob = 1;
  f.FPTo = dec("12000");   // vendors 2 and 3, 20,000.00 and 15,000.00 unbilled, lie outside
  struct Step {
    const char *what, *billed, *paid;
  };
  for (const Step& step : {Step{"billed, not paid", "0.00", "11,000.00"}, Step{"paid, then billed over", "-500.00", "0.00"}}) {
    SCOPED_TRACE(step.what);
    if (std::string(step.billed) != "0.00") {
      ASSERT_TRUE(select(whole).done);
      std::string problem;
      checkRun(&problem);
      ASSERT_TRUE(problem.empty()) << problem;
      bill(1, "200S", inv::BillingEntry::ThisInvoiceAmount, "500", "0");
    }
    const std::string text = print(f, "differentials.pdf");
    EXPECT_EQ(text.find("Vendor 1 - Vendor 1"), std::string::npos) << text;
    EXPECT_NE(text.find("Vendor 3 - Vendor 3"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("Billed Balance Differential: ") + step.billed + " Paid Balance Differential: " + step.paid),
              std::string::npos)
        << text;
    const auto lines = ss::LastExportLines();
    const auto at = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("Paid Balance Differential:") != std::string::npos; });
    ASSERT_NE(at, lines.end()) << text;
    EXPECT_NE(at->find(std::string("\tBilled Balance Differential:\t\t") + step.billed + "\t"), std::string::npos) << *at;
    EXPECT_NE(at->find(std::string("\tPaid Balance Differential:\t\t") + step.paid), std::string::npos) << *at;
  }
}

// A job projected to lose money (its latest estimate above its contract) accrues with a profit rate
// of 0: no margin comes off what was billed. Each printed figure against the job's records.
TEST_F(StatusReports, AJobProjectedToLoseMoneyAccruesWithoutAMargin) {
  billAll();
  update<JCHeaderRecord>("JCHeader", [](JCHeaderRecord& j) { return rt::clip(j.JobID.str()) == "J2"; },
                         [](JCHeaderRecord& j) { j.CurrentContract = dec("40000"); });
  Sql sql(path());
  const long long contract = sql.number("SELECT \"CurrentContract\" FROM \"JCHeader\" WHERE \"JobID\" = 'J2'");
  const long long billed = sql.number("SELECT \"Billed\" FROM \"JCHeader\" WHERE \"JobID\" = 'J2'");
  const long long estimate = sql.number("SELECT COALESCE(SUM(\"CurrentBudget\"), 0) FROM \"JCCost\" WHERE \"JobID\" = 'J2'");
  const long long cost = sql.number("SELECT COALESCE(SUM(\"CostToDate\"), 0) FROM \"JCCost\" WHERE \"JobID\" = 'J2'");
  ASSERT_EQ(contract, 4000000);
  ASSERT_GT(estimate, contract) << "a projected loss";
  ASSERT_GT(billed, 0);
  ASSERT_GT(cost, 0);
  APLimitsRecord detail = format();
  detail.Overpayments = 1;
  const std::string text = print(detail, "loss.pdf");
  // the last figure on the printed line that holds the caption
  auto figure = [&](const std::string& caption) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
      if (line.find(caption) != std::string::npos) return line.substr(line.find_last_of(' ') + 1);
    return std::string("(no line " + caption + ")");
  };
  auto money = [](long long cents) {
    const bool minus = cents < 0;
    const long long a = minus ? -cents : cents;
    std::string whole = std::to_string(a / 100);
    for (int at = int(whole.size()) - 3; at > 0; at -= 3) whole.insert(size_t(at), ",");
    return (minus ? "-" : "") + whole + "." + (a % 100 < 10 ? "0" : "") + std::to_string(a % 100);
  };
  EXPECT_EQ(figure("Revised Contract Price:"), money(contract)) << text;
  EXPECT_EQ(figure("(Subtract) Latest Cost Estimate:"), money(estimate)) << text;
  EXPECT_EQ(figure("Projected Profit:"), money(contract - estimate)) << text;
  EXPECT_EQ(figure("Profit Rate:"), "0.00%") << "a loss is no negative rate\n" << text;
  EXPECT_EQ(figure("Billed to Date:"), money(billed)) << text;
  EXPECT_EQ(figure("(Subtract) Cost to Date:"), money(cost)) << text;
  EXPECT_EQ(figure("Billed Margin ("), "0.00") << text;
  EXPECT_EQ(figure("Balance To Accrue:"), money(billed - cost)) << "billed less cost, no margin\n" << text;
}

}  // namespace
}  // namespace status_test
