#include "ui/driver.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPixmap>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QWindow>
#include <sstream>
#include <stdexcept>

#include "rt/datetime.h"
#include "rt/file_write.h"
#include "ui/browse.h"
#include "ui/services.h"
#include "ui/window_p.h"

namespace ui {

static Driver* current_ = nullptr;

Driver::Driver() : prev_(current_) {
  ensureApp();
  current_ = this;
}
static void (*unreadReporter)(const std::string&) = nullptr;
void reportUnreadDriverFailures(void (*reporter)(const std::string&)) { unreadReporter = reporter; }

Driver::~Driver() {
  current_ = prev_;
  if (unreadReporter)
    for (size_t i = read_; i < failures_.size(); ++i) unreadReporter(failures_[i]);
}
Driver* Driver::current() { return current_; }

Driver& Driver::onOpen(const std::string& title, std::function<void(Screen&)> fn) {
  handlers_.push_back({title, false, std::move(fn)});
  return *this;
}
Driver& Driver::onNext(std::function<void(Screen&)> fn) {
  handlers_.push_back({"", true, std::move(fn)});
  return *this;
}
Driver& Driver::answer(int button) { answers_.push_back({"message", button, {}, {}}); return *this; }
Driver& Driver::answer(const std::string& text) { answers_.push_back({"message", 0, text, {}}); return *this; }
Driver& Driver::answerEnter() { answers_.push_back({"message", 0, kEnterAnswer, {}}); return *this; }
Driver& Driver::answerMenu(int item) { answers_.push_back({"popup", item, {}, {}}); return *this; }
Driver& Driver::answerFile(const std::string& path) { answers_.push_back({"file", 0, path, {}}); return *this; }
Driver& Driver::answerFiles(const std::vector<std::string>& paths) {
  answers_.push_back({"file", 0, paths.empty() ? "" : paths.front(), paths});
  return *this;
}
Driver& Driver::answerDate(int day) { answers_.push_back({"calendar", day, {}, {}}); return *this; }
Driver& Driver::answerCalculator(const std::string& v) { answers_.push_back({"calculator", 0, v, {}}); return *this; }
Driver& Driver::answerPrinter(const std::string& name) { answers_.push_back({"printer", 0, name, {}}); return *this; }
Driver& Driver::answerPrintToFile(const std::string& path, int copies) {
  answers_.push_back({"printer", copies, "PDF:" + path, {}});
  return *this;
}

void Driver::fail(const std::string& why) { failures_.push_back(why); }

bool Driver::take(const std::string& kind, Answer& a, const std::string& what) {
  shown_.push_back(kind + "|" + what);
  if (!answers_.empty() && answers_.front().kind == kind) {
    a = answers_.front();
    answers_.pop_front();
    return true;
  }
  fail("unexpected " + kind + ": " + what);
  return false;
}

void Driver::windowOpened(WindowManager& m) {
  std::string title = m.win.title();
  opened_.push_back(title);
  for (const std::string& clash : altLetterClashes(m.win)) fail("window \"" + title + "\": " + clash);
  if (everyWindow) {
    Screen s(m);
    everyWindow(s);
  }
  for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
    if (!it->any && title.rfind(it->title, 0) != 0) continue;
    auto fn = std::move(it->fn);
    handlers_.erase(it);
    // The window's clock stands still until its handler is done: a window that closes itself when
    // its timer's work is done (a progress window) is still open, as it opened, for every look and
    // act of the handler; its work goes on once the handler returns.
    WindowPrivate::holdClock(m.win, true);
    QTimer::singleShot(0, m.win.widget(), [this, fn, &m] {
      Screen s(m);
      struct Release {
        WindowManager& m;
        QPointer<QWidget> alive;   // the window is not deleted under its handler; guarded all the same
        ~Release() {
          if (alive) WindowPrivate::holdClock(m.win, false);
        }
      } release{m, m.win.widget()};
      try {
        fn(s);
      } catch (const std::exception& e) {
        fail("on \"" + m.win.title() + "\": " + e.what());
        m.close(RequestCancelled);
      }
    });
    return;
  }
  fail("window \"" + title + "\" opened with nothing to drive it");
  QTimer::singleShot(0, m.win.widget(), [&m] { m.close(RequestCancelled); });
}

// --- Screen ----------------------------------------------------------------------------------

Screen::Screen(WindowManager& m)
    : m_(m), watch_(std::make_shared<const QPointer<QWidget>>(m.win.widget())), title_(m.win.title()) {}

