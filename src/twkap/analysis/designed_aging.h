// The user-designed posted invoice analysis: the fields its form offers to the designer (the
// vendor, its posted invoices, their lines and the job cost line of each), the rows it prints from
// and the aging figures bound beside them.
//
// A row is one line of one open posted invoice of a vendor (one row for an invoice without lines),
// in vendor and invoice order; the form's own filter and order choose and sort the rows.  The aging
// figures of an invoice are those of the standard aging report over every vendor, job and open pay
// status (the aging format's defaults) as of the run's day; they are given on the invoice's first
// row only (FirstLine = 1) and are zero on its other rows, so a form that sums them over its rows
// gets the standard aging's totals, and a form filtered on FirstLine prints one row per invoice.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "rt/evaluate.h"
#include "twkap/analysis/aging_rules.h"
#include "twkap/shared/files.h"

namespace twkap::analysis {

inline constexpr const char* kAgingFormReport = "PrintAPAgingFM";
inline constexpr const char* kAgingFormFile = "PostedInvoiceAnalysis.twkform";   // in the company's form folder
inline constexpr const char* kAgingFormPdf = "AP Posted Invoice Analysis.pdf";
inline constexpr const char* kAgingFormTitle = "AP Posted Invoice Analysis";

struct AgingFormField {
  std::string name;     // "APV:VendorName"
  std::string caption;  // "Vendor Name"
  std::string picture;  // "@s50"
  std::string group;    // "APVendor", "APInv", "APDetail", "JCCost" or "@Data"
};

// The offered fields, in the order the designer lists them.  The vendor's tax id is not offered.
const std::vector<AgingFormField>& agingFormFields();
// The caption of a field: its name split into words, with the fixed captions of some.
std::string agingFormCaption(const std::string& name);

// An invoice's aging figures, as the standard aging adds them up.
struct AgingFigures {
  Cents open[5] = {0, 0, 0, 0, 0};   // Current, 30, 60, 90, over 90 days
  Cents grossDue = 0, retention = 0, netDue = 0, discount = 0;
  void add(const AgingGroup& g);
  bool operator==(const AgingFigures&) const = default;
};

// One row: which records it shows (read again when the row is loaded) and its figures.
struct AgingFormRow {
  uint32_t vendorId = 0, invoiceId = 0, detailId = 0;   // detailId 0: the invoice has no lines
  bool first = false;                                    // the invoice's first row
  AgingFigures figures;                                  // zero unless `first`
};

struct AgingFormRows {
  std::vector<AgingFormRow> rows;
  std::map<uint32_t, AgingFigures> vendors;   // each vendor's totals
  AgingFigures totals;                        // the report's
  int32_t asOf = 0;
};
// The rows of a run as of `today`: every open posted invoice the aging's default format chooses.
AgingFormRows agingFormRows(int32_t today);

// The bound names of one row: the records of its vendor, invoice, line and job cost line, the
// company's name and the figures, each under its full name for the form's expressions.
class AgingFormData {
 public:
  AgingFormData();
  AgingFormData(const AgingFormData&) = delete;
  AgingFormData& operator=(const AgingFormData&) = delete;

  // Reads the row's records from the company's files (blank when not on file) and sets its figures.
  void load(const AgingFormRow& row, const AgingFormRows& all);
  const rt::Bindings& bindings() const { return bindings_; }

  APVendorRecord vendor;
  APInvRecord invoice;
  APDetailRecord line;
  JCCostRecord cost;
  std::string companyName;
  int32_t asOf = 0;
  long long firstLine = 0;
  rt::Decimal invoiceFigures[9], vendorFigures[9], reportFigures[9];

 private:
  rt::Bindings bindings_;
};

// The names of the nine figures after their prefix "Invoice", "Vendor" or "Report":
// Current, Days30, Days60, Days90, Over90, GrossDue, Retention, NetDue, Discount.
extern const char* const kAgingFigureNames[9];

}  // namespace twkap::analysis
