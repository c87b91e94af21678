// Equipment, inventory items, locations and customers as the set-up rules keep them.
#include <algorithm>

#include "company_builder.h"
#include "setup_fixture.h"
#include "twkap/purchase_orders/po_pricing.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/setup/contact_setup.h"
#include "twkap/setup/customer_setup.h"
#include "twkap/setup/equipment_setup.h"
#include "twkap/setup/inventory_setup.h"
#include "twkap/setup/job_setup.h"
#include "twkap/setup/payroll_state_setup.h"
#include "twkap/shared/company_settings.h"
#include "twkap/shared/on_file.h"
#include "twkap/vendors/vendor_logic.h"

using namespace setup_test;
namespace su = twkap::setup;

namespace {

// The helpers here build their records through the same su:: save functions the tests examine and
// hand back the refusal text, where an empty string means the record was saved. A caller has to
// compare that text with "", or a set-up step that was refused would show up later as a puzzling
// failure somewhere else.
class RecordsSetup : public Company {
 protected:
  // The caller sets the fields of `key` in the buffer first; on success the same buffer holds the
  // stored record, ready to be changed and saved, or handed to a remove function. False means no
  // such record could be read, so the tests assert on it before using the buffer.
  template <class R>
  static bool fetch(db::Buffer<R>& b, const db::Key& key) {
    db::Access<R> a(b);
    return a.TryFetch(key) == db::Level::Benign;
  }
  // The id is passed on as typed, which lets a test give "yard" and then look for YARD: the save
  // rule puts it in upper case, not this helper.
  static std::string addLocation(const char* id) {
    db::Buffer<INLocRecord> l("INLoc");
    l.LocationID = id;
    l.Description = std::string("Yard ") + id;
    return su::saveLocation(l, true);
  }
  // The description comes from the bin name as typed, so bin A1 gets "Rack A1". The renaming test
  // rebuilds that text to prove that a refused save left the description alone, so the two must
  // change together.
  static std::string addBin(const char* location, const char* bin) {
    db::Buffer<INBinRecord> b("INBin");
    b.LocationID = location;
    b.BinID = bin;
    b.Description = std::string("Rack ") + bin;
    return su::saveBin(b, true);
  }
  // UnitName is left unset on purpose of the rule under test: saving has to fill it from the stock
  // unit, typed here as "ea" and expected back as "EA". Without a location and bin the item is
  // tied to no place, so it blocks no location's deletion.
  static std::string addItem(const char* id, const char* location = "", const char* bin = "") {
    db::Buffer<INMasterRecord> i("INMaster");
    i.ItemID = id;
    i.Description = std::string("Item ") + id;
    i.StockUnit = "ea";
    i.DefaultLocation = location;
    i.DefaultBin = bin;
    return su::saveItem(i, true);
  }
};

// The records are saved in the order they depend on one another: the equipment and the category
// come first, then the cost row that joins them to a ledger account. Deletion is then tried in the
// opposite sense, the category being held until the cost row that uses it is gone.
TEST_F(RecordsSetup, EquipmentTakesCostsInCategoriesOfTheListToAccountsOfTheChart) {
  db::Buffer<EQHeaderRecord> h("EQHeader");
  h.EquipmentID = "ex-01";
  h.Description = "Excavator";
  ASSERT_EQ(su::saveEquipment(h, true), "");
  db::Buffer<EQCodeRecord> c("EQCode");
  c.CategoryID = "FUEL";
  c.Description = "Fuel";
  ASSERT_EQ(su::saveCostCategory(c, true), "");
  db::Buffer<EQCostRecord> ec("EQCost");
  // The equipment was saved as "ex-01"; naming it EX-01 here works because ids are stored in upper
  // case.
  ec.EquipmentID = "EX-01";
  // Each refused row has one fault: REPAIR was not added as a category, FUEL first lacks an
  // account, then names one outside the chart. The last row is the sole one saved, which the check
  // of the stored RecordID relies on.
  const struct {
    const char* category;
    const char* account;
    const char* refusal;
  } cases[] = {
      {"REPAIR", "6000", "Cost category REPAIR is not in the company's cost categories"},
      {"FUEL", "", "Please enter the ledger account costs of category FUEL are charged to."},
      {"FUEL", "6500", "Account 6500 of cost category FUEL is not in the chart of accounts (Setup, Chart of Accounts)."},
      {"FUEL", "6000", ""},
  };
  for (const auto& k : cases) {
    ec.CostCategory = k.category;
    ec.Account = k.account;
    const std::string got = su::saveEquipmentCost(ec, true);
    EXPECT_TRUE(refusalBegins(got, k.refusal)) << k.category << " " << k.account << ": " << got;
  }
  EXPECT_TRUE(costCategoryOnFile("EX-01", "FUEL")) << "as invoice entry finds the equipment's category";
  // The record's key is the equipment id padded with blanks to ten characters, followed by the
  // category: the five characters of EX-01, five blanks, then FUEL. Changing the padding would
  // change the key of every stored row.
  EXPECT_EQ(all<EQCostRecord>("EQCost").at(0).RecordID.str(), "EX-01     FUEL");
  // The order of these steps matters: the category is refused while EX-01's cost row names it,
  // removing the equipment deletes that row, and the same call on the same buffer then succeeds.
  EXPECT_EQ(su::removeCostCategory(c), "Cost category FUEL cannot be deleted: equipment EX-01 takes costs in it.");
  EXPECT_EQ(su::removeEquipment(h), "") << "its categories' accounts go with it";
  EXPECT_TRUE(all<EQCostRecord>("EQCost").empty());
  EXPECT_EQ(su::removeCostCategory(c), "");
}

TEST_F(RecordsSetup, ItemsAreKeptInBinsOfTheirLocationsAndBoughtInTheirUnits) {
  ASSERT_EQ(addLocation("yard"), "");
  ASSERT_EQ(addBin("YARD", "a1"), "");
  // Bin "a1" was stored as A1, so this is a duplicate although the two were typed differently.
  EXPECT_EQ(addBin("YARD", "A1"), "Location YARD has a bin A1 already.");
  EXPECT_EQ(addBin("SHOP", "A1"), "Save the location first.");
  // SHOP is not on file yet at this point; it is added near the end of the test, so these refusals
  // must stay ahead of that.
  EXPECT_EQ(addItem("LUM-2X4", "SHOP"), "Location SHOP is not on file (Setup, Inventory Locations).");
  EXPECT_EQ(addItem("LUM-2X4", "YARD", "B9"), "Location YARD has no bin B9 (Setup, Inventory Locations).");
  // what an item must have before it is saved
  const struct {
    const char* description;
    const char* stockUnit;
    long long cost;
    const char* bin;
    const char* costCode;
    const char* refusal;
  } refused[] = {
      {"", "EA", 0, "", "", "Please enter the description of item REB-4."},
      {"Rebar", "", 0, "", "", "Please enter the unit item REB-4 is counted in (such as EA)."},
      {"Rebar", "EA", -1, "", "", "An item's cost cannot be below zero."},
      {"Rebar", "EA", 0, "A1", "", "Choose the default location before its bin."},
      {"Rebar", "EA", 0, "", "01000M", "Cost code 01000M is not in the company's cost codes (Setup, Cost Codes)."},
  };
  for (const auto& r : refused) {
    db::Buffer<INMasterRecord> i("INMaster");
    i.ItemID = "REB-4";
    i.Description = r.description;
    i.StockUnit = r.stockUnit;
    i.Cost = rt::Decimal(r.cost);
    i.DefaultBin = r.bin;
    i.DefaultCostCode = r.costCode;
    EXPECT_EQ(su::saveItem(i, true), r.refusal);
  }
  {
    db::Buffer<INMasterRecord> i("INMaster");
    i.ItemID = "REB-4";
    i.Description = "Rebar";
    i.StockUnit = "EA";
    i.UnitName = "bdl";
    ASSERT_EQ(su::saveItem(i, true), "");
    INMasterRecord rebar;
    // The item is read back from the file rather than checked in the buffer, so the test sees the
    // unit that was stored.
    ASSERT_TRUE(readItem("REB-4", rebar));
    EXPECT_EQ(rebar.UnitName.str(), "BDL") << "the unit it is bought in, when typed, is kept";
  }
  ASSERT_EQ(addItem("lum-2x4", "YARD", "A1"), "");
  INMasterRecord item;
  ASSERT_TRUE(readItem("LUM-2X4", item));
  EXPECT_EQ(item.UnitName.str(), "EA") << "bought in its stock unit unless told";

  // what a unit must have before it is saved
  const struct {
    const char* unit;
    double factor;
    const char* refusal;
  } unitsRefused[] = {
      {" ", 12, "Please enter the unit's name (such as BDL)."},
      {"ea", 12, "Item LUM-2X4 is counted in EA already."},
      {"bdl", 0, "Please enter how many EA make one BDL."},
  };
  for (const auto& r : unitsRefused) {
    db::Buffer<INCnvrtRecord> u("INCnvrt");
    u.ItemID = "LUM-2X4";
    u.UnitName = r.unit;
    u.Factor = r.factor;
    EXPECT_EQ(su::saveUnit(u, true), r.refusal) << r.unit;
  }
  // The refused units must leave the table empty, or the first BDL saved below would meet a
  // duplicate.
  EXPECT_TRUE(all<INCnvrtRecord>("INCnvrt").empty());
  db::Buffer<INCnvrtRecord> u("INCnvrt");
  u.ItemID = "LUM-2X4";
  u.UnitName = "bdl";
  // Factor has not been set here, and a new record's zero gets the same refusal as the typed 0
  // above. The buffer is then reused, which shows that a refused save can be corrected and tried
  // again.
  EXPECT_EQ(su::saveUnit(u, true), "Please enter how many EA make one BDL.");
  u.Factor = 294;
  ASSERT_EQ(su::saveUnit(u, true), "");
  // The save fills Conversion itself: with 294 EA to one BDL and the stock unit EA, it equals the
  // factor.
  EXPECT_EQ(u.Conversion, 294);
  // A separate buffer stands for a second new record. Its factor of 300 differs from the stored
  // 294, but item and unit name alone decide that it is a duplicate.
  db::Buffer<INCnvrtRecord> twice("INCnvrt");
  twice.ItemID = "LUM-2X4";
  twice.UnitName = "BDL";
  twice.Factor = 300;
  EXPECT_EQ(su::saveUnit(twice, true), "Item LUM-2X4 has a unit BDL already.");

  db::Buffer<INLocRecord> yard("INLoc");
  yard.LocationID = "YARD";
  ASSERT_TRUE(fetch(yard, INLocRecord::KeyLocationID));
  // YARD also holds bin A1, but bins are no obstacle to a deletion; the default location of
  // LUM-2X4 is. SHOP, further down, has a bin and no item, and goes.
  EXPECT_EQ(su::removeLocation(yard), "Location YARD cannot be deleted: item LUM-2X4 is kept there by default.");
  // an item on a purchase order's line stays
  POMasterRecord po;
  po.PONumber = "2601";
  PODetailRecord l;
  l.DetailType = "Inventory";
  l.ItemID = "LUM-2X4";
  l.Description = "Lumber";
  std::vector<PODetailRecord> lines{l};
  ASSERT_TRUE(po::savePO(po, lines, true, 0).ok);
  db::Buffer<INMasterRecord> i("INMaster");
  i.ItemID = "LUM-2X4";
  ASSERT_TRUE(fetch(i, INMasterRecord::KeyItemID));
  // The item's own unit BDL is on file as well and is not what holds it back; the purchase order's
  // line is.
  EXPECT_EQ(su::removeItem(i), "Item LUM-2X4 cannot be deleted: a line of purchase order 2601 names it.");
  ASSERT_EQ(addItem("PVC-2"), "");
  ASSERT_EQ(addLocation("SHOP"), "");
  ASSERT_EQ(addBin("SHOP", "B1"), "");
  db::Buffer<INLocRecord> shop("INLoc");
  shop.LocationID = "SHOP";
  ASSERT_TRUE(fetch(shop, INLocRecord::KeyLocationID));
  EXPECT_EQ(su::removeLocation(shop), "") << "its bins go with it";
  // Both sides are checked: the bin of the deleted location is gone, and the bin of the location
  // that stayed is still there.
  EXPECT_FALSE(binOnFile("SHOP", "B1"));
  EXPECT_TRUE(binOnFile("YARD", "A1"));
}

// An item something on file names stays, the message naming what names it: the inventory's receipts,
// its quantities in a location and its serial numbers (kept by the inventory program), a vendor's
// price of it (kept as a purchase order's line keeps it); an item nothing names goes with its own
// units, and only them.
TEST_F(RecordsSetup, AnItemInUseIsNotDeletedAndTheMessageNamesTheUse) {
  ASSERT_EQ(addLocation("YARD"), "");
  // One item for each kind of use, so that each refusal has a single possible cause. KEPT is not
  // among the deletions tried below; it is there so that its unit can be seen to survive the
  // deletion of FREE.
  for (const char* id : {"RCPT", "QTY", "SER", "PRICE", "FREE", "KEPT"}) ASSERT_EQ(addItem(id), "") << id;
  INPurchRecord receipt;
  // The test gives these inventory rows their RecordID itself, so a second row added to the same
  // table needs a number of its own.
  receipt.RecordID = 1;
  receipt.ItemID = "RCPT";
  receipt.LocationID = "YARD";
  receipt.Quantity = rt::Decimal(10);
  put("INPurch", receipt);
  INItemRecord onHand;
  onHand.RecordID = 1;
  onHand.ItemID = "QTY";
  onHand.LocationID = "YARD";
  onHand.QtyOnHand = rt::Decimal(5);
  put("INItem", onHand);
  INSerialRecord serial;
  serial.SerialID = 1;
  serial.SerialNo = "SN-0001";
  serial.ItemID = "SER";
  put("INSerial", serial);
  // This test saves no vendor 4. The price row alone is enough to hold the item, and the message
  // names the vendor by its number.
  ASSERT_TRUE(po::storeVendorPrice("PRICE", 4, "EA", rt::Decimal(12)));
  for (const char* item : {"FREE", "KEPT"}) {
    db::Buffer<INCnvrtRecord> u("INCnvrt");
    u.ItemID = item;
    u.UnitName = "BDL";
    u.Factor = 50;
    ASSERT_EQ(su::saveUnit(u, true), "") << item;
  }
  const struct {
    const char* item;
    const char* refusal;
  } cases[] = {
      {"RCPT", "Item RCPT cannot be deleted: receipts of it are on file."},
      {"QTY", "Item QTY cannot be deleted: quantities of it are kept in a location."},
      {"SER", "Item SER cannot be deleted: serial numbers of it are on file."},
      {"PRICE", "Item PRICE cannot be deleted: vendor 4 has a price for it."},
      {"FREE", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    db::Buffer<INMasterRecord> i("INMaster");
    i.ItemID = c.item;
    ASSERT_TRUE(fetch(i, INMasterRecord::KeyItemID));
    EXPECT_TRUE(refusalBegins(su::removeItem(i), c.refusal));
    INMasterRecord left;
    // The first character of the refusal tells what is expected: for RCPT it is a letter, so the
    // item must still be readable; for FREE the text is empty, so the item must be gone.
    EXPECT_EQ(readItem(c.item, left), *c.refusal != '\0');
  }
  // The units are read once after all the deletions. Checking that FREE has none is not enough,
  // since a deletion that emptied the whole table would pass; KEPT's unit rules that out.
  const auto units = all<INCnvrtRecord>("INCnvrt");
  EXPECT_TRUE(std::none_of(units.begin(), units.end(), [](const INCnvrtRecord& u) { return rt::clip(u.ItemID.str()) == "FREE"; }))
      << "its units go with it";
  EXPECT_TRUE(std::any_of(units.begin(), units.end(), [](const INCnvrtRecord& u) { return rt::clip(u.ItemID.str()) == "KEPT"; }))
      << "another item's units stay";
}

// A bin changed on its form: renamed only while nothing names it; its description changed whatever
// names it.
TEST_F(RecordsSetup, ABinIsRenamedOnlyWhileNothingNamesIt) {
  ASSERT_EQ(addLocation("YARD"), "");
  // Four of the five bins each get one use below, a different one each: A1 an item's default, C1 a
  // quantity, D1 an invoice line, E1 an order line. B1 is left unnamed so that its renaming can
  // succeed.
  for (const char* bin : {"A1", "B1", "C1", "D1", "E1"}) ASSERT_EQ(addBin("YARD", bin), "") << bin;
  ASSERT_EQ(addItem("LUM-2X4", "YARD", "A1"), "");
  INItemRecord onHand;   // the inventory program's count of the item in bin C1
  onHand.RecordID = 1;
  onHand.ItemID = "LUM-2X4";
  onHand.LocationID = "YARD";
  onHand.BinID = "C1";
  onHand.QtyOnHand = rt::Decimal(40);
  put("INItem", onHand);
  // a batch invoice's line puts the item in bin D1, a purchase order's line in bin E1
  twk_test::CompanyBuilder builder;
  ASSERT_TRUE(builder.saveVendor(1, [](APVendorRecord& v) { v.VendorName = "Cascade Lumber"; }));
  {
    APDetBRecord l = twk_test::CompanyBuilder::line(9'000);
    l.DetailType = "Inventory";
    l.ItemID = "LUM-2X4";
    l.LocationID = "YARD";
    l.BinID = "D1";
    auto e = builder.entryOf(1, {l});
    // The stored entry must have a number other than zero; stopping here keeps a failed set-up
    // from looking like a bin that was wrongly renamed.
    ASSERT_NE(builder.store(e), 0u);
  }
  {
    POMasterRecord po;
    po.PONumber = "2601";
    PODetailRecord l;
    l.DetailType = "Inventory";
    l.ItemID = "LUM-2X4";
    l.Description = "Lumber";
    l.LocationID = "YARD";
    l.BinID = "E1";
    std::vector<PODetailRecord> lines{l};
    ASSERT_TRUE(po::savePO(po, lines, true, 0).ok);
  }
  // The fifth row saves A1 under its own name: the item still names the bin, yet the change is
  // accepted because the name is the same. The sixth renames B1, typed "b2" and stored as B2.
  const struct {
    const char* bin;
    const char* renamed;
    const char* refusal;
    const char* kept;   // the bin's name on file after
  } cases[] = {
      {"A1", "A2", "Bin A1 cannot be renamed: item LUM-2X4 is kept there by default.", "A1"},
      {"C1", "C2", "Bin C1 cannot be renamed: quantities of items are kept there.", "C1"},
      {"D1", "D2", "Bin D1 cannot be renamed: a line of an invoice in a batch names it.", "D1"},
      {"E1", "E2", "Bin E1 cannot be renamed: a line of purchase order 2601 names it.", "E1"},
      {"A1", "A1", "", "A1"},   // its description alone
      {"B1", "b2", "", "B2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.bin) + " to " + c.renamed);
    db::Buffer<INBinRecord> b("INBin");
    b.LocationID = "YARD";
    b.BinID = c.bin;
    ASSERT_TRUE(fetch(b, INBinRecord::KeyLocBin));
    // The row number is noted before the name changes, because after a rename the old location and
    // bin no longer find the row. Reading by number finds the same row whether the save was
    // accepted or refused.
    const uint32_t row = b.RecordID;
    b.BinID = c.renamed;
    b.Description = "Changed";
    EXPECT_TRUE(refusalBegins(su::saveBin(b, false), c.refusal));
    INBinRecord stored;
    ASSERT_TRUE(readRecord("INBin", INBinRecord::KeyRecordID, [&](auto& r) { r.RecordID = row; }, stored));
    EXPECT_EQ(rt::clip(stored.BinID.str()), c.kept);
    // A refused save must change nothing at all. For A1 to A2 the description stays "Rack A1", not
    // "Changed", while for A1 to A1 and for B1 to b2 it becomes "Changed".
    EXPECT_EQ(rt::clip(stored.Description.str()), *c.refusal ? std::string("Rack ") + c.bin : "Changed");
  }
  // a location whose quantities the inventory program keeps stays; a location needs its description
  ASSERT_EQ(addLocation("SHOP"), "");
  // The copy keeps the item and quantity and takes its own row number. Its bin is blank, so the
  // location must be held by the quantity's LocationID alone, without the help of a bin.
  INItemRecord shopCount = onHand;
  shopCount.RecordID = 2;
  shopCount.LocationID = "SHOP";
  shopCount.BinID = "";
  put("INItem", shopCount);
  db::Buffer<INLocRecord> shop("INLoc");
  shop.LocationID = "SHOP";
  ASSERT_TRUE(fetch(shop, INLocRecord::KeyLocationID));
  EXPECT_EQ(su::removeLocation(shop), "Location SHOP cannot be deleted: quantities of items are kept there.");
  db::Buffer<INLocRecord> unnamed("INLoc");
  unnamed.LocationID = "DOCK";
  unnamed.Description = " ";
  EXPECT_EQ(su::saveLocation(unnamed, true), "Please enter the description of location DOCK.");
  // The refused save must leave no half-made location behind.
  EXPECT_FALSE(locationOnFile("DOCK"));
}

// A piece of equipment, or one of its cost categories, that a line is charged to stays, the message
// naming the line; a category of another piece charged by a line is no use of this piece's.
TEST_F(RecordsSetup, EquipmentALineIsChargedToStays) {
  for (const char* id : {"FUEL", "REPAIR"}) {
    db::Buffer<EQCodeRecord> c("EQCode");
    c.CategoryID = id;
    c.Description = id;
    ASSERT_EQ(su::saveCostCategory(c, true), "") << id;
  }
  // Every piece gets both categories, eight cost rows in all. A deletion refused or accepted below
  // therefore depends on the lines charged, not on which rows happen to exist.
  for (const char* id : {"EX-01", "EX-02", "EX-03", "EX-04"}) {
    db::Buffer<EQHeaderRecord> h("EQHeader");
    h.EquipmentID = id;
    h.Description = std::string("Excavator ") + id;
    ASSERT_EQ(su::saveEquipment(h, true), "") << id;
    for (const char* category : {"FUEL", "REPAIR"}) {
      db::Buffer<EQCostRecord> ec("EQCost");
      ec.EquipmentID = id;
      ec.CostCategory = category;
      ec.Account = "6000";
      ASSERT_EQ(su::saveEquipmentCost(ec, true), "") << id << " " << category;
    }
  }
  // a purchase order's line charged to EX-01's fuel, a batch invoice's line to EX-02's repairs
  {
    POMasterRecord po;
    po.PONumber = "2604";
    PODetailRecord l;
    l.DetailType = "Equipment";
    l.EquipmentID = "EX-01";
    l.CostCategory = "FUEL";
    l.Description = "Diesel";
    std::vector<PODetailRecord> lines{l};
    ASSERT_TRUE(po::savePO(po, lines, true, 0).ok);
  }
  twk_test::CompanyBuilder builder;
  ASSERT_TRUE(builder.saveVendor(1, [](APVendorRecord& v) { v.VendorName = "Cascade Equipment"; }));
  {   // a posted invoice's line to EX-04's repairs
    APDetBRecord l = twk_test::CompanyBuilder::line(25'000);
    l.DetailType = "Equipment";
    l.EquipmentID = "EX-04";
    l.CostCategory = "REPAIR";
    auto e = builder.entryOf(1, {l});
    // Posting, rather than storing in a batch as for EX-02 below, is what makes the refusal speak
    // of "an invoice on file" instead of "an invoice in a batch".
    ASSERT_NE(builder.postNumbered(e, "", "R-1"), 0u);
  }
  {
    APDetBRecord l = twk_test::CompanyBuilder::line(40'000);
    l.DetailType = "Equipment";
    l.EquipmentID = "EX-02";
    l.CostCategory = "REPAIR";
    auto e = builder.entryOf(1, {l});
    ASSERT_NE(builder.store(e), 0u);
  }
  // Sets both parts of the key and reads the row. The answer serves twice in the loop: before a
  // deletion the row has to be there, and afterwards its presence must match the refusal.
  auto cost = [](const char* equipment, const char* category, db::Buffer<EQCostRecord>& b) {
    b.EquipmentID = equipment;
    b.CostCategory = category;
    return fetch(b, EQCostRecord::KeyCostCategory);
  };
  // The order of the rows counts. EX-01's REPAIR may go although lines charge REPAIR of EX-02 and
  // EX-04, because the piece and the category are matched together. EX-03 loses FUEL first and is
  // then deleted itself while it still has REPAIR, so cost rows alone do not hold a piece.
  const struct {
    const char* equipment;
    const char* category;   // "": the piece itself
    const char* refusal;
  } cases[] = {
      {"EX-01", "", "Equipment EX-01 cannot be deleted: a line of purchase order 2604 is charged to it."},
      {"EX-02", "", "Equipment EX-02 cannot be deleted: a line of an invoice in a batch is charged to it."},
      {"EX-04", "", "Equipment EX-04 cannot be deleted: a line of an invoice on file is charged to it."},
      {"EX-04", "REPAIR", "Cost category REPAIR of equipment EX-04 cannot be deleted: a line of an invoice on file is charged to it."},
      {"EX-01", "FUEL", "Cost category FUEL of equipment EX-01 cannot be deleted: a line of purchase order 2604 is charged to it."},
      {"EX-02", "REPAIR", "Cost category REPAIR of equipment EX-02 cannot be deleted: a line of an invoice in a batch is charged to it."},
      {"EX-01", "REPAIR", ""},
      {"EX-03", "FUEL", ""},
      {"EX-03", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.equipment) + " " + c.category);
    if (*c.category) {
      db::Buffer<EQCostRecord> b("EQCost");
      ASSERT_TRUE(cost(c.equipment, c.category, b));
      EXPECT_EQ(su::removeEquipmentCost(b), c.refusal);
      // A fresh buffer is read so that the answer comes from the file, not from what the deletion
      // left in the first one.
      db::Buffer<EQCostRecord> left("EQCost");
      EXPECT_EQ(cost(c.equipment, c.category, left), *c.refusal != '\0');
    } else {
      db::Buffer<EQHeaderRecord> h("EQHeader");
      h.EquipmentID = c.equipment;
      ASSERT_TRUE(fetch(h, EQHeaderRecord::KeyEquipmentID));
      EXPECT_EQ(su::removeEquipment(h), c.refusal);
      EXPECT_EQ(equipmentOnFile(c.equipment), *c.refusal != '\0');
    }
  }

  // what a piece, a category and a piece's category must have
  db::Buffer<EQHeaderRecord> piece("EQHeader");
  piece.EquipmentID = "EX-09";
  piece.Description = " ";
  EXPECT_EQ(su::saveEquipment(piece, true), "Please enter the description of equipment EX-09.");
  db::Buffer<EQCodeRecord> category("EQCode");
  category.CategoryID = "IDLE";
  category.Description = " ";
  EXPECT_EQ(su::saveCostCategory(category, true), "Please enter the description of cost category IDLE.");
  // the ids of a piece and of a category: letters, digits and - . / _ (ten at most), kept upper case
  const struct {
    const char* id;
    const char* refusal;   // {} stands for "equipment id" or "cost category"
  } ids[] = {
      {" ", "Please enter the {}."},
      {"EX 10", "The {} \"EX 10\" may hold only letters, digits and the signs - . / _ (no blanks)."},
      {"excavator9", ""},
  };
  for (const auto& c : ids) {
    for (const char* what : {"equipment id", "cost category"}) {
      SCOPED_TRACE(std::string(what) + " " + c.id);
      std::string refusal = c.refusal;
      // The placeholder is replaced where there is one: "Please enter the {}." becomes "Please
      // enter the cost category." An accepted id has an empty refusal, find gives npos, and
      // calling replace at that position would throw.
      if (const auto at = refusal.find("{}"); at != std::string::npos) refusal.replace(at, 2, what);
      if (std::string(what) == "equipment id") {
        db::Buffer<EQHeaderRecord> b("EQHeader");
        b.EquipmentID = c.id;
        b.Description = "Loader";
        EXPECT_EQ(su::saveEquipment(b, true), refusal);
      } else {
        db::Buffer<EQCodeRecord> b("EQCode");
        b.CategoryID = c.id;
        b.Description = "Idle time";
        EXPECT_EQ(su::saveCostCategory(b, true), refusal);
      }
    }
  }
  // The same id is on file as a piece and as a category, since the two are separate tables and do
  // not clash.
  EXPECT_TRUE(equipmentOnFile("EXCAVATOR9"));
  EXPECT_TRUE(categoryOnFile("EXCAVATOR9"));
  // EX-09 was refused for its blank description above, so it is not on file and its cost row has
  // nothing to belong to. The account is valid in both rows and cannot be the cause.
  const struct {
    const char* equipment;
    const char* category;
    const char* refusal;
  } refused[] = {
      {"EX-09", "FUEL", "Save the equipment first."},
      {"EX-01", " ", "Please enter the cost category."},
  };
  for (const auto& r : refused) {
    db::Buffer<EQCostRecord> b("EQCost");
    b.EquipmentID = r.equipment;
    b.CostCategory = r.category;
    b.Account = "6000";
    EXPECT_EQ(su::saveEquipmentCost(b, true), r.refusal) << r.equipment << " " << r.category;
  }
  db::Buffer<EQCostRecord> fuel("EQCost");
  ASSERT_TRUE(cost("EX-01", "FUEL", fuel));
  // EX-01's REPAIR row was deleted in the loop above, so this is not refused as a duplicate:
  // changing the category of a stored row is itself forbidden. The category is part of the row's
  // RecordID, as the first test shows.
  fuel.CostCategory = "REPAIR";
  EXPECT_EQ(su::saveEquipmentCost(fuel, false), "The category of an equipment's cost does not change: delete it and add another.");
  EXPECT_FALSE(equipmentOnFile("EX-09"));
  EXPECT_FALSE(categoryOnFile("IDLE"));
}

// A payroll state: its two letters and the company's tax id there; a state on file once, a new one
// numbered after the highest number on file, a row changed keeping its own state.
TEST_F(RecordsSetup, APayrollStateIsOnFileOnceAndNumberedAfterTheHighest) {
  // The rows run in sequence against one file. C1 and 1C put the digit in each position, so both
  // characters have to be checked. CA is refused without a tax id, then saved from "ca"; "Ca" at
  // the end meets that row, so the comparison is made after the change to upper case.
  const struct {
    const char* state;
    const char* taxId;
    const char* refusal;
  } cases[] = {
      {"c", "123", "A state is given by its two letters."},
      {"C1", "123", "A state is given by its two letters."},
      {"1C", "123", "A state is given by its two letters."},
      {"CA", " ", "Please enter the company's tax identification number in the state."},
      {"ca", "123-4567-8", ""},
      {"OR", "0987654-3", ""},
      {"Ca", "999", "The state CA is on file already; change its row instead."},
  };
  for (const auto& c : cases) {
    db::Buffer<PRStateRecord> b("PRState");
    b.State = c.state;
    b.StateTaxID = c.taxId;
    EXPECT_EQ(su::savePayrollState(b, true), c.refusal) << c.state;
  }
  // Walks the table from its start and stops on the matching state, leaving that row in the
  // caller's buffer to be changed or removed. When the rows run out it returns false, and the
  // buffer is then not to be used.
  auto stateRow = [](const char* state, db::Buffer<PRStateRecord>& b) {
    db::Access<PRStateRecord> a(b);
    a.SetFile();
    while (a.TryNext() == db::Level::Benign)
      if (rt::clip(b.State.str()) == state) return true;
    return false;
  };
  db::Buffer<PRStateRecord> ca("PRState"), oregon("PRState");
  ASSERT_TRUE(stateRow("CA", ca));
  ASSERT_TRUE(stateRow("OR", oregon));
  // CA and OR are numbered 1 and 2 although four saves were refused before them, so a refusal uses
  // up no number.
  EXPECT_EQ(ca.StateID, 1u);
  EXPECT_EQ(oregon.StateID, 2u);
  ca.StateTaxID = "123-4567-9";
  // The search for a duplicate has to leave out the row being saved, or no state's tax id could be
  // corrected.
  EXPECT_EQ(su::savePayrollState(ca, false), "") << "its own row";
  // The row on file is still OR; the buffer alone says CA. The refusal must therefore compare the
  // new state with the other rows, not with the row's own number.
  oregon.State = "CA";
  EXPECT_EQ(su::savePayrollState(oregon, false), "The state CA is on file already; change its row instead.");
  ASSERT_TRUE(stateRow("CA", ca));
  EXPECT_EQ(su::removePayrollState(ca), "");
  db::Buffer<PRStateRecord> wa("PRState");
  wa.State = "WA";
  wa.StateTaxID = "600-111-222";
  ASSERT_EQ(su::savePayrollState(wa, true), "");
  // With CA deleted, OR is the one row left and has number 2. Counting rows would give 1 + 1 = 2,
  // a number already taken; the highest plus one gives 3.
  EXPECT_EQ(wa.StateID, 3u) << "after the highest number on file, not the count of states";
}

// A unit a purchase order's line buys in stays: the line names it by its number, or (a line saved
// without the number) by its item and the unit's name; a unit of the same name of another item, or
// a unit no line names, goes.
TEST_F(RecordsSetup, AUnitALineBuysInIsNotDeleted) {
  ASSERT_EQ(addItem("LUM-2X4"), "");
  ASSERT_EQ(addItem("REB-4"), "");
  // Returns the number the save gave the unit, which an order line can name. EXPECT is used
  // because an ASSERT returns without a value and would not compile in a lambda that returns one.
  auto unit = [](const char* item, const char* name) {
    db::Buffer<INCnvrtRecord> u("INCnvrt");
    u.ItemID = item;
    u.UnitName = name;
    u.Factor = 50;
    EXPECT_EQ(su::saveUnit(u, true), "");
    return u.RecordID;
  };
  const uint32_t bundle = unit("LUM-2X4", "BDL");
  // The number is not kept, because the line that buys in PLT is to be saved without one.
  unit("LUM-2X4", "PLT");
  unit("REB-4", "PLT");
  unit("REB-4", "BOX");
  POMasterRecord po;
  po.PONumber = "2603";
  std::vector<PODetailRecord> lines(2);
  for (auto& l : lines) {
    l.DetailType = "Inventory";
    l.ItemID = "LUM-2X4";
    l.Description = "Lumber";
    l.QtyOrdered = rt::Decimal(4);
  }
  // The two lines cover both ways of naming a unit: this one carries the number of BDL, the next
  // has a name alone and must be matched by item and name.
  lines[0].UnitName = "BDL";
  lines[0].ConversionID = bundle;
  lines[1].UnitName = "PLT";   // no unit number: as an older version saved its lines
  ASSERT_TRUE(po::savePO(po, lines, true, 0).ok);
  const auto saved = all<PODetailRecord>("PODetail");
  // Checks that saving the order did not fill in the missing unit number. If it had, the PLT case
  // below would be found by number and the match by name would go untested.
  ASSERT_EQ(std::count_if(saved.begin(), saved.end(), [](const PODetailRecord& l) { return l.ConversionID == 0 && l.UnitName.str() == "PLT"; }), 1);
  // REB-4's PLT shares its name with the unit the second line buys in, so a check that looked at
  // the name without the item would refuse it wrongly.
  const struct {
    const char* item;
    const char* name;
    const char* refusal;
  } cases[] = {{"LUM-2X4", "BDL", "Unit BDL cannot be deleted: a line of purchase order 2603 names it."},
               {"LUM-2X4", "PLT", "Unit PLT cannot be deleted: a line of purchase order 2603 names it."},
               {"REB-4", "PLT", ""},
               {"REB-4", "BOX", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.item) + " " + c.name);
    db::Buffer<INCnvrtRecord> u("INCnvrt");
    u.ItemID = c.item;
    u.UnitName = c.name;
    ASSERT_TRUE(fetch(u, INCnvrtRecord::KeyItemUnit));
    EXPECT_EQ(su::removeUnit(u), c.refusal);
    const auto units = all<INCnvrtRecord>("INCnvrt");
    // Item and name are counted together, so the PLT of one item is not taken for that of the
    // other.
    const long left = std::count_if(units.begin(), units.end(), [&](const INCnvrtRecord& r) {
      return r.ItemID.str() == c.item && r.UnitName.str() == c.name;
    });
    EXPECT_EQ(left, *c.refusal ? 1 : 0);
  }
}

TEST_F(RecordsSetup, ACustomerIsNumberedAndStaysWhileAJobIsForIt) {
  db::Buffer<ARCustRecord> c("ARCust");
  EXPECT_EQ(su::saveCustomer(c, true), "Please enter the customer's name.");
  c.CustomerName = "Riverton Public Library District";
  c.City = "Riverton";
  c.State = "or";
  ASSERT_EQ(su::saveCustomer(c, true), "");
  // The save gives a new customer its number in the caller's buffer, and the job and the address
  // below use it from there.
  ASSERT_NE(c.CustomerID, 0u);
  EXPECT_EQ(c.State.str(), "OR");
  db::Buffer<JCHeaderRecord> j("JCHeader");
  j.JobID = "J1001";
  j.JobName = "Library";
  j.CustomerID = c.CustomerID;
  ASSERT_EQ(su::saveJob(j, true), "");
  EXPECT_EQ(su::removeCustomer(c), "Customer " + std::to_string(c.CustomerID) + " cannot be deleted: job J1001 is for it.");
  db::Buffer<ARShipToRecord> a("ARShipTo");
  a.Name = "Site trailer";
  // No customer is set yet, which is refused; the same buffer succeeds once the number is filled
  // in.
  EXPECT_EQ(su::saveShipTo(a, true), "Save the customer first.");
  a.CustomerID = int32_t(c.CustomerID);
  ASSERT_EQ(su::saveShipTo(a, true), "");
  // The job has to go first: it is what held the customer, and the customer's deletion then takes
  // the address along instead of being refused for it.
  ASSERT_EQ(su::removeJob(j), "");
  EXPECT_EQ(su::removeCustomer(c), "");
  EXPECT_TRUE(all<ARShipToRecord>("ARShipTo").empty()) << "its shipping addresses go with it";
}

// A customer a job names (as its first or second customer), a purchase order ships to, or the
// receivables program's invoices name stays; one nothing names goes with its own shipping addresses,
// and only them. A shipping address needs its name and a state of two letters, and is a customer's.
TEST_F(RecordsSetup, ACustomerSomethingNamesStaysAndOneDeletedTakesOnlyItsOwnAddresses) {
  // Returns the new customer's number, so that the cases below can name customers without assuming
  // how they are numbered.
  auto addCustomer = [](const char* name) {
    db::Buffer<ARCustRecord> c("ARCust");
    c.CustomerName = name;
    EXPECT_EQ(su::saveCustomer(c, true), "") << name;
    return c.CustomerID;
  };
  const uint32_t first = addCustomer("Riverton Schools"), second = addCustomer("Riverton Library"), shipped = addCustomer("Lakeside Clinic"),
                 billed = addCustomer("Harbor Marina"), unused = addCustomer("Old Mill Lofts");
  db::Buffer<JCHeaderRecord> j("JCHeader");
  j.JobID = "J1002";
  j.JobName = "Shared library";
  j.CustomerID = first;
  j.CustomerID2 = second;
  ASSERT_EQ(su::saveJob(j, true), "");
  POMasterRecord po;
  po.PONumber = "2602";
  po.ShipToCustomer = shipped;
  // The order has no lines; its ShipToCustomer alone must be enough to hold the customer.
  std::vector<PODetailRecord> lines;
  ASSERT_TRUE(po::savePO(po, lines, true, 0).ok);
  ARInvRecord invoice;
  invoice.RecordID = 1;
  invoice.CustomerID = billed;
  invoice.InvoiceNo = "AR-100";
  put("ARInv", invoice);
  // One address for a customer that will stay and one for a customer that will go. After the loop
  // exactly one must remain, the first one's, which shows that a deletion picks addresses by their
  // customer.
  for (uint32_t owner : {billed, unused}) {
    db::Buffer<ARShipToRecord> a("ARShipTo");
    a.CustomerID = int32_t(owner);
    a.Name = "Site " + std::to_string(owner);
    ASSERT_EQ(su::saveShipTo(a, true), "");
  }
  // `first` and `second` are named by the same job through different fields, CustomerID and
  // CustomerID2, so a check of the first field alone would let the second customer be deleted.
  const struct {
    uint32_t customer;
    const char* use;
  } cases[] = {
      {first, "job J1002 is for it"},
      {second, "job J1002 is for it"},
      {shipped, "purchase order 2602 ships to it"},
      {billed, "invoices of it are on file"},
      {unused, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.customer);
    db::Buffer<ARCustRecord> b("ARCust");
    b.CustomerID = c.customer;
    ASSERT_TRUE(fetch(b, ARCustRecord::KeyCustomerID));
    // The message is built from the use: for `shipped` it reads "Customer", the number, then
    // "cannot be deleted: purchase order 2602 ships to it." An empty use expects an empty answer,
    // that is, a deletion.
    EXPECT_EQ(su::removeCustomer(b), *c.use ? "Customer " + std::to_string(c.customer) + " cannot be deleted: " + c.use + "." : "");
  }
  const auto addresses = all<ARShipToRecord>("ARShipTo");
  ASSERT_EQ(addresses.size(), 1u);
  EXPECT_EQ(addresses[0].CustomerID, int32_t(billed)) << "another customer's address stays";

  // Each address belongs to a customer on file, so its one fault decides the message. In the first
  // row it is the vendor number: a record that also names a vendor is not accepted as a shipping
  // address.
  const struct {
    const char* name;
    const char* state;
    uint32_t vendor;
    const char* refusal;
  } refused[] = {
      {"Yard gate", "", 7, "A vendor's remit-to address is kept on the vendor's form."},
      {" ", "", 0, "Please enter the name the goods are shipped to."},
      {"Yard gate", "w", 0, "A state is given by its two letters."},
  };
  for (const auto& r : refused) {
    db::Buffer<ARShipToRecord> a("ARShipTo");
    a.CustomerID = int32_t(billed);
    a.Name = r.name;
    a.State = r.state;
    a.VendorID = r.vendor;
    EXPECT_EQ(su::saveShipTo(a, true), r.refusal) << r.name;
  }
  db::Buffer<ARShipToRecord> remitTo("ARShipTo");
  // The record names no customer, and that is enough for the refusal.
  remitTo.Name = "Remit";
  EXPECT_EQ(su::removeShipTo(remitTo), "This is not a customer's shipping address.");
  db::Buffer<ARShipToRecord> own("ARShipTo");
  // The address is found by its row number, taken from the list read above, since it is the one
  // address left.
  own.RecordID = addresses[0].RecordID;
  ASSERT_TRUE(fetch(own, ARShipToRecord::KeyRecordID));
  EXPECT_EQ(su::removeShipTo(own), "") << "a customer's own address is deleted from its form";
  EXPECT_TRUE(all<ARShipToRecord>("ARShipTo").empty());
  db::Buffer<ARCustRecord> oneLetter("ARCust");
  oneLetter.CustomerName = "Bayview";
  oneLetter.State = "w";
  EXPECT_EQ(su::saveCustomer(oneLetter, true), "A state is given by its two letters.");
}

// What a contact must have before it is saved, and whom it may belong to: no one, or a vendor or a
// customer on file named by its number, each of which has one contact record.
TEST_F(RecordsSetup, AContactBelongsToNoOneOrToAVendorOrCustomerOnFile) {
  db::Buffer<ARCustRecord> customer("ARCust");
  customer.CustomerName = "Riverton Library";
  ASSERT_EQ(su::saveCustomer(customer, true), "");
  // A contact holds its owner's number as text, so the customer's number is turned into text to be
  // typed in and compared.
  const std::string cust = std::to_string(customer.CustomerID);
  // The vendor numbers probe the limit: 12345678901 has eleven digits and is not taken as a
  // number, while 4000000000, above what a signed 32-bit number holds, is read whole and simply
  // not found. The first Riverton contact is saved with two blanks before its number; the next
  // must still be refused as the same customer's.
  const struct {
    const char* name;
    const char* state;
    const char* type;
    std::string id;
    std::string refusal;
  } cases[] = {
      {" ", "", "", "", "Please enter the contact's name."},
      {"Ada", "o", "", "", "A state is given by its two letters."},
      {"Ada", "", "X", "3", "A contact belongs to a vendor (V), a customer (C) or to nothing."},
      {"Ada", "", "", "3", "A contact of its own has no vendor or customer number: clear the number."},
      {"Ada", "", "V", "", "Please enter the number of the vendor the contact belongs to."},
      {"Ada", "", "C", "12A", "Please enter the number of the customer the contact belongs to."},
      {"Ada", "", "V", "12345678901", "Please enter the number of the vendor the contact belongs to."},
      {"Ada", "", "V", "999", "Vendor 999 is not on file."},
      {"Ada", "", "V", "4000000000", "Vendor 4000000000 is not on file."},   // as long as a number may be
      {"Ada", "", "C", "999", "Customer 999 is not on file."},
      {"Riverton Library", "or", "c", "  " + cust, ""},
      {"Riverton Annex", "", "C", cust, "Customer " + cust + " already has its contact record: Riverton Library."},
      {"Walk-in", "", "", "", ""},
      {"Walk-in Yard", "", "", "", ""},   // contacts of their own are many
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.type + " " + c.id);
    db::Buffer<CMMasterRecord> b("CMMaster");
    b.Name = c.name;
    b.State = c.state;
    b.EntityType = c.type;
    b.EntityID = c.id;
    EXPECT_TRUE(refusalBegins(su::saveContact(b, true), c.refusal));
  }
  const auto contacts = all<CMMasterRecord>("CMMaster");
  const auto library = std::find_if(contacts.begin(), contacts.end(), [](const CMMasterRecord& c) { return rt::clip(c.Name.str()) == "Riverton Library"; });
  // Stops the test when the contact is missing, since the lines below read through the iterator.
  ASSERT_NE(library, contacts.end());
  // The type was typed as "c"; it is stored in upper case like the state.
  EXPECT_EQ(library->EntityType.str(), "C");
  EXPECT_EQ(library->EntityID.str(), cust) << "the number without the blanks typed before it";
  EXPECT_EQ(library->State.str(), "OR");
}

// A vendor has one contact record: saving that record again (twice over) is no second record of
// the vendor, while another record for the vendor is refused.
TEST_F(RecordsSetup, AVendorsContactRecordSavedAgainIsNoSecondRecord) {
  {
    // The vendor is saved by the vendor form's own function, not by a contact rule, so any contact
    // record that comes with it is made the way the program makes it.
    db::Buffer<APVendorRecord> form("APVendor");
    db::Access<APVendorRecord> access(form);
    APVendorRecord fresh;
    twkap::primeNewVendor(fresh, twkap::readCompanySettings());
    fresh.VendorID = 7;
    fresh.VendorName = "Jensen Masonry";
    fresh.Contact = "Marta Jensen";
    fresh.Active = 1;
    form = fresh;
    form.forgetRow();
    twkap::VendorSave how;
    how.request = 1;
    how.userId = UserID.str();
    ASSERT_EQ(twkap::saveVendor(how, access).outcome, twkap::SaveOutcome::Saved);
  }
  // Reads the table anew at each call and matches both the type and the number, since a customer
  // numbered 7 would have the same number. The result is a copy, so it has to be asked for again
  // after each save.
  auto ofVendor = [this] {
    std::vector<CMMasterRecord> out;
    for (const auto& c : all<CMMasterRecord>("CMMaster"))
      if (rt::clip(c.EntityType.str()) == "V" && rt::clip(c.EntityID.str()) == "7") out.push_back(c);
    return out;
  };
  db::Buffer<CMMasterRecord> c("CMMaster");
  // The test holds either way: if saving the vendor made no contact record, one is added here;
  // otherwise the existing one is read. In both cases `c` ends up on the vendor's single record,
  // whose number the loop below uses.
  if (ofVendor().empty()) {
    c.Name = "Jensen Masonry";
    c.Contact = "Marta Jensen";
    c.EntityType = "V";
    c.EntityID = "7";
    ASSERT_EQ(su::saveContact(c, true), "");
  } else {
    c.RecordID = ofVendor()[0].RecordID;
    ASSERT_TRUE(fetch(c, CMMasterRecord::KeyRecordID));
  }
  // The first round changes the contact's name and the second puts it back. Each round must find
  // one record with the new text, so the save has to change the row and not add one beside it.
  for (const char* contact : {"Marta Q Jensen", "Marta Jensen"}) {
    SCOPED_TRACE(contact);
    ASSERT_TRUE(fetch(c, CMMasterRecord::KeyRecordID));
    c.Contact = contact;
    EXPECT_EQ(su::saveContact(c, false), "") << "the vendor's own record saved again";
    ASSERT_EQ(ofVendor().size(), 1u);
    EXPECT_EQ(ofVendor()[0].Contact.str(), contact);
  }
  db::Buffer<CMMasterRecord> second("CMMaster");
  second.Name = "Jensen Yard";
  second.EntityType = "V";
  second.EntityID = "7";
  // A different name does not help: the owner, type V and number 7, decides. The message gives the
  // name on the record already there, so the user can find it.
  EXPECT_EQ(su::saveContact(second, true), "Vendor 7 already has its contact record: Jensen Masonry.");
  EXPECT_EQ(ofVendor().size(), 1u);
}

}  // namespace
