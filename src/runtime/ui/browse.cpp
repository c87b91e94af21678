#include "ui/browse.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QPointer>
#include <QDrag>
#include <QMimeData>
#include <QTableView>
#include <QWheelEvent>
#include <climits>
#include <cmath>
#include <map>

#include "rt/text.h"
#include "ui/manager.h"
#include "ui/services.h"
#include "ui/window_p.h"

namespace ui {

namespace {

class Model : public QAbstractTableModel {
 public:
  explicit Model(Browse& b) : b_(b) {}
  int tagCol() const { return tagging ? 1 : 0; }
  int rowCount(const QModelIndex& = {}) const override { return int(b_.rows().size()); }
  int columnCount(const QModelIndex& = {}) const override { return int(b_.columns().size()) + tagCol(); }
  QVariant headerData(int s, Qt::Orientation o, int role) const override {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
    if (s < tagCol()) return QString();
    return qs(b_.columns()[size_t(s - tagCol())].header);
  }
  Qt::ItemFlags flags(const QModelIndex& i) const override {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (i.column() >= tagCol() && b_.columns()[size_t(i.column() - tagCol())].editable) f |= Qt::ItemIsEditable;
    return f;
  }
  QVariant data(const QModelIndex& i, int role) const override {
    const Row& r = b_.rows()[size_t(i.row())];
    if (i.column() < tagCol()) {
      if (role == Qt::DecorationRole) return tagIcon(r.tagged);
      return {};
    }
    size_t c = size_t(i.column() - tagCol());
    const Column& col = b_.columns()[c];
    const Cell& cell = r.cells[c];
    switch (role) {
      case Qt::DisplayRole: return col.iconOnly ? QVariant() : QVariant(qs(cell.text));
      case Qt::EditRole: return qs(cell.text);
      case Qt::DecorationRole: {
        const std::string f = b_.iconShown(cell.icon);
        return f.empty() ? QVariant() : QVariant(icon(f));
      }
      case Qt::ForegroundRole: return cell.fg >= 0 ? QVariant(qcolor(cell.fg)) : QVariant();
      case Qt::BackgroundRole: return cell.bg >= 0 ? QVariant(qcolor(cell.bg)) : QVariant();
      case Qt::FontRole: {
        if (!cell.weight) return {};
        QFont f = b_.list().widget()->font();
        f.setWeight(cell.weight >= 600 ? QFont::Bold : QFont::Normal);
        return f;
      }
      case Qt::UserRole: return cell.selFg;
      case Qt::UserRole + 1: return cell.selBg;
      case Qt::TextAlignmentRole:
        return int(Qt::AlignVCenter | (col.align == Align::Right ? Qt::AlignRight
                                       : col.align == Align::Center ? Qt::AlignHCenter : Qt::AlignLeft));
      default: return {};
    }
  }
  bool setData(const QModelIndex& i, const QVariant& v, int role) override {
    if (role != Qt::EditRole || i.column() < tagCol()) return false;
    return b_.takeEdit(i.row() + 1, i.column() - tagCol() + 1, ss(v.toString()));
  }
  // New rows in place of the old: the header and its column widths stay as they are.
  void refresh() {
    int rows = rowCount(), cols = columnCount();
    if (cols != shownCols) {
      beginResetModel();
      shownRows = rows;
      shownCols = cols;
      endResetModel();
      return;
    }
    if (rows > shownRows) {
      beginInsertRows({}, shownRows, rows - 1);
      shownRows = rows;
      endInsertRows();
    } else if (rows < shownRows) {
      beginRemoveRows({}, rows, shownRows - 1);
      shownRows = rows;
      endRemoveRows();
    }
    if (rows && cols) emit dataChanged(index(0, 0), index(rows - 1, cols - 1));
  }
  int shownRows = 0, shownCols = 0;
  bool tagging = false;

