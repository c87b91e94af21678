// A letter-size page file holding lines of text one under the other, from one inch down.
#pragma once

#include <string>
#include <vector>

#include "report/pagefile.h"

namespace frame_test {

inline void writeTextPage(const std::string& file, int number, const std::vector<std::string>& lines) {
  report::PageWriter w(8500, 11000, number);
  int y = 1000;
  for (const auto& t : lines) {
    report::Record r;
    r.kind = report::RecordKind::Text;
    r.x = 1000, r.y = y, r.w = 5000, r.h = 300;
    r.font = w.font({"Liberation Sans", 1000, 0});
    r.text = t;
    w.add(r);
    y += 500;
  }
  w.save(file);
}

}  // namespace frame_test
