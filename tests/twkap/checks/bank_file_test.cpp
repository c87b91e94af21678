// A posted run's bank file made again: an EFT payment voided since the run is left out and named, and
// every file made of one journal is known, so that a second one is made only on the user's word.
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <libpq-fe.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "db/store.h"   // the engine, to write as a database client on the same login
#include "fixture.h"
#include "twkap/check_layouts/user_form_file.h"
#include "twkap/checks/check_setup.h"
#include "twkap/checks/run_lookups.h"
#include "twkap/posting/posting_protocol.h"
#include "twkap/posting/process_owner.h"
#include "twkap/shared/checking_accounts.h"
#include "rt/text.h"
#include "rt/picture.h"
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

 public:
  // A bank file read as a bank reads it, apart from the writer: its records; each entry's transaction
  // code, routing, account, amount, individual id and name; and `problem` when a batch's or the
  // file's control disagrees with its entries or a record is not 94 characters.
  struct Nacha {
    struct Entry {
      std::string code, routing, account, id, name;
      long long cents = 0;
      bool operator==(const Entry&) const = default;
    };
    std::vector<std::string> records;
    std::vector<Entry> entries;
    std::string problem;
    // the records as two files of one run compare: the file header's creation time (hhmm) left out
    std::vector<std::string> comparable() const {
      auto r = records;
      if (!r.empty() && r[0].size() == 94) r[0].replace(29, 4, "....");
      return r;
    }
  };
  static Nacha readNacha(const std::string& file) {
    Nacha n;
    auto trimmed = [](std::string t) { return t.erase(t.find_last_not_of(' ') + 1); };
    long long batchHash = 0, batchCredits = 0, fileHash = 0, fileCredits = 0;
    long batchCount = 0, fileCount = 0, batches = 0;
    std::istringstream in(text(file));
    for (std::string line; std::getline(in, line);) {
      n.records.push_back(line);
      if (line.size() != 94) {
        n.problem = "a record of " + std::to_string(line.size()) + " characters";
        continue;
      }
      if (line[0] == '5') {
        batchHash = batchCredits = batchCount = 0;
        ++batches;
      } else if (line[0] == '6') {
        n.entries.push_back({line.substr(1, 2), line.substr(3, 9), trimmed(line.substr(12, 17)), trimmed(line.substr(39, 15)),
                             trimmed(line.substr(54, 22)), std::stoll(line.substr(29, 10))});
        batchHash += std::stoll(line.substr(3, 8));
        batchCredits += n.entries.back().cents;
        ++batchCount;
      } else if (line[0] == '8') {
        if (std::stol(line.substr(4, 6)) != batchCount || std::stoll(line.substr(10, 10)) != batchHash % 10000000000LL ||
            std::stoll(line.substr(32, 12)) != batchCredits)
          n.problem = "the batch control disagrees with its entries: " + line;
        fileHash += batchHash;
        fileCredits += batchCredits;
        fileCount += batchCount;
      } else if (line[0] == '9' && line != std::string(94, '9')) {
        if (std::stol(line.substr(1, 6)) != batches || std::stol(line.substr(13, 8)) != fileCount ||
            std::stoll(line.substr(21, 10)) != fileHash % 10000000000LL || std::stoll(line.substr(43, 12)) != fileCredits)
          n.problem = "the file control disagrees with its entries: " + line;
      }
    }
    if (n.records.size() % 10) n.problem = "the file is not blocked by ten records";
    return n;
  }
  // The file made again of the journal equals the run's file entry for entry (and record for record
  // but for the time it was made); both read clean.
  static void madeAgainAsTheRun(int32_t journal, const std::string& runFile, const std::string& after) {
    SCOPED_TRACE("the file of journal " + std::to_string(journal) + " made again after " + after);
    std::string why;
    std::vector<std::string> leftOut;
    const std::string again = twkap::remakeAchFile(journal, why, &leftOut);
    ASSERT_FALSE(again.empty()) << why;
    EXPECT_TRUE(leftOut.empty());
    // the file takes its final name, which the log names; nothing unfinished is left beside it
    EXPECT_EQ(std::filesystem::path(again).extension(), ".txt") << again;
    EXPECT_FALSE(std::filesystem::exists(again + ".part"));
    EXPECT_EQ(twkap::bankFilesOfJournal(journal).back(), again);
    const Nacha run = readNacha(runFile), made = readNacha(again);
    EXPECT_EQ(run.problem, "");
    EXPECT_EQ(made.problem, "");
    EXPECT_FALSE(run.entries.empty());
    EXPECT_TRUE(made.entries == run.entries);
    EXPECT_EQ(made.comparable(), run.comparable());
  }
  // No journal number given to two postings: the posting log's lines each name a journal of their
  // own, and every journal of the ledger balances, read in SQL.
  void journalsOnce(const std::string& after) {
    SCOPED_TRACE("the journals after " + after);
    cycle_test::Sql q(path());
    std::map<int32_t, int> lines;
    for (const auto& r : q.rows("SELECT \"Text\" FROM \"PostLog\" WHERE \"Text\" LIKE 'Posted %'"))
      if (const int32_t j = twkap::journalOfLogLine(r[0])) {
        EXPECT_EQ(++lines[j], 1) << "journal " << j << " posted twice: " << r[0];
      }
    EXPECT_TRUE(q.rows("SELECT \"JournalNo\" FROM \"GLTrans\" GROUP BY \"JournalNo\" HAVING "
                       "SUM(CASE WHEN \"DebitCredit\"='C' THEN \"Amount\" ELSE -\"Amount\" END) <> 0")
                    .empty())
        << "a journal out of balance";
    EXPECT_TRUE(q.rows("SELECT \"PostedJournalNo\" FROM \"APInvPmt\" WHERE \"Posted\" = 1 AND \"PostedJournalNo\" NOT IN "
                       "(SELECT \"JournalNo\" FROM \"APBankPaid\" WHERE \"Line\" = 0)")
                    .empty())
        << "a posted payment of a journal no posting kept";
  }
};

// A database client on the clerk's own login (README: a clerk's login, TWK_TEST_CLERK), in the
// company's schema, as psql is used: each statement on its own, or a transaction left open.
class ClerkClient {
 public:
  explicit ClerkClient(const std::string& schema) {
    c_ = PQconnectdb((twk_test::clerkServer() + " application_name=psql").c_str());
    if (PQstatus(c_) == CONNECTION_OK) run("SET search_path TO \"" + schema + "\"");
  }
  ~ClerkClient() { PQfinish(c_); }
  ClerkClient(const ClerkClient&) = delete;
  ClerkClient& operator=(const ClerkClient&) = delete;
  // "" when the server did it, else its refusal
  std::string run(const std::string& sql) {
    PGresult* r = PQexec(c_, sql.c_str());
    const auto st = PQresultStatus(r);
    std::string out = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK ? "" : std::string(PQresultErrorMessage(r));
    if (out.empty() && PQntuples(r) == 1 && PQnfields(r) == 1) last_ = PQgetvalue(r, 0, 0);
    PQclear(r);
    return out;
  }
  const std::string& last() const { return last_; }

 private:
  PGconn* c_ = nullptr;
  std::string last_;
};

