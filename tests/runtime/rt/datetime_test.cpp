/*
 * Checks the calendar and clock arithmetic of rt, from day numbers and carries to two-digit years.
 * Dates and times are plain integers here, so the tests subtract them, take remainders and compare
 * them directly. A case that sets the test clock also clears it before it ends, so that later
 * cases see the real time.
 */
#include "rt/datetime.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(Dates, DayNumbersAndWeekdays) {
  EXPECT_EQ(rt::date(1, 1, 1801), 4);
  EXPECT_EQ(rt::weekday(rt::date(1, 1, 1801)), 4);  // a Thursday
  EXPECT_EQ(rt::date(12, 31, 9999), rt::kLastDate);
  struct Case {
    long m, d, y;
    int weekday;
  } cases[] = {{2, 29, 2000, 2}, {7, 4, 1976, 0}, {1, 1, 2024, 1}, {12, 31, 1899, 0}, {3, 1, 2100, 1}};
  for (const auto& c : cases) {
    rt::Date d = rt::date(c.m, c.d, c.y);
    EXPECT_EQ(rt::month(d), c.m);
    EXPECT_EQ(rt::day(d), c.d);
    EXPECT_EQ(rt::year(d), c.y);
    EXPECT_EQ(rt::weekday(d), c.weekday) << c.m << "/" << c.d << "/" << c.y;
    // Day numbers are aligned so that the remainder by 7 is the weekday, with 0 for Sunday, as
    // July 4, 1976 shows.
    EXPECT_EQ(d % 7, c.weekday);
  }
  EXPECT_EQ(rt::date(3, 1, 2024) - rt::date(2, 28, 2024), 2);
  EXPECT_EQ(rt::day(0), 0);
  EXPECT_EQ(rt::year(0), 0);
}

// The month is carried into the year first, then the day runs on from there: month 14 of 2023 is
// February 2024, whose day 31 is two past the 29th, so March 2. Month 0 is the December before, so
// month -12 of 2024 is December 2022.
TEST(Dates, Carries) {
  struct Case {
    long m, d, y;
    long em, ed, ey;
  } cases[] = {
      {13, 1, 2023, 1, 1, 2024},   {0, 15, 2024, 12, 15, 2023}, {1, 0, 2024, 12, 31, 2023},
      {3, 0, 2024, 2, 29, 2024},   {2, 30, 2023, 3, 2, 2023},   {12, 32, 2023, 1, 1, 2024},
      {25, 1, 2022, 1, 1, 2024},   {-1, 1, 2024, 11, 1, 2023},  {-12, 1, 2024, 12, 1, 2022},
      {1, -1, 2024, 12, 30, 2023}, {14, 31, 2023, 3, 2, 2024},
  };
  for (const auto& c : cases) {
    rt::Date d = rt::date(c.m, c.d, c.y);
    EXPECT_EQ(rt::month(d), c.em) << c.m << "/" << c.d << "/" << c.y;
    EXPECT_EQ(rt::day(d), c.ed) << c.m << "/" << c.d << "/" << c.y;
    EXPECT_EQ(rt::year(d), c.ey) << c.m << "/" << c.d << "/" << c.y;
  }
}

