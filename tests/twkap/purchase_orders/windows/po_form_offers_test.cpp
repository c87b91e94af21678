// What the PO form offers as the user meets it from the PO lists on the host's menu: the vendors of
// the list that opened it, the new line's detail type, a negative quantity asked about, the
// shipping dialog's close box, and the sortable list's opening width.
#include "window_fixture.h"
#include "twkap/purchase_orders/windows/po_procedures.h"
#include "twkap/purchase_orders/windows/po_windows.h"
#include "twkap/windows/exports.h"
#include "ui/browse.h"
#include "ui/window.h"

using namespace po_test;

namespace {

class Offers : public Windows {
 protected:
  void SetUp() override {
    Windows::SetUp();
    po_ui::MOD().Reinsert = 0;
    APVendorRecord v;
    v.VendorID = 9;
    v.VendorName = "Zephyr Old Supply";
    v.Active = 0;
    put("APVendor", v);
  }
  void TearDown() override {
    po_ui::MOD().Reinsert = 1;
    Windows::TearDown();
  }
  static bool onMenu(const std::string& name) {
    for (const auto& p : exportedProcedures())
      if (p.group == "&Purchase Orders" && p.name == name) return true;
    return false;
  }
  // The vendor names the form's name list offers.
  static std::vector<std::string> offered(ui::Screen& f) {
    std::vector<std::string> out;
    for (const auto& n : f.control("?LocalVendorName").items())
      if (!n.empty()) out.push_back(n);
    return out;
  }
};

// The sortable list offers every vendor to the PO form, the inactive ones in green; the PO list only
// the active ones. The sortable list opens wide enough for Job, Amount and Remaining.
TEST_F(Offers, TheSortableListOffersEveryVendorAndOpensWideEnoughForItsColumns) {
  ASSERT_TRUE(onMenu("BrowsePOMasterNew"));
  ASSERT_TRUE(onMenu("BrowsePOMaster"));
  drv.onOpen("Purchase Orders", [&](ui::Screen& s) {
    const ui::Rect size = s.manager().win.size();
    EXPECT_GE(size.w, 487) << "the list opens at its designed width";
    // Job, Amount and Remaining are on screen: the Remaining column begins inside the list
    int before = 0;
    for (int c = 1; c <= 9; ++c) before += s.browse("?Browse:1").columnWidth(c);
    EXPECT_EQ(s.browse("?Browse:1").headerText(10).rfind("Remaining", 0), 0u);
    EXPECT_LT(before + 40, s.control("?Browse:1").pos().w) << before << " of " << s.control("?Browse:1").pos().w;
    drv.onOpen("Adding a Purchase Order", [&](ui::Screen& f) {
      EXPECT_EQ(offered(f), (std::vector<std::string>{"Acme Supply", "Zephyr Old Supply"}));
      f.press("?Cancel");
    });
    s.press("?Insert");
    s.press("?Close");
  });
  BrowsePOMasterNew();
  drv.onOpen("Purchase Orders", [&](ui::Screen& s) {
    drv.onOpen("Adding a Purchase Order", [&](ui::Screen& f) {
      EXPECT_EQ(offered(f), (std::vector<std::string>{"Acme Supply"}));
      f.press("?Cancel");
    });
    s.check("?Reinsert", false);
    s.press("?Insert");
    s.press("?Close");
  });
  BrowsePOMaster();
}

// A new line takes the job type only with a default job or when the company's default type is
// "Job"; a blank company default leaves the type for the user, and OK asks for it. A negative
// quantity is asked about: Re-enter puts the quantity back, Continue keeps it.
TEST_F(Offers, ANewLinesTypeAndANegativeQuantity) {
  setSystems([](SystemsRecord& s) { s.PODefaultDetailType = ""; });
  drv.onOpen("Purchase Orders", [&](ui::Screen& s) {
    s.check("?Reinsert", false);
    drv.onOpen("Adding a Purchase Order", [&](ui::Screen& f) {
      f.type("?EnteredVendor", "7");
      drv.onOpen("Adding Purchase Order Detail", [&](ui::Screen& l) {
        EXPECT_EQ(l.text("?Type"), "") << "no default type: none is chosen";
        EXPECT_TRUE(l.hidden("?POD:JobID"));
        l.type("?POD:Description", "Gravel return");
        l.type("?UnitPrice", "10");
        drv.answer(1);
        l.press("?OK");
        ASSERT_NE(l.manager().win.focused(), nullptr);
        EXPECT_EQ(l.manager().win.focused()->equate(), "?Type") << "OK asks for the type";
        EXPECT_NE(drv.shown().back().find("Line Not Taken|Detail Type: choose the kind of line."), std::string::npos)
            << "and says so: " << drv.shown().back();
        l.choose("?Type", "G/L Account");
        l.type("?POD:Account", "5000");
        drv.answer(2);   // "Negative Quantity": Re-enter
        l.type("?Quantity", "-3");
        EXPECT_TRUE(showed("Negative Quantity"));
        EXPECT_EQ(l.text("?Quantity"), "1.0000") << "the quantity the line had";
        drv.answer(1);   // Continue
        l.type("?Quantity", "-3");
        EXPECT_EQ(l.text("?POD:TotalAmount"), "-30.00") << "the quantity continued with prices the line";
        l.type("?Quantity", "0");    // nothing is not below zero: not asked
        l.type("?Quantity", "-3");   // the quantity agreed to: not asked again
        // another negative quantity typed and OK pressed at once: Re-enter stops OK with the quantity back
        l.control("?Quantity").text("-5");
        drv.answer(2);   // "Negative Quantity": Re-enter
        l.press("?OK");
        ASSERT_TRUE(l.open()) << "Re-enter leaves the line open";
        EXPECT_EQ(l.text("?Quantity"), "-3.0000");
        l.press("?OK");
      });
      f.press("?Insert");
      ASSERT_EQ(f.rows("?Lines").size(), 1u);
      // with a default job the next line is a job line on it
      EXPECT_GE(f.control("?POM:DefaultJob").pos().w, 45) << "the default job's ten characters have room";
      f.type("?POM:DefaultJob", "1002");
      drv.onOpen("Adding Purchase Order Detail", [&](ui::Screen& l) {
        EXPECT_EQ(l.text("?Type"), "Job");
        EXPECT_EQ(l.text("?POD:JobID"), "1002");
        l.press("?Cancel");
      });
      f.press("?Insert");
      f.press("?OK");
    });
    s.press("?Insert");
    s.press("?Close");
  });
  BrowsePOMaster();
  const auto lines = all<PODetailRecord>("PODetail");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].DetailType.str(), "G/L Account");
  EXPECT_EQ(rt::Decimal(lines[0].QtyOrdered), dec("-3"));
  int asked = 0;
  for (const auto& m : drv.shown()) asked += m.find("|Negative Quantity|") != std::string::npos;
  EXPECT_EQ(asked, 3) << "Continue is asked once for each quantity, not again at OK";
}

// "Shipping Information" closed by its close box keeps what was typed, as OK does.
TEST_F(Offers, ShippingInformationClosedByItsCloseBoxKeepsTheEdits) {
  drv.onOpen("Purchase Orders", [&](ui::Screen& s) {
    s.check("?Reinsert", false);
    drv.onOpen("Adding a Purchase Order", [&](ui::Screen& f) {
      f.type("?EnteredVendor", "7");
      drv.onOpen("Shipping Information", [&](ui::Screen& w) {
        w.type("?POM:ShipToName", "North Yard");
        w.type("?POM:ShipToCity", "Halden");
        w.userType("?POM:ShipToContact", "Ida Vos");   // still in the entry when the box is clicked
        w.close();
      });
      f.press("?ShipToButton");
      EXPECT_EQ(f.text("?POM:ShipToName"), "North Yard");
      drv.onOpen("Shipping Information", [&](ui::Screen& w) {
        EXPECT_EQ(w.text("?POM:ShipToContact"), "Ida Vos");
        w.press("?OK");
      });
      f.press("?ShipToButton");
      f.press("?Cancel");
    });
    s.press("?Insert");
    s.press("?Close");
  });
  BrowsePOMaster();
}

}  // namespace
