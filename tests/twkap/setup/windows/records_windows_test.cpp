// Setup, Equipment, Equipment Cost Categories, Inventory Locations, Inventory Items, Customers and
// Contacts driven as a user drives them; the location and bin lookups of invoice entry offering Add.
#include "setup_window_fixture.h"
#include "twkap/invoices/windows/inventory_lookups.h"
#include "twkap/invoices/windows/line_procedures.h"
#include "twkap/purchase_orders/po_pricing.h"
#include "twkap/shared/on_file.h"
#include "twkap/vendors/windows/vendor_windows.h"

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
        // a lookup closed leaves the field as it was; Select puts the highlighted row's id there
        auto pick = [&](const char* title, const char* row, bool select) {
          drv.onOpen(title, [this, row, select](ui::Screen& l) {
            if (!select) {
              l.press("?Close");
              return;
            }
            const auto ids = column(l, "?Browse:1");
            l.select("?Browse:1", int(std::find(ids.begin(), ids.end(), row) - ids.begin()) + 1);
            l.press("?Select");
          });
        };
        for (bool select : {false, true}) {
          SCOPED_TRACE(select);
          pick("Select a Cost Category", "FUEL", select);
          c.press("?LookupCategory");
          EXPECT_EQ(c.text("?EQC:CostCategory"), select ? "FUEL" : "");
        }
        c.type("?EQC:CostCategory", "FUEL");
        c.type("?EQC:Account", "6500");
        drv.answer(1);
        c.press("?OK");
        EXPECT_TRUE(told("Account 6500 of cost category FUEL is not in the chart of accounts (Setup, Chart of Accounts)."));
        for (bool select : {false, true}) {
          SCOPED_TRACE(select);
          pick("Select a General Ledger Account", "6000", select);
          c.press("?LookupAccount");
          EXPECT_EQ(c.text("?EQC:Account"), select ? "6000" : "6500");
        }
        c.type("?EQC:Account", "6000");
        c.type("?EQC:TypeCode", "m");   // read on a meter
        c.press("?OK");
      });
      f.press("?InsertCost");
      EXPECT_EQ(f.cell("?Costs", 1, 3), "6000");
      // a category of the piece is changed, never replaced: its lookup is off
      drv.onOpen("Changing an Equipment Cost Category", [&](ui::Screen& c) {
        EXPECT_TRUE(c.disabled("?LookupCategory"));
        EXPECT_FALSE(c.disabled("?LookupAccount"));
        c.press("?OK");
      });
      f.select("?Costs", 1);
      f.press("?ChangeCost");
      f.press("?OK");
    });
    s.press("?Insert");
    EXPECT_EQ(column(s, "?Browse:1"), std::vector<std::string>{"EX-01"});
    EXPECT_EQ(s.cell("?Browse:1", 1, 3), "Active") << "a new piece is active";
    s.press("?Close");
  });
  EXPECT_TRUE(costCategoryOnFile("EX-01", "FUEL"));
  // an invoice line of the metered cost asks for the meter reading
  APIB.clear();
  APIB.InvoiceID = 5;
  APDB.clear();
  APDB.InvoiceID = 5;
  drv.onOpen("Adding Invoice Detail", [&](ui::Screen& l) {
    l.choose("?APDB:DetailType", "Equipment");
    l.type("?APDB:EquipmentID", "EX-01");
    l.type("?APDB:CostCategory", "FUEL");
    EXPECT_FALSE(l.hidden("?APDB:Meter")) << "the equipment cost's type code M";
    l.press("?Cancel");
  });
  ui::GlobalRequest = ui::InsertRecord;
  twkap::UpdateAPDetail();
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

  // an invoice line bought by the bundle keeps the unit's conversion: the unit is then kept
  APIB.clear();
  APIB.InvoiceID = 6;
  APDB.clear();
  APDB.InvoiceID = 6;
  drv.onOpen("Adding Invoice Detail", [&](ui::Screen& l) {
    l.choose("?APDB:DetailType", "Inventory");
    l.type("?APDB:ItemID", "LUM-2X4-8");
    l.type("?APDB:LocationID", "YARD");
    l.type("?APDB:BinID", "B1");
    l.choose("?LocalUnitName", 2);   // "BDL  (294)"
    EXPECT_EQ(l.text("?APDB:UnitName"), "BDL");
    l.type("?APDB:Quantity", "2");
    l.type("?APDB:Amount", "900.00");
    l.press("?OK");
  });
  ui::GlobalRequest = ui::InsertRecord;
  twkap::UpdateAPDetail();
  const auto lines = all<APDetBRecord>("APDetB");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].ConversionID, 0u) << "the line's unit conversion";
  fromSetupMenu("Inventory Items", "Inventory Items", [&](ui::Screen& s) {
    drv.onOpen("Changing an Inventory Item", [&](ui::Screen& f) {
      f.select("?Units", 1);
      drv.answer("&Yes");
      drv.answer(1);
      f.press("?DeleteUnit");
      EXPECT_EQ(f.rows("?Units").size(), 1u) << "the unit in use stays";
      f.press("?Cancel");
    });
    s.select("?Browse:1", 1);
    s.press("?Change");
    s.press("?Close");
  });
  bool refused = false;
  for (const auto& m : drv.shown()) refused |= m.find("Unit BDL cannot be deleted: a line of ") != std::string::npos;
  EXPECT_TRUE(refused) << "the line's invoice named";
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

