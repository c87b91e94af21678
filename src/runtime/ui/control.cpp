// A control of a window: its text, state, picture, value and the reasons shown beside it.
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QAbstractItemView>
#include <QCompleter>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QStringListModel>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <cmath>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolTip>
#include <stdexcept>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

#include "rt/text.h"
#include "ui/application.h"
#include "ui/fit.h"
#include "ui/manager.h"
#include "ui/services.h"
#include "ui/controls_p.h"
#include "ui/window_p.h"

namespace ui {

// A button with neither a caption nor a picture to show (or only the "..." of a lookup) would be a
// blank box or a word: it takes the icon its equate or tip names ("?SendTo", "View Map of Address",
// "Select a date"), else the drawn mark of a lookup, and is as narrow as an icon button.
bool isLookupCaption(const QString& t) { return t == QLatin1String("...") || t == QStringLiteral("\u2026"); }
// An icon button beside an entry is no taller than the entry, so that it adds no height to its row.
void entryHigh(QAbstractButton* b) {
  static const int h = QLineEdit().sizeHint().height();
  if (b->maximumHeight() >= QWIDGETSIZE_MAX) b->setMaximumHeight(h);
}
void labelBlankButton(QAbstractButton* b) {
  const bool filler = b->property("twkFiller").toBool();
  if (!b->icon().isNull() && !filler) return;
  if (!b->text().isEmpty() && !filler && !isLookupCaption(b->text())) return;
  const Control* c = WindowPrivate::controlOf(b);
  QIcon i = buttonIcon(c ? c->equate() : std::string(), ss(b->toolTip()));
  if (i.isNull()) i = themedIcon("lookup");
  b->setIcon(i);
  b->setText(QString());
  b->setProperty("twkFiller", true);
  if (c && b->maximumWidth() >= QWIDGETSIZE_MAX) {
    b->setFixedWidth(c->window().duX(18));
    b->setProperty("twkNarrowed", true);
  }
  entryHigh(b);
}
// A button that showed a stand-in icon takes a caption of its own: the icon goes, the width comes back.
void dropStandIn(QAbstractButton* b) {
  if (!b->property("twkFiller").toBool()) return;
  b->setIcon(QIcon());
  b->setProperty("twkFiller", QVariant());
  if (b->property("twkNarrowed").toBool()) {
    b->setMinimumWidth(0);
    b->setMaximumWidth(QWIDGETSIZE_MAX);
    b->setMaximumHeight(QWIDGETSIZE_MAX);
    b->setProperty("twkNarrowed", QVariant());
  }
}
bool hasFillerText(const QWidget* w) { return w->property("twkFiller").toBool(); }

// --- Control ---------------------------------------------------------------------------------

Control::Control(Window& w, Kind k, std::string eq) : win_(w), kind_(k), equate_(std::move(eq)) {}
Control::~Control() = default;

Control& Control::hide(bool on) {
  if (kind_ == Kind::Tab) return tabHidden(on);
  (outer_ ? outer_ : w_)->setVisible(!on);
  if (prompt_) prompt_->setVisible(!on);
  if (note_) win_.placeNotes();
  return *this;
}
bool Control::hidden() const {
  if (kind_ == Kind::Tab) {
    auto* t = static_cast<QTabWidget*>(parent_->widget());
    return !t->isTabVisible(t->indexOf(w_));
  }
  return (outer_ ? outer_ : w_)->isHidden();
}
Control& Control::disable(bool on) {
  w_->setEnabled(!on);
  if (prompt_) prompt_->setEnabled(!on);
  return *this;
}
bool Control::disabled() const { return !w_->isEnabled(); }

Control& Control::text(const std::string& t) {
  QString q = qs(t);
  if (auto* e = qobject_cast<QLineEdit*>(w_)) e->setText(q);
  else if (auto* p = qobject_cast<QPlainTextEdit*>(w_)) p->setPlainText(q);
  else if (auto* b = qobject_cast<QAbstractButton*>(w_)) {
    if (!q.isEmpty() && !isLookupCaption(q)) dropStandIn(b);
    b->setText(q);
    b->setProperty("twkFiller", QVariant());
    if (kind_ == Kind::Button) labelBlankButton(b);
  } else if (auto* l = qobject_cast<QLabel*>(w_)) {
    l->setText(legend(t));
    // a text grown past its place once the window shows (a total computed later): the window grows
    // by what it misses, up to the screen, rather than cut it
    if (l->isVisible() && !l->wordWrap() && l->maximumWidth() >= QWIDGETSIZE_MAX && l->sizeHint().width() > l->width()) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      growBy(win_, *win_.d_, l->sizeHint().width() - l->width());
    }
  }
  else if (auto* g = qobject_cast<QGroupBox*>(w_)) g->setTitle(q.replace('|', ' '));
  else if (auto* c = qobject_cast<QComboBox*>(w_)) {
    int i = c->findText(q);
    if (i >= 0) c->setCurrentIndex(i);
    else if (c->isEditable()) c->setEditText(q);
  } else if (auto* s = qobject_cast<QSpinBox*>(w_)) s->setValue(q.trimmed().toInt());
  else if (kind_ == Kind::Tab) {
    auto* t = static_cast<QTabWidget*>(parent_->widget());
    t->setTabText(t->indexOf(w_), q);
  } else if (kind_ == Kind::Sheet) {
  } else w_->setWindowTitle(q);
  return *this;
}
std::string Control::text() const {
  QString q;
  if (auto* e = qobject_cast<QLineEdit*>(w_)) q = e->text();
  else if (auto* p = qobject_cast<QPlainTextEdit*>(w_)) q = p->toPlainText();
  else if (auto* b = qobject_cast<QAbstractButton*>(w_)) q = hasFillerText(b) ? QString() : b->text();
  else if (auto* l = qobject_cast<QLabel*>(w_)) q = l->text().replace('\n', '|');
  else if (auto* g = qobject_cast<QGroupBox*>(w_)) q = g->title();
  else if (auto* c = qobject_cast<QComboBox*>(w_)) q = c->currentText();
  else if (auto* s = qobject_cast<QSpinBox*>(w_)) {
    const auto* sp = dynamic_cast<const Spin*>(s);
    q = sp && sp->blanksZero() && s->value() == 0 ? QString() : QString::number(s->value());
  }
  else if (kind_ == Kind::Tab) {
    auto* t = static_cast<QTabWidget*>(parent_->widget());
    q = t->tabText(t->indexOf(w_));
  } else if (auto* t = qobject_cast<QTabWidget*>(w_)) q = t->tabText(t->currentIndex());
  else q = w_->windowTitle();
  return ss(q);
}
Control& Control::tip(const std::string& t) {
  if (!refused_.empty() || !remark_.empty()) {  // the reason keeps the tip until the text is taken
    w_->setProperty("twkTip", qs(t));
    return *this;
  }
  w_->setToolTip(qs(t));
  if (kind_ == Kind::Button && hasFillerText(w_)) labelBlankButton(static_cast<QAbstractButton*>(w_));
  return *this;
}
std::string Control::tip() const {
  return ss(refused_.empty() && remark_.empty() ? w_->toolTip() : w_->property("twkTip").toString());
}
namespace {

// A remembered-entries drop-down never takes what the user meant for the window.
//
// Keys: Return, Enter, Tab and Shift+Tab end it. The completer would hand each to the entry from
// inside its own handling of the key; what the entry then sets off (accepting it, remembering its new
// value, a search, a window closing) would run while the completer is still at work, and a changed
// or deleted completer or entry is then used after it is gone. So the drop-down closes here, the
// highlighted value (if any) is taken into the entry, and the key is delivered to the entry
// afterwards, as if it had been pressed there. A key the entry does not edit with (a function key,
// Insert, an Alt or Ctrl shortcut such as a button's Alt letter) would be swallowed by the completer:
// the drop-down closes and the key goes to the entry the same way, where the window's keys and
// shortcuts take it. Characters, the editing and moving keys and Escape (which closes the drop-down
// only) stay the drop-down's.
//
// Clicks: a press outside the drop-down closes it and is then delivered where it was aimed (the next
// entry, a button, a tab), so the click the user made is never lost. The platform's own replay of
// such a press is turned off for the drop-down, so that no platform delivers it twice.
bool editsText(const QKeyEvent* k) {
  const int key = k->key();
  const Qt::KeyboardModifiers mods = k->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
  switch (key) {
    case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Alt: case Qt::Key_Meta: case Qt::Key_AltGr:
    case Qt::Key_CapsLock: case Qt::Key_NumLock:
      return true;
    case Qt::Key_Escape: case Qt::Key_Backspace: case Qt::Key_Delete: case Qt::Key_Left: case Qt::Key_Right:
    case Qt::Key_Home: case Qt::Key_End: case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_PageUp: case Qt::Key_PageDown:
      return !(mods & Qt::AltModifier);
    default:
      break;
  }
  if (mods == Qt::NoModifier) return !k->text().isEmpty() && k->text().at(0).isPrint();
  if (mods == Qt::ControlModifier)   // the entry's own editing shortcuts
    return k->matches(QKeySequence::SelectAll) || k->matches(QKeySequence::Copy) || k->matches(QKeySequence::Cut) ||
           k->matches(QKeySequence::Paste) || k->matches(QKeySequence::Undo) || k->matches(QKeySequence::Redo);
  return false;
}

class CompleterKeys : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* o, QEvent* ev) override {
    if (ev->type() == QEvent::MouseButtonPress || ev->type() == QEvent::MouseButtonDblClick) return click(o, ev);
    if (ev->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(ev);
    const int key = k->key();
    const bool ending = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Backtab;
    if (!ending && editsText(k)) return false;
    auto* view = qobject_cast<QAbstractItemView*>(o);
    QPointer<QCompleter> c = static_cast<QCompleter*>(o->property("twkCompleter").value<void*>());
    if (!view || !c) return false;
    QPointer<QLineEdit> e = qobject_cast<QLineEdit*>(c->widget());
    if (!e) return false;
    const QModelIndex current = view->currentIndex();
    if (ending && current.isValid() && key != Qt::Key_Backtab) {
      e->setText(current.data(c->completionRole()).toString());
      e->setModified(true);
    }
    view->hide();
    QCoreApplication::postEvent(e, new QKeyEvent(QEvent::KeyPress, key, k->modifiers(), k->text()));
    return true;
  }

