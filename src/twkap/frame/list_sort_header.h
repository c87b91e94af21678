// Sorting a list by clicking its column headers: header marks and the order expression.
// The window supplies how an order is applied to its list (ApplySortOrder) and, through
// SetHeaderText and ShowSortColors, how the marks reach its list control.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace twkap {

class ListSortHeader {
 public:
  // Click kinds (the key code of the click).
  static constexpr int kPlainClick = 1, kShiftClick = 257, kCtrlClick = 513;

  struct Column {
    std::string header;   // header text as the list has it at Init
    std::string field;    // the row field shown in the column ("APV:VendorName")
    std::string picture;  // "@s50", "@n8" ...
    int width = 1;        // 0 = hidden
  };
  struct SortEntry {
    int column;  // LISTSORTCOLUMN
    int signedColumn;  // PREVLISTSORTCOLUMN: negative = descending
  };

  virtual ~ListSortHeader() = default;

  // columns: the list's columns, numbered from 1.  viewFields: the field names of the list's view
  // (hasView false: a list without a view, whose rows are sorted in place).
  void Init(std::vector<Column> columns, bool hasView, std::vector<std::string> viewFields = {});
  void Kill();
  bool Inited() const { return INITED; }

  // A header click on `column` of the kind given; returns true (the event is handled here).
  bool TakeHeaderClick(int column, int clickKind);

  virtual std::string SortFieldExpression(std::string_view picture, std::string_view field,
                                          char sign);
  virtual void ApplySortOrder(const std::string& order) { appliedOrder = order; }
  virtual bool IsSortableField(std::string_view field);
  virtual bool AllowSortChange(std::string_view /*field*/) { return true; }
  virtual void ShowSortColors(int signedColumn);
  virtual void SetHeaderText(int column, const std::string& text);

  void ClearSort();
  void ResetToDefault();
  void BuildOrder();
  void ResetHeaderTexts();
  std::string ColumnFieldName(int column) const;
  std::string ColumnHeaderText(int column) const;
  int GetSortColumn() const;
  std::string GetSortState() const;
  void SetSortState(std::string_view state);

  // The texts the headers show now, and the column widths the window reports.
  const std::string& HeaderText(int column) const { return shownHeaders_.at(size_t(column - 1)); }
  void SetColumnWidth(int column, int width);
  const std::vector<SortEntry>& SortEntries() const { return QUEUELISTSORT; }

  int SORTORDER = 0;
  int PREVSORTORDER = 0;
  bool FORCECHANGESIGNORDER = false;
  int LASTKEYCODE = kPlainClick;
  bool NOCASE = true;
  bool USEPICTUREFORCASE = false;
  bool DISABLENONVIEWCOLUMNS = true;
  bool MULTIPLECOLUMNS = true;
  bool USESORTCOLORS = true;
  int HDRSORTBACKCOLORASC = 0xA09E5F, HDRSORTBACKCOLORDEC = 0xA09E5F;
  int COLSORTBACKCOLORASC = 0xE6D8AD, COLSORTBACKCOLORDEC = 0xE6D8AD;
  // What the list shows: its sort column (0 = none) and the colours of that column.
  int shownSortColumn = 0, shownHeaderColor = -1, shownCellColor = -1;
  std::string appliedOrder;  // the order handed to the list last (by the default ApplySortOrder)

 protected:
  void ClickSortColumn();
  void ClickAddColumn();
  const Column* ColumnAt(int column) const;

  bool INITED = false;
  bool hasView_ = false;
  std::vector<Column> QUEUELISTHEADER;
  std::vector<std::string> viewFields_;
  std::vector<SortEntry> QUEUELISTSORT;
  std::vector<std::string> shownHeaders_;
};

}  // namespace twkap