 private:
  QPixmap icon(const std::string& f) const {
    auto it = cache_.find(f);
    if (it == cache_.end()) it = cache_.emplace(f, loadPicture(f)).first;
    return it->second;
  }
  QPixmap tagIcon(bool on) const {
    QPixmap p(14, 14);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QColor(80, 80, 80));
    g.drawRect(1, 1, 11, 11);
    if (on) {
      g.setPen(QPen(QColor(0, 110, 0), 2));
      g.drawPolyline(QPolygon({QPoint(3, 7), QPoint(6, 10), QPoint(11, 3)}));
    }
    return p;
  }
  Browse& b_;
  mutable std::map<std::string, QPixmap> cache_;
};

// Selected cells take their own colours when the row gives them.
class Delegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override {
    QStyledItemDelegate::initStyleOption(o, i);
    int fg = i.data(Qt::UserRole).toInt(), bg = i.data(Qt::UserRole + 1).toInt();
    if (fg >= 0) o->palette.setColor(QPalette::HighlightedText, qcolor(fg));
    if (bg >= 0) o->palette.setColor(QPalette::Highlight, qcolor(bg));
  }
};

// A header with a row of group captions over spans of columns.
class GroupHeader : public QHeaderView {
 public:
  struct Group { QString caption; int first, last; };
  explicit GroupHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}
  std::vector<Group> groups;
  QSize sizeHint() const override {
    QSize s = QHeaderView::sizeHint();
    if (!groups.empty()) s.setHeight(s.height() * 2);
    return s;
  }

 protected:
  void paintSection(QPainter* p, const QRect& r, int i) const override {
    if (groups.empty()) return QHeaderView::paintSection(p, r, i);
    QRect low(r.x(), r.y() + r.height() / 2, r.width(), r.height() - r.height() / 2);
    QHeaderView::paintSection(p, low, i);
  }
  void paintEvent(QPaintEvent* e) override {
    QHeaderView::paintEvent(e);
    if (groups.empty()) return;
    QPainter p(viewport());
    int h = height() / 2;
    for (auto& g : groups) {
      int x1 = sectionViewportPosition(g.first), x2 = sectionViewportPosition(g.last) + sectionSize(g.last);
      QRect r(x1, 0, x2 - x1, h);
      p.fillRect(r, palette().color(QPalette::Button));
      p.setPen(palette().color(QPalette::Mid));
      p.drawRect(r.adjusted(0, 0, -1, -1));
      p.setPen(palette().color(QPalette::ButtonText));
      p.drawText(r, Qt::AlignCenter, g.caption);
    }
  }
};

}  // namespace

struct Browse::Private : QObject {
  Browse& b;
  QPointer<QTableView> table;  // the list control; it may go before the browse does
  QScrollBar* bar = nullptr;
  Model* model = nullptr;
  GroupHeader* header = nullptr;
  bool quiet = false;
  bool refill = false;  // a new page size waits to be read
  size_t fittedRows = 0;  // the rows of the largest page the columns were fitted to
  // the open cell editor
  QPointer<QWidget> editor;
  QAbstractItemDelegate* delegate = nullptr;
  int editRow = 0, editCol = 0;
  bool closing = false;    // the list closes the editor itself
  QPoint pressAt;          // where the left button went down on the rows, for a drag
  int pressRow = 0;
  bool committed = false;  // the value was taken when the focus left the editor
  explicit Private(Browse& br) : b(br) {}
  bool eventFilter(QObject* o, QEvent* e) override;
  bool finish(EditEnd how);
  void opened(QWidget* e, int row, int column);
  void gone(QWidget* e);
  void report(int row, int column, EditEnd how);
};

