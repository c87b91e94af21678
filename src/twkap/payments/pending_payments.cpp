// Pending payments and their line shares: entered, changed, deleted and restored.
#include "twkap/payments/payment_rules.h"

#include "db/merge.h"
#include "twkap/payments/payment_work.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <unordered_map>

#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "suite/currency.h"
#include "twkap/invoices/vendor_warnings.h"
#include "twkap/shared/checking_accounts.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/invoice_amounts.h"
#include "twkap/shared/ledger_sources.h"
#include "twkap/shared/on_file.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/vendor_bank.h"
#include "twkap/vendors/vendor_logic.h"

namespace twkap::payments {

using namespace work;

std::vector<long long> lineShares(const std::vector<long long>& lineOpen, long long amount) {
  // a credit's negative amount over its lines' negative open amounts, as its mirror image
  if (amount < 0) {
    std::vector<long long> mirrored;
    for (long long o : lineOpen) mirrored.push_back(-o);
    std::vector<long long> out = lineShares(mirrored, -amount);
    for (long long& o : out) o = -o;
    return out;
  }
  // the same proportion as the discount, and never beyond a line's open amount
  std::vector<long long> out = discountShares(lineOpen, amount);
  long long over = 0;
  for (size_t i = 0; i < out.size(); ++i)
    if (out[i] > lineOpen[i]) {
      over += out[i] - lineOpen[i];
      out[i] = lineOpen[i];
    }
  for (size_t i = 0; i < out.size() && over > 0; ++i) {
    const long long room = std::max(0LL, lineOpen[i] - out[i]);
    const long long take = std::min(room, over);
    out[i] += take;
    over -= take;
  }
  return out;
}

long long sharesTotal(const std::vector<LineShare>& lines) {
  long long t = 0;
  for (const auto& l : lines) t += l.share;
  return t;
}
long long unpaidTotal(const std::vector<LineShare>& lines) {
  long long t = 0;
  for (const auto& l : lines) t += l.unpaid;
  return t;
}

void spreadInFull(std::vector<LineShare>& lines, long long amount, bool opening) {
  // Ticked, the lines that owe in the payment's direction take part (a credit's amount goes over its
  // credit lines). The lines passed over hold nothing of it: a share an earlier amount or the opening
  // spread put there would leave the lines adding up to more or less than the payment.
  std::vector<size_t> take;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (opening ? lines[i].unpaid != 0 : amount < 0 ? lines[i].unpaid < 0 : lines[i].unpaid > 0) take.push_back(i);
    else lines[i].share = 0;
  }
  long long left = amount;
  for (size_t n = 0; n < take.size(); ++n) {
    LineShare& l = lines[take[n]];
    // Every line its unpaid amount, the last line what is left. When the form opens, a credit line
    // takes its part even after the lines before it took the whole payment; ticked, a line takes no
    // more than is left of the payment.
    l.share = n + 1 == take.size() ? left
              : opening                ? l.unpaid
              : amount < 0             ? std::max(l.unpaid, std::min(left, 0LL))
                                       : std::min(l.unpaid, std::max(left, 0LL));
    left -= l.share;
  }
}

void spreadProportional(std::vector<LineShare>& lines, long long amount) {
  if (amount == 0) {
    for (auto& l : lines) l.share = 0;
    return;
  }
  // the lines that owe in the payment's direction: a credit's over its credit lines
  std::vector<long long> open;
  for (const auto& l : lines) open.push_back(amount < 0 ? std::min(0LL, l.unpaid) : std::max(0LL, l.unpaid));
  const std::vector<long long> shares = lineShares(open, amount);
  for (size_t i = 0; i < lines.size(); ++i) lines[i].share = shares[i];
}

void spreadAmountChange(std::vector<LineShare>& lines, long long amount) {
  if (lines.size() == 1) {
    lines[0].share = amount;
    return;
  }
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].unpaid == amount) {
      for (size_t j = 0; j < lines.size(); ++j) lines[j].share = i == j ? amount : 0;
      return;
    }
  spreadProportional(lines, amount);
}

