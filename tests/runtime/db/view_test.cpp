#include "db/view.h"

#include "fixture.h"
#include "rt/evaluate.h"

using db::Level;

class ViewTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    addVendor(10, "Acme");
    addVendor(20, "Zenith");
    addInvoice(1, 10, "A-1", 100);
    addInvoice(2, 20, "Z-1", 300);
    addInvoice(3, 10, "A-2", 200);
    addInvoice(4, 99, "Q-1", 150);   // a vendor that does not exist
    addInvoice(5, 20, "Z-2", 50);
  }
  std::vector<std::string> rows(db::View& v, bool backwards = false) {
    std::vector<std::string> out;
    while ((backwards ? v.Previous() : v.Next()) == Level::Benign)
      out.push_back(TI.InvoiceNo.str() + "/" + TV.VendorName.str());
    return out;
  }
};

TEST_F(ViewTest, JoinsOrdersAndFiltersBothWays) {
  db::View v(Access_TInvoice);
  v.join(Access_TVendor, TV.KeyVendorID, {"TI:VendorID"}).orderBy({"-TI:InvDate"});
  ASSERT_EQ(v.Open(), Level::Benign);
  v.Set();
  EXPECT_EQ(rows(v), (std::vector<std::string>{"Z-1/Zenith", "A-2/Acme", "Q-1/", "A-1/Acme", "Z-2/Zenith"}));
  v.Set();
  EXPECT_EQ(rows(v, true), (std::vector<std::string>{"Z-2/Zenith", "A-1/Acme", "Q-1/", "A-2/Acme", "Z-1/Zenith"}));
  EXPECT_EQ(v.Records(), 5);

  db::View inner(Access_TInvoice);
  inner.join(Access_TVendor, TV.KeyVendorID, {"VendorID"}, db::JoinKind::Inner).order(TI.KeyInvoiceID);
  inner.filter([] { return TV.VendorName == "Zenith"; });
  inner.Set();
  EXPECT_EQ(rows(inner), (std::vector<std::string>{"Z-1/Zenith", "Z-2/Zenith"}));
}

TEST_F(ViewTest, OutsideFilterTextGoesThroughTheEvaluatorNeverIntoSql) {
  db::View v(Access_TInvoice);
  v.join(Access_TVendor, TV.KeyVendorID, {"TI:VendorID"}).order(TI.KeyInvoiceID);
  v.filter("TI:InvDate >= 150 AND UPPER(TV:VendorName) <> 'ZENITH'");
  v.Set();
  EXPECT_EQ(rows(v), (std::vector<std::string>{"A-2/Acme", "Q-1/"}));
  v.filter("TI:InvoiceNo = 'x''; DROP TABLE TInvoice; --'");
  v.Set();
  EXPECT_TRUE(rows(v).empty());
  EXPECT_EQ(Access_TInvoice.Records(), 5);
  EXPECT_THROW(v.filter("TI:NoSuchField = 1"), rt::ExpressionError);
}

TEST_F(ViewTest, RangeOnTheDescendingKey) {
  db::View v(Access_TInvoice);
  v.order(TI.KeyVendorDateDown).range(TI.KeyVendorDateDown, 1);
  TV.clear();
  TI.clear();
  TI.VendorID = 10;
  v.Set();
  EXPECT_EQ(rows(v), (std::vector<std::string>{"A-2/", "A-1/"}));
  TI.clear();
  TI.VendorID = 20;
  EXPECT_EQ(v.Records(), 2);
}

TEST_F(ViewTest, PagesForwardAndBackFromAPosition) {
  for (uint32_t i = 6; i <= 250; ++i) addInvoice(i, 10, "N" + std::to_string(1000 + i), int32_t(i));
  db::View v(Access_TInvoice);
  v.order(TI.KeyInvoiceID);
  v.Open();
  std::vector<uint32_t> page;
  auto collect = [&] { page.push_back(TI.InvoiceID); };
  TI.clear();
  TI.InvoiceID = 120;
  v.SetFrom();
  EXPECT_EQ(v.Page(100, false, collect), 100u);
  EXPECT_EQ(page.front(), 120u);
  EXPECT_EQ(page.back(), 219u);
  db::ViewPosition bottom = v.position();

  page.clear();
  TI.clear();
  TI.InvoiceID = 120;
  v.SetFrom();
  EXPECT_EQ(v.Page(100, true, collect), 100u);   // the page above: 120 down to 21
  EXPECT_EQ(page.front(), 120u);
  EXPECT_EQ(page.back(), 21u);

  page.clear();
  v.setPosition(bottom);
  EXPECT_EQ(v.Page(100, false, collect), 31u);   // the rest after 219
  EXPECT_EQ(page.front(), 220u);
  EXPECT_EQ(page.back(), 250u);
}

// A file that keeps a search text: the name and the city, upper-cased.
struct PlaceRec {
  uint32_t No = 0;
  rt::String<30> Name;
  rt::String<20> City;
  static inline const db::Key KeyNo{"KeyNo"};
  static inline const db::Key KeyName{"KeyName"};
};
db::Buffer<PlaceRec> TP{"TPlace"};
db::Access<PlaceRec> Access_TPlace{TP};

