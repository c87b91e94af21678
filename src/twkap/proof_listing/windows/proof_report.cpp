// "Payables Pre-Post Proof Report": the unposted invoices of the tagged batches, vendor by vendor,
// with their lines, the duplicate and overpayment warnings, vendor, grand and hash totals; in the
// current layout (PrintAPProof) or the older one (PrintAPProofOld).
#include <algorithm>
#include <memory>

#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/proof_listing/proof_rules.h"
#include "twkap/proof_listing/windows/family_report.h"
#include "twkap/proof_listing/windows/proof_windows.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"
#include "twkap/windows/exports.h"
#include "twkap/shared/tax_mode.h"
#include "ui/services.h"

namespace twkap {

namespace {

using namespace proof;
using report::Align;

// Height of one printed row. Band heights and y positions are built from it, so a row added to a
// band needs another kRow in that band's height as well: VENDORHEADING of the current layout has
// two rows plus 40, which makes 360.
constexpr int kRow = 160;
constexpr const char* kTitle = "Payables Pre-Post Proof Report";

// The name is the key by which set() and control() find the control again, so renaming one here
// means renaming it in the fill code and in adjust() too. An empty text marks a control whose
// value is set for each record.
report::Control text(const std::string& name, const std::string& t, int x, int y, int w, bool bold = false) {
  return report::textControl(name, t, x, y, w, kRow, narrow(8, bold));
}
// Right-aligned, so figures of one width and x line up on their last digit whatever their length.
// Callers give another picture only where a line's figures need one.
report::Control amount(const std::string& name, int x, int y, int w = 900, const char* picture = "@n-19.2") {
  return report::fieldControl(name, picture, x, y, w, kRow, narrow(), Align::Right);
}
// Expects the day number as plain text, which dateOf() supplies; the picture turns it into a date
// when the control is formatted.
report::Control date(const std::string& name, int x, int y) {
  return report::fieldControl(name, "@d01b", x, y, 650, kRow, narrow());
}

// The bands both layouts share: the line of a warning, the separator, the grand and hash totals.
void sharedBands(report::Layout& l, bool legacy) {
  auto& dup = l.addDetail("DUPLICATEINVOICE", kRow);
  dup.add(text("?DUPLICATESTRING", "", 1000, 0, 6700, true));
  // Printed by Produce() after each invoice, and after the vendor's totals when the invoice is the
  // vendor's last.
  auto& line = l.addDetail("LINE", 2 * kRow);
  line.add(text("?Blank", "", 0, 0, 100));
  line.add(report::lineControl("?Rule", 0, kRow + 40, 7750, 0));
  const char* ret = legacy ? "Retainage:" : "Retention:";
  auto& t = l.addDetail("REPORTTOTALS", 4 * kRow + 120);
  t.add(report::boxControl("?Box", 2900, 0, 4850, 4 * kRow + 80, report::kNoColor));
  t.add(text("?Caption", "Grand Totals this Report", 3000, 20, 2000, true));
  // Captions and names run in parallel and the index also names the caption control. ?Cap2 is
  // therefore retention and ?Cap3 backcharge, and adjust() hides them under those numbers; a
  // changed order here must be followed there.
  const char* captions[] = {"Gross Due:", "Discount:", ret, "Backcharge:", "Total Paid:", "Net Due:"};
  const char* names[] = {"?GROSSDUETOTAL", "?TOTALDISCOUNTTOTAL", "?TOTALRETAINAGETOTAL", "?TOTALBACKCHARGETOTAL",
                         "?TOTALPAIDTOTAL", "?NETDUETOTAL"};
  for (int i = 0; i < 6; ++i) {
    // Fills downwards, three rows to a column. For i = 4, Total Paid, col is 1 and row is 1, so
    // the caption stands at x 5400 and y 340 and its amount at x 6300; the extra row leaves room
    // for the heading.
    const int col = i / 3, row = i % 3;
    t.add(text(std::string("?Cap") + std::to_string(i), captions[i], 3000 + col * 2400, 20 + (row + 1) * kRow, 900));
    t.add(amount(names[i], 3900 + col * 2400, 20 + (row + 1) * kRow, 1200));
  }
  auto& h = l.addDetail("HASHTOTALS", 4 * kRow + 120);
  h.add(report::boxControl("?Box", 0, 0, 7750, 3 * kRow + 80, report::kNoColor));
  h.add(text("?HashCaption", "Hash Totals", 100, 20, 1500, true));
  h.add(text("?OtherCaption", "Other Invoice Totals", 3500, 20, 2000, true));
  h.add(text("?JobCaption", "Job Numbers:", 100, 20 + kRow, 1000));
  // The two hash figures are text controls, unlike the amounts beside them, because grandTotals()
  // hands them over already written out by toString().
  h.add(text("?HASHJOB", "", 1150, 20 + kRow, 2200));
  h.add(text("?AccountCaption", "Account Numbers:", 100, 20 + 2 * kRow, 1000));
  h.add(text("?HASHACCOUNT", "", 1150, 20 + 2 * kRow, 2200));
  h.add(text("?GrossCaption", "Gross:", 3500, 20 + kRow, 500));
  h.add(amount("?HASHGROSS", 4000, 20 + kRow, 1100));
  // Names the parts of the gross figure. adjust() replaces this text when job cost is off, as
  // there is no backcharge to mention then.
  h.add(text("?GrossNote", "(Total Cost + Bkchg + Not Aprv)", 5200, 20 + kRow, 2500));
  h.add(text("?NetCaption", "Net:", 3500, 20 + 2 * kRow, 500));
  h.add(amount("?HASHNET", 4000, 20 + 2 * kRow, 1100));
  h.add(text("?NetNote", "(Total Cost - Retention)", 5200, 20 + 2 * kRow, 2500));
}

void vendorTotalsBand(report::Layout& l, bool legacy) {
  auto& v = l.addDetail("VENDORTOTALS", 3 * kRow + 60);
  v.add(report::lineControl("?Rule", 3000, 20, 4750, 0));
  v.add(text("?VendorTotals", "Vendor Totals:", 3000, 40 + kRow, 1000, true));
  // As in the grand totals, the position in the list gives the caption its name: ?Cap2 is the
  // retention caption that adjust() looks up. There is no backcharge figure at vendor level.
  const char* captions[] = {"Total Amount:", "Discount:", legacy ? "Retainage:" : "Retention:", "Total Paid:", "Net Due:"};
  const char* names[] = {"?GROSSDUE", "?TOTALDISCOUNT", "?TOTALRETAINAGE", "?TOTALPAID", "?NETDUE"};
  for (int i = 0; i < 5; ++i) {
    // With five figures the second column holds two. Total Paid, i = 3, gets col 1 and row 0, so
    // its caption is at x 6000 and its amount at x 6700.
    const int col = i / 3, row = i % 3;
    v.add(text(std::string("?Cap") + std::to_string(i), captions[i], 4100 + col * 1900, 40 + row * kRow, 800));
    v.add(amount(names[i], 4800 + col * 1900, 40 + row * kRow, 950));
  }
}

// Adds the three bands that costLines() and invoiceTotal() print, the same for both layouts.
// Differences between the layouts are made afterwards on the finished bands, so a change here
// reaches both reports.
void detailBand(report::Layout& l) {
  auto& d = l.addDetail("APDETAIL", 2 * kRow);
  d.add(text("?SUBOVERSTRING", "", 0, 0, 1550, true));
  // the line's description and its second line, each on as many lines as it needs in the column
  d.add(text("?DETAILSTRING", "", 1600, 0, 2050)).wrap = report::Wrap::Grow;
  // Stays hidden because costLines() joins both description lines into ?DETAILSTRING, which grows
  // as needed. The control still has to exist, since its value is set for each line.
  d.add(text("?DETAILSTRING2", "", 1600, kRow, 2050)).hidden = true;
  d.add(amount("?APDB:Quantity", 3650, 0, 600, "@n-15.2b"));
  d.add(amount("?APDB:Amount", 4250, 0, 800, "@n-19.2b"));
  d.add(amount("?APDB:TaxAmount", 5050, 0, 700, "@n-19.2b"));
  // As placed here PST runs from 5750 to 6400 and overlaps the freight column that starts at 6200.
  // That works only because adjust() hides PST outside Canada and gives the columns new places
  // inside it.
  d.add(amount("?APDB:PSTAmount", 5750, 0, 650, "@n-19.2b"));
  d.add(amount("?APDB:FreightAmount", 6200, 0, 650, "@n-19.2b"));
  d.add(amount("?APDB:TotalAmount", 6850, 0, 900, "@n-19.2b"));
  // Used in place of APDETAIL for a retention release, which has an account and a description but
  // only one amount. That amount has the same x and width as the net column above, so the figures
  // stay in line.
  auto& r = l.addDetail("APRETDETAIL", kRow);
  r.add(text("?SUBOVERSTRING", "", 0, 0, 1550, true));
  r.add(text("?APDB:AccountDisplay", "", 1600, 0, 1650));
  r.add(text("?RETENTIONDESCRIPTION", "", 3300, 0, 3000));
  r.add(amount("?APDB:TotalAmount", 6850, 0, 900, "@n-19.2b"));
  auto& t = l.addDetail("INVOICETOTAL", kRow + 60);
  t.add(report::lineControl("?Rule", 5000, 20, 2750, 0));
  t.add(text("?Caption", "Total Amount of this Invoice:", 5000, 40, 1700, true));
  t.add(amount("?APIB:ApprovedAmount", 6700, 40, 1050));
}

// Builds the bands with their captions and empty value controls; no invoice data is needed yet.
// adjust() then changes the result for the run before makeReport() takes it over.
report::Layout currentLayout() {
  report::Layout l;
  familyHeader(l, kTitle, 850);
  l.header.add(text("?VendorCaption", "Vendor Information", 0, 650, 2000, true));
  l.header.add(text("?InvoiceCaption", "Invoice Information", 3000, 650, 2000, true));
  auto& vh = l.addDetail("VENDORHEADING", 2 * kRow + 40);
  vh.add(text("?LOC:VENDORINFO", "", 0, 20, 7750, true));
  vh.add(text("?ADDRESSSTRING", "", 0, 20 + kRow, 7750));
  auto& h = l.addDetail("INVOICEHEADER", 7 * kRow + 40);
  // The captions pair by index with the value controls below them. The fourth is blank because its
  // wording depends on the invoice.
  const char* first[] = {"Inv. Number:", "PO Number:", "Default Job:", "", "Pay Status:", "Description:", "Batch Info:"};
  const char* firstValues[] = {"?APIB:InvoiceNo", "?APIB:PurchaseOrderID", "?APIB:JobID", "?LOC:PAYABLEACCOUNT",
                               "?STATFLAG", "?APIB:Description", "?PQBatchDescription"};
  for (int r = 0; r < 7; ++r) {
    h.add(text("?Cap1:" + std::to_string(r), first[r], 200, r * kRow, 850));
    // The upper rows stop at 2950, short of the second column at 3000. From row 4 on that column
    // has no captions, so the value may run to 4350, still short of the reason text at 4400 in the
    // last row.
    h.add(text(firstValues[r], "", 1050, r * kRow, r >= 4 ? 3300 : 1900));
  }
  // Gives the blank fourth caption a name of its own so that currentInvoice() can fill it with the
  // account prompt. From here on it can no longer be found as ?Cap1:3.
  h.control("?Cap1:3").name = "?LOC:PAYABLEACCOUNTPROMPT";
  h.add(text("?InvoiceDateCaption", "Invoice Date:", 3000, 0, 800));
  h.add(date("?APIB:InvoiceDate", 3800, 0));
  // Only the starting text: currentInvoice() sets this caption for each invoice, to the paid date
  // when the invoice is paid.
  h.add(text("?DateCaption", "Due Date:", 3000, kRow, 800));
  h.add(date("?DueOrPaidDate", 3800, kRow));
  h.add(text("?DUEDAYS", "", 4450, kRow, 800));
  h.add(text("?DiscountDateCaption", "Discount Date:", 3000, 2 * kRow, 800));
  h.add(date("?APIB:DiscountExpires", 3800, 2 * kRow));
  h.add(text("?DISCOUNTDAYS", "", 4450, 2 * kRow, 600));
  h.add(text("?OPENRETMESSAGE", "", 5050, 2 * kRow, 350));
  h.add(text("?APIB:DisuptedReason", "", 4400, 6 * kRow, 1000));
  const char* third[] = {"Amount:", "Discount:", "Retention:", "Tax:", "Shipping:", "Not Approved:"};
  const char* thirdValues[] = {"?APIB:ApprovedAmount", "?APIB:Discount", "?APIB:Retention", "?APIB:Tax", "?APIB:Freight",
                               "?APIB:NotApproved"};
  // The row number becomes part of the caption's name, and adjust() relies on it: ?Cap3:2 is
  // retention and ?Cap3:3 is tax, which turns into GST in Canada.
  for (int r = 0; r < 6; ++r) {
    h.add(text("?Cap3:" + std::to_string(r), third[r], 5500, r * kRow, 800));
    h.add(amount(thirdValues[r], 6400, r * kRow, 1150));
  }
  // a Canadian invoice keeps its GST on the header, where its sales tax would be
  h.add(amount("?APIB:VATaxAmount", 6400, 3 * kRow, 1150)).hidden = true;
  h.add(text("?DISCEXP", "", 7600, kRow, 150, true));
  // One band for optional lines below the header. It is printed up to twice for an invoice, for
  // the remit-to and for the hold text, and takes no space when neither applies.
  auto& x = l.addDetail("EXTRAINFO", kRow);
  x.add(text("?LOC:EXTRAPROMPT", "", 200, 0, 850));
  x.add(text("?LOC:EXTRAINFO", "", 1050, 0, 6700));
  auto& dh = l.addDetail("APDETAILHEADER", kRow + 60);
  dh.add(text("?JOBHEADING", "", 1600, 20, 1500, true));
  dh.add(report::textControl("?QUANTITYPROMPT", "", 3650, 20, 600, kRow, narrow(8, true), Align::Right));
  dh.add(report::textControl("?GROSSPROMPT", "", 4250, 20, 800, kRow, narrow(8, true), Align::Right));
  // Starts left of the tax column but ends at 5750, the right edge of that column, so the
  // right-aligned heading sits over the figures. adjust() widens it to the right when PST joins
  // in.
  dh.add(report::textControl("?TAXRECONCILEPROMPT", "", 4450, 20, 1300, kRow, narrow(8, true), Align::Right));
  dh.add(report::textControl("?SHIPPINGPROMPT", "Shipping", 6200, 20, 650, kRow, narrow(8, true), Align::Right));
  dh.add(report::textControl("?NETPROMPT", "", 6850, 20, 900, kRow, narrow(8, true), Align::Right));
  dh.add(report::lineControl("?Rule", 1600, kRow + 40, 6150, 0));
  detailBand(l);
  vendorTotalsBand(l, false);
  sharedBands(l, false);
  return l;
}

// Builds the older arrangement under the same band names as the current one, which lets Produce(),
// costLines() and the totals work on either. It differs in having a REMITTO band and no EXTRAINFO
// or APDETAILHEADER.
report::Layout legacyLayout() {
  report::Layout l;
  familyHeader(l, kTitle, 850);
  const char* caps[] = {"Invoice #", "Status", "Dates", "Amounts", "Detail Information"};
  const int xs[] = {0, 1300, 2600, 3600, 4900};
  for (int i = 0; i < 5; ++i) l.header.add(text("?Head" + std::to_string(i), caps[i], xs[i], 650, 1200, true));
  auto& vh = l.addDetail("VENDORHEADING", 2 * kRow + 60);
  vh.add(text("?APV:VendorName", "", 0, 20, 3000, true));
  vh.add(text("?VendorNo", "Vendor #", 3100, 20, 600));
  vh.add(report::fieldControl("?APV:VendorID", "@n_6", 3700, 20, 600, kRow, narrow()));
  vh.add(text("?APV:Phone", "", 4400, 20, 1400));
  vh.add(text("?ADDRESSSTRING", "", 0, 20 + kRow, 7750));
  vh.add(report::lineControl("?Rule", 0, 2 * kRow + 40, 7750, 0));
  // A band apart from the invoice header because it is printed only for an invoice with a
  // remit-to, and then ahead of that header.
  auto& rt = l.addDetail("REMITTO", kRow);
  rt.add(text("?REMITTOSTRING", "", 0, 0, 7750));
  auto& h = l.addDetail("INVOICEHEADER", 6 * kRow + 40);
  // column 1: number, type, status, payment, batch
  h.add(text("?APIB:InvoiceNo", "", 0, 0, 1250, true));
  h.add(text("?TYPEFLAG", "", 0, kRow, 1250));
  h.add(text("?STATFLAG", "", 1300, 0, 2450));
  h.add(text("?CHECKNUMBER", "", 1300, kRow, 1250));
  h.add(text("?Ref", "Ref:", 0, 2 * kRow, 300));
  h.add(report::fieldControl("?APIB:InvoiceID", "@n_10b", 300, 2 * kRow, 900, kRow, narrow()));
  h.add(text("?PQBatchDescription", "", 0, 3 * kRow, 3300));
  h.add(text("?APIB:Description", "", 0, 4 * kRow, 3300));
  h.add(text("?APIB:DisuptedReason", "", 1300, 2 * kRow, 1250));
  // column 2: dates
  h.add(text("?Dated", "Dated:", 2600, 0, 450));
  h.add(date("?APIB:InvoiceDate", 3050, 0));
  h.add(text("?Due", "Due:", 2600, kRow, 450));
  h.add(date("?APIB:DueDate", 3050, kRow));
  h.add(text("?DUEDAYS", "", 3050, 2 * kRow, 650));
  h.add(text("?Expires", "Expires:", 2600, 3 * kRow, 450));
  h.add(date("?APIB:DiscountExpires", 3050, 3 * kRow));
  h.add(text("?DISCOUNTDAYS", "", 3050, 4 * kRow, 600));
  h.add(text("?DISCEXP", "", 3650, 4 * kRow, 100, true));
  // column 3: amounts
  h.add(text("?Amount", "Amount:", 3750, 0, 600));
  h.add(amount("?APIB:ApprovedAmount", 4300, 0, 900));
  h.add(text("?Discount", "Discount:", 3750, kRow, 600));
  h.add(amount("?APIB:Discount", 4300, kRow, 900));
  h.add(text("?RETPROMPT", "Retention:", 3750, 2 * kRow, 600));
  h.add(amount("?APIB:Retention", 4300, 2 * kRow, 900));
  h.add(text("?OPENRETMESSAGE", "", 5250, 2 * kRow, 300));
  h.add(text("?NotApp", "Not App:", 3750, 3 * kRow, 600));
  h.add(amount("?APIB:NotApproved", 4300, 3 * kRow, 900));
  // Caption and amount start hidden and adjust() shows both for Canadian taxes. Row 4 is kept free
  // for them in this column.
  h.add(text("?GSTCaption", "GST:", 3750, 4 * kRow, 550)).hidden = true;
  h.add(amount("?APIB:VATaxAmount", 4300, 4 * kRow, 900)).hidden = true;
  h.add(text("?PONumber", "PO Number:", 5500, 0, 700));
  h.add(text("?APIB:PurchaseOrderID", "", 6200, 0, 1500));
  h.add(text("?DEFAULTPROMPT", "Default Job:", 5500, kRow, 700));
  h.add(text("?APIB:JobID", "", 6200, kRow, 1500));
  h.add(text("?CostInformation", "Cost Information", 5500, 2 * kRow, 1500, true));
  h.add(text("?InvoiceCaption", "Invoice", 5500, 3 * kRow, 600));
  h.add(text("?DiscountCaption", "Discount", 6100, 3 * kRow, 600));
  // the column headings of the lines
  h.add(text("?JOBHEADING", "", 1600, 5 * kRow, 1500, true));
  h.add(report::textControl("?QUANTITYPROMPT", "", 3650, 5 * kRow, 600, kRow, narrow(8, true), Align::Right));
  h.add(report::textControl("?GROSSPROMPT", "", 4250, 5 * kRow, 800, kRow, narrow(8, true), Align::Right));
  h.add(report::textControl("?TAXRECONCILEPROMPT", "", 4450, 5 * kRow, 1300, kRow, narrow(8, true), Align::Right));
  h.add(report::textControl("?NETPROMPT", "", 6850, 5 * kRow, 900, kRow, narrow(8, true), Align::Right));
  detailBand(l);
  // This layout has no shipping heading, so the column goes too. costLines() still sets the value,
  // which is why the control is hidden and not left out.
  l.band("APDETAIL").control("?APDB:FreightAmount").hidden = true;
  vendorTotalsBand(l, true);
  sharedBands(l, true);
  return l;
}

// Splits at the first CR LF and drops the pair: "Pipe\r\n2 inch" returns "Pipe" and puts "2 inch"
// in second. Without a break the whole text returns and second is emptied, so nothing carries over
// from an earlier line. The two arguments must be different strings, as second is written before s
// is read for the result.
std::string twoLines(const std::string& s, std::string& second) {
  const size_t at = s.find("\r\n");
  second = at == std::string::npos ? "" : s.substr(at + 2);
  return at == std::string::npos ? s : s.substr(0, at);
}

// Passes the day number on as digits and leaves formatting to the control's picture. The export
// lines use exportedDate() instead, since no control formats them.
std::string dateOf(int32_t d) { return std::to_string(d); }

class ProofReport : public FamilyReport {
 public:
  // Both layouts use the same title, PDF name and counted file; only the flag and the procedure
  // name tell the two reports apart.
  explicit ProofReport(bool legacy)
      : FamilyReport(kTitle, "Invoice Proof Listing.pdf", "APInvB"), legacy_(legacy) {}
  std::string ProcedureName() const override { return legacy_ ? "PrintAPProofOld" : "PrintAPProof"; }

