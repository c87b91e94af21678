// The money of a trade invoice as a user types it: the vendor's discount after the lines are saved,
// an invoice of a purchase order marked in full or line by line, its shipping and sales tax spread
// over the order's lines it bills. The company, its vendor and its orders are made by the module's
// own routines; the invoice is typed into the form.
#include <map>

#include "company_builder.h"
#include "company_setup.h"
#include "form_fixture.h"
#include "twkap/invoices/invoice_module.h"
#include "twkap/invoices/line_flags.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/shared/po_commitment.h"
#include "ui/driver.h"

using namespace invoices_test;

namespace {

class TradeMoney : public FormCompany {
 protected:
  void SetUp() override {
    FormCompany::SetUp();
    InvoiceMOD() = InvoiceModuleVariables();
    LineFlags() = LineFormFlags();
    booksInPlaceOfSettings([](const SystemsRecord&, SystemsRecord&) {});
    twk_test::subcontractCostLine();   // J1's cost code 100M, which the orders' job lines commit
    job("J1", "Gymnasium");
    // vendor 1 gives 2 % for payment within 10 days
    ASSERT_TRUE(built.saveVendor(1, [](APVendorRecord& v) {
      v.DiscountRate = rt::Decimal(2);
      v.DiscountType = "N";
      v.DiscountDays = 10;
    }));
    // batch 1, one invoice at a time (no repetitive insert), saved through the batch rules
    APBatchRecord b;
    invoices::primeBatch(b, false);
    b.BatchID = 1;
    b.Description = "Purchases";
    b.Reinsert = 0;
    ASSERT_TRUE(invoices::saveBatch(built.answers, b, true, true)) << built.answers.text();
    built.enterIn(1);
  }
  // An order of vendor 1 billing J1 100M: `lines` quantity and total each.
  uint32_t orderOf(std::initializer_list<std::pair<const char*, const char*>> lines) {
    std::vector<PODetailRecord> l;
    for (auto [quantity, total] : lines) {
      l.push_back(twk_test::CompanyBuilder::jobLine(quantity, total));
      l.back().Taxable = 1;
    }
    return built.order(1, l);
  }
  void openNew(uint8_t reconcilePO) {
    InvoiceMOD().ReconcilePO = reconcilePO;
    invoices::loadBatch(1, APB);
    APIB.clear();
    ui::GlobalRequest = ui::InsertRecord;
    UpdateAPInv();
  }
  void openStored(uint32_t id) {
    invoices::loadBatch(1, APB);
    APIB.clear();
    for (const auto& i : all<APInvBRecord>("APInvB"))
      if (i.InvoiceID == id) APIB = i;
    ui::GlobalRequest = ui::ChangeRecord;
    UpdateAPInv();
  }
  // A line of account 5100 typed into the line form.
  void typeLine(ui::Screen& s, const char* amount) {
    s.choose("?APDB:DetailType", "G/L Account");
    s.type("?APDB:ControlAccount", "5100");
    s.type("?APDB:Amount", amount);
    s.press("?OK");
  }
  static APInvBRecord only() {
    const auto all = Company::all<APInvBRecord>("APInvB");
    EXPECT_EQ(all.size(), 1u);
    return all.empty() ? APInvBRecord() : all.front();
  }
  twk_test::CompanyBuilder built;
};

// The vendor's discount is computed when a line is saved, without the Discounts tab being opened,
// and again when a line is changed or deleted.
TEST_F(TradeMoney, TheVendorsDiscountFollowsTheLinesSaved) {
  const int32_t today = rt::today();
  drv.onOpen("Adding a Trade Invoice", [&](ui::Screen& f) {
    f.type("?ENTEREDVENDOR", "1");
    f.type("?APIB:InvoiceNo", "D-1");
    drv.onOpen("Adding Invoice Detail", [&](ui::Screen& s) { typeLine(s, "100.00"); });
    f.press("?AddLine");
    EXPECT_EQ(f.text("?APIB:Discount:2"), "2.00");
    EXPECT_EQ(LineFlags().SelectTaxAfterLine, 0) << "the move to the sales tax asked by the line form is done";
    f.press("?OK");
  });
  openNew(0);
  APInvBRecord saved = only();
  EXPECT_EQ(saved.Discount.value(), rt::Decimal(2));
  EXPECT_EQ(saved.DiscountExpires, today + 10);
  // the line changed to 1,760.00: the discount is 35.20, not the 2.00 it had
  drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
    EXPECT_FALSE(f.hidden("?APIB:Discount:2")) << "an invoice with a discount opens showing it";
    f.select("?LineList", 1);
    drv.onOpen("Changing Invoice Detail", [&](ui::Screen& s) {
      s.type("?APDB:Amount", "1760.00");
      s.press("?OK");
    });
    f.press("?ChangeLine");
    f.press("?OK");
  });
  openStored(saved.InvoiceID);
  saved = only();
  EXPECT_EQ(saved.Discount.value(), *rt::Decimal::parse("35.20"));
  EXPECT_EQ(saved.ApprovedAmount.value(), rt::Decimal(1760));
  // a line of 240.00 added and the 1,760.00 deleted: the discount is 4.80
  drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
    drv.onOpen("Adding Invoice Detail", [&](ui::Screen& s) { typeLine(s, "240.00"); });
    f.press("?AddLine");
    EXPECT_EQ(f.text("?APIB:Discount:2"), "40.00");
    f.select("?LineList", 1);
    drv.answer(1);   // "Confirm Delete"
    f.press("?DeleteLine");
    EXPECT_EQ(f.text("?APIB:Discount:2"), "4.80");
    f.press("?OK");
  });
  openStored(saved.InvoiceID);
  saved = only();
  EXPECT_EQ(saved.Discount.value(), *rt::Decimal::parse("4.80"));
  EXPECT_EQ(saved.ApprovedAmount.value(), rt::Decimal(240));
}

