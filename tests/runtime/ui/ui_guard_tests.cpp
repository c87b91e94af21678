// What keeps a window alive: errors of handlers, places read back from the settings file, message
// titles.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QPointer>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <climits>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <map>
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

namespace {

// A list's buttons beside the form's own, and two tabs whose buttons share letters.
struct Lettered : ui::WindowManager {
  Lettered() : WindowManager("Lettered", "") {
    win.sheet("?Sheet");
    win.tab("?Tab:1", "&General");
    win.button("?Change:2", "&Change");
    win.button("?Delete:2", "&Delete");
    win.tab("?Tab:2", "&Contacts");
    win.button("?Change:3", "&Change");
    win.button("?Delete:3", "&Delete");
    win.end();
    win.end();
    win.buttons();
    win.button("?OK", "&OK");
    win.button("?Cancel", "&Cancel");
    win.button("?Help", "&Help");
    win.end();
  }
};

}  // namespace

TEST(AltLetters, TheCheckFindsClashesAndOpeningSettlesThem) {
  Lettered w;
  const auto before = ui::altLetterClashes(w.win);
  // Change on each tab and the tab "Contacts" clash with Cancel and with each other, but the two
  // tabs' own buttons never meet
  ASSERT_EQ(before.size(), 5u);
  EXPECT_EQ(before[0], "Alt+C: ?Change:2 \"Change\" and ?Tab:2 \"Contacts\"");
  for (const auto& b : before) EXPECT_EQ(b.find("?Change:3 \"Change\" and ?Change:2"), std::string::npos);

  ui::Driver d;  // the driver checks every window it sees
  std::map<std::string, std::string> captions;
  d.onOpen("Lettered", [&](ui::Screen& s) {
    for (const char* eq : {"?Tab:1", "?Tab:2", "?Change:2", "?Change:3", "?Delete:2", "?OK", "?Cancel", "?Help"})
      captions[eq] = s.text(eq);
    s.close();
  });
  w.Run();
  EXPECT_TRUE(d.failures().empty()) << d.failures().front();
  EXPECT_TRUE(ui::altLetterClashes(w.win).empty());
  EXPECT_EQ(captions["?Cancel"], "&Cancel");  // the standard buttons keep theirs
  EXPECT_EQ(captions["?OK"], "&OK");
  EXPECT_EQ(captions["?Tab:1"], "&General");
  EXPECT_EQ(captions["?Tab:2"], "Co&ntacts");  // O and H are OK's and Help's
  EXPECT_EQ(captions["?Change:2"], "Ch&ange");
  EXPECT_EQ(captions["?Change:3"], "Ch&ange");
  EXPECT_EQ(captions["?Delete:2"], "&Delete");
}

namespace {

struct Amounts : ui::WindowManager {
  rt::Decimal amount = *rt::Decimal::parse("12.50");
  int32_t count = 123456789;  // wider than its picture
  int32_t since = 0;
  std::string name = "Acme";
  Amounts() : WindowManager("Amounts", "") {
    win.entry("?Amount", "Amount:", ui::use(amount, "@n-10.2"));
    win.entry("?Count", "Count:", ui::use(count, "@n5"));
    win.entry("?Since", "Since:", ui::use(since, "@d2"));
    win.entry("?Name", "Name:", ui::use(name, "@s5"));
  }
};

}  // namespace

// A value an entry refuses says why at once, and the variable keeps what it had.
TEST(Entry, RefusedValuesSayWhy) {
  struct Case { const char* eq; const char* typed; const char* why; };
  const Case cases[] = {
      {"?Amount", "12abc", "Only a number can be typed here."},
      {"?Count", "1234567", "The number is too large for this field."},
      {"?Since", "02/30/2024", "This is not a date. Type a date such as "},
      {"?Name", "Acme Supply", "The text is longer than the 5 characters this field holds."},
      {"?Name", "Zeta", ""},
  };
  ui::Driver d;
  Amounts w;
  d.onOpen("Amounts", [&](ui::Screen& s) {
    EXPECT_EQ(s.text("?Count"), "#####");
    EXPECT_EQ(s.control("?Count").refusal(), "The value is too large to be shown in this field.");
    for (const auto& c : cases) {
      s.type(c.eq, c.typed);
      EXPECT_EQ(s.control(c.eq).refusal().rfind(c.why, 0), 0u) << c.typed << ": " << s.control(c.eq).refusal();
      EXPECT_EQ(s.control(c.eq).refusal().empty(), std::string(c.why).empty()) << c.typed;
      EXPECT_EQ(s.control(c.eq).tip().empty(), true) << "the reason is not the control's own tip";
    }
    // letters in an amount are told while they are typed, before the entry is left
    s.type("?Amount", "1");
    auto* e = static_cast<QLineEdit*>(s.control("?Amount").widget());
    e->setFocus();
    QTest::keyClicks(e, "x");
    EXPECT_EQ(s.control("?Amount").refusal(), "Only a number can be typed here.");
    s.close();
  });
  w.Run();
  EXPECT_TRUE(d.failures().empty()) << d.failures().front();
  EXPECT_EQ(w.amount.toPlainString(), "1");
  EXPECT_EQ(w.since, 0);
  EXPECT_EQ(w.name, "Zeta") << "a text too long is refused, never cut";
}

