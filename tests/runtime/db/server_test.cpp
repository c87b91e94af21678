// Several workstations on one server company: two real processes, each with its own connection.
// These run when the tests are pointed at a server (TWK_TEST_SERVER); a file company serializes its
// writers and is tested in file_test.cpp.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "db/store.h"
#include "fixture.h"

using db::Level;

namespace {

// A pipe that lets one process wait for the other's word.
struct Signal {
  int fd[2];
  Signal() {
    if (pipe(fd) != 0) throw std::runtime_error("pipe");
  }
  void give() { (void)!write(fd[1], "x", 1); }
  void wait() {
    char c;
    (void)!read(fd[0], &c, 1);
  }
};

class ServerTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (!company.isServer()) GTEST_SKIP() << "needs a server company (TWK_TEST_SERVER)";
    for (uint32_t id : {1u, 2u}) addVendor(id, "Vendor " + std::to_string(id));
    Access_TBatch.Open();
  }
  // Runs `other` in a second process with its own connection to the same company; its exit status.
  template <class F>
  pid_t spawn(F other) {
    pid_t pid = fork();
    if (pid == 0) {
      db::Database d;
      if (d.Open(path) != Level::Benign) _exit(100);
      db::Database::setCurrent(&d);
      db::setErrorReporter([](const db::ErrorReport&) {});
      _exit(other());
    }
    return pid;
  }
  static int exitCode(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
  }
  static Level fetchVendor(uint32_t id) {
    TV.clear();
    TV.VendorID = id;
    return Access_TVendor.TryFetch(TV.KeyVendorID);
  }
};

}  // namespace

TEST_F(ServerTest, ALongSaveOfOneRecordDoesNotHoldUpAnotherRecordsSave) {
  Signal holding, done;
  pid_t other = spawn([&] {
    if (work.begin(5, {Access_TVendor}) != Level::Benign || fetchVendor(1) != Level::Benign) return 1;
    TV.VendorName = "Held by the other station";
    if (Access_TVendor.TryUpdate() != Level::Benign) return 2;
    holding.give();
    done.wait();   // the transaction stays open until this station has saved
    return work.commit() == Level::Benign ? 0 : 3;
  });
  holding.wait();
  // the other station holds its transaction open until this save is done: a save that waited for it
  // would run out of its wait and be refused
  ASSERT_EQ(fetchVendor(2), Level::Benign);
  TV.VendorName = "Saved meanwhile";
  ASSERT_EQ(work.begin(2, {Access_TVendor}), Level::Benign);
  EXPECT_EQ(Access_TVendor.Update(), Level::Benign) << db::driverErrorText();
  EXPECT_EQ(work.commit(), Level::Benign);

  // The same record: the wait runs out with error 32 and nothing is written.
  ASSERT_EQ(work.begin(1, {Access_TVendor}), Level::Benign);
  ASSERT_EQ(fetchVendor(2), Level::Benign);
  TVA.clear();
  TVA.VendorID = 1;
  EXPECT_EQ(Access_TVendorAlias.TryFetch(TVA.KeyVendorID), Level::Notify);   // locked for saving
  EXPECT_EQ(db::errorCode(), db::FileLocked);
  EXPECT_EQ(work.commit(), Level::Notify);
  done.give();
  EXPECT_EQ(exitCode(other), 0);
  ASSERT_EQ(fetchVendor(1), Level::Benign);
  EXPECT_EQ(TV.VendorName.str(), "Held by the other station");
}

TEST_F(ServerTest, TheSecondSaveOfTheSameRecordGetsError89) {
  ASSERT_EQ(fetchVendor(1), Level::Benign);   // read by this station
  pid_t other = spawn([&] {
    if (fetchVendor(1) != Level::Benign) return 1;
    TV.VendorName = "First save";
    return Access_TVendor.TryUpdate() == Level::Benign ? 0 : 2;
  });
  ASSERT_EQ(exitCode(other), 0);
  TV.VendorName = "Second save";
  EXPECT_EQ(Access_TVendor.TryUpdate(), Level::Notify);
  EXPECT_EQ(db::errorCode(), db::RecordChanged);
  EXPECT_EQ(Access_TVendor.TryDelete(), Level::Notify);
  EXPECT_EQ(db::errorCode(), db::RecordChanged);
  ASSERT_EQ(fetchVendor(1), Level::Benign);
  EXPECT_EQ(TV.VendorName.str(), "First save");
}

TEST_F(ServerTest, AMarkRecordHeldByOneStationRefusesTheOther) {
  // A lock or in-use mark is a record under a unique key, written in the holder's transaction.
  Signal holding, done;
  pid_t other = spawn([&] {
    if (work.begin(5, {Access_TBatch}) != Level::Benign) return 1;
    TB.clear();
    TB.BatchNo = 9000;
    TB.Description = "Posting";
    if (Access_TBatch.TryInsert() != Level::Benign) return 2;
    holding.give();
    done.wait();
    return work.commit() == Level::Benign ? 0 : 3;
  });
  holding.wait();
  TB.clear();
  TB.BatchNo = 9000;
  company.setBusyTimeout(300);
  EXPECT_EQ(Access_TBatch.TryInsert(), Level::Notify);   // waits for the holder, then gives up
  EXPECT_EQ(db::errorCode(), db::FileLocked);
  done.give();
  EXPECT_EQ(exitCode(other), 0);
  EXPECT_EQ(Access_TBatch.TryInsert(), Level::Notify);   // held: the mark is there
  EXPECT_EQ(db::errorCode(), db::DuplicateKey);
  EXPECT_EQ(Access_TBatch.Records(), 1);
}

