// The 1099 form reports: the 1099-NEC, both 1099-MISC layouts and the 1099-INT on pre-printed forms
// or blank paper, the 1096 transmittal, and the form-set driver that prints them in turn.
#include "twkap/form1099/windows/form1099_windows.h"

#include <algorithm>
#include <memory>

#include "report/report.h"
#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/form1099/filing_file.h"
#include "twkap/form1099/form1099_rules.h"
#include "twkap/form1099/page_file.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/frame/report_strings.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "twkap/windows/exports.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/services.h"
#include "twkap/form1099/windows/form1099_window_parts.h"
#include "twkap/shared/company_settings.h"

namespace twkap {
namespace {

using form1099::Form;
using form1099::MOD;
using form1099::kHeights;
using form1099::taggedIds;

// ---- the 1099-NEC form ---------------------------------------------------------------------------

// Builds a band of the report from its page file.
void addBand(report::Layout& l, const form1099::PageBand& b, int extraHeight = 0) {
  // The extra height lengthens the band below its last item, because the items keep the positions
  // the page file gives them. A negative value shortens the band, so whatever prints next moves
  // up.
  auto& band = l.addDetail(b.name, b.height + extraHeight);
  const report::Font body{"Arial", 9};
  for (const auto& i : b.items) {
    switch (i.kind) {
      // Lines have no name of their own in the page file, so the count of controls already in the
      // band serves as one: a line added after two controls becomes "?2". The names stay distinct
      // because the count grows with each control added.
      case form1099::PageItem::Line: band.add(report::lineControl("?" + std::to_string(band.controls.size()), i.x, i.y, i.width, i.height)); break;
      case form1099::PageItem::Text: band.add(report::textControl("?" + i.name, i.caption, i.x, i.y, i.width, i.height, {"Arial", 7})); break;
      case form1099::PageItem::Field: {
        // The page file stores a picture without its "@", so a numeric one starts with "n".
        // Amounts are right-aligned to line up their decimals, and text fields stay on the left.
        const bool amount = !i.picture.empty() && i.picture[0] == 'n';
        auto& c = band.add(report::fieldControl("?" + i.name, "@" + i.picture, i.x, i.y, i.width, i.height, body,
                                                amount ? report::Align::Right : report::Align::Left));
        // the instructions to the recipient: paragraphs wrapped in their column, down to the band's end
        if (i.name.rfind("LOC:Instructions", 0) == 0) {
          // The prefix test catches both instruction columns. The height runs from the item's top
          // to 100 units above the band's end: in a band 5000 high, an item at y 400 becomes 4500
          // high. Text longer than that has no room, so a longer wording needs a taller band in
          // the page file.
          c.font = {"Arial", 7};
          c.height = b.height - i.y - 100;
          c.wrap = report::Wrap::InBox;
        }
        break;
      }
    }
  }
}

// Turns a print height word into a number of blank "Space" bands: its place in kHeights plus the
// base. With base 3, "Highest" gives 3, "Normal" gives 5 and "Lowest" gives 7. An empty or unknown
// word gives 0, without the base, so the form then starts at the very top.
int spacers(const std::string& height, int base) {
  for (size_t i = 0; i < kHeights.size(); ++i)
    if (rt::clip(height) == kHeights[i]) return base + int(i);
  return 0;
}

// Sets a band's control when the band has it (the layouts differ in the boxes they print).
void setIf(report::Band& b, const std::string& name, const std::string& value) {
  // The search comes before the set so that a name absent from this layout is passed over quietly.
  // PrintRecord relies on this to send one list of values to every form type's band.
  for (auto& c : b.controls)
    if (c.name == name) {
      b.set(name, value);
      return;
    }
}

// What differs between the paper forms.
struct FormKind {
  // The form type picks the shared counters, the option fields and the instruction texts, while
  // the page name picks the layout. Two kinds may share a form type, as the two 1099-MISC layouts
  // do, and they then add to the same count and totals.
  Form form;
  const char* procedure;
  const char* page;
  const char* title;   // the form's name in the load messages: "1099-NEC", "1099-Misc", "1099-Int"
  int lastYear = 0;    // a layout of the years up to this one places their boxes (0: every year's own)
};

// One form type's forms for the tagged vendors (or an alignment sample), on pre-printed forms at two
// a page or on blank paper with Copy B and Copy 2 side by side.
class FormReport : public StandardReportHost {
 public:
  explicit FormReport(FormKind kind) : kind_(kind) {}
  std::string ProcedureName() const override { return kind_.procedure; }
  std::string PrimaryFileName() const override { return "APVendor"; }
  bool OffersExport() const override { return false; }
  // Both counts come from the queue, so they are right once OpenView has filled it and read 0
  // before that.
  long RecordsToProcess() override { return long(queue_.size()); }
  long PrimaryRecordCount() override { return long(queue_.size()); }
  // Reads the saved options and the run's year, then builds the queue of vendors. The options come
  // from the file and not from the window, so a caller must save what the user typed before it
  // runs the report.
  bool OpenView() override {
    APLimitsRecord o;
    form1099::fetchOptions(o);
    opt_ = o;
    year_ = MOD().Year;
    // A sample run queues two entries with vendor id 0, which fills both places of a two-up sheet
    // so the user can check the alignment of the upper and the lower form.
    if (MOD().AlignmentPrint) queue_ = {{0, ""}, {0, ""}};
    else queue_ = form1099::formQueue(kind_.form, year_, taggedIds(), rt::clip(opt_.InvoicePrintOrder.str()));
    return true;
  }
  // The index moves on before the record is printed, so PrintRecord finds the current vendor at
  // at_ - 1. After the last vendor the index equals the queue's size and the run ends.
  ReadResult NextRecord(long&) override { return at_ < queue_.size() ? (++at_, ReadResult::Record) : ReadResult::End; }
  // Builds the four bands from the page file, tells the user what paper to load and sets the count
  // to zero. The layout is chosen here once, and PrintRecord afterwards changes the values and
  // positions in the bands for each vendor.
  void OpenReport() override {
    const auto& page = form1099::pageFile(kind_.page);
    report::Layout l;
    l.title = kind_.procedure;
    // With no margins the page file's coordinates alone decide where things print, which
    // pre-printed boxes depend on.
    l.paper.top = l.paper.left = l.paper.right = l.paper.bottom = 0;
    // These option fields hold the "Space between forms" entries of the options window, one for
    // each form type, whatever their names suggest. A new form type needs its own field here and
    // in the window's formRow call.
    const int spacing = kind_.form == Form::Nec    ? int(opt_.FPFrom.value().toLongLong())
                        : kind_.form == Form::Int ? int(opt_.RefTo.value().toLongLong())
                                                  : int(opt_.BarColor);
    // One step of the spacing option is worth 20 units, so an entry of 5 adds 100 and an entry of
    // -5 takes 100 away. The pre-printed band alone gets it, so forms on blank paper keep the page
    // file's spacing. The page file must hold all four bands under these names, since each lookup
    // is used directly.
    addBand(l, *page.band("DetailBand"), spacing * 20);
    addBand(l, *page.band("Space"));
    addBand(l, *page.band("PreformattedDetail"));
    addBand(l, *page.band("Instructions"));
    report_ = std::make_unique<report::Report>(std::move(l));
    // Read once here, so that the paper message and every later record agree on the kind of paper.
    blank_ = opt_.Overpayments != 0;
    const int n = int(queue_.size());
    // The message counts queued vendors, and a sample or an empty queue skips it, since there is
    // no real paper to load for either.
    if (!MOD().AlignmentPrint && n > 0) {
      const std::string who = std::to_string(n) + (n == 1 ? " vendor" : " vendors");
      const bool interest = kind_.form == Form::Int;   // the 1099-INT prints one self-mailer Copy B a vendor
      if (blank_) {
        ui::message("The program will now print " + std::string(interest ? "" : "4-up ") + kind_.title +
                        (interest ? " Copy B" : "") + " forms for " + who + ".|Please load the printer with blank paper for this operation" +
                        blankPaperLayout(),
                    "Load Blank Paper", ui::Icon::Information);
      } else {
        const int pages = form1099::preprintedPages(n);
        ui::message("The program will now print " + std::string(kind_.title) + " forms for " + who + ".|At two " +
                        (interest ? "forms" : "vendors") + " per page, this will require " + std::to_string(pages) +
                        (pages == 1 ? " form." : " forms."),
                    "Load " + std::string(kind_.title) + " Forms", ui::Icon::Information);
      }
    }
    // PrintRecord takes the place on the sheet from this count, odd for the upper form and even
    // for the lower, so each run must start from zero. The totals are not touched here:
    // PRINT1099LASERVER clears them before a set of forms.
    count() = 0;
  }
  // what a sheet of blank paper holds, said beside the form's "4-up" (two vendors' Copy B and
  // Copy 2), so the count of copies on the page is no surprise
  std::string blankPaperLayout() const {
    if (kind_.form == Form::Int) return "";   // its message says "Copy B" already: no "4-up" to explain
    if (opt_.SelectedRef == 1)
      return "|Each vendor gets a page: Copy B and Copy 2 side by side, then the instructions for the recipient";
    return "|Each vendor gets half a page: Copy B and Copy 2 side by side, two vendors a page";
  }
  // Fetches one vendor's form, fills the band for the chosen paper in both copies, prints it with
  // the spacing or instructions that belong to it, and adds the amounts to the shared totals that
  // the 1096 reads later.
  void PrintRecord() override {
    // a layout of earlier years places the boxes of its own years, whatever year its alignment
    // sample is printed for; the form names the run's year
    const int boxesOf = kind_.lastYear ? std::min(year_, kind_.lastYear) : year_;
    auto f = form1099::printedForm(kind_.form, queue_[at_ - 1].vendorId, boxesOf, opt_);
    // A vendor without a form leaves before the count goes up, so the next vendor takes the free
    // place and the upper and lower halves stay in step.
    if (!f) return;
    // The box lookup may have used an earlier year, so the year is set again here, before the year
    // line and the box 3 caption are filled from it.
    f->year = year_;
    ++count();
    const std::string band = blank_ ? "PreformattedDetail" : "DetailBand";
    auto& b = report_->band(band);
    // The second pass fills the controls whose names end in ":2", such as "?APH:Box3:2", where the
    // band has them. The passes differ in one value: the first copy cuts the second recipient line
    // to 50 characters, the other takes it whole.
    for (const std::string copy : {"", ":2"}) {
      const auto set = [&](const std::string& name, const std::string& value) { setIf(b, "?" + name + copy, value); };
      set("APH:Year", std::to_string(f->year));
      set("APV:CustomerAccount", f->account);
      set("SYS:CompanyName", f->payerName);
      set("PayerOne", f->payerOne);
      set("PayerTwo", f->payerTwo);
      set("PayerThree", f->payerThree);
      set("SYS:Phone", f->payerPhone);
      set("SYS:FedTaxID", f->payerTin);
      set("APV:FederalID", f->recipientTin);
      set("APV:VendorName", f->name);
      set("VendorDBA", f->dba);
      set("APV:Address", f->address1);
      set("APV:Address2", f->address2);
      set("RecipientOne", f->recipientOne);
      set("RecipientTwo", copy.empty() ? rt::cutChars(f->recipientTwo, 50) : f->recipientTwo);
      set("RecipientThree", f->cityLine);
      // The box array is indexed by the printed box number, so box 4 is box[4] and index 0 is not
      // used here. The direct sales mark goes to a control of its own, "LOC:Box7", apart from the
      // amount in "APH:Box7".
      for (int box = 1; box <= 14; ++box) set("APH:Box" + std::to_string(box), f->boxes.box[size_t(box)].toString());
      set("LOC:Box7", f->boxes.directSales ? "X" : "");
      set("APH:Box16a", f->box16a.toString());
      set("APH:Box16b", f->box16b.toString());
      set("APH:Box17a", f->box17a);
      set("APH:Box17b", f->box17b);
      set("APH:Box18a", f->box18a.toString());
      set("APH:Box18b", f->box18b.toString());
      set("StateLine", f->stateLine);
      set("State", f->state);
      set("StateId", f->stateId);
      set("APH:Box7String", f->boxes.foreignCountry);
      // the 1099-NEC's box 3 carries excess golden parachute payments from 2025
      if (kind_.form == Form::Nec) setIf(b, "?Box3Caption" + copy, f->year >= 2025 ? "3 Golden parachute" : "3");
    }
    // Blank paper prints the band that holds both copies and needs no Space bands. Pre-printed
    // paper goes through the other branch, which steers each form onto its half of the sheet.
    if (blank_) {
      report_->print(band);
      // the 1099-INT is a self-mailer: its instructions always follow, one vendor a page
      if (opt_.SelectedRef == 1 || kind_.form == Form::Int) {
        // The band is shared by all vendors of the run, and both of its texts are set before it
        // prints. They follow the form type and layout, not the vendor.
        auto& ins = report_->band("Instructions");
        // the earlier 1099-MISC's boxes are explained as its own years' form explains them
        const bool earlierMisc = kind_.form == Form::Misc && kind_.lastYear;
        ins.set("?LOC:Instructions1", kind_.form == Form::Nec ? kNecInstructions1
                                      : kind_.form == Form::Int ? kIntInstructions1
                                      : earlierMisc             ? kEarlierMiscInstructions1
                                                                : kMiscInstructions1);
        ins.set("?LOC:Instructions2", kind_.form == Form::Nec ? kNecInstructions2
                                      : kind_.form == Form::Int ? kIntInstructions2
                                      : earlierMisc             ? kEarlierMiscInstructions2
                                                                : kMiscInstructions2);
        report_->print("Instructions");
      }
      // The break keeps the next vendor's 1099-INT off this self-mailer's sheet. The other two
      // types ask for no break here and follow on down the paper.
      if (kind_.form == Form::Int) report_->pageBreak();
    } else {
      // the name and street close up when the line below them is empty
      const auto& page = *form1099::pageFile(kind_.page).band("DetailBand");
      // With no DBA the name moves to the DBA's line, and with no second address line the street
      // moves to that line. The positions are read from the page file and not from the controls,
      // because a control may still stand where the previous vendor moved it.
      b.control("?APV:VendorName").y = page.item(f->dba.empty() ? "VendorDBA" : "APV:VendorName")->y;
      b.control("?APV:Address").y = page.item(f->address2.empty() ? "APV:Address2" : "APV:Address")->y;
      // The count has already gone up for this vendor, so vendors 1, 3 and 5 print at the top of a
      // sheet and 2, 4 and 6 at the bottom.
      const bool first = count() % 2 == 1;
      // Each form type keeps its print height in its own option field, the same ones the options
      // window offers beside the form's tick box.
      const std::string height = kind_.form == Form::Nec ? opt_.LabelFormat.str() : kind_.form == Form::Int ? opt_.JobTo.str() : opt_.JobFrom.str();
      // At "Normal" a sheet holds 5 Space bands, the upper form, 8 more, then 2 and the lower
      // form. The height word changes the blank bands above the upper form alone, and the lower
      // form moves along with it because the gap of 10 between them is fixed.
      for (int i = 0, n = first ? spacers(height, 3) : 2; i < n; ++i) report_->print("Space");
      report_->print(band);
      if (first) {
        for (int i = 0; i < 8; ++i) report_->print("Space");
      } else {
        // The sheet ends after its lower form. With an odd number of vendors the last sheet
        // carries just an upper form, and EndReport closes it.
        report_->pageBreak();
      }
    }
    // The amounts are added once for each vendor, however many copies the band shows. A sample
    // adds to them too, but PRINT1099LASERVER zeroes totals and counts before a real set, so
    // nothing of it reaches the 1096.
    total() += f->total;
    // Box 4 carries the tax withheld on all three form types, so one line serves them all.
    withheld() += f->boxes.box[4];
    (kind_.form == Form::Nec ? MOD().NecPrinted : kind_.form == Form::Int ? MOD().IntPrinted : MOD().MiscPrinted) = "X";
  }
  void EndReport() override {
    // The pointer is empty when the run ended before OpenReport, and then there is nothing to
    // close.
    if (report_) report_->end();
  }
  std::vector<std::string> Pages() override { return report_ ? report_->pages() : std::vector<std::string>{}; }
  std::string DefaultPdfName() const override { return DataFolderFile("1099.pdf"); }
  // No tagged vendor reaching the form's minimum is not a fault: the run ends without a word (the
  // empty-report message would blame limits or an empty vendor file, neither of them the cause).
  void Notify(const std::string& title, const std::string& text, const std::string& button) override {
    const auto& ds = DisplayStrings();
    const bool nothing = title == ds.NothingToPrvwTitle || title == ds.NothingToPrntTitle;
    // Other notices still pass, and so does this one for an alignment sample or once a form has
    // been counted.
    if (nothing && !MOD().AlignmentPrint && count() == 0) return;
    StandardReportHost::Notify(title, text, button);
  }

