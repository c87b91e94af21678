/*
 * Exercises the database layer from the declaration of files to several processes writing one
 * company. A typical test sets key fields in a record buffer, calls the access object bound to it,
 * then checks the returned level, the error code left behind and the buffer that the call filled.
 * Buffers and access objects are globals that work on the current database, so a buffer is cleared
 * before a new key is set, and a test that switches databases has to switch back. Other
 * workstations are played by a second connection to the same path or by a forked child, and the
 * company is closed before each fork.
 */
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <fstream>
#include <functional>

#include "db/merge.h"
#include "db/store.h"
#include "fixture.h"

using db::Level;

namespace {

// The id comes in by reference because each read refills the buffer it lives in; a copy would push
// the same number every time. The caller chooses the key, range or file order first. Any level but
// Benign ends the loop, so a failed read looks like the end of the records.
std::vector<uint32_t> readAll(db::AccessBase& a, bool backwards, const uint32_t& idField) {
  std::vector<uint32_t> ids;
  while ((backwards ? a.Previous() : a.Next()) == Level::Benign) ids.push_back(idField);
  return ids;
}

}  // namespace

// ---- declarations -------------------------------------------------------------------------------

TEST(Dictionary, RejectsBadDeclarations) {
  // The fields are chosen for what a key can take: an integer, a floating-point number, a byte
  // block and an array whose elements can be named one by one.
  struct R {
    uint32_t Id = 0;
    double Real = 0;
    std::array<uint8_t, 4> Blob{};
    std::array<int32_t, 3> Arr{};
  };
  // Each call builds a new declaration, so a key refused in one case leaves nothing behind for the
  // next.
  auto base = [] {
    return db::FileDecl<R>("Bad", "BAD").field("Id", &R::Id).field("Real", &R::Real).field("Blob", &R::Blob).field(
        "Arr", &R::Arr);
  };
  EXPECT_THROW(base().key("K", {"Nope"}), std::invalid_argument);
  EXPECT_THROW(base().key("K", {"Blob"}), std::invalid_argument);
  // An array element is named by a number after an underscore. Arr has three elements, so Arr_4
  // names nothing, while Arr_2 is accepted below.
  EXPECT_THROW(base().key("K", {"Arr_4"}), std::invalid_argument);
  EXPECT_THROW(base().key("K", {}), std::invalid_argument);
  // The key itself is valid here; the refusal comes from numbering it, since its only component is
  // a double.
  EXPECT_THROW(base().key("K", {"Real"}).autoNumber("K"), std::invalid_argument);
  EXPECT_THROW(base().autoNumber("Missing"), std::invalid_argument);
  // The minus in front belongs to the key syntax and not to the field's name, so Id is still
  // found.
  EXPECT_NO_THROW(base().key("K", {"Arr_2", "-Id"}));
  declareTestFiles();
  // The test files must be declared before this line, because the refusal depends on TVendor being
  // in the dictionary already.
  EXPECT_THROW(db::dictionary().add(db::FileDecl<R>("TVendor", "X")), std::invalid_argument);
  EXPECT_THROW(db::dictionary().relate({"TBatch", "KeyBatchNo", "TLine", "NoKey", db::OnDelete::Cascade}),
               std::invalid_argument);
  // An alias is a second declaration over the same table, told apart by its own prefix.
  EXPECT_EQ(db::dictionary().get("TVendorAlias").table, "TVendor");
  EXPECT_EQ(db::dictionary().get("TVendorAlias").prefix, "TVA");
}

TEST_F(DbTest, EveryFieldKindIsStoredAndReadBackExactly) {
  TV.clear();
  // This is above 2147483647, the largest signed 32-bit number, so an id that passes through a
  // signed int on its way would come back negative.
  TV.VendorID = 4000000000u;
  // The two trailing spaces are not kept: the name is expected back without them.
  TV.VendorName = "Ünïcode Supply  ";
  TV.Type = "S";
  TV.Balance = rt::Dec<11, 2>::fromRaw(-123456789);
  TV.Created = 80000;
  TV.Address = {rt::String<40>("1 Main St"), rt::String<40>(""), rt::String<40>("Springfield")};
  TV.Reserved = {0, 1, 2, 0xff, 0, 0, 7, 0};
  // One eighth is exact in binary, so the value read back can be compared without a tolerance.
  TV.Rate = 0.125;
  ASSERT_EQ(Access_TVendor.Insert(), Level::Benign);
  // Only the record part of the buffer is copied, and it must be taken before the clear below,
  // which empties the buffer that the fetch then fills.
  VendorRec expected = TV;
  TV.clear();
  TV.VendorID = 4000000000u;
  ASSERT_EQ(Access_TVendor.Fetch(TV.KeyVendorID), Level::Benign);
  EXPECT_TRUE(TV.sameAs(expected));
  EXPECT_EQ(TV.VendorName.str(), "Ünïcode Supply");
  EXPECT_EQ(TV.Address[2].str(), "Springfield");
  EXPECT_EQ(TV.Reserved[3], 0xff);

  // Wide decimals keep sign and order.
  for (auto raw : {(__int128)-5, (__int128)0, (__int128)7, rt::pow10(24) - 1, -(rt::pow10(24) - 1)}) {
    TI.clear();
    TI.InvoiceID = 1;
    // 10 to the 24th less one has 24 digits, far more than the 19 of a 64-bit integer, so a store
    // that narrowed the raw value would lose it.
    TI.Wide = rt::Dec<25, 4>::fromRaw(raw);
    ASSERT_EQ(Access_TInvoice.Insert(), Level::Benign);
    TI.clear();
    TI.InvoiceID = 1;
    ASSERT_EQ(Access_TInvoice.Fetch(TI.KeyInvoiceID), Level::Benign);
    EXPECT_TRUE(TI.Wide.raw() == raw);
    // The row goes at the end of each round so that id 1 is free for the next value.
    ASSERT_EQ(Access_TInvoice.Delete(), Level::Benign);
  }

  // A wide decimal damaged outside the program reads as zero instead of overflowing.
  TI.clear();
  TI.InvoiceID = 2;
  TI.Wide = 5;
  ASSERT_EQ(Access_TInvoice.Insert(), Level::Benign);
  for (const char* damaged : {"1~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~", "0~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~",
                              "1-0000000000000000000000000000000000005"}) {
    // Plain SQL puts the text in the column past the layer's own encoding. The row held 5 before,
    // so a zero read afterwards comes from the replaced text.
    ASSERT_EQ(execSql(company, std::string("UPDATE \"TInvoice\" SET \"Wide\"='") + damaged + "'"), 0);
    TI.clear();
    TI.InvoiceID = 2;
    // A bad value in one field does not fail the record: the fetch still succeeds.
    ASSERT_EQ(Access_TInvoice.Fetch(TI.KeyInvoiceID), Level::Benign);
    EXPECT_TRUE(TI.Wide.isZero()) << damaged;
  }
}

// ---- file manager -------------------------------------------------------------------------------