TEST_F(BankFile, AVoidedPaymentIsLeftOutOfTheFileMadeAgainAndEveryFileOfTheJournalIsKnown) {
  RunCompletion run;
  ASSERT_NO_FATAL_FAILURE(postTransfers(run));
  std::string why;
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

// The file made again pays what the ledger's check-run journal paid and its voids took back, however
// the records beside the ledger were written (on a company file any program may write them; on a
// server the owner's login): a record, a transfer and a posting-log line under a journal the ledger
// holds no posting of; an exact mirror of a transfer posted as a void the ledger does not hold; the
// run's record split into lines of more and less than nothing, or into two lines; a transfer and
// its record grown beyond what the ledger drew on the bank. After each, the window proposes the
// run's journal and the file made again is the run's or is refused, naming why.
TEST_F(BankFile, TheFileMadeAgainPaysOnlyWhatTheLedgerHolds) {
  RunCompletion run;
  ASSERT_NO_FATAL_FAILURE(postTransfers(run));
  std::string why;
  const int32_t j = run.journalNo, forged = j + 1;
  // the run's posted transfers, by the vendor paid
  std::map<long long, APInvPmtRecord> transferOf;
  for (const auto& p : all<APInvPmtRecord>("APInvPmt"))
    if (p.Posted == 1 && p.PostedJournalNo == j && rt::clip(p.CheckNo.str()).rfind("EFT", 0) == 0)
      transferOf[(long long)p.AmountPaid.value().scaledTo(2) == 25000 ? 2 : 3] = p;
  ASSERT_EQ(transferOf.size(), 2u);
  db::Buffer<APBankPaidRecord> kept("APBankPaid");
  db::Access<APBankPaidRecord> keptFile(kept);
  db::Buffer<APInvPmtRecord> pay("APInvPmt");
  db::Access<APInvPmtRecord> payFile(pay);
  auto keep = [&](int32_t journal, uint32_t line, const APInvPmtRecord& p, long long cents, uint32_t entries) {
    kept.clear();
    kept.JournalNo = journal;
    kept.Line = line;
    if (line) {
      kept.VendorID = 2;
      kept.CheckNo = rt::clip(p.CheckNo.str());
      kept.CheckingAccount = rt::clip(p.CheckingAccount.str());
      kept.Routing = rt::clip(p.EFTRouting.str());
      kept.Account = rt::clip(p.EFTAccount.str());
    }
    kept.Entries = entries;
    kept.Amount = rt::Decimal::fromScaled(cents, 2);
    ASSERT_EQ(keptFile.TryInsert(), db::Level::Benign) << db::errorText();
  };
  auto postedAs = [&](APInvPmtRecord p, long long paid, const std::string& check) {
    pay = p;
    pay.forgetRow();
    ASSERT_EQ(payFile.TryPrimeAutoInc(), db::Level::Benign) << db::errorText();
    const uint32_t id = pay.RecordID;
    pay = p;
    pay.forgetRow();
    pay.RecordID = id;
    pay.AmountPaid = rt::Decimal::fromScaled(paid, 2);
    pay.CheckNo = check;
    pay.PostedJournalNo = forged;
    ASSERT_EQ(payFile.TryInsert(), db::Level::Benign) << db::errorText();
  };
  // the run's record of vendor 2's line (line 1: the file's first entry) and its totals, rewritten
  auto setLine = [&](uint32_t line, long long cents, uint32_t entries) {
    kept.clear();
    kept.JournalNo = j;
    kept.Line = line;
    ASSERT_EQ(keptFile.TryFetch(APBankPaidRecord::KeyJournalLine), db::Level::Benign) << line;
    if (line) kept.Amount = rt::Decimal::fromScaled(cents, 2);
    else kept.Entries = entries;
    ASSERT_EQ(keptFile.TryUpdate(), db::Level::Benign) << db::errorText();
  };
  auto dropLine = [&](uint32_t line) {
    kept.clear();
    kept.JournalNo = j;
    kept.Line = line;
    ASSERT_EQ(keptFile.TryFetch(APBankPaidRecord::KeyJournalLine), db::Level::Benign) << line;
    ASSERT_EQ(keptFile.TryDelete(), db::Level::Benign) << db::errorText();
  };
  {
    db::Buffer<APBankPaidRecord> first("APBankPaid");
    db::Access<APBankPaidRecord> firstFile(first);
    first.JournalNo = j;
    first.Line = 1;
    ASSERT_EQ(firstFile.TryFetch(APBankPaidRecord::KeyJournalLine), db::Level::Benign);
    ASSERT_EQ(first.VendorID, 2u) << "vendor 2's entry first";
  }
  auto setPaid = [&](const APInvPmtRecord& p, long long cents) {
    pay.clear();
    pay.RecordID = p.RecordID;
    ASSERT_EQ(payFile.TryFetch(APInvPmtRecord::KeyRecordID), db::Level::Benign);
    pay.AmountPaid = rt::Decimal::fromScaled(cents, 2);
    ASSERT_EQ(payFile.TryUpdate(), db::Level::Benign) << db::errorText();
  };
  struct Case {
    const char* what;
    std::function<void()> write, undo;
    int32_t journal;
    std::string refusal;   // blank: the run's file is made again
  };
  const Case cases[] = {
      {"a record, a transfer of 50,000.00 and a posting-log line under the next journal, the ledger holding no posting of payments",
       [&] {
         postedAs(transferOf[2], 5000000, "EFT9999");
         APInvPmtRecord p = transferOf[2];
         p.CheckNo = "EFT9999";
         keep(forged, 1, p, 5000000, 0);
         keep(forged, 0, p, 5000000, 1);
         db::Buffer<PostLogRecord> log("PostLog");
         db::Access<PostLogRecord> logFile(log);
         ASSERT_EQ(logFile.TryPrimeAutoInc(), db::Level::Benign);
         log.Kind = 6;
         log.Text = "Posted check run: 1 item(s), journal " + std::to_string(forged) +
                    ", debits $50,000.00, credits $50,000.00, bank file ACH-20261216-101010.txt";
         ASSERT_EQ(logFile.TryInsert(), db::Level::Benign);
         // and a general journal entry of the same figure under it, as another module posts one
         db::Buffer<GLTransRecord> gl("GLTrans");
         db::Access<GLTransRecord> glFile(gl);
         for (const char* side : {"C", "D"}) {
           gl.clear();
           ASSERT_EQ(glFile.TryPrimeAutoInc(), db::Level::Benign);
           gl.JournalNo = forged;
           gl.SourceCode = "GJ";
           gl.Account = *side == 'C' ? "1000" : "2000";
           gl.CheckNo = "EFT9999";
           gl.DebitCredit = side;
           gl.Amount = rt::Decimal::fromScaled(5000000, 2);
           ASSERT_EQ(glFile.TryInsert(), db::Level::Benign) << db::errorText();
         }
       },
       [] {}, forged, "the ledger holds no posting under journal " + std::to_string(forged)},
      {"the exact mirror of vendor 3's transfer posted as a void, the ledger voiding nothing",
       [&] { postedAs(transferOf[3], -13000, rt::clip(transferOf[3].CheckNo.str())); }, [] {}, j, ""},
      {"vendor 2's line split into 500.00 and -250.00",
       [&] {
         setLine(1, 50000, 0);
         keep(j, 3, transferOf[2], -25000, 0);
         setLine(0, 0, 3);
       },
       [&] {
         dropLine(3);
         setLine(1, 25000, 0);
         setLine(0, 0, 2);
       },
       j, "of the record of what the run paid pays less than nothing"},
      {"vendor 2's line split into two of 125.00",
       [&] {
         setLine(1, 12500, 0);
         keep(j, 3, transferOf[2], 12500, 0);
         setLine(0, 0, 3);
       },
       [&] {
         dropLine(3);
         setLine(1, 25000, 0);
         setLine(0, 0, 2);
       },
       j, "of the record of what the run paid repeats an entry of another line"},
      {"vendor 2's posted transfer grown to 50,000.00, the run's record and the ledger still 250.00",
       [&] { setPaid(transferOf[2], 5000000); }, [&] { setPaid(transferOf[2], 25000); }, j,
       "to vendor 2, account ending 2345, routing 011000015, from checking account 1000: the run paid 250.00; its posted payments "
       "now pay 50,000.00 (payment "},
      {"an originating bank routing number set since the run that is no routing number",
       [&] { update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& s) { s.ACHOriginRouting = "123000221"; }); },
       [&] { update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& s) { s.ACHOriginRouting = ""; }); }, j,
       "the originating bank routing number (Company Settings, Banking tab) is not a routing number"},
      {"vendor 2's transfer and its line grown to 50,000.00, the ledger drawing 250.00",
       [&] {
         setPaid(transferOf[2], 5000000);
         setLine(1, 5000000, 0);
       },
       [&] {
         setPaid(transferOf[2], 25000);
         setLine(1, 25000, 0);
       },
       j, "the ledger's rows of journal " + std::to_string(j) + " draw 250.00 on the bank for it"},
      {"a posting-log line naming the journal of an invoice posting, which paid no bank file",
       [&] {
         EXPECT_NE(posted({.vendor = 1}, {{5000}}), 0u);
         int32_t invoices = 0;
         for (const auto& g : all<GLTransRecord>("GLTrans")) invoices = std::max(invoices, g.JournalNo);
         db::Buffer<PostLogRecord> log("PostLog");
         db::Access<PostLogRecord> logFile(log);
         ASSERT_EQ(logFile.TryPrimeAutoInc(), db::Level::Benign);
         log.Kind = 6;
         log.Text = "Posted check run: 1 item(s), journal " + std::to_string(invoices) +
                    ", debits $50.00, credits $50.00, bank file ACH-20261216-101011.txt";
         ASSERT_EQ(logFile.TryInsert(), db::Level::Benign);
       },
       [] {}, j, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.write();
    EXPECT_EQ(twkap::checks::lastRunWithBankFile(), j) << "the window proposes the run's journal";
    if (c.refusal.empty()) {
      madeAgainAsTheRun(j, run.achFile, c.what);
    } else {
      EXPECT_TRUE(twkap::remakeAchFile(c.journal, why).empty());
      EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
    }
    c.undo();
  }
  madeAgainAsTheRun(j, run.achFile, "the records put back");
}

