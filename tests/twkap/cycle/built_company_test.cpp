// The company builder's cycle, step by step: after each step the ledger check is clean, and read in
// SQL on the company's tables the vendors' balances, the payables account, the aging report's totals
// and payment selection's totals agree.
#include "fixture.h"

#include <algorithm>
#include <map>

#include "sql_check.h"
#include "twkap/analysis/aging_rules.h"
#include "twkap/payments/payment_rules.h"
#include "twkap/shared/invoice_amounts.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/vendor_logic.h"

using namespace cycle_test;

namespace {

namespace an = twkap::analysis;

class BuiltCompany : public Cycle {
 protected:
  void SetUp() override {
    Cycle::SetUp();
    // the files the checks read exist from the start, as a company made by the program has them
    (void)all<APInvRecord>("APInv");
    (void)all<APInvPmtRecord>("APInvPmt");
    (void)all<GLTransRecord>("GLTrans");
    // the stock item the orders buy, as the inventory module keeps it (the company's setup)
    INMasterRecord item;
    item.ItemID = "BOLT";
    item.DefaultLocation = "MAIN";
    item.DefaultBin = "A1";
    put("INMaster", item);
    sql_ = std::make_unique<Sql>(path());
  }
  void TearDown() override {
    sql_.reset();
    Cycle::TearDown();
  }

 public:
  // What one step made that a later step uses.
  struct Made {
    uint32_t trade = 0, subcontract = 0, discounted = 0, wrong = 0, eft = 0, order = 0;
  };
  struct Step {
    const char* name;
    std::function<void(BuiltCompany&, Made&)> run;
  };

  static constexpr const char* kSigned = "SUM(CASE WHEN \"DebitCredit\"='C' THEN \"Amount\" ELSE -\"Amount\" END)";

  // Everything the books must agree on, checked after `step`.
  void agree(const std::string& step) {
    SCOPED_TRACE("after " + step);
    for (const auto& p : ledgerProblems()) ADD_FAILURE() << p;
    Sql& q = *sql_;
    // the payables account holds what the posted invoices still owe, their retention apart
    const long long control = q.number(std::string("SELECT ") + kSigned +
                                       " FROM \"GLTrans\" WHERE \"Account\" = (SELECT \"APAccount\" FROM \"Systems\")");
    const long long open = q.number(kOpenPayablesSql);
    EXPECT_EQ(control, open) << "the payables account against the open invoices";
    // retention payable holds the retention not yet paid
    const long long retained = q.number(std::string("SELECT ") + kSigned +
                                        " FROM \"GLTrans\" WHERE \"Account\" = (SELECT \"RetentionPayableAccount\" FROM \"Systems\")");
    EXPECT_EQ(retained, q.number("SELECT SUM(\"Retention\" - \"RetentionBillingsApplied\") FROM \"APInv\" WHERE \"Voided\" = 0"));
    // each vendor's balance is what its invoices still owe, retention included
    long long balances = 0;
    for (const auto& r : q.rows("SELECT v.\"VendorID\", v.\"CurrentBalance\", COALESCE((SELECT SUM(i.\"ApprovedAmount\" - i.\"Payments\" - "
                                "i.\"RetentionBillingsApplied\" - i.\"DiscountTaken\") FROM \"APInv\" i WHERE i.\"VendorID\" = v.\"VendorID\" "
                                "AND i.\"Voided\" = 0), 0) FROM \"APVendor\" v")) {
      EXPECT_EQ(std::stoll(r[1]), std::stoll(r[2])) << "vendor " << r[0];
      balances += std::stoll(r[1]);
    }
    EXPECT_EQ(balances, open + q.number("SELECT SUM(\"Retention\" - \"RetentionBillingsApplied\") FROM \"APInv\" WHERE \"Voided\" = 0"))
        << "the vendors' balances against the payables and retention accounts";
    // each vendor's balance is the same wherever it is shown: the vendor list's stored balance, the
    // vendor form's recalculation, the sum of its invoice list's amounts remaining
    for (const auto& v : all<APVendorRecord>("APVendor")) {
      const long long stored = twkap::cents(v.CurrentBalance);
      EXPECT_EQ(twkap::vendorOwedCents(v.VendorID).value_or(-1), stored) << "vendor " << v.VendorID;
      EXPECT_EQ(twkap::cents(twkap::CALCAPVALUES(v.VendorID)), stored) << "vendor " << v.VendorID << " as the vendor form recalculates it";
      long long listed = 0;
      for (const auto& h : twkap::findInvoiceHits(v.VendorID, {}, twkap::HistoryTab::All, ""))
        listed += twkap::cents(h.amountRemaining);
      EXPECT_EQ(listed, stored) << "vendor " << v.VendorID << " in its invoice list";
    }
    // the aging report of everything open, ready and paid owes what the vendors' balances say
    APLimitsRecord f;
    f.Report = an::kAgingFamily;
    f.PayStatusOpen = f.PayStatusReady = f.PayStatusPaid = 1;
    f.ReportFormat = "St";
    f.InvoicePrintOrder = "P";
    f.JobNonJob = "B";
    f.InvoiceType = "B";
    f.PrintOrder = "B";
    f.CostCodeTo = "N";
    an::SelectionContext c;
    c.today = kToday;
    const an::StandardReport aging = an::buildStandard(f, an::selectAging(f, c), kToday);
    EXPECT_EQ(aging.totals.grossDue, balances) << "the aging report's total due";
    // payment selection's totals are its unposted payment rows, invoice by invoice and in all
    long long selected = 0;
    for (const auto& i : all<APInvRecord>("APInv")) selected += pay::selectedAmount(i);
    EXPECT_EQ(selected, q.number("SELECT SUM(\"AmountPaid\" + \"RetentionPaid\") FROM \"APInvPmt\" WHERE \"Posted\" <> 1"));
    for (const auto& r : q.rows("SELECT i.\"InvoiceID\", i.\"PendingPayments\", COALESCE(p.a, 0), i.\"DiscountToBePosted\", COALESCE(p.d, 0), "
                                "i.\"RetentionToBePosted\", COALESCE(p.r, 0) FROM \"APInv\" i LEFT JOIN (SELECT \"InvoiceID\", "
                                "SUM(\"AmountPaid\") a, SUM(\"DiscountTaken\") d, SUM(\"RetentionPaid\") r FROM \"APInvPmt\" "
                                "WHERE \"Posted\" <> 1 GROUP BY \"InvoiceID\") p ON p.\"InvoiceID\" = i.\"InvoiceID\"")) {
      EXPECT_EQ(r[1], r[2]) << "pending payments of invoice " << r[0];
      EXPECT_EQ(r[3], r[4]) << "discount to be posted of invoice " << r[0];
      EXPECT_EQ(r[5], r[6]) << "retention to be posted of invoice " << r[0];
    }
  }