void declarePlaces() {
  static const bool done = [] {
    db::dictionary().add(db::FileDecl<PlaceRec>("TPlace", "TP")
                             .field("No", &PlaceRec::No)
                             .field("Name", &PlaceRec::Name)
                             .field("City", &PlaceRec::City)
                             .key("KeyNo", {"No"}, db::Unique | db::Primary)
                             .key("KeyName", {"Name", "No"}, db::Dup | db::NoCase));
    db::dictionary().setSearchText("TPlace", [](const void* r) {
      const auto& p = *static_cast<const PlaceRec*>(r);
      return rt::upper(p.Name.str() + " " + p.City.str());
    });
    return true;
  }();
  (void)done;
}

class SearchTextTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    declarePlaces();
  }
  void TearDown() override {
    Access_TPlace.Close();
    DbTest::TearDown();
  }
  void add(uint32_t no, const char* name, const char* city) {
    TP.clear();
    TP.No = no;
    TP.Name = name;
    TP.City = city;
    ASSERT_EQ(Access_TPlace.Insert(), Level::Benign) << db::errorText();
  }
  // The numbers of the rows holding `text`, in name order.
  std::vector<uint32_t> found(const std::string& text) {
    db::View v(Access_TPlace);
    v.order(TP.KeyName).contains(text);
    std::vector<uint32_t> out;
    if (v.Open() != Level::Benign || v.Set() != Level::Benign) return {999};
    while (v.Next() == Level::Benign) out.push_back(TP.No);
    return out;
  }
};

TEST_F(SearchTextTest, FindsEveryRowHoldingTheTextAsTheRowsChange) {
  add(1, "Harbor Glass", "Springfield");
  add(2, "Acme 100% Steel", "Salem");
  add(3, "Main_Street Supply", "Eugene");
  add(4, "Glassworks", "Bend");
  using V = std::vector<uint32_t>;
  struct Case { const char* text; V expected; } cases[] = {
      {"GLASS", {4, 1}},           // inside a word, in name order
      {"glass", {}},               // the text kept is upper-cased: the caller gives the same form
      {"SPRINGFIELD", {1}},        // the second part of the line
      {"D", {4, 1}},               // shorter than the index's pieces
      {"100%", {2}},               // wildcard characters are themselves
      {"0% S", {2}},
      {"N_S", {3}},
      {"N S", {}},
      {"_", {3}},
      {"", {2, 4, 1, 3}},          // no text: every row
  };
  for (const Case& c : cases) EXPECT_EQ(found(c.text), c.expected) << c.text;

  // an update, a delete and an insert are found at once
  TP.clear();
  TP.No = 4;
  ASSERT_EQ(Access_TPlace.Fetch(TP.KeyNo), Level::Benign);
  TP.City = "Springfield";
  ASSERT_EQ(Access_TPlace.Update(), Level::Benign);
  TP.No = 1;
  ASSERT_EQ(Access_TPlace.Fetch(TP.KeyNo), Level::Benign);
  ASSERT_EQ(Access_TPlace.Delete(), Level::Benign);
  add(5, "Springfield Lumber", "Salem");
  EXPECT_EQ(found("SPRINGFIELD"), (V{4, 5}));
  EXPECT_EQ(found("HARBOR"), V{});
  EXPECT_EQ(found("BEND"), V{});

  // the recovery of a file's indexes makes the search's index again from the rows
  if (!company.isServer()) {
    ASSERT_EQ(execSql(company, "INSERT INTO \"twk_fts_TPlace\" (\"twk_fts_TPlace\") VALUES ('delete-all')"), 0);
    EXPECT_EQ(found("SPRINGFIELD"), V{});
  }
  ASSERT_EQ(company.RebuildKeys("TPlace"), Level::Benign) << db::errorText();
  EXPECT_EQ(found("SPRINGFIELD"), (V{4, 5}));
}

TEST_F(SearchTextTest, TableMadeBeforeTheSearchTextGetsItForEveryRow) {
  const std::string id = company.isServer() ? "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"
                                            : "INTEGER PRIMARY KEY AUTOINCREMENT";
  const std::string text = company.isServer() ? "TEXT COLLATE \"C\"" : "TEXT";
  ASSERT_EQ(execSql(company, "CREATE TABLE \"TPlace\" (twk_id " + id + ", twk_rev BIGINT NOT NULL DEFAULT 0, "
                             "\"No\" BIGINT NOT NULL DEFAULT 0, \"Name\" " + text + " NOT NULL DEFAULT '', \"City\" " + text +
                             " NOT NULL DEFAULT '', \"twk_fold_Name\" " + text + " NOT NULL DEFAULT '')"), 0);
  ASSERT_EQ(execSql(company, "INSERT INTO \"TPlace\" (\"No\", \"Name\", \"City\", \"twk_fold_Name\") VALUES "
                             "(1, 'Harbor Glass', 'Springfield', 'HARBOR GLASS'), (2, 'Acme', 'Salem', 'ACME')"), 0);
  EXPECT_EQ(found("SALEM"), std::vector<uint32_t>{2});
  EXPECT_EQ(found("GLASS SPRING"), std::vector<uint32_t>{1});
}
