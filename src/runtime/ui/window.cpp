// Windows: the application, pictures, the top-level dialog, the event filter of every control, and
// the window's size, place, status bar and timer.
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QAbstractItemView>
#include <QCompleter>
#include <QPointer>
#include <QStringListModel>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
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

#include "rt/file_write.h"
#include "rt/text.h"
#include "ui/application.h"
#include "ui/fit.h"
#include "ui/manager.h"
#include "ui/services.h"
#include "ui/controls_p.h"
#include "ui/window_p.h"

namespace ui {

// --- helpers ---------------------------------------------------------------------------------

// The offscreen platform says it cannot pass size hints on; nothing is lost by it.
static QtMessageHandler previousHandler = nullptr;
static void quietHandler(QtMsgType t, const QMessageLogContext& c, const QString& m) {
  if (t == QtWarningMsg && m.contains("propagateSizeHints")) return;
  if (previousHandler) previousHandler(t, c, m);
}

void ensureApp() {
  if (QApplication::instance()) return;
  // without a display (tests, scripted runs on a server) windows live on the offscreen platform
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY") &&
      !qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  previousHandler = qInstallMessageHandler(quietHandler);
  static int argc = 1;
  static char name[] = "twk";
  static char* argv[] = {name, nullptr};
  new Application(argc, argv);
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) { keepKeyboardFocus(*this); }

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& x) {
    endFailedAction();
    reportFault(x.what());
  } catch (...) {
    endFailedAction();
    reportFault("");
  }
  return true;
}

QString qs(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
QString legend(const std::string& s) { return qs(s).replace('|', '\n'); }
std::string ss(const QString& s) { return s.toUtf8().toStdString(); }
QColor qcolor(int32_t c) { return c < 0 ? QColor() : QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

int keyCodeOf(int k, Qt::KeyboardModifiers m) {
  int code = 0;
  if (k >= Qt::Key_F1 && k <= Qt::Key_F12) code = F1Key + (k - Qt::Key_F1);
  else if (k >= Qt::Key_A && k <= Qt::Key_Z) code = 'A' + (k - Qt::Key_A);
  else if (k >= Qt::Key_0 && k <= Qt::Key_9) code = ((m & Qt::KeypadModifier) ? int(Pad0Key) : int('0')) + (k - Qt::Key_0);
  else if ((k == Qt::Key_Period || k == Qt::Key_Comma) && (m & Qt::KeypadModifier)) code = DecimalPadKey;
  else switch (k) {
    case Qt::Key_Backspace: code = BSKey; break;
    case Qt::Key_Tab: case Qt::Key_Backtab: code = TabKey; break;
    case Qt::Key_Return: case Qt::Key_Enter: code = EnterKey; break;
    case Qt::Key_Escape: code = EscKey; break;
    case Qt::Key_Space: code = SpaceKey; break;
    case Qt::Key_PageUp: code = PgUpKey; break;
    case Qt::Key_PageDown: code = PgDnKey; break;
    case Qt::Key_End: code = EndKey; break;
    case Qt::Key_Home: code = HomeKey; break;
    case Qt::Key_Left: code = LeftKey; break;
    case Qt::Key_Up: code = UpKey; break;
    case Qt::Key_Right: code = RightKey; break;
    case Qt::Key_Down: code = DownKey; break;
    case Qt::Key_Insert: code = InsertKey; break;
    case Qt::Key_Delete: code = DeleteKey; break;
    case Qt::Key_Semicolon: code = SemicolonKey; break;
    case Qt::Key_Equal: code = EqualKey; break;
    case Qt::Key_Plus: code = (m & Qt::KeypadModifier) ? PlusPadKey : (EqualKey | ShiftKey); break;
    case Qt::Key_Minus: code = (m & Qt::KeypadModifier) ? MinusPadKey : MinusKey; break;
    case Qt::Key_Underscore: code = MinusKey | ShiftKey; break;
    case Qt::Key_Comma: code = CommaKey; break;
    case Qt::Key_Period: code = PeriodKey; break;
    case Qt::Key_Slash: code = SlashKey; break;
    case Qt::Key_QuoteLeft: code = GraveKey; break;
    case Qt::Key_BracketLeft: code = LBracketKey; break;
    case Qt::Key_BracketRight: code = RBracketKey; break;
    case Qt::Key_Apostrophe: code = QuoteKey; break;
    case Qt::Key_Backslash: code = BackslashKey; break;
    default: return 0;
  }
  if (k == Qt::Key_Backtab || ((m & Qt::ShiftModifier) && k != Qt::Key_Plus && k != Qt::Key_Underscore)) code |= ShiftKey;
  if (m & Qt::ControlModifier) code |= CtrlKey;
  if (m & Qt::AltModifier) code |= AltKey;
  return code;
}

// Pictures: a file, or a linked resource "~name.ico" looked up beside the program; a missing one
// is drawn as a small mark so that the window still shows where it belongs.
QPixmap findPicture(const std::string& name) {
  QStringList tries{qs(name), QApplication::applicationDirPath() + "/images/" + qs(name),
                    QApplication::applicationDirPath() + "/../share/twk/images/" + qs(name)};
  for (auto& t : tries)
    if (!t.isEmpty() && QFile::exists(t)) {
      // read through the program's one check of what it reads: never one of the company's own files
      std::string bytes, problem;
      QPixmap p;
      if (t.startsWith(':')) p = QPixmap(t);
      else if (rt::readWholeFile(t.toStdString(), bytes, problem))
        p.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), uint(bytes.size()));
      if (!p.isNull()) return p;
    }
  return {};
}

