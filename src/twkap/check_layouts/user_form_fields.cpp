/*
 * Supplies the fields that a user-drawn check form can use, and their values for the check being
 * printed. Four lists of names drive both halves: checkFormFields gives each name a caption, a
 * picture and its file, and CheckFormData binds each name to a reader over one of its own records.
 * The bindings are made once, in the constructor. After that, load refills the same records for a
 * check, so it must run before the values of that check are read. The company fields stand apart,
 * since they come from the run's state and not from a file.
 */
#include "twkap/check_layouts/user_form_fields.h"

#include <cctype>
#include <map>
#include <sstream>
#include <stdexcept>

#include "db/dictionary.h"
#include "twkap/shared/record_fields.h"
#include "twkap/shared/record_work.h"

namespace twkap::check_layouts {

namespace {

// Names written as in the lists of the form's fields; "Name1..17" stands for Name1 to Name17.
std::vector<std::string> expand(const std::string& prefix, const std::string& list) { return expandFieldNames(prefix, list); }

// The names are parted by spaces, and their order is the order in which the fields are offered. A
// name added to this list or the three below must be declared by its file, or the CheckFormData
// constructor throws.
const char* kCheckNames =
    "CheckNumber LongCheckNumber CheckDate BankLine1..4 ABARouting BankAccount MICRLine Type TotalNetAmount "
    "TotalGross TotalDiscount TotalBackcharge TotalDiscountBackcharge TotalRetained TotalNotPaid VendorNumber "
    "VendorName VendorPrintName Address1..5 AccountString AccountStringCheckFace AmountInWords "
    "CostCodeDescription JobID JobRecordID JobString Expiration1 Expiration2 OriginalBudget ChangeOrders "
    "CurrentContract PaymentSummary DiscountTakenSummary RetainageSummary BackchargeSummary TotalSummary "
    "Remainder RemainderAmount Invoice1..17 Date1..17 Description1..17 Gross1..17 DiscBkchg1..17 Retained1..17 "
    "NotPaid1..17 Discount1..17 Backcharge1..17 NetAmount1..17";
const char* kCostNames =
    "CostCode CostType OriginalBudget ChangeOrders CurrentBudget CostToDate UnitName OriginalUnitBudget "
    "ChangeOrderUnits CurrentUnitBudget UnitsToDate";
const char* kVendorNames =
    "VendorID VendorName Address Address2 City State Zip Phone Fax Email WebSite Contact FloatDays DBA DBAName "
    "Type Active Print1099 PaidLastYear PaidThisYear FederalID RetentionRate DueTerms DueType DueDays "
    "DiscountTerms DiscountType DiscountDays DiscountRate DefaultAccount CustomerAccount WCompFile WCompExpire "
    "WCompCarrier WCompPolicy WCompSurcharge LiabFile LiabExpire LiabSurcharge LiabCarrier LiabPolicy "
    "WarnInvoice WarnAdvance PurchaseStatus CoPayeeRequired CoPayeeVendorID PrintLienWaiver HoldPayment "
    "DefaultTax Aging0 Aging30 Aging60 Aging90 Aging120 UD1..15 AccountOnCheck";
const char* kJobNames =
    "LotDescription JobID JobName OriginalContract CurrentContract PriorMonthContract Billed Received Retained "
    "EightHourLaw BankName BankAddress BankAddress2 BankCity BankState BankZip BankPhone BankContact LoanNo "
    "LoanDate LoanDueDate LoanAmount InterestRate ArchitectName ArchitectAddress ArchitectAddress2 "
    "ArchitectCity ArchitectState ArchitectZip ArchitectPhone ArchitectContact ArchitectJobNo "
    "ArchitectContractDate LastAppDate PrevAppDate AppNo DistOwner DistArchitect DistContractor DistOther1 "
    "DistOther2 DistOther1Desc DistOther2Desc PrintBonding Active Closed Type CustomerID IncomeControl Address "
    "Address2 City State Zip ProjectManager Superintendent Foreman Salesman Phone Fax BeginConstDate "
    "EstimatedCompletionDate SubstantialCompletionDate CompletionDate CustomerContact Subdivision Lot PlanNo "
    "BuildingDescription ConstructionClass LotSize SquareFootage1..3 EstimatedSalesPrice CertifiedJob "
    "ContractNo WageDecisionNo GeneralSub GeneralContractorName GeneralAddress GeneralCity GeneralState "
    "GeneralZip GeneralPhone PayrollNumber SubmitterName SubmitterTitle FBPaidToPlan FBPaidInCash "
    "CertifiedRemarks TaxState UnempState WCState LBState TaxLocality TaxLocality2 GoverningRegion County "
    "TaxID PeakEmploymentCount PeakEmploymentDate BillingTypes LaborMarkup MaterialMarkup SubcontractMarkup "
    "EquipmentMarkup GeneralMarkup BurdenMarkup LaborFlag MaterialFlag SubcontractFlag EquipmentFlag "
    "GeneralFlag BurdenFlag NextPhase UnitForQuantityCalc AIA PriorBilled PriorStoredMaterial PriorRetainage "
    "CurrentBilled CurrentStoredMaterial CurrentRetainage PendingBilled PendingStoredMaterial PendingRetainage "
    "DefaultAIARetainage AIAState AIACounty AIAPrintArchitect AIAStartDate AIAEndDate AIANotary "
    "AIANotaryExpires BillingDay PriorYearsCost PriorYearsProfit PriorYearsBillings EstimatedTotalCost "
    "CompletionStatus TempCompStatus DepartmentID UD1..10 Classification RetentionReconciled TotalCostToDate UPB";

// These names have no file prefix. The pictures below and the block of pointers in
// CheckFormData::load are matched to them by index, so the three must keep the same order and
// length.
const char* kCompanyNames[7] = {"CompanyName", "CompanyAddress1", "CompanyAddress2", "CompanyCity",
                                "CompanyState", "CompanyZipCode", "CompanyPhone"};
const char* kCompanyPictures[7] = {"@s50", "@s50", "@s50", "@s40", "@s2", "@s10", "@s14"};

// Pictures of the numbers, by name.
const std::map<std::string, std::string>& numberPictures() {
  // Built on the first call and kept. The keys are full names such as "APV:VendorID", and an entry
  // here overrides the picture that pictureOf would derive from the field's kind, for a few text
  // and date fields as well as numbers. Neighbouring fields can differ on purpose of width: Gross1
  // to Gross14 take "@n-17.2" but Gross15 to Gross17 take "@n-21.2", so joining such ranges
  // changes what a form shows.
  static const std::map<std::string, std::string> m = [] {
    std::map<std::string, std::string> p;
    auto set = [&](const std::string& pic, const std::vector<std::string>& names) {
      for (const auto& n : names) p[n] = pic;
    };
    set("@n-15.2", expand("APCP", "TotalNetAmount TotalGross"));
    set("@n-17.2", expand("APCP", "TotalDiscount TotalRetained OriginalBudget ChangeOrders CurrentContract "
                                  "PaymentSummary DiscountTakenSummary RetainageSummary BackchargeSummary "
                                  "TotalSummary RemainderAmount Gross1..14 Discount5"));
    set("@n-21.2", expand("APCP", "TotalBackcharge TotalDiscountBackcharge TotalNotPaid Gross15..17 "
                                  "DiscBkchg1..17 Retained1..17 NotPaid1..17 Backcharge1..17 NetAmount1..17 "
                                  "Discount1..4 Discount6..17"));
    set("@n-21.2", expand("JCC", "ChangeOrders"));
    set("@n-21.2", expand("JCH", "PriorMonthContract LoanAmount PriorYearsCost PriorYearsProfit PriorYearsBillings "
                                 "EstimatedTotalCost RetentionReconciled TotalCostToDate"));
    set("@n13", {"APCP:VendorNumber", "APV:CoPayeeVendorID", "JCH:CustomerID"});
    set("@n14.2", expand("JCC", "OriginalBudget CurrentBudget"));
    set("@n14.2", expand("APV", "PaidLastYear PaidThisYear"));
    set("@n14.2", expand("JCH", "OriginalContract CurrentContract Billed Received Retained EstimatedSalesPrice "
                                "PriorBilled PriorStoredMaterial PriorRetainage CurrentBilled CurrentStoredMaterial "
                                "CurrentRetainage PendingBilled PendingStoredMaterial PendingRetainage"));
    set("@n-14.2", {"JCC:CostToDate"});
    set("@s255", {"JCH:LotDescription"});
    set("@n3", {"JCH:PeakEmploymentCount"});
    set("@n-20.4", expand("JCC", "OriginalUnitBudget ChangeOrderUnits CurrentUnitBudget UnitsToDate"));
    set("@n6_", {"APV:VendorID"});
    set("@n6.2", {"APV:RetentionRate"});
    set("@n2", {"APV:DueDays", "APV:DiscountDays"});
    set("@n5.2", {"APV:DiscountRate", "APV:WCompSurcharge", "APV:LiabSurcharge"});
    set("@n10.3", {"APV:DefaultTax"});
    set("@n-7.2", {"JCH:InterestRate"});
    set("@n12.2", expand("JCH", "SquareFootage1..3"));
    set("@n6", {"JCH:PayrollNumber", "JCH:NextPhase"});
    set("@n-11.4", expand("JCH", "LaborMarkup MaterialMarkup SubcontractMarkup EquipmentMarkup GeneralMarkup BurdenMarkup"));
    set("@n4~%~", {"JCH:DefaultAIARetainage"});
    set("@d17", expand("JCH", "LoanDate LoanDueDate BeginConstDate EstimatedCompletionDate PeakEmploymentDate "
                              "AIANotaryExpires"));
    return p;
  }();
  return m;
}

// The picture table wins, then the field's kind decides. A field without a definition gets a
// 20-character text picture, so a null f is allowed.
std::string pictureOf(const std::string& name, const std::string& prefix, const db::FieldDef* f) {
  const auto& pics = numberPictures();
  if (auto it = pics.find(name); it != pics.end()) return it->second;
  if (!f) return "@s20";
  switch (f->kind) {
    case db::Kind::String: return "@s" + std::to_string(f->size);
    // Dates of the check itself take another picture than dates of the other files.
    case db::Kind::Date: return prefix == "APCP" ? "@d17" : "@d1";
    // The width is the digits, one separator for each three whole digits, and 2 more for the sign
    // and the decimal point. With size 13 and 2 places that is 13 + 11 / 3 + 2 = 18, giving
    // "@n-18.2".
    case db::Kind::Decimal: return "@n-" + std::to_string(f->size + (f->size - f->places) / 3 + 2) + "." + std::to_string(f->places);
    case db::Kind::Byte: case db::Kind::UShort: case db::Kind::Short: return "@n3";
    case db::Kind::Real: return "@n-15.4";
    default: return "@n-14";
  }
}

const db::FieldDef* fieldOf(const db::FileDef& def, const std::string& fullName) { return fieldOfFile(def, fullName); }

rt::Value readField(const db::FieldDef& f, const void* record) { return readFieldValue(f, record); }

// Ties a file in the dictionary to the prefix its fields carry on a form and to the list of names
// offered from it.
struct Section {
  const char* file;
  const char* prefix;
  const char* names;
};
// The CheckFormData constructor pairs these rows by index with its records check, cost, vendor and
// job. Reordering them without changing that array would read one record through another file's
// field definitions.
const Section kSections[] = {{"APCPrint", "APCP", kCheckNames},
                             {"JCCost", "JCC", kCostNames},
                             {"APVendor", "APV", kVendorNames},
                             {"JCHeader", "JCH", kJobNames}};

}  // namespace

// Looks for a fixed caption under the full name first, and otherwise splits the name into words.
// The prefix up to the colon is dropped for the split; for a name without a colon, npos + 1 wraps
// to 0 and the whole name is kept.
std::string checkFormCaption(const std::string& name) {
  static const std::map<std::string, std::string> fixed = [] {
    std::map<std::string, std::string> m{
        {"APCP:CheckNumber", "Check No"},
        {"APCP:CheckDate", "Paid Date"},
        {"JCC:ChangeOrders", "Change Order Total"},
        {"APV:DBA", "Vendor is an individual Doing Business As a company name"},
        {"APV:WarnInvoice", "Warn when Invoice Date exceeds Expiration Date"},
        {"APV:WarnAdvance", "Warn 30 Days in Advance of Expiration"},
        {"JCH:Closed", "Job is Closed"},
        {"CompanyName", "Company Name"},
        {"CompanyAddress1", "Company Address 1"},
        {"CompanyAddress2", "Company Address 2"},
        {"CompanyCity", "Company City"},
        {"CompanyState", "Company State"},
        {"CompanyZipCode", "Company Zip Code"},
        {"CompanyPhone", "Company Phone"},
        {"APCP:ABARouting", "ABA Routing"},
        {"APCP:MICRLine", "MICR Line"},
        {"APV:DBAName", "DBA Name"},
        {"JCH:FBPaidToPlan", "FB Paid To Plan"},
        {"JCH:FBPaidInCash", "FB Paid In Cash"},
        {"APV:WCompFile", "WComp File"},
        {"APV:WCompExpire", "WComp Expire"},
        {"APV:WCompCarrier", "WComp Carrier"},
        {"APV:WCompPolicy", "WComp Policy"},
        {"APV:WCompSurcharge", "WComp Surcharge"},
    };
    // The bound matches Invoice1..17 in the check's names; "APCP:Invoice3" becomes "Invoice No 3",
    // where the word split would give "Invoice 3".
    for (int i = 1; i <= 17; ++i) m["APCP:Invoice" + std::to_string(i)] = "Invoice No " + std::to_string(i);
    for (int i = 1; i <= 10; ++i) {
      m["APV:UD" + std::to_string(i)] = "User Defined Field " + std::to_string(i);
      m["JCH:UD" + std::to_string(i)] = "User Defined Field " + std::to_string(i);
    }
    return m;
  }();
  if (auto it = fixed.find(name); it != fixed.end()) return it->second;
  // Words: before a capital after a small letter or digit, between a run of capitals and a
  // capitalised word, and before a number.
  const std::string n = name.substr(name.find(':') + 1);
  // Some results: "AIAStartDate" becomes "AIA Start Date", "Address2" becomes "Address 2", and
  // "Print1099" becomes "Print 1099", because a digit after a digit adds no space.
  std::string out;
  for (size_t i = 0; i < n.size(); ++i) {
    // The casts are needed because the ctype functions are undefined for negative char values.
    const auto up = [&](size_t k) { return std::isupper(static_cast<unsigned char>(n[k])) != 0; };
    const auto low = [&](size_t k) { return std::islower(static_cast<unsigned char>(n[k])) != 0; };
    const auto dig = [&](size_t k) { return std::isdigit(static_cast<unsigned char>(n[k])) != 0; };
    // The test i > 0 prevents a leading space and guards the look back at i - 1; the size test
    // guards the look ahead at i + 1.
    if (i > 0 && ((up(i) && (low(i - 1) || dig(i - 1))) || (up(i) && up(i - 1) && i + 1 < n.size() && low(i + 1)) ||
                  (dig(i) && !dig(i - 1))))
      out += ' ';
    out += n[i];
  }
  return out;
}

const std::vector<OfferedField>& checkFormFields() {
  // The list is built once, so the dictionary must be filled before the first call: pictures
  // derived without it would stay for the rest of the run.
  static const std::vector<OfferedField> fields = [] {
    std::vector<OfferedField> out;
    for (const Section& s : kSections) {
      // A file that the dictionary does not find still has its names offered, with pictures from
      // the table or the plain text default.
      const db::FileDef* def = db::dictionary().find(s.file);
      for (const std::string& n : expand(s.prefix, s.names))
        out.push_back({n, checkFormCaption(n), pictureOf(n, s.prefix, def ? fieldOf(*def, n) : nullptr), s.file});
    }
    for (int i = 0; i < 7; ++i) out.push_back({kCompanyNames[i], checkFormCaption(kCompanyNames[i]), kCompanyPictures[i], "Company"});
    return out;
  }();
  return fields;
}

CheckFormData::CheckFormData() {
  // The readers bound below keep raw pointers to these members. The object must therefore stay in
  // place and outlive any use of its bindings, and load must assign into the records and never
  // replace them.
  const void* records[4] = {&check, &cost, &vendor, &job};
  for (size_t s = 0; s < 4; ++s) {
    const db::FileDef& def = db::dictionary().get(kSections[s].file);
    for (const std::string& n : expand(kSections[s].prefix, kSections[s].names)) {
      const db::FieldDef* f = fieldOf(def, n);
      // Stops at once on a name that the file does not declare, so that a slip in the lists shows
      // when the object is built and not as a null field read while printing.
      if (!f) throw std::logic_error("the check form offers " + n + ", which its file does not declare");
      const void* rec = records[s];
      // Captured by value, because f and rec are locals of the loop while the reader is called
      // long after it. The record's content is read at each call, which is how a later load shows
      // through.
      bindings_.bind(n, [f, rec]() { return readField(*f, rec); });
    }
  }
  for (int i = 0; i < 7; ++i) bindings_.bind(kCompanyNames[i], company[i]);
}

// Copies the check, then looks up its vendor, cost record and job by the keys the check carries.
// Those three are read at the time of loading, so they show what the files hold now. A lookup that
// is skipped or fails leaves an empty record, so that nothing from the previous check remains on
// this one.
void CheckFormData::load(const APCPrintRecord& c, const checks::CheckRunState& run) {
  check = c;
  {
    Local<APVendorRecord> v("APVendor");
    // The key goes into the buffer first, since the fetch by KeyVendorID searches for the value
    // held there.
    v.buf.VendorID = uint32_t(c.VendorNumber);
    // Vendor number 0 means no lookup: the test comes first, and the && then skips the fetch.
    vendor = c.VendorNumber && v.acc.TryFetch(APVendorRecord::KeyVendorID) == db::Level::Benign ? v.buf.rec()
                                                                                                  : APVendorRecord{};
  }
  {
    Local<JCCostRecord> k("JCCost");
    k.buf.RecordID = c.JobRecordID.str();
    // A blank key is not looked up either, so a check without a cost record prints with empty cost
    // fields.
    cost = !c.JobRecordID.str().empty() && k.acc.TryFetch(JCCostRecord::KeyRecordID) == db::Level::Benign
               ? k.buf.rec()
               : JCCostRecord{};
  }
  {
    Local<JCHeaderRecord> j("JCHeader");
    j.buf.JobID = c.JobID.str();
    job = !c.JobID.str().empty() && j.acc.TryFetch(JCHeaderRecord::KeyJobID) == db::Level::Benign ? j.buf.rec()
                                                                                                   : JCHeaderRecord{};
  }
  // The order must follow kCompanyNames, because position alone links a value to its name.
  const std::string* block[7] = {&run.CompanyName, &run.CompanyAddress1, &run.CompanyAddress2, &run.CompanyCity,
                                 &run.CompanyState, &run.CompanyZipCode, &run.CompanyPhone};
  for (int i = 0; i < 7; ++i) company[i] = *block[i];
}

}  // namespace twkap::check_layouts
