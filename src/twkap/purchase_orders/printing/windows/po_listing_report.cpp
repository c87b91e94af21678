// "Purchase Order Listing": the POs one saved "PO Listing" format lets through, with their vendor
// and ship-to blocks, lines, reconciliations and open amounts, in the Detailed, Omit Line Items or
// Summary format, with grand totals, the limits in the footer and tab-delimited export lines.  The
// report frame reads every saved PO format and the listing is produced at the one whose id is in
// ReportFilter.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "designer/runtime.h"
#include "report/preview.h"
#include "report/report.h"
#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/analysis/windows/aging_report_parts.h"
#include "twkap/analysis/windows/saved_format_report.h"
#include "twkap/frame/windows/report_look.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/check_layouts/user_form_file.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/purchase_orders/printing/po_form_fields.h"
#include "twkap/purchase_orders/printing/po_listing_rules.h"
#include "twkap/purchase_orders/printing/windows/po_print_windows.h"
#include "twkap/purchase_orders/printing/windows/designed_reports.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/windows/exports.h"
#include "ui/services.h"

namespace twkap {

namespace {

namespace pp = po_print;
using report::Align;

constexpr const char* kTitle = "Purchase Order Listing";
constexpr int kWidth = analysis::kAgingWidth;
// Height of one printed row. Bands and the y offsets inside them are multiples of it, so changing
// it moves the rows of the detail bands together.
constexpr int kLine = 160;

report::Font narrow(double size = 8, bool bold = false) { return {"Arial Narrow", size, bold}; }
// The last two arguments here are bold and then y, while in field below they are y and then bold.
// Both convert silently to each other, so a mixed-up call still compiles.
report::Control text(const std::string& name, int x, int width, const std::string& caption = "", Align a = Align::Left,
                     bool bold = false, int y = 0) {
  return report::textControl(name, caption, x, y, width, kLine, narrow(8, bold), a);
}
report::Control field(const std::string& name, const char* picture, int x, int width, Align a = Align::Left, int y = 0,
                      bool bold = false) {
  return report::fieldControl(name, picture, x, y, width, kLine, narrow(8, bold), a);
}

// Plain decimal text for a band, which applies its own picture: 12345 becomes 123.45. The ex
// functions below format the value themselves, because an export line has no pictures.
std::string cents(pp::Cents c) { return rt::Decimal::fromScaled(c, 2).toString(); }
std::string trimmed(const std::string& s) {
  // Only the leading blanks are cut here; rt::clip deals with the end. A text of nothing but
  // blanks gives an empty string.
  const size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : rt::clip(s.substr(b));
}
std::string exAmount(pp::Cents c) { return trimmed(rt::format(rt::Decimal::fromScaled(c, 2), "@n-18.2")); }
std::string exQuantity(const rt::Decimal& q) { return trimmed(rt::format(q, "@n-18.4")); }
// The price is a double, so it is first brought to four decimals to suit the picture.
std::string exPrice(double p) { return trimmed(rt::format(rt::Decimal::fromDouble(p, 4), "@n-18.4")); }
// A zero date means no date and gives an empty column.
std::string exDate(int32_t d) { return d ? trimmed(rt::format((long long)d, "@d1b")) : std::string(); }
// Puts a tab between columns but none after the last: three columns give two tabs, and an empty
// string still holds its place.
std::string tabs(std::initializer_list<std::string> cols) {
  std::string out;
  bool first = true;
  for (const auto& c : cols) {
    if (!first) out += '\t';
    out += c;
    first = false;
  }
  return out;
}
// Starts with one tab for each column to skip, so the first text lands in column empties + 1. With
// 9, a label falls in the tenth column, Unit Cost, and the figure after it in the eleventh,
// Amount.
std::string columns(int empties, std::initializer_list<std::string> cols) {
  std::string out(size_t(empties), '\t');
  return out + tabs(cols);
}

// The column positions across the page, from the left margin.
struct Col {
  // The headings and the detail bands both use these, so a column moves as a whole. The Summary
  // format has its own literal positions, which must be kept equal by hand in its headings, the
  // SUMMARY band and SUMMARYTOTALS.
  static constexpr int ref = 0, po = 450, item = 1150, catalog = 1550, description = 2250, receipt = 3750, unit = 4250,
                       ordered = 4600, received = 5150, unitCost = 5650, amount = 6150, account = 6800;
};

// Lays out the page for all three report formats. Only the header depends on summary; every detail
// band is added each time, and Produce decides which ones to print. The control names are the link
// between the two: Produce and its helpers set values by these exact strings.
report::Layout listingLayout(bool summary, const std::vector<std::string>& limits) {
  report::Layout l;
  l.title = kTitle;
  l.paper.left = 500;
  l.paper.right = 500;
  l.paper.top = 250;
  l.paper.bottom = 250;
  auto& h = l.header;
  h.height = summary ? 1050 : 1200;
  // The box starts at 650 and ends 30 above the bottom of the header: 650 + 370 = 1020 of 1050 for
  // Summary, 650 + 520 = 1170 of 1200 otherwise.
  h.add(report::boxControl("?ShadeBox", 0, 650, kWidth, h.height - 680, 0xE0E0E0, 0));
  h.add(report::textControl("?ReportTitle", kTitle, 0, 0, 5000, 320, narrow(18, true)));
  h.add(report::textControl("?CompanyName", CompanyName.str().substr(0, 40), 0, 330, 5000, 280, narrow(14)));
  h.add(report::fieldControl("?RunDate", "@d1", 6200, 0, 1300, 167, narrow(9), Align::Right));
  h.add(report::fieldControl("?RunTime", "@t3", 6200, 167, 1300, 167, narrow(9), Align::Right));
  if (summary) {
    const int y = 820;
    h.add(text("?H:Ref", 0, 450, "Ref #", Align::Left, true, y));
    h.add(text("?H:PO", 500, 800, "PO #", Align::Left, true, y));
    h.add(text("?H:Issue", 1300, 600, "Issue Date", Align::Left, true, y));
    h.add(text("?H:Vendor", 1950, 2200, "Vendor", Align::Left, true, y));
    h.add(text("?H:Job", 4200, 1500, "Job", Align::Left, true, y));
    h.add(text("?H:POAmount", 5700, 850, "PO Amount", Align::Right, true, y));
    h.add(text("?H:Open", 6600, 900, "Open Amount", Align::Right, true, y));
    h.add(report::lineControl("?H:Rule", 0, 1000, kWidth, 0));
  } else {
    int y = 670;
    h.add(text("?G:PO", Col::ref, 1100, "Purchase Order", Align::Center, true, y));
    h.add(text("?G:Item", Col::item, 2550, "Item", Align::Center, true, y));
    h.add(text("?G:Disb", Col::ordered, kWidth - Col::ordered, "Disbursement", Align::Center, true, y));
    // Each rule is 20 shorter than its heading at both ends, which leaves a gap between
    // neighbours. The x position in the name keeps the three names distinct: ?G:Rule0, ?G:Rule1150
    // and ?G:Rule4600.
    for (const auto& [x, w] : {std::pair{Col::ref, 1100}, std::pair{Col::item, 2550}, std::pair{Col::ordered, kWidth - Col::ordered}})
      h.add(report::lineControl("?G:Rule" + std::to_string(x), x + 20, y + kLine + 5, w - 40, 0));
    y = 870;
    h.add(text("?H:Ref1", Col::ref, 450, "Reference", Align::Left, true, y));
    h.add(text("?H:Catalog1", Col::catalog, 700, "Catalog", Align::Left, true, y));
    h.add(text("?H:Receipt1", Col::receipt, 500, "Last", Align::Left, true, y));
    // Moves to the second heading row, 870 + 160 = 1030, which ends at 1190 and so just fits the
    // header height of 1200.
    y += kLine;
    struct H { const char* n; const char* c; int x, w; Align a; };
    const H heads[] = {{"?H:Ref", "Number", Col::ref, 450, Align::Left},
                       {"?H:PO", "PO#", Col::po, 700, Align::Left},
                       {"?H:Item", "ID", Col::item, 400, Align::Left},
                       {"?H:Catalog", "Number", Col::catalog, 700, Align::Left},
                       {"?H:Description", "Description", Col::description, 1500, Align::Left},
                       {"?H:Receipt", "Receipt", Col::receipt, 500, Align::Left},
                       {"?H:Unit", "Unit Name", Col::unit, 350, Align::Left},
                       {"?H:Ordered", "Ordered", Col::ordered, 550, Align::Right},
                       {"?H:Received", "Received", Col::received, 500, Align::Right},
                       {"?H:UnitCost", "Unit Cost", Col::unitCost, 500, Align::Right},
                       {"?H:Amount", "Amount", Col::amount, 600, Align::Right},
                       {"?H:Account", "Account", Col::account, kWidth - Col::account, Align::Left}};
    for (const auto& hd : heads) h.add(text(hd.n, hd.x, hd.w, hd.c, hd.a, true, y));
  }

  // vendor block: four rows and a rule
  auto& v = l.addDetail("VENDOR", 4 * kLine + 60);
  v.add(field("?MQ:POID", "@n_7b", Col::ref, 450));
  v.add(field("?MQ:PONumber", "@s14", Col::po, 700));
  v.add(text("?VendorLabel", Col::item, 400, "Vendor:", Align::Left, true));
  v.add(field("?MQ:VendorName", "@s50", Col::catalog, 2200, Align::Left, 0, true));
  v.add(field("?MQ:ShipToString", "@s8", Col::receipt, 450, Align::Left, 0, true));
  v.add(field("?MQ:ShipToName", "@s50", Col::unit, 1850));
  v.add(field("?MQ:JobString1", "@s25", Col::amount, kWidth - Col::amount));
  const char* labels[] = {"Issued:", "Accepted:", "Deliver:"};
  const char* dates[] = {"?MQ:IssueDate", "?MQ:DeliverAfterDate", "?MQ:DeliveryDate"};
  // Fills rows two to four, at 160, 320 and 480. Each holds a date, a vendor line and a ship-to
  // line; the first row has the names, so the numbered controls run from 1 to 3.
  for (int i = 0; i < 3; ++i) {
    const int y = (i + 1) * kLine;
    const std::string n = std::to_string(i + 1);
    v.add(text("?DateLabel" + n, Col::ref, 450, labels[i], Align::Left, false, y));
    v.add(field(dates[i], "@d01B", Col::po, 700, Align::Left, y));
    v.add(field("?MQ:VLine" + n, "@s50", Col::catalog, 2200, Align::Left, y));
    v.add(field("?MQ:SLine" + n, "@s50", Col::unit, 1850, Align::Left, y));
  }
  v.add(field("?MQ:JobString2", "@s50", Col::amount, kWidth - Col::amount, Align::Left, kLine));
  v.add(report::lineControl("?VendorRule", 0, 4 * kLine + 30, kWidth, 0));

  // The one band a purchase order gets in the Summary format, in place of VENDOR, LINE and OPEN.
  auto& s = l.addDetail("SUMMARY", kLine);
  s.add(field("?S:POID", "@n_7b", 0, 450));
  s.add(field("?S:PONumber", "@s14", 500, 800));
  s.add(field("?S:IssueDate", "@d01B", 1300, 600));
  s.add(field("?MQ:VendorString", "@s60", 1950, 2200));
  s.add(field("?MQ:JobString3", "@s60", 4200, 1500));
  s.add(field("?MQ:OriginalAmount", "@n-15.2", 5700, 850, Align::Right));
  s.add(field("?S:POAmount", "@n-15.2", 6600, 900, Align::Right));

  // There is no control under the Received heading, since received quantities come from the
  // RECONCILIATION band; line leaves the same column empty in the export.
  auto& d = l.addDetail("LINE", kLine);
  d.add(field("?DQ:ItemID", "@s7", Col::item, 400));
  d.add(field("?DQ:VendorCatalogID", "@s20", Col::catalog, 700));
  d.add(field("?DQ:Description", "@s60", Col::description, 1500));
  d.add(field("?DQ:ReceiptDate", "@d01B", Col::receipt, 500));
  d.add(field("?DQ:UnitName", "@s8", Col::unit, 350));
  d.add(field("?DQ:QtyOrdered", "@n-17.4", Col::ordered, 550, Align::Right));
  d.add(field("?DQ:UnitPrice", "@n-13.4", Col::unitCost, 500, Align::Right));
  d.add(field("?DQ:TotalAmount", "@n-13.2", Col::amount, 600, Align::Right));
  d.add(field("?DQ:SubsidiaryString", "@s25", Col::account, kWidth - Col::account));

  auto& t = l.addDetail("TEXT", kLine);
  t.add(text("?POD:Text", Col::description, kWidth - Col::description));

  auto& r = l.addDetail("RECONCILIATION", kLine);
  r.add(field("?RQ:Description", "@s80", Col::description, Col::ordered - Col::description));
  // Starts at Ordered but is 1000 wide and right-aligned, so the figure ends at 5600, under the
  // Received heading that spans 5150 to 5650.
  r.add(field("?RQ:Quantity", "@n-15.2B", Col::ordered, 1000, Align::Right));
  r.add(field("?RQ:UnitPrice", "@n-13.4", Col::unitCost, 500, Align::Right));
  r.add(field("?RQ:Amount", "@n-13.2", Col::amount, 600, Align::Right));

  auto& rtot = l.addDetail("RECTOTAL", kLine + 40);
  rtot.add(report::lineControl("?RecRule", Col::ordered, 10, Col::account - Col::ordered - 50, 0));
  rtot.add(text("?RecTotalLabel", Col::receipt, Col::unitCost - Col::receipt, "Total Amount Reconciled:", Align::Right, false, 30));
  rtot.add(report::fieldControl("?LOC:TotalReconciled", "@n-13.2", Col::amount, 30, 600, kLine, narrow(), Align::Right));

  // A band without controls, printed as an empty row between the lines and the closing amounts.
  l.addDetail("BLANK", kLine);

  auto& tax = l.addDetail("SALESTAX", kLine);
  tax.add(text("?TaxLabel", Col::unitCost - 600, 1100, "Sales Tax:", Align::Right, true));
  // Starts 200 to the left but is 200 wider than the Amount column, so both end at 6750 and the
  // decimals line up. OPEN does the same, and GRANDTOTAL with 300.
  tax.add(field("?MQ:TaxAmount", "@n-15.2", Col::amount - 200, 800, Align::Right));

  auto& open = l.addDetail("OPEN", kLine + 60);
  open.add(text("?OpenLabel", Col::unitCost - 600, 1100, "Open Amount:", Align::Right, true));
  open.add(field("?MQ:POAmount", "@n-15.2", Col::amount - 200, 800, Align::Right, 0, true));
  open.add(report::lineControl("?OpenRule", 0, kLine + 30, kWidth, 0));

  auto& g = l.addDetail("GRANDTOTAL", kLine + 60);
  g.add(text("?GrandLabel", Col::unitCost - 900, 1400, "Grand Total Open:", Align::Right, true, 40));
  g.add(report::fieldControl("?GrandOpen", "@N-16.2", Col::amount - 300, 40, 900, kLine, narrow(8, true), Align::Right));

  // Its two figures repeat the positions and widths of PO Amount and Open Amount in the SUMMARY
  // band, so the totals stand right under their columns.
  auto& sg = l.addDetail("SUMMARYTOTALS", kLine + 60);
  sg.add(report::lineControl("?SumRule", 5700, 10, kWidth - 5700, 0));
  sg.add(text("?SumLabel", 4200, 1400, "Report  Totals:", Align::Right, true, 40));
  sg.add(report::fieldControl("?SumOriginal", "@n-15.2", 5700, 40, 850, kLine, narrow(8, true), Align::Right));
  sg.add(report::fieldControl("?SumOpen", "@N-15.2", 6600, 40, 900, kLine, narrow(8, true), Align::Right));

  analysis::agingFooter(l, limits);
  return l;
}

// A long text line printed over as many rows as it needs.
std::vector<std::string> textRows(const std::string& text, size_t width) {
  // Splits at line feeds first and then wraps each paragraph to width. An empty text gives no row
  // at all, an empty paragraph in the middle gives an empty row, and a line feed at the very end
  // adds nothing.
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    // Takes off the carriage return left when the text ends its lines with CR LF.
    if (!para.empty() && para.back() == '\r') para.pop_back();
    while (para.size() > width) {
      // Looks back from index width, so a word ending exactly at the limit still fits. At width
      // 10, "purchase order lines" breaks at index 8, then at 5, giving "purchase", "order" and
      // "lines".
      size_t cut = para.rfind(' ', width);
      // With no blank to break at, or only one at the very start, the row is cut at full width; a
      // cut at 0 would give an empty row.
      if (cut == std::string::npos || cut == 0) cut = width;
      out.push_back(para.substr(0, cut));
      // A break at an earlier blank drops that blank, while a cut at width drops nothing, because
      // there it may fall inside a word.
      para = para.substr(cut == width ? cut : cut + 1);
    }
    out.push_back(para);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return out;
}

// Produce does the work for the chosen format: it selects the purchase orders, builds the layout
// and then, for each printed band, also adds the matching tab-delimited text to lines_. Export
// only writes out what Produce has gathered, so a change to a printed row usually needs the same
// change in the line pushed next to it.
class POListingReport : public analysis::SavedFormatReportOf<POLimitsRecord> {
 public:
  static constexpr long kFormatBytes = 334;   // one POLimits record

