// Lien waivers of the payment paths other than a plain run: a run whose checks print again (a
// check listed twice is never counted twice), a hand payment posted with the run, and a currency
// token on the releases' money.
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "fixture.h"
#include "suite/currency.h"
#include "twkap/lien_waivers/lien_rules.h"

namespace {

using namespace lien_test;

// Prints the run's checks, then prints every check numbered after `lastGood` again on new forms
// from `nextBlank`, as the reprint window does; answers the good checks and leaves the reprinted
// ones in the run's PayQueue.
std::vector<PayEntry> printAndReprint(CheckRunState& run, int64_t lastGood, int64_t nextBlank) {
  for (const char* pass : {"Checks", "Vouchers"}) {
    run.PrintPass = pass;
    EXPECT_TRUE(CREATEAPCPRINT(run, BuildMode::CheckRun).ok);
  }
  ReprintSplit s = reprintRange(run.PayQueue, lastGood);
  run.PayQueue = s.again;
  run.FirstCheck = nextBlank;
  for (const char* pass : {"Checks", "Vouchers"}) {
    run.PrintPass = pass;
    EXPECT_TRUE(CREATEAPCPRINT(run, BuildMode::CheckRun).ok);
  }
  return s.good;
}

// A run whose second check prints again: the good check and the reprinted one (under its new
// number) each make their waivers once; a check handed over both as good and as printed again is
// refused with nothing written, so its payments are never counted twice.
TEST_F(LienWaivers, AReprintedRunCountsEachCheckOnce) {
  vendor(1, [](APVendorRecord& v) { v.PrintLienWaiver = 1; v.SeparateChecks = 1; });
  selected({.vendor = 1}, {{40000, "J1"}, {10000, "J2"}});
  selected({.vendor = 1}, {{2500, "J1"}});
  {
    CheckRunState& twice = prepared();
    twice.FirstCheck = std::max<int64_t>(1001, nextCheckNumber());
    std::vector<PayEntry> good = printAndReprint(twice, twice.FirstCheck, twice.FirstCheck + 10);
    ASSERT_EQ(good.size(), 1u);
    ASSERT_EQ(twice.PayQueue.size(), 1u);
    std::vector<PayEntry> printed = good;
    printed.insert(printed.end(), good.begin(), good.end());   // the good check in both lists
    printed.insert(printed.end(), twice.PayQueue.begin(), twice.PayQueue.end());
    RunCompletion refused = completeCheckRun(twice, printed, false);
    EXPECT_FALSE(refused.posted);
    EXPECT_NE(refused.problem.find("was given twice in this run"), std::string::npos) << refused.problem;
    EXPECT_TRUE(all<APLienRecord>("APLien").empty()) << "nothing written by a refused run";
  }
  CheckRunState& run = prepared();
  run.FirstCheck = std::max<int64_t>(1001, nextCheckNumber());
  std::vector<PayEntry> good = printAndReprint(run, run.FirstCheck, run.FirstCheck + 10);
  ASSERT_EQ(good.size(), 1u);
  ASSERT_EQ(run.PayQueue.size(), 1u);
  const std::string first = good[0].checkNo, again = run.PayQueue[0].checkNo;
  EXPECT_NE(first, again) << "the reprinted check has a new number";
  std::vector<PayEntry> printed = good;
  printed.insert(printed.end(), run.PayQueue.begin(), run.PayQueue.end());
  RunCompletion done = completeCheckRun(run, printed, false);
  ASSERT_TRUE(done.posted) << done.problem;
  // the checks' own payments, by check and job
  std::map<std::tuple<uint32_t, std::string, std::string>, long long> expected;
  for (const auto& p : all<APInvPmtRecord>("APInvPmt"))
    if (!rt::clip(p.JobID.str()).empty())
      expected[{1, rt::clip(p.CheckNo.str()), rt::clip(p.JobID.str())}] += money(p.AmountPaid.value()) + money(p.RetentionPaid.value());
  std::map<std::tuple<uint32_t, std::string, std::string>, long long> got;
  for (const auto& [k, v] : waivers()) got[{std::get<0>(k), rt::clip(std::get<1>(k)), rt::clip(std::get<2>(k))}] += v;
  EXPECT_EQ(got, expected);
  long long total = 0;
  for (const auto& [k, v] : got) total += v;
  EXPECT_EQ(total, 52500) << "every payment once";
  for (const auto& [k, v] : got) EXPECT_TRUE(std::get<1>(k) == first || std::get<1>(k) == again) << std::get<1>(k);
}

// A hand payment selected through the payment rules and posted with the run gets the waiver of its
// hand-written check, for the job it paid; the run's printed check keeps its own.
TEST_F(LienWaivers, AHandPaymentPostedWithTheRunGetsItsWaiver) {
  vendor(1, [](APVendorRecord& v) { v.PrintLienWaiver = 1; });
  const uint32_t id = posted({.vendor = 1}, {{30000, "J2"}, {500}});
  pay::PayValues hand;
  hand.kind = pay::HandCheck;
  hand.handCheckNumber = "4711";
  hand.handCheckDate = kToday - 5;   // a hand check's own date, not the run's
  hand.handCheckAccount = "1000";
  script.answers = {1};
  pay::Selected s = pay::selectInvoice(script, id, hand);
  ASSERT_TRUE(s.done) << s.problem;
  selected({.vendor = 1}, {{1200, "J1"}});
  RunCompletion done = run();
  EXPECT_TRUE(done.lienWaiverVendors);
  std::map<std::pair<std::string, std::string>, long long> got;
  for (const auto& [k, v] : waivers()) got[{rt::clip(std::get<1>(k)), rt::clip(std::get<2>(k))}] += v;
  EXPECT_EQ(got.count({"4711", "J2"}), 1u) << "the hand check's waiver";
  EXPECT_EQ((got[{"4711", "J2"}]), 30000);
  EXPECT_EQ(got.count({"4711", ""}), 0u) << "the line without a job makes none";
  long long printedCheck = 0;
  for (const auto& [k, v] : got)
    if (k.first != "4711") printedCheck += v;
  EXPECT_EQ(printedCheck, 1200);
  for (const auto& w : all<APLienRecord>("APLien"))
    EXPECT_EQ(w.CheckDate == kToday - 5, rt::clip(w.CheckNumber.str()) == "4711")
        << w.CheckNumber.str() << ": the hand check's waiver is dated as the hand check, the printed check's as the run";
}

// The releases' money with the company's currency token: the token's picture keeps an amount
// picture's digits and adds the dollar sign once; the amount text keeps its sign before the token.
TEST(LienCurrency, TokenPicturesAndAmountTexts) {
  struct Case {
    const char* picture;
    const char* mode;
    long long cents;
    const char* want;
  } cases[] = {
      {"@n-21.2", "Token", 0, "@n$-21.2"},
      {"@n$-11.2b", "Token", 0, "@n$-11.2b"},
      {"@d02", "Token", 0, "@d02"},
      {"", "Amount", 123456, "$1,234.56"},
      {"", "Amount", -1200, "-$12.00"},
      {"", "Amount", 0, "$0.00"},
      {"@n-21.2", "Other", 0, "@n-21.2"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(suite::EDITCURRENCY(rt::Decimal::fromScaled(c.cents, 2), c.picture, c.mode), c.want) << c.picture << " " << c.mode;
}

// The releases' money fields with and without the company's currency token: with it the amount
// carries the "$" of the token's picture and the label gives up its own, never both; the other
// fields print as they would without it.
TEST(LienCurrency, ReleaseMoneyFieldsTakeTheToken) {
  twkap::lien::ReleaseValues v;
  v.amountCents = v.checkAmountCents = 123456;
  v.disputedCents = -1200;
  for (auto type : {twkap::lien::ReleaseType::ConditionalProgress, twkap::lien::ReleaseType::ConditionalFinal}) {
    int money = 0;
    for (const auto& item : twkap::lien::statutoryForm(type).items) {
      if (item.kind != twkap::lien::FormItem::Field || (item.value != "{checkAmount}" && item.value != "{disputed}")) continue;
      ++money;
      const bool amount = item.value == "{checkAmount}";
      v.currencyToken = false;
      const auto [plainLabel, plainValue] = twkap::lien::fieldText(item, v);
      EXPECT_EQ(plainLabel, item.text);
      EXPECT_EQ(plainValue, amount ? "1,234.56" : "-12.00");
      v.currencyToken = true;
      const auto [label, value] = twkap::lien::fieldText(item, v);
      EXPECT_EQ(label.find('$'), std::string::npos) << label;
      EXPECT_EQ(value, amount ? "$1,234.56" : "$-12.00");
    }
    EXPECT_GE(money, 1);
  }
  // a zero amount beside the label's "$" keeps its figure whole
  v.currencyToken = false;
  v.disputedCents = 0;
  int zeros = 0;
  for (auto type : {twkap::lien::ReleaseType::ConditionalProgress, twkap::lien::ReleaseType::ConditionalFinal})
    for (const auto& item : twkap::lien::statutoryForm(type).items)
      if (item.kind == twkap::lien::FormItem::Field && item.value == "{disputed}") {
        ++zeros;
        EXPECT_EQ(twkap::lien::fieldText(item, v).second, "0.00");
      }
  EXPECT_GE(zeros, 1);
  // the token touches only the money: a name, a date or a line left blank prints as without it
  v.currencyToken = true;
  v.claimant = "Vendor 1";
  v.cutoffDate = rt::date(3, 31, 2026);
  const std::map<std::string, std::string> plain = {{"", ""}, {"{claimant}", "Vendor 1"}, {"{throughDate}", "03/31/2026"}};
  int others = 0;
  for (auto type : twkap::lien::kReleaseOrder)
    for (const auto& item : twkap::lien::statutoryForm(type).items)
      if (item.kind == twkap::lien::FormItem::Field && plain.count(item.value)) {
        ++others;
        EXPECT_EQ(twkap::lien::fieldText(item, v), std::make_pair(item.text, plain.at(item.value))) << item.text;
      }
  EXPECT_GE(others, 1);
}

}  // namespace
