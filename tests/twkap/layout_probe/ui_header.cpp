// A rule file that reaches for the window layer: twkap_core must refuse it.
#include "twkap/shared/files.h"
#include "ui/manager.h"
