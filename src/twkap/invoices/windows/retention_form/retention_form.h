// "Retention Payment Invoice Entry" as a frame and its concerns: the form (controls, events, wizard,
// the save) is declared here; its attachments and notes, the release lines and the backcharge are
// each handled in a file of their own.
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

class RetentionForm : public ModuleWindow<ui::WindowManager> {
 public:
  explicit RetentionForm(int req);

  ui::Level Init() override;

  ui::Level Kill() override;

  const std::vector<inv::ReleaseLine>& lines() const;

  // Files dropped on the window are attached while the Attachments tab shows; the preview follows
  // the window's size.
  ui::Level TakeWindowEvent() override;
  ui::Level TakeNewSelection() override;

 private:
  inv::Contract contract() const;
  void describe();
  void loadImages();
  void attach(const std::vector<std::string>& files);
  void dropImages();
  void loadNotes();
  void dropNotes();
  void editNote(bool insert);

  // Paid by hand check: the paid date, check number and account instead of the due date and hold.
  void paidFields();
  void refresh();
  void totals();
  // The discount's rate of what the invoice may be discounted on; 0 when that is nothing.
  static rt::Decimal rateOf(const APInvBRecord& i);
  void showDiscount();
  std::string notesHeading() const;
  std::string vendorNameOnly() const;
  void preview();
  void jobAccepted();
  void costCodeAccepted();
  // The job's cost codes to choose from; the code chosen goes into the invoice. False when none is.
  bool lookupCostCode();
  void rebuild();
  void amountAccepted();
  void spread(int method);

  void ok();

  APInvBRecord inv_;
  std::vector<inv::ReleaseLine> opening_, lines_;
  inv::ReleaseLine cur_;
  ui::VectorSource<inv::ReleaseLine> src_{lines_, cur_};
  std::unique_ptr<ui::Browse> brw_;
  rt::Decimal amount_, backcharges_, retained_, totalRec_, totalRemaining_;
  inv::ContractFigures figures_;
  std::string jobName_, costCodeDescription_, vendorName_;
  bool numberChecked_ = false;
  std::vector<ImagesRecord> imageRows_;
  ImagesRecord image_;
  ui::VectorSource<ImagesRecord> imageSrc_{imageRows_, image_};
  std::unique_ptr<ui::Browse> images_;
  std::vector<NotesRecord> noteRows_;
  NotesRecord note_;
  ui::VectorSource<NotesRecord> noteSrc_{noteRows_, note_};
  std::unique_ptr<ui::Browse> notes_;
  std::unique_ptr<inv::VendorInsurance> insurance_;
  inv::WindowPrompts prompts_;
  // ---- the backcharge's destination: APIB:BackChargeAccount holds the job (its first JobIDLen
  // characters) and the cost code (the next CostCodeLen + 4), or the account (12)
  void splitBackcharge();
  void storeBackcharge();
  // "G/L Account" shows the account, "Job" the job and cost code; "None" leaves them as they are.
  void showBackchargeFields();
  void showAccountFields(bool on);
  void showJobFields(bool on);
  void backchargeAccountAccepted(bool button);
  void backchargeJobAccepted(bool button);
  void backchargeCostCodeAccepted(bool button);
  static bool accountOnFile(const std::string& account);
  static bool costOnFile(const std::string& job, const std::string& code);
  std::string backchargeJob_, backchargeCostCode_, backchargeAccount_;

  // ---- wizard: the contract, the header, the amounts and lists, the totals, one step at a time
  static constexpr int kLastStep = 4;
  static const std::vector<const char*>& wizardArea(int step);
  void setWizardMode();
  void showWizardStep();
  uint8_t wizard_ = 0;
  int step_ = 1;
  static constexpr int kAttachmentsTab = 6, kReconciledColumn = 5;
  rt::Decimal discountRate_;
  std::set<uint32_t> taggedNotes_;
  AttachmentPreview preview_{*this, "?IMAGE", "?ATTACHMENTCLICKREGION", "?Sheet"};
};

}  // namespace twkap::retention_form
