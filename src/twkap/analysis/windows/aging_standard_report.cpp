// "Payables Standard Aging Report": the posted invoices of one saved aging format, vendor by
// vendor, with their payments and payment state, and the aging analysis of each vendor, job and
// the report.
#include <algorithm>
#include <cstdio>
#include <memory>

#include "report/report.h"
#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/analysis/aging_rules.h"
#include "twkap/analysis/windows/analysis_windows.h"
#include "twkap/analysis/windows/aging_report_parts.h"
#include "twkap/frame/report_strings.h"
#include "twkap/frame/windows/report_look.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/windows/exports.h"
#include "ui/services.h"

namespace twkap {

namespace {

namespace an = analysis;
using an::Cents;
using an::exported;
using an::exportedDate;
using an::money;
using report::Align;

constexpr int kWidth = an::kAgingWidth;
constexpr int kLine = an::kAgingLine;

report::Font narrow(double size = 8, bool bold = false) { return an::agingFont(size, bold); }

report::Control text(const std::string& name, int x, int w, const std::string& value = "", bool bold = false,
                     Align a = Align::Left) {
  return report::textControl(name, value, x, 0, w, kLine, narrow(8, bold), a);
}
report::Control amount(const std::string& name, int x, int w = 620, const char* picture = "@n-19.2") {
  return report::fieldControl(name, picture, x, 0, w, kLine, narrow(), Align::Right);
}
void addBar(report::Band& b) { b.add(report::boxControl("?Bar", 0, 0, kWidth, b.height, report::kNoColor, 0)); }

// The columns of an invoice line after its number.
void invoiceColumns(report::Band& b) {
  b.add(text("?Job", 1060, 480));
  b.add(report::fieldControl("?InvoiceDate", "@d01b", 1550, 0, 430, kLine, narrow()));
  b.add(report::fieldControl("?FiscalPeriod", "@n_5", 1990, 0, 200, kLine, narrow(), Align::Right));
  b.add(amount("?Amount", 2200));
  b.add(amount("?Retainage", 2830, 560, "@n-19.2b"));
  b.add(amount("?Discount", 3400, 520, "@n-19.2b"));
  b.add(text("?ExpiredMark", 3935, 70));
  b.add(text("?Expires", 4040, 410));
  b.add(text("?DuePaid", 4460, 1000));
  b.add(text("?Type", 5470, 330));
  b.add(text("?PayInfo", 5840, 1220));
  b.add(report::fieldControl("?Ref", "@n_10b", 7070, 0, 430, kLine, narrow(), Align::Right));
}
void reasonColumns(report::Band& b) {
  b.add(text("?DisputedReason", 3400, 1500));
  b.add(text("?VoidReason", 5810, 1690));
}

report::Layout standardLayout(const std::vector<std::string>& limits) {
  report::Layout l;
  an::agingHeader(l, an::kStandardTitle, 1060);
  l.header.add(report::boxControl("?ShadeBox", 0, 740, kWidth, 300, 0xE0E0E0, 0));
  auto& h = l.header;
  struct Head { const char* name; const char* top; const char* bottom; int x, w; Align a; };
  const Head heads[] = {{"?Head:InvoiceNo", "", "Invoice Number", 0, 1000, Align::Left},
                        {"?Head:Job", "", "Job", 1060, 480, Align::Left},
                        {"?Head:Date", "Invoice", "Date", 1550, 430, Align::Left},
                        {"?Head:Period", "Fiscal", "Period", 1990, 200, Align::Right},
                        {"?Head:Amount", "", "Amount", 2200, 620, Align::Right},
                        {"?Head:Retainage", "", "Retainage", 2830, 560, Align::Right},
                        {"?Head:Discount", "Discount", "Amount", 3400, 540, Align::Right},
                        {"?Head:Expires", "", "Expires", 4020, 430, Align::Left},
                        {"?Head:DuePaid", "", "Due Date / Paid", 4460, 1000, Align::Left},
                        {"?Head:Type", "", "Type", 5470, 330, Align::Left},
                        {"?Head:PayInfo", "", "Payment Information", 5810, 1250, Align::Left},
                        {"?Head:Ref", "", "Ref", 7070, 430, Align::Right}};
  for (const auto& hd : heads) {
    if (*hd.top) h.add(report::textControl(std::string(hd.name) + ":1", hd.top, hd.x, 760, hd.w, 140, narrow(8, true), hd.a));
    h.add(report::textControl(hd.name, hd.bottom, hd.x, 890, hd.w, 140, narrow(8, true), hd.a));
  }

  auto& vh = l.addDetail("VENDORHEADING", 190);
  addBar(vh);
  vh.add(report::textControl("?PQVENDORNAME", "", 0, 20, 3500, 160, narrow(8, true)));
  vh.add(report::textControl("?PQPHONECONTACT", "", 3600, 20, 3900, 160, narrow(8)));

  an::insuranceBands(l);

  auto& one = l.addDetail("INVOICEHEADER", kLine);
  addBar(one);
  one.add(text("?InvoiceNo", 0, 1050));
  invoiceColumns(one);
  auto& oneB = l.addDetail("INVOICEHEADERB", kLine);
  addBar(oneB);
  reasonColumns(oneB);
  auto& two = l.addDetail("INVOICEHEADER2", kLine);
  addBar(two);
  two.add(text("?InvoiceNo", 0, 2100));
  auto& twoB = l.addDetail("INVOICEHEADER2B", kLine);
  addBar(twoB);
  invoiceColumns(twoB);
  auto& twoC = l.addDetail("INVOICEHEADER2C", kLine);
  addBar(twoC);
  reasonColumns(twoC);

  auto& bare = l.addDetail("VENDORTOTALSBARE", 220);
  addBar(bare);
  bare.add(report::lineControl("?Line:VendorTotals", 2200, 15, 1740, 0));
  bare.add(report::textControl("?VendorTotalText", "", 0, 40, 2150, kLine, narrow(8, true)));
  for (auto [name, x, w] : {std::tuple{"?VendorAmountTotal", 2200, 620}, {"?VendorRetentionTotal", 2830, 560},
                            {"?VendorDiscountTotal", 3400, 540}})
    bare.add(report::fieldControl(name, "@n-19.2", x, 40, w, kLine, narrow(8, true), Align::Right));
  bare.add(report::textControl("?GrossLabel", "Total Gross:", 4460, 40, 600, kLine, narrow(8, true)));
  bare.add(report::fieldControl("?VendorGrossTotal", "@n-19.2", 5000, 40, 800, kLine, narrow(8, true), Align::Right));

  for (const char* name : {"VENDORTOTALS", "PAGEBREAK", "REPORTTOTALS"}) an::agingBlock(l, name, true);
  for (const char* name : {"VENDORTOTALSNOPAID", "PAGEBREAKNOPAID", "REPORTTOTALSNOPAID"}) an::agingBlock(l, name, false);
  for (const char* name : {"VENDORSELECTED", "TSFPTOTAL"}) an::amountLineBand(l, name, "Selected:");
  auto& space = l.addDetail("SPACE", 100);
  addBar(space);

  an::agingFooter(l, limits);
  return l;
}

// Without job cost: no job and retainage headings.
void hideJobColumns(report::Layout& l) {
  l.header.control("?Head:Job").hidden = true;
  l.header.control("?Head:Retainage").hidden = true;
}

class StandardAgingReport : public an::AgingFormatReport {
 public:
  StandardAgingReport() : AgingFormatReport(an::kStandardTitle) {
    headerCaptions_ = {"\t\tInvoice\tFiscal\t\t\tDiscount\t\t",
                       "Invoice Number\tJob ID\tDate\tPeriod\tAmount\tRetainage\tAmount\tExpires\tDue/Paid\tType\tPayment "
                       "Information\tRef"};
  }
  std::string ProcedureName() const override { return "PrintAPAgingStandard"; }

