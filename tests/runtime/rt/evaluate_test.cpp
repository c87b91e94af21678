#include "rt/evaluate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "rt/datetime.h"
#include "rt/errors.h"

namespace {

struct Vendor {
  rt::String<50> name;
  uint32_t id = 0;
  uint8_t active = 0;
  rt::Dec<15, 2> amount;
  rt::Date expires = 0;
  double rate = 0;
};

class EvaluateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    v.name = "Acme Supply";
    v.id = 120;
    v.active = 1;
    v.amount = *rt::Decimal::parse("1234.50");
    v.expires = rt::date(3, 15, 2024);
    v.rate = 0.25;
    b.bind("APV:VendorName", v.name);
    b.bind("APV:VendorID", v.id);
    b.bind("APV:Active", v.active);
    b.bind("APV:Amount", v.amount);
    b.bind("APV:WCompExpire", v.expires);
    b.bind("APV:Rate", v.rate);
    b.bind("InvoiceJobLimit", jobLimit);
    b.bind("API1:PayStatusFlag", [this] { return rt::Value(payStatus); });
    b.bind("FRB::DesktopThread", [] { return rt::Value(7); });
  }
  std::string eval(const std::string& text) { return rt::Expression::parse(text, b).evaluate().toText(); }

  Vendor v;
  std::string jobLimit;
  std::string payStatus = "O";
  rt::Bindings b;
};

TEST_F(EvaluateTest, OperatorsAndPrecedence) {
  struct Case {
    const char* expr;
    const char* expected;
  } cases[] = {
      {"1 + 2 * 3", "7"},
      {"(1 + 2) * 3", "9"},
      {"2 ^ 3 ^ 2", "64"},  // left to right
      {"-2 ^ 2", "4"},      // the sign binds tighter than the power
      {"10 / 4", "2.5"},
      {"1 / 4 * 4", "1"},
      {"7 % 3", "1"},
      {"-7 % 3", "-1"},
      {"5 / 0", "0"},
      {"5 % 0", "0"},
      {"2 ^ -2", "0.25"},
      {"0.1 + 0.2", "0.3"},
      {"9223372036854775807 + 1", "9223372036854775808"},
      {"'a' & 1 + 2 & 'b'", "a3b"},
      {"'10' + '5'", "15"},
      {"'abc' + 1", "1"},
      {"1 + 2 = 3", "1"},
      {"'x' = 'x  '", "1"},
      {"2 < 3 = 1", "1"},
      {"NOT 1 = 2", "1"},  // NOT applies to the comparison
      {"NOT 0 AND 0", "0"},
      {"1 OR 0 AND 0", "1"},
      {"1 XOR 1", "0"},
      {"1 XOR 0 OR 0", "1"},
      {"~(1 = 1)", "0"},
      {"3 ~= 4", "1"},
      {"3 NOT= 3", "0"},
      {"3 NOT < 4", "0"},
      {"3 ~> 4", "1"},
      {"3 =< 3 AND 3 => 3", "1"},
      {"'It''s' & ''", "It's"},
      {"1 = NOT 0", "1"},
      {"--3", "3"},
      {"+3", "3"},
      {".5 * 4", "2"},
  };
  for (const Case& c : cases) EXPECT_EQ(eval(c.expr), c.expected) << c.expr;
}

