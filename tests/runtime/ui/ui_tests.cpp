// The window layer: pictures, controls, services and paging, on the offscreen platform.
#include <clocale>
#include <gtest/gtest.h>
#include <QEventLoop>
#include <QTimer>

#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <QWidget>

#include <cstdlib>

#include <unistd.h>

#include <filesystem>

#include "rt/datetime.h"
#include "rt/errors.h"
#include "rt/settings.h"
#include "ui/browse.h"
#include "ui/driver.h"
#include "ui/form.h"
#include "ui/queue_source.h"
#include "ui/services.h"
#include "ui/window_p.h"

namespace {

// the tests never need a display
[[maybe_unused]] const int offscreen = setenv("QT_QPA_PLATFORM", "offscreen", 0);

TEST(Picture, FormatsAndDeformats) {
  struct Case { const char* plain; const char* pic; const char* shown; };
  // Worked cases: 1234567.891 is rounded to two places, a trailing b leaves zero blank, a leading
  // 0 in the width fills 7 to 000007, and an underscore drops the grouping. @s3 counts characters
  // and not bytes, so Ünï comes through whole. A zero date shows as blank.
  const Case cases[] = {
      {"-1234.5", "@n-15.2", "-1,234.50"}, {"1234567.891", "@n$-15.2", "$1,234,567.89"}, {"0", "@n-15.2b", ""},
      {"42", "@n6", "42"},                 {"7", "@n06", "000007"},                       {"12345", "@n_8", "12345"},
      {"Acme Supply", "@s4", "Acme"},      {"Ünïcode", "@s3", "Ünï"},                     {"0", "@d2", ""},
  };
  for (auto& c : cases) EXPECT_EQ(ui::formatPicture(c.plain, c.pic), c.shown) << c.plain << " " << c.pic;

  std::string out;
  // The third decimal is a zero, so nothing is lost by dropping it and the text is accepted,
  // unlike the .567 below.
  ASSERT_TRUE(ui::deformatPicture("$1,234.560", "@n$-15.2", out));
  EXPECT_EQ(out, "1234.56");
  EXPECT_FALSE(ui::deformatPicture("$1,234.567", "@n$-15.2", out)) << "more places than the picture shows: never rounded";
  // An emptied number field reads as zero and is not refused.
  ASSERT_TRUE(ui::deformatPicture("", "@n-15.2", out));
  EXPECT_EQ(out, "0");
  EXPECT_FALSE(ui::deformatPicture("12x", "@n-15.2", out));
  // The date is kept as a plain value that does not depend on the picture, so the same value shows
  // with a four-digit year in @d2 and a two-digit year in @d1.
  ASSERT_TRUE(ui::deformatPicture("03/15/2024", "@d2", out));
  EXPECT_EQ(ui::formatPicture(out, "@d2"), "3/15/2024");
  EXPECT_EQ(ui::formatPicture(out, "@d1"), "3/15/24");
  // The shape is right but February has no 30th, so the day is checked against the month.
  EXPECT_FALSE(ui::deformatPicture("02/30/2024", "@d2", out));
}

TEST(Picture, BindsVariables) {
  rt::Decimal amount = *rt::Decimal::parse("10.5");
  // The binding refers to the variable itself: get() formats its present value and set() parses
  // into it.
  ui::Use u = ui::use(amount, "@n-15.2");
  EXPECT_EQ(u.get(), "10.50");
  EXPECT_TRUE(u.set("-2,000.13"));
  EXPECT_EQ(amount.toPlainString(), "-2000.13");
  // The first text is no number, and the second has three decimals where the picture has two.
  for (const char* refused : {"abc", "-2,000.125"}) {
    EXPECT_FALSE(u.set(refused));
    EXPECT_EQ(amount.toPlainString(), "-2000.13") << refused;  // a refused text leaves the variable alone
  }

  int32_t id = 0;
  ui::Use i = ui::use(id, "@n6");
  EXPECT_TRUE(i.set("123"));
  EXPECT_EQ(id, 123);
}

// A small window with one of each kind the tests need.
struct Dialog : ui::WindowManager {
  // The controls are bound to these members, so the dialog has to outlive its window and accepted
  // values can be read from it after Run().
  std::string name = "acme", code;
  int32_t qty = 3;
  uint8_t flag = 0;
  std::string pick = "B";
  // Equates of the accepted controls, oldest first.
  std::vector<std::string> seen;
  Dialog() : WindowManager("Test Dialog", "TestDialog") {
    win.entry("?Name", "Name:", ui::use(name, "@s20"));
    win.entry("?Code", "Code:", ui::use(code, "@s5")).upper();
    win.spin("?Qty", "Quantity:", ui::use(qty, "@n3"), 1, 10);
    win.check("?Flag", "Flag", ui::use(flag, "@n1"));
    // The two lists run in parallel: the first is shown, the second is stored. Choosing Alpha
    // writes A, and the initial B shows as Beta.
    win.dropList("?Pick", "Pick:", ui::use(pick, "@s1")).items({"Alpha", "Beta"}, {"A", "B"});
    win.progress("?Progress");
    win.buttons();
    win.button("?OK", "&OK");
    win.button("?Cancel", "&Cancel");
    win.end();
    // These give the two buttons their meaning: the first ends Run() with RequestCompleted, the
    // second with RequestCancelled.
    okButton("?OK").cancelButton("?Cancel");
  }
  // The field is noted before the base class acts on it, so the button that closes the window is
  // logged as well.
  ui::Level TakeAccepted() override {
    seen.push_back(field());
    return WindowManager::TakeAccepted();
  }
};

TEST(Window, ControlsCarryTheirProperties) {
  // The driver must exist before Run(), since it calls the handler when the window opens; without
  // it nothing would work the window.
  ui::Driver d;
  Dialog w;
  d.onOpen("Test Dialog", [&w](ui::Screen& s) {
    ui::Control& name = s.control("?NAME");  // equates are found whatever their case
    EXPECT_EQ(name.text(), "acme");
    name.hide();
    EXPECT_TRUE(s.hidden("?Name"));
    name.unhide().disable();
    EXPECT_TRUE(s.disabled("?Name"));
    // Typing into a disabled control throws instead of being dropped quietly, so a test cannot go
    // on with a text that did not arrive.
    EXPECT_THROW(s.type("?Name", "x"), std::runtime_error);
    name.enable().readOnly();
    EXPECT_TRUE(name.isReadOnly());
    name.readOnly(false).color(ui::rgb(255, 0, 0));
    EXPECT_EQ(name.fontColor(), ui::rgb(255, 0, 0));
    name.weight(700);
    EXPECT_EQ(name.weight(), 700);
    // entries and strings stand their text against either edge
    EXPECT_FALSE(name.isRight());
    EXPECT_TRUE(name.right().isRight());
    EXPECT_FALSE(name.right(false).isRight());
    // A control can be added while the window is running. It is destroyed again two steps on, so
    // the rest of the test sees the dialog as it was built.
    s.manager().win.string("?Amount", ui::use(w.code)).right();
    EXPECT_TRUE(s.control("?Amount").isRight());
    s.manager().win.destroy("?Amount");
    s.control("?Progress").progress(40);
    EXPECT_EQ(s.control("?Progress").progress(), 40);
    // control() throws for an unknown equate, while find() further down returns null; use find()
    // where absence is a valid answer.
    EXPECT_THROW(s.control("?Nothing"), std::out_of_range);
    EXPECT_GT(name.pos().w, 0);
    // a control made and destroyed while the window runs; its width read back
    s.manager().win.prompt("?Measure", "Measure this text").font("Liberation Sans", 10, 700);
    EXPECT_GT(s.control("?Measure").pos().w, 0);
    s.manager().win.destroy("?Measure");
    EXPECT_EQ(s.manager().win.find("?Measure"), nullptr);
    s.press("?OK");
  });
  EXPECT_EQ(w.Run(), ui::RequestCompleted);
  EXPECT_TRUE(d.failures().empty());
}

TEST(Window, AcceptedWritesTheVariable) {
  ui::Driver d;
  Dialog w;
  d.onOpen("Test Dialog", [&](ui::Screen& s) {
    // press() on a check box toggles it, from 0 to 1 here. The entry for the code is upper-case,
    // so ab1 is stored as AB1.
    s.type("?Name", "Zenith").type("?Code", "ab1").press("?Flag").choose("?Pick", "Alpha");
    s.type("?Qty", "7");
    s.press("?Cancel");
  });
  EXPECT_EQ(w.Run(), ui::RequestCancelled);
  // The variables were written as each field was accepted, and Cancel does not put them back: it
  // changes the response, not the values.
  EXPECT_EQ(w.name, "Zenith");
  EXPECT_EQ(w.code, "AB1");
  EXPECT_EQ(w.flag, 1);
  EXPECT_EQ(w.pick, "A");
  EXPECT_EQ(w.qty, 7);
  EXPECT_EQ(w.seen.front(), "?Name");
  EXPECT_TRUE(d.failures().empty());
}

// The driver refuses to act on a window that is no longer open: a key, typing, a press, a choice,
// a tick, the user's keys or the close box on a window closed, hidden or deleted fails, naming the
// window and why, and reaches nothing.
TEST(Driver, ActsOnAWindowNoLongerOpenFailNamingIt) {
  // Each act is tried on a window in three states, closed, hidden and deleted, and has to fail
  // with a text naming the state.
  const std::pair<const char*, std::function<void(ui::Screen&)>> acts[] = {
      {"typing", [](ui::Screen& s) { s.type("?Name", "Zenith"); }},
      {"press", [](ui::Screen& s) { s.press("?OK"); }},
      {"key", [](ui::Screen& s) { s.key("", ui::EscKey); }},
      {"choice", [](ui::Screen& s) { s.choose("?Pick", "Alpha"); }},
      {"tick", [](ui::Screen& s) { s.check("?Flag", true); }},
      {"user's keys", [](ui::Screen& s) { s.userKeys("x"); }},
      {"close box", [](ui::Screen& s) { s.close(); }},
  };
  // Turns the expected exception into its text. An act that goes through gives an empty string,
  // which then fails the searches for the window's name.
  auto failure = [](const std::function<void()>& act) -> std::string {
    try {
      act();
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    return "";
  };
  for (const auto& [name, act] : acts) {
    SCOPED_TRACE(name);
    ui::Driver d;
    std::string closed, hidden, deleted;
    // Starts as true so that a handler that did not run shows up in the check for false below.
    bool openAfterCancel = true;
    {
      Dialog w;
      d.onOpen("Test Dialog", [&](ui::Screen& s) {
        // Cancel closes the window while the handler is still running, so the Screen now stands
        // for a window that is closed but not yet destroyed.
        s.press("?Cancel");
        openAfterCancel = s.open();
        closed = failure([&] { act(s); });
      });
      EXPECT_EQ(w.Run(), ui::RequestCancelled);
      EXPECT_EQ(w.name, "acme");
      // The one entry comes from the Cancel above; had the act got through, it would have added
      // another or changed the name.
      EXPECT_EQ(w.seen, std::vector<std::string>{"?Cancel"});
    }
    {
      Dialog w;
      d.onOpen("Test Dialog", [&](ui::Screen& s) {
        // The widget is hidden directly, without telling the window manager, so the window's own
        // loop is still running.
        s.manager().win.widget()->hide();
        hidden = failure([&] { act(s); });
        // The Screen refuses to act on a hidden window, its close box included, so the manager has
        // to end the loop.
        s.manager().close(ui::RequestCancelled);
      });
      EXPECT_EQ(w.Run(), ui::RequestCancelled);
      EXPECT_EQ(w.name, "acme");
      EXPECT_TRUE(w.seen.empty());
    }
    // The copy outlives the dialog, which goes at the end of the next block. What is left is a
    // Screen whose window has been deleted.
    std::optional<ui::Screen> kept;
    {
      Dialog w;
      d.onOpen("Test Dialog", [&](ui::Screen& s) {
        kept.emplace(s);
        s.press("?Cancel");
      });
      w.Run();
    }
    // Asking whether the window is open has to work after its deletion too: it answers false and
    // does not throw.
    EXPECT_FALSE(kept->open());
    deleted = failure([&] { act(*kept); });
    EXPECT_FALSE(openAfterCancel);
    // Spelling out the type of the first pair lets the other two be written as plain braces.
    for (const auto& [why, got] : {std::pair{"closed", closed}, {"hidden", hidden}, {"deleted", deleted}}) {
      EXPECT_NE(got.find("\"Test Dialog\""), std::string::npos) << why << ": " << got;
      EXPECT_NE(got.find(std::string("no longer open (") + why + ")"), std::string::npos) << got;
    }
    // A refused act is thrown to the caller and is not entered in the driver's failures as well.
    EXPECT_TRUE(d.failures().empty()) << d.failures().front();
  }
}

// A window that works on its own clock and closes itself once its work is done (a progress window)
// stays open, as it opened, for as long as its handler looks at it and acts on it, though its clock
// strikes meanwhile (a busy machine): the clock stands still until the handler returns, then the
// work goes on and closes the window.
TEST(Driver, AWindowThatClosesItselfWaitsForItsHandler) {
  struct Working : Dialog {
    int ticks = 0;
    ui::Level TakeWindowEvent() override {
      // The timer counts in hundredths of a second, so 1 gives the 10 ms interval that the handler
      // looks for below.
      if (event() == ui::Event::OpenWindow) win.timer(1);
      if (event() == ui::Event::Timer) {
        ++ticks;
        // The clock is stopped before the window closes, so the work is done once and ticks ends
        // at 1.
        win.timer(0);
        close(ui::RequestCompleted);
      }
      return Dialog::TakeWindowEvent();
    }
  };
  ui::Driver d;
  Working w;
  // Both start at values the checks reject, so a handler that returned early would be noticed.
  bool openAfterTheClock = false;
  int ticksMeanwhile = -1;
  d.onOpen("Test Dialog", [&](ui::Screen& s) {
    QTimer* clock = nullptr;
    // The window's clock is picked out by what can be seen from outside: a timer directly under
    // the window's widget, running, with an interval of 10 ms.
    for (QTimer* t : s.manager().win.widget()->findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
      if (t->isActive() && t->interval() == 10) clock = t;
    // A failed ASSERT leaves the handler only, not the test; the checks after Run() still take
    // place.
    ASSERT_NE(clock, nullptr) << "the window's clock runs";
    QEventLoop struck;  // until the window's clock strikes
    // The loop ends on the same timeout signal the window listens to. Once exec() returns the
    // clock has really struck, so ticks still at 0 means the event was held back.
    QObject::connect(clock, &QTimer::timeout, &struck, &QEventLoop::quit);
    struck.exec();
    openAfterTheClock = s.open();
    ticksMeanwhile = w.ticks;
    s.type("?Name", "Zenith");
  });
  EXPECT_EQ(w.Run(), ui::RequestCompleted) << "closed by its own work";
  EXPECT_TRUE(openAfterTheClock);
  EXPECT_EQ(ticksMeanwhile, 0) << "no work while the handler was at it";
  EXPECT_EQ(w.ticks, 1);
  // Typing after the strike reached the variable, so the window was still working and not merely
  // still visible.
  EXPECT_EQ(w.name, "Zenith");
  EXPECT_TRUE(d.failures().empty()) << d.failures().front();
}

TEST(Window, AlertedKeysReachTheirHandler) {
  ui::Driver d;
  Dialog w;
  int f2 = 0, ins = 0;
  // A key is bound to one control by its equate, or to the whole window by an empty one.
  w.onKey("?Name", ui::F2Key, [&] { ++f2; });
  w.onKey("", ui::InsertKey, [&] { ++ins; });
  d.onOpen("Test Dialog", [](ui::Screen& s) {
    s.key("?Name", ui::F2Key).key("", ui::InsertKey);
    // A key that neither the control nor the window takes is an error for the driver, so a missing
    // binding is noticed.
    EXPECT_THROW(s.key("?Code", ui::F9Key), std::runtime_error);  // nobody takes it
    s.close();
  });
  w.Run();
  EXPECT_EQ(f2, 1);
  EXPECT_EQ(ins, 1);
}

TEST(Window, WindowEventsReachTheirOperation) {
  struct Events : Dialog {
    std::vector<std::string> got;
    ui::Level TakeWindowEvent() override {
      if (event() == ui::userEvent(3)) got.push_back("user3");
      if (event() == ui::Event::Dropped) got.push_back("drop " + dropped());
      if (event() == ui::Event::Timer) got.push_back("timer");
      return Dialog::TakeWindowEvent();
    }
  };
  ui::Driver d;
  Events w;
  // A real interval of half a second. The handler delivers its own Timer event and then sets the
  // timer to 0, so no second "timer" comes in from the clock.
  w.win.timer(50);
  EXPECT_EQ(w.win.timer(), 50);  // the timer is read back as set
  d.onOpen("Test Dialog", [&](ui::Screen& s) {
    w.post(ui::userEvent(3));  // posted: handled after the events the driver delivers at once
    s.drop({"/tmp/a.pdf", "/tmp/b.png"}).post(ui::Event::Timer);
    w.win.timer(0);
    s.close();
  });
  w.Run();
  // The user event was posted first and arrives last: a posted event waits its turn, while the
  // driver's drop and timer are handled inside the calls.
  EXPECT_EQ(w.got, (std::vector<std::string>{"drop /tmp/a.pdf,/tmp/b.png", "timer", "user3"}));
}

// A window hears that it is the user's again when a window opened over it closes, once, after the
// handler that opened it has finished.
TEST(Window, FocusComesBackWhenAWindowAboveCloses) {
  struct Below : Dialog {
    std::vector<std::string> got;
    Below() {
      // The second window runs inside this handler, so Run() returns here before "back" is noted.
      // The focus event must not cut in between the two.
      onAccepted("?OK", [this] {
        got.push_back("opening");
        Dialog above;
        // Both windows are Dialogs with the same title; renaming this one lets the driver find the
        // right handler for it.
        above.win.title("Above");
        above.Run();
        got.push_back("back");
      });
    }
    ui::Level TakeWindowEvent() override {
      if (event() == ui::Event::GainFocus) got.push_back("focus");
      return Dialog::TakeWindowEvent();
    }
  };
  ui::Driver d;
  Below w;
  d.onOpen("Test Dialog", [&](ui::Screen& s) {
    s.press("?OK");
    // press() has returned, so the nested window and the focus event that followed it are already
    // dealt with.
    EXPECT_EQ(w.got, (std::vector<std::string>{"opening", "back", "focus"}));
  });
  d.onOpen("Above", [](ui::Screen& s) { s.close(); });
  w.Run();
  for (auto& f : d.failures()) ADD_FAILURE() << f;
}

TEST(Window, SelectionAndCursor) {
  ui::Driver d;
  Dialog w;
  d.onOpen("Test Dialog", [](ui::Screen& s) {
    ui::Control& name = s.control("?Name");  // "acme"
    // Positions count from 1 and include the last character. An end of 0 stands for the end of the
    // text, so "acme" gives 1 to 4.
    name.select(1, 0);                        // everything
    EXPECT_EQ(name.selStart(), 1);
    EXPECT_EQ(name.selEnd(), 4);
    name.select(2, 3);
    EXPECT_EQ(name.selStart(), 2);
    EXPECT_EQ(name.selEnd(), 3);
    // With nothing selected the end is reported below the start; that is how a bare cursor is told
    // from a selection of one character, where the two are equal.
    name.cursor(1);                           // at the start, nothing selected
    EXPECT_EQ(name.selStart(), 1);
    EXPECT_LT(name.selEnd(), name.selStart());
    // A negative end means no selection: the cursor goes to position 3 and nothing is marked.
    name.select(3, -1);
    EXPECT_EQ(name.selStart(), 3);
    EXPECT_LT(name.selEnd(), name.selStart());
    s.close();
  });
  w.Run();
  EXPECT_TRUE(d.failures().empty());
}

TEST(Window, MousePositionOfTheLastClick) {
  ui::Driver d;
  Dialog w;
  int x = -1, y = -1;
  // The position is read inside the handler, where it belongs to the click being handled.
  w.onKey("?Name", ui::MouseRight, [&] { x = w.win.mouseX(); y = w.win.mouseY(); });
  d.onOpen("Test Dialog", [&](ui::Screen& s) {
    s.click("?Name", 10, 4, ui::MouseRight);  // a right click, as for a menu at the pointer
    ui::Rect at = s.control("?Name").pos();
    // The click is given relative to the control, but the mouse is reported relative to the
    // window, so the control's own position is added. Two units of slack are allowed.
    EXPECT_NEAR(x, at.x + 10, 2);
    EXPECT_NEAR(y, at.y + 4, 2);
    s.close();
  });
  w.Run();
  EXPECT_TRUE(d.failures().empty());
}

TEST(Window, KeypadDigitsHaveCodesOfTheirOwn) {
  struct Case { int qt; Qt::KeyboardModifiers mods; int code; };
  // The same Qt key gives different codes with and without the keypad modifier: 5 is the character
  // '5' on the main keys and Pad0Key + 5 on the pad. Ctrl is added as a bit on top. The pad's
  // period and comma share one code, as layouts differ in which of them the key sends.
  const Case cases[] = {
      {Qt::Key_5, Qt::NoModifier, '5'},
      {Qt::Key_5, Qt::KeypadModifier, ui::Pad0Key + 5},
      {Qt::Key_0, Qt::KeypadModifier, ui::Pad0Key},
      {Qt::Key_9, Qt::KeypadModifier | Qt::ControlModifier, (ui::Pad0Key + 9) | ui::CtrlKey},
      {Qt::Key_Period, Qt::NoModifier, ui::PeriodKey},
      {Qt::Key_Period, Qt::KeypadModifier, ui::DecimalPadKey},
      {Qt::Key_Comma, Qt::KeypadModifier, ui::DecimalPadKey},
      {Qt::Key_Plus, Qt::KeypadModifier, ui::PlusPadKey},
  };
  for (const Case& c : cases) EXPECT_EQ(ui::keyCodeOf(c.qt, c.mods), c.code) << c.qt << " " << int(c.mods);
}

TEST(Window, DropListDropsDownFromCode) {
  struct Lists : Dialog {
    std::string shown, hidden, off;
    std::vector<std::string> events;
    Lists() {
      win.dropList("?Shown", "Shown:", ui::use(shown, "@s10")).items({"A", "B"});
      win.dropList("?Hidden", "Hidden:", ui::use(hidden, "@s10")).items({"A"});
      win.dropList("?Off", "Off:", ui::use(off, "@s10")).items({"A"});
    }
    // Notes the event and still passes it on, so the base class handles the drop as usual.
    ui::Level TakeFieldEvent() override {
      if (event() == ui::Event::DroppedDown) events.push_back("dropped " + field());
      return Dialog::TakeFieldEvent();
    }
  };
  ui::Driver d;
  Lists w;
  d.onOpen("Test Dialog", [&](ui::Screen& s) {
    s.control("?Hidden").hide();
    s.control("?Off").disable();
    // a hidden or disabled list, and a control that is no list, do not drop down
    for (const char* eq : {"?Hidden", "?Off", "?Name"}) {
      // dropDown() reports whether the list opened. A refusal raises no event, as the empty log
      // after the loop confirms.
      EXPECT_FALSE(s.control(eq).dropDown()) << eq;
      EXPECT_FALSE(s.control(eq).droppedDown()) << eq;
    }
    EXPECT_TRUE(w.events.empty());
    EXPECT_TRUE(s.control("?Shown").dropDown());
    EXPECT_TRUE(s.control("?Shown").droppedDown());
    // The event has been handled by the time dropDown() returns, so the log can be checked at
    // once.
    EXPECT_EQ(w.events, (std::vector<std::string>{"dropped ?Shown"}));
    s.close();
  });
  w.Run();
  EXPECT_TRUE(d.failures().empty());
}

TEST(Window, ComboDropsDownImagesKnowTheirSizeKeysAreFlushed) {
  struct Combo : Dialog {
    std::string cat;
    std::vector<std::string> events;
    Combo() {
      win.dropCombo("?Category", "Category:", ui::use(cat, "@s10")).items({"Labor", "Material"});
      win.image("?Image");
    }
    ui::Level TakeFieldEvent() override {
      if (event() == ui::Event::DroppedDown) events.push_back("dropped " + field());
      return Dialog::TakeFieldEvent();
    }
  };
  // mkdtemp writes the chosen name over the X's, so the template must be a writable array and not
  // a string literal.
  char tmpl[] = "/tmp/twkimgXXXXXX";
  std::string dir = mkdtemp(tmpl), png = dir + "/wide.png";
  {
    // 40 x 24 red pixels
    static const unsigned char bytes[] =
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x28\x00\x00\x00\x18\x08"
        "\x02\x00\x00\x00\x07\xe6\x28\x97\x00\x00\x00\x25\x49\x44\x41\x54\x78\xda\xed\xcd\xc1\x09\x00\x00"
        "\x08\x00\xa1\xdb\x7f\xe9\x1a\x23\x08\xc1\xbf\x4d\x9d\x48\x2c\x16\x8b\xc5\x62\xb1\x58\x2c\xfe\x13\x2f"
        "\xc0\xa4\xbc\x6e\x46\xd9\xe9\xbe\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
    FILE* f = std::fopen(png.c_str(), "wb");
    ASSERT_TRUE(f);
    // The length comes from sizeof because the data contains zero bytes, at which strlen would
    // stop. The 1 taken off is the terminator that the literal adds.
    std::fwrite(bytes, 1, sizeof bytes - 1, f);
    std::fclose(f);
  }
  ui::Driver d;
  Combo w;
  d.onOpen("Test Dialog", [&](ui::Screen& s) {
    EXPECT_FALSE(s.control("?Category").droppedDown());
    s.dropDown("?Category");
    EXPECT_TRUE(s.control("?Category").droppedDown());
    EXPECT_EQ(w.events, (std::vector<std::string>{"dropped ?Category"}));

    ui::Control& img = s.control("?Image");
    // Without a picture the size is 0 and not an error.
    EXPECT_EQ(img.imageSize().w, 0);  // nothing loaded yet
    img.image(png);
    ui::Rect natural = img.imageSize();
    EXPECT_GT(natural.w, 0);
    EXPECT_GT(natural.h, 0);
    // The control is made 10 by 10 and the picture loaded again; imageSize() has to answer for the
    // file and not for the box.
    img.pos(0, 0, 10, 10).image(png);  // shown smaller: the picture's own size is still known
    EXPECT_EQ(img.imageSize().w, natural.w);
    EXPECT_EQ(img.imageSize().h, natural.h);

    // typeAhead() leaves the keys waiting. flushKeys() throws them away, and the repaint then
    // handles whatever is left, so the entry stays empty.
    s.typeAhead("?Code", "xyz");
    ui::flushKeys();
    w.win.repaint();  // whatever is pending is handled now
    EXPECT_EQ(s.text("?Code"), "");
    // The same steps without the flush, to show that the keys would otherwise have arrived. They
    // come out in capitals because the entry is upper-case.
    s.typeAhead("?Code", "ab");
    s.control("?Code").focus();
    w.win.repaint();
    EXPECT_EQ(s.text("?Code"), "AB");  // without the flush the keys arrive
    s.close();
  });
  w.Run();
  std::filesystem::remove_all(dir);
  for (auto& f : d.failures()) ADD_FAILURE() << f;
}

TEST(Window, CloseDownCanBeRefusedForNow) {
  struct Busy : Dialog {
    bool busy = true;
    ui::Level TakeCloseEvent() override {
      // The refusal is made while the CloseDown event is being handled, and closeDown() then
      // returns false.
      if (event() == ui::Event::CloseDown && busy) cantCloseNow();
      return ui::Level::Benign;
    }
  };
  ui::Driver d;
  Busy w;
  d.onOpen("Test Dialog", [&](ui::Screen&) {
    EXPECT_FALSE(ui::closeDown());
    // Once the window is no longer busy the same call succeeds and closes it, which is why this
    // handler needs no close() of its own.
    w.busy = false;
    EXPECT_TRUE(ui::closeDown());
  });
  w.Run();
  EXPECT_TRUE(d.failures().empty());
}

TEST(Window, LeftOpenWindowFailsTheDriver) {
  ui::Driver d;
  // A short allowance in milliseconds, so the test does not wait long for the window to be given
  // up.
  d.timeoutMs = 200;
  Dialog w;
  // The handler does nothing and leaves the window open. The driver has to close it itself, or
  // Run() would not return, and it notes one failure.
  d.onOpen("Test Dialog", [](ui::Screen&) {});
  w.Run();
  ASSERT_EQ(d.failures().size(), 1u);
  EXPECT_NE(d.failures()[0].find("left open"), std::string::npos);
}

// A window that works, or waits for a window opened from it that works, is not one left open, however
// long the work takes on a busy machine: only the time a window sits idle counts. The work is a number
// of steps of processor time, each posted on the window's loop, many times the idle allowance in all.
TEST(Window, OnlyAnIdleWindowCountsAsLeftOpen) {
  // Burns processor time rather than waiting for the wall clock, so on a loaded machine a step
  // takes longer in real time but remains the same amount of work.
  auto spin = [](double seconds) {
    timespec t{};
    auto cpu = [&t] { ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t); return double(t.tv_sec) + double(t.tv_nsec) / 1e9; };
    for (const double until = cpu() + seconds; cpu() < until;) {}
  };
  // the window's own work: 60 steps of 20 ms, posted one after the other, then the window closes
  auto work = [&spin](ui::WindowManager& m, std::function<void()> done) {
    // The function has to hold itself to post its next step, so it lives behind a shared pointer
    // that the posted call copies. It is still there after work() has returned.
    auto step = std::make_shared<std::function<void(int)>>();
    *step = [&m, &spin, step, done](int left) {
      // Sixty steps of 20 ms make about 1.2 s of work, six times the 200 ms allowance set below.
      spin(0.02);
      if (left == 0) return done();
      // A delay of 0 goes back to the event loop between steps, so the window keeps handling
      // events while it works. With the widget as context, a step still waiting is dropped if the
      // window goes first.
      QTimer::singleShot(0, m.win.widget(), [step, left] { (*step)(left - 1); });
    };
    (*step)(60);
  };
  {
    ui::Driver d;
    d.timeoutMs = 200;
    Dialog w;
    d.onOpen("Test Dialog", [&](ui::Screen& s) {
      // The handler returns long before the work is done, so the manager's pointer is copied and
      // the Screen is not referred to later.
      ui::WindowManager* m = &s.manager();
      work(*m, [m] { m->close(ui::RequestCompleted); });
    });
    w.Run();
    EXPECT_TRUE(d.failures().empty()) << d.failures()[0];
  }
  // The same nested run twice: the outer window may wait for the inner one as long as needed, but
  // must not be left idle once the inner one has closed.
  for (bool closeOuter : {true, false}) {
    SCOPED_TRACE(closeOuter ? "the outer window closed after the inner" : "the outer window left open");
    ui::Driver d;
    d.timeoutMs = 200;
    Dialog outer;
    d.onOpen("Test Dialog", [&](ui::Screen& s) {
      // Registered from within the outer handler, when the outer window has already taken its own,
      // so this one goes to the inner window although the titles are equal.
      d.onOpen("Test Dialog", [&](ui::Screen& inner) {
        ui::WindowManager* m = &inner.manager();
        work(*m, [m] { m->close(ui::RequestCompleted); });
      });
      Dialog inner;
      inner.Run();
      if (closeOuter) s.manager().close(ui::RequestCompleted);
    });
    outer.Run();
    if (closeOuter) {
      EXPECT_TRUE(d.failures().empty()) << d.failures()[0];
    } else {
      // One failure, for the outer window; the inner one closed by itself.
      ASSERT_EQ(d.failures().size(), 1u);
      EXPECT_NE(d.failures()[0].find("left open"), std::string::npos);
    }
  }
}

TEST(Services, MessageBoxesAnswerFromTheScript) {
  ui::Driver d;
  // Answers are used up in this order. They can be a button constant, the text of a button or its
  // number counted from 1, and the text is matched whatever its case.
  d.answer(ui::ButtonNo).answer("&Cancel").answer(2).answer("&no");
  EXPECT_EQ(ui::message("Save?|Really", "Confirm", ui::Icon::Question, ui::ButtonYes | ui::ButtonNo), ui::ButtonNo);
  // With buttons given as text the result is the position: &Cancel is the second, so 2.
  EXPECT_EQ(ui::message("Go on?", "Confirm", ui::Icon::Question, "&Proceed|&Cancel"), 2);
  EXPECT_EQ(ui::message("Pick", "Email", ui::Icon::Question, "&Internal|&MS Outlook"), 2);
  EXPECT_EQ(ui::message("Sure?", "Confirm", ui::Icon::Question, "&Yes|&No"), 2);
  EXPECT_TRUE(d.failures().empty());
  // an unexpected box is a failure and answers the default button
  EXPECT_EQ(ui::message("Surprise", "Oops", ui::Icon::Exclamation, ui::ButtonOk | ui::ButtonCancel, ui::ButtonCancel),
            ui::ButtonCancel);
  // ASSERT stops here if nothing was noted. The box is still logged in shown(), so a test can see
  // what popped up.
  ASSERT_EQ(d.failures().size(), 1u);
  EXPECT_EQ(d.shown().back(), "message|Oops|Surprise");
}

TEST(Services, RuntimeMessagesUseTheMessageBox) {
  ui::Driver d;
  d.answer(ui::ButtonRetry);
  rt::Message m;
  m.text = "The file is locked.";
  m.title = "File Error";
  m.buttons = rt::Button::Retry | rt::Button::Cancel;
  // The runtime asks in its own button type and gets that type back, though the script answered
  // with the window layer's constant.
  EXPECT_EQ(rt::present(m), rt::Button::Retry);
  EXPECT_EQ(d.shown().back(), "message|File Error|The file is locked.");
}

TEST(Services, WindowsRememberTheirPlace) {
  // The process id in the name keeps test runs going on at the same time out of each other's
  // folder.
  auto dir = std::filesystem::temp_directory_path() / ("twkui" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  rt::INIClass ini;
  ini.Init("places.ini", 0, 0, dir);
  // The settings object is shared by the whole program. The earlier one is kept and put back
  // before ini goes out of scope, so no later test uses a dead object.
  rt::INIClass* before = rt::setSettings(&ini);
  {
    ui::Driver d;
    Dialog w;
    w.win.at(33, 44);
    d.onOpen("Test Dialog", [](ui::Screen& s) { s.close(); });
    w.Run();
  }
  rt::WindowPlace p;
  // The place is stored under the second name given to the Dialog constructor, not under the
  // window's title. It was written by the run in the block above, which has ended.
  ASSERT_TRUE(ini.Fetch("TestDialog", p));
  EXPECT_EQ(p.x, 33);
  EXPECT_EQ(p.y, 44);
  EXPECT_GT(p.width, 0);
  rt::setSettings(before);
  std::filesystem::remove_all(dir);
}

TEST(Services, AnswerWithoutSuchButtonFails) {
  ui::Driver d;
  // Retry is not among the buttons of this box, so the scripted answer cannot be given; that is
  // one failure.
  d.answer(ui::ButtonRetry);
  ui::message("Text", "T", ui::Icon::None, ui::ButtonOk);
  EXPECT_EQ(d.failures().size(), 1u);
}

TEST(Services, BeepsOnlyWhenAudible) {
  ui::Driver d;
  ui::setAudibleBeeps(false);
  ui::beep();
  rt::beep();  // the rules' beep goes through the window layer's beeper
  EXPECT_EQ(d.beeps, 0);
  ui::setAudibleBeeps(true);
  ui::beep();
  rt::beep();
  ui::setAudibleBeeps(false);
  // The two beeps made while sound was off are not counted, only the one from each layer after it
  // was turned on. The switch is global, so it is turned off again first.
  EXPECT_EQ(d.beeps, 2);
}

TEST(Services, PopupMenusCountSelectableItems) {
  // The marks in a menu text: & before the shortcut letter, ~ for a disabled item, a lone - for a
  // separator, and braces around a submenu whose first part is its title.
  const std::string menu = "&Tag|~&Untag|-|{Send &To|&File|&Mail}|Tag &All";
  // Separators and submenu titles get no number, but disabled items do: Tag 1, Untag 2, File 3,
  // Mail 4, Tag All 5. Adding an item shifts the numbers behind it.
  EXPECT_EQ(ui::popupItems(menu), (std::vector<std::string>{"Tag", "Untag", "File", "Mail", "Tag All"}));
  ui::Driver d;
  // The answer 3 picks File from the submenu, and 0 stands for a menu closed without a choice.
  d.answerMenu(3).answerMenu(0);
  EXPECT_EQ(ui::popup(menu), 3);
  EXPECT_EQ(ui::popup(menu), 0);
  EXPECT_TRUE(d.failures().empty());
}

TEST(Services, PopupItemsTakeTheirPictureFromTheFront) {
  // A ~ inside the brackets belongs to the picture's name, while one after them disables the item,
  // as for Print.
  const std::string menu = "[~preview.ico]&Preview|[~print.ico]~&Print|-|Cancel";
  EXPECT_EQ(ui::popupItems(menu), (std::vector<std::string>{"Preview", "Print", "Cancel"}));
  ui::Driver d;
  d.answerMenu(3);
  EXPECT_EQ(ui::popup(menu), 3);
  EXPECT_TRUE(d.failures().empty());
}

TEST(Services, DialogsAnswerFromTheScript) {
  ui::Driver d;
  // Files, dates and calculator entries are scripted by separate calls; the two file answers are
  // used in order.
  d.answerFile("/tmp/a.pdf").answerFile("").answerDate(rt::validDate(3, 15, 2024)).answerCalculator("12*3+4");
  std::string path;
  EXPECT_TRUE(ui::fileDialog("PDF File Name and Location", path, "PDF Files|*.pdf", ui::FileSave));
  EXPECT_EQ(path, "/tmp/a.pdf");
  // An empty file name stands for a cancelled dialog, so the call returns false.
  EXPECT_FALSE(ui::fileDialog("Open", path));
  EXPECT_EQ(ui::calendar(0), rt::validDate(3, 15, 2024));
  std::string v;
  EXPECT_TRUE(ui::calculator(v));
  // The calculator's answer is an expression that is worked out as if typed: 12*3+4 gives 40.
  EXPECT_EQ(v, "40");
  EXPECT_TRUE(d.failures().empty());
  EXPECT_EQ(ui::calendar(0), 0);  // not scripted: a failure, and cancelled
  EXPECT_EQ(d.failures().size(), 1u);
}

TEST(Services, CalculatorReadsExpressions) {
  struct Case { const char* expr; const char* result; bool ok; };
  // Multiplication binds before addition, brackets change that, thousands commas are ignored and a
  // leading minus is a sign. Division by zero and an unfinished sum return false.
  const Case cases[] = {{"1+2*3", "7", true}, {"(1+2)*3", "9", true}, {"1,000/8", "125", true},
                        {"-2.5*2", "-5", true}, {"1/0", "", false},    {"2+", "", false}};
  for (auto& c : cases) {
    std::string r;
    EXPECT_EQ(ui::calculate(c.expr, r), c.ok) << c.expr;
    // The result text is compared only on success; after a failure nothing is promised about it.
    if (c.ok) {
      EXPECT_EQ(r, c.result) << c.expr;
    }
  }
}

// The window library switches the C library to the user's locale; a comma-decimal locale must not
// change what the calculator reads or writes.
TEST(Services, CalculatorIgnoresTheNumericLocale) {
  const char* was = std::setlocale(LC_NUMERIC, nullptr);
  // The text returned by setlocale may be overwritten by the next call, so it is copied before the
  // locale is changed.
  const std::string saved = was ? was : "C";
  // The second locale is tried when the first cannot be set, and the test is skipped when neither
  // is installed.
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_CA.UTF-8"))
    GTEST_SKIP() << "no comma-decimal locale installed";
  std::string r;
  EXPECT_TRUE(ui::calculate("1.5*3", r));
  EXPECT_EQ(r, "4.5");
  // The locale belongs to the whole process, so it is put back for the tests that follow.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(Services, DocumentsOpenOnlyWhenTheyExist) {
  ui::Driver d;
  EXPECT_FALSE(ui::openDocument("/nonexistent/file.pdf"));
  EXPECT_TRUE(ui::openDocument(TWK_UI_TEST_DIR "/CMakeLists.txt"));
  // The missing file was refused before it reached the driver's list, so just the existing one is
  // counted.
  EXPECT_EQ(d.openedDocuments().size(), 1u);
}

// Paging over a large source: pages stay whole at both ends and the row count stays a page.
struct Item { int64_t id; std::string name; };

struct Pager : ui::WindowManager {
  // Members are built in the order written: the rows and the buffer come before the source that
  // refers to them, and the list and the source before the browse. Keep that order when adding
  // members.
  std::vector<Item> items;
  Item buf;
  ui::VectorSource<Item> src{items, buf};
  ui::Control& list = win.list("?List");
  ui::Browse brw{*this, list, src};
  explicit Pager(int n) : WindowManager("Pager", "") {
    // Ids start at 1 and names at 100000. The equal number of digits makes the order by text the
    // same as the order by number, so row n of the whole list is item 99999 + n.
    for (int i = 0; i < n; ++i) items.push_back({i + 1, "Item " + std::to_string(100000 + i)});
    // The identity is what the browse knows a row by when its place in the list changes.
    src.field("Name", [](const Item& r) { return r.name; }).identity([](const Item& r) { return r.id; });
    src.order("+UPPER(Name)");
    // The column is bound to the buffer and not to the rows; a row's text is read through it.
    brw.column("Name", "Name", ui::use(buf.name, "@s20"));
    brw.setPageSize(10);
  }
};

TEST(Browse, PagesOverALargeSource) {
  ui::Driver d;
  Pager w(1000);
  d.onOpen("Pager", [&](ui::Screen& s) {
    ui::Browse& b = s.browse("?List");
    b.setPageSize(10);
    b.home();
    EXPECT_EQ(s.cell("?List", 1, 1), "Item 100000");
    b.pageDown();
    // The second page begins with the eleventh row, 100010.
    EXPECT_EQ(s.cell("?List", 1, 1), "Item 100010");
    EXPECT_EQ(b.rows().size(), 10u);
    b.last();
    EXPECT_EQ(s.cell("?List", 10, 1), "Item 100999");
    EXPECT_EQ(b.selected(), 10);
    b.pageDown();  // at the end: stays, the last row highlighted
    EXPECT_EQ(s.cell("?List", 10, 1), "Item 100999");
    b.pageUp();
    // The last page runs from 100990 to 100999, so the one before it starts at 100980 and the
    // pages do not overlap.
    EXPECT_EQ(s.cell("?List", 1, 1), "Item 100980");
    // Up on the very first row has nowhere to go and leaves the page as it is.
    s.key("?List", ui::HomeKey).key("?List", ui::UpKey);
    EXPECT_EQ(s.cell("?List", 1, 1), "Item 100000");
    // Home highlights row 1, nine presses reach row 10, and the tenth moves the page on by one row
    // with the highlight still at the bottom.
    for (int i = 0; i < 10; ++i) s.key("?List", ui::DownKey);  // the tenth press scrolls by one
    EXPECT_EQ(s.cell("?List", 1, 1), "Item 100001");
    EXPECT_EQ(b.selected(), 10);
    // Finds the first row at or after the text, whatever the case, and puts it at the top of the
    // page: 100500 is the first to begin with 1005.
    b.locate("item 1005");
    EXPECT_EQ(s.cell("?List", 1, 1), "Item 100500");
    b.locate("zzz");  // past the end: the last page
    EXPECT_EQ(s.cell("?List", 10, 1), "Item 100999");
    b.holdAll();  // every row, as for sending the list's contents out
    EXPECT_EQ(b.rows().size(), 1000u);
    EXPECT_TRUE(b.locate("item 1005"));
    // With every row held there is no page to move, so the found row is reached through
    // selected().
    EXPECT_EQ(s.cell("?List", b.selected(), 1), "Item 100500");
    s.close();
  });
  w.Run();
  for (auto& f : d.failures()) ADD_FAILURE() << f;
}

TEST(Browse, SmallSourceFillsWhatItHas) {
  ui::Driver d;
  Pager w(3);
  d.onOpen("Pager", [&](ui::Screen& s) {
    ui::Browse& b = s.browse("?List");
    EXPECT_EQ(b.rows().size(), 3u);
    // There is no second page, so the rows stay and the highlight goes to the last one.
    b.pageDown();
    EXPECT_EQ(b.rows().size(), 3u);
    EXPECT_EQ(b.selected(), 3);
    w.items.clear();
    // The source is reset before the browse: it must first take note that the rows are gone, or
    // the browse would reload from what the source still held.
    w.src.reset();
    b.reset();
    EXPECT_TRUE(b.rows().empty());
    // An empty list has no highlighted row to load, and says so with false.
    EXPECT_FALSE(b.fetchSelected());
    s.close();
  });
  w.Run();
  EXPECT_TRUE(d.failures().empty());
}

// A pick list over an rt::Queue: shown in the queue's order, located by name, sorted by text.
struct Pick {
  rt::String<30> name;
  uint32_t id = 0;
  // Ties the names used in order texts and columns to the struct's members. The table is static,
  // so it is built once, on first use.
  static const rt::QueueFields<Pick>& queueFields() {
    static const rt::QueueFields<Pick> f{{"PQ:Name", &Pick::name}, {"PQ:ID", &Pick::id}};
    return f;
  }
};

struct PickWindow : ui::WindowManager {
  rt::Queue<Pick> q;
  Pick buf;
  ui::QueueSource<Pick> src{q, buf};
  ui::Control& list = win.list("?List");
  ui::Browse brw{*this, list, src};
  PickWindow() : WindowManager("Queue Pick", "") {
    // Added out of order on purpose, as name 55, name 33, name 99 and name 11, so that a sorted
    // list can be told from an unsorted one.
    for (uint32_t i : {5u, 3u, 9u, 1u}) q.add(Pick{"name " + std::to_string(i * 11), i});
    // The locator writes the typed text into the field the order sorts by, which makes a key that
    // can be compared with the rows.
    src.order("+UPPER(PQ:Name)").locator([](Pick& k, const std::string& t) { k.name = t; });
    src.identity([](const Pick& p) { return int64_t(p.id); });
    brw.column("PQ:Name", "Name", ui::use(buf.name)).editable = true;
    brw.column("PQ:ID", "ID", ui::use(buf.id, "@n3"));
    // Without a locator box, the keys typed on the list itself do the finding.
    brw.locator(nullptr).headerSort();
  }
};

// Two lists over the same kind of rows in one window: each keeps its own header order.
struct TwoLists : ui::WindowManager {
  std::vector<Item> items;
  Item buf;
  // Both sources share the rows and the buffer, and so differ only in their own state, such as the
  // order.
  ui::VectorSource<Item> srcA{items, buf}, srcB{items, buf};
  ui::Control& listA = win.list("?ListA");
  ui::Control& listB = win.list("?ListB");
  ui::Browse a{*this, listA, srcA}, b{*this, listB, srcB};
  TwoLists() : WindowManager("Two Lists", "") {
    // The rows are stored as 2, 3, 1, so an unsorted list would show Item 2 first and fail the
    // checks.
    for (int i : {2, 3, 1}) items.push_back({i, "Item " + std::to_string(i)});
    for (auto* src : {&srcA, &srcB})
      src->field("Name", [](const Item& r) { return r.name; })
          .numericField("ID", [](const Item& r) { return double(r.id); })
          .identity([](const Item& r) { return r.id; })
          .order("ID");
    for (auto* brw : {&a, &b}) {
      brw->column("Name", "Name", ui::use(buf.name, "@s20"));
      brw->headerSort();
    }
  }
};

TEST(Browse, HeaderSortIsKeptPerList) {
  ui::Driver d;
  TwoLists w;
  d.onOpen("Two Lists", [&](ui::Screen& s) {
    s.header("?ListA", 1);
    EXPECT_EQ(s.cell("?ListA", 1, 1), "Item 1");
    s.header("?ListB", 1);  // its first click: ascending, whatever the other list did
    EXPECT_EQ(s.cell("?ListB", 1, 1), "Item 1");
    // The second click on the same header turns the order round, so Item 3 comes first here while
    // list B stays ascending.
    s.header("?ListA", 1);
    EXPECT_EQ(s.cell("?ListA", 1, 1), "Item 3");
    EXPECT_EQ(s.cell("?ListB", 1, 1), "Item 1");
    w.a.setOrder(1);        // back to its own order: the next click starts ascending again
    EXPECT_EQ(s.cell("?ListA", 1, 1), "Item 1");
    s.header("?ListA", 1);
    EXPECT_EQ(s.cell("?ListA", 1, 1), "Item 1");
    s.close();
  });
  w.Run();
  for (auto& f : d.failures()) ADD_FAILURE() << f;
}

// Rows dragged from one list onto another: the target's window hears of the drop; cells carry
// their own weight; password entries hide what is typed.
struct DragLists : TwoLists {
  std::string pass;
  std::vector<std::string> heard;
  DragLists() {
    win.entry("?Pass", "Password", ui::use(pass)).password();
    // A list gives rows away under an id, and another takes them if it names that id. Here A gives
    // and B takes, and neither does the reverse.
    a.dragId("Row").dragCursor("~drop.cur");
    b.dropIds({"Row"});
    // Called for the rows as they are filled, so the weight belongs to the cells of this list;
    // those of list A stay at 0.
    b.onRow([](ui::Row& r) { r.cells[0].weight = 700; });
  }
  // For a drop on a list the key code carries two values: the target row in the low 16 bits and
  // the modifier keys above them.
  ui::Level TakeEvent() override {
    if (event() == ui::Event::Dropped)
      heard.push_back(field() + " " + dropped() + " " + std::to_string(keyCode() & 0xFFFF) + " " +
                      std::to_string(keyCode() >> 16));
    return TwoLists::TakeEvent();
  }
};

TEST(Browse, RowsDragBetweenListsCellsWeighAndEntriesHide) {
  ui::Driver d;
  DragLists w;
  d.onOpen("Two Lists", [&](ui::Screen& s) {
    EXPECT_TRUE(s.control("?Pass").isPassword());
    EXPECT_EQ(w.b.rows()[0].cells[0].weight, 700);
    EXPECT_EQ(w.a.rows()[0].cells[0].weight, 0);
    s.drag("?ListA", 2, "?ListB", 3, true);
    // List B has three rows, so a drop at row 9 falls below them and is reported as row 0. The
    // drag is accepted all the same.
    s.drag("?ListA", 1, "?ListB", 9);   // below the rows
    EXPECT_EQ(w.a.dragRow(), 1);
    EXPECT_THROW(s.drag("?ListB", 1, "?ListA", 1), std::runtime_error) << "list A takes no drags";
    EXPECT_EQ(w.a.cursorOver(w.a), "no-drop") << "list A does not take its own rows";
    EXPECT_EQ(w.b.cursorOver(w.a), "no-drop");
    EXPECT_TRUE(ui::knownIconName("~drop.cur"));
    s.close();
  });
  w.Run();
  EXPECT_EQ(w.heard, (std::vector<std::string>{"?ListB Row 3 " + std::to_string(ui::CtrlKey), "?ListB Row 0 0"}));
  // One cursor entry for each drag(): twice the source's own cursor, then no-drop for the refused
  // one. The cursorOver() calls leave no entry.
  EXPECT_EQ(d.shown(), (std::vector<std::string>{"cursor|~drop.cur", "cursor|~drop.cur", "cursor|no-drop"}));
  for (auto& f : d.failures()) ADD_FAILURE() << f;
}

TEST(Browse, ColumnsWidthsHeadersAndTheMouse) {
  ui::Driver d;
  Pager w(30);
  w.brw.column("Name", "Second", ui::use(w.buf.name, "@s20"), 40);
  d.onOpen("Pager", [&](ui::Screen& s) {
    ui::Browse& b = s.browse("?List");
    b.setColumnWidth(1, 60);
    // The width comes back exactly as set, for an even and an odd value, so no rounding creeps in
    // when a width is read and set again.
    EXPECT_EQ(b.columnWidth(1), 60);
    b.setColumnWidth(1, 61);
    EXPECT_EQ(b.columnWidth(1), 61);
    // Width 0 hides the column but keeps its number, so it can be widened again by the same index.
    b.setColumnWidth(2, 0);  // hidden
    EXPECT_EQ(b.columnWidth(2), 0);
    b.setColumnWidth(2, 30).setHeaderText(2, "Second[+]");
    EXPECT_EQ(b.headerText(2), "Second[+]");
    // measuring: longer texts are wider, bold wider than regular
    int shortW = b.textWidth("Item"), longW = b.textWidth("Item 100000 and more");
    EXPECT_GT(shortW, 0);
    EXPECT_GT(longW, shortW);
    // Equal is allowed here, because a font may have no wider bold face to measure with.
    EXPECT_GE(b.textWidth("WWWWWWWW", "", 0, 700), b.textWidth("WWWWWWWW"));
    EXPECT_GT(b.cellPadding(), 0);
    EXPECT_EQ(b.iconWidth(1), 0);  // no icons
    // a click on the third row of the second column
    s.click("?List", b.columnWidth(1) + 4, 0, ui::MouseLeft);
    EXPECT_EQ(b.mouseColumn(), 2);
    EXPECT_EQ(b.mouseRow(), 1);
    EXPECT_FALSE(b.mouseOnBorder());
    s.close();
  });
  w.Run();
  for (auto& f : d.failures()) ADD_FAILURE() << f;
}

// A border double-click reaches the window as a header event with MouseLeft2; a plain click does not.
struct BorderWatch : Pager {
  std::vector<int> keys;
  BorderWatch() : Pager(5) {
    brw.column("Name", "Second", ui::use(buf.name, "@s20"), 40);
    brw.headerSort();
  }
  // Notes the key code of header events: the column is in the low 16 bits and the mouse key above
  // them.
  ui::Level TakeEvent() override {
    if (event() == ui::Event::HeaderPressed) keys.push_back(keyCode());
    return WindowManager::TakeEvent();
  }
};

TEST(Browse, HeaderBorderDoubleClick) {
  ui::Driver d;
  BorderWatch w;
  d.onOpen("Pager", [&](ui::Screen& s) {
    ui::Browse& b = s.browse("?List");
    std::string before = s.cell("?List", 1, 1);
    s.headerBorder("?List", 1);
    ASSERT_EQ(w.keys.size(), 1u);
    // The shift binds before the bar, so this reads as column 1 combined with MouseLeft2 in the
    // upper half.
    EXPECT_EQ(w.keys[0], 1 | ui::MouseLeft2 << 16);
    EXPECT_TRUE(b.mouseOnBorder());
    EXPECT_EQ(b.mouseColumn(), 1);
    // Header sorting is on in this window, so an unchanged first row shows that the border click
    // was kept apart from a sort.
    EXPECT_EQ(s.cell("?List", 1, 1), before);  // not taken as a sort click
    s.close();
  });
  w.Run();
  for (auto& f : d.failures()) ADD_FAILURE() << f;
}

TEST(Browse, OverAQueue) {
  ui::Driver d;
  PickWindow w;
  d.onOpen("Queue Pick", [&](ui::Screen& s) {
    // The rows went in as 5, 3, 9, 1 and come out ordered by name.
    EXPECT_EQ(s.rows("?List"), (std::vector<std::vector<std::string>>{
                                   {"name 11", "1"}, {"name 33", "3"}, {"name 55", "5"}, {"name 99", "9"}}));
    s.keys("?List", "N");  // one-key locator: the first name with that letter, either case
    EXPECT_EQ(s.browse("?List").selected(), 1);
    // Typed text may be in either case; NAME 5 leads to name 55, whose id is 5.
    EXPECT_TRUE(s.browse("?List").locate("NAME 5"));
    EXPECT_EQ(s.cell("?List", s.browse("?List").selected(), 2), "5");
    // The first click sorts ids upwards and the second downwards, which brings 9 to the top.
    s.header("?List", 2).header("?List", 2);  // by ID, then turned round
    EXPECT_EQ(s.cell("?List", 1, 2), "9");
    s.edit("?List", 1, 1, "renamed");
    // The edited row has id 9, which was added third. Finding it at position 1 shows that the sort
    // reorders the queue itself and that the edit is written back there.
    EXPECT_EQ(w.q.at(1)->name.str(), "renamed");
    s.close();
  });
  w.Run();
  for (auto& f : d.failures()) ADD_FAILURE() << f;
}

}  // namespace

namespace {

// Clicks a list alerts reach the window as alert keys on the list, with the row under the pointer
// highlighted, whether or not the list has update buttons.
struct ClickWatch : Pager {
  std::vector<std::string> got;
  // Only clicks alerted here are passed to the window as alert keys; the plain left click is left
  // out and serves as the contrast.
  ClickWatch() : Pager(5) { list.alert(ui::MouseLeft2).alert(ui::MouseRight); }
  ui::Level TakeFieldEvent() override {
    // fetchSelected() loads the highlighted row into the buffer, so it has to come before buf.name
    // is read. It also keeps an empty list from logging an old name.
    if (event() == ui::Event::AlertKey && field("?List") && brw.fetchSelected())
      got.push_back(std::to_string(keyCode()) + " " + buf.name);
    return WindowManager::TakeFieldEvent();
  }
};

TEST(Browse, AlertedClicksReachTheWindow) {
  ui::Driver d;
  ClickWatch w;
  d.onOpen("Pager", [&](ui::Screen& s) {
    // The highlight starts on row 3, so the click on the first row has to move it before the event
    // arrives.
    s.select("?List", 3);
    s.click("?List", 4, 1, ui::MouseLeft2);  // the mouse on the first row
    EXPECT_EQ(w.brw.selected(), 1);
    s.doubleClick("?List", 2);
    s.click("?List", 4, 1, ui::MouseRight);
    s.click("?List", 4, 1, ui::MouseLeft);  // not alerted: the list's own
    s.close();
  });
  w.Run();
  const std::string dbl = std::to_string(ui::MouseLeft2), right = std::to_string(ui::MouseRight);
  // Three alerted clicks on rows 1, 2 and 1. The last click, a plain left one, adds nothing.
  EXPECT_EQ(w.got, (std::vector<std::string>{dbl + " Item 100000", dbl + " Item 100001", right + " Item 100000"}));
  for (auto& f : d.failures()) ADD_FAILURE() << f;
}

TEST(Window, DroppedNamesStayWhole) {
  struct Drops : ui::WindowManager {
    Drops() : WindowManager("Drops", "") { win.entry("?Name", "Name", ui::use(name, "@s20")); }
    std::string name, joined;
    std::vector<std::string> files;
    ui::Level TakeWindowEvent() override {
      // Both forms of the drop are taken during the event, one as joined text and one as a list.
      if (event() == ui::Event::Dropped) {
        joined = dropped();
        files = droppedFiles();
      }
      return WindowManager::TakeWindowEvent();
    }
  };
  ui::Driver d;
  Drops w;
  d.onOpen("Drops", [&](ui::Screen& s) {
    // The first name contains a comma, the very character that joins the names. The joined text
    // can therefore not be split back into two files, and a window that needs the names uses the
    // list.
    s.drop({"/tmp/Smith, Jones.pdf", "/tmp/b.png"});
    s.close();
  });
  w.Run();
  EXPECT_EQ(w.files, (std::vector<std::string>{"/tmp/Smith, Jones.pdf", "/tmp/b.png"}));
  EXPECT_EQ(w.joined, "/tmp/Smith, Jones.pdf,/tmp/b.png");  // the older joined text
  for (auto& f : d.failures()) ADD_FAILURE() << f;
}

}  // namespace
