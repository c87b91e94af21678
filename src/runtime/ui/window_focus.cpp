// The keyboard focus of the program's windows, given by the program itself: a window shown takes
// the keys, and when the window that had them closes, the window the user was in before takes them
// back. A window manager does the same; on a display without one (a bare X server, a kiosk) nothing
// else would, and the keys (F1 among them) would go nowhere.
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <vector>

#include "ui/application.h"

namespace ui {

namespace {

// A window of its own that takes keys: not a menu, tip, splash or a window shown without activating.
bool takesKeys(const QWidget* w) {
  if (!w || !w->isWindow()) return false;
  const Qt::WindowType t = w->windowType();
  if (t != Qt::Window && t != Qt::Dialog) return false;
  if (w->windowFlags() & Qt::WindowDoesNotAcceptFocus) return false;
  return !w->testAttribute(Qt::WA_ShowWithoutActivating) && !w->testAttribute(Qt::WA_DontShowOnScreen);
}

class FocusKeeper : public QObject {
 public:
  explicit FocusKeeper(QObject* parent) : QObject(parent) {}

  bool eventFilter(QObject* o, QEvent* e) override {
    const QEvent::Type t = e->type();
    if (t != QEvent::Show && t != QEvent::Hide && t != QEvent::WindowActivate) return false;
    auto* w = qobject_cast<QWidget*>(o);
    if (!takesKeys(w)) return false;
    if (t == QEvent::WindowActivate) {
      used(w);
    } else if (t == QEvent::Show) {
      used(w);
      QPointer<QWidget> shown(w);
      QTimer::singleShot(0, this, [shown] {
        if (shown && shown->isVisible() && !shown->isActiveWindow() && mayTakeKeys(shown)) shown->activateWindow();
      });
    } else {
      // the window closing had the keys (or nothing has them now): they go back where the user was
      QTimer::singleShot(0, this, [this] { handBack(); });
    }
    return false;
  }

 private:
  // A window may take the keys unless a modal window other than it (and not its own) is open.
  static bool mayTakeKeys(QWidget* w) {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == w) return true;
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
      if (p->window() == modal) return true;
    return false;
  }

  void used(QWidget* w) {
    order_.erase(std::remove_if(order_.begin(), order_.end(), [w](const QPointer<QWidget>& p) { return !p || p == w; }),
                 order_.end());
    order_.push_back(w);
  }

  void handBack() {
    QWidget* active = QApplication::activeWindow();
    if (active && active->isVisible()) return;
    QWidget* next = QApplication::activeModalWidget();
    for (auto it = order_.rbegin(); !next && it != order_.rend(); ++it)
      if (*it && (*it)->isVisible() && mayTakeKeys(*it)) next = *it;
    if (next) next->activateWindow();
  }

  std::vector<QPointer<QWidget>> order_;   // the windows in the order the user last had them
};

}  // namespace

void keepKeyboardFocus(QApplication& app) { app.installEventFilter(new FocusKeeper(&app)); }

}  // namespace ui
