#include "twkap/shared/invoice_amounts.h"

namespace twkap {

rt::Decimal invoicePaid(const APInvRecord& inv) {
  return inv.Payments.value() + inv.RetentionBillingsApplied.value();
}

rt::Decimal invoiceRemaining(const APInvRecord& inv) {
  return inv.ApprovedAmount.value() - inv.Payments.value() - inv.DiscountTaken.value() -
         inv.RetentionBillingsApplied.value();
}

long long vendorBalanceCents(const APInvRecord& inv) { return (long long)invoiceRemaining(inv).scaledTo(2); }

std::string invoicePayFlag(const APInvRecord& inv) {
  const std::string stored = inv.PayStatusFlag.str();
  if (stored != "O" && stored != "U") return stored;
  return !inv.PendingPayments.isZero() || !inv.RetentionToBePosted.isZero() ? "R" : "O";
}

bool invoicePaidInFull(const APInvRecord& inv) { return inv.PayStatusFlag.str() == "P"; }

bool invoiceOpen(const APInvRecord& inv) {
  const std::string s = inv.PayStatusFlag.str();
  return s == "O" || s == "R" || s == "U";
}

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

}  // namespace twkap
