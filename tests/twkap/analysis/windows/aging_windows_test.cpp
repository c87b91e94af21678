// The aging dispatcher and the standard aging report, run as the user runs them: the ready-to-pay
// listing from the payment selection window, and saved formats handed to the dispatcher.
#include <gmock/gmock.h>

#include <algorithm>
#include <map>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "../fixture.h"
#include "command.h"
#include "twkap/analysis/projection_rules.h"
#include "twkap/analysis/windows/analysis_windows.h"
#include "twkap/payments/pay_limits.h"
#include "twkap/payments/payment_rules.h"
#include "twkap/payments/windows/payment_windows.h"
#include "twkap/windows/exports.h"
#include "twkap/analysis/windows/aging_report_parts.h"
#include "report/page_check.h"
#include "report/pagefile.h"
#include "report/preview.h"
#include "report/report.h"
#include "ui/driver.h"
#include "offscreen.h"

namespace analysis_test {
namespace {

class AgingWindows : public AgingCompany {
 protected:
  void SetUp() override {
    ASSERT_TRUE(offscreen);
    AgingCompany::SetUp();
    CompanyName = "Quarry Road Builders";
    DataPath = dir_.string();
    GLO.PrintPreview = 1;
    GLO.PreviewZoom = 2;
    GlobalReportLimit = 0;
    GlobalRequest = GlobalResponse = 0;
    PreserveWindowLocations = 0;
    an::Aging() = {};
  }
  void TearDown() override {
    for (const auto& f : drv.failures()) ADD_FAILURE() << f;
    EXPECT_EQ(drv.pendingHandlers(), 0) << "a window of the test never opened";
    AgingCompany::TearDown();
  }
  // The preview's "Generate PDF File" to `pdf`, not viewed.
  void expectPdf(const std::string& pdf) {
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    drv.answer(std::string("Generate PDF File"));
    drv.answerFile(pdf);
    drv.answer(std::string("&No"));
    drv.onOpen("Please Wait...", [](ui::Screen&) {});
  }
  static APLimitsRecord stored(uint32_t id) {
    db::Buffer<APLimitsRecord> b("APLimits");
    db::Access<APLimitsRecord> a(b);
    b.LimitID = id;
    a.TryFetch(APLimitsRecord::KeyLimitID);
    return b.rec();
  }
  bool showed(const std::string& text) const {
    for (const auto& s : drv.shown())
      if (s.find(text) != std::string::npos) return true;
    return false;
  }
  // The lines the preview's "Export This Report" writes to `path` for the procedure `run`.
  std::string exportOf(const std::string& path, const std::function<void()>& run) {
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    drv.answer(std::string("Export This Report"));
    drv.answerFile(path);
    run();
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  static void expectAll(const std::string& text, std::initializer_list<const char*> want) {
    for (const char* w : want) EXPECT_NE(text.find(w), std::string::npos) << w << "\n" << text;
  }
  ui::Driver drv;
};

TEST_F(AgingWindows, ExportedByNameOnNoMenu) {
  int found = 0;
  for (const auto& p : exportedProcedures())
    if (p.name == "PRINTAPAGINGSERVER" || p.name == "PrintAPAgingStandard" || p.name == "PrintCashReq" ||
        p.name == "PrintAPAgingSummary" || p.name == "PrintAPAgingTotals" || p.name == "PrintAPAged" ||
        p.name == "PrintAPCoPay" || p.name == "PrintAPAgingDetail") {
      ++found;
      EXPECT_TRUE(p.group.empty()) << p.name;
    }
  EXPECT_EQ(found, 8);
}

TEST_F(AgingWindows, TheReadyToPayListFromThePaymentSelectionWindow) {
  const uint32_t a = posted({.vendor = 1, .approved = 10000, .pending = 4000, .number = "RDY-100"});
  posted({.vendor = 1, .approved = 2500, .due = -45, .pending = 2500, .number = "RDY-200"});
  posted({.vendor = 2, .approved = 7700, .pending = 7000, .discount = 700, .discountExpires = 3, .number = "RDY-300"});
  posted({.vendor = 3, .approved = 5000, .number = "OPEN-400"});   // open, not selected: not listed
  const std::string pdf = (dir_ / "ready.pdf").string();
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    expectPdf(pdf);
    s.press("?PrintReady");
    s.close();
  });
  twkap::APPaySelect();
  const std::string text = twk_test::pdfText(pdf);
  expectAll(text, {"Quarry Road Builders", "Payables Standard Aging Report", "(1) Vendor 1", "(2) Vendor 2", "RDY-100",
                   "RDY-200", "RDY-300", "Selected (Pay: 40.00)", "Selected (Pay: 70.00)", "(45 days past due)",
                   "AGING ANALYSIS", "Grand Totals this Report:", "Format: Temporary Ready To Pay Listing",
                   "Pay status: Ready", "Vendor 1 Totals:", "Page:"});
  EXPECT_EQ(text.find("OPEN-400"), std::string::npos) << text;
  EXPECT_EQ(text.find("(3) Vendor 3"), std::string::npos);
  // vendor 1's line totals: 100.00 + 25.00, with 65.00 of it selected; the report selects 135.00
  expectAll(text, {"125.00", "65.00", "135.00"});
  EXPECT_EQ(GLO.PrintPreview, 1);
  (void)a;
}

TEST_F(AgingWindows, TheDispatcherRunsTheNamedFormatThenTheProjection) {
  posted({.approved = 10000, .due = 3});
  APLimitsRecord f = format();
  f.ReportFormat = "De";
  f.VendorsWithNoInvoices = 1;   // "Include Cash Projection"
  f.LimitID = save(f);
  APLimitsRecord other = format();
  other.ReportTitle = "Another";
  save(other);

  // the detail format runs, then the projection is built from the chosen format and printed
  const std::string detail = (dir_ / "detail.pdf").string();
  const std::string pdf = (dir_ / "projection.pdf").string();
  expectPdf(detail);
  drv.onOpen("Creating Cash Projections", [](ui::Screen&) {});
  expectPdf(pdf);
  APL = f;
  ReportFilter = "";
  PRINTAPAGINGSERVER();
  expectAll(twk_test::pdfText(detail), {"Payables Detailed Aging Report", "Total Amount Remaining:", "OPEN"});
  const std::string text = twk_test::pdfText(pdf);
  expectAll(text, {"Payables Projection", "Quarry Road Builders", "Days Until", "By Due Date", "On Discount Date",
                   "Float Period", "OVER 90", "OVERDUE", "6/18/26", "5 WEEKS", "51 WEEKS", "FUTURE", "100.00"});
  ASSERT_EQ(an::ProjectionQueue().size(), 82u);
  EXPECT_EQ(an::ProjectionQueue()[6].byDue, 10000);
  // the invoice due in three days: its row says 3 days until due
  {
    std::istringstream rows(text);
    std::string row;
    while (std::getline(rows, row) && row.find("100.00") == std::string::npos) {
    }
    std::istringstream words(row);
    std::string days;
    words >> days;
    EXPECT_EQ(days, "3") << row;
  }
  EXPECT_EQ(an::ProjectionQueue().back().byDueRunning, 10000);
  EXPECT_EQ(ReportFilter.str(), std::to_string(f.LimitID));
  EXPECT_EQ(APL.LimitID, f.LimitID);
  EXPECT_EQ(rt::clip(PDFFileName.str()), dir_.string() + "/Aging Report.pdf");

  // a code no format answers to prints nothing and says so, naming the format to mend
  for (const char* code : {"", "Xy"}) {
    APLimitsRecord unknown = format();
    unknown.ReportTitle = "Odd one";
    unknown.ReportFormat = code;
    unknown.LimitID = save(unknown);
    drv.answer(1);
    APL = unknown;
    PRINTAPAGINGSERVER();
    EXPECT_TRUE(showed(std::string("The saved format \"Odd one\" names the report format \"") + code + "\""))
        << ::testing::PrintToString(drv.shown());
  }
}

TEST_F(AgingWindows, JobSectionsInsurancePaymentsAndTheExport) {
  JCHeaderRecord j;
  j.JobID = "J1";
  j.JobName = "Harbor Street";
  put("JCHeader", j);
  vendorChanged(1, [](APVendorRecord& v) {
    v.LiabFile = 1;
    v.LiabCarrier = "Cove Mutual";
    v.LiabPolicy = "GL-778";
    v.LiabCoverage = centsAmount(100000000);
    v.LiabCompliance = "C";
  });
  ExpireRecord e;
  e.RecordID = 1;
  e.VendorID = 1;
  e.Certificate = 1;
  e.Document = "Umbrella";
  e.Carrier = "North Shore";
  e.Compliance = "W";
  put("Expire", e);
  const uint32_t paidInFull = posted({.approved = 30000, .job = "J1", .number = "LONG-INVOICE-NUMBER-0001"});
  paid(paidInFull, 20000, "501", 20);
  paid(paidInFull, 10000, "502", 10);
  posted({.approved = 4400, .due = -75, .retention = 400, .number = "NJ-1"});
  posted({.vendor = 2, .approved = 1500, .number = "NOINS-2"});   // a vendor without insurance
  APLimitsRecord f = format();
  f.ReportTitle = "By job";
  f.SeparateByJob = 1;
  f.SelectedInvoices = 1;      // "Include Insurance Information"
  f.ColorBars = 1;
  f.BarColor = 0xDDFFDD;
  f.Orientation = "L";
  f.LimitID = save(f);
  ReportFilter = std::to_string(f.LimitID);
  const std::string pdf = (dir_ / "jobs.pdf").string();
  expectPdf(pdf);
  PrintAPAgingStandard();
  const std::string text = twk_test::pdfText(pdf);
  expectAll(text, {"Non-Job Entries", "Harbor Street", "Non-Job Totals:", "Job: J1 Totals:", "LONG-INVOICE-NUMBER-0001",
                   "Ck#501", "Ck#502", "General Liability", "Cove Mutual", "GL-778", "1,000,000.00", "Compliant",
                   "Umbrella", "Compliant with waiver(s) applied", "Paid Invoices:", "(2 months past due)", "40.00",
                   "Format: By job"});
  EXPECT_EQ(ReportFilter.str(), std::to_string(f.LimitID));

  // the same report exported: tab-separated lines with the report's parameters at the end
  const std::string allText = exportOf((dir_ / "jobs.txt").string(), [] { PrintAPAgingStandard(); });
  EXPECT_EQ(allText.rfind("Quarry Road Builders\r\nPayables Standard Aging Report\r\nNon-Job Entries\r\n", 0), 0u)
      << "the first section's heading opens the export, once";
  expectAll(allText, {"Quarry Road Builders\r\nPayables Standard Aging Report\r\nNon-Job Entries\r\n",
                        "Invoice Number\tJob ID\tDate\tPeriod\tAmount\tRetainage\tAmount\tExpires\tDue/Paid\tType\tPayment Information\tRef",
                        "LONG-INVOICE-NUMBER-0001\r\n\tJ1\t", "\tPaid\tTrade\t", "\tGrand Totals this Report:\t",
                        "\tInsurance Type\t\tCarrier", "Report Parameters:\r\nFormat: By job"});
  // a job section's totals end in three blank lines before the next section's heading
  expectAll(allText, {"\r\n\r\n\r\n\r\nQuarry Road Builders\r\nPayables Standard Aging Report\r\nJob: J1",
                        "\tJob: J1 Totals:\t\tCurrent\t", "\tNon-Job Totals:\t\tCurrent\t"});
  // the grand totals' page under no job's title
  {
    const size_t last = text.rfind('\f', text.size() - 2);
    ASSERT_NE(last, std::string::npos) << text;
    const std::string lastPage = text.substr(last);
    EXPECT_NE(lastPage.find("Grand Totals this Report:"), std::string::npos) << lastPage;
    EXPECT_EQ(lastPage.find("Harbor Street"), std::string::npos) << lastPage;
  }
  // with paid invoices in the format, the export's aging blocks carry their paid rows
  expectAll(allText, {"\tPaid Invoices:\t", "\tTotal Paid:\t"});
  // a vendor without insurance: its invoices follow its heading, no insurance heading between them
  const size_t heading = allText.find("(2) Vendor 2");
  ASSERT_NE(heading, std::string::npos) << allText;
  const size_t invoice = allText.find("NOINS-2", heading);
  ASSERT_NE(invoice, std::string::npos) << allText;
  EXPECT_EQ(allText.substr(heading, invoice - heading).find("Insurance"), std::string::npos)
      << allText.substr(heading, invoice - heading);
}

// The summary and totals formats from the dispatcher: vendor blocks without invoice lines, and the
// report's totals alone; both as PDF and as an export.
TEST_F(AgingWindows, SummaryAndTotalsFormats) {
  posted({.vendor = 1, .approved = 12000, .due = -40, .pending = 10000, .retention = 2000, .retentionToPost = 2000,
          .number = "SUM-1"});
  posted({.vendor = 2, .approved = 5000, .due = 5, .number = "SUM-2"});
  vendorChanged(2, [](APVendorRecord& v) { v.VendorName = "Vendor 2 Harbor Glass & Mirror"; });   // thirty letters
  posted({.vendor = 3, .approved = 999, .number = "GONE-3"});
  vendorChanged(3, [](APVendorRecord& v) { v.Active = 0; });
  // vendor 1's insurance: printed only when the format asks for it
  vendorChanged(1, [](APVendorRecord& v) {
    v.LiabFile = 1;
    v.LiabCarrier = "Cove Mutual";
    v.LiabPolicy = "GL-778";
    v.Phone = "555-0101";
  });
  APLimitsRecord f = format();
  f.ReportTitle = "Monday summary";
  f.ReportFormat = "Su";
  f.DuplicateAmount = 1;   // "Skip Inactive Vendors"
  f.LimitID = save(f);
  const std::string pdf = (dir_ / "summary.pdf").string();
  std::vector<report::Page> pages;
  report::setPageObserver([&](const std::string&, const std::vector<std::string>& files) {
    pages.clear();
    for (const auto& file : files) pages.push_back(report::readPage(file));
  });
  expectPdf(pdf);
  APL = f;
  PRINTAPAGINGSERVER();
  report::setPageObserver(nullptr);
  // nothing printed over another or cut at its box's side: the thirty letters of a name print whole
  ASSERT_FALSE(pages.empty());
  for (const auto& page : pages)
    for (const auto& problem : report::pageProblems(page)) ADD_FAILURE() << problem.what;
  {
    // a vendor's heading across: its name, "Vendor #" and its number, then its phone
    const auto words = twk_test::pdfWords(pdf);
    const twk_test::PdfWord* phone = nullptr;
    for (const auto& w : words)
      if (w.text == "555-0101") phone = &w;
    ASSERT_NE(phone, nullptr);
    std::vector<const twk_test::PdfWord*> row;
    for (const auto& w : words)
      if (w.page == phone->page && std::abs(w.y0 - phone->y0) < 2) row.push_back(&w);
    std::sort(row.begin(), row.end(), [](const auto* a, const auto* b) { return a->x0 < b->x0; });
    std::vector<std::string> across;
    for (const auto* w : row) across.push_back(w->text);
    EXPECT_EQ(across, (std::vector<std::string>{"Vendor", "1", "Vendor", "#", "1", "555-0101"}));
  }
  const std::string text = twk_test::pdfText(pdf);
  expectAll(text, {"Payables Aging Report Summary", "Vendor 1", "Vendor #", "Vendor 2 Harbor Glass & Mirror", "Vendor Totals:",
                   "Amount Selected for Payment:", "120.00", "Grand Totals this Report:", "Total Selected for Payment:",
                   "150.00", "Paid Invoices:", "Active Vendors Only", "Format: Monday summary"});
  for (const char* absent : {"SUM-1", "SUM-2", "Vendor 3", "(1) Vendor 1"}) EXPECT_EQ(text.find(absent), std::string::npos) << absent;
  // without "New Page for Each Vendor" and job sections, both vendors and the grand totals share one page
  EXPECT_EQ(text.find('\f'), text.size() - 1) << text;
  // the standard format of the same choices: it does not skip inactive vendors, so its footer names
  // no "Active Vendors Only"; and it prints no insurance the format did not ask for
  {
    ReportFilter = std::to_string(f.LimitID);
    const std::string standardPdf = (dir_ / "summary-as-standard.pdf").string();
    expectPdf(standardPdf);
    PrintAPAgingStandard();
    const std::string standardText = twk_test::pdfText(standardPdf);
    expectAll(standardText, {"Payables Standard Aging Report", "SUM-1", "GONE-3", "Format: Monday summary"});
    for (const char* absent : {"Active Vendors Only", "Insurance Type", "Cove Mutual"})
      EXPECT_EQ(standardText.find(absent), std::string::npos) << absent << "\n" << standardText;
    // what is selected of vendor 1 and of the report, under "Selected:" in the export
    const std::string exported = exportOf((dir_ / "summary-as-standard.txt").string(), [] { PrintAPAgingStandard(); });
    EXPECT_NE(exported.find("\r\n(1) Vendor 1"), std::string::npos) << exported;
    const std::string selected = "\r\n\t\t\t\t\t\t\t\tSelected:\t120.00\r\n";
    EXPECT_NE(exported.find(selected), std::string::npos) << exported;
    EXPECT_NE(exported.find(selected), exported.rfind(selected)) << "the vendor's and the report's" << exported;
  }

  ReportFilter = std::to_string(f.LimitID);
  const std::string allText = exportOf((dir_ / "summary.txt").string(), [] { PrintAPAgingSummary(); });
  expectAll(allText, {"Quarry Road Builders\r\nPayables Aging Report Summary\r\n\r\n\r\n",
                        "Vendor 1\t\tVendor # 1\t\t", "\tVendor Totals:\t\tCurrent\t1 to 30 days",
                        "\t\t\t\t\t\t\tAmount Selected for Payment:\t\t\t120.00",
                        "\t\t\t\t\t\t\tTotal Selected for Payment:\t\t\t120.00", "\tOpen Invoices:\t\t50.00\t0.00\t100.00"});
  EXPECT_EQ(allText.find("Payables Aging Report Summary"), allText.rfind("Payables Aging Report Summary")) << "one heading";
  EXPECT_EQ(allText.find("Insurance Type"), std::string::npos);
  EXPECT_EQ(allText.find("Amount Selected for Payment:\t\t\t0.00"), std::string::npos) << "said only of a vendor with something selected";
  {
    // the aging analysis of each vendor and of the report, and no section totals in a plain summary
    size_t blocks = 0;
    for (size_t at = allText.find(" AGING ANALYSIS "); at != std::string::npos; at = allText.find(" AGING ANALYSIS ", at + 1)) ++blocks;
    EXPECT_EQ(blocks, 3u) << allText;
    // a vendor's "Net Due:" line is followed at once by its amount selected, with no empty line between
    const size_t selected = allText.find("\t\t\t\t\t\t\tAmount Selected for Payment:");
    ASSERT_NE(selected, std::string::npos);
    const size_t before = allText.rfind("\r\n", selected - 3);
    EXPECT_NE(allText.substr(before, selected - before).find("\tNet Due:\t"), std::string::npos) << allText;
  }
  // separated by job, with the vendors' insurance: each section under its own heading, the
  // insurance under its vendor
  APLimitsRecord byJob = f;
  byJob.SeparateByJob = 1;
  byJob.SelectedInvoices = 1;   // "Include Insurance Information"
  byJob.LimitID = save(byJob);
  ReportFilter = std::to_string(byJob.LimitID);
  const std::string jobText = exportOf((dir_ / "summary-jobs.txt").string(), [] { PrintAPAgingSummary(); });
  EXPECT_EQ(jobText.rfind("Quarry Road Builders\r\nPayables Aging Report Summary\r\nNon-Job Entries\r\n", 0), 0u) << jobText;
  expectAll(jobText, {"\tInsurance Type\t\tCarrier", "Cove Mutual", "\tNon-Job Totals:\t"});

  // the totals alone, landscape, without the paid row
  APLimitsRecord t = format();
  t.ReportTitle = "Totals";
  t.ReportFormat = "To";
  t.PayStatusPaid = 0;
  t.Orientation = "L";
  t.LimitID = save(t);
  const std::string totalsPdf = (dir_ / "totals.pdf").string();
  expectPdf(totalsPdf);
  APL = t;
  PRINTAPAGINGSERVER();
  const std::string totals = twk_test::pdfText(totalsPdf);
  expectAll(totals, {"Payables Aging Totals", "Grand Totals this Report:", "Open Invoices:", "159.99", "Net Due:",
                     "Total Selected for Payment:", "Format: Totals"});
  for (const char* absent : {"Vendor Totals:", "Vendor 1", "Paid Invoices:", "Total Paid:", "Active Vendors Only"})
    EXPECT_EQ(totals.find(absent), std::string::npos) << absent;
  // its export: the report's heading, its block and the amount selected
  ReportFilter = std::to_string(t.LimitID);
  const std::string totalsText = exportOf((dir_ / "totals.txt").string(), [] { PrintAPAgingTotals(); });
  EXPECT_EQ(totalsText.rfind("Quarry Road Builders\r\nPayables Aging Totals\r\n", 0), 0u) << totalsText;
  expectAll(totalsText, {"\tGrand Totals this Report:\t", "\t\t\t\t\t\t\tTotal Selected for Payment:\t\t\t120.00"});
  // the summary of the same format without the paid row: its vendors' blocks and the report's alike
  {
    APLimitsRecord s = t;
    s.ReportTitle = "Summary unpaid";
    s.ReportFormat = "Su";
    s.LimitID = save(s);
    const std::string summaryPdf = (dir_ / "summary-unpaid.pdf").string();
    expectPdf(summaryPdf);
    APL = s;
    PRINTAPAGINGSERVER();
    const std::string unpaid = twk_test::pdfText(summaryPdf);
    expectAll(unpaid, {"Payables Aging Report Summary", "Vendor Totals:", "Grand Totals this Report:", "Open Invoices:", "Net Due:"});
    for (const char* absent : {"Paid Invoices:", "Total Paid:"}) EXPECT_EQ(unpaid.find(absent), std::string::npos) << absent;
  }

  // On the printed page each of the report's figures stands under or beside its own caption: the
  // open columns right-aligned under "Current" … "over 90", the amounts on the rows of their labels.
  const an::StandardReport standard = an::buildStandard(t, select(t), kToday);
  const auto words = twk_test::pdfWords(totalsPdf);
  auto word = [&](const char* text, const char* before = nullptr) -> const twk_test::PdfWord* {
    for (size_t i = 0; i < words.size(); ++i)
      if (words[i].text == text && (!before || (i > 0 && words[i - 1].text == before))) return &words[i];
    return nullptr;
  };
  const twk_test::PdfWord* openRow = word("Invoices:", "Open");
  ASSERT_NE(openRow, nullptr) << totals;
  // the right edge of each column's caption: "Current", "… 30 days", "… 60 days", "… 90 days", "over 90"
  const twk_test::PdfWord* captions[5] = {word("Current"), word("days", "30"), word("days", "60"), word("days", "90"),
                                          word("90", "over")};
  auto onRowOf = [&](const twk_test::PdfWord& row, double right) {
    for (const auto& w : words)
      if (w.page == row.page && std::abs(w.y0 - row.y0) < 2 && std::abs(w.x1 - right) < 2) return w.text;
    return std::string("(nothing)");
  };
  auto amount = [](long long c) {
    const std::string t = rt::Picture("@n-19.2").format(rt::Decimal::fromScaled(c, 2));
    return t.substr(std::min(t.find_first_not_of(' '), t.size()));
  };
  for (int i = 0; i < 5; ++i) {
    ASSERT_NE(captions[i], nullptr) << i;
    EXPECT_EQ(onRowOf(*openRow, captions[i]->x1), amount(standard.totals.open[i])) << "column " << i;
  }
  // the amount printed right of a label, on its row
  auto beside = [&](const twk_test::PdfWord* label) {
    const twk_test::PdfWord* best = nullptr;
    for (const auto& w : words)
      if (label && w.page == label->page && std::abs(w.y0 - label->y0) < 2 && w.x0 > label->x1 && (!best || w.x0 < best->x0)) best = &w;
    return best ? best->text : std::string("(nothing)");
  };
  EXPECT_EQ(beside(word("Due:", "Gross")), amount(standard.totals.grossDue));
  EXPECT_EQ(beside(word("Discount:")), amount(standard.totals.totalDiscount));
  EXPECT_EQ(beside(word("Retainage:")), amount(standard.totals.totalRetainage));
  EXPECT_EQ(beside(word("Due:", "Net")), amount(standard.totals.netDue));
  EXPECT_NE(standard.totals.grossDue, standard.totals.netDue) << "the figures differ, so a figure under the wrong label shows";

  // vendor 2 alone, of whom nothing is selected: no "Total Selected for Payment:" of 0.00
  for (const char* kind : {"Su", "To"}) {
    APLimitsRecord two = format();
    two.ReportTitle = "Vendor two";
    two.ReportFormat = kind;
    two.SelectedVendors = 1;
    two.VendorFrom = 2;
    two.VendorTo = 2;
    two.LimitID = save(two);
    ReportFilter = std::to_string(two.LimitID);
    const std::string twoText = exportOf((dir_ / (std::string("two-") + kind + ".txt")).string(),
                                         [&] { std::string(kind) == "Su" ? PrintAPAgingSummary() : PrintAPAgingTotals(); });
    EXPECT_NE(twoText.find("Grand Totals this Report:"), std::string::npos) << kind << "\n" << twoText;
    EXPECT_EQ(twoText.find("Selected for Payment:"), std::string::npos) << kind << "\n" << twoText;
  }

  // a format choosing no invoice prints nothing, not a block of zeros: the summary and the totals alike
  for (const char* kind : {"Su", "To"}) {
    APLimitsRecord none = format();
    none.ReportTitle = "Nobody";
    none.ReportFormat = kind;
    none.SelectedVendors = 1;
    none.VendorFrom = 9;
    none.VendorTo = 9;
    none.LimitID = save(none);
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    drv.answer(1);
    APL = none;
    PRINTAPAGINGSERVER();
    EXPECT_TRUE(drv.shown().back().find("Nothing to Print...") != std::string::npos) << kind << ::testing::PrintToString(drv.shown());
  }
}

// A vendor's heading never stands alone at the foot of a page: when the vendor's totals would not
// follow it there, the heading starts the next page. Read off the printed pages: below the last
// heading of each page stand that vendor's totals.
TEST_F(AgingWindows, TheSummaryNeverLeavesAVendorsHeadingAloneAtThePageFoot) {
  constexpr uint32_t kVendors = 24;
  for (uint32_t id = 4; id <= kVendors; ++id) {
    APVendorRecord v;
    v.VendorID = id;
    v.VendorName = "Vendor " + std::to_string(id);
    v.Active = 1;
    put("APVendor", v);
  }
  for (uint32_t id = 1; id <= kVendors; ++id) posted({.vendor = id, .approved = 1000 + id, .pending = id % 3 ? 0 : 500});
  APLimitsRecord f = format();
  f.ReportTitle = "Many vendors";
  f.ReportFormat = "Su";
  f.LimitID = save(f);
  const std::string pdf = (dir_ / "many.pdf").string();
  expectPdf(pdf);
  APL = f;
  PRINTAPAGINGSERVER();
  const auto words = twk_test::pdfWords(pdf);
  std::map<int, double> lastHeading, lastTotals;
  for (size_t i = 0; i + 1 < words.size(); ++i) {
    const auto& w = words[i];
    const auto& next = words[i + 1];
    if (w.text == "Vendor" && next.text == "#" && next.page == w.page) lastHeading[w.page] = std::max(lastHeading[w.page], w.y0);
    if (w.text == "Vendor" && next.text == "Totals:" && next.page == w.page) lastTotals[w.page] = std::max(lastTotals[w.page], w.y0);
  }
  ASSERT_GE(lastHeading.size(), 3u) << "the vendors fill several pages";
  for (const auto& [page, y] : lastHeading) EXPECT_GT(lastTotals[page], y) << "page " << page << ": the last vendor's heading stands alone";
}

// The aged open format: each open invoice under its age, at the columns' boundaries, with vendor and
// report totals equal to the standard format's; paid invoices are not listed.
TEST_F(AgingWindows, AgedOpenFormat) {
  struct Case { int32_t due; const char* number; int column; };
  const Case cases[] = {{0, "DUE-TODAY", 0}, {-1, "DUE-1", 1}, {-30, "DUE-30", 1}, {-31, "DUE-31", 2},
                        {-60, "DUE-60", 2}, {-61, "DUE-61", 3}, {-90, "DUE-90", 3}, {-91, "DUE-91", 4}};
  long long cents = 100;
  for (const auto& c : cases) posted({.vendor = 1, .approved = cents++, .due = c.due, .number = c.number});
  const uint32_t partly = posted({.vendor = 2, .approved = 10000, .due = 5, .retention = 1000, .number = "PART-1"});
  paid(partly, 4000, "901", 2);
  posted({.vendor = 2, .approved = 777, .status = "P", .number = "PAID-1"});
  // a subcontract invoice whose retention is partly billed by a retention payment invoice, and an
  // invoice whose discount was partly taken by a payment
  costCode("J1");
  const uint32_t held = subcontract(3, 20000, 4000);
  postRetentionRelease(held, 1500);
  const uint32_t offered = posted({.vendor = 3, .approved = 30000, .discount = 300, .discountExpires = 10, .number = "DISC-1"});
  paid(offered, 10000, "902", 2, 100);
  // paid all but its retention: nothing aged, yet its line stands for the retainage it holds
  const uint32_t retentionOnly = posted({.vendor = 3, .approved = 10000, .retention = 1000, .number = "RET-1"});
  paid(retentionOnly, 9000, "903", 2);
  // an open invoice of 0.00: nothing to age, no line
  posted({.vendor = 1, .approved = 0, .number = "NIL-1"});
  APLimitsRecord f = format();
  f.ReportFormat = "Ag";
  f.LimitID = save(f);
  APL = f;
  const std::string allText = exportOf((dir_ / "aged.txt").string(), [] { PRINTAPAGINGSERVER(); });
  const std::string text = allText;
  expectAll(text, {"Quarry Road Builders\r\nAged Open Payables Report\r\n",
                   "Number\tJob\tDate\tPeriod\tRetainage\tApproved\tDiscount\tDue\tCurrent\tPast Due",
                   "Vendor 1\t\t\t\tVendor # 1", "Grand Totals:\t\tGross:\t"});
  // each invoice's amount is in the column of its age: field 9 + column
  cents = 100;
  for (const auto& c : cases) {
    const size_t at = text.find(std::string(c.number) + "\t");
    ASSERT_NE(at, std::string::npos) << c.number;
    std::string line = text.substr(at, text.find("\r\n", at) - at);
    std::vector<std::string> fields;
    std::stringstream parts(line);
    for (std::string p; std::getline(parts, p, '\t');) fields.push_back(p);
    ASSERT_EQ(fields.size(), size_t(9 + c.column)) << line;
    EXPECT_EQ(fields.back(), rt::Decimal::fromScaled(cents++, 2).toString()) << line;
  }
  // the partly paid invoice: open 50.00 after its payment and the retention held
  expectAll(text, {"PART-1\t", "\t10.00\t0.00\t0.00\t"});
  EXPECT_NE(text.find("\t50.00\r\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("PAID-1"), std::string::npos);
  EXPECT_EQ(text.find("NIL-1"), std::string::npos) << "nothing open, no line";
  // the retainage still held, the discount still offered: fields 5 and 7 of an invoice's line
  const auto fieldsOf = [&](const std::string& number) {
    std::vector<std::string> fields;
    const size_t at = text.find(number + "\t");
    if (at == std::string::npos) return fields;
    std::stringstream parts(text.substr(at, text.find("\r\n", at) - at));
    for (std::string p; std::getline(parts, p, '\t');) fields.push_back(p);
    return fields;
  };
  const auto heldLine = fieldsOf(rt::clip(postedId(held).InvoiceNo.str()));
  ASSERT_GT(heldLine.size(), 6u) << text;
  EXPECT_EQ(heldLine[4], "25.00") << "40.00 withheld, 15.00 of it billed";
  const auto offeredLine = fieldsOf("DISC-1");
  ASSERT_GT(offeredLine.size(), 6u) << text;
  EXPECT_EQ(offeredLine[6], "2.00") << "3.00 offered, 1.00 of it taken";
  const auto retentionLine = fieldsOf("RET-1");
  ASSERT_GT(retentionLine.size(), 6u) << text;
  EXPECT_EQ(retentionLine[4], "10.00");
  // the report's open columns are the standard format's
  APLimitsRecord open = f;
  open.PayStatusPaid = 0;
  const an::StandardReport standard = an::buildStandard(open, select(open), kToday);
  std::string grand = "Grand Totals:\t\tGross:\t" + an::exported(standard.totals.grossDue) + "\tDiscount:\t\t\t" +
                      an::exported(standard.totals.totalDiscount);
  for (long long c : standard.totals.open) grand += "\t" + an::exported(c);
  EXPECT_NE(text.find(grand), std::string::npos) << grand << "\n" << text;
  EXPECT_EQ(rt::clip(stored(f.LimitID).ReportFormat.str()), "Ag");
  EXPECT_EQ(stored(f.LimitID).PayStatusPaid, 1);   // the format itself is not changed

  // The printed page: each invoice's open amount stands under the heading of its age, its retainage
  // and discount under theirs (right-aligned figures end where their heading ends).
  const std::string pdf = (dir_ / "aged.pdf").string();
  expectPdf(pdf);
  APL = f;
  PRINTAPAGINGSERVER();
  const auto words = twk_test::pdfWords(pdf);
  ASSERT_FALSE(words.empty());
  // the right edge of a heading: its word `last`, after `first` when given, on the page's first lines
  auto headingEnd = [&](const char* first, const char* last) {
    for (size_t i = 0; i < words.size(); ++i)
      if (words[i].text == last && (!first || (i > 0 && words[i - 1].text == first) || (i > 1 && words[i - 2].text == first)))
        return words[i].x1;
    ADD_FAILURE() << "no heading " << (first ? first : "") << " " << last;
    return -1.0;
  };
  const double columnEnd[5] = {headingEnd(nullptr, "Current"), headingEnd("1-30", "days"), headingEnd("31-60", "days"),
                               headingEnd("61-90", "days"), headingEnd("Over", "days")};
  // the figure printed on an invoice's row whose right edge is `right`
  auto onRow = [&](const std::string& number, double right) {
    for (const auto& row : words)
      if (row.text == number)
        for (const auto& w : words)
          if (w.page == row.page && std::abs(w.y0 - row.y0) < 2 && std::abs(w.x1 - right) < 2 && &w != &row) return w.text;
    return std::string("(nothing)");
  };
  cents = 100;
  for (const auto& c : cases) {
    const std::string amount = rt::Decimal::fromScaled(cents++, 2).toString();
    for (int col = 0; col < 5; ++col)
      EXPECT_EQ(onRow(c.number, columnEnd[col]), col == c.column ? amount : "(nothing)") << c.number << " column " << col;
  }
  EXPECT_EQ(onRow(rt::clip(postedId(held).InvoiceNo.str()), headingEnd(nullptr, "Retainage")), "25.00");
  EXPECT_EQ(onRow("DISC-1", headingEnd(nullptr, "Discount")), "2.00");
  EXPECT_EQ(onRow("RET-1", headingEnd(nullptr, "Retainage")), "10.00");
}

// The co-payee report: payments made out jointly, by co-payee, with the invoice's own vendor; the
// account range includes its "To" account, Vendors Range limits the co-payees.
TEST_F(AgingWindows, CoPayeeReport) {
  const uint32_t a = posted({.vendor = 1, .approved = 50000, .job = "J1", .retention = 1000, .discount = 200,
                              .discountExpires = 10, .number = "CP-1"});
  const uint32_t b = posted({.vendor = 2, .approved = 30000, .job = "J1", .discount = 100, .discountExpires = 10, .number = "CP-2"});
  const uint32_t c = posted({.vendor = 3, .approved = 9000, .number = "NOT-JOINT"});
  // co-payee 3's insurance: listed under its heading only when the format asks for it
  vendorChanged(3, [](APVendorRecord& v) {
    v.LiabFile = 1;
    v.LiabCarrier = "Cove Mutual";
  });
  // made out jointly by hand check; the discount taken is not money paid: not in the amount
  auto joint = [&](uint32_t invoice, uint32_t coPayee, long long amount, long long retention, const char* check) {
    pendingPayment(invoice, amount, 100, retention, check, kToday - 3, coPayee);
    postHandPayments(kToday - 3);
    booksAgree(std::string("check ") + check + " posted");
  };
  joint(a, 3, 20000, 1000, "7001");
  joint(a, 3, 10000, 0, "7002");
  joint(b, 2, 5000, 0, "7003");
  paid(c, 9000, "7004", 3);
  APLimitsRecord f = format();
  f.ReportFormat = "Co";
  f.ReportTitle = "Joint checks";
  f.LimitID = save(f);
  APL = f;
  const std::string allText = exportOf((dir_ / "copay.txt").string(), [] { PRINTAPAGINGSERVER(); });
  EXPECT_EQ(rt::clip(PDFFileName.str()), dir_.string() + "/Co-Payee Report.pdf");
  const std::string text = allText;
  expectAll(text, {"Quarry Road Builders\r\nCo-Payee Report\r\n\r\nCo-Payee\tOriginal Vendor\tJob ID",
                   "Vendor 3\t\tVendor # 3", "\t(1) Vendor 1\tJ1\tCP-1\t", "\t7001\t", "\t210.00\r\n",
                   "\t\t\t\t\t\tVendor Total:\t310.00", "Vendor 2\t\tVendor # 2", "\t(2) Vendor 2\tJ1\tCP-2",
                   "\t\t\t\t\t\tReport Total:\t360.00", "Report Parameters:\r\nReport Title: Joint checks"});
  EXPECT_EQ(text.find("NOT-JOINT"), std::string::npos);
  EXPECT_LT(text.find("Vendor # 2"), text.find("Vendor # 3"));   // by name: "Vendor 2" before "Vendor 3"
  EXPECT_EQ(text.find("Insurance Type"), std::string::npos) << text;
  // a payment's row: its invoice's date, then its check and the check's date
  expectAll(text, {("\tCP-1\t" + an::exportedDate(postedId(a).InvoiceDate) + "\t7001\t" + an::exportedDate(kToday - 3) + "\t210.00\r\n").c_str()});

  // On the printed page each payment's fields stand under their captions (texts from the caption's
  // left edge, the amount to its right edge), and each total under "Amount".
  {
    const std::string pdf = (dir_ / "copay.pdf").string();
    expectPdf(pdf);
    APL = f;
    PRINTAPAGINGSERVER();
    const auto words = twk_test::pdfWords(pdf);
    auto caption = [&](const char* first, const char* second) -> const twk_test::PdfWord* {
      for (size_t i = 0; i < words.size(); ++i)
        if (words[i].text == first && (!second || (i + 1 < words.size() && words[i + 1].text == second))) return &words[i];
      ADD_FAILURE() << "no caption " << first;
      return nullptr;
    };
    const twk_test::PdfWord* jobHead = caption("Job", "ID");
    const twk_test::PdfWord* invoiceHead = caption("Invoice", "Number");
    const twk_test::PdfWord* checkHead = caption("Check", "#");
    const twk_test::PdfWord* amountHead = caption("Amount", nullptr);
    const twk_test::PdfWord* invoiceDateHead = caption("Inv", "Date");
    const twk_test::PdfWord* checkDateHead = caption("Check", "Date");
    ASSERT_TRUE(jobHead && invoiceHead && checkHead && amountHead && invoiceDateHead && checkDateHead);
    // the word on the row of `row` starting at `left` (or ending at `right`)
    auto at = [&](const twk_test::PdfWord& row, double left, double right) {
      for (const auto& w : words)
        if (w.page == row.page && std::abs(w.y0 - row.y0) < 2 && (left < 0 || std::abs(w.x0 - left) < 2) &&
            (right < 0 || std::abs(w.x1 - right) < 2))
          return w.text;
      return std::string("(nothing)");
    };
    struct Row { const char* check; const char* invoice; const char* amount; uint32_t invoiceId; };
    auto date = [](int32_t d) { return rt::clip(rt::format((long long)d, "@d01")); };
    for (const Row& r : {Row{"7001", "CP-1", "210.00", a}, Row{"7002", "CP-1", "100.00", a}, Row{"7003", "CP-2", "50.00", b}}) {
      const twk_test::PdfWord* row = nullptr;
      for (const auto& w : words)
        if (w.text == r.check && std::abs(w.x0 - checkHead->x0) < 2) row = &w;
      ASSERT_NE(row, nullptr) << "check " << r.check << " under \"Check #\"";
      EXPECT_EQ(at(*row, jobHead->x0, -1), "J1") << r.check;
      EXPECT_EQ(at(*row, invoiceHead->x0, -1), r.invoice) << r.check;
      EXPECT_EQ(at(*row, -1, amountHead->x1), r.amount) << r.check;
      // the dates as dates, each under its own caption
      EXPECT_EQ(at(*row, invoiceDateHead->x0, -1), date(postedId(r.invoiceId).InvoiceDate)) << r.check;
      EXPECT_EQ(at(*row, checkDateHead->x0, -1), date(kToday - 3)) << r.check;
    }
    EXPECT_NE(postedId(a).InvoiceDate, kToday - 3) << "the two dates differ, so one in the other's place shows";
    // each co-payee's heading across: its whole name, "Vendor #" and its own number
    std::vector<std::string> headings;
    for (size_t i = 1; i < words.size(); ++i)
      if (words[i].text == "#" && words[i - 1].text == "Vendor" && words[i].y0 > checkHead->y0 + 2) {
        std::vector<const twk_test::PdfWord*> row;
        for (const auto& w : words)
          if (w.page == words[i].page && std::abs(w.y0 - words[i].y0) < 2) row.push_back(&w);
        std::sort(row.begin(), row.end(), [](const auto* x, const auto* y) { return x->x0 < y->x0; });
        std::string across;
        for (const auto* w : row) across += (across.empty() ? "" : " ") + w->text;
        headings.push_back(across);
      }
    EXPECT_EQ(headings, (std::vector<std::string>{"Vendor 2 Vendor # 2", "Vendor 3 Vendor # 3"}));
    // the totals: beside their captions, under "Amount"
    auto total = [&](const char* first) {
      for (size_t i = 0; i + 1 < words.size(); ++i)
        if (words[i].text == first && words[i + 1].text == "Total") return at(words[i + 1], -1, amountHead->x1);
      return std::string("(no total)");
    };
    EXPECT_EQ(total("Report"), "360.00");
    std::vector<std::string> vendorTotals;
    for (size_t i = 0; i + 1 < words.size(); ++i)
      if (words[i].text == "Vendor" && words[i + 1].text == "Total") vendorTotals.push_back(at(words[i + 1], -1, amountHead->x1));
    EXPECT_EQ(vendorTotals, (std::vector<std::string>{"50.00", "310.00"}));
  }

  // Readability bars only with the bars on and a colour, the heading's shade only in the company's
  // shading colour: with neither, no row and no heading is filled.
  {
    const auto shading = ReportShadingColor;
    ReportShadingColor = -1;   // no shading
    struct Bars { uint8_t on; uint32_t color; };
    for (const Bars& c : {Bars{1, 0}, Bars{0, 0xDDFFDD}}) {
      SCOPED_TRACE(int(c.on));
      APLimitsRecord g = f;
      g.ColorBars = c.on;
      g.BarColor = c.color;
      g.LimitID = save(g);
      std::vector<report::Page> pages;
      report::setPageObserver([&](const std::string&, const std::vector<std::string>& files) {
        pages.clear();
        for (const auto& file : files) pages.push_back(report::readPage(file));
      });
      expectPdf((dir_ / "copay-bars.pdf").string());
      APL = g;
      PRINTAPAGINGSERVER();
      report::setPageObserver(nullptr);
      ASSERT_FALSE(pages.empty());
      bool filled = false;
      for (const auto& page : pages)
        for (const auto& r : page.records) filled = filled || (r.kind == report::RecordKind::Box && r.fill != 0xFF000000u);
      EXPECT_FALSE(filled);
    }
    ReportShadingColor = shading;
  }

  // the format's user-defined tests: of the invoice's own vendor, and of the invoice's job
  {
    vendorChanged(1, [](APVendorRecord& v) { v.UD1 = "Gravel"; });
    APLimitsRecord byVendor = f;
    byVendor.LimitID = save(byVendor);
    pick(byVendor.LimitID, "APVendorUD", 0, "1=gravel");
    ReportFilter = std::to_string(byVendor.LimitID);
    const std::string tested = exportOf((dir_ / "copay-tests.txt").string(), [] { PrintAPCoPay(); });
    expectAll(tested, {"\t7001\t", "\t7002\t"});
    EXPECT_EQ(tested.find("\t7003\t"), std::string::npos) << tested;
    APLimitsRecord byJob = f;
    byJob.LimitID = save(byJob);
    pick(byJob.LimitID, "JCHeaderUD", 0, "1=NOPE");
    ReportFilter = std::to_string(byJob.LimitID);
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    drv.answer(1);
    PrintAPCoPay();
    EXPECT_NE(drv.shown().back().find("Nothing to Print..."), std::string::npos) << ::testing::PrintToString(drv.shown());
  }

  // co-payees 3 to 9 only: one co-payee, so no report total
  f.SelectedVendors = 1;
  f.VendorFrom = 3;
  f.VendorTo = 9;
  f.DuplicateNumber = 1;   // accounts "2000" to "2000": the "To" account is in
  f.LienCPFilename = "2000";
  f.LienUPFilename = "2000";
  f.SelectedInvoices = 1;   // "Include Insurance Information"
  db::Buffer<APLimitsRecord> lb("APLimits");
  db::Access<APLimitsRecord> la(lb);
  lb.LimitID = f.LimitID;
  ASSERT_EQ(la.Fetch(APLimitsRecord::KeyLimitID), db::Level::Benign);
  const int64_t row = lb.rowId(), rev = lb.revision();
  lb = f;
  lb.setRow(row, rev);
  ASSERT_EQ(la.Update(), db::Level::Benign);
  ReportFilter = std::to_string(f.LimitID);
  const std::string all2Text = exportOf((dir_ / "copay2.txt").string(), [] { PrintAPCoPay(); });
  expectAll(all2Text, {"Vendor # 3", "Vendor Total:\t310.00", "Vendors from 3 to 9", "\tInsurance Type\t\tCarrier", "Cove Mutual"});
  EXPECT_EQ(all2Text.find("Vendor # 2"), std::string::npos);
  EXPECT_EQ(all2Text.find("Report Total:"), std::string::npos);

  // invoice type "Subcontract": retention payment invoices are listed too, trade invoices are not
  costCode("J1");
  const uint32_t release = postRetentionRelease(subcontract(1, 40000, 4000), 4000);
  pendingPayment(release, 4000, 0, 0, "7005", kToday - 3, 3);
  postHandPayments(kToday - 3);
  booksAgree("check 7005 posted");
  ASSERT_EQ(la.Fetch(APLimitsRecord::KeyLimitID), db::Level::Benign);
  lb.InvoiceType = "S";
  ASSERT_EQ(la.Update(), db::Level::Benign);
  const std::string all3Text = exportOf((dir_ / "copay3.txt").string(), [] { PrintAPCoPay(); });
  EXPECT_NE(all3Text.find("\t" + rt::clip(postedId(release).InvoiceNo.str()) + "\t"), std::string::npos) << all3Text;
  EXPECT_NE(all3Text.find("\t7005\t"), std::string::npos) << all3Text;
  EXPECT_EQ(all3Text.find("CP-1"), std::string::npos) << all3Text;

  // "Skip Inactive Vendors": an inactive co-payee and its joint checks are left out
  vendorChanged(3, [](APVendorRecord& v) { v.Active = 0; });
  ASSERT_EQ(la.Fetch(APLimitsRecord::KeyLimitID), db::Level::Benign);
  lb.InvoiceType = f.InvoiceType;
  lb.VendorFrom = 2;
  lb.DuplicateAmount = 1;
  ASSERT_EQ(la.Update(), db::Level::Benign);
  const std::string activeText = exportOf((dir_ / "copay4.txt").string(), [] { PrintAPCoPay(); });
  EXPECT_NE(activeText.find("Vendor # 2"), std::string::npos) << activeText;
  EXPECT_EQ(activeText.find("Vendor # 3"), std::string::npos) << activeText;
  EXPECT_EQ(activeText.find("\t7001\t"), std::string::npos) << activeText;
}

// The detail format: an invoice's header block, lines, backcharge, payments by check, what remains
// and what is selected; vendor and report totals equal to the standard format's.
TEST_F(AgingWindows, DetailFormat) {
  // a trade invoice on hold, of one line, paid by two checks (9001 in two payments) and the other
  // vendor's invoice selected for the next check run
  twkap::invoices::TradeEntry e = entryOf(1, {line(50000)});
  e.lines[0].AccountDisplay = "5000-00";
  e.lines[0].Description = "Gravel";
  e.inv.InvoiceDate = kToday - 40;
  e.inv.DueDate = kToday - 10;
  e.inv.Discount = centsAmount(100);
  e.inv.DiscountExpires = kToday + 10;
  const uint32_t partly = postNumbered(e, "", "DET-1");
  // check 9001's two payments, selected on one day and posted together (a posted check's number
  // is refused to a later hand check)
  paid(partly, 15000, "9001", 20, 100, 0, 0);
  paid(partly, 5000, "9001", 20);
  paid(partly, 5000, "9002", 5);
  // held once its payments were posted: a held invoice takes no payment
  ASSERT_TRUE(twkap::payments::setHold(partly, true, "Lien waiver"));
  // its discount taken with a first payment, the rest selected below; a voided invoice and its void
  const uint32_t restSelected = posted({.vendor = 2, .approved = 10000, .due = 3, .discount = 100, .discountExpires = 10, .number = "DET-4"});
  paid(restSelected, 4900, "9004", 3, 100);
  // paid all but its retention: open, said paid by its check
  const uint32_t retentionLeft = posted({.vendor = 1, .approved = 5000, .retention = 500, .number = "DET-6"});
  paid(retentionLeft, 4500, "9003", 4);
  const uint32_t paidInFull = posted({.vendor = 1, .approved = 3000, .number = "DET-7"});
  paid(paidInFull, 3000, "9007", 6);
  // entered as paid by hand check: paid by it; another whose check was then voided: owed again
  posted({.vendor = 1, .approved = 2000, .number = "DET-P", .prepaidBy = "9008"});
  posted({.vendor = 1, .approved = 2500, .number = "DET-Q", .prepaidBy = "9009", .checkVoided = true});
  // entered paid with retention held and a discount taken, its paid date cleared on the form
  posted({.vendor = 1, .approved = 3000, .retention = 300, .discount = 30, .discountExpires = 10, .number = "DET-R",
          .prepaidBy = "9010", .paidDateCleared = true});
  const uint32_t gone = posted({.vendor = 3, .approved = 4000, .number = "DET-V"});
  const uint32_t reversal = voided(gone);
  const uint32_t withDiscount = posted({.vendor = 2, .approved = 20000, .due = 3, .discount = 200, .discountExpires = 10, .number = "DET-3"});
  const uint32_t part = posted({.vendor = 2, .approved = 10000, .due = 3, .number = "DET-5"});
  posted({.vendor = 2, .approved = 10000, .due = 3, .pending = 10000, .number = "DET-2"});
  // the ages beside the dates: a trade invoice of job J1 due today, its discount lasting through
  // today, partly disputed; a discount that ended yesterday
  {
    costCode("J1");
    APDetBRecord l = line(2000, "J1");
    l.CostCode = "100M";
    twkap::invoices::TradeEntry t = entryOf(1, {l});
    t.inv.InvoiceDate = kToday - 40;
    t.inv.DueDate = kToday;
    t.inv.Discount = centsAmount(100);
    t.inv.DiscountExpires = kToday;
    t.inv.DisuptedReason = "Short shipped";
    postNumbered(t, "", "DET-8");
  }
  posted({.vendor = 1, .approved = 2000, .due = 5, .discount = 100, .discountExpires = -1, .number = "DET-9"});
  {
    // No routine gives a trade invoice a backcharge (only the subcontract and retention forms
    // take one): the backcharge is written on the posted invoice by hand. The ledger never sees
    // it, so from here the invoice owes 50.00 less than the payables accounts hold: no later step
    // checks the books (the fixture's posted, paid by a posted check and voided would say so).
    db::Buffer<APInvRecord> b("APInv");
    db::Access<APInvRecord> a(b);
    b.InvoiceID = partly;
    ASSERT_EQ(a.Fetch(APInvRecord::KeyInvoiceID), db::Level::Benign);
    b.BackCharged = centsAmount(5000);
    // a job backcharge as the subcontract and retention forms keep it: the job and cost code run together
    b.BackChargeAccountType = "Job";
    b.BackChargeAccount = "J10100";
    ASSERT_EQ(a.Update(), db::Level::Benign);
  }
  struct KeepLength {
    uint8_t was = JobIDLen;
    ~KeepLength() { JobIDLen = was; }
  } keep;
  JobIDLen = 2;   // the company's job ids are two characters: the backcharge prints "J1", set in ten, then "0100"
  // two subcontract invoices of vendor 3: the first's retention selected for payment, the second's
  // released by a retention payment invoice still waiting in its batch (pay status "U"); the
  // builder's batch, so an invoice posted after it would post the release with it
  costCode("J1");
  const uint32_t retentionSelected = subcontract(3, 20000, 3000);
  ASSERT_TRUE(selectRetention(retentionSelected).done) << answers.text();
  const uint32_t releaseWaiting = subcontract(3, 10000, 1000);
  enterRetentionRelease(releaseWaiting, 700);
  ASSERT_EQ(rt::clip(postedId(releaseWaiting).PayStatusFlag.str()), "U");
  // selected last (a hand check posted later would post them): one in full less its discount, the
  // rest of one, part of one
  paid(withDiscount, 19800, "9005", 0, 200, 0, 0);
  paid(restSelected, 5000, "9005", 0, 0, 0, 0);
  paid(part, 4000, "9005", 0, 0, 0, 0);
  APLimitsRecord f = format();
  f.ReportFormat = "De";
  f.LimitID = save(f);
  APL = f;
  const std::string allText = exportOf((dir_ / "detail.txt").string(), [] { PRINTAPAGINGSERVER(); });
  const std::string text = allText;
  expectAll(text, {"Payables Detailed Aging Report", "Invoice #\tStatus\tDates\tAdjustments", "DET-1\tTrade\tPeriod: ",
                   "\tOPEN\tDated: ", "ON HOLD!!!\t", "\tReference # ", "5000-00A - Gravel", "\t\tBackcharge\t\t\tJ1        0100\t",
                   "\t-50.00\t", "CK# 9001 ", "\t1.00\t201.00", "CK# 9002 ", "Total Amount Remaining:\t\t249.00",
                   "\tSELECTED\t", "Amount Selected for Payment:\t\t100.00", "Total Selected for Payment:\t\t418.00",
                   "\tVendor Totals:\t", "\tGrand Totals this Report:\t"});
  // the status beside each invoice: the second field of the line under its number
  auto statusOf = [&](const std::string& number) {
    const size_t at = text.find("\r\n" + number + "\t");
    if (at == std::string::npos) return std::string("(no line)");
    const size_t next = text.find("\r\n", at + 2) + 2;
    const size_t from = text.find('\t', next) + 1;
    return text.substr(from, text.find('\t', from) - from);
  };
  EXPECT_EQ(statusOf("DET-2"), "SELECTED");
  EXPECT_EQ(statusOf("DET-3"), "SELECTED") << "selected in full less its discount";
  EXPECT_EQ(statusOf("DET-4"), "SELECTED") << "its rest selected after a payment that took its discount";
  EXPECT_EQ(statusOf("DET-5"), "PARTIAL PAY");
  EXPECT_EQ(statusOf("DET-6"), "Paid 9003") << "nothing but its retention left";
  EXPECT_EQ(statusOf("DET-7"), "Paid 9007");
  EXPECT_EQ(statusOf("DET-P"), "Paid 9008");
  EXPECT_EQ(statusOf("DET-Q"), "OPEN") << "its check voided";
  EXPECT_EQ(statusOf("DET-R"), "Paid 9010") << "paid by its check, nothing but its retention owed";
  // what is selected of an invoice, its discount with it, under the invoice
  EXPECT_NE(text.find("\t\t\t\t\t\t\tAmount Selected for Payment:\t\t200.00\r\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("Amount Selected for Payment:\t\t0.00"), std::string::npos) << "said only of what is selected";
  // one heading over an invoice's checks
  const size_t heading = text.find("\tPayment Information:\t");
  EXPECT_LT(heading, text.find("CK# 9001"));
  EXPECT_GT(text.find("\tPayment Information:\t", heading + 1), text.find("CK# 9002"));
  // the fields of line `k` (0 the invoice's first) of an invoice's block
  auto fieldsOf = [&](const std::string& number, int k) {
    std::vector<std::string> fields;
    size_t at = text.find("\r\n" + number + "\t");
    if (at == std::string::npos) return fields;
    at += 2;
    for (int i = 0; i < k; ++i) at = text.find("\r\n", at) + 2;
    std::stringstream parts(text.substr(at, text.find("\r\n", at) - at));
    for (std::string p; std::getline(parts, p, '\t');) fields.push_back(p);
    fields.resize(std::max<size_t>(fields.size(), 10));
    return fields;
  };
  // the due date's and the discount expiry's ages: past ones with "-", today's none; none without a date
  EXPECT_EQ(fieldsOf("DET-1", 1)[7], "-10 days");
  EXPECT_EQ(fieldsOf("DET-1", 1)[9], "10 days");
  EXPECT_EQ(fieldsOf("DET-8", 1)[7], "0 days");
  EXPECT_EQ(fieldsOf("DET-8", 1)[9], "0 days");
  EXPECT_EQ(fieldsOf("DET-9", 1)[7], "5 days");
  EXPECT_EQ(fieldsOf("DET-9", 1)[9], "-1 day");
  EXPECT_EQ(fieldsOf("DET-7", 1)[8], "");
  EXPECT_EQ(fieldsOf("DET-7", 1)[9], "");
  const std::string sub = rt::clip(postedId(releaseWaiting).InvoiceNo.str());
  EXPECT_EQ(fieldsOf(sub, 1)[6], "") << "a subcontract entered without a due date";
  EXPECT_EQ(fieldsOf(sub, 1)[7], "");
  // the job: a trade invoice's default job; a subcontract's job and cost code; none without a job
  EXPECT_EQ(fieldsOf("DET-8", 2)[5].rfind("Default Job: J1 -", 0), 0u) << fieldsOf("DET-8", 2)[5];
  EXPECT_EQ(fieldsOf("DET-8", 3)[5], "");
  EXPECT_EQ(fieldsOf(sub, 2)[5].rfind("Job ID: J1 -", 0), 0u) << fieldsOf(sub, 2)[5];
  EXPECT_EQ(fieldsOf(sub, 3)[5].rfind("Cost Code: 100M -", 0), 0u) << fieldsOf(sub, 3)[5];
  EXPECT_EQ(fieldsOf("DET-9", 2)[5], "");
  EXPECT_EQ(fieldsOf("DET-9", 3)[5], "");
  EXPECT_EQ(fieldsOf("DET-8", 4)[2], "Short shipped");
  EXPECT_EQ(statusOf("DET-V"), "Voided by Ref #" + std::to_string(reversal));
  EXPECT_EQ(statusOf(rt::clip(postedId(reversal).InvoiceNo.str())), "Voids Ref #" + std::to_string(gone));
  // the retention selected for payment is said under its invoice; a release waiting in a batch is not
  const std::string selectedLine = "Retention Selected for Payment:\t\t30.00";
  EXPECT_NE(text.find(selectedLine), std::string::npos) << text;
  EXPECT_EQ(text.find("Retention Selected for Payment:"), text.rfind("Retention Selected for Payment:")) << text;
  // the two payments of check 9001 make one line, before check 9002
  EXPECT_LT(text.find("CK# 9001"), text.find("CK# 9002"));
  EXPECT_EQ(text.find("CK# 9001"), text.rfind("CK# 9001"));
  // the report's totals are the standard format's
  const an::StandardReport standard = an::buildStandard(f, select(f), kToday);
  EXPECT_NE(text.find("Gross Due:\t" + an::exported(standard.totals.grossDue) + "\r\n\tGrand Totals"), std::string::npos)
      << text;

  // On the printed page: the "X" of a discount that has ended beside the invoice's discount (not
  // beside one lasting through today), and the disputed reason under its invoice.
  const std::string pdf = (dir_ / "detail.pdf").string();
  expectPdf(pdf);
  APL = f;
  PRINTAPAGINGSERVER();
  const auto words = twk_test::pdfWords(pdf);
  // the words on the row of the first "Dated:" below the invoice's number
  auto datedRow = [&](const std::string& number) {
    std::vector<std::string> row;
    const twk_test::PdfWord* at = nullptr;
    for (const auto& n : words)
      if (n.text == number)
        for (const auto& w : words)
          if (w.text == "Dated:" && w.page == n.page && w.y0 > n.y0 + 1 && (!at || w.y0 < at->y0)) at = &w;
    if (!at) return row;
    for (const auto& w : words)
      if (w.page == at->page && std::abs(w.y0 - at->y0) < 2) row.push_back(w.text);
    return row;
  };
  auto has = [](const std::vector<std::string>& row, const char* word) { return std::find(row.begin(), row.end(), word) != row.end(); };
  EXPECT_TRUE(has(datedRow("DET-9"), "X")) << ::testing::PrintToString(datedRow("DET-9"));
  EXPECT_TRUE(has(datedRow("DET-9"), "1.00")) << "its discount, not its retainage: " << ::testing::PrintToString(datedRow("DET-9"));
  EXPECT_FALSE(has(datedRow("DET-8"), "X")) << ::testing::PrintToString(datedRow("DET-8"));
  EXPECT_FALSE(has(datedRow("DET-1"), "X")) << ::testing::PrintToString(datedRow("DET-1"));
  // the reason stands below its invoice's number, nearer to it than to any other invoice's
  std::string reasonUnder = "(no reason printed)";
  for (const auto& r : words)
    if (r.text == "shipped") {
      double best = -1;
      for (const auto& n : words)
        if (n.page == r.page && n.y0 < r.y0 && (n.text.rfind("DET-", 0) == 0 || n.text.rfind("S-", 0) == 0) && n.y0 > best) {
          best = n.y0;
          reasonUnder = n.text;
        }
    }
  EXPECT_EQ(reasonUnder, "DET-8");
  // and only there: below "Reference #" an invoice without a reason goes on at once, one with a
  // reason a line later
  auto gapBelowReference = [&](const std::string& number) {
    const twk_test::PdfWord* n = nullptr;
    for (const auto& w : words)
      if (w.text == number) n = &w;
    const twk_test::PdfWord* ref = nullptr;
    for (const auto& w : words)
      if (n && w.text == "Reference" && w.page == n->page && w.y0 > n->y0 + 1 && (!ref || w.y0 < ref->y0)) ref = &w;
    double next = -1;
    for (const auto& w : words)
      if (ref && w.page == ref->page && w.y0 > ref->y0 + 2 && w.text != "Short" && w.text != "shipped" && (next < 0 || w.y0 < next))
        next = w.y0;
    return ref && next > 0 ? next - ref->y0 : -1.0;
  };
  EXPECT_GT(gapBelowReference("DET-9"), 0);
  EXPECT_LT(gapBelowReference("DET-9") + 2, gapBelowReference("DET-8"));
}

TEST_F(AgingWindows, NewPageForEachVendor) {
  posted({.vendor = 1});
  posted({.vendor = 2});
  APLimitsRecord f = format();
  f.Overpayments = 1;   // "New Page for Each Vendor"
  f.LimitID = save(f);
  ReportFilter = std::to_string(f.LimitID);
  const std::string pdf = (dir_ / "pages.pdf").string();
  expectPdf(pdf);
  PrintAPAgingStandard();
  const std::string text = twk_test::pdfText(pdf);
  // a page per vendor, then the report's totals on their own
  size_t pages = 0;
  for (size_t at = text.find("Payables Standard Aging Report"); at != std::string::npos;
       at = text.find("Payables Standard Aging Report", at + 1))
    ++pages;
  EXPECT_EQ(pages, 3u) << text;
  EXPECT_LT(text.find("(1) Vendor 1"), text.find("\f"));

  // the summary likewise: each vendor's block on its own page, then the grand totals
  APLimitsRecord s = f;
  s.ReportFormat = "Su";
  s.LimitID = save(s);
  const std::string summaryPdf = (dir_ / "summary-pages.pdf").string();
  expectPdf(summaryPdf);
  APL = s;
  PRINTAPAGINGSERVER();
  const std::string summary = twk_test::pdfText(summaryPdf);
  const size_t first = summary.find('\f'), second = summary.find('\f', first + 1);
  ASSERT_NE(second, std::string::npos) << summary;
  EXPECT_LT(summary.find("Vendor 1"), first) << summary;
  EXPECT_EQ(summary.find("Vendor 2"), summary.find("Vendor 2", first)) << summary;
  EXPECT_LT(summary.find("Vendor 2"), second) << summary;
  EXPECT_GT(summary.find("Grand Totals this Report:"), second) << summary;
}

// Readability bars without "Include Aging by Vendor": the vendor's heading, its invoice lines and its
// totals take turns in runs of three, shaded then plain. With it, only the invoice lines take turns,
// and each vendor's first line starts a run of its own.
TEST_F(AgingWindows, ReadabilityBarsShadeTheLinesInRunsOfThree) {
  for (int k = 1; k <= 7; ++k) posted({.vendor = 1, .number = ("BAR-" + std::to_string(k)).c_str()});
  for (int k = 1; k <= 5; ++k) posted({.vendor = 2, .number = ("TWO-" + std::to_string(k)).c_str()});
  posted({.vendor = 2, .pending = 10000, .number = "TWO-6"});   // selected for payment: vendor 2's and the report's "Selected:"
  // a colour kept with the bars turned off, or the bars on without a colour, shades nothing
  struct Case {
    const char* what;
    uint8_t bars;
    uint32_t color;
    // vendor 1's heading, its seven lines and its totals, then vendor 2's heading, six lines and
    // totals, then vendor 2's "Selected:" (shaded in turn without the aging by vendor) and the
    // report's (never shaded): S shaded, - plain, ? not printed
    const char* runs;
    uint8_t agingByVendor = 0;
    bool noShading = false;   // the company's shading colour -1: nothing on the page filled
  };
  const Case cases[] = {{"bars on", 1, 0xDDFFDD, "SSS---SSS--SSS---S-"},
                        {"bars off, a colour kept", 0, 0xDDFFDD, "-------------------"},
                        {"bars on, no colour", 1, 0, "-------------------"},
                        {"bars on, aging by vendor", 1, 0xDDFFDD, "-SSS---S?-SSS---?--", 1},
                        {"bars off, no shading", 0, 0xDDFFDD, "-------------------", 0, true}};
  const auto shading = ReportShadingColor;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    APLimitsRecord f = format();
    f.ColorBars = c.bars;
    f.BarColor = c.color;
    f.RetentionInApprovedAmount = c.agingByVendor;   // "Include Aging by Vendor"
    f.LimitID = save(f);
    ReportFilter = std::to_string(f.LimitID);
    ReportShadingColor = c.noShading ? -1 : shading;
    std::vector<report::Page> pages;
    report::setPageObserver([&](const std::string&, const std::vector<std::string>& files) {
      pages.clear();
      for (const auto& file : files) pages.push_back(report::readPage(file));
    });
    expectPdf((dir_ / "bars.pdf").string());
    PrintAPAgingStandard();
    report::setPageObserver(nullptr);
    ReportShadingColor = shading;
    ASSERT_EQ(pages.size(), 1u);
    // the `nth` text `text` printed
    auto shaded = [&](const std::string& text, int nth = 0) {
      for (const auto& t : pages[0].records) {
        if (t.kind != report::RecordKind::Text || rt::clip(t.text) != text || nth-- > 0) continue;
        for (const auto& b : pages[0].records)
          if (b.kind == report::RecordKind::Box && b.fill != 0xFF000000u && b.y <= t.y && t.y < b.y + b.h) return 'S';
        return '-';
      }
      return '?';
    };
    std::string runs(1, shaded("(1) Vendor 1"));
    for (int k = 1; k <= 7; ++k) runs += shaded("BAR-" + std::to_string(k));
    runs += shaded("(1) Vendor 1 Totals:");
    runs += shaded("(2) Vendor 2");
    for (int k = 1; k <= 6; ++k) runs += shaded("TWO-" + std::to_string(k));
    runs += shaded("(2) Vendor 2 Totals:");
    runs += shaded("Selected:");
    runs += shaded("Selected:", 1);
    EXPECT_EQ(runs, c.runs);
    if (c.noShading) {
      for (const auto& r : pages[0].records)
        EXPECT_FALSE(r.kind == report::RecordKind::Box && r.fill != 0xFF000000u) << "a box filled at " << r.x << "," << r.y;
    }
  }
}

// The preview opens on the aging's first page while the report is still being made (its later
// pages and its page count not known yet), then takes the whole report: every page numbered, the
// page count its own, the PDF the whole report's.
TEST_F(AgingWindows, ThePreviewShowsTheFirstPageBeforeTheReportIsWhole) {
  for (uint32_t v = 1; v <= 3; ++v) posted({.vendor = v});
  APLimitsRecord f = format();
  f.Overpayments = 1;   // "New Page for Each Vendor": three pages and the totals' page
  f.LimitID = save(f);
  ReportFilter = std::to_string(f.LimitID);
  const std::string pdf = (dir_ / "live.pdf").string();
  struct Seen {
    bool whole = true;
    int pages = 0;
    std::vector<std::string> captions, texts;
  } first, end;
  std::vector<std::vector<std::string>> pageTexts;
  report::setPreviewStartHook([&](report::PreviewControl& c) {
    first = {c.complete(), c.pageCount(), c.buttonCaptions(), c.pageTexts()};
  });
  report::setPreviewHook([&](report::PreviewControl& c) {
    end = {c.complete(), c.pageCount(), c.buttonCaptions(), c.pageTexts()};
    for (int k = 1; k <= c.pageCount(); ++k) {
      c.showPage(k);
      pageTexts.push_back(c.pageTexts());
    }
    c.press("Generate PDF File");
  });
  drv.onOpen("Generating Report", [](ui::Screen&) {});
  drv.answerFile(pdf);
  drv.answer(std::string("&No"));
  drv.onOpen("Please Wait...", [](ui::Screen&) {});
  PrintAPAgingStandard();
  report::setPreviewHook(nullptr);
  report::setPreviewStartHook(nullptr);

  EXPECT_FALSE(first.whole);
  EXPECT_EQ(first.pages, 1);
  std::string firstPage;
  for (const auto& t : first.texts) firstPage += t + "\n";
  expectAll(firstPage, {"Payables Standard Aging Report", "(1) Vendor 1", "Page:"});
  EXPECT_EQ(firstPage.find("Vendor 2"), std::string::npos) << firstPage;
  EXPECT_THAT(first.captions, ::testing::Contains("Cancel"));
  EXPECT_TRUE(end.whole);
  EXPECT_EQ(end.pages, 4);
  EXPECT_THAT(end.captions, ::testing::Not(::testing::Contains("Cancel")));
  ASSERT_EQ(pageTexts.size(), 4u);
  for (size_t k = 0; k < pageTexts.size(); ++k) {
    EXPECT_THAT(pageTexts[k], ::testing::Contains("Page:"));
    EXPECT_THAT(pageTexts[k], ::testing::Contains(std::to_string(k + 1))) << "page " << k + 1;
  }
  EXPECT_EQ(GlobalResponse, 1);
  const std::string text = twk_test::pdfText(pdf);
  size_t pages = 0;
  for (size_t at = text.find("Payables Standard Aging Report"); at != std::string::npos;
       at = text.find("Payables Standard Aging Report", at + 1))
    ++pages;
  EXPECT_EQ(pages, 4u) << text;
  expectAll(text, {"(3) Vendor 3", "Grand Totals this Report:"});
}

// Cancel in the preview while the aging is made stops the report: nothing more is made or output,
// no message, the run answers cancelled.
TEST_F(AgingWindows, CancelInThePreviewStopsTheReport) {
  for (uint32_t v = 1; v <= 3; ++v) posted({.vendor = v});
  APLimitsRecord f = format();
  f.Overpayments = 1;
  f.LimitID = save(f);
  ReportFilter = std::to_string(f.LimitID);
  int shown = 0, ended = 0;
  report::setPreviewStartHook([&](report::PreviewControl& c) {
    ++shown;
    c.press("Cancel");
  });
  report::setPreviewHook([](report::PreviewControl&) { ADD_FAILURE() << "the stopped report was previewed whole"; });
  report::setPageObserver([&](const std::string&, const std::vector<std::string>&) { ++ended; });
  drv.onOpen("Generating Report", [](ui::Screen&) {});
  PrintAPAgingStandard();
  report::setPreviewHook(nullptr);
  report::setPreviewStartHook(nullptr);
  report::setPageObserver(nullptr);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(ended, 0);   // the report never reached its end
  EXPECT_EQ(GlobalResponse, 2);
  EXPECT_EQ(PdfMe, 0);
  EXPECT_FALSE(showed("Nothing to")) << ::testing::PrintToString(drv.shown());
}

TEST_F(AgingWindows, AFormatNoLongerOnFileIsNamed) {
  posted({});
  drv.onOpen("Generating Report", [](ui::Screen&) {});
  drv.answer(1);
  ReportFilter = "4242";
  PrintAPAgingStandard();
  EXPECT_TRUE(showed("The report format 4242 is no longer on file.")) << ::testing::PrintToString(drv.shown());
}

// When the aging prints nothing, the preview's message says why: a format no longer on file is
// named; with every posted invoice paid nothing is open to age; with none posted the file is
// empty; else the format's limits left the invoices out. Each row adds its invoices to those of the
// rows before it.
TEST_F(AgingWindows, TheMessageOfAnEmptyAgingSaysWhy) {
  APLimitsRecord open = format();
  open.PayStatusPaid = 0;
  open.LimitID = save(open);
  APLimitsRecord elsewhere = format();
  elsewhere.SelectedVendors = 1;
  elsewhere.VendorFrom = elsewhere.VendorTo = 9;
  elsewhere.LimitID = save(elsewhere);
  struct Case {
    const char* what;
    std::function<void()> then;
    uint32_t limitId;   // 4242: no format of that number
    const char* said;
  };
  const Case cases[] = {
      {"nothing posted", [] {}, open.LimitID, "The primary file has no records!"},
      {"every invoice paid",
       [&] {
         posted({.vendor = 1, .status = "P"});
         posted({.vendor = 2, .status = "P"});
       },
       open.LimitID,
       "No invoice is open: every one of the 2 posted invoices is paid or voided, so the aging has nothing to list."},
      {"every invoice paid, the format gone", [] {}, 4242, "The report format 4242 is no longer on file."},
      {"an open invoice of another vendor", [&] { posted({.vendor = 1}); }, elsewhere.LimitID,
       "Your Limits have excluded all 3 records!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.then();
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    drv.answer(1);
    ReportFilter = std::to_string(c.limitId);
    const size_t before = drv.shown().size();
    PrintAPAgingStandard();
    ASSERT_GT(drv.shown().size(), before);
    const std::string last = drv.shown().back();
    EXPECT_NE(last.find(c.said), std::string::npos) << ::testing::PrintToString(drv.shown());
    for (const char* other : {"no longer on file", "No invoice is open", "Your Limits", "no records"})
      if (std::string(c.said).find(other) == std::string::npos) {
        EXPECT_EQ(last.find(other), std::string::npos) << other;
      }
  }
}

// A format's due-date preset sets its range from the run's day: the report lists the invoices due
// in that range, whatever range an earlier run stored, and the new range is stored with the format.
TEST_F(AgingWindows, ADuePresetSetsTheRangeFromTheRunsDayAndIsStored) {
  posted({.vendor = 1, .due = -45, .number = "LATE-45"});
  posted({.vendor = 1, .due = -5, .number = "LATE-5"});
  APLimitsRecord f = format();
  f.PayStatusPaid = 0;
  f.SelectedDates = 1;
  f.DateLimitType = "D";
  f.LabelFormat = "31-60";
  f.DateFrom = kToday - 10;   // an earlier run's range
  f.DateTo = kToday;
  f.LimitID = save(f);
  const std::string pdf = (dir_ / "preset.pdf").string();
  expectPdf(pdf);
  ReportFilter = std::to_string(f.LimitID);
  PrintAPAgingStandard();
  const std::string text = twk_test::pdfText(pdf);
  expectAll(text, {"LATE-45", "Open Invoices:"});
  EXPECT_EQ(text.find("LATE-5"), std::string::npos) << text;
  // without paid invoices in the format, the printed totals carry no paid row either
  EXPECT_EQ(text.find("Paid Invoices:"), std::string::npos) << text;
  EXPECT_EQ(text.find("Total Paid:"), std::string::npos) << text;
  const APLimitsRecord s = stored(f.LimitID);
  EXPECT_EQ(s.DateFrom, kToday - 60);
  EXPECT_EQ(s.DateTo, kToday - 31);
  // without paid invoices in the format, the export's totals carry no paid row
  const std::string exported = exportOf((dir_ / "preset.txt").string(), [] { PrintAPAgingStandard(); });
  EXPECT_EQ(exported.rfind("Quarry Road Builders\r\nPayables Standard Aging Report\r\n\r\n\r\n", 0), 0u) << exported;
  EXPECT_EQ(exported.find("Payables Standard Aging Report"), exported.rfind("Payables Standard Aging Report")) << "one heading";
  expectAll(exported, {"LATE-45", "\tOpen Invoices:\t"});
  EXPECT_EQ(exported.find("Paid Invoices:"), std::string::npos) << exported;
  EXPECT_EQ(exported.find("Total Paid:"), std::string::npos) << exported;
}

// A format whose limits fill the footer prints each of its twelve limit lines there, the first
// nine also under "Report Parameters:" at the end of the export, in their order.
TEST_F(AgingWindows, AFormatOfTwelveLimitsPrintsEachInTheFooter) {
  posted({.vendor = 1, .due = -5, .job = "J1", .number = "LIMITED-1"});
  APLimitsRecord f = format();
  f.ReportTitle = "Twelve limits";
  f.SelectedVendors = 1;
  f.VendorFrom = 1;
  f.VendorTo = 9;
  f.JobNonJob = "J";
  f.SelectedJobs = 1;
  f.JobFrom = f.JobTo = "J1";
  f.SelectedFP = 1;
  f.FPFrom = rt::Decimal(0);
  f.FPTo = rt::Decimal(999);
  f.SelectedDates = 1;
  f.DateLimitType = "D";
  f.LabelFormat = "User";
  f.DateFrom = kToday - 400;
  f.DateTo = kToday + 400;
  f.DuplicateNumber = 1;
  f.LienCPFilename = "0";
  f.LienUPFilename = "9999";
  f.InvoiceType = "T";
  f.PayStatusAsOf = 1;
  f.RetentionInAging = 1;
  f.SelectedCostCodes = 1;
  f.LimitID = save(f);
  const std::vector<std::string> limits = an::agingLimitLines(f, {});
  ASSERT_EQ(limits.size(), 12u) << ::testing::PrintToString(limits);
  ReportFilter = std::to_string(f.LimitID);
  const std::string exported = exportOf((dir_ / "limits.txt").string(), [] { PrintAPAgingStandard(); });
  const std::string pdf = (dir_ / "limits.pdf").string();
  expectPdf(pdf);
  PrintAPAgingStandard();
  const std::string text = twk_test::pdfText(pdf);
  expectAll(text, {"LIMITED-1"});
  for (const std::string& l : limits) EXPECT_NE(text.find(l), std::string::npos) << l << "\n" << text;
  std::string parameters = "Report Parameters:";
  for (size_t i = 0; i < 9; ++i) parameters += "\r\n" + limits[i];
  EXPECT_NE(exported.find(parameters), std::string::npos) << exported;
}

TEST_F(AgingWindows, AJobManagerSeesOnlyHisJobs) {
  PREmpRecord e;
  e.EmployeeID = 42;
  e.Name = "Dana Foreman";
  e.ProjectManager = 1;
  put("PREmp", e);
  JCManagerRecord m;
  m.RecordID = 1;
  m.JobID = "J1";
  m.EmployeeID = 42;
  put("JCManager", m);
  {
    db::Buffer<UserFileRecord> b("UserFile");
    db::Access<UserFileRecord> acc(b);
    b.UserID = "ANN";
    ASSERT_EQ(acc.Fetch(UserFileRecord::KeyUserID), db::Level::Benign);
    b.EmployeeID = 42;
    b.Options = "0000000000001";   // switch 12 "0": limited to his jobs; switch 13 "1": with the notice
    ASSERT_EQ(acc.Update(), db::Level::Benign);
  }
  const uint32_t mine = posted({.job = "J1", .number = "MINE-1"});
  posted({.job = "J2", .number = "THEIRS-2"});
  posted({.number = "NOJOB-3"});
  APLimitsRecord f = format();
  f.RetentionInApprovedAmount = 1;   // "Include Aging by Vendor"
  f.LimitID = save(f);
  const std::string pdf = (dir_ / "manager.pdf").string();
  drv.answer(1);   // the job cost notice
  expectPdf(pdf);
  APL = f;
  PRINTAPAGINGSERVER();
  EXPECT_TRUE(showed("Job Manager"));
  const std::string text = twk_test::pdfText(pdf);
  expectAll(text, {"MINE-1", "NOJOB-3", "Jobs managed by Dana Foreman only", "Vendor Totals:", "Open Invoices:",
                   "Paid Invoices:", "Total Paid:"});
  EXPECT_EQ(text.find("THEIRS-2"), std::string::npos) << text;

  // his co-payee report: its footer names him as well
  pendingPayment(mine, 4000, 0, 0, "7301", kToday - 3, 2);   // made out jointly to vendor 2
  postHandPayments(kToday - 3);
  booksAgree("joint check posted");
  APLimitsRecord co = format();
  co.ReportFormat = "Co";
  co.LimitID = save(co);
  APL = co;
  drv.answer(1);   // the job cost notice
  const std::string coText = exportOf((dir_ / "manager-copay.txt").string(), [] { PRINTAPAGINGSERVER(); });
  expectAll(coText, {"Co-Payee Report", "MINE-1", "Jobs managed by Dana Foreman only"});
}

// A format saved with Job / Non-Job, a job range, a job test, an invoice type, a vendor type and
// separate reports by job while the company kept job cost: once job cost is turned off its form
// shows none of them, so none applies. Every report format lists every invoice (the co-payee report
// every joint payment), the cash projection counts every invoice, and no limit line names a job,
// an invoice type or a vendor type.
TEST_F(AgingWindows, WithoutJobCostTheJobAndTypeChoicesOfAFormatPlayNoPart) {
  const uint32_t ofJob = posted({.vendor = 1, .approved = 10000, .job = "J1", .number = "JOB-1"});
  const uint32_t noJob = posted({.vendor = 2, .approved = 20000, .number = "PLAIN-2"});
  const uint32_t sub = posted({.vendor = 3, .approved = 30000, .type = "S"});
  pendingPayment(ofJob, 4000, 0, 0, "7101", kToday - 3, 3);   // made out jointly to vendor 3
  postHandPayments(kToday - 3);
  pendingPayment(noJob, 5000, 0, 0, "7102", kToday - 3, 3);
  postHandPayments(kToday - 3);
  booksAgree("joint checks posted");
  const std::string numbers[] = {"JOB-1", "PLAIN-2", rt::clip(postedId(sub).InvoiceNo.str())};

  APLimitsRecord f = format();
  f.ReportTitle = "Harbour payables";
  f.JobNonJob = "J";
  f.SelectedJobs = 1;
  f.JobFrom = f.JobTo = "J9";
  f.InvoiceType = "T";
  f.PrintOrder = "S";
  f.SeparateByJob = 1;
  f.RetentionInAging = 1;
  f.LimitID = save(f);
  pick(f.LimitID, "JCHeaderUD", 0, "1=NOPE");
  ReportFilter = std::to_string(f.LimitID);
  EXPECT_EQ(an::buildProjection(stored(f.LimitID), kToday).back().byDueRunning, 0) << "with job cost the choices apply";

  twk_test::setCompanyModes(false, false);
  ASSERT_EQ(GENERIC, 1);
  const an::Cents all = an::buildProjection(format(), kToday).back().byDueRunning;
  EXPECT_GT(all, 0);
  EXPECT_EQ(an::buildProjection(stored(f.LimitID), kToday).back().byDueRunning, all);
  struct Case {
    const char* code;
    bool invoices;   // the format lists invoices (not only vendors)
  };
  for (const Case c : {Case{"St", true}, {"De", true}, {"Ag", true}, {"Su", false}, {"To", false}, {"Co", false}}) {
    SCOPED_TRACE(c.code);
    APLimitsRecord g = stored(f.LimitID);
    g.ReportFormat = c.code;
    db::Buffer<APLimitsRecord> b("APLimits");
    db::Access<APLimitsRecord> a(b);
    b.LimitID = f.LimitID;
    ASSERT_EQ(a.Fetch(APLimitsRecord::KeyLimitID), db::Level::Benign);
    b.ReportFormat = c.code;
    ASSERT_EQ(a.Update(), db::Level::Benign);
    APL = b.rec();
    const std::string text = exportOf((dir_ / (std::string(c.code) + ".txt")).string(), [] { PRINTAPAGINGSERVER(); });
    EXPECT_NE(text.find("Harbour payables"), std::string::npos) << text;
    if (std::string(c.code) == "Co") {
      expectAll(text, {"JOB-1", "PLAIN-2"});
    } else if (c.invoices) {
      for (const std::string& n : numbers) EXPECT_NE(text.find(n), std::string::npos) << n << "\n" << text;
    } else if (std::string(c.code) == "Su") {
      expectAll(text, {"Vendor 1", "Vendor 2", "Vendor 3"});
    } else {   // the three invoices less the two joint checks
      expectAll(text, {"Gross Due:\t510.00", "Net Due:\t510.00"});
    }
    const std::string parameters = text.substr(std::min(text.size(), text.find("Report Parameters:")));
    for (const char* word : {"Job", "job", "Trade invoices", "Subcontractors", "Retention"})
      EXPECT_EQ(parameters.find(word), std::string::npos) << word << "\n" << parameters;
  }
  // the co-payee report's page without job cost: no "Job ID" heading (the format of the last case)
  {
    ASSERT_EQ(rt::clip(APL.ReportFormat.str()), "Co");
    const std::string pdf = (dir_ / "co-without-jobs.pdf").string();
    expectPdf(pdf);
    PRINTAPAGINGSERVER();
    const std::string text = twk_test::pdfText(pdf);
    expectAll(text, {"Co-Payee Report", "Original Vendor", "JOB-1"});
    EXPECT_EQ(text.find("Job ID"), std::string::npos) << text;
  }
  // the standard report's page without job cost: no "Job" and no "Retainage" column heading
  {
    ReportFilter = std::to_string(f.LimitID);
    const std::string pdf = (dir_ / "standard-without-jobs.pdf").string();
    expectPdf(pdf);
    PrintAPAgingStandard();
    const std::string text = twk_test::pdfText(pdf);
    expectAll(text, {"Payables Standard Aging Report", "Invoice Number", "PLAIN-2"});
    for (const auto& w : twk_test::pdfWords(pdf))
      for (const char* hidden : {"Job", "Retainage"}) EXPECT_NE(w.text, hidden) << text;
  }
  twk_test::setCompanyModes(false, true);
}

// On the standard report's printed page each figure stands under its own heading: an invoice's
// amount, retainage, discount, fiscal period and reference right-aligned under theirs, its invoice
// date under "Date"; a vendor's totals without the aging under the amount, retainage and discount
// columns with the gross beside its label; with the aging by vendor, the paid row under the aging's
// columns and the total paid beside its label. The figures are the report's own, all different, so
// a figure in another's place shows.
TEST_F(AgingWindows, OnTheStandardPageEachFigureStandsUnderItsHeading) {
  // without a job the number reaches over the job column: a long one prints whole on its one line
  // (posted after another: its reference is not its fiscal period's number)
  const uint32_t settled = posted({.vendor = 1, .approved = 90000, .due = -70, .number = "PLACE-2"});
  const uint32_t held = posted({.vendor = 1, .approved = 1234567, .due = -45, .retention = 45600, .discount = 7800,
                                .discountExpires = 10, .number = "PLACE-0001-WITHOUT-ANY-JOB"});
  paid(settled, 90000, "701", 3);
  auto amount = [](long long c) {
    const std::string t = rt::Picture("@n-19.2").format(rt::Decimal::fromScaled(c, 2));
    return t.substr(std::min(t.find_first_not_of(' '), t.size()));
  };
  for (const bool agingByVendor : {false, true}) {
    SCOPED_TRACE(agingByVendor ? "aging by vendor" : "vendor totals");
    APLimitsRecord f = format();
    f.ReportTitle = "Placed";
    f.RetentionInApprovedAmount = agingByVendor;   // "Include Aging by Vendor"
    f.LimitID = save(f);
    const an::StandardReport standard = an::buildStandard(f, select(f), kToday);
    ASSERT_EQ(standard.sections.size(), 1u);
    ASSERT_EQ(standard.sections[0].vendors.size(), 1u);
    const an::StandardVendor& v = standard.sections[0].vendors[0];
    const an::StandardLine* line = nullptr;
    for (const auto& l : v.lines)
      if (l.invoiceId == held) line = &l;
    ASSERT_NE(line, nullptr);
    ASSERT_EQ((std::set<long long>{line->amount, line->retainage, line->discount}).size(), 3u);
    ReportFilter = std::to_string(f.LimitID);
    const std::string pdf = (dir_ / (agingByVendor ? "placed-aging.pdf" : "placed.pdf")).string();
    expectPdf(pdf);
    PrintAPAgingStandard();
    const auto words = twk_test::pdfWords(pdf);
    ASSERT_FALSE(words.empty());
    auto word = [&](const char* text, const char* before = nullptr) -> const twk_test::PdfWord* {
      for (size_t i = 0; i < words.size(); ++i)
        if (words[i].text == text && (!before || (i > 0 && words[i - 1].text == before))) return &words[i];
      return nullptr;
    };
    // the word on `row`'s line whose right (or left) edge is at `edge`
    auto onRowOf = [&](const twk_test::PdfWord* row, double edge, bool left = false) {
      if (row)
        for (const auto& w : words)
          if (&w != row && w.page == row->page && std::abs(w.y0 - row->y0) < 2 && std::abs((left ? w.x0 : w.x1) - edge) < 2)
            return w.text;
      return std::string("(nothing)");
    };
    auto beside = [&](const twk_test::PdfWord* label) {
      const twk_test::PdfWord* best = nullptr;
      for (const auto& w : words)
        if (label && w.page == label->page && std::abs(w.y0 - label->y0) < 2 && w.x0 > label->x1 && (!best || w.x0 < best->x0)) best = &w;
      return best ? best->text : std::string("(nothing)");
    };
    // the headings: "Amount" left of "Retainage" is the invoice amount's, right of it the discount's
    const twk_test::PdfWord* retainage = word("Retainage");
    ASSERT_NE(retainage, nullptr);
    const twk_test::PdfWord *amountHead = nullptr, *discountHead = nullptr;
    for (const auto& w : words)
      if (w.text == "Amount" && w.page == retainage->page && std::abs(w.y0 - retainage->y0) < 2)
        (w.x1 < retainage->x0 ? amountHead : discountHead) = &w;
    ASSERT_NE(amountHead, nullptr);
    ASSERT_NE(discountHead, nullptr);
    const twk_test::PdfWord* period = word("Period");
    const twk_test::PdfWord* ref = word("Ref");
    ASSERT_TRUE(period && ref);
    // the two-line headings: "Fiscal" over "Period", "Discount" over the discount's "Amount"
    const twk_test::PdfWord* fiscal = word("Fiscal");
    ASSERT_NE(fiscal, nullptr);
    EXPECT_NEAR(fiscal->x1, period->x1, 2);
    EXPECT_LT(fiscal->y1, period->y0 + 1);
    const twk_test::PdfWord* date = nullptr;   // the invoice date's "Date", left of "Due Date / Paid"
    for (const auto& w : words)
      if (w.text == "Date" && w.page == period->page && std::abs(w.y0 - period->y0) < 2 && (!date || w.x0 < date->x0)) date = &w;
    ASSERT_NE(date, nullptr);
    const twk_test::PdfWord* row = word("PLACE-0001-WITHOUT-ANY-JOB");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(onRowOf(row, amountHead->x1), amount(line->amount));
    EXPECT_EQ(onRowOf(row, retainage->x1), amount(line->retainage));
    EXPECT_EQ(onRowOf(row, discountHead->x1), amount(line->discount));
    EXPECT_EQ(onRowOf(row, period->x1), std::to_string(line->fp));
    EXPECT_EQ(onRowOf(row, ref->x1), std::to_string(held));
    EXPECT_EQ(onRowOf(row, date->x0, true), rt::clip(rt::format((long long)line->invoiceDate, "@d01")));
    EXPECT_NE(long(line->fp), long(held)) << "the period and the reference differ, so one in the other's place shows";
    // its type from the left edge of "Type"; its discount's expiry printed once, under "Expires"
    const twk_test::PdfWord* typeHead = word("Type");
    const twk_test::PdfWord* expiresHead = word("Expires");
    ASSERT_TRUE(typeHead && expiresHead);
    EXPECT_EQ(onRowOf(row, typeHead->x0, true), line->type);
    EXPECT_EQ(onRowOf(row, expiresHead->x0, true), line->expiry);
    EXPECT_EQ(std::count_if(words.begin(), words.end(), [&](const twk_test::PdfWord& w) {
                return w.page == row->page && std::abs(w.y0 - row->y0) < 2 && w.text == line->expiry;
              }), 1);
    // the export: the invoice's figures in their columns, and the vendor's totals
    const std::string exported = exportOf((dir_ / (agingByVendor ? "placed-aging.txt" : "placed.txt")).string(),
                                          [] { PrintAPAgingStandard(); });
    EXPECT_NE(exported.find("\r\nPLACE-0001-WITHOUT-ANY-JOB\t\t" + an::exportedDate(line->invoiceDate) + "\t" +
                            std::to_string(line->fp) + "\t" + an::exported(line->amount) + "\t" + an::exported(line->retainage) +
                            "\t" + an::exported(line->discount) + "\t"),
              std::string::npos)
        << exported;
    if (!agingByVendor) {
      EXPECT_NE(exported.find("\r\n" + v.totalText() + "\t\t\t\t" + an::exported(v.amountTotal) + "\t" +
                              an::exported(v.retentionTotal) + "\t" + an::exported(v.discountTotal) + "\t\tTotal Gross:\t" +
                              an::exported(v.amountTotal + v.retentionTotal) + "\r\n"),
                std::string::npos)
          << exported;
    }
    if (!agingByVendor) {
      const twk_test::PdfWord* totals = word("Totals:", "1");   // "(1) Vendor 1 Totals:"
      ASSERT_NE(totals, nullptr);
      EXPECT_EQ(onRowOf(totals, amountHead->x1), amount(v.amountTotal));
      EXPECT_EQ(onRowOf(totals, retainage->x1), amount(v.retentionTotal));
      EXPECT_EQ(onRowOf(totals, discountHead->x1), amount(v.discountTotal));
      EXPECT_EQ(beside(word("Gross:", "Total")), amount(v.amountTotal + v.retentionTotal));
      continue;
    }
    // the vendor's aging block: its paid row under the aging's captions, its total paid beside its label
    const twk_test::PdfWord* paidRow = word("Invoices:", "Paid");
    ASSERT_NE(paidRow, nullptr);
    const twk_test::PdfWord* captions[5] = {word("Current"), word("days", "30"), word("days", "60"), word("days", "90"),
                                            word("90", "over")};
    for (int i = 0; i < 5; ++i) {
      ASSERT_NE(captions[i], nullptr) << i;
      EXPECT_EQ(onRowOf(paidRow, captions[i]->x1), amount(v.group.paid[i])) << "column " << i;
    }
    EXPECT_EQ(beside(word("Paid:", "Total")), amount(v.group.totalPaid));
    EXPECT_NE(v.group.totalPaid, v.group.netDue);
  }
}

// An invoice's reason prints on the line under it, under a one-line invoice's line and under a
// two-line invoice's columns, and in the export on the line after the invoice's; under an invoice
// without one, nothing. With the aging by vendor, the vendor's aging block is followed by one empty
// export line; with nothing selected, no "Selected:" line.
TEST_F(AgingWindows, AReasonPrintsUnderItsInvoiceAndNothingUnderOneWithout) {
  const std::string longPlain = "RSN-LONG-NUMBER-WITHOUT-REASON";   // over 26 characters: two lines
  const std::string longDisputed = "RSN-LONG-NUMBER-WITH-A-DISPUTE";
  posted({.number = "RSN-A"});
  posted({.number = "RSN-B"});
  posted({.number = longPlain.c_str()});
  posted({.number = "RSN-C"});
  posted({.number = "RSN-D", .disputed = "Short shipped"});
  posted({.number = longDisputed.c_str(), .disputed = "Wrong colour"});
  posted({.number = "RSN-E"});
  voided(posted({.number = "RSN-V"}));   // its void reason under its payment information
  posted({.discount = 100, .discountExpires = -1, .number = "RSN-X"});   // its discount ended: marked "X"
  posted({.vendor = 2, .number = "RSN-Z"});
  APLimitsRecord f = format();
  f.ReportTitle = "Reasons";
  f.RetentionInApprovedAmount = 1;   // "Include Aging by Vendor"
  f.LimitID = save(f);
  ReportFilter = std::to_string(f.LimitID);
  const std::string pdf = (dir_ / "reasons.pdf").string();
  expectPdf(pdf);
  PrintAPAgingStandard();
  const auto words = twk_test::pdfWords(pdf);
  auto top = [&](const std::string& text) {
    for (const auto& w : words)
      if (w.text == text) return w.y0;
    ADD_FAILURE() << "not printed: " << text;
    return -1000.0;
  };
  const double pitch = top("RSN-B") - top("RSN-A");
  ASSERT_GT(pitch, 0);
  struct Below { std::string upper, lower; int lines; };
  for (const Below& b : {Below{longPlain, "RSN-C", 2}, Below{"RSN-C", "RSN-D", 1}, Below{"RSN-D", "shipped", 1},
                         Below{"shipped", longDisputed, 1}, Below{longDisputed, "colour", 2}, Below{"colour", "RSN-E", 1}})
    EXPECT_NEAR(top(b.lower) - top(b.upper), b.lines * pitch, 1) << b.lower << " under " << b.upper;
  EXPECT_EQ(twk_test::pdfText(pdf).find("Selected:"), std::string::npos);
  EXPECT_NE(twk_test::pdfText(pdf).find("Reason: entered twice"), std::string::npos) << twk_test::pdfText(pdf);
  bool marked = false;
  for (const auto& w : words)
    if (w.text == "X" && std::abs(w.y0 - top("RSN-X")) < 2) marked = true;
  EXPECT_TRUE(marked) << twk_test::pdfText(pdf);

  const std::string exported = exportOf((dir_ / "reasons.txt").string(), [] { PrintAPAgingStandard(); });
  std::vector<std::string> lines;
  for (size_t at = 0; at < exported.size();) {
    const size_t end = std::min(exported.find("\r\n", at), exported.size());
    lines.push_back(exported.substr(at, end - at));
    at = end + 2;
  }
  // the line `k` lines after the first one starting with `start`
  auto after = [&](const std::string& start, size_t k) {
    for (size_t i = 0; i + k < lines.size(); ++i)
      if (lines[i].rfind(start, 0) == 0) return lines[i + k];
    return std::string("(no line)");
  };
  EXPECT_EQ(after("RSN-A\t", 1).rfind("RSN-B\t", 0), 0u) << exported;
  EXPECT_EQ(after(longPlain, 2).rfind("RSN-C\t", 0), 0u) << exported;
  EXPECT_EQ(after("RSN-D\t", 1), "\t\t\t\t\tShort shipped") << exported;
  EXPECT_EQ(after(longDisputed, 2), "\t\t\t\t\tWrong colour") << exported;
  EXPECT_EQ(after(longDisputed, 3).rfind("RSN-E\t", 0), 0u) << exported;
  // vendor 1's aging block, one empty line, vendor 2's heading
  EXPECT_EQ(after("(2) Vendor 2", 0).rfind("(2) Vendor 2", 0), 0u) << exported;
  for (size_t i = 2; i < lines.size(); ++i)
    if (lines[i].rfind("(2) Vendor 2", 0) == 0) {
      EXPECT_EQ(lines[i - 1], "") << exported;
      EXPECT_NE(lines[i - 2].find("\tNet Due:\t"), std::string::npos) << exported;
    }
  EXPECT_EQ(exported.find("Selected:"), std::string::npos) << exported;
}

// A co-payee's payments of several invoices: each row prints its own payment's vendor, invoice and
// check, on the page as in the export.
TEST_F(AgingWindows, EachCoPayeeRowPrintsItsOwnPayment) {
  const uint32_t first = posted({.vendor = 1, .approved = 20000, .number = "JT-A"});
  const uint32_t second = posted({.vendor = 2, .approved = 30000, .number = "JT-B"});
  const uint32_t third = posted({.vendor = 1, .approved = 200000, .number = "JT-C"});
  for (const auto& [invoice, check, amount, coPayee] : {std::tuple{first, "8001", 15000LL, 3u}, std::tuple{second, "8002", 25000LL, 3u},
                                                        std::tuple{third, "8003", 123456LL, 2u}}) {
    pendingPayment(invoice, amount, 0, 0, check, kToday - 3, coPayee);
    postHandPayments(kToday - 3);
    booksAgree(std::string("check ") + check + " posted");
  }
  APLimitsRecord f = format();
  f.ReportFormat = "Co";
  f.LimitID = save(f);
  const std::string pdf = (dir_ / "rows.pdf").string();
  expectPdf(pdf);
  APL = f;
  PRINTAPAGINGSERVER();
  const std::string text = twk_test::pdfText(pdf);
  auto lineOf = [&](const std::string& check) {
    std::istringstream lines(text);
    for (std::string l; std::getline(lines, l);)
      if (l.find(" " + check + " ") != std::string::npos) return l;
    return std::string("(no line of check ") + check + ")";
  };
  struct Row { const char* check; const char* vendor; const char* invoice; const char* amount; };
  for (const Row& r : {Row{"8001", "(1) Vendor 1", "JT-A", "150.00"}, Row{"8002", "(2) Vendor 2", "JT-B", "250.00"},
                       Row{"8003", "(1) Vendor 1", "JT-C", "1,234.56"}}) {
    const std::string line = lineOf(r.check);
    for (const char* want : {r.vendor, r.invoice, r.amount}) EXPECT_NE(line.find(want), std::string::npos) << want << "\n" << line;
  }
  // run by its name with no job manager, an employee another window read still in the employee
  // buffer: the footer names no manager
  PREmpRecord e;
  e.EmployeeID = 42;
  e.Name = "Dana Foreman";
  put("PREmp", e);
  PRE.EmployeeID = 42;
  ASSERT_EQ(Access_PREmp.TryFetch(PREmpRecord::KeyEmployeeID), db::Level::Benign);
  ASSERT_EQ(an::Aging().jobManager, 0u);
  ReportFilter = std::to_string(f.LimitID);
  const std::string exported = exportOf((dir_ / "rows.txt").string(), [] { PrintAPCoPay(); });
  expectAll(exported, {"\t(1) Vendor 1\t\tJT-A\t", "\t8001\t", "\t150.00\r\n", "\t(2) Vendor 2\t\tJT-B\t", "\t8002\t",
                       "\t250.00\r\n", "Vendor Total:\t400.00", "Report Parameters:"});
  EXPECT_EQ(exported.find("Jobs managed by"), std::string::npos) << exported;
}

}  // namespace
}  // namespace analysis_test
