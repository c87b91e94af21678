// The vendor form: one vendor added, changed, viewed or deleted, with its ten tabs.
#include <map>
#include <memory>
#include <optional>

#include "db/view.h"
#include "rt/datetime.h"
#include "rt/ini.h"
#include "rt/text.h"
#include "suite/kits.h"
#include "suite/textcase.h"
#include "suite/windows/window_kits.h"
#include "twkap/frame/windows/edit_menu_ui.h"
#include "twkap/frame/windows/furniture.h"
#include "twkap/shared/files.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/vendors/vendor_tab_lists.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/browse.h"
#include "ui/form.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "ui/services.h"
#include "ui/view_source.h"

namespace twkap {
namespace {

using vendor_ui::decimal;
using vendor_ui::greenBar;
using vendor_ui::shown;
using vendor_ui::text;

// Formats through one shared picture so amounts line up across lists and totals. With `blankZero`
// set, the "b" variant of the picture is used; the invoice totals ask for it so that a zero total
// stays blank, while the list columns show their zeros.
std::string money(const rt::Decimal& v, bool blankZero = false) {
  return ui::formatPicture(v.toString(), blankZero ? "@n-21.2b" : "@n-21.2");
}
// Dates are held as day numbers and 0 stands for no date, so 0 is turned into an empty cell before
// the picture is applied.
std::string shortDate(int32_t d) { return d ? ui::formatPicture(std::to_string(d), "@d1") : ""; }

// The position in this list is the code stored in APV.Print1099: derive() reads the text by index
// and complete() writes the index back. "1099-INT" is at index 2 and is stored as 2, so reordering
// or inserting an entry changes the meaning of saved vendors. Index 0 is also what preview1099()
// takes as "no 1099".
const std::vector<std::string> k1099 = {"Don't Print 1099", "1099-MISC", "1099-INT", "1099-NEC"};
// derive() uses the stored DefaultInvoiceType as an index here, but the way back goes through
// invoiceTypeFromText(). The order and the wording must therefore both agree with that function.
// kPayTypes works the same way with payTypeFromText().
const std::vector<std::string> kInvoiceTypes = {"No Preference", "Trade Invoice", "Subcontract Invoice"};
const std::vector<std::string> kPayTypes = {"No Preference", "Open", "Paid by Handwritten Check", "Paid by Credit Card"};
// These texts are what the user picks; the record holds a one-character code instead.
// complianceText() and complianceCode() translate between the two, so a text changed here must be
// changed for them as well.
const std::vector<std::string> kCompliance = {"Not Used", "Compliant", "Compliant with minor deficiencies",
                                              "Compliant with waiver(s) applied", "Non compliant"};
// Entry n - 1 belongs to the control "?Tab:n". The ampersand marks the hot key letter on the tab,
// and withoutAmpersand() takes it out when the same caption serves as the wizard's title.
const char* const kTabCaptions[kVendorTabs] = {"&General",    "&Miscellaneous", "&Terms",
                                              "&Expirations", "&User Defined",  "Invoice &History",
                                              "&Purchase Order History", "&Remit To", "Attachments", "&Notes"};
constexpr int32_t kRed = ui::rgb(255, 0, 0);
// the editors the form runs by number (Run(n, request))
constexpr int kPhoneProcedure = 20, kContactProcedure = 21, kExpireProcedure = 22;

// Builds a tab's equate from its number counted from 1, so loops over the tabs need no table of
// names: 7 gives "?Tab:7".
std::string tabEq(int n) { return "?Tab:" + std::to_string(n); }
// Removes the first ampersand and leaves a text without one as it is: "Invoice &History" becomes
// "Invoice History".
std::string withoutAmpersand(std::string s) {
  if (auto at = s.find('&'); at != std::string::npos) s.erase(at, 1);
  return s;
}

// A view over one child file of the vendor: `prime` puts the vendor's link into the file's buffer
// before a read from the start, so the view's range always covers the vendor on the form.
class VendorRows : public ui::ViewSource {
 public:
  VendorRows(db::View& v, db::AccessBase& a, std::function<void()> prime)
      : ViewSource(v, a), prime_(std::move(prime)) {}
  // A null `from` means a read from the start, and that is when the link fields are set. A read
  // that continues from a position leaves the buffer alone and goes straight to the base class.
  void read(const ui::Pos* from, bool forward, bool inclusive, const std::function<bool(const ui::Pos&)>& each) override {
    if (!from) prime_();
    ViewSource::read(from, forward, inclusive, each);
  }
  // A locate has no starting position to carry the vendor, so the link is set each time before the
  // base class searches.
  std::optional<ui::Pos> locate(const std::string& t) override {
    prime_();
    return ViewSource::locate(t);
  }

 private:
  std::function<void()> prime_;
};

// One child list of the form: the ranged view, the row source over it and the browse that shows
// it. The source refers to `view` and the browse to `rows`, so the member order matters: members
// are destroyed in reverse, which takes the browse down before what it reads. For the same reason
// the object must stay where it was made, and the form holds it by pointer.
struct ChildList {
  db::View view;
  VendorRows rows;
  std::unique_ptr<ui::Browse> browse;
  // `leading` is the number of leading key fields held fixed by the range. It is 1 for the files
  // keyed by vendor and 2 for the images, whose key starts with a type and a number. `prime` has
  // to fill exactly those fields.
  ChildList(db::AccessBase& file, const db::Key& key, int leading, std::vector<std::string> order,
            std::function<void()> prime)
      : view(file), rows(view, file, std::move(prime)) {
    view.range(key, leading);
    rows.order(std::move(order));
  }
};

// The four insurance blocks of the Expirations tab.
struct Insurance {
  // Part of the control names: insuranceBlock() builds "?APV:" + key + "Expire" and the like from
  // it, and the form's compliance_ map is indexed by it. It has to match the names used in
  // dateFields() and in the F2 table.
  const char* key;
  const char* caption;
  // The equate of the block's calendar button. wire() connects the same four equates to the expiry
  // dates, so the two places must agree.
  const char* calendar;
  // This and the members below are references into the APV record buffer. An entry bound to them
  // edits the vendor directly, with no copying before a save. Compliance is the exception, since
  // the form shows it as text.
  uint8_t& onFile;
  uint8_t& additionalInsured;
  uint8_t& waiver;
  rt::String<30>& carrier;
  rt::String<20>& policy;
  int32_t& expire;
  rt::Dec<15, 2>& coverage;
  rt::Dec<5, 2>& surcharge;
  rt::String<1>& compliance;
};

// The form edits the global APV buffer directly through its bound controls. Values that the record
// stores as codes have a text or tick box of their own: derive() fills these from the record and
// complete() writes them back, so complete() must run before the record is saved or judged. The
// constructor builds the window, Init() fits it to the request, the user's rights and the
// settings, the Take... methods route events, and InsertAction() and ChangeAction() both end in
// save().
class VendorForm : public ui::Form {
 public:
  // Containers nest, and each row, group, option, tab and sheet is closed by its own end(), so one
  // missing end() shifts everything that follows. The order of the controls counts too:
  // tabStopAfter() walks them in the window's order to find the next stop.
  VendorForm() : Form("Update the APVendor File", "UpdateAPVendor", "Vendor") {
    auto& a = APV;
    win.sheet("?CurrentTab");
    // ---- 1 General
    win.tab("?Tab:1", kTabCaptions[0]);
    // a new vendor picks its number from the free ones, in the place of the number itself
    win.row("", "Vendor ID");
    // This entry and the pick list beside it share one place. Init() shows the entry for a vendor
    // on file and the list for a new one, and picked() swaps them when the user wants to type a
    // number.
    win.entry("?APV:VendorID", "", ui::use(a.VendorID, "@n8b"));
    win.dropList("?VendorPickList", "Available", ui::use(pick_, "@s8"));
    win.button("?CopyFrom", "Copy From...");
    win.end();
    win.entry("?APV:ExternalID", "External ID", text(a.ExternalID));
    win.row("", "Vendor Name");
    win.entry("?APV:VendorName", "", text(a.VendorName)).required();
    // The asterisk starts hidden and is shown by applyWizard(), together with the legend below the
    // tabs that explains it.
    win.prompt("?RequiredField1", "*").hide();
    win.end();
    win.row("", "Address");
    win.entry("?APV:Address", "", text(a.Address));
    win.button("?MapAddress", "", "View Map of Address");
    win.end();
    win.entry("?APV:Address2", "", text(a.Address2));
    win.row("", "City State Zip");
    win.entry("?APV:City", "", text(a.City));
    win.entry("?APV:State", "", text(a.State)).upper();
    win.entry("?APV:Zip", "", text(a.Zip));
    win.button("?PrintEnvelope", "Print Envelope/Label");
    win.end();
    win.row("", "Phone / Ext.");
    win.entry("?APV:Phone", "", text(a.Phone));
    win.entry("?APV:Extension", "", text(a.Extension));
    win.end();
    win.entry("?APV:Fax", "Fax", text(a.Fax));
    win.entry("?APV:Contact", "Primary Contact", text(a.Contact));
    win.row("", "Email");
    win.entry("?APV:Email", "", text(a.Email));
    win.button("?SendEmail", "", "Send an Email Message");
    win.end();
    win.entry("?APV:WebSite", "Web Address", text(a.WebSite));
    win.row();
    childListGroup("?AdditionalPhones", "Additional Phone Numbers", "?List:2", "?Insert:2", "?Change:2", "?Delete:2",
                   "Add", "Change", "Delete");
    childListGroup("?AdditionalContacts", "Additional Contacts", "?List", "?Insert", "?Change", "?Delete", "Add",
                   "Change", "Delete");
    win.end();
    // ---- 2 Miscellaneous
    win.tab("?Tab:2", kTabCaptions[1]);
    // A combo lets the user type a text that is not in its list, which classificationAccepted()
    // then offers to add. The items are loaded in setUpChildLists().
    win.dropCombo("?APV:Category", "Classification", text(a.Category));
    win.entry("?APV:FederalID", "Federal ID", text(a.FederalID));
    win.entry("?APV:CreditLimit", "Credit Limit", decimal(a.CreditLimit, "@n-15.2"));
    accountRow("?APV:DefaultAccount", "Default G/L Account", a.DefaultAccount, "?CallLookup:5");
    accountRow("?APV:DefaultCreditCard", "Default Credit Card", a.DefaultCreditCard, "?CallLookup:4");
    accountRow("?APV:APAccount", "Accounts Payable", a.APAccount, "?CallLookupAPAccount");
    accountRow("?APV:SPAccount", "Subcontracts Payable", a.SPAccount, "?CallLookupSPAccount");
    win.entry("?APV:RetentionRate", "Default Retention Rate", decimal(a.RetentionRate, "@n6.2"));
    win.row("", "Current Balance");
    // The balance cannot be typed. The button next to it runs calcBalance(), which puts the
    // recalculated figure in the field.
    win.entry("?APV:CurrentBalance", "", decimal(a.CurrentBalance, "@n-15.2")).readOnly();
    win.button("?CalcBalance", "Recalculate Current Balance");
    win.end();
    win.option("?APV:Type", "Type", text(a.Type));
    win.radio("?Type:Vendor", "Vendor", "V");
    win.radio("?Type:Sub", "Subcontractor", "S");
    win.radio("?Type:Employee", "Employee", "E");
    win.end();
    win.button("?EFT", "Setup Electronic Funds Transfer");
    win.check("?APV:Active", "Active", ui::use(a.Active, "@n1"));
    win.check("?APV:CoPayeeRequired", "Co Payee Required", ui::use(a.CoPayeeRequired, "@n1"));
    win.row("", "Co Payee");
    win.entry("?APV:CoPayeeVendorID", "", ui::use(a.CoPayeeVendorID, "@n8b"));
    win.button("?CallLookup:3", "...");
    win.string("?CoPayeeName", ui::use(coPayeeName_, "@s40"));
    win.end();
    win.check("?APV:HoldPayment", "Hold All Invoice Payments", ui::use(a.HoldPayment, "@n1"));
    win.check("?APV:MailingList", "Mailing List", ui::use(a.MailingList, "@n1"));
    win.check("?APV:SeparateChecks", "Print Separate Check for Each Invoice", ui::use(a.SeparateChecks, "@n1"));
    win.check("?APV:LineItemCheckStub", "Print Trade Invoice Detail on Check Stub", ui::use(a.LineItemCheckStub, "@n1"));
    win.check("?APV:PrintLienWaiver", "Print Lien Waivers", ui::use(a.PrintLienWaiver, "@n1"));
    win.dropList("?InvoiceType", "Preferred Invoice Type", ui::use(invoiceType_, "@s30")).items(kInvoiceTypes);
    win.dropList("?PayType", "Default Invoice Pay Type", ui::use(payType_, "@s30")).items(kPayTypes);
    win.entry("?APV:CustomerAccount", "Customer Account", text(a.CustomerAccount));
    // This box and the next one share a single record field, AccountOnCheck. They are bound to
    // form variables and combined by accountOnCheck() in complete().
    win.check("?AccountOnCheckFace", "Print Account Number on Check Face", ui::use(onFace_, "@n1"));
    win.check("?AccountInDescription", "Fill Invoice Description with Account Number", ui::use(inDescription_, "@n1"));
    win.row("", "");
    win.check("?APV:DBA", "Doing Business As", ui::use(a.DBA, "@n1"));
    win.entry("?APV:DBAName", "", text(a.DBAName));
    win.end();
    win.dropList("?APV:Print1099", "1099", ui::use(print1099_, "@s20")).items(k1099);
    win.group("?AmountsPaid", "Amounts Paid");
    win.list("?List:6");
    win.row();
    win.button("?Insert:7", "Add");
    win.button("?Change:8", "Change");
    win.button("?Delete:7", "Delete");
    win.button("?Change:APHist", "&Preview 1099");
    win.button("?Recalc", "Recalculate Amount Paid");
    win.end();
    win.end();
    // ---- 3 Terms
    win.tab("?Tab:3", kTabCaptions[2]);
    win.entry("?APV:DueTerms", "Due Terms", text(a.DueTerms));
    win.entry("?APV:DueDays", "Due Days", decimal(a.DueDays, "@n3"));
    win.entry("?APV:DueType", "Due Type", text(a.DueType)).upper();
    win.entry("?APV:FloatDays", "Float Days", ui::use(a.FloatDays, "@n3"));
    win.entry("?APV:DueCutoff", "Cutoff Date", ui::use(a.DueCutoff, "@n2"));
    win.entry("?APV:DiscountTerms", "Discount Terms", text(a.DiscountTerms));
    win.entry("?APV:DiscountDays", "Discount Days", decimal(a.DiscountDays, "@n3"));
    win.entry("?APV:DiscountType", "Discount Type", text(a.DiscountType)).upper();
    win.entry("?APV:DiscountRate", "Discount Rate", decimal(a.DiscountRate, "@n6.2"));
    win.entry("?APV:DiscountCutoff", "Cutoff Date", ui::use(a.DiscountCutoff, "@n2"));
    // ---- 4 Expirations
    win.tab("?Tab:4", kTabCaptions[3]);
    // the insurance blocks two by two, so the tab stays about as tall as the others
    for (std::size_t n = 0; n < std::size(insurance_); n += 2) {
      win.row();
      // The loop steps by two and reads entries n and n + 1, so insurance_ must hold an even
      // number of blocks. Its four give the pairs 0 and 1, then 2 and 3.
      insuranceBlock(insurance_[n]);
      insuranceBlock(insurance_[n + 1]);
      win.end();
    }
    childListGroup("?AdditionalExpirations", "Additional Expirations", "?List:3", "?Insert:3", "?Change:3", "?Delete:3",
                   "&Add", "&Change", "&Delete");
    win.group("?ExpirationWarnings", "Expiration Warnings");
    win.check("?APV:WarnInvoice", "Warn when entering invoices", ui::use(a.WarnInvoice, "@n1"));
    win.check("?APV:WarnAdvance", "Warn in advance", ui::use(a.WarnAdvance, "@n1"));
    win.check("?APV:ExpirationsOnStub", "Print Expirations on Stub", ui::use(a.ExpirationsOnStub, "@n1"));
    win.check("?APV:ExpirationsOnSubStub", "Print Expirations on Stub with Subcontract Summary",
              ui::use(a.ExpirationsOnSubStub, "@n1"));
    win.end();
    // ---- 5 User Defined
    win.tab("?Tab:5", kTabCaptions[4]);
    win.check("?EditUserDefined", "Edit Prompts", ui::use(editPrompts_, "@n1"));
    for (int n = 1; n <= 15; ++n) {
      const std::string s = std::to_string(n);
      win.row();
      // Each user-defined row holds the prompt twice: as a hidden entry for changing it and as
      // plain text cut to 20 characters. promptMode() shows one of the two, depending on the Edit
      // Prompts box.
      win.entry("?USD:U" + s, "", text(promptField(prompts_, n))).hide();
      // The text is fetched when it is drawn, so a changed prompt shows without rebuilding the
      // window. The lambda copies n because the loop variable is gone by then.
      win.string("?USD:U" + s + ":2", shown([this, n] { return rt::cutChars(promptField(prompts_, n).str(), 20); }));
      win.entry("?APV:UD" + s, "", text(userDefinedField(APV, n)));
      win.end();
    }
    // ---- 6 Invoice History
    win.tab("?Tab:6", kTabCaptions[5]);
    // The number of the chosen inner tab is cast straight to HistoryTab by the filter, the totals
    // and the search. The order of these three tabs is therefore part of that type's meaning and
    // must not be changed alone.
    win.sheet("?Sheet2");
    win.tab("?InvoiceHistoryAllInvoicesTab", "All Invoices");
    win.string("?LOC:TotalInvoices", shown([this] { return count(totals_.invoices); }));
    win.tab("?InvoiceHistoryOpenInvoicesTab", "Open and Ready to Pay Invoices");
    win.string("?LOC:TotalOpenInvoices", shown([this] { return count(totals_.open); }));
    win.tab("?InvoiceHistoryPaidInvoicesTab", "Fully Paid Invoices");
    win.string("?LOC:TotalPaidInvoices", shown([this] { return count(totals_.fullyPaid); }));
    win.end();
    win.end();
    // The list stands outside the inner sheet, so the three inner tabs share it. Choosing one of
    // them changes the filter and the totals, not the control.
    win.list("?Browse:2");
    win.row("", "Job Limit");
    win.entry("?InvoiceJobLimit", "", ui::use(jobLimit_, "@s10")).upper();
    win.button("?CallLookup:2", "...");
    win.check("?CalcTotals", "Totals:", ui::use(calcTotals_, "@n1"));
    // Hidden until Totals is ticked; refreshInvoices() shows and hides it along with calcTotals_.
    win.prompt("?TotalRecordsPrompt", "Total Records:").hide();
    win.string("?InvoiceTotal", shown([this] { return money(totals_.invoiced, true); }));
    win.string("?PaidTotal", shown([this] { return money(totals_.paid, true); }));
    win.string("?RemainingTotal", shown([this] { return money(totals_.remaining, true); }));
    win.end();
    searchRow(kInvoiceSearch, searchType_, kInvoiceSearchTypes, searchText_, searchDate_, searchAmount_);
    win.prompt("?FlagsLegend", "");
    win.row();
    win.button("?ViewInvoice", "&View Highlighted Invoice");
    win.button("?PaySelect", "Select Highlighted Invoice for Payment");
    win.button("?VoidCheck", "Void Check");
    win.button("?VoidInvoice", "Void Invoice");
    win.button("?LienWaiver", "Print Lien Waiver");
    win.button("?PrintChecks", "Print Checks");
    win.button("?SendTo", "Send List Contents To...");
    win.end();
    // ---- 7 Purchase Order History
    win.tab("?Tab:7", kTabCaptions[6]);
    win.list("?POList");
    searchRow(kPOSearch, poSearchType_, kPOSearchTypes, poSearchText_, poSearchDate_, poSearchAmount_);
    win.button("?ViewPO", "View Highlighted PO");
    // ---- 8 Remit To
    win.tab("?Tab:8", kTabCaptions[7]);
    // "0" stands for the vendor's own address and "1" for a remit-to address. The choice is not
    // stored by itself: an empty APV.DefaultRemitTo means "0", and a record number there means
    // "1".
    win.option("?RemitOption", "", ui::use(remitOption_, "@s1"));
    win.radio("?RemitOption:Radio1", "Default to main Vendor Address", "0");
    win.radio("?RemitOption:Radio2", "Default to one of the addresses below", "1");
    win.end();
    win.list("?List:5");
    win.row();
    win.button("?RemitToDefault", "Set as Default");
    win.button("?Insert:5", "&Add");
    win.button("?Change:5", "&Change");
    win.button("?Delete:5", "&Delete");
    win.end();
    // ---- 9 Attachments
    win.tab("?Tab:9", kTabCaptions[8]);
    win.row();
    win.list("?ImageList");
    win.image("?Image").hide();
    // This region is laid over the picture by fitPreview() with the same position and size. A
    // click on it presses the Open button.
    win.region("?AttachmentClickRegion").hide();
    win.end();
    win.row();
    win.button("?OpenImage", "Open");
    win.button("?InsertImage", "&Add");
    win.button("?Change:6", "&Change");
    win.button("?DeleteImage", "&Delete");
    win.end();
    // ---- 10 Notes
    win.tab("?Tab:10", kTabCaptions[9]);
    win.list("?List:4");
    win.row();
    win.button("?DasTag", "&Tag");
    win.button("?DasTagAll", "Tag &all");
    win.button("?DasUntagAll", "&Untag all");
    win.button("?PrintNotes", "Print");
    win.button("?SendTo:2", "Send List Contents To...");
    win.button("?Insert:4", "&Add");
    win.button("?Change:4", "&Change");
    win.button("?Delete:4", "&Delete");
    win.end();
    win.end();  // the tab
    win.end();  // the sheet
    // ---- below the tabs
    win.row();
    win.string("?TabTitle", ui::use(tabTitle_, "@s30")).hide();
    win.check("?EntryWizard", "Wizard", ui::use(wizard_, "@n1"));
    win.prompt("?RequiredFieldLegend", "* Required Entry").hide();
    win.end();
    win.buttons();
    win.button("?Back", "< &Back").hide();
    win.button("?Next", "&Next >>").hide();
    win.button("?OK", "&OK");
    win.button("?Cancel", "&Cancel");
    win.button("?Help", "&Help");
    win.end();

    // Runs after the whole window is declared, because the browses are attached to list controls
    // that they look up by equate.
    buildLists();
    wire();
  }

