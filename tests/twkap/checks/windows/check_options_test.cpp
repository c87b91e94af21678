// The "Check Printing" window around the run: the printer set-up of its paper dialogs, the
// checking account's balance and the overdraft warning, the fiscal-period list, the training video
// and the posting advice to the company's other users.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "rt/ini.h"
#include "sql_check.h"
#include "test_layout.h"
#include "twkap/checks/windows/check_windows.h"
#include "twkap/posting/posting_services.h"
#include "twkap/setup/setup_rules.h"
#include "twkap/setup/windows/setup_forms.h"
#include "twkap/shared/company_settings.h"
#include "twkap/shared/presence.h"
#include "twkap/shared/windows/fiscal_period_list.h"
#include "ui/browse.h"
#include "ui/services.h"
#include "window_fixture.h"

namespace checks_test {
namespace {

class Options : public CheckWindows {
 protected:
  // The checking account's balance as the check printing window shows it on opening.
  std::string shownBalance() {
    std::string text;
    drv.onOpen("Check Printing", [&](ui::Screen& s) {
      text = s.text("?ACCOUNTBALANCE");
      s.press("?CANCELBUTTON");
    });
    CheckOptions();
    return text;
  }
  void SetUp() override {
    CheckWindows::SetUp();
    ui::setCurrentPrinter("");
    AdvisePosting = 0;
  }
  void TearDown() override {
    ui::setCurrentPrinter("");
    AdvisePosting = 0;
    CheckWindows::TearDown();
  }
  void balanceRight(const char* user, uint8_t right) {
    update<UserFileRecord>("UserFile", [user](UserFileRecord& u) { return u.UserID.str() == user; },
                           [right](UserFileRecord& u) { u.SeeCheckingBalance = right; });
  }
  static void balance(const char* account, int period, long long cents) {
    GLBalRecord b;
    b.Account = account;
    b.FiscalPeriod = rt::Decimal(period);
    b.Balance = rt::Decimal::fromScaled(cents, 2);
    put("GLBal", b);
  }
  static NetUserRecord netRow(const std::string& user) {
    for (const auto& r : all<NetUserRecord>("NetUser"))
      if (r.UserID.str() == user) return r;
    return {};
  }
  static std::string postingAlert() {
    return rt::getIni((std::filesystem::path(ControlPath.str()) / "NetNotify.ini").string(), CompanyID.str(), "Posting Alert", "");
  }
};

TEST_F(Options, PrintSetupChoosesThePrinterOfThePaperDialogs) {
  TestLayouts layouts;
  selected({.vendor = 1}, {{40000}});
  selected({.vendor = 2}, {{1000}}, pay::Eft);
  update<GLBankRecord>("GLBank", [](GLBankRecord& b) { return b.Account.str() == "1000"; },
                       [](GLBankRecord& b) { b.BankLine1 = "First Quarry Bank"; });
  openingBalances();
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    // The check and the EFT payment show their pictures in the list of checks.
    const auto rows = s.browse("?LIST1").rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].cells[4].icon, 1);
    EXPECT_EQ(rows[1].cells[4].icon, 2);
    drv.onOpen("Switch to Check Stock!", [&](ui::Screen& p) {
      EXPECT_EQ(p.text("?TEXT3"), "Press the Print Setup button and switch to another printer which has blank checks.");
      drv.answerPrinter("");              // cancelled: the printer stays
      p.press("?BUTTON1");
      EXPECT_EQ(ui::currentPrinter(), "");
      drv.answerPrinter("Check Laser");
      p.press("?BUTTON1");
      EXPECT_EQ(ui::currentPrinter(), "Check Laser");
      p.press("?CONTINUE");
    });
    drv.onOpen("Electronic Funds Transfer Vouchers", [&](ui::Screen& v) {
      EXPECT_EQ(v.text("?TEXT3"), "Press the Print Setup button and switch to another printer which has plain paper for reports.");
      drv.answerPrinter("Office Plain");
      v.press("?BUTTON1");
      // The close box closes as Continue does: blank paper needs a number first.
      v.choose("?VOUCHERPAPER", 2);
      v.type("?VOUCHERNUMBER", "0");
      v.close();
      EXPECT_EQ(v.title(), "Electronic Funds Transfer Vouchers");
      v.choose("?VOUCHERPAPER", 1);
      v.close();
    });
    drv.onOpen("Switch to Plain Paper!", [&](ui::Screen& p) {
      EXPECT_EQ(ui::currentPrinter(), "Office Plain");
      EXPECT_EQ(p.text("?TEXT3"), "Press the Print Setup button and switch to another printer which has plain paper for reports.");
      drv.answer(1);   // "2 check(s) posted in journal ..."
      p.press("?CONTINUE");
    });
    // The paper dialogs belong to real checks: a preview asks for no check stock.
    s.press("?OKBUTTON");
  });
  CheckOptions();
  EXPECT_TRUE(wasShown("posted in journal"));   // the vouchers printed after the checks
  int setups = 0;
  for (const auto& m : drv.shown()) setups += m == "printer|Print Setup";
  EXPECT_EQ(setups, 3);
}

