// The check register's saved formats: "Accounts Payable Check Register Listing" and the form of one
// format, with the small editors of its picked vendors and its user-defined vendor tests.
#include <algorithm>

#include "rt/datetime.h"
#include "rt/text.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/check_register/register_rules.h"
#include "twkap/check_register/windows/check_register_windows.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/on_file.h"
#include "twkap/shared/windows/fiscal_period_list.h"
#include "twkap/shared/windows/saved_format_form.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "twkap/windows/exports.h"
#include "ui/services.h"

namespace twkap {

namespace {

namespace cr = check_register;

// Runs the register for a format, then turns the preview back on when it was off for this print.
void printFormat(uint32_t id) {
  // The id travels as text in this global and is read when the report object is made, so it must
  // be set before the call.
  ReportFilter = std::to_string(id);
  // Read before printing, because the run may change the setting. A value of 0 ends up as 1; any
  // other is not touched here.
  const uint8_t preview = GLO.PrintPreview;
  PrintAPCkRegister();
  if (preview == 0) GLO.PrintPreview = 1;
}

// The name of a vendor of the vendor range (a number the user typed, which may be negative).
std::string vendorName(int32_t id) { return id <= 0 ? std::string() : twkap::vendorName(uint32_t(id)).substr(0, 50); }

constexpr FormatFormLook kLook{"Update the GLLimits File", "UpdateAPCheckRegisterLimits", "GLL",
                               "Adding an AP Check Register Report  (New)", "Changing an AP Check Register Report", nullptr,
                               "Check Register Format"};

// The constructor ties the window's controls to the fields of rec_, so what the user types lands
// in the record itself. The overrides supply what is particular to this register: a new format's
// values, repairs to a stored one, and printing.
class FormatForm : public SavedFormatForm<GLLimitsRecord> {
 public:
  explicit FormatForm(int req) : SavedFormatForm(kLook, cr::kFormats, GLL, req) {
    auto& f = rec_;
    win.row();
    win.entry("?GLL:AccountFrom", "Checking Account", text(f.AccountFrom)).upper();
    win.button("?LookupAccount", "...", "Select an account");
    // Passed as a function and not as text, because the account can change while the window is
    // open.
    win.string("?AccountDesc", shown([this] { return cr::AccountText(clip(rec_.AccountFrom.str())); }));
    win.end();
    // The description, including any " (LOCKED)" or " (CLOSED)" at its end, is cut to 20
    // characters.
    periods("SelectedFP", "Select Fiscal Periods:", f.SelectedFP, f.FPFrom, f.FPTo,
            [](long long p) { return cr::PeriodText(int(p)).substr(0, 20); });
    win.check("?GLL:SelectedDates", "Select Dates:", ui::use(f.SelectedDates, "@n1"));
    dateRows(ui::use(f.DateFrom, "@d01b"), ui::use(f.DateTo, "@d01b"), f.DateFrom, f.DateTo);
    checked("SelectedDates", f.SelectedDates, {"?DateFromRow", "?DateToRow"});
    // One function names both ends of the vendor range: true asks for the From vendor, false for
    // the To vendor. A number of 0 or less shows a blank name.
    range({"Vendor", "Vendors", "SelectedRef", &f.SelectedRef, "RefFrom", "RefTo", ui::use(f.RefFrom, "@n_8b"),
           ui::use(f.RefTo, "@n_8b"), &format_form::vendors(), "Vendor List", "Edit Vendor List", "APVendorUD", nullptr, true,
           [this](bool from) { return vendorName(from ? rec_.RefFrom : rec_.RefTo); }});
    rangeEnd();
    win.check("?GLL:SelectedChecks", "Select Check Numbers:", ui::use(f.SelectedChecks, "@n1"));
    win.row("?CheckRow", "From");
    win.entry("?GLL:CheckFrom", "", text(f.CheckFrom)).tip("First Check Number in Range");
    win.prompt("?CheckToPrompt", "To");
    win.entry("?GLL:CheckTo", "", text(f.CheckTo)).tip("Last Check Number in Range");
    win.end();
    checked("SelectedChecks", f.SelectedChecks, {"?CheckRow"});
    orientation();
    bars();
    finish();
    onAccepted("?GLL:AccountFrom", [this] { accountAccepted(); });
    onAccepted("?LookupAccount", [this] { lookupAccount(); });
    onKey("?GLL:AccountFrom", ui::F2Key, [this] { lookupAccount(); });
  }

 private:
  void prime(GLLimitsRecord& f) override { cr::PrimeFormat(f); }
  bool defaultsKeepLists() const override { return true; }
  // Fills gaps in a format. The report prints bars only for a colour above 0, so a stored 0 would
  // suppress them even with the bars switched on.
  void fix(GLLimitsRecord& f) override {
    if (clip(f.Orientation.str()).empty()) f.Orientation = "P";
    if (f.BarColor == 0) f.BarColor = cr::kDefaultBarColor;
  }
  void apply() override {
    applyRanges();
    win.displayAll();
  }
  void print(const GLLimitsRecord& f) override { printFormat(f.LimitID); }

  void accountAccepted() {
    const std::string a = clip(rec_.AccountFrom.str());
    // A blank account is accepted. One that isn't on file opens the account list, and leaving the
    // list without a choice returns the user to the entry with the typed text unchanged. The check
    // is skipped while acceptingAll() holds, so no list opens then.
    if (!acceptingAll() && !a.empty() && !cr::AccountExists(a)) {
      if (!pickAccount()) select("?GLL:AccountFrom");
    }
    win.displayAll();
  }
  void lookupAccount() {
    pickAccount();
    win.displayAll();
  }
  bool pickAccount() {
    // The list takes its orders from globals, so both are set just before the call. Clearing
    // ReportFilter does not disturb printing, as printFormat sets it anew for each run.
    ReportFilter = "";
    GlobalRequest = ui::SelectRecord;
    BROWSEGLMASTER();
    // Without a completed choice rec_ is left alone; with one, the chosen account is taken from
    // the GLM buffer.
    if (GlobalResponse != ui::RequestCompleted) return false;
    rec_.AccountFrom = GLM.Account.str();
    return true;
  }
};

}  // namespace

void BrowseAPCheckRegisterLimits() {
  static const SavedFormatListLook look{"Accounts Payable Check Register Listing", "BrowseAPCheckRegisterLimits", "GLL",
                                        cr::kFormats, 160, 45, 50, 40, "Check Register Listings"};
  RunSavedFormatList<GLLimitsRecord, FormatForm>(look, GLL, [](const GLLimitsRecord& f) { printFormat(f.LimitID); });
}

// Uses the same form class as the listing, so a format is repaired and its account checked alike
// by either route.
void UpdateAPCheckRegisterLimits() { RunFormatForm<FormatForm>(); }

TWKAP_EXPORT("&Reports", 300, "&Check Register", BrowseAPCheckRegisterLimits);
TWKAP_FAVOURITE_LIST(cr::kFormats, BrowseAPCheckRegisterLimits);

}  // namespace twkap
