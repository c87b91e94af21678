// "Subcontract Invoice Entry": the form over one subcontract invoice of a batch. The invoice, its
// notes and the files to attach are held in the form while the user works; nothing reaches the
// batch files until OK stores them in one unit of work, so Cancel leaves the batch as it was.
#include "twkap/shared/job_ids.h"
#include "twkap/invoices/windows/subcontract_form.h"

#include <algorithm>
#include <memory>

#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/frame/edit_menu.h"
#include "twkap/checks/check_run.h"
#include "twkap/checks/windows/check_dispatch.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/invoices/instant_check.h"
#include "twkap/invoices/invoice_module.h"
#include "twkap/invoices/line_rules.h"
#include "twkap/invoices/subcontract_entry.h"
#include "twkap/invoices/trade_entry.h"
#include "twkap/invoices/vendor_warnings.h"
#include "twkap/invoices/windows/invoice_form_services.h"
#include "twkap/invoices/windows/instant_check_flow.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/browse.h"
#include "ui/keys.h"
#include "ui/manager.h"
#include "ui/services.h"

namespace twkap {

namespace {

using namespace invoices;
using vendor_ui::shown;
using vendor_ui::text;

bool isZero(const rt::Decimal& d) { return d == rt::Decimal(); }

// The module's recently used vendors, by name: the entries of the subcontractor drop list.
struct RecentVendor {
  // Kept as clipped text: the drop list writes the chosen name to localVendorName_, and
  // vendorChosen finds the entry by comparing the two strings exactly.
  std::string name;
  uint32_t id = 0;
};
// The list outlives a single form, so the vendors used on one invoice are offered on the next.
// Being thread_local, each thread has a list of its own and no locking is needed.
std::vector<RecentVendor>& recentVendors() {
  thread_local std::vector<RecentVendor> q;
  return q;
}
// Keeps one entry per vendor id, ordered by name. With {Adams, 7} and {Baker, 3} in the list,
// rememberVendor(3, "Abel") renames the second entry and the sort moves it before Adams. Adding or
// sorting moves entries, so a reference into the list must not be used after this call.
void rememberVendor(uint32_t id, const std::string& name) {
  auto& q = recentVendors();
  auto it = std::find_if(q.begin(), q.end(), [&](const RecentVendor& r) { return r.id == id; });
  if (it == q.end()) q.push_back({name, id});
  else it->name = name;
  std::stable_sort(q.begin(), q.end(), [](const RecentVendor& a, const RecentVendor& b) { return a.name < b.name; });
}

// The controls are bound to the members: e_ holds the invoice with its notes and attachments, b_
// the contract figures and totals, bc_ the backcharge account in its parts. A handler changes
// those members and then redraws with displayAll. The invoice is written only through save, which
// OK and the instant check share.
class SubcontractForm : public ModuleWindow<ui::WindowManager> {
 public:
  // Lays out the window first, then makes the lists and wires the handlers, since both find their
  // controls by name. The four areas ?VendorGroup, ?HeaderGroup, ?Sheet and ?TotalsGroup are also
  // the wizard's four steps, so a control moved to another area moves to another step.
  explicit SubcontractForm(int req) : ModuleWindow("Subcontract Invoice Entry", "UpdateAPSubInvoice") {
    request = req;
    // These references are handed to ui::use, so the controls work on e_ and b_ directly. prime
    // starts a new invoice by assigning into the same objects, which keeps the bindings valid.
    APInvBRecord& i = e_.inv;
    auto& t = b_.totals;
    win.row();
    win.group("?VendorGroup", "Vendor Information");
    win.row("", "Job ID");
    win.prompt("?RequiredJob", "*");
    win.entry("?APIB:JobID", "", text(i.JobID)).upper();
    win.button("?CALLLOOKUP:JOB", "...", "Select a job").width(16);
    win.string("?TempJobName", ui::use(jobName_, "@s35"));
    win.end();
    win.row("", "Cost Code");
    win.prompt("?RequiredCostCode", "*");
    win.entry("?APIB:CostCode", "", text(i.CostCode)).upper();
    win.button("?CALLLOOKUP:COST", "...", "Select a cost code").width(16);
    win.string("?TempCostCodeDesc", ui::use(costCodeDesc_, "@s35"));
    win.end();
    win.row("?ChangeOrderRow", "Change Order");
    win.entry("?APIB:ChangeOrder", "", text(i.ChangeOrder)).upper();
    win.button("?CALLLOOKUP:CO", "...", "Select a change order").width(16);
    win.string("?ChangeOrderDescription", ui::use(changeOrderDesc_, "@s30"));
    win.end();
    win.row("", "Subcontractor");
    win.prompt("?RequiredVendor", "*");
    // Bound to text rather than to VendorID, so that no vendor shows as blank instead of 0.
    // vendorTyped turns the text into the id and writes it back once the vendor has been read.
    win.entry("?APIB:VendorID", "", ui::use(enteredVendor_, "@s10"));
    win.button("?CALLLOOKUP:VENDOR", "...", "Select a vendor").width(16);
    win.dropList("?LocalVendorName", "", ui::use(localVendorName_, "@s50"));
    win.end();
    win.row();
    win.button("?VENDORINFO", "&More Info");
    win.button("?REMITTO", "Remit To Location");
    win.button("?ENVELOPE", "Envelope / Label");
    win.end();
    win.end();

    win.group("?HeaderGroup", "Invoice Header Information");
    win.row();
    win.entry("?APIB:PurchaseOrderID", "PO Number", text(i.PurchaseOrderID)).upper();
    win.entry("?APIB:InvoiceNo", "Inv. Number", text(i.InvoiceNo));
    win.end();
    win.row("", "SP Account");
    win.entry("?APIB:SPAccount", "", text(i.SPAccount)).tip("Subcontracts Payable Account");
    win.button("?CALLLOOKUP:SP", "...", "Select an account").width(16);
    win.end();
    win.row();
    win.prompt("?RequiredInvoiceDate", "*");
    win.entry("?APIB:InvoiceDate", "Invoice Date", ui::use(i.InvoiceDate, "@d2b"));
    win.entry("?APIB:DueDate", "Due Date", ui::use(i.DueDate, "@d2b"));
    win.entry("?APIB:PaidDate", "Paid Date", ui::use(i.PaidDate, "@d2b"));
    win.end();
    // The radios set payType_ to "0", "1" or "2". The invoice's PrePaid is a number, so
    // payTypeChanged and save convert the text, and code that changes PrePaid must copy it back to
    // payType_.
    win.option("?APIB:PrePaid", "", ui::use(payType_, "@s1"));
    win.radio("?PayOpen", "Open", "0");
    win.radio("?PayHand", "Paid by Handcheck", "1");
    win.radio("?PayCard", "Paid by Credit Card", "2");
    win.end();
    win.row();
    win.entry("?APIB:CheckNo", "Check No.", text(i.CheckNo));
    win.button("?CALLLOOKUP:CHECKNO", "...", "Assign the next available check number").width(16);
    win.button("?PRINTCHECK", "Print Check");
    win.end();
    win.row();
    win.entry("?APIB:CheckingAccount", "Checking Acct", text(i.CheckingAccount));
    win.button("?CALLLOOKUP:CHECKING", "...", "Select an account").width(16);
    win.string("?LOC:AccountDesc", ui::use(accountDesc_, "@s30"));
    win.end();
    win.row();
    win.check("?APIB:HoldPayment", "Hold Payment", ui::use(i.HoldPayment, "@n1"));
    win.entry("?APIB:HoldReason", "", text(i.HoldReason));
    win.end();
    win.entry("?APIB:Description", "Description", text(i.Description));
    win.end();
    win.end();

    win.row();
    win.sheet("?Sheet");
    win.tab("?BillingTab", "&Billing Info");
    // the grid: amount, percent and quantity columns
    auto amount = [this](const char* eq, rt::Decimal& v, bool readOnly) {
      ui::Control& c = win.entry(eq, "", ui::use(v, "@n-15.2")).width(62);
      if (readOnly) c.readOnly();
    };
    auto percent = [this](const char* eq, rt::Decimal& v, bool readOnly) {
      ui::Control& c = win.entry(eq, "", ui::use(v, "@n-10.2")).width(40);
      if (readOnly) c.readOnly();
    };
    // Fills the percent column of a row that has none; its width of 40 equals that of the percent
    // entries, so the quantity stays under its heading.
    auto noPercent = [this] { win.prompt("", "").width(40); };
    win.row("", " ");
    win.prompt("?AmountHead", "Amount").width(62);
    win.prompt("?PercentHead", "Percent").width(40);
    win.prompt("?QuantityHead", "Quantity").width(62);
    win.end();
    // The contract rows carry names because showChangeOrderRows hides or recaptions them while a
    // change order is billed.
    win.row("?RowOriginalEstimate", "Original Estimate");
    amount("?OriginalBudget", b_.contract.originalBudget, true);
    noPercent();
    amount("?OriginalUnitBudget", b_.contract.originalUnitBudget, true);
    win.end();
    win.row("?RowOriginalContract", "Original Contract");
    amount("?OriginalContract", b_.contract.originalContract, true);
    noPercent();
    amount("?OriginalQuantity", b_.contract.originalQuantity, true);
    win.end();
    win.row("?RowChangeOrders", "Change Orders");
    amount("?ChangeOrders", b_.contract.changeOrders, true);
    noPercent();
    amount("?ChangeOrderUnits", b_.contract.changeOrderUnits, true);
    win.end();
    win.row("?RowCurrentContract", "Current Contract");
    amount("?CurrentBudget", b_.contract.currentBudget, true);
    noPercent();
    amount("?CurrentUnitBudget", b_.contract.currentUnitBudget, true);
    win.end();
    win.row("", "Billed To Date");
    // This row and "This Invoice" can be typed in as amount, percent or quantity. The handlers in
    // connect tell billingEntered which of the cells was used, so a new editable cell needs an
    // entry in that table too.
    amount("?BilledToDate", b_.billedToDate, false);
    percent("?BilledToDatePercent", b_.billedToDatePercent, false);
    amount("?BilledToDateQuantity", b_.billedToDateQuantity, false);
    win.end();
    win.row("", "Prior Billings");
    amount("?PriorBillingAmount", b_.contract.priorBillingAmount, true);
    percent("?PriorBillingPercent", b_.contract.priorBillingPercent, true);
    amount("?UnitsToDate", b_.contract.unitsToDate, true);
    win.end();
    win.row("", "This Invoice");
    amount("?ThisInvoiceAmount", t.thisInvoiceAmount, false);
    percent("?ThisInvoicePercent", b_.thisInvoicePercent, false);
    win.entry("?APIB:Quantity", "", ui::use(i.Quantity, "@n-15.2")).width(62);
    win.end();
    win.row("", "(less) Retention");
    win.entry("?APIB:Retention", "", ui::use(i.Retention, "@n-15.2")).width(62);
    percent("?RetentionRate", b_.retentionRate, false);
    win.end();
    win.row("", "Retained to-Date:");
    amount("?RetainedAmount", b_.retained, true);
    win.button("?VIEWSUBCONTRACT", "View Subcontract Information");
    win.end();
    win.end();
    win.tab("?BackchargeTab", "B&ackcharges");
    win.group("?StandardBackcharge", "Standard Backcharge");
    win.dropList("?APIB:BackChargeAccountType", "Type", text(i.BackChargeAccountType)).items({"None", "Job", "G/L Account"});
    win.row("?BackChargeAccountRow", "Account");
    win.entry("?BackChargeAccount", "", ui::use(bc_.account, "@s12"));
    win.button("?CALLLOOKUP:BCACCOUNT", "...", "Select an account").width(16);
    win.end();
    win.row("?BackChargeJobRow", "Job");
    win.entry("?BackChargeJob", "", ui::use(bc_.job, "@s10")).upper();
    win.button("?CALLLOOKUP:BCJOB", "...", "Select a job").width(16);
    win.end();
    win.row("?BackChargeCostCodeRow", "Cost Code");
    win.entry("?BackChargeCostCode", "", ui::use(bc_.costCode, "@s14")).upper();
    win.button("?CALLLOOKUP:BCCOST", "...", "Select a cost code").width(16);
    win.end();
    win.entry("?APIB:BackCharged", "Amount", ui::use(i.BackCharged, "@n-15.2"));
    win.end();
    win.group("?InsuranceSurcharge", "Insurance Surcharge");
    win.entry("?InsBackchargeRate", "Rate", ui::use(t.insuranceRate, "@n-10.2"));
    win.entry("?APIB:WCSurchargeAmount", "Amount", ui::use(i.WCSurchargeAmount, "@n-15.2"));
    win.end();
    win.end();
    win.tab("?DiscountTab", "&Discount");
    win.entry("?APIB:NonDiscountable", "Not Discountable", ui::use(i.NonDiscountable, "@n-15.2"));
    win.entry("?DiscountRate", "Rate", ui::use(t.discountRate, "@n-10.3"));
    win.entry("?APIB:Discount", "Amount", ui::use(i.Discount, "@n-15.2"));
    win.entry("?APIB:DiscountExpires", "Expires", ui::use(i.DiscountExpires, "@d2b"));
    win.end();
    win.tab("?InsuranceTab", "&Insurance");
    // Made while the Insurance tab is open, not later in makeLists, because no other line of this
    // layout creates the three controls named here.
    insurance_ = std::make_unique<VendorInsurance>(*this, VendorInsurance::Controls{"?WCompLine", "?LiabLine", "?InsuranceList"});
    win.end();
    win.tab("?AttachmentsTab", "&Attachments");
    attachmentsTabContents(*this, "?Image");
    win.end();
    win.tab("?NotesTab", "&Notes");
    win.list("?NoteList");
    win.buttons();
    win.button("?INSERT:NOTE", "&Add");
    win.button("?CHANGE:NOTE", "&Change");
    win.button("?DELETE:NOTE", "&Delete");
    win.button("?TAG:NOTE", "&Tag");
    win.button("?TAGALL:NOTE", "tag &All");
    win.button("?UNTAGALL:NOTE", "&Untag all");
    win.button("?PRINT:NOTE", "Print");
    win.button("?SENDTO:NOTE", "Send To", "Send List Contents to...");
    win.end();
    win.end();
    win.end();

    win.group("?TotalsGroup", "Invoice Totals");
    win.entry("?GrossAmount", "Gross", ui::use(t.gross, "@n-15.2")).readOnly().width(62);
    // A second control on the retention already entered on the billing tab. The ":2" keeps the
    // control names apart, and displayAll brings both up to date.
    win.entry("?APIB:Retention:2", "(less) Retention", ui::use(i.Retention, "@n-15.2")).readOnly().width(62);
    win.entry("?Backcharges", "(less) Backcharges", ui::use(t.backcharges, "@n-15.2")).readOnly().width(62);
    win.entry("?NetAmount", "Net Amount", ui::use(t.net, "@n-15.2")).readOnly().width(62);
    win.entry("?APIB:Discount:2", "Discount", ui::use(i.Discount, "@n-15.2")).readOnly().width(62);
    win.end();
    win.end();

    win.row();
    win.check("?APIB:OneCheck", "During Check Printing, Print a Separate Check for This Invoice", ui::use(i.OneCheck, "@n1"));
    win.end();
    win.buttons();
    win.check("?ENTRYWIZARD", "Wizard", ui::use(wizard_, "@n1"));
    win.prompt("?RequiredLegend", "* Required Entry");
    win.prompt("?SAVEDNOTE", "");   // says which invoice was saved when the form goes on with the next
    win.button("?BACK", "< &Back");
    win.button("?NEXT", "&Next >>");
    win.button("?OK", "&OK");
    win.button("?Cancel", "&Cancel");
    win.button("?Help", "&Help");
    win.end();

    // Has to follow the whole layout, because the lists are given names of controls that must
    // exist by now, and has to precede the tagging below, which uses notes_.
    makeLists();
    connect();
    // the space bar on the notes and a click in their tag column act as "&Tag"
    furniture().TagByButton(notes_->list(), "?TAG:NOTE", 1);
  }

