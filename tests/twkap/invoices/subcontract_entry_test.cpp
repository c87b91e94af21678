// Subcontract invoices without a window: the billing grid kept consistent to the cent whichever of
// the six ways the billing is stated, the contract figures, the checks of OK, storing all or
// nothing, and a posted batch whose journal balances and whose billings reach the contract.
#include "company_builder.h"
#include "failures.h"
#include "fixture.h"
#include "twkap/invoices/retention_rules.h"
#include "twkap/invoices/contract_figures.h"
#include "twkap/invoices/subcontract_entry.h"
#include "twkap/posting/posting_control.h"
#include "twkap/shared/invoice_amounts.h"

#include <dlfcn.h>
#include <sqlite3.h>

#include <algorithm>

using namespace invoices_test;
namespace inv = twkap::invoices;

namespace {

class Subcontract : public Company {
 protected:
  void SetUp() override {
    Company::SetUp();
    shortJobIds();
    SystemsRecord sys;
    sys.RecordID = 1;
    sys.APAccount = "2000";
    sys.SubcontractsPayableAccount = "2050";
    sys.RetentionPayableAccount = "2100";
    sys.DefaultJobAccount = "5000";
    sys.WIPSubcontractAccount = "5100";
    sys.DiscountsTakenAccount = "4900";
    sys.NextJournalNo = 100;
    put("Systems", sys);
    for (const char* a : {"1000", "2000", "2050", "2100", "4900", "5000", "5100", "6000"}) account(a, std::string("Account ") + a);
    GLFiscalRecord p;
    p.FiscalPeriod = 1;
    p.Label = "ALL";
    p.Status = "O";
    p.StartDate = d(1, 1, 2000);
    p.EndDate = d(12, 31, 2099);
    put("GLFiscal", p);
    job("100", "Library");
    JCCostRecord c = costLine("100", "10", "S", "Masonry");
    c.OriginalContract = dec("90000");
    c.CurrentBudget = dec("100000");
    c.OriginalBudget = dec("85000");
    c.CostToDate = dec("40000");
    c.CurrentUnitBudget = dec("1000");
    c.ChangeOrderUnits = dec("100");
    c.UnitsToDate = dec("400");
    c.UnitPrice = dec("100");
    c.RetentionRate = dec("10");
    c.VendorNo = 7;
    put("JCCost", c);
    JCCODRecord cod = changeOrder(1, "100", "CO1", 11, "10S", "Extra wall");
    cod.Budget = dec("10000");
    cod.CostToDate = dec("2000");
    cod.Units = dec("100");
    cod.UnitsToDate = dec("20");
    put("JCCOD", cod);
    APVendorRecord v = activeVendor(7, "Stone Masons");
    v.RetentionRate = dec("5");
    put("APVendor", v);
    put("APBatch", batch(1, "Weekly", 1));
    put("APBatch", batch(2, "Other", 2));
  }
  static APInvBRecord subInvoice(uint32_t changeOrder = 0) {
    APInvBRecord i;
    i.Type = "S";
    i.BatchNo = "1";
    i.JobID = "100";
    i.CostCode = "10S";
    i.ChangeOrderID = changeOrder;
    i.VendorID = 7;
    i.InvoiceNo = "S-1";
    i.InvoiceDate = d(3, 2, 2026);
    i.SPAccount = "2050";
    i.BackChargeAccountType = "None";
    return i;
  }
  // An invoice of the contract waiting in a batch, approved for `amount`.
  void waiting(uint32_t id, uint16_t batchId, const char* amount, uint32_t changeOrder = 0, const char* backcharged = "0") {
    APInvBRecord i = subInvoice(changeOrder);
    i.InvoiceID = id;
    i.BatchNo = std::to_string(batchId);
    i.ApprovedAmount = dec(amount);
    i.BackCharged = dec(backcharged);
    put("APInvB", i);
  }
  // The grid of a new invoice of the contract, as the form loads it.
  static inv::SubcontractBilling billing(const APInvBRecord& i) {
    inv::SubcontractBilling b;
    inv::loadContract(b, i);
    return b;
  }
  static void expectInvariants(const inv::SubcontractBilling& b, const APInvBRecord& i, const std::string& what) {
    EXPECT_EQ(b.billedToDate, b.contract.priorBillingAmount + b.thisInvoice()) << what;
    EXPECT_EQ(b.remaining(), b.contract.contractAmount() - b.billedToDate) << what;
    EXPECT_EQ(b.totals.gross, b.thisInvoice()) << what;
    EXPECT_EQ(rt::Decimal(i.ApprovedAmount), b.thisInvoice() - b.totals.backcharges) << what;
    EXPECT_EQ(b.totals.net, b.totals.gross - b.totals.backcharges - rt::Decimal(i.Retention)) << what;
    EXPECT_EQ(rt::Decimal(i.NonDiscountable), rt::Decimal(i.Retention)) << what;
  }
  SystemsRecord sys() { return all<SystemsRecord>("Systems").front(); }
};

// The six ways of stating a billing, on the base contract, a change order and beyond the contract.
TEST_F(Subcontract, EveryWayOfBillingKeepsTheContractToTheCent) {
  using E = inv::BillingEntry;
  struct Case {
    const char* what;
    uint32_t changeOrder;
    E entry;
    const char* typed;
    const char* thisInvoice;
    const char* billedToDate;
    const char* retention;
    const char* quantity;   // this invoice's units
  } cases[] = {
      // contract 100,000.00, billed before 40,000.00 (400 units), 10 % retention, 100.00 a unit
      {"billed to date amount", 0, E::BilledToDateAmount, "55000", "15000", "55000", "1500", "0"},
      {"billed to date percent", 0, E::BilledToDatePercent, "55", "15000", "55000", "1500", "0"},
      {"billed to date quantity", 0, E::BilledToDateQuantity, "550", "15000", "55000", "1500", "150"},
      {"this invoice amount", 0, E::ThisInvoiceAmount, "15000", "15000", "55000", "1500", "0"},
      {"this invoice percent", 0, E::ThisInvoicePercent, "15", "15000", "55000", "1500", "0"},
      {"this invoice quantity", 0, E::ThisInvoiceQuantity, "150", "15000", "55000", "1500", "150"},
      {"a third of a percent", 0, E::ThisInvoicePercent, "0.333333", "333.33", "40333.33", "33.33", "0"},
      {"over the contract", 0, E::BilledToDateAmount, "105000", "65000", "105000", "6500", "0"},
      // change order 10,000.00, billed before 2,000.00 (20 units); no default retention on a change order
      {"change order, billed to date", 11, E::BilledToDateAmount, "7000", "5000", "7000", "0", "0"},
      {"change order, percent", 11, E::ThisInvoicePercent, "50", "5000", "7000", "0", "0"},
      {"change order, billed to date percent", 11, E::BilledToDatePercent, "70", "5000", "7000", "0", "0"},
      {"change order, quantity", 11, E::ThisInvoiceQuantity, "50", "5000", "7000", "0", "50"},
      {"change order over its budget", 11, E::ThisInvoiceAmount, "9000.01", "9000.01", "11000.01", "0", "0"},
  };
  for (const Case& c : cases) {
    APInvBRecord i = subInvoice(c.changeOrder);
    inv::SubcontractBilling b = billing(i);
    switch (c.entry) {
      case E::BilledToDateAmount: b.billedToDate = dec(c.typed); break;
      case E::BilledToDatePercent: b.billedToDatePercent = dec(c.typed); break;
      case E::BilledToDateQuantity: b.billedToDateQuantity = dec(c.typed); break;
      case E::ThisInvoiceAmount: b.thisInvoice() = dec(c.typed); break;
      case E::ThisInvoicePercent: b.thisInvoicePercent = dec(c.typed); break;
      case E::ThisInvoiceQuantity: i.Quantity = dec(c.typed); break;
      default: break;
    }
    inv::billingEntered(c.entry, b, i);
    EXPECT_EQ(b.thisInvoice(), dec(c.thisInvoice)) << c.what;
    EXPECT_EQ(b.billedToDate, dec(c.billedToDate)) << c.what;
    EXPECT_EQ(rt::Decimal(i.Retention), dec(c.retention)) << c.what;
    EXPECT_EQ(rt::Decimal(i.Quantity), dec(c.quantity)) << c.what;
    expectInvariants(b, i, c.what);
  }
}

TEST_F(Subcontract, RetentionEnteredEarlierStaysUntilThisInvoiceIsTyped) {
  APInvBRecord i = subInvoice();
  inv::SubcontractBilling b = billing(i);
  i.Retention = dec("1000");
  inv::billingEntered(inv::BillingEntry::RetentionAmount, b, i);
  b.billedToDate = dec("55000");
  inv::billingEntered(inv::BillingEntry::BilledToDateAmount, b, i);
  EXPECT_EQ(rt::Decimal(i.Retention), dec("1000"));
  b.thisInvoice() = dec("15000");
  inv::billingEntered(inv::BillingEntry::ThisInvoiceAmount, b, i);
  EXPECT_EQ(rt::Decimal(i.Retention), dec("1000")) << "the rate follows the amount typed: 1,000.00 of nothing was 0 %";
  b.retentionRate = dec("10");
  inv::billingEntered(inv::BillingEntry::RetentionRate, b, i);
  EXPECT_EQ(rt::Decimal(i.Retention), dec("1500"));
  inv::billingEntered(inv::BillingEntry::ThisInvoiceAmount, b, i);
  EXPECT_EQ(rt::Decimal(i.Retention), dec("1500"));
  b.thisInvoice() = dec("20000");
  inv::billingEntered(inv::BillingEntry::ThisInvoiceAmount, b, i);
  EXPECT_EQ(rt::Decimal(i.Retention), dec("2000")) << "a new amount replaces the retention at its rate";
  i.Retention = dec("1200");
  inv::billingEntered(inv::BillingEntry::RetentionAmount, b, i);
  b.billedToDate = dec("65000");
  inv::billingEntered(inv::BillingEntry::BilledToDateAmount, b, i);
  EXPECT_EQ(rt::Decimal(i.Retention), dec("1200")) << "a retention typed stays when the billed to date is";
  expectInvariants(b, i, "retention");
}

TEST_F(Subcontract, AContractOfNothingGivesNoPercentagesAndNoUnitPriceOnlyMovesQuantities) {
  APInvBRecord i = subInvoice();
  inv::SubcontractBilling b = billing(i);
  b.contract.currentBudget = 0;
  b.thisInvoice() = dec("5000");
  inv::billingEntered(inv::BillingEntry::ThisInvoiceAmount, b, i);
  EXPECT_EQ(b.thisInvoicePercent, rt::Decimal());
  EXPECT_EQ(b.billedToDatePercent, rt::Decimal());
  EXPECT_EQ(b.billedToDate, dec("45000"));
  b.contract.unitPrice = 0;
  i.Quantity = dec("30");
  inv::billingEntered(inv::BillingEntry::ThisInvoiceQuantity, b, i);
  EXPECT_EQ(b.billedToDateQuantity, dec("430"));
  EXPECT_EQ(b.thisInvoice(), dec("5000"));
}

TEST_F(Subcontract, SurchargeBackchargeRetentionAndDiscount) {
  APInvBRecord i = subInvoice();
  inv::SubcontractBilling b = billing(i);
  b.thisInvoice() = dec("10000");
  b.totals.insuranceRate = dec("2.5");
  b.totals.discountRate = dec("2");
  i.BackCharged = dec("100");
  i.Retention = dec("1000");
  inv::calcInvoiceTotals(b, i);
  EXPECT_EQ(rt::Decimal(i.WCSurchargeAmount), dec("250"));
  EXPECT_EQ(b.totals.backcharges, dec("350"));
  EXPECT_EQ(rt::Decimal(i.ApprovedAmount), dec("9650"));
  EXPECT_EQ(b.totals.net, dec("8650"));
  EXPECT_EQ(rt::Decimal(i.Discount), dec("173"));
  // the retention form's totals: the surcharge as entered, nothing held back, its own not-discountable amount
  APInvBRecord r = subInvoice();
  r.WCSurchargeAmount = dec("30");
  r.BackCharged = dec("20");
  r.NonDiscountable = dec("100");
  inv::InvoiceTotals totals;
  totals.thisInvoiceAmount = dec("1000");
  totals.discountRate = dec("2");
  inv::calcBillingTotals(inv::ContractForm::Retention, r, totals);
  EXPECT_EQ(totals.backcharges, dec("50"));
  EXPECT_EQ(rt::Decimal(r.ApprovedAmount), dec("950"));
  EXPECT_EQ(totals.net, dec("950"));
  EXPECT_EQ(rt::Decimal(r.WCSurchargeAmount), dec("30"));
  EXPECT_EQ(rt::Decimal(r.Discount), dec("17")) << "2 % of 950.00 less 100.00";
  // a surcharge typed with no gross keeps its amount
  APInvBRecord empty = subInvoice();
  inv::SubcontractBilling nothing = billing(empty);
  empty.WCSurchargeAmount = dec("40");
  empty.BackCharged = dec("10");
  empty.Retention = dec("5");
  nothing.totals.discountRate = dec("2");
  inv::surchargeAmountEntered(nothing, empty);
  EXPECT_EQ(nothing.totals.insuranceRate, rt::Decimal());
  EXPECT_EQ(rt::Decimal(empty.WCSurchargeAmount), dec("40"));
  // ... and the totals follow it: 50.00 held back and 5.00 retained of nothing billed
  EXPECT_EQ(nothing.totals.backcharges, dec("50"));
  EXPECT_EQ(rt::Decimal(empty.ApprovedAmount), dec("-50"));
  EXPECT_EQ(nothing.totals.net, dec("-55"));
  EXPECT_EQ(rt::Decimal(empty.Discount), dec("-1.1")) << "2 % of -50.00 less the 5.00 not discountable";
  // the discount amount typed gives its rate back
  i.Discount = dec("86.50");
  inv::discountAmountEntered(b, i);
  EXPECT_EQ(b.totals.discountRate, dec("1"));
  // a rate typed takes its part of the approved amount less the retention
  b.totals.discountRate = dec("2");
  inv::discountRateEntered(b, i);
  EXPECT_EQ(rt::Decimal(i.Discount), dec("173"));
  // a surcharge amount typed is a rate of the gross billed, which gives the amount back
  i.WCSurchargeAmount = dec("500");
  inv::surchargeAmountEntered(b, i);
  EXPECT_EQ(b.totals.insuranceRate, dec("5"));
  EXPECT_EQ(rt::Decimal(i.WCSurchargeAmount), dec("500"));
  // on a gross of millions the amount typed is kept to the cent, and the totals follow it
  struct Typed { const char *gross, *surcharge, *approved, *net, *discount; } typed[] = {
      {"3000000", "1", "2999899", "2899899", "57997.98"},
      {"1234567.89", "12345.67", "1222122.22", "1122122.22", "22442.44"},
  };
  for (const Typed& t : typed) {
    SCOPED_TRACE(t.surcharge);
    APInvBRecord big = subInvoice();
    inv::SubcontractBilling g = billing(big);
    g.thisInvoice() = dec(t.gross);
    g.totals.discountRate = dec("2");
    big.BackCharged = dec("100");
    big.Retention = dec("100000");
    inv::calcInvoiceTotals(g, big);
    big.WCSurchargeAmount = dec(t.surcharge);
    inv::surchargeAmountEntered(g, big);
    EXPECT_EQ(rt::Decimal(big.WCSurchargeAmount), dec(t.surcharge));
    EXPECT_EQ(g.totals.backcharges, dec(t.surcharge) + dec("100"));
    EXPECT_EQ(rt::Decimal(big.ApprovedAmount), dec(t.approved));
    EXPECT_EQ(g.totals.net, dec(t.net));
    EXPECT_EQ(rt::Decimal(big.Discount), dec(t.discount));
  }
}

TEST_F(Subcontract, PriorBillingsAndRetainedAmount) {
  waiting(50, 2, "1000");
  waiting(51, 1, "500");
  waiting(52, 1, "700", 0, "10");   // backcharged: left out
  waiting(53, 1, "-300");           // approved below zero: left out
  waiting(54, 2, "900", 11);        // the change order: its own contract
  APInvBRecord i = subInvoice();
  i.InvoiceID = 51;                 // the invoice being changed never counts itself
  const inv::ContractFigures f = inv::contractFigures(inv::ContractForm::Subcontract, i);
  EXPECT_EQ(f.priorBillingAmount, dec("41000"));
  EXPECT_EQ(f.priorBillingPercent, dec("41"));
  EXPECT_EQ(f.changeOrders, dec("10000"));
  EXPECT_EQ(f.originalQuantity, dec("900"));
  const inv::ContractFigures r = inv::contractFigures(inv::ContractForm::Retention, i);
  EXPECT_EQ(r.priorBillingAmount, dec("41400")) << "the retention form counts backcharged and negative invoices";
  EXPECT_EQ(f.originalContract, dec("90000")) << "the subcontract form: the contract as let";
  EXPECT_EQ(r.originalContract, dec("100000")) << "the retention form: the current budget less its change orders (none)";
  const auto billed = inv::contractBillings("100", "10S", 0);
  ASSERT_EQ(billed.size(), 4u) << "every billing of the base contract is listed, the change order's apart";
  EXPECT_EQ(billed[2].gross, dec("710")) << "approved 700.00 and a backcharge of 10.00";
  EXPECT_EQ(inv::contractBillings("100", "10S", 11).size(), 1u);
  for (const auto& c : billed) EXPECT_FALSE(c.batch.empty()) << c.invoiceId << ": waiting in its batch";
  {
    // a trade invoice of the same job and cost code is no billing of the contract; an insurance
    // surcharge is held back with the backcharge
    APInvBRecord trade = subInvoice();
    trade.InvoiceID = 55;
    trade.Type = "T";
    trade.ApprovedAmount = dec("80");
    put("APInvB", trade);
    change<APInvBRecord>("APInvB", [](const APInvBRecord& r) { return r.InvoiceID == 52; },
                         [](APInvBRecord& r) { r.WCSurchargeAmount = dec("5"); });
    const auto listed = inv::contractBillings("100", "10S", 0);
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(listed[2].gross, dec("715"));
    EXPECT_EQ(listed[2].backcharges, dec("15"));
  }
  {
    // a cost code that is no budget line of the job (a new invoice's, before its code is chosen)
    // gives no contract at all
    APInvBRecord none = subInvoice();
    none.CostCode = "99S";
    for (auto form : {inv::ContractForm::Subcontract, inv::ContractForm::Retention}) {
      const inv::ContractFigures n = inv::contractFigures(form, none);
      EXPECT_EQ(n.currentBudget, rt::Decimal());
      EXPECT_EQ(n.originalBudget, rt::Decimal());
      EXPECT_EQ(n.originalContract, rt::Decimal());
      EXPECT_EQ(n.changeOrders, rt::Decimal());
      EXPECT_EQ(n.unitsToDate, rt::Decimal());
      EXPECT_EQ(n.retentionRate, rt::Decimal());
      EXPECT_EQ(n.unitPrice, rt::Decimal());
      EXPECT_EQ(n.priorBillingAmount, rt::Decimal());
    }
  }
  const inv::ContractFigures co = inv::contractFigures(inv::ContractForm::Subcontract, subInvoice(11));
  EXPECT_EQ(co.priorBillingAmount, dec("2900"));
  EXPECT_EQ(co.priorBillingPercent, dec("29"));
  {
    // a change order has no rate of its own: its invoice's retention gives it (50.00 of 500.00)
    APInvBRecord held = subInvoice(11);
    held.Retention = dec("50");
    EXPECT_EQ(inv::contractFigures(inv::ContractForm::Subcontract, held, dec("500")).retentionRate, dec("10"));
    EXPECT_EQ(inv::contractFigures(inv::ContractForm::Subcontract, held, rt::Decimal()).retentionRate, rt::Decimal());
  }
  {
    // billings of the change order carried over from elsewhere (its billing offset) are not prior
    // billings of this contract
    db::Buffer<JCCODRecord> b("JCCOD");
    db::Access<JCCODRecord> a(b);
    b.CODID = 11;
    ASSERT_EQ(a.Fetch(JCCODRecord::KeyCODID), db::Level::Benign);
    b.BillingOffset = dec("500");
    ASSERT_EQ(a.Update(), db::Level::Benign);
    EXPECT_EQ(inv::contractFigures(inv::ContractForm::Subcontract, subInvoice(11)).priorBillingAmount, dec("2400"));
    b.BillingOffset = dec("0");
    ASSERT_EQ(a.Update(), db::Level::Benign);
  }

  // Three billings of the contract entered and posted, holding 100.00, 100.00 and 250.00; 60.00 of
  // each of the first two released by a posted retention invoice, and 40.00 and 39.95 reserved by
  // one waiting in the batch.
  twk_test::CompanyBuilder built;
  int numbered = 0;
  for (const char* retention : {"100", "100", "250"}) {
    auto e = built.newEntry(7, "H-" + std::to_string(++numbered), "S");
    e.inv.JobID = "100";
    e.inv.CostCode = "10S";
    e.inv.ApprovedAmount = dec(retention) * rt::Decimal(10);
    e.inv.PreTaxAmount = dec(retention) * rt::Decimal(10);
    e.inv.Retention = dec(retention);
    ASSERT_TRUE(inv::storeSubcontractEntry(built.answers, e, readCompanySettings(), std::nullopt)) << built.answers.text();
    const PostingResult r = built.postBatch();
    ASSERT_TRUE(r.posted) << r.problem;
  }
  auto release = [&](const char* number, const char* first, const char* second, bool post) {
    APInvBRecord r;
    {
      db::Buffer<APInvBRecord> nb("APInvB");
      db::Access<APInvBRecord> na(nb);
      na.Open();
      ASSERT_EQ(na.TryPrimeAutoInc(), db::Level::Benign);
      r.InvoiceID = nb.InvoiceID;
    }
    r.BatchNo = std::to_string(built.entryBatch());
    r.Type = "R";
    r.PayStatusFlag = "O";
    r.InvoiceDate = d(3, 2, 2026);
    r.InvoiceNo = number;
    r.JobID = "100";
    r.CostCode = "10S";
    db::Buffer<APVendorRecord> vb("APVendor");
    db::Access<APVendorRecord> va(vb);
    vb.VendorID = 7;
    ASSERT_EQ(va.Fetch(APVendorRecord::KeyVendorID), db::Level::Benign);
    inv::takeRetentionSubcontractor(r, vb.rec());
    auto lines = inv::buildReleaseLines({"100", "10S", 0, 7}, {});
    ASSERT_EQ(lines.size(), 3u) << number;
    lines[0].amount = dec(first);
    lines[1].amount = dec(second);
    lines[2].amount = rt::Decimal();   // the third holds all of its retention
    inv::approveRelease(r, inv::sumReleased(lines));
    ASSERT_EQ(inv::checkRetentionForSave(built.answers, r, inv::sumReleased(lines), inv::sumReleased(lines)),
              inv::RetentionField::None) << built.answers.text();
    ASSERT_TRUE(inv::saveRetentionInvoice(built.answers, r, true, {}, lines)) << built.answers.text();
    if (post) {
      const PostingResult p = built.postBatch();
      ASSERT_TRUE(p.posted) << p.problem;
    }
  };
  release("R-1", "60", "60", true);
  release("R-2", "40", "39.95", false);
  twk_test::CompanyBuilder::booksAgree("the billings and releases");
  EXPECT_EQ(inv::retainedAmount(inv::ContractForm::Subcontract, "100", "10S"), dec("250.05"));
  EXPECT_EQ(inv::retainedAmount(inv::ContractForm::Retention, "100", "10S"), dec("330"));
}

// Whoever stores a subcontract invoice, a retention above what it bills and a backcharge to a job,
// cost code or account not on file are refused, and nothing is written.
TEST_F(Subcontract, StoringRefusesRetentionAboveTheBillingAndABackchargeNotOnFile) {
  put("JCCost", costLine("100", "20", "M", "Cleanup"));
  twk_test::CompanyBuilder built;
  struct Case {
    const char* what;
    const char* retention;
    const char* type;
    const char* account;
    bool stored;
    uint32_t vendor = 7;
    const char* surcharge = "0";   // credited to the company's surcharge account, 6000
  } cases[] = {
      {"retention above the billing", "1500", "None", "", false},
      {"retention of the other sign", "-10", "None", "", false},
      {"a cost code the job does not have", "100", "Job", "10020", false},
      {"a job not on file", "100", "Job", "99920M", false},
      {"an account not on file", "100", "G/L Account", "9999", false},
      {"the job's cost code on file", "100", "Job", "10020M", true},
      {"an account on file", "1000", "G/L Account", "6000", true},
      {"no subcontractor", "100", "None", "", false, 0},
      {"an insurance surcharge", "100", "None", "", true, 7, "40"},
  };
  change<SystemsRecord>("Systems", [](const SystemsRecord&) { return true; }, [](SystemsRecord& r) { r.WCSurchargeAccount = "6000"; });
  for (const auto& c : cases) {
    auto e = built.newEntry(7, std::string("B-") + c.what, "S");
    e.inv.JobID = "100";
    e.inv.CostCode = "10S";
    e.inv.ApprovedAmount = dec("990");
    e.inv.PreTaxAmount = dec("990");
    e.inv.Retention = dec(c.retention);
    e.inv.BackChargeAccountType = c.type;
    e.inv.BackChargeAccount = c.account;
    e.inv.BackCharged = std::string(c.type) == "None" ? rt::Decimal() : dec("10");
    e.inv.VendorID = c.vendor;
    e.inv.WCSurchargeAmount = dec(c.surcharge);
    const size_t before = all<APInvBRecord>("APInvB").size();
    built.answers.told.clear();
    EXPECT_EQ(inv::storeSubcontractEntry(built.answers, e, readCompanySettings(), std::nullopt), c.stored) << c.what;
    EXPECT_EQ(all<APInvBRecord>("APInvB").size(), before + (c.stored ? 1 : 0)) << c.what;
    if (!c.stored) {
      EXPECT_TRUE(built.answers.saw("Invoice Not Saved") || built.answers.saw("No Subcontractor")) << c.what;
    } else {
      EXPECT_EQ(rt::clip(storedInvoice(e.inv.InvoiceID).WCSurchargeAccount.str()), dec(c.surcharge).isZero() ? "" : "6000") << c.what;
    }
  }
}

// A retention payment of a negative amount is refused by OK and by the save: it would give the
// contract's invoices more retention to release than they hold.
TEST_F(Subcontract, ANegativeRetentionPaymentIsRefused) {
  twk_test::CompanyBuilder built;
  auto e = built.newEntry(7, "H-1", "S");
  e.inv.JobID = "100";
  e.inv.CostCode = "10S";
  e.inv.ApprovedAmount = dec("1000");
  e.inv.PreTaxAmount = dec("1000");
  e.inv.Retention = dec("100");
  ASSERT_TRUE(inv::storeSubcontractEntry(built.answers, e, readCompanySettings(), std::nullopt)) << built.answers.text();
  ASSERT_TRUE(built.postBatch().posted);
  APInvBRecord r;
  r.BatchNo = std::to_string(built.entryBatch());
  r.Type = "R";
  r.PayStatusFlag = "O";
  r.InvoiceDate = d(3, 2, 2026);
  r.InvoiceNo = "R-NEG";
  r.JobID = "100";
  r.CostCode = "10S";
  auto lines = inv::buildReleaseLines({"100", "10S", 0, 7}, {});
  ASSERT_EQ(lines.size(), 1u);
  inv::spreadRelease(lines, dec("-50"), 1);
  inv::approveRelease(r, dec("-50"));
  EXPECT_EQ(inv::checkRetentionForSave(script, r, dec("-50"), inv::sumReleased(lines)), inv::RetentionField::Amount);
  EXPECT_TRUE(script.saw("Negative Retention Payment"));
  EXPECT_FALSE(inv::saveRetentionInvoice(script, r, true, {}, lines));
  for (const auto& b : all<APInvBRecord>("APInvB")) EXPECT_NE(b.Type.str(), "R") << "nothing saved";
  const auto again = inv::buildReleaseLines({"100", "10S", 0, 7}, {});
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].remaining, dec("100")) << "what may be released stays what is held";
  twk_test::CompanyBuilder::booksAgree("the refused release");
}

