// Setup, Chart of Accounts and Setup, Fiscal Periods driven as a user drives them; the account
// lookup's Add.
#include "setup_window_fixture.h"
#include "twkap/check_layouts/user_form_file.h"
#include "twkap/checks/windows/account_setup.h"
#include "twkap/setup/ledger_setup.h"
#include "twkap/shared/checking_accounts.h"
#include "twkap/shared/on_file.h"
#include "twkap/vendors/windows/vendor_form_windows.h"

using namespace setup_test;

namespace {

class LedgerWindows : public Windows {};

TEST_F(LedgerWindows, AccountsAreAddedChangedAndDeletedUnlessInUse) {
  fromSetupMenu("Chart of Accounts", "Chart of Accounts", [&](ui::Screen& s) {
    EXPECT_TRUE(s.hidden("?Select")) << "Select belongs to a lookup";
    EXPECT_EQ(column(s, "?Browse:1").front(), "1000");
    drv.onOpen("Adding an Account", [&](ui::Screen& f) {
      EXPECT_EQ(f.text("?GLM:Account"), "") << "a new account starts blank, whatever row the list read last";
      EXPECT_TRUE(f.disabled("?GLM:NextCheckNumber")) << "only a checking account has check numbers";
      f.type("?GLM:Account", "1020");
      f.type("?GLM:Description", "Payroll Checking");
      f.choose("?GLM:Type", "Checking");
      EXPECT_FALSE(f.disabled("?GLM:NextCheckNumber"));
      EXPECT_EQ(f.text("?GLM:NextCheckNumber"), "1");
      f.type("?GLM:NextCheckNumber", "40001");
      f.press("?OK");
    });
    s.press("?Insert");
    EXPECT_EQ(s.cell("?Browse:1", s.browse("?Browse:1").selected(), 1), "1020") << "the new account is highlighted";
    // the same number again is refused, and the form stays open with what was typed
    drv.onOpen("Adding an Account", [&](ui::Screen& f) {
      f.type("?GLM:Account", "1020");
      f.type("?GLM:Description", "Twice");
      drv.answer(1);
      f.press("?OK");
      EXPECT_TRUE(told("Account 1020 is already on file."));
      EXPECT_EQ(f.text("?GLM:Description"), "Twice");
      drv.answer("&Yes");
      f.press("?Cancel");
    });
    s.press("?Insert");
    // the payables account of the company's settings stays
    s.type("?Locator", "2000");
    drv.answer("&Yes").answer(1);
    s.press("?Delete");
    EXPECT_TRUE(told("Account 2000 cannot be deleted: it is the company's payables account (Company Settings)."));
    EXPECT_TRUE(accountOnFile("2000"));
    s.type("?Locator", "6000");
    drv.onOpen("Changing an Account", [&](ui::Screen& f) {
      EXPECT_TRUE(f.control("?GLM:Account").isReadOnly()) << "the key stays";
      f.type("?GLM:Description", "Office Rent");
      f.press("?OK");
    });
    s.press("?Change");
    EXPECT_EQ(accountName("6000"), "Office Rent");
    drv.answer("&Yes");
    s.press("?Delete");
    EXPECT_FALSE(accountOnFile("6000"));
    s.press("?Close");
  });
  EXPECT_EQ(nextFreeCheckNumber("1020"), 40001);
  // Setup, Checking Accounts offers it, to set its bank and check format
  check_layouts::setCheckSetupRight([](const std::string& u) { return u == "ANN"; });
  fromSetupMenu("Checking Accounts", "Checking Account Check Setup", [&](ui::Screen& s) {
    const auto offered = s.control("?ACCOUNT").items();
    EXPECT_NE(std::find(offered.begin(), offered.end(), "1020  Payroll Checking"), offered.end());
    s.press("?CLOSE");
  });
  check_layouts::setCheckSetupRight(nullptr);
}

TEST_F(LedgerWindows, AFiscalYearIsMadeInOneStepAndPeriodsCloseOneByOne) {
  fromSetupMenu("Fiscal Periods", "Fiscal Periods", [&](ui::Screen& s) {
    EXPECT_EQ(s.rows("?Browse:1").size(), 2u);
    drv.onOpen("New Fiscal Year", [&](ui::Screen& y) {
      EXPECT_EQ(y.text("?FirstPeriod"), "3");
      y.choose("?FirstMonth", "January");
      y.type("?Year", "2027");
      y.press("?OK");
    });
    s.press("?NewYear");
    EXPECT_EQ(periodsOnFile().size(), 14u);
    ASSERT_EQ(s.rows("?Browse:1").size(), 14u);
    EXPECT_EQ(column(s, "?Browse:1", 1)[2], "01/27");
    EXPECT_EQ(column(s, "?Browse:1", 1)[13], "12/27");
    // made again over the same months: refused whole
    drv.onOpen("New Fiscal Year", [&](ui::Screen& y) {
      y.choose("?FirstMonth", "June");
      y.type("?Year", "2027");
      y.type("?FirstPeriod", "20");
      drv.answer(1);
      y.press("?OK");
      y.press("?Cancel");
    });
    s.press("?NewYear");
    EXPECT_TRUE(told("overlap those of period 8 (06/27, 6/01/2027 to 6/30/2027)."));
    EXPECT_EQ(s.rows("?Browse:1").size(), 14u);
    s.select("?Browse:1", 3);
    s.press("?OpenClose");
    EXPECT_EQ(s.cell("?Browse:1", 3, 6), "Closed");
    drv.answer(1);
    s.press("?MakeCurrent");
    EXPECT_TRUE(told("Period 3 is closed: open it before making it the current period."));
    s.press("?OpenClose");
    EXPECT_EQ(s.cell("?Browse:1", 3, 6), "Open");
    s.press("?MakeCurrent");
    EXPECT_EQ(s.cell("?Browse:1", 3, 6), "Current") << "the company's current period";
    EXPECT_EQ(twkap::setup::currentPeriod(), 3);
    s.select("?Browse:1", 14);
    drv.answer("&Yes");
    s.press("?Delete");
    EXPECT_EQ(s.rows("?Browse:1").size(), 13u);
    s.press("?Close");
  });
  EXPECT_EQ(periodOfDate(rt::date(3, 15, 2027)), 5);
  EXPECT_EQ(periodOfDate(rt::date(12, 15, 2027)), 0);
}

// A new period's label follows its first day when none is typed: a first day left blank, or a save
// refused for it, gives no label that would stay once the first day is typed.
TEST_F(LedgerWindows, ANewPeriodsLabelFollowsItsFirstDay) {
  fromSetupMenu("Fiscal Periods", "Fiscal Periods", [&](ui::Screen& s) {
    drv.onOpen("Adding a Fiscal Period", [&](ui::Screen& f) {
      EXPECT_EQ(f.text("?GLF:FiscalPeriod"), "3");
      f.type("?GLF:StartDate", "");
      EXPECT_EQ(f.text("?GLF:Label"), "") << "no first day, no label";
      f.type("?GLF:EndDate", "1/31/2027");
      drv.answer(1);
      f.press("?OK");
      EXPECT_TRUE(told("Please enter the first and the last day of period 3."));
      EXPECT_EQ(f.text("?GLF:Label"), "");
      f.type("?GLF:StartDate", "1/1/2027");
      EXPECT_EQ(f.text("?GLF:Label"), "01/27");
      f.press("?OK");
    });
    s.press("?Insert");
    s.press("?Close");
  });
  GLFiscalRecord made;
  ASSERT_TRUE(readPeriod(3, made));
  EXPECT_EQ(rt::clip(made.Label.str()), "01/27");
  EXPECT_EQ(made.StartDate, rt::date(1, 1, 2027));
}

TEST_F(LedgerWindows, AChartOfManyAccountsOpensAPageAtATime) {
  {
    db::Buffer<GLMasterRecord> b("GLMaster");
    db::Access<GLMasterRecord> a(b);
    WorkUnit unit({a});   // every account saved through the rules, in one unit of work
    for (int n = 0; n < 3000; ++n) {
      b.clear();
      b.Account = "7" + std::to_string(100000 + n);
      b.Description = "Sub-account " + std::to_string(n);
      ASSERT_EQ(setup::saveAccount(b, true), "");
    }
    ASSERT_TRUE(unit.commit());
  }
  fromSetupMenu("Chart of Accounts", "Chart of Accounts", [&](ui::Screen& s) {
    EXPECT_LT(s.rows("?Browse:1").size(), 200u) << "only the page in sight is read";
    s.type("?Locator", "7102999");
    EXPECT_EQ(s.cell("?Browse:1", s.browse("?Browse:1").selected(), 1), "7102999");
    s.press("?Close");
  });
}

TEST_F(LedgerWindows, AnAccountAddedInTheLookupIsHighlightedAndSelectedAtOnce) {
  drv.onOpen("Select a General Ledger Account", [&](ui::Screen& s) {
    drv.onOpen("Adding an Account", [&](ui::Screen& f) {
      f.type("?GLM:Account", "5150");
      f.type("?GLM:Description", "Job Costs - Rentals");
      f.press("?OK");
    });
    s.press("?Insert");
    EXPECT_EQ(s.cell("?Browse:1", s.browse("?Browse:1").selected(), 1), "5150");
    s.press("?Select");
  });
  GlobalRequest = ui::SelectRecord;
  BROWSEGLMASTER();
  EXPECT_EQ(GlobalResponse, ui::RequestCompleted);
  EXPECT_EQ(GLM.Account.str(), "5150");
}

}  // namespace
