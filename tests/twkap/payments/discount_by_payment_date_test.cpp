// Whether a selection takes the invoice's discount depends on how it is paid: the check run looks
// at today (or takes any discount when told to), a hand check or card payment at the date it was
// paid, EFT takes any discount still available.
#include "fixture.h"

namespace payments_test {
namespace {

class DiscountByPaymentDate : public PayCompany {
 protected:
  void SetUp() override {
    PayCompany::SetUp();
    bankAccount(1);   // some cases pay by EFT
  }
};

TEST_F(DiscountByPaymentDate, TheDiscountIsTakenWhenItHadNotExpiredOnThePaymentsDate) {
  struct Case {
    const char* name;
    uint8_t kind;
    int32_t paidOn;   // the hand payment's date
    bool force;
    int32_t expires;
    bool taken;
  };
  const Case cases[] = {
      {"check run, expired yesterday", pay::CheckRun, 0, false, kToday - 1, false},
      {"check run, expires today", pay::CheckRun, 0, false, kToday, true},
      {"check run, expired, forced", pay::CheckRun, 0, true, kToday - 1, true},
      {"pre-notification check, expired, forced", pay::EftPreNote, 0, true, kToday - 1, true},
      {"hand check written before the discount expired", pay::HandCheck, kToday - 10, false, kToday - 5, true},
      {"hand check written on the last day", pay::HandCheck, kToday - 5, false, kToday - 5, true},
      {"hand check written after it expired", pay::HandCheck, kToday - 3, false, kToday - 5, false},
      {"hand check after it expired, forced: the check's date still decides", pay::HandCheck, kToday - 3, true, kToday - 5, false},
      {"card paid before it expired", pay::Card, kToday - 10, false, kToday - 5, true},
      {"card paid after it expired", pay::Card, kToday, false, kToday - 5, false},
      {"EFT, long expired", pay::Eft, 0, false, kToday - 100, true},
      // a discount without an expiry date has expired, as the list shows it
      {"check run, no expiry date", pay::CheckRun, 0, false, 0, false},
      {"check run, no expiry date, forced", pay::CheckRun, 0, true, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t id = posted({.discount = 2000, .discountExpires = c.expires}, {{100000}});
    pay::PayValues values;
    values.kind = c.kind;
    values.forceDiscount = c.force;
    if (c.kind == pay::HandCheck) values.handCheckNumber = std::to_string(1001 + (&c - cases));   // a check of its own
    if (c.kind == pay::Card) values.handCheckNumber = "Card";
    values.handCheckDate = c.paidOn;
    values.handCheckAccount = c.paidOn ? "1000" : "";
    const pay::Selected s = pay::selectInvoice(script, id, values);
    ASSERT_TRUE(s.done) << s.problem;
    const APInvRecord inv = stored(id);
    EXPECT_EQ(raw(inv.DiscountToBePosted.value()), c.taken ? 2000 : 0);
    EXPECT_EQ(raw(inv.PendingPayments.value()), c.taken ? 98000 : 100000);
    ASSERT_EQ(pending(id).size(), 1u);
    EXPECT_EQ(raw(pending(id)[0].DiscountTaken.value()), c.taken ? 2000 : 0);
  }
}

// A discount taken by an earlier payment leaves nothing to take: the selection pays what is open,
// never the taken discount over again. (A discount on an invoice that offers none is refused where
// the payment is written.)
TEST_F(DiscountByPaymentDate, ADiscountTakenWithoutOneOfferedIsNotPaidBack) {
  for (uint8_t kind : {pay::CheckRun, pay::Eft}) {
    SCOPED_TRACE(int(kind));
    const uint32_t none = posted({.approved = 100000, .discountExpires = kToday + 10, .type = "G"}, {{100000}});
    APInvPmtRecord typed;
    typed.InvoiceID = none;
    typed.AmountPaid = centsAmount(48000);
    typed.DiscountTaken = centsAmount(2000);
    std::string why;
    EXPECT_FALSE(pay::savePendingPayment(typed, pay::paymentLines(none, 0), &why));
    EXPECT_NE(why.find("offers no discount"), std::string::npos) << why;
    const uint32_t id = posted({.approved = 100000, .discount = 2000, .discountExpires = kToday + 10, .type = "G"}, {{100000}});
    // the earlier payment: 480.00 and the discount of 20.00 typed in the pending payment form, by a
    // hand check posted as the check printing window posts it (the last case's selection waits)
    pendingPayment(id, 48000, 2000, 0, "H-" + std::to_string(id), kToday);
    postHandPaymentsAlone(kToday);
    EXPECT_EQ(raw(stored(id).DiscountTaken.value()), 2000);
    booksAgree("the earlier payment");
    EXPECT_EQ(pay::rowDiscount(stored(id), kToday), 0);
    pay::PayValues values;
    values.kind = kind;
    const pay::Selected s = pay::selectInvoice(script, id, values);
    ASSERT_TRUE(s.done) << s.problem;
    const APInvRecord inv = stored(id);
    EXPECT_EQ(raw(inv.PendingPayments.value()), 50000);
    EXPECT_EQ(raw(inv.DiscountToBePosted.value()), 0);
  }
}

}  // namespace
}  // namespace payments_test