// An invoice of an order marked in full takes the vendor's discount of what it bills; its shipping
// and sales tax are spread over the order's lines it bills, and the invoice saved is the order's
// amount with them. Posted, the journal balances and the order is billed.
TEST_F(TradeMoney, AnOrderMarkedInFullTakesItsDiscountShippingAndTax) {
  const uint32_t poid = orderOf({{"1", "22380.00"}, {"2", "9810.00"}});
  ASSERT_EQ(twk_test::CompanyBuilder::orderLines(poid).size(), 2u);
  drv.onOpen("Adding a Trade Invoice", [&](ui::Screen& f) {
    f.type("?APIB:PurchaseOrderID", "P1");
    f.type("?APIB:InvoiceNo", "PO-1");
    f.check("?MARK100PERCENT", true);
    EXPECT_EQ(f.text("?INVOICETOTAL"), "32,190.00");
    EXPECT_EQ(f.text("?APIB:Discount:2"), "643.80") << "2 % of the order marked";
    f.type("?APIB:Freight", "100.00");
    EXPECT_EQ(f.text("?APIB:ApprovedAmount"), "32,290.00") << "the shipping spread over the order's lines";
    f.type("?APIB:Tax", "10.00");
    EXPECT_EQ(f.text("?APIB:ApprovedAmount"), "32,300.00");
    f.press("?OK");   // no "Save Zero Amount Invoice?"
  });
  openNew(1);
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  const APInvBRecord saved = only();
  EXPECT_EQ(saved.ApprovedAmount.value(), rt::Decimal(32300));
  EXPECT_EQ(saved.Freight.value(), rt::Decimal(100));
  EXPECT_EQ(saved.Tax.value(), rt::Decimal(10));
  EXPECT_EQ(saved.Discount.value(), *rt::Decimal::parse("645.80")) << "2 % of the invoice less its tax";
  rt::Decimal freight, tax, total;
  for (const auto& l : all<APDetBRecord>("APDetB")) {
    freight += l.FreightAmount.value();
    tax += l.TaxAmount.value();
    total += l.TotalAmount.value();
    EXPECT_EQ(l.TotalAmount.value(), l.Amount.value() + l.TaxAmount.value() + l.PSTAmount.value() + l.FreightAmount.value());
  }
  EXPECT_EQ(freight, rt::Decimal(100));
  EXPECT_EQ(total, rt::Decimal(32300));
  // opened again and saved: the lines still carry the shipping
  drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
    EXPECT_EQ(f.text("?APIB:ApprovedAmount"), "32,300.00");
    f.press("?OK");
  });
  openStored(saved.InvoiceID);
  freight = rt::Decimal();
  for (const auto& l : all<APDetBRecord>("APDetB")) {
    freight += l.FreightAmount.value();
    EXPECT_EQ(l.TotalAmount.value(), l.Amount.value() + l.TaxAmount.value() + l.PSTAmount.value() + l.FreightAmount.value());
  }
  EXPECT_EQ(freight, rt::Decimal(100));
  EXPECT_EQ(only().ApprovedAmount.value(), rt::Decimal(32300));
  const PostingResult r = built.postBatch();
  ASSERT_TRUE(r.posted) << r.problem;
  twk_test::CompanyBuilder::booksAgree("the order's invoice posted");
}