TEST_F(Options, TheBalanceIsShownOnlyWithTheRightAndWarnsOfAnOverdraft) {
  TestLayouts layouts;
  selected({.vendor = 1}, {{40000}});
  selected({.vendor = 2}, {{25000}});
  openingBalances();
  balance("1000", 2, 99999999);   // last year
  balance("1000", 1, 50000);   // the latest period, this year: 500.00 against checks of 650.00
  balance("1010", 1, 100000000);
  // Without the right: no balance and no warning.
  balanceRight("ANN", 0);
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    EXPECT_TRUE(s.hidden("?ACCOUNTBALANCE"));
    s.press("?CANCELBUTTON");
  });
  CheckOptions();
  balanceRight("ANN", 1);
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    EXPECT_FALSE(s.hidden("?ACCOUNTBALANCE"));
    EXPECT_NE(s.text("?ACCOUNTBALANCE").find("500.00"), std::string::npos) << s.text("?ACCOUNTBALANCE");
    drv.answer(2);   // "Overdraft Warning": No
    s.press("?OKBUTTON");
    // Another account shows its own balance; an account without one shows nothing owed.
    s.type("?ACCOUNTFIELD", "1010");
    EXPECT_NE(s.text("?ACCOUNTBALANCE").find("1,000,000.00"), std::string::npos) << s.text("?ACCOUNTBALANCE");
    s.type("?ACCOUNTFIELD", "5000");
    EXPECT_NE(s.text("?ACCOUNTBALANCE").find("0.00"), std::string::npos) << s.text("?ACCOUNTBALANCE");
    s.press("?CANCELBUTTON");
  });
  CheckOptions();
  EXPECT_TRUE(wasShown("Overdraft Warning|You have selected to print checks totaling $650.00;|however, your account balance is only "
                       "$500.00.|Do you wish to continue with the check run?"));
  for (const auto& p : payments()) EXPECT_EQ(p.Posted, 0);
  // Yes goes on with the run.
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    drv.answer(1);   // "Overdraft Warning": Yes
    printAndPost(s);
  });
  CheckOptions();
  for (const auto& p : payments()) EXPECT_EQ(p.Posted, 1);
}

// A run that takes the balance to nothing is no overdraft: nothing is asked.
TEST_F(Options, ARunOfTheWholeBalanceIsNoOverdraft) {
  TestLayouts layouts;
  selected({.vendor = 1}, {{40000}});
  selected({.vendor = 2}, {{25000}});
  openingBalances();
  balance("1000", 2, 99999999);   // last year
  balance("1000", 1, 65000);      // the latest period: as much as the checks
  balanceRight("ANN", 1);
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    drv.onOpen("Switch to Check Stock!", [&](ui::Screen& p) {
      drv.answer(1);   // cancel the run: Yes
      p.press("?CANCEL");
    });
    s.press("?OKBUTTON");
    s.press("?CANCELBUTTON");
  });
  CheckOptions();
  EXPECT_FALSE(wasShown("Overdraft Warning"));
  const auto titles = drv.opened();
  EXPECT_NE(std::find(titles.begin(), titles.end(), std::string("Switch to Check Stock!")), titles.end()) << "the run went on";
}

// A run of a billion and more against a smaller balance names both amounts in full.
TEST_F(Options, TheOverdraftWarningNamesARunOfABillionInFull) {
  TestLayouts layouts;
  selected({.vendor = 1}, {{99'999'999'999LL}});
  selected({.vendor = 2}, {{1}});
  openingBalances();
  balance("1000", 2, 99999999);   // last year's
  balance("1000", 1, 50000);
  balanceRight("ANN", 1);
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    drv.answer(2);   // "Overdraft Warning": No
    s.press("?OKBUTTON");
    s.press("?CANCELBUTTON");
  });
  CheckOptions();
  EXPECT_TRUE(wasShown("Overdraft Warning|You have selected to print checks totaling $1,000,000,000.00;|however, your account "
                       "balance is only $500.00.|Do you wish to continue with the check run?"))
      << ::testing::PrintToString(drv.shown());
}

// The balance shown is the ledger's: a run posted from the account, and the void of one of its checks,
// move it, and the window opened again shows it moved.
TEST_F(Options, TheCurrentBalanceFollowsTheChecksPostedAndVoided) {
  TestLayouts layouts;
  selected({.vendor = 1}, {{40000}});
  selected({.vendor = 2}, {{25000}});
  openingBalances();
  balance("1000", 2, 99999999);   // last year: a posting of this year leaves it
  balance("1000", 1, 100000);
  balanceRight("ANN", 1);
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    EXPECT_NE(s.text("?ACCOUNTBALANCE").find("1,000.00"), std::string::npos) << s.text("?ACCOUNTBALANCE");
    printAndPost(s);
  });
  CheckOptions();
  EXPECT_NE(shownBalance().find("350.00"), std::string::npos) << "1,000.00 less the checks of 650.00";
  std::string why;
  for (const auto& c : pay::voidableChecks(2)) ASSERT_TRUE(pay::queueCheckVoid(c, &why)) << why;
  ASSERT_TRUE(pay::postCheckVoids(script, 0).posted);
  EXPECT_NE(shownBalance().find("600.00"), std::string::npos) << "the void of 250.00 put back";
  for (const auto& b : all<GLBalRecord>("GLBal"))
    if (b.Account.str() == "1000" && b.FiscalPeriod.value() == rt::Decimal(2)) {
      EXPECT_EQ(cents(b.Balance), 99999999);
    }
}