  // Fills the members first, opens the window through ModuleWindow::Init, then hides, fills and
  // locks the controls to suit the invoice. The wizard comes last because it enables or disables
  // whole areas and ends with the lock for a viewed invoice.
  ui::Level Init() override {
    // The settings and the batch must be in place before prime, because applyPayDefaults takes the
    // checking account of a hand check from them.
    sys_ = readSystems();
    // A copy, so the form keeps working with the batch it was opened for even if the global record
    // moves to another one.
    batch_ = APB;
    const bool insert = request == ui::InsertRecord;
    if (insert) {
      prime();
    } else if (!loadSubcontractEntry(APIB.InvoiceID, e_)) {
      ui::message("The invoice is no longer in the batch.", "Invoice Not Found", ui::Icon::Exclamation);
      return ui::Level::Notify;
    } else {
      APVendorRecord v;
      // When the vendor cannot be read, the name stays blank but the stored number is still shown,
      // so the invoice can be opened.
      if (readVendor(e_.inv.VendorID, v)) {
        localVendorName_ = rt::clip(v.VendorName.str());
        rememberVendor(v.VendorID, localVendorName_);
      }
      enteredVendor_ = e_.inv.VendorID ? std::to_string(e_.inv.VendorID) : "";
      // The invoice stores the backcharge target as one account. It is cut into job and cost code
      // for the entry fields here, and setBackchargeAccount puts the parts together again after
      // each change.
      bc_ = splitBackchargeAccount(e_.inv, JobIDLen, CostCodeLen);
      openingFigures(b_, e_.inv);
    }
    describe();
    // The radios show payType_, not PrePaid, so the loaded or primed pay type has to be copied
    // over before the window is drawn.
    payType_ = std::to_string(e_.inv.PrePaid);
    win.title(std::string(insert ? "Adding a Subcontract Invoice" : request == ui::ChangeRecord ? "Changing a Subcontract Invoice"
                                                                                                 : "View Record") +
              " in Batch (" + std::to_string(batch_.BatchID) + ") " + rt::clip(batch_.Description.str()));
    win["?HeaderGroup"].text("Invoice Header Information     (Proof Reference #" +
                             (e_.inv.InvoiceID ? std::to_string(e_.inv.InvoiceID) : std::string("new")) + ")");
    ReportFilter = "Invoice Entry";
    const ui::Level l = ModuleWindow::Init();
    // The alert makes F2 reach the form as a key event while one of these fields has the focus.
    // The handlers that answer it are set up in connect, so a field added here needs a pair in its
    // lookup table as well.
    for (const char* f : {"?APIB:JobID", "?APIB:CostCode", "?APIB:ChangeOrder", "?APIB:VendorID", "?APIB:CheckingAccount",
                          "?APIB:CheckNo", "?BackChargeAccount", "?BackChargeJob", "?BackChargeCostCode"})
      win[f].alert(ui::F2Key);
    win.alert(ui::F10Key);
    win["?APIB:BackChargeAccountType"].alert(kKeypad9).alert(kKeypad6);
    // The row goes away only when the company does not use change orders and the invoice has none.
    // An invoice with ChangeOrderID 12 still shows it after the setting has been turned off.
    win["?ChangeOrderRow"].hide(!sys_.UseChangeOrders && !e_.inv.ChangeOrderID);
    showPayFields();
    showBackchargeFields();
    showChangeOrderRows();
    win["?APIB:Discount:2"].hide(isZero(e_.inv.Discount.value()));
    loadVendorChoices();
    reloadInsurance();
    atts_->reload();
    notes_->reload();
    Reset(false);
    wizard_ = wizardSetting("APSubInvEntryWizard");
    step_ = 1;
    setWizardMode();
    win.displayAll();
    return l;
  }

