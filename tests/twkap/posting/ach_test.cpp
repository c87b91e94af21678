// The bank file of electronic payments: record lengths, blocking and control totals.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "rt/datetime.h"
#include "twkap/posting/ach_file.h"
#include "twkap/shared/globals.h"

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

// Files of 1 to 25 entries, in one batch or split over two checking accounts, cross the ten-record
// block boundaries: the file control counts every block (header, batch headers, entries, batch
// controls and the file control itself, rounded up to tens), the file is padded with all-nines
// records to whole blocks, and the hash and totals add up the entries.
TEST(AchFile, BlockCountPaddingHashAndTotalsAcrossBlockBoundaries) {
  AchHeader h{"", "1234567890", "Quarry Road Builders", rt::date(6, 15, 2026), rt::time(9, 30)};
  const char* routings[] = {"011000015", "026009593", "021000021", "121000358"};
  for (int batches = 1; batches <= 2; ++batches)
    for (int n = batches; n <= 25; ++n) {   // (every batch has an entry: the writer makes no empty one)
      std::vector<AchBatch> file(size_t(batches), AchBatch{"021000021", "First Quarry Bank", {}});
      file.back().originRouting = batches == 2 ? "026009593" : "021000021";
      long long hash = 0, credits = 0;
      for (int k = 0; k < n; ++k) {
        const std::string routing = routings[k % 4];
        const long long cents = 100LL * (k + 1) + k;   // 1.00, 2.01, 3.02 ...
        file[size_t(k % batches)].entries.push_back({routing, std::to_string(1000 + k), k % 3 == 2, cents, false, std::to_string(k + 1), "Vendor"});
        hash += std::stoll(routing.substr(0, 8));
        credits += cents;
      }
      std::string why;
      const auto r = records(achText(h, file, why));
      ASSERT_TRUE(why.empty()) << why;
      const int used = 1 + 2 * batches + n + 1;   // file header, batch header and control each, entries, file control
      const int blocks = (used + 9) / 10;
      SCOPED_TRACE(std::to_string(batches) + " batch(es), " + std::to_string(n) + " entries");
      ASSERT_EQ(int(r.size()), blocks * 10);
      for (const auto& line : r) EXPECT_EQ(line.size(), 94u);
      const std::string& control = r[size_t(used - 1)];
      ASSERT_EQ(control[0], '9');
      EXPECT_EQ(control.substr(1, 6), std::string(5, '0') + std::to_string(batches));
      EXPECT_EQ(std::stoi(control.substr(7, 6)), blocks);
      EXPECT_EQ(std::stoi(control.substr(13, 8)), n);
      EXPECT_EQ(std::stoll(control.substr(21, 10)), hash % 10000000000LL);
      EXPECT_EQ(std::stoll(control.substr(31, 12)), 0);
      EXPECT_EQ(std::stoll(control.substr(43, 12)), credits);
      for (size_t k = size_t(used); k < r.size(); ++k) EXPECT_EQ(r[k], std::string(94, '9')) << "padding record " << k;
      // each batch control agrees with its own entries
      long long batchCredits = 0;
      int entries = 0;
      for (const auto& line : r)
        if (line[0] == '8') {
          entries += std::stoi(line.substr(4, 6));
          batchCredits += std::stoll(line.substr(32, 12));
        }
      EXPECT_EQ(entries, n);
      EXPECT_EQ(batchCredits, credits);
    }
}

