// A text an entry refuses stops every button that saves, prints or posts, whatever the window's
// handlers show meanwhile: the message names the entry and why, the focus goes to it, nothing is
// written.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolTip>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "rt/decimal.h"
#include "ui/driver.h"
#include "ui/form.h"
#include "ui/services.h"

namespace {

[[maybe_unused]] const int offscreen = setenv("QT_QPA_PLATFORM", "offscreen", 0);

// An invoice line: the quantity's handler works out the total and shows the whole form again, as
// the module's forms do; the amount comes after it in the window.
struct LineForm : ui::Form {
  int32_t quantity = 1;
  rt::Dec<15, 2> amount;
  rt::Decimal total;
  uint32_t counter = 7;
  int16_t small = 1;
  std::string memo = "kept";
  std::string code;   // digits only, as a bank's account number
  int writes = 0, printed = 0;
  LineForm() : Form("Line", "", "Line") {
    win.entry("?LIN:Quantity", "Quantity:", ui::use(quantity, "@n-7"));
    win.entry("?LIN:Amount", "Amount:", ui::use(amount));
    win.entry("?LIN:Counter", "Next Number:", ui::use(counter, "@n_12"));
    win.entry("?LIN:Small", "Copies:", ui::use(small, "@n-7"));
    win.entry("?LIN:Memo", "Memo:", ui::use(memo, "@s10"));
    win.entry("?LIN:Code", "Code:", ui::use(code, "@s9")).digitsOnly();
    win.string("?Total", ui::use(total, "@n-20.2"));
    win.buttons();
    win.button("?Print", "&Print");
    win.button("?Lookup", "&Lookup");
    win.button("?OK", "&OK");
    win.button("?Cancel", "&Cancel");
    win.end();
    onAccepted("?LIN:Quantity", [this] { shown(); });
    onAccepted("?LIN:Amount", [this] { shown(); });
    onAccepted("?Print", [this] { ++printed; });
    onAccepted("?Lookup", [this] { amount = *rt::Decimal::parse("42.50"); win.displayAll(); });
  }
  void shown() {
    total = amount.value() * rt::Decimal(quantity);
    win.displayAll();
  }
  bool ChangeAction() override { ++writes; return true; }
};

struct Case {
  const char* entry;
  const char* accepted;  // typed first, taken
  const char* refused;   // typed over it, refused
  const char* why;
};

}  // namespace