// An invoice of an order takes the order's shipping, spread over what it bills.
TEST_F(TradeMoney, AnOrdersShippingComesWithIt) {
  const uint32_t poid = orderOf({{"1", "500.00"}});
  change<POMasterRecord>("POMaster", [&](const POMasterRecord& p) { return p.POID == poid; },
                         [](POMasterRecord& p) { p.FreightAmount = rt::Decimal(25); });
  drv.onOpen("Adding a Trade Invoice", [&](ui::Screen& f) {
    f.type("?APIB:PurchaseOrderID", "P1");
    EXPECT_EQ(f.text("?APIB:Freight"), "25.00") << "the order's shipping";
    f.check("?MARK100PERCENT", true);
    EXPECT_EQ(f.text("?APIB:ApprovedAmount"), "525.00");
    f.press("?Cancel");
  });
  openNew(1);
}

// An order already reconciled in full is not billed again.
TEST_F(TradeMoney, AnOrderReconciledInFullIsNotBilledAgain) {
  const uint32_t poid = orderOf({{"1", "500.00"}});
  change<POMasterRecord>("POMaster", [&](const POMasterRecord& p) { return p.POID == poid; },
                         [](POMasterRecord& p) { p.Reconciled = 2; });
  drv.onOpen("Adding a Trade Invoice", [&](ui::Screen& f) {
    drv.answer(1);   // OK to "PO Already Reconciled"
    f.type("?APIB:PurchaseOrderID", "P1");
    EXPECT_TRUE(showed("PO Already Reconciled"));
    EXPECT_EQ(f.text("?APIB:PurchaseOrderID"), "") << "the order is refused";
    f.press("?Cancel");
  });
  openNew(1);
}

// An order's tax held below its rate: reconciled line by line, the last taxed line takes what is left
// of it, so that the lines' taxes make the order's.
TEST_F(TradeMoney, TheLastTaxedLineTakesWhatIsLeftOfTheOrdersTax) {
  const uint32_t poid = orderOf({{"4", "400.00"}, {"2", "200.00"}});
  change<POMasterRecord>("POMaster", [&](const POMasterRecord& p) { return p.POID == poid; }, [](POMasterRecord& p) {
    p.TaxRate = 10;
    p.TaxAmount = rt::Decimal(55);
  });
  drv.onOpen("Adding a Trade Invoice", [&](ui::Screen& f) {
    f.type("?APIB:PurchaseOrderID", "P1");
    for (const int row : {1, 2}) {
      f.select("?POList", row);
      drv.onOpen("Reconciling Purchase Order Detail", [&](ui::Screen& s) { s.press("?OK"); });
      f.press("?ChangePOLine");
    }
    EXPECT_EQ(f.text("?APIB:ApprovedAmount"), "655.00") << "the first line's 40.00, and the 15.00 left of the order's 55.00";
    f.press("?Cancel");
  });
  openNew(1);
}

