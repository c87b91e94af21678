// Money of the check run in cents, and the clipped texts its rules compare.
#pragma once

#include <string>

#include "rt/decimal.h"
#include "twkap/shared/invoice_amounts.h"

namespace twkap::checks {

using twkap::Cents;
using twkap::cents;
inline rt::Decimal money(Cents c) { return centsAmount(c); }
inline std::string clip(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace twkap::checks
