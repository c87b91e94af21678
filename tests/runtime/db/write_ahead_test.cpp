// Writes sent ahead (db::WriteAhead): on a server the writes of a unit go out without waiting for
// their answers, which come with the next read; a write that fails there fails the whole unit,
// naming the write and its record, and nothing of the unit is kept. On a company file the same
// work writes as it goes and fails at the write itself.
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <functional>

#include "db/store.h"
#include "db/write_ahead.h"
#include "fixture.h"

using db::Level;

namespace {

struct Snapshot {
  std::vector<std::string> vendors;   // "id name"
  long invoices = 0;
  bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot() {
  Snapshot s;
  db::Buffer<VendorRec> b{"TVendor"};
  db::Access<VendorRec> a{b};
  a.Set(b.KeyVendorID);
  while (a.TryNext() == Level::Benign) s.vendors.push_back(std::to_string(b.VendorID) + " " + b.VendorName.str());
  s.invoices = Access_TInvoice.Records();
  return s;
}

class WriteAheadTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    for (uint32_t id : {1u, 2u, 3u}) addVendor(id, "Vendor " + std::to_string(id));
    addInvoice(7, 1, "A-7", 1000);
  }
  static Level fetchVendor(uint32_t id) {
    TV.clear();
    TV.VendorID = id;
    return Access_TVendor.TryFetch(TV.KeyVendorID);
  }
  bool server() { return company.isServer(); }
};

}  // namespace

// A unit whose writes all go through: each buffer holds its row at once (an inserted record can be
// changed and deleted again in the same unit), the unit's reads see its own writes, and the commit
// keeps them all.
TEST_F(WriteAheadTest, WritesSentAheadAreReadBackAndKeptByTheCommit) {
  ASSERT_EQ(work.begin(2, {Access_TVendor, Access_TInvoice}), Level::Benign);
  {
    db::WriteAhead ahead(&company);
    for (uint32_t id = 10; id < 40; ++id) {
      TI.clear();
      TI.InvoiceID = id;
      TI.VendorID = 2;
      TI.InvoiceNo = "B-" + std::to_string(id);
      ASSERT_EQ(Access_TInvoice.TryInsert(), Level::Benign) << db::errorText();
      EXPECT_NE(TI.rowId(), 0) << "the row's identity is known at once";
    }
    // the last one inserted, changed and deleted again
    TI.InvoiceNo = "B-39 changed";
    ASSERT_EQ(Access_TInvoice.TryUpdate(), Level::Benign) << db::errorText();
    ASSERT_EQ(Access_TInvoice.TryDelete(), Level::Benign) << db::errorText();
    ASSERT_EQ(fetchVendor(3), Level::Benign);
    TV.VendorName = "Renamed";
    ASSERT_EQ(Access_TVendor.TryUpdate(), Level::Benign);
    // read back inside the unit, in one round trip with the writes before it
    TI.clear();
    TI.InvoiceID = 38;
    ASSERT_EQ(Access_TInvoice.TryFetch(TI.KeyInvoiceID), Level::Benign) << db::errorText();
    EXPECT_EQ(TI.InvoiceNo.str(), "B-38");
    TI.InvoiceID = 39;
    EXPECT_EQ(Access_TInvoice.TryFetch(TI.KeyInvoiceID), Level::Notify);
    EXPECT_EQ(Access_TInvoice.Records(), 30);
    EXPECT_EQ(ahead.Settle(), Level::Benign);
    EXPECT_FALSE(ahead.failed());
    EXPECT_EQ(ahead.failure(), "");
  }
  ASSERT_EQ(work.commit(), Level::Benign) << db::errorText() << " " << db::driverErrorText();
  EXPECT_EQ(Access_TInvoice.Records(), 30);
  ASSERT_EQ(fetchVendor(3), Level::Benign);
  EXPECT_EQ(TV.VendorName.str(), "Renamed");
  EXPECT_TRUE(reports.empty());
}

