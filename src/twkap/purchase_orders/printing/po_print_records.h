// Purchase-order print records: what goes to paper, PDF or e-mail is printed from the current user's
// POPrint records, built here from POMaster with the vendor, ship-to and company lines laid out.
// One run builds one PO, a batch chosen by the printing limits, a blank form or a sample order; the
// batch numbers the orders from the running counter of the "Generate POs" record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rt/decimal.h"
#include "twkap/shared/files.h"

namespace twkap::po_print {

inline constexpr uint32_t kBlankPOID = 3333333333u;
inline constexpr uint32_t kSamplePOID = 2222222222u;
inline constexpr const char* kGenerateReport = "Generate POs";

// What a run prints, from the value the caller leaves in DecimalVariable.
enum class Mode { Sample, Blank, Batch, One };
Mode modeOf(const rt::Decimal& decimalVariable);

// One offered e-mail recipient of a PO.
struct Recipient {
  bool tagged = false;
  std::string name, address;
};

// The PO printing state of this thread: the printing limits' choices, the company block, the
// e-mail's subject and message, its recipients, and what the last run built.  One set per thread,
// so that two runs never share a counter, a subject or a recipient list.
struct PrintState {
  std::string printCondition;     // "U" unprinted only, "P" printed only, "All"
  std::string assignPONumber;     // "B" blank numbers, "A" every PO, "N" none
  bool setPrintedFlag = false;
  uint32_t poNumber = 0;          // the next number to assign, as the printing limits give it
  uint32_t poNumberRead = 0;      // the counter as the printing limits read it (a batch takes the
                                  // stored counter when the user kept it: another station may have
                                  // moved it on since)
  // The PO-number range of this station's batch as the printing limits were typed here (1: the
  // range from rangeFrom to rangeTo, 0: every PO): the run's own, never shared with another station.
  uint8_t rangeSelected = 0;
  std::string rangeFrom, rangeTo;
  std::string companyName, companyLines[4];
  std::string eSubject, signatureBlock;
  std::vector<Recipient> recipients;
  uint32_t emailVendorID = 0;
  // Set by the last run: the POs it printed (to be flagged once their output is done), the sample
  // order's lines (kept in memory, never written to the company's PO lines), and the PDF name.
  std::vector<uint32_t> toFlag;
  std::vector<PODetailRecord> sampleLines;
  std::string pdfFileName;
  int records = 0;                // print records the last run made
  bool told = false;              // the last run printed nothing and has said why
  // The blank-PO dialog's choice: 0 the company's next number (taken by the run, which advances the
  // counter under automatic numbering), 1 the number typed, 2 none; blankNumber: the number typed,
  // after the run the number printed.
  int blankChoice = 2;
  std::string blankNumber;
};
PrintState& state();

// The largest PO number the counter of the "Generate POs" record holds.
inline constexpr uint64_t kLargestPONumber = 4294967295ull;

// The company block of the forms: four lines from the company's address, city line and phone
// (when the company prints its phone on forms), compacted so that blank lines come last.
struct CompanyBlock {
  std::string name, lines[4];
};
CompanyBlock companyBlock(const SystemsRecord& s);

// Three address lines from two address lines and a city line: blank ones closed up, each cut to 40.
// `zipGap` is what stands between state and ZIP code.
void addressLines(const std::string& a1, const std::string& a2, const std::string& city,
                  const std::string& state, const std::string& zip, std::string out[3],
                  const char* zipGap = " ");

// A vendor name kept as "Last; First" printed as "First Last".
std::string printedVendorName(const std::string& name);

// The one "Generate POs" record of the company, made when missing; later copies are deleted.
POLimitsRecord generateRecord();
// The printing limits window opening: the "Generate POs" record with this station's range
// cleared (in the run's state; the company's record is not written, so that another station's
// range stays as its user typed it).
POLimitsRecord resetGenerateRange();
// Keeps the range as the window edited it for this station's batch (the run's state).
bool saveGenerateRange(const POLimitsRecord& edited);

// The POs a batch selects, in PO-number order (compared as text), by the range and print condition.
std::vector<uint32_t> batchSelection(const POLimitsRecord& limits, const std::string& printCondition);

// CREATEPOPRINT: builds the current user's print records for the mode in DecimalVariable.  The
// user's earlier records are deleted first; another user's records are never touched.  A batch
// numbers its POs and saves the counter in one unit of work.  Answers the records built.
int CREATEPOPRINT();

// The current user's print records of the last run, in the order they were added.
std::vector<POPrintRecord> userRecords();
// The lines a print record prints: the sample order's from memory, a blank form's none.
std::vector<PODetailRecord> linesFor(const POPrintRecord& p);

// Flags the POs of the last run as printed (when the run asked for it) once their output is done.
void flagPrinted();

// The PDF names of a run, in the data folder, made only of safe characters of the PO number and
// company name (never a folder, a drive or a path of their own).
std::string safeName(const std::string& text);
std::string poPdfName(const std::string& poNumber, const std::string& companyName);
std::string batchPdfName();

// The e-mail of a PO: subject and message.
std::string subjectFor(const std::string& poNumber, const std::string& companyName);
std::string signatureBlock(const std::string& userId);

// The recipients offered for a vendor: its own address (named after its contact person or itself),
// then each contact with an address; the first one tagged.  A placeholder row when none has one.
std::vector<Recipient> recipientsFor(uint32_t vendorId);
inline constexpr const char* kPlaceholderRecipient = "add recipient here ...";

// ---- the standard form's content -----------------------------------------------------------------

// One PO as the standard form prints it.
struct FormContent {
  std::string poNumberText;           // "NUMBER: ..."
  std::string vendorName, vendorLines[3], shipToLines[3];
  std::string vendorPhone, vendorFax;
  std::string jobName;                // beside PROJECT
  std::string catalogPrompt;          // "VENDOR CAT.#" or blank
  std::string unitPricePicture, quantityPicture;
  std::string totalLabels[3];
  rt::Decimal totalAmounts[3];
  rt::Decimal total;                  // TOTAL SUM OF
};
// The company's logo image for the form: of its one logo when it uses one everywhere ("UniversalLogo"),
// else of its PO logo ("POLogo"), the image without a caption; none when there is none.
std::optional<ImagesRecord> companyLogoImage(bool universal);
// `canada`: the company's GST/PST handling; `gstLabel` its GST abbreviation.
FormContent formContent(const POPrintRecord& p, const std::vector<PODetailRecord>& lines, bool canada,
                        const std::string& gstLabel, bool generic);
// The places after the decimal point in a value's plain text form, held to 2..5 for a picture.
int picturePlaces(double value);

}  // namespace twkap::po_print