namespace {

EditEnd editEndOf(const QKeyEvent& k) {
  const auto mods = k.modifiers() & ~Qt::KeypadModifier;
  switch (k.key()) {
    case Qt::Key_Tab: return mods == Qt::NoModifier ? EditEnd::Forward : mods == Qt::ShiftModifier ? EditEnd::Backward : EditEnd::None;
    case Qt::Key_Backtab: return EditEnd::Backward;
    case Qt::Key_Return: case Qt::Key_Enter: return mods == Qt::NoModifier ? EditEnd::Complete : EditEnd::None;
    case Qt::Key_Escape: return EditEnd::Cancel;
    case Qt::Key_Down: return mods == Qt::NoModifier ? EditEnd::Next : EditEnd::None;
    case Qt::Key_Up: return mods == Qt::NoModifier ? EditEnd::Previous : EditEnd::None;
    default: return EditEnd::None;
  }
}

// The cell editors of a browse: their start, the keys that end them, and their going.
class EditDelegate : public Delegate {
 public:
  using Delegate::Delegate;
  std::function<void(QWidget*, const QModelIndex&)> opened;
  std::function<void(QWidget*)> committing, gone;
  std::function<bool(QObject*, EditEnd)> ending;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    QWidget* e = Delegate::createEditor(parent, o, i);
    if (e) opened(e, i);
    return e;
  }
  void setModelData(QWidget* e, QAbstractItemModel* m, const QModelIndex& i) const override {
    committing(e);
    Delegate::setModelData(e, m, i);
  }
  void destroyEditor(QWidget* e, const QModelIndex& i) const override {
    gone(e);
    Delegate::destroyEditor(e, i);
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) {
      const EditEnd how = editEndOf(*static_cast<QKeyEvent*>(e));
      if (how != EditEnd::None && ending(o, how)) return true;
    }
    return Delegate::eventFilter(o, e);
  }
};

}  // namespace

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
  c.width = width;
  c.align = align;
  cols_.push_back(std::move(c));
  d_->model->refresh();
  int s = int(cols_.size()) - 1 + d_->model->tagCol();
  // as wide as its header and its picture's widest value from the start, so that the window opens
  // wide enough for its columns
  d_->table->setColumnWidth(s, list_.window().duX(startWidth(int(cols_.size()))));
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
  SetQueueRecord(r);
  return r;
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
      const int now = d_->table->columnWidth(int(i) + d_->model->tagCol());
      if (list_.window().duX(w) > now) d_->table->setColumnWidth(int(i) + d_->model->tagCol(), list_.window().duX(w));
    }
    list_.window().widenFor(list_);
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

int Browse::ask(int req) {
  if (view_) return RequestCancelled;
  if (req != InsertRecord && !fetchSelected()) return RequestCancelled;
  int at = sel_;
  int r = mgr_.Run(proc_, req);
  src_.reset();
  if (r == RequestCompleted && req != DeleteRecord && reposition()) return r;
  if (!rows_.empty()) {
    Pos top = rows_.front().pos;
    load(&top, true, true, at);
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

// --- columns while the list runs ----------------------------------------------------------------

bool Browse::columnsFit() const {
  return d_->table->horizontalHeader()->length() <= d_->table->viewport()->width();
}

int Browse::columnWidth(int column) const {
  if (column < 1 || column > int(cols_.size())) return 0;
  int s = column - 1 + d_->model->tagCol();
  if (d_->table->isColumnHidden(s)) return 0;
  int px = d_->table->columnWidth(s);
  int cw = std::max(1, QFontMetrics(list_.window().widget()->font()).averageCharWidth());
  return (px * 4 + cw / 2) / cw;
}

Browse& Browse::setColumnWidth(int column, int width) {
  if (column < 1 || column > int(cols_.size())) return *this;
  int s = column - 1 + d_->model->tagCol();
  cols_[size_t(column - 1)].width = std::max(0, width);
  d_->table->setColumnHidden(s, width <= 0);
  if (width > 0) d_->table->setColumnWidth(s, list_.window().duX(width));
  return *this;
}

std::string Browse::headerText(int column) const {
  return column >= 1 && column <= int(cols_.size()) ? cols_[size_t(column - 1)].header : std::string();
}

Browse& Browse::setHeaderText(int column, const std::string& text) {
  if (column < 1 || column > int(cols_.size())) return *this;
  cols_[size_t(column - 1)].header = text;
  int s = column - 1 + d_->model->tagCol();
  emit d_->model->headerDataChanged(Qt::Horizontal, s, s);
  return *this;
}

static int toDu(int px, const QWidget* win) {
  int cw = std::max(1, QFontMetrics(win->font()).averageCharWidth());
  return (px * 4 + cw - 1) / cw;  // rounded up: a measured text never ends up clipped
}

// A text's width as the view lays it out: in fractions of a pixel, rounded up (a text a fraction
// of a pixel wider than its cell is elided).
static int advance(const QFont& f, const QString& text) { return int(std::ceil(QFontMetricsF(f).horizontalAdvance(text))); }

int Browse::textWidth(const std::string& text, const std::string& font, int size, int weight) const {
  QFont f = d_->table->font();
  if (!font.empty()) f.setFamily(qs(font));
  if (size > 0) f.setPointSize(size);
  if (weight > 0) f.setBold(weight >= 600);
  return toDu(advance(f, qs(text)), list_.window().widget());
}

int Browse::headerTextWidth(const std::string& text) const {
  QFont f = d_->header->font();
  const int plain = advance(f, qs(text));
  f.setBold(true);
  return toDu(std::max(plain, advance(f, qs(text))), list_.window().widget());
}

int Browse::cellPadding() const {
  // the item view draws text inside the focus frame's margin plus one pixel, on each side, in a
  // cell one pixel narrower than its column when the grid is drawn
  const int grid = d_->table->showGrid() ? 1 : 0;
  return toDu(d_->table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, d_->table) + 1 + grid,
              list_.window().widget());
}

int Browse::headerPadding() const {
  return toDu(d_->header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, d_->header), list_.window().widget());
}

