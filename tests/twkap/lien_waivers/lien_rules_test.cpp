// Lien waivers made by real check runs, their release values, the statutory texts, deleting and
// the waivers made from earlier payments.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "fixture.h"
#include "file_held_elsewhere.h"
#include "twkap/lien_waivers/lien_rules.h"

namespace {

using namespace lien_test;
namespace lien = twkap::lien;

// The waivers of a check run hold, per check and job, only that check's own payments to the
// vendor: several invoices of one job add up, two jobs make two waivers, an invoice without a job
// (even the check's first one) makes none and loses none of the others, another vendor's check
// stays apart, and a vendor that needs no waivers gets none. Each waiver releases through the latest
// date of the invoices it sums, whichever the check paid first.
TEST_F(LienWaivers, AmountsPerCheckAndJobFromARealRun) {
  vendor(1, [](APVendorRecord& v) { v.PrintLienWaiver = 1; });
  vendor(3, [](APVendorRecord& v) { v.PrintLienWaiver = 1; });
  const int32_t may20 = rt::date(5, 20, 2026), may2 = rt::date(5, 2, 2026);
  // vendor 1: the first invoice has no job at all
  selected({.vendor = 1}, {{5000}});
  selected({.vendor = 1, .date = may20}, {{40000, "J1"}, {10000, "J2"}});
  selected({.vendor = 1, .date = may2}, {{2500, "J1"}});
  selected({.vendor = 1}, {{700, "J3"}, {300}});
  // vendor 2 needs no waivers
  selected({.vendor = 2}, {{9000, "J1"}});
  // vendor 3: one job
  selected({.vendor = 3}, {{1234, "J2"}, {1000, "J2"}});
  RunCompletion done = run();
  EXPECT_TRUE(done.lienWaiverVendors);
  const std::string c1 = checkOf(1), c3 = checkOf(3);
  ASSERT_FALSE(c1.empty());
  ASSERT_FALSE(c3.empty());
  const std::map<std::tuple<uint32_t, std::string, std::string>, long long> expected = {
      {{1, c1, "J1"}, 42500}, {{1, c1, "J2"}, 10000}, {{1, c1, "J3"}, 700}, {{3, c3, "J2"}, 2234}};
  EXPECT_EQ(waivers(), expected);
  EXPECT_EQ(done.lienWaivers, 4);
  std::map<std::string, int32_t> through;
  for (const auto& l : all<APLienRecord>("APLien"))
    if (l.VendorID == 1) through[l.JobID.str()] = l.CutoffDate;
  EXPECT_EQ(through, (std::map<std::string, int32_t>{{"J1", may20}, {"J2", may20}, {"J3", kToday}}));
}

// A second run unmarks the first run's waivers and never adds to them.
TEST_F(LienWaivers, ASecondRunKeepsTheFirstRunsWaiversApart) {
  vendor(1, [](APVendorRecord& v) { v.PrintLienWaiver = 1; });
  selected({.vendor = 1}, {{40000, "J1"}});
  run();
  const auto first = waivers();
  selected({.vendor = 1}, {{100, "J1"}});
  run();
  EXPECT_EQ(waivers(0), first) << "the first run's waiver is unmarked and unchanged";
  ASSERT_EQ(waivers().size(), 1u);
  EXPECT_EQ(waivers().begin()->second, 100);
}

// What a release prints of one waiver comes from that waiver's own records: the claimant with its
// co-payee, the company as customer and maker, the job's location and owner, the amount with its
// sign. A waiver whose job or vendor is missing prints nothing rather than another one's values.
TEST_F(LienWaivers, ReleaseValuesComeFromTheWaiversOwnRecords) {
  APLienRecord w;
  w.RecordID = 7;
  w.VendorID = 1;
  w.CheckNumber = "1042";
  w.JobID = "J1";
  w.Amount = rt::Decimal::fromScaled(-1250, 2);
  w.CutoffDate = rt::date(3, 31, 2026);
  w.CoPayee = "Northern Mountain Aggregate and Ready-Mix Supply";
  w.CurrentRun = 1;
  put("APLien", w);
  std::string why;
  auto v = lien::releaseValues(7, 1, why);
  ASSERT_TRUE(v) << why;
  EXPECT_EQ(v->claimant, "Vendor 1");
  EXPECT_EQ(v->payee, "Vendor 1 AND Northern Mountain Aggregate and Ready-Mix Supply") << "never cut";
  EXPECT_EQ(v->payer, "Granite Builders Inc");
  EXPECT_EQ(v->jobLocation, "Job J1, 10 Site Road, Fresno, CA  93650");
  EXPECT_EQ(v->owner, "Pine Valley Holdings, 1 Owner Way, Fresno, CA  93701");
  // what each placeholder of a release prints
  const std::map<std::string, std::string> printed = {
      {"{claimant}", "Vendor 1"},
      {"{customer}", "Granite Builders Inc"},
      {"{maker}", "Granite Builders Inc"},
      {"{jobLocation}", "Job J1, 10 Site Road, Fresno, CA  93650"},
      {"{owner}", "Pine Valley Holdings, 1 Owner Way, Fresno, CA  93701"},
      {"{throughDate}", "03/31/2026"},
      {"{amount}", "-12.50"},
      {"{checkAmount}", "-12.50"},   // no payment on file under its check: the waiver's own amount
      {"{disputed}", "0.00"},
      {"{payableTo}", "Vendor 1 AND Northern Mountain Aggregate and Ready-Mix Supply"},
  };
  for (const auto& [placeholder, text] : printed) EXPECT_EQ(lien::fillValue(placeholder, *v), text) << placeholder;
  EXPECT_FALSE(lien::releaseValues(7, 0, why)) << "a vendor waiver of the other run is left out";
  EXPECT_TRUE(why.empty());

  w.RecordID = 8;
  w.JobID = "J2";
  put("APLien", w);
  update<JCHeaderRecord>("JCHeader", [](const JCHeaderRecord& j) { return j.JobID.str() == "J2"; },
                         [](JCHeaderRecord& j) { j.OwnerAddress = "2 Owner Way"; });   // an address without an owner's name
  v = lien::releaseValues(8, 1, why);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->owner, "") << "no owner named on file: a line to fill in by hand";

