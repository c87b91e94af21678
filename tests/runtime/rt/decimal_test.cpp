/*
 * Checks exact decimal arithmetic in two layers: Decimal, a wide integer mantissa with a scale,
 * and Dec, a field of fixed width and places that takes its values from it. Test values are
 * largely built from text through D(), so no binary fraction gets in. Many results are compared as
 * text, since == ignores trailing zeros and would miss a wrong scale.
 */
#include "rt/decimal.h"

#include <gtest/gtest.h>

using rt::Dec;
using rt::Decimal;

namespace {

// A text that doesn't parse records a failure, but the test goes on with a default Decimal, since
// EXPECT_TRUE doesn't return and an empty optional must not be dereferenced.
Decimal D(const char* s) {
  auto d = Decimal::parse(s);
  EXPECT_TRUE(d) << s;
  return d.value_or(Decimal());
}

// The scale written is the scale kept, so 1.500 prints with its zeros, while a minus sign on zero
// is dropped.
TEST(Decimal, ParseAndPrint) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"0", "0"},         {"-1234.56", "-1234.56"}, {" +7 ", "7"},        {".5", "0.5"},
      {"-.05", "-0.05"},  {"12.", "12"},            {"1.500", "1.500"},   {"-0.00", "0.00"},
      {"99999999999999999999999999999.123456789", "99999999999999999999999999999.123456789"},
      // places beyond the finest scale round half away from zero
      {"0.0000000000000000000000000000015", "0.000000000000000000000000000002"},
      {"-0.0000000000000000000000000000014999", "-0.000000000000000000000000000001"},
  };
  for (const auto& c : cases) EXPECT_EQ(D(c.in).toString(), c.out) << c.in;
  for (const char* bad : {"", "-", ".", "1.2.3", "12a", "1e3", "--1", "1 2"})
    EXPECT_FALSE(Decimal::parse(bad)) << bad;
  EXPECT_FALSE(Decimal::parse(std::string(45, '9')));  // wider than 127 bits
  EXPECT_EQ(D("1.2500").toPlainString(), "1.25");
  EXPECT_EQ(D("100").toPlainString(), "100");
}

TEST(Decimal, ArithmeticAcrossScales) {
  EXPECT_EQ((D("1.25") + D("0.005")).toString(), "1.255");
  EXPECT_EQ((D("1.25") - D("3")).toString(), "-1.75");
  EXPECT_EQ((D("-1.5") * D("0.25")).toString(), "-0.375");
  EXPECT_EQ((Decimal(10) / Decimal(4)), D("2.5"));
  EXPECT_EQ((Decimal(1) / Decimal(3)).toString(), "0.333333333333333");
  EXPECT_EQ((Decimal(2) / Decimal(3)).toString(), "0.666666666666667");
  EXPECT_EQ((D("-2") / D("3")).toString(), "-0.666666666666667");
  // 31.15 values multiply through the wide path without losing the integer part.
  Decimal big = D("1234567890123456.123456789012345");
  EXPECT_EQ((big * Decimal(2)).toString(), "2469135780246912.246913578024690");
  // The exact square needs 31 digits before the point and 30 after, more than 127 bits hold, so
  // places are given up at the end; the first two must still be right.
  EXPECT_EQ((big * big).rounded(2).toString(), "1524157875323882031702496448710.88");
  Decimal a = D("0.1");
  a += D("0.2");
  EXPECT_EQ(a, D("0.3"));
  a *= 3;
  EXPECT_EQ(a.toString(), "0.9");
  EXPECT_THROW(Decimal(1) / Decimal(0), std::domain_error);
}

