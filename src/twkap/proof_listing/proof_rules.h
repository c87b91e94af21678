// The invoice proof listing and the two tax reports, as data the report windows print: the
// listing of the tagged batches' invoices with its duplicate and subcontract-overpayment checks,
// vendor, grand and hash totals; the sales tax paid by state (or GST and PST by province); the
// GST/PST collected and paid by province with the net due.  Everything here only reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rt/decimal.h"
#include "twkap/shared/ap_files.h"
#include "twkap/shared/invoice_amounts.h"
#include "twkap/shared/saved_formats.h"

namespace twkap::proof {

// ---- the checks made while the listing is built -----------------------------------------------

// The amount as the messages show it: "$" and the amount with grouped thousands and two places.
std::string currencyText(Cents amount);

// An invoice of a batch compared with the vendor's other invoices.
struct DuplicateSubject {
  uint32_t vendor = 0;
  uint32_t reference = 0;    // its APIB:InvoiceID, never reported against itself
  std::string number;        // its whole invoice number
  Cents amount = 0;          // its approved amount
};
// The duplicate messages, batch invoices (of every batch) first, then posted invoices; each other
// invoice gives its number message before its amount message.  Invoice numbers are compared whole,
// without trailing blanks.
std::vector<std::string> duplicateMessages(const DuplicateSubject& s, bool numbers, bool amounts);

// The subcontract overpayment of a job and cost code: the cost line of the job whose entry mask is
// the cost code and whose cost type (after the cost code's first CostCodeLen characters) holds
// "S", when its cost to date plus `amount` passes its current budget; answers the excess.
std::optional<Cents> subcontractOverpayment(const std::string& job, const std::string& costCode, Cents amount);
std::string overpaymentText(Cents excess);   // "Subcontract overpaid by $..."

// The number a job id, account or cost code adds to the hash totals: its digits read together as
// one whole number, every other character passed over ("10-200" is 10200; no digit is 0).
rt::Decimal hashNumber(const std::string& text);

// ---- the proof listing --------------------------------------------------------------------------

inline constexpr const char* kProofFamily = "Invoice Proof Listing";
inline constexpr const char* kTaxFamily = "Tax Report";
inline constexpr const char* kGstFamily = "GSTPST";
// The three families as the saved-format rules and windows know them.
extern const saved_formats::Family kProofListFormats, kTaxFormats, kGstFormats;

struct ProofLine {
  enum Kind { Cost, SubcontractHeader, Backcharge, RetentionRelease };
  Kind kind = Cost;
  std::string overpaid;              // SUBOVERSTRING
  std::string detail;                // DETAILSTRING (a second line after "\r\n" for a subcontract)
  std::string legacyDetail;          // the same in the older layout (a long job name cut to 15)
  std::string accountDisplay;        // retention releases: job and cost code
  std::string retentionDescription;  // retention releases
  rt::Decimal quantity;              // four places
  Cents gross = 0, tax = 0, pst = 0, shipping = 0, net = 0;
};

struct ProofInvoice {
  APInvRecord inv;                   // the batch invoice as read (APInvB)
  uint32_t batch = 0;
  std::string batchDescription;      // PQBatchDescription of the current layout
  std::string legacyBatchDescription;
  std::string accountPrompt, account;   // "AP Account:" / "SP Account:"
  bool paid = false;                 // prepaid: "Paid Date:" and the paid date
  std::string statFlag, legacyStatFlag, legacyCheckNumber, typeFlag, openRetention;
  std::string dueDays, discountDays, discountExpired, legacyDiscountDays, legacyDiscountExpired;
  bool showDiscountDate = false;
  bool hasRemitTo = false;
  std::string remitTo;               // LOC:EXTRAINFO of the remit-to line
  std::string legacyRemitTo;         // REMITTOSTRING
  std::string holdText;              // blank when not held
  std::string jobHeading, quantityPrompt, grossPrompt, taxPrompt, netPrompt;
  std::vector<ProofLine> lines;
  std::vector<std::string> duplicates;
};

struct ProofTotals {
  Cents gross = 0, discount = 0, retention = 0, backcharge = 0, paid = 0, net = 0, notApproved = 0;
};

struct ProofVendor {
  uint32_t vendorId = 0;
  std::string name, phone, info, address;   // LOC:VENDORINFO, ADDRESSSTRING
  std::vector<ProofInvoice> invoices;
  ProofTotals totals;                        // gross due, discount, retention, paid, net due
};

struct ProofListing {
  std::vector<ProofVendor> vendors;          // in print order: one block per vendor heading
  ProofTotals totals;                        // the grand totals
  rt::Decimal hashJob, hashAccount;          // whole numbers, never wrapping
  Cents hashGross = 0, hashNet = 0;
  bool empty() const { return vendors.empty(); }
};

struct ProofContext {
  bool generic = false;   // no job cost: the format's job, non-job and invoice-type choices play no part
  bool canada = false;
  int32_t today = 0;
};

// The listing of the saved format for the tagged batches (ids, in order).  Entry order lists the
// batches in turn and, within a batch, each vendor once with its invoices in entry order; vendor
// order lists each vendor once by name.
ProofListing buildProofListing(const APLimitsRecord& f, const std::vector<uint32_t>& batches, const ProofContext& c);

// The age of a span in days as the listing prints it: "1 day", "12 days".
std::string ageText(int32_t days);

// ---- the sales-tax report -----------------------------------------------------------------------

// The name of a state or province code of the report's table (66 codes); blank when not in it.
std::string stateName(const std::string& code);

struct TaxLineItem {
  std::string text;                 // LOC:DetailDescription
  Cents amount = 0, tax = 0, pst = 0;
};
struct TaxInvoice {
  uint32_t vendorId = 0, invoiceId = 0;
  std::string vendorName, invoiceNo, description, state, type;
  int32_t paidDate = 0;
  Cents amount = 0, tax = 0, pst = 0;
  std::vector<TaxLineItem> items;   // detail format, trade invoices
};
struct TaxGroup {
  std::string code, heading, totalText;
  std::vector<TaxInvoice> invoices;
  Cents amount = 0, tax = 0, pst = 0;
};
struct SalesTaxReport {
  std::vector<TaxGroup> groups;
  Cents amount = 0, tax = 0, pst = 0;
  bool grandTotals() const { return groups.size() > 1; }
};
// Paid posted invoices that carry tax (or, in Canada, GST or PST), grouped by the state of the
// invoice: its PST province in Canada when it names one, else the state of its remit-to address when
// it names one, else the vendor's state.
// The format as the sales-tax report applies it: without job cost a format saved while job cost was on
// keeps job, non-job and invoice-type choices that the form no longer shows, and they limit nothing.
APLimitsRecord salesTaxChoices(const APLimitsRecord& saved, bool generic);
SalesTaxReport buildSalesTax(const APLimitsRecord& f, bool canada);

// ---- the GST/PST report --------------------------------------------------------------------------

// The name of one of the 13 province codes; the code itself for any other.
std::string provinceName(const std::string& code);
bool isProvince(const std::string& code);

struct GstRow {
  std::string party, invoice, province;
  int32_t date = 0;
  Cents amount = 0, gst = 0, pst = 0;
};
struct GstProvince {
  std::string name;
  std::vector<GstRow> ar, ap;
  Cents arAmount = 0, arGst = 0, arPst = 0, apAmount = 0, apGst = 0, apPst = 0, netGst = 0, netPst = 0;
};
struct GstReport {
  std::vector<GstProvince> provinces;   // in the order first met: payables first
  Cents totalGst = 0, totalPst = 0;
  std::string readError;                // a file that could not be read to its end: no report
};
GstReport buildGstPst(const APLimitsRecord& f);
// The footer lines the GST/PST report builds itself.
std::vector<std::string> gstFooterLines(const APLimitsRecord& f);
// The proof listing's footer: the format's title, vendors, jobs, job or non-job invoices, the
// reference range, the invoice types, the order and the simplified descriptions, as the format has them.
// Without job cost (`generic`) it names no jobs and no invoice types: the form offers none.
std::vector<std::string> proofFooterLines(const APLimitsRecord& f, bool generic = false);

// ---- the saved formats of the three families ---------------------------------------------------

// A new format of a family, owned by the current user, and "Load Defaults" (id and title kept).
void primeFormat(APLimitsRecord& f, const std::string& family);
void loadDefaults(APLimitsRecord& f, const std::string& family);
// What a form shows of a stored format: a blank orientation is portrait, a bar colour not chosen the
// light green, "All States" reads "All", a blank owner the current user.
void fixFormat(APLimitsRecord& f, const std::string& family);

// The states offered by the sales-tax form (first "All"); provinces only in Canada.
std::vector<std::string> stateChoices(bool canada);

// The picked numbers and texts of a format's list of one kind ("VendorID", "JobID", "CustomerID").
std::vector<uint32_t> pickedNumbers(uint32_t limitId, const char* type);
std::vector<std::string> pickedTexts(uint32_t limitId, const char* type);

}  // namespace twkap::proof

namespace twkap::proof {

// The picked lists and user-defined tests of a format as a form edits them; written with the format.
struct PickedLists {
  std::vector<uint32_t> vendors, customers;          // "VendorID", "CustomerID"
  std::vector<std::string> jobs;                     // "JobID"
  std::vector<std::string> vendorTests, jobTests;    // "APVendorUD", "JCHeaderUD"
  bool operator==(const PickedLists&) const = default;
};
PickedLists readPickedLists(uint32_t limitId);

// Writes a format (a new one, id 0, numbered first) and, when given, replaces its picked lists, all
// in one unit of work.  A format stored locked against the current user is refused with the lock's
// text, as is a change of the lock or owner of such a format.
bool saveFormat(APLimitsRecord& f, const PickedLists* lists, std::string& error);
// An empty formats file gets the placeholder format "No Limit Add" (id 1, user "ADD"), so that a walk
// of the formats has a record; false with `error` when it could not be written.
bool addPlaceholderFormat(std::string& error);
// Takes the placeholder away again (nothing when format 1 is another one).
void dropPlaceholderFormat();

}  // namespace twkap::proof
