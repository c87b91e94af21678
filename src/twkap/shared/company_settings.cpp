/*
 * Reads the first record the Systems file gives and turns its mode fields into suite globals. The
 * three reads build on one another: the held-buffer form does the file access, the record form
 * copies from it or clears its output, and the by-value form can drop the result because a failed
 * read has already left a cleared record.
 */
#include "twkap/shared/company_settings.h"

#include "twkap/shared/globals.h"

namespace twkap {

bool readCompanySettings(Local<SystemsRecord>& held) {
  held.acc.SetFile();
  return held.acc.TryNext() == db::Level::Benign;
}

bool readCompanySettings(SystemsRecord& out) {
  Local<SystemsRecord> s("Systems");
  if (!readCompanySettings(s)) {
    out = SystemsRecord();
    return false;
  }
  out = s.buf.rec();
  return true;
}

SystemsRecord readCompanySettings() {
  SystemsRecord s;
  readCompanySettings(s);
  return s;
}

const std::vector<std::string>& sharedCompanySettings() {
  static const std::vector<std::string> fields{"NextJournalNo",    "LastCheckJournalNo", "NextPONumber", "AskInvoiceNumber",
                                               "LaserPrintHeight", "CurrentFP",          "CurrentFPLabel", "MinimumAmount1099"};
  return fields;
}

bool isSharedCompanySetting(std::string_view field) {
  for (const std::string& f : sharedCompanySettings())
    if (f == field) return true;
  return false;
}

bool canadaModeOf(const SystemsRecord& company) { return company.CanadaMode != 0; }

// The stored flag is negative, so a NoJobCost of 0 means job cost is on and GENERIC becomes 0.
bool jobCostOf(const SystemsRecord& company) { return company.NoJobCost == 0; }

void applyCompanyModes(const SystemsRecord& company) {
  Country = canadaModeOf(company) ? "Canada" : "";
  GENERIC = jobCostOf(company) ? 0 : 1;
}

void applyCompanyModes() { applyCompanyModes(readCompanySettings()); }

}  // namespace twkap