 private:
  void Produce(const APLimitsRecord& chosen) override {
    APLimitsRecord f = chosen;
    const an::PickedLists picked = start(f, false);
    report::Layout layout = standardLayout(limits_);
    if (GENERIC) hideJobColumns(layout);
    makeReport(std::move(layout), f, true);
    if (!f.SeparateByJob) exportHeader("");
    print(f, context(picked));
  }

  void print(const APLimitsRecord& f, an::SelectionContext c) {
    bars_ = f.ColorBars && f.BarColor > 0;
    barFill_ = ReportRgb(f.BarColor);
    counter_ = 0;
    const bool paid = f.PayStatusPaid != 0;
    const bool agingByVendor = f.RetentionInApprovedAmount != 0;
    c.progress = [&](size_t done, size_t total) { progressTo(done, total); };
    an::StandardSink sink;
    sink.sectionStart = [&](const an::StandardSection& sec) {
      report_->layout().header.control("?JobTitle").text = sec.title;
      if (sec.byJob) exportHeader(sec.title);
    };
    sink.vendor = [&](const an::StandardSection&, const an::StandardVendor& v, const an::AgingSelection&) {
      if (agingByVendor) counter_ = 0;
      auto& vh = report_->band("VENDORHEADING");
      agingByVendor ? plain(vh) : shade(vh);
      vh.set("?PQVENDORNAME", v.name);
      vh.set("?PQPHONECONTACT", v.phoneContact);
      report_->print("VENDORHEADING");
      lines_.push_back(v.name + "\t\t" + rt::clip(v.phoneContact));
      if (f.SelectedInvoices) insurance(v.vendorId);
      for (const an::StandardLine& line : v.lines) invoiceLine(line);
      vendorEnd(v, paid, agingByVendor);
      if (f.Overpayments) report_->pageBreak();
    };
    sink.sectionEnd = [&](const an::StandardSection& sec) {
      if (!sec.byJob) return;
      agingTotals(paid ? "PAGEBREAK" : "PAGEBREAKNOPAID", sec.totalsTitle, sec.totals, paid);
      exportAging(sec.totalsTitle, sec.totals, paid, 1);
      report_->pageBreak();
    };
    const an::StandardReport rep = an::streamStandard(f, c, true, sink);
    if (rep.empty()) return;
    report_->layout().header.control("?JobTitle").text = "";
    agingTotals(paid ? "REPORTTOTALS" : "REPORTTOTALSNOPAID", "Grand Totals this Report:", rep.totals, paid);
    exportAging("Grand Totals this Report:", rep.totals, paid, 2);
    if (rep.selected != 0) selected("TSFPTOTAL", rep.selected, false);
  }

