// The posting register: the general-ledger journal of one posting, previewed, printed, written to
// PDF or exported through the report frame.
#pragma once

#include <cstdint>

namespace twkap {

// The register of `journalNo`; 0 = the company's last posting. The result (1 completed, 2
// cancelled) is left in GlobalResponse.
void PrintPostingRegister(int32_t journalNo = 0);
// The menu's entry: the last posting's register.
void PostingRegister();

}  // namespace twkap