// Each money and count entry: an accepted value, then a refused one typed over it; OK (after the
// handlers before it have shown the window again) says which entry and why, the focus goes to it,
// and nothing is saved; Print is stopped the same way.
TEST(RefusedEntry, StopsOkAndPrintThroughEveryRedisplay) {
  const Case cases[] = {
      {"?LIN:Amount", "100", "15O", "Only a number can be typed here."},
      {"?LIN:Amount", "1,000", "15OO", "Only a number can be typed here."},
      {"?LIN:Amount", "100", "99,999,999,999,999.99", "The number is too large for this field."},
      {"?LIN:Amount", "100", "12.345", "Only 2 decimal places can be typed here."},
      {"?LIN:Amount", "100", "0.005", "Only 2 decimal places can be typed here."},
      {"?LIN:Quantity", "2", "2.5", "Only a whole number can be typed here."},
      {"?LIN:Quantity", "2", "1O", "Only a number can be typed here."},
      {"?LIN:Counter", "12", "123456789012", "The number is too large for this field."},
      {"?LIN:Counter", "12", "-1", ""},
      {"?LIN:Small", "2", "70000", "The number is too large for this field."},
      {"?LIN:Memo", "short", "far too long", "The text is longer than the 10 characters this field holds."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.entry) + " " + c.refused);
    ui::Driver d;
    ui::GlobalRequest = ui::ChangeRecord;
    LineForm f;
    std::string kept;
    d.onOpen("Changing a Line", [&](ui::Screen& s) {
      s.type(c.entry, c.accepted);
      kept = s.control(c.entry).binding().get();
      s.type(c.entry, c.refused);
      EXPECT_FALSE(s.control(c.entry).refusal().empty());
      // a later change shows the form again: the refused text stays
      s.type(std::string(c.entry) == "?LIN:Quantity" ? "?LIN:Amount" : "?LIN:Quantity", "3");
      EXPECT_EQ(s.text(c.entry), c.refused);
      d.answer(ui::ButtonOk);
      s.press("?OK");
      EXPECT_TRUE(s.open()) << "OK saved over a refused entry";
      EXPECT_EQ(f.writes, 0);
      EXPECT_EQ(s.text(c.entry), c.refused) << "the refused text is still shown";
      EXPECT_EQ(s.control(c.entry).binding().get(), kept) << "the variable keeps what was taken";
      EXPECT_EQ(QApplication::focusWidget(), s.control(c.entry).widget());
      const std::string prompt = s.control(c.entry).promptText();
      ASSERT_FALSE(d.shown().empty());
      EXPECT_EQ(d.shown().back().rfind("message|Changing a Line|" + prompt + ": " + c.why, 0), 0u) << d.shown().back();
      d.answer(ui::ButtonOk);
      s.press("?Print");
      EXPECT_EQ(f.printed, 0) << "Print ran over a refused entry";
      // the lookup gives the amount another value: it is shown and the refusal goes
      s.press("?Lookup");
      if (std::string(c.entry) == "?LIN:Amount") {
        EXPECT_EQ(s.text(c.entry), "42.50");
        EXPECT_TRUE(s.control(c.entry).refusal().empty());
      }
      s.type(c.entry, c.accepted);
      s.press("?OK");
    });
    f.Run();
    EXPECT_TRUE(d.failures().empty()) << d.failures().front();
    EXPECT_EQ(f.writes, 1);
  }
}

// Keys typed into an entry that keeps the focus.
void typeWithoutLeaving(ui::Screen& s, const std::string& eq, const std::string& text) {
  auto* e = static_cast<QLineEdit*>(s.control(eq).widget());
  e->setFocus();
  e->selectAll();
  QTest::keyClicks(e, QString::fromStdString(text));
}

// Typed and not left: OK pressed by its Alt letter takes the text in its own turn, after the handlers
// before it have shown the window again.
TEST(RefusedEntry, ATextNotYetLeftIsTakenInItsTurn) {
  ui::Driver d;
  ui::GlobalRequest = ui::ChangeRecord;
  LineForm f;
  d.onOpen("Changing a Line", [&](ui::Screen& s) {
    s.type("?LIN:Amount", "100");
    typeWithoutLeaving(s, "?LIN:Amount", "250");
    typeWithoutLeaving(s, "?LIN:Counter", "99999999999");
    d.answer(ui::ButtonOk);
    s.press("?OK");
    EXPECT_EQ(f.writes, 0);
    EXPECT_EQ(d.shown().back(), "message|Changing a Line|Next Number: The number is too large for this field.");
    EXPECT_EQ(s.text("?LIN:Counter"), "99999999999");
    typeWithoutLeaving(s, "?LIN:Counter", "8");
    s.press("?OK");
  });
  f.Run();
  EXPECT_TRUE(d.failures().empty()) << d.failures().front();
  EXPECT_EQ(f.writes, 1);
  EXPECT_EQ(f.amount.value().toPlainString(), "250");
  EXPECT_EQ(f.counter, 8u);
}

