// The saved formats of the proof listing, the sales-tax and the GST/PST reports: one list window and
// one form for the three families.  The form edits its format and the picked lists in memory; they
// reach the file together at OK or Save and Print, through the format writer that keeps the lock.
#include <algorithm>
#include <memory>
#include <sstream>

#include "db/view.h"
#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/analysis/format_rules.h"
#include "twkap/analysis/windows/format_lookups.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/proof_listing/proof_rules.h"
#include "twkap/proof_listing/windows/proof_windows.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/on_file.h"
#include "twkap/shared/windows/saved_formats_windows.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "twkap/windows/exports.h"
#include "twkap/shared/tax_mode.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/services.h"
#include "ui/view_source.h"

namespace twkap {

namespace {

using namespace proof;
using vendor_ui::shown;
using vendor_ui::text;

std::string clip(const std::string& s) { return rt::clip(s); }
bool canada() { return canadianTaxes(); }

enum class Family { Proof, Tax, Gst };

const char* familyName(Family f) { return f == Family::Proof ? kProofFamily : f == Family::Tax ? kTaxFamily : kGstFamily; }

// Runs the family's report on a stored format, then turns the preview back on when it was off.
void printFormat(Family fam, const APLimitsRecord& f) {
  ReportFilter = std::to_string(f.LimitID);
  if (fam == Family::Proof) f.SeparateByJob ? PrintAPProofOld() : PrintAPProof();
  else if (fam == Family::Tax) PrintAPTaxReport();
  else PrintGSTPST();
  if (GLO.PrintPreview == 0) GLO.PrintPreview = 1;
}

using format_lookups::pickJob;
using format_lookups::pickVendor;

uint32_t pickCustomer() {
  GlobalRequest = ui::SelectRecord;
  BROWSEARCUST();
  return GlobalResponse == ui::RequestCompleted ? ARC.CustomerID : 0;
}

// ---- the picked-list editor ------------------------------------------------------------------------

class PickedListWindow : public ModuleWindow<ui::WindowManager> {
 public:
  enum Kind { Vendors, Jobs, Customers, Tests };
  PickedListWindow(const std::string& title, const std::string& prompt, Kind kind, const std::vector<std::string>& values)
      : ModuleWindow(title, kind == Tests ? "BrowseLimListUD" : "UpdateLimList"), kind_(kind) {
    for (const auto& v : values) text_ += (text_.empty() ? "" : "\n") + v;
    win.text("?Values", prompt, ui::use(text_, "@s4000"));
    win.buttons();
    if (kind_ != Tests) win.button("?AddValue", "&Add from List...");
    win.button("?OK", "&OK");
    win.button("?Cancel", "Cancel");
    win.end();
    cancelButton("?Cancel");
    onAccepted("?OK", [this] {
      if (acceptAll() && valid()) close(ui::RequestCompleted);
    });
    if (kind_ != Tests)
      onAccepted("?AddValue", [this] {
        std::string v;
        if (kind_ == Vendors) {
          if (const uint32_t id = pickVendor()) v = std::to_string(id);
        } else if (kind_ == Customers) {
          if (const uint32_t id = pickCustomer()) v = std::to_string(id);
        } else {
          v = pickJob();
        }
        if (v.empty()) return;
        text_ += (text_.empty() ? "" : "\n") + v;
        win["?Values"].text(text_);
      });
  }
  std::vector<std::string> values() const {
    std::vector<std::string> out;
    std::istringstream in(text_);
    for (std::string line; std::getline(in, line);)
      if (!clip(line).empty() && std::find(out.begin(), out.end(), clip(line)) == out.end()) out.push_back(clip(line));
    return out;
  }

