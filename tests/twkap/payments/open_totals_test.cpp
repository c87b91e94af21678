// The four totals of the payment selection window when no limit narrows the list: read from the
// summary the store keeps of the invoice file, they are the sums over the invoices the list shows,
// whatever mix of partly paid, discounted (offered or expired), retained, subcontract and selected
// invoices — and they stay so through every routine that changes the invoices (posting, selecting,
// a check run, voids, retention, holds, a discount expiring), on a company of an earlier version
// (the summary made and filled when it opens) and with two stations writing at once.
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>

#include "fixture.h"
#include "server_clerk.h"
#include "sql_books.h"
#include "sql_check.h"
#include "twkap/shared/dictionary.h"

namespace payments_test {
namespace {

class OpenTotals : public PayCompany {
 public:
  // The kept totals against the list's own, invoice by invoice, and the summary's rows against the
  // invoice file grouped in SQL.
  void keptTotalsAgree(const std::string& after) {
    SCOPED_TRACE("after " + after);
    const int32_t today = rt::today();
    const pay::Totals listed = pay::openTotals([today](const APInvRecord& i) { return pay::listedOnSelection(i, today); });
    const pay::Totals all = pay::openTotals();
    const pay::Totals kept = pay::openTotalsSummed();
    EXPECT_EQ(kept.open, listed.open);
    EXPECT_EQ(kept.retention, listed.retention);
    EXPECT_EQ(kept.discount, listed.discount);
    EXPECT_EQ(kept.selected, listed.selected);
    EXPECT_EQ(kept.partlyPaid, all.partlyPaid);
    EXPECT_EQ(kept.invoices, all.invoices);
    EXPECT_EQ(summaryMismatches(), 0) << "the summary's rows against the invoice file grouped";
    // read, the summary is a handful of rows (a server's rows of a group folded into one)
    cycle_test::Sql q(path());
    const long long rows = q.number("SELECT COUNT(*) FROM \"twk_sums_APInv\"");
    const long long groups = q.number(
        "SELECT COUNT(*) FROM (SELECT DISTINCT \"PayStatusFlag\",\"Type\",\"Discount_nz\",\"DiscountExpires\",\"Payments_nz\" "
        "FROM \"twk_sums_APInv\") g");
    EXPECT_LE(rows, 2 * groups + 64);
  }
  // The groups of the summary whose rows or sums differ from the invoice file's, counted in SQL.
  long long summaryMismatches() {
    std::string groups, kept, file;
    for (const std::string& g : twkap::invoiceSumGroups()) {
      const bool nz = g.size() > 3 && g.compare(g.size() - 3, 3, "<>0") == 0;
      const std::string name = nz ? g.substr(0, g.size() - 3) : g;
      groups += std::string(groups.empty() ? "" : ",") + "\"" + (nz ? name + "_nz" : name) + "\"";
      kept += "\"" + (nz ? name + "_nz" : name) + "\",";
      file += nz ? "CASE WHEN \"" + name + "\"<>0 THEN 1 ELSE 0 END," : "\"" + name + "\",";
    }
    std::string keptSums = "SUM(twk_rows)", fileSums = "COUNT(*)";
    for (const std::string& s : twkap::invoiceSums()) {
      keptSums += ",SUM(\"sum_" + s + "\")";
      fileSums += ",SUM(\"" + s + "\")";
    }
    std::string fileGroups = file.substr(0, file.size() - 1);
    const std::string a = "SELECT " + kept + keptSums + " FROM \"twk_sums_APInv\" GROUP BY " + groups + " HAVING SUM(twk_rows)<>0";
    const std::string b = "SELECT " + file + fileSums + " FROM \"APInv\" GROUP BY " + fileGroups;
    cycle_test::Sql q(path());
    auto apart = [](const std::string& x, const std::string& y) {
      return "(SELECT COUNT(*) FROM (SELECT * FROM (" + x + ") x EXCEPT SELECT * FROM (" + y + ") y) d)";
    };
    return q.number("SELECT " + apart(a, b) + " + " + apart(b, a));
  }
  static bool onServer() {
    const char* s = std::getenv("TWK_TEST_SERVER");
    return s && *s;
  }
  // The company as an earlier version left it: no summary, no trigger keeping one.
  void asAnEarlierVersionLeftIt() {
    const std::string drop =
        onServer() ? "DROP TRIGGER twk_sums_ins ON \"APInv\";DROP TRIGGER twk_sums_del ON \"APInv\";"
                     "DROP TRIGGER twk_sums_upd ON \"APInv\";DROP TABLE \"twk_sums_APInv\""
                   : "DROP TRIGGER \"twk_sums_APInv_ins\";DROP TRIGGER \"twk_sums_APInv_del\";DROP TRIGGER \"twk_sums_APInv_upd\";"
                     "DROP TABLE \"twk_sums_APInv\"";
    db::Database::setCurrent(nullptr);
    db_.Close();
    if (onServer()) {
      cycle_test::Sql q(path());
      q.rows(drop);
    } else {
      sqlite3* h = nullptr;
      ASSERT_EQ(sqlite3_open(path().c_str(), &h), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(h, drop.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
      sqlite3_close(h);
    }
    ASSERT_EQ(db_.Open(path()), db::Level::Benign);
    db::Database::setCurrent(&db_);
  }
  uint16_t nextBatch_ = 1;
};

TEST_F(OpenTotals, TheKeptTotalsAreTheListsThroughEveryRoutineThatChangesInvoices) {
  keptTotalsAgree("nothing posted");
  // a batch posted: plain, partly paid, a discount offered and one expired, a subcontract holding
  // retention, a held invoice, two invoices of another vendor
  posted({}, {{10000}});
  const uint32_t partly = posted({.paid = 3000}, {{10000, "", 3000}});
  const uint32_t discounted = posted({.discount = 200, .discountExpires = kToday + 3, .vendor = 2}, {{8000}});
  posted({.discount = 300, .discountExpires = kToday - 1, .vendor = 2}, {{9000}});
  costCode("J1");
  const uint32_t retained = subcontract(1, 20000, 1500);
  const uint32_t held = posted({.hold = 1}, {{4000}});
  enterIn(nextBatch_++);
  const uint32_t batchA = enterAndPost(3, {5000, 2500});
  enterAndPost(3, {7000}, 0, 150);
  keptTotalsAgree("posting");

  ASSERT_TRUE(pay::selectInvoice(script, discounted, {}).done);
  ASSERT_TRUE(pay::selectInvoice(script, partly, {}).done);
  keptTotalsAgree("selecting two invoices");
  ASSERT_TRUE(selectRetention(retained).done);
  keptTotalsAgree("selecting retention");
  ASSERT_TRUE(pay::setHold(held, false, ""));
  ASSERT_TRUE(pay::setHold(batchA, true, "wait"));
  keptTotalsAgree("a hold released and one placed");
  const pay::SelectAllReport all = pay::selectAll(script, pay::openInvoiceIds(), {});
  EXPECT_GT(all.selected, 0);
  keptTotalsAgree("Select All");

  std::string why;
  ASSERT_TRUE(checkRun(&why).posted) << why;
  keptTotalsAgree("the check run printed and posted");

  const auto checks = pay::voidableChecks(1);
  ASSERT_FALSE(checks.empty());
  pay::CheckVoid v = checks[0];
  v.method = "R";
  v.reason = "Lost in the mail";
  ASSERT_TRUE(pay::queueCheckVoid(v, &why)) << why;
  const PostingResult voided = pay::postCheckVoids(script, 0);
  ASSERT_TRUE(voided.posted) << voided.problem;
  keptTotalsAgree("a check voided");

  enterIn(nextBatch_++);
  const uint32_t twice = enterAndPost(1, {3300});
  keptTotalsAgree("another batch posted");
  const PostingResult gone = pay::voidInvoices(script, {twice}, "Entered twice", 0);
  ASSERT_TRUE(gone.posted) << gone.problem;
  keptTotalsAgree("an invoice voided");

  const uint32_t release = postRetentionRelease(subcontract(2, 30000, 3000), 3000);
  ASSERT_TRUE(pay::selectInvoice(script, release, {}).done);
  keptTotalsAgree("retention released and its release selected");

  // a discount expires as the days pass: the kept totals read it by its date
  const pay::Totals before = pay::openTotalsSummed();
  rt::setTestClock(kToday + 10, rt::time(10, 0));
  keptTotalsAgree("ten days later");
  rt::setTestClock(kToday, rt::time(10, 0));
  EXPECT_EQ(pay::openTotalsSummed().discount, before.discount);
}

TEST_F(OpenTotals, ACompanyOfAnEarlierVersionHasItsSummaryMadeWhenItOpens) {
  posted({}, {{10000}});
  posted({.paid = 3000}, {{10000, "", 3000}});
  posted({.discount = 200, .discountExpires = kToday + 10, .vendor = 2}, {{8000}});
  const uint32_t chosen = posted({.discount = 100, .discountExpires = kToday + 5}, {{6000}});
  ASSERT_TRUE(pay::selectInvoice(script, chosen, {}).done);
  asAnEarlierVersionLeftIt();
  keptTotalsAgree("the company opened again");
  ASSERT_TRUE(pay::deselectAll({chosen}));
  posted({.vendor = 2}, {{4400}});
  keptTotalsAgree("writing after the summary was made");
}

// Two stations (on a server each on a clerk's login of its own) selecting and clearing invoices at
// once, `kRounds` times over their lists: what each had refused as in use at the other station (-1
// when a change failed otherwise).
struct TwoStations {
  int here = 0, there = 0;
};
constexpr int kRounds = 15;
int selectAndClear(Script& answers, const std::vector<uint32_t>& ids) {
  int refused = 0;
  for (int r = 0; r < kRounds; ++r)
    for (uint32_t id : ids) {
      const pay::Selected s = pay::selectInvoice(answers, id, {});
      if (!s.done && s.problem.find("in use at another station") == std::string::npos) return -1;
      if (!s.done) std::fprintf(stderr, "invoice %u refused: %s (%s)\n", id, s.problem.c_str(), (db::errorText() + " " + db::driverErrorText()).c_str());
      refused += s.done ? 0 : 1;
      if (r % 2 && !pay::deselectAll({id})) {
        std::fprintf(stderr, "invoice %u not cleared: %s\n", id, db::errorText().c_str());
        ++refused;
      }
    }
  return refused;
}

class TwoStationTotals : public OpenTotals {
 public:
  // `here` in this process and `there` at another station (its own process, on a server on a
  // clerk's login of its own) at once: what each had refused as in use at the other station (-1:
  // failed otherwise), each station's count from its own.
  TwoStations alongside(const std::function<int()>& here, const std::function<int()>& there) {
    TwoStations out;
    std::string schema;
    if (onServer()) {
      EXPECT_TRUE(twk_test::workAsClerk(db_, 1));
      schema = db_.serverRoles().schema;
    }
    const std::string file = path();
    const pid_t other = ::fork();
    if (other == 0) {
      db::Database own;
      const db::Level opened = onServer() ? own.OpenServer(twk_test::clerkServer(2), schema) : own.Open(file);
      if (opened != db::Level::Benign) ::_exit(100);
      db::Database::setCurrent(&own);
      UserID = "BOB";
      const int refused = there();
      ::_exit(refused < 0 ? 101 : std::min(refused, 99));
    }
    EXPECT_GT(other, 0);
    out.here = here();
    int status = 0;
    EXPECT_EQ(::waitpid(other, &status, 0), other);
    EXPECT_TRUE(WIFEXITED(status));
    out.there = WEXITSTATUS(status);
    EXPECT_LT(out.there, 100) << "the other station failed otherwise than finding an invoice in use";
    EXPECT_GE(out.here, 0) << "this station failed otherwise than finding an invoice in use";
    std::fprintf(stderr, "refused as in use: %d here, %d at the other station\n", out.here, out.there);
    return out;
  }
  TwoStations run(const std::vector<uint32_t>& mine, const std::vector<uint32_t>& theirs) {
    return alongside([&] { return selectAndClear(script, mine); },
                     [&] {
                       Script quiet;
                       return selectAndClear(quiet, theirs);
                     });
  }
  // Each posted invoice's payments are its posted payment rows' sum, and each line's paid and
  // pending amounts its posted and pending line shares' sums (on an invoice none of whose checks was
  // voided: a reversing payment takes back what its lines were paid and has no shares of its own),
  // every share belonging to a payment on file; counted in SQL.
  long long paymentMismatches() {
    cycle_test::Sql q(path());
    const long long invoices = q.number(
        "SELECT COUNT(*) FROM \"APInv\" i LEFT JOIN (SELECT \"InvoiceID\", SUM(\"AmountPaid\") AS paid FROM \"APInvPmt\" "
        "WHERE \"Posted\"=1 GROUP BY \"InvoiceID\") p ON p.\"InvoiceID\"=i.\"InvoiceID\" WHERE COALESCE(p.paid,0)<>i.\"Payments\"");
    const long long lines = q.number(
        "SELECT COUNT(*) FROM \"APDetail\" d LEFT JOIN (SELECT s.\"DetailID\", "
        "SUM(CASE WHEN p.\"Posted\"=1 THEN s.\"AmountPaid\" ELSE 0 END) AS paid, "
        "SUM(CASE WHEN p.\"Posted\"=1 THEN 0 ELSE s.\"AmountPaid\" END) AS pending "
        "FROM \"APDetPmt\" s JOIN \"APInvPmt\" p ON p.\"RecordID\"=s.\"APIPID\" GROUP BY s.\"DetailID\") x "
        "ON x.\"DetailID\"=d.\"DetailID\" WHERE (COALESCE(x.paid,0)<>d.\"Payments\" OR COALESCE(x.pending,0)<>d.\"PendingPayments\") "
        "AND NOT EXISTS (SELECT 1 FROM \"APInvPmt\" r WHERE r.\"InvoiceID\"=d.\"InvoiceID\" AND r.\"AmountPaid\"<0)");
    const long long orphans = q.number(
        "SELECT COUNT(*) FROM \"APDetPmt\" s LEFT JOIN \"APInvPmt\" p ON p.\"RecordID\"=s.\"APIPID\" WHERE p.\"RecordID\" IS NULL");
    EXPECT_EQ(invoices, 0) << "invoices whose payments are not their payment rows'";
    EXPECT_EQ(lines, 0) << "lines whose paid or pending amounts are not their shares'";
    EXPECT_EQ(orphans, 0) << "line shares of no payment";
    return invoices + lines + orphans;
  }
  // Every invoice's pending amount is its unposted payments' sum, each invoice paid by one payment at
  // most, counted in SQL.
  long long pendingMismatches() {
    cycle_test::Sql q(path());
    return q.number(
        "SELECT COUNT(*) FROM \"APInv\" i LEFT JOIN (SELECT \"InvoiceID\", SUM(\"AmountPaid\") AS paid, COUNT(*) AS n "
        "FROM \"APInvPmt\" WHERE \"Posted\"=0 GROUP BY \"InvoiceID\") p ON p.\"InvoiceID\"=i.\"InvoiceID\" "
        "WHERE COALESCE(p.paid,0)<>i.\"PendingPayments\" OR COALESCE(p.n,0)>1");
  }
  // The invoices' pending amounts and payments their rows', the kept totals (unless `kept` is false)
  // and the books, in SQL and through the store, after `after`.
  void everyFigureAgrees(const std::string& after, bool kept = true) {
    EXPECT_EQ(pendingMismatches(), 0) << after;
    EXPECT_EQ(paymentMismatches(), 0) << after;
    if (kept) keptTotalsAgree(after);
    sqlBooksAgree(path(), after);
    booksAgree(after);
  }
};

// Different invoices: both stations' every change saved (a moment's wait for the other's lock at
// most), the totals the rows' at the end.
TEST_F(TwoStationTotals, StationsPayingDifferentInvoicesAtOnceAreNeverRefused) {
  std::vector<uint32_t> ann, bob;
  for (int i = 0; i < 4; ++i) {
    ann.push_back(posted({}, {{1000 + i}}));
    bob.push_back(posted({.vendor = 2}, {{2000 + i}}));
  }
  const TwoStations r = run(ann, bob);
  EXPECT_EQ(r.here, 0) << "a selection of an invoice nobody else touched was refused";
  EXPECT_EQ(r.there, 0) << "a selection of an invoice nobody else touched was refused at the other station";
  EXPECT_EQ(pendingMismatches(), 0);
  keptTotalsAgree("two stations selecting different invoices");
}

// The same invoices: each change saved whole, one after the other, or refused whole as in use at
// the other station (a refusal the summary adds nothing to); every invoice's pending amount its
// payments' at the end.
TEST_F(TwoStationTotals, StationsPayingTheSameInvoicesAtOnceSaveWholeOrAreRefused) {
  std::vector<uint32_t> both;
  for (int i = 0; i < 4; ++i) both.push_back(posted({.vendor = uint32_t(1 + i % 2)}, {{1000 + i}}));
  run(both, both);
  EXPECT_EQ(pendingMismatches(), 0);
  keptTotalsAgree("two stations selecting the same invoices");
}

// One station posts batches of invoices paid at entry (a hand check each) while the other selects
// and clears invoices of its own: the posting numbers its payments and line shares from the same
// numbering rows as the selection, so neither is refused nor takes the other's number; the books,
// the invoices' payments and pending amounts and the lines' shares agree at the end.
TEST_F(TwoStationTotals, APostingOfPaymentsAtOneStationNeverRefusesASelectionAtTheOther) {
  std::vector<uint32_t> bob;
  for (int i = 0; i < 4; ++i) bob.push_back(posted({.vendor = 2}, {{2000 + i}}));
  std::vector<uint16_t> batches;
  for (uint16_t b = 11; b < 19; ++b) {
    enterIn(b);
    batches.push_back(b);
    for (int k = 0; k < 3; ++k) {
      const long long amount = 1000 + 10 * b + k;
      const uint32_t id = enter(1, {amount - 400, 400});
      prepaid(id, amount, ("H" + std::to_string(b) + "-" + std::to_string(k)).c_str(), "1000");
    }
  }
  const TwoStations r = alongside(
      [&] {
        for (uint16_t b : batches) {
          TagQue.free();
          twkap::tagId(TagQue, b);
          PostType = twkap::PostInvoiceBatches;
          const PostingResult p = twkap::postNow(twkap::PostInvoiceBatches);
          TagQue.free();
          if (!p.posted) {
            ADD_FAILURE() << "batch " << b << ": " << p.problem;
            return -1;
          }
        }
        return 0;
      },
      [&] {
        Script quiet;
        return selectAndClear(quiet, bob);
      });
  EXPECT_EQ(r.here, 0);
  EXPECT_EQ(r.there, 0) << "a selection was refused while a posting ran at the other station";
  everyFigureAgrees("a posting of payments beside selections");
}

// Each station queues check voids while selecting and clearing invoices, and the voids are posted
// afterwards: none of it refused, every void queued once, and the books and the invoices' payments
// agree when the voids are posted.
TEST_F(TwoStationTotals, QueuingCheckVoidsAtBothStationsBesideSelectionsIsNeverRefused) {
  std::vector<std::string> annChecks, bobChecks;
  for (int k = 0; k < 8; ++k) {
    annChecks.push_back("A" + std::to_string(k));
    paidByCheck(21, 1, 3000 + k, annChecks.back().c_str());
    bobChecks.push_back("B" + std::to_string(k));
    paidByCheck(21, 3, 4000 + k, bobChecks.back().c_str());
  }
  std::vector<uint32_t> ann, bob;
  for (int i = 0; i < 4; ++i) {
    ann.push_back(posted({}, {{1000 + i}}));
    bob.push_back(posted({.vendor = 2}, {{2000 + i}}));
  }
  // the vendor's checks queued for voiding one by one, an invoice selected and cleared after each
  auto queueing = [](Script& answers, uint32_t vendor, const std::vector<std::string>& checks, const std::vector<uint32_t>& ids) {
    int refused = 0;
    std::size_t k = 0;
    for (const std::string& check : checks) {
      for (pay::CheckVoid v : pay::voidableChecks(vendor)) {
        if (v.checkNumber != check) continue;
        v.method = "R";
        v.reason = "Two stations";
        std::string why;
        if (!pay::queueCheckVoid(v, &why)) {
          std::fprintf(stderr, "check %s not queued: %s\n", check.c_str(), why.c_str());
          return -1;
        }
      }
      const uint32_t id = ids[k++ % ids.size()];
      const pay::Selected s = pay::selectInvoice(answers, id, {});
      if (!s.done && s.problem.find("in use at another station") == std::string::npos) return -1;
      refused += s.done ? 0 : 1;
      refused += pay::deselectAll({id}) ? 0 : 1;
    }
    return refused;
  };
  const TwoStations r = alongside([&] { return queueing(script, 1, annChecks, ann); },
                                  [&] {
                                    Script quiet;
                                    return queueing(quiet, 3, bobChecks, bob);
                                  });
  EXPECT_EQ(r.here, 0);
  EXPECT_EQ(r.there, 0);
  {
    cycle_test::Sql q(path());
    EXPECT_EQ(q.number("SELECT COUNT(*) FROM (SELECT \"CheckNumber\" FROM \"APVoid\" GROUP BY \"CheckNumber\" "
                       "HAVING COUNT(*)<>1) d"),
              0)
        << "a check queued for voiding twice";
    EXPECT_EQ(q.number("SELECT SUM(\"NetAmount\") FROM \"APVoid\" WHERE \"Posted\"=0"),
              q.number("SELECT SUM(\"AmountPaid\") FROM \"APInvPmt\" WHERE \"Posted\"=1 AND \"HandCheck\"<>0"))
        << "the queued voids against the checks they void";
  }
  const PostingResult voided = pay::postCheckVoids(script, 0);
  ASSERT_TRUE(voided.posted) << voided.problem;
  everyFigureAgrees("check voids queued at two stations beside selections and posted");
}

// Both stations void the same checks at once, setting out on each check together: each check queued
// once, by the station that came first, the other told it is being voided already.
TEST_F(TwoStationTotals, TheSameCheckVoidedAtTwoStationsAtOnceIsQueuedOnce) {
  std::vector<std::string> checks;
  for (int k = 0; k < 8; ++k) {
    checks.push_back("S" + std::to_string(k));
    paidByCheck(21, 1, 3000 + k, checks.back().c_str());
  }
  // where the two processes meet before each check
  void* shared = ::mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(shared, MAP_FAILED);
  auto* arrived = new (shared) std::atomic<int>(0);
  auto meet = [arrived](int round) {   // the other station is waited for, unless it has died meanwhile
    arrived->fetch_add(1);
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (arrived->load() < 2 * round && std::chrono::steady_clock::now() < until) ::usleep(20);
  };
  // how many of the checks this station queued (-1: refused otherwise than as queued already)
  auto queueing = [&] {
    int queued = 0, round = 0;
    for (const std::string& check : checks) {
      meet(++round);
      for (pay::CheckVoid v : pay::voidableChecks(1)) {
        if (v.checkNumber != check) continue;
        v.method = "R";
        v.reason = "Two stations";
        std::string why;
        if (pay::queueCheckVoid(v, &why)) {
          ++queued;
        } else if (why.find("already being voided") == std::string::npos) {
          std::fprintf(stderr, "check %s not queued: %s\n", check.c_str(), why.c_str());
          return -1;
        }
      }
    }
    return queued;
  };
  const TwoStations r = alongside(queueing, queueing);
  ::munmap(shared, sizeof(std::atomic<int>));
  EXPECT_GE(r.here, 0);
  EXPECT_GE(r.there, 0);
  EXPECT_EQ(r.here + r.there, int(checks.size())) << "each check queued by one station";
  cycle_test::Sql q(path());
  EXPECT_EQ(q.number("SELECT COUNT(*) FROM \"APVoid\" WHERE \"Posted\"=0"), (long long)checks.size());
  EXPECT_EQ(q.number("SELECT COUNT(*) FROM (SELECT \"CheckNumber\" FROM \"APVoid\" GROUP BY \"CheckNumber\" "
                     "HAVING COUNT(*)<>1) d"),
            0)
      << "a check queued for voiding twice";
}

// A company whose payments, line shares and queued voids an earlier version numbered by hand (its
// numbering rows know nothing of them): the posting, the selection and the void queue number their
// new rows past those on file.
TEST_F(TwoStationTotals, NumberingContinuesPastTheRowsAnEarlierVersionNumberedByHand) {
  paidByCheck(31, 1, 5000, "E1");
  paidByCheck(31, 2, 6000, "E2");
  queueListedVoid(1, "E1", "R");
  const std::string forget = "DELETE FROM twk_autonum WHERE file IN ('APInvPmt','APDetPmt','APVoid')";
  if (onServer()) {
    cycle_test::Sql q(path());
    q.rows(forget);
  } else {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(path().c_str(), &h), SQLITE_OK);
    sqlite3_busy_timeout(h, 5000);
    EXPECT_EQ(sqlite3_exec(h, forget.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
    EXPECT_GT(sqlite3_changes(h), 0) << "the numbering rows were not there to forget";
    sqlite3_close(h);
  }
  enterIn(32);
  const uint32_t paidAtEntry = enter(1, {7000, 500});
  prepaid(paidAtEntry, 7500, "E3", "1000");
  const PostingResult posting = postBatch();
  ASSERT_TRUE(posting.posted) << posting.problem;
  queueListedVoid(2, "E2", "R");
  const uint32_t open = posted({.vendor = 3}, {{1234}});
  const pay::Selected s = pay::selectInvoice(script, open, {});
  EXPECT_TRUE(s.done) << s.problem;
  const PostingResult voided = pay::postCheckVoids(script, 0);
  ASSERT_TRUE(voided.posted) << voided.problem;
  everyFigureAgrees("numbering past an earlier version's rows", false);
}

}  // namespace
}  // namespace payments_test
