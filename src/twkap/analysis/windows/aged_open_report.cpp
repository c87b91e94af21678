// "Aged Open Payables Report": one line per open posted invoice of a saved aging format, its open
// amount in the column of its age (Current, 1-30, 31-60, 61-90, Over 90 days past due), with the
// totals of each vendor, job section and the report.
#include <array>
#include <memory>

#include "report/report.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/analysis/aging_rules.h"
#include "twkap/analysis/windows/aging_report_parts.h"
#include "twkap/analysis/windows/analysis_windows.h"
#include "twkap/frame/windows/report_look.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/shared/globals.h"
#include "twkap/windows/exports.h"

namespace twkap {

namespace {

namespace an = analysis;
using an::Cents;
using an::exported;
using an::exportedDate;
using an::money;
using report::Align;

constexpr const char* kAgedTitle = "Aged Open Payables Report";
constexpr int kLine = an::kAgingLine;
constexpr const char* kLineBands[5] = {"CURRENTINV", "THIRTYINV", "SIXTYINV", "NINTYINV", "OVERINV"};

struct Column { const char* name; const char* top; const char* bottom; int x, w; Align a; };
// The thirteen columns of an invoice line: the invoice, then its open amount under its age.
constexpr Column kColumns[] = {
    {"?PQINVOICENO", "Invoice", "Number", 0, 900, Align::Left},
    {"?PQJOBID", "Default", "Job", 900, 500, Align::Left},
    {"?PQINVOICEDATE", "Invoice", "Date", 1400, 450, Align::Left},
    {"?PQFPPOSTED", "", "Period", 1850, 250, Align::Right},
    {"?Retainage", "", "Retainage", 2100, 550, Align::Right},
    {"?PQNOTAPPROVED", "Not", "Approved", 2650, 550, Align::Right},
    {"?Discount", "", "Discount", 3200, 450, Align::Right},
    {"?PQDUEDATE", "", "Due", 3750, 400, Align::Left},
    {"?Open0", "", "Current", 4150, 650, Align::Right},
    {"?Open1", "1-30 days", "Past Due", 4800, 650, Align::Right},
    {"?Open2", "31-60 days", "Past Due", 5450, 650, Align::Right},
    {"?Open3", "61-90 days", "Past Due", 6100, 650, Align::Right},
    {"?Open4", "Over 90 days", "Past Due", 6750, 750, Align::Right},
};

void addBar(report::Band& b) {
  b.add(report::boxControl("?Bar", 0, 0, an::kAgingWidth, b.height, report::kNoColor, 0));
}
report::Control cell(const Column& c, const char* picture = nullptr, bool bold = false) {
  if (picture) return report::fieldControl(c.name, picture, c.x, 0, c.w, kLine, an::agingFont(8, bold), c.a);
  return report::textControl(c.name, "", c.x, 0, c.w, kLine, an::agingFont(8, bold), c.a);
}

// A totals band: caption, gross and discount at the left, the five columns, net due and retainage
// on a second row.
void totalsBand(report::Layout& l, const std::string& name, const char* grossLabel = "Gross:") {
  auto& b = l.addDetail(name, 2 * kLine + 60);
  addBar(b);
  b.add(report::lineControl("?Rule", kColumns[8].x, 10, an::kAgingWidth - kColumns[8].x, 0));
  b.add(report::textControl("?Caption", "", 0, 30, 900, kLine, an::agingFont(8, true)));
  b.add(report::textControl("?GrossLabel", grossLabel, 900, 30, 400, kLine, an::agingFont()));
  b.add(report::fieldControl("?Gross", "@n-19.2", 1300, 30, 800, kLine, an::agingFont(), Align::Right));
  b.add(report::textControl("?DiscountLabel", "Discount:", 2650, 30, 500, kLine, an::agingFont()));
  b.add(report::fieldControl("?Discount", "@n-19.2", 3150, 30, 550, kLine, an::agingFont(), Align::Right));
  for (int i = 0; i < 5; ++i)
    b.add(report::fieldControl("?Open" + std::to_string(i), "@n-19.2", kColumns[8 + i].x, 30, kColumns[8 + i].w, kLine,
                               an::agingFont(8, true), Align::Right));
  b.add(report::textControl("?NetLabel", "Net Due:", 900, 30 + kLine, 400, kLine, an::agingFont()));
  b.add(report::fieldControl("?Net", "@n-19.2", 1300, 30 + kLine, 800, kLine, an::agingFont(), Align::Right));
  b.add(report::textControl("?RetainageLabel", "Retainage:", 2650, 30 + kLine, 500, kLine, an::agingFont()));
  b.add(report::fieldControl("?Retainage", "@n-19.2", 3150, 30 + kLine, 550, kLine, an::agingFont(), Align::Right));
}

report::Layout agedLayout(const std::vector<std::string>& limits) {
  report::Layout l;
  an::agingHeader(l, kAgedTitle, 1060);
  auto& h = l.header;
  h.add(report::boxControl("?ShadeBox", 0, 740, an::kAgingWidth, 300, 0xE0E0E0, 0));
  for (const auto& c : kColumns) {
    if (*c.top) h.add(report::textControl(std::string(c.name) + ":Head1", c.top, c.x, 760, c.w, 140, an::agingFont(8, true), c.a));
    h.add(report::textControl(std::string(c.name) + ":Head2", c.bottom, c.x, 890, c.w, 140, an::agingFont(8, true), c.a));
  }
  auto& vh = l.addDetail("VENDORHEADING", 210);
  addBar(vh);
  vh.add(report::textControl("?PQVENDORNAME", "", 0, 20, 3000, 160, an::agingFont(8, true)));
  vh.add(report::textControl("?VendorNoLabel", "Vendor #", 3100, 20, 500, 160, an::agingFont()));
  vh.add(report::fieldControl("?PQVENDORID", "@n_6", 3600, 20, 600, 160, an::agingFont(), Align::Right));
  vh.add(report::textControl("?PQPHONE", "", 4400, 20, 1400, 160, an::agingFont()));
  vh.add(report::lineControl("?Rule", 0, 195, an::kAgingWidth, 0));
  an::insuranceBands(l);
  for (int col = 0; col < 5; ++col) {
    auto& b = l.addDetail(kLineBands[col], kLine);
    addBar(b);
    b.add(cell(kColumns[0]));
    b.add(cell(kColumns[1]));
    b.add(cell(kColumns[2], "@d01b"));
    b.add(cell(kColumns[3], "@n_6"));
    b.add(cell(kColumns[4], "@n-19.2"));
    b.add(cell(kColumns[5], "@n-19.2"));
    b.add(cell(kColumns[6], "@n-19.2"));
    b.add(cell(kColumns[7], "@d01b"));
    b.add(cell(kColumns[8 + col], "@n-19.2"));
  }
  totalsBand(l, "VENDORTOTALSNOPAID");
  totalsBand(l, "PAGEBREAKNOPAID");
  totalsBand(l, "REPORTTOTALSNOPAID", "Gross Due:");
  an::amountLineBand(l, "TSFPTOTAL", "Total Selected for Payment:");
  auto& space = l.addDetail("SPACE", 100);
  addBar(space);
  an::agingFooter(l, limits);
  return l;
}

class AgedOpenReport : public an::AgingFormatReport {
 public:
  AgedOpenReport() : AgingFormatReport(kAgedTitle) {
    headerCaptions_ = {"Invoice\tDefault\tInvoice\t\t\tNot\t\t\t\t1-30 days\t31-60 days\t61-90 days\tOver 90 days",
                       "Number\tJob\tDate\tPeriod\tRetainage\tApproved\tDiscount\tDue\tCurrent\tPast Due\tPast Due\tPast Due\tPast Due"};
  }
  std::string ProcedureName() const override { return "PrintAPAged"; }