// Setup, Contacts makes the suite's contact records: a new vendor is copied from one ("Copy From",
// "Contact"), and the contact that is the vendor's own is kept in step when the vendor is saved.
// Setup, Employees: each employee listed with the roles the two check boxes give, numbered when
// saved; No to the delete question keeps the employee, Yes deletes.
TEST_F(RecordsWindows, EmployeesAreListedWithTheRolesTheyManageJobsIn) {
  const struct {
    const char* name;
    bool pm, super;
    const char* roles;   // as the list shows them
  } people[] = {
      {"Dana Whitfield", true, false, "Project Manager"},
      {"Lee Ortega", false, true, "Superintendent"},
      {"Ada Brandt", true, true, "Project Manager, Superintendent"},
      {"Bo Lind", false, false, ""},
  };
  auto rowOf = [&](ui::Screen& s, const std::string& name) {
    const auto names = column(s, "?Browse:1");
    return int(std::find(names.begin(), names.end(), name) - names.begin()) + 1;
  };
  auto employee = [](const std::string& name) {
    for (const PREmpRecord& e : all<PREmpRecord>("PREmp"))
      if (rt::clip(e.Name.str()) == name) return e;
    return PREmpRecord();
  };
  fromSetupMenu("Employees", "Employees", [&](ui::Screen& s) {
    for (const auto& p : people) {
      drv.onOpen("Adding an Employee", [&](ui::Screen& f) {
        for (const auto& problem : f.problems()) ADD_FAILURE() << "Employee: " << problem;
        EXPECT_EQ(f.text("?Number"), "The employee is numbered when saved.");
        f.type("?PRE:Name", p.name);
        f.type("?PRE:State", "or");
        f.check("?PRE:ProjectManager", p.pm);
        f.check("?PRE:Superintendent", p.super);
        f.press("?OK");
      });
      s.press("?Insert");
    }
    EXPECT_EQ(column(s, "?Browse:1"), (std::vector<std::string>{"Ada Brandt", "Bo Lind", "Dana Whitfield", "Lee Ortega"}));
    for (const auto& p : people) {
      SCOPED_TRACE(p.name);
      const PREmpRecord e = employee(p.name);
      EXPECT_EQ(bool(e.ProjectManager), p.pm);
      EXPECT_EQ(bool(e.Superintendent), p.super);
      EXPECT_EQ(e.State.str(), "OR");
      EXPECT_EQ(s.cell("?Browse:1", rowOf(s, p.name), 2), std::to_string(e.EmployeeID));
      EXPECT_EQ(s.cell("?Browse:1", rowOf(s, p.name), 3), p.roles);
    }
    const uint32_t dana = employee("Dana Whitfield").EmployeeID;
    s.select("?Browse:1", rowOf(s, "Dana Whitfield"));
    drv.onOpen("Changing an Employee", [&](ui::Screen& f) {
      EXPECT_EQ(f.title(), "Changing an Employee  (" + std::to_string(dana) + " Dana Whitfield)");
      EXPECT_EQ(f.text("?Number"), "Employee " + std::to_string(dana));
      f.check("?PRE:Superintendent", true);
      f.press("?OK");
    });
    s.press("?Change");
    EXPECT_EQ(s.cell("?Browse:1", rowOf(s, "Dana Whitfield"), 3), "Project Manager, Superintendent");

    const std::string bo = std::to_string(employee("Bo Lind").EmployeeID);
    for (const char* answer : {"&No", "&Yes"}) {
      SCOPED_TRACE(answer);
      s.select("?Browse:1", rowOf(s, "Bo Lind"));
      drv.answer(std::string(answer));
      s.press("?Delete");
      EXPECT_TRUE(told("Confirm Delete|Delete employee " + bo + " Bo Lind?"));
      const auto names = column(s, "?Browse:1");
      EXPECT_EQ(std::find(names.begin(), names.end(), "Bo Lind") != names.end(), std::string(answer) == "&No");
    }
    for (const auto& problem : s.problems()) ADD_FAILURE() << "Employees: " << problem;
    s.press("?Close");
  });
  EXPECT_TRUE(bool(employee("Dana Whitfield").Superintendent));
  EXPECT_EQ(employee("Bo Lind").EmployeeID, 0u);
}

