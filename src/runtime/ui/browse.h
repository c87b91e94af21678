// Browse lists: a list control paging over a row source (a view of the record store or a queue).
// The list holds only the rows in sight plus a margin, so a source of any size stays fast.
#pragma once
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/bind.h"
#include "ui/keys.h"

class QWidget;

namespace ui {

class Control;
class WindowManager;

// A place in a source under its current order.  id identifies the record; key is the source's own.
struct Pos {
  int64_t id = -1;
  std::string key;
  bool operator==(const Pos& o) const { return id == o.id && key == o.key; }
};

// A row's record as the list read it to show it: a copy of the record, the stored row it came from
// and that row's change counter then (no record where the source keeps none).
struct ShownRecord {
  std::shared_ptr<const void> record;
  int64_t row = 0, rev = 0;
};

// What a browse reads.  Reading loads each row into the bound record buffer and calls back.
class RowSource {
 public:
  virtual ~RowSource() = default;
  // Rows from a place, forwards or backwards; from null = from the first (forwards) or the last
  // (backwards) row.  inclusive: the row at from is read too.  Stops when each answers false.
  virtual void read(const Pos* from, bool forward, bool inclusive, const std::function<bool(const Pos&)>& each) = 0;
  // The first row whose order key begins at or after text (case-insensitive).
  virtual std::optional<Pos> locate(const std::string& text) = 0;
  // The row of the record now in the buffer.
  virtual std::optional<Pos> locateRecord() = 0;
  virtual bool fetch(const Pos& p) = 0;  // load one row into the buffer
  // The record now in the buffer as the list shows it (kept with the row shown).
  virtual ShownRecord keepShown() { return {}; }
  // The row back in the buffer as the list showed it: the kept record on its stored row with the
  // change counter it had then, so that a delete of it is refused when another station changed or
  // deleted the row since; false when there is none to place. Without a kept record: fetch.
  virtual bool placeShown(const Pos& p, const ShownRecord& /*shown*/) { return fetch(p); }
  virtual int64_t estimate() = 0;        // row count, roughly
  virtual double fraction(const Pos&) { return 0; }               // where a row is, 0..1
  virtual std::optional<Pos> atFraction(double) { return std::nullopt; }
  // orders
  virtual int orders() const { return 1; }
  virtual void setOrder(int) {}                                     // from 1
  virtual bool setOrderText(const std::string&) { return false; }   // "+UPPER(APV:VENDORNAME),-APV:VendorID"
  // a filter over the loaded buffer, and a range (both ask the buffer)
  virtual void setFilter(std::function<bool()> f) { filter_ = std::move(f); }
  virtual void setRange(std::function<bool()> r) { range_ = std::move(r); }
  // writing back (edit in place, forms)
  virtual bool insert() { return false; }
  virtual bool update() { return false; }
  virtual bool reload() { return false; }  // reads the record in the buffer again, as it is stored now
  virtual bool remove() { return false; }
  virtual void reset() {}  // the data changed: forget what is cached

 protected:
  bool keep() const { return (!range_ || range_()) && (!filter_ || filter_()); }
  std::function<bool()> filter_, range_;
};

// A source over a vector of records (a queue) with a record buffer of the same type.
// Orders are comparisons by named fields; the buffer is copied in and out by value.
template <class T>
class VectorSource : public RowSource {
 public:
  VectorSource(std::vector<T>& rows, T& buffer) : rows_(rows), buf_(buffer) {}

  // A field known by name, for order texts and locators: its sort text or number.
  VectorSource& field(const std::string& name, std::function<std::string(const T&)> text) {
    fields_.push_back({upper(name), std::move(text), nullptr});
    return *this;
  }
  VectorSource& numericField(const std::string& name, std::function<double(const T&)> num) {
    fields_.push_back({upper(name), nullptr, std::move(num)});
    return *this;
  }
  // An order: "+UPPER(APV:VendorName)" or "APV:VendorID"; several fields separated by commas.
  VectorSource& order(const std::string& text) {
    orderTexts_.push_back(text);
    if (orderTexts_.size() == 1) setOrder(1);
    return *this;
  }
  // Records are identified by a unique number: the same number in the buffer and in the vector.
  VectorSource& identity(std::function<int64_t(const T&)> id) { id_ = std::move(id); return *this; }
  // For insert: make a fresh unique number into the buffer.
  VectorSource& autoNumber(std::function<void(T&, int64_t)> set) { autoNo_ = std::move(set); return *this; }

