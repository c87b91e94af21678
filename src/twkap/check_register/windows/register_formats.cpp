// The check register's saved formats: "Accounts Payable Check Register Listing" and the form of one
// format, with the small editors of its picked vendors and its user-defined vendor tests.
#include <algorithm>
#include <memory>
#include <sstream>

#include "db/view.h"
#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/check_register/register_rules.h"
#include "twkap/check_register/windows/check_register_windows.h"
#include "twkap/frame/windows/module_window.h"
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

namespace cr = check_register;
using vendor_ui::shown;
using vendor_ui::text;

std::string clip(const std::string& s) { return rt::clip(s); }

// Runs the register for a format, then turns the preview back on when it was off for this print.
void printFormat(uint32_t id) {
  ReportFilter = std::to_string(id);
  const uint8_t preview = GLO.PrintPreview;
  PrintAPCkRegister();
  if (preview == 0) GLO.PrintPreview = 1;
}

// The name of a vendor of the vendor range (a number the user typed, which may be negative).
std::string vendorName(int32_t id) { return id <= 0 ? std::string() : twkap::vendorName(uint32_t(id)).substr(0, 50); }

// A vendor chosen in the vendor list (select mode); 0 when cancelled.
uint32_t pickVendor() {
  GlobalRequest = ui::SelectRecord;
  BrowseAPVendor();
  return GlobalResponse == ui::RequestCompleted ? APV.VendorID : 0;
}

// ---- the user-defined tests -----------------------------------------------------------------------

void editUserTests(std::vector<std::string>& tests) {
  EditPickedValues("User Defined Vendor Tests",
                   "One test a line: the user field's number, \"=\" and the text (a trailing * matches any ending)", tests,
                   nullptr, [](const std::string& t) -> std::string {
                     const size_t eq = t.find('=');
                     const int n = eq == std::string::npos ? 0 : std::atoi(t.substr(0, eq).c_str());
                     return n >= 1 && n <= 15 ? ""
                                              : "is not a test: write the user field's number (1 to 15), \"=\" and the text.";
                   });
}

// ---- the form -------------------------------------------------------------------------------------

