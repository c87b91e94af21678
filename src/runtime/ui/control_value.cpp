// A control's value: shown from its variable and taken back, and the reasons and remarks shown beside it.
#include <QButtonGroup>
#include <QCheckBox>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <functional>

#include "rt/picture.h"
#include "rt/text.h"
#include "ui/controls_p.h"
#include "ui/window_p.h"

namespace ui {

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
      // a value too large for the picture shows as "####": the entry says so (a key refused as it was
      // typed stays told)
      const bool tooLarge = !shown.empty() && shown.find_first_not_of('#') == std::string::npos;
      if (tooLarge || !keyRefusalTold(*this)) refuse(tooLarge ? "The value is too large to be shown in this field." : std::string());
      break;
    }
    default:
      text(kind_ == Kind::String ? v : trimmed(v));
  }
}

std::string Control::refusalOfText(const std::string& typed) const {
  if (digits_ && kind_ == Kind::Entry) {
    const std::string t = trimmed(typed);
    // the number as the entry itself shows it (its picture's grouping) is digits too
    std::string d;
    for (char ch : t)
      if (ch != ',') d += ch;
    const bool asShown = use_ && !d.empty() && d.find_first_not_of("0123456789") == std::string::npos &&
                         trimmed(rt::formatPicture(d, use_.picture)) == t;
    if (t.find_first_not_of("0123456789") != std::string::npos && !asShown) return "Only digits are taken here.";
  }
  return use_ ? refusalOf(typed, use_.picture) : std::string();
}

std::string Control::whyRefused() const {
  if (!use_) return "";
  std::string why = refusalOfText(text());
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
  if (kind_ == Kind::Entry) return holdsRefusedText() || !refusalOfText(typed).empty();
  return holdsRefusedText() || longerThanItsField(typed, use_.picture);
}

void Control::refuse(const std::string& why) {
  if (why == refused_) {
    // told again only where the line beside the control is not seen
    if (!why.empty() && !(note_ && note_->isVisible())) QToolTip::showText(w_->mapToGlobal(QPoint(0, w_->height())), qs(why), w_);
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

std::vector<QWidget*> widgetsUnder(QWidget* top, const QRect& r, const QWidget* own, const QWidget* note) {
  std::vector<QWidget*> out;
  for (QWidget* w : top->findChildren<QWidget*>()) {
    if (w == note || !w->isVisibleTo(top) || w->width() <= 0 || w->height() <= 0) continue;
    // what the user reads or works in; the groups and panels around them are under every note
    const bool leaf = qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                      qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractItemView*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                      qobject_cast<QAbstractSpinBox*>(w);
    if (!leaf || (own && (w == own || own->isAncestorOf(w) || w->isAncestorOf(own)))) continue;
    if (qobject_cast<QLabel*>(w) && w->objectName() == QLatin1String("twkNote")) continue;
    bool inside = false;   // a combo's own line edit, a list's viewport: counted with their control
    for (QWidget* p = w->parentWidget(); p && p != top && !inside; p = p->parentWidget())
      inside = qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractItemView*>(p) || qobject_cast<QAbstractSpinBox*>(p);
    if (inside) continue;
    const QRect at(w->mapTo(top, QPoint(0, 0)), w->size());
    if (at.intersects(r)) out.push_back(w);
  }
  return out;
}

// The reason or remark stays on the control: in a line beside it (to its right when the window has
// room there, else under it, else above it, at the first of those places where it covers nothing the
// user reads or types in), in its tip and as a coloured frame; the control's own tip comes back when
// both are gone.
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
  // the places the note may take, in order of preference: its width, then where it stands
  struct Place { int width; std::function<QPoint(int height)> at; };
  std::vector<Place> places;
  if (room >= std::min(natural, win_.duX(120)))
    places.push_back({std::min(natural, room), [at](int h) { return QPoint(at.right() + 4, at.top() + std::max(0, (at.height() - h) / 2)); }});
  const int across = std::min(std::max(std::min(natural, top->width() - 16), at.width()), top->width() - 8);
  auto x = [at, top](int wdt) { return std::clamp(at.left(), 4, std::max(4, top->width() - wdt - 4)); };
  places.push_back({across, [at, x, across](int) { return QPoint(x(across), at.bottom() + 2); }});
  places.push_back({across, [at, x, across](int h) { return QPoint(x(across), std::max(0, at.top() - h - 2)); }});
  QWidget* own = outer_ ? outer_ : w_;
  note->setProperty("twkNoteOf", QVariant::fromValue<QObject*>(own));
  int chosen = -1;
  for (size_t k = 0; k < places.size() && chosen < 0; ++k) {
    note->setFixedWidth(places[k].width);
    note->adjustSize();
    const QRect r(places[k].at(note->height()), note->size());
    if (top->rect().contains(r) && !r.intersects(at) && widgetsUnder(top, r, own, note).empty()) chosen = int(k);
  }
  if (chosen < 0) {   // no free place: beside it when there is room, else under it (above it at the bottom)
    chosen = 0;
    if (places.size() == 2) {
      note->setFixedWidth(across);
      note->adjustSize();
      if (at.bottom() + 2 + note->height() > top->height()) chosen = 1;
    }
  }
  note->setFixedWidth(places[size_t(chosen)].width);
  note->adjustSize();
  note->move(places[size_t(chosen)].at(note->height()));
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
      if (std::string typed; typedText(kind_, w_, typed))
        return !longerThanItsField(typed, use_.picture) && (!digits_ || refusalOfText(typed).empty()) && use_.set(typed);
      auto* c = static_cast<QComboBox*>(w_);
      const int i = c->currentIndex();
      return i < 0 || i >= int(values_.size()) || use_.set(values_[size_t(i)]);
    }
    case Kind::Prompt: case Kind::String: return true;
    default: return use_.set(text());
  }
}
}  // namespace ui