  // An empty formats file gets a placeholder so that the walk has a record; it goes again at the end
  // when it was the one listed.
  bool OpenView() override {
    // Must come before the base class opens its view, or the walk would not find the added record.
    // A failure is shown to the user and opening still goes on.
    if (std::string error; !proof::addPlaceholderFormat(error)) ui::message(error, "", ui::Icon::Exclamation);
    return SavedFormatReport::OpenView();
  }
  void Close() override {
    // The base closes first, so the placeholder is removed only once the walk over the formats has
    // ended. The flag comes from Produce(); if another format was listed, nothing is removed.
    SavedFormatReport::Close();
    if (placeholderListed_) proof::dropPlaceholderFormat();
  }

 private:
  static std::string clip(std::string_view s) { return rt::clip(s); }

  // Runs the report for one saved format: settings and tagged batches first, then the adjusted
  // layout, then the listing, which is worked out in full before the first band is printed.
  // Printed bands and export lines are produced side by side, so a change to one usually needs its
  // match in the other.
  void Produce(const APLimitsRecord& f) override {
    // Both the report name and the user must match, so a user's own format that shares only one of
    // them is not taken for the placeholder.
    placeholderListed_ = clip(f.Report.str()) == "No Limit Add" && clip(f.UserID.str()) == "ADD";
    PDFFileName = DefaultPdfName();
    EmailMe = 0;
    ExportMe = 0;
    // The footer comes from the proof's own rules, which also depend on whether job cost is in
    // use, and not from the family's footerFromFormat().
    limits_ = proof::proofFooterLines(f, GENERIC != 0);
    ProofContext c;
    c.generic = GENERIC != 0;
    c.canada = canadianTaxes();
    c.today = rt::today();
    // Kept in a member because the context is local to this method and currentInvoice() has to
    // choose between GST and Tax for the export.
    canada_ = c.canada;
    std::vector<uint32_t> batches;
    // The queue counts from 1 up to and including records(). An entry that cannot be read is left
    // out, and with nothing tagged an empty list goes to buildProofListing().
    for (size_t i = 1; i <= TagQue.records(); ++i) {
      TagQueRecord r;
      if (TagQue.get(i, r) == 0) batches.push_back(r.ID);
    }
    report::Layout layout = legacy_ ? legacyLayout() : currentLayout();
    // Has to happen before makeReport(), because the layout is moved away there; later changes go
    // through report_.
    adjust(layout, c);
    makeReport(std::move(layout), f);
    // Assigned, not appended, so a new run starts the export afresh with company, title and a
    // blank line.
    lines_ = {CompanyName.str(), kTitle, ""};
    lines_.push_back(legacy_ ? "Invoice #\tStatus\tDates\t\tAmounts\tDetail Information" : "Vendor Information\t\tInvoice Information");
    const ProofListing listing = buildProofListing(f, batches, c);
    // Leaves with the report made but no band printed, so an empty listing gets no totals of zero.
    if (listing.empty()) return;
    size_t done = 0, total = 0;
    // Counts invoices over all vendors beforehand, so that the progress moves by invoice and not
    // by vendor.
    for (const auto& v : listing.vendors) total += v.invoices.size();
    for (const ProofVendor& v : listing.vendors) {
      vendorHeading(v);
      for (const ProofInvoice& i : v.invoices) {
        legacy_ ? legacyInvoice(i) : currentInvoice(i);
        // Finds the vendor's last invoice by comparing addresses, which works only while i is a
        // reference into v.invoices; a copy would never match and the totals would be lost. Totals
        // come before the separator, so the rule closes the whole vendor.
        if (&i == &v.invoices.back()) vendorTotals(v.totals);
        report_->print("LINE");
        lines_.push_back(std::string(200, '-'));
        // Multiplies before dividing, as whole numbers would otherwise give 0 until the end: the
        // third of 8 invoices reports 300 / 8 = 37.
        Progress(int(++done * 100 / std::max<size_t>(1, total)), "");
      }
    }
    grandTotals(listing);
  }