TEST(Dates, LeapYearsAtTheCenturies) {
  struct Case {
    long year;
    bool leap;
  } cases[] = {{1900, false}, {2000, true}, {2100, false}, {2400, true}, {2024, true}, {2023, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(rt::daysInMonth(2, c.year), c.leap ? 29 : 28) << c.year;
    EXPECT_EQ(rt::validDate(2, 29, c.year) != 0, c.leap) << c.year;
    const rt::Date march1 = rt::date(3, 1, c.year);
    EXPECT_EQ(rt::day(march1 - 1), c.leap ? 29 : 28) << c.year;
    EXPECT_EQ(rt::date(1, 1, c.year + 1) - rt::date(1, 1, c.year), c.leap ? 366 : 365) << c.year;
  }
}

// date() carries parts only while the result stays in the calendar: day 0 of January 1801 falls
// just before the first date, number 4. The LONG_MAX and LONG_MIN cases demand an exception
// instead of an overflow in the carry.
TEST(Dates, OutOfRangeIsRefused) {
  EXPECT_THROW(rt::date(12, 31, 1800), rt::DateError);
  EXPECT_THROW(rt::date(1, 0, 1801), rt::DateError);
  EXPECT_THROW(rt::date(13, 1, 9999), rt::DateError);
  EXPECT_THROW(rt::date(1, 1, 10000), rt::DateError);
  EXPECT_THROW(rt::date(1, 1, -5), rt::DateError);
  EXPECT_THROW(rt::date(1, LONG_MAX, 2000), rt::DateError);
  EXPECT_THROW(rt::date(1, LONG_MIN, 2000), rt::DateError);
  EXPECT_THROW(rt::date(LONG_MAX, 1, 2000), rt::DateError);
  EXPECT_THROW(rt::date(LONG_MIN, 1, 2000), rt::DateError);
  EXPECT_THROW(rt::date(1, 1, LONG_MAX), rt::DateError);
  // Unlike date(), validDate() doesn't carry: April 31 gives 0 rather than May 1.
  EXPECT_EQ(rt::validDate(4, 31, 2024), 0);
  EXPECT_EQ(rt::validDate(2, 29, 2023), 0);
  EXPECT_EQ(rt::validDate(1, 1, 1700), 0);
  EXPECT_EQ(rt::validDate(2, 29, 2024), rt::date(2, 29, 2024));
  EXPECT_FALSE(rt::isDate(3));
  EXPECT_TRUE(rt::isDate(4));
}

// The window reaches 19 years ahead of the reference year: in 2024, 43 becomes 2043 while 44
// becomes 1944.
TEST(Dates, TwoDigitYears) {
  EXPECT_EQ(rt::expandYear(24, 2024), 2024);
  EXPECT_EQ(rt::expandYear(43, 2024), 2043);
  EXPECT_EQ(rt::expandYear(44, 2024), 1944);
  EXPECT_EQ(rt::expandYear(99, 2024), 1999);
  EXPECT_EQ(rt::expandYear(0, 2024), 2000);
  EXPECT_EQ(rt::expandYear(19, 2000), 2019);
  EXPECT_EQ(rt::expandYear(20, 2000), 1920);
  // date() takes its reference year from the clock, so it is pinned to 2024 to keep the two
  // results below stable.
  rt::setTestClock(rt::date(6, 1, 2024), 1);
  EXPECT_EQ(rt::year(rt::date(3, 5, 24)), 2024);
  EXPECT_EQ(rt::year(rt::date(3, 5, 98)), 1998);
  rt::clearTestClock();
}

TEST(Dates, TestClock) {
  rt::setTestClock(rt::date(2, 29, 2024), rt::time(13, 45, 30, 12));
  EXPECT_EQ(rt::today(), rt::date(2, 29, 2024));
  EXPECT_EQ(rt::clock(), rt::time(13, 45, 30, 12));
  rt::clearTestClock();
  EXPECT_GT(rt::today(), rt::date(1, 1, 2020));
  EXPECT_GE(rt::clock(), 1);
  EXPECT_LE(rt::clock(), rt::kLastTime);
}

TEST(Times, ClockValues) {
  // Midnight is 1, so 0 isn't a time of day.
  EXPECT_EQ(rt::time(0, 0), 1);
  EXPECT_EQ(rt::time(23, 59, 59, 99), rt::kLastTime);
  rt::Time t = rt::time(17, 30, 5, 7);
  EXPECT_EQ(rt::hours(t), 17);
  EXPECT_EQ(rt::minutes(t), 30);
  EXPECT_EQ(rt::seconds(t), 5);
  EXPECT_EQ(rt::hundredths(t), 7);
  EXPECT_THROW(rt::time(24, 0), rt::DateError);
  EXPECT_THROW(rt::time(0, 60), rt::DateError);
}

}  // namespace