// The entry the program puts the cursor in shows what it holds selected, so the keys typed next
// replace it (a job id proposed on a line, typed over); Enter then moves on to the next entry, past
// the lookup button beside it, which it would otherwise press and open its list unasked.
TEST(Entry, TheEntryTheCursorIsPutInIsTypedOverAndEnterPassesItsLookupBy) {
  struct Line : ui::WindowManager {
    std::string job = "2601", code;
    int looked = 0;
    Line() : WindowManager("Line", "") {
      win.entry("?Job", "Job:", ui::use(job, "@s10"));
      win.button("?LookupJob", "...", "Select a job");
      win.entry("?Code", "Cost Code:", ui::use(code, "@s14"));
      win.button("?LookupCode", "...", "Select a cost code");
      win.button("?OK", "&OK");
      onAccepted("?LookupJob", [this] { ++looked; });
      onAccepted("?LookupCode", [this] { ++looked; });
      onAccepted("?OK", [this] { post(ui::Event::CloseWindow); });
    }
    ui::Level Init() override {   // shown, then the cursor put in the job, as the line forms do
      const ui::Level l = WindowManager::Init();
      Open();
      select("?Job");
      return l;
    }
  };
  ui::Driver d;
  Line w;
  d.onOpen("Line", [&](ui::Screen& s) {
    s.userKeys("2702\n");   // to the job, where the window put the cursor
    EXPECT_EQ(w.job, "2702") << "what the entry held was typed over, not added to";
    EXPECT_EQ(s.manager().win.focused(), &s.control("?Code")) << "Enter went on past the job's lookup";
    s.userKeys("\n");
    EXPECT_EQ(s.manager().win.focused(), &s.control("?OK")) << "Enter on an empty entry goes on past its lookup too";
    s.userKeys("\n");
  });
  w.Run();
  EXPECT_TRUE(d.failures().empty()) << d.failures().front();
  EXPECT_EQ(w.looked, 0) << "no lookup was pressed by Enter";
}

// An entry that remembers what was typed in it offers those values again in a drop-down as the user
// types. Accepting the entry remembers its value (so the drop-down's values change while the
// drop-down may still be at work with the key that accepted it), and may end the window, as a
// search does. Return, Enter, Escape and a click in the drop-down each leave the window working.
struct Remembering : ui::WindowManager {
  std::string search, other;
  std::vector<std::string> remembered{"ACME GRAVEL", "ACORN SUPPLY"};
  std::vector<std::string> accepted;
  bool closes = false;
  Remembering() : WindowManager("Remembering", "") {
    win.entry("?Search", "Search:", ui::use(search, "@s30"));
    win.entry("?Other", "Other:", ui::use(other, "@s30"));
    onAccepted("?Search", [this] {
      accepted.push_back(search);
      remembered.insert(remembered.begin(), search);
      win["?Search"].suggest(remembered);
      if (closes) close();
    });
  }
};