// A company made in the program has no balance records until its first posting: the run's posting
// makes the checking account's balance of the period it posts to, and the
// window shows it moved; a later run moves it on.
TEST_F(Options, TheCurrentBalanceMovesOnACompanyThatHadNoBalances) {
  TestLayouts layouts;
  selected({.vendor = 1}, {{40000}});
  openingBalances();
  for (const auto& b : all<GLBalRecord>("GLBal")) ASSERT_NE(b.Account.str(), "1000") << "no balance of the checking account yet";
  balanceRight("ANN", 1);
  auto run = [&](bool enter) {
    drv.onOpen("Check Printing", [&, enter](ui::Screen& s) {
      if (enter) {
        drv.answerEnter();   // "Overdraft Warning": its default, Yes
      } else {
        drv.answer(1);   // "Overdraft Warning": Yes (the account holds nothing yet)
      }
      printAndPost(s);
    });
    CheckOptions();
  };
  run(false);
  EXPECT_TRUE(wasShown("Overdraft Warning|You have selected to print checks totaling $400.00;|however, your account balance is only "
                       "$0.00.|"))
      << ::testing::PrintToString(drv.shown());
  EXPECT_NE(shownBalance().find("-400.00"), std::string::npos) << "the check of 400.00 taken from nothing";
  int rows = 0;
  for (const auto& b : all<GLBalRecord>("GLBal"))
    if (b.Account.str() == "1000") {
      ++rows;
      EXPECT_EQ(cents(b.Balance), -40000);
    }
  EXPECT_EQ(rows, 1) << "one balance, of the period posted to";
  for (const auto& b : all<GLBalRecord>("GLBal")) {
    EXPECT_EQ(b.Account.str(), "1000") << "only the checking account is given a balance it had not";
  }
  selected({.vendor = 2}, {{25000}});
  run(true);
  EXPECT_TRUE(wasShown("Overdraft Warning|You have selected to print checks totaling $250.00;|however, your account balance is only "
                       "-$400.00.|"))
      << "the sign before the dollar sign: " << ::testing::PrintToString(drv.shown());
  EXPECT_NE(shownBalance().find("-650.00"), std::string::npos) << "the next run moves it on";
}

// A balance the posting makes for a period holds the ledger of that period and of the earlier ones
// only: after a run posted to next year (period 2, dated and opened in Setup), a run posted to this
// year gives the checking account this year's balance of its own check, and moves next year's on by it.
TEST_F(Options, ABalanceMadeForAnEarlierPeriodHoldsNoLaterLedger) {
  TestLayouts layouts;
  selected({.vendor = 1}, {{40000}});
  openingBalances();
  balanceRight("ANN", 1);
  twkap::setup::setSetupRight([](const std::string&) { return true; });
  drv.onOpen("Fiscal Periods", [&](ui::Screen& s) {
    const auto rows = s.rows("?Browse:1");
    for (std::size_t r = 0; r < rows.size(); ++r)
      if (rows[r][0] == "2") s.select("?Browse:1", int(r) + 1);
    drv.onOpen("Changing a Fiscal Period", [&](ui::Screen& f) {
      f.type("?GLF:StartDate", "1/01/2027");   // next year, after period 1
      f.type("?GLF:EndDate", "12/31/2027");
      f.choose("?GLF:Status", "Open");
      f.press("?OK");
    });
    s.press("?Change");
    s.press("?Close");
  });
  twkap::FiscalPeriods();
  twkap::setup::setSetupRight(nullptr);
  auto run = [&](int period) {
    drv.onOpen("Check Printing", [&, period](ui::Screen& s) {
      if (s.text("?POSTINGFP") != std::to_string(period)) {
        drv.answerMenu(period);
        drv.answer(2);   // "Future Fiscal Period": the current period stays
        s.press("?CALLLOOKUP:2");
      }
      ASSERT_EQ(s.text("?POSTINGFP"), std::to_string(period));
      if (period == 2) drv.answer(1);   // "Date - Fiscal Period Mismatch": proceed
      drv.answer(1);                     // "Overdraft Warning": Yes
      printAndPost(s);
    });
    CheckOptions();
  };
  run(2);
  selected({.vendor = 2}, {{25000}});
  run(1);
  cycle_test::Sql sql(path());
  std::map<long long, long long> held;
  for (int period : {1, 2})
    held[period] = sql.number("SELECT COALESCE(SUM(\"Balance\"), 0) FROM \"GLBal\" WHERE "
                              "\"Account\" = '1000' AND \"FiscalPeriod\" = " + std::to_string(period));
  EXPECT_EQ(held, (std::map<long long, long long>{{1, -25000}, {2, -65000}}))
      << "this year's balance is its own check of 250.00; next year's moves on by it";
}

