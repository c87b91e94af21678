// The vendor form's Notes tab: the vendor's notes, tagged for printing.
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "twkap/vendors/windows/vendor_form/vendor_form.h"
#include "rt/text.h"

namespace twkap::vendor_form {
namespace {

// Lists the vendor's notes and lets the user tag, print, send, add, change and delete them. Lists
// reads the notes by the form's vendor and draws each row from the shared NOTE buffer, while Wire
// gives the buttons their work. Tags are looked up by the note's RecordID, so each tagging action
// ends by resetting the list to redraw its marks. Adding and changing go through procedure 10, and
// printing hands the vendor over in globals.
class NotesPart : public VendorFormPart {
 public:
  using VendorFormPart::VendorFormPart;

  void Build() override {
    win.list("?List:4");
    win.row();
    win.button("?DasTag", "&Tag");
    win.button("?DasTagAll", "Tag &all");
    win.button("?DasUntagAll", "&Untag all");
    win.button("?PrintNotes", "Print");
    win.button("?SendTo:2", "Send List Contents To...");
    win.button("?Insert:4", "&Add");
    win.button("?Change:4", "&Change");
    win.button("?Delete:4", "&Delete");
    win.end();
  }

  void Lists() override {
    notes_ = childList(Access_Notes, NotesRecord::KeyVendorID, 1,
                       std::vector<std::string>{"NOTE:RecordID"},
                       [this] { NOTE.VendorID = form.vendor().VendorID; });
    auto& nb = *(notes_->browse = std::make_unique<ui::Browse>(form, win["?List:4"], notes_->rows));
    // The first two columns have no text; onRow below fills them with the tag mark and the
    // reminder bell.
    addColumn(nb, "", "", [] { return std::string(); }, 12).iconOnly = true;
    addColumn(nb, "", "", [] { return std::string(); }, 12).iconOnly = true;
    addColumn(nb, "NOTE:Date", "Date", [] { return shortDate(NOTE.Date); }, 35);
    addColumn(nb, "NOTE:Heading", "Subject", [] { return NOTE.Heading.str(); }, 80);
    addColumn(nb, "NOTE:Note", "Note", [] { return rt::cutChars(NOTE.Note.str(), 255); }, 1020);
    nb.icons({"~Checkoff.ico", "~Checkon.ico", "~bell.ico", "~checkoff.ico"});
    // The 10 is the number under which Wire registers the note editor, and the two must stay
    // equal.
    nb.updateButtons(&win["?Insert:4"], &win["?Change:4"], &win["?Delete:4"], 10);
    form.childButtons({"?List:4", "?Insert:4", "?Change:4", "?Delete:4", "notes", notes_.get()});
    nb.onRow([](ui::Row& r) {
      // Icons are counted from 1 in the list given above: a tagged note with a reminder shows 2
      // and 3, an untagged one without a reminder 1 and 4.
      r.cells[0].icon = noteTagged(NOTE.RecordID) ? 2 : 1;
      r.cells[1].icon = NOTE.RemindType ? 3 : 4;
    });
    nb.onPage([this](std::vector<ui::Row>& rows) {
      vendor_ui::greenBar(rows);
      win["?SendTo:2"].disable(rows.empty());  // nothing to send from an empty list
    });
  }

  void Wire() override {
    form.runProcedure(10, [this] {
      // Only a new note is given the form's vendor; a note being changed keeps the one it has.
      if (GlobalRequest == InsertRecord) NOTE.VendorID = form.vendor().VendorID;
      UpdateVendorNote();
    });
    onAccepted("?DasTag", [this] {
      // Also loads the selected note into NOTE, whose RecordID is the one toggled.
      if (!notes_->browse->fetchSelected()) return;
      toggleNoteTag(NOTE.RecordID);
      notes_->browse->reset();
    });
    // The space bar on the notes and a click in their tag column work "Tag" too.
    form.furniture().TagByButton(*notes_->browse, "?DasTag");
    onAccepted("?DasTagAll", [this] {
      tagAllNotes(form.ownedVendor());
      notes_->browse->reset();
    });
    onAccepted("?DasUntagAll", [this] {
      untagAllNotes();
      notes_->browse->reset();
    });
    onAccepted("?PrintNotes", [this] { printNotes(); });
    onAccepted("?SendTo:2", [this] { sendListContents(*notes_->browse, "Notes for Vendor (" + std::to_string(form.vendor().VendorID) + ") " + form.vendor().VendorName.str(), false); });
  }

  void VendorChanged() override { notes_->browse->resetFromStart(); }

  bool Accepted() override {
    if (field("?Insert:4")) JobField = "";
    return true;
  }

  const char* InsertButton() const override { return "?Insert:4"; }

 private:
  // The report is told the vendor through JobField and ReportFilter; both are given back as they
  // were, since the form reads ReportFilter to know where it was opened from.
  void printNotes() {
    // Moves what is typed in the writable controls into their fields before the report runs.
    // Read-only controls are passed over.
    for (auto& c : win.controls())
      if (c->binding() && !c->isReadOnly()) c->update();
    // Copied before either global is overwritten. A return added between here and the restoring
    // lines would leave the report's values behind for the form to read.
    const std::string filter = ReportFilter.str(), job = JobField.str();
    JobField = "Vendor";
    ReportFilter = std::to_string(form.vendor().VendorID);
    LIMITPRINTNOTES();
    ReportFilter = filter;
    JobField = job;
    // Cleared so that the report's request and answer are not taken for those of the form.
    GlobalRequest = GlobalResponse = 0;
  }

  // Set in Lists, which must run before the handlers and VendorChanged use it.
  std::unique_ptr<ChildList> notes_;
};

}  // namespace

std::unique_ptr<VendorFormPart> makeNotesPart(VendorForm& f) { return std::make_unique<NotesPart>(f); }

}  // namespace twkap::vendor_form
