/*
 * Answers two lookups by stopping at the first match and returning an empty result when none is
 * found.
 */
#include "twkap/vendors/vendor_lookups.h"

#include "rt/text.h"
#include "twkap/shared/files.h"
#include "twkap/shared/on_file.h"
#include "twkap/shared/record_work.h"

namespace twkap {

ChangeOrderDetail changeOrderDetail(uint32_t changeOrder, bool subcontractOnly) {
  Local<JCCODRecord> d("JCCOD");
  d.buf.COID = changeOrder;
  if (d.acc.SetRange(JCCODRecord::KeyCOID, 1) != db::Level::Benign) return {};
  while (d.acc.TryNext() == db::Level::Benign) {
    const std::string code = rt::clip(d.buf.CostCode.str());
    // The test on the last letter ignores case, so "100s" counts as "S"; checking for an empty
    // code first keeps size() - 1 from wrapping.
    if (!subcontractOnly || (!code.empty() && rt::upper(code.substr(code.size() - 1)) == "S")) return {code, uint32_t(d.buf.CODID)};
  }
  return {};
}

std::optional<uint32_t> firstRemitTo(uint32_t vendorId) {
  const auto remits = vendorRemitTos(vendorId);
  if (remits.empty()) return std::nullopt;
  return remits.front().RecordID;
}

}  // namespace twkap
