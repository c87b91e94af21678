// The bank file of electronic payments: record lengths, blocking and control totals.
#include <gtest/gtest.h>

#include <sstream>

#include "rt/datetime.h"
#include "twkap/posting/ach_file.h"

namespace {

using namespace twkap;

std::vector<std::string> records(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(AchFile, RecordsAreBlockedAndTotalled) {
  AchHeader h{"", "1234567890", "Quarry Road Builders", rt::date(6, 15, 2026), rt::time(9, 30)};
  AchBatch b{"021000021", "First Quarry Bank",
             {{"011000015", "987654321", false, 123456, false, "7", "Gravel & Sons"},
              {"026009593", "55501", true, 99, false, "12", "Ann's Savings"},
              {"011000015", "44", false, 500, true, "3", "New Vendor"}}};
  std::string why;
  auto r = records(achText(h, {b}, why));
  ASSERT_TRUE(why.empty()) << why;
  ASSERT_EQ(r.size() % 10, 0u);
  for (const auto& line : r) EXPECT_EQ(line.size(), 94u) << line;
  EXPECT_EQ(r[0].substr(0, 13), "101 021000021");
  EXPECT_EQ(r[0].substr(23, 10), "2606150930");
  EXPECT_EQ(r[1].substr(0, 4), "5220");
  EXPECT_EQ(r[1].substr(40, 10), "1234567890");
  EXPECT_EQ(r[2].substr(0, 3), "622");
  EXPECT_EQ(r[2].substr(29, 10), "0000123456");
  EXPECT_EQ(r[3].substr(0, 3), "632");   // savings
  EXPECT_EQ(r[4].substr(0, 3), "623");   // pre-notification, no amount
  EXPECT_EQ(r[4].substr(29, 10), "0000000000");
  EXPECT_EQ(r[4].substr(79, 15), "021000020000003");   // trace: the sending bank and the entry's number
  // Batch control: 3 entries, hash 01100001 + 02600959 + 01100001, credits 1,235.55.
  EXPECT_EQ(r[5].substr(0, 4), "8220");
  EXPECT_EQ(r[5].substr(4, 6), "000003");
  EXPECT_EQ(r[5].substr(10, 10), "0004800961");
  EXPECT_EQ(r[5].substr(32, 12), "000000123555");
  // File control: 1 batch, 1 block, 3 entries, the same hash and total.
  EXPECT_EQ(r[6].substr(0, 21), "9000001000001" "00000003");
  EXPECT_EQ(r[6].substr(21, 10), "0004800961");
  EXPECT_EQ(r[6].substr(43, 12), "000000123555");
  EXPECT_EQ(r[7], std::string(94, '9'));
}

TEST(AchFile, MissingOrWrongBankSettingsAreNamed) {
  AchHeader h{"", "1234567890", "Q", rt::date(6, 15, 2026), 0};
  std::string why;
  EXPECT_TRUE(achText(h, {{"021000022", "Bank", {{"011000015", "1", false, 1, false, "7", "V"}}}}, why).empty());
  EXPECT_NE(why.find("checking account"), std::string::npos);
  EXPECT_TRUE(achText(h, {{"021000021", "Bank", {{"011000016", "1", false, 1, false, "7", "V"}}}}, why).empty());
  EXPECT_NE(why.find("vendor 7"), std::string::npos);
  EXPECT_TRUE(achText(h, {{"021000021", "Bank", {{"011000015", "", false, 1, false, "8", "V"}}}}, why).empty());
  EXPECT_NE(why.find("vendor 8 has no bank account"), std::string::npos);
  h.companyId = "";
  EXPECT_TRUE(achText(h, {{"021000021", "Bank", {}}}, why).empty());
  EXPECT_NE(why.find("company id"), std::string::npos);
  EXPECT_TRUE(validRouting("021000021"));
  EXPECT_FALSE(validRouting("02100002"));
  EXPECT_FALSE(validRouting("02100002x"));
}

}  // namespace
