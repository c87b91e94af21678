/*
 * Shows report pages in a Qt dialog and hands the user's choice back to the caller. `preview`
 * takes finished pages, while `LivePreview` opens the same dialog on the first page and feeds it
 * more, handling window events between them; both end in `runDialog`. The dialog reads one page
 * file at a time, paints it into an image and scrolls that image. A press that ends the dialog is
 * noted in a `PreviewResult`; printing itself comes afterwards, when the caller passes that result
 * to `printPreviewed`. Test hooks are shared by the whole process and copied out under one lock
 * before they run.
 */
#include "report/preview.h"

#include "report/app.h"
#include "report/output.h"
#include "report/painter.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#ifdef TWK_REPORT_UI_DRIVER
#include "ui/driver.h"
#endif

#include <algorithm>
#include <exception>
#include <utility>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace report {

namespace {

// Guards both hooks below. It is held just long enough to copy or replace one, so a running hook
// may itself set a hook without deadlock.
std::mutex hookLock;
PreviewHook& hook() {
  static PreviewHook h;
  return h;
}
PreviewHook& startHook() {
  static PreviewHook h;
  return h;
}

// Must stay in ascending order: `zoomIn` takes the first larger step from the front, `zoomOut` the
// first smaller one from the back.
constexpr int kZoomSteps[] = {25, 50, 75, 100, 125, 150, 200, 300, 400};

// Clicks, keys and hooks all act through the `PreviewControl` methods, so a hook drives the same
// code as the user. While `running_` is set, pages may still be added and the report cannot be
// printed.
class PreviewDialog : public QDialog, public PreviewControl {
public:
  // `running`: the report is still being made (its pages come by addPage, the whole report by
  // complete).
  PreviewDialog(const std::vector<std::string>& pages, const PreviewOptions& opts, bool running = false)
      : pages_(pages), opts_(opts), running_(running) {
    setObjectName("ReportPreview");
    setWindowTitle(QString::fromStdString(opts.title));
    // One flag per extra button, since `press` indexes this vector with the button's position.
    result_.pressed.assign(opts.buttons.size(), false);
    result_.copies = std::max(1, opts.copies);
    zoom_ = opts.zoom;

    // two rows: the page controls, then what can be done with the report (with the e-mail, PDF and
    // export buttons one row would be wider than a 1366-pixel screen)
    auto* pagesBar = new QHBoxLayout;
    auto* actionsBar = new QHBoxLayout;
    QHBoxLayout* bar = pagesBar;
    // Captures `bar` by reference, so each button lands in whichever row `bar` points to at the
    // time of the call.
    auto button = [&](const QString& caption, const QString& name, auto fn) {
      auto* b = new QPushButton(caption);
      b->setObjectName(name);
      // Push buttons in a QDialog are auto-default otherwise, and Enter would then press one of
      // them.
      b->setAutoDefault(false);
      connect(b, &QPushButton::clicked, this, fn);
      bar->addWidget(b);
      return b;
    };
    button("|<", "?First", [this] { showPage(1); });
    button("<", "?Previous", [this] { showPage(page_ - 1); });
    pageLabel_ = new QLabel;
    bar->addWidget(pageLabel_);
    button(">", "?Next", [this] { showPage(page_ + 1); });
    button(">|", "?Last", [this] { showPage(pageCount()); });
    zoomBox_ = new QComboBox;
    zoomBox_->setObjectName("?Zoom");
    zoomBox_->addItem("Whole Page", 0);
    zoomBox_->addItem("Page Width", -1);
    for (int z : kZoomSteps) zoomBox_->addItem(QString::number(z) + " %", z);
    // `activated` fires on the user's choice but not on `setCurrentIndex`, so `setZoom` can move
    // the box without calling itself again.
    connect(zoomBox_, &QComboBox::activated, this, [this](int i) { setZoom(zoomBox_->itemData(i).toInt()); });
    bar->addWidget(zoomBox_);
    button("-", "?ZoomOut", [this] { zoomOut(); });
    button("+", "?ZoomIn", [this] { zoomIn(); });
    pagesBar->addStretch();
    bar = actionsBar;
    if (opts.printable) wholeOnly_.push_back(button("Print", "?Print", [this] { press("Print"); }));
    for (size_t i = 0; i < opts.buttons.size(); ++i) {
      auto* b = button(QString::fromStdString(opts.buttons[i].caption), "?Button" + QString::number(i + 1),
                       [this, i] { press(opts_.buttons[i].caption); });
      if (!opts.buttons[i].icon.empty()) b->setIcon(QIcon(QString::fromStdString(opts.buttons[i].icon)));
      wholeOnly_.push_back(b);
    }
    cancel_ = button("Cancel", "?Cancel", [this] { press("Cancel"); });
    cancel_->setToolTip("Stops making the report");
    button("Close", "?Close", [this] { press("Close"); });
    for (QPushButton* b : wholeOnly_) b->setEnabled(!running_);
    cancel_->setVisible(running_);
    actionsBar->addStretch();

    image_ = new QLabel;
    image_->setAlignment(Qt::AlignCenter);
    scroll_ = new QScrollArea;
    scroll_->setObjectName("?Pages");
    scroll_->setWidget(image_);
    scroll_->setAlignment(Qt::AlignCenter);
    // The label keeps the size `render` gives it, and the scroll area offers scroll bars when that
    // is larger than the view.
    scroll_->setWidgetResizable(false);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(pagesBar);
    layout->addLayout(actionsBar);
    layout->addWidget(scroll_, 1);
    // a page's width and as tall as the screen lets it be (never past the screen's edges)
    const QRect room = screen() ? screen()->availableGeometry() : QRect(0, 0, 1366, 768);
    // With 1366 x 768 available this gives min(900, 1350) = 900 by min(1000, 728) = 728.
    resize(std::min(900, room.width() - 16), std::min(1000, room.height() - 40));
    // Comes last because it uses the page label, the image label and the scroll area made above.
    showPage(1);
  }

