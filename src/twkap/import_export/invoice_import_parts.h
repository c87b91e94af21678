// What the reading and the writing of invoice imports share: the detail type a line gets from its
// job and equipment, and whether a header row is paid (by check or by card).
#pragma once

#include <string>

#include "twkap/import_export/invoice_import.h"
#include "twkap/shared/files.h"

namespace twkap::import_export::parts {

std::string detailType(const std::string& jobId, const std::string& equipmentId);
bool prepaid(const HeaderRow& h);
bool cardPaid(const HeaderRow& h);
// The refusal of an invoice number the vendor has posted already; `posted` is the number as it was
// posted, which may differ in letter case.
std::string postedText(const std::string& number, const std::string& posted, uint32_t vendorId);

}  // namespace twkap::import_export::parts
