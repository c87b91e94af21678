// Lines added to a trade invoice through the line form stay in the invoice form until OK: Cancel
// leaves no line, no reconciliation and no serial number behind, and OK stores each line once.
#include <cstdlib>

#include "fixture.h"
#include "twkap/invoices/invoice_module.h"
#include "twkap/invoices/line_flags.h"
#include "twkap/invoices/serial_rules.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "ui/driver.h"

using namespace invoices_test;

namespace {

const bool offscreen = [] { return ::setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0; }();

class HeldLines : public Company {
 protected:
  void SetUp() override {
    ASSERT_TRUE(offscreen);
    Company::SetUp();
    ui::GlobalRequest = ui::GlobalResponse = 0;
    PreserveWindowLocations = 0;
    IniPath = dir().string();
    InvoiceMOD() = InvoiceModuleVariables();
    LineFlags() = LineFormFlags();
    APVendorRecord v;
    v.VendorID = 7;
    v.VendorName = "Acme Supply";
    v.Active = 1;
    v.DueType = "N";
    v.DueDays = 30;
    v.APAccount = "2000";
    put("APVendor", v);
    put("APBatch", batch(1, "Weekly", 1));
    INMasterRecord m;
    m.ItemID = "PUMP";
    m.Description = "Sump pump";
    m.Serialized = 1;
    m.StockUnit = "EA";
    m.DefaultLocation = "MAIN";
    m.DefaultBin = "A1";
    m.Cost = rt::Decimal(250);
    put("INMaster", m);
  }
  void TearDown() override {
    for (auto& f : drv.failures()) ADD_FAILURE() << f;
    EXPECT_EQ(drv.pendingHandlers(), 0) << "a window of the test never opened";
    Company::TearDown();
  }
  // A new invoice with one serialized stock line added through the line form, then OK or Cancel.
  void enterInvoice(const char* button) {
    drv.onOpen("Trade Invoice Entry", [&, button](ui::Screen& f) {
      f.type("?ENTEREDVENDOR", "7");
      f.type("?APIB:InvoiceNo", "H-1");
      drv.onOpen("Adding an Invoice Line Item", [&](ui::Screen& s) {
        s.choose("?APDB:DetailType", "Inventory");
        s.type("?APDB:ItemID", "PUMP");
        s.type("?SerialNumber", "SN-9");
        s.press("?OK");
      });
      f.press("?AddLine");
      EXPECT_EQ(f.rows("?LineList").size(), 1u);
      EXPECT_TRUE(all<APDetBRecord>("APDetB").empty()) << "the line waits for the invoice's OK";
      EXPECT_EQ(invoices::findSerial("SN-9"), 0u) << "the serial number waits for the invoice's OK";
      f.press(button);
    });
    invoices::loadBatch(1, APB);
    APIB.clear();
    ui::GlobalRequest = ui::InsertRecord;
    UpdateAPInv();
    EXPECT_EQ(LineFlags().HoldLine, 0) << "the line forms write again for other callers";
  }
  ui::Driver drv;
};

TEST_F(HeldLines, CancelLeavesNoLineReconciliationOrSerialNumber) {
  enterInvoice("?Cancel");
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCancelled);
  EXPECT_TRUE(all<APInvBRecord>("APInvB").empty());
  EXPECT_TRUE(all<APDetBRecord>("APDetB").empty());
  EXPECT_TRUE(all<PORecRecord>("PORec").empty());
  EXPECT_TRUE(all<INSerialRecord>("INSerial").empty());
}

TEST_F(HeldLines, OkStoresTheLineOnceWithItsSerialNumber) {
  enterInvoice("?OK");
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  const auto invoicesStored = all<APInvBRecord>("APInvB");
  ASSERT_EQ(invoicesStored.size(), 1u);
  const auto lines = all<APDetBRecord>("APDetB");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].InvoiceID, invoicesStored[0].InvoiceID);
  EXPECT_EQ(rt::Decimal(lines[0].Amount), rt::Decimal(250));
  ASSERT_EQ(all<INSerialRecord>("INSerial").size(), 1u);
  EXPECT_NE(lines[0].SerialID, 0u);
  EXPECT_EQ(lines[0].SerialID, invoices::findSerial("SN-9"));
}

// A purchase-order line reconciled through the reconcile form: the order line and its
// reconciliation change only with the invoice's OK.
TEST_F(HeldLines, AReconciledOrderLineWaitsForTheInvoice) {
  POMasterRecord po;
  po.POID = 77;
  po.PONumber = "1001";
  po.VendorID = 7;
  po.DefaultJob = "J1";
  put("POMaster", po);
  PODetailRecord d;
  d.POID = 77;
  d.DetailID = 501;
  d.Description = "Part";
  d.DetailType = "Job";
  d.JobID = "J1";
  d.QtyOrdered = rt::Decimal(4);
  d.QtyRcvdNotInvoiced = rt::Decimal(2);
  d.UnitPrice = 25;
  put("PODetail", d);
  InvoiceMOD().ReconcilePO = 1;
  for (const char* button : {"?Cancel", "?OK"}) {
    drv.onOpen("Trade Invoice Entry", [&, button](ui::Screen& f) {
      f.type("?APIB:PurchaseOrderID", "1001");
      f.type("?APIB:InvoiceNo", "PO-1");
      ASSERT_EQ(f.rows("?POList").size(), 1u);
      f.select("?POList", 1);
      drv.onOpen("Reconciling Purchase Order Detail", [&](ui::Screen& s) {
        s.type("?POD:QtyThisInvoice", "2");
        s.press("?OK");
      });
      f.press("?ChangePOLine");
      EXPECT_EQ(f.cell("?POList", 1, 4), "2.00");
      EXPECT_TRUE(rt::Decimal(all<PODetailRecord>("PODetail")[0].QtyThisInvoice).isZero()) << "the order line waits for OK";
      f.press(button);
    });
    invoices::loadBatch(1, APB);
    APIB.clear();
    ui::GlobalRequest = ui::InsertRecord;
    UpdateAPInv();
    const auto recs = all<PORecRecord>("PORec");
    if (std::string(button) == "?Cancel") {
      EXPECT_EQ(ui::GlobalResponse, ui::RequestCancelled);
      EXPECT_TRUE(recs.empty());
      EXPECT_TRUE(all<APDetBRecord>("APDetB").empty());
    } else {
      EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted);
      ASSERT_EQ(recs.size(), 1u);
      EXPECT_EQ(rt::Decimal(recs[0].QtyReconciled), rt::Decimal(2));
      EXPECT_EQ(all<APDetBRecord>("APDetB").size(), 1u);
    }
  }
}

}  // namespace
