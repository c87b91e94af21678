// Which posted invoices an aging format chooses, their amounts and aging, and the standard report's
// lines and totals.
#include <map>
#include <numeric>
#include <set>

#include "rt/picture.h"

#include "fixture.h"
#include "twkap/analysis/copayee_rules.h"
#include "twkap/payments/payment_rules.h"
#include "twkap/shared/on_file.h"

namespace analysis_test {
namespace {

// ---- the format's tests of one invoice, as a table ------------------------------------------------

struct ChoiceCase {
  const char* what;
  std::function<void(APLimitsRecord&)> format;
  std::function<void(APInvRecord&, APVendorRecord&)> invoice;
  bool chosen;
};

TEST(AgingChoice, TheFormatsTestsOfOneInvoice) {
  static const int32_t T = rt::date(6, 15, 2026);
  auto onlyOpen = [](APLimitsRecord& f) { f.PayStatusReady = f.PayStatusPaid = 0; };
  auto onlyReady = [](APLimitsRecord& f) { f.PayStatusOpen = f.PayStatusPaid = 0; };
  auto selected = [](APInvRecord& i, APVendorRecord&) { i.PendingPayments = centsAmount(5000); };
  auto retentionToPost = [](APInvRecord& i, APVendorRecord&) { i.RetentionToBePosted = centsAmount(500); };
  auto none = [](APInvRecord&, APVendorRecord&) {};
  const std::vector<ChoiceCase> cases = {
      {"open invoice, every status", [](APLimitsRecord&) {}, none, true},
      {"not posted", [](APLimitsRecord&) {}, [](APInvRecord& i, APVendorRecord&) { i.Posted = 0; }, false},
      {"Open alone: an open invoice", onlyOpen, none, true},
      {"Open alone: a selected invoice is ready, not open", onlyOpen, selected, false},
      {"Open alone: retention to be posted is ready", onlyOpen, retentionToPost, false},
      {"Ready alone: a selected invoice", onlyReady, selected, true},
      {"Ready alone: an unposted-status selected invoice", onlyReady,
       [](APInvRecord& i, APVendorRecord&) { i.PayStatusFlag = "U"; i.PendingPayments = centsAmount(1); }, true},
      {"Ready alone: an open invoice", onlyReady, none, false},
      {"Ready alone: a paid invoice", onlyReady, [](APInvRecord& i, APVendorRecord&) { i.PayStatusFlag = "P"; }, false},
      {"Fully Paid alone: a paid invoice", [](APLimitsRecord& f) { f.PayStatusOpen = f.PayStatusReady = 0; },
       [](APInvRecord& i, APVendorRecord&) { i.PayStatusFlag = "P"; }, true},
      {"Fully Paid alone: an open invoice", [](APLimitsRecord& f) { f.PayStatusOpen = f.PayStatusReady = 0; }, none, false},
      {"no status at all chooses nothing", [](APLimitsRecord& f) { f.PayStatusOpen = f.PayStatusReady = f.PayStatusPaid = 0; },
       none, false},
      {"vendor range includes both ends", [](APLimitsRecord& f) { f.SelectedVendors = 1; f.VendorFrom = 2; f.VendorTo = 3; },
       [](APInvRecord& i, APVendorRecord&) { i.VendorID = 3; }, true},
      {"vendor below the range", [](APLimitsRecord& f) { f.SelectedVendors = 1; f.VendorFrom = 2; f.VendorTo = 3; }, none, false},
      {"non-job only ignores a job range", [](APLimitsRecord& f) { f.JobNonJob = "N"; f.SelectedJobs = 1; f.JobFrom = "J1"; f.JobTo = "J9"; },
       none, true},
      {"non-job only refuses a job invoice", [](APLimitsRecord& f) { f.JobNonJob = "N"; },
       [](APInvRecord& i, APVendorRecord&) { i.JobID = "J1"; }, false},
      {"job only refuses a non-job invoice", [](APLimitsRecord& f) { f.JobNonJob = "J"; }, none, false},
      {"a job range compares without case", [](APLimitsRecord& f) { f.SelectedJobs = 1; f.JobFrom = "a100"; f.JobTo = "a200"; },
       [](APInvRecord& i, APVendorRecord&) { i.JobID = "A150"; }, true},
      {"fiscal periods", [](APLimitsRecord& f) { f.SelectedFP = 1; f.FPFrom = 2; f.FPTo = 4; }, none, false},
      {"trade only refuses a subcontract", [](APLimitsRecord& f) { f.InvoiceType = "T"; },
       [](APInvRecord& i, APVendorRecord&) { i.Type = "S"; }, false},
      {"both types take a retention payment", [](APLimitsRecord& f) { f.InvoiceType = "B"; },
       [](APInvRecord& i, APVendorRecord&) { i.Type = "R"; }, true},
      {"held only refuses an invoice not held", [](APLimitsRecord& f) { f.PayStatusUnposted = 1; }, none, false},
      {"check numbers", [](APLimitsRecord& f) { f.SelectedRef = 1; f.NameFrom = "100"; f.NameTo = "200"; },
       [](APInvRecord& i, APVendorRecord&) { i.CheckNo = "150"; }, true},
      {"invoice dates", [](APLimitsRecord& f) { f.SelectedDates = 1; f.DateLimitType = "I"; f.DateFrom = T - 10; f.DateTo = T; },
       [](APInvRecord& i, APVendorRecord&) { i.InvoiceDate = T - 11; }, false},
      {"due preset 31-60 takes 31 days overdue",
       [](APLimitsRecord& f) { f.SelectedDates = 1; f.DateLimitType = "D"; f.LabelFormat = "31-60"; },
       [](APInvRecord& i, APVendorRecord&) { i.DueDate = T - 31; }, true},
      {"due preset 31-60 refuses 30 days overdue",
       [](APLimitsRecord& f) { f.SelectedDates = 1; f.DateLimitType = "D"; f.LabelFormat = "31-60"; },
       [](APInvRecord& i, APVendorRecord&) { i.DueDate = T - 30; }, false},
      {"due preset 121+", [](APLimitsRecord& f) { f.SelectedDates = 1; f.DateLimitType = "D"; f.LabelFormat = "121+"; },
       [](APInvRecord& i, APVendorRecord&) { i.DueDate = T - 121; }, true},
      {"paid dates are tested by the payments, not here",
       [](APLimitsRecord& f) { f.SelectedDates = 1; f.DateLimitType = "P"; f.DateFrom = T; f.DateTo = T; }, none, true},
      {"an AP account range includes its To account",
       [](APLimitsRecord& f) { f.DuplicateNumber = 1; f.LienCPFilename = "2000"; f.LienUPFilename = "2100"; },
       [](APInvRecord& i, APVendorRecord&) { i.APAccount = "2100"; }, true},
      {"vendors only refuses a subcontractor", [](APLimitsRecord& f) { f.PrintOrder = "V"; },
       [](APInvRecord&, APVendorRecord& v) { v.Type = "S"; }, false},
      {"omit voided", [](APLimitsRecord& f) { f.PayStatusAsOf = 1; },
       [](APInvRecord& i, APVendorRecord&) { i.Voided = 1; i.VoidInvoiceID = 9; }, false},
      {"vendor range: its From vendor", [](APLimitsRecord& f) { f.SelectedVendors = 1; f.VendorFrom = 1; f.VendorTo = 3; }, none, true},
      {"fiscal periods: the To period", [](APLimitsRecord& f) { f.SelectedFP = 1; f.FPFrom = 0; f.FPTo = 1; }, none, true},
      {"fiscal periods: the From period", [](APLimitsRecord& f) { f.SelectedFP = 1; f.FPFrom = 1; f.FPTo = 3; }, none, true},
      {"check numbers: the To number", [](APLimitsRecord& f) { f.SelectedRef = 1; f.NameFrom = "100"; f.NameTo = "200"; },
       [](APInvRecord& i, APVendorRecord&) { i.CheckNo = "200"; }, true},
      {"invoice dates: the To day", [](APLimitsRecord& f) { f.SelectedDates = 1; f.DateLimitType = "I"; f.DateFrom = T - 10; f.DateTo = T; },
       none, true},
      {"user due dates: the To day",
       [](APLimitsRecord& f) { f.SelectedDates = 1; f.DateLimitType = "D"; f.LabelFormat = "User"; f.DateFrom = T - 10; f.DateTo = T; },
       none, true},
      {"user due dates: after the To day",
       [](APLimitsRecord& f) { f.SelectedDates = 1; f.DateLimitType = "D"; f.LabelFormat = "User"; f.DateFrom = T - 10; f.DateTo = T - 1; },
       none, false},
      {"due preset 121+ refuses 120 days overdue",
       [](APLimitsRecord& f) { f.SelectedDates = 1; f.DateLimitType = "D"; f.LabelFormat = "121+"; },
       [](APInvRecord& i, APVendorRecord&) { i.DueDate = T - 120; }, false},
      {"an AP account list of no account", [](APLimitsRecord& f) { f.DuplicateNumber = 2; }, none, false},
      {"omit voided: the invoice that voids another", [](APLimitsRecord& f) { f.PayStatusAsOf = 1; },
       [](APInvRecord& i, APVendorRecord&) { i.Voided = 9; }, false},
      {"an injected quote is only a value", [](APLimitsRecord& f) { f.SelectedJobs = 1; f.JobFrom = "' or 1=1"; f.JobTo = "' or 1=1"; },
       [](APInvRecord& i, APVendorRecord&) { i.JobID = "J1"; }, false},
  };
  for (const auto& c : cases) {
    APLimitsRecord f = AgingCompany::format();
    c.format(f);
    APInvRecord i;
    i.InvoiceID = 1;
    i.VendorID = 1;
    i.PayStatusFlag = "O";
    i.Posted = 1;
    i.Type = "T";
    i.FPPosted = 1;
    i.DueDate = T;
    i.InvoiceDate = T;
    APVendorRecord v;
    v.VendorID = 1;
    v.Type = "V";
    c.invoice(i, v);
    an::PickedLists p;
    EXPECT_EQ(an::invoiceChosen(f, p, i, v, T), c.chosen) << c.what;
  }
}

TEST(AgingChoice, DuePresetsSetTheRangeFromToday) {
  const int32_t T = rt::date(6, 15, 2026);
  struct Case { const char* preset; int32_t from, to; bool changed; };
  const Case cases[] = {{"1-30", T - 30, T - 1, true},   {"31-60", T - 60, T - 31, true}, {"61-90", T - 90, T - 61, true},
                        {"91-120", T - 120, T - 91, true}, {"121+", 0, T - 121, true},   {"User", 11, 22, false}};
  for (const auto& c : cases) {
    APLimitsRecord f = AgingCompany::format();
    f.DateLimitType = "D";
    f.LabelFormat = c.preset;
    f.DateFrom = 11;
    f.DateTo = 22;
    EXPECT_EQ(an::applyDuePreset(f, T), c.changed) << c.preset;
    EXPECT_EQ(f.DateFrom, c.from) << c.preset;
    EXPECT_EQ(f.DateTo, c.to) << c.preset;
  }
}

TEST(AgingAmounts, AgingColumnsByDueDate) {
  const int32_t T = 1000;
  struct Case { int32_t due; an::AgingColumn col; };
  const Case cases[] = {{T, an::Current},     {T + 5, an::Current}, {T - 1, an::Days30}, {T - 30, an::Days30},
                        {T - 31, an::Days60}, {T - 60, an::Days60}, {T - 61, an::Days90}, {T - 90, an::Days90},
                        {T - 91, an::Over90}, {0, an::Over90}};
  for (const auto& c : cases) EXPECT_EQ(an::agingColumn(c.due, T), c.col) << c.due;
}

// What one invoice adds to its vendor's figures, by the format's retention and discount choices:
// approved 100.00, retention 10.00 of which 3.00 billed, paid 60.00 with 1.00 discount and 5.00
// retention by posted checks, a discount of 3.00 offered, due 40 days ago.
TEST(AgingAmounts, WhatAnInvoiceAddsToItsVendorsFigures) {
  static const int32_t T = 1000;
  struct Case {
    const char* what;
    std::function<void(APLimitsRecord&, an::AgingInvoice&)> set;
    Cents gross, retainage, paid, discount, netDue, aged, paidCurrent;
  };
  const Case cases[] = {
      {"retention out of the aging", [](APLimitsRecord&, an::AgingInvoice&) {}, 3600, 700, 6600, 200, 2900, 2900, 6100},
      {"retention in the aging", [](APLimitsRecord& f, an::AgingInvoice&) { f.RetentionInAging = 1; }, 3600, 700, 6600, 200,
       2900, 3600, 6400},
      {"discounts off the net due", [](APLimitsRecord& f, an::AgingInvoice&) { f.SelectedCostCodes = 1; }, 3600, 700, 6600,
       200, 2700, 2900, 6100},
      {"a discount on its last day", [](APLimitsRecord&, an::AgingInvoice& r) { r.discountExpires = T; }, 3600, 700, 6600,
       200, 2900, 2900, 6100},
      {"a discount no longer offered: what is to be posted", [](APLimitsRecord&, an::AgingInvoice& r) { r.discountExpires = T - 1; },
       3600, 700, 6600, 50, 2900, 2900, 6100},
  };
  for (const Case& c : cases) {
    APLimitsRecord f = AgingCompany::format();
    an::AgingInvoice r;
    r.approved = 10000;
    r.retention = 1000;
    r.retentionBillingsApplied = 300;
    r.apipAmount = 6000;
    r.apipDiscount = 100;
    r.apipRetention = 500;
    r.payments = 6000;
    r.discountTaken = 100;
    r.discount = 300;
    r.discountToBePosted = 50;
    r.discountExpires = T + 5;
    r.dueDate = T - 40;
    c.set(f, r);
    an::AgingGroup g;
    g.add(r, f, T);
    EXPECT_EQ(g.grossDue, c.gross) << c.what;
    EXPECT_EQ(g.totalRetainage, c.retainage) << c.what;
    EXPECT_EQ(g.totalPaid, c.paid) << c.what;
    EXPECT_EQ(g.totalDiscount, c.discount) << c.what;
    EXPECT_EQ(g.netDue, c.netDue) << c.what;
    EXPECT_EQ(g.open[an::Days60], c.aged) << c.what;
    EXPECT_EQ(std::accumulate(std::begin(g.open), std::end(g.open), Cents(0)), c.aged) << c.what;
    EXPECT_EQ(g.paid[an::Current], c.paidCurrent) << c.what;
  }
}

// The days beside the due date, said in words on either side of it; none for a paid invoice or one
// without a due date.
TEST(AgingAmounts, TheDaysBesideTheDueDateSayWhichSideOfItTheyAre) {
  const int32_t T = 1000;
  struct Case { int32_t due; const char* status; const char* text; };
  const Case cases[] = {{T - 5, "O", "(5 days past due)"}, {T + 30, "O", "(due in 30 days)"}, {T, "O", "(due today)"},
                        {T - 90, "O", "(3 months past due)"}, {T + 5, "P", ""}, {0, "O", ""},
                        {T - 59, "O", "(59 days past due)"}, {T - 60, "O", "(2 months past due)"},
                        {T + 60, "O", "(due in 2 months)"}, {T - 729, "O", "(24 months past due)"},
                        {T - 730, "O", "(2 years past due)"}};
  for (const auto& c : cases) {
    an::AgingInvoice r;
    r.dueDate = c.due;
    r.payStatus = c.status;
    EXPECT_EQ(an::daysText(r, T), c.text) << c.due << " " << c.status;
  }
}

// ---- the selection from the files -----------------------------------------------------------------

class Selection : public AgingCompany {};

TEST_F(Selection, StatusesVoidsPaymentsAndTheirChecks) {
  const uint32_t open = posted({.due = -10});
  const uint32_t paidInFull = posted({});
  paid(paidInFull, 6000, "501", 20);
  paid(paidInFull, 4000, "502", 10);
  const uint32_t partly = posted({.discount = 100, .discountExpires = 10});
  paid(partly, 3000, "503", 5, 100);
  const uint32_t original = posted({});
  const uint32_t reversal = voided(original);
  // paid in full by a check that took the discount: settled, though the check alone is less than the invoice
  const uint32_t paidWithDiscount = posted({.vendor = 3, .discount = 200, .discountExpires = 10});
  paid(paidWithDiscount, 9800, "505", 3, 200);
  // a cent's invoice paid in full: settled like any other
  const uint32_t cent = posted({.vendor = 3, .approved = 1});
  paid(cent, 1, "509", 2);
  // partly paid by a check that took part of the discount, the rest selected with more of it
  const uint32_t selectedAfterDiscount = posted({.vendor = 3, .discount = 300, .discountExpires = 10});
  paid(selectedAfterDiscount, 3000, "507", 4, 100);
  // selected, by the next check run and by a hand check not yet posted: not payments yet
  const uint32_t ready = posted({.vendor = 2, .pending = 4000});
  paid(ready, 999, "504", 0, 0, 0, 0);
  pendingPayment(selectedAfterDiscount, 4000, 150);
  // selected with part of its retention
  const uint32_t readyWithRetention = posted({.vendor = 2, .pending = 4000, .retention = 1000, .retentionToPost = 500});
  // selected without the discount it is offered
  const uint32_t readyNoDiscount = posted({.vendor = 2, .pending = 4000, .discount = 200, .discountExpires = 10});
  posted({.posted = 0});   // not posted: never reported
  // lines of two jobs; a discount offered until yesterday
  const uint32_t twoJobs = posted({.vendor = 3, .job = "J1", .discount = 50, .discountExpires = 5, .secondLine = 2000, .secondJob = "J2"});
  const uint32_t expired = posted({.vendor = 3, .job = "J1", .discount = 100, .discountExpires = -1});
  // a line of no job beside a line of one: one job, not "Multiple"
  const uint32_t jobAndNone = posted({.vendor = 3, .secondLine = 2000, .secondJob = "J1"});

  const an::AgingSelection s = select(format());
  std::vector<uint32_t> ids;
  for (const auto& r : s.rows) ids.push_back(r.invoiceId);
  EXPECT_EQ(ids, (std::vector<uint32_t>{open, paidInFull, partly, original, reversal, ready, readyWithRetention, readyNoDiscount, paidWithDiscount,
                                        cent, selectedAfterDiscount, twoJobs, expired, jobAndNone}));
  const auto& p = *std::find_if(s.rows.begin(), s.rows.end(), [&](const an::AgingInvoice& r) { return r.invoiceId == partly; });
  EXPECT_EQ(p.apipAmount, 3000);
  EXPECT_EQ(p.apipDiscount, 100);
  const auto checks = s.checksOf(paidInFull);
  ASSERT_EQ(checks.size(), 2u);
  EXPECT_EQ(checks[0]->checkNo, "501");   // by check date
  EXPECT_EQ(checks[0]->amount, 6000);
  const auto& selected = *std::find_if(s.rows.begin(), s.rows.end(), [&](const an::AgingInvoice& r) { return r.invoiceId == ready; });
  EXPECT_EQ(selected.apipAmount, 0);
  EXPECT_TRUE(s.checksOf(ready).empty());

  // Ready alone: the selected invoices only.
  APLimitsRecord f = format();
  f.PayStatusOpen = f.PayStatusPaid = 0;
  const an::AgingSelection r = select(f);
  std::vector<uint32_t> readyIds;
  for (const auto& row : r.rows) readyIds.push_back(row.invoiceId);
  EXPECT_EQ(readyIds, (std::vector<uint32_t>{ready, readyWithRetention, readyNoDiscount, selectedAfterDiscount}));

  // The standard report's lines: the pair's references, the paid invoice's two checks and no open
  // line, the partly paid invoice's payment line and open remainder.
  const an::StandardReport rep = an::buildStandard(format(), s, kToday);
  std::map<uint32_t, std::vector<an::StandardLine>> lines;
  for (const auto& sec : rep.sections)
    for (const auto& v : sec.vendors)
      for (const auto& l : v.lines) lines[l.invoiceId].push_back(l);
  ASSERT_EQ(lines[paidInFull].size(), 2u);
  EXPECT_EQ(lines[paidInFull][0].payInfo, rt::clip(rt::format((long long)kToday - 20, "@d01")) + " Ck#501");
  EXPECT_EQ(lines[paidInFull][1].duePaid, "Paid");
  ASSERT_EQ(lines[partly].size(), 2u);
  EXPECT_EQ(lines[partly][1].amount, 10000 - 3000 - 100);
  EXPECT_EQ(lines[partly][1].discount, 0) << "the discount offered was taken by the check";
  EXPECT_EQ(lines[partly][1].expiry, "") << "no date beside a discount all taken";
  EXPECT_EQ(lines[partly][1].payInfo, "Open (Pay:_________)");
  EXPECT_EQ(lines[original].back().payInfo, "Voided by Ref #" + std::to_string(reversal));
  EXPECT_EQ(lines[reversal].back().payInfo, "Voids Ref #" + std::to_string(original));
  EXPECT_EQ(lines[original].back().voidReason, "Reason: entered twice");
  // without "Fully Paid" no check's line: the partly paid invoice's open line alone
  APLimitsRecord openOnly = format();
  openOnly.PayStatusPaid = 0;
  size_t partlyLines = 0;
  for (const auto& sec : an::buildStandard(openOnly, select(openOnly), kToday).sections)
    for (const auto& v : sec.vendors)
      for (const auto& l : v.lines) partlyLines += l.invoiceId == partly;
  EXPECT_EQ(partlyLines, 1u);
  EXPECT_EQ(lines[ready].back().payInfo, "Selected (Pay: 49.99)");
  EXPECT_EQ(lines[open].back().duePaid, rt::clip(rt::format((long long)kToday - 10, "@d01")) + " (10 days past due)");
  // the job of an invoice whose lines name two jobs; the mark of a discount no longer offered
  EXPECT_EQ(lines[twoJobs].back().job, "Multiple");
  EXPECT_EQ(lines[twoJobs].back().expiredMark, "");
  EXPECT_EQ(lines[expired].back().job, "J1");
  EXPECT_NE(lines[jobAndNone].back().job, "Multiple");
  EXPECT_EQ(lines[expired].back().expiredMark, "X");
  EXPECT_EQ(lines[expired].back().discount, 100);
  // the check's line and no open line after it
  ASSERT_EQ(lines[paidWithDiscount].size(), 1u);
  EXPECT_EQ(lines[paidWithDiscount][0].discount, 200);
  EXPECT_EQ(lines[paidWithDiscount][0].expiry, "Taken");
  ASSERT_EQ(lines[cent].size(), 1u);
  EXPECT_EQ(lines[cent][0].amount, 1);
  EXPECT_EQ(lines[cent][0].payInfo, rt::clip(rt::format((long long)kToday - 2, "@d01")) + " Ck#509") << "a check number of every digit";
  // selected: the discount the selection takes less what the check took; what is to be paid counts
  // the retention selected with the payment
  ASSERT_EQ(lines[selectedAfterDiscount].size(), 2u);
  EXPECT_EQ(lines[selectedAfterDiscount][1].amount, 10000 - 3000 - 100);
  EXPECT_EQ(lines[selectedAfterDiscount][1].discount, 150 - 100);
  EXPECT_EQ(lines[selectedAfterDiscount][1].payInfo, "Selected (Pay: 40.00)");
  EXPECT_EQ(lines[readyWithRetention].back().payInfo, "Selected (Pay: 45.00)");
  EXPECT_EQ(lines[readyWithRetention].back().retainage, 1000);
  EXPECT_EQ(lines[readyWithRetention].back().duePaid, rt::clip(rt::format((long long)kToday, "@d01")) + " (due today)")
      << "an amount still open beside its retention";
  // a selected line's discount expires on the invoice's own date; none beside a selection taking none
  EXPECT_EQ(lines[selectedAfterDiscount][1].expiry, rt::clip(rt::format((long long)kToday + 10, "@d01")));
  EXPECT_EQ(lines[ready].back().expiry, "");
  EXPECT_EQ(lines[readyWithRetention].back().expiry, "");
  EXPECT_EQ(lines[readyNoDiscount].back().discount, 0);
  EXPECT_EQ(lines[readyNoDiscount].back().expiry, "") << "an offer the selection does not take has no date beside it";

  // Limited by paid date to the first of its two checks, the paid invoice is not settled in this run:
  // the check's line, then an open line for what the later check paid, open as of the range.
  APLimitsRecord byPaidDate = format();
  byPaidDate.SelectedDates = 1;
  byPaidDate.DateLimitType = "P";
  byPaidDate.DateFrom = byPaidDate.DateTo = kToday - 20;
  std::vector<an::StandardLine> firstCheckOnly;
  for (const auto& sec : an::buildStandard(byPaidDate, select(byPaidDate), kToday).sections)
    for (const auto& v : sec.vendors)
      for (const auto& l : v.lines)
        if (l.invoiceId == paidInFull) firstCheckOnly.push_back(l);
  ASSERT_EQ(firstCheckOnly.size(), 2u);
  EXPECT_EQ(firstCheckOnly[0].amount, 6000);
  EXPECT_EQ(firstCheckOnly[0].payInfo, rt::clip(rt::format((long long)kToday - 20, "@d01")) + " Ck#501");
  EXPECT_EQ(firstCheckOnly[1].amount, 4000);
  EXPECT_EQ(firstCheckOnly[1].payInfo, "Open (Pay:_________)") << "not the paid text of a check outside the range";
}

TEST_F(Selection, RetentionOnlyRemainingAndHolds) {
  const uint32_t ret = posted({.approved = 10000, .retention = 1000});
  paid(ret, 9000, "601", 3);
  const uint32_t held = posted({.vendor = 2, .hold = 1});
  const an::AgingSelection s = select(format());
  const an::StandardReport rep = an::buildStandard(format(), s, kToday);
  ASSERT_EQ(rep.sections.size(), 1u);
  ASSERT_EQ(rep.sections[0].vendors.size(), 2u);
  const auto& retLine = rep.sections[0].vendors[0].lines.back();
  EXPECT_EQ(retLine.invoiceId, ret);
  EXPECT_EQ(retLine.amount, 0);
  EXPECT_EQ(retLine.retainage, 1000);
  EXPECT_EQ(retLine.duePaid, "Only retainage remaining");
  EXPECT_EQ(retLine.payInfo, rt::clip(rt::format((long long)kToday - 3, "@d01")) + " Ck#601") << "the check that paid all but the retention";
  EXPECT_EQ(retLine.expiry, "") << "no discount beside it";
  EXPECT_EQ(rep.sections[0].vendors[1].lines.back().payInfo, "HOLD - Lien waiver");
  (void)held;

  // Without retention in aging the remaining retention ages nowhere but shows in the retainage.
  const auto& g = rep.sections[0].vendors[0].group;
  EXPECT_EQ(std::accumulate(std::begin(g.open), std::end(g.open), 0LL), 0);
  EXPECT_EQ(g.totalRetainage, 1000);
  APLimitsRecord withRetention = format();
  withRetention.RetentionInAging = 1;
  const an::StandardReport rep2 = an::buildStandard(withRetention, s, kToday);
  EXPECT_EQ(rep2.sections[0].vendors[0].group.open[an::Current], 1000);

  // Retention released by a posted retention invoice counts as paid only with retention in aging.
  const uint32_t sub = posted({.vendor = 3, .approved = 20000, .retention = 2000, .type = "S"});
  paid(sub, 18000, "602", 2);
  postRetentionRelease(sub, 2000);
  for (const bool inAging : {false, true}) {
    APLimitsRecord f = format();
    f.RetentionInAging = inAging;
    f.SelectedVendors = 1;
    f.VendorFrom = f.VendorTo = 3;
    const an::StandardReport r = an::buildStandard(f, select(f), kToday);
    EXPECT_EQ(r.totals.paid[an::Current], 18000 + (inAging ? 2000 : 0)) << inAging;
  }
  // Part of a subcontract's retention released: the rest is what its line still holds back.
  const uint32_t partReleased = posted({.vendor = 3, .approved = 10000, .retention = 1000, .type = "S"});
  paid(partReleased, 9000, "603", 2);
  const uint32_t release = postRetentionRelease(partReleased, 400);
  APLimitsRecord f3 = format();
  f3.SelectedVendors = 1;
  f3.VendorFrom = f3.VendorTo = 3;
  const an::StandardReport rep3 = an::buildStandard(f3, select(f3), kToday);
  ASSERT_EQ(rep3.sections.size(), 1u);
  ASSERT_EQ(rep3.sections[0].vendors.size(), 1u);
  std::vector<an::StandardLine> partLines;
  std::string releaseType;
  for (const auto& l : rep3.sections[0].vendors[0].lines) {
    if (l.invoiceId == partReleased) partLines.push_back(l);
    if (l.invoiceId == release) releaseType = l.type;
  }
  EXPECT_EQ(releaseType, "Ret Pmt");
  ASSERT_FALSE(partLines.empty());
  EXPECT_EQ(partLines.back().amount, 0);
  EXPECT_EQ(partLines.back().retainage, 1000 - 400);
  EXPECT_EQ(partLines.back().duePaid, "Only retainage remaining");
  EXPECT_EQ(partLines.back().type, "Sub");

  // All but the retention paid by card, the discount offered no longer offered then: the line names
  // the payment as a check and marks its discount taken.
  const uint32_t byCard = posted({.vendor = 3, .approved = 10000, .retention = 1000, .discount = 200, .discountExpires = -1});
  {
    APInvPmtRecord p;   // as the pending payment form saves a card payment
    p.InvoiceID = byCard;
    p.AmountPaid = amountOf(9000);
    p.HandCheck = twkap::payments::Card;
    p.CheckNo = "Card";
    p.PaidDate = kToday - 4;
    p.CheckingAccount = "1000";
    savePending(p);
    postHandPayments(kToday - 4);
  }
  const an::StandardReport rep4 = an::buildStandard(f3, select(f3), kToday);
  std::vector<an::StandardLine> cardLines;
  for (const auto& l : rep4.sections[0].vendors[0].lines)
    if (l.invoiceId == byCard) cardLines.push_back(l);
  ASSERT_FALSE(cardLines.empty());
  // the card's own line says "Card" as its number: no "Ck#" before a word
  EXPECT_EQ(cardLines.front().payInfo, rt::clip(rt::format((long long)kToday - 4, "@d01")) + " Card");
  EXPECT_EQ(cardLines.back().payInfo, rt::clip(rt::format((long long)kToday - 4, "@d01")) + " Ck#Card");
  EXPECT_EQ(cardLines.back().discount, 200);
  EXPECT_EQ(cardLines.back().expiry, "Taken");
  EXPECT_EQ(cardLines.back().duePaid, "Only retainage remaining");

  // An invoice held back in full, then voided without a reason: its line still names its void, not a
  // check, and no reason line follows.
  const uint32_t allHeld = posted({.vendor = 3, .approved = 5000, .retention = 5000});
  ASSERT_TRUE(voidInvoice(allHeld, "").posted);
  booksAgree("invoice voided without a reason");
  const uint32_t allHeldVoid = postedId(allHeld).VoidInvoiceID;
  const an::StandardReport rep5 = an::buildStandard(f3, select(f3), kToday);
  std::vector<an::StandardLine> heldLines;
  for (const auto& l : rep5.sections[0].vendors[0].lines)
    if (l.invoiceId == allHeld) heldLines.push_back(l);
  ASSERT_FALSE(heldLines.empty());
  EXPECT_EQ(heldLines.back().payInfo, "Voided by Ref #" + std::to_string(allHeldVoid));
  EXPECT_EQ(heldLines.back().voidReason, "");

  // Open lines by what is left on them, and invoice numbers that print on one line or two.
  struct OpenCase {
    const char* what;
    Inv inv;
    long long paid;
    const char* payInfo;
    bool twoLines;
    long long discountTaken = 0;   // by that payment
  };
  const std::string paidOn = rt::clip(rt::format((long long)kToday - 1, "@d01"));
  const OpenCase open[] = {
      {"retention and more still open", {.vendor = 3, .approved = 10000, .retention = 1000, .number = "OPEN-RET"}, 0,
       "Open (Pay:_________)", false},
      {"a cent of retention left", {.vendor = 3, .approved = 10000, .retention = 1, .number = "CENT-RET"}, 9999,
       "Ck#", false},
      {"15 characters with a job", {.vendor = 3, .job = "J1", .number = "FIFTEEN-CHARS-1"}, 0, "Open (Pay:_________)", false},
      {"16 characters with a job", {.vendor = 3, .job = "J1", .number = "SIXTEEN-CHARS-12"}, 0, "Open (Pay:_________)", true},
      {"16 characters without a job", {.vendor = 3, .number = "SIXTEEN-CHARS-34"}, 0, "Open (Pay:_________)", false},
      {"paid by hand check at entry, retention held", {.vendor = 3, .retention = 1000, .number = "PRE-RET", .prepaidBy = "7701"},
       0, "Ck#7701", false},
      {"paid by hand check at entry, its check voided: owed again",
       {.vendor = 3, .number = "PRE-VOID", .prepaidBy = "7702", .checkVoided = true}, 0, "Open (Pay:_________)", false},
      {"paid at entry with retention held and a discount taken, its check voided: owed again",
       {.vendor = 3, .retention = 1000, .discount = 200, .discountExpires = 5, .number = "PRE-RET-VOID", .prepaidBy = "7703",
        .checkVoided = true}, 0, "Open (Pay:_________)", false},
      {"paid at entry with retention held and a discount taken: paid by its check",
       {.vendor = 3, .retention = 1000, .discount = 200, .discountExpires = 5, .number = "PRE-RET-DISC", .prepaidBy = "7704"}, 0,
       "Ck#7704", false},
      {"paid at entry with retention held and a discount taken, its paid date cleared: paid by its check, of no date",
       {.vendor = 3, .retention = 1000, .discount = 200, .discountExpires = 5, .number = "PRE-NO-DATE", .prepaidBy = "7705",
        .paidDateCleared = true}, 0, " Ck#7705", false},
      {"paid all but its retention by a check taking its discount: not only retention left, open",
       {.vendor = 3, .retention = 1000, .discount = 200, .discountExpires = 5, .number = "RET-DISC"}, 8800,
       "Open (Pay:_________)", false, 200},
  };
  std::map<std::string, uint32_t> made;
  for (const OpenCase& c : open) {
    made[c.what] = posted(c.inv);
    if (c.paid) paid(made[c.what], c.paid, ("8" + std::to_string(made[c.what])).c_str(), 1, c.discountTaken);
  }
  const an::StandardReport rep6 = an::buildStandard(f3, select(f3), kToday);
  for (const OpenCase& c : open) {
    const an::StandardLine* last = nullptr;
    for (const auto& l : rep6.sections[0].vendors[0].lines)
      if (l.invoiceId == made[c.what]) last = &l;
    ASSERT_NE(last, nullptr) << c.what;
    if (std::string(c.payInfo) == "Ck#") {
      EXPECT_EQ(last->payInfo, paidOn + " Ck#8" + std::to_string(made[c.what])) << c.what;
    }
    else if (std::string(c.payInfo).starts_with("Ck#")) EXPECT_EQ(last->payInfo, paidOn + " " + c.payInfo) << c.what;
    else EXPECT_EQ(last->payInfo, c.payInfo) << c.what;
    EXPECT_EQ(last->twoLines, c.twoLines) << c.what;
  }
}

TEST_F(Selection, ManagedJobsAndPickedLists) {
  JCManagerRecord m;
  m.RecordID = 1;
  m.JobID = "J1";
  m.EmployeeID = 77;
  put("JCManager", m);
  const uint32_t managed = posted({.job = "J1"});
  posted({.job = "J2"});
  const uint32_t noJob = posted({});
  std::vector<uint32_t> ids;
  for (const auto& r : select(format(), 77).rows) ids.push_back(r.invoiceId);
  EXPECT_EQ(ids, (std::vector<uint32_t>{managed, noJob}));

  APLimitsRecord f = format();
  f.SelectedJobs = 2;
  f.LimitID = save(f);
  pick(f.LimitID, "JobID", 0, "j2");
  ASSERT_EQ(select(f).rows.size(), 1u);
  EXPECT_EQ(select(f).rows[0].jobId, "J2");
  f.SelectedJobs = 0;
  f.SelectedVendors = 2;
  EXPECT_TRUE(select(f).rows.empty());   // a list with no vendor picked chooses none
  pick(f.LimitID, "VendorID", 1);
  EXPECT_EQ(select(f).rows.size(), 3u);
}

TEST_F(Selection, UserDefinedFieldTestsOfVendorsAndJobs) {
  vendorChanged(2, [](APVendorRecord& v) { v.UD3 = "Union shop"; });
  JCHeaderRecord j;
  j.JobID = "J1";
  j.UD1 = "North";
  put("JCHeader", j);
  posted({.vendor = 1, .job = "J1"});
  const uint32_t union2 = posted({.vendor = 2, .job = "J1"});
  const uint32_t union2j2 = posted({.vendor = 2, .job = "J2"});
  APLimitsRecord f = format();
  f.LimitID = save(f);
  pick(f.LimitID, "APVendorUD", 0, "3=union*");
  an::SelectionContext c;
  c.today = kToday;
  c.vendorTests = true;
  auto ids = [&] {
    std::vector<uint32_t> out;
    for (const auto& r : an::selectAging(f, c).rows) out.push_back(r.invoiceId);
    return out;
  };
  EXPECT_EQ(ids(), (std::vector<uint32_t>{union2, union2j2}));
  pick(f.LimitID, "JCHeaderUD", 0, "1=NORTH");
  c.jobTests = true;
  EXPECT_EQ(ids(), (std::vector<uint32_t>{union2}));   // J2 is not on file: a cleared job fails
  const auto lines = an::agingLimitLines(f, an::readPicked(f.LimitID));
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Vendor user field 3=union*"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Job user field 1=NORTH"), lines.end());
}

