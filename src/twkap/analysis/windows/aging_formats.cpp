// The saved formats of the posted invoice analysis: the list "Posted Invoice Analysis" and the form
// of one format, with the small editors of its picked lists and user-defined tests.  The picked
// lists are edited in the form and written with the format at OK (or Save and Print), so Cancel
// leaves everything as it was.
#include <algorithm>
#include <memory>
#include <sstream>

#include "db/view.h"
#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/analysis/aging_rules.h"
#include "twkap/analysis/format_rules.h"
#include "twkap/analysis/windows/analysis_windows.h"
#include "twkap/analysis/windows/format_lookups.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/on_file.h"
#include "twkap/shared/windows/fiscal_period_list.h"
#include "twkap/shared/windows/saved_formats_windows.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "twkap/windows/exports.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/services.h"
#include "ui/view_source.h"

namespace twkap {

namespace {

namespace an = analysis;
using namespace format_lookups;
using vendor_ui::shown;
using vendor_ui::text;

constexpr const char* kFormTitle = "Posted Invoice Analysis";

std::string clip(const std::string& s) { return rt::clip(s); }

// Prints a saved format through the dispatcher, then turns the preview back on when it was off.
void printFormat(uint32_t id) {
  const auto f = saved_formats::readFormat<APLimitsRecord>("APLimits", id);
  if (!f) return;
  APL = *f;
  ReportFilter = std::to_string(id);
  PRINTAPAGINGSERVER();
  if (GLO.PrintPreview == 0) GLO.PrintPreview = 1;
}

// ---- the pay-status question at OK --------------------------------------------------------------

// "Posted Invoice Analysis": a format needs a pay status.  Answers 1 open and ready, 2 paid,
// 3 held invoices only, 0 other (or closed).
class PayStatusDialog : public ModuleWindow<ui::WindowManager> {
 public:
  explicit PayStatusDialog(APLimitsRecord& f) : ModuleWindow(kFormTitle, "UpdateAPAgingLimitsPayStatus"), f_(f) {
    period_ = (long long)f.RefFrom.value().scaledTo(0);
    if (periodName(period_).empty()) period_ = 0;
    win.prompt("?Text1", "Please select a default pay status.");
    win.prompt("?Text2", "No listing is possible without selecting a pay status.");
    win.row();
    win.entry("?Period", "Fiscal Period:", ui::use(period_, "@n_4"));
    win.string("?PeriodName", shown([this] { return periodName(period_).substr(0, 10); }));
    win.button("?Refresh", "Refresh");
    win.end();
    win.buttons();
    win.button("?OpenReady", "&Open and Ready");
    win.button("?Paid", "&Paid");
    win.button("?Unposted", "&Unposted");
    win.button("?Other", "&Other");
    win.end();
    cancelButton("?Other", ui::RequestCancelled);
    auto refresh = [this] {
      win.updateAll();
      if (periodName(period_).empty()) {
        // not on file: the highest period instead
        if (const long long highest = highestPeriod()) period_ = highest;
      }
      if (!periodName(period_).empty()) f_.RefFrom = rt::Decimal(period_);
      win.displayAll();
    };
    onAccepted("?Refresh", refresh);
    onAccepted("?Period", refresh);
    onAccepted("?OpenReady", [this] { answer(1); });
    onAccepted("?Paid", [this] { answer(2); });
    onAccepted("?Unposted", [this] { answer(3); });
  }
  int choice = 0;

