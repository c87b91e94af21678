// String functions.
#include "rt/text.h"

#include <algorithm>
#include <vector>

namespace rt {
namespace {

// Length in bytes of the UTF-8 character that starts at s[i]; 1 for an invalid byte.
std::size_t charLen(std::string_view s, std::size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  if (i + n > s.size()) return 1;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
  return n;
}

bool isAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Byte offsets of every character plus the end, for positional work on non-ASCII text.
std::vector<std::size_t> offsets(std::string_view s) {
  std::vector<std::size_t> o;
  o.reserve(s.size() + 1);
  for (std::size_t i = 0; i < s.size(); i += charLen(s, i)) o.push_back(i);
  o.push_back(s.size());
  return o;
}

// Code point of the character at s[i] (its byte value for an invalid byte).
char32_t decode(std::string_view s, std::size_t i, std::size_t n) {
  auto b = [&](std::size_t k) { return char32_t(static_cast<unsigned char>(s[i + k])); };
  switch (n) {
    case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    case 4: return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    default: return b(0);
  }
}

void encode(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// Unicode of the Windows-1252 codes 0x80..0x9F (0 where the code page has no character).
constexpr char32_t kCp1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

template <class Map>
std::string mapCase(std::string_view s, Map map) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    std::size_t n = charLen(s, i);
    if (n == 1) {
      out += char(map(char32_t(static_cast<unsigned char>(s[i]))));
    } else {
      char32_t c = decode(s, i, n);
      if (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7)
        encode(out, map(c));
      else
        out.append(s.substr(i, n));
    }
    i += n;
  }
  return out;
}

}  // namespace

std::size_t charCount(std::string_view s) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < s.size(); i += charLen(s, i)) ++count;
  return count;
}

std::string cutChars(std::string_view s, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t k = 0; k < n && i < s.size(); ++k) i += charLen(s, i);
  return std::string(s.substr(0, i));
}

std::strong_ordering compareText(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) <=> static_cast<unsigned char>(b[i]);
  // The longer one goes on against blanks.
  for (char c : a.substr(n))
    if (c != ' ') return static_cast<unsigned char>(c) <=> static_cast<unsigned char>(' ');
  for (char c : b.substr(n))
    if (c != ' ') return static_cast<unsigned char>(' ') <=> static_cast<unsigned char>(c);
  return std::strong_ordering::equal;
}

std::string clip(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

namespace {

struct UpperChar {
  char32_t operator()(char32_t c) const {
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c >= 0xE0 && c <= 0xFE) return c - 32;
    return c;
  }
};

struct LowerChar {
  char32_t operator()(char32_t c) const {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE) return c + 32;
    return c;
  }
};

// The same mapping in the text's own storage: single bytes in place, and the rest through
// mapCase only when a character of more bytes is met.
template <class Map>
void mapCaseInPlace(std::string& s, Map map) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      s = s.substr(0, i) + mapCase(std::string_view(s).substr(i), map);
      return;
    }
    s[i] = char(map(char32_t(c)));
  }
}

// compareText(map(s), t) == 0, without building map(s) while s is plain ASCII.
template <class Map>
bool sameMapped(std::string_view s, std::string_view t, Map map) {
  const std::size_t n = std::min(s.size(), t.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) return compareText(mapCase(s, map), t) == 0;
    if (char(map(char32_t(c))) != t[i]) return false;
  }
  for (char c : s.substr(n))
    if (c != ' ') return false;  // (a blank maps to itself)
  for (char c : t.substr(n))
    if (c != ' ') return false;
  return true;
}

}  // namespace

bool sameTextUpper(std::string_view s, std::string_view t) { return sameMapped(s, t, UpperChar{}); }
bool sameTextLower(std::string_view s, std::string_view t) { return sameMapped(s, t, LowerChar{}); }

std::string upper(std::string_view s) { return mapCase(s, UpperChar{}); }
std::string lower(std::string_view s) { return mapCase(s, LowerChar{}); }
void upperInPlace(std::string& s) { mapCaseInPlace(s, UpperChar{}); }
void lowerInPlace(std::string& s) { mapCaseInPlace(s, LowerChar{}); }

bool sameNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && (a == b || upper(a) == upper(b));
}

std::string foldKey(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  std::string u = upper(s);
  // Base letters of U+00C0..U+00DE (upper case after upper()); U+00D7 is the multiplication sign.
  static const char* const base[] = {"A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I", "I",
                                     "D", "N", "O", "O", "O", "O", "O", nullptr, "O", "U", "U", "U", "U", "Y", "TH"};
  std::string primary;
  bool plain = true;
  for (std::size_t i = 0; i < u.size();) {
    std::size_t n = charLen(u, i);
    char32_t c = n == 1 ? char32_t(static_cast<unsigned char>(u[i])) : decode(u, i, n);
    const char* b = nullptr;
    if (n > 1 && c >= 0xC0 && c <= 0xDE) b = base[c - 0xC0];
    else if (n > 1 && c == 0xDF) b = "SS";
    else if (n > 1 && c == 0xFF) b = "Y";
    if (b) {
      primary += b;
      plain = false;
    } else {
      primary.append(u, i, n);
    }
    i += n;
  }
  if (plain) return u;
  return primary + '\x01' + u;   // the base letters order; the accents break ties
}