 private:
  static bool click(QObject* o, QEvent* ev) {
    auto* view = qobject_cast<QAbstractItemView*>(o);
    if (!view || !view->isVisible()) return false;
    auto* m = static_cast<QMouseEvent*>(ev);
    if (view->rect().contains(m->position().toPoint())) return false;   // a value of the drop-down
    const QPointF global = m->globalPosition();
    view->setAttribute(Qt::WA_NoMouseReplay);   // cleared by every mouse event the drop-down gets
    view->hide();
    // Where the click was aimed: in the window of the entry the drop-down belongs to, most often;
    // else whatever window lies under it.
    QWidget* target = nullptr;
    QPointer<QCompleter> c = static_cast<QCompleter*>(o->property("twkCompleter").value<void*>());
    if (QWidget* entry = c ? c->widget() : nullptr) {
      QWidget* top = entry->window();
      if (top->isVisible() && top->geometry().contains(global.toPoint())) {
        target = top->childAt(top->mapFromGlobal(global.toPoint()));
        if (!target) target = top;
      }
    }
    if (!target) target = QApplication::widgetAt(global.toPoint());
    if (!target || target->window() == view->window()) return true;
    // Not through a window that waits for another one to close.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && target->window() != modal) return true;
    if (!target->isEnabled()) return true;
    // (what the entry left or the click sets off may close the window: the target is watched)
    QPointer<QWidget> t(target);
    if (t->focusPolicy() & Qt::ClickFocus) t->setFocus(Qt::MouseFocusReason);
    if (!t) return true;
    // The click where the user aimed: its press and its release (the platform's own release, which
    // follows, finds no button held down and does nothing more).
    QMouseEvent press(m->type(), t->mapFromGlobal(global), global, m->button(), m->buttons(), m->modifiers());
    QApplication::sendEvent(t, &press);
    if (t) {
      QMouseEvent release(QEvent::MouseButtonRelease, t->mapFromGlobal(global), global, m->button(), Qt::NoButton, m->modifiers());
      QApplication::sendEvent(t, &release);
    }
    return true;
  }
};

