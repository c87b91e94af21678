// Lookups the PO windows ask of the purchase orders: a PO by its number, the POs the list shows with
// their totals, a user's right to renumber POs and the POs a search offers.
#include <algorithm>
#include <unordered_map>

#include "rt/text.h"
#include "twkap/invoices/trade_po_link.h"
#include "twkap/purchase_orders/po_rules.h"

#include "db/scan.h"
#include "twkap/shared/files.h"
#include "twkap/shared/record_work.h"

namespace twkap::po {

uint32_t poIdOfNumber(const std::string& number) {
  const auto po = invoices::findPONumber(number);
  return po ? po->POID : 0;
}

std::string poNumberOf(uint32_t poid) {
  POMasterRecord h;
  return poid && readPO(poid, h) ? rt::clip(h.PONumber.str()) : std::string();
}

long poCount() { return recordCount<POMasterRecord>("POMaster"); }

bool placePO(uint32_t poid) {
  return placeRecord(POM, POMasterRecord::KeyPOID, [&](POMasterRecord& r) { r.POID = poid; });
}

std::vector<uint32_t> listedPOs(bool withReconciled) {
  std::vector<uint32_t> out;
  Local<POMasterRecord> p("POMaster");
  p.acc.Open();
  p.acc.SetFile();
  while (p.acc.TryNext() == db::Level::Benign)
    if (withReconciled || p.buf.RecTF == 0) out.push_back(p.buf.POID);
  return out;
}

ListTotals listTotals(bool withReconciled) {
  ListTotals t;
  // a narrow read: only the three fields the totals need leave the store
  Local<POMasterRecord> p("POMaster");
  p.buf.clear();
  db::ScanFields(p.acc, POMasterRecord::KeyPOID, 0, {"POAmount", "AmountReconciled", "RecTF"}, [&] {
    if (!withReconciled && p.buf.RecTF) return true;
    t.amount += rt::Decimal(p.buf.POAmount);
    const rt::Decimal open = rt::Decimal(p.buf.POAmount) - rt::Decimal(p.buf.AmountReconciled);
    if (open.sign() > 0) t.open += open;
    return true;
  });
  return t;
}

bool userMayChangePONumbers(const std::string& user) {
  Local<UserFileRecord> u("UserFile");
  u.acc.Open();
  u.buf.clear();
  u.buf.UserID = user;
  return u.acc.TryFetch(UserFileRecord::KeyUserID) == db::Level::Benign && u.buf.ChangePONumbers != 0;
}

std::vector<SearchHit> searchablePOs(bool all) {
  // narrow reads: only the vendors' names and the POs' numbers leave the store
  std::unordered_map<uint32_t, std::string> names;
  Local<APVendorRecord> v("APVendor");
  v.buf.clear();
  db::ScanFields(v.acc, APVendorRecord::KeyVendorID, 0, {"VendorName"}, [&] {
    names[v.buf.VendorID] = rt::clip(v.buf.VendorName.str());
    return true;
  });
  std::vector<SearchHit> out;
  Local<POMasterRecord> p("POMaster");
  p.buf.clear();
  db::ScanFields(p.acc, POMasterRecord::KeyPONumber, 0, {"POID", "PONumber", "VendorID", "RecTF"}, [&] {
    if (!all && p.buf.RecTF) return true;
    const auto n = names.find(p.buf.VendorID);
    out.push_back({p.buf.POID, rt::clip(p.buf.PONumber.str()), n == names.end() ? std::string() : n->second});
    return true;
  });
  return out;
}

std::vector<SearchHit> matchingPOs(const std::vector<SearchHit>& offered, const std::string& text) {
  const std::string want = rt::upper(rt::clip(text));
  if (want.empty()) return offered;
  std::vector<SearchHit> out;
  for (const auto& h : offered)
    if (rt::upper(h.number).find(want) != std::string::npos || rt::upper(h.vendor).find(want) != std::string::npos)
      out.push_back(h);
  return out;
}

}  // namespace twkap::po
