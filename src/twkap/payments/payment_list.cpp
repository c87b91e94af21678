// The gates of a selection (insurance, holds), the selection list and its totals, and Select All.
#include "twkap/payments/payment_rules.h"
#include "twkap/payments/payment_work.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <unordered_set>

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

using namespace work;

// ---- gates ----------------------------------------------------------------------------------------

namespace {

// kind, exKind: the lines of Select All's report (non-compliant; expired or expiring); asked, title:
// the questions and notices of Select on one invoice.
struct Cover {
  const char* kind;
  const char* exKind;
  const char* asked;
  const char* title;
  // A cover is tested by date only when this flag and the expiry are both set; with either at zero
  // a blank code passes without a skip or a warning.
  uint8_t onFile;
  int32_t expire;
  // "N" means non-compliant whatever the date says. Blank leaves the decision to the expiry date,
  // and another value passes with no look at the date.
  std::string code;
};
// The order matters: insuranceSkip returns the first fault it meets in this order, and selectGates
// puts its questions in the same order.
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
  // With today = 1000 the dates 1000 to 1029 count and 1030 does not. A date before today gives
  // false here, since a past expiry is judged under WarnInvoice instead.
  return v.WarnAdvance && expire >= today && expire <= today + 29;
}
// The rows are gathered in full before anything is done with them, so the read of Expire is over
// by the time selectGates puts a question to the user.
std::vector<ExpireRecord> documents(uint32_t vendorId) {
  Local<ExpireRecord> e("Expire");
  std::vector<ExpireRecord> out;
  e.buf.VendorID = vendorId;
  e.acc.SetRange(ExpireRecord::KeyVendorID, 1);
  while (e.acc.TryNext() == db::Level::Benign) out.push_back(e.buf.rec());
  return out;
}
std::string dateText(int32_t d) { return rt::format(static_cast<long long>(d), "@d01"); }

}  // namespace

// Returns why the vendor's invoices are to be passed over, or an empty text when nothing stands
// against them. The four covers come first and the first fault among them ends the function at
// once, leaving `warning` as the caller gave it.
std::string insuranceSkip(const APVendorRecord& v, int32_t today, std::string* warning) {
  const std::string name = rt::clip(v.VendorName.str());
  std::string warn;
  for (const auto& c : covers(v)) {
    if (rt::clip(c.code) == "N") return c.kind + name + " is non-compliant";
    if (rt::clip(c.code).empty() && c.onFile && c.expire) {
      // Expired means before today, so cover that ends today still passes. Without WarnInvoice an
      // expired cover neither skips nor warns, because expiresSoon refuses past dates too.
      if (v.WarnInvoice && c.expire < today) return c.exKind + name + " expired " + dateText(c.expire);
      if (expiresSoon(v, c.expire, today) && warn.empty()) warn = c.exKind + name + " will expire " + dateText(c.expire);
    }
  }
  // Unlike the covers, the documents are gone through to the end: the first fault is kept as the
  // skip and the first coming expiry as the warning, unless a cover has already supplied one.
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
  // Skip and warning can both be filled when the fault is in a document. selectMany then reports
  // the skip and drops the warning.
  if (warning) *warning = warn;
  return skip;
}

// For a caller that holds just the id. An invoice that cannot be read does not pass, and no gate
// question is asked about it.
bool selectGates(Prompts& prompts, uint32_t invoiceId) {
  Local<APInvRecord> inv("APInv");
  return readInvoice(inv, invoiceId) && selectGates(prompts, inv.buf.rec());
}

