// The date a payment is paid on: a hand check's own, a printed check's the run's. The invoice it
// pays, the vendor's amounts paid by year (the 1099 history, paid this year and last year) and the
// void that takes it back all go by that date, and the 1099 recalculation finds the same figures.
#include <map>
#include <string>
#include <tuple>

#include "fixture.h"
#include "sql_check.h"
#include "twkap/form1099/form1099_rules.h"

namespace posting_test {
namespace {

// A vendor's amounts paid as the company's tables hold them, read in SQL: its 1099 history rows with
// an amount, by year, and its paid this year and last year.
struct PaidFigures {
  std::map<long long, long long> byYear;
  long long thisYear = 0, lastYear = 0;
  bool operator==(const PaidFigures&) const = default;
};
std::ostream& operator<<(std::ostream& o, const PaidFigures& f) {
  for (const auto& [year, amount] : f.byYear) o << " " << year << ": " << amount << ";";
  return o << " this year " << f.thisYear << ", last year " << f.lastYear;
}

class PaidDates : public PostingCompany {
 protected:
  void SetUp() override {
    PostingCompany::SetUp();
    twk_test::openFiscalYear(3, 2027);
    db::Buffer<UserFileRecord> u("UserFile");   // the clerk may change vendors (the recalculation)
    db::Access<UserFileRecord> a(u);
    u.UserID = "ANN";
    ASSERT_EQ(a.Fetch(UserFileRecord::KeyUserID), db::Level::Benign);
    u.ChangeVendors = 1;
    ASSERT_EQ(a.Update(), db::Level::Benign);
  }
  PaidFigures figures(uint32_t vendor) {
    cycle_test::Sql q(path());
    const std::string of = " WHERE \"VendorID\" = " + std::to_string(vendor);
    PaidFigures f;
    for (const auto& r : q.rows("SELECT \"Year\", \"Amount\" FROM \"APHist\"" + of + " AND \"Amount\" <> 0"))
      f.byYear[std::stoll(r[0])] = std::stoll(r[1]);
    f.thisYear = q.number("SELECT \"PaidThisYear\" FROM \"APVendor\"" + of);
    f.lastYear = q.number("SELECT \"PaidLastYear\" FROM \"APVendor\"" + of);
    return f;
  }
  // What the postings left is what the 1099 recalculation makes again from the payments on file;
  // answers it.
  PaidFigures recalculationAgrees(uint32_t vendor, const std::string& after) {
    const PaidFigures posted = figures(vendor);
    const twkap::form1099::BalanceRecalc r = twkap::form1099::recalculateBalances(rt::today());
    EXPECT_TRUE(r.done) << r.problem;
    EXPECT_EQ(posted, figures(vendor)) << "after " << after << ": the postings' figures against the recalculation's";
    return posted;
  }
};

// Each case its own vendor, each a 1099 vendor: the check posted, then voided, then the invoice
// paid again by a check of the void's day.
TEST_F(PaidDates, APaymentIsPaidOnItsOwnDateAndItsVoidTakesItBackFromThatYear) {
  struct Case {
    const char* name;
    uint32_t vendor;
    const char* handCheck;   // "" : a check printed by the run
    int32_t handDate, runDate, voidDate;
    int32_t paidOn;          // the invoice's paid date and the payment's
    long long part = 0;      // the hand check pays only this much: the invoice, still owing, has no paid date
    long long retention = 0;   // the invoice holds this retention, which the hand check pays with the rest
  };
  const Case cases[] = {
      {"a hand check dated the day before the run", 1, "501", rt::date(12, 14, 2026), rt::date(12, 15, 2026),
       rt::date(12, 16, 2026), rt::date(12, 14, 2026)},
      {"a check printed by the run", 2, "", 0, rt::date(12, 18, 2026), rt::date(12, 21, 2026), rt::date(12, 18, 2026)},
      {"a hand check of the last day of the year posted in January", 3, "502", rt::date(12, 31, 2026), rt::date(1, 2, 2027),
       rt::date(1, 5, 2027), rt::date(12, 31, 2026)},
      {"a hand check paying part of the invoice", 4, "503", rt::date(12, 14, 2026), rt::date(12, 15, 2026), rt::date(12, 16, 2026),
       rt::date(12, 14, 2026), 4000},
      {"a hand check paying the retention the invoice held with the rest", 5, "504", rt::date(12, 14, 2026), rt::date(12, 15, 2026),
       rt::date(12, 16, 2026), rt::date(12, 14, 2026), 0, 1500},
  };
  twk_test::CompanyBuilder built;
  for (uint32_t v : {1u, 3u, 4u, 5u}) ASSERT_TRUE(built.saveVendor(v, [](APVendorRecord& r) {
      r.Print1099 = 1;
      r.FederalID = "11-1111111";
    })) << built.answers.text();
  long long amount = 10000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    amount += 1000;
    rt::setTestClock(rt::date(12, 1, 2026), rt::time(10, 0));
    const uint32_t invoice = built.enterAndPost(c.vendor, {amount}, c.retention);
    ASSERT_NE(invoice, 0u);
    if (c.part || c.retention)
      built.pendingPayment(invoice, c.part ? c.part : amount - c.retention, 0, c.retention, c.handCheck, c.handDate);
    else if (*c.handCheck)
      built.selectByHandCheck(invoice, c.handCheck, c.handDate);
    else
      ASSERT_TRUE(built.select(invoice).done);

    rt::setTestClock(c.runDate, rt::time(10, 0));
    const checks::RunCompletion run = *c.handCheck ? built.postHandPayments(c.runDate) : built.checkRun();
    ASSERT_TRUE(run.posted) << run.problem;
    const std::string ofInvoice = " WHERE \"InvoiceID\" = " + std::to_string(invoice);
    const long long year = rt::year(c.paidOn);
    const bool runsYear = rt::year(c.runDate) == year;
    {
      cycle_test::Sql q(path());
      EXPECT_EQ(q.number("SELECT \"PaidDate\" FROM \"APInv\"" + ofInvoice), c.part ? 0 : c.paidOn) << "the invoice's paid date";
      EXPECT_EQ(q.number("SELECT COUNT(*) FROM \"APInvPmt\"" + ofInvoice + " AND \"Posted\" = 1 AND \"PaidDate\" = " +
                         std::to_string(c.paidOn)),
                1)
          << "the payment's date";
    }
    // the year paid in, this year (the run's) or last year as of the run's day
    const long long paid = c.part ? c.part : amount;
    EXPECT_EQ(recalculationAgrees(c.vendor, "the run"), (PaidFigures{{{year, paid}}, runsYear ? paid : 0, runsYear ? 0 : paid}));

    rt::setTestClock(c.voidDate, rt::time(10, 0));
    const PostingResult voided = built.voidChecks(c.vendor);
    ASSERT_TRUE(voided.posted) << voided.problem;
    {
      cycle_test::Sql q(path());
      EXPECT_EQ(q.number("SELECT \"PaidDate\" FROM \"APInv\"" + ofInvoice), 0) << "open again";
      EXPECT_EQ(q.number("SELECT COALESCE(SUM(\"AmountPaid\" + \"RetentionPaid\"), 0) FROM \"APInvPmt\"" + ofInvoice +
                         " AND \"Posted\" = 1 AND \"PaidDate\" >= " + std::to_string(rt::date(1, 1, int(year))) +
                         " AND \"PaidDate\" <= " + std::to_string(rt::date(12, 31, int(year)))),
                0)
          << "the year's payments on file, the void's among them";
    }
    EXPECT_EQ(recalculationAgrees(c.vendor, "the void"), PaidFigures{}) << "the void takes it back from the year it was paid in";

    // paid again by a check of the void's day
    if (c.retention)   // its retention with the rest, as the pending payment form takes it
      built.pendingPayment(invoice, amount - c.retention, 0, c.retention);
    else
      ASSERT_TRUE(built.select(invoice).done);
    const checks::RunCompletion again = built.checkRun();
    ASSERT_TRUE(again.posted) << again.problem;
    {
      cycle_test::Sql q(path());
      EXPECT_EQ(q.number("SELECT \"PaidDate\" FROM \"APInv\"" + ofInvoice), c.voidDate) << "the invoice's paid date";
    }
    EXPECT_EQ(recalculationAgrees(c.vendor, "the check paying it again"),
              (PaidFigures{{{rt::year(c.voidDate), amount}}, amount, 0}));
    twk_test::CompanyBuilder::booksAgree(c.name);
  }
}

}  // namespace
}  // namespace posting_test
