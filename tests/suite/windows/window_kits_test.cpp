#include <gtest/gtest.h>

#include "rt/datetime.h"
#include "suite/windows/window_kits.h"
#include "ui/keys.h"

namespace suite {
namespace {

TEST(EditDate, ShortcutKeys) {
  using namespace ui;
  rt::setTestClock(rt::date(6, 10, 2026), 0);  // a Wednesday
  const int32_t d = rt::date(3, 31, 2026);       // a Tuesday
  struct Case {
    int32_t date;
    int key;
    int32_t want;
  } cases[] = {
      {d, letterKey('T'), rt::date(6, 10, 2026)},
      {d, letterKey('D'), rt::date(6, 10, 2026)},
      {d, EqualKey, d + 1},
      {d, PlusPadKey, d + 1},
      {d, MinusKey, d - 1},
      {d, MinusPadKey, d - 1},
      {d, QuoteKey, d + 7},
      {d, SemicolonKey, d - 7},
      {d, RBracketKey, rt::date(4, 30, 2026)},   // April has no 31st
      {d, LBracketKey, rt::date(2, 28, 2026)},
      {rt::date(1, 15, 2026), LBracketKey, rt::date(12, 15, 2025)},
      {rt::date(2, 29, 2024), ShiftKey | EqualKey, rt::date(2, 28, 2025)},
      {d, ShiftKey | MinusKey, rt::date(3, 31, 2025)},
      {d, letterKey('W'), rt::date(3, 29, 2026)},  // Sunday
      {d, letterKey('K'), rt::date(4, 4, 2026)},   // Saturday
      {d, letterKey('M'), rt::date(3, 1, 2026)},
      {rt::date(2, 3, 2028), letterKey('H'), rt::date(2, 29, 2028)},
      {d, letterKey('Y'), rt::date(1, 1, 2026)},
      {0, EqualKey, rt::date(6, 11, 2026)},        // no date: from today
      {d, letterKey('Q'), d},                      // not a shortcut
      // at the ends of the calendar a key that would leave it keeps the date
      {rt::date(12, 31, 9999), EqualKey, rt::date(12, 31, 9999)},
      {rt::date(12, 31, 9999), QuoteKey, rt::date(12, 31, 9999)},
      {rt::date(12, 15, 9999), RBracketKey, rt::date(12, 15, 9999)},
      {rt::date(6, 15, 9999), ShiftKey | EqualKey, rt::date(6, 15, 9999)},
      {rt::date(12, 30, 9999), letterKey('K'), rt::date(12, 30, 9999)},
      {rt::date(1, 1, 1801), MinusPadKey, rt::date(1, 1, 1801)},
      {rt::date(1, 20, 1801), LBracketKey, rt::date(1, 20, 1801)},
      {rt::date(3, 1, 1801), ShiftKey | MinusKey, rt::date(3, 1, 1801)},
      {rt::date(1, 1, 1801), letterKey('W'), rt::date(1, 1, 1801)},
      {rt::date(12, 30, 9999), MinusKey, rt::date(12, 29, 9999)},
  };
  for (const auto& c : cases) EXPECT_EQ(EDITDATE(c.date, c.key), c.want) << c.key;
  EXPECT_EQ(DateShortcutKeys().size(), 17u);
  rt::clearTestClock();
}

}  // namespace
}  // namespace suite
