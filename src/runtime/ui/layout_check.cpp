// What a reviewer would see wrong on a window: text cut or elided in its control, a control outside
// the window or the screen, a place meant for an icon left empty or holding a word instead.  Every
// text is measured in the font it is drawn in against the room its control gives it.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <algorithm>
#include <cmath>

#include "ui/browse.h"
#include "ui/driver.h"
#include "ui/window_p.h"

namespace ui {

namespace {

QString plain(QString t) {  // a caption as drawn: without its Alt mark
  t.replace(QLatin1String("&&"), QChar(0x1F));
  t.remove('&');
  t.replace(QChar(0x1F), '&');
  return t;
}

int widest(const QFontMetrics& fm, const QString& t) {
  int w = 0;
  for (const QString& line : t.split('\n')) w = std::max(w, fm.horizontalAdvance(line));
  return w;
}

struct Checker {
  WindowManager* m;
  QWidget* top;
  std::vector<std::string> out;

  std::string nameOf(const QWidget* w) const {
    if (const Control* c = WindowPrivate::controlOf(const_cast<QWidget*>(w))) return c->equate();
    if (m)
      for (const auto& c : m->win.controls())
      if (c->widget() && c->widget()->isAncestorOf(w) && c->kind() != Kind::Sheet && c->kind() != Kind::Tab &&
          c->kind() != Kind::Group && c->kind() != Kind::Panel && c->kind() != Kind::Row && c->kind() != Kind::Option)
        return c->equate();
    if (auto* l = qobject_cast<const QLabel*>(w)) return "label \"" + ss(l->text()) + "\"";
    return ss(w->metaObject()->className());
  }
  void fail(const QWidget* w, const std::string& what) { out.push_back(nameOf(w) + ": " + what); }

  bool shown(const QWidget* w) const { return w->isVisibleTo(top) && w->width() > 0 && w->height() > 0; }

  // the part of the widget the window shows, against the window and every parent that clips it
  void inside(const QWidget* w) {
    // what a scrolling area holds (a previewed page, a long form) may be larger than the window:
    // it is scrolled into view, not cut
    for (const QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget())
      if (qobject_cast<const QAbstractScrollArea*>(p->parentWidget())) return;
    const QRect r(w->mapTo(top, QPoint(0, 0)), w->size());
    if (!top->rect().adjusted(-1, -1, 1, 1).contains(r)) {
      fail(w, "lies outside the window");
      return;
    }
    for (const QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget()) {
      const QRect inParent(w->mapTo(p, QPoint(0, 0)), w->size());
      if (!p->rect().adjusted(-1, -1, 1, 1).contains(inParent) && !qobject_cast<const QAbstractScrollArea*>(p->parentWidget())) {
        fail(w, "is cut by " + nameOf(p));
        return;
      }
    }
  }

  // A reason or remark beside its control covers nothing the user reads or types in.
  void note(QLabel* l) {
    const QWidget* ownWidget = qobject_cast<const QWidget*>(l->property("twkNoteOf").value<QObject*>());
    const QRect r(l->mapTo(top, QPoint(0, 0)), l->size());
    for (QWidget* w : widgetsUnder(top, r, ownWidget, l)) fail(l, "the note \"" + ss(l->text()) + "\" covers " + nameOf(w));
    if (ownWidget && ownWidget->isVisibleTo(top) &&
        !QRect(ownWidget->mapTo(top, QPoint(0, 0)), ownWidget->size()).adjusted(-6, -6, 6, 6).intersects(r))
      fail(l, "the note \"" + ss(l->text()) + "\" stands apart from " + nameOf(ownWidget));
  }

  void label(const QLabel* l) {
    if (!l->pixmap().isNull() || l->objectName() == QLatin1String("twkNote")) return;
    const QString t = l->textFormat() == Qt::RichText ? QString() : plain(l->text());
    if (t.isEmpty() || l->wordWrap()) return;
    const QFontMetrics fm(l->font());
    const QRect room = l->contentsRect();
    if (widest(fm, t) > room.width() + 1) fail(l, "text \"" + ss(t) + "\" is cut (" + std::to_string(widest(fm, t)) + " px in " + std::to_string(room.width()) + ")");
    else if (fm.height() * int(t.count('\n') + 1) > room.height() + 2) fail(l, "text \"" + ss(t) + "\" is cut at the bottom");
  }

  void image(const QLabel* l) {
    if (!l->property("twkImage").isValid()) return;
    const QPixmap p = l->pixmap();
    if (p.isNull() || p.toImage().isNull()) fail(l, "shows no picture");
  }

