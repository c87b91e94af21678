/*
 * Checks that picture strings turn values into fixed-width text and that the text turns back into
 * values. Most tests are tables: rt::format is compared with the exact expected text, blanks
 * included, and rt::deformat with plain text, where an empty result means the input was refused.
 * Dates and times are plain counts, so their read-back is compared with std::to_string of the
 * count. Tests that read two-digit years first fix the clock, since the century depends on the
 * current date, and clear it afterwards.
 */
#include "rt/picture.h"

#include <gtest/gtest.h>

#include "rt/datetime.h"

using rt::Decimal;

namespace {

// Goes through value() so that a mistyped literal fails here and does not continue as some number.
Decimal D(const char* s) { return Decimal::parse(s).value(); }

// Serves both directions. When formatting, value is a plain number and shown the edited text; when
// deformatting, value is the edited or typed text and shown the plain number, or empty if refused.
struct NumberCase {
  const char* picture;
  const char* value;
  const char* shown;
};

// Traced for "@n-15.2" and -1234.567: rounding to two places gives -1234.57, grouping gives
// -1,234.57 with 9 characters, and 6 blanks in front make up the width of 15. Sign, commas and
// point all count, so 1000000000 would need 16 characters and is shown as # signs.
TEST(NumberPictures, Format) {
  // The sign is decided after rounding: -0.004 becomes 0.00 without a minus, and -0.001 is blank
  // under a trailing b. A leading 0 or * in the width replaces the padding blanks, and v drops the
  // point but keeps its places, so 12.34 shows as 1234. Parenthesis and trailing-minus forms keep
  // a blank where a positive number has no sign, so columns line up.
  const NumberCase cases[] = {
      // amounts with a leading minus, grouping, two places, blank when zero
      {"@n-15.2", "1234.5", "       1,234.50"},
      {"@n-15.2", "-1234.567", "      -1,234.57"},
      {"@n-15.2", "0", "           0.00"},
      {"@n-15.2", "-0.004", "           0.00"},  // rounds to zero: no sign
      {"@n-15.2", "0.5", "           0.50"},
      {"@n-15.2", "-999999999.99", "-999,999,999.99"},  // just fits
      {"@n-15.2", "1000000000", "###############"},    // too wide: filled with #
      {"@n-21.2b", "0", "                     "},
      {"@n-21.2b", "-0.001", "                     "},
      {"@n-21.2b", "-7", "                -7.00"},
      {"n-21.2B", "12", "                12.00"},
      {"@n-15.2b", "1000000", "   1,000,000.00"},
      // currency sign in front of the sign, as written
      {"@n$-15.2", "-1234.5", "     $-1,234.50"},
      {"@n$-15.2", "12", "         $12.00"},
      {"n$-21.2b", "0", "                     "},
      {"@n$-18.2", "100", "           $100.00"},
      // unsigned pictures still show a minus for a negative value
      {"@n14.2", "-5", "         -5.00"},
      {"@n19.2", "1234567.891", "       1,234,567.89"},
      // plain digits and fills
      {"@n_6", "123456", "123456"},
      {"@n_6", "1234567", "######"},
      {"@n_6b", "0", "      "},
      {"@n_6", "0", "     0"},
      {"@n_8", "42", "      42"},
      {"@n6", "12345", "12,345"},
      {"@n6", "123456", "######"},
      {"@n6_", "1234", " 1 234"},
      {"@n3", "1", "  1"},
      {"@n3", "1000", "###"},
      {"@N4", "12", "  12"},
      {"@n06", "42", "000042"},
      {"@n-06", "-42", "-00042"},
      {"@n*9.2", "45", "****45.00"},
      {"@n-15_.2", "-1234567.5", "  -1 234 567.50"},
      // places other than two, rounding half away from zero
      {"@n-17.4", "2.00005", "           2.0001"},
      {"@n-13.4", "-2.00005", "      -2.0001"},
      {"@n10.3", "1234.5675", " 1,234.568"},
      {"@n-15.5", "12.345678", "       12.34568"},
      {"@n-8.3", "7.25", "   7.250"},
      {"@n-14", "-1234567", "    -1,234,567"},
      // percent and other texts around the number, counted in the width
      {"@n7.2~%~", "12.5", " 12.50%"},
      {"@n4~%~", "5", "  5%"},
      {"@N7.3~%~b", "0", "       "},
      {"@n-8.2~%~b", "-3.333", "  -3.33%"},
      {"@n~€~-12.2", "-1234.5", "  €-1,234.50"},  // widths count characters
      {"@n-10.2~ CAD~", "5", "  5.00 CAD"},
      {"@n~€~08.2", "5", "€0005.00"},
      // other sign forms, decimal comma, implied places
      {"@n(10.2)", "-2347.25", "(2,347.25)"},
      {"@n(10.2)", "2347.25", " 2,347.25 "},
      {"@n9.2-", "-2347.25", "2,347.25-"},
      {"@n9.2-", "2347.25", "2,347.25 "},
      {"@n_9'2", "4550.75", "  4550,75"},
      {"@n9.'2", "4550.75", " 4.550,75"},
      {"@n9.", "4550000", "4.550.000"},
      {"@n_7v2", "12.34", "   1234"},
  };
  for (const auto& c : cases) EXPECT_EQ(rt::format(D(c.value), c.picture), c.shown) << c.picture << " " << c.value;
  // Wide pictures fill all the way.
  EXPECT_EQ(rt::format(D("5"), "@n0200"), std::string(199, '0') + "5");
  // 180 characters: one minus, 175 asterisks and the four of 1.00.
  EXPECT_EQ(rt::format(D("-1"), "@n-*180.2"), "-" + std::string(175, '*') + "1.00");
  EXPECT_EQ(rt::format(D("7"), "@n300"), std::string(299, ' ') + "7");
}

TEST(NumberPictures, OtherValueTypes) {
  rt::Picture money("@n-15.2");
  EXPECT_EQ(money.format(42), "          42.00");
  EXPECT_EQ(money.format(-42LL), "         -42.00");
  // The double nearest to 2.675 lies slightly below it, so 2.68 comes out only if the value is
  // rounded as the decimal 2.675.
  EXPECT_EQ(money.format(2.675), "           2.68");
  EXPECT_EQ(money.format(1e300), "###############");
  EXPECT_EQ(money.format(std::string_view(" -3.5 ")), "          -3.50");
  // Text that is not a number formats as zero, whereas deformat refuses it.
  EXPECT_EQ(money.format(std::string_view("abc")), "           0.00");
  EXPECT_EQ(rt::format(12.345678, "@n-15.5"), "       12.34568");  // unit price shown with five places
  EXPECT_EQ(rt::format(7, "@n3"), "  7");
  EXPECT_EQ(money.width(), 15);
  EXPECT_EQ(money.places(), 2);
  EXPECT_EQ(money.kind(), 'n');
}

// The result keeps the places as typed, so -1,234.50 gives -1234.50 and 1234 stays 1234. Blank
// input is zero, not an error. Zero loses its sign.
TEST(NumberPictures, Deformat) {
  // Under v the last two digits are the places and the rest must be grouped properly: 1,23456
  // splits into 1,234 and 56, but 1,234 splits into 1,2 and 34 and is refused. With "@n9.'2" the
  // point groups and the comma is decimal, so 4.55 fails as a group of two.
  const NumberCase cases[] = {
      {"@n-15.2", "      -1,234.50", "-1234.50"},
      {"@n-15.2", "1234", "1234"},
      {"@n$-15.2", "  $-1,234.5", "-1234.5"},
      {"@n(10.2)", "(2,347.25)", "-2347.25"},
      {"@n9.2-", "2,347.25-", "-2347.25"},
      {"@n9.'2", "4.550,75", "4550.75"},
      {"@n7.2~%~", " 12.50%", "12.50"},
      {"@n_7v2", "1234", "12.34"},
      {"@n-15.2", "   ", "0"},
      {"@n-15.2", "-0.00", "0.00"},
      {"@n-15.2", "12x", ""},
      {"@n-15.2", "1.2.3", ""},
      // one sign, in front, behind or as parentheses around the whole number
      {"@n-15.2", "+5", "5"},
      {"@n-15.2", " - 5 ", "-5"},
      {"@n-15.2", "5-", "-5"},
      {"@n-15.2", "(5)", "-5"},
      {"@n-15.2", "$-5", "-5"},
      {"@n-15.2", "-$5", "-5"},
      {"@n~€~-12.2", "€-1,234.50", "-1234.50"},
      {"@n-10.2~ CAD~", "  5.00 CAD", "5.00"},
      {"@n-*180.2", "-****1.00", "-1.00"},
      {"@n-15.2", ".5", "0.5"},
      {"@n-15.2", "-", ""},
      {"@n-15.2", "--5", ""},
      {"@n-15.2", "(-5)", ""},
      {"@n-15.2", "-5-", ""},
      {"@n-15.2", "+-5", ""},
      {"@n-15.2", "(5", ""},
      {"@n-15.2", "5)", ""},
      {"@n-15.2", "5+", ""},
      // nothing between the digits but grouping in threes and one point
      {"@n-15.2", "5-3", ""},
      {"@n-15.2", "5 3", ""},
      {"@n-15.2", "5(3)", ""},
      {"@n-15.2", "1,234,567.89", "1234567.89"},
      {"@n-15.2", "12,34", ""},
      {"@n-15.2", "1,2345", ""},
      {"@n-15.2", "1,,234", ""},
      {"@n-15.2", ",123", ""},
      {"@n-15.2", "1.234,5", ""},
      {"@n-15.2", "$$5", ""},
      {"@n9.'2", "4,5", "4.5"},
      {"@n9.'2", "4.55", ""},
      {"@n-10v2", "1,23456", "1234.56"},
      {"@n-10v2", "1,234", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(rt::deformat(c.value, c.picture), c.shown) << c.picture << " " << c.value;
}

// Runs each picture against each value, so a new sign, fill or text form has to be understood in
// both directions.
TEST(NumberPictures, WhatIsShownReadsBack) {
  for (const char* pic : {"@n-15.2", "@n$-15.2", "@n(10.2)", "@n9.2-", "@n9.'2", "@n_9'2", "@n-*12.2", "@n-012.2",
                          "@n~€~-12.2", "@n-10.2~ CAD~", "@n-10v2", "@n-12-.2", "@n-12_.2", "@n7.2~%~"})
    for (const char* value : {"0", "5", "-5", "1234.56", "-1234.56", "999999.99", "-0.05"}) {
      const std::string shown = rt::format(D(value), pic);
      // An overflow holds no digits to read back. For example, 999999.99 needs at least 10
      // characters and does not fit "@n9.2-".
      if (shown.find('#') != std::string::npos) continue;
      const auto back = Decimal::parse(rt::deformat(shown, pic));
      // Both sides pass through Decimal, so 5.00 read back equals 5. The word "refused" makes a
      // failed read visible in the message.
      EXPECT_EQ(back ? back->toPlainString() : "refused", D(value).toPlainString()) << pic << " '" << shown << "'";
    }
}

TEST(Pictures, BadPicturesAreRefused) {
  // Covers missing and zero widths, numbers past the last date and time picture, an unknown letter
  // after the width, and patterns or ~ texts that are empty or not closed.
  for (const char* bad : {"", "@", "@x5", "@n", "@n-.2", "@s", "@s0", "@d19", "@d0", "@t9", "@n-15.2q", "@p##",
                          "@pp", "@n~x5", "@e"})
    EXPECT_THROW(rt::Picture{bad}, std::invalid_argument) << bad;
  EXPECT_THROW(rt::format(1, "@q1"), std::invalid_argument);
}

// Month, day and year stand in the order rt::date takes them, not in the order shown.
struct DateCase {
  const char* picture;
  long m, d, y;
  const char* shown;
};

TEST(DatePictures, FormatAndDeformat) {
  // Pins today to June 15, 2024, so that a year such as 99 or 43 reads back the same whenever the
  // test runs.
  rt::setTestClock(rt::date(6, 15, 2024), 1);
  // Pictures without a day, @d13 to @d16, use the first of the month, because that is the day they
  // read back as.
  const DateCase cases[] = {
      {"@d1", 3, 5, 2024, " 3/05/24"},        {"@d01", 3, 5, 2024, "03/05/24"},
      {"@d01", 12, 31, 1999, "12/31/99"},     {"@d01", 1, 1, 2000, "01/01/00"},
      {"@d1b", 1, 1, 2043, " 1/01/43"},       {"@d2", 2, 29, 2024, " 2/29/2024"},
      {"@d02", 10, 1, 1801, "10/01/1801"},    {"@d3", 10, 31, 1959, "OCT 31,1959"},
      {"@d4", 9, 5, 2024, "September 5, 2024"}, {"@d5", 3, 5, 2024, " 5/03/24"},
      {"@d6", 3, 5, 2024, " 5/03/2024"},      {"@d7", 3, 5, 2024, " 5 MAR 24"},
      {"@d8", 1, 31, 2025, "31 JAN 2025"},    {"@d9", 3, 5, 2024, "24/03/05"},
      {"@d10", 3, 5, 2024, "2024/03/05"},     {"@d11", 3, 5, 2024, "240305"},
      {"@d12", 12, 31, 2023, "20231231"},     {"@d13", 3, 1, 2024, " 3/24"},
      {"@d14", 3, 1, 2024, " 3/2024"},        {"@d15", 3, 1, 2024, "24/03"},
      {"@d16", 3, 1, 2024, "2024/03"},        {"@d17", 3, 5, 2024, "  3/5/2024"},
      {"@d18", 3, 5, 2024, "Tuesday, March 5, 2024"},
      {"@d1-", 3, 5, 2024, " 3-05-24"},       {"@d2.", 3, 5, 2024, " 3.05.2024"},
      {"@D01", 12, 31, 2024, "12/31/24"},     {"d01B", 7, 4, 1976, "07/04/76"},
  };
  for (const auto& c : cases) {
    rt::Date d = rt::date(c.m, c.d, c.y);
    EXPECT_EQ(rt::format(d, c.picture), c.shown) << c.picture;
    EXPECT_EQ(rt::deformat(c.shown, c.picture), std::to_string(d)) << c.picture << " " << c.shown;
  }
  // The checks above are EXPECT, not ASSERT, so a failed case still reaches this line and later
  // tests get the real clock.
  rt::clearTestClock();
}

TEST(DatePictures, ZeroAndOutOfRange) {
  // With b, day 0 becomes blanks at the full width of 8.
  EXPECT_EQ(rt::format(0, "@d01b"), "        ");
  EXPECT_EQ(rt::format(0, "@d1B"), "        ");
  EXPECT_EQ(rt::format(0, "@d01"), "12/28/00");  // day 0 is a calendar day when not blanked
  EXPECT_EQ(rt::format(1, "@d2"), "12/29/1800");
  EXPECT_EQ(rt::format(0, "@d2"), "12/28/1800");  // the day before day 1
  // Days before 0 or after rt::kLastDate fill the picture's own width with #: 8 for @d01, 10 for
  // @d2.
  EXPECT_EQ(rt::format(-1, "@d01"), "########");
  EXPECT_EQ(rt::format(rt::kLastDate + 1, "@d2"), "##########");
  EXPECT_EQ(rt::format(rt::kLastDate, "@d2"), "12/31/9999");
  EXPECT_EQ(rt::deformat("", "@d01b"), "0");
}

TEST(DatePictures, DeformatTypedDates) {
  rt::setTestClock(rt::date(6, 15, 2024), 1);
  // A missing year is taken from the clock, so 3/5 is in 2024. By default a two-digit year lies at
  // most 19 years ahead: 43 is 2043, 44 is 1944. >10 changes the limit to 10 years ahead (34 is
  // 2034, 35 is 1935), and <10 starts the century 10 years back (14 is 2014, 13 is 2113).
  struct Case {
    const char* picture;
    const char* typed;
    long m, d, y;  // 0 = refused
  } cases[] = {
      {"@d01", "3/5/24", 3, 5, 2024},     {"@d01", "3-5-2024", 3, 5, 2024},  {"@d01", "030524", 3, 5, 2024},
      {"@d01", "03052024", 3, 5, 2024},   {"@d01", "3/5", 3, 5, 2024},       {"@d01", "12/31/44", 12, 31, 1944},
      {"@d01", "1/1/43", 1, 1, 2043},     {"@d02", "2/29/2023", 0, 0, 0},    {"@d01", "13/1/24", 0, 0, 0},
      {"@d01", "1/1/1700", 0, 0, 0},      {"@d01", "abc", 0, 0, 0},          {"@d01", "1/2/3/4", 0, 0, 0},
      {"@d8", "5 mar 2024", 3, 5, 2024},  {"@d4", "march 5, 24", 3, 5, 2024}, {"@d6", "31/12/2023", 12, 31, 2023},
      {"@d1>10", "1/1/34", 1, 1, 2034},   {"@d1>10", "1/1/35", 1, 1, 1935},  {"@d1<10", "1/1/14", 1, 1, 2014},
      {"@d1<10", "1/1/13", 1, 1, 2113},
  };
  for (const auto& c : cases) {
    // Month 0 marks a refused input, for which deformat returns empty text.
    std::string expect = c.m ? std::to_string(rt::date(c.m, c.d, c.y)) : "";
    EXPECT_EQ(rt::deformat(c.typed, c.picture), expect) << c.picture << " " << c.typed;
  }
  rt::clearTestClock();
}

TEST(TimePictures, FormatAndDeformat) {
  // Where a picture shows no seconds the case has 0, since they could not be read back.
  // Twelve-hour forms show hour 0 as 12 AM and hour 12 as 12 PM.
  struct Case {
    const char* picture;
    long h, m, s;
    const char* shown;
  } cases[] = {
      {"@t1", 17, 30, 0, "17:30"},     {"@t01", 7, 5, 0, "07:05"},      {"@t2", 7, 5, 0, "0705"},
      {"@T3", 17, 30, 0, " 5:30PM"},   {"@t3", 0, 5, 0, "12:05AM"},     {"@t3", 12, 0, 0, "12:00PM"},
      {"@t4", 9, 8, 7, " 9:08:07"},    {"@t5", 23, 59, 59, "235959"},   {"@t6", 13, 1, 2, " 1:01:02PM"},
      {"@t7", 13, 1, 0, " 1:01 PM"},   {"@t8", 13, 1, 2, " 1:01:02 PM"}, {"@t1.", 17, 30, 0, "17.30"},
  };
  for (const auto& c : cases) {
    rt::Time t = rt::time(c.h, c.m, c.s);
    EXPECT_EQ(rt::format(t, c.picture), c.shown) << c.picture;
    EXPECT_EQ(rt::deformat(c.shown, c.picture), std::to_string(t)) << c.picture;
  }
  EXPECT_EQ(rt::format(0, "@t3b"), "       ");
  EXPECT_EQ(rt::format(rt::kLastTime + 1, "@t1"), "#####");
  // Reading is looser than the picture: a 24-hour picture also takes digits without a colon and a
  // pm suffix.
  EXPECT_EQ(rt::deformat("1730", "@t1"), std::to_string(rt::time(17, 30)));
  EXPECT_EQ(rt::deformat("5:30 pm", "@t1"), std::to_string(rt::time(17, 30)));
  // An hour of 13 contradicts PM, and the other inputs are out of range, not a time, or have too
  // many parts.
  for (const char* bad : {"25:00", "13:00PM", "12:60", "noon", "1:2:3:4:5"})
    EXPECT_EQ(rt::deformat(bad, "@t1"), "") << bad;
  EXPECT_EQ(rt::deformat(" ", "@t3"), "0");
}

TEST(TextPictures, CutAndPad) {
  EXPECT_EQ(rt::format(std::string_view("abcdef"), "@s3"), "abc");
  EXPECT_EQ(rt::format(std::string_view("ab"), "@s4"), "ab  ");
  // The width counts characters; two of these letters take four bytes in UTF-8.
  EXPECT_EQ(rt::format(std::string_view("äöüß"), "@S2"), "äö");
  EXPECT_EQ(rt::format(D("-12.50"), "@s10"), "-12.5     ");
  EXPECT_EQ(rt::format(42, "@s5"), "42   ");
  // Padding is kept when text is read back, unlike the blanks around a number.
  EXPECT_EQ(rt::deformat("ab  ", "@s4"), "ab  ");
}

TEST(PatternPictures, FormatAndDeformat) {
  EXPECT_EQ(rt::format(123456789, "@p###-##-####p"), "123-45-6789");
  // Four places take 0042: < shows a leading zero as a blank, while # shows its digit even when it
  // is zero, as the next check proves.
  EXPECT_EQ(rt::format(42, "@pPage: <<<#p"), "Page:   42");
  EXPECT_EQ(rt::format(0, "@pPage: <<<#p"), "Page:    0");
  // Five digits do not fit four places, so the result is all #.
  EXPECT_EQ(rt::format(12345, "@p<<<#p"), "####");
  EXPECT_EQ(rt::format(0, "@p###pb"), "   ");
  EXPECT_EQ(rt::format(std::string_view("5551234567"), "@p(###)###-####p"), "(555)123-4567");
  EXPECT_EQ(rt::deformat("(555)123-4567", "@p(###)###-####p"), "5551234567");
  // Bare digits are accepted without the pattern's punctuation.
  EXPECT_EQ(rt::deformat("5551234567", "@p(###)###-####p"), "5551234567");
  EXPECT_EQ(rt::deformat("Page:   42", "@pPage: <<<#p"), "42");
  EXPECT_EQ(rt::deformat("12a", "@p###p"), "");
  EXPECT_EQ(rt::format(std::string_view("ab1"), "@k^^-#k"), "AB-1");
  EXPECT_EQ(rt::deformat("AB-1", "@k^^-#k"), "AB1");
  EXPECT_EQ(rt::format(1234.56, "@e12.3"), "   1.235E+03");
}

TEST(Pictures, CachedByText) {
  const rt::Picture& a = rt::picture("@n-15.2");
  const rt::Picture& b = rt::picture("@n-15.2");
  // Comparing addresses proves that the second call returned the same object, not an equal copy.
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(rt::picture(" @n-15.2 ").width(), 15);
}

}  // namespace
