// The saved-format record APLimits byte by byte: every field at its position with its stored
// length, in record order, 1319 bytes in all, as the other programs of the suite read it.
#include <gtest/gtest.h>

#include <string>

#include "db/dictionary.h"
#include "twkap/shared/dictionary.h"
#include "twkap/shared/layouts.h"

namespace {

// Two descriptions of the record are held against one hand-written table: the byte layout (names,
// offsets, lengths, total size) and the dictionary definition (field count and names, by index).
// Inserting, removing or reordering a field in just one of the three makes the test fail.
TEST(APLimitsLayout, EveryFieldAtItsPosition) {
  twkap::declareDictionary();
  struct Field {
    const char* name;
    uint32_t offset, length;
  };
  // Entries leave no gaps: each offset is the previous offset plus the previous length. NameFrom
  // at 211 with 50 bytes puts NameTo at 261, and the last entry, 1318 plus 1, gives the total of
  // 1319. Changing one length therefore shifts every later offset.
  static const Field fields[] = {
      {"LimitID", 0, 4},          {"UserID", 4, 10},           {"Report", 14, 30},
      {"ReportTitle", 44, 40},    {"ModifyDate", 84, 4},       {"SelectedVendors", 88, 1},
      {"VendorFrom", 89, 4},      {"VendorTo", 93, 4},         {"InvoiceType", 97, 1},
      {"SelectedJobs", 98, 1},    {"JobFrom", 99, 10},         {"JobTo", 109, 10},
      {"NonJob", 119, 1},         {"SelectedCostCodes", 120, 1}, {"CostCodeFrom", 121, 10},
      {"CostCodeTo", 131, 10},    {"PayStatusOpen", 141, 1},   {"PayStatusReady", 142, 1},
      {"PayStatusPaid", 143, 1},  {"PayStatusAsOf", 144, 1},   {"DateLimitType", 145, 1},
      {"SelectedDates", 146, 1},  {"DateFrom", 147, 4},        {"DateTo", 151, 4},
      {"SelectedFP", 155, 1},     {"FPFrom", 156, 3},          {"FPTo", 159, 3},
      {"ReportFormat", 162, 2},   {"SeparateByJob", 164, 1},   {"VendorsWithNoInvoices", 165, 1},
      {"RetentionInAging", 166, 1}, {"RetentionInApprovedAmount", 167, 1}, {"InvoicePrintOrder", 168, 1},
      {"DueDate", 169, 4},        {"DiscountDate", 173, 4},    {"SelectedInvoices", 177, 1},
      {"JobNonJob", 178, 1},      {"SelectedRef", 179, 1},     {"RefFrom", 180, 8},
      {"RefTo", 188, 8},          {"Overpayments", 196, 1},    {"DuplicateNumber", 197, 1},
      {"DuplicateAmount", 198, 1}, {"PrintOrder", 199, 1},     {"PayStatusUnposted", 200, 1},
      {"LabelFormat", 201, 10},   {"NameFrom", 211, 50},       {"NameTo", 261, 50},
      {"LienCPFilename", 311, 250}, {"LienUPFilename", 561, 250}, {"LienCFFilename", 811, 250},
      {"LienUFFilename", 1061, 250}, {"Locked", 1311, 1},      {"ColorBars", 1312, 1},
      {"BarColor", 1313, 4},      {"Orientation", 1317, 1},    {"Reserved1318", 1318, 1},
  };
  const twkap::RecordLayout* layout = nullptr;
  for (const auto& l : twkap::recordLayouts())
    if (l.file == "APLimits") layout = &l;
  // Fatal, because the pointer stays null when no layout is named APLimits and the next lines
  // dereference it.
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->size, 1319u);
  ASSERT_EQ(layout->fields.size(), std::size(fields));
  const db::FileDef& def = db::dictionary().get("APLimits");
  // Equal counts are required before the loop, which indexes all three lists with the same i.
  ASSERT_EQ(def.fields.size(), std::size(fields));
  for (size_t i = 0; i < std::size(fields); ++i) {
    // Adds the field name to any failure below; the EXPECT checks let the loop go on, so one run
    // reports every mismatch.
    SCOPED_TRACE(fields[i].name);
    EXPECT_EQ(std::string(layout->fields[i].name), fields[i].name);
    EXPECT_EQ(layout->fields[i].offset, fields[i].offset);
    EXPECT_EQ(layout->fields[i].length, fields[i].length);
    // rfind with position 0 matches only at the start, so this is a prefix test. Reserved1318
    // skips the dictionary name comparison but still counts as a dictionary field.
    if (std::string(fields[i].name).rfind("Reserved", 0) != 0) {
      EXPECT_EQ(def.fields[i].name, fields[i].name);
    }
  }
}

}  // namespace
