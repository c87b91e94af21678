// The vendor lists and labels: the "Vendor List" saved formats of APLimits (their defaults, lock and
// every write, through the saved-format family), the job vendor list, the one selection of vendors
// that every list and every label stock prints, the description lines of a format, the vendor
// filter expression, the column order of the lists and the label stocks read from their page files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rt/datetime.h"
#include "twkap/shared/ap_files.h"
#include "twkap/shared/saved_formats.h"

namespace twkap::vendor_lists {

inline constexpr const char* kFamily = "Vendor List";
inline constexpr const char* kCaption = "A/P Vendor Listing";
extern const saved_formats::Family kVendorListFormats;

// ---- saved formats -----------------------------------------------------------------------------

// The picked vendors ("VendorID") and the user-defined tests ("APVendorUD", "n=text") of a format.
struct FormatLists {
  std::vector<uint32_t> vendors;
  std::vector<std::string> tests;
  bool operator==(const FormatLists&) const = default;
};
FormatLists readFormatLists(uint32_t limitId);

void primeFormat(APLimitsRecord& f);       // a new format: name list by number, both types, current owner
void loadDefaults(APLimitsRecord& f);      // id and title kept, the rest as a new format's
void fixFormat(APLimitsRecord& f);         // blank owner, order, type and orientation put right
bool lockedAgainstMe(const APLimitsRecord& f);
// Writes a format (id 0: numbered inside the same unit of work) with its lists when given.  Refused
// with the lock's text when stored locked by another user.
bool saveFormat(APLimitsRecord& f, const FormatLists* lists, std::string& error);
bool deleteFormat(uint32_t limitId, std::string& error);
uint32_t copyFormat(uint32_t limitId, std::string& error);   // 0 with `error` when nothing was written
// The stored format of that id; false when there is none of the family.
bool fetchFormat(uint32_t limitId, APLimitsRecord& f);

// ---- what a format selects ---------------------------------------------------------------------

enum Coverage { WorkersComp = 0, GeneralLiability, ExcessLiability, AutoInsurance };
struct InsuranceWindow {
  bool expired = false, next = false, nonCompliant = false;
  long long days = 0;
};
InsuranceWindow insuranceWindow(const APLimitsRecord& f, Coverage c);
bool anyInsuranceCondition(const APLimitsRecord& f);
// Whether the vendor meets at least one of the format's insurance conditions (true when it asks
// none).  An expiry window of D days runs from today to today + D, or from today + D to today when
// D is negative; with both boxes it takes in every expired coverage as well.
bool meetsInsurance(const APLimitsRecord& f, const APVendorRecord& v, rt::Date today);

// The vendors of a job: the subcontract vendors of its cost lines, then the vendors of its posted
// invoices, each once.
std::vector<uint32_t> jobVendors(const std::string& job);
// The module's job vendor list, rebuilt before every print (emptied when the format has no job).
std::vector<uint32_t>& JobVendorList();
void rebuildJobVendorList(const APLimitsRecord& f);

// Which extra tests a report adds.
struct SelectionRules {
  bool skipBlankIdOrName = false;   // the name list leaves out vendors without a number or a name
};
// The vendors the format selects, in reading order (vendor number or vendor name key), the one
// selection of every list and label stock.  `readError`, when given, is left with the file error's
// text when the vendor file could not be read to its end, else empty.
std::vector<APVendorRecord> selectVendors(const APLimitsRecord& f, const std::vector<uint32_t>& jobList,
                                          SelectionRules rules, rt::Date today, std::string* readError = nullptr);

// ---- description lines and filter --------------------------------------------------------------

// The format's description lines, in order (the reports print the first twelve in their footer).
std::vector<std::string> describe(const APLimitsRecord& f, const FormatLists& lists, const std::vector<std::string>& captions);
// The captions of the vendor's user-defined fields 1 to 15 (blank when not set up).
std::vector<std::string> vendorFieldCaptions();

// The vendor filter left in ReportFilter for a caller of the list: an expression over the bound
// names of the vendor (APV:) and of the format (APL:) only, never over text copied from the format,
// so a name such as O'Neil cannot change what it means.  Empty when the format selects everything.
std::string vendorFilterExpression(const APLimitsRecord& f);
// Evaluates that expression for a vendor and a format (the bindings of APV: and APL:).
bool filterAccepts(const std::string& expression, const APLimitsRecord& f, const APVendorRecord& v);

// ---- layouts -----------------------------------------------------------------------------------

// Items 0..n-1 laid down the columns of each page, the left column first and as even as possible
// (the short-page rule); full pages of rowsPerPage rows first.  Each page is its rows, each row the
// items it prints from left to right.
using Rows = std::vector<std::vector<int>>;
std::vector<Rows> columnPages(int n, int columns, int rowsPerPage);

// The name turn-around of the labels: "Smith;John" prints as "John Smith".
std::string turnedName(const std::string& name);
// The city line of a label: "Denver, CO  80202".
std::string labelCityLine(const std::string& city, const std::string& state, const std::string& zip);
// The three address lines of an address-list block.
std::vector<std::string> addressLines(const std::string& a1, const std::string& a2, const std::string& city,
                                      const std::string& state, const std::string& zip);

// A label stock as its page file describes it (thousandths of an inch).
struct LabelLine {
  std::string name;      // what it prints ("Name", "Address", "Address2", "CityStateZip", "Phone" ...)
  int x = 0, y = 0, width = 0, height = 155;
  int chars = 0;         // at most this many characters show
  bool bold = false, right = false;
};
struct LabelStock {
  std::string code;      // "5160"
  std::string procedure; // "Avery5160"
  int sheetWidth = 8500, sheetHeight = 11000;
  int left = 0, top = 0;              // the first label's top-left corner on the sheet
  int labelWidth = 0, labelHeight = 0;
  int across = 1, down = 1;
  int pitchX = 0, pitchY = 0;         // from one label to the next
  std::vector<LabelLine> lines;       // placed within a label
  int perSheet() const { return across * down; }
};
// The stock of that code ("5160", "5161", "5366", "5385"); null for any other.
const LabelStock* labelStock(const std::string& code);

// ---- the detail list ---------------------------------------------------------------------------

struct PaidYear {
  int year = 0;
  rt::Decimal amount;
};
// The ten most recent years of the vendor's 1099 history, highest first.
std::vector<PaidYear> paidByYear(uint32_t vendorId);

}  // namespace twkap::vendor_lists