TEST_F(Subcontract, BackchargeAccountTravelsAsOneField) {
  APInvBRecord i = subInvoice();
  i.BackChargeAccountType = "Job";
  inv::setBackchargeAccount(i, {"100", "20S", ""});
  EXPECT_EQ(rt::clip(i.BackChargeAccount.str()), "10020S");
  const auto t = inv::splitBackchargeAccount(i, 3, 2);
  EXPECT_EQ(t.job, "100");
  EXPECT_EQ(t.costCode, "20S");
  i.BackChargeAccountType = "None";
  inv::setBackchargeAccount(i, {"", "", "6000"});
  EXPECT_EQ(rt::clip(i.BackChargeAccount.str()), "10020S") << "None leaves the stored account";
  EXPECT_EQ(inv::splitBackchargeAccount(i, 3, 2).job, "") << "and charges nothing to it";
  EXPECT_EQ(inv::splitBackchargeAccount(i, 3, 2).costCode, "");
  {
    // a cost code of the full length with its suffix is read whole
    APInvBRecord longer = subInvoice();
    longer.BackChargeAccountType = "Job";
    longer.BackChargeAccount = "1001234567890S";
    EXPECT_EQ(inv::splitBackchargeAccount(longer, 3, 10).costCode, "1234567890S");
  }
  i.BackChargeAccountType = "G/L Account";
  inv::setBackchargeAccount(i, {"", "", "6000"});
  EXPECT_EQ(inv::splitBackchargeAccount(i, 3, 2).account, "6000");
  {
    // a job whose id is shorter than the company's job ids (the job form saves "J1" where ids have 3
    // characters) is read back as the job and cost code on file, not cut at the job id's length
    addJobAsTyped("J1", "Depot");
    put("JCCost", costLine("J1", "20", "M", "Cleanup"));
    APInvBRecord shorter = subInvoice();
    shorter.BackChargeAccountType = "Job";
    inv::setBackchargeAccount(shorter, {"J1", "20M", ""});
    EXPECT_EQ(rt::clip(shorter.BackChargeAccount.str()), "J120M");
    const auto back = inv::splitBackchargeAccount(shorter, 3, 2);
    EXPECT_EQ(back.job, "J1");
    EXPECT_EQ(back.costCode, "20M");
  }
}

