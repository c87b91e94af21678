// "1099 Printing Options" and the windows and reports it opens: the electronic filing dialog, the
// 1099 history form, the form-set driver and the 1099-NEC form; and the on-screen previews the
// vendor form opens.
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

namespace twkap {
namespace {

using form1099::Form;
using form1099::MOD;
using vendor_ui::greenBar;
using vendor_ui::shown;

const std::vector<std::string> kHeights = {"Highest", "Higher", "Normal", "Lower", "Lowest"};

std::string money(const rt::Decimal& d, const char* pic = "@n-21.2") {
  std::string s = rt::clip(rt::Picture(pic).format(d));
  s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
  return s;
}

std::vector<uint32_t> taggedIds() {
  std::vector<uint32_t> out;
  for (size_t i = 1; i <= TagQue.records(); ++i) out.push_back(TagQue.at(i)->ID);
  return out;
}

// ---- the 1099-NEC form ---------------------------------------------------------------------------

// Builds a band of the report from its page file.
void addBand(report::Layout& l, const form1099::PageBand& b, int extraHeight = 0) {
  auto& band = l.addDetail(b.name, b.height + extraHeight);
  const report::Font body{"Arial", 9};
  for (const auto& i : b.items) {
    switch (i.kind) {
      case form1099::PageItem::Line: band.add(report::lineControl("?" + std::to_string(band.controls.size()), i.x, i.y, i.width, i.height)); break;
      case form1099::PageItem::Text: band.add(report::textControl("?" + i.name, i.caption, i.x, i.y, i.width, i.height, {"Arial", 7})); break;
      case form1099::PageItem::Field: {
        const bool amount = !i.picture.empty() && i.picture[0] == 'n';
        band.add(report::fieldControl("?" + i.name, "@" + i.picture, i.x, i.y, i.width, i.height, body,
                                      amount ? report::Align::Right : report::Align::Left));
        break;
      }
    }
  }
}

int spacers(const std::string& height, int base) {
  for (size_t i = 0; i < kHeights.size(); ++i)
    if (rt::clip(height) == kHeights[i]) return base + int(i);
  return 0;
}

// Sets a band's control when the band has it (the layouts differ in the boxes they print).
void setIf(report::Band& b, const std::string& name, const std::string& value) {
  for (auto& c : b.controls)
    if (c.name == name) {
      b.set(name, value);
      return;
    }
}

// What differs between the paper forms.
struct FormKind {
  Form form;
  const char* procedure;
  const char* page;
  const char* title;   // "1099-NEC"
};

// One form type's forms for the tagged vendors (or an alignment sample), on pre-printed forms at two
// a page or on blank paper with Copy B and Copy 2 side by side.
class FormReport : public StandardReportHost {
 public:
  explicit FormReport(FormKind kind) : kind_(kind) {}
  std::string ProcedureName() const override { return kind_.procedure; }
  std::string PrimaryFileName() const override { return "APVendor"; }
  bool OffersExport() const override { return false; }
  long RecordsToProcess() override { return long(queue_.size()); }
  long PrimaryRecordCount() override { return long(queue_.size()); }
  bool OpenView() override {
    APLimitsRecord o;
    form1099::fetchOptions(o);
    opt_ = o;
    year_ = MOD().Year;
    if (MOD().AlignmentPrint) queue_ = {{0, ""}, {0, ""}};
    else queue_ = form1099::formQueue(kind_.form, year_, taggedIds(), rt::clip(opt_.InvoicePrintOrder.str()));
    return true;
  }
  ReadResult NextRecord(long&) override { return at_ < queue_.size() ? (++at_, ReadResult::Record) : ReadResult::End; }
  void OpenReport() override {
    const auto& page = form1099::pageFile(kind_.page);
    report::Layout l;
    l.title = kind_.procedure;
    l.paper.top = l.paper.left = l.paper.right = l.paper.bottom = 0;
    const int spacing = kind_.form == Form::Nec    ? int(opt_.FPFrom.value().toLongLong())
                        : kind_.form == Form::Int ? int(opt_.RefTo.value().toLongLong())
                                                  : int(opt_.BarColor);
    addBand(l, *page.band("DetailBand"), spacing * 20);
    addBand(l, *page.band("Space"));
    addBand(l, *page.band("PreformattedDetail"));
    addBand(l, *page.band("Instructions"));
    report_ = std::make_unique<report::Report>(std::move(l));
    blank_ = opt_.Overpayments != 0;
    const int n = int(queue_.size());
    if (!MOD().AlignmentPrint && n > 0) {
      const std::string who = std::to_string(n) + (n == 1 ? " vendor" : " vendors");
      if (blank_) {
        ui::message("The program will now print 4-up " + std::string(kind_.title) + " forms for " + who +
                        ".|Please load the printer with blank paper for this operation",
                    "Load Blank Paper", ui::Icon::Information);
      } else {
        const int pages = form1099::preprintedPages(n);
        ui::message("The program will now print " + std::string(kind_.title) + " forms for " + who +
                        ".|At two vendors per page, this will require " + std::to_string(pages) + (pages == 1 ? " form." : " forms."),
                    "Load " + std::string(kind_.title) + " Forms", ui::Icon::Information);
      }
    }
    count() = 0;
  }
  void PrintRecord() override {
    const auto f = form1099::printedForm(kind_.form, queue_[at_ - 1].vendorId, year_, opt_);
    if (!f) return;
    ++count();
    const std::string band = blank_ ? "PreformattedDetail" : "DetailBand";
    auto& b = report_->band(band);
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
      for (int box = 1; box <= 14; ++box) set("APH:Box" + std::to_string(box), f->boxes.box[size_t(box)].toString());
      set("LOC:Box7", f->boxes.directSales ? "X" : "");
      set("APH:Box16a", f->box16a.toString());
      set("APH:Box16b", f->box16b.toString());
      set("APH:Box17a", f->box17a);
      set("APH:Box17b", f->box17b);
      set("APH:Box18a", f->box18a.toString());
      set("APH:Box18b", f->box18b.toString());
      set("StateLine", f->stateLine);
    }
    if (blank_) {
      report_->print(band);
      // the 1099-INT is a self-mailer: its instructions always follow, one vendor a page
      if (opt_.SelectedRef == 1 || kind_.form == Form::Int) {
        auto& ins = report_->band("Instructions");
        ins.set("?LOC:Instructions1", kind_.form == Form::Nec ? kNecInstructions1 : kind_.form == Form::Int ? kIntInstructions1 : kMiscInstructions1);
        ins.set("?LOC:Instructions2", kind_.form == Form::Nec ? kNecInstructions2 : kind_.form == Form::Int ? kIntInstructions2 : kMiscInstructions2);
        report_->print("Instructions");
      }
      if (kind_.form == Form::Int) report_->pageBreak();
    } else {
      // the name and street close up when the line below them is empty
      const auto& page = *form1099::pageFile(kind_.page).band("DetailBand");
      b.control("?APV:VendorName").y = page.item(f->dba.empty() ? "VendorDBA" : "APV:VendorName")->y;
      b.control("?APV:Address").y = page.item(f->address2.empty() ? "APV:Address2" : "APV:Address")->y;
      const bool first = count() % 2 == 1;
      const std::string height = kind_.form == Form::Nec ? opt_.LabelFormat.str() : kind_.form == Form::Int ? opt_.JobTo.str() : opt_.JobFrom.str();
      for (int i = 0, n = first ? spacers(height, 3) : 2; i < n; ++i) report_->print("Space");
      report_->print(band);
      if (first) {
        for (int i = 0; i < 8; ++i) report_->print("Space");
      } else {
        report_->pageBreak();
      }
    }
    total() += f->total;
    withheld() += f->boxes.box[4];
    (kind_.form == Form::Nec ? MOD().NecPrinted : kind_.form == Form::Int ? MOD().IntPrinted : MOD().MiscPrinted) = "X";
  }
  void EndReport() override {
    if (report_) report_->end();
  }
  std::vector<std::string> Pages() override { return report_ ? report_->pages() : std::vector<std::string>{}; }
  std::string DefaultPdfName() const override { return DataFolderFile("1099.pdf"); }

