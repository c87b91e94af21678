/*
 * Checks the due date and the discount's last day worked out from an invoice date and its terms.
 * One table drives both functions with the same date and terms, and each answer is compared as
 * text, so a missing date is compared like any other.
 */
#include <gtest/gtest.h>

#include "twkap/shared/terms_dates.h"

using namespace twkap;

namespace {

// An absent date becomes the word none, which the table can expect like a date.
std::string shown(std::optional<rt::Date> d) {
  if (!d) return "none";
  char b[16];
  std::snprintf(b, sizeof b, "%04ld-%02ld-%02ld", rt::year(*d), rt::month(*d), rt::day(*d));
  return b;
}

TEST(TermsDates, EveryKindOfTerms) {
  struct Case {
    const char* what;
    long m, d, y;
    // Kind, number, cut-off day. N adds the number as days; D takes it as a day of the next month,
    // or of the month after when the invoice day is past the cut-off: November 28 with cut-off 20
    // lands in January. A cut-off of 0 means there is none.
    Terms terms;
    const char* due;
    // Differs from the due date only for net 0 and kind M, which have a due date but no discount.
    const char* discount;
  } cases[] = {
      {"net 30", 1, 15, 2021, {'N', 30, 0}, "2021-02-14", "2021-02-14"},
      {"net 0 is the invoice date; no discount", 1, 15, 2021, {'N', 0, 0}, "2021-01-15", "none"},
      {"net over the year's end", 12, 20, 2021, {'N', 15, 0}, "2022-01-04", "2022-01-04"},
      {"net cut-off plays no part", 1, 25, 2021, {'N', 10, 20}, "2021-02-04", "2021-02-04"},
      {"day 10 of next month", 1, 15, 2021, {'D', 10, 0}, "2021-02-10", "2021-02-10"},
      {"day 30 held to February's end", 1, 15, 2021, {'D', 30, 0}, "2021-02-28", "2021-02-28"},
      {"day 31 held to February's end", 1, 15, 2021, {'D', 31, 0}, "2021-02-28", "2021-02-28"},
      {"day 31 in a leap year", 1, 10, 2024, {'D', 31, 0}, "2024-02-29", "2024-02-29"},
      {"day 29 in a 30-day month", 3, 1, 2021, {'D', 29, 0}, "2021-04-29", "2021-04-29"},
      {"day 31 in a 30-day month", 3, 1, 2021, {'D', 31, 0}, "2021-04-30", "2021-04-30"},
      {"past the cut-off moves a month on", 1, 15, 2021, {'D', 10, 10}, "2021-03-10", "2021-03-10"},
      {"on the cut-off stays", 3, 20, 2021, {'D', 15, 20}, "2021-04-15", "2021-04-15"},
      {"after the cut-off", 3, 25, 2021, {'D', 15, 20}, "2021-05-15", "2021-05-15"},
      {"after the cut-off, held to the month's end", 12, 25, 2020, {'D', 31, 20}, "2021-02-28", "2021-02-28"},
      {"November's next month is December of its year", 11, 10, 2021, {'D', 31, 0}, "2021-12-31", "2021-12-31"},
      {"December rolls into next year", 12, 10, 2021, {'D', 5, 0}, "2022-01-05", "2022-01-05"},
      {"November past the cut-off rolls into January", 11, 28, 2021, {'D', 5, 20}, "2022-01-05", "2022-01-05"},
      {"another month kind counts as a day of the month; no discount", 1, 15, 2021, {'M', 10, 0}, "2021-02-10", "none"},
      {"a month kind without a day gives no date", 1, 15, 2021, {'D', 0, 0}, "none", "none"},
  };
  for (const Case& c : cases) {
    const rt::Date inv = rt::date(c.m, c.d, c.y);
    EXPECT_EQ(shown(termsDate(inv, c.terms)), c.due) << c.what;
    EXPECT_EQ(shown(discountExpiry(inv, c.terms)), c.discount) << c.what;
  }
  // An invoice date of 0 gives no due date, rather than one counted 30 days from 0.
  EXPECT_EQ(shown(termsDate(0, {'N', 30, 0})), "none");
}

}  // namespace