CompleterKeys* completerKeys() {
  static CompleterKeys* f = new CompleterKeys(QApplication::instance());
  return f;
}

}  // namespace

Control& Control::suggest(const std::vector<std::string>& values) {
  auto* e = qobject_cast<QLineEdit*>(w_);
  if (!e) return *this;
  QStringList list;
  for (const auto& v : values) list << qs(v);
  // One completer per entry for the entry's life; a new list only changes what it offers.
  QCompleter* c = e->completer();
  if (!c) {
    if (list.isEmpty()) return *this;
    c = new QCompleter(e);
    c->setModel(new QStringListModel(list, c));
    c->setCaseSensitivity(Qt::CaseInsensitive);
    e->setCompleter(c);
    QAbstractItemView* popup = c->popup();
    popup->setProperty("twkCompleter", QVariant::fromValue<void*>(c));
    popup->setAttribute(Qt::WA_NoMouseReplay);
    popup->installEventFilter(completerKeys());
    // A value clicked in the drop-down is the entry's new text, accepted as the entry is left. (The
    // entry takes the text after this connection is made, and takes it as unmodified: hence later.)
    QObject::connect(c, qOverload<const QString&>(&QCompleter::activated), e, [e] { e->setModified(true); }, Qt::QueuedConnection);
    return *this;
  }
  auto* model = qobject_cast<QStringListModel*>(c->model());
  if (!model) return *this;
  // Never while the drop-down shows: it may be in the middle of a key or a click.
  if (c->popup()->isVisible())
    QTimer::singleShot(0, model, [model, list] { model->setStringList(list); });
  else
    model->setStringList(list);
  return *this;
}
std::vector<std::string> Control::suggestions() const {
  std::vector<std::string> out;
  auto* e = qobject_cast<QLineEdit*>(w_);
  if (!e || !e->completer() || !e->completer()->model()) return out;
  const QAbstractItemModel* m = e->completer()->model();
  for (int r = 0; r < m->rowCount(); ++r) out.push_back(ss(m->data(m->index(r, 0)).toString()));
  return out;
}

