// Money of the check run in cents, and the clipped texts its rules compare.
#pragma once

#include <string>

#include "rt/decimal.h"

namespace twkap::checks {

using Cents = long long;
inline Cents cents(const rt::Decimal& d) { return static_cast<Cents>(d.scaledTo(2)); }
inline rt::Decimal money(Cents c) { return rt::Decimal::fromScaled(c, 2); }
inline std::string clip(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace twkap::checks
