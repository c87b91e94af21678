// A posted run's bank file made again: an EFT payment voided since the run is left out and named, and
// every file made of one journal is known, so that a second one is made only on the user's word.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fixture.h"
#include "twkap/posting/ach_file.h"
#include "twkap/shared/globals.h"

namespace checks_test {
namespace {

class BankFile : public CheckCompany {
 protected:
  void SetUp() override {
    CheckCompany::SetUp();
    dataPath_ = DataPath.str();
    DataPath = (std::filesystem::path(path()).parent_path() / "company").string();
  }
  void TearDown() override {
    DataPath = dataPath_;
    CheckCompany::TearDown();
  }
  static std::string text(const std::string& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The entry records (type 6) of a bank file, with their amounts in cents.
  static std::vector<long long> entries(const std::string& file) {
    std::vector<long long> out;
    std::istringstream in(text(file));
    for (std::string line; std::getline(in, line);)
      if (!line.empty() && line[0] == '6') out.push_back(std::stoll(line.substr(29, 10)));
    return out;
  }
  std::string dataPath_;
};

TEST_F(BankFile, AVoidedPaymentIsLeftOutOfTheFileMadeAgainAndEveryFileOfTheJournalIsKnown) {
  selected({.vendor = 2}, {{25000}}, pay::Eft);
  selected({.vendor = 3}, {{13000}}, pay::Eft);
  openingBalances();
  std::string why;
  const RunCompletion run = checkRun(&why);
  ASSERT_TRUE(run.posted) << run.problem << why;
  ASSERT_FALSE(run.achFile.empty());
  EXPECT_EQ(entries(run.achFile), (std::vector<long long>{25000, 13000}));
  EXPECT_EQ(twkap::bankFilesOfJournal(run.journalNo), std::vector<std::string>{run.achFile});

  // vendor 2's transfer is voided after the run
  queueListedVoid(2, pay::voidableChecks(2).at(0).checkNumber, "R");
  ASSERT_TRUE(pay::postCheckVoids(script, 0).posted);
  booksAgree("the void");

  std::vector<std::string> leftOut;
  const std::string again = twkap::remakeAchFile(run.journalNo, why, &leftOut);
  ASSERT_FALSE(again.empty()) << why;
  EXPECT_EQ(entries(again), (std::vector<long long>{13000})) << "only the live transfer";
  ASSERT_EQ(leftOut.size(), 1u);
  EXPECT_NE(leftOut[0].find("of vendor 2"), std::string::npos) << leftOut[0];
  EXPECT_NE(leftOut[0].find("250.00 (voided)"), std::string::npos) << leftOut[0];
  EXPECT_EQ(twkap::bankFilesOfJournal(run.journalNo), (std::vector<std::string>{run.achFile, again}));

  // with every transfer voided there is nothing left to send
  queueListedVoid(3, pay::voidableChecks(3).at(0).checkNumber, "R");
  ASSERT_TRUE(pay::postCheckVoids(script, 0).posted);
  leftOut.clear();
  EXPECT_TRUE(twkap::remakeAchFile(run.journalNo, why, &leftOut).empty());
  EXPECT_NE(why.find("not voided since"), std::string::npos) << why;
  EXPECT_EQ(leftOut.size(), 2u);
  EXPECT_EQ(twkap::bankFilesOfJournal(run.journalNo).size(), 2u) << "no file was made";
  booksAgree("the voids");
}

}  // namespace
}  // namespace checks_test
