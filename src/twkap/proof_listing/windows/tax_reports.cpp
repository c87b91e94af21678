// "Sales Tax Report by State" (PrintAPTaxReport) and the "GST / PST Liability Report" (PrintGSTPST):
// each prints the saved format whose id is in ReportFilter through the report frame.
#include <memory>

#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/windows/exports.h"
#include "twkap/frame/windows/report_look.h"
#include "twkap/frame/report_strings.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/proof_listing/proof_rules.h"
#include "twkap/proof_listing/windows/family_report.h"
#include "twkap/proof_listing/windows/proof_windows.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/tax_mode.h"
#include "ui/services.h"

namespace twkap {

namespace {

using namespace proof;
using report::Align;

// Height of one line of print. Bands that also carry a rule or some space add to it, as the sales
// totals do with kRow + 60 = 230.
constexpr int kRow = 170;

report::Control text(const std::string& name, const std::string& t, int x, int w, bool bold = false) {
  return report::textControl(name, t, x, 0, w, kRow, narrow(8, bold));
}
// The b at the end of the picture leaves a zero amount blank. zeroShown below is the same control
// without it, so the choice between the two decides how a zero looks on paper.
report::Control amount(const std::string& name, int x, int w = 850) {
  return report::fieldControl(name, "@n-21.2b", x, 0, w, kRow, narrow(), Align::Right);
}
// The GST / PST report prints its zeros: a province met on one side only shows the other's as 0.00.
report::Control zeroShown(const std::string& name, int x, int w = 850) {
  return report::fieldControl(name, "@n-21.2", x, 0, w, kRow, narrow(), Align::Right);
}
// The box goes in front of the other controls so that the texts lie over it, and it takes the
// band's height as it stands at the call. It starts without colour; Bars::shade looks it up by the
// name ?Bar, so each band that is shaded needs this call first.
void addBar(report::Band& b) { b.controls.insert(b.controls.begin(), report::boxControl("?Bar", 0, 0, 7750, b.height, report::kNoColor, 0)); }

// Readability bars: the bands alternate in runs of three, the first coloured.
struct Bars {
  bool on = false;
  uint32_t fill = 0;
  // Position in the cycle of six, shared by all the bands of a run. The colouring therefore runs
  // on across headings, details and totals and does not restart with a new kind of band.
  int counter = 0;
  void shade(report::Band& b) {
    if (!on) return;
    // Goes 0 to 1, then up to 6 and back to 1. Values 1, 2 and 3 are coloured and 4, 5 and 6
    // plain, so the seventh band printed is coloured again.
    counter = counter % 6 + 1;
    // The fill is written in both cases because a band object is printed many times and would
    // otherwise keep the colour of its last use.
    b.control("?Bar").fill = counter <= 3 ? fill : report::kNoColor;
  }
};

// ---- sales tax ------------------------------------------------------------------------------------

constexpr const char* kSalesTitle = "Sales Tax Report by State";

// Lays out the bands for either tax mode. Canada needs three figures, so the invoice amount moves
// left from 5150 to 4750, GST takes 5850 and PST takes 6850; elsewhere the single tax stands at
// 6850. The bands' x positions repeat those of the headings and have to be changed together with
// them.
report::Layout salesLayout(bool canada) {
  report::Layout l;
  familyHeader(l, kSalesTitle, 850);
  auto& h = l.header;
  struct Head { const char* name; const char* text; int x; int w; Align a; };
  const Head heads[] = {{"?Head:Vendor", "Vendor ID / Name", 0, 1900, Align::Left},
                        {"?Head:Invoice", "Invoice Number", 1950, 1000, Align::Left},
                        {"?Head:Paid", "Paid Date", 2950, 600, Align::Left},
                        {"?Head:Description", "Description", 3550, 1500, Align::Left},
                        {"?Head:Amount", "Invoice Amount", canada ? 4750 : 5150, 850, Align::Right},
                        {"?Head:GST", "GST Amount", 5850, 900, Align::Right},
                        {"?Head:Tax", canada ? "PST Amount" : "Tax Amount", 6850, 900, Align::Right}};
  for (const auto& hd : heads) h.add(report::textControl(hd.name, hd.text, hd.x, 650, hd.w, kRow, narrow(8, true), hd.a));
  // The GST heading exists in both modes and is merely hidden, but the PST controls in the bands
  // are created for Canada alone. That is why Produce tests canada before it sets any of them.
  h.control("?Head:GST").hidden = !canada;
  auto& sh = l.addDetail("STATEHEADER", kRow + 60);
  sh.add(text("?LOC:StateHeader", "", 0, 6000, true));
  auto& d = l.addDetail("DETAIL", kRow);
  d.add(report::fieldControl("?IQVendorID", "@n_6", 0, 0, 400, kRow, narrow()));
  d.add(text("?IQVendorName", "", 450, 1450));
  d.add(text("?IQInvoiceNo", "", 1950, 1000));
  d.add(report::fieldControl("?IQInvoiceDate", "@d01b", 2950, 0, 600, kRow, narrow()));
  d.add(text("?IQDescription", "", 3550, canada ? 1150 : 1450));
  d.add(amount("?IQAmount", canada ? 4750 : 5150));
  // The same control name serves both modes: ?IQTax stands under GST in Canada and under the last
  // column elsewhere, so Produce can set it without a test.
  if (canada) d.add(amount("?IQTax", 5850));
  if (canada) d.add(amount("?IQPST", 6850));
  else d.add(amount("?IQTax", 6850));
  auto& li = l.addDetail("DETAILLINEITEMS", kRow);
  li.add(text("?LOC:DetailDescription", "", 450, canada ? 4250 : 4550));
  li.add(amount("?DQAmount", canada ? 4750 : 5150));
  if (canada) li.add(amount("?DQTaxAmount", 5850));
  if (canada) li.add(amount("?DQPSTAmount", 6850));
  else li.add(amount("?DQTaxAmount", 6850));
  auto& t = l.addDetail("TOTALS", kRow + 60);
  t.add(report::lineControl("?Rule", 4600, 20, 3150, 0));
  t.add(report::textControl("?LOC:TotalString", "", 0, 40, 4500, kRow, narrow(8, true), Align::Right));
  // amount() places its control at the top of the band; the total is moved down to 40 to stand
  // below the rule at 20.
  auto putTotal = [&](const char* n, int x) {
    auto c = amount(n, x);
    c.y = 40;
    t.add(c);
  };
  putTotal("?LOC:TotalAmount", canada ? 4750 : 5150);
  if (canada) putTotal("?LOC:TotalTax", 5850);
  // The last column is PST in Canada, where the line above has already placed ?LOC:TotalTax, and
  // the only tax elsewhere.
  putTotal(canada ? "?LOC:TotalPST" : "?LOC:TotalTax", 6850);
  auto& g = l.addDetail("GRANDTOTALS", kRow + 80);
  g.add(report::lineControl("?Rule", 4600, 20, 3150, 0));
  g.add(report::lineControl("?Rule2", 4600, 45, 3150, 0));
  g.add(report::textControl("?Caption", "Grand Totals", 0, 60, 4500, kRow, narrow(8, true), Align::Right));
  // As putTotal, but at 60, since the grand totals have a second rule at 45.
  auto put = [&](const char* n, int x) {
    auto c = amount(n, x);
    c.y = 60;
    g.add(c);
  };
  put("?LOC:GrandAmount", canada ? 4750 : 5150);
  if (canada) put("?LOC:GrandTax", 5850);
  if (canada) put("?LOC:GrandPST", 6850);
  else put("?LOC:GrandTax", 6850);
  // Done last, when the five bands exist with their final heights. The page header gets no bar.
  for (const char* b : {"STATEHEADER", "DETAIL", "DETAILLINEITEMS", "TOTALS", "GRANDTOTALS"}) addBar(l.band(b));
  return l;
}

// One run of the sales-tax report. Produce builds the layout and the figures, then prints band by
// band, and beside each printed band adds a tab-separated line to lines_ with the same content for
// export.
class SalesTaxReportRun : public FamilyReport {
 public:
  SalesTaxReportRun() : FamilyReport(kSalesTitle, "Sales Tax Report by State.pdf", "APInv") {}
  std::string ProcedureName() const override { return "PrintAPTaxReport"; }