std::string sub(std::string_view s, long start, long length) {
  if (length <= 0 || start == 0) return {};
  if (isAscii(s)) {
    long size = long(s.size());
    long from = start < 0 ? size + start : start - 1;
    if (from < 0 || from >= size) return {};
    return std::string(s.substr(std::size_t(from), std::size_t(std::min(length, size - from))));
  }
  auto o = offsets(s);
  long count = long(o.size()) - 1;
  long from = start < 0 ? count + start : start - 1;
  if (from < 0 || from >= count) return {};
  long to = length >= count - from ? count : from + length;
  return std::string(s.substr(o[from], o[to] - o[from]));
}

long instring(std::string_view needle, std::string_view hay, long step, long start) {
  if (needle.empty() || step == 0) return 0;
  const bool ascii = isAscii(hay);
  std::vector<std::size_t> o;
  if (!ascii) o = offsets(hay);
  const long count = ascii ? long(hay.size()) : long(o.size()) - 1;
  auto at = [&](long pos) {  // pos is 1-based
    std::size_t b = ascii ? std::size_t(pos - 1) : o[std::size_t(pos - 1)];
    return hay.compare(b, needle.size(), needle) == 0 && b + needle.size() <= hay.size();
  };
  // A step wider than the text visits one position only; clamping keeps pos + step in range.
  const long width = step < 0 ? (step < -count ? count + 1 : -step) : std::min(step, count + 1);
  if (step > 0) {
    for (long pos = std::max(1L, start); pos <= count; pos += width)
      if (at(pos)) return (pos - 1) / width + 1;
  } else {
    for (long pos = (start <= 0 || start > count) ? count : start; pos >= 1; pos -= width)
      if (at(pos)) return (pos - 1) / width + 1;
  }
  return 0;
}

std::string left(std::string_view s, long width) {
  long w = width < 0 ? long(charCount(s)) : width;
  std::size_t first = s.find_first_not_of(' ');
  std::string body = first == std::string_view::npos ? std::string() : clip(s.substr(first));
  long n = long(charCount(body));
  if (n >= w) return cutChars(body, std::size_t(w));
  return body + std::string(std::size_t(w - n), ' ');
}

std::string right(std::string_view s, long width) {
  long w = width < 0 ? long(charCount(s)) : width;
  std::size_t first = s.find_first_not_of(' ');
  std::string body = first == std::string_view::npos ? std::string() : clip(s.substr(first));
  long n = long(charCount(body));
  if (n >= w) return cutChars(body, std::size_t(w));
  return std::string(std::size_t(w - n), ' ') + body;
}

std::string center(std::string_view s, long width) {
  long w = width < 0 ? long(charCount(s)) : width;
  std::size_t first = s.find_first_not_of(' ');
  std::string body = first == std::string_view::npos ? std::string() : clip(s.substr(first));
  long n = long(charCount(body));
  if (n >= w) return cutChars(body, std::size_t(w));
  long before = (w - n) / 2;
  return std::string(std::size_t(before), ' ') + body + std::string(std::size_t(w - n - before), ' ');
}

std::string all(std::string_view s, long length) {
  if (s.empty() || length <= 0) return {};
  const std::size_t n = charCount(s);
  const std::size_t whole = std::size_t(length) / n;
  std::string out;
  out.reserve(whole * s.size() + s.size());
  for (std::size_t i = 0; i < whole; ++i) out += s;
  out += cutChars(s, std::size_t(length) - whole * n);
  return out;
}

std::string space(long n) { return n > 0 ? std::string(std::size_t(n), ' ') : std::string(); }

bool numeric(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) s.remove_prefix(1);
  bool digit = false, point = false;
  for (char c : s) {
    if (c >= '0' && c <= '9')
      digit = true;
    else if (c == '.' && !point)
      point = true;
    else
      return false;
  }
  return digit;
}

long len(std::string_view s) { return long(charCount(s)); }

long inlist(std::string_view value, std::initializer_list<std::string_view> list) {
  long i = 1;
  for (auto item : list) {
    if (sameText(value, item)) return i;
    ++i;
  }
  return 0;
}

long val(std::string_view s) {
  if (s.empty()) return 0;
  std::size_t n = charLen(s, 0);
  char32_t c = decode(s, 0, n);
  if (c >= 0x100)
    for (int k = 0; k < 32; ++k)
      if (kCp1252[k] == c) return 0x80 + k;
  return long(c);
}

std::string chr(long code) {
  std::string out;
  if (code < 0 || code > 0x10FFFF) return out;
  char32_t c = char32_t(code);
  if (c >= 0x80 && c < 0xA0 && kCp1252[c - 0x80]) c = kCp1252[c - 0x80];
  encode(out, c);
  return out;
}

}  // namespace rt
