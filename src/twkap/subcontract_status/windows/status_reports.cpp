// The subcontract status dispatcher PRINTAPSUBSTATSERVER and its two reports: the detail report
// (every invoice and payment line of a cost code, the accrual of each job when asked) and the
// summary and totals-only report.  Both read one selection and one set of figures
// (subcontract_status/status_rules.h), so that what they print of a contract is the same.
#include <algorithm>
#include <memory>

#include "report/report.h"
#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/analysis/windows/aging_report_parts.h"
#include "twkap/analysis/windows/saved_format_report.h"
#include "twkap/frame/windows/report_look.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/on_file.h"
#include "twkap/subcontract_status/status_rules.h"
#include "twkap/subcontract_status/windows/subcontract_windows.h"
#include "twkap/windows/exports.h"
#include "ui/services.h"

namespace twkap {

namespace subcontract_status {

// Prints the subcontract status reports and builds a matching list of export lines. The dispatcher
// at the end fills a per-thread run state with the manager restriction and the limit lines, then
// starts one report object in detail or summary form. Its Produce step reads that state, lays out
// the bands, selects the jobs and cost codes, and walks them by job or by subcontractor. Each cost
// code answers its figures, which are added into the job's or vendor's totals and from there into
// the report totals. Page bands and export lines are written side by side, so a change to one
// usually needs the same change to the other.
RunState& CurrentRun() {
  // Being both static and thread_local, the state outlives the call that filled it: what the
  // dispatcher stores here is what Produce later reads on the same thread, and another thread sees
  // its own, separate state.
  static thread_local RunState run;
  return run;
}

namespace {
// Filled at the end of Produce with a copy of the report's export lines, so they can still be read
// after the report object is gone.
thread_local std::vector<std::string> lastExport;
}
// Answers a reference, not a copy: the next report produced on this thread replaces the contents
// under anyone who still holds it.
const std::vector<std::string>& LastExportLines() { return lastExport; }

}  // namespace subcontract_status

namespace {

namespace ss = subcontract_status;
using report::Align;
using ::twkap::Cents;

// The height of one text row. The detail bands place their rows at multiples of it, while the page
// header and footer use plain numbers, so changing it moves the bands but not the header.
constexpr int kLine = 160;
constexpr int kWidth = 7750;

report::Font narrow(double size = 8, bool bold = false) { return {"Arial Narrow", size, bold}; }
// Figures are carried as whole cents and turned into text with two decimals only here, so 123456
// becomes 1234.56. Adding up in cents avoids rounding differences between sections and totals.
std::string amount(Cents c) { return rt::Decimal::fromScaled(c, 2).toString(); }
std::string ex(Cents c) { return ss::exported(c); }
// A date of 0 means no date and gives empty text instead of a formatted day zero.
std::string dateText(int32_t d) { return d ? rt::clip(rt::format(static_cast<long long>(d), "@d01")) : std::string(); }

report::Control text(const std::string& name, const std::string& t, int x, int w, bool bold = false) {
  return report::textControl(name, t, x, 0, w, kLine, narrow(8, bold));
}
// The default picture shows a zero amount as a figure. Callers that want an empty column for zero
// pass their own picture, as the check amount of an invoice line does.
report::Control money(const std::string& name, int x, int w = 800, const char* picture = "@n-19.2") {
  return report::fieldControl(name, picture, x, 0, w, kLine, narrow(), Align::Right);
}

// The six figures of a row, at the same places in every band.
constexpr int kRowX[] = {2300, 3200, 4000, 4800, 5700, 6650};
// The order is shared by kRowX, by the x table in detailRows and by the values in figureLine. The
// first four are also the ones left out for materials, which figureLine tests as i < 4, so
// reordering one list means reordering them all.
const char* const kRowNames[] = {"?Gross", "?Withheld", "?Remaining", "?Back", "?Net", "?Balance"};

// The detail header is shorter because its column captions are printed by the invoiceheader band
// below each contract. The summary needs two more rows of captions, at 830 and 980, and the
// closing rule follows the height: 1000 - 15 = 985 for the detail, 1150 - 15 = 1135 for the
// summary.
void header(report::Layout& l, const std::string& title, bool detail) {
  l.title = title;
  l.paper.left = l.paper.right = 375;
  l.paper.top = 500;
  l.paper.bottom = 250;
  auto& h = l.header;
  h.height = detail ? 1000 : 1150;
  h.add(report::boxControl("?ShadeBox", 0, 0, kWidth, 600, 0xE0E0E0, 0));
  h.add(report::textControl("?CompanyName", CompanyName.str().substr(0, 40), 100, 20, 5500, 300, narrow(16)));
  h.add(report::textControl("?ReportTitle", title, 100, 310, 5500, 280, narrow(14)));
  h.add(report::fieldControl("?RunDate", "@d01", 6700, 20, 950, 167, narrow(9), Align::Right));
  h.add(report::fieldControl("?RunTime", "@t3", 6700, 187, 950, 167, narrow(9), Align::Right));
  h.add(report::textControl("?PageHeaderText", "", 0, 640, kWidth, 180, narrow(10, true), Align::Center));
  if (!detail) {
    // Centred over two columns: it starts at Withheld, 3200, and its width of 1600 reaches 4800,
    // the end of Remaining.
    h.add(report::textControl("?Head:Retention", "Retention", kRowX[1], 830, 1600, 150, narrow(8, true), Align::Center));
    const char* heads[] = {"Gross", "Withheld", "Remaining", "Backcharges", "Net Amount", "Balance"};
    for (int i = 0; i < 6; ++i)
      h.add(report::textControl(std::string("?Head:") + heads[i], heads[i], kRowX[i], 980, 800, 150, narrow(8, true), Align::Right));
  }
  h.add(report::lineControl("?Line:Heading", 0, h.height - 15, kWidth, 0));
}

// The change-order lines' columns: id, status, description, accept date, amount; the contract's
// captions stand right-aligned before the amount.
constexpr int kCOX[] = {100, 760, 1070, 4000, 4700};
// Widths belonging to kCOX, column by column. The description runs from 1070 to 3970, just short
// of the date at 4000. The contract captions start at 2600 and are 2000 wide, so they end at 4600,
// before the amount at 4700.
constexpr int kCOW[] = {650, 300, 2900, 650, 800};

// The materials contents leave out the Gross, Retention and Backcharges columns: the invoice number,
// its date and the row captions close up to the Net Amount by the width those columns take.
constexpr int kMaterialsShift = 2780;

// Only declares the bands and their controls. Texts are mostly empty here and are set by name just
// before each print, so a control renamed here must be renamed where it is set, and in detailRows
// and hideMaterials too.
void bands(report::Layout& l) {
  // Seven rows: the heading with the vendor block takes rows 0 to 3, the change-order caption row
  // 4, its column heads row 5 and the original contract row 6. The last row starts at 30 + 6 * 160
  // = 990 and ends at 1150, inside the height of 1160.
  auto& cc = l.addDetail("costcode", 7 * kLine + 40);
  cc.add(report::lineControl("?Rule", 0, 10, kWidth, 0));
  cc.add(report::textControl("?CostCode", "", 0, 30, 2200, kLine, narrow(9, true)));
  cc.add(report::textControl("?Heading2", "", 0, 30 + kLine, 2200, kLine, narrow()));
  cc.add(report::textControl("?Vendor", "", 2300, 30, 2500, kLine, narrow(9, true)));
  for (int i = 1; i <= 3; ++i)
    cc.add(report::textControl("?VendorLine" + std::to_string(i), "", 2300, 30 + i * kLine, 2500, kLine, narrow()));
  const char* facts[] = {"?Phone", "?FedID", "?WCExpires"};
  for (int i = 0; i < 3; ++i) cc.add(report::textControl(facts[i], "", 4900, 30 + i * kLine, 1300, kLine, narrow()));
  for (int i = 1; i <= 4; ++i)
    cc.add(report::textControl("?Insurance" + std::to_string(i), "", 6250, 30 + (i - 1) * kLine, 1500, kLine, narrow(7)));
  cc.add(report::textControl("?COCaption", "Contract Change Orders", 0, 30 + 4 * kLine, 2200, kLine, narrow(8, true)));
  const char* coHeads[] = {"ID", "Status", "Description", "Date", "Amount"};
  for (int i = 0; i < 5; ++i)
    cc.add(report::textControl(std::string("?COHead:") + coHeads[i], coHeads[i], kCOX[i], 30 + 5 * kLine, kCOW[i], kLine,
                               narrow(8, true), i == 4 ? Align::Right : Align::Left));
  cc.add(report::textControl("?ContractLabel", "Original Contract:", 2600, 30 + 6 * kLine, 2000, kLine, narrow(), Align::Right));
  cc.add(report::fieldControl("?Original", "@n-19.2", kCOX[4], 30 + 6 * kLine, kCOW[4], kLine, narrow(), Align::Right));

  // the summary's line of a cost code: the code and its description (by subcontractor: the job and
  // the code), the subcontractor and its phone
  auto& sc = l.addDetail("summarycode", kLine + 40);
  sc.add(report::lineControl("?Rule", 0, 10, kWidth, 0));
  sc.add(report::textControl("?CostCode", "", 0, 30, 4800, kLine, narrow(9, true)));
  sc.add(report::textControl("?Vendor", "", 4900, 30, 1900, kLine, narrow()));
  sc.add(report::textControl("?Phone", "", 6850, 30, 900, kLine, narrow()));

  // These columns use the same kCOX and kCOW tables as the heads in the costcode band, which keeps
  // the lines under their captions although they are printed from different bands.
  auto& co = l.addDetail("changeorder", kLine);
  co.add(text("?COID", "", kCOX[0], kCOW[0]));
  co.add(text("?COStatus", "", kCOX[1], kCOW[1]));
  co.add(text("?CODescription", "", kCOX[2], kCOW[2]));
  co.add(report::fieldControl("?CODate", "@d01b", kCOX[3], 0, kCOW[3], kLine, narrow()));
  co.add(money("?COAmount", kCOX[4], kCOW[4]));

  auto& ct = l.addDetail("contractline", kLine);
  ct.add(report::textControl("?Caption", "", 2600, 0, 2000, kLine, narrow(), Align::Right));
  ct.add(money("?Amount", kCOX[4], kCOW[4]));

  auto& ih = l.addDetail("invoiceheader", 2 * kLine);
  const struct { const char* n; const char* t; int x; int w; } heads[] = {
      {"?H:Inv", "Invoice #", 0, 600},        {"?H:Date", "Date", 620, 500},        {"?H:Gross", "Gross", 1100, 700},
      {"?H:Withheld", "Withheld", 1800, 700}, {"?H:Remaining", "Remaining", 2500, 700}, {"?H:Back", "Backcharges", 3200, 700},
      {"?H:Net", "Net Amount", 3900, 700},    {"?H:Check", "Check # / Date", 4700, 1200}, {"?H:CheckAmt", "Check Amount", 5900, 800},
      {"?H:Ref", "Reference", 6800, 700}};
  // Stands on the first of the band's two rows, over Withheld and Remaining: 1800 plus 1400
  // reaches 3200, where Backcharges begins. The column captions themselves go on the second row.
  ih.add(report::textControl("?H:Retention", "Retention", 1800, 0, 1400, kLine, narrow(8, true), Align::Center));
  for (const auto& h : heads) ih.add(report::textControl(h.n, h.t, h.x, kLine, h.w, kLine, narrow(8, true)));

  // Serves both invoices and payments. For a payment costSection empties the invoice columns, so
  // the check columns stand alone on the line.
  auto& iv = l.addDetail("invoice", kLine);
  iv.add(text("?InvoiceNo", "", 0, 600));
  iv.add(report::fieldControl("?InvoiceDate", "@d01b", 620, 0, 500, kLine, narrow()));
  iv.add(money("?Gross", 1100, 700));
  iv.add(money("?Withheld", 1800, 700));
  iv.add(money("?Remaining", 2500, 700));
  iv.add(money("?Back", 3200, 700));
  iv.add(money("?Net", 3900, 700));
  iv.add(text("?CheckNo", "", 4700, 1200));
  iv.add(money("?CheckAmount", 5900, 800, "@n-19.2b"));
  iv.add(report::fieldControl("?Reference", "@n_8", 6800, 0, 700, kLine, narrow(), Align::Right));

  auto& fl = l.addDetail("figureline", kLine);
  fl.add(text("?Caption", "", 0, 1200, true));
  fl.add(text("?ContractLabel", "", 0, 1200));
  fl.add(money("?Contract", 900, 900));
  // Ends 20 short of the Gross column: 2300 - 450 + 430 = 2280. The positions set here suit the
  // summary, and detailRows moves them for the detail.
  fl.add(report::textControl("?RowLabel", "", kRowX[0] - 450, 0, 430, kLine, narrow(), Align::Right));
  for (int i = 0; i < 6; ++i) fl.add(money(kRowNames[i], kRowX[i]));
}

// The detail's rows stand under its invoice columns: Gross to Net Amount, the balance under the check.
void detailRows(report::Layout& l) {
  // The first five positions are those of the money columns in the invoice band, so billed and
  // paid rows line up under the invoices. The contract figure, from 900 to 1800, would run into
  // Gross at 1100, which is why the detail's totals put contract figures and rows on separate
  // lines.
  constexpr int x[] = {1100, 1800, 2500, 3200, 3900, 4700};
  auto& fl = l.band("figureline");
  // The label now ends at 600 + 480 = 1080, just before Gross at 1100, and the caption is cut to
  // 600 wide so that it stops where the label starts.
  fl.control("?RowLabel").x = 600;
  fl.control("?RowLabel").width = 480;
  fl.control("?Caption").width = 600;
  for (int i = 0; i < 6; ++i) {
    fl.control(kRowNames[i]).x = x[i];
    fl.control(kRowNames[i]).width = 700;
  }
}

void restOfBands(report::Layout& l) {

  auto& ac = l.addDetail("accrualline", kLine);
  ac.add(report::textControl("?Caption", "", 1500, 0, 3500, kLine, narrow(), Align::Right));
  ac.add(money("?Amount", 5100, 1000));

  auto& tx = l.addDetail("textline", kLine);
  tx.add(text("?Text", "", 0, kWidth, true));
  // An empty band, one row high, printed as spacing between sections. The height of a totals block
  // counts it as well.
  l.addDetail("space", kLine);
  auto& ln = l.addDetail("line", 40);
  ln.add(report::lineControl("?Full", 0, 20, kWidth, 0));
}

// Must run after the bands exist and after detailRows, because the shift is added to the current
// position. Run earlier, detailRows would put the row label back; run twice, the controls would
// move twice.
void hideMaterials(report::Layout& l) {
  for (const char* n : {"?Gross", "?Withheld", "?Remaining", "?Back"}) {
    l.band("figureline").control(n).hidden = true;
    l.band("invoice").control(n).hidden = true;
  }
  for (const char* n : {"?H:Gross", "?H:Withheld", "?H:Remaining", "?H:Back", "?H:Retention"}) l.band("invoiceheader").control(n).hidden = true;
  for (const char* n : {"?Head:Gross", "?Head:Withheld", "?Head:Remaining", "?Head:Backcharges", "?Head:Retention"})
    for (auto& c : l.header.controls)
      if (c.name == n) c.hidden = true;
  // With the shift of 2780 the invoice number moves from 0 to 2780 and the date from 620 to 3400.
  // The date is 500 wide and so ends at 3900, exactly where Net Amount begins.
  for (const auto& [band, name] : {std::pair{"invoiceheader", "?H:Inv"}, {"invoiceheader", "?H:Date"}, {"invoice", "?InvoiceNo"},
                                   {"invoice", "?InvoiceDate"}, {"figureline", "?RowLabel"}})
    l.band(band).control(name).x += kMaterialsShift;
}

// One class prints all the formats: detail_ is fixed at construction, while totals-only,
// orientation and limits come from the stored record when Produce runs. Whatever it prints goes to
// report_, and the export text gathers in lines_.
class StatusReport : public analysis::SavedFormatReport {
 public:
  explicit StatusReport(bool detail) : detail_(detail) {}
  std::string ProcedureName() const override { return detail_ ? "PrintAPSubStatDetail" : "PrintAPSubStatSummary"; }
  bool Landscape() const override { return landscape_; }
  // The detail names its window "Progress..." and starts on its totals; the summary works out its
  // totals under that title while previewing and keeps the shared title when printing.
  std::string ProgressTitle(bool previewing) const override {
    if (detail_) return "Progress...";
    return previewing ? "Calculating Totals" : "";
  }
  std::string ProgressFirstText() const override { return detail_ ? "Calculating Totals" : ""; }
  std::string DefaultPdfName() const override {
    // A name already set in PDFFileName wins; a blank one falls back to the standard name in the
    // data folder.
    return rt::clip(PDFFileName.str()).empty() ? DataFolderFile("Subcontract Status Report.pdf") : rt::clip(PDFFileName.str());
  }
  std::vector<std::string> FooterLimits() const override { return FooterLimitLines(limits_); }
  // Works on a copy of lines_, so the status-code legend is not added again when the same report
  // is exported twice. On the page that legend stands in the footer, which is why it is missing
  // from lines_ itself.
  void Export(const std::vector<std::string>& tail) override {
    std::vector<std::string> own = lines_;
    if (detail_) {
      own.push_back("");
      own.push_back("Change Order Status Codes:  P - Pending approval,  I - Internal,  A - Approved");
    }
    ExportAfter(own, tail);
  }
  long PrimaryRecordCount() override { return postedInvoiceCount(); }
  void Notify(const std::string& title, const std::string& text, const std::string& button) override {
    // The message is recognised by its text: it is compared with the reason built from the present
    // record count. Only then is the title replaced, and if the report format was not found
    // either, the text says so instead. Other messages pass through as they came.
    const bool reason = text == NothingToPrintReason(PrimaryRecordCount());
    if (reason && !found_) {
      StandardReportHost::Notify("Nothing to Print...",
                                 "The report format " + std::to_string(target_) + " is no longer on file.", button);
      return;
    }
    StandardReportHost::Notify(reason ? "Nothing to Print..." : title, text, button);
  }