// What refuses an invoice's retention, discount and backcharge: each a part of what it is taken
// from, of the same sign; a backcharge charged somewhere on file.
TEST_F(Subcontract, RetentionDiscountAndBackchargeStayWithinWhatTheyAreTakenFrom) {
  const struct {
    const char *amount, *of;
    bool refused;
  } parts[] = {
      {"0", "100", false},    {"0", "-100", false},  {"100", "100", false},  {"100.01", "100", true}, {"-0.01", "100", true},
      {"50", "0", true},      {"-100", "-100", false}, {"-100.01", "-100", true}, {"1", "-100", true},  {"-5", "-100", false},
  };
  for (const auto& c : parts) {
    EXPECT_EQ(!inv::retentionProblem(dec(c.amount), dec(c.of)).empty(), c.refused) << "retention " << c.amount << " of " << c.of;
    EXPECT_EQ(!inv::discountProblem(dec(c.amount), dec(c.of)).empty(), c.refused) << "discount " << c.amount << " of " << c.of;
  }
  // a job of fewer characters than the company's job ids, charged as the job and its code
  job("77", "Yard fence");
  put("JCCost", costLine("77", "10", "S", "Fence"));
  const struct {
    const char *type, *account, *charged;
    bool refused;
  } backcharges[] = {
      {"Job", "", "10", true},          {"Job", "", "0", false},          {"Job", "10010S", "10", false},
      {"Job", "10099S", "10", true},    {"G/L Account", "", "10", true},  {"G/L Account", "", "0", false},
      {"G/L Account", "6000", "10", false}, {"G/L Account", "9999", "10", true}, {"None", "", "0", false},
      {"Job", "7710S", "10", false},    {"Job", "10", "10", true},
  };
  for (const auto& c : backcharges) {
    APInvBRecord i = subInvoice();
    i.BackChargeAccountType = c.type;
    i.BackChargeAccount = c.account;
    i.BackCharged = dec(c.charged);
    EXPECT_EQ(!inv::backchargeProblem(i).empty(), c.refused) << c.type << " '" << c.account << "' " << c.charged;
  }
}

