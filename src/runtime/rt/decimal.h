// Exact fixed-point decimals.
//
// `Decimal` is a free-scale exact value (mantissa * 10^-scale); `Dec<Digits, Places>` is a field of
// fixed precision as record files and procedures declare them (DECIMAL(15,2) is `Dec<15, 2>`).
// Arithmetic never wraps: a result that cannot be held throws `DecimalOverflow`.
#pragma once

#include <charconv>
#include <compare>
#include <concepts>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rt {

struct DecimalOverflow : std::overflow_error {
  using overflow_error::overflow_error;
};

class Decimal {
 public:
  using Int = __int128;
  static constexpr int kMaxScale = 30;
  static constexpr int kDivisionPlaces = 15;  // a quotient keeps at least this many places

  constexpr Decimal() = default;
  Decimal(int v) : m_(v) {}
  Decimal(long v) : m_(v) {}
  Decimal(long long v) : m_(v) {}
  Decimal(unsigned v) : m_(v) {}
  Decimal(unsigned long v) : m_(v) {}
  Decimal(unsigned long long v) : m_(v) {}
  Decimal(double) = delete;  // use fromDouble with an explicit scale

  static Decimal fromScaled(Int mantissa, int scale);  // throws std::invalid_argument for a bad scale
  // "-1234.56", "+7", ".5", "12." with optional blanks around; nullopt for anything else or too wide.
  static std::optional<Decimal> parse(std::string_view text);
  // The double's value to 15 significant digits, rounded half away from zero to `scale` places.
  static Decimal fromDouble(double v, int scale);

  Int mantissa() const { return m_; }
  int scale() const { return s_; }
  Int scaledTo(int scale) const;      // mantissa at that scale, rounded half away from zero
  Decimal rounded(int places) const;  // half away from zero; negative places round to tens, hundreds...
  Decimal truncated(int places = 0) const;  // towards zero
  Decimal normalized() const;               // trailing zero places removed
  Decimal abs() const { return m_ < 0 ? -*this : *this; }

  double toDouble() const;
  std::string toString() const;       // "-1234.56": all places of the scale, no exponent
  std::string toPlainString() const;  // "-1234.5": trailing zero places removed
  long long toLongLong() const;       // truncated towards zero; throws DecimalOverflow when too wide

  bool isZero() const { return m_ == 0; }
  int sign() const { return m_ < 0 ? -1 : m_ > 0 ? 1 : 0; }

  Decimal operator-() const;
  Decimal& operator+=(const Decimal& o);
  Decimal& operator-=(const Decimal& o);
  Decimal& operator*=(const Decimal& o);
  Decimal& operator/=(const Decimal& o);

  friend Decimal operator+(const Decimal& a, const Decimal& b);
  friend Decimal operator-(const Decimal& a, const Decimal& b);
  friend Decimal operator*(const Decimal& a, const Decimal& b);
  friend Decimal operator/(const Decimal& a, const Decimal& b);  // std::domain_error on /0
  friend std::strong_ordering compare(const Decimal& a, const Decimal& b);

 private:
  Int m_ = 0;
  int s_ = 0;
};

// Declared at namespace scope (not only as friends) so that `Dec` fields and integers convert to them.
Decimal operator+(const Decimal& a, const Decimal& b);
Decimal operator-(const Decimal& a, const Decimal& b);
Decimal operator*(const Decimal& a, const Decimal& b);
Decimal operator/(const Decimal& a, const Decimal& b);
std::strong_ordering compare(const Decimal& a, const Decimal& b);
inline std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) { return compare(a, b); }
inline bool operator==(const Decimal& a, const Decimal& b) { return compare(a, b) == 0; }

// ROUND(value, step): the nearest multiple of step, halves away from zero (step 0.01 = cents).
Decimal round(const Decimal& value, const Decimal& step);
// The same for floating-point values, worked on their 15-significant-digit decimal reading.
double round(double value, double step);
inline Decimal abs(const Decimal& v) { return v.abs(); }

// Floating-point values as text and back, the same under every locale: the C library's own
// conversions (printf, strtod) follow the locale the window library switches to at start, and
// would write and read "2,5" under a comma-decimal locale.
//   realToChars(v, general, 15) is "%.15g", (v, fixed, 4) "%.4f", (v, scientific, 2) "%.2e".
std::string realToChars(double v, std::chars_format form, int precision);
// The whole text (blanks around allowed) as a real: "[+-]digits[.digits][e[+-]digits]";
// nullopt for anything else, for a value out of range, or for "inf" and "nan".
std::optional<double> parseReal(std::string_view text);

// 10^n for n in 0..38.
Decimal::Int pow10(int n);

template <int Digits, int Places>
class Dec {
  static_assert(Digits >= 1 && Digits <= 31 && Places >= 0 && Places <= Digits, "bad decimal precision");

 public:
  static constexpr int digits = Digits, places = Places;

  Dec() = default;
  Dec(const Decimal& v) { *this = v; }
  template <std::integral T>
  Dec(T v) {
    *this = Decimal(v);
  }
  Dec(double) = delete;

  Dec& operator=(const Decimal& v) {
    raw_ = checked(v.scaledTo(Places));
    return *this;
  }
  template <std::integral T>
  Dec& operator=(T v) {
    return *this = Decimal(v);
  }
  Dec& operator=(double) = delete;

  operator Decimal() const { return value(); }
  Decimal value() const { return Decimal::fromScaled(raw_, Places); }
  Decimal::Int raw() const { return raw_; }
  static Dec fromRaw(Decimal::Int scaled) {
    Dec d;
    d.raw_ = checked(scaled);
    return d;
  }
  bool isZero() const { return raw_ == 0; }
  std::string toString() const { return value().toString(); }

  Dec& operator+=(const Decimal& v) { return *this = value() + v; }
  Dec& operator-=(const Decimal& v) { return *this = value() - v; }
  Dec& operator*=(const Decimal& v) { return *this = value() * v; }
  Dec& operator/=(const Decimal& v) { return *this = value() / v; }
  Decimal operator-() const { return -value(); }

 private:
  static Decimal::Int checked(Decimal::Int scaled) {
    static const Decimal::Int limit = pow10(Digits);
    if (scaled >= limit || scaled <= -limit)
      throw DecimalOverflow("value too wide for DECIMAL(" + std::to_string(Digits) + "," +
                            std::to_string(Places) + ")");
    return scaled;
  }
  Decimal::Int raw_ = 0;
};

}  // namespace rt
