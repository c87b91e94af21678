// The void list: the check voids a filter selects, as a report.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>

#include "db/view.h"
#include "report/report.h"
#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/frame/windows/report_look.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/payments/payment_rules.h"
#include "twkap/payments/windows/payment_ui.h"
#include "twkap/payments/windows/payment_windows.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "twkap/windows/exports.h"
#include "suite/posting_services.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/services.h"
#include "ui/view_source.h"
#include "twkap/payments/windows/void_windows/void_windows.h"

namespace twkap::voiding {
namespace {

// ---- Void List ----------------------------------------------------------------------------------

constexpr const char* kVoidTitle = "Void List";
constexpr const char* kWaitingVoids = "APVD:Posted = 0";

report::Layout VoidLayout() {
  using report::Align;
  report::Layout l;
  l.title = kVoidTitle;
  report::Font head{"Arial", 8, true};
  report::Font body{"Arial", 8};
  auto& h = l.header;
  h.height = 1000;
  h.add(report::textControl("?CompanyName", CompanyName.str(), 0, 0, 7500, 250, {"Arial", 10, true}, Align::Center));
  h.add(report::textControl("?ReportTitle", kVoidTitle, 0, 260, 7500, 300, {"Arial", 14, true}, Align::Center));
  h.add(report::textControl("?Run", "Run: " + rt::format(static_cast<long long>(rt::today()), "@d01") + " " +
                                        rt::format(static_cast<long long>(rt::clock()), "@t3"),
                            0, 600, 7500, 200, body));
  // Columns: check 0-850, vendor 900-3250, date 3300-3950, method 4000-6250 (the longest method
  // text fits at 8 points), net amount to 7500; a text wider than its column is fitted, never run
  // into the next one.
  auto column = [](report::Control c) {
    c.fitWidth = c.width;
    return c;
  };
  h.add(report::textControl("?HeadCheck", "Check #", 0, 800, 850, 200, head));
  h.add(report::textControl("?HeadVendor", "Vendor", 900, 800, 2350, 200, head));
  h.add(report::textControl("?HeadDate", "Date", 3300, 800, 650, 200, head));
  h.add(report::textControl("?HeadMethod", "Method", 4000, 800, 2250, 200, head));
  h.add(report::textControl("?HeadAmount", "Net Amount", 6300, 800, 1200, 200, head, Align::Right));
  auto& d = l.addDetail("detail", 220);
  d.add(column(report::textControl("?Check", "", 0, 10, 850, 200, body)));
  d.add(column(report::textControl("?Vendor", "", 900, 10, 2350, 200, body)));
  d.add(column(report::textControl("?Date", "", 3300, 10, 650, 200, body)));
  d.add(column(report::textControl("?Method", "", 4000, 10, 2250, 200, body)));
  d.add(column(report::textControl("?Amount", "", 6300, 10, 1200, 200, body, Align::Right)));
  auto& t = l.addDetail("total", 300);
  t.add(column(report::textControl("?TotalText", "", 900, 50, 4000, 220, head)));
  t.add(column(report::textControl("?TotalAmount", "", 6300, 50, 1200, 220, head, Align::Right)));
  AddStandardFooter(l, body, 500);
  return l;
}

// The void list over the check voids that ReportFilter selects (a filter expression over the
// APVoid record, its fields named "APVD:Field"; blank selects every void), in record order.
class VoidReport : public StandardReportHost {
 public:
  std::string ProcedureName() const override { return "PostAPVoid"; }
  std::string PrimaryFileName() const override { return "APVoid"; }
  long RecordsToProcess() override { return records_; }
  long PrimaryRecordCount() override { return records_; }
  bool OpenView() override {
    selection_ = pay::selectedCheckVoids(ReportFilter.str());
    records_ = selection_.onFile;
    // a selection that cannot be read is warned of, and the run goes on over what can be read
    return selection_.selectionRead && selection_.readable;
  }
  ReadResult NextRecord(long&) override {
    if (next_ < selection_.voids.size()) {
      current_ = selection_.voids[next_++];
      ++count_;
      return ReadResult::Record;
    }
    return selection_.readError ? ReadResult::Error : ReadResult::End;
  }
  void OpenReport() override {
    report::Layout layout = VoidLayout();
    const UserReportFont font = CurrentUserReportFont();
    ApplyReportLook(layout, {{"?ReportTitle", "?CompanyName"}, {}, {"?FooterMessage", "?PageOfPages", "?FooterLine"}}, &font);
    report_ = std::make_unique<report::Report>(std::move(layout));
    lines_ = {CompanyName.str(), kVoidTitle, "Check #\tVendor\tDate\tMethod\tNet Amount"};
  }
  void PrintRecord() override {
    const APVoidRecord& v = current_;
    auto& d = report_->band("detail");
    const std::string vendor = "(" + std::to_string(v.VendorID) + ") " + vendorName(v.VendorID);
    const std::string amount = rt::Picture("@n-21.2").format(v.NetAmount.value());
    d.set("?Check", v.CheckNumber.str());
    d.set("?Vendor", vendor);
    d.set("?Date", date(v.CheckDate));
    d.set("?Method", methodText(v.VoidMethod.str()));
    d.set("?Amount", amount);
    report_->print("detail");
    total_ += (long long)v.NetAmount.value().scaledTo(2);
    lines_.push_back(v.CheckNumber.str() + "\t" + vendor + "\t" + date(v.CheckDate) + "\t" + methodText(v.VoidMethod.str()) + "\t" + amount);
  }
  void EndReport() override {
    if (!report_) return;
    auto& t = report_->band("total");
    const std::string text = std::to_string(count_) + " check(s) listed";
    t.set("?TotalText", text);
    t.set("?TotalAmount", money(total_, "@n-21.2"));
    report_->print("total");
    report_->end();
    lines_.push_back(text + "\t\t\t\t" + money(total_));
  }
  std::vector<std::string> Pages() override { return report_ ? report_->pages() : std::vector<std::string>{}; }
  bool AsksForPreview() const override { return true; }
  bool ExplainsNothingByLimits() const override { return false; }   // "Nothing to Preview." alone
  bool PrintsPageOfPages() const override { return true; }
  int Copies() const override { return report_ ? report_->copies() : 1; }
  std::string DefaultPdfName() const override {
    return DataFolderFile(std::string(kVoidTitle) + ".pdf");
  }
  void Export(const std::vector<std::string>& tail) override {
    ExportAfter(lines_, tail);
  }

 private:
  pay::VoidSelection selection_;
  size_t next_ = 0;
  APVoidRecord current_;
  long records_ = 0, count_ = 0;
  long long total_ = 0;
  std::unique_ptr<report::Report> report_;
  std::vector<std::string> lines_;
};

}  // namespace
}  // namespace twkap::voiding

namespace twkap {

using namespace voiding;

void PostAPVoid() {
  VoidReport r;
  RunReport(r);
}

void PrintVoidList() {
  // the checks waiting to be voided; the caller's selection is given back as it was
  const std::string before = ReportFilter.str();
  ReportFilter = kWaitingVoids;
  PostAPVoid();
  ReportFilter = before;
}


TWKAP_EXPORT("&Payments", 40, "&Void List", PrintVoidList);
TWKAP_EXPORT("", 0, "Automatic Check Voiding", BrowseAPVoid);

}  // namespace twkap
