// "Retention Payment Invoice Entry": a subcontractor bills the retention held on its posted
// invoices of one contract; the release lines spread the amount over those invoices.  The frame:
// the parts laid out and wired, the invoice opened, the wizard and the save.
#include "twkap/windows/exports.h"
#include "twkap/invoices/windows/retention_form/retention_form.h"
#include "twkap/shared/company_settings.h"

namespace twkap::retention_form {

RetentionForm::RetentionForm(int req) : ModuleWindow("Retention Payment Invoice Entry", "UpdateAPRetInvoice") {
  request = req;
  for (auto make : {makeContractPart, makeHeaderPart, makePaymentPart, makeReconcilePart, makeBackchargePart, makeDiscountPart,
                    makeInsurancePart, makeAttachmentsPart, makeNotesPart, makeTotalsPart})
    parts_.push_back(make(*this));
  // the vendor group and the header side by side, the tabs under them, the totals at the foot
  const std::size_t firstTab = 2, totals = parts_.size() - 1;
  win.row();
  for (std::size_t n = 0; n < firstTab; ++n) parts_[n]->Build();
  win.end();
  win.sheet("?Sheet");
  for (std::size_t n = firstTab; n < totals; ++n) parts_[n]->Build();
  win.end();
  parts_[totals]->Build();
  inv::invoiceButtonRow(*this, wizard_, true, "&Cancel");
  each([](RetentionPart& p) { p.Lists(); });
  each([](RetentionPart& p) { p.Wire(); });
  onAccepted("?ENTRYWIZARD", [this] {
    if (!acceptingAll()) setWizardMode();
  });
  inv::wireWizardSteps(*this, step_, kLastStep, [this] { showWizardStep(); });
  cancelButton("?Cancel");
  onAccepted("?OK", [this] { ok(); });
}

RetentionForm::~RetentionForm() = default;

ui::Level RetentionForm::Init() {
  sys_ = readCompanySettings();
  if (request == ui::InsertRecord) {
    if (!prime()) return ui::Level::Notify;
    readNamed(inv::retentionNamed(inv_), named_);   // its batch (and job) as the form shows them
  } else {
    if (!inv::loadRetentionInvoice(APIB.InvoiceID, inv_, read_, &named_)) {
      ui::message("The invoice is no longer in the batch.", "Invoice Not Found", ui::Icon::Exclamation);
      return ui::Level::Notify;
    }
    opening_ = inv::storedReleaseLines(inv_.InvoiceID);
    lines_ = opening_;
    amount_ = inv::releasedAmount(inv_);
  }
  win.title(std::string(request == ui::InsertRecord   ? "Adding a Retention Payment Invoice"
                        : request == ui::ChangeRecord ? "Changing a Retention Payment Invoice"
                                                      : "View Record") +
            " in Batch (" + std::to_string(APB.BatchID) + ") " + rt::clip(APB.Description.str()));
  if (request == ui::ViewRecord)
    for (const auto& c : win.controls())
      if (c->equate() != "?Cancel" && c->equate() != "?Help" && c->equate() != "?Sheet" && c->kind() != ui::Kind::Tab) c->disable();
  const ui::Level l = ModuleWindow::Init();
  if (l != ui::Level::Benign) return l;
  Open();
  win.alert(ui::F10Key);   // F10 is OK
  inv::showProofReference(*this, "?HeaderGroup", inv_.InvoiceID);
  each([](RetentionPart& p) { p.Opened(); });
  each([](RetentionPart& p) { p.Derive(); });
  describe();
  retained_ = inv::sumRemaining(lines_.empty() && !inv_.JobID.str().empty() ? inv::buildReleaseLines(contract(), opening_) : lines_);
  refresh();
  select("?APIB:JOBID");
  wizard_ = inv::wizardSetting("APRetInvEntryWizard");
  setWizardMode();
  if (request == ui::ChangeRecord) inv::showVendorNotes(inv_.VendorID);
  return l;
}

// A new invoice: numbered, of the batch, on the last invoice date (today when none) and the job of
// the invoice saved before it; paid by hand check when the batch remembers that pay type.
bool RetentionForm::prime() {
  const uint32_t id = inv::newInvoiceId();
  if (!id) {
    prompts_.tell("Error Incrementing APInvB", "");
    return false;
  }
  inv_ = APInvBRecord();
  read_ = {};
  inv_.InvoiceID = id;
  inv_.BatchNo = std::to_string(APB.BatchID);
  inv_.Type = "R";
  inv_.PayStatusFlag = "O";
  inv_.BackChargeAccountType = "None";
  inv_.InvoiceDate = InvoiceMOD().LastInvoiceDate > 0 ? InvoiceMOD().LastInvoiceDate : rt::today();
  inv_.JobID = InvoiceMOD().LastSubJobID;
  // the form pays at entry by hand check only: a remembered card payment starts the invoice open
  if (InvoiceMOD().LastPayType == 1) {
    inv_.PrePaid = 1;
    inv_.CheckingAccount = sys_.DefaultCheckingAccount;
    inv_.PaidDate = inv_.InvoiceDate;
  }
  opening_.clear();
  lines_.clear();
  amount_ = backcharges_ = retained_ = discountRate_ = rt::Decimal();
  numberChecked_ = false;
  return true;
}

ui::Level RetentionForm::Kill() {
  // however the form is left (Cancel, Escape, the close box, the program's close-down), the notes
  // and attachments of a new invoice never saved go with it
  if (request == ui::InsertRecord && !read_.read()) each([](RetentionPart& p) { p.Cancelled(); });
  InvoiceMOD().LastSubJobID = "";   // the next run of the form starts without a job
  inv::keepWizardSetting("APRetInvEntryWizard", wizard_ != 0);
  return ModuleWindow::Kill();
}

// Files dropped on the window are attached while the Attachments tab shows; the preview follows
// the window's size.
ui::Level RetentionForm::TakeWindowEvent() {
  if (event() == ui::Event::AlertKey && keyCode() == ui::F10Key) {
    press("?OK");
    return ui::Level::Notify;
  }
  if (event() == ui::Event::Dropped) {
    if (win["?Sheet"].choice() == kAttachmentsTab && !droppedFiles().empty() && request != ui::ViewRecord) {
      const auto files = inv::filesToAttach(droppedFiles());
      each([&](RetentionPart& p) { p.Dropped(files); });
    }
    return ui::Level::Notify;
  }
  if (event() == ui::Event::Sized) each([](RetentionPart& p) { p.Sized(); });
  return ModuleWindow::TakeWindowEvent();
}

// A field gets the focus: the cost code names its job to the cost list, an empty date is today, an
// empty due date comes from the subcontractor's terms, an empty checking account is the company's.
ui::Level RetentionForm::TakeSelected() {
  if (request != ui::ViewRecord) {
    if (field("?APIB:COSTCODE")) {
      JobField = inv_.JobID;
      ReportFilter = "UpdateAPSubInv";
    } else if (field("?APIB:INVOICEDATE") || field("?APIB:PAIDDATE")) {
      int32_t& date = field("?APIB:INVOICEDATE") ? inv_.InvoiceDate : inv_.PaidDate;
      if (date <= 0) date = rt::today();
      win.displayAll();
    } else if (field("?APIB:DUEDATE")) {
      if (APVendorRecord v; inv_.DueDate <= 0 && inv::readVendor(inv_.VendorID, v)) inv_.DueDate = inv::retentionDueDate(v, inv_.InvoiceDate);
      win.displayAll();
    } else if (field("?APIB:CHECKINGACCOUNT")) {
      if (rt::clip(inv_.CheckingAccount.str()).empty()) inv_.CheckingAccount = sys_.DefaultCheckingAccount;
      win.displayAll();
    }
    each([](RetentionPart& p) { p.Selected(); });
  }
  return ModuleWindow::TakeSelected();
}

ui::Level RetentionForm::TakeNewSelection() {
  const ui::Level l = ModuleWindow::TakeNewSelection();
  if (field("?Sheet")) win.acceptDrops(win["?Sheet"].choice() == kAttachmentsTab);
  return l;
}

inv::Contract RetentionForm::contract() const { return {inv_.JobID.str(), inv_.CostCode.str(), inv_.ChangeOrderID, inv_.VendorID}; }

void RetentionForm::describe() {
  each([](RetentionPart& p) { p.Describe(); });
}

void RetentionForm::rebuild() {
  lines_ = inv::buildReleaseLines(contract(), opening_);
  retained_ = inv::sumRemaining(lines_);
  amount_ = retained_;
  refresh();
}

void RetentionForm::refresh() {
  each([](RetentionPart& p) { p.Refresh(); });
  totals();
}

void RetentionForm::totals() {
  inv::approveRelease(inv_, amount_);
  backcharges_ = inv::retentionBackcharges(inv_);
  if (discountRate_ != rt::Decimal()) inv_.Discount = inv::discountFromRate(inv_, discountRate_);
  each([](RetentionPart& p) { p.Totals(); });
}

std::string RetentionForm::vendorNameOnly() const {
  APVendorRecord v;
  return inv::readVendor(inv_.VendorID, v) ? v.VendorName.str() : std::string();
}

void RetentionForm::ok() {
  if (request == ui::ViewRecord) {
    close(ui::RequestCancelled);
    return;
  }
  totals();
  switch (inv::checkRetentionForSave(prompts_, inv_, amount_, inv::sumReleased(lines_))) {
    case inv::RetentionField::List: select("?LIST"); return;
    case inv::RetentionField::Job: select("?APIB:JOBID"); return;
    case inv::RetentionField::CostCode: select("?APIB:COSTCODE"); return;
    case inv::RetentionField::InvoiceNo: select("?APIB:INVOICENO"); return;
    case inv::RetentionField::PrePaid: select("?APIB:PREPAID"); return;
    case inv::RetentionField::Amount: return;
    case inv::RetentionField::Backcharge:
      win["?Sheet"].choose(kBackchargesTab);
      select(rt::clip(inv_.BackChargeAccountType.str()) == "Job" ? "?BACKCHARGECOSTCODE" : "?BACKCHARGEACCOUNT");
      return;
    case inv::RetentionField::None: break;
  }
  numberChecked_ = true;   // not asked again while this record stays open
  if (!acceptAll()) return;
  if (request == ui::InsertRecord && InvoiceMOD().RepeatPayType) InvoiceMOD().LastPayType = inv_.PrePaid;
  if (bool heldChanged = false; !inv::saveRetentionInvoice(prompts_, inv_, request == ui::InsertRecord, opening_, lines_, &heldChanged, &read_, &named_)) {
    // paid or released at another station meanwhile: the list shows what the invoices hold now
    if (heldChanged) {
      rebuild();
      win.displayAll();
      select("?LIST");
    }
    return;
  }
  APIB = inv_;
  if (request == ui::InsertRecord && APB.Reinsert) {   // a batch insert goes on with the next invoice
    inv::sayInvoiceSaved(*this, inv_, vendorNameOnly());
    if (!prime()) return close(ui::RequestCompleted);
    inv::showProofReference(*this, "?HeaderGroup", inv_.InvoiceID);
    each([](RetentionPart& p) { p.Derive(); });
    describe();
    refresh();
    if (wizard_) {
      step_ = 1;
      showWizardStep();
    }
    win.displayAll();
    select("?APIB:JOBID");
    return;
  }
  close(ui::RequestCompleted);
}

const std::vector<const char*>& RetentionForm::wizardArea(int step) {
  static const std::vector<std::vector<const char*>> areas = {
      {"?APIB:JOBID", "?CALLJOBLOOKUP", "?APIB:COSTCODE", "?APIB:CHANGEORDER", "?CALLLOOKUP:CHANGEORDER", "?VENDORINFO", "?REMITTOADDRESS", "?ENVELOPE"},
      {"?APIB:PURCHASEORDERID", "?APIB:INVOICENO", "?APIB:INVOICEDATE", "?POPCALENDAR", "?APIB:DUEDATE", "?POPCALENDAR:2", "?POPCALENDAR:3", "?APIB:HOLDPAYMENT", "?APIB:HOLDREASON", "?APIB:DESCRIPTION",
       "?APIB:PREPAID", "?APIB:CHECKNO", "?CALLLOOKUP:CHECKNO", "?APIB:CHECKINGACCOUNT", "?CALLLOOKUP", "?APIB:PAIDDATE"},
      {"?THISINVOICEAMOUNT", "?APIB:BACKCHARGED", "?APIB:WCSURCHARGEAMOUNT", "?APIB:BACKCHARGEACCOUNTTYPE", "?BACKCHARGEACCOUNT", "?CALLLOOKUP:2",
       "?BACKCHARGEJOB", "?CALLLOOKUP:3", "?BACKCHARGECOSTCODE", "?CALLLOOKUP:4", "?LIST",
       "?RECONCILE", "?APPORTIONPERCENT", "?APPORTIONDATE", "?APIB:NONDISCOUNTABLE", "?DISCOUNTRATE", "?APIB:DISCOUNT",
       "?APIB:DISCOUNTEXPIRES"},
      {"?ApprovedAmount", "?APIB:DISCOUNT:2"}};
  return areas[size_t(step - 1)];
}

void RetentionForm::setWizardMode() {
  const bool on = wizard_ != 0;
  inv::showWizardButtons(*this, on);
  if (on) {
    step_ = 1;
    return showWizardStep();
  }
  win["?OK"].enable();
  if (request != ui::ViewRecord)
    for (int n = 1; n <= kLastStep; ++n)
      for (const char* c : wizardArea(n)) win[c].enable();
  for (const char* g : {"?VendorGroup", "?HeaderGroup", "?TotalsGroup"}) win[g].weight(400);
}

void RetentionForm::showWizardStep() {
  if (request != ui::ViewRecord)
    for (int n = 1; n <= kLastStep; ++n)
      for (const char* c : wizardArea(n)) win[c].disable(n != step_);
  inv::enableWizardButtons(*this, step_, kLastStep, true);
  // the step's group is drawn bold (the sheet's captions keep their own weights)
  const std::pair<const char*, int> groups[] = {{"?VendorGroup", 1}, {"?HeaderGroup", 2}, {"?TotalsGroup", 4}};
  for (const auto& [g, n] : groups) win[g].weight(n == step_ ? 700 : 400);
  if (step_ == 3) win["?Sheet"].choose(1);
  select(step_ == 1 ? "?APIB:JOBID" : step_ == 2 ? "?APIB:INVOICENO" : step_ == 3 ? "?THISINVOICEAMOUNT" : "?OK");
}

}  // namespace twkap::retention_form

namespace twkap {

void UpdateAPRetInvoice() {
  const int req = takeRequest();
  retention_form::RetentionForm f(req);
  giveResponse(f.Run());
}

TWKAP_EXPORT("", 0, "Retention Payment Invoice", UpdateAPRetInvoice);

}  // namespace twkap
