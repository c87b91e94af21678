// "1099 Printing Options" and the windows it opens: the electronic filing dialog and the 1099
// history form; and the "Recalculate Balances" dialog the module offers its host.
#include "twkap/form1099/windows/form1099_windows.h"

#include <algorithm>
#include <memory>

#include "report/report.h"
#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "suite/currency.h"
#include "twkap/form1099/filing_file.h"
#include "twkap/form1099/form1099_rules.h"
#include "twkap/form1099/page_file.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/on_file.h"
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

// "Generating 1099": the filing file written while the window shows how far it is; it offers no
// way to stop the run and closes itself when the file is done or refused.
class GeneratingWindow : public ModuleWindow<ui::WindowManager> {
 public:
  // The request is copied into the window, so the caller's own may change without touching a run
  // in progress.
  explicit GeneratingWindow(const form1099::FilingRequest& request)
      : ModuleWindow("Generating 1099", ""), request_(request) {
    win.progress("?Thermometer", 0, 100);
    win.string("?PercentText", ui::use(text_));
    helpTopic("html/AP_1099_Forms.htm#electronic_1099");
  }
  // The outcome is filled by the timer event, so it is worth reading once Run has returned.
  const form1099::FilingOutcome& outcome() const { return outcome_; }
  // The work is not done while the window opens. Opening shows 0% and starts a timer, and the
  // timer's event then writes the whole file in one go, so the user has a window to look at before
  // the long step begins.
  ui::Level TakeEvent() override {
    switch (event()) {
      case ui::Event::OpenWindow:
        ModuleWindow::TakeEvent();
        show(0);
        win.timer(1);
        return ui::Level::Benign;
      case ui::Event::Timer:
        // The timer is stopped first so that it cannot fire again and start a second run of the
        // same file.
        win.timer(0);
        outcome_ = form1099::fileElectronically(request_, rt::today(), [this](long done, long total) {
          // 50 of 200 payees shows 25%. A total of 0 counts as finished, which also avoids
          // dividing by zero, and the result is held to 100 at most.
          show(int(std::min<long>(100, total > 0 ? done * 100 / total : 100)));
        });
        close();
        return ui::Level::Benign;
      case ui::Event::CloseWindow:
        return ui::Level::Notify;   // the file is written whole or not at all: no stopping half-way
      default:
        return ModuleWindow::TakeEvent();
    }
  }

 private:
  void show(int percent) {
    // Many payees can fall on the same percentage, and skipping the repeats saves a redraw for
    // each. The field starts at -1 so that the first call, with 0, still draws.
    if (percent == shown_) return;
    shown_ = percent;
    text_ = std::to_string(percent) + "% Complete";
    win["?Thermometer"].progress(percent);
    win["?PercentText"].display();
    // The file is written inside a single event, so the window would not get its usual chance to
    // redraw. The repaint is asked for here at each step.
    win.repaint();
  }
  form1099::FilingRequest request_;
  form1099::FilingOutcome outcome_;
  std::string text_;
  int shown_ = -1;
};

using form1099::Form;
using form1099::MOD;
using vendor_ui::greenBar;
using vendor_ui::shown;
using form1099::kHeights;
using form1099::taggedIds;

std::string money(const rt::Decimal& d, const char* pic = "@n-21.2") {
  std::string s = rt::clip(rt::Picture(pic).format(d));
  // Removes the padding the picture puts in front of the figure. When the text is all blanks the
  // search finds nothing, and the whole string is erased instead.
  s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
  return s;
}

// ---- the electronic filing dialog ----------------------------------------------------------------

