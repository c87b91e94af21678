// The invoice line form and the serial number dialog, driven as a user drives them.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <tuple>

#include "command.h"
#include "rt/ini.h"
#include "form_fixture.h"
#include "report_to_pdf.h"
#include "twkap/invoices/line_flags.h"
#include "twkap/invoices/serial_rules.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/invoices/windows/line_procedures.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/shared/record_work.h"
#include "twkap/windows/exports.h"
#include "ui/browse.h"
#include "ui/driver.h"
#include "ui/fit.h"
#include "twkap/vendors/vendor_form_logic.h"

using namespace invoices_test;

namespace {

struct Quiet : twkap::invoices::Prompts {
  int ask(const std::string&, const std::string&, const std::string&, int def) override { return def; }
  void tell(const std::string&, const std::string&) override {}
};

// The order line on file read into the PO buffer, as a caller reads it before it opens the
// reconciliation on it.
void readOrderLine(uint32_t detailId) {
  ASSERT_TRUE(twkap::placeRecord(POD, PODetailRecord::KeyDetailID, [&](auto& b) { b.DetailID = detailId; })) << detailId;
}

class LineWindows : public FormCompany {
 protected:
  // An order line of `qty` units of a stock item received and not yet invoiced, at `price` each.
  static PODetailRecord receivedStockLine(uint32_t id, const char* item, const char* unit, int qty, int price) {
    PODetailRecord d;
    d.DetailID = id;
    d.DetailType = "Inventory";
    d.ItemID = item;
    d.UnitName = unit;
    d.QtyOrdered = rt::Decimal(qty);
    d.QtyRcvdNotInvoiced = rt::Decimal(qty);
    d.UnitPrice = price;
    d.PriceThisInvoice = price;
    d.TotalAmount = rt::Decimal(qty * price);
    return d;
  }
  // Two pumps in stock, bought under serial numbers P-2 and P-1.
  static void twoPumpsInStock() {
    Quiet q;
    for (uint32_t i : {1u, 2u}) {
      INPurchRecord p;
      p.RecordID = i;
      p.ItemID = "PUMP";
      p.SerialID = twkap::invoices::registerSerial(q, i == 1 ? "P-2" : "P-1");
      put("INPurch", p);
    }
  }
  void SetUp() override {
    FormCompany::SetUp();
    shortJobIds();
    APB.clear();
    APB.WarnOverBudget = 1;
    APIB.clear();
    APIB.InvoiceID = 5;
    APIB.VendorID = 1;
    APDB.clear();
    APDB.InvoiceID = 5;
    account("6100", "Repairs");
    job("100", "Library");
    JCCostRecord c = costLine("100", "10", "M", "Concrete");
    c.CurrentBudget = rt::Decimal(100);
    put("JCCost", c);
    stockedPump();
    SystemsRecord sys;
    sys.RecordID = 1;
    sys.UseChangeOrders = 1;
    put("Systems", sys);
  }
  void TearDown() override {
    CostCodeLen = JobIDLen = 10;
    FormCompany::TearDown();
  }
};

// A line begun as a job line and switched to an account keeps no job or cost code: they would show
// in the invoice's line list and be posted with the line. Switched back, each type starts blank.
TEST_F(LineWindows, AnAccountLineIsCheckedThenSaved) {
  drv.onOpen("Adding Invoice Detail", [&](ui::Screen& s) {
    s.choose("?APDB:DetailType", "Job");
    s.type("?APDB:JobID", "1");
    s.type("?APDB:CostCode", "1");
    EXPECT_EQ(s.text("?APDB:CostCode"), "10M");
    s.choose("?APDB:DetailType", "G/L Account");
    s.type("?APDB:ControlAccount", "6100");
    s.choose("?APDB:DetailType", "Job");
    EXPECT_EQ(s.text("?APDB:JobID"), "");
    EXPECT_EQ(s.text("?APDB:CostCode"), "");
    EXPECT_EQ(s.text("?Distribution1"), "");
    s.choose("?APDB:DetailType", "G/L Account");
    EXPECT_EQ(s.text("?APDB:ControlAccount"), "") << "the account went with its type";
    drv.onOpen("Select a General Ledger Account", [](ui::Screen& l) { l.press("?Close"); });   // not on file: the accounts
    s.type("?APDB:ControlAccount", "9999");
    s.type("?APDB:Amount", "40.00");
    drv.answer(1);
    s.press("?OK");
    EXPECT_TRUE(showed("Invalid Account"));
    s.type("?APDB:ControlAccount", "6100");
    EXPECT_EQ(s.text("?Distribution1"), "Repairs");
    s.type("?APDB:Amount", "4o.00");   // refused as typed: OK stops at it and writes nothing
    drv.answer(1);
    s.press("?OK");
    ASSERT_TRUE(s.open()) << "a refused amount stops OK";
    EXPECT_TRUE(all<APDetBRecord>("APDetB").empty());
    s.type("?APDB:Amount", "40.00");
    s.key("", ui::F10Key);   // F10 is OK
  });
  ui::GlobalRequest = ui::InsertRecord;
  twkap::UpdateAPDetail();
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  const auto lines = all<APDetBRecord>("APDetB");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].InvoiceID, 5u);
  EXPECT_EQ(lines[0].AccountDisplay.str(), "Account   6100   Repairs");
  EXPECT_EQ(lines[0].JobID.str(), "");
  EXPECT_EQ(lines[0].CostCode.str(), "");
  EXPECT_EQ(rt::Decimal(lines[0].TotalAmount), rt::Decimal(40));
  EXPECT_EQ(twkap::LineFlags().LineSaved, 1);
}

// In Canada an invoice line's tax code is written from its GST and PST boxes: both 1, GST alone 2,
// PST alone 3, neither 0.
TEST_F(LineWindows, InCanadaAnInvoiceLinesTaxCodeComesFromItsTwoBoxes) {
  struct Restore {
    ~Restore() { twk_test::setCompanyModes(false); }
  } restore;
  twk_test::setCompanyModes(true);
  const struct {
    bool gst, pst;
    uint8_t code;
  } cases[] = {{true, true, 1}, {true, false, 2}, {false, true, 3}, {false, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.code));
    twkap::LineFlags().LineTaxChanged = 0;
    drv.onOpen("Adding Invoice Detail", [&](ui::Screen& s) {
      EXPECT_TRUE(s.hidden("?APDB:Taxable"));
      s.choose("?APDB:DetailType", "G/L Account");
      s.type("?APDB:ControlAccount", "6100");
      s.type("?APDB:Amount", "40.00");
      s.check("?LOC:GST", c.gst);
      s.check("?LOC:PST", c.pst);
      s.press("?OK");
    });
    ui::GlobalRequest = ui::InsertRecord;
    twkap::UpdateAPDetail();
    ASSERT_EQ(ui::GlobalResponse, ui::RequestCompleted);
    const auto lines = all<APDetBRecord>("APDetB");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(int(lines.back().Taxable), int(c.code));
    EXPECT_EQ(twkap::LineFlags().LineTaxChanged, 1) << "the invoice form is told to take its GST and PST from the lines again";
  }
}

// Cost-code digits typed short are filled with zeros as every cost-code entry fills them: with no
// letter, the type of the line's vendor (M) when the job budgets it, else the job's one budget line of
// those digits whatever its type; with their letter, that type. Two types of the digits open the
// job's cost codes for the user to choose, as a letter typed without digits does.
TEST_F(LineWindows, ShortCostCodeDigitsTakeTheJobsBudgetLineOfThem) {
  put("JCCost", costLine("100", "30", "G", "General conditions"));
  put("JCCost", costLine("100", "40", "L", "Framing labor"));
  put("JCCost", costLine("100", "40", "S", "Framing sub"));
  put("JCCost", costLine("100", "00", "G", "Job overhead"));
  struct Case {
    const char* typed;
    const char* filled;   // "" the job's cost codes open (and are closed)
  };
  drv.onOpen("Adding Invoice Detail", [&](ui::Screen& s) {
    s.choose("?APDB:DetailType", "Job");
    s.type("?APDB:JobID", "100");
    for (const Case& c : {Case{"1", "10M"}, Case{"3", "30G"}, Case{"30", "30G"}, Case{"3G", "30G"}, Case{"4", ""}, Case{"G", ""}}) {
      SCOPED_TRACE(c.typed);
      const auto before = drv.opened();
      const long listed = std::count(before.begin(), before.end(), "Select a Cost Code");
      if (!*c.filled) drv.onOpen("Select a Cost Code", [](ui::Screen& l) { l.close(); });
      s.type("?APDB:CostCode", c.typed);
      if (*c.filled) {
        EXPECT_EQ(s.text("?APDB:CostCode"), c.filled);
      }
      const auto opened = drv.opened();
      EXPECT_EQ(std::count(opened.begin(), opened.end(), "Select a Cost Code") - listed, *c.filled ? 0 : 1);
    }
    s.press("?Cancel");
  });
  ui::GlobalRequest = ui::InsertRecord;
  twkap::UpdateAPDetail();
}

// A line's total is its amount with its tax and its shipping share, whatever amount is typed.
TEST_F(LineWindows, ALinesTotalIsItsAmountWithItsTaxAndShipping) {
  APDetBRecord l = line(8, 5);
  l.DetailType = "G/L Account";
  l.ControlAccount = "6100";
  l.Quantity = rt::Decimal(4);
  l.UnitCost = rt::Decimal(10);
  l.Amount = rt::Decimal(40);
  l.TaxAmount = rt::Decimal(3);
  l.FreightAmount = rt::Decimal(2);
  l.TotalAmount = rt::Decimal(45);
  put("APDetB", l);
  APDB = l;
  drv.onOpen("Changing Invoice Detail", [&](ui::Screen& s) {
    EXPECT_EQ(s.text("?APDB:TotalAmount"), "45.00");
    s.type("?APDB:Amount", "100.00");
    EXPECT_EQ(s.text("?APDB:Amount"), "100.00") << "the amount typed stays; the unit cost follows it";
    EXPECT_EQ(s.text("?APDB:UnitCost"), "25.00000");
    EXPECT_EQ(s.text("?APDB:TotalAmount"), "105.00");
    s.press("?Cancel");
  });
  ui::GlobalRequest = ui::ChangeRecord;
  twkap::UpdateAPDetail();
  EXPECT_EQ(rt::Decimal(all<APDetBRecord>("APDetB").front().TotalAmount), rt::Decimal(45)) << "Cancel keeps the line as it was";
}

