// Job cost as the payables module reads it: the company's cost codes (JCCode), the jobs
// (JCHeader), each job's budget lines (JCCost) and its change orders (JCCOH with their lines JCCOD).
//
// A cost code is CostCodeLen digits (the company's job-cost settings) and a cost-type letter: L
// labor, M material, S subcontract, E equipment, G general, B burden.  A job id has at most
// JobIDLen characters.  A budget line is one cost code of the company's list on one job, kept under
// the record id the invoice lines find it by (invoices::jobCostRecordId); a subcontract line (type
// S) also names the subcontractor, the contract, its retention rate and the contract's dates.  A
// change order is approved, internal or pending: the line of an approved or internal one adds its
// budget to the budget line of its cost code, whose current budget is its original budget and its
// change orders; a pending one's lines add nothing until it is approved (or made internal).
#pragma once

#include <string>

#include "twkap/setup/setup_rules.h"
#include "twkap/shared/jc_files.h"

namespace twkap::setup {

// ---- cost codes ---------------------------------------------------------------------------------------
std::string costTypeName(const std::string& letter);   // "Labor" ... ; "" for a letter that is no type
std::string costTypeOf(const std::string& code);       // the cost code's type letter
std::string costCodeProblem(const JCCodeRecord& c);
std::string saveCostCode(db::Buffer<JCCodeRecord>& b, bool adding);
std::string costCodeUse(const std::string& code);
std::string removeCostCode(db::Buffer<JCCodeRecord>& b);

// ---- jobs -------------------------------------------------------------------------------------------------
std::string jobProblem(const JCHeaderRecord& j);
std::string saveJob(db::Buffer<JCHeaderRecord>& b, bool adding);
std::string jobUse(const std::string& job);
std::string removeJob(db::Buffer<JCHeaderRecord>& b);

// ---- budget lines ------------------------------------------------------------------------------------------
// The line's cost code whole: its entry mask (the cost-code field may be too short for the
// company's longest codes), else its cost code.
std::string budgetLineCode(const JCCostRecord& l);
std::string budgetLineProblem(const JCCostRecord& l);
// A subcontract line (cost type S) with a contract amount: billed against the contract.
bool contractLine(const JCCostRecord& l);
// The line's current budget: the contract and its change orders on a contract line, else the
// original budget and its change orders.
rt::Decimal currentBudgetOf(const JCCostRecord& l);
// Adds or changes the budget line (its record id, entry mask and cost type follow from its job and
// cost code; its current budget as currentBudgetOf says).
std::string saveBudgetLine(db::Buffer<JCCostRecord>& b, bool adding);
std::string budgetLineUse(const std::string& job, const std::string& code);
std::string removeBudgetLine(db::Buffer<JCCostRecord>& b);

// ---- change orders --------------------------------------------------------------------------------------
inline constexpr const char* kChangeOrderStatuses[] = {"Approved", "Internal", "Pending"};
// The status a change order is counted by: its own, a blank one (a change order kept before change
// orders had a status) read as "Approved".
std::string changeOrderStatus(const JCCOHRecord& h);
// Whether the lines of a change order of this status are part of their budget lines' change orders.
bool addsToBudget(const std::string& status);
// The date a line of the change order was accepted: its date of acceptance, else its date of
// approval, else the change order's date (0 when none is set).
int32_t acceptDate(const JCCODRecord& line, const JCCOHRecord& order);
// Adds or changes a change order; a change of status between pending and approved or internal
// moves its lines' budgets onto or off their budget lines in the same unit of work.
std::string saveChangeOrder(db::Buffer<JCCOHRecord>& b, bool adding);
std::string removeChangeOrder(db::Buffer<JCCOHRecord>& b);
// A line of a change order on file: its job is the change order's, its cost code a budget line of
// that job, whose change orders and current budget follow its budget.
std::string saveChangeOrderLine(db::Buffer<JCCODRecord>& b, bool adding);
std::string removeChangeOrderLine(db::Buffer<JCCODRecord>& b);

}  // namespace twkap::setup
