/*
 * Small helpers for payment work: they turn cents into text, word the reasons an invoice cannot be
 * paid or changed, read single records and take pending payments off an invoice. The readers open
 * files of their own, while clearInvoice and deletePending work through the buffers of the
 * caller's Work, so what those buffers hold before and after a call matters. Both stop at the
 * first failed write, tell the user and return false with earlier writes already made; neither
 * begins, commits or undoes a unit of work.
 */
#include "twkap/payments/payment_work.h"

#include "db/file.h"
#include "twkap/posting/posting_protocol.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <unordered_map>

#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/invoices/vendor_warnings.h"
#include "twkap/shared/checking_accounts.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/invoice_amounts.h"
#include "twkap/shared/ledger_sources.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/vendor_bank.h"
#include "twkap/vendors/vendor_logic.h"

namespace twkap::payments::work {

rt::Decimal M(long long c) { return centsAmount(c); }
std::string plain(long long cents) { return rt::format(M(cents), "@n12.2"); }
std::string trimmed(std::string s) {
  // For a text of blanks alone the search gives npos, and the erase then empties the whole string.
  s.erase(0, s.find_first_not_of(' '));
  return rt::clip(s);
}
std::string amountText(long long cents) { return trimmed(plain(cents)); }

// Judges by the last error code, so it has to be asked straight after the failed operation. A
// duplicate key counts as a conflict just as a locked file or a changed record does.
bool Work::lockConflict() {
  const int code = db::errorCode();
  return code == db::DuplicateKey || code == db::FileLocked || code == db::RecordChanged;
}

std::string Work::inUseElsewhere(const APInvRecord& inv) {
  const std::string no = rt::clip(inv.InvoiceNo.str());
  return "Invoice " + (no.empty() ? std::to_string(inv.InvoiceID) : no) + " of vendor " + std::to_string(inv.VendorID) +
         " is in use at another station; nothing was saved.|Please try again in a moment.";
}

namespace {
// An invoice with a blank number goes by its record ID: ID 812 of vendor 40 reads "Invoice 812 of
// vendor 40".
std::string invoiceName(const APInvRecord& inv) {
  const std::string no = rt::clip(inv.InvoiceNo.str());
  return "Invoice " + (no.empty() ? std::to_string(inv.InvoiceID) : no) + " of vendor " + std::to_string(inv.VendorID);
}
}  // namespace

// An empty result means payable. The first reason found wins, so an invoice both void and held is
// reported as void.
std::string unpayable(const APInvRecord& inv) {
  if (inv.Voided) return invoiceName(inv) + " is void; it cannot be paid.";
  if (invoicePaidInFull(inv)) return invoiceName(inv) + " is paid; it cannot be paid again.";
  if (inv.HoldPayment) {
    const std::string reason = rt::clip(inv.HoldReason.str());
    return invoiceName(inv) + " is held" + (reason.empty() ? std::string() : " (" + reason + ")") +
           "; it cannot be paid.|Release its hold with the 'Partial Payments / Other Options' button first.";
  }
  return {};
}

// An empty result means the payments may be changed. Posted is 0 for a pending payment, 1 for a
// posted one and 2 or more for one marked by a run.
std::string markedByRun(uint32_t invoiceId) {
  Local<APInvPmtRecord> p("APInvPmt");
  p.buf.InvoiceID = invoiceId;
  p.acc.SetRange(APInvPmtRecord::KeyInvoiceID, 1);
  bool marked = false;
  while (!marked && p.acc.TryNext() == db::Level::Benign) marked = p.buf.Posted >= 2;
  // marks a run left behind when its process ended are released by the next run: they hold nothing
  if (!marked || !PostingProtocol::checkRunUnderWay()) return {};
  Local<APInvRecord> inv("APInv");
  readInvoice(inv, invoiceId);
  return invoiceName(inv.buf.rec()) + " is being paid by a check run in progress; its payments cannot be changed until the "
                                      "run is posted or cancelled.";
}

// The invoice stays in the caller's buffer for use after the call; on false that buffer holds no
// invoice to rely on.
bool readInvoice(Local<APInvRecord>& inv, uint32_t id) {
  inv.buf.clear();
  inv.buf.InvoiceID = id;
  return inv.acc.TryFetch(APInvRecord::KeyInvoiceID) == db::Level::Benign;
}

// On false the caller's record is left as it was.
bool readRemitTo(ARShipToRecord& out, uint32_t id) {
  Local<ARShipToRecord> a("ARShipTo");
  a.buf.RecordID = id;
  if (a.acc.TryFetch(ARShipToRecord::KeyRecordID) != db::Level::Benign) return false;
  out = a.buf.rec();
  return true;
}
bool queuedVoidsPlaceCopies() {
  Local<APVoidRecord> q("APVoid");
  q.buf.Posted = 0;
  q.acc.SetRange(APVoidRecord::KeyPosted, 1);
  while (q.acc.TryNext() == db::Level::Benign)
    if (q.buf.VoidMethod == "B") return true;
  return false;
}

bool invoiceHasAttachments(uint32_t invoiceId) {
  Local<ImagesRecord> i("Images");
  i.buf.Type = "APInv";
  i.buf.NumericID = invoiceId;
  // Both key fields are fixed; by number alone, images of another type with the same number would
  // count.
  i.acc.SetRange(ImagesRecord::KeyTypeNumericID, 2);
  return i.acc.TryNext() == db::Level::Benign;
}
// Kind 0 is a real answer, also stored for a pre-note by kindFields, so "none" is -1 and callers
// must not test for zero.
int unpostedPaymentKind(uint32_t invoiceId) {
  Local<APInvPmtRecord> p("APInvPmt");
  p.buf.InvoiceID = invoiceId;
  p.buf.Posted = 0;
  return p.acc.TryFetch(APInvPmtRecord::KeyInvoicePosted) == db::Level::Benign ? int(p.buf.HandCheck) : -1;
}
int unpostedHandPayments(int upTo) {
  Local<APInvPmtRecord> p("APInvPmt");
  int hand = 0;
  p.buf.Posted = 0;
  p.acc.SetRange(APInvPmtRecord::KeyPosted, 1);
  // Counting ends at upTo, which spares reading the rest: with three such payments and upTo 1 the
  // result is 1.
  while (hand < upTo && p.acc.TryNext() == db::Level::Benign)
    if (p.buf.HandCheck == 1 || p.buf.HandCheck == 2) ++hand;
  return hand;
}

// The pending payments of an invoice, deleted with their line shares.
bool deletePending(Work& w, uint32_t invoiceId, bool retentionOnly) {
  Local<APInvPmtRecord>& p = w.pay;
  Local<APDetPmtRecord>& d = w.share;
  // The IDs are gathered first because the deletes fetch through the same file access and would
  // disturb the scan.
  std::vector<uint32_t> ids;
  p.buf.clear();
  p.buf.InvoiceID = invoiceId;
  p.acc.SetRange(APInvPmtRecord::KeyInvoiceID, 1);
  // Payments marked by a run go too, as only Posted 1 is spared. With retentionOnly, one paying
  // 0.00 and 50.00 retention goes, while one paying 100.00 and 50.00 retention stays.
  while (p.acc.TryNext() == db::Level::Benign)
    if (p.buf.Posted != 1 && (!retentionOnly || (cents(p.buf.AmountPaid) == 0 && cents(p.buf.RetentionPaid) != 0)))
      ids.push_back(p.buf.RecordID);
  // Shares are found through their payment's ID, so they go before the payment itself.
  for (uint32_t id : ids) {
    std::vector<uint32_t> shares;
    d.buf.clear();
    d.buf.APIPID = id;
    d.acc.SetRange(APDetPmtRecord::KeyAPIPID, 1);
    while (d.acc.TryNext() == db::Level::Benign) shares.push_back(d.buf.RecordID);
    for (uint32_t s : shares) {
      d.buf.clear();
      d.buf.RecordID = s;
      // A share that can no longer be fetched is passed over; only a failed delete stops the work.
      if (d.acc.TryFetch(APDetPmtRecord::KeyRecordID) == db::Level::Benign && d.acc.TryDelete() != db::Level::Benign) {
        notify(errorTail(" Deleting APDetPmt"));
        return false;
      }
    }
    p.buf.clear();
    p.buf.RecordID = id;
    if (p.acc.TryFetch(APInvPmtRecord::KeyRecordID) == db::Level::Benign && p.acc.TryDelete() != db::Level::Benign) {
      notify(errorTail(" Deleting APInvPmt Record"));
      return false;
    }
  }
  return true;
}

// The kind fields of a payment: its kind, check number, date and account.
void kindFields(APInvPmtRecord& p, const PayValues& pay) {
  // A pre-note is stored as kind 0, so its CheckNo "PreNote" is what tells it apart.
  p.HandCheck = pay.kind == EftPreNote ? 0 : pay.kind;
  p.CheckNo = pay.kind == Card ? std::string("Card") : pay.kind == EftPreNote ? std::string("PreNote") : checkNumberText(pay.handCheckNumber);
  p.PaidDate = pay.handCheckDate;
  p.CheckingAccount = pay.handCheckAccount;
  p.Posted = 0;
}

// The invoice must already be fetched into w.inv, since the update writes that buffer back whole.
bool clearInvoice(Work& w) {
  Local<APInvRecord>& inv = w.inv;
  inv.buf.PendingPayments = M(0);
  inv.buf.RetentionToBePosted = M(releaseReservationCents(inv.buf));   // a release's reservation stays
  inv.buf.DiscountToBePosted = M(0);
  inv.buf.PendingCoPayee = 0;
  inv.buf.PendingHandCheck = "";
  inv.buf.PendingHandCheckDate = 0;
  inv.buf.PendingCheckingAccount = "";
  inv.buf.PartialPayment = 0;
  if (inv.acc.TryUpdate() != db::Level::Benign) {
    notify(errorTail(" Saving APInv Record(1)"));
    return false;
  }
  Local<APDetailRecord>& d = w.det;
  // Lines with nothing pending are left out and so never rewritten.
  std::vector<APDetailRecord> lines;
  d.buf.clear();
  d.buf.InvoiceID = inv.buf.InvoiceID;
  d.acc.SetRange(APDetailRecord::KeyInvoiceID, 1);
  while (d.acc.TryNext() == db::Level::Benign)
    if (cents(d.buf.PendingPayments) != 0) lines.push_back(d.buf.rec());
  for (const auto& l : lines) {
    d.buf.clear();
    d.buf.DetailID = l.DetailID;
    // Each line is fetched afresh, so the update changes the record as it now stands and not the
    // copy taken during the scan.
    if (d.acc.TryFetch(APDetailRecord::KeyDetailID) != db::Level::Benign) continue;
    d.buf.PendingPayments = M(0);
    if (d.acc.TryUpdate() != db::Level::Benign) {
      notify(errorTail(" Saving APDetail"));
      return false;
    }
  }
  // Still relies on the invoice in w.inv, so nothing above may load another one there.
  return deletePending(w, inv.buf.InvoiceID);
}

// Returns the chosen co-payee, or 0 when the user declines. In a batch a refusal is remembered
// like any other answer, so with reuse the vendor is not asked about again.
uint32_t askCoPayee(Prompts& prompts, const APVendorRecord& v, const std::string& question, Batch* batch, bool reuse) {
  if (batch && batch->on && reuse)
    for (auto& [vendor, answer] : batch->coPayees)
      if (vendor == v.VendorID) return answer;
  uint32_t answer = 0;
  if (prompts.ask(question, "Co-Payee?", "&Yes|&No") == 1) answer = prompts.coPayee(v.VendorID, v.CoPayeeVendorID);
  if (batch && batch->on) batch->coPayees.emplace_back(v.VendorID, answer);
  return answer;
}

}  // namespace twkap::payments::work
