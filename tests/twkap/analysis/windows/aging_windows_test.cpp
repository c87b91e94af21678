// The aging dispatcher and the standard aging report, run as the user runs them: the ready-to-pay
// listing from the payment selection window, and saved formats handed to the dispatcher.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "../fixture.h"
#include "command.h"
#include "twkap/analysis/windows/analysis_windows.h"
#include "twkap/payments/pay_limits.h"
#include "twkap/payments/windows/payment_windows.h"
#include "twkap/windows/exports.h"
#include "ui/driver.h"

namespace analysis_test {
namespace {

const bool offscreen = [] { return ::setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0; }();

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
  bool showed(const std::string& text) const {
    for (const auto& s : drv.shown())
      if (s.find(text) != std::string::npos) return true;
    return false;
  }
  static void expectAll(const std::string& text, std::initializer_list<const char*> want) {
    for (const char* w : want) EXPECT_NE(text.find(w), std::string::npos) << w << "\n" << text;
  }
  ui::Driver drv;
};

TEST_F(AgingWindows, ExportedByNameOnNoMenu) {
  int found = 0;
  for (const auto& p : exportedProcedures())
    if (p.name == "PRINTAPAGINGSERVER" || p.name == "PrintAPAgingStandard" || p.name == "PrintCashReq") {
      ++found;
      EXPECT_TRUE(p.group.empty()) << p.name;
    }
  EXPECT_EQ(found, 3);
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
                   "RDY-200", "RDY-300", "Selected (Pay: 40.00)", "Selected (Pay: 70.00)", "(-45 days)",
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

  // a format not built yet says so; the projection is built from the chosen format and printed
  const std::string pdf = (dir_ / "projection.pdf").string();
  drv.answer(1);
  drv.onOpen("Creating Cash Projections", [](ui::Screen&) {});
  expectPdf(pdf);
  APL = f;
  ReportFilter = "";
  PRINTAPAGINGSERVER();
  EXPECT_TRUE(showed("The detail aging format is not available yet.")) << ::testing::PrintToString(drv.shown());
  const std::string text = twk_test::pdfText(pdf);
  expectAll(text, {"Payables Projection", "Quarry Road Builders", "Days Until", "By Due Date", "On Discount Date",
                   "Float Period", "OVER 90", "OVERDUE", "6/18/26", "5 WEEKS", "51 WEEKS", "FUTURE", "100.00"});
  ASSERT_EQ(an::ProjectionQueue().size(), 82u);
  EXPECT_EQ(an::ProjectionQueue()[6].byDue, 10000);
  EXPECT_EQ(an::ProjectionQueue().back().byDueRunning, 10000);
  EXPECT_EQ(ReportFilter.str(), std::to_string(f.LimitID));
  EXPECT_EQ(APL.LimitID, f.LimitID);
  EXPECT_EQ(rt::clip(PDFFileName.str()), dir_.string() + "/Aging Report.pdf");

  // a blank code without the projection prints nothing and asks nothing
  const size_t before = drv.shown().size();
  APLimitsRecord blank = format();
  blank.ReportFormat = "";
  blank.LimitID = save(blank);
  APL = blank;
  PRINTAPAGINGSERVER();
  EXPECT_EQ(drv.shown().size(), before);
}

TEST_F(AgingWindows, JobSectionsInsurancePaymentsAndTheExport) {
  JCHeaderRecord j;
  j.JobID = "J1";
  j.JobName = "Harbor Street";
  put("JCHeader", j);
  {
    db::Buffer<APVendorRecord> b("APVendor");
    db::Access<APVendorRecord> a(b);
    b.VendorID = 1;
    ASSERT_EQ(a.Fetch(APVendorRecord::KeyVendorID), db::Level::Benign);
    b.LiabFile = 1;
    b.LiabCarrier = "Cove Mutual";
    b.LiabPolicy = "GL-778";
    b.LiabCoverage = centsAmount(100000000);
    b.LiabCompliance = "C";
    ASSERT_EQ(a.Update(), db::Level::Benign);
  }
  ExpireRecord e;
  e.RecordID = 1;
  e.VendorID = 1;
  e.Certificate = 1;
  e.Document = "Umbrella";
  e.Carrier = "North Shore";
  e.Compliance = "W";
  put("Expire", e);
  const uint32_t paidInFull = posted({.approved = 30000, .status = "P", .job = "J1", .number = "LONG-INVOICE-NUMBER-0001"});
  paid(paidInFull, 20000, "501", 20);
  paid(paidInFull, 10000, "502", 10);
  posted({.approved = 4400, .due = -75, .retention = 400, .number = "NJ-1"});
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
                   "Umbrella", "Compliant with waiver(s) applied", "Paid Invoices:", "(-2 months)", "40.00",
                   "Format: By job"});
  EXPECT_EQ(ReportFilter.str(), std::to_string(f.LimitID));

  // the same report exported: tab-separated lines with the report's parameters at the end
  const std::string txt = (dir_ / "jobs.txt").string();
  drv.onOpen("Generating Report", [](ui::Screen&) {});
  drv.answer(std::string("Export This Report"));
  drv.answerFile(txt);
  PrintAPAgingStandard();
  std::ifstream in(txt);
  std::stringstream all;
  all << in.rdbuf();
  expectAll(all.str(), {"Quarry Road Builders\r\nPayables Standard Aging Report\r\nNon-Job Entries\r\n",
                        "Invoice Number\tJob ID\tDate\tPeriod\tAmount\tRetainage\tAmount\tExpires\tDue/Paid\tType\tPayment Information\tRef",
                        "LONG-INVOICE-NUMBER-0001\r\n\tJ1\t", "\tPaid\tTrade\t", "\tGrand Totals this Report:\t",
                        "\tInsurance Type\t\tCarrier", "Report Parameters:\r\nFormat: By job"});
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
}

TEST_F(AgingWindows, AFormatNoLongerOnFileIsNamed) {
  posted({});
  drv.onOpen("Generating Report", [](ui::Screen&) {});
  drv.answer(1);
  ReportFilter = "4242";
  PrintAPAgingStandard();
  EXPECT_TRUE(showed("The report format 4242 is no longer on file.")) << ::testing::PrintToString(drv.shown());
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
  posted({.job = "J1", .number = "MINE-1"});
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
}

}  // namespace
}  // namespace analysis_test
