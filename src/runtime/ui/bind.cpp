#include "ui/bind.h"

#include <algorithm>
#include <stdexcept>

#include "rt/picture.h"

namespace ui {

int entryChars(const std::string& pic, bool* digits) {
  if (digits) *digits = false;
  if (pic.empty()) return 0;
  try {
    const rt::Picture& p = rt::picture(pic);
    if (digits) *digits = p.kind() != 's' && p.kind() != 'k';
    return p.width() > 0 ? std::clamp(p.width(), 3, 60) : 0;
  } catch (const std::invalid_argument&) {
    return 0;
  }
}

}  // namespace ui