 protected:
  // The order matters: the rules are opened first, the layout is finished while it is still a
  // local object, then it is moved into report_, and only after that are the records selected and
  // printed.
  void Produce(const APLimitsRecord& stored) override {
    f_ = stored;
    ss::openRules(f_);
    limits_ = ss::CurrentRun().limits;
    // The footer has twelve limit controls, ?LIMIT1 to ?LIMIT12, so further lines are dropped here
    // for the page and for FooterLimits alike.
    if (limits_.size() > 12) limits_.resize(12);
    const bool materials = f_.DuplicateAmount == 1;
    const std::string fmt = rt::clip(f_.ReportFormat.str()).substr(0, 1);
    // Within the summary, only the letter S prints the cost codes. Any other first letter, or a
    // blank format, leaves just the totals of each job or vendor and of the report.
    totalsOnly_ = !detail_ && fmt != "S";
    std::string title;
    if (detail_) title = materials ? "Detailed Material Code Status Report" : "Detailed Subcontractor Status Report";
    else if (!totalsOnly_) title = materials ? "Material Code Status Summary" : "Subcontractor Status Summary";
    else title = materials ? "Material Code Status Totals" : "Subcontractor Status Totals";
    report::Layout layout;
    header(layout, title, detail_);
    bands(layout);
    restOfBands(layout);
    if (detail_) detailRows(layout);
    analysis::agingFooter(layout, limits_);
    if (detail_) {
      // The legend occupies 840 to 980, so the footer is set to 1000 to hold it below the limit
      // lines.
      auto& ft = layout.footer;
      ft.add(report::textControl("?StatusCodes", "Change Order Status Codes:  P - Pending approval,  I - Internal,  A - Approved",
                                 0, 840, kWidth, 140, narrow(7)));
      ft.height = 1000;
    }
    // Date and time are stored as plain numbers; the pictures @d01 and @t3 given to these controls
    // turn them into readable text.
    layout.header.control("?RunDate").text = std::to_string(rt::today());
    layout.header.control("?RunTime").text = std::to_string(rt::clock());
    if (materials) hideMaterials(layout);
    landscape_ = rt::clip(f_.Orientation.str()) == "L";
    // Turned only after the columns have been moved and hidden, because those steps work with the
    // upright positions.
    if (landscape_) analysis::turnLandscape(layout);
    std::vector<std::string> footer = {"?RunDate", "?RunTime", "?PageLabel", "?PageNo", "?FooterMessage"};
    for (int i = 1; i <= 12; ++i) footer.push_back("?LIMIT" + std::to_string(i));
    const UserReportFont font = CurrentUserReportFont();
    // The three lists name the controls for the user's chosen look: the titles, the shading and
    // the footer texts. The limit names are generated to match the twelve footer controls.
    ApplyReportLook(layout, {{"?CompanyName", "?ReportTitle"}, {"?ShadeBox"}, footer}, &font);
    // The layout is moved away here and must not be used afterwards; later changes go through
    // report_, as band() and pageText() do.
    report_ = std::make_unique<report::Report>(std::move(layout));
    lines_.clear();
    // The summary's export opens with one heading for the whole report. The detail starts empty,
    // because produce() writes a heading for each job or vendor.
    if (!detail_) {
      // Retention is the sixth field, which places it above Withheld. Gross is the fifth, leaving
      // four fields in front for the contract caption, its amount, a gap and the row label.
      lines_ = {rt::clip(CompanyName.str()), title, "", "", ss::exportLine({"", "", "", "", "", "Retention"}),
                ss::exportLine({"", "", "", "", "Gross", "Withheld", "Remaining", "Backcharges", "Net Amount", "Balance"})};
    }
    sel_ = ss::select(f_, ss::CurrentRun().manager);
    produce();
    ss::lastExport = lines_;
  }