 private:
  int& count() { return kind_.form == Form::Nec ? MOD().NecCount : kind_.form == Form::Int ? MOD().IntCount : MOD().MiscCount; }
  rt::Decimal& total() { return kind_.form == Form::Nec ? MOD().NecTotal : kind_.form == Form::Int ? MOD().IntTotal : MOD().MiscTotal; }
  rt::Decimal& withheld() {
    return kind_.form == Form::Nec ? MOD().NecWithheld : kind_.form == Form::Int ? MOD().IntWithheld : MOD().MiscWithheld;
  }
  static constexpr const char* kIntInstructions1 =
      "Recipient's taxpayer identification number (TIN). For your protection, this form may show only the last four "
      "digits of your TIN. However, the issuer has reported your complete TIN to the IRS.\n\nBox 1. Shows taxable "
      "interest paid to you during the calendar year by the payer.\n\nBox 2. Shows interest or principal forfeited "
      "because of early withdrawal of time savings.\n\nBox 3. Shows interest on U.S. Savings Bonds, Treasury bills, "
      "Treasury bonds, and Treasury notes.";
  static constexpr const char* kIntInstructions2 =
      "Box 4. Shows backup withholding. Include this amount on your income tax return as tax withheld.\n\nBox 5. Any "
      "amount shown is your share of investment expenses of a single-class REMIC.\n\nBox 6. Shows foreign tax paid.\n\n"
      "Box 8. Shows tax-exempt interest paid to you.\n\nFuture developments. For the latest information about "
      "developments related to Form 1099-INT and its instructions, go to www.irs.gov/Form1099INT.";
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
  static constexpr const char* kMiscInstructions1 =
      "Recipient's taxpayer identification number (TIN). For your protection, this form may show only the last four "
      "digits of your TIN. However, the payer has reported your complete TIN to the IRS.\n\nAccount number. May show "
      "an account or other unique number the payer assigned to distinguish your account.\n\nBox 1. Report rents from "
      "real estate on Schedule E (Form 1040). Box 2. Report royalties from oil, gas, or mineral properties, "
      "copyrights, and patents on Schedule E (Form 1040).\n\nBox 3. Generally, report this amount on the \"Other "
      "income\" line of Schedule 1 (Form 1040) and identify the payment.";
  static constexpr const char* kMiscInstructions2 =
      "Box 4. Shows backup withholding or withholding on Indian gaming profits. Include this amount on your income tax "
      "return as tax withheld.\n\nBox 7. If checked, consumer products totaling $5,000 or more were sold to you for "
      "resale.\n\nBox 10. Shows gross proceeds paid to an attorney in connection with legal services.\n\nFuture "
      "developments. For the latest information about developments related to Form 1099-MISC and its instructions, go "
      "to www.irs.gov/Form1099MISC.";
  FormKind kind_;
  APLimitsRecord opt_;
  int year_ = 0;
  bool blank_ = false;
  std::vector<form1099::Queued> queue_;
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
    for (auto& c : l.band("DetailBand").controls)
      if (c.name == "?NecPrinted" || c.name == "?MiscPrinted" || c.name == "?IntPrinted") c.x += nudge;
    report_ = std::make_unique<report::Report>(std::move(l));
    Local<SystemsRecord> sys("Systems");
    sys.acc.SetFile();
    if (sys.acc.TryNext() != db::Level::Benign) sys.buf.clear();
    sys_ = sys.buf.rec();
  }
  void PrintRecord() override {
    const char letter = letters_[at_ - 1];
    if (at_ > 1) report_->pageBreak();
    const std::string height = rt::clip(opt_.NameTo.str());
    const int spaces = height == "Higher" ? 1 : height == "Normal" ? 2 : height == "Lower" ? 3 : height == "Lowest" ? 4 : 0;
    for (int i = 0; i < spaces; ++i) report_->print("Space");
    auto& m = MOD();
    m.Count1099 = letter == 'N' ? m.NecCount : letter == 'M' ? m.MiscCount : m.IntCount;
    m.Total1099 = letter == 'N' ? m.NecTotal : letter == 'M' ? m.MiscTotal : m.IntTotal;
    const rt::Decimal withheld = letter == 'N' ? m.NecWithheld : letter == 'M' ? m.MiscWithheld : m.IntWithheld;
    auto& b = report_->band("DetailBand");
    const std::string city = rt::clip(sys_.City.str());
    b.set("?SYS:CompanyName", rt::clip(sys_.CompanyName.str()));
    b.set("?SYS:Address1", rt::clip(sys_.Address1.str()));
    b.set("?SYS:Address2", rt::clip(sys_.Address2.str()));
    b.set("?PayerThree", (city.empty() ? "" : city + ", ") + rt::clip(sys_.State.str()) + " " + rt::clip(sys_.Zip.str()));
    b.set("?APL:LienCPFilename", rt::clip(opt_.LienCPFilename.str()));
    b.set("?APL:LienUPFilename", rt::clip(opt_.LienUPFilename.str()));
    b.set("?SYS:Phone", rt::clip(sys_.Phone.str()));
    b.set("?SYS:Fax", rt::clip(sys_.Fax.str()));
    b.set("?SYS:FedTaxID", rt::clip(sys_.FedTaxID.str()));
    b.set("?Count1099", std::to_string(m.Count1099));
    b.set("?Withheld", withheld.toString());
    b.set("?Total1099", m.Total1099.toString());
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

// ---- the electronic filing dialog ----------------------------------------------------------------

class FilingDialog : public ModuleWindow<ui::WindowManager> {
 public:
  FilingDialog() : ModuleWindow("Electronic 1099", "MagneticMediaDialog") {
    auto& m = MOD();
    win.spin("?TaxYear", "Information for Tax Year", ui::use(m.TaxYear, "@n_4b"), 1990, 2100);
    win.entry("?TransmitterCode", "Transmitter Control Code", ui::use(m.TransmitterCode, "@s5")).upper();
    win.entry("?ContactName", "Contact Name", ui::use(m.ContactName, "@s40"));
    win.entry("?ContactEmail", "Contact Email Address", ui::use(m.ContactEmail, "@s50"));
    win.entry("?MOD:TargetFilename", "Filename", ui::use(m.TargetFilename, "@s20"));
    win.row("", "Folder");
    win.entry("?MOD:TargetFolder", "", ui::use(m.TargetFolder, "@s250")).width(330);
    win.button("?LookupFolder", "").icon("~Lookup.ico").tip("Select a Folder for the exported file");
    win.end();
    win.check("?TestFile", "This is a test file (not to be processed as returns)", ui::use(m.TestFile, "@n1"));
    win.buttons();
    win.button("?Generate", "Generate");
    win.button("?Cancel", "Cancel");
    win.end();
    cancelButton("?Cancel", ui::RequestCancelled);
    onAccepted("?TaxYear", [this] { yearChanged(); });
    onNewSelection("?TaxYear", [this] { yearChanged(); });
    onAccepted("?LookupFolder", [this] { lookupFolder(); });
    onKey("?MOD:TargetFolder", ui::F2Key, [this] { lookupFolder(); });
    onAccepted("?Generate", [this] { generate(); });
  }
  ui::Level Init() override {
    win["?MOD:TargetFolder"].alert(ui::F2Key);
    auto& m = MOD();
    m.TaxYear = int(rt::year(rt::today()));
    UserFileRecord u;
    {
      Local<UserFileRecord> user("UserFile");
      user.buf.UserID = UserID.str();
      if (user.acc.TryFetch(UserFileRecord::KeyUserID) == db::Level::Benign) u = user.buf.rec();
    }
    // the user record keeps no middle initial here
    const std::string name = rt::clip(u.FirstName.str()) + " " + rt::clip(u.LastName.str());
    m.ContactName = rt::cutChars(rt::clip(name), 40);
    m.ContactEmail = rt::cutChars(rt::clip(u.Email.str()), 50);
    m.TargetFolder = rt::clip(DataPath.str());
    m.TargetFilename = form1099::proposedFileName(m.TaxYear);
    const ui::Level l = ModuleWindow::Init();
    win.displayAll();
    return l;
  }

 private:
  void yearChanged() {
    win["?TaxYear"].update();
    MOD().TargetFilename = form1099::proposedFileName(MOD().TaxYear);
    win["?MOD:TargetFilename"].display();
  }
  void lookupFolder() {
    std::string folder = rt::clip(MOD().TargetFolder);
    if (ui::fileDialog("Select a Folder for the exported file", folder, "*.*", ui::FileDirectory | ui::FileKeepDir)) {
      MOD().TargetFolder = folder;
      win["?MOD:TargetFolder"].display();
    }
  }
  void generate() {
    win.updateAll();
    auto& m = MOD();
    m.TaxYear = m.Year;   // the file reports the options window's year
    form1099::FilingRequest r;
    r.taxYear = m.Year;
    r.testFile = m.TestFile != 0;
    r.controlCode = m.TransmitterCode;
    r.contactName = m.ContactName;
    r.contactEmail = m.ContactEmail;
    r.folder = m.TargetFolder;
    r.fileName = m.TargetFilename;
    r.vendors = taggedIds();
    m.TransmitterCode = rt::upper(rt::clip(m.TransmitterCode));
    win.busy(true);
    const form1099::FilingOutcome o = form1099::fileElectronically(r, rt::today());
    win.busy(false);
    win.displayAll();
    if (!o.written) {
      ui::message(o.problem, "Magnetic Media Reporting", ui::Icon::Exclamation);
      return;
    }
    ui::message("Magnetic Media Reporting is now complete.  Please check|the file for viruses before submitting it to IRS/MCC|" +
                    std::to_string(o.summary.payees) + " payees in " + o.path,
                "Magnetic Media Reporting", ui::Icon::Information);
    ui::openDocument(o.path);
  }
};

// ---- the 1099 history form -----------------------------------------------------------------------

class HistoryForm : public ModuleWindow<ui::WindowManager> {
 public:
  explicit HistoryForm(int request)
      : ModuleWindow(request == ui::ViewRecord ? "Viewing a Vendor Record"
                     : request == ui::InsertRecord ? "Adding a Vendor Record" : "Changing a Vendor Record",
                     "UpdateAPHist"),
        request_(request) {
    win.row("", "Vendor");
    win.entry("?APH:VendorID", "", ui::use(APH.VendorID, "@n_6b"));
    win.button("?LookupVendor", "").icon("~Lookup.ico").tip("Select a vendor");
    win.string("?APV:VendorName", shown([] { return APV.VendorName.str(); })).width(160);
    win.end();
    win.entry("?APH:Year", "Year", ui::use(APH.Year, "@n_4"));
    win.entry("?APH:Amount", "Amount Paid", ui::use(APH.Amount, "@n-21.2b"));
    win.option("?APV:Print1099", "1099 Type", ui::use(type_, "@s1"));
    win.radio("?Type0", "Don't Print 1099", "0");
    win.radio("?Type1", "Print 1099-MISC", "1");
    win.radio("?Type2", "Print 1099-INT", "2");
    win.radio("?Type3", "Print 1099-NEC", "3");
    win.end();
    win.entry("?APV:Print1099Box", "Print Amount Paid in Box", ui::use(APV.Print1099Box, "@n3b"));
    win.entry("?APV:FederalID", "Federal ID", ui::use(APV.FederalID));
    win.buttons();
    win.button("?OK", "&OK", "Accept data and close the window");
    win.button("?Cancel", "&Cancel", "Cancel operation");
    win.end();
    cancelButton("?Cancel", ui::RequestCancelled);
    onAccepted("?OK", [this] { ok(); });
    onAccepted("?LookupVendor", [this] { lookup(); });
    onKey("?APH:VendorID", ui::F2Key, [this] { lookup(); });
    onAccepted("?APH:VendorID", [this] { vendorTyped(); });
    onAccepted("?APV:Print1099", [this] { typeChanged(); });
  }
  ui::Level Init() override {
    win["?APH:VendorID"].alert(ui::F2Key);
    if (request_ == ui::InsertRecord) {
      const int16_t year = MOD().Year;
      APH.clear();
      APH.forgetRow();
      APH.Year = year;
      APV.clear();
    } else {
      fetchVendor();
      win["?APH:VendorID"].disable();
      win["?LookupVendor"].disable();
      win["?APH:Year"].disable();
      before_ = {APH.Amount.value(), APV.Print1099, APV.Print1099Box, rt::clip(APV.FederalID.str())};
    }
    if (request_ == ui::ViewRecord) {
      for (const char* e : {"?APH:VendorID", "?APH:Amount", "?APV:FederalID"}) win[e].readOnly();
      win["?LookupVendor"].disable();
    }
    type_ = std::to_string(APV.Print1099);
    const ui::Level l = ModuleWindow::Init();
    typeChanged();
    win.displayAll();
    return l;
  }
  int response() const { return response_; }

 private:
  void fetchVendor() {
    const uint32_t id = APH.VendorID;
    APV.VendorID = id;
    if (db::Access<APVendorRecord>(APV).TryFetch(APVendorRecord::KeyVendorID) != db::Level::Benign) {
      APV.clear();
      APV.VendorID = id;
    }
    type_ = std::to_string(APV.Print1099);
  }
  void typeChanged() {
    win["?APV:Print1099"].update();
    const bool box = type_ == "1" || type_ == "2";
    win["?APV:Print1099Box"].hide(!box);
  }
  void lookup() {
    win.updateAll();
    APV.VendorID = APH.VendorID;
    GlobalRequest = ui::SelectRecord;
    BrowseAPVendor();
    if (GlobalResponse == ui::RequestCompleted) APH.VendorID = APV.VendorID;
    fetchVendor();
    win.displayAll();
    typeChanged();
  }
  void vendorTyped() {
    win["?APH:VendorID"].update();
    if (APH.VendorID == 0) return;
    Local<APVendorRecord> v("APVendor");
    v.buf.VendorID = APH.VendorID;
    if (v.acc.TryFetch(APVendorRecord::KeyVendorID) == db::Level::Benign) {
      fetchVendor();
      win.displayAll();
      typeChanged();
      return;
    }
    lookup();
  }
  void ok() {
    win.updateAll();
    if (request_ == ui::ViewRecord) {
      response_ = ui::RequestCancelled;
      post(ui::Event::CloseWindow);
      return;
    }
    if (APH.VendorID == 0) {
      ui::message("Choose the vendor of the row.", "Form APHist", ui::Icon::Exclamation);
      select("?APH:VendorID");
      return;
    }
    APV.Print1099 = uint8_t(std::clamp(std::atoi(type_.c_str()), 0, 3));
    if (APV.Print1099 == 3) APV.Print1099Box = 1;
    std::string note;
    if (request_ == ui::ChangeRecord) {
      const form1099::HistoryKept after{APH.Amount.value(), APV.Print1099, APV.Print1099Box, rt::clip(APV.FederalID.str())};
      const uint8_t setting = readCompanySettings().VendorChangeNotes;
      const bool make = setting == 1 || (setting != 0 && ui::message("Add a note describing changes to this Vendor?", "Add Note?",
                                                                     ui::Icon::Question, "&Yes|&No", 1) == 1);
      if (make) note = form1099::historyNoteText(before_, after, MOD().Year);
    }
    const std::string problem = form1099::saveHistoryForm(APH, APV, request_ == ui::InsertRecord, note, UserID.str());
    if (!problem.empty()) {
      ui::message(problem, "Form APHist", ui::Icon::Exclamation);
      return;
    }
    response_ = ui::RequestCompleted;
    post(ui::Event::CloseWindow);
  }
  int request_;
  int response_ = ui::RequestCancelled;
  std::string type_;
  form1099::HistoryKept before_;
};

// ---- 1099 Printing Options ------------------------------------------------------------------------

struct ListRow {
  uint32_t vendorId = 0, recordId = 0;
  std::string name, federalId, type;
  rt::Decimal amount;
  int box = 0;
  uint8_t print1099 = 0;
};

class OptionsWindow : public ModuleWindow<ui::WindowManager> {
 public:
  OptionsWindow() : ModuleWindow("1099 Printing Options", "Print1099Setup") {
    const int thisYear = int(rt::year(rt::today()));
    MOD().Year = int16_t(form1099::defaultTaxYear(rt::today()));
    win.row();
    win.spin("?MOD:Year", "Print for Tax Year", ui::use(MOD().Year, "@n_4"), thisYear - 4, thisYear);
    win.prompt("?RecalcText", "Recalculating Balances, Please Wait...").hide();
    win.progress("?RecalcProgress").hide();
    win.end();
    win.list("?Browse:1").width(420);
    win.row();
    win.button("?Tag", "&Tag");
    win.button("?TagAll", "Tag &All");
    win.button("?UntagAll", "&Untag All");
    win.button("?Recalc", "&Recalculate Amount Column");
    win.button("?Insert", "Add");
    win.button("?Change", "Change");
    win.end();
    win.sheet("?Sheet");
    win.tab("?TabGeneral", "General Print Settings");
    win.group("?GroupMisc", "Miscellaneous");
    win.row();
    win.entry("?MinimumAmount1099", "1099 Minimum", ui::use(minimum_, "@n$-11.2b"));
    win.entry("?APL:ReportFormat", "Payer's State", ui::use(opt_.ReportFormat, "@s2")).upper();
    win.entry("?APL:NameFrom", "State Tax ID Number", ui::use(opt_.NameFrom, "@s15")).tip("State Tax Identification Number");
    win.end();
    win.check("?APL:PayStatusUnposted", "Mask Vendor Id (XX-XXX1234 or XXX-XX-1234)", ui::use(opt_.PayStatusUnposted, "@n1"));
    win.prompt("?MaskNote", "Select this option ONLY when printing Copy B for distribution to the vendor.");
    win.row();
    win.option("?APL:Overpayments", "Form Type", ui::use(opt_.Overpayments, "@n1"));
    win.radio("?FormType0", "Pre-Printed Forms (for IRS or Vendors)", "0");
    win.radio("?FormType1", "Blank Paper (for Vendors only)", "1");
    win.end();
    win.option("?APL:InvoicePrintOrder", "Printing Order", ui::use(opt_.InvoicePrintOrder));
    win.radio("?OrderN", "Vendor Number", "N");
    win.radio("?OrderA", "Vendor Name", "A");
    win.end();
    win.end();
    win.check("?APL:SelectedRef", "Include Instructions to Recipient", ui::use(opt_.SelectedRef, "@n1"));
    win.end();
    win.end();
    win.tab("?TabForms", "Form Specific Settings");
    win.group("?GroupForms", "1099 Printing");
    formRow("NEC", "?APL:PayStatusOpen", opt_.PayStatusOpen, "?APL:LabelFormat", ui::use(opt_.LabelFormat), "?APL:FPFrom",
            ui::use(opt_.FPFrom, "@n4"));
    formRow("MISC", "?APL:PayStatusReady", opt_.PayStatusReady, "?APL:JobFrom", ui::use(opt_.JobFrom), "?APL:BarColor",
            ui::use(opt_.BarColor, "@n-2"));
    formRow("INT", "?APL:PayStatusAsOf", opt_.PayStatusAsOf, "?APL:JobTo", ui::use(opt_.JobTo), "?APL:RefTo",
            ui::use(opt_.RefTo, "@n-2"));
    win.check("?APL:PayStatusPaid", "Print Form 1096", ui::use(opt_.PayStatusPaid, "@n1"));
    win.end();
    win.group("?Group1096", "1096 Printing");
    win.row();
    win.check("?APL:DuplicateNumber", "This is the Final Return", ui::use(opt_.DuplicateNumber, "@n1"));
    win.dropList("?APL:NameTo", "Print Height", ui::use(opt_.NameTo)).items(kHeights);
    win.entry("?APL:RefFrom", "Checkbox Nudge", ui::use(opt_.RefFrom, "@n-6")).tip("Moves checkboxes left or right.|Enter in tenths of inches.");
    win.end();
    win.row();
    win.entry("?APL:LienCPFilename", "Contact Name", ui::use(opt_.LienCPFilename, "@s250")).width(120);
    win.entry("?APL:LienUPFilename", "Email Address", ui::use(opt_.LienUPFilename, "@s250")).width(120);
    win.end();
    win.end();
    win.end();
    win.end();
    win.buttons();
    win.button("?Electronic", "Report &Electronically for Tagged Vendors", "Report on Magnetic Media (disk)");
    win.button("?Print", "&Print Forms for Tagged Vendors");
    win.button("?Close", "&Close");
    win.button("?Help", "&Help");
    win.button("?SENDTO", "").icon("~sendto.ico").tip("Send List Contents To ...");
    win.end();

    src_.field("name", [](const ListRow& r) { return rt::upper(r.name); }).order("name");
    src_.identity([](const ListRow& r) { return int64_t(r.recordId); });
    list_ = std::make_unique<ui::Browse>(*this, win["?Browse:1"], src_);
    list_->column("", "", shown([] { return std::string(); }), 12).iconOnly = true;
    list_->column("", "Vendor ID", shown([this] { return std::to_string(buf_.vendorId); }), 34, ui::Align::Right);
    list_->column("", "Name", shown([this] { return buf_.name; }), 150);
    list_->column("", "Federal ID", shown([this] { return form1099::maskTin(buf_.federalId); }), 56);
    list_->column("", "Amount", shown([this] { return money(buf_.amount); }), 60, ui::Align::Right);
    list_->column("", "1099 Type", shown([this] { return buf_.type; }), 36);
    list_->column("", "Box", shown([this] { return buf_.box ? std::to_string(buf_.box) : std::string(); }), 24, ui::Align::Right);
    list_->icons({"~checkoff.ico", "~checkon.ico"});
    list_->onRow([this](ui::Row& row) { row.cells[0].icon = isTagged(TagQue, buf_.vendorId) ? 2 : 1; });
    list_->onPage([this](std::vector<ui::Row>& rows) {
      greenBar(rows);
      win["?SENDTO"].disable(rows.empty());
      win["?Change"].disable(rows.empty());
    });

    cancelButton("?Close", ui::RequestCompleted);
    onAccepted("?Close", [this] { closeSaving(); });
    onAccepted("?MOD:Year", [this] { yearChanged(); });
    onNewSelection("?MOD:Year", [this] { yearChanged(); });
    onAccepted("?Tag", [this] { toggle(true); });
    onKey("?Browse:1", ui::SpaceKey, [this] { toggle(true); });
    onKey("?Browse:1", ui::MouseLeft, [this] {
      if (list_->mouseColumn() == 1 && list_->mouseRow() > 0) toggle(false);
    });
    onAccepted("?TagAll", [this] {
      TagQue.free();
      for (const auto& r : rows_) tagId(TagQue, r.vendorId);
      reload();
    });
    onAccepted("?UntagAll", [this] {
      TagQue.free();
      reload();
    });
    onAccepted("?Recalc", [this] { recalculate(); });
    onAccepted("?Insert", [this] { history(ui::InsertRecord); });
    onKey("?Browse:1", ui::InsertKey, [this] { history(ui::InsertRecord); });
    onAccepted("?Change", [this] { history(ui::ChangeRecord); });
    for (const char* c : {"?APL:PayStatusOpen", "?APL:PayStatusReady", "?APL:PayStatusAsOf"})
      onAccepted(c, [this] { enableForms(); });
    onAccepted("?AlignNEC", [this] { align(Print1099NEC); });
    // the sample is of the layout the chosen year prints
    onAccepted("?AlignMISC", [this] { align(MOD().Year > 2019 ? Print1099Misc2020 : Print1099MiscLaser); });
    onAccepted("?AlignINT", [this] { align(Print1099IntLaser); });
    onAccepted("?Electronic", [this] {
      win.updateAll();
      MagneticMediaDialog();
      reload();
    });
    onAccepted("?Print", [this] { printRun(); });
    onKey("?Print", ui::MouseRight, [this] { PrintMenu([this] { printRun(); }); });
    onKey("?Browse:1", ui::MouseRight, [this] {
      if (!list_->rows().empty() && ui::popup("-|SendTo") == 1) press("?SENDTO");
    });
    onAccepted("?SENDTO", [this] { sendListContents(*list_, "1099 Amounts for Tax Year " + std::to_string(MOD().Year), false); });
  }
  ui::Level Init() override {
    for (int k : {ui::SpaceKey, ui::MouseLeft, ui::MouseRight, ui::InsertKey}) win["?Browse:1"].alert(k);
    win["?Print"].alert(ui::MouseRight);
    minimum_ = form1099::companyMinimum();
    const std::string problem = form1099::fetchOptions(opt_);
    if (!problem.empty()) ui::message(problem, "1099 Printing Options", ui::Icon::Exclamation);
    opt_.InvoicePrintOrder = "A";
    MOD().Year = int16_t(form1099::defaultTaxYear(rt::today()));
    rights_ = readUserRights(UserID.str());
    TagQue.free();
    const ui::Level l = ModuleWindow::Init();
    win.displayAll();  // the loaded options on the screen before enableForms reads the screen back
    enableForms();
    fill();
    return l;
  }
  ui::Level Kill() override {
    TagQue.free();
    return ModuleWindow::Kill();
  }

 private:
  void formRow(const std::string& form, const std::string& check, uint8_t& on, const std::string& height, ui::Use heightUse,
               const std::string& space, ui::Use spaceUse) {
    win.row();
    win.check(check, "1099-" + form, ui::use(on, "@n1"));
    win.dropList(height, "Print Height", std::move(heightUse)).items(kHeights);
    win.spin(space, "Space between forms", std::move(spaceUse), -99, 99);
    win.button("?Align" + form, "1099-" + form).tip("Print Alignment");
    win.end();
  }
  void enableForms() {
    win.updateAll();
    const std::pair<const char*, std::pair<const char*, const char*>> rows[] = {
        {"?APL:PayStatusOpen", {"?APL:LabelFormat", "?APL:FPFrom"}},
        {"?APL:PayStatusReady", {"?APL:JobFrom", "?APL:BarColor"}},
        {"?APL:PayStatusAsOf", {"?APL:JobTo", "?APL:RefTo"}}};
    const uint8_t on[] = {opt_.PayStatusOpen, opt_.PayStatusReady, opt_.PayStatusAsOf};
    for (size_t i = 0; i < 3; ++i) {
      win[rows[i].second.first].disable(!on[i]);
      win[rows[i].second.second].disable(!on[i]);
    }
  }
  void fill() {
    rows_.clear();
    for (const auto& h : form1099::historyOfYear(MOD().Year)) {
      ListRow r;
      r.vendorId = h.vendor.VendorID;
      r.recordId = h.hist.RecordID;
      r.name = rt::clip(h.vendor.VendorName.str());
      r.federalId = rt::clip(h.vendor.FederalID.str());
      r.amount = h.hist.Amount;
      r.print1099 = h.vendor.Print1099;
      r.type = form1099::formName(h.vendor.Print1099);
      r.box = h.vendor.Print1099 == 3 ? 1 : h.vendor.Print1099Box;
      rows_.push_back(r);
    }
    reload();
  }
  void reload() {
    const int sel = list_->selected();
    src_.reset();
    list_->reset();
    if (sel > 0 && sel <= int(list_->rows().size())) list_->selectRow(sel);
    win.displayAll();
  }
  void yearChanged() {
    win["?MOD:Year"].update();
    fill();
  }
  void toggle(bool moveDown) {
    if (!list_->fetchSelected()) return;
    if (!untagId(TagQue, buf_.vendorId)) tagId(TagQue, buf_.vendorId);
    const int sel = list_->selected();
    reload();
    if (moveDown && sel < int(list_->rows().size())) list_->selectRow(sel + 1);
  }
  void recalculate() {
    if (ui::message("This program will recalculate Year to Date Paid |balances for the current year and each prior year |in each vendor record.",
                    "Recalculate Balances?", ui::Icon::Question, "&Proceed|&Cancel", 1) != 1)
      return;
    win["?RecalcText"].unhide();
    win["?RecalcProgress"].unhide().progress(0);
    win.busy(true);
    const form1099::BalanceRecalc r = form1099::recalculateBalances(rt::today(), [this](int done, int of) {
      win["?RecalcProgress"].progress(of ? done * 100 / of : 100);
      win.repaint();
    });
    win.busy(false);
    win["?RecalcText"].hide();
    win["?RecalcProgress"].hide();
    if (r.done) ui::message("Figures have been recalculated.", "Process Complete", ui::Icon::Information);
    else ui::message(r.problem, "Recalculate Balances", ui::Icon::Exclamation);
    fill();
  }
  void history(int request) {
    if (!rights_.changeVendors) {
      ui::message("This user is not allowed to make changes|to Vendor records.", "Access Denied", ui::Icon::Hand);
      return;
    }
    if (request == ui::ChangeRecord) {
      if (!list_->fetchSelected()) return;
      APH.RecordID = buf_.recordId;
      if (db::Access<APHistRecord>(APH).TryFetch(APHistRecord::KeyRecordID) != db::Level::Benign) return;
    }
    GlobalRequest = uint8_t(request);
    UpdateAPHist();
    if (GlobalResponse == ui::RequestCompleted) fill();
  }
  bool saveOptions() {
    win.updateAll();
    const std::string problem = form1099::saveOptions(opt_, minimum_);
    if (!problem.empty()) {
      ui::message(problem, "1099 Printing Options", ui::Icon::Exclamation);
      return false;
    }
    form1099::fetchOptions(opt_);
    return true;
  }
  void closeSaving() { saveOptions(); }
  void printRun() {
    win.updateAll();
    if (TagQue.records() == 0) {
      ui::message("Please tag one or more vendors for 1099 printing.", "No Vendors Tagged", ui::Icon::Exclamation);
      return;
    }
    if (!opt_.PayStatusOpen && !opt_.PayStatusReady && !opt_.PayStatusAsOf) {
      ui::message("Please select to print either at least one |form type to print.", "No Form Type Selected", ui::Icon::Exclamation);
      return;
    }
    saveOptions();
    MOD().AlignmentPrint = 0;
    ReportFilter = std::to_string(opt_.LimitID);
    PRINT1099LASERVER();
    if (GLO.PrintPreview == 0) GLO.PrintPreview = 1;
  }
  void align(void (*report)()) {
    saveOptions();
    ReportFilter = std::to_string(opt_.LimitID);
    MOD().AlignmentPrint = 1;
    MOD().Total1099 = rt::Decimal();
    MOD().Count1099 = 0;
    MOD().MiscPrinted.clear();
    MOD().IntPrinted.clear();
    report();
    MOD().AlignmentPrint = 0;
  }

  APLimitsRecord opt_;
  rt::Decimal minimum_;
  UserRights rights_;
  std::vector<ListRow> rows_;
  ListRow buf_;
  ui::VectorSource<ListRow> src_{rows_, buf_};
  std::unique_ptr<ui::Browse> list_;
};

// ---- on-screen previews ---------------------------------------------------------------------------

class PreviewWindow : public ModuleWindow<ui::WindowManager> {
 public:
  PreviewWindow(Form form, int request)
      : ModuleWindow(form == Form::Nec ? "Previewing 1099-NEC" : form == Form::Int ? "Previewing 1099-INT" : "Previewing 1099-MISC",
                     form == Form::Nec ? "Preview1099Nec" : form == Form::Int ? "Preview1099Int" : "Preview1099Misc"),
        form_(form), request_(request) {
    const std::string name = form == Form::Nec ? "1099-NEC" : form == Form::Int ? "1099-INT" : "1099-MISC";
    win.row();
    win.group("?PayerGroup", "PAYER");
    for (const char* eq : {"?Payer1", "?Payer2", "?Payer3", "?Payer4", "?Payer5"}) win.string(eq, shown([this, eq] { return payer_[size_t(eq[6] - '1')]; })).width(140);
    win.string("?PayerTin", shown([this] { return "PAYER'S TIN " + payerTin_; }));
    win.string("?RecipientTin", shown([] { return "RECIPIENT'S TIN " + rt::clip(APV.FederalID.str()); }));
    win.end();
    win.group("?RecipientGroup", "RECIPIENT'S name and address");
    for (const char* eq : {"?Recipient1", "?Recipient2", "?Recipient3", "?Recipient4", "?Recipient5"})
      win.string(eq, shown([this, eq] { return recipient_[size_t(eq[10] - '1')]; })).width(140);
    win.string("?Account", shown([] { return "Account number " + rt::clip(APV.CustomerAccount.str()); }));
    win.end();
    win.end();
    win.group("?FormGroup", "Form  " + name);
    win.row();
    win.string("?APH:Year", shown([] { return std::to_string(APH.Year); }));
    if (form != Form::Nec) {
      win.entry("?APH:Amount", "Total Amount Paid to\nVendor This Year", ui::use(APH.Amount, "@n-21.2")).width(70);
      win.dropList("?BoxList", "Box", ui::use(boxChoice_, "@s3")).items(form == Form::Int ? kIntBoxes : kMiscBoxes);
    }
    win.end();
    if (form != Form::Nec) {
      win.option("?LOC:CustomAllocation", "", ui::use(custom_, "@s1"));
      win.radio("?Full", "Report full amount in box", "0");
      win.radio("?ByHand", "Allocate to multiple boxes by hand", "1");
      win.end();
    }
    win.end();
    win.group("?Boxes", "Boxes");
    win.row();
    int n = 0;
    for (const auto& [box, caption] : boxes()) {
      if (n && n % 2 == 0) {
        win.end();
        win.row();
      }
      ++n;
      if (form == Form::Misc && box == 7)
        win.check("?APH:Box7", caption, ui::use(box7_, "@n1"));
      else if (form == Form::Int && box == 7)
        win.entry("?APH:Box7String", caption, ui::use(APH.Box7String));
      else
        win.entry("?APH:Box" + std::to_string(box), caption, ui::use(*field(box), "@n-21.2")).width(60);
    }
    win.end();
    win.end();
    if (form != Form::Int) {
      win.group("?State", "State");
      win.row();
      win.entry("?APH:Box16a", (form == Form::Nec ? "5" : "16") + std::string(" State tax\nwithheld"), ui::use(APH.Box16a, "@n-21.2")).width(60);
      win.entry("?APH:Box17a", (form == Form::Nec ? "6" : "17") + std::string(" State/Payer's\nstate no."), ui::use(APH.Box17a, "@s20")).width(80);
      win.entry("?APH:Box18a", (form == Form::Nec ? "7" : "18") + std::string(" State\nincome"), ui::use(APH.Box18a, "@n-21.2")).width(60);
      win.end();
      win.row();
      win.entry("?APH:Box16b", "", ui::use(APH.Box16b, "@n-21.2")).width(60);
      win.entry("?APH:Box17b", "", ui::use(APH.Box17b, "@s20")).width(80);
      win.entry("?APH:Box18b", "", ui::use(APH.Box18b, "@n-21.2")).width(60);
      win.end();
      win.end();
    }
    win.buttons();
    win.button("?OK", "&OK");
    win.button("?Cancel", "&Cancel");
    win.button("?Help", "&Help");
    win.end();
    cancelButton("?Cancel", ui::RequestCancelled);
    onAccepted("?OK", [this] { ok(); });
    onAccepted("?Full", [this] { allocation(false); });
    onAccepted("?ByHand", [this] { allocation(true); });
    onAccepted("?LOC:CustomAllocation", [this] {
      win["?LOC:CustomAllocation"].update();
      allocation(custom_ == "1");
    });
    onAccepted("?BoxList", [this] { boxChosen(); });
    onNewSelection("?BoxList", [this] { boxChosen(); });
  }
  ui::Level Init() override {
    Local<SystemsRecord> sys("Systems");
    sys.acc.SetFile();
    if (sys.acc.TryNext() != db::Level::Benign) sys.buf.clear();
    payer_ = {rt::clip(sys.buf.CompanyName.str()), rt::clip(sys.buf.Address1.str()), rt::clip(sys.buf.Address2.str()),
              rt::clip(sys.buf.City.str()) + ", " + rt::clip(sys.buf.State.str()) + "  " + rt::clip(sys.buf.Zip.str()),
              rt::clip(sys.buf.Phone.str())};
    payerTin_ = rt::clip(sys.buf.FedTaxID.str());
    const std::string name = form1099::reversedName(APV.VendorName.str());
    recipient_ = {APV.DBA ? rt::clip(APV.DBAName.str()) : name, APV.DBA ? "dba " + name : "", rt::clip(APV.Address.str()),
                  rt::clip(APV.Address2.str()),
                  rt::clip(APV.City.str()) + ", " + rt::clip(APV.State.str()) + "  " + rt::clip(APV.Zip.str())};
    box7_ = APH.Box7.value().isZero() ? 0 : 1;
    const ui::Level l = ModuleWindow::Init();
    if (form_ == Form::Nec) {
      APH.Box1 = APH.Amount.value();
    } else {
      custom_ = APV.Print1099Box == form1099::kHandAllocated ? "1" : "0";
      boxChoice_ = APV.Print1099Box == form1099::kHandAllocated ? "" : std::to_string(APV.Print1099Box);
      if (custom_ == "0") fullAmount();
      allocation(custom_ == "1");
    }
    if (request_ == ui::ViewRecord) {
      for (const auto& [box, caption] : boxes())
        if (auto* c = win.find("?APH:Box" + std::to_string(box))) c->readOnly();
      if (auto* c = win.find("?APH:Amount")) c->readOnly();
      if (auto* c = win.find("?BoxList")) c->disable();
    }
    win.displayAll();
    return l;
  }
  int response() const { return response_; }

 private:
  inline static const std::vector<std::string> kIntBoxes = {"1", "2", "3", "4", "5", "6", "8", "9", "10", "11"};
  inline static const std::vector<std::string> kMiscBoxes = {"1", "2", "3", "4", "5", "6", "8", "9", "10", "12", "13", "14"};

  std::vector<std::pair<int, std::string>> boxes() const {
    switch (form_) {
      case Form::Nec: return {{1, "1 Nonemployee compensation"}, {4, "4 Federal income tax withheld"}};
      case Form::Int:
        return {{1, "1 Interest income"}, {2, "2 Early withdrawal penalty"}, {3, "3 Interest on U.S. Savings Bonds\nand Treas. obligations"},
                {4, "4 Federal income tax\nwithheld"}, {5, "5 Investment expenses"}, {6, "6 Foreign tax paid"},
                {7, "7 Foreign country or\nU.S. possession"}, {8, "8 Tax-exempt interest"}, {9, "9 Specified private activity\nbond interest"},
                {10, "10 Market discount"}, {11, "11 Bond premium"}};
      default:
        return {{1, "1 Rents"}, {2, "2 Royalties"}, {3, "3 Other income"}, {4, "4 Federal income tax withheld"},
                {5, "5 Fishing boat proceeds"}, {6, "6 Medical and health\ncare pmts"},
                {7, "7 Payer made direct sales of\n$5,000 or more for resale"},
                {8, "8 Substitute payments in lieu of\ndividends or interest"}, {9, "9 Crop Insurance proceeds"},
                {10, "10 Gross proceeds paid to an\nattorney"}, {12, "12 Section 409A deferrals"},
                {13, "13 Excess golden parachute\npayments"}, {14, "14 Nonqualified deferred\ncompensation"}};
    }
  }
  // Boxes the member sums and zeroes (all its money boxes but 7).
  std::vector<int> amountBoxes() const {
    return form_ == Form::Int ? std::vector<int>{1, 2, 3, 4, 5, 6, 8, 10, 11} : std::vector<int>{1, 2, 3, 4, 5, 6, 8, 9, 10, 12, 13, 14};
  }
  bool places(int box) const {
    return form_ == Form::Int ? ((box >= 1 && box <= 6) || box == 8 || box == 10 || box == 11)
                              : ((box >= 1 && box <= 6) || (box >= 8 && box <= 10) || (box >= 12 && box <= 14));
  }
  rt::Dec<11, 2>* field(int box) {
    rt::Dec<11, 2>* f[] = {nullptr, &APH.Box1, &APH.Box2, &APH.Box3, &APH.Box4, &APH.Box5, &APH.Box6, &APH.Box7,
                           &APH.Box8, &APH.Box9, &APH.Box10, &APH.Box11, &APH.Box12, &APH.Box13, &APH.Box14};
    return f[box];
  }
  void fullAmount() {
    for (int b : amountBoxes()) *field(b) = rt::Decimal();
    if (places(APV.Print1099Box)) *field(APV.Print1099Box) = APH.Amount.value();
    win.displayAll();
  }
  void allocation(bool byHand) {
    custom_ = byHand ? "1" : "0";
    if (auto* c = win.find("?BoxList")) c->disable(byHand || request_ == ui::ViewRecord);
    for (int b : amountBoxes())
      if (auto* c = win.find("?APH:Box" + std::to_string(b))) c->disable(!byHand);
    if (!byHand) fullAmount();
  }
  void boxChosen() {
    win["?BoxList"].update();
    win["?APH:Amount"].update();
    APV.Print1099Box = uint8_t(std::atoi(boxChoice_.c_str()));
    fullAmount();
  }
  void ok() {
    win.updateAll();
    APH.Box7 = form_ == Form::Misc ? rt::Decimal(box7_) : APH.Box7.value();
    if (form_ != Form::Nec && custom_ == "1") {
      rt::Decimal sum;
      for (int b : amountBoxes())
        if (b != 4 || form_ == Form::Int) sum += field(b)->value();
      if (form_ == Form::Misc) sum += APH.Box4.value();   // the MISC check adds all its money boxes
      if (!(sum == APH.Amount.value())) {
        ui::message(form_ == Form::Int ? "Please make sure the total of boxes 1-11 is equal|to the amount at the top of the window."
                                       : "Please make sure the total of all the boxes is equal|to the amount at the top of the window.",
                    "Figure Mismatch", ui::Icon::Exclamation);
        return;
      }
      APV.Print1099Box = form1099::kHandAllocated;
    }
    if (request_ == ui::ChangeRecord) {
      if (db::Access<APHistRecord>(APH).TryUpdate() != db::Level::Benign) {
        ui::message(errorTail(" Saving APHist"), "Form " + std::string(form_ == Form::Nec ? "1099-NEC" : form_ == Form::Int ? "1099-INT" : "1099-MISC"),
                    ui::Icon::Exclamation);
        return;
      }
      response_ = ui::RequestCompleted;
    }
    post(ui::Event::CloseWindow);
  }

  Form form_;
  int request_;
  int response_ = ui::RequestCancelled;
  std::array<std::string, 5> payer_, recipient_;
  std::string payerTin_, custom_ = "0", boxChoice_;
  uint8_t box7_ = 0;
};

void runPreview(Form form) {
  const int request = GlobalRequest;
  GlobalRequest = 0;
  GlobalResponse = 0;
  if (request != ui::ChangeRecord && request != ui::ViewRecord) {
    ui::message("This form can only show or change a 1099; it cannot add or delete one.", "Form 1099", ui::Icon::Exclamation);
    GlobalResponse = ui::RequestCancelled;
    return;
  }
  PreviewWindow w(form, request);
  w.Run();
  GlobalResponse = uint8_t(w.response());
}

}  // namespace

void Print1099Setup() {
  GlobalRequest = 0;
  GlobalResponse = 0;
  OptionsWindow w;
  w.Run();
}

void MagneticMediaDialog() {
  FilingDialog w;
  w.Run();
}

void UpdateAPHist() {
  const int request = GlobalRequest;
  GlobalRequest = 0;
  if (request == ui::DeleteRecord) {
    ui::message("A 1099 history row is not deleted here.", "Form APHist", ui::Icon::Exclamation);
    GlobalResponse = ui::RequestCancelled;
    return;
  }
  HistoryForm w(request);
  w.Run();
  GlobalResponse = uint8_t(w.response());
}

void Print1099NEC() {
  FormReport r({Form::Nec, "Print1099NEC", "1099nec", "1099-NEC"});
  RunReport(r);
  GlobalResponse = ui::RequestCompleted;
}

void Print1099Misc2020() {
  FormReport r({Form::Misc, "Print1099Misc2020", "1099misc2020", "1099-MISC"});
  RunReport(r);
  GlobalResponse = ui::RequestCompleted;
}

void Print1099MiscLaser() {
  FormReport r({Form::Misc, "Print1099MiscLaser", "1099misc", "1099-MISC"});
  RunReport(r);
  GlobalResponse = ui::RequestCompleted;
}

void Print1099IntLaser() {
  FormReport r({Form::Int, "Print1099IntLaser", "1099int", "1099-INT"});
  RunReport(r);
  GlobalResponse = ui::RequestCompleted;
}

void Print1096() {
  Form1096 r;
  RunReport(r);
  GlobalResponse = ui::RequestCompleted;
}

void PRINT1099LASERVER() {
  auto& m = MOD();
  m.NecTotal = m.MiscTotal = m.IntTotal = rt::Decimal();
  m.NecWithheld = m.MiscWithheld = m.IntWithheld = rt::Decimal();
  m.NecCount = m.MiscCount = m.IntCount = 0;
  m.MiscPrinted.clear();
  m.IntPrinted.clear();
  APLimitsRecord o;
  form1099::fetchOptions(o);
  if (o.PayStatusOpen == 1) Print1099NEC();
  if (o.PayStatusReady == 1) {
    if (m.Year > 2019) Print1099Misc2020();
    else Print1099MiscLaser();
  }
  if (o.PayStatusAsOf == 1) Print1099IntLaser();
  if (o.PayStatusPaid == 0 || (!o.PayStatusOpen && !o.PayStatusReady && !o.PayStatusAsOf)) return;
  const bool n = !m.NecTotal.isZero(), mi = !m.MiscTotal.isZero(), i = !m.IntTotal.isZero();
  struct Row {
    const char* set;
    const char* text;
  };
  Row row{};
  if (n && mi && i) row = {"NMI", "The program will now print three 1096 forms.|One for total Nonemployee Compensation |payments, one for total Miscellaneous payments, |one for total Interest payments.|Please load the printer with three 1096 forms."};
  else if (mi && i) row = {"MI", "The program will now print two 1096 forms.|One for total Interest payments and one for|total Miscellaneous payments.|Please load the printer with two 1096 forms."};
  else if (mi && n) row = {"MN", "The program will now print two 1096 forms.|One for total Nonemployee Compensation payments|and one for total Miscellaneous payments.|Please load the printer with two 1096 forms."};
  else if (n && i) row = {"IN", "The program will now print two 1096 forms.|One for total Nonemployee Compensation payments |and one for total Interest payments.|Please load the printer with two 1096 forms."};
  else if (n) row = {"N", "The program will now print one 1096 form for|total Nonemployee Compensation payments.|Please load the printer with one 1096 form."};
  else if (mi) row = {"M", "The program will now print one 1096 form|for total Miscellaneous payments.|Please load the printer with one 1096 form."};
  else if (i) row = {"I", "The program will now print one 1096 form|for total Interest payments.|Please load the printer with one 1096 form."};
  else return;
  ui::message(row.text, std::string(row.set).size() > 1 ? "Load 1096 Forms" : "Load 1096 Form", ui::Icon::Information);
  m.Form1096Set = row.set;
  Print1096();
}

void Preview1099Nec() { runPreview(Form::Nec); }
void Preview1099Int() { runPreview(Form::Int); }
void Preview1099Misc() { runPreview(Form::Misc); }

TWKAP_EXPORT("&Reports", 700, "&1099 Forms", Print1099Setup);

}  // namespace twkap
