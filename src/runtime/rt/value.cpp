/*
 * Converts expression values between their kinds and compares them. Text becomes a decimal through
 * one gate, which parses only what numeric() accepts, so conversions and comparison agree on which
 * texts are numbers. A comparison picks its path from the two kinds: two texts use the runtime's
 * text order, two numbers compare by value, and a mixed pair is settled by what the text holds.
 */
#include "rt/value.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace rt {
namespace {

// Empty text counts as blank too; a tab does not.
bool isBlank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

std::optional<Decimal> parseNumber(std::string_view s) {
  if (!numeric(s)) return std::nullopt;
  return Decimal::parse(s);
}

int sign3(std::strong_ordering o) { return o < 0 ? -1 : o > 0 ? 1 : 0; }

// A NaN is neither less nor greater, so it comes out equal to any number.
int compareReals(double a, double b) { return a < b ? -1 : a > b ? 1 : 0; }

// Two numbers: exact unless a real is involved.
int compareNumbers(const Value& a, const Value& b) {
  using K = Value::Kind;
  if (a.kind() == K::Integer && b.kind() == K::Integer) {
    long long x = a.toInteger(), y = b.toInteger();
    return x < y ? -1 : x > y ? 1 : 0;
  }
  // One real turns both sides into doubles, so integers beyond 2^53 may lose their last digits.
  // This path also avoids toDecimal(), which throws for reals of 1e36 and more.
  if (a.kind() == K::Real || b.kind() == K::Real) return compareReals(a.toReal(), b.toReal());
  return sign3(compare(a.toDecimal(), b.toDecimal()));
}

}  // namespace

std::string realToText(double v) {
  if (std::isnan(v)) return "0";
  if (std::isinf(v)) v = v > 0 ? std::numeric_limits<double>::max() : -std::numeric_limits<double>::max();
  if (v == 0) return "0";
  int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(v))));
  // Leaves 15 significant digits: 123.456 has magnitude 2 and gets 12 places.
  int places = 14 - magnitude;
  if (places < 0) places = 0;
  if (places > Decimal::kMaxScale) places = Decimal::kMaxScale;
  if (magnitude < 36) {
    try {
      return Decimal::fromDouble(v, places).toPlainString();
    } catch (const std::exception&) {
    }
  }
  // Reached from magnitude 36 up, or when the decimal could not be made.
  return realToChars(v, std::chars_format::fixed, 0);
}

std::string Value::toText() const {
  switch (kind()) {
    case Kind::Text: return std::get<std::string>(v_);
    case Kind::Decimal: return std::get<Decimal>(v_).toPlainString();
    case Kind::Integer: return std::to_string(std::get<long long>(v_));
    case Kind::Real: return realToText(std::get<double>(v_));
  }
  return {};
}

Decimal Value::toDecimal() const {
  switch (kind()) {
    case Kind::Text: return parseNumber(text()).value_or(Decimal());
    case Kind::Decimal: return std::get<Decimal>(v_);
    case Kind::Integer: return Decimal(std::get<long long>(v_));
    case Kind::Real: {
      double d = std::get<double>(v_);
      if (!std::isfinite(d) || std::fabs(d) >= 1e36) throw DecimalOverflow("real too large for a decimal");
      // Zero is set apart because log10(0) is minus infinity, which has no int value.
      int magnitude = d == 0 ? 0 : static_cast<int>(std::floor(std::log10(std::fabs(d))));
      int places = std::clamp(14 - magnitude, 0, Decimal::kMaxScale);
      return Decimal::fromDouble(d, places).normalized();
    }
  }
  return {};
}

long long Value::toInteger() const {
  switch (kind()) {
    case Kind::Integer: return std::get<long long>(v_);
    case Kind::Real: {
      double d = std::trunc(std::get<double>(v_));
      if (std::isnan(d)) return 0;
      // The bounds lie just inside 2^63 (about 9.223e18), because casting a double outside the
      // range of long long is undefined.
      if (d >= 9.2e18) return std::numeric_limits<long long>::max();
      if (d <= -9.2e18) return std::numeric_limits<long long>::min();
      return static_cast<long long>(d);
    }
    default: {
      Decimal t = toDecimal().truncated(0);
      try {
        return t.toLongLong();
      } catch (const DecimalOverflow&) {
        return t.sign() < 0 ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
      }
    }
  }
}

double Value::toReal() const {
  switch (kind()) {
    case Kind::Real: return std::get<double>(v_);
    case Kind::Integer: return static_cast<double>(std::get<long long>(v_));
    default: return toDecimal().toDouble();
  }
}

bool Value::isNumericText() const { return isText() && numeric(text()); }

bool Value::truth() const {
  switch (kind()) {
    // Only blankness counts, so the text "0" is true although the number 0 is false.
    case Kind::Text: return !isBlank(text());
    case Kind::Decimal: return !std::get<Decimal>(v_).isZero();
    case Kind::Integer: return std::get<long long>(v_) != 0;
    case Kind::Real: return std::get<double>(v_) != 0;
  }
  return false;
}

Value Value::toNumber() const {
  if (!isText()) return *this;
  std::optional<Decimal> d = parseNumber(text());
  if (!d) return Value(0LL);
  // "5.00" has scale 2 but normalizes to scale 0, so it becomes integer 5; "12.50" stays a
  // decimal, as does a whole number too large for 64 bits.
  if (d->scale() == 0 || d->normalized().scale() == 0) {
    try {
      return Value(d->toLongLong());
    } catch (const DecimalOverflow&) {
    }
  }
  return Value(*d);
}

int compare(const Value& a, const Value& b) {
  const bool ta = a.isText(), tb = b.isText();
  if (ta && tb) return sign3(compareText(a.text(), b.text()));
  if (!ta && !tb) return compareNumbers(a, b);
  const Value& text = ta ? a : b;
  const Value& number = ta ? b : a;
  int c;
  // Tested first, since blank text is not numeric and would otherwise be compared as text with
  // "0".
  if (isBlank(text.text()))
    c = compareNumbers(number, Value(0LL));
  else if (text.isNumericText())
    c = compareNumbers(number, text.toNumber());
  else
    c = sign3(compareText(number.toText(), text.text()));
  // c was worked out as number against text, so it is negated when the text is on the left: "7"
  // against 10 gives c = 1 and returns -1.
  return ta ? -c : c;
}

}  // namespace rt
