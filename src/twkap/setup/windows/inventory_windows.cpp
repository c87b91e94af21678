// Inventory: the items with the units they are bought in, the locations with their bins; and the
// customers.
#include <cstdio>
#include <string>

#include "twkap/invoices/windows/inventory_lookups.h"
#include "twkap/setup/customer_setup.h"
#include "twkap/setup/inventory_setup.h"
#include "twkap/setup/windows/setup_forms.h"
#include "twkap/setup/windows/setup_window_kit.h"
#include "twkap/shared/files.h"
#include "twkap/shared/on_file.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "twkap/windows/exports.h"

namespace twkap {

namespace {

namespace su = setup;
using setup_ui::EmbeddedList;
using setup_ui::ListPlan;
using setup_ui::ownedForm;

std::string factorText(double f) {
  char s[32];
  std::snprintf(s, sizeof s, "%g", f);
  return s;
}

using setup_ui::runForm;

using setup_ui::okCancelHelp;

// ---- units and items -------------------------------------------------------------------------------------

class UnitForm : public setup_ui::SetupForm<INCnvrtRecord> {
 public:
  UnitForm() : SetupForm("UpdateINCnvrt", "Unit", INC, su::saveUnit) {
    auto& r = rec();
    win.string("?ItemString", setup_ui::shown([this] { return "Item " + rt::clip(rec().ItemID.str()) + "  " + itemName(rec().ItemID.str()); }));
    win.entry("?INC:UnitName", "Unit:", ui::use(r.UnitName, "@s8")).upper();
    win.entry("?INC:Factor", "Stock Units in One:", ui::use(r.Factor, "@n12.4"));
    okCancelHelp(*this);
    primeWith([](const INCnvrtRecord& given, INCnvrtRecord& u) { u.ItemID = given.ItemID.str(); });
  }
};

class ItemForm : public setup_ui::SetupForm<INMasterRecord> {
 public:
  ItemForm() : SetupForm("UpdateINMaster", "Inventory Item", INM, su::saveItem) {
    auto& r = rec();
    win.entry("?INM:ItemID", "Item:", ui::use(r.ItemID, "@s25")).upper();
    win.entry("?INM:Description", "Description:", ui::use(r.Description, "@s60"));
    win.row("", "Stock Unit, Bought In:");
    win.entry("?INM:StockUnit", "", ui::use(r.StockUnit, "@s8")).upper();
    win.entry("?INM:UnitName", "", ui::use(r.UnitName, "@s8")).upper();
    win.end();
    win.entry("?INM:Cost", "Cost per Stock Unit:", ui::use(r.Cost, "@n-15.4"));
    win.row("", "Default Location, Bin:");
    win.entry("?INM:DefaultLocation", "", ui::use(r.DefaultLocation, "@s10")).upper();
    win.button("?LookupLocation", "...", "Choose from the locations");
    win.entry("?INM:DefaultBin", "", ui::use(r.DefaultBin, "@s10")).upper();
    win.button("?LookupBin", "...", "Choose from the location's bins");
    win.end();
    win.entry("?INM:DefaultCostCode", "Default Cost Code:", ui::use(r.DefaultCostCode, "@s14")).upper();
    win.row();
    win.check("?INM:Taxable", "Taxable", ui::use(r.Taxable, "@n1"));
    win.check("?INM:Serialized", "Serial Numbers", ui::use(r.Serialized, "@n1"));
    win.check("?INM:NoQuantityTracking", "No Quantity Tracking", ui::use(r.NoQuantityTracking, "@n1"));
    win.end();
    win.group("?UnitsGroup", "Units It Is Bought In");
    win.list("?Units").width(200);
    win.row();
    win.button("?InsertUnit", "&Add Unit");
    win.button("?ChangeUnit", "C&hange Unit");
    win.button("?DeleteUnit", "&Delete Unit");
    win.end();
    win.end();
    okCancelHelp(*this);
    keyEntries({"?INM:ItemID"});
    describedBy([](const INMasterRecord& i) { return rt::clip(i.ItemID.str()); });
    primeWith([](const INMasterRecord&, INMasterRecord& i) {
      i.StockUnit = "EA";
      i.Taxable = 1;
    });
    onAccepted("?LookupLocation", [this] {
      std::string l;
      if (invoices::lookupInventoryLocation(l)) rec().DefaultLocation = l;
      win.displayAll();
    });
    onAccepted("?LookupBin", [this] {
      std::string b;
      if (invoices::lookupInventoryBin(rec().DefaultLocation.str(), b)) rec().DefaultBin = b;
      win.displayAll();
    });
    ListPlan p;
    p.file = &Access_INCnvrt;
    p.columns = {{"INC:UnitName", "Unit", [] { return INC.UnitName.str(); }, 40},
                 {"", "Stock Units in One", [] { return factorText(INC.Factor); }, 70}};
    p.order = {"INC:UnitName"};
    p.range = &INCnvrtRecord::KeyItemUnit;
    p.rangeParts = 1;
    p.prime = [this] { INC.ItemID = rec().ItemID.str(); };
    p.remove = [] { return su::removeUnit(INC); };
    p.deleteQuestion = [] { return "Delete unit " + rt::clip(INC.UnitName.str()) + "?"; };
    p.form = [this] {
      ownedForm(*this, [this] {
        INC.clear();
        INC.ItemID = rec().ItemID.str();
      }, [] { runForm<UnitForm>(); });
    };
    units_ = std::make_unique<EmbeddedList>(*this, "?Units", "?InsertUnit", "?ChangeUnit", "?DeleteUnit", 2, std::move(p));
  }