 private:
  // Every value must name a record on file (or be a test "n=text"); the first that does not is named.
  bool valid() {
    for (const auto& v : values()) {
      bool ok = true;
      std::string what;
      if (kind_ == Vendors || kind_ == Customers) {
        char* end = nullptr;
        const unsigned long id = std::strtoul(v.c_str(), &end, 10);
        ok = end && !*end && (kind_ == Vendors ? vendorOnFile(uint32_t(id)) : customerOnFile(uint32_t(id)));
        what = kind_ == Vendors ? "is not the number of a vendor on file." : "is not the number of a customer on file.";
      } else if (kind_ == Jobs) {
        ok = jobOnFile(rt::upper(v));
        what = "is not a job on file.";
      } else {
        const size_t eq = v.find('=');
        const int n = eq == std::string::npos ? 0 : std::atoi(v.substr(0, eq).c_str());
        ok = n >= 1 && n <= 15;
        what = "is not a test: write the user field's number (1 to 15), \"=\" and the text.";
      }
      if (!ok) {
        ui::message("\"" + v + "\" " + what, win.title(), ui::Icon::Exclamation);
        select("?Values");
        return false;
      }
    }
    return true;
  }
  Kind kind_;
  std::string text_;
};

void editNumbers(const std::string& title, PickedListWindow::Kind kind, std::vector<uint32_t>& values) {
  std::vector<std::string> now;
  for (uint32_t v : values) now.push_back(std::to_string(v));
  PickedListWindow w(title, "One number a line", kind, now);
  if (w.Run() != ui::RequestCompleted) return;
  values.clear();
  for (const auto& v : w.values()) values.push_back(uint32_t(std::strtoul(v.c_str(), nullptr, 10)));
}
void editTexts(const std::string& title, const std::string& prompt, PickedListWindow::Kind kind, std::vector<std::string>& values) {
  PickedListWindow w(title, prompt, kind, values);
  if (w.Run() != ui::RequestCompleted) return;
  values.clear();
  for (const auto& v : w.values()) values.push_back(kind == PickedListWindow::Tests ? v : rt::upper(v));
}

constexpr const char* kTestPrompt = "One test a line: the user field's number, \"=\" and the text (a trailing * matches any ending)";

// ---- the form ---------------------------------------------------------------------------------------

class FormatForm : public ModuleWindow<ui::WindowManager> {
 public:
  FormatForm(Family fam, int req)
      : ModuleWindow(fam == Family::Proof ? "Update the Proof Listing Limits"
                     : fam == Family::Tax ? "Update the Tax Report Limits"
                                          : "Update the GST / PST Limits",
                     fam == Family::Proof ? "UpdateAPProofLimits" : fam == Family::Tax ? "UpdateAPTaxReportLimits" : "UpdateGSTPSTLimits"),
        fam_(fam) {
    request = req;
    auto& f = rec_;
    win.group("?AllGroup", "");
    win.row();
    FormatHead(win, "APL", text(f.ReportTitle), text(f.UserID), ui::use(f.Locked, "@n1"));
    win.end();
    win.sheet("?Sheet");
    win.tab("?Tab:Select", "Selection");
    win.row();
    if (fam_ != Family::Proof) datesGroup();
    vendorGroup();
    if (fam_ == Family::Gst) customerGroup();
    else jobGroup();
    win.end();
    if (fam_ == Family::Proof) {
      win.row();
      win.group("?RefGroup", "Reference Numbers");
      win.check("?APL:SelectedRef", "Select References:", ui::use(f.SelectedRef, "@n1"));
      win.row("?RefFromRow", "From");
      win.entry("?APL:RefFrom", "", ui::use(f.RefFrom, "@n_11b"));
      win.end();
      win.row("?RefToRow", "To");
      win.entry("?APL:RefTo", "", ui::use(f.RefTo, "@n_11b"));
      win.end();
      win.end();
      win.group("?TypeGroup", "Invoice Type");
      win.option("?APL:InvoiceType", "", text(f.InvoiceType));
      win.radio("?Type:T", "Trade", "T");
      win.radio("?Type:S", "Subcontract", "S");
      win.radio("?Type:B", "Both", "B");
      win.end();
      win.end();
      win.end();
    }
    if (fam_ == Family::Tax) {
      win.row();
      win.group("?StateGroup", canada() ? "Provinces" : "States");
      win.dropList("?APL:LabelFormat", canada() ? "Provinces to include" : "States to include", text(f.LabelFormat));
      win.end();
      win.group("?NonJobGroup", "Job or Non Job");
      win.option("?APL:NonJob", "", ui::use(f.NonJob, "@n1"));
      win.radio("?NonJob:0", "All Invoices", "0");
      win.radio("?NonJob:1", "Job Invoices Only", "1");
      win.radio("?NonJob:2", "Non-Job Invoices Only", "2");
      win.end();
      win.end();
      win.end();
    }
    win.end();
    win.tab("?Tab:Format", "Report Format");
    win.row();
    if (fam_ == Family::Proof) {
      win.group("?OrderGroup", "Print Order");
      win.option("?APL:PrintOrder", "", text(f.PrintOrder));
      win.radio("?Order:E", "Entry Order", "E");
      win.radio("?Order:V", "Vendor Order", "V");
      win.end();
      win.end();
      win.group("?OptionsGroup", "Format Options");
      win.check("?APL:NonJob", "Print Non Job Invoices", ui::use(f.NonJob, "@n1"));
      win.check("?APL:Overpayments", "Check for Sub Overpayments", ui::use(f.Overpayments, "@n1"));
      win.check("?APL:DuplicateNumber", "Check for Duplicate Invoice Numbers", ui::use(f.DuplicateNumber, "@n1"));
      win.check("?APL:DuplicateAmount", "Check for Duplicate Invoice Amounts", ui::use(f.DuplicateAmount, "@n1"));
      win.check("?APL:PayStatusUnposted", "Show Simplified Detail Descriptions", ui::use(f.PayStatusUnposted, "@n1"));
      win.check("?APL:SeparateByJob", "Use Legacy Report Format", ui::use(f.SeparateByJob, "@n1"));
      win.end();
    }
    if (fam_ == Family::Tax) {
      win.group("?OrderGroup", "Print Order");
      win.option("?APL:PrintOrder", "", text(f.PrintOrder));
      win.radio("?Order:d", "Invoice Date", "d");
      win.radio("?Order:v", "Vendor Name", "v");
      win.end();
      win.end();
      win.group("?TypesGroup", "Invoice Types");
      win.option("?APL:InvoiceType", "", text(f.InvoiceType));
      win.radio("?Type:A", "All Invoice Types", "A");
      win.radio("?Type:T", "Trade Invoices Only", "T");
      win.radio("?Type:S", "Subcontract Invoices Only", "S");
      win.end();
      win.end();
      win.group("?FormatGroup", "Report Format");
      win.option("?APL:ReportFormat", "", text(f.ReportFormat));
      win.radio("?Format:S", "Summary", "S");
      win.radio("?Format:D", "Detail", "D");
      win.end();
      win.end();
    }
    win.group("?OrientationGroup", "Orientation");
    win.option("?APL:Orientation", "", text(f.Orientation));
    win.radio("?Orientation:P", "Portrait", "P");
    win.radio("?Orientation:L", "Landscape", "L");
    win.end();
    win.end();
    if (fam_ != Family::Proof) {
      win.group("?BarsGroup", "Options");
      win.row();
      win.check("?APL:ColorBars", "Readability Bars", ui::use(f.ColorBars, "@n1"));
      win.button("?BarColor", "      ", "Choose the colour of the bars");
      win.end();
      win.end();
    }
    win.end();
    win.end();
    win.end();
    win.end();
    win.buttons();
    win.button("?LoadDefaults", "Load Defaults");
    win.button("?OK", "&OK");
    win.button("?Cancel", "&Cancel");
    win.button("?Help", "&Help");
    win.button("?SaveAndPrint", "Save and &Print");
    win.end();
    cancelButton("?Cancel");
    onAccepted("?OK", [this] { ok(); });
    onAccepted("?SaveAndPrint", [this] { saveAndPrint(); });
    onAccepted("?LoadDefaults", [this] { loadDefaultsPressed(); });
    for (const char* c : {"?APL:SelectedVendors", "?APL:SelectedJobs", "?APL:SelectedRef", "?APL:SelectedDates"})
      if (win.find(c)) {
        onAccepted(c, [this] { applyGroups(); });
        onNewSelection(c, [this] { applyGroups(); });
      }
    onAccepted("?APL:VendorFrom", [this] { numberAccepted(rec_.VendorFrom, &rec_.VendorTo, false); });
    onAccepted("?APL:VendorTo", [this] { numberAccepted(rec_.VendorTo, nullptr, false); });
    onAccepted("?LookupVendorFrom", [this] { lookupNumber(rec_.VendorFrom, false); });
    onAccepted("?LookupVendorTo", [this] { lookupNumber(rec_.VendorTo, false); });
    onKey("?APL:VendorFrom", ui::F2Key, [this] { lookupNumber(rec_.VendorFrom, false); });
    onKey("?APL:VendorTo", ui::F2Key, [this] { lookupNumber(rec_.VendorTo, false); });
    onAccepted("?EditVendorList", [this] { editNumbers("Vendor List", PickedListWindow::Vendors, lists_.vendors); });
    onAccepted("?VendorUD", [this] { editTexts("User Defined Vendor Tests", kTestPrompt, PickedListWindow::Tests, lists_.vendorTests); });
    if (fam_ == Family::Gst) {
      onAccepted("?APL:RefFrom", [this] { customerAccepted(true); });
      onAccepted("?APL:RefTo", [this] { customerAccepted(false); });
      onAccepted("?LookupRefFrom", [this] { lookupCustomer(rec_.RefFrom); });
      onAccepted("?LookupRefTo", [this] { lookupCustomer(rec_.RefTo); });
      onKey("?APL:RefFrom", ui::F2Key, [this] { lookupCustomer(rec_.RefFrom); });
      onKey("?APL:RefTo", ui::F2Key, [this] { lookupCustomer(rec_.RefTo); });
      onAccepted("?EditCustomerList", [this] { editNumbers("Customer List", PickedListWindow::Customers, lists_.customers); });
    } else {
      onAccepted("?APL:JobFrom", [this] { jobAccepted(rec_.JobFrom, &rec_.JobTo); });
      onAccepted("?APL:JobTo", [this] { jobAccepted(rec_.JobTo, nullptr); });
      onAccepted("?LookupJobFrom", [this] { lookupJob(rec_.JobFrom); });
      onAccepted("?LookupJobTo", [this] { lookupJob(rec_.JobTo); });
      onKey("?APL:JobFrom", ui::F2Key, [this] { lookupJob(rec_.JobFrom); });
      onKey("?APL:JobTo", ui::F2Key, [this] { lookupJob(rec_.JobTo); });
      onAccepted("?EditJobList", [this] { editTexts("Job List", "Job IDs, one a line", PickedListWindow::Jobs, lists_.jobs); });
      onAccepted("?JobUD", [this] { editTexts("User Defined Job Tests", kTestPrompt, PickedListWindow::Tests, lists_.jobTests); });
    }
    onAccepted("?CalendarFrom", [this] { pickDate(rec_.DateFrom); });
    onAccepted("?CalendarTo", [this] { pickDate(rec_.DateTo); });
    if (fam_ != Family::Proof) {
      onKey("?APL:DateFrom", ui::F2Key, [this] { pickDate(rec_.DateFrom); });
      onKey("?APL:DateTo", ui::F2Key, [this] { pickDate(rec_.DateTo); });
    }
    onAccepted("?BarColor", [this] {
      const int32_t c = PickBarColor(rec_.BarColor);
      if (c < 0) return;
      rec_.BarColor = c;
      showBarColor();
    });
  }

