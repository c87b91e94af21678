#include <gtest/gtest.h>

#include "rt/errors.h"

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>

#include "twkap/frame/report_run.h"
#include "twkap/frame/report_strings.h"
#include "twkap/shared/globals.h"

namespace twkap {
namespace {

// A report over `records` accepted records of a primary file holding `total`; one page per 10
// records.  Answers to questions come from a script.
class FakeReport : public ReportRunHost {
 public:
  FakeReport(long records, long total) : records_(records), total_(total) {}

  std::string ProcedureName() const override { return "PrintAPTest"; }
  std::string PrimaryFileName() const override { return "APVendor"; }
  long RecordsToProcess() override { return total_; }
  long PrimaryRecordCount() override { return total_; }
  bool OpenView() override { return viewOk; }
  ReadResult NextRecord(long& size) override {
    procedureWhileReading = rt::errors().GetProcedureName();
    size = 100;
    if (failAt && read_ == failAt) return ReadResult::Error;
    if (read_ >= records_) return ReadResult::End;
    ++read_;
    return ReadResult::Record;
  }
  void OpenReport() override { ++opens; }
  void PrintRecord() override {
    if (printed_++ % 10 == 0 && !blankPages) pages_.push_back("page" + std::to_string(pages_.size() + 1));
    // a preview showing the pages as made answers its window's events while a record prints: the
    // progress window's timer ticks then too
    if (tickWhilePrinting && printed_ == tickAt) {
      const long readBefore = read_;
      tickAnswer = tickWhilePrinting();
      readDuringTick = read_ - readBefore;
    }
  }
  void EndReport() override { ++ends; }
  std::vector<std::string> Pages() override { return pages_; }
  void Close() override { ++closes; }
  bool PrintsPageOfPages() const override { return pageOfPages; }
  void AssignPageOfPages(const std::vector<std::string>& pages) override { totalled = pages; }
  bool AsksForPreview() const override { return asks; }
  std::string DefaultPdfName() const override { return pdfDefault; }
  std::vector<std::string> FooterLimits() const override { return limits; }

  int Ask(const std::string& title, const std::string& text, const std::string&, int) override {
    asked.push_back(title + ": " + text);
    if (answers.empty()) return 2;
    int a = answers.front();
    answers.pop_front();
    return a;
  }
  void Notify(const std::string& title, const std::string& text, const std::string&) override {
    notices.push_back(title + ": " + text);
  }
  bool Preview(const std::vector<std::string>& pages, int zoom, bool& emailMe, bool& pdfMe,
               bool& exportMe) override {
    previewed = pages;
    previewZoom = zoom;
    emailMe = pressEmail;
    // the standard previewer asks for the PDF's file while it still shows; a cancel keeps it open
    // and the press is not taken
    if (pressPdf && asksWhileShown && askPdfWhileShown) keptOpen = !askPdfWhileShown();
    pdfMe = pressPdf && !keptOpen;
    exportMe = pressExport;
    return printFromPreview;
  }
  bool Print(const std::vector<std::string>& pages, int) override {
    printed = pages;
    return true;
  }
  bool PdfFileDialog(std::string& name) override {
    dialogs.push_back(name);
    return dialogOk;
  }
  bool WritePdf(const std::vector<std::string>& pages, const std::string& name, bool view) override {
    pdfPages = pages;
    pdfName = name;
    pdfView = view;
    if (writeOk) std::ofstream(name) << "%PDF";
    return writeOk;
  }
  bool Email(const std::string& file) override {
    mailed = file;
    mailedExisted = std::filesystem::exists(file);
    return true;
  }
  void Export(const std::vector<std::string>& lines) override { exported = lines; }
  void Warning(int number, const std::string& text) override {
    warnings.push_back(std::to_string(number) + " " + text);
  }
  bool PreviewsAsMade() const override { return asMade; }
  void BeginPreviewAsMade(int) override { ++asMadeBegun; }
  bool PreviewStopped() const override { return stopAfter && printed_ >= stopAfter; }
  void EndPreviewAsMade() override { ++asMadeEnded; }