int Browse::iconWidth(int column) const {
  if (column < 1 || column > int(cols_.size()) || icons_.empty()) return 0;
  bool any = cols_[size_t(column - 1)].iconOnly;
  for (const Row& r : rows_) any = any || (size_t(column - 1) < r.cells.size() && !iconShown(r.cells[size_t(column - 1)].icon).empty());
  if (!any) return 0;
  int px = d_->table->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, d_->table);
  std::set<int> used;
  for (const Row& r : rows_)
    if (size_t(column - 1) < r.cells.size()) used.insert(r.cells[size_t(column - 1)].icon);
  for (int i : used)
    if (!iconShown(i).empty()) px = std::max(px, loadPicture(iconShown(i)).width());
  // the icon and the gap between it and the text
  return toDu(px + d_->table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, d_->table) + 1,
              list_.window().widget());
}

std::string Browse::iconShown(int icon) const {
  if (icon < 1 || icon > int(icons_.size())) return {};
  auto named = [this](int i, const char* name) {
    return i >= 1 && i <= int(icons_.size()) && rt::lower(icons_[size_t(i - 1)]).find(name) != std::string::npos;
  };
  if (named(icon, "checkoff") && !named(icon + 1, "checkon")) return {};
  return icons_[size_t(icon - 1)];
}

std::string Browse::fontName() const { return ss(d_->table->font().family()); }
int Browse::fontSize() const { return d_->table->font().pointSize(); }

bool Browse::takeEdit(int row, int column, const std::string& text) {
  if (row < 1 || row > int(rows_.size()) || column < 1 || column > int(cols_.size())) return false;
  Column& c = cols_[size_t(column - 1)];
  if (!c.editable || view_) return false;
  show(row - 1);
  if (!fetchSelected() || !c.value.set(text)) return false;
  if (!ValidateRecord()) { fetchSelected(); return false; }
  bool ok = edit_ ? edit_(column, text) : src_.update();
  reset();
  return ok;
}

