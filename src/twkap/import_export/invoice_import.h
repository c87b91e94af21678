// Invoice import: the saved import sources (rows of JCLimits of the family "AP Invoice Import"),
// their field layout strings, the reading and checking of a source's file into header and detail
// rows (the preview), and the writing of the rows that passed into an invoice batch.
//
// A preview is made from a copy of the source taken when it runs: the import writes what that
// preview read, under that source's settings, whatever is highlighted afterwards. The import is
// one unit of work: every invoice, line and payment row of the file, or nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rt/datetime.h"
#include "rt/decimal.h"
#include "twkap/import_export/file_reading.h"
#include "twkap/import_export/preview_rows.h"
#include "twkap/shared/jc_files.h"
#include "twkap/shared/prompts.h"

namespace twkap::import_export {

inline constexpr const char* kInvoiceFamily = "AP Invoice Import";
inline constexpr const char* kBuiltInSourceName = "*Invoices Exported from Tarnwick";
inline constexpr const char* kLockedSourceName = "Import from Tarnwick";

// ---- layout codes -------------------------------------------------------------------------------

struct LayoutItem {
  char code = '0';
  int width = 0;  // 0..99
};
struct LayoutParts {
  std::vector<LayoutItem> header, detail;
};
// Reads a layout string: items of a code and two digits, the header part, "###", the detail part.
LayoutParts walkLayout(std::string_view layout);
// Writes one; widths are held within 0..99 and codes outside the tables become '0' (Unused).
std::string writeLayout(const std::vector<LayoutItem>& header, const std::vector<LayoutItem>& detail);
// The most items a layout string of 500 characters holds (the "###" counts as one).
inline constexpr std::size_t kMaxLayoutItems = 166;

// The names of the codes; a code outside the table reads as "Unused".
std::string headerFieldName(char code);
std::string detailFieldName(char code);
// The code of a name; '0' (Unused) for a name that has none ("Not Used").
char headerFieldCode(std::string_view name);
char detailFieldCode(std::string_view name);
// The names the item dialogs offer for a file type (0, 1, 2) in the suite mode.
std::vector<std::string> headerNamesOffered(int fileType, bool generic);
std::vector<std::string> detailNamesOffered(int fileType, bool generic);

// ---- sources ------------------------------------------------------------------------------------

// "*Invoices from " and the product name, cut to the 40 characters of the source name.
std::string builtInGenericName();
bool isBuiltInSource(std::string_view title);
// The built-in source's layout for the suite mode.
std::string builtInLayout(bool generic);
// Inserts the built-in source when neither of its names is on file; false (with the message in
// `problem`) when the insert failed.
bool ensureBuiltInSource(std::string& problem);
// Writes a source from its form: a new one (`isNew`) under the next id, which `source` gets; a changed
// one over the row the form read (`row`, `revision`), refused with "Record Changed" when another user
// saved it since. A source other than the built-in one named as the built-in one (either of its
// names) is refused with a message naming it. The store reports a failure; false then, and nothing
// is written.
bool saveInvoiceSource(JCLimitsRecord& source, bool isNew, int64_t row, int64_t revision);
// The header file a source reads, chosen again from the import window; "" or why it was not saved.
std::string setInvoiceSourceFile(uint32_t limitId, const std::string& path);
// Deletes the source of that id (the window refuses the built-in one first); false when the store
// refused (and reported it). A source already gone is no failure.
bool deleteInvoiceSource(uint32_t limitId);

struct InvoiceSource {
  uint32_t limitId = 0;
  std::string title;
  char format = 'C';        // 'C', 'T', 'F'
  int fileType = 0;         // 0 two files, 1 one file of H and D lines, 2 one record per line
  bool onePerRow = false;   // file type 2: 1 "One Invoice per Row", 0 "One Invoice per Vendor"
  bool headerHeading = false, detailHeading = false;
  std::string dateFormat = "MM/DD/YYYY";
  std::string headerFile, detailFile;
  std::string layout;
};
InvoiceSource sourceOf(const JCLimitsRecord& row);
std::vector<InvoiceSource> invoiceSources();   // in name order

// ---- preview ------------------------------------------------------------------------------------

struct HeaderRow {
  uint32_t line = 0;
  uint32_t key = 0;          // the file's invoice key (I), or the header line's sequence number
  uint32_t vendorId = 0;
  std::string type = "T", invoiceNo, description, jobId, costCode, purchaseOrder, recordType;
  std::string checkNo, checkingAccount, equipmentId, costCategory, glAccount;
  rt::Date invoiceDate = 0, dueDate = 0, paidDate = 0, discountExpires = 0;
  rt::Decimal quantity, tax, discount, retention, total, unitCost;
  bool refused = false;
  std::string cardAccount;   // the card account a "Card" payment takes
  std::vector<std::string> shown;   // the texts of the preview's columns, one per header item
};
struct DetailRow {
  uint32_t line = 0;
  uint32_t key = 0;
  rt::Decimal quantity, unitCost, amount;
  std::string jobId, costCode, equipmentId, costCategory, account, description, recordType;
  bool refused = false;
};
// A row's fields as the preview keeps them (its line and refusal are kept beside them).
void encode(const HeaderRow& r, RowWriter& out);
void decode(RowReader& in, HeaderRow& r);
void encode(const DetailRow& r, RowWriter& out);
void decode(RowReader& in, DetailRow& r);

struct ImportError {
  uint32_t line = 0;       // 0: the file as a whole, or a total
  std::string text;
  bool refused = true;     // false: a warning, the row is kept
};

struct Preview {
  InvoiceSource source;    // the source as it was when the preview ran
  uint16_t batchId = 0;
  // read back a row at a time (`headers[i]`, or in order): the rows are kept encoded, mostly on a
  // temporary file, so that a preview of any size holds little memory
  PreviewRows<HeaderRow> headers;
  PreviewRows<DetailRow> details;
  std::vector<ImportError> errors;
  bool blocked = false;    // a file could not be read at all: nothing can be imported
  bool anyRefused() const;
  std::size_t goodHeaders() const;
};

// Reads the source's file(s) and checks every row against the company's files. `progress`, when
// given, is told the percent of the files' bytes read and checked each time it grows.
Preview previewInvoices(const InvoiceSource& source, uint16_t batchId, const std::function<void(int percent)>& progress = {});

struct ImportOutcome {
  bool written = false;
  int invoices = 0, lines = 0, payments = 0;
  std::string problem;     // why nothing was written
};
// Writes the rows that passed as invoices of the preview's batch, in one unit of work. With refused
// rows in the preview nothing is written unless `goodRowsOnly` (the user chose to import the good
// rows). A blocked preview writes nothing.
ImportOutcome importInvoices(Prompts& prompts, const Preview& preview, bool goodRowsOnly);

// ---- export -------------------------------------------------------------------------------------

struct ExportOutcome {
  bool written = false;
  int invoices = 0, lines = 0, skippedPrepaid = 0;
  std::string problem;
};
// Writes the batch's invoices in the built-in source's layout: one H line per invoice, a D line per
// line, every text quoted with its quotes doubled. Invoices prepaid by check are skipped and
// counted; card-paid invoices are written with their payment (paid date, "Card", card account).
ExportOutcome exportInvoices(uint16_t batchId, const std::string& path);
// One H or D line as the export writes it (the tests build expected lines with it).
std::string exportDate(rt::Date d);

}  // namespace twkap::import_export