  int orders() const override { return int(orderTexts_.size()); }
  void setOrder(int n) override {
    if (n < 1 || n > int(orderTexts_.size())) return;
    cur_ = n;
    setOrderText(orderTexts_[n - 1]);
  }
  bool setOrderText(const std::string& text) override {
    std::vector<Comp> comps;
    size_t i = 0;
    while (i < text.size()) {
      size_t j = text.find(',', i);
      if (j == std::string::npos) j = text.size();
      std::string part = trim(text.substr(i, j - i));
      i = j + 1;
      if (part.empty()) continue;
      Comp c;
      if (part[0] == '+' || part[0] == '-') { c.desc = part[0] == '-'; part = trim(part.substr(1)); }
      std::string u = upper(part);
      if (u.rfind("UPPER(", 0) == 0 && u.back() == ')') { c.nocase = true; u = trim(u.substr(6, u.size() - 7)); }
      auto f = std::find_if(fields_.begin(), fields_.end(), [&](const Field& fd) { return fd.name == u; });
      if (f == fields_.end()) return false;
      c.f = size_t(f - fields_.begin());
      comps.push_back(c);
    }
    if (comps.empty()) return false;
    comps_ = comps;
    dirty_ = true;
    return true;
  }

  void read(const Pos* from, bool forward, bool inclusive, const std::function<bool(const Pos&)>& each) override {
    sort();
    int64_t n = int64_t(idx_.size());
    int64_t i = from ? rankOf(*from) : (forward ? 0 : n - 1);
    if (from && i < 0) i = forward ? lowerRank(*from) : lowerRank(*from) - 1;
    else if (from && !inclusive) i += forward ? 1 : -1;
    for (; i >= 0 && i < n; i += forward ? 1 : -1) {
      buf_ = rows_[idx_[size_t(i)]];
      if (!keep()) continue;
      if (!each(posAt(i))) return;
    }
  }
  std::optional<Pos> locate(const std::string& text) override {
    sort();
    if (comps_.empty() || !fields_[comps_[0].f].text) return std::nullopt;
    const Comp& c = comps_[0];
    std::string want = upper(text);  // locators ignore case
    auto key = [&](size_t r) { return upper(fields_[c.f].text(rows_[r])); };
    auto it = c.desc ? std::partition_point(idx_.begin(), idx_.end(), [&](size_t r) { return key(r) > want; })
                     : std::partition_point(idx_.begin(), idx_.end(), [&](size_t r) { return key(r) < want; });
    for (int64_t i = it - idx_.begin(); i < int64_t(idx_.size()); ++i) {
      buf_ = rows_[idx_[size_t(i)]];
      if (keep()) return posAt(i);
    }
    return std::nullopt;
  }
  std::optional<Pos> locateRecord() override {
    sort();
    if (!id_) return std::nullopt;
    auto it = byId_.find(id_(buf_));
    if (it == byId_.end()) return std::nullopt;
    return posAt(rank_[it->second]);
  }
  bool fetch(const Pos& p) override {
    sort();
    int64_t i = rankOf(p);
    if (i < 0) return false;
    buf_ = rows_[idx_[size_t(i)]];
    return true;
  }
  int64_t estimate() override { return int64_t(rows_.size()); }
  double fraction(const Pos& p) override {
    sort();
    int64_t i = rankOf(p);
    return idx_.size() > 1 && i > 0 ? double(i) / double(idx_.size() - 1) : 0.0;
  }
  std::optional<Pos> atFraction(double f) override {
    sort();
    if (idx_.empty()) return std::nullopt;
    return posAt(std::clamp<int64_t>(int64_t(f * double(idx_.size() - 1) + 0.5), 0, int64_t(idx_.size()) - 1));
  }
  bool insert() override {
    if (autoNo_) {
      int64_t top = 0;
      for (auto& r : rows_) top = std::max(top, id_(r));
      autoNo_(buf_, top + 1);
    }
    sort();
    if (id_ && byId_.count(id_(buf_))) return false;
    rows_.push_back(buf_);
    dirty_ = true;
    return true;
  }
  bool update() override {
    sort();
    auto it = id_ ? byId_.find(id_(buf_)) : byId_.end();
    if (it == byId_.end()) return false;
    rows_[it->second] = buf_;
    dirty_ = true;
    return true;
  }
  bool remove() override {
    for (size_t i = 0; i < rows_.size(); ++i)
      if (id_ && id_(rows_[i]) == id_(buf_)) { rows_.erase(rows_.begin() + long(i)); dirty_ = true; return true; }
    return false;
  }
  void reset() override { dirty_ = true; }