  POListingReport() : SavedFormatReportOf(pp::kListingLimitFile, kFormatBytes, pp::kListingFamily) {}
  std::string ProcedureName() const override { return "PrintPOListing"; }
  // Nothing printed is told against the purchase orders the limits left out.
  long PrimaryRecordCount() override { return po::poCount(); }
  bool Landscape() const override { return landscape_; }
  std::string DefaultPdfName() const override { return DataFolderFile("Purchase Order Listing.pdf"); }
  std::vector<std::string> FooterLimits() const override { return FooterLimitLines(limits_); }
  // The lines handed in are ignored; lines_ must already have been filled by Produce.
  void Export(const std::vector<std::string>&) override {
    // the report's own lines, then its parameters: every non-blank limit line of the twelve
    std::vector<std::string> tail = {"", "Report Parameters:"};
    for (const auto& l : limits_)
      if (!rt::clip(l).empty()) tail.push_back(rt::clip(l));
    ExportAfter(lines_, tail);
  }
  void Notify(const std::string& title, const std::string& text, const std::string& button) override {
    // The usual reason for an empty report would mislead when the format itself was not found, so
    // just that message is swapped for one naming the id. Any other text passes through unchanged.
    const bool missing = !found_ && text == NothingToPrintReason(PrimaryRecordCount());
    StandardReportHost::Notify(title, missing ? "The report format " + std::to_string(target_) + " is no longer on file." : text,
                               button);
  }

