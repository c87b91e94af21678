// E-13B magnetic ink characters drawn from outlines on the standard's grid: characters 0.117 in
// high on a 0.013 in grid, 8 characters per inch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace report::micr {

constexpr int kPitch = 125;  // mils from one character to the next
constexpr int kHeight = 117;
constexpr int kGrid = 13;    // mils per grid cell

struct Cell {
  int col, row;  // grid cell from the glyph's top-left
  int cols, rows;
};

// The symbols: transit (also 'A' and U+2446), amount ('B', U+2447), on-us ('C', U+2448) and dash
// ('D', U+2449).
enum Symbol : char32_t { Transit = 0x2446, Amount = 0x2447, OnUs = 0x2448, Dash = 0x2449 };

// The character a UTF-8 code point of a MICR text stands for, or 0 for a blank.
char32_t normalise(char32_t c);
// The filled rectangles of a glyph (empty for a blank or an unknown character).
const std::vector<Cell>& glyph(char32_t c);
// The code points of a UTF-8 text.
std::u32string decode(const std::string& utf8);

}  // namespace report::micr