TEST_F(Selection, SeparateReportsByJobCountEachVendorOncePerSection) {
  JCHeaderRecord j;
  j.JobID = "J1";
  j.JobName = "Harbor Street";
  put("JCHeader", j);
  posted({.approved = 10000, .job = "J1"});
  posted({.approved = 2500, .job = "J1", .discount = 100, .discountExpires = 5});
  posted({.approved = 7000, .job = "J9"});
  posted({.approved = 3300, .due = -45});
  posted({.vendor = 2, .approved = 1234, .status = "P"});
  APLimitsRecord f = format();
  f.SeparateByJob = 1;
  const an::AgingSelection s = select(f);
  const an::StandardReport rep = an::buildStandard(f, s, kToday);
  std::vector<std::string> titles;
  for (const auto& sec : rep.sections) titles.push_back(sec.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"Non-Job Entries", "Job: J1  Harbor Street", "Job: J9   Not Found"}));
  EXPECT_EQ(rep.sections[1].totalsTitle, "Job: J1 Totals:");

  // Every total sums its parts to the cent: a vendor's line totals its lines, a section its
  // vendors, the report its sections; the gross due is what the invoices still owe.
  an::AgingGroup sum;
  long long gross = 0;
  for (const auto& sec : rep.sections) {
    an::AgingGroup secSum;
    for (const auto& v : sec.vendors) {
      long long amount = 0, retainage = 0, discount = 0;
      for (const auto& l : v.lines) amount += l.amount, retainage += l.retainage, discount += l.discount;
      EXPECT_EQ(v.amountTotal, amount);
      EXPECT_EQ(v.retentionTotal, retainage);
      EXPECT_EQ(v.discountTotal, discount);
      secSum.add(v.group);
    }
    EXPECT_EQ(sec.totals, secSum) << sec.title;
    sum.add(secSum);
  }
  EXPECT_EQ(rep.totals, sum);
  for (const auto& r : s.rows) gross += r.approved - r.apipAmount - r.apipDiscount - r.retentionBillingsApplied;
  EXPECT_EQ(rep.totals.grossDue, gross);
  long long aged = 0;
  for (long long c : rep.totals.open) aged += c;
  EXPECT_EQ(aged, gross);   // no retention: everything owed is aged once
  EXPECT_EQ(rep.totals.open[an::Days60], 3300);
}

