// The invoice forms' shared frame, their button row and the attachment and note tabs they hold in
// the invoice's entry until it is saved.
#include "twkap/invoices/windows/invoice_form/invoice_frame.h"

#include "twkap/shared/globals.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "ui/services.h"

namespace twkap::invoices {

// `wizard` is bound to the check box, so it must outlive the window. ?SAVEDNOTE is declared only
// with `savedNote`; code that sets its text has to belong to a form that asked for it.
void invoiceButtonRow(ui::WindowManager& w, uint8_t& wizard, bool savedNote, const char* cancelCaption) {
  w.win.buttons();
  w.win.check("?ENTRYWIZARD", "Wizard", ui::use(wizard, "@n1"));
  w.win.prompt("?RequiredLegend", "* Required Entry");
  if (savedNote) w.win.prompt("?SAVEDNOTE", "");   // says which invoice was saved when the form goes on with the next
  w.win.button("?BACK", "< &Back");
  w.win.button("?NEXT", "&Next >>");
  w.win.button("?OK", "&OK");
  w.win.button("?Cancel", cancelCaption);
  w.win.button("?Help", "&Help");
  w.win.end();
}

// The radio values are stored as one-character text, so picking "Paid by Credit Card" leaves "2"
// in `payType`.
void payTypeChoice(ui::Window& w, std::string& payType) {
  w.option("?APIB:PrePaid", "", ui::use(payType, "@s1"));
  w.radio("?PayOpen", "Open", "0");
  w.radio("?PayHand", "Paid by Handcheck", "1");
  w.radio("?PayCard", "Paid by Credit Card", "2");
  w.end();
}

void holdAndDescription(ui::Window& w, APInvBRecord& inv) {
  w.row();
  w.check("?APIB:HoldPayment", "Hold Payment", ui::use(inv.HoldPayment, "@n1"));
  w.entry("?APIB:HoldReason", "", vendor_ui::text(inv.HoldReason));
  w.end();
  w.entry("?APIB:Description", "Description", vendor_ui::text(inv.Description));
}

// An id of 0 means the invoice has not been stored yet: 0 gives "(Proof Reference #new)", 1042
// gives "(Proof Reference #1042)". The caption is fixed when this runs, so it has to be called
// again once a save has assigned the id.
void showProofReference(ui::WindowManager& w, const std::string& group, uint32_t invoiceId) {
  w.win[group].text("Invoice Header Information     (Proof Reference #" + (invoiceId ? std::to_string(invoiceId) : std::string("new")) +
                    ")");
}

InvoiceFrame::InvoiceFrame(const std::string& title, const std::string& procedure, int req, std::string wizardKey)
    : ModuleWindow(title, procedure), wizardKey_(std::move(wizardKey)) {
  // Set here because openInvoice and the opening window event both branch on it.
  request = req;
}

InvoiceFrame::~InvoiceFrame() = default;

// Depends on the global records: APB must hold the batch, and for a change or view APIB must stand
// on the invoice wanted. The settings and batch are read before `load` runs, so they are filled in
// even when it fails.
bool InvoiceFrame::openInvoice(const std::function<bool(uint32_t, TradeEntry&)>& load) {
  sys_ = readCompanySettings();
  batch_ = APB;
  if (request == ui::InsertRecord) {
    // A new invoice has nothing to load; only the batch id is given, to look up what the form
    // shows of the batch in e_.read.
    NamedRecords batch;   // the batch as the form shows it: the one the invoice is saved in
    batch.batch = batch_.BatchID;
    readNamed(batch, e_.read);
    return true;
  }
  if (load(APIB.InvoiceID, e_)) return true;
  ui::message("The invoice is no longer in the batch.", "Invoice Not Found", ui::Icon::Exclamation);
  return false;
}

// The parts get their Closing call while the window still exists, before the base closes it. The
// wizard switch is kept however the form ends, cancel included, and the global ReportFilter is
// emptied so that no later report picks up a filter left from this form.
ui::Level InvoiceFrame::Kill() {
  for (auto& p : parts_) p->Closing();
  keepWizardSetting(wizardKey_, wizard_ != 0);
  ReportFilter = "";
  return ModuleWindow::Kill();
}

// A stored invoice opened for a change brings its vendor's important notes; files dropped while the
// attachments tab shows are attached, and the preview follows the window's size.
ui::Level InvoiceFrame::TakeWindowEvent() {
  // Limited to a change: a new invoice has no stored vendor at this point, and a view does not
  // bring up the notes.
  if (event() == ui::Event::OpenWindow && request == ui::ChangeRecord) showVendorNotes(e_.inv.VendorID);
  // atts_ stays null until the attachments part has made its list, and for good on a form without
  // that part. A returned level means the event was dealt with there, so the base does not see it.
  if (atts_)
    if (const auto taken = atts_->takeWindowEvent(attachmentsTab_)) return *taken;
  return ModuleWindow::TakeWindowEvent();
}

// The base handles the selection first, then the sheet's current tab decides whether the window
// takes dropped files; on another tab drops are refused. Forms without a sheet skip this.
ui::Level InvoiceFrame::TakeNewSelection() {
  const ui::Level l = ModuleWindow::TakeNewSelection();
  if (field("?Sheet")) win.acceptDrops(win["?Sheet"].choice() == attachmentsTab_);
  return l;
}

namespace {

// The part only declares and fills the tab; the list object it makes is owned by the frame, where
// the window events reach it too. Lists must run before Derive, which uses form.atts_ without a
// null test.
class HeldAttachmentsPart : public FormPart<InvoiceFrame> {
 public:
  HeldAttachmentsPart(InvoiceFrame& f, std::string tab, std::string caption, HeldAttachments::Controls c)
      : FormPart(f), tab_(std::move(tab)), caption_(std::move(caption)), c_(std::move(c)) {}
  void Build() override {
    win.tab(tab_, caption_);
    attachmentsTabContents(form, c_.image);
    win.end();
  }
  void Lists() override {
    form.atts_ = std::make_unique<HeldAttachments>(form, form.e_, c_);
    form.atts_->list().onPage(vendor_ui::greenBar);
  }
  void Derive() override { form.atts_->reload(); }