// The limit is near 2^127, about 1.70 * 10^38: the value in max, 10^38, fits, but doubling it
// gives 2 * 10^38 and must throw.
TEST(Decimal, OverflowIsReportedNotWrapped) {
  Decimal max = Decimal::fromScaled(rt::pow10(38), 0);
  EXPECT_THROW(max * Decimal(10), rt::DecimalOverflow);
  EXPECT_THROW(max + max, rt::DecimalOverflow);
  EXPECT_THROW(max / D("0.001"), rt::DecimalOverflow);
  EXPECT_THROW(max.toLongLong(), rt::DecimalOverflow);
  EXPECT_THROW(Decimal::fromDouble(1e300, 2), rt::DecimalOverflow);
  // -2^127 fits the mantissa's type but has no negation: it counts as too wide.
  Decimal half = Decimal::fromScaled(-(Decimal::Int(1) << 126), 0);
  EXPECT_THROW(half + half, rt::DecimalOverflow);
  EXPECT_THROW(half * Decimal(2), rt::DecimalOverflow);
  // mantissa() * 2 is still within the integer type, so the exception has to come from the check
  // in fromScaled().
  EXPECT_THROW(Decimal::fromScaled(half.mantissa() * 2, 0), rt::DecimalOverflow);
}

// Rounding in two steps can move a result: 84.6 units of the 30th place are 8.46 at 29 places and
// round to 8, but by way of 85 they would become 8.5 and then 9.
TEST(Decimal, WideResultsRoundOnce) {
  struct Case {
    const char* a;
    char op;
    const char* b;
    const char* out;
  } cases[] = {
      // The sum needs two places dropped: .45 rounds down, not .45 -> .5 -> 1.
      {"100000000000000000000000000000000000000", '+', "0.45", "100000000000000000000000000000000000000"},
      {"-100000000000000000000000000000000000000", '-', "0.45", "-100000000000000000000000000000000000000"},
      {"100000000000000000000000000000000000000", '+', "0.5", "100000000000000000000000000000000000001"},
      // A quotient whose exact working is wider than the intermediates still comes out.
      {"10000000000000000000000000000000000000", '/', "1.000000000000000000000000000000",
       "10000000000000000000000000000000000000"},
      {"-7", '/', "0.000000000000000000000000000002", "-3500000000000000000000000000000"},
      // The quotient keeps 29 places, rounded from the exact ...84.6, not from ...85 at 30 places.
      {"26000000.000000000000000000000000000011", '/', "0.13", "200000000.00000000000000000000000000008"},
      {"-26000000.000000000000000000000000000011", '/', "0.13", "-200000000.00000000000000000000000000008"},
  };
  for (const auto& c : cases) {
    Decimal r = c.op == '+' ? D(c.a) + D(c.b) : c.op == '-' ? D(c.a) - D(c.b) : D(c.a) / D(c.b);
    EXPECT_EQ(r.toPlainString(), c.out) << c.a << c.op << c.b;
  }
}

TEST(Decimal, ComparisonAcrossScales) {
  EXPECT_EQ(D("1.50"), D("1.5"));
  EXPECT_LT(D("-1.51"), D("-1.5"));
  EXPECT_GT(D("0.001"), Decimal(0));
  EXPECT_LT(D("99.999"), Decimal(100));
  EXPECT_TRUE(D("-0.00").isZero());
  EXPECT_EQ(D("-3.2").sign(), -1);
}