static bool deleted(const std::shared_ptr<const void>& watch) {
  return !*std::static_pointer_cast<const QPointer<QWidget>>(watch);
}

// Why the driven window is no longer open for the user; null while it is.  A deleted window's
// manager is never looked at.
static const char* notOpen(const std::shared_ptr<const void>& watch, WindowManager& m) {
  if (deleted(watch)) return "deleted";
  if (!m.isOpen() || m.closing()) return "closed";
  if (!m.win.widget()->isVisible()) return "hidden";
  return nullptr;
}

std::string Screen::title() const { return deleted(watch_) ? title_ : m_.win.title(); }
bool Screen::open() const { return !notOpen(watch_, m_); }

void Screen::mustBeOpen(const std::string& act) const {
  if (const char* why = notOpen(watch_, m_))
    throw std::runtime_error(act + " on the window \"" + title() + "\", which is no longer open (" + why + ")");
}

Control& Screen::control(const std::string& eq) { return m_.win[eq]; }
std::string Screen::text(const std::string& eq) { return control(eq).text(); }
bool Screen::hidden(const std::string& eq) { return control(eq).hidden(); }
bool Screen::disabled(const std::string& eq) { return control(eq).disabled(); }

// posted events (a press posted by a key handler ...) run before the next step of the test
static void settle() { QApplication::processEvents(); }

static void usable(Control& c) {
  if (c.disabled()) throw std::runtime_error(c.equate() + " is disabled");
  if (c.hidden()) throw std::runtime_error(c.equate() + " is hidden");
}

Screen& Screen::type(const std::string& eq, const std::string& t) {
  mustBeOpen("typing into " + eq);
  Control& c = control(eq);
  usable(c);
  m_.win.atWork();
  if (c.isReadOnly()) throw std::runtime_error(eq + " is read-only");
  c.text(c.cased(t));
  if (c.binding()) acceptControl(c);
  else m_.dispatch(Event::Accepted, c.equate());
  settle();
  return *this;
}

Screen& Screen::press(const std::string& eq) {
  mustBeOpen("a press of " + eq);
  Control& c = control(eq);
  usable(c);
  m_.win.atWork();
  if (c.kind() == Kind::Check) {
    auto* b = static_cast<QCheckBox*>(c.widget());
    b->setChecked(!b->isChecked());
    acceptControl(c);
  } else if (c.kind() == Kind::Radio) {
    static_cast<QRadioButton*>(c.widget())->click();
  } else {
    m_.dispatch(Event::Accepted, c.equate());
  }
  settle();
  return *this;
}

Screen& Screen::check(const std::string& eq, bool on) {
  mustBeOpen("a tick of " + eq);
  auto* b = qobject_cast<QCheckBox*>(control(eq).widget());
  if (!b) throw std::runtime_error(eq + " is not a check box");
  if (b->isChecked() != on) press(eq);
  return *this;
}

// A key code as Qt's key and modifiers, for keys pressed in a cell editor.
static QKeyEvent qtKey(int k) {
  Qt::KeyboardModifiers mods;
  if (k & ShiftKey) mods |= Qt::ShiftModifier;
  if (k & CtrlKey) mods |= Qt::ControlModifier;
  if (k & AltKey) mods |= Qt::AltModifier;
  const int plain = k & 0xFF;
  int q = 0;
  switch (plain) {
    case TabKey: q = (k & ShiftKey) ? Qt::Key_Backtab : Qt::Key_Tab; break;
    case EnterKey: q = Qt::Key_Return; break;
    case EscKey: q = Qt::Key_Escape; break;
    case UpKey: q = Qt::Key_Up; break;
    case DownKey: q = Qt::Key_Down; break;
    case LeftKey: q = Qt::Key_Left; break;
    case RightKey: q = Qt::Key_Right; break;
    case HomeKey: q = Qt::Key_Home; break;
    case EndKey: q = Qt::Key_End; break;
    case BSKey: q = Qt::Key_Backspace; break;
    case DeleteKey: q = Qt::Key_Delete; break;
    default:
      if (plain >= F1Key && plain <= F12Key) q = Qt::Key_F1 + (plain - F1Key);
      else if ((plain >= 'A' && plain <= 'Z') || (plain >= '0' && plain <= '9')) q = plain;
  }
  return QKeyEvent(QEvent::KeyPress, q, mods);
}

