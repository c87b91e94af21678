// "AP Invoice Import Source": the form in which a user adds, changes or views one invoice import
// source, with its item dialog "Changing an Import Item".
#include "twkap/import_export/windows/invoice_import_windows.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "db/file.h"
#include "rt/datetime.h"
#include "rt/text.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/invoices/batch_rules.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/queue_source.h"
#include "ui/services.h"

namespace twkap {
namespace {

namespace ie = import_export;
using rt::clip;
using vendor_ui::greenBar;
using vendor_ui::shown;

// ---- the item dialog ----------------------------------------------------------------------------

struct FieldRow {
  std::string name;
  int width = 0;
  // Number and position are worked out by refresh() from the row's place in its list. They are not
  // saved: the stored layout takes just a field code and a width from each row.
  int number = 0, position = 1;
  std::string column;
};

// "Changing an Import Item": the field's name and, for fixed-position files, its width.
class ItemDialog : public ModuleWindow<ui::WindowManager> {
 public:
  // The dialog edits its own copies of the name and width and writes them back through row_ once
  // OK has passed its check, so a cancelled dialog leaves the caller's row as it was. The caller's
  // row must outlive the dialog.
  ItemDialog(const char* procedure, FieldRow& row, const std::vector<std::string>& names, bool fixed)
      : ModuleWindow("Changing an Import Item", procedure), row_(row), name_(row.name), width_(row.width) {
    win.dropList("?FQField", "Contents of Field", ui::use(name_, "@s20")).items(names);
    win.entry("?FQLength", "Field Length", ui::use(width_, "@n2b"));
    win.buttons();
    win.button("?OK", "&OK");
    win.button("?Cancel", "&Cancel");
    win.end();
    fixed_ = fixed;
    cancelButton("?Cancel", ui::RequestCancelled);
    onAccepted("?OK", [this] {
      win.updateAll();
      // The limits match the two digits of the entry's picture. A value outside them keeps the
      // dialog open with the length entry selected, and row_ has not been touched at that point.
      if (width_ < 0 || width_ > 99) {
        ui::message("A field is 0 to 99 characters wide.", "Field Length", ui::Icon::Exclamation);
        select("?FQLength");
        return;
      }
      row_.name = name_;
      row_.width = width_;
      response = ui::RequestCompleted;
      close();
    });
  }
  ui::Level Init() override {
    const ui::Level l = ModuleWindow::Init();
    // Widths matter to fixed-position files alone. For the other formats the entry is hidden and
    // the row keeps the width it came with.
    win["?FQLength"].hide(!fixed_);
    return l;
  }

