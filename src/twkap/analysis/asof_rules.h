// The open as-of listing: the posted invoices of the vendors, jobs, payables accounts and invoice
// types of one saved format of the family "Open As Of" that were still open at the end of a fiscal
// period (the cut-off), with what was owed on them then.  Invoices posted after the cut-off are
// left out, and payments and retention releases posted after it are not counted.
#pragma once

#include <functional>

#include <cstdint>
#include <string>
#include <vector>

#include "twkap/analysis/aging_rules.h"
#include "twkap/shared/saved_formats.h"

namespace twkap::analysis {

inline constexpr const char* kAsOfFamily = "Open As Of";
inline constexpr const char* kAsOfCaption = "A/P Open As Of Invoice Analysis";
extern const saved_formats::Family kAsOfFormats;

// The company's current fiscal period: the period whose dates hold `today`, else the last one begun
// (0 when the company has no period).
int currentFiscalPeriod(int32_t today);

// The cut-off period's name: its description, marked " (LOCKED)" or " (CLOSED)", at most 20
// characters; blank when the period is not on file.
std::string cutOffName(long long period);

// A new as-of format: its defaults (the cut-off is the company's current fiscal period).
void primeAsOfFormat(APLimitsRecord& f);
void loadAsOfDefaults(APLimitsRecord& f);

// One invoice open at the cut-off.
struct OpenItem {
  uint32_t invoiceId = 0, vendorId = 0;
  std::string vendorName, phone, sortName;
  int32_t invoiceDate = 0, dueDate = 0;
  std::string invoiceNo, job, type;
  uint16_t period = 0;
  Cents amountOpen = 0, retentionOpen = 0;
  Cents gross() const { return amountOpen + retentionOpen; }
};

struct OpenAsOf {
  int cutOff = 0;          // the period
  std::string label;       // the period's label, blank when it is not on file
  int32_t agingDate = 0;   // the period's end date, 0 when it is not on file
  std::vector<OpenItem> items;   // in report order
};

// What a selection tells while it works: how far it is, in percent, and what it is doing.
using SelectionProgress = std::function<void(int percent, const std::string& text)>;

// The as-of listing of a format.  `standard` tells whether an invoice whose lines carry several
// jobs shows "Multiple".  The user-defined tests of vendors and jobs apply when the format has them.
// `progress` hears "Retrieving Invoices for " and each vendor's name (vendors done over vendors
// listed), then "Processing Invoices..." over the final pass.
// The format as its form offers it in the company's mode.  Without job cost the form hides the job
// limits (with their user-defined tests) and the invoice type, so none of them applies, nor a
// Job / Non-Job choice; the stored format keeps them for the day job cost is turned on again.  The
// selection and the limit lines below read the stored format through this.
APLimitsRecord asOfFormatAsOffered(const APLimitsRecord& stored);
OpenAsOf selectOpenAsOf(const APLimitsRecord& f, bool standard, const SelectionProgress& progress = {});

// The totals of a vendor or the report: gross, retention, net due and the five aging columns.
struct AsOfTotals {
  Cents gross = 0, retention = 0, netDue = 0;
  Cents aged[5] = {0, 0, 0, 0, 0};
  void add(const OpenItem& i, int32_t agingDate);
  bool operator==(const AsOfTotals&) const = default;
};

// The limit lines of the page footer.
std::vector<std::string> asOfLimitLines(const APLimitsRecord& f);

}  // namespace twkap::analysis