// A key an entry can never take (a letter in a number, a character past a text's length), typed key
// by key, never reaches its text: it is refused as it is typed, where the user sees it, so the next
// entry clicked takes the next keys and what was taken is kept. The reason stays beside the entry,
// through the form's redisplays, until the entry is typed in again.
TEST(RefusedEntry, AKeyTheEntryCannotTakeIsRefusedAsItIsTyped) {
  struct {
    const char *entry, *keys, *kept, *why, *next;
  } const cases[] = {
      {"?LIN:Counter", "1O5", "15", "Only a number can be typed here.", "?LIN:Memo"},
      {"?LIN:Memo", "far too long", "far too lo", "The text is longer than the 10 characters this field holds.", "?LIN:Counter"},
      {"?LIN:Code", "1-2-3 4", "1234", "Only digits are taken here.", "?LIN:Memo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    ui::Driver d;
    ui::GlobalRequest = ui::ChangeRecord;
    LineForm f;
    d.onOpen("Changing a Line", [&](ui::Screen& s) {
      s.userType(c.entry, c.keys);
      EXPECT_EQ(s.text(c.entry), c.kept);
      EXPECT_EQ(s.note(c.entry), c.why);
      // each refused key beeps; the reason is told once, beside the entry, not again in a tip over it
      EXPECT_FALSE(QToolTip::isVisible() && QToolTip::text().toStdString() == c.why) << "told twice";
      s.userType(c.next, "9");
      EXPECT_EQ(s.text(c.next), "9") << "the click on the next entry took the keys";
      s.type("?LIN:Quantity", "3");   // the form shown again
      EXPECT_EQ(s.note(c.entry), c.why) << "still told, after the entry was left";
      s.userType(c.entry, c.kept);
      EXPECT_EQ(s.note(c.entry), "") << "typed in again";
      s.press("?OK");
    });
    f.Run();
    EXPECT_TRUE(d.failures().empty()) << d.failures().front();
    EXPECT_EQ(f.writes, 1);
    const std::string entry = c.entry;
    EXPECT_EQ(entry == "?LIN:Memo" ? f.memo : entry == "?LIN:Code" ? f.code : std::to_string(f.counter), c.kept);
  }
}

// A window that is no form: its OK and its print buttons are stopped the same way; Cancel is not.
TEST(RefusedEntry, StopsTheButtonsOfAnyWindow) {
  struct Dialog : ui::WindowManager {
    rt::Decimal rate;
    int runs = 0;
    Dialog() : WindowManager("Rates", "") {
      win.entry("?Rate", "Rate:", ui::use(rate, "@n-7.2"));
      win.buttons();
      win.button("?PostNow", "P&ost");
      win.button("?Other", "Ot&her");
      win.button("?OK", "&OK");
      win.button("?Cancel", "&Cancel");
      win.end();
      okButton("?OK").cancelButton("?Cancel");
      onAccepted("?PostNow", [this] { ++runs; });
      onAccepted("?Other", [this] { ++runs; });
      onAccepted("?OK", [this] { ++runs; });
      guard("?Other");
    }
  };
  ui::Driver d;
  Dialog w;
  d.onOpen("Rates", [&](ui::Screen& s) {
    s.type("?Rate", "1.x");
    for (const char* b : {"?PostNow", "?Other", "?OK"}) {
      d.answer(ui::ButtonOk);
      s.press(b);
      EXPECT_EQ(w.runs, 0) << b;
      EXPECT_EQ(d.shown().back(), "message|Rates|Rate: Only a number can be typed here.") << b;
    }
    s.press("?Cancel");
  });
  w.Run();
  EXPECT_TRUE(d.failures().empty()) << d.failures().front();
  EXPECT_EQ(w.response, ui::RequestCancelled);
}

namespace {

// Texts of ten characters in every kind of entry that takes typed text, each bound as the module's
// fixed fields are: the binding itself would cut a longer text to ten characters.
struct TextsForm : ui::Form {
  std::string memo = "kept", notes = "kept", terms = "kept", carrier = "kept", kind = "A";
  int writes = 0, printed = 0;
  static ui::Use cutting(std::string& v) {
    return {[&v] { return v; }, [&v](const std::string& t) { v = t.substr(0, 10); return true; }, "@s10"};
  }
  TextsForm() : Form("Texts", "", "Texts") {
    win.entry("?TX:Memo", "Memo:", cutting(memo));
    win.text("?TX:Notes", "Notes:", cutting(notes));
    win.dropCombo("?TX:Terms", "Terms:", cutting(terms)).items({"Net 30 days from the invoice", "Due on receipt"}, {"N30", "DOR"});
    win.dropCombo("?TX:Carrier", "Carrier:", ui::use(carrier, "@s10")).items({"Truck", "Rail"});
    win.dropList("?TX:Kind", "Kind:", cutting(kind)).items({"A kind named at length", "Another kind"}, {"A", "B"});
    win.entry("?TX:Other", "Other:", ui::use(other, "@s20"));
    win.buttons();
    win.button("?Print", "&Print");
    win.button("?OK", "&OK");
    win.button("?Cancel", "&Cancel");
    win.end();
    onAccepted("?TX:Other", [this] { win.displayAll(); });   // a handler that shows the window again
    onAccepted("?Print", [this] { ++printed; });
  }
  std::string other;
  bool ChangeAction() override { ++writes; return true; }
};

}  // namespace

// Each kind of entry that takes typed text refuses a text longer than its field before its binding
// sees it, never cuts it: the reason shows beside it, the text stays through the window shown
// again, OK and Print are stopped; a drop list's or combo's chosen item is its value, whatever its
// shown text's length.
TEST(RefusedEntry, ATextLongerThanItsFieldIsRefusedInEveryKindOfEntry) {
  const std::string tooLong = "far too long for ten";
  struct Case {
    const char* entry;
    const char* typed;   // refused when `why` is set, else taken as `value`
    const char* why;
    const char* value;
  };
  const Case cases[] = {
      {"?TX:Memo", tooLong.c_str(), "The text is longer than the 10 characters this field holds.", nullptr},
      {"?TX:Notes", tooLong.c_str(), "The text is longer than the 10 characters this field holds.", nullptr},
      {"?TX:Terms", tooLong.c_str(), "The text is longer than the 10 characters this field holds.", nullptr},
      {"?TX:Carrier", tooLong.c_str(), "The text is longer than the 10 characters this field holds.", nullptr},
      {"?TX:Terms", "Net 30 days from the invoice", nullptr, "N30"},   // an item chosen, shown longer than the field
      {"?TX:Kind", "A kind named at length", nullptr, "A"},
      {"?TX:Terms", "Net 45", nullptr, "Net 45"},                      // typed, none of the items, within the field
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.entry) + " " + c.typed);
    ui::Driver d;
    ui::GlobalRequest = ui::ChangeRecord;
    TextsForm f;
    std::string before;
    d.onOpen("Changing a Texts", [&](ui::Screen& s) {
      ui::Control& e = s.control(c.entry);
      before = e.binding().get();
      s.type(c.entry, c.typed);
      if (!c.why) {
        EXPECT_TRUE(e.refusal().empty()) << e.refusal();
        EXPECT_EQ(e.binding().get(), c.value);
        s.press("?OK");
        return;
      }
      EXPECT_EQ(e.refusal(), c.why);
      EXPECT_EQ(e.binding().get(), before) << "the binding never saw the text";
      s.type("?TX:Other", "shown again");
      EXPECT_EQ(s.text(c.entry), c.typed) << "the refused text stays through the window shown again";
      d.answer(ui::ButtonOk);
      s.press("?OK");
      EXPECT_TRUE(s.open()) << "OK saved a text cut to its field";
      ASSERT_FALSE(d.shown().empty());
      EXPECT_EQ(d.shown().back(), "message|Changing a Texts|" + e.promptText() + ": " + c.why);
      d.answer(ui::ButtonOk);
      s.press("?Print");
      EXPECT_EQ(f.printed, 0) << "Print ran over a refused text";
      EXPECT_EQ(e.binding().get(), before);
      s.type(c.entry, "ten chars!");
      EXPECT_TRUE(e.refusal().empty()) << e.refusal();
      s.press("?OK");
    });
    f.Run();
    EXPECT_TRUE(d.failures().empty()) << d.failures().front();
    EXPECT_EQ(f.writes, 1);
    EXPECT_EQ(f.printed, 0);
  }
}
