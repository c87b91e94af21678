/*
 * Connects a report run to the screen: a progress window drives the run by timer events, and the
 * host answers the run's requests for preview, print, PDF, e-mail and export. RunReport ties them
 * together: it starts the run, shows the progress window until the run stops or is cancelled, then
 * calls Finish for the result. The host carries state between calls, such as the live preview
 * window and the printer chosen in the preview, which Print uses later. Recipient, preview switch
 * and zoom live in shared globals, so they carry over from one report to the next.
 */
#include "twkap/frame/windows/report_output.h"
#include "twkap/frame/windows/module_window.h"

#include <algorithm>
#include <filesystem>

#include "db/file.h"
#include "report/mail.h"
#include "rt/text.h"
#include "report/output.h"
#include "report/preview.h"
#include "report/report.h"
#include "twkap/frame/windows/pdf_report.h"
#include "twkap/frame/windows/report_look.h"
#include "twkap/frame/report_strings.h"
#include "twkap/frame/standard_warning.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/on_file.h"
#include "twkap/shared/sys_files.h"
#include "ui/manager.h"
#include "ui/services.h"

namespace twkap {

// The progress window: thermometer, user text, percent text and Cancel.
class ProgressWindow : public ModuleWindow<ui::WindowManager> {
 public:
  // The window keeps only a reference to the run, so the run must outlive it.
  ProgressWindow(ReportRun& run, const std::string& title, const std::string& firstText)
      : ModuleWindow(title, ""), run_(run) {
    win.string("?PROGRESS:USERSTRING", ui::use(user_));
    win.progress("?PROGRESS:THERMOMETER", 0, 100);
    win.string("?PROGRESS:PCTTEXT", ui::use(pct_));
    win.button("?PROGRESS:CANCEL", "Cancel");
    user_ = firstText.empty() ? DisplayStrings().ProgWinUsrText : firstText;
    helpTopic("html/AP_Reports.htm#reports");
  }
  void Show(int percent, const std::string& text) {
    pct_ = text;
    // Before the window opens only the text is stored and the percentage is dropped, since there
    // are no controls to update yet.
    if (isOpen()) {
      win["?PROGRESS:THERMOMETER"].progress(percent);
      win["?PROGRESS:PCTTEXT"].display();
    }
  }
  ui::Level TakeEvent() override {
    switch (event()) {
      case ui::Event::OpenWindow:
        ModuleWindow::TakeEvent();
        // The timer starts only after the run has opened its data; if that fails the window closes
        // without a single batch being read.
        if (run_.Open())
          win.timer(1);
        else
          close();
        return ui::Level::Benign;
      case ui::Event::Timer:
        // Each tick lets the run do one step of work; a false answer means there is nothing more
        // to do here and the window closes.
        if (!run_.Timer()) Stop();
        return ui::Level::Benign;
      case ui::Event::Accepted:
        // Cancel answers true when the run is to go on, so only a false answer stops the window.
        if (field("?PROGRESS:CANCEL") && !run_.Cancel()) Stop();
        return ui::Level::Benign;
      case ui::Event::CloseWindow:
        // Escape or the close box: as Cancel.
        if (run_.reading() && run_.Cancel(true)) return ui::Level::Notify;
        return ModuleWindow::TakeEvent();
      default:
        return ModuleWindow::TakeEvent();
    }
  }

