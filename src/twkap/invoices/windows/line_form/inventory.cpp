// The inventory of "Invoice Line Item Detail": the item with its defaults and the vendor's price,
// the units it is bought in, and its location and area, each checked on file with its list opened
// when it is not.
#include "twkap/invoices/line_lookups.h"
#include "twkap/invoices/windows/inventory_lookups.h"
#include "twkap/invoices/windows/line_form/line_form.h"
#include "twkap/shared/on_file.h"
#include "twkap/shared/globals.h"

namespace twkap::line_form {

// In the location and area handlers JobField carries the line's location, not a job; it is set
// again after a pick so that it matches the new location.
void LineForm::wireInventory() {
  onAccepted("?APDB:ItemID", [this] { itemAccepted(); });
  // a location or area not on file opens its list; no choice sends the focus back
  onAccepted("?APDB:LocationID", [this] {
    JobField = line_.LocationID;
    describeAll();
    if (acceptingAll() || rt::clip(line_.LocationID.str()).empty() || twkap::locationOnFile(line_.LocationID.str())) return;
    std::string loc = line_.LocationID.str();
    if (!inv::lookupInventoryLocation(loc)) return select("?APDB:LocationID");
    line_.LocationID = loc;
    JobField = line_.LocationID;
    describeAll();
  });
  onAccepted("?APDB:BinID", [this] {
    JobField = line_.LocationID;
    describeAll();
    if (acceptingAll() || rt::clip(line_.BinID.str()).empty() || twkap::binOnFile(line_.LocationID.str(), line_.BinID.str())) return;
    std::string bin = line_.BinID.str();
    if (!inv::lookupInventoryBin(line_.LocationID.str(), bin)) return select("?APDB:BinID");
    line_.BinID = bin;
    describeAll();
  });
  onAccepted("?LookupBin", [this] {
    std::string bin = line_.BinID.str();
    if (inv::lookupInventoryBin(line_.LocationID.str(), bin)) {
      line_.BinID = bin;
      win["?APDB:BinID"].display();
      describeAll();
    }
  });
  onAccepted("?LocalUnitName", [this] {
    // The unit list shows only on inventory lines, so on other kinds this must not overwrite the
    // unit name typed there.
    if (win["?LocalUnitName"].hidden()) return;
    line_.UnitName = localUnit_;
    win["?APDB:UnitName"].display();
    total();
  });
}

// Fills the line from the item, then lets the vendor's own terms replace the item's. An item not
// on file leaves the line untouched.
void LineForm::itemAccepted() {
  if (acceptingAll()) return;
  INMasterRecord m;
  if (!inv::readItem(line_.ItemID.str(), m)) return;
  inv::showImportantNotes(prompts_, inv::NoteKind::Item, "", line_.ItemID.str());
  if (!m.DefaultLocation.str().empty()) {
    line_.LocationID = m.DefaultLocation;
    // A default area is taken only along with the default location, since an area is looked up
    // within its location.
    if (!m.DefaultBin.str().empty()) line_.BinID = m.DefaultBin;
  }
  if (m.Serialized) {
    const rt::Decimal q = line_.Quantity;
    // A serialized item goes one to a line: a quantity of 5 becomes 1, while 1 and -1 stay.
    if (q != rt::Decimal(1) && q != rt::Decimal(-1)) line_.Quantity = rt::Decimal(1);
  }
  line_.Description = m.Description;
  line_.UnitName = m.StockUnit;
  line_.UnitCost = rt::Decimal(m.Cost);
  // The vendor's unit and price are taken together, as a price holds only for its own unit.
  if (INVendorRecord v; inv::readItemVendor(line_.ItemID.str(), APIB.VendorID, v)) {
    line_.UnitName = v.UnitName;
    line_.UnitCost = rt::Decimal(v.Price);
  }
  localUnit_ = line_.UnitName.str();
  fillUnits();
  // Comes after quantity and unit cost are final, so the amount is worked out from the new values.
  money(false);
  serialLayout();
  describeAll();
}
void LineForm::fillUnits() {
  INMasterRecord m;
  if (!inv::readItem(line_.ItemID.str(), m)) return;
  std::vector<std::string> shown{m.StockUnit.str()}, values{m.StockUnit.str()};
  for (const INCnvrtRecord& c : inv::itemUnits(line_.ItemID.str())) {
    // The factor is shown without trailing zeros: 12.5 for a unit CASE reads "CASE  (12.5)". Only
    // the bare unit name goes into values, which must stay in step with shown.
    shown.push_back(c.UnitName.str() + "  (" + rt::Decimal::fromDouble(c.Factor, 6).normalized().toPlainString() + ")");
    values.push_back(c.UnitName.str());
  }
  win["?LocalUnitName"].items(shown, values);
  localUnit_ = line_.UnitName.str();
}
}  // namespace twkap::line_form
