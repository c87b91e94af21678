// Setup, Payroll States: each state with the company's tax id there, a state on file once; the 1099
// options made for the company's default state take that state's tax id.
#include "setup_window_fixture.h"
#include "twkap/form1099/form1099_rules.h"
#include "twkap/shared/on_file.h"

using namespace setup_test;

namespace {

class PayrollStateWindows : public Windows {};

TEST_F(PayrollStateWindows, AStatesTaxIdIsThePayersIdOfNewOptions) {
  fromSetupMenu("Payroll States", "Payroll States", [&](ui::Screen& s) {
    for (auto [state, id] : {std::pair{"ca", "123-4567-8"}, {"OR", "0987654-3"}}) {
      drv.onOpen("Adding a Payroll State", [=](ui::Screen& f) {
        for (const auto& p : f.problems()) ADD_FAILURE() << "Payroll State: " << p;
        f.type("?PRS:State", state);
        f.type("?PRS:StateTaxID", id);
        f.press("?OK");
      });
      s.press("?Insert");
    }
    drv.onOpen("Adding a Payroll State", [&](ui::Screen& f) {
      f.type("?PRS:State", "CA");
      f.type("?PRS:StateTaxID", "999");
      drv.answer(1);
      f.press("?OK");
      drv.answer("&Yes");   // cancel without saving
      f.press("?Cancel");
    });
    s.press("?Insert");
    EXPECT_TRUE(told("The state CA is on file already; change its row instead."));
    EXPECT_EQ(column(s, "?Browse:1"), (std::vector<std::string>{"CA", "OR"}));
    EXPECT_EQ(s.cell("?Browse:1", 1, 2), "123-4567-8");
    // No to the delete question keeps the state, Yes deletes it
    const struct {
      const char* answer;
      std::vector<std::string> left;
    } deletes[] = {{"&No", {"CA", "OR"}}, {"&Yes", {"CA"}}};
    for (const auto& d : deletes) {
      SCOPED_TRACE(d.answer);
      const auto states = column(s, "?Browse:1");
      s.select("?Browse:1", int(std::find(states.begin(), states.end(), "OR") - states.begin()) + 1);
      drv.answer(std::string(d.answer));
      s.press("?Delete");
      EXPECT_TRUE(told("Confirm Delete|Delete the payroll state OR?"));
      EXPECT_EQ(column(s, "?Browse:1"), d.left);
    }
    for (const auto& p : s.problems()) ADD_FAILURE() << "Payroll States: " << p;
    s.press("?Close");
  });

  // a new 1099 options record: the payer's state is the company's default state, with its tax id
  change<SystemsRecord>("Systems", [](const SystemsRecord&) { return true; }, [](SystemsRecord& s) { s.DefaultState = "CA"; });
  APLimitsRecord options;
  ASSERT_EQ(twkap::form1099::fetchOptions(options), "");
  EXPECT_EQ(rt::clip(options.ReportFormat.str()), "CA");
  EXPECT_EQ(rt::clip(options.NameFrom.str()), "123-4567-8");
}

}  // namespace
