#include "twkap/invoices/line_lookups.h"

#include "rt/text.h"
#include "twkap/invoices/line_rules.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"

namespace twkap::invoices {

namespace {

bool blank(const std::string& id) { return rt::clip(id).empty(); }

// The record of the file under the key, its key fields set by `set`; false (out untouched) when
// none is on file.
template <class R, class Set>
bool readOn(const char* file, const db::Key& key, Set set, R& out) {
  Local<R> l(file);
  l.acc.Open();
  l.buf.clear();
  set(l.buf);
  if (l.acc.TryFetch(key) != db::Level::Benign) return false;
  out = l.buf.rec();
  return true;
}
// The description of the record under the key; blank when none is on file.
template <class R, class Set>
std::string nameOn(const char* file, const db::Key& key, Set set) {
  R r;
  return readOn(file, key, set, r) ? r.Description.str() : std::string();
}

}  // namespace

bool readBudgetLine(const std::string& job, const std::string& costCode, JCCostRecord& out) {
  return !blank(job) && !blank(costCode) && readOn("JCCost", JCCostRecord::KeyRecordID, [&](JCCostRecord& b) {
    b.RecordID = jobCostRecordId(job, costCode, CostCodeLen);
  }, out);
}

bool readChangeOrderOf(uint32_t detailId, JCCOHRecord& out) {
  JCCODRecord d;
  return detailId && readOn("JCCOD", JCCODRecord::KeyCODID, [&](JCCODRecord& b) { b.CODID = detailId; }, d) &&
         readOn("JCCOH", JCCOHRecord::KeyCOID, [&](JCCOHRecord& b) { b.COID = d.COID; }, out);
}

std::string costCodeName(const std::string& code) {
  if (blank(code)) return {};
  return nameOn<JCCodeRecord>("JCCode", JCCodeRecord::KeyCostCode, [&](JCCodeRecord& b) { b.CostCode = code; });
}

bool readEquipmentCost(const std::string& equipment, const std::string& category, EQCostRecord& out) {
  return !blank(equipment) && !blank(category) && readOn("EQCost", EQCostRecord::KeyCostCategory, [&](EQCostRecord& b) {
    b.EquipmentID = equipment;
    b.CostCategory = category;
  }, out);
}

std::string equipmentName(const std::string& equipment) {
  if (blank(equipment)) return {};
  return nameOn<EQHeaderRecord>("EQHeader", EQHeaderRecord::KeyEquipmentID, [&](EQHeaderRecord& b) { b.EquipmentID = equipment; });
}

std::string categoryName(const std::string& category) {
  if (blank(category)) return {};
  return nameOn<EQCodeRecord>("EQCode", EQCodeRecord::KeyCategoryID, [&](EQCodeRecord& b) { b.CategoryID = category; });
}

bool readItem(const std::string& item, INMasterRecord& out) {
  return !blank(item) && readOn("INMaster", INMasterRecord::KeyItemID, [&](INMasterRecord& b) { b.ItemID = item; }, out);
}

std::string itemName(const std::string& item) {
  INMasterRecord m;
  return readItem(item, m) ? m.Description.str() : std::string();
}

bool readItemVendor(const std::string& item, uint32_t vendor, INVendorRecord& out) {
  return !blank(item) && vendor && readOn("INVendor", INVendorRecord::KeyItemVendor, [&](INVendorRecord& b) {
    b.ItemID = item;
    b.VendorID = vendor;
  }, out);
}

bool vendorSuppliesItems(uint32_t vendor) {
  if (!vendor) return false;
  Local<INVendorRecord> v("INVendor");
  v.acc.Open();
  v.buf.clear();
  v.buf.VendorID = vendor;
  v.acc.SetRange(INVendorRecord::KeyVendorID, 1);
  return v.acc.TryNext() == db::Level::Benign;
}

std::vector<INCnvrtRecord> itemUnits(const std::string& item) {
  std::vector<INCnvrtRecord> out;
  if (blank(item)) return out;
  Local<INCnvrtRecord> c("INCnvrt");
  c.acc.Open();
  c.buf.clear();
  c.buf.ItemID = item;
  c.acc.SetRange(INCnvrtRecord::KeyItemUnit, 1);
  while (c.acc.TryNext() == db::Level::Benign) out.push_back(c.buf.rec());
  return out;
}

std::string locationName(const std::string& location) {
  if (blank(location)) return {};
  return nameOn<INLocRecord>("INLoc", INLocRecord::KeyLocationID, [&](INLocRecord& b) { b.LocationID = location; });
}

std::string binName(const std::string& location, const std::string& bin) {
  if (blank(bin)) return {};
  return nameOn<INBinRecord>("INBin", INBinRecord::KeyLocBin, [&](INBinRecord& b) {
    b.LocationID = location;
    b.BinID = bin;
  });
}

}  // namespace twkap::invoices