  const std::vector<std::string>& exportLines() const { return lines_; }

 private:
  void Produce(const POLimitsRecord& stored) override {
    // Everything below works from this adjusted copy, not from the stored record.
    const POLimitsRecord f = pp::listingAsOffered(stored);
    const pp::ListingLists lists = pp::readListingLists(f.LimitID);
    std::vector<std::string> all = pp::listingLimitLines(f, lists);
    // Held at exactly twelve entries, padded with empty ones, to match the footer controls ?LIMIT1
    // to ?LIMIT12. Lines beyond the twelfth are dropped.
    limits_.assign(12, "");
    for (size_t i = 0; i < 12 && i < all.size(); ++i) limits_[i] = all[i];
    const pp::Listing listing = pp::selectListing(f, lists);
    // Value 1, "Omit Line Items", makes both flags false: the vendor block and closing amounts
    // print, the lines do not.
    const bool summary = f.SelectedCat == 2, detailed = f.SelectedCat == 0;
    // Does not depend on detailed, so with "Omit Line Items" the reconciliations still print,
    // without the lines they belong to.
    const bool recDetail = f.RefFrom == 1 && !summary;
    const std::string seq = rt::clip(f.Sequence.str());
    // A page for each job makes sense only when the orders of one job stand together, hence the
    // test of the sequence.
    const bool pagePerJob = f.RefTo == 1 && (seq == "J" || seq == "j");

    report::Layout layout = listingLayout(summary, limits_);
    if (summary && GENERIC) layout.header.control("?H:Job").hidden = true;
    // Date and time are given as raw numbers in text form, and the pictures of the two controls
    // turn them into something readable.
    layout.header.control("?RunDate").text = std::to_string(rt::today());
    layout.header.control("?RunTime").text = std::to_string(rt::clock());
    landscape_ = rt::clip(f.Orientation.str()) == "L";
    // Comes after the layout is complete and before it is handed to the report, so that the turn
    // covers every band.
    if (landscape_) analysis::turnLandscape(layout);
    const UserReportFont font = CurrentUserReportFont();
    std::vector<std::string> footer = {"?RunDate", "?RunTime", "?PageLabel", "?PageNo", "?FooterMessage"};
    for (int i = 1; i <= 12; ++i) footer.push_back("?LIMIT" + std::to_string(i));
    ApplyReportLook(layout, {{"?CompanyName", "?ReportTitle"}, {"?ShadeBox"}, footer}, &font);
    // The layout is moved away here. Changes to the header or the look must come before this;
    // afterwards values are set through the bands of report_.
    report_ = std::make_unique<report::Report>(std::move(layout));

    // export header
    lines_ = {rt::clip(CompanyName.str()), kTitle, ""};
    if (summary) {
      // Without jobs the heading is left empty but its column stays, so the two amounts keep their
      // positions.
      lines_.push_back(tabs({"Ref #", "PO #", "Issue Date", "Vendor", GENERIC ? "" : "Job", "PO Amount", "Open Amount"}));
      lines_.push_back(std::string(150, '-'));
    } else {
      lines_.push_back(tabs({"Purchase Order", "", "Item", "", "", "", "Disbursement"}));
      lines_.push_back(tabs({"Reference", "", "", "Catalog", "", "Last"}));
      lines_.push_back(tabs({"Number", "PO#", "ID", "Number", "Description", "Receipt", "Unit Name", "Ordered", "Received",
                             "Unit Cost", "Amount", "Account"}));
      lines_.push_back(std::string(250, '-'));
    }

    std::string lastJob;
    bool first = true;
    size_t done = 0;
    for (const pp::ListedPO& po : listing.pos) {
      // The counter is raised before the division, so the third of four orders reports 75 and the
      // last one 100.
      Progress(int(++done * 100 / std::max<size_t>(1, listing.pos.size())), "");
      // The break comes before the new order's header and compares with the order just printed.
      // The first flag prevents an empty page at the start, where lastJob is still blank.
      if (pagePerJob && !first && po.jobId != lastJob) report_->pageBreak();
      first = false;
      lastJob = po.jobId;
      header(po, summary);
      for (const pp::ListedLine* ln : listing.linesOf(po.poid)) {
        // A text line has no quantities or amounts, so it is finished here and never reaches line
        // or reconciliations. On paper it is wrapped at 150 characters; the export gets it whole.
        if (ln->textLine) {
          if (!detailed) continue;
          auto& t = report_->band("TEXT");
          for (const auto& row : textRows(ln->text, 150)) {
            t.set("?POD:Text", row);
            report_->print("TEXT");
          }
          lines_.push_back(columns(3, {ln->text}));
          continue;
        }
        if (detailed) line(*ln);
        // A line with nothing received, to four decimals, and no reconciled amount is passed over.
        // Either one alone is enough, so an amount without a quantity is still shown.
        if (recDetail && (ln->received.scaledTo(4) != 0 || ln->recAmount != 0)) reconciliations(listing, *ln);
      }
      if (!summary) {
        report_->print("BLANK");
        lines_.push_back("");
        // Sales tax gets a row only when there is some, while the open amount below is printed
        // even when it is zero.
        if (po.taxAmount != 0) {
          report_->band("SALESTAX").set("?MQ:TaxAmount", cents(po.taxAmount));
          report_->print("SALESTAX");
          lines_.push_back(columns(9, {"Sales Tax:", exAmount(po.taxAmount)}));
        }
        report_->band("OPEN").set("?MQ:POAmount", cents(po.poAmount));
        report_->print("OPEN");
        lines_.push_back(columns(9, {"Open Amount:", exAmount(po.poAmount)}));
        lines_.push_back(std::string(125, '='));
      }
    }
    // With no orders selected there are no totals either, and nothing has been printed into the
    // report.
    if (listing.pos.empty()) return;
    if (summary) {
      auto& sg = report_->band("SUMMARYTOTALS");
      sg.set("?SumOriginal", cents(listing.grandOriginal));
      sg.set("?SumOpen", cents(listing.grandOpen));
      report_->print("SUMMARYTOTALS");
      // Four empty columns put the label under Job and the two totals under PO Amount and Open
      // Amount.
      lines_.push_back(columns(4, {"Report Totals", exAmount(listing.grandOriginal), exAmount(listing.grandOpen)}));
    } else {
      report_->band("GRANDTOTAL").set("?GrandOpen", cents(listing.grandOpen));
      report_->print("GRANDTOTAL");
      lines_.push_back(columns(9, {"Grand Total Open:", exAmount(listing.grandOpen)}));
    }
  }

