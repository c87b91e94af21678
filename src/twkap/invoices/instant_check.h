// The check number of an invoice paid by hand check: the next number of a checking account, taken
// under the account's lock so that two users never get the same one, and the test for a number a
// posted payment of the same checking account already used.
#pragma once

#include <optional>
#include <string>

#include "twkap/invoices/batch_rules.h"
#include "twkap/shared/ap_files.h"

namespace twkap::invoices {

// The account's next free check number: its stored next number, stepping over the numbers a payment
// of the account already carries (nullopt when the account is not in the ledger).
std::optional<std::string> nextCheckNumber(const std::string& account);

// Takes the account's next free check number and moves the account on past it, in one unit of work;
// nullopt when the account is not in the ledger or could not be written (told to the user).
std::optional<std::string> takeNextCheckNumber(Prompts& prompts, const std::string& account);

// True when a posted payment of this checking account carries this check number.
bool checkNumberPosted(const std::string& checkNo, const std::string& account);

// Why no instant check may be printed for the invoice now ("" when it may): the user's right, a
// hand-check invoice, lines, a total that is not zero. `title` gets the message's title.
std::string instantCheckRefusal(const APInvBRecord& inv, bool hasLines, bool reconcilePO, bool userMayPrint,
                                std::string& title);

// "once", "twice", "3 times" ...
std::string timesInWords(int n);
// The user's right to print instant checks (the user's record; false when there is none).
bool userMayPrintInstantChecks(const std::string& userId);

}  // namespace twkap::invoices
