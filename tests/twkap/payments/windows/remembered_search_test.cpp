// Payment selection's search entry remembers the searches made; typing one again drops them down.
// Return, Enter, Escape and a click in that drop-down each leave the window working: the search is
// made (or not, after Escape) and the list goes on. Return there used to end the program.
#include <cstdlib>

#include "fixture.h"
#include "suite/kits.h"
#include "twkap/frame/module.h"
#include "twkap/payments/windows/payment_windows.h"
#include "ui/browse.h"
#include "ui/driver.h"

namespace payments_test {
namespace {

const bool offscreen = [] { return ::setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0; }();

class RememberedSearch : public PayCompany {
 protected:
  void SetUp() override {
    ASSERT_TRUE(offscreen);
    PayCompany::SetUp();
    ui::GlobalRequest = ui::GlobalResponse = 0;
    PreserveWindowLocations = 0;
    pay::PayMOD() = {};
    GlobalReportLimit = 0;
    Module().autoEntry.InitGlobals();
    Module().autoEntry.SetStatus(true);
  }
  void TearDown() override {
    Module().autoEntry.SetStatus(false);
    for (auto& f : drv.failures()) ADD_FAILURE() << f;
    PayCompany::TearDown();
  }
  ui::Driver drv;
};

TEST_F(RememberedSearch, ReturnEnterEscapeAndAClickInTheDropDownOfPastSearches) {
  const uint32_t first = posted({.vendor = 1}, {{5000}});
  const uint32_t second = posted({.vendor = 2}, {{7000}});
  const std::string firstNo = "P-" + std::to_string(first), secondNo = "P-" + std::to_string(second);
  // Both searched for before, the second most recently.
  Module().autoEntry.Store()->remember("APPaySelect", "?StringSearchField", firstNo);
  Module().autoEntry.Store()->remember("APPaySelect", "?StringSearchField", secondNo);
  struct Case {
    const char* name;
    int key;      // pressed in the drop-down; 0: a click on its first value, then Tab
    bool keypad;  // the keypad's Enter
    int searched;  // the invoice found and highlighted: 1 the first, 2 the second; 0: no search made
  };
  const Case cases[] = {
      {"Return", ui::EnterKey, false, 2},
      {"Enter", ui::EnterKey, true, 2},
      {"Escape", ui::EscKey, false, 0},
      {"a click", 0, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
      s.choose("?SearchType", "Invoice Number");
      const int before = s.browse("?List").selected();
      s.typeIn("?StringSearchField", "p-");
      ASSERT_EQ(s.dropDownValues("?StringSearchField"), (std::vector<std::string>{secondNo, firstNo})) << "the past searches, newest first";
      if (c.key) {
        if (c.key != ui::EscKey) s.dropDownKey("?StringSearchField", ui::DownKey);  // the newest search highlighted
        s.dropDownKey("?StringSearchField", c.key, c.keypad);
      } else {
        s.dropDownClick("?StringSearchField", 1);
        s.typeIn("?StringSearchField", "\t");
      }
      EXPECT_TRUE(s.dropDownValues("?StringSearchField").empty()) << "the drop-down is closed";
      const int row = s.browse("?List").selected();
      if (c.searched) {
        const std::string& no = c.searched == 1 ? firstNo : secondNo;
        EXPECT_EQ(s.text("?StringSearchField"), no);
        ASSERT_GT(row, 0);
        EXPECT_EQ(s.cell("?List", row, 7), no) << "the invoice searched for is highlighted";
      } else {
        EXPECT_EQ(s.text("?StringSearchField"), "p-");
        EXPECT_EQ(row, before);
      }
      s.close();
    });
    APPaySelect();
  }
}

}  // namespace
}  // namespace payments_test
