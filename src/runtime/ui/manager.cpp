#include "ui/manager.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QElapsedTimer>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>

#include "rt/text.h"
#ifdef TWK_UI_HAS_DB
#include "db/file.h"
#endif
#include "ui/browse.h"
#include "ui/driver.h"
#include "ui/services.h"
#include "ui/window_p.h"

namespace ui {


static std::vector<WindowManager*>& openList() {
  static std::vector<WindowManager*> v;
  return v;
}
const std::vector<WindowManager*>& WindowManager::openWindows() { return openList(); }


struct WindowManager::Handlers {
  std::map<std::string, std::vector<std::function<void()>>> accepted, newSel;
  std::map<std::pair<std::string, int>, std::function<void()>> keys;
  std::map<int, std::function<void()>> procs;
};

WindowManager::WindowManager(std::string title, std::string procedure)
    : win(std::move(title)), proc_(std::move(procedure)), h_(std::make_unique<Handlers>()) {
  win.mgr_ = this;
  win.d_->dlg->onClose = [this] { if (open_) dispatch(Event::CloseWindow, ""); };
  win.d_->dlg->onResize = [this] { if (open_ && !closing_) dispatch(Event::Sized, ""); };
  static bool watching = false;
  if (!watching) {
    watching = true;
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, [](Qt::ApplicationState s) {
      if (s == Qt::ApplicationActive && !openList().empty()) openList().back()->post(Event::GainFocus);
    });
  }
  win.d_->dlg->onDrop = [this](const QStringList& files) {
    std::vector<std::string> names;
    for (const QString& f : files) names.push_back(ss(f));
    if (open_) dispatchDrop(names);
  };
}

