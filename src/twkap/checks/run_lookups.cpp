#include "twkap/checks/run_lookups.h"

#include <cstdlib>
#include <map>
#include <vector>

#include "rt/text.h"
#include "twkap/checks/check_setup.h"
#include "twkap/posting/ach_file.h"
#include "twkap/shared/files.h"
#include "twkap/shared/on_file.h"
#include "twkap/shared/record_work.h"

namespace twkap::checks {

bool maySeeCheckingBalance(const std::string& user) {
  UserFileRecord u;
  return readUser(user, u) && u.SeeCheckingBalance == 1;
}

rt::Decimal latestAccountBalance(const std::string& account) {
  // the account's balance of the period that starts last among those it has one in (periods are
  // numbered as the ledger made them, not by their dates; a period without a posting to the account
  // has no row and carries the balance before it)
  std::map<long long, int32_t> starts;
  {
    Local<GLFiscalRecord> f("GLFiscal");
    f.acc.SetFile();
    while (f.acc.TryNext() == db::Level::Benign) starts[(long long)f.buf.FiscalPeriod.value().scaledTo(0)] = f.buf.StartDate;
  }
  Local<GLBalRecord> b("GLBal");
  b.buf.Account = account;
  b.acc.SetRange(GLBalRecord::KeyAccountFP, 1);
  bool any = false;
  int32_t start = 0;
  rt::Decimal latest;
  while (b.acc.TryNext() == db::Level::Benign) {
    const auto it = starts.find((long long)b.buf.FiscalPeriod.value().scaledTo(0));
    if (it == starts.end()) continue;
    if (!any || it->second > start) {
      any = true;
      start = it->second;
      latest = b.buf.Balance.value();
    }
  }
  return latest;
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
  // The journals the posting log names for a bank file, latest last; a line names a journal, but only
  // the ledger says a check run was posted under it (any user may add to the log).
  Local<PostLogRecord> log("PostLog");
  log.acc.SetFile();
  std::vector<int32_t> named;
  while (log.acc.TryNext() == db::Level::Benign) {
    const std::string text = log.buf.Text.str();
    const auto at = text.find(", journal ");
    if (log.buf.Kind != 6 || at == std::string::npos || text.find("bank file") == std::string::npos) continue;
    named.push_back(std::atoi(text.c_str() + at + 10));
  }
  for (auto it = named.rbegin(); it != named.rend(); ++it)
    if (checkRunInLedger(*it)) return *it;
  return 0;
}

}  // namespace twkap::checks