TEST_F(DbTest, FetchInsertUpdateDeleteAndTheirErrors) {
  addVendor(1, "Acme");
  addVendor(2, "Zenith");
  EXPECT_EQ(Access_TVendor.Records(), 2);

  TV.clear();
  TV.VendorID = 9;
  // The Try form leaves the code and text for the caller but adds nothing to reports; the plain
  // Fetch of the same missing id below adds one entry.
  EXPECT_EQ(Access_TVendor.TryFetch(TV.KeyVendorID), Level::Notify);
  EXPECT_EQ(db::errorCode(), db::RecordNotFound);
  EXPECT_EQ(db::errorText(), "Record Not Found");
  EXPECT_TRUE(reports.empty());
  // A key can also be given by its name, and the id 9 is still in the buffer from the failed
  // fetch.
  EXPECT_EQ(Access_TVendor.Fetch("KeyVendorID"), Level::Notify);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].code, db::RecordNotFound);
  EXPECT_EQ(reports[0].file, "TVendor");

  TV.clear();
  // Clearing the buffer also drops the identity of the row it held, so there is no row to update.
  EXPECT_EQ(Access_TVendor.TryUpdate(), Level::Notify);   // no current record
  EXPECT_EQ(db::errorCode(), db::RecordNotAvailable);

  TV.VendorID = 1;
  TV.VendorName = "Other";
  EXPECT_EQ(Access_TVendor.TryInsert(), Level::Notify);
  EXPECT_EQ(db::errorCode(), db::DuplicateKey);

  TV.clear();
  TV.VendorID = 2;
  ASSERT_EQ(Access_TVendor.Fetch(TV.KeyVendorID), Level::Benign);
  TV.VendorName = "Zenith Steel";
  ASSERT_EQ(Access_TVendor.Update(), Level::Benign);
  // No fetch is needed between the two: the update has to leave the buffer with the row's new
  // change counter, or this delete would be refused as a change by another station.
  ASSERT_EQ(Access_TVendor.Delete(), Level::Benign);
  EXPECT_EQ(Access_TVendor.Records(), 1);
  EXPECT_EQ(Access_TVendor.TryFetch(TV.KeyVendorID), Level::Notify);
  // An unknown key name is a mistake in the program, so it throws where a missing record returns a
  // level.
  EXPECT_THROW(Access_TVendor.Fetch("NoSuchKey"), std::invalid_argument);
}

// An update that leaves the key values as stored skips the indexes; one that changes them (even by
// case only in a case-blind key) must still reach them.
TEST_F(DbTest, UpdatesKeepEveryKeyInStepWithTheRow) {
  addVendor(7, "acme");
  struct Case { const char* name; long long balance; };
  // The steps build on each other: the second changes the case of the name alone, the third moves
  // the entry to another place in the key, and the last changes just the balance, from 500 to -20.
  for (const Case& c : {Case{"acme", 500}, Case{"ACME", 500}, Case{"Zenith", 500}, Case{"Zenith", -20}}) {
    TV.clear();
    TV.VendorID = 7;
    ASSERT_EQ(Access_TVendor.Fetch(TV.KeyVendorID), Level::Benign);
    TV.VendorName = c.name;
    TV.Balance = rt::Dec<11, 2>::fromRaw(c.balance);
    ASSERT_EQ(Access_TVendor.Update(), Level::Benign) << c.name;
    // After the clear, the id and balance checked below can only come from the row that the name
    // key leads to.
    TV.clear();
    TV.VendorName = c.name;
    ASSERT_EQ(Access_TVendor.Fetch(TV.KeyVendorName), Level::Benign) << c.name;
    EXPECT_EQ(TV.VendorID, 7u);
    EXPECT_EQ(TV.VendorName.str(), c.name);   // a change of case is written
    EXPECT_TRUE(TV.Balance.raw() == c.balance) << c.name;
  }
  TV.clear();
  TV.VendorName = "acme";
  // Set reads the whole key from its start and ignores the name in the buffer, so an entry left
  // under an old name would show up as a second 7.
  ASSERT_EQ(Access_TVendor.Set(TV.KeyVendorName), Level::Benign);
  std::vector<uint32_t> names;
  while (Access_TVendor.TryNext() == Level::Benign) names.push_back(TV.VendorID);
  EXPECT_EQ(names, std::vector<uint32_t>{7u});   // one index entry, under the new name
  EXPECT_EQ(company.QuickCheck(), Level::Benign);
}

TEST_F(DbTest, ChangeByAnotherStationIsDetectedNotOverwritten) {
  addVendor(5, "Acme");
  // Same station, two buffers (the alias) — and a second connection, as another workstation.
  TV.clear();
  TV.VendorID = 5;
  ASSERT_EQ(Access_TVendor.Fetch(TV.KeyVendorID), Level::Benign);
  db::Database other;
  // The second connection has its own view of the company, and the access object below is tied to
  // it explicitly instead of following the current database.
  ASSERT_EQ(other.Open(path), Level::Benign);
  db::Buffer<VendorRec> theirs{"TVendor"};
  db::Access<VendorRec> theirAccess{theirs, &other};
  theirs.VendorID = 5;
  ASSERT_EQ(theirAccess.Fetch(theirs.KeyVendorID), Level::Benign);
  theirs.VendorName = "Acme (theirs)";
  ASSERT_EQ(theirAccess.Update(), Level::Benign);

  TV.VendorName = "Acme (mine)";
  // The buffer still carries the change counter from before the other station's update, which
  // moved the stored one on. The mismatch refuses the write, and the row keeps the other name.
  EXPECT_EQ(Access_TVendor.Update(), Level::Notify);
  EXPECT_EQ(db::errorCode(), db::RecordChanged);
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back().code, db::RecordChanged);
  // A delete makes the same comparison, so a row cannot be removed on the strength of an outdated
  // reading.
  EXPECT_EQ(Access_TVendor.TryDelete(), Level::Notify);
  EXPECT_EQ(db::errorCode(), db::RecordChanged);
  // Reading the row again by its position brings in the new counter, but it also overwrites the
  // edit in the buffer, which is why the name is set once more below.
  ASSERT_EQ(Access_TVendor.Reget(Access_TVendor.position()), Level::Benign);
  EXPECT_EQ(TV.VendorName.str(), "Acme (theirs)");
  TV.VendorName = "Acme (mine)";
  EXPECT_EQ(Access_TVendor.Update(), Level::Benign);   // re-read first, then the change goes in
}

TEST_F(DbTest, BuffersClearCopyCompareAndAliasesAreIndependent) {
  addVendor(1, "Acme");
  addVendor(2, "Zenith");
  TV.clear();
  TV.VendorID = 1;
  ASSERT_EQ(Access_TVendor.Fetch(TV.KeyVendorID), Level::Benign);
  // The alias has a buffer of its own, so fetching vendor 2 through it leaves vendor 1 in TV.
  TVA.VendorID = 2;
  ASSERT_EQ(Access_TVendorAlias.Fetch(TVA.KeyVendorID), Level::Benign);
  EXPECT_EQ(TV.VendorName.str(), "Acme");
  EXPECT_EQ(TVA.VendorName.str(), "Zenith");
  EXPECT_FALSE(TV.sameAs(TVA));
  db::Buffer<VendorRec> copy{"TVendor"};
  // Assigning one buffer to another brings the row identity along with the fields, so both now
  // refer to the same stored row.
  copy = TV;
  EXPECT_TRUE(copy.sameAs(TV));
  EXPECT_EQ(copy.rowId(), TV.rowId());
  copy.clear();
  // Identity 0 means that the buffer holds no stored row.
  EXPECT_EQ(copy.rowId(), 0);
  EXPECT_TRUE(copy.VendorName.empty());
}

