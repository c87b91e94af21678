#pragma once
// 1099 reporting: the vendor's 1099 settings and yearly history, the "1099 Limits" options record,
// the boxes a form reports for a vendor and year, the state the 1099 procedures share, and the
// rebuild of every vendor's yearly amounts from the posted payments.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "db/file.h"
#include "rt/decimal.h"
#include "twkap/shared/files.h"
#include "twkap/shared/record_work.h"

namespace twkap::form1099 {

// APV:Print1099
enum class Form : uint8_t { None = 0, Misc = 1, Int = 2, Nec = 3 };
inline constexpr uint8_t kHandAllocated = 99;   // APV:Print1099Box: the stored boxes are reported as they are
inline constexpr const char* kOptionsFamily = "1099 Limits";
inline constexpr const char* kOptionsTitle = "Limit for Printing 1099s";

// The state the 1099 procedures share (one for the module).
struct Shared1099 {
  int16_t Year = 0;                       // MOD:Year, the tax year chosen in the options window
  rt::Decimal NecTotal, MiscTotal, IntTotal;
  rt::Decimal NecWithheld, MiscWithheld, IntWithheld;   // box 4 of the forms printed, for the 1096
  int NecCount = 0, MiscCount = 0, IntCount = 0;
  std::string NecPrinted, MiscPrinted, IntPrinted;   // "X" marks the 1096 type box
  rt::Decimal Total1099;
  int Count1099 = 0;
  std::string Form1096Set;                // "NMI", "MI", "MN", "IN", "N", "M" or "I"
  uint8_t AlignmentPrint = 0;
  int16_t RecalcYear = 0;                 // the year the "Recalculate Balances" dialog asked
  uint8_t RecalcProceed = 0;              // 1: that dialog was left with "&Proceed"
  // the electronic filing dialog's entries; they last while the module is loaded
  int TaxYear = 0;
  std::string TransmitterCode, ContactName, ContactEmail, TargetFilename, TargetFolder;
  uint8_t TestFile = 0;                   // 1: the file is a test file ("T" in the T record)
};
Shared1099& MOD();

// The year the options window proposes: last year in January and February, else this year.
int defaultTaxYear(int32_t today);
std::string formName(uint8_t print1099);   // "MISC", "INT", "NEC", "None"

// The amounts a form reports for one vendor and year, by box (index 1..14; 0 unused): with one box
// chosen, the vendor's whole amount in that box, the boxes that are no part of the payments (keptBox)
// as stored and 0 in every other box; allocated by hand, the boxes as stored. The state fields and
// texts as stored.
struct Reported {
  std::array<rt::Decimal, 15> box{};
  bool placed = false;        // the whole amount found a box of the form (or hand allocation)
  bool directSales = false;   // the MISC direct-sales check mark (box 7 from 2020, box 9 before)
  std::string foreignCountry; // 1099-INT box 7
};
// Which boxes of `form` for `year` take an amount (and may be chosen for the year's amount).
bool formPlacesBox(Form form, int year, int box);
// Those boxes, in order.
std::vector<int> amountBoxes(Form form, int year);
// Boxes that keep their stored amount when one box takes the year's whole amount: what is not a part
// of the payments (the withholding of every form; the 1099-INT's penalty, investment expenses,
// foreign tax, market discount and bond premium; the 1099-NEC's excess golden parachute, a part of
// its box 1).
bool keptBox(Form form, int year, int box);
Reported reportedBoxes(const APVendorRecord& v, const APHistRecord& h, int year);
// A stored box amount (1..14).
rt::Decimal allocatedBox(const APHistRecord& h, int box);
// For a 1099-MISC or 1099-INT vendor allocated by hand (box 99): the year's amount less what the boxes
// of the form hold (the boxes the preview adds up), when they do not add up; nullopt when they do or
// the vendor is not allocated by hand.
std::optional<rt::Decimal> handAllocationGap(const APVendorRecord& v, const APHistRecord& h, int year);
// "" or why the vendor's hand allocation cannot be printed or filed: the vendor, what the boxes hold,
// the difference and where to allocate again.
std::string allocationProblem(const APVendorRecord& v, const APHistRecord& h, int year);
// The same without the vendor's name in front.
std::string allocationReason(const APVendorRecord& v, const APHistRecord& h, int year);
// The sum the form adds to its 1096's total amount reported: the boxes of the form that take money but
// the withholding (box 4, a 1096 box of its own); of the 1099-INT the interest only (not the penalty,
// the investment expenses and the foreign tax of boxes 2, 5 and 6).
rt::Decimal formTotal(Form form, int year, const Reported& r);
bool inFormTotal(Form form, int year, int box);

// The tax id shown where the whole number is not needed: the last four digits only, kept in the
// shape it was typed in ("XX-XXX1234", "XXX-XX-1234").
std::string maskTin(const std::string& tin);

// ---- the options record --------------------------------------------------------------------------

// Fetches the "1099 Limits" record into `rec`, creating it with its defaults when there is none.
// Answers "" or the failure.
std::string fetchOptions(APLimitsRecord& rec, int64_t* row = nullptr, int64_t* revision = nullptr);
// Writes the options over the record as the window read it (`read`: its row then; the new row's
// afterwards), and the 1099 minimum into Systems when the user changed it from `minimumRead`.  The
// options saved, or the minimum changed, at another station since they were read are refused
// ("Record Changed By Another Station ...") and nothing is written.  Answers "" or the failure.
std::string saveOptions(const APLimitsRecord& rec, ReadStamp& read, const rt::Decimal& minimum, const rt::Decimal& minimumRead);
rt::Decimal companyMinimum();
// Whether the company shows its currency token on money entries and forms (SYS:UseCurrencyToken).
bool companyUsesCurrencyToken();

// ---- history ---------------------------------------------------------------------------------------

struct HistRow {
  APHistRecord hist;
  APVendorRecord vendor;
};
// The list of the options window: every vendor with a 1099 type and a row for `year`, by name.
std::vector<HistRow> historyOfYear(int year);
std::optional<APHistRecord> historyOf(uint32_t vendorId, int year);
// Reads the history row into the buffer (cleared first) with its row, for the 1099 history form
// that edits it; false when it is not on file.
bool placeHistory(db::Buffer<APHistRecord>& buffer, uint32_t recordId);

// The change note of the 1099 history form ("" when nothing of the four values changed): one line per
// change (amount of `year`, federal id, 1099 type, box) under the vendor change notes' heading line.
struct HistoryKept {
  rt::Decimal amount;
  uint8_t type = 0, box = 0;
  std::string federalId;
};
std::string historyNoteText(const HistoryKept& before, const HistoryKept& after, int year);
// Saves the 1099 history form in one unit of work: the vendor's 1099 type, box and federal id, as
// `vendor` holds them, over the vendor as the form read it (its row in `vendor`, the new row's
// afterwards), the APHist row (inserted or updated over the row as read; a second row for a vendor
// and year is refused), and, when `note` is not empty, the vendor's change note.  A vendor or row
// another station saved since the form read it is refused ("Record Changed By Another Station ...").
// Needs the right to change vendors.  Answers "" or why nothing was saved.
std::string saveHistoryForm(db::Buffer<APHistRecord>& hist, db::Buffer<APVendorRecord>& vendor, bool insert,
                            const std::string& note, std::string_view userId);
// Writes the boxes of one APHist row as an on-screen 1099 form changed them, in one unit of work (a row
// changed by another user meanwhile is refused). Needs the right to change vendors. Answers "" or why
// nothing was saved.
std::string saveHistoryBoxes(db::Buffer<APHistRecord>& hist, std::string_view userId);

// ---- balance recalculation ---------------------------------------------------------------------

struct BalanceRecalc {
  bool done = false;
  std::string problem;       // why it stopped ("" when done)
  int vendors = 0;           // vendors rebuilt
};
// Rebuilds every vendor's APHist rows from its posted payments (amount paid plus retention paid, by
// the calendar year of the payment), keeping box amounts entered by hand, and sets each vendor's
// paid this year and last year for `today`.  Needs the current user's right to change vendors.
// `progress` is told after each vendor (done, of).
BalanceRecalc recalculateBalances(int32_t today, const std::function<void(int, int)>& progress = {});

// ---- paper forms -----------------------------------------------------------------------------------

// The tagged vendors of a form type that get a form for the year (a row for the year at or above the
// 1099 minimum; a tagged id no longer on file is left out), by vendor id ('N') or by name.
struct Queued {
  uint32_t vendorId = 0;
  std::string name;
};
std::vector<Queued> formQueue(Form form, int year, const std::vector<uint32_t>& tagged, const std::string& order);

// Why tagged vendors of the forms to print cannot be printed: each hand allocation that no longer adds
// up to the year's amount (a vendor with a form for the year, by allocationProblem), in tag order.
std::vector<std::string> allocationProblems(const std::vector<uint32_t>& tagged, int year, const std::vector<Form>& forms);

// What one printed form shows.
struct PrintedForm {
  std::string payerName, payerOne, payerTwo, payerThree, payerPhone, payerTin;
  std::string name, dba, address1, address2, cityLine, recipientOne, recipientTwo, recipientTin, account;
  std::string stateLine;           // payer's state "/" state tax id, or either alone
  std::string state, stateId;      // the same apart (the 1099-INT's boxes 13 and 14)
  int year = 0;
  Reported boxes;
  rt::Decimal box16a, box16b, box18a, box18b;
  std::string box17a, box17b;
  rt::Decimal total;               // what the form adds to its 1096 total
};
// The form of a queued vendor (nullopt when its row is gone or fell below the minimum meanwhile);
// an alignment sample when vendorId is 0.
std::optional<PrintedForm> printedForm(Form form, uint32_t vendorId, int year, const APLimitsRecord& options);
// "Smith;John" -> "John Smith"
std::string reversedName(const std::string& name);
// Pages of pre-printed forms at two forms a page.
int preprintedPages(int forms);

}  // namespace twkap::form1099