QPixmap loadPicture(const std::string& file, QSize fallback) {
  std::string name = !file.empty() && file[0] == '~' ? file.substr(1) : file;
  if (QPixmap found = findPicture(name); !found.isNull()) return found;
  if (QPixmap themed = systemPicture(name, fallback); !themed.isNull()) return themed;
  // a name the icon table does not know: a drawn mark, never an empty place
  if (name.empty()) {
    QPixmap p(fallback);
    p.fill(Qt::transparent);
    return p;
  }
  return drawnPicture().pixmap(fallback);
}


void TwkDialog::closeEvent(QCloseEvent* e) {
  if (onClose) { e->ignore(); onClose(); } else QDialog::closeEvent(e);
}
void TwkDialog::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  if (onPlaceNotes) onPlaceNotes();
  if (onResize) onResize();
}
// The controls move when the window's layout is redone without the window changing its size (a row
// shown or hidden): the notes beside them follow.
bool TwkDialog::event(QEvent* e) {
  const bool done = QDialog::event(e);
  if (e->type() == QEvent::LayoutRequest && onPlaceNotes) onPlaceNotes();
  return done;
}
void TwkDialog::dragEnterEvent(QDragEnterEvent* e) {
  if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}
void TwkDialog::dropEvent(QDropEvent* e) {
  QStringList files;
  for (const QUrl& u : e->mimeData()->urls())
    if (u.isLocalFile()) files << u.toLocalFile();
  if (onDrop && !files.isEmpty()) onDrop(files);
}

Control* WindowPrivate::controlOf(QObject* o) {
  return o ? static_cast<Control*>(o->property("twkControl").value<void*>()) : nullptr;
}

const char* const kSpinRefusal = "Only a number can be typed here.";
const char* const kDigitsRefusal = "Only digits are taken here.";
const char* const kKeyRefused = "twkKeyRefused";
bool keyRefusalTold(const Control& c) { return c.widget() && c.widget()->property(kKeyRefused).toInt() != 0; }