  // The attachments see the event before the form does. A level they return ends the handling, an
  // empty result passes the event on to the F10 test and then to the base class.
  ui::Level TakeWindowEvent() override {
    // Waits for the window to open instead of running in Init, so the notes appear with the
    // invoice already on the screen. The event is not used up and goes on to the code below.
    if (event() == ui::Event::OpenWindow && request == ui::ChangeRecord) showVendorNotes(e_.inv.VendorID);
    if (const auto taken = atts_->takeWindowEvent(kAttachmentsTab)) return *taken;
    if (event() == ui::Event::AlertKey && keyCode() == ui::F10Key) {
      press("?OK");
      return ui::Level::Notify;
    }
    return ModuleWindow::TakeWindowEvent();
  }
  ui::Level TakeNewSelection() override {
    const ui::Level l = ModuleWindow::TakeNewSelection();
    // Dropped files are accepted only while the Attachments tab is in front, so a drop on another
    // tab attaches nothing.
    if (field("?Sheet")) win.acceptDrops(win["?Sheet"].choice() == kAttachmentsTab);
    return l;
  }
  // A field gets the focus: the defaults it proposes.
  ui::Level TakeSelected() override {
    APInvBRecord& i = e_.inv;
    if (request != ui::ViewRecord) {
      if (field("?APIB:CostCode")) {
        // A cost code belongs to a job, so without one the focus goes back to the job field.
        if (rt::clip(i.JobID.str()).empty()) select("?APIB:JobID");
        // The job and the filter reach the cost code list through these globals. They are set on
        // each focus because other fields and lookups use the same two variables.
        JobField = i.JobID.str();
        ReportFilter = "UpdateAPSubInv";
      } else if (field("?APIB:InvoiceDate")) {
        if (i.InvoiceDate <= 0) i.InvoiceDate = rt::today();
        if (APVendorRecord v; readVendor(i.VendorID, v)) setDiscountExpiry(i, v);
        win.displayAll();
      } else if (field("?APIB:DueDate")) {
        // Proposed only while there is no due date, so one typed by the user survives a second
        // visit to the field. A changed invoice date is different: invoiceDateChanged works the
        // due date out anew.
        if (APVendorRecord v; i.DueDate <= 0 && readVendor(i.VendorID, v)) setDueDate(i, v);
        win.displayAll();
      } else if (field("?APIB:PaidDate")) {
        if (i.PaidDate <= 0) i.PaidDate = rt::today();
        win.displayAll();
      } else if (field("?APIB:CheckingAccount")) {
        if (rt::clip(i.CheckingAccount.str()).empty()) i.CheckingAccount = sys_.DefaultCheckingAccount;
        win.displayAll();
      } else if (field("?BackChargeCostCode")) {
        if (rt::clip(bc_.job).empty()) select("?BackChargeJob");
      }
    }
    return ModuleWindow::TakeSelected();
  }
  // The captions of the tabs that hold something are bold.
  void Reset(bool force) override {
    // Accepting all controls runs their handlers one after another; the captions are left alone
    // until that is over.
    if (acceptingAll()) return;
    ModuleWindow::Reset(force);
    const APInvBRecord& i = e_.inv;
    // Weight 700 is bold and 400 is normal. Either a backcharge or an insurance surcharge marks
    // the tab, since both are entered on it.
    win["?BackchargeTab"].weight(!isZero(i.BackCharged.value()) || !isZero(i.WCSurchargeAmount.value()) ? 700 : 400);
    win["?DiscountTab"].weight(!isZero(i.Discount.value()) ? 700 : 400);
    win["?InsuranceTab"].weight(insurance_->surcharged() ? 700 : 400);
    win["?AttachmentsTab"].weight(atts_ && !atts_->empty() ? 700 : 400);
    win["?NotesTab"].weight(e_.notes.empty() ? 400 : 700);
  }

  ui::Level Kill() override {
    keepWizardSetting("APSubInvEntryWizard", wizard_ != 0);
    // jobTyped stores the job here so that the next invoice of the same run starts with it.
    // Clearing it on the way out makes a later run start without a job.
    InvoiceMOD().LastSubJobID = "";
    ReportFilter = "";
    TagQue2.free();
    return ModuleWindow::Kill();
  }

