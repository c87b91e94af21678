// "Payables Open As Of Fiscal Period …": the invoices of one saved as-of format that were open at
// the end of its cut-off period, by vendor ("St", one line per invoice; "Su", one line per vendor;
// "To", the totals alone), in the standard layout (gross, retention, net due) or the aging layout
// (the net due over five columns by due date against the period's end date).
#include <memory>

#include "report/report.h"
#include "rt/text.h"
#include "twkap/analysis/asof_rules.h"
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
using report::Align;

constexpr int kLine = an::kAgingLine;
const char* const kAgeCaptions[] = {"Current", "1-30", "31-60", "61-90", "91 +"};

struct Column {
  const char* name;
  const char* upper;
  const char* lower;
  int x, width;
  bool amount;
};

// The invoice columns of each layout, then the amounts.
const Column kStandardColumns[] = {
    {"?InvoiceNo", "Invoice", "Number", 0, 1300, false},  {"?Ref", "", "Ref#", 1300, 500, false},
    {"?Job", "", "Job ID", 1850, 700, false},              {"?Period", "", "Period", 2550, 450, false},
    {"?InvoiceDate", "Invoice", "Date", 3000, 600, false}, {"?DueDate", "Payment", "Due", 3600, 600, false},
    {"?Type", "", "Type", 4250, 650, false},               {"?Gross", "", "Gross", 4900, 850, true},
    {"?Retention", "", "Retention", 5750, 850, true},      {"?Net", "", "Net Due", 6600, 900, true}};
const Column kAgingColumns[] = {
    {"?InvoiceNo", "Invoice", "Number", 0, 1180, false},  {"?Ref", "", "Ref#", 1180, 200, false},
    {"?Job", "Default", "Job", 1400, 600, false},          {"?Period", "", "Period", 2000, 350, false},
    {"?InvoiceDate", "Invoice", "Date", 2350, 500, false}, {"?DueDate", "Payment", "Due", 2850, 500, false},
    {"?Gross", "", "Gross", 3300, 600, true},              {"?Retention", "", "Retention", 3900, 600, true},
    {"?Age0", "", "Current", 4500, 600, true},             {"?Age1", "", "1-30", 5100, 600, true},
    {"?Age2", "", "31-60", 5700, 600, true},               {"?Age3", "", "61-90", 6300, 600, true},
    {"?Age4", "", "91 +", 6900, 600, true}};

