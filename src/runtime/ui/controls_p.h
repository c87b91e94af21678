// Inside the window layer: the Qt widgets a window's controls are made of, and the helpers the
// window (window.cpp), the making of its controls (window_controls.cpp) and the controls
// themselves (control.cpp) share.
#pragma once
#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <algorithm>
#include <string>

#include "ui/manager.h"
#include "ui/window_p.h"

namespace ui {

// Pictures: a file, or a linked resource "~name.ico" looked up beside the program.
QPixmap findPicture(const std::string& name);

// Buttons with no caption or picture of their own (see control.cpp).
bool isLookupCaption(const QString& t);
void entryHigh(QAbstractButton* b);
void labelBlankButton(QAbstractButton* b);
void dropStandIn(QAbstractButton* b);
bool hasFillerText(const QWidget* w);

// The window grows by what a list's columns or a tab row miss (see window.cpp).
void growBy(Window& win, WindowPrivate& d, int missing);
QObject* filter();  // the event filter of every control: keys, focus and mouse
// What can be told while the user types: letters in a number, a text past its field's length.
std::string typingRefusal(const Control& c);
// The entry's property marking a key it refused as it was typed: refused in this visit of the entry,
// or before it was left. The reason stays beside the entry until it is typed in again after it was
// left (a redisplay or a text taken on leaving keeps it).
extern const char* const kKeyRefused;
enum : int { kRefusedNow = 1, kRefusedBefore = 2 };
bool keyRefusalTold(const Control& c);

// A spin box whose picture blanks a zero ("@n_4b"): zero is kept below the range and shown blank,
// the arrows go from blank to the first value, and a blanked text is taken as zero.  Without a
// first value (blankZero off) it is a plain spin box.
class Spin : public QSpinBox {
 public:
  void blankZero(bool on) { blank_ = on; }
  bool blanksZero() const { return blank_; }
  // the range shown: first..last, with zero below it when it blanks
  void spinRange(int first, int last) {
    first_ = first;
    setRange(blank_ && first > 0 ? 0 : first, last);
  }

 protected:
  QString textFromValue(int v) const override { return blank_ && v == 0 ? QString() : QSpinBox::textFromValue(v); }
  int valueFromText(const QString& t) const override {
    return blank_ && t.trimmed().isEmpty() ? 0 : QSpinBox::valueFromText(t);
  }
  QValidator::State validate(QString& t, int& pos) const override {
    return blank_ && t.trimmed().isEmpty() ? QValidator::Acceptable : QSpinBox::validate(t, pos);
  }
  void stepBy(int steps) override {
    if (blank_ && first_ > 0 && value() < first_) {
      if (steps > 0) setValue(first_);
      return;
    }
    if (blank_ && first_ > 0 && value() + steps * singleStep() < first_) return setValue(first_);
    QSpinBox::stepBy(steps);
  }

 private:
  bool blank_ = false;
  int first_ = 0;
};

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


}  // namespace ui