 private:
  // Tabs are counted from 1 in the order of the layout: billing 1, backcharges 2, discount 3,
  // insurance 4, attachments 5, notes 6. Moving a tab means changing these numbers.
  static constexpr int kBillingTab = 1, kAttachmentsTab = 5, kLastStep = 4;
  static constexpr int kKeypad9 = 105, kKeypad6 = 102;   // the keyboard's codes of keypad 9 and 6
  // ---- the lists -----------------------------------------------------------------------------------
  void makeLists() {
    // Both lists work on e_, so an added, changed or deleted entry changes only what the form
    // holds. The notes go to the files with the invoice in storeSubcontractEntry, the attachments
    // in applyAttachments after it.
    atts_ = std::make_unique<HeldAttachments>(*this, e_,
        HeldAttachments::Controls{"?ImageList", "?AttachmentsTab", "?Image", "?ATTACHMENTCLICKREGION", "?Sheet", "?INSERTIMAGE",
                                  "?DELETEIMAGE", "?OPENIMAGE"});
    notes_ = std::make_unique<HeldNotes>(*this, e_,
        HeldNotes::Controls{"?NoteList", "?NotesTab", "?SENDTO:NOTE", "?INSERT:NOTE", "?CHANGE:NOTE", "?DELETE:NOTE", "?TAG:NOTE",
                            "?TAGALL:NOTE", "?UNTAGALL:NOTE", "?PRINT:NOTE", "Heading", 38, 255},
        [this] {
          // Given as a function because the invoice number and the vendor can still change after
          // the list is made; the heading is put together when it is asked for.
          return "Notes for Invoice " + rt::clip(e_.inv.InvoiceNo.str()) + " from Vendor (" + std::to_string(e_.inv.VendorID) +
                 ") " + localVendorName_;
        });
  }
  void reloadInsurance() { insurance_->reload(e_.inv.VendorID); }
  // ---- the controls' actions -----------------------------------------------------------------------
  void connect() {
    cancelButton("?Cancel");
    // OK accepts every control again through acceptAll, which runs the handlers below a second
    // time. A handler that opens a list, asks a question or works out amounts therefore has to
    // test acceptingAll(), or it would do so again during the save.
    onAccepted("?OK", [this] { ok(); });
    onAccepted("?Help", [this] { furniture().help().Show(); });
    onAccepted("?ENTRYWIZARD", [this] { setWizardMode(); });
    wireWizardSteps(*this, step_, kLastStep, [this] { showWizardStep(); });
    // the contract
    onAccepted("?APIB:JobID", [this] { jobTyped(false); });
    // The flag says where the call comes from: false for a typed value, true for the "..." button.
    // The button opens the list even when the present value is on file; a typed value opens it
    // only when it is not found.
    onAccepted("?CALLLOOKUP:JOB", [this] { jobTyped(true); });
    onAccepted("?APIB:CostCode", [this] { costCodeTyped(false); });
    onAccepted("?CALLLOOKUP:COST", [this] { costCodeTyped(true); });
    onAccepted("?APIB:ChangeOrder", [this] { changeOrderTyped(); });
    onAccepted("?CALLLOOKUP:CO", [this] { lookupChangeOrder(); });
    onAccepted("?APIB:VendorID", [this] { vendorTyped(false); });
    onAccepted("?CALLLOOKUP:VENDOR", [this] { vendorTyped(true); });
    onAccepted("?LocalVendorName", [this] { vendorChosen(); });
    onAccepted("?VENDORINFO", [this] {
      // Read into the global APV, unlike the envelope's local record, and the window is opened
      // only when the vendor could be read.
      if (readVendor(e_.inv.VendorID, APV)) ViewVendorInfo();
    });
    onAccepted("?REMITTO", [this] { changeRemitTo(*this, e_.inv); });
    onAccepted("?ENVELOPE", [this] {
      if (APVendorRecord v; readVendor(e_.inv.VendorID, v)) printVendorEnvelope(v);
    });
    // billing
    const std::pair<const char*, BillingEntry> entries[] = {
        {"?BilledToDate", BillingEntry::BilledToDateAmount},      {"?BilledToDatePercent", BillingEntry::BilledToDatePercent},
        {"?BilledToDateQuantity", BillingEntry::BilledToDateQuantity}, {"?ThisInvoiceAmount", BillingEntry::ThisInvoiceAmount},
        {"?ThisInvoicePercent", BillingEntry::ThisInvoicePercent}, {"?APIB:Quantity", BillingEntry::ThisInvoiceQuantity},
        {"?APIB:Retention", BillingEntry::RetentionAmount},        {"?RetentionRate", BillingEntry::RetentionRate},
    };
    // The entry kind is captured by value because the table is local to connect and is gone by the
    // time a handler runs.
    for (auto [eq, entry] : entries)
      onAccepted(eq, [this, entry] {
        if (acceptingAll() || request == ui::ViewRecord) return;
        // The bound control has already put the typed figure into b_ or the invoice. The entry
        // kind tells billingEntered which of the related figures is the new one and has to be
        // taken as given.
        billingEntered(entry, b_, e_.inv);
        showDiscount();
      });
    onAccepted("?VIEWSUBCONTRACT", [this] { viewSubcontract(); });
    // backcharges, surcharge, discount
    onAccepted("?APIB:BackChargeAccountType", [this] {
      showBackchargeFields();
      // Cleared before the totals are worked out, because the amount field is hidden for "None". A
      // backcharge of 250.00 left in place would go on reducing the net without being visible.
      if (rt::clip(e_.inv.BackChargeAccountType.str()) == "None") e_.inv.BackCharged = 0;
      setBackchargeAccount(e_.inv, bc_);
      if (!acceptingAll()) recalc();
    });
    onAccepted("?BackChargeAccount", [this] { backchargeAccount(false); });
    onAccepted("?CALLLOOKUP:BCACCOUNT", [this] { backchargeAccount(true); });
    onAccepted("?BackChargeJob", [this] { backchargeJob(false); });
    onAccepted("?CALLLOOKUP:BCJOB", [this] { backchargeJob(true); });
    onAccepted("?BackChargeCostCode", [this] { backchargeCostCode(false); });
    onAccepted("?CALLLOOKUP:BCCOST", [this] { backchargeCostCode(true); });
    onAccepted("?APIB:BackCharged", [this] {
      if (!acceptingAll()) recalc();
    });
    onAccepted("?APIB:WCSurchargeAmount", [this] {
      if (acceptingAll()) return;
      // A typed amount has a routine of its own, while a typed rate needs only recalc: the rate
      // field is bound to the totals and holds the new value already.
      surchargeAmountEntered(b_, e_.inv);
      showDiscount();
    });
    onAccepted("?InsBackchargeRate", [this] {
      if (!acceptingAll()) recalc();
    });
    onAccepted("?DiscountRate", [this] {
      if (acceptingAll()) return;
      discountRateEntered(b_, e_.inv);
      showDiscount();
    });
    onAccepted("?APIB:Discount", [this] {
      if (acceptingAll()) return;
      discountAmountEntered(b_, e_.inv);
      showDiscount();
    });
    // header
    onAccepted("?APIB:InvoiceNo", [this] { invoiceNumberTyped(); });
    onAccepted("?APIB:SPAccount", [this] { accountTyped(e_.inv.SPAccount, "?APIB:SPAccount", "Subcontracts Payable", false); });
    onAccepted("?CALLLOOKUP:SP", [this] { accountTyped(e_.inv.SPAccount, "?APIB:SPAccount", "Subcontracts Payable", true); });
    // checkingFilter() is called inside the handler and not when it is wired, so the account list
    // follows the pay type chosen at that moment.
    onAccepted("?APIB:CheckingAccount", [this] { accountTyped(e_.inv.CheckingAccount, "?APIB:CheckingAccount", checkingFilter(), false); });
    onAccepted("?CALLLOOKUP:CHECKING", [this] { accountTyped(e_.inv.CheckingAccount, "?APIB:CheckingAccount", checkingFilter(), true); });
    onAccepted("?APIB:InvoiceDate", [this] { invoiceDateChanged(); });
    onAccepted("?APIB:HoldPayment", [this] { showPayFields(); });
    for (const char* p : {"?PayOpen", "?PayHand", "?PayCard", "?APIB:PrePaid"}) onAccepted(p, [this] { payTypeChanged(); });
    onAccepted("?APIB:CheckNo", [this] {
      // Only hand checks have a number to compare. With a credit card the same field holds the
      // word "Card".
      if (!acceptingAll() && e_.inv.PrePaid == 1) refusePostedCheckNumber(*this, e_.inv, "?APIB:CheckNo");
    });
    onAccepted("?CALLLOOKUP:CHECKNO", [this] { assignNextCheckNumber(*this, e_.inv, "?APIB:CheckNo"); });
    onAccepted("?PRINTCHECK", [this] { printCheck(); });
    // F2 presses the field's lookup
    const std::pair<const char*, const char*> lookups[] = {
        {"?APIB:JobID", "?CALLLOOKUP:JOB"},       {"?APIB:CostCode", "?CALLLOOKUP:COST"},
        {"?APIB:ChangeOrder", "?CALLLOOKUP:CO"},  {"?APIB:VendorID", "?CALLLOOKUP:VENDOR"},
        {"?APIB:CheckingAccount", "?CALLLOOKUP:CHECKING"}, {"?APIB:CheckNo", "?CALLLOOKUP:CHECKNO"},
        {"?BackChargeAccount", "?CALLLOOKUP:BCACCOUNT"}, {"?BackChargeJob", "?CALLLOOKUP:BCJOB"},
        {"?BackChargeCostCode", "?CALLLOOKUP:BCCOST"},
    };
    for (auto [f, b] : lookups) onKey(f, ui::F2Key, [this, b = std::string(b)] { press(b); });
    // keypad 9 and 6 on the backcharge type choose "Job" and "G/L Account"
    for (auto [key, type] : {std::pair<int, const char*>{kKeypad9, "Job"}, {kKeypad6, "G/L Account"}})
      onKey("?APIB:BackChargeAccountType", key, [this, type] {
        // Setting the field alone would leave the rest of the tab behind. Pressing the control
        // runs its own handler, so the rows, the account and the totals follow as they do for a
        // choice by mouse.
        e_.inv.BackChargeAccountType = type;
        win.displayAll();
        press("?APIB:BackChargeAccountType");
      });
  }

  // ---- a new invoice -------------------------------------------------------------------------------
  void prime() {
    // Puts all that belongs to one invoice back to its start, taking job, pay type and date from
    // what the module remembers. payType_ and saveConfirmed_ are not touched here, so a caller
    // that goes on to a further invoice must set them, as ok does.
    auto& m = InvoiceMOD();
    e_ = TradeEntry();
    e_.inv = primeSubcontractInvoice(batch_, m.LastSubJobID.str(), m.LastPayType, m.LastInvoiceDate);
    b_ = SubcontractBilling();
    bc_ = BackchargeTarget();
    // A vendor agreed for a budget line counts for one invoice only; the next one has to ask
    // again.
    assign_.reset();
    enteredVendor_.clear();
    localVendorName_.clear();
    accountDesc_.clear();
    // The notes the tags referred to went away with the old entry.
    if (notes_) notes_->clearTags();
    if (e_.inv.PrePaid) applyPayDefaults();
  }
  void describe() {
    // Texts shown beside the codes, looked up from the invoice's present values. Call it after the
    // invoice has been loaded or primed; a code that is not found leaves its text blank.
    jobName_ = jobName(e_.inv.JobID.str());
    const auto line = budgetLine(e_.inv.JobID.str(), e_.inv.CostCode.str());
    // Cut to 35 characters, the width of the @s35 picture that shows it.
    costCodeDesc_ = line ? rt::clip(line->Description.str()).substr(0, 35) : "";
    const ChangeOrderInfo co = changeOrderInfo(e_.inv.ChangeOrderID);
    changeOrderDesc_ = co.found ? co.description.substr(0, 30) : "";
    // An open invoice has no account to pay from, so the name is looked up only for one that is
    // paid at entry.
    accountDesc_ = e_.inv.PrePaid ? ledgerAccountName(rt::clip(e_.inv.CheckingAccount.str())).value_or("") : "";
  }
  // The rows of the base contract are hidden while a change order is billed.
  void showChangeOrderRows() {
    // A change order has figures of its own, so only the row that then reads "This Change Order"
    // stays, along with the billing rows below it.
    const bool co = e_.inv.ChangeOrderID != 0;
    for (const char* r : {"?RowOriginalEstimate", "?RowOriginalContract", "?RowCurrentContract"}) win[r].hide(co);
    win["?RowChangeOrders"].text(co ? "This Change Order" : "Change Orders");
  }
  void loadFigures() {
    // Set once the invoice has been stored. The form can stay open after that for an instant
    // check, and the contract figures on it then remain those the invoice was saved with. ok turns
    // the flag off for the next invoice.
    if (saveConfirmed_) return;
    // For a changed contract. The contract is read before the totals, because they are to be
    // worked out against the new figures; when only an amount of the invoice changed, recalc does
    // without the reading.
    loadContract(b_, e_.inv);
    calcInvoiceTotals(b_, e_.inv);
    showChangeOrderRows();
    showDiscount();
  }
  void recalc() {
    calcInvoiceTotals(b_, e_.inv);
    showDiscount();
  }
  void showDiscount() {
    // The last step of each change to the amounts: the discount in the totals is hidden at zero,
    // Reset renews the bold captions, and displayAll shows what the calculation put into the
    // members.
    const bool any = !isZero(e_.inv.Discount.value());
    win["?APIB:Discount:2"].hide(!any);
    Reset(false);
    win.displayAll();
  }