// An equipment line: an id not on file opens the equipment list, the cost category comes from the
// equipment's own categories (button or F2), and the next line recalls this one by the history key.
TEST_F(LineWindows, AnEquipmentLineLooksUpItsEquipmentAndCostCategory) {
  for (const char* id : {"DOZER", "TRUCK"}) {
    EQHeaderRecord e;
    e.EquipmentID = id;
    e.Description = std::string(id) == "DOZER" ? "D6 dozer" : "Pickup";
    e.Active = 1;
    put("EQHeader", e);
  }
  EQCodeRecord code;
  code.CategoryID = "FUEL";
  code.Description = "Fuel and oil";
  put("EQCode", code);
  const struct { const char* equipment; const char* category; const char* unit; const char* type; } costs[] = {
      {"DOZER", "FUEL", "GAL", "M"}, {"DOZER", "REPAIR", "", ""}, {"TRUCK", "TIRES", "EA", ""}};
  for (const auto& c : costs) {
    EQCostRecord r;
    r.RecordID = std::string(c.equipment) + "-" + c.category;
    r.EquipmentID = c.equipment;
    r.CostCategory = c.category;
    r.UnitName = c.unit;
    r.TypeCode = c.type;
    put("EQCost", r);
  }
  drv.onOpen("Adding Invoice Detail", [&](ui::Screen& s) {
    s.choose("?APDB:DetailType", "Equipment");
    EXPECT_FALSE(s.hidden("?LookupItem"));
    drv.onOpen("Select Equipment", [](ui::Screen& l) {
      ASSERT_EQ(l.rows("?Browse:1").size(), 2u);
      l.select("?Browse:1", 1);
      l.press("?Select");
    });
    s.type("?APDB:EquipmentID", "D");   // not an equipment id: the list opens
    EXPECT_EQ(s.text("?APDB:EquipmentID"), "DOZER");
    EXPECT_EQ(s.text("?Distribution1"), "D6 dozer");
    drv.onOpen("Select a Cost Category", [](ui::Screen& l) {
      ASSERT_EQ(l.rows("?Browse:1").size(), 2u) << "only the dozer's categories";
      EXPECT_EQ(l.cell("?Browse:1", 1, 1), "FUEL");
      EXPECT_EQ(l.cell("?Browse:1", 1, 2), "Fuel and oil");
      l.select("?Browse:1", 1);
      l.press("?Select");
    });
    s.key("?APDB:CostCategory", ui::F2Key);
    EXPECT_EQ(s.text("?APDB:CostCategory"), "FUEL");
    EXPECT_EQ(s.text("?Distribution2"), "Fuel and oil");
    EXPECT_EQ(s.text("?APDB:UnitName"), "GAL");
    EXPECT_FALSE(s.hidden("?APDB:Meter")) << "a metered cost";
    drv.onOpen("Select a Cost Category", [](ui::Screen& l) { l.press("?Close"); });
    s.type("?APDB:CostCategory", "NOPE");   // not one of the dozer's: the list opens, cancelled
    s.type("?APDB:CostCategory", "FUEL");
    s.type("?APDB:Amount", "80.00");
    s.type("?APDB:Description", "Diesel");
    s.check("?APDB:Taxable", false);
    s.press("?OK");
  });
  ui::GlobalRequest = ui::InsertRecord;
  twkap::UpdateAPDetail();
  const auto lines = all<APDetBRecord>("APDetB");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].EquipmentID.str(), "DOZER");
  EXPECT_EQ(lines[0].CostCategory.str(), "FUEL");

  drv.onOpen("Adding Invoice Detail", [&](ui::Screen& s) {
    s.key("?APDB:DetailType", ui::HistoryKey2);
    EXPECT_EQ(s.text("?APDB:DetailType"), "Equipment");
    s.key("?APDB:EquipmentID", ui::HistoryKey2);
    EXPECT_EQ(s.text("?APDB:EquipmentID"), "DOZER");
    s.key("?APDB:Description", ui::HistoryKey2);
    EXPECT_EQ(s.text("?APDB:Description"), "Diesel");
    EXPECT_EQ(s.control("?APDB:Taxable").value(), "1") << "a new line is taxable";
    s.key("?APDB:Taxable", ui::HistoryKey2);
    EXPECT_EQ(s.control("?APDB:Taxable").value(), "0") << "as the last line saved";
    s.press("?Cancel");
  });
  ui::GlobalRequest = ui::InsertRecord;
  twkap::UpdateAPDetail();
  EXPECT_EQ(all<APDetBRecord>("APDetB").size(), 1u);
}

TEST_F(LineWindows, AJobLineCompletesItsCodeAndAsksAboutTheBudget) {
  drv.onOpen("Adding Invoice Detail", [&](ui::Screen& s) {
    s.choose("?APDB:DetailType", "Job");
    s.type("?APDB:JobID", "1");
    EXPECT_EQ(s.text("?APDB:JobID"), "100");
    s.type("?APDB:CostCode", "1");
    EXPECT_EQ(s.text("?APDB:CostCode"), "10M");
    EXPECT_EQ(s.text("?Distribution2"), "Concrete");
    s.type("?APDB:Amount", "100.01");
    drv.answer(2);   // No: over budget
    s.press("?OK");
    EXPECT_TRUE(showed("Confirm Over-Budget"));
    s.press("?Cancel");
  });
  ui::GlobalRequest = ui::InsertRecord;
  twkap::UpdateAPDetail();
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCancelled);
  EXPECT_TRUE(all<APDetBRecord>("APDetB").empty());
}

TEST_F(LineWindows, ASerializedItemRegistersItsSerialNumber) {
  drv.onOpen("Adding Invoice Detail", [&](ui::Screen& s) {
    s.choose("?APDB:DetailType", "Inventory");
    s.type("?APDB:ItemID", "PUMP");
    EXPECT_EQ(s.text("?APDB:LocationID"), "MAIN");
    EXPECT_FALSE(s.hidden("?SerialNumber"));
    EXPECT_FALSE(s.hidden("?SerialRow")) << "the serial number's row is shown";
    drv.answer(1);
    s.type("?APDB:Quantity", "3");
    EXPECT_TRUE(showed("Invalid Quantity"));
    EXPECT_EQ(s.text("?APDB:Quantity"), "1.0000");
    drv.answer(1);
    s.press("?OK");
    EXPECT_TRUE(showed("No Serial Number"));
    s.type("?SerialNumber", "sn-77");
    s.press("?OK");
  });
  ui::GlobalRequest = ui::InsertRecord;
  twkap::UpdateAPDetail();
  ASSERT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  const auto lines = all<APDetBRecord>("APDetB");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].SerialID, twkap::invoices::findSerial("SN-77"));
  EXPECT_NE(lines[0].SerialID, 0u);
  EXPECT_EQ(rt::Decimal(lines[0].Amount), rt::Decimal(250));
  // the stored line opened again: its own number typed again is no quantity problem and stays
  const size_t told = drv.shown().size();
  APDB = lines[0];
  drv.onOpen("Changing Invoice Detail", [&](ui::Screen& s) {
    EXPECT_EQ(s.text("?SerialNumber"), "SN-77");
    s.type("?SerialNumber", "SN-77");
    s.press("?OK");
  });
  ui::GlobalRequest = ui::ChangeRecord;
  twkap::UpdateAPDetail();
  ASSERT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  EXPECT_EQ(drv.shown().size(), told) << "nothing told";
  EXPECT_EQ(all<APDetBRecord>("APDetB").front().SerialID, twkap::invoices::findSerial("SN-77"));
  // switched to an item not serialised: the line keeps no serial number
  INMasterRecord pipe;
  pipe.ItemID = "PIPE";
  pipe.Description = "Pipe";
  pipe.StockUnit = "FT";
  pipe.Cost = rt::Decimal(3);
  put("INMaster", pipe);
  APDB = all<APDetBRecord>("APDetB").front();
  drv.onOpen("Changing Invoice Detail", [&](ui::Screen& s) {
    s.type("?APDB:ItemID", "PIPE");
    EXPECT_TRUE(s.hidden("?SerialRow"));
    s.press("?OK");
  });
  ui::GlobalRequest = ui::ChangeRecord;
  twkap::UpdateAPDetail();
  ASSERT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  const APDetBRecord plain = all<APDetBRecord>("APDetB").front();
  EXPECT_EQ(plain.ItemID.str(), "PIPE");
  EXPECT_EQ(plain.SerialID, 0u);
}

// The dialog is opened by its procedure name, as the host and other modules open it; it is on no menu.
TEST_F(LineWindows, TheSerialDialogKeepsOnlyWhatOkLeaves) {
  auto runByName = [] {
    for (const auto& p : twkap::exportedProcedures())
      if (p.name == "EditSerialNo") {
        EXPECT_TRUE(p.group.empty()) << "on no menu";
        return p.run();
      }
    ADD_FAILURE() << "EditSerialNo cannot be opened by its name";
  };
  drv.onOpen("Inserting a Serial Number", [&](ui::Screen& s) {
    s.type("?ModSerialNo", "A1");
    s.press("?OK");
  });
  runByName();
  EXPECT_EQ(twkap::LineFlags().ModSerialNo.str(), "A1");
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  drv.onOpen("Inserting a Serial Number", [&](ui::Screen& s) {
    EXPECT_EQ(s.text("?ModSerialNo"), "A1") << "a second run starts from the first run's number";
    s.type("?ModSerialNo", "B2");
    s.press("?Cancel");
  });
  runByName();
  EXPECT_EQ(twkap::LineFlags().ModSerialNo.str(), "");
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCancelled) << "the caller is told the number was cancelled";
}

}  // namespace

