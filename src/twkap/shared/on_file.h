// The small lookups every window and rule asks of the company's files: is a vendor, job, account,
// equipment, location ... on file, and its name.  Each fact is read here once; a caller that shows
// it differently (a name cut to a width, a closed job marked) does so over these answers.
//
// A blank id, vendor 0 and a period of 0 are never on file: they answer false, or a blank name.
// Ids are compared as the files keep them: cut to the field's width, trailing blanks dropped.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "twkap/shared/ap_files.h"
#include "twkap/shared/ar_files.h"
#include "twkap/shared/gl_files.h"
#include "twkap/shared/in_files.h"
#include "twkap/shared/jc_files.h"
#include "twkap/shared/misc_files.h"
#include "twkap/shared/po_files.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/sys_files.h"

namespace twkap {

// ---- vendors (APVendor) -------------------------------------------------------------------------
bool readVendor(uint32_t id, APVendorRecord& out);   // false (out untouched) when not on file
bool vendorOnFile(uint32_t id);
std::string vendorName(uint32_t id);                  // blank when not on file
bool vendorNameOnFile(const std::string& name);       // a vendor has that name (any case)
long vendorCount();
// What a vendor keeps beside it, in the order of the file's vendor key (none for vendor 0).
std::vector<ExpireRecord> vendorExpirations(uint32_t id);
std::vector<NotesRecord> vendorNotes(uint32_t id);
std::vector<ARShipToRecord> vendorRemitTos(uint32_t id);

// A vendor a record names (see record_work.h, "the records a save names"): read as its form takes
// or shows it, its row kept in `named` under "APVendor"; false (out untouched, nothing kept) when
// it is not on file.
bool readNamedVendor(uint32_t id, APVendorRecord& out, AsRead& named);
// The vendor a save names (`what`: "Vendor", "Co-payee"), read inside the save's unit through `v`
// against the one its form read (`named`): "" when it is that vendor, for vendor 0 (none named) or
// for a vendor the form never read; else the refusal, naming it.
std::string namedVendorRefusal(Local<APVendorRecord>& v, uint32_t id, const AsRead& named, const std::string& what = "Vendor");

// ---- the other records a save names (see record_work.h) ------------------------------------------
// An invoice names its batch and the purchase order it bills; an invoice, its lines and a PO's lines
// name jobs and a job's budget lines (a job and a cost code). Each is read as the form takes or shows
// it, its row kept in `named` (by file and number: "APBatch" and the batch, "POMaster" and the PO's
// record number, "JCHeader" and the job, "JCCost" and the job and cost code); the save compares each
// inside its unit of work, as for a vendor.
struct NamedRecords {
  uint16_t batch = 0;   // 0: none
  uint32_t po = 0;      // the PO's record number (POID); 0: none
  std::vector<std::pair<std::string, std::string>> jobs;   // a job and the cost code beside it (blank: none)
  void job(const std::string& job, const std::string& costCode);   // a blank job names nothing; each pair once
  // A subcontract or retention payment invoice's backcharge to a job ("Job" in BackChargeAccountType)
  // names that job and its budget line, as `backchargeJobCost` finds them in BackChargeAccount; none
  // when they are not on file (the save refuses such a backcharge beside).
  void backcharge(const APInvBRecord& inv);

