/*
 * Checks the arithmetic that turns the stored amounts of an invoice or purchase order line into
 * what is paid, held, pending or still open. Table rows fill a fresh record and compare what the
 * shared functions return, first with decimals and then in whole cents. Payments waiting to be
 * posted change the flag shown and what is left to select, but not the balance owed. Further tests
 * cover what is cleared when an invoice becomes unpaid again, the rounding to cents, and the open
 * part of an order line.
 */
#include <gtest/gtest.h>

#include "twkap/shared/invoice_amounts.h"

using namespace twkap;

namespace {

// Dereferences the result of the parse unchecked, so it is meant for well-formed literals.
rt::Decimal dec(const char* t) { return *rt::Decimal::parse(t); }

TEST(InvoiceAmounts, PaidRemainingAndTheFlagShown) {
  // Amounts are given as text so they reach the decimals exactly. In "part paid", 30 of payments
  // and 10 of retention billed make 40 paid, and 100 - 40 - 2 of discount leaves 58. A pending
  // payment or retention waiting to be posted turns the flag to R without changing the remainder.
  // Open follows the stored status and not the remainder: "cents" has 0 left and is still open.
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

namespace {

// Every amount of an invoice from its fields, in cents.
TEST(InvoiceAmounts, PayableHeldPendingAndDiscountInCents) {
  // Amounts are whole cents. In "retention part billed", 10000 withheld less 4000 billed leaves
  // 6000 held, and 3000 waiting to be posted leaves 3000 to release; the balance is 100000 - 90000
  // - 4000 = 6000, while the payable part is 0 because the rest is retention. Backcharge and
  // surcharge lower the payable amount of type T (80000 - 15000 - 5000 = 60000) but not of type S,
  // where just the 8000 of retention comes off.
  struct Case {
    const char* what;
    const char* type;
    long long approved, retention, backcharged, surcharge, payments, discountTaken, retentionBilled;
    long long pending, discountToPost, retentionToPost, discount;
    int32_t expires;   // against today = 100
    bool voided;
    long long payable, payablesOpen, held, left, retentionLeft, discountNow, discountLater, owed;
    const char* posted;  // the pay status a posting leaves
  } cases[] = {
      {"new trade invoice", "T", 10000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, 10000, 10000, 0, 10000, 0, 0, 0, 10000, "O"},
      {"retention held", "S", 100000, 10000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, 90000, 90000, 10000, 90000, 10000, 0, 0, 100000, "O"},
      {"retention part billed", "S", 100000, 10000, 0, 0, 90000, 0, 4000, 0, 0, 3000, 0, 0, false, 0, 0, 6000, 0, 3000, 0, 0, 6000, "O"},
      {"discount unexpired", "T", 25000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 500, 110, false, 25000, 25000, 0, 25000, 0, 500, 500, 25000, "O"},
      {"discount expired", "T", 25000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 500, 90, false, 25000, 25000, 0, 25000, 0, 0, 500, 25000, "O"},
      {"discount expiring today", "T", 25000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 500, 100, false, 25000, 25000, 0, 25000, 0, 500, 500, 25000, "O"},
      {"part paid with part of the discount", "T", 25000, 0, 0, 0, 12000, 200, 0, 0, 0, 0, 500, 110, false, 12800, 12800, 0, 12800, 0, 300, 300, 12800, "O"},
      {"discount taken without one offered", "T", 25000, 0, 0, 0, 24000, 1000, 0, 0, 0, 0, 0, 110, false, 0, 0, 0, 0, 0, 0, 0, 0, "P"},
      {"payment pending", "T", 25000, 0, 0, 0, 0, 0, 0, 24500, 500, 0, 500, 110, false, 25000, 25000, 0, 0, 0, 500, 500, 25000, "O"},
      {"part pending", "T", 25000, 0, 0, 0, 0, 0, 0, 10000, 0, 0, 0, 0, false, 25000, 25000, 0, 15000, 0, 0, 0, 25000, "O"},
      {"backcharged subcontract", "S", 80000, 8000, 15000, 5000, 0, 0, 0, 0, 0, 0, 0, 0, false, 72000, 72000, 8000, 72000, 8000, 0, 0, 80000, "O"},
      {"backcharged trade invoice", "T", 80000, 0, 15000, 5000, 0, 0, 0, 0, 0, 0, 0, 0, false, 60000, 60000, 0, 60000, 0, 0, 0, 80000, "O"},
      {"retention release", "R", 27245, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, 27245, 27245, 0, 27245, 0, 0, 0, 27245, "O"},
      {"credit", "T", -4025, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, -4025, -4025, 0, -4025, 0, 0, 0, -4025, "O"},
      {"voided", "T", 5000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, true, 5000, 0, 0, 5000, 0, 0, 0, 5000, "P"},
      {"its reversal", "T", -5000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, true, -5000, 0, 0, -5000, 0, 0, 0, -5000, "P"},
      {"settled by its discount alone", "T", 500, 0, 0, 0, 0, 500, 0, 0, 0, 0, 500, 110, false, 0, 0, 0, 0, 0, 0, 0, 0, "P"},
      {"settled by retention billed alone", "S", 1000, 1000, 0, 0, 0, 0, 1000, 0, 0, 0, 0, 0, false, 0, 0, 0, 0, 0, 0, 0, 0, "P"},
      {"nothing owed and nothing paid", "T", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, 0, 0, 0, 0, 0, 0, 0, 0, "O"},
      {"backcharged in full, its discount offered and not taken", "T", 80000, 0, 80000, 0, 0, 0, 0, 0, 0, 0, 500, 110, false, 0, 0, 0, 0, 0, 500, 500, 80000, "O"},
  };
  for (const Case& c : cases) {
    // A new record for each row, so that no amount carries over from the row before.
    APInvRecord inv;
    inv.Type = c.type;
    // Every row starts as open, so a P expected from postedPayStatus has to come from the amounts
    // or the voided mark, not from the stored status.
    inv.PayStatusFlag = "O";
    inv.ApprovedAmount = centsAmount(c.approved);
    inv.Retention = centsAmount(c.retention);
    inv.BackCharged = centsAmount(c.backcharged);
    inv.WCSurchargeAmount = centsAmount(c.surcharge);
    inv.Payments = centsAmount(c.payments);
    inv.DiscountTaken = centsAmount(c.discountTaken);
    inv.RetentionBillingsApplied = centsAmount(c.retentionBilled);
    inv.PendingPayments = centsAmount(c.pending);
    inv.DiscountToBePosted = centsAmount(c.discountToPost);
    inv.RetentionToBePosted = centsAmount(c.retentionToPost);
    inv.Discount = centsAmount(c.discount);
    inv.DiscountExpires = c.expires;
    inv.Voided = c.voided ? 1 : 0;
    EXPECT_EQ(payableCents(inv), c.payable) << c.what;
    // Differs from the payable amount for voided invoices, which count as 0 here although their
    // own payable amount stays at 5000 or -5000.
    EXPECT_EQ(payablesOpenCents(inv), c.payablesOpen) << c.what;
    EXPECT_EQ(retentionHeldCents(inv), c.held) << c.what;
    // Takes off what is already pending: 25000 - 24500 - 500 of discount leaves nothing to select,
    // though 25000 stays payable until the payment is posted.
    EXPECT_EQ(leftToSelectCents(inv), c.left) << c.what;
    EXPECT_EQ(retentionLeftCents(inv), c.retentionLeft) << c.what;
    // With a date given, an expired discount counts as 0. An expiry of 90 is past on day 100,
    // while an expiry of 100 still holds on that day.
    EXPECT_EQ(discountAvailableCents(inv, 100), c.discountNow) << c.what;
    // Without a date the expiry is ignored, so the expired 500 is still reported. A part already
    // taken comes off in both forms: 500 - 200 = 300.
    EXPECT_EQ(discountAvailableCents(inv), c.discountLater) << c.what;
    EXPECT_EQ(vendorBalanceCents(inv), c.owed) << c.what;
    // The decimal remainder and the balance in cents are two routes to one figure and must agree.
    // Neither is reduced by backcharges: the invoice backcharged in full still shows 80000.
    EXPECT_EQ(cents(invoiceRemaining(inv)), c.owed) << c.what;
    // Pending money includes the discount to be posted but not the retention to be posted, as the
    // row with 3000 of the latter expects 0.
    EXPECT_EQ(pendingCents(inv), c.pending + c.discountToPost) << c.what;
    // Compares the characters, not the pointers. P needs a zero balance and something that settled
    // it, be it payment, discount or billed retention, or else a voided invoice; an invoice of 0
    // with nothing paid stays O.
    EXPECT_STREQ(postedPayStatus(inv), c.posted) << c.what;
  }
}

// An invoice made unpaid again keeps nothing of the payment it had: no check, no date, no co-payee.
TEST(InvoiceAmounts, MarkedUnpaidKeepsNothingOfItsPayment) {
  // Each field that must be cleared starts out filled, otherwise its check would pass on a new
  // record without the call doing anything.
  APInvRecord inv;
  inv.ApprovedAmount = dec("250");
  inv.Payments = dec("200");
  inv.PendingPayments = dec("50");
  inv.RetentionBillingsApplied = dec("10");
  inv.RetentionToBePosted = dec("5");
  inv.DiscountToBePosted = dec("2");
  inv.PendingCoPayee = 7;
  inv.PendingHandCheck = "1001";
  inv.PendingCheckingAccount = "OPER";
  inv.PendingHandCheckDate = 20260105;
  inv.PaidDate = 20260110;
  inv.CheckNo = "998";
  inv.CheckingAccount = "OPER";
  inv.PayStatusFlag = "P";
  markInvoiceUnpaid(inv);
  EXPECT_TRUE(inv.Payments.isZero());
  EXPECT_TRUE(inv.PendingPayments.isZero());
  EXPECT_TRUE(inv.RetentionBillingsApplied.isZero());
  EXPECT_TRUE(inv.RetentionToBePosted.isZero());
  EXPECT_TRUE(inv.DiscountToBePosted.isZero());
  EXPECT_EQ(inv.PendingCoPayee, 0u);
  EXPECT_EQ(inv.PendingHandCheck.str(), "");
  EXPECT_EQ(inv.PendingCheckingAccount.str(), "");
  EXPECT_EQ(inv.PendingHandCheckDate, 0);
  EXPECT_EQ(inv.PaidDate, 0);
  EXPECT_EQ(inv.CheckNo.str(), "");
  EXPECT_EQ(inv.CheckingAccount.str(), "");
  EXPECT_EQ(inv.PayStatusFlag.str(), "O");
  // The approved amount must survive. Before the call 250 - 200 - 10 = 40 remained; with payments
  // and billed retention gone, the whole 250 is owed again.
  EXPECT_EQ(inv.ApprovedAmount.value(), dec("250"));
  EXPECT_EQ(invoiceRemaining(inv), dec("250"));
}

TEST(InvoiceAmounts, CentsRoundHalfAwayFromZero) {
  // 1234.5 cents goes up to 1235, where rounding half to even would give 1234. The negative case
  // mirrors it, so a credit cancels its invoice to the cent.
  EXPECT_EQ(cents(dec("12.345")), 1235);
  EXPECT_EQ(cents(dec("-12.345")), -1235);
  EXPECT_EQ(cents(dec("0.004")), 0);
  EXPECT_EQ(centsAmount(-1), dec("-0.01"));
}

TEST(InvoiceAmounts, WhatAPurchaseOrderLineHasOpen) {
  // Quantity and amount are subtracted separately, with no unit price involved: in "fractions",
  // 33.33 - 10 = 23.33, whereas 1.75 of 2.5 units would come to 23.331. A line billed over goes
  // negative (10 - 12 = -2) and is not cut off at zero.
  struct Case {
    const char *what, *ordered, *invoiced, *total, *amountInvoiced, *openQuantity, *openAmount;
  } cases[] = {
      {"nothing billed", "10", "0", "1000", "0", "10", "1000"},
      {"part billed", "10", "4", "1000", "400", "6", "600"},
      {"billed over", "10", "12", "1000", "1250.50", "-2", "-250.5"},
      {"fractions", "2.5", "0.75", "33.33", "10", "1.75", "23.33"},
  };
  for (const Case& c : cases) {
    PODetailRecord l;
    l.QtyOrdered = dec(c.ordered);
    l.QtyInvoiced = dec(c.invoiced);
    l.TotalAmount = dec(c.total);
    l.AmountInvoiced = dec(c.amountInvoiced);
    EXPECT_EQ(poLineOpenQuantity(l), dec(c.openQuantity)) << c.what;
    EXPECT_EQ(poLineOpenAmount(l), dec(c.openAmount)) << c.what;
  }
}

}  // namespace
