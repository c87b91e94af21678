#include "twkap/checks/windows/account_setup.h"

#include <algorithm>

#include "rt/text.h"
#include "twkap/check_layouts/user_form_file.h"
#include "twkap/check_layouts/windows/user_form.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/shared/checking_accounts.h"
#include "twkap/shared/company_settings.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/tax_mode.h"
#include "twkap/windows/exports.h"
#include "ui/form.h"
#include "ui/manager.h"
#include "ui/services.h"

namespace twkap::checks {

namespace {

constexpr const char* kCompanyChoice = "(Company format)";
constexpr const char* kTitle = "Checking Account Check Setup";

class AccountSetupWindow : public ModuleWindow<ui::WindowManager> {
 public:
  AccountSetupWindow() : ModuleWindow(kTitle, "CheckingAccountSetup") {
    // The company's own format first, then the cash accounts of the chart: checks are drawn on no other.
    accountValues_.push_back("");
    accountTexts_.push_back(kCompanyChoice);
    for (const auto& [account, description] : checkingAccountChoices()) {
      accountValues_.push_back(account);
      accountTexts_.push_back(account + "  " + description);
    }
    // opened on the company's default checking account, else its first one: the company's own format
    // stays the first choice
    const std::string preferred = rt::clip(readCompanySettings().DefaultCheckingAccount.str());
    if (std::find(accountValues_.begin() + 1, accountValues_.end(), preferred) != accountValues_.end()) account_ = preferred;
    else if (accountValues_.size() > 1) account_ = accountValues_[1];
    win.dropList("?ACCOUNT", "Checking Account", ui::use(account_, "@s12")).items(accountTexts_, accountValues_);
    win.dropList("?CHECKFORMAT", "Check Format", ui::use(format_, "@s10"));
    win.row();
    win.dropCombo("?FORMFILE", "Check Form File", ui::use(file_, "@s250")).width(200);
    win.button("?DESIGN", "&Design Form...", "Open the check form designer on this form");
    win.end();
    win.spin("?STUBLINES", "Stub Lines on User-Designed Checks", ui::use(stubLines_, "@n2"), 0, 17);
    win.group("?BANKGROUP", "Bank (printed on the check face and in the MICR line)");
    for (int n = 0; n < 4; ++n)
      win.entry("?BANKLINE" + std::to_string(n + 1), "Bank Line " + std::to_string(n + 1), ui::use(bankLines_[n], "@s50"));
    // a Canadian bank goes by its institution and transit, taken as 0IIITTTTT or as TTTTT-III
    win.entry("?ABAROUTING", canadianTaxes() ? "Routing Number (Institution and Transit)" : "ABA Routing Number",
              ui::use(routing_, "@s20"))
        .tip(canadianTaxes() ? "0IIITTTTT as the bank's files carry it, such as 000400010, or TTTTT-III as the cheque prints it"
                             : "The bank's nine-digit routing number with its check digit");
    win.entry("?BANKACCOUNT", "Bank Account Number", ui::use(bankAccount_, "@s20"));
    win.end();
    win.prompt("?FORMFOLDER", "Forms are kept in " + check_layouts::checkFormFolder(DataPath.str()));
    win.buttons();
    win.button("?SAVE", "&Save");
    win.button("?CLOSE", "&Close");
    win.button("?Help", "&Help");
    win.end();
    cancelButton("?CLOSE");
    onAccepted("?ACCOUNT", [this] {
      win["?ACCOUNT"].update();
      // the account's set-up read again (the same account too) in place of typed changes: they are
      // asked about first
      const std::string chosen = account_;
      account_ = shown_;
      if (!mayDropTyped()) {
        win["?ACCOUNT"].display();
        return;
      }
      account_ = chosen;
      load();
    });
    onAccepted("?CHECKFORMAT", [this] {
      win["?CHECKFORMAT"].update();
      showFile();
    });
    onAccepted("?SAVE", [this] { save(); });
    // The designer on the form named (a new one when blank); a form saved there becomes this choice.
    onAccepted("?DESIGN", [this] {
      win["?FORMFILE"].update();
      const std::string saved = check_layouts::designCheckForm(file_);
      win["?FORMFILE"].items(checkFormFiles());
      if (!saved.empty()) file_ = saved;
      win.displayAll();
    });
  }
  // Close (its button, the close box, Escape) with typed changes not saved asks first.
  bool mayClose() override { return mayDropTyped(); }
  ui::Level Init() override {
    const ui::Level l = ModuleWindow::Init();
    if (l != ui::Level::Benign) return l;
    win["?FORMFILE"].items(checkFormFiles());
    load();
    return l;
  }

