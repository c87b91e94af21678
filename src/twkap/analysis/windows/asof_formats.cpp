// The saved formats of the open as-of listing: the list "Accounts Payable Open AS OF Listing" and
// the form of one format.  The picked lists are edited in the form and written with the format at
// OK (or Save and Print); "Load Defaults" leaves them as they are.
#include <algorithm>

#include "rt/datetime.h"
#include "rt/text.h"
#include "twkap/analysis/asof_rules.h"
#include "twkap/analysis/windows/analysis_windows.h"
#include "twkap/analysis/windows/format_lookups.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/windows/fiscal_period_list.h"
#include "twkap/shared/windows/saved_formats_windows.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/windows/exports.h"
#include "ui/manager.h"
#include "ui/services.h"

namespace twkap {

namespace {

namespace an = analysis;
using namespace format_lookups;
using vendor_ui::shown;
using vendor_ui::text;

std::string clip(const std::string& s) { return rt::clip(s); }

constexpr const char* kTestPrompt =
    "One test a line: the user field's number, \"=\" and the text (a trailing * matches any ending)";


// Prints a stored as-of format, then turns the preview back on when it was off.
void printAsOf(uint32_t id) {
  if (!saved_formats::placeFormat(APL, id)) return;
  ReportFilter = std::to_string(id);
  PrintAPOpenAsOf();
  if (GLO.PrintPreview == 0) GLO.PrintPreview = 1;
}

class AsOfFormatForm : public ModuleWindow<ui::WindowManager> {
 public:
  explicit AsOfFormatForm(int req) : ModuleWindow("Update the LimAPAging File", "UpdateAPAsOfLimits") {
    request = req;
    auto& f = rec_;
    win.group("?AllGroup", "");
    win.row();
    FormatHead(win, "APL", text(f.ReportTitle), text(f.UserID), ui::use(f.Locked, "@n1"));
    win.end();
    win.row();
    win.spin("?APL:RefFrom", "Print Invoices Which Were Open As Of Fiscal Period", ui::use(period_, "@n_6b"), 0, 999);
    win.string("?PeriodName", shown([this] { return an::cutOffName(period_); }));
    win.end();
    win.row();
    win.option("?APL:ReportFormat", "Report Format", text(f.ReportFormat));
    win.radio("?Format:St", "Standard", "St");
    win.radio("?Format:Su", "Summary", "Su");
    win.end();
    win.option("?APL:CostCodeTo", "Vendor Order", text(f.CostCodeTo));
    win.radio("?VendorOrder:A", "Alphabetic", "A");
    win.radio("?VendorOrder:N", "Numeric", "N");
    win.end();
    win.option("?APL:InvoicePrintOrder", "Invoice Print Order", text(f.InvoicePrintOrder));
    win.radio("?Order:P", "Posted Order", "P");
    win.radio("?Order:D", "Invoice Date", "D");
    win.radio("?Order:N", "Invoice Number", "N");
    win.end();
    win.option("?APL:Orientation", "Orientation", text(f.Orientation));
    win.radio("?Orientation:P", "Portrait", "P");
    win.radio("?Orientation:L", "Landscape", "L");
    win.end();
    win.group("?InvoiceTypeGroup", "Invoice Type");
    win.option("?APL:InvoiceType", "", text(f.InvoiceType));
    win.radio("?InvoiceType:T", "Trade", "T");
    win.radio("?InvoiceType:S", "Subcontract", "S");
    win.radio("?InvoiceType:B", "Both", "B");
    win.end();
    win.end();
    win.end();
    win.row();
    win.group("?VendorGroup", "Vendors");
    win.option("?APL:SelectedVendors", "", ui::use(f.SelectedVendors, "@n1"));
    win.radio("?Vendors:All", "All", "0");
    win.radio("?Vendors:List", "List", "2");
    win.radio("?Vendors:Range", "Range", "1");
    win.end();
    RangeRow(win, "?VendorFromRow", "From", "?APL:VendorFrom", ui::use(f.VendorFrom, "@n_5b"), "?LookupVendorFrom", "Select a vendor");
    RangeRow(win, "?VendorToRow", "To", "?APL:VendorTo", ui::use(f.VendorTo, "@n_5b"), "?LookupVendorTo", "Select a vendor");
    win.button("?EditVendorList", "Edit Vendor List");
    win.check("?APL:Overpayments", "New Page for Each Vendor", ui::use(f.Overpayments, "@n1"));
    win.button("?VendorUD", "User Defined", "User defined tests of the vendors");
    win.check("?APL:PayStatusUnposted", "Skip Inactive Vendors", ui::use(f.PayStatusUnposted, "@n1"));
    win.end();
    win.group("?AccountGroup", "AP Accounts");
    AllRangeList(win, "?APL:DuplicateNumber", "", ui::use(f.DuplicateNumber, "@n1"), "?Accounts");
    RangeRow(win, "?AccountFromRow", "From", "?APL:LienCPFilename", ui::use(accountFrom_, "@s10"), "?LookupAccountFrom", "Select an account").upper();
    RangeRow(win, "?AccountToRow", "To", "?APL:LienUPFilename", ui::use(accountTo_, "@s10"), "?LookupAccountTo", "Select an account").upper();
    win.button("?EditAccountList", "Edit Account List");
    win.end();
    win.group("?JobGroup", "Jobs");
    AllRangeList(win, "?APL:SelectedJobs", "", ui::use(f.SelectedJobs, "@n1"), "?Jobs");
    RangeRow(win, "?JobFromRow", "From", "?APL:JobFrom", text(f.JobFrom), "?LookupJobFrom", "Select a job").upper();
    RangeRow(win, "?JobToRow", "To", "?APL:JobTo", text(f.JobTo), "?LookupJobTo", "Select a job").upper();
    win.button("?EditJobList", "Edit Job List");
    win.button("?JobUD", "User Defined", "User defined tests of the jobs");
    win.end();
    win.end();
    win.row();
    win.button("?LoadDefaults", "Load Defaults");
    win.group("?OptionsGroup", "Options");
    win.row();
    win.check("?APL:ColorBars", "Readability Bars", ui::use(f.ColorBars, "@n1"));
    win.button("?BarColor", "      ", "Choose the colour of the bars");
    win.end();
    win.check("?APL:RetentionInAging", "Print Aging", ui::use(f.RetentionInAging, "@n1"));
    win.end();
    win.end();
    win.end();   // all data controls
    win.buttons();
    win.button("?LookupPeriod", "...", "Select a fiscal period");
    win.button("?SaveAndPrint", "Save and &Print").icon("print.ico");
    win.button("?OK", "&OK");
    win.button("?Cancel", "&Cancel");
    win.button("?Help", "&Help");
    win.end();

    cancelButton("?Cancel");
    onAccepted("?OK", [this] { ok(); });
    onAccepted("?SaveAndPrint", [this] { saveAndPrint(); });
    onAccepted("?LoadDefaults", [this] { loadDefaults(); });
    onAccepted("?LookupPeriod", [this] {
      if (const int chosen = BROWSEGLFISCAL()) period_ = chosen;
      win.displayAll();
    });
    onAccepted("?APL:RefFrom", [this] { win.displayAll(); });
    onNewSelection("?APL:RefFrom", [this] { win.displayAll(); });
    onKey("?APL:RefFrom", ui::F2Key, [this] { press("?LookupPeriod"); });
    auto vendorEntry = [this](uint32_t& v, const char* entry, const char* button) {
      onAccepted(button, [this, &v] {
        if (const uint32_t id = pickVendor()) v = id;
        win.displayAll();
      });
      onAccepted(entry, [this, &v, entry] {
        if (acceptingAll()) return;
        const auto c = checkTypedVendor(v);
        v = c.value;
        if (c.refocus) select(entry);
        win.displayAll();
      });
      onKey(entry, ui::F2Key, [this, button] { press(button); });
    };
    vendorEntry(rec_.VendorFrom, "?APL:VendorFrom", "?LookupVendorFrom");
    vendorEntry(rec_.VendorTo, "?APL:VendorTo", "?LookupVendorTo");
    auto accountEntry = [this](std::string& a, const char* entry, const char* button) {
      onAccepted(button, [this, &a] {
        const std::string chosen = pickAccount(GENERIC ? "Accounts Payable" : "All Payable Accounts");
        if (!chosen.empty()) a = chosen.substr(0, 10);
        win.displayAll();
      });
      onAccepted(entry, [this, &a, entry] {
        if (acceptingAll()) return;
        const auto c = checkTypedAccount(a, ReportFilter.str().c_str(), 10);
        a = c.value;
        if (c.refocus) select(entry);
        win.displayAll();
      });
      onKey(entry, ui::F2Key, [this, button] { press(button); });
    };
    accountEntry(accountFrom_, "?APL:LienCPFilename", "?LookupAccountFrom");
    accountEntry(accountTo_, "?APL:LienUPFilename", "?LookupAccountTo");
    auto jobEntry = [this](rt::String<10>& j, const char* entry, const char* button) {
      onAccepted(button, [this, &j] {
        const std::string chosen = pickJob();
        if (!chosen.empty()) j = chosen;
        win.displayAll();
      });
      onAccepted(entry, [this, &j, entry] {
        if (acceptingAll()) return;
        const auto c = checkTypedJob(clip(j.str()));
        j = c.value;
        if (c.refocus) select(entry);
        win.displayAll();
      });
      onKey(entry, ui::F2Key, [this, button] { press(button); });
    };
    jobEntry(rec_.JobFrom, "?APL:JobFrom", "?LookupJobFrom");
    jobEntry(rec_.JobTo, "?APL:JobTo", "?LookupJobTo");
    onAccepted("?EditVendorList", [this] {
      std::vector<uint32_t> v = lists_.numbers("VendorID");
      if (EditPickedVendors("Vendor List", v)) lists_.setNumbers("VendorID", v);
    });
    auto textList = [this](const char* button, const char* title, const char* prompt, ListKind kind, const char* type) {
      onAccepted(button, [this, title, prompt, kind, type] {
        std::vector<std::string> v = lists_.texts(type);
        if (editList(title, prompt, kind, v)) lists_.setTexts(type, v);
      });
    };
    textList("?EditAccountList", "Account List", "Accounts payable accounts, one a line", ListKind::Accounts, "APAccounts");
    textList("?EditJobList", "Job List", "Job IDs, one a line", ListKind::Jobs, "JobID");
    textList("?VendorUD", "User Defined Vendor Tests", kTestPrompt, ListKind::Tests, "APVendorUD");
    textList("?JobUD", "User Defined Job Tests", kTestPrompt, ListKind::Tests, "JCHeaderUD");
    onAccepted("?BarColor", [this] {
      const int32_t c = PickBarColor(rec_.BarColor);
      if (c < 0) return;
      rec_.BarColor = c;
      showBarColor();
    });
    for (const char* c : {"?APL:SelectedVendors", "?APL:DuplicateNumber", "?APL:SelectedJobs"})
      onAccepted(c, [this] { enableControls(); });
  }

