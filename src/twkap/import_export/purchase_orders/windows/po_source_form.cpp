// "PO Import Source": a PO import source's name, file type and format, date format, file names and
// the ordered fields of its header and detail records, with the small "Changing an Import Item"
// dialog that sets one field.  On OK the two lists become the source's layout string.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "rt/text.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/import_export/purchase_orders/windows/po_import_windows.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/shared/globals.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/services.h"

namespace twkap {
namespace {

namespace pi = po_import;
using vendor_ui::greenBar;
using vendor_ui::shown;

// Edits one purchase-order import source in a modal form and stores it. The form works on a copy
// of the caller's record: the layout string is parsed into two lists of field rows, the list
// buttons rearrange those rows, and OK turns them back into a layout that is checked and saved.
// The caller's record changes only after the save succeeds, so Cancel leaves it as it was. A row's
// number and start position follow from its place in the list, so each change to the rows must be
// followed by a renumbering before the list is redrawn.
std::string clip(const std::string& s) { return rt::clip(s); }

// The spreadsheet name of a place in a record: A ... Z, AA, AB ...
std::string columnName(int n) {
  // There is no zero digit in these names, hence the n - 1 in both places. For 28, 27 % 26 = 1
  // gives B and 27 / 26 = 1 goes round again for A, making AB. Zero gives an empty name.
  std::string s;
  for (; n > 0; n = (n - 1) / 26) s.insert(s.begin(), char('A' + (n - 1) % 26));
  return s;
}

// One field of a list: its place, name and width; the column name and start follow from the order.
struct FieldRow {
  int number = 0;
  std::string name;
  int width = 0;
  // Counted from 1, as the first character of a record is position 1.
  int start = 1;
};

// "Changing an Import Item": the name of one field, and its width for fixed-position files.
class ItemDialog : public ModuleWindow<ui::WindowManager> {
 public:
  // The dialog edits copies of the name and width. The caller's row is written only when OK passes
  // its check, so a cancelled dialog leaves the row alone.
  ItemDialog(FieldRow& row, const std::vector<std::string>& names, bool fixed)
      : ModuleWindow("Changing an Import Item", "UpdatePOMasterImportItem"), row_(row), name_(row.name), width_(row.width) {
    win.dropList("?FQField", "Contents of Field", ui::use(name_, "@s20")).items(names);
    win.entry("?FQLength", "Field Length", ui::use(width_, "@n3b"));
    win.buttons();
    win.button("?OK", "&OK");
    win.button("?Cancel", "&Cancel");
    win.end();
    fixed_ = fixed;
    onAccepted("?OK", [this] {
      win.updateAll();
      // The range is checked only for fixed-position files, since the width entry is hidden
      // otherwise. A refused width keeps the dialog open and puts the user back on the entry.
      if (fixed_ && (width_ < 0 || width_ > 99)) {
        ui::message("A field of a fixed-position file is 0 to 99 characters wide.", "Invalid Field Length", ui::Icon::Exclamation);
        select("?FQLength");
        return;
      }
      row_.name = name_;
      // A delimited file keeps the width the row already had, so switching the format back to
      // fixed position finds it again.
      row_.width = fixed_ ? width_ : row_.width;
      close(ui::RequestCompleted);
    });
    cancelButton("?Cancel", ui::RequestCancelled);
  }
  ui::Level Init() override {
    const ui::Level l = ModuleWindow::Init();
    win["?FQLength"].hide(!fixed_);
    return l;
  }

