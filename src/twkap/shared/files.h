// Every record file of the suite: the record structs, buffers (APV, API, ...), file managers
// (Access_APVendor, ...) and relation managers (Relate_APVendor, ...).
#pragma once

#include "twkap/shared/ap_files.h"
#include "twkap/shared/ar_files.h"
#include "twkap/shared/gl_files.h"
#include "twkap/shared/in_files.h"
#include "twkap/shared/jc_files.h"
#include "twkap/shared/misc_files.h"
#include "twkap/shared/other_files.h"
#include "twkap/shared/po_files.h"
#include "twkap/shared/pr_files.h"
#include "twkap/shared/sys_files.h"
#include "twkap/shared/dictionary.h"
#include "twkap/shared/globals.h"