TEST_F(EvaluateTest, Functions) {
  struct Case {
    const char* expr;
    const char* expected;
  } cases[] = {
      {"UPPER('abc') & LOWER('DEF')", "ABCdef"},
      {"CLIP('ab   ') & '|'", "ab|"},
      {"SUB('ABCDEF', 2, 3)", "BCD"},
      {"SUB('ABCDEF', -2, 2)", "EF"},
      {"SUB('ABCDEF', 4)", "DEF"},
      {"INSTRING('CD', 'ABCDEF', 1, 1)", "3"},
      {"INSTRING('X', 'ABCDEF')", "0"},
      {"INSTRING('SUP', CLIP(UPPER(APV:VendorName)), 1, 1)", "6"},
      {"LEN('abc')", "3"},
      {"LEFT('  ab', 4) & '|'", "ab  |"},
      {"RIGHT('ab', 4)", "  ab"},
      {"CENTER('ab', 6) & '|'", "  ab  |"},
      {"ALL('ab', 5)", "ababa"},
      {"LEN(ALL('-'))", "255"},
      {"NUMERIC(' 12.5 ') & NUMERIC('12a') & NUMERIC(3)", "101"},
      {"VAL('A') & ',' & CHR(66)", "65,B"},
      {"INT(-7.9) & ',' & INT(7.9)", "-7,7"},
      {"ROUND(2.345, .01) & ',' & ROUND(-2.5, 1) & ',' & ROUND(1234, 100)", "2.35,-3,1200"},
      {"ABS(-4.5)", "4.5"},
      {"SQRT(16)", "4"},
      {"MONTH(DATE(2, 29, 2024)) & '/' & DAY(DATE(2, 29, 2024)) & '/' & YEAR(DATE(2, 29, 2024))", "2/29/2024"},
      {"DATE(13, 1, 2023) = DATE(1, 1, 2024)", "1"},
      {"DAY(0) & MONTH(-5)", "00"},
      {"FORMAT(1234.5, '@n10.2')", "  1,234.50"},
      {"FORMAT(APV:Amount, '@n$12.2')", "   $1,234.50"},
      {"FORMAT('12', '@n5')", "   12"},
      {"DEFORMAT('1,234.50', '@n10.2')", "1234.50"},
      {"DEFORMAT('$1,234.50-')", "1234.50"},
      {"CHOOSE(2, 'a', 'b', 'c')", "b"},
      {"CHOOSE(9, 'a', 'b', 'c')", "c"},
      {"CHOOSE(1 = 1, 'yes', 'no')", "yes"},
      {"CHOOSE(0, 'yes', 'no')", "no"},
      {"INLIST('B', 'A', 'B', 'C')", "2"},
      {"INLIST(120, 1, '120', 0)", "2"},
      {"INLIST('Z', 'A', 'B')", "0"},
      {"INRANGE(5, 1, 10) & INRANGE(11, 1, 10)", "10"},
      {"upper('x')", "X"},
  };
  for (const Case& c : cases) EXPECT_EQ(eval(c.expr), c.expected) << c.expr;
  rt::setTestClock(rt::date(6, 1, 2025), 100);
  EXPECT_EQ(eval("TODAY() = DATE(6, 1, 2025)"), "1");
  EXPECT_EQ(eval("CLOCK()"), "100");
  rt::clearTestClock();
}

TEST_F(EvaluateTest, BoundNamesAreReadAtEachEvaluation) {
  auto filter = rt::Expression::parse("UPPER(apv:vendorname) = 'ACME SUPPLY' AND APV:Active = 1", b);
  EXPECT_TRUE(filter.test());
  v.active = 0;
  EXPECT_FALSE(filter.test());
  v.active = 1;
  v.name = "Other";
  EXPECT_FALSE(filter.test());

  auto search = rt::Expression::parse("(InvoiceJobLimit='' or UPPER(API1:PayStatusFlag)='O')", b);
  EXPECT_TRUE(search.test());
  jobLimit = "J1";
  EXPECT_TRUE(search.test());
  payStatus = "p";
  EXPECT_FALSE(search.test());

  EXPECT_EQ(eval("APV:Amount * 2"), "2469");
  EXPECT_EQ(eval("APV:Rate * 4"), "1");
  EXPECT_EQ(eval("FRB::DesktopThread + 1"), "8");
}

TEST_F(EvaluateTest, FiltersAsTheModuleBuildsThem) {
  const rt::Date t = rt::date(3, 1, 2024);
  struct Case {
    std::string expr;
    bool expected;
  } cases[] = {
      {" APV:VendorID>='100' AND APV:VendorID<='200' AND  APV:Active=1", true},
      {" APV:WCompExpire AND (APV:WCompExpire<" + std::to_string(t) + " OR  APV:WCompExpire<=" +
           std::to_string(t + 30) + ")",
       true},
      {"APV:WCompExpire<" + std::to_string(t), false},
      {"(INLIST(APV:VendorID, 5, 120, 0) or INLIST(APV:VendorID, 7, 0))", true},
      {"(INLIST(UPPER(APV:VendorName), 'ACME', '0'))", false},
      {"APV:Amount - 1234.5 = 0 and APV:Amount NOT= 0", true},
      {"(APV:Amount=0 AND APV:Active=1) OR APV:VendorName NOT='Acme Supply'", false},
      {"CLIP(APV:VendorName) = '' ", false},
      {"0 = 1", false},
  };
  for (const Case& c : cases) EXPECT_EQ(rt::Expression::parse(c.expr, b).test(), c.expected) << c.expr;
}