bool Browse::takeEvent() {
  auto is = [&](Control* c) { return c && mgr_.field(c->equate()); };
  switch (mgr_.event()) {
    case Event::Accepted:
      if (is(selectBtn_) && select_) {
        if (fetchSelected()) { mgr_.response = RequestCompleted; mgr_.close(); }
        return true;
      }
      if (is(ins_)) { ask(InsertRecord); return true; }
      if (is(chg_)) { ask(ChangeRecord); return true; }
      if (is(del_)) { ask(DeleteRecord); return true; }
      if (is(locEntry_)) { loc_ = locEntry_->text(); locate(loc_); return false; }
      for (Control* c : resetOn_)
        if (is(c)) { reset(); return false; }
      return false;
    case Event::NewSelection:
      if (is(tabs_)) { setOrder(tabs_->choice()); return false; }
      return false;
    case Event::HeaderPressed:
      if (is(&list_) && headerSort_) {
        int col = mgr_.keyCode() & 0xFFFF;
        if (((mgr_.keyCode() >> 16) & 0xFF) == MouseLeft2) return false;  // a border double-click: not a sort
        if (col >= 1 && col <= int(cols_.size()) && !cols_[size_t(col - 1)].field.empty()) {
          std::string f = cols_[size_t(col - 1)].field;
          std::string t = "+UPPER(" + f + ")";
          if (headerOrder_ == t) t = "-UPPER(" + f + ")";  // a second click turns the order round
          if (setOrderText(t)) headerOrder_ = t;
        }
        return true;
      }
      return false;
    default:
      return false;
  }
}

namespace {
constexpr const char* kDragMime = "application/x-twk-list-row";
Browse* dragSource = nullptr;   // the list a drag of rows started from
}  // namespace

std::string Browse::cursorOver(const Browse& target) const {
  if (dragId_.empty() || std::find(target.dropIds_.begin(), target.dropIds_.end(), dragId_) == target.dropIds_.end())
    return "no-drop";
  return dragCursor_;
}

