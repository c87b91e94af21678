/*
 * Builds a pop-up menu from the fiscal periods on file and turns the position chosen into a period
 * number. Menu items and the periods vector grow in step, one of each per period, which is what
 * makes the position usable as an index.
 */
#include "twkap/shared/windows/fiscal_period_list.h"

#include <string>
#include <vector>

#include "rt/text.h"
#include "twkap/shared/gl_files.h"
#include "ui/services.h"

namespace twkap {

namespace {
int numberOf(const GLFiscalRecord& f) { return int(f.FiscalPeriod.value().toLongLong()); }
}  // namespace

int BROWSEGLFISCAL() {
  std::vector<int> periods;
  std::string menu;
  for (const GLFiscalRecord& p : periodsOnFile()) {
    const int n = numberOf(p);
    std::string text = std::to_string(n) + "  " + rt::clip(p.Description.str());
    if (p.Status.str() == "L") text += " (LOCKED)";
    else if (p.Status.str() == "C") text += " (CLOSED)";
    // The pop-up's own marks ('|', '~', '{', '}') are left out of a description, '&' shows as itself.
    std::string shown;
    // A '|' left in a description would split it into two items and shift every position after it,
    // so the wrong period would be answered. "A & B" becomes "A && B".
    for (char c : text) {
      if (c == '|' || c == '~' || c == '{' || c == '}') continue;
      shown += c == '&' ? std::string("&&") : std::string(1, c);
    }
    periods.push_back(n);
    menu += (menu.empty() ? "" : "|") + shown;
  }
  if (periods.empty()) return 0;
  const int chosen = ui::popup(menu);
  // Positions count from 1, so a choice of 2 answers periods[1]; a number outside the list means
  // nothing was chosen and gives 0.
  return chosen >= 1 && chosen <= int(periods.size()) ? periods[size_t(chosen - 1)] : 0;
}

}  // namespace twkap
