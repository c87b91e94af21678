// Key codes, events and levels of the window layer.
#pragma once
#include <cstdint>

#include "rt/calls.h"

namespace ui {

// Key codes: the low byte is the key, the bits above it the modifiers held with it.
// Mouse buttons are keys too, so that a control can alert them like any other key.
enum Key : int {
  MouseLeft = 1, MouseRight = 2, MouseCenter = 4, MouseLeft2 = 5, MouseRight2 = 6,
  BSKey = 0x08, TabKey = 0x09, EnterKey = 0x0D, EscKey = 0x1B, SpaceKey = 0x20,
  PgUpKey = 0x21, PgDnKey = 0x22, EndKey = 0x23, HomeKey = 0x24,
  LeftKey = 0x25, UpKey = 0x26, RightKey = 0x27, DownKey = 0x28,
  InsertKey = 0x2D, DeleteKey = 0x2E,
  F1Key = 0x70, F2Key, F3Key, F4Key, F5Key, F6Key, F7Key, F8Key, F9Key, F10Key, F11Key, F12Key,
  Pad0Key = 0x60,  // the numeric keypad's digits, Pad0Key + n for n (with Num Lock on)
  PlusPadKey = 0x6B, MinusPadKey = 0x6D, DecimalPadKey = 0x6E,
  SemicolonKey = 0xBA, EqualKey = 0xBB, CommaKey = 0xBC, MinusKey = 0xBD, PeriodKey = 0xBE,
  SlashKey = 0xBF, GraveKey = 0xC0, LBracketKey = 0xDB, BackslashKey = 0xDC, RBracketKey = 0xDD,
  QuoteKey = 0xDE,
};
constexpr int ShiftKey = 0x100;
constexpr int CtrlKey = 0x200;
constexpr int AltKey = 0x400;
constexpr int letterKey(char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }  // 'A'..'Z', '0'..'9'

// The field history keys: Ctrl+' and Ctrl+` copy one field of the last saved record.
constexpr int HistoryKey = CtrlKey | QuoteKey;
constexpr int HistoryKey2 = CtrlKey | GraveKey;

enum class Event : int {
  None = 0,
  Accepted = 1,      // a control's value was accepted (entry left, button pressed, box ticked ...)
  NewSelection,      // list row, tab, spin value, drop list item changed
  Selected,          // the focus entered a control
  AlertKey,          // an alerted key (or mouse button) was pressed on a control or the window
  HeaderPressed,     // a list header was clicked: key = column | modifiers << 16; a double-click
                     // on a column's right border adds MouseLeft2 to the modifiers
  Dropped,           // files were dropped on the window
  DroppedDown,       // a drop list was opened
  OpenWindow = 0x200,
  CloseWindow,
  CloseDown,         // the application asks every window to close
  Timer,
  Completed,
  Sized,
  GainFocus,         // the window is the user's again: a window opened over it closed, or the
                     // program came back to the front
  User = 0x400,      // user events: User + n
};

constexpr Event userEvent(int n) { return static_cast<Event>(static_cast<int>(Event::User) + n); }
inline bool isFieldEvent(Event e) { return static_cast<int>(e) < 0x200; }

// Answer of the window manager's operations: Benign goes on with the default handling,
// Notify says the event was handled here, Fatal ends the window.
enum class Level { Benign, Notify, Fatal };

// Request and response protocol between a list and the form it opens.
enum Request : int { NoRequest = 0, InsertRecord = 1, ChangeRecord = 2, DeleteRecord = 3, SelectRecord = 4,
                     ViewRecord = 6 };
enum Response : int { NoResponse = 0, RequestCompleted = 1, RequestCancelled = 2 };

// The request/response pair, one per thread (kept by the runtime, so that rules without windows
// share it).  The suite's names are these same variables.
using rt::GlobalRequest;
using rt::GlobalResponse;

// Colours are packed red in the low byte, then green, then blue; -1 is the default colour.
constexpr int32_t rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }
constexpr int32_t NoColor = -1;

}  // namespace ui