 private:
  void Stop() {
    win.timer(0);
    close();
  }
  ReportRun& run_;
  std::string user_, pct_;
};

int StandardReportHost::Ask(const std::string& title, const std::string& text,
                            const std::string& buttons, int defaultButton) {
  return ui::message(text, title, ui::Icon::Question, buttons, defaultButton);
}

void StandardReportHost::Notify(const std::string& title, const std::string& text,
                                const std::string& button) {
  ui::message(text, title, ui::Icon::Exclamation, button, 1);
}

StandardReportHost::StandardReportHost() = default;
StandardReportHost::~StandardReportHost() = default;

// Preview relies on the button order set here: the two PDF buttons first, then export. The
// callback captures this host, so the host must live as long as a preview built from these
// options.
report::PreviewOptions StandardReportHost::previewOptions(int zoom) const {
  report::PreviewOptions o;
  o.title = PreviewTitle();
  o.zoom = zoom;
  o.copies = Copies();
  if (OffersPdf()) o.buttons = {{PdfButtons().first, "eml.ico"}, {PdfButtons().second, "pdf.ico"}};
  if (OffersExport()) o.buttons.push_back({"Export This Report", "export.ico"});
  // the PDF button asks for its file while the preview still shows (a cancel keeps the preview)
  o.whileShown = [this](size_t button) { return !OffersPdf() || button != 1 || !askPdfWhileShown || askPdfWhileShown(); };
  return o;
}

// Only arms the live preview and drops one left from before; the window itself is created when the
// first page is ready.
void StandardReportHost::BeginPreviewAsMade(int zoom) {
  asMade_ = true;
  asMadeZoom_ = zoom;
  live_.reset();
}

void StandardReportHost::PreviewAsMade(report::Report& r) {
  // Does nothing unless BeginPreviewAsMade came first, so a host may call it for printed runs too.
  // It must be called before the report prints, because pages reach the window through this
  // callback.
  if (!asMade_) return;
  r.onPageReady([this](const std::string& file, int) {
    // the window opens on the first page, with the buttons the whole report will offer
    if (!live_) live_ = std::make_unique<report::LivePreview>(previewOptions(asMadeZoom_));
    live_->addPage(file);
  });
}

bool StandardReportHost::PreviewStopped() const { return live_ && live_->stopped(); }

void StandardReportHost::EndPreviewAsMade() {
  asMade_ = false;
  // After Preview has taken over the live window, live_ is empty and nothing is closed here;
  // otherwise the unfinished window is closed.
  if (std::unique_ptr<report::LivePreview> live = std::move(live_)) live->close();
}

bool StandardReportHost::Preview(const std::vector<std::string>& pages, int zoom, bool& emailMe,
                                 bool& pdfMe, bool& exportMe) {
  const report::PreviewOptions o = previewOptions(zoom);
  report::PreviewResult r;
  // Moving the pointer out empties live_, so the window is finished once and a later
  // EndPreviewAsMade cannot close it again.
  if (std::unique_ptr<report::LivePreview> live = std::move(live_)) {
    asMade_ = false;
    r = live->finish(pages);   // the window shown since the first page takes the whole report
  } else {
    r = report::preview(pages, o);
  }
  // Without PDF buttons first is 2: export, place 2, reads r.pressed[0], and places 0 and 1 answer
  // false. With PDF but no export, place 2 lies beyond the list and also answers false.
  const size_t first = OffersPdf() ? 0 : 2;   // the buttons' places as they would be with all three
  auto pressed = [&](size_t i) { return i >= first && i - first < r.pressed.size() && r.pressed[i - first]; };
  // A flag the caller passed in as true stays true whatever was pressed.
  emailMe = emailMe || pressed(0);
  pdfMe = pdfMe || pressed(1);
  exportMe = exportMe || pressed(2);
  // Print picks up these three values, so it must come after Preview for the user's choice of
  // printer or file to count.
  printer_ = r.printer;
  printFile_ = r.outputFile;
  printFileAsked_ = r.replaceAsked;
  return r.print;
}

bool StandardReportHost::Print(const std::vector<std::string>& pages, int copies) {
  report::PrintOptions o;
  o.printer = printer_;
  o.outputFile = printFile_;
  o.replaceAsked = printFileAsked_;
  o.copies = std::max(1, copies);
  o.documentName = ProcedureName();
  // Both a cancel and a failure end in false; only a failure shows a message.
  try {
    report::printPages(pages, o);
    return true;
  } catch (const report::PrintCancelled&) {
    // the user cancelled the print dialog: nothing printed, nothing to say
  } catch (const std::exception& e) {
    ui::message("The report was not printed.|" + std::string(e.what()), "Printing Report", ui::Icon::Exclamation);
  }
  return false;
}

void StandardReportHost::AssignPageOfPages(const std::vector<std::string>& pages) {
  report::assignPageOfPages(pages);
}

bool StandardReportHost::PdfFileDialog(std::string& fileName) {
  // opened in the folder the user last chose a file in, where the last PDF went
  return ui::fileDialog("PDF File Name and Location", fileName, "PDF Files|*.pdf|All Files|*.*",
                        ui::FileSave | ui::FileKeepDir);
}

bool StandardReportHost::WritePdf(const std::vector<std::string>& pages, const std::string& fileName,
                                  bool view) {
  PdfReportGenerator g;
  g.InitFromReport(Landscape(), fileName, "", 1, 0);
  g.SetPaper(0, 0);
  g.SetAuthor();
  g.SetTitle();
  g.SetSubject();
  g.SetCreator();
  g.SetKeywords();
  g.SetRunApp(view);
  const bool ok = g.GeneratePdf(pages, true, 0, 0);  // with its status window
  // The reason is copied before Reset, so the message below does not depend on what Reset leaves
  // in the generator.
  const std::string why = g.LastError();
  g.Reset();
  if (!ok)
    ui::message("The PDF file was not written.|" + fileName + (why.empty() ? "" : "|" + why), "PDF",
                ui::Icon::Exclamation);
  return ok;
}

namespace {

// "Email Report": the recipient, subject and message of a mailed report, filled with what the
// caller left in MM: and the user's own message text; OK sends.
class EmailReportWindow : public ModuleWindow<ui::WindowManager> {
 public:
  // The strings are the window's own copies: the user's edits reach the caller only through
  // message(), and a cancelled window leaves the caller's values alone.
  EmailReportWindow(std::string address, std::string name, std::string subject, std::string body)
      : ModuleWindow("Email Report", "EmailReport"), address_(std::move(address)), name_(std::move(name)),
        subject_(std::move(subject)), body_(std::move(body)) {
    win.entry("?ToAddress", "To (e-mail address)", ui::use(address_, "@s250"));
    win.entry("?ToName", "Name", ui::use(name_, "@s100"));
    win.entry("?Subject", "Subject", ui::use(subject_, "@s250"));
    win.text("?Message", "Message", ui::use(body_, "@s2000"));
    win.buttons();
    win.button("?OK", "Send");
    win.button("?Cancel", "Cancel");
    win.end();
    onAccepted("?OK", [this] {
      // The check asks only for an @ in the address; without one the window stays open with the
      // address field selected.
      if (rt::clip(address_).find('@') == std::string::npos) {
        ui::message("Please enter a valid email address.", "Email Report", ui::Icon::Information);
        select("?ToAddress");
        return;
      }
      close(ui::RequestCompleted);
    });
    cancelButton("?Cancel");
  }
  report::mail::Message message() const {
    report::mail::Message m;
    m.toAddress = rt::clip(address_);
    m.toName = rt::clip(name_);
    m.subject = rt::clip(subject_);
    // The body is passed on as typed, while the other fields lose their trailing blanks.
    m.body = body_;
    return m;
  }

