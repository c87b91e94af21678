// The proof listing and the tax reports as the user runs them: from the invoice batch list and the
// saved-format lists, through the report frame to PDF and export, and the saved-format forms.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "../fixture.h"
#include "command.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/proof_listing/windows/proof_windows.h"
#include "twkap/windows/exports.h"
#include "ui/driver.h"

namespace proof_test {
namespace {

const bool offscreen = [] { return ::setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0; }();

class ProofWindows : public ProofCompany {
 protected:
  void SetUp() override {
    ASSERT_TRUE(offscreen);
    ProofCompany::SetUp();
    CompanyName = "Quarry Road Builders";
    DataPath = dir_.string();
    GLO.PrintPreview = 1;
    GLO.PreviewZoom = 2;
    GlobalReportLimit = 0;
    GlobalRequest = GlobalResponse = 0;
    PreserveWindowLocations = 0;
  }
  void TearDown() override {
    for (const auto& f : drv.failures()) ADD_FAILURE() << f;
    EXPECT_EQ(drv.pendingHandlers(), 0) << "a window of the test never opened";
    ProofCompany::TearDown();
  }
  void expectPdf(const std::string& pdf) {
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    drv.answer(std::string("Generate PDF File"));
    drv.answerFile(pdf);
    drv.answer(std::string("&No"));
    drv.onOpen("Please Wait...", [](ui::Screen&) {});
  }
  void expectExport(const std::string& path) {
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    drv.answer(std::string("Export This Report"));
    drv.answerFile(path);
  }
  static std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  static void expectAll(const std::string& text, std::initializer_list<const char*> want) {
    for (const char* w : want) EXPECT_NE(text.find(w), std::string::npos) << w << "\n" << text;
  }
  uint32_t saved(APLimitsRecord f, const char* title) {
    f.ReportTitle = title;
    std::string error;
    EXPECT_TRUE(pr::saveFormat(f, nullptr, error)) << error;
    return f.LimitID;
  }
  bool showed(const std::string& text) const {
    for (const auto& s : drv.shown())
      if (s.find(text) != std::string::npos) return true;
    return false;
  }
  ui::Driver drv;
};

TEST_F(ProofWindows, ProofListingOfTheTaggedBatchFromTheBatchList) {
  trade(1, 1, "INV-77", {10000, 2500}, 500);
  trade(1, 2, "INV-77", {40000});    // another vendor's number: no warning
  trade(2, 1, "INV-77", {999});      // vendor 1's number again, in batch 2
  saved(format(true, true, false), "Before posting");
  const std::string pdf = (dir_ / "proof.pdf").string();
  drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& s) {
    s.select("?BROWSE:1", 1);
    s.press("?DASTAG");
    s.press("?PROOFLIST");
    s.close();
  });
  drv.onOpen("Invoice Proof Listing", [&](ui::Screen& s) {
    EXPECT_EQ(s.rows("?Browse:1").size(), 1u);
    expectPdf(pdf);
    s.select("?Browse:1", 1);
    s.press("?Print");
    s.close();
  });
  twkap::BrowseAPBatch();
  const std::string text = twk_test::pdfText(pdf);
  expectAll(text, {"Quarry Road Builders", "Payables Pre-Post Proof Report", "(1) Vendor 1", "(2) Vendor 2", "INV-77",
                   "Total Amount of this Invoice:", "Vendor Totals:", "Grand Totals this Report", "Hash Totals",
                   "Duplicate invoice number in Batch# 2 at Reference#", "Reference #", "in Batch (1) Batch 1",
                   "Format: Before posting", "Page:"});
  // batch 2 was not tagged: its invoice is only named in the warning
  EXPECT_EQ(text.find("9.99\n"), std::string::npos);
  EXPECT_EQ(GLO.PrintPreview, 1);
}