namespace {

// A taxed job line of PO 4 (10 at 5.00 on job 100's 10M) on file and in the PO buffer, as the
// reconciliation form is opened on it.
void orderLine(uint32_t id) {
  PODetailRecord d;
  d.DetailID = id;
  d.POID = 4;
  d.DetailType = "Job";
  d.JobID = "100";
  d.CostCode = "10M";
  d.QtyOrdered = rt::Decimal(10);
  d.UnitPrice = 5;
  d.PriceThisInvoice = 5;
  d.TotalAmount = rt::Decimal(50);
  d.Taxable = 1;
  invoices_test::Company::put("PODetail", d);
  readOrderLine(id);
}

TEST_F(LineWindows, APurchaseOrderLineIsReconciledAfterItsQuestions) {
  PODetailRecord d;
  d.DetailID = 40;
  d.POID = 4;
  d.DetailType = "Job";
  d.JobID = "100";
  d.CostCode = "10M";
  d.QtyOrdered = rt::Decimal(10);
  d.QtyInvoiced = rt::Decimal(4);
  d.QtyRcvdNotInvoiced = rt::Decimal(0);
  d.UnitPrice = 5;
  d.PriceThisInvoice = 5;
  d.TotalAmount = rt::Decimal(50);
  put("PODetail", d);
  PORecRecord r;                 // 3 reconciled on another batch invoice
  r.RecordID = 1;
  r.DetailID = 40;
  r.InvoiceID = 9;
  r.QtyReconciled = rt::Decimal(3);
  put("PORec", r);
  put("APInvB", invoice(9, 1));
  r.RecordID = 2;                // 2 on the invoice being entered: not yet invoiced
  r.InvoiceID = APIB.InvoiceID;
  r.QtyReconciled = rt::Decimal(2);
  put("PORec", r);
  put("APInvB", invoice(APIB.InvoiceID, 1));
  r.RecordID = 3;                // 1 on an invoice no longer in the batch: counted in the posted figure
  r.InvoiceID = 6;
  r.QtyReconciled = rt::Decimal(1);
  put("PORec", r);
  r.RecordID = 4;                // 6 of the order's next line on the batch invoice: not this line's
  r.DetailID = 41;
  r.InvoiceID = 9;
  r.QtyReconciled = rt::Decimal(6);
  put("PORec", r);
  readOrderLine(d.DetailID);
  twkap::LineFlags().RemainingPOTax = rt::Decimal(4);   // the order's tax left: not for a line not taxed
  drv.onOpen("Reconciling Purchase Order Detail", [&](ui::Screen& s) {
    EXPECT_EQ(s.text("?TempQtyInvoiced"), "7.0000");
    EXPECT_EQ(s.text("?POD:QtyThisInvoice"), "3.0000");
    EXPECT_EQ(s.text("?Distribution1"), "Job 100 (Library)");
    s.type("?POD:QtyThisInvoice", "3x");   // refused as typed: OK stops at it and writes nothing
    drv.answer(1);
    s.press("?OK");
    EXPECT_TRUE(rt::Decimal(all<PODetailRecord>("PODetail")[0].QtyThisInvoice).isZero()) << "a refused quantity stops OK";
    s.type("?POD:QtyThisInvoice", "7");
    drv.answer(2);
    s.press("?OK");
    EXPECT_TRUE(showed("Possible Overbilling!"));
    EXPECT_TRUE(rt::Decimal(all<PODetailRecord>("PODetail")[0].QtyThisInvoice).isZero()) << "No leaves the line as it was";
    s.type("?POD:QtyThisInvoice", "5");
    EXPECT_EQ(s.text("?POD:PreTaxThisInvoice"), "25.00");
    s.type("?POD:PriceThisInvoice", "4");
    drv.answer(2);
    s.press("?OK");
    EXPECT_TRUE(showed("Unit Price Mismatch"));
    EXPECT_TRUE(rt::Decimal(all<PODetailRecord>("PODetail")[0].QtyThisInvoice).isZero()) << "No leaves the line as it was";
    drv.answer(1);
    s.press("?OK");
    EXPECT_TRUE(showed("Unit Price Mismatch"));
  });
  ui::GlobalRequest = ui::ChangeRecord;
  twkap::ReconcilePODetail();
  twkap::LineFlags().RemainingPOTax = rt::Decimal();
  ASSERT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  const auto lines = all<PODetailRecord>("PODetail");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(rt::Decimal(lines[0].QtyThisInvoice), rt::Decimal(5));
  EXPECT_EQ(rt::Decimal(lines[0].PreTaxThisInvoice), rt::Decimal(20));
  EXPECT_TRUE(rt::Decimal(lines[0].TaxThisInvoice).isZero());
  EXPECT_EQ(twkap::LineFlags().SpreadShipping, 1);
}

// A serialised item returned (quantity -1) takes the serial number picked from those in stock.
TEST_F(LineWindows, AReturnedSerialisedItemTakesTheNumberPickedFromStock) {
  twoPumpsInStock();
  drv.onOpen("Adding Invoice Detail", [&](ui::Screen& s) {
    s.choose("?APDB:DetailType", "Inventory");
    s.type("?APDB:ItemID", "PUMP");
    s.type("?APDB:Quantity", "-1");
    ASSERT_FALSE(s.hidden("?SerialList"));
    s.choose("?SerialList", "P-2");   // picked last, just before OK
    s.press("?OK");
  });
  ui::GlobalRequest = ui::InsertRecord;
  twkap::UpdateAPDetail();
  ASSERT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  const auto lines = all<APDetBRecord>("APDetB");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].SerialID, twkap::invoices::findSerial("P-2"));
  EXPECT_EQ(all<INSerialRecord>("INSerial").size(), 2u) << "no number registered again";
}

// A taxed line billed whole takes the order's tax not yet given to other lines; an amount typed
// keeps that tax.
TEST_F(LineWindows, ATaxedOrderLineTakesTheOrdersTaxLeft) {
  orderLine(41);
  twkap::LineFlags().RemainingPOTax = rt::Decimal(4);
  drv.onOpen("Reconciling Purchase Order Detail", [&](ui::Screen& s) {
    EXPECT_EQ(s.text("?POD:PreTaxThisInvoice"), "50.00");
    EXPECT_EQ(s.text("?POD:TaxThisInvoice"), "4.00");
    EXPECT_EQ(s.text("?POD:TotalThisInvoice"), "54.00");
    s.type("?POD:PreTaxThisInvoice", "45");
    EXPECT_EQ(s.text("?POD:PriceThisInvoice"), "4.50000") << "the price is the amount typed over the quantity";
    EXPECT_EQ(s.text("?POD:TaxThisInvoice"), "4.00");
    EXPECT_EQ(s.text("?POD:TotalThisInvoice"), "49.00");
    s.type("?POD:QtyThisInvoice", "0");
    s.type("?POD:PreTaxThisInvoice", "30");
    EXPECT_EQ(s.text("?POD:PriceThisInvoice"), "4.50000") << "no quantity: the price stays";
    EXPECT_EQ(s.text("?POD:PreTaxThisInvoice"), "30.00");
    s.press("?Cancel");
  });
  ui::GlobalRequest = ui::ChangeRecord;
  twkap::ReconcilePODetail();
  twkap::LineFlags().RemainingPOTax = rt::Decimal();
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCancelled);
}

// In Canada the line's tax code is written from the GST and PST boxes: GST alone is code 2.
TEST_F(LineWindows, InCanadaTheOrderLinesTaxCodeComesFromItsTwoBoxes) {
  struct Restore {
    ~Restore() { twk_test::setCompanyModes(false); }
  } restore;
  twk_test::setCompanyModes(true);
  orderLine(42);
  twkap::LineFlags().LineTaxChanged = 0;
  drv.onOpen("Reconciling Purchase Order Detail", [&](ui::Screen& s) {
    EXPECT_TRUE(s.hidden("?POD:Taxable"));
    s.check("?LOC:PST", false);
    s.press("?OK");
  });
  ui::GlobalRequest = ui::ChangeRecord;
  twkap::ReconcilePODetail();
  ASSERT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  const auto lines = all<PODetailRecord>("PODetail");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].Taxable, 2);
  EXPECT_EQ(twkap::LineFlags().LineTaxChanged, 1) << "the invoice form is told to take its GST and PST from the lines again";
  // opened again in the same flow on the order line as the window left it: its own write is no
  // other station's change, and OK writes again
  drv.onOpen("Reconciling Purchase Order Detail", [&](ui::Screen& s) {
    s.check("?LOC:PST", true);
    s.press("?OK");
    if (s.open()) s.press("?Cancel");   // a refused OK leaves the window open
  });
  ui::GlobalRequest = ui::ChangeRecord;
  twkap::ReconcilePODetail();
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted) << "the window's own save is not refused as another station's";
  EXPECT_EQ(all<PODetailRecord>("PODetail")[0].Taxable, 1);
}