  bool viewOk = true, asks = false, pressEmail = false, pressPdf = false, pressExport = false;
  bool printFromPreview = false, dialogOk = true, writeOk = true;
  bool pageOfPages = false, blankPages = false;
  bool asksWhileShown = false, keptOpen = false;
  std::string pdfDefault = "/data/Test Report.pdf";
  std::vector<std::string> totalled;
  long failAt = 0;
  bool asMade = false;            // the preview shows the pages as they are made
  long stopAfter = 0;             // ... and the user stops the report there after this many records
  int asMadeBegun = 0, asMadeEnded = 0;
  std::function<bool()> tickWhilePrinting;   // a timer tick taken while record `tickAt` prints
  long tickAt = 0, readDuringTick = -1;
  bool tickAnswer = false;
  std::deque<int> answers;
  std::vector<std::string> limits;
  std::vector<std::string> asked, notices, previewed, printed, pdfPages, dialogs, exported, warnings;
  std::string pdfName, mailed;
  bool pdfView = false, mailedExisted = false;
  int previewZoom = 0, opens = 0, ends = 0, closes = 0;
  std::string procedureWhileReading;

 private:
  long records_, total_, read_ = 0, printed_ = 0;
  std::vector<std::string> pages_;
};

int RunWithCancelAt(ReportRun& run, int timer) {
  if (!run.Start()) return run.result();
  if (run.Open())
    for (int t = 1; run.Timer(); ++t)
      if (t == timer && !run.Cancel()) break;
  return run.Finish();
}

TEST(ReportRun, CompletesAndPreviews) {
  FakeReport r(60, 80);
  ReportRun run(r, 2, true);
  rt::errors().SetProcedureName("BrowseAPVendor");  // the list the report was started from
  EXPECT_EQ(run.Run(), ReportRun::Completed);
  EXPECT_EQ(r.previewed.size(), 6u);
  EXPECT_EQ(r.previewZoom, 100);
  EXPECT_EQ(run.zoomOption(), 8);
  EXPECT_EQ(run.percent(), 75);
  EXPECT_TRUE(r.printed.empty());
  EXPECT_TRUE(r.notices.empty());
  EXPECT_EQ(r.ends, 1);
  EXPECT_EQ(r.closes, 1);
  run.Finish();   // an ended run outputs nothing again
  EXPECT_EQ(r.closes, 1);
  EXPECT_EQ(r.previewed.size(), 6u);
  EXPECT_EQ(r.procedureWhileReading, "PrintAPTest") << "the error handler names the report while it runs";
  EXPECT_EQ(rt::errors().GetProcedureName(), "BrowseAPVendor")
      << "and names the window it was started from again when the run ends";
  rt::errors().SetProcedureName();
  EXPECT_TRUE(r.totalled.empty()) << "a report without page-of-pages totals";
  FakeReport totals(15, 15);
  totals.pageOfPages = true;
  ReportRun withTotals(totals, 0, false);
  EXPECT_EQ(withTotals.Run(), ReportRun::Completed);
  EXPECT_EQ(totals.totalled, totals.printed) << "every page gets its page-of-pages totals before it prints";
  EXPECT_EQ(totals.printed.size(), 2u);
  FakeReport printing(15, 15);   // Print chosen in the preview: the pages previewed are printed
  printing.printFromPreview = true;
  ReportRun fromPreview(printing, 0, true);
  EXPECT_EQ(fromPreview.Run(), ReportRun::Completed);
  EXPECT_EQ(printing.printed, printing.previewed);
  EXPECT_EQ(printing.printed.size(), 2u);
}

TEST(ReportRun, NothingToPrintGivesTheReason) {
  struct Case {
    long records, total;
    bool preview;
    const char* notice;
  };
  const Case cases[] = {
      {0, 0, true, "Nothing to Print...: The primary file has no records!"},
      {0, 1, true, "Nothing to Print...: Your Limits have excluded the one record!"},
      {0, 2, true, "Nothing to Print...: Your Limits have excluded both records!"},
      {0, 7, true, "Nothing to Print...: Your Limits have excluded all 7 records!"},
      {0, 7, false, "NOTE...: Nothing to Print."},
  };
  for (const auto& c : cases) {
    FakeReport r(c.records, c.total);
    r.pressPdf = true;
    ReportRun run(r, 0, c.preview);
    EXPECT_EQ(run.Run(), ReportRun::Cancelled);
    ASSERT_EQ(r.notices.size(), 1u);
    EXPECT_EQ(r.notices[0], c.notice);
    EXPECT_EQ(r.opens, 0);
    EXPECT_EQ(r.ends, 0) << "a report never opened is not ended";
    EXPECT_TRUE(r.previewed.empty() && r.printed.empty() && r.pdfPages.empty());
  }
  // records read, but the report made no page of them
  FakeReport blank(3, 3);
  blank.blankPages = true;
  ReportRun run(blank, 0, false);
  run.Run();
  EXPECT_EQ(blank.opens, 1);
  EXPECT_EQ(blank.notices, std::vector<std::string>{"NOTE...: Nothing to Print."});
  EXPECT_TRUE(blank.printed.empty());
}

// The previewer's zoom setting: its zoom option and the zoom the pages open at.
TEST(ReportRun, TheZoomSettingGivesThePreviewersOption) {
  struct Case {
    int setting, option, opensAt;
  } cases[] = {{0, 0, 100}, {1, 16, 100}, {2, 8, 100}, {3, 8, 3}, {150, 8, 150}};
  for (const Case& c : cases) {
    FakeReport r(5, 5);
    ReportRun run(r, c.setting, true);
    EXPECT_EQ(run.Run(), ReportRun::Completed);
    EXPECT_EQ(run.zoomOption(), c.option) << c.setting;
    EXPECT_EQ(r.previewZoom, c.opensAt) << c.setting;
  }
}

TEST(ReportRun, CancelPaths) {
  {  // No: the report goes on and completes.
    FakeReport r(100, 100);
    r.answers = {2};
    ReportRun run(r, 0, true);
    EXPECT_EQ(RunWithCancelAt(run, 1), ReportRun::Completed);
    EXPECT_EQ(r.previewed.size(), 10u);
  }
  {  // Yes, then Ignore: one record per timer event, completes normally.
    FakeReport r(100, 100);
    r.answers = {1, 3};
    ReportRun run(r, 0, true);
    EXPECT_EQ(RunWithCancelAt(run, 1), ReportRun::Completed);
    EXPECT_EQ(run.batchSize(), 1);
    EXPECT_EQ(r.previewed.size(), 10u);
    EXPECT_EQ(r.asked[1], "Question: Report Cancellation Requested!||Preview Report generated so far?");
  }
  {  // Yes, Yes: the pages made so far are previewed.
    FakeReport r(100, 100);
    r.answers = {1, 1};
    ReportRun run(r, 0, true);
    EXPECT_EQ(RunWithCancelAt(run, 1), ReportRun::Completed);
    EXPECT_TRUE(run.partial());
    EXPECT_EQ(r.previewed.size(), 3u);
  }
  {  // Yes, No: cancelled, nothing shown or printed.
    FakeReport r(100, 100);
    r.answers = {1, 2};
    r.pressPdf = true;
    ReportRun run(r, 0, true);
    EXPECT_EQ(RunWithCancelAt(run, 1), ReportRun::Cancelled);
    EXPECT_TRUE(r.previewed.empty());
    EXPECT_TRUE(r.notices.empty());
    EXPECT_TRUE(r.pdfPages.empty());
  }
  {  // Yes before any page was made: cancelled, without the question about the pages so far.
    FakeReport r(100, 100);
    r.answers = {1, 1};
    ReportRun run(r, 0, true);
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.Open());
    EXPECT_FALSE(run.Cancel());
    EXPECT_EQ(run.Finish(), ReportRun::Cancelled);
    EXPECT_EQ(r.asked.size(), 1u);
    EXPECT_TRUE(r.previewed.empty());
  }
  {  // Cancel pressed once the reading has ended: nothing is asked, the report is output.
    FakeReport r(5, 5);
    r.answers = {1, 2};
    ReportRun run(r, 0, true);
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.Open());
    while (run.Timer()) {
    }
    EXPECT_FALSE(run.Cancel());
    EXPECT_TRUE(r.asked.empty());
    EXPECT_EQ(run.Finish(), ReportRun::Completed);
    EXPECT_EQ(r.previewed.size(), 1u);
  }
  {  // Stopped from the preview that shows the pages as made: cancelled, nothing output or asked,
     // and the preview the run opened is closed once.
    FakeReport r(100, 100);
    r.asMade = true;
    r.stopAfter = 25;
    r.pressPdf = true;
    ReportRun run(r, 0, true);
    EXPECT_EQ(run.Run(), ReportRun::Cancelled);
    EXPECT_EQ(r.asMadeBegun, 1);
    EXPECT_EQ(r.asMadeEnded, 1);
    EXPECT_TRUE(r.previewed.empty() && r.printed.empty() && r.pdfPages.empty());
    EXPECT_TRUE(r.asked.empty());
    EXPECT_TRUE(r.notices.empty());
  }
  {  // The same preview, the whole report made: it takes the pages, and is not closed by the run.
    FakeReport r(30, 30);
    r.asMade = true;
    ReportRun run(r, 0, true);
    EXPECT_EQ(run.Run(), ReportRun::Completed);
    EXPECT_EQ(r.asMadeBegun, 1);
    EXPECT_EQ(r.asMadeEnded, 0);
    EXPECT_EQ(r.previewed.size(), 3u);
  }
  {  // A report that makes no page in that preview: the preview closes, the reason is given.
    FakeReport r(3, 3);
    r.asMade = true;
    r.blankPages = true;
    ReportRun run(r, 0, true);
    run.Run();
    EXPECT_EQ(r.asMadeEnded, 1);
    EXPECT_EQ(r.notices.size(), 1u);
    FakeReport printing(3, 3);   // printed directly: no such preview is opened or closed
    printing.asMade = true;
    printing.blankPages = true;
    ReportRun direct(printing, 0, false);
    direct.Run();
    EXPECT_EQ(printing.asMadeBegun, 0);
    EXPECT_EQ(printing.asMadeEnded, 0);
  }
  {  // A timer tick taken while a record prints waits for the batch: nothing is read in it.
    FakeReport r(40, 40);
    r.asMade = true;
    ReportRun run(r, 0, true);
    r.tickAt = 5;
    r.tickWhilePrinting = [&run] { return run.Timer(); };
    EXPECT_EQ(run.Run(), ReportRun::Completed);
    EXPECT_TRUE(r.tickAnswer) << "the reading goes on";
    EXPECT_EQ(r.readDuringTick, 0);
    EXPECT_EQ(r.previewed.size(), 4u);
  }
  {  // A tick once the reading has ended reads and prints nothing more.
    FakeReport r(10, 10);   // a record more would begin a second page
    ReportRun run(r, 0, true);
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.Open());
    while (run.Timer()) {
    }
    EXPECT_FALSE(run.Timer());
    EXPECT_EQ(run.Finish(), ReportRun::Completed);
    EXPECT_EQ(r.previewed.size(), 1u);
  }
  {  // Printing directly: a confirmed cancel prints nothing.
    FakeReport r(100, 100);
    r.answers = {1};
    ReportRun run(r, 0, false);
    EXPECT_EQ(RunWithCancelAt(run, 1), ReportRun::Cancelled);
    EXPECT_TRUE(r.printed.empty());
  }
}