TEST_F(Subcontract, CostCodesAsTyped) {
  struct {
    const char* typed;
    const char* stored;
  } cases[] = {{"01", "01S"}, {"013", "01S"}, {"01.", "01E"}, {"011", "01L"}, {"012", "01M"}, {"016", "01G"},
               {"019", "01B"}, {"017", "017"}, {"1", "10S"}, {"", ""},
               {"0111", "0111"}};   // longer than a cost code and its suffix: kept as typed
  for (auto c : cases) EXPECT_EQ(inv::completeSubcontractCode(c.typed, 2), c.stored) << c.typed;
}

// Each check of OK, in its order, with what it answers.
TEST_F(Subcontract, TheChecksOfOK) {
  struct Case {
    const char* what;
    std::function<void(APInvBRecord&, inv::SubcontractBilling&, APBatchRecord&, SystemsRecord&)> setUp;
    std::deque<int> answers;
    inv::SubcontractField field;
    const char* shownTitle;
    uint8_t askAfter = 1, warnAfter = 1;   // the company's and the batch's questions, as on file after
  };
  const Case cases[] = {
      {"no job", [](auto& i, auto&, auto&, auto&) { i.JobID = ""; }, {}, inv::SubcontractField::Job, ""},
      {"unknown job", [](auto& i, auto&, auto&, auto&) { i.JobID = "999"; }, {}, inv::SubcontractField::Job, "Invalid Job ID"},
      {"missing number: Yes", [](auto& i, auto&, auto&, auto& s) { i.InvoiceNo = ""; s.AskInvoiceNumber = 1; }, {1},
       inv::SubcontractField::InvoiceNo, "Missing Invoice Number"},
      {"no cost code", [](auto& i, auto&, auto&, auto&) { i.CostCode = ""; }, {}, inv::SubcontractField::CostCode, ""},
      {"cost code not budgeted", [](auto& i, auto&, auto&, auto&) { i.CostCode = "20S"; }, {}, inv::SubcontractField::CostCode,
       "Invalid Cost Code"},
      {"nothing billed", [](auto& i, auto& b, auto&, auto&) { i.ApprovedAmount = 0; i.Retention = 0; b.totals.backcharges = 0; }, {},
       inv::SubcontractField::ThisInvoice, ""},
      {"prepaid refused", [](auto& i, auto&, auto& bt, auto&) { i.PrePaid = 1; bt.WarnPrepaid = 1; }, {2},
       inv::SubcontractField::PayType, "Confirm Saving of Prepaid Invoice"},
      {"at the maximum", [](auto&, auto&, auto&, auto& s) { s.MaxInvoiceAmount = dec("10000"); }, {1},
       inv::SubcontractField::Stay, "Amount Exceeds Maximum"},
      {"over the contract by a cent", [](auto&, auto& b, auto&, auto&) { b.billedToDate = dec("100000.01"); }, {2},
       inv::SubcontractField::Stay, "Confirm OverBilling"},
      {"at the contract (a No would refuse it, were it asked)", [](auto&, auto& b, auto&, auto&) { b.billedToDate = dec("100000"); }, {2},
       inv::SubcontractField::None, ""},
      {"a change order over its own amount, well within the contract",
       [](auto& i, auto& b, auto&, auto&) {
         i.ChangeOrderID = 11;
         b = billing(i);
         b.billedToDate = dec("10000.01");
       },
       {2}, inv::SubcontractField::Stay, "Confirm OverBilling"},
      {"printed check reminded", [](auto& i, auto&, auto&, auto&) { i.InstantChecksPrinted = 1; }, {},
       inv::SubcontractField::None, "Remember to Post This Invoice!"},
      {"missing number: No", [](auto& i, auto&, auto&, auto& s) { i.InvoiceNo = ""; s.AskInvoiceNumber = 1; }, {2},
       inv::SubcontractField::None, "Missing Invoice Number"},
      {"missing number: Don't Ask", [](auto& i, auto&, auto&, auto& s) { i.InvoiceNo = ""; s.AskInvoiceNumber = 1; }, {3},
       inv::SubcontractField::None, "Missing Invoice Number", 0},
      {"no subcontractor", [](auto& i, auto&, auto&, auto&) { i.VendorID = 0; }, {}, inv::SubcontractField::Subcontractor,
       "No Subcontractor"},
      {"a backcharge alone is billed",
       [](auto& i, auto& b, auto&, auto&) { i.ApprovedAmount = 0; i.Retention = 0; b.totals.backcharges = dec("100"); }, {},
       inv::SubcontractField::None, ""},
      {"prepaid: Yes", [](auto& i, auto&, auto& bt, auto&) { i.PrePaid = 1; bt.WarnPrepaid = 1; }, {1}, inv::SubcontractField::None,
       "Confirm Saving of Prepaid Invoice"},
      {"prepaid: Don't Ask", [](auto& i, auto&, auto& bt, auto&) { i.PrePaid = 1; bt.WarnPrepaid = 1; }, {3},
       inv::SubcontractField::None, "Confirm Saving of Prepaid Invoice", 1, 0},
  };
  for (const Case& c : cases) {
    // both questions on, on file: the batch's is asked of a prepaid invoice alone
    change<SystemsRecord>("Systems", [](const SystemsRecord&) { return true; }, [](SystemsRecord& r) { r.AskInvoiceNumber = 1; });
    change<APBatchRecord>("APBatch", [](const APBatchRecord& r) { return r.BatchID == 1; }, [](APBatchRecord& r) { r.WarnPrepaid = 1; });
    APInvBRecord i = subInvoice();
    inv::SubcontractBilling b = billing(i);
    b.thisInvoice() = dec("10000");
    inv::billingEntered(inv::BillingEntry::ThisInvoiceAmount, b, i);
    APBatchRecord bt = storedBatch(1);
    SystemsRecord s = sys();
    c.setUp(i, b, bt, s);
    Script sc;
    sc.answers = c.answers;
    EXPECT_EQ(inv::checkSubcontractForSave(sc, i, b, bt, s).field, c.field) << c.what;
    if (*c.shownTitle) {
      EXPECT_TRUE(sc.saw(c.shownTitle)) << c.what;
    } else {
      EXPECT_TRUE(sc.titles.empty()) << c.what << ": " << (sc.titles.empty() ? "" : sc.titles.front());
    }
    EXPECT_EQ(sys().AskInvoiceNumber, c.askAfter) << c.what;
    EXPECT_EQ(storedBatch(1).WarnPrepaid, c.warnAfter) << c.what;
  }
  change<SystemsRecord>("Systems", [](const SystemsRecord&) { return true; }, [](SystemsRecord& r) { r.AskInvoiceNumber = 0; });
  // "Don't Ask" switches the company's question off for good
  APInvBRecord i = subInvoice();
  i.InvoiceNo = "";
  inv::SubcontractBilling b = billing(i);
  b.thisInvoice() = dec("100");
  inv::billingEntered(inv::BillingEntry::ThisInvoiceAmount, b, i);
  APBatchRecord bt = storedBatch(1);
  SystemsRecord s = sys();
  s.AskInvoiceNumber = 1;
  Script sc;
  sc.answers = {3};
  EXPECT_EQ(inv::checkSubcontractForSave(sc, i, b, bt, s).field, inv::SubcontractField::None);
  EXPECT_EQ(sys().AskInvoiceNumber, 0);
}

