// The change orders of a job made in the program, printed by the subcontract status detail report
// with their status, accept date and owner's number, by job and by subcontractor, with the export
// lines the detail hands to the exporter; the pending ones in the summary and the review form.
#include <algorithm>
#include <cmath>

#include "../change_orders.h"
#include "command.h"
#include "twkap/subcontract_status/windows/subcontract_windows.h"
#include "twkap/windows/exports.h"
#include "ui/driver.h"
#include "printed_report.h"

namespace status_test {
namespace {

class ChangeOrderReports : public ChangeOrderCompany {
 protected:
  void SetUp() override {
    ChangeOrderCompany::SetUp();
    GLO.PrintPreview = 1;
    GlobalReportLimit = 0;
    GlobalRequest = 0;
  }
  // The format printed through the dispatcher to a PDF file; answers the PDF's text.
  std::string print(APLimitsRecord f, const char* name) { return printedReport(f, (dir_ / name).string()); }
  // Where each of `want` stands in `lines`, in that order; a failure names the first one missing.
  static void inOrder(const std::vector<std::string>& lines, const std::vector<std::string>& want) {
    auto at = lines.begin();
    for (const auto& w : want) {
      at = std::find(at, lines.end(), w);
      ASSERT_NE(at, lines.end()) << "missing, or out of order: " << w;
    }
  }
  static bool has(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
  }
};

TEST_F(ChangeOrderReports, TheDetailPrintsEachStatusWithItsTotalByJob) {
  orders();
  APLimitsRecord f = j5Format();
  const std::string text = print(f, "detail.pdf");
  for (const char* want : {"Contract Change Orders", "Status", "Description", "(OW-7) Canopy bracing", "Total Approved:", "2,300.00",
                           "Total Internal:", "Total Pending:", "1,200.00", "Current Contract:", "52,800.00", "Pending COs:",
                           "P - Pending approval"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
  EXPECT_NE(text.find(dateText(rt::date(3, 5, 2026))), std::string::npos) << "the accept date";
  EXPECT_EQ(text.find("Other Contract Changes:"), std::string::npos);
  {   // the detail's report totals start a page that keeps the job at its top
    const size_t report = text.find("Report Totals");
    ASSERT_NE(report, std::string::npos) << text;
    const size_t from = text.rfind('\f', report);
    ASSERT_NE(from, std::string::npos) << text;
    EXPECT_NE(text.substr(from, report - from).find("Job J5 - Civic Center Canopy"), std::string::npos) << text;
  }

  const auto lines = ss::LastExportLines();
  // each change order once, under its own status, then the cost code's totals
  const std::vector<std::string> changeOrders = {
      ss::exportLine({"CO-4", "A", "Anchor bolts", dateText(rt::date(2, 1, 2026)), "300.00"}),
      ss::exportLine({"CO-1", "A", "(OW-7) Canopy bracing", dateText(rt::date(3, 5, 2026)), "2,000.00"}),
      ss::exportLine({"", "", "", "Approved:", "2,300.00"}),
      ss::exportLine({"CO-2", "I", "Shop drawings", dateText(rt::date(3, 10, 2026)), "500.00"}),
      ss::exportLine({"", "", "", "Internal:", "500.00"}),
      ss::exportLine({"CO-3", "P", "Added bay", dateText(rt::date(4, 2, 2026)), "1,200.00"}),
      ss::exportLine({"", "", "", "Pending:", "1,200.00"}),
      ss::exportLine({"", "", "", "Current Contract:", "52,800.00"}),
      ss::exportLine({"Sub Totals", "", "", "", "", "", "", "", "", "Balance"})};
  std::vector<std::string> wanted = {"Detailed Subcontractor Status Report", ss::exportLine({"", "", "", "", "", "J5", "Civic Center Canopy"})};
  wanted.insert(wanted.end(), changeOrders.begin(), changeOrders.end() - 1);
  // the job's totals: the caption over the balance, no pending change orders, an empty line, then the
  // page break's three
  wanted.insert(wanted.end(), {ss::exportLine({"Job Totals", "", "", "", "", "", "", "", "", "Balance"}),
                               ss::exportLine({"Current Contract:", "52,800.00"}), "", "", "", "",
                               ss::exportLine({"Report Totals", "", "", "", "", "", "", "", "", "Balance"})});
  inOrder(lines, wanted);
  EXPECT_FALSE(has(lines, "Pending COs")) << "the pending change orders of the totals are not exported";
  // each change order once, under its own status; no invoice headings without invoices
  const auto first = std::find(lines.begin(), lines.end(), changeOrders.front());
  ASSERT_GE(lines.end() - first, long(changeOrders.size()));
  EXPECT_EQ(std::vector<std::string>(first, first + long(changeOrders.size())), changeOrders);
  EXPECT_EQ(text.find("Invoice #"), std::string::npos) << text;
  // the change orders' headings over their columns: the id from its left edge, the amount to its
  // right edge
  const auto words = twk_test::pdfWords((dir_ / "detail.pdf").string());
  const auto word = [&](const std::string& t) {
    const auto at = std::find_if(words.begin(), words.end(), [&](const twk_test::PdfWord& w) { return w.text == t; });
    return at == words.end() ? twk_test::PdfWord{0, -1, -1, -1, -1, t} : *at;
  };
  EXPECT_NEAR(word("ID").x0, word("CO-1").x0, 1.0);
  EXPECT_NEAR(word("Amount").x1, word("2,000.00").x1, 1.0);
  const auto job = std::find(lines.begin(), lines.end(), ss::exportLine({"Current Contract:", "52,800.00"}));
  ASSERT_NE(job, lines.end());
  EXPECT_EQ(std::vector<std::string>(job + 1, job + 5), std::vector<std::string>(4, ""));
}

// A change order kept without a status (by an earlier layout of the files) is none of the three:
// not listed, its amount, in the current contract, among the other changes. A change-order line
// whose change order is gone (damaged data) is reported and passed over, its amount there too.
TEST_F(ChangeOrderReports, ABlankStatusAndAMissingChangeOrderFallToTheOtherChanges) {
  orders();
  {
    db::Buffer<twkap::JCCOHRecord> b("JCCOH");
    db::Access<twkap::JCCOHRecord> a(b);
    a.SetFile();
    while (a.TryNext() == db::Level::Benign) {
      if (rt::clip(b.ChangeOrder.str()) == "CO-2") {
        ASSERT_EQ(a.Delete(), db::Level::Benign);
      }
      if (rt::clip(b.ChangeOrder.str()) == "CO-4") {
        b.Status = "";
        ASSERT_EQ(a.Update(), db::Level::Benign);
      }
    }
  }
  APLimitsRecord f = j5Format();
  std::string error;
  ASSERT_TRUE(ss::saveFormat(f, nullptr, error)) << error;
  const std::string pdf = (dir_ / "orphan.pdf").string();
  ui::Driver driver;
  driver.onOpen("Progress...", [](ui::Screen&) {});
  driver.answer(std::string("Generate PDF File"));
  driver.answerFile(pdf);
  driver.onOpen("Please Wait...", [](ui::Screen&) {});
  driver.answer(std::string("&No"));
  APL = f;
  ReportFilter = std::to_string(f.LimitID);
  twkap::PRINTAPSUBSTATSERVER();
  for (const auto& fl : driver.failures()) ADD_FAILURE() << fl;
  int reported = 0;   // the message naming the change order that cannot be read
  for (const auto& m : shown) reported += m.text.find(" Getting JCCOH") != std::string::npos;
  EXPECT_EQ(reported, 1);
  const std::string text = twk_test::pdfText(pdf);
  // no internal change order is left: no internal total either
  for (const char* gone : {"Shop drawings", "not on file", "Anchor bolts", "Total Internal:"}) EXPECT_EQ(text.find(gone), std::string::npos) << gone << "\n" << text;
  for (const char* want : {"Total Approved:", "2,000.00", "Other Contract Changes:", "800.00", "Current Contract:", "52,800.00"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
}

// By subcontractor the cost code's heading carries the change orders' column headings; a rule
// stands before the subcontractor's totals; with uncompleted contracts only, the differential of
// the job left out prints and is not exported.
TEST_F(ChangeOrderReports, BySubcontractorTheHeadingsAndTheRuleAreExported) {
  orders();
  // vendor 1 (its name longer than the 30 characters its list keeps) lets J2's 200S and J5's 500S
  vendorOneWithCover("Northgate Steel Erectors of Ohio");
  APLimitsRecord f = format();
  f.NameTo = "S";
  f.NonJob = 1;
  f.FPTo = dec("50000");   // vendors 2 and 3 (20,000.00 and 15,000.00 unbilled) lie within: completed
  const std::string text = print(f, "bysub.pdf");
  EXPECT_NE(text.find("Billed Balance Differential:"), std::string::npos) << text;
  // the page names the vendor whole; its block prints once, with its first cost code
  EXPECT_NE(text.find("Vendor 1 - Northgate Steel Erectors of Ohio"), std::string::npos) << text;
  EXPECT_NE(text.find("Northgate Steel Erectors of Ohio (1)"), std::string::npos) << text;
  EXPECT_NE(text.find("General Liability Expires:"), std::string::npos) << text;
  {
    // the first insurance line on the vendor's own line
    const size_t name = text.find("Northgate Steel Erectors of Ohio (1)");
    ASSERT_NE(name, std::string::npos) << text;
    const size_t end = text.find('\n', name);
    EXPECT_NE(text.substr(name, end == std::string::npos ? std::string::npos : end - name).find("General Liability Expires:"), std::string::npos)
        << text;
  }
  EXPECT_NE(text.find("Cost Code:200S Steel erection"), std::string::npos) << text;
  EXPECT_LT(text.find("Job:J2 Harbor Library"), text.find("Cost Code:200S Steel erection")) << "the job over the cost code\n" << text;
  EXPECT_EQ(twk_test::overprintedWords(twk_test::pdfWords((dir_ / "bysub.pdf").string())), std::vector<std::string>());
  EXPECT_EQ(text.find("Sub Totals"), std::string::npos) << "a cost code's totals carry no caption by subcontractor\n" << text;
  ASSERT_NE(text.find("Job:J5"), std::string::npos) << text;
  for (const char* once : {"Northgate Steel Erectors of Ohio (1)", "Phone: 555-0101", "12 Mill Rd"})
    EXPECT_EQ(text.find(once, text.find("Job:J5")), std::string::npos) << once << "\n" << text;
  const auto lines = ss::LastExportLines();
  // the vendor block's lines before the first cost code's heading, none before the second's
  const auto j2 = std::find(lines.begin(), lines.end(), ss::exportLine({"Job:J2 Harbor Library   Cost Code:200S Steel erection"}));
  const auto j5 = std::find(lines.begin(), lines.end(), ss::exportLine({"Job:J5 Civic Center Canopy   Cost Code:500S Canopy steel"}));
  ASSERT_NE(j5, lines.end());
  ASSERT_NE(j5, lines.begin());
  ASSERT_GE(j2 - lines.begin(), 3);
  EXPECT_EQ(std::vector<std::string>(j2 - 3, j2),
            (std::vector<std::string>{
                ss::exportLine({"", "", "", "12 Mill Rd", "", "", "Phone:", "555-0101", "General Liability Expires:", "", dateText(rt::date(3, 31, 2027))}),
                ss::exportLine({"", "", "", "Dayton, OH  45402", "", "", "Fed ID:", "11-2233445", "Auto Expires:", "", dateText(rt::date(6, 30, 2027))}),
                ss::exportLine({"", "", "", "", "", "", "WC Expires:", ""})}));
  EXPECT_EQ(*(j5 - 1), "");
  inOrder(lines, {"Detailed Subcontractor Status Report", ss::exportLine({"", "", "", "", "", "1", "Northgate Steel Erectors of Oh"}),
                  ss::exportLine({"Job:J5 Civic Center Canopy   Cost Code:500S Canopy steel"}), ss::exportLine({"Contract Change Orders"}),
                  ss::exportLine({"ID", "Status", "Description", "Date", "Amount"}),
                  ss::exportLine({"", "", "", "Orig. Contract:", "50,000.00"}), std::string(200, '-'),
                  ss::exportLine({"Totals for this Subcontractor", "", "", "", "", "", "", "", "", "Balance"})});
  {   // the subcontractor's totals end with an empty line, then the page break's three
    const auto sub = std::find(lines.begin(), lines.end(), ss::exportLine({"Totals for this Subcontractor", "", "", "", "", "", "", "", "", "Balance"}));
    ASSERT_NE(sub, lines.end());
    const auto current = std::find_if(sub, lines.end(), [](const std::string& l) { return l.rfind("Current Contract:\t", 0) == 0; });
    ASSERT_GE(std::distance(current, lines.end()), std::ptrdiff_t(5)) << "the report's totals follow";
    EXPECT_EQ(std::vector<std::string>(current + 1, current + 5), std::vector<std::string>(4, ""));
  }
  EXPECT_FALSE(has(lines, "Differential")) << "the detail exports no differential";
  EXPECT_FALSE(has(lines, "Electrical")) << "vendor 2's contract lies within the tolerance";

  // by job, the summary: J2 (46,000.00 let, part of it billed) lies within and is left out, J5
  // prints; the summary exports the differential it prints
  f.NameTo = "J";
  f.ReportFormat = "S";
  const std::string byJob = print(f, "byjob.pdf");
  EXPECT_NE(byJob.find("Canopy steel"), std::string::npos) << byJob;
  for (const char* gone : {"Steel erection", "Electrical", "Harbor Library"}) EXPECT_EQ(byJob.find(gone), std::string::npos) << gone << "\n" << byJob;
  EXPECT_NE(byJob.find("Billed Balance Differential:"), std::string::npos) << byJob;
  EXPECT_TRUE(has(ss::LastExportLines(), "Billed Balance Differential:"));
}

// The materials contents print their own title; the export's title line stays the subcontractor's.
TEST_F(ChangeOrderReports, TheMaterialsExportKeepsTheSubcontractorTitle) {
  APLimitsRecord f = j5Format();
  f.DuplicateAmount = 1;
  const std::string text = print(f, "materials.pdf");
  EXPECT_NE(text.find("Detailed Material Code Status Report"), std::string::npos) << text;
  EXPECT_NE(text.find("No Vendor Assigned"), std::string::npos);
  const auto lines = ss::LastExportLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Detailed Subcontractor Status Report"), lines.end());
  EXPECT_FALSE(has(lines, "Material Code"));
  // each billed and paid row prints its net amount and its balance, the other columns left out
  const auto words = twk_test::pdfWords((dir_ / "materials.pdf").string());
  int labels = 0;
  for (const auto& label : words) {
    if (label.text != "Billed:" && label.text != "Paid:") continue;
    ++labels;
    std::vector<std::string> right;
    for (const auto& w : words)
      if (w.page == label.page && std::min(w.y1, label.y1) - std::max(w.y0, label.y0) > 2 && w.x0 > label.x1) right.push_back(w.text);
    EXPECT_EQ(right.size(), 2u) << label.text << " " << ::testing::PrintToString(right);
  }
  EXPECT_GT(labels, 0) << text;
  EXPECT_NE(text.find("Job Totals"), std::string::npos) << text;
  EXPECT_NE(text.find("Report Totals"), std::string::npos) << text;
  // by subcontractor the page names a vendor's totals; the export keeps the subcontractor's caption
  f.NameTo = "S";
  const std::string bySub = print(f, "materials-by-vendor.pdf");
  EXPECT_NE(bySub.find("Totals for this Vendor"), std::string::npos) << bySub;
  EXPECT_EQ(bySub.find("Totals for this Subcontractor"), std::string::npos) << bySub;
  const auto subLines = ss::LastExportLines();
  EXPECT_TRUE(has(subLines, "Totals for this Subcontractor"));
  EXPECT_FALSE(has(subLines, "Totals for this Vendor"));
  // the summary of the materials heads the net amount and the balance alone
  f.NameTo = "J";
  f.ReportFormat = "S";
  const std::string summary = print(f, "materials-summary.pdf");
  for (const char* want : {"Material Code Status Summary", "Net Amount", "Balance"}) EXPECT_NE(summary.find(want), std::string::npos) << want << "\n" << summary;
  for (const char* gone : {"Gross", "Retention", "Withheld", "Remaining", "Backcharges"})
    EXPECT_EQ(summary.find(gone), std::string::npos) << gone << "\n" << summary;
}

// The summary prints one line for a cost code (by job: the code and description, the subcontractor,
// the phone; by subcontractor: the job and the code) and its four figure lines, its contract once;
// the export carries the same line in the page's columns; no rule stands before a subcontractor's
// totals.
TEST_F(ChangeOrderReports, TheSummaryPrintsAndExportsOneLineForACostCode) {
  orders();
  update<APVendorRecord>("APVendor", [](APVendorRecord& v) { return v.VendorID == 1; }, [](APVendorRecord& v) {
    v.Phone = "555-0101";
    v.Address = "12 Mill Rd";
    v.FederalID = "11-2233445";
  });
  struct Case {
    const char* pagination;
    std::string line;
    std::vector<std::string> words;   // on the cost code's printed line, left to right
    const char* totals;               // the caption of the job's or the subcontractor's totals
    const char* pageHead;             // the job or the subcontractor at the top of its pages, not of the report's totals
  } cases[] = {
      {"J", ss::exportLine({"500S  Canopy steel", "", "", "Vendor 1 (1)", "", "", "555-0101"}), {"Canopy", "Vendor", "555-0101"}, "Job Totals",
       "Job J5 - Civic Center Canopy"},
      {"S", ss::exportLine({"J5  Civic Center Canopy", "", "", "500S"}), {"Civic", "Canopy", "500S"}, "Totals for this Subcontractor",
       "Vendor 1 - Vendor 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pagination);
    APLimitsRecord f = j5Format();
    f.ReportFormat = "S";
    f.NameTo = c.pagination;
    const std::string pdf = (dir_ / (std::string("summary-") + c.pagination + ".pdf")).string();
    const std::string text = printedReport(f, pdf);
    const auto lines = ss::LastExportLines();
    // the totals: their caption alone, the contract beside the billed and paid rows, the pending
    // change orders
    inOrder(lines, {"Subcontractor Status Summary", c.line, ss::exportLine({"Original Contract:", "50,000.00"}),
                    ss::exportLine({"Pending COs:", "1,200.00"}), c.totals, ss::exportLine({"Pending COs:", "1,200.00"}), "Report Totals",
                    ss::exportLine({"Pending COs:", "1,200.00"})});
    EXPECT_FALSE(has(lines, "Orig. Contract:"));
    EXPECT_FALSE(has(lines, "Detailed")) << "no title of the detail";
    EXPECT_FALSE(has(lines, "Fed ID:")) << "no vendor block";
    EXPECT_EQ(std::find(lines.begin(), lines.end(), std::string(200, '-')), lines.end()) << "no rule before the totals";
    // on the page: the contract once for the cost code, once for the job or the subcontractor, once
    // for the report; nothing of the vendor block
    size_t contracts = 0;
    for (size_t at = text.find("Original Contract:"); at != std::string::npos; at = text.find("Original Contract:", at + 1)) ++contracts;
    EXPECT_EQ(contracts, 3u) << text;
    for (const char* gone : {"12 Mill Rd", "11-2233445", "W/C Expires:", "Fed ID:"}) EXPECT_EQ(text.find(gone), std::string::npos) << gone;
    {   // the page of the report's totals names no job or subcontractor
      const size_t report = text.find("Report Totals");
      ASSERT_NE(report, std::string::npos) << text;
      const size_t from = text.rfind('\f', report);
      ASSERT_NE(from, std::string::npos) << "the report's totals start a page\n" << text;
      EXPECT_LT(text.find(c.pageHead), from) << text;
      EXPECT_EQ(text.substr(from, text.find('\f', report) - from).find(c.pageHead), std::string::npos) << text;
    }
    const auto words = twk_test::pdfWords(pdf);
    // some line holds the words in that order
    const auto chain = [&](const twk_test::PdfWord& first) {
      double x = first.x0;
      for (size_t i = 1; i < c.words.size(); ++i) {
        const auto at = std::find_if(words.begin(), words.end(), [&](const twk_test::PdfWord& p) {
          return p.text == c.words[i] && p.page == first.page && std::min(p.y1, first.y1) - std::max(p.y0, first.y0) > 2 && p.x0 > x;
        });
        if (at == words.end()) return false;
        x = at->x0;
      }
      return true;
    };
    EXPECT_TRUE(std::any_of(words.begin(), words.end(), [&](const twk_test::PdfWord& p) { return p.text == c.words[0] && chain(p); }))
        << "the cost code's line\n" << text;
    // the totals' original contract stands on the line of their billed row
    EXPECT_TRUE(std::any_of(words.begin(), words.end(), [&](const twk_test::PdfWord& b) {
      return b.text == "Billed:" && std::any_of(words.begin(), words.end(), [&](const twk_test::PdfWord& o) {
               return o.text == "Original" && o.page == b.page && std::min(o.y1, b.y1) - std::max(o.y0, b.y0) > 2;
             });
    })) << text;
    EXPECT_TRUE(twk_test::overprintedWords(words).empty());
  }
}

// The summary and the review show the pending change order apart from the contract's.
TEST_F(ChangeOrderReports, TheSummaryAndTheReviewShowThePendingChangeOrders) {
  orders();
  APLimitsRecord f = j5Format();
  f.ReportFormat = "S";
  print(f, "summary.pdf");
  const auto lines = ss::LastExportLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), ss::exportLine({"Pending COs:", "1,200.00"})), lines.end());

  ui::Driver driver;
  driver.onOpen("Subcontract Status Review", [&](ui::Screen& s) {
    int row = 0;
    const auto rows = s.rows("?Browse:1");
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i][0] == "J5") row = int(i) + 1;
    ASSERT_GT(row, 0);
    s.select("?Browse:1", row);
    driver.onOpen("Subcontract Review", [](ui::Screen& r) {
      EXPECT_EQ(rt::clip(r.text("?Pending COs")), "1,200.00");
      EXPECT_EQ(rt::clip(r.text("?Change Orders")), "2,800.00");
      EXPECT_EQ(rt::clip(r.text("?Current Contract")), "52,800.00");
      r.press("?OK");
    });
    s.press("?Change");
    s.press("?Close");
  });
  twkap::BrowseAPSubRev();
  for (const auto& fl : driver.failures()) ADD_FAILURE() << fl;
}

}  // namespace
}  // namespace status_test