// A write that fails, at whatever place in the unit. On a server its failure comes with the next
// answer and names the write and its record; every later write is refused; the commit keeps
// nothing, the writes before the failed one included, and the buffers are as they were before the
// unit. On a file the write fails at once, and the caller gives up the unit the same way.
TEST_F(WriteAheadTest, AWriteThatFailsFailsTheUnitNamingItsRecord) {
  struct Case {
    const char* name;
    int code;
    const char* file;
    const char* what;               // the write, as named on a server
    std::function<Level()> write;   // the write that fails
  };
  const Case cases[] = {
      {"an insert of a key on file", db::DuplicateKey, "TInvoice", "Inserting TInvoice (InvoiceID 7)",
       [] {
         TI.clear();
         TI.InvoiceID = 7;
         TI.VendorID = 3;
         TI.InvoiceNo = "Again";
         return Access_TInvoice.TryInsert();
       }},
      {"the delete of a record changed since it was read", db::RecordChanged, "TVendor", "Deleting TVendor (VendorID 2)",
       [this] {
         if (fetchVendor(2) != Level::Benign) return Level::Fatal;
         // another station's save, as the server sees it
         execSql(company, "UPDATE \"TVendor\" SET twk_rev = twk_rev + 1, \"VendorName\" = 'Elsewhere' WHERE \"VendorID\" = 2");
         return Access_TVendor.TryDelete();
       }},
      {"the save of a record deleted since it was read", db::RecordChanged, "TVendor", "Saving TVendor (VendorID 3)",
       [this] {
         if (fetchVendor(3) != Level::Benign) return Level::Fatal;
         execSql(company, "DELETE FROM \"TVendor\" WHERE \"VendorID\" = 3");
         TV.VendorName = "Never saved";
         return Access_TVendor.TryUpdate();
       }},
  };
  const Snapshot before = snapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string failure = db::errorTextFor(c.code) + " " + c.what;
    ASSERT_EQ(work.begin(2, {Access_TVendor, Access_TInvoice, Access_TBatch}), Level::Benign);
    {
      db::WriteAhead ahead(&company);
      addVendor(20, "Written before the failure");
      TI.clear();
      TI.InvoiceID = 50;
      TI.VendorID = 1;
      TI.InvoiceNo = "C-50";
      ASSERT_EQ(Access_TInvoice.TryInsert(), Level::Benign);
      const Level written = c.write();
      ASSERT_NE(written, Level::Fatal);
      if (!server()) {
        EXPECT_EQ(written, Level::Notify) << "a file fails the write itself";
        EXPECT_EQ(db::errorCode(), c.code);
        EXPECT_EQ(ahead.Settle(), Level::Benign);
        EXPECT_FALSE(ahead.failed());
        work.rollback();
        EXPECT_EQ(snapshot(), before);
        continue;
      }
      EXPECT_EQ(written, Level::Benign) << "sent, not yet answered";
      // the next read brings the answer: it fails with the write's error, naming it
      TI.clear();
      TI.InvoiceID = 7;
      EXPECT_EQ(Access_TInvoice.TryFetch(TI.KeyInvoiceID), Level::Notify);
      EXPECT_EQ(db::errorCode(), c.code);
      EXPECT_EQ(db::errorFile(), c.file);
      EXPECT_EQ(db::driverErrorText().rfind(c.what, 0), 0u) << db::driverErrorText();
      EXPECT_TRUE(ahead.failed());
      EXPECT_EQ(ahead.failure(), failure);
      // nothing more is written into the failed unit
      TB.clear();
      TB.BatchNo = 1;
      EXPECT_EQ(Access_TBatch.TryInsert(), Level::Notify);
      EXPECT_EQ(db::errorCode(), c.code);
      EXPECT_EQ(ahead.Settle(), Level::Notify);
      EXPECT_EQ(ahead.failure(), failure);
    }
    EXPECT_TRUE(company.transactionFailed());
    EXPECT_EQ(work.commit(), Level::Notify);
    EXPECT_EQ(db::errorCode(), c.code);
    EXPECT_EQ(snapshot(), before) << "nothing of the unit is kept";
    EXPECT_EQ(Access_TBatch.Records(), 0);
    EXPECT_EQ(TV.rowId(), 0) << "the buffers forget the rows rolled back";
    EXPECT_EQ(TI.rowId(), 0);
  }
}

