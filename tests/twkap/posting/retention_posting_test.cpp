// A retention payment invoice posted from its batch: what it releases leaves retention payable, its
// backcharge and insurance surcharge go to their accounts, and the rest is payable to the vendor.
#include <map>

#include "company_builder.h"
#include "fixture.h"
#include "twkap/invoices/retention_rules.h"
#include "twkap/shared/invoice_amounts.h"

namespace posting_test {
namespace {

// Each account's net of the journal rows posted so far (debits positive).
std::map<std::string, long long> netByAccount() {
  std::map<std::string, long long> byAccount;
  for (const auto& g : all<GLTransRecord>("GLTrans"))
    byAccount[g.Account.str()] += (long long)g.Amount.raw() * (g.DebitCredit == "D" ? 1 : -1);
  return byAccount;
}

TEST_F(PostingCompany, ARetentionReleaseWithASurchargePostsBalanced) {
  twk_test::CompanyBuilder built;
  // The posted subcontract invoice of 400.00 that withheld 300.00, entered and posted by subcontract
  // entry: the retention held is owed to the vendor.
  const uint32_t held = built.subcontract(3, 40000, 30000);
  ASSERT_NE(held, 0u) << built.answers.text();
  twk_test::CompanyBuilder::booksAgree("the subcontract posted");
  // Its retention released in the batch as the retention form saves it, less a backcharge and an
  // insurance surcharge: reserved on the subcontract until the batch posts.
  twk_test::CompanyBuilder::Release o;
  o.cents = 30000;
  o.backcharge = 2000;
  o.surcharge = 755;
  const APInvRecord sub = twk_test::CompanyBuilder::postedId(held);
  const uint32_t release = built.enterRelease({sub.JobID.str(), sub.CostCode.str(), sub.ChangeOrderID, 3}, o);
  for (const auto& b : all<APInvBRecord>("APInvB"))
    if (b.InvoiceID == release) {
      EXPECT_EQ(b.ApprovedAmount.value(), centsAmount(30000 - 2000 - 755)) << "less the backcharge and surcharge";
      EXPECT_EQ(b.WCSurchargeAccount.str(), "5100") << "the company's insurance surcharge account";
    }
  const uint16_t batchId = built.entryBatch();
  EXPECT_EQ(twk_test::CompanyBuilder::postedId(held).PayStatusFlag.str(), "U") << "reserved by the release";
  const std::map<std::string, long long> before = netByAccount();
  TagQue.free();
  tag(batchId);

  PostingResult res = post(PostInvoiceBatches);
  ASSERT_TRUE(res.posted) << res.problem;
  EXPECT_EQ(res.debitCents, 30000);
  EXPECT_EQ(res.creditCents, 30000);
  std::map<std::string, long long> byAccount = netByAccount();
  for (const auto& [account, net] : before) byAccount[account] -= net;   // the release's journal only
  EXPECT_EQ(byAccount["2100"], 30000) << "released out of retention payable";
  EXPECT_EQ(byAccount["6000"], -2000) << "the backcharge";
  EXPECT_EQ(byAccount["5100"], -755) << "the insurance surcharge, to the company's surcharge account";
  EXPECT_EQ(byAccount["2000"], -27245) << "payable to the subcontractor";
  for (const auto& i : all<APInvRecord>("APInv")) {
    if (i.InvoiceID == held) {
      EXPECT_EQ((long long)i.RetentionBillingsApplied.raw(), 30000);
      EXPECT_EQ((long long)i.RetentionToBePosted.raw(), 0);
      EXPECT_EQ(i.PayStatusFlag.str(), "O");
    } else {
      EXPECT_EQ(payablesOpenCents(i), 27245) << "the release is open for what it pays";
      EXPECT_EQ(payablesOpenCents(twk_test::CompanyBuilder::postedId(held)), 10000) << "the subcontract's open amount is its own";
    }
  }
  for (const auto& v : all<APVendorRecord>("APVendor"))
    if (v.VendorID == 3) {
      EXPECT_EQ((long long)v.CurrentBalance.raw(), 10000 + 27245) << "the subcontract's open 100.00 and the release";
    }
  for (const auto& p : ledgerProblems()) ADD_FAILURE() << p;

  // Voided with a copy to the batch: the retention is held again, reserved by the copy.
  uint32_t postedId = 0;
  for (const auto& i : all<APInvRecord>("APInv"))
    if (i.InvoiceNo.str() == built.lastReleaseNumber()) postedId = i.InvoiceID;
  TagQue.free();
  tag(postedId);
  GlobalDate = kToday;
  DecimalVariable = rt::Decimal(built.entryBatch());   // copied to the builder's batch
  res = post(PostInvoiceVoids);
  ASSERT_TRUE(res.posted) << res.problem;
  for (const auto& i : all<APInvRecord>("APInv"))
    if (i.InvoiceID == held) {
      EXPECT_EQ((long long)i.RetentionBillingsApplied.raw(), 0);
      EXPECT_EQ((long long)i.RetentionToBePosted.raw(), 30000);
      EXPECT_EQ(i.PayStatusFlag.str(), "U");
    }
  for (const auto& p : ledgerProblems()) ADD_FAILURE() << "after the void: " << p;
  // Posted again from the batch, it releases the retention once more, balanced.
  TagQue.free();
  tag(batchId);
  res = post(PostInvoiceBatches);
  ASSERT_TRUE(res.posted) << res.problem;
  for (const auto& i : all<APInvRecord>("APInv"))
    if (i.InvoiceID == held) {
      EXPECT_EQ((long long)i.RetentionBillingsApplied.raw(), 30000);
      EXPECT_EQ((long long)i.RetentionToBePosted.raw(), 0);
    }
  for (const auto& p : ledgerProblems()) ADD_FAILURE() << "posted again: " << p;
}

// A subcontract invoice that withholds its whole amount still owes that retention: posted, it stays
// open (payment selection lists open invoices only), and a release entered for it marks it waiting.
TEST_F(PostingCompany, AnInvoiceWhollyRetainedStaysOpenForItsRetention) {
  twk_test::CompanyBuilder built;
  const uint32_t held = built.subcontract(3, 30000, 30000);
  ASSERT_NE(held, 0u) << built.answers.text();
  EXPECT_EQ(twk_test::CompanyBuilder::postedId(held).PayStatusFlag.str(), "O") << "its 300.00 of retention is owed";
  built.enterRetentionRelease(held, 30000);
  EXPECT_EQ(twk_test::CompanyBuilder::postedId(held).PayStatusFlag.str(), "U") << "reserved by the release";
}


// A release saved in a repeating batch releases its retention with the batch's first posting. The
// next posting of the batch would release it again from an invoice that holds none of it now: the
// posting is refused, naming the invoice and what it holds, and nothing is written.
TEST_F(PostingCompany, AReleaseInARepeatingBatchReleasesOnlyWhatItsInvoiceStillHolds) {
  twk_test::CompanyBuilder built;
  const uint32_t held = built.subcontract(3, 40000, 30000);
  ASSERT_NE(held, 0u) << built.answers.text();
  batch(5, /*repeating*/ 1);
  built.enterIn(5);
  built.enterRetentionRelease(held, 30000);
  PostingResult r = built.postBatch();
  ASSERT_TRUE(r.posted) << r.problem;
  EXPECT_EQ((long long)twk_test::CompanyBuilder::postedId(held).RetentionBillingsApplied.raw(), 30000);
  twk_test::CompanyBuilder::booksAgree("the release posted once");
  const Counts before = Counts::now();
  r = built.postBatch();
  EXPECT_FALSE(r.posted);
  EXPECT_NE(r.problem.find("releases 300.00 of the retention of invoice " + twk_test::CompanyBuilder::postedId(held).InvoiceNo.str() +
                           ", which holds 0.00 now"),
            std::string::npos)
      << r.problem;
  EXPECT_TRUE(Counts::now() == before);
  const APInvRecord sub = twk_test::CompanyBuilder::postedId(held);
  EXPECT_EQ((long long)sub.RetentionBillingsApplied.raw(), 30000) << "released once";
  EXPECT_EQ(retentionHeldCents(sub), 0);
  twk_test::CompanyBuilder::booksAgree("the second posting refused");
}

// A release voided without a copy to a batch gives its retention back to the subcontract, owed and
// reserved by nothing: the subcontract, its own amount paid, is open again for that retention.
TEST_F(PostingCompany, AReleaseVoidedWithoutACopyLeavesItsRetentionOwedAndOpen) {
  twk_test::CompanyBuilder built;
  const uint32_t held = built.subcontract(3, 40000, 30000);
  ASSERT_NE(held, 0u) << built.answers.text();
  built.paidByHandCheck(held, 10000, "5001", kToday);
  const uint32_t release = built.postRetentionRelease(held, 30000);
  ASSERT_NE(release, 0u);
  EXPECT_EQ(twk_test::CompanyBuilder::postedId(held).PayStatusFlag.str(), "P") << "paid and released in full";
  const PostingResult r = built.voidInvoice(release);
  ASSERT_TRUE(r.posted) << r.problem;
  const APInvRecord sub = twk_test::CompanyBuilder::postedId(held);
  EXPECT_EQ((long long)sub.RetentionBillingsApplied.raw(), 0);
  EXPECT_EQ((long long)sub.RetentionToBePosted.raw(), 0) << "no release waits for it";
  EXPECT_EQ(retentionLeftCents(sub), 30000) << "to be paid or released again";
  EXPECT_EQ(sub.PayStatusFlag.str(), "O") << "its retention is owed again";
  twk_test::CompanyBuilder::booksAgree("the release voided");
}

// The posted cost of a job's budget line (job J1 or J2, cost code 100M), in cents.
long long costOf(const std::string& job) {
  for (const auto& c : all<JCCostRecord>("JCCost"))
    if (c.JobID.str() == job && c.EntryMask.str() == "100M") return (long long)c.CostToDate.raw();
  return -1;
}

// A subcontract billing 1,000.00 to J1 that backcharges 100.00 to job J2's cost code 100M: posted,
// the backcharge lowers J2's cost and is credited to the job cost account, and the journal balances.
TEST_F(PostingCompany, AJobBackchargePostsAsTheJobsCost) {
  costCode("J2");
  twk_test::CompanyBuilder built;
  auto e = built.newEntry(3, "S-BC", "S");
  e.inv.JobID = "J1";
  e.inv.CostCode = "100M";
  e.inv.ApprovedAmount = centsAmount(90000);   // the gross less the backcharge
  e.inv.PreTaxAmount = centsAmount(90000);
  e.inv.Retention = centsAmount(10000);
  e.inv.BackChargeAccountType = "Job";
  invoices::setBackchargeAccount(e.inv, {"J2", "100M", ""});
  e.inv.BackCharged = centsAmount(10000);
  ASSERT_TRUE(invoices::storeSubcontractEntry(built.answers, e, readCompanySettings(), std::nullopt)) << built.answers.text();
  const std::map<std::string, long long> before = netByAccount();
  const PostingResult r = built.postBatch();
  ASSERT_TRUE(r.posted) << r.problem;
  twk_test::CompanyBuilder::booksAgree("the backcharge posted");
  EXPECT_EQ(costOf("J1"), 100000) << "the subcontract's gross";
  EXPECT_EQ(costOf("J2"), -10000) << "the backcharge off the job it is charged to";
  std::map<std::string, long long> byAccount = netByAccount();
  for (const auto& [account, net] : before) byAccount[account] -= net;
  EXPECT_EQ(byAccount["5000"], 90000) << "the job cost account: 1,000.00 billed less 100.00 backcharged";
  EXPECT_EQ(byAccount["2100"], -10000);
  EXPECT_EQ(byAccount["2000"], -80000);
  // voided, both jobs' costs come back
  EXPECT_TRUE(built.voidInvoice(twk_test::CompanyBuilder::postedNo("S-BC").InvoiceID).posted);
  EXPECT_EQ(costOf("J1"), 0);
  EXPECT_EQ(costOf("J2"), 0);
  twk_test::CompanyBuilder::booksAgree("the backcharge voided");
}

// Every posted invoice (trade, subcontract and retention payment) names the payables account it was
// posted to, and each payables account holds what the invoices naming it leave open.
TEST_F(PostingCompany, EveryPostedInvoiceNamesItsPayablesAccount) {
  twk_test::CompanyBuilder built;
  built.enterAndPost(1, {25000});
  built.enterAndPost(2, {12500});
  const uint32_t held = built.subcontract(3, 100000, 10000);
  built.postRetentionRelease(held, 4000);
  std::map<std::string, long long> open;
  for (const auto& i : all<APInvRecord>("APInv")) {
    EXPECT_FALSE(i.APAccount.empty()) << "invoice " << i.InvoiceNo.str() << " of type " << i.Type.str();
    open[i.APAccount.str()] += payablesOpenCents(i);
  }
  EXPECT_EQ(open["2000"], 25000 + 12500 + 90000 + 4000) << "the trade invoices, the subcontract's 900.00 and the release";
  const std::map<std::string, long long> byAccount = netByAccount();
  for (const auto& [account, cents] : open) {
    EXPECT_EQ(-byAccount.at(account), cents) << "account " << account;
  }
  twk_test::CompanyBuilder::booksAgree("the invoices posted");
}

}  // namespace
}  // namespace posting_test
