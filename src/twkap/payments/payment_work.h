// The working pieces payment selection's rules share between their files: the files of one
// selection held open together, and the small reads and writes every selection makes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "twkap/payments/payment_rules.h"
#include "twkap/shared/files.h"
#include "twkap/shared/on_file.h"
#include "twkap/shared/record_work.h"

namespace twkap::payments::work {

rt::Decimal M(long long c);
std::string trimmed(std::string s);
std::string amountText(long long cents);

bool readInvoice(Local<APInvRecord>& inv, uint32_t id);
inline bool readVendor(APVendorRecord& out, uint32_t id) { return twkap::readVendor(id, out); }
// A remit-to address (ARShipTo) by its id.
bool readRemitTo(ARShipToRecord& out, uint32_t id);
using twkap::postedLines;   // a posted invoice's lines, in their stored order
// The description of a ledger account ("" when the account is blank or not on file).
inline std::string accountDescription(const std::string& account) { return twkap::accountName(account); }
// A queued check void, not yet posted, places unposted copies of its invoices in a batch (method B).
bool queuedVoidsPlaceCopies();
// The invoice has an attachment of its own ("APInv" under its id).
bool invoiceHasAttachments(uint32_t invoiceId);
// How the invoice's first unposted payment is paid (APIP:HandCheck: 0 check run, 1 hand check,
// 2 credit card, 3 EFT); -1 when it has none.
int unpostedPaymentKind(uint32_t invoiceId);
// The hand-check and credit-card payments selected and not yet posted, counted up to `upTo`.
int unpostedHandPayments(int upTo);

struct Work {
  Local<APInvRecord> inv{"APInv"};
  Local<APDetailRecord> det{"APDetail"};
  Local<APInvPmtRecord> pay{"APInvPmt"};
  Local<APDetPmtRecord> share{"APDetPmt"};
  uint32_t nextPay = 0;   // the id of the payment inserted last
  std::string problem;   // why the last write was refused (set where no message is shown)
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
  // New payments and line shares are numbered by the store's numbering rows (twk_autonum), taken in
  // the unit: two stations paying different invoices at once wait a moment for each other's number
  // and never take the same one (the highest id read and counted on would be taken by both, and the
  // second insert refused as a duplicate).
  bool insertPay(APInvPmtRecord p) {
    pay.buf.clear();
    pay.buf = p;
    if (pay.acc.TryPrimeAutoInc() != db::Level::Benign || pay.acc.TryInsert() != db::Level::Benign) {
      problem = lockConflict() ? inUseElsewhere(inv.buf.rec()) : errorTail(" Inserting APInvPmt Record");
      return false;
    }
    nextPay = pay.buf.RecordID;
    return true;
  }
  // The line share in `share`'s buffer, numbered and inserted.
  bool insertShare() {
    return share.acc.TryPrimeAutoInc() == db::Level::Benign && share.acc.TryInsert() == db::Level::Benign;
  }
  // A write refused because another station holds or just wrote the same rows.
  static bool lockConflict();
  // "Invoice ... is in use at another station ...": what a selection refused by a lock conflict says.
  static std::string inUseElsewhere(const APInvRecord& inv);
};

// Why the invoice may not be paid now ("" when it may): it is void, paid, or held.
std::string unpayable(const APInvRecord& inv);
// Why the invoice's pending payments may not be changed now ("" when they may): a check run under way
// at some station has taken one of them into a check it is printing.
std::string markedByRun(uint32_t invoiceId);

// The pending payments of an invoice, deleted with their line shares.
bool deletePending(Work& w, uint32_t invoiceId, bool retentionOnly = false);
// The kind fields of a payment: its kind, check number, date and account.
void kindFields(APInvPmtRecord& p, const PayValues& pay);
// The invoice's pending amounts cleared and its pending payments deleted.
bool clearInvoice(Work& w);
uint32_t askCoPayee(Prompts& prompts, const APVendorRecord& v, const std::string& question, Batch* batch, bool reuse);

// The check-voiding right, tested where a void is queued, changed, removed or posted.
bool mayVoidChecks(std::string* why);
// What a selection of the invoice records as pending, and the discount it takes.
long long pendingOf(const APInvRecord& inv, const PayValues& pay, int32_t today, long long* discountOut = nullptr);
uint32_t coPayeeOf(Prompts& prompts, const APInvRecord& inv, const APVendorRecord* vendor, const PayValues& pay, Batch* batch);
// The invoice in `inv` (`found`: it was read) is not the one the list showed (`shown`, when given):
// the refusal, naming it and what changed, is put in `r`.
bool changedSince(Selected& r, const ShownInvoice* shown, bool found, const db::Buffer<APInvRecord>& inv);
// `shown`: the invoice as a list showed it, compared with the one read here (read: false, the one the
// caller read in its unit).
Selected selectWith(Work& w, uint32_t coPayee, uint32_t invoiceId, const PayValues& pay, Batch* batch, bool read = true,
                    const ShownInvoice* shown = nullptr);

}  // namespace twkap::payments::work
