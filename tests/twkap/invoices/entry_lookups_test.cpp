// What the invoice windows read through the invoice rules: for a line the budget line, change order,
// equipment cost category, item, its vendor price and units, and the names shown beside the entries
// (each on file, not on file and blank); the batches in their order, a new invoice's id, a vendor's
// remit-to addresses, and whether an invoice was changed.
#include "fixture.h"

#include "twkap/invoices/line_lookups.h"
#include "twkap/invoices/trade_entry.h"
#include "twkap/invoices/trade_save.h"

using namespace invoices_test;
namespace inv = twkap::invoices;

namespace {

// Stocks the company with one small, linked set of records: a job with its budget line and change
// order, a piece of equipment with a cost category, and an item with its vendor, units, location
// and bin. The tests ask for these keys and then for near misses, so changing a key here means
// changing the expectations below.
class LineLookups : public Company {
 protected:
  void SetUp() override {
    Company::SetUp();
    // CostCodeLen and JobIDLen are globals that outlive a test. They are read before shortJobIds()
    // and the records that follow, so TearDown puts back the values that Company::SetUp() left.
    savedCodeLen_ = CostCodeLen;
    savedJobLen_ = JobIDLen;
    shortJobIds();
    job("100", "Library extension");
    // Job, cost code and cost type are given apart here, but the line is looked up with code and
    // type run together: "10" and "S" are read back as "10S", the same form the change order below
    // carries.
    JCCostRecord c = costLine("100", "10", "S", "Concrete");
    c.UnitName = "CY";
    put("JCCost", c);
    JCCodeRecord code;
    code.CostCode = "10";
    code.Description = "Concrete work";
    put("JCCode", code);
    put("JCCOD", changeOrder(1, "100", "CO1", 11, "10S", "Extra footing"));
    EQHeaderRecord e;
    e.EquipmentID = "EX1";
    e.Description = "Excavator";
    put("EQHeader", e);
    EQCodeRecord cat;
    cat.CategoryID = "FUEL";
    cat.Description = "Fuel and oil";
    put("EQCode", cat);
    EQCostRecord ec;
    // The key is the equipment id padded with blanks to ten characters, then the category: "EX1",
    // seven blanks, "FUEL". It has to agree with the two separate fields set below.
    ec.RecordID = "EX1       FUEL";
    ec.EquipmentID = "EX1";
    ec.CostCategory = "FUEL";
    ec.TypeCode = "M";
    put("EQCost", ec);
    INMasterRecord m;
    m.ItemID = "PIPE";
    m.Description = "Copper pipe";
    m.StockUnit = "FT";
    put("INMaster", m);
    INVendorRecord iv;
    iv.ItemID = "PIPE";
    iv.VendorID = 7;
    iv.UnitName = "BUNDLE";
    iv.Price = dec("41.50");
    put("INVendor", iv);
    INCnvrtRecord cv;
    // COIL is filed first and BUNDLE second, the reverse of their alphabetical order, so a list
    // returned in record order would fail the units test.
    cv.RecordID = 1;
    cv.ItemID = "PIPE";
    cv.UnitName = "COIL";
    cv.Factor = 50;
    put("INCnvrt", cv);
    // The same variable is filed again: the new RecordID makes it a second record, while ItemID
    // stays "PIPE" from the first.
    cv.RecordID = 2;
    cv.UnitName = "BUNDLE";
    cv.Factor = 20.5;
    put("INCnvrt", cv);
    INLocRecord loc;
    loc.LocationID = "YARD";
    loc.Description = "Main yard";
    put("INLoc", loc);
    INBinRecord bin;
    bin.LocationID = "YARD";
    bin.BinID = "A1";
    bin.Description = "First rack";
    put("INBin", bin);
  }
  void TearDown() override {
    CostCodeLen = savedCodeLen_;
    JobIDLen = savedJobLen_;
    Company::TearDown();
  }

