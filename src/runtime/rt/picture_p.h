// Inside the display pictures: the small text helpers that the pictures of numbers and patterns
// (picture.cpp) and of dates and times (picture_dates.cpp) share.
#pragma once

#include <string>
#include <string_view>

#include "rt/text.h"

namespace rt::picture_text {

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
inline char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

inline std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

inline std::string padLeft(std::string s, int width) {
  int n = int(charCount(s));
  if (n < width) s.insert(0, std::size_t(width - n), ' ');
  return s;
}

}  // namespace rt::picture_text
