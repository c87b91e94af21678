// The common run of a report: records read in batches behind a progress window, cancel with an
// optional preview of the pages made so far, then preview or print, PDF, e-mail and export.
//
// A report procedure supplies a ReportRunHost (its records, its report and the window services);
// ReportRun carries the run.  The window layer drives it: Start, then Open when the progress
// window opens, Timer on each timer event and Cancel when Cancel (or Escape) is pressed, then
// Finish.  Run() does all of it at once for reports without a progress window.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace twkap {

// Output switches of the report running on this thread: write it to PDF, and open the PDF once
// written.  The suite globals PdfMe, EmailMe and ExportMe follow them.
struct ReportOutputSwitches {
  bool PdfMe = false;
  bool ViewPdf = false;
};
ReportOutputSwitches& OutputSwitches();

enum class ReadResult { Record, End, Error };

// What the frame asks of the report procedure and of the window services.
class ReportRunHost {
 public:
  virtual ~ReportRunHost() = default;

  // The report's own part.
  virtual std::string ProcedureName() const = 0;
  virtual std::string PrimaryFileName() const = 0;
  virtual long RecordsToProcess() = 0;   // record count (or size) of the primary file
  virtual long PrimaryRecordCount() = 0; // the primary file's total record count
  virtual bool OpenView() = 0;           // false: the view (or its filter) could not be opened
  // Reads the next accepted record; `size` receives its size for reports measured by size.
  virtual ReadResult NextRecord(long& size) = 0;
  virtual void OpenReport() = 0;         // the first record reached the report
  virtual void PrintRecord() = 0;        // prints the current record's bands
  virtual void EndReport() = 0;          // ends the last page
  virtual std::vector<std::string> Pages() = 0;  // page files printed so far
  virtual void Close() {}                // closes the view and the report's files
  virtual bool MeasuresBySize() const { return false; }
  virtual bool AsksForPreview() const { return false; }
  // With nothing to output after a preview, the note names what the limits excluded; false: the
  // report texts' own "Nothing to Preview." note.
  virtual bool ExplainsNothingByLimits() const { return true; }
  virtual bool PrintsPageOfPages() const { return false; }
  virtual int Copies() const { return 1; }
  virtual std::string DefaultPdfName() const { return ""; }  // "<data folder>/<title>.pdf"
  // The preview's caption: "Print Preview - " and the report's title (the name its PDF takes).
  std::string PreviewTitle() const;
  virtual std::vector<std::string> FooterLimits() const { return {}; }  // LIMIT1 .. LIMIT9