// UPPER(name) = 'TEXT' is answered without a copy of the name; the answers stay those of the
// general comparison (trailing blanks, accented letters, other operands).
TEST_F(EvaluateTest, CaseBlindEqualityKeepsTheComparisonRules) {
  std::string other = "école Supply";
  b.bind("Other", other);
  b.bind("Got", [&] { return rt::Value(other); });
  struct Case {
    const char* expr;
    bool expected;
  } cases[] = {
      {"UPPER(APV:VendorName) = 'ACME SUPPLY'", true},
      {"UPPER(APV:VendorName) = 'ACME SUPPLY   '", true},
      {"UPPER(APV:VendorName) = 'ACME'", false},
      {"UPPER(APV:VendorName) = 'ACME SUPPLYX'", false},
      {"UPPER(APV:VendorName) <> 'ACME SUPPLY'", false},
      {"UPPER(APV:VendorName) NOT= 'ACME'", true},
      {"LOWER(APV:VendorName) = 'acme supply'", true},
      {"UPPER(Other) = 'ÉCOLE SUPPLY'", true},
      {"UPPER(Got) = 'ÉCOLE SUPPLY'", true},
      {"LOWER(Got) = 'école supply'", true},
      {"UPPER(Other) = 'ECOLE SUPPLY'", false},
      {"UPPER(APV:VendorID) = '120'", true},
      {"UPPER(APV:VendorID) = '0120'", false},
      {"UPPER(APV:VendorName) = 'ACME SUPPLY' = 1", true},
  };
  for (const Case& c : cases) EXPECT_EQ(rt::Expression::parse(c.expr, b).test(), c.expected) << c.expr;
  EXPECT_EQ(eval("UPPER(Other)"), "ÉCOLE SUPPLY");
  EXPECT_EQ(eval("LOWER('ÀB' & 'C')"), "àbc");
}

// Names read in place (variables, and getters of a text or an integer) take the short ways of
// comparison; getters that make a value take the general way. Both give the same answers.
TEST(EvaluateNames, ShortWaysAnswerAsTheGeneralComparison) {
  std::string name;
  long long count = 0;
  rt::Bindings direct, typed, general;
  direct.bind("N", name);
  direct.bind("C", count);
  typed.bindText("N", [&] { return std::string_view(name); });
  typed.bindInteger("C", [&] { return count; });
  general.bind("N", [&] { return rt::Value(name); });
  general.bind("C", [&] { return rt::Value(count); });
  const char* expressions[] = {
      "UPPER(N) = 'ACME'", "UPPER(N) <> 'ACME'", "LOWER(N) = 'acme '", "UPPER(N) = 'ÉCOLE'", "UPPER(N) = ''",
      "N = 'Acme'", "N < 'B'", "N >= 'acme'", "N <> ''", "C = 3", "C > 2", "C <= -1", "C NOT= 0",
      "UPPER(N) = 'ACME' AND C = 3", "N = 'x' OR C < 0"};
  const char* names[] = {"Acme", "acme  ", "ACMEX", "ACM", "école", "École  ", "", "   ", "Bz", "ácme"};
  for (const char* text : expressions) {
    auto d = rt::Expression::parse(text, direct), t = rt::Expression::parse(text, typed),
         g = rt::Expression::parse(text, general);
    for (const char* n : names)
      for (long long c : {-2LL, 0LL, 3LL}) {
        name = n;
        count = c;
        EXPECT_EQ(d.test(), g.test()) << text << " with '" << n << "', " << c;
        EXPECT_EQ(t.test(), g.test()) << text << " with '" << n << "', " << c;
        EXPECT_EQ(t.evaluate().toText(), g.evaluate().toText()) << text;
      }
  }
}

TEST_F(EvaluateTest, ErrorsSayWhereAndWhy) {
  struct Case {
    const char* expr;
    std::size_t position;
    const char* reasonStart;
    int code;
  } cases[] = {
      {"", 1, "empty expression", rt::kExpressionSyntaxError},
      {"'abc", 1, "unterminated text literal", rt::kExpressionSyntaxError},
      {"1 = 'it''s", 5, "unterminated text literal", rt::kExpressionSyntaxError},
      {"(1 + 2", 7, "missing ')'", rt::kExpressionSyntaxError},
      {"1 + 2)", 6, "unexpected ')'", rt::kExpressionSyntaxError},
      {"UPPER('a'", 10, "missing ')'", rt::kExpressionSyntaxError},
      {"APV:Nothing = 1", 1, "unknown name", rt::kExpressionUnknownName},
      {"1 + SYSTEM('rm -rf /')", 5, "unknown function", rt::kExpressionUnknownName},
      {"SUB('a')", 1, "SUB takes 2 to 3", rt::kExpressionSyntaxError},
      {"TODAY(1)", 1, "TODAY takes 0", rt::kExpressionSyntaxError},
      {"1 +", 4, "expression ends too early", rt::kExpressionSyntaxError},
      {"1 2", 3, "unexpected '2'", rt::kExpressionSyntaxError},
      {"12abc", 1, "malformed number", rt::kExpressionSyntaxError},
      {"1.2.3", 1, "malformed number", rt::kExpressionSyntaxError},
      {"\"x\" = 1", 1, "unexpected character", rt::kExpressionSyntaxError},
      {"a; b", 1, "unknown name", rt::kExpressionUnknownName},
      {"1 = , 2", 5, "unexpected ','", rt::kExpressionSyntaxError},
      {"FORMAT(1, '@q')", 1, "bad picture", rt::kExpressionSyntaxError},
      {"123456789012345678901234567890123456789012", 1, "number too large", rt::kExpressionSyntaxError},
      {"'é' = x", 7, "unknown name", rt::kExpressionUnknownName},  // positions count characters
  };
  for (const Case& c : cases) {
    try {
      rt::Expression::parse(c.expr, b);
      ADD_FAILURE() << "no error for " << c.expr;
    } catch (const rt::ExpressionError& e) {
      EXPECT_EQ(e.position, c.position) << c.expr << ": " << e.what();
      EXPECT_EQ(e.reason.rfind(c.reasonStart, 0), 0u) << c.expr << ": " << e.reason;
      EXPECT_EQ(e.code, c.code) << c.expr;
    }
  }
}