class FilingDialog : public ModuleWindow<ui::WindowManager> {
 public:
  // `contact` and `email`: the 1096's contact typed on the options window, proposed before the user's
  explicit FilingDialog(std::string contact = "", std::string email = "")
      : ModuleWindow("Electronic 1099", "MagneticMediaDialog"), contact_(rt::clip(contact)), email_(rt::clip(email)) {
    // The entries work directly on the module's shared fields, so what is typed is still there
    // after the dialog closes. Init then sets the year, contact, folder and file name afresh at
    // the next opening.
    auto& m = MOD();
    win.spin("?TaxYear", "Information for Tax Year", ui::use(m.TaxYear, "@n_4b"), 1990, 2100);
    // wide enough for five capitals: the code shows whole as typed
    win.entry("?TransmitterCode", "Transmitter Control Code", ui::use(m.TransmitterCode, "@s5")).upper().width(44);
    win.entry("?ContactName", "Contact Name", ui::use(m.ContactName, "@s40"));
    win.entry("?ContactEmail", "Contact Email Address", ui::use(m.ContactEmail, "@s50"));
    // where the contact proposed comes from, said where it shows
    win.prompt("?ContactFrom", "The contact proposed is the 1096's (Form Specific Settings tab), else the user signed on: "
                               "type the person the IRS may call.");
    win.entry("?MOD:TargetFilename", "Filename", ui::use(m.TargetFilename, "@s20"));
    win.row("", "Folder");
    // a text box: a long folder wraps in it whole instead of being cut at the entry's edge; it holds
    // any folder the system can name
    win.text("?MOD:TargetFolder", "", ui::use(m.TargetFolder, "@s4096")).width(330);
    win.button("?LookupFolder", "").icon("~Lookup.ico").tip("Select a Folder for the exported file");
    win.end();
    win.check("?TestFile", "This is a test file (not to be processed as returns)", ui::use(m.TestFile, "@n1"));
    // once the file is written the window says so: Cancel then closes it and keeps the file
    win.prompt("?FileMade", "");
    win.buttons();
    win.button("?Generate", "Generate");
    win.button("?Cancel", "Cancel");
    win.end();
    cancelButton("?Cancel", ui::RequestCancelled);
    // The year can be typed or stepped with the spin buttons, and each raises its own event, so
    // both lead to the same handler.
    onAccepted("?TaxYear", [this] { yearChanged(); });
    onNewSelection("?TaxYear", [this] { yearChanged(); });
    onAccepted("?LookupFolder", [this] { lookupFolder(); });
    onKey("?MOD:TargetFolder", ui::F2Key, [this] { lookupFolder(); });
    onAccepted("?Generate", [this] { generate(); });
  }
  // Fills the shared fields before the base class opens the window and then displays them all, so
  // the user starts from complete proposals. F2 is announced for the folder box here, which its
  // handler depends on.
  ui::Level Init() override {
    win["?FileMade"].hide();
    win["?MOD:TargetFolder"].alert(ui::F2Key);
    auto& m = MOD();
    m.TaxYear = int(rt::year(rt::today()));
    UserFileRecord u;
    readUser(UserID.str(), u);
    // the contact typed on the 1096 tab, else the user: first name, the middle initial with its full
    // stop when there is one, last name
    const std::string initial = rt::clip(u.MiddleInitial.str());
    // With an initial this gives "First M. Last", and without one "First Last" with a single space
    // between.
    const std::string name = rt::clip(u.FirstName.str()) + " " + (initial.empty() ? "" : initial + ". ") + rt::clip(u.LastName.str());
    // The cuts to 40 and 50 characters match the lengths of the two entries.
    m.ContactName = rt::cutChars(contact_.empty() ? rt::clip(name) : contact_, 40);
    // The typed address is taken when a contact name was typed with it. An address without a name
    // is passed over for the user's own, so the name and the address proposed belong together.
    m.ContactEmail = rt::cutChars(contact_.empty() || email_.empty() ? rt::clip(u.Email.str()) : email_, 50);
    m.TargetFolder = rt::clip(DataPath.str());
    m.TargetFilename = form1099::proposedFileName(m.TaxYear);
    const ui::Level l = ModuleWindow::Init();
    win.displayAll();
    return l;
  }

