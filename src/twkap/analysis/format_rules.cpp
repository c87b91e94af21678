/*
 * Ties the aging formats to the rules shared by all saved formats. Reading, saving, copying,
 * deleting and the lock check are passed on to saved_formats with kAgingFormats, while the default
 * values and the repair of bad ones are decided here. Picked lists travel as named lists, which
 * picked and readFormatLists translate to and from FormatLists.
 */
#include "twkap/analysis/format_rules.h"

#include "rt/datetime.h"
#include "rt/text.h"
#include "twkap/analysis/aging_rules.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/saved_formats.h"

namespace twkap::analysis {

namespace {

std::string clipped(std::string_view s) { return rt::clip(s); }
std::string upper(std::string_view s) { return rt::upper(rt::clip(s)); }

// The list names must match those in readFormatLists, or a list would be saved and not found
// again. Jobs and accounts are put in upper case, so "ab1" is stored as "AB1" and may read back
// different from what was edited; the tests keep their case.
saved_formats::PickedLists picked(const FormatLists& l) {
  saved_formats::PickedLists p;
  p.setNumbers("VendorID", l.vendors);
  std::vector<std::string> jobs, accounts;
  for (const auto& j : l.jobs) jobs.push_back(rt::upper(j));
  for (const auto& a : l.accounts) accounts.push_back(rt::upper(a));
  p.setTexts("JobID", jobs);
  p.setTexts("APAccounts", accounts);
  p.setTexts("APVendorUD", l.vendorTests);
  p.setTexts("JCHeaderUD", l.jobTests);
  return p;
}

}  // namespace

const saved_formats::Family kAgingFormats{"APLimits", kAgingFamily, kAgingCaption};

FormatLists readFormatLists(uint32_t limitId) {
  const saved_formats::PickedLists p = saved_formats::readPicked(kAgingFormats, limitId);
  FormatLists out;
  out.vendors = p.numbers("VendorID");
  out.jobs = p.texts("JobID");
  out.accounts = p.texts("APAccounts");
  out.vendorTests = p.texts("APVendorUD");
  out.jobTests = p.texts("JCHeaderUD");
  return out;
}

// Sets just the fields named here and leaves the rest, id and title included, as they were, so a
// new format should start from an empty record.
void primeAgingFormat(APLimitsRecord& f) {
  f.Report = kAgingFamily;
  f.UserID = UserID.str();
  f.InvoiceType = "B";
  f.PayStatusOpen = f.PayStatusReady = 1;
  f.DateLimitType = "I";
  f.ReportFormat = "St";
  f.InvoicePrintOrder = "P";
  f.JobNonJob = "B";
  f.CostCodeTo = "A";
  f.LabelFormat = "User";
  f.PrintOrder = "B";
  f.BarColor = kDefaultBarColor;
  f.Orientation = "P";
}

void loadAgingDefaults(APLimitsRecord& f) { saved_formats::loadDefaults(f, primeAgingFormat); }

// Compares without regard to case or padding but rewrites only what fails: a job choice of "j"
// stays "j", while "X" or blank becomes "B". A bar colour of 0 counts as not set.
void fixAgingFormat(APLimitsRecord& f) {
  const std::string job = upper(f.JobNonJob.str());
  if (job != "J" && job != "N" && job != "B") f.JobNonJob = "B";
  const std::string order = upper(f.CostCodeTo.str());
  if (order != "A" && order != "N") f.CostCodeTo = "A";
  if (clipped(f.PrintOrder.str()).empty()) f.PrintOrder = "B";
  if (clipped(f.Orientation.str()).empty()) f.Orientation = "P";
  if (f.BarColor == 0) f.BarColor = kDefaultBarColor;
  if (clipped(f.UserID.str()).empty()) f.UserID = UserID.str();
}

bool lockedAgainstMe(const APLimitsRecord& f) { return saved_formats::lockedAgainstMe(kAgingFormats, f); }

std::string lockedText(const APLimitsRecord& f) { return saved_formats::lockedText(f); }

// A null `lists` means none are handed over, which is not the same as an empty FormatLists, whose
// empty lists are passed on to be saved.
bool saveAgingFormat(APLimitsRecord& f, const FormatLists* lists, std::string& error) {
  if (!lists) return saved_formats::save(kAgingFormats, f, nullptr, error);
  const saved_formats::PickedLists p = picked(*lists);
  return saved_formats::save(kAgingFormats, f, &p, error);
}

bool deleteAgingFormat(uint32_t limitId, std::string& error) {
  return saved_formats::remove<APLimitsRecord>(kAgingFormats, limitId, error);
}

uint32_t copyAgingFormat(uint32_t limitId, std::string& error) {
  return saved_formats::copy<APLimitsRecord>(kAgingFormats, limitId, error);
}

}  // namespace twkap::analysis