// The order line changed or gone at another station after the window read it (its packing slip
// received there, its order deleted there): OK is refused, told, nothing is written over the other
// station's work, and the window stays open for Cancel.
TEST_F(LineWindows, AnOrderLineChangedElsewhereBeforeOKIsNotWrittenOver) {
  struct Case {
    const char* number;
    bool deleted;   // the order deleted, else 4 of the line received
  };
  for (const Case& c : {Case{"RC-1", false}, Case{"RC-2", true}}) {
    SCOPED_TRACE(c.number);
    POMasterRecord h;
    h.PONumber = c.number;
    h.VendorID = 1;
    h.IssueDate = rt::today();
    PODetailRecord l;
    l.DetailType = "Job";
    l.JobID = "100";
    l.CostCode = "10M";
    l.QtyOrdered = rt::Decimal(10);
    l.UnitPrice = 5;
    l.PreTaxAmount = rt::Decimal(50);
    l.TotalAmount = rt::Decimal(50);
    std::vector<PODetailRecord> lines{l};
    ASSERT_TRUE(twkap::po::savePO(h, lines, true, 0).ok);
    const auto onFile = [&] {
      std::vector<PODetailRecord> of;
      for (const auto& x : all<PODetailRecord>("PODetail"))
        if (x.POID == h.POID) of.push_back(x);
      return of;
    };
    ASSERT_EQ(onFile().size(), 1u);
    const uint32_t detail = onFile()[0].DetailID;
    readOrderLine(detail);
    POM = h;
    bool stayedOpen = false;
    drv.onOpen("Reconciling Purchase Order Detail", [&](ui::Screen& s) {
      s.type("?POD:QtyThisInvoice", "6");
      s.type("?POD:PriceThisInvoice", "5");
      if (c.deleted) ASSERT_TRUE(twkap::po::deletePO(h.POID));   // at another station
      else ASSERT_TRUE(twkap::po::receiveLine(detail, rt::Decimal(4), "", "", {}));
      const size_t before = drv.shown().size();
      drv.answer(1);   // the refusal
      s.press("?OK");
      std::string told;
      for (size_t i = before; i < drv.shown().size(); ++i) told += drv.shown()[i];
      EXPECT_NE(told.find("Record Changed By Another Station Saving PODetail (DetailID " + std::to_string(detail) + "): another station " +
                          (c.deleted ? "deleted" : "saved") + " this record after it was read here."),
                std::string::npos)
          << told;
      stayedOpen = s.open();
      EXPECT_EQ(s.text("?POD:QtyThisInvoice"), "6.0000") << "what was typed is still there";
      s.press("?Cancel");
    });
    ui::GlobalRequest = ui::ChangeRecord;
    twkap::ReconcilePODetail();
    EXPECT_TRUE(stayedOpen) << "the window stays open";
    EXPECT_EQ(ui::GlobalResponse, ui::RequestCancelled) << "a line not written is not reported as reconciled";
    const auto now = onFile();
    if (c.deleted) {
      EXPECT_TRUE(now.empty()) << "the deleted line is not written back";
      continue;
    }
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(rt::Decimal(now[0].QtyRcvdNotInvoiced), rt::Decimal(4)) << "the other station's receipt is kept";
    EXPECT_TRUE(rt::Decimal(now[0].QtyThisInvoice).isZero()) << "nothing written over it";
  }
}

TEST_F(LineWindows, AnInsertIsRefusedByTheReconciliation) {
  drv.answer(1);
  ui::GlobalRequest = ui::InsertRecord;
  twkap::ReconcilePODetail();
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCancelled);
  EXPECT_TRUE(showed("Reconcile Purchase Order Detail"));
}

}  // namespace

