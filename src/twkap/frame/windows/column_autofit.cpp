/*
 * Sizes a list column to its widest content when its header border is clicked. BrowseColumnAutoFit
 * finds the list the event belongs to, gathers the column's header, cells and fonts into a
 * FitColumn, and lets FitColumnWidth work out the width through a measuring callback. That
 * calculation knows nothing of the window layer, so it runs on plain data.
 */
#include "twkap/frame/windows/column_autofit.h"

#include <algorithm>

#include "ui/browse.h"
#include "ui/manager.h"

namespace twkap {

std::optional<int> FitColumnWidth(const FitColumn& col, const TextMeasure& measure) {
  if (!col.exists || !col.resizable || col.width < 1) return std::nullopt;
  int widest = 0;
  // A header measuring 40 with offsets of 3 needs 40 + 2 + 6 = 48.
  if (!col.header.empty()) widest = measure(col.listFont, col.header) + 2 + 2 * col.headerOffsets;
  for (const FitCell& cell : col.cells) {
    // Each cell starts from the list's font, and its style replaces only the parts it sets.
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
    // With a list font of 9 and an allowance of 25, an icon adds 9 + (25 - 9) = 25; a cell font of
    // 12 would make it 28.
    if (col.hasIcon) width += font.size + (col.iconRowAllowance - col.listFont.size);
    widest = std::max(widest, width + 1);
  }
  return widest;
}

// Widths {10, 20, 30} with groups {1, 1, 2} give 30 for column 0. Entries beyond the shorter
// vector are ignored.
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

void BrowseColumnAutoFit::AddList(ui::Browse& browse) {
  auto it = std::find(browses_.begin(), browses_.end(), &browse);
  if (it == browses_.end()) it = browses_.insert(browses_.end(), &browse);
  // The list's number is its position plus one, and TakeEvents rebuilds it the same way, so
  // browses_ must keep its order. Adding a browse again finds the same number.
  ListColumnAutoFit::AddList(int(it - browses_.begin()) + 1);
}

bool BrowseColumnAutoFit::TakeEvents(ui::WindowManager& window) {
  if (window.event() != ui::Event::HeaderPressed) return false;
  for (size_t i = 0; i < browses_.size(); ++i) {
    ui::Browse& b = *browses_[i];
    if (!window.field(b.list().equate())) continue;
    const int key = (window.keyCode() >> 16) & 0xFF;
    // A refused click returns false, which leaves the event to other handlers.
    if (!TakeEvent(key, int(i) + 1, b.mouseOnBorder())) return false;
    Fit(b, window.keyCode() & 0xFFFF);
    return true;
  }
  return false;
}

std::optional<int> BrowseColumnAutoFit::Fit(ui::Browse& b, int column) {
  if (column < 1 || column > int(b.columns().size())) return std::nullopt;
  const ui::Column& c = b.columns()[size_t(column - 1)];
  FitColumn fit;
  fit.resizable = c.resizable;
  fit.width = b.columnWidth(column);
  fit.header = c.header;
  fit.headerOffsets = b.headerPadding();
  fit.cellOffsets = b.cellPadding();
  fit.iconRowAllowance = b.iconWidth(column);
  // Must be set before the font size is added below, or every column would seem to have an icon.
  fit.hasIcon = fit.iconRowAllowance > 0;
  fit.listFont = {b.fontName(), b.fontSize(), 400, 0};
  fit.iconRowAllowance += fit.listFont.size;  // the allowance counts from the font's size
  for (const ui::Row& r : b.rows())
    if (size_t(column - 1) < r.cells.size()) {
      // A cell in a weight of its own (bold rows) is measured in that weight; a column that shows
      // only icons draws no text, so its cells measure their icon and margins alone.
      const ui::Cell& cell = r.cells[size_t(column - 1)];
      std::optional<FitStyle> style;
      if (cell.weight) style = FitStyle{{}, {}, cell.weight, {}};
      fit.cells.push_back({c.iconOnly ? std::string() : cell.text, style});
    }
  const auto width = FitColumnWidth(fit, [&b](const FitFont& f, std::string_view text) {
    return b.textWidth(std::string(text), f.name, f.size, f.style);
  });
  // No value means the column may not be resized, and its width stays as it was.
  if (width) b.setColumnWidth(column, *width);
  return width;
}

}  // namespace twkap