Control& Control::color(int32_t fg, int32_t bg) {
  fg_ = fg;
  bg_ = bg;
  QPalette p = w_->palette();
  QPalette base = QApplication::palette(w_);
  p.setColor(QPalette::WindowText, fg < 0 ? base.color(QPalette::WindowText) : qcolor(fg));
  p.setColor(QPalette::Text, fg < 0 ? base.color(QPalette::Text) : qcolor(fg));
  p.setColor(QPalette::ButtonText, fg < 0 ? base.color(QPalette::ButtonText) : qcolor(fg));
  p.setColor(QPalette::Base, bg < 0 ? base.color(QPalette::Base) : qcolor(bg));
  p.setColor(QPalette::Window, bg < 0 ? base.color(QPalette::Window) : qcolor(bg));
  w_->setAutoFillBackground(bg >= 0);
  w_->setPalette(p);
  return *this;
}
Control& Control::font(const std::string& name, int size, int wt) {
  QFont f = w_->font();
  if (!name.empty()) f.setFamily(qs(name));
  if (size > 0) f.setPointSize(size);
  if (wt > 0) f.setBold(wt >= 600);
  w_->setFont(f);
  return *this;
}
Control& Control::weight(int wt) {
  if (kind_ == Kind::Tab) {
    // a tab caption's weight (700 bold, 400 regular)
    auto* t = static_cast<QTabWidget*>(parent_->widget());
    w_->setProperty("twkWeight", wt);
    const int i = t->indexOf(w_);
    t->tabBar()->setTabData(i, wt);
    // the tab row is laid out again with the caption measured in its own weight
    t->tabBar()->setTabText(i, t->tabBar()->tabText(i));
    t->tabBar()->updateGeometry();
    t->updateGeometry();
    t->tabBar()->update();
    // a row grown wider than its sheet: the window grows so that every tab shows
    if (t->tabBar()->isVisibleTo(t)) {
      const int missing = t->tabBar()->sizeHint().width() - (t->width() - 8);
      growBy(win_, *win_.d_, missing);
    }
    return *this;
  }
  return font("", 0, wt);
}
int Control::weight() const {
  if (kind_ == Kind::Tab) {
    QVariant v = w_->property("twkWeight");
    return v.isValid() ? v.toInt() : 400;
  }
  return w_->font().bold() ? 700 : 400;
}
Control& Control::password(bool on) {
  if (auto* e = qobject_cast<QLineEdit*>(w_)) e->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
  return *this;
}
bool Control::isPassword() const {
  auto* e = qobject_cast<QLineEdit*>(w_);
  return e && e->echoMode() == QLineEdit::Password;
}

Control& Control::digitsOnly() {
  auto* e = qobject_cast<QLineEdit*>(w_);
  if (!e || e->validator()) return *this;
  e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
  QObject::connect(e, &QLineEdit::inputRejected, e, [this] {
    beep();
    refuse("Only digits are taken here.");
  });
  QObject::connect(e, &QLineEdit::textEdited, e, [this] {
    if (refused_ == "Only digits are taken here.") refuse("");
  });
  return *this;
}