 private:
  void answer(int c) {
    choice = c;
    if (c == 1) f_.PayStatusOpen = f_.PayStatusReady = 1;
    if (c == 2) f_.PayStatusPaid = 1;
    if (c == 3) f_.PayStatusUnposted = 1;
    close(ui::RequestCompleted);
  }
  APLimitsRecord& f_;
  long long period_ = 0;
};

// ---- the form -------------------------------------------------------------------------------------

class AgingFormatForm : public ModuleWindow<ui::WindowManager> {
 public:
  explicit AgingFormatForm(int req) : ModuleWindow("Update the LimAPAging File", "UpdateAPAgingLimits") {
    request = req;
    auto& f = rec_;
    win.group("?AllGroup", "");
    win.row();
    FormatHead(win, "APL", text(f.ReportTitle), text(f.UserID), ui::use(f.Locked, "@n1"));
    win.end();
    win.sheet("?Sheet");

    win.tab("?Tab:Select", "Selection");
    win.row();
    win.group("?VendorGroup", "Vendors");
    AllRangeList(win, "?APL:SelectedVendors", "", ui::use(f.SelectedVendors, "@n1"), "?Vendors");
    RangeRow(win, "?VendorFromRow", "From", "?APL:VendorFrom", ui::use(f.VendorFrom, "@n_8b"), "?LookupVendorFrom", "Select a vendor");
    RangeRow(win, "?VendorToRow", "To", "?APL:VendorTo", ui::use(f.VendorTo, "@n_8b"), "?LookupVendorTo", "Select a vendor");
    win.row();
    win.button("?EditVendorList", "Edit Vendor List");
    win.button("?VendorUD", "User Defined", "User defined tests of the vendors");
    win.end();
    win.check("?APL:DuplicateAmount", "Skip Inactive Vendors", ui::use(f.DuplicateAmount, "@n1"));
    win.end();
    win.group("?PayStatusGroup", "Pay Status");
    win.check("?APL:PayStatusOpen", "Open", ui::use(f.PayStatusOpen, "@n1"));
    win.check("?APL:PayStatusReady", "Ready", ui::use(f.PayStatusReady, "@n1"));
    win.check("?APL:PayStatusPaid", "Fully Paid", ui::use(f.PayStatusPaid, "@n1"));
    win.end();
    win.group("?FPGroup", "Fiscal Periods");
    win.check("?APL:SelectedFP", "Select Periods:", ui::use(f.SelectedFP, "@n1"));
    win.row("?FPFromRow", "From");
    win.spin("?APL:FPFrom", "", ui::use(f.FPFrom, "@n_4b"), 0, 9999);
    win.button("?LookupFPFrom", "...", "Select a fiscal period");
    win.string("?FPFromName", shown([this] { return periodName((long long)rec_.FPFrom.value().scaledTo(0)); }));
    win.end();
    win.row("?FPToRow", "To");
    win.spin("?APL:FPTo", "", ui::use(f.FPTo, "@n_4b"), 0, 9999);
    win.button("?LookupFPTo", "...", "Select a fiscal period");
    win.string("?FPToName", shown([this] { return periodName((long long)rec_.FPTo.value().scaledTo(0)); }));
    win.end();
    win.end();
    win.end();
    win.row();
    win.group("?AccountGroup", "AP Accounts");
    AllRangeList(win, "?APL:DuplicateNumber", "", ui::use(f.DuplicateNumber, "@n1"), "?Accounts");
    RangeRow(win, "?AccountFromRow", "From", "?APL:LienCPFilename", ui::use(accountFrom_, "@s12"), "?LookupAccountFrom", "Select an account").upper();
    RangeRow(win, "?AccountToRow", "To", "?APL:LienUPFilename", ui::use(accountTo_, "@s12"), "?LookupAccountTo", "Select an account").upper();
    win.button("?EditAccountList", "Edit Account List");
    win.end();
    win.group("?CheckGroup", "Check Number");
    win.check("?APL:SelectedRef", "Select Check Numbers", ui::use(f.SelectedRef, "@n1"));
    win.row("?CheckFromRow", "From");
    win.entry("?APL:NameFrom", "", ui::use(checkFrom_, "@s15"));
    win.end();
    win.row("?CheckToRow", "To");
    win.entry("?APL:NameTo", "", ui::use(checkTo_, "@s15"));
    win.end();
    win.end();
    win.group("?DateGroup", "Dates");
    win.check("?APL:SelectedDates", "Select Dates:", ui::use(f.SelectedDates, "@n1"));
    win.option("?APL:DateLimitType", "", text(f.DateLimitType));
    win.radio("?DateType:I", "Limit by Invoice Date", "I");
    win.radio("?DateType:D", "Limit by Due Date:", "D");
    win.radio("?DateType:P", "Limit by Paid Date", "P");
    win.end();
    win.dropList("?APL:LabelFormat", "Preset", text(f.LabelFormat));
    RangeRow(win, "?DateFromRow", "From", "?APL:DateFrom", ui::use(f.DateFrom, "@d01b"), "?CalendarFrom", "Select a Date");
    RangeRow(win, "?DateToRow", "To", "?APL:DateTo", ui::use(f.DateTo, "@d01b"), "?CalendarTo", "Select a Date");
    win.end();
    win.end();
    win.end();

    win.tab("?Tab:Jobs", "Jobs and Types");
    win.row();
    win.group("?JobNonJobGroup", "Job / Non-Job");
    win.option("?APL:JobNonJob", "", text(f.JobNonJob));
    win.radio("?JobNonJob:J", "Job Invoices Only", "J");
    win.radio("?JobNonJob:N", "Non Job Invoices Only", "N");
    win.radio("?JobNonJob:B", "Both", "B");
    win.end();
    win.end();
    win.group("?InvoiceTypeGroup", "Invoice Type");
    win.option("?APL:InvoiceType", "", text(f.InvoiceType));
    win.radio("?InvoiceType:T", "Trade", "T");
    win.radio("?InvoiceType:S", "Subcontract", "S");
    win.radio("?InvoiceType:B", "Both", "B");
    win.end();
    win.end();
    win.group("?VendorTypeGroup", "Vendor Type");
    win.option("?APL:PrintOrder", "", text(f.PrintOrder));
    win.radio("?VendorType:V", "Vendors", "V");
    win.radio("?VendorType:S", "Subs", "S");
    win.radio("?VendorType:B", "Both", "B");
    win.end();
    win.end();
    win.end();
    win.group("?JobGroup", "Job Limits");
    AllRangeList(win, "?APL:SelectedJobs", "", ui::use(f.SelectedJobs, "@n1"), "?Jobs");
    RangeRow(win, "?JobFromRow", "From", "?APL:JobFrom", text(f.JobFrom), "?LookupJobFrom", "Select a job").upper();
    RangeRow(win, "?JobToRow", "To", "?APL:JobTo", text(f.JobTo), "?LookupJobTo", "Select a job").upper();
    win.row();
    win.button("?EditJobList", "Edit Job List");
    win.button("?JobUD", "User Defined", "User defined tests of the jobs");
    win.end();
    win.check("?APL:SeparateByJob", "Separate Reports By Job", ui::use(f.SeparateByJob, "@n1"));
    win.check("?APL:RetentionInAging", "Include Retention In Aging", ui::use(f.RetentionInAging, "@n1"));
    win.end();
    win.end();

    win.tab("?Tab:Format", "Report Format");
    win.row();
    win.group("?ReportFormatGroup", "Report Format");
    win.option("?APL:ReportFormat", "", text(f.ReportFormat));
    win.radio("?Format:St", "Standard", "St");
    win.radio("?Format:Su", "Summary", "Su");
    win.radio("?Format:De", "Detail", "De");
    win.radio("?Format:Ag", "Aged Open", "Ag");
    win.radio("?Format:To", "Totals Only", "To");
    win.radio("?Format:Co", "Co-Payee", "Co");
    win.end();
    win.end();
    win.group("?OrderGroup", "Invoice Print Order");
    win.option("?APL:InvoicePrintOrder", "", text(f.InvoicePrintOrder));
    win.radio("?Order:P", "Posted Order", "P");
    win.radio("?Order:N", "Invoice Number", "N");
    win.radio("?Order:E", "+ Inv Date", "E");
    win.radio("?Order:D", " - Inv Date", "D");
    win.end();
    win.end();
    win.group("?VendorOrderGroup", "Vendor Order");
    win.option("?APL:CostCodeTo", "", text(f.CostCodeTo));
    win.radio("?VendorOrder:A", "Alphabetic", "A");
    win.radio("?VendorOrder:N", "Numeric", "N");
    win.end();
    win.end();
    win.group("?OrientationGroup", "Orientation");
    win.option("?APL:Orientation", "", text(f.Orientation));
    win.radio("?Orientation:P", "Portrait", "P");
    win.radio("?Orientation:L", "Landscape", "L");
    win.end();
    win.end();
    win.end();
    win.group("?OptionsGroup", "Format Options");
    win.check("?APL:VendorsWithNoInvoices", "Include Cash Projection", ui::use(f.VendorsWithNoInvoices, "@n1"));
    win.check("?APL:SelectedCostCodes", "Subtract Discounts from Gross", ui::use(f.SelectedCostCodes, "@n1"));
    win.check("?APL:Overpayments", "New Page for Each Vendor", ui::use(f.Overpayments, "@n1"));
    win.check("?APL:PayStatusUnposted", "Held Invoices ONLY", ui::use(f.PayStatusUnposted, "@n1"));
    win.check("?APL:SelectedInvoices", "Include Insurance Information", ui::use(f.SelectedInvoices, "@n1"));
    win.row();
    win.check("?APL:ColorBars", "Readability Bars", ui::use(f.ColorBars, "@n1"));
    win.button("?BarColor", "      ", "Choose the colour of the bars");
    win.end();
    win.check("?APL:PayStatusAsOf", "Omit Voided Invoices", ui::use(f.PayStatusAsOf, "@n1"));
    win.check("?APL:RetentionInApprovedAmount", "Include Aging by Vendor", ui::use(f.RetentionInApprovedAmount, "@n1"));
    win.end();
    win.end();
    win.end();
    win.end();   // sheet
    win.end();   // all data controls

    win.buttons();
    win.button("?LoadDefaults", "Load Defaults");
    win.button("?OK", "&OK");
    win.button("?SaveAndPrint", "Save and &Print").icon("print.ico");
    win.button("?Cancel", "&Cancel");
    win.button("?Help", "&Help");
    win.end();

    cancelButton("?Cancel");
    onAccepted("?OK", [this] { ok(); });
    onAccepted("?SaveAndPrint", [this] { saveAndPrint(); });
    onAccepted("?LoadDefaults", [this] { loadDefaults(); });
    onAccepted("?LookupVendorFrom", [this] { lookupVendor(rec_.VendorFrom); });
    onAccepted("?LookupVendorTo", [this] { lookupVendor(rec_.VendorTo); });
    onAccepted("?APL:VendorFrom", [this] { vendorAccepted(rec_.VendorFrom, "?APL:VendorFrom"); });
    onAccepted("?APL:VendorTo", [this] { vendorAccepted(rec_.VendorTo, "?APL:VendorTo"); });
    onAccepted("?LookupAccountFrom", [this] { lookupAccount(accountFrom_, true); });
    onAccepted("?LookupAccountTo", [this] { lookupAccount(accountTo_, false); });
    onAccepted("?APL:LienCPFilename", [this] { accountAccepted(accountFrom_, "?APL:LienCPFilename", true); });
    onAccepted("?APL:LienUPFilename", [this] { accountAccepted(accountTo_, "?APL:LienUPFilename", false); });
    onAccepted("?LookupJobFrom", [this] { lookupJob(rec_.JobFrom); });
    onAccepted("?LookupJobTo", [this] { lookupJob(rec_.JobTo); });
    onAccepted("?APL:JobFrom", [this] { jobAccepted(rec_.JobFrom, "?APL:JobFrom"); });
    onAccepted("?APL:JobTo", [this] { jobAccepted(rec_.JobTo, "?APL:JobTo"); });
    onAccepted("?LookupFPFrom", [this] { lookupPeriod(rec_.FPFrom); });
    onAccepted("?LookupFPTo", [this] { lookupPeriod(rec_.FPTo); });
    onAccepted("?CalendarFrom", [this] { pickDate(rec_.DateFrom); });
    onAccepted("?CalendarTo", [this] { pickDate(rec_.DateTo); });
    onAccepted("?EditVendorList", [this] { EditPickedVendors("Vendor List", lists_.vendors); });
    onAccepted("?EditAccountList", [this] {
      editList("Account List", "Accounts payable accounts, one a line", ListKind::Accounts, lists_.accounts);
    });
    onAccepted("?EditJobList", [this] { editList("Job List", "Job IDs, one a line", ListKind::Jobs, lists_.jobs); });
    onAccepted("?VendorUD", [this] { editList("User Defined Vendor Tests", kTestPrompt, ListKind::Tests, lists_.vendorTests); });
    onAccepted("?JobUD", [this] { editList("User Defined Job Tests", kTestPrompt, ListKind::Tests, lists_.jobTests); });
    onAccepted("?BarColor", [this] { pickBarColor(); });
    for (const char* c : {"?APL:SelectedVendors", "?APL:DuplicateNumber", "?APL:SelectedJobs", "?APL:PayStatusPaid",
                          "?APL:SelectedFP", "?APL:SelectedRef", "?APL:SelectedDates", "?APL:DateLimitType",
                          "?APL:LabelFormat", "?APL:JobNonJob", "?APL:ReportFormat", "?APL:FPFrom", "?APL:FPTo"})
      onAccepted(c, [this] { enableControls(); });
    onNewSelection("?APL:FPFrom", [this] { win.displayAll(); });
    onNewSelection("?APL:FPTo", [this] { win.displayAll(); });
    onKey("?APL:VendorFrom", ui::F2Key, [this] { lookupVendor(rec_.VendorFrom); });
    onKey("?APL:VendorTo", ui::F2Key, [this] { lookupVendor(rec_.VendorTo); });
    onKey("?APL:LienCPFilename", ui::F2Key, [this] { lookupAccount(accountFrom_, true); });
    onKey("?APL:LienUPFilename", ui::F2Key, [this] { lookupAccount(accountTo_, false); });
    onKey("?APL:JobFrom", ui::F2Key, [this] { lookupJob(rec_.JobFrom); });
    onKey("?APL:JobTo", ui::F2Key, [this] { lookupJob(rec_.JobTo); });
    onKey("?APL:FPFrom", ui::F2Key, [this] { lookupPeriod(rec_.FPFrom); });
    onKey("?APL:FPTo", ui::F2Key, [this] { lookupPeriod(rec_.FPTo); });
  }

