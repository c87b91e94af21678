// Units of work: one owner per transaction, a unit joining its caller's work takes back only its
// own writes, a write into work no unit of this call chain holds is refused, and the barrier of a
// failed action rolls back what is left open.
#include <functional>
#include <optional>
#include <stdexcept>

#include "db/scan.h"
#include "db/store.h"
#include "fixture.h"

using db::Level;

namespace {

std::vector<uint32_t> vendorIds() {
  std::vector<uint32_t> ids;
  db::Buffer<VendorRec> b{"TVendor"};
  db::Access<VendorRec> a{b};
  a.Set(b.KeyVendorID);
  while (a.TryNext() == Level::Benign) ids.push_back(b.VendorID);
  return ids;
}

}  // namespace

TEST_F(DbTest, AJoinedUnitTakesBackOnlyItsOwnWritesOnEveryWayOut) {
  addVendor(1, "Before");
  struct Case {
    const char* name;
    std::function<void()> inner;   // runs inside the caller's unit, writing vendor 3
  };
  auto write3 = [] {
    TV.clear();
    TV.VendorID = 3;
    TV.VendorName = "Inner";
    ASSERT_EQ(Access_TVendor.Insert(), Level::Benign);
  };
  const Case cases[] = {
      {"ended without commit", [&] {
         db::Transaction unit(1, {Access_TVendor});
         ASSERT_FALSE(unit.owner());
         write3();
       }},
      {"rolled back", [&] {
         db::Transaction unit(1, {Access_TVendor});
         write3();
         EXPECT_EQ(unit.Rollback(), Level::Benign);
       }},
      {"left by an exception", [&] {
         try {
           db::Transaction unit(1, {Access_TVendor});
           write3();
           throw std::runtime_error("failed");
         } catch (const std::runtime_error&) {
         }
       }},
      {"a write refused", [&] {
         db::Transaction unit(1, {Access_TVendor});
         write3();
         db::WriteProbe was = db::setWriteProbe([](const std::string&, const char*) { return false; });
         TV.VendorID = 4;
         EXPECT_EQ(Access_TVendor.TryInsert(), Level::Notify);
         db::setWriteProbe(was);
         EXPECT_TRUE(company.transactionFailed());
         EXPECT_EQ(unit.Commit(), Level::Notify);   // a failed unit keeps nothing
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(work.begin(1, {Access_TVendor}), Level::Benign);
    addVendor(2, "Caller's");
    c.inner();
    // the caller's transaction is as it was before the unit began, and still its own to commit
    EXPECT_TRUE(company.inTransaction());
    EXPECT_FALSE(company.transactionFailed());
    addVendor(5, "Caller's later write");
    ASSERT_EQ(work.commit(), Level::Benign) << db::errorText();
    EXPECT_EQ(vendorIds(), (std::vector<uint32_t>{1, 2, 5}));
    for (uint32_t id : {2u, 5u}) {
      TV.clear();
      TV.VendorID = id;
      ASSERT_EQ(Access_TVendor.Fetch(TV.KeyVendorID), Level::Benign);
      ASSERT_EQ(Access_TVendor.Delete(), Level::Benign);
    }
  }
}

TEST_F(DbTest, AJoinedUnitsCommitLeavesItsWritesToTheCallersEnd) {
  ASSERT_EQ(work.begin(1, {Access_TVendor}), Level::Benign);
  {
    db::Transaction unit(1, {Access_TVendor});
    addVendor(3, "Inner");
    EXPECT_EQ(unit.Commit(), Level::Benign);
  }
  EXPECT_TRUE(company.inTransaction());   // never the caller's transaction ended by the unit
  EXPECT_EQ(work.rollback(), Level::Benign);
  EXPECT_EQ(vendorIds(), std::vector<uint32_t>{});
  EXPECT_EQ(TV.rowId(), 0) << "the buffer forgets the row rolled back";
}

// A long run of joined units (one per invoice of a Select All) keeps the caller's journal as long
// as the buffers it names, not as long as its writes, and the caller's rollback still puts every
// buffer back as it was before the caller began.
TEST_F(DbTest, JoinedUnitsThatCommitLeaveTheCallersJournalAsLongAsItsBuffers) {
  addVendor(1, "Before");
  TV.clear();
  TV.VendorID = 1;
  ASSERT_EQ(Access_TVendor.Fetch(TV.KeyVendorID), Level::Benign);
  const int64_t row = TV.rowId(), rev = TV.revision(), invoiceRow = TI.rowId();
  ASSERT_EQ(work.begin(1, {Access_TVendor, Access_TInvoice}), Level::Benign);
  for (uint32_t n = 1; n <= 500; ++n) {
    db::Transaction unit(1, {Access_TVendor, Access_TInvoice});
    TV.VendorName = "Pass " + std::to_string(n);
    ASSERT_EQ(Access_TVendor.Update(), Level::Benign) << db::errorText();
    TI.clear();
    TI.InvoiceID = n;
    TI.VendorID = 1;
    TI.InvoiceNo = "I-" + std::to_string(n);
    ASSERT_EQ(Access_TInvoice.Insert(), Level::Benign) << db::errorText();
    {
      db::Buffer<VendorRec> local{"TVendor"};   // a buffer that writes and goes within the unit
      db::Access<VendorRec> localAccess{local};
      local.VendorID = 1000 + n;
      local.VendorName = "Local";
      ASSERT_EQ(localAccess.Insert(), Level::Benign);
    }
    if (n % 50 == 0) continue;   // every fiftieth unit ends without its commit: its writes go back
    ASSERT_EQ(unit.Commit(), Level::Benign);
  }
  EXPECT_LE(company.impl().undo.size(), 2u) << "one entry for each of the two buffers that stay";
  EXPECT_EQ(work.rollback(), Level::Benign);
  EXPECT_EQ(TV.rowId(), row);
  EXPECT_EQ(TV.revision(), rev);
  EXPECT_EQ(TI.rowId(), invoiceRow);
  EXPECT_EQ(vendorIds(), std::vector<uint32_t>{1});
  TV.VendorName = "After";
  EXPECT_EQ(Access_TVendor.Update(), Level::Benign) << "the buffer is on its row at its stored counter";
}

// The buffers of a routine that saves through a joined unit of its own (a form's save, an invoice
// stored by an import) usually outlive that unit: they go when the routine returns, after the
// unit's commit. Thousands of such routines inside one unit leave its journal as short as its own.
TEST_F(DbTest, BuffersGoneAfterTheirJoinedUnitsCommittedLeaveNoEntriesInTheCallersJournal) {
  ASSERT_EQ(work.begin(1, {Access_TVendor}), Level::Benign);
  for (uint32_t n = 1; n <= 300; ++n) {
    db::Buffer<VendorRec> local{"TVendor"};   // the routine's buffer, declared before its unit
    db::Access<VendorRec> localAccess{local};
    db::Transaction unit(1, {localAccess});
    local.VendorID = 2000 + n;
    local.VendorName = "Stored";
    ASSERT_EQ(localAccess.Insert(), Level::Benign) << db::errorText();
    ASSERT_EQ(unit.Commit(), Level::Benign);
  }
  EXPECT_EQ(company.impl().undo.size(), 0u) << "no buffer the caller names is left in its journal";
  EXPECT_EQ(work.commit(), Level::Benign);
  EXPECT_EQ(vendorIds().size(), 300u);
}

// A joined unit that changes more of the file than the engine keeps in memory to take it back
// (past that, the journal of the unit's savepoint goes to a temporary file: a check run's posting
// of thousands of payments inside the run's own unit) writes, commits and takes back like any other.
TEST_F(DbTest, AJoinedUnitThatChangesMoreThanItsJournalKeepsInMemoryWritesAndTakesBack) {
  // The journal kept in memory is the company file's engine's; on a server a savepoint is the
  // server's own, and 270,000 round trips would make the test minutes long.
  if (company.isServer()) GTEST_SKIP() << "a company file's engine";
  constexpr uint32_t kVendors = 90'000;   // some 10 MB of the journal for each unit below
  ASSERT_EQ(work.begin(1, {Access_TVendor}), Level::Benign);
  for (uint32_t n = 1; n <= kVendors; ++n) {
    TV.clear();
    TV.VendorID = n;
    TV.VendorName = "Vendor " + std::to_string(n);
    TV.Address[0] = "Street " + std::to_string(n);
    ASSERT_EQ(Access_TVendor.Insert(), Level::Benign) << db::errorText();
  }
  auto renameAll = [](const std::string& prefix) {
    for (uint32_t n = 1; n <= kVendors; ++n) {
      TV.VendorID = n;
      ASSERT_EQ(Access_TVendor.Fetch(TV.KeyVendorID), Level::Benign) << db::errorText();
      TV.VendorName = prefix + std::to_string(n);
      TV.Address[1] = prefix;
      ASSERT_EQ(Access_TVendor.Update(), Level::Benign) << n << ": " << db::errorText() << " " << db::driverErrorText();
    }
  };
  {
    db::Transaction unit(1, {Access_TVendor});
    renameAll("Taken back ");
    // ended without its commit
  }
  EXPECT_FALSE(company.transactionFailed());
  {
    db::Transaction unit(1, {Access_TVendor});
    renameAll("Kept ");
    EXPECT_EQ(unit.Commit(), Level::Benign) << db::errorText() << " " << db::driverErrorText();
  }
  ASSERT_EQ(work.commit(), Level::Benign) << db::errorText() << " " << db::driverErrorText();
  for (uint32_t n : {1u, kVendors / 2, kVendors}) {
    TV.VendorID = n;
    ASSERT_EQ(Access_TVendor.Fetch(TV.KeyVendorID), Level::Benign);
    EXPECT_EQ(TV.VendorName.str(), "Kept " + std::to_string(n));
    EXPECT_EQ(TV.Address[0].str(), "Street " + std::to_string(n));
  }
}

TEST_F(DbTest, AWriteIntoWorkNoUnitOfThisChainHoldsIsRefusedAndTheBarrierRollsItBack) {
  addVendor(1, "Before");
  ASSERT_EQ(work.begin(1, {Access_TVendor}), Level::Benign);
  addVendor(2, "Held by a window");
  {
    // An event handled while the window's unit is open (a dialog of it): its writes do not join.
    db::CallChain dialog;
    TV.clear();
    TV.VendorID = 3;
    EXPECT_EQ(Access_TVendor.TryInsert(), Level::Notify);
    EXPECT_EQ(db::errorCode(), db::DriverError);
    EXPECT_NE(db::driverErrorText().find("refused"), std::string::npos) << db::driverErrorText();
    // the barrier of a failed action there leaves the enclosing window's work alone
    EXPECT_FALSE(db::abandonWork());
    EXPECT_TRUE(company.inTransaction());
  }
  // Work left open by an earlier action (a unit that outlived it): the next action's barrier ends it.
  std::optional<db::Transaction> leftOver;
  {
    db::CallChain earlier;
    work.rollback();
    leftOver.emplace(1, db::FileList{Access_TVendor});
    addVendor(4, "Never committed");
  }
  {
    db::CallChain next;
    TV.clear();
    TV.VendorID = 6;
    EXPECT_EQ(Access_TVendor.TryInsert(), Level::Notify);   // refused, not joined
    EXPECT_TRUE(db::abandonWork());
    EXPECT_FALSE(company.inTransaction());
    addVendor(6, "Saved after");   // on its own, committed at once
  }
  EXPECT_EQ(leftOver->Commit(), Level::Notify);   // its work was ended: nothing of it is kept
  EXPECT_NE(db::driverErrorText().find("nothing of it was kept"), std::string::npos);
  EXPECT_EQ(vendorIds(), (std::vector<uint32_t>{1, 6}));
}

TEST_F(DbTest, AnExceptionFromAWriteLeavesNothingOfTheUnit) {
  addVendor(1, "Before");
  db::WriteProbe was = db::setWriteProbe([](const std::string& file, const char* op) {
    if (file == "TVendor" && std::string(op) == "Update") throw std::overflow_error("too wide");
    return true;
  });
  EXPECT_THROW(
      {
        db::Transaction unit(1, {Access_TVendor});
        addVendor(2, "In the unit");
        TV.VendorName = "Changed";
        Access_TVendor.Update();
      },
      std::overflow_error);
  db::setWriteProbe(was);
  EXPECT_FALSE(company.inTransaction());
  EXPECT_EQ(vendorIds(), std::vector<uint32_t>{1});
}

// Reads made together see the company as it was at the first of them, however the file moves on
// meanwhile; a write of this program's own, in a unit of work or alone, ends the sharing first and
// goes in (on a file whose reads had stayed behind), and the reads after it see the latest.
TEST_F(DbTest, ReadsTogetherSeeOneMomentUntilAWriteOfTheirOwn) {
  addVendor(1, "Acme");
  db::Database other;
  ASSERT_EQ(other.Open(path), Level::Benign);
  db::Buffer<VendorRec> theirs{"TVendor"};
  db::Access<VendorRec> theirAccess{theirs, &other};
  uint32_t next = 10;
  auto theyAdd = [&] {
    theirs.clear();
    theirs.VendorID = next++;
    theirs.VendorName = "Theirs";
    ASSERT_EQ(theirAccess.Insert(), Level::Benign) << db::errorText();
  };
  struct Case {
    const char* name;
    std::function<void()> write;
  };
  const Case cases[] = {
      {"a unit of work", [&] {
         Work mine;
         ASSERT_EQ(mine.begin(5, {Access_TVendor}), Level::Benign) << db::errorText();
         addVendor(next++, "Mine");
         ASSERT_EQ(mine.commit(), Level::Benign) << db::errorText();
       }},
      {"a single write", [&] { addVendor(next++, "Mine"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = vendorIds().size();
    {
      db::ReadTogether together;
      EXPECT_EQ(vendorIds().size(), before);
      theyAdd();
      // a server's reads each see the latest
      EXPECT_EQ(vendorIds().size(), company.isServer() ? before + 1 : before);
      c.write();
      EXPECT_EQ(vendorIds().size(), before + 2);
      theyAdd();
      EXPECT_EQ(vendorIds().size(), before + 3);
    }
    EXPECT_EQ(vendorIds().size(), before + 3);
  }
}