 private:
  FieldRow& row_;
  std::string name_;
  int width_;
  bool fixed_ = false;
};

// ---- the source form ----------------------------------------------------------------------------

std::string columnName(int n) {
  // Builds spreadsheet-style letters from the right, counting from 1 with no zero digit, hence the
  // n - 1 in both steps. 1 gives A, 26 gives Z; 28 gives B from 27 % 26, then 27 / 26 leaves 1,
  // which puts A in front: AB. Zero gives an empty text.
  std::string s;
  while (n > 0) {
    s.insert(s.begin(), char('A' + (n - 1) % 26));
    n = (n - 1) / 26;
  }
  return s;
}

// Works on member copies of the record and on two row lists, one for header fields and one for
// detail fields. The controls are bound to those copies, and the global JCL buffer is replaced in
// ok() after a successful save. An insert is the exception: it clears JCL and gives it defaults at
// the start.
class SourceForm : public ModuleWindow<ui::WindowManager> {
 public:
  explicit SourceForm(int req) : ModuleWindow("", "UpdateAPInvImport") {
    request = req;
    // A new source starts as a comma-delimited one with a month-first date. This has to happen
    // before rec_ is taken from JCL, because the form's fields are filled from rec_.
    if (req == ui::InsertRecord) {
      JCL.clear();
      JCL.Report = ie::kInvoiceFamily;
      JCL.PrintOrder = "C";
      JCL.JobTo = "MM/DD/YYYY";
    }
    rec_ = JCL.rec();
    // the stored row as the form read it: a change saved meanwhile by another user is not overwritten
    row_ = JCL.rowId();
    revision_ = JCL.revision();
    format_ = clip(rec_.PrintOrder.str()).empty() ? "C" : clip(rec_.PrintOrder.str());
    // The record's general-purpose fields carry the source's settings: Skip is the file type (0
    // two files, 1 one file with header and detail, 2 one record per invoice line), TypeE the
    // per-row choice, TypeB and TypeL the heading checks of the header and detail files.
    fileType_ = rec_.Skip;
    perRow_ = rec_.TypeE;
    headingB_ = rec_.TypeB;
    headingL_ = rec_.TypeL;
    title_ = clip(rec_.ReportTitle.str());
    dateFormat_ = clip(rec_.JobTo.str());
    nameFrom_ = clip(rec_.NameFrom.str());
    nameTo_ = clip(rec_.NameTo.str());
    // The stored layout is one text for both lists. It is split here and its codes are turned into
    // names for display; ok() turns the names back into codes and joins the lists again.
    const ie::LayoutParts parts = ie::walkLayout(rec_.FieldLayout.str());
    for (const auto& it : parts.header) header_.push_back({ie::headerFieldName(it.code), it.width, 0, 1, ""});
    for (const auto& it : parts.detail) detail_.push_back({ie::detailFieldName(it.code), it.width, 0, 1, ""});
    refresh(header_);
    refresh(detail_);

    win.title(req == ui::InsertRecord   ? "Adding an AP Invoice Import Source  (New)"
              : req == ui::ChangeRecord ? "Changing an AP Invoice Import Source  (" + title_ + ")"
                                        : "View Record");
    win.group("?UpperGroup", "");
    win.entry("?JCL:ReportTitle", "Source Name", ui::use(title_, "@s40")).tip("Assign a Title to This Set of Limits");
    win.row();
    win.option("?JCL:PrintOrder", "Import File Format", ui::use(format_, "@s1"));
    win.radio("?Format:C", "Comma Delimited", "C");
    win.radio("?Format:T", "Tab Delimited", "T");
    win.radio("?Format:F", "Fixed Position", "F");
    win.end();
    win.option("?JCL:Skip", "Import File Type", ui::use(fileType_, "@n1"));
    win.radio("?Type:0", "Two Separate Files", "0");
    win.radio("?Type:1", "One File with Header && Detail", "1");
    win.radio("?Type:2", "One File, One Record", "2");
    win.end();
    win.end();
    win.row();
    win.dropList("?JCL:JobTo", "Date Field Format", ui::use(dateFormat_, "@s10")).items(ie::dateFormatTexts());
    win.option("?JCL:TypeE", "", ui::use(perRow_, "@n1"));
    win.radio("?PerRow:1", "One Invoice per Row", "1");
    win.radio("?PerRow:0", "One Invoice per Vendor", "0");
    win.end();
    win.end();
    win.end();
    win.sheet("?Sheet");
    win.tab("?HeaderTab", "Invoice Header File");
    win.row();
    win.entry("?JCL:NameFrom", "Import File Name", ui::use(nameFrom_, "@s200")).width(220);
    win.button("?LookupFrom", "...", "Select a Filename");
    win.end();
    win.list("?HeaderList").width(300);
    win.row();
    win.button("?Insert:H", "&Add");
    win.button("?Change:H", "&Change");
    win.button("?Delete:H", "&Delete");
    win.check("?JCL:TypeB", "File includes header record", ui::use(headingB_, "@n1"));
    win.end();
    win.end();
    win.tab("?DetailTab", "Invoice Detail File");
    win.group("?DetailFileGroup", "");
    win.row();
    win.entry("?JCL:NameTo", "Import File Name", ui::use(nameTo_, "@s200")).width(220);
    win.button("?LookupTo", "...", "Select a Filename");
    win.end();
    win.check("?JCL:TypeL", "File includes header record", ui::use(headingL_, "@n1"));
    win.end();
    win.list("?DetailList").width(300);
    win.row();
    win.button("?Insert:D", "&Add");
    win.button("?Change:D", "&Change");
    win.button("?Delete:D", "&Delete");
    win.end();
    win.end();
    win.end();
    win.buttons();
    win.button("?MoveTop", "\u21a5", "Move to Top").icon("vsmovebg.ico");
    win.button("?MoveUp", "\u2191", "Move Up").icon("vsmoveup.ico");
    win.button("?MoveDown", "\u2193", "Move Down").icon("vsmovedn.ico");
    win.button("?MoveBottom", "\u21a7", "Move to Bottom").icon("vsmovend.ico");
    win.button("?OK", "OK");
    win.button("?Cancel", "Cancel");
    win.button("?Help", "Help");
    win.end();

    // The browses need the list controls, so they are made after the window has been laid out. The
    // first list shows header_, the second detail_.
    hBrw_ = list(win["?HeaderList"], hSrc_, hCur_);
    dBrw_ = list(win["?DetailList"], dSrc_, dCur_);
    cancelButton("?Cancel", ui::RequestCancelled);
    onAccepted("?OK", [this] { ok(); });
    onAccepted("?JCL:PrintOrder", [this] { columns(); });
    onAccepted("?JCL:Skip", [this] { fileTypeShown(); });
    onAccepted("?LookupFrom", [this] { lookup(nameFrom_); });
    onAccepted("?LookupTo", [this] { lookup(nameTo_); });
    onKey("?JCL:NameFrom", ui::F2Key, [this] { press("?LookupFrom"); });
    onKey("?JCL:NameTo", ui::F2Key, [this] { press("?LookupTo"); });
    // Both lists share their handlers. The flag h is captured by value, so each button keeps the
    // side it was registered for after the loop has ended.
    for (const char* side : {"H", "D"}) {
      const bool h = side[0] == 'H';
      onAccepted(std::string("?Insert:") + side, [this, h] { item(h, true); });
      onAccepted(std::string("?Change:") + side, [this, h] { item(h, false); });
      onAccepted(std::string("?Delete:") + side, [this, h] { removeRow(h); });
    }
    // The argument is a code for move(): -2 top, -1 up, 1 down, 2 bottom.
    onAccepted("?MoveTop", [this] { move(-2); });
    onAccepted("?MoveUp", [this] { move(-1); });
    onAccepted("?MoveDown", [this] { move(1); });
    onAccepted("?MoveBottom", [this] { move(2); });
    onKey("", ui::InsertKey, [this] { press(headerShowing() ? "?Insert:H" : "?Insert:D"); });
    onKey("", ui::AltKey | 'I', [this] { press(headerShowing() ? "?Insert:H" : "?Insert:D"); });
  }