TEST(ReportRun, StartClearsTheCallersRequestAndAnswer) {
  FakeReport r(10, 10);
  ReportRun run(r, 0, true);
  GlobalRequest = 2;   // left by the list the report was started from
  GlobalResponse = 1;
  ASSERT_TRUE(run.Start());
  EXPECT_EQ(GlobalRequest, 0);
  EXPECT_EQ(GlobalResponse, 0);
  run.Open();
  while (run.Timer()) {}
  run.Finish();
}

TEST(ReportRun, AskedPreviewCancelledAtStartEndsAtOnce) {
  FakeReport r(10, 10);
  r.asks = true;
  r.answers = {3};
  ReportRun run(r, 0, false);
  EXPECT_EQ(run.Run(), ReportRun::Cancelled);
  EXPECT_EQ(r.opens, 0);
  EXPECT_EQ(r.closes, 1);
  EXPECT_EQ(r.asked[0], "Preview: Do you wish to PREVIEW this Report?");
  // a run that never started has nothing to output or close again
  EXPECT_EQ(run.Finish(), ReportRun::Cancelled);
  EXPECT_EQ(r.closes, 1);
  EXPECT_TRUE(r.notices.empty());
}

TEST(ReportRun, ReadErrorsWarnAndOutputWhatWasMade) {
  FakeReport r(100, 100);
  r.viewOk = false;
  r.failAt = 30;
  ReportRun run(r, 0, false);
  EXPECT_EQ(run.Run(), ReportRun::Completed);
  EXPECT_EQ(r.warnings, (std::vector<std::string>{"36 ", "35 APVendor"}));
  EXPECT_EQ(r.printed.size(), 3u);
}

