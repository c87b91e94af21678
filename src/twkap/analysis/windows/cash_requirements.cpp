// The cash requirements list: "Printing" (BrowseAPTemp), whose two Ok buttons print the last cash
// projection ("Payables Projection"), one of them closing the window; and CreateCashReq, a report
// over the posted invoices that ReportFilter selects, which prints its page header and footer.
#include <memory>

#include "db/view.h"
#include "report/report.h"
#include "rt/datetime.h"
#include "rt/text.h"
#include "twkap/analysis/windows/analysis_windows.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/frame/windows/report_look.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/windows/exports.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/view_source.h"

namespace twkap {

namespace {

using report::Align;

class PrintingWindow : public ModuleWindow<ui::WindowManager> {
 public:
  PrintingWindow() : ModuleWindow("Printing", "BrowseAPTemp") {
    request = GlobalRequest;
    win.prompt("?ReadyText", "Cash Requirements List is now ready to print!");
    win.list("?Browse:1");
    win.buttons();
    win.button("?OkStay", "&Ok");
    win.button("?Ok", "Ok");
    win.end();
    brw_ = std::make_unique<ui::Browse>(*this, win["?Browse:1"], src_);
    brw_->column("APT:RecordID", "Record ID", vendor_ui::shown([this] { return std::to_string(buf_.RecordID); }), 60);
    cancelButton("?Ok", request == ui::SelectRecord ? ui::RequestCancelled : ui::RequestCompleted);
    // "&Ok" prints and leaves the window open; "Ok" prints, then the window closes
    onAccepted("?OkStay", [] { PrintCashReq(); });
  }
  ui::Level TakeEvent() override {
    if (event() == ui::Event::Accepted && field("?Ok")) PrintCashReq();
    return ModuleWindow::TakeEvent();
  }

 private:
  db::Buffer<APTempRecord> buf_{"APTemp"};
  db::Access<APTempRecord> acc_{buf_};
  db::View view_{acc_};
  ui::ViewSource src_{view_, acc_};
  std::unique_ptr<ui::Browse> brw_;
};

report::Layout cashReqLayout() {
  report::Layout l;
  l.title = "";
  l.paper.left = l.paper.right = 500;
  l.paper.top = 500;
  l.paper.bottom = 250;
  const report::Font font{"Arial", 8, false};
  l.header.height = 1000;
  l.header.add(report::textControl("?RunLabel", "Run:", 0, 0, 400, 167, font));
  l.header.add(report::fieldControl("?RunDate", "@d01", 400, 0, 800, 167, font));
  l.header.add(report::fieldControl("?RunTime", "@t3", 1250, 0, 800, 167, font));
  l.addDetail("detail", 0);
  l.footer.height = 1271;
  auto& page = l.footer.add(report::textControl("?PageNo", "Page: {page}", 3000, 500, 1500, 200, font, Align::Center));
  page.pageText = report::PageText::Numbered;
  return l;
}

// The report over the posted invoices selected by ReportFilter: a filter expression over the APInv
// record (its fields named "API:Field"), read by the evaluator, which can name nothing but the
// bound fields; a filter it cannot read opens no view, so nothing is printed rather than every
// invoice.
class CashReqReport : public StandardReportHost {
 public:
  std::string ProcedureName() const override { return "CreateCashReq"; }
  std::string PrimaryFileName() const override { return "APInv"; }
  long RecordsToProcess() override { return records_; }
  long PrimaryRecordCount() override { return records_; }
  bool AsksForPreview() const override { return true; }
  // printed or previewed only: no PDF, no e-mail and no export
  bool OffersExport() const override { return false; }
  bool OffersPdf() const override { return false; }
  bool OpenView() override {
    file_.acc.Open();
    records_ = file_.acc.Records();
    view_.order(APInvRecord::KeyInvoiceID);
    try {
      if (!rt::clip(ReportFilter.str()).empty()) view_.filter(ReportFilter.str());
    } catch (const std::exception&) {
      return false;
    }
    return view_.Open() == db::Level::Benign && view_.Set() == db::Level::Benign;
  }
  ReadResult NextRecord(long&) override {
    if (view_.Next() == db::Level::Benign) return ReadResult::Record;
    return endedCleanly() ? ReadResult::End : ReadResult::Error;
  }
  void OpenReport() override {
    report::Layout layout = cashReqLayout();
    layout.header.control("?RunDate").text = std::to_string(rt::today());
    layout.header.control("?RunTime").text = std::to_string(rt::clock());
    const UserReportFont font = CurrentUserReportFont();
    ApplyReportLook(layout, {{}, {}, {"?RunDate", "?RunTime", "?PageNo"}}, &font);
    report_ = std::make_unique<report::Report>(std::move(layout));
  }
  void PrintRecord() override { report_->print("detail"); }
  void EndReport() override {
    if (report_) report_->end();
  }
  std::vector<std::string> Pages() override { return report_ ? report_->pages() : std::vector<std::string>{}; }
  void Close() override { view_.Close(); }
  void Export(const std::vector<std::string>&) override {}

 private:
  Local<APInvRecord> file_{"APInv"};
  db::View view_{file_.acc};
  long records_ = 0;
  std::unique_ptr<report::Report> report_;
};

}  // namespace

void BrowseAPTemp() {
  PrintingWindow w;
  GlobalResponse = uint8_t(w.Run());
}

void CreateCashReq() {
  CashReqReport r;
  RunReport(r);
}

TWKAP_EXPORT("", 0, "Cash Requirements List", BrowseAPTemp);
TWKAP_EXPORT("", 0, "Cash Requirements Report", CreateCashReq);

}  // namespace twkap