long long gstBeyondLines(const APInvRecord& inv, const std::vector<LineShare>& lines, uint32_t paymentId, long long amount,
                         long long discount) {
  const long long gst = cents(inv.VATaxAmount);
  if (gst == 0 || inv.Type.str() != "T") return 0;
  // what the invoice owes past its lines: what remains to pay, less the other pending payments, less
  // what the lines still owe; never more GST than the invoice carries
  long long others = 0;
  for (const auto& o : pendingPayments(inv.InvoiceID))
    if (o.RecordID != paymentId) others += cents(o.AmountPaid) + cents(o.DiscountTaken);
  const long long pastLines = openToPay(inv) - others - unpaidTotal(lines);
  const long long gstOpen = gst > 0 ? std::clamp(pastLines, 0LL, gst) : std::clamp(pastLines, gst, 0LL);
  const long long beyond = amount - (unpaidTotal(lines) - discount);
  return gstOpen > 0 ? std::clamp(beyond, 0LL, gstOpen) : std::clamp(beyond, gstOpen, 0LL);
}

std::vector<APInvPmtRecord> pendingPayments(uint32_t invoiceId, AsRead* read) {
  Local<APInvPmtRecord> p("APInvPmt");
  std::vector<APInvPmtRecord> out;
  if (read) read->clear();
  p.buf.InvoiceID = invoiceId;
  p.acc.SetRange(APInvPmtRecord::KeyInvoiceID, 1);
  while (p.acc.TryNext() == db::Level::Benign)
    if (p.buf.Posted != 1) {
      out.push_back(p.buf.rec());
      if (read) read->keep(p.buf, p.buf.RecordID);
    }
  std::sort(out.begin(), out.end(), [](const APInvPmtRecord& x, const APInvPmtRecord& y) { return x.RecordID < y.RecordID; });
  return out;
}

namespace {

// The line shares held by the invoice's pending payments: detail id -> (payment id -> amount).
std::unordered_map<uint32_t, std::unordered_map<uint32_t, long long>> heldShares(Local<APDetPmtRecord>& d,
                                                                                   const std::vector<APInvPmtRecord>& pending) {
  std::unordered_map<uint32_t, std::unordered_map<uint32_t, long long>> out;
  for (const auto& p : pending) {
    d.buf.clear();
    d.buf.APIPID = p.RecordID;
    d.acc.SetRange(APDetPmtRecord::KeyAPIPID, 1);
    while (d.acc.TryNext() == db::Level::Benign) out[d.buf.DetailID][p.RecordID] += cents(d.buf.AmountPaid);
  }
  return out;
}

}  // namespace

std::vector<LineShare> paymentLines(uint32_t invoiceId, uint32_t paymentId) {
  Local<APDetailRecord> det("APDetail");
  Local<APDetPmtRecord> d("APDetPmt");
  const std::vector<APInvPmtRecord> pending = pendingPayments(invoiceId);
  auto held = heldShares(d, pending);
  long long discount = 0;   // the payment's discount, held on its lines beside the amount paid
  for (const auto& p : pending)
    if (p.RecordID == paymentId) discount = cents(p.DiscountTaken);
  std::vector<LineShare> out;
  det.buf.InvoiceID = invoiceId;
  det.acc.SetRange(APDetailRecord::KeyInvoiceID, 1);
  while (det.acc.TryNext() == db::Level::Benign) {
    LineShare l;
    l.detailId = det.buf.DetailID;
    l.distribution = rt::clip(det.buf.AccountDisplay.str());
    l.total = cents(det.buf.TotalAmount);
    long long others = 0;
    for (const auto& [payment, amount] : held[l.detailId]) {
      if (payment == paymentId) l.share += amount;
      else others += amount;
    }
    l.unpaid = l.total - cents(det.buf.Payments) - others;
    l.coPayee = det.buf.CoPayee;
    out.push_back(l);
  }
  if (discount != 0) {
    std::vector<long long> onLines;
    for (const auto& l : out) onLines.push_back(discount < 0 ? std::min(0LL, l.share) : std::max(0LL, l.share));
    const std::vector<long long> parts = lineShares(onLines, discount);
    for (size_t i = 0; i < out.size(); ++i) out[i].share -= parts[i];
  }
  return out;
}

