// The posted invoice analysis: which posted invoices an aging format reports, their amounts and
// their aging, and the lines, vendor totals and report totals of the standard aging report.
//
// A saved format of the family "Posted Invoice Analysis" (an APLimits record with its picked lists
// in LimList) chooses the invoices.  The choice is made from the record's fields as typed tests,
// never as filter text, so no stored value can change what is selected.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "twkap/shared/ap_files.h"
#include "twkap/shared/invoice_amounts.h"

namespace twkap::analysis {

using twkap::Cents;

inline constexpr const char* kAgingFamily = "Posted Invoice Analysis";

// ---- the run's module values (one set per thread) --------------------------------------------------

struct AgingModule {
  uint32_t jobManager = 0;      // an employee: job invoices only of the jobs he manages (0 = all)
};
AgingModule& Aging();

// The managed-jobs employee of the current user: the user's employee when the user's switch 12 is
// "0" and the employee is a project manager or superintendent; that employee's record is left in
// the PREmp buffer (PRE).  `forceMessage` tells whether switch 13 asks for the job cost notice.
uint32_t managedJobsEmployee(const std::string& userId, bool* forceMessage);

// ---- the saved format ----------------------------------------------------------------------------

// The due-date preset of a format limited by due date: sets DateFrom and DateTo from today.
// True when it changed them.
bool applyDuePreset(APLimitsRecord& f, int32_t today);
// The same, written back to the stored format when the dates changed.  False with the message when
// the write failed (the run goes on with the computed dates).
bool applyAndSaveDuePreset(APLimitsRecord& f, int32_t today, std::string* error);

// The format as its form offers it in the company's mode.  Without job cost the form hides Job /
// Non-Job, the job limits, "Separate Reports By Job", "Include Retention In Aging", the invoice type
// and the vendor type, so none of them applies: the copy answered has a new format's values there.
// Every run of a stored format reads it through this; the stored format keeps its choices for the
// day job cost is turned on again.
APLimitsRecord agingFormatAsOffered(const APLimitsRecord& stored);

// The picked lists of a format.  Jobs and accounts in upper case: compared without regard to case.
// Without job cost a format's jobs and job tests are not read: the form offers neither.
struct PickedLists {
  std::set<uint32_t> vendors;
  std::set<std::string> jobs, accounts;
  std::vector<std::string> vendorTests, jobTests;   // user-defined field tests, "n=text"
};
PickedLists readPicked(uint32_t limitId);

// Whether an invoice (with its vendor) is chosen by the format: every selection of the format but
// the paid-date limit, the managed jobs and the user-defined tests, which the selection applies.
bool invoiceChosen(const APLimitsRecord& f, const PickedLists& p, const APInvRecord& inv,
                   const APVendorRecord& vendor, int32_t today);

// The description of a format's limits, one line each, for the report's footer.
std::vector<std::string> agingLimitLines(const APLimitsRecord& f, const PickedLists& p);

// ---- the selection ---------------------------------------------------------------------------------

// One chosen invoice with its vendor and the sums of its posted payments.
struct AgingInvoice {
  uint32_t invoiceId = 0, vendorId = 0;
  std::string vendorName, plainName, phone, sortName, contact, phoneContact;
  std::string batchNo, invoiceNo, jobId, type, payStatus, checkNo, holdReason, disputedReason;
  std::string voidReason;   // the reason the void was given, on the voided invoice and its reversal
  std::string costCode, backChargeAccount, backChargeType, purchaseOrderId;
  Cents backCharged = 0;
  int32_t invoiceDate = 0, paidDate = 0, dueDate = 0, discountExpires = 0;
  uint16_t fpPosted = 0;
  Cents approved = 0, notApproved = 0, pendingPayments = 0, discountToBePosted = 0, payments = 0,
        retention = 0, discount = 0, discountTaken = 0, retentionBillingsApplied = 0,
        retentionToBePosted = 0;
  bool hold = false, prepaid = false;
  uint32_t voided = 0;   // the voiding or voided invoice (0 = none)
  Cents apipAmount = 0, apipRetention = 0, apipDiscount = 0;
};

// The payments of one invoice on one check.
struct CheckPayment {
  uint32_t invoiceId = 0;
  std::string checkNo;
  Cents retention = 0, discount = 0, amount = 0;
  int32_t date = 0;
  uint16_t fp = 0;
};

struct AgingSelection {
  std::vector<AgingInvoice> rows;                   // in report order
  std::vector<CheckPayment> checks;                 // by invoice, then check date
  struct JobName {
    bool found = false;   // the job is in JCHeader
    std::string name;
  };
  std::map<std::string, JobName> jobNames;          // the jobs met (separate reports by job)
  std::set<std::pair<uint32_t, std::string>> invoiceJobs;   // (invoice, job of one of its lines)