 private:
  static constexpr const char* kTyped[] = {"?CHECKFORMAT", "?FORMFILE",   "?STUBLINES",   "?BANKLINE1", "?BANKLINE2",
                                           "?BANKLINE3",   "?BANKLINE4", "?ABAROUTING", "?BANKACCOUNT"};
  // What the window holds now, as its entries take it.
  std::vector<std::string> typed() {
    for (const char* eq : kTyped) win[eq].update();
    return {format_, file_, std::to_string(stubLines_), bankLines_[0], bankLines_[1], bankLines_[2], bankLines_[3], routing_, bankAccount_};
  }
  // What the window holds differs from what it showed when the set-up was read (or saved).
  bool typedChanges() { return typed() != loaded_; }
  bool mayDropTyped() { return !typedChanges() || ui::mayDiscardChanges("check setup", kTitle); }

  void load() {
    shown_ = account_;
    const CheckSetup s = readCheckSetup(account_);
    opened_ = s;
    std::vector<std::string> values, texts;
    for (const auto& [code, text] : checkFormatChoices()) {
      if (account_.empty() && code == kDefaultCheckFormat) continue;  // the company's format is a real one
      values.push_back(code);
      texts.push_back(text);
    }
    // A code that is no longer known stays visible as it is stored, so that nothing changes unseen.
    if (!s.format.empty() && std::find(values.begin(), values.end(), s.format) == values.end()) {
      values.push_back(s.format);
      texts.push_back(s.format + " - not a known format");
    }
    win["?CHECKFORMAT"].items(texts, values);
    format_ = s.format;
    file_ = s.formFile;
    read_ = readBankDetails(account_);
    for (int n = 0; n < 4; ++n) bankLines_[n] = read_.lines[n];
    routing_ = read_.routing;
    bankAccount_ = read_.account;
    win["?BANKGROUP"].disable(account_.empty());   // the company has no bank of its own
    stubLines_ = s.designedStubLines;
    win.displayAll();
    showFile();
    loaded_ = typed();
  }
  void showFile() {
    const bool designed = format_ == kDesignedCheckFormat;
    win["?FORMFILE"].disable(!designed);
    win["?DESIGN"].disable(!designed);
  }
  void save() {
    for (const char* eq : kTyped) win[eq].update();
    BankDetails bank = read_;   // the record as read, with what the window holds now
    for (int n = 0; n < 4; ++n) bank.lines[n] = bankLines_[n];
    bank.routing = routing_;
    bank.account = bankAccount_;
    const std::string problem =
        saveCheckSetup({account_, format_, file_, int(stubLines_)}, account_.empty() ? nullptr : &bank, &opened_);
    if (!problem.empty()) {
      ui::message(problem, kTitle, ui::Icon::Exclamation);
      return;
    }
    load();
    ui::message(std::string("The check setup of ") + (account_.empty() ? "the company" : "account " + account_) + " is saved.",
                kTitle, ui::Icon::Information);
  }

  std::vector<std::string> accountValues_, accountTexts_;
  std::string account_, format_, file_, bankLines_[4], routing_, bankAccount_;
  std::string shown_;   // the account whose set-up the window shows
  std::vector<std::string> loaded_;   // its entries as the window showed them then
  CheckSetup opened_;   // the set-up as read: what the user changed is what is written
  BankDetails read_;   // the account's bank as it was read
  int64_t stubLines_ = 0;
};

}  // namespace

void CheckingAccountSetup() {
  if (!check_layouts::mayChangeCheckSetup()) {
    ui::message(check_layouts::kCheckSetupDenied, "Access Denied", ui::Icon::Exclamation);
    return;
  }
  AccountSetupWindow w;
  GlobalResponse = w.Run();
}

TWKAP_EXPORT("&Setup", 10, "&Checking Accounts", CheckingAccountSetup);

}  // namespace twkap::checks
