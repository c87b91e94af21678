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
  EXPECT_EQ(rows[1].date, T - 60);
  EXPECT_EQ(rows[2].date, T - 30);
  EXPECT_EQ(rows[3].date, T);
  EXPECT_EQ(rows[4].date, T + 1);
  EXPECT_EQ(rows[33].date, T + 30);
  EXPECT_EQ(rows[34].date, T + 37);
  EXPECT_EQ(rows[76].date, T + 331);
  EXPECT_EQ(rows[81].recordId, 82u) << "the future row is numbered as the others";
  EXPECT_EQ(rows[81].date, T + 366);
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
  constexpr int32_t none = 99;   // no discount date
  const Case cases[] = {
      {"due in 25 days, 10 float days", 25, none, 10000, 0, 0, 0, 0, 10, 29, 29, 35, 10000, 10000},
      {"discount date passed: the full amount at the due date", 10, -1, 10000, 0, 300, 0, 0, 0, 14, 14, 14, 10000, 10000},
      {"discount expiring today still counts", 10, 0, 10000, 0, 300, 0, 0, 0, 14, 4, 14, 10000, 9700},
      {"discount date ahead", 20, 5, 10000, 0, 300, 0, 0, 0, 24, 9, 24, 10000, 9700},
      {"retention is not due", 0, none, 10000, 1000, 0, 0, 0, 0, 4, 4, 4, 9000, 9000},
      {"payments made are not needed again", 3, none, 10000, 0, 0, 4000, 0, 0, 7, 7, 7, 6000, 6000},
      {"nor the discount a payment took, nor is it taken twice", 3, 5, 10000, 0, 300, 4850, 150, 0, 7, 9, 7, 5000, 4850},
      {"330 days ahead: the last weekly row it names", 330, none, 10000, 0, 0, 0, 0, 0, 77, 77, 77, 10000, 10000},
      {"a year ahead: the future row", 400, none, 10000, 0, 0, 0, 0, 0, 82, 82, 82, 10000, 10000},
  };
  for (const auto& c : cases) {
    auto rows = an::projectionRows(T);
    APInvRecord i;
    i.DueDate = T + c.due;
    i.DiscountExpires = c.discountExpires == none ? 0 : T + c.discountExpires;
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
  // paid in full without the discount it still offers: nothing left, no discount to take either
  const uint32_t paidWithoutDiscount = posted({.vendor = 1, .approved = 3000, .due = 3, .discount = 200, .discountExpires = 5});
  paid(paidWithoutDiscount, 3000, "H-full", 1);
  vendorChanged(2, [](APVendorRecord& v) { v.FloatDays = 10; });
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
  EXPECT_EQ(rows.back().byDiscountRunning, 17000);
  EXPECT_EQ(rows[8].byDiscount, 0);   // the paid invoice's discount date: row 9
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), 100);

  // picked jobs: only the job's invoice
  f.SelectedVendors = 0;
  f.SelectedJobs = 2;
  f.LimitID = save(f);
  pick(f.LimitID, "JobID", 0, "J1");
  const auto jobRows = an::buildProjection(f, kToday);
  EXPECT_EQ(jobRows.back().byDueRunning, 5000);

  // a job range takes both its ends
  f.SelectedJobs = 1;
  f.JobFrom = f.JobTo = "J1";
  EXPECT_EQ(an::buildProjection(f, kToday).back().byDueRunning, 5000);

  // picked vendors: only their invoices
  f.SelectedJobs = 0;
  f.SelectedVendors = 2;
  pick(f.LimitID, "VendorID", 3);
  EXPECT_EQ(an::buildProjection(f, kToday).back().byDueRunning, 7000);
}

// What is still to be paid, against hand-checked rows: payments made and discounts taken are out,
// pending payments and released retention are in, and an expired discount is not subtracted.
TEST_F(Projection, WhatIsStillToBePaid) {
  const uint32_t partly = posted({.vendor = 1, .approved = 10000, .due = 2});
  paid(partly, 3000, "801", 4);
  const uint32_t held = posted({.vendor = 2, .approved = 20000, .due = 9, .retention = 2000, .discount = 400,
                                .discountExpires = -3});   // discount expired
  paid(held, 0, "802", 3, 0, 500);                         // retention partly paid
  posted({.vendor = 2, .approved = 5000, .due = 9, .discount = 100, .discountExpires = 1});
  posted({.vendor = 1, .approved = 6000, .due = 2, .pending = 6000});   // selected for the next run
  const auto rows = an::buildProjection(AgingCompany::format(), kToday);
  EXPECT_EQ(rows[5].byDue, 7000 + 6000);                   // due in 2 days: row 6
  EXPECT_EQ(rows[12].byDue, (20000 - 500 - 1500) + 5000);   // due in 9 days: row 13
  EXPECT_EQ(rows[12].byDiscount, 20000 - 500 - 1500);       // the expired discount is not taken
  EXPECT_EQ(rows[4].byDiscount, 5000 - 100);                // discount date tomorrow: row 5
  EXPECT_EQ(rows.back().byDueRunning, 13000 + 23000);
  EXPECT_EQ(rows.back().byDiscountRunning, 13000 + 23000 - 100);
}

TEST_F(Projection, NoInvoicesGiveZeroRows) {
  const auto rows = an::buildProjection(AgingCompany::format(), kToday);
  ASSERT_EQ(rows.size(), 82u);
  for (const auto& r : rows) EXPECT_EQ(r.byDueRunning + r.byDiscountRunning + r.byFloatRunning, 0);
}

}  // namespace
}  // namespace analysis_test
