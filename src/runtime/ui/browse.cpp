// A browse: a list over a row source, its columns, pages, order, tags and the requests of its
// buttons.
#include "ui/browse.h"

#include <QCoreApplication>
#include <QScrollBar>

#include <QApplication>
#include <climits>
#include <cmath>

#include "rt/text.h"
#include "ui/browse_columns.h"
#include "ui/browse_p.h"
#include "ui/manager.h"
#include "ui/services.h"
#include "ui/window_p.h"

namespace ui {

using namespace browse_detail;


Browse::Browse(WindowManager& mgr, Control& list, RowSource& source)
    : mgr_(mgr), list_(list), src_(source), d_(std::make_unique<Private>(*this)) {
  d_->table = static_cast<QTableView*>(list.widget());
  d_->bar = list.widget()->parentWidget()->findChild<QScrollBar*>("twkBar");
  d_->model = new Model(*this);
  d_->header = new GroupHeader(d_->table);
  d_->table->setHorizontalHeader(d_->header);
  d_->header->setSectionsClickable(true);
  d_->table->setModel(d_->model);
  auto* editors = new EditDelegate(d_->table);
  editors->opened = [this](QWidget* e, const QModelIndex& i) { d_->opened(e, i.row() + 1, i.column() - d_->model->tagCol() + 1); };
  editors->committing = [this](QWidget* e) { if (e == d_->editor) d_->committed = true; };
  editors->gone = [this](QWidget* e) { d_->gone(e); };
  editors->ending = [this](QObject* e, EditEnd how) { return e == d_->editor && (d_->finish(how), true); };
  d_->delegate = editors;
  d_->table->setItemDelegate(editors);
  d_->table->verticalHeader()->setDefaultSectionSize(QFontMetrics(d_->table->font()).height() + 4);
  d_->table->installEventFilter(d_.get());
  d_->table->viewport()->installEventFilter(d_.get());
  d_->header->viewport()->installEventFilter(d_.get());
  d_->header->setMouseTracking(true);
  d_->table->setMinimumHeight(QFontMetrics(d_->table->font()).height() * 8);
  QObject::connect(d_->table->selectionModel(), &QItemSelectionModel::currentRowChanged, d_.get(),
                   [this](const QModelIndex& cur, const QModelIndex&) {
                     if (d_->quiet || !cur.isValid()) return;
                     sel_ = cur.row();
                     updateBar();
                     if (mgr_.isOpen()) mgr_.dispatch(Event::NewSelection, list_.equate());
                   });
  QObject::connect(d_->header, &QHeaderView::sectionClicked, d_.get(), [this](int s) {
    int col = s - d_->model->tagCol() + 1;
    if (col < 1 || !mgr_.isOpen()) return;
    int mods = 0;
    if (QApplication::keyboardModifiers() & Qt::ControlModifier) mods |= CtrlKey;
    if (QApplication::keyboardModifiers() & Qt::ShiftModifier) mods |= ShiftKey;
    mgr_.dispatch(Event::HeaderPressed, list_.equate(), col | mods << 16);
  });
  if (d_->bar) {
    QObject::connect(d_->bar, &QScrollBar::actionTriggered, d_.get(), [this](int a) {
      switch (a) {
        case QAbstractSlider::SliderSingleStepAdd: scroll(1); break;
        case QAbstractSlider::SliderSingleStepSub: scroll(-1); break;
        case QAbstractSlider::SliderPageStepAdd: pageDown(); break;
        case QAbstractSlider::SliderPageStepSub: pageUp(); break;
        case QAbstractSlider::SliderToMinimum: home(); break;
        case QAbstractSlider::SliderToMaximum: last(); break;
        default: return;
      }
      QMetaObject::invokeMethod(d_.get(), [this] { updateBar(); }, Qt::QueuedConnection);
    });
    // dragging the thumb moves the list as it goes, and once more where it is let go
    // (the thumb's place, not the bar's value: that follows only after the move is signalled)
    auto follow = [this](int at) {
      if (auto p = src_.atFraction(at / 1000.0)) load(&*p, true, true, 0);
    };
    QObject::connect(d_->bar, &QScrollBar::sliderMoved, d_.get(), follow);
    QObject::connect(d_->bar, &QScrollBar::sliderReleased, d_.get(), [this, follow] { follow(d_->bar->sliderPosition()); });
  }
  mgr.addBrowse(this);
}

Browse::~Browse() {
  // The model and the editors' delegate belong to the browse: take them off the list (when the
  // list is still there) first.
  if (d_->table) {
    if (d_->editor) {
      d_->closing = true;
      emit d_->delegate->closeEditor(d_->editor, QAbstractItemDelegate::NoHint);
    }
    d_->table->setItemDelegate(nullptr);
    delete d_->delegate;
    d_->table->setModel(nullptr);
  }
  delete d_->model;
}

Column& Browse::column(const std::string& field, const std::string& header, Use value, int width, Align align) {
  Column c;
  c.field = field;
  c.header = header;
  c.value = std::move(value);
  c.width = std::max(0, width);
  c.align = align;
  cols_.push_back(std::move(c));
  d_->model->refresh();
  int s = int(cols_.size()) - 1 + d_->model->tagCol();
  // as wide as its header and its picture's widest value from the start, so that the window opens
  // wide enough for its columns
  d_->table->setColumnWidth(s, list_.window().duX(startWidth(int(cols_.size()))));
  if (width == HiddenColumn) d_->hidden.insert(cols_.size() - 1);
  d_->table->setColumnHidden(s, d_->hidden.count(cols_.size() - 1) > 0);
  return cols_.back();
}

Browse& Browse::icons(const std::vector<std::string>& files) { icons_ = files; return *this; }
Browse& Browse::group(const std::string& caption, int first, int last) {
  d_->header->groups.push_back({qs(caption), first - 1, last - 1});  // the tag column is added at opening
  return *this;
}
Browse& Browse::locator(Control* entry) {
  if (locEntry_ && locEntry_ != entry) locEntry_->immediate(false);
  locEntry_ = entry;
  stepLocator_ = entry == nullptr;
  if (entry) entry->immediate();  // the list finds as the user types into the locator
  return *this;
}
Browse& Browse::selectButton(Control& b) { selectBtn_ = &b; return *this; }
Browse& Browse::updateButtons(Control* insert, Control* change, Control* del, int procedure) {
  ins_ = insert; chg_ = change; del_ = del; proc_ = procedure;
  return *this;
}
Browse& Browse::tagging(bool on) {
  tagging_ = on;
  d_->model->tagging = on;
  d_->model->refresh();
  if (on) d_->table->setColumnWidth(0, 22);
  return *this;
}
Browse& Browse::holdAll(bool on) {
  hold_ = on;
  d_->table->setVerticalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  if (d_->bar) d_->bar->setVisible(!on);
  if (mgr_.isOpen()) reset();
  return *this;
}
Browse& Browse::headerSort(bool on) { headerSort_ = on; return *this; }
Browse& Browse::filter(std::function<bool()> f) { src_.setFilter(std::move(f)); return *this; }
Browse& Browse::range(std::function<bool()> r) { src_.setRange(std::move(r)); return *this; }
Browse& Browse::resetOn(Control& c) { resetOn_.push_back(&c); return *this; }
Browse& Browse::ordersByTab(Control& sheet) { tabs_ = &sheet; return *this; }
Browse& Browse::onEdit(std::function<bool(int, const std::string&)> fn) {
  edit_ = std::move(fn);
  return *this;
}
Browse& Browse::onRow(std::function<void(Row&)> fn) { rowFn_ = std::move(fn); return *this; }

Browse& Browse::dropIds(std::vector<std::string> ids) {
  dropIds_ = std::move(ids);
  if (d_->table) d_->table->viewport()->setAcceptDrops(!dropIds_.empty());
  return *this;
}

bool Browse::dropFrom(Browse& source, int sourceRow, int row, bool ctrl) {
  if (source.dragId_.empty() || std::find(dropIds_.begin(), dropIds_.end(), source.dragId_) == dropIds_.end())
    return false;
  source.dragRow_ = sourceRow;
  if (row > int(rows_.size())) row = 0;
  mgr_.dispatch(Event::Dropped, list_.equate(), row | (ctrl ? CtrlKey << 16 : 0), source.dragId_);
  return true;
}

void Browse::SetQueueRecord(Row& row) {
  if (rowFn_) rowFn_(row);
}

Row Browse::build(const Pos& p) {
  Row r;
  r.pos = p;
  r.cells.reserve(cols_.size());
  for (auto& c : cols_) r.cells.push_back(Cell{c.value ? c.value.get() : std::string()});
  r.tagged = tagged(p);
  r.shown = src_.keepShown();
  SetQueueRecord(r);
  return r;
}

// A list's view as it is, less a scroll bar still to come (pixels).
static int viewRoom(const QTableView& t) {
  const QScrollBar* bar = t.verticalScrollBar();
  const int barRoom = bar && !bar->isVisible() && t.verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff ? bar->sizeHint().width() : 0;
  return t.viewport()->width() - barRoom;
}

// The widest a column grows to show its first page's texts (dialog units: about 120 characters, a
// note's first lines); the window grows with it up to the screen.
constexpr int kFirstPageWidth = 480;

void Browse::setup() {
  if (setUp_) return;
  setUp_ = true;
  select_ = mgr_.request == SelectRecord;
  view_ = mgr_.request == ViewRecord;
  if (selectBtn_) selectBtn_->hide(!select_);
  for (Control* b : {ins_, chg_, del_})
    if (b && view_) b->disable();
  bool editable = false;
  for (auto& c : cols_) editable = editable || c.editable;
  if (editable) d_->table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  for (size_t i = 0; i < cols_.size(); ++i) {
    int s = int(i) + d_->model->tagCol();
    d_->table->setColumnWidth(s, list_.window().duX(startWidth(int(i) + 1)));
    d_->table->setColumnHidden(s, d_->hidden.count(i) > 0);   // where the tag column moved them
    if (!cols_[i].resizable) d_->header->setSectionResizeMode(s, QHeaderView::Fixed);
  }
  if (tagging_) d_->table->setColumnWidth(0, 22);
  for (auto& g : d_->header->groups) {
    g.first += d_->model->tagCol();
    g.last += d_->model->tagCol();
  }
  d_->header->setStretchLastSection(true);
}

void Browse::setPageSize(int n) { page_ = std::max(1, n); }

void Browse::load(const Pos* from, bool forward, bool inclusive, int selRow) {
  setup();
  std::vector<Row> got;
  int want = hold_ ? INT_MAX : page_;
  src_.read(from, forward, inclusive, [&](const Pos& p) {
    got.push_back(build(p));
    return int(got.size()) < want;
  });
  if (!forward) std::reverse(got.begin(), got.end());
  if (int(got.size()) < want && !hold_ && (from || !got.empty())) {
    // at an end of the source: fill the page from the other side
    std::vector<Row> more;
    Pos edge = got.empty() ? *from : forward ? got.front().pos : got.back().pos;
    bool incl = got.empty() && !inclusive;
    int need = want - int(got.size());
    src_.read(&edge, !forward, incl, [&](const Pos& p) {
      more.push_back(build(p));
      return int(more.size()) < need;
    });
    if (forward) {
      std::reverse(more.begin(), more.end());
      selRow = selRow < 0 ? selRow : selRow + int(more.size());
      got.insert(got.begin(), more.begin(), more.end());
    } else {
      got.insert(got.end(), more.begin(), more.end());
    }
  }
  rows_ = std::move(got);
  PageLoaded();
  show(selRow);
  // The columns fit the first page's texts (a given width is the least), and again when the page
  // grows (a window opened full height reads more rows than its first page held).
  if ((!fitted_ || rows_.size() > d_->fittedRows) && !rows_.empty()) {
    fitted_ = true;
    d_->fittedRows = rows_.size();
    for (size_t i = 0; i < cols_.size(); ++i) {
      if (cols_[i].iconOnly || d_->table->isColumnHidden(int(i) + d_->model->tagCol())) continue;
      const int start = startWidth(int(i) + 1);
      int w = start;
      for (const Row& r : rows_)
        if (i < r.cells.size()) w = std::max(w, textWidth(r.cells[i].text, "", 0, r.cells[i].weight) + 2 * cellPadding());
      w = std::max(start, std::min(w + iconWidth(int(i) + 1), kFirstPageWidth));
      if (d_->wanted.size() < cols_.size()) d_->wanted.resize(cols_.size(), 0);
      d_->wanted[i] = std::max(d_->wanted[i], list_.window().duX(w));
      const int now = d_->table->columnWidth(int(i) + d_->model->tagCol());
      if (list_.window().duX(w) > now) d_->table->setColumnWidth(int(i) + d_->model->tagCol(), list_.window().duX(w));
    }
    if (d_->table->isVisible()) keepWithin(list_.window().widestListView(list_));
    list_.window().widenFor(list_);
    // the window's growth is shared with its other controls: what the list got is known once it is
    // laid out again
    if (inSight_ && d_->table->isVisible()) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      keepWithin(viewRoom(*d_->table));
    }
  }
}

