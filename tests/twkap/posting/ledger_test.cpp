// What each kind of posting leaves in the ledgers, and what a refused posting leaves (nothing).
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <functional>

#include "company_setup.h"
#include "company.h"
#include "company_builder.h"
#include "failures.h"
#include "fixture.h"
#include "server_clerk.h"
#include "suite/posting_services.h"
#include "twkap/shared/presence.h"
#include "twkap/form1099/filing_file.h"
#include "twkap/posting/ach_file.h"

namespace posting_test {
namespace {

APInvRecord postedInvoice(const std::string& invoiceNo) {
  for (const auto& i : all<APInvRecord>("APInv"))
    if (i.InvoiceNo == invoiceNo) return i;
  ADD_FAILURE() << "no posted invoice " << invoiceNo;
  return {};
}
APVendorRecord vendorNow(uint32_t id) {
  for (const auto& v : all<APVendorRecord>("APVendor"))
    if (v.VendorID == id) return v;
  return {};
}
long long costToDate() { return (long long)all<JCCostRecord>("JCCost").front().CostToDate.raw(); }

// Every kind of posting in turn, each checked: invoice batches, a check run printed (a check and an
// EFT payment) with its bank file, a check void and an invoice void.
class Ledgers : public PostingCompany {
 protected:
  void everyKindOfPosting();
};

TEST_F(Ledgers, AgreeAfterEveryKindOfPosting) { everyKindOfPosting(); }

// The same day's work on a clerk's login of the server (the owner made the company): the rights are
// read, the logs added to and the company's numbers moved on without a right the clerks' group lacks;
// then the 1099 filing file of the year before.
TEST_F(Ledgers, AgreeAfterEveryKindOfPostingOnAClerksLogin) {
  if (!db_.isServer()) GTEST_SKIP() << "a clerk's login is a server's";
  // as the owner: the company's 1099 details, a 1099 vendor's year, and ANN's right to file
  twk_test::Records::change<SystemsRecord>("Systems", [](const SystemsRecord&) { return true; }, [](SystemsRecord& s) {
    twk_test::payerOf1099(s);
  });
  twk_test::Records::change<APVendorRecord>("APVendor", [](const APVendorRecord& v) { return v.VendorID == 2; }, [](APVendorRecord& v) {
    twk_test::payeeOf1099(v, 1, 1, "12-3456789");
  });
  APHistRecord h;
  h.VendorID = 2;
  h.Year = 2025;
  h.Amount = rt::Decimal(1500);
  h.RecordID = 2;
  put("APHist", h);
  twk_test::Records::change<UserFileRecord>("UserFile", [](const UserFileRecord& u) { return u.UserID == "ANN"; },
                                  [](UserFileRecord& u) { u.ChangeVendors = 1; });
  bankAccount(3, "987654321");
  host::declareHostFiles();   // the program's files and the clerks' rights on them
  ASSERT_TRUE(twk_test::workAsClerk(db_));

  everyKindOfPosting();

  form1099::FilingRequest r;
  r.taxYear = 2025;
  r.controlCode = "12ab3";
  r.contactName = "Ann Baker";
  r.folder = dir_.string();
  r.fileName = form1099::proposedFileName(2025);
  r.vendors = {2};
  const form1099::FilingOutcome o = form1099::fileElectronically(r, rt::today());
  ASSERT_TRUE(o.written) << o.problem;
  EXPECT_EQ(std::filesystem::file_size(o.path), 750u * 5) << "T, A, B, C and F records";
}

void Ledgers::everyKindOfPosting() {
  batch(1);
  batch(2, /*repeating*/ 1);
  uint32_t a = invoice(1, 1, {{"G/L Account", "5100", 10000}});
  changeInvoice(a, [](APInvRecord& i) {   // the discount its payment takes
    i.Discount = centsAmount(200);
    i.DiscountExpires = kToday + 10;
  });
  uint32_t b = invoice(1, 2, {{"Job", "", 25000, "J1", "100M"}, {"G/L Account", "5100", 5000}}, 0, 1500);
  uint32_t c = invoice(1, 3, {{"G/L Account", "5100", 40000}});
  changeInvoice(c, [](APInvRecord& i) {
    i.Retention = centsAmount(4000);
    i.BackCharged = centsAmount(1000);
    i.BackChargeAccount = "6000";
  });
  uint32_t d = invoice(1, 1, {{"G/L Account", "5100", 8000}});
  prepaid(d, 8000, "1001", "1000");
  // vendor 3 is paid by EFT (on a clerk's login the bank account is the owner's, made before: the
  // clerk's session holds no right to change vendors)
  if (all<PRDDepRecord>("PRDDep").empty()) bankAccount(3, "987654321");
  invoice(2, 2, {{"G/L Account", "5100", 6000}});
  (void)a;
  (void)b;

  struct Step {
    const char* name;
    std::function<void()> prepare;
    uint8_t type;
    long postedInvoices;   // posted invoices afterwards
    long batchInvoices;    // invoices left in batches afterwards
    std::function<void()> check;
    std::function<PostingResult()> posting = {};   // how the window posts it, when not on its own
  };
  std::string achFile;
  const Step steps[] = {
      {"invoice batches", [&] { tag(1); tag(2); }, PostInvoiceBatches, 5, 1,
       [&] {
         EXPECT_EQ(postedInvoice("INV-1").PayStatusFlag.str(), "O");
         EXPECT_EQ(postedInvoice("INV-4").PayStatusFlag.str(), "P");   // prepaid
         for (const auto& h : all<APHistRecord>("APHist")) {   // the prepaid check of vendor 1, who files no 1099
           EXPECT_NE(h.VendorID, 1u) << "year " << h.Year;
         }
         EXPECT_EQ(costToDate(), 25000);
         EXPECT_EQ((long long)all<JCCostRecord>("JCCost").front().CommittedCost.raw(), 50000);
         EXPECT_EQ((long long)vendorNow(1).CurrentBalance.raw(), 10000);
         EXPECT_EQ((long long)vendorNow(1).PaidThisYear.raw(), 8000);
         EXPECT_EQ((long long)vendorNow(3).CurrentBalance.raw(), 40000);   // what the invoice approved: nothing paid
         EXPECT_EQ(all<SystemsRecord>("Systems").front().NextJournalNo, 101);
       }},
      {"check run", [&] {
         pendingPaymentOf(postedInvoice("INV-1").InvoiceID, 9800, 200);
         pendingPaymentOf(postedInvoice("INV-3").InvoiceID, 15000, 0, /*eft*/ true);
         pendingPaymentOf(postedInvoice("INV-3").InvoiceID, 500, 0);   // its check is left out of the run
       }, PostCheckRun, 5, 1,
       [&] {
         EXPECT_EQ(postedInvoice("INV-1").PayStatusFlag.str(), "P");
         EXPECT_EQ((long long)vendorNow(1).CurrentBalance.raw(), 0);
         EXPECT_EQ((long long)vendorNow(3).CurrentBalance.raw(), 25000);
         long long pending = 0;   // the check left out: pending again, not posted
         for (const auto& p : all<APInvPmtRecord>("APInvPmt")) {
           if (p.Posted != 1) pending += (long long)p.AmountPaid.raw();
           EXPECT_TRUE(p.Posted == 1 || p.Posted == 0) << p.RecordID;
         }
         EXPECT_EQ(pending, 500);
       },
       [&] {   // checks 2001 (vendor 1) and EFT2002 (vendor 3) printed and posted by the run
         checks::RunCompletion done = completeRun(printedRun(2001, {3}));
         achFile = done.achFile;
         return lastPosting();
       }},
      {"check void, reissue", [&] { queueVoid(1, "2001", "R"); }, PostCheckVoids, 5, 1,
       [&] {
         EXPECT_EQ(postedInvoice("INV-1").PayStatusFlag.str(), "O");
         EXPECT_EQ((long long)vendorNow(1).CurrentBalance.raw(), 10000);
         EXPECT_EQ(all<APVoidRecord>("APVoid").front().Posted, 1);
       }},
      {"invoice void", [&] {
         TagQue.free();
         tag(postedInvoice("INV-2").InvoiceID);
         GLTransDesc = "Entered twice";
       }, PostInvoiceVoids, 6, 1,
       [&] {
         EXPECT_EQ(postedInvoice("INV-2").Voided, 1);
         EXPECT_EQ(postedInvoice("INV-2-VOID").Description.str(), "Entered twice");
         EXPECT_EQ(costToDate(), 0);
         EXPECT_EQ((long long)vendorNow(2).CurrentBalance.raw(), 6000);   // the repeating batch's invoice
       }},
  };
  long posted = 0, waiting = count<APInvRecord>("APInvB");
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    s.prepare();
    long repeating = s.type == PostInvoiceBatches ? 1 : 0;
    PostingResult r = s.posting ? s.posting() : post(s.type);
    ASSERT_TRUE(r.posted) << r.problem;
    EXPECT_EQ(r.debitCents, r.creditCents);
    EXPECT_EQ(ledgerProblems(), std::vector<std::string>{});
    EXPECT_EQ(count<APInvRecord>("APInv"), s.postedInvoices);
    EXPECT_EQ(count<APInvRecord>("APInvB"), s.batchInvoices);
    if (s.type == PostInvoiceBatches) {  // every invoice went from the batches to the posted file, the repeating one copied
      EXPECT_EQ(posted + waiting + repeating, s.postedInvoices + s.batchInvoices);
    }
    posted = s.postedInvoices;
    waiting = s.batchInvoices;
    s.check();
    TagQue.free();
  }
  ASSERT_FALSE(achFile.empty());
  EXPECT_TRUE(achFile.ends_with(".txt")) << achFile;
  struct stat st{};
  ASSERT_EQ(::stat(achFile.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(PostingCompany, RefusedPostingsWriteNothingAndSayWhy) {
  struct Case {
    const char* name;
    std::function<void(uint16_t)> bad;   // adds the faulty invoice to the batch
    const char* says;
  };
  const Case cases[] = {
      {"closed period", [&](uint16_t b) { invoice(b, 1, {{"G/L Account", "5100", 100}}, rt::date(5, 1, 2025)); }, "is closed"},
      {"no period", [&](uint16_t b) { invoice(b, 1, {{"G/L Account", "5100", 100}}, rt::date(5, 1, 2031)); },
       "No fiscal period covers 05/01/2031 ("},
      // the year in four digits: a date of the last century is not read as one of this
      {"no period, last century", [&](uint16_t b) { invoice(b, 1, {{"G/L Account", "5100", 100}}, rt::date(12, 31, 1999)); },
       "No fiscal period covers 12/31/1999 ("},
      {"missing account", [&](uint16_t b) { invoice(b, 1, {{"G/L Account", "9999", 100}}); }, "9999"},
      {"missing vendor", [&](uint16_t b) { invoice(b, 77, {{"G/L Account", "5100", 100}}); }, "vendor 77"},
      {"out of balance", [&](uint16_t b) {
         uint32_t id = invoice(b, 1, {{"G/L Account", "5100", 100}});
         changeInvoice(id, [](APInvRecord& i) { i.ApprovedAmount = centsAmount(101); });
       }, "out of balance"},
      {"unknown cost code", [&](uint16_t b) { invoice(b, 1, {{"Job", "", 100, "J1", "999X"}}); }, "no cost code 999X"},
      // a line whose type takes no account, and no Missing Accounts account to post it to
      {"no account anywhere", [&](uint16_t b) { invoice(b, 1, {{"Inventory", "", 100}}); },
       "and the company names no ''Missing Accounts'' account"},
      {"no right", [&](uint16_t) { UserID = "NOP"; }, "not allowed to post"},
      {"nothing tagged", [&](uint16_t) { TagQue.free(); }, "No batch is tagged"},
  };
  uint16_t id = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    batch(++id);
    invoice(id, 2, {{"Job", "", 700, "J1", "100M"}});   // a good invoice before the faulty one
    c.bad(id);
    invoice(id, 3, {{"G/L Account", "5100", 300}});
    if (!std::string(c.name).starts_with("nothing")) tag(id);
    Counts before = Counts::now();
    shown.clear();
    PostType = PostInvoiceBatches;
    postingControl();
    EXPECT_NE(PostType, PostDone);
    EXPECT_TRUE(Counts::now() == before);
    EXPECT_EQ(costToDate(), 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find(c.says), std::string::npos) << shown[0].text;
    EXPECT_EQ(shown[0].title, "Posting Not Done");
    UserID = "ANN";
    TagQue.free();
  }
}

TEST_F(PostingCompany, RepeatingBatchPostsAgainUnderNewIds) {
  batch(1, 1);
  invoice(1, 1, {{"G/L Account", "5100", 1000}});
  // paid by hand check as entered: each posting writes its payment and the payment's line share
  const uint32_t paid = invoice(1, 2, {{"G/L Account", "5100", 600}});
  prepaid(paid, 600, "2001", "1000");
  tag(1);
  ASSERT_TRUE(post(PostInvoiceBatches).posted);
  PostingResult again = post(PostInvoiceBatches);
  ASSERT_TRUE(again.posted) << again.problem;
  auto posted = all<APInvRecord>("APInv");
  ASSERT_EQ(posted.size(), 4u);
  std::set<uint32_t> ids;
  for (const auto& i : posted) ids.insert(i.InvoiceID);
  EXPECT_EQ(ids.size(), 4u);
  EXPECT_EQ(count<APInvRecord>("APInvB"), 2);
  EXPECT_EQ(ledgerProblems(), std::vector<std::string>{});
  // each posting's payment with a share of its own, numbered by the store's numbering of shares:
  // a share taken next by payment selection gets a number neither posting gave
  const auto pays = all<APInvPmtRecord>("APInvPmt");
  ASSERT_EQ(pays.size(), 2u);
  const auto shares = all<APDetPmtRecord>("APDetPmt");
  ASSERT_EQ(shares.size(), 2u);
  std::set<uint32_t> paymentsShared;
  for (const auto& s : shares) {
    EXPECT_NE(s.RecordID, 0u);
    EXPECT_EQ((long long)s.AmountPaid.raw(), 600);
    paymentsShared.insert(s.APIPID);
  }
  EXPECT_NE(shares[0].RecordID, shares[1].RecordID);
  EXPECT_EQ(paymentsShared, (std::set<uint32_t>{pays[0].RecordID, pays[1].RecordID}));
  db::Buffer<APDetPmtRecord> next("APDetPmt");
  db::Access<APDetPmtRecord> nextFile(next);
  ASSERT_EQ(nextFile.TryPrimeAutoInc(), db::Level::Benign);
  EXPECT_GT(uint32_t(next.RecordID), std::max(uint32_t(shares[0].RecordID), uint32_t(shares[1].RecordID)));
}

// A vendor whose batch holds only an invoice prepaid in full owes no more than before, but has paid:
// the posting writes what he paid this year.
TEST_F(PostingCompany, AVendorPaidOnlyByAPrepaidInvoiceHasWhatHePaidWritten) {
  batch(1);
  const uint32_t id = invoice(1, 2, {{"G/L Account", "5100", 6000}});
  prepaid(id, 6000, "2001", "1000");
  const APVendorRecord before = vendorNow(2);
  tag(1);
  const PostingResult r = post(PostInvoiceBatches);
  ASSERT_TRUE(r.posted) << r.problem;
  EXPECT_EQ((long long)vendorNow(2).CurrentBalance.raw(), (long long)before.CurrentBalance.raw());
  EXPECT_EQ((long long)vendorNow(2).PaidThisYear.raw() - (long long)before.PaidThisYear.raw(), 6000);
}

TEST_F(PostingCompany, VoidsRefuseWhatWouldBreakTheLedger) {
  batch(1);
  invoice(1, 1, {{"G/L Account", "5100", 1000}});
  tag(1);
  ASSERT_TRUE(post(PostInvoiceBatches).posted);
  uint32_t id = all<APInvRecord>("APInv").front().InvoiceID;
  pendingPaymentOf(id, 1000, 0);
  ASSERT_TRUE(completeRun(printedRun(3001)).posted);
  TagQue.free();
  tag(id);
  Counts before = Counts::now();
  EXPECT_NE(post(PostInvoiceVoids).problem.find("has payments"), std::string::npos);
  BadType = "!";
  EXPECT_NE(post(PostCheckVoids).problem.find("not open"), std::string::npos);
  BadType = "";
  EXPECT_NE(post(PostCheckVoids).problem.find("no check voids"), std::string::npos);
  EXPECT_TRUE(Counts::now() == before);
  // The same number of another checking account is another check. The void list refuses to queue
  // it (account 1010 posted no check 3001): the void is written to see the posting refuse it too.
  APVoidRecord v;
  v.RecordID = 9;
  v.CheckNumber = "3001";
  v.CheckingAccount = "1010";
  v.VoidMethod = "R";
  put("APVoid", v);
  EXPECT_NE(post(PostCheckVoids).problem.find("no posted payment left"), std::string::npos);
  db_.RemoveFile("APVoid");
  // A check voided once is not voided a second time.
  queueVoid(1, "3001", "V");   // the check and its invoice
  PostingResult r = post(PostCheckVoids);
  ASSERT_TRUE(r.posted) << r.problem;
  EXPECT_EQ(ledgerProblems(), std::vector<std::string>{});
  // The void list refuses a check with no posted payment left; a second void of it is queued only
  // by two stations at once, each before the other's void is on file.
  v = all<APVoidRecord>("APVoid").front();
  v.RecordID = 2;
  v.Posted = 0;
  put("APVoid", v);
  EXPECT_NE(post(PostCheckVoids).problem.find("no posted payment left"), std::string::npos);
  db_.RemoveFile("APVoid");
  // The company's settings name a discounts-taken account the ledger no longer holds: the void of
  // a check that took a discount is refused, naming the account, and nothing is voided; with the
  // account named again, the void posts.
  batch(2);
  const uint32_t entered = invoice(2, 2, {{"G/L Account", "5100", 2000}});
  changeInvoice(entered, [](APInvRecord& i) {
    i.Discount = centsAmount(100);
    i.DiscountExpires = kToday + 10;
  });
  TagQue.free();
  tag(2);
  ASSERT_TRUE(post(PostInvoiceBatches).posted);
  const std::string number = "INV-" + std::to_string(entered);
  pendingPaymentOf(postedInvoice(number).InvoiceID, 1900, 100);
  ASSERT_TRUE(completeRun(printedRun(3002)).posted);
  auto discountsAccount = [](const char* account) {
    twk_test::Records::change<SystemsRecord>("Systems", [](const SystemsRecord&) { return true; },
                                             [&](SystemsRecord& s) { s.DiscountsTakenAccount = account; });
  };
  discountsAccount("4950");
  queueVoid(2, "3002", "R");
  before = Counts::now();
  r = post(PostCheckVoids);
  EXPECT_FALSE(r.posted);
  EXPECT_NE(r.problem.find("4950"), std::string::npos) << r.problem;
  EXPECT_TRUE(Counts::now() == before);
  EXPECT_EQ(payablesOpenCents(postedInvoice(number)), 0) << "still paid";
  discountsAccount("4900");
  r = post(PostCheckVoids);
  ASSERT_TRUE(r.posted) << r.problem;
  EXPECT_EQ(payablesOpenCents(postedInvoice(number)), 2000);
  EXPECT_EQ(ledgerProblems(), std::vector<std::string>{});
}

// A check run that cannot post writes nothing and says why: nothing printed, or its check date in
// a period that is closed or that no period covers (its payments stay printed and unposted), or a
// total of the posting too large to keep; the bank file of its electronic payments is not kept.
TEST_F(PostingCompany, CheckRunThatCannotPostWritesNothingAndSaysWhy) {
  struct Case {
    const char* name;
    int32_t checkDate;   // 0: no run printed
    const char* says;
    // the discount the check takes, the company's settings naming a discounts-taken account the
    // ledger no longer holds
    long long discount = 0;
    bool eft = false;         // paid electronically (vendor 1's bank record saved first)
    bool overflows = false;   // the vendor's totals too large for their fields as the posting writes them
  };
  const Case cases[] = {
      {"nothing printed", 0, "no printed checks"},
      {"closed period", rt::date(5, 1, 2025), "is closed"},
      {"no period", rt::date(5, 1, 2031), "No fiscal period covers 05/01/2031 ("},
      {"the discounts account gone from the ledger", kToday, "The account 4950 of A/P payment", 20},
      {"an electronic payment whose vendor's totals are too large to keep", kToday, "would be too large to keep", 0, true, true},
  };
  auto discountsAccount = [](const char* account) {
    twk_test::Records::change<SystemsRecord>("Systems", [](const SystemsRecord&) { return true; },
                                             [&](SystemsRecord& s) { s.DiscountsTakenAccount = account; });
  };
  // the files of the bank file folder (those of the process's earlier runs among them)
  auto bankFiles = [] {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& f : std::filesystem::directory_iterator(bankFileFolder(), ec)) names.insert(f.path().filename().string());
    return names;
  };
  uint16_t id = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PostingResult r;
    Counts before = Counts::now();
    const std::set<std::string> bankFilesBefore = bankFiles();
    if (!c.checkDate) {
      r = post(PostCheckRun);
    } else {
      batch(++id);
      const uint32_t entered = invoice(id, 1, {{"G/L Account", "5100", 1000}});
      changeInvoice(entered, [&](APInvRecord& i) {
        i.Discount = centsAmount(c.discount);
        i.DiscountExpires = c.discount ? kToday + 10 : 0;
      });
      TagQue.free();
      tag(id);
      ASSERT_TRUE(post(PostInvoiceBatches).posted);
      const uint32_t invoiceId = all<APInvRecord>("APInv").back().InvoiceID;
      if (c.eft) bankAccount(1);
      pendingPaymentOf(invoiceId, 1000 - c.discount, c.discount, c.eft);
      checks::CheckRunState& run = printedRun(3000 + id);
      run.CheckDate = c.checkDate;
      if (c.discount) discountsAccount("4950");
      before = Counts::now();
      db::WriteProbe was = db::setWriteProbe([&](const std::string& file, const char*) {
        if (c.overflows && file == "APVendor") throw rt::DecimalOverflow("The total 99999999999999.99 does not fit its field");
        return true;
      });
      const checks::RunCompletion done = checks::completeCheckRun(run, run.PayQueue, false);
      db::setWriteProbe(was);
      discountsAccount("4900");
      r.posted = done.posted;
      r.problem = done.problem;
    }
    EXPECT_FALSE(r.posted);
    EXPECT_NE(r.problem.find(c.says), std::string::npos) << r.problem;
    EXPECT_TRUE(Counts::now() == before);
    EXPECT_EQ(ledgerProblems(), std::vector<std::string>{});
    for (const auto& pay : all<APInvPmtRecord>("APInvPmt")) EXPECT_NE(pay.Posted, 1) << pay.CheckNo.str();
    EXPECT_EQ(bankFiles(), bankFilesBefore) << "a bank file of the run is left";
    if (c.checkDate) {
      EXPECT_TRUE(checks::releaseChecks(checks::CheckRun().PayQueue));
    }
  }
}

}  // namespace
}  // namespace posting_test