 private:
  struct Field { std::string name; std::function<std::string(const T&)> text; std::function<double(const T&)> num; };
  struct Comp { size_t f = 0; bool desc = false, nocase = false; };  // f: index into fields_
  static std::string upper(std::string s) { for (auto& c : s) c = char(std::toupper(static_cast<unsigned char>(c))); return s; }
  static std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
  }
  int cmp(size_t a, size_t b) const {
    for (auto& c : comps_) {
      int r = 0;
      const Field& f = fields_[c.f];
      if (f.num) { double x = f.num(rows_[a]), y = f.num(rows_[b]); r = x < y ? -1 : x > y ? 1 : 0; }
      else {
        std::string x = f.text(rows_[a]), y = f.text(rows_[b]);
        if (c.nocase) { x = upper(x); y = upper(y); }
        r = x.compare(y);
        r = r < 0 ? -1 : r > 0 ? 1 : 0;
      }
      if (c.desc) r = -r;
      if (r) return r;
    }
    return 0;
  }
  void sort() {
    if (!dirty_ && idx_.size() == rows_.size()) return;
    idx_.resize(rows_.size());
    std::iota(idx_.begin(), idx_.end(), size_t(0));
    std::stable_sort(idx_.begin(), idx_.end(), [&](size_t a, size_t b) { return cmp(a, b) < 0; });
    rank_.assign(rows_.size(), 0);
    for (size_t i = 0; i < idx_.size(); ++i) rank_[idx_[i]] = int64_t(i);
    byId_.clear();
    if (id_)
      for (size_t i = 0; i < rows_.size(); ++i) byId_[id_(rows_[i])] = i;
    dirty_ = false;
  }
  Pos posAt(int64_t rank) const {
    size_t r = idx_[size_t(rank)];
    return Pos{id_ ? id_(rows_[r]) : int64_t(r), std::to_string(rank)};
  }
  // the rank of a row that is still there, or -1
  int64_t rankOf(const Pos& p) const {
    if (p.id < 0) return -1;
    if (id_) {
      auto it = byId_.find(p.id);
      return it == byId_.end() ? -1 : rank_[it->second];
    }
    return size_t(p.id) < rows_.size() ? rank_[size_t(p.id)] : -1;
  }
  // where a row that is gone stood: its rank when it was read
  int64_t lowerRank(const Pos& p) const {
    int64_t r = p.key.empty() ? 0 : std::stoll(p.key);
    return std::clamp<int64_t>(r, 0, int64_t(idx_.size()));
  }

  std::vector<T>& rows_;
  T& buf_;
  std::vector<Field> fields_;
  std::vector<std::string> orderTexts_;
  std::vector<Comp> comps_;
  std::vector<size_t> idx_;
  std::vector<int64_t> rank_;
  std::unordered_map<int64_t, size_t> byId_;
  std::function<int64_t(const T&)> id_;
  std::function<void(T&, int64_t)> autoNo_;
  int cur_ = 0;
  bool dirty_ = true;
};

