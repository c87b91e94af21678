// Records that must never be lost or overwritten: stale buffers, rollbacks, damaged values, failing
// filters, case-blind keys, durable commits and a company file replaced while in use.
#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>

#include "db/store.h"
#include "db/view.h"
#include "fixture.h"
#include "rt/queue.h"

using db::Level;

namespace {

std::vector<std::string> namesInKeyOrder() {
  std::vector<std::string> out;
  Access_TVendor.Set(TV.KeyVendorName);
  while (Access_TVendor.Next() == Level::Benign) out.push_back(TV.VendorName.str());
  return out;
}

}  // namespace

TEST_F(DbTest, AStaleBufferNeverMatchesARowAddedAfterADelete) {
  addVendor(1, "First");
  TVA.clear();
  TVA.VendorID = 1;
  ASSERT_EQ(Access_TVendorAlias.Fetch(TVA.KeyVendorID), Level::Benign);   // another station's stale copy
  TV.clear();
  TV.VendorID = 1;
  ASSERT_EQ(Access_TVendor.Fetch(TV.KeyVendorID), Level::Benign);
  ASSERT_EQ(Access_TVendor.Delete(), Level::Benign);                    // the file is empty again
  addVendor(2, "Second");
  int64_t newRow = TV.rowId();

  TVA.VendorName = "Stale save";
  EXPECT_EQ(Access_TVendorAlias.TryUpdate(), Level::Notify);
  EXPECT_EQ(db::errorCode(), db::RecordChanged);
  EXPECT_EQ(Access_TVendorAlias.TryDelete(), Level::Notify);
  EXPECT_EQ(db::errorCode(), db::RecordChanged);
  TV.clear();
  TV.VendorID = 2;
  ASSERT_EQ(Access_TVendor.Fetch(TV.KeyVendorID), Level::Benign);
  EXPECT_EQ(TV.VendorName.str(), "Second");
  EXPECT_EQ(TV.rowId(), newRow);

  // A row added in a transaction that was rolled back leaves no identity to be taken again by a
  // buffer: the buffer forgets the row.
  ASSERT_EQ(work.begin(company, 1), Level::Benign);
  addVendor(3, "Rolled back");
  ASSERT_EQ(work.rollback(), Level::Benign);
  EXPECT_EQ(TV.rowId(), 0);
}

TEST_F(DbTest, TablesOfTheEarlierLayoutAreBroughtUpToDateWithTheirRows) {
  SKIP_ON_SERVER();
  ASSERT_EQ(execSql(company, "CREATE TABLE TVendor (twk_id INTEGER PRIMARY KEY, twk_rev INTEGER NOT NULL DEFAULT 0, "
                       "VendorID INTEGER, VendorName TEXT, Type TEXT, Balance INTEGER, Created INTEGER, "
                       "Address_1 TEXT, Address_2 TEXT, Address_3 TEXT, Reserved BLOB, Rate REAL);"
                       "CREATE INDEX TVendor_KeyVendorName ON TVendor (VendorName COLLATE NOCASE);"
                       "INSERT INTO TVendor VALUES (5, 3, 7, 'école Supply', 'V', 100, 0, '', '', '', x'', 0);"
                       "INSERT INTO TVendor VALUES (6, 0, 8, 'Acme', 'V', 0, 0, '', '', '', x'', 0)"),
            0);
  TV.clear();
  TV.VendorName = "ÉCOLE SUPPLY";
  ASSERT_EQ(Access_TVendor.Fetch(TV.KeyVendorName), Level::Benign) << db::errorText();
  EXPECT_EQ(TV.VendorID, 7u);
  EXPECT_EQ(TV.rowId(), 5);
  EXPECT_EQ(TV.revision(), 3);
  EXPECT_EQ(namesInKeyOrder(), (std::vector<std::string>{"Acme", "école Supply"}));
  ASSERT_EQ(Access_TVendor.Delete(), Level::Benign);
  TV.clear();
  TV.VendorID = 9;
  ASSERT_EQ(Access_TVendor.Insert(), Level::Benign);
  EXPECT_GT(TV.rowId(), 6);
}