long long releaseReservationCents(const APInvRecord& inv) {
  // a release names any posted invoice of its contract holding retention: a subcontract, or an
  // invoice of another type (an imported trade invoice) withholding retention under the job's cost code
  if (retentionHeldCents(inv) == 0) return 0;
  // the release invoices of the contract: the vendor's, and any of the job's cost code
  std::vector<uint32_t> releases;
  Local<APInvRecord> b("APInvB");
  b.buf.clear();
  b.buf.VendorID = inv.VendorID;
  b.acc.SetRange(APInvRecord::KeyVendorID, 1);
  while (b.acc.TryNext() == db::Level::Benign)
    if (b.buf.Type.str() == "R") releases.push_back(b.buf.InvoiceID);
  b.buf.clear();
  b.buf.JobID = inv.JobID.str();
  b.buf.CostCode = inv.CostCode.str();
  b.acc.SetRange(APInvRecord::KeyJobCostCode, 2);
  while (b.acc.TryNext() == db::Level::Benign)
    if (b.buf.Type.str() == "R") releases.push_back(b.buf.InvoiceID);
  std::sort(releases.begin(), releases.end());
  releases.erase(std::unique(releases.begin(), releases.end()), releases.end());
  long long reserved = 0;
  Local<APDetBRecord> d("APDetB");
  for (uint32_t id : releases) {
    d.buf.clear();
    d.buf.InvoiceID = id;
    d.acc.SetRange(APDetBRecord::KeyInvoiceID, 1);
    while (d.acc.TryNext() == db::Level::Benign)
      if (d.buf.RecInvID == inv.InvoiceID) reserved += cents(d.buf.AmtRec);
  }
  return reserved;
}

void sumPending(APInvRecord& inv, const std::vector<APInvPmtRecord>& payments) {
  long long amount = 0, discount = 0, retention = 0;
  inv.PendingHandCheck = "";
  inv.PendingHandCheckDate = 0;
  inv.PendingCheckingAccount = "";
  inv.PendingCoPayee = 0;
  for (const auto& p : payments) {
    amount += cents(p.AmountPaid);
    discount += cents(p.DiscountTaken);
    retention += cents(p.RetentionPaid);
    inv.PendingHandCheck = p.CheckNo.str().substr(0, 12);
    inv.PendingHandCheckDate = p.PaidDate;
    inv.PendingCheckingAccount = p.CheckingAccount.str();
    inv.PendingCoPayee = p.CoPayee;
  }
  inv.PendingPayments = M(amount);
  inv.DiscountToBePosted = M(discount);
  inv.RetentionToBePosted = M(retention + releaseReservationCents(inv));
  inv.PartialPayment = uint8_t(std::min<size_t>(payments.size(), 255));
}

std::string overpayment(const APInvRecord& inv, bool cancelling) {
  // what remains: approved less retention, posted payments and posted discount; the retention on
  // its own: retention less retention billed
  const long long remaining = payableCents(inv);
  const long long s = cents(inv.PendingPayments) + cents(inv.DiscountToBePosted);
  const long long approved = cents(inv.ApprovedAmount);
  // The retention the pending payments pay, against what a release waiting in a batch leaves of the
  // retention held: a credit's release reserves its retention below zero, and none of it is left to
  // pay then.
  const long long reserved = releaseReservationCents(inv);
  const long long retentionPending = cents(inv.RetentionToBePosted) - reserved;
  const bool retentionOver = (cents(inv.RetentionToBePosted) > 0 && cents(inv.RetentionToBePosted) > retentionHeldCents(inv)) ||
                             (retentionPending > 0 && retentionPending > retentionHeldCents(inv) - reserved);
  // an invoice of 0.00 owes nothing either way: any pending amount is too much
  const bool over = (approved >= 0 && s > remaining) || (approved <= 0 && s < remaining) || retentionOver;
  if (!over) return {};
  if (cancelling)
    return "Your pending payments are higher than the remaining invoice amount, please reduce the amount of your pending payments.";
  // the amounts as the currency editor writes them ("$72,960.00", "-$100.00")
  auto amount = [](long long c) { return suite::EDITCURRENCY(M(c), "", "Amount"); };
  return "You are attempting to save pending payments of " + amount(cents(inv.PendingPayments)) +
         ". This |figure is higher than the remaining invoice amount of " + amount(remaining) +
         ".||Please reduce the amount of your pending payments to be no more than |" + amount(remaining) + ".";
}

