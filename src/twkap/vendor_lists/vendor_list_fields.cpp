/*
 * Supplies the fields that a vendor list can print and the code that reads their values. A fixed
 * table becomes the catalogue returned by vendorListFields(), and the VendorListData constructor
 * walks that catalogue to bind each name to a reader. The readers look at the record standing in
 * vendor when they are called, so moving to the next vendor means replacing that record, not
 * binding again. Bank details are the exception: they come from the vendor's bank record, read on
 * demand and remembered for the current vendor. allVendors() loads the vendor records themselves.
 */
#include "twkap/vendor_lists/vendor_list_fields.h"

#include <functional>
#include <stdexcept>
#include <utility>

#include "db/dictionary.h"
#include "twkap/shared/files.h"
#include "twkap/shared/record_fields.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/vendor_bank.h"

namespace twkap::vendor_lists {

namespace {

// One line of the table: the field name without its "APV:" prefix, the caption and the print
// picture. Apart from the EFT fields bound to the bank record, a name must exist in the vendor
// file's dictionary entry, or constructing VendorListData throws.
struct Offered {
  const char* field;
  const char* caption;
  const char* picture;
};
// The vendor's fields as the designer offers them. The four EFT fields keep their names but print the
// vendor's bank record, the one place EFT Settings keeps and the ACH file pays from.
const Offered kOffered[] = {
    {"VendorID", "Vendor ID", "@n6_"}, {"VendorName", "Vendor Name", "@s50"}, {"Address", "Address", "@s50"},
    {"Address2", "Address 2", "@s50"}, {"City", "City", "@s30"}, {"State", "State", "@s2"}, {"Zip", "Zip", "@s10"},
    {"Country", "Country", "@s30"}, {"Phone", "Phone", "@s20"}, {"Extension", "Extension", "@s6"}, {"Fax", "Fax", "@s20"},
    {"Email", "Email", "@s60"}, {"WebSite", "Web Site", "@s40"}, {"Contact", "Contact", "@s40"},
    {"FloatDays", "Float Days", "@n3"}, {"DBA", "Vendor is an individual Doing Business As a company name", "@n3"},
    {"DBAName", "DBAN ame", "@s30"}, {"Type", "Type", "@s1"}, {"Category", "Category", "@s30"}, {"Active", "Active", "@n3"},
    {"Print1099", "Print 1099", "@s1"}, {"Print1099Box", "Print 1099 Box", "@n3"}, {"PaidLastYear", "Paid Last Year", "@n14.2"},
    {"PaidThisYear", "Paid This Year", "@n14.2"}, {"FederalID", "Federal ID", "@s15"}, {"RetentionRate", "Retention Rate", "@n6.2"},
    {"DueTerms", "Due Terms", "@s15"}, {"DueType", "Due Type", "@s1"}, {"DueDays", "Due Days", "@n2"},
    {"DiscountTerms", "Discount Terms", "@s15"}, {"DiscountType", "Discount Type", "@s1"}, {"DiscountDays", "Discount Days", "@n2"},
    {"DiscountRate", "Discount Rate", "@n5.2"}, {"DefaultAccount", "Default Account", "@s12"},
    {"CustomerAccount", "Customer Account", "@s30"}, {"WCompFile", "WC omp File", "@n3"}, {"WCompExpire", "WC omp Expire", "@d1"},
    {"WCompCarrier", "WC omp Carrier", "@s30"}, {"WCompPolicy", "WC omp Policy", "@s20"},
    {"WCompSurcharge", "WC omp Surcharge", "@n5.2"}, {"WCompCoverage", "WC omp Coverage", "@n-21.2"},
    {"LiabFile", "Liab File", "@n3"}, {"LiabExpire", "Liab Expire", "@d1"}, {"LiabSurcharge", "Liab Surcharge", "@n5.2"},
    {"LiabCarrier", "Liab Carrier", "@s30"}, {"LiabPolicy", "Liab Policy", "@s20"}, {"LiabCoverage", "Liab Coverage", "@n-21.2"},
    {"ExLiabFile", "Ex Liab File", "@n3"}, {"ExLiabExpire", "Ex Liab Expire", "@d1"},
    {"ExLiabSurcharge", "Ex Liab Surcharge", "@n5.2"}, {"ExLiabCarrier", "Ex Liab Carrier", "@s30"},
    {"ExLiabPolicy", "Ex Liab Policy", "@s20"}, {"ExLiabCoverage", "Ex Liab Coverage", "@n-21.2"},
    {"AutoFile", "Auto File", "@n3"}, {"AutoExpire", "Auto Expire", "@d1"}, {"AutoSurcharge", "Auto Surcharge", "@n5.2"},
    {"AutoCarrier", "Auto Carrier", "@s30"}, {"AutoPolicy", "Auto Policy", "@s20"}, {"AutoCoverage", "Auto Coverage", "@n-21.2"},
    {"WarnInvoice", "Warn when Invoice Date exceeds Expiration Date", "@n3"},
    {"WarnAdvance", "Warn 30 Days in Advance of Expiration", "@n3"}, {"PurchaseStatus", "Purchase Status", "@s1"},
    {"CoPayeeRequired", "Co Payee Required", "@n3"}, {"CoPayeeVendorID", "Co Payee Vendor ID", "@n13"},
    {"PrintLienWaiver", "Print Lien Waiver", "@n3"}, {"HoldPayment", "Hold Payment", "@n3"}, {"DefaultTax", "Default Tax", "@n10.3"},
    {"SeparateChecks", "Separate Checks", "@n3"}, {"UD1", "User Defined Field 1", "@s40"}, {"UD2", "User Defined Field 2", "@s40"},
    {"UD3", "User Defined Field 3", "@s40"}, {"UD4", "User Defined Field 4", "@s40"}, {"UD5", "User Defined Field 5", "@s40"},
    {"UD6", "User Defined Field 6", "@s40"}, {"UD7", "User Defined Field 7", "@s40"}, {"UD8", "User Defined Field 8", "@s40"},
    {"UD9", "User Defined Field 9", "@s40"}, {"UD10", "User Defined Field 10", "@s40"}, {"UD11", "User Defined Field 11", "@s40"},
    {"UD12", "User Defined Field 12", "@s40"}, {"UD13", "User Defined Field 13", "@s40"}, {"UD14", "User Defined Field 14", "@s40"},
    {"UD15", "User Defined Field 15", "@s40"}, {"MailingList", "Mailing List", "@n3"}, {"EFTBankName", "EFTB ank Name", "@s40"},
    {"EFTRouting", "EFTR outing", "@s10"}, {"EFTAccount", "EFTA ccount", "@s20"}, {"EFTType", "EFTT ype", "@s1"},
    {"CreditLimit", "Credit Limit", "@n-21.2"},
    {"DefaultInvoiceType", "0=No Preference\r\n1=Trade Invoices\r\n2=Subcontract Invoices", "@n3"},
    {"DefaultCreditCard", "Default Credit Card", "@s12"}, {"LineItemCheckStub", "Line Item Check Stub", "@n3"},
    {"ExemptFromWC", "Exempt From WC", "@n3"}};

}  // namespace

// Built on the first call and kept for the rest of the program, so the returned reference stays
// valid. The order is that of the table, with CompanyName last.
const std::vector<ListField>& vendorListFields() {
  static const std::vector<ListField> fields = [] {
    std::vector<ListField> out;
    // "VendorID" becomes "APV:VendorID", the name under which the constructor binds it. The group
    // "APVendor" marks it as a field of the vendor file.
    for (const Offered& o : kOffered) out.push_back({std::string("APV:") + o.field, o.caption, o.picture, "APVendor"});
    // Not a vendor field: it has no prefix and a group of its own, so the constructor's loop
    // passes over it and it is bound separately.
    out.push_back({"CompanyName", "Company Name", "@s50", "Others"});
    return out;
  }();
  return fields;
}

// The order matters: the bank readers are bound first, and the loop over the catalogue then skips
// names already bound. The readers hold pointers to this object and its vendor buffer, so it must
// stay in place while they are in use.
VendorListData::VendorListData() {
  const db::FileDef& def = db::dictionary().get("APVendor");
  auto bankOf = [this]() -> const std::optional<VendorBank>& {
    // Reads the bank record once per vendor: four EFT fields for one vendor cost one read, and a
    // change of VendorID causes the next. bankRead_ covers the first call, when bankVendor_ does
    // not yet stand for a vendor read. A missing bank record is remembered too, as an empty
    // optional.
    if (!bankRead_ || bankVendor_ != vendor.VendorID) {
      bank_ = vendorBank(vendor.VendorID);
      bankVendor_ = vendor.VendorID;
      bankRead_ = true;
    }
    return bank_;
  };
  const std::pair<const char*, std::function<std::string(const VendorBank&)>> fromBank[] = {
      {"APV:EFTBankName", [](const VendorBank& b) { return b.bankName; }},
      {"APV:EFTRouting", [](const VendorBank& b) { return b.routing; }},
      {"APV:EFTAccount", [](const VendorBank& b) { return b.account; }},
      {"APV:EFTType", [](const VendorBank& b) { return std::string(b.savings ? "S" : "C"); }}};
  // Each reader takes its own copy of bankOf and part, because both are locals that end with the
  // constructor.
  for (const auto& [name, part] : fromBank)
    bindings_.bind(name, [bankOf, part]() {
      // A vendor without a bank record prints blank in all four fields, including the type, which
      // is otherwise "S" or "C".
      const auto& bank = bankOf();
      return rt::Value(bank ? part(*bank) : std::string());
    });
  for (const ListField& f : vendorListFields()) {
    // Without the check for an existing binding, the EFT names would be bound again, to the vendor
    // file's own fields.
    if (f.group != "APVendor" || bindings_.find(f.name)) continue;
    const db::FieldDef* field = fieldOfFile(def, f.name);
    // A table entry that the dictionary does not know stops the construction, so the mismatch
    // shows up before anything prints.
    if (!field) throw std::logic_error("the vendor list offers " + f.name + ", which the vendor file does not declare");
    const void* rec = &vendor;
    bindings_.bind(f.name, [field, rec]() { return readFieldValue(*field, rec); });
  }
  bindings_.bind("CompanyName", companyName);
}

// Copies the whole vendor file into memory in the order of KeyVendorID. Reading ends at the first
// level other than Benign, and if the key cannot be set the result is empty.
std::vector<APVendorRecord> allVendors() {
  std::vector<APVendorRecord> out;
  Local<APVendorRecord> v("APVendor");
  if (v.acc.Set(APVendorRecord::KeyVendorID) != db::Level::Benign) return out;
  while (v.acc.TryNext() == db::Level::Benign) out.push_back(v.buf.rec());
  return out;
}

}  // namespace twkap::vendor_lists