 private:
  report::Band& band(const char* n) { return report_->band(n); }
  // The job or vendor at the top of the page; the totals-only format shows neither.
  void pageText(const std::string& t) { report_->layout().header.control("?PageHeaderText").text = totalsOnly_ ? "" : t; }
  // `keepWith`: the height of what must follow the line on its page.
  void textLine(const std::string& t, int keepWith = 0) {
    band("textline").set("?Text", t);
    report_->print("textline", keepWith);
  }
  void space() { report_->print("space"); }
  // One line of figures: a caption or a contract figure at the left, a row at the right.
  void figureLine(const std::string& caption, const std::string& contractLabel, const Cents* contract, const char* rowLabel,
                  const ss::Row* row) {
    // The band keeps its settings from one print to the next, so each control is set again, empty
    // ones included. Otherwise a line without a row would still show the figures of the line
    // before it.
    auto& b = band("figureline");
    b.set("?Caption", caption);
    b.set("?ContractLabel", contractLabel);
    b.control("?ContractLabel").x = caption.empty() ? 0 : 1200;
    b.set("?Contract", contract ? amount(*contract) : "");
    // A null contract pointer means that no contract figure belongs on the line, which differs
    // from a pointer to 0: that one prints as a zero amount.
    b.control("?Contract").hidden = contract == nullptr;
    b.set("?RowLabel", rowLabel ? rowLabel : "");
    // A null row gives zeros here only to fill the array; the loop below then blanks and hides all
    // six columns.
    const Cents v[] = {row ? row->gross : 0,       row ? row->withheld : 0, row ? row->remaining : 0,
                       row ? row->backcharges : 0, row ? row->net : 0,      row ? row->balance : 0};
    const bool materials = f_.DuplicateAmount == 1;
    for (int i = 0; i < 6; ++i) {
      b.set(kRowNames[i], row ? amount(v[i]) : "");
      b.control(kRowNames[i]).hidden = !row || (materials && i < 4);
    }
    report_->print("figureline");
  }
  static std::vector<std::string> rowColumns(const ss::Row& r) {
    // The six fields follow the caption columns from Gross to Balance. Callers put four fields in
    // front, so Gross lands in field 5 and Balance in field 10.
    return {ex(r.gross), ex(r.withheld), ex(r.remaining), ex(r.backcharges), ex(r.net), ex(r.balance)};
  }
  static std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
  // The four lines of a level's totals, with their caption first.
  void totals(const std::string& caption, const ss::Figures& t) {
    // the materials contents name a subcontractor's totals as a vendor's on the page (the export
    // keeps one caption for both contents); the block prints whole on one page, its caption with it
    const int figureLines = detail_ ? 6 : 4;
    // Counts the lines printed below: the detail puts billed, paid, original, change orders,
    // current and pending on six lines, while the summary pairs two of them with the rows and
    // needs four. Adding a line here means raising the count, or the block may split across pages.
    const int block = figureLines * report::bandHeight(band("figureline")) + report::bandHeight(band("space"));
    textLine(caption == "Totals for this Subcontractor" && f_.DuplicateAmount == 1 ? "Totals for this Vendor" : caption, block);
    if (detail_) {
      // the rows under the invoice columns, then the contract at the left
      figureLine("", "", nullptr, "Billed:", &t.billed);
      figureLine("", "", nullptr, "Paid:", &t.paid);
      figureLine("", "Original Contract:", &t.original, nullptr, nullptr);
      figureLine("", "Change Orders:", &t.changeOrders, nullptr, nullptr);
    } else {
      // The summary has its rows to the right of the contract figures, so both fit on one line:
      // the original contract beside billed, the change orders beside paid.
      figureLine("", "Original Contract:", &t.original, "Billed:", &t.billed);
      figureLine("", "Change Orders:", &t.changeOrders, "Paid:", &t.paid);
    }
    // the detail's report totals name the current contract as the budget on the page; the export
    // keeps the job totals' caption
    const bool budget = detail_ && caption == "Report Totals";
    figureLine("", budget ? "Current Budget:" : "Current Contract:", &t.current, nullptr, nullptr);
    figureLine("", "Pending COs:", &t.pending, nullptr, nullptr);
    space();
    if (detail_) {
      // the detail's export: the caption over the balance, no pending change orders
      lines_.push_back(ss::exportLine({caption, "", "", "", "", "", "", "", "", "Balance"}));
      lines_.push_back(ss::exportLine(join({"Original Contract:", ex(t.original), "", "Billed:"}, rowColumns(t.billed))));
      lines_.push_back(ss::exportLine(join({"Change Orders:", ex(t.changeOrders), "", "Paid:"}, rowColumns(t.paid))));
      lines_.push_back(ss::exportLine({"Current Contract:", ex(t.current)}));
      lines_.push_back("");
      return;
    }
    // The summary's export needs no Balance caption over each block, since its column captions
    // were written once at the start.
    lines_.push_back(caption);
    lines_.push_back(ss::exportLine(join({"Original Contract:", ex(t.original), "", "Billed:"}, rowColumns(t.billed))));
    lines_.push_back(ss::exportLine(join({"Change Orders:", ex(t.changeOrders), "", "Paid:"}, rowColumns(t.paid))));
    lines_.push_back(ss::exportLine({"Current Contract:", ex(t.current)}));
    lines_.push_back(ss::exportLine({"Pending COs:", ex(t.pending)}));
    lines_.push_back("");
  }

