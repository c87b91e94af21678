// Use-variables: a control shows a variable through a picture and writes the accepted text back.
#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>

#include "rt/decimal.h"
#include "rt/picture.h"
#include "rt/text.h"

namespace ui {

// Values shown through pictures, as the runtime formats and reads them back (rt/picture.h).
using rt::formatPicture;
using rt::deformatPicture;

// Why a shown text is refused by the picture ("Only a number can be typed here.", "This is not a
// date. Type a date such as 3/15/2024.", "The text is longer than the 30 characters this field
// holds." ...); empty when the picture takes it.
std::string refusalOf(const std::string& shown, const std::string& picture);

// How many characters wide an entry of that picture is made: the picture's width, at least 3 and
// at most 60 (a long text scrolls within its box); 0 without a picture or with one that cannot be
// read.  digits: the picture shows numbers, dates or times, whose characters are drawn wider.
int entryChars(const std::string& picture, bool* digits = nullptr);

// A binding: the text to show, and a setter that answers false when the text is refused.
struct Use {
  std::function<std::string()> get;
  std::function<bool(const std::string&)> set;
  std::string picture;
  explicit operator bool() const { return bool(get); }
};

inline Use use(std::string& v, std::string pic = "@s255") {
  return {[&v, pic] { return formatPicture(v, pic); },
          [&v, pic](const std::string& t) { std::string p; if (!deformatPicture(t, pic, p)) return false; v = p; return true; },
          pic};
}

template <class T>
  requires(std::is_arithmetic_v<T>)
Use use(T& v, std::string pic = "@n-14") {
  return {[&v, pic] {
            if constexpr (std::is_floating_point_v<T>) return formatPicture(rt::Decimal::fromDouble(double(v), 10).toPlainString(), pic);
            else return formatPicture(std::to_string(v), pic);
          },
          [&v, pic](const std::string& t) {
            std::string p;
            if (!deformatPicture(t, pic, p)) return false;
            try {
              if constexpr (std::is_floating_point_v<T>) {
                const auto r = rt::parseReal(p.empty() ? "0" : p);  // never the C library's locale
                if (!r) return false;
                v = T(*r);
              }
              else if constexpr (std::is_same_v<T, bool>) v = p != "" && p != "0";
              else {
                // a number the variable cannot hold is refused, never stored wrapped or cut
                const std::string digits = p.empty() ? "0" : p;
                size_t used = 0;
                const long long n = std::stoll(digits, &used);
                if (used != digits.size() || n < (long long)(std::numeric_limits<T>::min()) ||
                    (n > 0 && (unsigned long long)n > (unsigned long long)(std::numeric_limits<T>::max())))
                  return false;
                v = T(n);
              }
            } catch (...) { return false; }
            return true;
          },
          pic};
}

inline Use use(rt::Decimal& v, std::string pic = "@n-21.2") {
  return {[&v, pic] { return formatPicture(v.toPlainString(), pic); },
          [&v, pic](const std::string& t) {
            std::string p;
            if (!deformatPicture(t, pic, p)) return false;
            auto d = rt::Decimal::parse(p.empty() ? "0" : p);
            if (!d) return false;
            v = *d;
            return true;
          },
          pic};
}

// Fixed texts: "@sN" by default.
template <std::size_t N>
Use use(rt::String<N>& v, std::string pic = "@s" + std::to_string(N)) {
  return {[&v, pic] { return formatPicture(v.str(), pic); },
          [&v, pic](const std::string& t) { std::string p; if (!deformatPicture(t, pic, p)) return false; v = p; return true; },
          pic};
}

// Decimal fields of fixed precision: a value too wide for the field is refused.
template <int D, int P>
Use use(rt::Dec<D, P>& v, std::string pic = "@n-" + std::to_string(D + (D - P - 1) / 3 + (P ? 2 : 1)) + "." + std::to_string(P)) {
  return {[&v, pic] { return formatPicture(v.value().toPlainString(), pic); },
          [&v, pic](const std::string& t) {
            std::string p;
            if (!deformatPicture(t, pic, p)) return false;
            auto d = rt::Decimal::parse(p.empty() ? "0" : p);
            if (!d) return false;
            try { v = *d; } catch (const rt::DecimalOverflow&) { return false; }
            return true;
          },
          pic};
}

// Any other kind of variable: give the two conversions.
inline Use use(std::function<std::string()> get, std::function<bool(const std::string&)> set) {
  return {std::move(get), std::move(set), {}};
}

}  // namespace ui