  bool multipleJobs(uint32_t invoiceId) const;
  std::vector<const CheckPayment*> checksOf(uint32_t invoiceId) const;
};

struct SelectionContext {
  int32_t today = 0;
  uint32_t jobManager = 0;
  // The format's user-defined field tests of the invoice's vendor and of its job apply.
  bool vendorTests = false, jobTests = false;
  // The vendor-block formats (summary, totals): "Skip Inactive Vendors" applies and "Omit Voided
  // Invoices" does not; they print no invoice lines and no payments by check, so neither is read.
  bool vendorBlocks = false;
  // The detail format: "Skip Inactive Vendors" applies and "Omit Voided Invoices" does not, with
  // the payments by check read.
  bool inactiveNotVoids = false;
  // Told as the run goes through the vendors with invoices of the chosen pay statuses.
  std::function<void(size_t done, size_t total)> progress;
  // Separated by job, a job with more invoices on file than this has its section read a vendor at a
  // time, as the entries without a job are (its first page at once, a vendor's invoices held at a
  // time, the vendors' invoices read through once for it); a smaller job's invoices are read
  // together by its key and put in vendor order.
  size_t walkJobsAbove = 40'000;
};

// The format's chosen invoices a vendor at a time, in report order: `each` gets one vendor's share
// (of one job section when the format separates by job) as a selection of its own: its invoices in
// report order, their payments by check and the jobs of their lines, and the section's job in
// jobNames.  Only that vendor's invoices are held (when the format separates by job, a job's
// invoices are read together to order them by vendor, a large job's and the entries without a job a
// vendor at a time: SelectionContext::walkJobsAbove).
// Each vendor's invoices come with their payments in one read of the store; the vendor-block formats
// (SelectionContext::vendorBlocks) read no invoice lines.  `each` answers false to stop the run.
using AgingVendorSink = std::function<bool(AgingSelection& vendor)>;
void streamAging(const APLimitsRecord& f, const SelectionContext& c, const AgingVendorSink& each);

// Chooses, reads and orders the format's invoices, all held at once (the blocks of streamAging
// together).  An invoice's discount taken is the sum of its
// posted payments' discounts (unless the run is limited by paid date, whose sums are partial); the
// stored invoice is not written.
AgingSelection selectAging(const APLimitsRecord& f, const SelectionContext& c);

// ---- amounts and aging -----------------------------------------------------------------------------

enum AgingColumn { Current = 0, Days30, Days60, Days90, Over90 };
AgingColumn agingColumn(int32_t due, int32_t today);

struct InvoiceAmounts {
  Cents gross = 0, retentionOpen = 0, aged = 0, availableDiscount = 0, paid = 0;
};
InvoiceAmounts amountsOf(const AgingInvoice& r, const APLimitsRecord& f, int32_t today);

// The running totals of a vendor, a job section or the report.
struct AgingGroup {
  Cents grossDue = 0, totalPaid = 0, totalDiscount = 0, totalRetainage = 0, netDue = 0;
  Cents open[5] = {0, 0, 0, 0, 0};
  Cents paid[5] = {0, 0, 0, 0, 0};   // only Current is ever added to: paid amounts are not aged
  void add(const AgingGroup& o);
  void add(const AgingInvoice& r, const APLimitsRecord& f, int32_t today);
  bool operator==(const AgingGroup&) const = default;
};

// ---- the standard aging report ---------------------------------------------------------------------

inline constexpr const char* kStandardTitle = "Payables Standard Aging Report";

// One printed line of an invoice: a payment line or its open line.
struct StandardLine {
  uint32_t invoiceId = 0;
  std::string invoiceNo, job;
  int32_t invoiceDate = 0;
  uint16_t fp = 0;
  Cents amount = 0, retainage = 0, discount = 0;
  std::string expiredMark, expiry, duePaid, type, payInfo;
  std::string disputedReason, voidReason;   // the reason line under the invoice
  bool twoLines = false;                    // a long invoice number prints on its own line
};

struct StandardVendor {
  uint32_t vendorId = 0;
  std::string name, plainName, phone, phoneContact;
  std::vector<StandardLine> lines;
  Cents amountTotal = 0, retentionTotal = 0, discountTotal = 0, selected = 0;
  AgingGroup group;
  std::string totalText() const;   // "<name> Totals:"
};

struct StandardSection {
  bool byJob = false;
  std::string jobId, title, totalsTitle;
  std::vector<StandardVendor> vendors;
  AgingGroup totals;
};

struct StandardReport {
  std::vector<StandardSection> sections;
  AgingGroup totals;
  Cents selected = 0;
  size_t vendorsStreamed = 0;   // the vendors handed over by streamStandard (its sections keep none)
  bool empty() const;
};

// The report's sections, vendors and totals; the invoice lines only when `withLines`.
StandardReport buildStandard(const APLimitsRecord& f, const AgingSelection& s, int32_t today, bool withLines = true);

// The same report a vendor at a time (streamAging): `vendor` gets each vendor with its section so
// far and the vendor's own selection; `sectionEnd` each section once its totals are complete.  The
// answer holds the sections' titles and totals and the report's totals, but no vendors.
struct StandardSink {
  std::function<void(const StandardSection& section)> sectionStart;
  std::function<void(const StandardSection& section, const StandardVendor& v, const AgingSelection& rows)> vendor;
  std::function<void(const StandardSection& section)> sectionEnd;
  // The vendor's invoices are wanted (in `rows`): a vendor-block format without them reads only the
  // fields it sums and hands over an empty selection.
  bool rows = false;
};
StandardReport streamStandard(const APLimitsRecord& f, const SelectionContext& c, bool withLines,
                              const StandardSink& sink);

// The texts of a line.
std::string checkText(const std::string& checkNo);                 // "Ck#12" or the text as it is
std::string paidText(int32_t date, const std::string& checkNo);    // date & " " & check text
std::string ageText(int32_t from, int32_t to);                      // "12 days", "3 months", "2 years"
std::string daysText(const AgingInvoice& r, int32_t today);         // "(12 days past due)", "(due in 5 days)"

// The description of a job's budget line of the cost code (any cost type; the code cut to 10), blank
// when the job has no such line; and a fiscal period's label, blank when not on file.
std::string costCodeText(const std::string& job, const std::string& code);
std::string periodLabel(uint16_t period);

// ---- insurance block of a vendor -------------------------------------------------------------------

struct InsuranceLine {
  std::string type, carrier, policy, compliance;
  int32_t expires = 0;
  Cents coverage = 0;
  Cents surcharge = 0;   // a percentage, two places
};
std::string complianceText(const std::string& code);
std::vector<InsuranceLine> insuranceOf(const APVendorRecord& v);

}  // namespace twkap::analysis
