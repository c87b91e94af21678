#include <gtest/gtest.h>

#include "twkap/shared/invoice_amounts.h"

using namespace twkap;

namespace {

rt::Decimal dec(const char* t) { return *rt::Decimal::parse(t); }

TEST(InvoiceAmounts, PaidRemainingAndTheFlagShown) {
  struct Case {
    const char* what;
    const char* status;
    const char *approved, *payments, *discount, *retentionBilled, *pending, *retentionToPost;
    const char *paid, *remaining, *flag;
    bool open, paidInFull;
  } cases[] = {
      {"new", "O", "100", "0", "0", "0", "0", "0", "0", "100", "O", true, false},
      {"part paid", "O", "100", "30", "2", "10", "0", "0", "40", "58", "O", true, false},
      {"payment pending", "O", "100", "0", "0", "0", "25", "0", "0", "100", "R", true, false},
      {"retention release waiting", "U", "100", "50", "0", "0", "0", "50", "50", "50", "R", true, false},
      {"retention release posted", "U", "100", "50", "0", "0", "0", "0", "50", "50", "O", true, false},
      {"ready as stored", "R", "100", "0", "0", "0", "0", "0", "0", "100", "R", true, false},
      {"paid with a discount", "P", "100", "98", "2", "0", "0", "0", "98", "0", "P", false, true},
      {"paid with retention billed", "P", "1000", "900", "0", "100", "0", "0", "1000", "0", "P", false, true},
      {"overpaid", "P", "100", "150", "0", "0", "0", "0", "150", "-50", "P", false, true},
      {"credit memo", "O", "-40.25", "0", "0", "0", "0", "0", "0", "-40.25", "O", true, false},
      {"cents", "O", "0.03", "0.01", "0.01", "0.01", "0", "0", "0.02", "0", "O", true, false},
  };
  for (const Case& c : cases) {
    APInvRecord inv;
    inv.PayStatusFlag = c.status;
    inv.ApprovedAmount = dec(c.approved);
    inv.Payments = dec(c.payments);
    inv.DiscountTaken = dec(c.discount);
    inv.RetentionBillingsApplied = dec(c.retentionBilled);
    inv.PendingPayments = dec(c.pending);
    inv.RetentionToBePosted = dec(c.retentionToPost);
    EXPECT_EQ(invoicePaid(inv), dec(c.paid)) << c.what;
    EXPECT_EQ(invoiceRemaining(inv), dec(c.remaining)) << c.what;
    EXPECT_EQ(invoicePayFlag(inv), c.flag) << c.what;
    EXPECT_EQ(invoiceOpen(inv), c.open) << c.what;
    EXPECT_EQ(invoicePaidInFull(inv), c.paidInFull) << c.what;
    // Every cent of the invoice is paid, taken as a discount or still owed.
    EXPECT_EQ(invoicePaid(inv) + inv.DiscountTaken.value() + invoiceRemaining(inv), inv.ApprovedAmount.value())
        << c.what;
  }
}

}  // namespace