class FormatForm : public ModuleWindow<ui::WindowManager> {
 public:
  explicit FormatForm(int req) : ModuleWindow("Update the GLLimits File", "UpdateAPCheckRegisterLimits") {
    request = req;
    auto& f = rec_;
    win.group("?AllGroup", "");
    win.entry("?GLL:ReportTitle", "Report Title", text(f.ReportTitle)).tip("Assign a Title to This Set of Limits");
    win.row();
    win.dropList("?GLL:UserID", "User", text(f.UserID));
    win.check("?GLL:Locked", "Lock", ui::use(f.Locked, "@n1"));
    win.end();
    win.row();
    win.entry("?GLL:AccountFrom", "Checking Account", text(f.AccountFrom)).upper();
    win.button("?LookupAccount", "...", "Select an account");
    win.string("?AccountDesc", shown([this] { return accountDesc_; }));
    win.end();
    win.check("?GLL:SelectedFP", "Select Fiscal Periods:", ui::use(f.SelectedFP, "@n1"));
    win.row("?FPFromRow", "From");
    win.spin("?GLL:FPFrom", "", ui::use(f.FPFrom, "@n_4b"), 0, 9999);
    win.button("?LookupFPFrom", "...", "Select a fiscal period");
    win.string("?FPFromDesc", shown([this] { return cr::PeriodText(int(rec_.FPFrom.value().toLongLong())).substr(0, 20); }));
    win.end();
    win.row("?FPToRow", "To");
    win.spin("?GLL:FPTo", "", ui::use(f.FPTo, "@n_4b"), 0, 9999);
    win.button("?LookupFPTo", "...", "Select a fiscal period");
    win.string("?FPToDesc", shown([this] { return cr::PeriodText(int(rec_.FPTo.value().toLongLong())).substr(0, 20); }));
    win.end();
    win.check("?GLL:SelectedDates", "Select Dates:", ui::use(f.SelectedDates, "@n1"));
    win.row("?DateRow", "From");
    win.entry("?GLL:DateFrom", "", ui::use(f.DateFrom, "@d01b")).tip("First Date in Range");
    win.button("?CalendarFrom", "...", "Select a Date");
    win.prompt("?DateToPrompt", "To");
    win.entry("?GLL:DateTo", "", ui::use(f.DateTo, "@d01b")).tip("Last Date in Range");
    win.button("?CalendarTo", "...", "Select a Date");
    win.end();
    AllRangeList(win, "?GLL:SelectedRef", "Vendors", ui::use(f.SelectedRef, "@n1"), "?Ref");
    win.row("?RefFromRow", "From");
    win.entry("?GLL:RefFrom", "", ui::use(f.RefFrom, "@n_8b"));
    win.button("?LookupRefFrom", "...", "Select a vendor");
    win.string("?RefFromName", shown([this] { return vendorName(rec_.RefFrom); }));
    win.end();
    win.row("?RefToRow", "To");
    win.entry("?GLL:RefTo", "", ui::use(f.RefTo, "@n_8b"));
    win.button("?LookupRefTo", "...", "Select a vendor");
    win.string("?RefToName", shown([this] { return vendorName(rec_.RefTo); }));
    win.end();
    win.row();
    win.button("?EditVendorList", "Edit Vendor List");
    win.button("?UserDefined", "User Defined");
    win.end();
    win.check("?GLL:SelectedChecks", "Select Check Numbers:", ui::use(f.SelectedChecks, "@n1"));
    win.row("?CheckRow", "From");
    win.entry("?GLL:CheckFrom", "", text(f.CheckFrom)).tip("First Check Number in Range");
    win.prompt("?CheckToPrompt", "To");
    win.entry("?GLL:CheckTo", "", text(f.CheckTo)).tip("Last Check Number in Range");
    win.end();
    win.option("?GLL:Orientation", "Orientation", text(f.Orientation));
    win.radio("?Orientation:P", "Portrait", "P");
    win.radio("?Orientation:L", "Landscape", "L");
    win.end();
    win.row();
    win.check("?GLL:ColorBars", "Readability Bars", ui::use(f.ColorBars, "@n1"));
    win.button("?BarColor", "      ", "Choose the colour of the bars");
    win.end();
    win.end();
    win.buttons();
    win.button("?LoadDefaults", "Load Defaults");
    win.button("?OK", "&OK");
    win.button("?SaveAndPrint", "Save and &Print");
    win.button("?Cancel", "Cancel");
    win.button("?Help", "&Help");
    win.end();
    cancelButton("?Cancel");
    onAccepted("?OK", [this] { ok(); });
    onAccepted("?SaveAndPrint", [this] { saveAndPrint(); });
    onAccepted("?LoadDefaults", [this] { loadDefaults(); });
    onAccepted("?GLL:AccountFrom", [this] { accountAccepted(); });
    onAccepted("?LookupAccount", [this] { lookupAccount(); });
    onAccepted("?LookupFPFrom", [this] { lookupPeriod(rec_.FPFrom); });
    onAccepted("?LookupFPTo", [this] { lookupPeriod(rec_.FPTo); });
    onAccepted("?CalendarFrom", [this] { pickDate(rec_.DateFrom); });
    onAccepted("?CalendarTo", [this] { pickDate(rec_.DateTo); });
    onAccepted("?LookupRefFrom", [this] { lookupVendor(rec_.RefFrom); });
    onAccepted("?LookupRefTo", [this] { lookupVendor(rec_.RefTo); });
    onAccepted("?GLL:RefFrom", [this] { vendorAccepted(rec_.RefFrom); });
    onAccepted("?GLL:RefTo", [this] { vendorAccepted(rec_.RefTo); });
    onAccepted("?EditVendorList", [this] {
      std::vector<uint32_t> v = lists_.numbers("VendorID");
      if (EditPickedVendors("Vendor List", v)) lists_.setNumbers("VendorID", v);
    });
    onAccepted("?UserDefined", [this] {
      std::vector<std::string> t = lists_.texts("APVendorUD");
      editUserTests(t);
      lists_.setTexts("APVendorUD", t);
    });
    onAccepted("?BarColor", [this] {
      const int32_t c = PickBarColor(rec_.BarColor);
      if (c < 0) return;
      rec_.BarColor = c;
      showBarColor();
    });
    for (const char* c : {"?GLL:SelectedFP", "?GLL:SelectedDates", "?GLL:SelectedChecks", "?GLL:SelectedRef", "?GLL:FPFrom", "?GLL:FPTo"})
      onAccepted(c, [this] { enableControls(); });
    onNewSelection("?GLL:FPFrom", [this] { win.displayAll(); });
    onNewSelection("?GLL:FPTo", [this] { win.displayAll(); });
    onKey("?GLL:AccountFrom", ui::F2Key, [this] { lookupAccount(); });
    onKey("?GLL:FPFrom", ui::F2Key, [this] { lookupPeriod(rec_.FPFrom); });
    onKey("?GLL:FPTo", ui::F2Key, [this] { lookupPeriod(rec_.FPTo); });
    onKey("?GLL:RefFrom", ui::F2Key, [this] { lookupVendor(rec_.RefFrom); });
    onKey("?GLL:RefTo", ui::F2Key, [this] { lookupVendor(rec_.RefTo); });
  }