// Shipping typed on an invoice of an order reconciled line by line is spread over the lines it
// bills; a line reconciled again spreads it again and the discount follows.
TEST_F(TradeMoney, AnOrderReconciledLineByLineSpreadsItsShipping) {
  const uint32_t poid = orderOf({{"4", "400.00"}, {"2", "200.00"}});
  (void)poid;
  drv.onOpen("Adding a Trade Invoice", [&](ui::Screen& f) {
    f.type("?APIB:PurchaseOrderID", "P1");
    f.type("?APIB:InvoiceNo", "PO-2");
    f.select("?POList", 1);
    drv.onOpen("Reconciling Purchase Order Detail", [&](ui::Screen& s) {
      s.type("?POD:QtyThisInvoice", "2");
      s.press("?OK");
    });
    f.press("?ChangePOLine");
    EXPECT_EQ(f.text("?APIB:ApprovedAmount"), "200.00");
    f.type("?APIB:Freight", "30.00");
    EXPECT_EQ(f.text("?APIB:ApprovedAmount"), "230.00");
    EXPECT_EQ(f.cell("?POList", 1, 6), "230.00") << "the line billed carries the shipping";
    f.select("?POList", 2);
    drv.onOpen("Reconciling Purchase Order Detail", [&](ui::Screen& s) {
      s.type("?POD:QtyThisInvoice", "2");
      s.press("?OK");
    });
    f.press("?ChangePOLine");
    EXPECT_EQ(f.text("?APIB:ApprovedAmount"), "430.00");
    EXPECT_EQ(f.cell("?POList", 1, 6), "215.00") << "spread again over both lines billed";
    EXPECT_EQ(f.cell("?POList", 2, 6), "215.00");
    EXPECT_EQ(f.text("?APIB:Discount:2"), "8.60");
    f.press("?OK");
  });
  openNew(1);
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  EXPECT_EQ(only().ApprovedAmount.value(), rt::Decimal(430));
  const PostingResult r = built.postBatch();
  ASSERT_TRUE(r.posted) << r.problem;
  twk_test::CompanyBuilder::booksAgree("the order's invoice posted");
}

// What the open lines of every order commit to job J1's cost code 100M, and what the budget line
// holds as committed, in cents.
std::pair<long long, long long> committedToJ1() {
  long long open = 0, held = 0;
  std::map<uint32_t, uint8_t> reconciled;
  for (const auto& h : Company::all<POMasterRecord>("POMaster")) reconciled[h.POID] = h.Reconciled;
  for (const auto& l : Company::all<PODetailRecord>("PODetail")) {
    const po::Commitment c = po::commitmentOf(l);
    if (c.jobID == "J1" && c.costCode == "100M") open += (long long)c.committed.scaledTo(2);
  }
  for (const auto& c : Company::all<JCCostRecord>("JCCost"))
    if (c.JobID.str() == "J1" && c.EntryMask.str() == "100M") held += (long long)c.CommittedCost.raw();
  return {open, held};
}

