/*
 * Sorts a list by clicks on its column headers. TakeHeaderClick checks the column and changes
 * QUEUELISTSORT, the ranked list of sort columns, in which a negative signedColumn means
 * descending. BuildOrder then turns that list into header marks, colours and the order text given
 * to ApplySortOrder. SetSortState fills the same list from a saved text and ends in BuildOrder
 * too. Init must come first, as TakeHeaderClick does nothing without it.
 */
#include "twkap/frame/list_sort_header.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "rt/text.h"

namespace twkap {

void ListSortHeader::Init(std::vector<Column> columns, bool hasView,
                          std::vector<std::string> viewFields) {
  // A second call changes nothing until Kill has run.
  if (INITED) return;
  INITED = true;
  QUEUELISTHEADER = std::move(columns);
  shownHeaders_.clear();
  // shownHeaders_ runs parallel to QUEUELISTHEADER: column n is at n - 1 in both.
  for (const auto& c : QUEUELISTHEADER) shownHeaders_.push_back(c.header);
  QUEUELISTSORT.clear();
  hasView_ = hasView;
  viewFields_.clear();
  for (const auto& f : viewFields) viewFields_.push_back(rt::upper(rt::clip(f)));
  USESORTCOLORS = true;
  HDRSORTBACKCOLORASC = HDRSORTBACKCOLORDEC = 0xA09E5F;
  COLSORTBACKCOLORASC = COLSORTBACKCOLORDEC = 0xE6D8AD;
  FORCECHANGESIGNORDER = false;
  LASTKEYCODE = kPlainClick;
  NOCASE = true;
  USEPICTUREFORCASE = false;
  DISABLENONVIEWCOLUMNS = true;
  SORTORDER = 0;
  PREVSORTORDER = 0;
  MULTIPLECOLUMNS = true;
}

void ListSortHeader::Kill() {
  if (!INITED) return;
  // The original header texts are put back while QUEUELISTHEADER still holds them.
  ClearSort();
  ResetHeaderTexts();
  QUEUELISTHEADER.clear();
  QUEUELISTSORT.clear();
  INITED = false;
}

// Columns count from 1; 0, a negative number or one past the last column gives null.
const ListSortHeader::Column* ListSortHeader::ColumnAt(int column) const {
  if (column < 1 || size_t(column) > QUEUELISTHEADER.size()) return nullptr;
  return &QUEUELISTHEADER[size_t(column - 1)];
}

void ListSortHeader::SetColumnWidth(int column, int width) {
  if (column >= 1 && size_t(column) <= QUEUELISTHEADER.size())
    QUEUELISTHEADER[size_t(column - 1)].width = width;
}

// False when Init has not run. A click on a hidden, unsortable or disallowed column returns true
// and leaves the sort as it was.
bool ListSortHeader::TakeHeaderClick(int c, int clickKind) {
  if (!INITED) return false;
  LASTKEYCODE = clickKind;
  if (c != 0) {
    // A column that does not exist or is hidden takes no click.
    const Column* col = ColumnAt(c);
    if (!col || col->width == 0) return true;
    const std::string field = ColumnFieldName(c);
    if (!IsSortableField(field)) return true;
    // AllowSortChange is not asked when the click stays on the column in PREVSORTORDER, as when
    // its direction is turned.
    if (c != std::abs(PREVSORTORDER) && !AllowSortChange(field)) return true;
  }
  // SORTORDER and FORCECHANGESIGNORDER are set before the click methods, which read them; the flag
  // lets a repeated click turn the direction.
  SORTORDER = c;
  FORCECHANGESIGNORDER = true;
  switch (LASTKEYCODE) {
    case kCtrlClick:
      MULTIPLECOLUMNS ? ClickAddColumn() : ClickSortColumn();
      break;
    case kShiftClick:
      ResetToDefault();
      LASTKEYCODE = kPlainClick;
      break;
    default:
      ClickSortColumn();
  }
  BuildOrder();
  // After a plain click the columns match and the sign is kept; after a Ctrl click on another
  // column PREVSORTORDER takes that column, unsigned.
  if (std::abs(PREVSORTORDER) != SORTORDER) PREVSORTORDER = SORTORDER;
  FORCECHANGESIGNORDER = false;
  return true;
}

// Makes the clicked column the whole sort. From PREVSORTORDER 0, a click on column 3 stores 3, the
// next one -3 and the one after that 3 again.
void ListSortHeader::ClickSortColumn() {
  if (std::abs(PREVSORTORDER) == SORTORDER && FORCECHANGESIGNORDER)
    PREVSORTORDER = -PREVSORTORDER;
  else
    PREVSORTORDER = std::abs(SORTORDER);
  QUEUELISTSORT = {{SORTORDER, PREVSORTORDER}};
}

// A new column goes in last, ascending. One already in the sort keeps its rank and turns its
// direction: with 2 and 4 in the list, a Ctrl click on 2 gives -2 and 4.
void ListSortHeader::ClickAddColumn() {
  auto it = std::find_if(QUEUELISTSORT.begin(), QUEUELISTSORT.end(),
                         [&](const SortEntry& e) { return e.column == SORTORDER; });
  if (it == QUEUELISTSORT.end())
    QUEUELISTSORT.push_back({SORTORDER, SORTORDER});
  else if (FORCECHANGESIGNORDER)
    it->signedColumn = -it->signedColumn;
}

void ListSortHeader::BuildOrder() {
  if (SORTORDER == 0) return;
  const Column* col = ColumnAt(SORTORDER);
  if (!col || col->width == 0) {
    // A hidden or missing column ends here, with SORTORDER back at the last column and the headers
    // and order untouched.
    SORTORDER = std::abs(PREVSORTORDER);
    return;
  }
  // Takes the marks off columns that have left the sort.
  ResetHeaderTexts();
  std::string order;
  const bool numbered = QUEUELISTSORT.size() > 1;
  for (size_t n = 0; n < QUEUELISTSORT.size(); ++n) {
    const SortEntry& e = QUEUELISTSORT[n];
    const char sign = e.signedColumn < 0 ? '-' : '+';
    const Column* c = ColumnAt(e.column);
    if (!c) continue;
    // A single sort column shows "Name[+]"; with two they show "Name[+1]" and "City[-2]".
    std::string mark = rt::clip(c->header) + "[" + sign + (numbered ? std::to_string(n + 1) : "") + "]";
    shownHeaders_[size_t(e.column - 1)] = mark;
    SetHeaderText(e.column, mark);
    order = rt::clip(order);
    if (!order.empty()) order += ",";
    order += SortFieldExpression(std::string_view(c->picture).substr(0, 10), rt::upper(c->field), sign);
  }
  // The colours follow the last column in the list, not the first in rank.
  if (!QUEUELISTSORT.empty() && QUEUELISTSORT.back().signedColumn != 0)
    ShowSortColors(QUEUELISTSORT.back().signedColumn);
  ApplySortOrder(order);
  FORCECHANGESIGNORDER = false;
}

std::string ListSortHeader::SortFieldExpression(std::string_view picture, std::string_view field,
                                                char sign) {
  // The picture's type letter: the character after its "@" ("@S" when the picture is empty).
  const std::string p = std::string(picture) + "@S";
  // The added "@S" means p[1] exists: "@N10" gives N and an empty picture gives S.
  const char t = char(std::toupper(static_cast<unsigned char>(p[1])));
  const std::string s(1, sign);
  if (t == 'N' || t == 'T' || t == 'D' || t == 'E') return s + std::string(field);
  if (NOCASE || (USEPICTUREFORCASE && t == 'S')) return s + "UPPER(" + std::string(field) + ")";
  return s + std::string(field);
}

bool ListSortHeader::IsSortableField(std::string_view field) {
  const std::string f = rt::upper(rt::clip(field));
  if (f.empty()) return false;
  // Without a view, or with DISABLENONVIEWCOLUMNS off, any field with a name can be sorted.
  if (DISABLENONVIEWCOLUMNS && hasView_)
    return std::find(viewFields_.begin(), viewFields_.end(), f) != viewFields_.end();
  return true;
}

void ListSortHeader::ShowSortColors(int signedColumn) {
  if (!USESORTCOLORS) return;
  shownSortColumn = std::abs(signedColumn);
  shownHeaderColor = signedColumn > 0 ? HDRSORTBACKCOLORASC : HDRSORTBACKCOLORDEC;
  shownCellColor = signedColumn > 0 ? COLSORTBACKCOLORASC : COLSORTBACKCOLORDEC;
}

// Does nothing; the callers store the text in shownHeaders_ themselves.
void ListSortHeader::SetHeaderText(int /*column*/, const std::string& /*text*/) {}

void ListSortHeader::ResetHeaderTexts() {
  for (size_t i = 0; i < QUEUELISTHEADER.size(); ++i) {
    shownHeaders_[i] = QUEUELISTHEADER[i].header;
    SetHeaderText(int(i + 1), shownHeaders_[i]);
  }
}

void ListSortHeader::ClearSort() {
  ResetHeaderTexts();
  PREVSORTORDER = 0;
  // Column numbers start at 1, so 0 stands for no sorted column.
  ShowSortColors(0);
  QUEUELISTSORT.clear();
}

void ListSortHeader::ResetToDefault() {
  ClearSort();
  ApplySortOrder("");
}

std::string ListSortHeader::ColumnFieldName(int column) const {
  const Column* c = ColumnAt(column);
  return c ? rt::upper(c->field) : std::string();
}

std::string ListSortHeader::ColumnHeaderText(int column) const {
  const Column* c = ColumnAt(column);
  return c ? rt::clip(c->header) : std::string();
}

// Gives the first column in rank, negative when descending, or SORTORDER when the list is empty.
int ListSortHeader::GetSortColumn() const {
  if (!INITED) return 0;
  if (QUEUELISTSORT.empty()) return SORTORDER;
  return QUEUELISTSORT.front().signedColumn;
}

std::string ListSortHeader::GetSortState() const {
  std::string s;
  for (const auto& e : QUEUELISTSORT) {
    if (!s.empty()) s += ",";
    s += (e.signedColumn < 0 ? "-" : "") + ColumnFieldName(e.column);
  }
  return s;
}

// Reads the text GetSortState writes, such as "NAME,-CITY", and accepts a leading + as well. A
// name that matches no visible column is dropped.
void ListSortHeader::SetSortState(std::string_view state) {
  QUEUELISTSORT.clear();
  size_t pos = 0;
  while (pos <= state.size() && !state.empty()) {
    size_t comma = state.find(',', pos);
    std::string name = rt::upper(rt::clip(state.substr(pos, comma == std::string_view::npos ? state.npos : comma - pos)));
    bool desc = false;
    if (!name.empty() && (name[0] == '+' || name[0] == '-')) {
      desc = name[0] == '-';
      name.erase(0, 1);
    }
    for (size_t i = 0; i < QUEUELISTHEADER.size(); ++i) {
      if (QUEUELISTHEADER[i].width > 0 && rt::upper(QUEUELISTHEADER[i].field) == name) {
        const int c = int(i + 1);
        QUEUELISTSORT.push_back({c, desc ? -c : c});
        break;
      }
    }
    if (!MULTIPLECOLUMNS && !QUEUELISTSORT.empty()) break;
    if (comma == std::string_view::npos) break;
    pos = comma + 1;
  }
  if (QUEUELISTSORT.empty()) {
    ResetHeaderTexts();
    return;
  }
  // BuildOrder returns at once while SORTORDER is 0, so it is set first.
  SORTORDER = QUEUELISTSORT.front().column;
  PREVSORTORDER = QUEUELISTSORT.front().signedColumn;
  BuildOrder();
}

}  // namespace twkap