report::Layout asOfLayout(const std::string& title, bool aging, bool lines, const std::vector<std::string>& limits) {
  report::Layout l;
  an::agingHeader(l, title, 1000);
  auto& h = l.header;
  const auto put = [&](const Column& c) {
    const Align a = c.amount ? Align::Right : Align::Left;
    if (*c.upper) h.add(report::textControl(std::string(c.name) + "Head:1", c.upper, c.x, 660, c.width, kLine, an::agingFont(8, true), a));
    h.add(report::textControl(std::string(c.name) + "Head", c.lower, c.x, 820, c.width, kLine, an::agingFont(8, true), a));
  };
  auto amountsOnly = [&](auto& cols) {
    for (const auto& c : cols)
      if (c.amount) put(c);
  };
  if (lines) {
    if (aging)
      for (const auto& c : kAgingColumns) put(c);
    else
      for (const auto& c : kStandardColumns) put(c);
  } else {
    h.add(report::textControl("?VendorNameHead", "Vendor Name", 0, 820, 1800, kLine, an::agingFont(8, true)));
    h.add(report::textControl("?NumberHead", "Number", 1850, 820, 500, kLine, an::agingFont(8, true)));
    h.add(report::textControl("?PhoneHead", "Phone", 2400, 820, 900, kLine, an::agingFont(8, true)));
    if (aging) amountsOnly(kAgingColumns);
    else amountsOnly(kStandardColumns);
  }
  auto bar = [](report::Band& b, int height) { b.add(report::boxControl("?Bar", 0, 0, an::kAgingWidth, height, report::kNoColor, 0)); };
  auto amounts = [&](report::Band& b, int y, const char* picture) {
    const auto add = [&](const Column& c) {
      if (c.amount) b.add(report::fieldControl(c.name, picture, c.x, y, c.width, kLine, an::agingFont(8), Align::Right));
    };
    if (aging)
      for (const auto& c : kAgingColumns) add(c);
    else
      for (const auto& c : kStandardColumns) add(c);
  };
  auto& vh = l.addDetail("VENDORNAME", 220);
  bar(vh, 200);
  vh.add(report::textControl("?VendorNoLabel", "Vendor #:", 0, 20, 600, kLine, an::agingFont(8, true)));
  vh.add(report::fieldControl("?VendorID", "@n_6", 600, 20, 500, kLine, an::agingFont(8, true)));
  vh.add(report::textControl("?Phone", "", 1200, 20, 1000, kLine, an::agingFont(8)));
  vh.add(report::textControl("?VendorName", "", 2300, 20, 4000, kLine, an::agingFont(8, true)));
  vh.add(report::lineControl("?VendorRule", 0, 200, an::kAgingWidth, 0));
  an::insuranceBands(l);
  auto& line = l.addDetail("APINVOICE", kLine);
  bar(line, kLine);
  for (const auto& c : aging ? std::vector<Column>(std::begin(kAgingColumns), std::end(kAgingColumns))
                             : std::vector<Column>(std::begin(kStandardColumns), std::end(kStandardColumns)))
    if (!c.amount) {
      const bool date = std::string(c.name).find("Date") != std::string::npos;
      const bool number = std::string(c.name) == "?Ref" || std::string(c.name) == "?Period";
      if (date) line.add(report::fieldControl(c.name, "@d01", c.x, 0, c.width, kLine, an::agingFont(8)));
      else if (number) line.add(report::fieldControl(c.name, "@n_6", c.x, 0, c.width, kLine, an::agingFont(8)));
      else line.add(report::textControl(c.name, "", c.x, 0, c.width, kLine, an::agingFont(8)));
    }
  amounts(line, 0, aging ? "@n-19.2b" : "@n-19.2");
  auto& vt = l.addDetail("VENDORTOTAL", 300);
  bar(vt, 280);
  vt.add(report::lineControl("?TotalRule", aging ? 3300 : 4900, 10, aging ? 4200 : 2600, 0));
  vt.add(report::textControl("?Label", "Vendor Totals:", aging ? 2000 : 3600, 40, 1200, kLine, an::agingFont(8, true)));
  amounts(vt, 40, "@n-19.2");
  auto& sum = l.addDetail("SUMMARY", kLine);
  bar(sum, kLine);
  sum.add(report::textControl("?VendorName", "", 0, 0, 1800, kLine, an::agingFont(8)));
  sum.add(report::fieldControl("?VendorID", "@n_6", 1850, 0, 500, kLine, an::agingFont(8)));
  sum.add(report::textControl("?Phone", "", 2400, 0, 900, kLine, an::agingFont(8)));
  amounts(sum, 0, aging ? "@n-19.2b" : "@n-19.2");
  auto& gt = l.addDetail("GRANDTOTAL", 4 * kLine + 200);
  gt.add(report::lineControl("?GrandRule", 0, 20, an::kAgingWidth, 0));
  const int labelX = aging ? 2000 : 3600;
  const char* rows[] = {"Trade:", "Subcontract:", "Report Totals :"};
  // standard: the headings over the trade, subcontract and report rows; aging: the report's row
  // first, the headings below it over the trade and subcontract rows
  const int rowY[] = {60 + (aging ? 2 : 1) * kLine, 60 + (aging ? 3 : 2) * kLine, aging ? 60 : 60 + 3 * kLine};
  const int headY = aging ? 60 + kLine : 60;
  for (int r = 0; r < 3; ++r) {
    const std::string n = std::to_string(r);
    gt.add(report::textControl("?Row" + n, rows[r], labelX, rowY[r], 1200, kLine, an::agingFont(8, true)));
    const auto add = [&](const Column& c) {
      if (c.amount)
        gt.add(report::fieldControl(std::string(c.name) + n, "@n-19.2", c.x, rowY[r], c.width, kLine, an::agingFont(8), Align::Right));
    };
    if (aging)
      for (const auto& c : kAgingColumns) add(c);
    else
      for (const auto& c : kStandardColumns) add(c);
  }
  const auto head = [&](const Column& c) {
    if (c.amount)
      gt.add(report::textControl(std::string(c.name) + "Total", std::string(c.name) == "?Gross" ? "Gross Due" : c.lower, c.x, headY,
                                 c.width, kLine, an::agingFont(8, true), Align::Right));
  };
  if (aging)
    for (const auto& c : kAgingColumns) head(c);
  else
    for (const auto& c : kStandardColumns) head(c);
  an::agingFooter(l, limits);
  return l;
}

