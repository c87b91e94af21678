// The date a term falls due, from an invoice date and a vendor's terms. Due dates and discount
// expiry dates of invoices and payments all follow this one rule:
//   kind 'N' (net):  the invoice date plus the days;
//   any other kind:  the day of the month after the invoice's month (the month after that when the
//                    invoice's day is later than a non-zero cut-off day), held to that month's
//                    last day when the month is shorter.
#pragma once

#include <optional>

#include "rt/datetime.h"

namespace twkap {

struct Terms {
  char kind = 'N';   // 'N' net days; anything else a day of a following month
  int days = 0;      // net days, or the day of the month
  int cutoff = 0;    // day of the month after which the month moves on once more; 0 = none
};

// nullopt when there is no date to give: no invoice date, or a day-of-month kind without a day.
std::optional<rt::Date> termsDate(rt::Date invoiceDate, const Terms& terms);

// The discount's last day: only terms with days above 0 of kind 'N' or 'D' give one.
std::optional<rt::Date> discountExpiry(rt::Date invoiceDate, const Terms& terms);

}  // namespace twkap