// Negative places round to the left of the point: 1250 at -2 is 12.5 hundreds and gives 1300.
// Asking for more places than the value has doesn't pad it, so 1.5 at 3 stays 1.5.
TEST(Decimal, RoundingHalfAwayFromZero) {
  struct Case {
    const char* in;
    int places;
    const char* out;
  } cases[] = {
      {"2.345", 2, "2.35"},  {"-2.345", 2, "-2.35"}, {"2.344", 2, "2.34"}, {"0.5", 0, "1"},
      {"-0.5", 0, "-1"},     {"1.5", 3, "1.5"},      {"1250", -2, "1300"}, {"-1249", -2, "-1200"},
      {"0.004", 2, "0.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(D(c.in).rounded(c.places).toString(), c.out) << c.in;
  EXPECT_EQ(D("-7.89").truncated().toString(), "-7");
  // rt::round() works in whole steps: 10.005 / 0.01 is 1000.5, which rounds to 1001 steps, or
  // 10.01.
  EXPECT_EQ(rt::round(D("10.005"), D("0.01")).toString(), "10.01");
  EXPECT_EQ(rt::round(D("-12.5"), Decimal(5)).toString(), "-15");
  // the count of steps is rounded from the exact quotient 1.4999999999999999666..., once
  EXPECT_EQ(rt::round(D("4.4999999999999999"), Decimal(3)).toString(), "3");
  EXPECT_EQ(rt::round(D("-4.4999999999999999"), Decimal(3)).toString(), "-3");
  EXPECT_EQ(rt::round(D("0.0000000000000000249"), D("0.00000000000000001")).toString(), "0.00000000000000002");
  EXPECT_DOUBLE_EQ(rt::round(2.675, 0.01), 2.68);
  EXPECT_DOUBLE_EQ(rt::round(-1.005, 0.01), -1.01);
  // Too large for a Decimal, yet this overload returns it unchanged where fromDouble() throws.
  EXPECT_DOUBLE_EQ(rt::round(1e300, 0.01), 1e300);
}

TEST(Decimal, Doubles) {
  EXPECT_EQ(Decimal::fromDouble(2.675, 2).toString(), "2.68");  // decimal reading, not binary
  EXPECT_EQ(Decimal::fromDouble(-2.675, 2).toString(), "-2.68");
  EXPECT_EQ(Decimal::fromDouble(0.1 + 0.2, 5).toString(), "0.30000");
  EXPECT_EQ(Decimal::fromDouble(12.345678, 5).toString(), "12.34568");
  EXPECT_EQ(Decimal::fromDouble(1e20, 2).toString(), "100000000000000000000.00");
  EXPECT_EQ(Decimal::fromDouble(0, 2).toString(), "0.00");
  EXPECT_DOUBLE_EQ(D("-1234.56").toDouble(), -1234.56);
  EXPECT_DOUBLE_EQ(D("0.000000000000000000000000000001").toDouble(), 1e-30);
}

// The first template number is the total of digits, the second the places among them, so Dec<5, 2>
// ends at 999.99. Rounding comes before the width check: 999.994 becomes 999.99 and fits, while
// 999.995 needs a sixth digit.
TEST(Dec, FieldAssignmentRoundsAndChecksWidth) {
  Dec<15, 2> amount = D("1234.565");
  EXPECT_EQ(amount.toString(), "1234.57");
  EXPECT_EQ(amount.raw(), 123457);
  amount = D("-0.005");
  EXPECT_EQ(amount.toString(), "-0.01");
  amount = 42;
  EXPECT_EQ(amount, Decimal(42));
  // The extra parentheses keep the comma in Dec<5, 2> from splitting the macro's arguments.
  EXPECT_THROW((Dec<5, 2>(D("1000.00"))), rt::DecimalOverflow);
  EXPECT_NO_THROW((Dec<5, 2>(D("999.994"))));
  EXPECT_THROW((Dec<5, 2>(D("999.995"))), rt::DecimalOverflow);  // rounds to 1000.00
  EXPECT_THROW((Dec<3, 0>::fromRaw(1000)), rt::DecimalOverflow);
  Dec<3, 0> count = 7;
  EXPECT_EQ(count.value().toString(), "7");

  Dec<11, 2> price = D("10.10");
  Dec<9, 2> qty = 3;
  Dec<15, 2> total = price * qty;
  EXPECT_EQ(total, D("30.30"));
  total += price;
  total -= 1;
  EXPECT_EQ(total.toString(), "39.40");
  EXPECT_TRUE(total > price);
  EXPECT_TRUE(price == D("10.1"));
  EXPECT_TRUE(qty != 0);
  Dec<31, 15> rate = Decimal(1) / Decimal(7);
  EXPECT_EQ(rate.toString(), "0.142857142857143");
}

}  // namespace

namespace {

// Typed variables, not literals, make each conversion start from a given width; uint8_t is
// normally a character type, yet has to arrive as the number 1.
TEST(Dec, IntegersOfEveryWidthConvert) {
  long id = 123456;
  int32_t small = -5;
  uint8_t flag = 1;
  Dec<9, 0> a = id;
  Dec<9, 2> b = small;
  a = flag;
  EXPECT_EQ(a, Decimal(1));
  EXPECT_EQ(b.toString(), "-5.00");
  EXPECT_TRUE(b < a);
}

}  // namespace
