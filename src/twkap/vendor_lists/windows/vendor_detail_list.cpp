// The vendor detail list: for every vendor a block with its whole set-up (address and contact,
// terms, payment settings, insurance and expirations, 1099 settings, the ten most recent years paid
// from its 1099 history), its additional expirations, optionally its user-defined fields, its notes
// and its remit-to addresses.  Portrait, or landscape with every control stretched 1.3 times.
#include <algorithm>

#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/on_file.h"
#include "twkap/vendor_lists/windows/vendor_list_report.h"
#include "twkap/vendor_lists/windows/vendor_list_windows.h"

namespace twkap {

namespace vl = vendor_lists;
using report::Align;

namespace {

std::string clip(const std::string& s) { return rt::clip(s); }
const report::Font kBody{"Arial Narrow", 8};
const report::Font kBold{"Arial Narrow", 8, true};
// Height of one text row and the step for most vertical positions. The vendor band is planned in
// whole rows of it.
constexpr int kLine = 150;

// every amount of the list is a 15-digit decimal: its picture holds the largest with its commas
std::string money(const rt::Decimal& d) { return d.isZero() ? "" : rt::format(d, "@n-21.2"); }
// A zero rate prints as nothing, not as "0.00%". printVendor() relies on the empty text to leave
// out the word "Surcharge" as well.
std::string percent(const rt::Decimal& d) { return d.isZero() ? "" : rt::format(d, "@n7.2") + "%"; }
// A zero date means none was entered and gives an empty text.
std::string dateText(rt::Date d) { return d ? rt::format((long long)d, "@d01") : ""; }

// A caption and its value on one line.
void pair(report::Band& b, const std::string& name, const std::string& caption, int x, int y, int captionWidth, int valueWidth,
          bool hidden = false) {
  // The caption is a control of its own, named "?P:" plus the name of the value. Hiding such a
  // pair therefore takes both names, as the GENERIC list in buildBands() shows.
  b.add(report::textControl("?P:" + name, caption, x, y, captionWidth, kLine, kBody)).hidden = hidden;
  b.add(report::textControl("?" + name, "", x + captionWidth, y, valueWidth, kLine, kBody)).hidden = hidden;
}
void check(report::Band& b, const std::string& name, const std::string& caption, int x, int y, int width) {
  // The box sits 20 below the top of the row and its caption starts 140 to the right. `width` is
  // the width of the caption alone; the box is always 100.
  b.add(report::checkControl("?" + name, x, y + 20, 100));
  b.add(report::textControl("?C:" + name, caption, x + 140, y, width, kLine, kBody));
}
void heading(report::Band& b, const std::string& name, const std::string& caption, int x, int y, int width) {
  b.add(report::textControl("?H:" + name, caption, x, y, width, kLine, kBold));
}

constexpr const char* kCoverages[4] = {"Workers Comp", "General Liability", "Excess Liability", "Auto Insurance"};
// These keys are part of the control names, "?WComp:Carrier" for example, which buildBands()
// creates and printVendor() fills. They stand in the same order as kCoverages and the `cov` table,
// so all three have to be changed together.
constexpr const char* kCoverageKeys[4] = {"WComp", "Liab", "ExLiab", "Auto"};

// Lays out one set of empty bands per run and fills them again for each vendor. The bands and the
// code that fills them are tied together only by control names, so a control renamed in
// buildBands() has to be renamed in printVendor() too.
class DetailList : public VendorReport {
 public:
  DetailList() : VendorReport("PrintAPVDetail", "Vendor List.pdf", false) {}
  // Answers false until Produce() has read the orientation from the format.
  bool Landscape() const override { return landscape_; }

