#include "twkap/analysis/windows/aging_report_parts.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/frame/report_strings.h"
#include "twkap/frame/windows/report_look.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/on_file.h"
#include "ui/services.h"

namespace twkap::analysis {

using report::Align;

report::Font agingFont(double size, bool bold) { return {"Arial Narrow", size, bold}; }

std::string money(Cents c) { return rt::Decimal::fromScaled(c, 2).toString(); }
std::string exported(Cents c) {
  std::string t = rt::format(rt::Decimal::fromScaled(c, 2), "@n-18.2");
  t.erase(0, t.find_first_not_of(' '));
  return rt::clip(t);
}
std::string exportedDate(int32_t d) { return d ? rt::clip(rt::format((long long)d, "@d01")) : std::string(); }

namespace {
void addBar(report::Band& b) { b.add(report::boxControl("?Bar", 0, 0, kAgingWidth, b.height, report::kNoColor, 0)); }
report::Control text(const std::string& name, int x, int w) {
  return report::textControl(name, "", x, 0, w, kAgingLine, agingFont(), Align::Left);
}
}  // namespace

void agingHeader(report::Layout& l, const std::string& title, int height) {
  l.title = title;
  l.paper.left = l.paper.right = 500;
  l.paper.top = 500;
  l.paper.bottom = 250;
  auto& h = l.header;
  h.height = height;
  h.add(report::textControl("?CompanyName", CompanyName.str().substr(0, 40), 0, 0, 6000, 300, agingFont(16)));
  h.add(report::textControl("?ReportTitle", title, 0, 290, 6000, 280, agingFont(14)));
  h.add(report::fieldControl("?RunDate", "@d01", 6700, 0, 800, 167, agingFont(9), Align::Right));
  h.add(report::fieldControl("?RunTime", "@t3", 6700, 167, 800, 167, agingFont(9), Align::Right));
  h.add(report::textControl("?JobTitle", "", 0, 570, kAgingWidth, 167, agingFont(9, true)));
  h.add(report::lineControl("?Line:Heading", 0, height - 15, kAgingWidth, 0));
}

void agingBlock(report::Layout& l, const std::string& name, bool paid) {
  const int rows = paid ? 6 : 5;
  auto& b = l.addDetail(name, rows * kAgingLine + 160);
  b.add(report::lineControl("?Rule1", 0, 70, 2000, 0));
  b.add(report::textControl("?Heading", "A G I N G    A N A L Y S I S", 2050, 0, 1900, kAgingLine, agingFont(8, true),
                            Align::Center));
  b.add(report::lineControl("?Rule2", 4000, 70, 1300, 0));
  b.add(report::textControl("?RowLabel", "", 0, kAgingLine, 1100, kAgingLine, agingFont(8, true)));
  const char* captions[] = {"Current", "1 to 30 days", "to 60 days", "to 90 days", "over 90"};
  for (int i = 0; i < 5; ++i) {
    b.add(report::textControl("?Caption" + std::to_string(i), captions[i], 1100 + i * 840, kAgingLine, 800, kAgingLine,
                              agingFont(8, true), Align::Right));
    b.add(report::fieldControl("?Open" + std::to_string(i), "@n-19.2", 1100 + i * 840, 2 * kAgingLine, 800, kAgingLine,
                               agingFont(), Align::Right));
    if (paid)
      b.add(report::fieldControl("?Paid" + std::to_string(i), "@n-19.2", 1100 + i * 840, 3 * kAgingLine, 800,
                                 kAgingLine, agingFont(), Align::Right));
  }
  b.add(report::textControl("?OpenLabel", "Open Invoices:", 0, 2 * kAgingLine, 1100, kAgingLine, agingFont()));
  if (paid) b.add(report::textControl("?PaidLabel", "Paid Invoices:", 0, 3 * kAgingLine, 1100, kAgingLine, agingFont()));
  std::vector<std::pair<const char*, const char*>> right = {
      {"?GrossLabel", "Gross Due:"}, {"?DiscountLabel", "Discount:"}, {"?RetainageLabel", "Retainage:"}};
  if (paid) right.push_back({"?PaidTotalLabel", "Total Paid:"});
  right.push_back({"?NetLabel", "Net Due:"});
  int y = 0;
  for (const auto& [label, caption] : right) {
    b.add(report::textControl(label, caption, 5500, y, 800, kAgingLine, agingFont()));
    std::string field = std::string(label);
    field.replace(field.find("Label"), 5, "");
    b.add(report::fieldControl(field, "@n-19.2", 6300, y, 1200, kAgingLine, agingFont(), Align::Right));
    y += kAgingLine;
  }
  b.add(report::lineControl("?Rule3", 0, rows * kAgingLine + 60, kAgingWidth, 0));
}

void insuranceBands(report::Layout& l) {
  struct Head { const char* name; const char* caption; int x, w; Align a; };
  auto& ih = l.addDetail("INSURANCEHEADER", 200);
  const Head ins[] = {{"?Ins:Type", "Insurance Type", 300, 1150, Align::Left},
                      {"?Ins:Carrier", "Carrier", 1500, 1450, Align::Left},
                      {"?Ins:Policy", "Policy Number", 3000, 1050, Align::Left},
                      {"?Ins:Expires", "Expires", 4100, 480, Align::Left},
                      {"?Ins:Coverage", "Coverage Amount", 4600, 800, Align::Right},
                      {"?Ins:Surcharge", "Surcharge if Expired", 5450, 700, Align::Right},
                      {"?Ins:Compliance", "Compliance Status", 6200, 1300, Align::Left}};
  for (const auto& hd : ins)
    ih.add(report::textControl(hd.name, hd.caption, hd.x, 0, hd.w, kAgingLine, agingFont(8, true), hd.a));
  ih.add(report::lineControl("?Line:Insurance", 300, 170, kAgingWidth - 300, 0));
  auto& id = l.addDetail("INSURANCEDETAIL", kAgingLine);
  id.add(text("?IQTYPE", 300, 1150));
  id.add(text("?IQCARRIER", 1500, 1450));
  id.add(text("?IQPOLICY", 3000, 1050));
  id.add(report::fieldControl("?IQEXPIRATION", "@d01b", 4100, 0, 480, kAgingLine, agingFont()));
  id.add(report::fieldControl("?IQCOVERAGE", "@n-19.2b", 4600, 0, 800, kAgingLine, agingFont(), Align::Right));
  id.add(report::fieldControl("?IQSURCHARGE", "@n7.2~%~", 5450, 0, 700, kAgingLine, agingFont(), Align::Right));
  id.add(text("?IQCOMPLIANCE", 6200, 1300));
  auto& ifo = l.addDetail("INSURANCEFOOTER", 60);
  ifo.add(report::lineControl("?Line:InsuranceEnd", 300, 30, kAgingWidth - 300, 0));
}

void amountLineBand(report::Layout& l, const std::string& name, const std::string& caption) {
  auto& s = l.addDetail(name, 170);
  addBar(s);
  s.add(report::textControl("?SelectedLabel", caption, 4300, 10, 2000, kAgingLine, agingFont(8, true), Align::Right));
  s.add(report::fieldControl("?Selected", "@n-19.2", 6300, 10, 1200, kAgingLine, agingFont(8, true), Align::Right));
}

void agingFooter(report::Layout& l, const std::vector<std::string>& limits) {
  auto& ft = l.footer;
  ft.height = 900;
  ft.add(report::lineControl("?FooterLine", 0, 0, kAgingWidth, 0));
  for (int i = 0; i < 12; ++i) {
    const std::string line = i < int(limits.size()) ? limits[size_t(i)].substr(0, 100) : std::string();
    const int x[] = {0, 2500, 5000};
    ft.add(report::textControl("?LIMIT" + std::to_string(i + 1), line, x[i / 4], 40 + (i % 4) * 140, 2450, 140,
                               agingFont(6.5)));
  }
  ft.add(report::textControl("?PageLabel", "Page:", 0, 650, 400, 200, agingFont(9)));
  auto& page = ft.add(report::textControl("?PageNo", "{page}", 400, 650, 500, 200, agingFont(9)));
  page.pageText = report::PageText::Numbered;
  ft.add(report::textControl("?FooterMessage", ReportFooterMessage.str(), 1000, 650, 6500, 200, agingFont(8)));
}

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

// ---- the report host ---------------------------------------------------------------------------------

long AgingFormatReport::PrimaryRecordCount() { return postedInvoiceCount(); }

void AgingFormatReport::Notify(const std::string& title, const std::string& text, const std::string& button) {
  const long posted = PrimaryRecordCount();
  const bool reason = text == NothingToPrintReason(posted);
  std::string said = text;
  if (reason && !found_) said = "The report format " + std::to_string(target_) + " is no longer on file.";
  // with nothing open there is nothing to age, whatever the format's limits
  else if (reason && posted > 0 && !openInvoiceOnFile())
    said = "No invoice is open: every one of the " + std::to_string(posted) + " posted invoices is paid or voided, so the aging has "
           "nothing to list.";
  StandardReportHost::Notify(title, said, button);
}

std::string AgingFormatReport::DefaultPdfName() const { return DataFolderFile("Aging Report.pdf"); }

std::vector<std::string> AgingFormatReport::FooterLimits() const { return FooterLimitLines(limits_); }

void AgingFormatReport::Export(const std::vector<std::string>& tail) { ExportAfter(lines_.lines(), tail); }

PickedLists AgingFormatReport::start(APLimitsRecord& f, bool activeOnly) {
  f = agingFormatAsOffered(f);
  today_ = rt::today();
  std::string error;
  if (!applyAndSaveDuePreset(f, today_, &error)) ui::message(error, "", ui::Icon::Exclamation);
  PickedLists picked = readPicked(f.LimitID);
  RptLimitQ.free();
  auto add = [](const std::string& line) {
    RptLimitQRecord r;
    r.Line = line;
    RptLimitQ.add(r);
  };
  for (const std::string& line : agingLimitLines(f, picked)) add(line);
  if (activeOnly) add("Active Vendors Only");
  if (Aging().jobManager) add("Jobs managed by " + rt::clip(PRE.Name.str()) + " only");
  limits_.assign(12, "");
  for (size_t i = 0; i < 12; ++i) {
    RptLimitQRecord r;
    if (RptLimitQ.get(i + 1, r) == 0) limits_[i] = r.Line.str();
  }
  return picked;
}

SelectionContext AgingFormatReport::context(const PickedLists& picked) const {
  SelectionContext c;
  c.today = today_;
  c.jobManager = Aging().jobManager;
  c.vendorTests = !picked.vendorTests.empty();
  c.jobTests = !picked.jobTests.empty();
  return c;
}

void AgingFormatReport::makeReport(report::Layout layout, const APLimitsRecord& f, bool shadeBox) {
  layout.header.control("?RunDate").text = std::to_string(today_);
  layout.header.control("?RunTime").text = std::to_string(rt::clock());
  landscape_ = rt::clip(f.Orientation.str()) == "L";
  if (landscape_) turnLandscape(layout);
  std::vector<std::string> footer = {"?RunDate", "?RunTime", "?PageLabel", "?PageNo", "?FooterMessage"};
  for (int i = 1; i <= 12; ++i) footer.push_back("?LIMIT" + std::to_string(i));
  const UserReportFont font = CurrentUserReportFont();
  std::vector<std::string> boxes;
  if (shadeBox) boxes.push_back("?ShadeBox");
  ApplyReportLook(layout, {{"?CompanyName", "?ReportTitle"}, boxes, footer}, &font);
  report_ = std::make_unique<report::Report>(std::move(layout));
  PreviewAsMade(*report_);
}

void AgingFormatReport::exportHeader(const std::string& jobTitle) {
  lines_.push_back(CompanyName.str());
  lines_.push_back(title_);
  lines_.push_back(jobTitle);
  lines_.push_back("");
  lines_.append(headerCaptions_.begin(), headerCaptions_.end());
}

void AgingFormatReport::shade(report::Band& b) {
  if (!bars_) return;
  counter_ = counter_ % 6 + 1;
  b.control("?Bar").fill = counter_ <= 3 ? barFill_ : report::kNoColor;
}

void AgingFormatReport::plain(report::Band& b) {
  if (bars_) b.control("?Bar").fill = report::kNoColor;
}

void AgingFormatReport::insurance(uint32_t vendorId) {
  APVendorRecord v;
  if (!readVendor(vendorId, v)) return;
  const auto lines = insuranceOf(v);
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

void AgingFormatReport::agingTotals(const char* band, const std::string& label, const AgingGroup& g, bool paid) {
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

void AgingFormatReport::exportAging(const std::string& label, const AgingGroup& g, bool paid, int kind) {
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
  if (kind == 1) lines_.append(3, "");
}

void AgingFormatReport::amountLine(const char* band, const std::string& exportPrefix, Cents amount, bool bar) {
  auto& b = report_->band(band);
  bar ? shade(b) : plain(b);
  b.set("?Selected", money(amount));
  report_->print(band);
  lines_.push_back(exportPrefix + exported(amount));
  lines_.push_back("");
}

void AgingFormatReport::progressTo(size_t done, size_t total) {
  const int pct = int(done * 100 / std::max<size_t>(1, total));
  char buf[8];
  std::snprintf(buf, sizeof buf, "%3d", pct);
  Progress(pct, buf + DisplayStrings().ProgWinPctText);
}

}  // namespace twkap::analysis
