#include "twkap/shared/windows/fiscal_period_list.h"

#include <string>
#include <vector>

#include "db/file.h"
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
  db::Buffer<GLFiscalRecord> p("GLFiscal");
  db::Access<GLFiscalRecord> pa(p);
  pa.Set(GLFiscalRecord::KeyFiscalPeriodUp);
  while (pa.TryNext() == db::Level::Benign) {
    const int n = numberOf(p.rec());
    std::string text = std::to_string(n) + "  " + rt::clip(p.Description.str());
    if (p.Status.str() == "L") text += " (LOCKED)";
    else if (p.Status.str() == "C") text += " (CLOSED)";
    // The pop-up's own marks ('|', '~', '{', '}') are left out of a description, '&' shows as itself.
    std::string shown;
    for (char c : text) {
      if (c == '|' || c == '~' || c == '{' || c == '}') continue;
      shown += c == '&' ? std::string("&&") : std::string(1, c);
    }
    periods.push_back(n);
    menu += (menu.empty() ? "" : "|") + shown;
  }
  if (periods.empty()) return 0;
  const int chosen = ui::popup(menu);
  return chosen >= 1 && chosen <= int(periods.size()) ? periods[size_t(chosen - 1)] : 0;
}

FiscalPeriodBounds fiscalPeriodBounds() {
  db::Buffer<GLFiscalRecord> p("GLFiscal");
  db::Access<GLFiscalRecord> pa(p);
  FiscalPeriodBounds b;
  if (pa.Set(GLFiscalRecord::KeyFiscalPeriodUp) == db::Level::Benign && pa.TryNext() == db::Level::Benign) b.first = b.last = numberOf(p.rec());
  if (pa.Set(GLFiscalRecord::KeyFiscalPeriodUp) == db::Level::Benign && pa.TryPrevious() == db::Level::Benign) b.last = numberOf(p.rec());
  return b;
}

}  // namespace twkap
