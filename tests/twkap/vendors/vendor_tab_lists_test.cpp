// The rules behind the vendor form's smaller tab lists.
#include "fixture.h"
#include "twkap/vendors/vendor_children.h"
#include "rt/datetime.h"
#include "twkap/vendors/vendor_tab_lists.h"
#include "twkap/vendors/vendor_logic.h"

#include <algorithm>
#include <functional>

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
  allowUser("ABC");
  UserID = "ABC";
  const int32_t today = rt::date(6, 1, 2026);
  EXPECT_EQ(nextPaidYear(1, today), 2026) << "no rows: this year";
  APHistRecord r;
  ASSERT_TRUE(addPaidYear(1, 2026, r));
  EXPECT_EQ(nextPaidYear(1, today), 2027) << "this year taken: the year after the latest";
  EXPECT_EQ(nextPaidYear(2, today), 2026) << "another vendor's years do not count";
  APHistRecord older;
  ASSERT_TRUE(addPaidYear(1, 2024, older));

  EXPECT_TRUE(editPaidYear(r.RecordID, 2, "1,250.75"));
  EXPECT_TRUE(editPaidYear(older.RecordID, 1, "2999")) << "the last year taken";
  EXPECT_TRUE(editPaidYear(older.RecordID, 1, "1900")) << "the first year taken";
  EXPECT_TRUE(editPaidYear(older.RecordID, 1, "2023"));
  EXPECT_FALSE(editPaidYear(older.RecordID, 3, "5")) << "the list has no third column";
  struct Refused { int column; const char* text; };
  for (const auto& bad : {Refused{1, "2026"}, Refused{1, "1899"}, Refused{1, "abc"}, Refused{2, "12x"},
                          Refused{2, "99999999999999999999"}})
    EXPECT_FALSE(editPaidYear(older.RecordID, bad.column, bad.text)) << bad.text;
  EXPECT_EQ(shown.size(), 5u) << "each refusal says why";
  EXPECT_FALSE(editPaidYear(9999, 2, "1")) << "a row that is gone";
  // a row that no longer shows what the list showed (another station saved it since) is not written
  shown.clear();
  EXPECT_FALSE(editPaidYear(r.RecordID, 2, "7", [](const APHistRecord&) { return false; }));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text.rfind("Record Changed By Another Station Saving APHist (RecordID " + std::to_string(r.RecordID) + ")", 0), 0u)
      << shown[0].text;
  EXPECT_TRUE(editPaidYear(r.RecordID, 2, "1,250.75", [](const APHistRecord& h) { return h.Amount.value() == *rt::Decimal::parse("1250.75"); }));

  auto rows = all<APHistRecord>("APHist");
  ASSERT_EQ(rows.size(), 2u);
  for (const auto& h : rows) {
    EXPECT_EQ(h.VendorID, 1u);
    if (h.RecordID == r.RecordID) {
      EXPECT_EQ(h.Amount.value(), *rt::Decimal::parse("1250.75"));
    }
    else {
      EXPECT_EQ(h.Year, 2023) << "refused edits leave the stored row as it was";
      EXPECT_EQ(h.Amount.value(), rt::Decimal()) << "refused edits leave the stored row as it was";
    }
  }
}

// The amounts paid by year are written only for a user who may change the Miscellaneous tab, however
// the request comes: a year added or changed, or the years rebuilt from the payments.
TEST_F(VendorTabListStore, AmountsPaidAreWrittenOnlyWithTheTabsRight) {
  allowUser("ABC");
  allowUser("TAB", "1011111111");  // the Miscellaneous tab is hidden
  put("APVendor", vendor(1, "Acme"));
  UserID = "ABC";
  APHistRecord kept;
  ASSERT_TRUE(addPaidYear(1, 2025, kept));
  ASSERT_TRUE(editPaidYear(kept.RecordID, 2, "300.00"));
  db::Buffer<APVendorRecord> form("APVendor");
  form.VendorID = 1;
  ASSERT_EQ(db::Access<APVendorRecord>(form).Fetch(APVendorRecord::KeyVendorID), db::Level::Benign);
  struct Case {
    const char* what;
    std::function<bool()> wrote;
  };
  const Case cases[] = {
      {"add a year", [] { APHistRecord r; return addPaidYear(1, 2026, r); }},
      {"change a year", [&] { return editPaidYear(kept.RecordID, 2, "1.00"); }},
      {"recalculate", [&] { return recalcVendorPaid(form, rt::date(6, 1, 2026), "TAB").has_value(); }},
  };
  for (const Case& c : cases) {
    UserID = "TAB";
    shown.clear();
    EXPECT_FALSE(c.wrote()) << c.what;
    ASSERT_EQ(shown.size(), 1u) << c.what;
    EXPECT_EQ(shown[0].title, "Access Denied") << c.what;
  }
  const auto rows = all<APHistRecord>("APHist");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Amount.value(), *rt::Decimal::parse("300.00"));
  UserID = "ABC";
  EXPECT_EQ(recalcVendorPaid(form, rt::date(6, 1, 2026), "ABC"), YtdResult::Done);
}

// A remit-to address is deleted only by a user who may change the vendor's Remit To tab.
TEST_F(VendorTabListStore, ARemitToAddressIsDeletedOnlyWithTheTabsRight) {
  allowUser("ABC");
  allowUser("TAB", "1111111011");  // the Remit To tab is hidden
  put("APVendor", vendor(1, "Acme"));
  UserID = "ABC";
  db::Buffer<ARShipToRecord> a("ARShipTo");
  a.clear();
  ASSERT_TRUE(insertVendorChild<ARShipToRecord>(a, kRemitToTab, [](ARShipToRecord& x) {
    x.VendorID = 1;
    x.Name = "Lockbox";
  }));
  UserID = "TAB";
  shown.clear();
  EXPECT_FALSE(deleteRemitTo(a, ""));
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[0].title, "Access Denied");
  EXPECT_FALSE(all<ARShipToRecord>("ARShipTo").empty()) << "the address stays";
  UserID = "ABC";
  // a delete the store refuses is reported as not done, and the address stays
  shown.clear();
  const db::WriteProbe was = db::setWriteProbe([](const std::string& file, const char*) { return file != "ARShipTo"; });
  const bool refusedDelete = deleteRemitTo(a, "");
  db::setWriteProbe(was);
  EXPECT_FALSE(refusedDelete);
  EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const auto& m) { return m.title == "Remit-To Address Not Deleted"; }));
  EXPECT_FALSE(all<ARShipToRecord>("ARShipTo").empty()) << "the address stays";
  EXPECT_TRUE(deleteRemitTo(a, "")) << "with the tab's right it goes";
  EXPECT_TRUE(all<ARShipToRecord>("ARShipTo").empty());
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