Screen& Screen::key(const std::string& eq, int k) {
  mustBeOpen("key " + std::to_string(k) + " on " + (eq.empty() ? std::string("the window") : eq));
  Control* c = eq.empty() ? nullptr : &control(eq);
  if (c && c->kind() == Kind::List)
    for (Browse* b : m_.browses())
      if (&b->list() == c && b->cellEditor()) {
        QKeyEvent e = qtKey(k);
        QApplication::sendEvent(b->cellEditor(), &e);
        settle();
        return *this;
      }
  if ((c && c->alerted(k)) || m_.win.alerted(k)) {
    m_.dispatch(Event::AlertKey, c ? c->equate() : "", k);
    settle();
    return *this;
  }
  if (c && c->kind() == Kind::List)
    for (Browse* b : m_.browses())
      if (&b->list() == c) {
        b->takeKey(k, k == SpaceKey ? " " : "");
        settle();
        return *this;
      }
  if (k == EscKey && !c) { m_.dispatch(Event::CloseWindow, ""); return *this; }
  throw std::runtime_error("key " + std::to_string(k) + " is not taken by " + (eq.empty() ? "the window" : eq));
}

static QLineEdit* entryOf(Control& c) {
  auto* e = qobject_cast<QLineEdit*>(c.widget());
  if (!e) throw std::runtime_error(c.equate() + " is not an entry");
  return e;
}

// The drop-down of an entry's remembered values while it shows.
static QAbstractItemView* shownDropDown(Control& c) {
  QLineEdit* e = entryOf(c);
  QAbstractItemView* v = e->completer() ? e->completer()->popup() : nullptr;
  return v && v->isVisible() ? v : nullptr;
}

Screen& Screen::typeIn(const std::string& eq, const std::string& typed) {
  mustBeOpen("typing into " + eq);
  Control& c = control(eq);
  usable(c);
  m_.win.atWork();
  QLineEdit* e = entryOf(c);
  // The user types into the window in front, in the entry that has the focus.
  e->window()->activateWindow();
  settle();
  e->setFocus();
  for (char ch : typed) {
    QKeyEvent press(QEvent::KeyPress, ch == '\t' ? int(Qt::Key_Tab) : 0, Qt::NoModifier, ch == '\t' ? QString() : QString(QChar(ch)));
    QApplication::sendEvent(e, &press);
    // Tab leaves the entry; where the platform moves no focus (offscreen), as leaving it does.
    if (ch == '\t' && e->isModified()) Q_EMIT e->editingFinished();
  }
  settle();
  return *this;
}

}  // namespace ui

// The window system's entries for events made by a program (as the platform's own are delivered);
// Qt's test library uses the same.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global, Qt::MouseButtons state,
                                      Qt::MouseButton button, QEvent::Type type, Qt::KeyboardModifiers mods, int timestamp);
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* w, QEvent::Type t, int k, Qt::KeyboardModifiers mods, const QString& text,
                                    bool autorep, ushort count);

