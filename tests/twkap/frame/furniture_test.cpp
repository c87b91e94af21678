/*
 * Tests what WindowFurnitureKit adds to a window: a text-case menu, Enter as the way to the next
 * field, a right-click edit menu and remembered entries; the shading of list rows comes at the
 * end. The window tests run a small form under ui::Driver, whose onOpen callback plays the user
 * while Run is under way and copies what it sees to locals for checking afterwards. Menu answers
 * are queued before the run and used in order.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "rt/settings.h"
#include "suite/textcase.h"
#include "twkap/frame/furniture.h"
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
  // A stored case wins over the rule. Without one, Def ignores the field's own flags and Entry
  // follows them, upper before cap: with both true the result is Upr.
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
  // Members are built before this body runs, so the kit is handed a window that has no controls
  // yet.
  RemitForm() : ui::WindowManager("Remit To", "UpdateRemitTo"), kit(*this, "UpdateRemitTo") {
    win.entry("?ARS:Name", "Name:", ui::use(name));
    win.entry("?ARS:City", "City:", ui::use(city));
    win.button("?OK", "OK");
    okButton("?OK");
  }
  ui::Level Init() override {
    // The base goes first, then the window opens, and only then the kit, which so meets a finished
    // window.
    const ui::Level l = ui::WindowManager::Init();
    Open();
    kit.Open();
    return l;
  }
  ui::Level TakeEvent() override {
    // The kit sees each event first; one it takes ends here as Notify and never reaches the base
    // class.
    if (kit.TakeEvent()) return ui::Level::Notify;
    return ui::WindowManager::TakeEvent();
  }
  std::string name, city;
  WindowFurnitureKit kit;
};

class FurnitureWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(PrivateTempFolder()) / "furniture";
    fs::create_directories(dir);
    settings.Init("twkap.INI", 0, 0, dir);
    // The new settings are a member of this fixture and go with it, so the pointer they replace is
    // kept for TearDown to put back.
    previous = rt::setSettings(&settings);
    Module().autoEntry.InitGlobals((dir / "EasyAutoEntry.tps").string());
    Module().autoEntry.SetStatus(true);
  }
  void TearDown() override {
    rt::setSettings(previous);
    fs::remove_all(dir);
  }
  fs::path dir;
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
    // Ctrl with the left button brings up the case menu, which takes the queued answer 3.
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
  // The case is stored under "000" followed by the field name without its question mark.
  EXPECT_EQ(suite::GETCASE("000ARS:Name"), "UPR");
  EXPECT_TRUE(form.win["?ARS:Name"].isUpper());
  EXPECT_EQ(offered, std::vector<std::string>{"Springfield"});
}

TEST_F(FurnitureWindowTest, RightClickEditMenuCopiesAndPastes) {
  ui::Driver driver;
  std::string pasted;
  driver.answerMenu(1);  // Copy
  driver.answerMenu(3);  // Paste
  driver.onOpen("Remit To", [&](ui::Screen& s) {
    s.type("?ARS:Name", "Ace Supply");
    s.control("?ARS:Name").focus();
    // Characters 1 to 3 of "Ace Supply" are "Ace", which the clipboard and the other field must
    // both end up with.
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

TEST_F(FurnitureWindowTest, ToggleMovesTheStoreToTheDataFolder) {
  // The flag is set before each call: with 0 the status ends up false, with 1 true.
  GLO.EasyAutoEntry = 0;
  DataPath = dir.string();
  TOGGLEEASYAUTOENTRYAP();
  EXPECT_FALSE(Module().autoEntry.Status());
  EXPECT_EQ(Module().autoEntry.StoreFile(), (dir / "EasyAutoEntry.tps").string());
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
  // A colour already in a cell must be overwritten: index 1 is an unshaded row, so 5 becomes
  // NoColor. Counted from 1, indexes 0 and 2 are the odd rows that get the bar.
  rows[1].cells[0].bg = 5;
  ShadeRows(rows);
  for (size_t i = 0; i < rows.size(); ++i)
    for (const auto& c : rows[i].cells)
      EXPECT_EQ(c.bg, i % 2 == 0 ? GLO.ListBoxGreenBar : ui::NoColor) << i;
}

}  // namespace
}  // namespace twkap
