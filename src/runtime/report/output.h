// Output of page files: PDF, printer and picture files, all drawn by the same painter.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "report/pagefile.h"

namespace report {

// Writes the pages to a PDF file: vector text with embedded fonts, each PDF page the size of its
// page.  Throws std::runtime_error on failure (nothing is left under the name then).
struct PdfOptions {
  std::string title, author, creator;
  int resolution = 1000;  // dots per inch of the PDF's drawing grid
  // A paper for every PDF page, in points (width, height); 0 = each page keeps its own size.
  double paperWidth = 0, paperHeight = 0;
  // The user was asked already whether the file standing at the path may be replaced (the print
  // dialog asks when its file exists): the writer does not ask again.
  bool replaceAsked = false;
};
void writePdf(const std::vector<std::string>& pages, const std::string& path, const PdfOptions& opts = {});

// A web or mail address printed on a page, where it stands as painted: mils from the page's
// top-left corner.  `url` is what a link to it opens ("https://...", "http://www...", "mailto:...").
struct PageLink {
  double x = 0, y = 0, w = 0, h = 0;
  std::string url;
};
// The addresses in the page's text: words beginning "http://", "https://" or "www." and e-mail
// addresses, without the punctuation that ends a sentence.
std::vector<PageLink> findLinks(const Page& page);
// The address a word of printed text names, or blank when it names none.
std::string linkOf(const std::string& word);

struct PrintOptions {
  std::string printer;     // empty = the program's current printer (ui::printSetup), else the default
  std::string outputFile;  // when set, the print job goes to this file (PDF) instead of a printer
  int copies = 1;
  std::string documentName = "Report";  // the print job's name (the print service shows it)
  bool replaceAsked = false;  // the print dialog asked already whether an existing output file may be replaced
};

// Why a print job printed nothing: the user cancelled the print dialog it had to ask with.
struct PrintCancelled : std::runtime_error {
  PrintCancelled() : std::runtime_error("Printing was cancelled") {}
};

// Prints the pages `copies` times (by the printer when it supports copies, else page by page).
// The job goes, in this order, to the file or printer it names, to the program's current printer,
// or to the print service's default printer. When none of these is there (a computer without a
// print service or without a printer in it), or the current printer is "Print to File (PDF)", it
// asks with the print dialog, where "Print to File (PDF)" writes a PDF file; without a screen to
// ask on it fails saying so. Throws std::runtime_error naming the cause and where to mend it, or
// PrintCancelled when the dialog was cancelled; a job that throws has printed nothing.
void printPages(const std::vector<std::string>& pages, const PrintOptions& opts);

// The print dialog: the printers of the print service and "Print to File (PDF)" with its file
// name, and the copies. Starts from `target` and changes it; false when cancelled. Under the ui
// test driver it takes a "printer" answer (a printer's name, or "PDF:" followed by a file).
bool askPrintTarget(PrintOptions& target, const std::string& title = "Print");

// Whether the printer makes copies by itself.
bool printerSupportsCopies(const std::string& printer);
// The printers of the computer's print service (CUPS); empty when there is none.
std::vector<std::string> printerNames();
// The print service's default printer ("" = none).
std::string defaultPrinterName();
// The printer a print job without a printer of its own goes to ("" = the print service's default).
std::string currentPrinterName();
// The name under which the print dialog and Print Setup offer to print to a PDF file; as the
// current printer it means "ask for the file at each print".
inline constexpr const char* kPrintToFile = "Print to File (PDF)";

// Where a text or MICR record is drawn on its page, in mils: from its first character's left to its
// last one's right, and from the top of its capitals (of its characters, for MICR) to its baseline.
struct DrawnText {
  double left = 0, right = 0, top = 0, baseline = 0;
};
DrawnText drawnText(const Page& page, const Record& r);

// Renders one page to a PNG file at the given resolution.
void writePng(const std::string& pageFile, const std::string& path, int dpi = 96);

// Writes export lines (already tab-delimited) to a text file, replacing it.
void writeExport(const std::vector<std::string>& lines, const std::string& path);

// The font family that stands in for a Windows font name in the layouts.
std::string substituteFont(const std::string& family);

}  // namespace report
