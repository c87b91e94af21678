// Fixed-length text and the string functions of the runtime.
//
// Text is UTF-8; lengths and positions count characters (an invalid byte counts as one character).
// Positions are 1-based.
#pragma once

#include <compare>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace rt {

std::size_t charCount(std::string_view utf8);
std::string cutChars(std::string_view utf8, std::size_t n);  // the first n characters
// Compares as the runtime compares texts: the shorter is read as if padded with blanks.
std::strong_ordering compareText(std::string_view a, std::string_view b);
inline bool sameText(std::string_view a, std::string_view b) { return compareText(a, b) == 0; }

template <std::size_t N>
class String {  // fixed text of N characters
  static_assert(N > 0, "a text holds at least one character");

 public:
  static constexpr std::size_t capacity = N;

  String() = default;
  String(std::string_view v) { *this = v; }
  String(const char* v) { *this = std::string_view(v); }
  String(const std::string& v) { *this = std::string_view(v); }

  // Cuts to N characters and drops trailing blanks.
  String& operator=(std::string_view v) {
    if (v.size() > N) v = v.substr(0, prefixBytes(v));
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
    value_.assign(v);
    return *this;
  }
  String& operator=(const char* v) { return *this = std::string_view(v); }
  String& operator=(const std::string& v) { return *this = std::string_view(v); }
  template <std::size_t M>
  String& operator=(const String<M>& o) {
    return *this = std::string_view(o.str());
  }

  const std::string& str() const { return value_; }  // without trailing blanks
  std::string padded() const { return value_ + std::string(N - charCount(value_), ' '); }
  operator std::string_view() const { return value_; }
  bool empty() const { return value_.empty(); }
  const char* c_str() const { return value_.c_str(); }

  template <std::size_t M>
  bool operator==(const String<M>& o) const {
    return value_ == o.str();
  }
  template <std::size_t M>
  std::strong_ordering operator<=>(const String<M>& o) const {
    return compareText(value_, o.str());
  }
  bool operator==(std::string_view o) const { return sameText(value_, o); }
  std::strong_ordering operator<=>(std::string_view o) const { return compareText(value_, o); }
  bool operator==(const char* o) const { return sameText(value_, o); }
  std::strong_ordering operator<=>(const char* o) const { return compareText(value_, o); }

 private:
  static std::size_t prefixBytes(std::string_view v) { return cutChars(v, N).size(); }
  std::string value_;
};

template <std::size_t N>
long len(const String<N>&) {
  return long(N);  // LEN of a fixed text is its declared length
}

std::string clip(std::string_view);                 // trailing blanks removed
std::string upper(std::string_view);                // ASCII and Latin-1 letters
std::string lower(std::string_view);
void upperInPlace(std::string&);                     // upper() in the text's own storage
void lowerInPlace(std::string&);
bool sameTextUpper(std::string_view s, std::string_view t);  // sameText(upper(s), t), without a copy
bool sameTextLower(std::string_view s, std::string_view t);
bool sameNoCase(std::string_view a, std::string_view b);  // equal but for case (ASCII and Latin-1 letters)
// The sort key of case-blind order, shared by queues, views and the store's case-blind keys: equal
// keys exactly when upper() of the clipped texts is equal; accented letters sort with their base
// letter ("École" between "Eagle" and "Edgar"), the accented form after the plain one.
// Keys compare byte by byte (std::string::compare), never blank-padded.
std::string foldKey(std::string_view);
// SUB: `length` characters from `start`; a negative start counts from the end (-1 = the last one).
std::string sub(std::string_view, long start, long length);
// INSTRING: looks for `needle` at positions start, start + step, ... and answers the step number of
// the first match ((position - 1) / step + 1; with step 1 the position), 0 when there is none.
// A negative step searches from `start` towards the beginning (start 0 = from the end).
long instring(std::string_view needle, std::string_view haystack, long step = 1, long start = 1);
// Justification within `width` characters (default: the text's own length); leading and trailing
// blanks are moved, never dropped from the width.
std::string left(std::string_view, long width = -1);
std::string right(std::string_view, long width = -1);
std::string center(std::string_view, long width = -1);
std::string all(std::string_view, long length = 255);  // the text repeated to `length` characters
std::string space(long n);
bool numeric(std::string_view);                         // a number as the runtime reads one
long len(std::string_view);                              // characters, trailing blanks included
long inlist(std::string_view value, std::initializer_list<std::string_view> list);  // 1-based, 0 = none
// VAL: the code of the first character (Windows-1252 codes for the typographic marks 0x80..0x9F);
// CHR: the character of a code, the inverse.
long val(std::string_view);
std::string chr(long code);

// CHOOSE(n, a, b, ...): the n-th value; out of range gives the last.
template <class T>
T choose(long n, std::initializer_list<T> values) {
  if (n < 1 || std::size_t(n) > values.size()) return *(values.end() - 1);
  return *(values.begin() + (n - 1));
}
inline std::string choose(long n, std::initializer_list<std::string_view> values) {
  return std::string(choose<std::string_view>(n, values));
}
template <class T>
T choose(bool condition, T whenTrue, T whenFalse) {
  return condition ? whenTrue : whenFalse;
}

}  // namespace rt
