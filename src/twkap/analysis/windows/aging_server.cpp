// The aging dispatcher: runs the report format a saved aging format names, then builds and prints
// its cash projection when the format asks for one.
#include <cstdlib>
#include <string>

#include "rt/datetime.h"
#include "rt/text.h"
#include "twkap/analysis/aging_rules.h"
#include "twkap/analysis/projection_rules.h"
#include "twkap/analysis/windows/analysis_windows.h"
#include "twkap/frame/report_run.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/saved_formats.h"
#include "twkap/windows/exports.h"
#include "ui/manager.h"
#include "ui/services.h"

namespace twkap {

namespace {

namespace an = analysis;

// The job cost module's notice to a job manager whose reports are limited to his jobs.
void DISPLAYFORCEMANAGERMESSAGE() {
  ui::message("This report includes only the invoices of the jobs you manage and of no job.", "Job Manager",
              ui::Icon::Information);
}

// "Creating Cash Projections": the thermometer of the projection's scan of the posted invoices; the
// projection prints while it is open.
class ProjectionProgress : public ModuleWindow<ui::WindowManager> {
 public:
  explicit ProjectionProgress(const APLimitsRecord& format)
      : ModuleWindow("Creating Cash Projections", ""), format_(format) {
    win.progress("?Thermometer", 0, 100);
    win.string("?PctText", ui::use(pct_));
    win.button("?Cancel", "Cancel");
    pct_ = "0% Complete";
  }
  ui::Level TakeEvent() override {
    if (event() == ui::Event::OpenWindow) {
      ModuleWindow::TakeEvent();
      an::ProjectionQueue() = an::buildProjection(format_, rt::today(), [this](int percent) {
        pct_ = std::to_string(percent) + "% Complete";
        win["?Thermometer"].progress(std::min(100, percent));
        win["?PctText"].display();
      });
      // the window stays up while the projection prints
      PrintCashReq();
      close();
      return ui::Level::Benign;
    }
    // the scan runs to its end: Cancel and the close box do nothing while it runs
    if (event() == ui::Event::Accepted) return ui::Level::Benign;
    return ModuleWindow::TakeEvent();
  }

 private:
  APLimitsRecord format_;
  std::string pct_;
};

// A format code no aging format answers to prints nothing: the user is told so, and where to mend it.
void unknownFormat(const std::string& code, const std::string& title) {
  ui::message("The saved format \"" + title + "\" names the report format \"" + code +
                  "\", which the aging report does not have.|Choose a Report Format for it in the Posted Invoice "
                  "Analysis list.",
              "Posted Invoice Analysis", ui::Icon::Exclamation);
}

}  // namespace

void PRINTAPAGINGSERVER() {
  // 1. the output globals
  PDFFileName = DataFolderFile("Aging Report.pdf");
  EmailMe = 0;
  PdfMe = 0;
  OutputSwitches().PdfMe = false;
  an::AgingModule& m = an::Aging();
  m.jobManager = 0;

  // 2. the managed-jobs employee
  bool force = false;
  m.jobManager = an::managedJobsEmployee(UserID.str(), &force);
  if (m.jobManager && force) DISPLAYFORCEMANAGERMESSAGE();

  // 3. the report format the saved format names
  const std::string code = rt::clip(APL.ReportFormat.str());
  const uint32_t limitId = APL.LimitID;
  ReportFilter = std::to_string(limitId);
  if (code == "St") PrintAPAgingStandard();
  else if (code == "Su") PrintAPAgingSummary();
  else if (code == "De") PrintAPAgingDetail();
  else if (code == "Ag") PrintAPAged();
  else if (code == "To") PrintAPAgingTotals();
  else if (code == "Co") PrintAPCoPay();
  // a blank code with the projection asked for is a projection-only format
  else if (!code.empty() || APL.VendorsWithNoInvoices != 1) unknownFormat(code, rt::clip(APL.ReportTitle.str()));

  // 4. the chosen format again: the report may have left another one in the buffer
  ReportFilter = std::to_string(limitId);
  if (!saved_formats::placeFormat(APL, uint32_t(std::strtoul(rt::clip(ReportFilter.str()).c_str(), nullptr, 10)))) return;

  // 5. to 10. the cash projection
  if (APL.VendorsWithNoInvoices != 1) return;
  ProjectionProgress window(APL.rec());
  window.Run();
}

TWKAP_EXPORT("", 0, "Aging Report", PRINTAPAGINGSERVER);
TWKAP_EXPORT("", 0, "Standard Aging Report", PrintAPAgingStandard);

}  // namespace twkap