// Every kind of payment a transfer carries is taken out of the file made again by a void of it: an
// amount paid, a retention released on a subcontract invoice (which pays no amount of its own), a
// discount taken, a credit memo netted and a part payment. Each case is a run of its own paying
// vendor 2 the kind and vendor 3 a live transfer, vendor 2's transfer voided by the check void
// posting; the file made again pays vendor 3 alone, names what it left out, and pays what the
// journal's transfers still pay net of their voids, read in SQL.
TEST_F(BankFile, EveryKindOfVoidTakesItsPaymentOutOfTheFileMadeAgain) {
  struct Kind {
    const char* name;
    std::function<void()> select;   // vendor 2's payment of the kind, selected as an EFT payment
    long long pays;                 // what vendor 2's transfer pays, in cents
    const char* leftOut;            // the amount named among the payments left out, whole
  };
  pay::PayValues eft;
  eft.kind = pay::Eft;
  const Kind kinds[] = {
      {"an amount", [&] { selected({.vendor = 2}, {{25000}}, pay::Eft); }, 25000, " 250.00 (voided)"},
      {"a retention release on a subcontract invoice",
       [&] {
         // 15,000.00 approved, 7,125.00 held back; the rest paid by hand check before
         const uint32_t id = posted({.approved = 1500000, .retention = 712500, .paid = 787500, .type = "S", .vendor = 2}, {{1500000}});
         script.answers = {1};
         const pay::Selected r = pay::selectRetention(script, id, eft);
         ASSERT_TRUE(r.done) << r.problem;
       },
       712500, " 7,125.00 (voided)"},
      {"a discount taken",
       [&] { selected({.discount = 20000, .discountExpires = kToday + 10, .vendor = 2}, {{1000000}}, pay::Eft); }, 980000,
       " 9,800.00 (voided)"},
      {"a credit memo netted",
       [&] {
         selected({.vendor = 2}, {{50000}}, pay::Eft);
         selected({.vendor = 2, .number = "CM-7"}, {{-15000}}, pay::Eft);
       },
       35000, " -150.00 (voided)"},
      {"a part payment",
       [&] {
         const uint32_t id = posted({.vendor = 2}, {{50000}});
         auto lines = pay::paymentLines(id, 0);
         pay::spreadProportional(lines, 20000);
         APInvPmtRecord part;
         part.InvoiceID = id;
         part.AmountPaid = centsAmount(20000);
         part.HandCheck = pay::Eft;
         std::string why;
         ASSERT_TRUE(pay::savePendingPayment(part, lines, &why)) << why;
       },
       20000, " 200.00 (voided)"},
  };
  openingBalances();
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    k.select();
    selected({.vendor = 3}, {{13000}}, pay::Eft);
    std::string why;
    const RunCompletion run = checkRun(&why);
    ASSERT_TRUE(run.posted) << run.problem << why;
    const std::string j = std::to_string(run.journalNo);
    // what the journal's transfers still pay, their voids taken off
    const std::string stillPaid =
        "SELECT COALESCE(SUM(p.\"AmountPaid\" + p.\"RetentionPaid\"), 0) FROM \"APInvPmt\" p WHERE p.\"Posted\" = 1 AND "
        "p.\"CheckNo\" LIKE 'EFT%' AND p.\"CheckNo\" IN (SELECT \"CheckNo\" FROM \"APInvPmt\" WHERE \"Posted\" = 1 AND "
        "\"PostedJournalNo\" = " + j + ")";
    std::string transfer;
    {
      cycle_test::Sql q(path());
      EXPECT_EQ(q.number(stillPaid), k.pays + 13000) << "the run's transfers";
      const auto rows = q.rows("SELECT DISTINCT p.\"CheckNo\" FROM \"APInvPmt\" p JOIN \"APInv\" i ON i.\"InvoiceID\" = p.\"InvoiceID\" "
                               "WHERE p.\"Posted\" = 1 AND p.\"PostedJournalNo\" = " + j + " AND i.\"VendorID\" = 2");
      ASSERT_EQ(rows.size(), 1u);
      transfer = rt::clip(rows[0][0]);
    }
    std::map<std::string, long long> paid;
    for (const auto& e : readNacha(run.achFile).entries) paid[e.id] += e.cents;
    EXPECT_EQ(paid, (std::map<std::string, long long>{{"2", k.pays}, {"3", 13000}}));

    // vendor 2's transfer voided by the check void posting
    bool queued = false;
    for (const pay::CheckVoid& v : pay::voidableChecks(2))
      if (!queued && (transfer == v.checkNumber || transfer == "EFT" + v.checkNumber)) {
        queueListedVoid(2, v.checkNumber, "R");
        queued = true;
      }
    ASSERT_TRUE(queued) << transfer << " is not offered for voiding";
    ASSERT_TRUE(pay::postCheckVoids(script, 0).posted);
    booksAgree("the void");
    sqlBooksAgree(path(), "the void");

    std::vector<std::string> leftOut;
    const std::string again = twkap::remakeAchFile(run.journalNo, why, &leftOut);
    ASSERT_FALSE(again.empty()) << why;
    const Nacha made = readNacha(again);
    EXPECT_EQ(made.problem, "");
    auto rest = readNacha(run.achFile).entries;
    rest.erase(std::remove_if(rest.begin(), rest.end(), [](const Nacha::Entry& e) { return e.id == "2"; }), rest.end());
    EXPECT_TRUE(made.entries == rest) << "vendor 3's transfer alone";
    long long file = 0;
    for (const auto& e : made.entries) file += e.cents;
    EXPECT_EQ(file, cycle_test::Sql(path()).number(stillPaid)) << "the file pays what the journal's transfers still pay";
    EXPECT_FALSE(leftOut.empty());
    for (const auto& l : leftOut) EXPECT_NE(l.find(transfer + " of vendor 2,"), std::string::npos) << l;
    EXPECT_TRUE(std::any_of(leftOut.begin(), leftOut.end(), [&](const std::string& l) { return l.find(k.leftOut) != std::string::npos; }))
        << ::testing::PrintToString(leftOut);
  }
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
  // the first file of a second is named by the date and time alone
  EXPECT_TRUE(std::regex_match(std::filesystem::path(run.achFile).filename().string(), std::regex("ACH-[0-9]{8}-[0-9]{6}\\.txt")))
      << run.achFile;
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

