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