  // Starts an order on paper and in the export. In the Summary format this single row is the whole
  // order; otherwise it is the block above the order's lines.
  void header(const pp::ListedPO& po, bool summary) {
    if (summary) {
      auto& s = report_->band("SUMMARY");
      s.set("?S:POID", std::to_string(po.poid));
      s.set("?S:PONumber", po.poNumber);
      s.set("?S:IssueDate", std::to_string(po.issueDate));
      s.set("?MQ:VendorString", po.vendorString);
      s.set("?MQ:JobString3", po.jobString3);
      s.set("?MQ:OriginalAmount", cents(po.originalAmount));
      s.set("?S:POAmount", cents(po.poAmount));
      report_->print("SUMMARY");
      lines_.push_back(tabs({std::to_string(po.poid), po.poNumber, exDate(po.issueDate), po.vendorString, po.jobString3,
                             exAmount(po.originalAmount), exAmount(po.poAmount)}));
      return;
    }
    auto& v = report_->band("VENDOR");
    v.set("?MQ:POID", std::to_string(po.poid));
    v.set("?MQ:PONumber", po.poNumber);
    v.set("?MQ:VendorName", po.vendorName);
    v.set("?MQ:ShipToString", po.shipToString);
    v.set("?MQ:ShipToName", po.shipToName);
    v.set("?MQ:JobString1", po.jobString1);
    v.set("?MQ:JobString2", po.jobString2);
    v.set("?MQ:IssueDate", std::to_string(po.issueDate));
    v.set("?MQ:DeliverAfterDate", std::to_string(po.deliverAfterDate));
    v.set("?MQ:DeliveryDate", std::to_string(po.deliveryDate));
    // The arrays count from 0 and the controls from 1, so entry 0 goes to ?MQ:VLine1 and
    // ?MQ:SLine1. Both arrays need at least three entries.
    for (int i = 0; i < 3; ++i) {
      v.set("?MQ:VLine" + std::to_string(i + 1), po.vendorLines[i]);
      v.set("?MQ:SLine" + std::to_string(i + 1), po.shipToLines[i]);
    }
    report_->print("VENDOR");
    // The export puts ship-to before vendor, unlike the page. The name goes in column five and the
    // vendor in column nine, and the three address rows below keep to the same columns.
    lines_.push_back(tabs({std::to_string(po.poid), po.poNumber, "", po.shipToString, po.shipToName, "", "", "Vendor:", po.vendorName}));
    const char* labels[] = {"Issued:", "Accepted:", "Deliver:"};
    // Must stay in the order of the labels above, since the loop pairs them by index.
    const int32_t dates[] = {po.issueDate, po.deliverAfterDate, po.deliveryDate};
    for (int i = 0; i < 3; ++i)
      lines_.push_back(tabs({labels[i], exDate(dates[i]), "", "", po.shipToLines[i], "", "", "", po.vendorLines[i]}));
    lines_.push_back(std::string(250, '-'));
  }