// Separated by job, a large job's section is read a vendor at a time, a small one's by the job's key
// and then put in vendor order: both give the same sections, vendors, invoices and totals. A file
// whose invoices all have a job gives no section of entries without one.
TEST_F(Selection, AJobsSectionReadAVendorAtATimeIsTheSectionReadByItsKey) {
  for (uint32_t vendor : {3u, 1u, 2u})
    for (const char* job : {"J2", "J1", "J2"}) posted({.vendor = vendor, .approved = 1000 * vendor, .due = -35, .job = job});
  const uint32_t paidPart = posted({.vendor = 2, .approved = 4000, .job = "J1", .discount = 100, .discountExpires = 5});
  paid(paidPart, 1900, "901", 3, 100);
  struct Case {
    const char* what;
    std::function<void(APLimitsRecord&)> set;
  };
  const Case cases[] = {
      {"vendors by name", [](APLimitsRecord&) {}},
      {"vendors by number", [](APLimitsRecord& f) { f.CostCodeTo = "N"; }},
      {"a vendor range by name", [](APLimitsRecord& f) { f.SelectedVendors = 1; f.VendorFrom = 2; f.VendorTo = 3; }},
      {"open only, by invoice number", [](APLimitsRecord& f) { f.PayStatusPaid = 0; f.InvoicePrintOrder = "N"; }},
      {"paid in the last five days",
       [](APLimitsRecord& f) { f.SelectedDates = 1, f.DateLimitType = "P", f.DateFrom = kToday - 5, f.DateTo = kToday; }},
  };
  auto sections = [](const an::StandardReport& r) {
    std::vector<std::string> out;
    for (const auto& sec : r.sections) {
      std::string text = sec.title + ":";
      for (const auto& v : sec.vendors) text += " " + std::to_string(v.vendorId) + "/" + std::to_string(v.lines.size());
      out.push_back(text);
    }
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    APLimitsRecord f = format();
    f.SeparateByJob = 1;
    c.set(f);
    an::SelectionContext walked;
    walked.today = kToday;
    walked.walkJobsAbove = 0;   // every job's section a vendor at a time
    const an::AgingSelection byKey = select(f), byVendor = an::selectAging(f, walked);
    std::vector<uint32_t> a, b;
    for (const auto& r : byKey.rows) a.push_back(r.invoiceId);
    for (const auto& r : byVendor.rows) b.push_back(r.invoiceId);
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a.empty());
    const an::StandardReport one = an::buildStandard(f, byKey, kToday), other = an::buildStandard(f, byVendor, kToday);
    EXPECT_EQ(sections(one), sections(other));
    EXPECT_TRUE(one.totals == other.totals);
    for (const auto& sec : one.sections) EXPECT_NE(sec.title, "Non-Job Entries");
  }
}