bool Browse::Private::eventFilter(QObject* o, QEvent* e) {
  if (!b.mgr_.isOpen()) return false;
  if (table && o == table->viewport()) {
    if (e->type() == QEvent::MouseMove && !b.dragId_.empty() && pressRow > 0) {
      auto* m = static_cast<QMouseEvent*>(e);
      if ((m->buttons() & Qt::LeftButton) &&
          (m->position().toPoint() - pressAt).manhattanLength() >= QApplication::startDragDistance()) {
        b.dragRow_ = pressRow;
        pressRow = 0;
        auto* data = new QMimeData;
        data->setData(kDragMime, QByteArray::fromStdString(b.dragId_));
        auto* drag = new QDrag(table);
        drag->setMimeData(data);
        // over a list that takes the rows the drag shows the list's drop cursor; over any other
        // place the desktop's no-drop cursor, and the usual one again when the drag ends
        if (!b.dragCursor_.empty())
          if (const QPixmap p = systemPicture(b.dragCursor_, QSize(32, 32)); !p.isNull())
            for (Qt::DropAction a : {Qt::MoveAction, Qt::CopyAction}) drag->setDragCursor(p, a);
        dragSource = &b;
        drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
        dragSource = nullptr;
        return true;
      }
    }
    if (e->type() == QEvent::MouseButtonRelease) pressRow = 0;
    if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove) {
      auto* d = static_cast<QDropEvent*>(e);
      const std::string id = d->mimeData()->data(kDragMime).toStdString();
      if (dragSource && std::find(b.dropIds_.begin(), b.dropIds_.end(), id) != b.dropIds_.end()) d->acceptProposedAction();
      else d->ignore();
      return true;
    }
    if (e->type() == QEvent::Drop) {
      auto* d = static_cast<QDropEvent*>(e);
      QModelIndex i = table->indexAt(d->position().toPoint());
      const bool ctrl = QApplication::keyboardModifiers() & Qt::ControlModifier;
      if (dragSource && b.dropFrom(*dragSource, dragSource->dragRow_, i.isValid() ? i.row() + 1 : 0, ctrl))
        d->acceptProposedAction();
      else
        d->ignore();
      return true;
    }
  }
  if (e->type() == QEvent::KeyPress && o == table) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (table->indexWidget(table->currentIndex()) || QApplication::focusWidget() != table) return false;
    int code = keyCodeOf(k->key(), k->modifiers());
    return b.takeKey(code, ss(k->text()));
  }
  if (e->type() == QEvent::Wheel && o == table->viewport()) {
    if (b.hold_) return false;
    int steps = static_cast<QWheelEvent*>(e)->angleDelta().y() / 40;
    b.scroll(-steps);
    return true;
  }
  if ((e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) && o == table->viewport()) {
    auto* m = static_cast<QMouseEvent*>(e);
    QModelIndex i = table->indexAt(m->position().toPoint());
    int col = table->columnAt(int(m->position().x()));
    b.noteMouse(col < 0 ? 0 : std::max(0, col - model->tagCol() + 1), i.isValid() ? i.row() + 1 : 0, false);
    if (!i.isValid()) return false;
    const bool right = m->button() == Qt::RightButton;
    if (!right && e->type() == QEvent::MouseButtonPress) {
      pressAt = m->position().toPoint();
      pressRow = i.row() + 1;
    }
    int code = e->type() == QEvent::MouseButtonDblClick ? (right ? MouseRight2 : MouseLeft2) : (right ? MouseRight : MouseLeft);
    if (m->modifiers() & Qt::ControlModifier) code |= CtrlKey;
    if (m->modifiers() & Qt::ShiftModifier) code |= ShiftKey;
    b.show(i.row());
    b.takeClick(i.column() - model->tagCol() + 1, code);
    return b.list_.alerted(code);  // an alerted click is the window's alone
  }
  if ((e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick ||
       e->type() == QEvent::MouseMove) && o == header->viewport()) {
    auto* m = static_cast<QMouseEvent*>(e);
    int x = int(m->position().x());
    // a column's right border: a few pixels either side of where its section ends
    int s = header->logicalIndexAt(x), border = -1;
    const int grip = std::max(3, header->style()->pixelMetric(QStyle::PM_HeaderGripMargin));
    if (s >= 0) {
      int start = header->sectionViewportPosition(s), end = start + header->sectionSize(s);
      if (end - x <= grip) border = s;
      else if (x - start <= grip && header->visualIndex(s) > 0) border = header->logicalIndex(header->visualIndex(s) - 1);
    }
    int shown = border >= 0 ? border : s;
    b.noteMouse(shown < 0 ? 0 : std::max(0, shown - model->tagCol() + 1), 0, border >= 0);
    if (e->type() == QEvent::MouseButtonDblClick && border >= model->tagCol() && m->button() == Qt::LeftButton) {
      int mods = 0;
      if (m->modifiers() & Qt::ControlModifier) mods |= CtrlKey;
      if (m->modifiers() & Qt::ShiftModifier) mods |= ShiftKey;
      b.mgr_.dispatch(Event::HeaderPressed, b.list_.equate(), (border - model->tagCol() + 1) | (mods | MouseLeft2) << 16);
      return true;  // the window decides what the double-click does
    }
    return false;
  }
  if (e->type() == QEvent::Resize && o == table->viewport() && !b.hold_) {
    int rh = table->verticalHeader()->defaultSectionSize();
    int n = std::max(1, table->viewport()->height() / std::max(1, rh));
    if (n != b.page_) {
      b.page_ = n;
      // the page is read again once the resizing is over, from the rows and the highlight of then
      // (the user or the program may have moved it meanwhile)
      if (!b.rows_.empty() && !refill) {
        refill = true;
        QMetaObject::invokeMethod(this, [this] {
          refill = false;
          // a window that is closing keeps its rows: reading them would overwrite the record
          // the window hands back in the buffer
          if (b.rows_.empty() || !b.mgr_.isOpen() || b.mgr_.closing()) return;
          const Pos top = b.rows_.front().pos;
          const int at = b.sel_;
          const Pos cur = at >= 0 && at < int(b.rows_.size()) ? b.rows_[size_t(at)].pos : top;
          b.load(&top, true, true, at);
          for (size_t i = 0; i < b.rows_.size(); ++i)
            if (b.rows_[i].pos == cur) { b.show(int(i)); return; }
          b.load(&cur, true, true, 0);  // a smaller page: the highlighted row stays in sight
        }, Qt::QueuedConnection);
      }
    }
  }
  return false;
}

// --- cell editors ----------------------------------------------------------------------------