// An account typed that is not on file opens the account list placed on what was typed: the account
// chosen there is taken, with its own balance; the list closed leaves the window open. An account
// emptied leaves the numbers as they were. The list opens from its button and from F2 too.
TEST_F(Options, AnAccountTypedThatIsNotOnFileOpensTheAccountList) {
  selected({.vendor = 1}, {{40000}});
  balanceRight("ANN", 1);
  balance("1010", 1, 100000000);
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    s.type("?ACCOUNTFIELD", "");
    EXPECT_EQ(s.text("?FIRSTCHECK"), "1001") << "no account: the numbers stay";
    bool closed = false, chosen = false;
    drv.onOpen("Select a General Ledger Account", [&](ui::Screen& l) {
      closed = true;
      l.close();
    });
    s.type("?ACCOUNTFIELD", "9");
    EXPECT_TRUE(closed) << "9 is no account: the list opens";
    EXPECT_EQ(s.title(), "Check Printing");
    EXPECT_EQ(s.text("?FIRSTCHECK"), "1001") << "the list closed: the numbers stay";
    drv.onOpen("Select a General Ledger Account", [&](ui::Screen& l) {
      chosen = true;
      const auto rows = l.rows("?Browse:1");
      for (std::size_t r = 0; r < rows.size(); ++r)
        if (rows[r][0] == "1010") l.select("?Browse:1", int(r) + 1);
      l.press("?Select");
    });
    s.type("?ACCOUNTFIELD", "101");
    EXPECT_TRUE(chosen) << "101 is no account: the list opens";
    EXPECT_EQ(s.text("?ACCOUNTFIELD"), "1010");
    EXPECT_NE(s.text("?ACCOUNTBALANCE").find("1,000,000.00"), std::string::npos) << s.text("?ACCOUNTBALANCE");
    // the list from its button takes the account chosen; from F2, closed, it keeps the account and
    // opens no period list
    drv.onOpen("Select a General Ledger Account", [&](ui::Screen& l) {
      const auto rows = l.rows("?Browse:1");
      for (std::size_t r = 0; r < rows.size(); ++r)
        if (rows[r][0] == "1000") l.select("?Browse:1", int(r) + 1);
      l.press("?Select");
    });
    s.press("?CALLLOOKUP");
    EXPECT_EQ(s.text("?ACCOUNTFIELD"), "1000");
    bool f2 = false;
    drv.onOpen("Select a General Ledger Account", [&](ui::Screen& l) {
      f2 = true;
      l.close();
    });
    const std::size_t before = drv.shown().size();
    s.key("?ACCOUNTFIELD", ui::F2Key);
    EXPECT_TRUE(f2);
    EXPECT_EQ(s.text("?ACCOUNTFIELD"), "1000");
    for (std::size_t i = before; i < drv.shown().size(); ++i) EXPECT_NE(drv.shown()[i].rfind("popup|", 0), 0u) << drv.shown()[i];
    s.press("?CANCELBUTTON");
  });
  CheckOptions();
}

TEST_F(Options, ThePostingPeriodIsChosenFromTheFiscalPeriodList) {
  selected({.vendor = 1}, {{40000}});
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    EXPECT_EQ(s.text("?POSTINGFP"), "1");
    drv.answerMenu(2);   // "2  ... (CLOSED)"
    s.press("?CALLLOOKUP:2");
    EXPECT_EQ(s.text("?POSTINGFP"), "2");
    const std::string closed = s.text("?POSTINGFPDESC");
    EXPECT_TRUE(closed.size() >= 9 && closed.compare(closed.size() - 9, 9, " (CLOSED)") == 0) << closed;
    drv.answerMenu(1);
    s.key("?POSTINGFP", ui::F2Key);
    EXPECT_EQ(s.text("?POSTINGFP"), "1");
    EXPECT_EQ(s.text("?POSTINGFPDESC").find("("), std::string::npos) << "an open period shows its description alone";
    drv.answerMenu(0);   // dismissed: the period stays
    s.press("?CALLLOOKUP:2");
    EXPECT_EQ(s.text("?POSTINGFP"), "1");
    s.press("?CANCELBUTTON");
  });
  CheckOptions();
  bool listed = false;
  for (const auto& m : drv.shown()) listed |= m.rfind("popup|1  ", 0) == 0 && m.find("|2  ") != std::string::npos && m.find("(CLOSED)") != std::string::npos;
  EXPECT_TRUE(listed);
  EXPECT_EQ(fiscalPeriodBounds().first, 1);
  EXPECT_EQ(fiscalPeriodBounds().last, 2);
}

