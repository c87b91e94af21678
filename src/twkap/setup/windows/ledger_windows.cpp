// The chart of accounts and the fiscal periods: their lists (Setup menu), their forms, and the
// making of a fiscal year in one step.
#include <memory>
#include <string>
#include <vector>

#include "rt/datetime.h"
#include "rt/picture.h"
#include "twkap/setup/ledger_setup.h"
#include "twkap/setup/windows/setup_forms.h"
#include "twkap/setup/windows/setup_window_kit.h"
#include "twkap/shared/files.h"
#include "twkap/shared/on_file.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "twkap/windows/exports.h"

namespace twkap {

// Maintains ledger accounts and fiscal periods with two browse lists and their edit forms, and
// makes twelve periods at once from a small window. Lists and their actions work on the record
// held in the global buffers GLM and GLF, while saving, removing and changing status are left to
// the setup functions, whose refusals are shown to the user. The period list also keeps the
// current period's number in a value shared by its status column and actions, which must be read
// again after an action that can move it.
void NewFiscalYear();

namespace {

namespace su = setup;
using setup_ui::shown;

// a period's days as 01/01/2026 and 12/31/2026, aligned in their columns
std::string shownDate(int32_t d) { return d ? rt::formatPicture(std::to_string(d), "@d02") : ""; }

// ---- accounts -------------------------------------------------------------------------------------------

class AccountForm : public setup_ui::SetupForm<GLMasterRecord> {
 public:
  AccountForm() : SetupForm("UpdateGLMaster", "Account", GLM, su::saveAccount) {
    auto& r = rec();
    // Upper case on entry matches the account list's locator, which raises the typed text to upper
    // case before searching.
    win.entry("?GLM:Account", "Account:", ui::use(r.Account, "@s12")).upper();
    win.entry("?GLM:Description", "Description:", ui::use(r.Description, "@s50"));
    // Texts and stored codes are paired by position: choosing "Checking" stores "B", and "General"
    // stores a blank.
    win.dropList("?GLM:Type", "Type:", ui::use(r.Type, "@s1")).items({"General", "Checking", "Credit Card"}, {"", "B", "V"});
    win.group("?ChecksGroup", "Checking Account");
    win.entry("?GLM:NextCheckNumber", "Next Check Number:", ui::use(r.NextCheckNumber, "@n_15b"));
    win.entry("?GLM:NextVoucherNumber", "Next Voucher Number:", ui::use(r.NextVoucherNumber, "@n_15b"));
    win.prompt("?BankNote", "Its bank, check format and ACH details: Setup, Checking Accounts.");
    win.end();
    setup_ui::okCancelHelp(*this);
    keyEntries({"?GLM:Account"});
    // The new type must be in the record before showChecks runs, because that method tests the
    // record and not the screen.
    onAccepted("?GLM:Type", [this] {
      win["?GLM:Type"].update();
      showChecks();
    });
  }
  // The number fields depend on the account's type, so they are set up only after the base Init
  // has succeeded.
  ui::Level Init() override {
    const ui::Level l = SetupForm::Init();
    if (l == ui::Level::Benign) showChecks();
    return l;
  }

