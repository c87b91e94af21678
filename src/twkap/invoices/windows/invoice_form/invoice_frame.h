// The frame the invoice forms share (trade and subcontract invoices; the retention form takes its
// button row): the invoice entry held until OK, the company's settings and the batch read once when
// the form opens, the wizard's switch and step, the button row under the form, and the parts the
// form is made of.  Each part is one group or tab: it declares its controls (`Build`), makes its
// list (`Lists`), wires its controls (`Wire`), shapes them for the request (`Open`) and takes its
// own values from the invoice on the form (`Derive`).  The frame calls the parts in layout order.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "twkap/frame/windows/form_part.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/invoices/trade_entry.h"
#include "twkap/invoices/windows/invoice_form_services.h"
#include "twkap/shared/files.h"
#include "ui/manager.h"

namespace twkap::invoices {

// The parts of the invoice forms are the module's frame parts.
using twkap::FramePart;
using twkap::FormPart;

// The row of buttons under an invoice form: the wizard's switch, the required-entry legend, the
// note of the invoice saved last (forms that go on with the next invoice), Back, Next, OK, Cancel
// and Help.
void invoiceButtonRow(ui::WindowManager& w, uint8_t& wizard, bool savedNote, const char* cancelCaption);
// The header's pay type: open, paid by hand check, paid by credit card ("0", "1", "2").
void payTypeChoice(ui::Window& w, std::string& payType);
// The header's last rows: the hold with its reason, and the description.
void holdAndDescription(ui::Window& w, APInvBRecord& inv);
// The header group's caption with the invoice's proof reference ("new" before its first save).
void showProofReference(ui::WindowManager& w, const std::string& group, uint32_t invoiceId);

class InvoiceFrame : public ModuleWindow<ui::WindowManager> {
 public:
  // `wizardKey`: the form's wizard setting in TKSetup.ini.
  InvoiceFrame(const std::string& title, const std::string& procedure, int req, std::string wizardKey);
  ~InvoiceFrame() override;

  ui::Level Kill() override;
  ui::Level TakeWindowEvent() override;
  ui::Level TakeNewSelection() override;

  // ---- what the parts share ----
  TradeEntry e_;
  SystemsRecord sys_;      // the company's settings, read when the form opens
  APBatchRecord batch_;    // the batch the invoice belongs to
  uint8_t wizard_ = 0;
  int step_ = 1;
  std::string vendorName_;   // the invoice's vendor as the form shows it
  // The attachments and notes held in the entry until the save (made by their parts).
  std::unique_ptr<HeldAttachments> atts_;
  std::unique_ptr<HeldNotes> notes_;

  void showProofReference() { invoices::showProofReference(*this, "?HeaderGroup", e_.inv.InvoiceID); }

 protected:
  // The company and batch read, then (change and view) the stored invoice; false when it is gone.
  bool openInvoice(const std::function<bool(uint32_t, TradeEntry&)>& load);
  void add(std::unique_ptr<FramePart> part) { parts_.push_back(std::move(part)); }
  // Each stage over the parts from `from` to `to` (the end when -1), in their order.
  void build(std::size_t from, std::size_t to) {
    for (std::size_t n = from; n < to && n < parts_.size(); ++n) parts_[n]->Build();
  }
  void lists() { for (auto& p : parts_) p->Lists(); }
  void wire() { for (auto& p : parts_) p->Wire(); }
  void open() { for (auto& p : parts_) p->Open(); }
  void opened() { for (auto& p : parts_) p->Opened(); }
  void derive() { for (auto& p : parts_) p->Derive(); }
  std::size_t parts() const { return parts_.size(); }
  int attachmentsTab_ = 0;   // the sheet's tab where dropped files are attached

 private:
  std::string wizardKey_;
  std::vector<std::unique_ptr<FramePart>> parts_;
};

// The attachments tab of a form that holds its attachments in the entry until the save.
std::unique_ptr<FramePart> makeHeldAttachmentsPart(InvoiceFrame& f, std::string tab, std::string caption,
                                                   HeldAttachments::Controls c);
// The notes tab of a form that holds its notes in the entry until the save: its own buttons are laid
// out by `buttons`; `heading` titles the printed notes.
std::unique_ptr<FramePart> makeHeldNotesPart(InvoiceFrame& f, std::string tab, std::string caption, HeldNotes::Controls c,
                                             std::function<void()> buttons, std::function<std::string()> heading,
                                             std::string tagButton, int tagColumn);

}  // namespace twkap::invoices