  // The vendor block of a cost code: name and number, address lines, phone, federal id, workers'
  // compensation expiry and up to four insurance lines.
  struct VendorBlock {
    std::string nameNumber, one, two, three, phone, fedId, wcExpires;
    std::vector<std::pair<std::string, int32_t>> insurance;
  };
  VendorBlock vendorBlock(uint32_t id) const {
    VendorBlock v;
    APVendorRecord b;
    // When no vendor record is read, only the first line is filled. The address, the phone and the
    // insurance list stay empty, and the callers print them as blanks.
    if (!readVendor(id, b)) {
      v.nameNumber = f_.DuplicateAmount == 1 ? "No Vendor Assigned" : "No Subcontractor Assigned";
      return v;
    }
    v.nameNumber = rt::clip(b.VendorName.str()) + " (" + std::to_string(id) + ")";
    const std::string a1 = rt::clip(b.Address.str()), a2 = rt::clip(b.Address2.str());
    std::string city = rt::clip(b.City.str());
    // Gives, for example, Springfield, IL  62701. The comma is left out when the city is blank,
    // and the city stands alone when both state and zip are blank.
    if (!rt::clip(b.State.str()).empty() || !rt::clip(b.Zip.str()).empty())
      city += (city.empty() ? "" : ", ") + rt::clip(b.State.str()) + "  " + rt::clip(b.Zip.str());
    // Closes the gaps in the address: with two address lines the city is on the third, with one it
    // moves up to the second, and with none it becomes the first.
    if (!a1.empty() && !a2.empty()) v.one = a1, v.two = a2, v.three = city;
    else if (!a1.empty() || !a2.empty()) v.one = a1.empty() ? a2 : a1, v.two = city;
    else v.one = city;
    v.phone = rt::clip(b.Phone.str());
    v.fedId = rt::clip(b.FederalID.str());
    v.wcExpires = dateText(b.WCompExpire);
    // General liability comes first, when it has a date, and document expiries fill the rest up to
    // four, the number of insurance controls in the costcode band. With liability present there is
    // room for three documents.
    if (b.LiabExpire) v.insurance.push_back({"General Liability Expires:", b.LiabExpire});
    for (const auto& [document, date] : ss::documentExpiries(id)) {
      if (v.insurance.size() >= 4) break;
      v.insurance.push_back({document + " Expires:", date});
    }
    return v;
  }

