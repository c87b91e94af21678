/*
 * Decides which keys each control of a window reports and what the window does with them, so that
 * Enter and the arrows move between fields. Init fills seven key slots per control from its kind
 * and then adds the tab pairs; TakeEvent checks a key against those slots and answers with
 * keystrokes or a control to select. Excluded controls and tab pairs must be in place before Init,
 * which builds the slots from them.
 */
#include "twkap/frame/field_navigator.h"

#include <algorithm>

namespace twkap {

void FieldNavigator::Init(const std::vector<NavControl>& controls, bool noSide) {
  alerts_.clear();
  controls_.clear();
  for (const NavControl& c : controls) {
    controls_[c.id] = c;
    Alerts& a = alerts_[c.id];
    a.fill(0);
    // a[0] is slot 249 ... a[6] is slot 255.
    if (!EXCLUDEDCONTROL.count(c.id)) {
      using K = NavControlKind;
      switch (c.kind) {
        case K::Entry: a[4] = kKeyDown; a[5] = kKeyEnter; a[6] = kKeyUp; break;
        case K::TextBox:
        case K::RichText:
          if (c.enterLeavesBox) { a[4] = kKeyDown; a[6] = kKeyUp; }
          a[5] = kKeyEnter;
          break;
        case K::Spin: a[5] = kKeyEnter; break;
        case K::Combo:
        case K::DropCombo: a[6] = kKeyEnter; break;
        case K::List:
        case K::DropList:
          a[4] = kKeyEnter;
          if (!noSide) { a[5] = kKeyRight; a[6] = kKeyLeft; }
          break;
        case K::Button: a[3] = kKeyUp; a[4] = kKeyDown; a[5] = kKeyRight; a[6] = kKeyLeft; break;
        case K::Radio: a[2] = kKeyEnter; break;
        case K::Check: a[2] = kKeyEnter; a[3] = kKeyUp; a[4] = kKeyDown; a[5] = kKeyRight; a[6] = kKeyLeft; break;
        case K::Other: break;
      }
    }
  }
  // The kinds above leave slots 0 and 1 free, so a pair adds its keys without displacing another.
  // The [] also makes a list for a control that was not passed to Init.
  for (const Pair& p : NEXTTABSTOPCONTROLQ) {
    alerts_[p.CT][0] = kKeyTab;
    alerts_[p.NEXTCT][1] = kKeyShiftTab;
  }
  INITED = true;
}

const FieldNavigator::Alerts& FieldNavigator::AlertsOf(int control) const {
  // A shared all-zero list lets an unknown control be answered by reference.
  static const Alerts none{};
  auto it = alerts_.find(control);
  return it == alerts_.end() ? none : it->second;
}

bool FieldNavigator::IsAlerted(int control, int key) const {
  const Alerts& a = AlertsOf(control);
  return std::find(a.begin(), a.end(), key) != a.end();
}

NavAction FieldNavigator::TakeEvent(int current, int key) const {
  NavAction act;
  if (!INITED || current == 0 || !IsAlerted(current, key) || EXCLUDEDCONTROL.count(current))
    return act;
  act.handled = true;
  const auto it = controls_.find(current);
  const NavControlKind kind = it == controls_.end() ? NavControlKind::Other : it->second.kind;
  switch (key) {
    case kKeyEnter:
      if (kind == NavControlKind::TextBox) {
        // The kind TextBox can only have come from the map entry, so `it` is valid here.
        if (it->second.enterLeavesBox) act.pressKeys.push_back(kKeyTab);
        act.pressKeys.insert(act.pressKeys.end(), {kKeyShiftEnter, kKeyShiftAlone});
      } else if (kind == NavControlKind::RichText) {
        act.pressKeys = {kKeyShiftEnter, kKeyShiftAlone};
      } else {
        act.pressKeys = {kKeyTab};
      }
      break;
    case kKeyUp:
    case kKeyLeft: act.pressKeys = {kKeyShiftTab}; break;
    case kKeyDown:
    case kKeyRight: act.pressKeys = {kKeyTab}; break;
    case kKeyShiftTab: {
      auto p = std::find_if(NEXTTABSTOPCONTROLQ.begin(), NEXTTABSTOPCONTROLQ.end(),
                            [&](const Pair& q) { return q.NEXTCT == current; });
      // A Shift+Tab alert is set from a pair, so the move by tab stop applies when the pairs have
      // changed since Init.
      if (p != NEXTTABSTOPCONTROLQ.end()) act.selectControl = p->CT; else act.selectTabStop = -1;
      break;
    }
    case kKeyTab: {
      auto p = std::find_if(NEXTTABSTOPCONTROLQ.begin(), NEXTTABSTOPCONTROLQ.end(),
                            [&](const Pair& q) { return q.CT == current; });
      if (p != NEXTTABSTOPCONTROLQ.end()) act.selectControl = p->NEXTCT; else act.selectTabStop = 1;
      break;
    }
    // Key 0 equals an empty slot and so passes IsAlerted; it ends here as not handled.
    default: act.handled = false;
  }
  return act;
}

}  // namespace twkap
