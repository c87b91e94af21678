/*
 * Works out what is paid, owed, held back and still selectable on an invoice from the amounts
 * stored in its record. The figures build on each other: payableCents feeds the posted pay status
 * and the amount left to select, and retentionHeldCents feeds the status and the retention left.
 * Comparisons are made in whole cents, so a zero test is exact. Apart from markInvoiceUnpaid,
 * which edits the record in memory, and vendorOwedCents, which reads the invoice file, these are
 * plain calculations on the record passed in.
 */
#include "twkap/shared/invoice_amounts.h"

#include "twkap/shared/record_work.h"

namespace twkap {

// The scaled integer at two places is the cent count: 12.34 becomes 1234.
Cents cents(const rt::Decimal& amount) { return Cents(amount.scaledTo(2)); }
rt::Decimal centsAmount(Cents c) { return rt::Decimal::fromScaled(c, 2); }

rt::Decimal invoicePaid(const APInvRecord& inv) {
  return inv.Payments.value() + inv.RetentionBillingsApplied.value();
}

rt::Decimal invoiceRemaining(const APInvRecord& inv) {
  return inv.ApprovedAmount.value() - inv.Payments.value() - inv.DiscountTaken.value() -
         inv.RetentionBillingsApplied.value();
}

Cents vendorBalanceCents(const APInvRecord& inv) { return cents(invoiceRemaining(inv)); }

Cents heldBeforeApprovalCents(const APInvRecord& inv) {
  // payableCents adds this back and then subtracts the same two amounts, so on types S and R they
  // cancel out.
  return inv.Type == "S" || inv.Type == "R" ? cents(inv.BackCharged) + cents(inv.WCSurchargeAmount) : 0;
}

Cents payableCents(const APInvRecord& inv) {
  // With 1000.00 approved and 100.00 backcharged, a trade invoice has 900.00 payable; on type S
  // the 100.00 is added and taken off again, leaving 1000.00.
  return cents(inv.ApprovedAmount) + heldBeforeApprovalCents(inv) - cents(inv.Retention) - cents(inv.BackCharged) -
         cents(inv.WCSurchargeAmount) - cents(inv.Payments) - cents(inv.DiscountTaken);
}

Cents payablesOpenCents(const APInvRecord& inv) { return inv.Voided ? 0 : payableCents(inv); }

Cents retentionHeldCents(const APInvRecord& inv) { return cents(inv.Retention) - cents(inv.RetentionBillingsApplied); }

const char* postedPayStatus(const APInvRecord& inv) {
  if (inv.Voided) return "P";
  // A negative payable keeps the invoice open too, but retention counts only above zero.
  if (payableCents(inv) != 0 || retentionHeldCents(inv) > 0) return "O";
  // Each amount is tested by itself, so a payment and a discount that offset each other still
  // count as settlement.
  const bool settled = cents(inv.Payments) || cents(inv.DiscountTaken) || cents(inv.RetentionBillingsApplied);
  return settled ? "P" : "O";
}

Cents pendingCents(const APInvRecord& inv) { return cents(inv.PendingPayments) + cents(inv.DiscountToBePosted); }

Cents leftToSelectCents(const APInvRecord& inv) { return payableCents(inv) - pendingCents(inv); }

Cents retentionLeftCents(const APInvRecord& inv) { return retentionHeldCents(inv) - cents(inv.RetentionToBePosted); }

// An invoice that offered no discount has none left, whatever an earlier payment took as discount.
Cents discountAvailableCents(const APInvRecord& inv) {
  return cents(inv.Discount) == 0 ? 0 : cents(inv.Discount) - cents(inv.DiscountTaken);
}

Cents discountAvailableCents(const APInvRecord& inv, int32_t today) {
  // The expiry day itself still earns the discount.
  return inv.DiscountExpires < today ? 0 : discountAvailableCents(inv);
}

std::string invoicePayFlag(const APInvRecord& inv) {
  const std::string stored = inv.PayStatusFlag.str();
  // Only O and U are worked out afresh from the pending amounts.
  if (stored != "O" && stored != "U") return stored;
  return !inv.PendingPayments.isZero() || !inv.RetentionToBePosted.isZero() ? "R" : "O";
}

bool invoicePaidInFull(const APInvRecord& inv) { return inv.PayStatusFlag.str() == "P"; }

bool invoiceOpen(const APInvRecord& inv) {
  const std::string s = inv.PayStatusFlag.str();
  return s == "O" || s == "R" || s == "U";
}

// Changes only the record in memory; the caller has to save it.
void markInvoiceUnpaid(APInvRecord& inv) {
  inv.Payments = rt::Decimal();
  inv.PendingPayments = rt::Decimal();
  inv.RetentionBillingsApplied = rt::Decimal();
  inv.RetentionToBePosted = rt::Decimal();
  inv.DiscountToBePosted = rt::Decimal();
  inv.PendingCoPayee = 0;
  inv.PendingHandCheck = "";
  inv.PendingCheckingAccount = "";
  inv.PendingHandCheckDate = 0;
  inv.PaidDate = 0;
  inv.CheckNo = "";
  inv.CheckingAccount = "";
  inv.PayStatusFlag = "O";
}

std::optional<Cents> vendorOwedCents(uint32_t vendorId) {
  Local<APInvRecord> inv("APInv");
  if (inv.acc.Open() == db::Level::Notify) return std::nullopt;
  inv.buf.VendorID = vendorId;
  if (inv.acc.SetRange(APInvRecord::KeyVendorID, 1) != db::Level::Benign) return std::nullopt;
  Cents total = 0;
  while (inv.acc.TryNext() == db::Level::Benign) total += vendorBalanceCents(inv.buf.rec());
  // The loop also ends on a failed read, so a partial total is dropped instead of returned as the
  // balance.
  if (!endedCleanly()) return std::nullopt;
  return total;
}

rt::Decimal poLineOpenQuantity(const PODetailRecord& line) { return line.QtyOrdered.value() - line.QtyInvoiced.value(); }

rt::Decimal poLineOpenAmount(const PODetailRecord& line) {
  return (line.TotalAmount.value() - line.AmountInvoiced.value()).rounded(2);
}

}  // namespace twkap