  ui::Level Init() override {
    const ui::Level l = ModuleWindow::Init();
    win.alert(ui::InsertKey);
    win.alert(ui::AltKey | 'I');
    win["?JCL:NameFrom"].alert(ui::F2Key);
    win["?JCL:NameTo"].alert(ui::F2Key);
    win["?HeaderList"].alert(ui::MouseLeft2);
    win["?DetailList"].alert(ui::MouseLeft2);
    // These two bring the lists and tabs in line with the values read from the record; later they
    // run again whenever the format or file type is accepted.
    columns();
    fileTypeShown();
    const bool builtIn = ie::isBuiltInSource(title_);
    const bool locked = clip(title_) == ie::kLockedSourceName && request == ui::ChangeRecord;
    // A built-in source keeps its name, format and header layout, and its detail tab is disabled.
    // The header file's name, its lookup button and its heading check are not in this list, so
    // they can still be set.
    if (builtIn) {
      for (const char* c : {"?JCL:ReportTitle", "?JCL:PrintOrder", "?Format:C", "?Format:T", "?Format:F", "?JCL:Skip", "?Type:0",
                            "?Type:1", "?Type:2", "?JCL:JobTo", "?JCL:TypeE", "?PerRow:1", "?PerRow:0", "?HeaderList",
                            "?Insert:H", "?Change:H", "?Delete:H", "?DetailTab", "?MoveTop", "?MoveUp", "?MoveDown",
                            "?MoveBottom"})
        win[c].disable();
    }
    // The locked source is held back on a change only. Its name, format and both field lists are
    // fixed, while this list leaves the file type, the date format and the file names alone. When
    // a source is built in as well, both sets of controls are disabled.
    if (locked)
      for (const char* c : {"?JCL:ReportTitle", "?JCL:PrintOrder", "?Format:C", "?Format:T", "?Format:F", "?HeaderList",
                            "?Insert:H", "?Change:H", "?Delete:H", "?DetailList", "?Insert:D", "?Change:D", "?Delete:D",
                            "?MoveTop", "?MoveUp", "?MoveDown", "?MoveBottom"})
        win[c].disable();
    if (request == ui::ViewRecord)
      for (const char* c : {"?UpperGroup", "?Sheet", "?MoveTop", "?MoveUp", "?MoveDown", "?MoveBottom"}) win[c].disable();
    return l;
  }

  ui::Level TakeEvent() override {
    // A double click on a list acts as its Change button. The lists must have been alerted for the
    // mouse key in Init(), or this event would not arrive.
    if (event() == ui::Event::AlertKey && keyCode() == ui::MouseLeft2 && (field("?HeaderList") || field("?DetailList"))) {
      press(field("?HeaderList") ? "?Change:H" : "?Change:D");
      return ui::Level::Benign;
    }
    return ModuleWindow::TakeEvent();
  }

 private:
  using Source = ui::VectorSource<FieldRow>;