TEST_F(EvaluateTest, HostileInputsFailCleanly) {
  const std::string deep(10000, '(');
  EXPECT_THROW(rt::Expression::parse(deep + "1" + std::string(10000, ')'), b), rt::ExpressionError);
  EXPECT_THROW(rt::Expression::parse(std::string(10000, '-') + "1", b), rt::ExpressionError);
  EXPECT_THROW(rt::Expression::parse(std::string(5000, '~') + "1", b), rt::ExpressionError);
  std::string calls;
  for (int i = 0; i < 5000; ++i) calls += "UPPER(";
  EXPECT_THROW(rt::Expression::parse(calls + "'a'" + std::string(5000, ')'), b), rt::ExpressionError);
  // Nesting within the limit works.
  EXPECT_EQ(eval(std::string(200, '(') + "1" + std::string(200, ')')), "1");

  // A long flat list stays shallow and is evaluated without trouble.
  std::string ors = "0";
  for (int i = 0; i < 20000; ++i) ors += " or APV:VendorID=" + std::to_string(i);
  EXPECT_TRUE(rt::Expression::parse(ors, b).test());

  // A literal of a megabyte is read; results past the limit are refused, never built.
  const std::string big(1000000, 'x');
  EXPECT_EQ(eval("LEN('" + big + "')"), "1000000");
  EXPECT_THROW(eval("'" + big + "' & '" + big + "'"), rt::ExpressionError);
  EXPECT_THROW(eval("ALL('ab', 999999999999)"), rt::ExpressionError);
  EXPECT_THROW(eval("LEFT('a', 2000000000)"), rt::ExpressionError);
  EXPECT_THROW(rt::Expression::parse(std::string(rt::Expression::kMaxText + 1, ' ') + "1", b), rt::ExpressionError);
  EXPECT_THROW(eval("1e308 * 10"), rt::ExpressionError);  // malformed number, not an overflow
  EXPECT_NO_THROW(eval("SUB('abc', -9223372036854775807, 9223372036854775807)"));
  EXPECT_EQ(eval("INSTRING('a', 'bab', -9223372036854775807, 9223372036854775807)"), "0");
  EXPECT_EQ(eval("DATE(99999999999, 1, 1) & CHR(-1) & DAY(99999999999)"), "00");
  EXPECT_EQ(eval("2 ^ 64"), "18446744073709551616");
  EXPECT_THROW(eval("2 ^ 64 ^ 64"), rt::ExpressionError);  // past the range of a real
  EXPECT_NO_THROW(eval("INT(ABS(-9223372036854775807 - 1))"));
}

TEST_F(EvaluateTest, ScopesAndUnbind) {
  rt::Bindings s;
  int outer = 1, inner = 2;
  s.bind("X", outer);
  s.pushScope();
  s.bind("x", inner);
  EXPECT_EQ(rt::Expression::parse("X", s).evaluate().toText(), "2");
  s.popScope();
  EXPECT_EQ(rt::Expression::parse("X", s).evaluate().toText(), "1");
  s.unbind(" x ");
  EXPECT_THROW(rt::Expression::parse("X", s), rt::ExpressionError);
  s.bind("Y", outer);
  s.clear();
  EXPECT_EQ(s.find("Y"), nullptr);
}

TEST_F(EvaluateTest, RuntimeStyleEvaluateSetsTheErrorStatus) {
  int code = -1;
  std::string text;
  EXPECT_EQ(rt::evaluate("APV:VendorID + 1", b, &code, &text), "121");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(rt::errorStatus().errorCode, 0);
  EXPECT_EQ(rt::evaluate("APV:VendorID + ", b, &code, &text), "");
  EXPECT_EQ(code, rt::kExpressionSyntaxError);
  EXPECT_EQ(text, "expression ends too early at position 16");
  EXPECT_EQ(rt::errorStatus().errorCode, rt::kExpressionSyntaxError);
  EXPECT_EQ(rt::errorStatus().error, text);
  EXPECT_EQ(rt::evaluate("Nope", b), "");
  EXPECT_EQ(rt::errorStatus().errorCode, rt::kExpressionUnknownName);
  rt::errorStatus() = {};
}

}  // namespace