TEST_F(Subcontract, StoringIsAllOrNothing) {
  inv::TradeEntry e;
  e.inv = subInvoice();
  e.inv.PrePaid = 1;
  e.inv.CheckNo = "1001";
  e.inv.CheckingAccount = "1000";
  e.inv.PaidDate = d(3, 2, 2026);
  NotesRecord n;
  n.Heading = "Site";
  e.notes.push_back(n);
  inv::SubcontractBilling b = billing(e.inv);
  b.thisInvoice() = dec("1000");
  inv::billingEntered(inv::BillingEntry::ThisInvoiceAmount, b, e.inv);
  const inv::BudgetLineAssignment assign{"100", "10S", 8};
  for (const char* step : {"budget line", "number", "lines", "notes", "payments", "invoice", "commit", "log"}) {
    inv::TradeEntry copy = e;
    Script sc;
    EXPECT_FALSE(inv::storeSubcontractEntry(sc, copy, sys(), assign, [&](const char* s) { return std::string(s) == step; }))
        << step;
    EXPECT_TRUE(sc.saw("Invoice Not Saved")) << step;
    EXPECT_TRUE(all<APInvBRecord>("APInvB").empty()) << step;
    EXPECT_TRUE(all<APDetBRecord>("APDetB").empty()) << step;
    EXPECT_TRUE(all<APInvPmBRecord>("APInvPmB").empty()) << step;
    EXPECT_TRUE(all<NotesRecord>("Notes").empty()) << step;
    EXPECT_EQ(all<JCCostRecord>("JCCost").front().VendorNo, 7u) << step;
    EXPECT_EQ(copy.inv.InvoiceID, 0u) << step;
  }
  // and the store failing any of its writes (refused, or an exception)
  twk_test::failAtEveryStep("subcontract invoice", path(), [&] {
    inv::TradeEntry copy = e;
    Script quiet;
    inv::storeSubcontractEntry(quiet, copy, sys(), assign);
  });
  Script sc;
  ASSERT_TRUE(inv::storeSubcontractEntry(sc, e, sys(), assign));
  EXPECT_EQ(all<JCCostRecord>("JCCost").front().VendorNo, 8u);
  const APInvBRecord stored = storedInvoice(e.inv.InvoiceID);
  EXPECT_EQ(rt::Decimal(stored.Payments), dec("900")) << "1,000.00 less 10 % retention";
  EXPECT_EQ(stored.PayStatusFlag.str(), "O") << "retention remains to be paid";
  EXPECT_EQ(rt::clip(stored.APAccount.str()), "2050");
  const auto pays = all<APInvPmBRecord>("APInvPmB");
  ASSERT_EQ(pays.size(), 1u);
  EXPECT_EQ(rt::Decimal(pays[0].AmountPaid), dec("900"));
  EXPECT_TRUE(all<APDetPmBRecord>("APDetPmB").empty());
  const auto lines = all<APDetBRecord>("APDetB");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(rt::Decimal(lines[0].TotalAmount), dec("1000"));
  EXPECT_EQ(rt::clip(lines[0].CostCode.str()), "10S");
  EXPECT_EQ(all<NotesRecord>("Notes").size(), 1u);

  // stored again as open: the payment row goes and the line is kept, not doubled
  e.inv.PrePaid = 0;
  ASSERT_TRUE(inv::storeSubcontractEntry(sc, e, sys(), std::nullopt));
  EXPECT_TRUE(all<APInvPmBRecord>("APInvPmB").empty());
  EXPECT_EQ(all<APDetBRecord>("APDetB").size(), 1u);
  const APInvBRecord open = storedInvoice(e.inv.InvoiceID);
  EXPECT_EQ(rt::Decimal(open.Payments), rt::Decimal());
  EXPECT_EQ(rt::clip(open.CheckNo.str()), "");
  EXPECT_EQ(open.PaidDate, 0);
}

// With activity logging at 2 a stored subcontract invoice is logged: an added one always, a changed
// one only when it differs from what was stored.
TEST_F(Subcontract, AddedAndChangedInvoicesAreLogged) {
  GLO.LogUserActivity = 2;
  inv::TradeEntry e;
  e.inv = subInvoice();
  e.inv.InvoiceNo = "SSE-7";
  inv::SubcontractBilling b = billing(e.inv);
  b.thisInvoice() = dec("1000");
  inv::billingEntered(inv::BillingEntry::ThisInvoiceAmount, b, e.inv);
  Script sc;
  ASSERT_TRUE(inv::storeSubcontractEntry(sc, e, sys(), std::nullopt));
  ASSERT_TRUE(inv::storeSubcontractEntry(sc, e, sys(), std::nullopt)) << "stored again as it was: no row";
  e.inv.Description = "Second pay application";
  ASSERT_TRUE(inv::storeSubcontractEntry(sc, e, sys(), std::nullopt));
  GLO.LogUserActivity = 0;
  std::vector<std::string> texts;
  for (const auto& l : all<UserLogRecord>("UserLog")) texts.push_back(l.Description.str().substr(0, 23));
  EXPECT_EQ(texts, (std::vector<std::string>{"Added invoice #SSE-7 fr", "Changed invoice #SSE-7 "}));
  // the longest number and name: the text cut to the log's 100 places
  e.inv.InvoiceNo = std::string(30, '7');
  EXPECT_EQ(inv::subcontractLogText(e.inv, std::string(50, 'M'), false),
            ("Changed invoice #" + std::string(30, '7') + " from vendor (7) " + std::string(50, 'M') + " for $1,000.00").substr(0, 100));
}

TEST_F(Subcontract, PaidAtEntryIsPaidUnlessRetentionIsLeftToPay) {
  // the approved amount less the retention and the discount is paid; retention left to pay keeps it open
  struct Case { const char* rate; const char* status; const char* paid; const char* discount; } cases[] = {
      {"0", "P", "980", "20"},
      {"10", "O", "882", "18"},   // 100.00 held back, 2 % of the 900.00 discountable
  };
  for (const Case& c : cases) {
    inv::TradeEntry e;
    e.inv = subInvoice();
    e.inv.PrePaid = 1;
    e.inv.CheckNo = "1002";
    e.inv.CheckingAccount = "1000";
    e.inv.PaidDate = d(3, 2, 2026);
    inv::SubcontractBilling b = billing(e.inv);
    b.retentionRate = dec(c.rate);
    b.totals.discountRate = dec("2");
    b.thisInvoice() = dec("1000");
    inv::billingEntered(inv::BillingEntry::ThisInvoiceAmount, b, e.inv);
    EXPECT_EQ(inv::amountPaidAtEntry(e.inv), dec(c.paid)) << c.rate;
    Script sc;
    ASSERT_TRUE(inv::storeSubcontractEntry(sc, e, sys(), std::nullopt));
    const APInvBRecord stored = storedInvoice(e.inv.InvoiceID);
    EXPECT_EQ(stored.PayStatusFlag.str(), c.status) << c.rate;
    EXPECT_EQ(rt::Decimal(stored.Payments), dec(c.paid)) << c.rate;
    std::vector<APInvPmBRecord> pays;
    for (const auto& p : all<APInvPmBRecord>("APInvPmB"))
      if (p.InvoiceID == e.inv.InvoiceID) pays.push_back(p);
    ASSERT_EQ(pays.size(), 1u) << c.rate;
    EXPECT_EQ(rt::Decimal(pays[0].AmountPaid), dec(c.paid)) << c.rate;
    EXPECT_EQ(rt::Decimal(pays[0].DiscountTaken), dec(c.discount)) << c.rate;
    EXPECT_EQ(inv::instantCheckLogText(stored, "Stone Masons"),
              "InstantCheck(AP)  Amount: $" + std::string(c.paid) +
                  ".00  Payee: (7)Stone Masons  Check No: 1002  Check Date: 03/02/26  GL Account: 1000  Inv #: S-1");
  }
  // an invoice without a number writes none; its description follows
  APInvBRecord bare = subInvoice();
  bare.InvoiceNo = "";
  bare.Description = "Gravel";
  bare.CheckNo = "1003";
  bare.CheckingAccount = "1000";
  bare.PaidDate = d(3, 2, 2026);
  bare.ApprovedAmount = dec("100");
  bare.Retention = dec("0");
  bare.Discount = dec("0");
  EXPECT_EQ(inv::instantCheckLogText(bare, "Stone Masons"),
            "InstantCheck(AP)  Amount: $100.00  Payee: (7)Stone Masons  Check No: 1003  Check Date: 03/02/26  GL Account: 1000  "
            "Inv Desc: Gravel");
}