TEST_F(ServerTest, DeadlocksAndALostConnectionAreReportedAndNothingIsHalfWritten) {
  Signal first, second, done;
  pid_t other = spawn([&] {
    if (work.begin(5, {Access_TVendor}) != Level::Benign || fetchVendor(2) != Level::Benign) return 1;
    first.give();
    second.wait();
    Level l = fetchVendor(1);   // this station's row: one of the two waits is a deadlock
    int code = db::errorCode();
    work.rollback();
    done.give();
    return l == Level::Benign || code == db::FileLocked ? 0 : 4;
  });
  ASSERT_EQ(work.begin(5, {Access_TVendor}), Level::Benign);
  ASSERT_EQ(fetchVendor(1), Level::Benign);
  first.wait();
  second.give();
  Level l = fetchVendor(2);
  int code = db::errorCode();
  if (l == Level::Benign) {
    TV.VendorName = "After the deadlock";
    EXPECT_EQ(Access_TVendor.TryUpdate(), Level::Benign);
    EXPECT_EQ(work.commit(), Level::Benign);
  } else {
    EXPECT_EQ(code, db::FileLocked);
    EXPECT_EQ(work.commit(), Level::Notify);
  }
  done.wait();
  EXPECT_EQ(exitCode(other), 0);

  // The server ends this station's connection in the middle of a transaction.
  ASSERT_EQ(work.begin(5, {Access_TVendor}), Level::Benign);
  ASSERT_EQ(fetchVendor(1), Level::Benign);
  TV.VendorName = "Never half-written";
  ASSERT_EQ(Access_TVendor.TryUpdate(), Level::Benign);
  pid_t killer = spawn([&] {
    return execSql(*db::Database::current(), "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE "
                                             "application_name='twk " + company.path() +
                                                 "' AND state LIKE 'idle in transaction%'") == 0
               ? 0
               : 1;
  });
  ASSERT_EQ(exitCode(killer), 0);
  TV.VendorName = "Second change";
  EXPECT_EQ(Access_TVendor.TryUpdate(), Level::Notify);
  EXPECT_EQ(db::errorCode(), db::DriverError);
  EXPECT_NE(db::driverErrorText().find("connection"), std::string::npos) << db::driverErrorText();
  EXPECT_EQ(work.commit(), Level::Notify);
  // The next operation connects again; the record is as it was before the transaction.
  ASSERT_EQ(fetchVendor(1), Level::Benign) << db::driverErrorText();
  EXPECT_NE(TV.VendorName.str(), "Never half-written");
  EXPECT_NE(TV.VendorName.str(), "Second change");
}

namespace {

// A test's new company on the tests' server takes an earlier test's company once that test is over
// (its folder gone): it holds none of the earlier rows, and its numbers start again; a company whose
// folder is still there is never taken.
TEST_F(DbTest, ANewTestCompanyTakesAnEarlierOneEmptiedOnlyWhenThatOnesTestIsOver) {
  if (!company.isServer()) GTEST_SKIP() << "needs a server company (TWK_TEST_SERVER)";
  db::reuseTestCompanies(true);
  struct Off {
    ~Off() { db::reuseTestCompanies(false); }
  } off;
  auto folderWith = [](const char* name) {
    const std::string f = std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(::getpid()));
    std::filesystem::create_directories(f);
    return f;
  };
  auto vendorCount = [] { return Access_TVendor.Records(); };
  const std::string first = folderWith("twk-reuse-a"), kept = folderWith("twk-reuse-b"), next = folderWith("twk-reuse-c");
  std::string firstSchema;
  for (const std::string& f : {first, kept}) {
    db::Database d;
    ASSERT_EQ(d.Open(f + "/company.db"), Level::Benign) << db::driverErrorText();
    db::Database::setCurrent(&d);
    for (uint32_t id : {1u, 2u, 3u}) {
      TV.clear();
      ASSERT_EQ(Access_TVendor.PrimeAutoInc(), Level::Benign);
      TV.VendorName = "Earlier " + std::to_string(id);
      ASSERT_EQ(Access_TVendor.Insert(), Level::Benign);
    }
    if (f == first) firstSchema = d.path();
    Access_TVendor.Close();
    db::Database::setCurrent(&company);
  }
  std::filesystem::remove_all(first);   // the first one's test is over; the second's is not
  db::Database d;
  ASSERT_EQ(d.Open(next + "/company.db"), Level::Benign) << db::driverErrorText();
  db::Database::setCurrent(&d);
  EXPECT_EQ(vendorCount(), 0);
  TV.clear();
  ASSERT_EQ(Access_TVendor.PrimeAutoInc(), Level::Benign);
  EXPECT_EQ(TV.VendorID, 1u) << "numbers start again";
  ASSERT_EQ(Access_TVendor.Insert(), Level::Benign);
  EXPECT_EQ(TV.rowId(), 1) << "identities start again";
  Access_TVendor.Close();
  // the first company's schema was taken (it is gone under its old name); the second keeps its rows
  EXPECT_NE(execSql(d, "SELECT 1 FROM \"" + firstSchema + "\".\"" + TV.def().table + "\""), 0);
  db::Database again;
  ASSERT_EQ(again.Open(kept + "/company.db"), Level::Benign);
  db::Database::setCurrent(&again);
  EXPECT_EQ(vendorCount(), 3);
  Access_TVendor.Close();
  db::Database::setCurrent(&company);
  std::filesystem::remove_all(kept);
  std::filesystem::remove_all(next);
}

}  // namespace