// One cell of a list row: text, four colours (normal and selected, foreground and background)
// and an icon number into the browse's icon table (0 none).
struct Cell {
  std::string text;
  int32_t fg = NoColor, bg = NoColor, selFg = NoColor, selBg = NoColor;
  int icon = 0;
  int weight = 0;   // font weight of the cell (700 bold); 0 the list's own
};
struct Row {
  Pos pos;
  std::vector<Cell> cells;
  bool tagged = false;
  ShownRecord shown;   // the record as read for this row, for a delete of the row as shown
  void colors(int32_t fg, int32_t bg, int32_t selFg = NoColor, int32_t selBg = NoColor) {
    for (auto& c : cells) { c.fg = fg; c.bg = bg; c.selFg = selFg; c.selBg = selBg; }
  }
};

enum class Align { Left, Right, Center };

// How the editor of a cell ended: Tab, Shift+Tab, Enter (or the focus left the cell), Esc, Down
// arrow, Up arrow.  Every end but Cancel takes the value typed.
enum class EditEnd { None = 0, Forward = 1, Backward = 2, Complete = 3, Cancel = 4, Next = 5, Previous = 6 };

struct Column {
  std::string field;   // "APV:VendorName": used for header sorting
  std::string header;
  Use value;
  int width = 0;       // dialog units; 0 automatic
  Align align = Align::Left;
  bool iconOnly = false;
  bool editable = false;
  bool resizable = true;
  bool trimmed = false;   // made narrower to keep the columns after it in sight: a cell shows its whole text as its tip
};

class Browse {
 public:
  Browse(WindowManager& mgr, Control& list, RowSource& source);
  virtual ~Browse();
  Browse(const Browse&) = delete;
  Browse& operator=(const Browse&) = delete;

  Column& column(const std::string& field, const std::string& header, Use value, int width = 0,
                 Align align = Align::Left);
  Browse& icons(const std::vector<std::string>& files);  // icon 1, 2 ... of the cells
  Browse& group(const std::string& caption, int firstColumn, int lastColumn);  // columns from 1
  Browse& locator(Control* entry);    // entry locator; null: a one-key (step) locator on the list
  Browse& selectButton(Control& b);
  Browse& updateButtons(Control* insert, Control* change, Control* del, int procedure = 1);
  Browse& tagging(bool on = true);
  Browse& holdAll(bool on = true);    // hold every row of the filter instead of a page
  Browse& headerSort(bool on = true);
  Browse& filter(std::function<bool()> f);
  Browse& range(std::function<bool()> r);
  Browse& resetOn(Control& c);        // reset the list whenever that control is accepted
  Browse& ordersByTab(Control& sheet); // tab n shows order n
  Control* orderTabs() const { return tabs_; }  // the sheet of ordersByTab, null when none
  Browse& onEdit(std::function<bool(int column, const std::string& text)> fn);  // edit in place
  Browse& onRow(std::function<void(Row&)> fn);  // colours and icons, as SetQueueRecord
  Browse& onPage(std::function<void(std::vector<Row>&)> fn) { pageFn_ = std::move(fn); return *this; }
  // Dragging rows between lists: the rows of a list with a drag id can be dropped on a list that
  // takes that id. The target's window gets Event::Dropped on the target list with dropped() =
  // the drag id and keyCode() = the row dropped on (from 1; 0 below the rows) | modifiers << 16
  // (CtrlKey when Ctrl was held); the source's dragRow() is the row the drag began on.
  Browse& dragId(const std::string& id) { dragId_ = id; return *this; }
  Browse& dropIds(std::vector<std::string> ids);
  const std::string& dragIdText() const { return dragId_; }
  int dragRow() const { return dragRow_; }
  // A drag of the source's row dropped on this list's row, as the mouse does it; false when this
  // list does not take the source's drag id.
  bool dropFrom(Browse& source, int sourceRow, int row, bool ctrl);
  // The cursor a drag of this list's rows shows over a place that takes them (a system picture
  // name, "~drop.cur"); elsewhere the no-drop cursor. Blank: the desktop's own drag cursor.
  Browse& dragCursor(const std::string& picture) { dragCursor_ = picture; return *this; }
  // The cursor such a drag shows over the target list: the drag cursor (or "" for the desktop's
  // own) when the target takes this list's drag id, "no-drop" when it does not.
  std::string cursorOver(const Browse& target) const;
  // Cell editors (edit in place; rows of the loaded rows and columns from 1).  onEditStart: an
  // editor opened on a cell (do not reload the list in it).  onEditEnd: it closed, and how, at the
  // row where the record now stands; the value went through the column's binding and
  // source().update() (or onEdit) unless cancelled.  Answer true when the window decides what
  // comes next (it may call editCell); false leaves it to the list: Tab and Shift+Tab open the
  // next and previous editable cell (on to the next or previous row), Down and Up the same column
  // of the next and previous row; Enter and Esc end the editing.  A value the binding, the
  // record's validation or the write refuses keeps its editor open.
  Browse& onEditStart(std::function<void(int row, int column)> fn) { editStartFn_ = std::move(fn); return *this; }
  Browse& onEditEnd(std::function<bool(int row, int column, EditEnd how)> fn) { editEndFn_ = std::move(fn); return *this; }