  ui::Level Init() override {
    if (request == ui::InsertRecord) {
      rec_ = APLimitsRecord();
      primeFormat(rec_, familyName(fam_));
    } else {
      rec_ = APL.rec();
      lists_ = readPickedLists(rec_.LimitID);
    }
    fixFormat(rec_, familyName(fam_));
    const std::string title = fam_ == Family::Proof ? "Proof Listing" : fam_ == Family::Tax ? "Tax Report" : "GST / PST Report";
    if (request == ui::InsertRecord)
      win.title(std::string("Adding a ") + (fam_ == Family::Tax ? "Tax Report " : title) + "  (New)");
    else if (request == ui::ViewRecord)
      win.title("View Record");
    else
      win.title("Changing a " + title + "  (" + clip(rec_.ReportTitle.str()) + ")");
    win["?APL:UserID"].items(OwnerChoices(rec_.UserID.str()));
    if (fam_ == Family::Tax) win["?APL:LabelFormat"].items(stateChoices(canada()));
    if (GENERIC && fam_ != Family::Gst) {
      for (const char* c : {"?JobGroup", "?TypeGroup", "?APL:NonJob", "?APL:Overpayments", "?NonJobGroup"})
        if (win.find(c)) win[c].hide();
    }
    const ui::Level l = ModuleWindow::Init();
    applyGroups();
    showBarColor();
    readOnly_ = request == ui::ViewRecord || (request != ui::InsertRecord && analysis::lockedAgainstMe(rec_));
    if (readOnly_) {
      win["?Sheet"].disable();
      for (const char* c : {"?APL:ReportTitle", "?APL:UserID", "?APL:Locked", "?LoadDefaults"}) win[c].disable();
    }
    if (request == ui::DeleteRecord) post(ui::Event::Accepted, "?OK");
    return l;
  }

