// "Co-Payee Report": the payments made out jointly to a vendor and a co-payee, co-payee by co-payee,
// with each co-payee's total and the report's.
#include <memory>

#include "report/report.h"
#include "rt/datetime.h"
#include "rt/text.h"
#include "twkap/analysis/copayee_rules.h"
#include "twkap/analysis/windows/aging_report_parts.h"
#include "twkap/analysis/windows/analysis_windows.h"
#include "twkap/frame/windows/report_look.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/shared/files.h"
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

constexpr const char* kCoPayTitle = "Co-Payee Report";
constexpr int kLine = an::kAgingLine;

// One table places both the captions in the page header and the values in the DETAIL band, so
// moving a column here moves both. The columns abut, each x being the last x plus its width: 0 +
// 2300 = 2300, 2300 + 600 = 2900, and so on up to 6300 + 1200 = 7500.
struct Column { const char* name; const char* caption; int x, w; Align a; };
constexpr Column kColumns[] = {
    {"?QVENDORNAME2", "Original Vendor", 0, 2300, Align::Left},  {"?QJOBID", "Job ID", 2300, 600, Align::Left},
    {"?QINVOICENO", "Invoice Number", 2900, 1300, Align::Left}, {"?QINVOICEDATE", "Inv Date", 4200, 550, Align::Left},
    {"?QCHECKNO", "Check #", 4750, 900, Align::Left},           {"?QCHECKDATE", "Check Date", 5650, 650, Align::Left},
    {"?QAMOUNT", "Amount", 6300, 1200, Align::Right},
};

// The box takes its height from the band, so the band must have its height before this call. The
// callers add it ahead of the band's other controls, and shade() is called on these bands before
// they are printed.
void addBar(report::Band& b) {
  b.add(report::boxControl("?Bar", 0, 0, an::kAgingWidth, b.height, report::kNoColor, 0));
}

// Builds the bands that Produce later fills and prints by name. The names given here must match
// those passed to band(), set() and print(), since only the string ties them together.
report::Layout coPayLayout(const std::vector<std::string>& limits) {
  report::Layout l;
  an::agingHeader(l, kCoPayTitle, 1060);
  auto& h = l.header;
  h.add(report::boxControl("?ShadeBox", 0, 740, an::kAgingWidth, 300, 0xE0E0E0, 0));
  h.add(report::textControl("?Head:CoPayee", "Co-Payee", 0, 760, 2000, 140, an::agingFont(8, true)));
  for (const auto& c : kColumns)
    h.add(report::textControl(std::string(c.name) + ":Head", c.caption, c.x, 890, c.w, 140, an::agingFont(8, true), c.a));
  auto& vh = l.addDetail("VENDORHEADER", 210);
  addBar(vh);
  vh.add(report::textControl("?QVENDORNAME", "", 0, 20, 3000, 160, an::agingFont(8, true)));
  vh.add(report::textControl("?VendorNoLabel", "Vendor #", 3100, 20, 500, 160, an::agingFont()));
  vh.add(report::fieldControl("?QVENDORID", "@n_6", 3600, 20, 600, 160, an::agingFont(), Align::Right));
  vh.add(report::textControl("?QVENDORPHONE", "", 4400, 20, 1400, 160, an::agingFont()));
  vh.add(report::lineControl("?Rule", 0, 195, 3000, 0));
  an::insuranceBands(l);
  auto& d = l.addDetail("DETAIL", kLine);
  addBar(d);
  for (const auto& c : kColumns) {
    const std::string n = c.name;
    // The picture is chosen by the control's name: dates are set as plain numbers and need a date
    // picture, the amount needs two decimals, and the rest is text.
    if (n == "?QINVOICEDATE" || n == "?QCHECKDATE")
      d.add(report::fieldControl(c.name, "@d01b", c.x, 0, c.w, kLine, an::agingFont(), c.a));
    else if (n == "?QAMOUNT")
      d.add(report::fieldControl(c.name, "@n-19.2", c.x, 0, c.w, kLine, an::agingFont(), c.a));
    else
      d.add(report::textControl(c.name, "", c.x, 0, c.w, kLine, an::agingFont(), c.a));
  }
  // The two total bands differ only in name and caption, which lets vendorTotal fill either one.
  // The rule and the amount sit at 6300, under the Amount column.
  for (auto [name, caption] : {std::pair{"VENDORTOTAL", "Vendor Total"}, {"GRANDTOTAL", "Report Total"}}) {
    auto& t = l.addDetail(name, 2 * kLine);
    addBar(t);
    t.add(report::lineControl("?Rule", 6300, 10, 1200, 0));
    t.add(report::textControl("?Caption", caption, 4750, 30, 1500, kLine, an::agingFont(8, true), Align::Right));
    t.add(report::fieldControl("?Total", "@n-19.2", 6300, 30, 1200, kLine, an::agingFont(8, true), Align::Right));
  }
  an::agingFooter(l, limits);
  return l;
}