  // Without job cost the retention, backcharge and job hash figures go; in Canada the PST column shows.
  void adjust(report::Layout& l, const ProofContext& c) {
    // Hidden controls stay in their bands, so the fill methods can go on setting them without
    // asking about this mode.
    if (c.generic) {
      for (const char* n : {"?Cap2", "?TOTALRETAINAGE"}) l.band("VENDORTOTALS").control(n).hidden = true;
      for (const char* n : {"?Cap2", "?TOTALRETAINAGETOTAL", "?Cap3", "?TOTALBACKCHARGETOTAL"}) l.band("REPORTTOTALS").control(n).hidden = true;
      auto& h = l.band("HASHTOTALS");
      for (const char* n : {"?JobCaption", "?HASHJOB", "?NetCaption", "?HASHNET", "?NetNote"}) h.control(n).hidden = true;
      // Keeps the note in step with the figures shown, as backcharge is gone from the totals.
      h.control("?GrossNote").text = "Total Cost + Not Approved";
      auto& ih = l.band("INVOICEHEADER");
      if (legacy_) {
        for (const char* n : {"?RETPROMPT", "?APIB:Retention", "?DEFAULTPROMPT"}) ih.control(n).hidden = true;
      } else {
        for (const char* n : {"?Cap3:2", "?APIB:Retention", "?Cap1:2"}) ih.control(n).hidden = true;
      }
    }
    auto& d = l.band("APDETAIL");
    // Set in both cases. Outside Canada the method ends after this and the other columns keep the
    // places the layout gave them.
    d.control("?APDB:PSTAmount").hidden = !c.canada;
    if (!c.canada) return;
    // GST and PST side by side under their one heading, between the gross and the shipping (the
    // older layout has no shipping column); the invoice's GST on its header
    auto& heading = legacy_ ? l.band("INVOICEHEADER").control("?TAXRECONCILEPROMPT") : l.band("APDETAILHEADER").control("?TAXRECONCILEPROMPT");
    auto& tax = d.control("?APDB:TaxAmount");
    auto& pst = d.control("?APDB:PSTAmount");
    auto& ih = l.band("INVOICEHEADER");
    if (legacy_) {
      // Tax ends at 5750 where PST begins, and PST ends at 6450, clear of the net column at 6850.
      // No shipping column has to fit in between.
      tax.x = 5050, tax.width = 700;
      pst.x = 5750, pst.width = 700;
      for (const char* n : {"?GSTCaption", "?APIB:VATaxAmount"}) ih.control(n).hidden = false;
    } else {
      // Three columns of 600 share the room between gross and net: tax from 5050, PST from 5650
      // and shipping from 6250 to 6850, where net begins. Moving one means moving its neighbours
      // and the headings.
      tax.x = 5050, tax.width = 600;
      pst.x = 5650, pst.width = 600;
      d.control("?APDB:FreightAmount").x = 6250, d.control("?APDB:FreightAmount").width = 600;
      auto& shipping = l.band("APDETAILHEADER").control("?SHIPPINGPROMPT");
      shipping.x = 6250, shipping.width = 600;
      // The sales tax and GST amounts occupy the same spot on the header, so one must be hidden
      // whenever the other is shown, and the caption has to change with them.
      ih.control("?Cap3:3").text = "GST:";
      ih.control("?APIB:Tax").hidden = true;
      ih.control("?APIB:VATaxAmount").hidden = false;
    }
    // Stretches the heading to the right edge of PST. In the current layout that is 5650 + 600 -
    // 4450 = 1800, ending where shipping starts; in the older one it is 5750 + 700 - 4450 = 2000.
    // It must follow the moves above, since it reads the new position.
    heading.width = pst.x + pst.width - heading.x;
  }