namespace posting_test {
namespace {

// The check run's completion marks the run's payments printed and posts them in its one unit of
// work: the posting writes while the payments carry the printed mark and nothing of the run is kept
// yet (another connection still sees the payments as grouped), the commit is the run's, and the bank
// file of the electronic payment and the pre-notification is settled once the run is kept.
TEST_F(PostingCompany, CheckRunPostsInsideTheRunsUnitOfWorkAndLeavesItsCommitToTheRun) {
  {   // the clerk may change vendors
    db::Buffer<UserFileRecord> u("UserFile");
    db::Access<UserFileRecord> a(u);
    u.UserID = "ANN";
    ASSERT_EQ(a.Fetch(UserFileRecord::KeyUserID), db::Level::Benign);
    u.ChangeVendors = 1;
    ASSERT_EQ(a.Update(), db::Level::Benign);
  }
  twk_test::CompanyBuilder vendors;
  vendors.bankRecord(2, "011000015", "987654321");   // vendor 2 is paid by EFT, its bank record saved by the vendor rules
  batch(1);
  invoice(1, 2, {{"G/L Account", "5100", 5000}});
  invoice(1, 2, {{"G/L Account", "5100", 3000}});
  tag(1);
  ASSERT_TRUE(post(PostInvoiceBatches).posted);
  // the first paid electronically; the second by check, with a pre-notification of the vendor's account
  Recorder told;
  payments::PayValues eft, preNote;
  eft.kind = payments::Eft;
  preNote.kind = payments::EftPreNote;
  ASSERT_TRUE(payments::selectInvoice(told, postedInvoice("INV-1").InvoiceID, eft).done);
  ASSERT_TRUE(payments::selectInvoice(told, postedInvoice("INV-2").InvoiceID, preNote).done);
  checks::CheckRunState& run = printedRun(4001);
  ASSERT_EQ(run.PayQueue.size(), 2u);

  db::Database other;   // another station's view of the company
  ASSERT_EQ(other.Open(path()), db::Level::Benign);
  db::Database::setCurrent(&db_);
  const db::FileDef& paymentFile = db::dictionary().get("APInvPmt");
  bool posting = false, inUnit = false;
  std::vector<int32_t> marks, othersSee;
  db::WriteProbe was = db::setWriteProbe([&](const std::string& file, const char* op) {
    if (posting || file != "GLTrans" || std::string(op) != "Insert") return true;
    posting = true;   // the posting's first ledger row
    inUnit = db_.inTransaction();
    for (const auto& p : all<APInvPmtRecord>("APInvPmt")) marks.push_back(p.Posted);
    for (const auto& row : twk_test::imageOf(paymentFile, &other)) othersSee.push_back(static_cast<APInvPmtRecord*>(row.rec.get())->Posted);
    return true;
  });
  checks::RunCompletion done = completeRun(run);
  db::setWriteProbe(was);
  ASSERT_TRUE(done.posted) << done.problem;
  ASSERT_TRUE(posting);
  EXPECT_TRUE(inUnit);
  EXPECT_EQ(marks, (std::vector<int32_t>{2, 2})) << "the payments are posted as the run marked them: printed";
  ASSERT_EQ(othersSee.size(), 2u);
  for (int32_t m : othersSee) EXPECT_GE(m, 11) << "another station saw the run's work before the run kept it";
  // The run kept it all: the posting, the payments and the bank file.
  EXPECT_FALSE(db_.inTransaction());
  EXPECT_EQ(ledgerProblems(), std::vector<std::string>{});
  for (const auto& row : twk_test::imageOf(paymentFile, &other)) EXPECT_EQ(static_cast<APInvPmtRecord*>(row.rec.get())->Posted, 1);
  std::map<std::string, uint8_t> kindOf;
  for (const auto& p : all<APInvPmtRecord>("APInvPmt")) kindOf[p.CheckNo.str()] = p.HandCheck;
  EXPECT_EQ(kindOf, (std::map<std::string, uint8_t>{{"4001", 4}, {"EFT4002", 3}})) << "the check with the pre-notification";
  EXPECT_EQ((long long)all<APDetailRecord>("APDetail").front().Payments.raw(), 5000);
  // 1099 vendor: the payments count for this year.
  auto hist = all<APHistRecord>("APHist");
  ASSERT_EQ(hist.size(), 1u);
  EXPECT_EQ(hist[0].Year, 2026);
  EXPECT_EQ((long long)hist[0].Amount.raw(), 8000);
  // The bank file: one credit and one pre-notification from the vendor's bank settings.
  ASSERT_TRUE(done.achFile.ends_with(".txt")) << done.achFile;
  EXPECT_FALSE(std::filesystem::exists(done.achFile + ".part"));
  std::ifstream f(done.achFile);
  std::string text((std::istreambuf_iterator<char>(f)), {});
  EXPECT_NE(text.find("622011000015987654321        0000005000"), std::string::npos) << text;
  EXPECT_NE(text.find("623011000015987654321        0000000000"), std::string::npos);
}

TEST_F(PostingCompany, ClearanceAsksWhenOthersWorkAndTheDataCheckStopsOnDisagreement) {
  for (const char* user : {"BOB", "OLD"}) {
    NetUserRecord n;
    n.UserID = user;
    n.CompanyID = "C1";
    put("NetUser", n);
  }
  // BOB is at work at another workstation; OLD's row was left by a program that ended
  db::Database bobs;
  ASSERT_EQ(bobs.Open(path()), db::Level::Benign);
  ASSERT_EQ(bobs.HoldPresence(userPresenceMark("BOB", "C1")), db::Level::Benign);
  PermissionGranted = 7;
  suite::twkmisc::GETPOSTINGCLEARANCE();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Posting Clearance");
  EXPECT_NE(shown[0].text.find("(BOB)"), std::string::npos) << shown[0].text << ": only the users at work";
  EXPECT_EQ(PermissionGranted, 0);   // No is the default answer
  bobs.HoldPresence(userPresenceMark("BOB", "C1"), false);
  shown.clear();
  suite::twkmisc::GETPOSTINGCLEARANCE();
  EXPECT_TRUE(shown.empty()) << "nobody else at work";
  EXPECT_EQ(PermissionGranted, 1);
  // this user's own row, held while the user works (as at a second workstation), is no other user
  NetUserRecord own;
  own.UserID = UserID.str();
  own.CompanyID = "C1";
  put("NetUser", own);
  ASSERT_EQ(bobs.HoldPresence(userPresenceMark(UserID.str(), "C1")), db::Level::Benign);
  ASSERT_TRUE(userMarkHeld(UserID.str()));
  PermissionGranted = 7;
  suite::twkmisc::GETPOSTINGCLEARANCE();
  EXPECT_TRUE(shown.empty()) << shown.front().text;
  EXPECT_EQ(PermissionGranted, 1);
  bobs.HoldPresence(userPresenceMark(UserID.str(), "C1"), false);

  CloseAll = 0;
  suite::twkmisc::DATAINTEGRITYPROGRESS();
  EXPECT_EQ(CloseAll, 0);
  db::Buffer<APVendorRecord> v("APVendor");
  db::Access<APVendorRecord> a(v);
  v.VendorID = 1;
  ASSERT_EQ(a.Fetch(APVendorRecord::KeyVendorID), db::Level::Benign);
  v.CurrentBalance = centsAmount(100);
  ASSERT_EQ(a.Update(), db::Level::Benign);
  suite::twkmisc::DATAINTEGRITYPROGRESS();
  EXPECT_EQ(CloseAll, 9);
  EXPECT_NE(shown.back().text.find("Vendor 1 has a balance of 1.00 but open invoices of 0.00."), std::string::npos)
      << shown.back().text;
  // Each disagreement the data check finds stops the check run and is said as what it is; the
  // ledger rows that make it are taken away again after each case.
  v.CurrentBalance = centsAmount(0);
  ASSERT_EQ(a.Update(), db::Level::Benign);
  struct Row {
    int32_t journal;
    const char* account;
    const char* dc;
    long long cents;
  };
  struct Case {
    const char* name;
    std::vector<Row> rows;
    std::vector<const char*> says;   // each a line of the message
    std::vector<const char*> saysNot = {};
    std::function<void(SystemsRecord&)> settings = {};
    const char* vendorAccount = "";   // vendor 1's own payables account
  };
  auto journals = [](int from, int n) {
    std::vector<Row> rows;
    for (int j = from; j < from + n; ++j) rows.push_back({j, "5100", "D", 100});
    return rows;
  };
  const Case cases[] = {
      {"the last journal out of balance", {{700, "5100", "D", 100}}, {"|Journal 700 is out of balance by 1.00."}},
      // two journals out of balance by amounts that together make nothing are each named
      {"two journals", {{701, "5100", "D", 100}, {702, "5100", "C", 100}, {703, "5100", "D", 50}, {703, "6000", "C", 50}},
       {"|Journal 701 is out of balance by 1.00.", "|Journal 702 is out of balance by -1.00."}, {"Journal 703"}},
      {"the payables account", {{704, "5100", "D", 250}, {704, "2000", "C", 250}},
       {"|The payables accounts hold 2.50 but the open invoices 0.00."}},
      {"the payables control account", {{705, "5100", "D", 300}, {705, "2010", "C", 300}},
       {"|The payables accounts hold 3.00 but the open invoices 0.00."}, {}, [](SystemsRecord& s) { s.APControlAccount = "2010"; }},
      {"an account no payables account", {{706, "5100", "D", 300}, {706, "2010", "C", 300}}, {}, {"payables", "Journal"}},
      // five named, the rest counted
      {"seven journals", journals(710, 7),
       {"|Journal 710 is out of balance by 1.00.", "|Journal 714 is out of balance by 1.00.", "|(2 more)"}, {"Journal 715"}},
      {"five journals", journals(720, 5), {"|Journal 720 is out of balance by 1.00.", "|Journal 724 is out of balance by 1.00."}, {"more)"}},
      {"a vendor's payables account", {{707, "5100", "D", 300}, {707, "2011", "C", 300}},
       {"|The payables accounts hold 3.00 but the open invoices 0.00."}, {}, {}, "2011"},
  };
  uint32_t nextRow = 900;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> added;
    for (const Row& r : c.rows) {
      GLTransRecord g;
      g.RecordID = nextRow++;
      g.JournalNo = r.journal;
      g.Account = r.account;
      g.DebitCredit = r.dc;
      g.Amount = centsAmount(r.cents);
      g.TransDate = kToday;
      put("GLTrans", g);
      added.push_back(g.RecordID);
    }
    if (c.settings) {
      twk_test::Records::change<SystemsRecord>("Systems", [](const SystemsRecord&) { return true; }, c.settings);
    }
    auto vendorAccount = [](const char* account) {
      twk_test::Records::change<APVendorRecord>("APVendor", [](const APVendorRecord& v) { return v.VendorID == 1; },
                                                [account](APVendorRecord& v) { v.APAccount = account; });
    };
    if (*c.vendorAccount) vendorAccount(c.vendorAccount);
    CloseAll = 0;
    shown.clear();
    suite::twkmisc::DATAINTEGRITYPROGRESS();
    EXPECT_EQ(CloseAll, c.says.empty() ? 0 : 9);
    const std::string text = shown.empty() ? std::string() : shown.back().text;
    for (const char* s : c.says) EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
    for (const char* s : c.saysNot) EXPECT_EQ(text.find(s), std::string::npos) << s << "\n" << text;
    db::Buffer<GLTransRecord> g("GLTrans");
    db::Access<GLTransRecord> rows(g);
    for (uint32_t id : added) {
      g.RecordID = id;
      ASSERT_EQ(rows.Fetch(GLTransRecord::KeyRecordID), db::Level::Benign);
      ASSERT_EQ(rows.Delete(), db::Level::Benign);
    }
    if (c.settings) {
      twk_test::Records::change<SystemsRecord>("Systems", [](const SystemsRecord&) { return true; },
                                               [](SystemsRecord& s) { s.APControlAccount = ""; });
    }
    if (*c.vendorAccount) vendorAccount("");
  }
  // An invoice posted to its vendor's own payables account keeps that account when the vendor's is
  // changed since: the account still holds what the invoice owes, and the books agree.
  twk_test::Records::change<APVendorRecord>("APVendor", [](const APVendorRecord& v) { return v.VendorID == 1; },
                                            [](APVendorRecord& v) { v.APAccount = "6000"; });
  batch(1);
  invoice(1, 1, {{"G/L Account", "5100", 400}});
  tag(1);
  PostType = PostInvoiceBatches;
  postingControl();
  ASSERT_EQ(PostType, PostDone);
  EXPECT_EQ(all<APInvRecord>("APInv").at(0).APAccount.str(), "6000");
  twk_test::Records::change<APVendorRecord>("APVendor", [](const APVendorRecord& v) { return v.VendorID == 1; },
                                            [](APVendorRecord& v) { v.APAccount = ""; });
  CloseAll = 0;
  shown.clear();
  suite::twkmisc::DATAINTEGRITYPROGRESS();
  EXPECT_EQ(CloseAll, 0) << (shown.empty() ? std::string() : shown.back().text);
}

}  // namespace
}  // namespace posting_test

namespace posting_test {
namespace {

TEST_F(PostingCompany, InvoicedPurchaseOrderLinesRelieveTheirCommittedCost) {
  // an order of 200.00 of the job saved through the PO rules, 4 of its 10 units billed for 120.00
  // through trade entry and posted
  twk_test::CompanyBuilder built;
  const uint32_t poid = built.order(1, {twk_test::CompanyBuilder::jobLine("10", "200.00")});
  const long long committed = (long long)all<JCCostRecord>("JCCost").front().CommittedCost.raw();
  const PostingResult r = built.bill(poid, 1, "4", "120.00");
  ASSERT_TRUE(r.posted) << r.problem;
  auto cost = all<JCCostRecord>("JCCost").front();
  EXPECT_EQ((long long)cost.CommittedCost.raw(), committed - 12000);
  EXPECT_EQ((long long)cost.CostToDate.raw(), 12000);
  auto po = all<PODetailRecord>("PODetail").front();
  EXPECT_EQ(po.QtyInvoiced.value(), rt::Decimal(4));
  EXPECT_EQ((long long)po.AmountInvoiced.raw(), 12000);
  twk_test::CompanyBuilder::booksAgree("the billed order");
}

}  // namespace
}  // namespace posting_test