// A period locked in Setup, Fiscal Periods is named so in the check window and in its period list.
TEST_F(Options, APeriodLockedInItsFormIsShownLocked) {
  twkap::setup::setSetupRight([](const std::string&) { return true; });
  drv.onOpen("Fiscal Periods", [&](ui::Screen& s) {
    const auto rows = s.rows("?Browse:1");
    for (std::size_t r = 0; r < rows.size(); ++r)
      if (rows[r][0] == "2") s.select("?Browse:1", int(r) + 1);
    drv.onOpen("Changing a Fiscal Period", [&](ui::Screen& f) {
      f.type("?GLF:StartDate", "1/01/2027");   // the fixture's period 2 lies before period 1
      f.type("?GLF:EndDate", "12/31/2027");
      f.choose("?GLF:Status", "Locked");
      f.press("?OK");
    });
    s.press("?Change");
    EXPECT_EQ(s.cell("?Browse:1", s.browse("?Browse:1").selected(), 6), "Locked");
    s.press("?Close");
  });
  twkap::FiscalPeriods();
  twkap::setup::setSetupRight(nullptr);
  int locked = 0;
  for (const auto& p : all<GLFiscalRecord>("GLFiscal")) locked += p.Status.str() == "L";
  EXPECT_EQ(locked, 1);
  selected({.vendor = 1}, {{40000}});
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    drv.answerMenu(2);
    s.press("?CALLLOOKUP:2");
    EXPECT_EQ(s.text("?POSTINGFP"), "2");
    const std::string shown = s.text("?POSTINGFPDESC");
    EXPECT_TRUE(shown.size() >= 9 && shown.compare(shown.size() - 9, 9, " (LOCKED)") == 0) << shown;
    s.press("?CANCELBUTTON");
  });
  CheckOptions();
  bool listed = false;
  for (const auto& m : drv.shown()) listed |= m.rfind("popup|1  ", 0) == 0 && m.find("(LOCKED)") != std::string::npos;
  EXPECT_TRUE(listed);
}

// "Backup Data Files" copies the company and says where the copy is.
TEST_F(Options, BackupDataFilesSaysWhereItWroteTheCopy) {
  std::string told;
  const auto before = rt::setPresenter([&](const rt::Message& m) {
    if (m.title == "Backup") told = m.text;
    return m.defaultButton;
  });
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    s.press("?BACKUP");
    s.press("?CANCELBUTTON");
  });
  CheckOptions();
  rt::setPresenter(before);
  if (db::Database::current()->isServer()) {   // a server keeps its own backups: the program says so
    EXPECT_EQ(told, twkap::kServerBackupText);
    return;
  }
  const std::string lead = "The data files were backed up to|";
  ASSERT_EQ(told.rfind(lead, 0), 0u) << told;
  const std::filesystem::path copy = told.substr(lead.size());
  EXPECT_TRUE(std::filesystem::is_regular_file(copy)) << copy;
  EXPECT_EQ(copy.parent_path().filename(), "backups");
}

// A backup that cannot be made says why, and never that the data were backed up (the copy made
// before it is not named again).
TEST_F(Options, ABackupThatFailsSaysWhyAndNeverThatItWasMade) {
  if (db::Database::current()->isServer()) GTEST_SKIP() << "a server keeps its own backups";
  std::vector<std::string> told;
  const auto before = rt::setPresenter([&](const rt::Message& m) {
    if (m.title == "Backup") told.push_back(m.text);
    return m.defaultButton;
  });
  const std::filesystem::path backups = std::filesystem::path(path()).parent_path() / "backups";
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    s.press("?BACKUP");   // made
    std::filesystem::remove_all(backups);
    std::ofstream(backups) << "not a folder";
    s.press("?BACKUP");   // cannot be made
    s.press("?CANCELBUTTON");
  });
  CheckOptions();
  rt::setPresenter(before);
  ASSERT_EQ(told.size(), 2u) << ::testing::PrintToString(told);
  EXPECT_EQ(told[0].rfind("The data files were backed up to|", 0), 0u) << told[0];
  EXPECT_EQ(told[1].rfind("The data could not be backed up: ", 0), 0u) << told[1];
}

TEST_F(Options, TheTrainingVideoOfTheCheckRunPlays) {
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    drv.answer(1);
    s.press("?TRAINING");
    s.press("?CANCELBUTTON");
  });
  CheckOptions();
  EXPECT_TRUE(wasShown("The training video \"APChecks\" is not installed."));
}

