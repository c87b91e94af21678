// Select All over a range (what it skips and says), voids that put back exactly what a payment
// took, and two processes selecting the same invoice.
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "failures.h"
#include "fixture.h"
#include "records.h"
#include "sql_books.h"
#include "twkap/lien_waivers/lien_rules.h"
#include "twkap/shared/invoice_amounts.h"

namespace payments_test {
namespace {

class SelectAll : public PayCompany {};

TEST_F(SelectAll, SkipsHoldsDisputesAndUninsuredVendorsAndSaysSo) {
  vendor(2, [&](APVendorRecord& v) {
    v.WarnInvoice = 1;
    v.WCompFile = 1;
    v.WCompExpire = kToday - 3;   // expired workers' compensation
  });
  vendor(3, [&](APVendorRecord& v) { v.LiabCompliance = "N"; });
  vendor(1, [&](APVendorRecord& v) {
    v.WarnAdvance = 1;
    v.WCompFile = 1;
    v.WCompExpire = kToday + 10;   // expires within 30 days: selected, and named
  });
  const uint32_t ok1 = posted({}, {{1000}});
  const uint32_t held = posted({.hold = 1}, {{2000}});
  const uint32_t disputed = posted({.disputed = 500, .number = "DISPUTED-INVOICE-NO-1234"}, {{3000}});   // named by its first 20
  const uint32_t expired1 = posted({.vendor = 2}, {{4000}});
  const uint32_t expired2 = posted({.vendor = 2}, {{4500}});
  const uint32_t noncompliant = posted({.vendor = 3}, {{5000}});
  const uint32_t ok2 = posted({.discount = 100, .discountExpires = kToday + 10}, {{6000}});
  const uint32_t outside = posted({}, {{7000}});   // outside the range
  // only retention open: nothing of the open amount to select (the retention is selected on its own)
  const uint32_t retentionOnly = posted({.approved = 10000, .retention = 1000, .paid = 9000, .type = "G"}, {{10000}});

  pay::SelectAllReport r = pay::selectAll(script, {ok1, held, disputed, expired1, expired2, noncompliant, ok2}, {});
  EXPECT_EQ(r.selected, 2);
  EXPECT_EQ(r.held, 1);
  ASSERT_EQ(r.warnedVendors.size(), 1u);   // once, with two of its invoices selected
  EXPECT_EQ(r.warnedVendors[0].first, 1u);
  EXPECT_EQ(r.warnedVendors[0].second, "Workers Comp Insurance for Vendor 1 will expire 06/25/26");
  ASSERT_EQ(r.disputed.size(), 1u);
  EXPECT_EQ(r.disputed[0].amount, 500);
  EXPECT_EQ(r.disputed[0].invoiceNo, "DISPUTED-INVOICE-NO-");
  ASSERT_EQ(r.skippedVendors.size(), 2u);   // one line a vendor, even with two invoices
  EXPECT_EQ(r.skippedVendors[0].second, "Workers Comp Insurance for Vendor 2 expired 06/12/26");
  EXPECT_EQ(r.skippedVendors[1].second, "General Liability Insurance for Vendor 3 is non-compliant");

  for (uint32_t id : {held, disputed, expired1, expired2, noncompliant, outside}) EXPECT_TRUE(pending(id).empty()) << id;
  pay::selectAll(script, {retentionOnly}, {});
  EXPECT_TRUE(pending(retentionOnly).empty()) << "no payment of 0.00";
  EXPECT_EQ(raw(stored(ok1).PendingPayments.value()), 1000);
  EXPECT_EQ(raw(stored(ok2).PendingPayments.value()), 5900);

  const auto msgs = r.messages();
  ASSERT_EQ(msgs.size(), 3u);
  EXPECT_NE(msgs[2].first.find("who have insurance which will expire within the next 30 days"), std::string::npos) << msgs[2].first;
  EXPECT_NE(msgs[2].first.find("Vendor 1 will expire 06/25/26"), std::string::npos) << msgs[2].first;
  EXPECT_EQ(msgs[0].second, "Invoice With Disputed Amount Was Skipped");
  EXPECT_NE(msgs[0].first.find("disputed amount of 5.00"), std::string::npos);
  EXPECT_NE(msgs[0].first.find("Invoice number DISPUTED-INVOICE-NO- from Vendor 1 "), std::string::npos) << msgs[0].first;
  EXPECT_EQ(msgs[1].second, "Invoices Were Skipped");
  EXPECT_NE(msgs[1].first.find("Vendor 2"), std::string::npos);

  ASSERT_TRUE(pay::deselectAll({ok1, ok2}));
  EXPECT_TRUE(pending(ok1).empty());
  EXPECT_TRUE(pending(ok2).empty());
  EXPECT_EQ(raw(stored(ok2).DiscountToBePosted.value()), 0);

  // paid electronically (EFT or a check with pre-notification), a vendor with no bank details for it
  // is passed over and named
  for (uint8_t kind : {uint8_t(pay::Eft), uint8_t(pay::EftPreNote)}) {
    SCOPED_TRACE(int(kind));
    pay::PayValues eft;
    eft.kind = kind;
    const pay::SelectAllReport e = pay::selectAll(script, {ok1}, eft);
    EXPECT_EQ(e.selected, 0);
    ASSERT_EQ(e.skippedVendors.size(), 1u);
    EXPECT_EQ(e.skippedVendors[0].first, 1u);
    EXPECT_EQ(e.skippedVendors[0].second.rfind("Vendor 1 has no bank account for electronic payments.", 0), 0u);
    EXPECT_TRUE(pending(ok1).empty());
    // nor is the retention of its invoice selected on its own
    const pay::Selected ret = pay::selectRetention(script, retentionOnly, eft);
    EXPECT_FALSE(ret.done);
    EXPECT_EQ(ret.problem.rfind("Vendor 1 has no bank account for electronic payments.", 0), 0u) << ret.problem;
    EXPECT_TRUE(pending(retentionOnly).empty());
  }
}

// Deselect All clears the listed invoices whatever they were selected by, leaves an invoice the
// list does not show as it was, and removes payments left without an invoice.
TEST_F(SelectAll, DeselectAllClearsTheListedInvoicesAndPaymentsOfNoInvoice) {
  const uint32_t byRun = posted({}, {{1000}});
  const uint32_t byHand = posted({.vendor = 2}, {{2000}});
  const uint32_t hidden = posted({.vendor = 3}, {{3000}});
  pay::PayValues hand;
  hand.kind = pay::HandCheck;
  hand.handCheckNumber = "2001";
  hand.handCheckDate = kToday;
  hand.handCheckAccount = "1000";
  ASSERT_TRUE(pay::selectInvoice(script, byRun, {}).done);
  ASSERT_TRUE(pay::selectInvoice(script, byHand, hand).done);
  ASSERT_TRUE(pay::selectInvoice(script, hidden, {}).done);
  // A payment of no invoice, written by hand: every routine that saves a payment reads its invoice
  // first, and none removes a posted invoice (a void keeps it, marked void).
  APInvPmtRecord orphan;
  orphan.RecordID = 90001;
  orphan.AmountPaid = centsAmount(500);
  put("APInvPmt", orphan);

  ASSERT_TRUE(pay::deselectAll({byRun, byHand}));
  for (uint32_t id : {byRun, byHand}) {
    EXPECT_TRUE(pending(id).empty()) << id;
    EXPECT_EQ(pay::selectedAmount(stored(id)), 0) << id;
    EXPECT_EQ(stored(id).PendingHandCheck.str(), "") << id;
  }
  EXPECT_EQ(pending(hidden).size(), 1u);
  EXPECT_EQ(raw(stored(hidden).PendingPayments.value()), 3000);
  for (const auto& p : all<APInvPmtRecord>("APInvPmt")) EXPECT_NE(p.InvoiceID, 0u) << p.RecordID;
}

TEST_F(SelectAll, CoPayeeQuestionIsAskedOnceAVendor) {
  vendor(1, [](APVendorRecord& v) {
    v.CoPayeeRequired = 1;
    v.CoPayeeVendorID = 3;
  });
  const uint32_t a = posted({}, {{1000}}), b = posted({}, {{2000}});
  const uint32_t other = posted({.vendor = 2}, {{3000}});   // a vendor that requires none
  script.answers = {1};
  pay::SelectAllReport r = pay::selectAll(script, {a, other, b}, {});
  EXPECT_EQ(r.selected, 3);
  EXPECT_EQ(script.asked.size(), 1u);
  EXPECT_EQ(pending(a).at(0).CoPayee, 3u);
  EXPECT_EQ(pending(b).at(0).CoPayee, 3u);
  EXPECT_EQ(pending(other).at(0).CoPayee, 0u) << "the answer is vendor 1's alone";
  EXPECT_EQ(stored(other).PendingCoPayee, 0u);
}

// An invoice whose lines do not add up to it is left with nothing selected, whether it had a selection
// before or not, while the others of the Select All are selected.
TEST_F(SelectAll, AnInvoiceWhoseLinesDoNotAddUpIsLeftWithNothingSelected) {
  const uint32_t before = posted({}, {{1000}, {2000}});
  const uint32_t fresh = posted({.approved = 5000, .byHand = true}, {{4000}});
  const uint32_t good = posted({}, {{3000}});
  ASSERT_EQ(pay::selectAll(script, {before}, {}).selected, 1);
  ASSERT_FALSE(pending(before).empty());
  // one paid in part through the pending payment form, its payment held on its line as typed
  const uint32_t byForm = posted({.approved = 5000, .byHand = true}, {{4000}});
  {
    APInvPmtRecord part;
    part.InvoiceID = byForm;
    part.AmountPaid = centsAmount(1000);
    auto lines = pay::paymentLines(byForm, 0);
    pay::spreadAmountChange(lines, 1000);
    std::string why;
    ASSERT_TRUE(pay::savePendingPayment(part, lines, &why)) << why;
    ASSERT_EQ(raw(stored(byForm).PendingPayments.value()), 1000);
  }
  {
    // by hand: no entry or posting leaves a line apart from its invoice
    db::Buffer<APDetailRecord> d("APDetail");
    db::Access<APDetailRecord> a(d);
    d.InvoiceID = before;
    a.SetRange(APDetailRecord::KeyInvoiceID, 1);
    ASSERT_EQ(a.TryNext(), db::Level::Benign);
    d.TotalAmount = centsAmount(1500);
    ASSERT_EQ(a.Update(), db::Level::Benign);
  }
  const pay::SelectAllReport r = pay::selectAll(script, {before, fresh, byForm, good}, {});
  EXPECT_TRUE(r.mismatch);
  EXPECT_EQ(r.selectedIds, std::vector<uint32_t>{good});
  for (uint32_t id : {before, fresh, byForm}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(pending(id).empty());
    const APInvRecord inv = stored(id);
    EXPECT_EQ(raw(inv.PendingPayments.value()), 0);
    EXPECT_EQ(raw(inv.DiscountToBePosted.value()), 0);
    EXPECT_EQ(inv.PendingHandCheck.str(), "");
    for (const auto& l : all<APDetailRecord>("APDetail"))
      if (l.InvoiceID == id) {
        EXPECT_EQ(raw(l.PendingPayments.value()), 0) << "line " << l.DetailID;
      }
  }
  long long selected = 0;
  for (const auto& p : pending(good)) selected += raw(p.AmountPaid.value());
  EXPECT_EQ(selected, 3000);
  // an invoice of a vendor paid with a co-payee, whose lines do not add up: its lines are left as
  // they were, without the co-payee of a selection that was not made
  vendor(2, [](APVendorRecord& v) {
    v.CoPayeeRequired = 1;
    v.CoPayeeVendorID = 3;
  });
  const uint32_t ofCoPayee = posted({.approved = 5000, .vendor = 2, .byHand = true}, {{4000}});
  script.answers = {1};   // "&Yes" to the co-payee question
  EXPECT_TRUE(pay::selectInvoice(script, ofCoPayee, {}).mismatch);
  EXPECT_TRUE(pending(ofCoPayee).empty());
  for (const auto& l : all<APDetailRecord>("APDetail"))
    if (l.InvoiceID == ofCoPayee) {
      EXPECT_EQ(l.CoPayee, 0u) << "line " << l.DetailID;
      EXPECT_EQ(raw(l.PendingPayments.value()), 0) << "line " << l.DetailID;
    }
}

// ---- voids ------------------------------------------------------------------------------------------

class Voids : public PayCompany {
 public:
  // The invoice selected as paid by hand check `check` of account 1000, dated today.
  pay::Selected paidByHandCheck(uint32_t invoiceId, const std::string& check) {
    pay::PayValues by;
    by.kind = pay::HandCheck;
    by.handCheckNumber = check;
    by.handCheckDate = kToday;
    by.handCheckAccount = "1000";
    script.answers = {1};
    return pay::selectInvoice(script, invoiceId, by);
  }
  // Opens ("O") or closes ("C") a fiscal period of the ledger.
  static void setPeriod(uint16_t period, const char* status) {
    db::Buffer<GLFiscalRecord> f("GLFiscal");
    db::Access<GLFiscalRecord> a(f);
    f.FiscalPeriod = period;
    ASSERT_EQ(a.Fetch(GLFiscalRecord::KeyFiscalPeriodUp), db::Level::Benign);
    f.Status = status;
    ASSERT_EQ(a.Update(), db::Level::Benign);
  }
  struct Snapshot {
    long long open, balance, payments;
    long journal;
    bool operator==(const Snapshot&) const = default;
  };
  Snapshot now(uint32_t invoiceId, uint32_t vendorId) {
    Snapshot s{};
    const APInvRecord inv = stored(invoiceId);
    s.open = payablesOpenCents(inv);
    s.payments = raw(inv.Payments.value());
    for (const auto& v : all<APVendorRecord>("APVendor"))
      if (v.VendorID == vendorId) s.balance = raw(v.CurrentBalance.value());
    s.journal = count<GLTransRecord>("GLTrans");
    return s;
  }
  // A trade invoice of one G/L line entered in a batch of its own and posted.
  uint32_t postOne(uint32_t vendorId, long long amount) {
    enterIn(nextBatch_++);
    return enterAndPost(vendorId, {amount});
  }
  uint16_t nextBatch_ = 1;
};

// "Pay Selection", "Void Checks" and "Void Invoices" are tested in the rules that write, whatever
// window calls them: a user who may post but lacks one of them gets nothing written by its rules,
// and a user with no rights cannot even queue a check void.
TEST_F(Voids, EachRightIsTestedWhereItsRuleWrites) {
  const uint32_t toSelect = postOne(1, 30000), toVoid = postOne(1, 12000);
  paidByCheck(nextBatch_++, 2, 20000, "5100");
  const auto checks = pay::voidableChecks(2);
  ASSERT_EQ(checks.size(), 1u);
  auto rights = [](uint8_t post, uint8_t select, uint8_t voidChecks, uint8_t voidInvoices) {
    db::Buffer<UserFileRecord> b("UserFile");
    db::Access<UserFileRecord> a(b);
    b.UserID = "ANN";
    ASSERT_EQ(a.Fetch(UserFileRecord::KeyUserID), db::Level::Benign);
    b.PostAPInvoices = post;
    b.PaySelection = select;
    b.VoidChecks = voidChecks;
    b.VoidInvoices = voidInvoices;
    ASSERT_EQ(a.Update(), db::Level::Benign);
  };
  auto queue = [&](std::string* why) {
    pay::CheckVoid v = checks[0];
    v.method = "R";
    return pay::queueCheckVoid(v, why);
  };
  const struct {
    const char* who;
    uint8_t post, select, voidChecks, voidInvoices;
  } refusedUsers[] = {
      {"may post only", 1, 0, 0, 0},
      {"no rights at all", 0, 0, 0, 0},
      {"may select but not void", 1, 1, 0, 0},
  };
  for (const auto& u : refusedUsers) {
    SCOPED_TRACE(u.who);
    rights(u.post, u.select, u.voidChecks, u.voidInvoices);
    std::string why;
    if (!u.select) {
      const pay::Selected s = pay::selectInvoice(script, toSelect, {});
      EXPECT_FALSE(s.done);
      EXPECT_FALSE(s.problem.empty());
      EXPECT_FALSE(pay::setHold(toSelect, true, "no"));
      EXPECT_TRUE(pending(toSelect).empty());
      EXPECT_EQ(stored(toSelect).HoldPayment, 0);
    }
    EXPECT_FALSE(queue(&why));
    EXPECT_NE(why.find("Automatic Check Voiding."), std::string::npos) << why;
    EXPECT_EQ(count<APVoidRecord>("APVoid"), 0);
    const PostingResult r = pay::voidInvoices(script, {toVoid}, "entered twice", 0);
    EXPECT_FALSE(r.posted);
    EXPECT_NE(r.problem.find("Automatic Invoice Voiding."), std::string::npos) << r.problem;
    EXPECT_EQ(stored(toVoid).Voided, 0);
  }
  // every right: each rule writes
  rights(1, 1, 1, 0);
  EXPECT_TRUE(pay::selectInvoice(script, toSelect, {}).done);
  std::string why;
  ASSERT_TRUE(queue(&why)) << why;
  // the check-voiding right taken away after queueing: neither the rule nor the controller posts
  rights(1, 1, 0, 0);
  EXPECT_FALSE(pay::postCheckVoids(script, 0).posted);
  PostType = PostCheckVoids;
  const PostingResult direct = post(PostCheckVoids);
  EXPECT_FALSE(direct.posted);
  EXPECT_NE(direct.problem.find("not allowed to void"), std::string::npos) << direct.problem;
  EXPECT_FALSE(pay::removeCheckVoid(all<APVoidRecord>("APVoid").front().RecordID));
  EXPECT_EQ(count<APVoidRecord>("APVoid"), 1);
  const uint32_t waiting = all<APVoidRecord>("APVoid").front().RecordID;
  EXPECT_FALSE(pay::changeCheckVoid(waiting, "V", "changed", &why));
  EXPECT_NE(why.find("Automatic Check Voiding."), std::string::npos) << why;
  EXPECT_EQ(rt::clip(all<APVoidRecord>("APVoid").front().VoidMethod.str()), "R") << "the void stays as it was queued";
  rights(1, 1, 1, 1);
  EXPECT_FALSE(pay::changeCheckVoid(waiting, "X", "changed", &why));
  EXPECT_EQ(why, "Please choose how the check is to be voided.");
  ASSERT_TRUE(pay::changeCheckVoid(waiting, "V", "changed", &why)) << why;
  EXPECT_EQ(rt::clip(all<APVoidRecord>("APVoid").front().VoidMethod.str()), "V");
  EXPECT_EQ(rt::clip(all<APVoidRecord>("APVoid").front().VoidReason.str()), "changed");
  EXPECT_TRUE(pay::postCheckVoids(script, 0).posted);
  EXPECT_TRUE(pay::voidInvoices(script, {toVoid}, "entered twice", 0).posted);
  EXPECT_EQ(stored(toVoid).Voided, 1);
  EXPECT_EQ(ledgerProblems(), std::vector<std::string>{});
}

TEST_F(Voids, ACheckVoidPutsBackTheOpenAmountBalanceAndLedgers) {
  const uint32_t id = postOne(1, 50000);
  const Snapshot before = now(id, 1);
  ASSERT_TRUE(pay::selectInvoice(script, id, {}).done);
  std::string why;
  ASSERT_TRUE(checkRun(&why).posted) << why;   // the check run prints and posts it
  EXPECT_EQ(now(id, 1).open, 0);
  EXPECT_NE(stored(id).PaidDate, 0);
  EXPECT_NE(rt::clip(stored(id).CheckNo.str()), "");

  const auto checks = pay::voidableChecks(1);
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_EQ(checks[0].netCents, 50000);
  pay::CheckVoid v = checks[0];
  v.method = "R";
  v.reason = "Lost in the mail";
  ASSERT_TRUE(pay::queueCheckVoid(v, &why)) << why;
  EXPECT_FALSE(pay::queueCheckVoid(v, &why));   // not twice
  EXPECT_NE(why.find("already being voided"), std::string::npos);
  // the period the payment was posted in closed meanwhile: nothing is voided
  setPeriod(1, "C");
  PostingResult closed = pay::postCheckVoids(script, 0);
  EXPECT_FALSE(closed.posted);
  EXPECT_EQ(BadType.str(), "!");
  EXPECT_EQ(now(id, 1).open, 0);
  setPeriod(1, "O");
  PostingResult r = pay::postCheckVoids(script, 0);
  ASSERT_TRUE(r.posted) << r.problem;
  const Snapshot after = now(id, 1);
  EXPECT_EQ(after.open, before.open);
  EXPECT_EQ(stored(id).PaidDate, 0) << "open again, the invoice is not paid";
  EXPECT_EQ(rt::clip(stored(id).CheckNo.str()), "") << "nor paid by the check voided";
  EXPECT_EQ(cents(stored(id).PendingPayments), 0);
  for (const auto& d : all<APDetailRecord>("APDetail"))
    if (d.InvoiceID == id) {
      EXPECT_EQ(cents(d.Payments), 0) << "line " << d.DetailID << " paid no more";
      EXPECT_EQ(cents(d.PendingPayments), 0) << "line " << d.DetailID << " selected for nothing";
    }
  EXPECT_EQ(after.balance, before.balance);
  EXPECT_EQ(after.payments, before.payments);
  EXPECT_EQ(ledgerProblems(), std::vector<std::string>{});
  EXPECT_TRUE(pay::voidableChecks(1).empty());
  // the posted void stays on file: a list that still shows it cannot remove it
  const auto voids = all<APVoidRecord>("APVoid");
  ASSERT_EQ(voids.size(), 1u);
  EXPECT_EQ(int(voids[0].Posted), 1);
  EXPECT_EQ(voids[0].FiscalPeriod, 1) << "the period the void was posted in";
  EXPECT_FALSE(pay::removeCheckVoid(voids[0].RecordID));
  EXPECT_EQ(count<APVoidRecord>("APVoid"), 1);
}

// A void that voids the invoice too ("V") changes the books of the period the invoice was posted in:
// with that period closed it is refused, though the check's own period is open. A void that only
// resets the invoice to 'Open' ("R") touches the check's period alone and is posted. An unpaid
// invoice voided by invoice voiding ("" here) is refused the same.
TEST_F(Voids, AVoidOfTheInvoiceTooIsRefusedWhereTheInvoicesPeriodIsClosed) {
  const struct {
    const char* method;
    uint32_t vendor;
    bool posted;
    bool later = false;   // the invoice of the closed year paid by a later check, the void of this year's check
    bool card = false;    // both paid by card
  } cases[] = {{"V", 1, false}, {"R", 2, true}, {"", 3, false}, {"V", 2, true, true}, {"V", 3, true, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    db_.RemoveFile("APVoid");
    // posted last year while that year was open, paid this year
    setPeriod(2, "O");
    twkap::invoices::TradeEntry e = entryOf(c.vendor, {line(40000)});
    e.inv.InvoiceDate = rt::date(12, 1, 2025);
    const uint32_t id = postNumbered(e, "P-");
    ASSERT_NE(id, 0u);
    EXPECT_EQ(stored(id).FPPosted, 2);
    setPeriod(2, "C");
    if (!*c.method) {
      const PostingResult r = pay::voidInvoices(script, {id}, "Entered twice", 0);
      EXPECT_FALSE(r.posted) << r.problem;
      EXPECT_EQ(BadType.str(), "!");
      EXPECT_EQ(stored(id).Voided, 0);
      EXPECT_EQ(payablesOpenCents(stored(id)), 40000);
      EXPECT_EQ(ledgerProblems(), std::vector<std::string>{});
      continue;
    }
    std::string why;
    auto pay = [&](uint32_t invoice) {
      pay::PayValues by;
      if (c.card) {
        by.kind = pay::Card;
        by.handCheckDate = kToday;
        by.handCheckAccount = "1000";
        script.answers = {1};
      }
      ASSERT_TRUE(pay::selectInvoice(script, invoice, by).done);
      if (c.card) {
        postHandPaymentsAlone(kToday);
      } else {
        ASSERT_TRUE(checkRun(&why).posted) << why;
      }
    };
    uint32_t voided = id;
    if (c.later) {
      voided = posted({.vendor = c.vendor}, {{10000}});
      pay(voided);
    }
    pay(id);
    const auto checks = pay::voidableChecks(c.vendor);
    ASSERT_EQ(checks.size(), c.later ? 2u : 1u);
    pay::CheckVoid v = checks[0];
    for (const pay::CheckVoid& k : checks)
      if (k.netCents == (c.later ? 10000 : 40000)) v = k;
    v.method = c.method;
    v.reason = "Printed twice";
    ASSERT_TRUE(pay::queueCheckVoid(v, &why)) << why;
    const PostingResult r = pay::postCheckVoids(script, 0);
    EXPECT_EQ(r.posted, c.posted) << r.problem;
    EXPECT_EQ(BadType.str(), c.posted ? "" : "!");
    if (c.later) {
      EXPECT_EQ(stored(voided).Voided, 1) << "this year's check and invoice voided";
      EXPECT_EQ(cents(stored(id).Payments), 40000) << "the later check still pays last year's invoice";
    } else {
      EXPECT_EQ(payablesOpenCents(stored(id)), c.posted ? 40000 : 0);
    }
    EXPECT_EQ(ledgerProblems(), std::vector<std::string>{});
  }
}

TEST_F(Voids, APartCheckVoidsOnlyAsResetAndALedgerMismatchIsRefused) {
  const uint32_t id = postOne(1, 50000);
  // 200.00 of the 500.00 paid by the check run's check
  auto lines = pay::paymentLines(id, 0);
  pay::spreadProportional(lines, 20000);
  APInvPmtRecord part;
  part.InvoiceID = id;
  part.AmountPaid = centsAmount(20000);
  ASSERT_TRUE(pay::savePendingPayment(part, lines, nullptr));
  std::string printed;
  ASSERT_TRUE(checkRun(&printed).posted) << printed;
  const auto checks = pay::voidableChecks(1);
  ASSERT_EQ(checks.size(), 1u);
  const pay::CheckDetail d = pay::checkDetail(checks[0]);
  EXPECT_TRUE(d.agrees());
  EXPECT_EQ(d.net, 20000);
  EXPECT_TRUE(d.partly);
  pay::CheckVoid v = checks[0];
  v.method = "V";
  std::string why;
  EXPECT_FALSE(pay::queueCheckVoid(v, &why));
  EXPECT_NE(why.find("reset to 'Open'"), std::string::npos) << why;
  // the ledger's credit to the checking account changed by hand: no automatic void
  setCheckCredit(checks[0].checkNumber.c_str(), 19999);
  v.method = "R";
  EXPECT_FALSE(pay::queueCheckVoid(v, &why));
  EXPECT_NE(why.find("CANNOT"), std::string::npos) << why;
  for (const auto& q : all<APVoidRecord>("APVoid")) ADD_FAILURE() << "a void was queued: " << q.CheckNumber.str();
}

// A check voids whole ("V", "B") only where it settled its invoice: paid in full, or in full less
// the discount it took. A part payment, the release of a subcontract's retention, or a check that
// pays only the retention a subcontract held, is only reset to 'Open' ("R"). The check's net is what
// it paid, its retention included.
TEST_F(Voids, ACheckVoidsWholeOnlyWhereItSettledItsInvoice) {
  const struct {
    const char* what;
    Wanted invoice;
    long long part;   // 0: selected in full
    bool partly;
    long long net;
    long long heldRetention = 0;   // a subcontract of 100.00 holding it, paid by a check of its own
    long long amount = 10000;      // the invoice's
    // then another invoice of the vendor paid in part by a hand check of the same number from
    // account 1010: another check, not read with this one
    bool sameNumberElsewhere = false;
  } cases[] = {
      {"paid in full", {}, 0, false, 10000},
      {"paid in full less the discount it took", {.discount = 100, .discountExpires = kToday + 10}, 0, false, 9900},
      {"paid in part", {}, 2000, true, 2000},
      {"a retention release paid in full", {.type = "R"}, 0, true, 10000},
      {"a subcontract's held retention paid alone", {}, 0, true, 1500, 1500},
      {"a check of one cent", {}, 0, false, 1, 0, 1},
      {"paid in full, its number paying another invoice in part from another account", {.vendor = 2}, 0, false, 10000, 0, 10000, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::set<std::string> before;
    uint32_t id = 0;
    if (c.heldRetention) {
      costCode("J1");
      id = subcontract(1, 10000, c.heldRetention);
      ASSERT_TRUE(pay::selectInvoice(script, id, {}).done);
      std::string printed;
      ASSERT_TRUE(checkRun(&printed).posted) << printed;
      for (const auto& v : pay::voidableChecks(c.invoice.vendor)) before.insert(v.checkNumber);
      ASSERT_TRUE(selectRetention(id).done);
    } else {
      for (const auto& v : pay::voidableChecks(c.invoice.vendor)) before.insert(v.checkNumber);
      id = posted(c.invoice, {{c.amount}});
      if (c.part) {
        auto lines = pay::paymentLines(id, 0);
        pay::spreadProportional(lines, c.part);
        APInvPmtRecord part;
        part.InvoiceID = id;
        part.AmountPaid = centsAmount(c.part);
        ASSERT_TRUE(pay::savePendingPayment(part, lines, nullptr));
      } else {
        ASSERT_TRUE(pay::selectInvoice(script, id, {}).done);
      }
    }
    std::string printed;
    ASSERT_TRUE(checkRun(&printed).posted) << printed;
    std::vector<pay::CheckVoid> fresh;
    for (const auto& v : pay::voidableChecks(c.invoice.vendor))
      if (!before.count(v.checkNumber)) fresh.push_back(v);
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(fresh[0].netCents, c.net);
    const pay::CheckDetail d = pay::checkDetail(fresh[0]);
    EXPECT_TRUE(d.agrees());
    EXPECT_EQ(d.partly, c.partly);
    EXPECT_EQ(d.net, c.net);
    if (c.sameNumberElsewhere) {
      const uint32_t other = posted({.vendor = c.invoice.vendor}, {{10000}});
      auto lines = pay::paymentLines(other, 0);
      pay::spreadProportional(lines, 3000);
      APInvPmtRecord part;
      part.InvoiceID = other;
      part.AmountPaid = centsAmount(3000);
      part.HandCheck = 1;
      part.CheckNo = fresh[0].checkNumber;
      part.PaidDate = kToday;
      part.CheckingAccount = "1010";
      std::string why;
      ASSERT_TRUE(pay::savePendingPayment(part, lines, &why)) << why;
      postHandPaymentsAlone(kToday);
      EXPECT_FALSE(pay::checkDetail(fresh[0]).partly) << "the other account's check is not this one";
    }
    // its void, queued to reset the invoices, changes to voiding them too only where it settled them
    pay::CheckVoid v = fresh[0];
    v.method = "R";
    std::string why;
    ASSERT_TRUE(pay::queueCheckVoid(v, &why)) << why;
    uint32_t queued = 0;
    for (const auto& q : all<APVoidRecord>("APVoid"))
      if (q.Posted == 0) queued = q.RecordID;
    EXPECT_EQ(pay::changeCheckVoid(queued, "V", "", &why), !c.partly) << why;
    ASSERT_TRUE(pay::removeCheckVoid(queued));
  }
}

// Checks printed in parts ("8001:1", "8001:2") are one entry of the void form's check list, under
// the highest part; a check whose number merely begins the same is another check.
TEST_F(Voids, ThePartsOfACheckAreOneEntryUnderItsHighestPart) {
  struct Paid {
    const char* check;
    uint32_t vendor;
  };
  const Paid table[] = {{"8001", 1}, {"8001:2", 1}, {"8001:1", 1}, {"80012", 1}, {"8001:3", 2}, {"Card", 1}, {"Card", 1}};
  // each invoice paid by a hand check of that number (or by card) from account 1000, posted together
  for (const auto& t : table) {
    const uint32_t id = posted({.vendor = t.vendor}, {{10000}});
    pay::PayValues by;
    by.kind = std::string(t.check) == "Card" ? pay::Card : pay::HandCheck;
    by.handCheckNumber = t.check;
    by.handCheckDate = kToday;
    by.handCheckAccount = "1000";
    script.answers = {1};
    const pay::Selected s = pay::selectInvoice(script, id, by);
    ASSERT_TRUE(s.done) << t.check << ": " << s.problem;
  }
  postHandPaymentsAlone(kToday);
  booksAgree("the hand checks and card payments");
  pendingPayment(posted({.vendor = 1}, {{10000}}), 10000, 0, 0, "8009", kToday);   // a check not posted yet: never offered
  {
    pay::CheckVoid notPosted;
    notPosted.vendorId = 1;
    notPosted.checkNumber = "8009";
    notPosted.account = "1000";
    notPosted.method = "R";
    std::string why;
    EXPECT_FALSE(pay::queueCheckVoid(notPosted, &why));
    EXPECT_EQ(why, "Check 8009 has no posted payment to void.");
    EXPECT_TRUE(all<APVoidRecord>("APVoid").empty()) << "nothing queued";
  }
  std::map<std::string, std::vector<long long>> listed;
  for (const auto& c : pay::voidableChecks(1)) listed[c.checkNumber].push_back(c.netCents);
  const std::map<std::string, std::vector<long long>> want{{"8001:2", {30000}}, {"80012", {10000}}, {"Card", {10000, 10000}}};
  EXPECT_EQ(listed, want);
  ASSERT_EQ(pay::voidableChecks(2).size(), 1u);
  EXPECT_EQ(pay::voidableChecks(2)[0].checkNumber, "8001:3");   // another vendor's check of that number
  // every vendor's checks listed together (the void form with no vendor): that check stays vendor 2's
  std::map<std::pair<std::string, uint32_t>, std::vector<long long>> every;
  for (const auto& c : pay::voidableChecks(0))
    if (c.vendorId == 1 || c.vendorId == 2) every[{c.checkNumber, c.vendorId}].push_back(c.netCents);
  const std::map<std::pair<std::string, uint32_t>, std::vector<long long>> wantEvery{
      {{"8001:2", 1}, {30000}}, {{"8001:3", 2}, {10000}}, {{"80012", 1}, {10000}}, {{"Card", 1}, {10000, 10000}}};
  EXPECT_EQ(every, wantEvery);

  // Card payments all carry "Card": each is voided on its own, the first void leaving the other card
  // payments paid, the next taking back one of them alone, two of the same amount included.
  std::vector<uint32_t> byCard;
  for (long long amount : {12500, 20000, 20000}) {
    byCard.push_back(posted({.vendor = 3}, {{amount}}));
    pay::PayValues by;
    by.kind = pay::Card;
    by.handCheckDate = kToday;
    by.handCheckAccount = "1000";
    script.answers = {1};
    ASSERT_TRUE(pay::selectInvoice(script, byCard.back(), by).done);
  }
  postHandPaymentsAlone(kToday);
  for (size_t n = 0; n < byCard.size(); ++n) {
    SCOPED_TRACE(n);
    std::vector<pay::CheckVoid> cards;
    for (const auto& c : pay::voidableChecks(3))
      if (c.checkNumber == "Card") cards.push_back(c);
    ASSERT_EQ(cards.size(), byCard.size() - n);
    pay::CheckVoid v = cards.back();   // the latest first: the void takes the card payment chosen, not the vendor's first
    v.method = "R";
    uint32_t chosen = 0;
    for (const auto& p : all<APInvPmtRecord>("APInvPmt"))
      if (p.RecordID == v.paymentId) chosen = p.InvoiceID;
    std::string why;
    ASSERT_TRUE(pay::queueCheckVoid(v, &why)) << why;
    for (const auto& q : all<APVoidRecord>("APVoid"))
      if (q.Posted == 0) {
        EXPECT_EQ(raw(q.NetAmount.value()), v.netCents) << "the void list's Net Amount";
      }
    const PostingResult r = pay::postCheckVoids(script, 0);
    ASSERT_TRUE(r.posted) << r.problem;
    // each void reopens one more of the invoices: the one whose card payment it took back
    size_t reopened = 0;
    for (uint32_t id : byCard) {
      const long long open = payablesOpenCents(stored(id));
      EXPECT_TRUE(open == 0 || open == raw(stored(id).ApprovedAmount.value())) << id;
      reopened += open != 0;
    }
    EXPECT_EQ(reopened, n + 1);
    EXPECT_NE(payablesOpenCents(stored(chosen)), 0) << "the invoice of the card payment chosen is open again";
    booksAgree("a card payment voided");
  }

  // An invoice paid by two card payments of one amount: each of them is voided, the one the list
  // offers first or last, or both in one posting; each void takes back one payment.
  const struct {
    const char* what;
    bool latestFirst, together;
  } twice[] = {{"the earlier voided first", false, false}, {"the later voided first", true, false}, {"both voided in one posting", false, true}};
  for (const auto& t : twice) {
    SCOPED_TRACE(t.what);
    const uint32_t id = posted({.vendor = 3}, {{40000}});
    for (int k = 0; k < 2; ++k) {
      APInvPmtRecord p;
      p.InvoiceID = id;
      p.AmountPaid = centsAmount(20000);
      p.HandCheck = pay::Card;
      p.CheckNo = "Card";
      p.PaidDate = kToday;
      p.CheckingAccount = "1000";
      savePending(p);
      postHandPaymentsAlone(kToday);
    }
    auto listed = [&] {
      std::vector<pay::CheckVoid> cards;
      for (const auto& c : pay::voidableChecks(3))
        for (const auto& p : all<APInvPmtRecord>("APInvPmt"))
          if (c.checkNumber == "Card" && p.RecordID == c.paymentId && p.InvoiceID == id) cards.push_back(c);
      return cards;
    };
    std::vector<pay::CheckVoid> cards = listed();
    ASSERT_EQ(cards.size(), 2u);
    std::string why;
    for (int k = 1; k <= (t.together ? 1 : 2); ++k) {
      SCOPED_TRACE(k);
      cards = listed();
      ASSERT_EQ(cards.size(), size_t(3 - k));
      if (t.latestFirst) std::reverse(cards.begin(), cards.end());
      for (size_t n = 0; n < (t.together ? cards.size() : 1); ++n) {
        pay::CheckVoid v = cards[n];
        v.method = "R";
        ASSERT_TRUE(pay::queueCheckVoid(v, &why)) << why;
      }
      const PostingResult r = pay::postCheckVoids(script, 0);
      ASSERT_TRUE(r.posted) << r.problem;
      EXPECT_EQ(payablesOpenCents(stored(id)), t.together ? 40000 : 20000 * k);
      booksAgree("a card payment of two alike voided");
    }
    EXPECT_TRUE(listed().empty()) << "both voided, neither offered";
  }
}

// A check paid in parts ("8101", "8101:1" paying two invoices, "8101:2") is one check to void:
// posting its void takes back the payment of every part, as the void list's Net Amount counts them,
// each once, and nothing of a check whose number merely begins the same ("81012") or of another
// check in parts ("8102:1"). Voiding the invoices too waits while a part's invoice was posted in a
// period that is closed now.
TEST_F(Voids, AVoidOfACheckInPartsTakesBackEveryPart) {
  const struct {
    const char* stem;
    const char* method;
    const char* other;   // another check in parts, next in number
  } table[] = {{"8101", "R", "8102:1"}, {"8201", "V", "8202:1"}};
  for (const auto& t : table) {
    SCOPED_TRACE(t.method);
    const std::string stem = t.stem;
    std::vector<uint32_t> parts, neighbours;
    for (const std::string& check : {stem + ":2", stem, stem + ":1", stem + ":1", stem + "2", std::string(t.other)}) {
      uint32_t id = 0;
      if (check == stem) {   // posted last year while that year was open
        setPeriod(2, "O");
        twkap::invoices::TradeEntry e = entryOf(1, {line(10000)});
        e.inv.InvoiceDate = rt::date(12, 1, 2025);
        id = postNumbered(e, "P-");
        ASSERT_EQ(stored(id).FPPosted, 2);
      } else {
        id = posted({.vendor = 1}, {{10000}});
      }
      ASSERT_TRUE(paidByHandCheck(id, check).done) << check;
      if (check == stem + "2" || check == t.other) {
        neighbours.push_back(id);
      } else {
        parts.push_back(id);
      }
    }
    postHandPaymentsAlone(kToday);
    booksAgree("the parts paid");
    // the waivers typed for each part and for the other checks
    for (const std::string& check : {stem + ":1", stem, stem + ":2", stem + "2", std::string(t.other)}) {
      APLienRecord w;
      w.VendorID = 1;
      w.CheckNumber = check;
      w.JobID = "J1";
      w.Amount = rt::Decimal::fromScaled(10000, 2);
      std::string problem;
      ASSERT_TRUE(lien::addWaiver(w, "ANN", problem)) << check << ": " << problem;
    }
    queueListedVoid(1, stem + ":2", t.method);
    for (const auto& q : all<APVoidRecord>("APVoid"))
      if (q.Posted == 0) {
        EXPECT_EQ(raw(q.NetAmount.value()), 40000) << "the void list's Net Amount: every part";
      }
    setPeriod(2, "C");
    const bool voidsInvoices = std::string(t.method) == "V";
    const PostingResult waits = pay::postCheckVoids(script, 0);
    EXPECT_EQ(waits.posted, !voidsInvoices) << waits.problem;
    EXPECT_EQ(BadType.str(), voidsInvoices ? "!" : "");
    setPeriod(2, "O");
    const PostingResult r = waits.posted ? waits : pay::postCheckVoids(script, 0);
    ASSERT_TRUE(r.posted) << r.problem;
    for (uint32_t id : parts) {
      const APInvRecord i = stored(id);
      long long paid = 0;
      for (const auto& p : all<APInvPmtRecord>("APInvPmt"))
        if (p.InvoiceID == id && p.Posted == 1) paid += cents(p.AmountPaid);
      EXPECT_EQ(paid, 0) << "invoice " << id << ": its payment taken back";
      EXPECT_EQ(cents(i.Payments), 0) << id;
      if (std::string(t.method) == "R") {
        EXPECT_EQ(payablesOpenCents(i), 10000) << "invoice " << id << " open again";
        EXPECT_EQ(i.Voided, 0) << id;
      } else {
        EXPECT_EQ(i.Voided, 1) << "invoice " << id << " voided with the check";
      }
    }
    for (uint32_t id : neighbours) {
      EXPECT_EQ(cents(stored(id).Payments), 10000) << "invoice " << id << ": another check, still paid";
      EXPECT_EQ(payablesOpenCents(stored(id)), 0) << id;
    }
    booksAgree("a check in parts voided");
    std::set<std::string> waived;
    for (const auto& w : all<APLienRecord>("APLien")) waived.insert(rt::clip(w.CheckNumber.str()));
    for (const std::string& check : {stem + ":1", stem, stem + ":2"}) EXPECT_EQ(waived.count(check), 0u) << check << ": its waiver taken back";
    for (const std::string& check : {stem + "2", std::string(t.other)}) EXPECT_EQ(waived.count(check), 1u) << check << ": another check's waiver";
    for (const auto& c : pay::voidableChecks(1))
      EXPECT_NE(c.checkNumber.substr(0, stem.size() + 1), stem + ":") << "nothing of the check left to void";
  }
}

// A void queued for a check of one number ("8301") takes back that check's payments alone: a part of
// that number paid after the void was queued ("8301:1") stays paid.
TEST_F(Voids, AVoidOfAPlainNumberTakesBackThatNumberAlone) {
  auto paidBy = [&](const std::string& check) {
    const uint32_t id = posted({.vendor = 1}, {{10000}});
    EXPECT_TRUE(paidByHandCheck(id, check).done) << check;
    postHandPaymentsAlone(kToday);
    return id;
  };
  const uint32_t plain = paidBy("8301");
  queueListedVoid(1, "8301", "R");
  const uint32_t part = paidBy("8301:1");
  const PostingResult r = pay::postCheckVoids(script, 0);
  ASSERT_TRUE(r.posted) << r.problem;
  EXPECT_EQ(cents(stored(plain).Payments), 0) << "the check voided";
  EXPECT_EQ(payablesOpenCents(stored(plain)), 10000) << "its invoice open again";
  EXPECT_EQ(cents(stored(part).Payments), 10000) << "the part paid after the void was queued: still paid";
  EXPECT_EQ(payablesOpenCents(stored(part)), 0);
  booksAgree("a check of one number voided");
  // the part paid after it is a check of its own to void: the ledger rows of the voided number
  // and of its void net out, and what the ledger holds agrees with what the part paid
  const auto left = pay::voidableChecks(1);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].checkNumber, "8301:1");
  const pay::CheckDetail d = pay::checkDetail(left[0]);
  EXPECT_EQ(d.net, 10000);
  EXPECT_EQ(d.ledgerNet, 10000);
  EXPECT_TRUE(d.agrees());
  queueListedVoid(1, "8301:1", "R");
  const PostingResult again = pay::postCheckVoids(script, 0);
  ASSERT_TRUE(again.posted) << again.problem;
  EXPECT_EQ(cents(stored(part).Payments), 0) << "the part voided in its turn";
  EXPECT_EQ(payablesOpenCents(stored(part)), 10000);
  booksAgree("the part voided");
}

// A check run paying more invoices than a stub holds prints one check, the invoices beyond its stub
// on the continuation sheet: one number, one check to void, and its void takes back every invoice.
TEST_F(Voids, ACheckPayingMoreInvoicesThanItsStubHoldsIsVoidedWhole) {
  std::vector<uint32_t> ids;
  long long total = 0;
  for (int n = 0; n < 20; ++n) {
    ids.push_back(postOne(1, 1000 + n));
    total += 1000 + n;
    ASSERT_TRUE(pay::selectInvoice(script, ids.back(), {}).done);
  }
  std::string why;
  ASSERT_TRUE(checkRun(&why).posted) << why;
  EXPECT_FALSE(twkap::checks::CheckRun().ContinuationQueue.empty()) << "the stub could not hold them";
  const auto checks = pay::voidableChecks(1);
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_EQ(checks[0].checkNumber.find(':'), std::string::npos);
  EXPECT_EQ(checks[0].netCents, total);
  queueListedVoid(1, checks[0].checkNumber, "R");
  const PostingResult r = pay::postCheckVoids(script, 0);
  ASSERT_TRUE(r.posted) << r.problem;
  for (uint32_t id : ids) {
    long long paid = 0;
    for (const auto& p : all<APInvPmtRecord>("APInvPmt"))
      if (p.InvoiceID == id && p.Posted == 1) paid += cents(p.AmountPaid);
    EXPECT_EQ(paid, 0) << "invoice " << id << ": its payment taken back";
    EXPECT_EQ(payablesOpenCents(stored(id)), cents(stored(id).ApprovedAmount)) << "invoice " << id << " open again";
  }
  booksAgree("a check with a continuation sheet voided");
  EXPECT_TRUE(pay::voidableChecks(1).empty());
}

// A void reset to 'Open' leaves the invoice naming what still pays it: the check of the last payment
// standing (none when no check pays it any longer), and the paid date of the payment that settled
// it while it stays settled (none once it owes again, a credit's included). Its journal takes back
// what the check's journal posted, from the accounts it posted to: the books agree in SQL after it.
TEST_F(Voids, AVoidLeavesTheInvoiceNamingTheCheckAndDateThatStillPayIt) {
  struct Check {
    const char* number;
    uint32_t invoice;   // 0: the case's invoice, 1: its vendor's other invoice of 300.00
    long long amount, retention;
    int32_t date;
    long long discount = 0;
    const char* account = "";   // a hand check's checking account other than 1000
  };
  const struct {
    const char* what;
    Wanted invoice;
    long long total;
    std::vector<std::vector<Check>> posted;   // each entry posted on its own, in turn
    const char* voided;
    const char* checkAfter;
    int32_t paidDateAfter;
    long long openAfter;
    // the invoice kept without its payables account, as invoices were posted before they named it,
    // and its vendor given a payables account of its own after its checks: the payment keeps the
    // account it was paid from
    bool accountOfItsOwn = false;
    Wanted other = {};                 // the vendor's other invoice of 300.00, as entered
    const char* alsoVoided = nullptr;  // a check voided in the same posting, queued after the first
  } cases[] = {
      {"the later of two part payments voided", {}, 50000, {{{"7101", 0, 20000, 0, kToday - 3}}, {{"7102", 0, 30000, 0, kToday - 1}}},
       "7102", "7101", 0, 30000},
      {"the earlier of two part payments voided", {}, 50000, {{{"7201", 0, 20000, 0, kToday - 3}}, {{"7202", 0, 30000, 0, kToday - 1}}},
       "7201", "7202", 0, 20000},
      {"the check of a subcontract's retention voided, the check that paid the rest standing", {.retention = 1500, .type = "S"}, 10000,
       {{{"7301", 0, 8500, 0, kToday - 3}}, {{"7302", 0, 0, 1500, kToday - 1}}}, "7302", "7301", kToday - 3, 0},
      {"the last check voided, a check of the retention alone standing after the first", {.retention = 1500, .type = "S"}, 10000,
       {{{"7501", 0, 5000, 0, kToday - 4}}, {{"7502", 0, 0, 1500, kToday - 3}}, {{"7503", 0, 3500, 0, kToday - 1}}}, "7503", "7502", 0,
       3500},
      {"a credit's check voided", {}, -10000, {{{"7401", 1, 30000, 0, kToday - 2}, {"7401", 0, -10000, 0, kToday - 2}}}, "7401", "", 0,
       -10000},
      {"an earlier check of a credit voided: the credit open again, its later check no payment", {}, -10000,
       {{{"7601", 1, 10000, 0, kToday - 4}, {"7601", 0, -4000, 0, kToday - 4}}, {{"7602", 1, 20000, 0, kToday - 3}, {"7602", 0, -6000, 0, kToday - 3}}},
       "7601", "", 0, -4000},
      {"the later check of a credit voided, only the credit's earlier check standing", {}, -10000,
       {{{"7611", 1, 10000, 0, kToday - 4}, {"7611", 0, -4000, 0, kToday - 4}}, {{"7612", 1, 20000, 0, kToday - 3}, {"7612", 0, -6000, 0, kToday - 3}}},
       "7612", "", 0, -6000},
      {"the last check voided, a check of a discount alone standing after the first", {.discount = 10000, .discountExpires = kToday + 5}, 50000,
       {{{"7801", 0, 20000, 0, kToday - 4}}, {{"7802", 0, 0, 0, kToday - 3, 10000}}, {{"7803", 0, 20000, 0, kToday - 2}}}, "7803", "7801", 0,
       20000},
      {"a retention check voided, the check that settled it and a later retention check standing", {.retention = 1500, .type = "S"}, 10000,
       {{{"7901", 0, 8500, 0, kToday - 5}}, {{"7902", 0, 0, 1000, kToday - 4}}, {{"7903", 0, 0, 500, kToday - 3}}}, "7902", "7903",
       kToday - 3, 0},
      // the invoice names the check that settled it (posted after the other check of its posting,
      // which is the later on file); voiding an earlier check leaves that name as it is
      {"an earlier check voided, the check named by the invoice standing", {}, 50000,
       {{{"7A01", 0, 20000, 0, kToday - 5}}, {{"7A02", 1, 10000, 0, kToday - 2}, {"7A03", 0, 20000, 0, kToday - 2}, {"7A02", 0, 10000, 0, kToday - 2}}},
       "7A01", "7A03", 0, 20000},
      // still settled after the void, the invoice keeps the paid date of the check that settled it
      // last, not the date of the last payment on file
      {"an earlier retention check voided, the invoice settled by a later check of its posting", {.retention = 1500, .type = "S"}, 10000,
       {{{"7C01", 0, 8500, 0, kToday - 6}}, {{"7C04", 0, 0, 200, kToday - 5}},
        {{"7C02", 1, 10000, 0, kToday - 2}, {"7C03", 0, 0, 800, kToday - 1}, {"7C02", 0, 0, 500, kToday - 2}}},
       "7C04", "7C03", kToday - 1, 0},
      {"the last check voided, two checks of one posting standing", {}, 50000,
       {{{"7701", 0, 20000, 0, kToday - 3}, {"7702", 0, 10000, 0, kToday - 3}}, {{"7703", 0, 20000, 0, kToday - 1}}}, "7703", "7702", 0,
       20000},
      // one check paid the retention of two subcontracts alike: the void takes back each one's
      // payment alone, and the invoice settled by its earlier check keeps that check and its date
      {"a check paying the same retention of two subcontracts voided, the check that settled the invoice standing",
       {.retention = 1500, .type = "S"}, 10000,
       {{{"7K01", 1, 28500, 0, kToday - 5}, {"7K01", 0, 8500, 0, kToday - 5}}, {{"7K02", 1, 0, 500, kToday - 3}, {"7K02", 0, 0, 500, kToday - 3}}},
       "7K02", "7K01", kToday - 5, 0, false, {.retention = 1500, .type = "S"}},
      {"two part payments of one amount voided in one posting", {}, 50000,
       {{{"7K11", 0, 20000, 0, kToday - 3}}, {{"7K12", 0, 20000, 0, kToday - 1}}}, "7K12", "", 0, 50000, false, {}, "7K11"},
      // an account whose number begins another's: the check from 1000 is not the one from 1000-200-300
      {"a hand check from 1000 voided, the check of its number from 1000-200-300 standing", {}, 50000,
       {{{"7L01", 1, 10000, 0, kToday - 2}, {"7L01", 0, 50000, 0, kToday - 2, 0, "1000-200-300"}}}, "7L01", "7L01", kToday - 2, 0},
      // its vendor (1) keeps its own payables account: no later case is vendor 1's
      {"the check of an invoice kept without its payables account voided, its vendor since given an account of its own", {}, 50000,
       {{{"7G01", 0, 50000, 0, kToday - 2}}}, "7G01", "", 0, 50000, true},
      // the void keeps the first ten characters of the account: the check is found by them
      {"a check from an account of twelve characters voided", {}, 50000, {{{"7H01", 0, 50000, 0, kToday - 2, 0, "1000-200-300"}}}, "7H01",
       "", 0, 50000},
      // one number from two accounts is two checks, each posted once and voided on its own (the void
      // list offers the first posted first)
      {"the first of two hand checks of one number from two accounts posted together voided", {}, 50000,
       {{{"7J01", 0, 50000, 0, kToday - 2}, {"7J01", 1, 10000, 0, kToday - 2, 0, "1010"}}}, "7J01", "", 0, 50000},
  };
  GLMasterRecord longAccount;   // the ledger's
  longAccount.Account = "1000-200-300";
  longAccount.Description = "Payroll checking";
  longAccount.Type = "B";
  twk_test::Records::put("GLMaster", longAccount);
  uint32_t n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t vendor = n++ % 3 + 1;   // the company's three vendors, the checks' numbers apart
    Wanted w = c.invoice;
    w.vendor = vendor;
    const uint32_t id = posted(w, {{c.total}});
    Wanted o = c.other;
    o.vendor = vendor;
    const uint32_t other = posted(o, {{30000}});
    if (c.accountOfItsOwn)
      twk_test::Records::change<APInvRecord>("APInv", [&](const APInvRecord& i) { return i.InvoiceID == id; },
                                             [](APInvRecord& i) { i.APAccount = ""; });
    for (const auto& together : c.posted) {
      for (const Check& k : together) {
        if (!*k.account) {
          pendingPayment(k.invoice ? other : id, k.amount, k.discount, k.retention, k.number, k.date);
          continue;
        }
        APInvPmtRecord p;   // a hand check from that account
        p.InvoiceID = k.invoice ? other : id;
        p.AmountPaid = centsAmount(k.amount);
        p.DiscountTaken = centsAmount(k.discount);
        p.RetentionPaid = centsAmount(k.retention);
        p.HandCheck = 1;
        p.CheckNo = k.number;
        p.PaidDate = k.date;
        p.CheckingAccount = k.account;
        savePending(p);
      }
      postHandPayments(together[0].date);
    }
    booksAgree("the checks");
    sqlBooksAgree(path(), "the checks");
    if (c.accountOfItsOwn) {
      GLMasterRecord account;   // the ledger's
      account.Account = "2010";
      account.Description = "Payables of a vendor of its own";
      twk_test::Records::put("GLMaster", account);
      twk_test::Records::change<UserFileRecord>("UserFile", [](const UserFileRecord& u) { return u.UserID == "ANN"; },
                                                [](UserFileRecord& u) { u.ChangeVendors = 1; });
      ASSERT_TRUE(saveVendor(vendor, [](APVendorRecord& v) { v.APAccount = "2010"; })) << answers.text();
    }
    queueListedVoid(vendor, c.voided, "R");
    if (c.alsoVoided) queueListedVoid(vendor, c.alsoVoided, "R");
    const PostingResult r = pay::postCheckVoids(script, 0);
    ASSERT_TRUE(r.posted) << r.problem;
    const APInvRecord inv = stored(id);
    EXPECT_EQ(rt::clip(inv.CheckNo.str()), c.checkAfter);
    EXPECT_EQ(inv.PaidDate, c.paidDateAfter);
    EXPECT_EQ(payablesOpenCents(inv), c.openAfter);
    booksAgree("the void");
    sqlBooksAgree(path(), "the void");
  }
}

TEST_F(Voids, AnInvoiceVoidTakesTheInvoiceOutOfTheBalanceAndLedgers) {
  const uint32_t keep = postOne(1, 20000);
  const uint32_t id = postOne(1, 30000);
  (void)keep;
  EXPECT_EQ(now(id, 1).balance, 50000);
  ASSERT_TRUE(pay::selectInvoice(script, id, {}).done);
  // a selected invoice cannot be voided
  bool listed = false;
  for (const auto& i : pay::voidableInvoices(1)) listed |= i.InvoiceID == id;
  EXPECT_FALSE(listed);
  ASSERT_TRUE(pay::deselectInvoice(id));
  PostingResult r = pay::voidInvoices(script, {id}, "Entered twice", 0);
  ASSERT_TRUE(r.posted) << r.problem;
  EXPECT_EQ(now(id, 1).balance, 20000);
  EXPECT_EQ(stored(id).Voided, 1);
  EXPECT_EQ(ledgerProblems(), std::vector<std::string>{});

  const uint32_t other = postOne(2, 1000);
  UserID = "NOP";
  r = pay::voidInvoices(script, {other}, "x", 0);
  EXPECT_FALSE(r.posted);
  EXPECT_EQ(stored(other).Voided, 0);
}

// A pending payment of only retention or only a discount stands on an invoice as much as an
// amount does: the void refuses the invoice (and says why) and keeps the payment, and the next
// check run pays it and leaves the books agreeing. Disabled while the invoice void looks only at
// the pending amount: it voids the invoice, leaves the payment on the void invoice, and the check
// run then pays the retention or posts the discount of an invoice that is void.
TEST_F(Voids, AnInvoiceWithRetentionOrADiscountSelectedIsNotVoided) {
  struct Case {
    const char* what;
    std::function<uint32_t(Voids&)> make;   // the invoice, selected; answers its id
    size_t payments = 1;                     // its pending payments
  };
  const Case cases[] = {
      {"its retention selected", [](Voids& v) {
         costCode("J1");
         const uint32_t id = v.subcontract(1, 10000, 1000);
         EXPECT_TRUE(v.selectRetention(id).done);
         return id;
       }},
      {"its discount taken alone", [](Voids& v) {
         const uint32_t id = v.posted({.discount = 100, .discountExpires = kToday + 5}, {{5000}});
         v.pendingPayment(id, 0, 100);
         return id;
       }},
      {"its retention released by a retention payment invoice waiting in a batch",
       [](Voids& v) {
         costCode("J2");
         const uint32_t id = v.subcontract(Subcontract{.vendor = 1, .approved = 10000, .retention = 1000, .job = "J2"});
         v.enterRetentionRelease(id, 1000);
         return id;
       },
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t id = c.make(*this);
    ASSERT_EQ(pending(id).size(), c.payments);
    for (const auto& i : pay::voidableInvoices(1)) EXPECT_NE(i.InvoiceID, id) << "offered for voiding";
    const PostingResult r = voidInvoice(id);
    EXPECT_FALSE(r.posted);
    EXPECT_NE(r.problem.find("selected"), std::string::npos) << r.problem;
    EXPECT_EQ(stored(id).Voided, 0);
    EXPECT_EQ(pending(id).size(), c.payments);
    booksAgree(std::string("the void of the invoice with ") + c.what);
  }
  std::string why;
  EXPECT_TRUE(checkRun(&why).posted) << why;
  booksAgree("the check run");
}

// ---- two processes ----------------------------------------------------------------------------------

TEST_F(SelectAll, TwoProcessesSelectingTheSameInvoiceNeverPayItTwice) {
  const uint32_t id = posted({.discount = 300, .discountExpires = kToday + 5}, {{10000, "A"}, {20000, "B"}});
  constexpr int kRounds = 40;
  const std::string file = path();
  const pid_t bob = ::fork();
  if (bob == 0) {
    db::Database own;
    if (own.Open(file) != db::Level::Benign) ::_exit(10);
    db::Database::setCurrent(&own);
    UserID = "BOB";
    Script quiet;
    for (int i = 0; i < kRounds; ++i) pay::selectInvoice(quiet, id, {});
    ::_exit(0);
  }
  ASSERT_GT(bob, 0);
  for (int i = 0; i < kRounds; ++i) pay::selectInvoice(script, id, {});
  int status = 0;
  ASSERT_EQ(::waitpid(bob, &status, 0), bob);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const auto pays = pending(id);
  long long paid = 0, disc = 0;
  for (const auto& p : pays) {
    paid += raw(p.AmountPaid.value());
    disc += raw(p.DiscountTaken.value());
  }
  EXPECT_EQ(pays.size(), 2u);   // one a job
  EXPECT_EQ(paid, 29700);
  EXPECT_EQ(disc, 300);
  EXPECT_EQ(raw(stored(id).PendingPayments.value()), 29700);
  long long shares = 0;
  for (const auto& d : all<APDetPmtRecord>("APDetPmt")) shares += raw(d.AmountPaid.value());
  EXPECT_EQ(shares, 30000);
}

// Select All asks its questions before it writes anything: the co-payee question and window never
// wait while the company's data is held, so another station's selection goes on meanwhile.
TEST_F(SelectAll, TheCoPayeeIsAskedBeforeAnythingIsWritten) {
  vendor(1, [](APVendorRecord& v) {
    v.CoPayeeRequired = 1;
    v.CoPayeeVendorID = 3;
  });
  const uint32_t a = posted({}, {{1000}}), b = posted({.vendor = 2}, {{2000}});
  struct Watching : Script {
    bool heldWhileAsking = false;
    int ask(const std::string& text, const std::string& title, const std::string& buttons, int def) override {
      heldWhileAsking = heldWhileAsking || db::Database::current()->inTransaction();
      return Script::ask(text, title, buttons, def);
    }
    uint32_t coPayee(uint32_t vendorId, uint32_t suggested) override {
      heldWhileAsking = heldWhileAsking || db::Database::current()->inTransaction();
      return Script::coPayee(vendorId, suggested);
    }
  } watching;
  watching.answers = {1};
  pay::SelectAllReport r = pay::selectAll(watching, {a, b}, {});
  EXPECT_EQ(r.selected, 2);
  EXPECT_EQ(watching.asked.size(), 1u);
  EXPECT_FALSE(watching.heldWhileAsking);
  EXPECT_EQ(pending(a).at(0).CoPayee, 3u);
  // the single selection asks first too
  ASSERT_TRUE(pay::deselectAll({a}));
  watching.answers = {1};
  EXPECT_TRUE(pay::selectInvoice(watching, a, {}).done);
  EXPECT_FALSE(watching.heldWhileAsking);
}

// Select All is all or nothing, each invoice with it: a write of any invoice failing keeps nothing.
TEST_F(SelectAll, AnyWriteFailingKeepsNothingOfTheSelection) {
  vendor(1, [](APVendorRecord& v) {
    v.CoPayeeRequired = 1;
    v.CoPayeeVendorID = 3;
  });
  const uint32_t a = posted({}, {{1000}, {500}}), b = posted({.vendor = 2}, {{2000}}), c = posted({.vendor = 3}, {{3000}});
  ASSERT_TRUE(pay::selectInvoice(script, c, {}).done);   // an earlier selection, replaced
  twk_test::failAtEveryStep("Select All", path(), [&] {
    Script quiet;
    quiet.answers = {1};
    pay::selectAll(quiet, {a, b, c}, {});
  });
  script.answers = {1};
  EXPECT_EQ(pay::selectAll(script, {a, b, c}, {}).selected, 3);
}

}  // namespace
}  // namespace payments_test