WindowManager::~WindowManager() {
  auto& v = openList();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

bool WindowManager::field(const std::string& eq) const { return rt::lower(ev_.field) == rt::lower(eq); }

WindowManager& WindowManager::onAccepted(const std::string& eq, std::function<void()> fn) {
  h_->accepted[rt::lower(eq)].push_back(std::move(fn));
  return *this;
}
WindowManager& WindowManager::onNewSelection(const std::string& eq, std::function<void()> fn) {
  h_->newSel[rt::lower(eq)].push_back(std::move(fn));
  return *this;
}
WindowManager& WindowManager::onKey(const std::string& eq, int key, std::function<void()> fn) {
  if (eq.empty()) win.alert(key);
  else win[eq].alert(key);
  h_->keys[{rt::lower(eq), key}] = std::move(fn);
  return *this;
}
WindowManager& WindowManager::cancelButton(const std::string& eq, int answer) {
  cancels_[rt::lower(eq)] = answer;
  return *this;
}
WindowManager& WindowManager::runProcedure(int number, std::function<void()> fn) {
  h_->procs[number] = std::move(fn);
  return *this;
}

int WindowManager::Run() {
  if (Init() == Level::Benign) Ask();
  Kill();
  return response;
}

int WindowManager::Run(int number, int req) {
  auto it = h_->procs.find(number);
  if (it == h_->procs.end() || request == ViewRecord) return RequestCancelled;
  GlobalRequest = uint8_t(req);
  GlobalResponse = 0;
  it->second();
  return GlobalResponse;
}

namespace {

// The frame the desktop draws around a window (its title bar and borders). Until the desktop has
// told it (before the window is first shown, and on some desktops a moment after), a title bar and
// borders of the usual size are counted, so that the title bar is never placed above the screen.
QMargins frameOf(QWidget* w) {
  const QRect g = w->geometry(), f = w->frameGeometry();
  QMargins m(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
  const bool framed = !(w->windowFlags() & (Qt::FramelessWindowHint | Qt::Popup | Qt::ToolTip));
  if (m.isNull() && framed && QGuiApplication::platformName() != "offscreen") m = QMargins(4, 30, 4, 4);
  return m;
}

// The height a window may take on the screen: the free area less its frame, counting a title bar of
// at least 30 pixels (the frame a desktop tells late, or a test screen's thin one) and, where the
// screen reports no panel (as on many Wayland desktops), the 32 pixels of a desktop panel it does not
// report. So a window opened at its full height keeps its bottom buttons on a laptop's screen.
int roomHeight(const QScreen* s, const QMargins& frame) {
  const QRect a = s->availableGeometry();
  const int panel = a == s->geometry() ? 32 : 0;
  return a.height() - panel - std::max(frame.top(), 30) - frame.bottom();
}

// The window with its frame within the screen it opens on: made smaller where the frame would not
// fit (never below its minimum), then moved onto the screen.
void keepOnScreen(QWidget* w, const QMargins& frame) {
  const QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  if (!s) return;
  const QRect a = s->availableGeometry();
  const int roomW = a.width() - frame.left() - frame.right(), roomH = roomHeight(s, frame);
  if (w->width() > roomW || w->height() > roomH)
    w->resize(std::max(std::min(w->width(), roomW), w->minimumWidth()), std::max(std::min(w->height(), roomH), w->minimumHeight()));
  // move() places the frame's corner
  const int fw = w->width() + frame.left() + frame.right(), fh = w->height() + frame.top() + frame.bottom();
  const QPoint at = w->pos();
  const int x = std::clamp(at.x(), a.left(), std::max(a.left(), a.right() + 1 - fw));
  const int y = std::clamp(at.y(), a.top(), std::max(a.top(), a.bottom() + 1 - fh));
  if (x != at.x() || y != at.y()) w->move(x, y);
}

}  // namespace

Level WindowManager::Init() {
  SetAlerts();
  return Level::Benign;
}

Level WindowManager::Kill() {
  if (open_ || win.widget()->isVisible()) {
    savePosition(proc_, win.widget());
    win.widget()->hide();
  }
  const bool wasTop = !openList().empty() && openList().back() == this;
  open_ = false;
  auto& v = openList();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  // the window below is the user's again, once its own loop takes events
  if (wasTop && !v.empty()) v.back()->post(Event::GainFocus);
  return Level::Benign;
}

void WindowManager::Open() {
  if (open_) return;
  QWidget* w = win.widget();
  // a sheet whose tabs hold nothing only switches (orders, filters): it shrinks to its tab row
  for (auto& c : win.controls()) {
    if (c->kind() != Kind::Sheet) continue;
    auto* t = static_cast<QTabWidget*>(c->widget());
    bool empty = true;
    for (int i = 0; i < t->count() && empty; ++i) empty = !t->widget(i)->layout() || t->widget(i)->layout()->count() == 0;
    if (empty && t->count()) {
      t->setDocumentMode(true);
      t->setMaximumHeight(t->tabBar()->sizeHint().height() + 2);
    }
  }
  settleAltLetters(win);
  if (!win.d_->sized) w->adjustSize();
  else w->resize(w->size().expandedTo(w->minimumSizeHint()));
  // never larger than the screen it opens on (its lists scroll within what is left)
  if (const QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen()) {
    const QSize room = s->availableGeometry().size();
    if (w->width() > room.width() || w->height() > room.height()) w->resize(w->size().boundedTo(room).expandedTo(w->minimumSize()));
  }
  win.settleSize();
  const QMargins frame = frameOf(w);
  if (!win.d_->restore || !restorePosition(proc_, w)) {
    if (win.d_->startX >= 0) {
      // The start place is kept on the screens there are now, as a restored place is.
      rt::WindowPlace p{win.d_->startX, win.d_->startY, w->width(), w->height(), false};
      clampPlace(p, w);
      w->move(p.x, p.y);
    } else if (const QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen()) {
      // A window without a place of its own opens over the middle of the window it comes from (else of
      // the screen), never in the corner over the main window's menus where no desktop places it.
      // Opened from no window of ours, it comes from the program's main window: whichever window the
      // desktop (or none) made active last, the window opens at the same place each time.
      const QWidget* from = !openList().empty() ? openList().back()->win.widget() : nullptr;
      if (!from)
        for (const QWidget* t : QApplication::topLevelWidgets())
          if (qobject_cast<const QMainWindow*>(t) && t->isVisible()) { from = t; break; }
      if (!from) from = QApplication::activeWindow();
      const QRect over = from && from != w && from->isVisible() ? from->frameGeometry() : s->availableGeometry();
      const int fw = w->width() + frame.left() + frame.right(), fh = w->height() + frame.top() + frame.bottom();
      w->move(over.center().x() - fw / 2, over.center().y() - fh / 2);
    }
  }
  if (win.d_->fullHeight)
    if (QScreen* s = QGuiApplication::primaryScreen()) {
      const QRect a = s->availableGeometry();
      // the screen's height holds the window's frame (its title bar and borders) as well
      int h = win.d_->fullMax > 0 ? std::min(a.height(), win.duY(win.d_->fullMax)) : a.height();
      h = std::min(h, roomHeight(s, frame));
      h = std::clamp(h, w->minimumHeight(), std::max(w->minimumHeight(), w->maximumHeight()));
      // the whole height from the top; a height of its own keeps the window where it is, on the screen
      const int y = win.d_->fullMax > 0 ? std::max(a.y(), std::min(w->y(), a.y() + a.height() - h - frame.top() - frame.bottom())) : a.y();
      w->resize(w->width(), h);
      w->move(w->x(), y);   // the frame's place: the title bar on the screen
    }
  // wherever it was put, the whole window stays on the screen, its frame and title bar too
  keepOnScreen(w, frame);
  w->setWindowModality(Qt::ApplicationModal);
  w->show();
  fitFrameOnScreen();
  widenForLists();
  open_ = true;
  closing_ = false;
  openList().push_back(this);
  win.displayAll();
  for (Browse* b : browses_) b->resetFromStart();
  dispatch(Event::OpenWindow, "");
  if (Driver* d = Driver::current()) d->windowOpened(*this);
}

// Once shown, the window's frame is known on most desktops: a window whose frame would reach below,
// above or beside the screen is made smaller by the frame's part and moved, so that nothing of it,
// its title bar least of all, lies off the screen.
void WindowManager::fitFrameOnScreen() { keepOnScreen(win.widget(), frameOf(win.widget())); }

// The window grows (up to the screen) by what its lists' columns miss, those on tabs not in front
// as well: each tab is brought forward quietly, its lists measured, and the front tab restored.
void WindowManager::widenForLists() {
  auto measure = [this] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (Browse* b : browses_)
      if (b->list().widget()->isVisible()) {
        b->keepWithin(win.widestListView(b->list()));
        win.widenFor(b->list());
      }
    // what the window's growth left each list, once laid out
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (Browse* b : browses_)
      if (auto* t = qobject_cast<QTableView*>(b->list().widget()); t && t->isVisible()) {
        const QScrollBar* bar = t->verticalScrollBar();   // a scroll bar still to come takes its width
        const int barRoom = bar && !bar->isVisible() && t->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff ? bar->sizeHint().width() : 0;
        b->keepWithin(t->viewport()->width() - barRoom);
      }
  };
  measure();
  for (auto& c : win.controls()) {
    if (c->kind() != Kind::Sheet || c->hidden()) continue;
    auto* t = static_cast<QTabWidget*>(c->widget());
    const QSignalBlocker quiet(t);
    const int front = t->currentIndex();
    for (int i = 0; i < t->count(); ++i) {
      if (i == front || !t->isTabVisible(i)) continue;
      t->setCurrentIndex(i);
      measure();
    }
    t->setCurrentIndex(front);
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

namespace {

int windowLoops = 0;  // window loops running, the innermost last

double processorSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Under a test driver, a window that waits for input no script will give is closed and reported.
// Such a window is idle: its loop is the innermost one (no window opened from it is running), its
// loop comes round on time (no long call of its own is under way) and the process uses next to no
// processor time. The idle time is added up and starts again whenever the window works, so a window
// that is only slow (a busy machine, a long report, windows opened from it) is never taken for one
// left open, however long it takes.
class LeftOpenWatch {
 public:
  LeftOpenWatch(int idleMs, int depth, std::function<void()> leftOpen)
      : idleMs_(idleMs), depth_(depth), leftOpen_(std::move(leftOpen)) {
    step_ = std::clamp(idleMs_ / 8, 10, 250);
    last_ = clock_.elapsed();
    cpu_ = processorSeconds();
    QObject::connect(&tick_, &QTimer::timeout, [this] { check(); });
    tick_.start(step_);
  }

 private:
  void check() {
    const qint64 now = clock_.elapsed();
    const double cpu = processorSeconds();
    const qint64 passed = now - last_;
    const double used = (cpu - cpu_) * 1000.0;
    last_ = now;
    cpu_ = cpu;
    const bool innermost = windowLoops == depth_;
    const bool onTime = passed <= 3 * step_;
    const bool quiet = used < 0.1 * double(passed);
    if (!innermost || !onTime || !quiet) {
      idle_ = 0;
      return;
    }
    idle_ += passed;
    if (idle_ >= idleMs_) {
      tick_.stop();
      leftOpen_();
    }
  }

  int idleMs_, depth_, step_;
  std::function<void()> leftOpen_;
  QElapsedTimer clock_ = [] { QElapsedTimer c; c.start(); return c; }();
  QTimer tick_;
  qint64 last_ = 0, idle_ = 0;
  double cpu_ = 0;
};

}  // namespace

void WindowManager::Ask() {
  Open();
  if (closing_ || !open_) return;
  QEventLoop loop;
  loop_ = &loop;
  struct Depth {
    Depth() { ++windowLoops; }
    ~Depth() { --windowLoops; }
  } depth;
  std::unique_ptr<LeftOpenWatch> watch;
  if (Driver* d = Driver::current())
    watch = std::make_unique<LeftOpenWatch>(d->timeoutMs, windowLoops, [this, d] {
      d->fail("window \"" + win.title() + "\" was left open");
      closing_ = true;
      if (loop_) static_cast<QEventLoop*>(loop_)->quit();
    });
  if (!closing_) loop.exec();
  loop_ = nullptr;
}

void WindowManager::Reset(bool force) {
  if (force) ++forced_;
  win.displayAll();
  for (Browse* b : browses_) b->reset();
}

void WindowManager::post(Event e, const std::string& eq, int key) {
  QTimer::singleShot(0, win.widget(), [this, e, eq, key] {
    if (open_) dispatch(e, eq, key);
  });
}

bool selectedInPass = false;

void WindowManager::select(const std::string& eq) {
  if (Control* c = win.find(eq)) {
    for (Control* p = c; p; p = nullptr) {
      // bring the tab that holds the control to the front
      QWidget* w = p->widget();
      for (QWidget* up = w; up; up = up->parentWidget())
        if (Control* t = WindowPrivate::controlOf(up); t && t->kind() == Kind::Tab) t->focus();
    }
    c->focus();
  }
  if (acceptAll_) selectedInPass = true;
}

void WindowManager::close(int resp) {
  if (resp) response = resp;
  if (!open_ || closing_) return;
  closing_ = true;
  if (loop_) static_cast<QEventLoop*>(loop_)->quit();
}

// Every event of a window is handled here.  An error that escapes the window's own handling is
// reported as a message and the window stays open with what the user typed: the event loop and
// the program never see it.
void WindowManager::takeGuarded(Ev ev) {
  Ev saved = std::move(ev_);
  ev_ = std::move(ev);
  Level l = Level::Benign;
#ifdef TWK_UI_HAS_DB
  // Each event is a call chain of its own: its units of work join only one another.
  db::CallChain chain;
#endif
  try {
    l = TakeEvent();
  } catch (const std::exception& x) {
    ev_ = std::move(saved);
    endFailedAction();
    reportFault(x.what());
    return;
  } catch (...) {
    ev_ = std::move(saved);
    endFailedAction();
    reportFault("");
    return;
  }
  ev_ = std::move(saved);
  if (l == Level::Fatal) close();
}

void WindowManager::dispatch(Event e, const std::string& eq, int key, const std::string& text) {
  // a button that saves, prints or posts waits until every entry's text is taken
  if (e == Event::Accepted && !acceptAll_ && !eq.empty() && guarded(eq) && !entriesTaken()) return;
  Ev ev{e, eq, key, text, {}};
  if (e == Event::Dropped && !text.empty()) ev.files = {text};
  takeGuarded(std::move(ev));
}

// A name may hold a comma: the joined text is kept for older callers, the list holds every name whole.
void WindowManager::dispatchDrop(const std::vector<std::string>& files) {
  std::string joined;
  for (const auto& f : files) joined += (joined.empty() ? "" : ",") + f;
  takeGuarded({Event::Dropped, "", 0, joined, files});
}

static bool browsesTake(const std::vector<Browse*>& bs) {
  for (Browse* b : bs)
    if (b->takeEvent()) return true;
  return false;
}

Level WindowManager::TakeEvent() {
  return isFieldEvent(event()) && !field().empty() ? TakeFieldEvent() : TakeWindowEvent();
}

Level WindowManager::TakeWindowEvent() {
  switch (event()) {
    case Event::CloseWindow:
    case Event::CloseDown: {
      refuseClose_ = false;
      // Escape and the close box leave the window as its Cancel does: Cancel is pressed, and the
      // window stays when Cancel keeps it open. (The program's close-down asks TakeCloseEvent, which
      // may refuse it for now while the window works.)
      const std::string cancel = event() == Event::CloseWindow ? cancelEquate() : std::string();
      if (!cancel.empty()) {
        dispatch(Event::Accepted, cancel);
        return Level::Benign;
      }
      Level l = TakeCloseEvent();
      if (l == Level::Benign && !refuseClose_) close();
      return l;
    }
    case Event::AlertKey: {
      auto it = h_->keys.find({"", keyCode()});
      if (it != h_->keys.end()) it->second();
      return Level::Benign;
    }
    default:
      return Level::Benign;
  }
}

Level WindowManager::TakeFieldEvent() {
  switch (event()) {
    case Event::Accepted: return TakeAccepted();
    case Event::Selected: return TakeSelected();
    case Event::NewSelection: return TakeNewSelection();
    case Event::AlertKey: {
      auto it = h_->keys.find({rt::lower(field()), keyCode()});
      if (it == h_->keys.end()) it = h_->keys.find({"", keyCode()});
      if (it != h_->keys.end()) it->second();
      return Level::Benign;
    }
    default:
      browsesTake(browses_);
      return Level::Benign;
  }
}

Level WindowManager::TakeAccepted() {
  if (browsesTake(browses_)) return Level::Benign;
  std::string f = rt::lower(field());
  if (auto it = h_->accepted.find(f); it != h_->accepted.end())
    for (auto& fn : it->second) fn();
  if (!ok_.empty() && f == rt::lower(ok_) && !acceptAll_) return TakeCompleted();
  if (auto it = cancels_.find(f); it != cancels_.end()) {
    response = it->second;
    close();
  }
  return Level::Benign;
}

Level WindowManager::TakeSelected() { return Level::Benign; }

Level WindowManager::TakeNewSelection() {
  browsesTake(browses_);
  if (auto it = h_->newSel.find(rt::lower(field())); it != h_->newSel.end())
    for (auto& fn : it->second) fn();
  return Level::Benign;
}

Level WindowManager::TakeCompleted() {
  response = RequestCompleted;
  close();
  return Level::Benign;
}

Level WindowManager::TakeCloseEvent() { return Level::Benign; }

std::string WindowManager::cancelEquate() const {
  for (const auto& c : win.controls()) {
    if (c->kind() != Kind::Button || c->hidden() || c->disabled()) continue;
    std::string caption = c->text();
    caption.erase(std::remove(caption.begin(), caption.end(), '&'), caption.end());
    if (rt::lower(rt::clip(caption)) != "cancel") continue;
    const std::string eq = rt::lower(c->equate());
    if (cancels_.count(eq) || h_->accepted.count(eq)) return c->equate();
  }
  return {};
}

// The entry that stops a save: named with the reason, the focus on it, its text kept.
static void stopAt(WindowManager& m, Control& c) {
  const std::string why = c.refusal().empty() ? c.whyRefused() : c.refusal();
  c.refuse(why);
  c.hold();
  m.select(c.equate());
  message(c.promptText() + ": " + why, m.win.title(), Icon::Exclamation);
}

static bool takesPart(const Control& c) {
  return c.binding() && c.kind() != Kind::Prompt && c.kind() != Kind::String && !c.disabled();
}

bool WindowManager::acceptAll() {
  // a refused text anywhere stops the pass before any handler runs
  for (auto& c : win.controls())
    if (takesPart(*c) && c->refusedNow()) {
      stopAt(*this, *c);
      return false;
    }
  acceptAll_ = true;
  selectedInPass = false;
  // While the pass runs, a handler that shows the window again leaves each entry's text as it is
  // unless the handler gave its variable another value: every text is taken in its own turn.
  for (auto& c : win.controls())
    if (takesPart(*c)) c->hold();
  bool ok = true;
  Control* stopped = nullptr;
  for (auto& c : win.controls()) {
    if (!takesPart(*c)) continue;
    if (!c->update()) {
      ok = false;
      stopped = c.get();
      break;
    }
    c->release();
    dispatch(Event::Accepted, c->equate());
    if (selectedInPass || !open_) { ok = false; break; }
  }
  for (auto& c : win.controls())
    if (c.get() != stopped && !c->holdsRefusedText()) c->release();
  acceptAll_ = false;
  if (stopped) stopAt(*this, *stopped);  // OK names the entry that stops it and why
  return ok && open_;
}

WindowManager& WindowManager::guard(const std::string& eq, bool on) {
  guards_[rt::lower(eq)] = on;
  return *this;
}

bool WindowManager::guarded(const std::string& eq) const {
  std::string e = rt::lower(eq);
  if (cancels_.count(e)) return false;
  if (auto it = guards_.find(e); it != guards_.end()) return it->second;
  if (!ok_.empty() && e == rt::lower(ok_)) return true;
  const Control* c = win.find(eq);
  if (!c || c->kind() != Kind::Button) return false;
  std::string name = e.substr(e.rfind('?') == std::string::npos ? 0 : e.rfind('?') + 1);
  name = name.substr(0, name.find(':'));
  for (const char* w : {"ok", "save", "print", "post", "preview", "proceed", "process", "export", "import",
                        "generate", "finish", "void", "recalc"})
    if (name.rfind(w, 0) == 0) return true;
  return false;
}

bool WindowManager::entriesTaken() {
  for (auto& c : win.controls())
    if (takesPart(*c) && c->holdsRefusedText()) {
      stopAt(*this, *c);
      return false;
    }
  return true;
}

bool closeDown() {
  auto v = openList();
  for (auto it = v.rbegin(); it != v.rend(); ++it) {
    WindowManager* m = *it;
    m->dispatch(Event::CloseDown, "");
    if (!m->closing()) {
      // the window did not close: the close-down is refused for now
      return false;
    }
  }
  return true;
}

// --- procedures by name ---------------------------------------------------------------------

static std::map<std::string, std::function<void()>>& procs() {
  static std::map<std::string, std::function<void()>> m;
  return m;
}
void registerProcedure(const std::string& name, std::function<void()> fn) { procs()[rt::lower(name)] = std::move(fn); }
bool callProcedure(const std::string& name) {
  auto it = procs().find(rt::lower(name));
  if (it == procs().end()) return false;
  it->second();
  return true;
}

}  // namespace ui
