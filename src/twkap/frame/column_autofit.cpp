/*
 * Works out how wide a list column must be for its header and its widest cell, adds up the widths
 * of a column group, and remembers which list controls were added.
 */
#include "twkap/frame/column_autofit.h"

#include <algorithm>

namespace twkap {

// No value means the column has no width to fit; with neither header nor cells the answer is 0.
std::optional<int> FitColumnWidth(const FitColumn& col, const TextMeasure& measure) {
  if (!col.exists || !col.resizable || col.width < 1) return std::nullopt;
  int widest = 0;
  if (!col.header.empty()) widest = measure(col.listFont, col.header) + 2 + 2 * col.headerOffsets;
  for (const FitCell& cell : col.cells) {
    // A cell style overrides just the font parts it sets; the rest stay the list's.
    FitFont font = col.listFont;
    if (cell.style) {
      if (cell.style->name) font.name = *cell.style->name;
      if (cell.style->size) font.size = *cell.style->size;
      if (cell.style->style) font.style = *cell.style->style;
      if (cell.style->charset) font.charset = *cell.style->charset;
    }
    std::string_view text = cell.text;
    const size_t b = text.find_first_not_of(' ');
    text = b == std::string_view::npos ? std::string_view() : text.substr(b);
    const size_t e = text.find_last_not_of(' ');
    text = text.substr(0, e == std::string_view::npos ? 0 : e + 1);
    int width = measure(font, text) + 2 * col.cellOffsets;
    if (col.hasIcon) width += font.size + (col.iconRowAllowance - col.listFont.size);
    widest = std::max(widest, width + 1);
  }
  return widest;
}

// `column` must be an index into groups, as at() throws otherwise. Widths 10, 20, 30 with groups
// 1, 1, 2 give 30 for column 0.
int GroupWidth(const std::vector<int>& widths, const std::vector<int>& groups, size_t column) {
  int sum = 0;
  for (size_t i = 0; i < widths.size() && i < groups.size(); ++i)
    if (groups[i] == groups.at(column)) sum += widths[i];
  return sum;
}

void ListColumnAutoFit::AddList(int listControl) {
  Init();
  if (!IsRegistered(listControl)) lists_.push_back(listControl);
}

bool ListColumnAutoFit::IsRegistered(int listControl) const {
  return std::find(lists_.begin(), lists_.end(), listControl) != lists_.end();
}

}  // namespace twkap