TEST(RememberedEntries, EveryWayOutOfTheDropDownLeavesTheWindowWorking) {
  struct Case {
    const char* name;
    const char* typed;
    int key;         // pressed in the drop-down; 0: a click on its second value, then Tab in the entry
    bool highlight;  // Down first: the newest value highlighted
    bool keypad;     // the keypad's Enter
    bool closes;     // accepting the entry ends the window
    const char* text;
    bool accepted;
  };
  const Case cases[] = {
      {"Return on a search typed again", "ACME GRAVEL", ui::EnterKey, false, false, false, "ACME GRAVEL", true},
      {"Enter on a search typed again", "ACME GRAVEL", ui::EnterKey, false, true, false, "ACME GRAVEL", true},
      {"Return ending the window", "ACME GRAVEL", ui::EnterKey, false, false, true, "ACME GRAVEL", true},
      {"Enter ending the window", "ACME GRAVEL", ui::EnterKey, false, true, true, "ACME GRAVEL", true},
      {"Return on the value highlighted", "AC", ui::EnterKey, true, false, false, "ACME GRAVEL", true},
      {"Enter on the value highlighted", "AC", ui::EnterKey, true, true, false, "ACME GRAVEL", true},
      {"Tab", "AC", ui::TabKey, true, false, false, "ACME GRAVEL", true},
      {"Escape", "AC", ui::EscKey, false, false, false, "AC", false},
      {"a click, then Tab", "AC", 0, false, false, false, "ACORN SUPPLY", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::Driver d;
    Remembering w;
    w.closes = c.closes;
    std::vector<std::string> offered;
    size_t acceptedThere = 0;  // values accepted before the window is closed
    d.onOpen("Remembering", [&](ui::Screen& s) {
      s.control("?Search").suggest(w.remembered);
      s.typeIn("?Search", c.typed);
      offered = s.dropDownValues("?Search");
      if (offered.empty()) {
        s.close();
        return;
      }
      if (c.key) {
        if (c.highlight) s.dropDownKey("?Search", ui::DownKey);
        s.dropDownKey("?Search", c.key, c.keypad);
      } else {
        s.dropDownClick("?Search", 2);
      }
      acceptedThere = w.accepted.size();
      if (!s.open()) return;  // accepting the entry ended the window
      EXPECT_TRUE(s.dropDownValues("?Search").empty()) << "the drop-down is closed";
      EXPECT_EQ(s.text("?Search"), c.text);
      if (!c.key) s.typeIn("?Search", "\t");  // the value clicked is accepted as the entry is left
      acceptedThere = w.accepted.size();
      if (s.open()) s.close();
    });
    w.Run();
    EXPECT_FALSE(offered.empty()) << "typing drops the values made before down";
    EXPECT_TRUE(d.failures().empty()) << d.failures().front();
    EXPECT_EQ(acceptedThere, c.accepted ? 1u : 0u);
    if (c.accepted && !w.accepted.empty()) {
      EXPECT_EQ(w.accepted.front(), c.text);
    }
  }
}

// The drop-down of remembered values never takes what the user meant for the window: with it showing
// under the entry just typed in, the next click lands where it was aimed (another entry, which then
// takes the typing; a button), and a key the entry does not edit with (a button's Alt letter, a key
// the window listens for) reaches the window. The events come through the window system, as the
// user's mouse and keyboard make them.
struct Moving : ui::WindowManager {
  std::string search, zip;
  std::vector<std::string> accepted;
  int oks = 0, lookups = 0;
  Moving() : WindowManager("Moving On", "") {
    // side by side: the drop-down under the first entry covers neither the next entry nor the button
    win.row();
    win.entry("?Search", "Search:", ui::use(search, "@s30"));
    win.entry("?Zip", "ZIP:", ui::use(zip, "@s10"));
    win.button("?OK", "&OK");
    win.end();
    win["?Search"].alert(ui::F2Key);
    onAccepted("?Search", [this] { accepted.push_back(search); });
    onAccepted("?OK", [this] { ++oks; });
    onKey("?Search", ui::F2Key, [this] { ++lookups; });
  }
};

TEST(RememberedEntries, TheDropDownNeverSwallowsTheNextClickOrKey) {
  struct Case {
    const char* name;
    std::function<void(const Moving&, ui::Screen&)> next;   // what the user does with the drop-down showing
    std::function<void(const Moving&, ui::Screen&)> check;
  };
  const Case cases[] = {
      {"a click on the next entry, then its typing",
       [](const Moving&, ui::Screen& s) { s.userClick("?Zip").userKeys("97103"); },
       [](const Moving& w, ui::Screen& s) {
         EXPECT_EQ(s.text("?Zip"), "97103");
         EXPECT_EQ(s.text("?Search"), "AC");
         EXPECT_EQ(w.accepted, std::vector<std::string>{"AC"}) << "the entry left is accepted as typed";
       }},
      {"a click on a button",
       [](const Moving&, ui::Screen& s) { s.userClick("?OK"); },
       [](const Moving& w, ui::Screen&) { EXPECT_EQ(w.oks, 1); }},
      {"the button's Alt letter",
       [](const Moving& w, ui::Screen& s) {
         s.userKey(ui::AltKey | ui::letterKey('O'));
         // a button pressed by its letter shows itself pressed a moment first, then is pressed
         EXPECT_TRUE(QTest::qWaitFor([&w] { return w.oks > 0; }, 120'000));
       },
       [](const Moving& w, ui::Screen&) { EXPECT_EQ(w.oks, 1); }},
      {"a key the window listens for",
       [](const Moving&, ui::Screen& s) { s.userKey(ui::F2Key); },
       [](const Moving& w, ui::Screen& s) {
         EXPECT_EQ(w.lookups, 1);
         EXPECT_EQ(s.text("?Search"), "AC");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::Driver d;
    Moving w;
    bool shown = false;
    d.onOpen("Moving On", [&](ui::Screen& s) {
      s.control("?Search").suggest({"ACME GRAVEL", "ACORN SUPPLY"});
      s.userType("?Search", "AC");
      shown = s.dropDownShows("?Search");
      c.next(w, s);
      c.check(w, s);
      s.close();
    });
    w.Run();
    EXPECT_TRUE(shown) << "typing drops the remembered values down";
    EXPECT_TRUE(d.failures().empty()) << d.failures().front();
  }
}
