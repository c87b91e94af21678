// Keyed reading over many rows that share a key's values: each batch starts right after the last
// row read (its key values and row id), so the engine's work per row stays the same at any count.
#include <sqlite3.h>

#include <cstdio>

#include "db/scan.h"
#include "db/store.h"
#include "fixture.h"

using db::Level;

namespace {

// The engine's work so far on the company's connection over one table: SQLite's virtual-machine
// steps of every statement of the connection (a row visited costs steps whether it is returned or
// passed over); on a server, the index entries and table rows the server read for the table.
uint64_t engineWork(db::Database& d, const std::string& table) {
  if (sqlite3* h = d.impl().h) {
    uint64_t steps = 0;
    for (sqlite3_stmt* s = sqlite3_next_stmt(h, nullptr); s; s = sqlite3_next_stmt(h, s))
      steps += uint64_t(sqlite3_stmt_status(s, SQLITE_STMTSTATUS_VM_STEP, 0));
    return steps;
  }
  db::Engine& e = *d.impl().engine;
  // The server hands a session's counts on when the session next goes idle.
  EXPECT_EQ(e.exec("SELECT pg_stat_force_next_flush()", table), 0) << db::errorText();
  EXPECT_EQ(e.exec("SELECT pg_stat_clear_snapshot()", table), 0) << db::errorText();
  auto q = e.prepare(
      "SELECT COALESCE((SELECT sum(idx_tup_read) FROM pg_stat_user_indexes WHERE schemaname=current_schema() AND "
      "relname=?1), 0) + COALESCE((SELECT seq_tup_read FROM pg_stat_user_tables WHERE schemaname=current_schema() "
      "AND relname=?1), 0)",
      table);
  if (!q) return 0;
  q->bindText(1, table);
  EXPECT_EQ(q->step(), db::kRow) << db::errorText();
  return uint64_t(q->getInt(0));
}

}  // namespace

TEST_F(DbTest, ReadingManyRowsSharingAKeyCostsTheEngineTheSamePerRowAtAnyCount) {
  const std::string table = Access_TInvoice.def().table;
  uint32_t added = 0;
  auto addUpTo = [&](uint32_t n) {
    db::Transaction work(&company, 10);
    ASSERT_EQ(work.begun(), Level::Benign) << db::errorText();
    for (; added < n; ++added) {
      TI.clear();
      TI.InvoiceID = added + 1;
      TI.VendorID = 7;   // one vendor and one date: every row has the same values in KeyVendorDateDown
      TI.InvDate = 100;
      TI.InvoiceNo = "N" + std::to_string(added);
      ASSERT_EQ(Access_TInvoice.Insert(), Level::Benign) << db::errorText();
    }
    ASSERT_EQ(work.Commit(), Level::Benign) << db::errorText();
  };
  // Reads every row by the key, from the start and within the vendor, each way; checks the order
  // (ties in stored order) and answers the engine's work per row read.
  auto workPerRow = [&] {
    const uint64_t before = engineWork(company, table);
    uint64_t rows = 0;
    for (bool ranged : {false, true})
      for (bool backwards : {false, true}) {
        TI.clear();
        TI.VendorID = 7;
        ranged ? Access_TInvoice.SetRange(TI.KeyVendorDateDown, 1) : Access_TInvoice.Set(TI.KeyVendorDateDown);
        uint32_t last = backwards ? UINT32_MAX : 0, read = 0;
        while ((backwards ? Access_TInvoice.Previous() : Access_TInvoice.Next()) == Level::Benign) {
          EXPECT_TRUE(backwards ? TI.InvoiceID < last : TI.InvoiceID > last) << TI.InvoiceID << " after " << last;
          last = TI.InvoiceID;
          ++read;
        }
        EXPECT_EQ(read, added);
        rows += read;
      }
    return double(engineWork(company, table) - before) / double(rows);
  };
  addUpTo(2000);
  const double small = workPerRow();
  addUpTo(20000);
  const double large = workPerRow();
  // Positioned on the first key column only, each batch of 1,024 rows would walk again through
  // every row read before it: the work per row would grow with the count (several times here).
  EXPECT_LT(large, small * 1.3) << "work per row: " << small << " at 2,000 rows, " << large << " at 20,000";
  EXPECT_GT(small, 0);

  // Turning round in the middle of the shared rows, and starting at a row of them (SetFrom with the
  // record's own row), go on from that row.
  TI.clear();
  TI.VendorID = 7;
  Access_TInvoice.SetRange(TI.KeyVendorDateDown, 1);
  for (int i = 0; i < 1500; ++i) ASSERT_EQ(Access_TInvoice.Next(), Level::Benign);
  const uint32_t at = TI.InvoiceID;
  ASSERT_EQ(Access_TInvoice.Previous(), Level::Benign);
  EXPECT_EQ(TI.InvoiceID, at - 1);
  ASSERT_EQ(Access_TInvoice.Next(), Level::Benign);
  EXPECT_EQ(TI.InvoiceID, at);
}

