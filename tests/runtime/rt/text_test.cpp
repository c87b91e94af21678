/*
 * Checks the fixed-length string type and the free text functions of rt by comparing calls with
 * literal results. Positions and counts are in characters of UTF-8 text, and positions start at 1.
 * The tests share no state, but the first one reuses its variables, so the checks there depend on
 * the assignments above them.
 */
#include "rt/text.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(FixedText, AssignmentCutsAndComparisonIgnoresTrailingBlanks) {
  rt::String<5> s = "abcdefg";
  EXPECT_EQ(s.str(), "abcde");
  s = "ab   ";
  EXPECT_EQ(s.str(), "ab");
  EXPECT_EQ(s.padded(), "ab   ");
  EXPECT_TRUE(s == "ab");
  EXPECT_TRUE(s == "ab        ");
  // The shorter side compares as if filled with blanks: a blank (32) lies below '!' (33) but above
  // a tab (9). Without the filling the next check would fail, as a plain prefix sorts first.
  EXPECT_TRUE(s < "ab!");
  EXPECT_TRUE(s > "ab\t");  // a blank sorts above a tab
  s = "ÄÖÜßéxyz";           // characters, not bytes
  EXPECT_EQ(s.str(), "ÄÖÜßé");
  EXPECT_EQ(rt::len(s), 5);
  rt::String<10> t = "ÄÖÜßé  ";
  EXPECT_TRUE(s == t);
  rt::String<3> shorter;
  shorter = t;
  EXPECT_EQ(shorter.str(), "ÄÖÜ");
  EXPECT_TRUE(shorter.empty() == false);
  EXPECT_TRUE(rt::String<4>().empty());
  EXPECT_TRUE(rt::String<4>("b") > rt::String<9>("abc"));
}

TEST(TextFunctions, ClipCaseAndLength) {
  EXPECT_EQ(rt::clip("  a b  "), "  a b");
  EXPECT_EQ(rt::upper("abc-xyz é"), "ABC-XYZ É");
  EXPECT_EQ(rt::lower("ABC Ä ß"), "abc ä ß");
  EXPECT_EQ(rt::len("héllo  "), 7);
  EXPECT_EQ(rt::charCount("\xff\xfe"), 2u);  // invalid bytes count one each
  // ï takes two bytes, so a cut after three bytes would split it.
  EXPECT_EQ(rt::cutChars("naïve", 3), "naï");
  EXPECT_EQ(rt::space(3), "   ");
}

