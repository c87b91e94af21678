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
#include "twkap/shared/windows/fiscal_period_list.h"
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

std::string vendorName(int32_t id) {
  if (id <= 0) return {};
  db::Buffer<APVendorRecord> b("APVendor");
  db::Access<APVendorRecord> a(b);
  b.VendorID = uint32_t(id);
  return a.TryFetch(APVendorRecord::KeyVendorID) == db::Level::Benign ? clip(b.VendorName.str()).substr(0, 50) : std::string();
}

// A vendor chosen in the vendor list (select mode); 0 when cancelled.
uint32_t pickVendor() {
  GlobalRequest = ui::SelectRecord;
  BrowseAPVendor();
  return GlobalResponse == ui::RequestCompleted ? APV.VendorID : 0;
}

// ---- the picked vendors and the user-defined tests ------------------------------------------------

// One line of values edited as a list: each value on its own line.
class ValueListWindow : public ModuleWindow<ui::WindowManager> {
 public:
  ValueListWindow(const std::string& title, const std::string& proc, const std::string& prompt, std::vector<std::string> values,
                  bool vendors)
      : ModuleWindow(title, proc), vendors_(vendors) {
    for (const auto& v : values) text_ += (text_.empty() ? "" : "\n") + v;
    win.text("?Values", prompt, ui::use(text_, "@s4000"));
    win.buttons();
    if (vendors_) win.button("?AddVendor", "Add &Vendor...");
    win.button("?OK", "&OK");
    win.button("?Cancel", "Cancel");
    win.end();
    cancelButton("?Cancel");
    onAccepted("?OK", [this] {
      if (!acceptAll()) return;
      close(ui::RequestCompleted);
    });
    if (vendors_)
      onAccepted("?AddVendor", [this] {
        if (const uint32_t v = pickVendor()) {
          text_ += (text_.empty() ? "" : "\n") + std::to_string(v);
          win["?Values"].text(text_);
        }
      });
  }
  std::vector<std::string> values() const {
    std::vector<std::string> out;
    std::istringstream in(text_);
    for (std::string line; std::getline(in, line);) {
      for (char& c : line)
        if (vendors_ && (c == ',' || c == ';')) c = ' ';
      if (vendors_) {
        std::istringstream words(line);
        for (std::string w; words >> w;) out.push_back(w);
      } else if (!clip(line).empty()) {
        out.push_back(clip(line));
      }
    }
    return out;
  }

 private:
  bool vendors_;
  std::string text_;
};

bool editVendorList(uint32_t limitId) {
  std::vector<std::string> now;
  for (uint32_t v : cr::PickedVendors(limitId)) now.push_back(std::to_string(v));
  ValueListWindow w("Vendor List", "UpdateLimList", "Vendor IDs (one or more on each line)", now, true);
  if (w.Run() != ui::RequestCompleted) return false;
  std::vector<uint32_t> ids;
  for (const auto& t : w.values()) {
    char* end = nullptr;
    const unsigned long id = std::strtoul(t.c_str(), &end, 10);
    if (!end || *end || id == 0 || vendorName(int32_t(id)).empty()) {
      ui::message("\"" + t + "\" is not the number of a vendor.", "Vendor List", ui::Icon::Exclamation);
      return false;
    }
    if (std::find(ids.begin(), ids.end(), uint32_t(id)) == ids.end()) ids.push_back(uint32_t(id));
  }
  std::string error;
  if (!cr::SetPickedVendors(limitId, ids, error)) {
    ui::message(error, "Vendor List", ui::Icon::Hand);
    return false;
  }
  return true;
}

void editUserTests(uint32_t limitId) {
  ValueListWindow w("User Defined Vendor Tests", "BrowseLimListUD",
                    "One test a line: the user field's number, \"=\" and the text (a trailing * matches any ending)",
                    cr::UserTests(limitId), false);
  if (w.Run() != ui::RequestCompleted) return;
  for (const auto& t : w.values()) {
    const size_t eq = t.find('=');
    const int n = eq == std::string::npos ? 0 : std::atoi(t.substr(0, eq).c_str());
    if (n < 1 || n > 15) {
      ui::message("\"" + t + "\" is not a test: write the user field's number (1 to 15), \"=\" and the text.",
                  "User Defined Vendor Tests", ui::Icon::Exclamation);
      return;
    }
  }
  std::string error;
  if (!cr::SetUserTests(limitId, w.values(), error)) ui::message(error, "User Defined Vendor Tests", ui::Icon::Hand);
}

