// Making a window's controls: each kind of control as its Qt widget, placed in the open box.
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
#include "ui/controls_p.h"
#include "ui/window_p.h"

namespace ui {

// Ties widget and control together both ways, through c.w_ and the twkControl property, and adds
// the widget to the box on top of the stack, which must not be empty. A field in a vertical box
// becomes a form row; anything else goes straight into the box, after its prompt label if it has
// one.
void WindowPrivate::place(Control& c, QWidget* w, const std::string& prompt, bool field) {
  c.w_ = w;
  w->setProperty("twkControl", QVariant::fromValue<void*>(&c));
  w->installEventFilter(filter());
  c.parent_ = top().ctl;
  Box& b = top();
  bool horizontal = b.box->direction() == QBoxLayout::LeftToRight;
  if (field && !horizontal) {
    // The form is made at the first field and shared by the fields that follow it, so their
    // prompts line up in one column.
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
      // With no prompt the widget still goes into the form's field column, in line with the
      // prompted fields above and below.
      b.form->addRow(QString(), w);
    }
    return;
  }
  // A widget that is no field closes the form section. Otherwise a later field would join the
  // earlier form and appear above this widget instead of below it.
  if (!horizontal) b.form = nullptr;
  if (!prompt.empty()) {
    auto* l = new QLabel(legend(prompt));
    l->setBuddy(w);
    c.prompt_ = l;
    b.box->addWidget(l);
  }
  b.box->addWidget(w);
}

// Builds a control in three steps: check where it may go, let make() create and place its widget,
// then push it on the stack if it holds others. Controls added afterwards land inside it.
Control& Window::add(Kind k, const std::string& eq, const std::string& prompt) {
  // A new tab ends the one before it without a call to end(). With the stack at sheet, tab A,
  // adding tab B pops A first, so B becomes A's sibling on the same sheet.
  if (k == Kind::Tab && d_->top().ctl && d_->top().ctl->kind() == Kind::Tab) d_->stack.pop_back();
  // An open sheet has a null box, so only a tab can be added straight to it. The test comes before
  // the control is stored, so this refusal leaves nothing behind.
  if (k != Kind::Tab && !d_->top().box) throw std::logic_error(eq + ": controls of a sheet go on its tabs");
  // Each control is held by pointer and keeps its address as more are added. The signal handlers
  // and widget properties set below hold that address.
  controls_.push_back(std::make_unique<Control>(*this, k, eq));
  Control& c = *controls_.back();
  Control& made = make(c, k, eq, prompt);
  // containers take the controls that follow, up to end()
  if (k == Kind::Sheet) d_->stack.push_back({c.widget(), nullptr, nullptr, &c});
  else if (auto it = d_->boxes.find(c.widget()); it != d_->boxes.end()) d_->stack.push_back(it->second);
  return made;
}