Control& Control::readOnly(bool on) {
  // an entry the user cannot change takes no keys: Tab and a click pass it by
  if (auto* e = qobject_cast<QLineEdit*>(w_)) {
    e->setReadOnly(on);
    e->setFocusPolicy(on ? Qt::NoFocus : Qt::StrongFocus);
  }
  else if (auto* p = qobject_cast<QPlainTextEdit*>(w_)) p->setReadOnly(on);
  else if (auto* s = qobject_cast<QSpinBox*>(w_)) s->setReadOnly(on);
  else w_->setProperty("twkReadOnly", on);
  return *this;
}
Control& Control::right(bool on) {
  const Qt::Alignment a = (on ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
  if (auto* e = qobject_cast<QLineEdit*>(w_)) e->setAlignment(a);
  else if (auto* l = qobject_cast<QLabel*>(w_)) l->setAlignment(a);
  return *this;
}
bool Control::isRight() const {
  if (auto* e = qobject_cast<QLineEdit*>(w_)) return (e->alignment() & Qt::AlignRight) != 0;
  if (auto* l = qobject_cast<QLabel*>(w_)) return (l->alignment() & Qt::AlignRight) != 0;
  return false;
}
bool Control::isReadOnly() const {
  if (auto* e = qobject_cast<QLineEdit*>(w_)) return e->isReadOnly();
  if (auto* p = qobject_cast<QPlainTextEdit*>(w_)) return p->isReadOnly();
  if (auto* s = qobject_cast<QSpinBox*>(w_)) return s->isReadOnly();
  return w_->property("twkReadOnly").toBool();
}
std::string Control::cased(const std::string& typed) const {
  if (!upper_ && !cap_) return typed;
  QString u = qs(typed);
  if (upper_) return ss(u.toUpper());
  for (int i = 0; i < u.size(); ++i)
    if (i == 0 || !u[i - 1].isLetterOrNumber()) u[i] = u[i].toUpper();
  return ss(u);
}

Control& Control::upper(bool on) { upper_ = on; return *this; }
Control& Control::capitalise(bool on) { cap_ = on; return *this; }
Control& Control::required(bool on) {
  if (auto* l = qobject_cast<QLabel*>(prompt_)) {
    QString t = l->text();
    if (on && !t.endsWith('*')) l->setText(t + " *");
    if (!on && t.endsWith(" *")) l->setText(t.chopped(2));
  }
  return *this;
}
// The line of text a control is typed into: an entry's own, a drop combo's or a spin box's.
static QLineEdit* typedLine(QWidget* w) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e;
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->isEditable() ? c->lineEdit() : nullptr;
  if (qobject_cast<QAbstractSpinBox*>(w)) return w->findChild<QLineEdit*>();
  return nullptr;
}
Control& Control::select(int start, int end) {
  if (auto* e = typedLine(w_)) {
    int from = std::clamp(start - 1, 0, int(e->text().size()));
    if (end != 0 && end < start) {
      e->deselect();
      e->setCursorPosition(from);
      return *this;
    }
    int to = end <= 0 ? int(e->text().size()) : end;
    e->setSelection(from, std::max(0, to - from));
  }
  return *this;
}
int Control::selStart() const {
  auto* e = typedLine(w_);
  return e ? (e->hasSelectedText() ? e->selectionStart() : e->cursorPosition()) + 1 : 0;
}
int Control::selEnd() const {
  auto* e = typedLine(w_);
  return e ? (e->hasSelectedText() ? e->selectionEnd() : e->cursorPosition()) : 0;
}
Control& Control::pos(int x, int y, int w, int h) {
  if (w > 0) {
    int px = win_.duX(w);
    // a number, date or time keeps the width its picture shows, whatever width it is given
    if (kind_ == Kind::Entry && static_cast<Edit*>(w_)->showsDigits()) px = std::max(px, static_cast<Edit*>(w_)->pictureWidth());
    w_->setFixedWidth(px);
  }
  if (h > 0) w_->setFixedHeight(win_.duY(h));
  if (!w_->parentWidget() || !w_->parentWidget()->layout()) w_->move(win_.duX(x), win_.duY(y));
  return *this;
}
Rect Control::pos() const {
  QPoint p = w_->mapTo(win_.widget(), QPoint(0, 0));
  QFontMetrics fm(win_.widget()->font());
  auto toX = [&](int px) { return px * 4 / std::max(1, fm.averageCharWidth()); };
  auto toY = [&](int px) { return px * 8 / std::max(1, fm.height()); };
  return {toX(p.x()), toY(p.y()), toX(w_->width()), toY(w_->height())};
}
Control& Control::width(int w) { return pos(0, 0, w, 0); }
bool showsWhole(const Control& c, const std::string& text) {
  // A label (a string or a prompt) on one line: the widest of its lines within the box less its margin.
  if (auto* l = qobject_cast<QLabel*>(c.widget()); l && !l->wordWrap()) {
    int widest = 0;
    for (const QString& line : QString::fromStdString(text).split('\n')) widest = std::max(widest, l->fontMetrics().horizontalAdvance(line));
    return widest <= l->contentsRect().width() - 2 * l->margin();
  }
  auto* e = qobject_cast<QLineEdit*>(c.widget());
  if (!e) return true;
  // The room QLineEdit gives its text: the box less its frame, its text margins and the two pixels
  // it keeps on each side.
  const int frame = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e) : 0;
  const QMargins m = e->textMargins();
  const int room = e->contentsRect().width() - 2 * frame - m.left() - m.right() - 4;
  return e->fontMetrics().horizontalAdvance(QString::fromStdString(text)) <= room;
}
bool overlap(const Control& a, const Control& b) {
  const QWidget* top = a.widget() ? a.widget()->window() : nullptr;
  if (!top || !b.widget() || b.widget()->window() != top || !a.widget()->isVisible() || !b.widget()->isVisible()) return false;
  const QRect ra(a.widget()->mapTo(top, QPoint(0, 0)), a.widget()->size());
  const QRect rb(b.widget()->mapTo(top, QPoint(0, 0)), b.widget()->size());
  return ra.intersects(rb);
}
Control& Control::range(int lo, int hi) {
  if (auto* sp = dynamic_cast<Spin*>(w_)) sp->spinRange(lo, hi);
  else if (auto* s = qobject_cast<QSpinBox*>(w_)) s->setRange(lo, hi);
  if (auto* p = qobject_cast<QProgressBar*>(w_)) p->setRange(lo, hi);
  return *this;
}
int Control::progress() const {
  auto* p = qobject_cast<QProgressBar*>(w_);
  return p ? p->value() : 0;
}
Control& Control::progress(int v) {
  if (auto* p = qobject_cast<QProgressBar*>(w_)) p->setValue(v);
  return *this;
}
Control& Control::items(const std::vector<std::string>& shown, const std::vector<std::string>& values) {
  values_ = values.empty() ? shown : values;
  if (auto* c = qobject_cast<QComboBox*>(w_)) {
    c->clear();
    for (auto& s : shown) c->addItem(qs(s));
  }
  if (use_) display();
  return *this;
}
Control& Control::itemColor(int i, int32_t fg, int32_t bg) {
  if (auto* c = qobject_cast<QComboBox*>(w_); c && i >= 1 && i <= c->count()) {
    if (fg >= 0) c->setItemData(i - 1, qcolor(fg), Qt::ForegroundRole);
    if (bg >= 0) c->setItemData(i - 1, qcolor(bg), Qt::BackgroundRole);
  }
  return *this;
}
std::vector<std::string> Control::items() const {
  std::vector<std::string> r;
  if (auto* c = qobject_cast<QComboBox*>(w_))
    for (int i = 0; i < c->count(); ++i) r.push_back(ss(c->itemText(i)));
  return r;
}
int Control::choice() const {
  if (auto* c = qobject_cast<QComboBox*>(w_)) return c->currentIndex() + 1;
  if (auto* t = qobject_cast<QTabWidget*>(w_)) return t->currentIndex() + 1;
  if (kind_ == Kind::Option) return w_->findChild<QButtonGroup*>("options")->checkedId() + 1;
  return 0;
}
Control& Control::choose(int n) {
  if (auto* c = qobject_cast<QComboBox*>(w_)) c->setCurrentIndex(n - 1);
  else if (auto* t = qobject_cast<QTabWidget*>(w_)) t->setCurrentIndex(n - 1);
  else if (kind_ == Kind::Option) {
    if (auto* b = w_->findChild<QButtonGroup*>("options")->button(n - 1)) b->setChecked(true);
  }
  return *this;
}
Control& Control::icon(const std::string& f) {
  if (auto* b = qobject_cast<QAbstractButton*>(w_)) {
    // a picture that cannot be found is left out: the button shows its caption instead
    const std::string name = !f.empty() && f[0] == '~' ? f.substr(1) : f;
    b->setProperty("twkIconName", qs(f));
    const QPixmap p = findPicture(name);
    QIcon i = p.isNull() ? themedIcon(name) : QIcon(p);
    // a name the table does not know: the icon the button's own words name, else the drawn mark;
    // a captioned button keeps its caption alone
    if (i.isNull() && (b->text().isEmpty() || hasFillerText(b) || isLookupCaption(b->text()))) {
      const Control* c = WindowPrivate::controlOf(b);
      i = buttonIcon(c ? c->equate() : std::string(), ss(b->toolTip()));
      if (i.isNull()) i = drawnPicture();
    }
    b->setIcon(i);
    if (i.isNull()) {
      labelBlankButton(b);
    } else if (b->text().isEmpty() || hasFillerText(b) || isLookupCaption(b->text())) {
      b->setText(QString());
      b->setProperty("twkFiller", QVariant());
      b->setFixedWidth(win_.duX(18));
      entryHigh(b);
    }
  }
  return *this;
}
Control& Control::image(const std::string& f) {
  if (auto* l = qobject_cast<QLabel*>(w_)) {
    QPixmap p = loadPicture(f, QSize(48, 48));
    l->setPixmap(l->width() > 10 && l->height() > 10 && w_->maximumWidth() < QWIDGETSIZE_MAX
                     ? p.scaled(l->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation) : p);
    l->setProperty("twkImage", qs(f));
    l->setProperty("twkImageSize", p.size());
  }
  return *this;
}
Rect Control::imageSize() const {
  QSize px = w_->property("twkImageSize").toSize();
  if (!px.isValid()) return {};
  QFontMetrics fm(win_.widget()->font());
  return {0, 0, px.width() * 4 / std::max(1, fm.averageCharWidth()), px.height() * 8 / std::max(1, fm.height())};
}
std::string Control::imageFile() const { return ss(w_->property("twkImage").toString()); }
bool Control::droppedDown() const { return w_->property("twkDropped").toBool(); }
bool Control::dropDown() {
  auto* cb = qobject_cast<QComboBox*>(w_);
  if (!cb || !cb->isVisibleTo(cb->window()) || !cb->isEnabled()) return false;
  cb->showPopup();
  return true;
}
Control& Control::alert(int key) {
  if (!alerted(key)) alerts_.push_back(key);
  return *this;
}
Control& Control::unalert(int key) {
  if (!key) alerts_.clear();
  else alerts_.erase(std::remove(alerts_.begin(), alerts_.end(), key), alerts_.end());
  return *this;
}
bool Control::alerted(int key) const { return std::find(alerts_.begin(), alerts_.end(), key) != alerts_.end(); }
Control& Control::immediate(bool on) { return on ? alert(-1) : unalert(-1); }
Control& Control::focus() {
  if (kind_ == Kind::Tab) {
    auto* t = static_cast<QTabWidget*>(parent_->widget());
    t->setCurrentWidget(w_);
  } else {
    w_->setFocus(Qt::OtherFocusReason);
  }
  return *this;
}
Control& Control::wizard(bool on) {
  if (auto* t = qobject_cast<QTabWidget*>(w_)) {
    t->tabBar()->setVisible(!on);
    t->setDocumentMode(on);
  }
  return *this;
}
Control& Control::tabHidden(bool on) {
  if (kind_ == Kind::Tab) {
    auto* t = static_cast<QTabWidget*>(parent_->widget());
    t->setTabVisible(t->indexOf(w_), !on);
  }
  return *this;
}

