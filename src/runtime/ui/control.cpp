// A control of a window: its text, state, picture and items. Its value and the reasons shown beside it
// are in control_value.cpp, the remembered entries it offers in control_suggest.cpp.
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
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
Control& Control::keepsPlace(bool on) {
  for (QWidget* w : {outer_ ? outer_ : w_, static_cast<QWidget*>(prompt_)}) {
    if (!w) continue;
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(on);
    w->setSizePolicy(policy);
  }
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
Control& Control::color(int32_t fg, int32_t bg) {
  fg_ = fg;
  bg_ = bg;
  QPalette p = w_->palette();
  QPalette base = QApplication::palette(w_);
  p.setColor(QPalette::WindowText, fg < 0 ? base.color(QPalette::WindowText) : qcolor(fg));
  p.setColor(QPalette::Text, fg < 0 ? base.color(QPalette::Text) : qcolor(fg));
  p.setColor(QPalette::ButtonText, fg < 0 ? base.color(QPalette::ButtonText) : qcolor(fg));
  p.setColor(QPalette::Base, bg < 0 ? base.color(isReadOnly() ? QPalette::Window : QPalette::Base) : qcolor(bg));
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
  digits_ = true;
  return *this;
}

// A box the user cannot change looks so (the window's own colour, not an entry's white, unless the
// window gave it a colour of its own), Tab passes it by, and a click on it takes the focus there, so
// that keys typed next change nothing rather than going on into the entry the user left.
static void lookReadOnly(QWidget* w, bool on, int32_t bg) {
  QPalette p = w->palette();
  const QPalette base = QApplication::palette(w);
  for (auto group : {QPalette::Active, QPalette::Inactive})
    p.setColor(group, QPalette::Base, bg >= 0 ? qcolor(bg) : base.color(group, on ? QPalette::Window : QPalette::Base));
  w->setPalette(p);
}

Control& Control::readOnly(bool on) {
  QWidget* box = nullptr;
  if (auto* e = qobject_cast<QLineEdit*>(w_)) {
    e->setReadOnly(on);
    box = e;
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(w_)) {
    p->setReadOnly(on);
    box = p;
  } else if (auto* s = qobject_cast<QSpinBox*>(w_)) {
    s->setReadOnly(on);
    box = s;
  } else {
    w_->setProperty("twkReadOnly", on);
  }
  if (box) {
    box->setFocusPolicy(on ? Qt::ClickFocus : Qt::StrongFocus);
    lookReadOnly(box, on, bg_);
  }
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
  if (auto* b = qobject_cast<QAbstractButton*>(w_); b && b->isCheckable()) return b->isChecked() ? 1 : 0;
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
    // an entry the program puts the cursor in shows what it holds selected, so that what is typed
    // next replaces it, as when Tab reaches it
    if (auto* e = qobject_cast<QLineEdit*>(w_); e && !e->isReadOnly()) e->selectAll();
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

}  // namespace ui

