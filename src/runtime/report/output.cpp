/*
 * Sends page files to a PDF, a printer or a PNG picture, and writes export lines to a text file. A
 * print job is first settled on one target, a file or a printer, from its own options, the current
 * printer, the default printer or the dialog; a file target then goes through the PDF writer.
 * Pages are read one at a time and drawn by the same painter, scaled by the dots per mil of the
 * device. File output is made in a staging file or through the writer object and committed as the
 * last step, so an error thrown earlier skips the commit. Functions that use Qt's printing or
 * painting create the application object first.
 */
#include "report/output.h"

#include "report/app.h"
#include "report/painter.h"
#include "rt/file_write.h"
#include "rt/tempfiles.h"
#ifdef TWK_REPORT_UI_DRIVER
#include "ui/driver.h"
#include "ui/services.h"
#endif

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPrintDialog>
#include <QStandardPaths>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace report {

// Qt picks its platform when the QApplication is constructed, so the variable must be set before
// that. The offscreen platform is chosen only when neither a display nor a platform is named in
// the environment; without it, Qt would fail to start on a machine with no screen.
void ensureApplication() {
  if (QCoreApplication::instance()) return;
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Static because QApplication keeps a reference to argc and uses argv for as long as it lives.
  static int argc = 1;
  static char name[] = "twk";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);  // lives as long as the process
}

