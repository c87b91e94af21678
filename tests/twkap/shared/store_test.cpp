// The whole schema in a fresh company database, and every file's record through the store and back.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <typeindex>
#include <unistd.h>

#include "db/file.h"
#include "twkap/shared/files.h"

namespace {

namespace fs = std::filesystem;

// A record buffer for any declared file, made from the declaration alone.
class AnyBuffer : public db::BufferBase {
 public:
  // The record is made by the operations in the file's declaration, so one class serves files
  // whose record types the test never names. The buffer owns that record and must release it
  // through the same operations, since only they know its type.
  explicit AnyBuffer(const db::FileDef& def) : db::BufferBase(def.name), ops_(def.ops), rec_(ops_.create()) {}
  ~AnyBuffer() { ops_.destroy(rec_); }
  void* record() override { return rec_; }
  const void* record() const override { return rec_; }
  std::type_index recordType() const override { return ops_.type; }

 private:
  // Keep ops_ declared ahead of rec_: members are initialised in declaration order, and rec_ is
  // made by calling ops_.create().
  db::RecordOps ops_;
  void* rec_;
};

// Ten to the nth, in 128 bits because a signed 64-bit integer holds only 18 full digits; the
// result fits for n up to 38.
__int128 pow10(int n) {
  __int128 v = 1;
  while (n-- > 0) v *= 10;
  return v;
}

// Sets every field to a value that uses its whole width and differs from the other fields'.
void fill(const db::FileDef& def, void* rec, int seed) {
  for (std::size_t i = 0; i < def.fields.size(); ++i) {
    const db::FieldDef& f = def.fields[i];
    for (uint32_t e = 0; e < f.count; ++e) {
      char* p = static_cast<char*>(rec) + f.offset + e * f.stride;
      // Fields are seven apart and elements one apart: with seed 8, element 2 of field 3 gets 8 +
      // 21 + 2 = 31. Byte and UShort take n as a remainder so that they cannot wrap, staying
      // within 200 to 249 and 65000 to 65499; both would turn negative if read back as signed.
      int n = seed + static_cast<int>(i * 7 + e);
      switch (f.kind) {
        case db::Kind::Byte: *reinterpret_cast<uint8_t*>(p) = uint8_t(200 + n % 50); break;
        case db::Kind::Short: *reinterpret_cast<int16_t*>(p) = int16_t(-30000 + n); break;
        case db::Kind::UShort: *reinterpret_cast<uint16_t*>(p) = uint16_t(65000 + n % 500); break;
        case db::Kind::Long: *reinterpret_cast<int32_t*>(p) = -2000000000 + n; break;
        case db::Kind::ULong: *reinterpret_cast<uint32_t*>(p) = 4000000000u + uint32_t(n); break;
        case db::Kind::Date: *reinterpret_cast<int32_t*>(p) = 80000 + n; break;
        case db::Kind::Time: *reinterpret_cast<int32_t*>(p) = 1 + 360000 * (n % 24) + n; break;
        case db::Kind::Real: *reinterpret_cast<double*>(p) = -1234.5678 - n; break;
        // Size counts digits here, and the value is at most 6 short of the largest that fits: size
        // 5 with n = 10 gives -(100000 - 1 - 3) = -99996.
        case db::Kind::Decimal: f.setDec(p, -(pow10(int(f.size)) - 1 - n % 7)); break;
        case db::Kind::String: {
          // With size 5 and n = 0, AAAAA has its first two bytes replaced by one accented letter,
          // leaving four characters, and the added z makes five characters in six bytes. A store
          // that cut text by bytes would lose the z. Sizes 1 and 2 keep plain letters.
          std::string s(f.size, char('A' + n % 26));
          if (f.size >= 3) s.replace(0, 2, "\xC3\xA9");   // a two-byte character counts as one
          s.resize(f.size + (f.size >= 3 ? 1 : 0), 'z');
          f.setText(p, s);
          break;
        }
        case db::Kind::Opaque:
          for (uint32_t b = 0; b < f.size; ++b) p[b] = char(b % 3 == 0 ? 0 : b % 3 == 1 ? ' ' : 0xFF - (n + b) % 200);
          p[f.size - 1] = 0;  // a stretch ending in a zero byte keeps its length
          break;
      }
    }
  }
}

// Copies one field's value between two records of the same file.
void copyField(const db::FieldDef& f, const void* from, void* to) {
  const char* src = static_cast<const char*>(from) + f.offset;
  char* dst = static_cast<char*>(to) + f.offset;
  for (uint32_t e = 0; e < f.count; ++e, src += f.stride, dst += f.stride) {
    // Text and decimals go through the field's own accessors, so the copy does not depend on how
    // they are laid out; the other kinds are copied as raw bytes, element by element.
    if (f.kind == db::Kind::String) {
      f.setText(dst, std::string(f.getText(src)));
    } else if (f.kind == db::Kind::Decimal) {
      f.setDec(dst, f.getDec(src));
    } else {
      std::memcpy(dst, src, f.kind == db::Kind::Opaque ? f.size : f.stride);
    }
  }
}

class DictStore : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { twkap::declareDictionary(); }
  void SetUp() override {
    // Process id and test name together keep tests run at the same time out of each other's
    // database.
    dir_ = fs::temp_directory_path() / ("twkap-dict-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    ASSERT_EQ(db_.Open((dir_ / "company.db").string()), db::Level::Benign) << db::errorText();
    previous_ = db::Database::current();
    db::Database::setCurrent(&db_);
  }
  void TearDown() override {
    // Undo SetUp in this order: the current database is switched back before db_ closes, and the
    // directory is removed only once its file is closed.
    db::Database::setCurrent(previous_);
    db_.Close();
    fs::remove_all(dir_);
  }
  fs::path dir_;
  db::Database db_;
  db::Database* previous_ = nullptr;
};

TEST_F(DictStore, WholeSchemaInAFreshCompany) {
  ASSERT_EQ(db_.CreateAll(), db::Level::Benign) << db::errorText() << " " << db::driverErrorText();
  for (const db::FileDef* def : db::dictionary().files()) EXPECT_TRUE(db_.fileExists(def->name)) << def->name;
}

// CreateAll is not called here, so opening and inserting must work in an empty database. An ASSERT
// that fails ends the whole test, and the files after it go unchecked.
TEST_F(DictStore, EveryRecordComesBackAsWritten) {
  for (const db::FileDef* def : db::dictionary().files()) {
    SCOPED_TRACE(def->name);
    AnyBuffer buf(*def), back(*def);
    db::AccessBase file(buf), reader(back);
    ASSERT_EQ(file.Open(), db::Level::Benign) << db::errorText();
    fill(*def, buf.record(), static_cast<int>(def->name.size()));
    ASSERT_EQ(file.Insert(), db::Level::Benign) << db::errorText() << " " << db::driverErrorText();

    // Stays -1 when no key carries the Primary flag, which the assertion below the loop reports
    // before the value is used as an index.
    int primary = -1;
    for (std::size_t k = 0; k < def->keys.size(); ++k)
      if (def->keys[k].flags & db::Primary) primary = static_cast<int>(k);
    ASSERT_GE(primary, 0);
    ASSERT_EQ(reader.Open(), db::Level::Benign);
    // Only the primary key's fields are handed to the second buffer, so whatever else matches
    // after the fetch was read from the store.
    for (const db::KeyPart& part : def->keys[primary].parts)
      copyField(def->fields[part.field], buf.record(), back.record());
    ASSERT_EQ(reader.Fetch(db::Key(std::string_view(def->keys[primary].name))), db::Level::Benign) << db::errorText();
    EXPECT_TRUE(db::sameRecord(*def, buf.record(), back.record()));
    // Opaque fields are compared byte for byte as well, so their inner zeros, blanks and closing
    // zero count whatever sameRecord takes as equal.
    for (const db::FieldDef& f : def->fields) {
      if (f.kind != db::Kind::Opaque) continue;
      EXPECT_EQ(std::memcmp(static_cast<const char*>(buf.record()) + f.offset,
                            static_cast<const char*>(back.record()) + f.offset, f.size), 0) << f.name;
    }
    fill(*def, back.record(), 1000);   // and it does see a changed record
    EXPECT_FALSE(db::sameRecord(*def, buf.record(), back.record()));
  }
}

TEST_F(DictStore, AliasesReadTheirFilesRecords) {
  twkap::APV.clear();
  twkap::APV.VendorID = 42;
  twkap::APV.VendorName = "Acme Supply";
  // Written through RemitTo() and read below as DefaultRemitTo, which shows that both reach the
  // same field.
  twkap::APV.RemitTo() = "7";
  ASSERT_EQ(twkap::Access_APVendor.Open(), db::Level::Benign);
  ASSERT_EQ(twkap::Access_APVendor.Insert(), db::Level::Benign) << db::errorText();
  ASSERT_EQ(twkap::Access_APVendorAlias.Open(), db::Level::Benign);
  twkap::APVA.clear();
  twkap::APVA.VendorID = 42;
  ASSERT_EQ(twkap::Access_APVendorAlias.Fetch(twkap::APVA.KeyVendorID), db::Level::Benign);
  EXPECT_EQ(twkap::APVA.VendorName, "Acme Supply");
  EXPECT_EQ(twkap::APVA.DefaultRemitTo, "7");
  twkap::Access_APVendorAlias.Close();
  twkap::Access_APVendor.Close();
}

TEST_F(DictStore, DeletingAPurchaseOrderTakesItsLinesAndSerials) {
  using namespace twkap;
  // Opening the relation also has to open the order and line files, which the test uses without
  // opening them itself; the serials are opened separately.
  ASSERT_EQ(Relate_POMaster.Open(), db::Level::Benign) << db::errorText();
  ASSERT_EQ(Access_PODetSer.Open(), db::Level::Benign);
  POM.clear();
  ASSERT_EQ(Access_POMaster.PrimeRecord(), db::Level::Benign);
  POM.PONumber = "PO-1";
  ASSERT_EQ(Access_POMaster.Insert(), db::Level::Benign);
  for (int line = 1; line <= 2; ++line) {
    POD.clear();
    POD.POID = POM.POID;
    POD.SequenceNo = line;
    ASSERT_EQ(Access_PODetail.PrimeAutoInc(), db::Level::Benign);
    ASSERT_EQ(Access_PODetail.Insert(), db::Level::Benign) << db::errorText();
    PODS.clear();
    // A serial is tied to its line by DetailID and carries no order id, so the delete has to go
    // through the lines to find it. Priming the line supplied that id.
    PODS.DetailID = POD.DetailID;
    ASSERT_EQ(Access_PODetSer.PrimeAutoInc(), db::Level::Benign);
    ASSERT_EQ(Access_PODetSer.Insert(), db::Level::Benign);
  }
  // Works on the order still held in POM. It is the only one on file, so both counts must fall to
  // 0.
  ASSERT_EQ(Relate_POMaster.Delete(false), db::Level::Benign) << db::errorText();
  EXPECT_EQ(Access_PODetail.Records(), 0);
  EXPECT_EQ(Access_PODetSer.Records(), 0);
  Access_PODetSer.Close();
  Relate_POMaster.Close();
}

}  // namespace