  void button(const QAbstractButton* b) {
    const QString t = plain(b->text());
    if (t == QLatin1String("...") || t == QString(QChar(0x2026))) fail(b, "shows \"...\" where its icon belongs");
    if (t.isEmpty() && b->icon().isNull() && !qobject_cast<const QCheckBox*>(b) && !qobject_cast<const QRadioButton*>(b))
      fail(b, "is an empty square: no caption and no icon");
    if (b->property("twkFiller").toBool() && b->icon().isNull()) fail(b, "shows a word in place of its icon");
    if (const QVariant asked = b->property("twkIconName"); asked.isValid() && !knownIconName(ss(asked.toString())))
      fail(b, "asks for the picture \"" + ss(asked.toString()) + "\", which the icon table does not name");
    if (t.isEmpty()) return;
    const QFontMetrics fm(b->font());
    int need = fm.horizontalAdvance(t);
    if (qobject_cast<const QCheckBox*>(b) || qobject_cast<const QRadioButton*>(b)) {
      need = b->sizeHint().width();
    } else if (auto* pb = qobject_cast<const QPushButton*>(b)) {
      // the room the style gives the label inside the button's frame
      if (!b->icon().isNull()) need += b->iconSize().width() + 4;
      QStyleOptionButton o;
      o.initFrom(pb);
      o.rect = pb->rect();
      o.features = pb->isFlat() ? QStyleOptionButton::Flat : QStyleOptionButton::None;
      const int room = pb->style()->subElementRect(QStyle::SE_PushButtonContents, &o, pb).width();
      need += b->width() - room;
    }
    if (need > b->width()) fail(b, "caption \"" + ss(t) + "\" is cut (" + std::to_string(need) + " px in " + std::to_string(b->width()) + ")");
  }

  void group(const QGroupBox* g) {
    const QString t = plain(g->title());
    if (t.isEmpty()) return;
    QFont f = g->font();
    const int need = QFontMetrics(f).horizontalAdvance(t) + 16;
    if (need > g->width()) fail(g, "title \"" + ss(t) + "\" is cut");
  }

  void entry(const QLineEdit* e) {
    if (e->echoMode() != QLineEdit::Normal || e->text().isEmpty()) return;
    const QFontMetrics fm(e->font());
    const QMargins tm = e->textMargins();
    // the line edit's frame and its own margin of two pixels on each side
    const int room = e->width() - tm.left() - tm.right() - 2 * (e->hasFrame() ? 2 : 0) - 4;
    if (fm.horizontalAdvance(e->text()) > room) fail(e, "value \"" + ss(e->text()) + "\" is cut");
  }

  void combo(const QComboBox* c) {
    const QString t = c->currentText();
    if (t.isEmpty()) return;
    const int arrow = c->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, c);
    if (QFontMetrics(c->font()).horizontalAdvance(t) + arrow + 8 > c->width()) fail(c, "shows \"" + ss(t) + "\" cut");
  }

  void tabs(const QTabBar* bar) {
    for (int i = 0; i < bar->count(); ++i) {
      if (!bar->isTabVisible(i)) continue;
      QFont f = bar->font();
      f.setBold(bar->tabData(i).toInt() >= 600);
      const int need = QFontMetrics(f).horizontalAdvance(plain(bar->tabText(i)));
      const QRect r = bar->tabRect(i);
      const int pad = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar) / 2;
      if (need + pad > r.width()) fail(bar, "tab \"" + ss(plain(bar->tabText(i))) + "\" is cut");
      if (r.right() > bar->width() || r.left() < 0) fail(bar, "tab \"" + ss(plain(bar->tabText(i))) + "\" lies outside its row");
    }
  }

  bool atScreenWidth(const QTableView* t) const {
    const QScreen* sc = top->screen() ? top->screen() : QGuiApplication::primaryScreen();
    return sc && top->frameGeometry().width() >= sc->availableGeometry().width() &&
           t->horizontalScrollBar()->isVisible();
  }

  void list(const Browse& b) {
    auto* t = qobject_cast<QTableView*>(const_cast<Control&>(const_cast<Browse&>(b).list()).widget());
    if (t && shown(t)) table(t);
    for (const std::string& f : b.iconFiles())
      if (!knownIconName(f)) out.push_back(const_cast<Browse&>(b).list().equate() + ": the icon \"" + f + "\" is not named in the icon table");
  }