namespace {

// The invoice's pending totals and its lines' pending amounts brought in line with its pending
// payments and their shares, inside the caller's transaction.
bool restatePending(Work& w, uint32_t invoiceId, std::string* error) {
  const std::vector<APInvPmtRecord> pending = pendingPayments(invoiceId);
  if (!readInvoice(w.inv, invoiceId)) {
    if (error) *error = errorTail(" Reading APInv Record");
    return false;
  }
  APInvRecord inv = w.inv.buf.rec();
  sumPending(inv, pending);
  if (const std::string over = overpayment(inv); !over.empty()) {
    if (error) *error = over;
    return false;
  }
  Held<APInvRecord> h = holdRow(w.inv.buf);
  h.rec = inv;
  restoreRow(w.inv.buf, h);
  if (w.inv.acc.TryUpdate() != db::Level::Benign) {
    if (error) *error = errorTail(" Saving APInv");
    return false;
  }
  auto held = heldShares(w.share, pending);
  std::vector<Held<APDetailRecord>> lines;
  w.det.buf.clear();
  w.det.buf.InvoiceID = invoiceId;
  w.det.acc.SetRange(APDetailRecord::KeyInvoiceID, 1);
  while (w.det.acc.TryNext() == db::Level::Benign) lines.push_back(holdRow(w.det.buf));
  for (auto& l : lines) {
    long long sum = 0;
    for (const auto& [payment, amount] : held[l.rec.DetailID]) sum += amount;
    if (cents(l.rec.PendingPayments) == sum) continue;
    restoreRow(w.det.buf, l);
    w.det.buf.PendingPayments = M(sum);
    if (w.det.acc.TryUpdate() != db::Level::Benign) {
      if (error) *error = errorTail(" Writing APDetail");
      return false;
    }
  }
  return true;
}

bool deleteShares(Work& w, uint32_t paymentId, std::string* error) {
  std::vector<uint32_t> ids;
  w.share.buf.clear();
  w.share.buf.APIPID = paymentId;
  w.share.acc.SetRange(APDetPmtRecord::KeyAPIPID, 1);
  while (w.share.acc.TryNext() == db::Level::Benign) ids.push_back(w.share.buf.RecordID);
  for (uint32_t id : ids) {
    w.share.buf.clear();
    w.share.buf.RecordID = id;
    if (w.share.acc.TryFetch(APDetPmtRecord::KeyRecordID) == db::Level::Benign && w.share.acc.TryDelete() != db::Level::Benign) {
      if (error) *error = errorTail(" Deleting APDetPmt");
      return false;
    }
  }
  return true;
}

}  // namespace

long long otherPendingDiscount(uint32_t invoiceId, uint32_t except) {
  long long others = 0;
  for (const auto& o : pendingPayments(invoiceId))
    if (o.RecordID != except) others += cents(o.DiscountTaken);
  return others;
}

namespace {

// Why the pending payment may not be saved on the invoice as stored now ("" when it may): the
// invoice's state, a run printing it, and a discount or retention the invoice does not offer.
std::string pendingPaymentRefusal(const APInvRecord& inv, const APInvPmtRecord& p) {
  if (std::string why = unpayable(inv); !why.empty()) return why;
  if (std::string why = markedByRun(inv.InvoiceID); !why.empty()) return why;
  const long long discount = cents(p.DiscountTaken), retention = cents(p.RetentionPaid);
  const long long offered = discountAvailableCents(inv);
  if (retention < 0) return "The retention to be paid cannot be less than zero.";
  if (discount != 0) {
    if (offered == 0) return "This invoice offers no discount; the discount to be taken must be 0.";
    if ((discount < 0) != (offered < 0)) return "The discount to be taken cannot be less than zero.";
    // with the discount the invoice's other pending payments take
    const long long left = offered - otherPendingDiscount(inv.InvoiceID, p.RecordID);
    if (offered > 0 ? discount > left : discount < left) {
      const long long still = offered > 0 ? std::max(0LL, left) : std::min(0LL, left);   // a credit's below zero
      return "The discount to be taken ($" + messageAmount(discount) + ") is more than the $" + messageAmount(still) +
             " this invoice still offers.";
    }
  }
  return {};
}

}  // namespace