 private:
  std::string contact_, email_;
  void yearChanged() {
    // The screen's value has to reach the shared field first, or the name would be built for the
    // year before the change. A file name typed by hand is replaced as well.
    win["?TaxYear"].update();
    MOD().TargetFilename = form1099::proposedFileName(MOD().TaxYear);
    win["?MOD:TargetFilename"].display();
  }
  void lookupFolder() {
    // The folder dialog works on a copy, so cancelling it leaves the folder as it was.
    std::string folder = rt::clip(MOD().TargetFolder);
    if (ui::fileDialog("Select a Folder for the exported file", folder, "*.*", ui::FileDirectory | ui::FileKeepDir)) {
      MOD().TargetFolder = folder;
      win["?MOD:TargetFolder"].display();
    }
  }
  // Collects the entries into a request, runs the progress window over it and reports the outcome.
  // The dialog stays open either way, so the user can correct a refused entry or make the file
  // again.
  void generate() {
    win.updateAll();
    auto& m = MOD();
    // the folder is one line, however the text box wrapped or took an Enter
    std::string folder;
    // A line break inside the path would name a different folder, so the breaks are taken out
    // before the path goes into the request.
    for (char c : m.TargetFolder)
      if (c != '\n' && c != '\r') folder += c;
    m.TargetFolder = folder;
    m.TaxYear = m.Year;   // the file reports the options window's year
    form1099::FilingRequest r;
    r.taxYear = m.Year;
    r.testFile = m.TestFile != 0;
    r.controlCode = m.TransmitterCode;
    r.contactName = m.ContactName;
    r.contactEmail = m.ContactEmail;
    r.folder = m.TargetFolder;
    r.fileName = m.TargetFilename;
    // The vendors come from the tags set in the options window, so the list there decides who is
    // in the file.
    r.vendors = taggedIds();
    m.TransmitterCode = rt::upper(rt::clip(m.TransmitterCode));
    GeneratingWindow progress(r);
    progress.Run();
    // This is a reference into the progress window, which stays alive to the end of the method
    // although it has already closed on the screen.
    const form1099::FilingOutcome& o = progress.outcome();
    win.displayAll();
    if (!o.written) {
      ui::message(o.problem, "Magnetic Media Reporting", ui::Icon::Exclamation);
      return;
    }
    // handed to the desktop's program for text files for the user to read, and said either way
    const bool opened = ui::openDocument(o.path);
    ui::message("Magnetic Media Reporting is now complete.  Please check|the file for viruses before submitting it to IRS/MCC|" +
                    std::to_string(o.summary.payees) + " payees in " + o.path + "||" +
                    (opened ? "The file is handed to the desktop's program for text files, where it has one, for you to read it; "
                            : "No program for text files could be started here: read the file with a text viewer; ") +
                    "saving it from a word processor would spoil its fixed-length records.",
                "Magnetic Media Reporting", ui::Icon::Information);
    win["?FileMade"].text("The file is made: " + o.path + ".|Cancel closes this window and keeps the file; Generate makes it again.");
    win["?FileMade"].hide(false);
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
    // The name is read from APV each time it is shown, so a display after fetchVendor is enough to
    // bring up the new vendor's name.
    win.string("?APV:VendorName", shown([] { return APV.VendorName.str(); })).width(160);
    win.end();
    win.entry("?APH:Year", "Year", ui::use(APH.Year, "@n_4"));
    win.entry("?APH:Amount", "Amount Paid", ui::use(APH.Amount, "@n-21.2b"));
    // The option works on text, so the vendor's numeric type is kept beside it as "0" to "3". The
    // text goes back into APV when OK is pressed.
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
  // A new row starts from cleared records with the year of the options window. An existing row
  // loads its vendor and locks the vendor and the year, so a change cannot turn it into another
  // vendor's or another year's row.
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
      // The values are noted before the user can touch them, because the shared records are edited
      // in place and would no longer hold the old ones when the change note is written.
      before_ = {APH.Amount.value(), APV.Print1099, APV.Print1099Box, rt::clip(APV.FederalID.str())};
    }
    if (request_ == ui::ViewRecord) {
      for (const char* e : {"?APH:VendorID", "?APH:Amount", "?APV:FederalID"}) win[e].readOnly();
      win["?LookupVendor"].disable();
    }
    // Set before the base class opens the window, so that the right type is selected when it first
    // appears.
    type_ = std::to_string(APV.Print1099);
    const ui::Level l = ModuleWindow::Init();
    // a new row opens with the box entry shown; a row opened for change shows it for MISC and INT only
    if (request_ != ui::InsertRecord) typeChanged();
    win.displayAll();
    return l;
  }
  // It starts as cancelled and turns to completed after a successful save, so closing the window
  // in any other way counts as a cancel.
  int response() const { return response_; }

 private:
  void fetchVendor() {
    // The record and the text copy of its type are loaded together. If one moved without the
    // other, OK would store the previous vendor's type on the new vendor.
    placeVendor(APV, APH.VendorID);   // the vendor's 1099 type is edited in APV
    type_ = std::to_string(APV.Print1099);
  }
  void typeChanged() {
    win["?APV:Print1099"].update();
    const bool box = type_ == "1" || type_ == "2";
    // boxes allocated by hand for one form are never reported on another: a new form starts with its
    // whole amount in box 1
    if (std::atoi(type_.c_str()) != APV.Print1099 && APV.Print1099Box == form1099::kHandAllocated) {
      APV.Print1099Box = 1;
      win["?APV:Print1099Box"].display();
    }
    // The box entry is for types 1 and 2. Type 3 is hidden because ok() puts it in box 1 anyway,
    // and type 0 prints no form.
    win["?APV:Print1099Box"].hide(!box);
  }
  // Opens the vendor list in selection mode. The request goes out in GlobalRequest, and the answer
  // comes back in GlobalResponse with the chosen id in APV.
  void lookup() {
    win.updateAll();
    APV.VendorID = APH.VendorID;
    GlobalRequest = ui::SelectRecord;
    BrowseAPVendor();
    if (GlobalResponse == ui::RequestCompleted) APH.VendorID = APV.VendorID;
    // The vendor is fetched after a cancel too, because the list works on the same APV record and
    // may have left it on another vendor.
    fetchVendor();
    win.displayAll();
    typeChanged();
  }
  // A number on file loads its vendor, an unknown one opens the list to choose from, and an empty
  // or zero number does nothing until OK asks for a vendor.
  void vendorTyped() {
    win["?APH:VendorID"].update();
    if (APH.VendorID == 0) return;
    if (vendorOnFile(APH.VendorID)) {
      fetchVendor();
      win.displayAll();
      typeChanged();
      return;
    }
    lookup();
  }
  void ok() {
    win.updateAll();
    // When a row is just viewed, OK closes the window as a cancel, so the caller does not refresh
    // its list for nothing.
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
    // The text becomes a number held within 0 to 3, the types the radio buttons offer.
    APV.Print1099 = uint8_t(std::clamp(std::atoi(type_.c_str()), 0, 3));
    // Nonemployee compensation goes in box 1, and the list shows the same box for this type. This
    // must come before the new values are gathered, so that the change note tells the box actually
    // saved.
    if (APV.Print1099 == 3) APV.Print1099Box = 1;
    std::string note;
    if (request_ == ui::ChangeRecord) {
      const form1099::HistoryKept after{APH.Amount.value(), APV.Print1099, APV.Print1099Box, rt::clip(APV.FederalID.str())};
      // A setting of 1 writes the note without asking, 0 writes none, and any other value asks the
      // user. The tests stop early, so the question appears in that last case alone.
      const uint8_t setting = readCompanySettings().VendorChangeNotes;
      const bool make = setting == 1 || (setting != 0 && ui::message("Add a note describing changes to this Vendor?", "Add Note?",
                                                                     ui::Icon::Question, "&Yes|&No", 1) == 1);
      if (make) note = form1099::historyNoteText(before_, after, MOD().Year);
    }
    // Both records go to one call together with the note. If it reports a problem the window stays
    // open with the entries as typed, and the response stays cancelled.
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
  // The two ids serve different ends: tags are kept by vendor, while the list and the Change
  // button find a row by its history record.
  uint32_t vendorId = 0, recordId = 0;
  std::string name, federalId, type;
  std::string allocation;   // why its hand allocation cannot be reported ("" when it can)
  rt::Decimal amount;
  int box = 0;
  uint8_t print1099 = 0;
};