  ui::Level Init() override {
    if (request == ui::InsertRecord) {
      rec_ = APLimitsRecord();
      an::primeAsOfFormat(rec_);
      win.title("Inserting an Open AS-OF Listing  (New)");
    } else {
      rec_ = APL.rec();
      lists_ = saved_formats::readPicked(an::kAsOfFormats, rec_.LimitID);
      const std::string named = "  (" + clip(rec_.ReportTitle.str()) + ")";
      win.title(request == ui::ViewRecord     ? "View Record"
                : request == ui::DeleteRecord ? named
                                              : "Changing an Open AS-OF Listing" + named);
    }
    const std::string order = rt::upper(clip(rec_.CostCodeTo.str()));
    if (order != "A" && order != "N") rec_.CostCodeTo = "A";
    if (clip(rec_.Orientation.str()).empty()) rec_.Orientation = "P";
    if (rec_.BarColor == 0) rec_.BarColor = 14155735;
    if (clip(rec_.UserID.str()).empty()) rec_.UserID = UserID.str();
    period_ = rec_.RefFrom.value().toLongLong();
    accountFrom_ = clip(rec_.LienCPFilename.str()).substr(0, 10);
    accountTo_ = clip(rec_.LienUPFilename.str()).substr(0, 10);
    win["?APL:UserID"].items(OwnerChoices(rec_.UserID.str()));
    const FiscalPeriodBounds fp = fiscalPeriodBounds();
    win["?APL:RefFrom"].range(fp.first, std::max(fp.first, fp.last));
    for (const char* g : {"?InvoiceTypeGroup", "?JobGroup"}) win[g].hide(GENERIC != 0);
    const ui::Level l = ModuleWindow::Init();
    enableControls();
    showBarColor();
    readOnly_ = request == ui::ViewRecord || (request != ui::InsertRecord && saved_formats::lockedAgainstMe(an::kAsOfFormats, rec_));
    if (readOnly_) {
      win["?AllGroup"].disable();
      win["?LoadDefaults"].disable();
    }
    return l;
  }

