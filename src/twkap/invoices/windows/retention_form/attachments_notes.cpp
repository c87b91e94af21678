// Retention payment entry: the attachments and notes held in the form until OK.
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
#include "twkap/invoices/retention_notes.h"
#include "twkap/invoices/windows/retention_form/retention_form.h"

namespace twkap::retention_form {

void RetentionForm::loadImages() {
  imageRows_.clear();
  Local<ImagesRecord> i("Images");
  i.acc.Open();
  i.buf.clear();
  i.buf.Type = "APInvB";
  i.buf.NumericID = inv_.InvoiceID;
  i.acc.SetRange(ImagesRecord::KeyTypeNumericID, 2);
  while (i.acc.TryNext() == db::Level::Benign) imageRows_.push_back(i.buf.rec());
  imageSrc_.reset();
  images_->resetFromStart();
  win["?Tab:Attachments"].weight(imageRows_.empty() ? 400 : 700);
  preview();
}

void RetentionForm::attach(const std::vector<std::string>& files) {
  if (files.empty()) return;
  const std::string setting = attachmentCaptionSetting();
  const std::string folder = attachmentFolder(readCompanySettings());
  for (const auto& f : files) {
    std::string caption = fileNamePart(f);
    if (setting != "F") {
      APVendorRecord v;
      const std::string name = inv::readVendor(inv_.VendorID, v) ? v.VendorName.str() : std::string();
      caption = "Invoice" + (inv_.InvoiceNo.str().empty() ? std::string() : " #" + inv_.InvoiceNo.str()) + " from Vendor (" +
                std::to_string(inv_.VendorID) + ") " + name;
    }
    attachFile("APInvB", inv_.InvoiceID, f, folder, caption, rt::today(), rt::clock());
  }
  loadImages();
}

void RetentionForm::dropImages() {
  if (imageRows_.empty()) return;
  const std::string folder = attachmentFolder(readCompanySettings());
  for (const auto& r : imageRows_) removeVendorAttachment(r.RecordID, folder);
}

void RetentionForm::loadNotes() {
  noteRows_ = inv::retentionNotes(inv_.InvoiceID);
  noteSrc_.reset();
  notes_->resetFromStart();
  win["?SENDTO"].disable(noteRows_.empty());
  win["?Tab:Notes"].weight(noteRows_.empty() ? 400 : 700);
}

void RetentionForm::dropNotes() { inv::dropRetentionNotes(noteRows_); }

void RetentionForm::editNote(bool insert) {
  if (request == ui::ViewRecord || (!insert && !notes_->fetchSelected())) return;
  NotesRecord note = insert ? NotesRecord() : note_;
  if (insert) {
    note.FileName = "APInvB";
    note.EntityID = std::to_string(inv_.InvoiceID);
    note.Date = rt::today();
    note.UserID = UserID.str();
  }
  InvoiceNoteForm f(note, insert);
  if (f.Run() != ui::RequestCompleted) return;
  inv::saveRetentionNote(note, insert, prompts_);
  loadNotes();
}

void RetentionForm::preview() {
  if (imageRows_.empty() || !images_->fetchSelected()) return preview_.hide();
  preview_.show(image_.ImageType.str(), image_.FileName.str());
}

}  // namespace twkap::retention_form
