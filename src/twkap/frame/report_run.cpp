#include "twkap/frame/report_run.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "rt/errors.h"
#include "twkap/frame/report_strings.h"
#include "twkap/shared/globals.h"

namespace twkap {

std::string ReportRunHost::PreviewTitle() const {
  std::string title = std::filesystem::path(DefaultPdfName()).stem().string();
  return title.empty() ? std::string("Print Preview") : "Print Preview - " + title;
}

ReportOutputSwitches& OutputSwitches() {
  // Per thread: two reports on two threads do not share their output switches.
  static thread_local ReportOutputSwitches s;
  return s;
}

std::string NothingToPrintReason(long records) {
  if (records <= 0) return "The primary file has no records!";
  if (records == 1) return "Your Limits have excluded the one record!";
  if (records == 2) return "Your Limits have excluded both records!";
  return "Your Limits have excluded all " + std::to_string(records) + " records!";
}

ReportRun::ReportRun(ReportRunHost& host, int previewZoom, bool previewWanted)
    : host_(host), zoom_(previewZoom), preview_(previewWanted) {}

bool ReportRun::Start() {
  // The error handler names this report in its messages until the run ends.
  callerProcedure_ = rt::errors().GetProcedureName();
  rt::errors().SetProcedureName(host_.ProcedureName());
  ReportDisplayStrings("CPCSRPTS.INI", "", "Preview", "Do you wish to PREVIEW this Report?");
  const auto& ds = DisplayStrings();
  if (zoom_ == 1) {
    zoomOption_ = 16;
  } else if (zoom_ == 2) {
    zoom_ = 100;
    zoomOption_ = 8;
  } else if (zoom_ != 0) {
    zoomOption_ = 8;
  }
  if (host_.AsksForPreview()) {
    const int a = host_.Ask(ds.AskPrvwDialogTitle, ds.AskPrvwDialogText, ds.ButtonYesNoCancel, 1);
    if (a == 3 || a == 0) {
      result_ = Cancelled;
      host_.Close();
      rt::errors().SetProcedureName(callerProcedure_);
      return false;
    }
    preview_ = a == 1;
  }
  // A request or answer left by the window that started the report is not the report's own.
  GlobalRequest = 0;
  GlobalResponse = 0;
  result_ = Cancelled;
  toProcess_ = host_.RecordsToProcess();
  processed_ = 0;
  batch_ = kBatchSize;
  percent_ = 0;
  pdfName_ = host_.DefaultPdfName();
  emailMe = exportMe = false;
  OutputSwitches().PdfMe = false;
  PdfMe = EmailMe = ExportMe = 0;
  if (!pdfName_.empty()) PDFFileName = pdfName_;
  asMade_ = preview_ && host_.PreviewsAsMade();
  if (asMade_) host_.BeginPreviewAsMade(zoom_ >= 2 ? zoom_ : 100);
  started_ = true;
  host_.Progress(0, "  0" + ds.ProgWinPctText);
  return true;
}

void ReportRun::Advance(long size) {
  processed_ += host_.MeasuresBySize() ? size : 1;
  if (percent_ >= 100) return;
  // A count that is 0 or stale (records added meanwhile) never divides by zero or passes 100.
  const int pct = toProcess_ > 0 ? int(std::min<long long>(100, processed_ * 100LL / toProcess_)) : 100;
  if (pct != percent_) {
    percent_ = pct;
    char buf[8];
    std::snprintf(buf, sizeof buf, "%3d", percent_);
    host_.Progress(percent_, buf + DisplayStrings().ProgWinPctText);
  }
}

bool ReportRun::Open() {
  if (!started_) return false;
  if (!host_.OpenView()) host_.Warning(36, "");
  long size = 0;
  const ReadResult r = host_.NextRecord(size);
  if (r != ReadResult::Record) {
    if (r == ReadResult::Error) host_.Warning(35, host_.PrimaryFileName());
    reading_ = false;
    return false;
  }
  Advance(size);
  host_.OpenReport();
  opened_ = true;
  reading_ = true;
  return true;
}

void ReportRun::EndReading(int result) {
  result_ = result;
  reading_ = false;
}

bool ReportRun::Timer() {
  if (!reading_) return false;
  // A preview showing the pages as they are made answers its window's events while a record
  // prints, the progress window's timer among them: that tick waits for the batch to end.
  if (inBatch_) return true;
  inBatch_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{inBatch_};
  for (int i = 0; i < batch_; ++i) {
    host_.PrintRecord();
    if (asMade_ && host_.PreviewStopped()) {
      // stopped from the preview: nothing is output, and the user needs no message
      EndReading(Cancelled);
      escape_ = true;
      return false;
    }
    long size = 0;
    const ReadResult r = host_.NextRecord(size);
    if (r == ReadResult::Record) {
      Advance(size);
      continue;
    }
    if (r == ReadResult::Error) host_.Warning(35, host_.PrimaryFileName());
    // A read failure ends the reading; the pages made so far are output.
    EndReading(Completed);
    return false;
  }
  return true;
}

bool ReportRun::Cancel(bool escape) {
  if (!reading_) return false;
  const auto& ds = DisplayStrings();
  if (host_.Ask(ds.CancelAreYouSureTitle, ds.CancelAreYouSureText, ds.ButtonYesNo, 2) != 1)
    return true;  // No: go on
  batch_ = 1;
  if (preview_ && !host_.Pages().empty()) {
    const int a = host_.Ask(ds.CancelPrvwPartialTitle, ds.CancelPrvwPartialText,
                            ds.ButtonYesNoIgnore, 2);
    if (a == 3) return true;  // Ignore: one record per timer event from now on
    if (a == 1) {
      partial_ = true;
      EndReading(Completed);
    } else {
      EndReading(Cancelled);
    }
  } else {
    EndReading(Cancelled);
  }
  escape_ = escape;
  return false;
}

void ReportRun::NothingToPrint(bool previewing) {
  auto& ds = DisplayStrings();
  if (previewing && !host_.ExplainsNothingByLimits()) {
    host_.Notify(ds.NothingToPrvwTitle, ds.NothingToPrvwText, ds.ButtonOk);
  } else if (previewing) {
    ds.NothingToPrvwTitle = "Nothing to Print...";
    ds.NothingToPrvwText = NothingToPrintReason(host_.PrimaryRecordCount());
    host_.Notify(ds.NothingToPrvwTitle, ds.NothingToPrvwText, ds.ButtonOk);
  } else {
    host_.Notify(ds.NothingToPrntTitle, ds.NothingToPrntText, ds.ButtonOk);
  }
}

int ReportRun::Finish() {
  if (!started_) return result_;
  reading_ = false;
  std::vector<std::string> pages;
  bool pdfMe = false, printed = false;
  bool pdfAsked = false, viewAsked = false;   // the PDF's file asked over the preview
  const bool output = (result_ == Completed && !escape_) || partial_;
  if (output) {
    if (opened_) host_.EndReport();
    pages = host_.Pages();
  }
  if (output && !pages.empty()) {
    if (host_.PrintsPageOfPages()) host_.AssignPageOfPages(pages);
    if (preview_) {
      // (a preview shown as the pages were made takes the whole report into its window)
      host_.askPdfWhileShown = [&] {
        if (host_.ConfirmsPdfWhenNotPrinted() &&
            host_.Ask("Create PDF?", "Report Not Printed||Create PDF anyway?", "&Yes|&No", 1) != 1)
          return false;
        if (!host_.PdfFileDialog(pdfName_)) return false;
        viewAsked = host_.AsksToViewPdf() &&
                    host_.Ask("View PDF?", "Do you wish to view the PDF file when it is created?", "&Yes|&No", 1) == 1;
        pdfAsked = true;
        return true;
      };
      struct Forget {
        ReportRunHost& h;
        ~Forget() { h.askPdfWhileShown = nullptr; }
      } forget{host_};
      printed = host_.Preview(pages, zoom_ >= 2 ? zoom_ : 100, emailMe, pdfMe, exportMe);
      if (printed) host_.Print(pages, host_.Copies());
    } else {
      host_.Print(pages, host_.Copies());
      printed = true;
    }
  } else {
    pages.clear();
    if (asMade_) host_.EndPreviewAsMade();
    // A run the user cancelled outputs nothing and needs no message.
    if (output || !opened_) NothingToPrint(preview_);
  }

  // PDF and e-mail.
  auto& sw = OutputSwitches();
  sw.ViewPdf = false;
  sw.PdfMe = pdfMe || emailMe;
  if (emailMe) {
    // A mailed PDF is written to the private temporary folder and removed once sent, so that
    // it is neither left in the shared data folder nor overwritten by another user's report.
    std::string title = std::filesystem::path(pdfName_).filename().string();
    if (title.empty()) title = host_.ProcedureName() + ".pdf";
    pdfName_ = PrivateTempFolder() + "/" + title;
  } else if (sw.PdfMe && pdfAsked) {
    sw.ViewPdf = viewAsked;
  } else if (sw.PdfMe) {
    if (!printed && !pages.empty() && host_.ConfirmsPdfWhenNotPrinted() &&
        host_.Ask("Create PDF?", "Report Not Printed||Create PDF anyway?", "&Yes|&No", 1) != 1) {
      sw.PdfMe = false;
    } else if (host_.PdfFileDialog(pdfName_)) {
      sw.ViewPdf = host_.AsksToViewPdf() && host_.Ask("View PDF?", "Do you wish to view the PDF file when it is created?",
                                                       "&Yes|&No", 1) == 1;
    } else {
      sw.PdfMe = false;
    }
  }
  PdfMe = sw.PdfMe;
  EmailMe = emailMe;
  ExportMe = exportMe;
  if (sw.PdfMe && !pages.empty()) pdfWritten_ = host_.WritePdf(pages, pdfName_, sw.ViewPdf);
  if (pdfWritten_ && emailMe) {
    host_.Email(pdfName_);
    std::error_code ec;
    std::filesystem::remove(pdfName_, ec);
  }

  // Close-down.
  host_.Close();
  if (exportMe) {
    exportLines_.push_back("");
    exportLines_.push_back("Report Parameters:");
    for (const auto& limit : host_.FooterLimits()) {
      std::string l = limit;
      while (!l.empty() && l.back() == ' ') l.pop_back();
      if (!l.empty()) exportLines_.push_back(l);
    }
    host_.Export(exportLines_);
  }
  started_ = false;
  rt::errors().SetProcedureName(callerProcedure_);
  return result_ == 0 ? Cancelled : result_;
}

int ReportRun::Run() {
  if (!Start()) return Cancelled;
  if (Open())
    while (Timer()) {
    }
  else
    result_ = Cancelled;
  return Finish();
}

}  // namespace twkap