// Page sizes are in mils. QPageSize is given upright and the orientation apart, so a page of 11000
// by 8500 becomes 8.5 by 11 inches with Landscape; a square page counts as portrait. The fuzzy
// match lets a size that is off by a little still be taken as the standard paper.
QPageLayout pageLayoutOf(const Page& page) {
  double w = page.width / 1000.0, h = page.height / 1000.0;
  bool landscape = w > h;
  QPageSize size(QSizeF(landscape ? h : w, landscape ? w : h), QPageSize::Inch, QString(), QPageSize::FuzzyMatch);
  return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

namespace {
// The file a report writes, through the program's one file-writing routine (its refusals become the
// report's own errors).
rt::FileWrite openTarget(const std::string& path, unsigned flags) {
  // Callers promise std::runtime_error for every failure, so a refusal is passed on under that
  // type with its message kept.
  try {
    return rt::FileWrite(path, flags);
  } catch (const rt::WriteRefused& e) {
    throw std::runtime_error(e.what());
  }
}
const std::string& staging(rt::FileWrite& file) {
  try {
    return file.staging();
  } catch (const rt::WriteRefused& e) {
    throw std::runtime_error(e.what());
  }
}
void commitTarget(rt::FileWrite& file) {
  try {
    file.commit();
  } catch (const rt::WriteRefused& e) {
    throw std::runtime_error(e.what());
  }
}
}  // namespace

// Checks its arguments before it opens the target, draws into the staging file, and commits only
// when that file has content.
void writePdf(const std::vector<std::string>& pages, const std::string& path, const PdfOptions& opts) {
  if (pages.empty()) throw std::runtime_error("There are no pages to write");
  if (path.empty()) throw std::runtime_error("No PDF file name was given");
  ensureApplication();
  // Every PDF is made owner-only: a report cannot tell whether its pages carry bank numbers, tax ids
  // or checks with their MICR line.
  rt::FileWrite file = openTarget(path, rt::kOwnerOnly | (opts.replaceAsked ? rt::kReplaceAsked : 0u));
  const std::string tmp = staging(file);
  {
    QPdfWriter writer(QString::fromStdString(tmp));
    writer.setResolution(opts.resolution);
    writer.setTitle(QString::fromStdString(opts.title));
    writer.setCreator(QString::fromStdString(opts.creator));
    writer.setPdfVersion(QPagedPaintDevice::PdfVersion_1_6);
    QPainter painter;
    PagePainter pp;
    // At the default resolution of 1000 one mil is exactly one dot.
    const double dotsPerMil = opts.resolution / 1000.0;
    for (size_t i = 0; i < pages.size(); ++i) {
      Page page = readPage(pages[i]);
      // Both sides must be set for the paper to apply. Points become mils, rounded: 612 by 792
      // gives 8500 by 11000. Only the sheet changes; the page is still painted at its own scale.
      if (opts.paperWidth > 0 && opts.paperHeight > 0) {
        Page paper;
        paper.width = int(opts.paperWidth * 1000 / 72 + 0.5);
        paper.height = int(opts.paperHeight * 1000 / 72 + 0.5);
        writer.setPageLayout(pageLayoutOf(paper));
      } else {
        writer.setPageLayout(pageLayoutOf(page));
      }
      // The layout has to be set before begin() for the first page and before newPage() for later
      // ones, because it takes effect on the page that is started next.
      if (i == 0) {
        if (!painter.begin(&writer)) throw std::runtime_error("Cannot write " + path);
      } else {
        writer.newPage();
      }
      pp.paint(painter, page, dotsPerMil);
    }
    painter.end();
  }
  std::error_code ec;
  // file_size reports a missing file through ec and not by a size of 0, so both are tested.
  if (std::filesystem::file_size(tmp, ec) == 0 || ec) throw std::runtime_error("Cannot write " + path);
  commitTarget(file);
}

// Without the ui layer compiled in there is no current printer, and callers fall back to the
// default one.
std::string currentPrinterName() {
#ifdef TWK_REPORT_UI_DRIVER
  return ui::currentPrinter();
#else
  return {};
#endif
}

bool printerSupportsCopies(const std::string& name) {
  ensureApplication();
  QPrinter printer(QPrinter::HighResolution);
  const std::string chosen = name.empty() ? currentPrinterName() : name;
  // kPrintToFile is a menu entry and not a printer of the print service, so it is not passed on as
  // a name; the answer is then that of the printer QPrinter starts with.
  if (!chosen.empty() && chosen != kPrintToFile) printer.setPrinterName(QString::fromStdString(chosen));
  return printer.supportsMultipleCopies();
}

std::vector<std::string> printerNames() {
  ensureApplication();
  std::vector<std::string> out;
  for (const QString& n : QPrinterInfo::availablePrinterNames()) out.push_back(n.toStdString());
  return out;
}

std::string defaultPrinterName() {
  ensureApplication();
  return QPrinterInfo::defaultPrinterName().toStdString();
}

namespace {

// Whether a print dialog can be shown: a screen, or the ui test driver to answer it.
bool canAskForPrinter() {
#ifdef TWK_REPORT_UI_DRIVER
  if (ui::Driver::current()) return true;
#endif
  // These two platforms show no windows, so a dialog there could never be answered. The name is
  // known only once the application exists, so ensureApplication() must have run.
  const QString platform = QGuiApplication::platformName();
  return platform != "offscreen" && platform != "minimal";
}

// A PDF file the print dialog proposes: the job's name in the user's documents folder.
std::string proposedPdfFile(const std::string& documentName) {
  // Falls back to the home folder when the documents folder is unknown or does not exist.
  std::string folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
  std::error_code ec;
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) folder = QDir::homePath().toStdString();
  std::string name = documentName.empty() ? "Report" : documentName;
  // Keeps a job name from being read as a path: "Checks 3/4" becomes "Checks 3-4.pdf".
  for (char& c : name)
    if (c == '/' || c == '\\' || c == ':') c = '-';
  return folder + "/" + name + ".pdf";
}

// Here and in unavailable(), the cause stands before the bar and the remedy after it.
const char* const kNoPrinter =
    "No printer is set up on this computer: its print service (CUPS) lists none.|Print to a PDF file "
    "through the print dialog (\"Print to File (PDF)\"), or add a printer in the system's printer settings "
    "and choose it in Print Setup.";

std::string unavailable(const std::string& name) {
  return "The printer " + name + " is not available: this computer's print service (CUPS) does not list it.|"
         "Choose another printer in Print Setup, or name the company's check printer again in the company's "
         "settings.";
}

// Writes the pages, `copies` times over, into the PDF file of a print job.
void printToFile(const std::vector<std::string>& pages, const PrintOptions& job) {
  // The whole set is repeated, so two copies of pages 1 and 2 come out as 1, 2, 1, 2; a count
  // below 1 gives one copy.
  std::vector<std::string> all;
  for (int c = 0; c < std::max(1, job.copies); ++c) all.insert(all.end(), pages.begin(), pages.end());
  PdfOptions o;
  o.title = job.documentName;
  // Passed on so that a user who agreed in the dialog to replace the file is not asked again.
  o.replaceAsked = job.replaceAsked;
  writePdf(all, job.outputFile, o);
}

}  // namespace