// The file header: the bank the file goes to and the originating bank, each a blank and nine digits
// with the bank's name; the batch header: the paying company's name and id.
TEST(AchFile, EachPartyIsNamedWhereItBelongs) {
  AchBatch b{"021000021", "First Quarry Bank", {{"011000015", "987654321", false, 123456, false, "7", "Gravel & Sons"}}};
  struct Case {
    const char* origin;
    const char* originName;
    const char* wantOrigin;
    const char* wantOriginName;
  } cases[] = {
      {"", "", " 021000021", "FIRST QUARRY BANK      "},                       // the checking account's bank
      {"123000220", "Columbia Valley Bank", " 123000220", "COLUMBIA VALLEY BANK   "},   // the company's originating bank
      {" 123000220", "", " 123000220", "FIRST QUARRY BANK      "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.origin);
    AchHeader h{c.origin, "1234567890", "Quarry Road Builders", rt::date(6, 15, 2026), rt::time(9, 30), c.originName};
    std::string why;
    const auto r = records(achText(h, {b}, why));
    ASSERT_TRUE(why.empty()) << why;
    EXPECT_EQ(r[0].substr(3, 10), " 021000021") << "the immediate destination";
    EXPECT_EQ(r[0].substr(13, 10), c.wantOrigin) << "the immediate origin";
    EXPECT_EQ(r[0].substr(40, 23), "FIRST QUARRY BANK      ") << "the immediate destination name";
    EXPECT_EQ(r[0].substr(63, 23), c.wantOriginName) << "the immediate origin name";
    EXPECT_EQ(r[1].substr(4, 16), "QUARRY ROAD BUIL") << "the batch's company name";
    EXPECT_EQ(r[1].substr(40, 10), "1234567890");
  }
  // A name is written in the characters a bank reads: a control character or a byte outside plain
  // text is a blank, a tilde is kept.
  AchBatch named{"021000021", "First Quarry Bank", {{"011000015", "987654321", false, 100, false, "7", "Caf\xc3\xa9\t~Sons"}}};
  {
    AchHeader h{"", "1234567890", "Quarry Road Builders", rt::date(6, 15, 2026), rt::time(9, 30)};
    std::string why;
    const auto r = records(achText(h, {named}, why));
    ASSERT_TRUE(why.empty()) << why;
    EXPECT_EQ(r[2].substr(54, 22), "CAF   ~SONS           ") << "the entry's vendor name";
  }
  AchHeader wrong{"123000221", "1234567890", "Q", rt::date(6, 15, 2026), 0, ""};
  std::string why;
  EXPECT_TRUE(achText(wrong, {b}, why).empty());
  EXPECT_NE(why.find("originating bank routing number"), std::string::npos) << why;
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
  // every checking account's bank is checked, not only the first's
  EXPECT_TRUE(achText(h, {{"021000021", "Bank", {{"011000015", "1", false, 1, false, "7", "V"}}},
                          {"026009594", "Other Bank", {{"011000015", "2", false, 1, false, "9", "W"}}}},
                      why).empty());
  EXPECT_NE(why.find("a checking account is not valid"), std::string::npos) << why;
  EXPECT_TRUE(achText(h, {}, why).empty());
  EXPECT_EQ(why, "there are no electronic payments");
  h.companyId = "";
  EXPECT_TRUE(achText(h, {{"021000021", "Bank", {}}}, why).empty());
  EXPECT_NE(why.find("company id"), std::string::npos);
  EXPECT_TRUE(validRouting("021000021"));
  EXPECT_FALSE(validRouting("02100002"));
  EXPECT_FALSE(validRouting("02100002x"));
  // nine digits and no other length, whatever the weighted sum of what is there
  EXPECT_FALSE(validRouting("02100002E")) << "a letter whose code would balance the check digit";
  EXPECT_FALSE(validRouting("00000004")) << "eight digits";
  EXPECT_FALSE(validRouting("0210000210")) << "ten digits";
}