class OpenAsOfReport : public an::AgingFormatReport {
 public:
  OpenAsOfReport() : AgingFormatReport("") {}
  std::string ProcedureName() const override { return "PrintAPOpenAsOf"; }
  std::string DefaultPdfName() const override { return DataFolderFile("As-Of Aging Report.pdf"); }

 private:
  static std::string title(const APLimitsRecord& f, const an::OpenAsOf& s) {
    const std::string format = rt::clip(f.ReportFormat.str());
    const char* tail = format == "St" ? " - Standard" : format == "Su" ? " - Vendor Summary" : format == "To" ? " - Totals Only" : nullptr;
    if (!tail) return {};
    return "Payables Open As Of Fiscal Period " + std::to_string(s.cutOff) + ", " + s.label + tail;
  }

  void Produce(const APLimitsRecord& chosen) override {
    APLimitsRecord f = chosen;
    PDFFileName = DefaultPdfName();
    EmailMe = 0;
    today_ = rt::today();
    const std::string format = rt::clip(f.ReportFormat.str());
    const bool lines = format == "St", summary = format == "Su", aging = f.RetentionInAging == 1;
    const an::OpenAsOf s = an::selectOpenAsOf(f, lines, [this](int percent, const std::string& text) { Progress(percent, text); });
    title_ = title(f, s);
    limits_ = an::asOfLimitLines(f);
    RptLimitQ.free();
    for (const auto& line : limits_) {
      RptLimitQRecord r;
      r.Line = line;
      RptLimitQ.add(r);
    }
    limits_.resize(12);
    report::Layout layout = asOfLayout(title_, aging, lines, limits_);
    layout.header.control("?ReportTitle").text = title_;
    if (GENERIC)
      for (auto& c : layout.header.controls)
        if (c.name == "?JobHead" || c.name == "?JobHead:1") c.hidden = true;
    makeReport(std::move(layout), f, false);
    bars_ = f.ColorBars && f.BarColor > 0;
    barFill_ = ReportRgb(f.BarColor);
    headerCaptions_ = captions(aging, lines);
    exportHeader("");

    an::AsOfTotals vendor, trade, sub, all;
    for (size_t i = 0; i < s.items.size(); ++i) {
      const an::OpenItem& o = s.items[i];
      const bool first = i == 0 || s.items[i - 1].vendorId != o.vendorId;
      const bool last = i + 1 == s.items.size() || s.items[i + 1].vendorId != o.vendorId;
      vendor.add(o, s.agingDate);
      all.add(o, s.agingDate);
      (o.type == "T" ? trade : sub).add(o, s.agingDate);
      if (lines && first) {
        auto& vh = report_->band("VENDORNAME");
        shade(vh);
        vh.set("?VendorID", std::to_string(o.vendorId));
        vh.set("?Phone", o.phone);
        vh.set("?VendorName", o.vendorName);
        report_->print("VENDORNAME");
        lines_.push_back(o.vendorName + "\t\t\tVendor # " + std::to_string(o.vendorId) + "\t\t" + o.phone);
        lines_.push_back(std::string(80, '-'));
        if (f.SelectedInvoices) insurance(o.vendorId);
      }
      if (lines) invoiceLine(o, aging, s.agingDate);
      if (last) {
        if (lines) {
          totalsBand("VENDORTOTAL", vendor, aging, "");
          lines_.push_back(std::string(aging ? 5 : 6, '\t') + "Vendor Totals:\t" + amountsText(vendor, aging));
          lines_.push_back("");
          if (f.Overpayments) report_->pageBreak();
        } else if (summary) {
          auto& b = report_->band("SUMMARY");
          b.set("?VendorName", o.vendorName);
          b.set("?VendorID", std::to_string(o.vendorId));
          b.set("?Phone", o.phone);
          totalsBand("SUMMARY", vendor, aging, "");
          lines_.push_back(o.vendorName + "\t" + std::to_string(o.vendorId) + "\t" + o.phone + "\t" + amountsText(vendor, aging));
        }
        vendor = {};
      }
      Progress(int((i + 1) * 100 / s.items.size()), "Processing Invoice from " + o.vendorName);
    }
    // the grand totals, also when nothing is open
    auto& gt = report_->band("GRANDTOTAL");
    const an::AsOfTotals* rows[] = {&trade, &sub, &all};
    for (int r = 0; r < 3; ++r) {
      const std::string n = std::to_string(r);
      gt.set("?Gross" + n, an::money(rows[r]->gross));
      gt.set("?Retention" + n, an::money(rows[r]->retention));
      if (aging)
        for (int k = 0; k < 5; ++k) gt.set("?Age" + std::to_string(k) + n, an::money(rows[r]->aged[k]));
      else
        gt.set("?Net" + n, an::money(rows[r]->netDue));
    }
    report_->print("GRANDTOTAL");
    lines_.push_back("");
    lines_.push_back(std::string(aging ? 6 : 7, '\t') + (aging ? "Gross Due\tRetention\tCurrent\t1 to 30\t31 to 60\t61 to 90\tOver 90"
                                                               : "Gross Due\tRetention\tNet Due"));
    const char* labels[] = {"Trade:", "Subcontract:", "Report Totals:"};
    for (int r = 0; r < 3; ++r)
      lines_.push_back(std::string(aging ? 5 : 6, '\t') + labels[r] + "\t" + amountsText(*rows[r], aging));
  }

