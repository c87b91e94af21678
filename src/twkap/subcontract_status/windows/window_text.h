// Amounts as the subcontract windows show them.
#pragma once

#include <string>

#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/shared/invoice_amounts.h"

namespace twkap::subcontract_status {

// An amount in its picture, without the picture's leading blanks (the controls align it).
inline std::string shownAmount(Cents c, const char* picture = "@n-14.2") {
  std::string t = rt::format(rt::Decimal::fromScaled(c, 2), picture);
  t.erase(0, t.find_first_not_of(' '));
  return rt::clip(t);
}

}  // namespace twkap::subcontract_status
