// The check of a general-ledger transaction group, printed through the check stock of its checking
// account as an instant check is; and PRINTAPCHECKS by name, for callers that hand the mode in
// DecimalVariable, the group id in ReportFilter and the checking account in AccountField.
#pragma once

#include <cstdint>
#include <string>

#include "twkap/checks/windows/check_dispatch.h"

namespace twkap::checks {

// Prints the check of group `groupId` drawn on `account` between the check-stock and plain-paper
// prompts of `dialogs`, with the continuation sheet of its lines past the stub; its kept copy goes
// to APCHist. "" when printed, else why not.
std::string printLedgerGroupCheck(uint32_t groupId, const std::string& account, Output output, const DispatchDialogs& dialogs);

}  // namespace twkap::checks

namespace twkap {

// By name: DecimalVariable 2 prints the check of the ledger transaction group whose id is in
// ReportFilter, drawn on the checking account in AccountField. Problems are told to the user.
void PRINTAPCHECKS();

}  // namespace twkap