 private:
  std::unique_ptr<EmbeddedList> units_;
};

ListPlan itemList() {
  ListPlan p;
  p.title = "Inventory Items";
  p.selectTitle = "Select an Inventory Item";
  p.procedure = "InventoryItems";
  p.file = &Access_INMaster;
  p.columns = {{"INM:ItemID", "Item", [] { return INM.ItemID.str(); }, 80},
               {"INM:Description", "Description", [] { return INM.Description.str(); }, 160},
               {"INM:StockUnit", "Unit", [] { return INM.StockUnit.str(); }, 30},
               {"INM:DefaultLocation", "Location", [] { return INM.DefaultLocation.str(); }, 50}};
  p.order = {"INM:ItemID"};
  p.locate = [](const std::string& t) {
    INM.clear();
    INM.ItemID = rt::upper(t);
  };
  p.form = [] { UpdateINMaster(); };
  p.remove = [] { return su::removeItem(INM); };
  p.deleteQuestion = [] { return "Delete item " + rt::clip(INM.ItemID.str()) + " " + rt::clip(INM.Description.str()) + "?"; };
  return p;
}

// ---- locations and bins ----------------------------------------------------------------------------------

class BinForm : public setup_ui::SetupForm<INBinRecord> {
 public:
  BinForm() : SetupForm("UpdateINBin", "Bin", INBN, su::saveBin) {
    auto& r = rec();
    win.string("?LocationString",
               setup_ui::shown([this] { return "Location " + rt::clip(rec().LocationID.str()) + "  " + locationName(rec().LocationID.str()); }));
    win.entry("?INBN:BinID", "Bin:", ui::use(r.BinID, "@s10")).upper();
    win.entry("?INBN:Description", "Description:", ui::use(r.Description, "@s50"));
    okCancelHelp(*this);
    primeWith([](const INBinRecord& given, INBinRecord& b) { b.LocationID = given.LocationID.str(); });
  }
};

class LocationForm : public setup_ui::SetupForm<INLocRecord> {
 public:
  LocationForm() : SetupForm("UpdateINLoc", "Location", INL, su::saveLocation) {
    auto& r = rec();
    win.entry("?INL:LocationID", "Location:", ui::use(r.LocationID, "@s10")).upper();
    win.entry("?INL:Description", "Description:", ui::use(r.Description, "@s50"));
    win.group("?BinsGroup", "Bins");
    win.list("?Bins").width(220);
    win.row();
    win.button("?InsertBin", "&Add Bin");
    win.button("?ChangeBin", "C&hange Bin");
    win.button("?DeleteBin", "&Delete Bin");
    win.end();
    win.end();
    okCancelHelp(*this);
    keyEntries({"?INL:LocationID"});
    describedBy([](const INLocRecord& l) { return rt::clip(l.LocationID.str()); });
    ListPlan p;
    p.file = &Access_INBin;
    p.columns = {{"INBN:BinID", "Bin", [] { return INBN.BinID.str(); }, 50},
                 {"INBN:Description", "Description", [] { return INBN.Description.str(); }, 150}};
    p.order = {"INBN:BinID"};
    p.range = &INBinRecord::KeyLocBin;
    p.rangeParts = 1;
    p.prime = [this] { INBN.LocationID = rec().LocationID.str(); };
    p.remove = [] { return su::removeBin(INBN); };
    p.deleteQuestion = [] { return "Delete bin " + rt::clip(INBN.BinID.str()) + "?"; };
    p.form = [this] {
      ownedForm(*this, [this] {
        INBN.clear();
        INBN.LocationID = rec().LocationID.str();
      }, [] { UpdateINBin(); });
    };
    bins_ = std::make_unique<EmbeddedList>(*this, "?Bins", "?InsertBin", "?ChangeBin", "?DeleteBin", 2, std::move(p));
  }