class OptionsWindow : public ModuleWindow<ui::WindowManager> {
 public:
  OptionsWindow() : ModuleWindow("1099 Printing Options", "Print1099Setup") {
    const int thisYear = int(rt::year(rt::today()));
    // The year is set before the controls are made, as the spin box works directly on this field.
    MOD().Year = int16_t(form1099::defaultTaxYear(rt::today()));
    win.row();
    // The range runs from four years back to the current year, so in 2025 it offers 2021 to 2025.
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
    // a company that shows its currency token has the minimum in the token's picture
    const std::string minimumPicture =
        form1099::companyUsesCurrencyToken() ? suite::EDITCURRENCY(rt::Decimal(), "@n$-11.2b", "Token") : "@n$-11.2b";
    win.entry("?MinimumAmount1099", "1099 Minimum", ui::use(minimum_, minimumPicture));
    win.entry("?APL:ReportFormat", "Payer's State", ui::use(opt_.ReportFormat, "@s2")).upper();
    win.entry("?APL:NameFrom", "State Tax ID Number", ui::use(opt_.NameFrom, "@s15")).tip("State Tax Identification Number");
    win.end();
    win.check("?APL:PayStatusUnposted", "Mask Vendor Id (XX-XXX1234 or XXX-XX-1234)", ui::use(opt_.PayStatusUnposted, "@n1"));
    win.prompt("?MaskNote", "Select this option ONLY when printing Copy B for distribution to the vendor.");
    win.row();
    // Many of the option record's fields serve a purpose their names do not tell, this one the
    // kind of paper. The reports read the same fields, so a control bound to another field needs
    // the matching change there.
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
    win.prompt("?FormsToPrint", "Forms to Print");
    // The fields must match those the form reports read: each type has its own tick, height and
    // spacing. A mix-up here would move another type's forms on the paper.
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
    // The list stores the word itself, not its position. The reports compare these exact words, so
    // renaming one in kHeights leaves a saved setting that matches nothing.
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

    // Names are ordered in capitals, so upper and lower case do not split the list into separate
    // runs.
    src_.field("name", [](const ListRow& r) { return rt::upper(r.name); }).order("name");
    src_.identity([](const ListRow& r) { return int64_t(r.recordId); });
    list_ = std::make_unique<ui::Browse>(*this, win["?Browse:1"], src_);
    list_->column("", "", shown([] { return std::string(); }), 12).iconOnly = true;
    // The columns show the fields of buf_, the one row buffer the source shares with the list, and
    // so take no row number of their own.
    list_->column("", "Vendor ID", shown([this] { return std::to_string(buf_.vendorId); }), 34, ui::Align::Right);
    list_->column("", "Name", shown([this] { return buf_.name; }), 150);
    list_->column("", "Federal ID", shown([this] { return form1099::maskTin(buf_.federalId); }), 56);
    list_->column("", "Amount", shown([this] { return money(buf_.amount); }), 60, ui::Align::Right);
    list_->column("", "1099 Type", shown([this] { return buf_.type; }), 36);
    list_->column("", "Box", shown([this] { return buf_.box ? std::to_string(buf_.box) : std::string(); }), 24, ui::Align::Right);
    // The icon numbers count from 1 in this order: 1 is the empty box and 2 the ticked one, as
    // onRow picks them.
    list_->icons({"~checkoff.ico", "~checkon.ico"});
    list_->onRow([this](ui::Row& row) { row.cells[0].icon = isTagged(TagQue, buf_.vendorId) ? 2 : 1; });
    list_->onPage([this](std::vector<ui::Row>& rows) {
      greenBar(rows);
      win["?SENDTO"].disable(rows.empty());
      win["?Change"].disable(rows.empty());
    });

    // Close saves the options and closes; a save refused keeps the window open with what was typed
    onAccepted("?Close", [this] { closeSaving(); });
    onAccepted("?MOD:Year", [this] { yearChanged(); });
    onNewSelection("?MOD:Year", [this] { yearChanged(); });
    onAccepted("?Tag", [this] { toggle(true); });
    onKey("?Browse:1", ui::SpaceKey, [this] { toggle(true); });
    onKey("?Browse:1", ui::MouseLeft, [this] {
      // A click in the first column, where the tick stands, changes the tag and leaves the
      // highlight where it is. A click in any other column changes no tag.
      if (list_->mouseColumn() == 1 && list_->mouseRow() > 0) toggle(false);
    });
    onAccepted("?TagAll", [this] {
      // The tags are emptied first and built again from the rows of the shown year, so vendors
      // tagged under another year drop out. Rows whose hand allocation does not add up are
      // gathered and told in one message at the end.
      TagQue.free();
      std::vector<std::string> refused;
      for (const auto& r : rows_)
        if (r.allocation.empty()) tagId(TagQue, r.vendorId);
        else refused.push_back(r.allocation);
      reload();
      tellAllocations(refused);
    });
    onAccepted("?UntagAll", [this] {
      TagQue.free();
      reload();
    });
    onAccepted("?Recalc", [this] { recalculate(); });
    onAccepted("?Insert", [this] { history(ui::InsertRecord); });
    onKey("?Browse:1", ui::InsertKey, [this] { history(ui::InsertRecord); });
    onKey("", ui::AltKey | ui::letterKey('I'), [this] { history(ui::InsertRecord); });
    onAccepted("?Change", [this] { history(ui::ChangeRecord); });
    for (const char* c : {"?APL:PayStatusOpen", "?APL:PayStatusReady", "?APL:PayStatusAsOf"})
      onAccepted(c, [this] { enableForms(); });
    onAccepted("?AlignNEC", [this] { align(Print1099NEC); });
    // the MISC sample is the earlier layout whatever the year (the 2020 layout prints through the forms)
    onAccepted("?AlignMISC", [this] { align(Print1099MiscLaser); });
    onAccepted("?AlignINT", [this] { align(Print1099IntLaser); });
    onAccepted("?Electronic", [this] {
      // The contact is handed over as typed, even when it has not been saved yet, so the screen
      // has to be read first.
      win.updateAll();
      FilingDialog w(opt_.LienCPFilename.str(), opt_.LienUPFilename.str());
      w.Run();
      reload();
    });
    onAccepted("?Print", [this] { printRun(); });
    onKey("?Print", ui::MouseRight, [this] { PrintMenu([this] { printRun(); }); });
    onKey("?Browse:1", ui::MouseRight, [this] {
      if (!list_->rows().empty() && ui::popup("-|SendTo") == 1) press("?SENDTO");
    });
    onAccepted("?SENDTO", [this] { sendListContents(*list_, "1099 Amounts for Tax Year " + std::to_string(MOD().Year), false); });
  }
  // The order counts: the options are loaded before the window shows them, they are on the screen
  // before the form rows are enabled, and the list is filled last for the year set here.
  ui::Level Init() override {
    for (int k : {ui::SpaceKey, ui::MouseLeft, ui::MouseRight, ui::InsertKey}) win["?Browse:1"].alert(k);
    win.alert(ui::AltKey | ui::letterKey('I'));
    win["?Print"].alert(ui::MouseRight);
    // The second copy keeps the minimum as it was read, so that the save can tell it from what the
    // user has typed since.
    minimum_ = minimumRead_ = form1099::companyMinimum();
    const std::string problem = form1099::fetchOptions(opt_, &read_.row, &read_.rev);
    if (!problem.empty()) ui::message(problem, "1099 Printing Options", ui::Icon::Exclamation);
    // The printing order starts at vendor name each time the window opens, whatever was saved
    // last.
    opt_.InvoicePrintOrder = "A";
    MOD().Year = int16_t(form1099::defaultTaxYear(rt::today()));
    rights_ = readUserRights(UserID.str());
    // The tag queue is shared with the rest of the module, so the window empties it on opening and
    // again on closing. Tags left from elsewhere would otherwise be printed or filed.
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
  // The tick is passed by reference and bound to the control, so the argument must be a field that
  // lives as long as the window, as the members of opt_ do.
  void formRow(const std::string& form, const std::string& check, uint8_t& on, const std::string& height, ui::Use heightUse,
               const std::string& space, ui::Use spaceUse) {
    win.row();
    win.check(check, "1099-" + form, ui::use(on, "@n1"));
    win.dropList(height, "Print Height", std::move(heightUse)).items(kHeights);
    win.spin(space, "Space between forms", std::move(spaceUse), -99, 99);
    win.prompt("?AlignPrompt" + form, "Print Alignment");
    win.button("?Align" + form, "1099-" + form).tip("Print Alignment");
    win.end();
  }
  // With no form type ticked, Print ticks the forms the tagged vendors are set to receive (1099-NEC,
  // -MISC, -INT, as the vendor's 1099 box says); the window shows them ticked.
  void tickFormsOfTagged() {
    // One tagged vendor of type 3 and one of type 1 tick the 1099-NEC and the 1099-MISC. A vendor
    // that cannot be read, or is set to print no 1099, ticks nothing. Ticks are set here and none
    // is taken away.
    for (uint32_t id : taggedIds()) {
      APVendorRecord v;
      if (!readVendor(id, v)) continue;
      if (v.Print1099 == uint8_t(Form::Nec)) opt_.PayStatusOpen = 1;
      if (v.Print1099 == uint8_t(Form::Misc)) opt_.PayStatusReady = 1;
      if (v.Print1099 == uint8_t(Form::Int)) opt_.PayStatusAsOf = 1;
    }
    // The new ticks must be shown before enableForms runs, because it starts by reading the screen
    // back and would overwrite them with the old empty boxes.
    for (const char* c : {"?APL:PayStatusOpen", "?APL:PayStatusReady", "?APL:PayStatusAsOf"}) win[c].display();
    enableForms();
  }
  void enableForms() {
    win.updateAll();
    const std::pair<const char*, std::pair<const char*, const char*>> rows[] = {
        {"?APL:PayStatusOpen", {"?APL:LabelFormat", "?APL:FPFrom"}},
        {"?APL:PayStatusReady", {"?APL:JobFrom", "?APL:BarColor"}},
        {"?APL:PayStatusAsOf", {"?APL:JobTo", "?APL:RefTo"}}};
    // The values are copied after the screen has been read, in the same order as the rows above,
    // so index 1 is the 1099-MISC in both arrays.
    const uint8_t on[] = {opt_.PayStatusOpen, opt_.PayStatusReady, opt_.PayStatusAsOf};
    for (size_t i = 0; i < 3; ++i) {
      win[rows[i].second.first].disable(!on[i]);
      win[rows[i].second.second].disable(!on[i]);
    }
  }
  // Builds the list again from the history of the chosen year. The tags are left alone, so vendors
  // tagged before a change of year stay tagged.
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
      // Type 3 shows box 1 whatever the vendor's record holds, in line with what the history form
      // saves for it.
      r.box = h.vendor.Print1099 == 3 ? 1 : h.vendor.Print1099Box;
      // The reason is worked out once for each row, and toggle and Tag All then go by this stored
      // text. It therefore has to be refreshed by a new fill after an amount or an allocation
      // changes.
      r.allocation = form1099::allocationProblem(h.vendor, h.hist, MOD().Year);
      rows_.push_back(r);
    }
    reload();
  }
  void reload() {
    // The highlight is kept by its place in the list. If the list has become shorter than that
    // place, it stays where the reset put it.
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
  // Vendors whose boxes allocated by hand no longer add up to the year's amount are not tagged.
  void tellAllocations(const std::vector<std::string>& problems) {
    if (problems.empty()) return;
    std::string text = problems.size() == 1 ? "This vendor's 1099 cannot be reported until its amount is allocated again:"
                                            : "These vendors' 1099s cannot be reported until their amounts are allocated again:";
    // Each "|" starts a new line in the message, so every vendor's problem gets a line of its own.
    for (const auto& p : problems) text += "|" + p;
    ui::message(text, "1099 Boxes Do Not Add Up", ui::Icon::Exclamation);
  }
  // Turns the selected vendor's tag on or off. A vendor whose boxes do not add up cannot be
  // tagged, but one that is already tagged can still be untagged, as the check looks at untagged
  // vendors alone.
  void toggle(bool moveDown) {
    if (!list_->fetchSelected()) return;
    if (!isTagged(TagQue, buf_.vendorId) && !buf_.allocation.empty()) {
      tellAllocations({buf_.allocation});
      return;
    }
    // untagId tells whether it removed a tag, so a vendor that had none is tagged in the same
    // line.
    if (!untagId(TagQue, buf_.vendorId)) tagId(TagQue, buf_.vendorId);
    // The place is noted before the reload and used afterwards to step to the row below.
    const int sel = list_->selected();
    reload();
    if (!moveDown) return;
    // the next row; on the last row in sight the list scrolls one row down to it (the last row of
    // all keeps the highlight), so that repeated presses tag a run of rows however long the list
    if (sel < int(list_->rows().size())) list_->selectRow(sel + 1);
    else list_->scroll(1);
  }
  void recalculate() {
    if (ui::message("This program will recalculate Year to Date Paid |balances for the current year and each prior year |in each vendor record.",
                    "Recalculate Balances?", ui::Icon::Question, "&Proceed|&Cancel", 1) != 1)
      return;
    win["?RecalcText"].unhide();
    win["?RecalcProgress"].unhide().progress(0);
    win.busy(true);
    const form1099::BalanceRecalc r = form1099::recalculateBalances(rt::today(), [this](int done, int of) {
      // With nothing to go through the bar goes straight to 100, which also avoids dividing by
      // zero.
      win["?RecalcProgress"].progress(of ? done * 100 / of : 100);
      win.repaint();
    });
    win.busy(false);
    win["?RecalcText"].hide();
    win["?RecalcProgress"].hide();
    if (r.done) ui::message("Figures have been recalculated.", "Process Complete", ui::Icon::Information);
    else ui::message(r.problem, "Recalculate Balances", ui::Icon::Exclamation);
    // The list is read again after a failure too, so it shows what the records hold and not the
    // figures from before the run.
    fill();
  }
  // Opens the history form for a new row or for the selected one. The right to change vendors is
  // checked first, since the form edits the vendor's record as well as the history row.
  void history(int request) {
    if (!rights_.changeVendors) {
      ui::message("This user is not allowed to make changes|to Vendor records.", "Access Denied", ui::Icon::Hand);
      return;
    }
    if (request == ui::ChangeRecord) {
      if (!list_->fetchSelected()) return;
      // Change works on the shared APH record, so the selected row has to be loaded there before
      // the form opens. If it can no longer be found, nothing opens.
      if (!form1099::placeHistory(APH, buf_.recordId)) return;
    }
    GlobalRequest = uint8_t(request);
    UpdateAPHist();
    if (GlobalResponse == ui::RequestCompleted) fill();
  }
  bool saveOptions() {
    win.updateAll();
    const std::string problem = form1099::saveOptions(opt_, read_, minimum_, minimumRead_);
    if (!problem.empty()) {
      ui::message(problem, "1099 Printing Options", ui::Icon::Exclamation);
      return false;
    }
    // After a successful save the stored minimum is the typed one, so the next save must compare
    // against that. A failed save leaves the old value in place.
    minimumRead_ = minimum_;
    return true;
  }
  void closeSaving() {
    if (saveOptions()) close(ui::RequestCompleted);
  }
  // Checks everything that could stop the run before anything prints: tagged vendors, a ticked
  // form type, allocations that add up, and saved options. Each failed check ends the run with a
  // message, apart from the save, which gives its own.
  void printRun() {
    // "Print Report Directly to Default Printer" holds for this run only, however it ends
    struct PreviewBack {
      // The destructor runs at every way out of the method, including the early returns, so
      // preview is on again for the next report.
      ~PreviewBack() {
        if (GLO.PrintPreview == 0) GLO.PrintPreview = 1;
      }
    } previewBack;
    win.updateAll();
    if (TagQue.records() == 0) {
      ui::message("Please tag one or more vendors for 1099 printing.", "No Vendors Tagged", ui::Icon::Exclamation);
      return;
    }
    if (!opt_.PayStatusOpen && !opt_.PayStatusReady && !opt_.PayStatusAsOf) tickFormsOfTagged();
    // The test is repeated because the tagged vendors may all be set to print no 1099, in which
    // case the step above ticked nothing.
    if (!opt_.PayStatusOpen && !opt_.PayStatusReady && !opt_.PayStatusAsOf) {
      ui::message("No form type is ticked: tick 1099-NEC, 1099-MISC or 1099-INT under \"Forms to Print\" on the Form Specific "
                  "Settings tab, then print.", "No Form Type Selected", ui::Icon::Exclamation);
      return;
    }
    // known before printing: a hand allocation that no longer adds up is not printed as if it did
    std::vector<Form> forms;
    // Just the ticked types are checked, so a bad allocation for a form that will not be printed
    // does not hold up the others.
    if (opt_.PayStatusOpen) forms.push_back(Form::Nec);
    if (opt_.PayStatusReady) forms.push_back(Form::Misc);
    if (opt_.PayStatusAsOf) forms.push_back(Form::Int);
    if (const auto problems = form1099::allocationProblems(taggedIds(), MOD().Year, forms); !problems.empty()) {
      tellAllocations(problems);
      return;
    }
    // The form driver and each report read the options from the file again, so unsaved entries
    // would have no effect on the printing.
    if (!saveOptions()) return;
    MOD().AlignmentPrint = 0;
    ReportFilter = std::to_string(opt_.LimitID);
    PRINT1099LASERVER();
  }
  // Prints a sample of one form type. The options are saved first, so the height and spacing just
  // typed are the ones being tried out.
  void align(void (*report)()) {
    if (!saveOptions()) return;
    ReportFilter = std::to_string(opt_.LimitID);
    // The reports look at this flag to queue two sample entries in place of the tagged vendors. It
    // is cleared straight after the report, so that a later run prints the real forms.
    MOD().AlignmentPrint = 1;
    MOD().Total1099 = rt::Decimal();
    MOD().Count1099 = 0;
    MOD().MiscPrinted.clear();
    MOD().IntPrinted.clear();
    report();
    MOD().AlignmentPrint = 0;
  }

  APLimitsRecord opt_;
  ReadStamp read_;                   // the options' row as this window read or last saved it
  rt::Decimal minimum_, minimumRead_;
  UserRights rights_;
  std::vector<ListRow> rows_;
  // The order of these last three members matters: the source refers to the rows and the buffer,
  // and the list is built on the source. Members are destroyed in reverse order, so the list goes
  // first.
  ListRow buf_;
  ui::VectorSource<ListRow> src_{rows_, buf_};
  std::unique_ptr<ui::Browse> list_;
};

