#include "twkap/shared/tax_mode.h"

#include "rt/text.h"
#include "twkap/shared/globals.h"

namespace twkap {

bool canadianTaxes() { return rt::clip(Country.str()) == "Canada"; }

bool gstMode(const SystemsRecord& company) { return !company.VATaxPercent.value().isZero() || canadianTaxes(); }

}  // namespace twkap
