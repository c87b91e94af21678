// What may be paid is decided where the payment is written: a void, paid or held invoice is refused
// by every routine that records a payment and by the check run, whatever a window still shows; a
// payment a check run under way is printing stays as it is until the run ends; another station's
// lock is named as such; a pending payment takes no discount or retention the invoice does not
// offer.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "file_held_elsewhere.h"
#include "fixture.h"
#include "sql_books.h"
#include "twkap/invoices/retention_rules.h"
#include "twkap/posting/posting_protocol.h"
#include "twkap/shared/invoice_amounts.h"
#include "twkap/shared/shown_invoice.h"
#include "twkap/vendors/vendor_logic.h"

namespace payments_test {
namespace {

class PayableState : public PayCompany {
 public:
  // A subcontract of vendor 1 approved 100.00 holding 10.00 retention, entered and posted.
  uint32_t contract() {
    costCode("J1");
    return subcontract(1, 10000, 1000);
  }
  // Paid in full, its retention with it, by hand checks posted as the check printing window posts them.
  void payInFull(uint32_t id) {
    selectByHandCheck(id, "H" + std::to_string(id), kToday);
    postHandPayments(kToday);
    pay::PayValues v;
    v.kind = pay::HandCheck;
    v.handCheckNumber = "R" + std::to_string(id);
    v.handCheckDate = kToday;
    v.handCheckAccount = "1000";
    ASSERT_TRUE(pay::selectRetention(script, id, v).done);
    postHandPayments(kToday);
    ASSERT_EQ(stored(id).PayStatusFlag.str(), "P");
  }
  // The pending payment form's save of a payment of `cents` on the invoice.
  bool savePayment(uint32_t id, long long cents, std::string& why, long long discount = 0, long long retention = 0,
                   const std::vector<long long>& byHand = {}) {
    auto lines = pay::paymentLines(id, 0);
    pay::spreadAmountChange(lines, cents);
    for (size_t k = 0; k < lines.size() && k < byHand.size(); ++k) lines[k].share = byHand[k];   // typed on each line
    APInvPmtRecord p;
    p.InvoiceID = id;
    p.AmountPaid = centsAmount(cents);
    p.DiscountTaken = centsAmount(discount);
    p.RetentionPaid = centsAmount(retention);
    return pay::savePendingPayment(p, lines, &why);
  }
  // Bob's station: `work` runs in a process of its own on the same company; its answer is the exit code.
  pid_t station(const std::function<int()>& work) {
    const std::string file = path();
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    db::Database own;
    if (own.Open(file) != db::Level::Benign) ::_exit(10);
    db::Database::setCurrent(&own);
    UserID = "BOB";
    ::_exit(work());
  }
  static int exitCode(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
  }
};

// Every writer of a payment refuses an invoice that is void, paid or held, read afresh inside its
// own unit of work.
TEST_F(PayableState, NoWriterRecordsAPaymentOfAVoidPaidOrHeldInvoice) {
  struct State {
    const char* name;
    const char* says;
    std::function<void(PayableState&, uint32_t)> make;
  };
  const State states[] = {
      {"void", "is void", [](PayableState& t, uint32_t id) { ASSERT_TRUE(t.voidInvoice(id).posted); }},
      {"paid", "is paid", [](PayableState& t, uint32_t id) { t.payInFull(id); }},
      {"held", "is held", [](PayableState&, uint32_t id) { ASSERT_TRUE(pay::setHold(id, true, "lien waiver missing")); }},
      // the hold is what stops it, not its reason: a hold placed with no reason typed
      {"held without a reason", "is held", [](PayableState&, uint32_t id) {
         ASSERT_TRUE(pay::setHold(id, true, ""));
         ASSERT_EQ(stored(id).HoldPayment, 1);
         ASSERT_EQ(stored(id).HoldReason.str(), "");
       }},
  };
  struct Writer {
    const char* name;
    std::function<std::string(PayableState&, uint32_t)> write;   // answers the refusal ("" when written)
  };
  const Writer writers[] = {
      {"Select", [](PayableState& t, uint32_t id) { return pay::selectInvoice(t.script, id, {}).problem; }},
      {"Select Retention", [](PayableState& t, uint32_t id) { return pay::selectRetention(t.script, id, {}).problem; }},
      {"Select All",
       [](PayableState& t, uint32_t id) {
         const pay::SelectAllReport r = pay::selectAll(t.script, {id}, {});
         if (r.selected) return std::string();
         if (r.held) return std::string("is held");
         return r.refused.empty() ? std::string("(nothing said)") : r.refused[0];
       }},
      {"a pending payment", [](PayableState& t, uint32_t id) {
         std::string why;
         return t.savePayment(id, 5000, why) ? std::string() : why;
       }},
  };
  for (const State& s : states) {
    for (const Writer& w : writers) {
      SCOPED_TRACE(std::string(s.name) + " invoice, " + w.name);
      const uint32_t id = contract();
      s.make(*this, id);
      const APInvRecord before = stored(id);
      const std::string refusal = w.write(*this, id);
      EXPECT_NE(refusal.find(s.says), std::string::npos) << "refused with: " << refusal;
      EXPECT_TRUE(pending(id).empty());
      EXPECT_EQ(cents(stored(id).PendingPayments), cents(before.PendingPayments));
      EXPECT_EQ(cents(stored(id).RetentionToBePosted), 0);
    }
  }
  std::string why;
  const twkap::checks::RunCompletion run = checkRun(&why);
  EXPECT_FALSE(run.posted) << "nothing was selected, so the run has nothing to post";
  booksAgree("the refused selections");
  sqlBooksAgree(path(), "the refused selections");
}

// Station A shows an invoice in its list; station B voids it; A's Select refuses it, on a file
// company and on a server company alike, and the check run pays nothing.
TEST_F(PayableState, AnInvoiceVoidedAtAnotherStationIsNotSelectedByTheListThatStillShowsIt) {
  const uint32_t id = posted({}, {{3648000}});
  const uint32_t other = posted({.vendor = 2}, {{58212}});
  const APInvRecord shown = stored(id);   // what A's list holds
  ASSERT_EQ(shown.Voided, 0);
  const pid_t bob = station([&] {
    Script quiet;
    return pay::voidInvoices(quiet, {id}, "entered twice", 0).posted ? 0 : 11;
  });
  ASSERT_EQ(exitCode(bob), 0);
  ASSERT_EQ(stored(id).Voided, 1);
  const pay::Selected s = pay::selectInvoice(script, shown.InvoiceID, {});
  EXPECT_FALSE(s.done);
  EXPECT_NE(s.problem.find("is void"), std::string::npos) << s.problem;
  const pay::SelectAllReport all = pay::selectAll(script, {shown.InvoiceID, other}, {});
  EXPECT_EQ(all.selected, 1);
  ASSERT_EQ(all.refused.size(), 1u);
  EXPECT_NE(all.refused[0].find("is void"), std::string::npos);
  // an invoice no longer on file at all is refused as not read, and nothing is written for it
  const uint32_t gone = 987654;
  const pay::Selected missing = pay::selectInvoice(script, gone, {});
  EXPECT_FALSE(missing.done);
  EXPECT_NE(missing.problem.find(" Reading APInv Record"), std::string::npos) << missing.problem;
  EXPECT_TRUE(pending(gone).empty());
  std::string why;
  const twkap::checks::RunCompletion run = checkRun(&why);
  ASSERT_TRUE(run.posted) << run.problem << why;
  EXPECT_EQ(cents(stored(id).Payments), 0);
  EXPECT_EQ(cents(stored(other).Payments), 58212);
  booksAgree("the check run");
  sqlBooksAgree(path(), "the check run");
}

// A payment of a void or held invoice that is pending all the same (no routine records one any more:
// the state is written by hand, as a company kept from before would hold it) is left out of the
// check run's checks and refused by its posting.
TEST_F(PayableState, TheCheckRunNeitherPrintsNorPostsAPaymentOfAVoidOrHeldInvoice) {
  struct Case {
    const char* name;
    const char* says;
    std::function<void(APInvRecord&)> make;
  };
  const Case cases[] = {
      {"void", "is void", [](APInvRecord& i) { i.Voided = 1; }},
      {"held", "is held", [](APInvRecord& i) { i.HoldPayment = 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t byRun = posted({}, {{20000}});
    const uint32_t byHand = posted({.vendor = 2}, {{30000}});
    ASSERT_TRUE(select(byRun).done);
    selectByHandCheck(byHand, "771", kToday);
    for (uint32_t id : {byRun, byHand}) {
      db::Buffer<APInvRecord> b("APInv");
      db::Access<APInvRecord> a(b);
      b.InvoiceID = id;
      ASSERT_EQ(a.Fetch(APInvRecord::KeyInvoiceID), db::Level::Benign);
      c.make(b);
      ASSERT_EQ(a.Update(), db::Level::Benign);
    }
    const twkap::checks::Grouping g = twkap::checks::groupPaymentsIntoChecks({});
    EXPECT_TRUE(g.available.empty()) << "no check pays it";
    ASSERT_FALSE(g.problems.empty());
    EXPECT_NE(g.problems[0].find(c.says), std::string::npos) << g.problems[0];
    const twkap::checks::RunCompletion hand = postHandPaymentsAlone(kToday, true);
    EXPECT_FALSE(hand.posted);
    EXPECT_NE(hand.problem.find(c.says), std::string::npos) << hand.problem;
    EXPECT_EQ(cents(stored(byHand).Payments), 0);
    ASSERT_TRUE(twkap::checks::releaseChecks(g.available));
    for (uint32_t id : {byRun, byHand}) {
      db::Buffer<APInvRecord> b("APInv");
      db::Access<APInvRecord> a(b);
      b.InvoiceID = id;
      ASSERT_EQ(a.Fetch(APInvRecord::KeyInvoiceID), db::Level::Benign);
      b.Voided = 0;
      b.HoldPayment = 0;
      b.PayStatusFlag = "O";
      ASSERT_EQ(a.Update(), db::Level::Benign);
      ASSERT_TRUE(pay::deselectInvoice(id));
    }
  }
  booksAgree("the refused runs");
  sqlBooksAgree(path(), "the refused runs");
}

// "Select Items for Payment": a hold is placed only on an invoice with no pending payment (the form
// says so), and a held invoice takes no new payment; the next check run pays neither.
TEST_F(PayableState, AHoldIsNeverPlacedOverPendingPaymentsAndAHeldInvoiceTakesNone) {
  const uint32_t selected = posted({}, {{50000}});
  const uint32_t held = posted({}, {{40000}});
  std::string why;
  ASSERT_TRUE(savePayment(selected, 20000, why)) << why;
  APInvRecord form = stored(selected);
  const APInvRecord opened = form;
  form.HoldPayment = 1;
  form.HoldReason = "lien waiver";
  std::string message, title;
  EXPECT_FALSE(pay::saveSelectItems(form, opened, &message, &title));
  EXPECT_EQ(title, "Invoice Has Pending Payments");
  EXPECT_NE(message.find("1 pending payment(s) of $200.|"), std::string::npos) << message;
  EXPECT_EQ(stored(selected).HoldPayment, 0);
  // without the hold the form is saved over its pending payment (its stub option)
  form = stored(selected);
  form.LineItemCheckStub = 1;
  ASSERT_TRUE(pay::saveSelectItems(form, opened, &message, &title)) << message;
  EXPECT_EQ(stored(selected).LineItemCheckStub, 1);
  EXPECT_EQ(cents(stored(selected).PendingPayments), 20000);

  form = stored(held);
  const APInvRecord heldOpened = form;
  form.HoldPayment = 1;
  form.HoldReason = "lien waiver";
  ASSERT_TRUE(pay::saveSelectItems(form, heldOpened, &message, &title)) << message;
  EXPECT_FALSE(savePayment(held, 10000, why));
  EXPECT_NE(why.find("is held (lien waiver)"), std::string::npos) << why;
  EXPECT_TRUE(pending(held).empty());

  std::string printProblem;
  ASSERT_TRUE(checkRun(&printProblem).posted) << printProblem;
  EXPECT_EQ(cents(stored(selected).Payments), 20000);
  EXPECT_EQ(cents(stored(held).Payments), 0);
  sqlBooksAgree(path(), "the check run");
}

// A pending payment takes no discount or retention below zero, no discount the invoice does not
// offer, and no more discount than it still offers.
TEST_F(PayableState, APendingPaymentTakesOnlyTheDiscountAndRetentionOffered) {
  struct Case {
    const char* name;
    Wanted invoice;
    long long earlierDiscount;   // a discount another pending payment already takes (its amount 100.00)
    long long amount, discount, retention;
    const char* refused;         // nullptr: saved
    // a contract of the credit's job holding 100.00 entered and posted beside it, and a release of
    // this much of the job's retention waiting in a batch (spread by percent: it reserves the
    // credit's retention below zero too); the credit is then paid without retention, and the
    // release posted after the check run
    long long release = 0;
    bool savedAgain = false;   // the payment saved, then saved again changed, keeping its discount
    long long earlierAmount = 10000;   // the amount of the payment taking earlierDiscount
    // a payment of this amount by hand check, saved after the row's payment and posted before the
    // check run: what stays pending on the invoice and its line is the row's payment alone
    long long handPostedFirst = 0;
    std::vector<long long> lines = {};   // the invoice's lines (none: one line of its whole amount)
    std::vector<long long> byHand = {};  // the row's payment as typed on each line (none: spread as a typed amount is)
  };
  const Case cases[] = {
      {"a discount below zero", {.discount = 5000, .discountExpires = kToday + 5}, 0, 50000, -5000, 0, "cannot be less than zero"},
      {"a retention below zero", {.approved = 500000, .retention = 468000, .type = "G"}, 0, 10000, 0, -10000,
       "retention to be paid cannot be less than zero"},
      {"a discount larger than offered", {.discount = 5000, .discountExpires = kToday + 5}, 0, 50000, 6000, 0,
       "is more than the $50 this invoice still offers"},
      {"a discount where none is offered", {}, 0, 50000, 1000, 0, "offers no discount"},
      {"a discount beyond what another payment left", {.discount = 5000, .discountExpires = kToday + 5}, 3000, 40000, 3000, 0,
       "is more than the $20 this invoice still offers"},
      {"the discount offered", {.discount = 5000, .discountExpires = kToday + 5}, 3000, 40000, 2000, 0, nullptr},
      // a credit's discount is below zero: what it still gives back is named below zero
      {"a credit's discount beyond what another payment left", {.approved = -50000, .discount = -1000, .discountExpires = kToday + 5}, -400,
       -29000, -700, 0, "The discount to be taken ($-7) is more than the $-6 this invoice still offers.", 0, false, -1000},
      {"the whole discount offered, its payment saved again with it", {.discount = 5000, .discountExpires = kToday + 5}, 0, 45000, 5000, 0,
       nullptr, 0, true},
      // both payments posted by one check: neither leaves the other's amount or discount pending
      {"a credit with its discount paid by two payments", {.approved = -50000, .discount = -1000, .discountExpires = kToday + 5}, -400,
       -29000, -600, 0, nullptr, 0, false, -20000},
      // a credit's payments of both signs: the one below zero posted leaves the one above it pending
      {"a credit paid by two payments of different signs, one posted first", {.approved = -5000}, 0, 1000, 0, 0, nullptr, 0, false, 10000,
       -4000},
      // over two lines: the payment above zero is on none of the credit's lines until typed on them
      {"a credit of two lines: a payment of the other sign its lines take none of is refused", {.approved = -5000}, 0, 1000, 0, 0,
       "not fully reconciled your payment amount", 0, false, 10000, 0, {-3000, -2000}},
      {"a credit of two lines paid by two payments of different signs, one posted first", {.approved = -5000}, 0, 1000, 0, 0, nullptr, 0,
       false, 10000, -4000, {-3000, -2000}, {600, 400}},
      // each line keeps its own shares of what still waits; the hand check voided, they stay
      {"two payments over two lines, one posted first and voided", {.approved = 10000}, 0, 5000, 0, 0, nullptr, 0, false, 10000, 3000,
       {6000, 4000}},
      // each line keeps its own share of the payment still waiting, not the invoice's
      {"an invoice of two lines paid by two payments, one posted first", {}, 0, 5000, 0, 0, nullptr, 0, false, 10000, 3000, {6000, 4000}},
      // last: the release waits in the entry batch, which any later row's entry would post
      {"retention on a credit whose retention a release waiting in a batch reserves", {.approved = -50000, .retention = -5000, .type = "S"},
       0, -45000, 0, 2000, "higher than the remaining invoice amount", 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Line> lines;
    for (long long l : c.lines) lines.push_back({l});
    if (lines.empty()) lines.push_back({c.invoice.approved ? c.invoice.approved : 100000});
    const uint32_t id = posted(c.invoice, lines);
    std::string why;
    if (c.earlierDiscount) {
      ASSERT_TRUE(savePayment(id, c.earlierAmount, why, c.earlierDiscount)) << why;
    }
    if (c.release) {
      enterRetentionRelease(subcontract(1, 100000, 10000), c.release);
      ASSERT_EQ(cents(stored(id).RetentionToBePosted), c.invoice.retention) << "the credit's retention reserved";
    }
    const size_t before = pending(id).size();
    const bool saved = savePayment(id, c.amount, why, c.discount, c.retention, c.byHand);
    if (!c.refused) {
      EXPECT_TRUE(saved) << why;
      if (c.handPostedFirst) {
        pendingPayment(id, c.handPostedFirst, 0, 0, "H" + std::to_string(id), kToday);
        postHandPaymentsAlone(kToday);
        EXPECT_EQ(cents(stored(id).Payments), c.handPostedFirst);
        EXPECT_EQ(cents(stored(id).PendingPayments), c.amount) << "the payment still waiting";
        EXPECT_EQ(cents(stored(id).DiscountToBePosted), c.discount) << "the discount of the payment still waiting";
        // each line: its shares of the payments still waiting
        const auto linesPendAsWaiting = [&](const char* when) {
          std::set<uint32_t> waiting;
          for (const auto& p : pending(id)) waiting.insert(p.RecordID);
          long long onLines = 0;
          for (const auto& d : all<APDetailRecord>("APDetail")) {
            if (d.InvoiceID != id) continue;
            long long shares = 0;
            for (const auto& s : all<APDetPmtRecord>("APDetPmt"))
              if (s.DetailID == d.DetailID && waiting.count(s.APIPID)) shares += cents(s.AmountPaid);
            EXPECT_EQ(cents(d.PendingPayments), shares) << "line " << d.DetailID << " " << when;
            onLines += cents(d.PendingPayments);
          }
          EXPECT_EQ(onLines, c.amount + c.discount) << when << ": the lines' shares of the payment still waiting";
        };
        linesPendAsWaiting("after the hand check");
        if (c.handPostedFirst > 0) {
          const twkap::PostingResult v = voidChecks(c.invoice.vendor, "H" + std::to_string(id));
          ASSERT_TRUE(v.posted) << v.problem;
          EXPECT_EQ(cents(stored(id).Payments), 0) << "the hand check voided";
          EXPECT_EQ(cents(stored(id).PendingPayments), c.amount) << "the payment still waiting, after the void";
          linesPendAsWaiting("after the void");
        }
      }
      if (c.savedAgain) {
        ASSERT_EQ(pending(id).size(), before + 1);
        twkap::AsRead read;
        APInvPmtRecord again = pay::pendingPayments(id, &read).back();
        again.AmountPaid = centsAmount(c.amount - 100);
        auto lines = pay::paymentLines(id, again.RecordID);
        pay::spreadAmountChange(lines, c.amount - 100);
        EXPECT_TRUE(pay::savePendingPayment(again, lines, &why, read.of("APInvPmt", again.RecordID))) << why;
        EXPECT_EQ(cents(stored(id).DiscountToBePosted), c.discount) << "its own discount, taken once";
      }
      continue;
    }
    EXPECT_FALSE(saved);
    EXPECT_NE(why.find(c.refused), std::string::npos) << why;
    EXPECT_EQ(pending(id).size(), before);
    if (c.release) {
      EXPECT_TRUE(savePayment(id, c.amount, why)) << why;
    }
  }
  std::string printProblem;
  ASSERT_TRUE(checkRun(&printProblem).posted) << printProblem;
  booksAgree("the check run");
  sqlBooksAgree(path(), "the check run");
  if (!all<APInvBRecord>("APInvB").empty()) {
    const twkap::PostingResult r = postBatch();
    ASSERT_TRUE(r.posted) << r.problem;
    sqlBooksAgree(path(), "the release");
  }
  long long held = 0;
  for (const auto& i : all<APInvRecord>("APInv")) {
    EXPECT_GE(twkap::payableCents(i) * (cents(i.ApprovedAmount) < 0 ? -1 : 1), 0) << "invoice " << i.InvoiceNo.str() << " owes more than it did";
    // a credit's retention is below zero: never paid past zero either way
    EXPECT_GE(twkap::retentionHeldCents(i) * (cents(i.Retention) < 0 ? -1 : 1), 0) << "invoice " << i.InvoiceNo.str();
    EXPECT_EQ(cents(i.RetentionToBePosted), 0) << "invoice " << i.InvoiceNo.str() << ": nothing pending, nothing reserved";
    EXPECT_EQ(cents(i.PendingPayments), 0) << "invoice " << i.InvoiceNo.str() << ": every payment pending was paid";
    EXPECT_EQ(cents(i.DiscountToBePosted), 0) << "invoice " << i.InvoiceNo.str() << ": every discount pending was taken";
    if (i.Type.str() == "S") held += twkap::retentionHeldCents(i);
  }
  EXPECT_EQ(held, 0) << "the job's contract and credit: the retention they held, no more, paid or released";
  for (const auto& d : all<APDetailRecord>("APDetail"))
    EXPECT_EQ(cents(d.PendingPayments), 0) << "line " << d.DetailID << " of invoice " << d.InvoiceID << ": nothing pending";
}

// A payment a check run under way at another station has taken into its checks is neither cleared,
// selected again, changed, held nor voided until that run ends; once its station is gone the marks
// hold nothing.
TEST_F(PayableState, APaymentAnotherStationsRunIsPrintingStaysAsItIsUntilTheRunEnds) {
  const uint32_t id = posted({}, {{70000}});
  std::string why;
  ASSERT_TRUE(savePayment(id, 30000, why)) << why;
  const uint32_t payment = pending(id).at(0).RecordID;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t bob = station([&] {
    // Bob's check printing window: the posting lock, and the payments grouped into checks
    Script quiet;
    twkap::PostingProtocol lock(twkap::PostOperation::CheckRun, quiet);
    if (!lock.begin()) return 11;
    if (twkap::checks::groupPaymentsIntoChecks({}).available.size() != 1) return 12;
    char c = 'r';
    if (::write(ready[1], &c, 1) != 1) return 13;
    for (;;) ::pause();
  });
  struct Stop {
    pid_t pid;
    ~Stop() {
      if (pid > 0) ::kill(pid, SIGKILL), ::waitpid(pid, nullptr, 0);
    }
  } stop{bob};
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::close(ready[0]);
  ::close(ready[1]);
  struct Writer {
    const char* name;
    std::function<std::string(PayableState&)> write;
  };
  const Writer writers[] = {
      {"Deselect", [id](PayableState&) { std::string w; return pay::deselectInvoice(id, &w) ? std::string() : w; }},
      {"Deselect All", [id](PayableState&) { std::string w; return pay::deselectAll({id}, &w) ? std::string() : w; }},
      {"Select", [id](PayableState& t) { return pay::selectInvoice(t.script, id, {}).problem; }},
      {"Select All", [id](PayableState& t) {
         const auto r = pay::selectAll(t.script, {id}, {});
         return r.refused.empty() ? std::string() : r.refused[0];
       }},
      {"Hold", [id](PayableState&) { std::string w; return pay::setHold(id, true, "stop", &w) ? std::string() : w; }},
      {"a pending payment changed", [payment, id](PayableState&) {
         APInvPmtRecord p = pending(id).at(0);
         EXPECT_EQ(p.RecordID, payment);
         p.AmountPaid = centsAmount(20000);
         std::string w;
         auto lines = pay::paymentLines(id, payment);
         pay::spreadAmountChange(lines, 20000);
         return pay::savePendingPayment(p, lines, &w) ? std::string() : w;
       }},
      {"a pending payment deleted", [payment](PayableState&) {
         std::string w;
         return pay::deletePendingPayment(payment, &w) ? std::string() : w;
       }},
      {"the invoice voided", [id](PayableState& t) {
         const twkap::PostingResult r = t.voidInvoice(id);
         return r.posted ? std::string() : "refused: " + r.problem;
       }},
  };
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.name);
    const std::string refusal = w.write(*this);
    EXPECT_FALSE(refusal.empty());
    if (std::string(w.name) != "the invoice voided") {
      EXPECT_NE(refusal.find("check run in progress"), std::string::npos) << refusal;
    }
    ASSERT_EQ(pending(id).size(), 1u);
    EXPECT_EQ(cents(pending(id)[0].AmountPaid), 30000);
    EXPECT_GE(pending(id)[0].Posted, 11u) << "still in Bob's check";
    EXPECT_EQ(stored(id).HoldPayment, 0);
  }
  ::kill(bob, SIGKILL);
  exitCode(bob);
  stop.pid = 0;
  EXPECT_TRUE(pay::deselectInvoice(id, &why)) << why;
  EXPECT_TRUE(pending(id).empty());
  booksAgree("the run's station gone");
}

// Two stations selecting at once: a selection that meets the other station's rows says that the
// invoice is in use at another station and to try again, never a bare file error; on a file company
// the second waits for the first and then selects.
TEST_F(PayableState, ASelectionMeetingAnotherStationsLockSaysSoAndToTryAgain) {
  const uint32_t mine = posted({}, {{11000}});
  const uint32_t bobs = posted({.vendor = 2}, {{22000}});
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t bob = station([&] {
    // Bob's selection of another invoice, inside a unit of work his station keeps open a moment
    Script quiet;
    WorkUnit unit(db::Database::current(), 5);
    if (!unit.ok()) return 11;
    if (!pay::selectInvoice(quiet, bobs, {}).done) return 12;
    char c = 'r';
    if (::write(ready[1], &c, 1) != 1) return 13;
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    return unit.commit() ? 0 : 14;
  });
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::close(ready[0]);
  ::close(ready[1]);
  shown.clear();
  const pay::Selected s = pay::selectInvoice(script, mine, {});
  EXPECT_EQ(exitCode(bob), 0);
  for (const auto& m : shown) EXPECT_EQ(m.text.find("Error Inserting"), std::string::npos) << m.text;
  if (!s.done) {
    EXPECT_NE(s.problem.find("is in use at another station"), std::string::npos) << s.problem;
    EXPECT_NE(s.problem.find("try again"), std::string::npos) << s.problem;
    EXPECT_TRUE(pending(mine).empty());
    EXPECT_TRUE(pay::selectInvoice(script, mine, {}).done) << "the second try selects it";
  }
  EXPECT_EQ(cents(stored(mine).PendingPayments), 11000);
  EXPECT_EQ(cents(stored(bobs).PendingPayments), 22000);
  std::string printProblem;
  ASSERT_TRUE(checkRun(&printProblem).posted) << printProblem;
  sqlBooksAgree(path(), "both selections paid");

  // Select All and Deselect All while another station holds the company file (on a server a unit
  // holds rows, not the file): nothing is written, and the user is told the invoices are in use.
  if (db::Database::current()->isServer()) return;
  const uint32_t more = posted({}, {{5000}}), chosen = posted({}, {{6000}});
  ASSERT_TRUE(pay::selectInvoice(script, chosen, {}).done);
  {
    twk_test::FileHeldElsewhere other(path());
    ASSERT_TRUE(other.held());
    const pay::SelectAllReport all = pay::selectAll(script, {more}, {});
    std::string said;
    for (const auto& [text, title] : all.messages()) said += title + ": " + text + "\n";
    EXPECT_NE(said.find("Invoices In Use: The invoices are in use at another station; nothing was selected."), std::string::npos) << said;
    EXPECT_EQ(all.selected, 0);
    std::string why;
    EXPECT_FALSE(pay::deselectAll({chosen}, &why));
    EXPECT_NE(why.find("The invoices are in use at another station; nothing was cleared."), std::string::npos) << why;
    why.clear();
    EXPECT_FALSE(pay::deselectInvoice(chosen, &why));
    EXPECT_NE(why.find("The invoice is in use at another station; it was not cleared."), std::string::npos) << why;
    APInvRecord form = stored(more);
    const APInvRecord opened = form;
    form.HoldPayment = 1;
    form.HoldReason = "lien waiver";
    std::string message, title;
    EXPECT_FALSE(pay::saveSelectItems(form, opened, &message, &title));
    EXPECT_NE(message.find("Saving APInv"), std::string::npos) << message;
    EXPECT_TRUE(other.release()) << "the other station";
  }
  EXPECT_TRUE(pending(more).empty());
  EXPECT_EQ(cents(stored(more).PendingPayments), 0);
  EXPECT_EQ(stored(more).HoldPayment, 0);
  EXPECT_EQ(cents(stored(chosen).PendingPayments), 6000);
}

// A subcontract paid all but its retention. Bob opens the retention form on its contract while Ann
// selects the retention for payment by hand check. Whichever saves second is refused, whatever the
// other's window showed, and the retention is billed once: Ann's selection after Bob's release is
// saved finds the retention reserved by it; Bob's release after Ann's selection finds it selected.
// Two processes on one company, on a file company and on a server company alike.
TEST_F(PayableState, RetentionReleasedAtAnotherStationIsNotPaidTwice) {
  for (const bool releaseFirst : {true, false}) {
    SCOPED_TRACE(releaseFirst ? "Bob's release saved first" : "Ann's selection saved first");
    const uint32_t id = contract();
    selectByHandCheck(id, "H" + std::to_string(id), kToday);
    postHandPayments(kToday);
    ASSERT_EQ(payableCents(stored(id)), 0) << "only the retention is owed";
    ASSERT_EQ(retentionHeldCents(stored(id)), 1000);
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    auto signal = [](int fd) { char c = 'r'; return ::write(fd, &c, 1) == 1; };
    auto await = [](int fd) { char c = 0; return ::read(fd, &c, 1) == 1; };
    const pid_t bob = station([&] {
      // Bob's retention form: the contract chosen, the retention its invoices hold read
      const APInvRecord held = stored(id);
      const twkap::invoices::Contract c{held.JobID.str(), held.CostCode.str(), held.ChangeOrderID, held.VendorID};
      std::vector<twkap::invoices::ReleaseLine> lines = twkap::invoices::buildReleaseLines(c, {});
      if (!releaseFirst && (!signal(ready[1]) || !await(go[0]))) return 11;
      // OK: the release of 10.00 saved as the form saves it
      db::Buffer<APInvBRecord> nb("APInvB");
      db::Access<APInvBRecord> na(nb);
      na.Open();
      if (na.TryPrimeAutoInc() != db::Level::Benign) return 12;
      APInvBRecord r;
      r.InvoiceID = nb.InvoiceID;
      r.BatchNo = std::to_string(entryBatch());
      r.Type = "R";
      r.PayStatusFlag = "O";
      r.InvoiceDate = kToday;
      r.InvoiceNo = "BOB-" + std::to_string(id);
      r.JobID = c.jobId;
      r.CostCode = c.costCode;
      r.VendorID = c.vendorId;
      const rt::Decimal amount = centsAmount(1000);
      twkap::invoices::spreadRelease(lines, amount, 1);
      twkap::invoices::approveRelease(r, amount);
      if (twkap::invoices::checkRetentionForSave(answers, r, amount, twkap::invoices::sumReleased(lines)) !=
          twkap::invoices::RetentionField::None)
        return 13;
      if (!twkap::invoices::saveRetentionInvoice(answers, r, true, {}, lines)) return 14;
      if (releaseFirst && (!signal(ready[1]) || !await(go[0]))) return 15;
      return postBatch().posted ? 0 : 20;
    });
    ASSERT_TRUE(await(ready[0]));
    // Ann's retention-only payment by hand check, as the pending payment form saves it
    APInvPmtRecord p;
    p.InvoiceID = id;
    p.RetentionPaid = centsAmount(1000);
    p.HandCheck = 1;
    p.CheckNo = "R" + std::to_string(id);
    p.PaidDate = kToday;
    p.CheckingAccount = "1000";
    auto payLines = twkap::payments::paymentLines(id, 0);
    twkap::payments::spreadAmountChange(payLines, 0);
    std::string why;
    const bool selected = twkap::payments::savePendingPayment(p, payLines, &why);
    ASSERT_TRUE(signal(go[1]));
    if (releaseFirst) {
      EXPECT_FALSE(selected) << "Ann's selection of the retention Bob's release holds is refused";
      EXPECT_FALSE(why.empty());
      ASSERT_EQ(exitCode(bob), 0) << "Bob's release is posted";
      EXPECT_TRUE(pending(id).empty());
    } else {
      ASSERT_TRUE(selected) << why;
      EXPECT_EQ(exitCode(bob), 14) << "Bob's release of the selected retention is not saved";
      const twkap::checks::RunCompletion run = postHandPaymentsAlone(kToday);
      ASSERT_TRUE(run.posted) << run.problem;
    }
    for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
    EXPECT_EQ(cents(stored(id).RetentionBillingsApplied), 1000) << "the retention is billed once";
    EXPECT_GE(retentionHeldCents(stored(id)), 0);
    booksAgree("the retention paid at one station");
    sqlBooksAgree(path(), "the retention paid at one station");
  }
}

// A list's action takes the invoice as the list showed it (its record and the row's stamp then):
// after the list read it, another station's routine selects it by hand check, pays part of it,
// selects it for the check run or holds it, or does so while the action's own question is asked;
// the action is refused inside its unit of work, naming the invoice and what it holds now, and the
// other station's work stays as it was saved. A selection the list showed is selected anew by
// Select: its pending payments are replaced.
TEST_F(PayableState, AListsActionTakesTheInvoiceAsTheListShowedIt) {
  {   // the vendor form's holds need the vendor-change right
    db::Buffer<twkap::UserFileRecord> u("UserFile");
    db::Access<twkap::UserFileRecord> a(u);
    u.UserID = UserID.str();
    ASSERT_EQ(a.Fetch(twkap::UserFileRecord::KeyUserID), db::Level::Benign);
    u.ChangeVendors = 1;
    ASSERT_EQ(a.Update(), db::Level::Benign);
  }
  // contracts of which only the retention is owed, their open amounts paid first
  std::vector<uint32_t> retained;
  for (int n = 0; n < 7; ++n) {
    retained.push_back(contract());
    selectByHandCheck(retained.back(), "H" + std::to_string(retained.back()), kToday);
  }
  postHandPayments(kToday);
  auto shownNow = [](uint32_t id) {
    twkap::ShownInvoice s;
    EXPECT_TRUE(twkap::readRecord("APInv", APInvRecord::KeyInvoiceID, [&](auto& b) { b.InvoiceID = id; }, s.rec, &s.read));
    return s;
  };
  // the invoice's hold and pending fields, and its unposted payments
  auto state = [&](uint32_t id) {
    const APInvRecord i = stored(id);
    std::string t = std::to_string(i.HoldPayment) + " " + std::to_string(cents(i.PendingPayments)) + " " +
                    std::to_string(cents(i.RetentionToBePosted)) + " " + rt::clip(i.PendingHandCheck.str()) + " /";
    for (const auto& p : pending(id))
      t += " " + std::to_string(p.HandCheck) + ":" + rt::clip(p.CheckNo.str()) + ":" + std::to_string(cents(p.AmountPaid));
    return t;
  };
  struct Work {
    const char* name;
    const char* says;   // what the refusal names
    std::function<void(PayableState&, uint32_t)> make;
  };
  const Work works[] = {
      {"a hand check", "by hand check 5", [](PayableState& t, uint32_t id) { t.selectByHandCheck(id, "5" + std::to_string(id), kToday); }},
      {"a partial payment", "in part", [](PayableState& t, uint32_t id) {
         std::string why;
         // part of what is open, or of the retention where nothing else is
         const bool retentionOnly = payableCents(stored(id)) == 0;
         ASSERT_TRUE(t.savePayment(id, retentionOnly ? 0 : 10000, why, 0, retentionOnly ? 500 : 0)) << why;
       }},
      {"a selection", "by the check run", [](PayableState& t, uint32_t id) { ASSERT_TRUE(t.select(id).done); }},
      {"a hold", "on payment hold (lien waiver)", [](PayableState&, uint32_t id) { ASSERT_TRUE(pay::setHold(id, true, "lien waiver")); }},
      {"an EFT selection", "by EFT", [](PayableState& t, uint32_t id) {
         // the vendor has its bank record only while it is selected so
         const uint32_t vendor = stored(id).VendorID;
         bankAccount(vendor);
         pay::PayValues eft;
         eft.kind = pay::Eft;
         const pay::Selected s = payableCents(stored(id)) == 0 ? pay::selectRetention(t.script, id, eft) : pay::selectInvoice(t.script, id, eft);
         db::Buffer<PRDDepRecord> d("PRDDep");
         db::Access<PRDDepRecord> a(d);
         d.RecordID = 200 + vendor;
         ASSERT_EQ(a.Fetch(PRDDepRecord::KeyRecordID), db::Level::Benign);
         ASSERT_EQ(a.Delete(), db::Level::Benign);
         ASSERT_TRUE(s.done) << s.problem;
       }},
  };
  struct Action {
    const char* name;
    std::function<std::string(PayableState&, const twkap::ShownInvoice&)> act;   // the refusal ("" when written)
    bool namesTheChange = true;   // the refusal names the invoice and what was changed (else the record)
  };
  const Action actions[] = {
      {"Select", [](PayableState& t, const twkap::ShownInvoice& s) {
         const pay::Selected r = pay::selectInvoice(t.script, s, {});
         EXPECT_EQ(r.changed, !r.done && r.problem.find("another station") != std::string::npos);
         return r.done ? std::string() : r.problem;
       }},
      {"Select Retention", [](PayableState& t, const twkap::ShownInvoice& s) {
         const pay::Selected r = pay::selectRetention(t.script, s, {});
         return r.done ? std::string() : r.problem;
       }},
      {"Select All", [](PayableState& t, const twkap::ShownInvoice& s) {
         const pay::SelectAllReport r = pay::selectAllAsShown(t.script, {s}, {});
         if (!r.changed.empty()) {
           EXPECT_NE(pay::changedElsewhereMessage(r.changed).find(r.changed[0]), std::string::npos);
           return r.changed[0];
         }
         return r.selected ? std::string() : std::string("(nothing said)");
       }},
      {"Deselect", [](PayableState&, const twkap::ShownInvoice& s) {
         std::string why;
         return pay::deselectInvoice(s.rec, s.read, &why) ? std::string() : why;
       },
       false},
      {"Deselect All", [](PayableState&, const twkap::ShownInvoice& s) {
         std::string why;
         std::vector<std::string> changed;
         const bool done = pay::deselectAllAsShown({s}, &why, &changed);
         return !changed.empty() ? changed[0] : done ? std::string() : why;
       }},
      {"Hold", [](PayableState&, const twkap::ShownInvoice& s) {
         std::string why;
         return pay::setHold(s, true, "A's reason", &why) ? std::string() : why;
       }},
      {"Release", [](PayableState&, const twkap::ShownInvoice& s) {
         std::string why;
         return pay::setHold(s, false, "", &why) ? std::string() : why;
       }},
      {"the vendor form's Place Hold", [](PayableState&, const twkap::ShownInvoice& s) {
         std::string why;
         return twkap::placeInvoiceHold(s, "A's reason", UserID.str(), &why) ? std::string() : why;
       }},
      {"the vendor form's Release Hold", [](PayableState&, const twkap::ShownInvoice& s) {
         std::string why;
         return twkap::releaseInvoiceHold(s, UserID.str(), &why) ? std::string() : why;
       }},
  };
  for (const Work& w : works) {
    for (const Action& a : actions) {
      SCOPED_TRACE(std::string(w.name) + " at another station, then " + a.name);
      const bool retention = std::string(a.name) == "Select Retention";
      // a contract of which only retention is owed, for the retention; else an open invoice
      const uint32_t id = retention ? retained[&w - works] : posted({}, {{20000}});
      const twkap::ShownInvoice shown = shownNow(id);
      ASSERT_NO_FATAL_FAILURE(w.make(*this, id));
      const std::string saved = state(id);
      const std::string refusal = a.act(*this, shown);
      EXPECT_NE(refusal.find("another station"), std::string::npos) << "refused with: " << refusal;
      if (!a.namesTheChange) {
        EXPECT_NE(refusal.find("(InvoiceID " + std::to_string(id) + ")"), std::string::npos) << "the record is not named: " << refusal;
      } else {
        EXPECT_NE(refusal.find(rt::clip(shown.rec.InvoiceNo.str())), std::string::npos) << "the invoice is not named: " << refusal;
      }
      // (the retention of a contract paid by a posted hand check: its selection by EFT is named so too)
      if (a.namesTheChange && (!retention || std::string(w.name) == "a hold" || std::string(w.name) == "an EFT selection")) {
        EXPECT_NE(refusal.find(w.says), std::string::npos) << "what changed is not named: " << refusal;
      }
      EXPECT_EQ(state(id), saved) << "the other station's work is not as it saved it";
    }
  }
  // Select on a selection its list showed: selected anew, its hand check replaced by the check run
  const uint32_t id = posted({}, {{20000}});
  selectByHandCheck(id, "7" + std::to_string(id), kToday);
  const pay::Selected again = pay::selectInvoice(script, shownNow(id), {});
  ASSERT_TRUE(again.done) << again.problem;
  ASSERT_EQ(pending(id).size(), 1u);
  EXPECT_EQ(pending(id)[0].HandCheck, 0);
  EXPECT_EQ(rt::clip(pending(id)[0].CheckNo.str()), "");
  EXPECT_EQ(cents(pending(id)[0].AmountPaid), 20000);
  // Deselect of the selection its list showed: cleared
  std::string cleared;
  EXPECT_TRUE(pay::deselectInvoice(shownNow(id).rec, shownNow(id).read, &cleared)) << cleared;
  EXPECT_TRUE(pending(id).empty());
  EXPECT_EQ(cents(stored(id).PendingPayments), 0);
  {   // what another station left on the invoice is said as it is, with the amount now selected
    struct Since {
      const char* name;
      uint32_t id;
      std::function<void(uint32_t)> before, make;   // before the list reads it; after
      const char* says;
    };
    std::string why;
    APInvRecord gone;   // the invoice taken off the file, put back once refused
    const Since since[] = {
        {"a selection cleared", posted({}, {{20000}}), [&](uint32_t i) { ASSERT_TRUE(select(i).done); },
         [](uint32_t i) { ASSERT_TRUE(pay::deselectInvoice(i)); }, "its selection for payment was cleared"},
        {"two partial payments", posted({}, {{20000}}), nullptr,
         [&](uint32_t i) {
           ASSERT_TRUE(savePayment(i, 5000, why)) << why;
           ASSERT_TRUE(savePayment(i, 4000, why)) << why;
         },
         "it is now selected for payment in part by 2 partial payments ($90.00)"},
        {"a retention selected", retained[5], nullptr, [&](uint32_t i) { ASSERT_TRUE(pay::selectRetention(script, i, {}).done); },
         "it is now selected for payment by the check run ($10.00)"},
        {"a card payment", posted({}, {{20000}}), nullptr,
         [&](uint32_t i) {
           pay::PayValues card;
           card.kind = pay::Card;
           card.handCheckNumber = "Card";
           card.handCheckDate = kToday;
           card.handCheckAccount = "1000";
           ASSERT_TRUE(pay::selectInvoice(script, i, card).done);
         },
         "it is now selected for payment by credit card ($200.00)"},
        {"a hold released", posted({}, {{20000}}), [](uint32_t i) { ASSERT_TRUE(pay::setHold(i, true, "lien waiver")); },
         [](uint32_t i) { ASSERT_TRUE(pay::setHold(i, false, "")); }, "showed it: its payment hold was released."},
        {"paid in full", posted({}, {{20000}}), nullptr, [&](uint32_t i) { paidBefore(i, 20000, {{20000}}); },
         "was changed at another station after this list showed it: it is now paid."},
        {"part paid", posted({}, {{20000}}), nullptr, [&](uint32_t i) { paidBefore(i, 5000, {{20000}}); },
         "showed it: a payment of $50.00 was posted."},
        {"paid again", posted({}, {{20000}}), [&](uint32_t i) { paidBefore(i, 5000, {{20000}}); },
         [&](uint32_t i) {   // by a check of its own
           auto shares = pay::paymentLines(i, 0);
           pay::spreadAmountChange(shares, 3000);
           APInvPmtRecord p;
           p.InvoiceID = i;
           p.AmountPaid = centsAmount(3000);
           p.HandCheck = 1;
           p.CheckNo = "J" + std::to_string(i);
           p.PaidDate = kToday;
           p.CheckingAccount = "1000";
           ASSERT_TRUE(pay::savePendingPayment(p, shares, &why)) << why;
           postHandPaymentsAlone(kToday);
         },
         "showed it: a payment of $30.00 was posted."},
        {"selected and cleared again", posted({}, {{20000}}), nullptr,
         [&](uint32_t i) {
           ASSERT_TRUE(select(i).done);
           ASSERT_TRUE(pay::deselectInvoice(i));
         },
         "showed it: it was changed there."},
        {"part paid and held", posted({}, {{20000}}), nullptr,
         [&](uint32_t i) {
           paidBefore(i, 5000, {{20000}});
           ASSERT_TRUE(pay::setHold(i, true, "lien waiver"));
         },
         "showed it: a payment of $50.00 was posted; it is now on payment hold (lien waiver)."},
        {"deleted", posted({}, {{20000}}), nullptr,
         [&](uint32_t i) {   // no routine here deletes a posted invoice: it is taken off the file as such
           gone = stored(i);
           db::Buffer<APInvRecord> b("APInv");
           db::Access<APInvRecord> a(b);
           b.InvoiceID = i;
           ASSERT_EQ(a.Fetch(APInvRecord::KeyInvoiceID), db::Level::Benign);
           ASSERT_EQ(a.Delete(), db::Level::Benign);
         },
         "Vendor 1 was deleted at another station after this list showed it.|The hold was not placed."},
    };
    for (const Since& c : since) {
      SCOPED_TRACE(c.name);
      if (c.before) c.before(c.id);
      const twkap::ShownInvoice shown = shownNow(c.id);
      c.make(c.id);
      EXPECT_FALSE(pay::setHold(shown, true, "A's reason", &why));
      EXPECT_NE(why.find(c.says), std::string::npos) << why;
    }
    put("APInv", gone);
  }

  // Another station's hand check while the selection's own question (the vendor's co-payee) is
  // asked: refused where the selection is written.
  vendor(1, [](APVendorRecord& v) { v.CoPayeeRequired = 1; });
  struct DuringQuestion : Script {
    std::function<void()> meanwhile;
    uint32_t coPayee(uint32_t vendorId, uint32_t suggested) override {
      if (meanwhile) std::exchange(meanwhile, nullptr)();
      return Script::coPayee(vendorId, suggested);
    }
  };
  const std::pair<const char*, std::function<std::string(DuringQuestion&, const twkap::ShownInvoice&)>> asking[] = {
      {"Select", [](DuringQuestion& q, const twkap::ShownInvoice& s) { return pay::selectInvoice(q, s, {}).problem; }},
      {"Select Retention", [](DuringQuestion& q, const twkap::ShownInvoice& s) { return pay::selectRetention(q, s, {}).problem; }},
      {"Select All", [](DuringQuestion& q, const twkap::ShownInvoice& s) {
         const pay::SelectAllReport r = pay::selectAllAsShown(q, {s}, {});
         return r.changed.empty() ? std::string() : r.changed[0];
       }},
  };
  for (const auto& [name, act] : asking) {
    SCOPED_TRACE(std::string("a hand check at another station while ") + name + " asks");
    const bool retention = std::string(name) == "Select Retention";
    const uint32_t id = retention ? retained.back() : posted({}, {{30000}});
    DuringQuestion q;
    q.answers = {1, 2};   // Yes, a co-payee; then none is chosen
    q.meanwhile = [&] {
      pay::PayValues v;
      v.kind = pay::HandCheck;
      v.handCheckNumber = "6001" + std::to_string(id);
      v.handCheckDate = kToday;
      v.handCheckAccount = "1000";
      Script other;
      const pay::Selected s = retention ? pay::selectRetention(other, id, v) : pay::selectInvoice(other, id, v);
      EXPECT_TRUE(s.done) << s.problem;
    };
    const twkap::ShownInvoice shown = shownNow(id);
    const std::string refusal = act(q, shown);
    EXPECT_FALSE(q.meanwhile) << "the question was not asked";
    EXPECT_NE(refusal.find("another station"), std::string::npos) << "refused with: " << refusal;
    EXPECT_NE(refusal.find("by hand check 6001"), std::string::npos) << refusal;
    const std::string kept = state(id);
    EXPECT_NE(kept.find("/ 1:6001"), std::string::npos) << "the other station's hand check is not kept alone: " << kept;
    EXPECT_EQ(kept.find(" 0:"), std::string::npos) << "a check-run payment was recorded: " << kept;
  }
  {   // an invoice another station changed before Select All began is left unasked about
    const uint32_t id = posted({}, {{40000}});
    const twkap::ShownInvoice shown = shownNow(id);
    selectByHandCheck(id, "8" + std::to_string(id), kToday);
    Script q;
    const pay::SelectAllReport r = pay::selectAllAsShown(q, {shown}, {});
    EXPECT_EQ(r.changed.size(), 1u);
    EXPECT_TRUE(q.asked.empty()) << "asked about an invoice it leaves: " << q.asked.front();
  }
  booksAgree("the refused actions");
  sqlBooksAgree(path(), "the refused actions");
}

}  // namespace
}  // namespace payments_test
