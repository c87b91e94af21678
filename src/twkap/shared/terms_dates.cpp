#include "twkap/shared/terms_dates.h"

#include <algorithm>

namespace twkap {

std::optional<rt::Date> termsDate(rt::Date invoiceDate, const Terms& t) {
  if (invoiceDate <= 0) return std::nullopt;
  if (t.kind == 'N') return invoiceDate + std::max(0, t.days);
  if (t.days <= 0) return std::nullopt;
  long m = rt::month(invoiceDate) + 1, y = rt::year(invoiceDate);
  if (t.cutoff > 0 && rt::day(invoiceDate) > t.cutoff) ++m;
  if (m > 12) m -= 12, ++y;
  const long d = std::min<long>(t.days, rt::daysInMonth(m, y));
  return rt::date(m, d, y);
}

std::optional<rt::Date> discountExpiry(rt::Date invoiceDate, const Terms& t) {
  if (t.days <= 0 || (t.kind != 'N' && t.kind != 'D')) return std::nullopt;
  return termsDate(invoiceDate, t);
}

}  // namespace twkap
