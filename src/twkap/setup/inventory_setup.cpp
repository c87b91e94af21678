/*
 * Keeps items with the units they are bought in, and stock locations with their bins. A save
 * tidies the typed ids and names in the caller's buffer, returns the first problem as a message,
 * and otherwise calls writeRecord; units and bins also pass it a check against a second row of the
 * same name under the same parent. A removal passes removeRecord a check that reports the first
 * row found still using the record. Removing an item or a location then deletes its units or bins
 * as well. The parent comes first: saveUnit reads the item and saveBin looks up the location.
 */
#include "twkap/setup/inventory_setup.h"

#include "rt/text.h"
#include "twkap/shared/files.h"
#include "twkap/shared/on_file.h"

namespace twkap::setup {

namespace {
std::string clip(const std::string& s) { return rt::clip(s); }
// Case and padding do not count, so "ea" matches "EA". The scans below depend on this, since the
// ids stored on lines may be padded or typed differently.
bool same(const std::string& a, const std::string& b) { return rt::upper(rt::clip(a)) == rt::upper(rt::clip(b)); }
bool ok(db::Level l) { return l == db::Level::Benign; }

std::string poOf(uint32_t poid) {
  POMasterRecord po;
  const bool found = readRecord("POMaster", POMasterRecord::KeyPOID, [&](auto& b) { b.POID = poid; }, po);
  return "purchase order " + (found ? clip(po.PONumber.str()) : std::to_string(poid));
}
// A line of an invoice (in a batch or on file) or of a purchase order that `pick` accepts, named.
std::string lineNaming(const std::function<bool(const APDetailRecord&)>& onInvoice, const std::function<bool(const PODetailRecord&)>& onPO) {
  for (const char* lines : {"APDetB", "APDetail"})
    if (firstWhere<APDetailRecord>(lines, onInvoice))
      return std::string("a line of an invoice ") + (lines == std::string("APDetB") ? "in a batch" : "on file") + " names it";
  // Invoice lines are searched before purchase order lines and the search ends at the first match,
  // so the message names one use even when there are several.
  if (auto l = firstWhere<PODetailRecord>("PODetail", onPO)) return "a line of " + poOf(l->POID) + " names it";
  return "";
}
}  // namespace

// ---- items -----------------------------------------------------------------------------------------------

std::string saveItem(db::Buffer<INMasterRecord>& b, bool adding) {
  b.ItemID = typedId(b.ItemID.str());
  b.StockUnit = rt::upper(clip(b.StockUnit.str()));
  b.UnitName = rt::upper(clip(b.UnitName.str()));
  b.DefaultLocation = typedId(b.DefaultLocation.str());
  b.DefaultBin = typedId(b.DefaultBin.str());
  b.DefaultCostCode = typedId(b.DefaultCostCode.str());
  const std::string id = clip(b.ItemID.str());
  if (std::string p = idProblem(id, "item id", 25); !p.empty()) return p;
  if (clip(b.Description.str()).empty()) return "Please enter the description of item " + id + ".";
  if (clip(b.StockUnit.str()).empty()) return "Please enter the unit item " + id + " is counted in (such as EA).";
  // An item with no unit name of its own takes the stock unit, so EA alone gives EA in both
  // fields. This comes after the test for an empty stock unit, so the copied name is never blank.
  if (clip(b.UnitName.str()).empty()) b.UnitName = b.StockUnit.str();
  if (b.Cost.value() < rt::Decimal()) return "An item's cost cannot be below zero.";
  const std::string loc = clip(b.DefaultLocation.str()), bin = clip(b.DefaultBin.str());
  if (!loc.empty() && !locationOnFile(loc)) return "Location " + loc + " is not on file (Setup, Inventory Locations).";
  // A bin is looked up under its location, so a bin without one could not be checked. This test
  // has to stand before binOnFile is asked.
  if (!bin.empty() && loc.empty()) return "Choose the default location before its bin.";
  if (!bin.empty() && !binOnFile(loc, bin)) return "Location " + loc + " has no bin " + bin + " (Setup, Inventory Locations).";
  const std::string code = clip(b.DefaultCostCode.str());
  if (!code.empty() && !costCodeOnFile(code)) return "Cost code " + code + " is not in the company's cost codes (Setup, Cost Codes).";
  return writeRecord(b, adding, "item " + id);
}

std::string itemUse(const std::string& item) {
  const std::string i = clip(item);
  if (std::string use = lineNaming([&](const APDetailRecord& r) { return same(r.ItemID.str(), i); },
                                   [&](const PODetailRecord& r) { return same(r.ItemID.str(), i); });
      !use.empty())
    return use;
  // These files have a key that starts with the item id, so the first row in the range settles the
  // question without a scan of the whole file.
  if (firstInRange<INPurchRecord>("INPurch", INPurchRecord::KeyItemID, 1, [&](auto& b) { b.ItemID = i; })) return "receipts of it are on file";
  if (firstInRange<INItemRecord>("INItem", INItemRecord::KeyItemLocBin, 1, [&](auto& b) { b.ItemID = i; })) return "quantities of it are kept in a location";
  if (firstInRange<INSerialRecord>("INSerial", INSerialRecord::KeyItemSerialNo, 1, [&](auto& b) { b.ItemID = i; }))
    return "serial numbers of it are on file";
  if (auto v = firstInRange<INVendorRecord>("INVendor", INVendorRecord::KeyItemID, 1, [&](auto& b) { b.ItemID = i; }))
    return "vendor " + std::to_string(v->VendorID) + " has a price for it";
  return "";
}

std::string removeItem(db::Buffer<INMasterRecord>& b) {
  const std::string i = clip(b.ItemID.str());
  return removeRecord(
      b, "item " + i,
      [i] {
        const std::string use = itemUse(i);
        return use.empty() ? "" : "Item " + i + " cannot be deleted: " + use + ".";
      },
      [i]() -> std::string {
        Local<INCnvrtRecord> u("INCnvrt");
        u.acc.Open();
        u.buf.ItemID = i;
        // Only the first key part is held, so the walk covers the item's units whatever their
        // names. The item id is set in the buffer beforehand because the range is taken from it.
        u.acc.SetRange(INCnvrtRecord::KeyItemUnit, 1);
        while (ok(u.acc.TryNext()))
          if (!ok(u.acc.TryDelete())) return writeFailure("unit of item " + i, false);
        // A read error also ends the loop, and it has to come back as a message, or units left
        // behind would pass for deleted.
        return endedCleanly() ? "" : errorTail(" Deleting the item's units");
      });
}

// ---- units -----------------------------------------------------------------------------------------------

std::string saveUnit(db::Buffer<INCnvrtRecord>& b, bool adding) {
  b.UnitName = rt::upper(clip(b.UnitName.str()));
  const std::string item = clip(b.ItemID.str()), unit = clip(b.UnitName.str());
  INMasterRecord stocked;
  if (!readItem(item, stocked)) return "Save the item first.";
  if (unit.empty()) return "Please enter the unit's name (such as BDL).";
  // The stock unit is one to one with itself, so a second row for it could only repeat or
  // contradict that.
  if (same(unit, stocked.StockUnit.str())) return "Item " + item + " is counted in " + unit + " already.";
  // Zero and negative factors are both refused. For an item counted in EA and bought in BDL, a
  // factor of 12 means twelve EA to one BDL.
  if (!(b.Factor > 0)) return "Please enter how many " + clip(stocked.StockUnit.str()) + " make one " + unit + ".";
  // The two fields hold the same figure after a save; whatever Conversion held before is
  // overwritten.
  b.Conversion = b.Factor;
  // The duplicate check skips the row with this number, so a unit being changed does not collide
  // with itself. Zero is used while adding, when the row has no number yet to leave out.
  const uint32_t own = adding ? 0 : b.RecordID;
  return writeRecord(b, adding, "unit " + unit + " of item " + item, [item, unit, own]() -> std::string {
    if (firstInRange<INCnvrtRecord>("INCnvrt", INCnvrtRecord::KeyItemUnit, 2, [&](auto& u) { u.ItemID = item; u.UnitName = unit; },
                                    [&](const INCnvrtRecord& r) { return r.RecordID != own; }))
      return "Item " + item + " has a unit " + unit + " already.";
    return "";
  });
}

std::string removeUnit(db::Buffer<INCnvrtRecord>& b) {
  const uint32_t id = b.RecordID;
  const std::string unit = clip(b.UnitName.str()), item = clip(b.ItemID.str());
  return removeRecord(b, "unit " + unit, [id, unit, item] {
    // a line names the unit by its number, or (saved without the number) by its item and name
    auto names = [&](uint32_t conversion, const std::string& lineItem, const std::string& lineUnit) {
      // The number decides when the line has one, even if the line's unit name differs. The item
      // has to match as well in the fallback, because BDL of one item is a different unit from BDL
      // of another.
      return conversion == id || (conversion == 0 && same(lineItem, item) && same(lineUnit, unit));
    };
    const std::string use =
        lineNaming([&](const APDetailRecord& r) { return names(r.ConversionID, clip(r.ItemID.str()), clip(r.UnitName.str())); },
                   [&](const PODetailRecord& r) { return names(r.ConversionID, clip(r.ItemID.str()), clip(r.UnitName.str())); });
    return use.empty() ? "" : "Unit " + unit + " cannot be deleted: " + use + ".";
  });
}

// ---- locations and bins -----------------------------------------------------------------------------------

std::string saveLocation(db::Buffer<INLocRecord>& b, bool adding) {
  b.LocationID = typedId(b.LocationID.str());
  const std::string id = clip(b.LocationID.str());
  if (std::string p = idProblem(id, "location id", 10); !p.empty()) return p;
  if (clip(b.Description.str()).empty()) return "Please enter the description of location " + id + ".";
  return writeRecord(b, adding, "location " + id);
}

std::string locationUse(const std::string& location) {
  const std::string l = clip(location);
  // INMaster and INItem are scanned row by row, because the location is a field of their rows and
  // not the item id their keys are used with here.
  if (auto i = firstWhere<INMasterRecord>("INMaster", [&](const INMasterRecord& r) { return same(r.DefaultLocation.str(), l); }))
    return "item " + clip(i->ItemID.str()) + " is kept there by default";
  if (firstWhere<INItemRecord>("INItem", [&](const INItemRecord& r) { return same(r.LocationID.str(), l); })) return "quantities of items are kept there";
  return lineNaming([&](const APDetailRecord& r) { return same(r.LocationID.str(), l); },
                    [&](const PODetailRecord& r) { return same(r.LocationID.str(), l); });
}

std::string removeLocation(db::Buffer<INLocRecord>& b) {
  const std::string l = clip(b.LocationID.str());
  return removeRecord(
      b, "location " + l,
      [l]() -> std::string {
        if (std::string use = locationUse(l); !use.empty()) return "Location " + l + " cannot be deleted: " + use + ".";
        return "";
      },
      [l]() -> std::string {
        Local<INBinRecord> bin("INBin");
        bin.acc.Open();
        bin.buf.LocationID = l;
        // The location's bins are deleted without asking binUse for each: the check step has
        // already refused the removal if a default, a quantity or a line names the location, which
        // covers all of its bins.
        bin.acc.SetRange(INBinRecord::KeyLocBin, 1);
        while (ok(bin.acc.TryNext()))
          if (!ok(bin.acc.TryDelete())) return writeFailure("bin of location " + l, false);
        return endedCleanly() ? "" : errorTail(" Deleting the location's bins");
      });
}

std::string saveBin(db::Buffer<INBinRecord>& b, bool adding) {
  b.BinID = typedId(b.BinID.str());
  const std::string loc = clip(b.LocationID.str()), id = clip(b.BinID.str());
  if (!locationOnFile(loc)) return "Save the location first.";
  if (std::string p = idProblem(id, "bin", 10); !p.empty()) return p;
  const uint32_t own = adding ? 0 : b.RecordID;
  if (!adding) {
    INBinRecord stored;
    // Items and lines refer to a bin by its name, so renaming A1 to A2 would leave them pointing
    // at a bin that is gone. The name on file is compared, not the one in the form. A change of
    // case alone passes, as same ignores it.
    if (readRecord("INBin", INBinRecord::KeyRecordID, [&](auto& r) { r.RecordID = own; }, stored) && !same(stored.BinID.str(), id))
      if (std::string use = binUse(loc, stored.BinID.str()); !use.empty())
        return "Bin " + clip(stored.BinID.str()) + " cannot be renamed: " + use + ".";
  }
  return writeRecord(b, adding, "bin " + id + " of location " + loc, [loc, id, own]() -> std::string {
    // Both key parts are held, so only this location is searched: bin A1 may exist in several
    // locations but once in each.
    if (firstInRange<INBinRecord>("INBin", INBinRecord::KeyLocBin, 2, [&](auto& r) { r.LocationID = loc; r.BinID = id; },
                                  [&](const INBinRecord& r) { return r.RecordID != own; }))
      return "Location " + loc + " has a bin " + id + " already.";
    return "";
  });
}

std::string binUse(const std::string& location, const std::string& bin) {
  const std::string l = clip(location), n = clip(bin);
  // The bin name means nothing without its location, so both must match in the same row. An item
  // kept by default in bin A1 elsewhere does not block this one.
  if (auto i = firstWhere<INMasterRecord>("INMaster", [&](const INMasterRecord& r) { return same(r.DefaultLocation.str(), l) && same(r.DefaultBin.str(), n); }))
    return "item " + clip(i->ItemID.str()) + " is kept there by default";
  if (firstWhere<INItemRecord>("INItem", [&](const INItemRecord& r) { return same(r.LocationID.str(), l) && same(r.BinID.str(), n); }))
    return "quantities of items are kept there";
  return lineNaming([&](const APDetailRecord& r) { return same(r.LocationID.str(), l) && same(r.BinID.str(), n); },
                    [&](const PODetailRecord& r) { return same(r.LocationID.str(), l) && same(r.BinID.str(), n); });
}

std::string removeBin(db::Buffer<INBinRecord>& b) {
  const std::string l = clip(b.LocationID.str()), n = clip(b.BinID.str());
  return removeRecord(b, "bin " + n, [l, n] {
    const std::string use = binUse(l, n);
    return use.empty() ? "" : "Bin " + n + " of location " + l + " cannot be deleted: " + use + ".";
  });
}

}  // namespace twkap::setup
