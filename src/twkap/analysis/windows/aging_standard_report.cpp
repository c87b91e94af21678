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
#include "twkap/analysis/windows/saved_format_report.h"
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
using report::Align;

constexpr int kWidth = 7500;
constexpr int kLine = 160;

report::Font narrow(double size = 8, bool bold = false) { return {"Arial Narrow", size, bold}; }

std::string money(Cents c) { return rt::Decimal::fromScaled(c, 2).toString(); }
std::string exported(Cents c) {
  std::string t = rt::format(rt::Decimal::fromScaled(c, 2), "@n-18.2");
  t.erase(0, t.find_first_not_of(' '));
  return rt::clip(t);
}
std::string exportedDate(int32_t d) { return d ? rt::clip(rt::format((long long)d, "@d01")) : std::string(); }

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
  b.add(amount("?Discount", 3400, 540, "@n-19.2b"));
  b.add(text("?ExpiredMark", 3950, 60));
  b.add(text("?Expires", 4020, 430));
  b.add(text("?DuePaid", 4460, 1000));
  b.add(text("?Type", 5470, 330));
  b.add(text("?PayInfo", 5810, 1250));
  b.add(report::fieldControl("?Ref", "@n_10b", 7070, 0, 430, kLine, narrow(), Align::Right));
}
void reasonColumns(report::Band& b) {
  b.add(text("?DisputedReason", 3400, 1500));
  b.add(text("?VoidReason", 5810, 1690));
}

// The aging analysis block: a heading, the captions, the open (and paid) rows and the totals at
// the right.
void agingBlock(report::Layout& l, const std::string& name, bool paid) {
  const int rows = paid ? 6 : 5;
  auto& b = l.addDetail(name, rows * kLine + 160);
  b.add(report::lineControl("?Rule1", 0, 70, 2000, 0));
  b.add(report::textControl("?Heading", "A G I N G    A N A L Y S I S", 2050, 0, 1900, kLine, narrow(8, true), Align::Center));
  b.add(report::lineControl("?Rule2", 4000, 70, 1300, 0));
  b.add(report::textControl("?RowLabel", "", 0, kLine, 1100, kLine, narrow(8, true)));
  const char* captions[] = {"Current", "1 to 30 days", "to 60 days", "to 90 days", "over 90"};
  for (int i = 0; i < 5; ++i) {
    b.add(report::textControl("?Caption" + std::to_string(i), captions[i], 1100 + i * 840, kLine, 800, kLine,
                              narrow(8, true), Align::Right));
    b.add(report::fieldControl("?Open" + std::to_string(i), "@n-19.2", 1100 + i * 840, 2 * kLine, 800, kLine, narrow(),
                               Align::Right));
    if (paid)
      b.add(report::fieldControl("?Paid" + std::to_string(i), "@n-19.2", 1100 + i * 840, 3 * kLine, 800, kLine,
                                 narrow(), Align::Right));
  }
  b.add(report::textControl("?OpenLabel", "Open Invoices:", 0, 2 * kLine, 1100, kLine, narrow()));
  if (paid) b.add(report::textControl("?PaidLabel", "Paid Invoices:", 0, 3 * kLine, 1100, kLine, narrow()));
  std::vector<std::pair<const char*, const char*>> right = {
      {"?GrossLabel", "Gross Due:"}, {"?DiscountLabel", "Discount:"}, {"?RetainageLabel", "Retainage:"}};
  if (paid) right.push_back({"?PaidTotalLabel", "Total Paid:"});
  right.push_back({"?NetLabel", "Net Due:"});
  int y = 0;
  for (const auto& [label, caption] : right) {
    b.add(report::textControl(label, caption, 5500, y, 800, kLine, narrow()));
    std::string field = std::string(label);
    field.replace(field.find("Label"), 5, "");
    b.add(report::fieldControl(field, "@n-19.2", 6300, y, 1200, kLine, narrow(), Align::Right));
    y += kLine;
  }
  b.add(report::lineControl("?Rule3", 0, rows * kLine + 60, kWidth, 0));
}