// Why a key typed on an entry is refused before it reaches the text, or "" when the entry takes it:
// anything but a digit or the grouping comma where only digits are taken; a letter in a number; a
// character past the length of a text field.
std::string keyRefusal(const Control& c, const QString& typed) {
  if (typed.size() != 1 || !typed[0].isPrint() || c.isReadOnly()) return "";
  const QChar ch = typed[0];
  if (c.takesDigitsOnly()) return ch.isDigit() || ch == ',' ? "" : kDigitsRefusal;
  const std::string& pic = c.binding().picture;
  if (pic.size() < 2 || pic[0] != '@') return "";
  const char kind = char(std::tolower(static_cast<unsigned char>(pic[1])));
  if (kind == 's') {
    const auto* e = qobject_cast<const QLineEdit*>(c.widget());
    if (!e) return "";
    QString after = e->text();
    if (e->hasSelectedText()) after.remove(e->selectionStart(), int(e->selectedText().size()));
    after += typed;   // (where the key goes in the text does not change its length)
    const std::string why = refusalOf(ss(after), pic);
    return why.rfind("The text is longer", 0) == 0 ? why : "";
  }
  if (kind != 'n' || !ch.isLetter() || pic.find(char(ch.toLatin1())) != std::string::npos) return "";
  return kSpinRefusal;
}

// A small picture button beside an entry (a lookup's "...", a calendar, a map): Tab stops on it,
// Enter passes it by.
static bool isLookupButton(const QWidget* w) {
  const auto* b = qobject_cast<const QAbstractButton*>(w);
  if (!b || !b->text().isEmpty()) return false;
  return b->property("twkFiller").toBool() || b->property("twkIconName").toString().compare("Lookup.ico", Qt::CaseInsensitive) == 0;
}

// Enter moves on as Tab does, to the next field: past the lookup buttons beside the entries, which
// Enter would otherwise press next (their lists are opened by a click, F2 or Tab and the space bar).
static void enterMovesOn(QWidget* from) {
  const QPointer<QWidget> top = from->window();
  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
  QApplication::sendEvent(from, &tab);
  for (int passed = 0; passed < 8; ++passed) {
    QWidget* at = QApplication::focusWidget();
    if (!at || !top || at->window() != top || !isLookupButton(at)) return;
    QKeyEvent next(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(at, &next);
  }
}

// Keys, focus and mouse of every control go through here.
class ControlFilter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* o, QEvent* e) override {
    Control* c = WindowPrivate::controlOf(o);
    if (!c) return false;
    WindowManager* m = c->window().manager();
    if (!m || !m->isOpen()) return false;
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)
      c->window().atWork();
    switch (e->type()) {
      case QEvent::FocusIn:
        m->dispatch(Event::Selected, c->equate());
        return false;
      case QEvent::FocusOut:
        // a key refused as it was typed stays told after the entry is left, until it is typed in again
        if (c->kind() == Kind::Entry && c->widget()->property(kKeyRefused).toInt() == kRefusedNow)
          c->widget()->setProperty(kKeyRefused, kRefusedBefore);
        return false;
      case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        int code = keyCodeOf(k->key(), k->modifiers());
        if (code && (c->alerted(code) || c->window().alerted(code))) {
          m->dispatch(Event::AlertKey, c->equate(), code);
          return true;
        }
        // a spin box takes digits and a sign: anything else typed is refused where the user sees it,
        // as an entry refuses it, never dropped without a word
        if (c->kind() == Kind::Spin && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
          const QString t = k->text();
          if (t.size() == 1 && t[0].isPrint() && !t[0].isSpace() && !t[0].isDigit() && t[0] != '-' && t[0] != '+') {
            beep();
            c->refuse(kSpinRefusal);
            return true;
          }
        }
        // a key an entry can never take (a letter in a number, anything but digits where only digits
        // are taken) is refused as it is typed: it never reaches the text, so the entry never holds a
        // refused text that would keep the focus from the next field the user clicks and types in
        if (c->kind() == Kind::Entry && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
          if (const std::string why = keyRefusal(*c, k->text()); !why.empty()) {
            beep();
            c->refuse(why);
            c->widget()->setProperty(kKeyRefused, kRefusedNow);
            return true;
          }
        // Enter in an entry (which it accepts) or on a choice (a drop list, a check box, a radio, a spin
        // box) moves on as Tab
        if (code == EnterKey && (c->kind() == Kind::Entry || c->kind() == Kind::DropList || c->kind() == Kind::Check ||
                                 c->kind() == Kind::Radio || c->kind() == Kind::Spin)) {
          if (c->kind() == Kind::Entry) static_cast<QLineEdit*>(c->widget())->setModified(true);
          enterMovesOn(c->widget());
          return true;
        }
        if (code == EnterKey && c->kind() == Kind::Button) {  // Enter presses the button that has the focus
          if (auto* b = qobject_cast<QAbstractButton*>(c->widget()); b && b->isEnabled()) b->click();
          return true;
        }
        return false;
      }
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(e);
        int code = me->button() == Qt::RightButton ? MouseRight : MouseLeft;
        if (e->type() == QEvent::MouseButtonDblClick) code = code == MouseRight ? MouseRight2 : MouseLeft2;
        if (me->modifiers() & Qt::ControlModifier) code |= CtrlKey;
        if (me->modifiers() & Qt::ShiftModifier) code |= ShiftKey;
        if (c->alerted(code)) {
          m->dispatch(Event::AlertKey, c->equate(), code);
          return true;
        }
        if (c->kind() == Kind::Region && me->button() == Qt::LeftButton) m->dispatch(Event::Accepted, c->equate());
        return false;
      }
      default:
        return false;
    }
  }
};

