// Retention payment entry: the attachments and notes.  Both are written when they are added (an
// invoice never saved takes them with it when it is cancelled).
#include "twkap/invoices/retention_notes.h"
#include "twkap/invoices/trade_save.h"
#include "twkap/invoices/windows/retention_form/retention_form.h"

namespace twkap::retention_form {
namespace {

// A display-only binding for list columns: the setter accepts any text and throws it away.
auto shown(std::function<std::string()> get) { return ui::use(std::move(get), [](const std::string&) { return true; }); }

// The attachments tab. Build must run before Lists, which looks up the list control, and Lists
// before Derive, since load() needs the browse. After that, each change to the attachments ends in
// load(), which reads the rows again and renews the preview.
class AttachmentsPart : public RetentionPart {
 public:
  using RetentionPart::RetentionPart;

  void Build() override {
    win.tab("?Tab:Attachments", "Attachments");
    inv::attachmentsTabContents(form, "?IMAGE", false);
    win.end();
  }

  void Lists() override {
    src_.field("IMG:Caption", [](const ImagesRecord& r) { return r.Caption.str(); })
        .order("IMG:Caption")
        .identity([](const ImagesRecord& r) { return int64_t(r.RecordID); });
    images_ = std::make_unique<ui::Browse>(form, win["?ImageList"], src_);
    images_->column("", "Caption", shown([this] { return image_.Caption.str(); }), 137);
    images_->column("", "Date", shown([this] { return rt::format(static_cast<long long>(image_.FileDate), "@d2b"); }), 45);
    images_->column("", "Type", shown([this] { return image_.ImageType.str(); }), 40);
  }

  void Wire() override {
    onAccepted("?INSERTIMAGE", [this] {
      if (viewOnly()) return;
      attach(inv::filesToAttach({}));
    });
    onAccepted("?DELETEIMAGE", [this] {
      if (viewOnly() || !images_->fetchSelected()) return;
      if (ui::message("Are you sure you want to delete the highlighted attachment?", "Confirm Delete", ui::Icon::Question, "&Yes|&No") != 1)
        return;
      removeVendorAttachment(image_.RecordID, attachmentFolder(form.sys_));
      load();
    });
    onAccepted("?OPENIMAGE", [this] {
      if (!images_->fetchSelected()) return;
      inv::openAttachedFile(image_.FileName.str());
    });
    // A click on the preview does the same as the Open button, so both open the highlighted file
    // through one handler.
    onAccepted("?ATTACHMENTCLICKREGION", [this] { press("?OPENIMAGE"); });
    onNewSelection("?ImageList", [this] { preview(); });
  }

  void Derive() override { load(); }
  void Dropped(const std::vector<std::string>& files) override { attach(files); }
  void Sized() override { preview_.fit(); }
  // Removes every listed attachment without testing whether the invoice is new. It must therefore
  // be called only for an invoice that was never saved.
  void Cancelled() override {
    if (rows_.empty()) return;
    const std::string folder = attachmentFolder(form.sys_);
    for (const auto& r : rows_) removeVendorAttachment(r.RecordID, folder);
  }

 private:
  std::vector<ImagesRecord> rows_;
  ImagesRecord image_;
  ui::VectorSource<ImagesRecord> src_{rows_, image_};
  std::unique_ptr<ui::Browse> images_;
  AttachmentPreview preview_{form, "?IMAGE", "?ATTACHMENTCLICKREGION", "?Sheet"};

  void load() {
    // The new rows go in before the source and browse are reset, and the preview comes last
    // because it shows the row selected after the reset.
    rows_ = inv::retentionAttachments(form.inv_.InvoiceID);
    src_.reset();
    images_->resetFromStart();
    win["?Tab:Attachments"].weight(rows_.empty() ? 400 : 700);
    preview();
  }

  void attach(const std::vector<std::string>& files) {
    if (files.empty()) return;
    const auto& inv = form.inv_;
    const std::string setting = attachmentCaptionSetting();
    const std::string folder = attachmentFolder(form.sys_);
    APVendorRecord v;
    // The vendor is read once for all the files; if it cannot be read, the caption is made with an
    // empty name.
    const std::string name = inv::readVendor(inv.VendorID, v) ? v.VendorName.str() : std::string();
    // the caption every invoice form gives: the file's name, or the invoice and its vendor
    for (const auto& f : files)
      attachFile("APInvB", inv.InvoiceID, f, folder, inv::invoiceAttachmentCaption(inv, name, setting, f), rt::today(), rt::clock());
    load();
  }

  void preview() {
    // With no rows or no selection the preview is hidden, so that the picture of a deleted
    // attachment does not stay on the screen. Otherwise fetchSelected has put the row into image_
    // for the next line.
    if (rows_.empty() || !images_->fetchSelected()) return preview_.hide();
    preview_.show(image_.ImageType.str(), image_.FileName.str());
  }
};

// The notes tab, with tags for choosing notes to print. As with the attachments, Build, Lists and
// Derive have to run in that order, and load() follows each edit or deletion.
class NotesPart : public RetentionPart {
 public:
  using RetentionPart::RetentionPart;

  void Build() override {
    win.tab("?Tab:Notes", "Notes");
    win.list("?NoteList");
    win.row();
    win.button("?SENDTO", "Send List Contents to...");
    win.button("?PRINTNOTES", "Print");
    win.button("?DASTAG", "&Tag");
    win.button("?DASTAGALL", "Tag &all");
    win.button("?DASUNTAGALL", "&Untag all");
    win.button("?INSERT", "&Add");
    win.button("?CHANGE", "&Change");
    win.button("?DELETE", "&Delete");
    win.end();
    win.end();
  }