// ---- "Recalculate Balances" ----------------------------------------------------------------------

// Asks a year and whether to go on; the answer stays in MOD:RecalcYear and MOD:RecalcProceed.  It
// changes no record and starts nothing: the recalculation runs from the printing options.
class RecalcYtdDialog : public ModuleWindow<ui::WindowManager> {
 public:
  // The entry works on the shared year field, so the caller finds the answer there after the
  // window has closed, together with the mark that Proceed sets.
  RecalcYtdDialog() : ModuleWindow("Recalculate Balances", "RecalcYTD") {
    win.prompt("?Text", "This program will recalculate Year to Date Paid balances in each vendor record. ");
    win.row();
    win.spin("?RecalcYear", "Recalculate for the year of :", ui::use(MOD().RecalcYear, "@n_4b"), 0, 9999);
    win.end();
    win.buttons();
    win.button("?Proceed", "&Proceed");
    win.button("?Cancel", "&Cancel");
    win.end();
    cancelButton("?Cancel");
    onAccepted("?Proceed", [this] {
      win.updateAll();
      MOD().RecalcProceed = 1;
      close(ui::RequestCompleted);
    });
  }
  ui::Level Init() override {
    // Last year is proposed at each opening, in place of the year entered the time before.
    MOD().RecalcYear = int16_t(rt::year(rt::today()) - 1);
    MOD().RecalcProceed = 0;   // closed any way but Proceed: not to go on
    return ModuleWindow::Init();
  }
};

}  // namespace