// Every amount is written whole or the file is not made: an entry holds ten digits of cents, a
// batch's and the file's total credit twelve. At each field's edge the largest figure is written in
// full and one cent more refuses the file, naming the vendor and the amount.
TEST(AchFile, AnAmountLargerThanItsFieldRefusesTheFile) {
  AchHeader h{"", "1234567890", "Q", rt::date(6, 15, 2026), 0};
  auto entry = [](long long cents, int vendor) {
    return AchEntry{"011000015", "1", false, cents, false, std::to_string(vendor), "Vendor " + std::to_string(vendor)};
  };
  auto batchOf = [&](int count, long long each, long long last) {
    AchBatch b{"021000021", "Bank", {}};
    for (int n = 1; n < count; ++n) b.entries.push_back(entry(each, n));
    b.entries.push_back(entry(last, count));
    return b;
  };
  struct Case {
    const char* what;
    std::vector<AchBatch> batches;
    std::string refusal;   // blank: the file is made
    std::string entryField, batchField, fileField;
  };
  const long long most = kAchEntryLimitCents;
  const std::vector<Case> cases = {
      {"an entry at its field's edge", {batchOf(1, 0, most)}, "", "9999999999", "009999999999", "009999999999"},
      {"an entry one cent past it", {batchOf(1, 0, most + 1)},
       "the transfer of 100,000,000.00 to vendor 1 (Vendor 1) is larger than a bank file's entry holds (99,999,999.99 at most)", "", "",
       ""},
      {"the issue's transfer", {batchOf(1, 0, 12347893901LL)}, "the transfer of 123,478,939.01 to vendor 1", "", "", ""},
      {"a batch at its total's edge", {batchOf(101, most, 99)}, "", "9999999999", "999999999999", "999999999999"},
      {"a batch one cent past it", {batchOf(101, most, 100)},
       "the transfers total 10,000,000,000.00, more than a bank file's batch holds (9,999,999,999.99 at most)", "", "", ""},
      {"a file at its total's edge", {batchOf(100, most, most), batchOf(1, 0, 99)}, "", "9999999999", "999999999900", "999999999999"},
      {"a file one cent past it", {batchOf(100, most, most), batchOf(1, 0, 100)},
       "the transfers total 10,000,000,000.00, more than a bank file holds", "", "", ""},
      // a file of credits pays: an entry of less than nothing is no credit, whatever the totals say
      {"split lines, one of them less than nothing", {batchOf(2, 10000000, -5000000)},
       "the transfer of -50,000.00 to vendor 2 (Vendor 2) is less than nothing, which a bank file's entry never pays", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    const auto r = records(achText(h, c.batches, why));
    if (!c.refusal.empty()) {
      EXPECT_TRUE(r.empty());
      EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
      continue;
    }
    ASSERT_TRUE(why.empty()) << why;
    ASSERT_GE(r.size(), 4u);
    EXPECT_EQ(r[2].substr(29, 10), c.entryField);
    const auto control = std::find_if(r.begin(), r.end(), [](const std::string& l) { return l[0] == '8'; });
    ASSERT_NE(control, r.end());
    EXPECT_EQ(control->substr(32, 12), c.batchField);
    const auto file = std::find_if(r.begin(), r.end(), [](const std::string& l) { return l[0] == '9'; });
    ASSERT_NE(file, r.end());
    EXPECT_EQ(file->substr(43, 12), c.fileField);
  }
}

// A company's bank files go beside its files; a company known only by its server keeps them in a
// folder named after it (its name in letters, digits, blanks and dashes, else its id) under the
// user's data folder.
TEST(AchFile, BankFilesGoBesideTheCompanyOrUnderItsNameOnAServer) {
  const std::string dataPath = DataPath.str(), app = AppDataFolder.str(), name = CompanyName.str(), id = CompanyID.str();
  struct Case {
    const char* dataPath;
    const char* name;
    const char* want;
  } cases[] = {
      {"/srv/companies/quarry", "Quarry Road", "/srv/companies/quarry/Bank Files"},
      {"", "Quarry Rd. / Builders-2", "/home/ann/twk/Quarry Rd_ _ Builders-2/Bank Files"},
      {"", "   ", "/home/ann/twk/Company 7/Bank Files"},
      {"", "", "/home/ann/twk/Company 7/Bank Files"},
  };
  for (const auto& c : cases) {
    DataPath = c.dataPath;
    AppDataFolder = "/home/ann/twk";
    CompanyName = c.name;
    CompanyID = "7";
    EXPECT_EQ(bankFileFolder(), c.want) << "company \"" << c.name << "\" at \"" << c.dataPath << "\"";
  }
  DataPath = dataPath;
  AppDataFolder = app;
  CompanyName = name;
  CompanyID = id;
}

}  // namespace
