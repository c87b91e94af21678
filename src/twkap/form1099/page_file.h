#pragma once
// The page files of the paper 1099 forms: where each field, caption and rule of a form prints,
// kept in form1099/pages/<name>.page and built into the library as text.
#include <string>
#include <vector>

namespace twkap::form1099 {

struct PageItem {
  enum Kind { Field, Text, Line } kind = Field;
  std::string name;      // the field or caption's name ("APH:Box1"; a second copy ends in ":2")
  int x = 0, y = 0, width = 0, height = 0;   // a line runs from (x, y) by (width, height)
  std::string picture;   // fields
  std::string caption;   // texts
};
struct PageBand {
  std::string name;
  int height = 0;
  std::vector<PageItem> items;
  const PageItem* item(const std::string& name) const;
};
struct PageFile {
  std::vector<PageBand> bands;
  const PageBand* band(const std::string& name) const;
};
// The page file of that name ("1099nec"); throws std::invalid_argument for an unknown name or a
// line it cannot read.
const PageFile& pageFile(const std::string& name);

}  // namespace twkap::form1099