  PreviewResult answer() {
    result_.zoom = zoom_;
    return result_;
  }

  // A page made while the report is made; the caption counts it at the next refresh.
  void addPage(const std::string& file) { pages_.push_back(file); }
  // The report is whole: its final page files (page counts filled in) replace those shown.
  void makeWhole(const std::vector<std::string>& pages) {
    pages_ = pages;
    // Cleared before `showPage`, whose caption would otherwise still read "so far", and before any
    // later close, which would otherwise count as a stop.
    running_ = false;
    for (QPushButton* b : wholeOnly_) b->setEnabled(true);
    cancel_->setVisible(false);
    showPage(page_);  // read again: its page count is known now
  }
  void refreshCaption() {
    pageLabel_->setText(running_ ? QString("Page %1 of %2 so far").arg(page_).arg(pageCount())
                                 : QString("Page %1 of %2").arg(page_).arg(pageCount()));
  }
  bool stopped() const { return stopped_; }
  // Escape, the close box and the Close and Cancel presses all end here. Once set, `stopped_`
  // stays set, and `LivePreview` reads it to stop the maker of the pages.
  void reject() override {
    if (running_) stopped_ = true;  // closed before the report was whole: the report stops
    QDialog::reject();
  }

  bool complete() const override { return !running_; }
  // Gives one entry per text record, so a wrapped text comes back line by line. MICR records are
  // left out, and an unreadable page gives an empty list.
  std::vector<std::string> pageTexts() const override {
    std::vector<std::string> out;
    if (!current_) return out;
    for (const Record& r : current_->records)
      if (r.kind == RecordKind::Text)
        out.push_back(r.flags & 1 ? numberedText(r.text, current_->number, current_->total) : r.text);
    return out;
  }
  int pageCount() const override { return static_cast<int>(pages_.size()); }
  int currentPage() const override { return page_; }
  void showPage(int n) override {
    // Callers may pass one page too few or too many: with 3 pages, 0 becomes 1 and 4 becomes 3.
    // With no pages it is 1, and the `at` below throws.
    page_ = std::clamp(n, 1, std::max(1, pageCount()));
    refreshCaption();
    try {
      // Read from disk on every call, so one page is in memory at a time and a rewritten page
      // count is picked up.
      current_ = readPage(pages_.at(page_ - 1));
    } catch (std::exception&) {
      // Drops the earlier page, so that it is not shown under the new page's number.
      current_.reset();
    }
    render();
  }
  int zoom() const override { return zoom_; }
  void setZoom(int z) override {
    zoom_ = z < -1 ? 0 : z;
    // A percentage that is not in the box still takes effect; the box just keeps its entry.
    int i = zoomBox_->findData(zoom_);
    if (i >= 0) zoomBox_->setCurrentIndex(i);
    render();
  }
  void zoomIn() override {
    // Starts from the percentage really shown, so stepping also works from the fitted modes: a
    // whole page fitted at 62 % goes in to 75 and out to 50.
    int now = effectivePercent();
    for (int z : kZoomSteps)
      if (z > now) return setZoom(z);
  }
  void zoomOut() override {
    int now = effectivePercent();
    for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it)
      if (*it < now) return setZoom(*it);
  }
  std::vector<std::string> buttonCaptions() const override {
    std::vector<std::string> out;
    if (opts_.printable) out.push_back("Print");
    for (auto& b : opts_.buttons) out.push_back(b.caption);
    if (running_) out.push_back("Cancel");
    out.push_back("Close");
    return out;
  }
  void choosePrinter(const std::string& printer, int copies) override { preset_ = {printer, std::max(1, copies)}; }
  // Close works at any time and Cancel while the report is being made; neither marks anything in
  // the result. Print and the extra buttons are refused until the report is whole, which matters
  // for hooks, as the user finds those buttons disabled.
  void press(const std::string& caption) override {
    if (caption == "Close") return reject();
    if (caption == "Cancel" && running_) return reject();
    if (running_ && (caption == "Print" || std::any_of(opts_.buttons.begin(), opts_.buttons.end(),
                                                       [&](const PreviewButton& b) { return b.caption == caption; })))
      throw std::logic_error("\"" + caption + "\" waits until the report is whole");
    if (caption == "Print" && opts_.printable) {
      PrintOptions target;
      target.printer = opts_.printer;
      target.copies = result_.copies;
      target.documentName = opts_.title;
      if (preset_) {
        // "PDF:out.pdf" becomes the output file "out.pdf"; anything without the prefix is taken as
        // a printer name.
        if (preset_->first.rfind("PDF:", 0) == 0)
          target.outputFile = preset_->first.substr(4);
        else
          target.printer = preset_->first;
        target.copies = preset_->second;
      } else if (!askPrintTarget(target, "Print")) {
        return;  // the print dialog was cancelled: the preview stays
      }
      // The result is filled in only once the target is settled, so a cancelled print dialog
      // leaves it untouched.
      result_.printer = target.printer;
      result_.outputFile = target.outputFile;
      result_.replaceAsked = target.replaceAsked;
      result_.copies = target.copies;
      result_.print = true;
      return accept();
    }
    // The first matching caption wins, so extra buttons need captions that differ from each other
    // and from the fixed ones.
    for (size_t i = 0; i < opts_.buttons.size(); ++i)
      if (opts_.buttons[i].caption == caption) {
        // Asked before the flag is set, so a refused press leaves no trace in the result.
        if (opts_.whileShown && !opts_.whileShown(i)) return;   // what it asked was cancelled: the preview stays
        result_.pressed[i] = true;
        return accept();
      }
    throw std::out_of_range("The preview has no button " + caption);
  }

protected:
  void keyPressEvent(QKeyEvent* e) override {
    switch (e->key()) {
      case Qt::Key_PageDown: showPage(page_ + 1); break;
      case Qt::Key_PageUp: showPage(page_ - 1); break;
      case Qt::Key_Home: showPage(1); break;
      case Qt::Key_End: showPage(pageCount()); break;
      case Qt::Key_Plus: zoomIn(); break;
      case Qt::Key_Minus: zoomOut(); break;
      // Passes other keys on, which keeps QDialog's own handling, such as Escape closing the
      // window.
      default: QDialog::keyPressEvent(e);
    }
  }
  void resizeEvent(QResizeEvent* e) override {
    QDialog::resizeEvent(e);
    // The fitted modes depend on the view's size; a fixed percentage does not, so its image can
    // stay.
    if (zoom_ <= 0) render();
  }

private:
  // Dots per inch on the screen for the zoom in force.
  double dpi() const {
    if (!current_) return 96;
    QSize view = scroll_->viewport()->size() - QSize(8, 8);
    // Page sizes are in mils, so pixels * 1000 / mils gives dots per inch: 850 pixels for a page
    // 8500 mils wide is 100 dpi.
    double byWidth = view.width() * 1000.0 / current_->width;
    double byHeight = view.height() * 1000.0 / current_->height;
    // The smaller value lets both sides fit. The floor of 8 keeps the image from shrinking to
    // nothing, or to a negative size, in a tiny view.
    if (zoom_ == 0) return std::max(8.0, std::min(byWidth, byHeight));
    if (zoom_ == -1) return std::max(8.0, byWidth);
    return 96.0 * zoom_ / 100.0;
  }
  // 100 % means 96 dpi, so a page fitted at 100 dpi counts as 104 %.
  int effectivePercent() const { return int(dpi() * 100 / 96 + 0.5); }
  void render() {
    if (!current_) {
      image_->setText("This page cannot be shown.");
      image_->adjustSize();
      return;
    }
    double d = dpi();
    // A page of 8500 x 11000 mils at 96 dpi becomes 816 x 1056 pixels.
    QImage img(int(current_->width * d / 1000 + 0.5), int(current_->height * d / 1000 + 0.5), QImage::Format_RGB32);
    img.fill(Qt::white);
    {
      // The inner block ends the painter before the image is turned into a pixmap.
      QPainter p(&img);
      painter_.paint(p, *current_, d / 1000.0);
    }
    image_->setPixmap(QPixmap::fromImage(img));
    image_->resize(img.size());
  }

