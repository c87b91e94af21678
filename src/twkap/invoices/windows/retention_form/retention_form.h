// "Retention Payment Invoice Entry" as a frame and its parts.  The frame holds the invoice, its
// release lines and the wizard, and saves; each group or tab is a part with `Build`, `Wire` and
// `Derive` (the vendor group and header in contract_header.cpp, the payment, reconcile, discount and
// totals in distribution.cpp, the backcharge and insurance in backcharge.cpp, the attachments and
// notes in attachments_notes.cpp).  It keeps a frame of its own rather than the invoice forms'
// shared one: its attachments and notes are written when they are added, not held until OK.
#pragma once

#include <memory>
#include <set>
#include <tuple>
#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/shared/job_ids.h"
#include "twkap/frame/edit_menu.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/invoices/contract_figures.h"
#include "twkap/invoices/invoice_module.h"
#include "twkap/invoices/line_rules.h"
#include "twkap/invoices/retention_rules.h"
#include "twkap/invoices/trade_entry.h"
#include "twkap/invoices/windows/invoice_form_services.h"
#include "twkap/invoices/windows/invoice_form/invoice_frame.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/invoices/windows/subcontract_form.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/vendors/windows/attachment_preview.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/browse.h"
#include "ui/services.h"

namespace twkap::retention_form {


using vendor_ui::text;
namespace inv = invoices;

inline std::string money(const rt::Decimal& v) { return rt::clip(rt::left(rt::format(v, "n-15.2"))); }

// One note of a batch invoice (owned through "APInvB" and the invoice id).
class InvoiceNoteForm : public ModuleWindow<ui::WindowManager> {
 public:
  InvoiceNoteForm(NotesRecord& note, bool insert) : ModuleWindow(insert ? "Adding a Note" : "Changing a Note", "UpdateNotes"), note_(note) {
    win.entry("?NOTE:Date", "Date", ui::use(note_.Date, "@d2b"));
    win.entry("?NOTE:Heading", "Subject", text(note_.Heading));
    win.text("?NOTE:Note", "Note", text(note_.Note));
    win.check("?NOTE:RemindType", "Reminder", ui::use(note_.RemindType, "@n1"));
    win.buttons();
    win.button("?OK", "OK");
    win.button("?Cancel", "Cancel");
    win.end();
    cancelButton("?Cancel");
    onAccepted("?OK", [this] {
      if (acceptAll()) close(ui::RequestCompleted);
    });
  }
  ui::Level Init() override {
    const ui::Level l = ModuleWindow::Init();
    if (l == ui::Level::Benign) Open();
    return l;
  }

 private:
  NotesRecord& note_;
};

class RetentionForm;

// One group or tab of the form.  Beyond the invoice forms' lifecycle (`Build`, `Lists`, `Wire`,
// `Opened`, `Derive`), a part hears when another contract is on the form, when the release lines
// changed, when the invoice's amounts were worked out again, and (the attachments) when files are
// dropped or the window resized.  The attachments and notes are written when they are added, so an
// invoice given up before its first save takes them with it (`Cancelled`).
class RetentionPart : public inv::FormPart<RetentionForm> {
 public:
  using FormPart::FormPart;
  virtual void Describe() {}   // another contract (job, cost code, change order) is on the form
  virtual void Refresh() {}    // the release lines changed
  virtual void Totals() {}     // the invoice's amounts were worked out again
  virtual void Dropped(const std::vector<std::string>& /*files*/) {}
  virtual void Sized() {}
  virtual void Cancelled() {}  // an invoice never saved is given up
  virtual void Selected() {}   // a field got the focus: what it proposes
};

// The parts in layout order: the vendor group, the header, the tabs, the totals.
std::unique_ptr<RetentionPart> makeContractPart(RetentionForm& f);
std::unique_ptr<RetentionPart> makeHeaderPart(RetentionForm& f);
std::unique_ptr<RetentionPart> makePaymentPart(RetentionForm& f);
std::unique_ptr<RetentionPart> makeReconcilePart(RetentionForm& f);
std::unique_ptr<RetentionPart> makeBackchargePart(RetentionForm& f);
std::unique_ptr<RetentionPart> makeDiscountPart(RetentionForm& f);
std::unique_ptr<RetentionPart> makeInsurancePart(RetentionForm& f);
std::unique_ptr<RetentionPart> makeAttachmentsPart(RetentionForm& f);
std::unique_ptr<RetentionPart> makeNotesPart(RetentionForm& f);
std::unique_ptr<RetentionPart> makeTotalsPart(RetentionForm& f);

// A ledger account on file.
bool accountOnFile(const std::string& account);

// The frame: the invoice held until OK, the release lines, the wizard, the save.
class RetentionForm : public ModuleWindow<ui::WindowManager> {
 public:
  explicit RetentionForm(int req);
  ~RetentionForm() override;

  ui::Level Init() override;
  ui::Level Kill() override;

  const std::vector<inv::ReleaseLine>& lines() const { return lines_; }

  // Files dropped on the window are attached while the Attachments tab shows; the preview follows
  // the window's size.
  ui::Level TakeWindowEvent() override;
  ui::Level TakeNewSelection() override;
  ui::Level TakeSelected() override;

  // ---- what the parts share ----
  APInvBRecord inv_;
  ReadStamp read_;   // the row the invoice was read from (or last saved to): its save is written over it
  AsRead named_;     // the batch, job, cost code and backcharge as the form read them: the ones it is saved with
  SystemsRecord sys_;   // the company's settings, read when the form opens
  std::vector<inv::ReleaseLine> opening_, lines_;   // as stored when the form opened; as on the form
  rt::Decimal amount_, backcharges_, retained_, discountRate_;
  inv::WindowPrompts prompts_;
  bool numberChecked_ = false;

  inv::Contract contract() const;
  std::string vendorNameOnly() const;
  // Another contract is on the form: each part's figures from it.
  void describe();
  // The release lines of the contract built again, the whole retained amount to be paid.
  void rebuild();
  // The release lines changed: the list and the invoice's amounts.
  void refresh();
  // The net, backcharges and discount worked out from the amount to be paid.
  void totals();

 private:
  void ok();
  bool prime();
  template <class Fn>
  void each(Fn fn) { for (auto& p : parts_) fn(*p); }
  std::vector<std::unique_ptr<RetentionPart>> parts_;

  // ---- wizard: the contract, the header, the amounts and lists, the totals, one step at a time
  static constexpr int kLastStep = 4;
  static constexpr int kBackchargesTab = 3, kAttachmentsTab = 6;
  static const std::vector<const char*>& wizardArea(int step);
  void setWizardMode();
  void showWizardStep();
  uint8_t wizard_ = 0;
  int step_ = 1;
};

}  // namespace twkap::retention_form