 private:
  void Produce(const APLimitsRecord& chosen) override {
    APLimitsRecord f = chosen;
    const an::PickedLists picked = start(f, f.DuplicateAmount != 0);
    report::Layout layout = agedLayout(limits_);
    if (GENERIC)
      for (const char* c : {"?PQJOBID:Head1", "?PQJOBID:Head2", "?Retainage:Head2"}) layout.header.control(c).hidden = true;
    makeReport(std::move(layout), f, true);
    bars_ = f.ColorBars && f.BarColor > 0;
    barFill_ = ReportRgb(f.BarColor);
    if (!f.SeparateByJob) exportHeader("");
    // open invoices only: "Fully Paid" is not part of this report (the stored format keeps it)
    APLimitsRecord open = f;
    open.PayStatusPaid = 0;
    an::SelectionContext c = context(picked);
    c.vendorBlocks = true;
    c.progress = [&](size_t done, size_t total) { progressTo(done, total); };
    an::StandardSink sink;
    sink.rows = true;
    sink.sectionStart = [&](const an::StandardSection& sec) {
      report_->layout().header.control("?JobTitle").text = sec.title;
      if (sec.byJob) exportHeader(sec.title);
    };
    sink.vendor = [&](const an::StandardSection&, const an::StandardVendor& v, const an::AgingSelection& rows) {
      vendorHeading(v, f);
      for (const an::AgingInvoice& r : rows.rows) invoiceLine(r, open);
      vendorTotals(v.group);
      if (f.Overpayments) report_->pageBreak();
      auto& space = report_->band("SPACE");
      shade(space);
      report_->print("SPACE");
      lines_.push_back("");
    };
    sink.sectionEnd = [&](const an::StandardSection& sec) {
      if (!sec.byJob) return;
      totals("PAGEBREAKNOPAID", "Job Totals:", sec.totals);
      lines_.append(3, "");
      report_->pageBreak();
    };
    const an::StandardReport rep = an::streamStandard(open, c, false, sink);
    if (rep.empty()) return;
    report_->layout().header.control("?JobTitle").text = "";
    totals("REPORTTOTALSNOPAID", "Grand Totals:", rep.totals);
    if (rep.selected != 0) {
      counter_ = counter_ % 6 + 1;   // the selected line is shaded two bands on
      amountLine("TSFPTOTAL", "\t\t\t\t\t\t\tTotal Selected for Payment:\t\t", rep.selected, true);
    }
  }