  // hooks the windows override
  virtual void SetQueueRecord(Row& row);   // colours and icons of a row just built
  virtual void PageLoaded() { if (pageFn_) pageFn_(rows_); }  // after each page of rows was loaded
  virtual bool ValidateRecord() { return true; }

  // operation
  void reset();                              // reload from the current row
  void resetFromStart();
  void setOrder(int n);                      // from 1; keeps the current row when it is there
  bool setOrderText(const std::string& t);   // keeps the locator
  int order() const { return order_; }
  bool reposition();                         // on the record now in the buffer
  // The highlighted row's place, and the list on that row again (read anew, wherever the window's
  // buffers stand): a list keeps its highlight on the record just changed or left alone.
  std::optional<Pos> highlightedPos() const;
  bool reposition(const Pos& row);
  bool locate(const std::string& text);
  void pageDown();
  void pageUp();
  void scroll(int rows);
  void home();
  void last();
  bool selectRow(int n);                     // row of the loaded rows, from 1
  int selected() const;                      // from 1; 0 none
  bool fetchSelected();                      // the highlighted row into the buffer, as stored now
  // The highlighted row into the buffer as the list showed it (the record and its row's change
  // counter when the list read it): what a list's Delete deletes, refused by the store when another
  // station changed or deleted the row since the list showed it.
  bool fetchShown();
  const std::vector<Row>& rows() const { return rows_; }
  std::vector<Row>& loaded() { return rows_; }  // the loaded rows, for PageLoaded
  int pageSize() const { return page_; }
  double thumb() const;                      // where the scroll bar's thumb stands, 0 (top) .. 1
  void setPageSize(int n);
  // tags
  void tag(bool on);
  void toggleTag();
  void tagAll(bool on);
  bool tagged(const Pos& p) const { return tags_.count(p.id) > 0; }
  std::vector<int64_t> taggedIds() const { return {tags_.begin(), tags_.end()}; }
  // updates through the window manager's Run(number, request)
  int ask(int request);
  bool selectMode() const { return select_; }
  bool viewMode() const { return view_; }
  std::string locatorText() const { return loc_; }

