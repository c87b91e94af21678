/*
 * Looks up records by the ids that other records name, and answers whether they exist, what they
 * are called or what they hold. Blank or zero ids are mostly turned away before a file is read.
 * OnFileReader keeps its buffers for repeated lookups, while the free functions use a reader or
 * buffer for one call. For saves, readNamed first keeps a stamp of each record that a form names;
 * namedRecordsRefusal later reads those records again, compares the stamps and returns the text of
 * the first refusal. The stamps must therefore be taken when the form reads its data, before the
 * check at the save.
 */
#include "twkap/shared/on_file.h"

#include <algorithm>
#include <optional>
#include <set>

#include "rt/text.h"
#include "twkap/shared/files.h"
#include "twkap/shared/job_ids.h"
#include "twkap/shared/pr_files.h"
#include "twkap/shared/record_work.h"

namespace twkap {

namespace {

// Only Benign counts as found; a failed read is answered like a missing record.
bool found(db::Level l) { return l == db::Level::Benign; }
bool blank(const std::string& id) { return rt::clip(id).empty(); }

// The description of the record under the key; blank when none is on file.
template <class R, class Set>
std::string nameOn(const char* file, const db::Key& key, Set set) {
  // The description comes back as the field's str() gives it, without the clipping that vendorName
  // or jobName apply.
  R r;
  return readRecord(file, key, set, r) ? r.Description.str() : std::string();
}
template <class R, class Set>
bool onFile(const char* file, const db::Key& key, Set set) {
  R r;
  return readRecord(file, key, set, r);
}

// The answer of a reader copied out: false (out untouched) when none.
template <class R>
bool copied(const R* answer, R& out) {
  // A reader answers with a pointer into its own buffer, so the record is copied before that
  // reader goes away.
  if (!answer) return false;
  out = *answer;
  return true;
}

// The records of a vendor's own file (Notes, Expire, ARShipTo) under its vendor key.
template <class R>
std::vector<R> vendorRecords(const char* file, uint32_t id) {
  // Id 0 stands for no vendor and gives an empty list without reading the file. Otherwise the
  // range is held on the first field of the vendor key, so R must have both KeyVendorID and
  // VendorID.
  if (!id) return {};
  return readRange<R>(file, R::KeyVendorID, 1, [&](R& r) { r.VendorID = id; });
}

// A reader's buffer of the file, opened at its first use.
template <class R>
Local<R>& opened(std::optional<Local<R>>& file, const char* name) {
  // The buffer is created once and reused by later lookups, which spares a reader the files it is
  // not asked about.
  if (!file) file.emplace(name);
  return *file;
}

}  // namespace

// ---- the reader ------------------------------------------------------------------------------------

struct OnFileReader::Files {
  // One buffer per kind of record. A second lookup of the same kind overwrites the record that an
  // earlier pointer refers to, while a vendor and a job can be held side by side.
  std::optional<Local<APVendorRecord>> vendor;
  std::optional<Local<JCHeaderRecord>> job;
  std::optional<Local<APInvRecord>> invoice;
};

OnFileReader::OnFileReader() : files_(std::make_unique<Files>()) {}
// Defaulted here, where Files is a complete type, because the unique_ptr needs that to delete it.
OnFileReader::~OnFileReader() = default;

// The pointer leads into the reader's buffer: it holds until the next vendor lookup and no longer
// than the reader itself. Null means id 0 or no record found. job and postedInvoice follow the
// same rule.
const APVendorRecord* OnFileReader::vendor(uint32_t id) {
  if (!id) return nullptr;
  auto& v = opened(files_->vendor, "APVendor");
  v.buf.VendorID = id;
  return found(v.acc.TryFetch(APVendorRecord::KeyVendorID)) ? &v.buf.rec() : nullptr;
}

const JCHeaderRecord* OnFileReader::job(const std::string& job) {
  if (blank(job)) return nullptr;
  auto& j = opened(files_->job, "JCHeader");
  // The id is clipped before it goes into the key, so trailing blanks typed by a user do not
  // matter.
  j.buf.JobID = rt::clip(job);
  return found(j.acc.TryFetch(JCHeaderRecord::KeyJobID)) ? &j.buf.rec() : nullptr;
}

const APInvRecord* OnFileReader::postedInvoice(uint32_t id) {
  if (!id) return nullptr;
  auto& i = opened(files_->invoice, "APInv");
  i.buf.InvoiceID = id;
  return found(i.acc.TryFetch(APInvRecord::KeyInvoiceID)) ? &i.buf.rec() : nullptr;
}

// ---- one lookup at a time ----------------------------------------------------------------------------

bool readVendor(uint32_t id, APVendorRecord& out) { return copied(OnFileReader().vendor(id), out); }

// Reads the vendor and keeps its stamp in `named` in one step, so the stamp belongs to the very
// data handed out. On failure no stamp is kept.
bool readNamedVendor(uint32_t id, APVendorRecord& out, AsRead& named) {
  ReadStamp read;
  if (!id || !readRecord("APVendor", APVendorRecord::KeyVendorID, [&](auto& b) { b.VendorID = id; }, out, &read)) return false;
  named.keep("APVendor", id, read);
  return true;
}

std::string namedVendorRefusal(Local<APVendorRecord>& v, uint32_t id, const AsRead& named, const std::string& what) {
  // An invoice that names no vendor has nothing to compare, and an empty text means no refusal.
  if (!id) return "";
  // The row is read again through the caller's buffer `v` and set against the stamp kept under the
  // same file name and id. Inside this function the local `found` hides the helper of that name.
  const NamedRow found = namedRecord(v, APVendorRecord::KeyVendorID, [&](auto& b) { b.VendorID = id; }, named.of("APVendor", id));
  return namedRefusal(found, what + " " + std::to_string(id), "vendor");
}

// ---- the other records a save names ------------------------------------------------------------------

namespace {

std::string jobKey(const std::string& job) { return rt::clip(job); }
// The tab keeps the two parts apart: job 12 with code 3 and job 1 with code 23 would otherwise
// share the key 123. Both parts are clipped, so the key is the same when stamps are kept and when
// they are looked up.
std::string budgetLineKey(const std::string& job, const std::string& code) { return rt::clip(job) + "\t" + rt::clip(code); }

// The job's budget line of the cost code, read into `l` as the job-cost files key it.
bool fetchBudgetLine(Local<JCCostRecord>& l, const std::string& job, const std::string& code) {
  // The buffer is reused for several lines, so values left from the previous one are cleared
  // before the key is filled.
  l.buf.clear();
  l.buf.JobID = rt::clip(job);
  l.buf.EntryMask = rt::clip(code);
  // The range covers the first two key fields, job and cost code, and the first record in it is
  // the answer.
  return found(l.acc.SetRange(JCCostRecord::KeyJobCodeType, 2)) && found(l.acc.TryNext());
}

// Each record named that `wanted(file, key)` asks for, read through the buffers given, with the
// stamp it was read under (nothing for one not on file) and how it is named in a refusal.
struct NamedFiles {
  // One buffer per file serves the whole walk. readNamed and namedRecordsRefusal share this walk,
  // so both build the same file names and keys; a key built differently in one of them would miss
  // the stamp kept by the other.
  Local<APBatchRecord> batch{"APBatch"};
  Local<POMasterRecord> po{"POMaster"};
  Local<JCHeaderRecord> job{"JCHeader"};
  Local<JCCostRecord> cost{"JCCost"};
  // f(file, key, row found now (its stamp; none when not on file), what, kind, where to mend it)
  template <class W, class F>
  void each(const NamedRecords& what, W wanted, F f) {
    // The id is tested before `wanted` is asked, because the callers' `wanted` also notes the key
    // as seen. An id of 0 names no batch.
    if (what.batch && wanted("APBatch", std::to_string(what.batch))) {
      batch.buf.clear();
      batch.buf.BatchID = what.batch;
      const bool on = found(batch.acc.TryFetch(APBatchRecord::KeyBatchID));
      // A record not on file is still reported, with an empty stamp, so that the caller can tell a
      // vanished record from an unchanged one.
      f("APBatch", std::to_string(what.batch), on ? stampOf(batch.buf) : ReadStamp{}, "Batch " + std::to_string(what.batch), "batch",
        "Open the invoice from its batch in the batch list.");
    }
    if (what.po && wanted("POMaster", std::to_string(what.po))) {
      po.buf.clear();
      po.buf.POID = what.po;
      const bool on = found(po.acc.TryFetch(POMasterRecord::KeyPOID));
      f("POMaster", std::to_string(what.po), on ? stampOf(po.buf) : ReadStamp{}, "The purchase order this invoice bills", "purchase order",
        "Choose the purchase order again on the invoice.");
    }
    // Jobs come after the batch and the purchase order, and a job comes before its cost code. When
    // several records would be refused, this order decides which one the user is told about.
    for (const auto& [j, code] : what.jobs) {
      if (wanted("JCHeader", jobKey(j))) {
        job.buf.clear();
        job.buf.JobID = rt::clip(j);
        const bool on = found(job.acc.TryFetch(JCHeaderRecord::KeyJobID));
        f("JCHeader", jobKey(j), on ? stampOf(job.buf) : ReadStamp{}, "Job " + rt::clip(j), "job", "Choose the job again.");
      }
      // A pair without a cost code names only the job. Its blank code is tested first, so no
      // budget-line key is noted for it.
      if (rt::clip(code).empty() || !wanted("JCCost", budgetLineKey(j, code))) continue;
      const bool line = fetchBudgetLine(cost, j, code);
      f("JCCost", budgetLineKey(j, code), line ? stampOf(cost.buf) : ReadStamp{}, "Cost code " + rt::clip(code) + " of job " + rt::clip(j),
        "budget line", "Choose the cost code again.");
    }
  }
};

}  // namespace

void NamedRecords::job(const std::string& j, const std::string& costCode) {
  // A blank job drops the pair, even when a cost code was given.
  if (rt::clip(j).empty()) return;
  // `listed` turns away repeats while `jobs` keeps the order of first mention. The same job with
  // two cost codes makes two entries; the job's own record is then read once, through the `seen`
  // set of the two walks.
  if (std::pair<std::string, std::string> named{rt::clip(j), rt::clip(costCode)}; listed.insert(named).second) jobs.push_back(named);
}

void NamedRecords::backcharge(const APInvBRecord& inv) {
  // Other account types name no job, so nothing is added for them.
  if (rt::clip(inv.BackChargeAccountType.str()) != "Job") return;
  // The account text runs job and cost code together, and only a split that matches a budget line
  // on file is used. Without one, no record is named.
  if (const auto charged = backchargeJobCost(inv.BackChargeAccount.str())) job(charged->job, charged->costCode);
}

// Adds the stamps of the records in `what` to `named`. Call it when the form loads, since
// namedRecordsRefusal skips records that have no stamp.
void readNamed(const NamedRecords& what, AsRead& named) {
  NamedFiles files;
  std::set<std::pair<std::string, std::string>> seen;   // a job of several lines is read once
  files.each(
      what, [&](const std::string& file, const std::string& key) { return seen.insert({file, key}).second; },
      [&](const std::string& file, const std::string& key, ReadStamp now, const std::string&, const std::string&, const std::string&) {
        // A record not on file gets no stamp, so the later check leaves it alone.
        if (now.read()) named.keep(file, key, now);
      });
}

// Returns the text of the first refusal, or an empty string when no record is refused.
std::string namedRecordsRefusal(const NamedRecords& what, const AsRead& named) {
  NamedFiles files;
  std::string refusal;
  std::set<std::pair<std::string, std::string>> seen;
  // only a record the form read is read again (one it never read is taken as given), each once
  files.each(
      what,
      [&](const std::string& file, const std::string& key) {
        // Once a refusal is set, this stops further reads and keeps the first text from being
        // overwritten. The insert stands last so that a key is noted only when it is really going
        // to be read.
        return refusal.empty() && named.of(file, key).read() && seen.insert({file, key}).second;
      },
      [&](const std::string& file, const std::string& key, ReadStamp now, const std::string& name, const std::string& kind,
          const std::string& mend) { refusal = namedRefusal(namedRow(now, named.of(file, key)), name, kind, mend); });
  return refusal;
}

bool vendorOnFile(uint32_t id) {
  APVendorRecord v;
  return readVendor(id, v);
}

std::string vendorName(uint32_t id) {
  APVendorRecord v;
  return readVendor(id, v) ? rt::clip(v.VendorName.str()) : std::string();
}

bool vendorNameOnFile(const std::string& name) {
  if (blank(name)) return false;
  // Vendor id 0 places the search ahead of the vendors with this name, and the first record from
  // there on is examined. It may belong to the next name in the key, so the names are compared,
  // ignoring case: a search for "Acme" that lands on "Acorn" gives false.
  Local<APVendorRecord> v("APVendor");
  v.buf.VendorName = name;
  v.buf.VendorID = 0;
  return found(v.acc.SetFrom(APVendorRecord::KeyVendorName)) && found(v.acc.TryNext()) &&
         rt::upper(rt::clip(v.buf.VendorName.str())) == rt::upper(rt::clip(name));
}

// The temporary reader lives until the end of the full expression, so its buffer is still there
// while the record is copied.
bool readJob(const std::string& job, JCHeaderRecord& out) { return copied(OnFileReader().job(job), out); }

long vendorCount() { return recordCount<APVendorRecord>("APVendor"); }

std::vector<ExpireRecord> vendorExpirations(uint32_t id) { return vendorRecords<ExpireRecord>("Expire", id); }
std::vector<NotesRecord> vendorNotes(uint32_t id) { return vendorRecords<NotesRecord>("Notes", id); }
std::vector<ARShipToRecord> vendorRemitTos(uint32_t id) { return vendorRecords<ARShipToRecord>("ARShipTo", id); }

bool jobOnFile(const std::string& job) {
  JCHeaderRecord j;
  return readJob(job, j);
}

std::string jobName(const std::string& job) {
  JCHeaderRecord j;
  return readJob(job, j) ? rt::clip(j.JobName.str()) : std::string();
}

// Finds the text anywhere in the job name, ignoring case, by reading through the whole job file in
// order of job id. A blank text is contained in every name and so lists all the jobs.
std::vector<JobOnFile> jobsNamed(const std::string& text) {
  const std::string needle = rt::upper(rt::clip(text));
  std::vector<JobOnFile> out;
  Local<JCHeaderRecord> j("JCHeader");
  j.acc.Set(JCHeaderRecord::KeyJobID);
  while (found(j.acc.TryNext()))
    if (rt::upper(rt::clip(j.buf.JobName.str())).find(needle) != std::string::npos)
      out.push_back({rt::clip(j.buf.JobID.str()), rt::clip(j.buf.JobName.str())});
  return out;
}

// Looks in the company's list of cost codes. The overload that also takes a job asks for that
// job's budget line instead, so a code can be known here and still not be budgeted on a job.
bool costCodeOnFile(const std::string& code) {
  return !blank(code) && onFile<JCCodeRecord>("JCCode", JCCodeRecord::KeyCostCode, [&](auto& r) { r.CostCode = code; });
}

bool readAccount(const std::string& account, GLMasterRecord& out) {
  return !blank(account) && readRecord("GLMaster", GLMasterRecord::KeyAccount, [&](auto& r) { r.Account = account; }, out);
}

bool accountOnFile(const std::string& account) {
  GLMasterRecord g;
  return readAccount(account, g);
}

std::string accountName(const std::string& account) {
  GLMasterRecord g;
  return readAccount(account, g) ? rt::clip(g.Description.str()) : std::string();
}

bool readPeriod(long long period, GLFiscalRecord& out) {
  // Zero and negative periods are refused before the read; the number is turned into a decimal
  // because the key field is one.
  return period > 0 && readRecord("GLFiscal", GLFiscalRecord::KeyFiscalPeriodUp,
                              [&](GLFiscalRecord& r) { r.FiscalPeriod = rt::Decimal(period); }, out);
}

std::string periodName(long long period) {
  GLFiscalRecord p;
  // The description is clipped first and then cut to 20 characters.
  return readPeriod(period, p) ? rt::clip(p.Description.str()).substr(0, 20) : std::string();
}

// Reads the periods in file order and returns the first whose dates include the day, or 0 when
// none does. Start and end both belong to the period, so a period that ends on day 130 still takes
// day 130.
long long periodOfDate(int32_t date) {
  Local<GLFiscalRecord> g("GLFiscal");
  g.acc.SetFile();
  while (g.acc.TryNext() == db::Level::Benign)
    if (g.buf.StartDate <= date && date <= g.buf.EndDate) return (long long)g.buf.FiscalPeriod.value().scaledTo(0);
  return 0;
}

std::vector<GLFiscalRecord> periodsOnFile() {
  std::vector<GLFiscalRecord> out;
  Local<GLFiscalRecord> g("GLFiscal");
  g.acc.Set(GLFiscalRecord::KeyFiscalPeriodUp);
  while (found(g.acc.TryNext())) out.push_back(g.buf.rec());
  return out;
}

FiscalPeriodBounds fiscalPeriodBounds() {
  Local<GLFiscalRecord> g("GLFiscal");
  FiscalPeriodBounds b;
  // Without a period on file the bounds go back as FiscalPeriodBounds sets them up.
  if (!found(g.acc.Set(GLFiscalRecord::KeyFiscalPeriodUp)) || !found(g.acc.TryNext())) return b;
  b.first = int(g.buf.FiscalPeriod.value().scaledTo(0));
  // highestPeriod reads through a buffer of its own, so the position of `g` is not disturbed.
  b.last = int(highestPeriod());
  return b;
}

// The first record of the descending key is the highest period, which saves reading them all; 0
// means there is none.
long long highestPeriod() {
  Local<GLFiscalRecord> g("GLFiscal");
  g.acc.Set(GLFiscalRecord::KeyFiscalPeriodDown);
  return found(g.acc.TryNext()) ? (long long)g.buf.FiscalPeriod.value().scaledTo(0) : 0;
}

bool equipmentOnFile(const std::string& equipment) {
  return !blank(equipment) &&
         onFile<EQHeaderRecord>("EQHeader", EQHeaderRecord::KeyEquipmentID, [&](auto& r) { r.EquipmentID = equipment; });
}

// Only a blank category is refused here. The equipment id goes into the key as given, blank or
// not.
bool costCategoryOnFile(const std::string& equipment, const std::string& category) {
  return !blank(category) && onFile<EQCostRecord>("EQCost", EQCostRecord::KeyCostCategory, [&](auto& r) {
    r.EquipmentID = equipment;
    r.CostCategory = category;
  });
}

bool categoryOnFile(const std::string& category) {
  return !blank(category) && onFile<EQCodeRecord>("EQCode", EQCodeRecord::KeyCategoryID, [&](auto& r) { r.CategoryID = category; });
}

std::string categoryName(const std::string& category) {
  if (blank(category)) return {};
  return nameOn<EQCodeRecord>("EQCode", EQCodeRecord::KeyCategoryID, [&](auto& r) { r.CategoryID = category; });
}

std::string equipmentName(const std::string& equipment) {
  if (blank(equipment)) return {};
  return nameOn<EQHeaderRecord>("EQHeader", EQHeaderRecord::KeyEquipmentID, [&](auto& r) { r.EquipmentID = equipment; });
}

std::string costCodeName(const std::string& code) {
  if (blank(code)) return {};
  return nameOn<JCCodeRecord>("JCCode", JCCodeRecord::KeyCostCode, [&](auto& r) { r.CostCode = code; });
}

bool readItem(const std::string& item, INMasterRecord& out) {
  return !blank(item) && readRecord("INMaster", INMasterRecord::KeyItemID, [&](auto& r) { r.ItemID = item; }, out);
}

// Returns the RecordID of the item's conversion for that unit. It is 0 when either id is blank or
// the pair is not on file, so callers can test it like a flag.
uint32_t unitConversionOf(const std::string& item, const std::string& unit) {
  if (blank(item) || blank(unit)) return 0;
  INCnvrtRecord c;
  return readRecord("INCnvrt", INCnvrtRecord::KeyItemUnit, [&](auto& r) {
           r.ItemID = item;
           r.UnitName = unit;
         }, c)
             ? c.RecordID
             : 0;
}

std::string itemName(const std::string& item) {
  INMasterRecord m;
  return readItem(item, m) ? m.Description.str() : std::string();
}

std::string locationName(const std::string& location) {
  if (blank(location)) return {};
  return nameOn<INLocRecord>("INLoc", INLocRecord::KeyLocationID, [&](auto& r) { r.LocationID = location; });
}

// A bin is known only within its location, so both ids go into the key; a blank location is not
// turned away here.
std::string binName(const std::string& location, const std::string& bin) {
  if (blank(bin)) return {};
  return nameOn<INBinRecord>("INBin", INBinRecord::KeyLocBin, [&](auto& r) {
    r.LocationID = location;
    r.BinID = bin;
  });
}

bool locationOnFile(const std::string& location) {
  return !blank(location) && onFile<INLocRecord>("INLoc", INLocRecord::KeyLocationID, [&](auto& r) { r.LocationID = location; });
}

bool binOnFile(const std::string& location, const std::string& bin) {
  return !blank(bin) && onFile<INBinRecord>("INBin", INBinRecord::KeyLocBin, [&](auto& r) {
    r.LocationID = location;
    r.BinID = bin;
  });
}

bool customerOnFile(uint32_t id) {
  return id && onFile<ARCustRecord>("ARCust", ARCustRecord::KeyCustomerID, [&](auto& r) { r.CustomerID = id; });
}

std::vector<std::string> userIds() {
  std::vector<std::string> out;
  Local<UserFileRecord> u("UserFile");
  u.acc.Set(UserFileRecord::KeyUserID);
  while (found(u.acc.TryNext())) out.push_back(rt::clip(u.buf.UserID.str()));
  return out;
}

bool readUser(const std::string& id, UserFileRecord& out) {
  return !blank(id) && readRecord("UserFile", UserFileRecord::KeyUserID, [&](auto& r) { r.UserID = id; }, out);
}

// Returns the employee number behind a user whose options select this rule and whose employee
// record is marked as project manager or superintendent, otherwise 0. `notice` may be null; it can
// become true only together with a number above 0, because it is reset at the start and set at the
// very end.
uint32_t managedJobsEmployee(const std::string& userId, bool* notice) {
  if (notice) *notice = false;
  UserFileRecord u;
  if (!readUser(userId, u) || u.EmployeeID == 0) return 0;
  // The 20 added blanks make positions 11 and 12 readable even when the stored options are short.
  const std::string options = u.Options.str() + std::string(20, ' ');
  // This is the twelfth character, counted from zero as 11. A short options text shows a blank
  // here, which is not '0', and so gives 0.
  if (options[11] != '0') return 0;
  PREmpRecord e;
  if (!readRecord("PREmp", PREmpRecord::KeyEmployeeID, [&](PREmpRecord& b) { b.EmployeeID = u.EmployeeID; }, e)) return 0;
  // Either mark is enough; an employee with neither gets 0.
  if (!e.ProjectManager && !e.Superintendent) return 0;
  if (notice) *notice = options[12] == '1';
  return e.EmployeeID;
}

long batchInvoiceCount() { return recordCount<APInvBRecord>("APInvB"); }

long postedInvoiceCount() { return recordCount<APInvRecord>("APInv"); }

bool openInvoiceOnFile() {
  // The key is searched one status at a time and the search stops at the first invoice that is not
  // voided, so the whole file is read only when it has to be. Voided invoices can carry an open
  // status, hence the extra test.
  for (const std::string& status : kOpenPayStatuses) {
    Local<APInvRecord> a("APInv");
    a.buf.PayStatusFlag = status;
    // A status whose range cannot be set is passed over and the next one tried.
    if (!found(a.acc.SetRange(APInvRecord::KeyPayStatusFlag, 1))) continue;
    while (found(a.acc.TryNext()))
      if (!a.buf.Voided) return true;
  }
  return false;
}

// Collects the invoice's lines by a range on its id, in key order; an invoice without lines gives
// an empty list.
std::vector<APDetailRecord> postedLines(uint32_t invoiceId) {
  Local<APDetailRecord> d("APDetail");
  std::vector<APDetailRecord> out;
  d.buf.InvoiceID = invoiceId;
  if (!found(d.acc.SetRange(APDetailRecord::KeyInvoiceID, 1))) return out;
  while (found(d.acc.TryNext())) out.push_back(d.buf.rec());
  return out;
}

bool readPostedInvoice(uint32_t id, APInvRecord& out) { return copied(OnFileReader().postedInvoice(id), out); }

// The place functions work on the caller's own buffer, where the read functions copy a record out,
// so they suit a window that goes on using that buffer.
bool placeVendor(db::Buffer<APVendorRecord>& buffer, uint32_t id) {
  return placeRecord(buffer, APVendorRecord::KeyVendorID, [&](auto& r) { r.VendorID = id; });
}

bool placeJob(db::Buffer<JCHeaderRecord>& buffer, const std::string& job) {
  return placeRecord(buffer, JCHeaderRecord::KeyJobID, [&](auto& r) { r.JobID = job; });
}

bool placeAccount(db::Buffer<GLMasterRecord>& buffer, const std::string& account) {
  return placeRecord(buffer, GLMasterRecord::KeyAccount, [&](auto& r) { r.Account = account; });
}

bool placePostedInvoice(db::Buffer<APInvRecord>& buffer, uint32_t id) {
  return placeRecord(buffer, APInvRecord::KeyInvoiceID, [&](auto& r) { r.InvoiceID = id; });
}

}  // namespace twkap