  std::vector<std::string> pages_;
  // A copy, because the button handlers read it long after the constructor has returned.
  PreviewOptions opts_;
  PreviewResult result_;
  std::optional<std::pair<std::string, int>> preset_;
  // Empty when the page could not be read; `render`, `dpi` and `pageTexts` each check for that.
  std::optional<Page> current_;
  PagePainter painter_;
  QLabel* pageLabel_ = nullptr;
  QLabel* image_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QComboBox* zoomBox_ = nullptr;
  std::vector<QPushButton*> wholeOnly_;  // Print and the extra buttons: enabled once the report is whole
  QPushButton* cancel_ = nullptr;
  int page_ = 1;
  int zoom_ = 0;
  bool running_ = false, stopped_ = false;
};

// The hook called when a preview's report is whole: the one set, else under the ui test driver
// the driver's answer ("Print", "Close" or an extra button's caption; with none, it closes).
PreviewHook wholeHook() {
  PreviewHook h;
  {
    std::lock_guard lock(hookLock);
    h = hook();
  }
#ifdef TWK_REPORT_UI_DRIVER
  if (!h && ui::Driver::current())
    h = [](PreviewControl& c) {
      ui::Driver::Answer a;
      auto* d = ui::Driver::current();
      std::string caption = d && d->take("message", a, "Preview|" + std::to_string(c.pageCount()) + " pages")
                                ? a.text
                                : std::string("Close");
      c.press(caption.empty() ? "Close" : caption);
    };
#endif
  return h;
}