// The order's one line (1 EA at 22,380.00) billed whole at 2,450.00: the reconciliation says the line
// closes and how much leaves the committed cost; answered No it keeps the line as it is, and part of
// the quantity billed keeps the rest open and committed.
TEST_F(TradeMoney, BillingALineAtALowerPriceSaysWhatLeavesTheCommittedCost) {
  const uint32_t poid = orderOf({{"1", "22380.00"}});
  ASSERT_EQ(committedToJ1(), std::make_pair(2238000LL, 2238000LL));
  drv.onOpen("Adding a Trade Invoice", [&](ui::Screen& f) {
    f.type("?APIB:PurchaseOrderID", "P1");
    f.type("?APIB:InvoiceNo", "GYM-1");
    f.select("?POList", 1);
    drv.onOpen("Reconciling Purchase Order Detail", [&](ui::Screen& s) {
      s.type("?POD:QtyThisInvoice", "1");
      s.type("?POD:PriceThisInvoice", "2450");
      drv.answer(2);   // No: bill part of the quantity
      s.press("?OK");
      bool said = false;
      for (const auto& m : drv.shown())
        said = said || (m.find("|Unit Price Mismatch|") != std::string::npos && m.find("19,930.00") != std::string::npos &&
                        m.find("job J1, cost code 100M") != std::string::npos);
      EXPECT_TRUE(said) << "the line closes, and 19,930.00 leaves the committed cost";
      s.type("?POD:QtyThisInvoice", "0.1");
      s.type("?POD:PriceThisInvoice", "22380");
      s.press("?OK");
    });
    f.press("?ChangePOLine");
    EXPECT_EQ(f.text("?APIB:ApprovedAmount"), "2,238.00");
    f.press("?OK");
  });
  openNew(1);
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  const PostingResult r = built.postBatch();
  ASSERT_TRUE(r.posted) << r.problem;
  twk_test::CompanyBuilder::booksAgree("the order billed in part");
  EXPECT_EQ(committedToJ1(), std::make_pair(2014200LL, 2014200LL)) << "the rest of the order stays committed";
  EXPECT_NE(twk_test::CompanyBuilder::orderLines(poid)[0].Reconciliation, 2) << "the line stays open";
}

// An invoice of zero the user goes on with is paid by hand check: the form shows that pay type and
// its check number entry, where the number it asks for is typed; the invoice is saved with it.
TEST_F(TradeMoney, AZeroInvoiceAsksItsCheckNumberInAnEntryShown) {
  // the company's default checking account, one field of the settings row the fixture's books wrote
  change<SystemsRecord>("Systems", [](const SystemsRecord&) { return true; },
                        [](SystemsRecord& s) { s.DefaultCheckingAccount = "1000"; });
  drv.onOpen("Adding a Trade Invoice", [&](ui::Screen& f) {
    f.type("?ENTEREDVENDOR", "1");
    f.type("?APIB:InvoiceNo", "Z-1");
    drv.onOpen("Adding Invoice Detail", [&](ui::Screen& s) { typeLine(s, "0.00"); });
    f.press("?AddLine");
    ASSERT_TRUE(f.hidden("?APIB:CheckNo")) << "an open invoice has no check number";
    drv.answer("&Continue").answer(1);   // "Missing Check Number"
    f.press("?OK");
    EXPECT_TRUE(showed("Missing Check Number"));
    EXPECT_EQ(f.control("?APIB:PrePaid").choice(), 2) << "paid by hand check";
    EXPECT_FALSE(f.hidden("?APIB:CheckNo"));
    EXPECT_EQ(f.text("?APIB:CheckingAccount"), "1000") << "the company's checking account";
    f.type("?APIB:CheckNo", "1001");
    drv.answer("&Yes").answer("&Continue");   // "Confirm Saving of Prepaid Invoice", the zero total
    f.press("?OK");
  });
  openNew(0);
  const APInvBRecord saved = only();
  EXPECT_EQ(saved.PrePaid, 1);
  EXPECT_EQ(saved.CheckNo.str(), "1001");
  EXPECT_EQ(saved.CheckingAccount.str(), readCompanySettings().DefaultCheckingAccount.str());
  EXPECT_EQ(saved.ApprovedAmount.value(), rt::Decimal(0));
}

}  // namespace
