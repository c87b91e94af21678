// The check set-up of the checking accounts: each known format saved for an account reaches its
// layout through the dispatcher's format choice; the designed form's file follows the form-folder
// rule; the window is reached from the Setup menu and only by a user with the right.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>

#include "../fixture.h"
#include "rt/text.h"
#include "twkap/check_layouts/user_form_file.h"
#include "twkap/checks/check_formats.h"
#include "twkap/checks/windows/account_setup.h"
#include "twkap/checks/windows/check_dispatch.h"
#include "twkap/windows/exports.h"
#include "ui/driver.h"
#include "offscreen.h"

namespace checks_test {
namespace {

class AccountSetup : public CheckCompany {
 protected:
  void SetUp() override {
    ASSERT_TRUE(offscreen);
    CheckCompany::SetUp();
    data_ = std::filesystem::temp_directory_path() / ("twk-account-setup-" + std::to_string(::getpid()));
    std::filesystem::create_directories(data_ / "Forms");
    std::ofstream(data_ / "Forms" / "Check.twkform") << "twkform 1\ntype \"PrintAPCheckFM\"\n";
    twkap::DataPath = data_.string();
    twkap::UserID = "ADM";
    twkap::check_layouts::setCheckSetupRight([](const std::string& u) { return u == "ADM"; });
  }
  void TearDown() override {
    twkap::check_layouts::setCheckSetupRight(nullptr);
    std::filesystem::remove_all(data_);
    CheckCompany::TearDown();
  }
  std::filesystem::path data_;
};

TEST_F(AccountSetup, EveryKnownFormatOfAnAccountReachesItsLayout) {
  for (const auto& [code, text] : checkFormatChoices()) {
    SCOPED_TRACE(code);
    const std::string file = code == "Sheetsmith" ? "Check.twkform" : "";
    ASSERT_EQ(saveCheckSetup({"1010", code, file, 12}), "");  // 1010 has no bank record until now
    const CheckSetup back = readCheckSetup("1010");
    EXPECT_EQ(back.format, code);
    EXPECT_EQ(back.formFile, file);
    EXPECT_EQ(back.designedStubLines, 12);
    CheckRunState run;
    chooseCheckFormat(run, "1010");
    if (code == "Default") continue;  // the company's format
    EXPECT_EQ(run.CheckFormat, code);
    EXPECT_EQ(run.CheckFormFile, file);
    EXPECT_TRUE(checkFormatRow(run.CheckFormat)) << "no layout prints " << code;
  }
  // "Default" takes the company's format and form file.
  ASSERT_EQ(saveCheckSetup({"", "Sheetsmith", (data_ / "Forms" / "Check.twkform").string(), 9}), "");
  EXPECT_EQ(readCheckSetup("").formFile, "Check.twkform");  // kept by its name in the form folder
  ASSERT_EQ(saveCheckSetup({"1010", "Default", "", 9}), "");
  CheckRunState run;
  chooseCheckFormat(run, "1010");
  EXPECT_EQ(run.CheckFormat, "Sheetsmith");
  EXPECT_EQ(run.CheckFormFile, "Check.twkform");
  // a bank record without a format of its own prints the company's
  update<GLBankRecord>("GLBank", [](GLBankRecord& b) { return b.Account.str() == "1010"; }, [](GLBankRecord& b) { b.CheckFormat = ""; });
  EXPECT_EQ(readCheckSetup("1010").format, "Default");
}

TEST_F(AccountSetup, WhatIsRefusedChangesNothing) {
  ASSERT_EQ(saveCheckSetup({"1000", "9024", "", 10}), "");
  const struct {
    CheckSetup setup;
    const char* says;
  } cases[] = {
      {{"1000", "9023", "", 10}, "Choose one of the check formats"},
      {{"", "Default", "", 10}, "for the company"},
      {{"1000", "Sheetsmith", "", 10}, "No check form file is set for checking account 1000"},
      {{"1000", "Sheetsmith", "Gone.twkform", 10}, "Sheetsmith filename: Gone.twkform does not exist."},
      {{"1000", "Sheetsmith", "../Check.twkform", 10}, "not inside the company's form folder"},
      {{"1000", "Sheetsmith", "/etc/hosts", 10}, "not inside the company's form folder"},
      {{"1000", "9020", "", 18}, "0 to 17"},
      {{"1000", "9020", "", -1}, "0 to 17"},
      {{"9999", "9020", "", 10}, "The account 9999 is not in the chart of accounts."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    EXPECT_NE(saveCheckSetup(c.setup).find(c.says), std::string::npos) << saveCheckSetup(c.setup);
  }
  twkap::UserID = "CLK";
  EXPECT_EQ(saveCheckSetup({"1000", "9020", "", 10}), twkap::check_layouts::kCheckSetupDenied);
  const CheckSetup kept = readCheckSetup("1000");
  EXPECT_EQ(kept.format, "9024");
  EXPECT_EQ(kept.designedStubLines, 10);
  // the ends of the stub lines' range are taken as they are
  twkap::UserID = "ADM";
  for (int lines : {0, 17}) {
    SCOPED_TRACE(lines);
    ASSERT_EQ(saveCheckSetup({"1000", "9024", "", lines}), "");
    EXPECT_EQ(readCheckSetup("1000").designedStubLines, lines);
  }
}

// The company's check setup is written as the user changed it from the setup the window read: a save
// while a field stands otherwise than read and otherwise than this save would write it (another
// station changed it since) is refused with nothing saved, and the other station's setup stands.
TEST_F(AccountSetup, ASettingAnotherStationChangedIsNeverSavedOver) {
  const struct {
    const char* what;
    const char* theirFormat;   // the other station's save (none when it is the setup as read)
    int theirLines;
    const char* myFormat;
    int myLines;
    bool refused;
    const char* format;   // the company's setup on file after
    int lines;
  } cases[] = {
      {"changed here alone", "9020", 10, "9024", 12, false, "9024", 12},
      {"changed elsewhere, left here", "9021", 5, "9020", 10, true, "9021", 5},
      {"one field elsewhere, the other here", "9020", 5, "9024", 10, true, "9020", 5},
      {"the stub lines changed at both", "9020", 5, "9020", 12, true, "9020", 5},
      {"the format changed at both", "9021", 10, "9024", 10, true, "9021", 10},
      {"both changed alike", "9024", 12, "9024", 12, false, "9024", 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(saveCheckSetup({"", "9020", "", 10}), "");
    const CheckSetup opened = readCheckSetup("");
    if (std::string(c.theirFormat) != "9020" || c.theirLines != 10) {
      ASSERT_EQ(saveCheckSetup({"", c.theirFormat, "", c.theirLines}, nullptr, &opened), "");
    }
    const std::string said = saveCheckSetup({"", c.myFormat, "", c.myLines}, nullptr, &opened);
    EXPECT_EQ(said.find("The check setup was not saved") != std::string::npos, c.refused) << said;
    const CheckSetup now = readCheckSetup("");
    EXPECT_EQ(now.format, c.format);
    EXPECT_EQ(now.designedStubLines, c.lines);
  }
}

// The bank of an account prints in the check's bank block and MICR line: kept as typed, its numbers
// refused when the bank's reader could not read them, and left as they are by a save without them.
TEST_F(AccountSetup, TheBankOfAnAccountIsKeptWithItsChecks) {
  BankDetails bank;
  bank.lines[0] = "First Builders Bank";
  bank.lines[1] = "Springfield";
  bank.lines[2] = "400 Main Street";
  bank.lines[3] = "Springfield, IL 62701";
  bank.routing = "011000015";
  bank.account = "1234-567 89";
  ASSERT_EQ(saveCheckSetup({"1010", "Magnetic", "", 0}, &bank), "");
  const BankDetails back = readBankDetails("1010");
  EXPECT_EQ(back.lines[0], "First Builders Bank");
  EXPECT_EQ(back.lines[1], "Springfield");
  EXPECT_EQ(back.lines[2], "400 Main Street");
  EXPECT_EQ(back.lines[3], "Springfield, IL 62701");
  EXPECT_EQ(back.routing, "011000015");
  EXPECT_EQ(back.account, "1234-567 89");
  ASSERT_EQ(saveCheckSetup({"1010", "9020", "", 0}), "");   // no bank given: kept
  EXPECT_EQ(readBankDetails("1010").routing, "011000015");
  const struct {
    const char* routing;
    const char* account;
    const char* says;
  } refused[] = {
      {"011000016", "123", "routing"},           // wrong check digit
      {"01100001", "123", "routing"},            // eight digits
      {"011000015", "12A45", "only digits, spaces and dashes"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.routing);
    BankDetails b = bank;
    b.routing = c.routing;
    b.account = c.account;
    const std::string said = saveCheckSetup({"1010", "Magnetic", "", 0}, &b);
    EXPECT_NE(rt::lower(said).find(c.says), std::string::npos) << said;
    EXPECT_EQ(readBankDetails("1010").account, "1234-567 89");
  }
  EXPECT_NE(saveCheckSetup({"", "9020", "", 0}, &bank), "");   // the company has no bank of its own
}

// Checks are drawn on cash accounts only: the payables, expense and card accounts of the chart are
// not offered. A cash account is one with a bank record or a next check number, or the company's
// default checking account.
TEST_F(AccountSetup, TheAccountListOffersCashAccountsOnly) {
  GLMasterRecord card;
  card.Account = "2300";
  card.Description = "Company card";
  card.Type = "V";
  card.NextCheckNumber = rt::Decimal(1);
  put("GLMaster", card);
  struct Case {
    const char* name;
    std::function<void(AccountSetup&)> change;
    std::vector<std::string> offered;
    const char* opened;   // the account the window opens on
  } cases[] = {
      {"the account with a bank record and check numbers", [](AccountSetup&) {},
       {"(Company format)", "1000  Account 1000"}, "1000  Account 1000"},
      {"the company's default checking account",
       [](AccountSetup& t) {
         t.update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; },
                                 [](SystemsRecord& s) { s.DefaultCheckingAccount = "1010"; });
       },
       {"(Company format)", "1000  Account 1000", "1010  Account 1010"}, "1010  Account 1010"},
      // no account of the chart draws checks: the company's own format alone
      {"a chart without a checking account",
       [](AccountSetup& t) {
         t.update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; },
                                 [](SystemsRecord& s) { s.DefaultCheckingAccount = ""; });
         t.update<GLMasterRecord>("GLMaster", [](GLMasterRecord&) { return true; }, [](GLMasterRecord& g) {
           g.NextCheckNumber = rt::Decimal();
           g.NextVoucherNumber = rt::Decimal();
         });
         t.update<GLBankRecord>("GLBank", [](GLBankRecord&) { return true; }, [](GLBankRecord& b) { b.Account = "9999"; });
       },
       {"(Company format)"}, "(Company format)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change(*this);
    ui::Driver d;
    d.onOpen("Checking Account Check Setup", [&](ui::Screen& s) {
      EXPECT_EQ(s.control("?ACCOUNT").items(), c.offered);
      EXPECT_EQ(s.text("?ACCOUNT"), c.opened);
      s.press("?CLOSE");
    });
    CheckingAccountSetup();
    for (const auto& f : d.failures()) ADD_FAILURE() << f;
  }
}

// Where checks and transfers draw their money: a change of the routing or account number is logged
// with who and when (whatever the activity-log setting), and a save over another administrator's
// change made since the window read the bank is refused.
TEST_F(AccountSetup, BankNumberChangesAreLoggedAndNeverSavedOverAnothers) {
  twkap::check_layouts::setCheckSetupRight([](const std::string& u) { return u == "ADM" || u == "BOB"; });
  twkap::GLO.LogUserActivity = 0;
  auto logLines = [] {
    std::vector<UserLogRecord> out;
    for (const auto& l : all<UserLogRecord>("UserLog"))
      if (rt::clip(l.Area.str()) == "Checking Accounts") out.push_back(l);
    return out;
  };
  BankDetails first = readBankDetails("1010");
  first.lines[0] = "First Builders Bank";
  first.routing = "011000015";
  first.account = "1234-567 89";
  ASSERT_EQ(saveCheckSetup({"1010", "Magnetic", "", 0}, &first), "");
  ASSERT_EQ(logLines().size(), 1u);

  BankDetails mine = readBankDetails("1010"), theirs = readBankDetails("1010");
  twkap::UserID = "BOB";
  theirs.routing = "021000021";
  ASSERT_EQ(saveCheckSetup({"1010", "Magnetic", "", 0}, &theirs), "");
  twkap::UserID = "ADM";
  mine.account = "555 000 111";
  const std::string refused = saveCheckSetup({"1010", "Magnetic", "", 0}, &mine);
  EXPECT_NE(refused.find("changed at another station"), std::string::npos) << refused;
  EXPECT_EQ(readBankDetails("1010").routing, "021000021") << "the other administrator's change stands";
  EXPECT_EQ(readBankDetails("1010").account, "1234-567 89");
  // read again, the change goes through; a change of the bank lines alone is not a numbers change
  mine = readBankDetails("1010");
  mine.account = "555 000 111";
  ASSERT_EQ(saveCheckSetup({"1010", "Magnetic", "", 0}, &mine), "");
  mine = readBankDetails("1010");
  mine.lines[1] = "Springfield";
  ASSERT_EQ(saveCheckSetup({"1010", "Magnetic", "", 0}, &mine), "");

  const auto lines = logLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(rt::clip(lines[1].UserID.str()), "BOB");
  EXPECT_EQ(rt::clip(lines[1].Description.str()), "Bank of account 1010: routing 011000015 to 021000021");
  EXPECT_EQ(rt::clip(lines[2].UserID.str()), "ADM");
  EXPECT_EQ(rt::clip(lines[2].Description.str()), "Bank of account 1010: account ...6789 to ...0111");
  for (const auto& l : lines) {
    EXPECT_NE(l.Date, 0);
    EXPECT_NE(l.Time, 0);
    EXPECT_EQ(std::string(l.Description.str()).find("1234-567"), std::string::npos) << "the full bank account number stays out of the log";
  }
}

// What is typed is never dropped unasked: Close, the close box and another account chosen each ask
// first, No (the default) keeps the window with what was typed, and nothing is saved unless Save is
// pressed.
TEST_F(AccountSetup, TypedChangesAreAskedAboutBeforeTheyAreDropped) {
  BankDetails bank = readBankDetails("1000");
  const std::string routing = bank.routing, number = bank.account;
  struct Case {
    const char* what;
    std::function<void(ui::Screen&)> type;
    const char* eq;   // the entry whose text is kept
    std::string typed;
  } cases[] = {
      {"the check format", [](ui::Screen& s) { s.choose("?CHECKFORMAT", "Sheetsmith - user-designed form"); }, "?CHECKFORMAT",
       "Sheetsmith - user-designed form"},
      {"a bank line", [](ui::Screen& s) { s.type("?BANKLINE2", "Main Street Branch"); }, "?BANKLINE2", "Main Street Branch"},
      {"the routing number", [](ui::Screen& s) { s.type("?ABAROUTING", "011000015"); }, "?ABAROUTING", "011000015"},
      {"the account number", [](ui::Screen& s) { s.type("?BANKACCOUNT", "7777 1234"); }, "?BANKACCOUNT", "7777 1234"},
  };
  const std::string asked = "message|Checking Account Check Setup|The check setup has been changed.|Do you want to cancel without saving the changes?";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui::Driver d;
    d.onOpen("Checking Account Check Setup", [&](ui::Screen& s) {
      s.press("?CLOSE");   // nothing typed: no question
      ASSERT_FALSE(s.open());
    });
    CheckingAccountSetup();
    d.onOpen("Checking Account Check Setup", [&](ui::Screen& s) {
      c.type(s);
      d.answerEnter();
      s.press("?CLOSE");
      ASSERT_TRUE(s.open()) << "Enter keeps what was typed";
      EXPECT_EQ(rt::clip(s.text(c.eq)), c.typed);
      d.answer("&No");
      s.close();
      ASSERT_TRUE(s.open());
      d.answer("&No");
      s.choose("?ACCOUNT", "(Company format)");
      EXPECT_EQ(s.text("?ACCOUNT"), "1000  Account 1000") << "the account stays with what was typed";
      EXPECT_EQ(rt::clip(s.text(c.eq)), c.typed);
      d.answer("&Yes");
      s.press("?CLOSE");
      EXPECT_FALSE(s.open());
    });
    CheckingAccountSetup();
    for (const auto& f : d.failures()) ADD_FAILURE() << f;
    EXPECT_EQ(std::count(d.shown().begin(), d.shown().end(), asked), 4);
    const BankDetails now = readBankDetails("1000");
    EXPECT_EQ(now.routing, routing);
    EXPECT_EQ(now.account, number);
    EXPECT_EQ(now.lines[1], bank.lines[1]);
    EXPECT_NE(readCheckSetup("1000").format, "Sheetsmith");
  }
}