  // The format as it was last written (Save and Print, OK).
  const APLimitsRecord& format() const { return rec_; }

 private:
  // An empty "To" takes its "From" when the focus enters it: vendors, references and jobs on the
  // proof form, vendors on the sales-tax form, dates and customers on the GST/PST form.
  ui::Level TakeEvent() override {
    if (event() == ui::Event::Selected && !readOnly_) {
      const bool proof = fam_ == Family::Proof, gst = fam_ == Family::Gst;
      bool copied = false;
      if (field("?APL:VendorTo") && !gst && rec_.VendorTo == 0) rec_.VendorTo = rec_.VendorFrom, copied = true;
      if (field("?APL:RefTo") && (proof || gst) && rec_.RefTo.isZero()) rec_.RefTo = rec_.RefFrom.value(), copied = true;
      if (field("?APL:JobTo") && proof && clip(rec_.JobTo.str()).empty()) rec_.JobTo = rec_.JobFrom.str(), copied = true;
      if (field("?APL:DateTo") && gst && rec_.DateTo == 0) rec_.DateTo = rec_.DateFrom, copied = true;
      if (copied) win.displayAll();
    }
    return ModuleWindow::TakeEvent();
  }

  // ---- the groups
  void rangeGroup(const char* group, const char* caption, const char* field, uint8_t& sel, const char* from, const char* to,
                  const char* lookupFrom, const char* lookupTo, const char* listButton, const char* listCaption,
                  const char* udButton, const std::function<ui::Use(bool)>& use) {
    win.group(group, caption);
    win.option(field, "", ui::use(sel, "@n1"));
    win.radio(std::string(field) + ":All", "All", "0");
    win.radio(std::string(field) + ":Range", "Range", "1");
    win.radio(std::string(field) + ":List", "List", "2");
    win.end();
    win.row(std::string(group) + "FromRow", "From");
    win.entry(from, "", use(true));
    win.button(lookupFrom, "...", "Select from the list");
    win.end();
    win.row(std::string(group) + "ToRow", "To");
    win.entry(to, "", use(false));
    win.button(lookupTo, "...", "Select from the list");
    win.end();
    win.row();
    win.button(listButton, listCaption);
    if (udButton) win.button(udButton, "User Defined", "User defined tests");
    win.end();
    win.end();
  }
  void vendorGroup() {
    rangeGroup("?VendorGroup", "Vendors", "?APL:SelectedVendors", rec_.SelectedVendors, "?APL:VendorFrom", "?APL:VendorTo",
               "?LookupVendorFrom", "?LookupVendorTo", "?EditVendorList", "Edit Vendor List",
               fam_ == Family::Proof ? "?VendorUD" : nullptr,
               [this](bool from) { return ui::use(from ? rec_.VendorFrom : rec_.VendorTo, "@n_6b"); });
  }
  void jobGroup() {
    rangeGroup("?JobGroup", fam_ == Family::Proof ? "Job" : "Jobs", "?APL:SelectedJobs", rec_.SelectedJobs, "?APL:JobFrom",
               "?APL:JobTo", "?LookupJobFrom", "?LookupJobTo", "?EditJobList", "Edit Job List",
               fam_ == Family::Proof ? "?JobUD" : nullptr,
               [this](bool from) { return text(from ? rec_.JobFrom : rec_.JobTo); });
    win["?APL:JobFrom"].upper();
    win["?APL:JobTo"].upper();
  }
  void customerGroup() {
    rangeGroup("?CustomerGroup", "Customers", "?APL:SelectedRef", rec_.SelectedRef, "?APL:RefFrom", "?APL:RefTo", "?LookupRefFrom",
               "?LookupRefTo", "?EditCustomerList", "Edit Customer List", nullptr,
               [this](bool from) { return ui::use(from ? rec_.RefFrom : rec_.RefTo, "@n_6b"); });
  }
  void datesGroup() {
    win.group("?DateGroup", "Dates");
    win.check("?APL:SelectedDates", fam_ == Family::Tax ? "Select Invoice Paid Dates" : "Selected Dates", ui::use(rec_.SelectedDates, "@n1"));
    win.row("?DateFromRow", "From");
    win.entry("?APL:DateFrom", "", ui::use(rec_.DateFrom, "@d01b"));
    win.button("?CalendarFrom", "...", "Select a Date");
    win.end();
    win.row("?DateToRow", "To");
    win.entry("?APL:DateTo", "", ui::use(rec_.DateTo, "@d01b"));
    win.button("?CalendarTo", "...", "Select a Date");
    win.end();
    win.end();
  }