  // ---- job, cost code, change order ----------------------------------------------------------------
  // A job from the job list; false when the list was cancelled.
  bool lookupJob(std::string& job) {
    // Select lists talk through globals: the record buffer carries the starting key in and the
    // chosen row out, and GlobalResponse tells whether a row was chosen. When the list is
    // cancelled, the caller's job stays as it was.
    JCH.clear();
    JCH.JobID = job;
    ui::GlobalRequest = ui::SelectRecord;
    BROWSEJCHEADER();
    if (ui::GlobalResponse != ui::RequestCompleted) return false;
    job = rt::clip(JCH.JobID.str());
    return true;
  }
  // Closed jobs are refused, inactive ones asked about ("assign this invoice", "this backcharge").
  bool jobAllowed(const std::string& job, const char* what) {
    // A local record is used so that the lookup does not disturb the global JCH, which lookupJob
    // and the job list share.
    Local<JCHeaderRecord> j("JCHeader");
    j.acc.Open();
    j.buf.clear();
    j.buf.JobID = job;
    // A job that is not on file passes here, because the callers have already settled that by
    // opening the job list for an unknown job.
    if (j.acc.TryFetch(JCHeaderRecord::KeyJobID) != db::Level::Benign) return true;
    if (j.buf.Closed == 1) {
      if (GLO.AudibleBeeps) ui::beep();
      ui::message("Job " + job + " is closed to new transactions, please select a different Job ID.", "Job is Closed",
                  ui::Icon::Exclamation);
      return false;
    }
    if (j.buf.Active != 0) return true;
    if (GLO.AudibleBeeps) ui::beep();
    // message returns the number of the button, counted from 1: "Yes" gives 1 and so true, "No"
    // gives 2 and refuses the job.
    return ui::message("Job " + job + " has been marked 'Inactive', are you sure you want to assign this " + what + " to this job",
                       "Assign to Inactive Job?", ui::Icon::Question, "&Yes|&No") == 1;
  }
  void jobTyped(bool lookup) {
    // Takes a job in this order: complete or pick it, open the list when it is unknown, refuse it
    // when closed, and only then remember it and show its notes. An emptied field passes straight
    // through and clears the job.
    if (acceptingAll() || request == ui::ViewRecord) return;
    std::string job = lookup ? rt::clip(e_.inv.JobID.str()) : chooseJob(e_.inv.JobID.str());
    if (!lookup && job.empty() && !rt::clip(e_.inv.JobID.str()).empty()) {   // the pick was cancelled
      e_.inv.JobID = "";
      win.displayAll();
      return select("?APIB:JobID");
    }
    // jobOnFile is asked only about a typed job that is not empty; otherwise clearing the field
    // would open the list.
    if (lookup || (!job.empty() && !jobOnFile(job))) {
      if (!lookupJob(job)) {
        win.displayAll();
        return select("?APIB:JobID");
      }
    }
    e_.inv.JobID = job;
    if (!job.empty() && !jobAllowed(job, "invoice")) {
      e_.inv.JobID = "";
      jobName_.clear();
      win.displayAll();
      return select("?APIB:JobID");
    }
    // Comes after the checks, so a closed or refused job is not offered for the next invoice.
    InvoiceMOD().LastSubJobID = e_.inv.JobID;
    jobName_ = jobName(job);
    if (!job.empty()) showImportantNotes(prompts_, NoteKind::Job, job);
    Reset(true);
    win.displayAll();
  }
  void costCodeTyped(bool lookup) {
    // Settles the contract to be billed. The cost code is completed or picked, a change order of
    // another code is dropped, the budget line supplies the subcontractor, and last the contract
    // figures are loaded for the result.
    if (acceptingAll() || request == ui::ViewRecord) return;
    APInvBRecord& i = e_.inv;
    const std::string job = rt::clip(i.JobID.str());
    // Completes a short entry to the form the job's codes have. The result replaces what was typed
    // even when the code then turns out not to be on the budget, so the list starts from the
    // completed code.
    std::string code = completeCostCodeOnFile(job, i.CostCode.str(),
                                              [](const std::string& t) { return completeSubcontractCode(t, CostCodeLen); });
    i.CostCode = code;
    if (code.empty() && !lookup) {
      costCodeDesc_.clear();
      win.displayAll();
      return;
    }
    if (lookup || !budgetLine(job, code)) {
      JobField = job;
      ReportFilter = "UpdateAPSubInv";
      // The list returns the id of a change order picked in it through Test. Zeroing it first
      // keeps a value left by an earlier lookup from being read as a change order.
      Test = 0;
      JCC.clear();
      JCC.JobID = job;
      JCC.EntryMask = code;
      ui::GlobalRequest = ui::SelectRecord;
      BROWSEJCCOST();
      if (ui::GlobalResponse != ui::RequestCompleted) {
        win.displayAll();
        return select("?APIB:CostCode");
      }
      code = rt::clip(JCC.EntryMask.str());
      i.CostCode = code;
      // The list can be opened without a job; the row chosen in it then supplies the job as well.
      if (i.JobID.str().empty()) i.JobID = JCC.JobID;
      i.ChangeOrderID = Test > 0 ? uint32_t(Test) : 0;
      // Blanked because takeChangeOrder fills in the number only when the field is empty; the old
      // number would otherwise stay beside the new id.
      i.ChangeOrder = "";
      if (i.ChangeOrderID) takeChangeOrder();
    }
    // a change order of another cost code is not this contract's
    if (i.ChangeOrderID && rt::clip(changeOrderInfo(i.ChangeOrderID).detail.CostCode.str()) != code) {
      i.ChangeOrderID = 0;
      i.ChangeOrder = "";
      changeOrderDesc_.clear();
    }
    const auto line = budgetLine(rt::clip(i.JobID.str()), code);
    std::string checked = code;
    if (!costCodeAccepted(prompts_, rt::clip(i.JobID.str()), checked, 0)) {
      i.CostCode = "";
      costCodeDesc_.clear();
      win.displayAll();
      return select("?APIB:CostCode");
    }
    costCodeDesc_ = line ? rt::clip(line->Description.str()).substr(0, 35) : "";
    if (line && rt::clip(i.JobID.str()).empty()) i.JobID = line->JobID;
    // the subcontractor of the budget line
    if (line) {
      // A budget line without a subcontractor leaves the choice to the user: the vendor is emptied
      // and its field gets the focus, while the contract figures below are loaded all the same.
      if (line->VendorNo == 0) {
        i.VendorID = 0;
        enteredVendor_.clear();
        localVendorName_.clear();
        select("?APIB:VendorID");
      } else if (APVendorRecord v; readVendor(line->VendorNo, v)) {
        takeVendor(v);
      }
    }
    // Follows the vendor, because taking one can change the rates the totals are worked out with.
    loadFigures();
    if (line) showImportantNotes(prompts_, NoteKind::CostCode, rt::clip(i.JobID.str()), code);
    Reset(false);
    win.displayAll();
  }
  // The change order in the invoice: its number and description, and the cost code it belongs to.
  void takeChangeOrder() {
    // An id that is not found, 0 included, only blanks the description; the number and the cost
    // code stay. When it is found, its own cost code overrides the one on the invoice.
    const ChangeOrderInfo co = changeOrderInfo(e_.inv.ChangeOrderID);
    changeOrderDesc_ = co.found ? co.description.substr(0, 30) : "";
    if (co.found && rt::clip(e_.inv.ChangeOrder.str()).empty()) e_.inv.ChangeOrder = co.number;
    if (co.found && rt::clip(co.detail.CostCode.str()) != rt::clip(e_.inv.CostCode.str())) e_.inv.CostCode = co.detail.CostCode;
  }
  void changeOrderTyped() {
    if (acceptingAll() || request == ui::ViewRecord) return;
    APInvBRecord& i = e_.inv;
    if (!rt::clip(i.ChangeOrder.str()).empty()) {
      if (rt::clip(i.JobID.str()).empty()) {
        ui::message("Please select a job before entering a change order.", "No Job Selected", ui::Icon::Information);
        return;
      }
      // A change order is looked for by job and cost code together. With no cost code yet, the
      // list is opened instead, and the choice there brings the code along.
      if (rt::clip(i.CostCode.str()).empty()) return press("?CALLLOOKUP:CO");
      i.ChangeOrderID = changeOrderFor(prompts_, rt::clip(i.JobID.str()), rt::clip(i.CostCode.str()), rt::clip(i.ChangeOrder.str()));
      // No id means nothing was found or chosen, so the typed number is removed too and the
      // invoice bills the base contract.
      if (!i.ChangeOrderID) i.ChangeOrder = "";
    } else {
      // Emptying the field goes back to the base contract; loadFigures below then loads its
      // figures and shows its rows again.
      i.ChangeOrderID = 0;
      changeOrderDesc_.clear();
    }
    takeChangeOrder();
    loadFigures();
    win.displayAll();
  }
  void lookupChangeOrder() {
    if (request == ui::ViewRecord) return;
    APInvBRecord& i = e_.inv;
    if (rt::clip(i.JobID.str()).empty()) {
      ui::message("Please select a job before entering a change order.", "No Job Selected", ui::Icon::Information);
      return;
    }
    // The globals carry values both ways. Test takes the present id in and the chosen one out,
    // JobField takes the job in and brings the change order's number back, and ReportFilter brings
    // its cost code. They have to be read right after the call, before another lookup reuses them.
    Test = int32_t(i.ChangeOrderID);
    JobField = i.JobID.str();
    AccountField = "SubOnly";
    LOOKUPCHANGEORDER();
    // Zero means there is no change order to take, and the invoice stays as it is.
    if (Test == 0) return;
    i.ChangeOrderID = uint32_t(Test);
    i.ChangeOrder = JobField.str();
    const std::string code = rt::clip(ReportFilter.str()).substr(0, 14);
    if (!code.empty()) i.CostCode = code;
    takeChangeOrder();
    loadFigures();
    win.displayAll();
    select("?APIB:ChangeOrder");
  }
  void viewSubcontract() { viewSubcontractInformation(invoices::ContractForm::Subcontract, e_.inv); }