bool savePendingPayment(APInvPmtRecord& p, const std::vector<LineShare>& lines, std::string* error, ReadStamp read,
                        const AsRead* named) {
  if (!maySelectPayments(error)) return false;
  Work w;
  WorkUnit unit({w.inv.acc, w.det.acc, w.pay.acc, w.share.acc});
  if (!unit.ok()) {
    if (error) *error = "The invoice is in use at another station; nothing was saved.|Please try again in a moment.";
    return false;
  }
  if (!readInvoice(w.inv, p.InvoiceID)) {
    if (error) *error = errorTail(" Reading APInv Record");
    return false;
  }
  const APInvRecord inv = w.inv.buf.rec();
  if (cents(p.AmountPaid) < 0 && cents(inv.ApprovedAmount) > 0) {
    if (error) *error = "The amount to be paid cannot be less than zero.";
    return false;
  }
  if (const std::string why = pendingPaymentRefusal(inv, p); !why.empty()) {
    if (error) *error = why;
    return false;
  }
  // the co-payee it names: on file, and the one the form chose (a number given again since names another)
  {
    Local<APVendorRecord> coPayee("APVendor");
    if (const std::string why = namedVendorRefusal(coPayee, p.CoPayee, named ? *named : AsRead{}, "Co-payee"); !why.empty()) {
      if (error) *error = why;
      return false;
    }
  }
  // a payment of nothing would print a check of 0.00: never saved
  if (cents(p.AmountPaid) == 0 && cents(p.DiscountTaken) == 0 && cents(p.RetentionPaid) == 0) {
    if (error)
      *error = std::string("This payment pays nothing: the amount to be paid, the discount and the retention are all 0.00.") +
               (!p.RecordID && leftToSelectCents(inv) <= 0 && retentionLeftCents(inv) <= 0 ? "|The invoice is selected for payment in full already." : "") +
               (p.RecordID ? "|Delete the payment instead." : "");
    return false;
  }
  // a hand check's number another check of its account holds is never taken (the number as the one
  // number it is, however it was typed)
  if (p.HandCheck == HandCheck)
    if (std::string why = checkNumberProblem(p.CheckNo.str()); !why.empty()) {
      if (error) *error = why;
      return false;
    }
  if (p.HandCheck == HandCheck) p.CheckNo = checkNumberText(p.CheckNo.str());
  if (p.HandCheck == HandCheck)
    if (const std::string holder = handCheckNumberTakenBy(rt::clip(p.CheckingAccount.str()), p.CheckNo.str(), inv.VendorID, p.PaidDate,
                                                          {p.RecordID});
        !holder.empty()) {
      if (error)
        *error = "Check number " + rt::clip(p.CheckNo.str()) + " of account " + rt::clip(p.CheckingAccount.str()) + " is already used by " +
                 holder + ".|Type the number of the check you wrote.";
      return false;
    }
  // A trade invoice's payment is what its line shares pay (less the invoice's GST, which no line
  // carries): shares that do not add up to it would leave the lines owing what the invoice is paid.
  if (inv.Type == "T") {
    const long long onLines = cents(p.AmountPaid) - gstBeyondLines(inv, lines, p.RecordID, cents(p.AmountPaid), cents(p.DiscountTaken));
    if (sharesTotal(lines) != onLines) {
      if (error)
        *error = "You have not fully reconciled your payment amount to the invoice line items.|    Amount Selected for Payment: $" +
                 messageAmount(cents(p.AmountPaid)) + "|    Amount Reconciled to Line Items: $" + messageAmount(sharesTotal(lines)) +
                 "|Nothing was saved.";
      return false;
    }
  }
  p.Posted = 0;
  if (p.RecordID == 0) {
    p.JobID = inv.JobID.str();
    p.APAccount = inv.APAccount.str();
    if (!w.insertPay(p)) {
      if (error) *error = w.problem;
      return false;
    }
    p.RecordID = w.nextPay;
  } else {
    w.pay.buf.clear();
    w.pay.buf.RecordID = p.RecordID;
    if (w.pay.acc.TryFetch(APInvPmtRecord::KeyRecordID) != db::Level::Benign || w.pay.buf.Posted == 1) {
      if (error) *error = "This pending payment has been posted or removed by another user.";
      return false;
    }
    // over the payment as the form read it: another station's change since is refused
    if (writeAsRead(w.pay, p, read) != db::Level::Benign) {
      if (error)
        *error = writeRefusal(w.pay.buf, " Saving") +
                 (changedElsewhere() ? "|Nothing was saved. Close the payment and open it again to see the other station's change."
                                     : "");
      return false;
    }
  }
  if (!deleteShares(w, p.RecordID, error)) return false;
  if (inv.Type == "T") {
    // each line holds its share of the amount paid and of the discount taken, as a selection does
    // (the discount fills what each line still owes after its share, in proportion)
    std::vector<long long> room;
    const bool credit = cents(p.DiscountTaken) < 0;   // a credit's discount fills what its credit lines hold
    for (const auto& l : lines) room.push_back(credit ? std::min(0LL, l.unpaid - l.share) : std::max(0LL, l.unpaid - l.share));
    std::vector<long long> parts = lineShares(room, cents(p.DiscountTaken));
    long long placed = 0;
    for (long long x : parts) placed += x;
    if (placed != cents(p.DiscountTaken) && !parts.empty()) {   // more discount than the lines owe: the last line takes it
      size_t last = parts.size() - 1;
      for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].share != 0) last = i;
      parts[last] += cents(p.DiscountTaken) - placed;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
      const LineShare& l = lines[i];
      if (l.share != 0 || parts[i] != 0) {
        w.share.buf.clear();
        w.share.buf.DetailID = l.detailId;
        w.share.buf.APIPID = p.RecordID;
        w.share.buf.CheckNo = p.CheckNo.str();
        w.share.buf.AmountPaid = M(l.share + parts[i]);
        if (!w.insertShare()) {
          if (error) *error = "Error Inserting APDetPmt Record";
          return false;
        }
      }
      w.det.buf.clear();
      w.det.buf.DetailID = l.detailId;
      if (w.det.acc.TryFetch(APDetailRecord::KeyDetailID) == db::Level::Benign && w.det.buf.CoPayee != l.coPayee) {
        w.det.buf.CoPayee = l.coPayee;
        if (w.det.acc.TryUpdate() != db::Level::Benign) {
          if (error) *error = errorTail(" Writing APDetail");
          return false;
        }
      }
    }
  }
  if (!restatePending(w, p.InvoiceID, error)) return false;
  if (!unit.commit()) {
    if (error) *error = "The pending payment could not be saved.";
    return false;
  }
  return true;
}

