/*
 * Picks payables accounts by falling back from the vendor's record to the company's, and points a
 * subcontract invoice at its own.
 */
#include "twkap/shared/payables_account.h"

#include "rt/text.h"

namespace twkap {

std::string tradePayablesAccount(const APVendorRecord& v, const SystemsRecord& sys) {
  if (!rt::clip(v.APAccount.str()).empty()) return rt::clip(v.APAccount.str());
  return rt::clip(sys.APAccount.str());
}

// The company side has two fields: SubcontractsPayableAccount wins, and SPAccount is read only
// when that is blank.
std::string subcontractsPayableAccount(const APVendorRecord& v, const SystemsRecord& sys) {
  if (!rt::clip(v.SPAccount.str()).empty()) return rt::clip(v.SPAccount.str());
  if (!rt::clip(sys.SubcontractsPayableAccount.str()).empty()) return rt::clip(sys.SubcontractsPayableAccount.str());
  return rt::clip(sys.SPAccount.str());
}

void settlePayablesAccount(APInvBRecord& inv) {
  if (rt::clip(inv.Type.str()) == "S" && !rt::clip(inv.SPAccount.str()).empty()) inv.APAccount = inv.SPAccount;
}

}  // namespace twkap
