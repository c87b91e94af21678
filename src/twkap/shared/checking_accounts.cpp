#include "twkap/shared/checking_accounts.h"

#include <algorithm>

#include "rt/text.h"
#include "twkap/shared/files.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/typed_numbers.h"
#include "twkap/shared/company_settings.h"

namespace twkap {

namespace {
bool sameAccount(const std::string& a, const std::string& b) { return rt::upper(rt::clip(a)) == rt::upper(rt::clip(b)); }
}  // namespace

std::string checkNumberText(const std::string& typed) { return readDocumentNumber(typed, "Check number").text; }

std::string checkNumberProblem(const std::string& typed) { return readDocumentNumber(typed, "Check number").problem; }

std::vector<std::string> cashAccounts() {
  const std::string company = rt::clip(readCompanySettings().DefaultCheckingAccount.str());
  std::vector<std::string> out;
  Local<GLMasterRecord> g("GLMaster");
  Local<GLBankRecord> bank("GLBank");
  g.acc.SetFile();
  while (g.acc.TryNext() == db::Level::Benign) {
    const std::string account = rt::clip(g.buf.Account.str());
    if (account.empty() || g.buf.Type == "V") continue;
    bank.buf.Account = account;
    if (g.buf.NextCheckNumber.value() > rt::Decimal() || g.buf.NextVoucherNumber.value() > rt::Decimal() ||
        sameAccount(account, company) || bank.acc.TryFetch(GLBankRecord::KeyAccount) == db::Level::Benign)
      out.push_back(account);
  }
  return out;
}

bool paymentCarriesNumber(const std::string& account, const std::string& number, const std::set<uint32_t>& skip) {
  const std::string n = checkNumberText(number);
  if (n.empty()) return false;
  for (const char* file : {"APInvPmt", "APInvPmB"}) {
    const bool onFile = std::string(file) == "APInvPmt";
    Local<APInvPmtRecord> p(file);
    p.buf.CheckNo = n;
    p.acc.SetRange(APInvPmtRecord::KeyCheckNumber, 1);
    while (p.acc.TryNext() == db::Level::Benign) {
      if (onFile && skip.count(p.buf.RecordID)) continue;
      const std::string a = rt::clip(p.buf.CheckingAccount.str());
      if (a.empty() || sameAccount(a, account)) return true;
    }
  }
  return false;
}

uint32_t groupCarryingNumber(const std::string& account, const std::string& number, uint32_t skipGroup) {
  const std::string n = checkNumberText(number);
  if (n.empty()) return 0;
  Local<GLTransGroupRecord> g("GLTransGroup");
  g.acc.SetFile();
  while (g.acc.TryNext() == db::Level::Benign)
    if (g.buf.RecordID != skipGroup && checkNumberText(g.buf.CheckNo.str()) == n && sameAccount(g.buf.CheckingAccount.str(), account))
      return g.buf.RecordID;
  return 0;
}

std::string numberTakenBy(const std::string& account, const std::string& number, const std::set<uint32_t>& skip) {
  if (paymentCarriesNumber(account, number, skip)) return "another payment";
  if (const uint32_t group = groupCarryingNumber(account, number)) return "the check of ledger check group " + std::to_string(group);
  return "";
}

std::string handCheckNumberTakenBy(const std::string& account, const std::string& number, uint32_t vendorId, int32_t date,
                                   const std::set<uint32_t>& skip) {
  const std::string n = checkNumberText(number);
  if (n.empty()) return "";
  auto vendorText = [](uint32_t id) {
    Local<APVendorRecord> v("APVendor");
    v.buf.VendorID = id;
    const bool found = v.acc.TryFetch(APVendorRecord::KeyVendorID) == db::Level::Benign;
    return "vendor " + std::to_string(id) + (found && !rt::clip(v.buf.VendorName.str()).empty() ? " (" + rt::clip(v.buf.VendorName.str()) + ")" : "");
  };
  for (const char* file : {"APInvPmt", "APInvPmB"}) {
    const bool onFile = std::string(file) == "APInvPmt";
    Local<APInvPmtRecord> p(file);
    p.buf.CheckNo = n;
    p.acc.SetRange(APInvPmtRecord::KeyCheckNumber, 1);
    std::vector<APInvPmtRecord> carrying;
    while (p.acc.TryNext() == db::Level::Benign) {
      if (onFile && skip.count(p.buf.RecordID)) continue;
      const std::string a = rt::clip(p.buf.CheckingAccount.str());
      if (a.empty() || sameAccount(a, account)) carrying.push_back(p.buf.rec());
    }
    for (const auto& c : carrying) {
      uint32_t payee = 0;
      if (onFile) {
        Local<APInvRecord> inv("APInv");
        inv.buf.InvoiceID = c.InvoiceID;
        if (inv.acc.TryFetch(APInvRecord::KeyInvoiceID) == db::Level::Benign) payee = inv.buf.VendorID;
      } else {
        Local<APInvBRecord> inv("APInvB");
        inv.buf.InvoiceID = c.InvoiceID;
        if (inv.acc.TryFetch(APInvBRecord::KeyInvoiceID) == db::Level::Benign) payee = inv.buf.VendorID;
      }
      if (onFile && c.Posted == 1) return "the check posted for " + vendorText(payee);
      // the same hand check: of the vendor and the date (a batch invoice's payment at entry is one)
      if ((c.HandCheck == 1 || !onFile) && payee == vendorId && c.PaidDate == date) continue;
      return (onFile ? "a payment not yet posted of " : "the hand check of an invoice in a batch of ") + vendorText(payee);
    }
  }
  if (const uint32_t group = groupCarryingNumber(account, n)) return "the check of ledger check group " + std::to_string(group);
  Local<GLTransRecord> t("GLTrans");
  t.buf.CheckNo = n;
  t.acc.SetRange(GLTransRecord::KeyCheckNo, 1);
  while (t.acc.TryNext() == db::Level::Benign)
    if (sameAccount(t.buf.Account.str(), account)) return "a check posted to the account in the ledger";
  return "";
}

bool checkNumberUsed(const std::string& account, const std::string& number, uint32_t skipGroup) {
  const std::string n = checkNumberText(number);
  if (n.empty()) return false;
  Local<GLTransRecord> t("GLTrans");
  t.buf.CheckNo = n;
  t.acc.SetRange(GLTransRecord::KeyCheckNo, 1);
  while (t.acc.TryNext() == db::Level::Benign)
    if (sameAccount(t.buf.Account.str(), account)) return true;
  return paymentCarriesNumber(account, n) || groupCarryingNumber(account, n, skipGroup) != 0;
}

int64_t firstFreeNumber(const std::string& account, int64_t from, NumberKind kind) {
  int64_t n = from < 1 ? 1 : from;
  // The checks of the account's ledger check groups, read once: a group's check takes its number
  // from the moment the group is saved, printed or not.
  std::set<std::string> groups;
  {
    Local<GLTransGroupRecord> g("GLTransGroup");
    g.acc.SetFile();
    while (g.acc.TryNext() == db::Level::Benign)
      if (sameAccount(g.buf.CheckingAccount.str(), account)) groups.insert(checkNumberText(g.buf.CheckNo.str()));
  }
  auto usedElsewhere = [&](const std::string& text) {
    if (rt::clip(text).empty()) return false;
    Local<GLTransRecord> t("GLTrans");
    t.buf.CheckNo = text;
    t.acc.SetRange(GLTransRecord::KeyCheckNo, 1);
    while (t.acc.TryNext() == db::Level::Benign)
      if (sameAccount(t.buf.Account.str(), account)) return true;
    return paymentCarriesNumber(account, text);
  };
  // A voucher printed on check stock used that check form, though it carries "EFT" and the number.
  auto used = [&](int64_t k) {
    const std::string digits = std::to_string(k);
    if (kind == NumberKind::Check && groups.count(digits)) return true;
    return usedElsewhere("EFT" + digits) || (kind == NumberKind::Check && usedElsewhere(digits));
  };
  while (used(n)) ++n;
  return n;
}

namespace {
// The account's stored next numbers; false when the account is not in the chart.
bool storedNext(const std::string& account, int64_t& check, int64_t& voucher) {
  Local<GLMasterRecord> g("GLMaster");
  g.buf.Account = rt::clip(account);
  if (rt::clip(account).empty() || g.acc.TryFetch(GLMasterRecord::KeyAccount) != db::Level::Benign) return false;
  check = g.buf.NextCheckNumber.value().toLongLong();
  voucher = g.buf.NextVoucherNumber.value().toLongLong();
  return true;
}
}  // namespace

int64_t nextFreeCheckNumber(const std::string& account) {
  int64_t check = 0, voucher = 0;
  return storedNext(account, check, voucher) ? firstFreeNumber(account, check, NumberKind::Check) : 0;
}

int64_t nextFreeVoucherNumber(const std::string& account) {
  int64_t check = 0, voucher = 0;
  return storedNext(account, check, voucher) ? firstFreeNumber(account, voucher, NumberKind::Voucher) : 0;
}

}  // namespace twkap
