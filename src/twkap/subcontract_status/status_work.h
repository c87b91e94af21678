// Small helpers shared by the subcontract status rules (status_rules.cpp), the review
// (status_review.cpp) and the repair of stray invoice lines (status_repair.cpp): clipped text, a
// manager's code, money in cents and a keyed range read.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "rt/text.h"
#include "twkap/shared/invoice_amounts.h"
#include "twkap/shared/record_work.h"

namespace twkap::subcontract_status::detail {

inline std::string clip(std::string_view s) { return rt::clip(s); }
// How a job's manager lists name an employee: "*" id "*".
inline std::string managerCode(uint32_t employee) { return "*" + std::to_string(employee) + "*"; }
template <class D>
inline Cents money(const D& d) { return cents(d.value()); }

template <class R, class F>
void eachInRange(const char* file, const db::Key& key, int leading, const std::function<void(R&)>& set, F each) {
  Local<R> l(file);
  set(l.buf);
  if (l.acc.SetRange(key, leading) != db::Level::Benign) return;
  while (l.acc.TryNext() == db::Level::Benign) each(l.buf.rec());
}

}  // namespace twkap::subcontract_status::detail
