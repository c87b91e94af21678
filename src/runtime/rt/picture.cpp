// Display pictures: FORMAT and DEFORMAT.
#include "rt/picture.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <unordered_map>
#include <vector>

#include "rt/datetime.h"
#include "rt/text.h"
#include "rt/picture_p.h"

namespace rt {
namespace {
using namespace picture_text;

// Natural widths of the date forms @d1..@d18 and the time forms @t1..@t8.
constexpr int kDateWidths[] = {0, 8, 10, 11, 18, 8, 10, 9, 11, 8, 10, 6, 8, 5, 7, 5, 7, 10, 29};
constexpr int kTimeWidths[] = {0, 5, 4, 7, 8, 6, 10, 8, 11};

[[noreturn]] void bad(std::string_view text, const char* why) {
  throw std::invalid_argument("bad picture \"" + std::string(text) + "\": " + why);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Parsing

Picture::Picture(std::string_view textIn) : text_(trim(textIn)) {
  // A single cursor, i, runs over the text behind the optional '@', and the helpers below move it
  // on. Each kind but 'p' and 'k' ends with readBlank, which refuses whatever is left over.
  std::string_view t = text_;
  if (!t.empty() && t.front() == '@') t.remove_prefix(1);
  if (t.empty()) bad(text_, "empty");
  kind_ = lowerAscii(t.front());
  std::size_t i = 1;
  // Reads as a null character past the end, which is no digit and no mark of the format, so
  // look-ahead needs no bounds check.
  auto at = [&](std::size_t k) { return k < t.size() ? t[k] : '\0'; };
  auto readNumber = [&]() {
    if (!isDigit(at(i))) bad(text_, "a size is missing");
    int v = 0;
    while (isDigit(at(i))) {
      v = v * 10 + (t[i] - '0');
      // Checked after each digit, so v cannot overflow however long the number is.
      if (v > 4096) bad(text_, "too wide");
      ++i;
    }
    return v;
  };
  auto readBlank = [&]() {
    if (lowerAscii(at(i)) == 'b') {
      blank_ = true;
      ++i;
    }
    if (i != t.size()) bad(text_, "unexpected characters at the end");
  };
  auto readCurrency = [&](std::string& out) {
    if (at(i) == '$') {
      out = "$";
      ++i;
    } else if (at(i) == '~') {
      std::size_t end = t.find('~', i + 1);
      if (end == std::string_view::npos) bad(text_, "unclosed ~");
      out = std::string(t.substr(i + 1, end - i - 1));
      i = end + 1;
    }
  };

  switch (kind_) {
    case 'n': {
      readCurrency(currencyBefore_);
      if (at(i) == '-' || at(i) == '(') signBefore_ = t[i++];
      // A fill mark counts only when a size follows it: "@n08.2" is fill '0' and width 8. A fill
      // turns grouping off, and a grouping mark after the width can turn it on again.
      if ((at(i) == '0' || at(i) == '_' || at(i) == '*') && isDigit(at(i + 1))) {
        fill_ = t[i++];
        grouping_ = 0;
      }
      width_ = readNumber();
      auto placesFollow = [&](std::size_t k) {
        char c = lowerAscii(at(k));
        return (c == '.' || c == '\'' || c == 'v') && isDigit(at(k + 1));
      };
      char g = at(i);
      // '.' and '-' have two meanings here, told apart by what follows. "@n10.2" has two places,
      // while "@n10.'2" groups with '.' and puts a comma before the places. "@n10-.2" groups with
      // '-', while "@n10-" has a trailing sign.
      if (g == '_' || (g == '.' && !isDigit(at(i + 1))) || (g == '-' && placesFollow(i + 1))) {
        grouping_ = g == '_' ? ' ' : g;
        ++i;
      }
      char p = lowerAscii(at(i));
      if ((p == '.' || p == '\'' || p == 'v') && isDigit(at(i + 1))) {
        // 'v' leaves decimal_ at 0: the places are part of the digits but no point is shown, so
        // 123.45 in "@n8v2" reads 12345.
        decimal_ = p == '.' ? '.' : p == '\'' ? ',' : 0;
        if (decimal_ == ',' && grouping_ == ',') grouping_ = '.';
        ++i;
        places_ = readNumber();
        if (places_ > Decimal::kMaxScale) bad(text_, "too many places");
      }
      if (at(i) == '-' || at(i) == ')') signAfter_ = t[i++];
      readCurrency(currencyAfter_);
      readBlank();
      if (width_ < 1) bad(text_, "zero width");
      break;
    }
    case 's':
      width_ = readNumber();
      if (width_ < 1) bad(text_, "zero width");
      readBlank();
      break;
    case 'd':
    case 't': {
      if (at(i) == '0' && isDigit(at(i + 1))) {
        zeroFill_ = true;
        ++i;
      }
      code_ = readNumber();
      if (code_ < 1 || code_ > (kind_ == 'd' ? 18 : 8)) bad(text_, "unknown form");
      switch (at(i)) {
        case '.': separator_ = '.'; ++i; break;
        case '`': separator_ = ','; ++i; break;
        case '-': separator_ = '-'; ++i; break;
        case '_': separator_ = ' '; ++i; break;
        default: break;
      }
      if (kind_ == 'd' && (at(i) == '<' || at(i) == '>')) {
        windowDirection_ = t[i++];
        windowRange_ = readNumber();
        if (windowRange_ > 99) bad(text_, "century window too wide");
      }
      width_ = kind_ == 'd' ? kDateWidths[code_] : kTimeWidths[code_];
      readBlank();
      break;
    }
    case 'p':
    case 'k': {
      std::string_view body = t.substr(1);
      // A closing 'b' is the blank mark only when the kind letter stands before it: "@p##-##pb"
      // gives the pattern "##-##" and sets blank_.
      if (body.size() >= 2 && lowerAscii(body.back()) == 'b' && lowerAscii(body[body.size() - 2]) == kind_) {
        blank_ = true;
        body.remove_suffix(1);
      }
      if (body.empty() || lowerAscii(body.back()) != kind_) bad(text_, "unclosed pattern");
      body.remove_suffix(1);
      if (body.empty()) bad(text_, "empty pattern");
      pattern_ = std::string(body);
      width_ = int(charCount(pattern_));
      break;
    }
    case 'e': {
      width_ = readNumber();
      if (at(i) == '.') {
        ++i;
        places_ = readNumber();
      }
      if (places_ > 20) bad(text_, "too many places");
      readBlank();
      break;
    }
    default:
      bad(text_, "unknown kind");
  }
}

// ---------------------------------------------------------------------------------------------
// Numbers

std::string Picture::formatNumber(bool negative, Decimal::Int mag) const {
  // mag is the amount without its sign, scaled by 10 to the places: 1234.56 at two places comes in
  // as 123456. The text is built from the right end of buf towards the front, so the order of the
  // steps below is the reverse of what is shown.
  if (mag == 0) {
    if (blank_) return blank();
    negative = false;
  }
  char buf[160];
  char* const end = buf + sizeof buf;
  char* p = end;
  const char* const limit = buf + 8;  // room kept for signs; longer results overflow anyway
  // Past the limit characters are dropped without notice; the test of p against limit at the end
  // turns such a text into an overflow instead of a cut number.
  auto put = [&](char c) {
    if (p > limit) *--p = c;
  };
  for (auto it = currencyAfter_.rbegin(); it != currencyAfter_.rend(); ++it) put(*it);
  // Takes a column for positive amounts too, so that the digits of amounts shown below each other
  // line up.
  if (signAfter_) put(negative ? signAfter_ : ' ');
  int placesLeft = places_;
  int group = 0;
  // Receives digits from the lowest up. For 123456 with two places and ',' it puts 6, 5, the
  // point, 4, 3, 2, the comma and 1, which reads 1,234.56.
  auto emit = [&](unsigned digit) {
    if (placesLeft > 0) {
      put(char('0' + digit));
      if (--placesLeft == 0 && decimal_) put(decimal_);
      return;
    }
    if (grouping_ && group == 3) {
      put(grouping_);
      group = 0;
    }
    put(char('0' + digit));
    ++group;
  };
  // Both branches do the same; amounts under 2^64 take the cheaper 64-bit division. The loops run
  // on while places are open, so 5 at two places yields 05.
  if (mag < (Decimal::Int(1) << 64)) {
    uint64_t v = uint64_t(mag);
    do {
      emit(unsigned(v % 10));
      v /= 10;
    } while (v != 0 || placesLeft > 0);
  } else {
    unsigned __int128 v = static_cast<unsigned __int128>(mag);
    do {
      emit(unsigned(v % 10));
      v /= 10;
    } while (v != 0 || placesLeft > 0);
  }
  if (group == 0 && places_ > 0) put('0');  // 0.50, not .50
  // A picture without any sign mark still gets a minus in front of a negative amount; one with
  // only a trailing mark shows the sign there and not in front.
  const bool showMinus = negative && signBefore_ != '(' && (signBefore_ == '-' || signAfter_ == 0);
  // Widths count characters: a currency text may hold multi-byte characters.
  const int extraAfter = int(currencyAfter_.size() - charCount(currencyAfter_));
  const int extra = extraAfter + int(currencyBefore_.size() - charCount(currencyBefore_));
  const int front = int(charCount(currencyBefore_)) + (showMinus || (negative && signBefore_ == '(') ? 1 : 0);
  // The fill goes between the sign and the digits; it is added when the text is put together, so
  // that a wide picture is not bounded by the buffer.
  char* const digits = p;
  int fill = 0;
  // For -12.50 in "@n08.2" the digits take 5 columns and the minus 1, so 2 zeros are added and the
  // text is -0012.50. A '_' fill adds nothing here and leaves the room to the blanks in front.
  if (fill_ == '0' || fill_ == '*') fill = std::max(0, width_ - (int(end - p) - extraAfter + front));
  if (negative) {
    if (signBefore_ == '(')
      put('(');
    else if (showMinus)
      put('-');
  }
  for (auto it = currencyBefore_.rbegin(); it != currencyBefore_.rend(); ++it) put(*it);
  const int bytes = int(end - p), n = bytes - extra + fill;
  // n is the width in characters, fill included. A number that does not fit is shown as overflow
  // and not cut.
  if (p <= limit || n > width_) return overflow();
  std::string out(std::size_t(width_ - n), ' ');
  out.append(p, digits);
  out.append(std::size_t(fill), fill_);
  out.append(digits, end);
  return out;
}

// A typed number is read by these rules, so that a slip of the keyboard is refused instead of
// changing the amount:
//   [blanks] [currency] [sign] [currency] [fill "*"] digits [grouping] [point places] [blanks]
//   [sign] [currency] [blanks]
// - at most one sign: "-" or "+" in front, "-" behind, or parentheses around the whole number;
// - grouping separators only between digits of the whole part, in groups of three after the
//   first ("1,234,567"; "12,34" is refused, it is more likely a decimal comma than a thousand);
// - no sign, blank or other character between the digits ("5-3" and "5 3" are refused);
// - blanks alone (or a currency sign alone) read as zero.
std::string Picture::deformatNumber(std::string_view s) const {
  // An empty result means the text was refused; blanks alone come back as "0". Three passes share
  // the cursor i: marks in front, digits with separators, marks behind.
  const std::string_view v = trim(s);
  const std::string_view before = trim(currencyBefore_), after = trim(currencyAfter_);
  // Separators are accepted even when the picture shows none: '.' when the point is a comma, ','
  // otherwise.
  const char group = grouping_ ? grouping_ : decimal_ == ',' ? '.' : ',';
  std::size_t i = 0;
  auto skipBlanks = [&] {
    while (i < v.size() && (v[i] == ' ' || v[i] == '\t')) ++i;
  };
  auto take = [&](std::string_view word) {
    if (word.empty() || v.substr(i, word.size()) != word) return false;
    i += word.size();
    return true;
  };
  char sign = 0;  // '-', '+', '(' or the trailing '-'
  bool currency = false;
  for (;;) {  // in front of the digits
    skipBlanks();
    if (i == v.size()) break;
    if (!currency && (take(before) || take("$"))) {
      currency = true;
    } else if (!sign && (v[i] == '-' || v[i] == '+' || v[i] == '(')) {
      sign = v[i++];
    } else {
      break;
    }
  }
  while (i < v.size() && v[i] == '*') ++i;  // the fill of "@n*" pictures
  std::string digits;
  std::vector<int> groups{0};  // digits of the whole part between separators
  bool point = false;
  int placesTyped = 0;
  for (; i < v.size(); ++i) {
    const char c = v[i];
    if (isDigit(c)) {
      digits += c;
      if (point)
        ++placesTyped;
      else
        ++groups.back();
    } else if (decimal_ && c == decimal_ && !point) {
      point = true;
    } else if (c == group && !point && groups.back() > 0 && i + 1 < v.size() && isDigit(v[i + 1])) {
      groups.push_back(0);
    } else {
      break;
    }
  }
  bool closed = false, currencyAfter = false;
  for (;;) {  // behind the digits
    skipBlanks();
    if (i == v.size()) break;
    if (sign == '(' && !closed && v[i] == ')') {
      closed = true;
      ++i;
    } else if (!sign && v[i] == '-' && !digits.empty()) {
      sign = '-';
      ++i;
    } else if (!currencyAfter && take(after)) {
      currencyAfter = true;
    } else {
      // In "5-3" the '-' is taken as a trailing sign, and the 3 then ends up here.
      return {};
    }
  }
  if (digits.empty()) return sign ? std::string() : "0";
  if ((sign == '(') != closed) return {};
  if (groups.size() > 1) {
    // Matches what formatNumber shows without a point: 1234.56 with two implied places appears as
    // 1,23456, so the last group has 3 + 2 digits.
    const int lastGroup = decimal_ ? 3 : 3 + places_;  // implied places are typed in the last group
    if (groups.front() > 3) return {};
    for (std::size_t g = 1; g < groups.size(); ++g)
      if (groups[g] != (g + 1 == groups.size() ? lastGroup : 3)) return {};
  }
  // A typed "5" with two implied places is padded to 005 and becomes 0.05. One digit more than the
  // places is needed so that something stands before the point.
  if (!decimal_ && places_ > 0) {  // implied places: the last `places` digits
    while (int(digits.size()) <= places_) digits.insert(0, 1, '0');
    digits.insert(digits.size() - std::size_t(places_), 1, '.');
  } else if (point) {
    digits.insert(digits.size() - std::size_t(placesTyped), 1, '.');
  }
  auto d = Decimal::parse(digits);
  if (!d) return {};
  const bool negative = sign == '-' || sign == '(';
  return (negative && !d->isZero() ? -*d : *d).toString();
}

// ---------------------------------------------------------------------------------------------
// Patterns and scientific notation

std::string Picture::formatPattern(std::string_view value, bool digitsOnly) const {
  if (kind_ == 'p') {
    std::string digits;
    for (char c : value)
      if (isDigit(c)) digits += c;
    // Set when the value came from a number. Its leading zeros mean nothing, and a plain 0 then
    // counts as no digits, which lets blank_ apply. A text such as "007" keeps its zeros.
    if (digitsOnly) {
      std::size_t nz = digits.find_first_not_of('0');
      digits = nz == std::string::npos ? std::string() : digits.substr(nz);
    }
    if (digits.empty() && blank_) return blank();
    int slots = 0;
    for (char c : pattern_) slots += (c == '#' || c == '<');
    if (int(digits.size()) > slots) return overflow();
    // Digits are aligned to the right. In "<#:##" the value 905 becomes 0905; '<' shows a leading
    // zero as a blank, and the result is " 9:05".
    digits.insert(0, std::size_t(slots) - digits.size(), '0');
    std::string out;
    out.reserve(pattern_.size());
    std::size_t k = 0;
    bool leading = true;
    for (char c : pattern_) {
      if (c == '#' || c == '<') {
        char dch = digits[k++];
        if (c == '<' && leading && dch == '0') {
          out += ' ';
        } else {
          out += dch;
          leading = false;
        }
      } else {
        out += c;
      }
    }
    return out;
  }
  // key-in pattern: the value's characters fill the placeholders in order
  if (trim(value).empty() && blank_) return blank();
  std::string out;
  std::size_t k = 0;
  for (std::size_t i = 0; i < pattern_.size();) {
    // n is the byte length of the pattern character, so a multi-byte literal is copied whole and
    // not taken for a placeholder.
    std::size_t n = 1;
    while (i + n < pattern_.size() && (static_cast<unsigned char>(pattern_[i + n]) & 0xC0) == 0x80) ++n;
    char c = pattern_[i];
    if (n == 1 && (c == '#' || c == '<' || c == '@' || c == '?' || c == '^')) {
      // A value that runs out leaves blanks; characters beyond the last placeholder are not shown.
      if (k < value.size()) {
        std::size_t m = cutChars(value.substr(k), 1).size();
        std::string ch(value.substr(k, m));
        k += m;
        if (c == '^') ch = upper(ch);
        out += ch;
      } else {
        out += ' ';
      }
    } else {
      out.append(pattern_, i, n);
    }
    i += n;
  }
  return out;
}

// First reads the text position by position against the pattern, which works only when both have
// the same number of characters and the literals agree. Otherwise the characters that could fill
// slots are gathered: with "##-##" both "12-34" and "1234" give 1234.
std::string Picture::deformatPattern(std::string_view s) const {
  const bool digitOnly = kind_ == 'p';
  auto slot = [&](char c) { return c == '#' || c == '<' || (!digitOnly && (c == '@' || c == '?' || c == '^')); };
  std::string out;
  if (charCount(s) == charCount(pattern_)) {
    bool literalsMatch = true;
    std::size_t i = 0, j = 0;
    std::string picked;
    while (i < pattern_.size() && j < s.size()) {
      std::size_t pn = cutChars(std::string_view(pattern_).substr(i), 1).size();
      std::size_t sn = cutChars(s.substr(j), 1).size();
      if (pn == 1 && slot(pattern_[i])) {
        picked.append(s.substr(j, sn));
      } else if (std::string_view(pattern_).substr(i, pn) != s.substr(j, sn)) {
        literalsMatch = false;
        break;
      }
      i += pn;
      j += sn;
    }
    if (literalsMatch) {
      out = digitOnly ? std::string(trim(picked)) : clip(picked);
      if (digitOnly) {
        std::string d;
        for (char c : out)
          if (c != ' ') d += c;
        out = d;
      }
    }
  }
  if (out.empty()) {
    // typed without the literals: keep the characters that can fill slots
    for (char c : s)
      if (digitOnly ? isDigit(c) : c != ' ') out += c;
  }
  // Catches a letter in a digit slot, as in "1a-34": the result is empty, not a shortened number.
  if (digitOnly)
    for (char c : out)
      if (!isDigit(c)) return {};
  return out;
}

std::string Picture::formatScientific(double v) const {
  if (v == 0 && blank_) return blank();
  if (!std::isfinite(v)) return overflow();
  std::string text = realToChars(v, std::chars_format::scientific, places_);
  if (const std::size_t e = text.find('e'); e != std::string::npos) text[e] = 'E';
  if (int(text.size()) > width_) return overflow();
  return padLeft(text, width_);
}

// ---------------------------------------------------------------------------------------------
// Entry points

std::string Picture::format(const Decimal& v) const {
  switch (kind_) {
    case 'n':
      try {
        Decimal::Int m = v.scale() == places_ ? v.mantissa() : v.scaledTo(places_);
        return formatNumber(m < 0, m < 0 ? -m : m);
      } catch (const DecimalOverflow&) {
        return overflow();
      }
    case 'd':
    case 't': {
      Decimal::Int whole = v.truncated().mantissa();
      // The bound comes before the casts to long long, which a larger value would not survive.
      if (whole > Decimal::Int(1) << 40 || whole < -(Decimal::Int(1) << 40)) return overflow();
      return kind_ == 'd' ? formatDate(static_cast<long long>(whole)) : formatTime(static_cast<long long>(whole));
    }
    case 'e':
      return formatScientific(v.toDouble());
    case 'p':
      if (v.isZero() && blank_) return blank();
      // The sign and the fraction are dropped before the pattern is filled, so -12 is shown with
      // the digits 12.
      return formatPattern(v.truncated().abs().toString(), true);
    default:
      return format(std::string_view(v.toPlainString()));
  }
}

std::string Picture::format(long long v) const {
  switch (kind_) {
    case 'd': return formatDate(v);
    case 't': return formatTime(v);
    case 'n':
      // A long long is below 9.3 * 10^18 in size, so with up to 18 places the product stays under
      // 10^37 and fits 128 bits.
      if (places_ <= 18) {
        Decimal::Int m = Decimal::Int(v) * pow10(places_);
        return formatNumber(m < 0, m < 0 ? -m : m);
      }
      return format(Decimal(v));
    default: return format(Decimal(v));
  }
}

std::string Picture::format(double v) const {
  switch (kind_) {
    case 'n':
      if (!std::isfinite(v)) return overflow();
      try {
        return format(Decimal::fromDouble(v, places_));
      } catch (const DecimalOverflow&) {
        return overflow();
      }
    case 'd':
    case 't':
      // A cast of a double outside the range of long long is undefined, so NaN, infinity and large
      // values are turned away first.
      if (!std::isfinite(v) || std::fabs(v) > 1e12) return overflow();
      return format(static_cast<long long>(v));
    case 'e':
      return formatScientific(v);
    case 's':
    case 'k':
      // 15 significant digits hide binary rounding: 0.1 + 0.2 gives 0.3.
      return format(std::string_view(realToChars(v, std::chars_format::general, 15)));
    default:
      if (!std::isfinite(v) || std::fabs(v) > 1e30) return overflow();
      return format(Decimal::fromDouble(v, 0));
  }
}

std::string Picture::format(std::string_view v) const {
  switch (kind_) {
    case 's': {
      // Cuts and pads by characters, not bytes, so multi-byte text still fills exactly the width.
      std::string out = cutChars(v, std::size_t(width_));
      std::size_t n = charCount(out);
      if (n < std::size_t(width_)) out.append(std::size_t(width_) - n, ' ');
      return out;
    }
    case 'p':
    case 'k':
      return formatPattern(v, false);
    case 'e':
      return formatScientific(parseReal(v).value_or(0.0));
    default: {
      auto d = Decimal::parse(v);
      return format(d ? *d : Decimal());
    }
  }
}

std::string Picture::deformat(std::string_view shown) const {
  switch (kind_) {
    case 'n': return deformatNumber(shown);
    case 'd': return deformatDate(shown);
    case 't': return deformatTime(shown);
    case 'p':
    case 'k': return deformatPattern(shown);
    case 'e': {
      std::string t(trim(shown));
      if (t.empty()) return "0";
      auto v = parseReal(t);
      return v ? realToChars(*v, std::chars_format::general, 15) : std::string();
    }
    default: return std::string(shown);
  }
}

// ---------------------------------------------------------------------------------------------
// Cached pictures by text

namespace {
// is_transparent together with std::equal_to<> lets find take a string_view without building a
// std::string for each lookup.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
}  // namespace

// Caches per thread, so no locking is needed. Entries are not erased and each Picture sits behind
// a unique_ptr, so a reference to a cached one holds until the thread ends. One from the ring
// holds only until the eighth such picture after it is made, so callers should use it at once.
const Picture& picture(std::string_view text) {
  thread_local std::unordered_map<std::string, std::unique_ptr<Picture>, TextHash, std::equal_to<>> cache;
  thread_local std::string_view lastText;
  thread_local const Picture* last = nullptr;
  if (last && lastText == text) return *last;
  auto it = cache.find(text);
  if (it == cache.end()) {
    if (cache.size() >= 4096) {
      // Pictures built at run time beyond the cache's bound live in a small ring instead.
      thread_local std::unique_ptr<Picture> ring[8];
      thread_local unsigned next = 0;
      auto& slot = ring[next++ % 8];
      slot = std::make_unique<Picture>(text);
      last = nullptr;
      return *slot;
    }
    // The Picture is built before the insertion, so a bad text throws and leaves no entry behind.
    it = cache.emplace(std::string(text), std::make_unique<Picture>(text)).first;
  }
  last = it->second.get();
  lastText = it->first;
  return *last;
}

// The picture is parsed at its first use, so a malformed text throws std::invalid_argument here
// and not earlier.
std::string format(const Decimal& v, std::string_view pic) { return picture(pic).format(v); }
std::string format(long long v, std::string_view pic) { return picture(pic).format(v); }
std::string format(double v, std::string_view pic) { return picture(pic).format(v); }
std::string format(std::string_view v, std::string_view pic) { return picture(pic).format(v); }
std::string deformat(std::string_view shown, std::string_view pic) { return picture(pic).deformat(shown); }

}  // namespace rt