 private:
  void showChecks() {
    const bool checking = rt::clip(rec().Type.str()) == su::kCheckingType;
    // A checking account with no next number starts at 1; a number already there is kept. The
    // voucher number is left as it is.
    if (checking && rec().NextCheckNumber.isZero()) rec().NextCheckNumber = rt::Decimal(1);
    // An account of another type carries no counters. Switching a checking account at 1205 to
    // General and back therefore shows 1 as the next check and an empty voucher number, not the
    // old values.
    if (!checking) {
      rec().NextCheckNumber = rt::Decimal();
      rec().NextVoucherNumber = rt::Decimal();
    }
    // When viewing, the enabled state of the fields is left to the base form, so a checking
    // account's numbers are not opened for entry here.
    if (request != ui::ViewRecord)
      for (const char* c : {"?GLM:NextCheckNumber", "?GLM:NextVoucherNumber"}) win[c].disable(!checking);
    win.displayAll();
  }
};

setup_ui::ListPlan accountList() {
  setup_ui::ListPlan p;
  p.title = "Chart of Accounts";
  p.selectTitle = "Select a General Ledger Account";
  p.procedure = "ChartOfAccounts";
  p.file = &Access_GLMaster;
  p.columns = {{"GLM:Account", "Account", [] { return GLM.Account.str(); }, 60},
               {"GLM:Description", "Description", [] { return GLM.Description.str(); }, 160},
               {"", "Type", [] { return su::accountTypeName(GLM.Type.str()); }, 50},
               {"", "Next Check", [] { return GLM.NextCheckNumber.isZero() ? std::string() : GLM.NextCheckNumber.value().toPlainString(); }, 50}};
  p.order = {"GLM:Account"};
  // The buffer is cleared first so that only the account typed by the user takes part in the
  // search.
  p.locate = [](const std::string& t) {
    GLM.clear();
    GLM.Account = rt::upper(t);
  };
  p.form = [] { UpdateGLMaster(); };
  p.remove = [] { return su::removeAccount(GLM); };
  p.deleteQuestion = [] { return "Delete account " + rt::clip(GLM.Account.str()) + " " + rt::clip(GLM.Description.str()) + "?"; };
  return p;
}

// ---- fiscal periods ----------------------------------------------------------------------------------------

class PeriodForm : public setup_ui::SetupForm<GLFiscalRecord> {
 public:
  PeriodForm() : SetupForm("UpdateGLFiscal", "Fiscal Period", GLF, su::savePeriod) {
    auto& r = rec();
    win.entry("?GLF:FiscalPeriod", "Period:", ui::use(r.FiscalPeriod, "@n3"));
    win.entry("?GLF:StartDate", "First Day:", ui::use(r.StartDate, "@d2b"));
    win.entry("?GLF:EndDate", "Last Day:", ui::use(r.EndDate, "@d2b"));
    win.entry("?GLF:Label", "Label:", ui::use(r.Label, "@s5"));
    win.entry("?GLF:Description", "Description:", ui::use(r.Description, "@s15"));
    win.dropList("?GLF:Status", "Status:", ui::use(r.Status, "@s1")).items({"Open", "Closed", "Locked"}, {"O", "C", "L"});
    setup_ui::okCancelHelp(*this);
    keyEntries({"?GLF:FiscalPeriod"});
    // A new period is offered the next free number in sequence and starts open; its dates are left
    // for the user.
    primeWith([](const GLFiscalRecord&, GLFiscalRecord& r) {
      r.FiscalPeriod = rt::Decimal(su::nextPeriodNumber());
      r.Status = "O";
    });
    onAccepted("?GLF:StartDate", [this] {
      // Only a blank label is filled in from the first day, so a label the user has typed survives
      // a later change of date.
      if (rt::clip(rec().Label.str()).empty()) rec().Label = su::periodLabel(rec().StartDate);
      win.displayAll();
    });
  }
};

// "New Fiscal Year": twelve monthly periods from a first month, in one step.
class NewYearWindow : public ModuleWindow<ui::WindowManager> {
 public:
  NewYearWindow() : ModuleWindow("New Fiscal Year", "NewFiscalYear") {
    const auto periods = periodsOnFile();
    first_ = su::nextPeriodNumber();
    // The proposal continues from the day after the last period ends: an end of 06/30/2026
    // proposes July 2026, and 12/31/2026 proposes January 2027. This counts on periodsOnFile
    // returning the latest period last. With no periods, today supplies the year and the month is
    // set to January.
    const int32_t after = periods.empty() ? rt::today() : periods.back().EndDate + 1;
    month_ = periods.empty() ? 1 : int(rt::month(after));
    year_ = int(rt::year(after));
    std::vector<std::string> names, values;
    for (int m = 1; m <= 12; ++m) {
      names.push_back(monthName(m));
      values.push_back(std::to_string(m));
    }
    win.dropList("?FirstMonth", "First Month:", ui::use(month_, "@n2")).items(names, values);
    win.entry("?Year", "Year:", ui::use(year_, "@n_4"));
    win.entry("?FirstPeriod", "First Period Number:", ui::use(first_, "@n3"));
    win.prompt("?YearNote", "Twelve monthly periods, all open, labelled MM/YY.");
    win.buttons();
    win.button("?OK", "OK");
    win.button("?Cancel", "Cancel");
    win.button("?Help", "&Help");
    win.end();
    cancelButton("?Cancel");
    onAccepted("?OK", [this] {
      // The button handler reads the variables and not the screen, so all three entries are
      // brought in first.
      for (const char* c : {"?FirstMonth", "?Year", "?FirstPeriod"}) win[c].update();
      // On a refusal the message is shown and the window stays open with its entries, so the user
      // can correct them and press OK again.
      if (!setup_ui::told(su::makeFiscalYear(month_, year_, first_), "Fiscal Year Not Made")) return;
      made_ = true;
      close(ui::RequestCompleted);
    });
  }
  bool made() const { return made_; }

