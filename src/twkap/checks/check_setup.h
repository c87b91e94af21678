// Check set-up of the checking accounts: per account the check format that chooses the check
// layout and, for the user-designed form, the form file, and the account's bank; and the company's
// own format, which an account of format "Default" uses.  Read and saved here; the window of menu
// Setup, "Checking Accounts" (windows/account_setup.h) only shows and asks.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace twkap::checks {

inline constexpr const char* kDefaultCheckFormat = "Default";      // an account that prints the company's format
inline constexpr const char* kDesignedCheckFormat = "Sheetsmith";  // the user-designed check form

// The form files of the company's form folder, by name.
std::vector<std::string> checkFormFiles();

// The cash accounts of the chart, on which checks are drawn, each with its description.
std::vector<std::pair<std::string, std::string>> checkingAccountChoices();

// The check format codes a user may choose, with the text the pick list shows: "Default" first
// (an account only), then the preprinted, laser, blank-laser, custom and user-designed formats.
const std::vector<std::pair<std::string, std::string>>& checkFormatChoices();

// What the window saves for one account, or for the company when `account` is blank.
struct CheckSetup {
  std::string account;     // blank: the company's own format and form file
  std::string format;      // a code of checkFormatChoices()
  std::string formFile;    // the user-designed form: a name in the company's form folder
  int designedStubLines = 0;  // the company's stub lines on user-designed checks
};

// An account's bank, as its checks print it: the bank block and the MICR line's numbers.
struct BankDetails {
  std::string lines[4];
  // the bank's routing number: in the United States its ABA routing number (nine digits with their
  // check digit), in Canada its institution and transit as the bank files carry them (0IIITTTTT)
  std::string routing;
  std::string account;   // the account number at the bank: digits, spaces and dashes
  int64_t row = 0, revision = 0;   // the bank record as it was read (0: it had none)
};
BankDetails readBankDetails(const std::string& account);
// The activity-log line of a change of an account's routing or bank account number; the bank
// account numbers show their last four digits only.
std::string bankNumbersLogText(const std::string& account, const std::string& routingBefore, const std::string& accountBefore,
                               const std::string& routingAfter, const std::string& accountAfter);

// Reads the set-up of an account (its bank record; "Default" when it has none) or of the company.
CheckSetup readCheckSetup(const std::string& account);

// The check formats in use, in words, for Company Settings: the company's, and each checking
// account's that has one of its own ("Check format: none chosen for the company; account 1000
// prints Magnetic - blank stock, whole face with MICR line.").
std::string checkFormatsInWords();

// Checks and writes one set-up in one unit of work: the user's right, a known format ("Default"
// only for an account), and for "Sheetsmith" a form file that exists in the form folder (stored
// by its name there).  An account without a bank record gets one.  Answers the problem, or "".
// `bank` (an account's only): written with the set-up, its routing number checked and its account
// number of MICR characters only; none keeps the account's bank as it is. The bank is written over
// the record as `bank` was read (its row and revision): a change saved elsewhere since is refused.
// A changed routing or account number is written to the activity log (UserLog) with the user,
// date and time, whatever the activity-log setting, in the same unit of work.
// `opened` (the set-up as the window read it): the company's stub lines, and its own format and
// form file, are written only where the user changed them, and one changed at another station
// since it was read is refused, never written over.
std::string saveCheckSetup(const CheckSetup& setup, const BankDetails* bank = nullptr, const CheckSetup* opened = nullptr);

struct CheckRunState;

// The run's check format: the company's, or the checking account's when it names its own; a
// blank bank format is stored as "Default". Sets run.CheckFormat and run.CheckFormFile.
void chooseCheckFormat(CheckRunState& run, const std::string& account);

// The company's print height of the laser stocks (its stored code: 0 "Normal", 1 "Higher", 2
// "Lower", 3 "Highest", 4 "Lowest"), written only when the user changed it from `codeRead` (the
// code the window showed): a printing preference of whoever prints checks.  A height another
// station stored since the window read it is refused ("Record Changed By Another Station ..."),
// never written over.  Answers the problem, or "".
std::string storeLaserPrintHeight(uint8_t code, uint8_t codeRead);

// Makes `period` (with its label) the company's current fiscal period, for a user who may post
// Accounts Payable (the check run posts in it).  Answers the problem, or "".
std::string setCurrentFiscalPeriod(uint16_t period, const std::string& label);

}  // namespace twkap::checks
