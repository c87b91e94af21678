// The company's tax mode, named once for the forms and rules that split or spread tax.
#pragma once

#include "twkap/shared/sys_files.h"

namespace twkap {

// A Canadian company: lines carry GST and PST boxes instead of one taxable flag. The company's
// stored CanadaMode, as applyCompanyModes (company_settings.h) set it when the company opened.
bool canadianTaxes();
// Tax is entered as GST (with PST beside it) rather than as sales tax: the company has a GST rate,
// or is Canadian.
bool gstMode(const SystemsRecord& company);

}  // namespace twkap
