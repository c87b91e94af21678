/*
 * Shows a form's bands and items on a scaled drawing and turns buttons, keys, list picks and
 * property entries into changes of one in-memory form. Events arrive in TakeEvent, which calls the
 * editing operations; these change form_ and then refresh the window and canvas from it. band_ and
 * item_ hold the current selection as indexes into form_, with item_ counted within band_. Edits
 * that could stop a form from compiling go through take(), while size, position and deletion edits
 * save an undo copy themselves. setup() has to run before Init(), which builds the canvas and
 * fills the list from what setup() stored.
 */
#include "designer/editor.h"

#include <QApplication>
#include <QFrame>
#include <QLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "designer/canvas.h"
#include "ui/services.h"

namespace designer {

// Lays out the window and ties each entry to a member variable. The variables are a copy of the
// selection, not the form itself: showProperties and refresh fill them, and TakeEvent carries
// accepted values back into form_.
Editor::Editor(std::string title, std::string procedure) : WindowManager(std::move(title), std::move(procedure)) {
  win.row("?FileRow");
  win.entry("?FileName", "Form &file", ui::use(fileName_, "@s80"));
  win.button("?Open", "&Open");
  win.dropList("?Band", "B&and", ui::use(bandName_, "@s40"));
  win.entry("?BandHeight", "Band &height", ui::use(bandHeight_, "@n6"));
  win.entry("?BreakOn", "Brea&k on", ui::use(breakOn_, "@s40"));
  win.check("?Previous", "Prev&ious record", ui::use(previous_, "@n1"));
  win.end();
  win.row("?Tools");
  win.button("?AddText", "Add &Text");
  win.button("?AddField", "Add &Field");
  win.button("?AddExpression", "Add E&xpression");
  win.button("?AddLine", "Add &Line");
  win.button("?AddBox", "Add Bo&x");
  win.button("?AddPicture", "Add Pi&cture");
  win.button("?AddBand", "Add Ba&nd");
  win.button("?Delete", "&Delete");
  win.button("?Undo", "&Undo");
  win.end();
  win.row("?Work");
  win.panel("?Canvas");
  // Ends the canvas panel only. The row stays open so that the item group stands beside the
  // canvas; the two ends after the field list close the group and then the row.
  win.end();
  win.group("?Item", "Item");
  win.entry("?X", "&X", ui::use(px_, "@n-7"));
  win.entry("?Y", "&Y", ui::use(py_, "@n-7"));
  win.entry("?W", "&Width", ui::use(pw_, "@n-7"));
  win.entry("?H", "H&eight", ui::use(ph_, "@n-7"));
  win.entry("?Value", "&Value", ui::use(value_, "@s255"));
  win.entry("?Picture", "&Picture", ui::use(picture_, "@s30"));
  win.entry("?Face", "F&ont", ui::use(face_, "@s40"));
  win.entry("?Size", "&Size", ui::use(size_, "@n5.1"));
  win.check("?Bold", "&Bold", ui::use(bold_, "@n1"));
  win.dropList("?Align", "Ali&gn", ui::use(align_, "@s10"));
  win.dropList("?Total", "To&tal", ui::use(total_, "@s10"));
  win.list("?Fields");
  win.end();
  win.end();
  win.buttons();
  win.button("?Save", "&Save");
  win.button("?Preview", "Test &Print");
  win.button("?Close", "&Close");
  win.end();
  // These texts are compared word for word in takeProperties, where one it does not know counts as
  // Left or None. Change them in both places.
  win["?Align"].items({"Left", "Center", "Right"});
  win["?Total"].items({"None", "Sum", "Count"});
  win["?BreakOn"].width(150);
  for (const char* eq : {"?Value", "?Face"}) win[eq].width(150);
  // row_ is the buffer the list works through: after a successful fetchSelected() the highlighted
  // field is read from row_, not from rows_.
  source_ = std::make_unique<ui::VectorSource<FieldRow>>(rows_, row_);
  // The fields as the procedure lists them (file by file), or by caption.
  source_->field("caption", [](const FieldRow& r) { return r.caption; })
      .numericField("id", [](const FieldRow& r) { return double(r.id); })
      .identity([](const FieldRow& r) { return r.id; })
      .order("id")
      .order("caption");
  // The list keeps working with source_, which works with rows_ and row_. The members are declared
  // in that order, so they are destroyed the other way round, the list first.
  list_ = std::make_unique<ui::Browse>(*this, win["?Fields"], *source_);
  list_->column("caption", "Field", ui::use(row_.caption, "@s40"), 110);
  list_->column("group", "From", ui::use(row_.group, "@s20"), 50);
  list_->column("name", "Name", ui::use(row_.name, "@s40"), 90);
  list_->holdAll();
  list_->dragId(kFieldDrag);
}

Editor::~Editor() = default;

// Works out the starting form: the blank one, replaced by the parsed file when a file is named and
// exists. A name without a file keeps the blank form, and path_ already holds where that file
// would be.
void Editor::setup(EditorSetup s) {
  setup_ = std::move(s);
  fileName_ = setup_.fileName;
  form_ = setup_.blank;
  form_.reportType = setup_.fields.reportType;
  // 3000 mils high. A new form needs a band to start with, because items can be added only to an
  // existing band.
  if (form_.bands.empty()) form_.bands.push_back(Band{BandKind::Detail, "Detail", 3000, std::nullopt, {}});
  if (!fileName_.empty()) {
    path_ = pathInFolder(setup_.folder, fileName_);
    read_ = readFormFile(path_);
    if (read_.existed) form_ = parseFormWithOrigins(read_.text).form;
  }
  // Taken after the defaults and the file are in place, so an untouched form, new or loaded, does
  // not count as changed.
  saved_ = form_;
  rows_.clear();
  // Numbers the rows from 1 in the order they are given, so the "id" order of the list repeats the
  // order of the caller's fields.
  int64_t id = 0;
  for (const Field& f : setup_.fields.fields) rows_.push_back(FieldRow{++id, f.caption, f.name, f.picture, f.group});
}

// Builds the canvas inside the panel's widget once the base class has made the window. If the base
// answers anything but Benign, nothing is built and canvas_ stays null, which is why other methods
// test it.
ui::Level Editor::Init() {
  const ui::Level l = WindowManager::Init();
  if (l != ui::Level::Benign) return l;
  ui::Control& c = win["?Canvas"];
  QWidget* frame = c.widget();
  frame->setFocusPolicy(Qt::StrongFocus);
  auto* area = new QScrollArea;
  // The viewport and the canvas placed in it let mouse events through to the widgets behind them,
  // so the filter installed on the frame below can handle them.
  area->viewport()->setAttribute(Qt::WA_TransparentForMouseEvents);
  area->setMinimumSize(680, 420);
  canvas_ = new Canvas(*this);
  // The scroll area takes ownership of the canvas. canvas_ is only a pointer to it and must not be
  // deleted here.
  area->setWidget(canvas_);
  frame->layout()->addWidget(area);
  frame->installEventFilter(new FrameMouse(frame, canvas_));
  frame->setAcceptDrops(true);
  // The arrows and Delete are asked for on the canvas alone, since they have their own use while
  // typing in an entry. Ctrl+Z is asked for on the whole window.
  for (int k : {ui::LeftKey, ui::RightKey, ui::UpKey, ui::DownKey}) {
    c.alert(k);
    c.alert(k | ui::ShiftKey);
  }
  c.alert(ui::DeleteKey);
  win.alert(ui::CtrlKey | ui::letterKey('Z'));
  list_->reset();
  refresh();
  return l;
}

// Adds up the bands above: a title strip, the scaled height and one pixel each. At 0.08 pixels per
// mil a first band of 3000 mils puts the second at kTitle + 241. Each height is cut to whole
// pixels before adding, so code that draws or hit-tests bands has to round the same way.
int Editor::bandTop(int band) const {
  int top = 0;
  for (int b = 0; b < band && b < int(form_.bands.size()); ++b)
    top += Canvas::kTitle + int(form_.bands[size_t(b)].height * scale_) + 1;
  return top;
}

Editor::Box Editor::itemBox(int band, int item) const { return itemBoxAt(band, item, bandTop(band)); }

// Both indexes must be valid; they are not checked. Passing the band's top in saves adding up the
// bands above again for each item.
Editor::Box Editor::itemBoxAt(int band, int item, int bandTopPx) const {
  const Item& it = form_.bands[size_t(band)].items[size_t(item)];
  const int top = bandTopPx + Canvas::kTitle;
  int x = it.x, y = it.y, w = it.width, h = it.height;
  // A line may run left or up with a negative extent, so its box is turned round: x 1000 with
  // width -500 becomes x 500 with width 500, or 40 pixels from pixel 40.
  if (it.kind == ItemKind::Line) {
    if (w < 0) { x += w; w = -w; }
    if (h < 0) { y += h; h = -h; }
  }
  // At least 4 pixels each way, so that a level line with height 0 still has an area to show and
  // to hit.
  return Box{int(x * scale_), top + int(y * scale_), std::max(int(w * scale_), 4), std::max(int(h * scale_), 4)};
}

// Rebuilds everything the window shows from form_, band_ and item_. Call it after changing any of
// them, since the entries and the canvas size do not follow by themselves.
void Editor::refresh() {
  std::vector<std::string> names;
  for (const Band& b : form_.bands) names.push_back(b.name);
  // The band list is filled before the window first shows as well: a form opened with the window
  // shows its band at once.
  bandName_ = band_ < int(form_.bands.size()) ? form_.bands[size_t(band_)].name : "";
  win["?Band"].items(names);
  // The drop list counts from 1 and band_ from 0; TakeEvent takes the 1 off again.
  win["?Band"].choose(band_ + 1);
  const Band* band = band_ < int(form_.bands.size()) ? &form_.bands[size_t(band_)] : nullptr;
  bandHeight_ = band ? band->height : 0;
  breakOn_ = band ? band->on : "";
  previous_ = band && band->previous;
  if (isOpen()) {
    win["?BreakOn"].disable(!band || !band->group());
    win["?Previous"].disable(!band || band->kind != BandKind::Detail);
  }
  showProperties();
  if (canvas_) canvas_->resizeToForm();
}

// Fills the panel from the selected item, or with neutral values when there is none. item_ must be
// -1 or valid for band_, as it is used as an index unchecked.
void Editor::showProperties() {
  const bool has = item_ >= 0;
  if (has) {
    const Band& b = form_.bands[size_t(band_)];
    const Item& it = b.items[size_t(item_)];
    px_ = it.x; py_ = it.y; pw_ = it.width; ph_ = it.height;
    value_ = it.value;
    picture_ = it.picture;
    // The item's own font wins, then the band's, then the form's. The panel therefore shows the
    // font in effect, even when the item has none of its own.
    const Font f = it.font ? *it.font : b.font ? *b.font : form_.font;
    face_ = f.face;
    size_ = f.size;
    bold_ = f.bold;
    align_ = kAlign[int(it.align)];
    total_ = kTotal[int(it.total)];
  } else {
    px_ = py_ = pw_ = ph_ = 0;
    value_.clear(); picture_.clear(); face_.clear();
    size_ = 0; bold_ = 0; align_ = "Left"; total_ = "None";
  }
  // Before the window is open only the variables are set; there are no controls to enable or
  // display yet.
  if (!isOpen()) return;
  // Sets all the entries alike first. The lines below then narrow them by kind, and would be
  // overruled if they came before this loop.
  for (const char* eq : {"?X", "?Y", "?W", "?H", "?Value", "?Picture", "?Face", "?Size", "?Bold", "?Align", "?Total"})
    win[eq].disable(!has);
  if (has) {
    const ItemKind k = form_.bands[size_t(band_)].items[size_t(item_)].kind;
    const bool textual = k == ItemKind::Text || k == ItemKind::Field || k == ItemKind::Expression;
    for (const char* eq : {"?Face", "?Size", "?Bold", "?Align"}) win[eq].disable(!textual);
    win["?Picture"].disable(k != ItemKind::Field && k != ItemKind::Expression);
    win["?Value"].disable(k == ItemKind::Line || k == ItemKind::Box);
    // a total is what a group footer adds up over its group
    win["?Total"].disable(form_.bands[size_t(band_)].kind != BandKind::GroupFooter ||
                          (k != ItemKind::Field && k != ItemKind::Expression));
  }
  win.displayAll();
}

// Copies the whole form, so it must be called before form_ is touched; called afterwards, undo
// would bring back the changed form.
void Editor::remember() { undo_.push_back(form_); }

// Checks the candidate before anything is changed, so a refused form leaves both form_ and the
// undo list as they were.
bool Editor::take(Form next) {
  std::string why;
  if (!check(next, why)) {
    ui::message(why, "Form Designer", ui::Icon::Exclamation);
    return false;
  }
  remember();
  form_ = std::move(next);
  return true;
}

// Compiles the form only to see whether that throws, and drops the result. The error text comes
// back in why. Without bindings there is nothing to compile against and every form passes.
bool Editor::check(const Form& f, std::string& why) const {
  if (!setup_.bindings) return true;
  try {
    CompiledForm c(f, setup_.fields, *setup_.bindings, setup_.folder, false);
  } catch (const FormError& e) {
    why = e.what();
    return false;
  }
  return true;
}

// Clears the selection even when the band stays the same, because item_ means nothing outside its
// band. A number out of range is ignored, including the -1 that comes from an empty choice in the
// drop list.
void Editor::chooseBand(int b) {
  if (b < 0 || b >= int(form_.bands.size())) return;
  band_ = b;
  item_ = -1;
  refresh();
}

// Any index outside the current band means no selection. The form itself is unchanged, so the
// panel is refilled and the canvas repainted without a full refresh.
void Editor::select(int item) {
  const int n = band_ < int(form_.bands.size()) ? int(form_.bands[size_t(band_)].items.size()) : 0;
  item_ = item >= 0 && item < n ? item : -1;
  showProperties();
  if (canvas_) canvas_->update();
}

// Builds the item in a copy of the form and lets take() decide, so a refused value leaves no
// trace.
bool Editor::add(ItemKind kind, const std::string& value) {
  if (band_ >= int(form_.bands.size())) return false;
  Form next = form_;
  Band& b = next.bands[size_t(band_)];
  Item it;
  it.kind = kind;
  int y = 0;
  // Finds the lowest bottom edge in the band. A line drawn upwards has a negative height and
  // counts with its y alone.
  for (const Item& o : b.items) y = std::max(y, o.y + std::max(o.height, 0));
  // Keeps the new item's top 200 mils above the band's bottom: with items down to 900 in a band of
  // 1000 it goes to 800, overlapping them. In a band lower than 200 it starts at 0.
  it.y = std::min(snap(y), std::max(0, b.height - 200));
  it.value = value;
  switch (kind) {
    case ItemKind::Text: if (it.value.empty()) it.value = "Text"; break;
    case ItemKind::Field: {
      const Field* f = setup_.fields.find(value);
      if (!f) {
        ui::message("Choose a field of the list first.", "Add Field", ui::Icon::Exclamation);
        return false;
      }
      it.value = f->name;
      it.picture = f->picture;
      // a field that needs a font of its own (the MICR line) takes it, and the width it needs
      it.font = f->font;
      it.width = f->width > 0 ? f->width : 2000;
      break;
    }
    case ItemKind::Expression: if (it.value.empty()) it.value = "''"; it.width = 2000; break;
    case ItemKind::Line: it.height = 0; it.width = 2000; break;
    case ItemKind::Box: it.height = 500; break;
    case ItemKind::Picture: it.height = 1000; break;
  }
  b.items.push_back(it);
  if (!take(std::move(next))) return false;
  // Read from form_, since next has been moved from and b referred into it.
  item_ = int(form_.bands[size_t(band_)].items.size()) - 1;
  refresh();
  return true;
}

// Refuses an empty or used name, the three reserved names, and a second page header or footer,
// without a message. The new band is selected with no item.
bool Editor::addBand(BandKind kind, const std::string& name, int height) {
  Form next = form_;
  if (name.empty() || next.band(name) || name == "header" || name == "footer" || name == "form") return false;
  for (const Band& b : next.bands)
    if ((kind == BandKind::Header || kind == BandKind::Footer) && b.kind == kind) return false;
  Band b{kind, name, height, std::nullopt, {}};
  // The drawing follows the printing: page header first, group headers before the details, group
  // footers after them, the page footer last.
  size_t at = next.bands.size();
  if (kind == BandKind::Header) at = 0;
  else if (kind == BandKind::GroupHeader) {
    at = 0;
    while (at < next.bands.size() && (next.bands[at].kind == BandKind::Header || next.bands[at].kind == BandKind::GroupHeader)) ++at;
  } else if (kind != BandKind::Footer) {
    while (at > 0 && next.bands[at - 1].kind == BandKind::Footer) --at;
  }
  next.bands.insert(next.bands.begin() + long(at), b);
  remember();
  form_ = std::move(next);
  band_ = int(at);
  item_ = -1;
  refresh();
  return true;
}

// Changes only group bands. Text that is not a field name is looked up among the captions, so a
// name wins over an equal caption; text that matches neither is left for take() to judge.
bool Editor::breakOn(const std::string& fieldOrCaption) {
  if (band_ >= int(form_.bands.size()) || !form_.bands[size_t(band_)].group()) return false;
  // the field by its name or by its caption as the list shows it
  std::string name = rt_trim(fieldOrCaption);
  if (!name.empty() && !setup_.fields.find(name))
    for (const Field& f : setup_.fields.fields)
      if (f.caption == name) name = f.name;
  Form next = form_;
  next.bands[size_t(band_)].on = name;
  // Accepting the entry unchanged succeeds without adding an undo step.
  if (next == form_) return true;
  if (!take(std::move(next))) {
    // Puts the stored break field back into the entry in place of the refused text.
    refresh();
    return false;
  }
  refresh();
  return true;
}

// fetchSelected() has to succeed first, as it puts the dragged field into row_.
bool Editor::dropField(int band, int x, int y) {
  if (band < 0 || band >= int(form_.bands.size()) || !list_->fetchSelected()) return false;
  chooseBand(band);
  if (!add(ItemKind::Field, row_.name)) return false;
  // The position is set straight on the added item. add() has already saved the form from before
  // the drop, so a single undo removes the field again.
  Item& it = form_.bands[size_t(band_)].items[size_t(item_)];
  it.x = x;
  it.y = y;
  refresh();
  return true;
}

// Reads, parses and checks into local variables and replaces the current form only when all of
// that has worked. After an error the old form, path and undo list are still in place.
bool Editor::open() {
  if (isOpen()) win["?FileName"].update();
  if (!keepOrSaveChanges()) return false;
  try {
    const std::string path = pathInFolder(setup_.folder, fileName_);
    FormFileRead read = readFormFile(path);
    // Thrown so that a missing file is reported by the same handler as a faulty one.
    if (!read.existed) throw FormError(0, 0, "The form file \"" + path + "\" cannot be opened: there is no such file.");
    Form f = parseFormWithOrigins(read.text).form;
    std::string why;
    if (!check(f, why)) throw FormError(0, 0, why);
    path_ = path;
    read_ = std::move(read);
    form_ = saved_ = std::move(f);
  } catch (const FormError& e) {
    ui::message(e.what(), "Open Form", ui::Icon::Exclamation);
    return false;
  }
  // The saved steps belong to the form that was open before, and undoing into them would bring
  // that form back under the new path.
  undo_.clear();
  band_ = 0;
  item_ = -1;
  refresh();
  return true;
}

// Gives the selected item its place and size, in mils, as one undo step. Unchanged values add no
// step, and negative positions are not held back here.
void Editor::placeSelected(int x, int y, int w, int h) {
  if (item_ < 0) return;
  Item& it = form_.bands[size_t(band_)].items[size_t(item_)];
  if (it.x == x && it.y == y && it.width == w && it.height == h) return;
  remember();
  Item& i2 = form_.bands[size_t(band_)].items[size_t(item_)];
  i2.x = x; i2.y = y; i2.width = w; i2.height = h;
  refresh();
}

void Editor::moveSelected(int dx, int dy) {
  if (item_ < 0) return;
  const Item& it = form_.bands[size_t(band_)].items[size_t(item_)];
  placeSelected(it.x + dx, it.y + dy, it.width, it.height);
}

// A line may pass through zero and turn round, while other kinds stop at 0: with dw -50 a width of
// 30 becomes -20 for a line and 0 for a box.
void Editor::resizeSelected(int dw, int dh) {
  if (item_ < 0) return;
  const Item& it = form_.bands[size_t(band_)].items[size_t(item_)];
  const bool line = it.kind == ItemKind::Line;
  placeSelected(it.x, it.y, line ? it.width + dw : std::max(0, it.width + dw), line ? it.height + dh : std::max(0, it.height + dh));
}

// Replaces the whole item, subject to the check. An identical item counts as success but leaves no
// undo step.
bool Editor::changeSelected(const Item& item) {
  if (item_ < 0) return false;
  Form next = form_;
  next.bands[size_t(band_)].items[size_t(item_)] = item;
  if (next == form_) return true;
  if (!take(std::move(next))) return false;
  refresh();
  return true;
}

void Editor::deleteSelected() {
  if (item_ < 0) {
    // With no item selected, Delete takes the band being edited (a form keeps one band at least).
    if (form_.bands.size() < 2 || band_ >= int(form_.bands.size())) return;
    const Band& b = form_.bands[size_t(band_)];
    // An empty band goes without a question. With items in it the question defaults to No, and any
    // answer but Yes keeps the band.
    if (!b.items.empty() &&
        ui::message("Delete the band \"" + b.name + "\" and its " + std::to_string(b.items.size()) + " items?",
                    "Form Designer", ui::Icon::Question, ui::ButtonYes + ui::ButtonNo, ui::ButtonNo) != ui::ButtonYes)
      return;
    remember();
    form_.bands.erase(form_.bands.begin() + band_);
    band_ = 0;
    refresh();
    return;
  }
  remember();
  auto& items = form_.bands[size_t(band_)].items;
  items.erase(items.begin() + item_);
  item_ = -1;
  refresh();
}

// Steps back one saved form; there is no redo, as the current form is overwritten.
bool Editor::undo() {
  if (undo_.empty()) return false;
  form_ = std::move(undo_.back());
  undo_.pop_back();
  // The restored form may have fewer bands or items. The band is put right first because the item
  // index is then tested against that band.
  if (band_ >= int(form_.bands.size())) band_ = 0;
  if (item_ >= int(form_.bands.empty() ? 0 : form_.bands[size_t(band_)].items.size())) item_ = -1;
  refresh();
  return true;
}

// Writes the form only after it compiles. A failed check or write is shown, and saved_ stays as it
// was, so the form still counts as changed.
bool Editor::save() {
  if (isOpen()) win["?FileName"].update();
  if (fileName_.empty()) {
    ui::message("Give the form a file name first.", "Save Form", ui::Icon::Exclamation);
    return false;
  }
  std::string why;
  if (!check(form_, why)) {
    ui::message("The form cannot be saved:|" + why, "Save Form", ui::Icon::Exclamation);
    return false;
  }
  try {
    // read_ goes along by pointer so the file's state when last read or saved can be compared with
    // what is there now.
    path_ = saveFormInFolder(form_, setup_.folder, fileName_, &read_);
  } catch (const std::exception& e) {
    ui::message(e.what(), "Save Form", ui::Icon::Exclamation);
    return false;
  }
  saved_ = form_;
  response = ui::RequestCompleted;  // the designer's answer: a form was saved
  if (setup_.saved) setup_.saved(path_);
  return true;
}

// Starts from a copy of the selected item and takes over only the values its kind uses, so entries
// that are disabled for that kind cannot alter it.
void Editor::takeProperties() {
  if (item_ < 0) return;
  Item it = form_.bands[size_t(band_)].items[size_t(item_)];
  it.x = px_; it.y = py_;
  it.width = it.kind == ItemKind::Line ? pw_ : std::max(0, pw_);
  it.height = it.kind == ItemKind::Line ? ph_ : std::max(0, ph_);
  if (it.kind != ItemKind::Line && it.kind != ItemKind::Box) it.value = value_;
  if (it.kind == ItemKind::Field || it.kind == ItemKind::Expression) it.picture = picture_;
  if (it.kind == ItemKind::Text || it.kind == ItemKind::Field || it.kind == ItemKind::Expression) {
    const Band& b = form_.bands[size_t(band_)];
    const Font base = it.font ? *it.font : b.font ? *b.font : form_.font;
    Font f = base;
    f.face = face_.empty() ? base.face : face_;
    // A size outside 1 to 144 is ignored and the present one kept, so a blank entry read as 0 does
    // no harm.
    f.size = size_ >= 1 && size_ <= 144 ? size_ : base.size;
    f.bold = bold_ != 0;
    // A font is stored on the item only when it differs from the one in effect. Otherwise editing
    // just the position would cut the item off from later changes to the band's or form's font.
    if (f != base) it.font = f;
    it.align = align_ == "Right" ? Align::Right : align_ == "Center" ? Align::Center : Align::Left;
  }
  if (it.kind == ItemKind::Field || it.kind == ItemKind::Expression)
    it.total = total_ == "Sum" ? Total::Sum : total_ == "Count" ? Total::Count : Total::None;
  // When the change is refused the form is as before, so the panel is filled from it again.
  if (!changeSelected(it)) showProperties();
}

// Answers Notify for what it has dealt with and passes the rest to the base class. Alert keys not
// matched in the first block fall through to the field list test at the end.
ui::Level Editor::TakeEvent() {
  const ui::Event e = event();
  if (e == ui::Event::AlertKey) {
    const int k = keyCode();
    const bool shift = k & ui::ShiftKey;
    const int plain = k & ~ui::ShiftKey;
    // y grows downwards, so Up is negative. With Shift the same step changes the size: Up makes a
    // box 50 mils lower, Right 50 mils wider.
    int dx = 0, dy = 0;
    if (plain == ui::LeftKey) dx = -kGrid;
    else if (plain == ui::RightKey) dx = kGrid;
    else if (plain == ui::UpKey) dy = -kGrid;
    else if (plain == ui::DownKey) dy = kGrid;
    if (dx || dy) {
      if (shift) resizeSelected(dx, dy);
      else moveSelected(dx, dy);
      return ui::Level::Notify;
    }
    if (k == ui::DeleteKey) { deleteSelected(); return ui::Level::Notify; }
    if (k == (ui::CtrlKey | ui::letterKey('Z'))) { undo(); return ui::Level::Notify; }
  }
  if (e == ui::Event::NewSelection && field("?Band")) {
    chooseBand(win["?Band"].choice() - 1);
    return ui::Level::Notify;
  }
  if (e == ui::Event::Accepted) {
    // With no field highlighted this gives an empty name, which add() turns into its message.
    auto selectedField = [&]() -> std::string { return list_->fetchSelected() ? row_.name : ""; };
    if (field("?AddText")) add(ItemKind::Text);
    else if (field("?AddField")) add(ItemKind::Field, selectedField());
    else if (field("?AddExpression")) add(ItemKind::Expression);
    else if (field("?AddLine")) add(ItemKind::Line);
    else if (field("?AddBox")) add(ItemKind::Box);
    else if (field("?AddPicture")) {
      std::string file;
      if (ui::fileDialog("Choose a Picture", file, "Pictures|*.png;*.jpg;*.bmp")) {
        const std::filesystem::path p(file);
        const std::filesystem::path folder(setup_.folder);
        std::error_code ec;
        // The picture is stored relative to the form folder: with folder /forms, /forms/img/a.png
        // becomes img/a.png. /pics/a.png would become ../pics/a.png and is refused, as is a path
        // for which no relative form can be found.
        const auto rel = std::filesystem::relative(p, folder, ec);
        if (ec || rel.empty() || rel.native().rfind("..", 0) == 0)
          ui::message("The picture must be in the form folder (" + setup_.folder + ").", "Add Picture", ui::Icon::Exclamation);
        else add(ItemKind::Picture, rel.string());
      }
    } else if (field("?AddBand")) {
      bool header = false, footer = false;
      for (const Band& b : form_.bands) {
        header = header || b.kind == BandKind::Header;
        footer = footer || b.kind == BandKind::Footer;
      }
      // Puts a tilde before a page band the form already has, since addBand would refuse a second
      // one. The numbers tested below are the positions in this text, so both must change
      // together.
      const int choice = ui::popup(std::string(header ? "~" : "") + "Page &Header|&Detail|" + (footer ? "~" : "") +
                                   "Page &Footer|&Group Header|Group F&ooter");
      auto fresh = [&](const std::string& base) {
        // Starts at the number of bands plus one and counts up past names in use: with three bands
        // the first try is "Detail 4", then "Detail 5".
        int n = int(form_.bands.size()) + 1;
        while (form_.band(base + " " + std::to_string(n))) ++n;
        return base + " " + std::to_string(n);
      };
      if (choice == 1) addBand(BandKind::Header, "Page Header", 1000);
      else if (choice == 3) addBand(BandKind::Footer, "Page Footer", 500);
      else if (choice == 2) addBand(BandKind::Detail, fresh("Detail"), 1000);
      else if (choice == 4) addBand(BandKind::GroupHeader, fresh("Group Header"), 300);
      else if (choice == 5) addBand(BandKind::GroupFooter, fresh("Group Footer"), 300);
    } else if (field("?Delete")) deleteSelected();
    else if (field("?Undo")) undo();
    else if (field("?Save")) save();
    else if (field("?Open")) open();
    else if (field("?Close")) {
      if (keepOrSaveChanges()) close();
    }
    else if (field("?Preview")) {
      std::string why;
      // Prints the form as it stands in memory, saved or not, but only once it compiles.
      if (!check(form_, why)) ui::message(why, "Test Print", ui::Icon::Exclamation);
      else if (setup_.testPrint) setup_.testPrint(form_);
    } else if (field("?BandHeight")) {
      // An equal or negative height is passed over, so tabbing through the entry adds no undo
      // step.
      if (band_ < int(form_.bands.size()) && form_.bands[size_t(band_)].height != bandHeight_ && bandHeight_ >= 0) {
        remember();
        form_.bands[size_t(band_)].height = bandHeight_;
        refresh();
      }
    } else if (field("?BreakOn")) {
      breakOn(breakOn_);
    } else if (field("?Previous")) {
      if (band_ < int(form_.bands.size()) && form_.bands[size_t(band_)].kind == BandKind::Detail) {
        Form next = form_;
        next.bands[size_t(band_)].previous = previous_ != 0;
        if (next != form_ && take(std::move(next))) refresh();
      }
    } else if (field("?X") || field("?Y") || field("?W") || field("?H") || field("?Value") || field("?Picture") ||
               field("?Face") || field("?Size") || field("?Bold") || field("?Align") || field("?Total")) {
      takeProperties();
    } else {
      return WindowManager::TakeEvent();
    }
    return ui::Level::Notify;
  }
  // MouseLeft2 or Enter on the field list does the same as the Add Field button.
  if (e == ui::Event::AlertKey && field("?Fields") && (keyCode() == ui::MouseLeft2 || keyCode() == ui::EnterKey)) {
    add(ItemKind::Field, list_->fetchSelected() ? row_.name : "");
    return ui::Level::Notify;
  }
  return WindowManager::TakeEvent();
}

// True means the caller may go on. Answering Yes is not enough: if the save then fails the answer
// is false, so the changes are not lost. No goes on without saving.
bool Editor::keepOrSaveChanges() {
  if (!dirty()) return true;
  const int a = ui::message("Save the changes to the form?", "Form Designer", ui::Icon::Question,
                            ui::ButtonYes + ui::ButtonNo + ui::ButtonCancel, ui::ButtonYes);
  if (a == ui::ButtonCancel) return false;
  return a != ui::ButtonYes || save();
}

ui::Level Editor::TakeCloseEvent() {
  // Answering here keeps the event from the base class, so a cancel or a failed save leaves the
  // window open.
  if (!keepOrSaveChanges()) return ui::Level::Notify;
  return WindowManager::TakeCloseEvent();
}

}  // namespace designer
