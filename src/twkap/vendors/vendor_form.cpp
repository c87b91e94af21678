// The vendor form: one vendor added, changed, viewed or deleted.
#include "rt/datetime.h"
#include "rt/text.h"
#include "twkap/shared/globals.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/vendors/vendor_windows.h"
#include "ui/form.h"
#include "ui/services.h"

namespace twkap {
namespace {

// Binds a text entry straight to a record field. The field is captured by reference, so it must
// outlive the form, and the setter reports success for whatever text it is given.
template <std::size_t N>
ui::Use text(rt::String<N>& f) {
  return ui::use([&f] { return f.str(); }, [&f](const std::string& t) { f = t; return true; });
}

// Binds a numeric field through a display picture, both ways. The setter strips the picture, takes
// an emptied entry as 0, and returns false when the text does not fit the picture, does not parse
// as a number, or is refused by the field's own assignment, which shows itself as an exception. In
// those cases the field keeps its old value.
template <int D, int P>
ui::Use decimal(rt::Dec<D, P>& f, std::string picture) {
  return ui::use([&f, picture] { return ui::formatPicture(f.value().toString(), picture); },
                 [&f, picture](const std::string& t) {
                   std::string plain;
                   if (!ui::deformatPicture(t, picture, plain)) return false;
                   auto d = rt::Decimal::parse(plain.empty() ? "0" : plain);
                   if (!d) return false;
                   try {
                     f = *d;
                   } catch (...) {
                     return false;
                   }
                   return true;
                 });
}

// The position of a text in this list is the code kept in Print1099, so "1099-INT" is stored as 2.
// Reordering or inserting entries would change the meaning of records already saved; new ones
// belong at the end. The two lists below are indexed by the stored code in the same way when a
// record is shown.
const std::vector<std::string> k1099 = {"Don't Print 1099", "1099-MISC", "1099-INT", "1099-NEC"};
const std::vector<std::string> kInvoiceTypes = {"No Preference", "Trade Invoice", "Subcontract Invoice"};
const std::vector<std::string> kPayTypes = {"No Preference", "Open", "Paid by Handwritten Check", "Paid by Credit Card"};

// Edits the vendor held in the global APV buffer. Most controls write into APV directly; the few
// that show a code as text or a bit as a check box go through members, which derive() fills from
// the record and complete() writes back before a save. A control added to that second group needs
// a line in both.
class VendorForm : public ui::Form {
 public:
  VendorForm() : Form("Update the APVendor File", "UpdateAPVendor", "Vendor") {
    // The entries below hold references into this buffer, so typing changes APV at once. The
    // values from before the edit survive only in before_.
    auto& a = APV;
    win.sheet("?CurrentTab");
    win.tab("?Tab:1", "&General");
    win.dropList("?VendorPickList", "Available", ui::use(pick_, "@s8"));
    win.entry("?APV:VendorID", "Vendor ID", ui::use(a.VendorID, "@n8b"));
    win.entry("?APV:ExternalID", "External ID", text(a.ExternalID));
    win.entry("?APV:VendorName", "Vendor Name", text(a.VendorName)).required();
    win.entry("?APV:Address", "Address", text(a.Address));
    win.entry("?APV:Address2", "", text(a.Address2));
    win.row("", "City State Zip");
    win.entry("?APV:City", "", text(a.City));
    win.entry("?APV:State", "", text(a.State)).upper();
    win.entry("?APV:Zip", "", text(a.Zip));
    win.end();
    win.row("", "Phone / Ext.");
    win.entry("?APV:Phone", "", text(a.Phone));
    win.entry("?APV:Extension", "", text(a.Extension));
    win.end();
    win.entry("?APV:Fax", "Fax", text(a.Fax));
    win.entry("?APV:Contact", "Primary Contact", text(a.Contact));
    win.entry("?APV:Email", "Email", text(a.Email));
    win.entry("?APV:WebSite", "Web Address", text(a.WebSite));
    win.tab("?Tab:2", "&Miscellaneous");
    win.entry("?APV:Category", "Classification", text(a.Category));
    win.entry("?APV:FederalID", "Federal ID", text(a.FederalID));
    win.entry("?APV:CreditLimit", "Credit Limit", decimal(a.CreditLimit, "@n-15.2"));
    win.entry("?APV:DefaultAccount", "Default G/L Account", text(a.DefaultAccount));
    win.entry("?APV:RetentionRate", "Default Retention Rate", decimal(a.RetentionRate, "@n6.2"));
    win.row("", "Current Balance");
    win.entry("?APV:CurrentBalance", "", decimal(a.CurrentBalance, "@n-15.2")).readOnly();
    win.button("?CalcBalance", "Recalculate Current Balance");
    win.end();
    win.option("?APV:Type", "Type", text(a.Type));
    win.radio("?Type:Vendor", "Vendor", "V");
    win.radio("?Type:Sub", "Subcontractor", "S");
    win.radio("?Type:Employee", "Employee", "E");
    win.end();
    win.check("?APV:Active", "Active", ui::use(a.Active, "@n1"));
    win.check("?APV:HoldPayment", "Hold All Invoice Payments", ui::use(a.HoldPayment, "@n1"));
    win.check("?APV:MailingList", "Mailing List", ui::use(a.MailingList, "@n1"));
    win.check("?APV:SeparateChecks", "Print Separate Check for Each Invoice", ui::use(a.SeparateChecks, "@n1"));
    win.check("?APV:PrintLienWaiver", "Print Lien Waivers", ui::use(a.PrintLienWaiver, "@n1"));
    win.dropList("?InvoiceType", "Preferred Invoice Type", ui::use(invoiceType_, "@s30")).items(kInvoiceTypes);
    win.dropList("?PayType", "Default Invoice Pay Type", ui::use(payType_, "@s30")).items(kPayTypes);
    win.entry("?APV:CustomerAccount", "Customer Account", text(a.CustomerAccount));
    win.check("?AccountOnCheckFace", "Print Account Number on Check Face", ui::use(onFace_, "@n1"));
    win.check("?AccountInDescription", "Fill Invoice Description with Account Number", ui::use(inDescription_, "@n1"));
    win.dropList("?APV:Print1099", "1099", ui::use(print1099_, "@s20")).items(k1099);
    win.row("", "Amounts Paid");
    win.button("?Recalc", "Recalculate Amount Paid");
    win.button("?Preview1099", "1099 Preview");
    win.end();
    win.tab("?Tab:3", "&Terms");
    win.entry("?APV:DueTerms", "Due Terms", text(a.DueTerms));
    win.entry("?APV:DueDays", "Due Days", decimal(a.DueDays, "@n3"));
    win.entry("?APV:DueType", "Due Type", text(a.DueType)).upper();
    win.entry("?APV:DiscountTerms", "Discount Terms", text(a.DiscountTerms));
    win.entry("?APV:DiscountDays", "Discount Days", decimal(a.DiscountDays, "@n3"));
    win.entry("?APV:DiscountType", "Discount Type", text(a.DiscountType)).upper();
    win.entry("?APV:DiscountRate", "Discount Rate", decimal(a.DiscountRate, "@n6.2"));
    win.tab("?Tab:6", "Invoice &History");
    win.button("?PaySelect", "Select Highlighted Invoice for Payment");
    win.button("?VoidCheck", "Void Check");
    win.button("?VoidInvoice", "Void Invoice");
    win.button("?LienWaiver", "Print Lien Waiver");
    win.button("?PrintChecks", "Print Checks");
    win.end();  // the tab
    win.end();  // the sheet
    win.buttons();
    win.button("?OK", "&OK");
    win.button("?Cancel", "&Cancel");
    win.button("?Help", "&Help");
    win.end();

    okButton("?OK");
    cancelButton("?Cancel");
    insertAnother();
    // Both events lead to the same handler, so a number is taken over whether the user moves
    // through the list or accepts a row.
    onNewSelection("?VendorPickList", [this] { picked(); });
    onAccepted("?VendorPickList", [this] { picked(); });
    onAccepted("?CalcBalance", [this] { calcBalance(); });
    onAccepted("?Recalc", [this] { recalcPaid(); });
    onAccepted("?Preview1099", [] { notAvailableYet("The 1099 preview"); });
    onAccepted("?PaySelect", [] { notAvailableYet("Payment selection"); });
    onAccepted("?VoidCheck", [] { notAvailableYet("Check voiding"); });
    onAccepted("?VoidInvoice", [] { notAvailableYet("Invoice voiding"); });
    onAccepted("?LienWaiver", [] { notAvailableYet("Lien waiver printing"); });
    onAccepted("?PrintChecks", [] { notAvailableYet("Check printing"); });
  }