TEST_F(DbTest, RollbackPutsTheBuffersBackToTheStoredChangeCounters) {
  addVendor(1, "Acme");
  addVendor(2, "Gone");
  TV.clear();
  TV.VendorID = 1;
  ASSERT_EQ(Access_TVendor.Fetch(TV.KeyVendorID), Level::Benign);
  int64_t rev = TV.revision();

  ASSERT_EQ(work.begin(1, {Access_TVendor}), Level::Benign);
  TV.VendorName = "Acme Renamed";
  ASSERT_EQ(Access_TVendor.Update(), Level::Benign);
  ASSERT_EQ(Access_TVendor.Update(), Level::Benign);
  ASSERT_EQ(work.rollback(), Level::Benign);
  EXPECT_EQ(TV.revision(), rev);

  // The next save of this buffer is not refused...
  TV.VendorName = "Acme Ltd";
  ASSERT_EQ(Access_TVendor.Update(), Level::Benign) << db::errorText();
  // ...and a save from a buffer older than another station's change is.
  ASSERT_EQ(work.begin(1, {Access_TVendor}), Level::Benign);
  ASSERT_EQ(Access_TVendor.Update(), Level::Benign);
  ASSERT_EQ(work.rollback(), Level::Benign);
  TVA.clear();
  TVA.VendorID = 1;
  ASSERT_EQ(Access_TVendorAlias.Fetch(TVA.KeyVendorID), Level::Benign);
  TVA.Type = "X";
  ASSERT_EQ(Access_TVendorAlias.Update(), Level::Benign);   // the other station
  TV.VendorName = "Overwrite";
  EXPECT_EQ(Access_TVendor.TryUpdate(), Level::Notify);
  EXPECT_EQ(db::errorCode(), db::RecordChanged);

  // A delete rolled back leaves the buffer on its row; a failed commit rolls back the same way.
  TV.clear();
  TV.VendorID = 2;
  ASSERT_EQ(Access_TVendor.Fetch(TV.KeyVendorID), Level::Benign);
  TVA = TV;
  int64_t row = TV.rowId();
  ASSERT_EQ(work.begin(1, {Access_TVendor}), Level::Benign);
  ASSERT_EQ(Access_TVendor.Delete(), Level::Benign);
  ASSERT_EQ(work.rollback(), Level::Benign);
  EXPECT_EQ(TV.rowId(), row);
  ASSERT_EQ(work.begin(1, {Access_TVendor}), Level::Benign);
  ASSERT_EQ(Access_TVendor.Update(), Level::Benign);
  TVA.VendorName = "Stale";
  EXPECT_EQ(Access_TVendorAlias.TryUpdate(), Level::Notify);   // 89: fails the transaction
  EXPECT_EQ(work.commit(), Level::Notify);
  EXPECT_EQ(TV.rowId(), row);
  ASSERT_EQ(Access_TVendor.Update(), Level::Benign) << db::errorText();

  // A buffer that goes away inside a transaction is forgotten by it.
  ASSERT_EQ(work.begin(1, {Access_TVendor}), Level::Benign);
  {
    db::Buffer<VendorRec> local{"TVendor"};
    db::Access<VendorRec> localAccess{local};
    local.VendorID = 2;
    ASSERT_EQ(localAccess.Fetch(local.KeyVendorID), Level::Benign);
    ASSERT_EQ(localAccess.Update(), Level::Benign);
  }
  EXPECT_EQ(work.rollback(), Level::Benign);
}

