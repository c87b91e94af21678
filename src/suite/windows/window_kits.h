// The suite's window services that every window of the module uses: the date editor, the
// calculator, the user's font for all windows, the full-height setting and the close-down
// handshake of the window-event kit.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace suite {

// ---- date shortcut keys (twkmisc EDITDATE) ----

// The seventeen shortcut keys of a date entry (key codes of the window layer).
const std::vector<int>& DateShortcutKeys();

// The date (a day number; 0 = none, taken as today) after one shortcut key:
//   T, D          today
//   = + (keypad)  a day later             - (keypad)  a day earlier
//   '             a week later            ;           a week earlier
//   ]             a month later           [           a month earlier
//   + (Shift =)   a year later            _ (Shift -) a year earlier
//   W, K          first and last day of the week (Sunday to Saturday)
//   M, H          first and last day of the month
//   Y             first day of the year
// Any other key leaves the date as it was.  A month step keeps the day where the month has it,
// else takes the month's last day.
int32_t EDITDATE(int32_t date, int key);

// ---- the calculator (GCalc) ----

struct GCalcClass {
  int HotKey;  // the key that opens the calculator on the focused entry
  // Shows the calculator on the contents; answers the result (at most 26 characters), blank when
  // the user took none.
  std::string ShowCalculator(const std::string& contents, int flags = 0) const;
};
extern GCalcClass GCalc;
// The last value the calculator returned (trailing blanks removed; 1000 characters at most).
extern thread_local std::string GCALCReturnField;

// ---- the user's font for all windows (AnyFont) ----

struct AnyFontSettings {
  bool Disable = true;        // no font override
  std::string Fontname;       // 31 characters at most
  int FontSize = 0;
  int32_t FontColor = -1;     // red in the low byte; -1 the window's own colour
  int FontCharset = 0;
  int FontStyle = 0;          // weight: 400 normal, 700 bold; 0 the control's own
};
extern AnyFontSettings AnyFont;

// ---- window sizes ----

extern uint8_t OpenMax;     // 1: lists open full height
extern int32_t MaxHeight;   // the height they then take (0: the screen's)

// ---- the window-event kit's close-down handshake ----

struct WindowEventFlags {
  bool CantCloseNow = false;  // a window is in the middle of work that must not be cut short
  bool MustClose = false;     // set when a close-down was refused: close as soon as possible
};
extern WindowEventFlags WE;

}  // namespace suite