// What one station changed, laid over the row as another station left it: field by field, array
// element by element; a field changed at both to different values refuses the whole merge.
TEST_F(DbTest, AMergeKeepsBothStationsChangesAndRefusesAClash) {
  // This is the common starting point of both stations. The merge needs it to tell a field that
  // was changed from one that merely differs.
  VendorRec opened;
  opened.VendorID = 1;
  opened.VendorName = "Acme";
  opened.Balance = rt::Decimal(10);
  opened.Address = {rt::String<40>("1 Main St"), rt::String<40>(""), rt::String<40>("Springfield")};
  opened.Rate = 1.5;
  struct Case {
    const char* what;
    // One function makes the edit of this station and the other that of the station which saved
    // first; holds then looks at the merged row.
    std::function<void(VendorRec&)> here, there;
    bool merges;
    std::function<bool(const VendorRec&)> holds;
  } cases[] = {
      {"nothing changed here", [](VendorRec&) {}, [](VendorRec& r) { r.VendorName = "Acme Two"; }, true,
       [](const VendorRec& r) { return r.VendorName.str() == "Acme Two"; }},
      {"different fields", [](VendorRec& r) { r.Rate = 2.5; }, [](VendorRec& r) { r.Balance = rt::Decimal(20); }, true,
       [](const VendorRec& r) { return r.Rate == 2.5 && r.Balance.value() == rt::Decimal(20); }},
      {"different elements of one array", [](VendorRec& r) { r.Address[0] = "2 Elm St"; },
       [](VendorRec& r) { r.Address[2] = "Shelbyville"; }, true,
       [](const VendorRec& r) { return r.Address[0].str() == "2 Elm St" && r.Address[2].str() == "Shelbyville"; }},
      {"one field to one value", [](VendorRec& r) { r.Type = "S"; }, [](VendorRec& r) { r.Type = "S"; }, true,
       [](const VendorRec& r) { return r.Type.str() == "S"; }},
      {"one field to two values", [](VendorRec& r) { r.VendorName = "Mine"; r.Rate = 3; },
       [](VendorRec& r) { r.VendorName = "Theirs"; }, false,
       [](const VendorRec& r) { return r.VendorName.str() == "Theirs" && r.Rate == 1.5; }},
  };
  for (const auto& c : cases) {
    // Both copies start from the opened record, so each differs from it only by its own station's
    // edit.
    VendorRec edited = opened, stored = opened;
    c.here(edited);
    c.there(stored);
    // The result is written into stored. In the last case the name clashes, and the change of Rate
    // to 3, which clashes with nothing, must stay out too: stored keeps 1.5.
    EXPECT_EQ(db::mergeRecord(TV.def(), &stored, &opened, &edited), c.merges) << c.what;
    EXPECT_TRUE(c.holds(stored)) << c.what;
  }
}

// ---- keyed reading ------------------------------------------------------------------------------

TEST_F(DbTest, KeyOrderBothWaysFromStartEndAndAValue) {
  // 37 and 60 have no common factor, so the names are V100 to V159, each used once but out of step
  // with the ids: 1 gets V137 and 2 gets V114. Reading by the wrong key would therefore give
  // another order.
  for (uint32_t i = 1; i <= 60; ++i) addVendor(i, "V" + std::to_string(100 + (i * 37) % 60));
  Access_TVendor.Set(TV.KeyVendorID);
  auto fwd = readAll(Access_TVendor, false, TV.VendorID);
  ASSERT_EQ(fwd.size(), 60u);
  for (uint32_t i = 0; i < 60; ++i) EXPECT_EQ(fwd[i], i + 1);
  // Running off the end leaves this code, which is how a caller can tell the end of the records
  // from another failure.
  EXPECT_EQ(db::errorCode(), db::RecordNotAvailable);
  // The forward read is used up, so the key is set again; the first Previous after a Set starts at
  // the last record.
  Access_TVendor.Set(TV.KeyVendorID);
  auto back = readAll(Access_TVendor, true, TV.VendorID);
  ASSERT_EQ(back.size(), 60u);
  EXPECT_EQ(back.front(), 60u);
  EXPECT_EQ(back.back(), 1u);

  // From a value, then turning round.
  TV.clear();
  TV.VendorID = 30;
  // The position lies just before the value, so the first Next returns 30 itself.
  Access_TVendor.SetFrom(TV.KeyVendorID);
  ASSERT_EQ(Access_TVendor.Next(), Level::Benign);
  EXPECT_EQ(TV.VendorID, 30u);
  ASSERT_EQ(Access_TVendor.Next(), Level::Benign);
  EXPECT_EQ(TV.VendorID, 31u);
  // After 31 has been read the position is on it, so turning round gives 30 and does not repeat
  // 31.
  ASSERT_EQ(Access_TVendor.Previous(), Level::Benign);
  EXPECT_EQ(TV.VendorID, 30u);
  // 1000 lies past the last id, 60. There is nothing ahead, but the position still counts, and
  // going back from it finds the last record.
  TV.VendorID = 1000;
  Access_TVendor.SetFrom(TV.KeyVendorID);
  EXPECT_EQ(Access_TVendor.Next(), Level::Notify);
  ASSERT_EQ(Access_TVendor.Previous(), Level::Benign);
  EXPECT_EQ(TV.VendorID, 60u);

  // Stored order.
  Access_TVendor.SetFile();
  // The vendors were added in id order, so reading without a key matches the read by id.
  EXPECT_EQ(readAll(Access_TVendor, false, TV.VendorID), fwd);
}

TEST_F(DbTest, NoCaseOptionalKeyLeavesOutBlanksAndIgnoresCase) {
  addVendor(1, "beta");
  addVendor(2, "");
  addVendor(3, "Alpha");
  addVendor(4, "BETA");
  addVendor(5, "gamma");
  Access_TVendor.Set(TV.KeyVendorName);
  // Vendor 2 is missing because its name is blank. 1 and 4 are equal once case is ignored, and
  // come in the order they were added.
  EXPECT_EQ(readAll(Access_TVendor, false, TV.VendorID), (std::vector<uint32_t>{3, 1, 4, 5}));
  TV.clear();
  TV.VendorName = "BE";
  // BE sorts before beta in either case and after Alpha. It is a starting point and not a filter,
  // so gamma follows as well.
  Access_TVendor.SetFrom(TV.KeyVendorName);
  EXPECT_EQ(readAll(Access_TVendor, false, TV.VendorID), (std::vector<uint32_t>{1, 4, 5}));
  TV.clear();
  TV.VendorName = "GAMMA";
  EXPECT_EQ(Access_TVendor.Fetch(TV.KeyVendorName), Level::Benign);
  EXPECT_EQ(TV.VendorID, 5u);
  TV.clear();   // a blank value is not in the key
  EXPECT_EQ(Access_TVendor.TryFetch(TV.KeyVendorName), Level::Notify);
}