report::Layout standardLayout(const std::vector<std::string>& limits) {
  report::Layout l;
  l.title = an::kStandardTitle;
  l.paper.left = l.paper.right = 500;
  l.paper.top = 500;
  l.paper.bottom = 250;
  auto& h = l.header;
  h.height = 1060;
  h.add(report::boxControl("?ShadeBox", 0, 740, kWidth, 300, 0xE0E0E0, 0));
  h.add(report::textControl("?CompanyName", CompanyName.str().substr(0, 40), 0, 0, 6000, 300, narrow(16)));
  h.add(report::textControl("?ReportTitle", an::kStandardTitle, 0, 290, 6000, 280, narrow(14)));
  h.add(report::fieldControl("?RunDate", "@d01", 6700, 0, 800, 167, narrow(9), Align::Right));
  h.add(report::fieldControl("?RunTime", "@t3", 6700, 167, 800, 167, narrow(9), Align::Right));
  h.add(report::textControl("?JobTitle", "", 0, 570, kWidth, 167, narrow(9, true)));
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
  h.add(report::lineControl("?Line:Heading", 0, 1045, kWidth, 0));

  auto& vh = l.addDetail("VENDORHEADING", 190);
  addBar(vh);
  vh.add(report::textControl("?PQVENDORNAME", "", 0, 20, 3500, 160, narrow(8, true)));
  vh.add(report::textControl("?PQPHONECONTACT", "", 3600, 20, 3900, 160, narrow(8)));

  auto& ih = l.addDetail("INSURANCEHEADER", 200);
  const Head ins[] = {{"?Ins:Type", "", "Insurance Type", 300, 1150, Align::Left},
                      {"?Ins:Carrier", "", "Carrier", 1500, 1450, Align::Left},
                      {"?Ins:Policy", "", "Policy Number", 3000, 1050, Align::Left},
                      {"?Ins:Expires", "", "Expires", 4100, 480, Align::Left},
                      {"?Ins:Coverage", "", "Coverage Amount", 4600, 800, Align::Right},
                      {"?Ins:Surcharge", "", "Surcharge if Expired", 5450, 700, Align::Right},
                      {"?Ins:Compliance", "", "Compliance Status", 6200, 1300, Align::Left}};
  for (const auto& hd : ins) ih.add(report::textControl(hd.name, hd.bottom, hd.x, 0, hd.w, kLine, narrow(8, true), hd.a));
  ih.add(report::lineControl("?Line:Insurance", 300, 170, kWidth - 300, 0));
  auto& id = l.addDetail("INSURANCEDETAIL", kLine);
  id.add(text("?IQTYPE", 300, 1150));
  id.add(text("?IQCARRIER", 1500, 1450));
  id.add(text("?IQPOLICY", 3000, 1050));
  id.add(report::fieldControl("?IQEXPIRATION", "@d01b", 4100, 0, 480, kLine, narrow()));
  id.add(amount("?IQCOVERAGE", 4600, 800, "@n-19.2b"));
  id.add(amount("?IQSURCHARGE", 5450, 700, "@n7.2~%~"));
  id.add(text("?IQCOMPLIANCE", 6200, 1300));
  auto& ifo = l.addDetail("INSURANCEFOOTER", 60);
  ifo.add(report::lineControl("?Line:InsuranceEnd", 300, 30, kWidth - 300, 0));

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

  agingBlock(l, "VENDORTOTALS", true);
  agingBlock(l, "VENDORTOTALSNOPAID", false);
  agingBlock(l, "PAGEBREAK", true);
  agingBlock(l, "PAGEBREAKNOPAID", false);
  agingBlock(l, "REPORTTOTALS", true);
  agingBlock(l, "REPORTTOTALSNOPAID", false);
  for (const char* name : {"VENDORSELECTED", "TSFPTOTAL"}) {
    auto& s = l.addDetail(name, 170);
    addBar(s);
    s.add(report::textControl("?SelectedLabel", "Selected:", 5500, 10, 800, kLine, narrow(8, true)));
    s.add(report::fieldControl("?Selected", "@n-19.2", 6300, 10, 1200, kLine, narrow(8, true), Align::Right));
  }
  auto& space = l.addDetail("SPACE", 100);
  addBar(space);

  auto& ft = l.footer;
  ft.height = 900;
  ft.add(report::lineControl("?FooterLine", 0, 0, kWidth, 0));
  for (int i = 0; i < 12; ++i) {
    const std::string line = i < int(limits.size()) ? limits[size_t(i)].substr(0, 100) : std::string();
    const int x[] = {0, 2500, 5000};
    ft.add(report::textControl("?LIMIT" + std::to_string(i + 1), line, x[i / 4], 40 + (i % 4) * 140, 2450, 140, narrow(6.5)));
  }
  ft.add(report::textControl("?PageLabel", "Page:", 0, 650, 400, 200, narrow(9)));
  auto& page = ft.add(report::textControl("?PageNo", "{page}", 400, 650, 500, 200, narrow(9)));
  page.pageText = report::PageText::Numbered;
  ft.add(report::textControl("?FooterMessage", ReportFooterMessage.str(), 1000, 650, 6500, 200, narrow(8)));
  return l;
}