  // An export line of the vendor block (eight columns) with insurance line `i` in columns 9 and 11,
  // when the vendor has that many.
  static std::vector<std::string> withInsurance(std::vector<std::string> cols, const VendorBlock& v, size_t i) {
    if (i < v.insurance.size()) cols.insert(cols.end(), {v.insurance[i].first, "", dateText(v.insurance[i].second)});
    return cols;
  }

  // One cost code: its heading, change orders and contract, then (detail) its invoice lines or
  // (summary) its rows.  Answers its figures.
  ss::Figures costSection(const ss::CostEntry& c, bool& addressDue) {
    const VendorBlock v = vendorBlock(c.vendor);
    const std::string jobName = twkap::jobName(c.job);
    // Set again for each cost code, before anything of it is printed, so a page begun inside the
    // section carries the right vendor.
    if (sel_.bySub) pageText("Vendor " + std::to_string(c.vendor) + " - " + rt::clip(twkap::vendorName(c.vendor)));
    const std::vector<ss::InvoiceLine> invLines = ss::invoiceLines(c.job, c.costCode);
    // The figures are worked out from the same invoice lines that the detail prints, so the billed
    // and paid rows agree with the lines above them.
    const ss::Figures fig = ss::figuresOf(c, invLines);
    // Totals-only still needs the figures for adding up but prints nothing of the cost code
    // itself, and the page and the export stay untouched.
    if (totalsOnly_) return fig;
    if (!detail_) {
      auto& sc = band("summarycode");
      // the export keeps the page's columns: the code (or the job) first, the subcontractor (or
      // the code) after two empty fields, the phone after two more
      if (!sel_.bySub) {
        sc.set("?CostCode", c.costCode + "  " + c.description);
        sc.set("?Vendor", v.nameNumber);
        sc.set("?Phone", v.phone);
        lines_.push_back(ss::exportLine({c.costCode + "  " + c.description, "", "", v.nameNumber, "", "", v.phone}));
      } else {
        sc.set("?CostCode", c.job + "  " + jobName);
        sc.set("?Vendor", c.costCode);
        sc.set("?Phone", "");
        lines_.push_back(ss::exportLine({c.job + "  " + jobName, "", "", c.costCode}));
      }
      report_->print("summarycode");
      // Here billed stands beside the change orders and paid beside the current contract, one line
      // lower than in the totals, where billed stands beside the original contract.
      figureLine("", "Original Contract:", &fig.original, nullptr, nullptr);
      figureLine("", "Change Orders:", &fig.changeOrders, "Billed:", &fig.billed);
      figureLine("", "Current Contract:", &fig.current, "Paid:", &fig.paid);
      figureLine("", "Pending COs:", &fig.pending, nullptr, nullptr);
      lines_.push_back(ss::exportLine({"Original Contract:", ex(fig.original)}));
      lines_.push_back(ss::exportLine(join({"Change Orders:", ex(fig.changeOrders), "", "Billed:"}, rowColumns(fig.billed))));
      lines_.push_back(ss::exportLine(join({"Current Contract:", ex(fig.current), "", "Paid:"}, rowColumns(fig.paid))));
      lines_.push_back(ss::exportLine({"Pending COs:", ex(fig.pending)}));
      lines_.push_back("");
      space();
      lines_.push_back("");
      addressDue = false;
      return fig;
    }
    auto& cc = band("costcode");
    for (int i = 0; i < 4; ++i)
      cc.set("?Insurance" + std::to_string(i + 1),
             i < int(v.insurance.size()) ? v.insurance[size_t(i)].first + " " + dateText(v.insurance[size_t(i)].second) : "");
    cc.set("?Original", amount(c.original));
    // By job, the vendor block is shown for each cost code, since the vendor may differ. By
    // subcontractor it is shown with the first cost code only; produce() sets the flag anew for
    // each vendor and this method clears it.
    const bool showVendor = !sel_.bySub || addressDue;
    cc.set("?Vendor", showVendor ? v.nameNumber : "");
    cc.set("?VendorLine1", showVendor ? v.one : "");
    cc.set("?VendorLine2", showVendor ? v.two : "");
    cc.set("?VendorLine3", showVendor ? v.three : "");
    cc.set("?Phone", showVendor ? "Phone: " + v.phone : "");
    cc.set("?FedID", showVendor ? "Fed ID: " + v.fedId : "");
    cc.set("?WCExpires", showVendor ? "W/C Expires: " + v.wcExpires : "");
    if (!sel_.bySub) {
      cc.set("?CostCode", c.costCode + "  " + c.description);
      cc.set("?Heading2", "");
      lines_.push_back(ss::exportLine(withInsurance({c.costCode + "  " + c.description, "", "", v.nameNumber, "", "", "Phone:", v.phone}, v, 0)));
      lines_.push_back(ss::exportLine(withInsurance({"Contract Change Orders", "", "", v.one, "", "", "Fed ID:", v.fedId}, v, 1)));
      lines_.push_back(ss::exportLine(withInsurance({"ID", "Date", "Amount", v.two, "", "", "WC Expires:", v.wcExpires}, v, 2)));
      // The two empty fields at the end bring the row to eight, which withInsurance relies on to
      // place the insurance caption in column 9 and its date in column 11.
      lines_.push_back(ss::exportLine(withInsurance({"", "Orig. Contract:", ex(c.original), v.three, "", "", "", ""}, v, 3)));
    } else {
      cc.set("?CostCode", "Job:" + c.job + " " + jobName);
      cc.set("?Heading2", "Cost Code:" + c.costCode + " " + c.description);
      const std::string head = "Job:" + c.job + " " + jobName + "   Cost Code:" + c.costCode + " " + c.description;
      if (addressDue) {
        lines_.push_back(ss::exportLine(withInsurance({"", "", "", v.one, "", "", "Phone:", v.phone}, v, 0)));
        lines_.push_back(ss::exportLine(withInsurance({"", "", "", v.two, "", "", "Fed ID:", v.fedId}, v, 1)));
        lines_.push_back(ss::exportLine(withInsurance({"", "", "", v.three, "", "", "WC Expires:", v.wcExpires}, v, 2)));
      }
      lines_.push_back(ss::exportLine({head}));
      lines_.push_back(ss::exportLine({"Contract Change Orders"}));
      lines_.push_back(ss::exportLine({"ID", "Status", "Description", "Date", "Amount"}));
      lines_.push_back(ss::exportLine({"", "", "", "Orig. Contract:", ex(c.original)}));
      addressDue = false;
    }
    report_->print("costcode");
    if (detail_) {
      // the page's caption and the shorter one of the export lines
      auto contractLine = [&](const char* caption, const char* exported, Cents a) {
        // Writes the page line and its export line together; the amount goes to the fifth export
        // field, the column also used for change-order amounts.
        band("contractline").set("?Caption", caption);
        band("contractline").set("?Amount", amount(a));
        report_->print("contractline");
        lines_.push_back(ss::exportLine({"", "", "", exported, ex(a)}));
      };
      // the approved lines, the internal ones, the pending ones (each by its accept date), each
      // status's total after its lines
      const struct {
        char status;
        const char *caption, *exported;
        Cents total;
      } statuses[] = {{'A', "Total Approved:", "Approved:", c.approved},
                      {'I', "Total Internal:", "Internal:", c.internal},
                      {'P', "Total Pending:", "Pending:", c.pending}};
      // Goes through all the orders once per status, which groups them while keeping their order
      // within a group. With two approved orders and one pending, it prints both approved lines,
      // Total Approved, the pending line and Total Pending, and nothing for the internal status.
      for (const auto& st : statuses) {
        bool any = false;
        for (const auto& o : c.orders) {
          if (o.status != st.status) continue;
          auto& b = band("changeorder");
          b.set("?COID", o.id);
          b.set("?COStatus", std::string(1, o.status));
          b.set("?CODescription", o.description);
          b.set("?CODate", std::to_string(o.date));
          b.set("?COAmount", amount(o.amount));
          report_->print("changeorder");
          lines_.push_back(ss::exportLine({o.id, std::string(1, o.status), o.description, dateText(o.date), ex(o.amount)}));
          any = true;
        }
        if (any) contractLine(st.caption, st.exported, st.total);
      }
      // Holds contract changes reported apart from the three status groups, and is printed only
      // when it is not zero.
      if (c.other) contractLine("Other Contract Changes:", "Other Changes:", c.other);
      contractLine("Current Contract:", "Current Contract:", c.current);
      // Without invoice lines the column heads are left out on the page and in the export, but the
      // billed and paid rows below are still printed.
      if (!invLines.empty()) {
        report_->print("invoiceheader");
        lines_.push_back(ss::exportLine({"", "", "", "", "", "Retention"}));
        lines_.push_back(ss::exportLine({"", "", "Invoice #", "Date", "Gross", "Withheld", "Remaining", "Backcharges", "Net Amount",
                                         "Check#/Date", "Check Amount", "Balance"}));
      }
      for (const auto& l : invLines) {
        auto& b = band("invoice");
        // A payment shows only its check number, check amount and reference. Its date is set to 0,
        // which the control's picture leaves blank, and its money columns are hidden.
        b.set("?InvoiceNo", l.payment ? "" : l.invoiceNo);
        b.set("?InvoiceDate", l.payment ? "0" : std::to_string(l.date));
        // Set for each line, not just for payments, because the same band prints both kinds: a
        // column hidden for a payment has to come back for the next invoice.
        for (const char* n : {"?Gross", "?Withheld", "?Remaining", "?Back", "?Net"}) b.control(n).hidden = l.payment || f_.DuplicateAmount == 1;
        b.set("?Gross", amount(l.gross));
        b.set("?Withheld", amount(l.withheld));
        b.set("?Remaining", amount(l.remaining));
        b.set("?Back", amount(l.backcharged));
        b.set("?Net", amount(l.net));
        b.set("?CheckNo", l.checkNo);
        b.set("?CheckAmount", amount(l.checkAmount));
        b.set("?Reference", std::to_string(l.reference));
        report_->print("invoice");
        // A payment's export starts with nine empty fields, the number of fields an invoice has
        // before its check number, so check number, amount and reference fall into columns 10 to
        // 12 in both cases.
        if (l.payment)
          lines_.push_back(ss::exportLine({"", "", "", "", "", "", "", "", "", l.checkNo, ex(l.checkAmount), std::to_string(l.reference)}));
        else
          lines_.push_back(ss::exportLine({"", "", l.invoiceNo, dateText(l.date), ex(l.gross), ex(l.withheld), ex(l.remaining),
                                           ex(l.backcharged), ex(l.net), l.checkNo, ex(l.checkAmount), std::to_string(l.reference)}));
      }
      figureLine(sel_.bySub ? "" : "Sub Totals", "", nullptr, "Billed:", &fig.billed);
      figureLine("", "", nullptr, "Paid:", &fig.paid);
      // Nine fields stand before Balance, matching the rows below: four leading fields, then
      // Gross, Withheld, Remaining, Backcharges and Net Amount.
      lines_.push_back(ss::exportLine({sel_.bySub ? "" : "Sub Totals", "", "", "", "", "", "", "", "", "Balance"}));
      lines_.push_back(ss::exportLine(join({"", "", "", "Billed:"}, rowColumns(fig.billed))));
      lines_.push_back(ss::exportLine(join({"", "", "", "Paid:"}, rowColumns(fig.paid))));
      lines_.push_back("");
    } else {
      figureLine("", "Original Contract:", &fig.original, nullptr, nullptr);
      figureLine("", "Change Orders:", &fig.changeOrders, "Billed:", &fig.billed);
      figureLine("", "Current Contract:", &fig.current, "Paid:", &fig.paid);
      figureLine("", "Pending COs:", &fig.pending, nullptr, nullptr);
      lines_.push_back(ss::exportLine({"Original Contract:", ex(fig.original)}));
      lines_.push_back(ss::exportLine(join({"Change Orders:", ex(fig.changeOrders), "", "Billed:"}, rowColumns(fig.billed))));
      lines_.push_back(ss::exportLine(join({"Current Contract:", ex(fig.current), "", "Paid:"}, rowColumns(fig.paid))));
      lines_.push_back(ss::exportLine({"Pending COs:", ex(fig.pending)}));
      lines_.push_back("");
    }
    space();
    lines_.push_back("");
    return fig;
  }


