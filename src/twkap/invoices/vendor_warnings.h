// The warnings a trade invoice gives when its vendor is chosen: insurance about to expire (within
// 30 days, when the vendor asks for advance warnings) and insurance already expired (when the vendor
// asks for warnings on invoice entry), each as the text of one message titled "Expiration Warning!".
#pragma once

#include <string>
#include <vector>

#include "rt/datetime.h"
#include "twkap/shared/ap_files.h"
#include "twkap/shared/misc_files.h"

namespace twkap::invoices {

std::vector<std::string> insuranceExpiring(const APVendorRecord& v, const std::vector<ExpireRecord>& documents, rt::Date today);
// The same advance warnings on a subcontract invoice: only insurance with a certificate on file
// is told about (the other documents always), in the subcontractor's words.
std::vector<std::string> subcontractInsuranceExpiring(const APVendorRecord& v, const std::vector<ExpireRecord>& documents,
                                                      rt::Date today);
std::vector<std::string> insuranceExpired(const APVendorRecord& v, const std::vector<ExpireRecord>& documents, rt::Date today);

// The important notes of a vendor (remind types 1 and 3), each as heading "|" text with the text
// broken at the first blank at or after every 50 characters.
std::vector<std::string> importantVendorNotes(uint32_t vendorId);
std::string wrapNoteText(std::string text);

// The vendor's additional expiring documents.
std::vector<ExpireRecord> vendorDocuments(uint32_t vendorId);

// The seven lines of "Additional Vendor Information": name, two address lines and the city line
// (blank lines closing up), then "Phone: ", "Fax: " and "Email " lines in their places.
std::vector<std::string> additionalVendorLines(const APVendorRecord& v);

// The three address lines of a remit-to choice: address, second line, city line, closing up.
std::vector<std::string> remitAddressLines(const APVendorRecord& v);

}  // namespace twkap::invoices