TEST_F(DbTest, AStoredDecimalWiderThanItsFieldIsReportedAndTheRestDelivered) {
  for (uint32_t id : {1u, 2u, 3u}) addVendor(id, "Vendor " + std::to_string(id));
  // Written by another program: 12 digits in a DECIMAL(11,2).
  ASSERT_EQ(execSql(company, "UPDATE \"TVendor\" SET \"Balance\"=999999999999 WHERE \"VendorID\"=2"), 0);

  std::vector<uint32_t> read;
  Access_TVendor.Set(TV.KeyVendorID);
  while (Access_TVendor.Next() == Level::Benign) read.push_back(TV.VendorID);
  EXPECT_EQ(read, (std::vector<uint32_t>{1, 3}));
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].code, db::DriverError);
  EXPECT_NE(reports[0].driverText.find("TVendor record"), std::string::npos) << reports[0].driverText;
  EXPECT_NE(reports[0].driverText.find("Balance"), std::string::npos);

  TV.clear();
  TV.VendorID = 2;
  EXPECT_EQ(Access_TVendor.TryFetch(TV.KeyVendorID), Level::Notify);
  EXPECT_EQ(db::errorCode(), db::DriverError);
  EXPECT_EQ(TV.rowId(), 0);   // the damaged value can never be saved over by this buffer

  db::View v(Access_TVendor);
  v.order(TV.KeyVendorID);
  ASSERT_EQ(v.Open(), Level::Benign);
  read.clear();
  while (v.Next() == Level::Benign) read.push_back(TV.VendorID);
  EXPECT_EQ(read, (std::vector<uint32_t>{1, 3}));

  // The view tells a damaged value once, however often it reads the row again.
  reports.clear();
  db::View again(Access_TVendor);
  again.order(TV.KeyVendorID);
  for (int pass = 0; pass < 3; ++pass) {
    ASSERT_EQ(again.Open(), Level::Benign);
    while (again.Next() == Level::Benign) {}
    while (again.Previous() == Level::Benign) {}
  }
  EXPECT_EQ(reports.size(), 1u) << "one damaged value, one message";

  // A whole batch of damaged rows does not end the reading early.
  for (uint32_t id = 10; id < 60; ++id) addVendor(id, "Bulk");
  ASSERT_EQ(execSql(company, "UPDATE \"TVendor\" SET \"Balance\"=999999999999 WHERE \"VendorID\" BETWEEN 3 AND 58"), 0);
  read.clear();
  Access_TVendor.Set(TV.KeyVendorID);
  while (Access_TVendor.Next() == Level::Benign) read.push_back(TV.VendorID);
  EXPECT_EQ(read, (std::vector<uint32_t>{1, 59}));
}

TEST_F(DbTest, AFilterThatFailsOnARowEndsTheViewWithAnError) {
  for (uint32_t id : {1u, 2u, 3u}) addVendor(id, "Vendor " + std::to_string(id));
  db::View v(Access_TVendor);
  v.order(TV.KeyVendorID).filter([] {
    if (TV.VendorID == 2) throw std::runtime_error("no such value");
    return true;
  });
  ASSERT_EQ(v.Open(), Level::Benign);
  EXPECT_EQ(v.Next(), Level::Benign);
  Level l = Level::Benign;
  EXPECT_NO_THROW(l = v.Next());
  EXPECT_EQ(l, Level::Notify);
  EXPECT_EQ(db::errorCode(), db::DriverError);
  EXPECT_NE(db::driverErrorText().find("no such value"), std::string::npos);
  EXPECT_NO_THROW(v.Page(10, false, {}));
}

