#include "twkap/frame/windows/browse_sort_header.h"

#include "ui/browse.h"
#include "ui/manager.h"

namespace twkap {

BrowseSortHeader::BrowseSortHeader(ui::Browse& browse, std::vector<std::string> viewFields)
    : browse_(browse), viewFields_(std::move(viewFields)) {}

void BrowseSortHeader::Init() {
  std::vector<Column> cols;
  for (const ui::Column& c : browse_.columns())
    cols.push_back({c.header, c.field, c.value.picture, c.iconOnly ? 0 : std::max(1, c.width)});
  ListSortHeader::Init(std::move(cols), !viewFields_.empty(), viewFields_);
  USESORTCOLORS = false;
}

bool BrowseSortHeader::TakeEvents(ui::WindowManager& window) {
  if (!Inited() || window.event() != ui::Event::HeaderPressed ||
      !window.field(browse_.list().equate()))
    return false;
  const int column = window.keyCode() & 0xFFFF;
  const int mods = window.keyCode() >> 16;
  if ((mods & 0xFF) == ui::MouseLeft2) return false;  // a double-click on a column border: not a sort
  const int kind = (mods & ui::CtrlKey) ? kCtrlClick : (mods & ui::ShiftKey) ? kShiftClick : kPlainClick;
  return TakeHeaderClick(column, kind);
}

void BrowseSortHeader::SetHeaderText(int column, const std::string& text) {
  browse_.setHeaderText(column, text);
}

void BrowseSortHeader::ApplySortOrder(const std::string& order) {
  ListSortHeader::ApplySortOrder(order);
  if (order.empty())
    browse_.setOrder(browse_.order());
  else
    browse_.setOrderText(order);
}

}  // namespace twkap