class CoPayeeReport : public an::AgingFormatReport {
 public:
  CoPayeeReport() : AgingFormatReport(kCoPayTitle) {
    // Eight tab-separated columns, which the tabs in the later lines are counted against. A
    // payment line starts with one tab to leave Co-Payee empty; a total line starts with six, so
    // its caption falls in column 7 and its amount in column 8.
    headerCaptions_ = {"Co-Payee\tOriginal Vendor\tJob ID\tInvoice Number\tInv Date\tCheck #\tCheck Date\tAmount"};
  }
  std::string ProcedureName() const override { return "PrintAPCoPay"; }
  std::string DefaultPdfName() const override { return DataFolderFile("Co-Payee Report.pdf"); }

 private:
  void Produce(const APLimitsRecord& stored) override {
    const APLimitsRecord f = an::agingFormatAsOffered(stored);
    PDFFileName = DataFolderFile("Co-Payee Report.pdf");
    EmailMe = 0;
    today_ = rt::today();
    const uint32_t manager = an::Aging().jobManager;
    // The layout is given exactly 12 limit lines: missing ones stay blank, and the loop's bound
    // drops those past the twelfth.
    limits_.assign(12, "");
    const auto lines = an::coPayeeLimitLines(f, manager ? rt::clip(PRE.Name.str()) : std::string());
    for (size_t i = 0; i < lines.size() && i < 12; ++i) limits_[i] = lines[i];
    report::Layout layout = coPayLayout(limits_);
    // This must come before makeReport, which takes the layout over by move.
    if (GENERIC) layout.header.control("?QJOBID:Head").hidden = true;
    makeReport(std::move(layout), f, true);
    // Bars need both the option and a colour above 0, so a stored colour of 0 prints none.
    bars_ = f.ColorBars && f.BarColor > 0;
    barFill_ = ReportRgb(f.BarColor);
    lines_.push_back(CompanyName.str());
    lines_.push_back(kCoPayTitle);
    lines_.push_back("");
    lines_.append(headerCaptions_.begin(), headerCaptions_.end());

    const an::PickedLists picked = an::readPicked(f.LimitID);
    an::CoPayeeContext c;
    c.jobManager = manager;
    c.vendorTests = !picked.vendorTests.empty();
    c.jobTests = !picked.jobTests.empty();
    Cents grand = 0;
    int headings = 0;
    // A co-payee at a time: its heading, its payments and its total.
    an::streamCoPayees(f, c, [&](const std::vector<an::CoPayeeRow>& rows, size_t done, size_t total) {
      // The heading is taken from the first row, so a group must hold at least one row.
      const an::CoPayeeRow& first = rows.front();
      auto& vh = report_->band("VENDORHEADER");
      shade(vh);
      // Only the printed name is cut to 30 characters; the text line below carries it whole.
      vh.set("?QVENDORNAME", first.name.substr(0, 30));
      vh.set("?QVENDORID", std::to_string(first.coPayee));
      vh.set("?QVENDORPHONE", first.phone);
      report_->print("VENDORHEADER");
      lines_.push_back(first.name + "\t\tVendor # " + std::to_string(first.coPayee) + "\t\t" + first.phone);
      lines_.push_back(std::string(80, '-'));
      if (f.SelectedInvoices) insurance(first.coPayee);
      ++headings;
      Cents sum = 0;
      for (const an::CoPayeeRow& r : rows) {
        auto& d = report_->band("DETAIL");
        shade(d);
        d.set("?QVENDORNAME2", r.originalVendor);
        d.set("?QJOBID", r.jobId);
        d.set("?QINVOICENO", r.invoiceNo);
        d.set("?QINVOICEDATE", std::to_string(r.invoiceDate));
        d.set("?QCHECKNO", r.checkNo);
        d.set("?QCHECKDATE", std::to_string(r.checkDate));
        d.set("?QAMOUNT", money(r.amount));
        report_->print("DETAIL");
        lines_.push_back("\t" + r.originalVendor + "\t" + r.jobId + "\t" + r.invoiceNo + "\t" + exportedDate(r.invoiceDate) +
                         "\t" + r.checkNo + "\t" + exportedDate(r.checkDate) + "\t" + exported(r.amount));
        sum += r.amount;
      }
      grand += sum;
      vendorTotal("VENDORTOTAL", "Vendor Total:", sum);
      progressTo(done, total);
      return true;
    });
    // With one co-payee its own total is already the report's, and with none there is nothing to
    // add up, so the report total needs at least two headings.
    if (headings > 1) vendorTotal("GRANDTOTAL", "Report Total:", grand);
  }

  // Prints a total band and adds the matching text line, then a blank line to part the groups. The
  // caption goes to the text line only; the printed one is fixed in the layout.
  void vendorTotal(const char* band, const std::string& caption, Cents amount) {
    auto& b = report_->band(band);
    shade(b);
    b.set("?Total", money(amount));
    report_->print(band);
    lines_.push_back("\t\t\t\t\t\t" + caption + "\t" + exported(amount));
    lines_.push_back("");
  }
};

}  // namespace

void PrintAPCoPay() {
  CoPayeeReport r;
  RunReport(r);
}

TWKAP_EXPORT("", 0, "Co-Payee Report", PrintAPCoPay);

}  // namespace twkap
