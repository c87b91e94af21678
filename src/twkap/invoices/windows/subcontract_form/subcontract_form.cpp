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
#include "twkap/invoices/windows/subcontract_form/subcontract_form.h"

namespace twkap::subcontract_form {

// Builds the subcontract invoice window from parts, loads or primes the entry behind it, and takes
// it through to storage. Init() fills the held entry and the values derived from it before the
// window is shown; after that the parts, the wizard and the focus defaults all work on that same
// entry. OK and the instant check both store through save(), which accepts the controls, checks
// the invoice and sends the user to the field at fault. After a good save, ok() either closes the
// form or primes it for the next invoice.
SubcontractForm::SubcontractForm(int req) : InvoiceFrame("Subcontract Invoice Entry", "UpdateAPSubInvoice", req, "APSubInvEntryWizard") {
  attachmentsTab_ = kAttachmentsTab;
  // The order of these add() calls matters, because build() below picks parts by index. These six
  // are 0 to 5, attachments 6, notes 7 and totals 8, so build(2, 8) puts parts 2 to 7 on the
  // sheet. A part added in the middle means changing those ranges.
  for (auto make : {makeContractPart, makeHeaderPart, makeBillingPart, makeBackchargePart, makeDiscountPart, makeInsurancePart})
    add(make(*this));
  add(makeHeldAttachmentsPart(*this, "?AttachmentsTab", "&Attachments",
                              HeldAttachments::Controls{"?ImageList", "?AttachmentsTab", "?Image", "?ATTACHMENTCLICKREGION", "?Sheet",
                                                        "?INSERTIMAGE", "?DELETEIMAGE", "?OPENIMAGE"}));
  add(makeHeldNotesPart(
      *this, "?NotesTab", "&Notes",
      HeldNotes::Controls{"?NoteList", "?NotesTab", "?SENDTO:NOTE", "?INSERT:NOTE", "?CHANGE:NOTE", "?DELETE:NOTE", "?TAG:NOTE",
                          "?TAGALL:NOTE", "?UNTAGALL:NOTE", "?PRINT:NOTE", "Heading", 38, 255},
      [this] {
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
      },
      [this] {
        // The heading is put together when it is asked for, so it names the invoice and vendor now
        // in the form, even after prime() has started another one.
        return "Notes for Invoice " + rt::clip(e_.inv.InvoiceNo.str()) + " from Vendor (" + std::to_string(e_.inv.VendorID) + ") " +
               localVendorName_;
      },
      "?TAG:NOTE", 1));
  add(makeTotalsPart(*this));
  // the contract and header groups side by side; the tabs beside the totals
  win.row();
  build(0, 2);
  win.end();
  win.row();
  win.sheet("?Sheet");
  build(2, 8);
  win.end();

  build(8, 9);
  win.end();

  win.row();
  win.check("?APIB:OneCheck", "During Check Printing, Print a Separate Check for This Invoice", ui::use(e_.inv.OneCheck, "@n1"));
  win.end();
  invoiceButtonRow(*this, wizard_, true, "&Cancel");

  lists();
  connect();
  wire();
}

ui::Level SubcontractForm::Init() {
  // A failed open ends Init() here, before any field is described or shown.
  if (!openInvoice(loadSubcontractEntry)) return ui::Level::Notify;
  const bool insert = request == ui::InsertRecord;
  if (insert) {
    prime();
  } else {
    APVendorRecord v;
    if (readVendor(e_.inv.VendorID, v)) {
      localVendorName_ = rt::clip(v.VendorName.str());
      rememberVendor(v.VendorID, localVendorName_);
    }
    enteredVendor_ = e_.inv.VendorID ? std::to_string(e_.inv.VendorID) : "";
    // The stored back-charge account is split into the pieces the user edits, by the job and cost
    // code lengths. save() puts them back together with setBackchargeAccount().
    bc_ = splitBackchargeAccount(e_.inv, JobIDLen, CostCodeLen);
    openingFigures(b_, e_.inv);
  }
  describe();
  // payType_ is the text behind the pay type control, and save() writes it back over PrePaid. It
  // must follow the record whenever another invoice is loaded, or the old choice would be stored.
  payType_ = std::to_string(e_.inv.PrePaid);
  win.title(std::string(insert ? "Adding a Subcontract Invoice" : request == ui::ChangeRecord ? "Changing a Subcontract Invoice"
                                                                                               : "View Record") +
            " in Batch (" + std::to_string(batch_.BatchID) + ") " + rt::clip(batch_.Description.str()));
  showProofReference();
  ReportFilter = "Invoice Entry";
  const ui::Level l = InvoiceFrame::Init();
  // These are the same nine fields that connect() pairs with a lookup button. A new F2 field needs
  // an entry in both places.
  for (const char* f : {"?APIB:JobID", "?APIB:CostCode", "?APIB:ChangeOrder", "?APIB:VendorID", "?APIB:CheckingAccount",
                        "?APIB:CheckNo", "?BackChargeAccount", "?BackChargeJob", "?BackChargeCostCode"})
    win[f].alert(ui::F2Key);
  win.alert(ui::F10Key);
  win["?APIB:BackChargeAccountType"].alert(kKeypad9).alert(kKeypad6);
  // With change orders switched off, the row still shows for an invoice that already carries one.
  win["?ChangeOrderRow"].hide(!sys_.UseChangeOrders && !e_.inv.ChangeOrderID);
  showPayFields();
  showBackchargeFields();
  showChangeOrderRows();
  win["?APIB:Discount:2"].hide(isZero(e_.inv.Discount.value()));
  loadVendorChoices();
  reloadInsurance();
  derive();
  Reset(false);
  wizard_ = wizardSetting("APSubInvEntryWizard");
  step_ = 1;
  setWizardMode();
  win.displayAll();
  return l;
}

// F10 is OK.
ui::Level SubcontractForm::TakeWindowEvent() {
  // F10 presses the button rather than calling ok(), so it takes the same route as a click.
  if (event() == ui::Event::AlertKey && keyCode() == ui::F10Key) {
    press("?OK");
    return ui::Level::Notify;
  }
  return InvoiceFrame::TakeWindowEvent();
}

// A field gets the focus: the defaults it proposes.
ui::Level SubcontractForm::TakeSelected() {
  APInvBRecord& i = e_.inv;
  if (request != ui::ViewRecord) {
    if (field("?APIB:CostCode")) {
      // A cost code is looked up within its job, so an empty job sends the focus back there first.
      if (rt::clip(i.JobID.str()).empty()) select("?APIB:JobID");
      JobField = i.JobID.str();
      ReportFilter = "UpdateAPSubInv";
    } else if (field("?APIB:InvoiceDate")) {
      if (i.InvoiceDate <= 0) i.InvoiceDate = rt::today();
      // The discount expiry is worked out anew each time this field gets the focus, not just when
      // it is blank, so it follows a changed vendor.
      if (APVendorRecord v; readVendor(i.VendorID, v)) setDiscountExpiry(i, v);
      win.displayAll();
    } else if (field("?APIB:DueDate")) {
      // Unlike the expiry, a due date already set is kept, and the vendor is not even read then.
      if (APVendorRecord v; i.DueDate <= 0 && readVendor(i.VendorID, v)) setDueDate(i, v);
      win.displayAll();
    } else if (field("?APIB:PaidDate")) {
      // Today is proposed only if the date is still unset; applyPayDefaults() usually got there
      // first with the invoice date.
      if (i.PaidDate <= 0) i.PaidDate = rt::today();
      win.displayAll();
    } else if (field("?APIB:CheckingAccount")) {
      if (rt::clip(i.CheckingAccount.str()).empty()) i.CheckingAccount = sys_.DefaultCheckingAccount;
      win.displayAll();
    } else if (field("?BackChargeCostCode")) {
      if (rt::clip(bc_.job).empty()) select("?BackChargeJob");
    }
  }
  return InvoiceFrame::TakeSelected();
}

// The captions of the tabs that hold something are bold.
void SubcontractForm::Reset(bool force) {
  // Skipped while every control is being accepted again, the base class reset included.
  if (acceptingAll()) return;
  InvoiceFrame::Reset(force);
  const APInvBRecord& i = e_.inv;
  win["?BackchargeTab"].weight(!isZero(i.BackCharged.value()) || !isZero(i.WCSurchargeAmount.value()) ? 700 : 400);
  win["?DiscountTab"].weight(!isZero(i.Discount.value()) ? 700 : 400);
  win["?InsuranceTab"].weight(insurance_->surcharged() ? 700 : 400);
  win["?AttachmentsTab"].weight(atts_ && !atts_->empty() ? 700 : 400);
  win["?NotesTab"].weight(e_.notes.empty() ? 400 : 700);
}

ui::Level SubcontractForm::Kill() {
  // prime() offers LastSubJobID to each new invoice. Clearing it here keeps the job from carrying
  // over to the next time the form is opened.
  InvoiceMOD().LastSubJobID = "";
  TagQue2.free();
  return InvoiceFrame::Kill();
}

void SubcontractForm::reloadInsurance() { insurance_->reload(e_.inv.VendorID); }

// ---- the controls' actions -----------------------------------------------------------------------
void SubcontractForm::connect() {
  cancelButton("?Cancel");
  onAccepted("?OK", [this] { ok(); });
  onAccepted("?Help", [this] { furniture().help().Show(); });
  onAccepted("?ENTRYWIZARD", [this] { setWizardMode(); });
  wireWizardSteps(*this, step_, kLastStep, [this] { showWizardStep(); });
  // F2 presses the field's lookup
  const std::pair<const char*, const char*> lookups[] = {
      {"?APIB:JobID", "?CALLLOOKUP:JOB"},       {"?APIB:CostCode", "?CALLLOOKUP:COST"},
      {"?APIB:ChangeOrder", "?CALLLOOKUP:CO"},  {"?APIB:VendorID", "?CALLLOOKUP:VENDOR"},
      {"?APIB:CheckingAccount", "?CALLLOOKUP:CHECKING"}, {"?APIB:CheckNo", "?CALLLOOKUP:CHECKNO"},
      {"?BackChargeAccount", "?CALLLOOKUP:BCACCOUNT"}, {"?BackChargeJob", "?CALLLOOKUP:BCJOB"},
      {"?BackChargeCostCode", "?CALLLOOKUP:BCCOST"},
  };
  // The key reaches these handlers for the fields alerted in Init(). Pressing the button keeps one
  // lookup path for both mouse and keyboard.
  for (auto [f, b] : lookups) onKey(f, ui::F2Key, [this, b = std::string(b)] { press(b); });
}

// ---- a new invoice -------------------------------------------------------------------------------
void SubcontractForm::prime() {
  auto& m = InvoiceMOD();
  // A whole new entry is assigned, so the notes and the files to attach or detach of the previous
  // invoice go with it.
  e_ = TradeEntry();
  e_.inv = primeSubcontractInvoice(batch_, m.LastSubJobID.str(), m.LastPayType, m.LastInvoiceDate);
  b_ = SubcontractBilling();
  bc_ = BackchargeTarget();
  // A budget line assignment agreed for the previous invoice must not reach this one.
  assign_.reset();
  enteredVendor_.clear();
  localVendorName_.clear();
  accountDesc_.clear();
  if (notes_) notes_->clearTags();
  // Runs after the record is primed, because a carried-over pay type needs its account, and the
  // paid date is taken from the new invoice date.
  if (e_.inv.PrePaid) applyPayDefaults();
}

// Refreshes the descriptions shown beside the codes. A code that is not found gives an empty text,
// and long ones are cut to 35 characters for the cost code and 30 for the change order.
void SubcontractForm::describe() {
  jobName_ = jobName(e_.inv.JobID.str());
  const auto line = budgetLine(e_.inv.JobID.str(), e_.inv.CostCode.str());
  costCodeDesc_ = line ? rt::clip(line->Description.str()).substr(0, 35) : "";
  const ChangeOrderInfo co = changeOrderInfo(e_.inv.ChangeOrderID);
  changeOrderDesc_ = co.found ? co.description.substr(0, 30) : "";
  accountDesc_ = e_.inv.PrePaid ? ledgerAccountName(rt::clip(e_.inv.CheckingAccount.str())).value_or("") : "";
}

// ---- wizard ------------------------------------------------------------------------------------------
void SubcontractForm::setWizardMode() {
  // With the wizard on, showWizardStep() decides what is enabled. With it off, everything is
  // enabled and the bold captions go back to normal; lockForView() has to come last, since this
  // enabling would otherwise open a viewed invoice for changes.
  const bool on = wizard_ != 0;
  showWizardButtons(*this, on);
  for (const char* m : {"?RequiredJob", "?RequiredCostCode", "?RequiredVendor", "?RequiredInvoiceDate"}) win[m].hide(!on);
  if (on) return showWizardStep();
  for (const char* g : {"?OK", "?VendorGroup", "?HeaderGroup", "?Sheet", "?TotalsGroup"}) win[g].enable();
  for (const char* g : {"?VendorGroup", "?HeaderGroup", "?TotalsGroup"}) win[g].weight(400);
  lockForView();
}

// A viewed invoice is shown, not changed: its lists still browse.
void SubcontractForm::lockForView() {
  if (request != ui::ViewRecord) return;
  // Tagging, printing and sending notes and opening an attachment are left out of this list, so
  // they are not disabled for a viewed invoice.
  for (const char* g : {"?VendorGroup", "?HeaderGroup", "?BillingTab", "?BackchargeTab", "?DiscountTab", "?OK",
                        "?INSERTIMAGE", "?DELETEIMAGE", "?INSERT:NOTE", "?CHANGE:NOTE", "?DELETE:NOTE"})
    win[g].disable();
  win["?OK"].hide();
}

// Shows the area of step_ and puts the focus on its first field. The view lock is applied again
// afterwards because the calls before it may enable areas.
void SubcontractForm::showWizardStep() {
  showWizardAreas(*this, {"?VendorGroup", "?HeaderGroup", "?Sheet", "?TotalsGroup"}, step_, "?Sheet");
  enableWizardButtons(*this, step_, kLastStep, request != ui::ViewRecord);
  select(step_ == 1 ? "?APIB:JobID" : step_ == 2 ? "?APIB:InvoiceNo" : step_ == 3 ? "?Sheet" : "?GrossAmount");
  lockForView();
}

// Takes the user to a field that needs attention. Step 0, or the wizard being off, leaves the
// wizard where it is and just moves the focus.
void SubcontractForm::toStep(int step, const char* field) {
  if (wizard_ && step) {
    step_ = step;
    showWizardStep();
  }
  // Step 3 is the tab sheet, and its billing tab is brought forward with or without the wizard; a
  // caller wanting another tab must choose it afterwards.
  if (step == 3) win["?Sheet"].choose(kBillingTab);
  select(field);
}

// ---- OK ----------------------------------------------------------------------------------------------
void SubcontractForm::ok() {
  // A viewed invoice closes as cancelled and never reaches save().
  if (request == ui::ViewRecord) {
    close(ui::RequestCancelled);
    return;
  }
  if (!save()) return;
  // An invoice already stored by the instant check has become a change request, so OK closes the
  // form for it instead of going on.
  if (request == ui::InsertRecord && batch_.Reinsert) {   // a batch insert goes on with the next invoice
    sayInvoiceSaved(*this, e_.inv, localVendorName_);
    prime();
    // The confirmation belonged to the invoice just stored; the new one has not been saved yet.
    saveConfirmed_ = false;
    payType_ = std::to_string(e_.inv.PrePaid);
    // prime() replaced the held entry, so every text, hidden field and figure derived from the old
    // one is rebuilt from here on.
    describe();
    showPayFields();
    showBackchargeFields();
    showChangeOrderRows();
    derive();
    reloadInsurance();
    showProofReference();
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
bool SubcontractForm::save(bool askInvoiceNumber) {
  // Accepting the controls comes first, so that the checks below see what is on the screen,
  // including a field the user has not left yet.
  if (!acceptAll()) return false;
  e_.inv.PrePaid = uint8_t(std::atoi(payType_.c_str()));
  // The pay type and the back-charge account live outside the record while they are edited. Both
  // are put into it before the checks, which read the record.
  setBackchargeAccount(e_.inv, bc_);
  const SaveRefusal r = checkSubcontractForSave(prompts_, e_.inv, b_, batch_, sys_, askInvoiceNumber);
  // Each refusal names the field at fault and its wizard step. Stay refuses without moving the
  // focus, and None lets the save go on.
  switch (r.field) {
    case SubcontractField::Job: toStep(r.wizardStep, "?APIB:JobID"); return false;
    case SubcontractField::InvoiceNo: toStep(r.wizardStep, "?APIB:InvoiceNo"); return false;
    case SubcontractField::CostCode: toStep(r.wizardStep, "?APIB:CostCode"); return false;
    case SubcontractField::Subcontractor: toStep(r.wizardStep, "?APIB:VendorID"); return false;
    case SubcontractField::ThisInvoice: toStep(r.wizardStep, "?ThisInvoiceAmount"); return false;
    case SubcontractField::Retention: toStep(r.wizardStep, "?APIB:Retention"); return false;
    case SubcontractField::Backcharge:
      toStep(r.wizardStep, "?Sheet");
      // Chosen after toStep(), which brings the billing tab forward when the step is 3.
      win["?Sheet"].choose(kBackchargeTab);
      select(rt::clip(e_.inv.BackChargeAccountType.str()) == "Job" ? "?BackChargeCostCode" : "?BackChargeAccount");
      return false;
    case SubcontractField::PayType: toStep(r.wizardStep, "?APIB:PrePaid"); return false;
    case SubcontractField::Stay: return false;
    case SubcontractField::None: break;
  }
  // the budget line's subcontractor as agreed for this contract and this vendor
  std::optional<BudgetLineAssignment> assign;
  // The user may have changed the contract since agreeing, so vendor, job and cost code must all
  // still match. Agreed for vendor 12 and then switched to vendor 15, the assignment is left out
  // of the store.
  if (assign_ && assign_->vendorId == e_.inv.VendorID && assign_->job == rt::clip(e_.inv.JobID.str()) &&
      assign_->costCode == rt::clip(e_.inv.CostCode.str()))
    assign = assign_;
  if (!storeSubcontractEntry(prompts_, e_, sys_, assign)) return false;
  // Reached only once the store has succeeded; after a failed one the agreed assignment is still
  // there for the next try.
  assign_.reset();
  saveConfirmed_ = true;
  // Attachments are applied after the invoice is stored, so a refused save leaves them pending in
  // the entry.
  if (!e_.attach.empty() || !e_.detach.empty()) {
    applyAttachments(e_, localVendorName_, attachmentFolder(sys_), attachmentCaptionSetting());
    atts_->reload();
  }
  auto& m = InvoiceMOD();
  APVendorRecord v;
  // The pay type is remembered for the next new invoice only when repeating is on and the vendor
  // has no default pay type of its own. A vendor's default says nothing about what the user would
  // pick for others.
  if (request == ui::InsertRecord && m.RepeatPayType && readVendor(e_.inv.VendorID, v) && v.DefaultPayType == 0)
    m.LastPayType = e_.inv.PrePaid;
  m.LastInvoiceDate = e_.inv.InvoiceDate;
  // The shared invoice record takes on the stored invoice, so code reading it after the form sees
  // the saved values.
  APIB = e_.inv;
  furniture().RememberSaved();
  return true;
}

}  // namespace twkap::subcontract_form

namespace twkap {

// The request comes in through GlobalRequest and the outcome goes back through GlobalResponse, so
// the caller must set the one before the call and read the other after it.
void UpdateAPSubInvoice() {
  subcontract_form::SubcontractForm form(GlobalRequest);
  form.Run();
  GlobalResponse = form.response;
}

}  // namespace twkap
