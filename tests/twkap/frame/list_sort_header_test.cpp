/*
 * Clicks the headers of a ListSortHeader and checks the marks in the header texts, the order
 * expression applied and the sort state text. Clicks go through TakeHeaderClick with a column
 * counted from 1: a plain click sorts by that column alone, Ctrl adds a column or reverses it, and
 * Shift drops the sort. The order is a comma-separated list of signed fields, with text fields
 * wrapped in UPPER.
 */
#include <gtest/gtest.h>

#include "twkap/frame/list_sort_header.h"

namespace twkap {
namespace {

class SortHeaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each column has a title, field, picture and width. Note's field is absent from the list of
    // fields below, and Hidden has width 0; a click on either changes nothing.
    h.Init({{"Name", "APV:VendorName", "@s50", 100},
            {"ID", "APV:VendorID", "@n8", 40},
            {"City", "APV:City", "@s20", 60},
            {"Since", "APV:DateOpened", "@d1", 50},
            {"Balance", "APV:CurrentBalance", "@n-14.2", 50},
            {"Note", "LOC:Note", "@s20", 50},
            {"Hidden", "APV:Phone", "@s20", 0}},
           true,
           {"APV:VendorName", "APV:VendorID", "APV:City", "APV:DateOpened",
            "APV:CurrentBalance", "APV:Phone"});
  }
  ListSortHeader h;
};

TEST_F(SortHeaderTest, PlainClicksSortAndReverse) {
  h.TakeHeaderClick(3, ListSortHeader::kPlainClick);
  EXPECT_EQ(h.HeaderText(3), "City[+]");
  EXPECT_EQ(h.appliedOrder, "+UPPER(APV:CITY)");
  EXPECT_EQ(h.shownSortColumn, 3);
  h.TakeHeaderClick(3, ListSortHeader::kPlainClick);
  EXPECT_EQ(h.HeaderText(3), "City[-]");
  EXPECT_EQ(h.appliedOrder, "-UPPER(APV:CITY)");
  EXPECT_EQ(h.GetSortColumn(), -3);
  h.TakeHeaderClick(2, ListSortHeader::kPlainClick);
  EXPECT_EQ(h.HeaderText(3), "City");
  EXPECT_EQ(h.HeaderText(2), "ID[+]");
  EXPECT_EQ(h.appliedOrder, "+APV:VENDORID");
}

TEST_F(SortHeaderTest, CtrlClickBuildsMultiColumnSort) {
  h.TakeHeaderClick(3, ListSortHeader::kPlainClick);
  h.TakeHeaderClick(5, ListSortHeader::kCtrlClick);
  // The number is the column's rank and appears once two columns sort; another Ctrl click turns
  // the sign but keeps the rank.
  EXPECT_EQ(h.HeaderText(3), "City[+1]");
  EXPECT_EQ(h.HeaderText(5), "Balance[+2]");
  EXPECT_EQ(h.appliedOrder, "+UPPER(APV:CITY),+APV:CURRENTBALANCE");
  h.TakeHeaderClick(5, ListSortHeader::kCtrlClick);
  EXPECT_EQ(h.HeaderText(5), "Balance[-2]");
  EXPECT_EQ(h.appliedOrder, "+UPPER(APV:CITY),-APV:CURRENTBALANCE");
  // The state text leaves out the plus sign and UPPER.
  EXPECT_EQ(h.GetSortState(), "APV:CITY,-APV:CURRENTBALANCE");
}

TEST_F(SortHeaderTest, ShiftClickReturnsToListOrder) {
  h.TakeHeaderClick(1, ListSortHeader::kPlainClick);
  h.TakeHeaderClick(4, ListSortHeader::kCtrlClick);
  h.TakeHeaderClick(4, ListSortHeader::kShiftClick);
  EXPECT_EQ(h.HeaderText(1), "Name");
  EXPECT_EQ(h.HeaderText(4), "Since");
  EXPECT_EQ(h.appliedOrder, "");
  // No column sorts now, but column 4 is still the current one, so the plain click below reverses
  // it instead of starting with plus.
  EXPECT_EQ(h.shownSortColumn, 0);
  h.TakeHeaderClick(4, ListSortHeader::kPlainClick);  // the clicked column is the current one
  EXPECT_EQ(h.HeaderText(4), "Since[-]");
  EXPECT_EQ(h.appliedOrder, "-APV:DATEOPENED");
}

TEST_F(SortHeaderTest, ColumnsOutsideTheViewOrHiddenChangeNothing) {
  h.TakeHeaderClick(2, ListSortHeader::kPlainClick);
  for (int col : {6, 7, 9}) {
    // A marker value shows whether the click wrote an order at all, even the same one again.
    h.appliedOrder = "untouched";
    h.TakeHeaderClick(col, ListSortHeader::kPlainClick);
    EXPECT_EQ(h.appliedOrder, "untouched") << col;
    EXPECT_EQ(h.HeaderText(2), "ID[+]") << col;
  }
}

TEST_F(SortHeaderTest, OrderTermsByPictureAndCase) {
  struct Case {
    const char* picture;
    bool nocase, pictureCase;
    const char* term;
  };
  // With nocase set, "@s" and empty pictures take UPPER and the other pictures here do not;
  // pictureCase does the same when nocase is off. With both off, text goes in bare.
  const Case cases[] = {
      {"@s20", true, false, "+UPPER(F)"}, {"@n8", true, false, "+F"},
      {"@t1", true, false, "+F"},         {"@D2", true, false, "+F"},
      {"@e12", true, false, "+F"},        {"", true, false, "+UPPER(F)"},
      {"@s20", false, false, "+F"},       {"@s20", false, true, "+UPPER(F)"},
      {"", false, true, "+UPPER(F)"},     {"@p###p", false, true, "+F"},
  };
  for (const auto& c : cases) {
    h.NOCASE = c.nocase;
    h.USEPICTUREFORCASE = c.pictureCase;
    EXPECT_EQ(h.SortFieldExpression(c.picture, "F", '+'), c.term) << c.picture;
  }
}

TEST_F(SortHeaderTest, KillRestoresHeadersAndSortStateRebuildsOrder) {
  h.SetSortState("-APV:VENDORNAME,APV:CITY");
  // Rebuilt from the state text: no sign means ascending, and UPPER is put back around the text
  // fields.
  EXPECT_EQ(h.appliedOrder, "-UPPER(APV:VENDORNAME),+UPPER(APV:CITY)");
  EXPECT_EQ(h.HeaderText(1), "Name[-1]");
  h.Kill();
  EXPECT_FALSE(h.Inited());
  EXPECT_EQ(h.GetSortColumn(), 0);
}

}  // namespace
}  // namespace twkap