void Browse::Private::opened(QWidget* e, int row, int column) {
  editor = e;
  editRow = row;
  editCol = column;
  committed = false;
  if (b.editStartFn_) b.editStartFn_(row, column);
}

// An editor the view closed on its own (the focus left it, the rows were loaded again): told once
// the view is done with it.
void Browse::Private::gone(QWidget* e) {
  if (e != editor || closing) return;
  const int row = editRow, column = editCol;
  const EditEnd how = committed ? EditEnd::Complete : EditEnd::Cancel;
  editor = nullptr;
  editRow = editCol = 0;
  QMetaObject::invokeMethod(this, [this, row, column, how] {
    report(how == EditEnd::Complete && b.selected() > 0 ? b.selected() : row, column, how);
  }, Qt::QueuedConnection);
}

void Browse::Private::report(int row, int column, EditEnd how) {
  if (b.editEndFn_ && b.editEndFn_(row, column, how)) return;
  b.nextCell(row, column, how);
}

// The editor closes first, so that taking its value (which reloads the rows) finds no editor open.
bool Browse::Private::finish(EditEnd how) {
  if (!editor || closing || how == EditEnd::None) return false;
  const int row = editRow, column = editCol;
  const std::string text = b.editorText();
  closing = true;
  emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
  closing = false;
  editor = nullptr;
  editRow = editCol = 0;
  int at = row;
  if (how != EditEnd::Cancel) {
    if (!b.takeEdit(row, column, text)) {
      // refused: the editor opens again on what was typed
      beep();
      if (b.editCell(b.selected() > 0 ? b.selected() : row, column)) b.setEditorText(text);
      return false;
    }
    if (b.selected() > 0) at = b.selected();
  }
  report(at, column, how);
  return true;
}

bool Browse::nextCell(int row, int column, EditEnd how) {
  const int rows = int(rows_.size()), cols = int(cols_.size());
  auto editable = [&](int c) { return cols_[size_t(c - 1)].editable; };
  switch (how) {
    case EditEnd::Forward:
      for (int r = row, c = column + 1; r <= rows; ++r, c = 1)
        for (; c <= cols; ++c)
          if (editable(c)) return editCell(r, c);
      return false;
    case EditEnd::Backward:
      for (int r = row, c = column - 1; r >= 1; --r, c = cols)
        for (; c >= 1; --c)
          if (editable(c)) return editCell(r, c);
      return false;
    case EditEnd::Next: return row < rows && editCell(row + 1, column);
    case EditEnd::Previous: return row > 1 && editCell(row - 1, column);
    default: return false;
  }
}

bool Browse::editCell(int row, int column) {
  if (!d_->table || view_ || row < 1 || row > int(rows_.size()) || column < 1 || column > int(cols_.size()) ||
      !cols_[size_t(column - 1)].editable)
    return false;
  if (d_->editor) return d_->editRow == row && d_->editCol == column;
  if (sel_ != row - 1) show(row - 1);
  const QModelIndex i = d_->model->index(row - 1, column - 1 + d_->model->tagCol());
  d_->quiet = true;
  d_->table->setCurrentIndex(i);
  d_->quiet = false;
  d_->table->edit(i);
  return d_->editor && d_->editRow == row && d_->editCol == column;
}

bool Browse::editing() const { return d_->editor != nullptr; }
int Browse::editRow() const { return d_->editor ? d_->editRow : 0; }
int Browse::editColumn() const { return d_->editor ? d_->editCol : 0; }
QWidget* Browse::cellEditor() const { return d_->editor.data(); }

std::string Browse::editorText() const {
  if (!d_->editor) return "";
  const QMetaProperty p = d_->editor->metaObject()->userProperty();
  return p.isValid() ? ss(p.read(d_->editor).toString()) : "";
}

bool Browse::setEditorText(const std::string& text) {
  if (!d_->editor) return false;
  const QMetaProperty p = d_->editor->metaObject()->userProperty();
  return p.isValid() && p.write(d_->editor, qs(text));
}

bool Browse::endEdit(EditEnd how) { return d_->finish(how); }

}  // namespace ui
