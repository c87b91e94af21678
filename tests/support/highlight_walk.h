// A window opened from a form under test, walked as a user browsing it would: each list's highlight
// moved to the row naming one of `others` (the last row where none does), then the window closed as
// its close box closes it.
#pragma once

#include <set>
#include <string>

#include "rt/text.h"
#include "ui/browse.h"
#include "ui/driver.h"
#include "ui/manager.h"

namespace twk_test {

inline void moveHighlightAndClose(ui::Screen& w, const std::set<std::string>& others) {
  for (ui::Browse* b : w.manager().browses()) {
    const std::string list = b->list().equate();
    if (b->list().hidden()) continue;
    const auto rows = w.rows(list);
    if (rows.empty()) continue;
    int at = 0;
    for (std::size_t r = 0; r < rows.size() && !at; ++r)
      for (const auto& cell : rows[r])
        if (others.count(rt::clip(cell))) at = int(r) + 1;
    w.select(list, at ? at : int(rows.size()));
  }
  w.close();
}

}  // namespace twk_test