// Creates the Qt widget for the kind, connects its signals, and hands it to place(). Tab, List and
// Check finish their own placing and return early. Handlers that dispatch events first test that
// the manager is open, since widgets can signal while the window is still being built.
Control& Window::make(Control& c, Kind k, const std::string& eq, const std::string& prompt) {
  // Registers the widget as a container but does not open it; add() does that once the widget is
  // placed. A row gets no margins, so its contents line up with the controls around it.
  auto container = [&](QWidget* w, QBoxLayout* box) {
    box->setContentsMargins(k == Kind::Row ? 0 : 8, k == Kind::Row ? 0 : 8, k == Kind::Row ? 0 : 8, k == Kind::Row ? 0 : 8);
    d_->boxes[w] = {w, box, nullptr, &c};
  };
  QWidget* w = nullptr;
  bool field = false;
  switch (k) {
    case Kind::Sheet: {
      auto* t = new Sheet;
      // Qt emits currentChanged as soon as the first page is added, so the isOpen() test keeps
      // building the window from raising a selection event.
      QObject::connect(t, &QTabWidget::currentChanged, [this, &c](int) {
        placeNotes();
        if (mgr_ && mgr_->isOpen()) mgr_->dispatch(Event::NewSelection, c.equate());
      });
      w = t;
      break;
    }
    case Kind::Tab: {
      // The stack's top may be something nested, so the search climbs the parents to the nearest
      // sheet.
      Control* sheet = d_->top().ctl;
      while (sheet && sheet->kind() != Kind::Sheet) sheet = sheet->parent_;
      if (!sheet) throw std::logic_error("tab " + eq + " outside a sheet");
      auto* page = new QWidget;
      auto* v = new QVBoxLayout(page);
      container(page, v);
      static_cast<QTabWidget*>(sheet->widget())->addTab(page, qs(prompt));
      // The page lives in the tab widget and not in a box, so place() is not used and the links to
      // the control are set here.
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
        // The Radio case finds the group by this name; the two must stay the same.
        bg->setObjectName("options");
        d_->lastOption = &c;
        // idClicked comes from a click and not from checking a button by code, so displaying a
        // value does not count as accepting it.
        QObject::connect(bg, &QButtonGroup::idClicked, [&c](int) { acceptControl(c); });
      }
      w = g;
      break;
    }
    case Kind::Panel: case Kind::Row: {
      // A row with a prompt is treated as one field: its prompt goes in the form's label column
      // and the whole row beside it.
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
      // place() gets the holder, so that table and scroll bar enter the layout as one. It also
      // makes the holder the control's widget, so the lines below move the property, the event
      // filter and c.w_ to the table, and keep the holder as c.outer_.
      d_->place(c, holder, prompt, false);
      holder->removeEventFilter(filter());
      holder->setProperty("twkControl", QVariant());
      c.w_ = t;
      t->setProperty("twkControl", QVariant::fromValue<void*>(&c));
      t->installEventFilter(filter());
      // Qt delivers a table's mouse events to its viewport, so the viewport needs the property and
      // the filter as well.
      t->viewport()->setProperty("twkControl", QVariant::fromValue<void*>(&c));
      t->viewport()->installEventFilter(filter());
      c.outer_ = holder;
      return c;
    }
    case Kind::Entry: {
      auto* e = new Edit;
      // editingFinished comes on Enter and again on leaving the entry. Clearing the modified flag
      // first lets one edit be accepted once, and an entry merely passed through not at all.
      QObject::connect(e, &QLineEdit::editingFinished, [e, &c] {
        if (e->isModified()) { e->setModified(false); acceptControl(c); }
      });
      QObject::connect(e, &QLineEdit::textEdited, [e, &c](const QString& t) {
        if (c.isUpper() || c.isCapitalised()) {
          // setText() moves the cursor to the end and clears the modified flag, so both are put
          // back; without the flag editingFinished would skip the edit. It does not emit
          // textEdited, so this handler is not entered again.
          QString u = qs(c.cased(ss(t)));
          if (u != t) { int p = e->cursorPosition(); e->setText(u); e->setCursorPosition(p); e->setModified(true); }
        }
        if (c.window().manager() && c.window().manager()->isOpen() && c.alerted(-1)) acceptControl(c);
        else {
          // typed in again after it was left: a key refused then is told no longer
          if (e->property(kKeyRefused).toInt() == kRefusedBefore) e->setProperty(kKeyRefused, QVariant());
          // An empty reason is passed on too, replacing an earlier refusal once the text is
          // acceptable. The exception is a key refusal now being told, which is left standing.
          if (const std::string why = typingRefusal(c); !why.empty() || !keyRefusalTold(c)) {
            c.refuse(why);
            if (!c.refusal().empty()) c.hold();
          }
        }
      });
      w = e;
      field = true;
      break;
    }
    case Kind::Text: {
      auto* e = new QPlainTextEdit;
      // Tab moves to the next control instead of being typed into the text.
      e->setTabChangesFocus(true);
      e->setMaximumHeight(duY(40));
      w = e;
      field = true;
      break;
    }
    case Kind::Spin: {
      auto* s = new Spin;
      // Every change of value updates the control before NewSelection is sent, while acceptance
      // waits for editingFinished.
      QObject::connect(s, &QSpinBox::valueChanged, [this, &c](int) {
        if (c.refusal() == "Only a number can be typed here.") c.refuse("");   // a number typed after it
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
      // The caption is on the check box itself, so no prompt is passed. As a field it still stands
      // in the form's field column.
      d_->place(c, w, "", true);
      return c;
    }
    case Kind::Radio: {
      auto* r = new QRadioButton(qs(prompt));
      // the option the radio is placed in, also through a row or group inside it
      Control* opt = nullptr;
      // Searches from the innermost open container outwards, so with nested options the radio
      // joins the nearest.
      for (auto it = d_->stack.rbegin(); it != d_->stack.rend() && !opt; ++it)
        if (it->ctl && it->ctl->kind() == Kind::Option) opt = it->ctl;
      // The button's id is the number of values the option has so far. radio() appends the value
      // afterwards, so the third radio gets id 2 and its value index 2; changing that order would
      // break the match.
      if (opt)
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
      // activated comes from the user's choice, not from an index set by code. NewSelection
      // follows only when the value was accepted.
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
      // In a dialog push buttons are auto-default, and Enter in an entry could press one.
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
  // These kinds show their caption on their own widget or do without it, so place() gets no prompt
  // and adds no second label.
  d_->place(c, w, k == Kind::Check || k == Kind::Radio || k == Kind::Button || k == Kind::Prompt || k == Kind::Group ||
                          k == Kind::Option ? "" : prompt, field);
  return c;
}

Control& Window::sheet(const std::string& eq) { return add(Kind::Sheet, eq); }
Control& Window::tab(const std::string& eq, const std::string& caption) { return add(Kind::Tab, eq, caption); }
Control& Window::group(const std::string& eq, const std::string& caption) { return add(Kind::Group, eq, caption); }
Control& Window::panel(const std::string& eq) { return add(Kind::Panel, eq); }
// Opens an unnamed row whose leading stretch takes the spare width and pushes the buttons to the
// far end. The row stays open for the buttons that follow.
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
  // a picture that blanks zero ("@n_4b") shows a zero value blank, whatever the range
  const std::string pic = rt::lower(u.picture);
  if (auto* s = dynamic_cast<Spin*>(c.widget())) s->blankZero(pic.rfind("@n", 0) == 0 && pic.find('b') != std::string::npos);
  c.range(lo, hi);
  return c.use(std::move(u));
}
Control& Window::check(const std::string& eq, const std::string& cap, Use u) { return add(Kind::Check, eq, cap).use(std::move(u)); }
Control& Window::option(const std::string& eq, const std::string& cap, Use u) { return add(Kind::Option, eq, cap).use(std::move(u)); }
Control& Window::radio(const std::string& eq, const std::string& cap, const std::string& value) {
  Control& r = add(Kind::Radio, eq, cap);
  Control* opt = r.parent_;
  while (opt && opt->kind() != Kind::Option) opt = opt->parent_;
  if (opt) {
    opt->values_.push_back(value);
    // option() binds its variable before any radio exists, so the display is repeated as each
    // value arrives: the one just added may be the variable's current value.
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
// With no file name the control stays an empty label until a picture is given.
Control& Window::image(const std::string& eq, const std::string& file) {
  Control& c = add(Kind::Image, eq);
  if (!file.empty()) c.image(file);
  return c;
}
Control& Window::region(const std::string& eq) { return add(Kind::Region, eq); }
Control& Window::progress(const std::string& eq, int lo, int hi) { return add(Kind::Progress, eq).range(lo, hi); }


}  // namespace ui
