// The check void form when the vendor number changes to one that is not on file, and the pop-up
// menu of the invoice voiding list.
#include <cstdlib>

#include "../fixture.h"
#include "twkap/payments/windows/payment_windows.h"
#include "ui/driver.h"
#include "ui/services.h"

namespace payments_test {
namespace {

const bool offscreen = [] { return ::setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0; }();

class VoidWalk : public PayCompany {
 protected:
  void SetUp() override {
    ASSERT_TRUE(offscreen);
    PayCompany::SetUp();
    ui::GlobalRequest = ui::GlobalResponse = 0;
    PreserveWindowLocations = 0;
    VoidVendor() = 0;
    VoidCheckNumber().clear();
    GlobalReportLimit = 0;
  }
  void TearDown() override {
    for (auto& f : drv.failures()) ADD_FAILURE() << f;
    EXPECT_EQ(drv.pendingHandlers(), 0) << "a window of the test never opened";
    PayCompany::TearDown();
  }
  ui::Driver drv;
};

// A check chosen for vendor 1, then a vendor number no vendor has and the lookup cancelled: the
// form holds no check of vendor 1 any more, and OK queues nothing.
TEST_F(VoidWalk, AnUnknownVendorLeavesNoCheckOfTheVendorBefore) {
  paidByCheck(1, 1, 25000, "7001");
  drv.onOpen("Automatic Check Voiding", [&](ui::Screen& s) {
    drv.onOpen("Adding a Voided Check", [&](ui::Screen& f) {
      f.type("?APVD:VendorID", "1");
      ASSERT_EQ(f.rows("?AVQCheckNo").size(), 1u);
      f.select("?AVQCheckNo", 1);
      ASSERT_EQ(f.rows("?LIST3").size(), 1u);
      drv.onOpen("Accounts Payable Vendors", [&](ui::Screen& l) { l.close(); });
      f.type("?APVD:VendorID", "99");
      EXPECT_TRUE(f.rows("?AVQCheckNo").empty());
      EXPECT_TRUE(f.rows("?LIST3").empty());
      EXPECT_TRUE(f.rows("?LIST").empty());
      f.press("?OK");   // no check chosen: the form stays and saves nothing
      f.press("?Cancel");
    });
    s.press("?INSERT:2");
    EXPECT_TRUE(s.rows("?BROWSE:1").empty());
    s.close();
  });
  BrowseAPVoid();
  EXPECT_TRUE(all<APVoidRecord>("APVoid").empty());
}

// The list's pop-up menu offers the send list after a separator, while the list has rows.
TEST_F(VoidWalk, TheInvoiceVoidingMenuSendsTheListAfterASeparator) {
  const uint32_t id = posted({.vendor = 2}, {{12300}});
  drv.onOpen("Automatic A/P Invoice Voiding", [&](ui::Screen& s) {
    ASSERT_EQ(s.rows("?Browse:1").size(), 1u);
    drv.answerMenu(1).answer("&Clipboard");
    s.key("?Browse:1", ui::MouseRight);
    EXPECT_NE(std::find(drv.shown().begin(), drv.shown().end(), "popup|-|SendTo"), drv.shown().end());
    EXPECT_NE(ui::clipboard().find("P-" + std::to_string(id)), std::string::npos);
    s.close();
  });
  BrowseAPInvoiceVoid();
}

}  // namespace
}  // namespace payments_test