TEST_F(DbTest, TwoComponentAndDescendingKeysAndRanges) {
  addInvoice(1, 10, "A-1", 100);
  addInvoice(2, 10, "A-2", 300);
  addInvoice(3, 10, "A-3", 200);
  addInvoice(4, 20, "B-1", 150);
  addInvoice(5, 5, "C-1", 999);
  addInvoice(6, 10, "A-4", 300);
  TI.clear();
  TI.VendorID = 10;
  // The 1 is the number of leading key components held fixed: vendor 10 stays, while the dates run
  // freely from the latest to the earliest.
  Access_TInvoice.SetRange(TI.KeyVendorDateDown, 1);
  std::vector<std::pair<uint32_t, int32_t>> got;
  while (Access_TInvoice.Next() == Level::Benign) got.emplace_back(TI.InvoiceID, TI.InvDate);
  // Invoices 2 and 6 share the date 300, and the lower id comes first. Reading backwards below
  // must give the exact mirror, 1, 3, 6, 2, with the tie reversed too.
  EXPECT_EQ(got, (std::vector<std::pair<uint32_t, int32_t>>{{2, 300}, {6, 300}, {3, 200}, {1, 100}}));
  TI.clear();
  TI.VendorID = 10;
  Access_TInvoice.SetRange(TI.KeyVendorDateDown, 1);
  EXPECT_EQ(readAll(Access_TInvoice, true, TI.InvoiceID), (std::vector<uint32_t>{1, 3, 6, 2}));

  // Mixed directions from a position: vendor 10 at date 250 and on, then the other vendors.
  TI.clear();
  TI.VendorID = 10;
  TI.InvDate = 250;
  Access_TInvoice.SetFrom(TI.KeyVendorDateDown);
  // Dates go down within a vendor, so what follows 250 is 200 and then 100, invoices 3 and 1. No
  // range is set, and the read goes on into vendor 20.
  EXPECT_EQ(readAll(Access_TInvoice, false, TI.InvoiceID), (std::vector<uint32_t>{3, 1, 4}));
  // Reading has overwritten the buffer with other invoices, so the start values have to be put
  // back before the key is set again.
  TI.VendorID = 10;
  TI.InvDate = 250;
  Access_TInvoice.SetFrom(TI.KeyVendorDateDown);
  // Going back from 250 meets the two invoices dated 300, then vendor 5, whose date of 999 plays
  // no part because the vendor is compared first.
  EXPECT_EQ(readAll(Access_TInvoice, true, TI.InvoiceID), (std::vector<uint32_t>{6, 2, 5}));

  // Both components fixed; a range that matches nothing.
  TI.clear();
  TI.VendorID = 10;
  TI.InvoiceNo = "A-3";
  Access_TInvoice.SetRange(TI.KeyVendorInvoice, 2);
  EXPECT_EQ(readAll(Access_TInvoice, false, TI.InvoiceID), (std::vector<uint32_t>{3}));
  TI.VendorID = 7;
  // Only the vendor counts here; the invoice number left in the buffer is not looked at. Vendor 7
  // has no invoices, so the first Next already fails.
  Access_TInvoice.SetRange(TI.KeyVendorInvoice, 1);
  EXPECT_EQ(Access_TInvoice.Next(), Level::Notify);
}

TEST_F(DbTest, ReadingSeesWritesMadeDuringTheLoop) {
  for (uint32_t i = 1; i <= 40; ++i) addVendor(i, "V");
  Access_TVendor.Set(TV.KeyVendorID);
  std::vector<uint32_t> seen;
  while (Access_TVendor.Next() == Level::Benign) {
    seen.push_back(TV.VendorID);
    if (TV.VendorID % 2) {  // delete the next (even) one through the alias
      TVA.VendorID = TV.VendorID + 1;
      // The delete goes through the alias so that the record and the reading position of TV stay
      // as they are.
      if (Access_TVendorAlias.TryFetch(TVA.KeyVendorID) == Level::Benign) Access_TVendorAlias.Delete();
    }
  }
  // The odd ids from 1 to 39 make 20. A loop that had fetched records ahead would still deliver
  // some of the deleted even ones.
  ASSERT_EQ(seen.size(), 20u);
  for (uint32_t v : seen) EXPECT_EQ(v % 2, 1u);
}

