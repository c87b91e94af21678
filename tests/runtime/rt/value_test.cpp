/*
 * Checks how rt::Value turns integers, decimals, doubles and texts into text, numbers and truth
 * values, and how compare orders two of them. Tables of cases drive the text and comparison tests;
 * the others check single calls. No state is shared between the tests.
 */
#include "rt/value.h"

#include <gtest/gtest.h>

namespace {

// The result of parse is used unchecked, so s must be text that parses as a decimal.
rt::Value dec(const char* s) { return rt::Value(*rt::Decimal::parse(s)); }

TEST(Value, TextOfNumbers) {
  struct Case {
    // Trailing zeros go and no exponent appears. The double sum 0.1 + 0.2 is really
    // 0.30000000000000004, so its text has to be rounded to give 0.3.
    rt::Value v;
    const char* text;
  } cases[] = {
      {rt::Value(42), "42"},          {rt::Value(-7LL), "-7"},     {dec("10.50"), "10.5"},
      {dec("-0.010"), "-0.01"},       {rt::Value(0.1 + 0.2), "0.3"}, {rt::Value(1e20), "100000000000000000000"},
      {rt::Value(2.5e-7), "0.00000025"}, {rt::Value(uint64_t(18446744073709551615ull)), "18446744073709551615"},
      {rt::Value("  x "), "  x "},
  };
  for (const Case& c : cases) EXPECT_EQ(c.v.toText(), c.text);
}

TEST(Value, ConversionsAndTruth) {
  EXPECT_EQ(rt::Value(" -12.50 ").toDecimal(), *rt::Decimal::parse("-12.5"));
  EXPECT_EQ(rt::Value("abc").toDecimal(), rt::Decimal(0));
  EXPECT_EQ(rt::Value("12.9").toInteger(), 12);
  EXPECT_EQ(rt::Value(-12.9).toInteger(), -12);
  // A value too large stops at INT64_MAX; a plain cast of 1e300 would be undefined.
  EXPECT_EQ(rt::Value(1e300).toInteger(), INT64_MAX);
  EXPECT_EQ(rt::Value("7").toNumber().kind(), rt::Value::Kind::Integer);
  EXPECT_EQ(rt::Value("7.25").toNumber().kind(), rt::Value::Kind::Decimal);
  EXPECT_TRUE(rt::Value("0").truth());  // a text is true when it is not blank
  EXPECT_FALSE(rt::Value("   ").truth());
  EXPECT_FALSE(dec("0.00").truth());
  EXPECT_TRUE(rt::Value(0.5).truth());
}

TEST(Value, ComparisonRules) {
  struct Case {
    rt::Value a, b;
    int expected;
  } cases[] = {
      {rt::Value("ACME"), rt::Value("ACME   "), 0},  // trailing blanks do not count
      {rt::Value("acme"), rt::Value("ACME"), 1},     // case does
      {rt::Value(10), rt::Value("9"), 1},            // numeric text against a number: as numbers
      {rt::Value("10"), rt::Value("9"), -1},         // two texts: as texts
      {rt::Value(100), rt::Value(" 100.00 "), 0},
      {rt::Value(0), rt::Value(""), 0},              // a blank counts as 0
      {rt::Value(5), rt::Value("abc"), -1},          // not a number: as texts ("5" < "abc")
      {dec("10.001"), rt::Value(10), 1},             // exact
      {dec("0.1"), rt::Value(0.1), 0},
      {rt::Value(3), rt::Value(2.5), 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compare(c.a, c.b), c.expected) << c.a.toText() << " vs " << c.b.toText();
    // Swapping the operands must flip the sign, so each row is checked in both orders.
    EXPECT_EQ(compare(c.b, c.a), -c.expected) << c.b.toText() << " vs " << c.a.toText();
  }
}

TEST(Value, FromFieldTypes) {
  rt::String<10> s("abc  ");
  rt::Dec<15, 2> d(*rt::Decimal::parse("12.345"));
  EXPECT_EQ(rt::Value(s).text(), "abc");
  // Two decimals are kept and the half rounds up: 12.345 becomes 12.35.
  EXPECT_EQ(rt::Value(d).toText(), "12.35");
  EXPECT_EQ(rt::Value(uint8_t(200)).toInteger(), 200);
  EXPECT_EQ(rt::Value(true).toInteger(), 1);
}

}  // namespace
