// What the check windows ask of the company's files: the user's right to see the checking account's
// balance and the balance itself, whether a check number was already posted, whether the account's
// bank is set up for electronic payments, and the last run that made a bank file.
#pragma once

#include <cstdint>
#include <string>

#include "rt/decimal.h"

namespace twkap::checks {

// The user may see the checking account's balance in the check run (the user file's right).
bool maySeeCheckingBalance(const std::string& user);
// The account's balance as of the fiscal period on file that starts last: its balance record of the
// latest period it has one in (a later period without a posting carries it); 0.00 when it has none.
// Postings keep it (posting_balances.cpp).
rt::Decimal latestAccountBalance(const std::string& account);
// A check of this number drawn on the account is already in the ledger's transactions.
bool checkNumberPosted(const std::string& account, int64_t number);
// The account's bank has what an electronic payment file needs: the bank's first line, its routing
// number and the account number at the bank.
bool bankSetUpForEft(const std::string& account);
// The journal of the last check run the posting log names with a bank file and the ledger holds
// (checkRunInLedger): a line of the log alone names none (0: none).
int32_t lastRunWithBankFile();

}  // namespace twkap::checks