// Landscape: the page turns and every position across (and every width above 10) grows by 1.3.
void turnLandscape(report::Layout& l) {
  l.paper.landscape = true;
  auto widen = [](report::Band& b) {
    for (auto& c : b.controls) {
      c.x = int(c.x * 1.3);
      if (c.width > 10) c.width = int(c.width * 1.3);
    }
  };
  widen(l.header);
  widen(l.footer);
  for (auto& d : l.details) widen(d);
}

// Without job cost: no job and retainage headings.
void hideJobColumns(report::Layout& l) {
  l.header.control("?Head:Job").hidden = true;
  l.header.control("?Head:Retainage").hidden = true;
}

class StandardAgingReport : public an::SavedFormatReport {
 public:
  std::string ProcedureName() const override { return "PrintAPAgingStandard"; }
  // Nothing printed is told against the posted invoices the limits left out.
  long PrimaryRecordCount() override {
    db::Buffer<APInvRecord> b("APInv");
    db::Access<APInvRecord> a(b);
    return std::max(0L, a.Records());
  }
  bool Landscape() const override { return landscape_; }
  // Nothing printed because the format is gone: said so, not blamed on the limits.
  void Notify(const std::string& title, const std::string& text, const std::string& button) override {
    const bool missing = !found_ && text == NothingToPrintReason(PrimaryRecordCount());
    StandardReportHost::Notify(title, missing ? "The report format " + std::to_string(target_) + " is no longer on file." : text,
                               button);
  }
  std::string DefaultPdfName() const override {
    return DataFolderFile("Aging Report.pdf");
  }
  std::vector<std::string> FooterLimits() const override {
    return FooterLimitLines(limits_);
  }
  void Export(const std::vector<std::string>& tail) override {
    ExportAfter(lines_, tail);
  }

 private:
  void Produce(const APLimitsRecord& chosen) override {
    APLimitsRecord f = chosen;
    const int32_t today = rt::today();
    an::AgingModule& m = an::Aging();
    std::string error;
    if (!an::applyAndSaveDuePreset(f, today, &error)) ui::message(error, "", ui::Icon::Exclamation);
    const an::PickedLists picked = an::readPicked(f.LimitID);

    // the footer: the format's limits, then the managed jobs
    RptLimitQ.free();
    for (const std::string& line : an::agingLimitLines(f, picked)) {
      RptLimitQRecord r;
      r.Line = line;
      RptLimitQ.add(r);
    }
    if (m.jobManager) {
      RptLimitQRecord r;
      r.Line = "Jobs managed by " + rt::clip(PRE.Name.str()) + " only";
      RptLimitQ.add(r);
    }
    limits_.assign(12, "");
    for (size_t i = 0; i < 12; ++i) {
      RptLimitQRecord r;
      if (RptLimitQ.get(i + 1, r) == 0) limits_[i] = r.Line.str();
    }

    report::Layout layout = standardLayout(limits_);
    layout.header.control("?RunDate").text = std::to_string(today);
    layout.header.control("?RunTime").text = std::to_string(rt::clock());
    landscape_ = rt::clip(f.Orientation.str()) == "L";
    if (landscape_) turnLandscape(layout);
    std::vector<std::string> footer = {"?RunDate", "?RunTime", "?PageLabel", "?PageNo", "?FooterMessage"};
    for (int i = 1; i <= 12; ++i) footer.push_back("?LIMIT" + std::to_string(i));
    const UserReportFont font = CurrentUserReportFont();
    ApplyReportLook(layout, {{"?CompanyName", "?ReportTitle"}, {"?ShadeBox"}, footer}, &font);
    if (GENERIC) hideJobColumns(layout);
    report_ = std::make_unique<report::Report>(std::move(layout));
    if (!f.SeparateByJob) exportHeader("");

    an::SelectionContext c;
    c.today = today;
    c.jobManager = m.jobManager;
    c.vendorTests = !picked.vendorTests.empty();
    c.jobTests = !picked.jobTests.empty();
    const an::AgingSelection s = an::selectAging(f, c);
    const an::StandardReport rep = an::buildStandard(f, s, today);
    print(f, rep);
  }

