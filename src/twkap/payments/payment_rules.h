// The rules of payment selection: pending payments of posted invoices (APInvPmt) and their shares
// over the invoice's lines (APDetPmt), the pending totals on the invoice and its lines, holds, the
// insurance and dispute gates of a selection, selecting many invoices in one transaction, and the
// void postings of checks and invoices. No window code: what a rule asks goes through `Prompts`.
//
// Amounts are in cents. A pending payment is an APInvPmt row whose Posted is not 1.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "twkap/posting/posting_control.h"
#include "twkap/posting/posting_protocol.h"
#include "twkap/shared/ap_files.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/shown_invoice.h"
#include "twkap/shared/invoice_amounts.h"
#include "twkap/shared/jc_files.h"

namespace twkap::payments {

enum PayKind : uint8_t { CheckRun = 0, HandCheck = 1, Card = 2, Eft = 3, EftPreNote = 4 };

// How the next selection is paid: the payment-module values, kept for the life of the process.
struct PayValues {
  uint8_t kind = CheckRun;
  std::string handCheckNumber;   // up to 15
  int32_t handCheckDate = 0;
  std::string handCheckAccount;  // up to 12
  bool forceDiscount = false;    // "Take Discounts Regardless of Expiration Date"
  char searchKind = 0;           // the payment selection's last search: 'S' text, 'A' amount, 'N' record number
};
PayValues& PayMOD();

// The rules' one way of asking the user (prompts.h).
using Prompts = twkap::Prompts;

// The company's default checking account, and the first credit-card account of the chart ('V').
std::string defaultCheckingAccount();
std::string firstCardAccount();

// The payment-selection notes of a vendor (remind types 2 and 3), each as the text of one
// "Important Vendor Note" message.
std::vector<std::string> paymentVendorNotes(uint32_t vendorId);
// The job and cost code of each job-cost line of the invoice with a subcontract but no signed
// contract, when the company warns of them.
std::vector<std::pair<std::string, std::string>> unsignedContractLines(const APInvRecord& inv);
// An activity-log row for a changed selection ("Selected invoice ...", "Deselected invoice ...",
// "Changed pay amount ..."), when the suite logs user activity; amounts in cents.
void logSelectionChange(const APInvRecord& inv, const std::string& vendorName, long long before, long long after);
// The rows of many changed selections, in one transaction.
struct SelectionChange {
  APInvRecord inv;
  std::string vendorName;
  long long before = 0, after = 0;
};
void logSelectionChanges(const std::vector<SelectionChange>& changes);
// Marks an invoice on which nothing is owed or selected as paid.
bool markInvoicePaid(uint32_t invoiceId, std::string* why);
// Nothing at all stands on the invoice: no amount, discount, retention, payment or pending payment.
bool invoiceWithoutAmounts(const APInvRecord& inv);

// How many job-cost lines of the invoice (its own job and cost code; a trade invoice's subcontract
// lines) have a subcontract date but no signed contract, when the company warns of them.
int unsignedContracts(const APInvRecord& inv);
// The job-cost line of a subcontract invoice (current contract, billed to date); cleared when none.
JCCostRecord subcontractLine(const APInvRecord& inv);

// ---- amounts ------------------------------------------------------------------------------------

// The invoice's amounts under the names the payment windows use; invoice_amounts.h defines them.
inline long long availableDiscount(const APInvRecord& inv) { return discountAvailableCents(inv); }
inline long long openToPay(const APInvRecord& inv) { return payableCents(inv); }
inline long long openRetention(const APInvRecord& inv) { return retentionHeldCents(inv); }
inline long long rowOpenAmount(const APInvRecord& inv) { return leftToSelectCents(inv); }
inline long long rowOpenRetention(const APInvRecord& inv) { return retentionLeftCents(inv); }
inline long long rowDiscount(const APInvRecord& inv, int32_t today) { return discountAvailableCents(inv, today); }

// True when a selection paid as `pay` says takes the available discount (no expiry date counts as
// unexpired): by the check run one unexpired today, or any when forced; by hand check or card one
// unexpired on the payment's date; by EFT any.
bool discountTaken(const APInvRecord& inv, int32_t today, const PayValues& pay);

// One line's share of a discount spread over the open lines in proportion to their open amounts;
// the last open line takes the remainder, so the shares add up to the discount to the cent.
std::vector<long long> discountShares(const std::vector<long long>& lineOpen, long long discount);

// ---- one invoice --------------------------------------------------------------------------------

struct Selected {
  bool done = false;       // pending payments recorded
  bool mismatch = false;   // the lines do not add up to the invoice: nothing recorded
  bool changed = false;    // another station changed the invoice since the list showed it: nothing recorded
  std::string problem;     // why nothing was recorded
};

// Selection state shared by the invoices of one Select All.
struct Batch {
  bool on = false;
  std::vector<std::pair<uint32_t, uint32_t>> coPayees;   // vendor, answer
  struct Disputed { std::string invoiceNo; uint32_t vendorId; long long amount; };
  std::vector<Disputed> disputed;
  bool mismatch = false;
};

// The current user may record and clear payments: the right to post payables invoices and the
// payment-selection right, read afresh. Every rule that writes a selection asks it.
bool maySelectPayments(std::string* why = nullptr);

// Selects the open amount of the invoice for payment by `pay` (its pending payments replaced).
// Runs in the caller's transaction, or its own.
Selected selectInvoice(Prompts& prompts, uint32_t invoiceId, const PayValues& pay, Batch* batch = nullptr);
// Selects only the open retention of the invoice.
Selected selectRetention(Prompts& prompts, uint32_t invoiceId, const PayValues& pay);
// The same for the invoice as a list showed it: inside the unit of work that writes, an invoice
// another station changed or deleted since the list read its row is left as that station saved it,
// and the refusal (`changed`, `problem`) names it and what changed. An invoice the list showed
// selected is selected anew: its pending payments are replaced.
Selected selectInvoice(Prompts& prompts, const ShownInvoice& shown, const PayValues& pay);
Selected selectRetention(Prompts& prompts, const ShownInvoice& shown, const PayValues& pay);
// ---- pending payments one by one (the "Select Items for Payment" form and its pending payment form)

// A line of a trade invoice as a pending payment is spread over it; `unpaid` is what the line still
// owes less the shares other pending payments of the invoice hold on it.
struct LineShare {
  uint32_t detailId = 0;
  std::string distribution;   // APD:AccountDisplay
  long long total = 0, unpaid = 0, share = 0;
  uint32_t coPayee = 0;
};
// The invoice's lines (in key order) with the shares of pending payment `paymentId` (0: a new one).
std::vector<LineShare> paymentLines(uint32_t invoiceId, uint32_t paymentId);
long long sharesTotal(const std::vector<LineShare>& lines);
long long unpaidTotal(const std::vector<LineShare>& lines);
// Payment in full: every line its unpaid amount, the last the rest of `amount`. `opening`: lines
// owing less than nothing take part too; else the lines owing in the amount's direction (a credit's
// amount below zero over its lines below zero). The lines passed over hold nothing of it.
void spreadInFull(std::vector<LineShare>& lines, long long amount, bool opening);
// In proportion to what each line owes, the last the rest; never a line beyond its unpaid amount.
// An amount of 0 clears every share.
void spreadProportional(std::vector<LineShare>& lines, long long amount);
// A typed amount: one line takes it all; else the first line that owes exactly that much; else
// proportional.
void spreadAmountChange(std::vector<LineShare>& lines, long long amount);
// The part of pending payment `paymentId` (0: a new one) of `amount` with `discount` that pays the
// GST a trade invoice keeps on itself, on none of its lines: what the payment gives beyond what the
// lines still owe (their unpaid amounts less the discount), up to the GST the invoice still owes
// past its lines. Selection pays an invoice in full so (its lines their open amounts, the GST on
// none), and a payment in part the same way: its lines first, the GST with the payment that
// completes them. 0 for an invoice without GST.
long long gstBeyondLines(const APInvRecord& inv, const std::vector<LineShare>& lines, uint32_t paymentId, long long amount,
                         long long discount);
// What each open line gets of `amount`, in proportion to its open amount (in the order of the lines).
std::vector<long long> lineShares(const std::vector<long long>& lineOpen, long long amount);

// The invoice's pending payments (not posted), in key order; `read`, when given, keeps the row each
// was read from (by RecordID), for a change saved over it.
std::vector<APInvPmtRecord> pendingPayments(uint32_t invoiceId, AsRead* read = nullptr);
// The discount the invoice's pending payments take, but the payment `except` (cents).
long long otherPendingDiscount(uint32_t invoiceId, uint32_t except);
// Saves one pending payment (a new one when its RecordID is 0) with its line shares and brings the
// invoice's pending totals and its lines' pending amounts up to date, in one transaction. Refused
// (nothing written) when the invoice's pending payments would pay more than remains.
// A change (RecordID not 0) is written over the payment's row as it was read (`read`): one another
// station changed or removed since is refused, naming it, and nothing is written.
// `named`: the co-payee as the form showed or chose it (readNamedVendor): a co-payee the form read
// must still be that vendor, on file (one deleted, its number given to another since or not, is
// refused, named).
bool savePendingPayment(APInvPmtRecord& p, const std::vector<LineShare>& lines, std::string* error, ReadStamp read = {},
                        const AsRead* named = nullptr);
// Deletes the pending payment as it was read (`p`, `read`) with its line shares and brings the
// invoice's pending totals up to date, in one transaction: one another station changed or removed
// since is refused, naming it, and nothing is deleted.
bool deletePendingPayment(const APInvPmtRecord& p, ReadStamp read, std::string* error);
// The pending payment numbered `recordId`, as stored now, deleted so.
bool deletePendingPayment(uint32_t recordId, std::string* error);
// The pending fields of an invoice as its pending payments add up (the last payment in key order
// gives the check number, date, account and co-payee); PartialPayment is their count. The retention to
// be posted is the pending payments' retention and what unposted retention payment invoices reserve.
void sumPending(APInvRecord& inv, const std::vector<APInvPmtRecord>& payments);
// The retention of a posted subcontract invoice that retention payment invoices still in a batch
// reserve (their release lines), in cents; it stays in the invoice's retention to be posted whatever
// its pending payments become.
long long releaseReservationCents(const APInvRecord& inv);
// An amount as the pending payment forms write it into a message: a plain number without thousands
// separators or trailing zeros ("450", "24.5", "-250").
std::string messageAmount(long long cents);
// "Pending Payment Total Too High!": the text when the pending fields pay more than remains, else "";
// `cancelling`: the shorter text Cancel of "Selecting an Invoice for Payment" gives.
std::string overpayment(const APInvRecord& inv, bool cancelling = false);
// OK of "Select Items for Payment": the pending fields rebuilt from the file and tested; only then
// is the invoice written with the form's changes (hold, reason, stub detail, separate check,
// remit-to), each field the user changed from `opened` (the invoice as the form read it) laid over
// the invoice as stored now (what postings and other stations wrote since is kept); a field changed
// here and at another station to different values is refused ("Record Changed By Another Station").
// False with the message (and its title) when refused.
bool saveSelectItems(APInvRecord& inv, const APInvRecord& opened, std::string* message, std::string* title);

// Clears every pending payment of the invoice and its pending totals; refused (with the reason) while
// a check run under way prints one of them.
bool deselectInvoice(uint32_t invoiceId, std::string* why = nullptr);
// The same for the invoice as the list showed it (`shown`, read at `read`): an invoice another
// station changed or deleted since is refused with the other station's change named, nothing cleared.
bool deselectInvoice(const APInvRecord& shown, ReadStamp read, std::string* why);

// The gates of a selection by the "Select" button: insurance (non-compliant or expired: a
// question), a disputed amount (a question) and a hold (refused). False when the selection is not
// to go on.
bool selectGates(Prompts& prompts, uint32_t invoiceId);
// The same on the invoice as a list showed it (its dispute and hold as shown; the vendor as stored).
bool selectGates(Prompts& prompts, const APInvRecord& inv);

// Places or releases the payment hold of an invoice (a placed hold clears its pending payments; it is
// refused while a check run under way prints one of them).
bool setHold(uint32_t invoiceId, bool hold, const std::string& reason, std::string* why = nullptr);
// The same for the invoice as a list showed it: one another station changed or deleted since is
// refused, naming it and what changed, and nothing is written.
bool setHold(const ShownInvoice& shown, bool hold, const std::string& reason, std::string* why);

// ---- the list ----------------------------------------------------------------------------------

// The open posted invoices (pay status 'O'), in invoice-id order; only those `keep` passes.
using InvoiceTest = std::function<bool(const APInvRecord&)>;
std::vector<uint32_t> openInvoiceIds(const InvoiceTest& keep = {});
// The invoice shows in the selection list: something is open, selected or to be taken on it.
bool listedOnSelection(const APInvRecord& inv, int32_t today);
// The invoice in the invoice file's own buffer (API), the file standing on it, as a list over the
// file or a procedure handed the invoice in API takes it; false (the buffer cleared) when it is
// not on file.
bool loadInvoice(uint32_t invoiceId);
// The vendors of the invoices, each once, in the order first met (invoices not on file left out).
std::vector<uint32_t> invoiceVendors(const std::vector<uint32_t>& invoiceIds);
// The amounts of a list row (open and not selected, retention not selected, discount still to
// take) are leftToSelectCents, retentionLeftCents and discountAvailableCents of invoice_amounts.h.
// The totals shown with the list, in cents.
struct Totals {
  long long open = 0, retention = 0, discount = 0, selected = 0;
  long invoices = 0;
  long partlyPaid = 0;   // listed invoices with a posted payment
};
Totals openTotals(const InvoiceTest& keep = {});
// The totals of every listed invoice when no limit narrows the list, read from the summary the store
// keeps of the invoice file (a handful of rows, however many invoices): the same figures as
// openTotals() without a test. The count
// of partly paid invoices also counts an open invoice with a payment that the list leaves out for
// having nothing left to show.
Totals openTotalsSummed();
// What the list shows of an invoice, in cents.
long long selectedAmount(const APInvRecord& inv);   // pending payments plus retention to be paid

// The vendor's EFT account: none, waiting for its pre-notification, or ready for live transfers.
enum class EftAccount { None, PreNotePending, Ready };
EftAccount vendorEft(uint32_t vendorId);
// The selection list's EFT mark: the vendor has an EFT bank record with a bank name, a routing
// number or an account number.
bool eftReadyVendor(uint32_t vendorId);
// Turns the vendor's pending pre-notification off: the next transfer is live.
bool turnOffPreNote(uint32_t vendorId);

// ---- many invoices ------------------------------------------------------------------------------

struct SelectAllReport {
  long selected = 0;
  std::vector<uint32_t> selectedIds;   // the invoices whose open amount was recorded, in order
  std::vector<std::pair<uint32_t, std::string>> skippedVendors, warnedVendors;   // one line a vendor
  std::vector<Batch::Disputed> disputed;
  long held = 0;
  bool mismatch = false;
  bool locked = false;   // the transaction could not begin: nothing recorded
  std::string failed;    // a write of an invoice failed (what the store said): nothing recorded
  bool conflict = false; // that write was refused because another station holds the invoice
  std::vector<std::string> refused;   // invoices not selected: void, paid, or in a check run under way
  std::vector<std::string> changed;   // invoices another station changed since the list showed them: left as saved there
  // The messages the window shows at the end, in order (text, title); empty when nothing to say.
  std::vector<std::pair<std::string, std::string>> messages() const;
};

// The insurance problem that keeps the vendor's invoices out of Select All ("" when none), and a
// coming expiry to warn of.
std::string insuranceSkip(const APVendorRecord& v, int32_t today, std::string* warning = nullptr);

// Selects the listed invoices in one transaction; held, disputed and insurance-blocked invoices
// are skipped and reported.
SelectAllReport selectAll(Prompts& prompts, const std::vector<uint32_t>& invoiceIds, const PayValues& pay);
// The same over the invoices as the list showed them: one another station changed or deleted since
// is left as that station saved it and named in `changed`.
SelectAllReport selectAllAsShown(Prompts& prompts, const std::vector<ShownInvoice>& shown, const PayValues& pay);
// Clears the listed invoices in one transaction.
bool deselectAll(const std::vector<uint32_t>& invoiceIds, std::string* why = nullptr);
// The same over the invoices as the list showed them: one another station changed or deleted since is
// left as that station saved it and named in `changed`; the others are cleared.
bool deselectAllAsShown(const std::vector<ShownInvoice>& shown, std::string* why, std::vector<std::string>* changed);
// The message that names the invoices an action on many left as another station saved them ("" when none).
std::string changedElsewhereMessage(const std::vector<std::string>& changed);

// ---- voids --------------------------------------------------------------------------------------

// A check queued for voiding ('V' void and reopen the invoices, 'R' void the payment only, 'B'
// void the invoices and copy them into a batch).
struct CheckVoid {
  uint32_t vendorId = 0;
  std::string checkNumber, account, reason, method = "R";
  int32_t checkDate = 0;
  long long netCents = 0;
  uint32_t paymentId = 0;   // a card payment
};
// The posted checks of a vendor (or of all vendors: 0) that can be voided.
std::vector<CheckVoid> voidableChecks(uint32_t vendorId);
// What a check paid on the payables side (one row per invoice) and what the ledger holds for it
// (the credits to its checking account); a check is voided automatically only when both agree.
struct CheckDetail {
  struct Paid { uint32_t invoiceId; std::string invoiceNo, description; long long amount; };
  struct Ledger { uint32_t transId; int32_t date; std::string periodLabel, description; long long amount; uint16_t period; };
  std::vector<Paid> history;
  std::vector<Ledger> ledger;
  long long net = 0, ledgerNet = 0;
  bool partly = false;   // some invoice is not settled in full by the check, or pays retention: only 'R'
  bool agrees() const { return net == ledgerNet; }
};
CheckDetail checkDetail(const CheckVoid& check);
// The void method texts for a check paying one invoice or several.
std::string voidMethodText(char method, bool several);
// What posting a void of that method does to the invoices the check paid, in a sentence the void
// form shows under the methods.
std::string voidMethodEffect(char method, bool several);

// The check voids queued and not yet posted, and the invoices their checks paid: until a void is
// posted its check stands and its invoices stay paid (Payment Selection does not offer them).
int checkVoidsWaiting();
struct WaitingVoid {
  uint32_t invoiceId = 0, vendorId = 0;
  std::string invoiceNo, checkNumber;
};
std::vector<WaitingVoid> invoicesOfWaitingVoids();

// The check-void rules below (queue, change, remove, post) need the user's check-voiding right, and
// voidInvoices the invoice-voiding right; without it they write nothing and answer the refusal.
// Queues a void (an APVoid row); refuses a check already queued or with nothing posted left.
bool queueCheckVoid(const CheckVoid& v, std::string* why = nullptr);
bool removeCheckVoid(uint32_t recordId);
// A queued void as its form shows it (vendor, check, date, account as stored, method, reason);
// false when it is not on file.
bool queuedCheckVoid(uint32_t recordId, CheckVoid& out);
// A queued void's method and reason changed (the method checked as at queueing).
bool changeCheckVoid(uint32_t recordId, const std::string& method, const std::string& reason, std::string* why);
// Posts the queued check voids (post type 10) through the posting protocol (lock, activity);
// `batch` for method 'B'. The controller checks the user's right to post.
PostingResult postCheckVoids(PostingPrompts& prompts, uint16_t batch);
// The check voids a selection picks (a filter over the APVoid fields, such as "APVD:Posted = 0";
// blank picks every void), in record order, with the number of voids on file. A selection that
// cannot be read picks every void (`selectionRead` false); `readable` is false when the voids could
// not be read at all, and `readError` true when the reading stopped before the last void.
struct VoidSelection {
  std::vector<APVoidRecord> voids;
  long onFile = 0;
  bool selectionRead = true, readable = true, readError = false;
};
VoidSelection selectedCheckVoids(const std::string& filter);
// The batch the void prompts propose: the first invoice batch on file (0 when there is none).
uint16_t firstInvoiceBatch();
// The posted invoices that can be voided: open, not void, nothing paid or pending.
std::vector<APInvRecord> voidableInvoices(uint32_t vendorId);
// An invoice the voiding list offers: posted, open, nothing paid, selected or applied, not a
// retention invoice.
bool voidableInvoice(const APInvRecord& inv);
// The ids of the vendor's voidable invoices (every vendor's for 0), read a few fields at a time.
std::vector<uint32_t> voidableInvoiceIds(uint32_t vendorId);
// Voids the invoices (post type 14) with the reason; copies them into `batch` when not 0.
PostingResult voidInvoices(PostingPrompts& prompts, const std::vector<uint32_t>& invoiceIds, const std::string& reason,
                           uint16_t batch);

}  // namespace twkap::payments