  // A list's headers and cells against their columns, and its columns against its width.
  void table(QTableView* t) {
    const QHeaderView* h = t->horizontalHeader();
    const int pad = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    QFont bold = h->font();
    bold.setBold(true);
    const QAbstractItemModel* model = t->model();
    if (!model) return;
    // the view draws a cell's text inside the focus frame's margin plus a pixel on each side, in a
    // cell a pixel narrower than its column when the grid is drawn, and elides a text that is a
    // fraction of a pixel too wide
    const int margin = t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1;
    const int cellPad = 2 * margin;
    const int grid = t->showGrid() ? 1 : 0;
    auto advance = [](const QFont& f, const QString& s) { return int(std::ceil(QFontMetricsF(f).horizontalAdvance(s))); };
    for (int s = 0; s < model->columnCount(); ++s) {
      if (t->isColumnHidden(s)) continue;
      const bool last = h->visualIndex(s) == model->columnCount() - 1;
      // The last column stretches to the list's right edge; past that edge it is cut (not
      // scrolled to) unless the window could not open any wider.
      int size = h->sectionSize(s);
      if (last && !atScreenWidth(t)) size = std::min(size, t->viewport()->width() - h->sectionViewportPosition(s));
      const QString head = model->headerData(s, Qt::Horizontal, Qt::DisplayRole).toString();
      if (!h->isHidden() && !head.isEmpty() &&
          std::max(advance(h->font(), head), advance(bold, head)) + 2 * pad > size)
        fail(t, "header \"" + ss(head) + "\" is cut");
      // Columns past the right edge are reached with the scroll bar only when the window could not
      // open any wider: a list that fills a window as wide as the screen scrolls to the rest.
      if (!last && h->sectionViewportPosition(s) + size > t->viewport()->width() + 1 && !atScreenWidth(t))
        fail(t, "column \"" + ss(head) + "\" lies beyond the list's right edge");
      for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex i = model->index(r, s);
        const QString text = i.data(Qt::DisplayRole).toString();
        int need = text.isEmpty() ? 0 : cellPad;
        QFont f = t->font();
        if (QVariant fv = i.data(Qt::FontRole); fv.isValid()) f = fv.value<QFont>();
        need += advance(f, text);
        const QVariant deco = i.data(Qt::DecorationRole);
        if (deco.isValid()) {
          const QPixmap p = deco.value<QPixmap>();
          const QIcon ic = deco.value<QIcon>();
          if ((deco.canConvert<QPixmap>() && p.isNull() && ic.isNull())) fail(t, "row " + std::to_string(r + 1) + " shows an empty icon");
          need += (t->iconSize().isValid() ? t->iconSize().width() : 16) + margin;
        }
        // a cell of a column shortened to keep the columns after it in sight shows its whole text as its tip
        if (need > size - grid && !text.isEmpty() && i.data(Qt::ToolTipRole).toString() != text) {
          fail(t, "cell \"" + ss(text) + "\" (row " + std::to_string(r + 1) + ", " + (head.isEmpty() ? "column " + std::to_string(s + 1) : ss(head)) + ") is cut");
          break;
        }
      }
    }
  }

  void run() {
    const QScreen* sc = top->screen() ? top->screen() : QGuiApplication::primaryScreen();
    if (sc) {
      const QRect a = sc->availableGeometry(), g = top->frameGeometry();
      if (!a.contains(g))
        out.push_back("the window (" + std::to_string(g.width()) + "x" + std::to_string(g.height()) + " at " +
                      std::to_string(g.x()) + "," + std::to_string(g.y()) + ") does not lie within the screen (" +
                      std::to_string(a.width()) + "x" + std::to_string(a.height()) + ")");
    }
    for (QWidget* w : top->findChildren<QWidget*>()) {
      if (!shown(w)) continue;
      const bool control = WindowPrivate::controlOf(w) != nullptr;
      if (auto* l = qobject_cast<QLabel*>(w)) {
        if (l->objectName() == QLatin1String("twkNote")) note(l);
        inside(l);
        label(l);
        image(l);
      } else if (auto* b = qobject_cast<QAbstractButton*>(w); b && (control || qobject_cast<QPushButton*>(w))) {
        inside(b);
        button(b);
      } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        inside(g);
        group(g);
      } else if (auto* e = qobject_cast<QLineEdit*>(w); e && control) {
        inside(e);
        entry(e);
      } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        inside(c);
        combo(c);
      } else if (auto* bar = qobject_cast<QTabBar*>(w)) {
        inside(bar);
        tabs(bar);
      } else if (control) {
        inside(w);
      }
    }
    std::vector<const QWidget*> lists;
    if (m)
      for (Browse* b : m->browses()) {
        list(*b);
        lists.push_back(b->list().widget());
      }
    // lists of windows built without the window layer (the host's own windows)
    for (QTableView* t : top->findChildren<QTableView*>())
      if (shown(t) && std::find(lists.begin(), lists.end(), t) == lists.end()) table(t);
  }
};

}  // namespace

std::vector<std::string> layoutProblems(WindowManager& m) { return widgetProblems(m.win.widget(), &m); }

std::vector<std::string> widgetProblems(QWidget* top, WindowManager* m) {
  QApplication::processEvents();
  // a text changed by the events just taken is measured once the window is laid out for it
  QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  Checker c{m, top, {}};
  c.run();
  std::sort(c.out.begin(), c.out.end());
  c.out.erase(std::unique(c.out.begin(), c.out.end()), c.out.end());
  return c.out;
}

}  // namespace ui
