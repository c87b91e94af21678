// "Payables Projection": the rows of the last cash projection built on this thread, under the saved
// format whose id is in ReportFilter.
#include <algorithm>
#include <memory>

#include "report/report.h"
#include "rt/datetime.h"
#include "rt/text.h"
#include "twkap/analysis/projection_rules.h"
#include "twkap/analysis/windows/analysis_windows.h"
#include "twkap/analysis/windows/saved_format_report.h"
#include "twkap/frame/windows/report_look.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/windows/exports.h"

namespace twkap {

namespace {

namespace an = analysis;
using report::Align;

constexpr const char* kTitle = "Payables Projection";
constexpr int kLine = 167;

report::Font narrow(double size = 8, bool bold = false) { return {"Arial Narrow", size, bold}; }

// The Date column of a row.
std::string rowLabel(const an::ProjectionRow& r) {
  switch (r.recordId) {
    case 1: return "OVER 90";
    case 2: return "OVER 60";
    case 3: return "OVER 30";
    case 4: return "OVERDUE";
    case 82: return "FUTURE";
    default: break;
  }
  if (r.recordId >= 35) return std::to_string(r.recordId - 30) + " WEEKS";
  return std::to_string(rt::month(r.date)) + "/" + std::to_string(rt::day(r.date)) + "/" +
         std::to_string(rt::year(r.date) % 100);
}

report::Layout projectionLayout() {
  report::Layout l;
  l.title = kTitle;
  l.paper.left = 675;
  l.paper.right = 325;
  l.paper.top = 250;
  l.paper.bottom = 250;
  auto& h = l.header;
  h.height = 1050;
  h.add(report::boxControl("?ShadeBox", 0, 650, 7500, 380, 0xE0E0E0, 0));
  h.add(report::textControl("?CompanyName", CompanyName.str().substr(0, 40), 0, 0, 6000, 320, narrow(20)));
  h.add(report::textControl("?ReportTitle", kTitle, 0, 330, 6000, 320, narrow(20)));
  h.add(report::fieldControl("?RunDate", "@d01", 6700, 0, 800, 167, narrow(9), Align::Right));
  h.add(report::fieldControl("?RunTime", "@t3", 6700, 167, 800, 167, narrow(9), Align::Right));
  struct Head { const char* upper; const char* lower; int x; };
  const Head heads[] = {{"Days Until", "Due", 188},          {"", "Date", 740},
                        {"Amount to Pay", "By Due Date", 1833}, {"", "Running", 2562},
                        {"Amount if Paid", "On Discount Date", 3667}, {"", "Running", 4396},
                        {"Due based on", "Float Period", 5500}, {"", "Running", 6229}};
  int i = 0;
  for (const auto& hd : heads) {
    const std::string n = std::to_string(++i);
    // amount headings stand right-aligned over their amounts
    const bool amount = hd.x >= 1833;
    const Align a = amount ? Align::Right : Align::Left;
    const int x = amount ? hd.x - 300 : hd.x;
    if (*hd.upper) h.add(report::textControl("?Head" + n + ":1", hd.upper, x, 670, 1000, 170, narrow(8, true), a));
    h.add(report::textControl("?Head" + n, hd.lower, x, 840, 1000, 170, narrow(8, true), a));
  }
  auto& d = l.addDetail("detail", kLine);
  d.add(report::boxControl("?Bar", 0, 0, 7500, kLine, report::kNoColor, 0));
  d.add(report::textControl("?DaysUntilDue", "", 188, 0, 400, kLine, narrow()));
  d.add(report::textControl("?RowLabel", "", 740, 0, 900, kLine, narrow()));
  const std::pair<const char*, const char*> amounts[] = {{"?CRQ:Field2", "@n-15.2B"}, {"?CRQ:Field3", "@n-15.2"},
                                                         {"?CRQ:Field4", "@n-15.2B"}, {"?CRQ:Field5", "@n-15.2"},
                                                         {"?CRQ:Field6", "@n-15.2B"}, {"?CRQ:Field7", "@n-15.2"}};
  const int xs[] = {1833, 2562, 3667, 4396, 5500, 6229};
  for (int k = 0; k < 6; ++k)
    d.add(report::fieldControl(amounts[k].first, amounts[k].second, xs[k] - 300, 0, 1000, kLine, narrow(), Align::Right));
  auto& ft = l.footer;
  ft.height = 1125;
  for (int k = 0; k < 3; ++k)
    ft.add(report::textControl("?LIMIT" + std::to_string(k + 1), "", k * 2500, 0, 2450, 156, narrow(7)));
  ft.add(report::textControl("?PageLabel", "Page:", 3333, 656, 500, 200, narrow(10)));
  auto& page = ft.add(report::textControl("?PageNo", "{page}", 3854, 656, 600, 200, narrow(10)));
  page.pageText = report::PageText::Numbered;
  ft.add(report::textControl("?FooterMessage", ReportFooterMessage.str(), 4552, 656, 2927, 200, narrow()));
  return l;
}

class CashProjectionReport : public an::SavedFormatReport {
 public:
  std::string ProcedureName() const override { return "PrintCashReq"; }
  // The PDF goes where the dispatcher said (the data folder's "Aging Report.pdf").
  std::string DefaultPdfName() const override { return rt::clip(PDFFileName.str()); }
  // The projection has no export: its preview offers e-mail and PDF only.
  bool OffersExport() const override { return false; }

 private:
  void Produce(const APLimitsRecord& format) override {
    const std::vector<an::ProjectionRow>& rows = an::ProjectionQueue();
    if (rows.empty()) return;
    report::Layout layout = projectionLayout();
    layout.header.control("?RunDate").text = std::to_string(rt::today());
    layout.header.control("?RunTime").text = std::to_string(rt::clock());
    const UserReportFont font = CurrentUserReportFont();
    ApplyReportLook(layout,
                    {{"?CompanyName", "?ReportTitle"},
                     {"?ShadeBox"},
                     {"?RunDate", "?RunTime", "?PageLabel", "?PageNo", "?FooterMessage", "?LIMIT1", "?LIMIT2", "?LIMIT3"}},
                    &font);
    report_ = std::make_unique<report::Report>(std::move(layout));
    const bool bars = format.ColorBars && format.BarColor > 0;
    const uint32_t fill = ReportRgb(format.BarColor);
    int counter = 0;
    auto money = [](an::Cents c) { return rt::Decimal::fromScaled(c, 2).toString(); };
    auto& d = report_->band("detail");
    for (const an::ProjectionRow& r : rows) {
      if (bars) {
        counter = counter % 6 + 1;
        d.control("?Bar").fill = counter <= 3 ? fill : report::kNoColor;
      }
      d.set("?DaysUntilDue", r.recordId >= 5 && r.recordId <= 34 ? std::to_string(r.recordId - 4) : "");
      d.set("?RowLabel", rowLabel(r));
      d.set("?CRQ:Field2", money(r.byDue));
      d.set("?CRQ:Field3", money(r.byDueRunning));
      d.set("?CRQ:Field4", money(r.byDiscount));
      d.set("?CRQ:Field5", money(r.byDiscountRunning));
      d.set("?CRQ:Field6", money(r.byFloat));
      d.set("?CRQ:Field7", money(r.byFloatRunning));
      report_->print("detail");
    }
  }
};

}  // namespace

void PrintCashReq() {
  CashProjectionReport r;
  RunReport(r);
}

TWKAP_EXPORT("", 0, "Payables Projection", PrintCashReq);

}  // namespace twkap
