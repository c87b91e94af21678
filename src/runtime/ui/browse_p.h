// Inside the browse: the Qt model, header and cell editors of a list, and the private state the
// browse (browse.cpp) and its event handling (browse_events.cpp) share.
#pragma once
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
#include <set>
#include <cmath>
#include <map>

#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/window_p.h"

namespace ui {

namespace browse_detail {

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
      case Qt::ToolTipRole: return col.trimmed && !col.iconOnly ? QVariant(qs(cell.text)) : QVariant();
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

}  // namespace browse_detail

struct Browse::Private : QObject {
  Browse& b;
  QPointer<QTableView> table;  // the list control; it may go before the browse does
  QScrollBar* bar = nullptr;
  browse_detail::Model* model = nullptr;
  browse_detail::GroupHeader* header = nullptr;
  bool quiet = false;
  bool refill = false;  // a new page size waits to be read
  size_t fittedRows = 0;  // the rows of the largest page the columns were fitted to
  std::vector<int> wanted;  // pixels each column was fitted to (its texts whole)
  std::set<size_t> hidden;  // columns not shown (from 0, the tag column not counted)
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

namespace browse_detail {

inline EditEnd editEndOf(const QKeyEvent& k) {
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

}  // namespace browse_detail

}  // namespace ui