  std::unique_ptr<ui::Browse> list(ui::Control& c, Source& src, FieldRow& cur) {
    // The sort key is text, so 1000 is added to keep the digits equal in number: rows 2 and 10
    // become 1002 and 1010 and stay in order, where plain 2 would sort after 10.
    src.field("NUMBER", [](const FieldRow& r) { return std::to_string(1000 + r.number); }).order("NUMBER");
    auto b = std::make_unique<ui::Browse>(*this, c, src);
    // The columns read the buffer cur at display time, not a copy of the row, so cur has to live
    // as long as the browse.
    b->column("", "Field #", shown([&cur] { return std::to_string(cur.number); }), 30, ui::Align::Right);
    b->column("", "Column", shown([&cur] { return cur.column; }), 30);
    b->column("", "Field Contents", shown([&cur] { return cur.name; }), 100);
    b->column("", "Length", shown([&cur] { return std::to_string(cur.width); }), 30, ui::Align::Right);
    b->column("", "Start Position", shown([&cur] { return std::to_string(cur.position); }), 50, ui::Align::Right);
    b->onPage(greenBar);
    return b;
  }

  // Must run after any change to the order, number or width of the rows. A start position is 1
  // plus the widths before it: widths 10, 5 and 8 start at 1, 11 and 16.
  static void refresh(std::vector<FieldRow>& rows) {
    int pos = 1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      rows[i].number = int(i + 1);
      rows[i].column = columnName(int(i + 1));
      rows[i].position = pos;
      pos += rows[i].width;
    }
  }
  // Call this after changing a list: it renumbers the rows, resets the source, refills the browse
  // and then selects the given row, counted from 1. With 0 no row is selected, as for an empty
  // list.
  void reload(bool header, int select = 0) {
    auto& rows = header ? header_ : detail_;
    refresh(rows);
    (header ? hSrc_ : dSrc_).reset();
    ui::Browse& b = header ? *hBrw_ : *dBrw_;
    b.resetFromStart();
    if (select > 0) b.selectRow(select);
  }
  void columns() {
    win.updateAll();
    const bool fixed = format_ == "F";
    for (ui::Browse* b : {hBrw_.get(), dBrw_.get()}) {
      // Columns 4 and 5 are Length and Start Position, in the order list() adds them. A width of 0
      // hides them for delimited files, so adding a column before them means changing these
      // numbers.
      b->setColumnWidth(4, fixed ? 30 : 0);
      b->setColumnWidth(5, fixed ? 50 : 0);
    }
    reload(true);
    reload(false);
  }
  void fileTypeShown() {
    win.updateAll();
    // With one file for header and detail there is no second file to name, so just the file group
    // goes and the detail list stays. With one record per line the whole detail tab goes.
    win["?DetailFileGroup"].hide(fileType_ == 1);
    win["?DetailTab"].tabHidden(fileType_ == 2);
    // The choice between one invoice per row and one per vendor applies to single-record files,
    // and a built-in source does not let it be changed.
    win["?JCL:TypeE"].disable(fileType_ != 2 || ie::isBuiltInSource(title_));
  }
  // The move buttons and Insert work on the list of the tab that is showing (a file of one record
  // type has no detail tab).
  bool headerShowing() const { return fileType_ == 2 || win["?Sheet"].choice() != 2; }
  void lookup(std::string& name) {
    // Takes over what has been typed so far, since displayAll() below redraws the controls from
    // the members and would otherwise put back the old values.
    win.updateAll();
    std::string path = name;
    if (!ui::fileDialog("Select a Filename", path, kImportMask, ui::FileKeepDir)) return;
    name = path;
    win.displayAll();
  }
  void item(bool header, bool insert) {
    win.updateAll();
    auto& rows = header ? header_ : detail_;
    ui::Browse& b = header ? *hBrw_ : *dBrw_;
    int at = b.selected();
    // The selection counts from 1 and is 0 or out of range when there is nothing to change. Adding
    // needs no selected row.
    if (!insert && (at < 1 || at > int(rows.size()))) return;
    FieldRow row = insert ? FieldRow{"Not Used", 0, int(rows.size()) + 1, 1, ""} : rows[std::size_t(at - 1)];
    // The names on offer depend on the file type and the GENERIC setting, so they are asked for
    // each time the dialog opens.
    const auto names = header ? ie::headerNamesOffered(fileType_, GENERIC != 0) : ie::detailNamesOffered(fileType_, GENERIC != 0);
    ItemDialog d(header ? "UpdateAPInvImportItem" : "UpdateAPDetailImportItem", row, names, format_ == "F");
    if (d.Run() != ui::RequestCompleted) return;   // cancelled: the row as it was
    if (insert) {
      // A new row goes to the end of the list, wherever the selection was; the move buttons put it
      // in its place.
      rows.push_back(row);
      at = int(rows.size());
    } else {
      rows[std::size_t(at - 1)] = row;
    }
    reload(header, at);
  }
  void removeRow(bool header) {
    auto& rows = header ? header_ : detail_;
    ui::Browse& b = header ? *hBrw_ : *dBrw_;
    const int at = b.selected();
    if (at < 1 || at > int(rows.size())) return;
    rows.erase(rows.begin() + (at - 1));
    // Selects the row that moved up into the gap, or the new last row. Deleting row 3 of 3 selects
    // 2; deleting the sole row gives 0 and selects nothing.
    reload(header, std::min(at, int(rows.size())));
  }
  void move(int how) {
    const bool header = headerShowing();
    auto& rows = header ? header_ : detail_;
    ui::Browse& b = header ? *hBrw_ : *dBrw_;
    const int at = b.selected(), n = int(rows.size());
    if (at < 1 || at > n) return;
    int to = how == -2 ? 1 : how == -1 ? at - 1 : how == 1 ? at + 1 : n;
    // Up on the first row gives 0 and down on the last gives n + 1. Both are brought back to where
    // the row already is, and the next line then leaves.
    to = std::clamp(to, 1, n);
    if (to == at) return;
    FieldRow r = rows[std::size_t(at - 1)];
    rows.erase(rows.begin() + (at - 1));
    // The target index is right for both directions because the row has been taken out first.
    // Moving row 2 to 3 erases index 1 and inserts at index 2, which is third place again.
    rows.insert(rows.begin() + (to - 1), r);
    reload(header, to);
  }
  void ok() {
    win.updateAll();
    if (request == ui::ViewRecord) {
      response = ui::RequestCompleted;
      close();
      return;
    }
    // Both lists are written whatever the file type, so detail rows survive in the layout even
    // while their tab is hidden.
    std::vector<ie::LayoutItem> h, d;
    for (const auto& r : header_) h.push_back({ie::headerFieldCode(r.name), r.width});
    for (const auto& r : detail_) d.push_back({ie::detailFieldCode(r.name), r.width});
    const std::string layout = ie::writeLayout(h, d);
    // Checked before anything is saved, so a layout that is too long leaves the stored source
    // alone and the form open for rows to be removed.
    if (layout.size() > 500) {
      ui::message("The source has more fields than a layout holds (" + std::to_string(ie::kMaxLayoutItems) +
                      " with the separator). Remove some fields.",
                  "Too Many Fields", ui::Icon::Exclamation);
      return;
    }
    // Starts from the record as read, so fields this form does not show keep their values.
    JCLimitsRecord r = rec_;
    r.Report = ie::kInvoiceFamily;
    r.ReportTitle = title_;
    r.PrintOrder = format_;
    r.Skip = uint8_t(fileType_);
    r.JobTo = dateFormat_;
    r.TypeE = uint8_t(perRow_);
    r.TypeB = uint8_t(headingB_);
    r.TypeL = uint8_t(headingL_);
    r.NameFrom = nameFrom_;
    r.NameTo = nameTo_;
    r.FieldLayout = layout;
    // "Record Changed" when another user saved the source since the form read it
    if (!ie::saveInvoiceSource(r, request == ui::InsertRecord, row_, revision_)) return;   // reported; the form stays open
    // The shared buffer is set after the save has succeeded, so a refused save does not leave
    // unsaved values in it.
    JCL = r;
    response = ui::RequestCompleted;
    close();
  }

  JCLimitsRecord rec_;
  int64_t row_ = 0, revision_ = 0;
  std::string title_, format_, dateFormat_, nameFrom_, nameTo_;
  int fileType_ = 0, perRow_ = 0, headingB_ = 0, headingL_ = 0;
  std::vector<FieldRow> header_, detail_;
  FieldRow hCur_, dCur_;
  // Each source is tied to its list and its row buffer, so the lists and buffers are declared
  // above. The browses come last and are therefore destroyed first, while what they refer to still
  // exists.
  Source hSrc_{header_, hCur_}, dSrc_{detail_, dCur_};
  std::unique_ptr<ui::Browse> hBrw_, dBrw_;
};

}  // namespace

void UpdateAPInvImport() {
  const int req = takeRequest();
  // A delete opens no form: it removes the source whose LimitID is in JCL, and a failed delete is
  // answered as cancelled.
  if (req == ui::DeleteRecord) {
    giveResponse(ie::deleteInvoiceSource(JCL.LimitID) ? ui::RequestCompleted : ui::RequestCancelled);
    return;
  }
  SourceForm f(req);
  giveResponse(f.Run());
}

}  // namespace twkap