  w.RecordID = 9;
  w.JobID = "NOJOB";
  put("APLien", w);
  EXPECT_FALSE(lien::releaseValues(9, 1, why));
  EXPECT_NE(why.find("job NOJOB is not on file"), std::string::npos) << why;
  EXPECT_FALSE(lien::releaseValues(999, 1, why));
  EXPECT_NE(why.find("no longer on file"), std::string::npos) << why;

  // a waiver without a co-payee is made out to the vendor alone
  w.RecordID = 10;
  w.JobID = "J1";
  w.CoPayee = "";
  put("APLien", w);
  v = lien::releaseValues(10, 1, why);
  ASSERT_TRUE(v) << why;
  EXPECT_EQ(v->payee, "Vendor 1");
  // a waiver with no job has no location and no owner
  w.RecordID = 11;
  w.JobID = "";
  put("APLien", w);
  v = lien::releaseValues(11, 1, why);
  ASSERT_TRUE(v) << why;
  EXPECT_EQ(v->jobLocation, "");
  EXPECT_EQ(v->owner, "");
  // a customer's waiver, whatever the run: the company claims, the customer pays
  ARCustRecord c;
  c.CustomerID = 5;
  c.CustomerName = "Harbor View Partners";
  c.Address = "9 Wharf St";
  c.City = "Monterey";
  c.State = "CA";
  c.Zip = "93940";
  put("ARCust", c);
  APLienRecord cw;
  cw.RecordID = 12;
  cw.CustomerID = 5;
  cw.JobID = "J2";
  cw.Amount = rt::Decimal::fromScaled(50000, 2);
  put("APLien", cw);
  v = lien::releaseValues(12, 1, why);
  ASSERT_TRUE(v) << why;
  EXPECT_EQ(v->claimant, "Granite Builders Inc");
  EXPECT_EQ(v->payee, "Granite Builders Inc");
  EXPECT_EQ(v->payer, "Harbor View Partners");
  EXPECT_EQ(v->payerLines, (std::array<std::string, 3>{"9 Wharf St", "Monterey, CA  93940", ""}));
  // a customer, a vendor or neither, not on file: nothing printed, the cause named
  cw.RecordID = 13;
  cw.CustomerID = 6;
  put("APLien", cw);
  EXPECT_FALSE(lien::releaseValues(13, 1, why));
  EXPECT_NE(why.find("customer 6 is not on file"), std::string::npos) << why;
  w.RecordID = 14;
  w.VendorID = 77;
  put("APLien", w);
  EXPECT_FALSE(lien::releaseValues(14, 1, why));
  EXPECT_NE(why.find("vendor 77 is not on file"), std::string::npos) << why;
  cw.RecordID = 15;
  cw.CustomerID = 0;
  put("APLien", cw);
  EXPECT_FALSE(lien::releaseValues(15, 1, why));
  EXPECT_EQ(why, "Lien waiver 15 names neither a vendor nor a customer.");
}