  void Lists() override {
    src_.field("NOTE:Date", [](const NotesRecord& n) { return std::to_string(n.Date); })
        .order("NOTE:Date")
        .identity([](const NotesRecord& n) { return int64_t(n.RecordID); });
    notes_ = std::make_unique<ui::Browse>(form, win["?NoteList"], src_);
    notes_->column("", "", shown([] { return std::string(); }), 12).iconOnly = true;
    notes_->icons({"~Checkoff.ico", "~Checkon.ico"});
    // Icon numbers count from 1 in the order given above: 1 is the empty box and 2 the ticked one.
    // note_ holds the row being drawn.
    notes_->onRow([this](ui::Row& r) { r.cells[0].icon = tagged_.count(note_.RecordID) ? 2 : 1; });
    notes_->column("", "Date", shown([this] { return rt::format(static_cast<long long>(note_.Date), "@d2b"); }), 50);
    notes_->column("", "Subject", shown([this] { return note_.Heading.str(); }), 80);
    notes_->column("", "Note", shown([this] { return note_.Note.str(); }), 200);
  }

  void Wire() override {
    onAccepted("?DASTAG", [this] {
      if (!notes_->fetchSelected()) return;
      // erase returns 0 when the note was not tagged, and only then is it inserted, so the button
      // switches the tag on and off.
      if (!tagged_.erase(note_.RecordID)) tagged_.insert(note_.RecordID);
      notes_->reset();
    });
    onAccepted("?DASTAGALL", [this] {
      for (const auto& n : rows_) tagged_.insert(n.RecordID);
      notes_->reset();
    });
    onAccepted("?DASUNTAGALL", [this] {
      tagged_.clear();
      notes_->reset();
    });
    onAccepted("?PRINTNOTES", [this] {
      if (rows_.empty()) return;
      std::vector<bool> tags;
      // Builds one flag per row in the order of rows_: with notes 5, 8 and 9 listed and 8 tagged,
      // the flags are false, true, false.
      for (const auto& n : rows_) tags.push_back(tagged_.count(n.RecordID) > 0);
      printNotes("Invoice Notes", heading(), notesToPrint(rows_, tags));
      // Leaves no request or response behind for the next window that is called through these
      // globals.
      GlobalRequest = GlobalResponse = 0;
    });
    onAccepted("?SENDTO", [this] { sendListContents(*notes_, heading(), false); });
    onAccepted("?INSERT", [this] { edit(true); });
    onAccepted("?CHANGE", [this] { edit(false); });
    onAccepted("?DELETE", [this] {
      if (!notes_->fetchSelected()) return;
      if (ui::message("Are you sure you want to delete the highlighted note?", "Confirm Delete", ui::Icon::Question, "&Yes|&No", 2) != 1)
        return;
      inv::deleteRetentionNote(note_, listed_.of("Notes", note_.RecordID), form.prompts_);   // as the list read it
      load();
    });
  }

  void Opened() override { form.furniture().TagByButton(*notes_, "?DASTAG"); }   // the space bar and a click in the tag column
  void Derive() override { load(); }
  // Like the attachments, this drops all listed notes unasked, so it is meant only for an invoice
  // that was never saved.
  void Cancelled() override { inv::dropRetentionNotes(rows_); }

 private:
  std::vector<NotesRecord> rows_;
  // Passed along with a change or deletion, so that the note can be compared with its state when
  // the list was read.
  AsRead listed_;   // the row each note of the list was read from
  NotesRecord note_;
  ui::VectorSource<NotesRecord> src_{rows_, note_};
  std::unique_ptr<ui::Browse> notes_;
  // Tags are kept by record id and not by position, so they survive a reload. The id of a deleted
  // note may remain, but it matches no row.
  std::set<uint32_t> tagged_;

  void load() {
    // The old stamps are cleared before reading, so that listed_ and rows_ always come from the
    // same pass over the file.
    listed_.clear();
    rows_ = inv::retentionNotes(form.inv_.InvoiceID, &listed_);
    src_.reset();
    notes_->resetFromStart();
    win["?SENDTO"].disable(rows_.empty());
    win["?Tab:Notes"].weight(rows_.empty() ? 400 : 700);
  }

  std::string heading() const {
    const auto& inv = form.inv_;
    return "Notes for Invoice " + rt::clip(inv.InvoiceNo.str()) + " from Vendor (" + std::to_string(inv.VendorID) + ") " +
           rt::clip(form.vendorNameOnly());
  }

  void edit(bool insert) {
    if (viewOnly() || (!insert && !notes_->fetchSelected())) return;
    // Edits a copy, so cancelling leaves the listed note alone. The copy lives outside the loop
    // below, which is what keeps the typed text when the form opens again.
    NotesRecord note = insert ? NotesRecord() : note_;
    if (insert) {
      note.FileName = "APInvB";
      note.EntityID = std::to_string(form.inv_.InvoiceID);
      note.Date = rt::today();
      note.UserID = UserID.str();
    }
    // a note refused (another station changed it since the list read it) opens again with what was typed
    ReadStamp read = insert ? ReadStamp{} : listed_.of("Notes", note.RecordID);
    // The loop ends when the user cancels or the save succeeds. The list is reloaded either way,
    // so after a refused save and a cancel it shows the note as it now stands in the file.
    for (;;) {
      InvoiceNoteForm f(note, insert);
      if (f.Run() != ui::RequestCompleted) break;
      if (inv::saveRetentionNote(note, insert, form.prompts_, read)) break;
    }
    load();
  }
};

}  // namespace

std::unique_ptr<RetentionPart> makeAttachmentsPart(RetentionForm& f) { return std::make_unique<AttachmentsPart>(f); }
std::unique_ptr<RetentionPart> makeNotesPart(RetentionForm& f) { return std::make_unique<NotesPart>(f); }

}  // namespace twkap::retention_form