// Billings stored, the batch posted: the journal balances, the vendor is owed the net, and the
// contract's figures are the sum of what was billed.
TEST_F(Subcontract, APostedBatchBalancesAndTheContractHoldsItsBillings) {
  struct Billing {
    const char* amount;
    const char* backcharge;
    const char* surchargeRate;
    bool paid;
  } billings[] = {{"15000", "0", "0", false}, {"5000", "100", "2.5", false}, {"2500.55", "0", "0", true}};
  rt::Decimal gross, approved, paidAtEntry;
  for (const Billing& bl : billings) {
    inv::TradeEntry e;
    e.inv = subInvoice();
    if (bl.paid) {
      e.inv.PrePaid = 1;
      e.inv.CheckNo = "2001";
      e.inv.CheckingAccount = "1000";
      e.inv.PaidDate = d(3, 2, 2026);
    }
    e.inv.BackChargeAccountType = "G/L Account";
    e.inv.BackChargeAccount = "6000";
    e.inv.WCSurchargeAccount = "6000";
    inv::SubcontractBilling b = billing(e.inv);
    b.totals.insuranceRate = dec(bl.surchargeRate);
    e.inv.BackCharged = dec(bl.backcharge);
    b.thisInvoice() = dec(bl.amount);
    inv::billingEntered(inv::BillingEntry::ThisInvoiceAmount, b, e.inv);
    Script sc;
    ASSERT_TRUE(inv::storeSubcontractEntry(sc, e, sys(), std::nullopt));
    gross += dec(bl.amount);
    approved += rt::Decimal(e.inv.ApprovedAmount);
    if (bl.paid) paidAtEntry += inv::amountPaidAtEntry(e.inv);
  }
  // before posting, the next invoice sees the waiting ones (the backcharged one aside)
  const inv::ContractFigures before = inv::contractFigures(inv::ContractForm::Subcontract, subInvoice());
  EXPECT_EQ(before.priorBillingAmount, dec("40000") + dec("15000") + dec("2500.55"));

  tagId(TagQue, 1);
  PostType = 9;
  const PostingResult r = postNow(9);
  ASSERT_TRUE(r.posted) << r.problem;
  EXPECT_EQ(r.debitCents, r.creditCents);
  EXPECT_TRUE(ledgerProblems().empty()) << (ledgerProblems().empty() ? "" : ledgerProblems().front());
  const auto posted = all<APInvRecord>("APInv");
  ASSERT_EQ(posted.size(), 3u);
  rt::Decimal owed;
  for (const auto& p : posted) owed += rt::Decimal::fromScaled(payablesOpenCents(p), 2);
  rt::Decimal retention;
  for (const auto& p : posted) retention += rt::Decimal(p.Retention);
  EXPECT_EQ(owed, approved - retention - paidAtEntry) << "the check paid at entry is paid";
  // the budget line now holds every billing at its gross
  const JCCostRecord line = all<JCCostRecord>("JCCost").front();
  EXPECT_EQ(rt::Decimal(line.CostToDate), dec("40000") + gross);
  const inv::ContractFigures after = inv::contractFigures(inv::ContractForm::Subcontract, subInvoice());
  EXPECT_EQ(after.priorBillingAmount, dec("40000") + gross);

  // a change order billed and posted: the change order holds it, the base contract's billings stay
  inv::TradeEntry co;
  co.inv = subInvoice(11);
  co.inv.InvoiceNo = "CO-1";
  co.inv.ChangeOrder = "CO1";
  co.inv.Description = "Extra wall, first billing";
  inv::SubcontractBilling b = billing(co.inv);
  b.thisInvoice() = dec("1234.56");
  co.inv.Quantity = dec("12");
  inv::billingEntered(inv::BillingEntry::ThisInvoiceAmount, b, co.inv);
  Script sc;
  ASSERT_TRUE(inv::storeSubcontractEntry(sc, co, sys(), std::nullopt));
  EXPECT_EQ(inv::contractFigures(inv::ContractForm::Subcontract, subInvoice(11)).priorBillingAmount, dec("3234.56"));
  // its one line: the change order's, in the subcontract work in progress, described as the invoice is
  {
    const auto lines = all<APDetBRecord>("APDetB");
    const auto l = std::find_if(lines.begin(), lines.end(), [&](const APDetBRecord& x) { return x.InvoiceID == co.inv.InvoiceID; });
    ASSERT_NE(l, lines.end());
    EXPECT_EQ(rt::clip(l->ChangeOrder.str()), "CO1");
    EXPECT_EQ(l->ChangeOrderID, 11u);
    EXPECT_EQ(rt::clip(l->AccountDisplay.str()), "100 10S CO CO1");
    EXPECT_EQ(rt::clip(l->ControlAccount.str()), "5100");
    EXPECT_EQ(rt::clip(l->Description.str()), "Extra wall, first billing");
    EXPECT_EQ(rt::Decimal(l->TotalAmount), dec("1234.56"));
  }
  TagQue.free();
  tagId(TagQue, 1);
  const PostingResult r2 = postNow(9);
  ASSERT_TRUE(r2.posted) << r2.problem;
  EXPECT_TRUE(ledgerProblems().empty());
  EXPECT_EQ(inv::contractFigures(inv::ContractForm::Subcontract, subInvoice(11)).priorBillingAmount, dec("3234.56"));
  EXPECT_EQ(inv::contractFigures(inv::ContractForm::Subcontract, subInvoice()).priorBillingAmount, dec("40000") + gross);
  const JCCODRecord detail = all<JCCODRecord>("JCCOD").front();
  EXPECT_EQ(rt::Decimal(detail.UnitsToDate), dec("32"));
}

TEST_F(Subcontract, TheSubcontractorsDefaults) {
  struct Case {
    const char* what;
    const char* dueType;
    int dueDays, cutoff;
    int32_t invoiceDate, dueDate;
  } cases[] = {
      {"net 30", "N", 30, 0, d(1, 15, 2026), d(2, 14, 2026)},
      {"day 30 after January", "D", 30, 0, d(1, 15, 2026), d(2, 28, 2026)},
      {"day 31 after March", "D", 31, 0, d(3, 5, 2026), d(4, 30, 2026)},
      {"day 10, cut-off 20, dated the 25th", "D", 10, 20, d(6, 25, 2026), d(8, 10, 2026)},
      {"day 10, cut-off 20, dated the 15th", "D", 10, 20, d(6, 15, 2026), d(7, 10, 2026)},
  };
  for (const Case& c : cases) {
    APVendorRecord v = all<APVendorRecord>("APVendor").front();
    v.DueType = c.dueType;
    v.DueDays = c.dueDays;
    v.DueCutoff = uint8_t(c.cutoff);
    APInvBRecord i = subInvoice();
    i.InvoiceDate = c.invoiceDate;
    inv::SubcontractBilling b;
    inv::takeSubcontractor(i, b, v, sys(), true);
    EXPECT_EQ(i.DueDate, c.dueDate) << c.what;
  }
  // the pay type the vendor prefers, the hold, the payables account and the rates of a new invoice
  APVendorRecord v = all<APVendorRecord>("APVendor").front();
  v.HoldPayment = 1;
  v.DiscountRate = dec("2");
  const std::pair<uint8_t, uint8_t> payTypes[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}};
  for (auto [preference, prePaid] : payTypes) {
    v.DefaultPayType = preference;
    APInvBRecord i = subInvoice();
    i.PrePaid = 2;
    i.SPAccount = "";
    i.DueDate = d(9, 9, 2026);
    inv::SubcontractBilling b;
    EXPECT_EQ(inv::takeSubcontractor(i, b, v, sys(), true), prePaid != 2) << "the pay type changed: " << int(preference);
    EXPECT_EQ(i.PrePaid, prePaid) << int(preference);
    EXPECT_EQ(i.HoldPayment, 1);
    EXPECT_EQ(rt::clip(i.SPAccount.str()), "2050") << "the company's when the vendor names none";
    EXPECT_EQ(i.DueDate, d(9, 9, 2026)) << "a due date already set stays";
    EXPECT_EQ(b.retentionRate, dec("5"));
    EXPECT_EQ(b.totals.discountRate, dec("2"));
  }
  // the remit-to address: the subcontractor's default when it is one of its own
  ARShipToRecord lockbox;
  lockbox.RecordID = 47;
  lockbox.VendorID = 7;
  lockbox.Name = "Lockbox";
  put("ARShipTo", lockbox);
  v.RemitTo() = "47";
  APInvBRecord remitted = subInvoice();
  inv::SubcontractBilling rb;
  inv::takeSubcontractor(remitted, rb, v, sys(), true);
  EXPECT_EQ(remitted.RemitTo, 47u);
  // an invoice already on file keeps the retention rate it was entered with, none included
  APInvBRecord kept = subInvoice();
  inv::SubcontractBilling none;
  inv::takeSubcontractor(kept, none, v, sys(), false);
  EXPECT_EQ(none.retentionRate, dec("0")) << "a changed invoice takes no rate from the vendor";
  // rates already on the invoice stay: the vendor's only fill a rate of 0
  inv::SubcontractBilling typed;
  typed.totals.discountRate = dec("1.5");
  typed.retentionRate = dec("7");
  inv::takeSubcontractor(kept, typed, v, sys(), true);
  EXPECT_EQ(typed.totals.discountRate, dec("1.5"));
  EXPECT_EQ(typed.retentionRate, dec("7"));
}

// The discount's last day from the subcontractor's terms: none where it gives no discount rate,
// whatever its days.
TEST_F(Subcontract, TheDiscountExpiresByTheTermsOfASubcontractorWhoGivesADiscount) {
  struct Case {
    const char* what;
    const char* rate;
    const char* type;
    int days, cutoff;
    int32_t invoiceDate, expires;
  } cases[] = {
      {"net 10", "2", "N", 10, 0, d(4, 1, 2026), d(4, 11, 2026)},
      {"no rate, no expiry", "0", "N", 10, 0, d(4, 1, 2026), 0},
      {"day 10, cut-off 25, dated the 20th", "2", "D", 10, 25, d(3, 20, 2026), d(4, 10, 2026)},
      {"day 10, cut-off 25, dated the 28th", "2", "D", 10, 25, d(3, 28, 2026), d(5, 10, 2026)},
  };
  for (const Case& c : cases) {
    APVendorRecord v = all<APVendorRecord>("APVendor").front();
    v.DiscountRate = dec(c.rate);
    v.DiscountType = c.type;
    v.DiscountDays = c.days;
    v.DiscountCutoff = uint8_t(c.cutoff);
    APInvBRecord i = subInvoice();
    i.InvoiceDate = c.invoiceDate;
    inv::setSubcontractDiscountExpiry(i, v);
    EXPECT_EQ(i.DiscountExpires, c.expires) << c.what;
  }
}

