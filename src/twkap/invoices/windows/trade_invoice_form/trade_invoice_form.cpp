// "Trade Invoice Entry": the form over one trade invoice of a batch. The invoice and its lines are
// held in the form while the user works; nothing reaches the batch files until OK stores them all
// in one unit of work, so Cancel leaves the batch exactly as it was.  This is the frame: the parts
// are laid out and called here, and what belongs to the whole invoice is done here.
#include "twkap/invoices/windows/trade_invoice_form/trade_invoice_form.h"

#include "rt/datetime.h"
#include "twkap/invoices/batch_rules.h"
#include "twkap/invoices/invoice_module.h"
#include "twkap/invoices/subcontract_entry.h"
#include "twkap/invoices/trade_po_link.h"
#include "twkap/invoices/vendor_warnings.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/pst_rates.h"
#include "twkap/shared/tax_mode.h"

namespace twkap::trade_invoice_form {

TradeInvoiceForm::TradeInvoiceForm(int req) : InvoiceFrame("Trade Invoice Entry", "UpdateAPInv", req, "APTradeInvEntryWizard") {
  attachmentsTab_ = kAttachmentsTab;
  add(makeVendorPart(*this));
  add(makeHeaderPart(*this));
  add(makePurchaseOrderPart(*this));
  add(makeLinesPart(*this));
  add(makeDiscountsPart(*this));
  add(makeHeldAttachmentsPart(*this, "?ATTACHMENTSTAB", "Attachments",
                              HeldAttachments::Controls{"?ImageList", "?ATTACHMENTSTAB", "?IMAGE", "?ATTACHMENTCLICKREGION", "?Sheet",
                                                        "?INSERTIMAGE", "?DELETEIMAGE", "?OPENIMAGE", "Description"}));
  add(makeHeldNotesPart(
      *this, "?NOTESTAB", "Notes",
      HeldNotes::Controls{"?NoteList", "?NOTESTAB", "?SENDTO:3", "?INSERT:NOTE", "?CHANGE:NOTE", "?DELETE:NOTE", "?DASTAG", "?DASTAGALL",
                          "?DASUNTAGALL", "?PRINTNOTES", "Heading", 40, 255},
      [this] {
        win.buttons();
        win.button("?DASTAG", "&Tag");
        win.button("?DASTAGALL", "Tag &all");
        win.button("?DASUNTAGALL", "&Untag all");
        win.button("?PRINTNOTES", "Print");
        win.button("?SENDTO:3", "Send List Contents To...");
        win.button("?INSERT:NOTE", "&Add");
        win.button("?CHANGE:NOTE", "&Change");
        win.button("?DELETE:NOTE", "&Delete");
        win.end();
      },
      [this] { return notesHeading(); }, "?DASTAG", 1));
  add(makeTotalsPart(*this));

  // the vendor and header groups side by side; the tabs beside the totals
  win.row();
  build(0, 2);
  win.end();
  win.row();
  win.sheet("?Sheet");
  build(2, 7);
  win.end();
  build(7, 8);
  win.end();
  win.check("?APIB:OneCheck", "Print Separate Check for This Invoice", ui::use(e_.inv.OneCheck, "@n1"));
  win.check("?APIB:LineItemCheckStub", "Print Line Item Detail on Check Stub", ui::use(e_.inv.LineItemCheckStub, "@n1"));
  invoiceButtonRow(*this, wizard_, true, "Cancel");

  lists();
  cancelButton("?Cancel");
  wire();
  onAccepted("?ENTRYWIZARD", [this] {
    if (!acceptingAll()) setWizardMode();
  });
  wireWizardSteps(*this, step_, kLastStep, [this] { showWizardStep(); });
  // F10 is OK
  onKey("", ui::F10Key, [this] { press("?OK"); });
  onAccepted("?Help", [this] { furniture().help().Show(); });
  onAccepted("?OK", [this] { ok(); });
}

ui::Level TradeInvoiceForm::Init() {
  if (!openInvoice(loadTradeEntry)) return ui::Level::Notify;
  const bool insert = request == ui::InsertRecord;
  if (insert) {
    prime();
  } else {
    enteredVendor_ = e_.inv.VendorID ? std::to_string(e_.inv.VendorID) : "";
    APVendorRecord v;
    if (readVendor(e_.inv.VendorID, v)) vendorLines(v, false, shownVendor_);
    hooks.showVendorName();
    discountRate_ = discountRateOf(e_.inv);
  }
  savedDescription_ = e_.inv.Description.str();
  if (!insert) InvoiceMOD().ReconcilePO = e_.inv.POID ? 1 : 0;
  if (e_.inv.POID)
    if (auto po = findPO(e_.inv.POID)) {
      e_.po = loadPOLink(*po, e_.inv.InvoiceID);
      // the reconciliation rows keep each line's tax and total, not its share of the shipping or
      // PST: those are spread again over the lines billed, as they were when the invoice was saved
      if (e_.inv.Freight.value() != rt::Decimal()) spreadOverLines(e_, Spread::Shipping);
      if (canadianTaxes() && e_.inv.PSTAmount.value() != rt::Decimal()) spreadOverLines(e_, Spread::PST);
    }
  payType_ = std::to_string(e_.inv.PrePaid);
  jobName_ = jobName(rt::clip(e_.inv.JobID.str()));
  accountDesc_ = ledgerAccountName(rt::clip(e_.inv.CheckingAccount.str())).value_or("");
  win.title(std::string(insert                          ? "Adding a Trade Invoice"
                        : request == ui::ChangeRecord ? "Changing a Trade Invoice"
                        : request == ui::ViewRecord   ? "View Record"
                                                      : "") +
            " in Batch (" + std::to_string(batch_.BatchID) + ") " + rt::clip(batch_.Description.str()));
  showProofReference();
  open();
  if (request == ui::ViewRecord)
    for (const char* g : {"?VendorGroup", "?HeaderGroup", "?TOTALGROUP", "?AddLine", "?ChangeLine", "?DeleteLine"}) win[g].disable();
  ReportFilter = "Invoice Entry";
  const ui::Level l = ModuleWindow::Init();
  win.alert(ui::F10Key);
  opened();
  derive();
  logged_ = e_.inv;
  if (InvoiceMOD().ReconcilePO) win["?Sheet"].choose(kPOTab);
  else win["?Sheet"].choose(kLinesTab);
  wizard_ = wizardSetting("APTradeInvEntryWizard");
  step_ = InvoiceMOD().ReconcilePO ? 2 : 1;
  setWizardMode();
  return l;
}

// The vendor-name list is read (once a session) when it is first dropped down.
ui::Level TradeInvoiceForm::TakeEvent() {
  if (event() == ui::Event::DroppedDown && field("?LOCALVENDORNAME") && hooks.vendorsDropped()) return ui::Level::Notify;
  return InvoiceFrame::TakeEvent();
}

ui::Level TradeInvoiceForm::TakeWindowEvent() {
  if (event() == ui::Event::OpenWindow) hooks.openedLines();
  return InvoiceFrame::TakeWindowEvent();
}

// ---- a new invoice's defaults
void TradeInvoiceForm::prime() {
  auto& m = InvoiceMOD();
  APInvBRecord& i = e_.inv;
  i = APInvBRecord();
  i.Type = "T";
  i.PayStatusFlag = "O";
  i.BatchNo = std::to_string(batch_.BatchID);
  i.JobID = m.LastJobID;
  i.PrePaid = m.LastPayType;
  i.InvoiceDate = m.LastInvoiceDate > 0 ? m.LastInvoiceDate : rt::today();
  i.DueDate = 0;
  if (sys_.VATaxPercent.value() != rt::Decimal()) i.PSTProvince = sys_.Province;
  if (m.LastVendorID) {
    enteredVendor_ = std::to_string(m.LastVendorID);
    i.VendorID = m.LastVendorID;
    takeVendorDefaults(false);
  } else {
    enteredVendor_.clear();
    i.VendorID = 0;
  }
  if (m.RepeatPayType && m.LastPayType) i.PrePaid = m.LastPayType;
  payType_ = std::to_string(i.PrePaid);
  if (i.PrePaid) hooks.applyPayDefaults();   // a paid invoice starts with its account and paid date
}

// The vendor's defaults; asked about a vendor who prefers subcontract invoices.
void TradeInvoiceForm::takeVendorDefaults(bool interactive) {
  APVendorRecord v;
  // the vendor as taken here is the one the invoice is saved for
  if (!readNamedVendor(e_.inv.VendorID, v, e_.read)) return;
  if (v.DefaultInvoiceType == 2 && interactive &&
      ui::message("The preferred invoice type for this vendor is a Subcontract Invoice. |Are you sure you want to enter a "
                  "Trade Invoice for this vendor?", "Preferred Invoice Type Warning", ui::Icon::Question, "&Yes|&No", 2) != 1) {
    enteredVendor_.clear();
    shownVendor_ = VendorShown();
    e_.inv.VendorID = 0;
    hooks.showVendorName();
    select("?ENTEREDVENDOR");
    win.displayAll();
    return;
  }
  if (!v.Active && e_.inv.POID == 0 && interactive)
    ui::message(rt::clip(v.VendorName.str()) + " has been marked inactive!", "Inactive Vendor Selected", ui::Icon::Information);
  vendorLines(v, false, shownVendor_);
  hooks.showVendorName();
  const uint8_t pay = e_.inv.PrePaid;
  applyVendorDefaults(e_, v, sys_, shownVendor_);
  discountRate_ = shownVendor_.discountRate;
  retentionRate_ = shownVendor_.retentionRate;
  payType_ = std::to_string(e_.inv.PrePaid);
  if (pay != e_.inv.PrePaid) {   // the vendor's pay type brings its account, check number and paid date
    hooks.applyPayDefaults();
    hooks.showPayFields();
  }
  if (shownVendor_.recalc) refresh();
  if (interactive) {
    const auto documents = vendorDocuments(v.VendorID);
    auto warnings = insuranceExpiring(v, documents, rt::today());
    for (auto& t : insuranceExpired(v, documents, rt::today())) warnings.push_back(std::move(t));
    for (const auto& t : warnings) {
      if (GLO.AudibleBeeps) ui::beep();
      ui::message(t, "Expiration Warning!", ui::Icon::Exclamation);
    }
    showVendorNotes(e_.inv.VendorID);
  }
  hooks.arrangeTaxFields();
  win.displayAll();
}

void TradeInvoiceForm::takeLineWork(bool linesMarked) {
  LineFormFlags& f = LineFlags();
  // In Canada an invoice entered line by line takes its GST and PST from its lines again after each
  // line saved or deleted: 5 % of the lines GST taxes, the province's PST of the lines PST taxes
  // (none when no line is taxed), the PST spread over its lines; the discount follows.
  if ((f.LineTaxChanged || f.LineSaved) && !e_.po && !InvoiceMOD().ReconcilePO && canadianTaxes()) {
    const std::string province = rt::clip(e_.inv.PSTProvince.str());
    const rt::Decimal pst = province.empty() ? rt::Decimal() : pstPercent(province).value_or(rt::Decimal());
    if (!calculateTax(e_, true, sys_.VATaxPercent.value(), pst, rt::Decimal())) {
      e_.inv.VATaxAmount = rt::Decimal();
      e_.inv.PSTAmount = rt::Decimal();
    }
    e_.inv.VATaxRate = sys_.VATaxPercent.value().toDouble();
    f.LineTaxChanged = 0;
    hooks.spread(Spread::PST);
  }
  if (f.LineSaved || linesMarked) {
    f.LineSaved = 0;
    e_.inv.Discount = discountFromRate(e_.inv, discountRate_);
    hooks.showDiscount();
  }
  // The lines' own tab spreads their taxes again.  An order line reconciled in Canada gives the
  // invoice the GST and PST of the order's lines it bills, the PST spread over the lines it taxes.
  if (f.LineTaxChanged && e_.po && canadianTaxes()) {
    const std::string province = rt::clip(e_.inv.PSTProvince.str());
    const rt::Decimal pst = province.empty() ? rt::Decimal() : pstPercent(province).value_or(rt::Decimal());
    if (!calculateTax(e_, true, sys_.VATaxPercent.value(), pst, rt::Decimal())) {
      e_.inv.VATaxAmount = rt::Decimal();
      e_.inv.PSTAmount = rt::Decimal();
    }
    f.LineTaxChanged = 0;
    hooks.spread(Spread::PST);
  }
  f.LineTaxChanged = 0;
  if (f.SpreadShipping && e_.inv.Freight.value() != rt::Decimal()) {
    f.SpreadShipping = 0;
    hooks.spread(Spread::Shipping);
    e_.inv.Discount = discountFromRate(e_.inv, discountRate_);
    hooks.showDiscount();
  }
  if (f.SelectTaxAfterLine) {
    f.SelectTaxAfterLine = 0;
    select(gstMode(sys_) ? "?APIB:PSTAmount" : "?APIB:Tax");
  }
  win.displayAll();
}

void TradeInvoiceForm::setWizardMode() {
  const bool on = wizard_ != 0;
  showWizardButtons(*this, on);
  if (on) return showWizardStep();
  for (const char* g : {"?OK", "?VendorGroup", "?HeaderGroup", "?Sheet", "?TOTALGROUP"}) win[g].enable();
  for (const char* g : {"?VendorGroup", "?HeaderGroup", "?TOTALGROUP"}) win[g].weight(400);
}

void TradeInvoiceForm::showWizardStep() {
  const auto areas = {"?VendorGroup", "?HeaderGroup", "?Sheet", "?TOTALGROUP"};
  showWizardAreas(*this, areas, step_, "?Sheet");
  if (request == ui::ViewRecord || InvoiceMOD().ReconcilePO) win["?VendorGroup"].disable();
  enableWizardButtons(*this, step_, kLastStep, true);
  select(step_ == 1 ? "?ENTEREDVENDOR" : step_ == 2 ? "?APIB:InvoiceNo" : step_ == 3 ? "?Sheet" : "?APIB:Tax");
  // the first line of a new invoice is asked for when its tab comes up empty
  if (step_ == 3 && !InvoiceMOD().ReconcilePO && e_.lines.empty() && request != ui::ViewRecord) press("?AddLine");
}

// ---- notes, kept in the entry until the invoice is saved
std::string TradeInvoiceForm::notesHeading() const {
  return "Notes for Invoice " + rt::clip(e_.inv.InvoiceNo.str()) + " from Vendor (" + std::to_string(e_.inv.VendorID) + ") " +
         shownVendor_.name;
}

// ---- OK
// The invoice stored with every check of OK (OK and Print Check); false leaves the form as it is.
bool TradeInvoiceForm::store(bool askInvoiceNumber) {
  if (!acceptAll()) return false;
  e_.inv.PrePaid = uint8_t(std::atoi(payType_.c_str()));
  WindowPrompts prompts;
  if (auto back = checkBeforeSave(prompts, e_, batch_, InvoiceMOD().ReconcilePO != 0, askInvoiceNumber)) {
    // a zero invoice the user went on with is paid by hand check: its pay type and payment fields
    // are shown, so that the check number it asks for can be typed
    if (payType_ != std::to_string(e_.inv.PrePaid)) {
      payType_ = std::to_string(e_.inv.PrePaid);
      accountDesc_ = e_.inv.PrePaid ? ledgerAccountName(rt::clip(e_.inv.CheckingAccount.str())).value_or("") : "";
      hooks.showPayFields();
    }
    if (!back->empty()) select(*back);
    win.displayAll();
    return false;
  }
  if (!e_.po) totalsFromLines(e_);
  const bool insert = e_.inv.InvoiceID == 0;
  if (!storeTradeEntry(prompts, e_)) return false;
  // the activity log: an added invoice, or a changed one that differs from what was opened
  if (insert || invoiceChanged(logged_, e_.inv)) logActivity(subcontractLogText(e_.inv, shownVendor_.name, insert));
  logged_ = e_.inv;
  if (!e_.attach.empty() || !e_.detach.empty())
    applyAttachments(e_, shownVendor_.name, attachmentFolder(sys_),
                     attachmentCaptionSetting());
  return true;
}

void TradeInvoiceForm::ok() {
  if (request == ui::ViewRecord) {
    close(ui::RequestCompleted);
    return;
  }
  if (!store()) return;
  auto& m = InvoiceMOD();
  m.LastVendorID = e_.inv.VendorID;
  m.LastVendorName = shownVendor_.name;
  if (m.RememberJob) m.LastJobID = e_.inv.JobID, m.LastJobName = "";
  else m.LastJobID = "", m.LastJobName = "";
  APVendorRecord v;
  if (m.RepeatPayType && readVendor(e_.inv.VendorID, v) && v.DefaultPayType == 0) m.LastPayType = e_.inv.PrePaid;
  m.LastInvoiceDate = e_.inv.InvoiceDate;
  APIB = e_.inv;
  furniture().RememberSaved();
  if (request == ui::InsertRecord && batch_.Reinsert) {   // a batch insert goes on with the next invoice
    sayInvoiceSaved(*this, e_.inv, shownVendor_.name);
    e_ = TradeEntry();
    notes_->clearTags();
    prime();
    // the names shown beside the job and the checking account are the new invoice's
    jobName_ = jobName(rt::clip(e_.inv.JobID.str()));
    accountDesc_ = ledgerAccountName(rt::clip(e_.inv.CheckingAccount.str())).value_or("");
    savedDescription_ = e_.inv.Description.str();
    derive();
    logged_ = e_.inv;
    // the next invoice starts where a new one starts: its lines' tab in front, the wizard's first step
    hooks.showDiscount();
    win["?Sheet"].choose(InvoiceMOD().ReconcilePO ? kPOTab : kLinesTab);
    if (wizard_) {
      step_ = 1;
      showWizardStep();
    }
    win.displayAll();
    select("?ENTEREDVENDOR");
    return;
  }
  close(ui::RequestCompleted);
}

}  // namespace twkap::trade_invoice_form

namespace twkap {

void UpdateAPInv() {
  trade_invoice_form::TradeInvoiceForm form(GlobalRequest);
  form.Run();
  GlobalResponse = form.response;
  InvoiceMOD().LastVendorID = 0;   // the next run of the form starts with no vendor
}

}  // namespace twkap
