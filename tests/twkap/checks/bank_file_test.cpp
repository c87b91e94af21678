// A posted run's bank file made again: an EFT payment voided since the run is left out and named, and
// every file made of one journal is known, so that a second one is made only on the user's word.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "db/store.h"   // the engine, to write as a database client on the same login
#include "fixture.h"
#include "rt/text.h"
#include "sql_books.h"
#include "server_clerk.h"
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

// The file names each party where it belongs: the paying company in every batch (its name from its
// set-up, or the name the company gave the bank), the originating bank in the file header, and the
// immediate origin is a blank and nine digits.
TEST_F(BankFile, TheCompanyPaysInItsOwnNameAndTheBankIsNamedAsTheOrigin) {
  update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& s) {
    s.CompanyName = "Quarry Road Builders";
    s.ACHCompanyID = "1234567890";
    s.ACHOriginRouting = "123000220";
    s.ACHOriginName = "Columbia Valley Bank";
    s.ACHCompanyName = "";
  });
  selected({.vendor = 2}, {{25000}}, pay::Eft);
  openingBalances();
  std::string why;
  const RunCompletion run = checkRun(&why);
  ASSERT_TRUE(run.posted) << run.problem << why;
  std::istringstream in(text(run.achFile));
  std::string header, batch;
  std::getline(in, header);
  std::getline(in, batch);
  ASSERT_EQ(header.size(), 94u);
  EXPECT_EQ(header.substr(13, 10), " 123000220") << "the immediate origin: a blank and nine digits";
  EXPECT_EQ(header.substr(63, 23), "COLUMBIA VALLEY BANK   ") << "the immediate origin name: the originating bank";
  ASSERT_EQ(batch.substr(0, 4), "5220");
  EXPECT_EQ(batch.substr(4, 16), "QUARRY ROAD BUIL") << "the batch's company name: the paying company";
  EXPECT_EQ(batch.substr(40, 10), "1234567890");

  // the name the company gave its bank, when it gave one
  update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& s) { s.ACHCompanyName = "QRB Inc"; });
  const std::string again = twkap::remakeAchFile(run.journalNo, why);
  ASSERT_FALSE(again.empty()) << why;
  std::istringstream in2(text(again));
  std::getline(in2, header);
  std::getline(in2, batch);
  EXPECT_EQ(batch.substr(4, 16), "QRB INC         ");
}

// The file made again pays the bank account the run paid, not the one the vendor's EFT Settings name
// since; the changed account is named (by its last four digits) before the file is made.
TEST_F(BankFile, TheFileMadeAgainPaysTheAccountTheRunPaid) {
  selected({.vendor = 2}, {{25000}}, pay::Eft);
  openingBalances();
  std::string why;
  const RunCompletion run = checkRun(&why);
  ASSERT_TRUE(run.posted) << run.problem << why;
  EXPECT_TRUE(twkap::changedBankAccounts(run.journalNo).empty());
  update<PRDDepRecord>("PRDDep", [](PRDDepRecord& d) { return d.VendorID == 2; }, [](PRDDepRecord& d) { d.Account = "99887766"; });
  const auto changed = twkap::changedBankAccounts(run.journalNo);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_NE(changed[0].find("Vendor 2"), std::string::npos) << changed[0];
  EXPECT_NE(changed[0].find("the run paid account ending 2345"), std::string::npos) << changed[0];
  EXPECT_NE(changed[0].find("now name account ending 7766"), std::string::npos) << changed[0];
  EXPECT_EQ(changed[0].find("99887766"), std::string::npos) << "never the whole account number";
  const std::string again = twkap::remakeAchFile(run.journalNo, why);
  ASSERT_FALSE(again.empty()) << why;
  std::istringstream in(text(again));
  int entriesSeen = 0;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] == '6') {
      ++entriesSeen;
      EXPECT_EQ(line.substr(12, 17), "12345            ") << "the account the run paid";
    }
  EXPECT_EQ(entriesSeen, 1);
}

