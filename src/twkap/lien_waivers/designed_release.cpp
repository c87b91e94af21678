/*
 * Supplies the data for a lien release form laid out by the user. One table of files and fields
 * drives both the list offered to the designer and the names bound for printing, so the two cannot
 * drift apart. A run first turns its waiver ids into rows, then calls load() for each row before
 * the bound names are evaluated. The bindings point at the records inside ReleaseFormData, so
 * loading a new row changes what they give without binding again. A payer customer has to be set
 * before load().
 */
#include "twkap/lien_waivers/designed_release.h"

#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>

#include "db/dictionary.h"
#include "rt/text.h"
#include "twkap/checks/check_build.h"
#include "twkap/purchase_orders/printing/po_form_fields.h"
#include "twkap/shared/record_fields.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/company_settings.h"

namespace twkap::lien {

namespace {

// The names text is split at blanks, so neither a name nor a picture may contain one. Under prefix
// "JCH", "JobID:@s10" becomes the field JCH:JobID with the picture @s10.
struct Section {
  const char* file;
  const char* prefix;
  const char* names;   // each "Name:picture"
};

// The form's files and fields in the designer's order, each with its picture.
const Section kSections[] = {
    {"APLien", "APLW",
     "VendorID:@n13 CheckNumber:@s20 Amount:@n-21.2 CheckDate:@d17 CutoffDate:@d17 JobID:@s10 CostCode:@s14 "
     "CurrentRun:@n3 Print:@n3 CoPayee:@s50"},
    {"JCCost", "JCC", "CurrentBudget:@n14.2 Description:@s100"},
    {"JCHeader", "JCH",
     "JobID:@s10 JobName:@s50 OriginalContract:@n14.2 CurrentContract:@n14.2 BankName:@s50 ArchitectName:@s50 Address:@s50 "
     "Address2:@s50 City:@s30 State:@s2 Zip:@s10 Province:@s30 Country:@s30 ProjectManager:@s30 Superintendent:@s30 "
     "UD1:@s40 UD2:@s40 UD3:@s40 UD4:@s40 UD5:@s40 UD6:@s40 UD7:@s40 UD8:@s40 UD9:@s40 UD10:@s40 UD11:@s40 UD12:@s40 "
     "UD13:@s40 UD14:@s40 UD15:@s40 OwnerName:@s50 OwnerAddress:@s50 OwnerCity:@s30 OwnerState:@s2 OwnerZip:@s10 "
     "OwnerPhone:@s20 OwnerContact:@s50"},
    {"ARCust", "ARC", "CustomerID:@n_5 CustomerName:@s50 Address:@s50 Address2:@s50 City:@s30 State:@s2 Zip:@s10"},
    {"APVendor", "APV",
     "VendorID:@n6_ VendorName:@s50 Address:@s50 Address2:@s50 City:@s30 State:@s2 Zip:@s10 Phone:@s20 Fax:@s20 "
     "Email:@s60 WebSite:@s40 Contact:@s40 FloatDays:@n3 DBA:@n3 DBAName:@s30 Type:@s1 PaidLastYear:@n14.2 "
     "PaidThisYear:@n14.2 FederalID:@s15 WCompFile:@n3 WCompExpire:@d1 WCompCarrier:@s30 WCompPolicy:@s20 WCompSurcharge:@n5.2 "
     "LiabFile:@n3 LiabExpire:@d1 LiabSurcharge:@n5.2 LiabCarrier:@s30 LiabPolicy:@s20 HoldPayment:@n3 UD1:@s40 "
     "UD2:@s40 UD3:@s40 UD4:@s40 UD5:@s40 UD6:@s40 UD7:@s40 UD8:@s40 UD9:@s40 UD10:@s40"},
};

struct Named {
  std::string name, picture;
};
// Cuts each word at its first colon. Every word needs one: without it the whole word would serve
// as both name and picture.
std::vector<Named> namesOf(const Section& s) {
  std::vector<Named> out;
  std::istringstream words(s.names);
  for (std::string w; words >> w;) {
    const size_t colon = w.find(':');
    out.push_back({std::string(s.prefix) + ":" + w.substr(0, colon), w.substr(colon + 1)});
  }
  return out;
}

// These three tables run in step with each other and with payer[7]: index 3 is the city in all of
// them. load() fills the values in the same order, so a change to one means a change to all.
const char* const kPayerNames[7] = {"CompanyName", "CompanyAddress1", "CompanyAddress2", "CompanyCity",
                                    "CompanyState", "CompanyZip",      "CompanyPhone"};
const char* const kPayerCaptions[7] = {"Payer Name", "Payer Address 1", "Payer Address 2", "Payer City",
                                       "Payer State", "Payer Zip",       "Payer Phone"};
const char* const kPayerPictures[7] = {"@s50", "@s50", "@s50", "@s50", "@s2", "@s10", "@s20"};

std::string captionOf(const std::string& name) {
  if (name == "APLW:CoPayee") return "Vendor Name";
  if (name == "APV:DBA") return "Vendor is an individual Doing Business As a company name";
  return po_print::poFormCaption(name);
}

// Reads one record by a unique key: `set` fills the key fields in a local buffer, then the fetch
// runs. A failed fetch returns a blank record, not the half-filled buffer, so nothing of the key
// or of an earlier row is printed.
template <class R>
R fetched(const char* file, const db::Key& key, const std::function<void(R&)>& set) {
  Local<R> l(file);
  set(l.buf.rec());
  return l.acc.TryFetch(key) == db::Level::Benign ? l.buf.rec() : R{};
}

}  // namespace

// Built on the first call and kept, so the reference stays valid for callers. Fields of a file are
// grouped under its name and the worked-out ones under "@Data". The names added by hand below must
// match those bound in the ReleaseFormData constructor.
const std::vector<ReleaseFormField>& releaseFormFields() {
  static const std::vector<ReleaseFormField> fields = [] {
    std::vector<ReleaseFormField> out;
    for (const Section& s : kSections)
      for (const Named& n : namesOf(s)) out.push_back({n.name, captionOf(n.name), n.picture, s.file});
    for (int i = 0; i < 7; ++i) out.push_back({kPayerNames[i], kPayerCaptions[i], kPayerPictures[i], "@Data"});
    out.push_back({"PayeeName", "Payee Name", "@s50", "@Data"});
    out.push_back({"AmountInWords", "Payment Amount in Words", "@s200", "@Data"});
    out.push_back({"AmountPaidToDate", "Amount Paid to Date", "@n19.2", "@Data"});
    return out;
  }();
  return fields;
}

// For ids 7 and 9, where waiver 7 has three cost lines and 9 has none, the result is four rows:
// three for 7, each with its cost record id, then one for 9 with a blank id. An id given twice
// gives its rows twice.
std::vector<ReleaseFormRow> releaseFormRows(const std::vector<uint32_t>& ids, int runFilter) {
  std::vector<ReleaseFormRow> out;
  Local<APLienRecord> w("APLien");
  Local<JCCostRecord> c("JCCost");
  for (uint32_t id : ids) {
    w.buf.clear();
    w.buf.RecordID = id;
    if (w.acc.TryFetch(APLienRecord::KeyRecordID) != db::Level::Benign) continue;
    if (runFilter >= 0 && w.buf.VendorID && w.buf.CurrentRun != runFilter) continue;
    bool any = false;
    // A waiver without a job skips the search, which would otherwise look for cost lines under a
    // blank job.
    if (!rt::clip(w.buf.JobID.str()).empty()) {
      c.buf.clear();
      // the job's cost lines of the waiver's cost code, as the job-cost key orders them
      c.buf.JobID = w.buf.JobID.str();
      c.buf.EntryMask = w.buf.CostCode.str();
      // Only the first two parts of the key, job and cost code, are held fixed; the type is left
      // open, so lines of every type come back.
      if (c.acc.SetRange(JCCostRecord::KeyJobCodeType, 2) == db::Level::Benign)
        while (c.acc.TryNext() == db::Level::Benign) {
          out.push_back({id, c.buf.RecordID.str()});
          any = true;
        }
    }
    if (!any) out.push_back({id, ""});
  }
  return out;
}

// Walks the invoices of the job and cost code and adds up payments in whole cents, so no fractions
// build up: 100.25 and 50.00 give 15025.
long long amountPaidToDate(const APLienRecord& w) {
  if (!w.VendorID || rt::clip(w.JobID.str()).empty()) return 0;
  Local<APInvRecord> i("APInv");
  i.buf.JobID = w.JobID.str();
  i.buf.CostCode = w.CostCode.str();
  long long cents = 0;
  if (i.acc.SetRange(APInvRecord::KeyJobCostCode, 2) != db::Level::Benign) return 0;
  const std::string check = rt::clip(w.CheckNumber.str());
  while (i.acc.TryNext() == db::Level::Benign) {
    // The check number is compared without trailing blanks, so padding does not make the waiver's
    // own check look like another one.
    if (i.buf.VendorID != w.VendorID || i.buf.Posted != 1 || rt::clip(i.buf.CheckNo.str()) == check) continue;
    cents += static_cast<long long>(rt::Decimal(i.buf.Payments).scaledTo(2));
  }
  return cents;
}

// Binds each name to a reader that holds a pointer to one of this object's own records, which is
// why the object cannot be copied. A new section in kSections also needs its file in this map, or
// at() throws.
ReleaseFormData::ReleaseFormData() {
  const std::map<std::string, const void*> records = {
      {"APLien", &waiver}, {"JCCost", &cost}, {"JCHeader", &job}, {"ARCust", &customer}, {"APVendor", &vendor}};
  for (const Section& s : kSections) {
    const db::FileDef& def = db::dictionary().get(s.file);
    const void* rec = records.at(s.file);
    for (const Named& n : namesOf(s)) {
      const db::FieldDef* f = fieldOfFile(def, n.name);
      // Stops at construction when the table names a field the dictionary lacks, before any
      // release is printed.
      if (!f) throw std::logic_error("the lien release form offers " + n.name + ", which its file does not declare");
      bindings_.bind(n.name, [f, rec]() { return readFieldValue(*f, rec); });
    }
  }
  for (int i = 0; i < 7; ++i) bindings_.bind(kPayerNames[i], payer[i]);
  bindings_.bind("PayeeName", payeeName);
  bindings_.bind("AmountInWords", amountInWords);
  bindings_.bind("AmountPaidToDate", amountPaidToDate);
}

// The order matters: the waiver gives the keys for the job, the vendor and the amounts, and the
// job gives the customer. Each record is replaced on every call, by a blank one if its key is
// empty or not on file, so nothing carries over from the previous row.
void ReleaseFormData::load(const ReleaseFormRow& row) {
  waiver = fetched<APLienRecord>("APLien", APLienRecord::KeyRecordID, [&](APLienRecord& r) { r.RecordID = row.waiverId; });
  cost = row.costRecordId.empty()
             ? JCCostRecord{}
             : fetched<JCCostRecord>("JCCost", JCCostRecord::KeyRecordID, [&](JCCostRecord& r) { r.RecordID = row.costRecordId; });
  job = rt::clip(waiver.JobID.str()).empty()
            ? JCHeaderRecord{}
            : fetched<JCHeaderRecord>("JCHeader", JCHeaderRecord::KeyJobID, [&](JCHeaderRecord& r) { r.JobID = waiver.JobID.str(); });
  customer = job.CustomerID ? fetched<ARCustRecord>("ARCust", ARCustRecord::KeyCustomerID,
                                                    [&](ARCustRecord& r) { r.CustomerID = job.CustomerID; })
                            : ARCustRecord{};
  vendor = waiver.VendorID ? fetched<APVendorRecord>("APVendor", APVendorRecord::KeyVendorID,
                                                     [&](APVendorRecord& r) { r.VendorID = waiver.VendorID; })
                           : APVendorRecord{};
  const SystemsRecord company = readCompanySettings();
  // the payer: the customer a caller names, else the company, or on a customer waiver the customer
  // (a customer always with the company's phone)
  const uint32_t payerCustomer = payerCustomerId ? payerCustomerId : waiver.VendorID ? 0 : waiver.CustomerID;
  if (!payerCustomer) {
    const std::string p[7] = {company.CompanyName.str(), company.Address1.str(), company.Address2.str(), company.City.str(),
                              company.State.str(),       company.Zip.str(),      company.Phone.str()};
    for (int i = 0; i < 7; ++i) payer[i] = rt::clip(p[i]);
  } else {
    const ARCustRecord c = fetched<ARCustRecord>("ARCust", ARCustRecord::KeyCustomerID,
                                                 [&](ARCustRecord& r) { r.CustomerID = payerCustomer; });
    const std::string p[7] = {c.CustomerName.str(), c.Address.str(), c.Address2.str(), c.City.str(),
                              c.State.str(),        c.Zip.str(),     company.Phone.str()};
    for (int i = 0; i < 7; ++i) payer[i] = rt::clip(p[i]);
  }
  // The payee is the other side: the vendor on a vendor waiver, the company on a customer waiver.
  payeeName = waiver.VendorID ? rt::clip(vendor.VendorName.str()) : rt::clip(company.CompanyName.str());
  amountInWords = checks::amountInWordsByLanguage(rt::Decimal(waiver.Amount), "English", company.UseCurrencyToken != 0);
  // The lien:: is needed because inside the class the plain name means the member being set, not
  // the function. The cents are turned back into an amount with two decimals: 15025 becomes
  // 150.25.
  amountPaidToDate = rt::Decimal::fromScaled(lien::amountPaidToDate(waiver), 2);
}

}  // namespace twkap::lien
