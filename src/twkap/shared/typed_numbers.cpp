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

}  // namespace

TypedNumber readDocumentNumber(std::string_view typed, std::string_view what) {
  TypedNumber out;
  const auto first = typed.find_first_not_of(' '), last = typed.find_last_not_of(' ');
  if (first == std::string_view::npos) return out;
  const std::string_view t = typed.substr(first, last - first + 1);
  out.text = std::string(t);
  if (!writtenAsNumber(t)) return out;
  if (std::string n = wholeNumber(t); !n.empty()) {
    out.text = std::move(n);
    return out;
  }
  out.problem = std::string(what) + " \"" + out.text + "\" is not one number: type it in digits only.";
  return out;
}

}  // namespace twkap
