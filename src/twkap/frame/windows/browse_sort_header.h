// Header sorting of a window's browse list: the sort header rules on the window layer's list.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "twkap/frame/list_sort_header.h"

namespace ui {
class Browse;
class WindowManager;
}  // namespace ui

namespace twkap {

class BrowseSortHeader : public ListSortHeader {
 public:
  // viewFields: the fields of the list's view (the sortable ones); empty = every named column.
  explicit BrowseSortHeader(ui::Browse& browse, std::vector<std::string> viewFields = {});
  // Takes the columns of the browse (call after they are declared).
  void Init();
  // Every event of the window, before its own handling: true when it was a header click on the
  // list (handled here).
  bool TakeEvents(ui::WindowManager& window);
  // The keys a column's field sorts by instead of the field alone: the first takes the direction of
  // the click, the others keep their own ("+API:InvoiceDate": ascending either way).
  void sortKeys(const std::string& field, std::vector<std::string> keys);
  std::string SortFieldExpression(std::string_view picture, std::string_view field, char sign) override;
  // A blank order returns the list to its own current order.
  void ApplySortOrder(const std::string& order) override;
  // The sort marks ("Name[+]", "Name[-2]") shown in the list's headers.
  void SetHeaderText(int column, const std::string& text) override;
  ui::Browse& browse() const { return browse_; }

 private:
  ui::Browse& browse_;
  std::vector<std::string> viewFields_;
  std::map<std::string, std::vector<std::string>> keys_;   // by upper-case field
  bool refused_ = false;  // the list refused the last order handed to it
};

}  // namespace twkap