  void vendorHeading(const ProofVendor& v) {
    auto& b = report_->band("VENDORHEADING");
    if (legacy_) {
      // Cuts the name to 30 characters for the print only; the export line below carries it in
      // full.
      b.set("?APV:VendorName", v.name.substr(0, 30));
      b.set("?APV:VendorID", std::to_string(v.vendorId));
      b.set("?APV:Phone", v.phone);
      b.set("?ADDRESSSTRING", v.address);
      report_->print("VENDORHEADING");
      lines_.push_back(v.name + "\t\tVendor # " + std::to_string(v.vendorId) + "\t\t" + v.phone);
      lines_.push_back(v.address);
      lines_.push_back(std::string(80, '-'));
      return;
    }
    b.set("?LOC:VENDORINFO", v.info);
    b.set("?ADDRESSSTRING", v.address);
    report_->print("VENDORHEADING");
    lines_.push_back(v.info);
    lines_.push_back(v.address);
  }

  // Takes the band as an argument because the prompts sit in APDETAILHEADER in one layout and in
  // INVOICEHEADER in the other, under the same names. The wording comes with the invoice, so this
  // is called again for each one.
  void headings(report::Band& b, const ProofInvoice& i) {
    b.set("?JOBHEADING", i.jobHeading);
    b.set("?QUANTITYPROMPT", i.quantityPrompt);
    b.set("?GROSSPROMPT", i.grossPrompt);
    b.set("?TAXRECONCILEPROMPT", i.taxPrompt);
    b.set("?NETPROMPT", i.netPrompt);
  }

