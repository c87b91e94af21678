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

// Orders of a place (TPlace, whose name key drives reads by name): open or paid, a date, an amount
// and what of it is done.
struct OrderRec {
  uint32_t No = 0;
  uint32_t PlaceNo = 0;
  rt::String<1> Status;
  int32_t Date = 0;
  rt::Dec<11, 2> Amount;
  rt::Dec<11, 2> Done;
  uint16_t Count = 0;
  rt::String<10> Memo;
  static inline const db::Key KeyNo{"KeyNo"};
  static inline const db::Key KeyStatusPlace{"KeyStatusPlace"};
};
db::Buffer<OrderRec> TO{"TOrder"};
db::Access<OrderRec> Access_TOrder{TO};

class ViewOrderTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    declarePlaces();
    static const bool done = [] {
      db::dictionary().add(db::FileDecl<OrderRec>("TOrder", "TO")
                               .field("No", &OrderRec::No)
                               .field("PlaceNo", &OrderRec::PlaceNo)
                               .field("Status", &OrderRec::Status)
                               .date("Date", &OrderRec::Date)
                               .field("Amount", &OrderRec::Amount)
                               .field("Done", &OrderRec::Done)
                               .field("Count", &OrderRec::Count)
                               .field("Memo", &OrderRec::Memo)
                               .key("KeyNo", {"No"}, db::Unique | db::Primary)
                               .key("KeyStatusPlace", {"Status", "PlaceNo"}, db::Dup));
      return true;
    }();
    (void)done;
  }
  void TearDown() override {
    Access_TOrder.Close();
    Access_TPlace.Close();
    DbTest::TearDown();
  }
  void place(uint32_t no, const char* name) {
    TP.clear();
    TP.No = no;
    TP.Name = name;
    ASSERT_EQ(Access_TPlace.Insert(), Level::Benign) << db::errorText();
  }
  void order(uint32_t no, uint32_t placeNo, const char* status, int32_t date, long long amount, long long done = 0) {
    TO.clear();
    TO.No = no;
    TO.PlaceNo = placeNo;
    TO.Status = status;
    TO.Date = date;
    TO.Amount = rt::Decimal::fromScaled(amount, 2);
    TO.Done = rt::Decimal::fromScaled(done, 2);
    TO.Count = uint16_t(no % 3);
    ASSERT_EQ(Access_TOrder.Insert(), Level::Benign) << db::errorText();
  }
  // Every row's order number, read in pages of `page` (forward from the start, or backward from
  // the end), each page started afresh from the position of the last row read.
  static std::vector<uint32_t> paged(db::View& v, std::size_t page, bool backwards) {
    std::vector<uint32_t> out;
    v.Set();
    db::ViewPosition at;
    for (;;) {
      if (at.valid()) v.setPosition(at);
      std::size_t got = v.Page(page, backwards, [&] { out.push_back(TO.No); });
      if (got < page) break;
      at = v.position();
    }
    return out;
  }
};

// An order led by the place's name (a key of the joined file) is read with the places driving; it
// gives the same rows in the same order as the engine's sort of the whole join, across pages and
// places of equal names (case aside), in both directions and from a row's own values.
TEST_F(ViewOrderTest, ReadDrivenByAJoinedKeyGivesThePlainOrder) {
  place(1, "acme");
  place(2, "ACME");
  place(3, "Bolt");
  place(4, "");
  place(5, "Zeta");
  place(6, "Acme Two");
  place(7, "Unused");
  uint32_t no = 0;
  for (int i = 0; i < 90; ++i) {
    const uint32_t p = uint32_t(i % 7 + 1) == 7 ? 99 : uint32_t(i % 7 + 1);   // 99: no such place
    order(++no, p, i % 5 == 0 ? "P" : "O", 100 + (i * 7) % 4, 1000 + i);
  }
  const std::vector<std::vector<std::string>> orders = {
      {"UPPER(TP:Name)", "TO:Date"}, {"-UPPER(TP:Name)", "TO:Date"}, {"UPPER(TP:Name)", "-TO:Date", "TO:Count"}, {"TP:No", "TO:Date"}};
  for (const auto& fields : orders) {
    SCOPED_TRACE(fields.front());
    std::vector<std::vector<uint32_t>> seen;
    for (bool drive : {false, true}) {
      db::View v(Access_TOrder);
      v.join(Access_TPlace, TP.KeyNo, {"TO:PlaceNo"}, db::JoinKind::Inner).range(TO.KeyStatusPlace, 1).orderBy(fields).driveByJoin(drive);
      ASSERT_EQ(v.Open(), Level::Benign);
      TO.clear();
      TO.Status = "O";
      std::vector<uint32_t> all = paged(v, 1000, false);
      EXPECT_EQ(all.size(), 62u);   // the open orders of existing places
      EXPECT_EQ(paged(v, 7, false), all);
      std::vector<uint32_t> back = paged(v, 5, true);
      std::reverse(back.begin(), back.end());
      EXPECT_EQ(back, all);
      // from the values of a row in the middle: that row first
      TO.clear();
      TO.No = all[31];
      ASSERT_EQ(Access_TOrder.Fetch(TO.KeyNo), Level::Benign);
      TP.clear();
      TP.No = TO.PlaceNo;
      ASSERT_EQ(Access_TPlace.Fetch(TP.KeyNo), Level::Benign);
      v.SetFrom();
      std::vector<uint32_t> from;
      v.Page(3, false, [&] { from.push_back(TO.No); });
      ASSERT_EQ(from.size(), 3u);
      const auto first = std::find(all.begin(), all.end(), from[0]);   // the first of the row's twins
      EXPECT_LE(first - all.begin(), 31);
      EXPECT_EQ(std::vector<uint32_t>(from.begin() + 1, from.end()), std::vector<uint32_t>(first + 1, first + 3));
      // from a row itself, twins or not: that row first, the rows before it backwards
      for (std::size_t i : {std::size_t(0), std::size_t(17), std::size_t(31), all.size() - 1}) {
        TO.clear();
        TO.No = all[i];
        ASSERT_EQ(Access_TOrder.Fetch(TO.KeyNo), Level::Benign);
        ASSERT_EQ(v.FetchJoined(), Level::Benign);
        v.SetFromRecord();
        ASSERT_EQ(v.Next(), Level::Benign);
        EXPECT_EQ(TO.No, all[i]) << i;
        v.SetFromRecord();
        std::vector<uint32_t> before;
        v.Page(3, true, [&] { before.push_back(TO.No); });
        ASSERT_FALSE(before.empty());
        EXPECT_EQ(before[0], all[i]) << i;
      }
      seen.push_back(all);
    }
    EXPECT_EQ(seen[0], seen[1]);
  }
}