  // Loads what the form needs before the base class starts it: PrimeFields reads company_, so the
  // settings have to be there first. Any result but Benign from the base is handed back at once,
  // before the controls are touched.
  ui::Level Init() override {
    company_ = readCompanySettings();
    userDefs_.File = "APVendor";
    {
      // The labels are read through a buffer of this block's own. If no row is found, userDefs_
      // stays as prepared above, with only its File set, and still goes to saveVendor in a usable
      // form.
      db::Buffer<UserDefRecord> u("UserDef");
      db::Access<UserDefRecord> a(u);
      u.File = "APVendor";
      if (a.TryFetch(UserDefRecord::KeyFile) == db::Level::Benign) userDefs_ = u.rec();
    }
    ui::Level l = Form::Init();
    if (l != ui::Level::Benign) return l;
    // A new record has had its settings derived in PrimeFields; the other requests get them here,
    // from the record as it was read.
    if (request != ui::InsertRecord) derive();
    // Numbers that belong to one vendor are never copied from the vendor saved last.
    for (const char* eq : {"?APV:VendorID", "?APV:FederalID", "?APV:CurrentBalance"})
      win[eq].unalert(ui::HistoryKey).unalert(ui::HistoryKey2).unalert(ui::CtrlKey | ui::letterKey('H'));
    // The snapshot is taken after the record is complete and before the user can type; save()
    // passes it on as the state the changes started from.
    before_ = APV.rec();
    description(rt::cutChars(std::to_string(APV.VendorID) + "  " + APV.VendorName.str(), 35));
    // For a new vendor the pick list stands in place of the number entry, which picked() brings
    // back when the user wants to type a number. For an existing vendor the number is shown but
    // cannot be changed.
    win["?APV:VendorID"].disable(request != ui::InsertRecord).hide(request == ui::InsertRecord);
    win["?VendorPickList"].hide(request != ui::InsertRecord);
    win.displayAll();
    return ui::Level::Benign;
  }

