// Building the print records of a check run (CREATEAPCPRINT): one record per check, EFT voucher or
// alignment sample, with its stub lines, totals, bank block, payee block, insurance notices and
// amount in words. The records go into the run's own state (CheckRun().PrintRecords), never into a
// shared work table; nothing in the company's files changes while the records are built, so a run
// that is cancelled or killed while it prints leaves every payment as it was.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "rt/decimal.h"
#include "twkap/checks/check_run_state.h"

namespace twkap::checks {

// Builder modes (DecimalVariable of CREATEAPCPRINT).
enum class BuildMode { CheckRun = 0, Alignment = 1, LedgerGroup = 2, Instant = 3 };

struct BuildResult {
  bool ok = true;
  std::string problem;
};

// Builds the print records of the current pass (run.PrintPass) into run.PrintRecords (emptied
// first). CheckRun: one record per PayQueue entry of the pass, numbered from run.FirstCheck (which
// ends past the last number used); PayQueue entries get their number, amount and payments.
// Alignment: the sample record. Instant: the check of invoice `invoiceId` (its hand payment).
// LedgerGroup: the check of ledger transaction group `id` (GLTransGroup and its lines in GLTransB).
BuildResult CREATEAPCPRINT(CheckRunState& run, BuildMode mode, uint32_t id = 0);

// What stops the transfers of a run before anything prints: a vendor paid by transfer without bank
// details, or a transfer (or their total) larger than a bank file holds; blank when none.
std::string transfersProblem(const std::vector<PayEntry>& queue, const std::string& checkingAccount);

// Check face texts.
// "Check Language" of the setup file ("English" when not set).
std::string checkLanguage();
// The amount in words for the check's language: English with " Dollars" unless `noDollars`,
// French, or blank for any other language.
std::string amountInWordsByLanguage(const rt::Decimal& amount, const std::string& language, bool noDollars);
// The amount in French words: "Mille deux cent trente-quatre et 56/100 dollars".
std::string amountInWordsFrench(const rt::Decimal& amount);
// "000123" for 123; numbers of six characters or more unchanged.
std::string longCheckNumber(const std::string& checkNumber);
// "C" + long number + "C A" + routing + "A" + account + "C".
std::string micrLine(const std::string& longNumber, const std::string& routing, const std::string& account);
// "Smith;John" prints as "John Smith".
std::string printedName(const std::string& vendorName);
// The four bank lines with blank lines closed up.
void closeBankGaps(std::string (&lines)[4]);

// The text that a voucher carries instead of the amount in words.
inline const char* const kVoucherWords = "*** Non-Negotiable Electronic Funds Transfer Voucher For:";

}  // namespace twkap::checks