 protected:
  // The order matters: the bands are placed in portrait measures, then given the common look, then
  // stretched, and only after that does the report take the layout over.
  void Produce(const APLimitsRecord& f) override {
    // Emptied before anything prints, so that no recipient set earlier stays in MM during this
    // run.
    MM.ToAddress = "";
    MM.ToName = "";
    landscape_ = clip(f.Orientation.str()) == "L";
    report::Layout l = VendorListLayout("Vendor Detail Listing", 650);
    // this list's header has no shading box
    auto& head = l.header.controls;
    // remove_if only moves the kept controls forward; the erase drops what is left over at the
    // end.
    head.erase(std::remove_if(head.begin(), head.end(), [](const report::Control& c) { return c.name == "?ShadeBox"; }), head.end());
    buildBands(l);
    ApplyVendorListLook(l);
    if (landscape_) stretch(l);
    // The layout is moved into the report and must not be used afterwards. Later changes go
    // through report_->band().
    report_ = std::make_unique<report::Report>(std::move(l));
    // Read once for the run, since the captions are the same for every vendor.
    captions_ = vl::vendorFieldCaptions();
    // Vendors print in the order selected() returns them, each with all its bands before the next
    // one starts.
    for (const APVendorRecord& v : selected(f)) printVendor(f, v);
  }