  // All / Range / List: the range controls and the list button are usable by the choice (hidden on
  // the proof form, disabled on the others); the check-box ranges follow their box.
  void applyGroups() {
    auto group = [&](const char* g, uint8_t sel, const char* listButton) {
      if (!win.find(std::string(g) + "FromRow")) return;
      for (const std::string& row : {std::string(g) + "FromRow", std::string(g) + "ToRow"}) {
        if (fam_ == Family::Proof) win[row].hide(sel != 1);
        else win[row].disable(sel != 1);
      }
      if (fam_ == Family::Proof) win[listButton].hide(sel != 2);
      else win[listButton].disable(sel != 2);
    };
    group("?VendorGroup", rec_.SelectedVendors, "?EditVendorList");
    group("?JobGroup", rec_.SelectedJobs, "?EditJobList");
    group("?CustomerGroup", rec_.SelectedRef, "?EditCustomerList");
    if (win.find("?RefFromRow")) for (const char* c : {"?RefFromRow", "?RefToRow"}) win[c].disable(rec_.SelectedRef != 1);
    if (win.find("?DateFromRow")) for (const char* c : {"?DateFromRow", "?DateToRow"}) win[c].disable(rec_.SelectedDates != 1);
    win.displayAll();
  }
  void showBarColor() {
    if (!win.find("?BarColor")) return;
    if (rec_.BarColor < 1) win["?BarColor"].color(ui::NoColor, ui::NoColor);
    else win["?BarColor"].color(ui::NoColor, rec_.BarColor);
  }

