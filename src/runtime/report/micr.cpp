#include "report/micr.h"

#include <map>

namespace report::micr {

namespace {

// Glyphs on a 7 × 9 grid of 0.013 in cells, row 0 at the top.  The strokes follow the style of
// E-13B: squared shapes whose lower parts carry the heavier strokes.
struct Pattern {
  char32_t c;
  const char* rows[9];
};

constexpr Pattern kPatterns[] = {
    {U'0', {".#####.", ".#...#.", ".#...#.", ".#...#.", ".#...#.", "##...##", "##...##", "##...##", "#######"}},
    {U'1', {"..##...", "...#...", "...#...", "...#...", "...#...", "..###..", "..###..", "..###..", "..###.."}},
    {U'2', {"######.", ".....#.", ".....#.", ".....#.", "######.", "##.....", "##.....", "##.....", "#######"}},
    {U'3', {"#####..", "....#..", "....#..", "....#..", "..#####", ".....##", ".....##", ".....##", "#######"}},
    {U'4', {".#.....", ".#.....", ".#.....", ".#..#..", ".#..#..", "#######", "....##.", "....##.", "....##."}},
    {U'5', {"######.", "#......", "#......", "#......", "######.", ".....##", ".....##", ".....##", "#######"}},
    {U'6', {"#......", "#......", "#......", "#......", "#######", "##....#", "##....#", "##....#", "#######"}},
    {U'7', {"#######", ".....#.", "....#..", "...##..", "...##..", "...##..", "...##..", "...##..", "...##.."}},
    {U'8', {".#####.", ".#...#.", ".#...#.", ".#####.", "##...##", "##...##", "##...##", "##...##", "#######"}},
    {U'9', {"#######", "#....#.", "#....#.", "#....#.", "#######", ".....##", ".....##", ".....##", ".....##"}},
    {Transit, {"##..###", "##..###", "##..###", "##.....", "##.....", "##.....", "##..###", "##..###", "##..###"}},
    {Amount, {"##.....", "##.....", "##.##..", "##.##..", "##.##..", "##.##..", "##...##", "##...##", "##....."}},
    {OnUs, {"##.##..", "##.##..", "##.##..", "##.##..", "##.##..", "##.##..", ".......", "#######", "#######"}},
    {Dash, {".......", ".......", "##.....", "##.....", "##.##..", "...##..", "...##.#", "......#", "......."}},
};

std::map<char32_t, std::vector<Cell>> build() {
  std::map<char32_t, std::vector<Cell>> out;
  for (const auto& p : kPatterns) {
    auto& cells = out[p.c];
    for (int r = 0; r < 9; ++r) {
      const char* row = p.rows[r];
      for (int c = 0; c < 7;) {
        if (row[c] != '#') {
          ++c;
          continue;
        }
        int start = c;
        while (c < 7 && row[c] == '#') ++c;
        // join with the same run on the row above, so that strokes are single rectangles
        bool joined = false;
        for (auto& cell : cells)
          if (cell.col == start && cell.cols == c - start && cell.row + cell.rows == r) {
            ++cell.rows;
            joined = true;
            break;
          }
        if (!joined) cells.push_back({start, r, c - start, 1});
      }
    }
  }
  return out;
}

}  // namespace

char32_t normalise(char32_t c) {
  switch (c) {
    case U'A': case U'a': return Transit;
    case U'B': case U'b': return Amount;
    case U'C': case U'c': return OnUs;
    case U'D': case U'd': return Dash;
    default: return c;
  }
}

const std::vector<Cell>& glyph(char32_t c) {
  static const auto glyphs = build();
  static const std::vector<Cell> none;
  auto it = glyphs.find(normalise(c));
  return it == glyphs.end() ? none : it->second;
}

std::u32string decode(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char b = s[i];
    int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out += cp;
    i += n;
  }
  return out;
}

}  // namespace report::micr