  Control& list() { return list_; }
  RowSource& source() { return src_; }
  const std::vector<Column>& columns() const { return cols_; }
  const std::vector<std::string>& iconFiles() const { return icons_; }
  // The picture a cell's icon number shows: "" for none.  An unticked box ("~checkoff.ico") is a
  // tag box only where the next icon of the table is its ticked pair ("~checkon.ico"); elsewhere
  // it stands for "no status" and the cell shows nothing.
  std::string iconShown(int icon) const;
  // Columns while the list runs; columns from 1 (the tag column is not counted).
  int columnWidth(int column) const;                // dialog units; 0 hidden
  bool columnsFit() const;                           // every column inside the list's frame, no sideways scrolling
  // A list that keeps its columns in sight: columns grown for their first rows give back what the
  // list cannot get on its screen (`room` pixels of view), the widest growth first, so that the
  // columns after them keep their room in sight (a shortened cell shows its whole text as its tip).
  // Other lists keep every cell whole and scroll sideways past the screen.
  Browse& keepColumnsInSight(bool on = true);
  void keepWithin(int room);
  Browse& setColumnWidth(int column, int width);    // dialog units; 0 hides the column
  std::string headerText(int column) const;
  Browse& setHeaderText(int column, const std::string& text);  // sort marks "[+]" ...
  // Measuring, in dialog units of the window: a text in the list's font (font parts given replace
  // the list's), the padding on each side of a cell and of a header, and the room the icon of a
  // column with icons takes (0 without icons).
  int textWidth(const std::string& text, const std::string& font = "", int size = 0, int weight = 0) const;
  int cellPadding() const;
  int headerPadding() const;
  int headerTextWidth(const std::string& text) const;  // in the header's font, bold included (dialog units)
  int iconWidth(int column) const;
  std::string fontName() const;
  int fontSize() const;                             // points
  // The mouse at the last mouse event on the list or its header.
  int mouseColumn() const { return mouseCol_; }     // from 1; 0 none or the tag column
  int mouseRow() const { return mouseRow_; }        // loaded row from 1; 0 on the header or below the rows
  bool mouseOnBorder() const { return mouseBorder_; }  // on a column's right border in the header
  // Cell editors.  editCell opens the editor of an editable cell (the row highlighted); false when
  // the cell cannot be edited or another cell's editor is open.
  bool editCell(int row, int column);
  bool editing() const;
  int editRow() const;                       // the cell being edited; 0 when none
  int editColumn() const;
  std::string editorText() const;
  bool setEditorText(const std::string& text);
  bool endEdit(EditEnd how);                 // as the key of that end; false when refused or none open
  QWidget* cellEditor() const;               // for the layer's own code and tests
  // called by the list: keys, clicks, edits
  bool takeKey(int key, const std::string& typed);
  void takeClick(int column, int key);
  bool takeEdit(int row, int column, const std::string& text);
  bool takeEvent();  // from the window manager, before its own handling; true = handled

 private:
  void load(const Pos* from, bool forward, bool inclusive, int selRow);
  Row build(const Pos& p);
  void show(int selRow);
  void updateBar();
  void setup();
  int startWidth(int column) const;  // dialog units
  static constexpr int MaxAutoWidth = 240;  // dialog units: sixty characters
  bool nextCell(int row, int column, EditEnd how);
  void noteMouse(int column, int row, bool border) { mouseCol_ = column; mouseRow_ = row; mouseBorder_ = border; }
  int sel_ = -1;
  int mouseCol_ = 0, mouseRow_ = 0;
  bool mouseBorder_ = false;
  bool setUp_ = false;
  bool fitted_ = false;
  bool inSight_ = false;   // keepColumnsInSight
  WindowManager& mgr_;
  Control& list_;
  RowSource& src_;
  std::vector<Column> cols_;
  std::vector<std::string> icons_;
  std::vector<Row> rows_;
  std::set<int64_t> tags_;
  std::function<bool()> filter_, range_;
  std::function<bool(int, const std::string&)> edit_;
  std::function<void(Row&)> rowFn_;
  std::function<void(std::vector<Row>&)> pageFn_;
  std::function<void(int, int)> editStartFn_;
  std::function<bool(int, int, EditEnd)> editEndFn_;
  Control* locEntry_ = nullptr;
  Control* selectBtn_ = nullptr;
  Control *ins_ = nullptr, *chg_ = nullptr, *del_ = nullptr;
  Control* tabs_ = nullptr;
  std::vector<Control*> resetOn_;
  std::string loc_, headerOrder_;
  int proc_ = 1;
  int order_ = 1;
  int page_ = 20;
  bool stepLocator_ = false, tagging_ = false, hold_ = false, headerSort_ = false;
  std::string dragId_, dragCursor_;
  std::vector<std::string> dropIds_;
  int dragRow_ = 0;
  bool select_ = false, view_ = false;
  struct Private;
  std::unique_ptr<Private> d_;
};

}  // namespace ui