  // Prints the header, the optional extra lines, the column headings, the cost lines and the
  // total, in that order. Values must be set before a band's print() call, which puts out what the
  // band holds at that moment.
  void currentInvoice(const ProofInvoice& p) {
    const APInvRecord& i = p.inv;
    auto& h = report_->band("INVOICEHEADER");
    h.set("?APIB:InvoiceNo", clip(i.InvoiceNo.str()));
    h.set("?APIB:PurchaseOrderID", clip(i.PurchaseOrderID.str()));
    h.set("?APIB:JobID", clip(i.JobID.str()));
    h.set("?LOC:PAYABLEACCOUNTPROMPT", p.accountPrompt);
    h.set("?LOC:PAYABLEACCOUNT", p.account);
    h.set("?STATFLAG", p.statFlag);
    h.set("?APIB:Description", clip(i.Description.str()));
    h.set("?PQBatchDescription", p.batchDescription);
    h.set("?APIB:InvoiceDate", dateOf(i.InvoiceDate));
    h.set("?DateCaption", p.paid ? "Paid Date:" : "Due Date:");
    // Caption, printed date and exported date all follow p.paid, so a paid invoice never shows its
    // due date under the paid caption.
    const int32_t shown = p.paid ? i.PaidDate : i.DueDate;
    h.set("?DueOrPaidDate", dateOf(shown));
    h.set("?DUEDAYS", p.dueDays);
    // Assigned for every invoice, not just when hiding, because the same band serves them all and
    // one invoice's choice would otherwise stay for the next.
    h.control("?DiscountDateCaption").hidden = !p.showDiscountDate;
    h.control("?APIB:DiscountExpires").hidden = !p.showDiscountDate;
    h.set("?APIB:DiscountExpires", dateOf(i.DiscountExpires));
    h.set("?DISCOUNTDAYS", p.discountDays);
    h.set("?DISCEXP", p.discountExpired);
    h.set("?OPENRETMESSAGE", p.openRetention);
    h.set("?APIB:DisuptedReason", clip(i.DisuptedReason.str()));
    h.set("?APIB:ApprovedAmount", i.ApprovedAmount.toString());
    h.set("?APIB:Discount", i.Discount.toString());
    h.set("?APIB:Retention", i.Retention.toString());
    h.set("?APIB:Tax", i.Tax.toString());
    // Tax and GST are both filled regardless of country; adjust() has already settled which of
    // them is visible.
    h.set("?APIB:VATaxAmount", i.VATaxAmount.toString());
    h.set("?APIB:Freight", i.Freight.toString());
    h.set("?APIB:NotApproved", i.NotApproved.toString());
    report_->print("INVOICEHEADER");
    auto ex = [](const rt::Decimal& d) { return exported(cents(d)); };
    // Seven export lines match the seven rows of the printed header. The runs of tabs place the
    // spreadsheet columns, so an inserted field has to take the place of a tab.
    lines_.push_back("\t\tInv. Number:\t" + clip(i.InvoiceNo.str()) + "\t\t\tInvoice Date:\t" + exportedDate(i.InvoiceDate) +
                     "\t\tAmount:\t" + ex(i.ApprovedAmount.value()));
    lines_.push_back("\t\tPO Number:\t" + clip(i.PurchaseOrderID.str()) + "\t\t\t" + (p.paid ? "Paid Date:" : "Due Date:") + "\t" +
                     exportedDate(shown) + "\t" + p.dueDays + "\tDiscount:\t" + ex(i.Discount.value()));
    lines_.push_back("\t\tDefault Job:\t" + clip(i.JobID.str()) + "\t\t\t\t\t\tRetention:\t" + ex(i.Retention.value()));
    // the same caption and account as the print: a subcontract invoice names its SP account
    lines_.push_back("\t\t" + p.accountPrompt + "\t" + p.account + "\t\t\t\t\t\t" +
                     (canada_ ? "GST:\t" + ex(i.VATaxAmount.value()) : "Tax:\t" + ex(i.Tax.value())));
    lines_.push_back("\t\tPay Status:\t" + p.statFlag + "\t\t\t\t\t\tShipping:\t" + ex(i.Freight.value()));
    lines_.push_back("\t\tDescription:\t" + clip(i.Description.str()) + "\t\t\t\t\t\tNot Approved:\t" + ex(i.NotApproved.value()));
    lines_.push_back("\t\tBatch Info:\t" + p.batchDescription + "\t\t\t\t\t\t" + clip(i.DisuptedReason.str()));
    // Fills and prints the band in one step, so using it twice in a row gives two separate lines
    // and the second text does not overwrite the first.
    auto extra = [&](const std::string& prompt, const std::string& info) {
      auto& x = report_->band("EXTRAINFO");
      x.set("?LOC:EXTRAPROMPT", prompt);
      x.set("?LOC:EXTRAINFO", info);
      report_->print("EXTRAINFO");
      lines_.push_back("\t\t" + prompt + info);
    };
    if (p.hasRemitTo) extra("Remit to:", p.remitTo);
    if (!p.holdText.empty()) extra("Hold Payment:", p.holdText);
    headings(report_->band("APDETAILHEADER"), p);
    report_->print("APDETAILHEADER");
    lines_.push_back("");
    lines_.push_back("\t\tJob/Account\t\t\t\tQuantity\tGross\tTax\tShipping\tNet");
    costLines(p);
    invoiceTotal(p);
  }

