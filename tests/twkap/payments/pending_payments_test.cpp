// Pending payments of a selection: every way an invoice is selected, checked against the money
// invariants (the payments add up to the invoice's pending amount, the line shares to the
// payments, no line is paid beyond its open amount).
#include <cstdlib>
#include <functional>
#include <map>
#include <set>

#include "fixture.h"

namespace payments_test {
namespace {

// One row of the selection table. Amounts are whole cents, so 100000 is $1,000.00. A row is posted
// as an invoice, selected by the means its flags name, checked against the expected values and
// then cleared again.
struct Case {
  const char* name;
  PayCompany::Wanted wanted;
  std::vector<PayCompany::Line> lines;
  uint8_t kind = pay::CheckRun;
  // Takes a discount whose date has passed. Without it the check run drops an expired discount,
  // while an EFT selection still takes it, as three rows with the same 2000 discount show.
  bool force = false;
  // Sends the row through selectRetention instead of selectInvoice. Such a row leaves byJob empty,
  // and the line share checks are skipped for it.
  bool retentionOnly = false;
  uint32_t coPayee = 0;               // the vendor requires a co-payee; the answer
  // expected
  long long pending, discount, retention;
  // Compared as a whole map, so a job that gets a payment of 0 has to be listed with 0, and a job
  // that gets no payment must be left out.
  std::vector<std::pair<std::string, long long>> byJob;   // job, amount paid (check-run payments by job)
};

class PendingPayments : public PayCompany {};

TEST_F(PendingPayments, EveryWayOfSelectingAddsUpToTheCent) {
  bankAccount(1);   // some cases pay by EFT
  // The two dates put a discount on either side of today: one that can still be taken and one that
  // has expired.
  const int32_t later = kToday + 10, earlier = kToday - 5;
  // Discounts are shared in proportion over the lines that owe. In "per job shares" 2000 over
  // 50000, 30000 and 20000 gives 1000, 600 and 400, so job A pays 70000 - 1400 = 68600 and job B
  // 30000 - 600 = 29400. Where B's lines are 20000 and -19000 and the discount is 3500, A's line
  // takes 2500 and B's 1000, so B's payment is 0 with a discount of 1000 and still exists as a
  // record.
  const Case cases[] = {
      {"full, general ledger invoice", {.type = "G"}, {{100000}}, pay::CheckRun, false, false, 0, 100000, 0, 0, {{"", 100000}}},
      {"full, trade, one line", {}, {{100000}}, pay::CheckRun, false, false, 0, 100000, 0, 0, {{"", 100000}}},
      {"discount over three lines", {.discount = 2000, .discountExpires = later}, {{50000, "A"}, {30000, "A"}, {20000, "A"}},
       pay::CheckRun, false, false, 0, 98000, 2000, 0, {{"A", 98000}}},
      {"per job shares", {.discount = 2000, .discountExpires = later}, {{50000, "A"}, {30000, "B"}, {20000, "A"}},
       pay::CheckRun, false, false, 0, 98000, 2000, 0, {{"A", 68600}, {"B", 29400}}},
      {"discount beside a credit line: shared over the lines that owe",
       {.discount = 1000, .discountExpires = later}, {{60000, "A"}, {-10000, "B"}, {50000, "A"}}, pay::CheckRun, false, false, 0,
       99000, 1000, 0, {{"A", 109000}, {"B", -10000}}},
      {"a job whose lines are paid already pays nothing", {.paid = 50000}, {{50000, "A", 50000}, {30000, "B"}}, pay::CheckRun, false,
       false, 0, 30000, 0, 0, {{"B", 30000}}},
      {"a job whose lines net to nothing pays nothing, its lines hold nothing pending", {},
       {{50000, "A"}, {20000, "B"}, {-20000, "B"}}, pay::CheckRun, false, false, 0, 50000, 0, 0, {{"A", 50000}}},
      {"a job whose lines net to its discount pays nothing but the discount, its lines hold their shares",
       {.discount = 3500, .discountExpires = later}, {{50000, "A"}, {20000, "B"}, {-19000, "B"}}, pay::CheckRun, false, false, 0,
       47500, 3500, 0, {{"A", 47500}, {"B", 0}}},
      {"uneven discount", {.discount = 1000, .discountExpires = later}, {{33333}, {33333}, {33334}}, pay::CheckRun, false, false, 0,
       99000, 1000, 0, {{"", 99000}}},
      {"expired discount, check run", {.discount = 2000, .discountExpires = earlier}, {{100000}}, pay::CheckRun, false, false, 0,
       100000, 0, 0, {{"", 100000}}},
      {"expired discount, EFT", {.discount = 2000, .discountExpires = earlier}, {{100000}}, pay::Eft, false, false, 0, 98000, 2000,
       0, {{"", 98000}}},
      {"expired discount, forced", {.discount = 2000, .discountExpires = earlier}, {{100000}}, pay::CheckRun, true, false, 0, 98000,
       2000, 0, {{"", 98000}}},
      {"partial: a line paid in part, the paid line gets no discount",
       {.discount = 1000, .discountExpires = later, .paid = 50000},
       {{50000, "", 50000}, {30000}, {20000}}, pay::CheckRun, false, false, 0, 49000, 1000, 0, {{"", 49000}}},
      {"retention held back", {.approved = 100000, .retention = 10000, .type = "G"}, {{100000}}, pay::CheckRun, false, false, 0,
       90000, 0, 0, {{"", 90000}}},
      {"retention only", {.approved = 100000, .retention = 10000, .paid = 90000, .type = "G"}, {{100000}}, pay::CheckRun, false,
       true, 0, 0, 0, 10000, {}},
      {"co-payee", {}, {{40000}, {10000}}, pay::CheckRun, false, false, 3, 50000, 0, 0, {{"", 50000}}},
      {"hand check", {}, {{12345}}, pay::HandCheck, false, false, 0, 12345, 0, 0, {{"", 12345}}},
      {"card", {}, {{12345}}, pay::Card, false, false, 0, 12345, 0, 0, {{"", 12345}}},
      {"check with EFT pre-notification, co-payee", {}, {{12345}}, pay::EftPreNote, false, false, 3, 12345, 0, 0, {{"", 12345}}},
      // a vendor removed since its invoice was posted: nothing to ask of it
      {"an invoice whose vendor is no longer on file", {.vendor = 99, .byHand = true}, {{12345}}, pay::CheckRun, false, false, 0, 12345, 0,
       0, {{"", 12345}}},
      {"retention only, check with EFT pre-notification, co-payee",
       {.approved = 100000, .retention = 10000, .paid = 90000, .type = "G"}, {{100000}}, pay::EftPreNote, false, true, 3, 0, 0,
       10000, {}},
  };
  // Posted once, for another vendor, and selected again in each case beside the invoice under
  // test, to show that clearing one selection picks out its own records and leaves a neighbour's
  // alone.
  const uint32_t bystander = posted({.vendor = 2}, {{7000}, {3000}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both payment files are dropped so that a case does not find payments of the cases before it.
    // The invoices themselves stay, which is why the checks below filter by invoice id.
    db_.RemoveFile("APInvPmt");
    db_.RemoveFile("APDetPmt");
    // Both co-payee fields are written for each case, also when they are zero, because vendor 1 is
    // shared by the cases and would otherwise keep the requirement from an earlier row.
    vendor(1, [&](APVendorRecord& v) {
      v.CoPayeeRequired = c.coPayee ? 1 : 0;
      v.CoPayeeVendorID = c.coPayee;
    });
    const uint32_t id = posted(c.wanted, c.lines);
    pay::PayValues values;
    values.kind = c.kind;
    values.forceDiscount = c.force;
    // Thirteen characters on purpose: the payment is expected to keep the whole number, while the
    // invoice's own field is expected to hold just the first twelve.
    if (c.kind == pay::HandCheck) values.handCheckNumber = "1234567890123";
    // The answer is loaded for each case, needed or not; whether the question was really put is
    // checked from the script's record of what it asked, which is emptied here for that reason.
    script.answers = {1};   // "&Yes" to the co-payee question
    script.asked.clear();
    pay::Selected s = c.retentionOnly ? pay::selectRetention(script, id, values) : pay::selectInvoice(script, id, values);
    // A failed ASSERT leaves the whole test, so the rows after a selection that fails are not run.
    ASSERT_TRUE(s.done) << s.problem;
    EXPECT_EQ(script.saw("Co-Payee?"), c.coPayee != 0) << "asked only of a vendor that requires a co-payee";
    const APInvRecord inv = stored(id);
    // The pending amount is net of the discount, which is held beside it: an invoice of 100000
    // with a discount of 2000 holds 98000 and 2000. Retention is a third, separate total.
    EXPECT_EQ(raw(inv.PendingPayments.value()), c.pending);
    EXPECT_EQ(raw(inv.DiscountToBePosted.value()), c.discount);
    EXPECT_EQ(raw(inv.RetentionToBePosted.value()), c.retention);
    EXPECT_EQ(inv.PartialPayment, 0) << "a selection's payments are no partial payments";

    const auto pays = pending(id);
    long long paid = 0, disc = 0, ret = 0;
    std::map<std::string, long long> byJob;
    for (const auto& p : pays) {
      paid += raw(p.AmountPaid.value());
      disc += raw(p.DiscountTaken.value());
      ret += raw(p.RetentionPaid.value());
      // Indexing the map creates the job's entry even when the payment is 0, which is how a job
      // that pays nothing but its discount shows up in the comparison. Payments of a retention
      // selection are left out, to match the empty byJob of their rows.
      if (!c.retentionOnly) byJob[p.JobID.str()] += raw(p.AmountPaid.value());
      EXPECT_EQ(p.CoPayee, c.coPayee);
      // A check with EFT pre-notification is stored as an ordinary check-run payment and can be
      // told apart by the text in its check number; the other kinds are stored as they were asked
      // for.
      EXPECT_EQ(p.HandCheck, c.kind == pay::EftPreNote ? uint8_t(pay::CheckRun) : c.kind);
      if (c.kind == pay::EftPreNote) {
        EXPECT_EQ(p.CheckNo.str(), "PreNote");
      }
      if (c.kind == pay::Card) {
        EXPECT_EQ(p.CheckNo.str(), "Card");
      }
      if (c.kind == pay::HandCheck) {
        EXPECT_EQ(p.CheckNo.str(), "1234567890123");
      }
    }
    if (c.kind == pay::HandCheck) {
      // The invoice's copy of the check number is cut to twelve characters, so it cannot be
      // matched against the payment's full number by plain equality when the number is longer.
      EXPECT_EQ(inv.PendingHandCheck.str(), "123456789012");
    }
    if (c.kind == pay::EftPreNote) {
      EXPECT_EQ(inv.PendingHandCheck.str(), "PreNote");
    }
    EXPECT_EQ(paid, c.pending);
    EXPECT_EQ(disc, c.discount);
    EXPECT_EQ(ret, c.retention);
    // The payments are summed per job before the comparison, so this checks what each job pays,
    // not how many payments it is split into.
    EXPECT_EQ(byJob, (std::map<std::string, long long>(c.byJob.begin(), c.byJob.end())));

    // line shares: each payment's shares are what it pays before discount; no line beyond its open amount
    // (the shares of the pending payments: a payment made earlier keeps its own, posted)
    if (std::string(c.wanted.type) == "T" && !c.retentionOnly) {
      std::map<uint32_t, long long> perPayment, perLine;
      std::set<uint32_t> pendingIds;
      // The ids are collected first because the share file also holds shares of payments posted
      // earlier, as in the rows with a paid line, and those must not count towards this selection.
      for (const auto& p : pays) pendingIds.insert(p.RecordID);
      for (const auto& d : all<APDetPmtRecord>("APDetPmt")) {
        if (!pendingIds.count(d.APIPID)) continue;
        // A line that pays nothing must have no share record at all, rather than one of 0. In the
        // row where job B nets 20000 against -20000, neither of B's lines may appear here.
        EXPECT_NE(raw(d.AmountPaid.value()), 0) << "line " << d.DetailID << " holds a share of nothing";
        perPayment[d.APIPID] += raw(d.AmountPaid.value());
        perLine[d.DetailID] += raw(d.AmountPaid.value());
      }
      for (const auto& p : pays)
        EXPECT_EQ(perPayment[p.RecordID], raw(p.AmountPaid.value()) + raw(p.DiscountTaken.value()));
      for (const auto& l : all<APDetailRecord>("APDetail")) {
        if (l.InvoiceID != id) continue;
        const long long open = raw(l.TotalAmount.value()) - raw(l.Payments.value());
        // Absolute values let one test serve both signs: a credit line of -10000 may hold a share
        // down to -10000, and a line already paid has nothing open, so its share must be 0.
        EXPECT_LE(std::abs(perLine[l.DetailID]), std::abs(open));
        // A line without shares reads as 0 from the map, so this also requires that such a line
        // has no pending amount of its own left over.
        EXPECT_EQ(raw(l.PendingPayments.value()), perLine[l.DetailID]) << "a line's pending amount is what its shares pay";
        EXPECT_EQ(l.CoPayee, c.coPayee) << "line " << l.DetailID << " takes the selection's co-payee";
      }
    }
    // cleared, the invoice holds nothing pending: no payment, share or line amount, and none of the
    // selection's marks (co-payee, hand check, its date and account, the count of payments)
    std::set<uint32_t> wasPending;
    // The ids have to be noted before the clearing, since afterwards pending() finds none of these
    // payments and their shares could no longer be recognised.
    for (const auto& p : pays) wasPending.insert(p.RecordID);
    // Selected while the first invoice is still selected, so both sets of payments and shares are
    // on file when one of them is cleared. A clearing that reached beyond its own invoice would
    // fail the checks on the 7000 and 3000 lines.
    ASSERT_TRUE(pay::selectInvoice(script, bystander, {}).done);   // another invoice selected beside it
    ASSERT_TRUE(pay::deselectInvoice(id));
    for (const auto& l : all<APDetailRecord>("APDetail"))
      if (l.InvoiceID == bystander) {
        EXPECT_EQ(raw(l.PendingPayments.value()), raw(l.TotalAmount.value())) << "the other invoice's lines keep theirs";
      }
    EXPECT_FALSE(pending(bystander).empty());
    const APInvRecord cleared = stored(id);
    EXPECT_TRUE(pending(id).empty());
    EXPECT_EQ(raw(cleared.PendingPayments.value()), 0);
    EXPECT_EQ(raw(cleared.DiscountToBePosted.value()), 0);
    EXPECT_EQ(raw(cleared.RetentionToBePosted.value()), 0);
    EXPECT_EQ(cleared.PendingCoPayee, 0u);
    EXPECT_EQ(rt::clip(cleared.PendingHandCheck.str()), "");
    EXPECT_EQ(cleared.PendingHandCheckDate, 0);
    EXPECT_EQ(rt::clip(cleared.PendingCheckingAccount.str()), "");
    EXPECT_EQ(cleared.PartialPayment, 0);
    for (const auto& l : all<APDetailRecord>("APDetail"))
      if (l.InvoiceID == id) {
        EXPECT_EQ(raw(l.PendingPayments.value()), 0) << "line " << l.DetailID;
      }
    // Looks for shares whose payment is gone. Such a leftover would belong to no pending payment,
    // so a search by invoice through pending() would not reveal it.
    for (const auto& d : all<APDetPmtRecord>("APDetPmt")) EXPECT_FALSE(wasPending.count(d.APIPID)) << "a share of a payment cleared";
  }
}

// Pending payments entered one by one, as "Update Pending Payments" spreads and saves them.
TEST_F(PendingPayments, PendingPaymentsOneByOneAddUpAndRefuseTooMuch) {
  // How the amount reaches the lines before saving: the first three each call a spreading routine
  // of pay, while ByHand writes the shares into the lines directly and so can leave them not
  // adding up to the payment.
  enum Spread { InFull, Proportional, Typed, ByHand };
  // One payment of a row. The payments of a row are entered in order against the same invoice, so
  // a later one sees what the earlier ones have left open.
  struct Pay {
    long long amount, discount = 0, retention = 0;
    Spread spread = Typed;
    // Just a piece of the message is given, so a row fixes the words or figures it is about and
    // leaves the rest of the text free.
    const char* refused = nullptr;   // part of the reason, or null when saved
    std::vector<long long> byHand = {};   // ByHand: each line's share as typed on the line
  };
  struct Part {
    const char* name;
    PayCompany::Wanted wanted;
    std::vector<PayCompany::Line> lines;
    std::vector<Pay> pays;
    // Totals over all the row's saved payments, discount included. It stays empty for invoices
    // that are not of type "T", whose lines are not compared.
    std::vector<long long> lineShares;   // the lines' pending amounts afterwards
  };
  // Proportional shares are rounded and the last line takes the rest. For 109998 over 10000,
  // 30000, 30000, 30000 and 10000 the first four get 10000 and three times 29999, which leaves
  // 10001 for a last line that owes 10000. The cent too many goes to the first line with room, the
  // second, making it 30000. A typed amount goes whole to a line that owes exactly that much, as
  // 5000 does, and is otherwise spread in proportion, as 8000 is.
  const Part parts[] = {
      {"half of three lines", {}, {{50000}, {30000}, {20000}}, {{50000, 0, 0, Proportional}}, {25000, 15000, 10000}},
      {"a credit paid in part, spread over its lines in proportion", {}, {{-10000}, {-5000}}, {{-9000, 0, 0, Proportional}},
       {-6000, -3000}},
      {"in proportion, the cent the last line cannot take goes to the first line with room", {},
       {{10000}, {30000}, {30000}, {30000}, {10000}}, {{109998, 0, 0, Proportional}}, {10000, 30000, 29999, 29999, 10000}},
      {"an amount one line owes", {}, {{10000}, {5000}, {5000}}, {{5000}}, {0, 5000, 0}},
      {"an amount no line owes", {}, {{10000}, {5000}, {5000}}, {{8000}}, {4000, 2000, 2000}},
      {"two payments keep their own shares", {}, {{10000}, {5000}, {5000}}, {{8000}, {12000}}, {10000, 5000, 5000}},
      {"in full, a paid line takes nothing", {.paid = 10000}, {{10000, "", 10000}, {33333}, {66667}}, {{100000, 0, 0, InFull}},
       {0, 33333, 66667}},
      {"more than open", {}, {{1000}}, {{1001, 0, 0, Typed, "higher than the remaining"}}, {0}},
      {"anything on an invoice of 0.00", {}, {{1000}, {-1000}}, {{500, 0, 0, Typed, "higher than the remaining"}}, {0, 0}},
      {"anything below zero on an invoice of 0.00", {}, {{1000}, {-1000}}, {{-500, 0, 0, Typed, "higher than the remaining"}}, {0, 0}},
      {"a discount counts", {.discount = 3000, .discountExpires = kToday + 5}, {{100000}}, {{98000, 3000, 0, Typed, "higher"}}, {0}},
      {"in full with a discount, the lines hold it too", {.discount = 3000, .discountExpires = kToday + 5}, {{60000}, {40000}},
       {{97000, 3000, 0, InFull}}, {60000, 40000}},
      {"a credit takes the whole discount it gives back", {.discount = -300, .discountExpires = kToday + 5}, {{-15000}},
       {{-14700, -300}}, {-15000}},
      {"a credit takes part of the discount it gives back", {.discount = -300, .discountExpires = kToday + 5}, {{-15000}},
       {{-14800, -100}}, {-14900}},
      {"two payments, the second with the discount: each reads back its own", {.discount = 3000, .discountExpires = kToday + 5},
       {{60000}, {40000}}, {{50000}, {47000, 3000}}, {60000, 40000}},
      {"in full, less than the first line owes", {}, {{60000}, {40000}}, {{30000, 0, 0, InFull}}, {30000, 0}},
      {"a credit paid in full when ticked: its credit lines take it", {}, {{-3000}, {-2000}}, {{-5000, 0, 0, InFull}}, {-3000, -2000}},
      {"a credit's payment of the other sign on none of its lines is refused", {}, {{-3000}, {-2000}},
       {{-4000, 0, 0, Proportional},
        {1000, 0, 0, ByHand, "You have not fully reconciled your payment amount to the invoice line items.|    Amount Selected for "
                             "Payment: $10|    Amount Reconciled to Line Items: $0|Nothing was saved.", {0, 0}}},
       {-2400, -1600}},
      {"a credit's payment of the other sign placed on its lines by hand", {}, {{-3000}, {-2000}},
       {{-4000, 0, 0, Proportional}, {1000, 0, 0, ByHand, nullptr, {600, 400}}}, {-1800, -1200}},
      {"a third payment beyond what remains", {.approved = 100000, .paid = 60000}, {{100000}},
       {{25000}, {10000}, {10000, 0, 0, Typed, "pending payments of $450.00. This |figure is higher than the remaining invoice amount of $400.00."}}, {35000}},
      {"amounts of thousands are told as the currency editor writes them", {.approved = 1000000, .paid = 100000}, {{1000000}},
       {{800000}, {150050, 0, 0, Typed, "pending payments of $9,500.50. This |figure is higher than the remaining invoice amount of $9,000.00.||Please reduce the amount of your pending payments to be no more than |$9,000.00."}},
       {800000}},
      {"retention", {.approved = 10000, .retention = 1000, .type = "G"}, {{10000}}, {{9000, 0, 1000}}, {}},
      {"a payment of nothing on an invoice selected in full (a check of 0.00)", {}, {{10000}},
       {{10000}, {0, 0, 0, Typed, "This payment pays nothing: the amount to be paid, the discount and the retention are all 0.00.|"
                                  "The invoice is selected for payment in full already."}},
       {10000}},
      {"a payment of nothing on an invoice selected in part", {}, {{10000}}, {{4000}, {0, 0, 0, Typed, "This payment pays nothing"}},
       {4000}},
      {"retention beyond the one held", {.approved = 10000, .retention = 1000, .type = "G"}, {{10000}},
       {{0, 0, 1001, Typed, "higher"}}, {}},
      {"a subcontract's credit holding retention below zero, paid without its retention", {.retention = -1000, .type = "S"},
       {{-10000}}, {{-9000}}, {}},
      {"a subcontract's payment, which the form spreads over none of its lines", {.retention = 1000, .type = "S"}, {{10000}},
       {{5000, 0, 0, ByHand, nullptr, {0}}}, {}},
  };
  for (const Part& c : parts) {
    SCOPED_TRACE(c.name);
    // Each row gets a fresh invoice, and the payment files are not emptied between rows, so what
    // follows has to be narrowed to this id.
    const uint32_t id = posted(c.wanted, c.lines);
    long long amount = 0, discount = 0, retention = 0;
    int saved = 0;
    for (const Pay& p : c.pays) {
      // Payment id 0 asks for the lines as a new payment finds them. With the id of a saved
      // payment the same call reads back that payment's own shares, as the end of this test does.
      std::vector<pay::LineShare> lines = pay::paymentLines(id, 0);
      if (p.spread == InFull) pay::spreadInFull(lines, p.amount, false);
      else if (p.spread == Proportional) pay::spreadProportional(lines, p.amount);
      else if (p.spread == ByHand)
        for (size_t k = 0; k < lines.size() && k < p.byHand.size(); ++k) lines[k].share = p.byHand[k];
      else pay::spreadAmountChange(lines, p.amount);
      // Spreading places the whole amount even when it is too much: 1001 on a line of 1000 still
      // totals 1001 here. The refusal comes from the save, not from the spreading.
      if (stored(id).Type == "T" && p.spread != ByHand) {
        EXPECT_EQ(pay::sharesTotal(lines), p.amount);
      }
      // Rows that will be refused are left out, because an amount beyond what is open must put
      // some line over its limit.
      if (!p.refused && p.spread != ByHand) {
        // For a line that owes, the limit is its unpaid amount. For a credit line the limit
        // becomes 0, so this says just that its share is not above zero, and the lower end is
        // covered by the expected line shares.
        for (const auto& l : lines) EXPECT_LE(l.share, std::max(0LL, l.unpaid));
      }
      APInvPmtRecord rec;
      rec.InvoiceID = id;
      rec.AmountPaid = centsAmount(p.amount);
      // The shares handed over add up to the amount alone; the discount travels in the record, and
      // the save puts it on the lines. A payment of 97000 with a discount of 3000 leaves 60000 and
      // 40000 pending on the lines.
      rec.DiscountTaken = centsAmount(p.discount);
      rec.RetentionPaid = centsAmount(p.retention);
      std::string why;
      const bool ok = pay::savePendingPayment(rec, lines, &why);
      if (p.refused) {
        EXPECT_FALSE(ok);
        EXPECT_NE(why.find(p.refused), std::string::npos) << why;
        // A refused payment is not added to the running totals, so the comparisons after the loop
        // also prove that the refusal wrote nothing, neither a payment nor an amount on the
        // invoice.
        continue;
      }
      ASSERT_TRUE(ok) << why;
      ++saved;
      amount += p.amount;
      discount += p.discount;
      retention += p.retention;
    }
    const APInvRecord inv = stored(id);
    EXPECT_EQ(int(pending(id).size()), saved);
    EXPECT_EQ(raw(inv.PendingPayments.value()), amount);
    EXPECT_EQ(raw(inv.DiscountToBePosted.value()), discount);
    EXPECT_EQ(raw(inv.RetentionToBePosted.value()), retention);
    // Payments saved one by one are counted here, in contrast to a selection, which leaves this
    // field at 0 however many payments it makes.
    EXPECT_EQ(inv.PartialPayment, saved);
    std::vector<long long> got;
    // The amounts are gathered in the order the detail file returns them, and that order has to
    // match the order of the row's lines for the comparison to hold.
    for (const auto& l : all<APDetailRecord>("APDetail"))
      if (l.InvoiceID == id && inv.Type == "T") got.push_back(raw(l.PendingPayments.value()));
    if (inv.Type == "T") {
      EXPECT_EQ(got, c.lineShares);
    }
    // every payment's line shares add up to its amount and discount, and read back as its amount
    for (const auto& p : pending(id)) {
      if (inv.Type != "T") break;
      long long shares = 0;
      for (const auto& d : all<APDetPmtRecord>("APDetPmt"))
        if (d.APIPID == p.RecordID) shares += raw(d.AmountPaid.value());
      EXPECT_EQ(shares, raw(p.AmountPaid.value()) + raw(p.DiscountTaken.value()));
      // Reading a payment back takes its discount off the shares again. A payment of 47000 with a
      // discount of 3000 is stored as shares of 30000 and 20000, but the lines it is reopened with
      // total 47000.
      EXPECT_EQ(pay::sharesTotal(pay::paymentLines(id, p.RecordID)), raw(p.AmountPaid.value()));
    }
  }
}

// A retention release waiting in a batch reserves the retention it releases: saving, clearing and
// making the invoice's selection again keeps that reservation, and selecting the retention pays only
// the rest; posted, the release bills what it reserved.
TEST_F(PendingPayments, ARetentionReleaseInABatchKeepsItsReservationThroughTheSelection) {
  const uint32_t sub = subcontract(1, 100000, 10000);   // 1,000.00 with 100.00 retention held
  enterRetentionRelease(sub, 4000);
  // Reads the invoice afresh at each call, so that it shows what is stored at that moment. The
  // field holds the batch's reservation and the selection's retention together, which is why
  // clearing must take off the selection's part and not set it to zero.
  auto reserved = [&] { return raw(postedId(sub).RetentionToBePosted.value()); };
  ASSERT_EQ(reserved(), 4000);
  EXPECT_EQ(postedId(sub).PayStatusFlag.str(), "U");
  pendingPayment(sub, 10000);
  EXPECT_EQ(reserved(), 4000) << "a pending payment saved leaves the release's reservation";
  ASSERT_TRUE(pay::deselectInvoice(sub));
  EXPECT_EQ(reserved(), 4000) << "so does clearing the selection";
  ASSERT_TRUE(select(sub).done);
  EXPECT_EQ(reserved(), 4000) << "and selecting the invoice again";
  ASSERT_TRUE(pay::deselectInvoice(sub));
  // Of the 10000 held, 4000 is spoken for by the release, so this selection may pay 6000.
  const pay::Selected r = selectRetention(sub);
  ASSERT_TRUE(r.done) << r.problem;
  long long retentionPaid = 0;
  for (const auto& p : pay::pendingPayments(sub)) retentionPaid += raw(p.RetentionPaid.value());
  EXPECT_EQ(retentionPaid, 6000) << "only the retention the release does not reserve";
  // The release's 4000 and the selection's 6000 together, the whole retention held.
  EXPECT_EQ(reserved(), 10000);
  ASSERT_TRUE(pay::deselectInvoice(sub));
  EXPECT_EQ(reserved(), 4000);
  // Posting turns the reservation into an amount billed: the 4000 leaves the pending field and
  // appears as applied.
  ASSERT_TRUE(postBatch().posted);   // the release
  EXPECT_EQ(reserved(), 0);
  EXPECT_EQ(raw(postedId(sub).RetentionBillingsApplied.value()), 4000);
}

TEST_F(PendingPayments, DeletingAPendingPaymentTakesItsSharesAndTotalsOff) {
  const uint32_t id = posted({}, {{10000}, {5000}, {5000}});
  std::vector<uint32_t> ids;
  // 8000 is spread as 4000, 2000 and 2000. That leaves 6000, 3000 and 3000 open, which the second
  // payment of 12000 takes exactly.
  for (long long amount : {8000LL, 12000LL}) {
    auto lines = pay::paymentLines(id, 0);
    pay::spreadAmountChange(lines, amount);
    APInvPmtRecord rec;
    rec.InvoiceID = id;
    rec.AmountPaid = centsAmount(amount);
    if (amount == 12000) {   // the second with a co-payee and a date
      rec.CoPayee = 3;
      rec.PaidDate = kToday;
    }
    ASSERT_TRUE(pay::savePendingPayment(rec, lines, nullptr));
    // The record was passed without an id, and the save fills it in; the deletions below depend on
    // it.
    ids.push_back(rec.RecordID);
  }
  std::string why;
  // Deleting the earlier payment first shows that the shares are removed by payment and not by
  // position: the later payment's 6000, 3000 and 3000 must be what is left on the lines.
  ASSERT_TRUE(pay::deletePendingPayment(ids[0], &why)) << why;
  EXPECT_EQ(raw(stored(id).PendingPayments.value()), 12000);
  EXPECT_EQ(stored(id).PartialPayment, 1);
  std::vector<long long> got;
  for (const auto& l : all<APDetailRecord>("APDetail"))
    if (l.InvoiceID == id) got.push_back(raw(l.PendingPayments.value()));
  EXPECT_EQ(got, (std::vector<long long>{6000, 3000, 3000}));
  for (const auto& d : all<APDetPmtRecord>("APDetPmt")) EXPECT_NE(d.APIPID, ids[0]);
  // the remaining payment, opened again, sees its own shares and the lines' whole unpaid amounts
  const auto lines = pay::paymentLines(id, ids[1]);
  EXPECT_EQ(lines[0].share, 6000);
  // The unpaid amount does not count this payment's own 6000 against the line. Otherwise a
  // reopened payment would look as if just 4000 were still available to it.
  EXPECT_EQ(lines[0].unpaid, 10000);
  // The co-payee and the date came from the payment that remains, so deleting the other one must
  // leave them on the invoice. They go when the last pending payment does.
  EXPECT_EQ(stored(id).PendingCoPayee, 3u);
  EXPECT_EQ(stored(id).PendingHandCheckDate, kToday);
  // the last one deleted: nothing pending is left on the invoice, not its co-payee nor its date
  ASSERT_TRUE(pay::deletePendingPayment(ids[1], &why)) << why;
  const APInvRecord cleared = stored(id);
  EXPECT_EQ(raw(cleared.PendingPayments.value()), 0);
  EXPECT_EQ(cleared.PartialPayment, 0);
  EXPECT_EQ(cleared.PendingCoPayee, 0u);
  EXPECT_EQ(cleared.PendingHandCheckDate, 0);
  EXPECT_EQ(rt::clip(cleared.PendingHandCheck.str()), "");
  EXPECT_EQ(rt::clip(cleared.PendingCheckingAccount.str()), "");
}

TEST_F(PendingPayments, SelectItemsOkRefusesAnOverpaymentWithoutWritingAndSavesTheForm) {
  const uint32_t id = posted({.approved = 100000}, {{100000}});
  // a pending payment that pays more than is open, written by hand: every routine that saves a
  // pending payment refuses one, checking what remains inside its own unit of work
  APInvPmtRecord over;
  // The id is chosen here because the record bypasses the saving routines; the deletion further
  // down uses it again.
  over.RecordID = 900;
  over.InvoiceID = id;
  over.AmountPaid = centsAmount(100001);
  put("APInvPmt", over);
  APInvRecord inv = stored(id);
  // A copy from before the edits, since saveSelectItems takes the invoice both as it was opened
  // and as it was changed.
  const APInvRecord opened = inv;
  inv.HoldPayment = 1;
  inv.HoldReason = "Lien waiver";
  std::string message, title;
  EXPECT_FALSE(pay::saveSelectItems(inv, opened, &message, &title));
  EXPECT_EQ(title, "Pending Payment Total Too High!");
  // One cent over the approved $1,000.00 is enough to be refused, and the message gives the total
  // of the payments on file.
  EXPECT_NE(message.find("You are attempting to save pending payments of $1,000.01."), std::string::npos) << message;
  EXPECT_EQ(stored(id).HoldPayment, 0) << "nothing is written before the test";
  ASSERT_TRUE(pay::deletePendingPayment(900, &message)) << message;
  // Read again after the deletion instead of reusing the edited copy, so the form starts from the
  // invoice as it is now stored.
  inv = stored(id);
  const APInvRecord reopened = inv;
  inv.HoldPayment = 1;
  inv.HoldReason = "Lien waiver";
  inv.LineItemCheckStub = 1;
  ASSERT_TRUE(pay::saveSelectItems(inv, reopened, &message, &title)) << message;
  EXPECT_EQ(stored(id).HoldPayment, 1);
  EXPECT_EQ(stored(id).HoldReason.str(), "Lien waiver");
  EXPECT_EQ(stored(id).LineItemCheckStub, 1);
  // Saving the form must not bring a pending amount back: the payment was deleted, so the total
  // stays at 0.
  EXPECT_EQ(raw(stored(id).PendingPayments.value()), 0);
}

TEST_F(PendingPayments, DiscountSharesSumToTheDiscountAndSkipPaidLines) {
  // Open amounts of the lines, an amount to spread over them and the shares expected. The same
  // shape serves the discount and the payment tables, so discount is the amount spread in both.
  struct Share {
    std::vector<long long> open;
    long long discount;
    std::vector<long long> expect;
  };
  // each share within its line's open amount, the shares adding up to the amount spread (when any
  // line is open)
  const auto expectShares = [](const Share& s, const std::vector<long long>& got) {
    EXPECT_EQ(got, s.expect);
    long long sum = 0;
    for (size_t i = 0; i < got.size(); ++i) {
      sum += got[i];
      EXPECT_LE(got[i], s.open[i]);
    }
    // The first and the last open amount are enough to tell the row with nothing open, {0, 0},
    // from the others in these tables. With nothing open the amount cannot be placed, and the
    // shares stay 0.
    if (s.open[0] + s.open.back() != 0) {
      EXPECT_EQ(sum, s.discount);
    }
  };
  // Shares are rounded to the nearest cent and the last open line takes the rest. For 3 over 100,
  // 100 and 0 the first share is 1.5, rounded to 2, and the second line gets the remaining 1. For
  // 1 over three lines of 1 the first two round to 0, and the cent falls to the last.
  const Share shares[] = {
      {{50000, 30000, 20000}, 2000, {1000, 600, 400}},
      {{33333, 33333, 33334}, 1000, {333, 333, 334}},
      {{100, 100, 0}, 3, {2, 1, 0}},          // the remainder on the last open line, not on the paid one
      {{0, 0}, 500, {0, 0}},
      {{1, 1, 1}, 1, {0, 0, 1}},
  };
  for (const auto& s : shares) expectShares(s, pay::discountShares(s.open, s.discount));
  // A payment spread over the lines the same way: what the rounding leaves beyond the last line's
  // open amount goes to the lines before it, no more than is left over.
  const Share payments[] = {
      {{50000, 30000, 20000}, 60000, {30000, 18000, 12000}},
      {{1747, 548, 1289, 3}, 3452, {1682, 527, 1240, 3}},
  };
  // In the second row 3452 over 1747, 548, 1289 and 3 rounds to 1681, 527 and 1240, leaving 4 for
  // a last line that owes 3. The extra cent goes back to the first line, which becomes 1682.
  for (const auto& s : payments) expectShares(s, pay::lineShares(s.open, s.discount));
}

TEST_F(PendingPayments, ReselectionReplacesTheSelectionAndLeavesNoStaleDiscount) {
  const uint32_t id = posted({.discount = 2000, .discountExpires = kToday - 1}, {{100100}});
  // Takes 100 off the 100100, so 100000 is open for the selections below, and puts a posted
  // payment on file that they must not touch.
  paidByHandCheck(id, 100, "777", kToday);   // an earlier payment, posted
  bankAccount(1);
  pay::PayValues eft;
  // The EFT kind takes the discount although it expired yesterday. This gives the second selection
  // a discount to remove, and a selection that merely added to the totals would leave the 2000
  // behind.
  eft.kind = pay::Eft;
  ASSERT_TRUE(pay::selectInvoice(script, id, eft).done);
  EXPECT_EQ(raw(stored(id).DiscountToBePosted.value()), 2000);
  ASSERT_TRUE(pay::selectInvoice(script, id, {}).done);   // again, by the check run: the expired discount is not taken
  EXPECT_EQ(raw(stored(id).DiscountToBePosted.value()), 0);
  EXPECT_EQ(raw(stored(id).PendingPayments.value()), 100000);
  // One pending payment, not two: the second selection replaces the first.
  EXPECT_EQ(pending(id).size(), 1u);

  // the posted payment stays when the pending one is cleared
  ASSERT_TRUE(pay::deselectInvoice(id));
  EXPECT_TRUE(pending(id).empty());
  // The count covers the whole file, so the single record left is the posted hand check, and its
  // id can be taken from the front of the list.
  EXPECT_EQ(all<APInvPmtRecord>("APInvPmt").size(), 1u);
  const APInvRecord inv = stored(id);
  EXPECT_EQ(raw(inv.PendingPayments.value()), 0);
  EXPECT_EQ(raw(inv.DiscountToBePosted.value()), 0);
  const uint32_t kept = all<APInvPmtRecord>("APInvPmt").front().RecordID;
  for (const auto& d : all<APDetPmtRecord>("APDetPmt")) EXPECT_EQ(d.APIPID, kept) << "a line share of the cleared payment is left";
}

TEST_F(PendingPayments, LinesThatDoNotAddUpUndoTheSelection) {
  const uint32_t id = posted({.approved = 100000}, {{60000}, {30000}});
  // The lines come to 90000 against 100000 approved. The difference is reported to the user and
  // the selection ends as not done, with neither a payment nor a pending total left behind.
  EXPECT_FALSE(pay::selectInvoice(script, id, {}).done);
  EXPECT_TRUE(script.saw("Data Integrity Mismatch"));
  EXPECT_TRUE(pending(id).empty());
  EXPECT_EQ(raw(stored(id).PendingPayments.value()), 0);
}

TEST_F(PendingPayments, AUserWithoutThePayablesRightSelectsNothing) {
  const uint32_t id = posted({}, {{1000}});
  // The open amount is paid and the 1000 of retention is what remains, so a refusal to select it
  // is due to the user's right and not to an empty balance.
  const uint32_t retained = posted({.approved = 10000, .retention = 1000, .paid = 9000, .type = "G"}, {{10000}});
  // UserID is shared state and has to be put back by hand. The stretches run as "NOP" use EXPECT
  // and no ASSERT, since an ASSERT that fails would leave the test before the user is restored.
  const std::string me = UserID.str();
  UserID = "NOP";
  pay::Selected s = pay::selectInvoice(script, id, {});
  EXPECT_FALSE(s.done);
  EXPECT_NE(s.problem.find("not allowed"), std::string::npos);
  EXPECT_TRUE(pending(id).empty());
  EXPECT_FALSE(pay::setHold(id, true, "no"));
  EXPECT_EQ(stored(id).HoldPayment, 0);
  // nor its retention
  s = pay::selectRetention(script, retained, {});
  EXPECT_FALSE(s.done);
  EXPECT_NE(s.problem.find("not allowed"), std::string::npos) << s.problem;
  EXPECT_TRUE(pending(retained).empty());
  EXPECT_EQ(raw(stored(retained).RetentionToBePosted.value()), 0);
  // Select All and Deselect All ask the same right
  EXPECT_EQ(pay::selectAll(script, {id}, {}).selected, 0);
  EXPECT_TRUE(pending(id).empty());
  EXPECT_EQ(raw(stored(id).PendingPayments.value()), 0);
  UserID = me;
  // Selected with the right in place, so that the clearing routines have something to refuse and
  // the payment and its 1000 can be seen to survive.
  ASSERT_TRUE(pay::selectInvoice(script, id, {}).done);
  UserID = "NOP";
  std::string why;
  EXPECT_FALSE(pay::deselectAll({id}, &why));
  EXPECT_NE(why.find("not allowed"), std::string::npos);
  EXPECT_EQ(pending(id).size(), 1u);
  EXPECT_EQ(raw(stored(id).PendingPayments.value()), 1000);
  // nor clears one invoice's selection, nor saves the invoice's form (a hold placed there)
  why.clear();
  EXPECT_FALSE(pay::deselectInvoice(id, &why));
  EXPECT_NE(why.find("not allowed"), std::string::npos) << why;
  EXPECT_EQ(pending(id).size(), 1u);
  EXPECT_EQ(raw(stored(id).PendingPayments.value()), 1000);
  const APInvRecord opened = stored(retained);
  APInvRecord edited = opened;
  edited.HoldPayment = 1;
  edited.HoldReason = "no";
  std::string message, title;
  EXPECT_FALSE(pay::saveSelectItems(edited, opened, &message, &title));
  EXPECT_EQ(title, "Access Denied");
  EXPECT_NE(message.find("not allowed"), std::string::npos) << message;
  EXPECT_EQ(stored(retained).HoldPayment, 0);
  UserID = me;
}

TEST_F(PendingPayments, AHoldClearsTheSelectionAndStopsTheSelectButton) {
  const uint32_t id = posted({}, {{1000}});
  ASSERT_TRUE(pay::selectInvoice(script, id, {}).done);
  // Placing the hold is itself what clears the selection; no separate deselect is made.
  ASSERT_TRUE(pay::setHold(id, true, "Waiting for lien waiver"));
  EXPECT_TRUE(pending(id).empty());
  EXPECT_FALSE(pay::selectGates(script, id));
  // The user is told exactly once, and the message carries the reason typed with the hold.
  ASSERT_EQ(script.told.size(), 1u);
  EXPECT_NE(script.told[0].find("Waiting for lien waiver"), std::string::npos);
  ASSERT_TRUE(pay::setHold(id, false, ""));
  EXPECT_TRUE(pay::selectGates(script, id));
}

// Select on an invoice selected by hand check selects it anew for the check run: the hand check goes.
TEST_F(PendingPayments, SelectReplacesAHandCheckSelection) {
  const uint32_t id = posted({}, {{6000}, {4000}});
  pay::PayValues hand;
  hand.kind = pay::HandCheck;
  hand.handCheckNumber = "1001";
  ASSERT_TRUE(pay::selectInvoice(script, id, hand).done);
  ASSERT_EQ(rt::clip(stored(id).PendingHandCheck.str()), "1001");
  ASSERT_TRUE(pay::selectInvoice(script, id, {}).done);
  const auto pays = pending(id);
  // Two lines make one payment of 10000, with the kind and the empty check number of the check
  // run. The hand check number has to go from the invoice as well as from the payment.
  ASSERT_EQ(pays.size(), 1u);
  EXPECT_EQ(pays[0].HandCheck, pay::CheckRun);
  EXPECT_EQ(rt::clip(pays[0].CheckNo.str()), "");
  EXPECT_EQ(raw(pays[0].AmountPaid.value()), 10000);
  EXPECT_EQ(rt::clip(stored(id).PendingHandCheck.str()), "");
  EXPECT_EQ(raw(stored(id).PendingPayments.value()), 10000);
}

// The insurance questions and notices of Select on one invoice, kind by kind.
TEST_F(PendingPayments, InsuranceGatesAskAndTellPerKind) {
  const uint32_t id = posted({}, {{1000}});
  // One row per insurance situation: how the vendor and its document are set up, which button is
  // pressed, and whether the invoice may be selected.
  struct Gate {
    const char* name;
    std::function<void(APVendorRecord&)> vendor;
    const char* document;   // an Expire document of the vendor: its name ("" none)
    const char* docCode;
    int32_t docExpire;
    // 1 goes on and 2 stops. Rows that pass with 2 show that no question was put, since the answer
    // would have stopped the selection.
    int answer;             // the button pressed for a question
    bool passes;
    const char* shown;      // "Title: text" shown ("" nothing)
  };
  // WarnInvoice brings the question about insurance already expired, and WarnAdvance the notice
  // about insurance about to expire. Insurance that ends today still counts as about to expire.
  // The notice appears at 29 days and no longer at 30. Non-compliance asks even with both warnings
  // off, and a code of "C" silences an expired date. The texts hold fixed dates that follow from
  // kToday being 06/15/26, so kToday - 7 is 06/08/26.
  const Gate gates[] = {
      {"non-compliant workers' comp, No", [](APVendorRecord& v) { v.WCompCompliance = "N"; }, "", "", 0, 2, false,
       "Workers Comp Non-Compliant: The Workers Compensation Insurance for Vendor 1|is non-compliant.|Are you certain you wish to select this invoice for payment?"},
      {"non-compliant workers' comp, Yes", [](APVendorRecord& v) { v.WCompCompliance = "N"; }, "", "", 0, 1, true,
       "Workers Comp Non-Compliant: The Workers Compensation Insurance for Vendor 1|is non-compliant.|Are you certain you wish to select this invoice for payment?"},
      {"expired liability",
       [](APVendorRecord& v) { v.WarnInvoice = 1; v.LiabFile = 1; v.LiabExpire = kToday - 7; }, "", "", 0, 2, false,
       "General Liability Expired: The General Liability Insurance for Vendor 1 expired on 06/08/26.|Are you certain you wish to select this invoice for payment?"},
      {"liability expiring in 29 days",
       [](APVendorRecord& v) { v.WarnAdvance = 1; v.LiabFile = 1; v.LiabExpire = kToday + 29; }, "", "", 0, 1, true,
       "General Liability Expiration Notice: The General Liability Insurance for Vendor 1 will expire on 07/14/26."},
      {"workers' comp expiring today: told, not asked",
       [](APVendorRecord& v) { v.WarnInvoice = v.WarnAdvance = 1; v.WCompFile = 1; v.WCompExpire = kToday; }, "", "", 0, 2, true,
       "Workers Comp Expiration Notice: The Workers Compensation Insurance for Vendor 1 will expire on 06/15/26.|"},
      {"auto expiring in 30 days", [](APVendorRecord& v) { v.WarnAdvance = 1; v.AutoFile = 1; v.AutoExpire = kToday + 30; }, "", "",
       0, 1, true, ""},
      {"expired excess liability, warned ahead only",
       [](APVendorRecord& v) { v.WarnAdvance = 1; v.ExLiabFile = 1; v.ExLiabExpire = kToday - 1; }, "", "", 0, 1, true, ""},
      {"compliant and expired", [](APVendorRecord& v) { v.WarnInvoice = 1; v.AutoFile = 1; v.AutoCompliance = "C"; v.AutoExpire = kToday - 9; },
       "", "", 0, 2, true, ""},
      {"non-compliant bond", [](APVendorRecord&) {}, "Bond", "N", 0, 2, false,
       "Bond Non-Compliant: The Bond for Vendor 1|is non-compliant.|Are you certain you wish to select this invoice for payment?"},
      {"bond expiring", [](APVendorRecord& v) { v.WarnAdvance = 1; }, "Bond", "", kToday + 3, 1, true,
       "Bond Expiration Notice: The Bond for Vendor 1 will expire on 06/18/26.|"},
  };
  for (const Gate& g : gates) {
    SCOPED_TRACE(g.name);
    // All insurance fields are reset before the row's own change is applied, because the rows
    // share vendor 1 and a leftover date or code would add a second message.
    vendor(1, [&](APVendorRecord& v) {
      v.WCompCompliance = v.LiabCompliance = v.ExLiabCompliance = v.AutoCompliance = "";
      v.WCompFile = v.LiabFile = v.ExLiabFile = v.AutoFile = 0;
      v.WCompExpire = v.LiabExpire = v.ExLiabExpire = v.AutoExpire = 0;
      v.WarnInvoice = v.WarnAdvance = 0;
      g.vendor(v);
    });
    db::Buffer<ExpireRecord> eb("Expire");
    db::Access<ExpireRecord> ea(eb);
    eb.clear();
    eb.VendorID = 1;
    // Removes the documents an earlier row left for this vendor. The loop ends at the first read
    // that does not return a record.
    ea.SetRange(ExpireRecord::KeyVendorID, 1);
    while (ea.TryNext() == db::Level::Benign) ASSERT_EQ(ea.Delete(), db::Level::Benign);
    if (*g.document) {
      eb.clear();
      eb.VendorID = 1;
      eb.RecordID = 1;
      eb.Document = g.document;
      eb.Certificate = 1;
      eb.Compliance = g.docCode;
      eb.ExpireDate = g.docExpire;
      ASSERT_EQ(ea.Insert(), db::Level::Benign);
    }
    script.asked.clear();
    script.told.clear();
    script.answers = {g.answer};
    EXPECT_EQ(pay::selectGates(script, id), g.passes);
    std::vector<std::string> shown = script.asked;
    // Questions and notices are put in one list, so a row that expects one message also fails when
    // a question and a notice both appear.
    shown.insert(shown.end(), script.told.begin(), script.told.end());
    if (!*g.shown) {
      // The streamed part is evaluated when the check fails, so front() is not called on an empty
      // list.
      EXPECT_TRUE(shown.empty()) << shown.front();
    } else {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0], g.shown);
    }
  }
}

// A hand check whose posting would take the vendor's payments this year past what they hold is
// refused with the reason, its payment left selected and the books as they were. Disabled while the
// posting's vendor totals throw out of the posting instead of refusing it.
TEST_F(PendingPayments, AHandCheckPastTheVendorsPaymentTotalsIsRefused) {
  // $9,999,999,999,999.99 in cents. With the totals filled to that amount by the first check, the
  // second check of $100.00 is bound to go past them.
  const uint32_t large = posted({}, {{999999999999999LL}});   // the most the vendor's totals hold
  paidByHandCheck(large, 999999999999999LL, "9001", kToday);
  booksAgree("the largest check");
  const uint32_t id = posted({}, {{10000}});
  pendingPayment(id, 10000, 0, 0, "9002", kToday);
  twkap::checks::RunCompletion done;
  // Declared before and assigned inside the macro, so that the result can still be examined
  // afterwards. An exception would be reported here and leave it at its initial values.
  EXPECT_NO_THROW(done = postHandPaymentsAlone(kToday, true));
  EXPECT_FALSE(done.posted);
  EXPECT_FALSE(done.problem.empty());
  // The refused payment must still be there to be dealt with, and the invoice must not show it as
  // paid.
  ASSERT_EQ(pending(id).size(), 1u);
  EXPECT_EQ(raw(stored(id).Payments.value()), 0);
  booksAgree("the refused check");
}

}  // namespace
}  // namespace payments_test
namespace payments_test {
namespace {
// The retention a pending payment of an amount already pays is not selected again: selecting the
// retention takes only what is left of it, or refuses when nothing is.
TEST_F(PendingPayments, SelectingTheRetentionNeverPaysItTwice) {
  costCode("J1");
  // The invoice is 50000 with 5000 retention, which leaves 45000 to pay. With 2000 of the
  // retention in the first payment, the selection adds 3000 and the total is 5000. With all 5000
  // in it nothing is left and the selection is refused.
  const struct {
    const char* what;
    long long retentionPaid;   // by the pending payment of 450.00
    bool done;
    long long retention;       // pending retention after the selection
    // The last row sets this to 0, so its pending payment consists of retention alone. That counts
    // as an earlier selection of the retention and is replaced, so the total stays 5000 instead of
    // being refused.
    long long amount = 45000;  // what the pending payment pays of the open amount
  } cases[] = {{"all of it paid already", 5000, false, 5000},
               {"part of it paid already", 2000, true, 5000},
               {"selected on its own already: selected again in its place", 5000, true, 5000, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t id = subcontract(1, 50000, 5000);
    pendingPayment(id, c.amount, 0, c.retentionPaid);
    const pay::Selected s = selectRetention(id);
    EXPECT_EQ(s.done, c.done) << s.problem;
    long long ret = 0;
    for (const auto& p : pending(id)) ret += raw(p.RetentionPaid.value());
    EXPECT_EQ(ret, c.retention);
    // The invoice's total and the sum over its payments are checked separately, since a retention
    // paid twice could show in one and not in the other.
    EXPECT_EQ(raw(stored(id).RetentionToBePosted.value()), c.retention);
    // Selecting the retention leaves the ordinary pending amount as it was, whether the selection
    // is made or refused.
    EXPECT_EQ(raw(stored(id).PendingPayments.value()), c.amount);
  }
}
}  // namespace
}  // namespace payments_test
