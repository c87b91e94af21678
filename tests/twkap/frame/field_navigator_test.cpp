/*
 * Feeds keys to FieldNavigator and checks its answer: whether it took the key, which keys to press
 * instead and which control to select. No window is involved; Init gives the control numbers and
 * kinds, and the expected keys follow from the kind. Exclusions and tab pairs are separate lists
 * that can be filled before Init and still count after it.
 */
#include <gtest/gtest.h>

#include "twkap/frame/field_navigator.h"

namespace twkap {
namespace {

using K = NavControlKind;

class FieldNavigatorTest : public ::testing::Test {
 protected:
  void Start(bool noSide = false) {
    nav.Init({{1, K::Entry}, {2, K::Spin}, {3, K::List}, {4, K::Button}, {5, K::TextBox, true},
              {6, K::TextBox, false}, {7, K::Check}, {8, K::Entry}, {9, K::Radio}, {10, K::Combo}},
             noSide);
  }
  FieldNavigator nav;
};

TEST_F(FieldNavigatorTest, KeysByControlKind) {
  // Adding the same control twice keeps one entry. Control 8 is an Entry like control 1, yet the
  // table expects Enter and Up on it to be left alone.
  nav.AddExcludedControl(8);
  nav.AddExcludedControl(8);
  EXPECT_EQ(nav.EXCLUDEDCONTROL.size(), 1u);
  Start();
  struct Case {
    int control, key;
    bool handled;
    std::vector<int> press;
  };
  const Case cases[] = {
      {1, kKeyEnter, true, {kKeyTab}},       {1, kKeyUp, true, {kKeyShiftTab}},
      {1, kKeyDown, true, {kKeyTab}},        {1, kKeyLeft, false, {}},
      {2, kKeyEnter, true, {kKeyTab}},       {2, kKeyUp, false, {}},
      {3, kKeyEnter, true, {kKeyTab}},       {3, kKeyRight, true, {kKeyTab}},
      {3, kKeyLeft, true, {kKeyShiftTab}},   {4, kKeyEnter, false, {}},
      {4, kKeyLeft, true, {kKeyShiftTab}},   {4, kKeyDown, true, {kKeyTab}},
      {5, kKeyEnter, true, {kKeyTab, kKeyShiftEnter, kKeyShiftAlone}},
      {6, kKeyEnter, true, {kKeyShiftEnter, kKeyShiftAlone}},
      {6, kKeyDown, false, {}},              {7, kKeyEnter, true, {kKeyTab}},
      {8, kKeyEnter, false, {}},             {8, kKeyUp, false, {}},
      {9, kKeyEnter, true, {kKeyTab}},       {10, kKeyEnter, true, {kKeyTab}},
      {1, kKeyTab, false, {}},
  };
  for (const auto& c : cases) {
    NavAction a = nav.TakeEvent(c.control, c.key);
    EXPECT_EQ(a.handled, c.handled) << c.control << " " << c.key;
    EXPECT_EQ(a.pressKeys, c.press) << c.control << " " << c.key;
  }
}

TEST_F(FieldNavigatorTest, ListsKeepSideArrowsWhenAsked) {
  // Enter still moves on from the list; only the side arrows stay with it.
  Start(true);
  EXPECT_TRUE(nav.TakeEvent(3, kKeyEnter).handled);
  EXPECT_FALSE(nav.TakeEvent(3, kKeyLeft).handled);
  EXPECT_FALSE(nav.TakeEvent(3, kKeyRight).handled);
}

TEST_F(FieldNavigatorTest, NothingBeforeInitAndPairsRouteTab) {
  EXPECT_FALSE(nav.TakeEvent(1, kKeyEnter).handled);
  // One pair serves both ways: Tab on 1 selects 4, and Shift-Tab on 4 selects 1. Control 2 is in
  // no pair, so its Tab is left alone.
  nav.NEXTTABSTOPCONTROLQ.push_back({1, 4});
  Start();
  NavAction tab = nav.TakeEvent(1, kKeyTab);
  EXPECT_TRUE(tab.handled);
  EXPECT_EQ(tab.selectControl, 4);
  NavAction back = nav.TakeEvent(4, kKeyShiftTab);
  EXPECT_EQ(back.selectControl, 1);
  EXPECT_FALSE(nav.TakeEvent(2, kKeyTab).handled);
}

}  // namespace
}  // namespace twkap