TEST_F(Selection, DiscountTakenComesFromThePaymentsAndThePresetIsWritten) {
  const uint32_t a = posted({.discount = 200, .discountExpires = 10});
  paid(a, 4900, "701", 2, 100);
  paid(a, 4900, "702", 1, 100);
  auto revision = [&] {
    db::Buffer<APInvRecord> b("APInv");
    db::Access<APInvRecord> r(b);
    b.InvoiceID = a;
    EXPECT_EQ(r.Fetch(APInvRecord::KeyInvoiceID), db::Level::Benign);
    return b.revision();
  };
  const int64_t before = revision();
  APLimitsRecord f = format();
  const an::AgingSelection s = select(f);
  ASSERT_EQ(s.rows.size(), 1u);
  EXPECT_EQ(s.rows[0].discountTaken, 200);
  EXPECT_EQ(s.rows[0].apipDiscount, 200);
  EXPECT_EQ(revision(), before);   // the report writes no invoice
  EXPECT_EQ(raw(postedId(a).DiscountTaken.value()), 200);

  // A run limited by paid date sums part of the payments: the invoice's own figure stays.
  f.SelectedDates = 1;
  f.DateLimitType = "P";
  f.DateFrom = kToday - 2;
  f.DateTo = kToday - 2;
  const an::AgingSelection partial = select(f);
  ASSERT_EQ(partial.rows.size(), 1u);
  EXPECT_EQ(partial.rows[0].apipDiscount, 100);
  EXPECT_EQ(partial.rows[0].discountTaken, 200);
  f.DateFrom = f.DateTo = kToday;
  EXPECT_TRUE(select(f).rows.empty());   // no payment that day
  std::string error;

  // The due preset is written back to the stored format.
  APLimitsRecord d = format();
  d.DateLimitType = "D";
  d.LabelFormat = "1-30";
  d.LimitID = save(d);
  ASSERT_TRUE(an::applyAndSaveDuePreset(d, kToday, &error)) << error;
  for (const auto& l : all<APLimitsRecord>("APLimits"))
    if (l.LimitID == d.LimitID) {
      EXPECT_EQ(l.DateFrom, kToday - 30);
      EXPECT_EQ(l.DateTo, kToday - 1);
    }
}