  void exportHeader(const std::string& jobTitle) {
    lines_.push_back(CompanyName.str());
    lines_.push_back(an::kStandardTitle);
    lines_.push_back(jobTitle);
    lines_.push_back("");
    lines_.push_back("\t\tInvoice\tFiscal\t\t\tDiscount\t\t");
    lines_.push_back("Invoice Number\tJob ID\tDate\tPeriod\tAmount\tRetainage\tAmount\tExpires\tDue/Paid\tType\tPayment Information\tRef");
  }

  // A band, shaded when it is one of the first three of every six.
  void shade(report::Band& b) {
    if (!bars_) return;
    counter_ = counter_ % 6 + 1;
    b.control("?Bar").fill = counter_ <= 3 ? barFill_ : report::kNoColor;
  }
  void plain(report::Band& b) {
    if (bars_) b.control("?Bar").fill = report::kNoColor;
  }

  void print(const APLimitsRecord& f, const an::StandardReport& rep) {
    bars_ = f.ColorBars && f.BarColor > 0;
    barFill_ = ReportRgb(f.BarColor);
    counter_ = 0;
    const bool paid = f.PayStatusPaid != 0;
    const bool agingByVendor = f.RetentionInApprovedAmount != 0;
    size_t done = 0, total = 0;
    for (const auto& sec : rep.sections)
      for (const auto& v : sec.vendors) total += v.lines.size();
    for (const auto& sec : rep.sections) {
      if (sec.vendors.empty()) continue;
      report_->layout().header.control("?JobTitle").text = sec.title;
      if (sec.byJob) exportHeader(sec.title);
      for (size_t vi = 0; vi < sec.vendors.size(); ++vi) {
        const an::StandardVendor& v = sec.vendors[vi];
        if (agingByVendor) counter_ = 0;
        auto& vh = report_->band("VENDORHEADING");
        agingByVendor ? plain(vh) : shade(vh);
        vh.set("?PQVENDORNAME", v.name);
        vh.set("?PQPHONECONTACT", v.phoneContact);
        report_->print("VENDORHEADING");
        lines_.push_back(v.name + "\t\t" + rt::clip(v.phoneContact));
        if (f.SelectedInvoices) insurance(v.vendorId);
        for (const an::StandardLine& line : v.lines) {
          invoiceLine(line);
          const int pct = int(++done * 100 / std::max<size_t>(1, total));
          char buf[8];
          std::snprintf(buf, sizeof buf, "%3d", pct);
          Progress(pct, buf + DisplayStrings().ProgWinPctText);
        }
        vendorEnd(v, paid, agingByVendor);
        if (f.Overpayments) report_->pageBreak();
      }
      if (sec.byJob) {
        agingTotals(paid ? "PAGEBREAK" : "PAGEBREAKNOPAID", sec.totalsTitle, sec.totals, paid);
        exportAging(sec.totalsTitle, sec.totals, paid, 1);
        report_->pageBreak();
      }
    }
    if (rep.empty()) return;
    report_->layout().header.control("?JobTitle").text = "";
    agingTotals(paid ? "REPORTTOTALS" : "REPORTTOTALSNOPAID", "Grand Totals this Report:", rep.totals, paid);
    exportAging("Grand Totals this Report:", rep.totals, paid, 2);
    if (rep.selected != 0) selected("TSFPTOTAL", rep.selected, false);
  }

