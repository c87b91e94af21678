// Small pieces shared by the vendor windows: bindings of record fields to controls, read-only
// columns, and the banding of list rows.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "rt/decimal.h"
#include "rt/text.h"
#include "twkap/shared/globals.h"
#include "ui/bind.h"
#include "ui/browse.h"

namespace twkap::vendor_ui {

// A fixed text shown and taken as it is; its entry is made as wide as the field.
template <std::size_t N>
ui::Use text(rt::String<N>& f) {
  ui::Use u = ui::use([&f] { return f.str(); }, [&f](const std::string& t) { f = t; return true; });
  u.picture = "@s" + std::to_string(N);
  return u;
}

// A decimal field through a picture; a value the field cannot hold is refused.
template <int D, int P>
ui::Use decimal(rt::Dec<D, P>& f, std::string picture) {
  return ui::use(f, std::move(picture));
}

// A value that is only shown.
inline ui::Use shown(std::function<std::string()> get) {
  return ui::use(std::move(get), [](const std::string&) { return true; });
}

// Rows 1, 3, 5 … of a loaded page take the suite's banding colour as their background.
inline void greenBar(std::vector<ui::Row>& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (auto& c : rows[i].cells) c.bg = i % 2 == 0 ? GLO.ListBoxGreenBar : ui::NoColor;
}

}  // namespace twkap::vendor_ui
