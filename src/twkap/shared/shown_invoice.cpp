#include "twkap/shared/shown_invoice.h"

#include <vector>

#include "rt/text.h"
#include "suite/currency.h"
#include "twkap/shared/invoice_amounts.h"
#include "twkap/shared/on_file.h"

namespace twkap {

namespace {

std::string money(Cents c) { return suite::EDITCURRENCY(centsAmount(c), "", "Amount"); }

// How the invoice's pending payments pay it: the first one not posted, in key order (3 EFT).
int pendingKind(uint32_t invoiceId) {
  Local<APInvPmtRecord> p("APInvPmt");
  p.buf.InvoiceID = invoiceId;
  p.acc.SetRange(APInvPmtRecord::KeyInvoiceID, 1);
  while (p.acc.TryNext() == db::Level::Benign)
    if (p.buf.Posted != 1) return p.buf.HandCheck;
  return -1;
}

bool sameSelection(const APInvRecord& a, const APInvRecord& b) {
  return cents(a.PendingPayments) == cents(b.PendingPayments) && cents(a.RetentionToBePosted) == cents(b.RetentionToBePosted) &&
         cents(a.DiscountToBePosted) == cents(b.DiscountToBePosted) && a.PartialPayment == b.PartialPayment &&
         rt::clip(a.PendingHandCheck.str()) == rt::clip(b.PendingHandCheck.str()) && a.PendingHandCheckDate == b.PendingHandCheckDate &&
         rt::clip(a.PendingCheckingAccount.str()) == rt::clip(b.PendingCheckingAccount.str()) && a.PendingCoPayee == b.PendingCoPayee;
}

// What the invoice's selection for payment is now, in words.
std::string selectionNow(const APInvRecord& now) {
  const Cents selected = cents(now.PendingPayments) + cents(now.RetentionToBePosted);
  if (selected == 0 && cents(now.DiscountToBePosted) == 0) return "its selection for payment was cleared";
  std::string how;
  const std::string check = rt::clip(now.PendingHandCheck.str());
  if (now.PartialPayment >= 2) how = " by " + std::to_string(now.PartialPayment) + " partial payments";
  else if (check == "Card") how = " by credit card";
  else if (!check.empty() && check != "PreNote") how = " by hand check " + check;
  else if (pendingKind(now.InvoiceID) == 3) how = " by EFT";
  else how = " by the check run";
  const bool inPart = leftToSelectCents(now) != 0 || retentionLeftCents(now) != 0;
  return "it is now selected for payment" + std::string(inPart ? " in part" : "") + how + " (" + money(selected) + ")";
}

// The invoice with nothing selected for payment or held on it.
APInvRecord unselected(APInvRecord r) {
  r.PendingPayments = rt::Decimal();
  r.RetentionToBePosted = rt::Decimal();
  r.DiscountToBePosted = rt::Decimal();
  r.PartialPayment = 0;
  r.PendingHandCheck = "";
  r.PendingHandCheckDate = 0;
  r.PendingCheckingAccount = "";
  r.PendingCoPayee = 0;
  r.HoldPayment = 0;
  r.HoldReason = "";
  return r;
}

}  // namespace

ShownInvoice notDrawnYet(const db::Buffer<APInvRecord>& now) {
  const APInvRecord plain = unselected(now.rec());
  if (now.HoldPayment == 0 && sameSelection(now.rec(), plain)) return {now.rec(), stampOf(now)};
  return {plain, ReadStamp{}};
}

std::string changedSinceShown(const ShownInvoice& shown, const APInvRecord* now) {
  const APInvRecord& was = shown.rec;
  const std::string number = rt::clip(was.InvoiceNo.str());
  const std::string name = "Invoice " + (number.empty() ? std::string() : number + " ") + "(record " + std::to_string(was.InvoiceID) +
                           ") from vendor (" + std::to_string(was.VendorID) + ") " + rt::clip(vendorName(was.VendorID));
  if (!now) return name + " was deleted at another station after this list showed it.";
  std::vector<std::string> what;
  if (rt::upper(rt::clip(now->PayStatusFlag.str())) == "P" && rt::upper(rt::clip(was.PayStatusFlag.str())) != "P")
    what.push_back("it is now paid");
  else if (cents(now->Payments) != cents(was.Payments))
    what.push_back("a payment of " + money(cents(now->Payments) - cents(was.Payments)) + " was posted");
  if (now->HoldPayment != 0 && was.HoldPayment == 0) {
    const std::string reason = rt::clip(now->HoldReason.str());
    what.push_back("it is now on payment hold" + (reason.empty() ? std::string() : " (" + reason + ")"));
  } else if (now->HoldPayment == 0 && was.HoldPayment != 0) {
    what.push_back("its payment hold was released");
  }
  if (!sameSelection(*now, was)) what.push_back(selectionNow(*now));
  if (what.empty()) what.push_back("it was changed there");
  std::string text = shown.read.read() ? name + " was changed at another station after this list showed it: "
                                       : name + " was left as saved: this list has not shown it yet, and what this or another station "
                                                "saved on it was never shown here: ";
  for (size_t i = 0; i < what.size(); ++i) text += (i ? "; " : "") + what[i];
  return text + ".";
}

}  // namespace twkap
