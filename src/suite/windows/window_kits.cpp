/*
 * Holds the state the window kits share and carries out the date shortcuts, the calculator call
 * and the opening of help pages. A date key passes from EDITDATE, which checks it against the key
 * list, to MovedDate, which does the arithmetic; the result is checked again before it is handed
 * back. The help opener is installed during static initialisation, without a call from elsewhere.
 */
#include "suite/windows/window_kits.h"

#include <algorithm>

#include "rt/datetime.h"
#include "suite/kits.h"
#include "ui/keys.h"
#include "ui/services.h"

namespace suite {

GCalcClass GCalc{ui::F12Key};
thread_local std::string GCALCReturnField;
AnyFontSettings AnyFont;
uint8_t OpenMax = 0;
int32_t MaxHeight = 0;
WindowEventFlags WE;

// Keep this list in step with the cases of MovedDate: a case whose key is not listed here is never
// reached through EDITDATE.
const std::vector<int>& DateShortcutKeys() {
  using namespace ui;
  static const std::vector<int> keys{
      SemicolonKey,          LBracketKey,          RBracketKey,      QuoteKey,
      EqualKey,              MinusKey,             ShiftKey | EqualKey, ShiftKey | MinusKey,
      PlusPadKey,            MinusPadKey,          letterKey('D'),   letterKey('H'),
      letterKey('K'),        letterKey('M'),       letterKey('T'),   letterKey('W'),
      letterKey('Y')};
  return keys;
}

namespace {

int32_t AddMonths(int32_t d, long months) {
  long m = rt::month(d) - 1 + months, y = rt::year(d);
  // m counts months from 0 and may be negative, while C++ division rounds towards zero, hence the
  // separate formula. A month back from January gives m = -1: the year drops by (11 + 1) / 12 = 1
  // and the month becomes 12.
  y += m >= 0 ? m / 12 : -((11 - m) / 12);
  m = ((m % 12) + 12) % 12 + 1;
  // 31 January plus one month becomes the last day of February.
  const long day = std::min<long>(rt::day(d), rt::daysInMonth(m, y));
  return rt::date(m, day, y);
}

}  // namespace

namespace {

int32_t MovedDate(int32_t d, int key) {
  using namespace ui;
  switch (key) {
    case letterKey('T'):
    case letterKey('D'): return rt::today();
    case EqualKey:
    case PlusPadKey: return d + 1;
    case MinusKey:
    case MinusPadKey: return d - 1;
    case QuoteKey: return d + 7;
    case SemicolonKey: return d - 7;
    case RBracketKey: return AddMonths(d, 1);
    case LBracketKey: return AddMonths(d, -1);
    case ShiftKey | EqualKey: return AddMonths(d, 12);
    case ShiftKey | MinusKey: return AddMonths(d, -12);
    // Weekdays count from 0 for Sunday, so a Wednesday (3) goes back 3 days here and forward 3 for
    // K.
    case letterKey('W'): return d - rt::weekday(d);
    case letterKey('K'): return d + (6 - rt::weekday(d));
    case letterKey('M'): return rt::date(rt::month(d), 1, rt::year(d));
    case letterKey('H'): return rt::date(rt::month(d), rt::daysInMonth(rt::month(d), rt::year(d)), rt::year(d));
    case letterKey('Y'): return rt::date(1, 1, rt::year(d));
    default: return d;
  }
}

}  // namespace

// A key that would move the date past the first or the last day there can be leaves it as it is.
int32_t EDITDATE(int32_t date, int key) {
  const auto& keys = DateShortcutKeys();
  // Without this test any other key would turn an empty date into today, since MovedDate returns
  // the day it was given.
  if (std::find(keys.begin(), keys.end(), key) == keys.end()) return date;
  const int32_t d = rt::isDate(date) ? date : rt::today();
  int32_t moved = date;
  try {
    moved = MovedDate(d, key);
  } catch (const rt::DateError&) {
    return date;
  }
  return rt::isDate(moved) ? moved : date;
}

std::string GCalcClass::ShowCalculator(const std::string& contents, int) const {
  std::string value = contents;
  if (!ui::calculator(value)) return "";
  // Cuts the result to the promised 26 characters.
  if (value.size() > 26) value.resize(26);
  return value;
}

// A help page (a file of the help folder, "file://…#anchor") opens in the desktop's browser.
[[maybe_unused]] static const bool helpOpenerInstalled = (HelpObject::SetFileOpener([](const std::string& url) {
                                                            std::string path = url.rfind("file://", 0) == 0 ? url.substr(7) : url;
                                                            if (const auto hash = path.find('#'); hash != std::string::npos) path.erase(hash);
                                                            return ui::openDocument(path);
                                                          }),
                                                          true);

}  // namespace suite