TEST_F(RecordsWindows, ContactsAreCopiedToANewVendorAndKeptInStepWithTheirVendor) {
  IniPath = DataPath.str();   // the vendor form's settings
  fromSetupMenu("Contacts", "Contacts", [&](ui::Screen& s) {
    drv.onOpen("Adding a Contact", [&](ui::Screen& f) {
      for (const auto& p : f.problems()) ADD_FAILURE() << p;
      f.type("?CMM:Name", "Willamette Valley Glass");
      f.type("?CMM:Address", "640 Mission Street SE");
      f.type("?CMM:City", "Salem");
      f.type("?CMM:State", "or");
      f.type("?CMM:Zip", "97302");
      f.type("?CMM:Phone", "(503) 555-0176");
      f.type("?CMM:Contact", "Marta Q Jensen");
      f.press("?OK");
    });
    s.press("?Insert");
    EXPECT_EQ(column(s, "?Browse:1"), std::vector<std::string>{"Willamette Valley Glass"});
    s.press("?Close");
  });
  ASSERT_EQ(count<CMMasterRecord>("CMMaster"), 1);
  const CMMasterRecord made = all<CMMasterRecord>("CMMaster")[0];
  EXPECT_EQ(made.State.str(), "OR");
  EXPECT_EQ(made.FirstName.str() + "/" + made.MiddleName.str() + "/" + made.LastName.str(), "Marta/Q/Jensen");

  ui::GlobalRequest = ui::InsertRecord;
  drv.onOpen("Adding a Vendor", [&](ui::Screen& s) {
    drv.answer("Contact");
    drv.onOpen("Select a Contact", [](ui::Screen& l) {
      EXPECT_EQ(l.rows("?Browse:1").size(), 1u);
      l.select("?Browse:1", 1).press("?Select");
    });
    s.press("?CopyFrom");
    EXPECT_EQ(s.text("?APV:VendorName"), "Willamette Valley Glass");
    EXPECT_EQ(s.text("?APV:City"), "Salem");
    EXPECT_EQ(s.text("?APV:Contact"), "Marta Q Jensen");
    s.press("?OK");
    s.close();
  });
  UpdateAPVendor();
  const auto vendors = all<APVendorRecord>("APVendor");
  ASSERT_EQ(vendors.size(), 1u);
  const uint32_t vendor = vendors[0].VendorID;

  // the contact made the vendor's own; a number not on file is refused first
  fromSetupMenu("Contacts", "Contacts", [&](ui::Screen& s) {
    s.select("?Browse:1", 1);
    drv.onOpen("Changing a Contact", [&](ui::Screen& f) {
      f.choose("?CMM:EntityType", "Vendor");
      f.type("?CMM:EntityID", "999");
      drv.answer(1);
      f.press("?OK");
      EXPECT_TRUE(told("Vendor 999 is not on file."));
      f.type("?CMM:EntityID", std::to_string(vendor));
      f.press("?OK");
    });
    s.press("?Change");
    EXPECT_EQ(s.cell("?Browse:1", 1, 4), "Vendor " + std::to_string(vendor));
    s.press("?Close");
  });
  APV.VendorID = vendor;
  ASSERT_EQ(Access_APVendor.Fetch(APVendorRecord::KeyVendorID), db::Level::Benign);
  ui::GlobalRequest = ui::ChangeRecord;
  drv.onOpen("Changing a Vendor", [&](ui::Screen& s) {
    s.type("?APV:City", "Keizer");
    s.type("?APV:Contact", "Marta Jensen");
    s.press("?OK");
  });
  UpdateAPVendor();
  const CMMasterRecord kept = all<CMMasterRecord>("CMMaster")[0];
  EXPECT_EQ(kept.City.str(), "Keizer") << "kept in step by the vendor's save";
  EXPECT_EQ(kept.Contact.str(), "Marta Jensen");
  EXPECT_EQ(kept.LastName.str(), "Jensen");
}

}  // namespace
