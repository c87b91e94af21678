// The PO form's Notes tab: the PO's notes, tagged for printing.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/shared/job_ids.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/frame/windows/search_dialog.h"
#include "rt/ini.h"
#include "twkap/frame/edit_menu.h"
#include "twkap/invoices/line_rules.h"
#include "twkap/invoices/trade_entry.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/purchase_orders/po_pricing.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/purchase_orders/windows/po_procedures.h"
#include "twkap/purchase_orders/windows/po_windows.h"
#include "twkap/purchase_orders/windows/po_form/po_form.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/windows/drop_list_editor.h"
#include "twkap/stock_texts/stock_text_rules.h"
#include "twkap/stock_texts/windows/stock_texts.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/services.h"
#include "twkap/windows/exports.h"

namespace twkap::po_form {
namespace {

class NotesPart : public POFormPart {
 public:
  using POFormPart::POFormPart;

  void Build() override {
    win.tab("?NotesTab", "Notes");
    win.list("?Notes");
    win.row();
    win.button("?SendTo", "", "Send List Contents to ...").icon("sendto.ico");
    win.button("?AddNote", "&Add");
    win.button("?ChangeNote", "&Change");
    win.button("?DeleteNote", "&Delete");
    win.button("?TagNote", "&Tag");
    win.button("?UntagAll", "&Untag all");
    win.button("?TagAll", "Tag &all");
    win.button("?PrintNotes", "&Print");
    win.end();
    win.end();
  }

  void Lists() override {
    noteSrc_.field("ID", [](const NotesRecord& r) { return std::to_string(1000000000 + r.RecordID); }).order("ID").identity([](const NotesRecord& r) {
      return int64_t(r.RecordID);
    });
    note_ = std::make_unique<ui::Browse>(form, win["?Notes"], noteSrc_);
    note_->onPage(greenBar);
    // the tag mark with its icon: "~checkon.ico" tagged, "~checkoff.ico" not
    note_->column("", "", shown([this] { return noteTagged(noteCur_.RecordID) ? std::string("*") : std::string(); }), 12).iconOnly = true;
    note_->icons({"~checkoff.ico", "~checkon.ico"});
    note_->onRow([this](ui::Row& row) { row.cells[0].icon = TagIcon(noteTagged(noteCur_.RecordID)); });
    note_->column("", "Date", shown([this] { return rt::Picture("@d1b").format(static_cast<long long>(noteCur_.Date)); }), 45);
    note_->column("", "Heading", shown([this] { return noteCur_.Heading.str(); }), 80);
    note_->column("", "Note", shown([this] { return noteCur_.Note.str(); }), 200);
  }

  void Wire() override {
    onAccepted("?AddNote", [this] { addNote(); });
    onAccepted("?SendTo", [this] {
      if (notes_.empty()) return;
      sendListContents(*note_, "Notes for PO " + clip(h_.PONumber.str()) + " to Vendor (" + std::to_string(h_.VendorID) + ") " + vendorName_, false);
    });
    onAccepted("?ChangeNote", [this] { changeNote(); });
    onKey("?Notes", ui::MouseLeft2, [this] { press("?ChangeNote"); });
    onAccepted("?TagNote", [this] { tagNote(); });
    onKey("?Notes", ui::SpaceKey, [this] { tagNote(); });
    // a click in the tag column tags or untags the note clicked
    win["?Notes"].alert(ui::MouseLeft);
    onKey("?Notes", ui::MouseLeft, [this] {
      if (note_->mouseRow() > 0 && note_->mouseColumn() == 1) tagNote();
    });
    onAccepted("?PrintNotes", [this] {
      // the PO's tagged notes, or all of them; the filters are left as they were
      if (!h_.POID) return;
      const std::string job = JobField.str(), filter = ReportFilter.str();
      JobField = "PO";
      ReportFilter = std::to_string(h_.POID);
      LIMITPRINTNOTES();
      JobField = job;
      ReportFilter = filter;
      GlobalResponse = 0;
    });
    onAccepted("?UntagAll", [this] {
      untagAllNotes();
      reloadNotes();
    });
    onAccepted("?TagAll", [this] {
      win.busy(true);
      untagAllNotes();
      for (const auto& n : notes_) toggleNoteTag(n.RecordID);
      win.busy(false);
      reloadNotes();
    });
    onAccepted("?DeleteNote", [this] {
      if (viewOnly_ || !note_->fetchSelected()) return;
      if (ui::message("Are you sure you want to delete the highlighted note?", "Confirm Delete", ui::Icon::Question, "&Yes|&No") != 1) return;
      po::deletePONote(noteCur_, notesRead_.of("Notes", noteCur_.RecordID));   // as the list read it
      loadTabs();
    });
    form.deleteKey("?Notes", "?DeleteNote");
  }

  void Reload() override {
    notes_ = po::notesOf(h_.POID, &notesRead_);
    noteSrc_.reset();
    note_->resetFromStart();
    const bool stored = h_.POID != 0 && !viewOnly_;
    for (const char* b : {"?AddNote", "?ChangeNote", "?DeleteNote"}) win[b].disable(!stored);
    win["?SendTo"].disable(notes_.empty());   // sending needs a note to send
  }
  const char* InsertButton() const override { return "?AddNote"; }

 private:
  // The highlighted note tagged or untagged; it stays highlighted.
  void tagNote() {
    if (!note_->fetchSelected()) return;
    const int at = note_->selected();
    toggleNoteTag(noteCur_.RecordID);
    reloadNotes();
    note_->selectRow(at);
  }
  void reloadNotes() {
    const int at = note_->selected();
    noteSrc_.reset();
    note_->resetFromStart();
    if (at > 0 && at <= int(notes_.size())) note_->selectRow(at);
  }
  void changeNote() {
    if (viewOnly_ || !note_->fetchSelected()) return;
    std::string heading = clip(noteCur_.Heading.str()), text = noteCur_.Note.str();
    if (!NoteDialog(heading, text)) return;
    po::changePONote(noteCur_, notesRead_.of("Notes", noteCur_.RecordID), heading, text);   // over the note as read
    loadTabs();
  }

  void addNote() {
    if (viewOnly_ || !h_.POID) return;
    std::string heading, text;
    if (!NoteDialog(heading, text)) return;
    po::addPONote(h_.POID, heading, text);
    loadTabs();
  }

  POMasterRecord& h_ = form.h_;
  const bool& viewOnly_ = form.viewOnly_;
  const std::string& vendorName_ = form.vendorName_;
  std::vector<NotesRecord>& notes_ = form.notes_;
  AsRead notesRead_;   // the rows the notes listed were read from
  NotesRecord noteCur_;
  ui::VectorSource<NotesRecord> noteSrc_{notes_, noteCur_};
  std::unique_ptr<ui::Browse> note_;
};

}  // namespace

std::unique_ptr<POFormPart> makeNotesPart(POForm& f) { return std::make_unique<NotesPart>(f); }

}  // namespace twkap::po_form