  // ---- lookups
  void lookupNumber(uint32_t& v, bool) {
    if (const uint32_t id = pickVendor()) v = id;
    win.displayAll();
  }
  // A vendor number not on file opens the vendor list; a cancelled list leaves the focus in the field.
  void numberAccepted(uint32_t& v, uint32_t* to, bool) {
    if (!acceptingAll() && v && !vendorOnFile(v)) {
      const uint32_t id = pickVendor();
      if (!id) {
        select(to ? "?APL:VendorFrom" : "?APL:VendorTo");
        return;
      }
      v = id;
    }
    if (to && !acceptingAll()) *to = v;
    win.displayAll();
  }
  void lookupCustomer(rt::Dec<15, 2>& v) {
    if (const uint32_t id = pickCustomer()) v = rt::Decimal(id);
    win.displayAll();
  }
  void customerAccepted(bool from) {
    rt::Dec<15, 2>& v = from ? rec_.RefFrom : rec_.RefTo;
    const uint32_t id = uint32_t(v.value().toLongLong());
    if (!acceptingAll() && id && !customerOnFile(id)) {
      const uint32_t chosen = pickCustomer();
      if (!chosen) {
        select(from ? "?APL:RefFrom" : "?APL:RefTo");
        return;
      }
      v = rt::Decimal(chosen);
    }
    win.displayAll();
  }
  void lookupJob(rt::String<10>& v) {
    const std::string j = pickJob();
    if (!j.empty()) v = j;
    win.displayAll();
  }
  // A typed job not on file: the job name search (one match taken, several offered), then the job
  // lookup; a cancelled choice leaves the focus in the field and copies nothing.  An accepted "From"
  // job goes into "To" on the proof form.
  void jobAccepted(rt::String<10>& v, rt::String<10>* to) {
    if (!acceptingAll()) {
      const auto c = format_lookups::checkTypedJob(clip(v.str()));
      v = c.value;
      if (c.refocus) {
        select(to ? "?APL:JobFrom" : "?APL:JobTo");
        win.displayAll();
        return;
      }
      if (to && fam_ == Family::Proof) *to = v.str();   // only the proof form copies a job into "To"
    }
    win.displayAll();
  }
  void pickDate(int32_t& d) {
    const int chosen = ui::calendar(d, "Select a Date");
    if (chosen) d = chosen;
    win.displayAll();
  }

