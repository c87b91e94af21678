// The check company of ../fixture.h with the "Check Printing" window driven on Qt's offscreen
// platform: checks printed in format 9020 from account 1000, and a run whose checks did not all
// print properly the first time.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string_view>

#include "../fixture.h"
#include "ui/driver.h"
#include "offscreen.h"

namespace checks_test {

class CheckWindows : public CheckCompany {
 protected:
  void SetUp() override {
    ASSERT_TRUE(offscreen);
    CheckCompany::SetUp();
    ui::GlobalRequest = ui::GlobalResponse = 0;
    PreserveWindowLocations = 0;
    IniPath = std::filesystem::current_path().string();
    const std::string attachments = path() + ".attachments";
    update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [&](SystemsRecord& s) {
      s.CheckFormat = "9020";
      s.DefaultCheckingAccount = "1000";
      s.AttachmentFolder = attachments;
    });
  }
  void TearDown() override {
    for (auto& f : drv.failures()) ADD_FAILURE() << f;
    CheckCompany::TearDown();
  }
  // How many of the entries the driver showed (messages, questions, windows) hold every one of
  // `parts`; and whether one holds `text`.
  int shownWith(std::initializer_list<std::string_view> parts) const {
    int n = 0;
    for (const auto& m : drv.shown()) {
      bool every = true;
      for (const std::string_view p : parts) every = every && m.find(p) != std::string::npos;
      n += every;
    }
    return n;
  }
  bool wasShown(std::string_view text) const { return shownWith({text}) > 0; }
  // OK in the check printing window: the check stock and then plain paper put in as asked, and the
  // run's posting acknowledged.
  void printAndPost(ui::Screen& s) {
    drv.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?CONTINUE"); });
    drv.onOpen("Switch to Plain Paper!", [](ui::Screen& p) { p.press("?CONTINUE"); });
    drv.answer(1);   // posted
    s.press("?OKBUTTON");
  }
  // The run is printed, the user says not all checks printed properly, `reprint` works the
  // "Reprint Checks" window, and the second time the user says yes and the run is posted.
  void printWithReprint(const std::function<void(ui::Screen&)>& reprint) {
    drv.onOpen("Check Printing", [&, reprint](ui::Screen& s) {
      drv.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?CONTINUE"); });
      drv.answer(2);   // "Did all checks print properly?" No
      drv.onOpen("Reprint Checks", reprint);
      drv.answer(1);   // the second time: Yes
      drv.onOpen("Switch to Plain Paper!", [](ui::Screen& p) { p.press("?CONTINUE"); });
      drv.answer(1);   // posted
      s.press("?OKBUTTON");
    });
  }
  ui::Driver drv;
};

}  // namespace checks_test