  // Company settings, prompts and the wizard choice are read before the base class starts, since
  // PrimeFields() relies on company_ and wizard_. The rest needs the record and the request that
  // Form::Init() sets up, and is skipped when that does not return Benign.
  ui::Level Init() override {
    company_ = readCompanySettings();
    // Taken from the global before Form::Init() is called, as the prompts are loaded first and
    // need to know whether the vendor is only being viewed.
    const int asked = ui::GlobalRequest;
    prompts_ = loadVendorPrompts(asked != ui::ViewRecord);
    // The copy lets promptsChanged() tell whether the prompts, which are kept apart from the
    // vendor, need writing at all.
    promptsBefore_ = prompts_;
    wizard_ = readVendorWizard() ? 1 : 0;
    sortByDate_ = readInvoiceSortByDate();
    ui::Level l = Form::Init();
    if (l != ui::Level::Benign) return l;
    // PrimeFields() calls derive() itself for a new vendor, so here it is needed just for a record
    // read from file.
    if (request != ui::InsertRecord) derive();
    // Numbers that belong to one vendor are never copied from the vendor saved last.
    for (const char* eq : {"?APV:VendorID", "?APV:FederalID", "?APV:CurrentBalance"})
      win[eq].unalert(ui::HistoryKey).unalert(ui::HistoryKey2).unalert(ui::CtrlKey | ui::letterKey('H'));
    // The record as it stood before any editing; save() hands it to saveVendor() and replaces it
    // after each successful save.
    before_ = APV.rec();
    description(rt::cutChars(std::to_string(APV.VendorID) + "  " + APV.VendorName.str(), 35));
    // The number is the key that invoices, notes and the other child rows refer to, so it can be
    // changed only while the vendor is new. A new vendor starts with the pick list in its place.
    win["?APV:VendorID"].disable(request != ui::InsertRecord).hide(request == ui::InsertRecord);
    win["?VendorPickList"].hide(request != ui::InsertRecord);
    win["?CopyFrom"].hide(request != ui::InsertRecord);
    applyRights();
    applySuiteMode();
    invoiceCaptions();
    applyWizard();
    searchFields();
    poSearchFields();
    // The tags are emptied here and again in Kill(), so they do not carry over from one run of the
    // form to the next.
    TagQue2.free();
    // Insert, F3 and F7 are answered in TakeWindowEvent(), the calculator key in furnitureKey().
    // Without being alerted here the keys would not arrive as AlertKey events.
    for (int key : {int(ui::InsertKey), int(ui::F3Key), int(ui::F7Key), suite::GCalc.HotKey}) win.alert(key);
    for (const auto& c : win.controls())  // the edit menu on the right mouse button
      if (isEditable(*c)) c->alert(ui::MouseRight);
    setUpChildLists();
    setUpCases();
    // F2 and the shortcut keys are alerted for the same fields that dateKey() handles. A date
    // field added to dateFields() gets its keys here without further work, but its calendar button
    // must also be entered in the F2 table.
    for (const auto& [eq, date] : dateFields()) {
      win[eq].alert(ui::F2Key);
      for (int k : suite::DateShortcutKeys()) win[eq].alert(k);
    }
    // Files may be dropped only while the Attachments tab is up; goToTab() and TakeNewSelection()
    // switch this on and off.
    win.acceptDrops(false);
    // listVendor_ starts at a value that differs from the vendor's number, so this first reset
    // loads the child lists.
    Reset(false);
    select("?APV:VendorName");
    return ui::Level::Benign;
  }

  ui::Level Kill() override {
    TagQue2.free();
    writeInvoiceSortByDate(sortByDate_);
    writeVendorWizard(wizard_ != 0);
    return Form::Kill();
  }

  // Runs for a new record and may run again for the next one, because the form offers to insert
  // another. The free numbers are built once and kept, and save() tells numbers_ which number was
  // used.
  void PrimeFields() override {
    APV.clear();
    primeNewVendor(APV, company_);
    if (!numbersBuilt_) {
      numbers_.build();
      numbersBuilt_ = true;
    }
    // The proposal depends on the company's KeepNextVendorID setting. The user can still choose
    // another number from the list or ask to type one.
    APV.VendorID = numbers_.proposal(company_.KeepNextVendorID != 0);
    std::vector<std::string> shownRows;
    for (const auto& r : numbers_.rows()) shownRows.push_back(r.display);
    win["?VendorPickList"].items(shownRows);
    // rowOf() gives an index counted from 0, or a negative value when the proposed number is not
    // among the rows. In that case the list shows no choice, while APV.VendorID keeps the
    // proposal.
    int at = numbers_.rowOf(APV.VendorID);
    pick_ = at >= 0 ? numbers_.rows()[std::size_t(at)].display : "";
    // Undoes the swap made by picked() for the vendor before, when its number was typed in the
    // entry.
    win["?VendorPickList"].unhide();
    win["?APV:VendorID"].hide();
    derive();
    // On a further new vendor the wizard starts over at the first tab. At the first priming the
    // window is not open yet, and Init() places the wizard through applyWizard().
    if (wizard_ && isOpen()) goToTab(1);
  }

  // The captions of the tabs that hold rows are drawn bold; lists follow the vendor on the form.
  void Reset(bool force = false) override {
    // While all fields are being accepted for a save, a reset is only noted for later. Redrawing
    // now would reload lists and marks once for each field.
    if (acceptingAll()) {
      addForcedReset(force ? 1 : 0);
      return;
    }
    // The nine child lists are reloaded only when the number on the form has changed. With vendor
    // 120 on the form a second reset skips this block; picking 121 for a new vendor runs it once.
    if (listVendor_ != APV.VendorID) {
      listVendor_ = APV.VendorID;
      // The kept search hits name invoices of the vendor shown before.
      hits_.clear();
      for (ChildList* c : {invoices_.get(), orders_.get(), remits_.get(), images_.get(), notes_.get(), phones_.get(),
                           contacts_.get(), expires_.get(), paid_.get()})
        c->browse->resetFromStart();
      if (calcTotals_) computeTotals();
      preview();
    }
    WindowManager::Reset(force);
    // The marks are read on each reset, so a tab turns bold as soon as its first row is added and
    // plain when its last one goes. Tab 6 is not among them, as invoiceCaptions() sets it.
    const VendorTabMarks m = vendorTabMarks(APV.VendorID);
    win["?Tab:7"].weight(m.purchaseOrders ? 700 : 400);
    win["?Tab:8"].weight(m.remitTo ? 700 : 400);
    win["?Tab:9"].weight(m.attachments ? 700 : 400);
    win["?Tab:10"].weight(m.notes ? 700 : 400);
  }