  void legacyInvoice(const ProofInvoice& p) {
    const APInvRecord& i = p.inv;
    // Comes before the header here, while the current layout puts the remit-to below it. The text
    // is a separate one made for this layout.
    if (p.hasRemitTo) {
      report_->band("REMITTO").set("?REMITTOSTRING", p.legacyRemitTo);
      report_->print("REMITTO");
      lines_.push_back(p.legacyRemitTo);
    }
    auto& h = report_->band("INVOICEHEADER");
    h.set("?APIB:InvoiceNo", clip(i.InvoiceNo.str()));
    h.set("?TYPEFLAG", p.typeFlag);
    h.set("?STATFLAG", p.legacyStatFlag);
    h.set("?CHECKNUMBER", p.legacyCheckNumber);
    h.set("?APIB:InvoiceID", std::to_string(i.InvoiceID));
    h.set("?PQBatchDescription", p.legacyBatchDescription);
    h.set("?APIB:Description", clip(i.Description.str()));
    h.set("?APIB:DisuptedReason", clip(i.DisuptedReason.str()));
    h.set("?APIB:InvoiceDate", dateOf(i.InvoiceDate));
    h.set("?APIB:DueDate", dateOf(i.DueDate));
    h.set("?DUEDAYS", p.dueDays);
    h.set("?APIB:DiscountExpires", dateOf(i.DiscountExpires));
    h.set("?DISCOUNTDAYS", p.legacyDiscountDays);
    h.set("?DISCEXP", p.legacyDiscountExpired);
    h.set("?APIB:ApprovedAmount", i.ApprovedAmount.toString());
    h.set("?APIB:Discount", i.Discount.toString());
    h.set("?APIB:Retention", i.Retention.toString());
    h.set("?OPENRETMESSAGE", p.openRetention);
    h.set("?APIB:NotApproved", i.NotApproved.toString());
    h.set("?APIB:VATaxAmount", i.VATaxAmount.toString());
    h.set("?APIB:PurchaseOrderID", clip(i.PurchaseOrderID.str()));
    h.set("?APIB:JobID", clip(i.JobID.str()));
    // The headings belong to the header band here, so they must be set before the print below and
    // not after it.
    headings(h, p);
    report_->print("INVOICEHEADER");
    auto ex = [](const rt::Decimal& d) { return exported(cents(d)); };
    lines_.push_back(clip(i.InvoiceNo.str()) + "\t" + p.typeFlag + "\tDated: " + exportedDate(i.InvoiceDate) + "\tAmount:\t" +
                     ex(i.ApprovedAmount.value()) + "\tCost Information\tInvoice\t" + exportedDate(i.DueDate) + "\tDiscount\t" +
                     exportedDate(i.DiscountExpires));
    lines_.push_back("\t" + p.legacyStatFlag + "\t\tDiscount:\t" + ex(i.Discount.value()) + "\tPO Number: " +
                     clip(i.PurchaseOrderID.str()) + "\tDue: \t" + p.dueDays + "\tExpires: \t" + p.legacyDiscountDays);
    lines_.push_back("\t" + p.legacyCheckNumber + "\t\tRetention:\t" + ex(i.Retention.value()) + "\tDefault Job: " + clip(i.JobID.str()));
    std::string batch = "Batch # " + i.BatchNo.str();
    // Pads the batch text to at least 28 characters, the 8 of the label plus 20. A text of 12
    // characters gains 16 blanks; a longer one keeps its length, because max() stops resize() from
    // cutting it.
    batch.resize(std::max<size_t>(batch.size(), 8 + 20), ' ');
    lines_.push_back(batch + "\tProof Reference # " + std::to_string(i.InvoiceID) + "\t\tNot App:\t" + ex(i.NotApproved.value()));
    lines_.push_back(p.legacyBatchDescription + "\t\t\t" + clip(i.DisuptedReason.str()) + "\t\t" + p.jobHeading + "\t" +
                     p.quantityPrompt + "\t" + p.grossPrompt + "\t" + p.taxPrompt + "\t" + p.netPrompt);
    costLines(p);
    invoiceTotal(p);
  }

