// Amounts of money written out in English words, as printed on checks and lien releases.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#if __has_include("rt/decimal.h")
#include "rt/decimal.h"
#define TWKAP_HAVE_RT_DECIMAL 1
#endif

namespace twkap {

// " One" .. " Nine" for 1 to 9, empty for anything else.
std::string DigitWord(int64_t n);

// One group of three digit characters with its scale word (group 1 = units, 2 = thousands ...),
// left-justified so that the text ends in one blank; empty for "000".
std::string GroupInWords(std::string_view group, int groupNumber);

// The amount given as a scaled integer (mantissa / 10^places): whole units in words, "and", the
// cents over 100 and, with dollars set, " Dollars".  "One Thousand Two Hundred Thirty Four and
// 56/100 Dollars".  Negative amounts are written from their absolute value.
std::string AmountInWordsScaled(__int128 mantissa, int places, bool dollars);

#ifdef TWKAP_HAVE_RT_DECIMAL
// The amount as the check run and the releases pass it: a decimal field of `size` bytes and
// `places` decimal places (size only documents the caller's field; the value decides).
std::string AmountInWords(const rt::Decimal& amount, int size, int places, bool dollars);
// Shorter forms used by other callers.
std::string AmountInWords(const rt::Decimal& amount, bool dollars);
std::string AmountInWords(const rt::Decimal& amount, int places, bool dollars);
std::string AmountInWords(int places, int size, const rt::Decimal& amount, bool dollars);
#endif

}  // namespace twkap