// The indexes of a company made by an earlier version, where a key with duplicates was indexed
// without the row id, are brought up to date when the file opens: on a server the index gains the
// row id (its own name) and the earlier one goes; SQLite's indexes hold the rowid already.
TEST_F(DbTest, AKeyWithDuplicatesIsIndexedWithTheRowIdAndAnEarlierIndexIsReplaced) {
  auto indexes = [&] {
    std::vector<std::string> names;
    db::Engine& e = *company.impl().engine;
    auto q = company.isServer()
                 ? e.prepare("SELECT indexname FROM pg_indexes WHERE schemaname=current_schema() AND tablename=?1 "
                             "ORDER BY indexname", "TInvoice")
                 : e.prepare("SELECT name FROM sqlite_master WHERE type='index' AND tbl_name=?1 AND sql IS NOT NULL "
                             "ORDER BY name", "TInvoice");
    if (!q) return names;
    q->bindText(1, "TInvoice");
    while (q->step() == db::kRow) names.emplace_back(q->getText(0));
    return names;
  };
  addInvoice(1, 7, "A-1", 100);
  const std::vector<std::string> made = indexes();
  const bool server = company.isServer();
  const std::string dup = server ? "TInvoice_KeyVendorDateDown_id" : "TInvoice_KeyVendorDateDown";
  EXPECT_NE(std::find(made.begin(), made.end(), dup), made.end());
  if (!server) return;
  // The earlier layout: the same key indexed without the row id, under the key's own name.
  ASSERT_EQ(execSql(company, "DROP INDEX \"TInvoice_KeyVendorDateDown_id\"; CREATE INDEX \"TInvoice_KeyVendorDateDown\" "
                             "ON \"TInvoice\" (\"VendorID\", \"InvDate\" DESC)"),
            0);
  Access_TInvoice.Close();
  company.Close();
  ASSERT_EQ(company.Open(path), Level::Benign) << db::errorText();
  db::Database::setCurrent(&company);
  ASSERT_EQ(Access_TInvoice.Open(), Level::Benign) << db::errorText();
  EXPECT_EQ(indexes(), made);
  TI.clear();
  TI.VendorID = 7;
  Access_TInvoice.SetRange(TI.KeyVendorDateDown, 1);
  ASSERT_EQ(Access_TInvoice.Next(), Level::Benign);
  EXPECT_EQ(TI.InvoiceID, 1u);
}

// A narrow read of a key range: only the named fields (and the key's) come back, page after page in
// the key's order, the other fields cleared; the reader may stop it.
TEST_F(DbTest, ScanningSomeFieldsReadsTheRangeInKeyOrderPastEveryPage) {
  {
    db::Transaction work(&company, 10);
    ASSERT_EQ(work.begun(), Level::Benign) << db::errorText();
    for (uint32_t i = 1; i <= 5000; ++i) {
      TI.clear();
      TI.InvoiceID = i;
      TI.VendorID = i <= 4500 ? 2 : (i % 2 ? 1 : 3);   // vendor 2 fills more than two pages
      char no[16];
      std::snprintf(no, sizeof no, "N%05u", 5001 - i);   // key order is the reverse of the ids
      TI.InvoiceNo = no;
      TI.InvDate = 100;
      TI.Amount = rt::Dec<11, 2>::fromRaw(i);
      ASSERT_EQ(Access_TInvoice.Insert(), Level::Benign) << db::errorText();
    }
    ASSERT_EQ(work.Commit(), Level::Benign) << db::errorText();
  }
  TI.clear();
  TI.VendorID = 2;
  uint32_t rows = 0, last = UINT32_MAX;
  long long sum = 0;
  ASSERT_EQ(db::ScanFields(Access_TInvoice, TI.KeyVendorInvoice, 1, {"Amount"}, [&] {
    EXPECT_EQ(TI.VendorID, 2u);
    EXPECT_EQ(TI.InvDate, 0) << "a field not asked for is cleared";
    EXPECT_EQ(TI.InvoiceID, 0u);
    const uint32_t id = uint32_t(TI.Amount.raw());
    EXPECT_LT(id, last) << "in the key's order";
    last = id;
    sum += TI.Amount.raw();
    ++rows;
    return true;
  }), Level::Benign) << db::errorText();
  EXPECT_EQ(rows, 4500u);
  EXPECT_EQ(sum, 4500LL * 4501 / 2);

  TI.clear();
  rows = 0;
  ASSERT_EQ(db::ScanFields(Access_TInvoice, TI.KeyVendorInvoice, 0, {"InvoiceID"}, [&] { return ++rows < 3000; }),
            Level::Benign);
  EXPECT_EQ(rows, 3000u) << "stopped by the reader";
  rows = 0;
  ASSERT_EQ(db::ScanFields(Access_TInvoice, TI.KeyInvoiceID, 0, {}, [&] { return ++rows, true; }), Level::Benign);
  EXPECT_EQ(rows, 5000u);
  EXPECT_THROW(db::ScanFields(Access_TInvoice, TI.KeyInvoiceID, 0, {"NoSuchField"}, [] { return true; }), std::logic_error);
}
