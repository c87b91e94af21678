/*
 * Reads and saves the check format, form file and bank of the checking accounts, with the company
 * settings that belong to them. An account whose bank record is absent or has a blank format
 * counts as "Default", which chooseCheckFormat resolves to the company's format for a run. The
 * saving functions answer an empty string for success and otherwise a message for the user; each
 * opens a work unit, reads the stored company settings inside it and commits last. For the check
 * setup and the print height, values from the caller's earlier read are compared with the stored
 * ones, so a change made at another station in between is noticed.
 */
#include "twkap/checks/check_setup.h"

#include <algorithm>
#include <filesystem>
#include <type_traits>

#include "rt/text.h"
#include "twkap/check_layouts/user_form_file.h"
#include "twkap/checks/check_formats.h"
#include "twkap/checks/check_run_state.h"
#include "twkap/shared/checking_accounts.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/tax_mode.h"
#include "twkap/shared/vendor_bank.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/shared/company_settings.h"

namespace twkap::checks {

namespace {

constexpr const char* kBankChangedElsewhere =
    "The bank of this checking account was changed at another station since it was read; nothing was saved.|"
    "Choose the account again to see the bank as it is now.";

}  // namespace

// Searches subfolders too and keeps each name relative to the form folder, so a form in a
// subfolder carries that subfolder in its name. A folder that cannot be opened sets `ec`, the loop
// does not start and the list is empty. The extension is compared exactly, in lower case.
std::vector<std::string> checkFormFiles() {
  std::vector<std::string> names;
  std::error_code ec;
  const std::string folder = check_layouts::checkFormFolder(DataPath.str());
  for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec) && it->path().extension() == ".twkform")
      names.push_back(it->path().lexically_relative(folder).string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::pair<std::string, std::string>> checkingAccountChoices() {
  std::vector<std::pair<std::string, std::string>> choices;
  Local<GLMasterRecord> g("GLMaster");
  for (const std::string& account : cashAccounts()) {
    g.buf.Account = account;
    const bool found = g.acc.TryFetch(GLMasterRecord::KeyAccount) == db::Level::Benign;
    // A cash account without a chart record stays in the list with an empty description.
    choices.emplace_back(account, found ? rt::clip(g.buf.Description.str()) : std::string());
  }
  return choices;
}

const std::vector<std::pair<std::string, std::string>>& checkFormatChoices() {
  // Built at the first call and kept for the life of the program, so the returned reference stays
  // valid. The order here is the order callers see.
  static const std::vector<std::pair<std::string, std::string>> choices = {
      {kDefaultCheckFormat, "Default - the company's format"},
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
      {kDesignedCheckFormat, "Sheetsmith - user-designed form"},
  };
  return choices;
}

CheckSetup readCheckSetup(const std::string& account) {
  CheckSetup s;
  s.account = rt::clip(account);
  const SystemsRecord sys = readCompanySettings();
  s.designedStubLines = sys.UserStubLines;
  // A blank account means the company itself: its format is returned as stored, so an empty one
  // here means that none was chosen.
  if (s.account.empty()) {
    s.format = rt::clip(sys.CheckFormat.str());
    s.formFile = rt::clip(sys.CheckFormFile.str());
    return s;
  }
  Local<GLBankRecord> b("GLBank");
  b.buf.Account = s.account;
  // Set before the fetch, so that an account without a bank record answers "Default" and not an
  // empty format.
  s.format = kDefaultCheckFormat;
  if (b.acc.TryFetch(GLBankRecord::KeyAccount) == db::Level::Benign) {
    s.format = rt::clip(b.buf.CheckFormat.str());
    if (s.format.empty()) s.format = kDefaultCheckFormat;
    s.formFile = rt::clip(b.buf.CheckFormFile.str());
  }
  return s;
}

std::string checkFormatsInWords() {
  // Turns a code into its pick-list text; a stored code that is not in the list is shown as it
  // stands.
  auto named = [](const std::string& code) {
    for (const auto& [c, text] : checkFormatChoices())
      if (c == code) return text;
    return code;
  };
  const CheckSetup company = readCheckSetup("");
  std::string text = "Check format: " + (company.format.empty() ? std::string("none chosen for the company") : named(company.format) + " for the company");
  for (const std::string& account : cashAccounts()) {
    const CheckSetup own = readCheckSetup(account);
    // Accounts that follow the company are left out, because the first part of the sentence
    // already covers them.
    if (own.format.empty() || own.format == kDefaultCheckFormat) continue;
    text += "; account " + account + " prints " + named(own.format);
  }
  return text + ".";
}

BankDetails readBankDetails(const std::string& account) {
  BankDetails d;
  Local<GLBankRecord> b("GLBank");
  b.buf.Account = rt::clip(account);
  // A blank account or an absent record returns the empty details with row 0, which saveCheckSetup
  // takes to mean that no bank record existed when the window read it.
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

// Names just the numbers that differ. The caller calls it when at least one does; with two equal
// pairs the text would be the bare heading.
std::string bankNumbersLogText(const std::string& account, const std::string& routingBefore, const std::string& accountBefore,
                               const std::string& routingAfter, const std::string& accountAfter) {
  // the bank account number is shown by its last four digits only: the log is read by others
  auto masked = [](const std::string& n) {
    std::string digits;
    for (char c : n)
      if (c >= '0' && c <= '9') digits += c;
    // Spaces and dashes are dropped before the last four digits are taken, so "12-345 678" is
    // shown as "...5678".
    return digits.empty() ? std::string("(none)") : "..." + digits.substr(digits.size() > 4 ? digits.size() - 4 : 0);
  };
  auto shown = [](const std::string& n) { return n.empty() ? std::string("(none)") : n; };
  std::string text = "Bank of account " + account + ":";
  if (routingBefore != routingAfter) text += " routing " + shown(routingBefore) + " to " + shown(routingAfter);
  // The comma joins the two parts when the routing number changed as well; a change of the account
  // number alone follows the colon directly.
  if (accountBefore != accountAfter)
    text += std::string(routingBefore != routingAfter ? "," : "") + " account " + masked(accountBefore) + " to " + masked(accountAfter);
  return text;
}

// Everything that can be judged without the stored settings is checked first, so most refusals
// come before a work unit is opened. The company settings are written before the bank record, and
// the log line last; a return before commit() leaves the unit uncommitted, so a failure at a later
// step does not keep the earlier ones.
std::string saveCheckSetup(const CheckSetup& setup, const BankDetails* bank, const CheckSetup* opened) {
  if (!check_layouts::mayChangeCheckSetup()) return check_layouts::kCheckSetupDenied;
  const std::string account = rt::clip(setup.account);
  const std::string format = rt::clip(setup.format);
  const bool isDefault = format == kDefaultCheckFormat;
  // "Default" points to the company's format, so the company itself cannot have it; any other code
  // must have a row in the format table.
  if (isDefault ? account.empty() : !checkFormatRow(format))
    return "Choose one of the check formats of the list" + std::string(account.empty() ? " for the company." : ".");
  // A print record has 17 stub-line slots (kStubSlots). The check also makes the later narrowing
  // to uint8_t exact.
  if (setup.designedStubLines < 0 || setup.designedStubLines > 17)
    return "The stub lines of a user-designed check are 0 to 17.";
  if (bank && account.empty()) return "The company's own format has no bank: choose a checking account.";
  std::string routing = bank ? rt::clip(rt::left(bank->routing)) : "";
  const std::string bankAccount = bank ? rt::clip(bank->account) : "";
  if (bank) {
    // The MICR line prints these numbers in magnetic ink: the bank's reader must be able to read them.
    // A Canadian bank is known by its institution and transit (kept in the form the bank files carry
    // them), a bank in the United States by its ABA routing number with its check digit.
    if (canadianTaxes()) {
      // In Canada an empty routing number is accepted; one that is filled in is replaced by the
      // form canadianRouting returns, and that form is what gets compared, logged and stored
      // below.
      if (!routing.empty()) {
        const std::string canadian = canadianRouting(routing);
        if (canadian.empty()) return kCanadianRoutingRefused;
        routing = canadian;
      }
    } else if (const std::string why = routingMessage(checkAbaRouting(routing)); !why.empty()) {
      return why;
    }
    // An empty number passes, since all_of is true for an empty range.
    if (!std::all_of(bankAccount.begin(), bankAccount.end(),
                     [](char c) { return (c >= '0' && c <= '9') || c == ' ' || c == '-'; }))
      return "The bank account number may hold only digits, spaces and dashes.";
  }
  std::string file = rt::clip(setup.formFile);
  if (format == kDesignedCheckFormat) {
    const auto f = check_layouts::existingCheckFormFile(DataPath.str(), file,
                                                        account.empty() ? "the company" : "checking account " + account);
    if (!f.problem.empty()) return f.problem;
    // The name found by the lookup replaces what was typed, so the stored name is the one the form
    // folder knows.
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
  if (!readCompanySettings(sys)) return "The company settings cannot be read.";
  // the company's fields as the user changed them from the set-up as read: when another station
  // changed one since, to other than this save writes, nothing is saved (the user left it or not)
  bool refused = false, changed = false;
  // Compares three values: stored now, wanted, and as the window read it. Say the window read 6
  // stub lines. If 6 is still stored and 10 is wanted, 10 is written. If another station stored 8,
  // wanting 10 or leaving 6 is refused, while wanting 8 passes with nothing to write. Without
  // `asOpened` there is no refusal, and a differing value is simply written.
  auto put = [&](auto& field, const auto& wanted, const auto* asOpened) {
    using T = std::decay_t<decltype(wanted)>;
    const T stored = T(field);
    if (asOpened && stored != *asOpened && stored != wanted) refused = true;
    if ((!asOpened || wanted != *asOpened) && stored != wanted) {
      field = wanted;
      changed = true;
    }
  };
  const uint8_t stubLinesRead = opened ? uint8_t(opened->designedStubLines) : 0;
  // The stub lines belong to the company, so they are compared and written even when the set-up
  // being saved is an account's.
  put(sys.buf.UserStubLines, uint8_t(setup.designedStubLines), opened ? &stubLinesRead : nullptr);
  if (account.empty()) {
    const std::string formatRead = opened ? rt::clip(opened->format) : "", fileRead = opened ? rt::clip(opened->formFile) : "";
    // The comparison works on clipped copies, because the values from the window are clipped too.
    // Copying them back changes the buffer alone; the record is written further down, and just
    // when `changed` is set.
    std::string storedFormat = rt::clip(sys.buf.CheckFormat.str()), storedFile = rt::clip(sys.buf.CheckFormFile.str());
    put(storedFormat, format, opened ? &formatRead : nullptr);
    put(storedFile, file, opened ? &fileRead : nullptr);
    sys.buf.CheckFormat = storedFormat;
    sys.buf.CheckFormFile = storedFile;
  }
  if (refused) {
    // The conflict was found by comparing values and not by a failed write, so the error is set by
    // hand before writeRefusal words the message.
    db::setError(db::RecordChanged, "Systems");
    return writeRefusal(sys.buf, " Saving") +
           "|The check setup was not saved; what you typed is still in the window.  Choose the account again to see the "
           "company's settings as they are now.";
  }
  // Skipping the update when nothing differs leaves the settings record untouched by a save that
  // concerns an account's bank or format alone.
  if (changed && sys.acc.TryUpdate() != db::Level::Benign) return errorTail(" Saving Systems");
  if (!account.empty()) {
    bankRec.buf.Account = account;
    const bool found = bankRec.acc.TryFetch(GLBankRecord::KeyAccount) == db::Level::Benign;
    if (!found) {
      // Clears whatever the failed fetch left in the buffer before a new record is inserted; the
      // account must be set again because clear() empties it too.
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
      // The row was fetched just now and would carry the current revision. Putting back the
      // revision the window read makes the update fail with RecordChanged if the record was saved
      // in between. Without `bank` the fetched revision stays, and the bank's own fields are
      // written back as they were found.
      if (found) bankRec.buf.setRow(bank->row, bank->revision);
      // The old numbers must be taken from the buffer before the assignments below replace them.
      // For a new record they are empty and the log shows "(none)".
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

void chooseCheckFormat(CheckRunState& run, const std::string& account) {
  const SystemsRecord sys = readCompanySettings();
  // The company's format is set first and stands unless the account's record names another, so the
  // early return below leaves a usable result.
  run.CheckFormat = rt::clip(sys.CheckFormat.str());
  run.CheckFormFile = rt::clip(sys.CheckFormFile.str());
  Local<GLBankRecord> b("GLBank");
  b.buf.Account = account;
  if (account.empty() || b.acc.TryFetch(GLBankRecord::KeyAccount) != db::Level::Benign) return;
  if (b.buf.CheckFormat.empty()) {
    // A blank format means the company's: it is stored so, in a unit of its own, and a failure to
    // store it changes nothing of the run.
    WorkUnit unit({b.acc});
    // The buffer holds "Default" from here on, whether or not the store succeeds, so the test
    // below keeps the company's format for the run. A failure is shown to the user and the run
    // goes on.
    b.buf.CheckFormat = kDefaultCheckFormat;
    if (!unit.ok() || b.acc.TryUpdate() != db::Level::Benign || !unit.commit()) notify(errorTail(" Saving GLBank"));
  }
  if (b.buf.CheckFormat.str() != kDefaultCheckFormat) {
    // Format and form file are taken together, so an account with its own format does not print
    // with the company's form file.
    run.CheckFormat = rt::clip(b.buf.CheckFormat.str());
    run.CheckFormFile = rt::clip(b.buf.CheckFormFile.str());
  }
}

std::string storeLaserPrintHeight(uint8_t code, uint8_t codeRead) {
  if (code == codeRead) return "";   // not changed here: the height on file stays
  Local<SystemsRecord> sys("Systems");
  WorkUnit unit({sys.acc});
  if (!unit.ok()) return errorTail(" Saving Systems");
  if (!readCompanySettings(sys)) return "The company settings cannot be read.";
  // Another station may have stored the same height already; then there is nothing left to write
  // and no conflict to report. With 0 read and 1 chosen, a stored 1 ends here, a stored 2 is
  // refused below, and a stored 0 is replaced by 1.
  if (sys.buf.LaserPrintHeight == code) return "";
  if (sys.buf.LaserPrintHeight != codeRead) {
    db::setError(db::RecordChanged, "Systems");
    return writeRefusal(sys.buf, " Saving") + "|The laser print height was not saved, and nothing was printed.  Choose the "
                                              "account again to see the height as it is now.";
  }
  sys.buf.LaserPrintHeight = code;
  if (sys.acc.TryUpdate() != db::Level::Benign || !unit.commit()) return errorTail(" Saving Systems");
  return "";
}

// The right is read from the user's own record before a unit is opened; a user without a record is
// refused like one without the right. No earlier value is compared here, so the period given
// replaces whichever one is stored.
std::string setCurrentFiscalPeriod(uint16_t period, const std::string& label) {
  Local<UserFileRecord> user("UserFile");
  user.buf.UserID = UserID.str();
  if (user.acc.TryFetch(UserFileRecord::KeyUserID) != db::Level::Benign || user.buf.PostAPInvoices == 0)
    return "This user is not allowed to post Accounts Payable invoices, and so may not change the current fiscal period.|"
           "The user's rights are set in the user file.";
  Local<SystemsRecord> sys("Systems");
  WorkUnit unit({sys.acc});
  if (!unit.ok()) return errorTail(" Saving Systems");
  if (!readCompanySettings(sys)) return "The company settings cannot be read.";
  // Period and label are set together and written by one update, so the label on file belongs to
  // the period beside it.
  sys.buf.CurrentFP = rt::Decimal(period);
  sys.buf.CurrentFPLabel = label;
  if (sys.acc.TryUpdate() != db::Level::Benign || !unit.commit()) return errorTail(" Saving Systems");
  return "";
}

}  // namespace twkap::checks
