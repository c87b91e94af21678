#include "twkap/checks/windows/account_setup.h"

#include <algorithm>
#include <filesystem>

#include "rt/text.h"
#include "twkap/check_layouts/user_form_file.h"
#include "twkap/check_layouts/windows/user_form.h"
#include "twkap/checks/check_formats.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/shared/checking_accounts.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/windows/exports.h"
#include "ui/manager.h"
#include "ui/services.h"

namespace twkap::checks {

namespace {

constexpr const char* kDefault = "Default";
constexpr const char* kDesigned = "Sheetsmith";
constexpr const char* kCompanyChoice = "(Company format)";
constexpr const char* kTitle = "Checking Account Check Setup";
constexpr const char* kBankChangedElsewhere =
    "The bank of this checking account was changed at another station since it was read; nothing was saved.|"
    "Choose the account again to see the bank as it is now.";

bool readCompany(Local<SystemsRecord>& s) {
  s.acc.SetFile();
  return s.acc.TryNext() == db::Level::Benign;
}

// The form files of the company's form folder, by name.
std::vector<std::string> formFiles() {
  std::vector<std::string> names;
  std::error_code ec;
  const std::string folder = check_layouts::checkFormFolder(DataPath.str());
  for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec) && it->path().extension() == ".twkform")
      names.push_back(it->path().lexically_relative(folder).string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

const std::vector<std::pair<std::string, std::string>>& checkFormatChoices() {
  static const std::vector<std::pair<std::string, std::string>> choices = {
      {kDefault, "Default - the company's format"},
      {"9020", "9020 - preprinted check"},
      {"9021", "9021 - preprinted check"},
      {"9022", "9022 - preprinted check"},
      {"9022W", "9022W - preprinted check"},
      {"9024", "9024 - preprinted check"},
      {"9025", "9025 - preprinted check"},
      {"9039", "9039 - laser check"},
      {"9039L", "9039L - laser check"},
      {"9085", "9085 - laser check"},
      {"9099", "9099 - laser check"},
      {"9209", "9209 - laser check"},
      {"9039(b)", "9039(b) - blank laser check"},
      {"9085(b)", "9085(b) - blank laser check"},
      {"9099(b)", "9099(b) - blank laser check"},
      {"Magnetic", "Magnetic - blank stock, whole face with MICR line"},
      {"Magnetic-B", "Magnetic-B - blank stock, whole face with MICR line"},
      {"Magnetic-C", "Magnetic-C - blank stock, whole face with MICR line"},
      {"Custom", "Custom - custom check"},
      {kDesigned, "Sheetsmith - user-designed form"},
  };
  return choices;
}

CheckSetup readCheckSetup(const std::string& account) {
  CheckSetup s;
  s.account = rt::clip(account);
  Local<SystemsRecord> sys("Systems");
  if (readCompany(sys)) s.designedStubLines = sys.buf.UserStubLines;
  if (s.account.empty()) {
    s.format = rt::clip(sys.buf.CheckFormat.str());
    s.formFile = rt::clip(sys.buf.CheckFormFile.str());
    return s;
  }
  Local<GLBankRecord> b("GLBank");
  b.buf.Account = s.account;
  s.format = kDefault;
  if (b.acc.TryFetch(GLBankRecord::KeyAccount) == db::Level::Benign) {
    s.format = rt::clip(b.buf.CheckFormat.str());
    if (s.format.empty()) s.format = kDefault;
    s.formFile = rt::clip(b.buf.CheckFormFile.str());
  }
  return s;
}

BankDetails readBankDetails(const std::string& account) {
  BankDetails d;
  Local<GLBankRecord> b("GLBank");
  b.buf.Account = rt::clip(account);
  if (account.empty() || b.acc.TryFetch(GLBankRecord::KeyAccount) != db::Level::Benign) return d;
  d.lines[0] = rt::clip(b.buf.BankLine1.str());
  d.lines[1] = rt::clip(b.buf.BankLine2.str());
  d.lines[2] = rt::clip(b.buf.BankLine3.str());
  d.lines[3] = rt::clip(b.buf.BankLine4.str());
  d.routing = rt::clip(b.buf.ABARouting.str());
  d.account = rt::clip(b.buf.BankAccount.str());
  d.row = b.buf.rowId();
  d.revision = b.buf.revision();
  return d;
}

std::string bankNumbersLogText(const std::string& account, const std::string& routingBefore, const std::string& accountBefore,
                               const std::string& routingAfter, const std::string& accountAfter) {
  // the bank account number is shown by its last four digits only: the log is read by others
  auto masked = [](const std::string& n) {
    std::string digits;
    for (char c : n)
      if (c >= '0' && c <= '9') digits += c;
    return digits.empty() ? std::string("(none)") : "..." + digits.substr(digits.size() > 4 ? digits.size() - 4 : 0);
  };
  auto shown = [](const std::string& n) { return n.empty() ? std::string("(none)") : n; };
  std::string text = "Bank of account " + account + ":";
  if (routingBefore != routingAfter) text += " routing " + shown(routingBefore) + " to " + shown(routingAfter);
  if (accountBefore != accountAfter)
    text += std::string(routingBefore != routingAfter ? "," : "") + " account " + masked(accountBefore) + " to " + masked(accountAfter);
  return text;
}

std::string saveCheckSetup(const CheckSetup& setup, const BankDetails* bank) {
  if (!check_layouts::mayChangeCheckSetup()) return check_layouts::kCheckSetupDenied;
  const std::string account = rt::clip(setup.account);
  const std::string format = rt::clip(setup.format);
  const bool isDefault = format == kDefault;
  if (isDefault ? account.empty() : !checkFormatRow(format))
    return "Choose one of the check formats of the list" + std::string(account.empty() ? " for the company." : ".");
  if (setup.designedStubLines < 0 || setup.designedStubLines > 17)
    return "The stub lines of a user-designed check are 0 to 17.";
  if (bank && account.empty()) return "The company's own format has no bank: choose a checking account.";
  const std::string routing = bank ? rt::clip(bank->routing) : "", bankAccount = bank ? rt::clip(bank->account) : "";
  if (bank) {
    // The MICR line prints these numbers in magnetic ink: the bank's reader must be able to read them.
    if (const std::string why = routingMessage(checkAbaRouting(routing)); !why.empty()) return why;
    if (!std::all_of(bankAccount.begin(), bankAccount.end(),
                     [](char c) { return (c >= '0' && c <= '9') || c == ' ' || c == '-'; }))
      return "The bank account number may hold only digits, spaces and dashes.";
  }
  std::string file = rt::clip(setup.formFile);
  if (format == kDesigned) {
    const auto f = check_layouts::existingCheckFormFile(DataPath.str(), file,
                                                        account.empty() ? "the company" : "checking account " + account);
    if (!f.problem.empty()) return f.problem;
    file = f.name;
  }
  Local<SystemsRecord> sys("Systems");
  Local<GLMasterRecord> gl("GLMaster");
  Local<GLBankRecord> bankRec("GLBank");
  if (!account.empty()) {
    gl.buf.Account = account;
    if (gl.acc.TryFetch(GLMasterRecord::KeyAccount) != db::Level::Benign)
      return "The account " + account + " is not in the chart of accounts.";
  }
  WorkUnit unit({sys.acc, bankRec.acc});
  if (!unit.ok()) return errorTail(" Saving the check setup");
  if (!readCompany(sys)) return "The company settings cannot be read.";
  sys.buf.UserStubLines = uint8_t(setup.designedStubLines);
  if (account.empty()) {
    sys.buf.CheckFormat = format;
    sys.buf.CheckFormFile = file;
  }
  if (sys.acc.TryUpdate() != db::Level::Benign) return errorTail(" Saving Systems");
  if (!account.empty()) {
    bankRec.buf.Account = account;
    const bool found = bankRec.acc.TryFetch(GLBankRecord::KeyAccount) == db::Level::Benign;
    if (!found) {
      bankRec.buf.clear();
      bankRec.buf.Account = account;
    }
    bankRec.buf.CheckFormat = format;
    bankRec.buf.CheckFormFile = file;
    std::string numbersChanged;   // the log line of a change of the routing or account number
    if (bank) {
      // The bank is written over the record as the window read it: a change another administrator
      // saved meanwhile is refused (89), never overwritten unseen.
      if (found != (bank->row != 0) || (found && bankRec.buf.rowId() != bank->row))
        return kBankChangedElsewhere;
      if (found) bankRec.buf.setRow(bank->row, bank->revision);
      const std::string routingBefore = rt::clip(bankRec.buf.ABARouting.str()), accountBefore = rt::clip(bankRec.buf.BankAccount.str());
      if (routingBefore != routing || accountBefore != bankAccount)
        numbersChanged = bankNumbersLogText(account, routingBefore, accountBefore, routing, bankAccount);
      bankRec.buf.BankLine1 = rt::clip(bank->lines[0]);
      bankRec.buf.BankLine2 = rt::clip(bank->lines[1]);
      bankRec.buf.BankLine3 = rt::clip(bank->lines[2]);
      bankRec.buf.BankLine4 = rt::clip(bank->lines[3]);
      bankRec.buf.ABARouting = routing;
      bankRec.buf.BankAccount = bankAccount;
    }
    if ((found ? bankRec.acc.TryUpdate() : bankRec.acc.TryInsert()) != db::Level::Benign)
      return db::errorCode() == db::RecordChanged ? kBankChangedElsewhere : errorTail(" Saving GLBank");
    // where checks and transfers draw their money: who changed it and when, whatever the
    // activity-log setting
    if (!numbersChanged.empty() && !logUserActivity(2, UserID.str(), "Checking Accounts", numbersChanged))
      return errorTail(" Inserting UserLog");
  }
  if (!unit.commit()) return errorTail(" Saving the check setup");
  return "";
}

namespace {

class AccountSetupWindow : public ModuleWindow<ui::WindowManager> {
 public:
  AccountSetupWindow() : ModuleWindow(kTitle, "CheckingAccountSetup") {
    // The company's own format first, then the cash accounts of the chart: checks are drawn on no other.
    accountValues_.push_back("");
    accountTexts_.push_back(kCompanyChoice);
    Local<GLMasterRecord> g("GLMaster");
    for (const std::string& account : cashAccounts()) {
      g.buf.Account = account;
      g.acc.TryFetch(GLMasterRecord::KeyAccount);
      accountValues_.push_back(account);
      accountTexts_.push_back(account + "  " + rt::clip(g.buf.Description.str()));
    }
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
    win.entry("?ABAROUTING", "ABA Routing Number", ui::use(routing_, "@s20"));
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
      win["?FORMFILE"].items(formFiles());
      if (!saved.empty()) file_ = saved;
      win.displayAll();
    });
  }
  ui::Level Init() override {
    const ui::Level l = ModuleWindow::Init();
    if (l != ui::Level::Benign) return l;
    win["?FORMFILE"].items(formFiles());
    load();
    return l;
  }

 private:
  void load() {
    const CheckSetup s = readCheckSetup(account_);
    std::vector<std::string> values, texts;
    for (const auto& [code, text] : checkFormatChoices()) {
      if (account_.empty() && code == kDefault) continue;  // the company's format is a real one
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
  }
  void showFile() {
    const bool designed = format_ == kDesigned;
    win["?FORMFILE"].disable(!designed);
    win["?DESIGN"].disable(!designed);
  }
  void save() {
    for (const char* eq : {"?CHECKFORMAT", "?FORMFILE", "?STUBLINES", "?BANKLINE1", "?BANKLINE2", "?BANKLINE3",
                           "?BANKLINE4", "?ABAROUTING", "?BANKACCOUNT"})
      win[eq].update();
    BankDetails bank = read_;   // the record as read, with what the window holds now
    for (int n = 0; n < 4; ++n) bank.lines[n] = bankLines_[n];
    bank.routing = routing_;
    bank.account = bankAccount_;
    const std::string problem =
        saveCheckSetup({account_, format_, file_, int(stubLines_)}, account_.empty() ? nullptr : &bank);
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