  // Prints one item line and its export row. The empty text after the ordered quantity holds the
  // Received column, so unit cost and amount stay under their headings.
  void line(const pp::ListedLine& ln) {
    auto& d = report_->band("LINE");
    d.set("?DQ:ItemID", ln.itemId);
    d.set("?DQ:VendorCatalogID", ln.vendorCatalogId);
    d.set("?DQ:Description", ln.description);
    d.set("?DQ:ReceiptDate", std::to_string(ln.receiptDate));
    d.set("?DQ:UnitName", ln.unitName);
    d.set("?DQ:QtyOrdered", ln.qtyOrdered.toString());
    d.set("?DQ:UnitPrice", rt::Decimal::fromDouble(ln.unitPrice, 4).toString());
    d.set("?DQ:TotalAmount", cents(ln.totalAmount));
    d.set("?DQ:SubsidiaryString", ln.subsidiary);
    report_->print("LINE");
    lines_.push_back(tabs({"", "", ln.itemId, ln.vendorCatalogId, ln.description, exDate(ln.receiptDate), ln.unitName,
                           exQuantity(ln.qtyOrdered), "", exPrice(ln.unitPrice), exAmount(ln.totalAmount), ln.subsidiary}));
  }

  // Prints the reconciliations of one line, found by its detailId, and adds them up on the way.
  // The total is kept in whole cents, so no rounding creeps in.
  void reconciliations(const pp::Listing& listing, const pp::ListedLine& ln) {
    pp::Cents total = 0;
    int printed = 0;
    for (const pp::ListedReconciliation* r : listing.reconciliationsOf(ln.detailId)) {
      auto& b = report_->band("RECONCILIATION");
      b.set("?RQ:Description", r->description);
      b.set("?RQ:Quantity", r->quantity.toString());
      b.set("?RQ:UnitPrice", rt::Decimal::fromDouble(r->unitPrice, 4).toString());
      b.set("?RQ:Amount", cents(r->amount));
      report_->print("RECONCILIATION");
      // The two empty texts carry the quantity to column nine, Received, followed by unit cost and
      // amount in ten and eleven.
      lines_.push_back(columns(5, {r->description, "", "", exQuantity(r->quantity), exPrice(r->unitPrice), exAmount(r->amount)}));
      total += r->amount;
      ++printed;
    }
    // A single reconciliation is its own total, so the extra row comes only from two on: 100.00
    // and 50.00 are followed by 150.00.
    if (printed > 1) {
      report_->band("RECTOTAL").set("?LOC:TotalReconciled", cents(total));
      report_->print("RECTOTAL");
      lines_.push_back(columns(5, {"TotalAmountReconciled", "", "", "", "", exAmount(total)}));
    }
  }