Control& Control::use(Use u) {
  use_ = std::move(u);
  std::string pic = rt::lower(use_.picture);
  if (!pic.empty() && pic[0] == '@') pic.erase(0, 1);
  if (kind_ == Kind::Entry && !pic.empty() && (pic[0] == 'n' || pic[0] == 'e'))
    static_cast<QLineEdit*>(w_)->setAlignment(Qt::AlignRight);
  if (kind_ == Kind::Entry) {
    bool digits = false;
    const int chars = entryChars(use_.picture, &digits);
    static_cast<Edit*>(w_)->fit(chars, digits);
  }
  if (use_) display();
  return *this;
}

// A text entry shows the whole of the value it is given: too narrow for it, it grows (its window
// with it, where the window has no room to spare) up to the screen's width.
// Once the user works in the window, the entry scrolls instead: the window keeps its size.
static void widenForValue(QLineEdit& e) {
  const QString t = e.text();
  if (t.isEmpty() || e.echoMode() != QLineEdit::Normal) return;
  if (const Control* c = WindowPrivate::controlOf(&e); c && c->window().isAtWork()) return;
  const int frame = e.hasFrame() ? e.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &e) : 0;
  const QMargins m = e.textMargins();
  const int need = int(std::ceil(QFontMetricsF(e.font()).horizontalAdvance(t))) + 2 * frame + m.left() + m.right() + 4 + 2;
  if (need <= e.width()) return;
  QWidget* top = e.window();
  const QScreen* sc = top->screen();
  const int screen = sc ? sc->availableGeometry().width() : 1366;
  const int w = std::min(need, screen / 2);
  if (w <= e.width()) return;
  if (e.minimumWidth() == e.maximumWidth()) e.setFixedWidth(w);
  else e.setMinimumWidth(w);
}