 private:
  void Produce(const APLimitsRecord& saved) override {
    // The file name and the e-mail and export switches are set afresh at the start, so nothing
    // chosen for an earlier report carries over into this one.
    PDFFileName = DefaultPdfName();
    EmailMe = 0;
    ExportMe = 0;
    const bool canada = canadianTaxes();
    // From here on the adjusted copy f is used, not the saved format; reading saved further down
    // would bypass what salesTaxChoices settled.
    const APLimitsRecord f = salesTaxChoices(saved, GENERIC != 0);
    footerFromFormat(f);
    report::Layout layout = salesLayout(canada);
    // In the detail format the invoice's own amounts are set bold, to stand out from the line
    // items printed beneath them. It has to happen before the layout is moved into makeReport.
    if (clip(f.ReportFormat.str()) == "D")
      for (const char* n : {"?IQAmount", "?IQTax"}) layout.band("DETAIL").control(n).font.bold = true;
    // Kept apart from the loop above because ?IQPST is not in the layout outside Canada.
    if (canada && clip(f.ReportFormat.str()) == "D") layout.band("DETAIL").control("?IQPST").font.bold = true;
    makeReport(std::move(layout), f);
    // Bars need both the switch and a colour above zero; with BarColor 0 the report stays plain
    // even when ColorBars is set.
    bars_.on = f.ColorBars && f.BarColor > 0;
    bars_.fill = ReportRgb(f.BarColor);
    // The export starts with the company, the title, an empty line and the column headings. Lines
    // added later count their tabs against these headings.
    lines_ = {rt::clip(CompanyName.str()), kSalesTitle, ""};
    lines_.push_back(std::string("Vendor ID\tVendor Name\tInvoice Number\tPaid Date\tDescription\tInvoice Amount\t") +
                     (canada ? "GST Amount\tPST Amount" : "Tax Amount"));
    const SalesTaxReport rep = buildSalesTax(f, canada);
    // Gives the closing columns of each export line. PST is added only in Canada, so the number of
    // columns stays equal to the heading's.
    auto amounts = [&](Cents a, Cents t, Cents p) {
      return exported(a) + "\t" + exported(t) + (canada ? "\t" + exported(p) : std::string());
    };
    for (const TaxGroup& g : rep.groups) {
      print("STATEHEADER", [&](report::Band& b) { b.set("?LOC:StateHeader", g.heading); });
      lines_.push_back(g.heading);
      for (const TaxInvoice& i : g.invoices) {
        print("DETAIL", [&](report::Band& b) {
          b.set("?IQVendorID", std::to_string(i.vendorId));
          b.set("?IQVendorName", i.vendorName);
          b.set("?IQInvoiceNo", i.invoiceNo);
          // The date goes in as a plain number and the control's @d01b picture formats it; the
          // export line has no picture, so it calls exportedDate itself.
          b.set("?IQInvoiceDate", std::to_string(i.paidDate));
          b.set("?IQDescription", i.description);
          b.set("?IQAmount", money(i.amount));
          b.set("?IQTax", money(i.tax));
          if (canada) b.set("?IQPST", money(i.pst));
        });
        lines_.push_back(std::to_string(i.vendorId) + "\t" + i.vendorName + "\t" + i.invoiceNo + "\t" + exportedDate(i.paidDate) +
                         "\t" + i.description + "\t" + amounts(i.amount, i.tax, i.pst));
        for (const TaxLineItem& li : i.items) {
          print("DETAILLINEITEMS", [&](report::Band& b) {
            b.set("?LOC:DetailDescription", li.text);
            b.set("?DQAmount", money(li.amount));
            b.set("?DQTaxAmount", money(li.tax));
            if (canada) b.set("?DQPSTAmount", money(li.pst));
          });
          // Two tabs put the text under Invoice Number, the third column, and three more lead to
          // Invoice Amount, the sixth.
          lines_.push_back("\t\t" + li.text + "\t\t\t" + amounts(li.amount, li.tax, li.pst));
        }
      }
      print("TOTALS", [&](report::Band& b) {
        b.set("?LOC:TotalString", g.totalText);
        b.set("?LOC:TotalAmount", money(g.amount));
        b.set("?LOC:TotalTax", money(g.tax));
        if (canada) b.set("?LOC:TotalPST", money(g.pst));
      });
      // Four tabs put the caption under Description, the fifth column, so the figures after the
      // next tab fall under the same headings as the invoices'.
      lines_.push_back("\t\t\t\t" + g.totalText + "\t" + amounts(g.amount, g.tax, g.pst));
    }
    if (rep.grandTotals()) {
      print("GRANDTOTALS", [&](report::Band& b) {
        b.set("?LOC:GrandAmount", money(rep.amount));
        b.set("?LOC:GrandTax", money(rep.tax));
        if (canada) b.set("?LOC:GrandPST", money(rep.pst));
      });
      lines_.push_back("\t\t\t\tGrand Totals\t" + amounts(rep.amount, rep.tax, rep.pst));
    }
  }
  // Shades, fills and prints one band. The band object is reused, so fill must set each control
  // whose value changes from row to row, or the previous row's value would be printed again. The
  // bar cycle moves one step per call.
  template <class F>
  void print(const char* band, F fill) {
    auto& b = report_->band(band);
    bars_.shade(b);
    fill(b);
    report_->print(band);
  }
  static std::string clip(std::string_view s) { return rt::clip(s); }
  Bars bars_;
};

// ---- GST / PST ------------------------------------------------------------------------------------

constexpr const char* kGstTitle = "GST / PST Liability Report";
// Used both as the printed caption and in the export line, so the two say the same.
constexpr const char* kVendorPstCaption = "PST paid to vendors (a cost, not claimable back) is in the net below:";

report::Layout gstLayout() {
  report::Layout l;
  familyHeader(l, kGstTitle, 850);
  struct Head { const char* text; int x; int w; Align a; };
  const Head heads[] = {{"Customer / Vendor", 0, 2200, Align::Left}, {"Invoice #", 2250, 900, Align::Left},
                        {"Invoice Date", 3150, 650, Align::Left},    {"Amount", 3800, 950, Align::Right},
                        {"GST Amount", 4750, 850, Align::Right},     {"PST Amount", 5600, 850, Align::Right},
                        {"Province", 6550, 1200, Align::Left}};
  int n = 0;
  for (const auto& hd : heads)
    l.header.add(report::textControl("?Head" + std::to_string(n++), hd.text, hd.x, 650, hd.w, kRow, narrow(8, true), hd.a));
  // The receivable and payable rows have the same control names and places, which lets the one row
  // lambda in Produce fill either band by its name. The total bands below are paired in the same
  // way for the total lambda.
  for (const char* name : {"ARInvoice", "APInvoice"}) {
    auto& d = l.addDetail(name, kRow);
    d.add(text("?Party", "", 0, 2200));
    d.add(text("?Invoice", "", 2250, 900));
    d.add(report::fieldControl("?Date", "@d01b", 3150, 0, 650, kRow, narrow()));
    d.add(zeroShown("?Amount", 3800, 950));
    d.add(zeroShown("?GST", 4750));
    d.add(zeroShown("?PST", 5600));
    d.add(text("?Province", "", 6550, 1200));
  }
  for (const char* name : {"ARInvoiceTotal", "APInvoiceTotal"}) {
    auto& t = l.addDetail(name, kRow + 60);
    t.add(report::lineControl("?Rule", 3800, 20, 2650, 0));
    t.add(report::textControl("?TotalString", "", 0, 40, 3700, kRow, narrow(8, true), Align::Right));
    auto a = zeroShown("?Amount", 3800, 950);
    a.y = 40;
    t.add(a);
    auto g = zeroShown("?GST", 4750);
    g.y = 40;
    t.add(g);
    auto p = zeroShown("?PST", 5600);
    p.y = 40;
    t.add(p);
  }
  auto& pt = l.addDetail("ProvinceTotal", kRow + 80);
  // The caption runs across the Amount column, because a province's net line has only tax figures.
  // It ends at 4700, just before GST at 4750.
  pt.add(report::textControl("?TotalString", "", 0, 0, 4700, kRow, narrow(8, true), Align::Right));
  pt.add(zeroShown("?GST", 4750));
  pt.add(zeroShown("?PST", 5600));
  // At 210 in a band 250 high, the rule lies under the net line and closes the province.
  pt.add(report::lineControl("?Rule", 0, kRow + 40, 7750, 0));
  // The PST paid to vendors is a cost, not a tax credit: the net PST counts it, and this line above
  // the net says how much of it that is, so that no one reads the net's minus as PST to be claimed
  // back.
  for (const char* name : {"VendorPST", "TotalVendorPST"}) {
    auto& v = l.addDetail(name, kRow + 40);
    v.add(report::textControl("?Caption", kVendorPstCaption, 0, 0, 4700, kRow, narrow(8, false), Align::Right));
    v.add(zeroShown("?PST", 5600));
  }
  auto& gt = l.addDetail("GrandTotal", kRow + 100);
  gt.add(report::lineControl("?Rule", 4750, 20, 1700, 0));
  gt.add(report::lineControl("?Rule2", 4750, 45, 1700, 0));
  auto cap = report::textControl("?Caption", "Total Net Due", 0, 60, 4700, kRow, narrow(8, true), Align::Right);
  gt.add(cap);
  auto g = zeroShown("?GST", 4750);
  g.y = 60;
  gt.add(g);
  auto p = zeroShown("?PST", 5600);
  p.y = 60;
  gt.add(p);
  for (const char* b : {"ARInvoice", "APInvoice", "ARInvoiceTotal", "APInvoiceTotal", "ProvinceTotal", "VendorPST", "GrandTotal",
                        "TotalVendorPST"})
    addBar(l.band(b));
  return l;
}

// One run of the GST/PST report. Produce prints the provinces and keeps any read error in error_;
// Notify uses that, and whether the format was found, to decide what the user is told when nothing
// was printed.
class GstReportRun : public FamilyReport {
 public:
  GstReportRun() : FamilyReport(kGstTitle, "GST PST Liability Report.pdf", "APInv") {}
  std::string ProcedureName() const override { return "PrintGSTPST"; }
  // With no qualifying invoice the preview's note is the report texts' own "Nothing to Preview.".
  bool ExplainsNothingByLimits() const override { return false; }
  void Notify(const std::string& title, const std::string& text, const std::string& button) override {
    // The notice for an empty report is recognised by its exact text, in either of its two
    // wordings. If the frame's wording changes, these comparisons must still draw on the same
    // source.
    const bool nothing = text == DisplayStrings().NothingToPrvwText || text == NothingToPrintReason(PrimaryRecordCount());
    // a report that stopped on a read error has said why
    if (!error_.empty() && nothing) return;
    // The format named by ReportFilter was not found, so the notice gives its id. It goes straight
    // to StandardReportHost, past FamilyReport's own handling.
    if (nothing && !found_) {
      StandardReportHost::Notify("Nothing to Print...", "The report format " + std::to_string(target_) + " is no longer on file.",
                                 button);
      return;
    }
    FamilyReport::Notify(title, text, button);
  }

