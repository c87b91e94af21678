// A company with a checking account, vendors, invoices and posted checks in the ledger, for the
// check register and its saved formats.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "db/file.h"
#include "rt/datetime.h"
#include "twkap/check_register/register_rules.h"
#include "twkap/shared/dictionary.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"

namespace register_test {

using namespace twkap;

inline rt::Decimal money(long long cents) { return rt::Decimal::fromScaled(cents, 2); }

template <class R>
void put(const char* file, R& rec) {
  db::Buffer<R> b(file);
  db::Access<R> a(b);
  b = rec;
  ASSERT_EQ(a.Insert(), db::Level::Benign) << file << ": " << db::errorText();
  rec = b.rec();
}

class RegisterCompany : public ::testing::Test {
 protected:
  void SetUp() override {
    declareDictionary();
    dir_ = std::filesystem::temp_directory_path() /
           ("twk-register-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    ASSERT_EQ(db_.Open((dir_ / "company.db").string()), db::Level::Benign);
    db::Database::setCurrent(&db_);
    rt::setTestClock(rt::date(6, 15, 2026), rt::time(10, 0));
    UserID = "ANN";
    GENERIC = 0;
    SystemsRecord sys;
    sys.RecordID = 1;
    sys.CompanyName = "Quarry Road Builders";
    sys.DefaultCheckingAccount = "1000";
    put("Systems", sys);
    for (auto [id, name] : {std::pair{1u, "Acme Gravel"}, {2u, "Birch Supply"}, {3u, "Cobalt Framing"}}) {
      APVendorRecord v;
      v.VendorID = id;
      v.VendorName = name;
      v.UD1 = id == 1 ? "Paving" : "Lumber";
      put("APVendor", v);
    }
  }
  void TearDown() override {
    rt::clearTestClock();
    db::Database::setCurrent(nullptr);
    db_.Close();
    std::filesystem::remove_all(dir_);
  }

  // A posted check: its cash transaction on the account and, per paid amount, an invoice and its
  // posted payment.  Answers the ledger record id.
  uint32_t postedCheck(const std::string& number, uint32_t vendor, std::vector<long long> paidCents, int period = 1,
                       const char* type = "T", const char* dc = "C", const char* account = "1000") {
    long long total = 0;
    for (auto c : paidCents) total += c;
    GLTransRecord g;
    g.RecordID = ++ledgerIds_;
    g.Account = account;
    g.FiscalPeriod = rt::Decimal(period);
    g.SourceCode = "A/P";
    g.TransDate = rt::date(6, 1, 2026);
    g.CheckNo = number;
    g.DebitCredit = dc;
    g.Amount = money(total);
    g.VendorID = vendor;
    g.JournalNo = 40;
    g.Description = "Check " + number;
    put("GLTrans", g);
    int n = 0;
    for (auto c : paidCents) {
      APInvRecord inv;
      inv.InvoiceID = ++invoiceIds_;
      inv.VendorID = vendor;
      inv.Type = type;
      inv.InvoiceNo = "INV-" + number + "-" + std::to_string(++n);
      inv.InvoiceDate = rt::date(5, n, 2026);
      put("APInv", inv);
      APInvPmtRecord p;
      p.RecordID = ++paymentIds_;
      p.InvoiceID = inv.InvoiceID;
      p.CheckNo = number;
      p.Posted = 1;
      p.PostedJournalNo = 40;
      p.AmountPaid = money(c);
      p.GLTID = g.RecordID;
      put("APInvPmt", p);
    }
    return g.RecordID;
  }

  GLLimitsRecord format() {
    GLLimitsRecord f;
    check_register::PrimeFormat(f);
    f.ReportTitle = "June checks";
    std::string error;
    EXPECT_TRUE(check_register::SaveFormat(f, error)) << error;
    return f;
  }

  std::filesystem::path dir_;
  db::Database db_;
  uint32_t invoiceIds_ = 0, paymentIds_ = 0, ledgerIds_ = 0;
};

}  // namespace register_test