  // ---- the subcontractor ---------------------------------------------------------------------------
  void loadVendorChoices() {
    std::vector<std::string> names;
    for (const auto& r : recentVendors()) names.push_back(r.name);
    win["?LocalVendorName"].items(names);
  }
  // The vendor the budget line names: its defaults, warnings and notes.
  void takeVendor(const APVendorRecord& v) {
    // Used when the cost code brings the vendor, where vendorTyped serves the vendor field. It
    // asks nothing about the budget line, because the vendor comes from that line.
    APInvBRecord& i = e_.inv;
    // Tells whether the pay type was changed for this vendor. Being an insert is passed along, so
    // that a stored invoice can be treated differently from a new one.
    const bool payChanged = takeSubcontractor(i, b_, v, sys_, request == ui::InsertRecord);
    enteredVendor_ = std::to_string(v.VendorID);
    localVendorName_ = rt::clip(v.VendorName.str());
    rememberVendor(v.VendorID, localVendorName_);
    loadVendorChoices();
    warnInsurance(v);
    // Must come before payTypeChanged, which converts payType_ back into PrePaid. If the vendor
    // turns PrePaid from 0 to 2 while payType_ still says "0", the call would set it to 0 again.
    payType_ = std::to_string(i.PrePaid);
    if (payChanged) payTypeChanged();
    showVendorNotes(e_.inv.VendorID);
    reloadInsurance();
  }
  // Insurance about to expire is told; expired or non-compliant insurance may put a surcharge on the
  // invoice (the rate starts again from 0 until the invoice has been saved).
  void warnInsurance(const APVendorRecord& v) {
    const auto documents = vendorDocuments(v.VendorID);
    for (const auto& t : subcontractInsuranceExpiring(v, documents, rt::today())) {
      if (GLO.AudibleBeeps) ui::beep();
      ui::message(t, "Expiration Warning!", ui::Icon::Exclamation);
    }
    // Without the reset the rates of successive vendors would add up: after a vendor with 5.00,
    // one with 3.00 must give 3.00 and not 8.00.
    if (!saveConfirmed_) b_.totals.insuranceRate = rt::Decimal();
    b_.totals.insuranceRate += insuranceSurchargeRate(prompts_, v, documents, rt::today());
    // Needed even when no surcharge applies, since the rate of the vendor before may just have
    // been taken away.
    recalc();
  }
  void vendorTyped(bool lookup) {
    // Does not return while all controls are accepted, unlike most handlers, because the question
    // about the budget line's subcontractor has to be settled before the invoice is stored. The
    // tests of acceptingAll() further down leave out the list, the warnings and the defaults in
    // that pass.
    if (request == ui::ViewRecord) return;
    APInvBRecord& i = e_.inv;
    const uint32_t before = i.VendorID;
    const std::string typed = rt::clip(enteredVendor_);
    // strtoul reads leading digits only: "12abc" gives 12, and "abc" gives 0, which counts as no
    // vendor.
    uint32_t id = typed.empty() ? 0 : uint32_t(std::strtoul(typed.c_str(), nullptr, 10));
    APVendorRecord v;
    if (!acceptingAll() && (lookup || (id && !readVendor(id, v)))) {
      APV.clear();
      APV.VendorID = id;
      ReportFilter = "Invoice Entry";
      ui::GlobalRequest = ui::SelectRecord;
      BrowseAPVendor();
      if (ui::GlobalResponse != ui::RequestCompleted) {
        // A cancelled list puts back the number the invoice still has, so the field does not show
        // a vendor that was not taken.
        enteredVendor_ = before ? std::to_string(before) : "";
        win.displayAll();
        return select("?APIB:VendorID");
      }
      id = APV.VendorID;
    }
    if (!id) {
      i.VendorID = 0;
      localVendorName_.clear();
      win.displayAll();
      return;
    }
    // the budget line's own subcontractor: another one is assigned only when the user says so
    if (const auto line = budgetLine(i.JobID.str(), i.CostCode.str())) {
      // An earlier answer counts only for the same job, cost code and vendor. This keeps OK from
      // asking again about what was agreed in the field, while a change of any of the three brings
      // the question back.
      const bool agreed = assign_ && assign_->vendorId == id && assign_->job == rt::clip(i.JobID.str()) &&
                          assign_->costCode == rt::clip(i.CostCode.str());
      if (line->VendorNo && line->VendorNo != id && !agreed) {
        // "No" is the default button. With 40 on the budget line and 55 typed, "Yes" keeps 55 and
        // notes the assignment for the save; any other answer puts 40 on the invoice and forgets
        // the assignment.
        if (ui::message(reassignVendorText(id, line->VendorNo), "", ui::Icon::None, "&Yes|&No", 2) != 1) {
          id = line->VendorNo;
          assign_.reset();
        } else {
          assign_ = BudgetLineAssignment{rt::clip(i.JobID.str()), rt::clip(i.CostCode.str()), id};
        }
      } else if (!line->VendorNo) {
        // A line that names nobody takes the entered vendor without a question; the line itself is
        // not changed before the invoice is stored.
        assign_ = BudgetLineAssignment{rt::clip(i.JobID.str()), rt::clip(i.CostCode.str()), id};
      }
    }
    // A vendor that cannot be read leaves the invoice with the one it had.
    if (!readVendor(id, v)) return;
    i.VendorID = id;
    enteredVendor_ = std::to_string(id);
    localVendorName_ = rt::clip(v.VendorName.str());
    if (acceptingAll()) {   // OK only asks about the budget line's subcontractor: what was typed stays
      win.displayAll();
      return;
    }
    rememberVendor(id, localVendorName_);
    loadVendorChoices();
    i.SPAccount = subcontractsPayable(v, sys_);
    // Accepting the field again with the same vendor must not repeat the warnings and notes or
    // restart the surcharge rate.
    if (id == before) {
      win.displayAll();
      return;
    }
    warnInsurance(v);
    showVendorNotes(e_.inv.VendorID);
    // A rate that is already there, typed or from a vendor before, is kept; the vendor's own rate
    // fills only an empty one.
    if (isZero(b_.totals.discountRate)) b_.totals.discountRate = v.DiscountRate.value();
    setSubcontractDiscountExpiry(i, v);
    reloadInsurance();
    Reset(true);
    win.displayAll();
  }
  void vendorChosen() {
    if (acceptingAll() || request == ui::ViewRecord) return;
    for (const auto& r : recentVendors())
      if (r.name == localVendorName_) {
        enteredVendor_ = std::to_string(r.id);
        // Has to leave the loop at once: vendorTyped can add to and sort the list being walked,
        // after which r and the loop's position are no longer valid. A choice takes the same path
        // as a typed number.
        return vendorTyped(false);
      }
  }

  // ---- backcharges -------------------------------------------------------------------------------------
  void showBackchargeFields() {
    // "Job" shows the job and cost code rows, "G/L Account" the account row, and both show the
    // amount. "None" hides them all.
    const std::string type = rt::clip(e_.inv.BackChargeAccountType.str());
    win["?BackChargeAccountRow"].hide(type != "G/L Account");
    win["?BackChargeJobRow"].hide(type != "Job");
    win["?BackChargeCostCodeRow"].hide(type != "Job");
    win["?APIB:BackCharged"].hide(type != "Job" && type != "G/L Account");
  }
  void backchargeAccount(bool lookup) {
    if (request == ui::ViewRecord) return;
    // Comes before the acceptingAll() test, so the typed account reaches the invoice during the
    // save too; only the check against the ledger and the list are left out then.
    setBackchargeAccount(e_.inv, bc_);
    if (acceptingAll()) return;
    const std::string a = rt::clip(bc_.account);
    if (lookup || (!a.empty() && !ledgerAccountName(a))) {
      GLM.clear();
      GLM.Account = a;
      // Emptied so that a filter left by another field does not narrow the account list.
      ReportFilter = "";
      ui::GlobalRequest = ui::SelectRecord;
      BROWSEGLMASTER();
      if (ui::GlobalResponse != ui::RequestCompleted) return select("?BackChargeAccount");
      bc_.account = rt::clip(GLM.Account.str());
      setBackchargeAccount(e_.inv, bc_);
    }
    win.displayAll();
  }
  void backchargeJob(bool lookup) {
    if (acceptingAll() || request == ui::ViewRecord) return;
    std::string job = lookup ? rt::clip(bc_.job) : chooseJob(bc_.job);
    if (lookup || (!job.empty() && !jobOnFile(job))) {
      if (!lookupJob(job)) {
        win.displayAll();
        return select("?BackChargeJob");
      }
    }
    // A refused job is emptied and the account put together again from the parts below, so the
    // refused job does not stay behind in the invoice.
    if (!job.empty() && !jobAllowed(job, "backcharge")) job.clear();
    bc_.job = job;
    setBackchargeAccount(e_.inv, bc_);
    win.displayAll();
    if (job.empty()) select("?BackChargeJob");
  }
  void backchargeCostCode(bool lookup) {
    if (acceptingAll() || request == ui::ViewRecord) return;
    // Completed against the job being backcharged, which can be another one than the job of the
    // invoice.
    std::string code = completeCostCodeOnFile(bc_.job, bc_.costCode,
                                              [](const std::string& t) { return completeSubcontractCode(t, CostCodeLen); });
    if (lookup || (!code.empty() && !budgetLine(bc_.job, code))) {
      JobField = bc_.job;
      ReportFilter = "";
      JCC.clear();
      JCC.JobID = bc_.job;
      JCC.EntryMask = code;
      ui::GlobalRequest = ui::SelectRecord;
      BROWSEJCCOST();
      if (ui::GlobalResponse != ui::RequestCompleted) {
        // A cancelled list keeps the completed code in the field so that the user can go on from
        // it. The invoice's account is not rebuilt here; save does that for whatever the parts
        // hold then.
        bc_.costCode = code;
        win.displayAll();
        return select("?BackChargeCostCode");
      }
      code = rt::clip(JCC.EntryMask.str());
    }
    bc_.costCode = code;
    setBackchargeAccount(e_.inv, bc_);
    win.displayAll();
  }