Browse& Browse::keepColumnsInSight(bool on) {
  inSight_ = on;
  return *this;
}

void Browse::keepWithin(int room) {
  if (!inSight_) return;
  QHeaderView* h = d_->table->horizontalHeader();
  if (room <= 0) return;
  // each column as wide as its texts were fitted to (the last one may have been squeezed by the
  // list's edge); the widest give back first
  struct Shown {
    size_t column;
    int section, width, least;
  };
  std::vector<Shown> shown;
  int widest = 0, excess = h->length() - room;
  for (size_t i = 0; i < cols_.size(); ++i) {
    const int s = int(i) + d_->model->tagCol();
    if (d_->table->isColumnHidden(s) || cols_[i].iconOnly) continue;
    // never narrower than its header, nor than the width the window gives it
    const int least = list_.window().duX(
        std::max({16, cols_[i].width, cols_[i].header.empty() ? 0 : headerTextWidth(cols_[i].header) + 2 * headerPadding() + 2}));
    const int now = d_->table->columnWidth(s), want = std::max(now, i < d_->wanted.size() ? d_->wanted[i] : 0);
    excess += want - now;
    shown.push_back({i, s, want, least});
    widest = std::max(widest, want);
  }
  if (excess <= 0) return;
  auto givenBack = [&](int cap) {
    int sum = 0;
    for (const Shown& c : shown) sum += std::max(0, c.width - std::max(cap, c.least));
    return sum;
  };
  int low = 0, high = widest;
  while (low < high) {   // the widest a column may stay while the excess is given back
    const int mid = (low + high + 1) / 2;
    if (givenBack(mid) >= excess) low = mid;
    else high = mid - 1;
  }
  for (const Shown& c : shown) {
    d_->table->setColumnWidth(c.section, std::min(c.width, std::max(low, c.least)));
    if (c.width > std::max(low, c.least)) cols_[c.column].trimmed = true;
  }
}

