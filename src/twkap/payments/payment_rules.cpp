#include "twkap/payments/payment_rules.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <unordered_map>

#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/invoices/vendor_warnings.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/invoice_amounts.h"
#include "twkap/shared/ledger_sources.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/vendor_bank.h"
#include "twkap/vendors/vendor_logic.h"

namespace twkap::payments {
namespace {

template <int D, int P>
long long C(const rt::Dec<D, P>& v) {
  return (long long)v.value().scaledTo(2);
}
rt::Decimal M(long long cents) { return rt::Decimal::fromScaled(cents, 2); }
std::string plain(long long cents) { return rt::format(M(cents), "@n12.2"); }
std::string trimmed(std::string s) {
  s.erase(0, s.find_first_not_of(' '));
  return rt::clip(s);
}
std::string amountText(long long cents) { return trimmed(plain(cents)); }

}  // namespace

std::string messageAmount(long long cents) {
  std::string t = amountText(cents);
  if (t.find('.') != std::string::npos) {
    while (!t.empty() && t.back() == '0') t.pop_back();
    if (!t.empty() && t.back() == '.') t.pop_back();
  }
  return t;
}

namespace {


template <class R>
uint32_t largestId(Local<R>& f, db::Key key, uint32_t R::*field) {
  f.acc.Set(key);
  uint32_t v = f.acc.TryPrevious() == db::Level::Benign ? f.buf.rec().*field : 0;
  f.buf.clear();
  return v;
}


bool readInvoice(Local<APInvRecord>& inv, uint32_t id) {
  inv.buf.clear();
  inv.buf.InvoiceID = id;
  return inv.acc.TryFetch(APInvRecord::KeyInvoiceID) == db::Level::Benign;
}
bool readVendor(APVendorRecord& out, uint32_t id) {
  Local<APVendorRecord> v("APVendor");
  v.buf.VendorID = id;
  if (v.acc.TryFetch(APVendorRecord::KeyVendorID) != db::Level::Benign) return false;
  out = v.buf.rec();
  return true;
}

struct Work {
  Local<APInvRecord> inv{"APInv"};
  Local<APDetailRecord> det{"APDetail"};
  Local<APInvPmtRecord> pay{"APInvPmt"};
  Local<APDetPmtRecord> share{"APDetPmt"};
  uint32_t nextPay = 0, nextShare = 0;
  std::unordered_map<uint32_t, std::unique_ptr<APVendorRecord>> vendors;   // read once a run (null: none)
  const APVendorRecord* vendor(uint32_t id) {
    auto it = vendors.find(id);
    if (it != vendors.end()) return it->second.get();
    Local<APVendorRecord> v("APVendor");
    v.buf.VendorID = id;
    std::unique_ptr<APVendorRecord> found;
    if (v.acc.TryFetch(APVendorRecord::KeyVendorID) == db::Level::Benign) found = std::make_unique<APVendorRecord>(v.buf.rec());
    return vendors.emplace(id, std::move(found)).first->second.get();
  }
  // the largest ids, read inside the transaction
  void ids() {
    nextPay = largestId(pay, APInvPmtRecord::KeyRecordID, &APInvPmtRecord::RecordID);
    nextShare = largestId(share, APDetPmtRecord::KeyRecordID, &APDetPmtRecord::RecordID);
  }
  bool insertPay(APInvPmtRecord p) {
    p.RecordID = ++nextPay;
    pay.buf.clear();
    pay.buf = p;
    if (pay.acc.TryInsert() != db::Level::Benign) {
      notify("Error Inserting APInvPmt Record");
      return false;
    }
    return true;
  }
};

// The pending payments of an invoice, deleted with their line shares.
bool deletePending(Work& w, uint32_t invoiceId, bool retentionOnly = false) {
  Local<APInvPmtRecord>& p = w.pay;
  Local<APDetPmtRecord>& d = w.share;
  std::vector<uint32_t> ids;
  p.buf.clear();
  p.buf.InvoiceID = invoiceId;
  p.acc.SetRange(APInvPmtRecord::KeyInvoiceID, 1);
  while (p.acc.TryNext() == db::Level::Benign)
    if (p.buf.Posted != 1 && (!retentionOnly || (C(p.buf.AmountPaid) == 0 && C(p.buf.RetentionPaid) != 0)))
      ids.push_back(p.buf.RecordID);
  for (uint32_t id : ids) {
    std::vector<uint32_t> shares;
    d.buf.clear();
    d.buf.APIPID = id;
    d.acc.SetRange(APDetPmtRecord::KeyAPIPID, 1);
    while (d.acc.TryNext() == db::Level::Benign) shares.push_back(d.buf.RecordID);
    for (uint32_t s : shares) {
      d.buf.clear();
      d.buf.RecordID = s;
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
  p.HandCheck = pay.kind == EftPreNote ? 0 : pay.kind;
  p.CheckNo = pay.kind == Card ? std::string("Card") : pay.kind == EftPreNote ? std::string("PreNote") : pay.handCheckNumber;
  p.PaidDate = pay.handCheckDate;
  p.CheckingAccount = pay.handCheckAccount;
  p.Posted = 0;
}

bool clearInvoice(Work& w) {
  Local<APInvRecord>& inv = w.inv;
  inv.buf.PendingPayments = M(0);
  inv.buf.RetentionToBePosted = M(0);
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
  std::vector<APDetailRecord> lines;
  d.buf.clear();
  d.buf.InvoiceID = inv.buf.InvoiceID;
  d.acc.SetRange(APDetailRecord::KeyInvoiceID, 1);
  while (d.acc.TryNext() == db::Level::Benign)
    if (C(d.buf.PendingPayments) != 0) lines.push_back(d.buf.rec());
  for (const auto& l : lines) {
    d.buf.clear();
    d.buf.DetailID = l.DetailID;
    if (d.acc.TryFetch(APDetailRecord::KeyDetailID) != db::Level::Benign) continue;
    d.buf.PendingPayments = M(0);
    if (d.acc.TryUpdate() != db::Level::Benign) {
      notify(errorTail(" Saving APDetail"));
      return false;
    }
  }
  return deletePending(w, inv.buf.InvoiceID);
}

uint32_t askCoPayee(Prompts& prompts, const APVendorRecord& v, const std::string& question, Batch* batch, bool reuse) {
  if (batch && batch->on && reuse)
    for (auto& [vendor, answer] : batch->coPayees)
      if (vendor == v.VendorID) return answer;
  uint32_t answer = 0;
  if (prompts.ask(question, "Co-Payee?", "&Yes|&No") == 1) answer = prompts.coPayee(v.VendorID, v.CoPayeeVendorID);
  if (batch && batch->on) batch->coPayees.emplace_back(v.VendorID, answer);
  return answer;
}


}  // namespace

PayValues& PayMOD() {
  static PayValues values;
  return values;
}

std::string defaultCheckingAccount() {
  Local<SystemsRecord> s("Systems");
  s.acc.SetFile();
  return s.acc.TryNext() == db::Level::Benign ? rt::clip(s.buf.DefaultCheckingAccount.str()) : std::string();
}

std::string firstCardAccount() {
  Local<GLMasterRecord> g("GLMaster");
  g.acc.SetFile();
  while (g.acc.TryNext() == db::Level::Benign)
    if (g.buf.Type == "V") return rt::clip(g.buf.Account.str());
  return {};
}

namespace {
bool readCostLine(Local<JCCostRecord>& r, const std::string& job, const std::string& code) {
  r.buf.clear();
  r.buf.JobID = job;
  r.buf.EntryMask = code;
  r.acc.SetRange(JCCostRecord::KeyJobCodeType, 2);
  return r.acc.TryNext() == db::Level::Benign;
}
}  // namespace

JCCostRecord subcontractLine(const APInvRecord& inv) {
  Local<JCCostRecord> r("JCCost");
  return readCostLine(r, inv.JobID.str(), inv.CostCode.str()) ? r.buf.rec() : JCCostRecord{};
}

int unsignedContracts(const APInvRecord& inv) { return int(unsignedContractLines(inv).size()); }

std::vector<std::string> paymentVendorNotes(uint32_t vendorId) {
  Local<NotesRecord> n("Notes");
  std::vector<std::string> out;
  n.buf.VendorID = vendorId;
  n.acc.SetRange(NotesRecord::KeyVendorID, 1);
  while (vendorId && n.acc.TryNext() == db::Level::Benign)
    if (n.buf.RemindType == 2 || n.buf.RemindType == 3)
      out.push_back(rt::clip(n.buf.Heading.str()) + "|" + invoices::wrapNoteText(rt::clip(n.buf.Note.str())));
  return out;
}

namespace {
// The activity-log text of a changed selection; empty when nothing is to be logged.
std::string selectionChangeText(const APInvRecord& inv, const std::string& vendorName, long long before, long long after) {
  const std::string no = rt::clip(inv.InvoiceNo.str());
  const std::string what = (no.empty() ? std::string() : " #" + no) + " from vendor (" + std::to_string(inv.VendorID) + ") " +
                           rt::clip(vendorName);
  auto amount = [](long long c) { return trimmed(rt::format(M(c), "@n$-18.2")); };
  if (before == 0 && after > 0) return "Selected invoice" + what + " for payment of " + amount(after);
  if (before > 0 && after == 0) return "Deselected invoice" + what + " for payment of " + amount(before);
  if (before > 0 && after > 0) return "Changed pay amount for invoice" + what + " from " + amount(before) + " to " + amount(after);
  return {};
}
}  // namespace

void logSelectionChange(const APInvRecord& inv, const std::string& vendorName, long long before, long long after) {
  logSelectionChanges({{inv, vendorName, before, after}});
}

void logSelectionChanges(const std::vector<SelectionChange>& changes) {
  if (GLO.LogUserActivity != 2) return;
  Local<UserLogRecord> l("UserLog");
  WorkUnit unit({l.acc});
  if (!unit.ok()) return;
  bool wrote = false;
  for (const SelectionChange& c : changes) {
    if (c.before == c.after) continue;
    const std::string text = selectionChangeText(c.inv, c.vendorName, c.before, c.after);
    if (text.empty()) continue;
    l.buf.clear();
    if (l.acc.TryPrimeAutoInc() != db::Level::Benign) return;
    l.buf.UserID = UserID.str();
    l.buf.Date = rt::today();
    l.buf.Time = rt::clock();
    l.buf.Area = "AP Select Invoices for Payment";
    l.buf.Description = text.substr(0, 100);
    if (l.acc.TryInsert() != db::Level::Benign) return;
    wrote = true;
  }
  if (wrote) unit.commit();
}

bool invoiceWithoutAmounts(const APInvRecord& i) {
  return C(i.DiscountTaken) == 0 && C(i.Discount) == 0 && C(i.Retention) == 0 && C(i.ApprovedAmount) == 0 &&
         C(i.RetentionBillingsApplied) == 0 && C(i.RetentionToBePosted) == 0 && C(i.DiscountToBePosted) == 0 && C(i.PreTaxAmount) == 0 &&
         C(i.Payments) == 0 && C(i.PendingPayments) == 0;
}

bool markInvoicePaid(uint32_t invoiceId, std::string* why) {
  if (!maySelectPayments(why)) return false;
  Local<APInvRecord> inv("APInv");
  WorkUnit unit({inv.acc});
  if (!unit.ok() || !readInvoice(inv, invoiceId)) {
    if (why) *why = errorTail(" Saving APInv");
    return false;
  }
  if (!invoiceWithoutAmounts(inv.buf.rec())) {
    if (why) *why = "The invoice has amounts; it is not marked paid.";
    return false;
  }
  inv.buf.PayStatusFlag = "P";
  if (inv.acc.TryUpdate() != db::Level::Benign || !unit.commit()) {
    if (why) *why = errorTail(" Saving APInv");
    return false;
  }
  return true;
}

std::vector<std::pair<std::string, std::string>> unsignedContractLines(const APInvRecord& inv) {
  Local<SystemsRecord> s("Systems");
  s.acc.SetFile();
  if (s.acc.TryNext() != db::Level::Benign || s.buf.WarnUnsignedContracts != 1) return {};
  std::vector<std::pair<std::string, std::string>> lines;
  if (inv.Type != "T") {
    lines.emplace_back(inv.JobID.str(), inv.CostCode.str());
  } else {
    Local<APDetailRecord> d("APDetail");
    d.buf.InvoiceID = inv.InvoiceID;
    d.acc.SetRange(APDetailRecord::KeyInvoiceID, 1);
    const size_t len = CostCodeLen;
    while (d.acc.TryNext() == db::Level::Benign) {
      const std::string code = d.buf.CostCode.str();
      if (rt::clip(d.buf.DetailType.str()) == "Job" && code.size() > len && code[len] == 'S') lines.emplace_back(d.buf.JobID.str(), code);
    }
  }
  std::vector<std::pair<std::string, std::string>> out;
  Local<JCCostRecord> r("JCCost");
  for (const auto& [job, code] : lines)
    if (readCostLine(r, job, code) && r.buf.ContractDate && !r.buf.ContractReceived) out.emplace_back(rt::clip(job), rt::clip(code));
  return out;
}

// An invoice that offered no discount has none left, whatever an earlier payment took as discount.
long long availableDiscount(const APInvRecord& inv) { return C(inv.Discount) == 0 ? 0 : C(inv.Discount) - C(inv.DiscountTaken); }

bool discountTaken(const APInvRecord& inv, int32_t today, const PayValues& pay) {
  if (availableDiscount(inv) == 0) return false;
  int32_t on = today;
  if (pay.kind == HandCheck || pay.kind == Card) on = pay.handCheckDate;
  else if (pay.kind == Eft || pay.forceDiscount) on = 0;
  return on == 0 || inv.DiscountExpires >= on;   // no expiry date counts as expired
}

long long openToPay(const APInvRecord& inv) {
  return C(inv.ApprovedAmount) - C(inv.Retention) - C(inv.Payments) - C(inv.DiscountTaken);
}
long long openRetention(const APInvRecord& inv) { return C(inv.Retention) - C(inv.RetentionBillingsApplied); }

std::vector<long long> discountShares(const std::vector<long long>& lineOpen, long long discount) {
  std::vector<long long> out(lineOpen.size(), 0);
  long long total = 0;
  size_t lastOpen = lineOpen.size();
  for (size_t i = 0; i < lineOpen.size(); ++i)
    if (lineOpen[i] != 0) {
      total += lineOpen[i];
      lastOpen = i;
    }
  if (total == 0 || discount == 0) return out;
  long long left = discount;
  for (size_t i = 0; i < lineOpen.size(); ++i) {
    if (lineOpen[i] == 0) continue;   // a paid line takes no share, not even the remainder
    if (i == lastOpen) {
      out[i] = left;
    } else {
      // to the nearest cent, halves away from zero
      __int128 num = (__int128)lineOpen[i] * discount * 2;
      __int128 q = num / total;
      long long s = (long long)((q + (q >= 0 ? 1 : -1)) / 2);
      out[i] = s;
    }
    left -= out[i];
  }
  return out;
}

bool maySelectPayments(std::string* why) {
  Local<UserFileRecord> u("UserFile");
  u.buf.UserID = UserID.str();
  if (u.acc.TryFetch(UserFileRecord::KeyUserID) != db::Level::Benign || u.buf.PostAPInvoices != 1) {
    if (why) *why = "This user is not allowed to select Accounts Payable Invoices for payment.";
    return false;
  }
  // the payment-selection right of its own, whatever window asks
  const std::string refusal = invoiceActionRefusal(UserID.str(), InvoiceAction::PaySelection);
  if (why) *why = refusal;
  return refusal.empty();
}

namespace {
// The check-voiding right, tested where a void is queued, changed, removed or posted.
bool mayVoidChecks(std::string* why) {
  const std::string refusal = invoiceActionRefusal(UserID.str(), InvoiceAction::VoidCheck);
  if (why) *why = refusal;
  return refusal.empty();
}
}  // namespace

namespace {

// What a selection of the invoice records as pending, and the discount it takes.
long long pendingOf(const APInvRecord& inv, const PayValues& pay, int32_t today, long long* discountOut = nullptr) {
  long long pending = openToPay(inv);
  long long discount = 0;
  if (discountTaken(inv, today, pay)) {
    discount = availableDiscount(inv);
    pending -= discount;
  }
  if (discountOut) *discountOut = discount;
  return pending;
}

// The co-payee of the invoice's selection, asked before its unit of work begins (no question waits
// while the company's data is held). Select All asks once per vendor (`batch`).
uint32_t coPayeeOf(Prompts& prompts, const APInvRecord& inv, const APVendorRecord* vendor, const PayValues& pay, Batch* batch) {
  if (!vendor || vendor->CoPayeeRequired != 1 || (pay.kind != CheckRun && pay.kind != EftPreNote)) return 0;
  return askCoPayee(prompts, *vendor,
                    "Vendor (" + std::to_string(vendor->VendorID) + ") " + rt::clip(vendor->VendorName.str()) +
                        " is currently set up to require co-payees on checks.|Do you wish to assign a co-payee for this check "
                        "in the amount of $" + amountText(pendingOf(inv, pay, rt::today())) + "?",
                    batch, true);
}

// The selection of one invoice inside the caller's unit of work, with the caller's files and ids;
// `coPayee` was asked before.
Selected selectWith(Work& w, uint32_t coPayee, uint32_t invoiceId, const PayValues& pay, Batch* batch, bool read = true) {
  Selected r;
  if (read && !readInvoice(w.inv, invoiceId)) {
    r.problem = errorTail(" Reading APInv Record");
    return r;
  }
  APInvRecord& inv = w.inv.buf;
  if (batch && batch->on && C(inv.NotApproved) != 0) {
    batch->disputed.push_back({rt::clip(inv.InvoiceNo.str()).substr(0, 20), inv.VendorID, C(inv.NotApproved)});
    return r;
  }
  // an invoice whose totals show nothing pending has no pending payments to replace
  const bool nothingPending = C(inv.PendingPayments) == 0 && C(inv.DiscountToBePosted) == 0 && C(inv.RetentionToBePosted) == 0 &&
                              inv.PendingHandCheck.empty() && inv.PartialPayment == 0;
  long long discount = 0;
  const long long pending = pendingOf(inv, pay, rt::today(), &discount);
  inv.DiscountToBePosted = M(discount);   // never a discount left from an earlier selection
  inv.RetentionToBePosted = M(0);         // its pending payments go, the retention's with them
  inv.PendingPayments = M(pending);
  const std::string check = pay.kind == Card ? std::string("Card") : pay.kind == EftPreNote ? std::string("PreNote") : pay.handCheckNumber;
  inv.PendingHandCheck = check.substr(0, 12);
  inv.PendingHandCheckDate = pay.handCheckDate;
  inv.PendingCheckingAccount = pay.handCheckAccount;

  inv.PendingCoPayee = coPayee;
  if (!nothingPending && !deletePending(w, invoiceId)) return r;

  APInvPmtRecord base;
  base.InvoiceID = invoiceId;
  kindFields(base, pay);
  base.CoPayee = coPayee;
  base.APAccount = inv.APAccount.str();

  long long paidSum = 0;
  if (inv.Type == "T") {
    std::vector<Held<APDetailRecord>> held;
    w.det.buf.clear();
    w.det.buf.InvoiceID = invoiceId;
    w.det.acc.SetRange(APDetailRecord::KeyInvoiceID, 1);
    while (w.det.acc.TryNext() == db::Level::Benign) held.push_back(holdRow(w.det.buf));
    // Each line pays what is open on it, a credit line a negative amount, so that the lines add up
    // to the invoice; the discount is shared over the lines that owe something.
    std::vector<long long> open, owing;
    for (const auto& h : held) {
      open.push_back(C(h.rec.TotalAmount) - C(h.rec.Payments));
      owing.push_back(std::max(0LL, open.back()));
    }
    const std::vector<long long> shares = discountShares(owing, discount);
    struct Pay { uint32_t coPayee; std::string job; APInvPmtRecord rec; std::vector<std::pair<uint32_t, long long>> parts; };
    std::vector<Pay> pays;
    for (size_t i = 0; i < held.size(); ++i) {
      const APDetailRecord& l = held[i].rec;
      std::string job = rt::clip(l.DetailType.str()) == "Job" ? l.JobID.str() : std::string();
      auto it = std::find_if(pays.begin(), pays.end(), [&](const Pay& p) { return p.coPayee == coPayee && p.job == job; });
      if (it == pays.end()) {
        Pay p{coPayee, job, base, {}};
        p.rec.JobID = l.JobID.str();
        pays.push_back(p);
        it = pays.end() - 1;
      }
      it->rec.AmountPaid = M(C(it->rec.AmountPaid) + open[i] - shares[i]);
      it->rec.DiscountTaken = M(C(it->rec.DiscountTaken) + shares[i]);
      it->parts.emplace_back(l.DetailID, open[i]);
      restoreRow(w.det.buf, held[i]);
      w.det.buf.PendingPayments = M(open[i]);
      w.det.buf.CoPayee = coPayee;
      if (w.det.acc.TryUpdate() != db::Level::Benign) {
        notify(errorTail(" Saving APDetail"));
        return r;
      }
    }
    for (auto& p : pays) {
      if (C(p.rec.AmountPaid) == 0 && C(p.rec.DiscountTaken) == 0) continue;
      if (!w.insertPay(p.rec)) return r;
      paidSum += C(p.rec.AmountPaid);
      for (auto& [detail, amount] : p.parts) {
        if (amount == 0) continue;
        w.share.buf.clear();
        w.share.buf.RecordID = ++w.nextShare;
        w.share.buf.DetailID = detail;
        w.share.buf.APIPID = w.nextPay;
        w.share.buf.CheckNo = check;
        w.share.buf.AmountPaid = M(amount);
        if (w.share.acc.TryInsert() != db::Level::Benign) {
          notify("Error Inserting APDetPmt Record");
          return r;
        }
      }
    }
  } else if (pending != 0) {
    APInvPmtRecord p = base;
    p.AmountPaid = M(pending);
    p.DiscountTaken = M(discount);
    p.JobID = inv.JobID.str();
    if (!w.insertPay(p)) return r;
    paidSum = pending;
  }
  inv.PartialPayment = 0;
  if (w.inv.acc.TryUpdate() != db::Level::Benign) {
    notify(errorTail(" Saving APInv Record(2)"));
    return r;
  }
  if (paidSum != pending) {
    // the lines do not add up to the invoice: the selection is undone
    r.mismatch = true;
    if (batch && batch->on) batch->mismatch = true;
    readInvoice(w.inv, invoiceId);
    clearInvoice(w);
    return r;
  }
  r.done = true;
  return r;
}

}  // namespace

namespace {
// An electronic payment goes only to a vendor whose bank details can take it.
bool eftPayable(const PayValues& pay, uint32_t invoiceId, std::string& problem) {
  if (pay.kind != Eft && pay.kind != EftPreNote) return true;
  Local<APInvRecord> inv("APInv");
  if (!readInvoice(inv, invoiceId)) return true;   // the selection reports the missing invoice
  problem = vendorBankProblem(inv.buf.VendorID);
  return problem.empty();
}
}  // namespace

Selected selectInvoice(Prompts& prompts, uint32_t invoiceId, const PayValues& pay, Batch* batch) {
  Selected r;
  if (!maySelectPayments(&r.problem)) return r;
  if (!eftPayable(pay, invoiceId, r.problem)) return r;
  Work w;
  // the question first, then the writes
  uint32_t coPayee = 0;
  if (readInvoice(w.inv, invoiceId) && !(batch && batch->on && C(w.inv.buf.NotApproved) != 0))
    coPayee = coPayeeOf(prompts, w.inv.buf, w.vendor(w.inv.buf.VendorID), pay, batch);
  {
    WorkUnit unit({w.inv.acc, w.det.acc, w.pay.acc, w.share.acc});
    if (!unit.ok()) {
      r.problem = "The invoice is in use by another user; nothing was selected.";
      return r;
    }
    w.ids();
    r = selectWith(w, coPayee, invoiceId, pay, batch);
    if ((r.done || r.mismatch) && !unit.commit()) {
      r.done = r.mismatch = false;
      r.problem = "The selection could not be saved.";
    }
  }
  if (r.mismatch && !(batch && batch->on))
    prompts.tell("Please use the Partial Payments/Other Options button to select this invoice.", "Data Integrity Mismatch");
  return r;
}

Selected selectRetention(Prompts& prompts, uint32_t invoiceId, const PayValues& pay) {
  Selected r;
  if (!maySelectPayments(&r.problem)) return r;
  if (!eftPayable(pay, invoiceId, r.problem)) return r;
  Work w;
  // the question first, then the writes
  if (!readInvoice(w.inv, invoiceId)) return r;
  if (openRetention(w.inv.buf) <= 0) {
    r.problem = "The invoice holds no retention to pay.";
    return r;
  }
  APVendorRecord vendor;
  uint32_t coPayee = 0;
  if (readVendor(vendor, w.inv.buf.VendorID) && vendor.CoPayeeRequired == 1 && (pay.kind == CheckRun || pay.kind == EftPreNote))
    coPayee = askCoPayee(prompts, vendor,
                         "This vendor is currently set up to require co-payees on checks.|Do you wish to assign a co-payee for this check?",
                         nullptr, false);
  WorkUnit unit({w.inv.acc, w.det.acc, w.pay.acc, w.share.acc});
  if (!unit.ok()) {
    r.problem = "The invoice is in use by another user; nothing was selected.";
    return r;
  }
  w.ids();
  if (!readInvoice(w.inv, invoiceId)) return r;
  APInvRecord& inv = w.inv.buf;
  const long long retention = openRetention(inv);
  if (retention <= 0) {
    r.problem = "The invoice holds no retention to pay.";
    return r;
  }
  if (!deletePending(w, invoiceId, true)) return r;   // never the retention twice
  inv.RetentionToBePosted = M(retention);
  const std::string check = pay.kind == Card ? std::string("Card") : pay.kind == EftPreNote ? std::string("PreNote") : pay.handCheckNumber;
  inv.PendingHandCheck = check.substr(0, 12);
  inv.PendingHandCheckDate = pay.handCheckDate;
  inv.PendingCheckingAccount = pay.handCheckAccount;
  inv.PendingCoPayee = coPayee;
  APInvPmtRecord p;
  p.InvoiceID = invoiceId;
  kindFields(p, pay);
  p.RetentionPaid = M(retention);
  p.CoPayee = coPayee;
  p.JobID = inv.JobID.str();
  p.APAccount = inv.APAccount.str();
  if (!w.insertPay(p)) return r;
  if (w.inv.acc.TryUpdate() != db::Level::Benign) {
    notify(errorTail(" saving APInv"));
    return r;
  }
  r.done = unit.commit();
  return r;
}

std::vector<long long> lineShares(const std::vector<long long>& lineOpen, long long amount) {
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
  std::vector<size_t> take;
  for (size_t i = 0; i < lines.size(); ++i)
    if (opening ? lines[i].unpaid != 0 : lines[i].unpaid > 0) take.push_back(i);
  long long left = amount;
  for (size_t n = 0; n < take.size(); ++n) {
    LineShare& l = lines[take[n]];
    // every line its unpaid amount while the payment lasts, the last line what is left
    l.share = n + 1 == take.size() ? left : l.unpaid < 0 ? l.unpaid : std::min(l.unpaid, std::max(left, 0LL));
    left -= l.share;
  }
}

void spreadProportional(std::vector<LineShare>& lines, long long amount) {
  if (amount == 0) {
    for (auto& l : lines) l.share = 0;
    return;
  }
  std::vector<long long> open;
  for (const auto& l : lines) open.push_back(std::max(0LL, l.unpaid));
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

std::vector<APInvPmtRecord> pendingPayments(uint32_t invoiceId) {
  Local<APInvPmtRecord> p("APInvPmt");
  std::vector<APInvPmtRecord> out;
  p.buf.InvoiceID = invoiceId;
  p.acc.SetRange(APInvPmtRecord::KeyInvoiceID, 1);
  while (p.acc.TryNext() == db::Level::Benign)
    if (p.buf.Posted != 1) out.push_back(p.buf.rec());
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
    while (d.acc.TryNext() == db::Level::Benign) out[d.buf.DetailID][p.RecordID] += C(d.buf.AmountPaid);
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
    if (p.RecordID == paymentId) discount = C(p.DiscountTaken);
  std::vector<LineShare> out;
  det.buf.InvoiceID = invoiceId;
  det.acc.SetRange(APDetailRecord::KeyInvoiceID, 1);
  while (det.acc.TryNext() == db::Level::Benign) {
    LineShare l;
    l.detailId = det.buf.DetailID;
    l.distribution = rt::clip(det.buf.AccountDisplay.str());
    l.total = C(det.buf.TotalAmount);
    long long others = 0;
    for (const auto& [payment, amount] : held[l.detailId]) {
      if (payment == paymentId) l.share += amount;
      else others += amount;
    }
    l.unpaid = l.total - C(det.buf.Payments) - others;
    l.coPayee = det.buf.CoPayee;
    out.push_back(l);
  }
  if (discount != 0) {
    std::vector<long long> onLines;
    for (const auto& l : out) onLines.push_back(std::max(0LL, l.share));
    const std::vector<long long> parts = lineShares(onLines, discount);
    for (size_t i = 0; i < out.size(); ++i) out[i].share -= parts[i];
  }
  return out;
}

void sumPending(APInvRecord& inv, const std::vector<APInvPmtRecord>& payments) {
  long long amount = 0, discount = 0, retention = 0;
  inv.PendingHandCheck = "";
  inv.PendingHandCheckDate = 0;
  inv.PendingCheckingAccount = "";
  inv.PendingCoPayee = 0;
  for (const auto& p : payments) {
    amount += C(p.AmountPaid);
    discount += C(p.DiscountTaken);
    retention += C(p.RetentionPaid);
    inv.PendingHandCheck = p.CheckNo.str().substr(0, 12);
    inv.PendingHandCheckDate = p.PaidDate;
    inv.PendingCheckingAccount = p.CheckingAccount.str();
    inv.PendingCoPayee = p.CoPayee;
  }
  inv.PendingPayments = M(amount);
  inv.DiscountToBePosted = M(discount);
  inv.RetentionToBePosted = M(retention);
  inv.PartialPayment = uint8_t(std::min<size_t>(payments.size(), 255));
}

std::string overpayment(const APInvRecord& inv, bool cancelling) {
  // what remains: approved less retention, posted payments and posted discount; the retention on
  // its own: retention less retention billed
  const long long remaining = openToPay(inv);
  const long long s = C(inv.PendingPayments) + C(inv.DiscountToBePosted);
  const long long approved = C(inv.ApprovedAmount);
  const bool over = (approved > 0 && s > remaining) || (approved < 0 && s < remaining) ||
                    (C(inv.RetentionToBePosted) > 0 && C(inv.RetentionToBePosted) > openRetention(inv));
  if (!over) return {};
  if (cancelling)
    return "Your pending payments are higher than the remaining invoice amount, please reduce the amount of your pending payments.";
  return "You are attempting to save pending payments of $" + messageAmount(C(inv.PendingPayments)) +
         ". This |figure is higher than the remaining invoice amount of $" + messageAmount(remaining) +
         ".||Please reduce the amount of your pending payments to be no more than |$" + messageAmount(remaining) + ".";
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
    if (C(l.rec.PendingPayments) == sum) continue;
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

bool savePendingPayment(APInvPmtRecord& p, const std::vector<LineShare>& lines, std::string* error) {
  if (!maySelectPayments(error)) return false;
  Work w;
  WorkUnit unit({w.inv.acc, w.det.acc, w.pay.acc, w.share.acc});
  if (!unit.ok()) {
    if (error) *error = "The invoice is in use by another user; nothing was saved.";
    return false;
  }
  w.ids();
  if (!readInvoice(w.inv, p.InvoiceID)) {
    if (error) *error = errorTail(" Reading APInv Record");
    return false;
  }
  const APInvRecord inv = w.inv.buf.rec();
  if (C(p.AmountPaid) < 0 && C(inv.ApprovedAmount) > 0) {
    if (error) *error = "The amount to be paid cannot be less than zero.";
    return false;
  }
  p.Posted = 0;
  if (p.RecordID == 0) {
    p.JobID = inv.JobID.str();
    p.APAccount = inv.APAccount.str();
    if (!w.insertPay(p)) return false;
    p.RecordID = w.nextPay;
  } else {
    w.pay.buf.clear();
    w.pay.buf.RecordID = p.RecordID;
    if (w.pay.acc.TryFetch(APInvPmtRecord::KeyRecordID) != db::Level::Benign || w.pay.buf.Posted == 1) {
      if (error) *error = "This pending payment has been posted or removed by another user.";
      return false;
    }
    Held<APInvPmtRecord> h = holdRow(w.pay.buf);
    h.rec = p;
    restoreRow(w.pay.buf, h);
    if (w.pay.acc.TryUpdate() != db::Level::Benign) {
      if (error) *error = errorTail(" Saving APInvPmt");
      return false;
    }
  }
  if (!deleteShares(w, p.RecordID, error)) return false;
  if (inv.Type == "T") {
    // each line holds its share of the amount paid and of the discount taken, as a selection does
    // (the discount fills what each line still owes after its share, in proportion)
    std::vector<long long> room;
    for (const auto& l : lines) room.push_back(std::max(0LL, l.unpaid - l.share));
    std::vector<long long> parts = lineShares(room, C(p.DiscountTaken));
    long long placed = 0;
    for (long long x : parts) placed += x;
    if (placed != C(p.DiscountTaken) && !parts.empty()) {   // more discount than the lines owe: the last line takes it
      size_t last = parts.size() - 1;
      for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].share != 0) last = i;
      parts[last] += C(p.DiscountTaken) - placed;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
      const LineShare& l = lines[i];
      if (l.share != 0 || parts[i] != 0) {
        w.share.buf.clear();
        w.share.buf.RecordID = ++w.nextShare;
        w.share.buf.DetailID = l.detailId;
        w.share.buf.APIPID = p.RecordID;
        w.share.buf.CheckNo = p.CheckNo.str();
        w.share.buf.AmountPaid = M(l.share + parts[i]);
        if (w.share.acc.TryInsert() != db::Level::Benign) {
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

PendingState pendingState(uint32_t invoiceId) {
  PendingState st;
  st.invoiceId = invoiceId;
  st.payments = pendingPayments(invoiceId);
  Local<APDetPmtRecord> d("APDetPmt");
  for (const auto& p : st.payments) {
    d.buf.clear();
    d.buf.APIPID = p.RecordID;
    d.acc.SetRange(APDetPmtRecord::KeyAPIPID, 1);
    while (d.acc.TryNext() == db::Level::Benign) st.shares.push_back(d.buf.rec());
  }
  return st;
}

bool restorePending(const PendingState& st, std::string* error) {
  if (!maySelectPayments(error)) return false;
  Work w;
  WorkUnit unit({w.inv.acc, w.det.acc, w.pay.acc, w.share.acc});
  if (!unit.ok()) {
    if (error) *error = "The invoice is in use by another user; its pending payments were not put back.";
    return false;
  }
  if (!deletePending(w, st.invoiceId)) return false;
  for (const auto& p : st.payments) {
    w.pay.buf.clear();
    w.pay.buf = p;
    if (w.pay.acc.TryInsert() != db::Level::Benign) {
      if (error) *error = errorTail(" Inserting APInvPmt");
      return false;
    }
  }
  for (const auto& sh : st.shares) {
    w.share.buf.clear();
    w.share.buf = sh;
    if (w.share.acc.TryInsert() != db::Level::Benign) {
      if (error) *error = errorTail(" Inserting APDetPmt");
      return false;
    }
  }
  if (!restatePending(w, st.invoiceId, error)) return false;
  if (!unit.commit()) {
    if (error) *error = "The pending payments could not be put back.";
    return false;
  }
  return true;
}

bool deletePendingPayment(uint32_t recordId, std::string* error) {
  if (!maySelectPayments(error)) return false;
  Work w;
  WorkUnit unit({w.inv.acc, w.det.acc, w.pay.acc, w.share.acc});
  if (!unit.ok()) {
    if (error) *error = "The invoice is in use by another user; nothing was deleted.";
    return false;
  }
  w.pay.buf.clear();
  w.pay.buf.RecordID = recordId;
  if (w.pay.acc.TryFetch(APInvPmtRecord::KeyRecordID) != db::Level::Benign || w.pay.buf.Posted == 1) {
    if (error) *error = "This pending payment has been posted or removed by another user.";
    return false;
  }
  const uint32_t invoiceId = w.pay.buf.InvoiceID;
  if (w.pay.acc.TryDelete() != db::Level::Benign) {
    if (error) *error = errorTail(" Deleting APInvPmt Record");
    return false;
  }
  if (!deleteShares(w, recordId, error) || !restatePending(w, invoiceId, error)) return false;
  return unit.commit();
}

bool saveSelectItems(APInvRecord& inv, std::string* message, std::string* title) {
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
  // the form's own fields over the invoice as stored now
  APInvRecord& r = f.buf;
  r.HoldPayment = inv.HoldPayment;
  r.HoldReason = inv.HoldPayment ? inv.HoldReason.str() : std::string();
  r.LineItemCheckStub = inv.LineItemCheckStub;
  r.OneCheck = inv.OneCheck;
  r.RemitTo = inv.RemitTo;
  sumPending(r, pendingPayments(inv.InvoiceID));
  if (f.acc.TryUpdate() != db::Level::Benign || !unit.commit()) {
    if (message) *message = errorTail(" Saving APInv");
    return false;
  }
  return true;
}

bool deselectInvoice(uint32_t invoiceId) {
  if (!maySelectPayments()) return false;
  Work w;
  WorkUnit unit({w.inv.acc, w.det.acc, w.pay.acc, w.share.acc});
  if (!unit.ok()) return false;
  Local<APInvRecord>& inv = w.inv;
  if (!readInvoice(inv, invoiceId)) return false;
  if (!clearInvoice(w)) return false;
  return unit.commit();
}

// ---- gates ----------------------------------------------------------------------------------------

namespace {

// kind, exKind: the lines of Select All's report (non-compliant; expired or expiring); asked, title:
// the questions and notices of Select on one invoice.
struct Cover {
  const char* kind;
  const char* exKind;
  const char* asked;
  const char* title;
  uint8_t onFile;
  int32_t expire;
  std::string code;
};
std::vector<Cover> covers(const APVendorRecord& v) {
  return {{"Workers Comp Insurance for ", "Workers Comp Insurance for ", "The Workers Compensation Insurance for ", "Workers Comp",
           v.WCompFile, v.WCompExpire, v.WCompCompliance.str()},
          {"General Liability Insurance for ", "General Liability Insurance for ", "The General Liability Insurance for ",
           "General Liability", v.LiabFile, v.LiabExpire, v.LiabCompliance.str()},
          {"Excess General Liability Insurance for ", "Excess Liability Insurance for ", "The Excess Liability Insurance for ",
           "Excess Liability", v.ExLiabFile, v.ExLiabExpire, v.ExLiabCompliance.str()},
          {"Auto Insurance for ", "Auto Insurance for ", "The Auto Insurance for ", "Auto Insurance", v.AutoFile, v.AutoExpire,
           v.AutoCompliance.str()}};
}
// An expiry date the vendor's flags warn of ahead: from today to 29 days on.
bool expiresSoon(const APVendorRecord& v, int32_t expire, int32_t today) {
  return v.WarnAdvance && expire >= today && expire <= today + 29;
}
std::vector<ExpireRecord> documents(uint32_t vendorId) {
  Local<ExpireRecord> e("Expire");
  std::vector<ExpireRecord> out;
  e.buf.VendorID = vendorId;
  e.acc.SetRange(ExpireRecord::KeyVendorID, 1);
  while (e.acc.TryNext() == db::Level::Benign) out.push_back(e.buf.rec());
  return out;
}
std::string dateText(int32_t d) { return rt::format(static_cast<long long>(d), "@d1"); }

}  // namespace

std::string insuranceSkip(const APVendorRecord& v, int32_t today, std::string* warning) {
  const std::string name = rt::clip(v.VendorName.str());
  std::string warn;
  for (const auto& c : covers(v)) {
    if (rt::clip(c.code) == "N") return c.kind + name + " is non-compliant";
    if (rt::clip(c.code).empty() && c.onFile && c.expire) {
      if (v.WarnInvoice && c.expire < today) return c.exKind + name + " expired " + dateText(c.expire);
      if (expiresSoon(v, c.expire, today) && warn.empty()) warn = c.exKind + name + " will expire " + dateText(c.expire);
    }
  }
  std::string skip;
  for (const auto& d : documents(v.VendorID)) {
    const std::string doc = rt::clip(d.Document.str());
    if (rt::clip(d.Compliance.str()) == "N") {
      if (skip.empty()) skip = doc + " for " + name + " is non-compliant";
    } else if (rt::clip(d.Compliance.str()).empty() && d.Certificate && d.ExpireDate) {
      if (v.WarnInvoice && d.ExpireDate < today) {
        if (skip.empty()) skip = doc + " for " + name + " expired " + dateText(d.ExpireDate);
      } else if (expiresSoon(v, d.ExpireDate, today) && warn.empty()) {
        warn = doc + " for " + name + " will expire " + dateText(d.ExpireDate);
      }
    }
  }
  if (warning) *warning = warn;
  return skip;
}

bool selectGates(Prompts& prompts, uint32_t invoiceId) {
  Local<APInvRecord> inv("APInv");
  if (!readInvoice(inv, invoiceId)) return false;
  APVendorRecord v;
  if (readVendor(v, inv.buf.VendorID)) {
    const int32_t today = rt::today();
    const std::string name = rt::clip(v.VendorName.str());
    // Each cover: a non-compliant one and, with the vendor's flags, an expired one are asked about
    // ("&No" ends the selection); one expiring within 30 days is told.
    struct Gate { std::string text, title; uint8_t onFile; int32_t expire; std::string code; bool liability; };
    std::vector<Gate> gates;
    for (const auto& c : covers(v))
      gates.push_back({c.asked, c.title, c.onFile, c.expire, rt::clip(c.code), std::string(c.title) == "General Liability"});
    for (const auto& d : documents(v.VendorID)) {
      const std::string doc = rt::clip(d.Document.str());
      gates.push_back({"The " + doc + " for ", doc, d.Certificate, d.ExpireDate, rt::clip(d.Compliance.str()), false});
    }
    const std::string sure = "Are you certain you wish to select this invoice for payment?";
    for (const Gate& g : gates) {
      if (g.code == "N") {
        if (prompts.ask(g.text + name + "|is non-compliant.|" + sure, g.title + " Non-Compliant", "&Yes|&No", 2) != 1) return false;
      } else if (g.code.empty() && g.onFile && g.expire) {
        if (v.WarnInvoice && g.expire < today) {
          if (prompts.ask(g.text + name + " expired on " + dateText(g.expire) + ".|" + sure, g.title + " Expired", "&Yes|&No", 2) != 1)
            return false;
        } else if (expiresSoon(v, g.expire, today)) {
          prompts.tell(g.text + name + " will expire on " + dateText(g.expire) + (g.liability ? "." : ".|"),
                       g.title + " Expiration Notice");
        }
      }
    }
  }
  if (C(inv.buf.NotApproved) != 0 &&
      prompts.ask("This invoice has a disputed amount of " + amountText(C(inv.buf.NotApproved)) +
                      ".|Are you certain you wish to select the invoice|for payment in full?",
                  "Select Despite Disputed Amount?", "&Yes|&No", 2) != 1)
    return false;
  if (inv.buf.HoldPayment == 1) {
    const std::string reason = rt::clip(inv.buf.HoldReason.str());
    prompts.warn(!reason.empty()
                     ? "This invoice is currently held for the following reason:||" + reason +
                           "||The invoice cannot be selected for payment at this time.|In order to release the hold on this invoice, "
                           "click the|'Partial Payments / Other Options' button."
                     : "This invoice is currently held and cannot be selected for|payment.  In order to release the hold on this "
                       "invoice,|click the 'Partial Payments / Other Options' button.",
                 "Invoice Held!");
    return false;
  }
  return true;
}

bool setHold(uint32_t invoiceId, bool hold, const std::string& reason) {
  if (!maySelectPayments()) return false;
  Work w;
  WorkUnit unit({w.inv.acc, w.det.acc, w.pay.acc, w.share.acc});
  if (!unit.ok()) return false;
  Local<APInvRecord>& inv = w.inv;
  if (!readInvoice(inv, invoiceId)) return false;
  inv.buf.HoldPayment = hold ? 1 : 0;
  inv.buf.HoldReason = hold ? reason : std::string();
  if (hold) {
    if (!clearInvoice(w)) return false;   // a held invoice is not paid
  } else if (inv.acc.TryUpdate() != db::Level::Benign) {
    notify(errorTail(" Saving APInv"));
    return false;
  }
  return unit.commit();
}

// ---- the list ----------------------------------------------------------------------------------------

std::vector<uint32_t> openInvoiceIds(const InvoiceTest& keep) {
  Local<APInvRecord> inv("APInv");
  std::vector<uint32_t> out;
  for (const char* flag : {"O", "o"}) {
    inv.buf.clear();
    inv.buf.PayStatusFlag = flag;
    inv.acc.SetRange(APInvRecord::KeyPayStatusFlag, 1);
    while (inv.acc.TryNext() == db::Level::Benign)
      if (!keep || keep(inv.buf.rec())) out.push_back(inv.buf.InvoiceID);
  }
  std::sort(out.begin(), out.end());
  return out;
}

long long selectedAmount(const APInvRecord& inv) { return C(inv.PendingPayments) + C(inv.RetentionToBePosted); }
long long rowOpenAmount(const APInvRecord& inv) {
  return openToPay(inv) - C(inv.PendingPayments) - C(inv.DiscountToBePosted);
}
long long rowOpenRetention(const APInvRecord& inv) { return openRetention(inv) - C(inv.RetentionToBePosted); }
long long rowDiscount(const APInvRecord& inv, int32_t today) { return inv.DiscountExpires < today ? 0 : availableDiscount(inv); }

bool listedOnSelection(const APInvRecord& inv, int32_t today) {
  return rowOpenRetention(inv) != 0 || rowDiscount(inv, today) != 0 || rowOpenAmount(inv) != 0 || selectedAmount(inv) != 0 ||
         C(inv.DiscountToBePosted) != 0;
}

Totals openTotals(const InvoiceTest& keep) {
  Local<APInvRecord> inv("APInv");
  Totals t;
  const int32_t today = rt::today();
  for (const char* flag : {"O", "o"}) {
    inv.buf.clear();
    inv.buf.PayStatusFlag = flag;
    inv.acc.SetRange(APInvRecord::KeyPayStatusFlag, 1);
    while (inv.acc.TryNext() == db::Level::Benign) {
      const APInvRecord& i = inv.buf.rec();
      if (keep && !keep(i)) continue;
      t.open += rowOpenAmount(i);
      t.retention += rowOpenRetention(i);
      t.discount += rowDiscount(i, today);
      t.selected += selectedAmount(i);
      if (C(i.Payments) != 0) ++t.partlyPaid;
      ++t.invoices;
    }
  }
  return t;
}

EftAccount vendorEft(uint32_t vendorId) {
  const auto bank = vendorBank(vendorId);
  if (!bank || bank->routing.empty()) return EftAccount::None;
  return bank->preNoteDue ? EftAccount::PreNotePending : EftAccount::Ready;
}

bool eftReadyVendor(uint32_t vendorId) {
  const auto bank = vendorBank(vendorId);
  return bank && !(bank->bankName.empty() && bank->routing.empty() && bank->account.empty());
}

bool turnOffPreNote(uint32_t vendorId) {
  if (!maySelectPayments()) return false;   // a step of selecting an EFT payment
  Local<PRDDepRecord> d("PRDDep");
  WorkUnit unit({d.acc});
  if (!unit.ok()) return false;
  d.buf.VendorID = int32_t(vendorId);
  if (d.acc.TryFetch(PRDDepRecord::KeyVendorID) != db::Level::Benign) return false;
  d.buf.Amount = M(1);
  if (d.acc.TryUpdate() != db::Level::Benign) {
    notify(errorTail(" Saving PRDDep"));
    return false;
  }
  return unit.commit();
}

// ---- many invoices ----------------------------------------------------------------------------------

std::vector<std::pair<std::string, std::string>> SelectAllReport::messages() const {
  std::vector<std::pair<std::string, std::string>> out;
  auto cut = [](std::string s) { return s.size() > 500 ? s.substr(0, 500) : s; };
  if (locked) out.emplace_back("The invoices are in use by another user; nothing was selected.", "Invoices In Use");
  if (!failed.empty())
    out.emplace_back("An invoice could not be selected: " + failed + "|Nothing was selected; please try again.", "Select All");
  if (mismatch)
    out.emplace_back("One or more invoices were not selected for payment.|Please use the Partial Payments/Other Options button |to "
                     "select these invoices.",
                     "Data Integrity Mismatch");
  if (disputed.size() == 1) {
    const auto& d = disputed.front();
    out.emplace_back("Invoice number " + d.invoiceNo + " from Vendor " + std::to_string(d.vendorId) +
                         " was not selected for payment because of a disputed amount of " + amountText(d.amount) +
                         ".||Please use the Partial Payments/Other Options button to select this invoice.",
                     "Invoice With Disputed Amount Was Skipped");
  } else if (disputed.size() > 1) {
    std::string t = "The following invoices were not selected for payment because of disputed amounts.||";
    for (const auto& d : disputed)
      t += "Invoice number " + d.invoiceNo + " from Vendor " + std::to_string(d.vendorId) + ", disputed amount of " +
           amountText(d.amount) + ".|";
    t += "|Please use the Partial Payments/Other Options|button to select these invoices.";
    out.emplace_back(cut(t), "Invoices With Disputed Amounts Were Skipped");
  }
  if (!skippedVendors.empty()) {
    std::string t = "Invoices from the following vendors were not selected for payment|because of expired or non-compliant insurance:||";
    for (const auto& [id, line] : skippedVendors) t += line + ".|";
    t += "|Please select invoices from these vendors individually.";
    out.emplace_back(cut(t), "Invoices Were Skipped");
  }
  if (!warnedVendors.empty()) {
    std::string t = "Invoices were selected for payment from the following vendors |who have insurance which will expire within the next 30 days:||";
    for (const auto& [id, line] : warnedVendors) t += line + ".|";
    out.emplace_back(cut(t), "Invoices Were Skipped");
  }
  return out;
}

SelectAllReport selectAll(Prompts& prompts, const std::vector<uint32_t>& invoiceIds, const PayValues& pay) {
  SelectAllReport rep;
  if (!maySelectPayments()) return rep;
  const int32_t today = rt::today();
  Batch batch;
  batch.on = true;
  Work w;
  // Whether the invoice in w.inv is passed over: its vendor's insurance (reported once per vendor
  // when `report` is given) or a hold.
  std::unordered_map<uint32_t, bool> vendorSkipped;
  auto passedOver = [&](SelectAllReport* report) {
    const uint32_t vendorId = w.inv.buf.VendorID;
    auto known = vendorSkipped.find(vendorId);
    if (known == vendorSkipped.end()) {
      std::string warning, skip;
      if (const APVendorRecord* v = w.vendor(vendorId)) skip = insuranceSkip(*v, today, &warning);
      if (skip.empty() && (pay.kind == Eft || pay.kind == EftPreNote)) skip = vendorBankProblem(vendorId);
      known = vendorSkipped.emplace(vendorId, !skip.empty()).first;
      if (report && !skip.empty()) report->skippedVendors.emplace_back(vendorId, skip.substr(0, 100));
      else if (report && !warning.empty()) report->warnedVendors.emplace_back(vendorId, warning.substr(0, 100));
    }
    if (known->second) return true;
    if (w.inv.buf.HoldPayment != 0) {
      if (report) ++report->held;
      return true;
    }
    return false;
  };
  // Every question first (the co-payee of each vendor that requires one), before anything is written.
  for (uint32_t id : invoiceIds) {
    if (!readInvoice(w.inv, id) || passedOver(nullptr) || C(w.inv.buf.NotApproved) != 0) continue;
    coPayeeOf(prompts, w.inv.buf, w.vendor(w.inv.buf.VendorID), pay, &batch);
  }
  vendorSkipped.clear();
  WorkUnit unit({w.inv.acc, w.det.acc, w.pay.acc, w.share.acc});
  if (!unit.ok()) {
    rep.locked = true;
    return rep;
  }
  w.ids();
  for (uint32_t id : invoiceIds) {
    if (!readInvoice(w.inv, id) || passedOver(&rep)) continue;
    uint32_t coPayee = 0;
    for (const auto& [vendor, answer] : batch.coPayees)
      if (vendor == w.inv.buf.VendorID) coPayee = answer;
    // Each invoice all or nothing: an invoice left unselected takes back its own writes; a write the
    // store refused fails the whole Select All (nothing of it is kept, and the user is told).
    WorkUnit one({w.inv.acc, w.det.acc, w.pay.acc, w.share.acc});
    const Selected s = selectWith(w, coPayee, id, pay, &batch, false);
    if (db::Database::current()->transactionFailed()) {
      const std::string why = errorTail("");
      rep = {};
      rep.failed = why;
      return rep;
    }
    const bool kept = (s.done || s.mismatch) && one.commit();
    if (s.done && kept) {
      ++rep.selected;
      rep.selectedIds.push_back(id);
    }
  }
  if (!unit.commit()) {
    rep = {};
    rep.locked = true;
    return rep;
  }
  rep.disputed = batch.disputed;
  rep.mismatch = batch.mismatch;
  return rep;
}

bool deselectAll(const std::vector<uint32_t>& invoiceIds) {
  if (!maySelectPayments()) return false;
  Work w;
  WorkUnit unit({w.inv.acc, w.det.acc, w.pay.acc, w.share.acc});
  if (!unit.ok()) return false;
  Local<APInvRecord>& inv = w.inv;
  for (uint32_t id : invoiceIds)
    if (readInvoice(inv, id)) clearInvoice(w);
  // payments that belong to no invoice
  Local<APInvPmtRecord> p("APInvPmt");
  std::vector<uint32_t> orphans;
  p.buf.InvoiceID = 0;
  p.acc.SetRange(APInvPmtRecord::KeyInvoiceID, 1);
  while (p.acc.TryNext() == db::Level::Benign) orphans.push_back(p.buf.RecordID);
  for (uint32_t id : orphans) {
    p.buf.clear();
    p.buf.RecordID = id;
    if (p.acc.TryFetch(APInvPmtRecord::KeyRecordID) == db::Level::Benign) p.acc.TryDelete();
  }
  return unit.commit();
}

// ---- voids --------------------------------------------------------------------------------------------

std::vector<CheckVoid> voidableChecks(uint32_t vendorId) {
  Local<APInvPmtRecord> p("APInvPmt");
  Local<APInvRecord> inv("APInv");
  std::vector<CheckVoid> out;
  p.buf.Posted = 1;
  p.acc.SetRange(APInvPmtRecord::KeyPosted, 1);
  while (p.acc.TryNext() == db::Level::Benign) {
    const APInvPmtRecord& pay = p.buf.rec();
    if (!readInvoice(inv, pay.InvoiceID)) continue;
    if (vendorId && inv.buf.VendorID != vendorId) continue;
    const std::string check = rt::clip(pay.CheckNo.str());
    if (check.empty()) continue;
    const bool card = check == "Card";
    auto it = card ? out.end() : std::find_if(out.begin(), out.end(), [&](const CheckVoid& c) {
      return c.checkNumber == check && c.account == rt::clip(pay.CheckingAccount.str()) && c.vendorId == inv.buf.VendorID;
    });
    // The parts of a check numbered "1001:1", "1001:2" ... (and "1001" itself) are one entry,
    // shown under the highest part's number.
    const auto stem = [](const std::string& n) { return n.substr(0, n.find(':')); };
    if (!card && it == out.end())
      for (auto e = out.begin(); e != out.end(); ++e) {
        if (e->vendorId != inv.buf.VendorID || e->checkNumber == "Card" || stem(e->checkNumber) != stem(check)) continue;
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
    it->netCents += C(pay.AmountPaid) + C(pay.RetentionPaid);
  }
  std::erase_if(out, [](const CheckVoid& c) { return c.netCents <= 0; });   // voided already
  return out;
}

CheckDetail checkDetail(const CheckVoid& c) {
  CheckDetail d;
  const bool card = c.checkNumber == "Card";
  Local<APInvPmtRecord> p("APInvPmt");
  Local<APInvRecord> inv("APInv");
  p.buf.CheckNo = c.checkNumber;
  p.acc.SetRange(APInvPmtRecord::KeyCheckNumber, 1);
  while (p.acc.TryNext() == db::Level::Benign) {
    const APInvPmtRecord& pay = p.buf.rec();
    if (pay.Posted != 1) continue;
    if (card && c.paymentId && pay.RecordID != c.paymentId) continue;
    if (!c.account.empty() && rt::clip(pay.CheckingAccount.str()) != c.account) continue;
    if (!readInvoice(inv, pay.InvoiceID) || inv.buf.VendorID != c.vendorId) continue;
    const long long amount = C(pay.AmountPaid) + C(pay.RetentionPaid);
    auto row = std::find_if(d.history.begin(), d.history.end(), [&](const CheckDetail::Paid& r) { return r.invoiceId == pay.InvoiceID; });
    if (row == d.history.end()) {
      d.history.push_back({pay.InvoiceID, rt::clip(inv.buf.InvoiceNo.str()).substr(0, 20), rt::clip(inv.buf.Description.str()).substr(0, 35), 0});
      row = d.history.end() - 1;
    }
    row->amount += amount;
    d.net += amount;
    if (amount > 0 && (amount + C(pay.DiscountTaken) != C(inv.buf.ApprovedAmount) || inv.buf.Type == "R")) d.partly = true;
  }
  std::sort(d.history.begin(), d.history.end(), [](const auto& a, const auto& b) { return a.invoiceId < b.invoiceId; });
  Local<GLTransRecord> g("GLTrans");
  g.buf.CheckNo = c.checkNumber;
  g.acc.SetRange(GLTransRecord::KeyCheckNo, 1);
  while (g.acc.TryNext() == db::Level::Benign) {
    const GLTransRecord& t = g.buf.rec();
    const std::string source = rt::clip(t.SourceCode.str());
    if (source != kSourcePayables) continue;
    if (t.VendorID != c.vendorId) continue;
    if (!c.account.empty() && rt::clip(t.Account.str()) != c.account) continue;
    const long long amount = t.DebitCredit == "C" ? C(t.Amount) : -C(t.Amount);
    // card payments all carry "Card": only the entries of this payment's amount are its own
    if (card && amount != d.net && amount != -d.net) continue;
    d.ledger.push_back({t.RecordID, t.TransDate, rt::clip(t.FPLabel.str()), rt::clip(t.Description.str()).substr(0, 35), amount,
                        uint16_t((long long)t.FiscalPeriod.value().scaledTo(0))});
    d.ledgerNet += amount;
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
  q.buf.Posted = 0;
  q.acc.SetRange(APVoidRecord::KeyPosted, 1);
  // a check number used again on another date is another check
  while (q.acc.TryNext() == db::Level::Benign)
    if (rt::clip(q.buf.CheckNumber.str()) == v.checkNumber && q.buf.CheckDate == checkDate && q.buf.VendorID == v.vendorId &&
        q.buf.PaymentID == v.paymentId)
      return refuse("This check is already being voided. It cannot be voided |twice in the same session.");
  WorkUnit unit({q.acc});
  if (!unit.ok()) return refuse("The void list is in use by another user; try again.");
  const uint32_t id = largestId(q, APVoidRecord::KeyRecordID, &APVoidRecord::RecordID) + 1;
  q.buf.clear();
  q.buf.RecordID = id;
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

namespace {
// The protocol tells the user itself why it stops ("Access Denied", "Please Wait ..."): the result
// then carries no problem of its own to show a second time.
PostingResult run(PostingPrompts& prompts, PostOperation op) {
  PostingProtocol protocol(op, prompts);
  if ((op == PostOperation::InvoiceVoid && !protocol.checkRight()) || !protocol.begin()) return {};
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
    p.buf.clear();
    if (check == "Card") {
      p.buf.RecordID = v.PaymentID;
      p.acc.SetRange(APInvPmtRecord::KeyRecordID, 1);
    } else {
      p.buf.CheckNo = check;
      p.acc.SetRange(APInvPmtRecord::KeyCheckNumber, 1);
    }
    // every posted payment of the check to this vendor from this account (not only the first)
    while (p.acc.TryNext() == db::Level::Benign) {
      const APInvPmtRecord& pay = p.buf.rec();
      if (pay.Posted != 1 || rt::clip(pay.CheckingAccount.str()).rfind(rt::clip(v.CheckingAccount.str()), 0) != 0) continue;
      if (!readInvoice(inv, pay.InvoiceID) || inv.buf.VendorID != v.VendorID) continue;
      if (periodClosed(pay.FPPosted)) return "!";
      if ((v.VoidMethod == "V" || v.VoidMethod == "B") && periodClosed(inv.buf.FPPosted)) return "!";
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

std::vector<APInvRecord> voidableInvoices(uint32_t vendorId) {
  Local<APInvRecord> inv("APInv");
  std::vector<APInvRecord> out;
  if (vendorId) {
    inv.buf.VendorID = vendorId;
    inv.acc.SetRange(APInvRecord::KeyVendorID, 1);
  } else {
    inv.acc.Set(APInvRecord::KeyInvoiceID);
  }
  while (inv.acc.TryNext() == db::Level::Benign) {
    const APInvRecord& i = inv.buf.rec();
    if (i.Voided || !invoiceOpen(i) || C(i.Payments) || C(i.DiscountTaken) || C(i.PendingPayments) || C(i.RetentionBillingsApplied) ||
        C(i.RetentionToBePosted) || C(i.ApprovedAmount) == 0 || i.Type == "R")
      continue;
    out.push_back(i);
  }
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
