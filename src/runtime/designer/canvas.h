// The designer's page: the drawing of the form's bands and items, and the mouse of the frame
// around it, which hands its presses, drags and dropped fields to the drawing. The editor's own.
#pragma once

#include <QApplication>
#include <QFrame>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <string>

#include "designer/editor.h"

namespace designer {

// Rounds to the nearest multiple of kGrid. A half step goes away from zero, so 1.5 steps give 2
// and -1.5 give -2.
inline int snap(int v) { return int(std::lround(double(v) / kGrid)) * kGrid; }

// Strips only spaces and tabs. A blank text is caught before substr, which throws when its start
// is npos.
inline std::string rt_trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// A field missing from the list shows its stored name instead of a caption, so the item stays
// visible. A Sum over a field captioned Amount reads "[Sum Amount]".
inline std::string shownValue(const Item& it, const FieldList& fields) {
  // a total says what it adds up
  const std::string total = it.total == Total::Sum ? "Sum " : it.total == Total::Count ? "Count " : "";
  switch (it.kind) {
    case ItemKind::Text: return it.value;
    case ItemKind::Field: {
      const Field* f = fields.find(it.value);
      return "[" + total + (f ? f->caption : it.value) + "]";
    }
    case ItemKind::Expression: return total + "=" + it.value;
    case ItemKind::Picture: return "(picture " + it.value + ")";
    default: return "";
  }
}

inline constexpr const char* kAlign[] = {"Left", "Center", "Right"};
inline constexpr const char* kTotal[] = {"None", "Sum", "Count"};

inline const char* bandTitle(BandKind k) {
  switch (k) {
    case BandKind::Header: return "Page header";
    case BandKind::Footer: return "Page footer";
    case BandKind::GroupHeader: return "Group header";
    case BandKind::GroupFooter: return "Group footer";
    case BandKind::Detail: break;
  }
  return "Detail";
}

// The drawing of the page.  It takes no mouse events itself: the canvas control's frame receives
// them (so the window layer and its test driver see them) and hands them here.
class Canvas : public QWidget {
 public:
  explicit Canvas(Editor& e) : ed_(e) { setAttribute(Qt::WA_TransparentForMouseEvents); }

  // A band takes its title strip, its scaled height cut to whole pixels, and one pixel between
  // bands. bandAt and paintEvent add up the same three parts; if one changes alone, presses land
  // in the wrong band.
  void resizeToForm() {
    int h = 0;
    for (size_t b = 0; b < ed_.form_.bands.size(); ++b) h += kTitle + int(ed_.form_.bands[b].height * ed_.scale_) + 1;
    setMinimumSize(pageWidthPx() + 20, std::max(h, 100));
    resize(minimumSize());
    update();
  }
  // Lengths are in thousandths of an inch. A sheet 8500 wide with margins of 500 on both sides, at
  // scale 0.1, gives 7500 * 0.1 = 750 pixels. Landscape takes the paper's height as its width, and
  // the floor of 1000 keeps a page whose margins eat it up from vanishing.
  int pageWidthPx() const {
    const Paper& p = ed_.form_.paper;
    const int w = (p.landscape ? p.height : p.width) - p.left - p.right;
    return int(std::max(w, 1000) * ed_.scale_);
  }