  ui::Level Init() override {
    if (request == ui::InsertRecord) {
      rec_ = APLimitsRecord();
      an::primeAgingFormat(rec_);
      win.title("Inserting a Posted Invoice Analysis   (New)");
    } else {
      rec_ = APL.rec();
      lists_ = an::readFormatLists(rec_.LimitID);
      win.title(request == ui::ViewRecord ? "View Record"
                                          : "Changing a Posted Invoice Analysis  (" + clip(rec_.ReportTitle.str()) + ")");
    }
    an::fixAgingFormat(rec_);
    accountFrom_ = clip(rec_.LienCPFilename.str()).substr(0, 12);
    accountTo_ = clip(rec_.LienUPFilename.str()).substr(0, 12);
    checkFrom_ = clip(rec_.NameFrom.str()).substr(0, 15);
    checkTo_ = clip(rec_.NameTo.str()).substr(0, 15);
    win["?APL:UserID"].items(OwnerChoices(rec_.UserID.str()));
    win["?APL:LabelFormat"].items({"User", "1-30", "31-60", "61-90", "91-120", "121+"});
    const FiscalPeriodBounds fp = fiscalPeriodBounds();
    for (const char* c : {"?APL:FPFrom", "?APL:FPTo"}) win[c].range(fp.first, std::max(fp.first, fp.last));
    for (const char* g : {"?JobNonJobGroup", "?JobGroup", "?InvoiceTypeGroup", "?VendorTypeGroup"}) win[g].hide(GENERIC != 0);
    const ui::Level l = ModuleWindow::Init();
    enableControls();
    showBarColor();
    readOnly_ = request == ui::ViewRecord || (request != ui::InsertRecord && an::lockedAgainstMe(rec_));
    if (readOnly_) {
      win["?AllGroup"].disable();
      win["?LoadDefaults"].disable();
    }
    return l;
  }

