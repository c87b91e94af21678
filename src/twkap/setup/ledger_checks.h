// Ledger check groups: a transaction group of the general ledger that is paid by one check
// (GLTransGroup: the check's number and date, the payee, the account text printed on the check and
// the cash account it is drawn on) and its lines (GLTransB: date, reference, description, amount).
// The lines without a reference are the check's stub lines; the check is for their total.
//
// Every write is one unit of work with the set-up right checked inside it (setup_rules.h); a group
// deleted takes its lines with it.
#pragma once

#include <cstdint>
#include <string>

#include "twkap/setup/setup_rules.h"
#include "twkap/shared/gl_files.h"

namespace twkap::setup {

// Why the group cannot be written as it is; "" when it can.
std::string ledgerGroupProblem(const GLTransGroupRecord& g);
// Adds (numbered) or changes the group in `b`.
std::string saveLedgerGroup(db::Buffer<GLTransGroupRecord>& b, bool adding);
// Deletes the group read into `b` and its lines.
std::string removeLedgerGroup(db::Buffer<GLTransGroupRecord>& b);

// Why the line cannot be written as it is; "" when it can.
std::string ledgerLineProblem(const GLTransBRecord& l);
std::string saveLedgerLine(db::Buffer<GLTransBRecord>& b, bool adding);
std::string removeLedgerLine(db::Buffer<GLTransBRecord>& b);

// The check number a new group on `account` is offered: the account's next free check number, past
// the checks of the groups on file ("" without an account).
std::string offeredGroupCheckNumber(const std::string& account);

// The total of the group's lines without a reference (what its check pays), in cents.
int64_t ledgerGroupCheckCents(uint32_t groupId);

}  // namespace twkap::setup
