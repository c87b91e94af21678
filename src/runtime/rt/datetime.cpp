// Dates and times.
#include "rt/datetime.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace rt {
namespace {

// Days since 1 January 1970 of a proleptic Gregorian date (month 1..12).
long daysFromCivil(long y, long m, long d) {
  // Years are counted from March here, so January and February belong to the year before and a
  // leap day comes last in its year.
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  // The day of the March-based year, counted from 0: 1 March gives 0, and 29 February gives (153 *
  // 11 + 2) / 5 + 29 - 1 = 365.
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 146097 is the number of days in 400 Gregorian years; 719468 is the distance from 1 March of
  // year 0 to 1 January 1970.
  return era * 146097 + doe - 719468;
}

struct Civil {
  long y, m, d;
};

Civil civilFromDays(long z) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  // Takes the leap days out before dividing by 365; without that, the last days of an era would
  // spill into a year that does not exist.
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  const long d = doy - (153 * mp + 2) / 5 + 1;
  const long m = mp < 10 ? mp + 3 : mp - 9;
  return {yoe + era * 400 + (m <= 2), m, d};
}

// Day number 4 is 1 January 1801.
const long kEpochOffset = daysFromCivil(1801, 1, 1) - 4;

long toDayNumber(long y, long m, long d) { return daysFromCivil(y, m, d) - kEpochOffset; }
Civil fromDayNumber(Date n) { return civilFromDays(long(n) + kEpochOffset); }

std::atomic<bool> g_fixed{false};
std::atomic<Date> g_fixedDate{0};
std::atomic<Time> g_fixedTime{0};

}  // namespace

// Must stay below kEpochOffset, which it uses: the two are initialized in the order they stand.
const Date kLastDate = Date(toDayNumber(9999, 12, 31));

Date date(long m, long d, long y) {
  // Far beyond the calendar either way (and kept clear of overflow in the carries below).
  if (m < -1000000 || m > 1000000 || y < -1000000 || y > 1000000) throw DateError("date out of range");
  if (y >= 0 && y <= 99) y = expandYear(y);
  // Carry whole years out of the month first (month 13 = January next year, 0 = December before).
  long m0 = m - 1;
  // Division rounded down, so that m0 ends within 0..11: month 0 gives m0 = -1, carry -1 and then
  // m0 = 11, December.
  long carry = m0 >= 0 ? m0 / 12 : -((11 - m0) / 12);
  y += carry;
  m0 -= carry * 12;
  // One year of slack each way, because the day can still bring the date back into range: month
  // 12, day 32 of 1800 is 1 January 1801.
  if (y < kFirstYear - 1 || y > kLastYear + 1) throw DateError("date out of range");
  const long first = toDayNumber(y, m0 + 1, 1);
  // Bounds the day before it is added, so that a huge one cannot overflow the sum; the exact check
  // follows on the result.
  if (d < kFirstDate - first || d > kLastDate - first + 1) throw DateError("date out of range");
  long n = first + d - 1;
  if (n < kFirstDate || n > kLastDate) throw DateError("date out of range");
  return Date(n);
}

Date validDate(long m, long d, long y) {
  if (y < kFirstYear || y > kLastYear || m < 1 || m > 12 || d < 1 || d > daysInMonth(m, y)) return 0;
  return Date(toDayNumber(y, m, d));
}

bool isDate(Date d) { return d >= kFirstDate && d <= kLastDate; }

long day(Date d) { return d > 0 ? fromDayNumber(d).d : 0; }
long month(Date d) { return d > 0 ? fromDayNumber(d).m : 0; }
long year(Date d) { return d > 0 ? fromDayNumber(d).y : 0; }
// The second remainder lifts negative day numbers into 0..6.
int weekday(Date d) { return int(((d % 7) + 7) % 7); }

int daysInMonth(long m, long y) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12) return 0;
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return days[m - 1] + (m == 2 && leap ? 1 : 0);
}

Date today() {
  if (g_fixed.load()) return g_fixedDate.load();
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return Date(toDayNumber(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday));
}

Time clock() {
  if (g_fixed.load()) return g_fixedTime.load();
  auto now = std::chrono::system_clock::now();
  std::time_t secs = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&secs, &tm);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  // A leap second is reported as 60, which time() would refuse, so it counts as 59.
  return time(tm.tm_hour, tm.tm_min, tm.tm_sec >= 60 ? 59 : tm.tm_sec, long(ms / 10));
}

void setTestClock(Date d, Time t) {
  g_fixedDate = d;
  g_fixedTime = t;
  // Set last, so that a thread that sees the flag also sees the date and time stored before it.
  g_fixed = true;
}

void clearTestClock() { g_fixed = false; }

long expandYear(long yy) { return expandYear(yy, year(today())); }

// With 2024 as the current year the window starts at 1944: 44 stays 1944, while 43 first gives
// 1943 and moves on to 2043.
long expandYear(long yy, long currentYear) {
  long first = currentYear - 80;
  long y = first - first % 100 + yy;
  if (y < first) y += 100;
  return y;
}

Time time(long h, long m, long s, long cs) {
  if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59 || cs < 0 || cs > 99)
    throw DateError("time out of range");
  return Time(((h * 60 + m) * 60 + s) * 100 + cs + 1);
}

// The parts are taken from t - 1, because 1 stands for midnight: 360000 is still 00:59:59.99, hour
// 0.
long hours(Time t) { return t > 0 ? (t - 1) / 360000 : 0; }
long minutes(Time t) { return t > 0 ? (t - 1) / 6000 % 60 : 0; }
long seconds(Time t) { return t > 0 ? (t - 1) / 100 % 60 : 0; }
long hundredths(Time t) { return t > 0 ? (t - 1) % 100 : 0; }

}  // namespace rt
