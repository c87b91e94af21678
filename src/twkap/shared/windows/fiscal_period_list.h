// The company's fiscal periods as a pick list (BROWSEGLFISCAL in select mode) and the bounds of
// the period entries that offer it.
#pragma once

#include "twkap/shared/on_file.h"   // fiscalPeriodBounds

namespace twkap {

// The periods of the company, first to last, in a pop-up list ("3  March 2026 (LOCKED)");
// answers the period chosen, or 0 when none was chosen (or the company has no periods).
int BROWSEGLFISCAL();

}  // namespace twkap