TEST_F(ProofWindows, LegacyLayoutAndExportLinesFromTheFormatList) {
  trade(1, 1, "OLD-1", {12345}, 1000);
  APLimitsRecord f = format(false, false, false);
  f.SeparateByJob = 1;   // "Use Legacy Report Format"
  saved(f, "Old layout");
  saved(format(false, false, false), "New layout");
  twkap::tagId(TagQue, 1);
  const std::string pdf = (dir_ / "old.pdf").string(), txt = (dir_ / "new.txt").string();
  drv.onOpen("Invoice Proof Listing", [&](ui::Screen& s) {
    ASSERT_EQ(s.rows("?Browse:1").size(), 2u);
    expectPdf(pdf);
    s.select("?Browse:1", 2);   // titles in order: "New layout", "Old layout"
    s.press("?Print");
    expectExport(txt);
    s.select("?Browse:1", 1);
    s.press("?Print");
    s.close();
  });
  twkap::BrowseAPProofLimits();
  const std::string old = twk_test::pdfText(pdf);
  expectAll(old, {"Invoice #", "Detail Information", "Vendor #", "Trade", "Retainage:", "Ref:", "Batch (1) Batch 1"});
  const std::string lines = fileText(txt);
  expectAll(lines, {"Payables Pre-Post Proof Report", "Vendor Information\t\tInvoice Information", "\t\tInv. Number:\tOLD-1",
                    "\t\tAP Account:\t2000", "Total Amount of this Invoice:\t\t123.45",
                    "\t\t\tGross Due:\tDiscount:\tRetainage:\tBackcharge:\tTotal Paid:\tNet Due:", "Report Parameters:"});
}

TEST_F(ProofWindows, NewFormatThroughTheFormLoadDefaultsAndLock) {
  drv.onOpen("Invoice Proof Listing", [&](ui::Screen& s) {
    s.press("?Insert");
    s.close();
  });
  drv.onOpen("Adding a Proof Listing  (New)", [&](ui::Screen& s) {
    EXPECT_EQ(s.text("?APL:UserID"), "ANN");
    EXPECT_TRUE(s.hidden("?VendorGroupFromRow"));
    EXPECT_TRUE(s.hidden("?EditVendorList"));
    s.choose("?APL:SelectedVendors", 2);   // Range shows the range
    EXPECT_FALSE(s.hidden("?VendorGroupFromRow"));
    s.type("?APL:ReportTitle", "Every check");
    s.check("?APL:DuplicateNumber", true);
    s.press("?OK");
  });
  twkap::BrowseAPProofLimits();
  uint32_t id = 0;
  for (const auto& f : all<APLimitsRecord>("APLimits"))
    if (rt::clip(f.ReportTitle.str()) == "Every check") {
      id = f.LimitID;
      EXPECT_EQ(f.DuplicateNumber, 1);
      EXPECT_EQ(f.NonJob, 1);   // "Print Non Job Invoices" on for a new format
      EXPECT_EQ(rt::clip(f.InvoiceType.str()), "B");
      EXPECT_EQ(rt::clip(f.PrintOrder.str()), "E");
      EXPECT_EQ(f.SelectedVendors, 1);
      EXPECT_EQ(f.ModifyDate, kToday);
      EXPECT_EQ(rt::clip(f.Report.str()), pr::kProofFamily);
    }
  ASSERT_NE(id, 0u);

  // Load Defaults then Cancel: the picked vendors are still there
  pr::PickedLists lists;
  lists.vendors = {1};
  APL.LimitID = id;
  APLimitsRecord f;
  for (const auto& r : all<APLimitsRecord>("APLimits"))
    if (r.LimitID == id) f = r;
  std::string error;
  ASSERT_TRUE(pr::saveFormat(f, &lists, error)) << error;
  drv.onOpen("Invoice Proof Listing", [&](ui::Screen& s) {
    s.select("?Browse:1", 1);
    s.press("?Change");
    s.close();
  });
  drv.onOpen("Changing a Proof Listing  (Every check)", [&](ui::Screen& s) {
    drv.answer(std::string("&Yes"));
    s.press("?LoadDefaults");
    EXPECT_EQ(s.text("?APL:ReportTitle"), "Every check");
    s.press("?Cancel");
  });
  twkap::BrowseAPProofLimits();
  EXPECT_TRUE(showed("Confirm Loading Default Limits"));
  EXPECT_EQ(pr::readPickedLists(id).vendors, std::vector<uint32_t>{1});

  // locked by Bob: Ann cannot delete it from the list
  f.UserID = "BOB";
  f.Locked = 1;
  ASSERT_TRUE(pr::saveFormat(f, &lists, error)) << error;
  drv.onOpen("Invoice Proof Listing", [&](ui::Screen& s) {
    s.select("?Browse:1", 1);
    drv.answer(1);
    s.press("?Delete");
    s.close();
  });
  twkap::BrowseAPProofLimits();
  EXPECT_TRUE(showed("This report is locked and can only be modified or deleted by user BOB."));
  EXPECT_EQ(pr::readPickedLists(id).vendors, std::vector<uint32_t>{1});
}