QObject* filter() {
  static ControlFilter* f = new ControlFilter(QApplication::instance());
  return f;
}

// What can be told while the user types: letters in a number, a text past its field's length.
std::string typingRefusal(const Control& c) {
  const std::string& pic = c.binding().picture;
  if (pic.size() < 2 || pic[0] != '@') return "";
  const char k = char(std::tolower(static_cast<unsigned char>(pic[1])));
  if (k != 'n' && k != 's') return "";
  const std::string why = c.refusalOfText(c.text());
  return why.rfind("Only a number", 0) == 0 || why.rfind("Only digits", 0) == 0 || why.rfind("The text is longer", 0) == 0 ? why : "";
}

bool acceptControl(Control& c) {
  WindowManager* m = c.window().manager();
  if (!c.update()) {
    beep();
    c.refuse(c.whyRefused());
    c.hold();
    c.focus();
    return false;
  }
  c.release();
  if (!keyRefusalTold(c)) c.refuse("");
  c.remark("");
  c.display();
  if (m && m->isOpen()) m->dispatch(Event::Accepted, c.equate());
  return true;
}

// --- Window ----------------------------------------------------------------------------------

Window::Window(std::string t) : d_(std::make_unique<WindowPrivate>(*this)) {
  ensureApp();
  watchMouse();
  d_->dlg = new TwkDialog(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
  d_->dlg->setWindowTitle(qs(t));
  d_->dlg->setAttribute(Qt::WA_DeleteOnClose, false);
  auto* v = new QVBoxLayout(d_->dlg);
  v->setContentsMargins(8, 8, 8, 4);
  d_->stack.push_back({d_->dlg, v, nullptr, nullptr});
  d_->dlg->onPlaceNotes = [this] { placeNotes(); };
  d_->timer = new QTimer(d_->dlg);
  QObject::connect(d_->timer, &QTimer::timeout, [this] {
    if (mgr_ && mgr_->isOpen() && !d_->clockHeld) mgr_->dispatch(Event::Timer, "");
  });
}

Window::~Window() {
  mgr_ = nullptr;
  for (auto& c : controls_)
    if (c->w_) c->w_->setProperty("twkControl", QVariant());
  delete d_->dlg;
  controls_.clear();
}

QWidget* Window::widget() const { return d_->dlg; }
Window& Window::title(const std::string& t) { d_->dlg->setWindowTitle(qs(t)); return *this; }
std::string Window::title() const { return ss(d_->dlg->windowTitle()); }
Window& Window::icon(const std::string& f) { d_->dlg->setWindowIcon(QIcon(loadPicture(f))); return *this; }
Window& Window::size(int w, int h) {
  d_->dlg->resize(duX(w), duY(h));
  d_->sized = true;
  return *this;
}
namespace {
int toDu(int px, int unit, int scale) { return px <= 0 ? 0 : (px * scale + unit - 1) / unit; }
}  // namespace

Rect Window::size() const {
  const QSize s = d_->dlg->size();
  const QFontMetrics m(d_->dlg->font());
  return {0, 0, toDu(s.width(), m.averageCharWidth(), 4), toDu(s.height(), m.height(), 8)};
}

// Limits given in dialog units hold at once; those that stand for the designed size are settled
// when the window opens.
Window& Window::limits(int minW, int minH, int maxW, int maxH) {
  const int asked[4] = {minW, minH, maxW, maxH};
  for (int i = 0; i < 4; ++i) d_->limit[i] = asked[i] == Designed ? Designed : std::max(0, asked[i]);
  auto px = [&](int i, int none) {
    const int v = d_->limit[i];
    if (v == Designed && d_->designed.isValid()) return i % 2 ? d_->designed.height() : d_->designed.width();
    return v > 0 ? (i % 2 ? duY(v) : duX(v)) : none;
  };
  if (!d_->fixed) {
    d_->dlg->setMinimumSize(px(0, 0), px(1, 0));
    d_->dlg->setMaximumSize(px(2, QWIDGETSIZE_MAX), px(3, QWIDGETSIZE_MAX));
  }
  return *this;
}

Rect Window::minimumSize() const {
  const QSize s = d_->dlg->minimumSize();
  const QFontMetrics m(d_->dlg->font());
  return {0, 0, toDu(s.width(), m.averageCharWidth(), 4), toDu(s.height(), m.height(), 8)};
}

Rect Window::maximumSize() const {
  const QSize s = d_->dlg->maximumSize();
  const QFontMetrics m(d_->dlg->font());
  auto du = [](int px, int unit, int scale) { return px >= QWIDGETSIZE_MAX ? 0 : toDu(px, unit, scale); };
  return {0, 0, du(s.width(), m.averageCharWidth(), 4), du(s.height(), m.height(), 8)};
}

Rect Window::designedSize() const {
  QSize s = d_->designed;
  if (!s.isValid()) {
    if (QLayout* l = d_->dlg->layout()) l->activate();
    s = d_->sized ? d_->dlg->size().expandedTo(d_->dlg->minimumSizeHint()) : d_->dlg->sizeHint();
    s = s.expandedTo(d_->dlg->minimumSize()).boundedTo(d_->dlg->maximumSize());
  }
  const QFontMetrics m(d_->dlg->font());
  return {0, 0, toDu(s.width(), m.averageCharWidth(), 4), toDu(s.height(), m.height(), 8)};
}

Window& Window::fixedSize(bool on) {
  d_->fixed = on;
  if (on && d_->designed.isValid()) d_->dlg->setFixedSize(d_->designed);
  if (!on) {
    d_->dlg->setMinimumSize(0, 0);
    d_->dlg->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    limits(d_->limit[0], d_->limit[1], d_->limit[2], d_->limit[3]);
  }
  return *this;
}
bool Window::isFixedSize() const { return d_->fixed; }

void Window::atWork() {
  if (d_->atWork || !d_->dlg->isVisible()) return;
  d_->atWork = true;
  // The layout no longer widens the window as its contents ask for more: the minimum width it has
  // now is held as the window's own. (Its height still follows what the window shows: a row the
  // user's choice reveals gets its room.)
  if (!d_->fixed) d_->dlg->setMinimumSize(std::max(1, d_->dlg->minimumWidth()), 0);
}
bool Window::isAtWork() const { return d_->atWork; }

void Window::settleSize() {
  d_->designed = d_->dlg->size();
  if (d_->fixed) d_->dlg->setFixedSize(d_->designed);
  else limits(d_->limit[0], d_->limit[1], d_->limit[2], d_->limit[3]);
}

// The window grows by what a list's columns or a tab row miss, up to the screen's width (a list
// scrolls sideways beyond that, a tab row scrolls its tabs).  A width limited to the designed width
// (or fixed at it) grows with it: the design is the columns'.
void growBy(Window& win, WindowPrivate& d, int missing) {
  if (missing <= 0 || !d.dlg->isVisible() || d.atWork) return;
  const QScreen* sc = d.dlg->screen();
  const QRect avail = sc ? sc->availableGeometry() : QRect(0, 0, 1366, 768);
  const int border = d.dlg->frameGeometry().width() - d.dlg->geometry().width();
  const bool designedLimit = d.fixed || d.limit[2] == Designed;
  const int widest = std::min(avail.width() - border, designedLimit ? QWIDGETSIZE_MAX : d.dlg->maximumWidth());
  const int w = std::min(d.dlg->width() + missing, widest);
  if (w <= d.dlg->width()) return;
  if (designedLimit) d.designed.setWidth(w);
  if (d.fixed) d.dlg->setFixedWidth(w);
  else win.limits(d.limit[0], d.limit[1], d.limit[2], d.limit[3]);
  d.dlg->resize(w, d.dlg->height());
  // kept on the screen
  const int x = std::clamp(d.dlg->x(), avail.left(), std::max(avail.left(), avail.right() + 1 - w - border));
  if (x != d.dlg->x()) d.dlg->move(x, d.dlg->y());
}

// A list whose first rows need wider columns than it has: the window grows by what is missing.
// A list given a width of its own grows with its columns too, as far as the screen allows.
void Window::widenFor(Control& list) {
  auto* t = qobject_cast<QTableView*>(list.widget());
  if (!t || d_->atWork) return;
  const int missing = t->horizontalHeader()->length() - t->viewport()->width();
  if (missing <= 0) return;
  if (t->minimumWidth() == t->maximumWidth()) {
    const QScreen* sc = d_->dlg->screen();
    const int screen = sc ? sc->availableGeometry().width() : 1366;
    const int border = d_->dlg->frameGeometry().width() - d_->dlg->geometry().width();
    const int room = screen - border - (d_->dlg->width() - t->width());
    const int w = std::min(t->width() + missing, std::max(t->width(), room));
    if (w > t->width()) t->setFixedWidth(w);
  }
  growBy(*this, *d_, missing);
}

int Window::widestListView(Control& list) const {
  auto* t = qobject_cast<QTableView*>(list.widget());
  if (!t) return 0;
  const QScreen* sc = d_->dlg->screen();
  const QRect avail = sc ? sc->availableGeometry() : QRect(0, 0, 1366, 768);
  const int border = d_->dlg->frameGeometry().width() - d_->dlg->geometry().width();
  const bool designedLimit = d_->fixed || d_->limit[2] == Designed;
  const int widest = std::min(avail.width() - border, designedLimit ? QWIDGETSIZE_MAX : d_->dlg->maximumWidth());
  // a scroll bar not shown yet takes its width from the view once the rows need it
  const QScrollBar* bar = t->verticalScrollBar();
  const int barRoom = bar && !bar->isVisible() && t->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff ? bar->sizeHint().width() : 0;
  return t->viewport()->width() - barRoom + std::max(0, widest - d_->dlg->width());
}

Window& Window::restorePlace(bool on) { d_->restore = on; return *this; }
bool Window::restoresPlace() const { return d_->restore; }
Window& Window::at(int x, int y) { d_->startX = x; d_->startY = y; return *this; }
Window& Window::fullHeight(bool on, int maxHeight) {
  d_->fullHeight = on;
  d_->fullMax = std::max(0, maxHeight);
  return *this;
}
Window& Window::timer(int h) {
  d_->timerHundredths = h;
  if (h > 0) d_->timer->start(h * 10);
  else d_->timer->stop();
  return *this;
}
int Window::timer() const { return d_->timerHundredths; }
Window& Window::status(const std::vector<int>& widths) {
  if (!d_->bar) {
    d_->bar = new QStatusBar(d_->dlg);
    d_->bar->setSizeGripEnabled(false);
    d_->stack.front().box->addWidget(d_->bar);
  }
  for (int w : widths) {
    auto* l = new QLabel(d_->bar);
    if (w > 0) l->setMinimumWidth(duX(w));
    d_->bar->addWidget(l, w > 0 ? 0 : 1);
    d_->zones.push_back(l);
  }
  return *this;
}
Window& Window::status(int zone, const std::string& t) {
  if (d_->zones.empty()) status(std::vector<int>{-1});
  if (zone >= 1 && zone <= int(d_->zones.size())) d_->zones[size_t(zone - 1)]->setText(qs(t));
  return *this;
}
std::string Window::status(int zone) const {
  return zone >= 1 && zone <= int(d_->zones.size()) ? ss(d_->zones[size_t(zone - 1)]->text()) : "";
}
Window& Window::busy(bool on) {
  if (on) QApplication::setOverrideCursor(Qt::WaitCursor);
  else if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  return *this;
}
Window& Window::acceptDrops(bool on) { d_->dlg->setAcceptDrops(on); return *this; }
Window& Window::alert(int key) { alerts_.push_back(key); return *this; }
bool Window::alerted(int key) const { return std::find(alerts_.begin(), alerts_.end(), key) != alerts_.end(); }

// The last mouse press, release or double-click anywhere in the application, in screen pixels.
static QPoint lastMouse;
class MouseWatch : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick ||
        e->type() == QEvent::MouseButtonRelease)
      lastMouse = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
    return false;
  }
};
void watchMouse() {
  static MouseWatch* w = [] {
    auto* m = new MouseWatch(QApplication::instance());
    QApplication::instance()->installEventFilter(m);
    return m;
  }();
  (void)w;
}
int Window::mouseX() const {
  return d_->dlg->mapFromGlobal(lastMouse).x() * 4 / std::max(1, QFontMetrics(d_->dlg->font()).averageCharWidth());
}
int Window::mouseY() const {
  return d_->dlg->mapFromGlobal(lastMouse).y() * 8 / std::max(1, QFontMetrics(d_->dlg->font()).height());
}