TEST(LienAddress, LinesAndStateNames) {
  struct Case {
    const char *a1, *a2, *city, *state, *zip;
    std::array<std::string, 3> lines;
  } cases[] = {
      {"1 Main", "Suite 2", "Fresno", "CA", "93650", {"1 Main", "Suite 2", "Fresno, CA  93650"}},
      {"", "Suite 2", "Fresno", "CA", "93650", {"Suite 2", "Fresno, CA  93650", ""}},
      {"1 Main", "", "", "CA", "93650", {"1 Main", "", ""}},
      {"", "", "Fresno", "CA", "", {"Fresno, CA", "", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(lien::addressLines(c.a1, c.a2, c.city, c.state, c.zip), c.lines) << c.a1 << c.a2;
  EXPECT_EQ(lien::stateName("CA"), "California");
  EXPECT_EQ(lien::stateName("ON"), "Ontario");
  EXPECT_EQ(lien::stateName("ZZ"), "ZZ");
}

// Each statutory release's data file holds its section's title, notice, headings and labels.
TEST(LienStatutoryTexts, EachFormFollowsItsSection) {
  struct Case {
    lien::ReleaseType type;
    const char* section;
    const char* title;
    std::vector<std::string> labels;
  } cases[] = {
      {lien::ReleaseType::ConditionalProgress, "8132", "CONDITIONAL WAIVER AND RELEASE ON PROGRESS PAYMENT",
       {"Name of Claimant:", "Name of Customer:", "Job Location:", "Owner:", "Through Date:", "Maker of Check:",
        "Amount of Check: $", "Check Payable to:", "Claimant's Signature:", "Claimant's Title:", "Date of Signature:"}},
      {lien::ReleaseType::UnconditionalProgress, "8134", "UNCONDITIONAL WAIVER AND RELEASE ON PROGRESS PAYMENT",
       {"Name of Claimant:", "Name of Customer:", "Job Location:", "Owner:", "Through Date:", "$", "Claimant's Signature:",
        "Claimant's Title:", "Date of Signature:"}},
      {lien::ReleaseType::ConditionalFinal, "8136", "CONDITIONAL WAIVER AND RELEASE ON FINAL PAYMENT",
       {"Name of Claimant:", "Name of Customer:", "Job Location:", "Owner:", "Maker of Check:", "Amount of Check: $",
        "Check Payable to:", "Disputed claims for extras in the amount of: $", "Claimant's Signature:"}},
      {lien::ReleaseType::UnconditionalFinal, "8138", "UNCONDITIONAL WAIVER AND RELEASE ON FINAL PAYMENT",
       {"Name of Claimant:", "Name of Customer:", "Job Location:", "Owner:", "Disputed claims for extras in the amount of: $",
        "Claimant's Signature:"}},
  };
  for (const auto& c : cases) {
    const lien::StatutoryForm& f = lien::statutoryForm(c.type);
    EXPECT_NE(f.source.find(c.section), std::string::npos) << c.title;
    std::vector<std::string> titles, headings, labels;
    std::string notice;
    for (const auto& i : f.items) {
      if (i.kind == lien::FormItem::Title) titles.push_back(i.text);
      if (i.kind == lien::FormItem::Heading) headings.push_back(i.text);
      if (i.kind == lien::FormItem::Field) labels.push_back(i.text);
      if (i.kind == lien::FormItem::Notice) notice = i.text;
    }
    EXPECT_EQ(titles, std::vector<std::string>{c.title});
    EXPECT_EQ(headings.front(), "Identifying Information");
    EXPECT_EQ(headings.back(), "Signature");
    EXPECT_NE(std::find(headings.begin(), headings.end(), "Exceptions"), headings.end());
    for (const auto& l : c.labels) EXPECT_NE(std::find(labels.begin(), labels.end(), l), labels.end()) << c.title << ": " << l;
    EXPECT_EQ(notice.rfind("NOTICE", 0), 0u) << c.title;
    for (char ch : notice) EXPECT_FALSE(std::islower(static_cast<unsigned char>(ch))) << "the notice is in capitals";
    for (const auto& i : f.items) EXPECT_EQ(i.text.find("stop notice"), std::string::npos) << "the former term";
  }
}

// Deleting: tagged waivers go whatever their run and are counted only when really deleted; the
// range deletes only vendor waivers of earlier runs within it; a user without the right, or a store
// that refuses the delete, deletes nothing.
TEST_F(LienWaivers, DeletingCountsOnlyRealDeletions) {
  auto waiver = [&](uint32_t id, uint32_t vendor, uint8_t run, const char* job, int32_t checkDate, uint32_t customer = 0) {
    APLienRecord w;
    w.RecordID = id;
    w.VendorID = vendor;
    w.CustomerID = customer;
    w.CurrentRun = run;
    w.JobID = job;
    w.CheckDate = checkDate;
    put("APLien", w);
  };
  waiver(1, 1, 1, "J1", 100);
  waiver(2, 1, 0, "J1", 100);
  waiver(3, 2, 0, "J2", 200);
  waiver(4, 0, 0, "J2", 200, 5);  // a customer waiver
  waiver(5, 3, 0, "J3", 300);
  waiver(6, 3, 1, "J3", 300);   // of the run being printed
  auto ids = [&] {
    std::set<uint32_t> s;
    for (const auto& w : all<APLienRecord>("APLien")) s.insert(w.RecordID);
    return s;
  };
  UserID = "NOP";
  EXPECT_FALSE(lien::deleteTagged({1, 2}, "NOP").done);
  EXPECT_EQ(ids().size(), 6u);
  UserID = "ANN";
  {
    // a delete the store refuses: said, nothing deleted and none counted
    db::WriteProbe was = db::setWriteProbe([](const std::string& file, const char* op) {
      return !(file == "APLien" && std::string_view(op) == "Delete");
    });
    const lien::DeleteResult refused = lien::deleteTagged({1, 2}, "ANN");
    db::setWriteProbe(was);
    EXPECT_FALSE(refused.done);
    EXPECT_NE(refused.problem, "");
    EXPECT_EQ(refused.deleted, 0);
    EXPECT_TRUE(refused.deletedIds.empty());
    EXPECT_EQ(ids().size(), 6u);
  }
  lien::DeleteResult r = lien::deleteTagged({1, 42}, "ANN");
  EXPECT_TRUE(r.done);
  EXPECT_EQ(r.deleted, 1) << "the missing id is not counted";
  EXPECT_EQ(r.missing, 1);
  lien::DeleteRange range;
  range.dates = true;
  range.dateFrom = 150;
  range.dateTo = 400;
  r = lien::deleteRange(range, "ANN");
  EXPECT_EQ(r.deleted, 2);
  EXPECT_EQ(ids(), (std::set<uint32_t>{2, 4, 6})) << "earlier runs in the dates; never the customer waiver nor the run's own";
  range = {};
  range.dates = true;  // an empty To date deletes nothing
  range.dateFrom = 0;
  EXPECT_EQ(lien::deleteRange(range, "ANN").deleted, 0);
}

// Which waiver a range deletes: only a vendor waiver of an earlier run, within each ticked range,
// both ends included; the dates are its check date or its cutoff date as chosen.
TEST(LienDelete, TheRangesOfOneWaiver) {
  APLienRecord w;
  w.VendorID = 2;
  w.CurrentRun = 0;
  w.JobID = "J2";
  w.CheckDate = 200;
  w.CutoffDate = 150;
  struct Case {
    const char* what;
    std::function<void(APLienRecord&, lien::DeleteRange&)> set;
    bool deleted;
  };
  const Case cases[] = {
      {"no range: every earlier vendor waiver", [](APLienRecord&, lien::DeleteRange&) {}, true},
      {"never the most recent run's", [](APLienRecord& x, lien::DeleteRange&) { x.CurrentRun = 1; }, false},
      {"never a customer waiver", [](APLienRecord& x, lien::DeleteRange&) { x.VendorID = 0, x.CustomerID = 5; }, false},
      {"check dates up to the check date",
       [](APLienRecord&, lien::DeleteRange& r) { r.dates = true, r.dateFrom = 150, r.dateTo = 200; }, true},
      {"check dates from the check date",
       [](APLienRecord&, lien::DeleteRange& r) { r.dates = true, r.dateFrom = 200, r.dateTo = 250; }, true},
      {"check dates before the check date",
       [](APLienRecord&, lien::DeleteRange& r) { r.dates = true, r.dateFrom = 100, r.dateTo = 160; }, false},
      {"cutoff dates hold the cutoff date",
       [](APLienRecord&, lien::DeleteRange& r) { r.dates = true, r.dateType = 'U', r.dateFrom = 100, r.dateTo = 160; }, true},
      {"cutoff dates after the cutoff date",
       [](APLienRecord&, lien::DeleteRange& r) { r.dates = true, r.dateType = 'U', r.dateFrom = 160, r.dateTo = 250; }, false},
      {"vendors of one vendor", [](APLienRecord&, lien::DeleteRange& r) { r.vendors = true, r.vendorFrom = r.vendorTo = 2; }, true},
      {"vendors below", [](APLienRecord&, lien::DeleteRange& r) { r.vendors = true, r.vendorFrom = 3, r.vendorTo = 9; }, false},
      {"vendors above", [](APLienRecord&, lien::DeleteRange& r) { r.vendors = true, r.vendorFrom = 0, r.vendorTo = 1; }, false},
      {"jobs of one job", [](APLienRecord&, lien::DeleteRange& r) { r.jobs = true, r.jobFrom = r.jobTo = "J2"; }, true},
      {"jobs after", [](APLienRecord&, lien::DeleteRange& r) { r.jobs = true, r.jobFrom = "J3", r.jobTo = "J9"; }, false},
      {"jobs before", [](APLienRecord&, lien::DeleteRange& r) { r.jobs = true, r.jobFrom = "J0", r.jobTo = "J1"; }, false},
  };
  for (const Case& c : cases) {
    APLienRecord x = w;
    lien::DeleteRange r;
    c.set(x, r);
    EXPECT_EQ(lien::inDeleteRange(x, r), c.deleted) << c.what;
  }
}

// A voided check takes back the waivers its vendor was given under its number, and only those:
// another vendor's waiver under the same number and the other checks' waivers stay.
TEST_F(LienWaivers, AVoidedCheckTakesBackItsVendorsWaivers) {
  vendor(1, [](APVendorRecord& v) { v.PrintLienWaiver = 1; });
  vendor(3, [](APVendorRecord& v) { v.PrintLienWaiver = 1; });
  selected({.vendor = 1}, {{40000, "J1"}, {10000, "J2"}});
  selected({.vendor = 3}, {{1000, "J2"}});
  run();
  const std::string check = checkOf(1), other = checkOf(3);
  ASSERT_FALSE(check.empty());
  ASSERT_NE(check, other);
  ASSERT_EQ(waivers().size(), 3u);
  std::string problem;
  APLienRecord typed;
  typed.VendorID = 3;
  typed.CheckNumber = check;   // typed by hand under vendor 1's number
  typed.JobID = "J3";
  typed.Amount = rt::Decimal::fromScaled(500, 2);
  ASSERT_TRUE(lien::addWaiver(typed, "ANN", problem)) << problem;
  APLienRecord earlier = typed;   // vendor 1's waiver of an earlier check
  earlier.RecordID = 0;
  earlier.VendorID = 1;
  earlier.CheckNumber = "H-9";
  ASSERT_TRUE(lien::addWaiver(earlier, "ANN", problem)) << problem;
  const twkap::PostingResult voided = voidChecks(1);
  ASSERT_TRUE(voided.posted) << voided.problem;
  std::set<std::tuple<uint32_t, std::string, std::string>> left;
  for (const auto& w : all<APLienRecord>("APLien")) left.insert({w.VendorID, rt::clip(w.CheckNumber.str()), rt::clip(w.JobID.str())});
  EXPECT_EQ(left, (std::set<std::tuple<uint32_t, std::string, std::string>>{{3, other, "J2"}, {3, check, "J3"}, {1, "H-9", "J3"}}));
}

// A waiver from an earlier payment: offered once per check and vendor, made for the amount paid,
// through the invoice date, in the earlier runs; a card payment is offered every time.
TEST_F(LienWaivers, WaiverFromAnEarlierPayment) {
  const int32_t invoiced = kToday - 12;
  selected({.vendor = 1, .date = invoiced}, {{40000, "J1"}, {5000}});   // the line without a job is offered no waiver
  run();
  auto offered = lien::previousPayments(kToday - 30, kToday + 30);
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(offered[0].jobId, "J1");
  EXPECT_EQ(offered[0].amountCents, 40000);
  EXPECT_EQ(offered[0].vendorName, "Vendor 1");
  EXPECT_EQ(offered[0].jobName, "Job J1");
  EXPECT_EQ(offered[0].coPayee, "");
  // the payment dates offered: from the first date, before the second
  const int32_t paid = offered[0].date;
  EXPECT_EQ(lien::previousPayments(paid, paid + 1).size(), 1u);
  EXPECT_TRUE(lien::previousPayments(paid + 1, paid + 30).empty());
  EXPECT_TRUE(lien::previousPayments(paid - 30, paid).empty());
  std::string problem;
  // a user without the right makes none
  UserID = "NOP";
  EXPECT_EQ(lien::createFromPayment(offered[0], "NOP", problem), 0u);
  EXPECT_EQ(problem, "You are not allowed to create lien waivers.");
  UserID = "ANN";
  problem.clear();
  EXPECT_TRUE(lien::previousPayments(kToday - 30, kToday + 30).size() == 1u) << "nothing was made";
  // none is made while another station holds the company file, nor when the store refuses it
  if (twk_test::FileHeldElsewhere::possible()) {
    twk_test::FileHeldElsewhere other(path());
    ASSERT_TRUE(other.held());
    EXPECT_EQ(lien::createFromPayment(offered[0], "ANN", problem), 0u);
    EXPECT_NE(problem, "");
  }
  {
    problem.clear();
    db::WriteProbe was = db::setWriteProbe([](const std::string& file, const char* op) {
      return !(file == "APLien" && std::string_view(op) == "Insert");
    });
    EXPECT_EQ(lien::createFromPayment(offered[0], "ANN", problem), 0u);
    db::setWriteProbe(was);
    EXPECT_NE(problem, "");
  }
  EXPECT_TRUE(all<APLienRecord>("APLien").empty());
  problem.clear();
  const uint32_t id = lien::createFromPayment(offered[0], "ANN", problem);
  ASSERT_NE(id, 0u) << problem;
  auto w = lien::fetchWaiver(id);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->CurrentRun, 0);
  EXPECT_EQ(money(w->Amount.value()), 40000);
  EXPECT_EQ(w->CutoffDate, invoiced) << "the release runs through the invoice's date, not the payment's";
  EXPECT_EQ(w->VendorID, 1u);
  EXPECT_EQ(rt::clip(w->CheckNumber.str()), offered[0].checkNo);
  EXPECT_EQ(rt::clip(w->JobID.str()), "J1");
  EXPECT_EQ(w->CheckDate, paid) << "dated as its payment";
  EXPECT_TRUE(lien::previousPayments(kToday - 30, kToday + 30).empty()) << "its check has a waiver now";
  // a card payment (its number "Card") is offered again after its waiver: every card payment is one
  costCode("J2");
  APDetBRecord cost = line(25000, "J2");
  cost.CostCode = "100M";
  twkap::invoices::TradeEntry e = entryOf(2, {cost});
  e.inv.PrePaid = 2;
  e.inv.CheckNo = "Card";
  e.inv.CheckingAccount = "1010";
  e.inv.PaidDate = kToday - 5;
  ASSERT_NE(store(e), 0u);
  const twkap::PostingResult posted = postBatch();
  ASSERT_TRUE(posted.posted) << posted.problem;
  offered = lien::previousPayments(kToday - 30, kToday + 30);
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(offered[0].checkNo, "Card");
  EXPECT_EQ(offered[0].amountCents, 25000);
  ASSERT_NE(lien::createFromPayment(offered[0], "ANN", problem), 0u) << problem;
  offered = lien::previousPayments(kToday - 30, kToday + 30);
  ASSERT_EQ(offered.size(), 1u) << "a card payment is offered every time";
  EXPECT_EQ(offered[0].checkNo, "Card");
  // a hand check made out jointly (its payment carries the invoice's job): the co-payee's name is
  // offered and kept on the waiver
  const uint32_t joint = enteredAndPosted({.vendor = 1, .job = "J2"}, {{30000, "J2"}});
  pendingPayment(joint, 30000, 0, 0, "H-77", kToday - 3, 3);
  postHandPayments(kToday - 3);
  offered = lien::previousPayments(kToday - 30, kToday + 30);
  const lien::PreviousPayment* h77 = nullptr;
  for (const auto& o : offered)
    if (o.checkNo == "H-77") h77 = &o;
  ASSERT_NE(h77, nullptr);
  EXPECT_EQ(h77->coPayee, "Vendor 3");
  EXPECT_EQ(h77->jobName, "Job J2");
  EXPECT_EQ(h77->amountCents, 30000) << "its own payment's amount";
  const uint32_t jointId = lien::createFromPayment(*h77, "ANN", problem);
  ASSERT_NE(jointId, 0u) << problem;
  EXPECT_EQ(rt::clip(lien::fetchWaiver(jointId)->CoPayee.str()), "Vendor 3");
  EXPECT_EQ(money(lien::fetchWaiver(jointId)->Amount.value()), 30000);
  for (const auto& o : lien::previousPayments(kToday - 30, kToday + 30))
    EXPECT_NE(o.checkNo, "H-77") << "its check has a waiver of its vendor now";
}

// "Amount of Check" on a release adds the payments of the waiver's vendor under its check number
// and date; a check number met on another date or with another vendor keeps the waiver's own amount.
TEST_F(LienWaivers, TheAmountOfCheckIsTheWaiverVendorsPaymentsUnderItsCheckAndDate) {
  selected({.vendor = 1}, {{40000, "J1"}, {10000, "J2"}});
  selected({.vendor = 3}, {{1000, "J2"}});
  run();
  const std::string check = checkOf(1);
  ASSERT_FALSE(check.empty());
  // vendor 2 paid 250.00 by card: every card payment is one of its own
  costCode("J2");
  APDetBRecord cost = line(25000, "J2");
  cost.CostCode = "100M";
  twkap::invoices::TradeEntry e = entryOf(2, {cost});
  e.inv.PrePaid = 2;
  e.inv.CheckNo = "Card";
  e.inv.CheckingAccount = "1010";
  e.inv.PaidDate = kToday;
  ASSERT_NE(store(e), 0u);
  const twkap::PostingResult posted = postBatch();
  ASSERT_TRUE(posted.posted) << posted.problem;
  // vendor 1 selected again, its check not yet printed
  selected({.vendor = 1}, {{3000, "J3"}});
  struct Case {
    const char* what;
    uint32_t vendor;
    int32_t date;
    long long expected;
    const char* checkNo = nullptr;   // the run's check when none
  };
  const Case cases[] = {
      {"the vendor's check on its date", 1, kToday, 50000},
      {"the check number without a date", 1, 0, 50000},
      {"the same number on another date", 1, kToday + 1, 777},
      {"another vendor's waiver under that number", 3, kToday, 777},
      {"a customer's waiver under that number", 0, kToday, 777},
      {"a card payment's waiver", 2, kToday, 777, "Card"},
      {"a waiver without a check number", 1, 0, 777, ""},
  };
  ASSERT_NE(checkOf(3), check);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    APLienRecord w;
    w.VendorID = c.vendor;
    w.CheckNumber = c.checkNo ? std::string(c.checkNo) : check;
    w.CheckDate = c.date;
    w.Amount = rt::Decimal::fromScaled(777, 2);
    EXPECT_EQ(lien::checkAmountCents(w), c.expected);
  }
}

// A waiver typed in the form is added under the next id by a user with the right; without it nothing
// is written and the reason is given.
TEST_F(LienWaivers, AWaiverAddedByHandIsNumberedOnlyForAUserWithTheRight) {
  APLienRecord typed;
  typed.VendorID = 1;
  typed.JobID = "J1";
  typed.CheckNumber = "5150";
  typed.Amount = rt::Decimal::fromScaled(12345, 2);
  std::string problem;
  EXPECT_FALSE(lien::addWaiver(typed, "NOP", problem));
  EXPECT_NE(problem, "");
  EXPECT_TRUE(all<APLienRecord>("APLien").empty());
  problem.clear();
  ASSERT_TRUE(lien::addWaiver(typed, "ANN", problem)) << problem;
  ASSERT_NE(typed.RecordID, 0u);
  auto w = lien::fetchWaiver(typed.RecordID);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->CheckNumber.str(), "5150");
  EXPECT_EQ(money(w->Amount.value()), 12345);
  APLienRecord second = typed;
  ASSERT_TRUE(lien::addWaiver(second, "ANN", problem)) << problem;
  EXPECT_GT(second.RecordID, typed.RecordID);

  // a change saved over the waiver as it was read: only for a user with the right, never over
  // another save made since, never to a waiver deleted since, and never outside a unit of work of
  // its own (another station holding the company file past the save's wait)
  enum Held { NotHeld, HeldThroughout, LetGoAsItWrites };
  struct Case {
    const char* name;
    const char* user;
    bool savedBetween;    // the waiver saved again by someone else after this read
    bool deletedBetween;  // the waiver deleted after this read
    Held held;            // another station (a process of its own) holding the company file
    bool saves;
    int64_t amountAfter;  // cents on file afterwards
  } cases[] = {
      {"a user without the right", "NOP", false, false, NotHeld, false, 12345},
      {"another save since the read", "ANN", true, false, NotHeld, false, 22222},
      {"the waiver deleted since the read", "ANN", false, true, NotHeld, false, -1},
      {"the file held at another station", "ANN", false, false, HeldThroughout, false, 12345},
      {"the file let go by the other station as the save writes", "ANN", false, false, LetGoAsItWrites, false, 12345},
      {"a save over the waiver as read", "ANN", false, false, NotHeld, true, 33333},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    APLienRecord added = typed;
    ASSERT_TRUE(lien::addWaiver(added, "ANN", problem)) << problem;
    twkap::ReadStamp read;
    auto mine = lien::fetchWaiver(added.RecordID, &read);
    ASSERT_TRUE(mine);
    if (c.savedBetween) {
      twkap::ReadStamp theirs;
      auto other = lien::fetchWaiver(added.RecordID, &theirs);
      other->Amount = rt::Decimal::fromScaled(22222, 2);
      ASSERT_TRUE(lien::saveWaiver(*other, "ANN", problem, theirs)) << problem;
    }
    if (c.deletedBetween) {
      ASSERT_EQ(lien::deleteTagged({added.RecordID}, "ANN").deleted, 1);
    }
    mine->Amount = rt::Decimal::fromScaled(33333, 2);
    problem.clear();
    UserID = c.user;
    if (c.held != NotHeld && !twk_test::FileHeldElsewhere::possible()) continue;
    std::optional<twk_test::FileHeldElsewhere> other;
    if (c.held != NotHeld) {
      other.emplace(path());
      ASSERT_TRUE(other->held());
    }
    db::WriteProbe was = db::setWriteProbe(twk_test::letGoAsItWrites(other, c.held == LetGoAsItWrites));
    EXPECT_EQ(lien::saveWaiver(*mine, c.user, problem, read), c.saves) << problem;
    db::setWriteProbe(was);
    other.reset();
    UserID = "ANN";
    EXPECT_EQ(problem.empty(), c.saves) << problem;
    auto after = lien::fetchWaiver(added.RecordID);
    EXPECT_EQ(after ? money(after->Amount.value()) : -1, c.amountAfter);
  }

  // a waiver added while the store cannot take it: refused, said, nothing added
  struct Refused {
    const char* name;
    bool held;         // another station holding the company file past the add's wait
    bool insertFails;  // the store refuses the insert (as a full disk would)
  } refusals[] = {
      {"the file held at another station", true, false},
      {"the insert refused by the store", false, true},
  };
  for (const auto& c : refusals) {
    SCOPED_TRACE(c.name);
    const std::size_t before = all<APLienRecord>("APLien").size();
    APLienRecord more = typed;
    more.RecordID = 0;
    if (c.held && !twk_test::FileHeldElsewhere::possible()) continue;
    std::optional<twk_test::FileHeldElsewhere> other;
    if (c.held) {
      other.emplace(path());
      ASSERT_TRUE(other->held());
    }
    db::WriteProbe was = db::setWriteProbe(!c.insertFails ? db::WriteProbe{} : [](const std::string& file, const char* op) {
      return !(file == "APLien" && std::string_view(op) == "Insert");
    });
    problem.clear();
    EXPECT_FALSE(lien::addWaiver(more, "ANN", problem));
    db::setWriteProbe(was);
    other.reset();
    EXPECT_NE(problem, "");
    EXPECT_EQ(more.RecordID, 0u);
    EXPECT_EQ(all<APLienRecord>("APLien").size(), before);
  }
}