// An invoice opened again shows its totals and rates from what it stored: the gross is the approved
// amount with the backcharge and the surcharge, the net is the gross less both and the retention, the
// retention rate is of the gross, the discount's of what may be discounted, the surcharge's of the gross;
// billed to date is what was billed before (40,000.00, 400 units) with this invoice's gross and units.
TEST_F(Subcontract, AnInvoiceOpenedAgainShowsItsTotalsAndRates) {
  struct Case {
    const char *approved, *backcharged, *surcharge, *retention, *discount, *nonDiscountable, *quantity;
    const char *backcharges, *gross, *net, *retentionRate, *discountRate, *insuranceRate, *billedToDate, *unitsToDate;
  } cases[] = {
      {"900", "60", "40", "100", "16", "100", "10", "100", "1000", "800", "10", "2", "4", "41000", "410"},
      {"0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "40000", "400"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.approved);
    APInvBRecord i = subInvoice();
    i.ApprovedAmount = dec(c.approved);
    i.BackCharged = dec(c.backcharged);
    i.WCSurchargeAmount = dec(c.surcharge);
    i.Retention = dec(c.retention);
    i.Discount = dec(c.discount);
    i.NonDiscountable = dec(c.nonDiscountable);
    i.Quantity = dec(c.quantity);
    inv::SubcontractBilling b;
    inv::openingFigures(b, i);
    EXPECT_EQ(b.totals.backcharges, dec(c.backcharges));
    EXPECT_EQ(b.totals.gross, dec(c.gross));
    EXPECT_EQ(b.thisInvoice(), dec(c.gross));
    EXPECT_EQ(b.totals.net, dec(c.net));
    EXPECT_EQ(b.retentionRate, dec(c.retentionRate));
    EXPECT_EQ(b.totals.discountRate, dec(c.discountRate));
    EXPECT_EQ(b.totals.insuranceRate, dec(c.insuranceRate));
    EXPECT_EQ(b.billedToDate, dec(c.billedToDate));
    EXPECT_EQ(b.billedToDateQuantity, dec(c.unitsToDate));
  }
  // an invoice of millions opened again gives its surcharge back, to the cent, when its totals are
  // computed again
  APInvBRecord big = subInvoice();
  big.ApprovedAmount = dec("2999899");
  big.BackCharged = dec("100");
  big.WCSurchargeAmount = dec("1");
  big.Retention = dec("100000");
  big.NonDiscountable = dec("100000");
  inv::SubcontractBilling g;
  inv::openingFigures(g, big);
  inv::calcInvoiceTotals(g, big);
  EXPECT_EQ(rt::Decimal(big.WCSurchargeAmount), dec("1"));
  EXPECT_EQ(rt::Decimal(big.ApprovedAmount), dec("2999899"));
  EXPECT_EQ(g.totals.net, dec("2899899"));
}

TEST_F(Subcontract, InsuranceSurchargeAskedInsuranceByInsurance) {
  APVendorRecord v = all<APVendorRecord>("APVendor").front();
  v.WarnInvoice = 1;
  v.WCompCompliance = "N";
  v.WCompSurcharge = dec("2.5");
  v.LiabFile = 1;
  v.LiabExpire = d(1, 1, 2026);
  v.LiabSurcharge = dec("1");
  v.AutoFile = 1;
  v.AutoExpire = d(1, 1, 2026);   // expired without a rate: told only
  v.ExLiabFile = 1;
  v.ExLiabExpire = d(1, 1, 2026);
  v.ExLiabSurcharge = dec("3");
  v.ExLiabCompliance = "C";       // compliant: nothing asked
  ExpireRecord bond, permit, license;
  bond.Document = "Bond";
  bond.Certificate = 1;
  bond.ExpireDate = d(2, 1, 2026);
  bond.Surcharge = dec("0.5");
  permit.Document = "Permit";      // expired, but no certificate on file: nothing said
  permit.ExpireDate = d(2, 1, 2026);
  permit.Surcharge = dec("4");
  license.Document = "License";    // non-compliant whatever its dates
  license.Compliance = "N";
  license.Surcharge = dec("1.25");
  Script sc;
  sc.answers = {1, 2, 1, 2};   // workers comp yes, liability no, bond yes, license no
  EXPECT_EQ(inv::insuranceSurchargeRate(sc, v, {bond, permit, license}, d(3, 1, 2026)), dec("3"));
  const std::string dash = "Vendor 7 - Stone Masons|This subcontractor's ", head = "Vendor 7  Stone Masons|This subcontractor's ";
  EXPECT_EQ(sc.titles, (std::vector<std::string>{"Non Compliance Warning!", "Expiration Warning!", "Expiration Warning!",
                                                 "Expiration Warning!", "Non Compliance Warning!"}));
  EXPECT_EQ(sc.texts, (std::vector<std::string>{
                          dash + "workers comp insurance is non-compliant.||Apply Insurance Surcharge rate of 2.5% to this invoice?",
                          head + "general liability insurance expired 01/01/26.|||Apply Insurance Surcharge rate of 1% to this invoice?",
                          head + "auto insurance expired 01/01/26.||",
                          head + "Bond expired 02/01/2026!|||Apply surcharge rate of 0.5% to this invoice?",
                          dash + "License is non-compliant.||Apply Insurance Surcharge rate of 1.25% to this invoice?"}));
  // the expiry offers of workers comp and auto have their own wording
  APVendorRecord w = all<APVendorRecord>("APVendor").front();
  w.WCompFile = w.AutoFile = 1;
  w.WCompExpire = w.AutoExpire = d(1, 1, 2026);
  w.WCompSurcharge = dec("2");
  w.AutoSurcharge = dec("1.5");
  Script offers;
  offers.answers = {1, 1};
  EXPECT_EQ(inv::insuranceSurchargeRate(offers, w, {}, d(3, 1, 2026)), dec("3.5")) << "rates answered Yes add up";
  EXPECT_EQ(offers.texts, (std::vector<std::string>{
                              dash + "workers comp insurance expired 01/01/26.||Apply Insurance Surcharge rate of 2% to this invoice?",
                              head + "auto insurance expired 01/01/26.|||Apply surcharge rate of 1.5% to this invoice?"}));
  // two non-compliant insurances both applied add up; an insurance that expires today, or is on file
  // without an expiry date, has not expired
  APVendorRecord n = all<APVendorRecord>("APVendor").front();
  n.WCompCompliance = "N";
  n.WCompSurcharge = dec("2.5");
  n.LiabCompliance = "N";
  n.LiabSurcharge = dec("1.25");
  n.AutoFile = 1;
  n.AutoExpire = d(3, 1, 2026);
  n.AutoSurcharge = dec("1");
  n.ExLiabFile = 1;
  n.ExLiabSurcharge = dec("3");
  Script both;
  both.answers = {1, 1};
  EXPECT_EQ(inv::insuranceSurchargeRate(both, n, {}, d(3, 1, 2026)), dec("3.75"));
  EXPECT_EQ(both.titles, (std::vector<std::string>{"Non Compliance Warning!", "Non Compliance Warning!"}));
  // an expired insurance without a surcharge rate is told only to a vendor whose invoices warn
  APVendorRecord quiet = all<APVendorRecord>("APVendor").front();
  quiet.AutoFile = 1;
  quiet.AutoExpire = d(1, 1, 2026);
  quiet.AutoSurcharge = dec("0");
  for (const uint8_t warn : {uint8_t(0), uint8_t(1)}) {
    quiet.WarnInvoice = warn;
    Script told;
    EXPECT_EQ(inv::insuranceSurchargeRate(told, quiet, {}, d(3, 1, 2026)), rt::Decimal());
    EXPECT_EQ(told.titles, warn ? std::vector<std::string>{"Expiration Warning!"} : std::vector<std::string>{}) << int(warn);
  }
  // each insurance expired without a rate is told in its own words
  APVendorRecord lapsed = all<APVendorRecord>("APVendor").front();
  lapsed.WarnInvoice = 1;
  lapsed.WCompFile = lapsed.LiabFile = lapsed.ExLiabFile = lapsed.AutoFile = 1;
  lapsed.WCompExpire = lapsed.LiabExpire = lapsed.ExLiabExpire = lapsed.AutoExpire = d(1, 1, 2026);
  Script words;
  EXPECT_EQ(inv::insuranceSurchargeRate(words, lapsed, {}, d(3, 1, 2026)), rt::Decimal());
  EXPECT_EQ(words.texts, (std::vector<std::string>{head + "workers comp insurance has expired 01/01/26.||",
                                                   head + "general liability insurance expired 01/01/26.||",
                                                   head + "excess liability insurance expired 01/01/26.||",
                                                   head + "auto insurance expired 01/01/26.||"}));
}

TEST_F(Subcontract, ALineWithoutARetentionRateKeepsTheSubcontractors) {
  {
    db::Buffer<JCCostRecord> b("JCCost");
    db::Access<JCCostRecord> a(b);
    b.RecordID = "100       10        S";
    ASSERT_EQ(a.Fetch(JCCostRecord::KeyRecordID), db::Level::Benign);
    b.RetentionRate = 0;
    ASSERT_EQ(a.Update(), db::Level::Benign);
  }
  APInvBRecord i = subInvoice();
  inv::SubcontractBilling b;
  inv::takeSubcontractor(i, b, all<APVendorRecord>("APVendor").front(), sys(), true);
  inv::loadContract(b, i);
  EXPECT_EQ(b.retentionRate, dec("5"));
  b.thisInvoice() = dec("1000");
  inv::billingEntered(inv::BillingEntry::ThisInvoiceAmount, b, i);
  EXPECT_EQ(rt::Decimal(i.Retention), dec("50"));
  // a change order keeps no rate of the subcontractor's: its invoice, holding nothing, gives none
  APInvBRecord c = subInvoice(11);
  inv::SubcontractBilling cb;
  inv::takeSubcontractor(c, cb, all<APVendorRecord>("APVendor").front(), sys(), true);
  inv::loadContract(cb, c);
  EXPECT_EQ(cb.retentionRate, rt::Decimal());
  cb.thisInvoice() = dec("1000");
  inv::billingEntered(inv::BillingEntry::ThisInvoiceAmount, cb, c);
  EXPECT_EQ(rt::Decimal(c.Retention), rt::Decimal());
}

TEST_F(Subcontract, TheLienWaiverOfAnInstantCheck) {
  APLienRecord earlier;
  earlier.RecordID = 1;
  earlier.VendorID = 9;
  earlier.CheckNumber = "1001";   // another vendor's check of the same number
  earlier.CurrentRun = 1;
  put("APLien", earlier);
  APLienRecord later;
  later.RecordID = 2;
  later.VendorID = 7;
  later.CheckNumber = "1005";   // the vendor's waiver of a later check: not this check's
  put("APLien", later);
  APInvBRecord i = subInvoice();
  i.CheckNo = "1001";
  i.InvoiceDate = d(1, 2, 2026);
  i.PaidDate = d(3, 2, 2026);
  i.ApprovedAmount = dec("1000");
  i.Retention = dec("100");
  i.Discount = dec("20");
  std::string problem;
  EXPECT_TRUE(inv::makeInstantCheckWaiver(i, problem)) << problem;
  {
    const auto made = all<APLienRecord>("APLien");
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[2].CurrentRun, 1) << "the new waiver is the current run, for the lien waiver hub";
  }
  EXPECT_FALSE(inv::makeInstantCheckWaiver(i, problem)) << "one waiver a check";
  EXPECT_EQ(problem, "");
  const auto waivers = all<APLienRecord>("APLien");
  ASSERT_EQ(waivers.size(), 3u);
  EXPECT_EQ(waivers[0].CurrentRun, 0) << "the earlier run is unmarked";
  EXPECT_EQ(rt::clip(waivers[1].CheckNumber.str()), "1005") << "the later check's waiver kept as it was";
  EXPECT_EQ(waivers[2].CurrentRun, 0) << "unmarked again by the second call, which made none";
  EXPECT_EQ(rt::Decimal(waivers[2].Amount), dec("880"));
  EXPECT_EQ(waivers[2].VendorID, 7u);
  EXPECT_EQ(rt::clip(waivers[2].CheckNumber.str()), "1001");
  EXPECT_EQ(waivers[2].CheckDate, d(3, 2, 2026)) << "the check's date";
  EXPECT_EQ(waivers[2].CutoffDate, d(3, 2, 2026)) << "through the date paid";
  EXPECT_EQ(rt::clip(waivers[2].JobID.str()), rt::clip(i.JobID.str()));
  EXPECT_EQ(rt::clip(waivers[2].CostCode.str()), "10S");
  // a write refused or failing on the way is never reported as a waiver made, and leaves the
  // waivers as they were
  APLienRecord marked;
  marked.RecordID = 9;
  marked.VendorID = 7;
  marked.CheckNumber = "1009";
  marked.CurrentRun = 1;
  put("APLien", marked);
  APInvBRecord next = i;
  next.CheckNo = "1002";
  twk_test::failAtEveryStep("instant check's lien waiver", path(), [&] {
    std::string why;
    const bool made = inv::makeInstantCheckWaiver(next, why);
    EXPECT_EQ(made, why.empty()) << why;
  });
}

