// The company database checked, copied and put back from a copy; children of a key value found.
#include <fstream>

#include "fixture.h"

namespace {

namespace fs = std::filesystem;

using DatabaseCopies = DbTest;

TEST_F(DatabaseCopies, ACopyIsCheckedAndPutInPlaceOfADamagedDatabase) {
  SKIP_ON_SERVER();
  addVendor(1, "Acme");
  addVendor(2, "Brick");
  EXPECT_EQ(company.QuickCheck(), db::Level::Benign);
  const std::string copy = dir + "/copy.db";
  ASSERT_EQ(company.Backup(copy), db::Level::Benign) << db::errorText();
  // Only the permission bits are compared, and they must be exactly read and write for the owner.
  EXPECT_EQ(fs::status(copy).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_NE(company.Backup(copy), db::Level::Benign) << "a copy is never written over a file";
  // Both access objects work on the vendor table, so each is closed before the company file under
  // them is overwritten.
  for (db::AccessBase* a : {static_cast<db::AccessBase*>(&Access_TVendor), static_cast<db::AccessBase*>(&Access_TVendorAlias)})
    a->Close();
  company.Close();

  std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(8192, 'x');
  const std::string notACopy = dir + "/short.db";
  std::ofstream(notACopy) << "x";  // reads as an empty database: holds no files
  // Neither refusal may use up the stamp: the restore that follows passes the same one and still
  // finds the 8192 bad bytes to set aside.
  EXPECT_NE(db::Database::Restore(notACopy, path, "20261212-220000"), db::Level::Benign);
  EXPECT_NE(db::Database::Restore(dir + "/missing.db", path, "20261212-220000"), db::Level::Benign);
  ASSERT_EQ(db::Database::Restore(copy, path, "20261212-220000"), db::Level::Benign) << db::errorText();
  EXPECT_EQ(fs::file_size(path + ".damaged-20261212-220000"), 8192u) << "the replaced file is kept";

  ASSERT_EQ(company.Open(path, false), db::Level::Benign) << db::errorText();
  EXPECT_EQ(company.QuickCheck(), db::Level::Benign);
  EXPECT_EQ(Access_TVendor.Records(), 2);
}

TEST_F(DatabaseCopies, ChildrenOfAKeyValueAreFound) {
  addVendor(1, "Acme");
  addVendor(2, "Brick");
  addInvoice(10, 2, "A-1", 100);
  addInvoice(11, 3, "B-1", 100);  // of a vendor that is gone
  for (uint32_t id : {1u, 2u, 3u, 4u}) {
    TV.clear();
    TV.VendorID = id;
    // The answer depends on the key value in the buffer, with no vendor fetched: 3 has an invoice
    // but no vendor row, while 1 has a vendor but no invoice.
    EXPECT_EQ(Relate_TVendor.HasChildren(), id == 2 || id == 3) << id;
  }
}

}  // namespace