// A column's width before any row is in: the window's width, or the width its picture shows;
// either way at least its header's.
int Browse::startWidth(int column) const {
  const Column& c = cols_[size_t(column - 1)];
  // the header in the header's font, bold or not, whichever is wider
  const int header = c.header.empty() ? 0 : headerTextWidth(c.header) + 2 * headerPadding() + 2;
  bool digits = false;
  const int chars = entryChars(c.value.picture, &digits);
  const int shown = chars > 0 ? (digits ? std::max(textWidth(std::string(size_t(chars), '0')), chars * 4) : chars * 4) + 2 * cellPadding() : 0;
  // a given width still shows the header, and the whole of a number, date or time of its picture
  // (a text may be cut at the width given)
  if (c.width > 0) return std::max({c.width, header, digits ? shown : 0});
  return std::min(std::max({shown, header, 16}), MaxAutoWidth);
}

void Browse::show(int selRow) {
  d_->quiet = true;
  d_->model->refresh();
  if (rows_.empty()) sel_ = -1;
  else sel_ = std::clamp(selRow < 0 ? int(rows_.size()) - 1 : selRow, 0, int(rows_.size()) - 1);
  if (sel_ >= 0) d_->table->setCurrentIndex(d_->model->index(sel_, d_->model->tagCol()));
  d_->quiet = false;
  updateBar();
  if (mgr_.isOpen()) mgr_.dispatch(Event::NewSelection, list_.equate());
}