// Runs the dialog until it closes, the hook called first; rethrows what the hook threw.
PreviewResult runDialog(PreviewDialog& dialog, const PreviewHook& h) {
  std::exception_ptr failure;
  // The zero timer fires from an event loop, so the hook finds the window open. Its exception is
  // stored and thrown again after `exec`, since it must not pass through Qt's event handling.
  if (h)
    QTimer::singleShot(0, &dialog, [&dialog, &failure, h] {
      try {
        h(dialog);
      } catch (...) {
        failure = std::current_exception();
        dialog.reject();
      }
    });
  dialog.exec();
  if (failure) std::rethrow_exception(failure);
  return dialog.answer();
}

}  // namespace

// Setting an empty hook removes the earlier one.
void setPreviewHook(PreviewHook h) {
  std::lock_guard lock(hookLock);
  hook() = std::move(h);
}

// Does not look at `chosen.print`; the caller checks that before calling.
void printPreviewed(const std::vector<std::string>& pages, const PreviewResult& chosen, const std::string& documentName) {
  PrintOptions job;
  job.printer = chosen.printer;
  job.outputFile = chosen.outputFile;
  job.replaceAsked = chosen.replaceAsked;
  job.copies = chosen.copies;
  job.documentName = documentName;
  printPages(pages, job);
}