 private:
  FieldRow& row_;
  std::string name_;
  int width_ = 0;
  bool fixed_ = false;
};

// One of the form's two field lists with its seven buttons.
struct FieldList {
  // The source refers to rows and cur, so both must be declared before it. The column callbacks
  // also hold the list's address, so a FieldList must not be copied or moved once its browse is
  // made.
  std::vector<FieldRow> rows;
  FieldRow cur;
  ui::VectorSource<FieldRow> src{rows, cur};
  std::unique_ptr<ui::Browse> browse;
  // Each start is one past the end of the field before: widths 5, 10 and 3 give starts 1, 6 and
  // 16. A field of width 0 takes no room, and the next one starts at the same position.
  void renumber() {
    int start = 1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      rows[i].number = int(i) + 1;
      rows[i].start = start;
      start += rows[i].width;
    }
  }
};

class SourceForm : public ModuleWindow<ui::WindowManager> {
 public:
  // The controls are bound to rec_, the working copy, or to skip_. Whether this is a detail-only
  // source is taken from the record once and stays fixed while the form is open.
  SourceForm(JCLimitsRecord& s, bool isNew)
      : ModuleWindow(title(s, isNew), "UpdatePOMasterImport"), s_(s), rec_(s), isNew_(isNew), detailOnly_(s.ChangeOrderDetail != 0) {
    win.entry("?JCL:ReportTitle", "Source Name", ui::use(rec_.ReportTitle)).tip("Assign a Title to This Set of Limits").width(200);
    win.row();
    win.option("?JCL:Skip", "Import File Type", ui::use(skip_, "@n1"));
    win.radio("?JCL:Skip:0", "Two Separate Files", "0");
    win.radio("?JCL:Skip:1", "One File", "1");
    win.radio("?JCL:Skip:2", "One File, One Record", "2");
    win.end();
    win.option("?JCL:PrintOrder", "Import File Format", ui::use(rec_.PrintOrder));
    win.radio("?JCL:PrintOrder:C", "Comma Delimited", "C");
    win.radio("?JCL:PrintOrder:T", "Tab Delimited", "T");
    win.radio("?JCL:PrintOrder:F", "Fixed Position", "F");
    win.end();
    std::vector<std::string> formats(std::begin(pi::kDateFormats), std::end(pi::kDateFormats));
    win.dropList("?JCL:JobTo", "Date Field Format", ui::use(rec_.JobTo)).items(formats);
    win.end();
    win.sheet("?Sheet");
    win.tab("?HeaderTab", "Purchase Order Header File");
    win.row();
    win.entry("?JCL:NameFrom", "Import File Name", ui::use(rec_.NameFrom)).width(260);
    win.button("?LookupHeader", "", "Choose the file").icon("Lookup.ico");
    win.end();
    win.group("?HeaderGroup", "Fields");
    listControls("Header");
    win.end();
    win.check("?JCL:TypeB", "File includes header record", ui::use(rec_.TypeB));
    win.end();
    win.tab("?DetailTab", "Purchase Order Detail File");
    win.group("?DetailFileGroup", "File");
    win.row();
    win.entry("?JCL:NameTo", "Import File Name", ui::use(rec_.NameTo)).width(260);
    win.button("?LookupDetail", "", "Choose the file").icon("Lookup.ico");
    win.end();
    win.check("?JCL:TypeL", "File includes header record", ui::use(rec_.TypeL));
    win.end();
    win.group("?DetailGroup", "Fields");
    listControls("Detail");
    win.end();
    win.end();
    win.end();
    win.buttons();
    win.button("?OK", "OK");
    win.button("?Cancel", "Cancel");
    win.button("?Help", "Help");
    win.end();

    skip_ = rec_.Skip;
    // Codes become names for display here, and layout() turns them back. The number 0 and start 1
    // given to each row only hold the place until renumber() runs below.
    const pi::Layout layout = pi::parseLayout(rec_.FieldLayout.str());
    for (const auto& i : layout.header) header_.rows.push_back({0, pi::headerFieldName(i.code), i.width, 1});
    for (const auto& i : layout.detail) detail_.rows.push_back({0, pi::detailFieldName(i.code), i.width, 1});
    header_.renumber();
    detail_.renumber();
    makeList(header_, "?HeaderList");
    makeList(detail_, "?DetailList");
    wire(header_, "Header", true);
    wire(detail_, "Detail", false);

    onAccepted("?LookupHeader", [this] { lookup("?JCL:NameFrom", rec_.NameFrom); });
    onAccepted("?LookupDetail", [this] { lookup("?JCL:NameTo", rec_.NameTo); });
    onKey("?JCL:NameFrom", ui::F2Key, [this] { press("?LookupHeader"); });
    onKey("?JCL:NameTo", ui::F2Key, [this] { press("?LookupDetail"); });
    // The choice is copied into the record at once, because tabs() and names() read rec_.Skip and
    // not skip_.
    onAccepted("?JCL:Skip", [this] {
      win.updateAll();
      rec_.Skip = uint8_t(skip_);
      tabs();
    });
    // Both lists are redrawn as well as resized, because the text of the Length and Start Position
    // cells is blank unless the format is fixed position.
    onAccepted("?JCL:PrintOrder", [this] {
      win.updateAll();
      columns();
      header_.src.reset();
      detail_.src.reset();
      header_.browse->reset();
      detail_.browse->reset();
    });
    onAccepted("?OK", [this] { ok(); });
    cancelButton("?Cancel", ui::RequestCancelled);
    // The Insert key adds to the list of the tab in front: sheet value 2 is the detail tab, and
    // other values go to the header list.
    onKey("", ui::InsertKey, [this] { press(win["?Sheet"].value() == "2" ? "?DetailInsert" : "?HeaderInsert"); });
  }

