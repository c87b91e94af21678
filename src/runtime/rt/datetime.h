// Dates and times as the runtime stores them.
//
// A date is a day number: 0 = no date, 1 January 1801 = day 4, so `date % 7` is the weekday
// (0 = Sunday). A time is hundredths of a second since midnight plus one: 0 = no time,
// 1 = midnight, 8640000 = 23:59:59.99.
#pragma once

#include <cstdint>
#include <stdexcept>

namespace rt {

using Date = int32_t;
using Time = int32_t;

struct DateError : std::range_error {
  using range_error::range_error;
};

inline constexpr long kFirstYear = 1801, kLastYear = 9999;
inline constexpr Date kFirstDate = 4;        // 1 January 1801
extern const Date kLastDate;                 // 31 December 9999
inline constexpr Time kLastTime = 8640000;   // 23:59:59.99

// DATE(month, day, year) with carries: month 13 is January of the next year, month 0 December of
// the year before; a day past the month's end runs into the next month, day 0 is the last day of the
// month before. A year of 0..99 is read through the two-digit-year window. Throws DateError when
// the result falls outside 1801..9999.
Date date(long month, long day, long year);
// Strict form: the day number of a calendar day that exists within 1801..9999, else 0
// (31 April, month 13, year 1700).
Date validDate(long month, long day, long year);
bool isDate(Date d);  // a day number within 1801..9999

long day(Date d);
long month(Date d);
long year(Date d);
int weekday(Date d);  // 0 = Sunday
int daysInMonth(long month, long year);

// Today's day number and the time now; both follow the test clock when one is set.
Date today();
Time clock();
// Fixes today() and clock() (tests); clearTestClock() returns to the system clock. Nothing outside
// the process sets it: the program's dates (a posting's above all) are the computer's.
void setTestClock(Date d, Time t);
void clearTestClock();

// The full year for a two-digit year: the one in the 100 years running from 80 years before the
// current year to 19 years after it.
long expandYear(long twoDigitYear);
long expandYear(long twoDigitYear, long currentYear);

// Clock values from parts and back; time() throws DateError for parts out of range.
Time time(long hours, long minutes, long seconds = 0, long hundredths = 0);
long hours(Time t);
long minutes(Time t);
long seconds(Time t);
long hundredths(Time t);

}  // namespace rt
