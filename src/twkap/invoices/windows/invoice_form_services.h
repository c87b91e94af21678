// What the invoice forms (trade, subcontract, retention) do alike: the attachments and notes an
// invoice keeps in its entry until it is saved, the attachment questions, the wizard's buttons and
// setting, the posted-check-number question and the vendor's important notes. Each form keeps its
// own control names and hands them in.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "twkap/shared/job_ids.h"
#include "twkap/invoices/trade_entry.h"
#include "twkap/invoices/trade_save.h"
#include "twkap/vendors/windows/attachment_preview.h"
#include "ui/browse.h"
#include "ui/manager.h"

namespace twkap::invoices {

// The files to attach: the dropped files once the user agrees ("Attach?"), otherwise those picked
// in the file dialog; empty when there are none.
std::vector<std::string> filesToAttach(const std::vector<std::string>& dropped);
// The attached file opened with its associated program; programs and scripts are never run.
void openAttachedFile(const std::string& file);
// The vendor's important notes, one message each.
void showVendorNotes(uint32_t vendorId);
// A check number already posted on the account is used only when the user says so; otherwise it is
// cleared and the focus returns to its field.
void refusePostedCheckNumber(ui::WindowManager& w, APInvBRecord& inv, const std::string& checkNoField);
// A new text for the prompt beside an entry: the pay type's own words ("Check No." or "Pay Type",
// "Checking Acct" or "Card Acct").
void setEntryPrompt(ui::WindowManager& w, const std::string& entry, const std::string& text);
// The ledger account's description; nullopt when the account is blank or not on file.
std::optional<std::string> ledgerAccountName(const std::string& account);
// "Remit To Location" of the invoice's vendor; the location chosen goes into the invoice.
void changeRemitTo(ui::WindowManager& w, APInvBRecord& inv);

// "Assign Next Available Check Number?" on the invoice's checking account: on Yes the number taken
// goes into the invoice and the focus to its check-number field.
void assignNextCheckNumber(ui::WindowManager& w, APInvBRecord& inv, const std::string& checkNoField);

// A form that goes on with the next invoice of the batch after OK says in its "?SAVEDNOTE" prompt
// which invoice was saved: the cleared form alone does not tell.
void sayInvoiceSaved(ui::WindowManager& w, const APInvBRecord& inv, const std::string& vendorName);

// The wizard: the form's setting (key in TKSetup.ini), its buttons, and Back/Next over the steps.
bool wizardSetting(const std::string& key);
void keepWizardSetting(const std::string& key, bool on);
void showWizardButtons(ui::WindowManager& w, bool on);
void enableWizardButtons(ui::WindowManager& w, int step, int lastStep, bool finishAllowed);
// The areas of the steps in order: the current step's enabled (its caption bold, the sheet aside),
// the others disabled.
void showWizardAreas(ui::WindowManager& w, std::initializer_list<const char*> areas, int step, const std::string& sheet);
void wireWizardSteps(ui::WindowManager& w, int& step, int lastStep, std::function<void()> showStep);

// The vendor's insurance on an invoice form's "&Insurance" tab: a line each for workers comp and
// liability, and the list of the vendor's other documents ("Insurance Type", "Expires",
// "Surcharge"); read only. Made while the form's window is laid out: it lays the tab's contents out
// where it stands.
class VendorInsurance {
 public:
  struct Controls {
    std::string wcompLine, liabLine, list;
  };
  VendorInsurance(ui::WindowManager& w, Controls c);
  void reload(uint32_t vendorId);
  // Workers comp or liability carries a surcharge, or one of the other documents does.
  bool surcharged() const { return surcharged_; }

 private:
  struct Row {
    uint32_t at = 0;
  };
  const ExpireRecord& doc() const;

  std::string wcompLine_, liabLine_;
  bool surcharged_ = false;
  std::vector<ExpireRecord> docs_;
  std::vector<Row> rows_;
  Row cur_;
  ui::VectorSource<Row> src_{rows_, cur_};
  std::unique_ptr<ui::Browse> list_;
};

// The contents of an invoice form's attachments tab: the drop prompt, the list with the preview
// (`image`, hidden until an attachment is highlighted) and its click region beside it, then the
// Open/Add/Delete buttons, in a button bar or (`buttonBar` false) a plain row.
void attachmentsTabContents(ui::WindowManager& w, const std::string& image, bool buttonBar = true);

// The attachments of an invoice entry: those stored less the ones marked for removal, then the files
// waiting to be attached at the save; the list, its preview and the Add/Delete/Open buttons.
class HeldAttachments {
 public:
  struct Controls {
    std::string list, tab, image, region, sheet, add, remove, open;
    std::string captionHeading = "Caption";   // the heading of the caption column
  };
  HeldAttachments(ui::WindowManager& w, TradeEntry& entry, Controls c);
  ui::Browse& list() { return *list_; }
  void reload();
  void preview();
  // The window's events for the list: a change of size fits the preview; files dropped while the
  // attachments tab shows are attached. Answers the level when the event is taken.
  std::optional<ui::Level> takeWindowEvent(int attachmentsTab);
  void attach(const std::vector<std::string>& dropped);   // nothing dropped: the file dialog
  void detach();
  void open();
  bool empty() const { return atts_.empty(); }

 private:
  struct Row {
    uint32_t at = 0;
  };
  const InvoiceAttachment& att() const;
  bool viewOnly() const;

  ui::WindowManager& w_;
  TradeEntry& e_;
  Controls c_;
  AttachmentPreview preview_;
  std::vector<InvoiceAttachment> atts_;
  std::vector<Row> rows_;
  Row cur_;
  ui::VectorSource<Row> src_{rows_, cur_};
  std::unique_ptr<ui::Browse> list_;
};

// The notes of an invoice entry with their tags (a note not yet saved has no record id to tag it
// by, so the tags stand beside the notes): the list, Add/Change/Delete, the tag buttons and Print.
class HeldNotes {
 public:
  struct Controls {
    std::string list, tab, sendTo, add, change, remove, tag, tagAll, untagAll, print;
    std::string headingCaption;   // the caption of the heading column, and the columns' sizes
    int dateWidth = 40;
    std::size_t noteChars = 255;
  };
  // heading: the title line of the printed and sent notes
  HeldNotes(ui::WindowManager& w, TradeEntry& entry, Controls c, std::function<std::string()> heading);
  void reload();
  void clearTags() { tags_.clear(); }
  ui::Browse& list() { return *list_; }

 private:
  struct Row {
    uint32_t at = 0;
  };
  const NotesRecord& note() const;
  bool tagged() const { return cur_.at < tags_.size() && tags_[cur_.at]; }
  void edit(int req);
  void toggleTag();
  void tagAll(bool on);
  void print();

  ui::WindowManager& w_;
  TradeEntry& e_;
  Controls c_;
  std::function<std::string()> heading_;
  std::vector<bool> tags_;
  std::vector<Row> rows_;
  Row cur_;
  ui::VectorSource<Row> src_{rows_, cur_};
  std::unique_ptr<ui::Browse> list_;
};

}  // namespace twkap::invoices