TEST_F(DbTest, CaseBlindKeysFoldAndOrderAsTheRuntimeDoes) {
  const std::vector<std::string> names{"Zenith", "école Supply", "Edgar", "acme", "Eagle", "Ecole Supply", "Øster"};
  uint32_t id = 0;
  for (const auto& n : names) addVendor(++id, n);
  TV.clear();
  TV.VendorName = "ÉCOLE SUPPLY";
  ASSERT_EQ(Access_TVendor.Fetch(TV.KeyVendorName), Level::Benign);
  EXPECT_EQ(TV.VendorName.str(), "école Supply");
  TV.clear();
  TV.VendorName = "ecole SUPPLY";
  ASSERT_EQ(Access_TVendor.Fetch(TV.KeyVendorName), Level::Benign);
  EXPECT_EQ(TV.VendorName.str(), "Ecole Supply");

  const std::vector<std::string> expected{"acme", "Eagle", "Ecole Supply", "école Supply", "Edgar", "Øster", "Zenith"};
  EXPECT_EQ(namesInKeyOrder(), expected);

  // The runtime's case-blind sort of a queue and a view's UPPER() order agree with the key.
  struct Pick {
    rt::String<50> name;
    static const rt::QueueFields<Pick>& queueFields() {
      static const rt::QueueFields<Pick> f{{"P:Name", &Pick::name}};
      return f;
    }
  };
  rt::Queue<Pick> q;
  for (const auto& n : names) q.add(Pick{rt::String<50>(n)});
  q.sort("+UPPER(P:Name)");
  std::vector<std::string> sorted;
  for (std::size_t i = 1; i <= q.records(); ++i) {
    Pick p;
    q.get(i, p);
    sorted.push_back(p.name.str());
  }
  EXPECT_EQ(sorted, expected);
  db::View v(Access_TVendor);
  v.orderBy({"UPPER(TV:Type)", "UPPER(TV:VendorName)"});
  ASSERT_EQ(v.Open(), Level::Benign);
  std::vector<std::string> viewed;
  while (v.Next() == Level::Benign) viewed.push_back(TV.VendorName.str());
  EXPECT_EQ(viewed, expected);
  // Reading on from a case-blind position.
  TV.VendorName = "EDGAR";
  TV.Type = "v";
  ASSERT_EQ(v.SetFrom(), Level::Benign);
  ASSERT_EQ(v.Next(), Level::Benign);
  EXPECT_EQ(TV.VendorName.str(), "Edgar");
  EXPECT_TRUE(rt::sameNoCase("école", "ÉCOLE"));
  EXPECT_EQ(rt::foldKey("école  "), rt::foldKey("ÉCOLE"));
}

// ---- durability ---------------------------------------------------------------------------------

namespace {
// The default file system of SQLite, counting the flushes to disk.
sqlite3_vfs countingVfs;
sqlite3_vfs* realVfs = nullptr;
int syncs = 0;
sqlite3_io_methods countingMethods;
const sqlite3_io_methods* realMethods = nullptr;
struct CountingFile {
  sqlite3_file base;
  // the real file follows
};
sqlite3_file* realFile(sqlite3_file* f) { return reinterpret_cast<sqlite3_file*>(reinterpret_cast<CountingFile*>(f) + 1); }

int countOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out) {
  int rc = realVfs->xOpen(realVfs, name, realFile(f), flags, out);
  if (rc != SQLITE_OK || !realFile(f)->pMethods) {
    f->pMethods = nullptr;
    return rc;
  }
  realMethods = realFile(f)->pMethods;
  countingMethods = *realMethods;
  countingMethods.xShmMap = [](sqlite3_file* f, int pg, int sz, int ext, void volatile** p) {
    return realFile(f)->pMethods->xShmMap(realFile(f), pg, sz, ext, p);
  };
  countingMethods.xShmLock = [](sqlite3_file* f, int o, int n, int fl) {
    return realFile(f)->pMethods->xShmLock(realFile(f), o, n, fl);
  };
  countingMethods.xShmBarrier = [](sqlite3_file* f) { realFile(f)->pMethods->xShmBarrier(realFile(f)); };
  countingMethods.xShmUnmap = [](sqlite3_file* f, int d) { return realFile(f)->pMethods->xShmUnmap(realFile(f), d); };
  countingMethods.iVersion = 2;   // no memory-mapped reads through the wrapper
  countingMethods.xClose = [](sqlite3_file* f) { return realFile(f)->pMethods->xClose(realFile(f)); };
  countingMethods.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
    return realFile(f)->pMethods->xRead(realFile(f), b, n, o);
  };
  countingMethods.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
    return realFile(f)->pMethods->xWrite(realFile(f), b, n, o);
  };
  countingMethods.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) {
    return realFile(f)->pMethods->xTruncate(realFile(f), n);
  };
  countingMethods.xSync = [](sqlite3_file* f, int flags) {
    ++syncs;
    return realFile(f)->pMethods->xSync(realFile(f), flags);
  };
  countingMethods.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) {
    return realFile(f)->pMethods->xFileSize(realFile(f), n);
  };
  countingMethods.xLock = [](sqlite3_file* f, int l) { return realFile(f)->pMethods->xLock(realFile(f), l); };
  countingMethods.xUnlock = [](sqlite3_file* f, int l) { return realFile(f)->pMethods->xUnlock(realFile(f), l); };
  countingMethods.xCheckReservedLock = [](sqlite3_file* f, int* r) {
    return realFile(f)->pMethods->xCheckReservedLock(realFile(f), r);
  };
  countingMethods.xFileControl = [](sqlite3_file* f, int op, void* a) {
    return realFile(f)->pMethods->xFileControl(realFile(f), op, a);
  };
  countingMethods.xSectorSize = [](sqlite3_file* f) { return realFile(f)->pMethods->xSectorSize(realFile(f)); };
  countingMethods.xDeviceCharacteristics = [](sqlite3_file* f) {
    return realFile(f)->pMethods->xDeviceCharacteristics(realFile(f));
  };
  f->pMethods = &countingMethods;
  return rc;
}
}  // namespace

