// The purchase order listing's list keeps its highlight on the format just changed, or left alone,
// so that the next Print, Duplicate or Delete acts on it.
#include <cstdlib>
#include <string>

#include "fixture.h"
#include "twkap/purchase_orders/printing/po_listing_rules.h"
#include "twkap/purchase_orders/printing/windows/po_print_windows.h"
#include "twkap/shared/globals.h"
#include "ui/browse.h"
#include "ui/driver.h"
#include "offscreen.h"

namespace po_print_test {
namespace {

class ListingHighlight : public PrintCompany {
 protected:
  void SetUp() override {
    ASSERT_TRUE(offscreen);
    PrintCompany::SetUp();
    GlobalReportLimit = 0;
    PreserveWindowLocations = 0;
    for (const char* title : {"Alpha orders", "Bravo orders", "Charlie orders", "Delta orders"}) {
      POLimitsRecord f;
      f.Report = pp::kListingFamily;
      f.ReportTitle = title;
      std::string error;
      ASSERT_TRUE(pp::saveListingFormat(f, nullptr, error)) << error;
    }
  }
  void TearDown() override {
    for (auto& f : drv.failures()) ADD_FAILURE() << f;
    EXPECT_EQ(drv.pendingHandlers(), 0) << "a window of the test never opened";
    PrintCompany::TearDown();
  }
  static std::string highlighted(ui::Screen& s) { return s.cell("?Browse:1", s.browse("?Browse:1").selected(), 1); }
  ui::Driver drv;
};

TEST_F(ListingHighlight, TheFormatChangedOrLeftAloneStaysHighlighted) {
  struct Case {
    int row;
    const char* button;  // in the format's form
    const char* title;   // the highlighted format afterwards
  };
  const Case cases[] = {{2, "?OK", "Bravo orders"}, {3, "?Cancel", "Charlie orders"}, {1, "?OK", "Alpha orders"}};
  drv.onOpen("Purchase Order Listing", [&](ui::Screen& s) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.title);
      s.select("?Browse:1", c.row);
      ASSERT_EQ(highlighted(s), c.title);
      drv.onOpen("Changing a Purchase Order Listing", [&](ui::Screen& f) { f.press(c.button); });
      s.press("?Change");
      EXPECT_EQ(highlighted(s), c.title);
    }
    s.press("?Close");
  });
  BrowsePOListLimits();
}

}  // namespace
}  // namespace po_print_test
