// Display pictures: FORMAT and DEFORMAT.
//
// A picture is parsed once into a `Picture`; formatting through it does no parsing. The free
// functions taking the picture as text keep a per-thread cache of parsed pictures.
//
//   @n[currency][sign][fill]size[grouping][places][sign][currency][b]   numbers
//       currency "$" or ~text~; sign "-" or "(" in front, "-" or ")" behind; fill "0", "_" (blanks,
//       no grouping) or "*"; grouping "." "-" "_" (blank) after the size, "," by default, none with a
//       fill; places ".n", "'n" (decimal comma) or "vn" (no separator shown); "b" blank when zero.
//   @s n                                      texts of n characters
//   @d[0]n[separator][<|>range][b]            dates, n = 1..18
//   @t[0]n[separator][b]                      times, n = 1..8
//   @p...p[b]                                 digit patterns: "#" a digit, "<" a digit or a blank
//                                             for a leading zero, anything else as written
//   @k...k[b]                                 key-in patterns: "#" digit, "<" digit or blank,
//                                             "@" letter, "?" any character, "^" capital letter
//   @e[size].places[b]                        scientific notation
// The leading "@" is optional and the letters may be in either case. Every result is exactly
// width() characters wide (the long date @d18 and @d4 excepted); a value too wide for its picture
// shows as width() "#" characters.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

#include "rt/decimal.h"

namespace rt {

class Picture {
 public:
  explicit Picture(std::string_view text);  // throws std::invalid_argument for a bad picture

  std::string format(const Decimal&) const;
  std::string format(long long) const;
  std::string format(double) const;
  std::string format(std::string_view) const;
  template <std::integral T>
  std::string format(T v) const {
    return format(static_cast<long long>(v));
  }
  // DEFORMAT: the plain value as text ("-1234.56"; a day number for dates; a clock value for times;
  // the characters typed for patterns and texts). "0" for a blank number, date or time; "" for a
  // text that cannot be read with this picture.
  std::string deformat(std::string_view shown) const;

  char kind() const { return kind_; }  // 'n','s','d','t','p','k','e'
  int width() const { return width_; }
  int places() const { return places_; }  // decimal places of a number picture
  bool blankWhenZero() const { return blank_; }
  const std::string& text() const { return text_; }

 private:
  std::string formatNumber(bool negative, Decimal::Int scaledMagnitude) const;
  std::string formatDate(long long day) const;
  std::string formatTime(long long clock) const;
  std::string formatPattern(std::string_view value, bool digitsOnly) const;
  std::string formatScientific(double v) const;
  std::string overflow() const { return std::string(std::size_t(width_), '#'); }
  std::string blank() const { return std::string(std::size_t(width_), ' '); }
  std::string deformatNumber(std::string_view) const;
  std::string deformatDate(std::string_view) const;
  std::string deformatTime(std::string_view) const;
  std::string deformatPattern(std::string_view) const;

  std::string text_;
  char kind_ = 's';
  int width_ = 0;
  int places_ = 0;
  bool blank_ = false;
  // numbers
  std::string currencyBefore_, currencyAfter_;
  char signBefore_ = 0, signAfter_ = 0;  // '-', '(' / '-', ')'
  char fill_ = 0;                        // 0 = blanks in front, or '0', '_', '*'
  char grouping_ = ',';                  // 0 = none
  char decimal_ = '.';                   // 0 = implied
  // dates and times
  int code_ = 0;
  bool zeroFill_ = false;
  char separator_ = 0;  // 0 = the form's own
  char windowDirection_ = 0;
  int windowRange_ = 0;
  // patterns
  std::string pattern_;
};

std::string format(const Decimal&, std::string_view picture);
std::string format(long long, std::string_view picture);
std::string format(double, std::string_view picture);
std::string format(std::string_view, std::string_view picture);
template <std::integral T>
std::string format(T v, std::string_view picture) {
  return format(static_cast<long long>(v), picture);
}
std::string deformat(std::string_view shown, std::string_view picture);
// A value given in its plain form ("-1234.5", a day number, a text) as an entry or a list shows it
// through a picture ("@n-15.2", "@n$-15.2", "@n8", "@s50", "@d1", "@d2"): without the blanks that
// pad it to its width; no date or time shows nothing.  deformatPicture goes back and answers false
// for text the picture cannot take (letters in a number, a date that does not exist, a number too
// wide for the picture).
std::string formatPicture(const std::string& plain, const std::string& picture);
bool deformatPicture(const std::string& shown, const std::string& picture, std::string& plain);

// The parsed picture for a text, from the per-thread cache.
const Picture& picture(std::string_view text);

}  // namespace rt