// A cell edited in the list (the amount, the cutoff date or the disputed amount) is written at once
// over the waiver as it is now; a text that is no amount or no date, an amount too large for the
// waiver, a user without the right and a waiver deleted since are refused, said, and leave the
// waiver as it was.
TEST_F(LienWaivers, ACellEditedInTheListIsWrittenOrRefused) {
  const int32_t march31 = rt::date(3, 31, 2026), may1 = rt::date(5, 1, 2026);
  struct Case {
    const char* name;
    const char* user;
    int cell;  // 0 the amount, 1 the cutoff date, 2 the disputed amount
    const char* typed;
    bool deletedFirst;    // the waiver deleted at another station before the edit
    const char* told;     // part of the refusal; blank when written
    long long amount;     // cents on file afterwards
    long long disputed;   // cents on file afterwards
    int32_t cutoff;       // on file afterwards
  } cases[] = {
      {"an amount", "ANN", 0, "1,234.50", false, "", 123450, 500, march31},
      {"a disputed amount", "ANN", 2, "-20.00", false, "", 12345, -2000, march31},
      {"a cutoff date", "ANN", 1, "05/01/2026", false, "", 12345, 500, may1},
      {"a cutoff date cleared", "ANN", 1, "", false, "", 12345, 500, 0},
      {"a text that is no date", "ANN", 1, "not a date", false, "cutoff date as month/day/year", 12345, 500, march31},
      {"a text that is no amount", "ANN", 0, "twelve", false, "Please enter an amount", 12345, 500, march31},
      {"an amount too large for the waiver", "ANN", 2, "10000000000000.00", false, "too large", 12345, 500, march31},
      {"a user without the right", "NOP", 0, "1.00", false, "not allowed", 12345, 500, march31},
      {"the waiver deleted since", "ANN", 0, "1.00", true, "no longer on file", -1, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    APLienRecord typed;
    typed.VendorID = 1;
    typed.JobID = "J1";
    typed.CheckNumber = "5150";
    typed.Amount = rt::Decimal::fromScaled(12345, 2);
    typed.Disputed = rt::Decimal::fromScaled(500, 2);
    typed.CutoffDate = march31;
    std::string problem;
    ASSERT_TRUE(lien::addWaiver(typed, "ANN", problem)) << problem;
    if (c.deletedFirst) {
      ASSERT_EQ(lien::deleteTagged({typed.RecordID}, "ANN").deleted, 1);
    }
    UserID = c.user;
    APLienRecord saved;
    const bool written = lien::editWaiverCell(typed.RecordID, c.cell, c.typed, c.user, problem, &saved);
    UserID = "ANN";
    EXPECT_EQ(written, !*c.told);
    if (*c.told) {
      EXPECT_NE(problem.find(c.told), std::string::npos) << problem;
    }
    const auto after = lien::fetchWaiver(typed.RecordID);
    ASSERT_EQ(after.has_value(), !c.deletedFirst);
    if (!after) continue;
    EXPECT_EQ(money(after->Amount.value()), c.amount);
    EXPECT_EQ(money(after->Disputed.value()), c.disputed);
    EXPECT_EQ(after->CutoffDate, c.cutoff);
    if (written) {
      EXPECT_EQ(saved.RecordID, typed.RecordID) << "the list shows the waiver as written";
      EXPECT_EQ(money(saved.Amount.value()), c.amount);
      EXPECT_EQ(money(saved.Disputed.value()), c.disputed);
      EXPECT_EQ(saved.CutoffDate, c.cutoff);
    }
  }
}

// The settings record is made when first wanted, once, and only inside a unit of work of its own:
// while another station holds the company file, or when the store refuses the record, it is
// refused, said, and nothing is written.
TEST_F(LienWaivers, TheSettingsRecordIsMadeOnceInsideAUnitOfWork) {
  auto onFile = [] {
    int n = 0;
    for (const auto& r : all<APLimitsRecord>("APLimits")) n += rt::clip(r.Report.str()) == lien::kSettingsFamily ? 1 : 0;
    return n;
  };
  ASSERT_EQ(onFile(), 0) << "the fixture has no settings record";
  struct Case {
    const char* name;
    bool held;         // another station (a process of its own) holding the company file past the wait
    bool insertFails;  // the store refuses the insert (as a full disk would)
    bool made;         // the record on file afterwards, read back
  } cases[] = {
      {"the file held at another station", true, false, false},
      {"the insert refused by the store", false, true, false},
      {"the file free", false, false, true},
      {"the record on file already", false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.held && !twk_test::FileHeldElsewhere::possible()) continue;
    std::optional<twk_test::FileHeldElsewhere> other;
    if (c.held) {
      other.emplace(path());
      ASSERT_TRUE(other->held());
    }
    db::WriteProbe was = db::setWriteProbe(!c.insertFails ? db::WriteProbe{} : [](const std::string& file, const char* op) {
      return !(file == "APLimits" && std::string_view(op) == "Insert");
    });
    std::string problem;
    const lien::Settings s = lien::readSettings(true, &problem);
    db::setWriteProbe(was);
    other.reset();
    EXPECT_EQ(s.found, c.made);
    EXPECT_EQ(problem.empty(), c.made) << problem;
    EXPECT_EQ(onFile(), c.made ? 1 : 0);
    EXPECT_EQ(s.codes, (std::array<uint8_t, 4>{1, 1, 1, 1})) << "layout A for every type";
  }
}

TEST(LienStatus, TrackingFilterTable) {
  APLienRecord none, sent, signedOnly, both;
  sent.DateSent = 10;
  signedOnly.DateSigned = 11;
  both.DateSent = 10;
  both.DateSigned = 12;
  EXPECT_EQ(lien::statusText(none), "Not yet sent");
  EXPECT_EQ(lien::statusText(sent), "Waiver sent");
  EXPECT_EQ(lien::statusText(both), "Signed waiver received");
  struct Case {
    bool s, n, r;
    std::array<bool, 4> shows;  // none, sent, signed only, both
  } cases[] = {{1, 1, 1, {1, 1, 1, 1}}, {1, 0, 0, {1, 0, 0, 0}}, {1, 0, 1, {1, 0, 1, 1}}, {0, 0, 0, {0, 0, 0, 0}},
               {0, 1, 1, {0, 1, 1, 1}}, {0, 1, 0, {0, 1, 0, 0}}, {0, 0, 1, {0, 0, 1, 1}}, {1, 1, 0, {1, 1, 0, 0}}};
  for (const auto& c : cases) {
    std::array<bool, 4> got = {lien::trackingShows(none, c.s, c.n, c.r), lien::trackingShows(sent, c.s, c.n, c.r),
                               lien::trackingShows(signedOnly, c.s, c.n, c.r), lien::trackingShows(both, c.s, c.n, c.r)};
    EXPECT_EQ(got, c.shows) << c.s << c.n << c.r;
  }
}

}  // namespace