namespace ui {

namespace {

int userClock = 0;   // event times, far enough apart that no two clicks make a double-click

// The window that takes the user's keys: the one with the focus, else the driven window, made active.
QWindow* keyWindow(WindowManager& m) {
  if (QWindow* w = QGuiApplication::focusWindow()) return w;
  QWidget* top = m.win.widget()->window();
  top->activateWindow();
  QApplication::processEvents();
  return top->windowHandle();
}

void userKeyEvent(WindowManager& m, int qtKey, Qt::KeyboardModifiers mods, const QString& text) {
  QWindow* w = keyWindow(m);
  if (!w) throw std::runtime_error("no window takes the keys");
  qt_handleKeyEvent(w, QEvent::KeyPress, qtKey, mods, text, false, 1);
  qt_handleKeyEvent(w, QEvent::KeyRelease, qtKey, mods, text, false, 1);
  QApplication::processEvents();
}

}  // namespace

Screen& Screen::userClick(const std::string& eq) {
  mustBeOpen("a click on " + eq);
  Control& c = control(eq);
  usable(c);
  QWidget* w = c.widget();
  QWidget* top = w->window();
  if (!top->isActiveWindow() && !QApplication::activePopupWidget()) {
    top->activateWindow();
    settle();
  }
  QWindow* handle = top->windowHandle();
  if (!handle) throw std::runtime_error(eq + " is on no window");
  const QPointF global = w->mapToGlobal(QPointF(w->rect().center()));
  const QPointF local = handle->mapFromGlobal(global);
  userClock += 1000;
  qt_handleMouseEvent(handle, local, global, Qt::NoButton, Qt::NoButton, QEvent::MouseMove, Qt::NoModifier, userClock);
  qt_handleMouseEvent(handle, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, Qt::NoModifier, userClock);
  qt_handleMouseEvent(handle, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease, Qt::NoModifier, userClock + 1);
  settle();
  return *this;
}

Screen& Screen::userKeys(const std::string& typed) {
  mustBeOpen("typing \"" + typed + "\"");
  for (char ch : typed) {
    if (ch == '\t') userKeyEvent(m_, Qt::Key_Tab, Qt::NoModifier, QString());
    else if (ch == '\n') userKeyEvent(m_, Qt::Key_Return, Qt::NoModifier, QString("\r"));
    else {
      const QChar q(ch);
      const int k = q.isLetter() ? Qt::Key_A + (q.toUpper().unicode() - 'A') : q.unicode();
      userKeyEvent(m_, k, q.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(q));
    }
  }
  settle();
  return *this;
}

Screen& Screen::userKey(int k) {
  mustBeOpen("key " + std::to_string(k));
  const QKeyEvent e = qtKey(k);
  QString text;
  if (!(e.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && e.key() >= Qt::Key_Space && e.key() <= Qt::Key_AsciiTilde)
    text = QString(QChar(e.key())).toLower();
  userKeyEvent(m_, e.key(), e.modifiers(), text);
  settle();
  return *this;
}

Screen& Screen::userType(const std::string& eq, const std::string& typed) {
  mustBeOpen("typing into " + eq);
  userClick(eq);
  QLineEdit* e = entryOf(control(eq));
  if (!e->hasFocus()) throw std::runtime_error("the click did not reach " + eq);
  if (!e->text().isEmpty()) userKeyEvent(m_, Qt::Key_A, Qt::ControlModifier, QString());   // its text selected
  return userKeys(typed);
}

bool Screen::dropDownShows(const std::string& eq) { return shownDropDown(control(eq)) != nullptr; }

std::vector<std::string> Screen::dropDownValues(const std::string& eq) {
  std::vector<std::string> out;
  if (QAbstractItemView* v = shownDropDown(control(eq)))
    for (int r = 0; r < v->model()->rowCount(); ++r) out.push_back(ss(v->model()->index(r, 0).data().toString()));
  return out;
}

Screen& Screen::dropDownKey(const std::string& eq, int k, bool keypad) {
  mustBeOpen("key " + std::to_string(k) + " in the drop-down of " + eq);
  QAbstractItemView* v = shownDropDown(control(eq));
  if (!v) throw std::runtime_error(eq + " shows no drop-down");
  QKeyEvent e = qtKey(k);
  QKeyEvent press(QEvent::KeyPress, keypad && e.key() == Qt::Key_Return ? int(Qt::Key_Enter) : e.key(), e.modifiers());
  QApplication::sendEvent(v, &press);
  settle();
  return *this;
}

Screen& Screen::dropDownClick(const std::string& eq, int row) {
  mustBeOpen("a click in the drop-down of " + eq);
  QAbstractItemView* v = shownDropDown(control(eq));
  if (!v) throw std::runtime_error(eq + " shows no drop-down");
  const QModelIndex at = v->model()->index(row - 1, 0);
  if (!at.isValid()) throw std::runtime_error(eq + "'s drop-down has no value " + std::to_string(row));
  const QPoint p = v->visualRect(at).center();
  // The mouse is over the drop-down, as it is when a user clicks in it (the drop-down closes on a
  // click elsewhere).
  v->setAttribute(Qt::WA_UnderMouse, true);
  v->viewport()->setAttribute(Qt::WA_UnderMouse, true);
  const QPointF global = v->viewport()->mapToGlobal(QPointF(p));
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(v->viewport(), &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(v->viewport(), &release);
  settle();
  return *this;
}

Screen& Screen::keys(const std::string& list, const std::string& typed) {
  mustBeOpen("typing on " + list);
  Browse& b = browse(list);
  for (char ch : typed) b.takeKey(letterKey(ch), std::string(1, ch));
  settle();
  return *this;
}

Browse& Screen::browse(const std::string& list) {
  Control& c = control(list);
  for (Browse* b : m_.browses())
    if (&b->list() == &c) return *b;
  throw std::runtime_error(list + " has no browse");
}

Screen& Screen::select(const std::string& list, int row) {
  mustBeOpen("a click on row " + std::to_string(row) + " of " + list);
  if (!browse(list).selectRow(row)) throw std::runtime_error(list + " has no row " + std::to_string(row));
  settle();
  return *this;
}

Screen& Screen::drag(const std::string& fromList, int row, const std::string& toList, int toRow, bool ctrl) {
  mustBeOpen("a drag from " + fromList);
  Browse& from = browse(fromList);
  if (row < 1 || row > int(from.rows().size())) throw std::runtime_error(fromList + " has no row " + std::to_string(row));
  if (Driver* d = Driver::current()) d->noteShown("cursor|" + from.cursorOver(browse(toList)));
  if (!browse(toList).dropFrom(from, row, toRow, ctrl))
    throw std::runtime_error(toList + " takes no drag from " + fromList);
  settle();
  return *this;
}

Screen& Screen::choose(const std::string& eq, int item) {
  mustBeOpen("choice " + std::to_string(item) + " of " + eq);
  Control& c = control(eq);
  usable(c);
  if (c.kind() != Kind::Sheet) m_.win.atWork();
  if (c.kind() == Kind::Option) {
    auto* g = c.widget()->findChild<QButtonGroup*>("options");
    if (!g->button(item - 1)) throw std::runtime_error(eq + " has no choice " + std::to_string(item));
    g->button(item - 1)->click();
    settle();
    return *this;
  }
  if (c.kind() == Kind::Sheet) {
    c.choose(item);
    settle();
    return *this;
  }
  if (item < 1 || item > int(c.items().size())) throw std::runtime_error(eq + " has no item " + std::to_string(item));
  c.choose(item);
  if (acceptControl(c)) m_.dispatch(Event::NewSelection, c.equate());
  settle();
  return *this;
}

// A caption as the user reads it: the Alt letter a window settles as it opens does not count.
static bool sameLegend(const std::string& a, const std::string& b) {
  auto plain = [](const std::string& s) {
    std::string r;
    for (size_t i = 0; i < s.size(); ++i)
      if (s[i] != '&' || (i + 1 < s.size() && s[i + 1] == '&' && ++i)) r += s[i];
    return r;
  };
  return plain(a) == plain(b);
}

Screen& Screen::choose(const std::string& eq, const std::string& item) {
  mustBeOpen("choice " + item + " of " + eq);
  Control& c = control(eq);
  if (c.kind() == Kind::Sheet) {
    for (auto& t : m_.win.controls())
      if (t->kind() == Kind::Tab && t->widget()->parentWidget() && sameLegend(t->text(), item)) { t->focus(); return *this; }
    throw std::runtime_error(eq + " has no tab " + item);
  }
  auto its = c.items();
  for (size_t i = 0; i < its.size(); ++i)
    if (its[i] == item) return choose(eq, int(i) + 1);
  throw std::runtime_error(eq + " has no item " + item);
}

Screen& Screen::doubleClick(const std::string& list, int row) {
  mustBeOpen("a double-click on row " + std::to_string(row) + " of " + list);
  select(list, row);
  browse(list).takeClick(1, MouseLeft2);
  settle();
  return *this;
}

Screen& Screen::header(const std::string& list, int column, int mods) {
  mustBeOpen("a click on the header of " + list);
  m_.dispatch(Event::HeaderPressed, control(list).equate(), column | mods << 16);
  settle();
  return *this;
}

Screen& Screen::headerBorder(const std::string& list, int column) {
  mustBeOpen("a double-click on the header of " + list);
  Browse& b = browse(list);
  auto* t = static_cast<QTableView*>(b.list().widget());
  QHeaderView* h = t->horizontalHeader();
  int s = column - 1 + t->model()->columnCount() - int(b.columns().size());  // after the tag column
  if (column < 1 || column > int(b.columns().size()) || t->isColumnHidden(s))
    throw std::runtime_error(list + " has no column " + std::to_string(column));
  settle();
  QPointF at(h->sectionViewportPosition(s) + h->sectionSize(s) - 1, h->height() / 2.0);
  QPointF global = h->viewport()->mapToGlobal(at);
  for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                    QEvent::MouseButtonRelease}) {
    bool down = type != QEvent::MouseButtonRelease;
    QMouseEvent e(type, at, global, Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(h->viewport(), &e);
  }
  settle();
  return *this;
}

Screen& Screen::click(const std::string& eq, int x, int y, int key) {
  mustBeOpen("a click on " + eq);
  Control& c = control(eq);
  usable(c);
  QWidget* w = c.kind() == Kind::List ? static_cast<QTableView*>(c.widget())->viewport() : c.widget();
  QPointF at(m_.win.duX(x), m_.win.duY(y));
  QPointF global = w->mapToGlobal(at);
  int plain = key & 0xFF;
  Qt::MouseButton button = plain == MouseRight || plain == MouseRight2 ? Qt::RightButton : Qt::LeftButton;
  Qt::KeyboardModifiers mods;
  if (key & CtrlKey) mods |= Qt::ControlModifier;
  if (key & ShiftKey) mods |= Qt::ShiftModifier;
  std::vector<QEvent::Type> types{QEvent::MouseButtonPress, QEvent::MouseButtonRelease};
  if (plain == MouseLeft2 || plain == MouseRight2) {
    types.push_back(QEvent::MouseButtonDblClick);
    types.push_back(QEvent::MouseButtonRelease);
  }
  for (auto type : types) {
    bool down = type != QEvent::MouseButtonRelease;
    QMouseEvent e(type, at, global, button, down ? button : Qt::NoButton, mods);
    QApplication::sendEvent(w, &e);
  }
  settle();
  return *this;
}

Screen& Screen::dropDown(const std::string& eq) {
  mustBeOpen("opening the list of " + eq);
  Control& c = control(eq);
  usable(c);
  auto* cb = qobject_cast<QComboBox*>(c.widget());
  if (!cb) throw std::runtime_error(eq + " is not a drop list");
  cb->showPopup();
  settle();
  return *this;
}

Screen& Screen::typeAhead(const std::string& eq, const std::string& text) {
  mustBeOpen("typing into " + eq);
  QWidget* w = control(eq).widget();
  for (QChar ch : qs(text)) {
    int k = ch.isLetter() ? Qt::Key_A + (ch.toUpper().unicode() - 'A') : ch.unicode();
    QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, k, Qt::NoModifier, QString(ch)));
    QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyRelease, k, Qt::NoModifier, QString(ch)));
  }
  return *this;
}

