// A retention payment invoice posted from its batch: what it releases leaves retention payable, its
// backcharge and insurance surcharge go to their accounts, and the rest is payable to the vendor.
#include <map>

#include "fixture.h"
#include "twkap/shared/invoice_amounts.h"

namespace posting_test {
namespace {

TEST_F(PostingCompany, ARetentionReleaseWithASurchargePostsBalanced) {
  batch(1);
  // The posted subcontract invoice that withheld all of its 300.00, reserved by the release in the batch.
  APInvRecord held;
  held.InvoiceID = 500;
  held.VendorID = 3;
  held.Type = "S";
  held.InvoiceNo = "SUB-1";
  held.InvoiceDate = kToday;
  held.Posted = 1;
  held.ApprovedAmount = centsAmount(30000);
  held.Retention = centsAmount(30000);
  held.RetentionToBePosted = centsAmount(30000);
  held.PayStatusFlag = "U";
  put("APInv", held);
  {   // the retention held is owed to the vendor: its balance
    db::Buffer<APVendorRecord> v("APVendor");
    db::Access<APVendorRecord> a(v);
    v.VendorID = 3;
    ASSERT_EQ(a.Fetch(APVendorRecord::KeyVendorID), db::Level::Benign);
    v.CurrentBalance = centsAmount(30000);
    ASSERT_EQ(a.Update(), db::Level::Benign);
  }
  APInvRecord r;
  r.InvoiceID = 900;
  r.BatchNo = "1";
  r.VendorID = 3;
  r.Type = "R";
  r.InvoiceNo = "RET-1";
  r.InvoiceDate = kToday;
  r.PayStatusFlag = "O";
  r.BackCharged = centsAmount(2000);
  r.BackChargeAccount = "6000";
  r.WCSurchargeAmount = centsAmount(755);
  r.WCSurchargeAccount = "5100";
  r.ApprovedAmount = centsAmount(30000 - 2000 - 755);
  put("APInvB", r);
  APDetailRecord d;
  d.DetailID = 1;
  d.InvoiceID = 900;
  d.RecInvID = 500;
  d.AmtRec = centsAmount(30000);
  put("APDetB", d);
  tag(1);

  PostingResult res = post(PostInvoiceBatches);
  ASSERT_TRUE(res.posted) << res.problem;
  EXPECT_EQ(res.debitCents, 30000);
  EXPECT_EQ(res.creditCents, 30000);
  std::map<std::string, long long> byAccount;
  for (const auto& g : all<GLTransRecord>("GLTrans"))
    byAccount[g.Account.str()] += (long long)g.Amount.raw() * (g.DebitCredit == "D" ? 1 : -1);
  EXPECT_EQ(byAccount["2100"], 30000) << "released out of retention payable";
  EXPECT_EQ(byAccount["6000"], -2000) << "the backcharge";
  EXPECT_EQ(byAccount["5100"], -755) << "the insurance surcharge";
  EXPECT_EQ(byAccount["2000"], -27245) << "payable to the subcontractor";
  for (const auto& i : all<APInvRecord>("APInv")) {
    if (i.InvoiceID == 500) {
      EXPECT_EQ((long long)i.RetentionBillingsApplied.raw(), 30000);
      EXPECT_EQ((long long)i.RetentionToBePosted.raw(), 0);
      EXPECT_EQ(i.PayStatusFlag.str(), "O");
    } else {
      EXPECT_EQ(payablesOpenCents(i), 27245) << "the release is open for what it pays";
    }
  }
  for (const auto& v : all<APVendorRecord>("APVendor"))
    if (v.VendorID == 3) {
      EXPECT_EQ((long long)v.CurrentBalance.raw(), 27245);
    }
  for (const auto& p : ledgerProblems()) ADD_FAILURE() << p;

  // Voided with a copy to the batch: the retention is held again, reserved by the copy.
  uint32_t postedId = 0;
  for (const auto& i : all<APInvRecord>("APInv"))
    if (i.InvoiceNo.str() == "RET-1") postedId = i.InvoiceID;
  TagQue.free();
  tag(postedId);
  GlobalDate = kToday;
  DecimalVariable = rt::Decimal(1);
  res = post(PostInvoiceVoids);
  ASSERT_TRUE(res.posted) << res.problem;
  for (const auto& i : all<APInvRecord>("APInv"))
    if (i.InvoiceID == 500) {
      EXPECT_EQ((long long)i.RetentionBillingsApplied.raw(), 0);
      EXPECT_EQ((long long)i.RetentionToBePosted.raw(), 30000);
      EXPECT_EQ(i.PayStatusFlag.str(), "U");
    }
  for (const auto& p : ledgerProblems()) ADD_FAILURE() << "after the void: " << p;
  // Posted again from the batch, it releases the retention once more, balanced.
  TagQue.free();
  tag(1);
  res = post(PostInvoiceBatches);
  ASSERT_TRUE(res.posted) << res.problem;
  for (const auto& i : all<APInvRecord>("APInv"))
    if (i.InvoiceID == 500) {
      EXPECT_EQ((long long)i.RetentionBillingsApplied.raw(), 30000);
      EXPECT_EQ((long long)i.RetentionToBePosted.raw(), 0);
    }
  for (const auto& p : ledgerProblems()) ADD_FAILURE() << "posted again: " << p;
}

}  // namespace
}  // namespace posting_test