bool deletePendingPayment(const APInvPmtRecord& p, ReadStamp read, std::string* error) {
  if (!maySelectPayments(error)) return false;
  Work w;
  WorkUnit unit({w.inv.acc, w.det.acc, w.pay.acc, w.share.acc});
  if (!unit.ok()) {
    if (error) *error = "The invoice is in use at another station; nothing was deleted.|Please try again in a moment.";
    return false;
  }
  w.pay.buf.clear();
  w.pay.buf.RecordID = p.RecordID;
  if (w.pay.acc.TryFetch(APInvPmtRecord::KeyRecordID) != db::Level::Benign || w.pay.buf.Posted == 1) {
    if (error) *error = "This pending payment has been posted or removed by another user.";
    return false;
  }
  const uint32_t invoiceId = w.pay.buf.InvoiceID;
  if (const std::string marked = markedByRun(invoiceId); !marked.empty()) {
    if (error) *error = marked;
    return false;
  }
  // the payment as the form read it: another station's change since is refused, nothing deleted
  if (deleteAsRead(w.pay, p, read) != db::Level::Benign) {
    if (error)
      *error = writeRefusal(w.pay.buf, " Deleting") +
               (changedElsewhere() ? "|Nothing was deleted. The list shows the payment as the other station saved it." : "");
    return false;
  }
  if (!deleteShares(w, p.RecordID, error) || !restatePending(w, invoiceId, error)) return false;
  return unit.commit();
}

bool deletePendingPayment(uint32_t recordId, std::string* error) {
  APInvPmtRecord p;
  ReadStamp read;
  if (!readRecord("APInvPmt", APInvPmtRecord::KeyRecordID, [&](auto& b) { b.RecordID = recordId; }, p, &read)) {
    if (error) *error = "This pending payment has been posted or removed by another user.";
    return false;
  }
  return deletePendingPayment(p, read, error);
}