static std::string trimmed(const std::string& s) {
  size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// The text typed into a control, as its binding is given it: an entry's and a multi-line text's,
// an editable drop list's or combo's when it is none of its items (an item chosen gives the item's
// value, which the program set). False when the control takes no typed text now.
static bool typedText(Kind kind, QWidget* w, std::string& typed) {
  switch (kind) {
    case Kind::Entry: case Kind::Text:
      typed = kind == Kind::Entry ? ss(static_cast<QLineEdit*>(w)->text()) : ss(static_cast<QPlainTextEdit*>(w)->toPlainText());
      return true;
    case Kind::DropList: case Kind::DropCombo: {
      auto* c = static_cast<QComboBox*>(w);
      const int i = c->currentIndex();
      if (!c->isEditable() || (i >= 0 && c->currentText() == c->itemText(i))) return false;
      typed = ss(c->currentText());
      return true;
    }
    default: return false;
  }
}

// The length rule of every text entry with a length (an "@sN" picture): a longer text is refused
// before the binding sees it, whatever the binding would do with it (a fixed field cuts it).
static bool longerThanItsField(const std::string& typed, const std::string& picture) {
  if (picture.size() < 3 || picture[0] != '@' || (picture[1] != 's' && picture[1] != 'S')) return false;
  std::string plain;
  return !deformatPicture(typed, picture, plain);
}

void Control::display() {
  if (!use_) return;
  std::string v = use_.get();
  if (holding_) {
    // the text the user typed stays while the variable holds what it held when the text was typed
    if (v == heldOver_) return;
    holding_ = false;
  }
  switch (kind_) {
    case Kind::Check:
      static_cast<QCheckBox*>(w_)->setChecked(!trimmed(v).empty() && trimmed(v) != "0");
      break;
    case Kind::Option: {
      auto* g = w_->findChild<QButtonGroup*>("options");
      bool matched = false;
      for (size_t i = 0; i < values_.size(); ++i)
        if (trimmed(values_[i]) == trimmed(v) && g->button(int(i))) {
          g->button(int(i))->setChecked(true);
          matched = true;
        }
      // a value that is none of the radios shows no choice, so that taking the window's values back
      // does not store the radio that was chosen before
      if (!matched && g->checkedButton()) {
        g->setExclusive(false);
        g->checkedButton()->setChecked(false);
        g->setExclusive(true);
      }
      break;
    }
    case Kind::DropList: case Kind::DropCombo: {
      auto* c = static_cast<QComboBox*>(w_);
      int found = -1;
      for (size_t i = 0; i < values_.size(); ++i)
        if (trimmed(values_[i]) == trimmed(v)) { found = int(i); break; }
      if (found >= 0) c->setCurrentIndex(found);
      else if (c->isEditable()) c->setEditText(qs(trimmed(v)));
      else c->setCurrentIndex(-1);
      // a typed value that is none of the items is shown whole too (the items size the box)
      if (c->isEditable() && !win_.isAtWork()) {
        const int need = QFontMetrics(c->font()).horizontalAdvance(c->currentText()) +
                         c->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, c) + 24;
        if (c->minimumWidth() < need) c->setMinimumWidth(need);
      }
      break;
    }
    case Kind::Entry: {
      auto* e = static_cast<QLineEdit*>(w_);
      std::string shown = use_.picture.rfind("@s", 0) == 0 || use_.picture.empty() ? v : trimmed(v);
      if (ss(e->text()) != shown) e->setText(qs(shown));
      e->setModified(false);
      widenForValue(*e);
      // a value too large for the picture shows as "####": the entry says so
      refuse(!shown.empty() && shown.find_first_not_of('#') == std::string::npos
                 ? "The value is too large to be shown in this field."
                 : std::string());
      break;
    }
    default:
      text(kind_ == Kind::String ? v : trimmed(v));
  }
}

std::string Control::whyRefused() const {
  if (!use_) return "";
  std::string why = refusalOf(text(), use_.picture);
  if (why.empty()) {
    const char k = use_.picture.size() > 1 && use_.picture[0] == '@' ? char(std::tolower(use_.picture[1])) : 0;
    why = k == 'n' || k == 'e' ? "The number is too large for this field." : "This value cannot be taken here.";
  }
  return why;
}

// Only a typed text is held: an entry's, a multi-line text's, a drop list's or combo's typed text.
void Control::hold() {
  std::string typed;
  if (!use_ || !typedText(kind_, w_, typed)) return;
  holding_ = true;
  heldOver_ = use_.get();
}

bool Control::refusedNow() const {
  std::string typed;
  if (!use_ || !typedText(kind_, w_, typed)) return false;
  if (kind_ == Kind::Entry) return holdsRefusedText() || !refusalOf(typed, use_.picture).empty();
  return holdsRefusedText() || longerThanItsField(typed, use_.picture);
}

