// What keeps a window alive: errors of handlers, places read back from the settings file, message
// titles.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "rt/settings.h"
#include "ui/driver.h"
#include "ui/manager.h"
#include "ui/services.h"

namespace {

[[maybe_unused]] const int offscreen = setenv("QT_QPA_PLATFORM", "offscreen", 0);

// A window whose buttons fail in the ways handlers fail.
struct Faulty : ui::WindowManager {
  std::string name = "kept";
  int afterwards = 0;
  explicit Faulty(const std::string& procedure = "") : WindowManager("Faulty", procedure) {
    win.entry("?Name", "Name:", ui::use(name, "@s30"));
    win.button("?Throw", "&Throw");
    win.button("?Range", "&Range");
    win.button("?Later", "&Later");
    win.button("?Count", "C&ount");
    onAccepted("?Throw", [] { throw std::runtime_error("the date 2/30/2024 does not exist"); });
    onAccepted("?Range", [] { throw std::out_of_range("day out of range"); });
    // a Qt slot that fails outside any window event: only the application's barrier sees it
    onAccepted("?Later", [this] { QTimer::singleShot(0, win.widget(), [] { throw std::logic_error("late"); }); });
    onAccepted("?Count", [this] { ++afterwards; });
  }
};

TEST(EventBarrier, AnErrorOfAHandlerIsReportedAndTheWindowStaysOpen) {
  const struct { const char* button; const char* said; } cases[] = {
      {"?Throw", "the date 2/30/2024 does not exist"}, {"?Range", "day out of range"}, {"?Later", "late"}};
  for (const auto& c : cases) {
    ui::Driver d;
    Faulty w;
    d.onOpen("Faulty", [&](ui::Screen& s) {
      s.type("?Name", "typed");
      d.answer("&OK");
      s.press(c.button);
      QApplication::processEvents();
      QApplication::processEvents();
      s.press("?Count");  // the window still takes events
      EXPECT_EQ(s.text("?Name"), "typed") << c.button;
      s.close();
    });
    w.Run();
    EXPECT_TRUE(d.failures().empty()) << c.button << ": " << (d.failures().empty() ? "" : d.failures().front());
    EXPECT_EQ(w.afterwards, 1) << c.button;
    bool reported = false;
    for (const auto& m : d.shown())
      reported = reported || (m.rfind("message|Unexpected Error|", 0) == 0 && m.find(c.said) != std::string::npos);
    EXPECT_TRUE(reported) << c.button;
  }
}

TEST(MessageBox, AlwaysCarriesATitle) {
  ui::Driver d;
  d.answer("&OK").answer("&OK");
  ui::message("Nothing to print.");
  Faulty w;
  d.onOpen("Faulty", [&](ui::Screen& s) {
    ui::message("From inside.");
    s.close();
  });
  w.Run();
  ASSERT_GE(d.shown().size(), 2u);
  EXPECT_EQ(d.shown()[0], "message|Tarnwick|Nothing to print.");
  EXPECT_EQ(d.shown()[1], "message|Faulty|From inside.");
}

// A settings file anyone can edit may hold any place: the window still opens on the screen.
TEST(WindowPlace, RestoredPlaceIsFittedToTheScreen) {
  const auto dir = std::filesystem::temp_directory_path() / ("twkplace" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  rt::INIClass ini;
  ini.Init("places.ini", 0, 0, dir);
  rt::INIClass* before = rt::setSettings(&ini);
  struct Case { rt::WindowPlace p; };
  const Case cases[] = {{{10, 10, INT_MAX / 2, INT_MAX / 2, false}},
                        {{-5000000, 9000000, 400000, 300000, false}},
                        {{INT_MIN / 2, INT_MIN / 2, 200, 100, false}}};
  for (const auto& c : cases) {
    ASSERT_TRUE(ini.Update("Huge", c.p));
    ui::Driver d;
    Faulty w("Huge");
    QRect at, screen;
    d.onOpen("Faulty", [&](ui::Screen& s) {
      at = w.win.widget()->geometry();
      screen = w.win.widget()->screen()->availableGeometry();
      s.close();
    });
    w.Run();
    const std::string what = std::to_string(c.p.width) + "x" + std::to_string(c.p.height) + " at " +
                             std::to_string(c.p.x) + "," + std::to_string(c.p.y);
    EXPECT_LE(at.width(), screen.width()) << what;
    EXPECT_LE(at.height(), screen.height()) << what;
    EXPECT_TRUE(screen.intersects(at)) << what;
  }
  rt::setSettings(before);
  std::filesystem::remove_all(dir);
}

}  // namespace