 private:
  std::unique_ptr<EmbeddedList> bins_;
};

ListPlan locationList() {
  ListPlan p;
  p.title = "Inventory Locations";
  p.selectTitle = "Select a Location";
  p.procedure = "InventoryLocations";
  p.file = &Access_INLoc;
  p.columns = {{"INL:LocationID", "Location", [] { return INL.LocationID.str(); }, 60},
               {"INL:Description", "Description", [] { return INL.Description.str(); }, 160}};
  p.order = {"INL:LocationID"};
  p.locate = [](const std::string& t) {
    INL.clear();
    INL.LocationID = rt::upper(t);
  };
  p.form = [] { UpdateINLoc(); };
  p.remove = [] { return su::removeLocation(INL); };
  p.deleteQuestion = [] { return "Delete location " + rt::clip(INL.LocationID.str()) + " and its bins?"; };
  return p;
}

// ---- customers --------------------------------------------------------------------------------------------

class ShipToForm : public setup_ui::SetupForm<ARShipToRecord> {
 public:
  ShipToForm() : SetupForm("UpdateARShipTo", "Shipping Address", ARS, su::saveShipTo) {
    auto& r = rec();
    win.entry("?ARS:Name", "Ship To:", ui::use(r.Name, "@s40"));
    win.entry("?ARS:Address1", "Address:", ui::use(r.Address1, "@s40"));
    win.entry("?ARS:Address2", "", ui::use(r.Address2, "@s40"));
    win.row("", "City, State, Zip:");
    win.entry("?ARS:City", "", ui::use(r.City, "@s25"));
    win.entry("?ARS:State", "", ui::use(r.State, "@s2")).upper();
    win.entry("?ARS:Zip", "", ui::use(r.Zip, "@s10"));
    win.end();
    win.entry("?ARS:Phone", "Phone:", ui::use(r.Phone, "@s20"));
    okCancelHelp(*this);
    primeWith([](const ARShipToRecord& given, ARShipToRecord& a) { a.CustomerID = given.CustomerID; });
  }
};

class CustomerForm : public setup_ui::SetupForm<ARCustRecord> {
 public:
  CustomerForm() : SetupForm("UpdateARCust", "Customer", ARC, su::saveCustomer) {
    auto& r = rec();
    win.entry("?ARC:CustomerName", "Name:", ui::use(r.CustomerName, "@s50"));
    win.entry("?ARC:Address", "Address:", ui::use(r.Address, "@s50"));
    win.entry("?ARC:Address2", "", ui::use(r.Address2, "@s50"));
    win.row("", "City, State, Zip:");
    win.entry("?ARC:City", "", ui::use(r.City, "@s30"));
    win.entry("?ARC:State", "", ui::use(r.State, "@s2")).upper();
    win.entry("?ARC:Zip", "", ui::use(r.Zip, "@s10"));
    win.end();
    win.entry("?ARC:Contact", "Contact:", ui::use(r.Contact, "@s40"));
    win.row("", "Phone, Fax:");
    win.entry("?ARC:Phone", "", ui::use(r.Phone, "@s20"));
    win.entry("?ARC:Fax", "", ui::use(r.Fax, "@s20"));
    win.end();
    win.entry("?ARC:Email", "Email:", ui::use(r.Email, "@s60"));
    win.entry("?ARC:WebSite", "Web Site:", ui::use(r.WebSite, "@s40"));
    win.group("?ShipToGroup", "Other Shipping Addresses");
    win.list("?ShipTos").width(260);
    win.row();
    win.button("?InsertShipTo", "&Add Address");
    win.button("?ChangeShipTo", "C&hange Address");
    win.button("?DeleteShipTo", "&Delete Address");
    win.end();
    win.end();
    okCancelHelp(*this);
    describedBy([](const ARCustRecord& c) { return std::to_string(c.CustomerID) + " " + rt::clip(c.CustomerName.str()); });
    ListPlan p;
    p.file = &Access_ARShipTo;
    p.columns = {{"ARS:Name", "Name", [] { return ARS.Name.str(); }, 100},
                 {"ARS:Address1", "Address", [] { return ARS.Address1.str(); }, 100},
                 {"ARS:City", "City", [] { return ARS.City.str(); }, 60}};
    p.order = {"ARS:RecordID"};
    p.filter = [this] { return ARS.CustomerID == int32_t(rec().CustomerID) && ARS.CustomerID != 0; };
    p.remove = [] { return su::removeShipTo(ARS); };
    p.deleteQuestion = [] { return "Delete the shipping address " + rt::clip(ARS.Name.str()) + "?"; };
    p.form = [this] {
      ownedForm(*this, [this] {
        ARS.clear();
        ARS.CustomerID = int32_t(rec().CustomerID);
      }, [] { runForm<ShipToForm>(); });
    };
    shipTos_ = std::make_unique<EmbeddedList>(*this, "?ShipTos", "?InsertShipTo", "?ChangeShipTo", "?DeleteShipTo", 2, std::move(p));
  }