void Print1099Setup() {
  // Both fields are shared by all windows, so values left by an earlier one are cleared before
  // this window opens.
  GlobalRequest = 0;
  GlobalResponse = 0;
  OptionsWindow w;
  w.Run();
}

void MagneticMediaDialog() {
  // Without a contact handed over, the dialog proposes the user signed on. The vendors are still
  // those tagged at that moment, since generate() reads the shared tags.
  FilingDialog w;
  w.Run();
}

void UpdateAPHist() {
  // The request is taken and cleared at once, so that it is not still standing when the next
  // window opens and reads the same field.
  const int request = GlobalRequest;
  GlobalRequest = 0;
  // Deleting is refused with a message and answered as a cancel, so the caller's list stays as it
  // is.
  if (request == ui::DeleteRecord) {
    ui::message("A 1099 history row is not deleted here.", "Form APHist", ui::Icon::Exclamation);
    GlobalResponse = ui::RequestCancelled;
    return;
  }
  HistoryForm w(request);
  w.Run();
  // The form's own response is passed on here, after Run has returned, so it replaces whatever the
  // vendor list left in the shared field during a lookup.
  GlobalResponse = uint8_t(w.response());
}

void RecalcYTD() {
  RecalcYtdDialog w;
  w.Run();
}

// The printing options are offered under the Reports menu. The other two entries name no menu, and
// UpdateAPHist expects its caller to have set GlobalRequest, and to have loaded APH when a row is
// changed or viewed.
TWKAP_EXPORT("&Reports", 700, "&1099 Forms", Print1099Setup);
TWKAP_EXPORT("", 0, "Recalculate Balances", RecalcYTD);
TWKAP_EXPORT("", 0, "Vendor 1099 History", UpdateAPHist);

}  // namespace twkap