  void accrual(const std::string& job) {
    const ss::Accrual a = ss::accrualOf(job);
    textLine("Subcontractor Accrual Calculation");
    // The order is the printed order, and the loop below counts on it: the profit rate is inserted
    // before the fourth entry. Adding or moving an entry among the first three shifts the place of
    // the rate.
    const std::pair<std::string, Cents> rows[] = {{"Revised Contract Price:", a.contract},
                                                  {"(Subtract) Latest Cost Estimate:", a.estimate},
                                                  {"Projected Profit:", a.profit},
                                                  {"Billed to Date:", a.billed},
                                                  {"(Subtract) Cost to Date:", a.costToDate},
                                                  {a.marginCaption, a.margin},
                                                  {"Balance To Accrue:", a.toAccrue}};
    lines_.push_back(ss::exportLine({"", "", "", "", "", "", "Subcontractor Accrual Calculation"}));
    int i = 0;
    for (const auto& [caption, value] : rows) {
      // The rate is not an amount in cents, so it is kept out of the table and printed between
      // Projected Profit and Billed to Date.
      if (i == 3) {
        band("accrualline").set("?Caption", "Profit Rate:");
        // The rate is text ending in a percent sign, so the control needs a text picture for this
        // one line. The number picture is put back right after printing, because the amounts that
        // follow use the same control.
        band("accrualline").control("?Amount").picture = "@s20";
        band("accrualline").set("?Amount", rt::clip(rt::format(a.rate, "@n-8.2")) + "%");
        report_->print("accrualline");
        band("accrualline").control("?Amount").picture = "@n-19.2";
        lines_.push_back("");
        lines_.push_back(ss::exportLine({"", "", "", "", "", "Profit Rate:", "", rt::clip(rt::format(a.rate, "@n-8.2")) + "%"}));
        lines_.push_back("");
      }
      band("accrualline").set("?Caption", caption);
      band("accrualline").set("?Amount", amount(value));
      report_->print("accrualline");
      lines_.push_back(ss::exportLine({"", "", "", "", "", caption, "", ex(value)}));
      ++i;
    }
    space();
    lines_.push_back("");
  }