 private:
  std::unique_ptr<EmbeddedList> shipTos_;
};

ListPlan customerList() {
  ListPlan p;
  p.title = "Customers";
  p.selectTitle = "Select a Customer";
  p.procedure = "Customers";
  p.file = &Access_ARCust;
  p.columns = {{"ARC:CustomerName", "Customer Name", [] { return ARC.CustomerName.str(); }, 160},
               {"ARC:City", "City", [] { return ARC.City.str(); }, 80},
               {"ARC:CustomerID", "Number", [] { return std::to_string(ARC.CustomerID); }, 40}};
  p.order = {"UPPER(ARC:CustomerName)", "ARC:CustomerID"};
  p.locate = [](const std::string& t) {
    ARC.clear();
    ARC.CustomerName = t;
  };
  p.form = [] { UpdateARCust(); };
  p.remove = [] { return su::removeCustomer(ARC); };
  p.deleteQuestion = [] { return "Delete customer " + rt::clip(ARC.CustomerName.str()) + "?"; };
  return p;
}

}  // namespace

void UpdateINMaster() { runForm<ItemForm>(); }
void UpdateINLoc() { runForm<LocationForm>(); }
void UpdateINBin() { runForm<BinForm>(); }
void UpdateARCust() { runForm<CustomerForm>(); }
void InventoryItems() { giveResponse(setup_ui::runList(itemList(), takeRequest())); }
void InventoryLocations() { giveResponse(setup_ui::runList(locationList(), takeRequest())); }
void Customers() { giveResponse(setup_ui::runList(customerList(), takeRequest())); }

TWKAP_EXPORT("&Setup", 40, "Inventory &Items", InventoryItems);
TWKAP_EXPORT("&Setup", 42, "Inventory &Locations", InventoryLocations);
TWKAP_EXPORT("&Setup", 50, "Cu&stomers", Customers);
TWKAP_EXPORT("", 0, "", UpdateINMaster);
TWKAP_EXPORT("", 0, "", UpdateINLoc);
TWKAP_EXPORT("", 0, "", UpdateINBin);
TWKAP_EXPORT("", 0, "", UpdateARCust);

}  // namespace twkap