 private:
  static constexpr const char* kTestPrompt =
      "One test a line: the user field's number, \"=\" and the text (a trailing * matches any ending)";

  void enableControls() {
    auto& f = rec_;
    auto shows = [this](uint8_t selection, const char* from, const char* to, const char* list) {
      win[from].hide(selection != 1);
      win[to].hide(selection != 1);
      win[list].hide(selection != 2);
    };
    shows(f.SelectedVendors, "?VendorFromRow", "?VendorToRow", "?EditVendorList");
    shows(f.DuplicateNumber, "?AccountFromRow", "?AccountToRow", "?EditAccountList");
    shows(f.SelectedJobs, "?JobFromRow", "?JobToRow", "?EditJobList");
    const std::string format = clip(f.ReportFormat.str());
    const bool coPayee = format == "Co";
    win["?APL:PayStatusPaid"].disable(format == "Ag");
    win["?APL:PayStatusAsOf"].disable(f.PayStatusPaid == 0);
    for (const char* c : {"?FPFromRow", "?FPToRow"}) win[c].disable(f.SelectedFP != 1);
    for (const char* c : {"?CheckFromRow", "?CheckToRow"}) win[c].disable(f.SelectedRef != 1);
    const bool dates = f.SelectedDates == 1;
    const bool due = clip(f.DateLimitType.str()) == "D";
    const bool user = clip(f.LabelFormat.str()) == "User" || clip(f.LabelFormat.str()).empty();
    win["?APL:DateLimitType"].disable(!dates);
    win["?APL:LabelFormat"].disable(!dates || !due);
    for (const char* c : {"?APL:DateFrom", "?APL:DateTo"}) win[c].disable(!dates || (due && !user));
    win["?JobGroup"].disable(clip(f.JobNonJob.str()) == "N");
    win["?APL:SeparateByJob"].text(format == "To" ? "Total For Each New Job" : "Separate Reports By Job");
    for (const char* c : {"?OrderGroup", "?PayStatusGroup", "?DateType:D", "?APL:SeparateByJob", "?APL:VendorsWithNoInvoices",
                          "?APL:RetentionInAging", "?APL:SelectedCostCodes", "?VendorTypeGroup"})
      win[c].disable(coPayee);
    win["?APL:RetentionInApprovedAmount"].hide(format != "St");
    win.displayAll();
  }
  void showBarColor() { ShowBarColor(win["?BarColor"], rec_.BarColor); }
  void pickBarColor() {
    const int32_t c = PickBarColor(rec_.BarColor);
    if (c < 0) return;
    rec_.BarColor = c;
    showBarColor();
  }