void Browse::updateBar() {
  if (!d_->bar || hold_) return;
  QSignalBlocker block(d_->bar);
  d_->bar->setValue(sel_ >= 0 ? int(src_.fraction(rows_[size_t(sel_)].pos) * 1000 + 0.5) : 0);
}

double Browse::thumb() const { return d_->bar ? d_->bar->value() / 1000.0 : 0.0; }

void Browse::reset() {
  src_.reset();
  if (hold_) {  // every row again, the highlighted one kept
    Pos cur = sel_ >= 0 && sel_ < int(rows_.size()) ? rows_[size_t(sel_)].pos : Pos{};
    load(nullptr, true, true, 0);
    for (size_t i = 0; i < rows_.size(); ++i)
      if (rows_[i].pos.id == cur.id) { show(int(i)); break; }
    return;
  }
  if (sel_ >= 0 && sel_ < int(rows_.size())) {
    Pos top = rows_.front().pos, cur = rows_[size_t(sel_)].pos;
    int at = sel_;
    load(&top, true, true, at);
    if (sel_ >= 0 && !(rows_[size_t(sel_)].pos == cur))
      for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].pos == cur) { show(int(i)); break; }
  } else {
    load(nullptr, true, true, 0);
  }
}

void Browse::resetFromStart() {
  setup();
  if (tabs_ && tabs_->choice() > 0) src_.setOrder(order_ = tabs_->choice());
  load(nullptr, true, true, 0);
}