 private:
  void buildBands(report::Layout& l) {
    // Tall enough for the longest column: the tenth year row starts at row 31 and ends at 32 * 150
    // = 4800, and 100 more parts one vendor from the next.
    auto& v = l.addDetail("vendor", 32 * kLine + 100);
    // name and address, with the vendor's number beside the name
    heading(v, "Address", "Name and Address", 0, 0, 1500);
    v.add(report::textControl("?APV:VendorName", "", 0, kLine, 2900, kLine, kBold));
    // The name takes 2900 and the number the next 700, which fills the left column of 3600. The
    // right-hand columns start at 3800.
    v.add(report::textControl("?APV:VendorID", "", 2900, kLine, 700, kLine, kBody, Align::Right));
    v.add(report::textControl("?APV:Address", "", 0, 2 * kLine, 3600, kLine, kBody));
    v.add(report::textControl("?LINEONE", "", 0, 3 * kLine, 3600, kLine, kBody));
    v.add(report::textControl("?LINETWO", "", 0, 4 * kLine, 3600, kLine, kBody));
    pair(v, "APV:Contact", "Contact:", 0, 5 * kLine, 600, 3000);
    pair(v, "Phone", "Phone:", 0, 6 * kLine, 600, 1600);
    // The phone pair ends at 600 + 1600 = 2200, just where the fax caption begins.
    pair(v, "APV:Fax", "Fax:", 2200, 6 * kLine, 350, 1100);
    pair(v, "APV:Email", "Email:", 0, 7 * kLine, 600, 3000);
    // terms
    heading(v, "Due", "Due Terms", 3800, 0, 1200);
    v.add(report::textControl("?APV:DueTerms", "", 3800, kLine, 1300, kLine, kBody));
    pair(v, "APV:DueType", "Type:", 5150, kLine, 400, 300);
    pair(v, "APV:DueDays", "Days:", 5900, kLine, 400, 400);
    heading(v, "Discount", "Discount Terms", 3800, 2 * kLine, 1200);
    v.add(report::textControl("?APV:DiscountTerms", "", 3800, 3 * kLine, 1300, kLine, kBody));
    pair(v, "APV:DiscountType", "Type:", 5150, 3 * kLine, 400, 300);
    pair(v, "APV:DiscountDays", "Days:", 5900, 3 * kLine, 400, 400);
    pair(v, "APV:DiscountRate", "Percent:", 6650, 3 * kLine, 450, 400);
    heading(v, "Customer", "Customer Account", 3800, 4 * kLine, 1500);
    pair(v, "APV:CustomerAccount", "Customer Account:", 3800, 5 * kLine, 1100, 2600);
    pair(v, "APV:DefaultAccount", "Default GL Account:", 3800, 6 * kLine, 1100, 1200);
    heading(v, "1099", "1099 Settings", 3800, 7 * kLine, 1000);
    v.add(report::textControl("?Print1099", "", 4800, 7 * kLine, 1200, kLine, kBody));
    heading(v, "DBA", "Doing Business As...", 3800, 8 * kLine, 1100);
    check(v, "APV:DBA", "DBA Vendor", 4900, 8 * kLine, 700);
    pair(v, "APV:DBAName", "Name:", 5800, 8 * kLine, 350, 1350);
    // miscellaneous
    heading(v, "Misc", "Miscellaneous", 0, 8 * kLine, 1500);
    pair(v, "PreferredInvoiceType", "Preferred Invoice Type:", 0, 9 * kLine, 1300, 1200);
    pair(v, "DefaultInvoicePayType", "Default Invoice Pay Type:", 0, 10 * kLine, 1300, 1400);
    pair(v, "APV:RetentionRate", "Default Retention:", 0, 11 * kLine, 1300, 700);
    pair(v, "APV:DefaultTax", "Default Sales Tax Rate:", 0, 12 * kLine, 1300, 700);
    pair(v, "APV:Category", "Classification:", 0, 13 * kLine, 1300, 1900);
    pair(v, "APV:SPAccount", "Subcontracts Payable:", 0, 14 * kLine, 1300, 1000);
    pair(v, "APV:FederalID", "Federal ID Number:", 0, 15 * kLine, 1300, 1000);
    pair(v, "APV:CreditLimit", "Credit Limit:", 0, 16 * kLine, 1300, 1000);
    pair(v, "APV:APAccount", "Accounts Payable:", 0, 17 * kLine, 1300, 1000);
    pair(v, "APV:DefaultCreditCard", "Default Credit Card:", 0, 18 * kLine, 1300, 1000);
    v.add(report::textControl("?VendorType", "", 2400, 9 * kLine, 1000, kLine, kBody));
    // Each first entry becomes the name of the check box, and printVendor() ticks it under that
    // same name. A box added here needs its own setCheck() there.
    const char* checks[7][2] = {{"APV:HoldPayment", "Hold All Invoice Payments"},
                                {"APV:PrintLienWaiver", "Print Lien Waivers"},
                                {"APV:MailingList", "Mailing List"},
                                {"APV:CoPayeeRequired", "Co Payee Required"},
                                {"APV:Active", "Vendor is Active"},
                                {"APV:SeparateChecks", "Print Separate Check for Each Invoice"},
                                {"APV:LineItemCheckStub", "Print Trade Invoice Detail on Check Stub"}};
    // Takes rows 10 to 16, right below the vendor type on row 9.
    for (int i = 0; i < 7; ++i) check(v, checks[i][0], checks[i][1], 2400, (10 + i) * kLine, 1600);
    // expirations
    heading(v, "Expirations", "Expirations", 4100, 9 * kLine, 900);
    check(v, "APV:WarnInvoice", "Warn When Invoice Date Exceeds Expiration Date", 5000, 9 * kLine, 2500);
    check(v, "APV:WarnAdvance", "Warn 30 Days In Advance Of Expiration", 5000, 10 * kLine, 2500);
    // each coverage on two lines: carrier (30 characters) and policy (20), then its expiry date,
    // coverage (to 999,999,999.99) and surcharge, each named
    v.add(report::textControl("?H:Insurance", "", 4100, 11 * kLine, 900, kLine, kBold));
    v.add(report::textControl("?H:Carrier", "Carrier", 5050, 11 * kLine, 1400, kLine, kBold));
    v.add(report::textControl("?H:Policy #", "Policy #", 6500, 11 * kLine, 1000, kLine, kBold));
    // A smaller copy of the body font, so that three labelled values fit on the second line of a
    // coverage.
    report::Font small = kBody;
    small.size = 7;
    for (int c = 0; c < 4; ++c) {
      const std::string k = kCoverageKeys[c];
      // Two rows for each coverage: the first uses rows 12 and 13, the last 18 and 19, which
      // leaves row 20 free for the amounts paid. One more coverage would run into that heading.
      const int y = (12 + 2 * c) * kLine;
      check(v, "APV:" + k + "File", kCoverages[c], 4100, y, 900);
      v.add(report::textControl("?" + k + ":Carrier", "", 5050, y, 1400, kLine, kBody));
      v.add(report::textControl("?" + k + ":Policy", "", 6500, y, 1000, kLine, kBody));
      // These three share the width under carrier and policy: 5050 to 5700, 5750 to 6750 and 6800
      // to 7500, the last ending where the rules across the page end.
      v.add(report::textControl("?" + k + ":Expire", "", 5050, y + kLine, 650, kLine, small));
      v.add(report::textControl("?" + k + ":Coverage", "", 5750, y + kLine, 1000, kLine, small));
      v.add(report::textControl("?" + k + ":Surcharge", "", 6800, y + kLine, 700, kLine, small));
    }
    // amounts paid by year, under the expirations: ten rows of year and amount
    heading(v, "Paid", "Amount Paid by Year", 4100, 20 * kLine, 1500);
    heading(v, "Year", "Year", 4100, 21 * kLine, 400);
    v.add(report::textControl("?H:Amount", "Amount", 4500, 21 * kLine, 900, kLine, kBold, Align::Right));
    // The names count from 1, "?Year1" to "?Year10". The ten rows match the most that paidByYear()
    // returns and the loop that fills them.
    for (int i = 0; i < 10; ++i) {
      const int y = (22 + i) * kLine;
      v.add(report::textControl("?Year" + std::to_string(i + 1), "", 4100, y, 400, kLine, kBody));
      v.add(report::textControl("?Amount" + std::to_string(i + 1), "", 4500, y, 900, kLine, kBody, Align::Right));
    }

    // Heading, row and closing line are separate bands, so that a vendor without such records
    // prints none of them. Notes and remit-to addresses are built in the same way.
    auto& eh = l.addDetail("expireHead", 2 * kLine);
    eh.add(report::lineControl("?EH:Line", 0, 20, 7500, 0));
    heading(eh, "Additional", "Additional Expirations", 0, 40, 2000);
    auto& e = l.addDetail("expire", kLine);
    e.add(report::textControl("?EXP:Document", "", 0, 0, 1200, kLine, kBody));
    e.add(report::textControl("?EXP:ExpireDate", "", 1250, 0, 600, kLine, kBody));
    e.add(report::textControl("?EXP:Carrier", "", 1900, 0, 1500, kLine, kBody));
    e.add(report::textControl("?EXP:PolicyNumber", "", 3450, 0, 1000, kLine, kBody));
    e.add(report::textControl("?EXP:Surcharge", "", 4450, 0, 450, kLine, kBody, Align::Right));
    e.add(report::textControl("?EXP:EffectiveDate", "", 4950, 0, 600, kLine, kBody));
    e.add(report::textControl("?EXP:Coverage", "", 5550, 0, 700, kLine, kBody, Align::Right));
    e.add(report::checkControl("?EXP:Certificate", 6350, 20, 100));
    e.add(report::checkControl("?EXP:AdditionalInsured", 6750, 20, 100));
    e.add(report::checkControl("?EXP:WaiverOfSubrogation", 7150, 20, 100));
    l.addDetail("expireFoot", 60).add(report::lineControl("?EF:Line", 0, 20, 7500, 0));

    auto& u = l.addDetail("userDefined", 6 * kLine);
    heading(u, "User", "User Defined", 0, 0, 1500);
    for (int i = 0; i < 15; ++i) {
      // Three columns of five rows under the heading: field 5 has i = 4, so it goes in the second
      // column at x = 2500 and on the second row at y = 300. Heading and five rows make up the
      // band's six.
      const int x = (i % 3) * 2500, y = kLine + (i / 3) * kLine;
      u.add(report::textControl("?U" + std::to_string(i + 1), "", x, y, 1000, kLine, kBody));
      u.add(report::textControl("?APV:UD" + std::to_string(i + 1), "", x + 1000, y, 1450, kLine, kBody));
    }

    auto& nh = l.addDetail("noteHead", 2 * kLine);
    nh.add(report::lineControl("?NH:Line", 0, 20, 7500, 0));
    heading(nh, "Notes", "Notes", 0, 40, 1000);
    auto& n = l.addDetail("note", kLine);
    n.add(report::textControl("?NOTE:Date", "", 0, 0, 600, kLine, kBody));
    n.add(report::textControl("?NOTE:Heading", "", 650, 0, 1300, kLine, kBody));
    // The note is the one text on this list allowed to grow, because its length is not known
    // beforehand.
    n.add(report::textControl("?NOTE:Note", "", 2000, 0, 5500, kLine, kBody)).wrap = report::Wrap::Grow;
    l.addDetail("noteFoot", 60).add(report::lineControl("?NF:Line", 0, 20, 7500, 0));

    auto& rh = l.addDetail("remitHead", 3 * kLine);
    rh.add(report::lineControl("?RH:Line", 0, 20, 7500, 0));
    heading(rh, "Remit", "Additional Remit-to Addresses", 0, 40, 2500);
    const char* rc[6] = {"Name", "Address 1", "Address 2", "City", "State", "Zip Code"};
    const int rx[6] = {0, 2000, 3700, 5400, 6600, 6950};
    for (int i = 0; i < 6; ++i) heading(rh, rc[i], rc[i], rx[i], 40 + kLine, 1000);
    auto& r = l.addDetail("remit", kLine);
    const char* rf[6] = {"ARS:Name", "ARS:Address1", "ARS:Address2", "ARS:City", "ARS:State", "ARS:Zip"};
    // Each width stops 50 short of the next start in `rx`: 2000 + 1650 = 3650, before 3700. The
    // last column ends at 6950 + 550 = 7500. A change to one table needs a look at the other.
    const int rw[6] = {1950, 1650, 1650, 1150, 300, 550};
    for (int i = 0; i < 6; ++i) r.add(report::textControl(std::string("?") + rf[i], "", rx[i], 0, rw[i], kLine, kBody));
    l.addDetail("remitFoot", 100).add(report::lineControl("?RF:Line", 0, 40, 7500, 0));

    // Captions and values are listed separately because they are separate controls; "?VendorType"
    // has no caption.
    if (GENERIC) {
      for (const char* c : {"?P:APV:SPAccount", "?APV:SPAccount", "?P:APV:RetentionRate", "?APV:RetentionRate", "?VendorType",
                            "?P:PreferredInvoiceType", "?PreferredInvoiceType", "?P:DefaultInvoicePayType",
                            "?DefaultInvoicePayType"})
        v.control(c).hidden = true;
    }
  }

