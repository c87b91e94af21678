// The source codes the module writes on its ledger rows (GLTrans), named once for the postings that
// write them and the reports and lists that read them back.
#pragma once

namespace twkap {

// Invoice batches and the checks of a check run (and the hand payments posted with it). The check
// register and the check-void list read the checks of a checking account by this code.
inline constexpr const char* kSourcePayables = "A/P";
// The reversing rows of a check void or an invoice void.
inline constexpr const char* kSourcePayablesVoid = "APV";

}  // namespace twkap