Screen& Screen::edit(const std::string& list, int row, int column, const std::string& t) {
  mustBeOpen("an edit of " + list);
  if (!browse(list).takeEdit(row, column, t)) throw std::runtime_error("edit of " + list + " refused");
  settle();
  return *this;
}

Screen& Screen::typeCell(const std::string& list, const std::string& t) {
  mustBeOpen("typing into a cell of " + list);
  if (!browse(list).setEditorText(t)) throw std::runtime_error(list + " has no cell editor open");
  settle();
  return *this;
}

Screen& Screen::post(Event e, const std::string& eq, int k) {
  mustBeOpen("an event on " + (eq.empty() ? std::string("the window") : eq));
  m_.dispatch(e, eq, k);
  settle();
  return *this;
}
Screen& Screen::close() {
  mustBeOpen("closing");
  m_.dispatch(Event::CloseWindow, "");
  return *this;
}
Screen& Screen::drop(const std::vector<std::string>& files) {
  mustBeOpen("a drop");
  m_.dispatchDrop(files);
  return *this;
}

std::vector<std::vector<std::string>> Screen::rows(const std::string& list) {
  std::vector<std::vector<std::string>> out;
  for (auto& r : browse(list).rows()) {
    std::vector<std::string> cells;
    for (auto& c : r.cells) cells.push_back(c.text);
    out.push_back(cells);
  }
  return out;
}