void Browse::setOrder(int n) {
  if (n < 1 || n > src_.orders()) return;
  bool had = fetchSelected();
  order_ = n;
  headerOrder_.clear();  // a header click after a change of order starts ascending again
  src_.setOrder(n);
  if (!had || !reposition()) load(nullptr, true, true, 0);
}

bool Browse::setOrderText(const std::string& t) {
  bool had = fetchSelected();
  if (!src_.setOrderText(t)) return false;
  if (!had || !reposition()) load(nullptr, true, true, 0);
  return true;
}

bool Browse::reposition() {
  src_.reset();
  auto p = src_.locateRecord();
  if (!p) return false;
  int half = hold_ ? 0 : page_ / 2;
  // put the row in the middle of the page when there is room above it
  std::vector<Pos> above;
  src_.read(&*p, false, false, [&](const Pos& q) { above.push_back(q); return int(above.size()) < half; });
  if (above.empty() || hold_) {
    load(hold_ ? nullptr : &*p, true, true, 0);
    if (hold_)
      for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].pos == *p) show(int(i));
  } else {
    load(&above.back(), true, true, int(above.size()));
  }
  return true;
}

bool Browse::locate(const std::string& text) {
  auto p = src_.locate(text);
  if (!p) { last(); return false; }
  if (hold_) {
    load(nullptr, true, true, 0);
    for (size_t i = 0; i < rows_.size(); ++i)
      if (rows_[i].pos == *p) { show(int(i)); break; }
  } else {
    load(&*p, true, true, 0);
  }
  return true;
}

void Browse::pageDown() {
  if (rows_.empty()) return;
  if (hold_) { show(std::min(int(rows_.size()) - 1, sel_ + page_)); return; }
  Pos edge = rows_.back().pos;
  int at = sel_;
  std::vector<Row> old = rows_;
  load(&edge, true, false, at);
  if (rows_.size() == old.size() && !rows_.empty() && rows_.back().pos == old.back().pos) show(int(rows_.size()) - 1);
}

void Browse::pageUp() {
  if (rows_.empty()) return;
  if (hold_) { show(std::max(0, sel_ - page_)); return; }
  Pos edge = rows_.front().pos;
  int at = sel_;
  std::vector<Row> old = rows_;
  load(&edge, false, false, at);
  if (!rows_.empty() && !old.empty() && rows_.front().pos == old.front().pos) show(0);
}