  // Checks run from the general to the particular before the base class sees the accept. A Notify
  // returned here skips Form::TakeAccepted(), which is how a refused delete, an add to an unsaved
  // vendor or an abandoned lookup is stopped.
  ui::Level TakeAccepted() override {
    const std::string f = field();
    if (!childListAccepted()) return ui::Level::Notify;
    if (field("?Insert:5")) {  // a new remit-to address belongs to the vendor on the form
      // The remit-to editor gets its owner through these two globals: the kind of owner in
      // ReportFilter and, for a new address, the number in GlobalReportLimit. They must be set
      // before the base class acts on the button.
      ReportFilter = "AP";
      GlobalReportLimit = int32_t(APV.VendorID);
    } else if (field("?Change:5")) {
      ReportFilter = "AP";
    } else if (field("?Insert:4")) {
      JobField = "";
    }
    for (const char* eq : {"?APV:DefaultAccount", "?APV:DefaultCreditCard", "?APV:APAccount", "?APV:SPAccount"})
      if (field(eq) && !accountAccepted(eq)) return ui::Level::Notify;
    if (field("?APV:CoPayeeVendorID") && !coPayeeAccepted()) return ui::Level::Notify;
    if (field("?InvoiceJobLimit") && !jobAccepted()) return ui::Level::Notify;
    return Form::TakeAccepted();
  }

  // Takes what belongs to the window as a whole: dropped files and the Insert, F3 and F7 keys.
  // These return Notify even where nothing was done, for example F3 on a tab other than Invoice
  // History. The rest goes on to the base class.
  ui::Level TakeWindowEvent() override {
    if (event() == ui::Event::Dropped) {
      if (currentTab() == 9 && !droppedFiles().empty()) attach(droppedFiles());
      return ui::Level::Notify;
    }
    if (event() == ui::Event::AlertKey) {
      switch (keyCode()) {
        case ui::InsertKey: insertOnTab(); return ui::Level::Notify;
        case ui::F3Key:
          if (currentTab() == 6) press("?Search");
          return ui::Level::Notify;
        case ui::F7Key: spellCheck(); return ui::Level::Notify;
        default: break;
      }
    }
    return Form::TakeWindowEvent();
  }

