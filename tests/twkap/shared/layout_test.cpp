// The files kept byte for byte: their declarations follow the stored record images field by field.
#include <gtest/gtest.h>

#include <string>

#include "db/dictionary.h"
#include "twkap/shared/dictionary.h"
#include "twkap/shared/layouts.h"

namespace {

// Bytes that a declared field takes in the stored record. For numbers and dates the kind fixes the
// width; for strings and opaque fields the declared size is the width, and for packed decimals it
// is a count of digits.
uint32_t storedLength(const db::FieldDef& f) {
  uint32_t one = 0;
  // There is no default branch: a kind not listed would leave 0 and so fail against any stored
  // length above zero.
  switch (f.kind) {
    case db::Kind::Byte: one = 1; break;
    case db::Kind::Short:
    case db::Kind::UShort: one = 2; break;
    case db::Kind::Long:
    case db::Kind::ULong:
    case db::Kind::Date:
    case db::Kind::Time: one = 4; break;
    case db::Kind::Real: one = 8; break;
    // Whole-number division: 13 digits give 6 + 1 = 7 bytes, while 14 and 15 both give 8.
    case db::Kind::Decimal: one = f.size / 2 + 1; break;  // packed: two digits a byte plus the sign
    case db::Kind::String:
    case db::Kind::Opaque: one = f.size; break;
  }
  // A repeated field is stored as its elements in a row, so a Short with a count of 3 takes 6
  // bytes.
  return one * f.count;
}

class DictLayouts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { twkap::declareDictionary(); }
  // Throws for a file without a record image, so a mistyped name fails the test by name.
  static const twkap::RecordLayout& layout(std::string_view file) {
    for (const auto& l : twkap::recordLayouts())
      if (l.file == file) return l;
    throw std::out_of_range(std::string(file));
  }
};

TEST_F(DictLayouts, DeclarationsFollowTheRecordImages) {
  for (const auto& l : twkap::recordLayouts()) {
    SCOPED_TRACE(std::string(l.file));
    const db::FileDef& def = db::dictionary().get(l.file);
    // Needed before the loop, which walks both lists with one index.
    ASSERT_EQ(def.fields.size(), l.fields.size());
    // Running end of the fields so far. Comparing each offset with it shows that no field overlaps
    // the one before and that no gap lies between them.
    uint32_t pos = 0;
    for (std::size_t i = 0; i < l.fields.size(); ++i) {
      const auto& lf = l.fields[i];
      SCOPED_TRACE(lf.name);
      EXPECT_EQ(def.fields[i].name, lf.name);
      EXPECT_EQ(lf.offset, pos);
      EXPECT_EQ(storedLength(def.fields[i]), lf.length);
      pos += lf.length;
    }
    // The last field must end exactly at the record size, so no bytes are left over at the end.
    EXPECT_EQ(pos, l.size);
  }
}

// Positions the rest of the system relies on, as the record images give them.
TEST_F(DictLayouts, KnownPositions) {
  // Written out by hand, so a shift made in both the declarations and the images, which would
  // still agree with each other, is caught here. Neighbours show the packing: Discount5 at 3566
  // takes 7 bytes, and Discount6 follows at 3573.
  struct Case {
    const char* file;
    const char* field;
    uint32_t offset, length;
  } cases[] = {
      {"APVendor", "VendorName", 24, 50},        {"APVendor", "DefaultRemitTo", 594, 10},
      {"APVendor", "Print1099", 688, 1},         {"APVendor", "FederalID", 706, 15},
      {"APVendor", "CustomerAccount", 788, 30},  {"APVendor", "LiabAdditionalInsured", 985, 1},
      {"APVendor", "LiabCoverage", 986, 8},      {"APVendor", "AutoCompliance", 1173, 1},
      {"APVendor", "UD15", 1846, 40},            {"APVendor", "Attachments", 2020, 1},
      {"APLimits", "FPFrom", 156, 3},            {"APLimits", "LienCPFilename", 311, 250},
      {"APLimits", "LienUFFilename", 1061, 250}, {"APLimits", "Locked", 1311, 1},
      {"APLimits", "Orientation", 1317, 1},      {"APLien", "CurrentRun", 86, 1},
      {"APLien", "Comments", 155, 300},          {"APVoid", "FiscalPeriod", 39, 2},
      {"APVoid", "PaymentID", 86, 4},            {"APCPrint", "Discount5", 3566, 7},
      {"APCPrint", "Discount6", 3573, 8},        {"APCPrint", "Backcharge1", 3669, 8},
      {"APCPrint", "NetAmount17", 3933, 8},      {"POPrint", "ShipToVendor", 38, 2},
      {"POPrint", "ShipToLine3", 1024, 50},      {"POLimits", "Orientation", 332, 1},
      {"POLimits", "ColorCoding", 333, 1},       {"GLLimits", "AccountFrom", 277, 12},
      {"GLLimits", "Orientation", 570, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + "." + c.field);
    // Without this mark, a field name missing from the layout would compare nothing and pass.
    bool found = false;
    for (const auto& f : layout(c.file).fields) {
      if (std::string_view(f.name) != c.field) continue;
      found = true;
      EXPECT_EQ(f.offset, c.offset);
      EXPECT_EQ(f.length, c.length);
    }
    EXPECT_TRUE(found);
  }
}

TEST_F(DictLayouts, RecordSizes) {
  // Fixed totals tie in with the positions above: in APVoid, PaymentID at 86 with 4 bytes ends at
  // 90, the size of the record.
  EXPECT_EQ(layout("APVendor").size, 2024u);
  EXPECT_EQ(layout("APLimits").size, 1319u);
  EXPECT_EQ(layout("APLien").size, 455u);
  EXPECT_EQ(layout("APVoid").size, 90u);
  EXPECT_EQ(layout("APCPrint").size, 3941u);
  EXPECT_EQ(layout("POPrint").size, 1074u);
  EXPECT_EQ(layout("POLimits").size, 334u);
  EXPECT_EQ(layout("GLLimits").size, 574u);
}

}  // namespace
