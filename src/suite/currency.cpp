#include "suite/currency.h"

#include <cctype>

#include "rt/picture.h"
#include "rt/text.h"

namespace suite {

std::string EDITCURRENCY(const rt::Decimal& value, std::string_view picture, std::string_view mode) {
  if (mode == "Amount") {
    const std::string digits = rt::clip(rt::left(rt::Picture("@n15.2").format(value.abs())));
    return (value.sign() < 0 ? "-$" : "$") + digits;
  }
  std::string p(picture);
  if (mode != "Token") return p;
  if (p.size() < 2 || p[0] != '@' || std::tolower(static_cast<unsigned char>(p[1])) != 'n') return p;
  if (p.find('$') != std::string::npos) return p;
  return p.insert(2, "$");
}

}  // namespace suite