 private:
  // These three return references into the module's shared data, not copies. That is how the
  // figures outlive the report object and reach Form1096, and how both 1099-MISC layouts add to
  // one set of figures.
  int& count() { return kind_.form == Form::Nec ? MOD().NecCount : kind_.form == Form::Int ? MOD().IntCount : MOD().MiscCount; }
  rt::Decimal& total() { return kind_.form == Form::Nec ? MOD().NecTotal : kind_.form == Form::Int ? MOD().IntTotal : MOD().MiscTotal; }
  rt::Decimal& withheld() {
    return kind_.form == Form::Nec ? MOD().NecWithheld : kind_.form == Form::Int ? MOD().IntWithheld : MOD().MiscWithheld;
  }
  // Each form's instructions come in two parts, one for each column of the Instructions band, with
  // a blank line between paragraphs. The split is made by hand, so moving text from one part to
  // the other changes how full each column gets.
  static constexpr const char* kIntInstructions1 =
      "The information provided may be different for covered and noncovered securities. For a description of covered "
      "securities, see the Instructions for Form 8949. For a taxable covered security acquired at a premium, unless you "
      "notified the payer in writing that you did not want to amortize the premium, the payer must generally report "
      "either a net amount of interest in box 1 or 8, or the gross interest and the amortized premium in box 11.\n\n"
      "Recipient's identification number. For your protection, this form may show only the last four digits of your "
      "identification number. However, the payer has reported your complete number to the IRS.\n\nBox 1. Shows "
      "taxable interest paid to you during the calendar year by the payer. This does not include interest shown in box "
      "3.\n\nBox 2. Shows interest or principal forfeited because of early withdrawal of time savings. You may deduct "
      "this amount to figure your adjusted gross income on your income tax return.\n\nBox 3. Shows interest on U.S. "
      "Savings Bonds, Treasury bills, Treasury bonds, and Treasury notes. This interest is exempt from state and local "
      "income taxes.\n\nBox 4. Shows backup withholding. Include this amount on your income tax return as tax "
      "withheld.\n\nBox 5. Any amount shown is your share of investment expenses of a single-class REMIC.";
  static constexpr const char* kIntInstructions2 =
      "Box 6. Shows foreign tax paid. You may be able to claim this tax as a deduction or a credit on your income tax "
      "return.\n\nBox 7. Shows the country or U.S. possession to which the foreign tax was paid.\n\nBox 8. Shows "
      "tax-exempt interest paid to you during the calendar year by the payer. Report this amount on your income tax "
      "return as tax-exempt interest.\n\nBox 9. Shows tax-exempt interest subject to the alternative minimum tax. This "
      "amount is included in box 8.\n\nBox 10. For a covered security, shows the market discount that accrued on the "
      "debt instrument during the year while held by you, when you notified the payer in writing to include it in "
      "income.\n\nBox 11. For a taxable covered security, shows the amount of premium amortization allocable to the "
      "interest payment(s), unless you notified the payer in writing that you did not want to amortize bond "
      "premium.\n\nBox 12. Shows the CUSIP number(s) of the tax-exempt bond(s) on which tax-exempt interest was paid "
      "to you during the year. When blank, no CUSIP number was issued for the bond(s).\n\nBox 13. Shows the state of "
      "the payer's state tax identification number.\n\nState tax withheld reporting boxes. Boxes 13 to 15 are "
      "provided for the payer's use in reporting state information and any state income tax withheld.\n\nFuture "
      "developments. For the latest information about developments related to Form 1099-INT and its instructions, go "
      "to www.irs.gov/Form1099INT.";
  static constexpr const char* kNecInstructions1 =
      "Recipient's taxpayer identification number (TIN). For your protection, this form may show only the last four "
      "digits of your TIN (social security number (SSN), individual taxpayer identification number (ITIN), adoption "
      "taxpayer identification number (ATIN), or employer identification number (EIN)). However, the payer has "
      "reported your complete TIN to the IRS.\n\nAccount number. May show an account or other unique number the payer "
      "assigned to distinguish your account.\n\nBox 1. Shows nonemployee compensation. If you are in a trade or "
      "business, report this amount on Schedule C or F (Form 1040). Otherwise see the instructions for Form 1040.";
  static constexpr const char* kNecInstructions2 =
      "Box 4. Shows backup withholding. A payer must backup withhold on certain payments if you did not give your TIN "
      "to the payer. See Form W-9. Include this amount on your income tax return as tax withheld.\n\nBoxes 5-7. Show "
      "state income tax withheld and the state where it was withheld.\n\nFuture developments. For the latest "
      "information about developments related to Form 1099-NEC and its instructions, go to www.irs.gov/Form1099NEC.";
  // The earlier layout needs texts of its own because its box numbers mean other things. Box 7
  // here is nonemployee compensation, while in the later texts it is a check mark for consumer
  // products, which this layout has in box 9.
  static constexpr const char* kEarlierMiscInstructions1 =
      "Recipient's taxpayer identification number (TIN). For your protection, this form may show only the last four "
      "digits of your TIN. However, the payer has reported your complete TIN to the IRS.\n\nAccount number. May show an "
      "account or other unique number the payer assigned to distinguish your account.\n\nAmounts shown may be subject "
      "to self-employment (SE) tax. If your net income from self-employment is $400 or more, you must file a return "
      "and figure your SE tax on Schedule SE (Form 1040).\n\nBoxes 1 and 2. Report rents from real estate and royalties "
      "from oil, gas, or mineral properties, copyrights, and patents on Schedule E (Form 1040).\n\nBox 3. Generally, "
      "report this amount on the \"Other income\" line of your return and identify the payment.\n\nBox 4. Shows backup "
      "withholding or withholding on Indian gaming profits. Include this amount on your income tax return as tax "
      "withheld.\n\nBox 5. An amount in this box means the fishing boat operator considers you self-employed. Report "
      "this amount on Schedule C (Form 1040).\n\nBox 6. For individuals, report on Schedule C (Form 1040).";
  static constexpr const char* kEarlierMiscInstructions2 =
      "Box 7. Shows nonemployee compensation. If you are not an employee of the payer, report this amount on Schedule "
      "C or F (Form 1040) and complete Schedule SE (Form 1040).\n\nBox 8. Shows substitute payments in lieu of "
      "dividends or tax-exempt interest received by your broker on your behalf as a result of a loan of your "
      "securities.\n\nBox 9. If checked, $5,000 or more of sales of consumer products was paid to you on a buy-sell, "
      "deposit-commission, or other basis.\n\nBox 10. Report this amount on Schedule F (Form 1040).\n\nBox 13. Shows "
      "your total compensation of excess golden parachute payments subject to a 20% excise tax.\n\nBox 14. Shows gross "
      "proceeds paid to an attorney in connection with legal services. Report only the taxable part as income on your "
      "return.\n\nBox 15a. May show current year deferrals as a nonemployee under a nonqualified deferred compensation "
      "(NQDC) plan that is subject to the requirements of section 409A.\n\nBox 15b. Shows income as a nonemployee under "
      "an NQDC plan that does not meet the requirements of section 409A. This amount is also included in box 7.\n\n"
      "Boxes 16-18. Show state or local income tax withheld from the payments.";
  static constexpr const char* kMiscInstructions1 =
      "Recipient's taxpayer identification number (TIN). For your protection, this form may show only the last four "
      "digits of your social security number (SSN), individual taxpayer identification number (ITIN), adoption "
      "taxpayer identification number (ATIN), or employer identification number (EIN). However, the payer has reported "
      "your complete TIN to the IRS.\n\nAccount number. May show an account or other unique number the payer assigned "
      "to distinguish your account.\n\nAmounts shown may be subject to self-employment (SE) tax. Individuals should "
      "see the Instructions for Schedule SE (Form 1040).\n\nBoxes 1 and 2. Report rents from real estate and royalties "
      "from oil, gas, or mineral properties, copyrights, and patents on Schedule E (Form 1040).\n\nBox 3. Generally, "
      "report this amount on the \"Other income\" line of Schedule 1 (Form 1040) and identify the payment.";
  static constexpr const char* kMiscInstructions2 =
      "Box 4. Shows backup withholding or withholding on Indian gaming profits. Include this amount on your income tax "
      "return as tax withheld.\n\nBox 5. An amount in this box means the fishing boat operator considers you "
      "self-employed. Report this amount on Schedule C (Form 1040).\n\nBox 6. For individuals, report on Schedule C "
      "(Form 1040).\n\nBox 7. If checked, consumer products totaling $5,000 or more were sold to you for resale.\n\n"
      "Box 8. Shows substitute payments in lieu of dividends or tax-exempt interest received by your broker on your "
      "behalf as a result of a loan of your securities.\n\nBox 9. Report this amount on Schedule F (Form 1040).\n\n"
      "Box 10. Shows gross proceeds paid to an attorney in connection with legal services.\n\nBox 11. Shows the cash "
      "you received for the sale of fish if you are in the trade or business of catching fish.\n\nBox 12. May show "
      "current year deferrals as a nonemployee under a nonqualified deferred compensation (NQDC) plan that is subject "
      "to the requirements of section 409A.\n\nBox 13. Shows your total compensation of excess golden parachute "
      "payments subject to a 20% excise tax.\n\nBox 14. Shows income as a nonemployee under an NQDC plan that does not "
      "meet the requirements of section 409A.\n\nBoxes 15-17. Show state or local income tax withheld from the "
      "payments.\n\nFuture developments. For the latest information about developments related to Form 1099-MISC and "
      "its instructions, go to www.irs.gov/Form1099MISC.";
  // The kind is fixed when the report is made. The options, the year and the queue are filled by
  // OpenView, and blank_ and the report itself by OpenReport, so the methods depend on being
  // called in that order.
  FormKind kind_;
  APLimitsRecord opt_;
  int year_ = 0;
  bool blank_ = false;
  std::vector<form1099::Queued> queue_;
  // The number of records handed out so far, which makes the current one at_ - 1.
  size_t at_ = 0;
  std::unique_ptr<report::Report> report_;
};

// ---- the 1096 ---------------------------------------------------------------------------------------

// One Form 1096 for each type in MOD:Form1096Set, with the run's counts and totals.
class Form1096 : public StandardReportHost {
 public:
  std::string ProcedureName() const override { return "Print1096"; }
  std::string PrimaryFileName() const override { return "APVendor"; }
  bool OffersExport() const override { return false; }
  long RecordsToProcess() override { return long(letters_.size()); }
  long PrimaryRecordCount() override { return long(letters_.size()); }
  bool OpenView() override {
    form1099::fetchOptions(opt_);
    for (char c : std::string("NMI"))
      if (MOD().Form1096Set.find(c) != std::string::npos) letters_ += c;
    return true;
  }
  ReadResult NextRecord(long&) override { return at_ < letters_.size() ? (++at_, ReadResult::Record) : ReadResult::End; }
  void OpenReport() override {
    const auto& page = form1099::pageFile("1096");
    report::Layout l;
    l.title = "Form 1096";
    l.paper.top = l.paper.left = l.paper.right = l.paper.bottom = 0;
    addBand(l, *page.band("DetailBand"));
    addBand(l, *page.band("Space"));
    // the checkbox nudge moves the type marks, in tenths of an inch
    const int nudge = int(opt_.RefFrom.value().toLongLong()) * 100;
    // The move is made on the layout before it is handed to the report, so it is applied once and
    // holds for every 1096 of the run.
    for (auto& c : l.band("DetailBand").controls)
      if (c.name == "?NecPrinted" || c.name == "?MiscPrinted" || c.name == "?IntPrinted") c.x += nudge;
    report_ = std::make_unique<report::Report>(std::move(l));
    const SystemsRecord sys = readCompanySettings();
    sys_ = sys;
  }
  void PrintRecord() override {
    const char letter = letters_[at_ - 1];
    // The break comes before each form except the first, so no empty sheet follows the last one.
    if (at_ > 1) report_->pageBreak();
    const std::string height = rt::clip(opt_.NameTo.str());
    // Here the words count from zero without a base: "Highest", and also an empty setting, prints
    // no blank band, while "Lowest" prints four.
    const int spaces = height == "Higher" ? 1 : height == "Normal" ? 2 : height == "Lower" ? 3 : height == "Lowest" ? 4 : 0;
    for (int i = 0; i < spaces; ++i) report_->print("Space");
    auto& m = MOD();
    // The count and total are put in the shared fields and stay there after the run with the last
    // form's figures. A letter that is neither N nor M is taken as the 1099-INT, which holds
    // because OpenView lets no other letter through.
    m.Count1099 = letter == 'N' ? m.NecCount : letter == 'M' ? m.MiscCount : m.IntCount;
    m.Total1099 = letter == 'N' ? m.NecTotal : letter == 'M' ? m.MiscTotal : m.IntTotal;
    const rt::Decimal withheld = letter == 'N' ? m.NecWithheld : letter == 'M' ? m.MiscWithheld : m.IntWithheld;
    auto& b = report_->band("DetailBand");
    const std::string city = rt::clip(sys_.City.str());
    b.set("?SYS:CompanyName", rt::clip(sys_.CompanyName.str()));
    b.set("?SYS:Address1", rt::clip(sys_.Address1.str()));
    b.set("?SYS:Address2", rt::clip(sys_.Address2.str()));
    // The comma belongs to the city, so without one the line starts with the state: "City, ST
    // 12345" becomes "ST 12345".
    b.set("?PayerThree", (city.empty() ? "" : city + ", ") + rt::clip(sys_.State.str()) + " " + rt::clip(sys_.Zip.str()));
    // These two option fields hold the 1096's contact name and email address, as the options
    // window labels them, despite their names.
    b.set("?APL:LienCPFilename", rt::clip(opt_.LienCPFilename.str()));
    b.set("?APL:LienUPFilename", rt::clip(opt_.LienUPFilename.str()));
    b.set("?SYS:Phone", rt::clip(sys_.Phone.str()));
    b.set("?SYS:Fax", rt::clip(sys_.Fax.str()));
    b.set("?SYS:FedTaxID", rt::clip(sys_.FedTaxID.str()));
    b.set("?Count1099", std::to_string(m.Count1099));
    b.set("?Withheld", withheld.toString());
    b.set("?Total1099", m.Total1099.toString());
    // Each 1096 covers one form type, so exactly one of the three marks gets an X. The empty
    // strings matter: the band is reused, and without them the previous form's mark would print
    // again.
    b.set("?NecPrinted", letter == 'N' ? "X" : "");
    b.set("?MiscPrinted", letter == 'M' ? "X" : "");
    b.set("?IntPrinted", letter == 'I' ? "X" : "");
    b.set("?FinalReturn", opt_.DuplicateNumber ? "X" : "");
    report_->print("DetailBand");
  }
  void EndReport() override {
    if (report_) report_->end();
  }
  std::vector<std::string> Pages() override { return report_ ? report_->pages() : std::vector<std::string>{}; }
  std::string DefaultPdfName() const override { return DataFolderFile("1096.pdf"); }