  void lookupVendor(uint32_t& v) {
    if (const uint32_t id = pickVendor()) v = id;
    win.displayAll();
  }
  void vendorAccepted(uint32_t& v, const char* entry) {
    if (acceptingAll()) return;
    const auto c = checkTypedVendor(v);
    v = c.value;
    if (c.refocus) select(entry);
    win.displayAll();
  }
  void lookupAccount(std::string& a, bool from) {
    const std::string chosen = pickAccount(GENERIC ? "Accounts Payable" : "All Payable Accounts");
    if (!chosen.empty()) a = chosen.substr(0, 12);
    if (from && clip(accountTo_).empty()) accountTo_ = accountFrom_;
    win.displayAll();
  }
  void accountAccepted(std::string& a, const char* entry, bool from) {
    if (from && clip(accountTo_).empty()) accountTo_ = accountFrom_;
    if (!acceptingAll()) {
      const auto c = checkTypedAccount(a, "Payable Accounts", 12);
      a = c.value;
      if (c.refocus) select(entry);
    }
    win.displayAll();
  }
  void lookupJob(rt::String<10>& j) {
    const std::string chosen = pickJob();
    if (!chosen.empty()) j = chosen;
    win.displayAll();
  }
  void jobAccepted(rt::String<10>& j, const char* entry) {
    if (acceptingAll()) return;
    const auto c = checkTypedJob(clip(j.str()));
    j = c.value;
    if (c.refocus) select(entry);
    win.displayAll();
  }
  void lookupPeriod(rt::Dec<5, 0>& field) {
    if (const int chosen = BROWSEGLFISCAL()) field = rt::Decimal(chosen);
    enableControls();
  }
  void pickDate(int32_t& d) {
    if (const int chosen = ui::calendar(d, "Select a Date")) d = chosen;
    win.displayAll();
  }

