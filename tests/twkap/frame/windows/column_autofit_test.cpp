#include <gtest/gtest.h>

#include "twkap/frame/windows/column_autofit.h"

namespace twkap {
namespace {

// One unit per character, times the font size over 10.
int Measure(const FitFont& f, std::string_view t) { return int(t.size()) * f.size / 10; }

TEST(ColumnAutoFit, FitsHeaderAndWidestCell) {
  FitColumn c;
  c.width = 30;
  c.listFont = {"Liberation Sans", 10, 0, 0};
  c.header = "Vendor";  // 6 + 2 + 2*4
  c.headerOffsets = 4;
  EXPECT_EQ(FitColumnWidth(c, Measure), 16);
  c.cellOffsets = 1;
  c.cells = {{"  Ace Supply   ", {}}, {"Bo", {}}};  // 10 + 2 + 1
  EXPECT_EQ(FitColumnWidth(c, Measure), 16);
  c.cells.push_back({"Consolidated", {}});  // 12 + 2 + 1
  EXPECT_EQ(FitColumnWidth(c, Measure), 16);
  c.cells.push_back({"Bo", FitStyle{{}, 20, {}, {}}});  // larger font: 4 + 2 + 1
  c.cells.push_back({"Consolidated", FitStyle{{}, 20, {}, {}}});  // 24 + 2 + 1
  EXPECT_EQ(FitColumnWidth(c, Measure), 27);
}

TEST(ColumnAutoFit, IconsAddRowAllowance) {
  FitColumn c;
  c.width = 5;
  c.listFont = {"x", 10, 0, 0};
  c.hasIcon = true;
  c.iconRowAllowance = 16;
  c.cells = {{"abcd", {}}};  // 4 + 10 + (16 - 10) + 1
  EXPECT_EQ(FitColumnWidth(c, Measure), 21);
}

TEST(ColumnAutoFit, LeavesHiddenOrFixedColumnsAlone) {
  FitColumn c;
  c.listFont = {"x", 10, 0, 0};
  c.width = 10;
  EXPECT_EQ(FitColumnWidth(c, Measure), 0);  // no header, no rows
  c.width = 0;
  EXPECT_FALSE(FitColumnWidth(c, Measure));
  c.width = 10;
  c.resizable = false;
  EXPECT_FALSE(FitColumnWidth(c, Measure));
  c.resizable = true;
  c.exists = false;
  EXPECT_FALSE(FitColumnWidth(c, Measure));
}

TEST(ColumnAutoFit, GroupWidthAndRegistration) {
  EXPECT_EQ(GroupWidth({10, 20, 30, 40}, {1, 2, 1, 2}, 2), 40);
  ListColumnAutoFit fit;
  fit.AddList(7);
  fit.AddList(7);
  EXPECT_TRUE(fit.TakeEvent(ListColumnAutoFit::kDoubleClick, 7, true));
  EXPECT_FALSE(fit.TakeEvent(ListColumnAutoFit::kDoubleClick, 7, false));  // inside a cell
  EXPECT_FALSE(fit.TakeEvent(ListColumnAutoFit::kDoubleClick, 8, true));
  fit.Kill();
  EXPECT_FALSE(fit.TakeEvent(ListColumnAutoFit::kDoubleClick, 7, true));
}

}  // namespace
}  // namespace twkap