  void costLines(const ProofInvoice& p) {
    for (const ProofLine& l : p.lines) {
      // A release is printed on its own band and skips the rest of the loop, so the description
      // and quantity handling below sees only the other kinds.
      if (l.kind == ProofLine::RetentionRelease) {
        auto& r = report_->band("APRETDETAIL");
        r.set("?SUBOVERSTRING", l.overpaid);
        r.set("?APDB:AccountDisplay", l.accountDisplay);
        r.set("?RETENTIONDESCRIPTION", l.retentionDescription);
        r.set("?APDB:TotalAmount", money(l.net));
        report_->print("APRETDETAIL");
        // Nine tabs lead to the amount in the older layout and ten in the current one, the same
        // counts as for ordinary lines, so net amounts share one export column.
        lines_.push_back(legacy_ ? "\t\t" + l.overpaid + "\t\t\t" + l.accountDisplay + "\t\t" + l.retentionDescription + "\t\t" + exported(l.net)
                                 : l.overpaid + "\t\t" + l.accountDisplay + "\t\t\t\t" + l.retentionDescription + "\t\t\t\t" + exported(l.net));
        continue;
      }
      auto& d = report_->band("APDETAIL");
      std::string second;
      const std::string first = twoLines(legacy_ ? l.legacyDetail : l.detail, second);
      // A cost line with no quantity has free space to its right, so its description may use 1880
      // and end at 3480, still left of the quantity column at 3650. With a quantity it is held to
      // 1330.
      if (legacy_ && l.kind == ProofLine::Cost) d.control("?DETAILSTRING").width = l.quantity.isZero() ? 1880 : 1330;
      d.set("?SUBOVERSTRING", l.overpaid);
      // Joins both lines in the one control that grows, so a long first line pushes the second
      // down instead of running into it.
      d.set("?DETAILSTRING", second.empty() ? first : first + "\n" + second);
      d.set("?DETAILSTRING2", second);
      d.set("?APDB:Quantity", l.quantity.toString());
      d.set("?APDB:Amount", money(l.gross));
      d.set("?APDB:TaxAmount", money(l.tax));
      d.set("?APDB:PSTAmount", money(l.pst));
      d.set("?APDB:FreightAmount", money(l.shipping));
      d.set("?APDB:TotalAmount", money(l.net));
      report_->print("APDETAIL");
      // Sends the quantity through the conversion used for amounts, so the export writes it in the
      // same form as the figures beside it.
      const std::string qty = exported(cents(l.quantity));
      // An export entry is one row, so the break between the two description lines becomes a blank
      // here.
      const std::string flat = second.empty() ? first : first + " " + second;
      if (legacy_)
        lines_.push_back("\t\t" + l.overpaid + "\t\t\t" + flat + "\t" + qty + "\t" + exported(l.gross) + "\t" + exported(l.tax) + "\t" +
                         exported(l.net));
      else
        lines_.push_back("\t\t" + flat + "\t\t\t\t" + qty + "\t" + exported(l.gross) + "\t" + exported(l.tax) + "\t" +
                         exported(l.shipping) + "\t" + exported(l.net));
    }
  }

