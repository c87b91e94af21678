// The rules of trade invoice entry that need no window: finding the vendor from what the user typed,
// the defaults a vendor gives the invoice, spreading tax, PST and shipping over the lines held in
// the entry, and the checks made before the invoice is stored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "twkap/invoices/batch_rules.h"
#include "twkap/invoices/trade_save.h"
#include "twkap/shared/ap_files.h"
#include "twkap/shared/ar_files.h"
#include "twkap/shared/on_file.h"
#include "twkap/shared/sys_files.h"
#include "twkap/shared/company_settings.h"

namespace twkap::invoices {

inline constexpr uint32_t kNoSuchVendor = 65532;   // a vendor number no vendor has

// What the vendor field's text names: a number (blanks skipped), or the first active vendor whose
// name starts with the text (any case) and how many active vendors' names start so.
struct VendorMatch {
  uint32_t vendorId = 0;   // kNoSuchVendor when a name matches nothing
  int matches = 0;         // 0 for a number
  std::string name;
};
VendorMatch resolveVendor(const std::string& typed);

// ---- the vendor-name list of the invoice forms ----------------------------------------------------

struct VendorName {
  std::string name;
  uint32_t id = 0;
  bool active = true;
};
// Every vendor in name order, active and inactive ones as asked; read by the name key once and kept
// for the session (read again when the choice of vendors changes or `fresh` is given).
const std::vector<VendorName>& vendorNames(bool active, bool inactive, bool fresh = false);
// Forgets the names kept: the next vendorNames() reads them again (a list that opens a form offering
// them leaves the reading to the form, which not every opening of the list opens).
void forgetVendorNames();
// The active vendors whose names start with the text (any case), in name order, at most `most`.
std::vector<VendorName> activeVendorsNamed(const std::string& start, std::size_t most);

using twkap::readVendor;

// The form's values that the vendor sets besides the invoice's own fields.
struct VendorShown {
  std::string name, line1, line2, line3;
  rt::Decimal discountRate, retentionRate;
  bool recalc = false;   // the totals are to be computed again
};
// The vendor information lines: address lines when the company shows addresses, else phone, fax
// and contact.
void vendorLines(const APVendorRecord& v, bool showAddress, VendorShown& out);

// The vendor's defaults on the invoice: remit-to address, rates, hold, check stub, AP account,
// description, due date, discount expiry, terms, GST and PST province, pay type.
void applyVendorDefaults(TradeEntry& e, const APVendorRecord& v, const SystemsRecord& sys, VendorShown& out);

// The vendor's default remit-to address when it is one of the vendor's own (0: the vendor's address).
uint32_t vendorRemitTo(const APVendorRecord& v);
// The vendor's other addresses (its remit-to locations) are `twkap::vendorRemitTos` (shared/on_file.h).
// Reads a remit-to address into the address file's record buffer (ARS), where its form takes it;
// false when it is not on file.
bool placeRemitAddress(uint32_t recordId);

// Due date and discount expiry from the vendor's terms (one rule for both).
void setDueDate(APInvBRecord& inv, const APVendorRecord& v);
void setDiscountExpiry(APInvBRecord& inv, const APVendorRecord& v);

// The account a card payment takes: the one already there when it is a card account (ledger type
// 'V'), otherwise the first named of the batch's card account, the vendor's default card and the
// first card account of the ledger in account order; nullopt when there is none of these.
std::optional<std::string> cardAccountFor(const std::string& current, const std::string& batchCard,
                                          const std::string& vendorCard);

enum class Spread { Tax, PST, Shipping };
// Spreads the header amount over the entry's lines (an invoice billing a purchase order: over the
// order's lines it bills) and computes the totals again; false when no line qualifies (the caller
// tells the user and the amount becomes 0, with every share cleared).
bool spreadOverLines(TradeEntry& e, Spread what);
// The message of a spread that found no qualifying line: title and text.
std::pair<std::string, std::string> noQualifyingLines(Spread what);

rt::Decimal invoiceTotal(const APInvBRecord& inv);   // distributed + disputed
// discount := rate% of (distributed − non-discountable), to the cent
rt::Decimal discountFromRate(const APInvBRecord& inv, const rt::Decimal& rate);
// The rate the discount is of (distributed − non-discountable), to a thousandth of a percent; 0
// when nothing may be discounted.
rt::Decimal discountRateOf(const APInvBRecord& inv);
// The lines changed: the header's sales tax (or PST in Canada) and shipping are spread over them
// again, and the totals computed from them.
void respreadAfterLineChange(TradeEntry& e, bool canada);
// An invoice of a purchase order: its pre-tax amount, tax and distributed amount (with GST, PST and
// shipping) from the marks of the order's lines.  Nothing changes without an order.
void totalsFromPOMarks(TradeEntry& e);

// The tax button: in GST mode the GST and PST from the lines' bases (codes 1 and 2 make the GST
// base, 1 and 3 the PST base), otherwise the sales tax at the vendor's rate on the taxable lines.
// False when no line is taxable ("No Taxable Line Items").
bool calculateTax(TradeEntry& e, bool gstMode, const rt::Decimal& gstPercent, const rt::Decimal& pstPercent,
                  const rt::Decimal& vendorTaxPercent);

// Another invoice of the vendor with the same invoice number in any letter case (as the import
// compares them): a posted one or one in the batches other than `invoiceId` (with `postedToo` false,
// only one in the batches).
struct DuplicateInvoice {
  bool posted = false;
  APInvRecord invoice;
};
std::optional<DuplicateInvoice> duplicateInvoiceNumber(uint32_t vendorId, const std::string& number, uint32_t invoiceId,
                                                       bool postedToo = true);
// The warning's text ("...|Would you like to keep this invoice number?").
std::string duplicateInvoiceText(const DuplicateInvoice& d);

// Whether a new trade invoice bills a purchase order, by the company's setting: 'N' never, 'A'
// always, otherwise the user is asked "Is there a Purchase Order associated with this Invoice?".
uint8_t askPurchaseOrder(Prompts& prompts);

// "&Don't Ask" answers, kept: the batch's "Warn of Pre-paid Invoices" switched off, or the company's
// question about a missing invoice number; the record in hand follows. Each is written at once, in
// its own unit of work (never while a question is open). False when it could not be written (told).
bool stopPrepaidWarning(Prompts& prompts, APBatchRecord& batch);
bool stopAskingInvoiceNumber(Prompts& prompts, SystemsRecord& sys);

// The checks before the invoice is stored, in order. nullopt: go on and store; otherwise the
// control the user is sent back to ("" to stay where the focus is). `batch` and the company's
// settings change when the user answers "&Don't Ask". `askInvoiceNumber` false: the question about a
// missing invoice number was answered before (Print Check) and is not asked again.
std::optional<std::string> checkBeforeSave(Prompts& prompts, TradeEntry& e, APBatchRecord& batch, bool reconcilePO,
                                           bool askInvoiceNumber = true);

}  // namespace twkap::invoices