void Browse::scroll(int n) {
  if (rows_.empty() || n == 0) return;
  if (hold_) { show(std::clamp(sel_ + n, 0, int(rows_.size()) - 1)); return; }
  bool fwd = n > 0;
  int count = std::abs(n);
  Pos edge = fwd ? rows_.back().pos : rows_.front().pos;
  std::vector<Row> more;
  src_.read(&edge, fwd, false, [&](const Pos& p) { more.push_back(build(p)); return int(more.size()) < count; });
  if (more.empty()) { show(fwd ? int(rows_.size()) - 1 : 0); return; }
  if (fwd) {
    rows_.insert(rows_.end(), more.begin(), more.end());
    if (int(rows_.size()) > page_) rows_.erase(rows_.begin(), rows_.begin() + long(rows_.size() - size_t(page_)));
  } else {
    std::reverse(more.begin(), more.end());
    rows_.insert(rows_.begin(), more.begin(), more.end());
    if (int(rows_.size()) > page_) rows_.resize(size_t(page_));
  }
  PageLoaded();
  show(std::clamp(sel_, 0, int(rows_.size()) - 1));
}

void Browse::home() { load(nullptr, true, true, 0); }
void Browse::last() { load(nullptr, false, true, -1); }

bool Browse::selectRow(int n) {
  if (n < 1 || n > int(rows_.size())) return false;
  show(n - 1);
  return true;
}
int Browse::selected() const { return sel_ + 1; }
bool Browse::fetchSelected() {
  if (sel_ < 0 || sel_ >= int(rows_.size())) return false;
  return src_.fetch(rows_[size_t(sel_)].pos);
}
bool Browse::fetchShown() {
  if (sel_ < 0 || sel_ >= int(rows_.size())) return false;
  const Row& r = rows_[size_t(sel_)];
  return src_.placeShown(r.pos, r.shown);
}

void Browse::tag(bool on) {
  if (sel_ < 0) return;
  Row& r = rows_[size_t(sel_)];
  if (on) tags_.insert(r.pos.id);
  else tags_.erase(r.pos.id);
  r.tagged = on;
  d_->model->refresh();
  d_->table->setCurrentIndex(d_->model->index(sel_, d_->model->tagCol()));
}
void Browse::toggleTag() {
  if (sel_ >= 0) tag(!rows_[size_t(sel_)].tagged);
}
void Browse::tagAll(bool on) {
  if (!on) tags_.clear();
  else src_.read(nullptr, true, true, [&](const Pos& p) { tags_.insert(p.id); return true; });
  for (auto& r : rows_) r.tagged = tagged(r.pos);
  d_->model->refresh();
  if (sel_ >= 0) d_->table->setCurrentIndex(d_->model->index(sel_, d_->model->tagCol()));
}

std::optional<Pos> Browse::highlightedPos() const {
  if (sel_ < 0 || sel_ >= int(rows_.size())) return std::nullopt;
  return rows_[size_t(sel_)].pos;
}

bool Browse::reposition(const Pos& row) {
  src_.reset();
  return src_.fetch(row) && reposition();
}

int Browse::ask(int req) {
  if (view_) return RequestCancelled;
  // a Delete takes the row as the list showed it, never as read again now
  if (req == DeleteRecord ? !fetchShown() : req != InsertRecord && !fetchSelected()) return RequestCancelled;
  int at = sel_;
  const std::optional<Pos> chosen = highlightedPos();
  int r = mgr_.Run(proc_, req);
  src_.reset();
  // a changed record is highlighted again by its own row, whatever the form left in the buffers
  if (r == RequestCompleted && req == ChangeRecord && chosen && reposition(*chosen)) return r;
  if (r == RequestCompleted && req != DeleteRecord && req != ChangeRecord && reposition()) return r;
  // The page is read again from its first row.  A row just deleted is never read from: its next
  // row (or the one before it, at the end) is highlighted.
  std::vector<Pos> still;
  for (size_t i = 0; i < rows_.size(); ++i)
    if (!(r == RequestCompleted && req == DeleteRecord && int(i) == at)) still.push_back(rows_[i].pos);
  if (!still.empty()) {
    Pos top = still.front();
    load(&top, true, true, std::min(at, int(still.size()) - 1));
  } else {
    load(nullptr, true, true, 0);
  }
  return r;
}

