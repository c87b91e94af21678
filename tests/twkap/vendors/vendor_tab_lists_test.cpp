// The rules behind the vendor form's smaller tab lists.
#include "fixture.h"
#include "rt/datetime.h"
#include "twkap/vendors/vendor_tab_lists.h"

using namespace twkap;

namespace {

TEST(VendorTabListRules, ContactNamesAndSurcharges) {
  struct Case { const char *first, *middle, *last, *shown; };
  const Case cases[] = {{"John", "A", "Smith", "John A. Smith"},
                        {"John  ", "", "Smith", "John Smith"},  // no stray ". " without a middle initial
                        {"John", " ", "Smith", "John Smith"},
                        {"", "", "Smith", " Smith"}};
  for (const auto& c : cases) EXPECT_EQ(contactFullName(c.first, c.middle, c.last), c.shown) << c.shown;
  EXPECT_EQ(surchargeText(*rt::Decimal::parse("12.5")), "12.50%");
  EXPECT_EQ(surchargeText(*rt::Decimal::parse("-1")), "-1.00%");
}

class VendorTabListStore : public vendors_test::Company {};

TEST_F(VendorTabListStore, AmountsPaidByYear) {
  const int32_t today = rt::date(6, 1, 2026);
  EXPECT_EQ(nextPaidYear(1, today), 2026) << "no rows: this year";
  APHistRecord r;
  ASSERT_TRUE(addPaidYear(1, 2026, r));
  EXPECT_EQ(nextPaidYear(1, today), 2027) << "this year taken: the year after the latest";
  EXPECT_EQ(nextPaidYear(2, today), 2026) << "another vendor's years do not count";
  APHistRecord older;
  ASSERT_TRUE(addPaidYear(1, 2024, older));

  EXPECT_TRUE(editPaidYear(r.RecordID, 2, "1,250.75"));
  EXPECT_TRUE(editPaidYear(older.RecordID, 1, "2023"));
  struct Refused { int column; const char* text; };
  for (const auto& bad : {Refused{1, "2026"}, Refused{1, "1899"}, Refused{1, "abc"}, Refused{2, "12x"},
                          Refused{2, "99999999999999999999"}})
    EXPECT_FALSE(editPaidYear(older.RecordID, bad.column, bad.text)) << bad.text;
  EXPECT_EQ(shown.size(), 5u) << "each refusal says why";
  EXPECT_FALSE(editPaidYear(9999, 2, "1")) << "a row that is gone";

  auto rows = all<APHistRecord>("APHist");
  ASSERT_EQ(rows.size(), 2u);
  for (const auto& h : rows) {
    EXPECT_EQ(h.VendorID, 1u);
    if (h.RecordID == r.RecordID) EXPECT_EQ(h.Amount.value(), *rt::Decimal::parse("1250.75"));
    else EXPECT_EQ(h.Year, 2023) << "refused edits leave the stored row as it was";
  }
}

TEST_F(VendorTabListStore, ClassificationListIsKeptPerUser) {
  EXPECT_TRUE(classifications().empty());
  ASSERT_TRUE(addDropListValue(kClassificationList, "Plumbing  ", "ABC", 80000));
  ASSERT_TRUE(addDropListValue(kClassificationList, "electrical", "ABC", 80000));
  DropListRecord other;
  other.RecordID = 500;
  other.FieldName = "Job Category";
  other.StringVal = "Roofing";
  put("DropList", other);
  EXPECT_EQ(classifications(), (std::vector<std::string>{"electrical", "Plumbing"})) << "case ignored in the order";
  EXPECT_TRUE(isClassification("PLUMBING"));
  EXPECT_FALSE(isClassification("Roofing")) << "another list's value";
  auto stored = all<DropListRecord>("DropList");
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[0].UserID, "ABC");
}

}  // namespace