  // A press, drag or release at a point of the frame (in the frame's pixels).
  bool mouse(QWidget* frame, QMouseEvent* e) {
    const QPoint at = mapFrom(frame, e->position().toPoint());
    if (e->type() == QEvent::MouseButtonPress && e->button() == Qt::LeftButton) {
      frame->setFocus();
      const int b = bandAt(at.y());
      if (b < 0) return true;
      // The band is chosen before the item, because the item's index counts within the current
      // band.
      if (b != ed_.band_) ed_.chooseBand(b);
      const int i = itemAt(b, at);
      ed_.select(i);
      if (i >= 0) {
        const Editor::Box box = ed_.itemBox(b, i);
        // The bottom right corner resizes and the rest of the item moves it. itemAt reaches 3
        // pixels past the box, so for a box at x 50 and 100 wide the corner runs from x 144 to
        // 152.
        resizing_ = at.x() >= box.x + box.w - 6 && at.y() >= box.y + box.h - 6;
        dragging_ = true;
        start_ = at;
        // The whole form is kept at the press, so that the release can tell whether anything
        // changed and store the drag as one undo step.
        before_ = ed_.form_;
        const Item& it = ed_.form_.bands[size_t(b)].items[size_t(i)];
        startX_ = it.x; startY_ = it.y; startW_ = it.width; startH_ = it.height;
      }
      return true;
    }
    if (e->type() == QEvent::MouseMove && dragging_ && ed_.item_ >= 0) {
      // Distances are measured from the press and not from the last move, so the rounding to the
      // grid never adds up. At scale 0.1 a drag of 25 pixels is 250 units.
      const int dx = int((at.x() - start_.x()) / ed_.scale_), dy = int((at.y() - start_.y()) / ed_.scale_);
      Item& it = ed_.form_.bands[size_t(ed_.band_)].items[size_t(ed_.item_)];
      if (resizing_) {
        it.width = std::max(0, snap(startW_ + dx));
        it.height = std::max(0, snap(startH_ + dy));
      } else {
        it.x = snap(startX_ + dx);
        it.y = snap(startY_ + dy);
      }
      ed_.showProperties();
      update();
      return true;
    }
    if (e->type() == QEvent::MouseButtonRelease && dragging_) {
      dragging_ = false;
      // A click that moved nothing leaves the form equal to its copy and adds no undo step.
      if (before_ != ed_.form_) ed_.undo_.push_back(before_);
      ed_.refresh();
      return true;
    }
    // Other presses and releases are swallowed as well; a move without a drag goes on to the
    // frame.
    return e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease;
  }

  // A field of the list dropped at a point of the frame: placed there, on the grid.
  void drop(QWidget* frame, QPoint framePoint) {
    const QPoint at = mapFrom(frame, framePoint);
    const int b = bandAt(at.y());
    if (b < 0) return;
    const int x = snap(int(at.x() / ed_.scale_));
    // An item's y counts from below the band's title strip. With the band's top at 100 and scale
    // 0.1, a drop at 146 is 30 pixels down, 300 units before snapping.
    const int y = snap(int((at.y() - ed_.bandTop(b) - kTitle) / ed_.scale_));
    ed_.dropField(b, x, y);
  }

  int bandAt(int y) const {
    int top = 0;
    for (size_t b = 0; b < ed_.form_.bands.size(); ++b) {
      const int h = kTitle + int(ed_.form_.bands[b].height * ed_.scale_) + 1;
      if (y >= top && y < top + h) return int(b);
      top += h;
    }
    return -1;
  }
  // Searched from the last item back, since later items are painted over earlier ones. The 3 pixel
  // margin lets a line of no height be hit.
  int itemAt(int b, QPoint at) const {
    const auto& items = ed_.form_.bands[size_t(b)].items;
    for (int i = int(items.size()) - 1; i >= 0; --i) {
      const Editor::Box r = ed_.itemBox(b, i);
      if (QRect(r.x - 3, r.y - 3, r.w + 6, r.h + 6).contains(at)) return i;
    }
    return -1;
  }

