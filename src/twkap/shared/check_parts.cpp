#include "twkap/shared/check_parts.h"

#include <algorithm>

#include "rt/text.h"
#include "twkap/shared/files.h"

namespace twkap {

std::string checkStem(const std::string& number) { return number.substr(0, number.find(':')); }

std::vector<std::string> checkPartNumbers(const std::string& number) {
  if (number.find(':') == std::string::npos) return {number};
  const std::string stem = checkStem(number);
  std::vector<std::string> out;
  db::Buffer<APInvPmtRecord> p("APInvPmt");
  db::Access<APInvPmtRecord> a(p);
  p.CheckNo = stem;
  if (a.SetFrom(APInvPmtRecord::KeyCheckNumber) == db::Level::Benign)
    while (a.TryNext() == db::Level::Benign) {
      const std::string n = rt::clip(p.CheckNo.str());
      if (n.compare(0, stem.size(), stem) != 0) break;   // past the numbers that begin with the stem
      if (n != stem && n[stem.size()] != ':') continue;     // "10015": another check
      if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
    }
  if (std::find(out.begin(), out.end(), number) == out.end()) out.push_back(number);
  return out;
}

}  // namespace twkap
