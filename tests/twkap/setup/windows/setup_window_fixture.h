// The set-up company driven through its windows offscreen, on a screen of 1366x768.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "setup_fixture.h"
#include "twkap/setup/windows/setup_forms.h"
#include "twkap/windows/exports.h"
#include "ui/browse.h"
#include "ui/driver.h"

namespace setup_test {

// Being an inline variable, this runs once per program before main, however many test files
// include the header, so the platform setting is in place before a test can start Qt. The process
// id keeps test programs running side by side from sharing one screen file.
inline const bool offscreen = [] {
  const std::string file =
      (std::filesystem::temp_directory_path() / ("twk-setup-tests-screen-" + std::to_string(::getpid()) + ".json")).string();
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // Qt is pointed at it.
  std::ofstream(file) << R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": true,)"
                      << R"( "screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768,)"
                      << R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
  // A lambda given to atexit can't capture, so the path has to be static; built before the handler
  // is registered, it is also destroyed after the handler has run.
  static const std::string kept = file;
  std::atexit([] { std::filesystem::remove(kept); });
  return ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + file).c_str(), 1) == 0;
}();

class Windows : public Company {
 protected:
  void SetUp() override {
    ASSERT_TRUE(offscreen);
    Company::SetUp();
    ui::GlobalRequest = ui::GlobalResponse = 0;
    PreserveWindowLocations = 0;
  }
  void TearDown() override {
    for (auto& f : drv.failures()) ADD_FAILURE() << f;
    // A handler still pending means its checks never ran, so the test must not pass in silence.
    EXPECT_EQ(drv.pendingHandlers(), 0) << "a window of the test never opened";
    Company::TearDown();
  }
  // The Setup menu's entry of that caption (its & left out), driven by `fn` when its window opens.
  void fromSetupMenu(const std::string& caption, const std::string& title, std::function<void(ui::Screen&)> fn) {
    // The handler goes in before the entry runs, since the window may open inside that call.
    drv.onOpen(title, std::move(fn));
    for (const auto& p : twkap::exportedProcedures()) {
      std::string shown = p.caption;
      shown.erase(std::remove(shown.begin(), shown.end(), '&'), shown.end());
      if (p.group == "&Setup" && shown == caption) {
        twkap::GlobalRequest = 0;
        return p.run();
      }
    }
    ADD_FAILURE() << caption << " is not on the Setup menu";
  }
  // Whether a message of that text was shown (as the driver notes it: "message|title|text").
  bool told(const std::string& text) const {
    // Compares the tail of the note, so the title needn't be given; a text that merely ends a
    // longer message matches too.
    for (const auto& m : drv.shown())
      if (m.size() >= text.size() && m.compare(m.size() - text.size(), text.size(), text) == 0) return true;
    return false;
  }
  std::vector<std::string> column(ui::Screen& s, const std::string& list, size_t c = 0) {
    std::vector<std::string> out;
    // A row too short for the column gives an empty text, keeping one entry per row.
    for (const auto& r : s.rows(list)) out.push_back(c < r.size() ? r[c] : "");
    return out;
  }

  ui::Driver drv;
};

}  // namespace setup_test