std::string Screen::cell(const std::string& list, int row, int column) {
  auto& rs = browse(list).rows();
  if (row < 1 || row > int(rs.size()) || column < 1 || column > int(rs[size_t(row - 1)].cells.size()))
    throw std::runtime_error(list + " has no cell " + std::to_string(row) + "," + std::to_string(column));
  return rs[size_t(row - 1)].cells[size_t(column - 1)].text;
}

std::string Screen::note(const std::string& eq) {
  QApplication::processEvents();
  return control(eq).noteShown();
}

bool Screen::save(const std::string& png) {
  QApplication::processEvents();
  return m_.win.widget()->grab().save(qs(png), "PNG");
}

// --- scenarios -------------------------------------------------------------------------------

int parseKey(const std::string& name) {
  std::string n;
  for (char c : name) n += char(std::toupper(static_cast<unsigned char>(c)));
  int mods = 0;
  for (;;) {
    if (n.rfind("CTRL+", 0) == 0) { mods |= CtrlKey; n = n.substr(5); }
    else if (n.rfind("ALT+", 0) == 0) { mods |= AltKey; n = n.substr(4); }
    else if (n.rfind("SHIFT+", 0) == 0) { mods |= ShiftKey; n = n.substr(6); }
    else break;
  }
  static const std::map<std::string, int> names = {
      {"ENTER", EnterKey}, {"ESC", EscKey}, {"TAB", TabKey}, {"INSERT", InsertKey}, {"DELETE", DeleteKey},
      {"SPACE", SpaceKey}, {"UP", UpKey}, {"DOWN", DownKey}, {"LEFT", LeftKey}, {"RIGHT", RightKey},
      {"PGUP", PgUpKey}, {"PGDN", PgDnKey}, {"HOME", HomeKey}, {"END", EndKey}, {"BS", BSKey},
      {"'", QuoteKey}, {"`", GraveKey}, {";", SemicolonKey}, {"=", EqualKey}, {"-", MinusKey},
      {"[", LBracketKey}, {"]", RBracketKey}, {"MOUSELEFT2", MouseLeft2}, {"MOUSERIGHT", MouseRight}};
  int k = 0;
  if (auto it = names.find(n); it != names.end()) k = it->second;
  else if (n.size() >= 2 && n[0] == 'F' && std::isdigit(static_cast<unsigned char>(n[1]))) {
    int f = std::atoi(n.c_str() + 1);
    if (f >= 1 && f <= 12) k = F1Key + f - 1;
  } else if (n.size() == 1 && std::isalnum(static_cast<unsigned char>(n[0]))) k = n[0];
  else if (!n.empty() && std::all_of(n.begin(), n.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
    return std::atoi(n.c_str());
  return k ? k | mods : 0;
}

namespace {

struct Line { int no; std::string cmd; std::vector<std::string> args; std::string raw; std::vector<size_t> starts; };

Line parseLine(int no, const std::string& text) {
  Line l{no, {}, {}, text, {}};
  size_t i = 0;
  auto skip = [&] { while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i; };
  std::vector<std::pair<std::string, size_t>> toks;
  for (skip(); i < text.size(); skip()) {
    size_t start = i;
    std::string t;
    if (text[i] == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i) t += text[i];
      ++i;
    } else {
      for (; i < text.size() && text[i] != ' ' && text[i] != '\t'; ++i) t += text[i];
    }
    toks.push_back({t, start});
  }
  if (toks.empty()) return l;
  for (auto& c : toks[0].first) l.cmd += char(std::tolower(static_cast<unsigned char>(c)));
  for (size_t k = 1; k < toks.size(); ++k) {
    l.args.push_back(toks[k].first);
    l.starts.push_back(toks[k].second);
  }
  return l;
}

// text from the given argument to the end of the line: quoted, or the words joined
std::string from(const Line& l, size_t k) {
  if (k >= l.args.size()) return "";
  if (k + 1 == l.args.size()) return l.args[k];
  std::string r = l.raw.substr(l.starts[k]);
  while (!r.empty() && (r.back() == ' ' || r.back() == '\t')) r.pop_back();
  return r;
}

int dateOf(const std::string& s) {
  long m = 0, d = 0, y = 0;
  if (std::sscanf(s.c_str(), "%ld/%ld/%ld", &m, &d, &y) != 3) return 0;
  return rt::validDate(m, d, y);
}

struct Player {
  Driver& d;
  std::vector<std::string> errors;
  void err(const Line& l, const std::string& why) { errors.push_back("line " + std::to_string(l.no) + ": " + why); }
  bool need(const Line& l, size_t n) {
    if (l.args.size() >= n) return true;
    err(l, l.cmd + " needs " + std::to_string(n) + " argument(s)");
    return false;
  }
  // commands that work anywhere; false when the command is not one of them
  bool common(const Line& l) {
    if (l.cmd == "answer" && need(l, 1)) {
      bool num = std::all_of(l.args[0].begin(), l.args[0].end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
      if (num) d.answer(std::atoi(l.args[0].c_str()));
      else d.answer(from(l, 0));
    } else if (l.cmd == "menu" && need(l, 1)) d.answerMenu(std::atoi(l.args[0].c_str()));
    else if (l.cmd == "file") d.answerFile(from(l, 0));
    else if (l.cmd == "date" && need(l, 1)) d.answerDate(dateOf(l.args[0]));
    else if (l.cmd == "calc") d.answerCalculator(from(l, 0));
    else if (l.cmd == "printer") d.answerPrinter(from(l, 0));
    else return false;
    return true;
  }
  void inWindow(Screen& s, const std::vector<Line>& lines) {
    for (const Line& l : lines) {
      try {
        if (common(l)) continue;
        if (l.cmd == "type" && need(l, 1)) s.type(l.args[0], from(l, 1));
        else if (l.cmd == "press" && need(l, 1)) s.press(l.args[0]);
        else if (l.cmd == "key" && need(l, 2)) {
          int k = parseKey(l.args[1]);
          if (!k) err(l, "unknown key " + l.args[1]);
          else s.key(l.args[0] == "-" ? "" : l.args[0], k);
        } else if (l.cmd == "keys" && need(l, 2)) s.keys(l.args[0], from(l, 1));
        else if (l.cmd == "select" && need(l, 2)) s.select(l.args[0], std::atoi(l.args[1].c_str()));
        else if (l.cmd == "dblclick" && need(l, 2)) s.doubleClick(l.args[0], std::atoi(l.args[1].c_str()));
        else if (l.cmd == "choose" && need(l, 2)) {
          std::string it = from(l, 1);
          bool num = std::all_of(it.begin(), it.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
          if (num) s.choose(l.args[0], std::atoi(it.c_str()));
          else s.choose(l.args[0], it);
        } else if (l.cmd == "check" && need(l, 2)) s.check(l.args[0], l.args[1] != "0");
        else if (l.cmd == "close") s.close();
        else if (l.cmd == "expect" && need(l, 1)) {
          std::string got = s.text(l.args[0]), want = from(l, 1);
          if (got != want) err(l, l.args[0] + " shows \"" + got + "\", expected \"" + want + "\"");
        } else if (l.cmd == "expectcell" && need(l, 4)) {
          std::string got = s.cell(l.args[0], std::atoi(l.args[1].c_str()), std::atoi(l.args[2].c_str()));
          if (got != from(l, 3)) err(l, "cell shows \"" + got + "\", expected \"" + from(l, 3) + "\"");
        } else if (l.cmd == "expectselected" && need(l, 3)) {
          std::string got = s.cell(l.args[0], s.browse(l.args[0]).selected(), std::atoi(l.args[1].c_str()));
          if (got != from(l, 2)) err(l, "highlighted row shows \"" + got + "\", expected \"" + from(l, 2) + "\"");
        } else if (l.cmd == "expectrows" && need(l, 2)) {
          size_t n = s.rows(l.args[0]).size();
          if (n != size_t(std::atoi(l.args[1].c_str()))) err(l, l.args[0] + " has " + std::to_string(n) + " rows");
        } else if (l.cmd == "expecttitle") {
          if (s.title() != from(l, 0)) err(l, "title is \"" + s.title() + "\"");
        } else if (l.cmd == "screenshot" && need(l, 1)) s.save(from(l, 0));
        else err(l, "unknown command " + l.cmd);
      } catch (const std::exception& e) {
        err(l, e.what());
      }
    }
  }
};

}  // namespace

std::vector<std::string> runScript(const std::string& path) {
  // a file named on the command line: read through the check of every file a user names
  std::string script, problem;
  if (!rt::readWholeFile(path, script, problem)) return {"cannot read " + path + ": " + problem};
  std::istringstream in(script);
  std::vector<Line> lines;
  std::string text;
  for (int no = 1; std::getline(in, text); ++no) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    size_t a = text.find_first_not_of(" \t");
    if (a == std::string::npos || text[a] == '#') continue;
    Line l = parseLine(no, text);
    if (!l.cmd.empty()) lines.push_back(l);
  }
  Driver d;
  auto player = std::make_shared<Player>(Player{d, {}});
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    if (l.cmd == "window") {
      std::vector<Line> block;
      size_t j = i + 1;
      for (; j < lines.size() && lines[j].cmd != "end" && lines[j].cmd != "window"; ++j) block.push_back(lines[j]);
      i = j < lines.size() && lines[j].cmd == "end" ? j : j - 1;
      d.onOpen(from(l, 0), [player, block](Screen& s) { player->inWindow(s, block); });
    } else if (l.cmd == "open" && player->need(l, 1)) {
      if (!callProcedure(l.args[0])) player->err(l, "no procedure " + l.args[0]);
    } else if (l.cmd == "request" && player->need(l, 1)) {
      GlobalRequest = uint8_t(std::atoi(l.args[0].c_str()));
    } else if (l.cmd == "expectresponse" && player->need(l, 1)) {
      if (GlobalResponse != std::atoi(l.args[0].c_str()))
        player->err(l, "response is " + std::to_string(GlobalResponse));
    } else if (!player->common(l)) {
      player->err(l, "\"" + l.cmd + "\" outside a window");
    }
  }
  std::vector<std::string> out = player->errors;
  for (auto& f : d.failures()) out.push_back(f);
  if (d.pendingHandlers()) out.push_back(std::to_string(d.pendingHandlers()) + " window(s) of the scenario never opened");
  return out;
}

}  // namespace ui