// Runs the gates in a fixed order: insurance, disputed amount, hold. The first one not passed
// returns false. Nothing is written here; the selection itself is a later call. If the vendor
// cannot be read, the insurance questions drop out but the other two gates still apply.
bool selectGates(Prompts& prompts, const APInvRecord& invoice) {
  APVendorRecord v;
  if (readVendor(v, invoice.VendorID)) {
    const int32_t today = rt::today();
    const std::string name = rt::clip(v.VendorName.str());
    // Each cover: a non-compliant one and, with the vendor's flags, an expired one are asked about
    // ("&No" ends the selection); one expiring within 30 days is told.
    struct Gate { std::string text, title; uint8_t onFile; int32_t expire; std::string code; bool liability; };
    // Covers and vendor documents go into one list so that both kinds get the same tests and
    // wording below.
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
        // Any answer other than 1 (the "&Yes" button) ends the selection, so a prompt closed in
        // some other way does not count as consent.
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
  // A dispute is a question here because one invoice is being looked at by the user. Select All
  // does not ask: it passes such an invoice over and names it in its report.
  if (cents(invoice.NotApproved) != 0 &&
      prompts.ask("This invoice has a disputed amount of " + amountText(cents(invoice.NotApproved)) +
                      ".|Are you certain you wish to select the invoice|for payment in full?",
                  "Select Despite Disputed Amount?", "&Yes|&No", 2) != 1)
    return false;
  // The hold is the one gate that no answer gets past; it has to be released first through
  // setHold.
  if (invoice.HoldPayment == 1) {
    const std::string reason = rt::clip(invoice.HoldReason.str());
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

namespace {
// Places or releases the hold; `shown`: only on the invoice as a list showed it.
bool holdOf(uint32_t invoiceId, const ShownInvoice* shown, bool hold, const std::string& reason, std::string* why) {
  if (!maySelectPayments(why)) return false;
  Work w;
  // The unit is opened before the invoice is read, so the comparison with the shown copy and the
  // write that follows belong to the same unit of work. The early returns below leave it
  // uncommitted.
  WorkUnit unit({w.inv.acc, w.det.acc, w.pay.acc, w.share.acc});
  if (!unit.ok()) {
    if (why) *why = "The invoice is in use at another station; its hold was not changed.|Please try again in a moment.";
    return false;
  }
  Local<APInvRecord>& inv = w.inv;
  const bool found = readInvoice(inv, invoiceId);
  // what another station saved since the list showed the invoice stays as it saved it
  if (shown && (!found || !stillAsShown(*shown, inv.buf))) {
    if (why)
      *why = changedSinceShown(*shown, found ? &inv.buf.rec() : nullptr) +
             (hold ? "|The hold was not placed." : "|The hold was not released.");
    return false;
  }
  if (!found) return false;
  // Only placing a hold is stopped by a payment run. Placing one clears the invoice's pending
  // payments, which the run may be printing; a release leaves them alone.
  if (const std::string marked = markedByRun(invoiceId); hold && !marked.empty()) {
    if (why) *why = marked;
    return false;
  }
  // These fields must be set before clearInvoice is called: `inv` is w.inv itself, and the branch
  // that places a hold has no update of its own to save them.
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
}  // namespace

bool setHold(uint32_t invoiceId, bool hold, const std::string& reason, std::string* why) {
  return holdOf(invoiceId, nullptr, hold, reason, why);
}

// The form for a list: the invoice is changed only if it still stands as `shown` has it, otherwise
// the reason goes into `why`.
bool setHold(const ShownInvoice& shown, bool hold, const std::string& reason, std::string* why) {
  return holdOf(shown.rec.InvoiceID, &shown, hold, reason, why);
}

// ---- the list ----------------------------------------------------------------------------------------

std::vector<uint32_t> openInvoiceIds(const InvoiceTest& keep) {
  Local<APInvRecord> inv("APInv");
  std::vector<uint32_t> out;
  // The flag occurs in both letter cases, and each is read as a range of its own. openTotals walks
  // the same two ranges, so with the same test both functions cover the same invoices.
  for (const char* flag : {"O", "o"}) {
    // After the first range the buffer still holds the last row read, so it is emptied before the
    // next key is set.
    inv.buf.clear();
    inv.buf.PayStatusFlag = flag;
    inv.acc.SetRange(APInvRecord::KeyPayStatusFlag, 1);
    while (inv.acc.TryNext() == db::Level::Benign)
      if (!keep || keep(inv.buf.rec())) out.push_back(inv.buf.InvoiceID);
  }
  // The two ranges come one after the other, so ids 4 and 9 under "O" and 2 under "o" arrive as 4,
  // 9, 2 and leave as 2, 4, 9.
  std::sort(out.begin(), out.end());
  return out;
}

// Fills the shared API buffer, which other code reads. On failure the buffer is emptied again, so
// that the id set for the lookup does not stay behind looking like a loaded invoice.
bool loadInvoice(uint32_t invoiceId) {
  API.clear();
  API.InvoiceID = invoiceId;
  if (Access_APInv.TryFetch(APInvRecord::KeyInvoiceID) == db::Level::Benign) return true;
  API.clear();
  return false;
}

// Each vendor once, in the order first met: invoices of vendors 5, 3, 5 give 5, 3. Ids with no
// invoice on file are passed over.
std::vector<uint32_t> invoiceVendors(const std::vector<uint32_t>& invoiceIds) {
  std::vector<uint32_t> vendors;
  std::unordered_set<uint32_t> met;
  OnFileReader files;
  for (uint32_t id : invoiceIds)
    if (const APInvRecord* inv = files.postedInvoice(id); inv && met.insert(inv->VendorID).second) vendors.push_back(inv->VendorID);
  return vendors;
}

// In cents, with the discount left out: 98.00 pending and 10.00 of retention to be posted give
// 10800.
long long selectedAmount(const APInvRecord& inv) { return cents(inv.PendingPayments) + cents(inv.RetentionToBePosted); }

// One amount other than zero is enough, and negative ones count, so credits are listed too.
// openTotalsSummed relies on this rule: an invoice that fails it adds nothing to the sums. A
// change here has to be checked against that function.
bool listedOnSelection(const APInvRecord& inv, int32_t today) {
  return retentionLeftCents(inv) != 0 || discountAvailableCents(inv, today) != 0 || leftToSelectCents(inv) != 0 || selectedAmount(inv) != 0 ||
         cents(inv.DiscountToBePosted) != 0;
}

// Adds up invoice by invoice, so it can apply any test. openTotalsSummed reaches the sums from
// group totals with its own copy of the arithmetic; a change to the amount functions used here
// must be made there as well.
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
      t.open += leftToSelectCents(i);
      t.retention += retentionLeftCents(i);
      t.discount += discountAvailableCents(i, today);
      t.selected += selectedAmount(i);
      if (cents(i.Payments) != 0) ++t.partlyPaid;
      ++t.invoices;
    }
  }
  return t;
}

// Takes no test, because a group's sums cannot be split again by invoice. The two counts take in
// all open invoices, including those that the list leaves out.
Totals openTotalsSummed() {
  Local<APInvRecord> inv("APInv");
  Totals t;
  const int32_t today = rt::today();
  // An invoice left out of the list has nothing left to select, no retention or discount left and
  // nothing selected: it adds nothing to the sums, so the sums of the open invoices are the list's.
  // They come from the summary the store keeps of the invoice file (invoiceSumGroups, invoiceSums).
  enum { Approved, BackCharged, Surcharge, Retention, Payments, DiscountTaken, Pending, DiscountToBePosted, RetentionApplied,
         RetentionToBePosted, Discount };
  // Positions in `g`, the values that the invoices of one group have in common, under the same
  // rule of order.
  enum { PayStatus, Type, HasDiscount, Expires, HasPayments };
  inv.acc.KeptSums([&](const std::vector<std::string>& g, int64_t rows, const std::vector<int64_t>& c) {
    if (const std::string status = rt::clip(g[PayStatus]); status != "O" && status != "o") return;
    const std::string type = rt::clip(g[Type]);
    // For types S and R the back charge and surcharge are added here and taken off again below, so
    // they do not lower what is payable. With 1000.00 approved, 100.00 retention, 50.00
    // back-charged and 200.00 paid, type S leaves 700.00 and type T 650.00.
    const long long held = type == "S" || type == "R" ? c[BackCharged] + c[Surcharge] : 0;
    const long long payable = c[Approved] + held - c[Retention] - c[BackCharged] - c[Surcharge] - c[Payments] - c[DiscountTaken];
    t.open += payable - c[Pending] - c[DiscountToBePosted];
    t.retention += c[Retention] - c[RetentionApplied] - c[RetentionToBePosted];
    // The expiry date is part of the group, so one test settles it for all the group's invoices. A
    // discount that expires today still counts; an empty date reads as 0 and counts as expired.
    if (g[HasDiscount] == "1" && std::atoll(g[Expires].c_str()) >= today) t.discount += c[Discount] - c[DiscountTaken];
    t.selected += c[Pending] + c[RetentionToBePosted];
    // `rows` is the number of invoices in the group, so the counts grow by whole groups.
    if (g[HasPayments] == "1") t.partlyPaid += long(rows);
    t.invoices += long(rows);
  });
  return t;
}

// The routing number decides: without one the vendor has no EFT account, whatever else is filled
// in. A pre-note still due comes before Ready.
EftAccount vendorEft(uint32_t vendorId) {
  const auto bank = vendorBank(vendorId);
  if (!bank || bank->routing.empty()) return EftAccount::None;
  return bank->preNoteDue ? EftAccount::PreNotePending : EftAccount::Ready;
}

// One filled field out of bank name, routing and account is enough, a wider test than vendorEft's:
// a vendor with just a bank name gives true here and None there.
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
  // The row is changed, not created: a vendor without a PRDDep row gives false.
  if (d.acc.TryFetch(PRDDepRecord::KeyVendorID) != db::Level::Benign) return false;
  // M takes cents, so the amount stored is 0.01.
  d.buf.Amount = M(1);
  if (d.acc.TryUpdate() != db::Level::Benign) {
    notify(errorTail(" Saving PRDDep"));
    return false;
  }
  return unit.commit();
}