TEST_F(ProofWindows, TaxReportsFromTheirListsAndSaveAndPrint) {
  ASSERT_TRUE(saveVendor(21, [](APVendorRecord& v) { v.State = "OR"; }));
  APDetBRecord l = line(10000);
  l.TaxAmount = centsAmount(800);
  l.TotalAmount = centsAmount(10800);
  useBatch(kBatch);
  twkap::invoices::TradeEntry e = entryOf(21, {l});
  e.inv.InvoiceNo = "TAX-1";
  store(e);
  ASSERT_TRUE(postBatch().posted);
  const uint32_t id = postedNo("TAX-1").InvoiceID;
  ASSERT_TRUE(select(id).done);
  ASSERT_TRUE(checkRun().posted);
  APLimitsRecord t;
  pr::primeFormat(t, pr::kTaxFamily);
  saved(t, "All states");
  ARTCodeRecord code;
  code.RecordID = 1;
  code.TaxCode = "GSTON";
  code.Province = "ON";
  code.Reporting = 1;
  put("ARTCode", code);
  ARInvRecord a;
  a.RecordID = 1;
  a.CustomerID = 9;
  a.InvoiceNo = "AR-9";
  a.InvoiceDate = kToday;
  a.GSTAmount = centsAmount(500);
  a.PSTAmount = centsAmount(800);
  a.Total = centsAmount(11300);
  a.TaxCode = "GSTON";
  put("ARInv", a);
  APLimitsRecord g;
  pr::primeFormat(g, pr::kGstFamily);
  saved(g, "Quarter");

  const std::string sales = (dir_ / "sales.pdf").string(), gst = (dir_ / "gst.pdf").string();
  drv.onOpen("Sales Tax Report by State", [&](ui::Screen& s) {
    expectPdf(sales);
    s.select("?Browse:1", 1);
    s.press("?Print");
    s.close();
  });
  twkap::BrowseAPTaxReportLimits();
  expectAll(twk_test::pdfText(sales), {"Sales Tax Report by State", "Payments Made to Vendors in Oregon", "TAX-1", "8.00",
                                       "Totals for Oregon"});
  drv.onOpen("GST / PST Reporting", [&](ui::Screen& s) {
    s.select("?Browse:1", 1);
    s.press("?Change");
    s.close();
  });
  drv.onOpen("Changing a GST / PST Report  (Quarter)", [&](ui::Screen& s) {
    expectPdf(gst);
    s.press("?SaveAndPrint");
    s.press("?Cancel");
  });
  twkap::BrowseGSTPSTLimits();
  expectAll(twk_test::pdfText(gst), {"GST / PST Liability Report", "AR-9", "Total AR for Ontario", "Net Due for Ontario",
                                     "Total Net Due", "Report Title: Quarter", "All Customers"});
}

}  // namespace
}  // namespace proof_test
