/*
 * Builds what a user-designed posted invoice analysis prints from: a catalogue of fields, a list
 * of rows and the values of one row at a time. kSections drives both the catalogue and the
 * bindings, so a record field offered to the designer is also one an expression can read.
 * agingFormRows runs the aging once and keeps just ids and figures; AgingFormData::load then reads
 * a row's records again. One AgingFormData can be loaded for row after row, each time with the
 * AgingFormRows the row came from, because the vendor and report totals are taken from there.
 */
#include "twkap/analysis/designed_aging.h"

#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include "db/dictionary.h"
#include "rt/text.h"
#include "twkap/analysis/format_rules.h"
#include "twkap/purchase_orders/printing/po_form_fields.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_fields.h"
#include "twkap/shared/record_work.h"

namespace twkap::analysis {

// The order is shared by index: the captions in agingFormCaption and the slots in setFigures
// follow it, 0 to 4 being the buckets of AgingFigures::open and 5 to 8 the gross due, retention,
// net due and discount. Reordering the names here alone would show one figure under another's
// name.
const char* const kAgingFigureNames[9] = {"Current", "Days30", "Days60",    "Days90",  "Over90",
                                          "GrossDue", "Retention", "NetDue", "Discount"};

namespace {

// One record of the form's view. The names are parted by spaces and each gets the prefix, so "APV"
// and "VendorID" give "APV:VendorID"; "UD1..10" stands for the ten names UD1 to UD10. The position
// in kSections matters too, as AgingFormData pairs it with a record by index.
struct Section {
  const char* file;
  const char* prefix;
  const char* names;
};

// The files of the form's view and their fields, in the designer's order.  The vendor's tax id is
// kept from the form: an aging report goes to banks and auditors.
const Section kSections[] = {
    {"APVendor", "APV",
     "VendorID VendorName Address Address2 City State Zip Phone Fax Email WebSite Contact FloatDays DBA DBAName Type "
     "Active Print1099 PaidLastYear PaidThisYear RetentionRate DueTerms DueType DueDays DiscountTerms DiscountType "
     "DiscountDays DiscountRate DefaultAccount CustomerAccount WCompFile WCompExpire WCompCarrier WCompPolicy "
     "WCompSurcharge WCompCoverage LiabFile LiabExpire LiabSurcharge LiabCarrier LiabPolicy LiabCoverage WarnInvoice "
     "WarnAdvance PurchaseStatus CoPayeeRequired CoPayeeVendorID PrintLienWaiver HoldPayment DefaultTax Aging0 "
     "Aging30 Aging60 Aging90 Aging120 UD1..10"},
    {"APInv", "API",
     "InvoiceID BatchNo Posted FPPosted FPPostedLabel PostedJournalNo VendorID EnterDate Type InvoiceNo InvoiceDate "
     "PayStatusFlag PrePaid PaidDate CheckNo CheckingAccount DiscountTaken PartialPayment DueDate JobID CostCode "
     "NonDiscountable NotApproved BackChargeAccountType BackChargeAccount BackCharged WCSurchargeAccount "
     "WCSurchargeAmount Quantity Tax Discount Retention DiscountExpires Description PurchaseOrderID POID "
     "ApprovedAmount RetentionBillingsApplied RetentionToBePosted DiscountToBePosted PreTaxAmount Payments "
     "PendingPayments PendingCoPayee PendingHandCheck PendingHandCheckDate PendingCheckingAccount HoldPayment OneCheck "
     "ApprovalUserID1 ApprovalUserID2 UPBInvoiceID HoldReason Terms"},
    {"APDetail", "APD",
     "DetailID InvoiceID ControlAccount DetailType JobID CostCode EquipmentID CostCategory AccountDisplay Amount "
     "UnitCost Taxable TaxAmount TotalAmount Quantity RecInvID AmtRec PayAmount CoPayee Payments PendingPayments "
     "LocationID BinID SerialID ItemID GLTID Description ConversionID INVQuantity UnitName"},
    {"JCCost", "JCC",
     "EntryMask JobID CostCode CostType OriginalBudget ChangeOrders CurrentBudget CostToDate UnitName "
     "OriginalUnitBudget ChangeOrderUnits CurrentUnitBudget UnitsToDate Description"},
};

// Each picture with the fields that show through it.
const std::map<std::string, std::string>& pictures() {
  static const std::map<std::string, std::string> m = [] {
    const std::pair<const char*, const char*> table[] = {
        {"@n6_", "APV:VendorID"},
        {"@s50", "APV:VendorName APV:Address APV:Address2 API:Description CompanyName"},
        {"@s30", "APV:City APV:DBAName APV:CustomerAccount APV:WCompCarrier APV:LiabCarrier API:InvoiceNo API:HoldReason"},
        {"@s2", "APV:State"},
        {"@s10", "APV:Zip API:BatchNo API:JobID APD:JobID APD:EquipmentID APD:CostCategory APD:LocationID APD:BinID "
                 "JCC:JobID JCC:CostCode"},
        {"@s20", "APV:Phone APV:Fax APV:WCompPolicy APV:LiabPolicy"},
        {"@s60", "APV:Email"},
        {"@s40", "APV:WebSite APV:Contact APV:UD1 APV:UD2 APV:UD3 APV:UD4 APV:UD5 APV:UD6 APV:UD7 APV:UD8 APV:UD9 APV:UD10"},
        {"@n3", "APV:FloatDays APV:DBA APV:Active APV:WCompFile APV:LiabFile APV:WarnInvoice APV:WarnAdvance "
                "APV:CoPayeeRequired APV:PrintLienWaiver APV:HoldPayment APV:Aging0 APV:Aging30 APV:Aging60 APV:Aging90 "
                "APV:Aging120 API:Posted API:PrePaid API:PartialPayment API:HoldPayment API:OneCheck APD:Taxable"},
        {"@s1", "APV:Type APV:Print1099 APV:DueType APV:DiscountType APV:PurchaseStatus API:Type API:PayStatusFlag "
                "JCC:CostType"},
        {"@n14.2", "APV:PaidLastYear APV:PaidThisYear API:NonDiscountable API:NotApproved API:BackCharged API:Tax "
                   "API:RetentionBillingsApplied API:RetentionToBePosted APD:TaxAmount JCC:OriginalBudget "
                   "JCC:CurrentBudget"},
        {"@s15", "APV:FederalID APV:DueTerms APV:DiscountTerms API:CheckNo API:PurchaseOrderID API:Terms"},
        {"@n6.2", "APV:RetentionRate"},
        {"@n2", "APV:DueDays APV:DiscountDays"},
        {"@n5.2", "APV:DiscountRate APV:WCompSurcharge APV:LiabSurcharge"},
        {"@s12", "APV:DefaultAccount API:CheckingAccount API:WCSurchargeAccount API:PendingHandCheck "
                 "API:PendingCheckingAccount APD:ControlAccount"},
        {"@d1", "APV:WCompExpire APV:LiabExpire"},
        {"@n-21.2", "APV:WCompCoverage APV:LiabCoverage API:DiscountTaken API:WCSurchargeAmount API:Discount "
                    "API:Retention API:ApprovedAmount API:DiscountToBePosted API:PreTaxAmount API:Payments "
                    "API:PendingPayments APD:Amount APD:TotalAmount APD:AmtRec APD:PayAmount APD:Payments "
                    "APD:PendingPayments APD:INVQuantity JCC:ChangeOrders"},
        {"@n13", "APV:CoPayeeVendorID API:POID API:PendingCoPayee API:UPBInvoiceID APD:DetailID APD:CoPayee "
                 "APD:SerialID APD:GLTID APD:ConversionID"},
        {"@n10.3", "APV:DefaultTax APD:UnitCost"},
        {"@n_6", "API:InvoiceID"},
        {"@n6", "API:FPPosted"},
        {"@s5", "API:FPPostedLabel"},
        {"@n-14", "API:PostedJournalNo"},
        {"@n_5", "API:VendorID"},
        {"@d17", "API:EnterDate API:InvoiceDate API:PaidDate API:DueDate API:DiscountExpires API:PendingHandCheckDate"},
        {"@s14", "API:CostCode APD:CostCode JCC:EntryMask"},
        {"@s11", "API:BackChargeAccountType APD:DetailType"},
        {"@s24", "API:BackChargeAccount"},
        {"@n10.2", "API:Quantity"},
        {"@s3", "API:ApprovalUserID1 API:ApprovalUserID2"},
        {"@n10", "APD:InvoiceID APD:RecInvID"},
        {"@s100", "APD:AccountDisplay APD:Description JCC:Description"},
        {"@n-20.4", "APD:Quantity JCC:OriginalUnitBudget JCC:ChangeOrderUnits JCC:CurrentUnitBudget JCC:UnitsToDate"},
        {"@s25", "APD:ItemID"},
        {"@s8", "APD:UnitName JCC:UnitName"},
        {"@n-14.2", "JCC:CostToDate"},
    };
    // The table is written by picture and turned round here to be looked up by field: "@n2" with
    // "APV:DueDays APV:DiscountDays" becomes two entries. A name listed under two pictures would
    // keep the later one.
    std::map<std::string, std::string> out;
    for (const auto& [pic, names] : table) {
      std::istringstream words(names);
      for (std::string n; words >> n;) out[n] = pic;
    }
    return out;
  }();
  return m;
}

// The full names of a section's fields in their listed order. Both agingFormFields and the
// AgingFormData constructor go through here, so the tax id stays out of the catalogue and the
// bindings alike even if its name is added to kSections.
std::vector<std::string> offered(const Section& s) {
  std::vector<std::string> out;
  for (const std::string& n : expandFieldNames(s.prefix, s.names))
    if (n != "APV:FederalID") out.push_back(n);
  return out;
}

// Starts from zeroed figures, so the result is the group's own amounts and not a running total.
AgingFigures figuresOf(const AgingGroup& g) {
  AgingFigures f;
  f.add(g);
  return f;
}

// Cents become a decimal with two places: 12345 gives 123.45.
rt::Decimal money(Cents c) { return rt::Decimal::fromScaled(c, 2); }

}  // namespace

// Adds to what is already held, which lets the same method make one invoice's figures, a vendor's
// totals and the report's. Net due is summed as the group worked it out, not derived again from
// the other sums.
void AgingFigures::add(const AgingGroup& g) {
  for (int i = 0; i < 5; ++i) open[i] += g.open[i];
  grossDue += g.grossDue;
  retention += g.totalRetainage;
  netDue += g.netDue;
  discount += g.totalDiscount;
}

// Looks in the fixed captions first and leaves other names to the purchase order form's caption
// rule. The fixed map is built on the first call and then kept.
std::string agingFormCaption(const std::string& name) {
  static const std::map<std::string, std::string> fixed = [] {
    std::map<std::string, std::string> m{
        {"APV:DBA", "Vendor is an individual Doing Business As a company name"},
        {"APV:WarnInvoice", "Warn when Invoice Date exceeds Expiration Date"},
        {"APV:WarnAdvance", "Warn 30 Days in Advance of Expiration"},
        {"API:PrePaid", "Type"},
        {"API:CheckingAccount", "Checking Account number for Paid Invoices"},
        {"APD:ItemID", "Item ID Number"},
        {"JCC:ChangeOrders", "Change Order Total"},
        {"FirstLine", "First Line of the Invoice"},
        {"AsOfDate", "Aged As Of"}};
    for (int i = 1; i <= 10; ++i) m["APV:UD" + std::to_string(i)] = "User Defined Field " + std::to_string(i);
    const char* captions[9] = {"Current", "30 Days", "60 Days", "90 Days", "Over 90 Days", "Gross Due", "Retention",
                               "Net Due", "Discount Available"};
    // Joins level and figure both in the name and in the caption: "VendorDays30" gets "Vendor 30
    // Days" and "ReportDiscount" gets "Report Discount Available".
    for (int i = 0; i < 9; ++i)
      for (const char* level : {"Invoice", "Vendor", "Report"})
        m[std::string(level) + kAgingFigureNames[i]] = std::string(level) + " " + captions[i];
    return m;
  }();
  if (auto it = fixed.find(name); it != fixed.end()) return it->second;
  return po_print::poFormCaption(name);
}

// Built once and returned by reference. The record fields come first, section by section, then the
// "@Data" names: three single values and 27 figures, nine for each of three levels. Each "@Data"
// name must also be bound in the AgingFormData constructor under the same spelling.
const std::vector<AgingFormField>& agingFormFields() {
  static const std::vector<AgingFormField> fields = [] {
    std::vector<AgingFormField> out;
    for (const Section& s : kSections)
      for (const std::string& n : offered(s)) {
        // A field without an entry in the picture table is still offered, shown as "@s20".
        auto p = pictures().find(n);
        out.push_back({n, agingFormCaption(n), p != pictures().end() ? p->second : "@s20", s.file});
      }
    out.push_back({"CompanyName", "Company Name", "@s50", "@Data"});
    out.push_back({"AsOfDate", agingFormCaption("AsOfDate"), "@d1", "@Data"});
    out.push_back({"FirstLine", agingFormCaption("FirstLine"), "@n1", "@Data"});
    for (const char* level : {"Invoice", "Vendor", "Report"})
      for (const char* figure : kAgingFigureNames) {
        const std::string n = std::string(level) + figure;
        out.push_back({n, agingFormCaption(n), "@n-15.2", "@Data"});
      }
    return out;
  }();
  return fields;
}

// Runs the standard aging with a freshly primed format instead of a saved one, so no user's limits
// narrow the rows. Each invoice is aged in a group of its own, and that one group feeds its first
// row, its vendor's total and the report's total, which keeps the three levels in agreement.
AgingFormRows agingFormRows(int32_t today) {
  AgingFormRows out;
  out.asOf = today;
  APLimitsRecord f;
  primeAgingFormat(f);
  SelectionContext c;
  c.today = today;
  std::set<uint32_t> seen;
  Local<APDetailRecord> d("APDetail");
  streamAging(f, c, [&](AgingSelection& v) {
    for (const AgingInvoice& r : v.rows) {
      // An invoice id counts once in the run. Should the stream give it again, it is passed over
      // before anything is added, or its amounts would be doubled in the totals and its lines
      // repeated.
      if (!seen.insert(r.invoiceId).second) continue;
      AgingGroup g;
      g.add(r, f, today);
      const AgingFigures figures = figuresOf(g);
      out.vendors[r.vendorId].add(g);
      out.totals.add(g);
      // The buffer is reused between invoices, so it is cleared before the invoice id is set as
      // the held part of the key.
      d.buf.clear();
      d.buf.InvoiceID = r.invoiceId;
      bool first = true;
      if (d.acc.SetRange(APDetailRecord::KeyInvoiceID, 1) == db::Level::Benign)
        while (d.acc.TryNext() == db::Level::Benign) {
          // For an invoice of 500.00 with three lines the rows carry 500.00, 0.00 and 0.00, so a
          // sum over the rows gives 500.00 and not 1500.00.
          out.rows.push_back({r.vendorId, r.invoiceId, d.buf.DetailID, first, first ? figures : AgingFigures{}});
          first = false;
        }
      // `first` is still true when no line was read, so the invoice gets one row with detail id 0
      // and its figures are not lost from the form.
      if (first) out.rows.push_back({r.vendorId, r.invoiceId, 0, true, figures});
    }
    // Answering true lets the aging go on to its next selection.
    return true;
  });
  return out;
}

// Binds each offered name once; later loads change the values behind the names and not the
// bindings.
AgingFormData::AgingFormData() {
  // In the order of kSections: vendor, invoice, line, cost. A section moved there must be moved
  // here as well, or its fields would be read out of another record's memory.
  const void* records[4] = {&vendor, &invoice, &line, &cost};
  for (size_t s = 0; s < 4; ++s) {
    const db::FileDef& def = db::dictionary().get(kSections[s].file);
    for (const std::string& n : offered(kSections[s])) {
      const db::FieldDef* f = fieldOfFile(def, n);
      // A misspelt or dropped field name stops the construction at once instead of surfacing later
      // in the middle of a print.
      if (!f) throw std::logic_error("the posted invoice analysis form offers " + n + ", which its file does not declare");
      const void* rec = records[s];
      // Keeps pointers to the field's definition and to this object's own record, and reads the
      // field when the expression is evaluated. A load is thus seen without binding again, but the
      // object must stay where it is, which is why copying is deleted.
      bindings_.bind(n, [f, rec]() { return readFieldValue(*f, rec); });
    }
  }
  bindings_.bind("CompanyName", companyName);
  bindings_.bind("AsOfDate", asOf);
  bindings_.bind("FirstLine", firstLine);
  for (int i = 0; i < 9; ++i) {
    bindings_.bind(std::string("Invoice") + kAgingFigureNames[i], invoiceFigures[i]);
    bindings_.bind(std::string("Vendor") + kAgingFigureNames[i], vendorFigures[i]);
    bindings_.bind(std::string("Report") + kAgingFigureNames[i], reportFigures[i]);
  }
}

namespace {
// Fills the nine slots in the order of kAgingFigureNames; the constructor binds slot i under name
// i.
void setFigures(rt::Decimal (&to)[9], const AgingFigures& f) {
  for (int i = 0; i < 5; ++i) to[i] = money(f.open[i]);
  to[5] = money(f.grossDue);
  to[6] = money(f.retention);
  to[7] = money(f.netDue);
  to[8] = money(f.discount);
}
}  // namespace

// Replaces all of the previous row's values. The steps depend on each other: the line must be read
// before the cost, since its job, cost code and category choose the cost record.
void AgingFormData::load(const AgingFormRow& row, const AgingFormRows& all) {
  Local<APVendorRecord> v("APVendor");
  v.buf.VendorID = row.vendorId;
  vendor = v.acc.TryFetch(APVendorRecord::KeyVendorID) == db::Level::Benign ? v.buf.rec() : APVendorRecord{};
  Local<APInvRecord> i("APInv");
  i.buf.InvoiceID = row.invoiceId;
  invoice = i.acc.TryFetch(APInvRecord::KeyInvoiceID) == db::Level::Benign ? i.buf.rec() : APInvRecord{};
  // Blanked before any read, so a row without a line or without a job does not show the line or
  // cost of the row loaded before it.
  line = APDetailRecord{};
  cost = JCCostRecord{};
  if (row.detailId) {
    Local<APDetailRecord> d("APDetail");
    d.buf.DetailID = row.detailId;
    if (d.acc.TryFetch(APDetailRecord::KeyDetailID) == db::Level::Benign) line = d.buf.rec();
  }
  // the line's job cost line: of its cost type (category) when there is one, else the code's first
  if (!rt::clip(line.JobID.str()).empty()) {
    Local<JCCostRecord> j("JCCost");
    j.buf.JobID = line.JobID.str();
    j.buf.EntryMask = line.CostCode.str();
    const std::string type = rt::upper(rt::clip(line.CostCategory.str()));
    bool first = true;
    // Walks the cost records of the job and code. With types L, M and O on file, category M takes
    // L first, then replaces it with M and stops; category X matches none and keeps L.
    if (j.acc.SetRange(JCCostRecord::KeyJobCodeType, 2) == db::Level::Benign)
      while (j.acc.TryNext() == db::Level::Benign) {
        const bool ofType = rt::upper(rt::clip(j.buf.CostType.str())) == type;
        if (first || ofType) cost = j.buf.rec();
        if (ofType) break;
        first = false;
      }
  }
  companyName = rt::clip(CompanyName.str());
  asOf = all.asOf;
  firstLine = row.first ? 1 : 0;
  setFigures(invoiceFigures, row.figures);
  auto vt = all.vendors.find(row.vendorId);
  // Vendor and report totals are set on each row, not just an invoice's first one, so a form
  // should print them and not sum them over its rows. A vendor missing from the totals shows
  // zeros.
  setFigures(vendorFigures, vt != all.vendors.end() ? vt->second : AgingFigures{});
  setFigures(reportFigures, all.totals);
}

}  // namespace twkap::analysis