  void invoiceTotal(const ProofInvoice& p) {
    report_->band("INVOICETOTAL").set("?APIB:ApprovedAmount", p.inv.ApprovedAmount.toString());
    report_->print("INVOICETOTAL");
    // With the two tabs after the caption the amount has nine tabs before it in the older layout
    // and ten in the current one, which is the column of the lines' net amounts. The difference is
    // the shipping column.
    lines_.push_back(std::string(legacy_ ? "\t\t\t\t\t\t\t" : "\t\t\t\t\t\t\t\t") + "Total Amount of this Invoice:\t\t" +
                     exported(cents(p.inv.ApprovedAmount.value())));
    lines_.push_back("");
    // Duplicate warnings follow the total, one band each, and print nothing when the list is
    // empty.
    for (const std::string& m : p.duplicates) {
      report_->band("DUPLICATEINVOICE").set("?DUPLICATESTRING", m);
      report_->print("DUPLICATEINVOICE");
      lines_.push_back(m);
    }
  }

  void vendorTotals(const ProofTotals& t) {
    auto& b = report_->band("VENDORTOTALS");
    b.set("?GROSSDUE", money(t.gross));
    b.set("?TOTALDISCOUNT", money(t.discount));
    b.set("?TOTALRETAINAGE", money(t.retention));
    b.set("?TOTALPAID", money(t.paid));
    b.set("?NETDUE", money(t.net));
    report_->print("VENDORTOTALS");
    // One tab follows each caption, so the figures again land in the net column, nine or ten tabs
    // in. The retention line starts two tabs earlier to fit its own caption and reaches the same
    // column.
    const std::string tabs = legacy_ ? "\t\t\t\t\t\t\t\t" : "\t\t\t\t\t\t\t\t\t";
    lines_.push_back(tabs + "Total Amount:\t" + exported(t.gross));
    lines_.push_back(tabs + "Discount:\t" + exported(t.discount));
    lines_.push_back(std::string(legacy_ ? "\t\t\t\t\t\t" : "\t\t\t\t\t\t\t") + "Vendor Totals:\t\tRetainage:\t" + exported(t.retention));
    lines_.push_back(tabs + "Total Paid:\t" + exported(t.paid));
    lines_.push_back(tabs + "Net Due:\t" + exported(t.net));
    lines_.push_back("");
  }

  // Called once, after the last vendor, and only when the listing has something in it. The figures
  // arrive already summed; nothing is added up here.
  void grandTotals(const ProofListing& l) {
    const ProofTotals& t = l.totals;
    auto& b = report_->band("REPORTTOTALS");
    b.set("?GROSSDUETOTAL", money(t.gross));
    b.set("?TOTALDISCOUNTTOTAL", money(t.discount));
    b.set("?TOTALRETAINAGETOTAL", money(t.retention));
    b.set("?TOTALBACKCHARGETOTAL", money(t.backcharge));
    b.set("?TOTALPAIDTOTAL", money(t.paid));
    b.set("?NETDUETOTAL", money(t.net));
    report_->print("REPORTTOTALS");
    lines_.push_back("\t\t\t\t\tGrand Totals This Report");
    lines_.push_back("\t\t\tGross Due:\tDiscount:\tRetainage:\tBackcharge:\tTotal Paid:\tNet Due:");
    // Both this row and its headings start after three tabs, so the six figures must keep the
    // order of the captions above.
    lines_.push_back("\t\t\t" + exported(t.gross) + "\t" + exported(t.discount) + "\t" + exported(t.retention) + "\t" +
                     exported(t.backcharge) + "\t" + exported(t.paid) + "\t" + exported(t.net));
    auto& h = report_->band("HASHTOTALS");
    // The hash figures go to the print alone; no export line is written for them.
    h.set("?HASHJOB", l.hashJob.toString());
    h.set("?HASHACCOUNT", l.hashAccount.toString());
    h.set("?HASHGROSS", money(l.hashGross));
    h.set("?HASHNET", money(l.hashNet));
    report_->print("HASHTOTALS");
  }

  // Fixed for the life of the object. It selects the layout and the fill methods together, which
  // must agree because the control names of the two layouts differ.
  bool legacy_;
  bool canada_ = false;
  // Set by Produce() and read by Close(). It starts false, so a run that never reaches Produce()
  // removes nothing.
  bool placeholderListed_ = false;
};

}  // namespace

// The report object lives for this one run, so its flags and collected lines start clean each
// time.
void PrintAPProof() {
  ProofReport r(false);
  RunReport(r);
}

// Same class and data rules as PrintAPProof(); the flag alone brings in the older layout.
void PrintAPProofOld() {
  ProofReport r(true);
  RunReport(r);
}

// Registers the two procedures under different labels, so both layouts stay available side by
// side.
TWKAP_EXPORT("", 0, "Invoice Proof Listing", PrintAPProof);
TWKAP_EXPORT("", 0, "Invoice Proof Listing (Legacy Layout)", PrintAPProofOld);

}  // namespace twkap
