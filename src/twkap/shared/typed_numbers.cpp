#include "twkap/shared/typed_numbers.h"

#include <algorithm>

namespace twkap {

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }
bool numberMark(char c) { return digit(c) || c == '+' || c == '-' || c == '#' || c == ',' || c == '.' || c == ' '; }

// A text only of digits and number marks, or one with a single exponent letter between digits.
bool writtenAsNumber(std::string_view t) {
  if (!std::any_of(t.begin(), t.end(), digit)) return false;
  const auto letter = t.find_first_of("eE");
  if (letter == std::string_view::npos) return std::all_of(t.begin(), t.end(), numberMark);
  if (t.find_first_of("eE", letter + 1) != std::string_view::npos) return false;
  const std::string_view before = t.substr(0, letter), after = t.substr(letter + 1);
  return std::any_of(before.begin(), before.end(), digit) && std::any_of(after.begin(), after.end(), digit) &&
         std::all_of(before.begin(), before.end(), numberMark) && std::all_of(after.begin(), after.end(), numberMark);
}

// The digits of a whole number written with an optional "#" and "+" in front, grouping commas between
// groups of three digits and an optional point followed by zeros only; "" when it is not one.
std::string wholeNumber(std::string_view t) {
  if (!t.empty() && t.front() == '#') t.remove_prefix(1);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (const auto point = t.find('.'); point != std::string_view::npos) {
    const std::string_view places = t.substr(point + 1);
    if (!std::all_of(places.begin(), places.end(), [](char c) { return c == '0'; })) return {};
    t = t.substr(0, point);
  }
  if (t.empty()) return {};
  std::string digits;
  const bool grouped = t.find(',') != std::string_view::npos;
  std::size_t run = 0, groups = 0;
  for (char c : t) {
    if (digit(c)) {
      digits += c;
      ++run;
    } else if (c == ',' && grouped && run > 0 && (groups == 0 ? run <= 3 : run == 3)) {
      run = 0;
      ++groups;
    } else {
      return {};
    }
  }
  if (grouped && run != 3) return {};
  const auto lead = digits.find_first_not_of('0');
  return lead == std::string::npos ? "0" : digits.substr(lead);
}

// Whether the text holds a decimal digit of another script than ASCII (the fullwidth "１", an
// Arabic-Indic or a Devanagari digit ...): read as UTF-8; a byte that starts no character counts as
// none.
bool otherDigit(std::string_view t) {
  // the zero of each run of ten decimal digits outside ASCII
  static constexpr char32_t zeros[] = {
      0x660,   0x6f0,   0x7c0,   0x966,   0x9e6,   0xa66,   0xae6,   0xb66,   0xbe6,   0xc66,   0xce6,   0xd66,   0xde6,
      0xe50,   0xed0,   0xf20,   0x1040,  0x1090,  0x17e0,  0x1810,  0x1946,  0x19d0,  0x1a80,  0x1a90,  0x1b50,  0x1bb0,
      0x1c40,  0x1c50,  0xa620,  0xa8d0,  0xa900,  0xa9d0,  0xa9f0,  0xaa50,  0xabf0,  0xff10,  0x104a0, 0x10d30, 0x11066,
      0x110f0, 0x11136, 0x111d0, 0x112f0, 0x11450, 0x114d0, 0x11650, 0x116c0, 0x11730, 0x118e0, 0x11950, 0x11c50, 0x11d50,
      0x11da0, 0x16a60, 0x16ac0, 0x16b50, 0x1d7ce, 0x1d7d8, 0x1d7e2, 0x1d7ec, 0x1d7f6, 0x1e140, 0x1e2f0, 0x1e950, 0x1fbf0};
  for (std::size_t i = 0; i < t.size();) {
    const auto b = static_cast<unsigned char>(t[i]);
    const std::size_t n = b < 0x80 ? 1 : (b & 0xe0) == 0xc0 ? 2 : (b & 0xf0) == 0xe0 ? 3 : (b & 0xf8) == 0xf0 ? 4 : 1;
    if (n == 1 || i + n > t.size()) {
      ++i;
      continue;
    }
    char32_t c = n == 2 ? b & 0x1f : n == 3 ? b & 0x0f : b & 0x07;
    bool whole = true;
    for (std::size_t k = 1; k < n; ++k) {
      const auto f = static_cast<unsigned char>(t[i + k]);
      if ((f & 0xc0) != 0x80) whole = false;
      c = (c << 6) | (f & 0x3f);
    }
    if (!whole) {
      ++i;
      continue;
    }
    for (char32_t z : zeros)
      if (c >= z && c < z + 10) return true;
    i += n;
  }
  return false;
}

}  // namespace

TypedNumber readDocumentNumber(std::string_view typed, std::string_view what) {
  TypedNumber out;
  const auto first = typed.find_first_not_of(' '), last = typed.find_last_not_of(' ');
  if (first == std::string_view::npos) return out;
  const std::string_view t = typed.substr(first, last - first + 1);
  out.text = std::string(t);
  // digits of another script are not read as a number here, nor kept as a text beside the number
  // they look like: refused, as a number written with marks that make no one number is
  if (otherDigit(t)) {
    out.problem = std::string(what) + " \"" + out.text + "\" is not one number: type it in digits only.";
    return out;
  }
  if (!writtenAsNumber(t)) return out;
  if (std::string n = wholeNumber(t); !n.empty()) {
    out.text = std::move(n);
    return out;
  }
  out.problem = std::string(what) + " \"" + out.text + "\" is not one number: type it in digits only.";
  return out;
}

}  // namespace twkap