 private:
  void Produce(const APLimitsRecord& f) override {
    PDFFileName = DefaultPdfName();
    EmailMe = 0;
    ExportMe = 0;
    limits_ = gstFooterLines(f);
    // Fixes the list at twelve entries: a shorter one is filled up with empty strings and a longer
    // one is cut.
    limits_.resize(12);
    makeReport(gstLayout(), f);
    bars_.on = f.ColorBars && f.BarColor > 0;
    bars_.fill = ReportRgb(f.BarColor);
    lines_ = {rt::clip(CompanyName.str()), kGstTitle, "",
              "Customer/Vendor\tInvoice #\tInvoice Date\tAmount\tGST Amount\tPST Amount\tProvince"};
    const GstReport rep = buildGstPst(f);
    // Stops before the first band, so no partial figures are printed. The text is kept in error_
    // because the frame will still report an empty run, and Notify then drops that second message.
    if (!rep.readError.empty()) {
      error_ = rep.readError;
      ui::message(rep.readError, "GST / PST Report Not Complete", ui::Icon::Hand);
      return;
    }
    auto row = [&](const char* band, const GstRow& r) {
      auto& b = report_->band(band);
      bars_.shade(b);
      b.set("?Party", r.party);
      b.set("?Invoice", r.invoice);
      b.set("?Date", std::to_string(r.date));
      b.set("?Amount", money(r.amount));
      b.set("?GST", money(r.gst));
      b.set("?PST", money(r.pst));
      b.set("?Province", r.province);
      report_->print(band);
      lines_.push_back(r.party + "\t" + r.invoice + "\t" + exportedDate(r.date) + "\t" + exported(r.amount) + "\t" + exported(r.gst) +
                       "\t" + exported(r.pst) + "\t" + r.province);
    };
    // Prints a total band and its export line. The label falls under Invoice # and the two tabs
    // after it skip Invoice Date, so the amount lands in the fourth column. An empty line follows
    // in the export only.
    auto total = [&](const char* band, const std::string& label, Cents a, Cents g, Cents p) {
      auto& b = report_->band(band);
      bars_.shade(b);
      b.set("?TotalString", label);
      b.set("?Amount", money(a));
      b.set("?GST", money(g));
      b.set("?PST", money(p));
      report_->print(band);
      lines_.push_back("\t" + label + "\t\t" + exported(a) + "\t" + exported(g) + "\t" + exported(p));
      lines_.push_back("");
    };
    // above a net line, the PST paid to vendors that it counts (as paid: less), when there is any
    auto vendorPst = [&](const char* band, Cents paid) {
      // With no PST paid the band is left out altogether, which also leaves the bar cycle where it
      // was.
      if (paid == 0) return;
      auto& b = report_->band(band);
      bars_.shade(b);
      // The sum is kept as a positive payment and shown negated: 12.50 paid prints as -12.50,
      // matching its effect on the net below.
      b.set("?PST", money(-paid));
      report_->print(band);
      lines_.push_back(std::string("\t\t") + kVendorPstCaption + "\t\t\t" + exported(-paid));
    };
    // The bands must be printed in reading order, since each goes out at once: receivables and
    // their total, payables and theirs, the vendor PST, then the net. Both totals print even when
    // a province has rows on one side only, the empty side then having no rows above its total.
    for (const GstProvince& p : rep.provinces) {
      for (const GstRow& r : p.ar) row("ARInvoice", r);
      total("ARInvoiceTotal", "Total AR for " + p.name, p.arAmount, p.arGst, p.arPst);
      for (const GstRow& r : p.ap) row("APInvoice", r);
      total("APInvoiceTotal", "Total AP for " + p.name, p.apAmount, p.apGst, p.apPst);
      vendorPst("VendorPST", p.apPst);
      auto& b = report_->band("ProvinceTotal");
      bars_.shade(b);
      b.set("?TotalString", "Net Due for " + p.name);
      b.set("?GST", money(p.netGst));
      b.set("?PST", money(p.netPst));
      report_->print("ProvinceTotal");
      // Two tabs before the label and two after it bring net GST under the fifth column and net
      // PST under the sixth.
      lines_.push_back("\t\tNet Due for " + p.name + "\t\t" + exported(p.netGst) + "\t" + exported(p.netPst));
      lines_.push_back("");
    }
    // Leaves before the grand total: with no province there is nothing to add up, and a lone total
    // band would make an empty report look like a printed one.
    if (rep.provinces.empty()) return;
    Cents vendorsPst = 0;
    // Added up from the provinces' own figures, so this line agrees with the sum of the VendorPST
    // lines printed above it.
    for (const GstProvince& p : rep.provinces) vendorsPst += p.apPst;
    vendorPst("TotalVendorPST", vendorsPst);
    auto& g = report_->band("GrandTotal");
    bars_.shade(g);
    g.set("?GST", money(rep.totalGst));
    g.set("?PST", money(rep.totalPst));
    report_->print("GrandTotal");
    lines_.push_back("\t\tTotal Net Due:\t\t" + exported(rep.totalGst) + "\t" + exported(rep.totalPst));
    lines_.push_back("");
  }
  Bars bars_;
  // Empty unless the figures could not be read. Produce sets it and Notify tests it.
  std::string error_;
};

}  // namespace

// The run object lives for one call, so the bar cycle and the export lines start anew each time
// the report is printed.
void PrintAPTaxReport() {
  SalesTaxReportRun r;
  RunReport(r);
}

void PrintGSTPST() {
  GstReportRun r;
  RunReport(r);
}

TWKAP_EXPORT("", 0, "Sales Tax Report", PrintAPTaxReport);
TWKAP_EXPORT("", 0, "GST / PST Report", PrintGSTPST);

}  // namespace twkap