TEST_F(Options, PostingAdviceTellsTheOtherUsersAndIsTakenBackOnClosing) {
  NetUserRecord bob;
  bob.UserID = "BOB";
  bob.CompanyID = CompanyID.str();
  put("NetUser", bob);
  NetUserRecord elsewhere = bob;
  elsewhere.UserID = "NOP";
  elsewhere.CompanyID = "C2";
  put("NetUser", elsewhere);
  db::Database bobs;   // BOB at work at another workstation: advice alone asks no one's clearance
  ASSERT_EQ(bobs.Open(path()), db::Level::Benign);
  ASSERT_EQ(bobs.HoldPresence(userPresenceMark("BOB", CompanyID.str())), db::Level::Benign);
  selected({.vendor = 1}, {{40000}});
  AdvisePosting = 0;   // without advice nobody is told
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    EXPECT_EQ(netRow("BOB").AdviceNotice, 0);
    EXPECT_NE(postingAlert(), "1");
    s.press("?CANCELBUTTON");
  });
  CheckOptions();
  AdvisePosting = 1;
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    EXPECT_EQ(netRow("ANN").Status, 1);
    EXPECT_EQ(netRow("ANN").Activity.str(), "posting A/P Checks");
    EXPECT_EQ(netRow("BOB").AdviceNotice, 1);
    EXPECT_EQ(netRow("NOP").AdviceNotice, 0);   // another company's user
    EXPECT_EQ(postingAlert(), "1");
    s.press("?CANCELBUTTON");
  });
  update<NetUserRecord>("NetUser", [](NetUserRecord& r) { return r.UserID.str() == "BOB"; }, [](NetUserRecord& r) { r.AdviceReply = 1; });
  CheckOptions();
  EXPECT_EQ(netRow("ANN").Status, 0);
  EXPECT_EQ(netRow("ANN").Activity.str(), "");
  EXPECT_EQ(netRow("BOB").AdviceReply, 0);
  EXPECT_EQ(postingAlert(), "0");
  for (const auto& m : shown) EXPECT_NE(m.title, "Posting Clearance") << m.text;
  // A company without a folder for the suite's notices has no posting alert to give or take back:
  // nothing is written in the folder the program was started in.
  const std::string control = ControlPath.str();
  const std::filesystem::path started = std::filesystem::current_path(),
                              startedHere = std::filesystem::path(path()).parent_path() / "started-here";
  std::filesystem::create_directories(startedHere);
  std::filesystem::current_path(startedHere);
  ControlPath = "";
  drv.onOpen("Check Printing", [&](ui::Screen& s) { s.press("?CANCELBUTTON"); });
  CheckOptions();
  ControlPath = control;
  std::filesystem::current_path(started);
  for (const auto& e : std::filesystem::directory_iterator(startedHere)) ADD_FAILURE() << "written: " << e.path().filename();
}

// Once a run starts, the advice has done its work: "Posting Alert" goes back to "0" and the own
// row says the run is under way (status 2) until the window closes.
TEST_F(Options, ARunStartedTakesThePostingAlertBackAndMarksItsRowAtWork) {
  TestLayouts layouts;
  selected({.vendor = 1}, {{40000}});
  openingBalances();
  AdvisePosting = 1;
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    EXPECT_EQ(postingAlert(), "1");
    drv.onOpen("Switch to Check Stock!", [&](ui::Screen& p) {
      EXPECT_EQ(postingAlert(), "0");
      EXPECT_EQ(netRow("ANN").Status, 2);
      EXPECT_EQ(netRow("ANN").Activity.str(), "posting A/P Checks");
      drv.answer(1);   // "Do you really want to cancel the check run?" Yes
      p.press("?CANCEL");
    });
    s.press("?OKBUTTON");
    s.press("?CANCELBUTTON");
  });
  CheckOptions();
  EXPECT_EQ(netRow("ANN").Status, 0);
  EXPECT_EQ(postingAlert(), "0");
  for (const auto& p : payments()) EXPECT_EQ(p.Posted, 0);
}

TEST_F(Options, ARefusedClearanceClosesTheWindowAtOnce) {
  NetUserRecord bob;
  bob.UserID = "BOB";
  bob.CompanyID = CompanyID.str();
  put("NetUser", bob);
  db::Database bobs;   // BOB at work at another workstation
  ASSERT_EQ(bobs.Open(path()), db::Level::Benign);
  ASSERT_EQ(bobs.HoldPresence(userPresenceMark("BOB", CompanyID.str())), db::Level::Benign);
  selected({.vendor = 1}, {{40000}});
  AdvisePosting = 2;
  bool opened = false;
  // "Posting Clearance" answers its default, No.
  NetUserRecord asking;   // the own row while the clearance is asked for
  drv.onOpen("Check Printing", [&](ui::Screen&) {
    opened = true;
    asking = netRow("ANN");
  });
  CheckOptions();
  EXPECT_TRUE(opened);
  EXPECT_EQ(asking.Status, 9);
  EXPECT_EQ(asking.Activity.str(), "posting A/P Checks");
  bool asked = false;
  for (const auto& m : shown) asked |= m.title == "Posting Clearance";
  EXPECT_TRUE(asked);
  for (const auto& p : payments()) EXPECT_EQ(p.Posted, 0);   // the grouped checks are released
  EXPECT_EQ(netRow("ANN").Status, 0);
  EXPECT_EQ(netRow("ANN").Activity.str(), "");
  EXPECT_FALSE(PostingProtocol::lockHolder().has_value());
}