namespace {

// A contract with two posted billings holding retention, entered from the batch list.
TEST_F(LineWindows, ARetentionInvoiceReleasesTheContractsRetentionFromTheBatchList) {
  booksInPlaceOfSettings([](const SystemsRecord& fixture, SystemsRecord& books) { books.UseChangeOrders = fixture.UseChangeOrders; });
  put("APBatch", batch(1, "Weekly", 1));
  change<GLMasterRecord>("GLMaster", [](const GLMasterRecord& g) { return g.Account.str() == "1010"; },
                         [](GLMasterRecord& g) { g.NextCheckNumber = 300; });
  twk_test::CompanyBuilder built;
  ASSERT_TRUE(built.saveVendor(7, [](APVendorRecord& v) { v.VendorName = "Stone Masons"; }));
  JCCostRecord c;
  c.RecordID = "100       10        S";
  c.JobID = "100";
  c.EntryMask = "10S";
  c.Description = "Masonry";
  c.VendorNo = 7;
  put("JCCost", c);
  postedBilling(built, 7, "B1", d(1, 1, 2024), 10000);
  postedBilling(built, 7, "B2", d(2, 1, 2024), 5000);
  twk_test::CompanyBuilder::booksAgree("the billings");
  drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& s) {
    drv.onOpen("Invoice Type", [&](ui::Screen& t) { t.press("?Retention"); });
    drv.onOpen("Adding a Retention Payment Invoice", [&](ui::Screen& f) {
      f.type("?APIB:JOBID", "100");
      f.type("?APIB:COSTCODE", "10");
      EXPECT_EQ(f.text("?APIB:COSTCODE"), "10S");
      EXPECT_EQ(f.text("?VendorName"), "(7) Stone Masons");
      EXPECT_EQ(f.rows("?LIST").size(), 2u);
      EXPECT_EQ(f.text("?RetainedAmount"), "150.00");
      drv.answer(1);   // too high
      f.type("?THISINVOICEAMOUNT", "200");
      EXPECT_TRUE(showed("Retention Payment Amount Too High"));
      EXPECT_EQ(f.text("?THISINVOICEAMOUNT"), "150.00");
      drv.answer(1);   // "&Percentage"
      f.type("?THISINVOICEAMOUNT", "100");
      EXPECT_EQ(f.cell("?LIST", 1, 5), "66.67");
      EXPECT_EQ(f.cell("?LIST", 2, 5), "33.33");
      // the highlighted invoice's release typed in its place
      f.select("?LIST", 2).press("?RECONCILE").typeCell("?LIST", "40").key("?LIST", ui::EnterKey);
      EXPECT_EQ(f.cell("?LIST", 2, 5), "40.00");
      EXPECT_EQ(f.text("?TotalRec"), "106.67");
      f.edit("?LIST", 2, 5, "33.33");
      std::vector<std::string> headers;
      for (int c = 1; c <= 6; ++c) headers.push_back(f.browse("?LIST").headerText(c));
      EXPECT_EQ(headers, (std::vector<std::string>{"Invoice #", "Date", "Gross", "Retention", "Reconciled", ""}));
      EXPECT_EQ(f.control("?Tab:Backcharges").weight(), 400) << "no backcharge, no surcharge";
      f.type("?APIB:BACKCHARGED", "10");
      EXPECT_EQ(f.text("?ApprovedAmount"), "90.00");
      EXPECT_EQ(f.control("?Tab:Backcharges").weight(), 700) << "a backcharge without a surcharge";
      f.type("?APIB:INVOICENO", "RET-1");
      f.choose("?Sheet", 6);   // the release signed, attached
      const std::string scan = dir().string() + "/release.pdf";
      std::ofstream(scan) << "%PDF-1.4";
      drv.answerFiles({scan});
      f.press("?INSERTIMAGE");
      f.key("", ui::F10Key);   // F10 is OK
    });
    s.press("?INSERT");
    EXPECT_EQ(s.browse("?LIST").iconShown(s.browse("?LIST").rows().at(0).cells[0].icon), "~attach.ico")
        << "the list shows the invoice's attachment";
    s.close();
  });
  BrowseAPBatch();
  const auto invoices = all<APInvBRecord>("APInvB");
  ASSERT_EQ(invoices.size(), 1u);
  EXPECT_EQ(invoices[0].Type.str(), "R");
  EXPECT_EQ(invoices[0].Attachments, 1);
  EXPECT_EQ(rt::Decimal(invoices[0].ApprovedAmount), rt::Decimal(90));
  rt::Decimal reserved;
  for (const auto& p : all<APInvRecord>("APInv")) {
    reserved += rt::Decimal(p.RetentionToBePosted);
    EXPECT_EQ(p.PayStatusFlag.str(), "U");
  }
  EXPECT_EQ(reserved, rt::Decimal(100));

  // Reopened, the amount to be paid is the net plus the backcharge again.
  APIB = invoices[0];
  drv.onOpen("Changing a Retention Payment Invoice", [&](ui::Screen& f) {
    EXPECT_EQ(f.text("?THISINVOICEAMOUNT"), "100.00");
    EXPECT_EQ(f.text("?TotalRec"), "100.00");
    // a date picked from its calendar is taken as it is: the due date is not worked out again
    const std::string due = f.text("?APIB:DUEDATE");
    drv.answerDate(d(6, 30, 2024));
    f.press("?POPCALENDAR");
    EXPECT_EQ(f.text("?APIB:INVOICEDATE"), rt::clip(rt::left(rt::format(static_cast<long long>(d(6, 30, 2024)), "@d2b"))));
    EXPECT_EQ(f.text("?APIB:DUEDATE"), due);
    // the subcontractor's windows
    drv.onOpen("Additional Vendor Information", [](ui::Screen& w) { w.close(); });
    f.press("?VENDORINFO");
    drv.onOpen("Remit To Location", [](ui::Screen& w) { w.close(); });
    f.press("?REMITTOADDRESS");
    // paid by hand check with the account's next check number
    f.check("?APIB:PREPAID", true);
    drv.onOpen("Select a General Ledger Account", [](ui::Screen& l) {   // F2 in the account: the accounts
      l.select("?Browse:1", 2);   // 1010, after 1000
      l.press("?Select");
    });
    f.key("?APIB:CHECKINGACCOUNT", ui::F2Key);
    EXPECT_EQ(f.text("?APIB:CHECKINGACCOUNT"), "1010");
    drv.answer(1);   // "Assign Next Available Check Number?"
    f.key("?APIB:CHECKNO", ui::F2Key);
    EXPECT_EQ(f.text("?APIB:CHECKNO"), "300");
    f.check("?APIB:PREPAID", false);
    // a discount of 2 % of the net amount
    EXPECT_TRUE(f.hidden("?APIB:DISCOUNT:2"));
    f.choose("?Sheet", 4);
    f.type("?DISCOUNTRATE", "2");
    EXPECT_EQ(f.text("?APIB:DISCOUNT"), "1.80");
    EXPECT_FALSE(f.hidden("?APIB:DISCOUNT:2"));
    EXPECT_EQ(f.control("?Tab:Discount").weight(), 700);
    f.type("?APIB:DISCOUNT", "4.50");
    EXPECT_EQ(f.text("?DISCOUNTRATE"), "5.000");
    // attachments: chosen, dropped on the tab, previewed, opened by a click on the preview
    f.choose("?Sheet", 6);
    const std::string source = dir().string() + "/lien release.pdf";
    std::ofstream(source) << "%PDF-1.4";
    drv.answerFiles({source});
    f.press("?INSERTIMAGE");
    EXPECT_EQ(f.rows("?ImageList").size(), 2u) << "the signed release attached when the invoice was added";
    EXPECT_EQ(f.cell("?ImageList", 1, 1), "lien release.pdf");
    EXPECT_FALSE(f.hidden("?IMAGE")) << "the highlighted attachment is previewed";
    const std::string dropped = dir().string() + "/waiver.txt";
    std::ofstream(dropped) << "waiver";
    drv.answer(1);   // "Attach?"
    f.drop({dropped});
    EXPECT_EQ(f.rows("?ImageList").size(), 3u);
    f.choose("?Sheet", 1);
    f.drop({dropped});   // on another tab: not attached
    f.choose("?Sheet", 6);
    EXPECT_EQ(f.rows("?ImageList").size(), 3u) << "a file dropped on another tab is not attached";
    f.select("?ImageList", 1);
    f.press("?ATTACHMENTCLICKREGION");
    EXPECT_EQ(drv.openedDocuments().size(), 1u);
    // an attachment kept by a No to the delete question, then deleted by Yes
    int waiverRow = 0;
    for (int row = 1; row <= int(f.rows("?ImageList").size()); ++row)
      if (f.cell("?ImageList", row, 1) == "waiver.txt") waiverRow = row;
    ASSERT_NE(waiverRow, 0);
    drv.answer(2);   // "Are you sure you want to delete the highlighted attachment?": No
    f.select("?ImageList", waiverRow).press("?DELETEIMAGE");
    EXPECT_EQ(all<ImagesRecord>("Images").size(), 3u) << "No deletes nothing";
    drv.answer(1);   // Yes
    f.select("?ImageList", waiverRow).press("?DELETEIMAGE");
    EXPECT_EQ(f.rows("?ImageList").size(), 2u);
    // notes: tagged, printed and sent
    f.choose("?Sheet", 7);
    EXPECT_TRUE(f.disabled("?SENDTO"));
    for (const char* heading : {"Released", "Held back"}) {
      drv.onOpen("Adding a Note", [heading](ui::Screen& n) {
        n.type("?NOTE:Date", "4/1/2024");   // written down a while after it was agreed
        n.type("?NOTE:Heading", heading);
        n.type("?NOTE:Note", std::string(heading) + " by agreement");
        n.press("?OK");
      });
      f.press("?INSERT");
    }
    EXPECT_EQ(f.rows("?NoteList").size(), 2u);
    f.select("?NoteList", 2).press("?DASTAG");
    EXPECT_EQ(f.browse("?NoteList").rows()[1].cells[0].icon, 2);
    const auto pdf = dir() / "retention-notes.pdf";
    twk_test::printNextReportTo(drv, pdf);
    f.press("?PRINTNOTES");
    const std::string text = twk_test::pdfText(pdf.string());
    EXPECT_NE(text.find("Held back by agreement"), std::string::npos) << text;
    EXPECT_EQ(text.find("Released by agreement"), std::string::npos) << "only the tagged note\n" << text;
    const auto sent = dir() / "retention-notes.txt";
    drv.answer(3);   // "&Text File"
    drv.answerFile(sent.string());
    f.press("?SENDTO");
    std::ifstream in(sent);
    const std::string lines((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(lines.find("Released by agreement"), std::string::npos) << lines;
    // a note changed in its window; one kept by a No to the delete question, then deleted by Yes
    drv.onOpen("Changing a Note", [](ui::Screen& n) {
      n.type("?NOTE:Note", "Released in full");
      n.press("?OK");
    });
    auto rowOf = [&](const std::string& heading) {
      for (int row = 1; row <= int(f.rows("?NoteList").size()); ++row)
        if (f.cell("?NoteList", row, 3) == heading) return row;
      return 0;
    };
    ASSERT_NE(rowOf("Released"), 0);
    f.select("?NoteList", rowOf("Released")).press("?CHANGE");
    drv.onOpen("Adding a Note", [](ui::Screen& n) {
      n.type("?NOTE:Heading", "Typed in error");
      n.press("?OK");
    });
    f.press("?INSERT");
    ASSERT_EQ(f.rows("?NoteList").size(), 3u);
    const int typedInError = rowOf("Typed in error");
    ASSERT_NE(typedInError, 0);
    drv.answer(2);   // "Are you sure you want to delete the highlighted note?": No
    f.select("?NoteList", typedInError).press("?DELETE");
    EXPECT_EQ(all<NotesRecord>("Notes").size(), 3u) << "No deletes nothing";
    drv.answer(1);   // Yes
    f.select("?NoteList", typedInError).press("?DELETE");
    EXPECT_EQ(f.rows("?NoteList").size(), 2u);
    // the backcharge to a job and cost code, then to an account
    f.choose("?Sheet", 3);
    EXPECT_TRUE(f.hidden("?BACKCHARGEJOB"));
    EXPECT_TRUE(f.hidden("?BACKCHARGEACCOUNT")) << "a backcharge of no kind shows neither its job nor its account";
    f.choose("?APIB:BACKCHARGEACCOUNTTYPE", "Job");
    EXPECT_FALSE(f.hidden("?BACKCHARGEJOB"));
    EXPECT_TRUE(f.hidden("?BACKCHARGEACCOUNT"));
    f.type("?BACKCHARGEJOB", "100");
    f.type("?BACKCHARGECOSTCODE", "10");
    EXPECT_EQ(f.text("?BACKCHARGECOSTCODE"), "10S");
    f.choose("?APIB:BACKCHARGEACCOUNTTYPE", "G/L Account");
    EXPECT_TRUE(f.hidden("?BACKCHARGEJOB"));
    drv.onOpen("Select a General Ledger Account", [](ui::Screen& l) {
      l.select("?Browse:1", 2);   // 1010, after 1000
      l.press("?Select");
    });
    f.type("?BACKCHARGEACCOUNT", "99");   // not an account: the chart of accounts opens
    EXPECT_EQ(f.text("?BACKCHARGEACCOUNT"), "1010");
    f.choose("?APIB:BACKCHARGEACCOUNTTYPE", "Job");
    EXPECT_EQ(f.text("?BACKCHARGEJOB"), "100") << "the entries stay as typed";
    {   // the window fits a 1366x768 screen with the backcharge's job fields shown
      ui::Window& w = f.manager().win;
      EXPECT_LE(w.duX(w.minimumSize().w), 1366);
      EXPECT_LE(w.duY(w.minimumSize().h), 768);
      EXPECT_LE(w.duY(w.designedSize().h), 768);
    }
    // the wizard: one area at a time, Finish on the last step; the required marks only with it
    const char* marks[] = {"?RequiredJob", "?RequiredCostCode", "?RequiredInvoiceDate", "?RequiredAmount", "?RequiredLegend"};
    EXPECT_TRUE(f.hidden("?NEXT"));
    for (const char* m : marks) EXPECT_TRUE(f.hidden(m)) << m << " without the wizard";
    f.check("?ENTRYWIZARD", false);
    for (const char* m : marks) EXPECT_TRUE(f.hidden(m)) << m << " with the wizard turned off";
    f.check("?ENTRYWIZARD", true);
    EXPECT_FALSE(f.hidden("?NEXT"));
    for (const char* m : marks) EXPECT_FALSE(f.hidden(m)) << m << " with the wizard";
    EXPECT_EQ(f.text("?OK"), "&Finish");
    EXPECT_TRUE(f.disabled("?OK"));
    EXPECT_FALSE(f.disabled("?APIB:JOBID"));
    EXPECT_TRUE(f.disabled("?APIB:INVOICENO"));
    f.press("?NEXT");
    EXPECT_TRUE(f.disabled("?APIB:JOBID"));
    EXPECT_FALSE(f.disabled("?APIB:INVOICENO"));
    f.press("?NEXT").press("?NEXT");
    EXPECT_TRUE(f.disabled("?NEXT"));
    EXPECT_FALSE(f.disabled("?OK"));
    f.press("?OK");
  });
  ui::GlobalRequest = ui::ChangeRecord;
  twkap::UpdateAPRetInvoice();
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  reserved = rt::Decimal();
  for (const auto& p : all<APInvRecord>("APInv")) reserved += rt::Decimal(p.RetentionToBePosted);
  EXPECT_EQ(reserved, rt::Decimal(100));
  EXPECT_EQ(rt::Decimal(storedInvoice(invoices[0].InvoiceID).Discount), *rt::Decimal::parse("4.50"));
  EXPECT_EQ(storedInvoice(invoices[0].InvoiceID).BackChargeAccountType.str(), "Job");
  EXPECT_EQ(storedInvoice(invoices[0].InvoiceID).BackChargeAccount.str(), "10010S");
  EXPECT_EQ(rt::getIni(rt::iniPath("\\TKSetup.ini", IniPath.str()), "Kelvro Tarnwick", "APRetInvEntryWizard", "0"), "1")
      << "the wizard is remembered";
  const auto images = all<ImagesRecord>("Images");
  ASSERT_EQ(images.size(), 2u) << "the attachment deleted by Yes is gone";
  EXPECT_EQ(images[0].Type.str(), "APInvB");
  EXPECT_EQ(images[0].NumericID, invoices[0].InvoiceID);
  EXPECT_EQ(images[0].ImageType.str(), "PDF");
  EXPECT_TRUE(std::filesystem::exists(companyFilePath(images[0].FileName.str())));
  const auto notes = all<NotesRecord>("Notes");
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].FileName.str(), "APInvB");
  EXPECT_EQ(notes[0].EntityID.str(), std::to_string(invoices[0].InvoiceID));
  std::map<std::string, std::string> stored;
  for (const auto& n : notes) stored[n.Heading.str()] = n.Note.str();
  EXPECT_EQ(stored, (std::map<std::string, std::string>{{"Held back", "Held back by agreement"}, {"Released", "Released in full"}}));
  for (const auto& n : notes) EXPECT_EQ(n.Date, d(4, 1, 2024)) << n.Heading.str() << ": a changed note keeps its date";
}

