/*
 * Checks how a decimal amount is spelled out as the words line of a check. Two tables feed scaled
 * integers to AmountInWordsScaled and compare the whole string, so spacing and capitals count too.
 * The later tests cover the digit limit, the overloads that take an rt::Decimal, and the helpers
 * that word one three-digit group or one digit.
 */
#include <gtest/gtest.h>

#include "twkap/frame/amount_words.h"

namespace twkap {
namespace {

// Widens a literal to the 128-bit mantissa. The scale comes from the case's places, so the number
// is in cents only where places is 2.
__int128 Cents(long long c) { return c; }

// The amount is mantissa / 10^places: 1239 with 3 places is 1.239. When dollars is false, the
// expected words end at "/100".
struct AmountCase {
  __int128 mantissa;
  int places;
  bool dollars;
  const char* words;
};

// Below one dollar the "and" goes too, as in "45/100 Dollars". Cents under ten are padded with a
// space, not a zero, hence the double space in "and  5/100". A negative amount reads like its
// positive, and groups of zeros add no words.
TEST(AmountInWords, WritesChecksAmountLine) {
  const AmountCase cases[] = {
      {Cents(0), 2, true, "No/100 Dollars"},
      {Cents(45), 2, true, "45/100 Dollars"},
      {Cents(100), 2, true, "One and No/100 Dollars"},
      {Cents(1205), 2, false, "Twelve and  5/100"},
      {Cents(2010), 2, true, "Twenty and 10/100 Dollars"},
      {Cents(123456), 2, true, "One Thousand Two Hundred Thirty Four and 56/100 Dollars"},
      {Cents(100000500), 2, true, "One Million Five and No/100 Dollars"},
      {Cents(10000), 2, true, "One Hundred and No/100 Dollars"},
      {Cents(11500), 2, true, "One Hundred Fifteen and No/100 Dollars"},
      {Cents(1999999), 2, true, "Nineteen Thousand Nine Hundred Ninety Nine and 99/100 Dollars"},
      {Cents(1239), 3, true, "One and 23/100 Dollars"},  // three places: cents truncated
      {Cents(-123456), 2, true, "One Thousand Two Hundred Thirty Four and 56/100 Dollars"},
      {Cents(1801361481600), 2, true,
       "Eighteen Billion Thirteen Million Six Hundred Fourteen Thousand Eight Hundred Sixteen and No/100 Dollars"},
      {Cents(700600000000000001), 2, true, "Seven Quadrillion Six Trillion and  1/100 Dollars"},
      {Cents(125), 1, true, "Twelve and 50/100 Dollars"},  // one place: tenths are cents times ten
      {Cents(1234567), 4, true, "One Hundred Twenty Three and 45/100 Dollars"},
      {Cents(9999), 2, true, "Ninety Nine and 99/100 Dollars"},
  };
  // The mantissa is cast for the failure message because streams have no standard output for
  // __int128; each one began as a long long, so nothing is lost.
  for (const auto& c : cases)
    EXPECT_EQ(AmountInWordsScaled(c.mantissa, c.places, c.dollars), c.words)
        << static_cast<long long>(c.mantissa);
}

// Ten to nineteen have words of their own, and an even ten must leave no unit word or extra space
// behind.
TEST(AmountInWords, TensAndTheirMultiples) {
  const AmountCase cases[] = {
      {Cents(900), 2, true, "Nine and No/100 Dollars"},
      {Cents(1000), 2, true, "Ten and No/100 Dollars"},
      {Cents(1100), 2, true, "Eleven and No/100 Dollars"},
      {Cents(1900), 2, true, "Nineteen and No/100 Dollars"},
      {Cents(2000), 2, true, "Twenty and No/100 Dollars"},
      {Cents(2100), 2, true, "Twenty One and No/100 Dollars"},
      {Cents(3000), 2, true, "Thirty and No/100 Dollars"},
      {Cents(4000), 2, true, "Forty and No/100 Dollars"},
      {Cents(5000), 2, true, "Fifty and No/100 Dollars"},
      {Cents(6000), 2, true, "Sixty and No/100 Dollars"},
      {Cents(7000), 2, true, "Seventy and No/100 Dollars"},
      {Cents(8000), 2, true, "Eighty and No/100 Dollars"},
      {Cents(9000), 2, true, "Ninety and No/100 Dollars"},
      {Cents(9900), 2, true, "Ninety Nine and No/100 Dollars"},
      {Cents(11000), 2, true, "One Hundred Ten and No/100 Dollars"},
      {Cents(1001000), 2, true, "Ten Thousand Ten and No/100 Dollars"},
      {Cents(1000000000), 2, true, "Ten Million and No/100 Dollars"},
      {Cents(1010), 2, true, "Ten and 10/100 Dollars"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AmountInWordsScaled(c.mantissa, c.places, c.dollars), c.words)
        << static_cast<long long>(c.mantissa);
}

TEST(AmountInWords, LimitsIntegerDigitsToTwentyOne) {
  // 10^21 does not fit in 64 bits, so it is built by multiplying.
  __int128 v = 1;
  for (int i = 0; i < 21; ++i) v *= 10;  // 22 digits
  EXPECT_EQ(AmountInWordsScaled(v * 100, 2, true),
            "Too Many Digits (22) The limit is Decimal(23,2).");
  // 10^20 whole dollars, times 100 for the two decimal places.
  const std::string top = AmountInWordsScaled(v / 10 * 100, 2, true);  // 21 digits
  EXPECT_EQ(top, "One Hundred Quintillion and No/100 Dollars");
}

TEST(AmountInWords, TakesDecimalsInEveryCallersForm) {
  const rt::Decimal d = *rt::Decimal::parse("1234.56");
  const std::string words = "One Thousand Two Hundred Thirty Four and 56/100 Dollars";
  EXPECT_EQ(AmountInWords(d, 8, 2, true), words);
  EXPECT_EQ(AmountInWords(d, true), words);
  EXPECT_EQ(AmountInWords(d, 2, true), words);
  EXPECT_EQ(AmountInWords(2, 8, d, true), words);
  EXPECT_EQ(AmountInWords(*rt::Decimal::parse("7"), false), "Seven and No/100");
}

// A group's words end with a space so groups can be joined, while a digit's word starts with one.
// "000" gives nothing, not even its "Thousand".
TEST(AmountInWords, GroupAndDigitWords) {
  EXPECT_EQ(GroupInWords("000", 2), "");
  EXPECT_EQ(GroupInWords("305", 2), "Three Hundred Five Thousand ");
  EXPECT_EQ(GroupInWords("017", 1), "Seventeen ");
  EXPECT_EQ(GroupInWords("090", 9), "Ninety Quintillion ");
  EXPECT_EQ(DigitWord(0), "");
  EXPECT_EQ(DigitWord(7), " Seven");
  EXPECT_EQ(DigitWord(10), "");
}

}  // namespace
}  // namespace twkap