TEST_F(Options, WithoutJobCostTheJobOptionsAreHidden) {
  selected({.vendor = 1}, {{40000}});
  for (uint8_t generic : {0, 1}) {
    // The subcontract summary starts as the company's default; without job cost the company keeps no jobs.
    update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [&](SystemsRecord& s) {
      s.SubSummaryDefault = generic ? 0 : 1;
      s.NoJobCost = generic;
    });
    twkap::applyCompanyModes();
    drv.onOpen("Check Printing", [&](ui::Screen& s) {
      for (const char* eq : {"?SEPARATECHECKSBYJOB", "?SEPARATECHECKSBYSUB", "?INCLUDEJOBINFO"})
        EXPECT_EQ(s.hidden(eq), generic == 1) << eq;
      EXPECT_EQ(s.control("?SEPARATECHECKSBYSUB").value(), generic ? "0" : "1");
      // The check date from the calendar.
      drv.answerDate(rt::date(3, 15, 2026));
      s.press("?POPCALENDAR:2");
      EXPECT_EQ(s.text("?CHECKDATE"), "3/15/2026");
      s.press("?CANCELBUTTON");
    });
    CheckOptions();
  }
  update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [&](SystemsRecord& s) { s.NoJobCost = 0; });
  twkap::applyCompanyModes();
}

TEST_F(Options, IndividualReprintsAreChosenByDoubleClick) {
  TestLayouts layouts;
  update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& s) { s.ConfirmPrinting = 1; });
  for (uint32_t v : {1u, 2u, 3u}) selected({.vendor = v}, {{10000 * v}});
  openingBalances();
  // Reprint Now without a check to reprint, or without the next blank form, is said and the window stays.
  auto refused = [&](ui::Screen& r, const char* why) {
    drv.answer(1);
    r.press("?REPRINT");
    EXPECT_EQ(r.title(), "Reprint Checks") << why;
    ASSERT_FALSE(drv.shown().empty());
    EXPECT_EQ(drv.shown().back().rfind("message|Cannot Continue|In order to reprint individual checks, you must move one or more of the "
                                       "printed checks into the 'Reprint the Following Checks' box and specify the number of the next "
                                       "available check in the printer.",
                                       0),
              0u)
        << why << ": " << drv.shown().back();
  };
  printWithReprint([&](ui::Screen& r) {
    r.choose("?REPRINTTYPE", 2);   // "&Individual Checks"
    r.doubleClick("?LIST1", 2);    // check 1002 to the reprint list
    EXPECT_EQ(r.rows("?LIST1").size(), 2u);
    ASSERT_EQ(r.rows("?LIST2").size(), 1u);
    refused(r, "no next blank form");
    r.doubleClick("?LIST2", 1);    // and back
    EXPECT_EQ(r.rows("?LIST2").size(), 0u);
    r.type("?NEXTBLANKCHECK:2", "1020");
    refused(r, "no check to reprint");
    r.doubleClick("?LIST1", 2);
    r.press("?REPRINT");
  });
  CheckOptions();
  EXPECT_EQ(postedCheckNumbers(), (std::set<std::string>{"1001", "1003", "1020"}));
}

// "Highest Check Number Needed:" from the first check 1001: the checks of the list in use, and
// its transfers only when "Include EFT in Count" is on (two transfers alone, counted, take 1001
// and 1002 from the same counter).
TEST_F(Options, TheHighestNumberNeededCountsTheChecksAndTheTransfersWhenAsked) {
  selected({.vendor = 1}, {{40000}});
  selected({.vendor = 2}, {{25000}});
  selected({.vendor = 2}, {{7000}}, pay::Eft);
  selected({.vendor = 3}, {{8000}}, pay::Eft);
  struct Case {
    bool transfersOnly, includeEft;
    const char* highest;
  };
  const Case cases[] = {{false, false, "1002"}, {false, true, "1004"}, {true, false, "1001"}, {true, true, "1002"}};
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    ASSERT_EQ(s.text("?FIRSTCHECK"), "1001");
    ASSERT_EQ(s.rows("?LIST1").size(), 4u);
    for (const Case& c : cases) {
      if (c.transfersOnly && s.rows("?LIST2").empty()) {
        s.check("?SELECTVENDOR", true);
        for (int i = 0; i < 2; ++i) s.select("?LIST1", 3).press("?ADD");   // the transfers, listed after the checks
        ASSERT_EQ(s.rows("?LIST2").size(), 2u);
      }
      s.check("?INCLUDEEFTINCOUNT", c.includeEft);
      EXPECT_EQ(s.text("?HIGHESTNUMBER"), std::string("Highest Check Number Needed: ") + c.highest)
          << "transfers only " << c.transfersOnly << ", include EFT " << c.includeEft;
    }
    s.press("?CANCELBUTTON");
  });
  CheckOptions();
}