// The "&Insurance" tab lists the subcontractor's own insurance documents and turns bold when any
// of its insurance carries a surcharge; the workers comp and liability lines each show their own
// expiry ("-" when none) and surcharge.
TEST_F(LineWindows, TheRetentionInvoicesInsuranceTabShowsTheSubcontractorsDocuments) {
  struct Case {
    const char* name;
    const char* wcompSurcharge;
    const char* liabSurcharge;
    int32_t liabExpire;
    const char* documentSurcharge;
    int weight;
    const char* wcompLine;
    const char* liabLine;
  };
  const Case cases[] = {
      {"no surcharge anywhere", "0", "0", 0, "0", 400, "Workers Comp   12/31/25", "Liability   -"},
      {"a document carries one", "0", "0", d(9, 30, 2026), "1.50", 700, "Workers Comp   12/31/25", "Liability   09/30/26"},
      {"workers comp carries one", "2.25", "0", 0, "0", 700, "Workers Comp   12/31/25   2.25%", "Liability   -"},
      {"liability carries one", "0", "3", d(9, 30, 2026), "0", 700, "Workers Comp   12/31/25", "Liability   09/30/26   3.00%"}};
  uint32_t vendorId = 10;
  uint16_t docId = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++vendorId;
    APVendorRecord v;
    v.VendorID = vendorId;
    v.VendorName = "Stone Masons";
    v.WCompExpire = d(12, 31, 2025);
    v.WCompSurcharge = *rt::Decimal::parse(c.wcompSurcharge);
    v.LiabExpire = c.liabExpire;
    v.LiabSurcharge = *rt::Decimal::parse(c.liabSurcharge);
    put("APVendor", v);
    const std::tuple<uint32_t, uint16_t, const char*, const char*> docs[] = {
        {vendorId, 1, "Umbrella", c.documentSurcharge}, {vendorId, 2, "Auto", "0"}, {vendorId + 100, 1, "Other vendor's", "5"}};
    for (const auto& [vendor, id, name, surcharge] : docs) {
      ExpireRecord e;
      e.RecordID = ++docId;
      e.ExpireID = id;
      e.VendorID = vendor;
      e.Document = name;
      e.ExpireDate = d(6, 30, 2025);
      e.Surcharge = *rt::Decimal::parse(surcharge);
      put("Expire", e);
    }
    APInvBRecord i;
    i.InvoiceID = vendorId + 50;   // an invoice's id is not its vendor's
    i.Type = "R";
    i.VendorID = vendorId;
    i.JobID = "100";
    i.CostCode = "10S";
    put("APInvB", i);   // the form reads the invoice it changes
    APIB = i;
    drv.onOpen("Changing a Retention Payment Invoice", [&](ui::Screen& f) {
      f.choose("?Sheet", 5);
      EXPECT_EQ(f.control("?Tab:Insurance").weight(), c.weight);
      EXPECT_EQ(rt::clip(f.text("?WCompLine")), c.wcompLine);
      EXPECT_EQ(rt::clip(f.text("?LiabLine")), c.liabLine);
      const auto rows = f.rows("?List:2");
      ASSERT_EQ(rows.size(), 2u) << "only the subcontractor's own documents";
      std::set<std::string> names{f.cell("?List:2", 1, 1), f.cell("?List:2", 2, 1)};
      EXPECT_EQ(names, (std::set<std::string>{"Umbrella", "Auto"}));
      if (const char* pictures = getenv("TWK_PICTURES"))   // the retention form's tabs, for a look
        for (int tab = 1; tab <= 7; ++tab) f.choose("?Sheet", tab).save(std::string(pictures) + "/retention-tab" + std::to_string(tab) + ".png");
      ui::Window& w = f.manager().win;   // the form with its insurance tab still fits the screen
      std::vector<std::string> tabs;
      for (const auto& t : w.controls())
        if (t->kind() == ui::Kind::Tab) tabs.push_back(t->text());
      EXPECT_EQ(tabs, (std::vector<std::string>{"Retention &Payment", "&Reconcile", "&Backcharges", "&Discount", "&Insurance",
                                                "Attachments", "Notes"}));
      EXPECT_LE(w.duX(w.minimumSize().w), 1366);
      EXPECT_LE(w.duY(w.minimumSize().h), 768);
      f.press("?Cancel");
    });
    ui::GlobalRequest = ui::ChangeRecord;
    twkap::UpdateAPRetInvoice();
    EXPECT_EQ(ui::GlobalResponse, ui::RequestCancelled);
  }
}

}  // namespace

namespace {

TEST_F(LineWindows, EnterCompletesTheCostCodeAndOnAnEmptyLeadingFieldEndsTheForm) {
  NotesRecord n;
  n.RecordID = 1;
  n.JobID = "100";
  n.Heading = "Site access";
  n.Note = "Gate code 4411";
  n.RemindType = 1;
  put("Notes", n);
  n.RecordID = 2;
  n.RemindType = 4;   // a cost-code reminder: not shown for the job
  n.Heading = "Not for the job";
  put("Notes", n);
  drv.onOpen("Adding Invoice Detail", [&](ui::Screen& s) {
    s.choose("?APDB:DetailType", "Job");
    drv.answer(1);
    s.type("?APDB:JobID", "100");
    EXPECT_TRUE(showed("Important Job Note"));
    int notes = 0;
    for (const auto& m : drv.shown()) notes += m.find("|Important Job Note|") != std::string::npos;
    EXPECT_EQ(notes, 1);
    s.control("?APDB:CostCode").text("10");
    s.key("?APDB:CostCode", ui::EnterKey);
    EXPECT_EQ(s.text("?APDB:CostCode"), "10M");
    ASSERT_NE(s.manager().win.focused(), nullptr);
    EXPECT_EQ(s.manager().win.focused()->equate(), "?APDB:ChangeOrder");
    s.control("?APDB:CostCode").text("");
    s.key("?APDB:CostCode", ui::EnterKey);
  });
  ui::GlobalRequest = ui::InsertRecord;
  twkap::LineFlags().ReinsertLine = 1;
  twkap::UpdateAPDetail();
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCancelled);
  EXPECT_EQ(twkap::LineFlags().ReinsertLine, 0);
}

}  // namespace

namespace {

TEST_F(LineWindows, AJobIsFoundByPartOfItsName) {
  JCHeaderRecord j;
  j.JobID = "210";
  j.JobName = "Library annex";
  j.Active = 1;
  put("JCHeader", j);
  j.JobID = "220";
  j.JobName = "Town hall";
  put("JCHeader", j);
  j.JobID = "200";
  j.JobName = "Warehouse";
  put("JCHeader", j);
  drv.onOpen("Adding Invoice Detail", [&](ui::Screen& s) {
    s.choose("?APDB:DetailType", "Job");
    s.type("?APDB:JobID", "town");
    EXPECT_EQ(s.text("?APDB:JobID"), "220");
    drv.answerMenu(2);   // "210 - Library annex" of the two libraries
    s.type("?APDB:JobID", "librar");
    EXPECT_EQ(s.text("?APDB:JobID"), "210");
    s.type("?APDB:JobID", "2");   // no name holds it: completed with zeros, job 200 being on file
    EXPECT_EQ(s.text("?APDB:JobID"), "200");
    // 300 is not on file: the typed job stays as typed for the job list, and nothing is kept when
    // the list is left without a job
    drv.onOpen("Select a Job", [](ui::Screen& list) { list.close(); });
    s.type("?APDB:JobID", "3");
    EXPECT_EQ(s.text("?APDB:JobID"), "");
    s.press("?Cancel");
  });
  ui::GlobalRequest = ui::InsertRecord;
  twkap::UpdateAPDetail();
}

}  // namespace

namespace {

TEST_F(LineWindows, AnItemTakesItsVendorsPriceItsUnitsAndItsSerialsInStock) {
  INMasterRecord m;
  m.ItemID = "PIPE";
  m.Description = "Pipe";
  m.StockUnit = "FT";
  m.Cost = rt::Decimal(3);
  put("INMaster", m);
  for (uint32_t i : {1u, 2u}) {
    INCnvrtRecord c;
    c.RecordID = i;
    c.ItemID = "PIPE";
    c.UnitName = i == 1 ? "BUNDLE" : "ROLL";
    c.Factor = i == 1 ? 20 : 100;
    put("INCnvrt", c);
  }
  INVendorRecord v;
  v.RecordID = 1;
  v.ItemID = "PIPE";
  v.VendorID = 1;
  v.UnitName = "BUNDLE";
  v.Price = rt::Decimal(55);
  put("INVendor", v);
  twoPumpsInStock();
  drv.onOpen("Adding Invoice Detail", [&](ui::Screen& s) {
    s.choose("?APDB:DetailType", "Inventory");
    s.type("?APDB:ItemID", "PIPE");
    EXPECT_EQ(s.text("?APDB:UnitName"), "BUNDLE");
    EXPECT_EQ(s.text("?APDB:UnitCost"), "55.00000");
    EXPECT_EQ(s.control("?LocalUnitName").items().size(), 3u);
    EXPECT_EQ(s.control("?LocalUnitName").items()[0], "FT");
    s.type("?APDB:Quantity", "2");
    EXPECT_EQ(s.text("?APDB:Amount"), "110.00");
    s.type("?APDB:ItemID", "PUMP");
    s.type("?APDB:Quantity", "-1");
    EXPECT_FALSE(s.hidden("?SerialList"));
    EXPECT_TRUE(s.hidden("?SerialNumber"));
    EXPECT_EQ(s.control("?SerialList").items(), (std::vector<std::string>{"P-1", "P-2"}));
    // a location or area not on file opens its list
    drv.onOpen("Select a Location", [](ui::Screen& l) { l.press("?Close"); });
    s.type("?APDB:LocationID", "NOWHERE");
    drv.onOpen("Select an Area", [](ui::Screen& l) { l.press("?Close"); });
    s.type("?APDB:BinID", "Z9");
    s.press("?Cancel");
  });
  ui::GlobalRequest = ui::InsertRecord;
  twkap::UpdateAPDetail();
}

}  // namespace

