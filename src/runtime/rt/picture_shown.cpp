// Values as entries and lists show them: the picture's text without the blanks that pad it to its
// width, and what the user typed taken back.
#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "rt/picture.h"

namespace rt {

namespace {
size_t characters(const std::string& s) {  // UTF-8 characters
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

std::string trim(std::string s, bool leading) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  size_t a = leading ? s.find_first_not_of(' ') : 0;
  return a == std::string::npos ? "" : s.substr(a);
}
}  // namespace

std::string formatPicture(const std::string& plain, const std::string& pic) {
  try {
    const Picture& p = picture(pic);
    switch (p.kind()) {
      case 'n': case 'e': {
        auto d = Decimal::parse(plain.empty() ? "0" : plain);
        return d ? trim(p.format(*d), true) : plain;
      }
      case 'd': case 't': {
        long long v = std::atoll(plain.c_str());
        return v == 0 ? "" : trim(p.format(v), true);  // no date, no time: nothing shown
      }
      case 's':
        return trim(p.format(plain), false);
      default:
        return trim(p.format(plain), false);
    }
  } catch (const std::invalid_argument&) {
    return plain;
  }
}

bool deformatPicture(const std::string& shown, const std::string& pic, std::string& plain) {
  try {
    const Picture& p = picture(pic);
    std::string v = deformat(shown, pic);
    bool blank = trim(shown, true).empty();
    if (p.kind() == 'n' || p.kind() == 'e' || p.kind() == 'd' || p.kind() == 't') {
      if (v.empty() && !blank) return false;
      // a date or time that does not exist, or a number the picture cannot hold, is refused
      if (!blank && p.kind() != 'e' && formatPicture(v, pic).find('#') != std::string::npos) return false;
      if (!blank && (p.kind() == 'd' || p.kind() == 't') && v == "0") return false;
      plain = v.empty() ? "0" : v;
      // what the picture shows is what is kept: a number with more places than it shows is refused,
      // never rounded ("12.345" in an amount of cents)
      if (p.kind() == 'n')
        if (auto d = Decimal::parse(plain)) {
          if (d->normalized().scale() > p.places()) return false;
          plain = d->rounded(p.places()).toPlainString();
        }
      return true;
    }
    // a text longer than its field is refused, never cut
    if (p.kind() == 's' && p.width() > 0 && characters(trim(shown, false)) > size_t(p.width())) return false;
    plain = p.kind() == 's' ? trim(shown, false) : v;
    return true;
  } catch (const std::invalid_argument&) {
    plain = shown;
    return true;
  }
}

}  // namespace rt
