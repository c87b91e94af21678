// "Accounts Payable Check Register": the report of one saved check-register format.
#include <algorithm>
#include <memory>

#include "report/report.h"
#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/check_register/register_rules.h"
#include "twkap/check_register/windows/check_register_windows.h"
#include "twkap/frame/windows/report_look.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/on_file.h"

namespace twkap {

namespace {

using check_register::RegisterLine;
using report::Align;

// Vertical offsets inside a detail band are measured against this height. The totals figures start
// at 50 and end at 217, which is why that band takes two line heights and not one.
constexpr int kLineHeight = 167;
constexpr int kAmountWidth = 833;
// Taken off the x of whatever stands to the right of the subcontract columns when those are
// hidden. The net amount, for example, goes from 5813 to 4238.
constexpr int kGenericShift = 1575;
constexpr long kFormatBytes = 574;  // one GLLimits record
constexpr int kLimitLines = 14;    // the page footer's limit lines

report::Font narrow(double size = 8, bool bold = false) { return {"Arial Narrow", size, bold}; }

// Neighbouring boxes overlap on purpose of width: trade runs from 3104 to 3937 while discount
// starts at 3677. Right alignment keeps the figures apart, since each ends at x + 833, so trade
// ends at 3937 and discount at 4510. The default picture ends in "b", which leaves a zero blank;
// check amounts pass the picture without it, so a zero still shows there.
report::Control amount(const char* name, int x, const char* picture = "@n-21.2b") {
  return report::fieldControl(name, picture, x, 0, kAmountWidth, kLineHeight, narrow(), Align::Right);
}
report::Control text(const char* name, int x, int w) {
  return report::textControl(name, "", x, 0, w, kLineHeight, narrow());
}
// The value set later is a day number written as text; the picture turns it into a date.
report::Control date(const char* name, int x) {
  return report::fieldControl(name, "@d01", x, 0, 600, kLineHeight, narrow());
}

// The readability bar behind a line: a box the width of the detail area, shown on lines 1 to 3 of
// every six.
void addBar(report::Band& b) { b.add(report::boxControl("?Bar", 0, 0, 7500, kLineHeight, report::kNoColor, 0)); }

// The invoice's columns of a check line and of a further-invoice line.
void invoiceColumns(report::Band& b) {
  // Both bands get these controls at the same positions, so further invoices line up under the
  // first one. They also share the names, which lets PrintRecord fill either band with the same
  // statements.
  b.add(date("?API:InvoiceDate", 2302));
  b.add(report::fieldControl("?API:InvoiceNo", "@s30", 2740, 0, 600, kLineHeight, narrow()));
  b.add(amount("?TradeAmount", 3104));
  b.add(amount("?DiscountAmount", 3677));
  b.add(amount("?GrossAmount", 4573));
  b.add(amount("?RetentionAmount", 5167));
  b.add(amount("?NetAmount", 5813));
}

// Lays out the full portrait form with the subcontract columns; turnLandscape, ApplyReportLook and
// dropSubcontractColumns then alter it. Those steps and PrintRecord find controls and bands by
// name, so a name changed here has to change there too.
report::Layout registerLayout(const std::vector<std::string>& limits) {
  report::Layout l;
  l.title = check_register::kTitle;
  l.paper.left = 500;
  l.paper.right = 500;
  l.paper.top = 500;
  l.paper.bottom = 250;
  auto& h = l.header;
  h.height = 1031;
  h.add(report::boxControl("?ShadeBox", 0, 700, 7500, 300, 0xE0E0E0, 0));
  h.add(report::textControl("?CompanyName", CompanyName.str().substr(0, 40), 0, 0, 6000, 300, narrow(20)));
  h.add(report::fieldControl("?RunDate", "@d01", 6719, 0, 781, 167, narrow(10)));
  h.add(report::fieldControl("?RunTime", "@t3", 6719, 167, 781, 167, narrow(10)));
  h.add(report::textControl("?ReportTitle", check_register::kTitle, 0, 313, 6000, 330, narrow(20)));
  h.add(report::textControl("?String:Vendors", "Checks to Vendors", 3250, 540, 1470, 150, narrow(8, true), Align::Center));
  h.add(report::lineControl("?Line:Vendors", 3250, 715, 1470, 0));
  h.add(report::textControl("?String:Subs", "Checks to Subcontractors", 4771, 540, 1470, 150, narrow(8, true), Align::Center));
  h.add(report::lineControl("?Line:Subs", 4771, 715, 1470, 0));
  struct Head { const char* name; const char* text; int x; Align a; };
  const Head heads[] = {{"?Head:Check", "Check#", 0, Align::Left},          {"?Head:Date", "Date", 844, Align::Left},
                        {"?Head:Vendor", "Vendor", 1448, Align::Left},      {"?Head:InvDate", "Inv Date", 2365, Align::Left},
                        {"?Head:InvNo", "Inv No", 2833, Align::Left},       {"?Head:Trade", "Invoice Amount", 3344, Align::Left},
                        {"?Head:Disc", "Disc. Taken", 4146, Align::Left},   {"?Head:Gross", "Gross", 5042, Align::Left},
                        {"?Head:Retention", "Retention", 5552, Align::Left}, {"?Head:Net", "Net", 6438, Align::Left},
                        {"?Head:CheckAmount", "Check Amount", 6885, Align::Left}};
  for (const auto& hd : heads) h.add(report::textControl(hd.name, hd.text, hd.x, 780, 700, 200, narrow(8, true), hd.a));
  h.add(report::lineControl("?Line:Heading", 0, 1000, 7500, 0));

  // The payee column runs from 1146 to 2250 and so stops short of the invoice date at 2302. A long
  // name needs more lines, not more width.
  auto& c = l.addDetail("check", kLineHeight);
  addBar(c);
  c.add(report::fieldControl("?GLT:CheckNo", "@s15", 0, 0, 650, kLineHeight, narrow()));
  c.add(date("?GLT:TransDate", 667));
  // the payee (with a co-payee: both names) on as many lines as it needs in its column
  c.add(text("?DescriptionString", 1146, 1104)).wrap = report::Wrap::Grow;
  invoiceColumns(c);
  c.add(amount("?CheckAmountQueD", 6510, "@n-21.2"));

  auto& f = l.addDetail("further", kLineHeight);
  addBar(f);
  invoiceColumns(f);

  // The check amount prints twice on this line, in the body and in the check amount column. The
  // two controls need different names, hence the ":2", and each is set separately.
  auto& n = l.addDetail("nodetail", kLineHeight);
  addBar(n);
  n.add(report::fieldControl("?GLT:CheckNo", "@s15", 0, 0, 650, kLineHeight, narrow()));
  n.add(date("?GLT:TransDate", 677));
  n.add(text("?DescriptionString", 1115, 1700));
  n.add(amount("?CheckAmountQueD:2", 2844, "@n-21.2"));
  n.add(report::textControl("?String:NoDetail", "No transaction detail available.", 5469, 0, 1400, kLineHeight, narrow()));
  n.add(amount("?CheckAmountQueD", 6510, "@n-21.2"));

  // The rules span the columns they close: 3104 + 1406 = 4510 is the right edge of the discount
  // column, and 4573 + 1427 = 6000 that of the retention column. If a column moves, its rule and
  // its total must move with it.
  auto& t = l.addDetail("totals", 2 * kLineHeight);
  addBar(t);
  t.add(report::lineControl("?Line:TotalTrade", 3104, 20, 1406, 0));
  t.add(report::lineControl("?Line:TotalSub", 4573, 20, 1427, 0));
  t.add(report::lineControl("?Line:TotalCheck", 6510, 20, kAmountWidth, 0));
  t.add(report::fieldControl("?TotalTrade", "@n-21.2", 3104, 50, kAmountWidth, kLineHeight, narrow(), Align::Right));
  t.add(report::fieldControl("?TotalDiscount", "@n-21.2", 3677, 50, kAmountWidth, kLineHeight, narrow(), Align::Right));
  t.add(report::fieldControl("?TotalGross", "@n-21.2", 4573, 50, kAmountWidth, kLineHeight, narrow(), Align::Right));
  t.add(report::fieldControl("?TotalRetentionWithheld", "@n-21.2", 5167, 50, kAmountWidth, kLineHeight, narrow(), Align::Right));
  t.add(report::fieldControl("?TotalCheck", "@n-21.2", 6510, 50, kAmountWidth, kLineHeight, narrow(), Align::Right));

  auto& ft = l.footer;
  ft.height = 1125;
  // the fourteen limit lines, five to a column, then the page number and the footer message
  for (int i = 0; i < kLimitLines; ++i) {
    // A format with fewer than fourteen lines still gets every control, the rest being blank, so
    // later lookups by name find ?LIMIT1 to ?LIMIT14.
    const std::string line = i < int(limits.size()) ? limits[size_t(i)] : std::string();
    const int x[] = {0, 2448, 4948}, y[] = {0, 156, 313, 469, 625};
    // Names count from 1 while i counts from 0. For i = 7 the control is ?LIMIT8, in column 7 / 5
    // = 1 (x 2448) and row 7 % 5 = 2 (y 313). The last, i = 13, lands at 4948, 469, leaving the
    // fifteenth place empty.
    ft.add(report::textControl("?LIMIT" + std::to_string(i + 1), line.substr(0, std::min<size_t>(100, line.size())),
                               x[i / 5], y[i % 5], 2400, 156, narrow(7)));
  }
  ft.add(report::textControl("?PageLabel", "Page:", 3333, 812, 500, 200, narrow(10)));
  auto& page = ft.add(report::textControl("?PageNo", "{page}", 3854, 812, 600, 200, narrow(10)));
  page.pageText = report::PageText::Numbered;
  ft.add(report::textControl("?FooterMessage", ReportFooterMessage.str(), 4552, 812, 2927, 200, narrow()));
  return l;
}

// Without job cost: the subcontract columns go and the net and check columns move left.
void dropSubcontractColumns(report::Layout& l) {
  // The controls are hidden and not removed, because PrintRecord goes on setting the gross and
  // retention values by name whether or not job cost is in use.
  for (const char* n : {"?String:Subs", "?Line:Subs", "?Head:Gross", "?Head:Retention"}) l.header.control(n).hidden = true;
  for (const char* n : {"?Head:Net", "?Head:CheckAmount"}) l.header.control(n).x -= kGenericShift;
  for (const char* b : {"check", "further"}) {
    auto& band = l.band(b);
    band.control("?GrossAmount").hidden = band.control("?RetentionAmount").hidden = true;
    band.control("?NetAmount").x -= kGenericShift;
  }
  l.band("check").control("?CheckAmountQueD").x -= kGenericShift;
  l.band("nodetail").control("?CheckAmountQueD").x -= kGenericShift;
  // The message moves from 5469 to 3894. The amount in the body stays at 2844 and ends at 3677, so
  // the two remain clear of each other.
  l.band("nodetail").control("?String:NoDetail").x -= kGenericShift;
  auto& t = l.band("totals");
  t.control("?TotalGross").hidden = t.control("?TotalRetentionWithheld").hidden = t.control("?Line:TotalSub").hidden = true;
  t.control("?Line:TotalCheck").x -= kGenericShift;
  t.control("?TotalCheck").x -= kGenericShift;
}

// Landscape: the page turns, and every position across (and every width of 10 or more) grows by
// 1.3 to fill it.
void turnLandscape(report::Layout& l) {
  l.paper.landscape = true;
  auto widen = [](report::Band& b) {
    for (auto& c : b.controls) {
      // The product is cut to a whole number: x 1146 becomes 1489, and a width of 7500 becomes
      // 9750. Heights and vertical positions stay as they were.
      c.x = int(c.x * 1.3);
      if (c.width >= 10) c.width = int(c.width * 1.3);
    }
  };
  widen(l.header);
  widen(l.footer);
  for (auto& d : l.details) widen(d);
}

// Takes the number counted from 1, and must build the same name as registerLayout does.
std::string lookNames(int i) { return "?LIMIT" + std::to_string(i); }

// Prints one saved format by reading through the formats file and acting on the record whose id
// was asked for. The whole report is made in that single PrintRecord call: the layout is built and
// adjusted, the register is computed, and each line goes both to a band and to the export text.
// The pages, footer limits and export text handed out afterwards come from what that call stored.
// If no record matches, report_ stays null, which is why the later methods test it.
class CheckRegisterReport : public StandardReportHost {
 public:
  // ReportFilter is read once, here, so the caller must set it before the object is made. Text
  // that doesn't start with a number gives 0, which PrintRecord refuses.
  CheckRegisterReport() : target_(uint32_t(std::strtoul(rt::clip(ReportFilter.str()).c_str(), nullptr, 10))) {}
  std::string ProcedureName() const override { return "PrintAPCkRegister"; }
  std::string PrimaryFileName() const override { return check_register::kLimitFile; }
  // The thermometer goes by the bytes of the formats file read.
  long RecordsToProcess() override { return std::max(0L, file_.Records()) * kFormatBytes; }
  bool MeasuresBySize() const override { return true; }
  // Counts posted invoices and not formats; Notify uses the same count to recognise the reason for
  // an empty report.
  long PrimaryRecordCount() override { return postedInvoiceCount(); }
  bool OpenView() override { return file_.SetFile() == db::Level::Benign; }
  ReadResult NextRecord(long& size) override {
    // The size is the same for each record, so the sizes add up to the total given by
    // RecordsToProcess.
    size = kFormatBytes;
    if (file_.TryNext() == db::Level::Benign) return ReadResult::Record;
    // The error code belongs to the TryNext just above, so no other file access may come between
    // them. Running out of records is the normal end; any other code is reported as an error.
    return db::errorCode() == db::RecordNotAvailable ? ReadResult::End : ReadResult::Error;
  }
  bool Landscape() const override { return landscape_; }
  void OpenReport() override {}
  void PrintRecord() override {
    // Every other format passes through here without printing. The test for 0 keeps a blank or
    // unreadable ReportFilter from matching a record.
    if (buf_.LimitID != target_ || target_ == 0) return;
    const GLLimitsRecord f = buf_.rec();
    const bool generic = GENERIC != 0;
    limits_ = check_register::FooterLines(f);
    report::Layout layout = registerLayout(limits_);
    // Date and time are taken once and stored as numbers in text form, so the pages of one run
    // agree; the pictures of the two fields format them.
    layout.header.control("?RunDate").text = std::to_string(rt::today());
    layout.header.control("?RunTime").text = std::to_string(rt::clock());
    // Only "L" turns the page; a blank or any other value prints portrait.
    landscape_ = rt::clip(f.Orientation.str()) == "L";
    if (landscape_) turnLandscape(layout);
    std::vector<std::string> footer = {"?RunDate", "?RunTime", "?PageLabel", "?PageNo", "?FooterMessage"};
    for (int i = 1; i <= kLimitLines; ++i) footer.push_back(lookNames(i));
    const UserReportFont font = CurrentUserReportFont();
    ApplyReportLook(layout, {{"?CompanyName", "?ReportTitle"}, {"?ShadeBox"}, footer}, &font);
    // This has to happen before the layout is moved into the Report below. After that the local
    // layout is spent, and bands are reached through report_.
    if (generic) dropSubcontractColumns(layout);
    // Every name and amount prints whole in the room of its column on its line (up to where the
    // text beside it prints): a wider one in a smaller font. The report measures them as it prints.
    report_ = std::make_unique<report::Report>(std::move(layout));
    // Assigning the heading starts the export text afresh. Heading and lines must get the same
    // generic flag, or their columns would not match.
    lines_ = check_register::ExportHeading(CompanyName.str(), generic);

    // A colour of 0 or less means no bars even when the format asks for them.
    const bool bars = f.ColorBars && f.BarColor > 0;
    const uint32_t barFill = ReportRgb(f.BarColor);
    int counter = 0;
    const auto reg = check_register::BuildRegister(f);
    for (const RegisterLine& line : reg.lines) {
      // These must be the band names given to addDetail in registerLayout.
      const char* name = line.kind == RegisterLine::Check     ? "check"
                         : line.kind == RegisterLine::Further ? "further"
                         : line.kind == RegisterLine::NoDetail ? "nodetail"
                                                               : "totals";
      auto& b = report_->band(name);
      if (bars) {
        counter = counter % 6 + 1;
        b.control("?Bar").fill = counter <= 3 ? barFill : report::kNoColor;
      }
      auto money = [](const rt::Decimal& d) { return d.toString(); };
      // the check's own fields, on its first line or its line without detail
      auto checkFields = [&](report::Band& band) {
        band.set("?GLT:CheckNo", line.checkNo);
        band.set("?GLT:TransDate", std::to_string(line.checkDate));
        band.set("?DescriptionString", line.description);
        band.set("?CheckAmountQueD", money(line.checkAmount));
      };
      switch (line.kind) {
        case RegisterLine::Check:
        case RegisterLine::Further:
          if (line.kind == RegisterLine::Check) checkFields(b);
          b.set("?API:InvoiceDate", std::to_string(line.invoiceDate));
          b.set("?API:InvoiceNo", line.invoiceNo);
          b.set("?TradeAmount", money(line.trade));
          b.set("?DiscountAmount", money(line.discount));
          b.set("?GrossAmount", money(line.gross));
          b.set("?RetentionAmount", money(line.retention));
          b.set("?NetAmount", money(line.net));
          break;
        case RegisterLine::NoDetail:
          checkFields(b);
          b.set("?CheckAmountQueD:2", money(line.checkAmount));
          break;
        case RegisterLine::Totals:
          b.set("?TotalTrade", money(line.trade));
          b.set("?TotalDiscount", money(line.discount));
          b.set("?TotalGross", money(line.gross));
          b.set("?TotalRetentionWithheld", money(line.retention));
          b.set("?TotalCheck", money(line.checkAmount));
          break;
      }
      // The band's values must be set by now, since the next line of the same kind overwrites
      // them.
      report_->print(name);
      lines_.push_back(check_register::ExportLine(line, generic));
    }
  }
  void EndReport() override {
    if (report_) report_->end();
  }
  // Nothing printed while previewing: the reason, under the register's own caption.
  void Notify(const std::string& title, const std::string& text, const std::string& button) override {
    // The reason is recognised by comparing the whole text, so it must be worded by the same
    // function with the same count. Other messages keep their own title.
    const bool reason = text == NothingToPrintReason(PrimaryRecordCount());
    StandardReportHost::Notify(reason ? "Nothing to Print..." : title, text, button);
  }
  std::vector<std::string> Pages() override { return report_ ? report_->pages() : std::vector<std::string>{}; }
  void Close() override { file_.Close(); }
  int Copies() const override { return report_ ? report_->copies() : 1; }
  std::string DefaultPdfName() const override {
    return DataFolderFile("AP Check Register.pdf");
  }
  std::vector<std::string> FooterLimits() const override {
    return FooterLimitLines(limits_);
  }
  void Export(const std::vector<std::string>& tail) override {
    ExportAfter(lines_, tail);
  }

 private:
  uint32_t target_;
  // file_ is built on buf_, and members are constructed in the order declared, so buf_ has to stay
  // ahead of it.
  db::Buffer<GLLimitsRecord> buf_{"GLLimits"};
  db::Access<GLLimitsRecord> file_{buf_};
  std::unique_ptr<report::Report> report_;
  std::vector<std::string> limits_, lines_;
  bool landscape_ = false;
};

}  // namespace

void PrintAPCkRegister() {
  CheckRegisterReport r;
  RunReport(r);
}

}  // namespace twkap