// The posting log's row of an instant check: reported written only when it was written.
TEST_F(Subcontract, TheInstantCheckIsLoggedOrSaidNotToBe) {
  APInvBRecord i = subInvoice();
  i.CheckNo = "1001";
  i.PaidDate = d(3, 2, 2026);
  i.CheckingAccount = "1000";
  i.ApprovedAmount = dec("1000");
  twk_test::failAtEveryStep("instant check's log row", path(), [&] {
    const std::size_t before = all<PostLogRecord>("PostLog").size();
    const bool logged = inv::logInstantCheck(i, "Stone Masons");
    EXPECT_EQ(logged, all<PostLogRecord>("PostLog").size() == before + 1);
  });
  ControlRecord c;
  c.RecordID = 1;
  c.CompanyName = "Quarry Road Builders Ltd";
  put("Control", c);
  ASSERT_TRUE(inv::logInstantCheck(i, "Stone Masons"));
  const auto rows = all<PostLogRecord>("PostLog");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Kind, 'C');
  EXPECT_EQ(rt::clip(rows[0].Text.str()), rt::clip(inv::instantCheckLogText(i, "Stone Masons")));
  EXPECT_EQ(rt::clip(rows[0].ControlText.str()), "Quarry Road Builders") << "the company's name, cut to its 20 places";
  // the longest number, name and description: the text cut to the log's 256 places
  i.InvoiceNo = std::string(30, '7');
  i.Description = std::string(50, 'D');
  i.CheckNo = std::string(15, '9');
  EXPECT_EQ(inv::instantCheckLogText(i, std::string(50, 'M')),
            ("InstantCheck(AP)  Amount: $1,000.00  Payee: (7)" + std::string(50, 'M') + "  Check No: " + std::string(15, '9') +
             "  Check Date: 03/02/26  GL Account: 1000  Inv #: " + std::string(30, '7') + "  Inv Desc: " +
             std::string(50, 'D'))
                .substr(0, 256));
}

// A write that cannot be made: while a window's unfinished work holds the company's data (a question
// of it open), or when the store cannot number a new row. Each is told, or answered as not done, and
// every file is left as it was.
TEST_F(Subcontract, AWriteThatCannotBeMadeIsToldAndLeavesTheFilesAsTheyWere) {
  const auto open = reinterpret_cast<decltype(&sqlite3_open)>(::dlsym(RTLD_DEFAULT, "sqlite3_open"));
  const auto exec = reinterpret_cast<decltype(&sqlite3_exec)>(::dlsym(RTLD_DEFAULT, "sqlite3_exec"));
  const auto close = reinterpret_cast<decltype(&sqlite3_close)>(::dlsym(RTLD_DEFAULT, "sqlite3_close"));
  ASSERT_TRUE(open && exec && close) << "the store's library is not loaded";
  auto sql = [&](const std::string& statement) {
    sqlite3* h = nullptr;
    ASSERT_EQ(open(path().c_str(), &h), SQLITE_OK);
    EXPECT_EQ(exec(h, statement.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << statement;
    close(h);
  };
  // the store cannot hand out the next number of a file's new rows
  auto refuseNumbers = [&](const std::string& file) {
    for (const char* when : {"INSERT", "UPDATE"})
      sql(std::string("CREATE TRIGGER refuse_") + when + " BEFORE " + when + " ON twk_autonum WHEN NEW.file = '" + file +
          "' BEGIN SELECT RAISE(ABORT, 'refused'); END");
  };
  auto numbersAgain = [&] {
    for (const char* when : {"INSERT", "UPDATE"}) sql(std::string("DROP TRIGGER IF EXISTS refuse_") + when);
  };
  // an earlier waiver of the vendor, marked as the current run; the check account's next number
  APLienRecord marked;
  marked.RecordID = 1;
  marked.VendorID = 7;
  marked.CheckNumber = "998";
  marked.CurrentRun = 1;
  put("APLien", marked);
  change<GLMasterRecord>("GLMaster", [](const GLMasterRecord& g) { return rt::clip(g.Account.str()) == "1000"; },
                         [](GLMasterRecord& g) { g.NextCheckNumber = dec("1001"); });
  inv::TradeEntry e;
  e.inv = subInvoice();
  inv::SubcontractBilling b = billing(e.inv);
  b.thisInvoice() = dec("1000");
  inv::billingEntered(inv::BillingEntry::ThisInvoiceAmount, b, e.inv);
  APInvBRecord paid = e.inv;
  paid.CheckNo = "1001";
  paid.CheckingAccount = "1000";
  paid.PaidDate = d(3, 2, 2026);
  const inv::BudgetLineAssignment assign{"100", "10S", 8};
  // each way of writing gives back whether it was done and what it said
  auto store = [&](std::string& said) {
    inv::TradeEntry copy = e;
    Script sc;
    const bool done = inv::storeSubcontractEntry(sc, copy, sys(), assign);
    for (const std::string& t : sc.texts) said += t + "\n";
    return done;
  };
  auto log = [&](std::string&) { return inv::logInstantCheck(paid, "Stone Masons"); };
  auto waiver = [&](std::string& said) { return inv::makeInstantCheckWaiver(paid, said); };
  auto nextNumber = [&](std::string&) { return inv::rememberNextCheckNumber("1000", "1002"); };
  const std::string held = "The batch files are in use by another task. The invoice was not saved; please try again.\n";
  const struct Case {
    const char* name;
    bool heldByAWindow;        // a window's unfinished work holds the company's data
    const char* unnumbered;    // the file whose new rows the store cannot number
    std::function<bool(std::string&)> write;
    std::string said;          // what is told, or the problem given back (all of it while a window holds the data)
  } cases[] = {
      {"the invoice stored while a window holds the data", true, "", store, held},
      {"the invoice when it cannot be numbered", false, "APInvB", store, "The invoice was not saved"},
      {"the instant check's log row when it cannot be numbered", false, "PostLog", log, ""},
      {"the lien waiver made while a window holds the data", true, "", waiver, "The lien waivers are in use by another task."},
      {"the lien waiver when it cannot be numbered", false, "APLien", waiver, " Autoincrementing APLien"},
      {"the next check number remembered while a window holds the data", true, "", nextNumber, ""},
  };
  const char* files[] = {"APInvB", "APDetB", "APInvPmB", "APDetPmB", "Notes", "JCCost", "UserLog", "PostLog", "APLien", "GLMaster"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (*c.unnumbered && db::Database::current()->isServer()) continue;   // refused by a trigger in the company file
    std::vector<twk_test::TableImage> before;
    for (const char* f : files) before.push_back(twk_test::imageOf(db::dictionary().get(f)));
    if (*c.unnumbered) refuseNumbers(c.unnumbered);
    std::string said;
    bool done = true;
    if (c.heldByAWindow) {
      db::Transaction window(nullptr, 1);
      ASSERT_TRUE(window.ok());
      {
        db::CallChain question;
        done = c.write(said);
      }
      EXPECT_EQ(window.Commit(), db::Level::Benign) << "the window's own work is left whole";
    } else {
      done = c.write(said);
    }
    numbersAgain();
    EXPECT_FALSE(done);
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    if (c.heldByAWindow) {
      EXPECT_EQ(said, c.said) << "told once, in its own words";
    }
    for (std::size_t k = 0; k < std::size(files); ++k)
      EXPECT_EQ(twk_test::differenceOf(db::dictionary().get(files[k]), before[k], twk_test::imageOf(db::dictionary().get(files[k]))), "");
  }
  // with the data free and the numbers handed out again, each is written
  std::string said;
  EXPECT_TRUE(store(said)) << said;
  EXPECT_TRUE(log(said));
  EXPECT_TRUE(waiver(said)) << said;
  EXPECT_TRUE(nextNumber(said));
  EXPECT_EQ(all<APInvBRecord>("APInvB").size(), 1u);
  EXPECT_EQ(all<PostLogRecord>("PostLog").size(), 1u);
  EXPECT_EQ(all<APLienRecord>("APLien").size(), 2u);
  // a number the account has reached already is left as it is, and what is no number is not remembered
  EXPECT_TRUE(inv::rememberNextCheckNumber("1000", "1001")) << "another user moved it on meanwhile";
  EXPECT_FALSE(inv::rememberNextCheckNumber("1000", "A-7"));
  for (const auto& g : all<GLMasterRecord>("GLMaster"))
    if (rt::clip(g.Account.str()) == "1000") {
      EXPECT_EQ(rt::Decimal(g.NextCheckNumber), dec("1002"));
    }
}

}  // namespace