  bool landscape_ = false;
  std::vector<std::string> limits_, lines_;
};

// ---- the designed listing ----------------------------------------------------------------------------

const designer::FieldList& poListFieldList() {
  // Built once and shared by the form check, the printing and the designer, so all three know the
  // same fields.
  static const designer::FieldList list = designedFieldList(pp::kPOListFormReport, pp::poListFields());
  return list;
}

// The company keeps no setting for its listing form: it is the one file of that name in its form folder.
std::string companyListForm() { return pp::kDefaultPOListForm; }

// The listing a company prints before it has drawn its own, and the form its designer starts from:
// each PO line with its PO number, issue date, vendor, description and amount, by PO number.
designer::Form defaultListForm() {
  designer::Form f;
  f.reportType = pp::kPOListFormReport;
  f.name = "Purchase Order Listing";
  // The order belongs to the form, so a company's own form can sort differently.
  f.order = "POM:PONumber";
  f.font = designer::Font{.face = "Arial", .size = 8};
  using K = designer::ItemKind;
  designer::Band header{designer::BandKind::Header, "Header", 650, std::nullopt, {}};
  designer::Item title = formItem(K::Text, "Purchase Order Listing", 0, 4000);
  title.height = 300;
  title.font = designer::Font{.face = "Arial", .size = 14, .bold = true};
  header.items.push_back(title);
  designer::Item company = formItem(K::Field, "CompanyName", 4500, 3500, "", designer::Align::Right);
  header.items.push_back(company);
  // These positions repeat the x values of the detail items below, so each caption stands over its
  // field; change them in pairs.
  const std::pair<const char*, int> heads[] = {{"PO #", 0}, {"Issued", 1100}, {"Vendor", 2000}, {"Description", 4300}};
  for (const auto& [h, x] : heads) {
    designer::Item it = formItem(K::Text, h, x, 1000);
    it.y = 420;
    header.items.push_back(it);
  }
  // Kept out of the loop because it is right-aligned and 1200 wide, the same as the amount field
  // beneath it.
  designer::Item amount = formItem(K::Text, "Amount", 6800, 1200, "", designer::Align::Right);
  amount.y = 420;
  header.items.push_back(amount);
  designer::Band detail{designer::BandKind::Detail, "Line", 190, std::nullopt, {}};
  detail.items = {formItem(K::Field, "POM:PONumber", 0, 1050, "@s20"), formItem(K::Field, "POM:IssueDate", 1100, 850, "@d1"),
                  formItem(K::Field, "APV:VendorName", 2000, 2250, "@s50"), formItem(K::Field, "POD:Description", 4300, 2450, "@s60"),
                  formItem(K::Field, "POD:TotalAmount", 6800, 1200, "@n-15.2", designer::Align::Right)};
  f.bands = {header, detail};
  return f;
}

// The company's listing form: its file in the form folder, the built-in one when there is none yet,
// or why it cannot be used.
CompanyForm companyListing(const pp::POListData& data) {
  // The form is compiled against the bindings of the data passed in, so that object has to live as
  // long as the compiled form is used.
  return companyForm({.fileName = companyListForm(),
                      .name = "purchase order listing form",
                      .builtIn = defaultListForm,
                      .checkType = true,
                      .mend = ""},
                     poListFieldList(), data.bindings());
}

// Every PO with its lines on the company's designed listing form, in the form's order and through its
// filter, with the report frame's preview, PDF, e-mail and export.
class DesignedListing : public DesignedReportHost {
 public:
  // Takes the compiled form without looking at the problem text. PrintPOListFM therefore checks
  // the form before it creates this object.
  DesignedListing() {
    CompanyForm f = companyListing(data_);
    form_ = std::move(f.compiled);
    pdfTitle_ = "Purchase Order Listing";
  }
  std::string ProcedureName() const override { return pp::kPOListFormReport; }
  std::string PrimaryFileName() const override { return "POMaster"; }
  long PrimaryRecordCount() override { return po::poCount(); }
  // the form's filter is tried on every row first: none passes, "No records found!" and nothing prints
  bool OpenView() override {
    // The rows are read once here and reused by PrintRecord, so the filter test and the printing
    // see the same list.
    rows_ = pp::poListRows();
    told_ = !anyDesignedRowPasses(*form_, rows_.size(), [this](size_t i) { data_.load(rows_[i].po, rows_[i].line); });
    return true;
  }
  void PrintRecord() override {
    // Each row is loaded into data_ just before it is printed; the form reads its fields from
    // there through the bindings.
    printDesignedRows(*form_, *report_, rows_.size(), [this](size_t i) { data_.load(rows_[i].po, rows_[i].line); });
  }
  std::string DefaultPdfName() const override { return DataFolderFile("Purchase Order Listing.pdf"); }