  // ---- header fields ---------------------------------------------------------------------------------
  std::string checkingFilter() const {
    return e_.inv.PrePaid == 1 ? "Checking Accounts" : e_.inv.PrePaid == 2 ? "CreditCardsOnly" : "";
  }
  // The length is a template parameter because rt::String carries it in its type, so one routine
  // can serve account fields of any size. A cancelled list leaves the field unchanged and returns
  // the focus to it.
  template <std::size_t N>
  void accountTyped(rt::String<N>& field, const char* eq, const std::string& filter, bool lookup) {
    if (acceptingAll() || request == ui::ViewRecord) return;
    const std::string account = rt::clip(field.str());
    auto name = ledgerAccountName(account);
    if (lookup || (!account.empty() && !name)) {
      GLM.clear();
      GLM.Account = account;
      ReportFilter = filter;
      ui::GlobalRequest = ui::SelectRecord;
      BROWSEGLMASTER();
      if (ui::GlobalResponse != ui::RequestCompleted) return select(eq);
      field = GLM.Account;
      // Looked up again because the name found above belonged to the typed account, not to the one
      // picked.
      name = ledgerAccountName(rt::clip(GLM.Account.str()));
    }
    // Only the checking account has its name shown beside it; the payable account goes through the
    // same code without one.
    if (std::string(eq) == "?APIB:CheckingAccount") accountDesc_ = name.value_or("");
    Reset(true);
    win.displayAll();
  }
  void invoiceNumberTyped() {
    // The settings are read anew instead of using sys_, so a change made to the duplicate check
    // while the form is open takes effect.
    if (acceptingAll() || request == ui::ViewRecord || !readSystems().CheckDuplicateInvoices) return;
    const std::string no = rt::clip(e_.inv.InvoiceNo.str());
    if (no.empty()) return;
    // The invoice's own id goes along so that its stored row can be told from a real duplicate
    // when it is being changed.
    const auto d = duplicateInvoiceNumber(e_.inv.VendorID, no, e_.inv.InvoiceID);
    if (!d) return;
    if (GLO.AudibleBeeps) ui::beep();
    if (d->posted) {
      const int a = ui::message("Invoice Number " + no + " from Vendor " + std::to_string(d->invoice.VendorID) + "|" +
                                    "has already been entered.  The invoice was dated " +
                                    rt::clip(rt::left(rt::format(d->invoice.InvoiceDate, "@d1b"))) +
                                    ".||Would you like to change the invoice number?",
                                "Duplicate Invoice Warning", ui::Icon::Exclamation, "&Yes|&No|&View");
      // "Yes" empties the number for a new one. "No" and "View" both keep it; "View" first shows
      // the posted invoice, which is handed over in the globals.
      if (a == 1) return clearInvoiceNumber();
      if (a == 3) {
        API = d->invoice;
        DecimalVariable = int(d->invoice.InvoiceID);
        OVVIEWAPINV();
      }
      return;
    }
    if (ui::message("Invoice Number " + no + " from Vendor " + std::to_string(e_.inv.VendorID) +
                        " has already been entered in an existing unposted batch.||Re-enter the invoice number?",
                    "Duplicate Invoice Warning", ui::Icon::Exclamation, "&Yes|&No") == 1)
      clearInvoiceNumber();
  }
  void clearInvoiceNumber() {
    e_.inv.InvoiceNo = "";
    win.displayAll();
    select("?APIB:InvoiceNo");
  }
  void invoiceDateChanged() {
    if (acceptingAll() || request == ui::ViewRecord) return;
    APInvBRecord& i = e_.inv;
    if (APVendorRecord v; readVendor(i.VendorID, v)) {
      // Emptied so that the due date is worked out from the new invoice date; one typed before is
      // replaced. Without a readable vendor there are no terms, and both dates stay as they are.
      i.DueDate = 0;
      setDueDate(i, v);
      setSubcontractDiscountExpiry(i, v);
    }
    // prime proposes this date for the next invoice.
    InvoiceMOD().LastInvoiceDate = i.InvoiceDate;
    win.displayAll();
  }
  // Asks the user's record on each call; a user without a record has no right. It decides whether
  // the button shows, and printCheck asks again before anything is printed.
  bool instantCheckRight() {
    Local<UserFileRecord> u("UserFile");
    u.acc.Open();
    u.buf.clear();
    u.buf.UserID = rt::clip(UserID.str());
    return u.acc.TryFetch(UserFileRecord::KeyUserID) == db::Level::Benign && u.buf.InstantChecks != 0;
  }
  void showPayFields() {
    // Paid invoices (1 hand check, 2 card) show the payment fields, open ones the due date and the
    // hold. Finding the next check number and printing belong to a hand check only.
    const uint8_t p = e_.inv.PrePaid;
    const bool paid = p == 1 || p == 2;
    for (const char* c : {"?APIB:PaidDate", "?APIB:CheckNo", "?APIB:CheckingAccount", "?CALLLOOKUP:CHECKING", "?LOC:AccountDesc"})
      win[c].hide(!paid);
    win["?CALLLOOKUP:CHECKNO"].hide(p != 1);
    win["?PRINTCHECK"].hide(p != 1 || !instantCheckRight());
    // For a card the field holds the word "Card" instead of a number, so its caption changes to
    // match.
    setEntryPrompt(*this, "?APIB:CheckNo", p == 2 ? "Pay Type" : "Check No.");
    setEntryPrompt(*this, "?APIB:CheckingAccount", p == 2 ? "Card Acct" : "Checking Acct");
    win["?APIB:DueDate"].hide(paid);
    win["?APIB:HoldPayment"].hide(paid);
    win["?APIB:HoldReason"].hide(paid || !e_.inv.HoldPayment);
  }
  // The payment fields a pay type brings: the batch's (or company's) checking account, or a card
  // account and "Card"; an open invoice clears them.
  void applyPayDefaults() {
    APInvBRecord& i = e_.inv;
    if (i.PrePaid == 0) {
      i.CheckingAccount = "";
      i.PaidDate = 0;
      i.CheckNo = "";
    } else if (i.PrePaid == 1) {
      // "Card" in the check number marks fields left from a card payment. Going from card to hand
      // check replaces the card account by the batch's, or by the company's when the batch has
      // none, and empties the number. A hand check with account and number already typed keeps
      // both.
      if (rt::clip(i.CheckNo.str()) == "Card" || rt::clip(i.CheckingAccount.str()).empty()) {
        i.CheckingAccount = rt::clip(batch_.CheckingAccount.str()).empty() ? sys_.DefaultCheckingAccount : batch_.CheckingAccount;
        if (rt::clip(i.CheckNo.str()) == "Card") i.CheckNo = "";
      }
      if (i.PaidDate <= 0) i.PaidDate = i.InvoiceDate;
    } else if (i.PrePaid == 2) {
      // Once "Card" is set the account is not chosen again, so one the user picked afterwards
      // survives a repeated call.
      if (rt::clip(i.CheckNo.str()) != "Card") {
        APVendorRecord v;
        const std::string vendorCard = readVendor(i.VendorID, v) ? v.DefaultCreditCard.str() : std::string();
        // An empty result means there is no card account to propose, and the present one stays.
        if (auto card = cardAccountFor(i.CheckingAccount.str(), batch_.CreditCardAccount.str(), vendorCard)) i.CheckingAccount = *card;
        i.CheckNo = "Card";
      }
      if (i.PaidDate <= 0) i.PaidDate = i.InvoiceDate;
    }
    accountDesc_ = i.PrePaid ? ledgerAccountName(rt::clip(i.CheckingAccount.str())).value_or("") : "";
  }
  void payTypeChanged() {
    if (acceptingAll() || request == ui::ViewRecord) return;
    // PrePaid has to be set first, since both the visible fields and the defaults below are chosen
    // by it.
    e_.inv.PrePaid = uint8_t(std::atoi(payType_.c_str()));
    showPayFields();
    applyPayDefaults();
    Reset(false);
    win.displayAll();
  }
  // The checks before an instant check.
  void printCheck() {
    if (request == ui::ViewRecord) return;
    APInvBRecord& i = e_.inv;
    // The tests run from right to data to amount, and each one that fails ends here, most with the
    // focus on the field to fill. Nothing has been stored by then; that happens only through
    // form.store after the user agrees.
    if (!instantCheckRight()) {
      ui::message("This user is not allowed to print instant checks.", "Access Denied", ui::Icon::Exclamation);
      return;
    }
    if (rt::clip(i.JobID.str()).empty() || rt::clip(i.CostCode.str()).empty()) return select("?APIB:JobID");
    if (rt::clip(i.InvoiceNo.str()).empty() && sys_.AskInvoiceNumber) {
      const int a = ui::message("No invoice number has been entered.|Do you wish to enter one?", "Missing Invoice Number",
                                ui::Icon::Question, "&Yes|&No|&Don't Ask");
      if (a == 1) return select("?APIB:InvoiceNo");
      WindowPrompts prompts;
      // "Don't Ask" turns the question off in the settings and then goes on like "No".
      if (a == 3) stopAskingInvoiceNumber(prompts, sys_);
    }
    if (rt::clip(i.CheckNo.str()).empty()) return select("?APIB:CheckNo");
    if (rt::clip(i.CheckingAccount.str()).empty()) return select("?APIB:CheckingAccount");
    // Refuses a negative amount as well as zero, since neither can be paid by check.
    if (amountPaidAtEntry(i) <= rt::Decimal()) {
      if (GLO.AudibleBeeps) ui::beep();
      ui::message("This invoice has a total invoice amount of zero.  |A check cannot printed for zero dollars", "No Amount Entered",
                  ui::Icon::Exclamation);
      return;
    }
    // The count of checks already printed chooses between the first question and the one that
    // reminds the user to void the old check. "No" is the default in both.
    const int printed = i.InstantChecksPrinted;
    const bool yes =
        printed == 0
            ? ui::message("This will print a check in the amount shown at the |bottom of the screen.  Before printing the check,|"
                          "make sure all information on the screen is correct.||Are you sure you wish to print the check now?",
                          "Print Check?", ui::Icon::Question, "&Yes|&No", 2) == 1
            : ui::message("This check has already been generated " + timesInWords(printed) + ".  |" +
                              "If you choose to reprint this check, be sure to|void the existing check.  Are you sure you wish |" +
                              "to reprint the check?",
                          "Re-Print Check?", ui::Icon::Question, "&Yes|&No", 2) == 1;
    if (!yes) return;
    InstantCheckForm form;
    form.subcontract = true;
    form.vendorName = localVendorName_;
    form.store = [this] {
      if (!save()) return false;
      // The invoice is in the batch from here on. Without the change of request, OK would insert
      // it a second time; with it, OK updates the stored one and closes the form instead of going
      // on to the next invoice.
      request = ui::ChangeRecord;
      return true;
    };
    // Stores the entry again without the checks of save. No budget line assignment goes along,
    // because save has already handed it over and cleared it.
    form.storeCount = [this] { storeSubcontractEntry(prompts_, e_, sys_, std::nullopt); };
    form.shown = [this] {
      // A new invoice was opened as "#new"; after the store it has an id to show.
      win["?HeaderGroup"].text("Invoice Header Information     (Proof Reference #" + std::to_string(e_.inv.InvoiceID) + ")");
      win.displayAll();
    };
    runInstantCheck(prompts_, e_.inv, form);
  }

