// The check register: the posted checks of one checking account, read from the ledger's cash
// transactions with the invoices each check paid, and its saved formats ("AP Check Register"
// records of GLLimits with their picked vendors in LimList and favourites in MemLimit).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "rt/decimal.h"
#include "twkap/shared/files.h"
#include "twkap/shared/saved_formats.h"

namespace twkap::check_register {

inline constexpr const char* kFamily = "AP Check Register";
inline constexpr const char* kLimitFile = "GLLimits";
inline constexpr const char* kTitle = "Accounts Payable Check Register";
inline constexpr int32_t kDefaultBarColor = 14155735;  // red 215, green 255, blue 215

// ---- the register -------------------------------------------------------------------------------

// One ledger transaction selected: the register's check.
struct CheckEntry {
  std::string padded;  // the number left-padded with "0" to the longest number (orders the list)
  std::string number;  // as stored
  uint32_t ledgerId = 0;
  rt::Decimal amount;  // credit: the amount; debit: its negation
};

// The checks a format selects, in check-number order.
std::vector<CheckEntry> CollectChecks(const GLLimitsRecord& format);

struct RegisterLine {
  enum Kind { Check, Further, NoDetail, Totals } kind = Check;
  std::string checkNo, description;
  int32_t checkDate = 0, invoiceDate = 0;
  std::string invoiceNo;
  rt::Decimal trade, discount, gross, retention, net, checkAmount;
};

struct Register {
  std::vector<RegisterLine> lines;  // the last one is the totals line
  rt::Decimal totalTrade, totalDiscount, totalGross, totalRetention, totalCheck;
};

// The whole register of a format: check lines, further-invoice lines, checks without detail and
// the totals line (always there, zeros when nothing was selected).
Register BuildRegister(const GLLimitsRecord& format);

// Export lines (tab-delimited): the heading lines, then one line per register line.  Without job
// cost (`generic`) the gross and retention columns are left out.
std::vector<std::string> ExportHeading(const std::string& companyName, bool generic);
std::string ExportLine(const RegisterLine& line, bool generic);

// The footer's description of a format: the selections, then the vendor line; the first fourteen
// lines are kept.
std::vector<std::string> FooterLines(const GLLimitsRecord& format);
std::string VendorFooterLine(const GLLimitsRecord& format);

// ---- user-defined vendor tests ------------------------------------------------------------------

// Rows of type "APVendorUD": each holds "n=text" in its string value and asks that the vendor's
// user-defined field n holds that text (case ignored; a trailing "*" matches any ending).
bool UserTestsInForce(uint32_t limitId);
bool PassesUserTests(const APVendorRecord& vendor, uint32_t limitId);

// ---- saved formats ------------------------------------------------------------------------------

// A new format: the family, the current user, the bar colour and the company's checking account.
void PrimeFormat(GLLimitsRecord& f);
// "Load Defaults": everything but the id and the title back to a new format's values.
void LoadDefaults(GLLimitsRecord& f);
// Whether the current user may change or delete the format (a locked format: only its owner).
bool MayChange(const GLLimitsRecord& f);
std::string LockedText(const GLLimitsRecord& f);

// Copies a format with its picked-value rows under "Copy of " + title for the current user, in one
// unit of work.  Answers the new id, 0 on failure with the file error + tail in `error`.
uint32_t CopyFormat(const GLLimitsRecord& f, std::string& error);
// Deletes a format with its picked-value rows and favourites, refused when locked against the user; false with `error` on failure (nothing deleted).
bool DeleteFormat(const GLLimitsRecord& f, std::string& error);
// Writes a format: a new one (id 0) is numbered first; refused when locked against the user.  False
// with `error`.
bool SaveFormat(GLLimitsRecord& f, std::string& error);

// The family of the register's formats, for the rules every family shares (saved_formats.h): the
// owner's lock holds whatever became of the owner.
extern const saved_formats::Family kFormats;
using saved_formats::Favourite;
Favourite AddFavourite(const GLLimitsRecord& f, std::string& error);

// The picked vendors of a list selection, in key order.
std::vector<uint32_t> PickedVendors(uint32_t limitId);
bool SetPickedVendors(uint32_t limitId, const std::vector<uint32_t>& vendors, std::string& error);
// The user-defined tests of a format ("n=text" each).
std::vector<std::string> UserTests(uint32_t limitId);
bool SetUserTests(uint32_t limitId, const std::vector<std::string>& tests, std::string& error);

// A fiscal period's description as the form shows it: the description with " (LOCKED)" or
// " (CLOSED)"; blank when the period is missing.
std::string PeriodText(int period);
// The description of the first account at or after the number (35 characters); blank when none.
std::string AccountText(const std::string& account);
bool AccountExists(const std::string& account);

}  // namespace twkap::check_register
