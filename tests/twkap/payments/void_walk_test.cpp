// Check voids of a check number written to two vendors, and which void postings take a backup first.
#include <algorithm>

#include "fixture.h"
#include "suite/posting_services.h"
#include "twkap/shared/invoice_amounts.h"

namespace payments_test {
namespace {

class VoidRules : public PayCompany {
 protected:
  static long long open(uint32_t id) { return payablesOpenCents(stored(id)); }
  static long long balance(uint32_t vendorId) {
    for (const auto& v : all<APVendorRecord>("APVendor"))
      if (v.VendorID == vendorId) return raw(v.CurrentBalance.value());
    return 0;
  }
  // Every record of `file` carrying check 5002 carries 5001.
  template <class R>
  static void renumber(const char* file) {
    db::Buffer<R> b(file);
    db::Access<R> a(b);
    a.SetFile();
    int changed = 0;
    while (a.TryNext() == db::Level::Benign)
      if (b.CheckNo.str() == "5002") {
        b.CheckNo = "5001";
        ASSERT_EQ(a.Update(), db::Level::Benign) << file;
        ++changed;
      }
    EXPECT_GT(changed, 0) << file;
  }
  static pay::CheckVoid check(uint32_t vendorId, const char* number, int32_t date) {
    for (const auto& c : pay::voidableChecks(vendorId))
      if (c.checkNumber == number && c.checkDate == date) return c;
    ADD_FAILURE() << "no check " << number << " of vendor " << vendorId << " dated " << date;
    return {};
  }
};

// Check 5001 was written from one account to vendor 1 and to vendor 2: voiding vendor 1's check
// leaves vendor 2's paid, and the void waiting of vendor 1's check of that number from another
// account, dated otherwise, is not this one's.
TEST_F(VoidRules, TheSameCheckNumberOfAnotherVendorIsAnotherCheck) {
  const uint32_t mine = paidByCheck(1, 1, 45000, "5001");
  // Payment selection refuses a number another check of the account holds; a company's older
  // records may hold it all the same: vendor 2's check is posted as 5002 and numbered 5001 here.
  const uint32_t other = paidByCheck(2, 2, 12500, "5002");
  renumber<APInvPmtRecord>("APInvPmt");
  renumber<APDetPmtRecord>("APDetPmt");
  renumber<GLTransRecord>("GLTrans");
  renumber<APInvRecord>("APInv");
  {   // vendor 1's check of that number from account 1010, a month ago
    enterIn(3);
    const uint32_t id = posted({.vendor = 1}, {{2000}});
    selectByHandCheck(id, "5001", kToday - 30, "1010");
    postHandPayments(kToday - 30);
  }
  const long long balance1 = balance(1), balance2 = balance(2);

  pay::CheckVoid v = check(1, "5001", kToday);
  v.method = "R";
  std::string why;
  ASSERT_TRUE(pay::queueCheckVoid(v, &why)) << why;
  EXPECT_FALSE(pay::queueCheckVoid(v, &why));
  EXPECT_NE(why.find("already being voided"), std::string::npos) << why;
  ASSERT_EQ(all<APVoidRecord>("APVoid").size(), 1u);
  EXPECT_EQ(raw(all<APVoidRecord>("APVoid").front().NetAmount.value()), 45000);
  {   // the void waiting is of the other check of that number: this one is no duplicate of it
    ASSERT_TRUE(pay::removeCheckVoid(all<APVoidRecord>("APVoid").front().RecordID));
    pay::CheckVoid older = check(1, "5001", kToday - 30);
    older.method = "R";
    ASSERT_TRUE(pay::queueCheckVoid(older, &why)) << why;
    const uint32_t waiting = all<APVoidRecord>("APVoid").front().RecordID;
    EXPECT_TRUE(pay::queueCheckVoid(v, &why)) << why;
    ASSERT_TRUE(pay::removeCheckVoid(waiting));
    ASSERT_EQ(all<APVoidRecord>("APVoid").size(), 1u);
    EXPECT_EQ(all<APVoidRecord>("APVoid").front().CheckDate, kToday);
  }

  ASSERT_TRUE(pay::postCheckVoids(script, 0).posted);
  EXPECT_EQ(open(mine), 45000);
  EXPECT_EQ(balance(1), balance1 + 45000);
  EXPECT_EQ(open(other), 0) << "vendor 2's check was voided with vendor 1's";
  EXPECT_EQ(balance(2), balance2);
  EXPECT_EQ(ledgerProblems(), std::vector<std::string>{});
  EXPECT_EQ(pay::voidableChecks(2).size(), 1u);
}

int backups = 0;

// The user's record asks for a backup before posting: invoice voiding takes one, check voiding
// none (its list has a button for it).
TEST_F(VoidRules, OnlyInvoiceVoidingTakesTheBackupTheUserAsksFor) {
  {
    db::Buffer<UserFileRecord> u("UserFile");
    db::Access<UserFileRecord> a(u);
    u.UserID = "ANN";
    ASSERT_EQ(a.Fetch(UserFileRecord::KeyUserID), db::Level::Benign);
    u.BackupBeforePosting = 1;
    ASSERT_EQ(a.Update(), db::Level::Benign);
  }
  suite::PostingServices counting = suite::registerPostingServices({});
  const suite::PostingServices real = counting;
  counting.backup = [] { ++backups; };
  suite::registerPostingServices(counting);
  backups = 0;

  paidByCheck(1, 1, 20000, "6001");
  pay::CheckVoid v = check(1, "6001", kToday);
  v.method = "R";
  std::string why;
  ASSERT_TRUE(pay::queueCheckVoid(v, &why)) << why;
  const bool checkPosted = pay::postCheckVoids(script, 0).posted;
  const int afterCheckVoid = backups;

  const uint32_t open = posted({.vendor = 2}, {{8000}});
  const bool invoicePosted = pay::voidInvoices(script, {open}, "Entered twice", 0).posted;
  const int afterInvoiceVoid = backups;
  suite::registerPostingServices(real);

  EXPECT_TRUE(checkPosted);
  EXPECT_TRUE(invoicePosted);
  EXPECT_EQ(afterCheckVoid, 0);
  EXPECT_EQ(afterInvoiceVoid, 1);
}

}  // namespace
}  // namespace payments_test
