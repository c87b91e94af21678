// The figures of a subcontract as the subcontract and retention invoice forms show them: the
// budget line of a job and cost code (or one change order of it), what was billed on it before
// (posted cost less the billing offset, plus the other invoices still in the batches), the retention
// still held on posted invoices, and the money totals of the invoice being entered.
//
// Reading the figures never writes: the invoice being entered is left out of its own prior
// billings by its id, so an entry that is abandoned leaves the batch files as they were.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rt/decimal.h"
#include "twkap/shared/ap_files.h"
#include "twkap/shared/jc_files.h"
#include "twkap/shared/on_file.h"

namespace twkap::invoices {

// The two forms compute some figures their own way (see contractFigures and retainedAmount).
enum class ContractForm { Subcontract, Retention };

struct ContractFigures {
  rt::Decimal originalBudget, originalUnitBudget;   // "Original Estimate"
  rt::Decimal originalContract, originalQuantity;   // "Original Contract"
  rt::Decimal changeOrders, changeOrderUnits;       // "Change Orders" / "This Change Order"
  rt::Decimal currentBudget, currentUnitBudget;     // "Current Contract"
  rt::Decimal unitsToDate;                          // units billed before
  rt::Decimal priorBillingAmount, priorBillingPercent;
  rt::Decimal retentionRate;                        // the budget line's default rate (subcontract form)
  rt::Decimal unitPrice;                            // the budget line's price of one unit
  bool changeOrder = false;                         // a change order is billed
  bool lineFound = false;                           // the budget line (or the change order) is on file
  // What this invoice's billing is measured against: the change order's budget when one is billed,
  // the current contract otherwise.
  rt::Decimal contractAmount() const { return changeOrder ? changeOrders : currentBudget; }
};

// The budget line of a job and cost code (with its cost-type letter), by JCC:KeyJobCodeType.
std::optional<JCCostRecord> budgetLine(const std::string& job, const std::string& costCode);

// A change-order detail with its header: number, description and the detail's cost code.
struct ChangeOrderInfo {
  bool found = false;
  JCCODRecord detail;
  std::string number, description;
};
ChangeOrderInfo changeOrderInfo(uint32_t detailId);

using twkap::jobName;   // blank when the job is not on file

// The contract figures of the invoice's job, cost code and change order (`inv.ChangeOrderID`).
// Prior billings add the approved amounts of the other unposted subcontract invoices of the same
// job, cost code and change order in every batch; the subcontract form leaves out those with a
// backcharge and those approved below zero. `thisInvoiceAmount` gives a change order's retention
// rate (retention as a percentage of it).
ContractFigures contractFigures(ContractForm form, const APInvBRecord& inv, const rt::Decimal& thisInvoiceAmount = {});

// The retention still held on the posted invoices of a job and cost code. The subcontract form
// counts what is neither released nor reserved by a release waiting in a batch (invoices whose
// outstanding amount is within 0.001 of zero are left out); the retention form counts what posted
// releases have not paid.
rt::Decimal retainedAmount(ContractForm form, const std::string& job, const std::string& costCode);

// A percentage of a base, to 6 places; 0 when the base is 0.
rt::Decimal percentOf(const rt::Decimal& amount, const rt::Decimal& base);
// `percent` % of `base`, to the cent (half away from zero).
rt::Decimal percentAmount(const rt::Decimal& percent, const rt::Decimal& base);

// One billing of a contract: a posted invoice or one waiting in a batch.
struct ContractBilling {
  uint32_t invoiceId = 0;
  std::string invoiceNo, batch;   // batch: blank for a posted invoice
  int32_t date = 0;
  rt::Decimal gross, retention, backcharges, approved;
};
// The subcontract invoices of a job, cost code and change order (0: the base contract), posted
// ones first, each in key order.
std::vector<ContractBilling> contractBillings(const std::string& job, const std::string& costCode, uint32_t changeOrderId);

// ---- backcharges --------------------------------------------------------------------------------

// The backcharge entries of the form: a job and cost code, or a ledger account.
struct BackchargeTarget {
  std::string job, costCode, account;
};
// APIB:BackChargeAccount from the entries by APIB:BackChargeAccountType: "Job" the job and the
// cost code (each without trailing blanks), "G/L Account" the account; any other type leaves it.
void setBackchargeAccount(APInvBRecord& inv, const BackchargeTarget& t);
// The entries of a loaded invoice: the job and cost code as found on file (backchargeJobCost: a job
// id may be shorter than `jobIdLen`), else the job is the first `jobIdLen` characters, the cost code
// the next `costCodeLen` + 4; an account the first 12.
BackchargeTarget splitBackchargeAccount(const APInvBRecord& inv, int jobIdLen, int costCodeLen);
// Why the invoice's backcharge cannot be stored: it names a job and cost code, or a ledger account,
// that is not on file, or it charges an amount to nothing. Empty when it may be stored.
std::string backchargeProblem(const APInvBRecord& inv);
// Why the retention withheld cannot be stored: more than the invoice bills (a rate above 100 %), or
// of the other sign. `gross` is what the invoice bills before anything is held back.
std::string retentionProblem(const rt::Decimal& retention, const rt::Decimal& gross);
// Why the discount cannot be stored: more than the amount it is taken from (a rate above 100 %), or
// of the other sign. `discountable` is what may be discounted: the approved amount less the amount
// not discountable.
std::string discountProblem(const rt::Decimal& discount, const rt::Decimal& discountable);

// ---- the invoice's money ------------------------------------------------------------------------

// The totals group of the forms.
struct InvoiceTotals {
  rt::Decimal thisInvoiceAmount;   // what the invoice bills (the gross)
  rt::Decimal gross, backcharges, net;
  rt::Decimal insuranceRate;       // the surcharge rate, percent of the gross (subcontract form)
  rt::Decimal discountRate;        // percent of the approved amount less the non-discountable
};

// The subcontract form: the surcharge from its rate, backcharges (surcharge plus standard
// backcharge), approved = billed − backcharges, net = gross − backcharges − retention, the
// retention is not discountable, and the discount follows its rate. The retention form: backcharges
// as entered, net = gross − backcharges, the non-discountable amount as entered.
void calcBillingTotals(ContractForm form, APInvBRecord& inv, InvoiceTotals& t);

}  // namespace twkap::invoices
