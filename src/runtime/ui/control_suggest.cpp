// A control's remembered entries: the drop-down an entry offers them in, and its keys and clicks.
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QStringListModel>
#include <QTimer>

#include "rt/text.h"
#include "ui/controls_p.h"
#include "ui/window_p.h"

namespace ui {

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
}  // namespace ui