static bool printable(const std::string& s) {
  return s.size() >= 1 && static_cast<unsigned char>(s[0]) >= 32 && s[0] != 127;
}

// A list's keys act through its buttons only while the user could press them.
static bool usableButton(const Control* b) { return b && !b->hidden() && !b->disabled(); }

bool Browse::takeKey(int key, const std::string& typed) {
  int plainKey = key & 0xFF;
  bool mods = key & (CtrlKey | AltKey);
  if (list_.alerted(key)) return false;
  if (!mods) {
    switch (plainKey) {
      case DownKey: loc_.clear(); if (sel_ + 1 < int(rows_.size())) show(sel_ + 1); else scroll(1); return true;
      case UpKey: loc_.clear(); if (sel_ > 0) show(sel_ - 1); else scroll(-1); return true;
      case PgDnKey: loc_.clear(); pageDown(); return true;
      case PgUpKey: loc_.clear(); pageUp(); return true;
      case HomeKey: loc_.clear(); home(); return true;
      case EndKey: loc_.clear(); last(); return true;
      case EnterKey:
        if (select_ && usableButton(selectBtn_)) mgr_.dispatch(Event::Accepted, selectBtn_->equate());
        else if (!view_ && usableButton(chg_)) mgr_.dispatch(Event::Accepted, chg_->equate());
        return true;
      case DeleteKey:  // the list's Delete button, on the highlighted row
        if (!view_ && sel_ >= 0 && usableButton(del_)) { mgr_.dispatch(Event::Accepted, del_->equate()); return true; }
        return false;
      case InsertKey:
        if (!view_ && usableButton(ins_)) { mgr_.dispatch(Event::Accepted, ins_->equate()); return true; }
        return false;
      case SpaceKey:
        if (tagging_ && !(locEntry_ && !loc_.empty())) { toggleTag(); if (sel_ + 1 < int(rows_.size())) show(sel_ + 1); return true; }
        break;
      case BSKey:
        if (!loc_.empty()) {
          while (!loc_.empty() && (static_cast<unsigned char>(loc_.back()) & 0xC0) == 0x80) loc_.pop_back();
          if (!loc_.empty()) loc_.pop_back();
          if (locEntry_) locEntry_->text(loc_);
          if (!loc_.empty()) locate(loc_);
          return true;
        }
        return false;
      default: break;
    }
    if ((locEntry_ || stepLocator_) && printable(typed)) {
      loc_ = stepLocator_ ? typed : loc_ + typed;
      if (locEntry_) locEntry_->text(loc_);
      locate(loc_);
      return true;
    }
  }
  if (key == (CtrlKey | HomeKey)) { home(); return true; }
  if (key == (CtrlKey | EndKey)) { last(); return true; }
  return false;
}

// A click the list alerts goes to the window as an alert key on the list, with the row under the
// pointer highlighted; otherwise the list acts on it itself.
void Browse::takeClick(int column, int key) {
  if (list_.alerted(key)) {
    mgr_.dispatch(Event::AlertKey, list_.equate(), key);
    return;
  }
  if (tagging_ && column == 0 && (key & 0xFF) == MouseLeft) { toggleTag(); return; }
  if ((key & 0xFF) == MouseLeft2 && sel_ >= 0) {
    if (select_ && usableButton(selectBtn_)) mgr_.dispatch(Event::Accepted, selectBtn_->equate());
    else if (!view_ && usableButton(chg_) &&
             !(column >= 1 && column <= int(cols_.size()) && cols_[size_t(column - 1)].editable))  // that cell edits in place
      mgr_.dispatch(Event::Accepted, chg_->equate());
  }
}


}  // namespace ui
