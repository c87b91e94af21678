// Moving through a window's fields with Enter and the arrow keys as with Tab and Shift+Tab.
// The rules are kept here; the window layer reports the alerted keys and carries out the answer.
#pragma once
#include <array>
#include <map>
#include <set>
#include <vector>

namespace twkap {

enum NavKey : int {
  kKeyTab = 9, kKeyEnter = 13, kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40,
  kKeyShiftTab = 265, kKeyShiftEnter = 269, kKeyShiftAlone = 272
};

enum class NavControlKind {
  Entry, TextBox, RichText, Spin, Combo, DropCombo, List, DropList, Button, Radio, Check, Other
};

struct NavControl {
  int id = 0;
  NavControlKind kind = NavControlKind::Other;
  bool enterLeavesBox = false;  // a text box whose Enter and Up/Down move to other fields
};

// What the window does with a key the navigator took.
struct NavAction {
  bool handled = false;
  std::vector<int> pressKeys;  // keystrokes to simulate, in order
  int selectControl = 0;       // a control to select directly
  int selectTabStop = 0;       // -1 previous tab stop, +1 next tab stop
};

class FieldNavigator {
 public:
  struct Pair {
    int CT;
    int NEXTCT;
  };
  static constexpr int kFirstSlot = 249;  // slots 249 to 255 of each control's alert list
  using Alerts = std::array<int, 7>;      // 0 = nothing alerted in the slot

  void AddExcludedControl(int control) { EXCLUDEDCONTROL.insert(control); }
  void Init(const std::vector<NavControl>& controls, bool noSideArrowsOnLists);
  NavAction TakeEvent(int currentControl, int key) const;
  const Alerts& AlertsOf(int control) const;
  bool IsAlerted(int control, int key) const;

  std::set<int> EXCLUDEDCONTROL;
  std::vector<Pair> NEXTTABSTOPCONTROLQ;
  bool INITED = false;

 private:
  std::map<int, Alerts> alerts_;
  std::map<int, NavControl> controls_;
};

}  // namespace twkap