// ---- many invoices ----------------------------------------------------------------------------------

std::vector<std::pair<std::string, std::string>> SelectAllReport::messages() const {
  // Several messages can come from one report, in this order. A locked or failed run yields just
  // its own, because selectMany empties the report before it sets either.
  std::vector<std::pair<std::string, std::string>> out;
  // The cut is made on the finished text, so with a long list it is the end that goes, closing
  // advice included.
  auto cut = [](std::string s) { return s.size() > 500 ? s.substr(0, 500) : s; };
  if (locked)
    out.emplace_back("The invoices are in use at another station; nothing was selected.|Please try again in a moment.", "Invoices In Use");
  if (!failed.empty()) {
    // On a conflict `failed` is already a whole message about the other station; otherwise it is
    // the store's error and needs the sentence around it.
    if (conflict) out.emplace_back(failed, "Invoices In Use");
    else out.emplace_back("An invoice could not be selected: " + failed + "|Nothing was selected; please try again.", "Select All");
  }
  if (!refused.empty()) {
    std::string t = "These invoices were not selected:||";
    for (const auto& why : refused) t += why + "|";
    out.emplace_back(cut(t), "Invoices Not Selected");
  }
  if (!changed.empty()) out.emplace_back(changedElsewhereMessage(changed), "Invoices Changed at Another Station");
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

std::string changedElsewhereMessage(const std::vector<std::string>& changed) {
  if (changed.empty()) return {};
  // each invoice on a line of its own, the first ten of them
  constexpr size_t kNamed = 10;
  std::string t = "These invoices were left as another station saved them after this list showed them:||";
  for (size_t i = 0; i < changed.size() && i < kNamed; ++i) t += changed[i] + "|";
  // With 12 changed invoices, ten are named and the line reads "... and 2 more."
  if (changed.size() > kNamed) t += "... and " + std::to_string(changed.size() - kNamed) + " more.|";
  return t + "|The list shows them as they are now.";
}

namespace {
// Select All over the invoices; `shown` (one for each invoice, in the same order): as the list
// showed them.
SelectAllReport selectMany(Prompts& prompts, const std::vector<uint32_t>& invoiceIds, const std::vector<ShownInvoice>* shown,
                           const PayValues& pay) {
  SelectAllReport rep;
  if (!maySelectPayments()) return rep;
  const int32_t today = rt::today();
  Batch batch;
  // With the batch on, selectWith notes disputed and mismatched invoices in it. It also carries
  // the co-payee answers from the first pass to the second.
  batch.on = true;
  Work w;
  // Whether the invoice in w.inv is passed over: its vendor's insurance (reported once per vendor
  // when `report` is given) or a hold.
  std::unordered_map<uint32_t, bool> vendorSkipped;
  // Judges the invoice that is in w.inv at the moment, so readInvoice has to come first. The
  // verdict on a vendor is worked out once and kept; the hold is looked at for each invoice.
  auto passedOver = [&](SelectAllReport* report) {
    const uint32_t vendorId = w.inv.buf.VendorID;
    auto known = vendorSkipped.find(vendorId);
    if (known == vendorSkipped.end()) {
      std::string warning, skip;
      if (const APVendorRecord* v = w.vendor(vendorId)) skip = insuranceSkip(*v, today, &warning);
      // Bank details matter only for electronic payments, and they are looked at only when
      // insurance has not already ruled the vendor out.
      if (skip.empty() && (pay.kind == Eft || pay.kind == EftPreNote)) skip = vendorBankProblem(vendorId);
      known = vendorSkipped.emplace(vendorId, !skip.empty()).first;
      if (report && !skip.empty()) report->skippedVendors.emplace_back(vendorId, skip.substr(0, 100));
      else if (report && !warning.empty()) report->warnedVendors.emplace_back(vendorId, warning.substr(0, 100));
    }
    // Returns before the hold is looked at, so held invoices of a skipped vendor are not counted
    // in `held`.
    if (known->second) return true;
    if (w.inv.buf.HoldPayment != 0) {
      if (report) ++report->held;
      return true;
    }
    return false;
  };
  // the invoice as the list showed it, when the list handed it: null else
  auto shownOf = [&](size_t i) { return shown ? &(*shown)[i] : nullptr; };
  // Every question first (the co-payee of each vendor that requires one), before anything is written.
  for (size_t i = 0; i < invoiceIds.size(); ++i) {
    // The order of the tests counts: the read fills w.inv for those after it. No co-payee is asked
    // for an invoice that the second pass would leave out.
    if (!readInvoice(w.inv, invoiceIds[i]) || (shownOf(i) && !stillAsShown(*shownOf(i), w.inv.buf)) || passedOver(nullptr) ||
        cents(w.inv.buf.NotApproved) != 0)
      continue;
    // The result is not used here; the second pass looks the answer up in batch.coPayees.
    coPayeeOf(prompts, w.inv.buf, w.vendor(w.inv.buf.VendorID), pay, &batch);
  }
  // The first pass ran without a report. If its verdicts were kept, the second pass would find
  // every vendor known already and no skipped or warned vendor would reach the report.
  vendorSkipped.clear();
  // Opened only now, so that other stations are not kept waiting while a question is on the
  // screen.
  WorkUnit unit({w.inv.acc, w.det.acc, w.pay.acc, w.share.acc});
  if (!unit.ok()) {
    rep.locked = true;
    return rep;
  }
  for (size_t i = 0; i < invoiceIds.size(); ++i) {
    const uint32_t id = invoiceIds[i];
    // Read again because another station may have saved the invoice while the questions were being
    // answered.
    const bool found = readInvoice(w.inv, id);
    // what another station saved since the list showed the invoice stays as it saved it
    if (const ShownInvoice* s = shownOf(i); s && (!found || !stillAsShown(*s, w.inv.buf))) {
      rep.changed.push_back(changedSinceShown(*s, found ? &w.inv.buf.rec() : nullptr));
      continue;
    }
    if (!found || passedOver(&rep)) continue;
    // Stays 0, no co-payee, for a vendor with no answer in the batch.
    uint32_t coPayee = 0;
    for (const auto& [vendor, answer] : batch.coPayees)
      if (vendor == w.inv.buf.VendorID) coPayee = answer;
    // Each invoice all or nothing: an invoice left unselected takes back its own writes; a write the
    // store refused fails the whole Select All (nothing of it is kept, and the user is told).
    WorkUnit one({w.inv.acc, w.det.acc, w.pay.acc, w.share.acc});
    // The false tells selectWith not to read the invoice again: w.inv holds it, and it has been
    // compared with the shown copy above.
    const Selected s = selectWith(w, coPayee, id, pay, &batch, false);
    // Must be tested before the outcome is used. Returning here commits neither `one` nor the
    // outer unit, which is why the report starts over with the failure alone.
    if (db::Database::current()->transactionFailed()) {
      const bool conflict = Work::lockConflict();
      const std::string why = conflict ? Work::inUseElsewhere(w.inv.buf.rec()) : errorTail("");
      rep = {};
      rep.failed = why;
      rep.conflict = conflict;
      return rep;
    }
    // A disputed invoice comes back without a problem text, so it is not listed here but reported
    // from the batch.
    if (!s.done && !s.mismatch && !s.problem.empty()) rep.refused.push_back(s.problem);
    // A mismatch is committed too: selectWith has then cleared what was selected on the invoice
    // before, and that clearing is to last. Other outcomes leave `one` uncommitted.
    const bool kept = (s.done || s.mismatch) && one.commit();
    if (s.done && kept) {
      ++rep.selected;
      rep.selectedIds.push_back(id);
    }
  }
  // The inner commits count only if this one succeeds, so on failure the selections already
  // tallied are dropped from the report.
  if (!unit.commit()) {
    rep = {};
    rep.locked = true;
    return rep;
  }
  rep.disputed = batch.disputed;
  rep.mismatch = batch.mismatch;
  return rep;
}

// Keeps order and length: selectMany and deselectMany use the same index for the id and its shown
// copy.
std::vector<uint32_t> idsOf(const std::vector<ShownInvoice>& shown) {
  std::vector<uint32_t> ids;
  ids.reserve(shown.size());
  for (const ShownInvoice& s : shown) ids.push_back(s.rec.InvoiceID);
  return ids;
}

// Deselect All over the invoices; `shown` as in selectMany.
bool deselectMany(const std::vector<uint32_t>& invoiceIds, const std::vector<ShownInvoice>* shown, std::string* why,
                  std::vector<std::string>* changed) {
  if (!maySelectPayments(why)) return false;
  Work w;
  WorkUnit unit({w.inv.acc, w.det.acc, w.pay.acc, w.share.acc});
  if (!unit.ok()) {
    if (why) *why = "The invoices are in use at another station; nothing was cleared.|Please try again in a moment.";
    return false;
  }
  Local<APInvRecord>& inv = w.inv;
  for (size_t i = 0; i < invoiceIds.size(); ++i) {
    const uint32_t id = invoiceIds[i];
    // One invoice in a payment run stops the whole call. If the third of five is marked, the two
    // cleared before it are not kept either, since the unit is never committed.
    if (const std::string marked = markedByRun(id); !marked.empty()) {
      if (why) *why = marked + "|Nothing was cleared.";
      return false;
    }
    const bool found = readInvoice(inv, id);
    // what another station saved since the list showed the invoice stays as it saved it
    if (shown && (!found || !stillAsShown((*shown)[i], inv.buf))) {
      if (changed) changed->push_back(changedSinceShown((*shown)[i], found ? &inv.buf.rec() : nullptr));
      continue;
    }
    // An id with no invoice on file is passed over here when there is no shown copy to compare.
    if (found) clearInvoice(w);
  }
  // payments that belong to no invoice
  Local<APInvPmtRecord> p("APInvPmt");
  // The ids are collected first and the rows deleted afterwards, so that the range is not changed
  // while it is being read. This step runs whatever invoices were handed in.
  std::vector<uint32_t> orphans;
  p.buf.InvoiceID = 0;
  p.acc.SetRange(APInvPmtRecord::KeyInvoiceID, 1);
  while (p.acc.TryNext() == db::Level::Benign) orphans.push_back(p.buf.RecordID);
  for (uint32_t id : orphans) {
    p.buf.clear();
    p.buf.RecordID = id;
    // The delete needs its row current, so each is fetched by its own key; one that is gone by now
    // is passed over.
    if (p.acc.TryFetch(APInvPmtRecord::KeyRecordID) == db::Level::Benign) p.acc.TryDelete();
  }
  return unit.commit();
}
}  // namespace

SelectAllReport selectAll(Prompts& prompts, const std::vector<uint32_t>& invoiceIds, const PayValues& pay) {
  return selectMany(prompts, invoiceIds, nullptr, pay);
}

// `shown` supplies both the ids and the copies to compare with, so an invoice saved elsewhere
// since is left alone and listed in the report's `changed`.
SelectAllReport selectAllAsShown(Prompts& prompts, const std::vector<ShownInvoice>& shown, const PayValues& pay) {
  return selectMany(prompts, idsOf(shown), &shown, pay);
}

bool deselectAll(const std::vector<uint32_t>& invoiceIds, std::string* why) { return deselectMany(invoiceIds, nullptr, why, nullptr); }

// True does not mean that every invoice was cleared: those changed elsewhere are left as they are
// and their reasons are added to `changed`.
bool deselectAllAsShown(const std::vector<ShownInvoice>& shown, std::string* why, std::vector<std::string>* changed) {
  return deselectMany(idsOf(shown), &shown, why, changed);
}

}  // namespace twkap::payments