namespace {

// Two users print releases at once, each with their own waivers, while each changes its own
// waiver: every release either builds is of its own waiver, and no print mark is written to the
// shared file.
TEST_F(LienWaivers, TwoUsersPrintingAtOnceEachGetTheirOwn) {
  vendor(1, [](APVendorRecord& v) { v.PrintLienWaiver = 1; });
  vendor(3, [](APVendorRecord& v) { v.PrintLienWaiver = 1; });
  selected({.vendor = 1}, {{40000, "J1"}});
  selected({.vendor = 3}, {{1000, "J2"}});
  ASSERT_TRUE(checkRun().posted);
  std::map<uint32_t, uint32_t> waiverOf;  // vendor -> waiver id
  for (const auto& w : all<APLienRecord>("APLien")) waiverOf[w.VendorID] = w.RecordID;
  ASSERT_EQ(waiverOf.size(), 2u);
  const std::string file = path();
  std::vector<pid_t> kids;
  for (int user = 0; user < 2; ++user) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      db::Database own;
      connectChild(own, file);
      UserID = user ? "BOB" : "ANN";
      const uint32_t vendorId = user ? 3 : 1, id = waiverOf[vendorId];
      for (int round = 0; round < 40; ++round) {
        std::string why;
        auto v = lien::releaseValues(id, 1, why);
        if (!v || v->claimant != "Vendor " + std::to_string(vendorId)) ::_exit(11);
        twkap::ReadStamp read;
        auto w = lien::fetchWaiver(id, &read);
        if (!w) ::_exit(12);
        w->Comments = "round " + std::to_string(round);
        std::string problem;
        if (!lien::saveWaiver(*w, UserID.str(), problem, read)) ::_exit(13);   // each its own waiver: never refused
      }
      own.Close();
      ::_exit(0);
    }
    kids.push_back(pid);
  }
  for (pid_t k : kids) {
    int status = 0;
    ::waitpid(k, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  for (const auto& w : all<APLienRecord>("APLien")) {
    EXPECT_EQ(w.Print, 0) << "no print mark in the shared file";
    EXPECT_EQ(w.Comments.str(), "round 39");
  }
}

}  // namespace

namespace {

// Voiding a check takes its waivers back; another vendor's check keeps its own.
TEST_F(LienWaivers, AVoidTakesItsWaiverBack) {
  vendor(1, [](APVendorRecord& v) { v.PrintLienWaiver = 1; });
  vendor(3, [](APVendorRecord& v) { v.PrintLienWaiver = 1; });
  selected({.vendor = 1}, {{40000, "J1"}, {10000, "J2"}});
  selected({.vendor = 3}, {{1000, "J2"}});
  ASSERT_TRUE(checkRun().posted);
  ASSERT_EQ(waivers().size(), 3u);
  PostingResult r = voidChecks(1);
  ASSERT_TRUE(r.posted) << r.problem;
  std::set<uint32_t> vendors;
  for (const auto& w : all<APLienRecord>("APLien")) vendors.insert(w.VendorID);
  EXPECT_EQ(vendors, std::set<uint32_t>{3});
}

}  // namespace