  ui::Level Init() override {
    if (request == ui::InsertRecord) {
      rec_ = GLLimitsRecord();
      cr::PrimeFormat(rec_);
      win.title("Adding an AP Check Register Report  (New)");
    } else {
      rec_ = GLL.rec();
      lists_ = saved_formats::readPicked(cr::kFormats, rec_.LimitID);
      win.title(request == ui::ViewRecord ? "View Record"
                                          : "Changing an AP Check Register Report  (" + clip(rec_.ReportTitle.str()) + ")");
    }
    if (clip(rec_.Orientation.str()).empty()) rec_.Orientation = "P";
    if (rec_.BarColor == 0) rec_.BarColor = cr::kDefaultBarColor;
    if (clip(rec_.UserID.str()).empty()) rec_.UserID = UserID.str();
    win["?GLL:UserID"].items(OwnerChoices(rec_.UserID.str()));
    // The period spin boxes run from the company's first period to its last.
    const FiscalPeriodBounds fp = fiscalPeriodBounds();
    for (const char* c : {"?GLL:FPFrom", "?GLL:FPTo"}) win[c].range(fp.first, std::max(fp.first, fp.last));
    accountDesc_ = cr::AccountText(clip(rec_.AccountFrom.str()));
    const ui::Level l = ModuleWindow::Init();
    enableControls();
    showBarColor();
    readOnly_ = request == ui::ViewRecord || (request != ui::InsertRecord && !cr::MayChange(rec_));
    if (readOnly_) {
      win["?AllGroup"].disable();
      for (const char* b : {"?OK", "?SaveAndPrint", "?LoadDefaults"}) win[b].disable();
    }
    return l;
  }