  static std::vector<std::string> captions(bool aging, bool lines) {
    if (lines)
      return {"Invoice\t\tDefault\t\tInvoice\tPayment",
              aging ? "Number\tRef#\tJob\tPeriod\tDate\tDue\tGross\tRetention\tCurrent\t1 to 30\t31 to 60\t61 to 90\tOver 90"
                    : "Number\tRef#\tJob\tPeriod\tDate\tDue\tType\tGross\tRetention\tNet Due"};
    return {aging ? "VendorName\tNumber\tPhone\tGross\tRetention\tCurrent\t1 to 30\t31 to 60\t61 to 90\tOver 90"
                  : "VendorName\tNumber\tPhone\tGross\tRetention\tNet Due"};
  }
  static std::string amountsText(const an::AsOfTotals& t, bool aging) {
    std::string out = an::exported(t.gross) + "\t" + an::exported(t.retention);
    if (aging)
      for (Cents c : t.aged) out += "\t" + an::exported(c);
    else
      out += "\t" + an::exported(t.netDue);
    return out;
  }
  void totalsBand(const char* band, const an::AsOfTotals& t, bool aging, const std::string&) {
    auto& b = report_->band(band);
    shade(b);
    b.set("?Gross", an::money(t.gross));
    b.set("?Retention", an::money(t.retention));
    if (aging)
      for (int k = 0; k < 5; ++k) b.set("?Age" + std::to_string(k), an::money(t.aged[k]));
    else
      b.set("?Net", an::money(t.netDue));
    report_->print(band);
  }
  void invoiceLine(const an::OpenItem& o, bool aging, int32_t agingDate) {
    auto& b = report_->band("APINVOICE");
    shade(b);
    if (o.type == "S") typeText_ = "Subcontract";
    else if (o.type == "T") typeText_ = "Trade";
    else if (o.type == "R") typeText_ = "Retention";
    b.set("?InvoiceNo", o.invoiceNo);
    b.set("?Ref", std::to_string(o.invoiceId));
    b.set("?Job", o.job);
    b.set("?Period", std::to_string(o.period));
    b.set("?InvoiceDate", std::to_string(o.invoiceDate));
    b.set("?DueDate", std::to_string(o.dueDate));
    b.set("?Gross", an::money(o.gross()));
    b.set("?Retention", an::money(o.retentionOpen));
    std::string line = o.invoiceNo + "\t" + std::to_string(o.invoiceId) + "\t" + o.job + "\t" + std::to_string(o.period) + "\t" +
                       an::exportedDate(o.invoiceDate) + "\t" + an::exportedDate(o.dueDate) + "\t";
    if (aging) {
      const int col = an::agingColumn(o.dueDate, agingDate);
      line += an::exported(o.gross()) + "\t" + an::exported(o.retentionOpen);
      for (int k = 0; k < 5; ++k) {
        const Cents c = k == col ? o.amountOpen : 0;
        b.set("?Age" + std::to_string(k), an::money(c));
        line += "\t" + an::exported(c);
      }
    } else {
      b.set("?Type", typeText_);
      b.set("?Net", an::money(o.amountOpen));
      line += typeText_ + "\t" + an::exported(o.gross()) + "\t" + an::exported(o.retentionOpen) + "\t" + an::exported(o.amountOpen);
    }
    report_->print("APINVOICE");
    lines_.push_back(line);
  }

  std::string typeText_;
};

}  // namespace

void PrintAPOpenAsOf() {
  OpenAsOfReport r;
  RunReport(r);
  GlobalResponse = 1;
}

TWKAP_EXPORT("", 0, "Open As Of Listing", PrintAPOpenAsOf);

}  // namespace twkap