TEST(TextFunctions, Sub) {
  struct Case {
    const char* s;
    // A negative start counts from the end: -3 of nine characters is position 7. A start before
    // the first character, such as -12, gives an empty text and is not moved to 1.
    long start, length;
    const char* out;
  } cases[] = {
      {"ABCDEFGHI", 1, 3, "ABC"}, {"ABCDEFGHI", 4, 2, "DE"},  {"ABCDEFGHI", 8, 5, "HI"},
      {"ABCDEFGHI", -3, 3, "GHI"}, {"ABCDEFGHI", -1, 1, "I"}, {"ABCDEFGHI", 10, 1, ""},
      {"ABCDEFGHI", 2, 0, ""},    {"ABCDEFGHI", -12, 2, ""},  {"äöüxy", 2, 2, "öü"},
      {"äöüxy", -2, 5, "xy"},     {"ABCDEFGHI", 3, LONG_MAX, "CDEFGHI"}, {"äöüxy", 3, LONG_MAX, "üxy"},
      {"äöüxy", LONG_MIN, 2, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(rt::sub(c.s, c.start, c.length), c.out) << c.s << " " << c.start;
}

TEST(TextFunctions, Instring) {
  EXPECT_EQ(rt::instring("DEF", "ABCDEFGHIJ"), 4);
  // Positions 1, 4 and 7 are tried, and the match at 4 is the second.
  EXPECT_EQ(rt::instring("DEF", "ABCDEFGHIJ", 3, 1), 2);  // step number, not position
  EXPECT_EQ(rt::instring("DEF", "ABCDEFGHIJ", 2, 1), 0);  // 4 is not on the step grid
  EXPECT_EQ(rt::instring("C", "ABCABC", 1, 4), 6);
  // A negative step searches towards the front, from the last character when the start is 0, yet
  // -1 still gives a position.
  EXPECT_EQ(rt::instring("C", "ABCABC", -1, 0), 6);
  EXPECT_EQ(rt::instring("C", "ABCABC", -1, 5), 3);
  EXPECT_EQ(rt::instring("X", "ABC"), 0);
  EXPECT_EQ(rt::instring("", "ABC"), 0);
  EXPECT_EQ(rt::instring("CDE", "ABCD"), 0);
  EXPECT_EQ(rt::instring("ü", "aäöü"), 4);
  // Extreme steps and starts end the search instead of running past the end.
  EXPECT_EQ(rt::instring("A", "ABCABC", LONG_MAX, 1), 1);
  EXPECT_EQ(rt::instring("B", "ABCABC", LONG_MAX, 1), 0);
  EXPECT_EQ(rt::instring("C", "ABCABC", LONG_MIN, 0), 1);  // the last position only
  EXPECT_EQ(rt::instring("A", "ABCABC", LONG_MIN, 0), 0);
  EXPECT_EQ(rt::instring("C", "ABCABC", 1, LONG_MAX), 0);
}

TEST(TextFunctions, Justification) {
  EXPECT_EQ(rt::left("  ab  "), "ab    ");
  EXPECT_EQ(rt::right("  ab  "), "    ab");
  // Of the five spare blanks the odd one goes behind the text.
  EXPECT_EQ(rt::center("ab", 7), "  ab   ");
  EXPECT_EQ(rt::left("abc", 5), "abc  ");
  // Too long a text keeps its beginning, even when set to the right.
  EXPECT_EQ(rt::right("abc", 2), "ab");
  EXPECT_EQ(rt::right("é", 3), "  é");
  EXPECT_EQ(rt::all("ab", 5), "ababa");
  EXPECT_EQ(rt::all("-", 3), "---");
  EXPECT_EQ(rt::all("", 3), "");
  EXPECT_EQ(rt::all("é", 3), "ééé");
  EXPECT_TRUE(rt::sameNoCase("?APV:VendorName", "?apv:VENDORNAME"));
  EXPECT_TRUE(rt::sameNoCase("Café", "CAFÉ"));
  EXPECT_FALSE(rt::sameNoCase("?List:1", "?List:2"));
  EXPECT_FALSE(rt::sameNoCase("abc", "abcd"));
  EXPECT_EQ(rt::all("ab", 2'000'000).size(), 2'000'000u);  // linear, not one pass per character
}

TEST(TextFunctions, NumericInlistChooseValChr) {
  for (const char* yes : {"12", " -1.5 ", "+.5", "0.", "007"}) EXPECT_TRUE(rt::numeric(yes)) << yes;
  for (const char* no : {"", "-", ".", "1,000", "1e5", "12a", "1.2.3"}) EXPECT_FALSE(rt::numeric(no)) << no;
  EXPECT_EQ(rt::inlist("B", {"A", "B  ", "C"}), 2);
  EXPECT_EQ(rt::inlist("D", {"A", "B", "C"}), 0);
  EXPECT_EQ(rt::choose(2, {"x", "y", "z"}), "y");
  // A number past the last value picks the last one.
  EXPECT_EQ(rt::choose(9, {"x", "y", "z"}), "z");
  EXPECT_EQ(rt::choose(true, 1, 2), 1);
  EXPECT_EQ(rt::val("A"), 65);
  EXPECT_EQ(rt::val("é"), 233);
  EXPECT_EQ(rt::val("\u201C"), 0x93);  // typographic quote keeps its Windows code
  EXPECT_EQ(rt::chr(0x93), "\u201C");
  EXPECT_EQ(rt::chr(65), "A");
  EXPECT_EQ(rt::chr(233), "é");
  EXPECT_EQ(rt::val(""), 0);
}

}  // namespace
