// The money of a run as the books keep it: a check and its stub pay the invoice net of the discount
// taken, retention paid comes out of retention payable (never payables), and a void takes back what
// the check added to the vendor's year to date once, not twice.
#include "fixture.h"
#include "sql_books.h"

namespace checks_test {
namespace {

using MoneyKept = CheckCompany;

TEST_F(MoneyKept, ACheckAndItsStubPayTheInvoiceNetOfTheDiscountTaken) {
  selected({.discount = 2000, .discountExpires = kToday + 5}, {{100000}});
  CheckRunState& run = prepared();
  ASSERT_TRUE(CREATEAPCPRINT(run, BuildMode::CheckRun).ok);
  ASSERT_EQ(run.PrintRecords.size(), 1u);
  const APCPrintRecord& r = run.PrintRecords[0];
  EXPECT_EQ(cents(r.TotalNetAmount), 98000) << "the check is net of the discount";
  const StubLine line = stubSlot(r, 1);
  EXPECT_EQ(cents(line.gross), 100000);
  EXPECT_EQ(cents(line.discount), 2000);
  EXPECT_EQ(cents(line.netAmount), 98000);
  EXPECT_EQ(cents(run.PayQueue.at(0).amount), 98000);
  const RunCompletion done = completeCheckRun(run, run.PayQueue, false);
  ASSERT_TRUE(done.posted) << done.problem;
  sqlBooksAgree(path(), "the run");
  long long cash = 0;
  for (const auto& g : all<GLTransRecord>("GLTrans"))
    if (g.Account.str() == "1000") cash += g.DebitCredit.str() == "C" ? cents(g.Amount) : -cents(g.Amount);
  EXPECT_EQ(cash, 98000) << "the bank pays the net";
}

TEST_F(MoneyKept, RetentionPaidComesOutOfRetentionPayableAndAVoidTakesThePaidYearBackOnce) {
  costCode("J1");
  const uint32_t id = subcontract(2, 100000, 10000);   // a 1099 vendor
  ASSERT_TRUE(select(id).done);
  ASSERT_TRUE(selectRetention(id).done) << "its retention too";
  std::string why;
  ASSERT_TRUE(checkRun(&why).posted) << why;
  sqlBooksAgree(path(), "the run paying the retention");
  auto accountNet = [](const char* account) {
    long long net = 0;
    for (const auto& g : all<GLTransRecord>("GLTrans"))
      if (g.Account.str() == account) net += g.DebitCredit.str() == "D" ? cents(g.Amount) : -cents(g.Amount);
    return net;
  };
  EXPECT_EQ(accountNet("2100"), 0) << "retention payable: held 100.00, paid 100.00";
  EXPECT_EQ(accountNet("2000"), 0) << "payables: 900.00 owed, 900.00 paid";
  auto paidThisYear = [] {
    for (const auto& v : all<APVendorRecord>("APVendor"))
      if (v.VendorID == 2) return cents(v.PaidThisYear);
    return -1LL;
  };
  EXPECT_EQ(paidThisYear(), 100000);
  ASSERT_TRUE(voidChecks(2).posted);
  sqlBooksAgree(path(), "the void");
  EXPECT_EQ(paidThisYear(), 0) << "the void takes back what the check paid, once";
  long long history = 0;
  for (const auto& h : all<APHistRecord>("APHist"))
    if (h.VendorID == 2) history += cents(h.Amount);
  EXPECT_EQ(history, 0) << "the 1099 history of the year as well";
}

}  // namespace
}  // namespace checks_test