  void vendorHeading(const an::StandardVendor& v, const APLimitsRecord& f) {
    auto& vh = report_->band("VENDORHEADING");
    shade(vh);
    vh.set("?PQVENDORNAME", v.plainName.substr(0, 30));
    vh.set("?PQVENDORID", std::to_string(v.vendorId));
    vh.set("?PQPHONE", v.phone);
    report_->print("VENDORHEADING");
    lines_.push_back(v.plainName + "\t\t\t\tVendor # " + std::to_string(v.vendorId) + "\t\t" + v.phone);
    if (f.SelectedInvoices) insurance(v.vendorId);
  }

  // The open amount of an invoice prints under its age: the amount its vendor's column receives, so
  // that a vendor's lines add up to its totals.
  void invoiceLine(const an::AgingInvoice& r, const APLimitsRecord& f) {
    const an::InvoiceAmounts a = an::amountsOf(r, f, today_);
    if (a.gross == 0 && a.aged == 0) return;   // nothing open: no line
    const int col = an::agingColumn(r.dueDate, today_);
    const Cents retainage = r.retention - r.retentionBillingsApplied;
    const Cents discount = r.discount - r.apipDiscount;
    const char* band = kLineBands[col];
    auto& b = report_->band(band);
    shade(b);
    b.set("?PQINVOICENO", r.invoiceNo);
    b.set("?PQJOBID", r.jobId);
    b.set("?PQINVOICEDATE", std::to_string(r.invoiceDate));
    b.set("?PQFPPOSTED", std::to_string(r.fpPosted));
    b.set("?Retainage", money(retainage));
    b.set("?PQNOTAPPROVED", money(r.notApproved));
    b.set("?Discount", money(discount));
    b.set("?PQDUEDATE", std::to_string(r.dueDate));
    b.set("?Open" + std::to_string(col), money(a.aged));
    report_->print(band);
    std::string line = r.invoiceNo + "\t" + r.jobId + "\t" + exportedDate(r.invoiceDate) + "\t" + std::to_string(r.fpPosted) +
                       "\t" + exported(retainage) + "\t" + exported(r.notApproved) + "\t" + exported(discount) + "\t" +
                       exportedDate(r.dueDate);
    for (int i = 0; i <= col; ++i) line += "\t" + std::string(i == col ? exported(a.aged) : "");
    lines_.push_back(line);
  }

  void fill(report::Band& b, const std::string& caption, const an::AgingGroup& g) {
    b.set("?Caption", caption);
    b.set("?Gross", money(g.grossDue));
    b.set("?Discount", money(g.totalDiscount));
    for (int i = 0; i < 5; ++i) b.set("?Open" + std::to_string(i), money(g.open[i]));
    b.set("?Net", money(g.netDue));
    b.set("?Retainage", money(g.totalRetainage));
  }
  void exportTotals(const std::string& caption, const an::AgingGroup& g) {
    std::string first = caption + "\t\tGross:\t" + exported(g.grossDue) + "\tDiscount:\t\t\t" + exported(g.totalDiscount);
    for (Cents c : g.open) first += "\t" + exported(c);
    lines_.push_back(first);
    lines_.push_back("\t\tNet Due:\t" + exported(g.netDue) + "\tRetainage:\t" + exported(g.totalRetainage));
  }
  void vendorTotals(const an::AgingGroup& g) {
    auto& b = report_->band("VENDORTOTALSNOPAID");
    shade(b);
    fill(b, "Vendor Totals:", g);
    report_->print("VENDORTOTALSNOPAID");
    exportTotals("Vendor Totals:", g);
  }
  void totals(const char* band, const std::string& caption, const an::AgingGroup& g) {
    auto& b = report_->band(band);
    plain(b);
    fill(b, caption, g);
    report_->print(band);
    exportTotals(caption, g);
  }
};

}  // namespace

void PrintAPAged() {
  AgedOpenReport r;
  RunReport(r);
}

TWKAP_EXPORT("", 0, "Aged Open Payables Report", PrintAPAged);

}  // namespace twkap
