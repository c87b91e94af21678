// Check voids and invoice voids that would post entries naming no ledger account (an account of
// Company Settings blanked after the check or invoice was posted) tell the user which, and why,
// before anything posts: No posts nothing, Yes posts them to the Missing Accounts account.
#include "fixture.h"
#include "sql_books.h"
#include "twkap/invoices/contract_figures.h"

namespace checks_test {
namespace {

class VoidMissingAccounts : public CheckCompany {
 protected:
  void SetUp() override {
    CheckCompany::SetUp();
    costCode("J1");
  }
  // Company Settings' ledger accounts as the test leaves them.
  void settings(const std::function<void(SystemsRecord&)>& change) {
    update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, change);
  }
  static long long net(const char* account) {
    long long c = 0;
    for (const auto& g : all<GLTransRecord>("GLTrans"))
      if (g.Account.str() == account) c += g.DebitCredit.str() == "D" ? cents(g.Amount) : -cents(g.Amount);
    return c;
  }
  // A subcontract of vendor 2 numbered `number`: 1,000.00 less 100.00 charged back to job J1's cost
  // code 100M, entered, posted, selected and paid by a check run; `id` is the posted invoice's.
  void paidBackchargedSubcontract(const std::string& number, uint32_t& id) {
    auto e = newEntry(2, number.c_str(), "S");
    e.inv.JobID = "J1";
    e.inv.CostCode = "100M";
    e.inv.ApprovedAmount = amountOf(90000);   // the gross less the backcharge
    e.inv.PreTaxAmount = amountOf(90000);
    e.inv.BackChargeAccountType = "Job";
    twkap::invoices::setBackchargeAccount(e.inv, {"J1", "100M", ""});
    e.inv.BackCharged = amountOf(10000);
    ASSERT_TRUE(twkap::invoices::storeSubcontractEntry(answers, e, twkap::readCompanySettings(), std::nullopt)) << answers.text();
    ASSERT_TRUE(postBatch().posted);
    id = postedNo(number.c_str()).InvoiceID;
    ASSERT_TRUE(select(id).done);
    std::string why;
    ASSERT_TRUE(checkRun(&why).posted) << why;
  }
  // The last question asked, and how many were.
  std::string lastAsked() const { return answers.asked.empty() ? std::string() : answers.asked.back(); }
};

TEST_F(VoidMissingAccounts, ACheckVoidNamesTheDiscountItWouldPostWithoutAnAccountAndNoPostsNothing) {
  selected({.discount = 2000, .discountExpires = kToday + 5}, {{100000}});
  std::string why;
  ASSERT_TRUE(checkRun(&why).posted) << why;
  settings([](SystemsRecord& s) {
    s.DiscountsTakenAccount = "";
    s.MissingAccountsAccount = "6000";
  });
  const auto checks = pay::voidableChecks(1);
  ASSERT_EQ(checks.size(), 1u);
  ASSERT_TRUE(pay::queueCheckVoid(checks[0], &why)) << why;
  const size_t journal = all<GLTransRecord>("GLTrans").size();

  answers.answers = {2};   // "Accounts Missing": No
  EXPECT_FALSE(pay::postCheckVoids(answers, 0).posted);
  const std::string asked = lastAsked();
  EXPECT_EQ(asked.rfind("Accounts Missing: These entries name no ledger account ($20.00 in all)", 0), 0u) << asked;
  EXPECT_NE(asked.find("The void of check " + checks[0].checkNumber + " of Vendor 1 (invoice "), std::string::npos) << asked;
  EXPECT_NE(asked.find("the discount taken: the \"Discounts taken\" account on the Ledger Accounts tab of Company Settings is blank"),
            std::string::npos)
      << asked;
  // the discount credited when the check was posted is taken back as a debit
  EXPECT_NE(asked.find("), $20.00: check " + rt::clip(checks[0].checkNumber) + ", the discount taken"), std::string::npos) << asked;
  EXPECT_NE(asked.find("Post them to the Missing Accounts account 6000"), std::string::npos) << asked;
  EXPECT_EQ(all<GLTransRecord>("GLTrans").size(), journal) << "nothing posted";
  EXPECT_EQ(all<APVoidRecord>("APVoid").at(0).Posted, 0) << "the void still waits";

  answers.answers = {1};   // Yes
  const PostingResult r = pay::postCheckVoids(answers, 0);
  ASSERT_TRUE(r.posted) << r.problem;
  EXPECT_EQ(net("6000"), 2000) << "the discount taken back, to Missing Accounts";
  EXPECT_EQ(lastPosting().missingAccountsCents, 2000);
  booksAgree("the void");
  sqlBooksAgree(path(), "the void");
}

// A void that voids the invoice too reverses the invoice's entries as well, whether the invoice is
// voided ("Void Both") or voided and placed again in a batch: a subcontract paid in full that
// backcharged 100.00 to a job, the "Default job account" blank since, names the backcharge its
// invoice credited to the job's cost account and the job line it billed there. A void of the check
// alone ("Reset to 'Open'") takes none of the invoice's entries back: nothing is asked.
TEST_F(VoidMissingAccounts, AVoidOfTheCheckAndItsInvoiceNamesTheInvoicesEntriesToo) {
  const std::string jobAccount = twkap::readCompanySettings().DefaultJobAccount.str();
  for (const char* method : {"V", "B", "R"}) {
    SCOPED_TRACE(pay::voidMethodText(method[0], false));
    settings([&](SystemsRecord& s) { s.DefaultJobAccount = jobAccount; });
    const std::string number = std::string("S-BC-") + method;
    uint32_t id = 0;
    ASSERT_NO_FATAL_FAILURE(paidBackchargedSubcontract(number, id));
    std::string why;
    settings([](SystemsRecord& s) {
      s.DefaultJobAccount = "";
      s.MissingAccountsAccount = "6000";
    });
    auto checks = pay::voidableChecks(2);
    ASSERT_EQ(checks.size(), 1u);
    checks[0].method = method;
    ASSERT_TRUE(pay::queueCheckVoid(checks[0], &why)) << why;
    const long long before = net("6000");
    // the batch the voided invoice's copy goes to
    if (std::string(method) == "R") {
      answers.asked.clear();
      answers.answers = {2};   // were "Accounts Missing" asked: No
      ASSERT_TRUE(pay::postCheckVoids(answers, 0).posted);
      for (const auto& a : answers.asked) EXPECT_EQ(a.rfind("Accounts Missing", 0), std::string::npos) << a;
      EXPECT_EQ(stored(id).Voided, 0);
      EXPECT_EQ(net("6000"), before) << "nothing to Missing Accounts";
      booksAgree("the void of the check alone");
      continue;
    }
    const uint16_t batch = std::string(method) == "B" ? 7 : 0;
    if (batch) openBatch(batch);
    answers.answers = {2};
    EXPECT_FALSE(pay::postCheckVoids(answers, batch).posted);
    const std::string asked = lastAsked();
    EXPECT_NE(asked.find("The void of invoice " + number + " of "), std::string::npos) << asked;
    EXPECT_NE(asked.find("(with check " + checks[0].checkNumber + "), $100.00: the backcharge to job J1"), std::string::npos) << asked;
    EXPECT_NE(asked.find("line 1 (job J1 100M): a job line posts to the job's cost account"), std::string::npos) << asked;
    EXPECT_EQ(asked.find("The void of check "), std::string::npos) << "the check's own entries all name their accounts: " << asked;
    EXPECT_EQ(stored(id).Voided, 0);
    answers.answers = {1};
    ASSERT_TRUE(pay::postCheckVoids(answers, batch).posted);
    EXPECT_EQ(stored(id).Voided, 1);
    EXPECT_EQ(net("6000") - before, 10000 - 100000) << "the job's billing and its backcharge taken back, to Missing Accounts";
    if (std::string(method) == "B") {
      bool again = false;
      for (const auto& b : all<APInvBRecord>("APInvB")) again = again || (rt::clip(b.InvoiceNo.str()) == number && b.BatchNo.str() == "7");
      EXPECT_TRUE(again) << "the invoice is in a batch again";
    }
    booksAgree("the void of the check and its invoice");
    sqlBooksAgree(path(), "the void of the check and its invoice");
  }
}

// A void of the check and its invoice whose invoice cannot be voided posts nothing: the job cost
// code the invoice backcharged to gone from the job ledger since, the user answers Yes to posting
// the backcharge to the Missing Accounts account, and the void of the invoice is still refused. The
// check stays paid, its void waits, and the books agree.
TEST_F(VoidMissingAccounts, AVoidOfTheCheckWhoseInvoiceIsRefusedPostsNothing) {
  for (const char* method : {"V", "B"}) {
    SCOPED_TRACE(pay::voidMethodText(method[0], false));
    const std::string number = std::string("S-GONE-") + method;
    uint32_t id = 0;
    ASSERT_NO_FATAL_FAILURE(paidBackchargedSubcontract(number, id));
    std::string why;
    pay::CheckVoid check;   // the check paying it (the first case's check stays paid)
    for (const auto& c : pay::voidableChecks(2))
      for (const auto& paid : pay::checkDetail(c).history)
        if (paid.invoiceId == id) check = c;
    ASSERT_FALSE(check.checkNumber.empty());
    check.method = method;
    ASSERT_TRUE(pay::queueCheckVoid(check, &why)) << why;
    // the job ledger's cost code taken away (its records are the job-cost module's)
    twk_test::Records::change<JCCostRecord>("JCCost", [](const JCCostRecord& c) { return c.JobID.str() == "J1" && c.CostCode.str() == "100M"; },
                                            [](JCCostRecord& c) { c.CostCode = c.EntryMask = "100X"; });
    settings([](SystemsRecord& s) { s.MissingAccountsAccount = "6000"; });
    const uint16_t batch = std::string(method) == "B" ? 7 : 0;
    if (batch) openBatch(batch);
    const size_t journal = all<GLTransRecord>("GLTrans").size();
    answers.answers = {1};   // "Accounts Missing": Yes
    const PostingResult r = pay::postCheckVoids(answers, batch);
    EXPECT_FALSE(r.posted);
    EXPECT_NE(r.problem.find("names the job and cost code J1100M, which are not on file"), std::string::npos) << r.problem;
    EXPECT_EQ(all<GLTransRecord>("GLTrans").size(), journal) << "nothing posted";
    EXPECT_EQ(stored(id).Voided, 0);
    EXPECT_EQ(payablesOpenCents(stored(id)), 0) << "the check still pays it";
    ASSERT_EQ(all<APVoidRecord>("APVoid").size(), 1u);
    EXPECT_EQ(all<APVoidRecord>("APVoid")[0].Posted, 0) << "the void still waits";
    booksAgree("the void refused");
    ASSERT_TRUE(pay::removeCheckVoid(all<APVoidRecord>("APVoid")[0].RecordID));
    twk_test::Records::change<JCCostRecord>("JCCost", [](const JCCostRecord& c) { return c.JobID.str() == "J1" && c.CostCode.str() == "100X"; },
                                            [](JCCostRecord& c) { c.CostCode = c.EntryMask = "100M"; });
  }
}

// Invoice voids: each case a setting blanked and what the user is told; without a Missing Accounts
// account nothing can post and the user is told what to name.
TEST_F(VoidMissingAccounts, AnInvoiceVoidTellsBeforePosting) {
  const uint32_t id = subcontract(2, 100000, 10000);
  settings([](SystemsRecord& s) {
    s.RetentionPayableAccount = "";
    s.MissingAccountsAccount = "";
  });
  answers.answers = {};
  PostingResult r = voidInvoice(id);
  EXPECT_FALSE(r.posted);
  EXPECT_TRUE(answers.asked.empty()) << "nothing to ask: there is no account to post them to";
  ASSERT_FALSE(answers.told.empty());
  EXPECT_NE(answers.told.back().find("Nothing was posted. Name the accounts"), std::string::npos) << answers.told.back();
  EXPECT_EQ(stored(id).Voided, 0);

  settings([](SystemsRecord& s) { s.MissingAccountsAccount = "6000"; });
  answers.answers = {2};
  EXPECT_FALSE(voidInvoice(id).posted);
  EXPECT_NE(lastAsked().find("The void of invoice "), std::string::npos) << lastAsked();
  EXPECT_EQ(stored(id).Voided, 0);
  answers.answers = {1};
  r = voidInvoice(id);
  ASSERT_TRUE(r.posted) << r.problem;
  EXPECT_EQ(stored(id).Voided, 1);
  EXPECT_EQ(net("6000"), 10000) << "the retention held, taken back to Missing Accounts";
  booksAgree("the invoice void");

  // Only the voided invoice's own lines are named, not those of the invoices posted before it.
  const uint32_t other = subcontract(2, 50000, 0);
  settings([](SystemsRecord& s) { s.DefaultJobAccount = ""; });
  answers.answers = {2};
  EXPECT_FALSE(voidInvoice(other).posted);
  EXPECT_EQ(lastAsked().rfind("Accounts Missing: These entries name no ledger account ($500.00 in all)", 0), 0u) << lastAsked();
  EXPECT_NE(lastAsked().find(", $500.00 credit: line 1 (job J1 100M)"), std::string::npos) << "the job's cost taken back: " << lastAsked();
  EXPECT_EQ(lastAsked().find("line 2"), std::string::npos) << lastAsked();
  EXPECT_EQ(stored(other).Voided, 0);
}

// With every account named, nothing is asked.
TEST_F(VoidMissingAccounts, WithEveryAccountNamedTheVoidsAskNothing) {
  selected({.discount = 2000, .discountExpires = kToday + 5}, {{100000}});
  std::string why;
  ASSERT_TRUE(checkRun(&why).posted) << why;
  answers.asked.clear();
  answers.answers = {};
  ASSERT_TRUE(voidChecks(1).posted);
  for (const auto& a : answers.asked) EXPECT_EQ(a.rfind("Accounts Missing", 0), std::string::npos) << a;
}

}  // namespace
}  // namespace checks_test