  // Window services.
  // A question with buttons given as a text ("&Yes|&No"): answers the button's position from 1.
  virtual int Ask(const std::string& title, const std::string& text, const std::string& buttons,
                  int defaultButton) = 0;
  virtual void Notify(const std::string& title, const std::string& text,
                      const std::string& button) = 0;
  virtual void Progress(int percent, const std::string& text) { (void)percent; (void)text; }
  // Shows the pages; the previewer's buttons may set emailMe, pdfMe, exportMe.  Answers true
  // when the user chose to print.
  virtual bool Preview(const std::vector<std::string>& pages, int zoom, bool& emailMe, bool& pdfMe,
                       bool& exportMe) = 0;
  // Prints the pages; true when they went to the printer or file (false: the print dialog was
  // cancelled, or the print failed and the user was told why).
  virtual bool Print(const std::vector<std::string>& pages, int copies) = 0;
  virtual void AssignPageOfPages(const std::vector<std::string>& pages) { (void)pages; }
  // Previewing while the report is made: a host that can show its pages as they are finished
  // answers true; the run then calls BeginPreviewAsMade before the first record (the preview opens
  // on the first page, Preview takes the whole report into the same window), asks PreviewStopped
  // after each record (the user stopped the report from the preview: the run ends as cancelled)
  // and calls EndPreviewAsMade when it ends without a whole report to preview.
  virtual bool PreviewsAsMade() const { return false; }
  virtual void BeginPreviewAsMade(int zoom) { (void)zoom; }
  virtual bool PreviewStopped() const { return false; }
  virtual void EndPreviewAsMade() {}
  // The PDF file dialog: edits the name; false when cancelled.
  virtual bool PdfFileDialog(std::string& fileName) = 0;
  // Set by the run while its preview shows: a press of the preview's PDF button asks for the file
  // (and whether to view it) at once, over the preview, as Print asks for its printer; false (the
  // user cancelled) keeps the preview open.
  std::function<bool()> askPdfWhileShown;
  // Whether the user is asked to view the PDF once it is written (a report writing its PDF to a
  // fixed name without a dialog asks nothing and never opens it).
  virtual bool AsksToViewPdf() const { return true; }
  // Whether a PDF asked for in a preview that ended without printing is first confirmed with
  // "Report Not Printed||Create PDF anyway?".
  virtual bool ConfirmsPdfWhenNotPrinted() const { return false; }
  // Writes the pages to a PDF and opens it when asked; true only when the file was written.
  virtual bool WritePdf(const std::vector<std::string>& pages, const std::string& fileName,
                        bool view) = 0;
  virtual bool Email(const std::string& pdfFile) = 0;
  virtual void Export(const std::vector<std::string>& lines) = 0;
  virtual void Warning(int number, const std::string& text) = 0;  // standard warnings 35, 36
};

class ReportRun {
 public:
  enum Result { Completed = 1, Cancelled = 2 };
  static constexpr int kBatchSize = 25;

  explicit ReportRun(ReportRunHost& host, int previewZoom = 0, bool previewWanted = true);

  // Start of the run; false when the user cancelled at the preview question.
  bool Start();
  // The progress window opened: the view is opened and the first record read.  False when the
  // run ended here (no record).
  bool Open();
  // One timer event: a batch of records.  False once the reading has ended.
  bool Timer();
  // Cancel (or Escape) pressed; false when the reading has ended.
  bool Cancel(bool escape = false);
  // The output tail and close-down; answers the run's result.
  int Finish();
  // All of it, without a progress window.
  int Run();

  bool previewing() const { return preview_; }
  bool reading() const { return reading_; }
  bool reportOpened() const { return opened_; }
  int result() const { return result_; }
  int percent() const { return percent_; }
  int batchSize() const { return batch_; }
  bool partial() const { return partial_; }
  bool pdfWritten() const { return pdfWritten_; }
  const std::string& pdfFileName() const { return pdfName_; }
  const std::vector<std::string>& exportLines() const { return exportLines_; }
  std::vector<std::string>& exportLines() { return exportLines_; }
  // The zoom the previewer is given (0 none, 8 or 16) and the zoom global after the start.
  int zoomOption() const { return zoomOption_; }
  int previewZoom() const { return zoom_; }
  bool emailMe = false, exportMe = false;

 private:
  void Advance(long size);
  void EndReading(int result);
  void NothingToPrint(bool previewing);

  ReportRunHost& host_;
  int zoom_;
  int zoomOption_ = 0;
  bool preview_;
  std::string callerProcedure_;  // named by the error handler before the run; named again after
  bool started_ = false, reading_ = false, opened_ = false, partial_ = false, escape_ = false;
  bool pdfWritten_ = false;
  bool inBatch_ = false;   // a batch is being printed (a preview shown meanwhile lets timers run)
  bool asMade_ = false;    // the preview shows the pages as they are made
  int result_ = Cancelled;
  long toProcess_ = 0, processed_ = 0;
  int batch_ = kBatchSize;
  int percent_ = 0;
  std::string pdfName_;
  std::vector<std::string> exportLines_;
};

// The reason shown when nothing was printed, by the primary file's record count.
std::string NothingToPrintReason(long records);

}  // namespace twkap