  // ---- the buttons
  // "Load Defaults": the buffer only; the picked lists of a proof format go with it when it is saved.
  void loadDefaultsPressed() {
    if (ui::message("Are you sure you want to replace the displayed|limits with default limits?", "Confirm Loading Default Limits",
                    ui::Icon::Question, "&Yes|&No", 1) != 1)
      return;
    loadDefaults(rec_, familyName(fam_));
    if (fam_ == Family::Proof) lists_ = PickedLists();
    applyGroups();
    showBarColor();
  }
  bool write() {
    if (!acceptAll()) return false;
    std::string error;
    if (!saveFormat(rec_, &lists_, error)) {
      ui::message(error + "|The format was not saved.", "Report Format", ui::Icon::Hand);
      return false;
    }
    APL = rec_;
    return true;
  }
  void ok() {
    if (request == ui::DeleteRecord) {
      std::string error;
      if (!analysis::deleteAgingFormat(rec_.LimitID, error)) {
        ui::message(error, "Report Cannot Be Deleted", ui::Icon::Exclamation);
        close(ui::RequestCancelled);
        return;
      }
      close(ui::RequestCompleted);
      return;
    }
    if (readOnly_) {
      close(ui::RequestCancelled);
      return;
    }
    rec_.ModifyDate = rt::today();
    if (write()) close(ui::RequestCompleted);
  }
  // Writes the format and prints it; a write that fails prints nothing.
  void saveAndPrint() {
    if (!readOnly_ && !write()) return;
    if (!rec_.LimitID) return;
    printFormat(fam_, rec_);
    if (const auto stored = saved_formats::readFormat<APLimitsRecord>("APLimits", rec_.LimitID)) rec_ = *stored;
    win.displayAll();
  }

  Family fam_;
  APLimitsRecord rec_;
  PickedLists lists_;
  bool readOnly_ = false;
};

// ---- the list ---------------------------------------------------------------------------------------

class FormatList : public ModuleWindow<ui::WindowManager> {
 public:
  explicit FormatList(Family fam)
      : ModuleWindow(fam == Family::Proof ? "Invoice Proof Listing"
                     : fam == Family::Tax ? (canada() ? "Tax Report by Province" : "Sales Tax Report by State")
                                          : "GST / PST Reporting",
                     fam == Family::Proof ? "BrowseAPProofLimits" : fam == Family::Tax ? "BrowseAPTaxReportLimits" : "BrowseGSTPSTLimits"),
        fam_(fam) {
    request = GlobalRequest;
    GlobalRequest = 0;
    GlobalResponse = 0;
    only_ = fam_ == Family::Tax ? uint32_t(GlobalReportLimit) : 0;
    win.entry("?LOC:Locator", "Locate", ui::use(locator_, "@s20"));
    win.list("?Browse:1");
    win.buttons();
    win.button("?Print", "&Print");
    if (fam_ == Family::Tax) {
      win.button("?Copy", "Duplicate Highlighted Report", "Duplicate the highlighted format").icon("copy.ico");
      win.button("?Favorite", "Add to Favorite Reports").icon("favorite.ico");
    }
    win.button("?Insert", "&Add");
    win.button("?Change", "&Change");
    win.button("?Delete", "&Delete");
    win.button("?Close", "Close");
    win.button("?Help", "Help");
    win.end();
    family_ = familyName(fam_);
    buf_.Report = family_;
    src_.order({"APL:Report", "UPPER(APL:ReportTitle)"});
    src_.locator([this](const std::string& t) {
      buf_.clear();
      buf_.Report = family_;
      buf_.ReportTitle = t;
    });
    const bool wide = fam_ == Family::Tax;
    brw_ = std::make_unique<ui::Browse>(*this, win["?Browse:1"], src_);
    brw_->column("APL:ReportTitle", "Report Title", shown([this] { return buf_.ReportTitle.str(); }), wide ? 115 : 94);
    brw_->column("APL:UserID", "User ID", shown([this] { return buf_.UserID.str(); }), 44);
    brw_->column("APL:ModifyDate", "Modify Date",
                 shown([this] { return rt::clip(rt::format(static_cast<long long>(buf_.ModifyDate), "@d01b")); }), wide ? 61 : 56);
    brw_->locator(&win["?LOC:Locator"]);
    brw_->range([this] { return clip(buf_.Report.str()) == family_; });
    brw_->filter([this] { return only_ == 0 || buf_.LimitID == only_; });
    brw_->onPage(vendor_ui::greenBar);
    cancelButton("?Close", ui::RequestCompleted);
    onAccepted("?Insert", [this] { update(ui::InsertRecord); });
    onAccepted("?Change", [this] { update(ui::ChangeRecord); });
    onAccepted("?Delete", [this] { update(ui::DeleteRecord); });
    onAccepted("?Print", [this] { print(); });
    if (fam_ == Family::Tax) {
      onAccepted("?Copy", [this] { copy(); });
      onAccepted("?Favorite", [this] { favourite(); });
    }
    onKey("", ui::InsertKey, [this] { press("?Insert"); });
    onKey("", ui::AltKey | 'I', [this] { press("?Insert"); });
    onKey("?Print", ui::MouseRight, [this] { PrintMenu([this] { print(); }); });
  }