 private:
  int savedCodeLen_ = 0, savedJobLen_ = 0;
};

// The names beside the entries: the description on file, blank when the record is not on file or
// the id is blank.
TEST_F(LineLookups, NamesAreTheDescriptionOnFileAndBlankOtherwise) {
  // One row per lookup that takes a single id, called through a function pointer. binName needs a
  // location as well as a bin, so it is checked on its own after the loop.
  struct Case {
    const char* what;
    std::string (*name)(const std::string&);
    const char *onFile, *described, *missing;
  };
  const Case cases[] = {
      {"cost code", inv::costCodeName, "10", "Concrete work", "99"},
      {"equipment", inv::equipmentName, "EX1", "Excavator", "EX9"},
      {"cost category", inv::categoryName, "FUEL", "Fuel and oil", "TIRES"},
      {"item", inv::itemName, "PIPE", "Copper pipe", "VALVE"},
      {"location", inv::locationName, "YARD", "Main yard", "SHOP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.name(c.onFile), c.described);
    EXPECT_EQ(c.name(c.missing), "");
    EXPECT_EQ(c.name(""), "");
    // An id of blanks only counts as no id, just like the empty string.
    EXPECT_EQ(c.name("   "), "");
  }
  EXPECT_EQ(inv::binName("YARD", "A1"), "First rack");
  EXPECT_EQ(inv::binName("SHOP", "A1"), "");   // a bin belongs to its location
  EXPECT_EQ(inv::binName("YARD", ""), "");
}

TEST_F(LineLookups, RecordsOfALineAreReadByTheirKeys) {
  JCCostRecord budget;
  EXPECT_TRUE(inv::readBudgetLine("100", "10S", budget));
  EXPECT_EQ(budget.Description.str(), "Concrete");
  EXPECT_EQ(budget.UnitName.str(), "CY");
  struct Missing {
    const char *job, *code;
  };
  // Each row spoils one part of the key that was just found: the cost type (10M for 10S), the job,
  // then the code and the job left empty.
  for (const Missing& m : {Missing{"100", "10M"}, Missing{"200", "10S"}, Missing{"100", ""}, Missing{"", "10S"}}) {
    SCOPED_TRACE(std::string(m.job) + "/" + m.code);
    EXPECT_FALSE(inv::readBudgetLine(m.job, m.code, budget));
  }

  JCCOHRecord co;
  EXPECT_TRUE(inv::readChangeOrderOf(11, co));
  EXPECT_EQ(co.ChangeOrder.str(), "CO1");
  EXPECT_EQ(co.Description.str(), "Extra footing");
  EXPECT_FALSE(inv::readChangeOrderOf(12, co));
  // Zero, the value of a line without a change order, finds nothing, just as the unfiled 12 does.
  EXPECT_FALSE(inv::readChangeOrderOf(0, co));

  EQCostRecord cost;
  EXPECT_TRUE(inv::readEquipmentCost("EX1", "FUEL", cost));
  EXPECT_EQ(cost.TypeCode.str(), "M");
  // The category is missed first, then the equipment, then the category is left blank, so a match
  // on one half of the key is not enough.
  EXPECT_FALSE(inv::readEquipmentCost("EX1", "TIRES", cost));
  EXPECT_FALSE(inv::readEquipmentCost("EX2", "FUEL", cost));
  EXPECT_FALSE(inv::readEquipmentCost("EX1", "", cost));

  INMasterRecord item;
  EXPECT_TRUE(inv::readItem("PIPE", item));
  EXPECT_EQ(item.StockUnit.str(), "FT");
  EXPECT_FALSE(inv::readItem("VALVE", item));
  EXPECT_FALSE(inv::readItem("", item));
}

// The vendor's price is its own: another vendor, or none, buys at the item's cost.
TEST_F(LineLookups, AnItemsVendorPriceAndUnits) {
  INVendorRecord price;
  EXPECT_TRUE(inv::readItemVendor("PIPE", 7, price));
  EXPECT_EQ(price.UnitName.str(), "BUNDLE");
  EXPECT_EQ(price.Price.value(), dec("41.50"));
  EXPECT_FALSE(inv::readItemVendor("PIPE", 8, price));
  EXPECT_FALSE(inv::readItemVendor("PIPE", 0, price));
  EXPECT_FALSE(inv::readItemVendor("", 7, price));
  // This asks about the vendor alone, with no item: vendor 7 qualifies through its single PIPE
  // record.
  EXPECT_TRUE(inv::vendorSuppliesItems(7));
  EXPECT_FALSE(inv::vendorSuppliesItems(8));
  EXPECT_FALSE(inv::vendorSuppliesItems(0));

  // Pairs let one comparison check names, factors and order together. Both 50 and 20.5 are exact
  // in a double, so plain equality holds.
  std::vector<std::pair<std::string, double>> units;
  for (const auto& u : inv::itemUnits("PIPE")) units.emplace_back(u.UnitName.str(), u.Factor);
  EXPECT_EQ(units, (std::vector<std::pair<std::string, double>>{{"BUNDLE", 20.5}, {"COIL", 50}}));   // in unit order
  EXPECT_TRUE(inv::itemUnits("VALVE").empty());
  EXPECT_TRUE(inv::itemUnits("").empty());
}

using EntryLookups = Company;

TEST_F(EntryLookups, TheBatchesInTheirListOrder) {
  EXPECT_TRUE(inv::batchesInOrder().empty());
  for (uint16_t id : {1, 2, 3}) {
    APBatchRecord b;
    // Priming comes before the id and description are set, so that the values given here are the
    // ones saved.
    inv::primeBatch(b, false);
    b.BatchID = id;
    b.Description = "Batch " + std::to_string(id);
    ASSERT_TRUE(inv::saveBatch(script, b, true, false)) << id;
  }
  EXPECT_EQ(inv::batchesInOrder(), (std::vector<uint16_t>{1, 2, 3}));
  // Moving batch 3 to the top turns 1, 2, 3 into 3, 1, 2: the ids stay as they are, and the other
  // two keep their order.
  ASSERT_TRUE(inv::moveBatch(script, 3, inv::MoveCode::Top));
  EXPECT_EQ(inv::batchesInOrder(), (std::vector<uint16_t>{3, 1, 2}));
}

// A new invoice's id is taken at once: the next one asked for is another, and none is an id on file.
TEST_F(EntryLookups, ANewInvoiceIdIsNeverOfferedTwice) {
  put("APInvB", invoice(40, 1));
  // Nothing is saved between the two calls, so the second id must differ without an invoice on
  // file under the first. The checks ask only for rising ids above 40, not for 41 and 42, so gaps
  // are allowed.
  const uint32_t first = inv::newInvoiceId(), second = inv::newInvoiceId();
  EXPECT_GT(first, 40u);
  EXPECT_GT(second, first);
}

TEST_F(EntryLookups, AVendorsRemitToAddresses) {
  // Vendor 8's address sits between the two of vendor 7, so the list must pick by vendor and not
  // take a run of neighbouring ids.
  const struct {
    uint32_t id, vendor;
    const char* name;
  } addresses[] = {{1, 7, "Head office"}, {2, 8, "Elsewhere"}, {3, 7, "Lockbox"}};
  for (const auto& a : addresses) {
    ARShipToRecord r;
    r.RecordID = a.id;
    r.VendorID = a.vendor;
    r.Name = a.name;
    put("ARShipTo", r);
  }
  auto names = [](uint32_t vendor) {
    std::vector<std::string> out;
    for (const auto& r : twkap::vendorRemitTos(vendor)) out.push_back(r.Name.str());
    return out;
  };
  EXPECT_EQ(names(7), (std::vector<std::string>{"Head office", "Lockbox"}));
  EXPECT_EQ(names(8), (std::vector<std::string>{"Elsewhere"}));
  EXPECT_TRUE(names(9).empty());
  EXPECT_TRUE(names(0).empty());

  // one of them placed in the address file's record buffer, for its form
  EXPECT_TRUE(inv::placeRemitAddress(3));
  // ARS is the shared buffer that placeRemitAddress fills. After the failed call for id 4 its name
  // must be blank, or the form would still show "Lockbox" from the call before.
  EXPECT_EQ(ARS.Name.str(), "Lockbox");
  EXPECT_FALSE(inv::placeRemitAddress(4));
  EXPECT_EQ(ARS.Name.str(), "");
}

TEST_F(EntryLookups, AnInvoiceIsChangedByAnyFieldButNotByTrailingBlanks) {
  const APInvBRecord opened = invoice(5, 1, d(3, 1, 2026));
  // Each edit is a lambda without captures, so it converts to the plain function pointer held in
  // the row.
  const struct {
    const char* what;
    void (*edit)(APInvBRecord&);
    bool changed;
  } cases[] = {
      {"nothing", [](APInvBRecord&) {}, false},
      {"trailing blanks", [](APInvBRecord& i) { i.InvoiceNo = i.InvoiceNo.str() + "  "; }, false},
      {"the number", [](APInvBRecord& i) { i.InvoiceNo = "N6"; }, true},
      {"the amount", [](APInvBRecord& i) { i.ApprovedAmount = dec("0.01"); }, true},
      {"the date", [](APInvBRecord& i) { i.InvoiceDate += 1; }, true},
  };
  for (const auto& c : cases) {
    // Every case starts from a fresh copy of the opened invoice, so one edit can't carry over into
    // the next.
    APInvBRecord now = opened;
    c.edit(now);
    EXPECT_EQ(inv::invoiceChanged(opened, now), c.changed) << c.what;
  }
}

}  // namespace