PreviewResult preview(const std::vector<std::string>& pages, const PreviewOptions& opts) {
  // Qt needs its application object before any widget is made.
  ensureApplication();
  PreviewDialog dialog(pages, opts);
  return runDialog(dialog, wholeHook());
}

void setPreviewStartHook(PreviewHook h) {
  std::lock_guard lock(hookLock);
  startHook() = std::move(h);
}

namespace {
// How long the maker of the pages goes on before the window answers the user again.
constexpr qint64 kAnswerEveryMs = 40;
}  // namespace

// `dialog` is null until the first page arrives and again after `finish` or `close`; the other
// methods use that to tell whether a window exists.
struct LivePreview::Impl {
  PreviewOptions opts;
  std::unique_ptr<PreviewDialog> dialog;
  QElapsedTimer sinceAnswer;
  std::exception_ptr failure;  // what the start hook threw

  void answer() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    dialog->refreshCaption();
    // Restarted after the events are handled, so the interval measures the maker's own working
    // time.
    sinceAnswer.restart();
    // Checked after the events, because they are what may have stopped the report. What the start
    // hook threw is kept for `close`.
    if (failure || dialog->stopped()) throw PreviewStopped();
  }
};

LivePreview::LivePreview(PreviewOptions opts) : d(std::make_unique<Impl>()) { d->opts = std::move(opts); }

// Defined here because `Impl` must be a complete type for its `unique_ptr` to delete it.
LivePreview::~LivePreview() = default;

void LivePreview::addPage(const std::string& file) {
  if (stopped()) throw PreviewStopped();
  if (d->dialog) {
    d->dialog->addPage(file);
    pump();
    return;
  }
  ensureApplication();
  d->dialog = std::make_unique<PreviewDialog>(std::vector<std::string>{file}, d->opts, true);
  // modal from the start: while the report is made only this window takes the user's input
  d->dialog->setWindowModality(Qt::ApplicationModal);
  PreviewHook h;
  {
    std::lock_guard lock(hookLock);
    h = startHook();
  }
  // With the dialog as context, the call is dropped if the window is destroyed first.
  if (h)
    QTimer::singleShot(0, d->dialog.get(), [this, h] {
      try {
        h(*d->dialog);
      } catch (...) {
        d->failure = std::current_exception();
        d->dialog->reject();
      }
    });
  // `show` returns at once, unlike `exec`; the `answer` after it handles events so the window can
  // appear, and may already throw `PreviewStopped`.
  d->dialog->show();
  d->answer();
}

void LivePreview::pump() {
  if (!d->dialog) return;
  // At 39 ms since the last answer this only checks for a stop; at 40 ms it handles the waiting
  // events.
  if (d->sinceAnswer.elapsed() >= kAnswerEveryMs) d->answer();
  else if (stopped()) throw PreviewStopped();
}

bool LivePreview::shown() const { return d->dialog != nullptr; }

bool LivePreview::stopped() const { return d->failure || (d->dialog && d->dialog->stopped()); }

PreviewResult LivePreview::finish(const std::vector<std::string>& pages) {
  if (!d->dialog) {
    ensureApplication();
    PreviewDialog dialog(pages, d->opts);
    return runDialog(dialog, wholeHook());
  }
  d->dialog->makeWhole(pages);
  // Runs the window that is already open. If the hook throws, the dialog object stays until
  // `close` or the destructor.
  PreviewResult r = runDialog(*d->dialog, wholeHook());
  d->dialog.reset();
  return r;
}

void LivePreview::close() {
  if (d->dialog) {
    d->dialog->hide();
    d->dialog.reset();
  }
  // The exchange clears the failure, so a second `close` does not throw it again, and the window
  // is already gone when it is thrown.
  if (std::exception_ptr f = std::exchange(d->failure, nullptr)) std::rethrow_exception(f);
}

}  // namespace report