 private:
  pp::POListData data_;
  std::vector<pp::POListRow> rows_;
};

}  // namespace

void PrintPOListFM() {
  {
    // A trial load in its own block, just to learn whether the form can be used. The report loads
    // the form again into its own data, and the probe is gone by then.
    pp::POListData probe;
    const CompanyForm f = companyListing(probe);
    // Only this kind of problem comes with a title of its own, so it must be tested before the
    // general case below, which would catch it too.
    if (!f.problem.empty() && !f.title.empty()) {   // a form of another report
      ui::beep();
      ui::message(f.problem, f.title, ui::Icon::Hand);
      GlobalResponse = RequestCancelled;
      return;
    }
    if (!f.problem.empty()) {
      ui::message(f.problem + "|Mend the form in the Purchase Order Listing Designer (menu Purchase Orders).",
                  "Purchase Order Listing", ui::Icon::Exclamation);
      GlobalResponse = RequestCancelled;
      return;
    }
  }
  PDFFileName = DataFolderFile("Purchase Order Listing.pdf");
  EmailMe = 0;
  DesignedListing r;
  RunReport(r);
}

void DesignPOListForm() {
  // Shared, because the preview callback keeps a copy of the pointer; the records behind the
  // bindings then last as long as the callback does.
  auto data = std::make_shared<pp::POListData>();
  const designer::Form blank = defaultListForm();
  designPOForm("Purchase Order Listing Designer", poListFieldList(), data->bindings(), companyListForm(),
               [data](const designer::Form& f) {
                 previewDesignedForm(f, poListFieldList(), data->bindings(), "Purchase Order Listing", [&] {
                   const std::vector<pp::POListRow> rows = pp::poListRows();
                   // The preview shows the first purchase order line on file, or blank records
                   // when there is none, so a form can be drawn before any order exists.
                   data->load(rows.empty() ? POMasterRecord{} : rows.front().po, rows.empty() ? PODetailRecord{} : rows.front().line);
                 });
               },
               &blank);
}

// The format is not passed in: the caller must have put its id in ReportFilter, as printFormat
// does.
void PrintPOListing() {
  // These globals are set afresh before the report starts, so the file name and the e-mail and
  // export requests of an earlier report do not carry over.
  PDFFileName = DataFolderFile("Purchase Order Listing.pdf");
  EmailMe = 0;
  ExportMe = 0;
  POListingReport r;
  RunReport(r);
}

TWKAP_EXPORT("", 0, "Purchase Order Listing", PrintPOListing);
TWKAP_EXPORT("&Purchase Orders", 47, "Purchase Order Listing (&Designed)", PrintPOListFM);
TWKAP_EXPORT("&Purchase Orders", 48, "Purchase Order Listing D&esigner", DesignPOListForm);

}  // namespace twkap