namespace {

// A batch with "Repetitive Insert" goes on with the next retention invoice after a save, on the job
// of the one saved; closing the form forgets that job.
TEST_F(LineWindows, ARepetitiveBatchGoesOnWithTheNextRetentionInvoice) {
  APBatchRecord weekly = batch(1, "Weekly", 1);
  weekly.Reinsert = 1;
  put("APBatch", weekly);
  booksInPlaceOfSettings([](const SystemsRecord& fixture, SystemsRecord& books) { books.UseChangeOrders = fixture.UseChangeOrders; });
  put("APVendor", activeVendor(7, "Stone Masons"));
  JCCostRecord c = costLine("100", "10", "S", "Masonry");
  c.VendorNo = 7;
  put("JCCost", c);
  twk_test::CompanyBuilder built;
  postedBilling(built, 7, "B1", d(1, 1, 2024), 10000);
  twk_test::CompanyBuilder::booksAgree("the billing");
  drv.onOpen("Adding a Retention Payment Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
    f.type("?APIB:JOBID", "100");
    f.type("?APIB:COSTCODE", "10");
    EXPECT_EQ(f.text("?THISINVOICEAMOUNT"), "100.00");
    f.type("?APIB:INVOICEDATE", "2/3/2026");
    f.type("?APIB:INVOICENO", "R-1");
    f.press("?OK");
    EXPECT_EQ(f.text("?APIB:INVOICENO"), "") << "a fresh invoice";
    EXPECT_EQ(f.text("?APIB:INVOICEDATE"), "2/03/2026") << "on the date of the invoice saved";
    EXPECT_EQ(f.text("?APIB:JOBID"), "100") << "on the job of the invoice saved";
    EXPECT_EQ(f.text("?SAVEDNOTE").rfind("Invoice R-1 of Stone Masons", 0), 0u) << f.text("?SAVEDNOTE");
    EXPECT_TRUE(f.rows("?LIST").empty());
    f.press("?Cancel");
  });
  invoices::loadBatch(1, APB);
  ui::GlobalRequest = ui::InsertRecord;
  twkap::UpdateAPRetInvoice();
  ASSERT_EQ(all<APInvBRecord>("APInvB").size(), 1u);
  EXPECT_EQ(all<APInvBRecord>("APInvB")[0].InvoiceNo.str(), "R-1");
  drv.onOpen("Adding a Retention Payment Invoice in Batch (1) Weekly", [&](ui::Screen& f) {
    EXPECT_EQ(f.text("?APIB:JOBID"), "") << "the job is forgotten when the form closes";
    EXPECT_EQ(f.text("?APIB:INVOICEDATE"), "2/03/2026") << "the last invoice date is not";
    f.press("?Cancel");
  });
  ui::GlobalRequest = ui::InsertRecord;
  twkap::UpdateAPRetInvoice();
}

// The pump's location MAIN and its area A1.
void mainYard() {
  INLocRecord l;
  l.LocationID = "MAIN";
  l.Description = "Main yard";
  invoices_test::Company::put("INLoc", l);
  INBinRecord b;
  b.RecordID = 1;
  b.LocationID = "MAIN";
  b.BinID = "A1";
  b.Description = "Shelf A1";
  invoices_test::Company::put("INBin", b);
}

TEST_F(LineWindows, ASerialisedStockLineIsReconciledWithItsSerialNumber) {
  mainYard();
  PODetailRecord d;
  d.DetailID = 41;
  d.DetailType = "Inventory";
  d.ItemID = "PUMP";
  d.UnitName = "EA";
  d.QtyOrdered = rt::Decimal(1);
  d.UnitPrice = 250;
  d.PriceThisInvoice = 250;
  d.TotalAmount = rt::Decimal(250);
  put("PODetail", d);
  readOrderLine(d.DetailID);
  drv.onOpen("Reconciling Purchase Order Detail", [&](ui::Screen& s) {
    EXPECT_EQ(s.text("?POD:LocationID"), "MAIN");   // the item's default location and area
    EXPECT_EQ(s.text("?LocDescription"), "Main yard");
    EXPECT_EQ(s.text("?BinDescription"), "Shelf A1");
    EXPECT_FALSE(s.hidden("?LOC:SerialNo"));
    EXPECT_TRUE(s.hidden("?SerialList"));
    drv.onOpen("Select a Location", [&](ui::Screen& list) { list.press("?Close"); });
    s.type("?POD:LocationID", "NOWHERE");
    s.type("?POD:LocationID", "MAIN");
    drv.answer(1);
    s.press("?OK");
    EXPECT_TRUE(showed("No Serial Number"));
    s.type("?LOC:SerialNo", "pm-1");
    s.press("?OK");
  });
  ui::GlobalRequest = ui::ChangeRecord;
  twkap::ReconcilePODetail();
  ASSERT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  const auto lines = all<PODetailRecord>("PODetail");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].SerialID, 0u);
  EXPECT_EQ(lines[0].SerialID, twkap::invoices::findSerial("PM-1"));
  // opened again, the line shows its serial number and OK keeps it
  readOrderLine(lines[0].DetailID);
  drv.onOpen("Reconciling Purchase Order Detail", [&](ui::Screen& s) {
    EXPECT_EQ(s.text("?LOC:SerialNo"), "PM-1");
    s.press("?OK");
  });
  ui::GlobalRequest = ui::ChangeRecord;
  twkap::ReconcilePODetail();
  ASSERT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  EXPECT_EQ(all<PODetailRecord>("PODetail")[0].SerialID, twkap::invoices::findSerial("PM-1"));
}

// A stock line of an item not serialised asks no serial number, whatever quantity is typed.
TEST_F(LineWindows, AStockLineNotSerialisedAsksNoSerialNumber) {
  mainYard();
  INMasterRecord m;
  m.ItemID = "PIPE";
  m.Description = "Pipe";
  m.StockUnit = "FT";
  put("INMaster", m);
  PODetailRecord d = receivedStockLine(44, "PIPE", "FT", 2, 3);
  d.LocationID = "MAIN";
  d.BinID = "A1";
  put("PODetail", d);
  readOrderLine(d.DetailID);
  drv.onOpen("Reconciling Purchase Order Detail", [&](ui::Screen& s) {
    for (const char* q : {"1", "2"}) {
      s.type("?POD:QtyThisInvoice", q);
      EXPECT_TRUE(s.hidden("?LOC:SerialNo")) << q;
      EXPECT_TRUE(s.hidden("?SerialList")) << q;
    }
    s.press("?OK");
  });
  ui::GlobalRequest = ui::ChangeRecord;
  twkap::ReconcilePODetail();
  ASSERT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  const auto lines = all<PODetailRecord>("PODetail");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(rt::Decimal(lines[0].QtyThisInvoice), rt::Decimal(2));
  EXPECT_EQ(lines[0].SerialID, 0u);
  EXPECT_TRUE(all<PODetSerRecord>("PODetSer").empty());
}

// The serial numbers of a line of several units are typed into the serial list itself, each row
// written as soon as its cell is left; a row added and left without a number is not kept.
TEST_F(LineWindows, SerialNumbersAreTypedIntoTheList) {
  mainYard();
  PODetailRecord d = receivedStockLine(42, "PUMP", "EA", 2, 250);
  put("PODetail", d);
  readOrderLine(d.DetailID);
  twkap::LineFlags().ModSerialNo = "";
  auto serials = [&] {
    std::vector<std::string> s;
    for (const auto& r : all<PODetSerRecord>("PODetSer"))
      if (r.DetailID == d.DetailID) s.push_back(r.SerialNo.str());
    std::sort(s.begin(), s.end());
    return s;
  };
  drv.onOpen("Reconciling Purchase Order Detail", [&](ui::Screen& s) {
    ASSERT_FALSE(s.hidden("?SerialList"));
    s.type("?POD:QtyThisInvoice", "1");   // one unit: its single serial number in place of the list
    EXPECT_TRUE(s.hidden("?SerialList"));
    EXPECT_FALSE(s.hidden("?LOC:SerialNo"));
    s.type("?POD:QtyThisInvoice", "2");
    ASSERT_FALSE(s.hidden("?SerialList"));
    EXPECT_TRUE(s.hidden("?LOC:SerialNo"));
    s.press("?Insert").typeCell("?SerialList", "a-1").key("?SerialList", ui::EnterKey);
    EXPECT_EQ(serials(), (std::vector<std::string>{"A-1"})) << "written at once, in capitals";
    s.press("?Insert").key("?SerialList", ui::EscKey);
    EXPECT_EQ(s.rows("?SerialList").size(), 1u) << "a row left without a number goes";
    s.key("", ui::InsertKey).typeCell("?SerialList", "B-1").key("?SerialList", ui::EnterKey);
    EXPECT_EQ(serials(), (std::vector<std::string>{"A-1", "B-1"})) << "the Insert key adds a row";
    s.select("?SerialList", 1).press("?Change").typeCell("?SerialList", "A-2").key("?SerialList", ui::EnterKey);
    EXPECT_EQ(serials(), (std::vector<std::string>{"A-2", "B-1"})) << "changed in its row";
    EXPECT_EQ(s.cell("?SerialList", 1, 1), "A-2");
    s.press("?Insert").typeCell("?SerialList", "C-1").key("?SerialList", ui::EnterKey);
    s.select("?SerialList", 3).press("?Delete");
    EXPECT_EQ(serials(), (std::vector<std::string>{"A-2", "B-1"})) << "the highlighted row deleted on file";
    // another line's serial row under the number the next new row is given until it is written
    uint32_t last = 0;
    for (const auto& r : all<PODetSerRecord>("PODetSer")) last = std::max(last, r.RecordID);
    PODetSerRecord other;
    other.RecordID = last + 1;
    other.DetailID = 99;
    other.SerialNo = "X-9";
    put("PODetSer", other);
    auto others = [] {
      const auto rows = all<PODetSerRecord>("PODetSer");
      return std::count_if(rows.begin(), rows.end(), [](const PODetSerRecord& r) { return r.DetailID == 99; });
    };
    s.press("?Insert").key("?SerialList", ui::EnterKey);   // a blank number is not taken
    s.key("?SerialList", ui::EscKey);
    EXPECT_EQ(serials(), (std::vector<std::string>{"A-2", "B-1"})) << "no blank serial row written";
    EXPECT_EQ(s.rows("?SerialList").size(), 2u);
    s.press("?Insert").press("?Delete");   // Delete (Alt+D) while the new row's cell is open
    EXPECT_EQ(s.rows("?SerialList").size(), 2u) << "the new row dropped";
    EXPECT_EQ(serials(), (std::vector<std::string>{"A-2", "B-1"}));
    EXPECT_EQ(others(), 1) << "another line's serial row left on file";
    s.select("?SerialList", 1).press("?Change").typeCell("?SerialList", "A-3").key("?SerialList", ui::EnterKey);
    EXPECT_EQ(serials(), (std::vector<std::string>{"A-3", "B-1"})) << "a written row changed after a new one was dropped";
    s.press("?OK");
  });
  ui::GlobalRequest = ui::ChangeRecord;
  twkap::ReconcilePODetail();
  ASSERT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  EXPECT_EQ(serials(), (std::vector<std::string>{"A-3", "B-1"}));
  EXPECT_EQ(twkap::LineFlags().ModSerialNo.str(), "") << "the serial number dialog is not used for the list";
}

