// The currency editor of twkmisc: money pictures and money texts in the company's currency.
#pragma once
#include <string>
#include <string_view>

#include "rt/decimal.h"

namespace suite {

// "Token": the picture a money entry or report field takes when the company shows its currency
// token: the given picture with the dollar sign after "@n" (a picture that already has one, or is
// no number picture, comes back as it is); the value is not used.
// "Amount": the value as currency text, "$1,234.50" or "-$12.00" (the sign kept before the token).
// Any other mode answers the picture unchanged.
std::string EDITCURRENCY(const rt::Decimal& value, std::string_view picture, std::string_view mode);

}  // namespace suite
