// Display pictures of dates and times: FORMAT and DEFORMAT of @d and @t.
#include "rt/picture.h"

#include <vector>

#include "rt/datetime.h"
#include "rt/picture_p.h"
#include "rt/text.h"

namespace rt {
namespace {

using namespace picture_text;

// Turns day numbers and clock values into display text and reads typed text back into them. When
// formatting, a zero may show as blanks and a value out of range as "#" characters; otherwise the
// picture's code picks a layout, and nearly every layout is then padded to the width. Reading goes
// the other way: the text is trimmed, cut into runs of digits and letters, and those runs are
// given their meaning by position or by name. Blank input reads as "0" and unreadable input as an
// empty string, so callers can tell the two apart. The picture's own fields are only read here.
constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
// Used for display only. Reading matches against the full names, of which each of these is a
// prefix once case is ignored.
constexpr const char* kMonthsShort[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                        "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
// Indexed directly by the result of weekday(), so the order must match its numbering.
constexpr const char* kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Keeps just the last two digits, so 5 gives "05" and 1805 would give "05" as well.
std::string twoDigits(long v) {
  char b[3] = {char('0' + (v / 10) % 10), char('0' + v % 10), 0};
  return b;
}

// Integers and month names of a shown date or time, in order.
struct Token {
  std::string text;
  bool number;
};

// Characters other than digits and letters only end a run and are then dropped. So "3/4/2024" and
// "3-4-2024" read alike, a minus sign has no effect, and "930pm" splits into "930" and "pm"
// without needing a blank.
std::vector<Token> tokens(std::string_view s) {
  std::vector<Token> out;
  std::size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (isDigit(c)) {
      std::size_t j = i;
      while (j < s.size() && isDigit(s[j])) ++j;
      out.push_back({std::string(s.substr(i, j - i)), true});
      i = j;
    } else if (std::isalpha(static_cast<unsigned char>(c))) {
      std::size_t j = i;
      while (j < s.size() && std::isalpha(static_cast<unsigned char>(s[j]))) ++j;
      out.push_back({std::string(s.substr(i, j - i)), false});
      i = j;
    } else {
      ++i;
    }
  }
  return out;
}

// Accepts any prefix of a full month name from three letters up, in either case: "Sept" gives 9,
// "Mayo" gives 0. Three letters are enough to tell all twelve months apart.
int monthFromName(std::string_view word) {
  if (word.size() < 3) return 0;
  std::string w;
  for (char c : word) w += lowerAscii(c);
  for (int m = 0; m < 12; ++m) {
    std::string name;
    for (const char* p = kMonths[m]; *p; ++p) name += lowerAscii(*p);
    if (name.compare(0, w.size(), w) == 0) return m + 1;
  }
  return 0;
}

bool isWeekdayName(std::string_view word) {
  if (word.size() < 3) return false;
  for (const char* w : kWeekdays) {
    std::string_view name(w);
    if (word.size() <= name.size() && sameText(lower(name.substr(0, word.size())), lower(word))) return true;
  }
  return false;
}

// Nine digits fit even a 32-bit long, so std::stol cannot overflow. Longer runs give -1, which
// deformatDate refuses.
long toLong(const std::string& digits) {
  if (digits.size() > 9) return -1;
  return std::stol(digits);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Dates and times

std::string Picture::formatDate(long long dn) const {
  if (dn == 0 && blank_) return blank();
  if (dn < 0 || dn > kLastDate) return overflow();
  long y, m, d;
  if (dn == 0) {  // the day before day 1 (28 December 1800)
    y = 1800, m = 12, d = 28;
  } else {
    y = year(Date(dn)), m = month(Date(dn)), d = day(Date(dn));
  }
  const char sep = separator_ ? separator_ : '/';
  // Only a leading part may lose its zero; padLeft makes up the missing character at the end.
  // March 4 shows as "3/04/..." or, with zero fill, "03/04/...".
  auto first = [&](long v) { return zeroFill_ ? twoDigits(v) : std::to_string(v); };
  const std::string yy = twoDigits(y % 100), yyyy = std::to_string(y);
  std::string out;
  switch (code_) {
    case 1: out = first(m) + sep + twoDigits(d) + sep + yy; break;
    case 2: out = first(m) + sep + twoDigits(d) + sep + yyyy; break;
    // The day takes two columns even without zero fill, as in "JAN  5,2024", so the comma and year
    // stay aligned.
    case 3: out = std::string(kMonthsShort[m - 1]) + ' ' + (zeroFill_ ? twoDigits(d) : padLeft(std::to_string(d), 2)) + ',' + yyyy; break;
    // Returns directly, as the @d18 form does, and so skips the padding to width_.
    case 4: return std::string(kMonths[m - 1]) + ' ' + first(d) + ", " + yyyy;
    case 5: out = first(d) + sep + twoDigits(m) + sep + yy; break;
    case 6: out = first(d) + sep + twoDigits(m) + sep + yyyy; break;
    case 7: out = first(d) + (separator_ ? sep : ' ') + kMonthsShort[m - 1] + (separator_ ? sep : ' ') + yy; break;
    case 8: out = first(d) + (separator_ ? sep : ' ') + kMonthsShort[m - 1] + (separator_ ? sep : ' ') + yyyy; break;
    case 9: out = yy + sep + twoDigits(m) + sep + twoDigits(d); break;
    case 10: out = yyyy + sep + twoDigits(m) + sep + twoDigits(d); break;
    case 11: out = yy + twoDigits(m) + twoDigits(d); break;
    case 12: out = yyyy + twoDigits(m) + twoDigits(d); break;
    case 13: out = first(m) + sep + yy; break;
    case 14: out = first(m) + sep + yyyy; break;
    case 15: out = yy + sep + twoDigits(m); break;
    case 16: out = yyyy + sep + twoDigits(m); break;
    case 17: out = first(m) + sep + first(d) + sep + yyyy; break;
    case 18:
      return std::string(kWeekdays[weekday(Date(dn))]) + ", " + kMonths[m - 1] + ' ' +
             std::to_string(d) + ", " + yyyy;
  }
  return padLeft(std::move(out), width_);
}

std::string Picture::deformatDate(std::string_view s) const {
  s = trim(s);
  if (s.empty()) return "0";
  auto tk = tokens(s);
  std::vector<long> nums;
  std::vector<std::size_t> numLens;
  int monthName = 0;
  for (const auto& t : tk) {
    if (t.number) {
      nums.push_back(toLong(t.text));
      // The typed length is kept because the value alone cannot tell "24", which gets a century,
      // from "0024", which does not.
      numLens.push_back(t.text.size());
    } else if (int m = monthFromName(t.text)) {
      if (monthName) return {};
      monthName = m;
    } else if (isWeekdayName(t.text)) {
      // the weekday of the long form carries no value
    } else {
      return {};
    }
  }
  // Forms written without separators are split by position.
  if (nums.size() == 1 && !monthName && (code_ == 11 || code_ == 12 || numLens[0] >= 6)) {
    const std::string& d = tk.front().text;
    nums.clear();
    numLens.clear();
    bool yearFirst = code_ == 9 || code_ == 10 || code_ == 11 || code_ == 12 || code_ == 15 || code_ == 16;
    std::vector<std::size_t> widths;
    if (yearFirst)
      widths = d.size() == 8 ? std::vector<std::size_t>{4, 2, 2} : std::vector<std::size_t>{2, 2, 2};
    else
      widths = d.size() == 8 ? std::vector<std::size_t>{2, 2, 4} : std::vector<std::size_t>{2, 2, 2};
    if (d.size() != 6 && d.size() != 8) return {};
    std::size_t at = 0;
    for (auto w : widths) {
      nums.push_back(toLong(d.substr(at, w)));
      numLens.push_back(w);
      at += w;
    }
  }
  for (long n : nums)
    if (n < 0) return {};
  long m = 0, d = 1, y = -1;
  std::size_t yLen = 4;
  // Answers false and leaves its target alone when there is no such number, which lets the callers
  // below treat the year as optional.
  auto take = [&](std::size_t k, long& out, std::size_t* len = nullptr) {
    if (k >= nums.size()) return false;
    out = nums[k];
    if (len) *len = numLens[k];
    return true;
  };
  bool ok = true;
  // With the month named, the numbers left are day and then year, so "March 5, 2024" and "5 March
  // 2024" read the same whatever the picture's code.
  if (monthName) {
    m = monthName;
    ok = take(0, d);
    if (!take(1, y, &yLen)) y = -1;
    if (nums.size() > 2) return {};
  } else {
    switch (code_) {
      case 5: case 6: case 7: case 8:
        ok = take(0, d) && take(1, m);
        if (!take(2, y, &yLen)) y = -1;
        break;
      case 9: case 10: case 11: case 12:
        ok = take(0, y, &yLen) && take(1, m) && take(2, d);
        break;
      // These forms have no day, so d keeps its initial 1: "3/2024" reads as March 1, 2024.
      case 13: case 14:
        ok = take(0, m) && take(1, y, &yLen);
        break;
      case 15: case 16:
        ok = take(0, y, &yLen) && take(1, m);
        break;
      // Month first. A missing year leaves y at -1, and the current year is filled in below, so
      // "3/5" is March 5 of this year.
      default:
        ok = take(0, m) && take(1, d);
        if (!take(2, y, &yLen)) y = -1;
    }
    if (nums.size() > 3) return {};
  }
  if (!ok || m < 0 || d < 0) return {};
  long current = year(today());
  if (y < 0) {
    y = current;
  } else if (yLen <= 2) {
    if (windowDirection_ == '>')
      y = expandYear(y, current + windowRange_ - 19);
    else if (windowDirection_ == '<')
      y = expandYear(y, current - windowRange_ + 80);
    else
      y = expandYear(y, current);
  }
  // A zero from validDate becomes the empty string, so "0" is returned for blank input only.
  Date dn = validDate(m, d, y);
  return dn ? std::to_string(dn) : std::string();
}

std::string Picture::formatTime(long long t) const {
  if (t == 0 && blank_) return blank();
  if (t < 0 || t > kLastTime) return overflow();
  // Without the blank option, 0 is shown exactly as clock value 1 is.
  const Time v = t == 0 ? 1 : Time(t);
  long h = hours(v), mi = minutes(v), se = seconds(v);
  const char sep = separator_ ? separator_ : ':';
  // Hours 0 and 12 both show as 12 and 13 shows as 1; AM or PM is decided from the 24-hour value.
  long h12 = h % 12 == 0 ? 12 : h % 12;
  const char* xm = h < 12 ? "AM" : "PM";
  auto first = [&](long x) { return zeroFill_ ? twoDigits(x) : std::to_string(x); };
  std::string out;
  switch (code_) {
    case 1: out = first(h) + sep + twoDigits(mi); break;
    case 2: out = twoDigits(h) + twoDigits(mi); break;
    case 3: out = first(h12) + sep + twoDigits(mi) + xm; break;
    case 4: out = first(h) + sep + twoDigits(mi) + sep + twoDigits(se); break;
    case 5: out = twoDigits(h) + twoDigits(mi) + twoDigits(se); break;
    case 6: out = first(h12) + sep + twoDigits(mi) + sep + twoDigits(se) + xm; break;
    case 7: out = first(h12) + sep + twoDigits(mi) + ' ' + xm; break;
    case 8: out = first(h12) + sep + twoDigits(mi) + sep + twoDigits(se) + ' ' + xm; break;
  }
  return padLeft(std::move(out), width_);
}

// The picture's code plays no part here, so any time picture accepts each of the forms below, with
// or without seconds or AM/PM.
std::string Picture::deformatTime(std::string_view s) const {
  s = trim(s);
  if (s.empty()) return "0";
  auto tk = tokens(s);
  std::vector<std::string> nums;
  int half = 0;  // 1 = AM, 2 = PM
  for (const auto& t : tk) {
    if (t.number) {
      nums.push_back(t.text);
    } else {
      std::string w = lower(t.text);
      if (w == "am" || w == "a")
        half = 1;
      else if (w == "pm" || w == "p")
        half = 2;
      else
        return {};
      // The AM/PM mark must come last, so "pm 3" is refused. The test compares addresses, which is
      // why the loop has to take its elements by reference.
      if (&t != &tk.back()) return {};
    }
  }
  if (nums.size() == 1 && nums[0].size() > 2) {  // hhmm or hhmmss typed without separators
    std::string d = nums[0];
    // An odd count means the hour was typed with one digit: "930" becomes "0930", then 09 and 30.
    if (d.size() == 3 || d.size() == 5) d.insert(0, 1, '0');
    if (d.size() != 4 && d.size() != 6) return {};
    nums = {d.substr(0, 2), d.substr(2, 2)};
    if (d.size() == 6) nums.push_back(d.substr(4, 2));
  }
  // At most hour, minute, second and hundredths; this also keeps the loop below inside parts.
  // Those not typed stay 0.
  if (nums.empty() || nums.size() > 4) return {};
  long parts[4] = {0, 0, 0, 0};
  for (std::size_t k = 0; k < nums.size(); ++k) {
    if (nums[k].size() > 2) return {};
    parts[k] = toLong(nums[k]);
  }
  long h = parts[0];
  if (half) {
    if (h < 1 || h > 12) return {};
    // 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15.
    h = h % 12 + (half == 2 ? 12 : 0);
  }
  // Upper limits suffice, because the runs of digits carry no sign.
  if (h > 23 || parts[1] > 59 || parts[2] > 59 || parts[3] > 99) return {};
  return std::to_string(time(h, parts[1], parts[2], parts[3]));
}

}  // namespace rt
