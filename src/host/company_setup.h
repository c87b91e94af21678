#pragma once
// The company's set-up as the Company Settings window shows it: every entry of the company's
// settings record (Systems) the module reads, on tabs a bookkeeper recognises, each with its caption,
// its kind and the check made on OK; and the set-up held beside the record (the host's own settings,
// the job-cost id lengths of JCSetup and the provincial sales tax rates of PSTRate).
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace host {

enum class SettingKind {
  Text,      // as typed, at most the field's characters
  Required,  // text that may not be blank
  State,     // two letters, or blank
  Province,  // a Canadian province or territory code, or blank
  Folder,    // an existing folder, or blank
  FormName,  // a file name in the company's form folder (no folder part), or blank
  Account,   // an account of the chart (GLMaster), or blank
  Flag,      // a box: "1" ticked, "0" not
  NotFlag,   // a box shown ticked when the field is 0 ("Job cost is installed" of NoJobCost)
  Whole,     // a whole number from 0 to what the field holds
  Amount,    // a decimal number of the field's digits and places, not below 0
  Percent,   // a decimal number from 0 to 100
  Choice,    // one of the entry's choices
  Routing,   // nine digits with their ABA check digit, or blank
  Code,      // letters and digits only, or blank
};

struct SettingEntry {
  const char* tab;
  const char* field;    // the Systems field it is stored in (and the entry's object name)
  const char* caption;  // the caption beside the entry
  SettingKind kind;
  // Choice: "stored|shown" pairs separated by ';' (a blank field shows the first). Whole: the
  // largest number, when smaller than what the field holds (0: the field's own limit).
  const char* choices = "";
  long long largest = 0;
};

// The tabs in their order, and every entry of the company's settings record in the window's order.
const std::vector<std::string>& companySetupTabs();
const std::vector<SettingEntry>& companySetupEntries();
const SettingEntry* companySetupEntry(const std::string& field);
// The choices of a Choice entry, as (stored, shown) pairs.
std::vector<std::pair<std::string, std::string>> settingChoices(const SettingEntry& e);

// Settings record fields the window keeps equal to another entry's value: the purchase orders'
// GST rate is the company's GST rate.
const std::vector<std::pair<std::string, std::string>>& companySetupCopies();  // (field, from entry)

// The company's set-up held as text, entry by entry.
struct CompanySetup {
  std::map<std::string, std::string> fields;  // Systems field -> its text as the window shows it
  // The host's own settings of the company.
  bool logUserActivity = false;
  bool audibleBeeps = false;
  int advisePosting = 0;  // 0 none, 1 advise, 2 advise and ask for clearance
  std::string reportFooter;   // the line every report prints at its foot
  // Job cost: the characters of a job id and the digits of a cost code (JCSetup).
  int jobIdLength = 10;
  int costCodeLength = 10;
  // The provincial sales tax rates (PSTRate), province -> percent.
  std::map<std::string, std::string> pstRates;
  // The company's logo for checks and purchase orders: a picture file, or blank for none.
  std::string logoFile;
  // How the purchase order prints it: blank the logo over the company's lines, 'C' the logo at the
  // left with the lines beside it, 'L' the logo without the lines, 'B' neither, 'N' no logo; and its
  // size in percent (50 to 250).
  std::string logoLayout;
  int logoSize = 100;

  const std::string& operator[](const std::string& field) const;
  std::string& operator[](const std::string& field) { return fields[field]; }
  bool operator==(const CompanySetup&) const = default;
};

// The nine digits of a Canadian Business Number typed whole with its program account
// ("123456789RT0001", blanks allowed between its parts); "" when `typed` is not one.
std::string businessNumberDigits(const std::string& typed);

// Why the entries cannot be saved, naming the entry; empty when they can. Reads the chart of
// accounts for the account entries.
std::string companySetupProblem(const CompanySetup& setup);

}  // namespace host