 private:
  std::set<std::pair<std::string, std::string>> listed;
};
// Reads each record named, as the form takes or shows it, and keeps its row in `named` (one not on
// file keeps nothing).
void readNamed(const NamedRecords& what, AsRead& named);
// Inside the save's unit: "" when each record named is on file and is the one its form read (or one
// the form never read); else the refusal, naming the first that is not and where to choose it again.
std::string namedRecordsRefusal(const NamedRecords& what, const AsRead& named);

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
std::vector<GLFiscalRecord> periodsOnFile();   // first to last
// The lowest and highest period on file (0, 0 when there is none).
struct FiscalPeriodBounds {
  int first = 0, last = 0;
};
FiscalPeriodBounds fiscalPeriodBounds();
// The fiscal period whose dates hold the date; 0 when none does.
long long periodOfDate(int32_t date);

// ---- equipment (EQHeader, EQCost) and inventory (INLoc, INBin) ------------------------------------
bool equipmentOnFile(const std::string& equipment);
bool costCategoryOnFile(const std::string& equipment, const std::string& category);
// The category is in the company's list of equipment cost categories (EQCode).
bool categoryOnFile(const std::string& category);
std::string categoryName(const std::string& category);   // the category's description
std::string equipmentName(const std::string& equipment);
bool locationOnFile(const std::string& location);
bool binOnFile(const std::string& location, const std::string& bin);
std::string locationName(const std::string& location);
std::string binName(const std::string& location, const std::string& bin);
// Stock items (INMaster).
bool readItem(const std::string& item, INMasterRecord& out);
std::string itemName(const std::string& item);
// The item's unit conversion (INCnvrt) a line in `unit` takes: its record id, 0 when the unit is the
// item's own (or has no conversion on file).
uint32_t unitConversionOf(const std::string& item, const std::string& unit);
// The description of a cost code in the company's list of cost codes (JCCode).
std::string costCodeName(const std::string& code);

// ---- customers (ARCust), users (UserFile) ---------------------------------------------------------
bool customerOnFile(uint32_t id);
std::vector<std::string> userIds();   // every user on file, in id order
bool readUser(const std::string& id, UserFileRecord& out);
// The employee whose jobs the user is kept to in the reports that follow job managers (the aging,
// subcontract status): the user's linked employee when the twelfth character of the user's option
// string is '0' and that employee is a project manager or a superintendent; 0 otherwise, a blank
// character (a user never saved in the Users window) too. *notice: the thirteenth character is '1',
// the user asks to be told so.
uint32_t managedJobsEmployee(const std::string& userId, bool* notice = nullptr);

// ---- invoices (APInvB entered in batches, APInv posted, APDetail) -----------------------------------
long batchInvoiceCount();
long postedInvoiceCount();
// The pay statuses of an open posted invoice: "O" open, "U" open with retention still to post. The
// aging's open and ready invoices are those of these statuses.
inline const std::vector<std::string> kOpenPayStatuses{"O", "U"};
// A posted invoice of an open pay status and not voided is open (owes a balance).
bool openInvoiceOnFile();
std::vector<APDetailRecord> postedLines(uint32_t invoiceId);   // in the order they were posted
bool readPostedInvoice(uint32_t id, APInvRecord& out);

// ---- a record placed in a caller's buffer -----------------------------------------------------------
// Reads the record into the buffer with the row it came from: a list opened next is placed on it, or
// a window hands it to the form it opens through the file's buffer.  The buffer is cleared and given
// the key first, so that it holds the key even when nothing is on file (false).
bool placeVendor(db::Buffer<APVendorRecord>& buffer, uint32_t id);
bool placeJob(db::Buffer<JCHeaderRecord>& buffer, const std::string& job);
bool placeAccount(db::Buffer<GLMasterRecord>& buffer, const std::string& account);
bool placePostedInvoice(db::Buffer<APInvRecord>& buffer, uint32_t id);

// ---- many lookups in a run ----------------------------------------------------------------------------
// Keeps its files open across the lookups of a long run (a check run over every invoice paid), so
// that each answers with one keyed read.  An answer is the record as on file now, held in the
// reader until its next read of the same file; null when it is not on file.  The one-shot lookups
// above read through a reader of their own.
class OnFileReader {
 public:
  OnFileReader();
  ~OnFileReader();
  OnFileReader(const OnFileReader&) = delete;
  OnFileReader& operator=(const OnFileReader&) = delete;
  const APVendorRecord* vendor(uint32_t id);
  const JCHeaderRecord* job(const std::string& job);
  const APInvRecord* postedInvoice(uint32_t id);

 private:
  struct Files;
  std::unique_ptr<Files> files_;
};

}  // namespace twkap
