#include "twkap/payments/payment_rules.h"
#include "twkap/payments/payment_work.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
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
#include "twkap/shared/checking_accounts.h"
#include "twkap/shared/company_settings.h"

namespace twkap::payments {

using namespace work;

std::string messageAmount(long long cents) {
  // a plain number: no thousands separators, no trailing zeros ("10500", "30.5")
  std::string t = rt::Decimal::fromScaled(cents, 2).toString();
  if (t.find('.') != std::string::npos) {
    while (!t.empty() && t.back() == '0') t.pop_back();
    if (!t.empty() && t.back() == '.') t.pop_back();
  }
  return t;
}

PayValues& PayMOD() {
  static PayValues values;
  return values;
}

std::string defaultCheckingAccount() {
  return rt::clip(readCompanySettings().DefaultCheckingAccount.str());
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
  return cents(i.DiscountTaken) == 0 && cents(i.Discount) == 0 && cents(i.Retention) == 0 && cents(i.ApprovedAmount) == 0 &&
         cents(i.RetentionBillingsApplied) == 0 && cents(i.RetentionToBePosted) == 0 && cents(i.DiscountToBePosted) == 0 && cents(i.PreTaxAmount) == 0 &&
         cents(i.Payments) == 0 && cents(i.PendingPayments) == 0;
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
  if (readCompanySettings().WarnUnsignedContracts != 1) return {};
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

bool discountTaken(const APInvRecord& inv, int32_t today, const PayValues& pay) {
  if (discountAvailableCents(inv) == 0) return false;
  int32_t on = today;
  if (pay.kind == HandCheck || pay.kind == Card) on = pay.handCheckDate;
  else if (pay.kind == Eft || pay.forceDiscount) on = 0;
  return on == 0 || inv.DiscountExpires >= on;   // no expiry date counts as expired
}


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

namespace work {
// The check-voiding right, tested where a void is queued, changed, removed or posted.
bool mayVoidChecks(std::string* why) {
  const std::string refusal = invoiceActionRefusal(UserID.str(), InvoiceAction::VoidCheck);
  if (why) *why = refusal;
  return refusal.empty();
}
}  // namespace work

namespace work {

// What a selection of the invoice records as pending, and the discount it takes.
long long pendingOf(const APInvRecord& inv, const PayValues& pay, int32_t today, long long* discountOut) {
  long long pending = payableCents(inv);
  long long discount = 0;
  if (discountTaken(inv, today, pay)) {
    discount = discountAvailableCents(inv);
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

// A hand check's number that another check of its account holds (a posted check, another vendor's,
// a ledger check group's): the selection is refused, naming it. The invoice's own pending payments,
// which the selection replaces, hold nothing against it.
std::string handCheckRefusal(const PayValues& pay, const APInvRecord& inv) {
  if (pay.kind != HandCheck) return {};
  if (std::string why = checkNumberProblem(pay.handCheckNumber); !why.empty()) return why;
  std::set<uint32_t> own;
  Local<APInvPmtRecord> p("APInvPmt");
  p.buf.InvoiceID = inv.InvoiceID;
  p.acc.SetRange(APInvPmtRecord::KeyInvoiceID, 1);
  while (p.acc.TryNext() == db::Level::Benign)
    if (p.buf.Posted != 1) own.insert(p.buf.RecordID);
  const std::string number = checkNumberText(pay.handCheckNumber), account = rt::clip(pay.handCheckAccount);
  const std::string holder = handCheckNumberTakenBy(account, number, inv.VendorID, pay.handCheckDate, own);
  if (holder.empty()) return {};
  return "Check number " + number + " of account " + account + " is already used by " + holder +
         ".|Type the number of the check you wrote.";
}

// The invoice in `inv` (`found`: it was read) is not the one the list showed (`shown`): another
// station changed or deleted it since. The refusal, naming it and what changed, goes into `r`.
bool changedSince(Selected& r, const ShownInvoice* shown, bool found, const db::Buffer<APInvRecord>& inv) {
  if (!shown || (found && stillAsShown(*shown, inv))) return false;
  r.changed = true;
  r.problem = changedSinceShown(*shown, found ? &inv.rec() : nullptr);
  return true;
}

// The selection of one invoice inside the caller's unit of work, with the caller's files and ids;
// `coPayee` was asked before.
Selected selectWith(Work& w, uint32_t coPayee, uint32_t invoiceId, const PayValues& pay, Batch* batch, bool read,
                    const ShownInvoice* shown) {
  Selected r;
  const bool found = !read || readInvoice(w.inv, invoiceId);
  // the invoice as the list showed it: what another station saved since stays as it saved it
  if (changedSince(r, shown, found, w.inv.buf)) return r;
  if (!found) {
    r.problem = errorTail(" Reading APInv Record");
    return r;
  }
  APInvRecord& inv = w.inv.buf;
  if (batch && batch->on && cents(inv.NotApproved) != 0) {
    batch->disputed.push_back({rt::clip(inv.InvoiceNo.str()).substr(0, 20), inv.VendorID, cents(inv.NotApproved)});
    return r;
  }
  // whatever the window still shows: a void, paid or held invoice is not paid, and a payment a run
  // in progress is printing stays as it is
  if (r.problem = unpayable(inv); !r.problem.empty()) return r;
  if (r.problem = handCheckRefusal(pay, inv); !r.problem.empty()) return r;
  // an invoice whose totals show nothing pending has no pending payments to replace (nor one a run
  // is printing)
  const bool nothingPending = cents(inv.PendingPayments) == 0 && cents(inv.DiscountToBePosted) == 0 && cents(inv.RetentionToBePosted) == 0 &&
                              inv.PendingHandCheck.empty() && inv.PartialPayment == 0;
  if (!nothingPending)
    if (r.problem = markedByRun(invoiceId); !r.problem.empty()) return r;
  const bool nothingPendingAtAll = nothingPending && inv.PendingCoPayee == 0 && inv.PendingHandCheckDate == 0 &&
                                   rt::clip(inv.PendingCheckingAccount.str()).empty();
  long long discount = 0;
  const long long pending = pendingOf(inv, pay, rt::today(), &discount);
  inv.DiscountToBePosted = M(discount);   // never a discount left from an earlier selection
  // its pending payments go, the retention's with them; what a release in a batch reserves stays
  inv.RetentionToBePosted = M(releaseReservationCents(inv));
  inv.PendingPayments = M(pending);
  const std::string check = pay.kind == Card ? std::string("Card") : pay.kind == EftPreNote ? std::string("PreNote") : checkNumberText(pay.handCheckNumber);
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
    // to the invoice; the discount is shared over the lines that owe something. A credit's discount
    // is negative (the discount it gives back, as the payment's form and posting take it): it is
    // shared over the credit's lines.
    std::vector<long long> open, owing;
    for (const auto& h : held) {
      open.push_back(cents(h.rec.TotalAmount) - cents(h.rec.Payments));
      owing.push_back(discount < 0 ? std::min(0LL, open.back()) : std::max(0LL, open.back()));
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
      it->rec.AmountPaid = M(cents(it->rec.AmountPaid) + open[i] - shares[i]);
      it->rec.DiscountTaken = M(cents(it->rec.DiscountTaken) + shares[i]);
      it->parts.emplace_back(l.DetailID, open[i]);
    }
    // The GST of a trade invoice stays on the invoice, not on its lines (entry and posting keep it
    // there): when the lines' open amounts fall short of what is owed by exactly that GST, the GST
    // is paid with the payment of the invoice's own job (else the first), and no line shares it.
    // Any other shortfall is left for the check below to refuse.
    long long linesOpen = 0;
    for (long long o : open) linesOpen += o;
    const long long gst = cents(inv.VATaxAmount);
    if (gst != 0 && pending + discount - linesOpen == gst) {
      const std::string job = rt::clip(inv.JobID.str());
      auto it = std::find_if(pays.begin(), pays.end(), [&](const Pay& p) { return p.job == job; });
      if (it == pays.end() && !pays.empty()) it = pays.begin();
      if (it == pays.end()) {
        Pay p{coPayee, job, base, {}};
        p.rec.JobID = inv.JobID.str();
        pays.push_back(p);
        it = pays.end() - 1;
      }
      it->rec.AmountPaid = M(cents(it->rec.AmountPaid) + gst);
    }
    // Lines that do not add up to the invoice are known before anything is written: the invoice is
    // left with nothing selected, as a selection undone would leave it.
    long long toPay = 0;
    for (const auto& p : pays) toPay += cents(p.rec.AmountPaid);
    if (toPay != pending) {
      r.mismatch = true;
      if (batch && batch->on) batch->mismatch = true;
      const bool clear = nothingPendingAtAll && cents(inv.RetentionToBePosted) == 0 &&   // no release reserved
                         std::none_of(held.begin(), held.end(), [](const Held<APDetailRecord>& h) { return cents(h.rec.PendingPayments) != 0; });
      if (!clear) {
        readInvoice(w.inv, invoiceId);
        clearInvoice(w);
      }
      return r;
    }
    // A payment of nothing is not written (a job whose lines are paid already, or net to 0.00): its
    // lines hold nothing pending, as no share of a payment stands behind them.
    std::set<uint32_t> unpaid;
    for (const auto& p : pays)
      if (cents(p.rec.AmountPaid) == 0 && cents(p.rec.DiscountTaken) == 0)
        for (const auto& part : p.parts) unpaid.insert(part.first);
    for (size_t i = 0; i < held.size(); ++i) {
      restoreRow(w.det.buf, held[i]);
      w.det.buf.PendingPayments = M(unpaid.count(held[i].rec.DetailID) ? 0 : open[i]);
      w.det.buf.CoPayee = coPayee;
      if (w.det.acc.TryUpdate() != db::Level::Benign) {
        notify(errorTail(" Saving APDetail"));
        return r;
      }
    }
    for (auto& p : pays) {
      if (cents(p.rec.AmountPaid) == 0 && cents(p.rec.DiscountTaken) == 0) continue;
      if (!w.insertPay(p.rec)) {
        r.problem = w.problem;
        return r;
      }
      paidSum += cents(p.rec.AmountPaid);
      for (auto& [detail, amount] : p.parts) {
        if (amount == 0) continue;
        w.share.buf.clear();
        w.share.buf.DetailID = detail;
        w.share.buf.APIPID = w.nextPay;
        w.share.buf.CheckNo = check;
        w.share.buf.AmountPaid = M(amount);
        if (!w.insertShare()) {
          r.problem = Work::lockConflict() ? Work::inUseElsewhere(inv) : errorTail(" Inserting APDetPmt Record");
          return r;
        }
      }
    }
  } else if (pending != 0) {
    APInvPmtRecord p = base;
    p.AmountPaid = M(pending);
    p.DiscountTaken = M(discount);
    p.JobID = inv.JobID.str();
    if (!w.insertPay(p)) {
      r.problem = w.problem;
      return r;
    }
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

}  // namespace work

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

namespace {
Selected selectOne(Prompts& prompts, uint32_t invoiceId, const PayValues& pay, Batch* batch, const ShownInvoice* shown) {
  Selected r;
  if (!maySelectPayments(&r.problem)) return r;
  if (!eftPayable(pay, invoiceId, r.problem)) return r;
  Work w;
  // the question first, then the writes
  uint32_t coPayee = 0;
  if (readInvoice(w.inv, invoiceId) && !(batch && batch->on && cents(w.inv.buf.NotApproved) != 0))
    coPayee = coPayeeOf(prompts, w.inv.buf, w.vendor(w.inv.buf.VendorID), pay, batch);
  {
    const APInvRecord before = w.inv.buf.rec();
    WorkUnit unit({w.inv.acc, w.det.acc, w.pay.acc, w.share.acc});
    if (!unit.ok()) {
      r.problem = Work::inUseElsewhere(before);
      return r;
    }
    r = selectWith(w, coPayee, invoiceId, pay, batch, true, shown);
    if (!r.done && !r.mismatch && r.problem.empty() && Work::lockConflict()) r.problem = Work::inUseElsewhere(before);
    if ((r.done || r.mismatch) && !unit.commit()) {
      r.done = r.mismatch = false;
      r.problem = Work::lockConflict() ? Work::inUseElsewhere(before) : "The selection could not be saved.";
    }
  }
  if (r.mismatch && !(batch && batch->on))
    prompts.tell("Please use the Partial Payments/Other Options button to select this invoice.", "Data Integrity Mismatch");
  return r;
}
}  // namespace

Selected selectInvoice(Prompts& prompts, uint32_t invoiceId, const PayValues& pay, Batch* batch) {
  return selectOne(prompts, invoiceId, pay, batch, nullptr);
}

Selected selectInvoice(Prompts& prompts, const ShownInvoice& shown, const PayValues& pay) {
  return selectOne(prompts, shown.rec.InvoiceID, pay, nullptr, &shown);
}

namespace {
Selected retentionOf(Prompts& prompts, uint32_t invoiceId, const PayValues& pay, const ShownInvoice* shown) {
  Selected r;
  if (!maySelectPayments(&r.problem)) return r;
  if (!eftPayable(pay, invoiceId, r.problem)) return r;
  Work w;
  // the question first, then the writes; another station's change since the list showed the invoice
  // is told before any question (and looked at again where the selection is written)
  const bool onFile = readInvoice(w.inv, invoiceId);
  if (changedSince(r, shown, onFile, w.inv.buf) || !onFile) return r;
  if (r.problem = unpayable(w.inv.buf); !r.problem.empty()) return r;
  if (retentionHeldCents(w.inv.buf) <= 0) {
    r.problem = "The invoice holds no retention to pay.";
    return r;
  }
  APVendorRecord vendor;
  uint32_t coPayee = 0;
  if (readVendor(vendor, w.inv.buf.VendorID) && vendor.CoPayeeRequired == 1 && (pay.kind == CheckRun || pay.kind == EftPreNote))
    coPayee = askCoPayee(prompts, vendor,
                         "This vendor is currently set up to require co-payees on checks.|Do you wish to assign a co-payee for this check?",
                         nullptr, false);
  const APInvRecord before = w.inv.buf.rec();
  WorkUnit unit({w.inv.acc, w.det.acc, w.pay.acc, w.share.acc});
  if (!unit.ok()) {
    r.problem = Work::inUseElsewhere(before);
    return r;
  }
  const bool found = readInvoice(w.inv, invoiceId);
  // the invoice as the list showed it: what another station saved since stays as it saved it
  if (changedSince(r, shown, found, w.inv.buf) || !found) return r;
  APInvRecord& inv = w.inv.buf;
  if (r.problem = unpayable(inv); !r.problem.empty()) return r;
  if (r.problem = markedByRun(invoiceId); !r.problem.empty()) return r;
  if (r.problem = handCheckRefusal(pay, inv); !r.problem.empty()) return r;
  // what a release in a batch reserves is paid by that release, not again here; what a pending
  // payment of an amount pays of the retention stays with that payment
  const long long reserved = releaseReservationCents(inv);
  long long kept = 0;
  for (const auto& p : pendingPayments(invoiceId))
    if (cents(p.AmountPaid) != 0) kept += cents(p.RetentionPaid);
  const long long retention = retentionHeldCents(inv) - reserved - kept;
  if (retention <= 0) {
    r.problem = "The invoice holds no retention to pay.";
    return r;
  }
  if (!deletePending(w, invoiceId, true)) return r;   // never the retention twice
  inv.RetentionToBePosted = M(retention + reserved + kept);
  const std::string check = pay.kind == Card ? std::string("Card") : pay.kind == EftPreNote ? std::string("PreNote") : checkNumberText(pay.handCheckNumber);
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
  if (!w.insertPay(p)) {
    r.problem = w.problem;
    return r;
  }
  if (w.inv.acc.TryUpdate() != db::Level::Benign) {
    r.problem = Work::lockConflict() ? Work::inUseElsewhere(before) : errorTail(" Saving APInv");
    return r;
  }
  r.done = unit.commit();
  if (!r.done) r.problem = Work::lockConflict() ? Work::inUseElsewhere(before) : "The selection could not be saved.";
  return r;
}
}  // namespace

Selected selectRetention(Prompts& prompts, uint32_t invoiceId, const PayValues& pay) { return retentionOf(prompts, invoiceId, pay, nullptr); }

Selected selectRetention(Prompts& prompts, const ShownInvoice& shown, const PayValues& pay) {
  return retentionOf(prompts, shown.rec.InvoiceID, pay, &shown);
}


}  // namespace twkap::payments
