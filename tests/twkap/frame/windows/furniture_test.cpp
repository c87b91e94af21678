#include <gtest/gtest.h>

#include <filesystem>

#include "db/file.h"
#include "rt/settings.h"
#include "rt/datetime.h"
#include "suite/textcase.h"
#include "suite/windows/window_kits.h"
#include "rt/errors.h"
#include "twkap/frame/windows/furniture.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/frame/module.h"
#include "twkap/frame/report_strings.h"
#include "twkap/shared/globals.h"
#include "ui/driver.h"
#include "ui/manager.h"
#include "ui/services.h"

namespace twkap {
namespace {

namespace fs = std::filesystem;

TEST(TextCase, MenuAndRules) {
  EXPECT_EQ(CaseMenuText(TextCase::Def), "\u2022 small text|   Capitalized Text|   ALL CAPS");
  EXPECT_EQ(CaseMenuText(TextCase::Cap), "   small text|\u2022 Capitalized Text|   ALL CAPS");
  EXPECT_EQ(CaseMenuText(TextCase::Upr), "   small text|   Capitalized Text|\u2022 ALL CAPS");
  struct Case {
    const char* stored;
    CaseRule rule;
    bool upper, cap;
    TextCase expected;
  };
  const Case cases[] = {
      {"UPR", CaseRule::Def, false, false, TextCase::Upr},
      {"", CaseRule::Def, true, true, TextCase::Def},
      {"", CaseRule::Cap, false, false, TextCase::Cap},
      {"", CaseRule::Entry, true, true, TextCase::Upr},
      {"", CaseRule::Entry, false, true, TextCase::Cap},
      {"", CaseRule::Entry, false, false, TextCase::Def},
  };
  for (const auto& c : cases)
    EXPECT_EQ(EffectiveCase(c.stored, c.rule, c.upper, c.cap), c.expected) << c.stored;
  EXPECT_FALSE(CaseOfChoice(0));
  EXPECT_EQ(CaseOfChoice(2), TextCase::Cap);
}

// A small remit-to form carrying the furniture of "UpdateRemitTo".
class RemitForm : public ui::WindowManager {
 public:
  RemitForm() : ui::WindowManager("Remit To", "UpdateRemitTo"), kit(*this, "UpdateRemitTo") {
    win.entry("?ARS:Name", "Name:", ui::use(name));
    win.entry("?ARS:City", "City:", ui::use(city));
    win.button("?OK", "OK");
    okButton("?OK");
  }
  ui::Level Init() override {
    const ui::Level l = ui::WindowManager::Init();
    Open();
    kit.Open();
    return l;
  }
  ui::Level TakeEvent() override {
    if (kit.TakeEvent()) return ui::Level::Notify;
    return ui::WindowManager::TakeEvent();
  }
  std::string name, city;
  WindowFurnitureKit kit;
};

class FurnitureWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // a company of each test's own (on the test server a company path names its company for the
    // whole process)
    dir = fs::path(PrivateTempFolder()) / (std::string("furniture-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    settings.Init("twkap.INI", 0, 0, dir);
    previous = rt::setSettings(&settings);
    ASSERT_EQ(company.Open((dir / "company.db").string()), db::Level::Benign);
    db::Database::setCurrent(&company);
    Module().autoEntry.InitGlobals();
    Module().autoEntry.SetStatus(true);
  }
  void TearDown() override {
    db::Database::setCurrent(nullptr);
    company.Close();
    rt::setSettings(previous);
    fs::remove_all(dir);
  }
  fs::path dir;
  db::Database company;
  rt::INIClass settings;
  rt::INIClass* previous = nullptr;
};

TEST_F(FurnitureWindowTest, CasesNavigationAndRememberedEntries) {
  ui::Driver driver;
  bool capitalised = false, moved = false;
  std::vector<std::string> offered;
  driver.answerMenu(3);  // the text-case menu: ALL CAPS
  driver.onOpen("Remit To", [&](ui::Screen& s) {
    auto& form = static_cast<RemitForm&>(s.manager());
    capitalised = s.control("?ARS:Name").isCapitalised();  // no stored case: "CAP"
    s.control("?ARS:Name").focus();
    s.key("?ARS:Name", ui::EnterKey);
    moved = form.win.focused() == &s.control("?ARS:City");
    s.key("?ARS:Name", ui::CtrlKey | ui::MouseLeft);
    s.type("?ARS:City", "Springfield");
    s.press("?OK");
    offered = form.kit.Remembered("?ARS:City");
  });
  RemitForm form;
  form.Run();
  EXPECT_TRUE(driver.failures().empty());
  EXPECT_TRUE(capitalised);
  EXPECT_TRUE(moved);
  EXPECT_EQ(suite::GETCASE("000ARS:Name"), "UPR");
  EXPECT_TRUE(form.win["?ARS:Name"].isUpper());
  EXPECT_EQ(offered, std::vector<std::string>{"Springfield"});
}

// A window of the module on the window base with one entry and OK: its procedure chooses its
// furniture ("UpdateRemitTo" keeps no place; "UpdateAPVoid" is placed at StartX, StartY and keeps
// its place).
class ProcedureWindow : public ModuleWindow<ui::WindowManager> {
 public:
  ProcedureWindow(const std::string& title, const std::string& procedure, const std::string& entry)
      : ModuleWindow(title, procedure) {
    win.entry(entry, "Text:", ui::use(text));
    win.button("?OK", "OK");
    okButton("?OK");
  }
  std::string text;
};
struct NamedWindow : ProcedureWindow {
  NamedWindow() : ProcedureWindow("Named Window", "UpdateRemitTo", "?ARS:Name") {}
};
struct PlacedWindow : ProcedureWindow {
  PlacedWindow() : ProcedureWindow("Placed Window", "UpdateAPVoid", "?APVD:VoidReason") {}
};

TEST_F(FurnitureWindowTest, TheErrorHandlerNamesTheOpenWindow) {
  ui::Driver driver;
  std::string whileOpen, afterClose;
  driver.onOpen("Named Window", [&](ui::Screen& s) {
    if (whileOpen.empty()) {
      whileOpen = rt::errors().GetProcedureName();
      s.press("?OK");
    }
  });
  rt::errors().SetProcedureName("BrowseAPVendor");  // the list the window is opened from
  {
    NamedWindow form;
    form.Run();
    afterClose = rt::errors().GetProcedureName();
  }
  EXPECT_TRUE(driver.failures().empty());
  EXPECT_EQ(whileOpen, "UpdateRemitTo");
  EXPECT_EQ(afterClose, "BrowseAPVendor") << "the caller is named again when the window closes";
  rt::errors().SetProcedureName();
}

TEST_F(FurnitureWindowTest, AWindowPlacedOffTheScreensOpensOnTheScreen) {
  ui::Driver driver;
  driver.onOpen("Placed Window", [&](ui::Screen& s) { s.press("?OK"); });
  const int x = StartX, y = StartY;
  StartX = 40000, StartY = 30000;  // a place on a screen that is no longer there
  {
    PlacedWindow w;
    w.Run();
  }
  StartX = x, StartY = y;
  EXPECT_TRUE(driver.failures().empty());
  // The place it had is saved when it closes.
  rt::WindowPlace place;
  ASSERT_TRUE(settings.Fetch("UpdateAPVoid", place));
  EXPECT_LT(place.x, 10000);
  EXPECT_LT(place.y, 10000);
}

TEST_F(FurnitureWindowTest, OnlyTheWindowsThatKeepAPlaceGetTheirSavedPlaceBack) {
  struct Case {
    int preserve;
    bool keepsPlace;  // "UpdateAPVoid" keeps its place, "UpdateRemitTo" does not
    bool restored;
  };
  const int before = PreserveWindowLocations, x = StartX, y = StartY;
  StartX = StartY = 100;
  for (Case c : {Case{1, true, true}, Case{0, true, false}, Case{1, false, false}}) {
    const std::string proc = c.keepsPlace ? "UpdateAPVoid" : "UpdateRemitTo";
    PreserveWindowLocations = c.preserve;
    settings.Update(proc, rt::WindowPlace{20, 20, 640, 420, false});
    ui::Driver driver;
    driver.onOpen(c.keepsPlace ? "Placed Window" : "Named Window", [&](ui::Screen& s) { s.press("?OK"); });
    if (c.keepsPlace) {
      PlacedWindow w;
      w.Run();
    } else {
      NamedWindow w;
      w.Run();
    }
    EXPECT_TRUE(driver.failures().empty());
    rt::WindowPlace after;
    ASSERT_TRUE(settings.Fetch(proc, after));
    EXPECT_EQ(after.x == 20 && after.y == 20, c.restored) << proc << " " << c.preserve;
  }
  PreserveWindowLocations = before, StartX = x, StartY = y;
}

TEST_F(FurnitureWindowTest, RightClickEditMenuCopiesAndPastes) {
  ui::Driver driver;
  std::string pasted;
  driver.answerMenu(1);  // Copy
  driver.answerMenu(3);  // Paste
  driver.onOpen("Remit To", [&](ui::Screen& s) {
    s.type("?ARS:Name", "Ace Supply");
    s.control("?ARS:Name").focus();
    s.control("?ARS:Name").select(1, 3);
    s.key("?ARS:Name", ui::MouseRight);
    s.control("?ARS:City").focus();
    s.key("?ARS:City", ui::MouseRight);
    pasted = s.text("?ARS:City");
    s.press("?OK");
  });
  RemitForm form;
  form.Run();
  for (const auto& f : driver.failures()) ADD_FAILURE() << f;
  EXPECT_EQ(ui::clipboard(), "Ace");
  EXPECT_EQ(pasted, "Ace");
}

TEST_F(FurnitureWindowTest, ToggleSwitchesTheMemory) {
  GLO.EasyAutoEntry = 0;
  DataPath = dir.string();
  TOGGLEEASYAUTOENTRYAP();
  EXPECT_FALSE(Module().autoEntry.Status());
  EXPECT_EQ(Module().autoEntry.StoreFile(), "EasyAutoEntry");
  GLO.EasyAutoEntry = 1;
  TOGGLEEASYAUTOENTRYAP();
  EXPECT_TRUE(Module().autoEntry.Status());
}

}  // namespace
}  // namespace twkap