  void produce() {
    // Collects the closed totals of the jobs or vendors. Each level is added up, closed and then
    // passed on, so the report totals are built from the same figures that were printed.
    ss::Figures report;
    bool printed = false;
    if (!sel_.bySub) {
      for (const auto& j : sel_.jobs) {
        // Jobs without the uncompleted mark are passed over before anything of them is written,
        // and so they are in neither the page totals nor the export.
        if (!j.uncompleted) continue;
        pageText("Job " + j.job + " - " + twkap::jobName(j.job));
        if (detail_) {
          lines_.push_back(rt::clip(CompanyName.str()));
          lines_.push_back("Detailed Subcontractor Status Report");   // in the materials contents too
          lines_.push_back("");
          lines_.push_back(ss::exportLine({"", "", "", "", "", j.job, twkap::jobName(j.job)}));
        }
        // The accrual belongs to a whole job, so it comes before the job's cost codes, and it is
        // printed only in the detail sorted by job and only when the stored option asks for it.
        if (detail_ && f_.Overpayments == 1) accrual(j.job);
        ss::Figures job;
        bool any = false, due = true;
        for (const ss::CostEntry* c : sel_.costsOf(j)) {
          job.add(costSection(*c, due));
          any = true;
        }
        // A job without cost codes in the selection prints no totals and no page break and adds
        // nothing to the report totals.
        if (!any) continue;
        job.close();
        report.add(job);
        printed = true;
        // In this format the page heading is kept blank and the cost codes print nothing, so the
        // job must be named here, directly above its totals.
        if (totalsOnly_) {
          textLine(j.job + "  " + twkap::jobName(j.job));
          lines_.push_back(ss::exportLine({"", "", "", "", "", j.job, twkap::jobName(j.job)}));
        }
        totals("Job Totals", job);
        report_->pageBreak();
        if (detail_) lines_.insert(lines_.end(), {"", "", ""});
      }
    } else {
      for (const auto& s : sel_.subs) {
        if (!s.uncompleted) continue;
        ss::Figures sub;
        // Starts as true for each vendor, so the address block appears once per vendor, with its
        // first cost code.
        bool any = false, due = true;
        if (detail_) {
          lines_.push_back(rt::clip(CompanyName.str()));
          lines_.push_back("Detailed Subcontractor Status Report");   // in the materials contents too
          lines_.push_back("");
          lines_.push_back(ss::exportLine({"", "", "", "", "", std::to_string(s.vendor), s.name}));
        }
        pageText("Vendor " + std::to_string(s.vendor) + " - " + s.name);
        for (const auto& j : sel_.jobs) {
          // The job list is gone through in full for each vendor and filtered by the vendor stored
          // in the job entry, so the jobs of a vendor need not stand next to each other in the
          // list.
          if (j.vendor != s.vendor || !j.uncompleted) continue;
          for (const ss::CostEntry* c : sel_.costsOf(j)) {
            sub.add(costSection(*c, due));
            any = true;
          }
        }
        if (!any) continue;
        sub.close();
        report.add(sub);
        printed = true;
        if (totalsOnly_) {
          textLine(std::to_string(s.vendor) + "  " + s.name);
          lines_.push_back(ss::exportLine({"", "", "", "", "", std::to_string(s.vendor), s.name}));
        } else if (detail_) {
          report_->print("line");
          lines_.push_back(std::string(200, '-'));
        }
        totals("Totals for this Subcontractor", sub);
        // With totals only, the vendors follow one another on the same page; in the other formats
        // each vendor starts a new one.
        if (!totalsOnly_) {
          report_->pageBreak();
          lines_.insert(lines_.end(), {"", "", ""});
        }
      }
    }
    report.close();
    report_figures_ = report;
    // Report totals appear only when at least one job or vendor was printed; an empty selection
    // does not produce a block of zeros.
    if (printed) {
      // The summary's report totals belong to no single job or vendor, so the heading is cleared
      // before they print. The detail keeps the last one.
      if (!detail_) pageText("");
      totals("Report Totals", report);
    }
    // Printed when either differential is not zero, even if no job or vendor was printed.
    if (sel_.billedDifferential || sel_.paidDifferential) {
      textLine("Tolerance: " + ex(sel_.tolerance) + "    Billed Balance Differential: " + ex(sel_.billedDifferential) +
               "    Paid Balance Differential: " + ex(sel_.paidDifferential));
      if (!detail_)   // the detail prints its differentials and exports none
        lines_.push_back(ss::exportLine({"", "Tolerance:", ex(sel_.tolerance), "", "Billed Balance Differential:", "",
                                         ex(sel_.billedDifferential), "", "Paid Balance Differential:", "", ex(sel_.paidDifferential)}));
    }
  }