bool saveSelectItems(APInvRecord& inv, const APInvRecord& opened, std::string* message, std::string* title) {
  if (!maySelectPayments(message)) {
    if (title) *title = "Access Denied";
    return false;
  }
  sumPending(inv, pendingPayments(inv.InvoiceID));
  if (const std::string over = overpayment(inv); !over.empty()) {
    if (message) *message = over;
    if (title) *title = "Pending Payment Total Too High!";
    return false;   // nothing written
  }
  Local<APInvRecord> f("APInv");
  WorkUnit unit({f.acc});
  if (!unit.ok() || !readInvoice(f, inv.InvoiceID)) {
    if (message) *message = errorTail(" Saving APInv");
    return false;
  }
  // A held invoice is never paid: a hold is placed only on an invoice with no pending payment.
  if (inv.HoldPayment) {
    const std::vector<APInvPmtRecord> pending = pendingPayments(inv.InvoiceID);
    if (!pending.empty()) {
      long long total = 0;
      for (const auto& p : pending) total += cents(p.AmountPaid) + cents(p.RetentionPaid);
      if (message)
        *message = "This invoice has " + std::to_string(pending.size()) + " pending payment(s) of $" + messageAmount(total) +
                   ".|A held invoice is not paid: delete its pending payments before placing the hold,|or untick 'Hold "
                   "Payment!' to pay it.";
      if (title) *title = "Invoice Has Pending Payments";
      return false;
    }
  }
  // the form's own fields, those its user changed, over the invoice as stored now
  APInvRecord edited = opened;
  edited.HoldPayment = inv.HoldPayment;
  edited.HoldReason = inv.HoldPayment ? inv.HoldReason.str() : std::string();
  edited.LineItemCheckStub = inv.LineItemCheckStub;
  edited.OneCheck = inv.OneCheck;
  edited.RemitTo = inv.RemitTo;
  APInvRecord& r = f.buf;
  APInvRecord merged = r;
  if (!db::mergeRecord(f.buf.def(), &merged, &opened, &edited)) {
    db::setError(db::RecordChanged, "APInv");
    if (message)
      *message = writeRefusal(f.buf, " Saving") + "|Nothing was saved. Close the invoice and select it again to see the other station's change.";
    if (title) *title = "Invoice Not Saved";
    return false;
  }
  r.HoldPayment = merged.HoldPayment;
  r.HoldReason = merged.HoldReason;
  r.LineItemCheckStub = merged.LineItemCheckStub;
  r.OneCheck = merged.OneCheck;
  r.RemitTo = merged.RemitTo;
  sumPending(r, pendingPayments(inv.InvoiceID));
  if (f.acc.TryUpdate() != db::Level::Benign || !unit.commit()) {
    if (message) *message = errorTail(" Saving APInv");
    return false;
  }
  return true;
}

namespace {
// Clears the invoice's selection; `shown` (with `read`): only the invoice as it was shown.
bool deselect(uint32_t invoiceId, const APInvRecord* shown, ReadStamp read, std::string* why) {
  if (!maySelectPayments(why)) return false;
  Work w;
  WorkUnit unit({w.inv.acc, w.det.acc, w.pay.acc, w.share.acc});
  if (!unit.ok()) {
    if (why) *why = "The invoice is in use at another station; it was not cleared.|Please try again in a moment.";
    return false;
  }
  if (const std::string marked = markedByRun(invoiceId); !marked.empty()) {
    if (why) *why = marked;
    return false;
  }
  Local<APInvRecord>& inv = w.inv;
  const bool found = readInvoice(inv, invoiceId);
  if (shown && (!found || stampOf(inv.buf) != read)) {
    // another station changed or deleted the invoice since it was shown: its selection stays theirs
    placeAsRead(inv.buf, *shown, read);
    db::setError(db::RecordChanged, "APInv");
    if (why) *why = writeRefusal(inv.buf, " Saving") + "|Nothing was cleared.";
    return false;
  }
  if (!found) return false;
  if (!clearInvoice(w)) return false;
  return unit.commit();
}
}  // namespace

bool deselectInvoice(uint32_t invoiceId, std::string* why) { return deselect(invoiceId, nullptr, {}, why); }

bool deselectInvoice(const APInvRecord& shown, ReadStamp read, std::string* why) {
  return deselect(shown.InvoiceID, &shown, read, why);
}

}  // namespace twkap::payments
