// Exact fixed-point decimals.
//
// Intermediate results are computed on 256-bit magnitudes so that aligning scales, multiplying and
// dividing never lose digits before the final rounding; only the stored result must fit 127 bits.
#include "rt/decimal.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

namespace rt {
namespace {

using U128 = unsigned __int128;

// A 256-bit unsigned magnitude, four 64-bit limbs, least significant first.
struct U256 {
  std::array<uint64_t, 4> w{};

  static U256 from(U128 v) {
    U256 r;
    r.w[0] = uint64_t(v);
    r.w[1] = uint64_t(v >> 64);
    return r;
  }
  bool isZero() const { return (w[0] | w[1] | w[2] | w[3]) == 0; }
  // The top bit of the low half must be clear too, so that the value fits a signed 128-bit integer
  // and can be negated.
  bool fits127() const { return w[2] == 0 && w[3] == 0 && (w[1] >> 63) == 0; }
  U128 low() const { return (U128(w[1]) << 64) | w[0]; }

  // A limb product plus the carry always fits 128 bits. The limbs are overwritten before an
  // overflow is known, so the value is useless after a throw; operator/ therefore reloads its
  // numerator before each try.
  void mulSmall(uint64_t m) {
    U128 carry = 0;
    for (auto& limb : w) {
      U128 p = U128(limb) * m + carry;
      limb = uint64_t(p);
      carry = p >> 64;
    }
    if (carry) throw DecimalOverflow("decimal intermediate overflow");
  }
  // Long division from the top limb down. The remainder carried along is below d, so each partial
  // quotient fits one limb; d must not be zero.
  uint64_t divSmall(uint64_t d) {  // returns the remainder
    U128 rem = 0;
    for (int i = 3; i >= 0; --i) {
      U128 cur = (rem << 64) | w[i];
      w[i] = uint64_t(cur / d);
      rem = cur % d;
    }
    return uint64_t(rem);
  }
  void addSmall(uint64_t v) {
    for (auto& limb : w) {
      uint64_t before = limb;
      limb += v;
      // A limb that did not wrap ends the carry; otherwise 1 goes on to the next limb.
      if (limb >= before) return;
      v = 1;
    }
    throw DecimalOverflow("decimal intermediate overflow");
  }
  bool bit(int i) const { return (w[i / 64] >> (i % 64)) & 1; }
  void setBit(int i) { w[i / 64] |= uint64_t(1) << (i % 64); }
  void shl1() {
    for (int i = 3; i > 0; --i) w[i] = (w[i] << 1) | (w[i - 1] >> 63);
    w[0] <<= 1;
  }
  friend auto operator<=>(const U256& a, const U256& b) {
    for (int i = 3; i >= 0; --i)
      if (a.w[i] != b.w[i]) return a.w[i] <=> b.w[i];
    return std::strong_ordering::equal;
  }
  friend bool operator==(const U256&, const U256&) = default;
  // Needs *this >= o, since a borrow out of the top limb is dropped. The callers compare first:
  // operator+ takes the smaller magnitude from the larger, and divRound subtracts only when the
  // remainder reaches the divisor.
  void sub(const U256& o) {
    uint64_t borrow = 0;
    for (int i = 0; i < 4; ++i) {
      uint64_t a = w[i], b = o.w[i];
      uint64_t d = a - b - borrow;
      borrow = (a < b || (a == b && borrow)) ? 1 : 0;
      w[i] = d;
    }
  }
  void add(const U256& o) {
    uint64_t carry = 0;
    for (int i = 0; i < 4; ++i) {
      U128 s = U128(w[i]) + o.w[i] + carry;
      w[i] = uint64_t(s);
      carry = uint64_t(s >> 64);
    }
    if (carry) throw DecimalOverflow("decimal intermediate overflow");
  }
};

// Adds up the four 64-bit partial products at their limb positions; both cross products start at
// limb 1. The product of two 128-bit values fits 256 bits, so no carry is lost past the last limb.
U256 mul128(U128 a, U128 b) {
  uint64_t a0 = uint64_t(a), a1 = uint64_t(a >> 64), b0 = uint64_t(b), b1 = uint64_t(b >> 64);
  U256 r;
  auto addAt = [&r](int pos, U128 v) {
    while (v && pos < 4) {
      U128 s = U128(r.w[pos]) + uint64_t(v);
      r.w[pos] = uint64_t(s);
      v = (v >> 64) + (s >> 64);
      ++pos;
    }
  };
  addAt(0, U128(a0) * b0);
  addAt(1, U128(a0) * b1);
  addAt(1, U128(a1) * b0);
  addAt(2, U128(a1) * b1);
  return r;
}

void mulPow10(U256& v, int n) {
  while (n > 0) {
    // 10^19 is the largest power of ten that fits 64 bits, so n = 25 is done as 10^19 and then
    // 10^6.
    int k = n > 19 ? 19 : n;
    v.mulSmall(uint64_t(pow10(k)));
    n -= k;
  }
}

// v / 10^n rounded half away from zero (on the magnitude).
void divPow10Round(U256& v, int n) {
  // Zero or negative n leaves the value as it is; fromWide relies on this when it has nothing to
  // drop.
  if (n <= 0) return;
  // All dropped digits but the highest are simply cut off, since that one alone decides the
  // rounding: 1499 with n = 3 becomes 14, whose last digit 4 rounds down to 1.
  while (n > 1) {
    int k = n - 1 > 19 ? 19 : n - 1;
    v.divSmall(uint64_t(pow10(k)));
    n -= k;
  }
  if (v.divSmall(10) >= 5) v.addSmall(1);
}

// num / den rounded half away from zero; den must not be zero.
U256 divRound(const U256& num, const U256& den) {
  U256 q, rem;
  // Binary long division, one quotient bit per step. The remainder stays below den, which must not
  // exceed 2^255, because shl1 loses a bit shifted out of the top.
  for (int i = 255; i >= 0; --i) {
    rem.shl1();
    if (num.bit(i)) rem.w[0] |= 1;
    if (rem >= den) {
      rem.sub(den);
      q.setBit(i);
    }
  }
  // Comparing twice the remainder with den finds the half without a fraction: 7 / 2 leaves 3 and
  // remainder 1, and 2 >= 2 rounds up to 4.
  U256 twice = rem;
  twice.shl1();
  if (twice >= den) q.addSmall(1);
  return q;
}

// Negates in unsigned arithmetic, which is defined even for the most negative value.
U128 magnitude(Decimal::Int v) { return v < 0 ? U128(0) - U128(v) : U128(v); }

// Builds a Decimal from a signed 256-bit magnitude, dropping places until it fits. The places
// dropped are rounded once, from the exact value: rounding one place at a time would round twice
// (1.45 -> 1.5 -> 2).
Decimal fromWide(bool negative, const U256& exact, int scale) {
  // Places beyond kMaxScale go at once, since fromScaled would refuse them; the loop then drops
  // further places only while the number is too wide.
  int drop = std::max(0, scale - Decimal::kMaxScale);
  U256 mag = exact;
  divPow10Round(mag, drop);
  while (!mag.fits127()) {
    // Only decimal places may be given up. Once none are left the whole part itself is too large,
    // and dropping more would change its size.
    if (drop == scale) throw DecimalOverflow("decimal overflow");
    mag = exact;
    divPow10Round(mag, ++drop);
  }
  Decimal::Int m = Decimal::Int(mag.low());
  return Decimal::fromScaled(negative ? -m : m, scale - drop);
}

// The most negative 128-bit value has no positive counterpart; results keep to |m| < 2^127.
constexpr Decimal::Int kMinInt = Decimal::Int(U128(1) << 127);

}  // namespace

Decimal::Int pow10(int n) {
  // Built once, on the first call. 10^38 is the largest power of ten a signed 128-bit integer
  // holds, hence 39 entries.
  static const auto table = [] {
    std::array<Decimal::Int, 39> t{};
    t[0] = 1;
    for (int i = 1; i < 39; ++i) t[i] = t[i - 1] * 10;
    return t;
  }();
  if (n < 0 || n > 38) throw std::out_of_range("pow10");
  return table[n];
}

// Checks the scale and mantissa for the functions that build a result through it. The scale is
// kept as given, so 150 at scale 2 stays 1.50 until normalized() is called.
Decimal Decimal::fromScaled(Int mantissa, int scale) {
  if (scale < 0 || scale > kMaxScale) throw std::invalid_argument("decimal scale out of range");
  if (mantissa == kMinInt) throw DecimalOverflow("decimal overflow");
  Decimal d;
  d.m_ = mantissa;
  d.s_ = scale;
  return d;
}

std::optional<Decimal> Decimal::parse(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  bool negative = false;
  if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  U256 mag;
  // `dropped` holds the first digit beyond kMaxScale, or -1 when there is none; later digits are
  // still checked to be digits but cannot affect the rounding.
  int scale = 0, digits = 0, dropped = -1;
  bool point = false;
  for (char c : t) {
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      if (point) {
        if (scale == kMaxScale) {  // places beyond the finest scale are dropped, rounded
          if (dropped < 0) dropped = c - '0';
          continue;
        }
        ++scale;
      }
      mag.mulSmall(10);
      mag.addSmall(uint64_t(c - '0'));
      ++digits;
      // 70 digits stay well within 256 bits, so overlong text ends here with nullopt and never
      // reaches the overflow exception of mulSmall. Leading zeros count as well.
      if (digits > 70) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  if (dropped >= 5) mag.addSmall(1);
  // Text without a digit, such as "", "-" or ".", is refused, while "5." and ".5" are accepted.
  if (digits == 0 || !mag.fits127()) return std::nullopt;
  Int m = Int(mag.low());
  return fromScaled(negative ? -m : m, scale);
}

std::string realToChars(double v, std::chars_format form, int precision) {
  char buf[400];  // the widest "%.0f" of a double is 309 digits
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, form, precision);
  // A finite value with too many places for the buffer gives an empty string.
  if (ec != std::errc()) return std::isfinite(v) ? std::string() : v < 0 ? "-inf" : "inf";
  return std::string(buf, end);
}

std::optional<double> parseReal(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  // std::from_chars does not accept a leading plus sign.
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  // Keeps out words such as "inf" and "nan", which std::from_chars would read as numbers; "-inf"
  // passes here and is caught by the isfinite test below.
  if (t.empty() || !(std::isdigit(static_cast<unsigned char>(t.front())) || t.front() == '.' || t.front() == '-'))
    return std::nullopt;
  double v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
  // The whole text must be used up, so "12abc" is refused rather than read as 12.
  if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Goes through 15 significant digits so that the binary error of a double does not reach the
// rounding: 1.005 is stored slightly low, but its text is 1.00500000000000, which at scale 2 gives
// 1.01.
Decimal Decimal::fromDouble(double v, int scale) {
  if (std::isnan(v)) throw std::domain_error("not a number");
  if (std::isinf(v)) throw DecimalOverflow("infinite value");
  if (scale < 0 || scale > kMaxScale) throw std::invalid_argument("decimal scale out of range");
  // d.dddddddddddddde±x: 15 significant digits
  std::string text = realToChars(v, std::chars_format::scientific, 14);
  const std::size_t e = text.find('e');
  int exponent = 0;
  // Steps over the plus sign, which std::from_chars refuses, but keeps a minus as part of the
  // exponent.
  std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
  text.resize(e);
  auto digits = parse(text);
  if (!digits) throw DecimalOverflow("value out of range");
  // digits has 14 places; the value is digits * 10^exponent.
  int s = 14 - exponent;
  U256 mag = U256::from(magnitude(digits->m_));
  // From 10^15 upward the 15 digits end left of the decimal point, so zeros are appended; a value
  // far too large throws DecimalOverflow here.
  if (s < 0) {
    mulPow10(mag, -s);
    s = 0;
  }
  if (s > scale) {
    divPow10Round(mag, s - scale);
  } else {
    mulPow10(mag, scale - s);
  }
  if (!mag.fits127()) throw DecimalOverflow("value out of range");
  Int m = Int(mag.low());
  return fromScaled(v < 0 ? -m : m, scale);
}

Decimal::Int Decimal::scaledTo(int scale) const {
  if (scale < 0 || scale > 38) throw std::invalid_argument("decimal scale out of range");
  U256 mag = U256::from(magnitude(m_));
  if (scale >= s_)
    mulPow10(mag, scale - s_);
  else
    divPow10Round(mag, s_ - scale);
  if (!mag.fits127()) throw DecimalOverflow("decimal overflow");
  Int m = Int(mag.low());
  return m_ < 0 ? -m : m;
}

Decimal Decimal::rounded(int places) const {
  // Rounding does not add places: 1.5 rounded to 2 places stays 1.5.
  if (places >= s_) return *this;
  if (places >= 0) return fromScaled(scaledTo(places), places);
  // Negative places round left of the decimal point: 1250 at -2 becomes 13 after the division and
  // 1300 after the multiplication, with no places left.
  U256 mag = U256::from(magnitude(m_));
  divPow10Round(mag, s_ - places);
  mulPow10(mag, -places);
  return fromWide(m_ < 0, mag, 0);
}

Decimal Decimal::truncated(int places) const {
  if (places >= s_) return *this;
  if (places < 0) places = 0;
  Int p = pow10(s_ - places);
  // Integer division cuts toward zero, so -1.29 to one place gives -1.2.
  return fromScaled(m_ / p, places);
}

Decimal Decimal::normalized() const {
  Decimal d = *this;
  // Stops at scale 0, so only zeros after the decimal point go: 2.50 becomes 2.5, 0.00 becomes 0,
  // and 100 stays 100.
  while (d.s_ > 0 && d.m_ % 10 == 0) {
    d.m_ /= 10;
    --d.s_;
  }
  return d;
}

double Decimal::toDouble() const {
  // A mantissa below 2^53 and powers of ten up to 10^22 are exact as doubles, so this single
  // division rounds only once. Other values go through their text, which is parsed to the nearest
  // double.
  if (s_ <= 22 && magnitude(m_) < (U128(1) << 53)) return double(int64_t(m_)) / double(pow10(s_));
  return parseReal(toString()).value_or(sign() < 0 ? -HUGE_VAL : HUGE_VAL);
}

std::string Decimal::toString() const {
  U128 mag = magnitude(m_);
  char buf[64];
  char* p = buf + sizeof buf;
  int n = 0;
  // Digits are written from the end backwards, at least one, and on until every place is filled: 5
  // at scale 3 gives ".005", and the line after the loop puts the 0 in front.
  do {
    *--p = char('0' + int(mag % 10));
    mag /= 10;
    if (++n == s_) *--p = '.';
  } while (mag != 0 || n < s_);
  if (s_ > 0 && *p == '.') *--p = '0';
  if (m_ < 0) *--p = '-';
  return std::string(p, buf + sizeof buf);
}

std::string Decimal::toPlainString() const { return normalized().toString(); }

long long Decimal::toLongLong() const {
  // Drops the fraction without rounding: -2.9 gives -2.
  Int t = m_ / pow10(s_);
  if (t > Int(INT64_MAX) || t < Int(INT64_MIN)) throw DecimalOverflow("value too wide for an integer");
  return static_cast<long long>(t);
}

Decimal Decimal::operator-() const {
  Decimal d = *this;
  if (m_ == kMinInt) throw DecimalOverflow("decimal overflow");
  d.m_ = -m_;
  return d;
}

// These four compute the full result before assigning it, so the left operand keeps its value when
// the operator throws.
Decimal& Decimal::operator+=(const Decimal& o) { return *this = *this + o; }
Decimal& Decimal::operator-=(const Decimal& o) { return *this = *this - o; }
Decimal& Decimal::operator*=(const Decimal& o) { return *this = *this * o; }
Decimal& Decimal::operator/=(const Decimal& o) { return *this = *this / o; }

Decimal operator+(const Decimal& a, const Decimal& b) {
  int scale = std::max(a.s_, b.s_);
  Decimal::Int r;
  // The common case of equal scales needs no wide arithmetic. A sum that overflows, or hits the
  // excluded most negative value, falls through to the 256-bit path, where fromWide may give up
  // places to fit.
  if (a.s_ == b.s_ && !__builtin_add_overflow(a.m_, b.m_, &r) && r != kMinInt) return Decimal::fromScaled(r, scale);
  U256 x = U256::from(magnitude(a.m_)), y = U256::from(magnitude(b.m_));
  mulPow10(x, scale - a.s_);
  mulPow10(y, scale - b.s_);
  bool xn = a.m_ < 0, yn = b.m_ < 0;
  if (xn == yn) {
    x.add(y);
    return fromWide(xn, x, scale);
  }
  // With opposite signs the smaller magnitude is taken from the larger, whose sign the result
  // gets; equal magnitudes give zero.
  if (x >= y) {
    x.sub(y);
    return fromWide(xn, x, scale);
  }
  y.sub(x);
  return fromWide(yn, y, scale);
}

Decimal operator-(const Decimal& a, const Decimal& b) { return a + (-b); }

Decimal operator*(const Decimal& a, const Decimal& b) {
  Decimal::Int r;
  // The places add up, so the product is exact before any rounding: 1.25 * 0.5 is 125 * 5 = 625 at
  // scale 3.
  int scale = a.s_ + b.s_;
  if (scale <= Decimal::kMaxScale && !__builtin_mul_overflow(a.m_, b.m_, &r) && r != kMinInt)
    return Decimal::fromScaled(r, scale);
  return fromWide((a.m_ < 0) != (b.m_ < 0), mul128(magnitude(a.m_), magnitude(b.m_)), scale);
}

Decimal operator/(const Decimal& a, const Decimal& b) {
  if (b.m_ == 0) throw std::domain_error("division by zero");
  // The quotient starts with at least kDivisionPlaces places, and with no fewer than either
  // operand has.
  int scale = std::max({Decimal::kDivisionPlaces, a.s_, b.s_});
  // a/b at `scale` = a.m * 10^(scale - a.s + b.s) / b.m. When that numerator passes 256 bits the
  // quotient (b.m < 2^127) cannot fit 127 bits at that scale anyway: work at fewer places.
  U256 num;
  for (;;) {
    num = U256::from(magnitude(a.m_));
    try {
      mulPow10(num, scale - a.s_ + b.s_);
      break;
    } catch (const DecimalOverflow&) {
      // Gives up when no places are left to trade, or when the numerator is no longer being
      // multiplied up, so that fewer places would not help.
      if (scale == 0 || scale - a.s_ + b.s_ <= 0) throw;
      --scale;
    }
  }
  // A quotient too wide for its places keeps fewer: it is divided again from the exact numerator
  // (by b.m * 10^drop), so that it is rounded once, not once per place dropped.
  const bool negative = (a.m_ < 0) != (b.m_ < 0);
  for (int drop = 0; drop <= scale; ++drop) {
    U256 den = U256::from(magnitude(b.m_));
    mulPow10(den, drop);
    U256 q = divRound(num, den);
    if (q.fits127()) {
      Decimal::Int m = Decimal::Int(q.low());
      return Decimal::fromScaled(negative ? -m : m, scale - drop);
    }
  }
  throw DecimalOverflow("decimal overflow");
}

std::strong_ordering compare(const Decimal& a, const Decimal& b) {
  if (a.s_ == b.s_) return a.m_ <=> b.m_;
  int sa = a.sign(), sb = b.sign();
  // Different signs settle the order at once; the magnitudes compared below are meaningful only
  // between values of the same sign.
  if (sa != sb) return sa <=> sb;
  int scale = std::max(a.s_, b.s_);
  U256 x = U256::from(magnitude(a.m_)), y = U256::from(magnitude(b.m_));
  // Brought to a common scale, 1.5 and 1.50 compare equal.
  mulPow10(x, scale - a.s_);
  mulPow10(y, scale - b.s_);
  // Of two negative values the one with the larger magnitude is the smaller, so the comparison is
  // turned around.
  return sa < 0 ? y <=> x : x <=> y;
}

// Rounds to the nearest multiple of step, halves away from zero: 7.30 with step 0.25 gives 73000 /
// 2500 = 29.2, so 29 steps, and 7.25. A zero step leaves the value alone.
Decimal round(const Decimal& value, const Decimal& step) {
  if (step.isZero()) return value;
  // The count of steps is rounded from the exact quotient: a quotient first rounded to its places
  // could round again (4.4999999999999999 / 3 would become 1.5 and then 2).
  U256 num = U256::from(magnitude(value.mantissa())), den = U256::from(magnitude(step.mantissa()));
  // Each mantissa is multiplied by the other's power of ten, which cancels both scales and leaves
  // a plain ratio of integers.
  mulPow10(num, step.scale());
  mulPow10(den, value.scale());
  U256 steps = divRound(num, den);
  if (!steps.fits127()) throw DecimalOverflow("decimal overflow");
  Decimal::Int n = Decimal::Int(steps.low());
  // The count is negative when the signs differ, so multiplying by the signed step gives back the
  // sign of the value, even for a negative step.
  return Decimal::fromScaled(value.sign() != step.sign() ? -n : n, 0) * step;
}

double round(double value, double step) {
  if (step == 0 || !std::isfinite(value) || !std::isfinite(step)) return value;
  try {
    // Working in decimal avoids binary error at the halves: 2.675 with step 0.01 gives 2.68,
    // although the double lies slightly below 2.675.
    return round(Decimal::fromDouble(value, 15), Decimal::fromDouble(step, 15)).toDouble();
  } catch (const DecimalOverflow&) {
    return std::round(value / step) * step;  // beyond decimal range: plain floating point
  }
}

}  // namespace rt
