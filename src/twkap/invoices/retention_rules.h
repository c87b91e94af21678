// Retention held back on a subcontract and its release by retention payment invoices: which posted
// invoices a release covers, how much each still holds, and how an amount is spread over them.
// Money is exact: the release lines always add up to the amount spread, to the cent.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rt/decimal.h"
#include "twkap/invoices/batch_rules.h"
#include "twkap/shared/ap_files.h"
#include "twkap/shared/on_file.h"
#include "twkap/shared/record_work.h"

namespace twkap::invoices {

// One contract: a job, a cost code with its cost-type letter and a change-order detail (0 = the
// base contract), billed by one subcontractor.
struct Contract {
  std::string jobId, costCode;
  uint32_t changeOrderId = 0;
  uint32_t vendorId = 0;
};

// What a posted invoice still holds: withheld, less what posted releases already paid.
rt::Decimal outstandingRetention(const APInvRecord& inv);

// The posted invoices of the contract (same job, cost code, change-order detail and vendor) that
// still hold retention, positive or negative, in job/cost-code key order.
std::vector<APInvRecord> invoicesHoldingRetention(const Contract& c);
// "Retained to Date": what the contract's posted invoices still hold, the same invoices the release
// lines are made from.
rt::Decimal retainedToDate(const Contract& c);

// The backcharges of a retention payment invoice: the standard backcharge and the insurance
// surcharge, both as entered.
rt::Decimal retentionBackcharges(const APInvRecord& retentionInvoice);
// What a retention payment invoice releases: what it pays plus what it backcharges (backcharged
// retention is released too, and kept by the contractor). A reopened invoice starts from this.
rt::Decimal releasedAmount(const APInvRecord& retentionInvoice);
// The approved amount of a retention payment invoice releasing `released`: less its backcharges.
void approveRelease(APInvRecord& retentionInvoice, const rt::Decimal& released);

// Spreads an amount in proportion to the outstanding amounts; shares are rounded to the cent and
// the last line takes what is left, so the shares always add up to the amount. With nothing
// outstanding in total (amounts cancelling out) the whole amount goes on the last line.
std::vector<rt::Decimal> apportionByPercent(const std::vector<rt::Decimal>& outstanding, const rt::Decimal& amount);

struct DatedRetention {
  int32_t date = 0;
  rt::Decimal outstanding;
};
// Releases the oldest invoices in full, the first one the amount does not cover gets what is left,
// later ones 0 (equal dates keep their line order). An amount above the total is not placed.
std::vector<rt::Decimal> apportionOldestFirst(const std::vector<DatedRetention>& lines, const rt::Decimal& amount);

// ---- the retention payment invoice ---------------------------------------------------------------

// One release line with what the list of released invoices shows of its posted invoice.
struct ReleaseLine {
  uint32_t detailId = 0;   // 0 until saved
  uint32_t recInvId = 0;   // the posted invoice released
  rt::Decimal amount;      // released by this invoice
  std::string invoiceNo;
  int32_t date = 0;
  rt::Decimal gross, remaining;   // the posted invoice's approved amount and what it may still release
};

// The release lines stored for a retention invoice, with their posted invoices' figures; an
// invoice's own reservation counts as releasable again.
std::vector<ReleaseLine> storedReleaseLines(uint32_t invoiceId);
// Fresh release lines for the contract, each at what its invoice may still release: withheld, less
// released and posted, less what other unposted retention invoices reserve (`opening` holds this
// invoice's own stored lines, whose reservations are its own).
std::vector<ReleaseLine> buildReleaseLines(const Contract& c, const std::vector<ReleaseLine>& opening);
rt::Decimal sumReleased(const std::vector<ReleaseLine>& lines);
rt::Decimal sumRemaining(const std::vector<ReleaseLine>& lines);
// Spreads the amount to be paid over the lines: in full when it equals what they hold, onto a
// single line, or by the method chosen (1 by percent, 2 oldest first).
void spreadRelease(std::vector<ReleaseLine>& lines, const rt::Decimal& amount, int method);

// Another retention invoice of the same contract waiting in the batches (other than `invoiceId`).
bool otherRetentionInvoice(const Contract& c, uint32_t invoiceId);

// The subcontractor of the contract's budget line taken as the invoice's vendor, with its defaults:
// remit-to address, hold flag, payables accounts, the due date when the invoice has none yet and the
// pay type (a hand check when the vendor is paid so by default, else open).  True when it changed.
bool takeRetentionSubcontractor(APInvBRecord& inv, const APVendorRecord& v);

// The due date of a retention invoice from its vendor's terms: net days, or a day of the next month
// (the month after that when the invoice date is past the cutoff day), held to that month's last
// day; 0 when the terms give no date.
int32_t retentionDueDate(const APVendorRecord& vendor, int32_t invoiceDate);
// "Duplicate Check Number Warning" when the check number was already used by a posted payment;
// false when the user does not want it.
bool checkNumberAccepted(Prompts& prompts, const std::string& checkNo);

// The duplicate checks of an invoice number (when the company asks for them): a posted invoice of
// the vendor with that number, then another unposted one. False when the user wants to change it.
// "&View" at the posted invoice's warning hands that invoice to `view`, then the unposted one is
// looked for as after "&No".
bool invoiceNumberAccepted(Prompts& prompts, const APInvBRecord& inv, const std::function<void(const APInvRecord&)>& view = {});

enum class RetentionField { None, List, Job, CostCode, InvoiceNo, PrePaid, Amount, Backcharge };
// The checks of OK in order: fully applied, an amount released below zero, job, cost code, the
// backcharge's job and cost code or account on file, invoice number, prepaid, maximum.
RetentionField checkRetentionForSave(Prompts& prompts, const APInvBRecord& inv, const rt::Decimal& gross, const rt::Decimal& totalRec);
// Saves the invoice, its release lines and its hand-check payment and moves the reservations on the
// posted invoices by the difference from what the invoice reserves as stored, all in one
// transaction: nothing is written when any write fails. Inside it the posted invoices are read
// again, and a line releasing more than its invoice still holds (paid or released at another
// station since `opening`, the lines as the form read them, was read) refuses the save, naming the
// invoice and what it holds now; `heldChanged` then says so to the form, which reads the lines again.
// The invoice is written over its row as the form read it (`read`, from loadRetentionInvoice or the
// last save, which updates it): one another station saved since is refused ("Record Changed By
// Another Station ... (InvoiceID n)") and nothing is kept. A change without `read` is refused so too.
// `named`: the batch, job and cost code (and the backcharge's) as the form read them (readNamed of retentionNamed): each must
// be on file and, when the form read it, be that record still (one deleted and its number given to
// another since is refused, named, and nothing is written).
bool saveRetentionInvoice(Prompts& prompts, APInvBRecord& inv, bool insert, const std::vector<ReleaseLine>& opening,
                          std::vector<ReleaseLine>& lines, bool* heldChanged = nullptr, ReadStamp* read = nullptr,
                          const AsRead* named = nullptr);
// What a retention payment invoice names besides its vendor: its batch, its job and cost code, the
// job and cost code its backcharge is charged to.
NamedRecords retentionNamed(const APInvBRecord& inv);
// A retention payment invoice of the batch files as the form opens it, with the row it was read
// from (and what it names, kept in `named`); false when it is no longer on file.
bool loadRetentionInvoice(uint32_t invoiceId, APInvBRecord& out, ReadStamp& read, AsRead* named = nullptr);

}  // namespace twkap::invoices
