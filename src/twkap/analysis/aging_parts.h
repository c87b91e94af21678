// What the aging rules' files share: the small text helpers, an invoice row as the formats hold it
// and the user-defined fields of a vendor or job.  Used only by the analysis rules' own files.
#pragma once

#include <cstdint>
#include <string>

#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/analysis/aging_rules.h"

namespace twkap::analysis::parts {

inline std::string up(std::string_view s) { return rt::upper(rt::clip(s)); }
inline std::string date01(int32_t d) { return d ? rt::clip(rt::format((long long)d, "@d01")) : std::string(); }
inline std::string trimmed(std::string t) {
  t.erase(0, t.find_first_not_of(' '));
  return rt::clip(t);
}
inline bool between(const std::string& v, std::string_view from, std::string_view to) {
  return v >= up(from) && v <= up(to);
}

// An invoice and its vendor as the aging formats hold them (no payments summed yet).
AgingInvoice rowOf(const APInvRecord& i, const APVendorRecord& v);

// User-defined field n (1 to 15) of a vendor or job.
template <class R>
std::string udField(const R& r, int n) {
  const decltype(r.UD1)* fields[] = {&r.UD1, &r.UD2,  &r.UD3,  &r.UD4,  &r.UD5,  &r.UD6,  &r.UD7, &r.UD8,
                                     &r.UD9, &r.UD10, &r.UD11, &r.UD12, &r.UD13, &r.UD14, &r.UD15};
  return fields[n - 1]->str();
}

}  // namespace twkap::analysis::parts