TEST_F(DbTest, DurableCommitsReachTheDiskBeforeTheyReturn) {
  SKIP_ON_SERVER();
  realVfs = sqlite3_vfs_find(nullptr);
  countingVfs = *realVfs;
  countingVfs.zName = "twk_counting";
  countingVfs.szOsFile = int(sizeof(CountingFile)) + realVfs->szOsFile;
  countingVfs.xOpen = countOpen;
  ASSERT_EQ(sqlite3_vfs_register(&countingVfs, 1), SQLITE_OK);
  db::Database d;
  Level opened = d.Open(dir + "/durable.db");
  sqlite3_vfs_register(realVfs, 1);   // the default again for everything else
  ASSERT_EQ(opened, Level::Benign) << db::driverErrorText();
  db::Database::setCurrent(&d);

  auto commitOne = [&](uint32_t id, db::Durability durability) {
    syncs = 0;
    EXPECT_EQ(work.begin(1, {Access_TVendor}, durability), Level::Benign);
    addVendor(id, "Vendor");
    EXPECT_EQ(work.commit(), Level::Benign);
    return syncs;
  };
  commitOne(1, db::Durability::Normal);   // the tables are made
  EXPECT_EQ(commitOne(2, db::Durability::Normal), 0);
  EXPECT_GT(commitOne(3, db::Durability::Full), 0);
  EXPECT_EQ(commitOne(4, db::Durability::Normal), 0);
  {
    syncs = 0;
    db::Transaction tx(1, {Access_TVendor}, db::Durability::Full);
    addVendor(5, "Vendor");
    EXPECT_EQ(tx.Commit(), Level::Benign);
    EXPECT_GT(syncs, 0);
  }
  db::Database::setCurrent(&company);
  d.Close();
  sqlite3_vfs_unregister(&countingVfs);
}

TEST_F(DbTest, SavesFailWhenTheCompanyFileIsReplacedOrDeletedWhileOpen) {
  SKIP_ON_SERVER();
  addVendor(1, "Acme");
  TV.clear();
  TV.VendorID = 1;
  ASSERT_EQ(Access_TVendor.Fetch(TV.KeyVendorID), Level::Benign);

  // Another company file is put in its place (a restore from a copy, another program).
  {
    db::Database other;
    ASSERT_EQ(other.Open(dir + "/other.db"), Level::Benign);
  }
  ASSERT_EQ(std::rename((dir + "/other.db").c_str(), path.c_str()), 0);
  TV.VendorName = "Lost?";
  EXPECT_EQ(Access_TVendor.Update(), Level::Notify);
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back().code, db::DriverError);
  EXPECT_NE(reports.back().driverText.find("replaced"), std::string::npos);
  EXPECT_EQ(Access_TVendor.TryInsert(), Level::Notify);
  EXPECT_EQ(work.begin(company, 1), Level::Notify);
  EXPECT_EQ(db::errorCode(), db::DriverError);

  // Replaced during a transaction: the commit fails and nothing is reported saved.
  company.Close();
  ASSERT_EQ(company.Open(path), Level::Benign);
  ASSERT_EQ(work.begin(company, 1), Level::Benign);
  addVendor(2, "In the transaction");
  ASSERT_EQ(std::remove(path.c_str()), 0);
  EXPECT_EQ(work.commit(), Level::Notify);
  EXPECT_EQ(TV.rowId(), 0);
  EXPECT_EQ(Access_TVendor.TryInsert(), Level::Notify);
}
