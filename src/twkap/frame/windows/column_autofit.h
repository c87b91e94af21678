// Fitting a list column to its widest cell when the user double-clicks the column's right border.
// The width computation is kept apart from measuring: the window supplies a measure of a text in
// a font (the list's own units).
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {
class Browse;
class WindowManager;
}  // namespace ui

namespace twkap {

struct FitFont {
  std::string name;
  int size = 0;
  int style = 0;
  int charset = 0;
};

// A cell style's font parts; each part that is set replaces the list's.
struct FitStyle {
  std::optional<std::string> name;
  std::optional<int> size, style, charset;
};

struct FitCell {
  std::string text;                  // the value formatted with the column's picture
  std::optional<FitStyle> style;     // the row's cell style, when the column has styles
};

struct FitColumn {
  bool exists = true;
  bool resizable = true;
  int width = 0;
  std::string header;
  int headerOffsets = 0;  // sum of the list's four header offsets
  int cellOffsets = 0;    // sum of the column's four cell offsets
  bool hasIcon = false;
  int iconRowAllowance = 0;  // the list's row allowance for an icon
  FitFont listFont;
  std::vector<FitCell> cells;
};

using TextMeasure = std::function<int(const FitFont& font, std::string_view text)>;

// The width that fits the header and every cell, or nothing when the column is left alone
// (missing, not resizable or hidden).
std::optional<int> FitColumnWidth(const FitColumn& column, const TextMeasure& measure);

// The sum of the widths of the columns in the same group as `column` (0-based indexes).
int GroupWidth(const std::vector<int>& widths, const std::vector<int>& groups, size_t column);

// The registered lists of one window.
class ListColumnAutoFit {
 public:
  static constexpr int kDoubleClick = 5;
  void Init() { INITIALIZED = true; }
  void AddList(int listControl);
  bool IsRegistered(int listControl) const;
  // Handled when the event is a double-click on a registered list's column border.
  bool TakeEvent(int key, int control, bool onColumnBorder) const {
    return INITIALIZED && key == kDoubleClick && IsRegistered(control) && onColumnBorder;
  }
  void Kill() {
    INITIALIZED = false;
    lists_.clear();
  }
  bool INITIALIZED = false;

 private:
  std::vector<int> lists_;
};

// The auto-fit on a window's browse lists: a double-click on the right border of a column's
// header fits that column to its header and its widest loaded cell (dialog units).
class BrowseColumnAutoFit : public ListColumnAutoFit {
 public:
  void AddList(ui::Browse& browse);
  // Every event of the window, before its own handling: true when it was a border double-click on
  // a registered list (handled here).
  bool TakeEvents(ui::WindowManager& window);
  // Fits one column (from 1); the new width, or nothing when the column is left alone.
  static std::optional<int> Fit(ui::Browse& browse, int column);

 private:
  std::vector<ui::Browse*> browses_;
};

}  // namespace twkap