// An originating bank set up with a number that is no routing number stops the run before anything
// prints: the bank file could not be made after the checks.
TEST_F(BankFile, AnOriginatingBankThatIsNoRoutingNumberStopsTheRunBeforeItPrints) {
  update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& s) {
    s.ACHCompanyID = "1234567890";
    s.ACHOriginRouting = "123000221";
  });
  selected({.vendor = 1}, {{10000}});
  selected({.vendor = 2}, {{25000}}, pay::Eft);
  openingBalances();
  const long long rows = count<GLTransRecord>("GLTrans");
  std::string why;
  const RunCompletion refused = checkRun(&why);
  EXPECT_FALSE(refused.posted);
  EXPECT_NE(why.find("the originating bank routing number (Company Settings, Banking tab) is not a routing number"), std::string::npos)
      << why;
  EXPECT_NE(why.find("|Nothing was printed."), std::string::npos) << why;
  EXPECT_TRUE(CheckRun().PrintRecords.empty()) << "no form was built to print";
  EXPECT_EQ(count<GLTransRecord>("GLTrans"), rows);
}

// The file made again pays the bank account the run paid, not the one the vendor's EFT Settings name
// since; the changed account is named (by its last four digits) before the file is made.
TEST_F(BankFile, TheFileMadeAgainPaysTheAccountTheRunPaid) {
  selected({.vendor = 2}, {{25000}}, pay::Eft);
  selected({.vendor = 1}, {{10000}});   // and a check in the same run, which pays no bank account
  openingBalances();
  std::string why;
  const RunCompletion run = checkRun(&why);
  ASSERT_TRUE(run.posted) << run.problem << why;
  EXPECT_TRUE(twkap::changedBankAccounts(run.journalNo).empty());
  update<PRDDepRecord>("PRDDep", [](PRDDepRecord& d) { return d.VendorID == 2; }, [](PRDDepRecord& d) { d.Account = "99887766"; });
  const auto changed = twkap::changedBankAccounts(run.journalNo);
  ASSERT_EQ(changed.size(), 1u) << ::testing::PrintToString(changed);
  std::string name;
  for (const auto& v : all<APVendorRecord>("APVendor"))
    if (v.VendorID == 2) name = rt::clip(v.VendorName.str());
  ASSERT_FALSE(name.empty());
  EXPECT_EQ(changed[0].rfind("Vendor 2 (" + name + "): ", 0), 0u) << changed[0];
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

// A vendor's bank account changed in EFT Settings since the run is named for every kind of transfer
// that paid it: an amount paid, or a retention released alone on a subcontract invoice (which pays no
// amount of its own); an account made a savings account is a change too, and settings removed since
// name no bank account now. Each row is a run of its own, the change saved through the vendor form's
// save, vendor 2's bank record put back as the company keeps it before the next.
TEST_F(BankFile, AnAccountChangedSinceTheRunIsNamedForEveryKindOfTransfer) {
  {   // the clerk may change vendors
    db::Buffer<UserFileRecord> u("UserFile");
    db::Access<UserFileRecord> a(u);
    u.UserID = UserID.str();
    ASSERT_EQ(a.Fetch(UserFileRecord::KeyUserID), db::Level::Benign);
    u.ChangeVendors = 1;
    ASSERT_EQ(a.Update(), db::Level::Benign);
  }
  pay::PayValues eft;
  eft.kind = pay::Eft;
  struct Case {
    const char* name;
    std::function<void()> select;   // vendor 2's transfer
    std::function<void()> change;   // its EFT Settings, saved since the run
    const char* named;              // what the line says they name now
  };
  const auto amount = [&] { selected({.vendor = 2}, {{25000}}, pay::Eft); };
  const auto retention = [&] {
    const uint32_t id = posted({.approved = 1500000, .retention = 712500, .paid = 787500, .type = "S", .vendor = 2}, {{1500000}});
    script.answers = {1};
    const pay::Selected r = pay::selectRetention(script, id, eft);
    ASSERT_TRUE(r.done) << r.problem;
  };
  const Case cases[] = {
      {"an amount paid, the account changed", amount, [&] { bankRecord(2, "011000015", "99887766"); },
       "; its EFT Settings now name account ending 7766, routing 011000015."},
      {"a retention released alone, the account changed", retention, [&] { bankRecord(2, "011000015", "99887766"); },
       "; its EFT Settings now name account ending 7766, routing 011000015."},
      {"an amount paid, the account made a savings account", amount, [&] { bankRecord(2, "011000015", "12345", "S"); },
       "; its EFT Settings now name account ending 2345, routing 011000015."},
      {"an amount paid, the EFT Settings removed", amount, [&] { bankRecord(2, "", ""); },
       "; its EFT Settings now name no bank account."},
      {"a retention released alone, the EFT Settings removed", retention, [&] { bankRecord(2, "", ""); },
       "; its EFT Settings now name no bank account."},
  };
  openingBalances();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {   // vendor 2's bank record as the company keeps it
      db::Buffer<PRDDepRecord> d("PRDDep");
      db::Access<PRDDepRecord> a(d);
      d.VendorID = 2;
      if (a.TryFetch(PRDDepRecord::KeyVendorID) == db::Level::Benign) {
        ASSERT_EQ(a.Delete(), db::Level::Benign);
      }
      bankAccount(2);
    }
    c.select();
    std::string why;
    const RunCompletion run = checkRun(&why);
    ASSERT_TRUE(run.posted) << run.problem << why;
    ASSERT_FALSE(run.achFile.empty()) << "the run paid vendor 2 by transfer";
    EXPECT_EQ(twkap::changedBankAccounts(run.journalNo), std::vector<std::string>{});
    c.change();
    const auto changed = twkap::changedBankAccounts(run.journalNo);
    ASSERT_EQ(changed.size(), 1u) << ::testing::PrintToString(changed);
    EXPECT_EQ(changed[0].rfind("Vendor 2 (", 0), 0u) << changed[0];
    EXPECT_NE(changed[0].find("the run paid account ending 2345, routing 011000015" + std::string(c.named)), std::string::npos)
        << changed[0];
  }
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
    EXPECT_NE(std::string(db::driverErrorText()).find("No user may change a posted payment (what it paid, by which check, under which journal) nor the bank account a posted electronic payment was sent to"),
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
  {
    const auto voided = pay::postCheckVoids(script, 0);
    ASSERT_TRUE(voided.posted) << voided.problem << ::testing::PrintToString(script.told) << ::testing::PrintToString(script.asked);
  }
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
  ASSERT_GT(made[0].date, 0);
  ASSERT_GT(made[0].time, 0);
  EXPECT_NE(here.find("made by " + made[0].userId + " on " + rt::clip(rt::format(static_cast<long long>(made[0].date), "@d2")) + " at " +
                      rt::clip(rt::format(static_cast<long long>(made[0].time), "@t3")) + " on workstation "),
            std::string::npos)
      << here;
  EXPECT_NE(here.find("on workstation " + twkap::ProcessOwner::self().host.substr(0, 11)), std::string::npos) << here;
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
  // a line that names no one, no time and no workstation says only that the file was made
  EXPECT_EQ(twkap::bankFileMadeText({run.achFile, "", "", 0, 0}), "made; no longer in the folder");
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
  // a run of checks alone made no file; a bank account changed since is named by the run that paid it alone
  selected({.vendor = 1}, {{10000}});
  const RunCompletion third = checkRun(&why);
  ASSERT_TRUE(third.posted) << third.problem << why;
  EXPECT_EQ(third.achFile, "");
  EXPECT_EQ(twkap::bankFilesOfJournal(third.journalNo), std::vector<std::string>{});
  update<PRDDepRecord>("PRDDep", [](PRDDepRecord& d) { return d.VendorID == 2; }, [](PRDDepRecord& d) { d.Account = "99887766"; });
  EXPECT_EQ(twkap::changedBankAccounts(first.journalNo).size(), 1u);
  EXPECT_EQ(twkap::changedBankAccounts(second.journalNo), std::vector<std::string>{});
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

// The file made again carries the run's entries, amounts and accounts exactly: a credit memo the run
// netted into its vendor's transfer, a discount taken and a retention released and paid are in it
// as the run paid them; a check of the run voided afterwards changes nothing in it; and a second run
// on the same day has a file and a journal of its own. After each step the books agree in SQL and
// no journal is held twice.
TEST_F(BankFile, TheFileMadeAgainCarriesTheRunsEntriesWhateverTheRunNetted) {
  // vendor 2: an invoice and a credit memo, and a retention released; vendor 3: an invoice whose
  // discount is taken; vendor 1: a check
  selected({.vendor = 2, .number = "GR-21003"}, {{2215000}}, pay::Eft);
  selected({.vendor = 2, .number = "CM-2"}, {{-15000}}, pay::Eft);
  selected({.type = "R", .vendor = 2}, {{50000}}, pay::Eft);
  selected({.discount = 20000, .discountExpires = kToday + 10, .vendor = 3}, {{1000000}}, pay::Eft);
  selected({.vendor = 1}, {{40000}});
  openingBalances();
  booksAgree("the selection");
  std::string why;
  const RunCompletion first = checkRun(&why);
  ASSERT_TRUE(first.posted) << first.problem << why;
  ASSERT_FALSE(first.achFile.empty());
  {
    const Nacha run = readNacha(first.achFile);
    EXPECT_EQ(run.problem, "");
    std::map<std::string, long long> paid;
    for (const auto& e : run.entries) paid[e.id] += e.cents;
    EXPECT_EQ(paid, (std::map<std::string, long long>{{"2", 2215000 - 15000 + 50000}, {"3", 1000000 - 20000}}))
        << "the credit memo netted, the retention paid, the discount taken";
  }
  booksAgree("the run");
  sqlBooksAgree(path(), "the run");
  journalsOnce("the run");
  madeAgainAsTheRun(first.journalNo, first.achFile, "the run");

  // vendor 1's check voided after the run
  const auto checks = pay::voidableChecks(1);
  ASSERT_FALSE(checks.empty());
  queueListedVoid(1, checks.back().checkNumber, "R");
  ASSERT_TRUE(pay::postCheckVoids(script, 0).posted);
  booksAgree("the void of the run's check");
  sqlBooksAgree(path(), "the void of the run's check");
  journalsOnce("the void of the run's check");
  madeAgainAsTheRun(first.journalNo, first.achFile, "the void of the run's check");

  // a second run the same day
  selected({.vendor = 3}, {{70000}}, pay::Eft);
  const RunCompletion second = checkRun(&why);
  ASSERT_TRUE(second.posted) << second.problem << why;
  EXPECT_NE(second.journalNo, first.journalNo);
  EXPECT_NE(second.achFile, first.achFile);
  EXPECT_EQ(readNacha(second.achFile).entries.size(), 1u);
  booksAgree("the second run");
  sqlBooksAgree(path(), "the second run");
  journalsOnce("the second run");
  madeAgainAsTheRun(first.journalNo, first.achFile, "the second run");
  madeAgainAsTheRun(second.journalNo, second.achFile, "the second run");

  // vendor 2's transfer voided: the file made again leaves out its entry whole, credit memo and
  // retention with it, and names each payment it leaves out
  const std::string transfer = pay::voidableChecks(2).at(0).checkNumber;
  queueListedVoid(2, transfer, "R");
  ASSERT_TRUE(pay::postCheckVoids(script, 0).posted);
  {
    // every payment of a voided check is undone, the credit memo's with the others: it is open again
    cycle_test::Sql q(path());
    for (const std::string& check : {transfer, checks.back().checkNumber})
      EXPECT_EQ(q.number("SELECT COALESCE(SUM(\"AmountPaid\" + \"RetentionPaid\"), 0) FROM \"APInvPmt\" WHERE \"Posted\" = 1 AND "
                         "\"CheckingAccount\" = '1000' AND \"CheckNo\" IN ('" + check + "', 'EFT" + check + "')"),
                0)
          << "what voided check " << check << " still pays";
    EXPECT_EQ(q.number("SELECT COUNT(*) FROM \"APInv\" WHERE \"InvoiceNo\" = 'CM-2' AND \"Payments\" = 0"), 1) << "the credit memo open again";
  }
  booksAgree("the void of the transfer");
  sqlBooksAgree(path(), "the void of the transfer");
  journalsOnce("the void of the transfer");
  std::vector<std::string> leftOut;
  const std::string again = twkap::remakeAchFile(first.journalNo, why, &leftOut);
  ASSERT_FALSE(again.empty()) << why;
  auto rest = readNacha(first.achFile).entries;
  rest.erase(std::remove_if(rest.begin(), rest.end(), [](const Nacha::Entry& e) { return e.id == "2"; }), rest.end());
  EXPECT_TRUE(readNacha(again).entries == rest) << "vendor 3's entry alone";
  EXPECT_EQ(leftOut.size(), 3u) << ::testing::PrintToString(leftOut);
  EXPECT_TRUE(std::any_of(leftOut.begin(), leftOut.end(), [](const std::string& l) { return l.find("-150.00 (voided)") != std::string::npos; }));
}

// A journal number the ledger holds is never given to another posting, whatever the company's
// counter says: set back (on a server by a clerk's login in a database client), the next check run
// and the next invoice batch take numbers of their own, and the file made again of the first run
// pays only its transfers.
TEST_F(BankFile, AJournalNumberTheLedgerHoldsIsNeverGivenAgain) {
  selected({.vendor = 2}, {{25000}}, pay::Eft);
  openingBalances();
  std::string why;
  const RunCompletion first = checkRun(&why);
  ASSERT_TRUE(first.posted) << first.problem << why;
  std::unique_ptr<ClerkClient> clerk;
  if (db_.isServer()) {
    ASSERT_TRUE(twk_test::workAsClerk(db_));
    clerk = std::make_unique<ClerkClient>(db_.serverRoles().schema);
  }
  auto setBack = [&](int32_t to) {
    if (clerk) {
      ASSERT_EQ(clerk->run("UPDATE \"Systems\" SET \"NextJournalNo\" = " + std::to_string(to)), "");
    } else {
      update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [&](SystemsRecord& s) { s.NextJournalNo = to; });
    }
  };
  setBack(first.journalNo);
  selected({.vendor = 3}, {{13000}}, pay::Eft);
  const RunCompletion second = checkRun(&why);
  ASSERT_TRUE(second.posted) << second.problem << why;
  EXPECT_GT(second.journalNo, first.journalNo);
  madeAgainAsTheRun(first.journalNo, first.achFile, "a run with the counter set back");
  madeAgainAsTheRun(second.journalNo, second.achFile, "a run with the counter set back");
  journalsOnce("a run with the counter set back");

  setBack(1);
  const uint32_t invoice = posted({.vendor = 1}, {{5000}});
  ASSERT_NE(invoice, 0u);
  journalsOnce("a batch posted with the counter set back to 1");
  booksAgree("the postings");
  sqlBooksAgree(path(), "the postings");
}

// On a clerk's login the record of what the file paid is kept by the company's function: when the
// server refuses it (here as a full disk would) the run is not posted and says why, nothing is
// written to the ledger and no bank file is left to send.
TEST_F(BankFile, ARecordOfWhatTheFilePaidThatTheServerRefusesPostsNothing) {
  if (!db_.isServer()) GTEST_SKIP() << "the company's function of a company on a server";
  selected({.vendor = 2}, {{25000}}, pay::Eft);
  openingBalances();
  ASSERT_TRUE(twk_test::workAsClerk(db_));
  // the owner's refusal, made once the clerk has the company open
  // (taken away again however the test ends: the owner's company opens only with its own objects)
  struct Refusal {
    cycle_test::Sql owner;
    explicit Refusal(const std::string& path) : owner(path) {
      owner.rows("CREATE FUNCTION twk_test_refused() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RAISE EXCEPTION 'the disk is full'; END$$");
      owner.rows("CREATE TRIGGER twk_test_refused BEFORE INSERT ON \"APBankPaid\" FOR EACH ROW EXECUTE FUNCTION twk_test_refused()");
    }
    ~Refusal() { owner.rows("DROP TRIGGER twk_test_refused ON \"APBankPaid\"; DROP FUNCTION twk_test_refused()"); }
  } refusal(path());
  const long long rows = count<GLTransRecord>("GLTrans");
  std::string why;
  const RunCompletion run = checkRun(&why);
  EXPECT_FALSE(run.posted);
  EXPECT_NE((run.problem + why).find("Inserting APBankPaid"), std::string::npos) << run.problem << why;
  EXPECT_EQ(count<GLTransRecord>("GLTrans"), rows);
  std::error_code ec;
  for (const auto& f : std::filesystem::directory_iterator(twkap::bankFileFolder(), ec))
    EXPECT_FALSE(f.path().string().ends_with(".txt")) << "a bank file left to send: " << f.path();
}

// What a run paid, the posted payments and the voids' reversing payments it is checked against are
// written on a clerk's login only through the company's functions, from the posting: a clerk's
// database client changes, removes and adds none of them (a record of a journal no posting used
// paying the clerk's account, a record of the last journal there can be, a void's reversing payment
// renamed, a posted transfer shrunk or added, a pending payment turned posted, a record forged
// through the function itself), and after each the file made again pays what the run paid, the
// voided transfer left out, and the next posting posts.
TEST_F(BankFile, AClerksClientCannotMakeTheFileMadeAgainPayWhatTheRunDidNot) {
  if (!db_.isServer()) GTEST_SKIP() << "the kept record of a company on a server";
  selected({.vendor = 2, .number = "GR-21003"}, {{4212000}}, pay::Eft);
  selected({.vendor = 3}, {{13000}}, pay::Eft);
  const uint32_t pending = selected({.vendor = 1}, {{7000}});
  openingBalances();
  ASSERT_TRUE(twk_test::workAsClerk(db_));
  // vendor 1's payment stays pending: the run pays vendors 2 and 3
  CheckRunState& state = prepared();
  state.PayQueue.erase(std::remove_if(state.PayQueue.begin(), state.PayQueue.end(), [](const PayEntry& e) { return e.vendorId == 1; }),
                       state.PayQueue.end());
  state.FirstCheck = 1001;
  for (const char* pass : {"Checks", "Vouchers"}) {
    state.PrintPass = pass;
    ASSERT_TRUE(CREATEAPCPRINT(state, BuildMode::CheckRun).ok);
  }
  const RunCompletion run = completeCheckRun(state, state.PayQueue, false);
  ASSERT_TRUE(run.posted) << run.problem;
  madeAgainAsTheRun(run.journalNo, run.achFile, "the run");
  const std::string j = std::to_string(run.journalNo);
  // vendor 3's transfer voided on the clerk's login
  const std::string voidedCheck = pay::voidableChecks(3).at(0).checkNumber;
  queueListedVoid(3, voidedCheck, "R");
  const std::string voidedTransfer = voidedCheck.rfind("EFT", 0) == 0 ? voidedCheck : "EFT" + voidedCheck;
  const auto voids = pay::postCheckVoids(script, 0);
  ASSERT_TRUE(voids.posted) << voids.problem << ::testing::PrintToString(script.told);
  const std::string v = std::to_string(voids.journalNo);

  ClerkClient psql(db_.serverRoles().schema);
  ASSERT_EQ(psql.run("SELECT \"RecordID\" FROM \"APInvPmt\" WHERE \"Posted\" = 1 AND \"PostedJournalNo\" = " + j +
                     " AND \"CheckNo\" LIKE 'EFT%' AND \"AmountPaid\" = 4212000"),
            "");
  const std::string real = psql.last();
  // what the file made again pays, as the run paid it less the void, and the journal's transfers
  // read in SQL agree with it
  auto paysAsTheRun = [&](const std::string& after) {
    SCOPED_TRACE("after " + after);
    std::string why;
    std::vector<std::string> leftOut;
    const std::string again = twkap::remakeAchFile(run.journalNo, why, &leftOut);
    ASSERT_FALSE(again.empty()) << why;
    auto rest = readNacha(run.achFile).entries;
    rest.erase(std::remove_if(rest.begin(), rest.end(), [](const Nacha::Entry& e) { return e.id == "3"; }), rest.end());
    EXPECT_TRUE(readNacha(again).entries == rest) << "vendor 2's transfer alone, to the account the run paid";
    EXPECT_FALSE(leftOut.empty());
    for (const auto& l : leftOut)
      EXPECT_NE(l.find(voidedTransfer + " of vendor 3, invoice "), std::string::npos) << "only the voided transfer: " << l;
    cycle_test::Sql q(path());
    EXPECT_EQ(q.number("SELECT COALESCE(SUM(p.\"AmountPaid\" + p.\"RetentionPaid\"), 0) FROM \"APInvPmt\" p WHERE p.\"Posted\" = 1 "
                       "AND p.\"CheckNo\" IN (SELECT \"CheckNo\" FROM \"APInvPmt\" WHERE \"Posted\" = 1 AND \"PostedJournalNo\" = " + j + ")"),
              4212000)
        << "the run's transfers, the void taken off";
    EXPECT_EQ(q.number("SELECT COALESCE(SUM(\"Amount\"), 0) FROM \"APBankPaid\" WHERE \"Line\" > 0 AND \"JournalNo\" = " + j),
              q.number("SELECT \"Amount\" FROM \"APBankPaid\" WHERE \"Line\" = 0 AND \"JournalNo\" = " + j))
        << "the record's entries against its totals";
    EXPECT_EQ(q.number("SELECT COUNT(*) FROM \"APBankPaid\" WHERE \"JournalNo\" NOT IN (SELECT \"JournalNo\" FROM \"GLTrans\")"), 0)
        << "a record of a journal no posting used";
  };
  paysAsTheRun("the void");
  const std::string entry = "INSERT INTO \"APBankPaid\" (\"JournalNo\", \"Line\", \"VendorID\", \"CheckNo\", \"CheckingAccount\", "
                            "\"Routing\", \"Account\", \"Amount\", \"Entries\") VALUES (";
  const std::string record = "permission denied for table APBankPaid", kept = "No user may change a posted payment",
                    notPosting = "is not the journal of a posting in the works",
                    takesBackNone = "takes back no posted payment of check";
  // The journal after the ledger's and the records' last, and the same statements in a posting the
  // clerk's client begins itself under it (the company's posting lock taken in its transaction).
  const std::string next = "'" + std::to_string(voids.journalNo + 1) + "'";
  auto inPosting = [&](const std::string& sql) { return "SELECT twk_begin_posting(" + next + "); " + sql; };
  // a transfer of 50,000.00 for vendor 2's invoice, written unposted, then posted as a run's under the next journal
  const std::string transfer = "INSERT INTO \"APInvPmt\" (\"RecordID\", \"InvoiceID\", \"Posted\", \"CheckNo\", \"CheckingAccount\", "
                               "\"AmountPaid\") SELECT 9004, \"InvoiceID\", 0, 'EFT1003', '1000', 5000000 FROM \"APInvPmt\" "
                               "WHERE \"RecordID\" = " + real + "; SELECT twk_post_payment('9004', " + next + ", 'run')";
  // a ledger row of the next journal drawing the cents given on checking account 1000 for that transfer
  auto drawn = [&](const std::string& cents) {
    return "INSERT INTO \"GLTrans\" (\"RecordID\", \"JournalNo\", \"CheckNo\", \"SourceCode\", \"Account\", \"DebitCredit\", "
           "\"Amount\", \"VendorID\") SELECT max(\"RecordID\") + 1, " + next + "::bigint, 'EFT1003', 'A/P', '1000', 'C', " + cents +
           ", 2 FROM \"GLTrans\"; ";
  };
  // the record of the next journal: the lines given, each of that transfer's bank account and cents
  auto keptAs = [&](std::vector<std::string> cents) {
    std::string lines;
    for (const auto& c : cents)
      lines += std::string(lines.empty() ? "" : " || chr(10) || ") + "(SELECT '2' || chr(9) || \"CheckNo\" || chr(9) || "
               "\"CheckingAccount\" || chr(9) || \"EFTRouting\" || chr(9) || \"EFTAccount\" || chr(9) || \"EFTSavings\" || chr(9) || "
               "'0' || chr(9) || '" + c + "' FROM \"APInvPmt\" WHERE \"RecordID\" = 9004)";
    return "; SELECT twk_keep_bank_paid(" + next + ", " + lines + ")";
  };
  // A payment written for the run's transfer that takes back what it paid, with the retention and
  // discount given, posted as a void under the next journal: written and posted as one (a refusal
  // leaves nothing written).
  auto fakeVoid = [&](const std::string& retention, const std::string& discount) {
    return "INSERT INTO \"APInvPmt\" (\"RecordID\", \"InvoiceID\", \"Posted\", \"CheckNo\", \"CheckingAccount\", \"AmountPaid\", "
           "\"RetentionPaid\", \"DiscountTaken\") SELECT 9003, \"InvoiceID\", 0, \"CheckNo\", \"CheckingAccount\", -\"AmountPaid\", " +
           retention + ", " + discount + " FROM \"APInvPmt\" WHERE \"RecordID\" = " + real +
           "; SELECT twk_post_payment('9003', " + next + ", 'void')";
  };
  // the clerk's client's own posting: the journal it takes, named by a line of the posting log
  const std::string logged = "INSERT INTO \"PostLog\" (\"RecordID\", \"Kind\", \"Text\") SELECT max(\"RecordID\") + 1, 6, "
                             "'Posted check run: 1 item(s), journal ' || " + next + " || ', debits $50,000.00, credits $50,000.00, "
                             "bank file ACH-20261216-101010.txt' FROM \"PostLog\"; SELECT twk_begin_posting(" + next + ")";
  struct Change {
    const char* what;
    std::string sql;
    std::string refusal;   // what the server says
  };
  const Change changes[] = {
      {"the record changed", "UPDATE \"APBankPaid\" SET \"Account\" = '666000111'", record},
      {"the record removed", "DELETE FROM \"APBankPaid\"", record},
      {"a line added to the run's record", entry + j + ", 2, 2, 'EFT1001', '1000', '011000015', '666000111', 4212000, 0)", record},
      {"a record of journal 50: its totals", entry + "50, 0, 0, '', '', '', '', 4212000, 1)", record},
      {"a record of journal 50: an entry to the clerk's account", entry + "50, 1, 2, 'EFT1001', '1000', '011000015', '666000111', 4212000, 0)", record},
      {"a record of journal 50: its posted payment",
       "INSERT INTO \"APInvPmt\" (\"RecordID\", \"InvoiceID\", \"Posted\", \"PostedJournalNo\", \"CheckNo\", \"CheckingAccount\", "
       "\"AmountPaid\", \"EFTRouting\", \"EFTAccount\") SELECT 9001, \"InvoiceID\", 1, 50, 'EFT1001', '1000', 4212000, '011000015', "
       "'666000111' FROM \"APInvPmt\" WHERE \"RecordID\" = " + real, kept},
      {"a record of the last journal there can be", entry + "2147483647, 0, 0, '', '', '', '', 0, 0)", record},
      {"the void's reversing payment given another check number",
       "UPDATE \"APInvPmt\" SET \"CheckNo\" = 'X' || \"CheckNo\" WHERE \"Posted\" = 1 AND \"PostedJournalNo\" = " + v, kept},
      {"the void's reversing payment removed", "DELETE FROM \"APInvPmt\" WHERE \"Posted\" = 1 AND \"PostedJournalNo\" = " + v, kept},
      {"the run's transfer shrunk", "UPDATE \"APInvPmt\" SET \"AmountPaid\" = 1 WHERE \"RecordID\" = " + real, kept},
      {"a posted transfer of the run to another account",
       "INSERT INTO \"APInvPmt\" (\"RecordID\", \"InvoiceID\", \"Posted\", \"PostedJournalNo\", \"CheckNo\", \"CheckingAccount\", "
       "\"AmountPaid\", \"EFTRouting\", \"EFTAccount\") SELECT 9002, \"InvoiceID\", 1, " + j + ", 'EFT1001', '1000', 4212000, "
       "'011000015', '666000111' FROM \"APInvPmt\" WHERE \"RecordID\" = " + real, kept},
      {"a pending payment turned into one of the run's",
       "UPDATE \"APInvPmt\" SET \"Posted\" = 1, \"PostedJournalNo\" = " + j + ", \"CheckNo\" = 'EFT1001', \"CheckingAccount\" = '1000' "
       "WHERE \"InvoiceID\" = " + std::to_string(pending), kept},
      {"a record of the next journal paying the clerk's account, through the company's function",
       inPosting("SELECT twk_keep_bank_paid(" + next + ", '2' || chr(9) || 'EFT1001' || chr(9) || '1000' || chr(9) || '011000015' || "
                 "chr(9) || '666000111' || chr(9) || '0' || chr(9) || '0' || chr(9) || '4212000')"),
       "it does not pay what the journal's posted transfers pay (EFT1001 to vendor 2)"},
      {"a record of the next journal outside a posting, through the company's function",
       "SELECT twk_keep_bank_paid(" + next + ", '')", notPosting},
      {"a record of the last journal there can be, through the company's function", "SELECT twk_keep_bank_paid('2147483647', '')", notPosting},
      // a run's transfer and its record under the next journal: outside a posting nothing is
      // posted; in a posting the clerk's client began, the record is kept only of what the journal's
      // ledger rows drew on the bank, one line an entry, none less than nothing
      {"a transfer posted under the next journal outside a posting, through the company's function", transfer, notPosting},
      {"a transfer under the next journal, its ledger rows not written", inPosting(transfer), "of the ledger does not pay it"},
      {"a transfer and its record under the next journal, the ledger drawing 100.00 for it",
       inPosting(drawn("10000") + transfer + keptAs({"5000000"})),
       "the journal's ledger rows do not draw it on the bank (EFT1003 from checking account 1000)"},
      {"the transfer's record split into lines of 100,000.00 and -50,000.00",
       inPosting(drawn("5000000") + transfer + keptAs({"10000000", "-5000000"})),
       "a bank file's entry never pays less than nothing (EFT1003 to vendor 2)"},
      {"the transfer's record split into two lines of 25,000.00", inPosting(drawn("5000000") + transfer + keptAs({"2500000", "2500000"})),
       "an entry is given in more than one line (EFT1003 to vendor 2)"},
      // a void's reversing payment takes back every amount of the payment: one that takes back what
      // the transfer paid and, besides, retention or a discount it never paid or took is no void;
      // and the exact mirror of the transfer is none either without the void in the ledger
      {"a void of the run's transfer taking back retention it never paid, through the company's function",
       inPosting(fakeVoid("-100000", "0")), takesBackNone},
      {"a void of the run's transfer taking back a discount it never took, through the company's function",
       inPosting(fakeVoid("0", "-5000")), takesBackNone},
      {"the run's transfer's exact mirror posted as a void outside a posting", fakeVoid("0", "0"), notPosting},
      {"the run's transfer's exact mirror posted as a void, the ledger voiding nothing", inPosting(fakeVoid("0", "0")),
       "which journal"},
      {"the pending payment posted under the run's journal, through the company's function",
       "SELECT twk_post_payment((SELECT \"RecordID\"::text FROM \"APInvPmt\" WHERE \"InvoiceID\" = " + std::to_string(pending) +
           "), '" + j + "', 'run')", notPosting},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    EXPECT_NE(psql.run(c.sql).find(c.refusal), std::string::npos) << c.sql;
    paysAsTheRun(c.what);
  }
  // a posting the clerk's client begins and leaves, its journal named by a line of the log; its
  // transaction over, nothing is posted under that journal
  ASSERT_EQ(psql.run(logged), "");
  const int32_t begun = std::atoi(psql.last().c_str());
  EXPECT_EQ(begun, voids.journalNo + 1) << "the journal the clerk's client took";
  EXPECT_NE(psql.run(transfer).find(notPosting), std::string::npos);
  paysAsTheRun("a posting begun on the clerk's client and left");
  // the next posting takes the journal after it
  EXPECT_NE(posted({.vendor = 1}, {{2500}}), 0u);
  {
    cycle_test::Sql q(path());
    EXPECT_EQ(q.number("SELECT max(\"JournalNo\") FROM \"GLTrans\""), begun + 1) << "above the clerk's client's journal";
  }
  // a posted payment of no amount left under a later journal by a client before these rules (as
  // only the owner's login writes one now): no posting takes that journal either
  const int32_t left = begun + 5;
  {
    cycle_test::Sql owner(path());
    owner.rows("INSERT INTO \"APInvPmt\" (\"RecordID\", \"InvoiceID\", \"Posted\", \"PostedJournalNo\", \"CheckNo\", "
               "\"CheckingAccount\") SELECT 9005, \"InvoiceID\", 1, " + std::to_string(left) + ", 'X1', '1000' FROM \"APInvPmt\" "
               "WHERE \"RecordID\" = " + real);
  }
  std::string why;
  EXPECT_TRUE(twkap::remakeAchFile(50, why).empty()) << "journal 50 holds no record";
  // the window proposes the run's journal, not the one the log's line names; that one's file is not made
  EXPECT_EQ(twkap::checks::lastRunWithBankFile(), run.journalNo);
  EXPECT_TRUE(twkap::remakeAchFile(begun, why).empty());
  // the next posting posts, under a journal of its own: above the one the clerk's client took
  const uint32_t invoice = posted({.vendor = 1}, {{5000}});
  EXPECT_NE(invoice, 0u);
  {
    cycle_test::Sql q(path());
    EXPECT_GT(q.number("SELECT max(\"JournalNo\") FROM \"GLTrans\""), left) << "above the journal of the payment left";
    q.rows("DELETE FROM \"APInvPmt\" WHERE \"RecordID\" = 9005");   // no posting's: the books' rules below hold without it
  }
  journalsOnce("the clerk's changes refused");
  booksAgree("the clerk's changes refused");
}

// A Canadian company's checking account (its bank's institution and transit, as Setup keeps them)
// sends no bank file: a run with an EFT payment from it is refused before anything prints, naming
// the account and how to pay instead, by the rule the bank file's writer refuses by; the run's
// cheques alone print and post.
TEST_F(BankFile, ACanadianAccountsTransfersAreRefusedBeforeAnythingPrints) {
  const std::string country = twkap::Country.str();
  twkap::Country = "Canada";
  twkap::check_layouts::setCheckSetupRight([](const std::string&) { return true; });
  BankDetails bank = readBankDetails("1000");
  bank.routing = "00010-004";
  CheckSetup setup = readCheckSetup("1000");
  setup.account = "1000";
  if (rt::clip(setup.format).empty()) setup.format = "Default";
  const std::string saved = saveCheckSetup(setup, &bank);
  twkap::check_layouts::setCheckSetupRight(nullptr);
  ASSERT_EQ(saved, "");
  ASSERT_EQ(readBankDetails("1000").routing, "000400010") << "kept as the bank files carry it";

  for (uint32_t v : {1u, 3u}) selected({.vendor = v}, {{10000}});
  const uint32_t transfer = selected({.vendor = 2}, {{25000}}, pay::Eft);
  openingBalances();
  const long long rows = count<GLTransRecord>("GLTrans");
  std::string why;
  const RunCompletion refused = checkRun(&why);
  EXPECT_FALSE(refused.posted);
  EXPECT_NE(why.find("The EFT payments of this run cannot be sent from checking account 1000: a bank file is an ACH file, which only "
                     "a US bank takes, and the routing number 000400010 of checking account 1000 is not a US bank's (ABA) routing "
                     "number but a Canadian bank's institution and transit."),
            std::string::npos)
      << why;
  EXPECT_NE(why.find("|Pay these vendors by check instead"), std::string::npos) << why;
  EXPECT_NE(why.find("|Nothing was printed."), std::string::npos) << why;
  EXPECT_TRUE(CheckRun().PrintRecords.empty()) << "no form was built to print";
  EXPECT_EQ(count<GLTransRecord>("GLTrans"), rows);
  // the same rule as the writer's
  EXPECT_NE(why.find(twkap::achSendingProblem("1000")), std::string::npos);

  // paid by check instead: the cheques print and post
  ASSERT_TRUE(pay::deselectInvoice(transfer, &why)) << why;
  const RunCompletion cheques = checkRun(&why);
  ASSERT_TRUE(cheques.posted) << cheques.problem << why;
  EXPECT_TRUE(cheques.achFile.empty());
  booksAgree("the cheques");
  twkap::Country = country;
}

// Each file of a journal is said with the station that made it: two stations on one machine (each
// its own data folder, so its own folder of bank files) are told apart.
TEST_F(BankFile, TwoStationsOnOneMachineAreToldApart) {
  selected({.vendor = 2}, {{25000}}, pay::Eft);
  openingBalances();
  std::string why;
  const RunCompletion run = checkRun(&why);
  ASSERT_TRUE(run.posted) << run.problem << why;
  const auto made = twkap::bankFilesMadeOfJournal(run.journalNo);
  ASSERT_EQ(made.size(), 1u);
  const std::string host = twkap::ProcessOwner::self().host.substr(0, 11);
  // another station of this machine, with a folder of bank files of its own
  const std::string own = DataPath.str();
  DataPath = (std::filesystem::path(path()).parent_path() / "second-station").string();
  EXPECT_NE(twkap::bankFileStation(), made[0].station);
  const auto seen = twkap::bankFilesMadeOfJournal(run.journalNo);   // as the other station reads the log
  ASSERT_EQ(seen.size(), 1u);
  const std::string there = twkap::bankFileMadeText(seen[0]);
  EXPECT_NE(there.find("on another station of workstation " + host + " (another folder of bank files); it is in that station's "
                       "folder of bank files, not in this one's"),
            std::string::npos)
      << there;
  EXPECT_EQ(there.find("no longer in the folder"), std::string::npos) << there;
  DataPath = own;
  EXPECT_EQ(twkap::bankFileMadeText(made[0]).find("folder"), std::string::npos) << "made here, and here";
}

// On a server the company's posting lock held by a clerk's database client stops the posting, which
// names the login that holds it.
TEST_F(BankFile, APostingLockHeldByAClerksClientNamesItsLogin) {
  if (!db_.isServer()) GTEST_SKIP() << "the posting lock of a company on a server";
  ASSERT_TRUE(twk_test::workAsClerk(db_));
  const std::string schema = db_.serverRoles().schema;
  ClerkClient psql(schema);
  ASSERT_EQ(psql.run("BEGIN"), "");
  ASSERT_EQ(psql.run("SELECT pg_advisory_xact_lock(hashtext('" + schema + "'), hashtext('posting'))"), "");
  Recorder r;
  {
    twkap::PostingProtocol p(twkap::PostOperation::CheckRun, r);
    EXPECT_FALSE(p.begin());
  }
  ASSERT_EQ(r.texts.size(), 1u);
  const std::string setting = twk_test::clerkServer();
  const auto at = setting.find("user=");
  ASSERT_NE(at, std::string::npos) << setting;
  const std::string login = setting.substr(at + 5, setting.find(' ', at) == std::string::npos ? std::string::npos : setting.find(' ', at) - at - 5);
  EXPECT_NE(r.texts[0].find("(the company's posting lock is held by login " + login + " (psql, "), std::string::npos) << r.texts[0];
  ASSERT_EQ(psql.run("ROLLBACK"), "");
  Recorder r2;
  twkap::PostingProtocol again(twkap::PostOperation::CheckRun, r2);
  EXPECT_TRUE(again.begin()) << (r2.texts.empty() ? "" : r2.texts[0]);
}

}  // namespace
}  // namespace checks_test
