// A company with a checking account, vendors, invoices and posted checks in the ledger, for the
// check register and its saved formats.  The checks are made by the module's own routines: each
// invoice entered through trade or subcontract entry and posted, selected for payment by hand check
// (the number, date and checking account the test names) and posted with a check run; a
// subcontract, its retention payment and a release through the company builder.  What no routine
// makes (a ledger check with no payments, a reversal of an unknown vendor) is written by hand where
// the test asks for it, and says so.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../checks/fixture.h"
#include "twkap/check_register/register_rules.h"

namespace register_test {

using namespace twkap;
using checks_test::CheckCompany;

inline rt::Decimal money(long long cents) { return rt::Decimal::fromScaled(cents, 2); }

using posting_test::all;
using posting_test::put;

class RegisterCompany : public CheckCompany {
 public:
  using Line = check_register::RegisterLine;   // a line of the register (the tests' Line)

 protected:
  // The date of the checks the tests post, and the one of fiscal period 4.
  static inline const int32_t kCheckDate = rt::date(6, 1, 2026);
  static inline const int32_t kPeriod4Date = rt::date(4, 15, 2026);

  void SetUp() override {
    CheckCompany::SetUp();
    // The company's settings and fiscal calendar are the ledger's: period 4 is the first four
    // months of 2026, period 1 the rest of the year.
    update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; },
                          [](SystemsRecord& s) { s.DefaultCheckingAccount = "1000"; });
    update<GLFiscalRecord>("GLFiscal", [](GLFiscalRecord& f) { return f.FiscalPeriod == 1; },
                           [](GLFiscalRecord& f) { f.StartDate = rt::date(5, 1, 2026); });
    GLFiscalRecord first;
    first.FiscalPeriod = 4;
    first.Label = "2026 Jan-Apr";
    first.Status = "O";
    first.StartDate = rt::date(1, 1, 2026);
    first.EndDate = rt::date(4, 30, 2026);
    put("GLFiscal", first);
    // the vendors as the vendor form saves them, by a user who may change them
    update<UserFileRecord>("UserFile", [](UserFileRecord& u) { return u.UserID.str() == "ANN"; },
                           [](UserFileRecord& u) { u.ChangeVendors = 1; });
    for (auto [id, name] : {std::pair{1u, "Acme Gravel"}, {2u, "Birch Supply"}, {3u, "Cobalt Framing"}})
      EXPECT_TRUE(saveVendor(id, [&](APVendorRecord& v) {
        v.VendorName = name;
        v.UD1 = id == 1 ? "Paving" : "Lumber";
        if (v.Print1099) v.FederalID = "12-3456789";   // a 1099 vendor is saved with its Federal ID
      })) << (shown.empty() ? std::string() : shown.back().title + ": " + shown.back().text);
  }

  // A posted check: per paid amount, an invoice of the vendor entered and posted (a trade invoice
  // numbered INV-<check>-<n>, dated May n; a subcontract of job J1, cost code 100M, through
  // subcontract entry), selected for payment by hand check `number` and posted with a check run;
  // `period` 4 dates the check in fiscal period 4. A check of no invoices (a debit, a reversal, a
  // vendor not on file) is a ledger state no routine of this module makes (see `writtenCheck`): its
  // cash row is written by hand.
  // `discount`: each trade invoice also offers that discount (unexpired on the check's date), which
  // the selection takes. `coPayee`: the payments are made out jointly to that vendor as well.
  void postedCheck(const std::string& number, uint32_t vendor, std::vector<long long> paidCents, int period = 1,
                   const char* type = "T", const char* dc = "C", const char* account = "1000", long long discount = 0,
                   uint32_t coPayee = 0) {
    const std::string kind = type;
    const bool byRoutines = !paidCents.empty() && (kind == "T" || kind == "S") && std::string(dc) == "C" && vendor >= 1 && vendor <= 3;
    if (!byRoutines) return writtenCheck(number, vendor, paidCents, period, dc, account);
    const int32_t date = period == 4 ? kPeriod4Date : kCheckDate;
    int n = 0;
    for (long long c : paidCents) {
      ++n;
      uint32_t id = 0;
      if (kind == "S") {
        id = subcontract(vendor, c, 0, 0, rt::date(period == 4 ? 4 : 5, n, 2026));
      } else {
        twkap::invoices::TradeEntry e = entryOf(vendor, {line(c + discount)});
        e.inv.InvoiceDate = rt::date(period == 4 ? 4 : 5, n, 2026);
        e.inv.Discount = centsAmount(discount);
        e.inv.DiscountExpires = discount ? date + 30 : 0;
        id = postNumbered(e, "", "INV-" + number + "-" + std::to_string(n));
      }
      if (coPayee) {
        EXPECT_EQ(std::string(account), "1000") << "a joint payment is made from account 1000";
        pendingPayment(id, c, 0, 0, number, date, coPayee);
      } else {
        selectByHandCheck(id, number, date, account);
      }
    }
    postHandPayments(date);
    booksAgree("check " + number);
  }

  GLLimitsRecord format() {
    GLLimitsRecord f;
    check_register::PrimeFormat(f);
    f.ReportTitle = "June checks";
    std::string error;
    EXPECT_TRUE(check_register::SaveFormat(f, error)) << error;
    return f;
  }

 private:
  // A posted check written by hand: its cash transaction on the account, with no payments. No
  // routine leaves one: every check the module posts (a check run, a posted hand check, a void's
  // reversing debit) writes its payment rows with its cash row, the module purges none, and the
  // vendor rules refuse to delete a vendor that has invoices or ledger rows, so no cash row names a
  // vendor not on file.
  void writtenCheck(const std::string& number, uint32_t vendor, const std::vector<long long>& paidCents, int period,
                    const char* dc, const char* account) {
    EXPECT_TRUE(paidCents.empty()) << "check " << number << ": its payments are made by payment selection and a check run";
    uint32_t ledgerId = 0;
    for (const auto& g : all<GLTransRecord>("GLTrans")) ledgerId = std::max(ledgerId, g.RecordID);
    GLTransRecord g;
    g.RecordID = ++ledgerId;
    g.Account = account;
    g.FiscalPeriod = rt::Decimal(period);
    g.SourceCode = "A/P";
    g.TransDate = kCheckDate;
    g.CheckNo = number;
    g.DebitCredit = dc;
    g.Amount = money(0);
    g.VendorID = vendor;
    g.JournalNo = 40;
    g.Description = "Check " + number;
    put("GLTrans", g);
  }
};

}  // namespace register_test
