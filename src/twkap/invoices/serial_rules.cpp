/*
 * Turns serial numbers into INSerial ids and back, and lists the serials held in stock or on an
 * order line. Serial numbers are clipped before they are looked up or stored, so both sides agree
 * on the key. Registering relies on the lookup before and again inside its transaction, and
 * inserts only when both miss.
 */
#include "twkap/invoices/serial_rules.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "db/file.h"
#include "rt/text.h"
#include "twkap/shared/files.h"
#include "twkap/shared/record_work.h"

namespace twkap::invoices {

namespace {
bool ok(db::Level l) { return l == db::Level::Benign; }
std::string clipped(const std::string& s) { return rt::clip(s); }
}  // namespace

uint32_t findSerial(const std::string& serialNo) {
  const std::string wanted = clipped(serialNo);
  if (wanted.empty()) return 0;
  Local<INSerialRecord> s("INSerial");
  s.acc.Open();
  s.buf.clear();
  s.buf.SerialNo = wanted;
  s.acc.SetRange(INSerialRecord::KeySerialNo, 1);
  // The exact comparison decides: a record in the range with different text is passed over.
  while (ok(s.acc.TryNext()))
    if (s.buf.SerialNo.str() == wanted) return s.buf.SerialID;
  return 0;
}

uint32_t registerSerial(Prompts& prompts, const std::string& serialNo) {
  const std::string wanted = clipped(serialNo);
  if (wanted.empty()) return 0;
  if (uint32_t id = findSerial(wanted)) return id;
  Local<INSerialRecord> s("INSerial");
  s.acc.Open();
  WorkUnit work({s.acc});
  // Without a transaction nothing is inserted; one more lookup gives the answer, 0 when it misses.
  if (!work.ok()) return findSerial(wanted);
  // Looked up again inside the transaction: another station may have registered it meanwhile.
  if (uint32_t id = findSerial(wanted)) return id;
  s.buf.clear();
  if (!ok(s.acc.TryPrimeAutoInc())) {
    prompts.tell("Error AutoIncrementing INSerial", "");
    return 0;
  }
  s.buf.SerialNo = wanted;
  if (!ok(s.acc.TryInsert())) {
    prompts.tell("Error Inserting INSerial", "");
    return 0;
  }
  const uint32_t id = s.buf.SerialID;
  // The id is handed out only after the commit succeeds, so a caller never keeps one whose insert
  // failed.
  if (!work.commit()) {
    prompts.tell("Error Inserting INSerial", "");
    return 0;
  }
  return id;
}

std::string serialNumberOf(uint32_t serialId) {
  if (!serialId) return {};
  Local<INSerialRecord> s("INSerial");
  s.acc.Open();
  s.buf.clear();
  s.buf.SerialID = serialId;
  return ok(s.acc.TryFetch(INSerialRecord::KeySerialID)) ? s.buf.SerialNo.str() : std::string();
}

std::vector<StockSerial> stockSerials(const std::string& itemId) {
  Local<INPurchRecord> p("INPurch");
  Local<INSerialRecord> s("INSerial");
  p.acc.Open();
  s.acc.Open();
  p.buf.clear();
  p.buf.ItemID = clipped(itemId);
  p.acc.SetRange(INPurchRecord::KeyItemID, 1);
  std::vector<StockSerial> out;
  std::set<std::string> seen;
  while (ok(p.acc.TryNext())) {
    // A purchase without a serial, or with any quantity used, is not in stock.
    if (!p.buf.SerialID || !p.buf.QuantityUsed.isZero()) continue;
    s.buf.clear();
    s.buf.SerialID = p.buf.SerialID;
    if (!ok(s.acc.TryFetch(INSerialRecord::KeySerialID))) continue;
    // The first purchase read keeps the entry: if 7 and then 9 carry the same serial number, only
    // 7 is listed.
    if (!seen.insert(s.buf.SerialNo.str()).second) continue;
    out.push_back({s.buf.SerialNo.str(), p.buf.RecordID});
  }
  // The order is by text, so "10" comes before "9".
  std::sort(out.begin(), out.end(), [](const StockSerial& a, const StockSerial& b) { return a.serialNo < b.serialNo; });
  return out;
}

std::vector<PODetSerRecord> lineSerialRows(uint32_t detailId) {
  return readRange<PODetSerRecord>("PODetSer", PODetSerRecord::KeyDetailID, 1, [&](PODetSerRecord& r) { r.DetailID = detailId; });
}

}  // namespace twkap::invoices
