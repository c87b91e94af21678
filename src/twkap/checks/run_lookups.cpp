#include "twkap/checks/run_lookups.h"

#include <cstdlib>

#include "rt/text.h"
#include "twkap/checks/check_setup.h"
#include "twkap/shared/files.h"
#include "twkap/shared/on_file.h"
#include "twkap/shared/record_work.h"

namespace twkap::checks {

bool maySeeCheckingBalance(const std::string& user) {
  UserFileRecord u;
  return readUser(user, u) && u.SeeCheckingBalance == 1;
}

rt::Decimal latestAccountBalance(const std::string& account) {
  // the period that starts last (periods are numbered as the ledger made them, not by their dates)
  Local<GLFiscalRecord> f("GLFiscal");
  f.acc.SetFile();
  bool any = false;
  int32_t start = 0;
  rt::Decimal latest;
  while (f.acc.TryNext() == db::Level::Benign)
    if (!any || f.buf.StartDate > start) {
      any = true;
      start = f.buf.StartDate;
      latest = f.buf.FiscalPeriod.value();
    }
  if (!any) return {};
  Local<GLBalRecord> b("GLBal");
  b.buf.Account = account;
  b.buf.FiscalPeriod = latest;
  if (b.acc.TryFetch(GLBalRecord::KeyAccountFP) != db::Level::Benign) return {};
  return b.buf.Balance.value();
}

bool checkNumberPosted(const std::string& account, int64_t number) {
  Local<GLTransRecord> t("GLTrans");
  t.buf.CheckNo = std::to_string(number);
  t.acc.SetRange(GLTransRecord::KeyCheckNo, 1);
  while (t.acc.TryNext() == db::Level::Benign)
    if (t.buf.Account.str() == account) return true;
  return false;
}

bool bankSetUpForEft(const std::string& account) {
  const BankDetails bank = readBankDetails(account);
  return !bank.lines[0].empty() && !bank.account.empty() && !bank.routing.empty();
}

int32_t lastRunWithBankFile() {
  Local<PostLogRecord> log("PostLog");
  log.acc.SetFile();
  int32_t journal = 0;
  while (log.acc.TryNext() == db::Level::Benign) {
    const std::string text = log.buf.Text.str();
    const auto at = text.find(", journal ");
    if (log.buf.Kind != 6 || at == std::string::npos || text.find("bank file") == std::string::npos) continue;
    journal = std::atoi(text.c_str() + at + 10);
  }
  return journal;
}

}  // namespace twkap::checks
