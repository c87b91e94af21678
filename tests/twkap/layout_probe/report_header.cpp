// A rule file that reaches for the report layer: twkap_core must refuse it.
#include "twkap/shared/files.h"
#include "report/report.h"
