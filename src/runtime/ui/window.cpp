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

#include "rt/text.h"
#include "ui/application.h"
#include "ui/fit.h"
#include "ui/manager.h"
#include "ui/services.h"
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

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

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
static QPixmap findPicture(const std::string& name) {
  QStringList tries{qs(name), QApplication::applicationDirPath() + "/images/" + qs(name),
                    QApplication::applicationDirPath() + "/../share/twk/images/" + qs(name)};
  for (auto& t : tries)
    if (!t.isEmpty() && QFile::exists(t)) {
      QPixmap p(t);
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

// A button with neither a caption nor a picture to show (or only the "..." of a lookup) would be a
// blank box or a word: it takes the icon its equate or tip names ("?SendTo", "View Map of Address",
// "Select a date"), else the drawn mark of a lookup, and is as narrow as an icon button.
static bool isLookupCaption(const QString& t) { return t == QLatin1String("...") || t == QStringLiteral("\u2026"); }
// An icon button beside an entry is no taller than the entry, so that it adds no height to its row.
static void entryHigh(QAbstractButton* b) {
  static const int h = QLineEdit().sizeHint().height();
  if (b->maximumHeight() >= QWIDGETSIZE_MAX) b->setMaximumHeight(h);
}
static void labelBlankButton(QAbstractButton* b) {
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
static void dropStandIn(QAbstractButton* b) {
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
static bool hasFillerText(const QWidget* w) { return w->property("twkFiller").toBool(); }

void TwkDialog::closeEvent(QCloseEvent* e) {
  if (onClose) { e->ignore(); onClose(); } else QDialog::closeEvent(e);
}
void TwkDialog::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  if (onPlaceNotes) onPlaceNotes();
  if (onResize) onResize();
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

// Tab captions drawn bold or regular one by one (the weight is kept as the tab's data).
class WeightTabBar : public QTabBar {
 public:
  explicit WeightTabBar(QWidget* parent) : QTabBar(parent) { setElideMode(Qt::ElideNone); }
  // the caption's width in the weight it is drawn in
  int captionWidth(int i) const { return QFontMetrics(fontFor(i)).horizontalAdvance(tabText(i)); }
  QFont fontFor(int i) const {
    QFont f = font();
    f.setBold(tabData(i).toInt() >= 600);
    return f;
  }

 protected:
  QSize tabSizeHint(int i) const override {
    QSize s = QTabBar::tabSizeHint(i);
    s.rwidth() += std::max(0, captionWidth(i) - fontMetrics().horizontalAdvance(tabText(i)));
    return s;
  }
  void paintEvent(QPaintEvent*) override {
    QStylePainter p(this);
    for (int i = 0; i < count(); ++i) {
      if (!isTabVisible(i)) continue;
      QStyleOptionTab opt;
      initStyleOption(&opt, i);
      p.drawControl(QStyle::CE_TabBarTabShape, opt);
      p.setFont(fontFor(i));
      opt.fontMetrics = QFontMetrics(fontFor(i));
      opt.text = tabText(i);  // the tab is as wide as its caption in its own weight: nothing elided
      p.drawControl(QStyle::CE_TabBarTabLabel, opt);
    }
  }
};

// A drop list that says when it is dropped down.
class DropBox : public QComboBox {
 public:
  explicit DropBox(Control& c) : c_(c) {}
  void showPopup() override {
    setProperty("twkDropped", true);
    QComboBox::showPopup();
    WindowManager* m = c_.window().manager();
    if (m && m->isOpen()) m->dispatch(Event::DroppedDown, c_.equate());
  }
  void hidePopup() override {
    QComboBox::hidePopup();
    setProperty("twkDropped", false);
  }

 private:
  Control& c_;
};

// An entry as wide as its picture shows (when the window gives it no width of its own).
class Edit : public QLineEdit {
 public:
  void fit(int chars, bool digits) {
    chars_ = chars;
    digits_ = digits;
    setSizePolicy(chars > 0 && chars < 20 ? QSizePolicy::Preferred : QSizePolicy::Expanding, sizePolicy().verticalPolicy());
    updateGeometry();
  }
  QSize sizeHint() const override {
    QSize s = QLineEdit::sizeHint();
    if (chars_ <= 0) return s;
    const QFontMetrics& fm = fontMetrics();
    const int unit = digits_ ? std::max(fm.averageCharWidth(), fm.horizontalAdvance(QLatin1Char('0'))) : fm.averageCharWidth();
    // the box's own hint is 17 x's; a number keeps half a digit spare for the cursor
    s.rwidth() += chars_ * unit + (digits_ ? unit / 2 : 0) - 17 * fm.horizontalAdvance(QLatin1Char('x'));
    return s;
  }
  bool showsDigits() const { return digits_ && chars_ > 0; }
  int pictureWidth() const { return Edit::sizeHint().width(); }
  // a number, date or time is never squeezed below the width its picture shows: it would be cut
  QSize minimumSizeHint() const override {
    QSize m = QLineEdit::minimumSizeHint();
    if (digits_ && chars_ > 0 && maximumWidth() >= QWIDGETSIZE_MAX) m.setWidth(std::max(m.width(), sizeHint().width()));
    return m;
  }

 private:
  int chars_ = 0;
  bool digits_ = false;
};

// A sheet asks for room for its whole tab row (up to the screen's width); made narrower, its tab
// row scrolls.
class Sheet : public QTabWidget {
 public:
  Sheet() { setTabBar(new WeightTabBar(this)); }
  QSize sizeHint() const override {
    QSize s = QTabWidget::sizeHint();
    if (tabBar()->isVisibleTo(this) && !tabBar()->isHidden()) {
      int need = tabBar()->sizeHint().width() + 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) + 4;
      if (const QScreen* sc = screen()) need = std::min(need, sc->availableGeometry().width() * 9 / 10);
      s.setWidth(std::max(s.width(), need));
    }
    return s;
  }
};

// A list asks for the height of a few rows under its header; a window that gives it more room
// still has it grow.
class ListView : public QTableView {
 public:
  static constexpr int PreferredRows = 8;
  QSize sizeHint() const override {
    QSize s = QTableView::sizeHint();
    // as wide as its columns (each as wide as its header and its picture need)
    s.setWidth(std::max(s.width(), horizontalHeader()->length() + 2 * frameWidth() +
                                      (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ? 0 : verticalScrollBar()->sizeHint().width())));
    const int header = horizontalHeader()->isHidden() ? 0 : horizontalHeader()->sizeHint().height();
    s.setHeight(header + PreferredRows * verticalHeader()->defaultSectionSize() + 2 * frameWidth() +
                (horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ? 0 : horizontalScrollBar()->sizeHint().height()));
    return s;
  }
};

Control* WindowPrivate::controlOf(QObject* o) {
  return o ? static_cast<Control*>(o->property("twkControl").value<void*>()) : nullptr;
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
    switch (e->type()) {
      case QEvent::FocusIn:
        m->dispatch(Event::Selected, c->equate());
        return false;
      case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        int code = keyCodeOf(k->key(), k->modifiers());
        if (code && (c->alerted(code) || c->window().alerted(code))) {
          m->dispatch(Event::AlertKey, c->equate(), code);
          return true;
        }
        if (code == EnterKey && c->kind() == Kind::Entry) {  // Enter accepts and moves on, as Tab
          auto* le = static_cast<QLineEdit*>(c->widget());
          le->setModified(true);
          QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
          QApplication::sendEvent(le, &tab);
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

static ControlFilter* filter() {
  static ControlFilter* f = new ControlFilter(QApplication::instance());
  return f;
}

// What can be told while the user types: letters in a number, a text past its field's length.
static std::string typingRefusal(const Control& c) {
  const std::string& pic = c.binding().picture;
  if (pic.size() < 2 || pic[0] != '@') return "";
  const char k = char(std::tolower(static_cast<unsigned char>(pic[1])));
  if (k != 'n' && k != 's') return "";
  const std::string why = refusalOf(c.text(), pic);
  return why.rfind("Only a number", 0) == 0 || why.rfind("The text is longer", 0) == 0 ? why : "";
}

bool acceptControl(Control& c) {
  WindowManager* m = c.window().manager();
  if (!c.update()) {
    beep();
    c.refuse(c.whyRefused());
    c.focus();
    return false;
  }
  c.refuse("");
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
    if (mgr_ && mgr_->isOpen()) mgr_->dispatch(Event::Timer, "");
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

void Window::settleSize() {
  d_->designed = d_->dlg->size();
  if (d_->fixed) d_->dlg->setFixedSize(d_->designed);
  else limits(d_->limit[0], d_->limit[1], d_->limit[2], d_->limit[3]);
}

// The window grows by what a list's columns or a tab row miss, up to the screen's width (a list
// scrolls sideways beyond that, a tab row scrolls its tabs).  A width limited to the designed width
// (or fixed at it) grows with it: the design is the columns'.
static void growBy(Window& win, WindowPrivate& d, int missing) {
  if (missing <= 0 || !d.dlg->isVisible()) return;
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
  if (!t) return;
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

Control* Window::find(const std::string& eq) const {
  for (auto& c : controls_)
    if (rt::sameNoCase(c->equate(), eq)) return c.get();
  return nullptr;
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

void WindowPrivate::place(Control& c, QWidget* w, const std::string& prompt, bool field) {
  c.w_ = w;
  w->setProperty("twkControl", QVariant::fromValue<void*>(&c));
  w->installEventFilter(filter());
  c.parent_ = top().ctl;
  Box& b = top();
  bool horizontal = b.box->direction() == QBoxLayout::LeftToRight;
  if (field && !horizontal) {
    if (!b.form) {
      b.form = new QFormLayout;
      b.form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
      b.form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
      b.box->addLayout(b.form);
    }
    if (!prompt.empty()) {
      auto* l = new QLabel(legend(prompt));
      l->setBuddy(w);
      c.prompt_ = l;
      b.form->addRow(l, w);
    } else {
      b.form->addRow(QString(), w);
    }
    return;
  }
  if (!horizontal) b.form = nullptr;
  if (!prompt.empty()) {
    auto* l = new QLabel(legend(prompt));
    l->setBuddy(w);
    c.prompt_ = l;
    b.box->addWidget(l);
  }
  b.box->addWidget(w);
}

Control& Window::add(Kind k, const std::string& eq, const std::string& prompt) {
  if (k == Kind::Tab && d_->top().ctl && d_->top().ctl->kind() == Kind::Tab) d_->stack.pop_back();
  if (k != Kind::Tab && !d_->top().box) throw std::logic_error(eq + ": controls of a sheet go on its tabs");
  controls_.push_back(std::make_unique<Control>(*this, k, eq));
  Control& c = *controls_.back();
  Control& made = make(c, k, eq, prompt);
  // containers take the controls that follow, up to end()
  if (k == Kind::Sheet) d_->stack.push_back({c.widget(), nullptr, nullptr, &c});
  else if (auto it = d_->boxes.find(c.widget()); it != d_->boxes.end()) d_->stack.push_back(it->second);
  return made;
}

Control& Window::make(Control& c, Kind k, const std::string& eq, const std::string& prompt) {
  auto container = [&](QWidget* w, QBoxLayout* box) {
    box->setContentsMargins(k == Kind::Row ? 0 : 8, k == Kind::Row ? 0 : 8, k == Kind::Row ? 0 : 8, k == Kind::Row ? 0 : 8);
    d_->boxes[w] = {w, box, nullptr, &c};
  };
  QWidget* w = nullptr;
  bool field = false;
  switch (k) {
    case Kind::Sheet: {
      auto* t = new Sheet;
      QObject::connect(t, &QTabWidget::currentChanged, [this, &c](int) {
        placeNotes();
        if (mgr_ && mgr_->isOpen()) mgr_->dispatch(Event::NewSelection, c.equate());
      });
      w = t;
      break;
    }
    case Kind::Tab: {
      Control* sheet = d_->top().ctl;
      while (sheet && sheet->kind() != Kind::Sheet) sheet = sheet->parent_;
      if (!sheet) throw std::logic_error("tab " + eq + " outside a sheet");
      auto* page = new QWidget;
      auto* v = new QVBoxLayout(page);
      container(page, v);
      static_cast<QTabWidget*>(sheet->widget())->addTab(page, qs(prompt));
      c.w_ = page;
      page->setProperty("twkControl", QVariant::fromValue<void*>(&c));
      c.parent_ = sheet;
      return c;
    }
    case Kind::Group: case Kind::Option: {
      auto* g = new QGroupBox(qs(prompt));
      auto* v = new QVBoxLayout(g);
      container(g, v);
      if (k == Kind::Option) {
        auto* bg = new QButtonGroup(g);
        bg->setObjectName("options");
        d_->lastOption = &c;
        QObject::connect(bg, &QButtonGroup::idClicked, [&c](int) { acceptControl(c); });
      }
      w = g;
      break;
    }
    case Kind::Panel: case Kind::Row: {
      field = k == Kind::Row && !prompt.empty();
      auto* f = new QFrame;
      if (k == Kind::Panel) f->setFrameShape(QFrame::StyledPanel);
      QBoxLayout* l = k == Kind::Row ? static_cast<QBoxLayout*>(new QHBoxLayout(f)) : new QVBoxLayout(f);
      container(f, l);
      w = f;
      break;
    }
    case Kind::List: {
      auto* t = new ListView;
      t->setSelectionBehavior(QAbstractItemView::SelectRows);
      t->setSelectionMode(QAbstractItemView::SingleSelection);
      t->verticalHeader()->hide();
      t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      t->horizontalHeader()->setHighlightSections(false);
      t->setEditTriggers(QAbstractItemView::NoEditTriggers);
      t->setTabKeyNavigation(false);
      // the list pages over its rows: its scroll bar shows where the page stands in the whole
      auto* holder = new QWidget;
      auto* h = new QHBoxLayout(holder);
      h->setContentsMargins(0, 0, 0, 0);
      h->setSpacing(0);
      h->addWidget(t);
      auto* bar = new QScrollBar(Qt::Vertical);
      bar->setObjectName("twkBar");
      bar->setRange(0, 1000);
      h->addWidget(bar);
      d_->place(c, holder, prompt, false);
      holder->removeEventFilter(filter());
      holder->setProperty("twkControl", QVariant());
      c.w_ = t;
      t->setProperty("twkControl", QVariant::fromValue<void*>(&c));
      t->installEventFilter(filter());
      t->viewport()->setProperty("twkControl", QVariant::fromValue<void*>(&c));
      t->viewport()->installEventFilter(filter());
      c.outer_ = holder;
      return c;
    }
    case Kind::Entry: {
      auto* e = new Edit;
      QObject::connect(e, &QLineEdit::editingFinished, [e, &c] {
        if (e->isModified()) { e->setModified(false); acceptControl(c); }
      });
      QObject::connect(e, &QLineEdit::textEdited, [e, &c](const QString& t) {
        if (c.isUpper() || c.isCapitalised()) {
          QString u = qs(c.cased(ss(t)));
          if (u != t) { int p = e->cursorPosition(); e->setText(u); e->setCursorPosition(p); e->setModified(true); }
        }
        if (c.window().manager() && c.window().manager()->isOpen() && c.alerted(-1)) acceptControl(c);
        else c.refuse(typingRefusal(c));
      });
      w = e;
      field = true;
      break;
    }
    case Kind::Text: {
      auto* e = new QPlainTextEdit;
      e->setTabChangesFocus(true);
      e->setMaximumHeight(duY(40));
      w = e;
      field = true;
      break;
    }
    case Kind::Spin: {
      auto* s = new QSpinBox;
      QObject::connect(s, &QSpinBox::valueChanged, [this, &c](int) {
        if (mgr_ && mgr_->isOpen()) { c.update(); mgr_->dispatch(Event::NewSelection, c.equate()); }
      });
      QObject::connect(s, &QSpinBox::editingFinished, [&c] { acceptControl(c); });
      w = s;
      field = true;
      break;
    }
    case Kind::Check: {
      auto* b = new QCheckBox(qs(prompt));
      QObject::connect(b, &QCheckBox::clicked, [&c](bool) { acceptControl(c); });
      w = b;
      field = true;
      c.w_ = w;
      d_->place(c, w, "", true);
      return c;
    }
    case Kind::Radio: {
      auto* r = new QRadioButton(qs(prompt));
      Control* opt = d_->top().ctl;
      if (opt && opt->kind() == Kind::Option)
        opt->widget()->findChild<QButtonGroup*>("options")->addButton(r, int(opt->values_.size()));
      w = r;
      break;
    }
    case Kind::DropList: case Kind::DropCombo: {
      auto* cb = new DropBox(c);
      cb->setEditable(k == Kind::DropCombo);
      if (cb->lineEdit()) {  // the mouse on a combo's text is the mouse on the combo
        cb->lineEdit()->setProperty("twkControl", QVariant::fromValue<void*>(&c));
        cb->lineEdit()->installEventFilter(filter());
      }
      cb->setSizeAdjustPolicy(QComboBox::AdjustToContents);
      QObject::connect(cb, &QComboBox::activated, [this, &c](int) {
        if (!mgr_ || !mgr_->isOpen()) return;
        if (acceptControl(c)) mgr_->dispatch(Event::NewSelection, c.equate());
      });
      w = cb;
      field = true;
      break;
    }
    case Kind::Button: {
      auto* b = new QPushButton(qs(prompt));
      b->setAutoDefault(false);
      QObject::connect(b, &QPushButton::clicked, [this, &c] {
        if (mgr_ && mgr_->isOpen()) mgr_->dispatch(Event::Accepted, c.equate());
      });
      w = b;
      break;
    }
    case Kind::Prompt: case Kind::String: {
      auto* l = new QLabel(legend(prompt));
      w = l;
      break;
    }
    case Kind::Box: case Kind::Line: {
      auto* f = new QFrame;
      f->setFrameShape(k == Kind::Line ? QFrame::HLine : QFrame::Box);
      f->setFrameShadow(QFrame::Sunken);
      w = f;
      break;
    }
    case Kind::Image: {
      auto* l = new QLabel;
      l->setAlignment(Qt::AlignCenter);
      w = l;
      break;
    }
    case Kind::Region: {
      w = new QWidget;
      w->setCursor(Qt::PointingHandCursor);
      break;
    }
    case Kind::Progress: {
      auto* p = new QProgressBar;
      p->setTextVisible(false);
      w = p;
      break;
    }
  }
  d_->place(c, w, k == Kind::Check || k == Kind::Radio || k == Kind::Button || k == Kind::Prompt || k == Kind::Group ||
                          k == Kind::Option ? "" : prompt, field);
  return c;
}

Control& Window::sheet(const std::string& eq) { return add(Kind::Sheet, eq); }
Control& Window::tab(const std::string& eq, const std::string& caption) { return add(Kind::Tab, eq, caption); }
Control& Window::group(const std::string& eq, const std::string& caption) { return add(Kind::Group, eq, caption); }
Control& Window::panel(const std::string& eq) { return add(Kind::Panel, eq); }
Control& Window::buttons() {
  Control& r = add(Kind::Row, "");
  static_cast<QBoxLayout*>(r.widget()->layout())->addStretch(1);
  static_cast<QBoxLayout*>(r.widget()->layout())->setSpacing(6);
  return r;
}
Control& Window::list(const std::string& eq) { return add(Kind::List, eq); }
Control& Window::entry(const std::string& eq, const std::string& p, Use u) { return add(Kind::Entry, eq, p).use(std::move(u)); }
Control& Window::text(const std::string& eq, const std::string& p, Use u) { return add(Kind::Text, eq, p).use(std::move(u)); }
Control& Window::spin(const std::string& eq, const std::string& p, Use u, int lo, int hi) {
  Control& c = add(Kind::Spin, eq, p);
  c.range(lo, hi);
  return c.use(std::move(u));
}
Control& Window::check(const std::string& eq, const std::string& cap, Use u) { return add(Kind::Check, eq, cap).use(std::move(u)); }
Control& Window::option(const std::string& eq, const std::string& cap, Use u) { return add(Kind::Option, eq, cap).use(std::move(u)); }
Control& Window::radio(const std::string& eq, const std::string& cap, const std::string& value) {
  Control& r = add(Kind::Radio, eq, cap);
  if (Control* opt = r.parent_; opt && opt->kind() == Kind::Option) {
    opt->values_.push_back(value);
    if (opt->binding()) opt->display();
  }
  return r;
}
Control& Window::dropList(const std::string& eq, const std::string& p, Use u) { return add(Kind::DropList, eq, p).use(std::move(u)); }
Control& Window::dropCombo(const std::string& eq, const std::string& p, Use u) { return add(Kind::DropCombo, eq, p).use(std::move(u)); }
Control& Window::button(const std::string& eq, const std::string& cap, const std::string& tip) {
  Control& b = add(Kind::Button, eq, cap);
  if (!tip.empty()) b.tip(tip);
  labelBlankButton(static_cast<QAbstractButton*>(b.widget()));
  return b;
}
Control& Window::prompt(const std::string& eq, const std::string& cap) { return add(Kind::Prompt, eq, cap); }
Control& Window::string(const std::string& eq, Use u) { return add(Kind::String, eq).use(std::move(u)); }
Control& Window::box(const std::string& eq) { return add(Kind::Box, eq); }
Control& Window::line(const std::string& eq) { return add(Kind::Line, eq); }
Control& Window::image(const std::string& eq, const std::string& file) {
  Control& c = add(Kind::Image, eq);
  if (!file.empty()) c.image(file);
  return c;
}
Control& Window::region(const std::string& eq) { return add(Kind::Region, eq); }
Control& Window::progress(const std::string& eq, int lo, int hi) { return add(Kind::Progress, eq).range(lo, hi); }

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
  else if (auto* s = qobject_cast<QSpinBox*>(w_)) q = QString::number(s->value());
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

// The keys that end a remembered-entries drop-down: Return, Enter, Tab and Shift+Tab. The completer
// would hand each to the entry from inside its own handling of the key; what the entry then sets off
// (accepting it, remembering its new value, a search, a window closing) would run while the completer
// is still at work, and a changed or deleted completer or entry is then used after it is gone. So the
// drop-down closes here, the highlighted value (if any) is taken into the entry, and the key is
// delivered to the entry afterwards, as if it had been pressed there.
class CompleterKeys : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* o, QEvent* ev) override {
    if (ev->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(ev);
    const int key = k->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Tab && key != Qt::Key_Backtab) return false;
    auto* view = qobject_cast<QAbstractItemView*>(o);
    QPointer<QCompleter> c = static_cast<QCompleter*>(o->property("twkCompleter").value<void*>());
    if (!view || !c) return false;
    QPointer<QLineEdit> e = qobject_cast<QLineEdit*>(c->widget());
    if (!e) return false;
    const QModelIndex current = view->currentIndex();
    if (current.isValid() && key != Qt::Key_Backtab) {
      e->setText(current.data(c->completionRole()).toString());
      e->setModified(true);
    }
    view->hide();
    QCoreApplication::postEvent(e, new QKeyEvent(QEvent::KeyPress, key, k->modifiers(), k->text()));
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

Control& Control::readOnly(bool on) {
  if (auto* e = qobject_cast<QLineEdit*>(w_)) e->setReadOnly(on);
  else if (auto* p = qobject_cast<QPlainTextEdit*>(w_)) p->setReadOnly(on);
  else if (auto* s = qobject_cast<QSpinBox*>(w_)) s->setReadOnly(on);
  else w_->setProperty("twkReadOnly", on);
  return *this;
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
  auto* e = qobject_cast<QLineEdit*>(c.widget());
  if (!e) return true;
  // The room QLineEdit gives its text: the box less its frame, its text margins and the two pixels
  // it keeps on each side.
  const int frame = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e) : 0;
  const QMargins m = e->textMargins();
  const int room = e->contentsRect().width() - 2 * frame - m.left() - m.right() - 4;
  return e->fontMetrics().horizontalAdvance(QString::fromStdString(text)) <= room;
}
Control& Control::range(int lo, int hi) {
  if (auto* s = qobject_cast<QSpinBox*>(w_)) s->setRange(lo, hi);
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
static void widenForValue(QLineEdit& e) {
  const QString t = e.text();
  if (t.isEmpty() || e.echoMode() != QLineEdit::Normal) return;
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

void Control::display() {
  if (!use_) return;
  std::string v = use_.get();
  switch (kind_) {
    case Kind::Check:
      static_cast<QCheckBox*>(w_)->setChecked(!trimmed(v).empty() && trimmed(v) != "0");
      break;
    case Kind::Option: {
      auto* g = w_->findChild<QButtonGroup*>("options");
      for (size_t i = 0; i < values_.size(); ++i)
        if (trimmed(values_[i]) == trimmed(v) && g->button(int(i))) g->button(int(i))->setChecked(true);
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
      if (c->isEditable()) {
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
    case Kind::DropList: case Kind::DropCombo: {
      auto* c = static_cast<QComboBox*>(w_);
      int i = c->currentIndex();
      if (c->isEditable() && (i < 0 || c->currentText() != c->itemText(i))) return use_.set(ss(c->currentText()));
      return i < 0 || i >= int(values_.size()) || use_.set(values_[size_t(i)]);
    }
    case Kind::Prompt: case Kind::String: return true;
    default: return use_.set(text());
  }
}

}  // namespace ui