// The largest values per group come from one grouped read, see the open transaction's writes, and
// refuse fields that are not single integers.
TEST_F(DbTest, GroupedMaximaPerValueOfAField) {
  addInvoice(1, 7, "A", 500);
  addInvoice(2, 3, "B", 900);
  addInvoice(4'294'967'295u, 7, "C", 100);   // the largest invoice id, the earlier date
  addInvoice(5, 3, "D", 901);
  ASSERT_EQ(work.begin(company, 1), Level::Benign);
  addInvoice(6, 12, "E", 20);
  auto read = [] {
    std::vector<std::vector<int64_t>> rows;
    // The callback runs once per group, with the maxima in the order in which the fields were
    // asked for.
    const Level l = Access_TInvoice.GroupMaxima("VendorID", {"InvDate", "InvoiceID"},
                                                [&](int64_t group, const std::vector<int64_t>& m) {
                                                  rows.push_back({group, m[0], m[1]});
                                                });
    EXPECT_EQ(l, Level::Benign) << db::errorText();
    return rows;
  };
  // Each maximum is found by itself and not taken from one row: for vendor 7 the date 500 comes
  // from invoice 1, and the largest id from the invoice dated 100.
  EXPECT_EQ(read(), (std::vector<std::vector<int64_t>>{{3, 901, 5}, {7, 500, 4'294'967'295}, {12, 20, 6}}));
  ASSERT_EQ(work.rollback(), Level::Benign);
  // The rollback takes invoice 6 away, and the group of vendor 12 with it.
  EXPECT_EQ(read().size(), 2u);
  // One handler covers every refusal here, since std::invalid_argument derives from
  // std::logic_error.
  for (const char* bad : {"InvoiceNo", "Amount", "NoSuchField"})
    EXPECT_THROW(Access_TInvoice.GroupMaxima("VendorID", {bad}, [](int64_t, const std::vector<int64_t>&) {}),
                 std::logic_error)
        << bad;
  EXPECT_THROW(Access_TInvoice.GroupMaxima("InvoiceNo", {"InvDate"}, [](int64_t, const std::vector<int64_t>&) {}),
               std::logic_error);
}

// ---- auto-numbering -----------------------------------------------------------------------------

TEST_F(DbTest, AutoNumberIsReservedAtOnceAndReleasedOnCancel) {
  addVendor(7, "Seven");
  ASSERT_EQ(Access_TVendor.PrimeRecord(), Level::Benign);
  EXPECT_EQ(TV.VendorID, 8u);
  ASSERT_EQ(Access_TVendorAlias.PrimeRecord(), Level::Benign);   // a second form meanwhile
  // 8 is already reserved though no row has it yet, so the second form must get the next number
  // and not the same one.
  EXPECT_EQ(TVA.VendorID, 9u);
  // 9 went out after 8. Taking the counter back to 8 would hand out 9 a second time, so the next
  // number is 10.
  Access_TVendor.CancelAutoInc();                                 // not the last one out: stays used
  ASSERT_EQ(Access_TVendorAlias.PrimeRecord(), Level::Benign);
  EXPECT_EQ(TVA.VendorID, 10u);
  Access_TVendorAlias.CancelAutoInc();                            // the last one out: released
  ASSERT_EQ(Access_TVendorAlias.PrimeRecord(), Level::Benign);
  EXPECT_EQ(TVA.VendorID, 10u);
  TVA.VendorName = "Ten";
  ASSERT_EQ(Access_TVendorAlias.Insert(), Level::Benign);
  Access_TVendorAlias.CancelAutoInc();                            // after the insert: nothing to release
  // Had the cancel after the insert taken the counter back, this would offer 10 again, which is
  // now the id of a stored row.
  ASSERT_EQ(Access_TVendor.PrimeRecord(), Level::Benign);
  EXPECT_EQ(TV.VendorID, 11u);

  // Numbered per value of the leading components.
  for (uint32_t batch : {1u, 1u, 2u, 1u}) {
    TL.clear();
    TL.BatchNo = batch;
    // The argument must leave the batch number in the buffer as it is, because the line number is
    // counted within it. Batch 1 gets 1, 2 and 3 although batch 2 is numbered in between.
    ASSERT_EQ(Access_TLine.PrimeRecord(true), Level::Benign);
    ASSERT_EQ(Access_TLine.Insert(), Level::Benign);
  }
  TL.clear();
  TL.BatchNo = 1;
  Access_TLine.SetRange(TL.KeyBatchLine, 1);
  std::vector<uint16_t> lines;
  while (Access_TLine.Next() == Level::Benign) lines.push_back(TL.LineNo);
  EXPECT_EQ(lines, (std::vector<uint16_t>{1, 2, 3}));
}

TEST_F(DbTest, AutoNumberRefusesToWrapPastTheFieldsRange) {
  TL.clear();
  TL.BatchNo = 5;
  TL.LineNo = 65535;  // the last number a line number holds
  // The number is set by hand and stored without priming, which brings batch 5 to the end of its
  // range in one step.
  ASSERT_EQ(Access_TLine.Insert(), Level::Benign);
  TL.clear();
  TL.BatchNo = 5;
  EXPECT_NE(Access_TLine.TryPrimeAutoInc(), Level::Benign);
  EXPECT_EQ(db::errorCode(), db::DuplicateKey);
  EXPECT_EQ(TL.LineNo, 0u) << "no wrapped number is handed out";
  TL.BatchNo = 6;  // another batch still numbers from 1
  ASSERT_EQ(Access_TLine.TryPrimeAutoInc(), Level::Benign);
  EXPECT_EQ(TL.LineNo, 1u);
}

// ---- relations ----------------------------------------------------------------------------------

TEST_F(DbTest, CascadeDeletesChildrenAndRestrictRefuses) {
  ASSERT_EQ(Relate_TBatch.Open(), Level::Benign);
  for (uint32_t b : {1u, 2u}) {
    TB.clear();
    TB.BatchNo = b;
    ASSERT_EQ(Access_TBatch.Insert(), Level::Benign);
    for (int i = 0; i < 3; ++i) {
      TL.clear();
      TL.BatchNo = b;
      ASSERT_EQ(Access_TLine.PrimeRecord(true), Level::Benign);
      ASSERT_EQ(Access_TLine.Insert(), Level::Benign);
    }
  }
  TB.clear();
  TB.BatchNo = 1;
  ASSERT_EQ(Access_TBatch.Fetch(TB.KeyBatchNo), Level::Benign);
  // The batch must have been fetched, since the relation deletes the row now in the buffer, along
  // with the lines that share its batch number.
  ASSERT_EQ(Relate_TBatch.Delete(), Level::Benign);
  EXPECT_EQ(Access_TBatch.Records(), 1);
  // The three lines left belong to batch 2.
  EXPECT_EQ(Access_TLine.Records(), 3);

  addVendor(10, "Has invoices");
  addInvoice(1, 10, "X", 1);
  ASSERT_EQ(Relate_TVendor.Open(), Level::Benign);
  TV.clear();
  TV.VendorID = 10;
  ASSERT_EQ(Access_TVendor.Fetch(TV.KeyVendorID), Level::Benign);
  // This relation refuses where the one above cascades: with an invoice still there, the delete
  // returns a level and the vendor row stays.
  EXPECT_EQ(Relate_TVendor.Delete(), Level::Notify);
  EXPECT_EQ(db::errorCode(), db::RelatedRecords);
  EXPECT_EQ(Access_TVendor.Records(), 1);
  TI.clear();
  TI.InvoiceID = 1;
  ASSERT_EQ(Access_TInvoice.Fetch(TI.KeyInvoiceID), Level::Benign);
  ASSERT_EQ(Access_TInvoice.Delete(), Level::Benign);
  // The vendor is not fetched again: the refused delete has to leave its buffer still holding the
  // current row.
  EXPECT_EQ(Relate_TVendor.Delete(), Level::Benign);
  EXPECT_EQ(Access_TVendor.Records(), 0);
}

// ---- transactions -------------------------------------------------------------------------------

TEST_F(DbTest, TransactionsCommitRollBackAndRefuseToCommitAfterAFailedWrite) {
  ASSERT_EQ(work.begin(1, {Access_TVendor, Access_TInvoice}), Level::Benign);
  addVendor(1, "Kept");
  EXPECT_EQ(work.commit(), Level::Benign);

  ASSERT_EQ(work.begin(1, {Access_TVendor}), Level::Benign);
  addVendor(2, "Dropped");
  EXPECT_EQ(work.rollback(), Level::Benign);
  EXPECT_EQ(Access_TVendor.Records(), 1);

  {  // a duplicate key can be answered by the caller and does not spoil the transaction
    db::Transaction tx(1, {Access_TVendor});
    ASSERT_EQ(tx.begun(), Level::Benign);
    TV.clear();
    TV.VendorID = 1;
    // Id 1 is taken, and the refusal costs only this insert: vendor 3 goes into the same
    // transaction, and the commit keeps it.
    EXPECT_EQ(Access_TVendor.TryInsert(), Level::Notify);
    addVendor(3, "Three");
    EXPECT_EQ(tx.Commit(), Level::Benign);
  }
  EXPECT_EQ(Access_TVendor.Records(), 2);

  {  // a record changed by another station spoils it: nothing after it is written, commit rolls back
    db::Transaction tx(1, {Access_TVendor});
    addVendor(4, "Four");
    TV.clear();
    TV.VendorID = 1;
    ASSERT_EQ(Access_TVendor.Fetch(TV.KeyVendorID), Level::Benign);
    TV.setRow(TV.rowId(), TV.revision() + 5);   // as if another station had changed it meanwhile
    EXPECT_EQ(Access_TVendor.TryUpdate(), Level::Notify);
    TV.clear();
    TV.VendorID = 5;
    // Id 5 is free, yet the insert fails with the earlier code: once a write was lost to another
    // station, the transaction turns further ones away.
    EXPECT_EQ(Access_TVendor.TryInsert(), Level::Notify);
    EXPECT_EQ(db::errorCode(), db::RecordChanged);
    EXPECT_EQ(tx.Commit(), Level::Notify);
    EXPECT_EQ(db::errorCode(), db::RecordChanged);
  }
  // Vendors 1 and 3 remain. Vendor 4 was written before the failure, and the refused commit takes
  // it out as well.
  EXPECT_EQ(Access_TVendor.Records(), 2);

  {  // the destructor rolls back what was not committed
    db::Transaction tx(1, {Access_TVendor});
    addVendor(6, "Six");
  }
  EXPECT_EQ(Access_TVendor.Records(), 2);
}

TEST_F(DbTest, BeginWaitsForAnotherWriterThenReportsTheLock) {
  SKIP_ON_SERVER();
  // The table is opened while nobody else writes, so that the refusal below can only come from the
  // other station's transaction.
  ASSERT_EQ(Access_TVendor.Open(), Level::Benign);
  db::Database other;
  ASSERT_EQ(other.Open(path), Level::Benign);
  Work otherWork;
  ASSERT_EQ(otherWork.begin(other, 0), Level::Benign);
  EXPECT_EQ(work.begin(0, {Access_TVendor}), Level::Notify);
  EXPECT_EQ(db::errorCode(), db::FileLocked);
  EXPECT_EQ(db::errorText(), "File Is Already Locked");
  otherWork.rollback();
  EXPECT_EQ(work.begin(0, {Access_TVendor}), Level::Benign);
  {  // a unit of the caller's own call chain joins the open transaction
    db::Transaction inner(0, {Access_TVendor});
    EXPECT_TRUE(inner.ok());
    // The joined unit is usable but does not own the transaction, so its end neither commits nor
    // rolls back what the outer one holds.
    EXPECT_FALSE(inner.owner());
  }
  {  // another event's unit does not
    // While this object lives, the code counts as a separate chain of calls, even though it runs
    // on the same thread.
    db::CallChain elsewhere;
    db::Transaction inner(0, {Access_TVendor});
    EXPECT_EQ(inner.begun(), Level::Notify);
    EXPECT_EQ(db::errorCode(), db::TransactionActive);
  }
  // The outer transaction is still open after both inner units have ended, so there is something
  // left to roll back.
  EXPECT_EQ(work.rollback(), Level::Benign);
}

TEST_F(DbTest, FullDiskRollsTheTransactionBack) {
  SKIP_ON_SERVER();
  addVendor(1, "Before");
  Access_TVendor.Open();
  // The limit holds the file to 12 pages, so SQLite reports a full database after a few rows
  // without the real disk being filled.
  sqlite3_exec(company.impl().h, "PRAGMA max_page_count=12", nullptr, nullptr, nullptr);
  ASSERT_EQ(work.begin(1, {Access_TVendor}), Level::Benign);
  Level last = Level::Benign;
  // The loop is meant to end at the first refused insert; the upper bound merely stops it if the
  // limit has no effect.
  for (uint32_t i = 2; i < 2000 && last == Level::Benign; ++i) {
    TV.clear();
    TV.VendorID = i;
    // Each row carries about 170 characters of text, which uses up the pages quickly.
    TV.VendorName = std::string(50, 'x');
    TV.Address = {rt::String<40>(std::string(40, 'a')), rt::String<40>(std::string(40, 'b')),
                  rt::String<40>(std::string(40, 'c'))};
    last = Access_TVendor.TryInsert();
  }
  ASSERT_EQ(last, Level::Notify);
  EXPECT_EQ(db::errorCode(), db::DriverError);
  EXPECT_FALSE(db::driverErrorText().empty());
  // The failed insert spoils the transaction, so the commit is refused and the rows that did fit
  // are dropped too. Only the vendor added before it is left.
  EXPECT_EQ(work.commit(), Level::Notify);
  EXPECT_EQ(Access_TVendor.Records(), 1);
}

// ---- bad conditions -----------------------------------------------------------------------------

TEST_F(DbTest, MissingDamagedAndLockedDatabases) {
  SKIP_ON_SERVER();
  db::Database d;
  // With false, a file that is not there is an error; the default used two lines on creates it.
  EXPECT_EQ(d.Open(dir + "/missing.db", false), Level::Notify);
  EXPECT_EQ(db::errorCode(), db::FileNotFound);
  EXPECT_EQ(d.Open(dir + "/new.db"), Level::Benign);   // created
  d.Close();

  std::string junk = dir + "/junk.db";
  {
    std::ofstream f(junk, std::ios::binary);
    // The bytes follow a fixed pattern, so each run sees the same junk. It starts with 0 and 239,
    // which is not how an SQLite file begins.
    for (int i = 0; i < 8192; ++i) f.put(char((i * 7919) & 0xff));
  }
  EXPECT_EQ(d.Open(junk), Level::Notify);
  EXPECT_EQ(db::errorCode(), db::DriverError);
  EXPECT_NE(db::driverErrorText().find("not a database"), std::string::npos);
  // A refused open leaves the object closed, so the same one can be used for the next attempts.
  EXPECT_FALSE(d.isOpen());

  // Another program holds the file exclusively.
  company.Close();
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
  // Exclusive locking keeps readers out as well as writers, so opening the file already fails,
  // without waiting for a first write.
  ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; CREATE TABLE t(x);", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  // The holder will not let go during the attempt, so a short wait keeps the test quick.
  d.setBusyTimeout(50);
  EXPECT_EQ(d.Open(path), Level::Notify);
  EXPECT_EQ(db::errorCode(), db::FileLocked);
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
}

// A record that gained two fields: Memo (blank in the rows kept) and Pay, which starts as each row's Post.
struct RightRec {
  uint32_t UserNo = 0;
  uint8_t Post = 0;
  rt::String<20> Memo;
  uint8_t Pay = 0;
  static inline const db::Key KeyUserNo{"KeyUserNo"};
};
// This buffer exists before the test below has declared TRight, so the declaration can only be
// looked up by name when the file is first used.
db::Buffer<RightRec> TR{"TRight"};
db::Access<RightRec> Access_TRight{TR};

TEST_F(DbTest, TableOfAnEarlierLayoutGetsTheFieldsAddedSinceWithItsRowsAndIdentitiesKept) {
  // The static makes the declaration happen once per process: adding the same name again would
  // throw if the test were repeated. addedFrom applies to the field named just before it, Pay.
  static const bool declared = db::dictionary().add(db::FileDecl<RightRec>("TRight", "TR")
                                                        .field("UserNo", &RightRec::UserNo)
                                                        .field("Post", &RightRec::Post)
                                                        .field("Memo", &RightRec::Memo)
                                                        .field("Pay", &RightRec::Pay)
                                                        .addedFrom("Post")
                                                        .key("KeyUserNo", {"UserNo"}, db::Unique | db::Primary));
  ASSERT_TRUE(declared);
  // The table as the earlier layout made it on this engine, with the identity of a deleted row (3)
  // that must never be given again.
  const std::string id = company.isServer() ? "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"
                                            : "INTEGER PRIMARY KEY AUTOINCREMENT";
  ASSERT_EQ(execSql(company, "CREATE TABLE \"TRight\" (twk_id " + id + ", twk_rev BIGINT NOT NULL DEFAULT 0, "
                             "\"UserNo\" BIGINT NOT NULL DEFAULT 0, \"Post\" INTEGER NOT NULL DEFAULT 0)"), 0);
  // The rows get the identities 1, 2 and 3 in this order. User 10 starts with change counter 4, so
  // a counter reset to 0 by the rebuild would differ from it.
  ASSERT_EQ(execSql(company, "INSERT INTO \"TRight\" (twk_rev, \"UserNo\", \"Post\") VALUES (4, 10, 1), (0, 11, 0), "
                             "(0, 12, 1)"), 0);
  // The highest identity in use is now 2, while the table's own counter stands at 3.
  ASSERT_EQ(execSql(company, "DELETE FROM \"TRight\" WHERE \"UserNo\"=12"), 0);

  // Opening is what compares the table with the declaration and adds Memo and Pay; the fetches
  // below already see the new layout.
  ASSERT_EQ(Access_TRight.Open(), Level::Benign) << db::errorText();
  struct Kept { uint32_t user; uint8_t post; } kept[] = {{10, 1}, {11, 0}};
  for (const Kept& k : kept) {
    TR.clear();
    TR.UserNo = k.user;
    ASSERT_EQ(Access_TRight.Fetch(TR.KeyUserNo), Level::Benign) << k.user;
    EXPECT_EQ(TR.Post, k.post);
    // User 10 is the telling row: its Post is 1, so Pay cannot come from a plain default of 0.
    // User 11 would read 0 either way.
    EXPECT_EQ(TR.Pay, k.post) << "the added right starts as the right it comes from";
    EXPECT_EQ(TR.Memo.str(), "");
  }
  // the kept row's change counter goes on: an update of it is accepted and kept
  TR.clear();
  TR.UserNo = 10;
  ASSERT_EQ(Access_TRight.Fetch(TR.KeyUserNo), Level::Benign);
  TR.Memo = "Added since";
  ASSERT_EQ(Access_TRight.Update(), Level::Benign) << db::errorText();
  // a new row gets an identity past the deleted one
  TR.clear();
  TR.UserNo = 13;
  ASSERT_EQ(Access_TRight.Insert(), Level::Benign) << db::errorText();
  Access_TRight.Close();
  auto& d = company.impl();
  // The identity is read from the table by SQL, past the access object, which was closed just
  // before.
  auto q = d.engine->prepare("SELECT twk_id FROM \"TRight\" WHERE \"UserNo\"=13", "TRight");
  ASSERT_TRUE(q);
  ASSERT_EQ(q->step(), db::kRow);
  // If the counter had been lost when the table was changed, user 13 would get 3, the identity of
  // the deleted row.
  EXPECT_GT(q->getInt(0), 3);
  // opened again, the table is of the current layout and is used as it is
  ASSERT_EQ(Access_TRight.Open(), Level::Benign) << db::errorText();
  TR.clear();
  TR.UserNo = 10;
  ASSERT_EQ(Access_TRight.Fetch(TR.KeyUserNo), Level::Benign);
  // Bringing the table up to date a second time would blank the memo saved above.
  EXPECT_EQ(TR.Memo.str(), "Added since");
  Access_TRight.Close();
}

// A record that gained Memo since its table was made.
struct LateRec {
  uint32_t UserNo = 0;
  uint8_t Post = 0;
  rt::String<20> Memo;
  static inline const db::Key KeyUserNo{"KeyUserNo"};
};
// As with TRight, the global is made before its declaration, which the test adds.
db::Buffer<LateRec> TLate{"TLate"};
db::Access<LateRec> Access_TLate{TLate};

// Two workstations open a table of an earlier layout at the same moment; the first brings it up to
// date and saves a memo in the added field before the second is through. The second must find the
// table done, not bring it up to date again by the layout it read first (blanking the memo).
TEST_F(DbTest, ATableBroughtUpToDateByAnotherStationMeanwhileIsTakenAsItIs) {
  if (company.isServer()) GTEST_SKIP() << "a server's table is read and brought up to date under the company's lock";
  static const bool declared = db::dictionary().add(db::FileDecl<LateRec>("TLate", "TL")
                                                        .field("UserNo", &LateRec::UserNo)
                                                        .field("Post", &LateRec::Post)
                                                        .field("Memo", &LateRec::Memo)
                                                        .key("KeyUserNo", {"UserNo"}, db::Unique | db::Primary));
  ASSERT_TRUE(declared);
  ASSERT_EQ(execSql(company, "CREATE TABLE \"TLate\" (twk_id INTEGER PRIMARY KEY AUTOINCREMENT, twk_rev BIGINT NOT NULL "
                             "DEFAULT 0, \"UserNo\" BIGINT NOT NULL DEFAULT 0, \"Post\" INTEGER NOT NULL DEFAULT 0)"), 0);
  ASSERT_EQ(execSql(company, "INSERT INTO \"TLate\" (\"UserNo\", \"Post\") VALUES (10, 1)"), 0);
  company.Close();
  // The second station, started first (a process must not fork with the file open), opens the table
  // once the first station holds the file's write lock.
  int locked[2];
  // The pipe is the starting signal: the child waits on it until the parent holds the write lock.
  ASSERT_EQ(::pipe(locked), 0);
  struct Closed {   // on every way out: a second station waiting for the lock ends
    int* fd;
    ~Closed() { ::close(fd[0]), ::close(fd[1]); }
  } closed{locked};
  pid_t second = fork();
  ASSERT_GE(second, 0);
  if (second == 0) {
    ::close(locked[1]);
    char c;
    // The read blocks until the byte arrives. If the parent gives up and closes its end, it
    // returns 0 and the child leaves, which works only because the child has closed its own
    // writing end.
    if (::read(locked[0], &c, 1) != 1) _exit(9);
    db::Database d;
    // The child must outwait the parent's pause and update, so it gets far longer than the 400
    // milliseconds below.
    d.setBusyTimeout(10000);
    if (d.Open(path) != Level::Benign) _exit(10);
    db::Database::setCurrent(&d);
    // The child leaves by _exit, so it runs none of the parent's test clean-up. Each failing step
    // has its own exit code, which the parent's last check prints.
    _exit(Access_TLate.Open() == Level::Benign ? 0 : 11);
  }
  sqlite3* first = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &first), SQLITE_OK);
  // IMMEDIATE takes the write lock at once, while a plain BEGIN would wait for the first write.
  // The signal may go out only after this.
  ASSERT_EQ(sqlite3_exec(first, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  ASSERT_EQ(::write(locked[1], "x", 1), 1);
  ::usleep(400 * 1000);   // the second has read the table's columns and waits for the lock
  // The new column, the saved memo and the raised change counter appear together at the commit, so
  // the waiting station finds either the old table or the finished one.
  ASSERT_EQ(sqlite3_exec(first,
                         "ALTER TABLE \"TLate\" ADD COLUMN \"Memo\" TEXT NOT NULL DEFAULT ''; "
                         "UPDATE \"TLate\" SET \"Memo\" = 'Saved meanwhile', twk_rev = twk_rev + 1; COMMIT",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(first);
  int status = 0;
  waitpid(second, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ASSERT_EQ(company.Open(path), Level::Benign);
  ASSERT_EQ(Access_TLate.Open(), Level::Benign) << db::errorText();
  TLate.clear();
  TLate.UserNo = 10;
  ASSERT_EQ(Access_TLate.Fetch(TLate.KeyUserNo), Level::Benign);
  EXPECT_EQ(TLate.Memo.str(), "Saved meanwhile");
  Access_TLate.Close();
}

TEST_F(DbTest, TableThatDoesNotMatchItsDeclarationGivesError47) {
  // The table has the two service columns but none of the batch fields, and it has a column that
  // the declaration does not know.
  execSql(company, "CREATE TABLE \"TBatch\" (twk_id BIGINT PRIMARY KEY, twk_rev BIGINT, \"Other\" TEXT)");
  EXPECT_EQ(Access_TBatch.Open(), Level::Notify);
  EXPECT_EQ(db::errorCode(), db::BadRecordDeclaration);
  // Removing works although the open was refused, and clears the way for the next open to make a
  // proper table.
  EXPECT_EQ(company.RemoveFile("TBatch"), Level::Benign);
  EXPECT_EQ(Access_TBatch.Open(), Level::Benign);
  // Opening an open file succeeds; only the code tells the caller that nothing had to be done.
  EXPECT_EQ(Access_TBatch.Open(), Level::Benign);
  EXPECT_EQ(db::errorCode(), db::FileAlreadyOpen);
}

// ---- several users ------------------------------------------------------------------------------

// A mark of presence held by one process is seen from every connection to the company, is held by
// any number of processes at once, and ends with the holding process however it ends.
TEST_F(DbTest, AMarkOfPresenceIsSeenEverywhereAndEndsWithItsProcess) {
  EXPECT_EQ(company.PresenceOf("1-BOB"), db::Presence::Absent);
  company.Close();   // no process forks with the company open
  // Through this pipe the child reports that it holds the mark, so the parent does not look too
  // early.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t bob = fork();
  ASSERT_GE(bob, 0);
  if (bob == 0) {
    db::Database d;
    if (d.Open(path) != Level::Benign) _exit(10);
    // Taking a mark that the same connection already holds succeeds.
    if (d.HoldPresence("1-BOB") != Level::Benign || d.HoldPresence("1-BOB") != Level::Benign) _exit(11);
    if (::write(ready[1], "r", 1) != 1) _exit(12);
    // The child never releases the mark itself. It stays until it is killed, which gives none of
    // its own code a chance to clean up.
    for (;;) ::pause();
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::close(ready[0]);
  ::close(ready[1]);
  ASSERT_EQ(company.Open(path), Level::Benign);
  EXPECT_EQ(company.PresenceOf("1-BOB"), db::Presence::Present) << "held by another process";
  EXPECT_EQ(company.PresenceOf("1-ANN"), db::Presence::Absent);
  // the mark ends once no process holds it (the server drops the locks of a session that ended a
  // moment after it ends)
  auto gone = [&](const std::string& mark) {
    // Polling goes on only while the mark is seen as present. Any answer other than absent, a
    // failed query included, makes the result false.
    db::Presence p = db::Presence::Present;
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
         p == db::Presence::Present && std::chrono::steady_clock::now() < until;)
      if ((p = company.PresenceOf(mark)) == db::Presence::Present) ::usleep(10'000);
    return p == db::Presence::Absent;
  };
  {
    db::Database other;   // a second connection of this process holds the same mark too
    ASSERT_EQ(other.Open(path), Level::Benign);
    ASSERT_EQ(other.HoldPresence("1-BOB"), Level::Benign);
    // With false the call gives the mark back, for this connection alone.
    ASSERT_EQ(other.HoldPresence("1-BOB", false), Level::Benign);
    EXPECT_EQ(company.PresenceOf("1-BOB"), db::Presence::Present) << "the other holder still holds it";
    // This mark is left held on purpose: closing the connection at the end of the block has to
    // drop it.
    ASSERT_EQ(other.HoldPresence("1-ANN"), Level::Benign);
    EXPECT_EQ(company.PresenceOf("1-ANN"), db::Presence::Present);
  }
  EXPECT_TRUE(gone("1-ANN")) << "ended with the connection that held it";
  ::kill(bob, SIGKILL);
  // The parent collects the killed child here, so it is known to have ended before the mark is
  // looked for.
  int status = 0;
  ::waitpid(bob, &status, 0);
  EXPECT_TRUE(gone("1-BOB")) << "ended with the process killed";
}

TEST_F(DbTest, TwoProcessesWritingTheSameCompanyLoseNoUpdate) {
  addVendor(1, "Counter");
  // Opening the invoice file here makes its table before the two stations start, so neither has to
  // create it during the race.
  Access_TInvoice.Open();
  company.Close();
  constexpr int kEach = 150;
  // Both processes run this same code, each with its own connection. The result is 0 or a number
  // for the step that failed, which the child passes on as its exit code.
  auto station = [&](int who) -> int {
    db::Database d;
    Work unit;
    d.setBusyTimeout(5000);
    if (d.Open(path) != Level::Benign) return 10;
    db::Database::setCurrent(&d);
    int failures = 0;
    for (int i = 0; i < kEach; ++i) {
      // The transaction starts before the balance is read. With the read outside it, both stations
      // could see 10 and both write 11, and one of the two steps would be lost.
      if (unit.begin(10, {Access_TVendor, Access_TInvoice}) != Level::Benign) return 11;
      TV.clear();
      TV.VendorID = 1;
      if (Access_TVendor.TryFetch(TV.KeyVendorID) != Level::Benign) return 12;
      TV.Balance = rt::Dec<11, 2>::fromRaw(TV.Balance.raw() + 1);
      // A refused update is counted and the loop goes on, so the total checked at the end would
      // also come out short.
      if (Access_TVendor.TryUpdate() != Level::Benign) ++failures;
      TI.clear();
      TI.VendorID = uint32_t(who);
      if (Access_TInvoice.TryPrimeAutoInc() != Level::Benign) return 13;
      TI.InvoiceNo = std::to_string(i);
      if (Access_TInvoice.TryInsert() != Level::Benign) return 14;
      if (unit.commit() != Level::Benign) return 15;
    }
    // The database d ends with this function, so the current one must not go on pointing at it.
    db::Database::setCurrent(nullptr);
    return failures ? 16 : 0;
  };
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(station(2));
  int mine = station(1);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(mine, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  ASSERT_EQ(company.Open(path), Level::Benign);
  // The parent ran a station too, which left no current database; the globals need the company
  // again.
  db::Database::setCurrent(&company);
  TV.clear();
  TV.VendorID = 1;
  ASSERT_EQ(Access_TVendor.Fetch(TV.KeyVendorID), Level::Benign);
  // 150 rounds in each of two processes, one raw unit each time, make 300 if no update was lost.
  EXPECT_TRUE(TV.Balance.raw() == 2 * kEach);
  EXPECT_EQ(Access_TInvoice.Records(), 2 * kEach);
}

// A read-then-write that claims a name first runs on one workstation at a time: numbers taken from
// what the transaction read are never taken twice, on SQLite and on a server alike.
TEST_F(DbTest, ClaimedReadThenWriteRunsOneWorkstationAtATime) {
  Access_TInvoice.Open();
  company.Close();
  constexpr int kEach = 60;
  auto station = [&](int who) -> int {
    db::Database d;
    Work unit;
    d.setBusyTimeout(5000);
    if (d.Open(path) != Level::Benign) return 10;
    db::Database::setCurrent(&d);
    for (int i = 0; i < kEach; ++i) {
      if (unit.begin(10, {Access_TInvoice}) != Level::Benign) return 11;
      // The claim comes before the count. If both stations counted first, each could see 5 records
      // and both would write the number 5.
      if (d.Claim("numbers") != Level::Benign) return 12;
      // The count of invoices is the next number, so the first invoice gets 0 and each one
      // committed moves it on by one.
      const long next = Access_TInvoice.Records();
      TI.clear();
      TI.VendorID = uint32_t(who);
      if (Access_TInvoice.TryPrimeAutoInc() != Level::Benign) return 13;
      TI.InvoiceNo = std::to_string(next);
      if (Access_TInvoice.TryInsert() != Level::Benign) return 14;
      if (unit.commit() != Level::Benign) return 15;
    }
    db::Database::setCurrent(nullptr);
    return 0;
  };
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(station(2));
  int mine = station(1);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(mine, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  ASSERT_EQ(company.Open(path), Level::Benign);
  db::Database::setCurrent(&company);
  // A set keeps equal numbers once, so any number used twice would leave fewer than 120 entries.
  std::set<std::string> numbers;
  ASSERT_EQ(Access_TInvoice.Set(TI.KeyInvoiceID), Level::Benign);
  while (Access_TInvoice.TryNext() == Level::Benign) numbers.insert(TI.InvoiceNo.str());
  EXPECT_EQ(numbers.size(), size_t(2 * kEach));   // no number taken twice
  // outside a transaction there is nothing to hold a claim
  EXPECT_NE(company.Claim("numbers"), Level::Benign);
}

TEST_F(DbTest, AFileFirstUsedInARolledBackTransactionStaysUsableAndBackupCopiesTheDatabase) {
  // The transaction is undone in two ways, by an explicit rollback and by a commit that refuses,
  // and the batch file has to recover from both.
  for (bool viaCommitFailure : {false, true}) {
    SCOPED_TRACE(viaCommitFailure);
    ASSERT_EQ(work.begin(1, {Access_TVendor}), Level::Benign);
    TB.clear();
    TB.BatchNo = 7;
    ASSERT_EQ(Access_TBatch.Insert(), Level::Benign);   // the table is made inside the transaction
    if (viaCommitFailure) {
      TV.clear();
      TV.VendorID = 1;
      addVendor(1, "One");
      // The wrong change counter makes the update fail as if another station had been there, which
      // spoils the transaction and turns the commit into a rollback.
      TV.setRow(TV.rowId(), TV.revision() + 3);
      EXPECT_EQ(Access_TVendor.TryUpdate(), Level::Notify);
      EXPECT_EQ(work.commit(), Level::Notify);
    } else {
      EXPECT_EQ(work.rollback(), Level::Benign);
    }
    // The table vanished with the transaction, although the access object had opened it. It must
    // notice this and make the table again, then count no records.
    EXPECT_EQ(Access_TBatch.Records(), 0);
    TB.clear();
    TB.BatchNo = 8;
    EXPECT_EQ(Access_TBatch.Insert(), Level::Benign) << db::errorText();
    EXPECT_EQ(Access_TBatch.Records(), 1);
    // Batch 8 was stored for good, so it is removed to let the second round start from zero
    // records again.
    Access_TBatch.Delete();
  }
  addVendor(2, "Copied");
  SKIP_ON_SERVER();  // the copy below is of the company file
  std::string copy = dir + "/copy.db";
  ASSERT_EQ(company.Backup(copy), Level::Benign) << db::errorText();
  db::Database other;
  ASSERT_EQ(other.Open(copy, false), Level::Benign);
  db::Buffer<VendorRec> v("TVendor");
  db::Access<VendorRec> a(v, &other);
  // Vendor 1 was rolled back in the second round, so vendor 2 is the only one that the copy can
  // hold.
  EXPECT_EQ(a.Records(), 1);
  // The folder is not created for the caller; the backup is refused with a level.
  EXPECT_EQ(company.Backup(dir + "/no-such-folder/copy.db"), Level::Notify);
}