// The window opens at its designed width with the four columns under their heads, each figure
// shown whole.
TEST_F(LineWindows, TheReconciliationFiguresStandUnderTheirHeads) {
  PODetailRecord d;
  d.DetailID = 43;
  d.DetailType = "Job";
  d.JobID = "100";
  d.CostCode = "10M";
  d.QtyOrdered = rt::Decimal(1234567);
  d.QtyRcvdNotInvoiced = rt::Decimal(1234567);
  d.UnitPrice = 5;
  d.PriceThisInvoice = 5;
  put("PODetail", d);
  readOrderLine(d.DetailID);
  drv.onOpen("Reconciling Purchase Order Detail", [&](ui::Screen& s) {
    const struct {
      const char* head;
      const char* caption;
      std::vector<const char*> figures;
    } columns[] = {
        {"?HeadOrdered", "Original Order", {"?POD:QtyOrdered", "?POD:UnitPrice", "?POD:TotalAmount"}},
        {"?HeadInvoiced", "Invoiced to Date", {"?TempQtyInvoiced"}},
        {"?HeadReceived", "Received by Packing Slip", {"?POD:QtyRcvdNotInvoiced"}},
        {"?HeadThisInvoice", "This Invoice", {"?POD:QtyThisInvoice", "?POD:PriceThisInvoice", "?POD:PreTaxThisInvoice"}},
    };
    for (const auto& c : columns) {
      EXPECT_EQ(s.text(c.head), c.caption);
      for (const char* f : c.figures) {
        EXPECT_LE(std::abs(s.control(f).pos().x - s.control(c.head).pos().x), 1) << f << " under " << c.caption;
        EXPECT_TRUE(ui::showsWhole(s.control(f), s.text(f))) << f << " shows " << s.text(f);
      }
    }
    EXPECT_EQ(s.text("?POD:QtyOrdered"), "1,234,567.0000");
    EXPECT_EQ(s.control("?POD:QtyOrdered").promptText(), "Quantity") << "no head written on the Quantity row";
    // the line's job and cost code or account, under its own prompt
    EXPECT_FALSE(s.hidden("?Distribution1"));
    EXPECT_EQ(s.control("?Distribution1").promptText(), "Distribution");
    if (getenv("TWK_SHOT")) s.save("/tmp/reconcile_po_detail.png");
    s.press("?Cancel");
  });
  ui::GlobalRequest = ui::ChangeRecord;
  twkap::ReconcilePODetail();
}

}  // namespace

namespace {

// A new line starts from the invoice: its job, else the vendor's default account, else the batch's
// kind of line; it is taxable, and takes the invoice's description only when the company says so.
TEST_F(LineWindows, ANewLineStartsFromTheInvoiceTheVendorOrTheBatch) {
  APVendorRecord v = activeVendor(1, "Ready Mix");
  v.DefaultAccount = "6100";
  put("APVendor", v);
  put("APVendor", activeVendor(2, "Plain Supply"));
  struct Case {
    const char* job;
    uint32_t vendor;
    const char* batchType;
    uint8_t copyDescription;
    const char* type;
    const char* first;      // the leading field of the kind of line
    const char* value;      // and its value
    const char* description;
  } cases[] = {
      {"100", 1, "Inventory", 0, "Job", "?APDB:JobID", "100", ""},
      {"", 1, "Inventory", 1, "G/L Account", "?APDB:ControlAccount", "6100", "Pour"},
      {"", 2, "Equipment", 0, "Equipment", "?APDB:EquipmentID", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    change<SystemsRecord>("Systems", [](const SystemsRecord&) { return true; },
                          [&](SystemsRecord& s) { s.CopyInvoiceDescription = c.copyDescription; });
    APIB.JobID = c.job;
    APIB.VendorID = c.vendor;
    APIB.Description = "Pour";
    APB.DefaultDetailType = c.batchType;
    drv.onOpen("Adding Invoice Detail", [&](ui::Screen& s) {
      EXPECT_EQ(s.text("?APDB:DetailType"), c.type);
      EXPECT_FALSE(s.hidden(c.first));
      EXPECT_EQ(s.text(c.first), c.value);
      EXPECT_EQ(s.text("?APDB:Description"), c.description);
      EXPECT_EQ(s.control("?APDB:Taxable").value(), "1") << "a new line is taxable";
      s.press("?Cancel");
    });
    ui::GlobalRequest = ui::InsertRecord;
    twkap::UpdateAPDetail();
    EXPECT_EQ(ui::GlobalResponse, ui::RequestCancelled);
  }
}

// The kind of line from the keypad: 5 a job, 6 an account, 3 an item, the point equipment; Ctrl with
// a keypad digit types a cost type; the change order has its list (F2), and a cost code the job has
// not budgeted opens the job's cost codes. A leading field left empty (Tab pressed in it)
// ends the form when the field after it gets the focus.
TEST_F(LineWindows, TheKeypadChoosesTheKindOfLineAndAnEmptyLeadingFieldEndsTheForm) {
  put("JCCOD", twk_test::changeOrder(3, "100", "CO-1", 30, "10M", "Extra footings"));
  drv.onOpen("Adding Invoice Detail", [&](ui::Screen& s) {
    for (auto [key, type] : {std::pair<int, const char*>{ui::Pad0Key + 3, "Inventory"}, {ui::DecimalPadKey, "Equipment"},
                             {ui::Pad0Key + 6, "G/L Account"}, {ui::Pad0Key + 5, "Job"}}) {
      s.key("?APDB:DetailType", key);
      EXPECT_EQ(s.text("?APDB:DetailType"), type);
    }
    EXPECT_EQ(s.manager().win.focused()->equate(), "?APDB:JobID");
    EXPECT_FALSE(s.hidden("?LookupChangeOrder"));
    s.type("?APDB:JobID", "100");
    s.control("?APDB:CostCode").text("10");
    s.key("?APDB:CostCode", ui::CtrlKey | (ui::Pad0Key + 2));
    EXPECT_EQ(s.text("?APDB:CostCode"), "10M");
    drv.onOpen("Select a Change Order", [](ui::Screen& l) {
      l.select("?Browse:1", 1);
      l.press("?Select");
    });
    s.key("?APDB:ChangeOrder", ui::F2Key);
    EXPECT_EQ(s.text("?APDB:ChangeOrder"), "CO-1");
    EXPECT_EQ(s.text("?Distribution4"), "Extra footings");
    // a code the job has not budgeted opens its cost codes
    drv.onOpen("Select a Cost Code", [](ui::Screen& l) {
      l.select("?Browse:1", 1);
      l.press("?Select");
    });
    s.type("?APDB:CostCode", "20");
    EXPECT_EQ(s.text("?APDB:CostCode"), "10M");
    EXPECT_EQ(s.text("?Distribution2"), "Concrete");
    s.press("?Cancel");
  });
  ui::GlobalRequest = ui::InsertRecord;
  twkap::UpdateAPDetail();

  struct Leave {
    const char* what;
    std::function<void(ui::Screen&)> act;
  } leaves[] = {
      // Tab from the empty leading field, as the user presses it
      {"the cost code without a job", [](ui::Screen& s) { s.userClick("?APDB:JobID").userKeys("\t"); }},
      {"the quantity without an account", [](ui::Screen& s) {
         s.choose("?APDB:DetailType", "G/L Account");
         s.userClick("?APDB:ControlAccount").userKeys("\t");
       }},
      {"the cost category without equipment", [](ui::Screen& s) {
         s.choose("?APDB:DetailType", "Equipment");
         s.userClick("?APDB:EquipmentID").userKeys("\t");
       }},
  };
  for (const auto& l : leaves) {
    SCOPED_TRACE(l.what);
    drv.onOpen("Adding Invoice Detail", [&](ui::Screen& s) { l.act(s); });
    ui::GlobalRequest = ui::InsertRecord;
    twkap::LineFlags().ReinsertLine = 1;
    twkap::UpdateAPDetail();
    EXPECT_EQ(ui::GlobalResponse, ui::RequestCancelled);
    EXPECT_EQ(twkap::LineFlags().ReinsertLine, 0);
  }
  EXPECT_TRUE(all<APDetBRecord>("APDetB").empty());
}

}  // namespace

