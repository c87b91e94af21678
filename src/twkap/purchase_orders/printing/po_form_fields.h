// The fields a user-designed purchase order form offers to its designer and reads when it prints:
// the PO's print record, its vendor, its default job and one of its lines, and the company block
// of the run, each bound under its full name for the form's expressions.  Tax ids and the job's
// bank and loan fields are not offered: a PO goes to the supplier.
#pragma once

#include <string>
#include <vector>

#include "rt/evaluate.h"
#include "twkap/shared/files.h"

namespace twkap::po_print {

inline constexpr const char* kPOFormReport = "PrintPurchaseOrder";
inline constexpr const char* kDefaultPOForm = "PurchaseOrder.twkform";   // when the company names none

struct POFormField {
  std::string name;     // "POP:PONumber"
  std::string caption;  // "PON umber"
  std::string picture;  // "@s20"
  std::string group;    // "POPrint", "APVendor", "JCHeader", "PODetail" or "Others"
};

// The offered fields, in the order the designer lists them.
const std::vector<POFormField>& poFormFields();
// The caption of a field: its name split into words, with the fixed captions of some.
std::string poFormCaption(const std::string& name);
// Whether a name is kept from the forms (tax ids, bank and loan fields).
bool poFormWithheld(const std::string& name);

// One row of the form's data: a print record of this run with its vendor, default job and one
// line (blank for a PO without lines), and the company block.
class POFormData {
 public:
  POFormData();
  POFormData(const POFormData&) = delete;
  POFormData& operator=(const POFormData&) = delete;

  // The print record and one of its lines; the vendor and job are read from the company's files
  // (blank when not on file).  The company block and the user come from the run.
  void load(const POPrintRecord& print, const PODetailRecord& line);
  const rt::Bindings& bindings() const { return bindings_; }

  POPrintRecord print;
  APVendorRecord vendor;
  JCHeaderRecord job;
  PODetailRecord line;
  std::string company[5];          // CompanyName, CompanyLine1 .. CompanyLine4
  rt::Decimal preTaxAmount, taxAmount;
  std::string taxAmountLabel, preTaxAmountLabel, userId;

 private:
  rt::Bindings bindings_;
};

// The rows of a run: each of the current user's print records, once per line (once when it has
// none).  Another user's print records are never read, whatever a form's filter says.
struct POFormRow {
  size_t record = 0;
  PODetailRecord line;
};
std::vector<POFormRow> poFormRows(const std::vector<POPrintRecord>& records);

// ---- the designed PO listing -----------------------------------------------------------------------

inline constexpr const char* kPOListFormReport = "PrintPOListFM";
inline constexpr const char* kDefaultPOListForm = "PurchaseOrderListing.twkform";

// The fields a designed PO listing offers: every PO with its lines, default job and vendor, and
// the company's name.  The vendor's tax id and payment totals and the job's bank, loan and tax id
// are not offered.
const std::vector<POFormField>& poListFields();

class POListData {
 public:
  POListData();
  POListData(const POListData&) = delete;
  POListData& operator=(const POListData&) = delete;
  // A PO and one of its lines; its vendor and job read from the company's files.
  void load(const POMasterRecord& po, const PODetailRecord& line);
  const rt::Bindings& bindings() const { return bindings_; }

  POMasterRecord master;
  PODetailRecord line;
  JCHeaderRecord job;
  APVendorRecord vendor;
  std::string companyName;

 private:
  rt::Bindings bindings_;
};

// Every PO of the company in file order, once per line (once when it has none).
struct POListRow {
  POMasterRecord po;
  PODetailRecord line;
};
std::vector<POListRow> poListRows();

}  // namespace twkap::po_print
