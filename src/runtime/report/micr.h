// E-13B magnetic ink characters drawn as outlines on the character grid of the E-13B design: squares
// of 0.013 in, a matrix 7 squares wide and 9 high (0.091 by 0.117 in), characters 0.125 in apart
// measured from the right edge of one to the right edge of the next, and the MICR line of a check
// laid out on its numbered character positions (position 1 the rightmost, 5/16 in from the check's
// right edge).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace report::micr {

constexpr int kPitch = 125;  // mils from one character's right edge to the next one's
constexpr int kHeight = 117;  // the height of the digits, the transit and the amount symbol
constexpr int kGrid = 13;     // mils per grid square
constexpr int kColumns = 7, kRows = 9;

struct Cell {
  int col, row;  // grid square from the glyph's top-left (row 0 at the top of the 9-row matrix)
  int cols, rows;
};

// The symbols: transit (also 'A' and U+2446), amount ('B', U+2447), on-us ('C', U+2448) and dash
// ('D', U+2449).
enum Symbol : char32_t { Transit = 0x2446, Amount = 0x2447, OnUs = 0x2448, Dash = 0x2449 };

// The character a code point of a MICR text stands for ('A' .. 'D' and '-' for the symbols).
char32_t normalise(char32_t c);
// The filled rectangles of a glyph (empty for a blank or an unknown character); they never overlap.
const std::vector<Cell>& glyph(char32_t c);
// A glyph's width and height in grid squares (0 for a blank), and the rows it spans.
int width(char32_t c);
int height(char32_t c);
int topRow(char32_t c);
// The code points of a UTF-8 text.
std::u32string decode(const std::string& utf8);

// ---- the MICR line of a check ---------------------------------------------------------------------

// The character positions of the fields (ANSI X9 check layout): the amount field 1 to 12 (encoded
// by the bank of first deposit, left empty), the on-us field ending in an on-us symbol at 14 and
// reaching at most 32, the transit field 33 to 43 (transit symbols at 43 and 33, the nine digits of
// the routing number between, or on a Canadian cheque the five-digit transit, the dash and the
// three-digit institution), the external processing code at 44 (blank), and the auxiliary on-us
// field (the check number between two on-us symbols) whose right symbol stands at 45 and whose left
// one stands at most at 56 (ten digits).
constexpr int kOnUsEnd = 14, kOnUsLast = 32, kTransitFirst = 33, kTransitLast = 43, kAuxEnd = 45, kAuxLast = 56;
constexpr int kAuxDigits = kAuxLast - kAuxEnd - 1;  // 10

struct CodeLine {
  std::string problem;     // why the line cannot be printed; empty when it can
  enum class Field { None, CheckNumber, Routing, OnUs } field = Field::None;  // the field at fault
  std::string characters;  // from the leftmost used position to position kOnUsEnd, blanks as ' '
  int leftPosition = 0;    // the position of characters[0]
  std::string checkNumber, routing, onUs;  // the fields as found
};

// Lays out a MICR line written as the check run stores it: an optional auxiliary on-us field
// "C<number>C", the transit field "A<nine digits>A" (a Canadian cheque's "A<transit>D<institution>A")
// and the on-us field ending in "C" ("-" or "D"
// is the dash). Blanks between the fields are ignored; the fields go to their positions whatever
// their lengths, and a field too long for its positions is refused, never moved into another one.
CodeLine layoutCodeLine(const std::string& micrLine);

// The x (mils, from the same origin as `rightEdgeOfPosition1`) of the left edge of the character
// cell of `position`.
constexpr int cellLeft(int rightEdgeOfPosition1, int position) { return rightEdgeOfPosition1 - position * kPitch; }

}  // namespace report::micr
