// The chart of accounts (GLMaster) and the fiscal periods (GLFiscal) as the company keeps them.
//
// An account's type is what the module reads of it: "B" a checking account (a cash account checks
// and vouchers are drawn on, with its next check and voucher numbers; its bank, check format and
// ACH details are set in Setup, Checking Accounts), "V" a credit-card account, blank any other.
//
// Fiscal periods are numbered in the order of their dates: no two overlap, and a period with a
// lower number ends before one with a higher number begins.  A year is made in one step: twelve
// monthly periods from a first month, labelled "MM/YY".
#pragma once

#include <cstdint>
#include <string>

#include "twkap/setup/setup_rules.h"
#include "twkap/shared/gl_files.h"

namespace twkap::setup {

// ---- accounts ----------------------------------------------------------------------------------------

inline constexpr const char* kCheckingType = "B";
inline constexpr const char* kCardType = "V";
inline constexpr std::size_t kAccountLength = 12;
std::string accountTypeName(const std::string& type);   // "Checking", "Credit Card", "General"

// Why the account cannot be written as it is; "" when it can.
std::string accountProblem(const GLMasterRecord& a);
// Adds or changes the account in `b` (its id upper-cased; a checking account without a next check
// number starts at 1).
std::string saveAccount(db::Buffer<GLMasterRecord>& b, bool adding);
// What on file names the account ("" when nothing does): the company's settings, a bank record,
// ledger postings or balances, a vendor, an invoice or its line, a payment, a batch, a PO line, an
// equipment cost category.
std::string accountUse(const std::string& account);
std::string removeAccount(db::Buffer<GLMasterRecord>& b);

// The account is on file; "" or the refusal naming the field ("The account 5100 of the budget line
// is not in the chart of accounts ...").
std::string accountOnFileProblem(const std::string& account, const std::string& whose);

// ---- fiscal periods -------------------------------------------------------------------------------------

inline constexpr int kLastPeriod = 999;
std::string periodLabel(int32_t start);   // "MM/YY" of the period's first day

// Why the period cannot be written as it is, against the other periods on file (the row `b` was
// read from left out); "" when it can.
std::string periodProblem(const GLFiscalRecord& p, int64_t ownRow);
std::string savePeriod(db::Buffer<GLFiscalRecord>& b, bool adding);
// Opens ("O") or closes ("C") the period read into `b`.
std::string setPeriodOpen(db::Buffer<GLFiscalRecord>& b, bool open);
// What was posted in the period ("" when nothing was): invoices, payments, ledger lines, voids.
std::string periodUse(int period);
std::string removePeriod(db::Buffer<GLFiscalRecord>& b);
// The company's current fiscal period (the company settings' number and label): the open period
// `p` becomes it; "" or the reason it did not.  The check run asks before a run posts into a later
// period.
std::string makeCurrentPeriod(const GLFiscalRecord& p);
int currentPeriod();   // 0 when none is set

// The number a new period or year takes by default: one past the highest on file.
int nextPeriodNumber();
// Twelve monthly periods from the first day of `firstMonth` of `year`, numbered from `firstPeriod`,
// all open, in one unit of work; "" or the reason none was made. A company with no current period
// yet gets the year's period holding today as its current one (the year's first when none does).
std::string makeFiscalYear(int firstMonth, int year, int firstPeriod);

}  // namespace twkap::setup
