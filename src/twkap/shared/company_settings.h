// The company's settings record (Systems), read in one place: every rule and window that only reads
// a setting asks here. A rule that changes a setting reads and writes the record in its own unit of
// work.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "twkap/shared/record_work.h"
#include "twkap/shared/sys_files.h"

namespace twkap {

// The company's one settings record as it is on file now; a cleared record when the company has none
// or it cannot be read.
SystemsRecord readCompanySettings();
// The same into `out`; false (and `out` cleared) when the company has none or it cannot be read.
bool readCompanySettings(SystemsRecord& out);
// The record into a rule's own buffer, its row kept so that the rule writes it back in its unit of
// work; false when the company has none or it cannot be read.
bool readCompanySettings(Local<SystemsRecord>& held);

// The fields of the settings record every user's work moves on, not the administrator's settings:
// the next journal and PO numbers, the last check run's journal, the current fiscal period, the
// laser print height, the 1099 minimum and the invoice-number question. Any user's work writes them
// (a posting, a PO saved, a check run, their own windows); Company Settings writes one only when its
// user changed it there.
const std::vector<std::string>& sharedCompanySettings();
bool isSharedCompanySetting(std::string_view field);

// The company's two modes, each one stored setting: Canada (GST and PST in place of sales tax,
// `CanadaMode`) and job cost installed (`NoJobCost` blank, as in a company of an earlier layout).
bool canadaModeOf(const SystemsRecord& company);
bool jobCostOf(const SystemsRecord& company);
// Sets the suite globals every subsystem reads for these modes from the record: `Country`
// ("Canada" or blank, read through canadianTaxes()) and `GENERIC` (1 without job cost). Called when
// the company opens and when its set-up is saved.
void applyCompanyModes(const SystemsRecord& company);
// The same from the record on file.
void applyCompanyModes();

}  // namespace twkap
