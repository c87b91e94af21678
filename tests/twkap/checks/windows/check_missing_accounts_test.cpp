// A check run whose payments would post entries naming no ledger account says which, and why,
// with the run's other checks of what it needs, before anything prints: No prints and posts
// nothing, Yes prints the run and posts those entries to the Missing Accounts account.
#include "test_layout.h"
#include "twkap/checks/windows/check_windows.h"
#include "window_fixture.h"

namespace checks_test {
namespace {

using RunMissingAccounts = CheckWindows;

TEST_F(RunMissingAccounts, TheRunNamesTheEntriesWithoutAnAccountBeforeAnythingPrints) {
  TestLayouts layouts;
  selected({.discount = 2000, .discountExpires = kToday + 5}, {{40000}});
  openingBalances();
  update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& s) {
    s.DiscountsTakenAccount = "";   // blanked after the invoice was selected with its discount
    s.MissingAccountsAccount = "6000";
  });
  auto tellsFirst = [&] {
    for (const auto& m : drv.shown())
      if (m.find("These entries name no ledger account") != std::string::npos) return m;
    return std::string();
  };
  // No: nothing prints (no paper is asked for), nothing is numbered or posted, the window stays.
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    drv.answer(2);
    s.press("?OKBUTTON");
    EXPECT_EQ(s.title(), "Check Printing") << "nothing printed: the window stays";
    s.press("?CANCELBUTTON");
  });
  CheckOptions();
  const std::string told = tellsFirst();
  EXPECT_NE(told.find("Accounts Missing"), std::string::npos) << told;
  // the discount alone: the payable paid off and the bank drawn on name their accounts
  EXPECT_NE(told.find("These entries name no ledger account ($20.00 in all):"), std::string::npos) << told;
  EXPECT_NE(told.find("The payment of invoice "), std::string::npos) << told;
  EXPECT_NE(told.find("$20.00 credit: the discount taken: the \"Discounts taken\" account on the Ledger Accounts tab of Company "
                      "Settings is blank"),
            std::string::npos)
      << told;
  EXPECT_NE(told.find("No: nothing is printed or posted."), std::string::npos) << told;
  for (const auto& p : payments()) {
    EXPECT_EQ(p.Posted, 0);
    EXPECT_EQ(p.CheckNo.str(), "");
  }
  EXPECT_TRUE(all<APCHistRecord>("APCHist").empty());
  EXPECT_EQ(nextCheckNumber(), 1001);

  // Yes: the run prints and posts, the discount to Missing Accounts, and says so.
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    drv.answer(1);   // "Accounts Missing": Yes
    drv.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?CONTINUE"); });
    drv.onOpen("Switch to Plain Paper!", [](ui::Screen& p) { p.press("?CONTINUE"); });
    drv.answer(1);   // "1 check(s) posted ..."
    s.press("?OKBUTTON");
  });
  CheckOptions();
  EXPECT_EQ(postedCheckNumbers(), (std::set<std::string>{"1001"}));
  long long missing = 0;
  for (const auto& g : all<GLTransRecord>("GLTrans"))
    if (g.Account.str() == "6000" && g.JournalNo == lastPosting().journalNo)
      missing += g.DebitCredit.str() == "D" ? cents(g.Amount) : -cents(g.Amount);
  EXPECT_EQ(missing, -2000) << "the discount taken, credited to Missing Accounts";
  bool said = false;
  for (const auto& m : drv.shown()) said |= m.find("$20.00 named no account and went to the Missing Accounts account 6000") != std::string::npos;
  EXPECT_TRUE(said) << ::testing::PrintToString(drv.shown());
  for (const auto& p : ledgerProblems()) ADD_FAILURE() << p;
}

}  // namespace
}  // namespace checks_test
