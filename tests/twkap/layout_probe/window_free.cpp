// A rule file with what rules may use: the record store, the runtime basics, the window-free suite
// and the module's own rules.
#include "db/file.h"
#include "rt/decimal.h"
#include "suite/kits.h"
#include "twkap/frame/standard_warning.h"
#include "twkap/shared/files.h"
#include "twkap/vendors/vendor_logic.h"

int layoutProbeWindowFree() { return int(twkap::kButtonOk); }