#include "ui/browse.h"

namespace twkap {
namespace {

TEST(RowShading, OddRowsTakeTheGreenBar) {
  GLO.ListBoxGreenBar = ui::rgb(200, 255, 200);
  std::vector<ui::Row> rows(3);
  for (auto& r : rows) r.cells.resize(2);
  rows[1].cells[0].bg = 5;
  ShadeRows(rows);
  for (size_t i = 0; i < rows.size(); ++i)
    for (const auto& c : rows[i].cells)
      EXPECT_EQ(c.bg, i % 2 == 0 ? GLO.ListBoxGreenBar : ui::NoColor) << i;
}

}  // namespace
}  // namespace twkap

namespace twkap {
namespace {

// A saved-format form carrying the furniture of "UpdateAPPaymentLimits": a date entry, field
// history on Ctrl+' and the calculator.
class LimitsForm : public ui::WindowManager {
 public:
  LimitsForm() : ui::WindowManager("Payment Limits", "UpdateAPPaymentLimits"), kit(*this, "UpdateAPPaymentLimits") {
    win.entry("?APL:JobFrom", "Job:", ui::use(job));
    win.entry("?APL:DateFrom", "From:", ui::use(date, "@d2"));
    win.entry("?Amount", "Amount:", ui::use(amount));
    win.entry("?Fixed", "Fixed:", ui::use(fixed)).readOnly();
    win.button("?OK", "OK");
    kit.Prepare();
  }
  ui::Level Init() override {
    const ui::Level l = ui::WindowManager::Init();
    Open();
    kit.Open();
    return l;
  }
  ui::Level TakeEvent() override {
    if (kit.TakeEvent()) return ui::Level::Notify;
    return ui::WindowManager::TakeEvent();
  }
  std::string job, amount, fixed = "7";
  int32_t date = 0;
  WindowFurnitureKit kit;
};

TEST_F(FurnitureWindowTest, DateKeysCalculatorHistoryAndCloseDown) {
  rt::setTestClock(rt::date(6, 10, 2026), 0);
  ui::Driver driver;
  std::vector<int32_t> dates;
  std::string amount, fixed, job;
  bool refused = false, stayed = false;
  driver.answerDate(rt::date(1, 2, 2027));       // F2: the calendar
  driver.answerCalculator("12.5");               // the calculator's hot key on ?Amount
  driver.onOpen("Payment Limits", [&](ui::Screen& s) {
    auto& form = static_cast<LimitsForm&>(s.manager());
    s.type("?APL:DateFrom", "03/31/2026");
    s.key("?APL:DateFrom", ui::RBracketKey);     // a month later: the month's last day
    dates.push_back(form.date);
    s.key("?APL:DateFrom", ui::letterKey('T'));  // today
    dates.push_back(form.date);
    s.key("?APL:DateFrom", ui::F2Key);
    dates.push_back(form.date);
    s.control("?Amount").focus();
    s.key("", suite::GCalc.HotKey);
    amount = form.amount;
    s.control("?Fixed").focus();
    s.key("", suite::GCalc.HotKey);              // read-only: no calculator
    fixed = form.fixed;
    s.type("?APL:JobFrom", "J-100");
    form.kit.RememberSaved();
    s.type("?APL:JobFrom", "");
    s.key("?APL:JobFrom", ui::CtrlKey | ui::QuoteKey);
    job = form.job;
    suite::WE.CantCloseNow = true;
    refused = !ui::closeDown();
    stayed = s.open() && suite::WE.MustClose;
    suite::WE.CantCloseNow = false;
    ui::closeDown();
  });
  LimitsForm form;
  form.Run();
  rt::clearTestClock();
  for (const auto& f : driver.failures()) ADD_FAILURE() << f;
  EXPECT_EQ(dates, (std::vector<int32_t>{rt::date(4, 30, 2026), rt::date(6, 10, 2026), rt::date(1, 2, 2027)}));
  EXPECT_EQ(amount, "12.5");
  EXPECT_EQ(suite::GCALCReturnField, "12.5");
  EXPECT_EQ(fixed, "7");
  EXPECT_EQ(job, "J-100");
  EXPECT_TRUE(refused);
  EXPECT_TRUE(stayed);
  EXPECT_EQ(form.response, ui::RequestCancelled);
  suite::WE = {};
}

TEST(TagColumns, IconsByState) {
  EXPECT_EQ(TagIcon(false), 1);
  EXPECT_EQ(TagIcon(true), 2);
  EXPECT_EQ(HistoryKeyCode(HistoryKey::Quote), ui::CtrlKey | ui::QuoteKey);
  EXPECT_EQ(HistoryKeyCode(HistoryKey::Grave), ui::CtrlKey | ui::GraveKey);
  EXPECT_EQ(HistoryKeyCode(HistoryKey::H), ui::CtrlKey | ui::letterKey('H'));
  EXPECT_EQ(HistoryKeyCode(HistoryKey::None), 0);
}

}  // namespace
}  // namespace twkap
