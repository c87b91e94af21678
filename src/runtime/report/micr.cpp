/*
 * Turns the characters of a check's MICR line into rectangles to draw, and a stored MICR text into
 * a row of characters at fixed positions. The shapes are kept as text patterns, which the first
 * lookup converts into a map of rectangles; the glyph, size and row queries all read that map
 * through one lookup that normalises the character first. The layout does not use the map. It
 * reads the check number, routing and account fields from left to right, gives up at the first
 * fault with a message and the field concerned, and places the characters once all fields have
 * passed.
 */
#include "report/micr.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

namespace report::micr {

namespace {

// The fourteen characters on the E-13B grid, row 0 at the top, each row as wide as the character.
// E-13B characters are built of horizontal and vertical strokes on the 0.013 in grid: the digits,
// the transit and the amount symbol fill the 9 rows (0.117 in), the on-us symbol 7 rows and the
// dash 3; the widths run from 4 squares (the one) to 7 (the four and the symbols), and the strokes
// of the lower part are the heavier ones, so that each character gives its own magnetic signal.
struct Pattern {
  // The code point as normalise() returns it, a digit or a Symbol value; a letter 'A' to 'D' as
  // key would never be found.
  char32_t c;
  // All kRows entries must be given, since build() measures each with strlen; an empty string is a
  // row without ink.
  const char* rows[kRows];
};

constexpr Pattern kPatterns[] = {
    {U'0', {"######", "#....#", "#....#", "#....#", "##..##", "##..##", "##..##", "##..##", "######"}},
    {U'1', {"###.", "..#.", "..#.", "..#.", "..##", "####", "####", "####", "####"}},
    {U'2', {"#####", "....#", "....#", "....#", "#####", "##...", "##...", "##...", "#####"}},
    {U'3', {"#####.", "....#.", "....#.", "....#.", "######", "....##", "....##", "....##", "######"}},
    {U'4', {"#......", "#......", "#......", "#...##.", "#...##.", "#######", "....##.", "....##.", "....##."}},
    {U'5', {"######", "#.....", "#.....", "#.....", "######", "....##", "....##", "....##", "######"}},
    {U'6', {"#.....", "#.....", "#.....", "#.....", "######", "##..##", "##..##", "##..##", "######"}},
    {U'7', {"######", ".....#", ".....#", "....##", "...##.", "...##.", "...##.", "...##.", "...##."}},
    {U'8', {".####.", ".#..#.", ".#..#.", ".####.", "######", "##..##", "##..##", "##..##", "######"}},
    {U'9', {"######", "#....#", "#....#", "#....#", "######", "....##", "....##", "....##", "....##"}},
    {Transit, {"##..###", "##..###", "##..###", "##.....", "##.....", "##.....", "##..###", "##..###", "##..###"}},
    {Amount, {"##.#...", "##.#...", "##.#...", "...#...", "...#...", "...#...", "...#.##", "...#.##", "...#.##"}},
    {OnUs, {"", "", "##..##.", "##..##.", "##..##.", "##..##.", "", "#######", "#######"}},
    {Dash, {"", "", "", "##.##.#", "##.##.#", "##.##.#", "", "", ""}},
};

struct Glyph {
  std::vector<Cell> cells;
  int width = 0, height = 0, top = 0;
};

// Cuts each row into runs of '#' and stacks equal runs of successive rows into one rectangle. The
// one, for example, becomes four cells: 3 by 1 at the top, 1 by 3 in column 2, 2 by 1 in row 4 and
// 4 by 4 below.
std::map<char32_t, Glyph> build() {
  std::map<char32_t, Glyph> out;
  for (const auto& p : kPatterns) {
    Glyph& g = out[p.c];
    int first = -1, last = -1;
    for (int r = 0; r < kRows; ++r) {
      const char* row = p.rows[r];
      const int n = int(std::strlen(row));
      for (int c = 0; c < n;) {
        if (row[c] != '#') {
          ++c;
          continue;
        }
        const int start = c;
        while (c < n && row[c] == '#') ++c;
        // c stands one past the run's end here, so the width reaches to the rightmost ink and
        // trailing dots do not count.
        g.width = std::max(g.width, c);
        if (first < 0) first = r;
        last = r;
        // a run continuing the same run of the row above makes one taller rectangle
        bool joined = false;
        // Only a rectangle ending just above row r may grow; a blank row or a change of column or
        // width starts a new one.
        for (auto& cell : g.cells)
          if (cell.col == start && cell.cols == c - start && cell.row + cell.rows == r) {
            ++cell.rows;
            joined = true;
            break;
          }
        if (!joined) g.cells.push_back({start, r, c - start, 1});
      }
    }
    g.top = first;
    // Blank rows between inked ones count: the on-us symbol has ink in rows 2 to 5 and 7 to 8, so
    // its top is 2 and its height 7.
    g.height = last - first + 1;
  }
  return out;
}

// The map is built at the first call and not changed afterwards, so pointers into it stay good for
// later calls. Null means that there is no pattern, as for a blank.
const Glyph* find(char32_t c) {
  static const auto glyphs = build();
  auto it = glyphs.find(normalise(c));
  return it == glyphs.end() ? nullptr : &it->second;
}

bool digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

char32_t normalise(char32_t c) {
  switch (c) {
    case U'A': case U'a': return Transit;
    case U'B': case U'b': return Amount;
    case U'C': case U'c': return OnUs;
    case U'D': case U'd': case U'-': return Dash;
    default: return c;
  }
}

const std::vector<Cell>& glyph(char32_t c) {
  // Static, so that the reference returned for an unknown character outlives the call.
  static const std::vector<Cell> none;
  const Glyph* g = find(c);
  return g ? g->cells : none;
}

int width(char32_t c) {
  const Glyph* g = find(c);
  return g ? g->width : 0;
}

int height(char32_t c) {
  const Glyph* g = find(c);
  return g ? g->height : 0;
}

int topRow(char32_t c) {
  const Glyph* g = find(c);
  return g ? g->top : 0;
}

// The lead byte gives the length and the high bits, each following byte adds six more. The bytes
// E2 91 86 give 2, then 0x91, then 0x2446, the transit symbol.
std::u32string decode(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char b = s[i];
    int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    // The test against the size keeps a sequence cut off by the end of the text from reading past
    // it.
    for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out += cp;
    i += n;
  }
  return out;
}

CodeLine layoutCodeLine(const std::string& line) {
  CodeLine out;
  using F = CodeLine::Field;
  // Returns a copy of the result with the fields read so far still filled in; leftPosition is
  // still 0, because it is set only on success.
  auto fail = [&](F field, std::string why) {
    out.problem = std::move(why);
    out.field = field;
    out.characters.clear();
    return out;
  };
  size_t i = 0;
  auto skipBlanks = [&] {
    while (i < line.size() && line[i] == ' ') ++i;
  };
  auto upper = [](char c) { return char(std::toupper(static_cast<unsigned char>(c))); };
  skipBlanks();
  // auxiliary on-us field: the check number between on-us symbols
  if (i < line.size() && upper(line[i]) == 'C') {
    const size_t close = line.find_first_of("Cc", i + 1);
    if (close == std::string::npos) return fail(F::CheckNumber, "the check number field of the MICR line has no closing on-us symbol");
    out.checkNumber = line.substr(i + 1, close - i - 1);
    i = close + 1;
    for (char c : out.checkNumber)
      if (!digit(c)) return fail(F::CheckNumber, "the check number " + out.checkNumber + " is not made of digits only");
    // An empty number passes the digit loop above, so it needs its own test.
    if (out.checkNumber.empty()) return fail(F::CheckNumber, "the check number field of the MICR line is empty");
    if (int(out.checkNumber.size()) > kAuxDigits)
      return fail(F::CheckNumber, "the check number " + out.checkNumber + " has " + std::to_string(out.checkNumber.size()) +
                  " digits; the check number field of the MICR line holds at most " + std::to_string(kAuxDigits));
    skipBlanks();
  }
  // transit field
  if (i >= line.size() || upper(line[i]) != 'A') return fail(F::Routing, "the MICR line has no routing number field");
  const size_t close = line.find_first_of("Aa", i + 1);
  if (close == std::string::npos) return fail(F::Routing, "the routing number field of the MICR line has no closing transit symbol");
  out.routing = line.substr(i + 1, close - i - 1);
  i = close + 1;
  // nine digits (an ABA routing number), or a Canadian bank's five-digit transit, the dash and its
  // three-digit institution
  bool digits = out.routing.size() == 9;
  for (size_t k = 0; k < out.routing.size(); ++k) {
    const char c = out.routing[k];
    digits = digits && (digit(c) || (k == 5 && (c == '-' || upper(c) == 'D')));
  }
  if (!digits)
    return fail(F::Routing, out.routing.empty() ? std::string("the routing number is blank")
                                    : "the routing number " + out.routing + " is not nine digits, nor a transit and institution");
  // on-us field: the rest, ending in an on-us symbol
  skipBlanks();
  // Blanks inside the field are kept, since each takes up a position; only those around it are
  // dropped.
  std::string onUs = line.substr(i);
  while (!onUs.empty() && onUs.back() == ' ') onUs.pop_back();
  out.onUs = onUs;
  if (onUs.size() < 2 || upper(onUs.back()) != 'C') return fail(F::OnUs, "the account number field of the MICR line is blank or not closed by an on-us symbol");
  for (char c : onUs)
    if (!digit(c) && c != ' ' && c != '-' && upper(c) != 'C' && upper(c) != 'D')
      return fail(F::OnUs, "the account number field " + onUs + " holds a character a MICR line cannot print");
  // 19 characters reach from position 14 to 32 and fit; a twentieth would need 33, where the
  // closing transit symbol stands.
  if (kOnUsEnd + int(onUs.size()) - 1 > kOnUsLast)
    return fail(F::OnUs, "the account number field " + onUs + " has " + std::to_string(onUs.size()) +
                " characters; the on-us field of the MICR line holds at most " + std::to_string(kOnUsLast - kOnUsEnd + 1));
  // the positions, from the left
  const int left = out.checkNumber.empty() ? kTransitLast : kAuxEnd + int(out.checkNumber.size()) + 1;
  // Starting from blanks leaves position 44 and the unused on-us positions empty without further
  // work.
  std::string chars(size_t(left - kOnUsEnd + 1), ' ');
  // Positions count from the right and the string from the left: with left at 50, position 50 is
  // index 0 and position 14 is index 36, the last.
  auto put = [&](int position, char c) { chars[size_t(left - position)] = c; };
  if (!out.checkNumber.empty()) {
    put(left, 'C');
    for (size_t k = 0; k < out.checkNumber.size(); ++k) put(left - 1 - int(k), out.checkNumber[k]);
    put(kAuxEnd, 'C');
  }
  put(kTransitLast, 'A');
  for (size_t k = 0; k < 9; ++k) put(kTransitLast - 1 - int(k), out.routing[k] == '-' ? 'D' : upper(out.routing[k]));
  put(kTransitFirst, 'A');
  // The field is set against its right end: "123456C" has seven characters, starts at 20 and puts
  // its on-us symbol at 14.
  const int onUsLeft = kOnUsEnd + int(onUs.size()) - 1;
  for (size_t k = 0; k < onUs.size(); ++k) {
    char c = onUs[k] == '-' ? 'D' : upper(onUs[k]);
    put(onUsLeft - int(k), c);
  }
  out.characters = std::move(chars);
  out.leftPosition = left;
  return out;
}

}  // namespace report::micr