  static constexpr int kTitle = 16;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xE0, 0xE0, 0xE0));
    const int width = pageWidthPx();
    // the bands' tops as a running sum, each band drawn once: a form of very many bands paints in
    // time that grows with its size
    int nextTop = 0;
    for (size_t b = 0; b < ed_.form_.bands.size(); ++b) {
      const Band& band = ed_.form_.bands[b];
      const int top = nextTop;
      const int h = int(band.height * ed_.scale_);
      nextTop = top + kTitle + h + 1;
      const bool current = int(b) == ed_.band_;
      p.fillRect(0, top, width, kTitle, current ? QColor(0x33, 0x66, 0x99) : QColor(0x88, 0x88, 0x88));
      p.setPen(Qt::white);
      std::string title = std::string(bandTitle(band.kind)) + " \"" + band.name + "\"";
      if (band.group()) {
        const Field* f = ed_.setup_.fields.find(band.on);
        title += band.on.empty() ? " (the whole report)" : " on [" + (f ? f->caption : band.on) + "]";
      }
      if (band.previous) title += " (the record before)";
      p.drawText(QRect(4, top, width - 8, kTitle), Qt::AlignVCenter | Qt::AlignLeft, QString::fromStdString(title));
      p.fillRect(0, top + kTitle, width, h, Qt::white);
      p.setPen(QColor(0xEE, 0xEE, 0xEE));
      // At least one pixel, or the two loops below would never advance at a very small scale.
      const int step = int(std::max(1.0, 500 * ed_.scale_));  // a light rule every half inch
      for (int x = step; x < width; x += step) p.drawLine(x, top + kTitle, x, top + kTitle + h);
      for (int y = step; y < h; y += step) p.drawLine(0, top + kTitle + y, width, top + kTitle + y);
      for (size_t i = 0; i < band.items.size(); ++i) {
        const Item& it = band.items[i];
        // The top already summed is passed in, so the bands above are not added up again for every
        // item.
        const Editor::Box r = ed_.itemBoxAt(int(b), int(i), top);
        p.setPen(QPen(QColor((it.lineColor >> 16) & 0xFF, (it.lineColor >> 8) & 0xFF, it.lineColor & 0xFF), 1));
        switch (it.kind) {
          case ItemKind::Line:
            p.drawLine(int(it.x * ed_.scale_), top + kTitle + int(it.y * ed_.scale_),
                       int((it.x + it.width) * ed_.scale_), top + kTitle + int((it.y + it.height) * ed_.scale_));
            break;
          case ItemKind::Box:
            if (it.fill != kNoFill)
              p.fillRect(r.x, r.y, r.w, r.h, QColor((it.fill >> 16) & 0xFF, (it.fill >> 8) & 0xFF, it.fill & 0xFF));
            p.drawRect(r.x, r.y, r.w, r.h);
            break;
          default: {
            p.setPen(QColor(0xAA, 0xAA, 0xCC));
            p.drawRect(r.x, r.y, r.w, r.h);
            QFont f = font();
            // The nearest font wins: the item's, then the band's, then the form's.
            const Font ff = it.font ? *it.font : band.font ? *band.font : ed_.form_.font;
            // Points become thousandths of an inch, then pixels: 10 points at scale 0.1 is 138.9 *
            // 0.1, cut to 13. Below 6 pixels the size stays at 6.
            f.setPixelSize(std::max(6, int(ff.size * 1000.0 / 72.0 * ed_.scale_)));
            f.setBold(ff.bold);
            p.setFont(f);
            p.setPen(it.kind == ItemKind::Text ? Qt::black : QColor(0x00, 0x40, 0x90));
            const int a = it.align == Align::Right ? Qt::AlignRight : it.align == Align::Center ? Qt::AlignHCenter : Qt::AlignLeft;
            p.drawText(QRect(r.x + 1, r.y, std::max(r.w - 2, 1), std::max(r.h, 1)), a | Qt::AlignVCenter,
                       QString::fromStdString(shownValue(it, ed_.setup_.fields)));
            // The widget's own font is put back, or the next band's title would be drawn in this
            // item's font.
            p.setFont(font());
          }
        }
        if (current && int(i) == ed_.item_) {
          p.setPen(QPen(QColor(0xD0, 0x30, 0x30), 1, Qt::DashLine));
          p.setBrush(Qt::NoBrush);
          p.drawRect(r.x - 2, r.y - 2, r.w + 4, r.h + 4);
          // Marks the corner that mouse() takes for resizing.
          p.fillRect(r.x + r.w - 4, r.y + r.h - 4, 6, 6, QColor(0xD0, 0x30, 0x30));
        }
      }
    }
  }

 private:
  Editor& ed_;
  bool dragging_ = false, resizing_ = false;
  QPoint start_;
  Form before_;
  int startX_ = 0, startY_ = 0, startW_ = 0, startH_ = 0;
};

inline constexpr const char* kRowMime = "application/x-twk-list-row";  // a row dragged from a list of the window layer
inline constexpr const char* kFieldDrag = "designer-field";
// Hands the canvas frame's mouse events (and fields dropped from the field list) to the drawing.
class FrameMouse : public QObject {
 public:
  // The frame owns this object and deletes it. The constructor installs nothing: whoever creates
  // it must install it on the frame as an event filter.
  FrameMouse(QWidget* frame, Canvas* c) : QObject(frame), frame_(frame), c_(c) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o != frame_) return false;
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseMove:
      case QEvent::MouseButtonRelease:
        return c_->mouse(frame_, static_cast<QMouseEvent*>(e));
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop: {
        auto* d = static_cast<QDropEvent*>(e);
        // A drag without this format yields empty data, so it is refused like a row from another
        // list.
        if (d->mimeData()->data(kRowMime).toStdString() != kFieldDrag) {
          d->ignore();
          return true;
        }
        // Entering and moving are accepted too, because Qt delivers a drop only where the drag was
        // accepted; only the drop itself places a field.
        if (e->type() == QEvent::Drop) c_->drop(frame_, d->position().toPoint());
        d->acceptProposedAction();
        return true;
      }
      default:
        return false;
    }
  }
 private:
  QWidget* frame_;
  Canvas* c_;
};

}  // namespace designer
