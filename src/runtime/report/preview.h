// The print preview: a window showing the pages with zoom, page navigation, printing with a choice
// of printer and copies, and extra buttons whose presses are answered to the caller.
#pragma once

#include <functional>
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
};

struct PreviewResult {
  bool print = false;          // the user chose to print the pages
  std::vector<bool> pressed;   // one flag per extra button; a press also closes the preview
  int copies = 1;              // the copies chosen for printing
  std::string printer;         // the printer chosen (empty = the current or default printer)
  std::string outputFile;      // the PDF file chosen instead of a printer ("Print to File (PDF)")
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
};

// Called once each preview window is shown (tests drive the window from here).
using PreviewHook = std::function<void(PreviewControl&)>;
void setPreviewHook(PreviewHook hook);

// Shows the pages until the user closes the window, prints or presses an extra button.
PreviewResult preview(const std::vector<std::string>& pages, const PreviewOptions& opts);

// Prints the pages where the preview's print dialog sent them (printer or PDF file, copies), as a
// job of that name; throws as report::printPages does.
void printPreviewed(const std::vector<std::string>& pages, const PreviewResult& chosen, const std::string& documentName);

}  // namespace report