  // Produce sets the two flags from the stored record; until then they are false, so Landscape()
  // answers portrait before the report has been produced.
  bool detail_, totalsOnly_ = false, landscape_ = false;
  APLimitsRecord f_;
  // Holds the cost entries that costsOf points into, so it must stay unchanged while produce()
  // walks them.
  ss::Selection sel_;
  ss::Figures report_figures_;
  // limits_ is the capped list for the footer. lines_ receives one entry per export line, in the
  // order of printing, with empty entries as blank lines.
  std::vector<std::string> limits_, lines_;
};

}  // namespace

// Relies on the thread's run state for the limits and the manager restriction, which
// PRINTAPSUBSTATSERVER fills before it calls this.
void PrintAPSubStatDetail() {
  StatusReport r(true);
  RunReport(r);
}

// Covers both the summary and the totals-only format; Produce tells them apart by the first letter
// of the stored format.
void PrintAPSubStatSummary() {
  StatusReport r(false);
  RunReport(r);
}

// The job-cost module's force-manager notice, shown when a restricted user's record asks for it.
static void DISPLAYFORCEMANAGERMESSAGE() {
  ui::message("This report shows only the jobs you manage.|Ask your administrator to change your user options to see others.",
              "Jobs Managed by You", ui::Icon::Exclamation);
}

void PRINTAPSUBSTATSERVER() {
  namespace ss = subcontract_status;
  ss::RunState& run = ss::CurrentRun();
  bool notice = false;
  // A manager other than 0 restricts the report to that manager's jobs, and the flag tells whether
  // the user is also to be told. Both must hold for the notice to appear.
  run.manager = ss::managerRestriction(UserID.str(), &notice);
  if (run.manager && notice) DISPLAYFORCEMANAGERMESSAGE();
  // The record is copied, so the steps below work on the local f; the limit lines are built after
  // the rules have been opened on it.
  APLimitsRecord f = APL.rec();
  ss::openRules(f);
  run.limits = ss::limitLines(f, run.manager);
  // Replaces any file name left from an earlier run, and the e-mail flag is reset with it, so each
  // run starts from the same output settings.
  PDFFileName = DataFolderFile("Subcontract Status Report.pdf");
  EmailMe = 0;
  const std::string fmt = rt::clip(f.ReportFormat.str()).substr(0, 1);
  // D and A lead to the detail. Everything else, a blank format included, goes to the summary,
  // where S prints the cost codes and the rest print totals only.
  if (fmt == "D" || fmt == "A") PrintAPSubStatDetail();
  else PrintAPSubStatSummary();
}

TWKAP_EXPORT("", 0, "Subcontract Status Report", PRINTAPSUBSTATSERVER);
TWKAP_EXPORT("", 0, "Subcontract Status Detail", PrintAPSubStatDetail);
TWKAP_EXPORT("", 0, "Subcontract Status Summary", PrintAPSubStatSummary);

}  // namespace twkap