  // Prepares an empty vendor with the company's defaults and a proposed number. The number list is
  // built on the first call only; after that save() keeps it current through numbers_.saved(), so
  // adding several vendors in a row does not build it again. The order matters: the record is
  // cleared first, then given its defaults, then its number, and derive() comes last so that the
  // check boxes and lists show those defaults.
  void PrimeFields() override {
    APV.clear();
    primeNewVendor(APV, company_);
    if (!numbersBuilt_) {
      numbers_.build();
      numbersBuilt_ = true;
    }
    APV.VendorID = numbers_.proposal(company_.KeepNextVendorID != 0);
    std::vector<std::string> shown;
    for (const auto& r : numbers_.rows()) shown.push_back(r.display);
    win["?VendorPickList"].items(shown);
    int at = numbers_.rowOf(APV.VendorID);
    // rowOf gives a negative value when the proposed number has no row in the list; the list then
    // starts with nothing picked.
    pick_ = at >= 0 ? numbers_.rows()[std::size_t(at)].display : "";
    win["?VendorPickList"].unhide();
    win["?APV:VendorID"].hide();
    derive();
  }

  bool InsertAction() override { return save(); }
  bool ChangeAction() override { return save(); }
  bool DeleteAction() override { return deleteVendor(APV.VendorID, UserID.str(), GLO.LogUserActivity); }

 private:
  // The form's own settings taken from the record.
  void derive() {
    // AccountOnCheck packs two answers in one number: bit 1 for the check face and bit 2 for the
    // invoice description. A stored 3 ticks both boxes, a stored 2 only the second.
    onFace_ = (APV.AccountOnCheck & 1) ? 1 : 0;
    inDescription_ = (APV.AccountOnCheck & 2) ? 1 : 0;
    // A stored code beyond the end of the list shows as blank instead of reading outside it. The
    // two lines below guard their lists in the same way.
    invoiceType_ = APV.DefaultInvoiceType < kInvoiceTypes.size() ? kInvoiceTypes[APV.DefaultInvoiceType] : "";
    payType_ = APV.DefaultPayType < kPayTypes.size() ? kPayTypes[APV.DefaultPayType] : "";
    print1099_ = APV.Print1099 < k1099.size() ? k1099[APV.Print1099] : "";
  }

  // The form's settings back into the record.
  void complete() {
    APV.AccountOnCheck = accountOnCheck(onFace_, inDescription_);
    if (auto t = invoiceTypeFromText(invoiceType_)) APV.DefaultInvoiceType = *t;
    if (auto t = payTypeFromText(payType_)) APV.DefaultPayType = *t;
    // Only an exact match writes a code, so a blank choice, as derive() leaves for a code it does
    // not know, keeps the stored value.
    for (std::size_t i = 0; i < k1099.size(); ++i)
      if (print1099_ == k1099[i]) APV.Print1099 = uint8_t(i);
  }

