// The report frame on the window and report layers: the progress window with its timer, the
// preview with its three buttons, printing, the PDF file dialog, PDF writing, e-mail and export.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "twkap/frame/report_run.h"

namespace report {
class LivePreview;
class Report;
struct PreviewOptions;
}  // namespace report

namespace twkap {

// The window services of a report run; a report procedure derives from it and supplies its
// records and report.
class StandardReportHost : public ReportRunHost {
 public:
  StandardReportHost();
  ~StandardReportHost() override;
  StandardReportHost(const StandardReportHost&) = delete;
  StandardReportHost& operator=(const StandardReportHost&) = delete;

  int Ask(const std::string& title, const std::string& text, const std::string& buttons,
          int defaultButton) override;
  void Notify(const std::string& title, const std::string& text, const std::string& button) override;
  bool Preview(const std::vector<std::string>& pages, int zoom, bool& emailMe, bool& pdfMe,
               bool& exportMe) override;
  bool Print(const std::vector<std::string>& pages, int copies) override;
  void AssignPageOfPages(const std::vector<std::string>& pages) override;
  void BeginPreviewAsMade(int zoom) override;
  bool PreviewStopped() const override;
  void EndPreviewAsMade() override;
  bool PdfFileDialog(std::string& fileName) override;
  bool WritePdf(const std::vector<std::string>& pages, const std::string& fileName, bool view) override;
  bool Email(const std::string& pdfFile) override;
  void Export(const std::vector<std::string>& lines) override;
  void Warning(int number, const std::string& text) override;
  void Progress(int percent, const std::string& text) override;

  // Whether the preview offers "Export This Report" (a report that writes no export lines does not).
  virtual bool OffersExport() const { return true; }
  // Whether the preview offers "Email Report (pdf)" and "Generate PDF File".
  virtual bool OffersPdf() const { return true; }
  // The captions of those two buttons (a report may name them after what it sends).
  virtual std::pair<std::string, std::string> PdfButtons() const { return {"Email Report (pdf)", "Generate PDF File"}; }
  // The name the e-mailed PDF carries for its receiver ("" = the file's own name).
  virtual std::string AttachmentName() const { return ""; }
  // Whether the report's pages are landscape (for the PDF's orientation setting).
  virtual bool Landscape() const { return false; }
  // The e-mail's message text: the user's own text and signature from the user record, or a line
  // saying what is attached when the user has none.  The user may change it before it is sent.
  virtual std::string EmailText() const;
  // The progress window's title ("" = the shared display texts' title for previewing or printing)
  // and the text it shows above the thermometer before the run says anything ("" = the shared one).
  virtual std::string ProgressTitle(bool previewing) const { (void)previewing; return ""; }
  virtual std::string ProgressFirstText() const { return ""; }

 protected:
  // Shows the report's pages in the preview as they are made, when the run previews so (a host
  // whose PreviewsAsMade answers true calls it on the report it makes). A page finished after the
  // user stopped the report from the preview throws report::PreviewStopped out of the report's
  // print; the host's PrintRecord catches it (the run then ends as cancelled).
  void PreviewAsMade(report::Report& r);

  // The export of a report that keeps its own lines: those lines, then the run's parameters.
  void ExportAfter(const std::vector<std::string>& own, const std::vector<std::string>& tail);
  // The footer's report parameters: the first nine limit lines at most.
  static std::vector<std::string> FooterLimitLines(const std::vector<std::string>& limits);

 private:
  friend int RunReport(ReportRunHost& host);
  class ProgressWindow* progress_ = nullptr;
  std::string printer_, printFile_;  // where the preview's print dialog sent the pages
  bool printFileAsked_ = false;       // the print dialog asked already whether to replace printFile_
  report::PreviewOptions previewOptions(int zoom) const;
  bool asMade_ = false;              // the run previews the pages as they are made
  int asMadeZoom_ = 100;
  std::unique_ptr<report::LivePreview> live_;
};

// The right-click menu of a print button: 1 preview, 2 straight to the default printer, 3 cancel.
inline constexpr const char* kPrintMenu =
    "[~preview.ico]&Preview the Report to Screen|[~print.ico]Print Report Directly to Default Printer|[~cross.ico]Cancel";

// Shows that menu and runs `print` for its first two choices, the second with the preview off (the
// report turns it back on).
void PrintMenu(const std::function<void()>& print);

// A file in the company's data folder (the working folder when the data path is blank).
std::string DataFolderFile(const std::string& name);

// Runs a report: progress window (batches on a timer), cancel, preview or print, PDF, e-mail,
// export.  Answers the run's result (1 completed, 2 cancelled), also left in GlobalResponse.
int RunReport(ReportRunHost& host);

}  // namespace twkap