// On success one of outputFile and printer is set and the other cleared, which printPages() relies
// on to choose its path.
bool askPrintTarget(PrintOptions& target, const std::string& title) {
#ifdef TWK_REPORT_UI_DRIVER
  if (ui::Driver* d = ui::Driver::current()) {
    ui::Driver::Answer a;
    // shown with the name of the PDF file the dialog proposes
    const std::string proposed = std::filesystem::path(!target.outputFile.empty() ? target.outputFile
                                                                                  : proposedPdfFile(target.documentName))
                                     .filename()
                                     .string();
    if (!d->take("printer", a, title + "|" + proposed) || a.text.empty()) return false;
    // "PDF:" must stand at the very start; "PDF:/tmp/a.pdf" gives the file "/tmp/a.pdf", and any
    // other text is taken as a printer's name.
    if (a.text.rfind("PDF:", 0) == 0) {
      target.outputFile = a.text.substr(4);
      target.printer.clear();
    } else {
      target.printer = a.text;
      target.outputFile.clear();
    }
    if (a.number > 0) target.copies = a.number;
    // A bare "PDF:" names neither a file nor a printer and counts as cancelled.
    return !target.outputFile.empty() || !target.printer.empty();
  }
#endif
  ensureApplication();
  QPrinter printer(QPrinter::HighResolution);
  const std::string start = !target.printer.empty() ? target.printer : currentPrinterName();
  // The dialog opens on the PDF choice when a file is already named, when printing to a file is
  // the current printer, or when the print service offers nothing at all.
  const bool toFile = !target.outputFile.empty() || start == kPrintToFile ||
                      (start.empty() && defaultPrinterName().empty() && printerNames().empty());
  if (toFile) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(!target.outputFile.empty() ? target.outputFile
                                                                                : proposedPdfFile(target.documentName)));
  } else if (!start.empty()) {
    printer.setPrinterName(QString::fromStdString(start));
  }
  printer.setCopyCount(std::max(1, target.copies));
  QPrintDialog dialog(&printer, QApplication::activeWindow());
  dialog.setWindowTitle(QString::fromStdString(title));
  // Returns before target is touched, so a cancelled dialog leaves the caller's choices as they
  // were.
  if (dialog.exec() != QDialog::Accepted) return false;
  // An output file name on the printer means that the user chose to print to a file.
  if (!printer.outputFileName().isEmpty()) {
    target.outputFile = printer.outputFileName().toStdString();
    target.printer.clear();
    // the dialog itself asks "... already exists. Do you want to overwrite it?" before it closes
    target.replaceAsked = true;
  } else {
    target.printer = printer.printerName().toStdString();
    target.outputFile.clear();
  }
  target.copies = std::max(1, printer.copyCount());
  return true;
}

