/*
 * Connects the general header-sorting rules to a browse list. TakeEvents decodes a header click
 * and passes it to the base class, whose results come back through the overrides SetHeaderText and
 * ApplySortOrder. If the list refuses the new order, refused_ is set and TakeEvents puts the
 * earlier sort state back. Init must run first, since clicks are ignored until then.
 */
#include "twkap/frame/windows/browse_sort_header.h"

#include "rt/text.h"
#include "ui/browse.h"
#include "ui/manager.h"

namespace twkap {

BrowseSortHeader::BrowseSortHeader(ui::Browse& browse, std::vector<std::string> viewFields)
    : browse_(browse), viewFields_(std::move(viewFields)) {}

void BrowseSortHeader::Init() {
  std::vector<Column> cols;
  // Icon-only columns are handed over with width 0; the others get at least 1, so a zero width
  // stands for icon-only columns alone.
  for (const ui::Column& c : browse_.columns())
    cols.push_back({c.header, c.field, c.value.picture, c.iconOnly ? 0 : std::max(1, c.width)});
  ListSortHeader::Init(std::move(cols), !viewFields_.empty(), viewFields_);
  USESORTCOLORS = false;
}

bool BrowseSortHeader::TakeEvents(ui::WindowManager& window) {
  if (!Inited() || window.event() != ui::Event::HeaderPressed ||
      !window.field(browse_.list().equate()))
    return false;
  // The low 16 bits carry the column and the bits above them the mouse key with its modifiers.
  // Ctrl wins when Shift is held too.
  const int column = window.keyCode() & 0xFFFF;
  const int mods = window.keyCode() >> 16;
  if ((mods & 0xFF) == ui::MouseLeft2) return false;  // a double-click on a column border: not a sort
  const int kind = (mods & ui::CtrlKey) ? kCtrlClick : (mods & ui::ShiftKey) ? kShiftClick : kPlainClick;
  // A column the list cannot be ordered by (its field is not one of the list's own) changes
  // nothing: the marks and the order stay as they were.
  const auto entries = QUEUELISTSORT;
  const int sortOrder = SORTORDER, prevSortOrder = PREVSORTORDER;
  const auto headers = shownHeaders_;
  const std::string order = appliedOrder;
  refused_ = false;
  TakeHeaderClick(column, kind);
  if (refused_) {
    QUEUELISTSORT = entries;
    SORTORDER = sortOrder;
    PREVSORTORDER = prevSortOrder;
    for (size_t i = 0; i < headers.size(); ++i) {
      shownHeaders_[i] = headers[i];
      SetHeaderText(int(i + 1), headers[i]);
    }
    appliedOrder = order;
    // The list itself must be reset as well as the marks; its own order is the fallback when no
    // sort was applied or the earlier one is refused.
    if (order.empty() || !browse_.setOrderText(order)) browse_.setOrder(browse_.order());
  }
  return true;
}

void BrowseSortHeader::sortKeys(const std::string& field, std::vector<std::string> keys) {
  keys_[rt::upper(field)] = std::move(keys);
}

// With keys "A" and "+B", a descending click gives "-A,+B". The first key must be stored without a
// sign, because one is put in front of it here.
std::string BrowseSortHeader::SortFieldExpression(std::string_view picture, std::string_view field, char sign) {
  auto it = keys_.find(rt::upper(std::string(field)));
  if (it == keys_.end() || it->second.empty()) return ListSortHeader::SortFieldExpression(picture, field, sign);
  std::string order = std::string(1, sign) + it->second.front();
  for (size_t i = 1; i < it->second.size(); ++i) order += "," + it->second[i];
  return order;
}

void BrowseSortHeader::SetHeaderText(int column, const std::string& text) {
  browse_.setHeaderText(column, text);
}

void BrowseSortHeader::ApplySortOrder(const std::string& order) {
  ListSortHeader::ApplySortOrder(order);
  if (order.empty())
    browse_.setOrder(browse_.order());
  else if (!browse_.setOrderText(order))
    refused_ = true;
}

}  // namespace twkap
