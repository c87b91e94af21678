// Check and invoice voids: the voidable checks and invoices, the void queue and its posting.
#include "twkap/payments/payment_rules.h"

#include "db/scan.h"
#include "twkap/payments/payment_work.h"

#include <algorithm>
#include <exception>
#include <cstdlib>
#include <memory>
#include <unordered_map>

#include "db/view.h"
#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/invoices/vendor_warnings.h"
#include "twkap/shared/check_parts.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/invoice_amounts.h"
#include "twkap/shared/ledger_sources.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/vendor_bank.h"
#include "twkap/vendors/vendor_logic.h"

namespace twkap::payments {

using namespace work;

// ---- voids --------------------------------------------------------------------------------------------

std::vector<CheckVoid> voidableChecks(uint32_t vendorId) {
  Local<APInvPmtRecord> p("APInvPmt");
  Local<APInvRecord> inv("APInv");
  std::vector<CheckVoid> out;
  std::unordered_map<uint32_t, uint32_t> cardInvoice;   // a card payment's invoice
  p.buf.Posted = 1;
  p.acc.SetRange(APInvPmtRecord::KeyPosted, 1);
  while (p.acc.TryNext() == db::Level::Benign) {
    const APInvPmtRecord& pay = p.buf.rec();
    if (!readInvoice(inv, pay.InvoiceID)) continue;
    cardInvoice[pay.RecordID] = pay.InvoiceID;
    if (vendorId && inv.buf.VendorID != vendorId) continue;
    const std::string check = rt::clip(pay.CheckNo.str());
    if (check.empty()) continue;
    const bool card = check == "Card";
    auto it = card ? out.end() : std::find_if(out.begin(), out.end(), [&](const CheckVoid& c) {
      return c.checkNumber == check && c.account == rt::clip(pay.CheckingAccount.str()) && c.vendorId == inv.buf.VendorID;
    });
    // The parts of a check numbered "1001:1", "1001:2" ... (and "1001" itself) are one entry,
    // shown under the highest part's number.
    if (!card && it == out.end())
      for (auto e = out.begin(); e != out.end(); ++e) {
        if (e->vendorId != inv.buf.VendorID || e->checkNumber == "Card" || checkStem(e->checkNumber) != checkStem(check)) continue;
        const bool part = check.find(':') != std::string::npos;
        if (part && (e->checkNumber.find(':') == std::string::npos || e->checkNumber < check)) e->checkNumber = check;
        if (part || e->checkNumber.find(':') != std::string::npos) {
          it = e;
          break;
        }
      }
    if (it == out.end()) {
      CheckVoid c;
      c.vendorId = inv.buf.VendorID;
      c.checkNumber = check;
      c.account = rt::clip(pay.CheckingAccount.str());
      c.checkDate = pay.PaidDate;
      c.paymentId = card ? pay.RecordID : 0;
      out.push_back(c);
      it = out.end() - 1;
    }
    it->netCents += cents(pay.AmountPaid) + cents(pay.RetentionPaid);
  }
  // A card payment is its own entry: one voided already is taken out by its reversing payment (a
  // card payment of the same invoice and the opposite amount, posted later).
  for (const CheckVoid& r : out) {
    if (r.checkNumber != "Card" || r.netCents >= 0) continue;
    auto undone = std::find_if(out.begin(), out.end(), [&](const CheckVoid& c) {
      return c.checkNumber == "Card" && c.vendorId == r.vendorId && c.paymentId < r.paymentId && c.netCents == -r.netCents &&
             cardInvoice[c.paymentId] == cardInvoice[r.paymentId];
    });
    if (undone != out.end()) undone->netCents = 0;
  }
  std::erase_if(out, [](const CheckVoid& c) { return c.netCents <= 0; });   // voided already
  return out;
}

CheckDetail checkDetail(const CheckVoid& c) {
  CheckDetail d;
  const bool card = c.checkNumber == "Card";
  uint32_t cardRow = 0;   // the card payment's own ledger row
  Local<APInvPmtRecord> p("APInvPmt");
  Local<APInvRecord> inv("APInv");
  // a check in parts: the payments of every part
  const std::vector<std::string> numbers = checkPartNumbers(c.checkNumber);
  for (const std::string& number : numbers) {
    p.buf.clear();
    p.buf.CheckNo = number;
    p.acc.SetRange(APInvPmtRecord::KeyCheckNumber, 1);
    while (p.acc.TryNext() == db::Level::Benign) {
      const APInvPmtRecord& pay = p.buf.rec();
      if (pay.Posted != 1) continue;
      if (card && c.paymentId && pay.RecordID != c.paymentId) continue;
      if (!c.account.empty() && rt::clip(pay.CheckingAccount.str()) != c.account) continue;
      if (!readInvoice(inv, pay.InvoiceID) || inv.buf.VendorID != c.vendorId) continue;
      if (card && c.paymentId) cardRow = pay.GLTID;
      const long long amount = cents(pay.AmountPaid) + cents(pay.RetentionPaid);
      auto row = std::find_if(d.history.begin(), d.history.end(), [&](const CheckDetail::Paid& r) { return r.invoiceId == pay.InvoiceID; });
      if (row == d.history.end()) {
        d.history.push_back(
            {pay.InvoiceID, rt::clip(inv.buf.InvoiceNo.str()).substr(0, 20), rt::clip(inv.buf.Description.str()).substr(0, 35), 0});
        row = d.history.end() - 1;
      }
      row->amount += amount;
      d.net += amount;
      if (amount > 0 && (amount + cents(pay.DiscountTaken) != cents(inv.buf.ApprovedAmount) || inv.buf.Type == "R")) d.partly = true;
    }
  }
  std::sort(d.history.begin(), d.history.end(), [](const auto& a, const auto& b) { return a.invoiceId < b.invoiceId; });
  Local<GLTransRecord> g("GLTrans");
  for (const std::string& number : numbers) {
    g.buf.clear();
    g.buf.CheckNo = number;
    g.acc.SetRange(GLTransRecord::KeyCheckNo, 1);
    while (g.acc.TryNext() == db::Level::Benign) {
      const GLTransRecord& t = g.buf.rec();
      const std::string source = rt::clip(t.SourceCode.str());
      // the check's own rows and the reversing rows of a void of one of its numbers (a part voided
      // before the others were paid nets out)
      if (source != kSourcePayables && source != kSourcePayablesVoid) continue;
      if (t.VendorID != c.vendorId) continue;
      if (!c.account.empty() && rt::clip(t.Account.str()) != c.account) continue;
      const long long amount = t.DebitCredit == "C" ? cents(t.Amount) : -cents(t.Amount);
      // card payments all carry "Card": the payment's own ledger row is its entry (one posted without
      // a link to it: the entries of its amount), so two card payments of one amount stay apart
      if (card && (cardRow ? t.RecordID != cardRow : amount != d.net && amount != -d.net)) continue;
      d.ledger.push_back({t.RecordID, t.TransDate, rt::clip(t.FPLabel.str()), rt::clip(t.Description.str()).substr(0, 35), amount,
                          uint16_t((long long)t.FiscalPeriod.value().scaledTo(0))});
      d.ledgerNet += amount;
    }
  }
  std::sort(d.ledger.begin(), d.ledger.end(), [](const auto& a, const auto& b) { return a.date < b.date; });
  return d;
}

std::string voidMethodText(char method, bool several) {
  switch (method) {
    case 'V': return several ? "Void Both Check and Invoices" : "Void Both Check and Invoice";
    case 'B': return several ? "Void Check and Invoices and Place Unposted Invoices in Batch" : "Void Check and Invoice and Place Unposted Invoice in Batch";
    default: return several ? "Void Check and Reset Invoices to 'Open'" : "Void Check and Reset Invoice to 'Open'";
  }
}

std::string voidMethodEffect(char method, bool several) {
  const std::string the = several ? "The invoices" : "The invoice";
  switch (method) {
    case 'V':
      return the + " the check paid " + (several ? "are" : "is") + " voided too: no longer owed, never offered for payment again. "
             "For a lost or spoiled check choose \"" + voidMethodText('R', several) + "\".";
    case 'B':
      return the + " the check paid " + (several ? "are" : "is") + " voided and copied, unposted, into the batch you name "
             "when posting, to be changed and posted again.";
    default:
      return the + " the check paid " + (several ? "are" : "is") + " open again: still owed, offered in Payment Selection "
             "for a new check once the void is posted.";
  }
}

int checkVoidsWaiting() {
  Local<APVoidRecord> q("APVoid");
  q.buf.Posted = 0;
  q.acc.SetRange(APVoidRecord::KeyPosted, 1);
  int n = 0;
  while (q.acc.TryNext() == db::Level::Benign) ++n;
  return n;
}

std::vector<WaitingVoid> invoicesOfWaitingVoids() {
  std::vector<CheckVoid> waiting;
  {
    Local<APVoidRecord> q("APVoid");
    q.buf.Posted = 0;
    q.acc.SetRange(APVoidRecord::KeyPosted, 1);
    while (q.acc.TryNext() == db::Level::Benign) {
      CheckVoid c;
      c.vendorId = q.buf.VendorID;
      c.checkNumber = rt::clip(q.buf.CheckNumber.str());
      c.paymentId = q.buf.PaymentID;   // the void keeps 10 characters of the account: any account of the check's number
      waiting.push_back(c);
    }
  }
  std::vector<WaitingVoid> out;
  for (const CheckVoid& c : waiting)
    for (const CheckDetail::Paid& p : checkDetail(c).history) out.push_back({p.invoiceId, c.vendorId, p.invoiceNo, c.checkNumber});
  return out;
}

bool queueCheckVoid(const CheckVoid& v, std::string* why) {
  auto refuse = [&](const std::string& t) {
    if (why) *why = t;
    return false;
  };
  if (!mayVoidChecks(why)) return false;
  if (v.checkNumber.empty()) return refuse("Please enter the check number to void.");
  if (v.method != "R" && v.method != "V" && v.method != "B") return refuse("Please choose how the check is to be voided.");
  const auto checks = voidableChecks(v.vendorId);
  auto found = std::find_if(checks.begin(), checks.end(), [&](const CheckVoid& c) {
    return c.checkNumber == v.checkNumber && (v.account.empty() || c.account == v.account) && (!v.paymentId || c.paymentId == v.paymentId) &&
           (!v.checkDate || c.checkDate == v.checkDate);
  });
  if (found == checks.end()) return refuse("Check " + v.checkNumber + " has no posted payment to void.");
  const CheckDetail detail = checkDetail(*found);
  if (!detail.agrees())
    return refuse("The amount stored in the General Ledger for this check |number is $" + amountText(detail.ledgerNet) +
                  ".  The amount stored in the Accounts |Payable History File is $" + amountText(detail.net) +
                  ".||Since these amounts do not match, this check CANNOT |be automatically voided by the system.");
  if (detail.partly && v.method != "R")
    return refuse("The check does not settle its invoices in full; it can only be voided with its invoices reset to 'Open'.");
  const int32_t checkDate = v.checkDate ? v.checkDate : found->checkDate;
  Local<APVoidRecord> q("APVoid");
  WorkUnit unit({q.acc});
  if (!unit.ok()) return refuse("The void list is in use by another user; try again.");
  // numbered by the store's numbering row, taken first in the unit: it stays locked to the unit's
  // end, so two stations queuing voids at once never take the same number, and the second looks for
  // the check among the queued voids only once the first one's void is there to be seen
  q.buf.clear();
  if (q.acc.TryPrimeAutoInc() != db::Level::Benign) return refuse(errorTail(" Autoincrementing APVoid"));
  {
    Local<APVoidRecord> queued("APVoid");
    queued.buf.Posted = 0;
    queued.acc.SetRange(APVoidRecord::KeyPosted, 1);
    // a check number used again on another date is another check
    while (queued.acc.TryNext() == db::Level::Benign)
      if (rt::clip(queued.buf.CheckNumber.str()) == v.checkNumber && queued.buf.CheckDate == checkDate &&
          queued.buf.VendorID == v.vendorId && queued.buf.PaymentID == v.paymentId)
        return refuse("This check is already being voided. It cannot be voided |twice in the same session.");
  }
  q.buf.VendorID = found->vendorId;
  q.buf.CheckNumber = found->checkNumber;
  q.buf.CheckDate = checkDate;
  q.buf.NetAmount = M(detail.net);
  q.buf.VoidMethod = v.method;
  q.buf.CheckingAccount = found->account.substr(0, 10);
  q.buf.VoidReason = v.reason;
  q.buf.PaymentID = found->paymentId;
  q.buf.FiscalPeriod = detail.ledger.empty() ? 0 : detail.ledger.front().period;
  if (q.acc.TryInsert() != db::Level::Benign) return refuse(errorTail(" Saving APVoid"));
  return unit.commit();
}

bool changeCheckVoid(uint32_t recordId, const std::string& method, const std::string& reason, std::string* why) {
  auto refuse = [&](const std::string& t) {
    if (why) *why = t;
    return false;
  };
  if (!mayVoidChecks(why)) return false;
  if (method != "R" && method != "V" && method != "B") return refuse("Please choose how the check is to be voided.");
  Local<APVoidRecord> q("APVoid");
  WorkUnit unit({q.acc});
  q.buf.RecordID = recordId;
  if (!unit.ok() || q.acc.TryFetch(APVoidRecord::KeyRecordID) != db::Level::Benign || q.buf.Posted != 0)
    return refuse("This void has been posted or removed by another user.");
  CheckVoid c;
  c.vendorId = q.buf.VendorID;
  c.checkNumber = rt::clip(q.buf.CheckNumber.str());
  c.paymentId = q.buf.PaymentID;
  for (const auto& v : voidableChecks(c.vendorId))
    if (v.checkNumber == c.checkNumber && v.paymentId == c.paymentId && v.account.rfind(rt::clip(q.buf.CheckingAccount.str()), 0) == 0)
      c.account = v.account;
  if (method != "R" && checkDetail(c).partly)
    return refuse("The check does not settle its invoices in full; it can only be voided with its invoices reset to 'Open'.");
  q.buf.VoidMethod = method;
  q.buf.VoidReason = reason;
  if (q.acc.TryUpdate() != db::Level::Benign) return refuse(errorTail(" Saving APVoid"));
  return unit.commit();
}

bool removeCheckVoid(uint32_t recordId) {
  if (!mayVoidChecks(nullptr)) return false;
  Local<APVoidRecord> q("APVoid");
  q.buf.RecordID = recordId;
  if (q.acc.TryFetch(APVoidRecord::KeyRecordID) != db::Level::Benign || q.buf.Posted == 1) return false;
  return q.acc.TryDelete() == db::Level::Benign;
}

bool queuedCheckVoid(uint32_t recordId, CheckVoid& out) {
  Local<APVoidRecord> q("APVoid");
  q.buf.RecordID = recordId;
  if (q.acc.TryFetch(APVoidRecord::KeyRecordID) != db::Level::Benign) return false;
  out = {};
  out.vendorId = q.buf.VendorID;
  out.method = rt::clip(q.buf.VoidMethod.str());
  out.reason = rt::clip(q.buf.VoidReason.str());
  out.checkNumber = rt::clip(q.buf.CheckNumber.str());
  out.checkDate = q.buf.CheckDate;
  out.paymentId = q.buf.PaymentID;
  out.account = rt::clip(q.buf.CheckingAccount.str());
  return true;
}

namespace {
// The protocol tells the user itself why it stops ("Access Denied", "Please Wait ..."): the result
// then carries no problem of its own to show a second time.
PostingResult run(PostingPrompts& prompts, PostOperation op) {
  PostingProtocol protocol(op, prompts);
  if (op == PostOperation::InvoiceVoid && !protocol.checkRight()) return {};
  // Entries that name no ledger account are never posted to the suspense account unsaid: the user
  // is told which, and why, before the voids post.
  {
    PostingRequest request;
    request.type = op == PostOperation::InvoiceVoid ? PostInvoiceVoids : PostCheckVoids;
    for (const TagQueRecord& tag : TagQue)
      if (op == PostOperation::InvoiceVoid) request.tagged.push_back(tag.ID);
    if (!entriesWithoutAccountsAccepted(prompts, entriesWithoutAccountsOf(request))) return {};
  }
  if (!protocol.begin()) return {};
  // check voiding runs no backup of its own: its list has a button that runs one on demand
  if (op == PostOperation::InvoiceVoid) protocol.backup();
  const bool posted = protocol.handOff();
  protocol.end();
  PostingResult r = lastPosting();
  r.posted = posted;
  return r;
}
}  // namespace

namespace {

// A period that is on file and not open ('O'); a period with no record counts as open.
bool periodClosed(uint16_t period) {
  Local<GLFiscalRecord> f("GLFiscal");
  f.buf.FiscalPeriod = rt::Decimal(int(period));
  return f.acc.TryFetch(GLFiscalRecord::KeyFiscalPeriodUp) == db::Level::Benign && rt::clip(f.buf.Status.str()) != "O";
}

// '!' when a payment a queued void undoes, or an invoice it voids, was posted in a period that is
// not open.
std::string checkVoidPeriods() {
  Local<APVoidRecord> q("APVoid");
  Local<APInvPmtRecord> p("APInvPmt");
  Local<APInvRecord> inv("APInv");
  q.buf.Posted = 0;
  q.acc.SetRange(APVoidRecord::KeyPosted, 1);
  while (q.acc.TryNext() == db::Level::Benign) {
    const APVoidRecord& v = q.buf.rec();
    const std::string check = rt::clip(v.CheckNumber.str());
    // every posted payment of the check to this vendor from this account (not only the first), of
    // each of its parts
    for (const std::string& number : checkPartNumbers(check)) {
      p.buf.clear();
      if (check == "Card") {
        p.buf.RecordID = v.PaymentID;
        p.acc.SetRange(APInvPmtRecord::KeyRecordID, 1);
      } else {
        p.buf.CheckNo = number;
        p.acc.SetRange(APInvPmtRecord::KeyCheckNumber, 1);
      }
      while (p.acc.TryNext() == db::Level::Benign) {
        const APInvPmtRecord& pay = p.buf.rec();
        if (pay.Posted != 1 || rt::clip(pay.CheckingAccount.str()).rfind(rt::clip(v.CheckingAccount.str()), 0) != 0) continue;
        if (!readInvoice(inv, pay.InvoiceID) || inv.buf.VendorID != v.VendorID) continue;
        if (periodClosed(pay.FPPosted)) return "!";
        if ((v.VoidMethod == "V" || v.VoidMethod == "B") && periodClosed(inv.buf.FPPosted)) return "!";
      }
    }
  }
  return "";
}

}  // namespace

PostingResult postCheckVoids(PostingPrompts& prompts, uint16_t batch) {
  if (PostingResult refused; !mayVoidChecks(&refused.problem)) return refused;   // nothing written
  DecimalVariable = M(batch * 100LL);
  BadType = checkVoidPeriods();
  GlobalDate = 0;
  return run(prompts, PostOperation::CheckVoid);
}

VoidSelection selectedCheckVoids(const std::string& filter) {
  VoidSelection out;
  Local<APVoidRecord> file("APVoid");
  file.acc.Open();
  out.onFile = file.acc.Records();
  db::View view(file.acc);
  view.order(APVoidRecord::KeyRecordID);
  try {
    view.filter(filter);
  } catch (const std::exception&) {
    view.clearFilter();   // a selection that cannot be read: every void
    out.selectionRead = false;
  }
  if (view.Open() != db::Level::Benign || view.Set() != db::Level::Benign) {
    out.readable = false;
    return out;
  }
  while (view.Next() == db::Level::Benign) out.voids.push_back(file.buf.rec());
  out.readError = !endedCleanly();
  view.Close();
  return out;
}

uint16_t firstInvoiceBatch() {
  Local<APBatchRecord> b("APBatch");
  b.acc.SetFile();
  return b.acc.TryNext() == db::Level::Benign ? b.buf.BatchID : 0;
}

std::vector<APInvRecord> voidableInvoices(uint32_t vendorId) {
  Local<APInvRecord> inv("APInv");
  std::vector<APInvRecord> out;
  if (vendorId) {
    inv.buf.VendorID = vendorId;
    inv.acc.SetRange(APInvRecord::KeyVendorID, 1);
  } else {
    inv.acc.Set(APInvRecord::KeyInvoiceID);
  }
  while (inv.acc.TryNext() == db::Level::Benign)
    if (voidableInvoice(inv.buf.rec())) out.push_back(inv.buf.rec());
  return out;
}

bool voidableInvoice(const APInvRecord& i) {
  return !(i.Voided || !invoiceOpen(i) || cents(i.Payments) || cents(i.DiscountTaken) || cents(i.PendingPayments) ||
           cents(i.DiscountToBePosted) || cents(i.RetentionBillingsApplied) || cents(i.RetentionToBePosted) || cents(i.ApprovedAmount) == 0 || i.Type == "R");
}

std::vector<uint32_t> voidableInvoiceIds(uint32_t vendorId) {
  Local<APInvRecord> inv("APInv");
  std::vector<uint32_t> out;
  inv.buf.clear();
  inv.buf.VendorID = vendorId;
  db::ScanFields(inv.acc, vendorId ? APInvRecord::KeyVendorID : APInvRecord::KeyInvoiceID, vendorId ? 1 : 0,
                 {"InvoiceID", "Voided", "PayStatusFlag", "Payments", "DiscountTaken", "PendingPayments", "DiscountToBePosted",
                  "RetentionBillingsApplied",
                  "RetentionToBePosted", "ApprovedAmount", "Type"},
                 [&] {
                   if (voidableInvoice(inv.buf.rec())) out.push_back(inv.buf.InvoiceID);
                   return true;
                 });
  std::sort(out.begin(), out.end());
  return out;
}

PostingResult voidInvoices(PostingPrompts& prompts, const std::vector<uint32_t>& invoiceIds, const std::string& reason,
                           uint16_t batch) {
  if (std::string refusal = invoiceActionRefusal(UserID.str(), InvoiceAction::VoidInvoice); !refusal.empty()) {
    PostingResult refused;   // nothing written
    refused.problem = refusal;
    return refused;
  }
  TagQue.free();
  for (uint32_t id : invoiceIds) tagId(TagQue, id);
  GLTransDesc = reason;
  DecimalVariable = M(batch * 100LL);
  BadType = "";
  {
    Local<APInvRecord> inv("APInv");
    for (uint32_t id : invoiceIds)
      if (readInvoice(inv, id) && periodClosed(inv.buf.FPPosted)) {
        BadType = "!";
        break;
      }
  }
  GlobalDate = 0;
  PostingResult r = run(prompts, PostOperation::InvoiceVoid);
  TagQue.free();
  GLTransDesc = "";
  return r;
}

}  // namespace twkap::payments
