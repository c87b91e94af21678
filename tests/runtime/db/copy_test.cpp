// A company copied from its file to a server and back keeps every row, identity, change counter,
// amount and auto-number.
#include <cstdlib>

#include "db/copy.h"
#include "db/view.h"
#include "fixture.h"

using db::Level;

TEST_F(DbTest, ACompanyCopiedToTheServerAndBackKeepsEveryRow) {
  const char* server = std::getenv("TWK_TEST_SERVER");
  if (!server || !*server) GTEST_SKIP() << "needs a server (TWK_TEST_SERVER)";
  db::Database file, onServer, back;
  ASSERT_EQ(file.OpenFile(dir + "/source.db"), Level::Benign);
  db::Database::setCurrent(&file);
  for (uint32_t id = 1; id <= 2500; ++id) {
    TV.clear();
    // Every seventh name starts with a non-ASCII letter, so the copies must keep both its bytes
    // and its case-blind place in the name key.
    TV.VendorName = id % 7 ? "Vendor " + std::to_string(id) : "École " + std::to_string(id);
    // Amounts take both signs: id 495 gives raw -5 and id 496 gives 96.
    TV.Balance = rt::Dec<11, 2>::fromRaw(int64_t(id) * 101 - 50000);
    // The zero bytes between the values would cut the field short if it were copied as text ending
    // at a zero.
    TV.Reserved = {1, 0, 2, 0, 3, 0, 4, 0};
    ASSERT_EQ(Access_TVendor.PrimeAutoInc(), Level::Benign);
    ASSERT_EQ(Access_TVendor.Insert(), Level::Benign);
    if (id % 3 == 0) {
      ASSERT_EQ(Access_TVendor.Update(), Level::Benign);  // counters above zero
    }
  }
  TV.clear();
  TV.VendorID = 2500;
  ASSERT_EQ(Access_TVendor.Fetch(TV.KeyVendorID), Level::Benign);
  ASSERT_EQ(Access_TVendor.Delete(), Level::Benign);   // its number is never handed out again

  std::string schema = "copy_" + std::to_string(::getpid());
  ASSERT_EQ(onServer.OpenServer(server, schema), Level::Benign) << db::driverErrorText();
  long last = 0;
  ASSERT_EQ(db::copyCompany(file, onServer, [&](const std::string&, long done, long total) {
              EXPECT_GE(done, last);
              EXPECT_LE(done, total);
              last = done;
            }),
            0)
      << db::driverErrorText();
  EXPECT_EQ(last, 2499);
  // A second copy into a company that holds records is refused.
  EXPECT_NE(db::copyCompany(file, onServer), 0);

  ASSERT_EQ(back.OpenFile(dir + "/back.db"), Level::Benign);
  ASSERT_EQ(db::copyCompany(onServer, back), 0) << db::driverErrorText();
  // The file in back was filled from the server, so a value lost on either leg shows in it.
  for (db::Database* d : {&onServer, &back}) {
    db::Database::setCurrent(d);
    EXPECT_EQ(Access_TVendor.Records(), 2499);
    TV.clear();
    TV.VendorName = "ÉCOLE 7";
    ASSERT_EQ(Access_TVendor.Fetch(TV.KeyVendorName), Level::Benign);
    EXPECT_EQ(TV.VendorID, 7u);
    TV.clear();
    TV.VendorID = 9;
    ASSERT_EQ(Access_TVendor.Fetch(TV.KeyVendorID), Level::Benign);
    // 9 is a multiple of 3, so its row was updated once after the insert.
    EXPECT_EQ(TV.revision(), 1);
    EXPECT_TRUE(TV.Balance.raw() == 9 * 101 - 50000);
    EXPECT_EQ(TV.Reserved[4], 3);
    ASSERT_EQ(Access_TVendor.PrimeRecord(), Level::Benign);
    // The highest id left is 2499, so counting on from the rows would give 2500; 2501 means that
    // the counter itself was copied.
    EXPECT_EQ(TV.VendorID, 2501u);
    ASSERT_EQ(Access_TVendor.Insert(), Level::Benign);
  }
  // The databases opened here end with the test, so the current one must not stay on them.
  db::Database::setCurrent(&company);
  execSql(onServer, "DROP SCHEMA " + schema + " CASCADE");
}
