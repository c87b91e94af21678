/*
 * Turns a check format code into its layout name and stub line counts by a chain of whole-text
 * comparisons, keeping no state between calls.
 */
#include "twkap/checks/check_formats.h"

#include <initializer_list>


namespace twkap::checks {

std::optional<CheckFormatRow> checkFormatRow(const std::string& code, bool alternativeCustom) {
  // A code of blanks only ends up empty and matches no row; a leading blank or different letter
  // case also fails to match.
  std::string c = code;
  while (!c.empty() && c.back() == ' ') c.pop_back();
  auto any = [&](std::initializer_list<const char*> codes) {
    for (const char* k : codes)
      if (c == k) return true;
    return false;
  };
  if (c == "9020") return CheckFormatRow{"PrintAP9020", 15, 6};
  if (c == "9021") return CheckFormatRow{"PrintAP9021", 16, 7};
  if (c == "9022") return CheckFormatRow{"PrintAP9022", 15, 7};
  if (c == "9022W") return CheckFormatRow{"PrintAP9022W", 14, 7};
  if (c == "9024") return CheckFormatRow{"PrintAP9024", 17, 9};
  if (c == "9025") return CheckFormatRow{"PrintAP9025", 15, 7};
  if (any({"9039(b)", "9085(b)", "9099(b)"})) return CheckFormatRow{"PrintAPLaserBlank", 14, 7};
  // The flag counts for this code alone, and the stub capacities change with the layout: 17 and 9
  // lines instead of 15 and 7.
  if (c == "Custom")
    return alternativeCustom ? CheckFormatRow{"PrintAPCkCustomRM", 17, 9} : CheckFormatRow{"PrintAPCkCustom", 15, 7};
  if (any({"9039", "9039L", "9085", "9099", "9209", "Magnetic", "Magnetic-C", "Magnetic-B"}))
    return CheckFormatRow{"PrintAPLaser", 14, 7};
  if (c == "Sheetsmith") return CheckFormatRow{"PrintAPCheckFM", 0, 7, true};
  return std::nullopt;
}

}  // namespace twkap::checks
