// Purchase-order import and export: the import sources kept in the JCLimits file ("PO Import"),
// their field layout strings, reading a source's file into purchase orders and lines with every
// finding listed, writing the purchase orders in one unit of work through the PO rules (so that
// committed costs and totals stay in step), and the export file that the built-in source reads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rt/decimal.h"
#include "twkap/shared/files.h"

namespace twkap::po_import {

inline constexpr const char* kFamily = "PO Import";
inline constexpr const char* kBuiltInTitle = "*Purchase Orders Exported from Tarnwick";
inline constexpr const char* kBuiltInPrefix = "*Purchase Orders Exported from ";
inline constexpr const char* kOtherBuiltInTitle = "*Purchase Orders Exported from Morvane";
inline constexpr const char* kReservedName = "Import from Tarnwick";
inline constexpr const char* kBuiltInLayout =
    "R100VI00PB00PD00PN00D100D200D300D400PT00TR00TA00PA00SN00S100S200SY00SS00SZ00SO00VA00SI00FO00TM00####"
    "R200TF00TX00II00DE00QO00UP00UN00AM00DT00AC00JB00CC00EQ00CT00D100D200D300";
inline constexpr int kMaxLayoutItems = 125;   // 500 characters of four each, the separator included
inline constexpr const char* kDateFormats[] = {"MM/DD/YY",   "MM-DD-YY",   "MMDDYY",   "MM/DD/YYYY", "MM-DD-YYYY", "MMDDYYYY",
                                               "DD/MM/YY",   "DD-MM-YY",   "DDMMYY",   "DD/MM/YYYY", "DD-MM-YYYY", "DDMMYYYY"};

// ---- field layouts ----------------------------------------------------------------------------

struct LayoutItem {
  std::string code;   // two characters, case counts
  int width = 0;      // fixed-position width
};
struct Layout {
  std::vector<LayoutItem> header, detail;
};
// Entries of four characters from the start; "####" ends the header part; a trailing piece shorter
// than four characters is ignored.
Layout parseLayout(std::string_view layout);
// The string of a layout: header entries, "####", detail entries.  Empty after `refusal` is set:
// a width above 99, or more entries than the 500 characters hold.
std::string writeLayout(const Layout& layout, std::string& refusal);

// The name a code has in its part ("Unused" for "00" and codes in no table), and back ("00" for
// "Unused" and names in no table).
std::string headerFieldName(std::string_view code);
std::string detailFieldName(std::string_view code);
std::string headerCode(std::string_view name);
std::string detailCode(std::string_view name);
// The names the item dialogs offer, in order, for a file type (0 two files, 1 one file, 2 one
// record per line), the detail-only mode and the mode without job cost.
std::vector<std::string> headerNamesOffered(int fileType, bool detailOnly, bool generic);
std::vector<std::string> detailNamesOffered(int fileType, bool generic);

// ---- sources ----------------------------------------------------------------------------------

// The built-in source's title in this suite mode (cut to the 40 characters a title holds).
std::string builtInTitle();
bool isBuiltIn(const JCLimitsRecord& source);
// The sources of the family, in name order, those of the detail-only mode or the others.
std::vector<JCLimitsRecord> sources(bool detailOnly);
bool readSource(uint32_t limitId, JCLimitsRecord& out);
// Creates the built-in source when no source of the family has its title.  True when it exists.
bool ensureBuiltInSource();
// What a new source starts with.
JCLimitsRecord newSource(bool detailOnly);
// Saving a source from its form: refused with a message (nothing written) for the reserved name on
// a new source, a one-file source whose first header field is not the record type, or a layout
// string that does not hold its entries.  True when stored.
struct SourceRefusal {
  std::string text, title, field;
};
SourceRefusal checkSource(const JCLimitsRecord& source, const Layout& layout, bool isNew);
// `asRead`: the source as the form read it; a change is refused with "Record Changed" when another
// user has saved the source since.
bool saveSource(JCLimitsRecord& source, bool isNew, const JCLimitsRecord* asRead = nullptr);
// Deleting a source; the built-in source is refused with its message.
bool deleteSource(const JCLimitsRecord& source);
bool deleteRefused(const JCLimitsRecord& source);

// ---- reading ----------------------------------------------------------------------------------

// One purchase order read (a header row), with its one line for a one-record-per-line source or a
// line for the detail import.
struct HeaderRow {
  long line = 0;                 // in the file, from 1
  uint32_t fileId = 0;           // the file's own PO id, or the running number of a one-file source
  POMasterRecord head;
  std::string externalVendor;
  double taxRateRead = 0;
  bool hasLine = false;          // one-record-per-line and detail-import rows
  PODetailRecord item;           // that line
  std::vector<std::string> reasons;   // why the row is refused (none: accepted)
  rt::Decimal detailTotal;
  int detailCount = 0;
  bool refused() const { return !reasons.empty(); }
};
struct DetailRow {
  long line = 0;
  uint32_t fileId = 0;           // the header it belongs to
  std::string poNumber;          // when the file ties lines by PO number
  PODetailRecord rec;
  std::vector<std::string> reasons;
  bool refused() const { return !reasons.empty(); }
};
// One finding of the error list: the line it was found on (0: found after reading) and its text.
struct Finding {
  long line = 0;
  std::string text;
};
struct ReadResult {
  JCLimitsRecord source;        // the source as it was read with: Import follows it
  bool detailOnly = false;
  uint32_t target = 0;          // the PO the lines of the detail import go to
  std::vector<HeaderRow> headers;
  std::vector<DetailRow> details;
  std::vector<Finding> findings;
  bool stopped = false;         // the file could not be read at all
  // Rows that would be written: headers not refused and not holding a refused line.
  int acceptedCount() const;
};

// Where a source's file is: a name without a folder is in the company's data folder.
std::string sourceFilePath(const std::string& name);

// Reads the source's file(s): whole purchase orders, or (a detail-only source) the lines of the
// purchase order `target` as its form holds it (its default job, taxable flag and dates).
ReadResult readSourceFiles(const JCLimitsRecord& source, const POMasterRecord* target = nullptr);
// The lines a detail import accepted, in file order, for the PO form to keep with its own lines.
std::vector<PODetailRecord> acceptedLines(const ReadResult& read);

// ---- writing ----------------------------------------------------------------------------------

// Writes the accepted purchase orders in one unit of work: every PO through the PO rules (committed
// costs posted, totals from the lines), the preparers added to their drop list, the number counter
// for rows without a PO number.  All or nothing; false after a message.  `written` gets the new
// POIDs.  (The lines of a detail import go to the PO form instead, which saves them with the PO.)
bool importRows(const ReadResult& read, std::vector<uint32_t>* written = nullptr);

// ---- export -----------------------------------------------------------------------------------

// The lines of the export file for these POs: a header line and one line per PO line, each
// written by RFC 4180 rules (quotes doubled, texts with commas, quotes or line breaks quoted).
struct ExportResult {
  bool ok = false;
  int reconciled = 0;              // POs at least partly reconciled, exported as fully open
  std::vector<uint32_t> missing;   // tagged POs no longer on file (not written)
  std::string error;
};
ExportResult exportPOs(const std::vector<uint32_t>& poids, const std::string& path);
// The closing message of an export of `reconciled` reconciled POs ("" for none), with its title.
std::pair<std::string, std::string> reconciledMessage(int reconciled);

}  // namespace twkap::po_import
