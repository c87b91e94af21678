/*
 * Decides which fields a purchase order form and a purchase order listing may show, and gives each
 * a caption, a picture and a live value. Name lists per file are expanded to prefixed names such
 * as POD:Text and stripped of withheld ones, and the same filtered lists feed both the field
 * catalogues and the bindings, so what is offered is also what can be read. The data objects bind
 * every name once, at construction, to records held inside themselves; a later load replaces the
 * contents of those records, and the bindings then read the new row. The row builders supply the
 * pairs of header and line to load, one at a time.
 */
#include "twkap/purchase_orders/printing/po_form_fields.h"

#include <cctype>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include "db/dictionary.h"
#include "rt/text.h"
#include "twkap/purchase_orders/printing/po_print_records.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_fields.h"
#include "twkap/shared/record_work.h"

namespace twkap::po_print {

namespace {

// Names written as in the lists of the form's fields; "UD1..10" stands for UD1 to UD10.
std::vector<std::string> expand(const std::string& prefix, const std::string& list) { return expandFieldNames(prefix, list); }

// The order of the names is the order in which the fields are offered. Each name must be declared
// by the POPrint file, since the POFormData constructor throws on one that is not. The pieces join
// into one string, so a piece that is followed by another must keep its trailing blank, or two
// names run together.
const char* kPrintNames =
    "UserID POID BatchID VendorID ShipToType ShipToJob ShipToVendor ShipToCustomer PreparedBy PreparedDate CheckNo "
    "PONumber PrintFlag IssueDate DeliverAfterDate DeliveryDate DeadlineDate PreTaxAmount POAmount InvoiceNumber "
    "InvoiceDate DueDate DiscountExpires PaidDate DiscountAmount NotApproved TaxRate TaxAmount OtherCharges DefaultJob "
    "Taxable ShipToName ShipToAddress1 ShipToAddress2 ShipToCity ShipToState ShipToZip ShipToContact ShipVia "
    "ShipToInstructions ApprovedName ApprovedDate Reconciled ApprovalUserID1 ApprovalUserID2 QuantityReconciled "
    "AmountReconciled SortVendorID SortPONumber FOB Terms VendorLine1 VendorLine2 VendorLine3 ShipToLine1 "
    "ShipToLine2 ShipToLine3";
const char* kVendorNames = "VendorID ExternalID VendorName Address Address2 City State Zip Phone Fax Email UD1..10";
// Serves the form and the listing alike: the form drops the withheld names from it, the listing
// also those of kListJobLeftOut. A name added here therefore appears in both unless it is added to
// one of those sets.
const char* kJobNames =
    "IncludeTaxInBilledToDate JobID JobName OriginalContract OriginalContract2 CurrentContract CurrentContract2 "
    "PriorMonthContract Billed Billed2 Received Received2 Retained Retained2 EightHourLaw BankName BankAddress "
    "BankAddress2 BankCity BankState BankZip BankPhone BankContact LoanNo LoanDate LoanDueDate LoanAmount "
    "InterestRate ArchitectName ArchitectAddress ArchitectAddress2 ArchitectCity ArchitectState ArchitectZip "
    "ArchitectPhone ArchitectContact ArchitectJobNo ArchitectContractDate LastAppDate PrevAppDate AppNo DistOwner "
    "DistArchitect DistContractor DistOther1 DistOther2 DistOther1Desc DistOther2Desc PrintBonding Active Closed "
    "Type CustomerID CustomerID2 IncomeControl Address Address2 City State Zip Country Latitude Longitude "
    "ProjectManager Superintendent Foreman Salesman Estimator Phone Fax BeginConstDate EstimatedCompletionDate "
    "SubstantialCompletionDate CompletionDate CustomerContact Subdivision Lot PlanNo BuildingDescription "
    "ConstructionClass LotSize SquareFootage1..3 EstimatedSalesPrice CertifiedJob ContractNo WageDecisionNo "
    "GeneralSub GeneralContractorName GeneralAddress GeneralCity GeneralState GeneralZip GeneralPhone PayrollNumber "
    "SubmitterName SubmitterTitle FBPaidToPlan FBPaidInCash CertifiedRemarks TaxState UnempState WCState LBState "
    "TaxLocality TaxLocality2 GoverningRegion County TaxID PeakEmploymentCount PeakEmploymentDate BillingTypes "
    "LaborMarkup MaterialMarkup SubcontractMarkup EquipmentMarkup GeneralMarkup BurdenMarkup LaborFlag MaterialFlag "
    "SubcontractFlag EquipmentFlag GeneralFlag BurdenFlag NextPhase UnitForQuantityCalc AIA PriorBilled "
    "PriorStoredMaterial PriorRetainage CurrentBilled CurrentStoredMaterial CurrentRetainage PendingBilled "
    "PendingStoredMaterial PendingRetainage DefaultAIARetainage AIAState AIACounty AIAPrintArchitect AIAStartDate "
    "AIAEndDate AIANotary AIANotaryExpires BillingDay PriorYearsCost PriorYearsProfit PriorYearsBillings "
    "EstimatedTotalCost CompletionStatus TempCompStatus DepartmentID UD1..15 Classification RetentionReconciled "
    "TotalCostToDate UPB TagForClose TargetFringes AIAExtraColumns ContractDate NoInsurance DefaultPONumber AddFringe "
    "BillingType TaxCode APTaxRate BillingFrequency LastBillingDate CreationDate RoundCertFigures Category "
    "ShiftDifferential AIAReadabilityBars AIAReadabilityBarColor AIAArchitectTitle ClaimNumber FPClosed DateClosed "
    "ARAccount LotDescription SalesTaxAccrued SalesTaxpaid ConstMgrCompanyName CertCompany CertAddress1 CertAddress2 "
    "CertCity CertState CertZip";
// Also used by both; listSections moves Text to the front and drops SequenceNo, while the form
// keeps the order written here.
const char* kLineNames =
    "POID DetailID ItemID ItemType TextFlag Description QtyOrdered QtyThisPackSlip QtyRcvdNotInvoiced QtyInvoiced "
    "QtyBackord QtyThisInvoice PriceThisInvoice PreTaxThisInvoice TaxThisInvoice TotalThisInvoice CommittedPrice "
    "UnitPrice PreTaxAmount TaxAmount TotalAmount UnitName DetailType Account JobID CostCode EquipmentID CostCategory "
    "Taxable Reconciliation DeliverAfterDate DeliveryDate DeadlineDate ReceiptDate Comment VendorCatalogID "
    "AmountInvoiced LocationID BinID SerialID ConversionID INVQuantity SequenceNo Text";
// These names carry no prefix, which keeps PreTaxAmount here apart from POP:PreTaxAmount. The
// first five are bound by position to company[0] to company[4], the other five by their spelling
// in the POFormData constructor, so a change here has to be made there too.
const char* kOtherNames[10] = {"CompanyName",  "CompanyLine1", "CompanyLine2",   "CompanyLine3",      "CompanyLine4",
                               "PreTaxAmount", "TaxAmount",    "TaxAmountLabel", "PreTaxAmountLabel", "UserID"};
// Runs parallel to kOtherNames: the picture at an index belongs to the name at the same index.
const char* kOtherPictures[10] = {"@s50", "@s50", "@s50", "@s50", "@s50", "@n-12.2b", "@n-12.2b", "@s15", "@s15", "@s3"};

// The job's bank and loan, and its tax id: kept from a document that goes to the supplier.
const std::set<std::string>& withheld() {
  static const std::set<std::string> s = [] {
    std::set<std::string> out;
    // The set holds full names, for example JCH:TaxID, because expand puts the prefix before each
    // one.
    for (const auto& n : expand("JCH", "BankName BankAddress BankAddress2 BankCity BankState BankZip BankPhone BankContact "
                                       "LoanNo LoanDate LoanDueDate LoanAmount InterestRate TaxID"))
      out.insert(n);
    return out;
  }();
  return s;
}

// Pictures that replace the one pictureOf would derive from the field's type. Keys are full names,
// so an entry for POP:TaxRate does nothing for POM:TaxRate of the listing, which has its own table
// in poListFields.
const std::map<std::string, std::string>& pictures() {
  static const std::map<std::string, std::string> m = [] {
    std::map<std::string, std::string> p;
    auto set = [&](const std::string& pic, const std::vector<std::string>& names) {
      // A name set twice keeps the picture of the later call.
      for (const auto& n : names) p[n] = pic;
    };
    set("@n_6", expand("POP", "VendorID ShipToVendor ShipToCustomer"));
    set("@n6_", {"APV:VendorID"});
    set("@n6", {"POP:SortVendorID", "JCH:PayrollNumber", "JCH:FPClosed", "JCH:NextPhase"});
    set("@n10.2", {"POP:TaxRate", "POD:PriceThisInvoice", "POD:UnitPrice"});
    set("@n14.2", expand("JCH", "OriginalContract OriginalContract2 CurrentContract CurrentContract2 Billed Billed2 Received "
                                "Received2 Retained Retained2 EstimatedSalesPrice PriorBilled PriorStoredMaterial "
                                "PriorRetainage CurrentBilled CurrentStoredMaterial CurrentRetainage PendingBilled "
                                "PendingStoredMaterial PendingRetainage"));
    set("@d17", expand("JCH", "BeginConstDate EstimatedCompletionDate PeakEmploymentDate AIANotaryExpires ContractDate DateClosed"));
    set("@d1b", {"JCH:LastBillingDate", "JCH:CreationDate"});
    set("@n12.2", expand("JCH", "SquareFootage1..3"));
    set("@n3", {"JCH:PeakEmploymentCount"});   // a head count: no places
    set("@n-11.4", expand("JCH", "LaborMarkup MaterialMarkup SubcontractMarkup EquipmentMarkup GeneralMarkup BurdenMarkup"));
    set("@n4~%~", {"JCH:DefaultAIARetainage"});
    set("@n-9.4", {"JCH:APTaxRate"});
    set("@n-14", {"JCH:AIAReadabilityBarColor"});
    set("@s120", {"JCH:CertifiedRemarks"});
    set("@s255", {"JCH:LotDescription", "POD:Text"});
    return p;
  }();
  return m;
}

// Chooses a picture in three steps: the entry in pictures(), then a plain 20-character text when
// no field definition is given, then one derived from the field's kind. A string field of size 30
// gets @s30.
std::string pictureOf(const std::string& name, const db::FieldDef* f) {
  if (auto it = pictures().find(name); it != pictures().end()) return it->second;
  if (!f) return "@s20";
  switch (f->kind) {
    case db::Kind::String: return "@s" + std::to_string(f->size);
    case db::Kind::Date: return "@d1";
    case db::Kind::Decimal:
      if (f->places == 2) return "@n-21.2";
      if (f->places == 4) return "@n-20.4";
      // Only decimals with other than 2 or 4 places come here; one of size 7 with 3 places gives
      // @n-11.3.
      return "@n-" + std::to_string(f->size + 4) + "." + std::to_string(f->places);
    case db::Kind::Byte: return "@n3";
    case db::Kind::ULong: return "@n13";
    case db::Kind::Real: return "@n-15.4";
    default: return "@n-14";
  }
}

const db::FieldDef* fieldOf(const db::FileDef& def, const std::string& fullName) { return fieldOfFile(def, fullName); }

rt::Value readField(const db::FieldDef& f, const void* record) { return readFieldValue(f, record); }

// Ties a file of the dictionary to the prefix its fields are offered under and to its list of
// names. It holds bare pointers to string literals, so copies are cheap and stay valid.
struct Section {
  const char* file;
  const char* prefix;
  const char* names;
};
// The order is binding: the POFormData constructor pairs these four entries by index with its
// print, vendor, job and line records. Swapping two here without swapping them there would read
// one record with the field layout of another.
const Section kSections[] = {
    {"POPrint", "POP", kPrintNames}, {"APVendor", "APV", kVendorNames}, {"JCHeader", "JCH", kJobNames}, {"PODetail", "POD", kLineNames}};

// Called by poFormFields for the catalogue and by the POFormData constructor for the bindings, so
// a name withheld from one is withheld from the other.
std::vector<std::string> offeredNames(const Section& s) {
  std::vector<std::string> out;
  for (const auto& n : expand(s.prefix, s.names))
    if (!poFormWithheld(n)) out.push_back(n);
  return out;
}

// The names of kPrintNames without UserID and without the composed VendorLine and ShipToLine
// texts.
const char* kMasterNames =
    "POID BatchID VendorID ShipToType ShipToJob ShipToVendor ShipToCustomer PreparedBy PreparedDate CheckNo PONumber "
    "PrintFlag IssueDate DeliverAfterDate DeliveryDate DeadlineDate PreTaxAmount POAmount InvoiceNumber InvoiceDate "
    "DueDate DiscountExpires PaidDate DiscountAmount NotApproved TaxRate TaxAmount OtherCharges DefaultJob Taxable "
    "ShipToName ShipToAddress1 ShipToAddress2 ShipToCity ShipToState ShipToZip ShipToContact ShipVia ShipToInstructions "
    "ApprovedName ApprovedDate Reconciled ApprovalUserID1 ApprovalUserID2 QuantityReconciled AmountReconciled "
    "SortVendorID SortPONumber FOB Terms";
// FederalID, PaidLastYear and PaidThisYear stand in this list but do not reach the listing, as
// listWithheld removes them when the sections are built.
const char* kListVendorNames =
    "VendorID VendorName Address Address2 City State Zip Phone Fax Email WebSite Contact FloatDays DBA DBAName Type "
    "Active Print1099 PaidLastYear PaidThisYear FederalID RetentionRate DueTerms DueType DueDays DiscountTerms "
    "DiscountType DiscountDays DiscountRate DefaultAccount CustomerAccount WCompFile WCompExpire WCompCarrier "
    "WCompPolicy WCompSurcharge LiabFile LiabExpire LiabSurcharge LiabCarrier LiabPolicy WarnInvoice WarnAdvance "
    "PurchaseStatus CoPayeeRequired CoPayeeVendorID PrintLienWaiver HoldPayment DefaultTax Aging0 Aging30 Aging60 "
    "Aging90 Aging120 UD1..10";
// Subtracted from the expanded kJobNames. LotDescription is among them because listSections puts
// it first by hand; without this entry it would be offered twice.
const char* kListJobLeftOut =
    "IncludeTaxInBilledToDate OriginalContract2 CurrentContract2 Billed2 Received2 Retained2 CustomerID2 Country "
    "Latitude Longitude Estimator UD11 UD12 UD13 UD14 UD15 TagForClose TargetFringes AIAExtraColumns ContractDate "
    "NoInsurance DefaultPONumber AddFringe BillingType TaxCode APTaxRate BillingFrequency LastBillingDate CreationDate "
    "RoundCertFigures Category ShiftDifferential AIAReadabilityBars AIAReadabilityBarColor AIAArchitectTitle "
    "ClaimNumber FPClosed DateClosed ARAccount SalesTaxAccrued SalesTaxpaid ConstMgrCompanyName CertCompany "
    "CertAddress1 CertAddress2 CertCity CertState CertZip LotDescription";

// Adds three vendor fields to what the form withholds. The form does not need them in its own set,
// because kVendorNames does not contain them.
bool listWithheld(const std::string& name) {
  return poFormWithheld(name) || name == "APV:FederalID" || name == "APV:PaidLastYear" || name == "APV:PaidThisYear";
}

// The listing's sections, in the order the designer lists them: POMaster, PODetail (Text first,
// without SequenceNo), JCHeader (LotDescription first, without the fields the listing leaves out)
// and APVendor.
std::vector<std::pair<Section, std::vector<std::string>>> listSections() {
  // Each entry pairs a section with the names to offer. Callers must take the names from the
  // second part, since the section's own list is still the unfiltered one.
  std::vector<std::pair<Section, std::vector<std::string>>> out;
  // Every section passes through this filter last, so names put in front by hand are checked like
  // the rest.
  auto keep = [](const std::vector<std::string>& names) {
    std::vector<std::string> k;
    for (const auto& n : names)
      if (!listWithheld(n)) k.push_back(n);
    return k;
  };
  out.push_back({{"POMaster", "POM", kMasterNames}, keep(expand("POM", kMasterNames))});
  std::vector<std::string> lines = {"POD:Text"};
  // Text is skipped because it already heads the list.
  for (const auto& n : expand("POD", kLineNames))
    if (n != "POD:Text" && n != "POD:SequenceNo") lines.push_back(n);
  out.push_back({{"PODetail", "POD", kLineNames}, keep(lines)});
  std::set<std::string> leftOut;
  for (const auto& n : expand("JCH", kListJobLeftOut)) leftOut.insert(n);
  std::vector<std::string> jobs = {"JCH:LotDescription"};
  for (const auto& n : expand("JCH", kJobNames))
    if (!leftOut.count(n)) jobs.push_back(n);
  out.push_back({{"JCHeader", "JCH", kJobNames}, keep(jobs)});
  out.push_back({{"APVendor", "APV", kListVendorNames}, keep(expand("APV", kListVendorNames))});
  return out;
}

// A PO's vendor and default job as the forms read them: blank when not on file.
APVendorRecord vendorOf(uint32_t id) {
  Local<APVendorRecord> v("APVendor");
  v.buf.VendorID = id;
  // An id of 0 means no vendor and is answered without a read. The result is a copy, so it
  // outlives the local buffer.
  return id && v.acc.TryFetch(APVendorRecord::KeyVendorID) == db::Level::Benign ? v.buf.rec() : APVendorRecord{};
}
JCHeaderRecord jobOf(const std::string& id) {
  Local<JCHeaderRecord> j("JCHeader");
  j.buf.JobID = id;
  // The id is clipped first, so one made only of blanks counts as no job and is not looked up.
  return !rt::clip(id).empty() && j.acc.TryFetch(JCHeaderRecord::KeyJobID) == db::Level::Benign ? j.buf.rec() : JCHeaderRecord{};
}

}  // namespace

// Compares the full name exactly, prefix included: JCH:TaxID is withheld, while TaxID alone would
// not match.
bool poFormWithheld(const std::string& name) { return withheld().count(name) != 0; }

// Looks for a fixed caption under the full name first, and otherwise builds one from the name
// without its prefix. POP:ShipToAddress1 becomes Ship To Address 1, and APV:Aging120 becomes Aging
// 120, as only the first digit after a letter gets a blank.
std::string poFormCaption(const std::string& name) {
  static const std::map<std::string, std::string> fixed = [] {
    std::map<std::string, std::string> m{{"JCH:Closed", "Job is Closed"},
                                         {"JCH:DefaultAIARetainage", "Default AIA Retainage"},
                                         {"POP:Reconciled", "0=Unreconciled\r\n1=Partially Reconciled\r\n2=Fully Reconciled"}};
    for (int i = 1; i <= 10; ++i) {
      m["APV:UD" + std::to_string(i)] = "User Defined Field " + std::to_string(i);
      m["JCH:UD" + std::to_string(i)] = "User Defined Field " + std::to_string(i);
    }
    return m;
  }();
  if (auto it = fixed.find(name); it != fixed.end()) return it->second;
  // a blank before a capital after a small letter or a digit, before a digit after a letter, and
  // before a small letter after two or more capitals
  const std::string n = name.substr(name.find(':') == std::string::npos ? 0 : name.find(':') + 1);
  // Starts empty and grows by one character of the name per step, with a blank put before it where
  // a word begins.
  std::string out;
  for (size_t i = 0; i < n.size(); ++i) {
    // The cast matters because the character functions of the C library are undefined for a
    // negative char.
    const auto up = [&](size_t k) { return std::isupper(static_cast<unsigned char>(n[k])) != 0; };
    const auto low = [&](size_t k) { return std::islower(static_cast<unsigned char>(n[k])) != 0; };
    const auto dig = [&](size_t k) { return std::isdigit(static_cast<unsigned char>(n[k])) != 0; };
    const auto alpha = [&](size_t k) { return std::isalpha(static_cast<unsigned char>(n[k])) != 0; };
    // The tests on the position come first because the helpers index the characters before i
    // without checking: i - 1 needs i above 0, and i - 2 needs i of at least 2.
    if (i > 0 && ((up(i) && (low(i - 1) || dig(i - 1))) || (dig(i) && alpha(i - 1)) || (low(i) && i >= 2 && up(i - 1) && up(i - 2))))
      out += ' ';
    out += n[i];
  }
  return out;
}

// Built on the first call and kept for the life of the program, so the dictionary must be usable
// by then and later changes to it do not show here. The returned reference stays valid.
const std::vector<POFormField>& poFormFields() {
  static const std::vector<POFormField> fields = [] {
    std::vector<POFormField> out;
    for (const Section& s : kSections) {
      // A file the dictionary does not have leaves a null definition, and pictureOf then falls
      // back to its fixed entry or to the 20-character text.
      const db::FileDef* def = db::dictionary().find(s.file);
      for (const std::string& n : offeredNames(s))
        out.push_back({n, poFormCaption(n), pictureOf(n, def ? fieldOf(*def, n) : nullptr), s.file});
    }
    for (int i = 0; i < 10; ++i) out.push_back({kOtherNames[i], poFormCaption(kOtherNames[i]), kOtherPictures[i], "Others"});
    return out;
  }();
  return fields;
}

// Binds each offered name to a reader of one field in one of this object's records. No record is
// loaded yet; the readers fetch a value when they are asked for it.
POFormData::POFormData() {
  // Must stay in the order of kSections, whose index selects the record.
  const void* records[4] = {&print, &vendor, &job, &line};
  for (size_t s = 0; s < 4; ++s) {
    const db::FileDef& def = db::dictionary().get(kSections[s].file);
    for (const std::string& n : offeredNames(kSections[s])) {
      const db::FieldDef* f = fieldOf(def, n);
      // Stops at construction when a name list and the dictionary disagree, so a misspelt or
      // removed field shows itself at once, by name, and not later as an empty place on a printed
      // form.
      if (!f) throw std::logic_error("the purchase order form offers " + n + ", which its file does not declare");
      const void* rec = records[s];
      // The reader keeps two pointers by value: the field's definition in the dictionary and the
      // address of a member of this object. The bindings are good only while both stay where they
      // are.
      bindings_.bind(n, [f, rec]() { return readField(*f, rec); });
    }
  }
  // Matches the first five of kOtherNames, the company's name and its four lines, to the five
  // company texts by index.
  for (int i = 0; i < 5; ++i) bindings_.bind(kOtherNames[i], company[i]);
  bindings_.bind("PreTaxAmount", preTaxAmount);
  bindings_.bind("TaxAmount", taxAmount);
  bindings_.bind("TaxAmountLabel", taxAmountLabel);
  bindings_.bind("PreTaxAmountLabel", preTaxAmountLabel);
  bindings_.bind("UserID", userId);
}

// Fills the object for one row of poFormRows. The records are assigned in place and never replaced
// by other objects, because the bindings hold their addresses. Vendor and job are looked up again
// on each call, and a missing one is overwritten with a blank record, so nothing of the row before
// remains.
void POFormData::load(const POPrintRecord& p, const PODetailRecord& l) {
  print = p;
  line = l;
  vendor = vendorOf(p.VendorID);
  job = jobOf(p.DefaultJob.str());
  const PrintState& st = state();
  company[0] = st.companyName;
  // Shifted by one, since company[0] holds the name: companyLines[0] goes to company[1] and
  // companyLines[3] to company[4].
  for (int i = 0; i < 4; ++i) company[i + 1] = st.companyLines[i];
  // the PO's own amounts before and after tax, for a form's totals
  preTaxAmount = rt::Decimal(p.PreTaxAmount);
  taxAmount = rt::Decimal(p.TaxAmount);
  preTaxAmountLabel = "Subtotal";
  taxAmountLabel = "Sales Tax";
  // The unprefixed UserID does not come from the print record; the user stored there is offered as
  // POP:UserID.
  userId = rt::clip(UserID.str());
}

// Pairs each print record with each of its lines. A row keeps the record's position and not a
// copy, so the rows fit only the same vector in the same order. Two records with three lines and
// none give four rows: three with index 0 and one with index 1.
std::vector<POFormRow> poFormRows(const std::vector<POPrintRecord>& records) {
  std::vector<POFormRow> out;
  for (size_t i = 0; i < records.size(); ++i) {
    const std::vector<PODetailRecord> lines = linesFor(records[i]);
    // A PO without lines still gets one row with a blank line, or it would not be printed at all.
    if (lines.empty()) out.push_back({i, PODetailRecord{}});
    for (const auto& l : lines) out.push_back({i, l});
  }
  return out;
}

// The listing's counterpart of poFormFields, built once in the same way but from listSections,
// with captions and pictures of its own that go before the shared ones.
const std::vector<POFormField>& poListFields() {
  static const std::vector<POFormField> fields = [] {
    // Captions that the general rule would word differently: POM:ShipToCity would otherwise read
    // Ship To City.
    static const std::map<std::string, std::string> fixed = {
        {"POM:Reconciled", "0=Unreconciled\r\n1=Partially Reconciled\r\n2=Fully Reconciled"},
        {"POM:ShipToCity", "City"},
        {"POM:ShipToContact", "Contact"},
        {"APV:DBA", "Vendor is an individual Doing Business As a company name"},
        {"APV:WarnInvoice", "Warn when Invoice Date exceeds Expiration Date"},
        {"APV:WarnAdvance", "Warn 30 Days in Advance of Expiration"}};
    // Asked before pictureOf, so an entry here wins over both the shared table and the field's
    // type. The POM names need entries because the shared table knows the same fields only under
    // POP.
    static const std::map<std::string, std::string> listPictures = {
        {"POM:VendorID", "@n_6"}, {"POM:ShipToVendor", "@n_6"}, {"POM:ShipToCustomer", "@n_6"}, {"POM:TaxRate", "@n10.2"},
        {"APV:DefaultTax", "@n10.3"}, {"APV:DueDays", "@n2"}, {"APV:DiscountDays", "@n2"}, {"APV:DiscountRate", "@n5.2"},
        {"APV:WCompSurcharge", "@n5.2"}, {"APV:LiabSurcharge", "@n5.2"}, {"APV:RetentionRate", "@n6.2"},
        {"APV:WCompExpire", "@d1"}, {"APV:LiabExpire", "@d1"}, {"APV:Print1099", "@s1"}};
    std::vector<POFormField> out;
    for (const auto& [s, names] : listSections()) {
      const db::FileDef* def = db::dictionary().find(s.file);
      for (const std::string& n : names) {
        auto c = fixed.find(n);
        auto p = listPictures.find(n);
        out.push_back({n, c != fixed.end() ? c->second : poFormCaption(n),
                       p != listPictures.end() ? p->second : pictureOf(n, def ? fieldOf(*def, n) : nullptr), s.file});
      }
    }
    // The listing offers only this one field from outside the files, and the POListData
    // constructor binds it separately under the same name.
    out.push_back({"CompanyName", poFormCaption("CompanyName"), "@s50", "Others"});
    return out;
  }();
  return fields;
}

POListData::POListData() {
  // Records are found here by file name, so the order of the sections does not matter. A section
  // added for another file needs an entry, or the lookup with at throws.
  const std::map<std::string, const void*> records = {{"POMaster", &master}, {"PODetail", &line}, {"JCHeader", &job}, {"APVendor", &vendor}};
  for (const auto& [s, names] : listSections()) {
    const db::FileDef& def = db::dictionary().get(s.file);
    const void* rec = records.at(s.file);
    for (const std::string& n : names) {
      const db::FieldDef* f = fieldOf(def, n);
      if (!f) throw std::logic_error("the purchase order listing offers " + n + ", which its file does not declare");
      // As on the form, the reader points into this object and into the dictionary, and reads the
      // value at the moment it is asked.
      bindings_.bind(n, [f, rec]() { return readField(*f, rec); });
    }
  }
  bindings_.bind("CompanyName", companyName);
}

// Copies the PO and its line into the bound records and reads vendor and job afresh; one not on
// file comes out blank.
void POListData::load(const POMasterRecord& po, const PODetailRecord& l) {
  master = po;
  line = l;
  vendor = vendorOf(po.VendorID);
  job = jobOf(po.DefaultJob.str());
  companyName = rt::clip(CompanyName.str());
}

// Builds every row in memory before returning: POs in file order, each with its lines. Header and
// lines are read through separate buffers, so walking the lines of a PO does not disturb the
// position in the PO file.
std::vector<POListRow> poListRows() {
  std::vector<POListRow> out;
  Local<POMasterRecord> m("POMaster");
  Local<PODetailRecord> d("PODetail");
  m.acc.SetFile();
  while (m.acc.TryNext() == db::Level::Benign) {
    // A copy is needed because the next read overwrites the buffer, and every row of this PO
    // carries the header.
    const POMasterRecord po = m.buf.rec();
    // The PO's id has to be in the buffer before the range is set, since the range is limited to
    // that id.
    d.buf.POID = po.POID;
    d.acc.SetRange(PODetailRecord::KeyPOID, 1);
    bool any = false;
    while (d.acc.TryNext() == db::Level::Benign) {
      out.push_back({po, d.buf.rec()});
      any = true;
    }
    // As in poFormRows, a PO without lines keeps one row with a blank line and so still appears in
    // the listing.
    if (!any) out.push_back({po, PODetailRecord{}});
  }
  return out;
}

}  // namespace twkap::po_print