TEST(ReportRun, PdfFromPreviewAsksToView) {
  FakeReport r(20, 20);
  r.pressPdf = true;
  r.answers = {1};  // View PDF? Yes
  ReportRun run(r, 0, true);
  EXPECT_EQ(run.Run(), ReportRun::Completed);
  EXPECT_EQ(r.dialogs, (std::vector<std::string>{"/data/Test Report.pdf"}));
  EXPECT_TRUE(r.pdfView);
  EXPECT_TRUE(OutputSwitches().PdfMe);
  EXPECT_EQ(r.pdfPages.size(), 2u);
  std::filesystem::remove(r.pdfName);
  FakeReport noView(20, 20);   // View PDF? answered No: written, not opened
  noView.pressPdf = true;
  noView.answers = {2};
  ReportRun run1(noView, 0, true);
  EXPECT_EQ(run1.Run(), ReportRun::Completed);
  EXPECT_EQ(noView.asked.size(), 1u);
  EXPECT_FALSE(noView.pdfView);
  EXPECT_EQ(noView.pdfPages.size(), 2u);
  std::filesystem::remove(noView.pdfName);
  for (int view : {1, 2}) {   // asked while the preview shows: file, then View PDF?, once each
    FakeReport shown(20, 20);
    shown.pressPdf = true;
    shown.asksWhileShown = true;
    shown.answers = {view};
    ReportRun run2(shown, 0, true);
    EXPECT_EQ(run2.Run(), ReportRun::Completed);
    EXPECT_FALSE(shown.keptOpen);
    EXPECT_EQ(shown.dialogs.size(), 1u);
    EXPECT_EQ(shown.asked.size(), 1u);
    EXPECT_EQ(shown.pdfView, view == 1) << view;
    EXPECT_EQ(shown.pdfPages.size(), 2u);
    std::filesystem::remove(shown.pdfName);
  }
}

