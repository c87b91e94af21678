// Lines added to a trade invoice through the line form stay in the invoice form until OK: Cancel
// leaves no line, no reconciliation and no serial number behind, and OK stores each line once.

#include "form_fixture.h"
#include "twkap/invoices/invoice_module.h"
#include "twkap/invoices/line_flags.h"
#include "twkap/invoices/serial_rules.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "ui/driver.h"

using namespace invoices_test;

namespace {

// Drives the trade invoice form through handlers registered by window title, then reads the
// company's files to see what was stored. A handler must be registered before the press or call
// that opens its window. Checks inside a handler therefore see the files while the invoice is
// still open, and checks after openNewInvoice() see them once it has closed. SetUp gives each test
// vendor 7, batch 1 and a stocked pump; order() adds a purchase order and turns on billing by
// order. The tests that try both buttons press Cancel first, so the OK pass starts from files that
// should be unchanged.
class HeldLines : public FormCompany {
 protected:
  void SetUp() override {
    FormCompany::SetUp();
    // The module variables and line flags outlive a test: without this reset, the ReconcilePO set
    // by order() would still be on in the next one.
    InvoiceMOD() = InvoiceModuleVariables();
    LineFlags() = LineFormFlags();
    APVendorRecord v = activeVendor(7, "Acme Supply");
    v.APAccount = "2000";
    put("APVendor", v);
    put("APBatch", batch(1, "Weekly", 1));
    stockedPump();
  }
  // A new invoice with one serialized stock line added through the line form, then OK or Cancel.
  void enterInvoice(const char* button) {
    // Nothing in this handler runs until openNewInvoice() below opens the form.
    drv.onOpen("Adding a Trade Invoice", [&, button](ui::Screen& f) {
      f.type("?ENTEREDVENDOR", "7");
      f.type("?APIB:InvoiceNo", "H-1");
      drv.onOpen("Adding Invoice Detail", [&](ui::Screen& s) {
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
    openNewInvoice();
    // Reached after OK and after Cancel, so neither way out may leave the flag set.
    EXPECT_EQ(LineFlags().HoldLine, 0) << "the line forms write again for other callers";
  }
  void openNewInvoice() {
    // The form takes its work from globals: the batch in APB, a blank invoice in APIB and the
    // request in GlobalRequest, so all are set before the call. The outcome is read afterwards
    // from ui::GlobalResponse.
    invoices::loadBatch(1, APB);
    APIB.clear();
    ui::GlobalRequest = ui::InsertRecord;
    UpdateAPInv();
  }
  // An order of vendor 7 with one line, billed by the next invoice.
  void order(uint32_t poId, const char* number, PODetailRecord d) {
    POMasterRecord po;
    po.POID = poId;
    po.PONumber = number;
    po.VendorID = 7;
    put("POMaster", po);
    // Only this function's copy gets the order's id. A caller that stores a further line from its
    // own record must set POID itself.
    d.POID = poId;
    put("PODetail", d);
    // Set once for a whole test: the tests that loop over Cancel and OK rely on it still being on
    // for the second form.
    InvoiceMOD().ReconcilePO = 1;
  }
};

TEST_F(HeldLines, CancelLeavesNoLineReconciliationOrSerialNumber) {
  enterInvoice("?Cancel");
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCancelled);
  // These empty files mean something because enterInvoice() has already seen the line in the
  // form's list.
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
  // No amount was typed; the form arrives at 250 from the item chosen.
  EXPECT_EQ(rt::Decimal(lines[0].Amount), rt::Decimal(250));
  ASSERT_EQ(all<INSerialRecord>("INSerial").size(), 1u);
  // findSerial() gives 0 for a number not registered, so without this check the comparison below
  // would also pass as 0 against 0.
  EXPECT_NE(lines[0].SerialID, 0u);
  EXPECT_EQ(lines[0].SerialID, invoices::findSerial("SN-9"));
}

// A line deleted before OK takes its serial number with it, a line changed keeps its own: each line
// kept is stored with its own.
TEST_F(HeldLines, ADeletedLineTakesItsSerialNumberWithIt) {
  drv.onOpen("Adding a Trade Invoice", [&](ui::Screen& f) {
    f.type("?ENTEREDVENDOR", "7");
    f.type("?APIB:InvoiceNo", "H-2");
    for (const char* sn : {"SN-1", "SN-2", "SN-3"}) {
      drv.onOpen("Adding Invoice Detail", [sn](ui::Screen& s) {
        s.choose("?APDB:DetailType", "Inventory");
        s.type("?APDB:ItemID", "PUMP");
        s.type("?SerialNumber", sn);
        s.press("?OK");
      });
      f.press("?AddLine");
    }
    // A failed ASSERT inside a handler leaves only the handler; the test itself goes on after
    // openNewInvoice().
    ASSERT_EQ(f.rows("?LineList").size(), 3u);
    // the first line changed: its number comes back to its form and stays with it
    f.select("?LineList", 1);
    drv.onOpen("Changing Invoice Detail", [](ui::Screen& s) {
      EXPECT_EQ(s.text("?SerialNumber"), "SN-1");
      s.press("?OK");
    });
    f.press("?ChangeLine");
    // Rows count from 1, so this is SN-2. Deleting the middle line moves SN-3 up to row 2, which
    // would expose numbers kept by position instead of by line.
    f.select("?LineList", 2);
    drv.answer(1);   // "Confirm Delete"
    f.press("?DeleteLine");
    EXPECT_EQ(f.rows("?LineList").size(), 2u);
    f.press("?OK");
  });
  openNewInvoice();
  const auto lines = all<APDetBRecord>("APDetB");
  ASSERT_EQ(lines.size(), 2u);
  // The stored lines must pair with SN-1 and SN-3; matched by position, the second would have got
  // SN-2.
  EXPECT_EQ(invoices::serialNumberOf(lines[0].SerialID), "SN-1");
  EXPECT_EQ(invoices::serialNumberOf(lines[1].SerialID), "SN-3");
  EXPECT_EQ(invoices::findSerial("SN-2"), 0u) << "the deleted line's number is not registered";
}

// A purchase-order line reconciled through the reconcile form: the order line and its
// reconciliation change only with the invoice's OK.
TEST_F(HeldLines, AReconciledOrderLineWaitsForTheInvoice) {
  PODetailRecord d;
  d.DetailID = 501;
  d.Description = "Part";
  d.DetailType = "Job";
  d.JobID = "J1";
  d.QtyOrdered = rt::Decimal(4);
  // The 2 billed below equal the 2 received and not invoiced, so no underbilling question is
  // answered here, unlike in the next test, which first bills 1 of 2.
  d.QtyRcvdNotInvoiced = rt::Decimal(2);
  d.UnitPrice = 25;
  order(77, "1001", d);
  for (const char* button : {"?Cancel", "?OK"}) {
    drv.onOpen("Adding a Trade Invoice", [&, button](ui::Screen& f) {
      f.type("?APIB:PurchaseOrderID", "1001");
      f.type("?APIB:InvoiceNo", "PO-1");
      ASSERT_EQ(f.rows("?POList").size(), 1u);
      f.select("?POList", 1);
      drv.onOpen("Reconciling Purchase Order Detail", [&](ui::Screen& s) {
        s.type("?POD:QtyThisInvoice", "2");
        s.press("?OK");
      });
      f.press("?ChangePOLine");
      drv.onOpen("Reconciling Purchase Order Detail", [&](ui::Screen& s) {
        EXPECT_EQ(s.text("?POD:QtyThisInvoice"), "2.0000") << "opened again, the quantity billed stays";
        s.press("?OK");
      });
      f.press("?ChangePOLine");
      EXPECT_EQ(f.cell("?POList", 1, 3), "2.0000");
      EXPECT_TRUE(rt::Decimal(all<PODetailRecord>("PODetail")[0].QtyThisInvoice).isZero()) << "the order line waits for OK";
      f.press(button);
    });
    openNewInvoice();
    const auto recs = all<PORecRecord>("PORec");
    // Compared as a std::string because == on two char pointers would compare addresses, not text.
    if (std::string(button) == "?Cancel") {
      EXPECT_EQ(ui::GlobalResponse, ui::RequestCancelled);
      EXPECT_TRUE(recs.empty());
      EXPECT_TRUE(all<APDetBRecord>("APDetB").empty());
    } else {
      EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted);
      ASSERT_EQ(recs.size(), 1u);
      EXPECT_EQ(rt::Decimal(recs[0].QtyReconciled), rt::Decimal(2));
      // No line was added by hand: this one comes from the reconciliation alone.
      EXPECT_EQ(all<APDetBRecord>("APDetB").size(), 1u);
    }
  }
}

// The serial rows of a two-unit stock line typed in the reconciliation reach PODetSer only with
// the invoice's OK.
TEST_F(HeldLines, TheSerialRowsOfAReconciledStockLineWaitForTheInvoice) {
  INLocRecord loc;
  loc.LocationID = "MAIN";
  put("INLoc", loc);
  INBinRecord bin;
  bin.RecordID = 1;
  bin.LocationID = "MAIN";
  bin.BinID = "A1";
  put("INBin", bin);
  PODetailRecord d;
  d.DetailID = 601;
  d.DetailType = "Inventory";
  d.ItemID = "PUMP";
  d.UnitName = "EA";
  d.QtyOrdered = rt::Decimal(2);
  d.QtyRcvdNotInvoiced = rt::Decimal(2);
  d.UnitPrice = 250;
  order(78, "1002", d);
  d.DetailID = 602;   // the order's second line: one unit, its single serial number
  // order() set the id on its own copy, so this record still lacks it.
  d.POID = 78;
  d.QtyOrdered = rt::Decimal(1);
  d.QtyRcvdNotInvoiced = rt::Decimal(1);
  put("PODetail", d);
  for (const char* button : {"?Cancel", "?OK"}) {
    drv.onOpen("Adding a Trade Invoice", [&, button](ui::Screen& f) {
      f.type("?APIB:PurchaseOrderID", "1002");
      f.type("?APIB:InvoiceNo", "PO-2");
      f.select("?POList", 1);
      drv.onOpen("Reconciling Purchase Order Detail", [&](ui::Screen& s) {   // first one unit, its number
        s.type("?POD:QtyThisInvoice", "1");
        // Typed in lower case on purpose: numbers come back in capitals, as p-9 does below as P-9.
        s.type("?LOC:SerialNo", "p-0");
        drv.answer(1);   // "Possible Underbilling!": go on
        s.press("?OK");
      });
      f.press("?ChangePOLine");
      drv.onOpen("Reconciling Purchase Order Detail", [&](ui::Screen& s) {   // then both: the rows in its place
        s.type("?POD:QtyThisInvoice", "2");
        EXPECT_FALSE(s.hidden("?SerialList"));
        auto insert = [&](const char* sn) { s.press("?Insert").typeCell("?SerialList", sn).key("?SerialList", ui::EnterKey); };
        // The list goes P-1, P-2; then P-2 once row 1 is deleted; then P-2, P-4; the escaped row
        // adds nothing; and changing row 2 leaves P-2, P-3.
        insert("P-1");
        insert("P-2");
        s.select("?SerialList", 1);
        s.press("?Delete");
        insert("P-4");
        s.press("?Insert").key("?SerialList", ui::EscKey);   // a row left without a number goes
        s.select("?SerialList", 2).press("?Change").typeCell("?SerialList", "p-3").key("?SerialList", ui::EnterKey);
        ASSERT_EQ(s.rows("?SerialList").size(), 2u);
        EXPECT_EQ(s.cell("?SerialList", 1, 1), "P-2");
        EXPECT_EQ(s.cell("?SerialList", 2, 1), "P-3");
        s.press("?OK");
      });
      f.press("?ChangePOLine");
      f.select("?POList", 2);
      drv.onOpen("Reconciling Purchase Order Detail", [&](ui::Screen& s) {
        EXPECT_TRUE(s.hidden("?SerialList"));
        // No quantity is typed for this line, yet it is billed: a reconciliation for it is
        // expected after OK.
        s.type("?LOC:SerialNo", "p-9");
        s.press("?OK");
      });
      f.press("?ChangePOLine");
      drv.onOpen("Reconciling Purchase Order Detail", [&](ui::Screen& s) {
        EXPECT_EQ(s.text("?LOC:SerialNo"), "P-9") << "opened again, the number held is back";
        s.press("?OK");
      });
      f.press("?ChangePOLine");
      EXPECT_EQ(invoices::findSerial("P-9"), 0u) << "the one unit's number waits for OK";
      f.select("?POList", 1);
      EXPECT_TRUE(all<PODetSerRecord>("PODetSer").empty()) << "the serial rows wait for OK";
      // A third OK on the same order line, with nothing changed, must not double its rows: two are
      // still expected in PODetSer.
      drv.onOpen("Reconciling Purchase Order Detail", [&](ui::Screen& s) {
        EXPECT_EQ(s.rows("?SerialList").size(), 2u) << "opened again, the held rows are back";
        s.press("?OK");
      });
      f.press("?ChangePOLine");
      f.press(button);
    });
    openNewInvoice();
    const auto rows = all<PODetSerRecord>("PODetSer");
    if (std::string(button) == "?Cancel") {
      EXPECT_TRUE(rows.empty());
      EXPECT_TRUE(all<PORecRecord>("PORec").empty());
      EXPECT_EQ(invoices::findSerial("P-9"), 0u);
      EXPECT_EQ(invoices::findSerial("P-0"), 0u);
    } else {
      ASSERT_EQ(ui::GlobalResponse, ui::RequestCompleted);
      ASSERT_EQ(rows.size(), 2u);
      for (const auto& r : rows) EXPECT_EQ(r.DetailID, 601u);
      EXPECT_EQ(rows[0].SerialNo.str() + " " + rows[1].SerialNo.str(), "P-2 P-3");
      // Rows held in the form must each get a record number of their own when stored.
      EXPECT_NE(rows[0].RecordID, rows[1].RecordID);
      EXPECT_EQ(all<PORecRecord>("PORec").size(), 2u);
      const uint32_t single = invoices::findSerial("P-9");
      EXPECT_NE(single, 0u) << "the one unit's number registered with the invoice";
      for (const auto& r : all<PORecRecord>("PORec"))
        if (r.DetailID == 602) {
          EXPECT_EQ(r.SerialID, single) << "and given to its order line's reconciliation";
        }
        else EXPECT_EQ(r.SerialID, 0u) << "the two units' line has its rows, no single number";
      EXPECT_EQ(invoices::findSerial("P-0"), 0u) << "the number of the one unit first billed went with the rows";
    }
  }
}

}  // namespace