  // The order of the tests decides who gets a key: first the calculator, edit menu and
  // classification keys, then the lists, the case menu, the date shortcuts and last F2. A key that
  // one of them handles goes no further.
  ui::Level TakeEvent() override {
    // Once the classification list has dropped down, Enter in it moves on as Tab does.
    if (event() == ui::Event::DroppedDown && field("?APV:Category")) win["?APV:Category"].alert(ui::EnterKey);
    if (event() == ui::Event::AlertKey && furnitureKey()) return ui::Level::Notify;
    if (event() == ui::Event::HeaderPressed && field("?Browse:2")) {
      // The low 16 bits of the key code carry the column pressed. A second press on the same
      // column turns the direction round and another column starts ascending again. These two
      // values give searchFile() the order for its hits, so that stepping through them follows the
      // list on screen.
      const int col = keyCode() & 0xFFFF;
      if (col == sortColumn_) sortDescending_ = !sortDescending_;
      else sortColumn_ = col, sortDescending_ = false;
    }
    if (event() == ui::Event::AlertKey && !field().empty() && listKey()) return ui::Level::Notify;
    if (event() == ui::Event::AlertKey && keyCode() == (ui::CtrlKey | ui::MouseLeft) && caseMenu())
      return ui::Level::Notify;
    // F2 is left out here because it opens the calendar through the table below and must not be
    // taken as a date shortcut.
    if (event() == ui::Event::AlertKey && keyCode() != ui::F2Key && dateKey()) return ui::Level::Notify;
    if (event() == ui::Event::AlertKey && !field().empty()) {
      // Pairs a field with the button that looks up its value, so F2 does just what a click on
      // that button does. The keys are lower case because the field's equate is lowered before the
      // search; a key written with capitals would never be found.
      static const std::map<std::string, std::string> f2 = {
          {"?apv:defaultaccount", "?CallLookup:5"},      {"?apv:defaultcreditcard", "?CallLookup:4"},
          {"?apv:apaccount", "?CallLookupAPAccount"},    {"?apv:spaccount", "?CallLookupSPAccount"},
          {"?apv:wcompexpire", "?PopCalendar"},          {"?apv:liabexpire", "?PopCalendar:2"},
          {"?apv:exliabexpire", "?PopCalendar:3"},       {"?apv:autoexpire", "?PopCalendar:4"},
          {"?searchdate", "?PopCalendar:SearchDate"},    {"?loc:posearchdate", "?PopCalendar:POSearchDate"},
          {"?invoicejoblimit", "?CallLookup:2"},         {"?apv:copayeevendorid", "?CallLookup:3"}};
      std::string lower = field();
      for (auto& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
      if (keyCode() == ui::F2Key)
        if (auto it = f2.find(lower); it != f2.end()) {
          press(it->second);
          return ui::Level::Notify;
        }
    }
    return Form::TakeEvent();
  }

  ui::Level TakeSelected() override {
    // The classification list and its editor share a general list file, and this global names
    // which list is meant. It is set when the field gets the focus, before anything can be chosen
    // in it.
    if (field("?APV:Category")) ReportFilter = std::string(kClassificationList);
    return Form::TakeSelected();
  }

  ui::Level TakeNewSelection() override {
    // The kept hits were found with the former date, so the next search must read the file again.
    if (field("?SearchDate")) hits_.clear();
    ui::Level l = Form::TakeNewSelection();
    if (field("?CurrentTab")) {
      win.acceptDrops(currentTab() == 9);
      if (wizard_) {
        // The user may also click a tab while the wizard is on. Taking over its number makes Back
        // and Next go on from the tab that is really shown.
        wizardTab_ = currentTab();
        stepButtons();
      }
    }
    if (field("?ImageList")) preview();
    if (field("?Sheet2")) {
      refreshInvoices();
    }
    return l;
  }

  // Inserting and changing share one path; save() passes the request on and treats the two
  // differently only after the record is written.
  bool InsertAction() override { return save(); }
  bool ChangeAction() override { return save(); }
  bool DeleteAction() override { return deleteVendor(APV.VendorID, UserID.str(), GLO.LogUserActivity); }

 private:
  // ---- building ------------------------------------------------------------------------------

  void accountRow(const std::string& eq, const std::string& prompt, rt::String<12>& f, const std::string& button) {
    win.row("", prompt);
    win.entry(eq, "", text(f));
    win.button(button, "...");
    win.end();
  }

  // Declares a framed list with its Add, Change and Delete buttons. Three of the four groups in
  // childButtons() are made here; the amounts paid have an extra button and are laid out by hand.
  void childListGroup(const char* group, const char* caption, const char* list, const char* ins, const char* chg,
                      const char* del, const char* insText, const char* chgText, const char* delText) {
    win.group(group, caption);
    win.list(list);
    win.row();
    win.button(ins, insText);
    win.button(chg, chgText);
    win.button(del, delText);
    win.end();
    win.end();
  }

  // Declares one insurance block, with control names made from the block's key: "Liab" gives
  // "?APV:LiabFile", "?APV:LiabCarrier" and so on. The calendar button has an equate of its own,
  // because those names follow no such pattern.
  void insuranceBlock(Insurance& i) {
    const std::string k = i.key;
    win.group("?Group:" + k, i.caption);
    win.row();
    win.check("?APV:" + k + "File", "Certificate on File", ui::use(i.onFile, "@n1"));
    win.check("?APV:" + k + "AdditionalInsured", "Additional Insured", ui::use(i.additionalInsured, "@n1"));
    win.check("?APV:" + k + "WaiverOfSubrogation", "Waiver of Subrogation", ui::use(i.waiver, "@n1"));
    win.end();
    win.entry("?APV:" + k + "Carrier", "Carrier", text(i.carrier));
    win.entry("?APV:" + k + "Policy", "Policy", text(i.policy));
    win.row("", "Expires");
    win.entry("?APV:" + k + "Expire", "", ui::use(i.expire, "@d2b"));
    win.button(i.calendar, "...");
    win.end();
    win.entry("?APV:" + k + "Coverage", "Coverage", decimal(i.coverage, "@n-15.2"));
    win.entry("?APV:" + k + "Surcharge", "Surcharge", decimal(i.surcharge, "@n-7.2"));
    // Indexing the map creates the text for this block, and the control stays bound to it. That
    // holds because a std::map does not move its entries when others are added; a container that
    // does would leave the control pointing at freed memory.
    win.dropList("?LOC:" + k + "Compliance", "Compliance", ui::use(compliance_[k], "@s40")).items(kCompliance);
    win.end();
  }

  // Sets up the nine lists in the same way: a range on the vendor's key, a lambda that puts the
  // link into that file's buffer, then columns that read the buffer while a row is being built.
  // Cells and icons are therefore right only for the row just read. Lists with an updateButtons()
  // call also get their editor by procedure number.
  void buildLists() {
    invoices_ = std::make_unique<ChildList>(Access_APInvAlias, APInvRecord::KeyVendorID, 1,
                                            std::vector<std::string>{"-API1:InvoiceDate", "API1:InvoiceID"},
                                            [] { API1.VendorID = APV.VendorID; });
    // ordersByTab() below picks the sort order by the inner tab, so the same order is added twice
    // more to give each of the three tabs one.
    for (int n = 2; n <= 3; ++n) invoices_->rows.order({"-API1:InvoiceDate", "API1:InvoiceID"});
    auto& ib = *(invoices_->browse = std::make_unique<ui::Browse>(*this, win["?Browse:2"], invoices_->rows));
    // Shortens the column declarations by wrapping a plain text getter as a shown value. It
    // returns the column, so the caller can go on to mark it as icon only or editable.
    auto col = [](ui::Browse& b, const char* fieldName, const char* header, std::function<std::string()> get, int width,
                  ui::Align align = ui::Align::Left) -> ui::Column& {
      return b.column(fieldName, header, shown(std::move(get)), width, align);
    };
    col(ib, "", "", [] { return std::string(); }, 10).iconOnly = true;
    col(ib, "", "", [] { return std::string(); }, 10).iconOnly = true;
    col(ib, "API1:InvoiceNo", "Invoice #", [] { return API1.InvoiceNo.str(); }, 43);
    col(ib, "API1:Description", "Description", [] { return rt::cutChars(API1.Description.str(), 30); }, 88);
    col(ib, "API1:InvoiceDate", "Invoice Date", [] { return shortDate(API1.InvoiceDate); }, 41, ui::Align::Right);
    col(ib, "API1:Type", "", [] { return API1.Type.str(); }, 10);
    col(ib, "", "", [] { return invoiceRowValues(API1).flag; }, 4);
    col(ib, "API1:PaidDate", "Paid Date", [] { return shortDate(API1.PaidDate); }, 35, ui::Align::Right);
    col(ib, "API1:CheckNo", "Check #", [] { return rt::cutChars(API1.CheckNo.str(), 10); }, 40);
    col(ib, "API1:ApprovedAmount", "Amount", [] { return money(API1.ApprovedAmount.value()); }, 54, ui::Align::Right);
    col(ib, "", "Amt. Paid", [] { return money(invoiceRowValues(API1).paidAmount); }, 54, ui::Align::Right);
    col(ib, "", "Amt. Remaining", [] { return money(invoiceRowValues(API1).openAmount); }, 54, ui::Align::Right);
    col(ib, "API1:InvoiceID", "Ref", [] { return std::to_string(API1.InvoiceID); }, 24, ui::Align::Right);
    // Columns are counted from 1, so this heading spans the invoice type and the pay status flag,
    // the two letters explained by the legend under the list.
    ib.group("Flags*", 6, 7);
    ib.icons({"~attach.ico", "~checkoff.ico", "~redlist.ico", "~void.ico", "~voider.ico"});
    ib.ordersByTab(win["?Sheet2"]).headerSort();
    // The range already limits the rows to the vendor; this filter narrows them to the inner tab
    // and the job limit. The lower bound of 1 covers the case that no inner tab is chosen yet,
    // which then counts as the first tab.
    ib.filter([this] { return invoiceInTab(API1, HistoryTab(std::max(1, win["?Sheet2"].choice())), jobLimit_); });
    ib.onRow([this](ui::Row& r) {
      InvoiceRowValues v = invoiceRowValues(API1);
      r.cells[0].icon = v.markIcon;
      r.cells[1].icon = v.attachIcon;
      // Remembers which invoice stands at which file position, so searchFile() can find a row on
      // the page without reading the records again.
      rowInvoice_[r.pos.id] = API1.InvoiceID;
    });
    ib.onPage(greenBar);

    orders_ = std::make_unique<ChildList>(Access_POMaster, POMasterRecord::KeyVendorID, 1,
                                          std::vector<std::string>{"-POM:IssueDate", "POM:POID"},
                                          [] { POM.VendorID = APV.VendorID; });
    auto& pb = *(orders_->browse = std::make_unique<ui::Browse>(*this, win["?POList"], orders_->rows));
    col(pb, "", "", [] { return std::string(); }, 10).iconOnly = true;
    col(pb, "POM:PONumber", "PO Number", [] { return POM.PONumber.str(); }, 88);
    col(pb, "POM:IssueDate", "Issue Date", [] { return shortDate(POM.IssueDate); }, 44, ui::Align::Right);
    col(pb, "POM:DefaultJob", "Job ID", [] { return POM.DefaultJob.str(); }, 78);
    col(pb, "POM:POAmount", "Original Amount", [] { return money(POM.POAmount.value()); }, 90, ui::Align::Right);
    col(pb, "POM:AmountReconciled", "Reconciled Amount", [] { return money(POM.AmountReconciled.value()); }, 90,
        ui::Align::Right);
    col(pb, "", "Remaining Amount", [] { return money(POM.POAmount.value() - POM.AmountReconciled.value()); }, 88,
        ui::Align::Right);
    pb.icons({"~attach.ico", "~checkoff.ico"}).headerSort();
    // Icon numbers count from 1 in the list given to icons(): 1 is the attachment sign and 2 the
    // empty box.
    pb.onRow([](ui::Row& r) { r.cells[0].icon = POM.Attachments == 1 ? 1 : 2; });
    pb.onPage(greenBar);

    remits_ = std::make_unique<ChildList>(Access_ARShipTo, ARShipToRecord::KeyVendorID, 1,
                                          std::vector<std::string>{"ARS:RecordID"},
                                          [] { ARS.VendorID = APV.VendorID; });
    auto& rb = *(remits_->browse = std::make_unique<ui::Browse>(*this, win["?List:5"], remits_->rows));
    col(rb, "", "Default", [] { return std::string(); }, 30).iconOnly = true;
    col(rb, "ARS:Name", "Name", [] { return ARS.Name.str(); }, 140);
    col(rb, "ARS:Address1", "Address", [] { return ARS.Address1.str(); }, 135);
    col(rb, "ARS:City", "City", [] { return ARS.City.str(); }, 70);
    col(rb, "ARS:State", "St", [] { return ARS.State.str(); }, 15);
    col(rb, "ARS:Zip", "Zip", [] { return ARS.Zip.str(); }, 40);
    rb.icons({"~FULL.ICO", "~checkoff.ico"}).headerSort();
    // 11 is the number under which wire() registers the remit-to editor. The notes list uses 10 in
    // the same way, and the other lists use named constants.
    rb.updateButtons(&win["?Insert:5"], &win["?Change:5"], &win["?Delete:5"], 11);
    rb.onRow([](ui::Row& r) { r.cells[0].icon = isDefaultRemit(ARS.RecordID) ? 1 : 2; });
    rb.onPage(greenBar);

    images_ = std::make_unique<ChildList>(Access_Images, ImagesRecord::KeyTypeNumericID, 2,
                                          std::vector<std::string>{"IMG:Type", "IMG:NumericID", "IMG:RecordID"},
                                          [] {
                                            // The images file serves more than one kind of owner,
                                            // so the type text must be set along with the number.
                                            // Both are leading fields of the key, hence the 2
                                            // given above.
                                            IMG.Type = "APVendor";
                                            IMG.NumericID = APV.VendorID;
                                          });
    auto& gb = *(images_->browse = std::make_unique<ui::Browse>(*this, win["?ImageList"], images_->rows));
    col(gb, "IMG:Caption", "Caption", [] { return IMG.Caption.str(); }, 137);
    col(gb, "IMG:FileDate", "Date", [] { return shortDate(IMG.FileDate); }, 35, ui::Align::Right);
    col(gb, "IMG:ImageType", "Type", [] { return IMG.ImageType.str(); }, 40);
    gb.headerSort().onPage(greenBar);

    notes_ = std::make_unique<ChildList>(Access_Notes, NotesRecord::KeyVendorID, 1,
                                         std::vector<std::string>{"NOTE:RecordID"},
                                         [] { NOTE.VendorID = APV.VendorID; });
    auto& nb = *(notes_->browse = std::make_unique<ui::Browse>(*this, win["?List:4"], notes_->rows));
    col(nb, "", "", [] { return std::string(); }, 12).iconOnly = true;
    col(nb, "", "", [] { return std::string(); }, 12).iconOnly = true;
    col(nb, "NOTE:Date", "Date", [] { return shortDate(NOTE.Date); }, 35);
    col(nb, "NOTE:Heading", "Subject", [] { return NOTE.Heading.str(); }, 80);
    col(nb, "NOTE:Note", "Note", [] { return rt::cutChars(NOTE.Note.str(), 255); }, 1020);
    nb.icons({"~Checkoff.ico", "~Checkon.ico", "~bell.ico", "~checkoff.ico"}).headerSort();
    nb.updateButtons(&win["?Insert:4"], &win["?Change:4"], &win["?Delete:4"], 10);
    nb.onRow([](ui::Row& r) {
      // The first cell shows whether the note is tagged and the second whether it has a reminder.
      // A note that is tagged and has no reminder gets icons 2 and 4.
      r.cells[0].icon = noteTagged(NOTE.RecordID) ? 2 : 1;
      r.cells[1].icon = NOTE.RemindType ? 3 : 4;
    });
    nb.onPage(greenBar);

    phones_ = std::make_unique<ChildList>(Access_Phone, PhoneRecord::KeyVendorID, 1, std::vector<std::string>{"PHO:RecordID"},
                                          [] { PHO.VendorID = APV.VendorID; });
    auto& hb = *(phones_->browse = std::make_unique<ui::Browse>(*this, win["?List:2"], phones_->rows));
    col(hb, "PHO:Type", "Type", [] { return PHO.Type.str(); }, 40);
    col(hb, "PHO:Number", "Number", [] { return rt::cutChars(PHO.Number.str(), 14); }, 56, ui::Align::Right);
    hb.updateButtons(&win["?Insert:2"], &win["?Change:2"], &win["?Delete:2"], kPhoneProcedure).headerSort().onPage(greenBar);

    contacts_ = std::make_unique<ChildList>(Access_Contact, ContactRecord::KeyVendorID, 1,
                                            std::vector<std::string>{"CON:LastName", "CON:RecordID"},
                                            [] { CON.VendorID = APV.VendorID; });
    auto& cb = *(contacts_->browse = std::make_unique<ui::Browse>(*this, win["?List"], contacts_->rows));
    col(cb, "", "Full Name", [] { return contactFullName(CON.FirstName.str(), CON.MiddleInitial.str(), CON.LastName.str()); },
        70);
    col(cb, "CON:Phone", "Phone", [] { return rt::cutChars(CON.Phone.str(), 14); }, 56);
    cb.updateButtons(&win["?Insert"], &win["?Change"], &win["?Delete"], kContactProcedure).headerSort().onPage(greenBar);

    expires_ = std::make_unique<ChildList>(Access_Expire, ExpireRecord::KeyVendorID, 1, std::vector<std::string>{"EXP:RecordID"},
                                           [] { EXP.VendorID = APV.VendorID; });
    auto& eb = *(expires_->browse = std::make_unique<ui::Browse>(*this, win["?List:3"], expires_->rows));
    col(eb, "EXP:Document", "Document", [] { return EXP.Document.str(); }, 55);
    col(eb, "", "C", [] { return std::string(); }, 12).iconOnly = true;
    col(eb, "", "AI", [] { return std::string(); }, 12).iconOnly = true;
    col(eb, "", "WS", [] { return std::string(); }, 12).iconOnly = true;
    col(eb, "EXP:Carrier", "Carrier", [] { return EXP.Carrier.str(); }, 95);
    col(eb, "EXP:PolicyNumber", "Policy Number", [] { return EXP.PolicyNumber.str(); }, 60);
    col(eb, "EXP:EffectiveDate", "Effective", [] { return shortDate(EXP.EffectiveDate); }, 35, ui::Align::Right);
    col(eb, "EXP:ExpireDate", "Expires", [] { return shortDate(EXP.ExpireDate); }, 35, ui::Align::Right);
    col(eb, "EXP:Coverage", "Coverage", [] { return money(EXP.Coverage.value()); }, 54, ui::Align::Right);
    col(eb, "EXP:Surcharge", "Surcharge", [] { return surchargeText(EXP.Surcharge.value()); }, 41, ui::Align::Right);
    eb.icons({"~checkoff.ico", "~checkon.ico"}).headerSort().onPage(greenBar);
    eb.updateButtons(&win["?Insert:3"], &win["?Change:3"], &win["?Delete:3"], kExpireProcedure);
    eb.onRow([](ui::Row& r) {
      // Cell 0 is the document name, so the three tick marks start at cell 1, under the headings
      // C, AI and WS. Icon 2 is the ticked box.
      r.cells[1].icon = EXP.Certificate == 1 ? 2 : 1;
      r.cells[2].icon = EXP.AdditionalInsured == 1 ? 2 : 1;
      r.cells[3].icon = EXP.WaiverOfSubrogation == 1 ? 2 : 1;
    });

    // amounts paid by year: every row at once, edited in the list itself
    paid_ = std::make_unique<ChildList>(Access_APHist, APHistRecord::KeyVendorID, 1,
                                        std::vector<std::string>{"-APH:Year", "APH:RecordID"},
                                        [] { APH.VendorID = APV.VendorID; });
    auto& yb = *(paid_->browse = std::make_unique<ui::Browse>(*this, win["?List:6"], paid_->rows));
    col(yb, "APH:Year", "Year", [] { return std::to_string(APH.Year); }, 29, ui::Align::Right).editable = true;
    col(yb, "APH:Amount", "Amount Paid", [] { return money(APH.Amount.value()); }, 88, ui::Align::Right).editable = true;
    yb.holdAll().onPage(greenBar);
    // A changed year or amount goes straight to editPaidYear() with the number of the row's
    // record. It does not pass through save(), so it does not depend on the form's OK button.
    yb.onEdit([](int column, const std::string& typed) { return editPaidYear(APH.RecordID, column, typed); });
  }

  // The default address is kept as text holding a record number, and empty text means none was
  // chosen. "17" matches record 17; the test for empty keeps an unset default from being read as
  // record 0.
  static bool isDefaultRemit(uint32_t recordId) {
    const std::string d = APV.DefaultRemitTo.str();
    return !d.empty() && std::strtoul(d.c_str(), nullptr, 10) == recordId;
  }
  // Zero becomes an empty text, so the record counts stay blank while totals are off.
  static std::string count(long n) { return n ? std::to_string(n) : ""; }

  // Connects equates and procedure numbers to their actions. The numbers are shared: Run(1, ...)
  // in the account lookups reaches the procedure registered as 1, and the update buttons of the
  // lists use 10, 11 and the named constants. A number changed here has to be changed there too.
  void wire() {
    okButton("?OK");
    cancelButton("?Cancel");
    insertAnother();
    runProcedure(1, [] { BROWSEGLMASTER(); });
    runProcedure(5, [] { BrowseAPVendorAlias(); });
    runProcedure(6, [] { BROWSEJCHEADER(); });
    runProcedure(10, [] {
      // A new row gets the vendor's number before its editor opens. Without it the row would fall
      // outside the range of the list and belong to no vendor on the form.
      if (GlobalRequest == InsertRecord) NOTE.VendorID = APV.VendorID;
      UpdateVendorNote();
    });
    runProcedure(11, [] { UpdateRemitTo(); });
    runProcedure(kPhoneProcedure, [] {
      if (GlobalRequest == InsertRecord) PHO.VendorID = APV.VendorID;
      UPDATEPHONE();
    });
    runProcedure(kContactProcedure, [] {
      if (GlobalRequest == InsertRecord) CON.VendorID = APV.VendorID;
      UPDATECONTACT();
    });
    runProcedure(kExpireProcedure, [] {
      if (GlobalRequest == InsertRecord) EXP.VendorID = APV.VendorID;
      UPDATEEXPIRE();
    });
    // The list reports a choice both while the user moves through it and when it is accepted.
    // picked() may therefore run twice for one choice, which does no harm because it only sets the
    // number or swaps the controls.
    onNewSelection("?VendorPickList", [this] { picked(); });
    onAccepted("?VendorPickList", [this] { picked(); });
    onAccepted("?CopyFrom", [this] { copyFrom(); });
    onAccepted("?MapAddress", [this] {
      if (!APV.Address.empty()) showVendorOnMap(APV);
      select("?APV:Address");
    });
    onAccepted("?APV:Zip", [this] { edited("?APV:Zip", APV.Zip, editZipCode(APV.Zip.str())); });
    onAccepted("?APV:Phone", [this] { edited("?APV:Phone", APV.Phone, editPhoneNumber(APV.Phone.str())); });
    onAccepted("?APV:Fax", [this] { edited("?APV:Fax", APV.Fax, editPhoneNumber(APV.Fax.str())); });
    onAccepted("?SendEmail", [] { emailVendor(APV); });
    onAccepted("?PrintEnvelope", [] { printVendorEnvelope(APV); });
    // The four account buttons differ in the field they fill and in the text passed on in
    // ReportFilter, which tells the account list what to offer. The empty text here sets no such
    // limit.
    onAccepted("?CallLookup:5", [this] { accountLookup("?APV:DefaultAccount", APV.DefaultAccount, ""); });
    onAccepted("?CallLookup:4", [this] { accountLookup("?APV:DefaultCreditCard", APV.DefaultCreditCard, "CreditCardsOnly"); });
    onAccepted("?CallLookupAPAccount", [this] { accountLookup("?APV:APAccount", APV.APAccount, "Accounts Payable"); });
    onAccepted("?CallLookupSPAccount", [this] { accountLookup("?APV:SPAccount", APV.SPAccount, "Subcontracts Payable"); });
    onAccepted("?CallLookup:3", [this] { coPayeeLookup(); });
    onAccepted("?CallLookup:2", [this] { jobLookup(); });
    onAccepted("?APV:Type", [this] {
      // Choosing Subcontractor switches on lien waivers as a starting value. The test for
      // acceptingAll() matters: a save accepts all fields, and without it a waiver box the user
      // had cleared would be ticked again each time.
      if (acceptingAll() || APV.Type.str() != "S") return;
      APV.PrintLienWaiver = 1;
      win["?APV:PrintLienWaiver"].display();
    });
    onAccepted("?APV:HoldPayment", [this] { holdColor(); });
    onAccepted("?APV:DueType", [this] { cutoffs(); });
    onAccepted("?APV:DiscountType", [this] { cutoffs(); });
    onAccepted("?EFT", [this] { eft(); });
    onAccepted("?CalcBalance", [this] { calcBalance(); });
    onAccepted("?Recalc", [this] { recalcPaid(); });
    onAccepted("?Insert:7", [this] { addPaidYearRow(); });
    onAccepted("?Change:8", [this] {
      // the row's year and amount are edited in the list: open the year's editor
      ui::Browse& b = *paid_->browse;
      if (b.fetchSelected()) {
        select("?List:6");
        // Columns count from 1, so this opens the editor on the year of the highlighted row. The
        // focus is moved to the list first.
        b.editCell(b.selected(), 1);
      }
    });
    onAccepted("?Delete:7", [this] { deletePaidYearRow(); });
    onAccepted("?Change:APHist", [this] { preview1099(); });
    onAccepted("?APV:Category", [this] { classificationAccepted(); });
    for (auto& [eq, date] : std::vector<std::pair<std::string, int32_t*>>{
             {"?PopCalendar", &APV.WCompExpire}, {"?PopCalendar:2", &APV.LiabExpire},
             {"?PopCalendar:3", &APV.ExLiabExpire}, {"?PopCalendar:4", &APV.AutoExpire}})
      onAccepted(eq, [this, date = date] {
        // The calendar returns 0 when nothing was chosen, and then the date stays as it was. The
        // lambda holds its own copy of the pointer, which leads into the APV buffer and so
        // outlives the list this loop runs over.
        if (int d = ui::calendar(*date)) *date = d;
        Reset(true);
      });
    onAccepted("?EditUserDefined", [this] { if (!acceptingAll()) promptMode(); });
    // invoice history
    onAccepted("?InvoiceJobLimit", [this] { if (!acceptingAll()) refreshInvoices(); });
    onAccepted("?CalcTotals", [this] {
      if (acceptingAll()) return;
      // With the box cleared the old figures are dropped, so the counts and amounts below the list
      // are redrawn as blanks.
      if (!calcTotals_) totals_ = {};
      refreshInvoices();
    });
    onAccepted("?SearchType", [this] { searchFields(); });
    for (const char* eq : {"?SearchText", "?SearchDate", "?SearchAmount"})
      onAccepted(eq, [this] {
        if (acceptingAll()) return;
        // Once all rows are held in the list the search can go through them directly. Until then
        // the list has only part of them, and the file has to be searched.
        if (holdsAll_) {
          searchList();
        } else {
          // A newly entered value makes the kept hits worthless. The Search button does not clear
          // them, which is why pressing it again moves on to the next hit.
          hits_.clear();
          searchFile();
        }
      });
    onAccepted("?Search", [this] {
      // Pressing a key or button need not have stored what is still being typed, so the three
      // entries are written to their variables before the search reads them.
      for (const char* eq : {"?SearchText", "?SearchDate", "?SearchAmount"}) win[eq].update();
      if (currentSearch().present()) searchFile();
    });
    onAccepted("?PopCalendar:SearchDate", [this] {
      searchFile();
      if (int d = ui::calendar(searchDate_)) searchDate_ = d;
      win["?SearchDate"].display();
    });
    onAccepted("?ViewInvoice", [this] { viewInvoice(); });
    onAccepted("?PaySelect", [] { notAvailableYet("Payment selection"); });
    onAccepted("?VoidCheck", [] { notAvailableYet("Check voiding"); });
    onAccepted("?VoidInvoice", [] { notAvailableYet("Invoice voiding"); });
    onAccepted("?LienWaiver", [] { notAvailableYet("Lien waiver printing"); });
    onAccepted("?PrintChecks", [] { notAvailableYet("Check printing"); });
    onAccepted("?SendTo", [this] {
      // the list keeps every row from now on (the in-list search follows it)
      if (!holdsAll_) invoices_->browse->holdAll(true);
      holdsAll_ = true;
      sendListContents(*invoices_->browse, "Invoices of " + APV.VendorName.str(), false);
    });
    // purchase orders
    onAccepted("?LOC:POSearchType", [this] { poSearchFields(); });
    for (const char* eq : {"?LOC:POSearchString", "?LOC:POSearchDate", "?LOC:POSearchAmount"})
      onAccepted(eq, [this] { if (!acceptingAll()) searchPOs(); });
    // The button only accepts the entry that belongs to the chosen search type; the handler above
    // then does the search.
    onAccepted("?POSearchButton", [this] { press(poValueField()); });
    onAccepted("?PopCalendar:POSearchDate", [this] {
      searchPOs();
      if (int d = ui::calendar(poSearchDate_)) poSearchDate_ = d;
      win["?LOC:POSearchDate"].display();
    });
    onAccepted("?ViewPO", [this] { viewPO(); });
    // remit to
    onAccepted("?RemitOption:Radio1", [this] { remitOption_ = "0"; press("?RemitOption"); });
    onAccepted("?RemitOption:Radio2", [this] { remitOption_ = "1"; press("?RemitOption"); });
    onAccepted("?RemitOption", [this] { remitOptionChanged(); });
    onAccepted("?RemitToDefault", [this] {
      if (!remits_->browse->fetchSelected()) return;
      // The number is stored as text, the form that isDefaultRemit() reads back. The forced reset
      // redraws the list, so the mark moves to the new default.
      APV.DefaultRemitTo = std::to_string(ARS.RecordID);
      remitOption_ = "1";
      Reset(true);
    });
    // attachments
    onAccepted("?InsertImage", [this] { attach({}); });
    onAccepted("?DeleteImage", [this] { removeAttachment(); });
    onAccepted("?OpenImage", [this] { openAttachment(); });
    onAccepted("?AttachmentClickRegion", [this] { press("?OpenImage"); });
    onAccepted("?Change:6", [] { notAvailableYet("Changing an attachment's caption"); });
    // notes
    onAccepted("?DasTag", [this] {
      if (!notes_->browse->fetchSelected()) return;
      // Tags are kept outside the note records, so nothing is written to the notes file here. The
      // list is reset to draw the changed tick.
      toggleNoteTag(NOTE.RecordID);
      notes_->browse->reset();
    });
    onAccepted("?DasTagAll", [this] {
      tagAllNotes(APV.VendorID);
      notes_->browse->reset();
    });
    onAccepted("?DasUntagAll", [this] {
      untagAllNotes();
      notes_->browse->reset();
    });
    onAccepted("?PrintNotes", [this] { printNotes(); });
    onAccepted("?SendTo:2", [this] { sendListContents(*notes_->browse, "Notes of " + APV.VendorName.str(), false); });
    // window furniture
    onAccepted("?EntryWizard", [this] { if (!acceptingAll()) applyWizard(); });
    onAccepted("?Back", [this] { wizardMove(false); });
    onAccepted("?Next", [this] { wizardMove(true); });
    onAccepted("?Help", [this] {
      suite::HelpObject help;
      help.Init(HelpName.str());
      // Help opens at the page for the current tab. Where vendorHelpTopic() has none, the general
      // page of the vendor screen is used. The topic finally set is kept for helpTopic().
      std::string topic = vendorHelpTopic(currentTab());
      help.SetTopic(topic.empty() ? "html/AP_Vendors.htm#ap_insert_or_change_a_vendor_entry_screen" : topic);
      helpTopic_ = help.Topic();
      help.Show();
    });
  }

 public:
  const std::string& helpTopic() const { return helpTopic_; }

 private:
  int currentTab() { return win["?CurrentTab"].choice(); }

  // ---- the record and the form's own values ---------------------------------------------------

  void derive() {
    // AccountOnCheck packs two choices into one number: 1 is the check face, 2 the invoice
    // description and 3 both. A value of 3 therefore ticks both boxes and 0 neither.
    onFace_ = (APV.AccountOnCheck == 1 || APV.AccountOnCheck == 3) ? 1 : 0;
    inDescription_ = (APV.AccountOnCheck == 2 || APV.AccountOnCheck == 3) ? 1 : 0;
    // A stored code beyond the list gives an empty text rather than a read past the end. The same
    // guard is used for the pay type and the 1099 choice below.
    invoiceType_ = APV.DefaultInvoiceType < kInvoiceTypes.size() ? kInvoiceTypes[APV.DefaultInvoiceType] : "";
    payType_ = APV.DefaultPayType < kPayTypes.size() ? kPayTypes[APV.DefaultPayType] : "";
    print1099_ = APV.Print1099 < k1099.size() ? k1099[APV.Print1099] : "";
    for (Insurance& i : insurance_) compliance_[i.key] = complianceText(i.compliance.str());
    remitOption_ = APV.DefaultRemitTo.empty() ? "0" : "1";
    coPayeeName_ = coPayeeName(APV.CoPayeeVendorID);
    holdColor();
    cutoffs();
  }

  // The counterpart of derive(): turns the form's texts and ticks back into the codes of the
  // record. save() and preview1099() call it first, because until then APV still holds the codes
  // from before the user's choices.
  void complete() {
    APV.AccountOnCheck = accountOnCheck(onFace_, inDescription_);
    if (auto t = invoiceTypeFromText(invoiceType_)) APV.DefaultInvoiceType = *t;
    if (auto t = payTypeFromText(payType_)) APV.DefaultPayType = *t;
    // A text that matches no entry leaves the stored code alone. An unknown code that derive()
    // showed as empty thus survives a save instead of turning into 0.
    for (std::size_t i = 0; i < k1099.size(); ++i)
      if (print1099_ == k1099[i]) APV.Print1099 = uint8_t(i);
    for (Insurance& i : insurance_) {
      char c = complianceCode(compliance_[i.key]);
      // A blank code is stored as an empty string, not as a space, so an unused block keeps an
      // empty field.
      i.compliance = c == ' ' ? std::string() : std::string(1, c);
    }
    // Taken from the files on hand at this moment and not from a flag kept during editing, as
    // attachments can be added and removed while the form is open.
    APV.Attachments = vendorTabMarks(APV.VendorID).attachments ? 1 : 0;
  }

  // Reads through the second vendor buffer, APVA. A fetch through APV would overwrite the vendor
  // being edited. The result is empty for 0 and for a number not on file, and coPayeeAccepted()
  // relies on that to spot an unknown vendor.
  static std::string coPayeeName(uint32_t id) {
    if (id == 0) return "";
    db::Access<APVendorRecord> a(APVA);
    APVA.VendorID = id;
    return a.TryFetch(APVendorRecord::KeyVendorID) == db::Level::Benign ? rt::cutChars(APVA.VendorName.str(), 40) : "";
  }

  void holdColor() { win["?APV:HoldPayment"].color(APV.HoldPayment == 1 ? kRed : ui::NoColor); }

  // A cutoff date is shown only with the type "D"; with any other type its entry is hidden.
  // derive() calls this at the start and the two type fields call it when accepted.
  void cutoffs() {
    win["?APV:DueCutoff"].hide(APV.DueType.str() != "D");
    win["?APV:DiscountCutoff"].hide(APV.DiscountType.str() != "D");
  }

  // Stores a tidied value and shows it at once. N is deduced from the field, so zip code, phone
  // and fax fields of different lengths share this code.
  template <std::size_t N>
  void edited(const char* eq, rt::String<N>& f, const std::string& value) {
    f = value;
    win[eq].display();
  }

  void picked() {
    if (acceptingAll()) return;
    int n = win["?VendorPickList"].choice();
    // The choice counts from 1 and the rows from 0, so choice 3 means rows()[2]. A choice of 0, or
    // one beyond the rows, is ignored.
    if (n < 1 || std::size_t(n) > numbers_.rows().size()) return;
    const auto& row = numbers_.rows()[std::size_t(n - 1)];
    // A row with the number 0 is no vendor number but the wish to type one. It falls through to
    // the lines below, which put the entry in the place of the list.
    if (row.id != 0) {
      APV.VendorID = row.id;
      return;
    }
    win["?VendorPickList"].hide();
    win["?APV:VendorID"].unhide().enable();
    win["?APV:VendorID"].display();
    select("?APV:VendorID");
  }

  // ---- tabs, rights, wizard ------------------------------------------------------------------

  void applyRights() {
    // A hidden tab is also passed over by the wizard, because wizardMove() asks tabAvailable() for
    // each step.
    const UserRights r = readUserRights(UserID.str());
    for (int t = 1; t <= kVendorTabs; ++t) win[tabEq(t)].tabHidden(!r.tabVisible(t));
  }

  // With GENERIC set, the controls for jobs, subcontracts, retention and lien waivers are hidden,
  // and the legend drops the letters for subcontract and retention invoices. The fields behind the
  // hidden controls keep their values.
  void applySuiteMode() {
    const bool generic = GENERIC != 0;
    for (const char* eq : {"?APV:RetentionRate", "?APV:PrintLienWaiver", "?APV:Type", "?InvoiceType", "?InvoiceJobLimit",
                           "?CallLookup:2", "?APV:SPAccount", "?CallLookupSPAccount", "?LienWaiver",
                           "?APV:ExpirationsOnSubStub"})
      win[eq].hide(generic);
    win["?FlagsLegend"].text(generic ? "* Flags Legend:  Invoice Type ('T'rade)     Pay Status ('O'pen  'R'eady to Pay  'P'aid)"
                                     : "* Flags Legend:|Invoice Type ('T'rade  'S'ubcontract  'R'etention Payment)|"
                                       "Pay Status ('O'pen  'R'eady to Pay  'P'aid)");
  }

  // Bold marks an inner tab that has invoices to show. The outer tab and the All Invoices tab
  // share one mark, since either has rows as soon as there is any invoice.
  void invoiceCaptions() {
    const InvoiceMarks m = vendorInvoiceMarks(APV.VendorID);
    win["?Tab:6"].weight(m.any ? 700 : 400);
    win["?InvoiceHistoryAllInvoicesTab"].weight(m.any ? 700 : 400);
    win["?InvoiceHistoryOpenInvoicesTab"].weight(m.open ? 700 : 400);
    win["?InvoiceHistoryPaidInvoicesTab"].weight(m.paid ? 700 : 400);
  }

  bool tabAvailable(int t) { return !win[tabEq(t)].hidden(); }

  // Runs at opening and each time the Wizard box is changed, and starts at the first tab either
  // way. With the wizard on, OK reads Finish, and the title, the step buttons and the marks for
  // required entries appear.
  void applyWizard() {
    const bool on = wizard_ != 0;
    win["?CurrentTab"].wizard(on);
    for (const char* eq : {"?TabTitle", "?Back", "?Next", "?RequiredFieldLegend", "?RequiredField1"}) win[eq].hide(!on);
    win["?OK"].text(on ? "&Finish" : "&OK");
    wizardTab_ = 1;
    tabTitle_ = on ? withoutAmpersand(kTabCaptions[0]) : "";
    win["?TabTitle"].display();
    win["?Back"].disable(true);
    win["?Next"].enable();
    win["?CurrentTab"].choose(1);
  }

  // The step number is set before stepButtons() reads it. Tabs count from 1 and captions from 0,
  // so tab 4 takes caption 3.
  void goToTab(int t) {
    wizardTab_ = t;
    tabTitle_ = withoutAmpersand(kTabCaptions[t - 1]);
    win["?TabTitle"].display();
    stepButtons();
    win["?CurrentTab"].choose(t);
    win.acceptDrops(t == 9);
    Reset(true);
  }

  // Back is off on the first tab and Next on the last; in between both are enabled. Going from tab
  // 1 to tab 2 is what makes Back usable again.
  void stepButtons() {
    if (wizardTab_ == 1) win["?Back"].disable(true);
    else if (wizardTab_ == kVendorTabs) win["?Next"].disable(true);
    else {
      win["?Back"].enable();
      win["?Next"].enable();
    }
  }

  void wizardMove(bool forward) {
    // wizardStep() looks for the next tab the user may see in the given direction and returns 0
    // when there is none. If the last tabs are hidden by rights, Next therefore switches itself
    // off before tab 10 is reached.
    int t = wizardStep(wizardTab_, forward, [this](int n) { return tabAvailable(n); });
    if (t == 0) {
      win[forward ? "?Next" : "?Back"].disable(true);
      return;
    }
    goToTab(t);
  }

  void insertOnTab() {
    // Only tabs with a plain list of rows are entered here, so the Insert key does nothing on the
    // others. Pressing the button, rather than calling its action, keeps the checks in
    // TakeAccepted() in force.
    static const std::map<int, const char*> buttons = {
        {1, "?Insert:2"}, {4, "?Insert:3"}, {8, "?Insert:5"}, {9, "?InsertImage"}, {10, "?Insert:4"}};
    if (auto it = buttons.find(currentTab()); it != buttons.end() && win.find(it->second)) press(it->second);
  }

  // For each of the 15 rows either the entry or the text is visible, never both. The focus then
  // goes to the first control that can be typed in for the mode chosen.
  void promptMode() {
    for (int n = 1; n <= 15; ++n) {
      const std::string s = std::to_string(n);
      win["?USD:U" + s].hide(!editPrompts_);
      win["?USD:U" + s + ":2"].hide(editPrompts_ != 0);
    }
    Reset(false);
    select(editPrompts_ ? "?USD:U1" : "?APV:UD1");
  }

  // ---- furniture keys ------------------------------------------------------------------------

  static bool isEditable(const ui::Control& c) {
    return c.kind() == ui::Kind::Entry || c.kind() == ui::Kind::Text || c.kind() == ui::Kind::DropCombo ||
           c.kind() == ui::Kind::Spin;
  }

  // The calculator key, the edit menu and Enter in the classification list; true when handled.
  bool furnitureKey() {
    const int key = keyCode();
    if (key == ui::EnterKey && field("?APV:Category")) {
      // Enter moves the focus by hand here, so the accept that leaving the field by Tab would
      // cause has to be posted. It is posted only when the text changed anything, as update()
      // reports.
      if (win["?APV:Category"].update()) post(ui::Event::Accepted, "?APV:Category");
      if (const ui::Control* next = tabStopAfter("?APV:Category")) select(next->equate());
      return true;
    }
    // A negative result means the edit menu did not take the click, and it is then offered to the
    // other handlers.
    if (key == ui::MouseRight) return EditContextMenu(*this) >= 0;
    if (key == suite::GCalc.HotKey) {
      calculator();
      return true;
    }
    return false;
  }

  // The next control the Tab key reaches after `eq` on the same tab.
  const ui::Control* tabStopAfter(const std::string& eq) const {
    // Walks the controls in the order the constructor made them. Up to `eq` they are skipped;
    // after it the first visible and enabled stop is returned. Meeting the next tab control ends
    // the search with null, so the focus never jumps to another tab.
    const auto& controls = win.controls();
    bool past = false;
    for (const auto& c : controls) {
      if (!past) {
        past = c->equate() == eq;
        continue;
      }
      if (c->kind() == ui::Kind::Tab) return nullptr;
      const bool stop = isEditable(*c) || c->kind() == ui::Kind::Check || c->kind() == ui::Kind::DropList ||
                        c->kind() == ui::Kind::Button || c->kind() == ui::Kind::List;
      if (stop && !c->hidden() && !c->disabled()) return c.get();
    }
    return nullptr;
  }

  // The calculator on the focused entry: its result replaces the entry's value as if typed.
  void calculator() {
    ui::Control* c = win.focused();
    if (!c || c->kind() != ui::Kind::Entry || c->isReadOnly() || viewOnly()) return;
    // Stores what is still being typed, so the calculator starts from the text on screen. An empty
    // result, or one the entry does not take, ends the method before anything is posted.
    c->update();
    std::string result = suite::GCalc.ShowCalculator(c->text());
    while (!result.empty() && result.back() == ' ') result.pop_back();
    if (result.empty()) return;
    c->text(result);
    if (!c->update()) return;
    suite::GCALCReturnField = result.substr(0, 1000);
    // Setting the text does not count as user input, so the accept is posted for the field's own
    // checks and handlers to run.
    post(ui::Event::Accepted, c->equate());
  }

  // Works on the focused entry if it can be changed. The first update stores the typing in
  // progress and the second stores the corrected text.
  void spellCheck() {
    ui::Control* c = win.focused();
    if (!c || c->kind() != ui::Kind::Entry || c->isReadOnly() || viewOnly()) return;
    c->update();
    c->text(SpellCheckText(c->text()));
    c->update();
  }

  // ---- lookups -------------------------------------------------------------------------------

  // An account typed that is not on file opens the account list; false when it was left unchosen.
  bool accountAccepted(const char* eq) {
    // No account is checked while a save accepts all fields, since the account list would open in
    // the middle of it. Otherwise there are three ways out: an empty account is allowed, one on
    // file is kept, and an unknown one opens the list. Leaving that list without a choice puts the
    // focus back on the field and returns false.
    if (acceptingAll()) return true;
    rt::String<12>& f = accountField(eq);
    if (f.empty()) {
      Reset(true);
      return true;
    }
    GLM.clear();
    GLM.Account = f.str();
    if (db::Access<GLMasterRecord>(GLM).TryFetch(GLMasterRecord::KeyAccount) == db::Level::Benign) {
      Reset(true);
      return true;
    }
    if (Run(1, ui::SelectRecord) != ui::RequestCompleted) {
      select(eq);
      return false;
    }
    f = GLM.Account.str();
    Reset(true);
    return true;
  }

  // Maps an equate to its field in the record. Anything that is not one of the three named here
  // means the default account, so a further account field needs a line of its own.
  static rt::String<12>& accountField(const std::string& eq) {
    if (eq == "?APV:DefaultCreditCard") return APV.DefaultCreditCard;
    if (eq == "?APV:APAccount") return APV.APAccount;
    if (eq == "?APV:SPAccount") return APV.SPAccount;
    return APV.DefaultAccount;
  }

  // The button's way to the account list. The entry is stored first, so the list starts at what
  // was typed. The buffer GLM carries the account in and brings the chosen one back.
  void accountLookup(const char* eq, rt::String<12>& f, const char* filter) {
    win[eq].update();
    ReportFilter = filter;
    GLM.clear();
    GLM.Account = f.str();
    if (Run(1, ui::SelectRecord) == ui::RequestCompleted) f = GLM.Account.str();
    Reset(true);
  }

  // The name is looked up first and decides the rest: a number of 0 or one with a name is
  // accepted, an unknown one opens the vendor list. That list works on APVA, so the chosen number
  // is taken from there and the vendor in APV stays untouched.
  bool coPayeeAccepted() {
    coPayeeName_ = coPayeeName(APV.CoPayeeVendorID);
    if (acceptingAll() || APV.CoPayeeVendorID == 0 || !coPayeeName_.empty()) {
      if (!acceptingAll()) Reset(true);
      return true;
    }
    if (Run(5, ui::SelectRecord) != ui::RequestCompleted) {
      select("?APV:CoPayeeVendorID");
      return false;
    }
    APV.CoPayeeVendorID = APVA.VendorID;
    coPayeeName_ = coPayeeName(APV.CoPayeeVendorID);
    Reset(true);
    return true;
  }

  void coPayeeLookup() {
    win["?APV:CoPayeeVendorID"].update();
    if (Run(5, ui::SelectRecord) == ui::RequestCompleted) APV.CoPayeeVendorID = APVA.VendorID;
    coPayeeName_ = coPayeeName(APV.CoPayeeVendorID);
    Reset(true);
  }

  // An empty limit means all jobs. A job not on file opens the job list, and false is returned
  // when it is left without a choice. The invoice list itself is refreshed later, by the handler
  // of the field.
  bool jobAccepted() {
    if (acceptingAll() || jobLimit_.empty()) return true;
    JCH.clear();
    JCH.JobID = jobLimit_;
    if (db::Access<JCHeaderRecord>(JCH).TryFetch(JCHeaderRecord::KeyJobID) == db::Level::Benign) return true;
    if (Run(6, ui::SelectRecord) != ui::RequestCompleted) {
      select("?InvoiceJobLimit");
      return false;
    }
    jobLimit_ = JCH.JobID.str();
    win["?InvoiceJobLimit"].display();
    return true;
  }

  void jobLookup() {
    win["?InvoiceJobLimit"].update();
    JCH.clear();
    JCH.JobID = jobLimit_;
    if (Run(6, ui::SelectRecord) == ui::RequestCompleted) {
      jobLimit_ = JCH.JobID.str();
      win["?InvoiceJobLimit"].display();
      // A job picked with the button does not go through the accept of the entry, so the list has
      // to be refreshed here.
      refreshInvoices();
    }
  }

  // ---- copy from -----------------------------------------------------------------------------

  void copyFrom() {
    // Buttons are numbered from 1 in the order of the text. Cancel is 4 and matches none of the
    // branches, so nothing is copied.
    int which = ui::message("Copy name and address information from which file?", "Select File", ui::Icon::Question,
                            "Customer|Contact|Employee|Cancel");
    bool copied = false;
    if (which == 1) {
      // The pick windows take their request from GlobalRequest and answer in GlobalResponse. The
      // chosen record is then in that file's own buffer, here ARC. Fields are copied only when the
      // answer says a record was chosen.
      GlobalRequest = SelectRecord;
      BROWSEARCUST();
      if (GlobalResponse == RequestCompleted) {
        APV.VendorName = ARC.CustomerName.str();
        APV.Address = ARC.Address.str();
        APV.Address2 = ARC.Address2.str();
        APV.City = ARC.City.str();
        APV.State = ARC.State.str();
        APV.Zip = ARC.Zip.str();
        copied = true;
      }
    } else if (which == 2) {
      GlobalRequest = SelectRecord;
      // Tells the contact list where it was opened from. It is cleared straight afterwards so that
      // the next window to read it does not find this text.
      ReportFilter = "Called From APVendor";
      BROWSECMMASTER();
      ReportFilter = "";
      if (GlobalResponse == RequestCompleted) {
        APV.VendorName = CMM.Name.str();
        APV.Address = CMM.Address.str();
        APV.Address2 = CMM.Address2.str();
        APV.City = CMM.City.str();
        APV.State = CMM.State.str();
        APV.Zip = CMM.Zip.str();
        APV.Phone = CMM.Phone.str();
        APV.Fax = CMM.Fax.str();
        APV.Email = CMM.Email.str();
        APV.WebSite = rt::cutChars(CMM.WebSite.str(), 40);
        APV.Contact = CMM.Contact.str();
        copied = true;
      }
    } else if (which == 3) {
      // the employee's name only: bank accounts of another party are never copied to a vendor
      GlobalRequest = SelectRecord;
      BROWSEPREMP();
      if (GlobalResponse == RequestCompleted) {
        APV.VendorName = PRE.Name.str();
        copied = true;
      }
    }
    // Both globals are cleared so that the next window opened does not act on a leftover request
    // or answer.
    GlobalRequest = GlobalResponse = 0;
    if (copied) win.displayAll();
  }

  // ---- phone numbers, contacts, expirations, amounts paid -------------------------------------

  struct ChildButtons {
    const char* list;
    const char* insert;
    const char* change;
    const char* del;
    const char* what;  // "Save the vendor before adding its ..."
    // A pointer to the member and not to a list, so one static table serves each form that is
    // opened. It is applied with this->*c.rows.
    std::unique_ptr<ChildList> VendorForm::*rows;
  };
  static const std::vector<ChildButtons>& childButtons() {
    static const std::vector<ChildButtons> b = {
        {"?List:2", "?Insert:2", "?Change:2", "?Delete:2", "phone numbers", &VendorForm::phones_},
        {"?List", "?Insert", "?Change", "?Delete", "contacts", &VendorForm::contacts_},
        {"?List:3", "?Insert:3", "?Change:3", "?Delete:3", "expirations", &VendorForm::expires_},
        {"?List:6", "?Insert:7", "?Change:8", "?Delete:7", "amounts paid", &VendorForm::paid_}};
    return b;
  }

  // In view mode the buttons are hidden, which also disarms the Delete key, because listKey()
  // presses a button only if it can be seen.
  void setUpChildLists() {
    for (const ChildButtons& c : childButtons()) {
      for (const char* eq : {c.insert, c.change, c.del}) win[eq].hide(viewOnly());  // view mode: no updates
      win[c.list].alert(ui::DeleteKey);
    }
    // Double-clicks are alerted for three lists and sorted out in listKey(). Here one opens the
    // 1099 preview, in the invoices the invoice, and in the orders the purchase order.
    win["?List:6"].alert(ui::MouseLeft2);
    win["?Browse:2"].alert(ui::MouseLeft2);
    win["?POList"].alert(ui::MouseLeft2);
    win["?APV:Category"].items(classifications());
    win["?APV:Category"].display();
  }

  // The add buttons need the vendor on file; the delete buttons ask first.  False stops the accept.
  bool childListAccepted() {
    for (const ChildButtons& c : childButtons()) {
      if (field(c.insert)) {
        if (viewOnly()) return false;
        // Child rows refer to the vendor's number, which means nothing until the vendor is
        // written. The check asks the file and not just the request, so a vendor that is already
        // on file passes.
        if (request == ui::InsertRecord && !vendorIdInUse(APV.VendorID)) {
          ui::message(std::string("Save the vendor before adding its ") + c.what + ".", "Vendor Not Saved",
                      ui::Icon::Information);
          return false;
        }
        return true;
      }
      if (field(c.del)) {
        // fetchSelected() reads the highlighted row into the file's buffer and fails on an empty
        // list, so the question is asked only when there is something to delete.
        if (viewOnly() || !(this->*c.rows)->browse->fetchSelected()) return false;
        return ui::message("Are you sure you want to delete |the highlighted record?", "Confirm Delete",
                           ui::Icon::Question, "&Yes|&No") == 1;
      }
    }
    return true;
  }

  // Keys and double-clicks the lists alert; true when handled here.
  bool listKey() {
    if (keyCode() == ui::MouseLeft2 && field("?Browse:2")) {
      // When the form was opened from invoice entry, the double-click is swallowed without opening
      // the invoice.
      if (ReportFilter.str() != "Invoice Entry") press("?ViewInvoice");
      return true;
    }
    if (keyCode() == ui::MouseLeft2 && field("?POList")) {
      press("?ViewPO");
      return true;
    }
    if (keyCode() == ui::DeleteKey)
      for (const ChildButtons& c : childButtons())
        if (field(c.list)) {
          // The key presses the Delete button, so the question in childListAccepted() is asked for
          // it as well. A hidden button leaves the key without effect.
          if (!win[c.del].hidden()) press(c.del);
          return true;
        }
    if (field("?List:6")) {  // any other key the amounts-paid list alerts previews the year's 1099
      press("?Change:APHist");
      return true;
    }
    return false;
  }

  void addPaidYearRow() {
    // The new row is taken into a record of its own, because reloading the list reads other rows
    // into APH. Its record number then identifies it among the rows.
    APHistRecord added;
    if (!addPaidYear(APV.VendorID, nextPaidYear(APV.VendorID, rt::today()), added)) return;
    APH = added;
    ui::Browse& b = *paid_->browse;
    b.resetFromStart();
    // Reads each row held until the new record turns up, and highlights it. Rows are indexed from
    // 0 but selected from 1, hence i + 1.
    for (std::size_t i = 0; i < b.rows().size(); ++i)
      if (b.source().fetch(b.rows()[i].pos) && APH.RecordID == added.RecordID) {
        b.selectRow(int(i) + 1);
        break;
      }
    select("?List:6");
  }

  void deletePaidYearRow() {  // the question was asked when the button was accepted
    if (!paid_->browse->fetchSelected()) return;
    if (db::Access<APHistRecord>(APH).Delete() != db::Level::Benign) return;
    paid_->browse->reset();
  }

  void preview1099() {
    // The 1099 type chosen on the form is still only a text; this brings it into APV.Print1099
    // before it is tested.
    complete();
    if (APV.Print1099 == 0) {
      ui::message("You have selected not to print 1099s for this|vendor. If you wish to preview 1099 "
                  "information,|you must first specify the type of 1099 above.",
                  "Select 1099 Type", ui::Icon::Information);
      return;
    }
    if (!paid_->browse->fetchSelected()) return;
    notAvailableYet("The 1099 preview");
  }

  // ---- classification ------------------------------------------------------------------------

  // A classification typed that is not on the list is added to it when the user says so.
  void classificationAccepted() {
    // Asking is pointless in view mode and would interrupt a save, so a new text is then kept as
    // typed without being added to the list.
    if (acceptingAll() || viewOnly()) return;
    const std::string value = rt::clip(APV.Category.str());
    if (value.empty() || isClassification(value)) return;
    if (ui::message("\"" + value + "\" is not in the Classification list.|Would you like to add it?", "Classification",
                    ui::Icon::Question, "&Yes|&No") != 1)
      return;
    // The combo holds its own copy of the items, so it is filled again once the new classification
    // has been added.
    if (addClassification(value, UserID.str(), rt::today())) {
      win["?APV:Category"].items(classifications());
      win["?APV:Category"].display();
    }
  }

  // ---- text case -----------------------------------------------------------------------------

  // The entries whose letter case the user chooses with Ctrl+click; the others take a stored
  // choice at opening only.
  static const std::vector<std::string>& caseKeys() {
    static const std::vector<std::string> keys = [] {
      std::vector<std::string> k = {"APV:VendorName", "APV:Address", "APV:Address2", "APV:City", "APV:Contact",
                                    "APV:DueTerms", "APV:DiscountTerms", "APV:LiabCarrier", "APV:LiabPolicy",
                                    "APV:WCompCarrier", "APV:WCompPolicy", "APV:DBAName"};
      for (int n = 1; n <= 15; ++n) k.push_back("APV:UD" + std::to_string(n));
      return k;
    }();
    return keys;
  }

  // Sets both flags each time, so switching one on switches the other off, and any other case
  // clears both.
  static void applyCase(ui::Control& c, TextCase tc) {
    c.upper(tc == TextCase::Upr);
    c.capitalise(tc == TextCase::Cap);
  }

  void setUpCases() {
    std::vector<std::string> stored = caseKeys();
    for (const char* k : {"APV:Category", "APV:ExLiabCarrier", "APV:ExLiabPolicy", "APV:AutoCarrier", "APV:AutoPolicy"})
      stored.push_back(k);
    // The three characters before the name are a case code; "000" is used when the stored choice
    // is only being asked for. A code that stands for no case leaves the control as it was built.
    for (const auto& key : stored)
      if (ui::Control* c = win.find("?" + key))
        if (auto tc = CaseFromCode(suite::GETCASE("000" + key))) applyCase(*c, *tc);
    for (const auto& key : caseKeys()) win["?" + key].alert(ui::CtrlKey | ui::MouseLeft);
  }

  // The Ctrl+click menu: "small text", "Capitalized Text", "ALL CAPS"; true when the field has one.
  bool caseMenu() {
    for (const auto& key : caseKeys()) {
      if (!field("?" + key)) continue;
      ui::Control& c = win["?" + key];
      // Works out the case in force from the stored choice and the entry's own flags, so the menu
      // can mark it and a choice of the same case is not stored again.
      const TextCase current = EffectiveCase(suite::GETCASE("000" + key), CaseRule::Entry, c.isUpper(), c.isCapitalised());
      const auto chosen = CaseOfChoice(ui::popup(CaseMenuText(current)));
      // Leaving the menu without a choice still counts as handled, so the click is not passed on
      // to the other handlers.
      if (!chosen) return true;
      if (*chosen == TextCase::Def) c.upper(false).capitalise(false);
      else if (*chosen == TextCase::Cap) c.capitalise(true);
      else c.upper(true);
      // Here the code of the chosen case takes the place of "000", which makes the call store it
      // for this field.
      if (*chosen != current) suite::GETCASE(std::string(CaseCode(*chosen)) + key);
      return true;
    }
    return false;
  }

  // ---- date keys ---------------------------------------------------------------------------

  std::vector<std::pair<std::string, int32_t*>> dateFields() {
    // Pairs each date entry with the value behind it. Four lie in the vendor record and two are
    // search dates of the form, a difference dateKey() recognises by the "?APV:" prefix.
    return {{"?APV:WCompExpire", &APV.WCompExpire}, {"?APV:LiabExpire", &APV.LiabExpire},
            {"?APV:ExLiabExpire", &APV.ExLiabExpire}, {"?APV:AutoExpire", &APV.AutoExpire},
            {"?SearchDate", &searchDate_},           {"?LOC:POSearchDate", &poSearchDate_}};
  }

  // A shortcut key in a date field changes the date (today, a day, week, month or year on ...).
  bool dateKey() {
    for (auto& [eq, date] : dateFields()) {
      if (!field(eq)) continue;
      // In view mode the vendor's dates stay as they are, yet the key is reported as handled. The
      // search dates are not part of the record and may still be changed.
      if (viewOnly() && eq.rfind("?APV:", 0) == 0) return true;
      // Stores a date that is still being typed, so the shortcut counts from what the user sees.
      win[eq].update();
      *date = suite::EDITDATE(*date, keyCode());
      win[eq].display();
      return true;
    }
    return false;
  }

  // ---- overviews -----------------------------------------------------------------------------

  void viewInvoice() {
    if (!invoices_->browse->fetchSelected()) return;
    // Kept in a local because the invoice window may move the buffers. The same number is used
    // afterwards to read the row again and put the list back on it.
    const uint32_t id = API1.InvoiceID;
    API.clear();
    API.InvoiceID = id;
    if (db::Access<APInvRecord>(API).TryFetch(APInvRecord::KeyInvoiceID) != db::Level::Benign) return;
    CloseAll = 0;
    BadType = "*";  // overview: the invoice is only shown
    GlobalRequest = ChangeRecord;
    OVVIEWAPINV();
    BadType = "";
    GlobalRequest = GlobalResponse = 0;
    API1.InvoiceID = id;
    if (db::Access<APInvRecord>(API1).TryFetch(APInvRecord::KeyInvoiceID) == db::Level::Benign)
      invoices_->browse->reposition();
  }

  void viewPO() {
    if (!orders_->browse->fetchSelected()) return;
    GlobalRequest = ChangeRecord;
    OVVIEWPO();
    GlobalRequest = GlobalResponse = 0;
  }

  // ---- notes ---------------------------------------------------------------------------------

  // The report is told the vendor through JobField and ReportFilter; both are given back as they
  // were, since the form reads ReportFilter to know where it was opened from.
  void printNotes() {
    // Stores all entries before the report starts, so typing in progress is in the record when the
    // report window takes over.
    for (auto& c : win.controls())
      if (c->binding() && !c->isReadOnly()) c->update();
    const std::string filter = ReportFilter.str(), job = JobField.str();
    JobField = "Vendor";
    ReportFilter = std::to_string(APV.VendorID);
    LIMITPRINTNOTES();
    ReportFilter = filter;
    JobField = job;
    GlobalRequest = GlobalResponse = 0;
  }

  // ---- EFT -----------------------------------------------------------------------------------

  void eft() {
    if (viewOnly()) return;
    // The bank record is linked by the vendor's number, so a new vendor must be on file first,
    // just as for the child lists.
    if (request == ui::InsertRecord && !vendorIdInUse(APV.VendorID)) {
      ui::message("Save the vendor before setting up its electronic funds transfer.", "EFT Settings",
                  ui::Icon::Information);
      return;
    }
    db::Access<PRDDepRecord> a(PRDD);
    PRDD.clear();
    PRDD.VendorID = int32_t(APV.VendorID);
    const bool found = a.TryFetch(PRDDepRecord::KeyVendorID) == db::Level::Benign;
    if (!found) PRDD.clear();
    // A vendor has its settings either changed or created: the fetch by vendor number decides
    // which, and on a failed fetch the buffer is emptied before the insert.
    GlobalRequest = found ? ChangeRecord : InsertRecord;
    UpdatePRDDepVendor();
    GlobalRequest = GlobalResponse = 0;
  }

  // ---- invoice history -----------------------------------------------------------------------

  void computeTotals() {
    win.busy(true);
    // Uses the same inner tab and job limit as the list's filter, so the totals describe the rows
    // the list can show. If no result comes back the former totals stay.
    auto t = invoiceTotals(APV.VendorID, HistoryTab(std::max(1, win["?Sheet2"].choice())), jobLimit_);
    win.busy(false);
    if (t) totals_ = *t;
  }

  // Brings the list and the figures under it into line after a change of inner tab, job or Totals
  // box. Totals are computed before the display calls, as those texts are read from totals_ when
  // drawn.
  void refreshInvoices() {
    win["?TotalRecordsPrompt"].hide(!calcTotals_);
    if (calcTotals_) computeTotals();
    invoices_->browse->resetFromStart();
    for (const char* eq : {"?LOC:TotalInvoices", "?LOC:TotalOpenInvoices", "?LOC:TotalPaidInvoices", "?InvoiceTotal",
                           "?PaidTotal", "?RemainingTotal"})
      win[eq].display();
  }

  InvoiceSearch currentSearch() const {
    InvoiceSearch s;
    s.type = invoiceSearchType(searchType_);
    s.text = searchText_;
    s.date = searchDate_;
    s.amount = searchAmount_;
    return s;
  }

  // Each kind of search needs one entry: text for numbers and descriptions, a date or an amount.
  // Null means that no search type is chosen, and callers must allow for it.
  const char* searchValueField() const {
    switch (invoiceSearchType(searchType_)) {
      case InvoiceSearchType::InvoiceNo:
      case InvoiceSearchType::Description:
      case InvoiceSearchType::CheckNo: return "?SearchText";
      case InvoiceSearchType::InvoiceDate:
      case InvoiceSearchType::PaidDate: return "?SearchDate";
      case InvoiceSearchType::Amount:
      case InvoiceSearchType::AmountPaid:
      case InvoiceSearchType::AmountRemaining: return "?SearchAmount";
      case InvoiceSearchType::None: break;
    }
    return nullptr;
  }

  // The search row of a history list: what to search by, and the one value entry that kind asks for.
  struct SearchControls {
    // The equates of one search row. Invoices and purchase orders each have a set, so building a
    // row and switching its entries is written once for both.
    const char *type, *text, *date, *calendar, *amount, *button;
  };
  static constexpr SearchControls kInvoiceSearch{"?SearchType", "?SearchText", "?SearchDate",
                                                 "?PopCalendar:SearchDate", "?SearchAmount", "?Search"};
  static constexpr SearchControls kPOSearch{"?LOC:POSearchType", "?LOC:POSearchString", "?LOC:POSearchDate",
                                            "?PopCalendar:POSearchDate", "?LOC:POSearchAmount", "?POSearchButton"};

  // Binds the controls to the caller's variables by reference, so these must live as long as the
  // window. Date, calendar and amount start hidden; searchFields() and poSearchFields() show what
  // the chosen type needs.
  void searchRow(const SearchControls& c, std::string& by, const std::vector<std::string>& kinds, std::string& text,
                 int32_t& date, rt::Decimal& amount) {
    win.row("", "Search for");
    win.dropList(c.type, "", ui::use(by, "@s20")).items(kinds);
    win.entry(c.text, "", ui::use(text, "@s20"));
    win.entry(c.date, "", ui::use(date, "@d2b")).hide();
    win.button(c.calendar, "...").hide();
    win.entry(c.amount, "", ui::use(amount, "@n-21.2")).hide();
    win.button(c.button, "Search");
    win.end();
  }

  // Shows the value entry (equate `value`) of the search row and hides the others.
  void showSearchValue(const SearchControls& c, const std::string& value) {
    win[c.text].hide(value != c.text);
    win[c.date].hide(value != c.date);
    // The calendar button is shown and hidden with the date entry, not by an equate of its own.
    win[c.calendar].hide(value != c.date);
    win[c.amount].hide(value != c.amount);
  }

  // With no search type the empty text matches none of the equates, so all value entries are
  // hidden.
  void searchFields() { showSearchValue(kInvoiceSearch, searchValueField() ? searchValueField() : ""); }

  void searchFocus() {
    if (const char* eq = searchValueField()) select(eq);
  }

  void noInvoices() {
    ui::message("No invoices found within selected search criteria.", "Search Unsuccessful", ui::Icon::Information);
  }

  // The search over the file: the hits are kept, and each Search shows the next one.
  void searchFile() {
    if (acceptingAll()) return;
    // The file is read only when no hits are kept. Otherwise this call is a repeated search and
    // simply goes on to the next hit.
    if (hits_.empty()) {
      hits_ = findInvoiceHits(APV.VendorID, currentSearch(), HistoryTab(std::max(1, win["?Sheet2"].choice())), jobLimit_);
      if (hits_.empty()) {
        noInvoices();
        searchFocus();
        return;
      }
      // Puts the hits in the order the list was last sorted by, so that stepping through them runs
      // down the list and does not jump about.
      sortInvoiceHits(hits_, sortColumn_, sortDescending_);
      nextHit_ = 1;
    }
    // nextHit_ counts from 1. With three hits the searches show 1, 2 and 3; the counter then
    // stands at 4, which is past the end, and the next search starts again at 1.
    if (nextHit_ > hits_.size()) nextHit_ = 1;
    const uint32_t want = hits_[nextHit_ - 1].invoiceId;
    ui::Browse& b = *invoices_->browse;
    bool shownRow = false;
    // selected() counts from 1 and the rows from 0, so this starts just below the highlighted row:
    // with row 4 highlighted, i starts at 4, which is row 5. The lower bound covers a list with
    // nothing highlighted.
    for (std::size_t i = std::size_t(std::max(b.selected(), 0)); i < b.rows().size() && !shownRow; ++i)
      if (rowInvoice_[b.rows()[i].pos.id] == want) shownRow = b.selectRow(int(i) + 1);
    if (!shownRow) {
      API1.clear();
      API1.InvoiceID = want;
      // The invoice is not below on the page, so it is read by its number and the list is moved to
      // it. The page then holds other rows, and the invoice is looked for from the top.
      if (db::Access<APInvRecord>(API1).TryFetch(APInvRecord::KeyInvoiceID) == db::Level::Benign && b.reposition())
        for (std::size_t i = 0; i < b.rows().size(); ++i)
          if (rowInvoice_[b.rows()[i].pos.id] == want) {
            b.selectRow(int(i) + 1);
            break;
          }
    }
    ++nextHit_;
    searchFocus();
  }

  // The search over the rows the list holds: from the row after the highlighted one, round again.
  void searchList() {
    ui::Browse& b = *invoices_->browse;
    const InvoiceSearch s = currentSearch();
    const int n = int(b.rows().size()), from = b.selected();
    for (int k = 1; k <= n; ++k) {
      // With 8 rows and row 5 highlighted, k = 1 gives index 5, which is row 6. k = 4 wraps to
      // index 0, and k = 8 ends on row 5 itself. An empty list never enters the loop, so there is
      // no division by zero.
      int i = (from - 1 + k) % n;  // from the row after the highlighted one
      if (i < 0) i += n;
      if (b.source().fetch(b.rows()[std::size_t(i)].pos) && matchesListSearch(API1, s)) {
        b.selectRow(i + 1);
        searchFocus();
        return;
      }
    }
    noInvoices();
    searchFocus();
  }

  // ---- purchase orders -----------------------------------------------------------------------

  std::string poValueField() const {
    if (poSearchType_ == "PO Number" || poSearchType_ == "Job ID") return "?LOC:POSearchString";
    if (poSearchType_ == "Issue Date") return "?LOC:POSearchDate";
    if (poSearchType_.empty()) return "";
    // Any other type named in the list of kinds is taken to be an amount, so a new kind of text or
    // date search needs a line above.
    return "?LOC:POSearchAmount";
  }

  void poSearchFields() { showSearchValue(kPOSearch, poValueField()); }

  void searchPOs() {
    // Goes once round the rows the list holds, starting after the highlighted one, by the same
    // arithmetic as searchList(). No hits are kept: searching again moves on because the highlight
    // has moved.
    ui::Browse& b = *orders_->browse;
    const int n = int(b.rows().size()), from = b.selected();
    bool found = false;
    for (int k = 1; k <= n && !found; ++k) {
      int i = (from - 1 + k) % n;
      if (i < 0) i += n;
      if (b.source().fetch(b.rows()[std::size_t(i)].pos) &&
          matchesPOSearch(POM, poSearchType_, poSearchText_, poSearchDate_, poSearchAmount_))
        found = b.selectRow(i + 1);
    }
    if (!found)
      ui::message("No purchase orders found within selected search criteria.", "Search Unsuccessful",
                  ui::Icon::Information);
    if (std::string eq = poValueField(); !eq.empty()) select(eq);
  }

  // ---- remit to ------------------------------------------------------------------------------

  void remitOptionChanged() {
    if (acceptingAll()) return;
    if (remitOption_ == "1") {
      // Choosing a remit-to address takes the first one on file as the default, and Set as Default
      // can then change it. A vendor without any goes back to "0", since there would be no record
      // number to store.
      FirstRemit first;
      if (first.found) APV.DefaultRemitTo = std::to_string(first.id);
      else remitOption_ = "0";
    }
    if (remitOption_ != "1") APV.DefaultRemitTo = "";
    Reset(true);
  }

  struct FirstRemit {
    bool found = false;
    uint32_t id = 0;
    FirstRemit() {
      // Uses a buffer of its own, so looking for the first address does not disturb ARS, which the
      // list on the tab reads its rows into.
      db::Buffer<ARShipToRecord> b("ARShipTo");
      db::Access<ARShipToRecord> a(b);
      b.VendorID = APV.VendorID;
      if (a.SetRange(ARShipToRecord::KeyVendorID, 1) == db::Level::Benign && a.TryNext() == db::Level::Benign) {
        found = true;
        id = b.RecordID;
      }
    }
  };

  // ---- attachments ---------------------------------------------------------------------------

  // Files dropped on the window (each name whole: a name may hold a comma) or, with none, chosen in
  // the file dialog.
  void attach(const std::vector<std::string>& dropped) {
    if (viewOnly()) return;
    // Attachments are filed under the vendor's number, so the vendor must be saved first. This
    // covers both dropped files and the Add button.
    if (request == ui::InsertRecord && !vendorIdInUse(APV.VendorID)) {
      ui::message("Save the vendor before attaching files to it.", "Attach?", ui::Icon::Information);
      return;
    }
    std::vector<std::string> files;
    if (!dropped.empty()) {
      const bool several = dropped.size() > 1;
      if (ui::message("Would you like to attach " + std::string(several ? "these files" : "this file") + "|to Vendor " +
                          std::to_string(APV.VendorID) + "?",
                      "Attach?", ui::Icon::Question, "&Yes|&No") != 1)
        return;
      files = dropped;
    } else {
      files = ui::fileDialogMulti("Select one or more files to Attach",
                                  "All Files|*.*|Images|*.tif;*.bmp;*.jpg;*.gif|PDF Files|*.pdf|Document Files|*.doc|"
                                  "Spreadsheets|*.xl*|Web Pages|*.htm*;*.php");
    }
    if (files.empty()) return;
    const std::string caption =
        rt::getIni(rt::iniPath("\\TKSetup.ini", IniPath.str()), "Kelvro Tarnwick", "AttachmentCaption", "F");
    const std::string folder = attachmentFolder(company_);
    win.busy(true);
    for (const auto& f : files) attachVendorFile(APV.VendorID, f, folder, caption, rt::today(), rt::clock());
    win.busy(false);
    // Reloads the list and goes to its end, where the newest attachment stands because the rows
    // are ordered by record number. preview() then shows that one.
    images_->browse->resetFromStart();
    images_->browse->last();
    preview();
    Reset(false);
  }

  void removeAttachment() {
    if (viewOnly() || !images_->browse->fetchSelected()) return;
    if (ui::message("Are you sure you want to delete the highlighted attachment?", "Confirm Delete", ui::Icon::Question,
                    "&Yes|&No") != 1)
      return;
    removeVendorAttachment(IMG.RecordID);
    images_->browse->resetFromStart();
    preview();
    Reset(false);
  }

  // Opened with its associated program; programs and scripts are never run.
  void openAttachment() {
    if (!images_->browse->fetchSelected()) return;
    OpenWithAssociatedProgram(IMG.FileName.str(), [](const std::string& p) { return ui::openDocument(p); },
                              [](const std::string& t) { ui::message(t, "Open", ui::Icon::Exclamation); });
  }

  void preview() {
    // Picture and click region are hidden first, so an empty list leaves neither the last picture
    // nor a region that would open something.
    win["?Image"].hide();
    win["?AttachmentClickRegion"].hide();
    if (images_->browse->rows().empty() || !images_->browse->fetchSelected()) return;
    std::string picture = attachmentIcon(IMG.ImageType.str());
    if (picture.empty()) picture = IMG.FileName.str();  // the stored copy, never the original path
    // The picture is loaded before fitPreview(), which asks the control for the picture's own size
    // to work out the scale.
    win["?Image"].image(picture).unhide();
    fitPreview();
    win["?Image"].image(picture);  // drawn again at the fitted size
    win["?AttachmentClickRegion"].unhide();
  }

  // The picture fitted into the preview box; the box grows and shrinks with the window's height.
  void fitPreview() {
    // The box is taken once and kept, with 160 by 120 standing in for a width or height that is
    // not set. Later calls always start from this box, so repeated fitting does not add up.
    if (!previewBox_)
      previewBox_ = PreviewBox{GLO.ImageX, GLO.ImageY, GLO.ImageWidth > 0 ? GLO.ImageWidth : kPreviewWidth,
                               GLO.ImageHeight > 0 ? GLO.ImageHeight : kPreviewHeight};
    PreviewBox box = *previewBox_;
    if (isOpen()) {  // the tabs' height is known once the window is shown
      const int sheetHeight = win["?CurrentTab"].pos().h;
      if (!sheetHeight_) sheetHeight_ = sheetHeight;
      // The sheet's height at the first preview in the open window is the baseline. If it was 300
      // then and is 340 now, a box 120 high becomes 160 high. The lower bound keeps the height
      // positive in a very small window.
      box.h = std::max(1, box.h + sheetHeight - sheetHeight_);
    }
    const ui::Rect own = win["?Image"].imageSize();
    const PreviewBox fit = fitAttachmentPreview(own.w, own.h, box);
    if (fit.w <= 0 || fit.h <= 0) return;
    win["?Image"].pos(fit.x, fit.y, fit.w, fit.h);
    win["?AttachmentClickRegion"].pos(fit.x, fit.y, fit.w, fit.h);
  }

  // ---- save ----------------------------------------------------------------------------------

  bool save() {
    // complete() must come first, since saveVendor() judges and writes the codes in APV and not
    // the texts on the form.
    complete();
    VendorSave how;
    how.request = request;
    how.before = before_;
    how.prompts = prompts_;
    how.userId = UserID.str();
    how.logSetting = GLO.LogUserActivity;
    how.checkDuplicates = company_.CheckDuplicateVendors != 0;
    SaveResult r = saveVendor(how, Access_APVendor);
    // Each refusal leads the user to the field it concerns. The tab is chosen before the field,
    // which could not take the focus on a tab that is not shown.
    switch (r.stop) {
      case SaveStop::Name:
      case SaveStop::DuplicateName: win["?CurrentTab"].choose(1); select("?APV:VendorName"); break;
      case SaveStop::DuplicateAddress: win["?CurrentTab"].choose(1); select("?APV:Address"); break;
      case SaveStop::FederalID: win["?CurrentTab"].choose(2); select("?APV:FederalID"); break;
      case SaveStop::CreditLimit: win["?CurrentTab"].choose(2); select("?APV:CreditLimit"); break;
      case SaveStop::RetentionRate: win["?CurrentTab"].choose(2); select("?APV:RetentionRate"); break;
      case SaveStop::VendorID:
        // While the pick list stands in for the number the entry is hidden and cannot take the
        // focus.
        if (!win["?APV:VendorID"].hidden()) select("?APV:VendorID");
        break;
      case SaveStop::Rights:
      case SaveStop::None: break;
    }
    if (r.outcome != SaveOutcome::Saved) return false;
    // The prompts are written only after the vendor is saved and only if one was changed. If
    // writing fails, promptsBefore_ keeps the old texts, so the next save tries again.
    if (promptsChanged() && saveVendorPrompts(prompts_)) promptsBefore_ = prompts_;
    if (request == ui::InsertRecord) {
      lastAdded_ = APV.VendorID;
      // Told here so that the next new vendor, for which the list is not built again, gets its
      // proposal with this number taken into account.
      numbers_.saved(lastAdded_);
      onFace_ = inDescription_ = 0;
    }
    // The saved record becomes the new starting point, so a further save is compared with what is
    // on file now.
    before_ = APV.rec();
    return true;
  }

  bool promptsChanged() {
    for (int n = 1; n <= 15; ++n)
      if (promptField(prompts_, n) != promptField(promptsBefore_, n)) return true;
    return false;
  }

  void calcBalance() {
    if (ui::message("This process will recalculate the current balance for|this vendor. |Do you wish to proceed?",
                    "Confirm Recalculation", ui::Icon::Question, "&Yes|&No") != 1)
      return;
    // The new balance goes into the buffer of the form, and displayAll() shows it.
    APV.CurrentBalance = CALCAPVALUES(APV.VendorID, 0);
    win.displayAll();
  }

  void recalcPaid() {
    if (viewOnly()) return;
    if (ui::message("This program will recalculate Year to Date Paid |balances for the current year and each prior "
                    "year |for the current vendor record.",
                    "Recalculate Balances?", ui::Icon::Question, "&Proceed|&Cancel") != 1)
      return;
    win.busy(true);
    // Works on the vendor in the form and can take a while, so the window is marked busy. The
    // outcome decides the message: done, not on file yet, or failed with nothing changed.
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

  // ---- state ---------------------------------------------------------------------------------

  SystemsRecord company_;
  UserDefRecord prompts_, promptsBefore_;
  APVendorRecord before_;
  VendorNumberList numbers_;
  bool numbersBuilt_ = false;
  uint32_t lastAdded_ = 0;
  std::string pick_, invoiceType_, payType_, print1099_, coPayeeName_, remitOption_ = "0", tabTitle_, helpTopic_;
  uint8_t onFace_ = 0, inDescription_ = 0, editPrompts_ = 0, wizard_ = 0, calcTotals_ = 0;
  int wizardTab_ = 1;
  bool sortByDate_ = false;
  // The compliance texts of the four insurance blocks, indexed by Insurance::key. The drop lists
  // are bound to these entries.
  std::map<std::string, std::string> compliance_;
  // The order here is the order on the tab: the first two blocks share the upper row and the last
  // two the lower one. The references are bound to the global APV buffer when the form is made and
  // follow whatever vendor is read into it.
  Insurance insurance_[4] = {
      {"WComp", "Workers Compensation", "?PopCalendar", APV.WCompFile, APV.WCompAdditionalInsured,
       APV.WCompWaiverOfSubrogation, APV.WCompCarrier, APV.WCompPolicy, APV.WCompExpire, APV.WCompCoverage,
       APV.WCompSurcharge, APV.WCompCompliance},
      {"Liab", "General Liability", "?PopCalendar:2", APV.LiabFile, APV.LiabAdditionalInsured,
       APV.LiabWaiverOfSubrogation, APV.LiabCarrier, APV.LiabPolicy, APV.LiabExpire, APV.LiabCoverage,
       APV.LiabSurcharge, APV.LiabCompliance},
      {"ExLiab", "Excess Liability", "?PopCalendar:3", APV.ExLiabFile, APV.ExLiabAdditionalInsured,
       APV.ExLiabWaiverOfSubrogation, APV.ExLiabCarrier, APV.ExLiabPolicy, APV.ExLiabExpire, APV.ExLiabCoverage,
       APV.ExLiabSurcharge, APV.ExLiabCompliance},
      {"Auto", "Automobile Liability", "?PopCalendar:4", APV.AutoFile, APV.AutoAdditionalInsured,
       APV.AutoWaiverOfSubrogation, APV.AutoCarrier, APV.AutoPolicy, APV.AutoExpire, APV.AutoCoverage,
       APV.AutoSurcharge, APV.AutoCompliance}};
  // invoice history
  std::string jobLimit_, searchType_ = "Invoice #", searchText_;
  int32_t searchDate_ = 0;
  rt::Decimal searchAmount_;
  InvoiceTotals totals_;
  // Invoices found by the last file search. Empty means that the next search has to read the file,
  // so clearing this is how a change of vendor, date or search value takes effect.
  std::vector<InvoiceHit> hits_;
  std::size_t nextHit_ = 1;
  int sortColumn_ = 0;
  // holdsAll_ is set once the list has been sent somewhere and is not cleared again while the form
  // is open.
  bool sortDescending_ = false, holdsAll_ = false;
  std::map<int64_t, uint32_t> rowInvoice_;
  // purchase orders
  std::string poSearchType_ = "PO Number", poSearchText_;
  int32_t poSearchDate_ = 0;
  rt::Decimal poSearchAmount_;
  // lists
  uint32_t listVendor_ = 0xFFFFFFFF;
  std::unique_ptr<ChildList> invoices_, orders_, remits_, images_, notes_, phones_, contacts_, expires_, paid_;
  // attachment preview: the box as taken at the first preview, and the sheet's height then
  static constexpr int kPreviewWidth = 160, kPreviewHeight = 120;
  std::optional<PreviewBox> previewBox_;
  // The sheet's height that box heights are measured against; 0 means it has not been taken yet.
  int sheetHeight_ = 0;
};

}  // namespace

// The entry point for opening the form. Viewing needs no special right; any other request is
// refused without the right to change vendors, and the caller then gets a cancelled response.
void UpdateAPVendor() {
  const int req = takeRequest();
  if (req != ui::ViewRecord && !requireVendorChangeRight(readUserRights(UserID.str()))) {
    giveResponse(ui::RequestCancelled);
    return;
  }
  // takeRequest() has taken the request, so it is put back for the form, whose Init() reads it
  // from this global.
  ui::GlobalRequest = req;
  VendorForm f;
  giveResponse(f.Run());
}

}  // namespace twkap
