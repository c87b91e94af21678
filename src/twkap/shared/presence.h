// Who is at work in the company, as every workstation sees it: a user at work holds the mark of
// presence of the user in the company's store (db::Database::HoldPresence), which the store ends
// with the user's program however it ends; a `NetUser` row names the user for the others' walk.
#pragma once

#include <cstdint>
#include <string>

namespace twkap {

// The name of a user's mark of presence in a company: "<company>-<USER>" (letters and digits).
std::string userPresenceMark(const std::string& userId, const std::string& companyId);
// Whether a program anywhere holds the mark in the current company; true when the store cannot tell
// (a question is asked rather than a workstation taken for gone).
bool markHeld(const std::string& mark);
// The same for the user's mark.
bool userMarkHeld(const std::string& userId);
// The name of the mark a workstation holds while it has an invoice batch marked in use:
// "<company>-batch-<id>". The batch's record names only the user; the mark tells the workstation
// (the same user at another workstation is another station), and ends with its program.
std::string batchPresenceMark(uint16_t batchId, const std::string& companyId);

}  // namespace twkap