// On a server the account a posted transfer was sent to is written by the posting on a clerk's
// login and kept: that login, in the program or a database client, neither changes it nor takes the
// payment back out of its posting, and the file made again pays the account the run paid.
TEST_F(BankFile, AClerksLoginKeepsTheAccountAPostedTransferWasSentTo) {
  if (!db_.isServer()) GTEST_SKIP() << "the guard of a company on a server";
  selected({.vendor = 2}, {{25000}}, pay::Eft);
  openingBalances();
  ASSERT_TRUE(twk_test::workAsClerk(db_));
  std::string why;
  const RunCompletion run = checkRun(&why);
  ASSERT_TRUE(run.posted) << run.problem << why;
  auto kept = [&] {
    std::vector<std::string> out;
    auto q = db_.impl().engine->prepare("SELECT \"EFTRouting\" || ' ' || \"EFTAccount\" || ' ' || \"EFTSavings\" || ' ' || \"Posted\" "
                                "FROM \"APInvPmt\" WHERE \"CheckNo\" LIKE 'EFT%' ORDER BY twk_id", "APInvPmt");
    while (q && q->step() == db::kRow) out.emplace_back(q->getText(0));
    return out;
  };
  const std::vector<std::string> written = kept();
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].substr(written[0].find(' ') + 1), "12345 0 1") << "the run wrote the account it paid";
  for (const char* sql : {
           "UPDATE \"APInvPmt\" SET \"EFTAccount\" = '99990111' WHERE \"Posted\" = 1",
           "UPDATE \"APInvPmt\" SET \"EFTRouting\" = '021000021' WHERE \"Posted\" = 1",
           "UPDATE \"APInvPmt\" SET \"EFTSavings\" = 1 WHERE \"Posted\" = 1",
           "UPDATE \"APInvPmt\" SET \"Posted\" = 0 WHERE \"Posted\" = 1",
           "DELETE FROM \"APInvPmt\" WHERE \"Posted\" = 1",
       }) {
    EXPECT_NE(db_.impl().exec(sql), 0) << sql;
    EXPECT_NE(std::string(db::driverErrorText()).find("No user may change the bank account a posted electronic payment was sent to"),
              std::string::npos)
        << sql << ": " << db::driverErrorText();
  }
  // what else the clerks' work writes in a posted payment stays free
  EXPECT_EQ(db_.impl().exec("UPDATE \"APInvPmt\" SET \"JobID\" = \"JobID\" WHERE \"Posted\" = 1"), 0) << db::driverErrorText();
  EXPECT_EQ(kept(), written);
  EXPECT_TRUE(twkap::changedBankAccounts(run.journalNo).empty());
  const std::string again = twkap::remakeAchFile(run.journalNo, why);
  ASSERT_FALSE(again.empty()) << why;
  const std::string file = text(again);
  EXPECT_NE(file.find("12345            "), std::string::npos) << "the account the run paid";
  EXPECT_EQ(file.find("99990111"), std::string::npos);

  // a void on the same login adds its reversing payment, which carries the account, and leaves the
  // posted payment as it was
  queueListedVoid(2, pay::voidableChecks(2).at(0).checkNumber, "R");
  ASSERT_TRUE(pay::postCheckVoids(script, 0).posted) << db::driverErrorText();
  booksAgree("the void on the clerk's login");
  const std::vector<std::string> afterVoid = kept();
  ASSERT_EQ(afterVoid.size(), 2u);
  EXPECT_EQ(afterVoid[0], written[0]);
  EXPECT_EQ(afterVoid[1], written[0]) << "the reversing payment names the account it takes back";
  std::vector<std::string> leftOut;
  EXPECT_TRUE(twkap::remakeAchFile(run.journalNo, why, &leftOut).empty());
  EXPECT_NE(why.find("not voided since"), std::string::npos) << why;
  EXPECT_EQ(leftOut.size(), 1u);
}

// The files of a journal are those of that journal exactly (journal 3 is not 30), each named where
// it is today: a company folder moved since names its files in the new place.
// Each file of a journal is said with who made it and on which workstation: on a server each
// workstation keeps its bank files in a folder of its own, so a file another workstation made is
// in that workstation's folder; a file made here and gone is no longer in the folder.
TEST_F(BankFile, AFileIsSaidWithWhoMadeItAndWhere) {
  selected({.vendor = 2}, {{25000}}, pay::Eft);
  openingBalances();
  std::string why;
  const RunCompletion run = checkRun(&why);
  ASSERT_TRUE(run.posted) << run.problem << why;
  auto made = twkap::bankFilesMadeOfJournal(run.journalNo);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].path, run.achFile);
  EXPECT_EQ(made[0].userId, rt::clip(twkap::UserID.str()));
  EXPECT_EQ(made[0].station, twkap::bankFileStation()) << "the workstation that made it";
  const std::string here = twkap::bankFileMadeText(made[0]);
  EXPECT_NE(here.find("made by " + made[0].userId), std::string::npos) << here;
  EXPECT_NE(here.find("on workstation " + twkap::bankFileStation()), std::string::npos) << here;
  EXPECT_EQ(here.find("folder"), std::string::npos) << "the file is here: " << here;

  // the same file as another workstation made it, in that workstation's folder
  std::filesystem::remove(run.achFile);
  made[0].station = "OTHER-STATION";
  const std::string elsewhere = twkap::bankFileMadeText(made[0]);
  EXPECT_NE(elsewhere.find("on workstation OTHER-STATION; it is in that workstation's folder of bank files"), std::string::npos)
      << elsewhere;
  EXPECT_EQ(elsewhere.find("no longer in the folder"), std::string::npos) << elsewhere;
  // made here and gone
  made[0].station = twkap::bankFileStation();
  EXPECT_NE(twkap::bankFileMadeText(made[0]).find("; no longer in the folder"), std::string::npos);
}