  // Landscape: the page turned, 2500 wider and 2500 lower, every control 1.3 times as far across
  // and as wide.
  static void stretch(report::Layout& l) {
    l.paper.landscape = true;
    // Changes only positions and widths across the page. Heights, rows and font sizes stay as they
    // are, so a row takes the same height either way; a rule of 7500 becomes 9750.
    auto widen = [](report::Band& b) {
      for (auto& c : b.controls) {
        c.x = int(c.x * 1.3);
        // Controls no wider than 10 keep their width, so a thin upright line moves with the rest
        // without growing thicker.
        if (c.width > 10) c.width = int(c.width * 1.3);
      }
    };
    // Header and footer are widened as well, so that they keep in line with the bands between
    // them.
    widen(l.header);
    widen(l.footer);
    for (auto& b : l.details) widen(b);
  }

  // The record holds its flags as numbers; passing one as a bool ticks the box for any value but
  // zero.
  void setCheck(report::Band& b, const std::string& name, bool on) { b.control(name).checked = on; }

  // The same bands serve every vendor, so each control is set every time, to an empty text where
  // there is nothing to show. Setting one only when it has a value could leave the previous
  // vendor's text in place.
  void printVendor(const APLimitsRecord& f, const APVendorRecord& x) {
    auto& b = report_->band("vendor");
    // Gives "Denver, CO 80202", or "CO 80202" when the city is blank, so that no lone comma is
    // printed.
    std::string cityLine = clip(x.City.str()).empty() ? clip(x.State.str()) : clip(x.City.str()) + ", " + clip(x.State.str());
    cityLine += " " + clip(x.Zip.str());
    const bool two = !clip(x.Address2.str()).empty();
    b.set("?APV:VendorName", clip(x.VendorName.str()));
    b.set("?APV:VendorID", "#" + std::to_string(x.VendorID));
    b.set("?APV:Address", clip(x.Address.str()));
    // Without a second address line the city line moves up to take its place and the row below
    // stays empty. Both are cut to 35 characters.
    b.set("?LINEONE", two ? clip(x.Address2.str()).substr(0, 35) : cityLine.substr(0, 35));
    b.set("?LINETWO", two ? cityLine.substr(0, 35) : "");
    b.set("?APV:Contact", clip(x.Contact.str()));
    // The extension is joined to the number only when there is one, as in "555-0100 x12".
    b.set("?Phone", clip(x.Phone.str()) + (clip(x.Extension.str()).empty() ? "" : " x" + clip(x.Extension.str())));
    b.set("?APV:Fax", clip(x.Fax.str()));
    b.set("?APV:Email", clip(x.Email.str()));
    b.set("?APV:DueTerms", clip(x.DueTerms.str()));
    b.set("?APV:DueType", clip(x.DueType.str()));
    b.set("?APV:DueDays", rt::format(x.DueDays.value(), "@n3"));
    b.set("?APV:DiscountTerms", clip(x.DiscountTerms.str()));
    b.set("?APV:DiscountType", clip(x.DiscountType.str()));
    b.set("?APV:DiscountDays", rt::format(x.DiscountDays.value(), "@n3"));
    b.set("?APV:DiscountRate", percent(x.DiscountRate.value()));
    b.set("?APV:CustomerAccount", clip(x.CustomerAccount.str()));
    b.set("?APV:DefaultAccount", clip(x.DefaultAccount.str()));
    static const char* forms[4] = {"Don't Print 1099", "Print 1099-MISC", "Print 1099-INT", "Print 1099-NEC"};
    // The code picks its text from the table, and the test keeps a value of 4 or more from reading
    // past the end; such a value prints blank. The two invoice settings below are guarded in the
    // same way.
    b.set("?Print1099", x.Print1099 < 4 ? forms[x.Print1099] : "");
    setCheck(b, "?APV:DBA", x.DBA);
    b.set("?APV:DBAName", clip(x.DBAName.str()));
    static const char* preferred[3] = {"No Preference", "Trade Invoice", "Subcontract Invoice"};
    static const char* payType[4] = {"No Preference", "Open", "Paid by Handwritten Check", "Paid by Credit Card"};
    // The table has three texts here and four for the pay type, hence the different limits. A new
    // code needs both a new text and a higher limit.
    b.set("?PreferredInvoiceType", x.DefaultInvoiceType < 3 ? preferred[x.DefaultInvoiceType] : "");
    b.set("?DefaultInvoicePayType", x.DefaultPayType < 4 ? payType[x.DefaultPayType] : "");
    b.set("?APV:RetentionRate", percent(x.RetentionRate.value()));
    // The rate is a floating number in the record, so it is turned into a decimal of three places
    // first: 8.25 prints as 8.250%. Zero prints nothing.
    b.set("?APV:DefaultTax", x.DefaultTax == 0 ? "" : rt::format(rt::Decimal::fromDouble(x.DefaultTax, 3), "@n10.3") + "%");
    b.set("?APV:Category", clip(x.Category.str()));
    b.set("?APV:SPAccount", clip(x.SPAccount.str()));
    b.set("?APV:FederalID", clip(x.FederalID.str()));
    b.set("?APV:CreditLimit", money(x.CreditLimit.value()));
    b.set("?APV:APAccount", clip(x.APAccount.str()));
    b.set("?APV:DefaultCreditCard", clip(x.DefaultCreditCard.str()));
    const std::string type = rt::upper(clip(x.Type.str()));
    // Any type other than S or V leaves the field blank instead of showing the raw letter.
    b.set("?VendorType", type == "S" ? "Subcontractor" : type == "V" ? "Vendor" : "");
    setCheck(b, "?APV:HoldPayment", x.HoldPayment);
    setCheck(b, "?APV:PrintLienWaiver", x.PrintLienWaiver);
    setCheck(b, "?APV:MailingList", x.MailingList);
    setCheck(b, "?APV:CoPayeeRequired", x.CoPayeeRequired);
    setCheck(b, "?APV:Active", x.Active);
    setCheck(b, "?APV:SeparateChecks", x.SeparateChecks);
    setCheck(b, "?APV:LineItemCheckStub", x.LineItemCheckStub);
    setCheck(b, "?APV:WarnInvoice", x.WarnInvoice);
    setCheck(b, "?APV:WarnAdvance", x.WarnAdvance);
    // Gathers the fields that the vendor record keeps under four sets of names, so that one loop
    // can fill all the coverages.
    struct Cov {
      uint8_t file;
      std::string carrier, policy;
      rt::Date expire;
      rt::Decimal coverage, surcharge;
    };
    // Must follow the order of kCoverageKeys: the loop pairs the two by index, and a swapped row
    // would print one coverage under the name of another.
    const Cov cov[4] = {
        {x.WCompFile, x.WCompCarrier.str(), x.WCompPolicy.str(), x.WCompExpire, x.WCompCoverage.value(), x.WCompSurcharge.value()},
        {x.LiabFile, x.LiabCarrier.str(), x.LiabPolicy.str(), x.LiabExpire, x.LiabCoverage.value(), x.LiabSurcharge.value()},
        {x.ExLiabFile, x.ExLiabCarrier.str(), x.ExLiabPolicy.str(), x.ExLiabExpire, x.ExLiabCoverage.value(), x.ExLiabSurcharge.value()},
        {x.AutoFile, x.AutoCarrier.str(), x.AutoPolicy.str(), x.AutoExpire, x.AutoCoverage.value(), x.AutoSurcharge.value()}};
    for (int c = 0; c < 4; ++c) {
      const std::string k = kCoverageKeys[c];
      setCheck(b, "?APV:" + k + "File", cov[c].file);
      b.set("?" + k + ":Carrier", clip(cov[c].carrier));
      b.set("?" + k + ":Policy", clip(cov[c].policy));
      const std::string expires = dateText(cov[c].expire), coverage = clip(money(cov[c].coverage)),
                        surcharge = clip(percent(cov[c].surcharge));
      // The label is added only to a value that exists, so an empty field does not print a lone
      // "Expires", "Coverage" or "Surcharge".
      b.set("?" + k + ":Expire", expires.empty() ? "" : "Expires " + expires);
      b.set("?" + k + ":Coverage", coverage.empty() ? "" : "Coverage " + coverage);
      b.set("?" + k + ":Surcharge", surcharge.empty() ? "" : "Surcharge " + surcharge);
    }
    // the ten most recent years of the vendor's 1099 history
    const std::vector<vl::PaidYear> years = vl::paidByYear(x.VendorID);
    // Runs over all ten rows even when there are fewer years, which blanks the rest. A record with
    // year zero shows its amount without a year.
    for (int i = 0; i < 10; ++i) {
      const bool has = i < int(years.size());
      b.set("?Year" + std::to_string(i + 1), has && years[i].year ? std::to_string(years[i].year) : "");
      b.set("?Amount" + std::to_string(i + 1), has ? money(years[i].amount) : "");
    }
    // Printed only once every control is set; the bands below follow it on the page in the order
    // of these calls.
    report_->print("vendor");

    {
      const std::vector<ExpireRecord> expirations = vendorExpirations(x.VendorID);
      // The heading waits until the records have been read, because only then is it known whether
      // there is anything to put under it.
      if (!expirations.empty()) report_->print("expireHead");
      for (const ExpireRecord& e : expirations) {
        // One band printed again for each record, so a single row is laid out however many
        // expirations there are.
        auto& eb = report_->band("expire");
        eb.set("?EXP:Document", clip(e.Document.str()));
        eb.set("?EXP:ExpireDate", dateText(e.ExpireDate));
        eb.set("?EXP:Carrier", clip(e.Carrier.str()));
        eb.set("?EXP:PolicyNumber", clip(e.PolicyNumber.str()));
        eb.set("?EXP:Surcharge", percent(e.Surcharge.value()));
        eb.set("?EXP:EffectiveDate", dateText(e.EffectiveDate));
        eb.set("?EXP:Coverage", money(e.Coverage.value()));
        setCheck(eb, "?EXP:Certificate", e.Certificate);
        setCheck(eb, "?EXP:AdditionalInsured", e.AdditionalInsured);
        setCheck(eb, "?EXP:WaiverOfSubrogation", e.WaiverOfSubrogation);
        report_->print("expire");
      }
      if (!expirations.empty()) report_->print("expireFoot");
    }

    // For this list the format's SelectedInvoices is the switch for the user-defined fields. When
    // it is on the band prints for every vendor, even if all fifteen are empty.
    if (f.SelectedInvoices) {
      auto& u = report_->band("userDefined");
      // Pointers into the vendor record, so the numbered fields can be reached by index without
      // being copied.
      const rt::String<40>* ud[15] = {&x.UD1, &x.UD2, &x.UD3, &x.UD4, &x.UD5, &x.UD6, &x.UD7, &x.UD8,
                                      &x.UD9, &x.UD10, &x.UD11, &x.UD12, &x.UD13, &x.UD14, &x.UD15};
      for (int i = 0; i < 15; ++i) {
        const std::string caption = i < int(captions_.size()) ? clip(captions_[i]) : "";
        // The colon is added before the cut to 20: a caption of 19 characters still shows it, a
        // longer one does not. A blank caption gets no colon, but its value is printed all the
        // same.
        u.set("?U" + std::to_string(i + 1), caption.empty() ? "" : (caption + ":").substr(0, 20));
        u.set("?APV:UD" + std::to_string(i + 1), clip(ud[i]->str()).substr(0, 20));
      }
      report_->print("userDefined");
    }

    {
      const std::vector<NotesRecord> notes = vendorNotes(x.VendorID);
      if (!notes.empty()) report_->print("noteHead");
      for (const NotesRecord& n : notes) {
        auto& nb = report_->band("note");
        nb.set("?NOTE:Date", dateText(n.Date));
        nb.set("?NOTE:Heading", clip(n.Heading.str()));
        nb.set("?NOTE:Note", clip(n.Note.str()));  // whole, on its own lines
        report_->print("note");
      }
      if (!notes.empty()) report_->print("noteFoot");
    }

    {
      // Same pattern as the expirations and the notes: heading, one row for each address, closing
      // line, or nothing at all.
      const std::vector<ARShipToRecord> remits = vendorRemitTos(x.VendorID);
      if (!remits.empty()) report_->print("remitHead");
      for (const ARShipToRecord& r : remits) {
        auto& rb = report_->band("remit");
        rb.set("?ARS:Name", clip(r.Name.str()));
        rb.set("?ARS:Address1", clip(r.Address1.str()));
        rb.set("?ARS:Address2", clip(r.Address2.str()));
        rb.set("?ARS:City", clip(r.City.str()));
        rb.set("?ARS:State", clip(r.State.str()));
        rb.set("?ARS:Zip", clip(r.Zip.str()));
        report_->print("remit");
      }
      if (!remits.empty()) report_->print("remitFoot");
    }
  }

  // Set by Produce() from the format and read back through Landscape().
  bool landscape_ = false;
  // Filled once in each run, before the first vendor prints; printVendor() treats an index beyond
  // its end as a blank caption.
  std::vector<std::string> captions_;
};

}  // namespace

// The report object lives for this one call, so neither the captions nor the orientation carry
// over to the next print.
void PrintAPVDetail() {
  DetailList r;
  RunReport(r);
}

}  // namespace twkap