// Checks moved to "Vendors to Pay This Run": a change of a grouping option groups the payments
// again into the first list, and closing the window gives every listed check's payments back,
// those of the second list included.
TEST_F(Options, ChecksOfEitherListAreGroupedAgainAndGivenBackOnClosing) {
  selected({.vendor = 1}, {{40000}});
  selected({.vendor = 2}, {{25000}});
  selected({.vendor = 3}, {{1000}});
  auto marks = [&] {
    std::multiset<uint32_t> m;
    for (const auto& p : payments()) m.insert(p.Posted >= 11 ? 11 : p.Posted);
    return m;
  };
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    EXPECT_EQ(marks(), (std::multiset<uint32_t>{11, 11, 11})) << "grouped while the window is open";
    s.check("?SELECTVENDOR", true);
    s.select("?LIST1", 1).press("?ADD");
    ASSERT_EQ(s.rows("?LIST2").size(), 1u);
    s.check("?SEPARATECHECKSBYJOB", true);
    EXPECT_EQ(s.rows("?LIST2").size(), 0u);
    EXPECT_EQ(s.rows("?LIST1").size(), 3u);
    EXPECT_EQ(s.text("?TOTALCHECKS"), "Checks to be Printed: 0") << "the second list is in use";
    s.select("?LIST1", 2).press("?ADD");
    s.select("?LIST1", 1).press("?ADD");
    ASSERT_EQ(s.rows("?LIST2").size(), 2u);
    s.press("?CANCELBUTTON");
  });
  CheckOptions();
  EXPECT_EQ(marks(), (std::multiset<uint32_t>{0, 0, 0}));
}

// "Reprint Checks" shows the longest payee, the largest amount and the check number of each check
// whole and in sight in both lists, the name giving way where the list has no more room.
TEST_F(Options, TheReprintListsShowTheAmountsAndNumbersWhole) {
  TestLayouts layouts;
  update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& s) { s.ConfirmPrinting = 1; });
  update<APVendorRecord>("APVendor", [](APVendorRecord& v) { return v.VendorID == 1; },
                         [](APVendorRecord& v) { v.VendorName = "Wolverhampton Aggregate & Heavy Excavation Contractors"; });
  selected({.vendor = 1}, {{9999999999}});
  selected({.vendor = 2}, {{26415}});
  openingBalances();
  printWithReprint([&](ui::Screen& r) {
    bool whole = false;
    for (int row = 1; row <= 2; ++row) whole = whole || rt::clip(rt::left(r.cell("?LIST1", row, 3))) == "99,999,999.99";
    EXPECT_TRUE(whole) << "the largest amount whole, to the cent";
    r.choose("?REPRINTTYPE", 2);
    r.select("?LIST1", 2).press("?ADD");
    for (const char* list : {"?LIST1", "?LIST2"}) {
      ui::Browse& b = r.browse(list);
      EXPECT_TRUE(b.columnsFit()) << list << ": no sideways scrolling";
      const int padding = 2 * b.cellPadding();
      const int columns = std::string(list) == "?LIST1" ? 4 : 3;
      for (int c = 3; c <= columns; ++c)
        EXPECT_GE(b.columnWidth(c), b.textWidth(r.cell(list, 1, c)) + padding) << list << " column " << c << ": " << r.cell(list, 1, c);
    }
    r.type("?NEXTBLANKCHECK:2", "1020");
    r.press("?REPRINT");
  });
  CheckOptions();
  EXPECT_EQ(postedCheckNumbers(), (std::set<std::string>{"1001", "1020"}));
}

// "Print Job Number and Name for Job Invoices" is kept for the next opening, ticked or not; the
// window opened in a company without job cost, where it is hidden, leaves the choice as it was.
TEST_F(Options, TheJobInfoChoiceIsKeptForTheNextOpening) {
  selected({.vendor = 1}, {{40000}});
  auto withoutJobCost = [&](uint8_t generic) {
    update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [&](SystemsRecord& s) { s.NoJobCost = generic; });
    twkap::applyCompanyModes();
  };
  for (bool on : {false, true, false}) {
    drv.onOpen("Check Printing", [&](ui::Screen& s) {
      s.check("?INCLUDEJOBINFO", on);
      s.press("?CANCELBUTTON");
    });
    CheckOptions();
    withoutJobCost(1);
    drv.onOpen("Check Printing", [&](ui::Screen& s) {
      EXPECT_TRUE(s.hidden("?INCLUDEJOBINFO"));
      s.press("?CANCELBUTTON");
    });
    CheckOptions();
    withoutJobCost(0);
    drv.onOpen("Check Printing", [&](ui::Screen& s) {
      EXPECT_EQ(s.control("?INCLUDEJOBINFO").value(), on ? "1" : "0") << "after " << on;
      s.press("?CANCELBUTTON");
    });
    CheckOptions();
  }
}

}  // namespace
}  // namespace checks_test