 private:
  std::unique_ptr<Sql> sql_;
};

TEST_F(BuiltCompany, EveryStepOfTheCycleLeavesTheBooksInAgreement) {
  const std::vector<Step> steps = {
      {"a vendor saved through the vendor rules",
       [](BuiltCompany& c, Made&) {
         ASSERT_TRUE(c.saveVendor(4, [](APVendorRecord& v) { v.VendorName = "Flint Supply"; })) << c.told();
       }},
      {"a trade invoice entered in a batch", [](BuiltCompany& c, Made&) { c.enter(4, {30000, 12000}); }},
      {"the batch posted",
       [](BuiltCompany& c, Made& m) {
         twkap::PostingResult r = c.postBatch();
         ASSERT_TRUE(r.posted) << r.problem;
         m.trade = c.postedNo("T-1").InvoiceID;
       }},
      {"a subcontract invoice with retention and a discount posted",
       [](BuiltCompany& c, Made& m) { m.subcontract = c.subcontract(1, 100000, 10000, 2000); }},
      {"a trade invoice with a discount posted", [](BuiltCompany& c, Made& m) { m.discounted = c.enterAndPost(2, {25000}, 0, 500); }},
      {"payments selected",
       [](BuiltCompany& c, Made& m) {
         for (uint32_t id : {m.trade, m.subcontract, m.discounted}) ASSERT_TRUE(c.select(id).done) << c.told();
       }},
      {"retention selected", [](BuiltCompany& c, Made& m) { ASSERT_TRUE(c.selectRetention(m.subcontract).done) << c.told(); }},
      {"the check run posted",
       [](BuiltCompany& c, Made&) {
         twkap::checks::RunCompletion done = c.checkRun();
         ASSERT_TRUE(done.posted) << done.problem;
       }},
      {"a check voided",
       [](BuiltCompany& c, Made&) {
         twkap::PostingResult r = c.voidChecks(2);
         ASSERT_TRUE(r.posted) << r.problem;
       }},
      {"an invoice posted and voided",
       [](BuiltCompany& c, Made& m) {
         m.wrong = c.enterAndPost(3, {5000});
         twkap::PostingResult r = c.voidInvoice(m.wrong);
         ASSERT_TRUE(r.posted) << r.problem;
       }},
      {"an EFT payment run",
       [](BuiltCompany& c, Made& m) {
         c.bankRecord(3, "021000021", "5550001");
         m.eft = c.enterAndPost(3, {7000});
         ASSERT_TRUE(c.select(m.eft, pay::Eft).done) << c.told();
         twkap::checks::RunCompletion done = c.checkRun();
         ASSERT_TRUE(done.posted) << done.problem;
       }},
      {"a subcontract invoice with a backcharge paid, its check voided and the invoice open again",
       [](BuiltCompany& c, Made&) {
         const uint32_t charged = c.subcontract(CompanyBuilder::Subcontract{.vendor = 4, .approved = 200000, .backcharge = 10000});
         ASSERT_TRUE(c.select(charged).done) << c.told();
         twkap::checks::RunCompletion done = c.checkRun();
         ASSERT_TRUE(done.posted) << done.problem;
         std::string number;
         for (const auto& k : twkap::payments::voidableChecks(4))
           if (k.netCents == 200000) number = k.checkNumber;
         ASSERT_FALSE(number.empty()) << "no check of 2,000.00 to vendor 4";
         twkap::PostingResult r = c.voidChecks(4, number);
         ASSERT_TRUE(r.posted) << r.problem;
         EXPECT_EQ(CompanyBuilder::postedId(charged).PayStatusFlag.str(), "O") << "the check voided alone reopens its invoice";
       }},
      {"a credit memo posted: open in payment selection until a check run takes it",
       [](BuiltCompany& c, Made&) {
         const uint32_t credit = c.enterAndPost(2, {-4000});
         EXPECT_EQ(CompanyBuilder::postedId(credit).PayStatusFlag.str(), "O") << "a credit not yet taken is open";
         const auto open = pay::openInvoiceIds();
         EXPECT_NE(std::find(open.begin(), open.end(), credit), open.end()) << "payment selection lists the credit";
         const uint32_t owed = c.enterAndPost(2, {10000});
         for (uint32_t id : {owed, credit}) ASSERT_TRUE(c.select(id).done) << c.told();
         twkap::checks::RunCompletion done = c.checkRun();
         ASSERT_TRUE(done.posted) << done.problem;
         for (uint32_t id : {owed, credit}) EXPECT_EQ(CompanyBuilder::postedId(id).PayStatusFlag.str(), "P") << "invoice " << id;
       }},
      {"a purchase order saved", [](BuiltCompany& c, Made& m) { m.order = c.order(1, {CompanyBuilder::jobLine("10", "1000")}); }},
      {"part of the order received",
       [](BuiltCompany& c, Made& m) {
         const auto lines = CompanyBuilder::orderLines(m.order);
         ASSERT_FALSE(lines.empty());
         ASSERT_TRUE(CompanyBuilder::receive(lines.front().DetailID, "4")) << c.told();
       }},
      {"the order billed in part and posted",
       [](BuiltCompany& c, Made& m) {
         twkap::PostingResult r = c.bill(m.order, 1, "4", "400");
         ASSERT_TRUE(r.posted) << r.problem;
       }},
      {"the rest of the order received",
       [](BuiltCompany& c, Made& m) {
         ASSERT_TRUE(CompanyBuilder::receive(CompanyBuilder::orderLines(m.order).front().DetailID, "6")) << c.told();
       }},
      {"a stock order saved, received and billed whole",
       [](BuiltCompany& c, Made&) {
         const uint32_t stock = c.order(2, {CompanyBuilder::itemLine("5", "5", "250")});
         ASSERT_TRUE(CompanyBuilder::receive(CompanyBuilder::orderLines(stock).front().DetailID, "5")) << c.told();
         twkap::PostingResult r = c.bill(stock, 2, "5", "250");
         ASSERT_TRUE(r.posted) << r.problem;
       }},
      {"the vendor's balances recalculated", [](BuiltCompany&, Made&) { EXPECT_TRUE(recalculateAllBalances("ANN").ok()); }},
  };
  Made made;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.run(*this, made);
    if (HasFatalFailure()) return;
    agree(s.name);
  }
}

}  // namespace
