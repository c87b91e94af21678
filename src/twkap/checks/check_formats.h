// The check format codes: which layout procedure prints a check stock and how many stub lines its
// trade and subcontract stubs hold.
#pragma once

#include <optional>
#include <string>

namespace twkap::checks {

struct CheckFormatRow {
  std::string layout;          // the layout procedure's registered name ("PrintAP9020" ...)
  int tradeStubLines = 0;      // MOD:TradeStubLines
  int subStubLines = 0;        // MOD:SubStubLines
  bool userDesigned = false;   // "Sheetsmith": the user-designed form (its trade lines come from the
                               // company's setting for user-designed checks)
};

// The row of a check format code (compared as whole text, trailing blanks ignored); nullopt for an
// unknown code ("Check format selection is invalid"). `alternativeCustom` picks the alternative
// custom layout for "Custom".
std::optional<CheckFormatRow> checkFormatRow(const std::string& code, bool alternativeCustom = false);

// The name of the continuation sheet's layout.
inline const char* const kContinuationLayout = "PrintAPCheckContinuation";

}  // namespace twkap::checks