 private:
  std::string address_, name_, subject_, body_;
};

}  // namespace

std::string StandardReportHost::EmailText() const {
  // The user's own message text and signature from the user record.
  UserFileRecord u;
  std::string text;
  if (readUser(UserID.str(), u)) {
    text = rt::clip(u.EmailText.str());
    const std::string signature = rt::clip(u.EmailSignature.str());
    // A blank line parts text and signature: "Hello" and "Ann" give "Hello\n\nAnn". A signature
    // alone stands without the blank line.
    if (!signature.empty()) text += (text.empty() ? "" : "\n\n") + signature;
  }
  if (text.empty()) text = "The report is attached as a PDF file.";
  return text;
}

bool StandardReportHost::Email(const std::string& pdfFile) {
  // Before the user writes a message: without a mail server there is nothing to send it through.
  if (!report::mail::settingsGiven(report::mail::defaultSettingsPath())) {
    ui::message("The report was not sent.|" + report::mail::noSettingsText(), "E-mail", ui::Icon::Exclamation);
    return false;
  }
  try {
    const report::mail::Settings s = report::mail::loadSettings(report::mail::defaultSettingsPath());
    std::string subject = rt::clip(MM.Subject.str());
    // A blank subject falls back to the file name without folder and extension: "Vendor
    // Listing.pdf" gives "Vendor Listing".
    if (subject.empty()) subject = std::filesystem::path(pdfFile).stem().string();
    EmailReportWindow w(MM.ToAddress.str(), MM.ToName.str(), subject, EmailText());
    // Leaving the window without Send is no error: it answers false with no message, and MM keeps
    // its values.
    if (w.Run() != ui::RequestCompleted) return false;
    report::mail::Message m = w.message();
    m.attachment = pdfFile;
    m.attachmentName = AttachmentName();
    // If this throws, the assignments below are skipped, so MM keeps the earlier recipient and the
    // handler shows the reason.
    report::mail::send(s, m);
    MM.ToAddress = m.toAddress;  // the next report of the run offers the same recipient
    MM.ToName = m.toName;
    return true;
  } catch (const std::exception& e) {
    ui::message(std::string("The report was not sent: ") + e.what(), "E-mail", ui::Icon::Exclamation);
    return false;
  }
}

void StandardReportHost::Export(const std::vector<std::string>& lines) {
  // REPORTEXPORT writes out the whole queue, so rows of an earlier export must go first.
  RXQueue.free();
  for (const auto& l : lines) {
    RXQueueRecord r;
    r.Line = l;
    RXQueue.add(r);
  }
  REPORTEXPORT(ProcedureName() + ".txt");
}

void StandardReportHost::ExportAfter(const std::vector<std::string>& own, const std::vector<std::string>& tail) {
  std::vector<std::string> all = own;
  all.insert(all.end(), tail.begin(), tail.end());
  // The class name in the call matters: a derived Export that calls ExportAfter would be entered
  // again by a plain virtual call, without end.
  StandardReportHost::Export(all);
}

std::vector<std::string> StandardReportHost::FooterLimitLines(const std::vector<std::string>& limits) {
  // The bound is the smaller of 9 and the size: 12 lines give the first 9, 5 lines give all 5.
  return {limits.begin(), limits.begin() + std::min<size_t>(9, limits.size())};
}

void PrintMenu(const std::function<void()>& print) {
  switch (ui::popup(kPrintMenu)) {
    // This choice leaves GLO.PrintPreview as it stands; it does not switch the preview on.
    case 1: print(); break;
    case 2:
      GLO.PrintPreview = 0;
      print();
      break;
    default: break;
  }
}

std::string DataFolderFile(const std::string& name) {
  const std::string folder = rt::clip(DataPath.str());
  // A folder "C:/data" and the name "a.pdf" give "C:/data/a.pdf"; a blank folder gives the bare
  // name, without a leading slash.
  return (folder.empty() ? std::string() : folder + "/") + name;
}

void StandardReportHost::Warning(int number, const std::string& text) {
  if (text.empty())
    StandardWarningPlain(number);
  else
    StandardWarningText(number, text);
}

void StandardReportHost::Progress(int percent, const std::string& text) {
  // Outside the time the progress window runs there is no window to update, and the call is
  // ignored.
  if (progress_) progress_->Show(percent, text);
}

int RunReport(ReportRunHost& host) {
  ReportRun run(host, GLO.PreviewZoom, GLO.PrintPreview != 0);
  // This is the answer when Start refuses the run; no window is shown and Finish is not called.
  int result = ReportRun::Cancelled;
  if (run.Start()) {
    // The global holds one byte, so a larger zoom is cut to 255 instead of wrapping round: 300
    // would otherwise be stored as 44.
    GLO.PreviewZoom = uint8_t(std::min(run.previewZoom(), 255));
    const auto& ds = DisplayStrings();
    // A host not derived from StandardReportHost still runs: it gets the shared title and text,
    // but no progress pointer.
    auto* standard = dynamic_cast<StandardReportHost*>(&host);
    std::string title = standard ? standard->ProgressTitle(run.previewing()) : std::string();
    if (title.empty()) title = run.previewing() ? ds.ProgWinTitlePrvw : ds.ProgWinTitlePrnt;
    ProgressWindow window(run, title, standard ? standard->ProgressFirstText() : std::string());
    // The window is a local object, so the host's pointer is valid only during Run. It is cleared
    // before Finish, and progress reported from there is dropped.
    if (standard) standard->progress_ = &window;
    window.Run();
    if (standard) standard->progress_ = nullptr;
    result = run.Finish();
  }
  GlobalResponse = uint8_t(result);
  return result;
}

}  // namespace twkap