  void picked() {
    if (acceptingAll()) return;
    // The choice counts from 1, the rows from 0. With nothing chosen, or a position past the end,
    // the number already in the record stays.
    int n = win["?VendorPickList"].choice();
    if (n < 1 || std::size_t(n) > numbers_.rows().size()) return;
    const auto& row = numbers_.rows()[std::size_t(n - 1)];
    // A row with an id is a number ready to use. The row with id 0 stands for typing one: the list
    // gives way to the entry, filled with the next number as a start.
    if (row.id != 0) {
      APV.VendorID = row.id;
      return;
    }
    win["?VendorPickList"].hide();
    APV.VendorID = numbers_.nextNumber();
    win["?APV:VendorID"].unhide().enable();
    win["?APV:VendorID"].display();
    select("?APV:VendorID");
  }

  // Shared by insert and change. The form's own settings go back into APV first, then saveVendor
  // gets everything it needs to judge the record. False keeps the caller from treating the record
  // as saved.
  bool save() {
    complete();
    VendorSave how;
    how.request = request;
    how.before = before_;
    how.prompts = userDefs_;
    how.userId = UserID.str();
    how.logSetting = GLO.LogUserActivity;
    how.checkDuplicates = company_.CheckDuplicateVendors != 0;
    SaveResult r = saveVendor(how, Access_APVendor);
    // The reason for a stop decides where the cursor goes. The tab is chosen before the field is
    // selected, because name and address are on the first tab and the federal ID on the second.
    switch (r.stop) {
      case SaveStop::Name:
      case SaveStop::DuplicateName: win["?CurrentTab"].choose(1); select("?APV:VendorName"); break;
      case SaveStop::DuplicateAddress: win["?CurrentTab"].choose(1); select("?APV:Address"); break;
      case SaveStop::FederalID: win["?CurrentTab"].choose(2); select("?APV:FederalID"); break;
      case SaveStop::None: break;
    }
    if (r.outcome != SaveOutcome::Saved) return false;
    if (request == ui::InsertRecord) {
      lastAdded_ = APV.VendorID;
      // Tells the number list that this number is now taken, so the next proposal in the same form
      // does not rest on the old state.
      numbers_.saved(lastAdded_);
      onFace_ = inDescription_ = 0;
    }
    // The saved record becomes the new starting point, so another save from this form is compared
    // with what is now stored and not with the values first read.
    before_ = APV.rec();
    return true;
  }

  void calcBalance() {
    if (ui::message("This process will recalculate the current balance for|this vendor. |Do you wish to proceed?",
                    "Confirm Recalculation", ui::Icon::Question, "&Yes|&No") != 1)
      return;
    APV.CurrentBalance = CALCAPVALUES(APV.VendorID, 0);
    win.displayAll();
  }

  void recalcPaid() {
    if (viewOnly()) return;
    // The result is the position of the button, counted from 1, so anything but the first button
    // leaves the amounts as they are.
    if (ui::message("This program will recalculate Year to Date Paid |balances for the current year and each prior "
                    "year |for the current vendor record.",
                    "Recalculate Balances?", ui::Icon::Question, "&Proceed|&Cancel") != 1)
      return;
    win.busy(true);
    YtdResult r = rebuildYearToDate(APV, rt::today());
    win.busy(false);
    win.displayAll();
    if (r == YtdResult::Done)
      ui::message("Figures have been recalculated.", "Process Complete");
    else if (r == YtdResult::NotOnFile)
      ui::message("Save the vendor before recalculating its amounts paid.", "Recalculate Balances?", ui::Icon::Information);
    else
      ui::message("The amounts paid could not be recalculated; nothing was changed.", "Recalculate Balances?",
                  ui::Icon::Exclamation);
  }

  SystemsRecord company_;
  UserDefRecord userDefs_;
  APVendorRecord before_;
  VendorNumberList numbers_;
  bool numbersBuilt_ = false;
  uint32_t lastAdded_ = 0;
  std::string pick_, invoiceType_, payType_, print1099_;
  uint8_t onFace_ = 0, inDescription_ = 0;
};

}  // namespace

// Entry point that runs the form for the pending request. Viewing needs no right to change
// vendors; the other requests do. Both ways out give a response, so the caller is told of a
// cancellation when the right is missing. The request was consumed by takeRequest, so it is put
// back in GlobalRequest before the form is built.
void UpdateAPVendor() {
  const int req = takeRequest();
  if (req != ui::ViewRecord && !requireVendorChangeRight(readUserRights(UserID.str()))) {
    giveResponse(ui::RequestCancelled);
    return;
  }
  ui::GlobalRequest = req;
  VendorForm f;
  giveResponse(f.Run());
}

}  // namespace twkap