  ui::Level Init() override {
    const ui::Level l = ModuleWindow::Init();
    tabs();
    columns();
    if (pi::isBuiltIn(rec_)) {
      // the built-in source reads the export file: only its file name and heading flag change
      for (const char* eq : {"?JCL:ReportTitle", "?JCL:Skip", "?JCL:PrintOrder", "?JCL:JobTo", "?HeaderGroup", "?DetailTab"}) win[eq].disable();
    }
    return l;
  }

 private:
  // Static because it supplies the base class's constructor argument, before the members of this
  // class exist.
  static std::string title(const JCLimitsRecord& s, bool isNew) {
    const std::string name = clip(s.ReportTitle.str());
    if (s.ChangeOrderDetail) return isNew ? "Adding a Purchase Order Detail Import Source (New)" : "Changing a Purchase Order Detail Import Source (" + name + ")";
    return isNew ? "Adding a Purchase Order Import Source  (New)" : "Changing a Purchase Order Import Source  (" + name + ")";
  }
  // Reads the working record, so a handler must call win.updateAll() first if the user may just
  // have changed the format.
  bool fixed() const { return clip(rec_.PrintOrder.str()) == "F"; }
  // "Length" and "Start Position" are shown only for a fixed-position file.
  void columns() {
    for (FieldList* l : {&header_, &detail_}) {
      ui::Browse& b = *l->browse;
      // A column is as wide as its heading needs, but not below the given least width. A heading
      // of 40 with padding 4 needs 46, so a least width of 30 gives way to 46.
      auto room = [&b](const char* heading, int least) { return std::max(least, b.headerTextWidth(heading) + b.headerPadding() + 2); };
      // Columns count from 1 in the order makeList() adds them, so 4 is Length and 5 is Start
      // Position. A new column placed before them would shift these numbers. Width 0 hides a
      // column.
      b.setColumnWidth(4, fixed() ? room("Length", 30) : 0);
      b.setColumnWidth(5, fixed() ? room("Start Position", 45) : 0);
    }
  }