  void columns(report::Band& b, const an::StandardLine& l) {
    b.set("?Job", l.job);
    b.set("?InvoiceDate", std::to_string(l.invoiceDate));
    b.set("?FiscalPeriod", std::to_string(l.fp));
    b.set("?Amount", money(l.amount));
    b.set("?Retainage", money(l.retainage));
    b.set("?Discount", money(l.discount));
    b.set("?ExpiredMark", l.expiredMark);
    b.set("?Expires", l.expiry);
    b.set("?DuePaid", l.duePaid);
    b.set("?Type", l.type);
    b.set("?PayInfo", l.payInfo);
    b.set("?Ref", std::to_string(l.invoiceId));
  }

  void invoiceLine(const an::StandardLine& l) {
    const bool reason = !l.disputedReason.empty() || !l.voidReason.empty();
    auto reasons = [&](const char* name) {
      auto& r = report_->band(name);
      shade(r);
      r.set("?DisputedReason", l.disputedReason);
      r.set("?VoidReason", l.voidReason);
      report_->print(name);
    };
    const std::string values = l.job + "\t" + exportedDate(l.invoiceDate) + "\t" + std::to_string(l.fp) + "\t" +
                               exported(l.amount) + "\t" + exported(l.retainage) + "\t" + exported(l.discount) + "\t" +
                               l.expiry + "\t" + l.duePaid + "\t" + l.type + "\t" + l.payInfo + "\t" +
                               std::to_string(l.invoiceId);
    if (l.twoLines) {
      auto& first = report_->band("INVOICEHEADER2");
      shade(first);
      first.set("?InvoiceNo", l.invoiceNo);
      report_->print("INVOICEHEADER2");
      auto& second = report_->band("INVOICEHEADER2B");
      shade(second);
      columns(second, l);
      report_->print("INVOICEHEADER2B");
      if (reason) reasons("INVOICEHEADER2C");
      lines_.push_back(l.invoiceNo);
      lines_.push_back("\t" + values);
    } else {
      auto& b = report_->band("INVOICEHEADER");
      shade(b);
      // without a job the number reaches over the job column
      b.control("?InvoiceNo").width = l.job.empty() ? 1530 : 1050;
      b.set("?InvoiceNo", l.invoiceNo);
      columns(b, l);
      report_->print("INVOICEHEADER");
      if (reason) reasons("INVOICEHEADERB");
      lines_.push_back(l.invoiceNo + "\t" + values);
    }
    if (!l.disputedReason.empty()) lines_.push_back("\t\t\t\t\t" + l.disputedReason);
  }

  void vendorEnd(const an::StandardVendor& v, bool paid, bool agingByVendor) {
    if (agingByVendor) {
      agingTotals(paid ? "VENDORTOTALS" : "VENDORTOTALSNOPAID", "Vendor Totals:", v.group, paid);
      exportAging("Vendor Totals:", v.group, paid, 0);
    } else {
      auto& b = report_->band("VENDORTOTALSBARE");
      shade(b);
      b.set("?VendorTotalText", v.totalText());
      b.set("?VendorAmountTotal", money(v.amountTotal));
      b.set("?VendorRetentionTotal", money(v.retentionTotal));
      b.set("?VendorDiscountTotal", money(v.discountTotal));
      b.set("?VendorGrossTotal", money(v.amountTotal + v.retentionTotal));
      report_->print("VENDORTOTALSBARE");
      // the export carries the totals the band prints
      lines_.push_back(v.totalText() + "\t\t\t\t" + exported(v.amountTotal) + "\t" + exported(v.retentionTotal) + "\t" +
                       exported(v.discountTotal) + "\t\tTotal Gross:\t" + exported(v.amountTotal + v.retentionTotal));
    }
    if (v.selected != 0) selected("VENDORSELECTED", v.selected, !agingByVendor);
    auto& space = report_->band("SPACE");
    agingByVendor ? plain(space) : shade(space);
    report_->print("SPACE");
    lines_.push_back("");
  }

  void selected(const char* band, Cents amount, bool bar) {
    amountLine(band, "\t\t\t\t\t\t\t\tSelected:\t", amount, bar);
  }
};

}  // namespace

void PrintAPAgingStandard() {
  StandardAgingReport r;
  RunReport(r);
}

}  // namespace twkap
