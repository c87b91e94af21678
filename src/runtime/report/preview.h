// The print preview: a window showing the pages with zoom, page navigation, printing with a choice
// of printer and copies, and extra buttons whose presses are answered to the caller.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace report {

struct PreviewButton {
  std::string caption;  // e.g. "Email Report (pdf)"
  std::string icon;     // icon file, may be empty
};

struct PreviewOptions {
  std::string title = "Preview";
  int zoom = 0;  // 0 = whole page, -1 = page width, otherwise percent
  std::vector<PreviewButton> buttons;
  int copies = 1;
  // false: the pages cannot be printed from the preview (no "Print" button).
  bool printable = true;
  std::string printer;  // the printer the print dialog starts on ("" = the program's current printer)
  // Called when an extra button is pressed, while the preview still shows (what the press asks, such
  // as the PDF's file dialog, is asked over the preview, as Print asks its print dialog); false keeps
  // the preview open, the press unanswered.
  std::function<bool(size_t button)> whileShown;
};

struct PreviewResult {
  bool print = false;          // the user chose to print the pages
  std::vector<bool> pressed;   // one flag per extra button; a press also closes the preview (see whileShown)
  int copies = 1;              // the copies chosen for printing
  std::string printer;         // the printer chosen (empty = the current or default printer)
  std::string outputFile;      // the PDF file chosen instead of a printer ("Print to File (PDF)")
  bool replaceAsked = false;   // the print dialog asked already whether an existing outputFile may be replaced
  int zoom = 0;                // the zoom in force when the preview closed
};

// What a test or the ui driver can do with an open preview.  Captions of the fixed buttons are
// "Print" and "Close"; the window's object name is "ReportPreview".
class PreviewControl {
public:
  virtual ~PreviewControl() = default;
  virtual int pageCount() const = 0;
  virtual int currentPage() const = 0;  // from 1
  virtual void showPage(int page) = 0;
  virtual int zoom() const = 0;
  virtual void setZoom(int zoom) = 0;   // as PreviewOptions::zoom
  virtual void zoomIn() = 0;
  virtual void zoomOut() = 0;
  virtual std::vector<std::string> buttonCaptions() const = 0;
  // Answers the print dialog in advance: the next "Print" press uses this printer (or, written
  // "PDF:" followed by a path, that PDF file) and copy count.
  virtual void choosePrinter(const std::string& printer, int copies) = 0;
  virtual void press(const std::string& caption) = 0;  // throws std::out_of_range for an unknown caption
  // Whether the report is whole: its pages all made and their page counts filled in. Until then
  // the preview pages and zooms through the pages made so far; "Print" and the extra buttons wait.
  virtual bool complete() const { return true; }
  // The text of the page being shown, as the painter draws it (page-numbered texts filled in).
  virtual std::vector<std::string> pageTexts() const = 0;
};

// Called once each preview window is shown (tests drive the window from here).
using PreviewHook = std::function<void(PreviewControl&)>;
void setPreviewHook(PreviewHook hook);

// Shows the pages until the user closes the window, prints or presses an extra button.
PreviewResult preview(const std::vector<std::string>& pages, const PreviewOptions& opts);

// Called once a preview of a report still being made shows its first page (the hook of
// setPreviewHook is called when the report is whole).
void setPreviewStartHook(PreviewHook hook);

// The preview of a report shown while the report is made: the window opens on the first page as
// soon as it is finished and takes the later ones as they come, answering the user between pages
// (paging and zoom; the caption counts the pages made so far). "Print" and the extra buttons are
// enabled once the report is whole; "Cancel" (or "Close", Escape, the close box) before then stops
// the report: `stopped()` says so and `addPage` throws PreviewStopped. Single-threaded: the maker
// of the pages calls addPage (or pump) on the window's thread, and the window's events are handled
// inside those calls; nothing but the window takes the user's input meanwhile (it is modal).
struct PreviewStopped : std::runtime_error {
  PreviewStopped() : std::runtime_error("The report was stopped from its preview") {}
};

class LivePreview {
public:
  explicit LivePreview(PreviewOptions opts);
  ~LivePreview();
  LivePreview(const LivePreview&) = delete;
  LivePreview& operator=(const LivePreview&) = delete;

  // A finished page (its page count not known yet): the window opens on the first one; later ones
  // are added to it. Throws PreviewStopped once the user stopped the report.
  void addPage(const std::string& file);
  // Lets the window answer the user when it has not for a while (cheap: call it as often as you
  // like). Throws PreviewStopped once the user stopped the report.
  void pump();
  bool shown() const;
  bool stopped() const;
  // The report is whole: the window shows the final pages (page counts filled in), enables its
  // buttons and runs until the user closes it, prints or presses an extra button. Opens the
  // window when no page was shown yet.
  PreviewResult finish(const std::vector<std::string>& pages);
  // Closes the window without output (the run ended without a whole report). Throws what the
  // start hook threw, if it did.
  void close();

private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

// Prints the pages where the preview's print dialog sent them (printer or PDF file, copies), as a
// job of that name; throws as report::printPages does.
void printPreviewed(const std::vector<std::string>& pages, const PreviewResult& chosen, const std::string& documentName);

}  // namespace report
