// The ledger invariants (posting_control.h: ledgerProblems).
#include <map>
#include <set>

#include "db/file.h"
#include "twkap/posting/posting_control.h"
#include "twkap/shared/files.h"
#include "twkap/shared/invoice_amounts.h"
#include "twkap/shared/company_settings.h"

namespace twkap {

namespace {
std::string amountText(long long c) { return rt::Decimal::fromScaled(c, 2).toString(); }
}  // namespace

std::vector<std::string> ledgerProblems() {
  std::vector<std::string> problems;
  std::set<std::string> payables;
  {
    SystemsRecord sys;
    if (readCompanySettings(sys)) {
      if (!sys.APAccount.empty()) payables.insert(sys.APAccount.str());
      if (!sys.APControlAccount.empty()) payables.insert(sys.APControlAccount.str());
    }
  }
  std::map<uint32_t, long long> vendorOpen;   // the vendor's balance by its one definition
  long long open = 0;
  {
    db::Buffer<APInvRecord> inv("APInv");
    db::Access<APInvRecord> f(inv);
    f.SetFile();
    while (f.TryNext() == db::Level::Benign) {
      long long o = payablesOpenCents(inv.rec());
      open += o;
      vendorOpen[inv.VendorID] += vendorBalanceCents(inv.rec());
      if (!inv.APAccount.empty()) payables.insert(inv.APAccount.str());
    }
  }
  {
    db::Buffer<APVendorRecord> v("APVendor");
    db::Access<APVendorRecord> f(v);
    f.SetFile();
    while (f.TryNext() == db::Level::Benign) {
      if (!v.APAccount.empty()) payables.insert(v.APAccount.str());
      long long expected = vendorOpen[v.VendorID];
      long long held = (long long)v.CurrentBalance.raw();
      if (held != expected)
        problems.push_back("Vendor " + std::to_string(v.VendorID) + " has a balance of " + amountText(held) +
                           " but open invoices of " + amountText(expected) + ".");
    }
  }
  long long payablesBalance = 0;
  {
    db::Buffer<GLTransRecord> gl("GLTrans");
    db::Access<GLTransRecord> f(gl);
    f.Set(GLTransRecord::KeyJournalNo);
    bool any = false;
    int32_t journal = 0;
    long long sum = 0;
    auto close = [&] {
      if (any && sum != 0)
        problems.push_back("Journal " + std::to_string(journal) + " is out of balance by " + amountText(sum) + ".");
    };
    while (f.TryNext() == db::Level::Benign) {
      if (!any || gl.JournalNo != journal) {
        close();
        journal = gl.JournalNo;
        sum = 0;
        any = true;
      }
      long long c = (long long)gl.Amount.raw() * (gl.DebitCredit == "D" ? 1 : -1);
      sum += c;
      if (payables.count(gl.Account.str())) payablesBalance -= c;
    }
    close();
  }
  if (payablesBalance != open)
    problems.push_back("The payables accounts hold " + amountText(payablesBalance) + " but the open invoices " +
                       amountText(open) + ".");
  return problems;
}

}  // namespace twkap