  // The control names are built from the list's name, and wire() builds the same names to attach
  // the handlers, so the two must be changed together.
  void listControls(const std::string& which) {
    win.list("?" + which + "List").width(300);
    win.row();
    win.button("?" + which + "Insert", "&Add");
    win.button("?" + which + "Change", "&Change");
    win.button("?" + which + "Delete", "&Delete");
    win.button("?" + which + "Bottom", "\u21a7", "Move the field to the bottom").icon("vsmovend.ico");
    win.button("?" + which + "Up", "\u2191", "Move the field up").icon("vsmoveup.ico");
    win.button("?" + which + "Down", "\u2193", "Move the field down").icon("vsmovedn.ico");
    win.button("?" + which + "Top", "\u21a5", "Move the field to the top").icon("vsmovebg.ico");
    win.end();
  }
  void makeList(FieldList& l, const std::string& eq) {
    // The key is text, so 1000 is added to keep the digits equal in number: 1002 sorts before
    // 1010, whereas 2 would sort after 10. Both key and identity depend on renumber() having run.
    l.src.field("N", [](const FieldRow& r) { return std::to_string(1000 + r.number); }).order("N").identity([](const FieldRow& r) {
      return int64_t(r.number);
    });
    l.browse = std::make_unique<ui::Browse>(*this, win[eq], l.src);
    // The column callbacks run long after this call returns, so they keep a pointer to the list,
    // which is a member of the form.
    FieldList* p = &l;
    l.browse->column("", "Field #", shown([p] { return std::to_string(p->cur.number); }), 25, ui::Align::Right);
    l.browse->column("", "Column", shown([p] { return columnName(p->cur.number); }), 25);
    l.browse->column("", "Field Contents", shown([p] { return p->cur.name; }), 100);
    l.browse->column("", "Length", shown([this, p] { return fixed() ? std::to_string(p->cur.width) : std::string(); }), 30, ui::Align::Right);
    l.browse->column("", "Start Position", shown([this, p] { return fixed() ? std::to_string(p->cur.start) : std::string(); }), 45,
                     ui::Align::Right);
    l.browse->onPage(greenBar);
  }
  // Worked out afresh each time a field dialog opens, so the names offered follow the file type
  // chosen at that moment.
  std::vector<std::string> names(bool header) const {
    return header ? pi::headerNamesOffered(rec_.Skip, detailOnly_, GENERIC != 0) : pi::detailNamesOffered(rec_.Skip, GENERIC != 0);
  }
  void wire(FieldList& l, const std::string& which, bool header) {
    FieldList* p = &l;
    // Renumbering comes first because the source's order and identity are taken from the row
    // numbers. The row to select counts from 1, and 0 selects none, as when the last remaining row
    // was deleted.
    auto refresh = [this, p](int at) {
      p->renumber();
      p->src.reset();
      p->browse->resetFromStart();
      if (at >= 1) p->browse->selectRow(at);
    };
    onAccepted("?" + which + "Insert", [this, p, header, refresh] {
      win.updateAll();
      FieldRow r{int(p->rows.size()) + 1, "Not Used", 0, 1};   // no name chosen yet: written "00"
      // The dialog works on a local row, which joins the list only on OK.
      ItemDialog d(r, names(header), fixed());
      if (d.Run() != ui::RequestCompleted) return;
      p->rows.push_back(r);
      refresh(int(p->rows.size()));
    });
    onAccepted("?" + which + "Change", [this, p, header, refresh] {
      win.updateAll();
      const int at = p->browse->selected();
      // The browse counts rows from 1, so with no usable selection the handler does nothing, and
      // at - 1 is the index into the vector.
      if (at < 1 || at > int(p->rows.size())) return;
      FieldRow r = p->rows[std::size_t(at - 1)];
      ItemDialog d(r, names(header), fixed());
      if (d.Run() != ui::RequestCompleted) return;
      p->rows[std::size_t(at - 1)] = r;
      refresh(at);
    });
    onAccepted("?" + which + "Delete", [p, refresh] {
      const int at = p->browse->selected();
      if (at < 1 || at > int(p->rows.size())) return;
      p->rows.erase(p->rows.begin() + (at - 1));
      // The selection stays at the same place, now held by the following field. Deleting row 5 of
      // 5 selects row 4, and deleting the only row gives 0.
      refresh(std::min(at, int(p->rows.size())));
    });
    // The four move buttons share one handler. The init-capture of move copies the value, as the
    // loop's binding is gone by the time a button is pressed.
    for (auto [button, move] : {std::pair{"Up", po::Move::Up}, std::pair{"Down", po::Move::Down}, std::pair{"Top", po::Move::Top},
                                std::pair{"Bottom", po::Move::Bottom}})
      onAccepted("?" + which + button, [p, refresh, move = move] {
        const int at = p->browse->selected();
        if (at < 1 || at > int(p->rows.size())) return;
        // moveRow() works with indexes from 0 and returns the new one, so 1 is taken off going in
        // and added back for the selection.
        refresh(po::moveRow(p->rows, at - 1, move) + 1);
      });
    onKey("?" + which + "List", ui::MouseLeft2, [this, which] { press("?" + which + "Change"); });
  }
  void tabs() {
    // A detail-only source has one file and one field list, and both use the header tab's controls
    // under a changed title. In such a source header_ therefore holds the fields of the detail
    // lines.
    if (detailOnly_) {
      win["?JCL:Skip"].hide();
      win["?DetailTab"].tabHidden();
      win["?HeaderTab"].text("Purchase Order Detail File");
      return;
    }
    // Type 0 shows both tabs with a file name each, type 1 keeps both tabs but hides the detail
    // file name, and type 2 leaves only the first tab, whose list then describes the whole record.
    win["?DetailTab"].tabHidden(rec_.Skip == 2);
    win["?DetailFileGroup"].hide(rec_.Skip != 0);
    win["?HeaderTab"].text(rec_.Skip == 2 ? "Purchase Order File" : "Purchase Order Header File");
  }
  void lookup(const char* entry, rt::String<200>& field) {
    // Pending entries are taken over first, so that the dialog starts from the name as typed.
    win.updateAll();
    std::string chosen = clip(field.str());
    if (!ui::fileDialog("Select a Filename", chosen, "Text Files|*.txt;*.csv|All Files|*.*", ui::FileKeepDir)) return;
    field = chosen;
    win[entry].display();
  }
  // The rows' order in the lists becomes the order of the layout. Number and start are not carried
  // over, since renumber() derives them again when the source is next opened.
  pi::Layout layout() const {
    pi::Layout l;
    for (const auto& r : header_.rows) l.header.push_back({pi::headerCode(r.name), r.width});
    for (const auto& r : detail_.rows) l.detail.push_back({pi::detailCode(r.name), r.width});
    return l;
  }
  void ok() {
    win.updateAll();
    rec_.Skip = uint8_t(skip_);
    const pi::Layout l = layout();
    const pi::SourceRefusal why = pi::checkSource(rec_, l, isNew_);
    // An empty text means the source was accepted. Otherwise the form stays open, at the refused
    // field if one is named.
    if (!why.text.empty()) {
      if (GLO.AudibleBeeps) ui::beep();
      ui::message(why.text, why.title, ui::Icon::Exclamation);
      if (!why.field.empty()) {
        // The refusal is recognised by its title, so this text must match the one checkSource()
        // gives. The name is emptied for the user to enter another.
        if (why.title == "Duplicate Name") {
          rec_.ReportTitle = std::string();
          win[why.field].display();
        }
        select(why.field);
      }
      return;
    }
    std::string refusal;
    rec_.FieldLayout = pi::writeLayout(l, refusal);
    // A changed source is saved together with the record as first read, while a new one has no
    // earlier state to pass. If the save fails the form stays open with the user's entries.
    if (!pi::saveSource(rec_, isNew_, isNew_ ? nullptr : &s_)) return;   // s_: the source as the form read it
    // Done only after the save, so the caller gets the stored values on success and keeps its own
    // otherwise.
    s_ = rec_;
    close(ui::RequestCompleted);
  }

  // Belongs to the caller and must outlive the form.
  JCLimitsRecord& s_;
  JCLimitsRecord rec_;
  bool isNew_, detailOnly_;
  // The file type as an int for the radio control; the record's own field is a uint8_t, so the
  // value is copied across in both directions.
  int skip_ = 0;
  FieldList header_, detail_;
};

}  // namespace

bool UpdatePOMasterImport(JCLimitsRecord& source, bool isNew) {
  // Run() returns RequestCompleted only by way of ok(), so true also means that source now holds
  // the stored record.
  SourceForm f(source, isNew);
  return f.Run() == ui::RequestCompleted;
}

}  // namespace twkap