void Control::refuse(const std::string& why) {
  if (why == refused_) {
    if (!why.empty()) QToolTip::showText(w_->mapToGlobal(QPoint(0, w_->height())), qs(why), w_);
    return;
  }
  refused_ = why;
  flag(why.empty() ? remark_ : why, why.empty() ? "#c08000" : "#c00000");
}

void Control::remark(const std::string& text) {
  if (text == remark_) return;
  remark_ = text;
  if (refused_.empty()) flag(text, "#c08000");
}

// The reason or remark stays on the control: in a line beside it (to its right when the window has
// room there, else under it), in its tip and as a coloured frame; the control's own tip comes back
// when both are gone.
void Control::flag(const std::string& text, const char* colour) {
  auto* note = static_cast<QLabel*>(note_);
  if (text.empty()) {
    w_->setStyleSheet(QString());
    w_->setToolTip(w_->property("twkTip").toString());
    QToolTip::hideText();
    if (note) note->hide();
    return;
  }
  if (!w_->property("twkTip").isValid()) w_->setProperty("twkTip", w_->toolTip());
  w_->setStyleSheet(QStringLiteral("border: 1px solid %1;").arg(QLatin1String(colour)));
  w_->setToolTip(qs(text));
  QWidget* top = win_.widget();
  if (!note) {
    note = new QLabel(top);
    note->setObjectName(QStringLiteral("twkNote"));
    note->setWordWrap(true);
    note->setAutoFillBackground(true);
    note->setFrameShape(QFrame::Box);
    note_ = note;
  }
  note->setStyleSheet(QStringLiteral("QLabel#twkNote { color: %1; background: #fffbe6; border: 1px solid %1; padding: 1px 3px; }")
                          .arg(QLatin1String(colour)));
  note->setText(qs(text));
  const QRect at(w_->mapTo(top, QPoint(0, 0)), w_->size());
  const int room = top->width() - at.right() - 8;
  const int natural = note->fontMetrics().horizontalAdvance(note->text()) + 12;
  if (room >= std::min(natural, win_.duX(120))) {
    const int wdt = std::min(natural, room);
    note->setFixedWidth(wdt);
    note->adjustSize();
    note->move(at.right() + 4, at.top() + std::max(0, (at.height() - note->height()) / 2));
  } else {
    const int wdt = std::max(std::min(natural, top->width() - 16), at.width());
    note->setFixedWidth(std::min(wdt, top->width() - 8));
    note->adjustSize();
    const int x = std::clamp(at.left(), 4, std::max(4, top->width() - note->width() - 4));
    const int y = at.bottom() + 2 + note->height() <= top->height() ? at.bottom() + 2 : std::max(0, at.top() - note->height() - 2);
    note->move(x, y);
  }
  note->raise();
  note->setVisible(w_->isVisibleTo(top));
}

void Window::placeNotes() {
  for (auto& c : controls_) {
    if (!c->note_) continue;
    const std::string& t = c->refused_.empty() ? c->remark_ : c->refused_;
    if (t.empty() || !c->w_->isVisibleTo(d_->dlg)) c->note_->hide();
    else c->flag(t, c->refused_.empty() ? "#c08000" : "#c00000");
  }
}

std::string Control::noteShown() const {
  auto* note = static_cast<QLabel*>(note_);
  return note && note->isVisibleTo(win_.widget()) && !(outer_ ? outer_ : w_)->isHidden() ? ss(note->text()) : std::string();
}

std::string Control::promptText() const {
  std::string t;
  // an entry on a prompted row goes by the row's prompt
  for (const Control* c = this; c && t.empty(); c = c->kind_ == Kind::Row || c == this ? c->parent_ : nullptr)
    if (auto* l = qobject_cast<QLabel*>(c->prompt_)) t = ss(l->text().replace('\n', ' '));
  std::string r;  // without the Alt mark; "&&" is an ampersand
  for (size_t i = 0; i < t.size(); ++i)
    if (t[i] != '&' || (i + 1 < t.size() && t[i + 1] == '&' && ++i)) r += t[i];
  while (!r.empty() && (r.back() == ':' || r.back() == ' ' || r.back() == '*')) r.pop_back();
  if (r.empty()) r = equate_.substr(std::min(equate_.size(), equate_.find_last_of("?:") + 1));
  return r;
}

bool Control::update() {
  if (!use_) return true;
  switch (kind_) {
    case Kind::Check: return use_.set(static_cast<QCheckBox*>(w_)->isChecked() ? "1" : "0");
    case Kind::Option: {
      int id = w_->findChild<QButtonGroup*>("options")->checkedId();
      return id < 0 || id >= int(values_.size()) || use_.set(values_[size_t(id)]);
    }
    case Kind::DropList: case Kind::DropCombo: case Kind::Entry: case Kind::Text: {
      // A text longer than its field is refused whatever the binding does with it: a text put in
      // whole (typed, pasted, or set by a script) is never cut to the field's length in silence.
      if (std::string typed; typedText(kind_, w_, typed)) return !longerThanItsField(typed, use_.picture) && use_.set(typed);
      auto* c = static_cast<QComboBox*>(w_);
      const int i = c->currentIndex();
      return i < 0 || i >= int(values_.size()) || use_.set(values_[size_t(i)]);
    }
    case Kind::Prompt: case Kind::String: return true;
    default: return use_.set(text());
  }
}

}  // namespace ui