int Window::duX(int du) const { return (du * QFontMetrics(d_->dlg->font()).averageCharWidth() + 2) / 4; }
int Window::duY(int du) const { return (du * QFontMetrics(d_->dlg->font()).height() + 4) / 8; }

// A name is the control's own: names that differ only in letter case ("?Sequence:j" and
// "?Sequence:J") are two controls.  A name written in another case finds the one control it can
// mean, and none where two could be meant.
Control* Window::find(const std::string& eq) const {
  Control* blind = nullptr;
  int blindCount = 0;
  for (auto& c : controls_) {
    if (c->equate() == eq) return c.get();
    if (rt::sameNoCase(c->equate(), eq) && blindCount++ == 0) blind = c.get();
  }
  return blindCount == 1 ? blind : nullptr;
}
Control& Window::operator[](const std::string& eq) const {
  if (Control* c = find(eq)) return *c;
  throw std::out_of_range("no control " + eq + " on " + title());
}
Control* Window::focused() const {
  for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
    if (Control* c = WindowPrivate::controlOf(w)) return c;
  return nullptr;
}
void Window::repaint() {
  QApplication::processEvents();
  if (d_->dlg->isVisible()) d_->dlg->repaint();
}

void Window::displayAll() {
  for (auto& c : controls_)
    if (c->binding()) c->display();
}

void Window::updateAll() {
  for (auto& c : controls_) c->update();
}

void Window::destroy(const std::string& eq) {
  Control* c = find(eq);
  if (!c) return;
  for (auto& b : d_->stack)
    if (b.ctl == c) return;  // still being filled
  QWidget* w = c->outer_ ? c->outer_ : c->w_;
  w->setProperty("twkControl", QVariant());
  delete c->prompt_;
  delete c->note_;
  w->deleteLater();
  w->hide();
  controls_.erase(std::find_if(controls_.begin(), controls_.end(), [c](auto& p) { return p.get() == c; }));
}

Control& Window::row(const std::string& eq, const std::string& prompt) { return add(Kind::Row, eq, prompt); }

Window& Window::begin(Control& c) {
  auto it = d_->boxes.find(c.widget());
  if (it == d_->boxes.end()) throw std::logic_error(c.equate() + " holds no controls");
  d_->stack.push_back(it->second);
  return *this;
}
Window& Window::end() {
  if (d_->stack.size() > 1) d_->stack.pop_back();
  return *this;
}
Window& Window::stretch() {
  d_->top().box->addStretch(1);
  d_->top().form = nullptr;
  return *this;
}


}  // namespace ui