 private:
  std::string tab_, caption_;
  HeldAttachments::Controls c_;
};

// Works like the attachments part, with the list owned by the frame as notes_. Both Wire and
// Derive use that pointer untested, so Lists has to come before them.
class HeldNotesPart : public FormPart<InvoiceFrame> {
 public:
  HeldNotesPart(InvoiceFrame& f, std::string tab, std::string caption, HeldNotes::Controls c, std::function<void()> buttons,
                std::function<std::string()> heading, std::string tagButton, int tagColumn)
      : FormPart(f),
        tab_(std::move(tab)),
        caption_(std::move(caption)),
        c_(std::move(c)),
        buttons_(std::move(buttons)),
        heading_(std::move(heading)),
        tagButton_(std::move(tagButton)),
        tagColumn_(tagColumn) {}
  void Build() override {
    win.tab(tab_, caption_);
    win.list(c_.list);
    // Called between the list and the closing end() so that the form's own buttons land inside
    // this tab, below the notes.
    buttons_();
    win.end();
  }
  void Lists() override {
    form.notes_ = std::make_unique<HeldNotes>(form, form.e_, c_, heading_);
    form.notes_->list().onPage(vendor_ui::greenBar);
  }
  // the space bar on the notes and a click in their tag column work the tag button
  void Wire() override { form.furniture().TagByButton(form.notes_->list(), tagButton_, tagColumn_); }
  void Derive() override { form.notes_->reload(); }

 private:
  std::string tab_, caption_;
  HeldNotes::Controls c_;
  std::function<void()> buttons_;
  std::function<std::string()> heading_;
  std::string tagButton_;
  int tagColumn_;
};

}  // namespace

// Returns the base type, so forms can add the part without knowing its class. The part keeps a
// reference to `f`, which must outlive it; handing it to the frame's add() ensures that.
std::unique_ptr<FramePart> makeHeldAttachmentsPart(InvoiceFrame& f, std::string tab, std::string caption,
                                                   HeldAttachments::Controls c) {
  return std::make_unique<HeldAttachmentsPart>(f, std::move(tab), std::move(caption), std::move(c));
}

std::unique_ptr<FramePart> makeHeldNotesPart(InvoiceFrame& f, std::string tab, std::string caption, HeldNotes::Controls c,
                                             std::function<void()> buttons, std::function<std::string()> heading,
                                             std::string tagButton, int tagColumn) {
  return std::make_unique<HeldNotesPart>(f, std::move(tab), std::move(caption), std::move(c), std::move(buttons), std::move(heading),
                                         std::move(tagButton), tagColumn);
}

}  // namespace twkap::invoices