 private:
  ui::Level TakeEvent() override {
    // "To" takes "From" when it gets the focus empty
    if (event() == ui::Event::Selected && field("?APL:VendorTo") && rec_.VendorTo == 0) {
      rec_.VendorTo = rec_.VendorFrom;
      win.displayAll();
    }
    if (event() == ui::Event::Selected && field("?APL:JobTo") && clip(rec_.JobTo.str()).empty()) {
      rec_.JobTo = rec_.JobFrom.str();
      win.displayAll();
    }
    return ModuleWindow::TakeEvent();
  }
  void enableControls() {
    auto shows = [this](uint8_t selection, const char* from, const char* to, const char* list) {
      win[from].hide(selection != 1);
      win[to].hide(selection != 1);
      win[list].hide(selection != 2);
    };
    shows(rec_.SelectedVendors, "?VendorFromRow", "?VendorToRow", "?EditVendorList");
    shows(rec_.DuplicateNumber, "?AccountFromRow", "?AccountToRow", "?EditAccountList");
    shows(rec_.SelectedJobs, "?JobFromRow", "?JobToRow", "?EditJobList");
    win.displayAll();
  }
  void showBarColor() { ShowBarColor(win["?BarColor"], rec_.BarColor); }
  void loadDefaults() {
    if (!AskLoadDefaults()) return;
    an::loadAsOfDefaults(rec_);   // the picked lists stay as they are
    period_ = rec_.RefFrom.value().toLongLong();
    accountFrom_ = accountTo_ = "";
    enableControls();
    showBarColor();
  }
  bool write() {
    rec_.RefFrom = rt::Decimal(period_);
    rec_.LienCPFilename = rt::upper(clip(accountFrom_));
    rec_.LienUPFilename = rt::upper(clip(accountTo_));
    std::string error;
    if (!saved_formats::save(an::kAsOfFormats, rec_, &lists_, error)) {
      ui::message(error, "Open As Of Listing", ui::Icon::Exclamation);
      return false;
    }
    APL = rec_;
    furniture().RememberSaved();   // the history key's copy of the format saved last
    return true;
  }
  void ok() {
    if (request == ui::ViewRecord) {
      close(ui::RequestCancelled);
      return;
    }
    if (request == ui::DeleteRecord) {
      if (DeleteOnConfirm([&](std::string& e) { return saved_formats::remove<APLimitsRecord>(an::kAsOfFormats, rec_.LimitID, e); })) close(ui::RequestCompleted);
      return;
    }
    if (readOnly_) {
      close(ui::RequestCancelled);
      return;
    }
    if (!acceptAll()) return;
    rec_.ModifyDate = rt::today();
    if (write()) close(ui::RequestCompleted);
  }
  void saveAndPrint() {
    if (!readOnly_ && (!acceptAll() || !write())) return;
    if (rec_.LimitID == 0) return;
    printAsOf(rec_.LimitID);
    if (const auto stored = saved_formats::readFormat<APLimitsRecord>("APLimits", rec_.LimitID)) rec_ = *stored;
    win.displayAll();
  }

  APLimitsRecord rec_;
  saved_formats::PickedLists lists_;
  long long period_ = 0;
  std::string accountFrom_, accountTo_;
  bool readOnly_ = false;
};

}  // namespace

void BrowseAPAsOfLimits() {
  static const SavedFormatListLook look{"Accounts Payable Open AS OF Listing", "BrowseAPAsOfLimits", "APL", an::kAsOfFormats};
  RunSavedFormatList<APLimitsRecord, AsOfFormatForm>(look, APL, [](const APLimitsRecord& f) { printAsOf(f.LimitID); });
}

void UpdateAPAsOfLimits() {
  AsOfFormatForm form(GlobalRequest);
  GlobalResponse = uint8_t(form.Run());
}

TWKAP_EXPORT("&Reports", 110, "Open &As Of Listing", BrowseAPAsOfLimits);

}  // namespace twkap