 private:
  APLimitsRecord opt_;
  SystemsRecord sys_;
  std::string letters_;
  size_t at_ = 0;
  std::unique_ptr<report::Report> report_;
};

}  // namespace

void Print1099NEC() {
  // The last year is left out and so is 0, which means the boxes are placed by the run's own year.
  FormReport r({Form::Nec, "Print1099NEC", "1099nec", "1099-NEC"});
  RunReport(r);
  GlobalResponse = ui::RequestCompleted;
}

void Print1099Misc2020() {
  FormReport r({Form::Misc, "Print1099Misc2020", "1099misc2020", "1099-Misc"});
  RunReport(r);
  GlobalResponse = ui::RequestCompleted;
}

void Print1099MiscLaser() {
  // The 2019 caps the year used for the boxes, so this layout keeps its own numbering even when
  // the alignment button prints a sample for a later year.
  FormReport r({Form::Misc, "Print1099MiscLaser", "1099misc", "1099-Misc", 2019});
  RunReport(r);
  GlobalResponse = ui::RequestCompleted;
}

void Print1099IntLaser() {
  FormReport r({Form::Int, "Print1099IntLaser", "1099int", "1099-Int"});
  RunReport(r);
  GlobalResponse = ui::RequestCompleted;
}

void Print1096() {
  // Prints whatever MOD().Form1096Set names with the figures the form reports left behind, so both
  // must be in place before the call.
  Form1096 r;
  RunReport(r);
  GlobalResponse = ui::RequestCompleted;
}

// Clears the run's figures, prints the ticked form types one after another, and then offers a 1096
// for each type that came to an amount. The order matters, because the 1096s are made from figures
// that the form reports build up as they print.
void PRINT1099LASERVER() {
  auto& m = MOD();
  // The reports add to these fields, so without the reset a second run in the same session would
  // report both runs' amounts on its 1096s.
  m.NecTotal = m.MiscTotal = m.IntTotal = rt::Decimal();
  m.NecWithheld = m.MiscWithheld = m.IntWithheld = rt::Decimal();
  m.NecCount = m.MiscCount = m.IntCount = 0;
  m.MiscPrinted.clear();
  m.IntPrinted.clear();
  APLimitsRecord o;
  // The ticks are read from the saved options, not from the open window, which is why printRun
  // saves before it calls this.
  form1099::fetchOptions(o);
  if (o.PayStatusOpen == 1) Print1099NEC();
  if (o.PayStatusReady == 1) {
    // Tax year 2020 is the first to use the later layout, and 2019 still takes the earlier one. At
    // most one of the two 1099-MISC reports runs in a set.
    if (m.Year > 2019) Print1099Misc2020();
    else Print1099MiscLaser();
  }
  if (o.PayStatusAsOf == 1) Print1099IntLaser();
  // The 1096 has its own tick, and without any form type ticked there are no figures to transmit
  // either.
  if (o.PayStatusPaid == 0 || (!o.PayStatusOpen && !o.PayStatusReady && !o.PayStatusAsOf)) return;
  // The totals decide, not the counts, so a form type whose payments come to zero gets no 1096 in
  // the set.
  const bool n = !m.NecTotal.isZero(), mi = !m.MiscTotal.isZero(), i = !m.IntTotal.isZero();
  struct Row {
    const char* set;
    const char* text;
  };
  Row row{};
  // The tests run from the widest case to the narrowest. If the test for the 1099-MISC alone came
  // first, it would also catch the pairs and the full set. The order of the letters does not
  // matter, because Form1096 sorts them itself.
  if (n && mi && i) row = {"NMI", "The program will now print three 1096 forms.|One for total Nonemployee Compensation |payments, one for total Miscellaneous payments, |one for total Interest payments.|Please load the printer with three 1096 forms."};
  else if (mi && i) row = {"MI", "The program will now print two 1096 forms.|One for total Interest payments and one for|total Miscellaneous payments.|Please load the printer with two 1096 forms."};
  else if (mi && n) row = {"MN", "The program will now print two 1096 forms.|One for total Nonemployee Compensation payments|and one for total Miscellaneous payments.|Please load the printer with two 1096 forms."};
  else if (n && i) row = {"IN", "The program will now print two 1096 forms.|One for total Nonemployee Compensation payments |and one for total Interest payments.|Please load the printer with two 1096 forms."};
  else if (n) row = {"N", "The program will now print one 1096 form for|total Nonemployee Compensation payments.|Please load the printer with one 1096 form."};
  else if (mi) row = {"M", "The program will now print one 1096 form|for total Miscellaneous payments.|Please load the printer with one 1096 form."};
  else if (i) row = {"I", "The program will now print one 1096 form|for total Interest payments.|Please load the printer with one 1096 form."};
  else return;
  ui::message(row.text, std::string(row.set).size() > 1 ? "Load 1096 Forms" : "Load 1096 Form", ui::Icon::Information);
  // Form1096 reads the set when its view opens, so it has to be stored before the call.
  m.Form1096Set = row.set;
  Print1096();
}

}  // namespace twkap
