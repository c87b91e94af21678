// The cash projection: the rows of its dates, where an invoice is placed, and the running totals.
#include "fixture.h"

namespace analysis_test {
namespace {

TEST(ProjectionRows, TheRowOfADate) {
  const int32_t T = 50000;
  struct Case { int32_t day; int row; const char* what; };
  const Case cases[] = {
      {-91, 1, "more than 90 days overdue"}, {-90, 2, "90 days overdue"},  {-61, 2, "61 days overdue"},
      {-60, 3, "60 days overdue"},           {-31, 3, "31 days overdue"},  {-30, 4, "30 days overdue"},
      {-1, 4, "yesterday"},                  {0, 4, "today is overdue"},   {1, 5, "tomorrow"},
      {30, 34, "30 days ahead"},             {31, 35, "first weekly row"}, {37, 35, "end of the first week"},
      {38, 36, "second week"},               {325, 77, "325 days ahead"},  {330, 77, "330 days ahead: still row 77"},
      {331, 77, "the last day row 77 names"}, {359, 81, "the last weekly row"}, {360, 82, "the future row"},
      {5000, 82, "far ahead"},
  };
  for (const auto& c : cases) EXPECT_EQ(an::projectionRow(T + c.day, T), c.row) << c.what;
  const auto rows = an::projectionRows(T);
  ASSERT_EQ(rows.size(), 82u);
  EXPECT_EQ(rows[0].date, T - 90);
  EXPECT_EQ(rows[3].date, T);
  EXPECT_EQ(rows[4].date, T + 1);
  EXPECT_EQ(rows[33].date, T + 30);
  EXPECT_EQ(rows[34].date, T + 37);
  EXPECT_EQ(rows[76].date, T + 331);
  // every day of a row falls in that row
  for (const auto& r : rows)
    if (r.recordId >= 4 && r.recordId <= 81) {
      EXPECT_EQ(an::projectionRow(r.date, T), int(r.recordId)) << r.recordId;
    }
}

TEST(ProjectionRows, PlacementsAndRunningTotals) {
  const int32_t T = 50000;
  struct Case {
    const char* what;
    int32_t due, discountExpires;
    long long approved, retention, discount, payments, discountTaken;
    int floatDays;
    int dueRow, discountRow, floatRow;
    long long dueAmount, discountAmount;
  };
  const Case cases[] = {
      {"due in 25 days, 10 float days", 25, 0, 10000, 0, 0, 0, 0, 10, 29, 29, 35, 10000, 10000},
      {"discount date passed: placed at the due date with the discount taken", 10, -1, 10000, 0, 300, 0, 0, 0, 14, 14, 14,
       10000, 9700},
      {"discount date ahead", 20, 5, 10000, 0, 300, 0, 0, 0, 24, 9, 24, 10000, 9700},
      {"retention is not due", 0, 0, 10000, 1000, 0, 0, 0, 0, 4, 4, 4, 9000, 9000},
      {"payments made are not needed again", 3, 0, 10000, 0, 0, 4000, 0, 0, 7, 7, 7, 6000, 6000},
      {"nor the discount a payment took, nor is it taken twice", 3, 0, 10000, 0, 300, 4850, 150, 0, 7, 7, 7, 5000, 4850},
  };
  for (const auto& c : cases) {
    auto rows = an::projectionRows(T);
    APInvRecord i;
    i.DueDate = T + c.due;
    i.DiscountExpires = c.discountExpires ? T + c.discountExpires : 0;
    i.ApprovedAmount = centsAmount(c.approved);
    i.Retention = centsAmount(c.retention);
    i.Discount = centsAmount(c.discount);
    i.Payments = centsAmount(c.payments);
    i.DiscountTaken = centsAmount(c.discountTaken);
    an::placeInvoice(rows, i, c.floatDays, T);
    EXPECT_EQ(rows[size_t(c.dueRow - 1)].byDue, c.dueAmount) << c.what;
    EXPECT_EQ(rows[size_t(c.discountRow - 1)].byDiscount, c.discountAmount) << c.what;
    EXPECT_EQ(rows[size_t(c.floatRow - 1)].byFloat, c.dueAmount) << c.what;
    an::runningTotals(rows);
    EXPECT_EQ(rows.back().byDueRunning, c.dueAmount) << c.what;
    EXPECT_EQ(rows.back().byDiscountRunning, c.discountAmount) << c.what;
    EXPECT_EQ(rows.back().byFloatRunning, c.dueAmount) << c.what;
  }
}

class Projection : public AgingCompany {};

TEST_F(Projection, TheFormatsVendorsAndJobsOnlyAndNoPaidInvoice) {
  posted({.vendor = 1, .approved = 10000, .due = 3});
  posted({.vendor = 1, .approved = 2000, .status = "R", .due = 3});   // ready counts like open
  posted({.vendor = 2, .approved = 5000, .due = -100, .job = "J1"});
  posted({.vendor = 3, .approved = 7000, .due = 3});
  posted({.vendor = 1, .approved = 999, .status = "P", .due = 3});     // paid: left out
  posted({.vendor = 1, .approved = 888, .due = 3, .posted = 0});       // not posted: left out
  {
    db::Buffer<APVendorRecord> b("APVendor");
    db::Access<APVendorRecord> a(b);
    b.VendorID = 2;
    ASSERT_EQ(a.Fetch(APVendorRecord::KeyVendorID), db::Level::Benign);
    b.FloatDays = 10;
    ASSERT_EQ(a.Update(), db::Level::Benign);
  }
  APLimitsRecord f = AgingCompany::format();
  f.SelectedVendors = 1;
  f.VendorFrom = 1;
  f.VendorTo = 2;
  f.PayStatusOpen = 0;   // the pay statuses of the format do not limit the projection
  std::vector<int> seen;
  const auto rows = an::buildProjection(f, kToday, [&](int p) { seen.push_back(p); });
  EXPECT_EQ(rows[6].byDue, 12000);    // due in 3 days: row 7
  EXPECT_EQ(rows[0].byDue, 5000);     // 100 days overdue: row 1
  EXPECT_EQ(rows[0].byFloat, 0);
  EXPECT_EQ(rows[1].byFloat, 5000);   // with 10 float days: 90 days overdue, row 2
  long long total = 0;
  for (const auto& r : rows) total += r.byDue;
  EXPECT_EQ(total, 17000);
  EXPECT_EQ(rows.back().byDueRunning, 17000);
  EXPECT_EQ(rows.back().byFloatRunning, 17000);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), 100);

  // picked jobs: only the job's invoice
  f.SelectedVendors = 0;
  f.SelectedJobs = 2;
  f.LimitID = save(f);
  pick(f.LimitID, "JobID", 0, "J1");
  const auto jobRows = an::buildProjection(f, kToday);
  EXPECT_EQ(jobRows.back().byDueRunning, 5000);
}

TEST_F(Projection, NoInvoicesGiveZeroRows) {
  const auto rows = an::buildProjection(AgingCompany::format(), kToday);
  ASSERT_EQ(rows.size(), 82u);
  for (const auto& r : rows) EXPECT_EQ(r.byDueRunning + r.byDiscountRunning + r.byFloatRunning, 0);
}

}  // namespace
}  // namespace analysis_test
