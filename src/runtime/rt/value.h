// A value of the expression evaluator: text, exact decimal, integer or real, with the runtime's
// conversions between them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "rt/decimal.h"
#include "rt/text.h"

namespace rt {

class Value {
 public:
  enum class Kind { Text, Decimal, Integer, Real };

  Value() = default;  // empty text
  Value(std::string v) : v_(std::move(v)) {}
  Value(std::string_view v) : v_(std::string(v)) {}
  Value(const char* v) : v_(std::string(v)) {}
  template <std::size_t N>
  Value(const String<N>& v) : v_(v.str()) {}
  Value(const Decimal& v) : v_(v) {}
  template <int D, int P>
  Value(const Dec<D, P>& v) : v_(v.value()) {}
  Value(double v) : v_(v) {}
  Value(float v) : v_(double(v)) {}
  Value(bool v) : v_(static_cast<long long>(v)) {}
  template <class I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>, int> = 0>
  Value(I v) : v_(static_cast<long long>(v)) {
    if constexpr (std::is_unsigned_v<I> && sizeof(I) >= sizeof(long long))
      if (v > static_cast<unsigned long long>(INT64_MAX)) v_ = Decimal(static_cast<unsigned long long>(v));
  }

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool isText() const { return kind() == Kind::Text; }
  bool isNumber() const { return !isText(); }

  // The text itself; only for text values.
  const std::string& text() const { return std::get<std::string>(v_); }
  std::string& text() { return std::get<std::string>(v_); }

  // Conversions as the runtime makes them. A number as text has no exponent and no trailing
  // zero places ("10.5", "-3"; reals to 15 significant digits). Text that is not a number
  // ("abc", blank) converts to 0.
  std::string toText() const;
  Decimal toDecimal() const;
  long long toInteger() const;  // towards zero; clamps at the limits of 64 bits
  double toReal() const;
  // A text reads as a number ("  -12.50 ").
  bool isNumericText() const;
  // In a condition: a number is true when not zero, a text when not blank.
  bool truth() const;

  // The number a text holds, as an integer when it has no places and fits, else as a decimal;
  // numbers stay as they are; text that is no number gives integer 0.
  Value toNumber() const;

  friend bool operator==(const Value& a, const Value& b) { return compare(a, b) == 0; }
  // The runtime's comparison: two numbers compare as numbers; two texts as texts (trailing blanks
  // do not count; case does); a number and a text as numbers when the text is a number or blank
  // (a blank counts as 0), else as texts.
  friend int compare(const Value& a, const Value& b);

 private:
  std::variant<std::string, Decimal, long long, double> v_;
};

// The text of a real as the runtime shows it: up to 15 significant digits, no exponent.
std::string realToText(double v);

}  // namespace rt