 private:
  void enableControls() {
    const bool fp = rec_.SelectedFP == 1, dates = rec_.SelectedDates == 1, checks = rec_.SelectedChecks == 1;
    for (const char* c : {"?FPFromRow", "?FPToRow"}) win[c].disable(!fp);
    win["?DateRow"].disable(!dates);
    win["?CheckRow"].disable(!checks);
    const int ref = rec_.SelectedRef;
    for (const char* c : {"?RefFromRow", "?RefToRow"}) win[c].hide(ref != 1);
    win["?EditVendorList"].hide(ref != 2);
    win.displayAll();
  }
  void showBarColor() { ShowBarColor(win["?BarColor"], rec_.BarColor); }
  void accountAccepted() {
    const std::string a = clip(rec_.AccountFrom.str());
    if (!acceptingAll() && !a.empty() && !cr::AccountExists(a)) {
      ReportFilter = "";
      GlobalRequest = ui::SelectRecord;
      BROWSEGLMASTER();
      if (GlobalResponse == ui::RequestCompleted) rec_.AccountFrom = GLM.Account.str();
      else select("?GLL:AccountFrom");
    }
    accountDesc_ = cr::AccountText(clip(rec_.AccountFrom.str()));
    win.displayAll();
  }
  void lookupAccount() {
    ReportFilter = "";
    GlobalRequest = ui::SelectRecord;
    BROWSEGLMASTER();
    if (GlobalResponse == ui::RequestCompleted) rec_.AccountFrom = GLM.Account.str();
    accountDesc_ = cr::AccountText(clip(rec_.AccountFrom.str()));
    win.displayAll();
  }
  void lookupPeriod(rt::Dec<5, 0>& field) {
    if (const int chosen = BROWSEGLFISCAL()) field = rt::Decimal(chosen);
    enableControls();
  }
  void pickDate(int32_t& d) {
    const int chosen = ui::calendar(d, "Select a Date");
    if (chosen) d = chosen;
    win.displayAll();
  }
  void lookupVendor(int32_t& v) {
    if (const uint32_t id = pickVendor()) v = int32_t(id);
    win.displayAll();
  }
  void vendorAccepted(int32_t& v) {
    if (acceptingAll() || v == 0 || !vendorName(v).empty()) {
      win.displayAll();
      return;
    }
    lookupVendor(v);
  }
  void loadDefaults() {
    if (!AskLoadDefaults()) return;
    cr::LoadDefaults(rec_);
    accountDesc_ = cr::AccountText(clip(rec_.AccountFrom.str()));
    enableControls();
    showBarColor();
  }
  bool write() {
    if (!acceptAll()) return false;
    std::string error;
    if (!saved_formats::save(cr::kFormats, rec_, &lists_, error)) {
      ui::message(error, "Check Register Format", ui::Icon::Hand);
      return false;
    }
    GLL = rec_;
    return true;
  }
  void ok() {
    if (readOnly_) {
      close(ui::RequestCancelled);
      return;
    }
    if (request == ui::DeleteRecord) {
      std::string error;
      if (!cr::DeleteFormat(rec_, error)) {
        ui::message(error, "Check Register Format", ui::Icon::Hand);
        return;
      }
      close(ui::RequestCompleted);
      return;
    }
    rec_.ModifyDate = rt::today();
    if (write()) close(ui::RequestCompleted);
  }
  void saveAndPrint() {
    if (!write()) return;
    printFormat(rec_.LimitID);
    if (const auto stored = saved_formats::readFormat<GLLimitsRecord>("GLLimits", rec_.LimitID)) rec_ = *stored;
    win.displayAll();
  }

  GLLimitsRecord rec_;
  std::string accountDesc_;
  saved_formats::PickedLists lists_;   // written with the format at OK or Save and Print, never before
  bool readOnly_ = false;
};

}  // namespace

void BrowseAPCheckRegisterLimits() {
  static const SavedFormatListLook look{"Accounts Payable Check Register Listing", "BrowseAPCheckRegisterLimits", "GLL",
                                        cr::kFormats, 160, 45, 50, 40, "Check Register Listings"};
  RunSavedFormatList<GLLimitsRecord, FormatForm>(look, GLL, [](const GLLimitsRecord& f) { printFormat(f.LimitID); });
}

void UpdateAPCheckRegisterLimits() {
  FormatForm form(GlobalRequest);
  GlobalResponse = uint8_t(form.Run());
}

TWKAP_EXPORT("&Reports", 300, "&Check Register", BrowseAPCheckRegisterLimits);

}  // namespace twkap
