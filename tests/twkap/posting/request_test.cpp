// A posting asked by a request inside the caller's unit of work: the suite's globals play no part,
// and what is posted stays or goes with the caller's unit, which the posting never commits.
#include "fixture.h"
#include "twkap/shared/record_work.h"

namespace posting_test {
namespace {

TEST_F(PostingCompany, ARequestPostsInsideTheCallersUnitOfWorkWhichAloneKeepsIt) {
  batch(1);
  invoice(1, 1, {{"G/L Account", "5100", 10000}});
  batch(2);
  invoice(2, 2, {{"G/L Account", "5100", 4000}});
  // the globals name another batch: the request alone says what is posted
  TagQue.free();
  tag(2);
  const Counts before = Counts::now();
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "the caller commits" : "the caller takes its work back");
    PostingRequest q;
    q.type = PostInvoiceBatches;
    q.tagged = {1};
    q.userId = UserID.str();
    PostingResult r;
    {
      WorkUnit caller(&db_, 5);
      ASSERT_TRUE(caller.owner());
      r = twkap::post(q, caller);
      ASSERT_TRUE(r.posted) << r.problem;
      EXPECT_TRUE(db_.inTransaction()) << "the posting ended its caller's unit of work";
      EXPECT_EQ(count<APInvRecord>("APInv"), before.invoices + 1) << "seen inside the unit";
      if (keep) {
        ASSERT_TRUE(caller.commit());
      }
    }
    EXPECT_EQ(r.invoices, 1);
    if (!keep) {
      EXPECT_TRUE(Counts::now() == before);
    }
  }
  ASSERT_EQ(all<APInvRecord>("APInv").size(), size_t(before.invoices + 1));
  EXPECT_EQ(all<APInvRecord>("APInv").front().VendorID, 1u) << "batch 1 was posted, not the tagged batch 2";
  EXPECT_TRUE(ledgerProblems().empty());
}

TEST_F(PostingCompany, TheGlobalsMakeTheRequestOfTheSuitesEntry) {
  TagQue.free();
  tag(7);
  tag(3);
  DecimalVariable = rt::Decimal(12);
  BadType = "!";
  GLTransDesc = "Entered twice";
  GlobalDate = kToday;
  SelectedFiscalPeriod = 2;
  AccountField = "1000";
  const PostingRequest q = postingRequestFromGlobals(PostInvoiceVoids);
  EXPECT_EQ(q.type, PostInvoiceVoids);
  EXPECT_EQ(q.tagged, (std::vector<uint32_t>{3, 7}));
  EXPECT_EQ(q.batchId, 12);
  EXPECT_TRUE(q.periodClosed);
  EXPECT_EQ(q.voidDescription, "Entered twice");
  EXPECT_EQ(q.date, kToday);
  EXPECT_EQ(q.fiscalPeriod, 2);
  EXPECT_EQ(q.checkingAccount, "1000");
  EXPECT_EQ(q.userId, UserID.str());
  TagQue.free();
  DecimalVariable = rt::Decimal();
  BadType = "";
  GLTransDesc = "";
  GlobalDate = 0;
  SelectedFiscalPeriod = 0;
  AccountField = "";
}

}  // namespace
}  // namespace posting_test
