/*
 * Reads the records behind one invoice line. A lookup turns a blank id or a zero number away
 * before it opens a file, then primes a key and leaves the record found in `out`. The two
 * inventory functions at the end walk a range, not a single key.
 */
#include "twkap/invoices/line_lookups.h"

#include "rt/text.h"
#include "twkap/invoices/line_rules.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"

namespace twkap::invoices {

namespace {

bool blank(const std::string& id) { return rt::clip(id).empty(); }

}  // namespace

bool readBudgetLine(const std::string& job, const std::string& costCode, JCCostRecord& out) {
  return !blank(job) && !blank(costCode) && readRecord("JCCost", JCCostRecord::KeyRecordID, [&](JCCostRecord& b) {
    b.RecordID = jobCostRecordId(job, costCode, CostCodeLen);
  }, out);
}

bool readChangeOrderOf(uint32_t detailId, JCCOHRecord& out) {
  JCCODRecord d;
  // The detail must be read first: the second read takes its COID from `d`. A zero id stops both
  // reads.
  return detailId && readRecord("JCCOD", JCCODRecord::KeyCODID, [&](JCCODRecord& b) { b.CODID = detailId; }, d) &&
         readRecord("JCCOH", JCCOHRecord::KeyCOID, [&](JCCOHRecord& b) { b.COID = d.COID; }, out);
}

bool readEquipmentCost(const std::string& equipment, const std::string& category, EQCostRecord& out) {
  return !blank(equipment) && !blank(category) && readRecord("EQCost", EQCostRecord::KeyCostCategory, [&](EQCostRecord& b) {
    b.EquipmentID = equipment;
    b.CostCategory = category;
  }, out);
}

bool readItemVendor(const std::string& item, uint32_t vendor, INVendorRecord& out) {
  return !blank(item) && vendor && readRecord("INVendor", INVendorRecord::KeyItemVendor, [&](INVendorRecord& b) {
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
  // The range is fixed on the vendor alone, so one step answers: a first row means the vendor
  // supplies something, and none means it does not.
  v.acc.SetRange(INVendorRecord::KeyVendorID, 1);
  return v.acc.TryNext() == db::Level::Benign;
}

std::vector<INCnvrtRecord> itemUnits(const std::string& item) {
  if (blank(item)) return {};
  return readRange<INCnvrtRecord>("INCnvrt", INCnvrtRecord::KeyItemUnit, 1, [&](INCnvrtRecord& r) { r.ItemID = item; });
}

}  // namespace twkap::invoices
