// The small lookups every window and rule asks of the company's files: is a vendor, job, account,
// equipment, location ... on file, and its name.  Each fact is read here once; a caller that shows
// it differently (a name cut to a width, a closed job marked) does so over these answers.
//
// A blank id, vendor 0 and a period of 0 are never on file: they answer false, or a blank name.
// Ids are compared as the files keep them: cut to the field's width, trailing blanks dropped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "twkap/shared/ap_files.h"
#include "twkap/shared/gl_files.h"
#include "twkap/shared/jc_files.h"

namespace twkap {

// ---- vendors (APVendor) -------------------------------------------------------------------------
bool readVendor(uint32_t id, APVendorRecord& out);   // false (out untouched) when not on file
bool vendorOnFile(uint32_t id);
std::string vendorName(uint32_t id);                  // blank when not on file
bool vendorNameOnFile(const std::string& name);       // a vendor has that name (any case)

// ---- jobs (JCHeader) and the company's cost codes (JCCode) ------------------------------------------
bool readJob(const std::string& job, JCHeaderRecord& out);
bool jobOnFile(const std::string& job);
std::string jobName(const std::string& job);
struct JobOnFile {
  std::string id, name;
};
// Every job whose name holds the text (any case), in id order.
std::vector<JobOnFile> jobsNamed(const std::string& text);
// The cost code is in the company's list of cost codes (not a job's budget line: see job_ids.h).
bool costCodeOnFile(const std::string& code);

// ---- the ledger (GLMaster, GLFiscal) --------------------------------------------------------------
bool readAccount(const std::string& account, GLMasterRecord& out);
bool accountOnFile(const std::string& account);
std::string accountName(const std::string& account);   // the account's description
// A fiscal period's description (at most 20 characters); blank when the period is not on file.
std::string periodName(long long period);
long long highestPeriod();   // the highest fiscal period on file; 0 when there is none
bool readPeriod(long long period, GLFiscalRecord& out);
// The fiscal period whose dates hold the date; 0 when none does.
long long periodOfDate(int32_t date);

// ---- equipment (EQHeader, EQCost) and inventory (INLoc, INBin) ------------------------------------
bool equipmentOnFile(const std::string& equipment);
bool costCategoryOnFile(const std::string& equipment, const std::string& category);
// The category is in the company's list of equipment cost categories (EQCode).
bool categoryOnFile(const std::string& category);
bool locationOnFile(const std::string& location);
bool binOnFile(const std::string& location, const std::string& bin);

// ---- customers (ARCust), users (UserFile) ---------------------------------------------------------
bool customerOnFile(uint32_t id);
std::vector<std::string> userIds();   // every user on file, in id order

// ---- invoices (APInvB entered in batches, APInv posted, APDetail) -----------------------------------
long batchInvoiceCount();
long postedInvoiceCount();
std::vector<APDetailRecord> postedLines(uint32_t invoiceId);   // in the order they were posted

}  // namespace twkap