  void insurance(uint32_t vendorId) {
    db::Buffer<APVendorRecord> b("APVendor");
    db::Access<APVendorRecord> a(b);
    b.VendorID = vendorId;
    if (a.TryFetch(APVendorRecord::KeyVendorID) != db::Level::Benign) return;
    const auto lines = an::insuranceOf(b.rec());
    if (lines.empty()) return;
    report_->print("INSURANCEHEADER");
    lines_.push_back("\tInsurance Type\t\tCarrier\t\tPolicy Number\t\tExpires\tCoverage Amt\tSurcharge\tCompliance Status");
    auto& d = report_->band("INSURANCEDETAIL");
    for (const auto& l : lines) {
      d.set("?IQTYPE", l.type);
      d.set("?IQCARRIER", l.carrier);
      d.set("?IQPOLICY", l.policy);
      d.set("?IQEXPIRATION", std::to_string(l.expires));
      d.set("?IQCOVERAGE", money(l.coverage));
      d.set("?IQSURCHARGE", money(l.surcharge));
      d.set("?IQCOMPLIANCE", l.compliance);
      report_->print("INSURANCEDETAIL");
      std::string sur = rt::format(rt::Decimal::fromScaled(l.surcharge, 2), "@n8.2~%~");
      sur.erase(0, sur.find_first_not_of(' '));
      lines_.push_back("\t" + l.type + "\t\t" + l.carrier + "\t\t" + l.policy + "\t\t" + exportedDate(l.expires) + "\t" +
                       exported(l.coverage) + "\t" + rt::clip(sur) + "\t" + l.compliance);
    }
    report_->print("INSURANCEFOOTER");
    lines_.push_back(std::string(150, '-'));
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
    auto& b = report_->band(band);
    bar ? shade(b) : plain(b);
    b.set("?Selected", money(amount));
    report_->print(band);
    lines_.push_back("\t\t\t\t\t\t\t\tSelected:\t" + exported(amount));
    lines_.push_back("");
  }

  void agingTotals(const char* band, const std::string& label, const an::AgingGroup& g, bool paid) {
    auto& b = report_->band(band);
    b.set("?RowLabel", label);
    for (int i = 0; i < 5; ++i) {
      b.set("?Open" + std::to_string(i), money(g.open[i]));
      if (paid) b.set("?Paid" + std::to_string(i), money(g.paid[i]));
    }
    b.set("?Gross", money(g.grossDue));
    b.set("?Discount", money(g.totalDiscount));
    b.set("?Retainage", money(g.totalRetainage));
    if (paid) b.set("?PaidTotal", money(g.totalPaid));
    b.set("?Net", money(g.netDue));
    report_->print(band);
  }

  // kind 0 vendor, 1 job, 2 report
  void exportAging(const std::string& label, const an::AgingGroup& g, bool paid, int kind) {
    const std::string captions = "\tCurrent\t1 to 30 days\tto 60 days\tto 90 days\tover 90\tDiscount:\t";
    lines_.push_back("\t\t" + std::string(45, '-') + " AGING ANALYSIS " + std::string(45, '-') + "\t\t\t\t\t\tGross Due:\t" +
                     exported(g.grossDue));
    if (kind == 0) lines_.push_back("\tVendor Totals:\t" + captions + exported(g.totalDiscount));
    else if (kind == 1) lines_.push_back("\t" + label + "\t" + captions + exported(g.totalDiscount));
    else lines_.push_back("\tGrand Totals this Report:\t" + captions + exported(g.totalDiscount));
    std::string open = "\tOpen Invoices:\t";
    for (Cents c : g.open) open += "\t" + exported(c);
    lines_.push_back(open + "\tRetainage:\t" + exported(g.totalRetainage));
    if (paid) {
      std::string p = "\tPaid Invoices:\t";
      for (Cents c : g.paid) p += "\t" + exported(c);
      lines_.push_back(p + "\tTotal Paid:\t" + exported(g.totalPaid));
    }
    lines_.push_back("\t\t" + std::string(120, '-') + "\t\t\t\t\t\tNet Due:\t" + exported(g.netDue));
    if (kind == 1) lines_.insert(lines_.end(), 3, "");
  }

  std::vector<std::string> limits_, lines_;
  bool landscape_ = false, bars_ = false;
  uint32_t barFill_ = 0;
  int counter_ = 0;
};

}  // namespace

void PrintAPAgingStandard() {
  StandardAgingReport r;
  RunReport(r);
}

}  // namespace twkap