// The colour of the readability bars (a Windows colour value); -1 when the choice was cancelled.
int32_t pickBarColor(int32_t now) {
  struct C { const char* name; int32_t value; };
  static const C colours[] = {{"Light Green", cr::kDefaultBarColor}, {"Light Blue", 16773345}, {"Light Yellow", 14745599},
                              {"Light Grey", 15132390},          {"Light Pink", 15129343}, {"No Colour", 0}};
  std::string menu;
  for (const auto& c : colours) menu += (menu.empty() ? "" : "|") + std::string(c.value == now ? "+" : "") + c.name;
  const int n = ui::popup(menu);
  return n >= 1 && n <= int(std::size(colours)) ? colours[n - 1].value : -1;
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
    win.option("?GLL:SelectedRef", "Vendors", ui::use(f.SelectedRef, "@n1"));
    win.radio("?Ref:All", "All", "0");
    win.radio("?Ref:Range", "Range", "1");
    win.radio("?Ref:List", "List", "2");
    win.end();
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
      if (ensureId()) editVendorList(rec_.LimitID);
    });
    onAccepted("?UserDefined", [this] {
      if (ensureId()) editUserTests(rec_.LimitID);
    });
    onAccepted("?BarColor", [this] {
      const int32_t c = pickBarColor(rec_.BarColor);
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

  // A new format given up leaves nothing behind, also when its picked values were written.
  ui::Level Kill() override {
    if (request == ui::InsertRecord && writtenEarly_ && response != ui::RequestCompleted) {
      std::string error;
      if (!cr::DeleteFormat(rec_, error)) ui::message(error, "Check Register Format", ui::Icon::Hand);
    }
    return ModuleWindow::Kill();
  }

  ui::Level Init() override {
    if (request == ui::InsertRecord) {
      rec_ = GLLimitsRecord();
      cr::PrimeFormat(rec_);
      win.title("Adding an AP Check Register Report  (New)");
    } else {
      rec_ = GLL.rec();
      win.title(request == ui::ViewRecord ? "View Record"
                                          : "Changing an AP Check Register Report  (" + clip(rec_.ReportTitle.str()) + ")");
    }
    if (clip(rec_.Orientation.str()).empty()) rec_.Orientation = "P";
    if (rec_.BarColor == 0) rec_.BarColor = cr::kDefaultBarColor;
    if (clip(rec_.UserID.str()).empty()) rec_.UserID = UserID.str();
    std::vector<std::string> users;
    db::Buffer<UserFileRecord> u("UserFile");
    db::Access<UserFileRecord> ua(u);
    ua.Set(UserFileRecord::KeyUserID);
    while (ua.TryNext() == db::Level::Benign) users.push_back(clip(u.UserID.str()));
    if (std::find(users.begin(), users.end(), clip(rec_.UserID.str())) == users.end()) users.push_back(clip(rec_.UserID.str()));
    win["?GLL:UserID"].items(users);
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
  void showBarColor() {
    if (rec_.BarColor < 1) win["?BarColor"].color(ui::NoColor, ui::NoColor);
    else win["?BarColor"].color(ui::NoColor, rec_.BarColor);
  }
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
    if (ui::message("Are you sure you want to replace the displayed|limits with default limits?", "Confirm Loading Default Limits",
                    ui::Icon::Question, "&Yes|&No", 1) != 1)
      return;
    cr::LoadDefaults(rec_);
    accountDesc_ = cr::AccountText(clip(rec_.AccountFrom.str()));
    enableControls();
    showBarColor();
  }
  // The picked-value rows hang on the format's id: a new format is written first.
  bool ensureId() {
    if (rec_.LimitID) return true;
    std::string error;
    if (!cr::SaveFormat(rec_, error)) {
      ui::message(error, "Check Register Format", ui::Icon::Hand);
      return false;
    }
    writtenEarly_ = true;
    return true;
  }
  bool write() {
    if (!acceptAll()) return false;
    std::string error;
    if (!cr::SaveFormat(rec_, error)) {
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
    GLL.LimitID = rec_.LimitID;
    if (Access_GLLimits.TryFetch(GLLimitsRecord::KeyLimitID) == db::Level::Benign) rec_ = GLL.rec();
    win.displayAll();
  }

  GLLimitsRecord rec_;
  std::string accountDesc_;
  bool readOnly_ = false;
  bool writtenEarly_ = false;  // a new format written for its picked values before OK
};

// ---- the list -------------------------------------------------------------------------------------

class FormatList : public ModuleWindow<ui::WindowManager> {
 public:
  FormatList() : ModuleWindow("Accounts Payable Check Register Listing", "BrowseAPCheckRegisterLimits") {
    request = GlobalRequest;
    only_ = uint32_t(GlobalReportLimit);
    win.sheet("?Sheet");
    win.tab("?Tab:1", "Check Register Listings");
    win.entry("?LOC:Locator", "Locate", ui::use(locator_, "@s40"));
    win.list("?Browse:1");
    win.end();
    win.end();
    win.buttons();
    win.button("?Print", "&Print");
    win.button("?Copy", "", "Duplicate the highlighted format").icon("copy.ico");
    win.button("?Favorite", "Add to Favorite Reports");
    win.button("?Insert", "&Add");
    win.button("?Change", "&Change");
    win.button("?Delete", "&Delete");
    win.button("?Close", "Close");
    win.button("?Help", "&Help");
    win.end();
    buf_.Report = cr::kFamily;
    src_.order({"GLL:Report", "UPPER(GLL:ReportTitle)"});
    src_.locator([this](const std::string& t) {
      buf_.clear();
      buf_.Report = cr::kFamily;
      buf_.ReportTitle = t;
    });
    brw_ = std::make_unique<ui::Browse>(*this, win["?Browse:1"], src_);
    brw_->column("GLL:ReportTitle", "Report Title", shown([this] { return buf_.ReportTitle.str(); }), 160);
    brw_->column("GLL:UserID", "User ID", shown([this] { return buf_.UserID.str(); }), 45);
    brw_->column("GLL:ModifyDate", "Modify Date",
                 shown([this] { return rt::clip(rt::format(static_cast<long long>(buf_.ModifyDate), "@d01b")); }), 50);
    brw_->locator(&win["?LOC:Locator"]);
    brw_->range([this] { return clip(buf_.Report.str()) == cr::kFamily; });
    brw_->filter([this] { return only_ == 0 || buf_.LimitID == only_; });
    brw_->onPage(vendor_ui::greenBar);
    cancelButton("?Close", request == ui::SelectRecord ? ui::RequestCancelled : ui::RequestCompleted);
    onAccepted("?Insert", [this] { update(ui::InsertRecord); });
    onAccepted("?Change", [this] { update(ui::ChangeRecord); });
    onAccepted("?Delete", [this] { update(ui::DeleteRecord); });
    onAccepted("?Copy", [this] { copy(); });
    onAccepted("?Favorite", [this] { favourite(); });
    onAccepted("?Print", [this] { print(); });
    onKey("", ui::InsertKey, [this] { press("?Insert"); });
    onKey("", ui::AltKey | 'I', [this] { press("?Insert"); });
    onKey("?Print", ui::MouseRight, [this] { printMenu(); });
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
    if (req != ui::InsertRecord && !current()) return;
    if (req == ui::DeleteRecord && !cr::MayChange(buf_)) {
      ui::message(cr::LockedText(buf_), "Report Cannot Be Deleted", ui::Icon::Exclamation);
      return;
    }
    GLL = buf_.rec();
    FormatForm form(req);
    form.Run();
    brw_->resetFromStart();
    if (req != ui::DeleteRecord && form.response == ui::RequestCompleted) {
      buf_ = GLL.rec();
      brw_->reposition();
    }
  }
  void copy() {
    if (!current()) return;
    std::string error;
    const uint32_t id = cr::CopyFormat(buf_.rec(), error);
    if (!id) ui::message(error, "Check Register Format", ui::Icon::Hand);
    brw_->resetFromStart();
  }
  void favourite() {
    if (!current()) return;
    std::string error;
    switch (cr::AddFavourite(buf_.rec(), error)) {
      case cr::Favourite::AlreadyThere:
        ui::beep();
        ui::message("This report has already been added to your Favorite Report list.", "Report Already Added",
                    ui::Icon::Exclamation);
        break;
      case cr::Favourite::Added:
        ui::message("This report has now been added to your Favorite Report list", "Report Added", ui::Icon::Information);
        break;
      case cr::Favourite::Failed:
        ui::message(error, "Add to Favorite Reports", ui::Icon::Hand);
        break;
    }
  }
  void print() {
    if (!current()) {
      ui::message("This report cannot be printed without first creating |a 'Report Format' with the desired report limits.|"
                  "Press the Add button to create a report format.",
                  "No Report Format Selected", ui::Icon::Exclamation);
      return;
    }
    GLLimitsRecord f = buf_.rec();
    if (f.LimitID == 0) {
      std::string error;
      if (!cr::SaveFormat(f, error)) {
        ui::message(error, "Check Register Format", ui::Icon::Hand);
        return;
      }
    }
    printFormat(f.LimitID);
  }
  void printMenu() { PrintMenu([this] { print(); }); }

  uint32_t only_ = 0;
  std::string locator_;
  db::Buffer<GLLimitsRecord> buf_{"GLLimits"};
  db::Access<GLLimitsRecord> acc_{buf_};
  db::View view_{acc_};
  ui::ViewSource src_{view_, acc_};
  std::unique_ptr<ui::Browse> brw_;
};

}  // namespace

void BrowseAPCheckRegisterLimits() {
  FormatList list;
  GlobalResponse = uint8_t(list.Run());
}

void UpdateAPCheckRegisterLimits() {
  FormatForm form(GlobalRequest);
  GlobalResponse = uint8_t(form.Run());
}

TWKAP_EXPORT("&Reports", 300, "&Check Register", BrowseAPCheckRegisterLimits);

}  // namespace twkap