  ui::Level Init() override {
    win.alert(ui::InsertKey);
    win.alert(ui::AltKey | 'I');
    win["?Print"].alert(ui::MouseRight);
    if (only_) for (const char* b : {"?Insert", "?Delete", "?Favorite"}) win[b].hide();
    return ModuleWindow::Init();
  }

 private:
  bool current() { return brw_->selected() > 0 && brw_->fetchSelected(); }
  void update(int req) {
    if (request == ui::ViewRecord) {
      response = ui::RequestCancelled;
      return;
    }
    if (req != ui::InsertRecord && !current()) return;
    if (req == ui::DeleteRecord && analysis::lockedAgainstMe(buf_.rec())) {
      ui::message(analysis::lockedText(buf_.rec()), "Report Cannot Be Deleted", ui::Icon::Exclamation);
      return;
    }
    APL = buf_.rec();
    FormatForm form(fam_, req);
    form.Run();
    brw_->resetFromStart();
    if (req != ui::DeleteRecord && form.response == ui::RequestCompleted) {
      buf_ = APL.rec();
      brw_->reposition();
    }
  }
  void print() {
    if (!current()) {
      ui::message("This report cannot be printed without first creating |a 'Report Format' with the desired report limits.|"
                  "Press the Insert button to create a report format.",
                  "No Report Format Selected", ui::Icon::Exclamation);
      return;
    }
    APLimitsRecord f = buf_.rec();
    // a format without an id is numbered first, in every family, so the report finds it alone
    std::string error;
    if (!numberFormat(f, error)) {
      ui::message(error, "Report Format", ui::Icon::Hand);
      return;
    }
    printFormat(fam_, f);
    brw_->resetFromStart();
  }
  void copy() {
    if (!current()) return;
    std::string error;
    if (!analysis::copyAgingFormat(buf_.LimitID, error)) ui::message(error, "Duplicate Highlighted Report", ui::Icon::Hand);
    brw_->resetFromStart();
  }
  void favourite() {
    if (!current()) return;
    std::string error;
    switch (analysis::addFavourite(buf_.rec(), "A/P Sales Tax Report", error)) {
      case analysis::Favourite::AlreadyThere:
        if (GLO.AudibleBeeps) ui::beep();
        ui::message("This report has already been added to your Favorite Report list.", "Report Already Added");
        break;
      case analysis::Favourite::Added:
        ui::message("This report has now been added to your Favorite Report list", "Report Added");
        break;
      case analysis::Favourite::Failed:
        ui::message(error, "Add to Favorite Reports", ui::Icon::Hand);
        break;
    }
  }

  Family fam_;
  std::string family_;
  uint32_t only_ = 0;
  std::string locator_;
  db::Buffer<APLimitsRecord> buf_{"APLimits"};
  db::Access<APLimitsRecord> acc_{buf_};
  db::View view_{acc_};
  ui::ViewSource src_{view_, acc_};
  std::unique_ptr<ui::Browse> brw_;
};

void browse(Family fam) {
  FormatList list(fam);
  GlobalResponse = uint8_t(list.Run());
}
void update(Family fam) {
  FormatForm form(fam, GlobalRequest);
  GlobalRequest = 0;
  GlobalResponse = uint8_t(form.Run());
}

}  // namespace

void BrowseAPProofLimits() { browse(Family::Proof); }
void BrowseAPTaxReportLimits() { browse(Family::Tax); }
void BrowseGSTPSTLimits() { browse(Family::Gst); }
void UpdateAPProofLimits() { update(Family::Proof); }
void UpdateAPTaxReportLimits() { update(Family::Tax); }
void UpdateGSTPSTLimits() { update(Family::Gst); }

TWKAP_EXPORT("&Reports", 350, "Invoice &Proof Listing", BrowseAPProofLimits);
TWKAP_EXPORT("&Reports", 360, "&Sales Tax Report", BrowseAPTaxReportLimits);
TWKAP_EXPORT("&Reports", 370, "&GST / PST Report", BrowseGSTPSTLimits);

}  // namespace twkap