// Does nothing for an empty list, unlike writePdf(), which throws. A file named in the options
// wins over a printer named there.
void printPages(const std::vector<std::string>& pages, const PrintOptions& opts) {
  if (pages.empty()) return;
  ensureApplication();
  PrintOptions job = opts;
  if (job.outputFile.empty()) {
    // No printer of its own: the program's current printer (chosen in "Print Setup"), else the
    // print service's default; with neither, or when the current printer is "print to a file",
    // the print dialog asks.
    if (job.printer.empty()) job.printer = currentPrinterName();
    if (job.printer.empty()) job.printer = defaultPrinterName();
    if (job.printer.empty() || job.printer == kPrintToFile) {
      // Noted before the name is cleared, because it decides which of the two errors is thrown.
      const bool toFile = job.printer == kPrintToFile;
      job.printer.clear();
      if (!canAskForPrinter()) {
        if (toFile) throw std::runtime_error("Print Setup chose to print to a PDF file, and there is no screen to ask for its name.");
        throw std::runtime_error(kNoPrinter);
      }
      if (!askPrintTarget(job, job.documentName)) throw PrintCancelled();
    }
  }
  if (!job.outputFile.empty()) return printToFile(pages, job);

  QPrinter printer(QPrinter::HighResolution);
  // setPrinterName does not take a name it cannot find, so without this test the job could go to
  // the printer QPrinter started with.
  if (QPrinterInfo::printerInfo(QString::fromStdString(job.printer)).isNull()) throw std::runtime_error(unavailable(job.printer));
  printer.setPrinterName(QString::fromStdString(job.printer));
  if (!printer.isValid()) throw std::runtime_error(unavailable(job.printer));
  printer.setDocName(QString::fromStdString(job.documentName));
  // Puts the origin at the paper's corner instead of the printable area's, as page coordinates are
  // measured from there.
  printer.setFullPage(true);
  // For three copies, a printer that makes copies itself gets a count of 3 and one pass; for
  // others the whole set is sent three times.
  int copies = std::max(1, job.copies), passes = copies;
  if (copies > 1 && printer.supportsMultipleCopies()) {
    printer.setCopyCount(copies);
    passes = 1;
  }
  QPainter painter;
  PagePainter pp;
  // Kept across the passes, so that all copies form one print job: begin() runs once and a later
  // pass starts with newPage().
  bool first = true;
  for (int pass = 0; pass < passes; ++pass)
    for (const auto& file : pages) {
      Page page = readPage(file);
      printer.setPageLayout(pageLayoutOf(page));
      if (first) {
        if (!painter.begin(&printer))
          throw std::runtime_error("The printer " + job.printer + " could not start the print job: the print service (CUPS) refused it.");
        first = false;
      } else if (!printer.newPage()) {
        painter.end();
        throw std::runtime_error("The printer " + job.printer + " refused a new page.");
      }
      // At 600 dots per inch this is 0.6 dots per mil.
      pp.paint(painter, page, printer.resolution() / 1000.0);
    }
  if (!painter.end()) throw std::runtime_error("The print job to " + job.printer + " could not be finished.");
}

// The picture's size is rounded to whole pixels: a page of 8500 by 11000 mils at 96 dpi becomes
// 816 by 1056.
void writePng(const std::string& pageFile, const std::string& path, int dpi) {
  ensureApplication();
  Page page = readPage(pageFile);
  QImage img(int(page.width * dpi / 1000.0 + 0.5), int(page.height * dpi / 1000.0 + 0.5), QImage::Format_RGB32);
  img.setDotsPerMeterX(int(dpi / 0.0254));
  img.setDotsPerMeterY(int(dpi / 0.0254));
  // A new QImage has undefined pixels, so the paper must be filled before anything is drawn.
  img.fill(Qt::white);
  {
    QPainter p(&img);
    PagePainter().paint(p, page, dpi / 1000.0);
  }
  rt::FileWrite file = openTarget(path, rt::kSharedFile);
  // The format is named outright, because otherwise Qt would guess it from the ending of the
  // staging file's name.
  if (!img.save(QString::fromStdString(staging(file)), "PNG")) throw std::runtime_error("Cannot write " + path);
  commitTarget(file);
}

void writeExport(const std::vector<std::string>& lines, const std::string& path) {
  if (path.empty()) throw std::runtime_error("No export file name was given");
  rt::FileWrite file = openTarget(path, rt::kSharedFile);
  std::string text;
  // Every line, the last one included, ends in CR and LF.
  for (const auto& l : lines) text += l + "\r\n";
  try {
    file.write(text);
  } catch (const rt::WriteRefused& e) {
    throw std::runtime_error(e.what());
  }
  commitTarget(file);
}

}  // namespace report
