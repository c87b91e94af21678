// Lien waivers: their status, the company's release settings, the waivers made from earlier
// payments, edits and deletions, and the values a statutory release prints for one waiver.
//
// Every write checks the user's lien-waiver right itself and runs in one unit of work. Nothing here
// keeps state between calls: the values of a release are built into a value per waiver, so two
// windows (or two users) printing at once never share them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "twkap/shared/ap_files.h"
#include "twkap/shared/on_file.h"
#include "twkap/shared/record_work.h"

namespace twkap::lien {

// ---- status and the tracking list ----------------------------------------------------------------

// "Signed waiver received", "Waiver sent" or "Not yet sent", from the two dates.
std::string statusText(const APLienRecord& w);
// Whether the tracking list shows a waiver for the three show boxes (not yet sent, sent and not
// received, received).
bool trackingShows(const APLienRecord& w, bool notYetSent, bool sentNotReceived, bool received);

// ---- release types and the company's settings ----------------------------------------------------

// The four release types, in the order they always print.
enum class ReleaseType { ConditionalFinal = 0, ConditionalProgress = 1, UnconditionalFinal = 2, UnconditionalProgress = 3 };
inline constexpr std::array<ReleaseType, 4> kReleaseOrder = {ReleaseType::ConditionalFinal, ReleaseType::ConditionalProgress,
                                                              ReleaseType::UnconditionalFinal, ReleaseType::UnconditionalProgress};
std::string releaseTypeName(ReleaseType t);  // "Conditional Final" ...

// The company's "Lien Waivers" settings record: per type a layout code (1 layout A, 2 layout B,
// 3 user-designed form, anything else nothing) and the designed form's file.
struct Settings {
  bool found = false;
  std::array<uint8_t, 4> codes{1, 1, 1, 1};
  std::array<std::string, 4> files;
  ReadStamp read;   // the record's row as read: a save is written over it
};
inline constexpr const char* kSettingsFamily = "Lien Waivers";
// Reads the settings record of the family "Lien Waivers" only (never a record of another family).
// With `create` a missing record is added with layout A for every type; `problem` gets a write
// failure. A record that cannot be read or made answers layout A for every type.
Settings readSettings(bool create, std::string* problem = nullptr);
// Writes the settings record (made when missing) with the layout code and designed-form file of
// each type, for a user who may keep lien waivers: "" or why not.  A code is 0 (not printed), 1, 2
// or 3; a designed form (3) names its file in the company's form folder, where it must lie.  The
// record is written over the row `s` was read from: settings saved at another station since are
// refused ("Record Changed By Another Station ...") and nothing is written.
std::string saveSettings(const Settings& s, std::string_view userId, const std::string& dataPath);

// ---- rights --------------------------------------------------------------------------------------

// Whether the user may keep lien waivers (make, change, delete, print marks); says why not.
bool mayKeepWaivers(std::string_view userId);

// ---- edits ---------------------------------------------------------------------------------------

// Writes one waiver as edited (check number, dates, amounts, comments) over the waiver as it was read
// (`read`): answers false with the reason in `problem` (no right, the waiver gone, another station's
// change since it was read).
bool saveWaiver(const APLienRecord& edited, std::string_view userId, std::string& problem, ReadStamp read);
// Adds a waiver typed in the form under the next record id, which `typed` gets: false with the reason
// in `problem` (no right, the write refused).
bool addWaiver(APLienRecord& typed, std::string_view userId, std::string& problem);
// One cell of the print list edited in place: 0 the amount, 1 the cutoff date, 2 the disputed amount,
// typed as the list shows it. Written at once; false with the reason in `problem` (not a number or
// date, no right, the waiver gone). `saved` gets the waiver as written.
bool editWaiverCell(uint32_t id, int cell, const std::string& typed, std::string_view userId, std::string& problem,
                    APLienRecord* saved = nullptr);
// The waiver of that id (`read` gets the row it was read from); nullopt when there is none.
std::optional<APLienRecord> fetchWaiver(uint32_t id, ReadStamp* read = nullptr);
// One waiver as the lists show it: its vendor's name, its job's name ("  Job Not Found" in the job
// text when the job is not on file) and its status.
struct WaiverRow {
  APLienRecord w;
  std::string vendorName, jobName, jobText, status;
};
// Every waiver on file, in the file's order.
std::vector<WaiverRow> waiverRows();
long waiverCount();

// ---- deleting ------------------------------------------------------------------------------------

struct DeleteRange {
  bool dates = false;
  char dateType = 'C';  // 'C' check date, 'U' cutoff date
  int32_t dateFrom = 0, dateTo = 0;
  bool vendors = false;
  uint32_t vendorFrom = 0, vendorTo = 0;
  bool jobs = false;
  std::string jobFrom, jobTo;
};
// The jobs a typed text finds when it is not a job id: every job whose id or name holds the text
// (upper case), as "id - name" lines in job-id order.
std::vector<std::string> jobsMatching(const std::string& typed);
// A typed job id shorter than the company's job ids, padded on the right with '0' to `length`.
std::string paddedJobId(const std::string& typed, size_t length);
using twkap::jobOnFile;
// Whether a waiver of an earlier run falls within the ranges (customer waivers never do).
bool inDeleteRange(const APLienRecord& w, const DeleteRange& r);
struct DeleteResult {
  bool done = false;      // false: nothing was deleted (no right, or a write failed and all was taken back)
  int deleted = 0;        // waivers really deleted
  int missing = 0;        // tagged ids without a waiver (deleted meanwhile by another user)
  std::vector<uint32_t> deletedIds;
  std::string problem;
};
// Deletes the tagged waivers (whatever their run), all in one unit of work.
DeleteResult deleteTagged(const std::vector<uint32_t>& ids, std::string_view userId);
// Deletes the vendor waivers of earlier runs within the ranges, all in one unit of work.
DeleteResult deleteRange(const DeleteRange& r, std::string_view userId);

// ---- a voided check ------------------------------------------------------------------------------

// Deletes the vendor's waivers of a voided check (inside the void's own unit of work): a release
// must not stand for a payment that was taken back. Answers the number deleted, -1 when a delete
// failed.
int takeBackWaivers(std::string_view checkNo, uint32_t vendorId);

// ---- waivers from earlier payments ---------------------------------------------------------------

struct PreviousPayment {
  uint32_t rowId = 0;
  uint32_t vendorId = 0;
  std::string vendorName;
  std::string checkNo;
  int32_t date = 0;
  int64_t amountCents = 0;
  std::string jobId, jobName, costCode, coPayee;
  int32_t cutoffDate = 0;
};
// The job payments dated from `since` up to (not including) `before` whose check has no waiver of
// that vendor yet (card payments always), in payment-record order.
std::vector<PreviousPayment> previousPayments(int32_t since, int32_t before);
// Makes a waiver of an earlier run from one payment; answers its id, 0 on failure (`problem`).
uint32_t createFromPayment(const PreviousPayment& p, std::string_view userId, std::string& problem);

// ---- values of a statutory release ---------------------------------------------------------------

// The three lines of an address: the city line is "City, ST  ZIP" (blank without a city); both
// address lines, then the city line; one address line, then the city line; else the city line.
std::array<std::string, 3> addressLines(const std::string& address1, const std::string& address2, const std::string& city,
                                        const std::string& state, const std::string& zip);
// The name of a state or province code ("CA" California, "ON" Ontario ...); the code itself when it
// is not in the table.
std::string stateName(std::string_view code);

// Everything one release prints of one waiver, built from its own records only.
struct ReleaseValues {
  uint32_t recordId = 0;
  std::string claimant;       // the vendor (the company on a customer waiver)
  std::string payee;          // the claimant, with " AND " and the co-payee on a joint check
  std::string payer;          // the company (the customer on a customer waiver): customer and maker of the check
  std::array<std::string, 3> payerLines;
  std::string jobId, jobName;
  std::array<std::string, 3> jobLines;
  std::string jobLocation;    // the job's name and address on one line
  std::string owner;          // the job's owner and address; blank when the job file holds none
  std::string checkNumber;
  int32_t checkDate = 0, cutoffDate = 0;
  int64_t amountCents = 0, disputedCents = 0;
  int64_t checkAmountCents = 0;  // the whole check, which may have paid other jobs of the vendor too
  bool currencyToken = false;  // the company shows its currency token on money (SYS:UseCurrencyToken)
};
// The values of the waiver `id` for a run filter (a vendor waiver prints only when its current-run
// mark equals `runFilter`; customer waivers always). Nullopt, with the reason in `why`, when the
// waiver, its vendor, its customer or its job cannot be read, or the filter leaves it out (`why`
// empty then): a release never prints another record's values.
std::optional<ReleaseValues> releaseValues(uint32_t id, int runFilter, std::string& why);
// The amount of the waiver's check: the payments of its vendor under its check number (and date),
// all jobs together; the waiver's own amount when no such payment is on file (a waiver typed by
// hand, a card payment, a customer's waiver).
int64_t checkAmountCents(const APLienRecord& w);

// Money as a release prints it: "$1,234.56", "-$12.00" (the sign always kept).
std::string releaseMoney(int64_t cents);

// ---- statutory texts -----------------------------------------------------------------------------

// One item of a statutory form as its data file gives it.
struct FormItem {
  enum Kind { Title, Notice, Heading, Text, Field } kind = Text;
  std::string text;   // the title, notice, heading or paragraph; a field's label
  std::string value;  // a field's value: a placeholder such as "{claimant}", or blank for a line to fill in
};
struct StatutoryForm {
  std::string source;  // the law the text follows, from the file's "source" line
  std::vector<FormItem> items;
};
// The form of a release type, read from its data file (kept beside this code, built into the
// program). Throws std::runtime_error naming the file when its text cannot be read.
const StatutoryForm& statutoryForm(ReleaseType t);
// A field's value for one waiver: the placeholder filled, blank when it names nothing known.
std::string fillValue(const std::string& placeholder, const ReleaseValues& v);
// A field of a release as it prints: its label and value. With the company's currency token a money
// field's value takes the currency editor's token picture, so the amount carries the "$" and the
// label gives up its own.
std::pair<std::string, std::string> fieldText(const FormItem& item, const ReleaseValues& v);

}  // namespace twkap::lien