TEST_F(BankFile, TheFilesOfAJournalAreItsOwnWhereTheyAreToday) {
  selected({.vendor = 2}, {{25000}}, pay::Eft);
  openingBalances();
  std::string why;
  const RunCompletion first = checkRun(&why);
  ASSERT_TRUE(first.posted) << first.problem << why;
  selected({.vendor = 3}, {{13000}}, pay::Eft);
  update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; },
                        [&](SystemsRecord& s) { s.NextJournalNo = first.journalNo * 10; });
  const RunCompletion second = checkRun(&why);
  ASSERT_TRUE(second.posted) << second.problem << why;
  ASSERT_EQ(second.journalNo, first.journalNo * 10);
  EXPECT_EQ(twkap::bankFilesOfJournal(first.journalNo), std::vector<std::string>{first.achFile});
  EXPECT_EQ(twkap::bankFilesOfJournal(second.journalNo), std::vector<std::string>{second.achFile});
  // the company moved to another folder
  const std::filesystem::path moved = std::filesystem::path(path()).parent_path() / "moved";
  std::filesystem::create_directories(moved);
  std::filesystem::rename(std::filesystem::path(DataPath.str()) / "Bank Files", moved / "Bank Files");
  DataPath = moved.string();
  const auto named = twkap::bankFilesOfJournal(first.journalNo);
  ASSERT_EQ(named.size(), 1u);
  EXPECT_EQ(named[0], (moved / "Bank Files" / std::filesystem::path(first.achFile).filename()).string());
  EXPECT_TRUE(std::filesystem::exists(named[0]));
}

// A transfer is written in the bank file whole, or the run is refused before it prints or posts: at
// the entry field's edge (ten digits of cents) the file carries the amount in full; a cent more
// stops the run naming the vendor and the amount, with the books, the payment and the check numbers
// as they were and no bank file made.
TEST_F(BankFile, ATransferTooLargeForItsFieldStopsTheRunBeforeItPrints) {
  struct Books {
    long long ledgerRows, postedPayments, paidOnInvoices, nextCheck;
    bool operator==(const Books&) const = default;
  };
  auto books = [&] {
    cycle_test::Sql q(path());
    return Books{q.number("SELECT COUNT(*) FROM \"GLTrans\""), q.number("SELECT COUNT(*) FROM \"APInvPmt\" WHERE \"Posted\" = 1"),
                 q.number("SELECT SUM(\"Payments\") FROM \"APInv\""),
                 q.number("SELECT \"NextCheckNumber\" FROM \"GLMaster\" WHERE \"Account\" = '1000'")};
  };
  auto bankFiles = [&] {
    std::error_code ec;
    long n = 0;
    for (auto it = std::filesystem::directory_iterator(twkap::bankFileFolder(), ec); !ec && it != std::filesystem::directory_iterator(); ++it)
      ++n;
    return n;
  };
  const uint32_t tooLarge = selected({.vendor = 2}, {{twkap::kAchEntryLimitCents + 1}}, pay::Eft);
  openingBalances();
  const Books before = books();
  std::string why;
  const RunCompletion refused = checkRun(&why);
  EXPECT_FALSE(refused.posted);
  EXPECT_NE(why.find("The transfer of 100,000,000.00 to vendor 2 ("), std::string::npos) << why;
  EXPECT_NE(why.find("by check.|Nothing was printed."), std::string::npos) << why;
  EXPECT_TRUE(CheckRun().PrintRecords.empty()) << "no form was built to print";
  EXPECT_TRUE(books() == before) << "the books, payments and check numbers unchanged";
  EXPECT_EQ(bankFiles(), 0);

  // at the field's edge the transfer is written whole
  ASSERT_TRUE(pay::deselectInvoice(tooLarge, &why)) << why;
  selected({.vendor = 2}, {{twkap::kAchEntryLimitCents}}, pay::Eft);
  why.clear();
  const RunCompletion run = checkRun(&why);
  ASSERT_TRUE(run.posted) << run.problem << why;
  EXPECT_EQ(entries(run.achFile), std::vector<long long>{twkap::kAchEntryLimitCents});
  std::istringstream in(text(run.achFile));
  int controls = 0;
  for (std::string line; std::getline(in, line);) {
    if (line == std::string(94, '9') || (line[0] != '8' && line[0] != '9')) continue;
    ++controls;
    EXPECT_EQ(line.substr(line[0] == '8' ? 32 : 43, 12), "009999999999") << "the batch and file totals whole: " << line;
  }
  EXPECT_EQ(controls, 2);
  booksAgree("the run at the field's edge");
  sqlBooksAgree(path(), "the run at the field's edge");
}

}  // namespace
}  // namespace checks_test