TEST_F(Selection, TheFooterDescribesTheFormat) {
  APLimitsRecord f = format();
  f.ReportTitle = "Temporary Ready To Pay Listing";
  f.PayStatusOpen = f.PayStatusPaid = 0;
  f.SelectedVendors = 1;
  f.VendorFrom = 1;
  f.VendorTo = 5;
  const auto lines = an::agingLimitLines(f, {});
  EXPECT_EQ(lines[0], "Format: Temporary Ready To Pay Listing");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Vendors from 1 to 5"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Pay status: Ready"), lines.end());
}

}  // namespace
}  // namespace analysis_test

namespace analysis_test {
namespace {

// The summary and totals formats read no invoice lines and no checks, yet every vendor's aging
// block and the report's totals are those of the standard format, whatever the format's options.
TEST_F(Selection, VendorBlockFormatsAgreeWithTheStandard) {
  const uint32_t partly = posted({.vendor = 1, .approved = 12000, .due = -40, .job = "J1", .discount = 100, .discountExpires = 10});
  paid(partly, 4900, "701", 3, 100);
  posted({.vendor = 1, .approved = 8000, .due = -100, .retention = 800});
  const uint32_t paidInFull = posted({.vendor = 2, .approved = 3000, .job = "J1"});
  paid(paidInFull, 3000, "702", 30);
  posted({.vendor = 3, .approved = -700, .due = -70});   // a credit
  // paid twice: before the paid-date range and inside it
  const uint32_t twice = posted({.vendor = 3, .approved = 6000, .due = -20});
  paid(twice, 1000, "703", 40);
  paid(twice, 1500, "704", 10);
  // selected last: the hand checks above post without a check run's payments waiting
  posted({.vendor = 2, .approved = 5000, .due = 10, .pending = 2000, .retention = 300, .retentionToPost = 300,
          .discount = 150, .discountExpires = 5});
  // a subcontract whose retention a release in a batch not yet posted reserves (pay status "U"): that
  // retention is not selected for payment
  const uint32_t sub = posted({.vendor = 3, .approved = 503, .retention = 50, .type = "S"});
  const uint16_t batch = entryBatch();
  enterIn(kUnpostedBatch);
  enterRetentionRelease(sub, 50);
  enterIn(batch);
  ASSERT_EQ(postedId(sub).PayStatusFlag.str(), "U");
  // a format's lists: vendor 3 picked, vendors whose third user field says union; vendor 2 a union
  // shop gone inactive; job J2 (none of these invoices') managed by employee 77
  APLimitsRecord listed = format();
  listed.LimitID = save(listed);
  pick(listed.LimitID, "VendorID", 3);
  pick(listed.LimitID, "APVendorUD", 0, "3=union*");
  vendorChanged(2, [](APVendorRecord& v) { v.UD3 = "Union shop", v.Active = 0; });
  JCHeaderRecord harbor;
  harbor.JobID = "J1";
  harbor.JobName = "Harbor Street";
  put("JCHeader", harbor);
  JCManagerRecord manager;
  manager.RecordID = 1;
  manager.JobID = "J2";
  manager.EmployeeID = 77;
  put("JCManager", manager);
  struct Case {
    const char* what;
    std::function<void(APLimitsRecord&)> set;
    std::function<void(an::SelectionContext&)> context = [](an::SelectionContext&) {};
  };
  const uint32_t lists = listed.LimitID;
  const Case cases[] = {
      {"everything", [](APLimitsRecord&) {}},
      {"vendors from the second", [](APLimitsRecord& f) { f.SelectedVendors = 1, f.VendorFrom = 2, f.VendorTo = 3; }},
      {"vendors picked", [&](APLimitsRecord& f) { f.LimitID = lists, f.SelectedVendors = 2; }},
      {"inactive vendors skipped", [](APLimitsRecord& f) { f.DuplicateAmount = 1; }},
      {"the vendors' user field tested", [&](APLimitsRecord& f) { f.LimitID = lists; },
       [](an::SelectionContext& c) { c.vendorTests = true; }},
      {"the jobs of a manager", [](APLimitsRecord&) {}, [](an::SelectionContext& c) { c.jobManager = 77; }},
      {"open and ready only", [](APLimitsRecord& f) { f.PayStatusPaid = 0; }},
      {"retention in aging", [](APLimitsRecord& f) { f.RetentionInAging = 1; }},
      {"discounts subtracted from gross", [](APLimitsRecord& f) { f.SelectedCostCodes = 1; }},
      {"separate reports by job", [](APLimitsRecord& f) { f.SeparateByJob = 1; }},
      {"vendors by number", [](APLimitsRecord& f) { f.CostCodeTo = "N"; }},
      {"paid dates from one check's day to another's",
       [](APLimitsRecord& f) { f.SelectedDates = 1, f.DateLimitType = "P", f.DateFrom = kToday - 30, f.DateTo = kToday - 3; }},
      {"a vendor range holding no vendor", [](APLimitsRecord& f) { f.SelectedVendors = 1, f.VendorFrom = f.VendorTo = 9; }},
      {"a vendor range holding no vendor, by job",
       [](APLimitsRecord& f) { f.SeparateByJob = 1, f.SelectedVendors = 1, f.VendorFrom = f.VendorTo = 9; }},
  };
  for (const auto& c : cases) {
    APLimitsRecord f = format();
    c.set(f);
    an::SelectionContext blocks;
    blocks.today = kToday;
    blocks.vendorBlocks = true;
    c.context(blocks);
    const an::StandardReport standard = an::buildStandard(f, an::selectAging(f, blocks), kToday);
    // as the summary report reads them: a vendor at a time, with its section
    // each section begun before its vendors and ended after them, once
    std::vector<std::string> want, begunAndEnded;
    for (const auto& sec : standard.sections) {
      if (sec.vendors.empty()) continue;
      want.push_back("begin " + sec.title);
      for (const auto& v : sec.vendors) want.push_back(sec.jobId + " vendor " + std::to_string(v.vendorId));
      want.push_back("end " + sec.totalsTitle);
    }
    std::vector<std::pair<std::string, an::StandardVendor>> streamed;
    an::StandardSink sink;
    sink.sectionStart = [&](const an::StandardSection& sec) { begunAndEnded.push_back("begin " + sec.title); };
    sink.sectionEnd = [&](const an::StandardSection& sec) { begunAndEnded.push_back("end " + sec.totalsTitle); };
    sink.vendor = [&](const an::StandardSection& sec, const an::StandardVendor& v, const an::AgingSelection& rows) {
      EXPECT_TRUE(rows.checks.empty() && rows.invoiceJobs.empty()) << c.what;
      streamed.push_back({sec.jobId, v});
      begunAndEnded.push_back(sec.jobId + " vendor " + std::to_string(v.vendorId));
    };
    const an::StandardReport summary = an::streamStandard(f, blocks, false, sink);
    EXPECT_EQ(begunAndEnded, want) << c.what;
    EXPECT_TRUE(summary.totals == standard.totals) << c.what;
    EXPECT_EQ(summary.selected, standard.selected) << c.what;
    ASSERT_EQ(summary.sections.size(), standard.sections.size()) << c.what;
    size_t n = 0;
    for (size_t i = 0; i < summary.sections.size(); ++i) {
      const auto& a = summary.sections[i];
      const auto& b = standard.sections[i];
      EXPECT_TRUE(a.totals == b.totals) << c.what << " section " << i;
      for (const auto& w : b.vendors) {
        ASSERT_LT(n, streamed.size()) << c.what;
        const auto& [job, v] = streamed[n++];
        EXPECT_EQ(job, b.jobId) << c.what;
        EXPECT_TRUE(v.lines.empty());
        EXPECT_EQ(v.vendorId, w.vendorId) << c.what;
        EXPECT_TRUE(v.group == w.group) << c.what << " vendor " << v.vendorId;
        EXPECT_EQ(v.selected, w.selected) << c.what << " vendor " << v.vendorId;
      }
    }
    EXPECT_EQ(n, streamed.size()) << c.what;
    // the totals format: one block, the same figures as the whole report
    APLimitsRecord whole = f;
    whole.SeparateByJob = 0;
    const an::StandardReport totals = an::streamStandard(whole, blocks, false, {});
    EXPECT_TRUE(totals.totals == standard.totals) << c.what;
    EXPECT_EQ(totals.selected, standard.selected) << c.what;
    // as the standard and detail reports read them: a vendor at a time with its invoices, each
    // section begun before its vendors and ended after them, once
    {
      an::SelectionContext rows;
      rows.today = kToday;
      rows.inactiveNotVoids = true;   // as the detail report reads them
      c.context(rows);
      std::vector<std::string> seen;
      an::StandardSink each;
      each.sectionStart = [&](const an::StandardSection& sec) { seen.push_back("begin " + sec.title); };
      each.sectionEnd = [&](const an::StandardSection& sec) { seen.push_back("end " + sec.totalsTitle); };
      each.vendor = [&](const an::StandardSection& sec, const an::StandardVendor& v, const an::AgingSelection&) {
        seen.push_back(sec.jobId + " vendor " + std::to_string(v.vendorId));
      };
      const an::StandardReport read = an::streamStandard(f, rows, false, each);
      EXPECT_EQ(seen, want) << c.what;
      EXPECT_TRUE(read.totals == standard.totals) << c.what;
      EXPECT_EQ(read.selected, standard.selected) << c.what;
      ASSERT_EQ(read.sections.size(), standard.sections.size()) << c.what;
      for (size_t i = 0; i < read.sections.size(); ++i)
        EXPECT_TRUE(read.sections[i].totals == standard.sections[i].totals) << c.what << " section " << i;
    }
  }
  // the reader itself: selected are vendor 2's 20.00 pending and 3.00 retention to post, never the
  // subcontract's 0.50 retention its waiting release reserves
  {
    an::SelectionContext blocks;
    blocks.today = kToday;
    blocks.vendorBlocks = true;
    std::map<uint32_t, long long> selected;
    an::StandardSink sink;
    sink.vendor = [&](const an::StandardSection&, const an::StandardVendor& v, const an::AgingSelection&) {
      selected[v.vendorId] = v.selected;
    };
    const an::StandardReport read = an::streamStandard(format(), blocks, false, sink);
    EXPECT_EQ(read.selected, 2000 + 300);
    EXPECT_EQ(selected, (std::map<uint32_t, long long>{{1, 0}, {2, 2000 + 300}, {3, 0}}));
  }
  // the report's open amounts by hand: 70.00 + 72.00 + 47.00 and 4.53 (retention held out) - 7.00, 35.00 still open on the invoice paid twice
  const an::StandardReport all = an::buildStandard(format(), select(format()), kToday);
  const auto& o = all.totals.open;
  EXPECT_EQ(o[0] + o[1] + o[2] + o[3] + o[4], 7000 + 7200 + 4700 + 453 - 700 + 3500);
  EXPECT_EQ(o[an::Days60], 7000);
  EXPECT_EQ(o[an::Over90], 7200 + 453);
  EXPECT_EQ(o[an::Days90], -700);
  EXPECT_EQ(all.selected, 2300);
}

// Which joint payments the co-payee report takes: its co-payee range, fiscal periods, invoice dates
// and paid dates each take both their ends. A vendor range limits the co-payees, a picked vendor list
// the invoices' own vendors; the job, hold, type, check number and account tests are of the invoice paid.
TEST_F(Selection, WhichJointPaymentsTheCoPayeeReportTakes) {
  // vendor 1's trade invoice without a job, paid jointly to vendor 3
  const uint32_t a = posted({.vendor = 1, .approved = 50000, .number = "CP-1"});
  pendingPayment(a, 20000, 0, 0, "7001", kToday - 3, 3);
  postHandPayments(kToday - 3);
  // vendor 2's subcontract of job J1, posted to the vendor's own payables account, paid jointly to
  // vendor 1 a day later, then held
  vendorChanged(2, [](APVendorRecord& v) { v.APAccount = "2100"; });
  const uint32_t b = posted({.vendor = 2, .approved = 30000, .type = "S"});
  pendingPayment(b, 10000, 0, 0, "7002", kToday - 2, 1);
  postHandPayments(kToday - 2);
  ASSERT_TRUE(twkap::payments::setHold(b, true, "Lien waiver"));
  const std::string sub = rt::clip(postedId(b).InvoiceNo.str());
  const std::string both = sub + " CP-1";   // co-payee 1's payment, then co-payee 3's
  const int32_t invoiced = postedId(a).InvoiceDate;
  const int fp = postedId(a).FPPosted;
  ASSERT_EQ(postedId(b).FPPosted, fp);
  const std::string tradeAccount = rt::clip(postedId(a).APAccount.str()), subAccount = rt::clip(postedId(b).APAccount.str());
  ASSERT_NE(tradeAccount, subAccount);
  struct Case {
    const char* what;
    std::function<void(APLimitsRecord&)> set;
    std::string invoices;
  };
  const Case cases[] = {
      {"every joint payment", [](APLimitsRecord&) {}, both},
      {"co-payees up to its own", [](APLimitsRecord& f) { f.SelectedVendors = 1, f.VendorFrom = 2, f.VendorTo = 3; }, "CP-1"},
      {"co-payees from its own", [](APLimitsRecord& f) { f.SelectedVendors = 1, f.VendorFrom = 3, f.VendorTo = 9; }, "CP-1"},
      {"co-payees below its own", [](APLimitsRecord& f) { f.SelectedVendors = 1, f.VendorFrom = 1, f.VendorTo = 2; }, sub},
      {"co-payee 1 alone, whose invoice is vendor 2's", [](APLimitsRecord& f) { f.SelectedVendors = 1, f.VendorFrom = 1, f.VendorTo = 1; }, sub},
      {"picked vendor 1: its own invoice, paid to another", [&](APLimitsRecord& f) {
         f.SelectedVendors = 2;
         f.LimitID = save(f);
         pick(f.LimitID, "VendorID", 1);
       }, "CP-1"},
      {"picked vendor 3: a co-payee only, no invoice of its own", [&](APLimitsRecord& f) {
         f.SelectedVendors = 2;
         f.LimitID = save(f);
         pick(f.LimitID, "VendorID", 3);
       }, ""},
      {"fiscal periods of its invoice's", [&](APLimitsRecord& f) { f.SelectedFP = 1, f.FPFrom = fp, f.FPTo = fp; }, both},
      {"fiscal periods before its invoice's", [&](APLimitsRecord& f) { f.SelectedFP = 1, f.FPFrom = fp - 1, f.FPTo = fp - 1; }, ""},
      {"fiscal periods after its invoice's", [&](APLimitsRecord& f) { f.SelectedFP = 1, f.FPFrom = fp + 1, f.FPTo = fp + 1; }, ""},
      {"invoice dates of CP-1's day", [&](APLimitsRecord& f) { f.SelectedDates = 1, f.DateLimitType = "I", f.DateFrom = f.DateTo = invoiced; }, "CP-1"},
      {"invoice dates after CP-1's (the subcontract's today)", [&](APLimitsRecord& f) { f.SelectedDates = 1, f.DateLimitType = "I", f.DateFrom = invoiced + 1, f.DateTo = kToday; }, sub},
      {"invoice dates before it", [&](APLimitsRecord& f) { f.SelectedDates = 1, f.DateLimitType = "I", f.DateFrom = invoiced - 9, f.DateTo = invoiced - 1; }, ""},
      {"dates not selected: the dates a format keeps limit nothing",
       [](APLimitsRecord& f) { f.SelectedDates = 0, f.DateLimitType = "P", f.DateFrom = f.DateTo = kToday - 99; }, both},
      {"due dates limit nothing", [](APLimitsRecord& f) { f.SelectedDates = 1, f.DateLimitType = "D", f.DateFrom = f.DateTo = kToday - 99; }, both},
      {"entries without a job", [](APLimitsRecord& f) { f.JobNonJob = "N"; }, "CP-1"},
      {"job entries only", [](APLimitsRecord& f) { f.JobNonJob = "J"; }, sub},
      {"jobs J1 to J1", [](APLimitsRecord& f) { f.SelectedJobs = 1, f.JobFrom = "J1", f.JobTo = "J1"; }, both},
      {"jobs after J1 (an entry without a job still taken)", [](APLimitsRecord& f) { f.SelectedJobs = 1, f.JobFrom = "J2", f.JobTo = "J9"; }, "CP-1"},
      {"picked job J1", [&](APLimitsRecord& f) {
         f.SelectedJobs = 2;
         f.LimitID = save(f);
         pick(f.LimitID, "JobID", 0, "J1");
       }, both},
      {"picked job J2", [&](APLimitsRecord& f) {
         f.SelectedJobs = 2;
         f.LimitID = save(f);
         pick(f.LimitID, "JobID", 0, "J2");
       }, "CP-1"},
      {"held invoices only", [](APLimitsRecord& f) { f.PayStatusUnposted = 1; }, sub},
      {"trade invoices", [](APLimitsRecord& f) { f.InvoiceType = "T"; }, "CP-1"},
      {"subcontract invoices", [](APLimitsRecord& f) { f.InvoiceType = "S"; }, sub},
      {"the invoice's check numbers 7001 to 7001", [](APLimitsRecord& f) { f.SelectedRef = 1, f.NameFrom = "7001", f.NameTo = "7001"; }, "CP-1"},
      {"the invoice's check numbers 7002 to 7009", [](APLimitsRecord& f) { f.SelectedRef = 1, f.NameFrom = "7002", f.NameTo = "7009"; }, sub},
      {"the trade invoice's account to itself", [&](APLimitsRecord& f) {
         f.DuplicateNumber = 1;
         f.LienCPFilename = tradeAccount;
         f.LienUPFilename = tradeAccount;
       }, "CP-1"},
      {"the subcontract's account picked", [&](APLimitsRecord& f) {
         f.DuplicateNumber = 2;
         f.LimitID = save(f);
         pick(f.LimitID, "APAccounts", 0, subAccount.c_str());
       }, sub},
      {"paid dates of its day", [](APLimitsRecord& f) { f.SelectedDates = 1, f.DateLimitType = "P", f.DateFrom = f.DateTo = kToday - 3; }, "CP-1"},
      {"paid dates after it", [](APLimitsRecord& f) { f.SelectedDates = 1, f.DateLimitType = "P", f.DateFrom = kToday - 2, f.DateTo = kToday; }, sub},
  };
  for (const Case& c : cases) {
    APLimitsRecord f = format();
    f.ReportFormat = "Co";
    c.set(f);
    std::string invoices;
    for (const auto& r : an::collectCoPayees(f, {})) invoices += (invoices.empty() ? "" : " ") + r.invoiceNo;
    EXPECT_EQ(invoices, c.invoices) << c.what;
  }
}

// By vendor number the invoices are read off the statuses' key ranges side by side (a vendor range
// from its first number); by name a vendor range reads them a vendor at a time. The vendors' names
// here are in number order: both give the same rows, payments, lines' jobs and progress.
TEST_F(Selection, VendorsByNumberReadSideBySideAsAVendorAtATime) {
  const uint32_t part = posted({.vendor = 2, .approved = 9000, .due = -50, .job = "J1", .discount = 100, .discountExpires = 10});
  paid(part, 3900, "801", 5, 100);
  paid(part, 100, "802", 2);
  const uint32_t done = posted({.vendor = 1, .approved = 700});
  paid(done, 700, "803", 9);
  // each vendor's open invoice, and a subcontract whose retention a release in a batch not yet
  // posted reserves (pay status "U")
  for (uint32_t vendor : {3u, 1u, 2u}) {
    posted({.vendor = vendor, .approved = 1000 * vendor, .due = -10});
    const uint32_t sub = posted({.vendor = vendor, .approved = 500 + vendor, .retention = 50, .type = "S"});
    const uint16_t batch = entryBatch();
    enterIn(kUnpostedBatch);
    enterRetentionRelease(sub, 50);
    enterIn(batch);
    ASSERT_EQ(postedId(sub).PayStatusFlag.str(), "U");
  }
  for (int withPaid = 0; withPaid < 4; ++withPaid) {
    APLimitsRecord f = format();
    f.PayStatusPaid = uint8_t(withPaid % 2);
    APLimitsRecord ranged = f;
    ranged.CostCodeTo = "";   // by name: a vendor at a time
    ranged.SelectedVendors = 1;
    ranged.VendorFrom = 0;
    ranged.VendorTo = UINT32_MAX;
    if (withPaid >= 2) {   // a range of vendor numbers, both orders
      f.SelectedVendors = 1;
      f.VendorFrom = ranged.VendorFrom = 2;
      f.VendorTo = ranged.VendorTo = 2;
    }
    an::SelectionContext c;
    c.today = kToday;
    std::vector<std::pair<size_t, size_t>> steps;
    c.progress = [&](size_t n, size_t total) { steps.emplace_back(n, total); };
    const an::AgingSelection side = an::selectAging(f, c);
    EXPECT_EQ(steps.size(), withPaid < 2 ? 3u : 1u) << "a step per vendor with invoices";
    for (const auto& [n, total] : steps) EXPECT_LE(n, total);
    c.progress = {};
    const an::AgingSelection each = an::selectAging(ranged, c);
    ASSERT_EQ(side.rows.size(), each.rows.size());
    const size_t rows[] = {7, 8, 3, 3};
    ASSERT_EQ(side.rows.size(), rows[withPaid]);
    for (size_t k = 0; k < side.rows.size(); ++k) {
      EXPECT_EQ(side.rows[k].invoiceId, each.rows[k].invoiceId) << k;
      EXPECT_EQ(side.rows[k].apipAmount, each.rows[k].apipAmount) << k;
    }
    ASSERT_EQ(side.checks.size(), each.checks.size());
    for (size_t k = 0; k < side.checks.size(); ++k) {
      EXPECT_EQ(side.checks[k].invoiceId, each.checks[k].invoiceId);
      EXPECT_EQ(side.checks[k].checkNo, each.checks[k].checkNo);
      EXPECT_EQ(side.checks[k].amount, each.checks[k].amount);
    }
    EXPECT_EQ(side.invoiceJobs, each.invoiceJobs);
    EXPECT_EQ(side.rows.front().vendorId, withPaid < 2 ? 1u : 2u);
    EXPECT_EQ(side.rows.back().vendorId, withPaid < 2 ? 3u : 2u);
  }
}

// What is open is one rule: an invoice the aging of open and ready invoices lists is an open
// invoice on file, and none is open when the aging lists none.  A subcontract whose retention a
// release in a batch reserves (pay status "U") is open though every other invoice is paid.
TEST_F(Selection, AnInvoiceTheAgingListsAsOpenIsOpenOnFile) {
  APLimitsRecord f = format();
  f.PayStatusPaid = 0;
  an::SelectionContext c;
  c.today = kToday;
  auto listed = [&] { return an::selectAging(f, c).rows.size(); };
  const uint32_t trade = posted({.vendor = 1, .approved = 700});
  EXPECT_EQ(listed(), 1u);
  EXPECT_TRUE(openInvoiceOnFile());
  paid(trade, 700, "901", 3);
  EXPECT_EQ(listed(), 0u);
  EXPECT_FALSE(openInvoiceOnFile()) << "every invoice paid";
  const uint32_t sub = posted({.vendor = 2, .approved = 1500, .retention = 150, .type = "S"});
  paid(sub, 1350, "902", 2);
  const uint16_t batch = entryBatch();
  enterIn(kUnpostedBatch);
  enterRetentionRelease(sub, 150);
  enterIn(batch);
  ASSERT_EQ(postedId(sub).PayStatusFlag.str(), "U");
  EXPECT_EQ(listed(), 1u) << "the retention still owed";
  EXPECT_TRUE(openInvoiceOnFile()) << "the invoice the aging lists";
}

// By vendor number the vendors are read forward through the vendor file; a vendor far ahead of the
// last (more than a few vendors without invoices between them) is read from where it is. Each row
// carries its own vendor's record, as a vendor range by name reads it a vendor at a time.
TEST_F(Selection, VendorsByNumberFarApartCarryTheirOwnRecords) {
  // more vendors in the fixture's vendor file, written as its own three are
  for (uint32_t id = 4; id <= 60; ++id) {
    APVendorRecord v;
    v.VendorID = id;
    v.VendorName = "Supplier " + std::to_string(id);
    v.Active = 1;
    put("APVendor", v);
  }
  for (uint32_t vendor : {1u, 5u, 6u, 30u, 60u}) posted({.vendor = vendor, .approved = 100 * vendor});
  APLimitsRecord f = format();
  APLimitsRecord ranged = f;
  ranged.CostCodeTo = "";
  ranged.SelectedVendors = 1;
  ranged.VendorFrom = 0;
  ranged.VendorTo = UINT32_MAX;
  an::SelectionContext c;
  c.today = kToday;
  const an::AgingSelection side = an::selectAging(f, c);
  an::AgingSelection each = an::selectAging(ranged, c);
  std::stable_sort(each.rows.begin(), each.rows.end(),
                   [](const an::AgingInvoice& a, const an::AgingInvoice& b) { return a.vendorId < b.vendorId; });
  ASSERT_EQ(side.rows.size(), 5u);
  ASSERT_EQ(each.rows.size(), 5u);
  for (size_t k = 0; k < side.rows.size(); ++k) {
    EXPECT_EQ(side.rows[k].vendorId, each.rows[k].vendorId) << k;
    EXPECT_EQ(side.rows[k].vendorName, each.rows[k].vendorName) << k;
    EXPECT_EQ(side.rows[k].approved, 100 * long(side.rows[k].vendorId)) << k;
  }
  EXPECT_EQ(rt::clip(side.rows[3].vendorName), "(30) Supplier 30");
}

// By name the vendors are walked through the vendor name's key, which orders an accented name by
// its base letters; the report orders by the name in capitals, then number, as a format separated
// by job reads them (every vendor with invoices first, then their names): the rows of its one
// section of the entries without a job are the same, in that order, whatever the case, accents,
// blanks and repeated names; vendors without invoices give nothing.
TEST_F(Selection, VendorsByNameWalkTheNameKeyInTheReportsOrder) {
  const std::vector<std::string> names = {
      "Émile Plumbing", "emile plumbing", "Emile Plumbing", "Café Royal", "CAFE ROYAL", "Cafe Z", "Cafés", "",
      "Zeta Steel", "Ødegaard", "Oslo Glass", "Ångström Labs", "Aaron Paint", "Straße Bau", "STRASSE", "smith",
      "Smith", "Smith  ", "Ñu", "Nyx", "Åse", "zeta steel", "Þór", "Thor"};
  uint32_t id = 10;
  std::vector<std::pair<std::string, uint32_t>> expected;
  for (const std::string& name : names) {
    APVendorRecord v;
    v.VendorID = ++id;
    v.VendorName = name;
    v.Active = 1;
    put("APVendor", v);
    if (id % 5 == 0) continue;   // a vendor without invoices
    posted({.vendor = id, .approved = 100 * long(id)});
    if (id % 3 == 0) posted({.vendor = id, .approved = 7, .pending = 7});   // ready
    expected.emplace_back(rt::upper(rt::clip(name)), id);
  }
  for (uint32_t vendor : {1u, 2u, 3u}) {
    posted({.vendor = vendor, .approved = 50});
    expected.emplace_back(rt::upper("Vendor " + std::to_string(vendor)), vendor);
  }
  std::sort(expected.begin(), expected.end());
  for (int statuses = 0; statuses < 3; ++statuses) {
    APLimitsRecord f = format();
    f.CostCodeTo = "";   // by name
    f.PayStatusPaid = statuses == 0;
    f.PayStatusReady = statuses != 2;
    APLimitsRecord byJob = f;
    byJob.SeparateByJob = 1;   // the invoices have no job: one section
    an::SelectionContext c;
    c.today = kToday;
    size_t last = 0, total = 0;
    c.progress = [&](size_t n, size_t t) {
      EXPECT_LE(n, t);
      last = n;
      total = t;
    };
    const an::AgingSelection walked = an::selectAging(f, c);
    EXPECT_EQ(last, total) << "the progress ends full";
    c.progress = {};
    const an::AgingSelection each = an::selectAging(byJob, c);
    ASSERT_EQ(walked.rows.size(), each.rows.size()) << statuses;
    std::vector<uint32_t> order;
    for (size_t k = 0; k < walked.rows.size(); ++k) {
      EXPECT_EQ(walked.rows[k].invoiceId, each.rows[k].invoiceId) << statuses << " row " << k;
      EXPECT_EQ(walked.rows[k].vendorName, each.rows[k].vendorName) << statuses << " row " << k;
      if (order.empty() || order.back() != walked.rows[k].vendorId) order.push_back(walked.rows[k].vendorId);
    }
    std::vector<uint32_t> want;
    for (const auto& e : expected) want.push_back(e.second);
    EXPECT_EQ(order, want) << statuses;
  }
  // a range of vendor numbers: a wide one walked by name passing over the others, a narrow one (a
  // quarter of the vendors on file at most) read by number and ordered by name
  // the vendors in the order the report takes them, and those of `expected` that `chosen` keeps
  auto vendorsTaken = [](const APLimitsRecord& f) {
    an::SelectionContext c;
    c.today = kToday;
    std::vector<uint32_t> order;
    for (const auto& r : an::selectAging(f, c).rows)
      if (order.empty() || order.back() != r.vendorId) order.push_back(r.vendorId);
    return order;
  };
  auto expectedOf = [&](auto chosen) {
    std::vector<uint32_t> want;
    for (const auto& e : expected)
      if (chosen(e.second)) want.push_back(e.second);
    return want;
  };
  for (const auto& [from, to] : {std::pair<uint32_t, uint32_t>{3, 24}, {19, 24}}) {
    APLimitsRecord f = format();
    f.CostCodeTo = "";
    f.SelectedVendors = 1;
    f.VendorFrom = from;
    f.VendorTo = to;
    EXPECT_EQ(vendorsTaken(f), expectedOf([&](uint32_t v) { return v >= from && v <= to; })) << from << "-" << to;
  }
  // a picked list of vendors: its vendors read by number, in the same order
  APLimitsRecord f = format();
  f.CostCodeTo = "";
  f.SelectedVendors = 2;
  f.LimitID = save(f);
  const std::set<uint32_t> picked = {11, 12, 15, 19, 20, 22, 33, 2};
  for (uint32_t v : picked) pick(f.LimitID, "VendorID", v);
  EXPECT_EQ(vendorsTaken(f), expectedOf([&](uint32_t v) { return picked.count(v) > 0; }));
}

// Separated by job, the entries without a job come first, their vendors read as without jobs (by
// name walked, by number side by side, a picked list's in its name order), then each job's section
// in the order of the jobs' ids: the rows of the format without jobs, taken apart by job in that
// order. A job none of whose invoices the format chooses (here only paid ones, the format choosing
// open ones) gives no section. Without job sections each vendor's invoices stand together.
TEST_F(Selection, ByJobTheEntriesWithoutAJobThenEachJobsSection) {
  const char* names[] = {"Zed Lumber", "Émile Glass", "alder supply", "Beta Pipe"};
  uint32_t id = 40;
  for (const char* name : names) {
    APVendorRecord v;
    v.VendorID = ++id;
    v.VendorName = name;
    v.Active = 1;
    put("APVendor", v);
  }
  for (uint32_t vendor : {41u, 42u, 43u, 44u, 1u}) {
    posted({.vendor = vendor, .approved = 100 + vendor});
    posted({.vendor = vendor, .approved = 200 + vendor, .job = vendor % 2 ? "J2" : "J1"});
  }
  const uint32_t paidOnly = posted({.vendor = 42, .approved = 300, .job = "J3"});
  paid(paidOnly, 300, "901", 5);
  // a picked list of every vendor but 43
  APLimitsRecord list = format();
  list.LimitID = save(list);
  for (uint32_t vendor : {41u, 42u, 44u, 1u}) pick(list.LimitID, "VendorID", vendor);
  for (int run = 0; run < 6; ++run) {
    const bool ranged = run == 1 || run == 3, listed = run >= 4;
    APLimitsRecord f = format();
    f.CostCodeTo = run == 0 || run == 1 || run == 4 ? "" : "N";   // by name, by number
    f.PayStatusPaid = 0;
    if (ranged) {   // a vendor range
      f.SelectedVendors = 1;
      f.VendorFrom = 1;
      f.VendorTo = 43;
    }
    if (listed) {
      f.LimitID = list.LimitID;
      f.SelectedVendors = 2;
    }
    an::SelectionContext c;
    c.today = kToday;
    APLimitsRecord byJob = f;
    byJob.SeparateByJob = 1;
    const an::AgingSelection plain = an::selectAging(f, c), sections = an::selectAging(byJob, c);
    std::vector<uint32_t> want, got;
    for (const char* job : {"", "J1", "J2"})
      for (const auto& r : plain.rows)
        if (r.jobId == job) want.push_back(r.invoiceId);
    for (const auto& r : sections.rows) got.push_back(r.invoiceId);
    EXPECT_EQ(got, want) << run;
    EXPECT_EQ(plain.rows.size(), ranged || listed ? 8u : 10u);
    EXPECT_EQ(sections.jobNames.count("J3"), 0u);
    // without job sections each vendor's invoices stand together, jobs or none
    std::vector<uint32_t> vendors;
    for (const auto& r : plain.rows)
      if (vendors.empty() || vendors.back() != r.vendorId) vendors.push_back(r.vendorId);
    EXPECT_EQ(std::set<uint32_t>(vendors.begin(), vendors.end()).size(), vendors.size()) << run;
  }
}

// The vendors by name or by number, and a vendor's invoices in the format's invoice order: posted
// order, invoice number, invoice date up or down.
TEST_F(Selection, OrderOfVendorsAndInvoices) {
  // vendor 2's name comes first by name, vendor 1 first by number; of vendor 2's invoices the first
  // posted is the latest, the second the lowest number and the earliest
  vendorChanged(1, [](APVendorRecord& v) { v.VendorName = "Zenith Supply"; });
  vendorChanged(2, [](APVendorRecord& v) { v.VendorName = "acme lumber"; });
  const uint32_t first = posted({.vendor = 2, .approved = 100, .number = "B-2", .date = kToday - 10});
  const uint32_t second = posted({.vendor = 2, .approved = 100, .number = "A-9", .date = kToday - 30});
  const uint32_t third = posted({.vendor = 2, .approved = 100, .number = "C-1", .date = kToday - 20});
  const uint32_t other = posted({.vendor = 1, .approved = 100, .number = "Z-1", .date = kToday - 5});
  using Ids = std::vector<uint32_t>;
  struct Case {
    const char *vendorOrder, *invoiceOrder;
    Ids listed;
  };
  const Case cases[] = {
      {"N", "P", {other, first, second, third}}, {"N", "N", {other, second, first, third}},
      {"N", "E", {other, second, third, first}}, {"N", "D", {other, first, third, second}},
      {"A", "P", {first, second, third, other}}, {"A", "N", {second, first, third, other}},
      {"A", "E", {second, third, first, other}}, {"A", "D", {first, third, second, other}},
  };
  for (const Case& c : cases) {
    APLimitsRecord f = format();
    f.CostCodeTo = c.vendorOrder;
    f.InvoicePrintOrder = c.invoiceOrder;
    Ids ids;
    for (const auto& r : select(f).rows) ids.push_back(r.invoiceId);
    EXPECT_EQ(ids, c.listed) << c.vendorOrder << " " << c.invoiceOrder;
  }
}

// The invoices of a number no vendor holds on file (only a damaged file has them: the vendor
// delete refuses a vendor with invoices) are still reported, under a blank name, after the vendors
// walked by name.
TEST_F(Selection, InvoicesOfAVendorNoLongerOnFileFollowTheNameWalk) {
  const uint32_t kept = posted({.vendor = 1, .approved = 1000});
  const uint32_t lost = posted({.vendor = 2, .approved = 2000});
  const uint32_t other = posted({.vendor = 3, .approved = 3000});
  {
    Local<APVendorRecord> v("APVendor");
    v.buf.VendorID = 2;
    ASSERT_EQ(v.acc.TryFetch(APVendorRecord::KeyVendorID), db::Level::Benign);
    ASSERT_EQ(v.acc.TryDelete(), db::Level::Benign);
  }
  an::SelectionContext c;
  c.today = kToday;
  APLimitsRecord byName = format();
  byName.CostCodeTo = "";
  const an::AgingSelection s = an::selectAging(byName, c);
  std::vector<uint32_t> ids;
  for (const auto& r : s.rows) ids.push_back(r.invoiceId);
  EXPECT_EQ(ids, (std::vector<uint32_t>{kept, other, lost}));   // "Vendor 1", "Vendor 3", then number 2
  EXPECT_EQ(rt::clip(s.rows.back().vendorName), "(2)");
  // by number, each vendor's own record or none: read as the vendor file goes, and with the last
  // vendor on file gone as well
  auto byNumber = [&] {
    std::vector<std::string> names;
    for (const auto& r : an::selectAging(format(), c).rows) names.push_back(rt::clip(r.vendorName));
    return names;
  };
  EXPECT_EQ(byNumber(), (std::vector<std::string>{"(1) Vendor 1", "(2)", "(3) Vendor 3"}));
  {
    Local<APVendorRecord> v("APVendor");
    v.buf.VendorID = 3;
    ASSERT_EQ(v.acc.TryFetch(APVendorRecord::KeyVendorID), db::Level::Benign);
    ASSERT_EQ(v.acc.TryDelete(), db::Level::Benign);
  }
  EXPECT_EQ(byNumber(), (std::vector<std::string>{"(1) Vendor 1", "(2)", "(3)"}));
}

// "Skip Inactive Vendors" holds for the vendor-block formats, "Omit Voided Invoices" for the others.
TEST_F(Selection, InactiveVendorsAndVoidsByFormatKind) {
  const uint32_t kept = posted({.vendor = 1, .approved = 1000});
  const uint32_t original = posted({.vendor = 1, .approved = 2000});
  const uint32_t reversal = voided(original);
  const uint32_t inactive = posted({.vendor = 2, .approved = 4000});
  vendorChanged(2, [](APVendorRecord& v) { v.Active = 0; });
  posted({.vendor = 1, .approved = 3000, .job = "J1"});   // a job's invoice: the non-job format leaves it out of both
  APLimitsRecord f = format();
  f.PayStatusAsOf = 1;     // "Omit Voided Invoices"
  f.DuplicateAmount = 1;   // "Skip Inactive Vendors"
  f.JobNonJob = "N";
  auto ids = [&](bool blocks) {
    an::SelectionContext c;
    c.today = kToday;
    c.vendorBlocks = blocks;
    std::vector<uint32_t> out;
    for (const auto& r : an::selectAging(f, c).rows) out.push_back(r.invoiceId);
    return out;
  };
  EXPECT_EQ(ids(false), (std::vector<uint32_t>{kept, inactive}));              // standard: voids out, inactive vendors in
  EXPECT_EQ(ids(true), (std::vector<uint32_t>{kept, original, reversal}));     // summary and totals: voids in, inactive vendors out
}

// A cost code's description comes from the job's own budget line of that code, whichever line the
// job-cost key puts first.
TEST_F(Selection, ACostCodesDescriptionIsItsOwnBudgetLines) {
  for (const auto& [code, description] : std::vector<std::pair<std::string, std::string>>{
           {"0100L", "Site survey"}, {"0800S", "Glass and Glazing"}}) {
    twkap::JCCostRecord line;   // the job's budget lines as the job-cost side keeps them
    line.RecordID = "J7" + code;
    line.JobID = "J7";
    line.EntryMask = line.CostCode = code;
    line.Description = description;
    put("JCCost", line);
  }
  EXPECT_EQ(an::costCodeText("J7", "0800S"), "Glass and Glazing");
  EXPECT_EQ(an::costCodeText("J7", "0100L"), "Site survey");
  EXPECT_EQ(an::costCodeText("J7", "0900S"), "");
  EXPECT_EQ(an::costCodeText("J8", "0800S"), "");
}

// A discount is open through its last day; "Discounts subtracted from gross" takes the open discounts
// off the net due and nothing else. The figures are worked out here from the invoices made.
TEST_F(Selection, ADiscountLastsThroughItsLastDayAndComesOffTheNetDueWhenAsked) {
  const uint32_t onLastDay = posted({.vendor = 1, .approved = 10000, .due = 20, .discount = 200, .discountExpires = 1});   // its last day below
  const uint32_t expiredBefore = posted({.vendor = 1, .approved = 20000, .due = 20, .discount = 300, .discountExpires = -1});   // expired the day before
  posted({.vendor = 1, .approved = 5000, .due = 20});                                            // no discount
  const int32_t lastDay = kToday + 1;
  for (const bool subtracted : {false, true}) {
    APLimitsRecord f = format();
    f.SelectedCostCodes = subtracted;
    an::SelectionContext c;
    c.today = lastDay;
    const an::StandardReport r = an::buildStandard(f, an::selectAging(f, c), lastDay);
    SCOPED_TRACE(subtracted ? "subtracted" : "kept");
    EXPECT_EQ(r.totals.grossDue, 35000);
    EXPECT_EQ(r.totals.totalDiscount, 200) << "only the discount still open on its last day";
    EXPECT_EQ(r.totals.netDue, subtracted ? 35000 - 200 : 35000);
    // the printed open lines: each less the discount it offers when asked, expired or not
    long long amounts = 0;
    for (const auto& sec : r.sections)
      for (const auto& v : sec.vendors)
        for (const auto& l : v.lines) {
          amounts += l.amount;
          // the mark of an offer past its last day, none on that day
          if (l.invoiceId == onLastDay) {
            EXPECT_EQ(l.expiredMark, "");
          }
          if (l.invoiceId == expiredBefore) {
            EXPECT_EQ(l.expiredMark, "X");
          }
        }
    EXPECT_EQ(amounts, subtracted ? 35000 - 200 - 300 : 35000);
  }
  // a line selected for payment shows what is to be paid: its amount less the discount to be posted
  const uint32_t selected = posted({.vendor = 2, .approved = 10000, .due = 20, .discount = 200, .discountExpires = 5});
  paid(selected, 9800, "801", 0, 200, 0, 0);
  for (const bool subtracted : {false, true}) {
    APLimitsRecord f = format();
    f.SelectedCostCodes = subtracted;
    f.SelectedVendors = 1;
    f.VendorFrom = f.VendorTo = 2;
    const an::StandardReport r = an::buildStandard(f, select(f), kToday);
    SCOPED_TRACE(subtracted ? "subtracted, selected" : "kept, selected");
    ASSERT_EQ(r.sections.size(), 1u);
    ASSERT_EQ(r.sections[0].vendors.size(), 1u);
    const auto& l = r.sections[0].vendors[0].lines.back();
    EXPECT_EQ(l.invoiceId, selected);
    EXPECT_EQ(l.payInfo, "Selected (Pay: 98.00)");
    EXPECT_EQ(l.amount, subtracted ? 9800 : 10000);
    EXPECT_EQ(l.discount, 200);
  }
}

// The reason a void was given prints under the voided invoice and under its reversal.
TEST_F(Selection, AVoidsReasonIsKeptWithBothInvoices) {
  const uint32_t id = posted({.vendor = 1, .approved = 10000, .due = 20, .number = "VR-1"});
  const twkap::PostingResult r = voidInvoice(id, "Billed twice by the vendor");
  ASSERT_TRUE(r.posted) << r.problem;
  APLimitsRecord f = format();
  f.PayStatusAsOf = 0;   // voids are listed
  const an::StandardReport report = an::buildStandard(f, select(f), kToday);
  int reasons = 0;
  for (const auto& section : report.sections)
    for (const auto& v : section.vendors)
      for (const auto& l : v.lines)
        if (l.voidReason == "Reason: Billed twice by the vendor") ++reasons;
  EXPECT_EQ(reasons, 2) << "the voided invoice and its reversal";
}

}  // namespace
}  // namespace analysis_test