// A computed order (amount less what is done, never below zero): by its value, ties by the rows'
// identities, in pages across the ties, both directions, and from a row's own values.
TEST_F(ViewOrderTest, ComputedOrderPagesOverTiesAndTheFloor) {
  place(1, "Acme");
  struct Case { long long amount, done; };
  const std::vector<Case> cases = {{500, 100}, {300, 300}, {200, 500}, {400, 0}, {400, 0}, {100, 0},
                                   {900, 500}, {0, 0},     {250, 50},  {50, 60},  {400, 0}, {1000, 600}};
  for (uint32_t i = 0; i < cases.size(); ++i) order(i + 1, 1, "O", 100, cases[i].amount, cases[i].done);
  auto left = [&](uint32_t no) { return std::max(0LL, cases[no - 1].amount - cases[no - 1].done); };
  for (bool desc : {false, true}) {
    SCOPED_TRACE(desc ? "descending" : "ascending");
    db::View v(Access_TOrder);
    v.compute("TO:Left", db::Expr::atLeastZero(db::Expr::field("TO:Amount") - db::Expr::field("TO:Done")));
    v.orderBy({desc ? "-TO:Left" : "TO:Left"});
    ASSERT_EQ(v.Open(), Level::Benign);
    std::vector<uint32_t> want(cases.size());
    for (uint32_t i = 0; i < want.size(); ++i) want[i] = i + 1;
    std::stable_sort(want.begin(), want.end(), [&](uint32_t a, uint32_t b) { return desc ? left(a) > left(b) : left(a) < left(b); });
    for (std::size_t page : {1u, 2u, 5u, 100u}) EXPECT_EQ(paged(v, page, false), want) << page;
    std::vector<uint32_t> back = paged(v, 3, true);
    // backwards the ties come last identity first: the same rows, the same values in reverse
    std::reverse(back.begin(), back.end());
    ASSERT_EQ(back.size(), want.size());
    for (std::size_t i = 0; i < back.size(); ++i) EXPECT_EQ(left(back[i]), left(want[i])) << i;
    // from a row's values: the first row with its value (400.00 four times: 1, 4, 5, 11)
    TO.clear();
    TO.No = 5;
    ASSERT_EQ(Access_TOrder.Fetch(TO.KeyNo), Level::Benign);
    v.SetFrom();
    ASSERT_EQ(v.Next(), Level::Benign);
    EXPECT_EQ(TO.No, 1u);
  }
}

TEST_F(ViewOrderTest, ComputedFieldsTakeOnlyNumbersTheDictionaryNames) {
  db::View v(Access_TOrder);
  v.compute("TO:Bad", db::Expr::field("TO:Memo")).orderBy({"TO:Bad"});
  EXPECT_THROW(v.Open(), std::invalid_argument);
  v.compute("TO:Bad", db::Expr::field("TO:Amount); DROP TABLE TOrder; --")).orderBy({"TO:Bad"});
  EXPECT_THROW(v.Open(), std::invalid_argument);
  // a count and an amount together: the count at the amount's places
  place(1, "Acme");
  order(1, 1, "O", 100, 150);   // 1.50 + count 1 = 2.50
  order(2, 1, "O", 100, 100);   // 1.00 + count 2 = 3.00
  order(3, 1, "O", 100, 400);   // 4.00 + count 0 = 4.00
  v.compute("TO:Bad", db::Expr::field("TO:Amount") + db::Expr::field("TO:Count")).orderBy({"-TO:Bad"});
  ASSERT_EQ(v.Open(), Level::Benign);
  EXPECT_EQ(paged(v, 2, false), (std::vector<uint32_t>{3, 2, 1}));
}