TEST(ReportRun, CancelledPdfDialogWritesNothing) {
  FakeReport r(20, 20);
  r.pressPdf = true;
  r.dialogOk = false;
  ReportRun run(r, 0, true);
  run.Run();
  EXPECT_FALSE(OutputSwitches().PdfMe);
  EXPECT_TRUE(r.pdfPages.empty());
  EXPECT_TRUE(r.asked.empty());
  FakeReport shown(20, 20);   // cancelled while the preview shows: the preview stays, nothing written
  shown.pressPdf = true;
  shown.asksWhileShown = true;
  shown.dialogOk = false;
  ReportRun run2(shown, 0, true);
  run2.Run();
  EXPECT_TRUE(shown.keptOpen);
  EXPECT_EQ(shown.dialogs.size(), 1u);
  EXPECT_TRUE(shown.asked.empty());
  EXPECT_TRUE(shown.pdfPages.empty());
  EXPECT_FALSE(OutputSwitches().PdfMe);
}

TEST(ReportRun, EmailWritesPrivatePdfMailsAndRemovesIt) {
  FakeReport r(20, 20);
  r.pressEmail = true;
  ReportRun run(r, 0, true);
  run.Run();
  EXPECT_TRUE(r.dialogs.empty());
  EXPECT_FALSE(r.pdfView);
  EXPECT_EQ(std::filesystem::path(r.mailed).filename(), "Test Report.pdf");
  EXPECT_EQ(std::filesystem::path(r.mailed).parent_path(), PrivateTempFolder());
  EXPECT_TRUE(r.mailedExisted);
  EXPECT_FALSE(std::filesystem::exists(r.mailed));
  FakeReport unnamed(20, 20);   // a report without a default PDF name mails one named after it
  unnamed.pressEmail = true;
  unnamed.pdfDefault = "";
  ReportRun run2(unnamed, 0, true);
  run2.Run();
  EXPECT_EQ(std::filesystem::path(unnamed.mailed).filename(), "PrintAPTest.pdf");
  EXPECT_EQ(std::filesystem::path(unnamed.mailed).parent_path(), PrivateTempFolder());
  EXPECT_TRUE(unnamed.mailedExisted);
}

TEST(ReportRun, UnwrittenPdfIsNeitherMailedNorCounted) {
  FakeReport r(20, 20);
  r.pressEmail = true;
  r.writeOk = false;
  ReportRun run(r, 0, true);
  run.Run();
  EXPECT_FALSE(run.pdfWritten());
  EXPECT_TRUE(r.mailed.empty());
}

TEST(ReportRun, ExportAddsParameters) {
  FakeReport r(5, 5);
  r.pressExport = true;
  r.limits = {"Vendors: All  ", "", "Jobs: 100"};
  ReportRun run(r, 0, true);
  run.exportLines() = {"Company", "Title", ""};
  run.Run();
  EXPECT_EQ(r.exported, (std::vector<std::string>{"Company", "Title", "", "", "Report Parameters:",
                                                  "Vendors: All", "Jobs: 100"}));
  FakeReport blank(5, 5);
  blank.pressExport = true;
  ReportRun run2(blank, 0, true);
  run2.Run();
  EXPECT_EQ(blank.exported, (std::vector<std::string>{"", "Report Parameters:"}));
}

}  // namespace
}  // namespace twkap
