// Setup, Equipment, Equipment Cost Categories, Inventory Locations, Inventory Items and Customers
// driven as a user drives them; the location and bin lookups of invoice entry offering Add.
#include "setup_window_fixture.h"
#include "twkap/invoices/windows/inventory_lookups.h"
#include "twkap/purchase_orders/po_pricing.h"
#include "twkap/shared/on_file.h"

using namespace setup_test;

namespace {

class RecordsWindows : public Windows {};

TEST_F(RecordsWindows, EquipmentChargesItsCategoriesToAccountsOfTheChart) {
  fromSetupMenu("Equipment Cost Categories", "Equipment Cost Categories", [&](ui::Screen& s) {
    drv.onOpen("Adding a Cost Category", [&](ui::Screen& f) {
      f.type("?EQD:CategoryID", "fuel");
      f.type("?EQD:Description", "Fuel");
      f.press("?OK");
    });
    s.press("?Insert");
    EXPECT_EQ(column(s, "?Browse:1"), std::vector<std::string>{"FUEL"});
    s.press("?Close");
  });
  fromSetupMenu("Equipment", "Equipment", [&](ui::Screen& s) {
    drv.onOpen("Adding a Piece of Equipment", [&](ui::Screen& f) {
      f.type("?EQH:EquipmentID", "EX-01");
      f.type("?EQH:Description", "Excavator CAT 320");
      drv.onOpen("Adding an Equipment Cost Category", [&](ui::Screen& c) {
        c.type("?EQC:CostCategory", "FUEL");
        c.type("?EQC:Account", "6500");
        drv.answer(1);
        c.press("?OK");
        EXPECT_TRUE(told("Account 6500 of cost category FUEL is not in the chart of accounts (Setup, Chart of Accounts)."));
        c.type("?EQC:Account", "6000");
        c.press("?OK");
      });
      f.press("?InsertCost");
      EXPECT_EQ(f.cell("?Costs", 1, 3), "6000");
      f.press("?OK");
    });
    s.press("?Insert");
    EXPECT_EQ(column(s, "?Browse:1"), std::vector<std::string>{"EX-01"});
    s.press("?Close");
  });
  EXPECT_TRUE(costCategoryOnFile("EX-01", "FUEL"));
}

TEST_F(RecordsWindows, ItemsAreKeptInBinsOfLocationsAndBoughtInTheirUnits) {
  fromSetupMenu("Inventory Locations", "Inventory Locations", [&](ui::Screen& s) {
    drv.onOpen("Adding a Location", [&](ui::Screen& f) {
      f.type("?INL:LocationID", "YARD");
      f.type("?INL:Description", "Main Yard");
      for (const char* bin : {"A1", "B1"}) {
        drv.onOpen("Adding a Bin", [=](ui::Screen& b) {
          b.type("?INBN:BinID", bin);
          b.type("?INBN:Description", std::string("Rack ") + bin);
          b.press("?OK");
        });
        f.press("?InsertBin");
      }
      EXPECT_EQ(column(f, "?Bins"), (std::vector<std::string>{"A1", "B1"}));
      f.press("?OK");
    });
    s.press("?Insert");
    s.press("?Close");
  });
  fromSetupMenu("Inventory Items", "Inventory Items", [&](ui::Screen& s) {
    drv.onOpen("Adding an Inventory Item", [&](ui::Screen& f) {
      f.type("?INM:ItemID", "LUM-2X4-8");
      f.type("?INM:Description", "Lumber 2x4x8 SPF");
      f.type("?INM:DefaultLocation", "YARD");
      drv.onOpen("Select an Area", [&](ui::Screen& pick) {
        pick.select("?Browse:1", 2);
        pick.press("?Select");
      });
      f.press("?LookupBin");
      EXPECT_EQ(f.text("?INM:DefaultBin"), "B1");
      drv.onOpen("Adding a Unit", [&](ui::Screen& u) {
        u.type("?INC:UnitName", "BDL");
        u.type("?INC:Factor", "294");
        u.press("?OK");
      });
      f.press("?InsertUnit");
      EXPECT_EQ(f.cell("?Units", 1, 2), "294");
      f.press("?OK");
    });
    s.press("?Insert");
    EXPECT_EQ(s.cell("?Browse:1", 1, 4), "YARD");
    s.press("?Close");
  });
  INMasterRecord item;
  ASSERT_TRUE(readItem("LUM-2X4-8", item));
  EXPECT_EQ(item.DefaultBin.str(), "B1");
  // the bin lookup of an invoice line adds a bin, highlighted and taken at once
  drv.onOpen("Select an Area", [&](ui::Screen& pick) {
    drv.onOpen("Adding a Bin", [&](ui::Screen& b) {
      b.type("?INBN:BinID", "C1");
      b.press("?OK");
    });
    pick.press("?Insert");
    pick.press("?Select");
  });
  std::string bin;
  EXPECT_TRUE(invoices::lookupInventoryBin("YARD", bin));
  EXPECT_EQ(bin, "C1");
  EXPECT_TRUE(binOnFile("YARD", "C1"));
}

TEST_F(RecordsWindows, CustomersAreKeptWithTheAddressesPurchaseOrdersShipTo) {
  fromSetupMenu("Customers", "Customers", [&](ui::Screen& s) {
    drv.onOpen("Adding a Customer", [&](ui::Screen& f) {
      f.type("?ARC:CustomerName", "Riverton Public Library District");
      f.type("?ARC:City", "Riverton");
      f.type("?ARC:State", "OR");
      drv.onOpen("Adding a Shipping Address", [&](ui::Screen& a) {
        a.type("?ARS:Name", "Riverton Library Site Trailer");
        a.type("?ARS:Address1", "12 Library Lane");
        a.type("?ARS:City", "Riverton");
        a.press("?OK");
      });
      f.press("?InsertShipTo");
      EXPECT_EQ(column(f, "?ShipTos"), std::vector<std::string>{"Riverton Library Site Trailer"});
      f.press("?OK");
    });
    s.press("?Insert");
    EXPECT_EQ(s.cell("?Browse:1", 1, 2), "Riverton");
    const uint32_t customer = all<ARCustRecord>("ARCust").at(0).CustomerID;
    const auto shipTos = po::customerShipTos(customer);
    ASSERT_EQ(shipTos.size(), 1u) << "a purchase order's Alternate ship-to offers it";
    EXPECT_EQ(shipTos[0].address1, "12 Library Lane");
    drv.answer("&Yes");
    s.press("?Delete");
    EXPECT_TRUE(s.rows("?Browse:1").empty());
    s.press("?Close");
  });
  EXPECT_TRUE(all<ARShipToRecord>("ARShipTo").empty()) << "its addresses went with it";
}

}  // namespace
