// Spreading a header amount of a trade invoice (sales tax, PST, shipping) over its lines: each
// qualifying line gets its share in proportion to its pre-tax amount, rounded to the cent, and the
// last qualifying line takes what remains, so that the shares always sum to the amount exactly.
#pragma once

#include <optional>
#include <vector>

#include "rt/decimal.h"

namespace twkap::invoices {

struct SpreadLine {
  rt::Decimal base;        // the line's pre-tax amount
  bool qualifies = false;  // taxable, PST-taxable, or subject to shipping
};

// The share of every line (0 for lines that do not qualify), or nullopt when no line qualifies.
// When the qualifying bases sum to 0 every qualifying line gets 0 except the last, which gets the
// whole amount.
std::optional<std::vector<rt::Decimal>> spreadShares(const rt::Decimal& amount, const std::vector<SpreadLine>& lines);

}  // namespace twkap::invoices