  void loadDefaults() {
    if (!AskLoadDefaults()) return;
    an::loadAgingDefaults(rec_);
    lists_ = {};   // emptied with the format when it is saved; Cancel keeps the stored lists
    accountFrom_ = accountTo_ = checkFrom_ = checkTo_ = "";
    enableControls();
    showBarColor();
  }

  // The entries that stand for longer fields go back into the record.
  void takeEntries() {
    rec_.LienCPFilename = rt::upper(clip(accountFrom_));
    rec_.LienUPFilename = rt::upper(clip(accountTo_));
    rec_.NameFrom = clip(checkFrom_);
    rec_.NameTo = clip(checkTo_);
  }
  bool write() {
    takeEntries();
    std::string error;
    if (!an::saveAgingFormat(rec_, &lists_, error)) {
      ui::message(error, kFormTitle, ui::Icon::Exclamation);
      return false;
    }
    APL = rec_;
    furniture().RememberSaved();   // the history key's copy of the format saved last
    return true;
  }
  void ok() {
    if (request == ui::ViewRecord || readOnly_) {
      close(ui::RequestCancelled);
      return;
    }
    if (request == ui::DeleteRecord) {
      if (DeleteOnConfirm([&](std::string& e) { return an::deleteAgingFormat(rec_.LimitID, e); })) close(ui::RequestCompleted);
      return;
    }
    if (!acceptAll()) return;
    if (!rec_.PayStatusOpen && !rec_.PayStatusReady && !rec_.PayStatusPaid) {
      PayStatusDialog d(rec_);
      d.Run();
      if (d.choice == 0) {
        if (ui::message("Would you like to view the help file?", "Question", ui::Icon::Question, "&Yes|&No", 2) == 1)
          press("?Help");
        win.displayAll();
        return;
      }
    }
    rec_.ModifyDate = rt::today();
    if (write()) close(ui::RequestCompleted);
  }
  void saveAndPrint() {
    if (!readOnly_ && !acceptAll()) return;
    if (!readOnly_ && !write()) return;
    if (rec_.LimitID == 0) return;   // a new format not written: nothing to print
    printFormat(rec_.LimitID);
    // the report may have written the format (new preset dates): show it as stored
    if (const auto stored = saved_formats::readFormat<APLimitsRecord>("APLimits", rec_.LimitID)) rec_ = *stored;
    win.displayAll();
  }

  APLimitsRecord rec_;
  an::FormatLists lists_;
  std::string accountFrom_, accountTo_, checkFrom_, checkTo_;
  bool readOnly_ = false;
};

}  // namespace

void BrowseAPAgingLimits() {
  static const SavedFormatListLook look{kFormTitle, "BrowseAPAgingLimits", "APL", an::kAgingFormats};
  RunSavedFormatList<APLimitsRecord, AgingFormatForm>(look, APL, [](const APLimitsRecord& f) { printFormat(f.LimitID); });
}

void UpdateAPAgingLimits() {
  AgingFormatForm form(GlobalRequest);
  GlobalResponse = uint8_t(form.Run());
}

TWKAP_EXPORT("&Reports", 100, "Posted &Invoice Analysis", BrowseAPAgingLimits);

}  // namespace twkap
