/*
 * Turns an amount, held as an integer with a decimal scale, into the words that stand before its
 * cents. AmountInWordsScaled splits off the cents, pads the whole part to 21 digits and hands it
 * in threes to GroupInWords, units group first, putting each result in front of the earlier ones.
 * Every non-empty word in the tables begins with a blank, and the joining relies on that.
 */
#include "twkap/frame/amount_words.h"

#include <array>

namespace twkap {
namespace {

constexpr std::array<const char*, 10> kDigits{"", " One", " Two", " Three", " Four",
                                              " Five", " Six", " Seven", " Eight", " Nine"};
constexpr std::array<const char*, 10> kTeens{" Ten", " Eleven", " Twelve", " Thirteen",
                                             " Fourteen", " Fifteen", " Sixteen",
                                             " Seventeen", " Eighteen", " Nineteen"};
constexpr std::array<const char*, 10> kTens{"", "", " Twenty", " Thirty", " Forty",
                                            " Fifty", " Sixty", " Seventy", " Eighty", " Ninety"};
// Indexed by the group number from 1, so entry 1, the units group, has no scale word.
constexpr std::array<const char*, 8> kScales{"", "", " Thousand", " Million", " Billion",
                                             " Trillion", " Quadrillion", " Quintillion"};

// A non-digit or a position past the end counts as 0, so a short group still gives a value.
int DigitAt(std::string_view s, size_t i) {
  return i < s.size() && s[i] >= '0' && s[i] <= '9' ? s[i] - '0' : 0;
}

std::string ToDigits(unsigned __int128 v) {
  if (v == 0) return "0";
  std::string s;
  while (v) {
    s.insert(s.begin(), char('0' + int(v % 10)));
    v /= 10;
  }
  return s;
}

}  // namespace

std::string DigitWord(int64_t n) { return n >= 1 && n <= 9 ? kDigits[size_t(n)] : ""; }

std::string GroupInWords(std::string_view group, int groupNumber) {
  const int hundreds = DigitAt(group, 0);
  const int v = DigitAt(group, 1) * 10 + DigitAt(group, 2);
  std::string words;
  if (v < 10)
    words = DigitWord(v);
  else if (v < 20)
    words = kTeens[size_t(v - 10)];
  else
    words = std::string(kTens[size_t(v / 10)]) + DigitWord(v % 10);
  // For "234" the words are " Thirty Four" before this step and " Two Hundred Thirty Four" after
  // it.
  if (hundreds != 0) words = DigitWord(hundreds) + " Hundred" + words;
  if (!words.empty()) {
    words += kScales[groupNumber >= 1 && groupNumber <= 7 ? size_t(groupNumber) : 7];
    // Left-justify: the leading blank moves to the end.
    words = words.substr(1) + " ";
  }
  return words;
}

std::string AmountInWordsScaled(__int128 mantissa, int places, bool dollars) {
  // Converting to unsigned before the negation keeps the most negative value from overflowing.
  unsigned __int128 m = mantissa < 0 ? -static_cast<unsigned __int128>(mantissa)
                                     : static_cast<unsigned __int128>(mantissa);
  if (places < 0) places = 0;
  unsigned __int128 unit = 1;
  for (int i = 0; i < places; ++i) unit *= 10;
  const unsigned __int128 whole = m / unit;
  const unsigned __int128 frac = m % unit;
  // Further decimals are cut, not rounded: 1239 with 3 places leaves frac 239 and unit 1000, so
  // 239 / 10 gives 23 cents. With 1 place a frac of 5 becomes 5 * 10 = 50.
  const int cents = places >= 2 ? int(frac / (unit / 100)) : int(frac * (100 / unit));

  const std::string digits = ToDigits(whole);
  if (digits.size() > 21)
    return "Too Many Digits (" + std::to_string(digits.size()) + ") The limit is Decimal(23,2).";
  const size_t len = digits.size();
  const std::string padded = std::string(21 - len, '0') + digits;

  // Groups from the right; a group is taken while its last character (1-based) lies at
  // max(3, 21 - len) or beyond.
  const size_t limit = std::max<size_t>(3, 21 - len);
  std::string words;
  // "1234" has len 4 and limit 17: the groups ending at 21 and 18 are taken, and 15 stops the
  // loop.
  for (int g = 1; g <= 7; ++g) {
    const size_t last = 21 - size_t(g - 1) * 3;  // 1-based position of the group's last char
    if (last < limit) break;
    words = GroupInWords(std::string_view(padded).substr(last - 3, 3), g) + words;
  }
  std::string out = words;
  // Below one unit there are no words and so no "and": 0.56 gives "56/100".
  if (!out.empty()) out += "and ";
  if (cents == 0)
    out += "No";
  else
    out += (cents < 10 ? " " : "") + std::to_string(cents);
  out += "/100";
  if (dollars) out += " Dollars";
  return out;
}

#ifdef TWKAP_HAVE_RT_DECIMAL
std::string AmountInWords(const rt::Decimal& amount, int /*size*/, int /*places*/, bool dollars) {
  return AmountInWordsScaled(amount.mantissa(), amount.scale(), dollars);
}
std::string AmountInWords(const rt::Decimal& amount, bool dollars) {
  return AmountInWords(amount, 8, 2, dollars);
}
std::string AmountInWords(const rt::Decimal& amount, int places, bool dollars) {
  return AmountInWords(amount, 8, places, dollars);
}
std::string AmountInWords(int places, int size, const rt::Decimal& amount, bool dollars) {
  return AmountInWords(amount, size, places, dollars);
}
#endif

}  // namespace twkap