  // ---- wizard ------------------------------------------------------------------------------------------
  void setWizardMode() {
    const bool on = wizard_ != 0;
    showWizardButtons(*this, on);
    // The stars before the required fields are a help of the wizard and are hidden without it.
    for (const char* m : {"?RequiredJob", "?RequiredCostCode", "?RequiredVendor", "?RequiredInvoiceDate"}) win[m].hide(!on);
    if (on) return showWizardStep();
    // Gives back the areas the wizard had disabled. The lock for a viewed invoice has to follow,
    // because this enables OK and the entry groups for every request.
    for (const char* g : {"?OK", "?VendorGroup", "?HeaderGroup", "?Sheet", "?TotalsGroup"}) win[g].enable();
    for (const char* g : {"?VendorGroup", "?HeaderGroup", "?TotalsGroup"}) win[g].weight(400);
    lockForView();
  }
  // A viewed invoice is shown, not changed: its lists still browse.
  void lockForView() {
    if (request != ui::ViewRecord) return;
    // Locks the tabs one by one and not the whole sheet, which leaves the insurance, attachments
    // and notes open for browsing.
    for (const char* g : {"?VendorGroup", "?HeaderGroup", "?BillingTab", "?BackchargeTab", "?DiscountTab", "?OK",
                          "?INSERTIMAGE", "?DELETEIMAGE", "?INSERT:NOTE", "?CHANGE:NOTE", "?DELETE:NOTE"})
      win[g].disable();
    win["?OK"].hide();
  }
  void showWizardStep() {
    showWizardAreas(*this, {"?VendorGroup", "?HeaderGroup", "?Sheet", "?TotalsGroup"}, step_, "?Sheet");
    enableWizardButtons(*this, step_, kLastStep, request != ui::ViewRecord);
    select(step_ == 1 ? "?APIB:JobID" : step_ == 2 ? "?APIB:InvoiceNo" : step_ == 3 ? "?Sheet" : "?GrossAmount");
    // Repeated at each step, because showing a step enables its area again.
    lockForView();
  }
  void toStep(int step, const char* field) {
    // With the wizard off, or with step 0, the present areas stay and only the field is selected.
    if (wizard_ && step) {
      step_ = step;
      showWizardStep();
    }
    // The field can take the focus only on the tab in front. The final select overrides the field
    // that showWizardStep chose for the step.
    if (step == 3) win["?Sheet"].choose(kBillingTab);
    select(field);
  }

  // ---- OK ----------------------------------------------------------------------------------------------
  void ok() {
    if (request == ui::ViewRecord) {
      close(ui::RequestCancelled);
      return;
    }
    if (!save()) return;
    // request is Insert here only if no instant check has stored the invoice before; otherwise it
    // is a change by now and the form closes below.
    if (request == ui::InsertRecord && batch_.Reinsert) {   // a batch insert goes on with the next invoice
      // Must come before prime, which empties the invoice and the vendor name this message uses.
      sayInvoiceSaved(*this, e_.inv, localVendorName_);
      prime();
      // Lets loadFigures read contracts again and the surcharge rate start from 0 for the new
      // invoice.
      saveConfirmed_ = false;
      // Needed because save reads the pay type from the radios: after a hand check, a leftover "1"
      // would turn an open new invoice into a paid one.
      payType_ = std::to_string(e_.inv.PrePaid);
      describe();
      showPayFields();
      showBackchargeFields();
      showChangeOrderRows();
      atts_->reload();
      notes_->reload();
      reloadInsurance();
      win["?HeaderGroup"].text("Invoice Header Information     (Proof Reference #new)");
      win["?APIB:Discount:2"].hide();
      if (wizard_) {
        step_ = 1;
        showWizardStep();
      }
      win.displayAll();
      select("?APIB:JobID");
      return;
    }
    close(ui::RequestCompleted);
  }
  // Every control accepted again, the checks of OK, then the invoice stored; false when refused.
  bool save() {
    if (!acceptAll()) return false;
    // Set here because payTypeChanged and the backcharge job and cost code handlers return early
    // while all controls are accepted. The checks below must see what the form shows.
    e_.inv.PrePaid = uint8_t(std::atoi(payType_.c_str()));
    setBackchargeAccount(e_.inv, bc_);
    // Gives the field to correct and the wizard step it is on, so the user is taken there. "Stay"
    // refuses the save without moving the focus.
    const SaveRefusal r = checkSubcontractForSave(prompts_, e_.inv, b_, batch_, sys_);
    switch (r.field) {
      case SubcontractField::Job: toStep(r.wizardStep, "?APIB:JobID"); return false;
      case SubcontractField::InvoiceNo: toStep(r.wizardStep, "?APIB:InvoiceNo"); return false;
      case SubcontractField::CostCode: toStep(r.wizardStep, "?APIB:CostCode"); return false;
      case SubcontractField::Subcontractor: toStep(r.wizardStep, "?APIB:VendorID"); return false;
      case SubcontractField::ThisInvoice: toStep(r.wizardStep, "?ThisInvoiceAmount"); return false;
      case SubcontractField::PayType: toStep(r.wizardStep, "?APIB:PrePaid"); return false;
      case SubcontractField::Stay: return false;
      case SubcontractField::None: break;
    }
    // the budget line's subcontractor as agreed for this contract and this vendor
    std::optional<BudgetLineAssignment> assign;
    // The agreement is passed on only if the invoice still has the job, cost code and vendor it
    // was given for. A job changed after the answer leaves it out, and no other budget line gets
    // the vendor by mistake.
    if (assign_ && assign_->vendorId == e_.inv.VendorID && assign_->job == rt::clip(e_.inv.JobID.str()) &&
        assign_->costCode == rt::clip(e_.inv.CostCode.str()))
      assign = assign_;
    // Everything after this line relies on the invoice being stored. A refusal leaves the form
    // open with its entries and the agreed assignment in place.
    if (!storeSubcontractEntry(prompts_, e_, sys_, assign)) return false;
    assign_.reset();
    saveConfirmed_ = true;
    // Files are handled only after the store succeeded, so a refused invoice leaves none behind.
    // The list is then loaded again from what was applied.
    if (!e_.attach.empty() || !e_.detach.empty()) {
      applyAttachments(e_, localVendorName_, attachmentFolder(sys_), attachmentCaptionSetting());
      atts_->reload();
    }
    auto& m = InvoiceMOD();
    APVendorRecord v;
    // Remembered only for a vendor without a pay type of its own. If the vendor's default is 2,
    // the card came from the vendor and should not be proposed for the next one.
    if (request == ui::InsertRecord && m.RepeatPayType && readVendor(e_.inv.VendorID, v) && v.DefaultPayType == 0)
      m.LastPayType = e_.inv.PrePaid;
    m.LastInvoiceDate = e_.inv.InvoiceDate;
    // Hands the stored row to the caller through the global record.
    APIB = e_.inv;
    furniture().RememberSaved();
    return true;
  }

  // The controls and both lists refer to this object; assign into it for a new invoice, as prime
  // does, and do not put another object in its place.
  TradeEntry e_;
  SubcontractBilling b_;
  BackchargeTarget bc_;
  // The vendor to be written to a budget line, set by vendorTyped and used up by a successful
  // save. Empty means the line keeps its subcontractor.
  std::optional<BudgetLineAssignment> assign_;
  SystemsRecord sys_;
  APBatchRecord batch_;
  WindowPrompts prompts_;
  std::string enteredVendor_, localVendorName_, payType_, jobName_, costCodeDesc_, changeOrderDesc_, accountDesc_;
  // True from a successful save until the next invoice is started. While it is set, loadFigures
  // does nothing and warnInsurance adds to the rate instead of starting from 0.
  bool saveConfirmed_ = false;
  uint8_t wizard_ = 0;
  int step_ = 1;
  std::unique_ptr<VendorInsurance> insurance_;
  std::unique_ptr<HeldAttachments> atts_;
  std::unique_ptr<HeldNotes> notes_;
};

}  // namespace

void UpdateAPSubInvoice() {
  // The form takes the request into its own member at once, because the lists it opens set the
  // global request and response for themselves. The response is written after Run for the same
  // reason.
  SubcontractForm form(GlobalRequest);
  form.Run();
  GlobalResponse = form.response;
}

}  // namespace twkap
