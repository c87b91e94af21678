/*
 * Copies a built-in table of rates into the PSTRate file when that file is empty, and answers a
 * province's percent from the file. isPSTProvince looks at the built-in table alone, so a row
 * added to the file does not make its code valid there.
 */
#include "twkap/shared/pst_rates.h"

#include "rt/text.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/sys_files.h"

namespace twkap {

namespace {
bool ok(db::Level l) { return l == db::Level::Benign; }
rt::Decimal dec(const char* t) { return *rt::Decimal::parse(t); }
}  // namespace

const std::vector<PSTRate>& standardPSTRates() {
  static const std::vector<PSTRate> rates = {
      {"AB", dec("0")}, {"BC", dec("7")},  {"MB", dec("8")}, {"NB", dec("8")},  {"NL", dec("8")},
      {"NT", dec("0")}, {"NS", dec("10")}, {"NU", dec("0")}, {"ON", dec("8")},  {"PE", dec("9")},
      {"QC", dec("9.975")}, {"SK", dec("10")}, {"YT", dec("0")},
  };
  return rates;
}

bool isPSTProvince(const std::string& code) {
  const std::string c = rt::upper(rt::clip(code));
  for (const PSTRate& r : standardPSTRates())
    if (r.province == c) return true;
  return false;
}

bool ensurePSTRates() {
  Local<PSTRateRecord> r("PSTRate");
  r.acc.Open();
  if (r.acc.Records() > 0) return true;
  // A failed insert leaves without commit, and the unit's destructor then takes back the rows
  // already written. A partial table would pass the Records() test above and never be completed.
  WorkUnit work({r.acc});
  for (const PSTRate& s : standardPSTRates()) {
    r.buf.clear();
    r.buf.Province = s.province;
    r.buf.Percent = s.percent;
    if (!ok(r.acc.TryInsert())) return false;
  }
  return work.commit();
}

std::optional<rt::Decimal> pstPercent(const std::string& province) {
  if (!ensurePSTRates()) return std::nullopt;
  Local<PSTRateRecord> r("PSTRate");
  r.acc.Open();
  r.buf.clear();
  r.buf.Province = rt::upper(rt::clip(province));
  if (!ok(r.acc.TryFetch(PSTRateRecord::KeyProvince))) return std::nullopt;
  return r.buf.Percent.value();
}

}  // namespace twkap
