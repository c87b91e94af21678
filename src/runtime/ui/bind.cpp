/*
 * Turns a picture into what a user needs at an entry: the reason typed text was refused, and the
 * width to give the box. Both look the picture up and choose by its kind, and both fall back to a
 * neutral answer when it cannot be read.
 */
#include "ui/bind.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <stdexcept>

#include "rt/datetime.h"
#include "rt/picture.h"

namespace ui {

std::string refusalOf(const std::string& shown, const std::string& pic) {
  std::string plain;
  if (pic.empty() || deformatPicture(shown, pic, plain)) return "";
  try {
    const rt::Picture& p = rt::picture(pic);
    switch (p.kind()) {
      case 'n': case 'e': {
        // Characters that the picture itself contains are not blamed.
        for (unsigned char ch : shown)
          if (!std::isdigit(ch) && !std::strchr(" .,-+$%()", ch) && pic.find(char(ch)) == std::string::npos)
            return "Only a number can be typed here.";
        // Grouping and currency signs are dropped before parsing, so "$1,234.5" is judged as
        // 1234.5.
        std::string digits;
        for (unsigned char ch : shown)
          if (std::isdigit(ch) || ch == '.' || ch == '-') digits += char(ch);
        // A '#' in the formatted result is taken as the sign that the number does not fit; this is
        // checked before the decimal places.
        if (auto d = rt::Decimal::parse(digits); d && formatPicture(d->toPlainString(), pic).find('#') != std::string::npos)
          return "The number is too large for this field.";
        // Normalizing first keeps trailing zeros from counting: "1.50" has one place.
        if (auto d = rt::Decimal::parse(digits); d && p.kind() == 'n' && d->normalized().scale() > p.places())
          return p.places() == 0 ? std::string("Only a whole number can be typed here.")
                                 : "Only " + std::to_string(p.places()) + " decimal place" + (p.places() == 1 ? "" : "s") +
                                       " can be typed here.";
        return "This is not a number this field can take.";
      }
      case 'd': {
        const std::string example = formatPicture(std::to_string(rt::today()), pic);
        return "This is not a date" + (example.empty() ? std::string(".") : ". Type a date such as " + example + ".");
      }
      case 't': return "This is not a time of day.";
      case 's':
        return "The text is longer than the " + std::to_string(p.width()) + " characters this field holds.";
      default: return "This value cannot be taken here.";
    }
  } catch (const std::exception&) {
    return "This value cannot be taken here.";
  }
}

int entryChars(const std::string& pic, bool* digits) {
  // Set before the early returns, so the caller's flag is defined on each of them.
  if (digits) *digits = false;
  if (pic.empty()) return 0;
  try {
    const rt::Picture& p = rt::picture(pic);
    if (digits) *digits = p.kind() != 's' && p.kind() != 'k';
    // A width of 255 gives 60 and a width of 1 gives 3, while 0 stays 0 and is not raised to the
    // minimum.
    return p.width() > 0 ? std::clamp(p.width(), 3, 60) : 0;
  } catch (const std::invalid_argument&) {
    return 0;
  }
}

}  // namespace ui
