// The rules of subcontract invoice entry that need no window: the billing grid (billed to date or
// this invoice, by amount, percent or quantity), retention, surcharge and discount, the defaults a
// budget line and its subcontractor give a new invoice, the checks of OK, and storing the invoice
// with its distribution line and payment row in one unit of work.
//
// The entry is held in memory (a TradeEntry: the invoice, its notes and the files to attach) until
// it is stored, so that leaving the form without saving leaves the batch exactly as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "twkap/invoices/batch_rules.h"
#include "twkap/invoices/contract_figures.h"
#include "twkap/invoices/trade_save.h"
#include "rt/datetime.h"
#include "twkap/shared/ap_files.h"
#include "twkap/shared/misc_files.h"
#include "twkap/shared/sys_files.h"

namespace twkap::invoices {

// The "&Billing Info" grid and the totals group of the form.
struct SubcontractBilling {
  ContractFigures contract;
  rt::Decimal billedToDate, billedToDatePercent, billedToDateQuantity;
  rt::Decimal thisInvoicePercent;
  rt::Decimal retentionRate;   // "(less) Retention" percent of this invoice
  rt::Decimal retained;        // "Retained to-Date:"
  InvoiceTotals totals;        // This Invoice amount, gross, backcharges, net, surcharge and discount rates
  rt::Decimal& thisInvoice() { return totals.thisInvoiceAmount; }
  const rt::Decimal& thisInvoice() const { return totals.thisInvoiceAmount; }
  // What is left of the contract after this invoice.
  rt::Decimal remaining() const { return contract.contractAmount() - billedToDate; }
};

// The six ways of stating what the invoice bills, and the two retention entries.
enum class BillingEntry {
  BilledToDateAmount,
  BilledToDatePercent,
  BilledToDateQuantity,
  ThisInvoiceAmount,
  ThisInvoicePercent,
  ThisInvoiceQuantity,
  RetentionAmount,
  RetentionRate,
};
// One entry of the grid: the others follow, then the totals. A quantity prices only with a unit
// price; without one only the quantities change.
void billingEntered(BillingEntry entry, SubcontractBilling& b, APInvBRecord& inv);
void calcInvoiceTotals(SubcontractBilling& b, APInvBRecord& inv);

// The contract figures and retained amount of the invoice's contract (kept entries stay), and the
// retention rate of the budget line (the one held stays when the line has none).
void loadContract(SubcontractBilling& b, const APInvBRecord& inv);
// The grid of an invoice opened for change, from its stored amounts.
void openingFigures(SubcontractBilling& b, const APInvBRecord& inv);

// Surcharge amount typed: its rate follows from the gross (0 with no gross), then the totals.
void surchargeAmountEntered(SubcontractBilling& b, APInvBRecord& inv);
// Discount amount typed: the rate follows; discount rate typed: the amount follows.
void discountAmountEntered(SubcontractBilling& b, const APInvBRecord& inv);
void discountRateEntered(const SubcontractBilling& b, APInvBRecord& inv);

// A new subcontract invoice of the batch, with the presets of the module (job, pay type, date).
APInvBRecord primeSubcontractInvoice(const APBatchRecord& batch, const std::string& lastJob, uint8_t lastPayType,
                                     int32_t lastInvoiceDate);

// The cost code as typed on a subcontract invoice: exactly the code length gets S, one more
// character its cost-type letter (1 L, 2 M, 3 S, '.' E, 6 G, 9 B), a shorter code zeros and S.
std::string completeSubcontractCode(const std::string& typed, int codeLen);
// Said above the job's cost codes when a code typed on a subcontract invoice opened them: the job's
// budget has no line of the code as the typing shortcuts complete it ("2200" is 2200000000S).
std::string noSubcontractLine(const std::string& job, const std::string& typed, int codeLen);

// The subcontractor of a budget line accepted on the invoice: vendor, hold, subcontracts payable
// account, remit-to address, due date from its terms (when none is set), discount rate and expiry, for a
// new invoice, retention rate; its pay type preference. Answers whether the pay type changed.
bool takeSubcontractor(APInvBRecord& inv, SubcontractBilling& b, const APVendorRecord& v, const SystemsRecord& sys, bool insert);
// The discount's last day on a subcontract invoice, from the vendor's terms and the invoice date:
// net days after it, or that day of a following month; nothing when the vendor gives no discount.
void setSubcontractDiscountExpiry(APInvBRecord& inv, const APVendorRecord& v);
// The subcontracts payable account of a vendor, or the company's when it names none.
std::string subcontractsPayable(const APVendorRecord& v, const SystemsRecord& sys);

// The insurance surcharge rate of the subcontractor, asked insurance by insurance (its four kinds,
// then its other documents): a non-compliant one ("Non Compliance Warning!"), or one on file that
// has expired and carries a rate ("Expiration Warning!"), asks "Apply Insurance Surcharge rate of
// R% to this invoice?"; an expired one without a rate is only told about when the vendor asks for
// warnings on invoice entry. Answers the sum of the rates applied.
rt::Decimal insuranceSurchargeRate(Prompts& prompts, const APVendorRecord& v, const std::vector<ExpireRecord>& documents,
                                   rt::Date today);

// The subcontractor the budget line gets when the invoice is stored (0: the line keeps its own).
struct BudgetLineAssignment {
  std::string job, costCode;
  uint32_t vendorId = 0;
};
// The question asked when another subcontractor than the budget line's is chosen.
std::string reassignVendorText(uint32_t newVendor, uint32_t oldVendor);

// ---- the checks of OK ---------------------------------------------------------------------------

enum class SubcontractField { None, Job, InvoiceNo, CostCode, Subcontractor, ThisInvoice, Retention, Backcharge, PayType, Stay };
struct SaveRefusal {
  SubcontractField field = SubcontractField::None;
  int wizardStep = 0;   // the wizard's step holding the field (1 to 4)
};
// The checks of OK in their order. `batch` and `sys` change when the user answers "&Don't Ask"
// (and are then written). None: the invoice may be stored. `askInvoiceNumber` false: the question
// about a missing invoice number was answered before (Print Check) and is not asked again.
SaveRefusal checkSubcontractForSave(Prompts& prompts, const APInvBRecord& inv, const SubcontractBilling& b,
                                    APBatchRecord& batch, SystemsRecord& sys, bool askInvoiceNumber = true);

// ---- storing ------------------------------------------------------------------------------------

// Stores the entry in one unit of work: the invoice (numbered when new) with its one distribution
// line (the job, cost code and change order billed, at the gross amount and quantity), its notes,
// the payment row of an invoice paid at entry, the budget line's subcontractor and the activity
// log. `failAt` is asked before each step by name (those of storeTradeEntry and "budget line",
// "log"); a true answer makes that step fail. On failure nothing is kept.
bool storeSubcontractEntry(Prompts& prompts, TradeEntry& e, const SystemsRecord& sys,
                           const std::optional<BudgetLineAssignment>& assign,
                           const std::function<bool(const char*)>& failAt = {});
// The invoice and notes as stored (the distribution line is rebuilt at each store).
bool loadSubcontractEntry(uint32_t invoiceId, TradeEntry& out);

// The activity-log text of a stored invoice ("Added invoice #... from vendor (7) Name for $1,000.00").
std::string subcontractLogText(const APInvBRecord& inv, const std::string& vendorName, bool insert);

// ---- payment at entry ---------------------------------------------------------------------------

// The one amount of an invoice paid at entry: approved, less retention, less discount. The check,
// the payment row, the posting log and the zero test all use it.
rt::Decimal amountPaidAtEntry(const APInvBRecord& inv);
// The posting-log row of an instant check: the subcontract form's ("InstantCheck(AP)  Amount: ...",
// the amount paid at entry) or the trade form's ("InstantCheck(AP)  Amt: ...", the approved amount,
// naming the instant check's co-payee after the payee).
std::string instantCheckLogText(const APInvBRecord& inv, const std::string& vendorName, bool trade = false);
bool logInstantCheck(const APInvBRecord& inv, const std::string& vendorName, bool trade = false);
// The lien waiver of an instant check (for a vendor that prints waivers and a job invoice): every
// waiver of the current run is unmarked, then one is made for the check, marked as the current run,
// for the amount paid at entry, unless the vendor already has one for that check number. Answers
// true when a waiver was made; `problem` gets a write failure.
bool makeInstantCheckWaiver(const APInvBRecord& inv, std::string& problem);

// The first free number after a hand check's number (stepping over the numbers a payment of the
// account already carries), when the number is all digits and the account's next check number is
// not already past it; nullopt otherwise (nothing to remember).
std::optional<std::string> checkNumberAfter(const std::string& checkNo, const std::string& account);
// The account's next check number set to `next`; false when the account could not be written.
bool rememberNextCheckNumber(const std::string& account, const std::string& next);

}  // namespace twkap::invoices