TEST_F(AccountSetup, ChosenInTheWindowFromTheSetupMenu) {
  std::function<void()> fromMenu;
  for (const auto& p : twkap::exportedProcedures())
    if (p.name == "CheckingAccountSetup" && p.group == "&Setup") fromMenu = p.run;
  ASSERT_TRUE(fromMenu);
  // a format this program does not print stays in sight as it is stored, at the end of the list
  update<GLBankRecord>("GLBank", [](GLBankRecord& b) { return b.Account.str() == "1000"; }, [](GLBankRecord& b) { b.CheckFormat = "9023"; });
  // the folder's other files and folders are not offered as forms
  std::ofstream(data_ / "Forms" / "notes.txt") << "not a form\n";
  std::filesystem::create_directories(data_ / "Forms" / "Old.twkform");
  ui::Driver d;
  d.onOpen("Checking Account Check Setup", [&](ui::Screen& s) {
    // opened on the company's first checking account; the company's own format is its first choice,
    // where "Default" is not one of the formats
    EXPECT_EQ(s.text("?ACCOUNT"), "1000  Account 1000");
    EXPECT_EQ(s.control("?ACCOUNT").items().front(), "(Company format)");
    EXPECT_EQ(s.text("?CHECKFORMAT"), "9023 - not a known format");
    EXPECT_EQ(s.control("?CHECKFORMAT").items().back(), "9023 - not a known format");
    s.choose("?ACCOUNT", "(Company format)");
    EXPECT_EQ(s.control("?CHECKFORMAT").items().front(), "9020 - preprinted check");
    s.choose("?ACCOUNT", "1000  Account 1000");
    EXPECT_EQ(s.control("?CHECKFORMAT").items().front(), "Default - the company's format");
    EXPECT_TRUE(s.disabled("?FORMFILE"));
    s.choose("?CHECKFORMAT", "Sheetsmith - user-designed form");
    EXPECT_FALSE(s.disabled("?FORMFILE"));
    EXPECT_EQ(s.control("?FORMFILE").items(), std::vector<std::string>{"Check.twkform"});
    d.answer(1);  // no file yet: refused, naming the account
    s.press("?SAVE");
    EXPECT_NE(d.shown().back().find("checking account 1000"), std::string::npos) << d.shown().back();
    // a form of its own for the account, drawn in the designer from here: typed by its full path in
    // the form folder, it stays as typed while the designer saves nothing, and is kept by its name
    // there once the designer saved it
    const std::string fullPath = (data_ / "Forms" / "Account 1000.twkform").string();
    s.type("?FORMFILE", fullPath);
    d.onOpen("Check Form Designer", [&](ui::Screen& ds) { ds.close(); });
    s.press("?DESIGN");
    EXPECT_EQ(s.text("?FORMFILE"), fullPath);
    d.onOpen("Check Form Designer", [&](ui::Screen& ds) {
      ds.press("?AddText");
      ds.type("?Value", "OPERATING ACCOUNT");
      ds.press("?Save");
      ds.close();
    });
    s.press("?DESIGN");
    EXPECT_EQ(s.text("?FORMFILE"), "Account 1000.twkform");
    d.answer(1);
    s.type("?BANKLINE1", "Quarry Savings");
    s.press("?SAVE");
    EXPECT_NE(d.shown().back().find("is saved"), std::string::npos) << d.shown().back();
    EXPECT_EQ(readBankDetails("1000").lines[0], "Quarry Savings");
    EXPECT_EQ(s.control("?CHECKFORMAT").items().back(), "Sheetsmith - user-designed form") << "a known format is listed once";
    EXPECT_TRUE(s.save("checking_account_setup.png"));
    // another administrator changes the bank while the window shows it: this save is refused, and
    // the account chosen again shows the bank as it is now
    BankDetails theirs = readBankDetails("1000");
    theirs.routing = "021000021";
    ASSERT_EQ(saveCheckSetup({"1000", "Sheetsmith", "Account 1000.twkform", 0}, &theirs), "");
    s.type("?BANKACCOUNT", "4444");
    d.answer(1);
    s.press("?SAVE");
    EXPECT_NE(d.shown().back().find("changed at another station"), std::string::npos) << d.shown().back();
    EXPECT_EQ(readBankDetails("1000").account, "55501234");
    d.answer("&Yes");   // the number typed is dropped: "Do you want to cancel without saving the changes?"
    s.choose("?ACCOUNT", "1000  Account 1000");
    EXPECT_EQ(rt::clip(s.text("?ABAROUTING")), "021000021");
    s.choose("?ACCOUNT", "(Company format)");
    EXPECT_EQ(rt::clip(s.text("?BANKLINE1")), "") << "the company has no bank of its own";
    s.press("?CLOSE");
  });
  fromMenu();
  for (const auto& f : d.failures()) ADD_FAILURE() << f;
  CheckRunState run;
  chooseCheckFormat(run, "1000");
  EXPECT_EQ(run.CheckFormat, "Sheetsmith");
  EXPECT_EQ(run.CheckFormFile, "Account 1000.twkform");
  EXPECT_TRUE(std::filesystem::exists(data_ / "Forms" / "Account 1000.twkform"));

  // a user without the right is turned away before the window opens
  twkap::UserID = "CLK";
  ui::Driver refused;
  refused.answer(1);
  fromMenu();
  EXPECT_TRUE(refused.opened().empty());
  ASSERT_FALSE(refused.shown().empty());
  EXPECT_NE(refused.shown().back().find("Access Denied"), std::string::npos);
}

}  // namespace
}  // namespace checks_test