// The connection is lost while writes wait for their answers: the unit fails with the connection's
// error, nothing of it is kept, and the next work connects again.
TEST_F(WriteAheadTest, AConnectionLostWhileWritesWaitKeepsNothing) {
  if (!server()) GTEST_SKIP() << "a server's connection";
  const Snapshot before = snapshot();
  ASSERT_EQ(work.begin(2, {Access_TVendor, Access_TInvoice}), Level::Benign);
  {
    db::WriteAhead ahead(&company);
    addVendor(30, "Never kept");
    pid_t killer = fork();
    if (killer == 0) {
      db::Database d;
      if (d.Open(path) != Level::Benign) _exit(100);
      _exit(execSql(d, "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name='twk " + company.path() +
                           "' AND pid <> pg_backend_pid()") == 0
                ? 0
                : 1);
    }
    int status = 0;
    waitpid(killer, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    TV.clear();
    TV.VendorID = 31;
    Access_TVendor.TryInsert();   // sent, or refused at once: the connection is gone either way
    EXPECT_EQ(fetchVendor(1), Level::Notify);
    EXPECT_EQ(db::errorCode(), db::DriverError);
    EXPECT_NE(db::driverErrorText().find("connection"), std::string::npos) << db::driverErrorText();
    EXPECT_EQ(ahead.Settle(), Level::Notify);
  }
  EXPECT_EQ(work.commit(), Level::Notify);
  // the next work connects again and finds the company as it was
  EXPECT_EQ(fetchVendor(30), Level::Notify);
  EXPECT_EQ(db::errorCode(), db::RecordNotFound) << db::driverErrorText();
  EXPECT_EQ(fetchVendor(1), Level::Benign) << db::driverErrorText();
  EXPECT_EQ(Access_TVendor.Records(), long(before.vendors.size()));
  EXPECT_EQ(Access_TInvoice.Records(), before.invoices);
}

// The stored order follows the order of the writes: a row sent ahead in a later unit is stored
// after a row written the plain way before it (the identities a unit reserved and did not use are
// given up at its end).
TEST_F(WriteAheadTest, RowsWrittenLaterAreStoredLaterSentAheadOrNot) {
  int64_t last = TI.rowId();
  for (int unit = 0; unit < 4; ++unit) {
    SCOPED_TRACE(unit);
    ASSERT_EQ(work.begin(2, {Access_TInvoice}), Level::Benign);
    {
      std::optional<db::WriteAhead> ahead;
      if (unit % 2 == 0) ahead.emplace(&company);
      TI.clear();
      TI.InvoiceID = uint32_t(100 + unit);
      TI.VendorID = 1;
      TI.InvoiceNo = "D-" + std::to_string(unit);
      ASSERT_EQ(Access_TInvoice.TryInsert(), Level::Benign) << db::errorText();
      EXPECT_GT(TI.rowId(), last);
      last = TI.rowId();
    }
    ASSERT_EQ(work.commit(), Level::Benign) << db::errorText();
  }
}

// Many rows of one file written in a unit: on a server they go in statements of many rows, and
// still each row is answered for by itself. Rows inserted, saved and deleted in turn, more than one
// statement holds, are read back inside the unit and kept by the commit; a delete among hundreds
// whose row another station changed fails the unit naming that row, not its neighbours.
TEST_F(WriteAheadTest, RowsWrittenTogetherAreEachAnsweredFor) {
  constexpr uint32_t kFirst = 1000, kRows = 700;
  ASSERT_EQ(work.begin(2, {Access_TInvoice}), Level::Benign);
  {
    db::WriteAhead ahead(&company);
    for (uint32_t id = kFirst; id < kFirst + kRows; ++id) {
      TI.clear();
      TI.InvoiceID = id;
      TI.VendorID = 1 + id % 3;
      TI.InvoiceNo = "R-" + std::to_string(id);
      ASSERT_EQ(Access_TInvoice.TryInsert(), Level::Benign) << db::errorText();
      // every third row saved again at once, every seventh deleted
      if (id % 3 == 0) {
        TI.InvoiceNo = "S-" + std::to_string(id);
        ASSERT_EQ(Access_TInvoice.TryUpdate(), Level::Benign) << db::errorText();
      }
      if (id % 7 == 0) {
        ASSERT_EQ(Access_TInvoice.TryDelete(), Level::Benign) << db::errorText();
      }
    }
    uint32_t kept = 0;
    for (uint32_t id = kFirst; id < kFirst + kRows; ++id) kept += id % 7 != 0;
    EXPECT_EQ(Access_TInvoice.Records(), long(kept) + 1);
    TI.clear();
    TI.InvoiceID = 1002;
    ASSERT_EQ(Access_TInvoice.TryFetch(TI.KeyInvoiceID), Level::Benign) << db::errorText();
    EXPECT_EQ(TI.InvoiceNo.str(), "S-1002");
    EXPECT_EQ(ahead.Settle(), Level::Benign) << ahead.failure();
  }
  ASSERT_EQ(work.commit(), Level::Benign) << db::errorText() << " " << db::driverErrorText();
  TI.clear();
  TI.InvoiceID = 1004;
  ASSERT_EQ(Access_TInvoice.TryFetch(TI.KeyInvoiceID), Level::Benign);
  EXPECT_EQ(TI.InvoiceNo.str(), "R-1004");
  TI.InvoiceID = 1008;
  EXPECT_EQ(Access_TInvoice.TryFetch(TI.KeyInvoiceID), Level::Notify) << "deleted in the unit";

  // every row read, then all deleted; one of them changed at another station meanwhile
  const long before = Access_TInvoice.Records();
  ASSERT_EQ(work.begin(2, {Access_TInvoice}), Level::Benign);
  {
    db::WriteAhead ahead(&company);
    // read first, the rows held (identity, change counter), then deleted with no read between
    struct Held {
      InvoiceRec rec;
      int64_t id, rev;
    };
    std::vector<Held> rows;
    db::Buffer<InvoiceRec> b{"TInvoice"};
    db::Access<InvoiceRec> a{b};
    a.Set(b.KeyInvoiceID);
    while (a.TryNext() == Level::Benign)
      if (b.InvoiceID >= kFirst) rows.push_back({b.rec(), b.rowId(), b.revision()});
    ASSERT_GT(rows.size(), 500u);
    const uint32_t changed = rows[300].rec.InvoiceID;
    execSql(company, "UPDATE \"TInvoice\" SET twk_rev = twk_rev + 1 WHERE \"InvoiceID\" = " + std::to_string(changed));
    for (const Held& h : rows) {
      TI.rec() = h.rec;
      TI.setRow(h.id, h.rev);
      const Level deleted = Access_TInvoice.TryDelete();
      if (!server() && h.rec.InvoiceID == changed) {
        EXPECT_EQ(deleted, Level::Notify) << "a file fails the write itself";
        EXPECT_EQ(db::errorCode(), db::RecordChanged);
        break;
      }
      ASSERT_EQ(deleted, Level::Benign) << h.rec.InvoiceID << " " << db::errorText();
    }
    if (server()) {
      EXPECT_EQ(ahead.Settle(), Level::Notify);
      EXPECT_EQ(ahead.failure(), db::errorTextFor(db::RecordChanged) + " Deleting TInvoice (InvoiceID " + std::to_string(changed) + ")");
    }
  }
  if (server()) {
    EXPECT_EQ(work.commit(), Level::Notify);
    EXPECT_EQ(db::errorCode(), db::RecordChanged);
    EXPECT_EQ(Access_TInvoice.Records(), before) << "nothing of the unit is kept";
  } else {
    work.rollback();
  }
}

// Real numbers reach the store and come back the same when the user's locale writes a decimal comma
// (the window library switches the C library to it at start): written one by one, sent ahead with a
// unit's other writes, and changed.
TEST_F(WriteAheadTest, RealsAreKeptUnderACommaDecimalLocale) {
  struct Locale {
    std::string was = std::setlocale(LC_NUMERIC, nullptr);
    ~Locale() { std::setlocale(LC_NUMERIC, was.c_str()); }
  } locale;
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  const std::vector<double> rates = {1.5, -1234.0625, 0.1, 1e-300, 6.02214076e23};
  auto rateOf = [](uint32_t id) {
    EXPECT_EQ(fetchVendor(id), Level::Benign) << db::errorText();
    return TV.Rate;
  };
  for (std::size_t k = 0; k < rates.size(); ++k) {
    addVendor(uint32_t(100 + k), "Alone");
    ASSERT_EQ(fetchVendor(uint32_t(100 + k)), Level::Benign);
    TV.Rate = rates[k];
    ASSERT_EQ(Access_TVendor.TryUpdate(), Level::Benign) << db::errorText();
  }
  ASSERT_EQ(work.begin(2, {Access_TVendor}), Level::Benign);
  {
    db::WriteAhead ahead(&company);
    for (std::size_t k = 0; k < rates.size(); ++k) {
      TV.clear();
      TV.VendorID = uint32_t(200 + k);
      TV.VendorName = "Ahead";
      TV.Rate = rates[k];
      ASSERT_EQ(Access_TVendor.TryInsert(), Level::Benign) << db::errorText();
    }
    ASSERT_EQ(fetchVendor(1), Level::Benign);
    TV.Rate = -0.25;
    ASSERT_EQ(Access_TVendor.TryUpdate(), Level::Benign) << db::errorText();
  }
  ASSERT_EQ(work.commit(), Level::Benign) << db::errorText();
  for (std::size_t k = 0; k < rates.size(); ++k) {
    EXPECT_EQ(rateOf(uint32_t(100 + k)), rates[k]) << "written alone";
    EXPECT_EQ(rateOf(uint32_t(200 + k)), rates[k]) << "sent ahead";
  }
  EXPECT_EQ(rateOf(1), -0.25);
}

// A file first made inside a unit that is rolled back is gone with the unit and made again; the
// rows written to it in the next units (on a server, gathered as rows of the table's own type) go
// to the table made again, and their commit keeps them.
TEST_F(WriteAheadTest, AFileFirstMadeInAUnitRolledBackTakesTheRowsOfTheNextUnits) {
  for (const bool kept : {false, true, true}) {
    SCOPED_TRACE(kept ? "committed" : "rolled back");
    ASSERT_EQ(work.begin(company, 2), Level::Benign);   // the file is made at its first write
    {
      const uint32_t batch = kept ? 2 + uint32_t(Access_TLine.Records() > 0) : 1;
      db::WriteAhead ahead(&company);
      for (uint16_t n = 1; n <= 300; ++n) {
        TL.clear();
        TL.BatchNo = batch;
        TL.LineNo = n;
        TL.Memo = "Line " + std::to_string(n);
        ASSERT_EQ(Access_TLine.TryInsert(), Level::Benign) << db::errorText();
      }
      EXPECT_EQ(ahead.Settle(), Level::Benign) << ahead.failure();
    }
    if (kept) {
      ASSERT_EQ(work.commit(), Level::Benign) << db::errorText() << " " << db::driverErrorText();
    } else {
      work.rollback();
    }
  }
  TL.clear();
  TL.BatchNo = 3;
  TL.LineNo = 300;
  ASSERT_EQ(Access_TLine.TryFetch(TL.KeyBatchLine), Level::Benign);
  EXPECT_EQ(TL.Memo.str(), "Line 300");
  TL.BatchNo = 1;
  TL.LineNo = 1;
  EXPECT_EQ(Access_TLine.TryFetch(TL.KeyBatchLine), Level::Notify) << "the rolled back unit's rows";
}
