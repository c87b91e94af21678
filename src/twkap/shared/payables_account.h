// The payables account an invoice posts its payable to, one rule for every way an invoice is made
// (typed, imported, a subcontract billing): a trade invoice credits the vendor's trade payables
// account, or the company's; a subcontract invoice its subcontracts payable account.
#pragma once

#include <string>

#include "twkap/shared/files.h"

namespace twkap {

// The vendor's trade payables account, or the company's when it names none.
std::string tradePayablesAccount(const APVendorRecord& v, const SystemsRecord& sys);
// The vendor's subcontracts payable account, or the company's when it names none.
std::string subcontractsPayableAccount(const APVendorRecord& v, const SystemsRecord& sys);
// Sets the invoice's payables account (APAccount) from its type: a subcontract invoice ("S") posts
// to its subcontracts payable account (SPAccount) when it has one; a trade invoice keeps its own.
void settlePayablesAccount(APInvBRecord& inv);

}  // namespace twkap
