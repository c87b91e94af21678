/*
 * Two passes: the first sums and counts the qualifying bases, the second hands out rounded shares
 * while the count runs down to the last line.
 */
#include "twkap/invoices/trade_spreading.h"

namespace twkap::invoices {

std::optional<std::vector<rt::Decimal>> spreadShares(const rt::Decimal& amount, const std::vector<SpreadLine>& lines) {
  rt::Decimal sum;
  int count = 0;
  for (const SpreadLine& l : lines)
    if (l.qualifies) sum += l.base, ++count;
  if (count == 0) return std::nullopt;
  std::vector<rt::Decimal> shares(lines.size());
  rt::Decimal remaining = amount;
  const rt::Decimal cent = *rt::Decimal::parse("0.01");
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].qualifies) continue;
    if (--count > 0) {
      shares[i] = sum == rt::Decimal() ? rt::Decimal() : rt::round(lines[i].base * amount / sum, cent);
    } else {
      // An amount of 10.00 over three equal bases gives 3.33 and 3.33, leaving 3.34 here.
      shares[i] = remaining;
    }
    remaining -= shares[i];
  }
  return shares;
}

}  // namespace twkap::invoices