 private:
  // Takes a month from 1 to 12, with no range check; the constructor's loop keeps to that.
  static std::string monthName(int m) {
    static const char* names[] = {"January", "February", "March", "April", "May", "June", "July", "August", "September",
                                  "October", "November", "December"};
    return names[m - 1];
  }
  int month_ = 1, year_ = 0, first_ = 1;
  bool made_ = false;
};

// The lambdas hold the current period's number through a shared pointer. It thus outlives this
// function, and a new value stored by one of the actions is seen by the status column at its next
// display.
setup_ui::ListPlan periodList() {
  setup_ui::ListPlan p;
  // the company's current period, read when the list opens and again when it is changed here
  auto current = std::make_shared<int>(su::currentPeriod());
  p.title = "Fiscal Periods";
  p.procedure = "FiscalPeriods";
  p.file = &Access_GLFiscal;
  p.columns = {{"GLF:FiscalPeriod", "Period", [] { return std::to_string(int(GLF.FiscalPeriod.raw())); }, 30},
               {"GLF:Label", "Label", [] { return GLF.Label.str(); }, 30},
               {"GLF:Description", "Description", [] { return GLF.Description.str(); }, 60},
               {"GLF:StartDate", "First Day", [] { return shownDate(GLF.StartDate); }, 50},
               {"GLF:EndDate", "Last Day", [] { return shownDate(GLF.EndDate); }, 50},
               // the company's current period is an open one: "Current" in place of "Open"
               {"", "Status", [current] {
                  // Locked is tested first, and whatever is neither "L" nor "O" reads as Closed, a
                  // blank status included. The current period's number is compared only for open
                  // periods, so a closed period is never shown as Current.
                  if (rt::clip(GLF.Status.str()) == "L") return "Locked";
                  if (rt::clip(GLF.Status.str()) != "O") return "Closed";
                  return int(GLF.FiscalPeriod.raw()) == *current ? "Current" : "Open";
                }, 35}};
  p.order = {"GLF:FiscalPeriod"};
  p.locate = [](const std::string& t) {
    GLF.clear();
    int n = 0;
    // Keeps the digits only and takes no more once the number reaches 1000: "12345" goes 1, 12,
    // 123, 1234 and the 5 is dropped. This keeps the int from overflowing on long input; text
    // without digits searches for 0.
    for (char c : t)
      if (c >= '0' && c <= '9' && n < 1000) n = n * 10 + (c - '0');
    GLF.FiscalPeriod = rt::Decimal(n);
  };
  p.form = [] { UpdateGLFiscal(); };
  p.remove = [] { return su::removePeriod(GLF); };
  p.deleteQuestion = [] { return "Delete period " + std::to_string(int(GLF.FiscalPeriod.raw())) + " (" + rt::clip(GLF.Label.str()) + ")?"; };
  p.extras = {{"?OpenClose", "&Open / Close", true,
               [] {
                 // Asks for the opposite of the present state: an open period is to be closed, any
                 // other is to be opened. For a locked period the request is therefore to open it,
                 // and setPeriodOpen decides the outcome.
                 const bool open = rt::clip(GLF.Status.str()) != "O";
                 setup_ui::told(su::setPeriodOpen(GLF, open), "Period Not Changed");
               }},
              {"?MakeCurrent", "&Make Current", true,
               [current] {
                 // The number is read again only after a successful change; after a refusal the
                 // list goes on marking the same period.
                 if (setup_ui::told(su::makeCurrentPeriod(GLF), "Current Period Not Changed")) *current = su::currentPeriod();
               }},
              // a company's first year makes the period holding today current: shown at once
              {"?NewYear", "New &Year...", false, [current] {
                 // The number is read again whatever the outcome of the window; after a cancel
                 // this costs one more read and does no harm.
                 NewFiscalYear();
                 *current = su::currentPeriod();
               }}};
  return p;
}

}  // namespace

void UpdateGLMaster() { setup_ui::runForm<AccountForm>(); }

void UpdateGLFiscal() { setup_ui::runForm<PeriodForm>(); }

void NewFiscalYear() {
  NewYearWindow w;
  // The window's result is passed on through the global response, narrowed to a byte, as this
  // procedure has no return value.
  GlobalResponse = uint8_t(w.Run());
}

// One list serves both for upkeep and for choosing an account: the request taken here tells
// runList what the caller wants, and the plan carries a separate title for selecting.
void ChartOfAccounts() { giveResponse(setup_ui::runList(accountList(), takeRequest())); }
void FiscalPeriods() { giveResponse(setup_ui::runList(periodList(), takeRequest())); }

TWKAP_EXPORT("&Setup", 2, "Chart of &Accounts", ChartOfAccounts);
TWKAP_EXPORT("&Setup", 4, "&Fiscal Periods", FiscalPeriods);
TWKAP_EXPORT("", 0, "", UpdateGLMaster);
TWKAP_EXPORT("", 0, "", UpdateGLFiscal);
TWKAP_EXPORT("", 0, "", NewFiscalYear);

}  // namespace twkap
