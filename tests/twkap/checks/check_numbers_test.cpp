// The next free check number of a checking account: whatever path used a number (a check run, a
// hand check of payment selection, the hand check of an invoice in a batch, an instant check, an
// EFT voucher, the check of a ledger check group), that number is never offered again, by the
// check run nor by invoice entry, and a run never posts a number another station gave meanwhile.
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "fixture.h"
#include "sql_check.h"
#include "twkap/invoices/instant_check.h"
#include "twkap/invoices/subcontract_entry.h"
#include "twkap/invoices/trade_save.h"
#include "twkap/setup/ledger_checks.h"
#include "twkap/shared/checking_accounts.h"

namespace checks_test {
namespace {

namespace inv = twkap::invoices;

struct TradePrompts : inv::Prompts {
  int ask(const std::string&, const std::string&, const std::string&, int defaultButton) override { return defaultButton; }
  void tell(const std::string& text, const std::string& title) override { told.push_back(title + ": " + text); }
  std::vector<std::string> told;
};

class CheckNumbers : public CheckCompany {
 public:
  // An invoice paid in payment selection by hand check `number` from `account`.
  void handCheck(const std::string& number, const std::string& account = "1000") {
    const uint32_t id = posted({.vendor = 2}, {{30000}});
    pay::PayValues values;
    values.kind = pay::HandCheck;
    values.handCheckNumber = number;
    values.handCheckAccount = account;
    values.handCheckDate = kToday;
    script.answers = {1};
    ASSERT_TRUE(pay::selectInvoice(script, id, values).done);
  }
  // The pending hand payments posted as the check printing window posts them, with no checks.
  void postHandPayments() {
    openingBalances();
    CheckRunState& run = prepared();
    ASSERT_TRUE(run.PayQueue.empty());
    RunCompletion done = completeCheckRun(run, {}, false);
    ASSERT_TRUE(done.posted) << done.problem;
  }
  // A check run printed and posted from the account's offered number, `eft` with one EFT payment.
  void checkRun(bool eft, const std::string& voucherMode = "") {
    selected({.vendor = 1}, {{40000}});
    if (eft) selected({.vendor = 3}, {{7000}}, pay::Eft);
    openingBalances();
    CheckRunState& run = prepared();
    run.FirstCheck = nextFreeCheckNumber("1000");
    run.VoucherMode = voucherMode;
    for (const char* pass : {"Checks", "Vouchers"}) {
      run.PrintPass = pass;
      if (std::string(pass) == "Vouchers" && voucherMode == "EFT") run.FirstCheck = nextFreeVoucherNumber("1000");
      ASSERT_TRUE(CREATEAPCPRINT(run, BuildMode::CheckRun).ok);
    }
    RunCompletion done = completeCheckRun(run, run.PayQueue, false);
    ASSERT_TRUE(done.posted) << done.problem;
  }
  // An invoice of a batch paid by hand check `number`, stored as invoice entry stores it.
  void batchHandCheck(const std::string& number) {
    enterIn(1);   // batch 1, opened through the batch rules when it is not on file
    inv::TradeEntry e;
    e.inv.BatchNo = "1";
    e.inv.VendorID = 1;
    e.inv.Type = "T";
    e.inv.PayStatusFlag = "O";
    e.inv.InvoiceNo = "H-" + number;
    e.inv.InvoiceDate = kToday;
    e.inv.PaidDate = kToday;
    e.inv.PrePaid = 1;
    e.inv.CheckNo = number;
    e.inv.CheckingAccount = "1000";
    APDetBRecord l;
    l.DetailType = "G/L Account";
    l.ControlAccount = "6000";
    l.Amount = centsAmount(12000);
    l.TotalAmount = centsAmount(12000);
    e.lines.push_back(l);
    inv::totalsFromLines(e);
    TradePrompts p;
    ASSERT_TRUE(inv::storeTradeEntry(p, e));
  }
  // A ledger check group of account 1000 paid by check `number`, saved as Setup saves it.
  uint32_t groupCheck(const std::string& number) {
    twkap::setup::setSetupRight([](const std::string&) { return true; });
    db::Buffer<GLTransGroupRecord> g("GLTransGroup");
    g.CheckingAccount = "1000";
    g.CheckNo = number;
    g.CheckDate = kToday;
    g.PayeeName = "Astoria Water District";
    EXPECT_EQ(twkap::setup::saveLedgerGroup(g, true), "");
    twkap::setup::setSetupRight(nullptr);
    return g.RecordID;
  }
  void setNext(int64_t check, int64_t voucher) {
    update<GLMasterRecord>("GLMaster", [](GLMasterRecord& g) { return g.Account.str() == "1000"; }, [&](GLMasterRecord& g) {
      g.NextCheckNumber = rt::Decimal(static_cast<long long>(check));
      g.NextVoucherNumber = rt::Decimal(static_cast<long long>(voucher));
    });
  }
};

TEST_F(CheckNumbers, ANumberUsedByAnyPathIsNeverOfferedAgain) {
  struct Case {
    const char* name;
    std::function<void(CheckNumbers&)> use;
    int64_t nextCheck, nextVoucher;
  } cases[] = {
      {"hand checks posted from payment selection", [](CheckNumbers& c) {
         c.handCheck("1001");
         c.handCheck("1002");
         c.postHandPayments();
       }, 1003, 5001},
      {"a hand check waiting in payment selection", [](CheckNumbers& c) { c.handCheck("1001"); }, 1002, 5001},
      {"the hand check of an invoice in a batch", [](CheckNumbers& c) { c.batchHandCheck("1001"); }, 1002, 5001},
      {"an instant check's number taken", [](CheckNumbers&) {
         TradePrompts p;
         EXPECT_EQ(inv::takeNextCheckNumber(p, "1000"), "1001");
       }, 1002, 5001},
      {"a check run with an EFT voucher on check stock", [](CheckNumbers& c) { c.checkRun(true); }, 1003, 5001},
      {"a check run with an EFT voucher on blank paper", [](CheckNumbers& c) { c.checkRun(true, "EFT"); }, 1002, 5002},
      {"a hand check of another account", [](CheckNumbers& c) { c.handCheck("1001", "1010"); }, 1001, 5001},
      {"a ledger check group's check", [](CheckNumbers& c) {
         EXPECT_EQ(twkap::setup::offeredGroupCheckNumber("1000"), "1001");
         c.groupCheck("1001");
         EXPECT_EQ(twkap::setup::offeredGroupCheckNumber("1000"), "1002") << "the next group is offered the next number";
       }, 1002, 5001},
      {"a ledger check group's check past a hand check", [](CheckNumbers& c) {
         c.handCheck("1001");
         c.groupCheck("1002");
       }, 1003, 5001},
      {"a group's check a hand check already carries", [](CheckNumbers& c) {
         c.handCheck("1001");
         EXPECT_EQ(ledgerGroupCheck("1001", kToday), "Check number 1001 is already used on account 1000: a payment carries it.");
       }, 1002, 5001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* f : {"APInvPmt", "APInvPmB", "APInvB", "APDetB", "APDetPmB", "APBatch", "APInv", "APDetail", "APDetPmt",
                          "GLTrans", "APCHist", "GLTransGroup"})
      db_.RemoveFile(f);
    setNext(1001, 5001);
    c.use(*this);
    // The account's stored numbers may stay behind (a hand check does not move them): the rule
    // steps over every number used, for the check run and for invoice entry alike.
    EXPECT_EQ(nextFreeCheckNumber("1000"), c.nextCheck);
    EXPECT_EQ(nextFreeVoucherNumber("1000"), c.nextVoucher);
    EXPECT_EQ(inv::nextCheckNumber("1000"), std::to_string(c.nextCheck));
    TradePrompts p;
    EXPECT_EQ(inv::takeNextCheckNumber(p, "1000"), std::to_string(c.nextCheck));
    EXPECT_EQ(nextCheckNumber(), c.nextCheck + 1) << "the account moves on past the number taken";
  }
}

// A number in the middle of a run that a payment already carries stops the run before printing;
// the completion refuses it all the same when it is reached some other way.
TEST_F(CheckNumbers, PaymentsCarryingANumberAreFoundOnTheirAccountOnly) {
  handCheck("1002");
  EXPECT_TRUE(paymentCarriesNumber("1000", "1002"));
  EXPECT_FALSE(paymentCarriesNumber("1010", "1002"));
  EXPECT_FALSE(paymentCarriesNumber("1000", "1003"));
  std::set<uint32_t> own;
  for (const auto& p : payments()) own.insert(p.RecordID);
  EXPECT_FALSE(paymentCarriesNumber("1000", "1002", own)) << "a run's own payments are left out";
  EXPECT_EQ(firstFreeNumber("1000", 1002), 1003);
  EXPECT_EQ(firstFreeNumber("1000", 0), 1);
}

// After an instant check the account is offered to remember the next free number, not one a hand
// check already carries.
TEST_F(CheckNumbers, TheNumberToRememberAfterAnInstantCheckIsFree) {
  handCheck("1002");
  batchHandCheck("1001");
  EXPECT_EQ(inv::checkNumberAfter("1001", "1000"), "1003");
  EXPECT_EQ(inv::checkNumberAfter("900", "1000"), std::nullopt) << "the account is already past it";
  EXPECT_EQ(inv::checkNumberAfter("A-1", "1000"), std::nullopt);
  EXPECT_EQ(inv::checkNumberAfter("", "1000"), std::nullopt) << "no number, nothing to remember";
  EXPECT_EQ(inv::checkNumberAfter("1009", "1000"), "1010") << "every digit is a digit";
  EXPECT_EQ(inv::checkNumberAfter("100000000000000", "1000"), "100000000000001") << "fifteen digits are a check number";
  EXPECT_EQ(inv::checkNumberAfter("1000000000000000", "1000"), std::nullopt) << "sixteen are not";
  EXPECT_EQ(inv::checkNumberAfter("1009", "9999"), std::nullopt) << "an account not on file";
  setNext(1010, 1);
  EXPECT_EQ(inv::checkNumberAfter("1009", "1000"), std::nullopt) << "the account already offers the number after it";
  // the number remembered moves the account on, never back
  const auto next = [] {
    for (const auto& g : all<GLMasterRecord>("GLMaster"))
      if (g.Account.str() == "1000") return g.NextCheckNumber.value().toString();
    return std::string();
  };
  EXPECT_TRUE(inv::rememberNextCheckNumber("1000", "1020"));
  EXPECT_EQ(next(), "1020");
  EXPECT_TRUE(inv::rememberNextCheckNumber("1000", "1015")) << "another user moved it on meanwhile";
  EXPECT_EQ(next(), "1020");
  EXPECT_TRUE(inv::rememberNextCheckNumber("1000", "1020"));
  EXPECT_EQ(next(), "1020");
  EXPECT_FALSE(inv::rememberNextCheckNumber("1000", "X"));
  EXPECT_FALSE(inv::rememberNextCheckNumber("9999", "1021")) << "an account not on file";
  EXPECT_EQ(next(), "1020");
}

// A group's number is held against every other way of numbering: a group cannot take a number a
// payment carries, a check run cannot post one a group holds, and a group saved at another station
// while this station's run printed stops that run's posting (nothing posted, the group named).
TEST_F(CheckNumbers, AGroupsCheckAndARunNeverShareANumber) {
  handCheck("1001");
  twkap::setup::setSetupRight([](const std::string&) { return true; });
  db::Buffer<GLTransGroupRecord> g("GLTransGroup");
  g.CheckingAccount = "1000";
  g.CheckNo = "1001";
  g.CheckDate = kToday;
  g.PayeeName = "Astoria Water District";
  EXPECT_NE(twkap::setup::saveLedgerGroup(g, true).find("Check number 1001 is already used on account 1000"), std::string::npos);
  twkap::setup::setSetupRight(nullptr);

  selected({.vendor = 1}, {{40000}});
  openingBalances();
  CheckRunState& run = prepared();
  run.FirstCheck = nextFreeCheckNumber("1000");
  ASSERT_EQ(run.FirstCheck, 1002);
  ASSERT_TRUE(CREATEAPCPRINT(run, BuildMode::CheckRun).ok);
  // another station saves a group with the number the run printed
  const std::string file = path();
  const pid_t pid = ::fork();
  if (pid == 0) {
    db::Database own;
    connectChild(own, file);
    twkap::setup::setSetupRight([](const std::string&) { return true; });
    db::Buffer<GLTransGroupRecord> other("GLTransGroup");
    other.CheckingAccount = "1000";
    other.CheckNo = "1002";
    other.CheckDate = kToday;
    other.PayeeName = "Astoria Water District";
    const std::string problem = twkap::setup::saveLedgerGroup(other, true);
    own.Close();
    ::_exit(problem.empty() ? 0 : 11);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other station's group is saved";
  RunCompletion done = completeCheckRun(run, run.PayQueue, false);
  EXPECT_FALSE(done.posted);
  EXPECT_NE(done.problem.find("Check number 1002 of account 1000 is already used by the check of ledger check group"), std::string::npos)
      << done.problem;
  for (const auto& p : payments()) EXPECT_NE(p.CheckNo.str(), "1002");
  EXPECT_EQ(nextFreeCheckNumber("1000"), 1003);
}

// A hand check typed in payment selection (or in the pending payment form) never takes a number
// another check of the account holds: a posted check of any vendor, another vendor's hand check
// waiting to be posted, a ledger check group's check. The invoices of one vendor paid by one hand
// check, dated alike, share its number.
TEST_F(CheckNumbers, AHandCheckNeverTakesAnotherChecksNumber) {
  handCheck("10246");
  // an invoice of vendor 2 paid in part by hand check 70000, posted with 10246
  const uint32_t partPaid = posted({.vendor = 2}, {{30000}});
  {
    auto lines = pay::paymentLines(partPaid, 0);
    pay::spreadProportional(lines, 10000);
    APInvPmtRecord part;
    part.InvoiceID = partPaid;
    part.AmountPaid = centsAmount(10000);
    part.HandCheck = 1;
    part.CheckNo = "70000";
    part.PaidDate = kToday;
    part.CheckingAccount = "1000";
    std::string why;
    ASSERT_TRUE(pay::savePendingPayment(part, lines, &why)) << why;
  }
  postHandPayments();
  handCheck("20000");   // vendor 2's hand check, not yet posted
  handCheck("050000");   // and one typed with a zero in front
  groupCheck("30000");
  // a group of the ledger's check batch whose number was stored as typed there, with a zero in front
  {
    GLTransGroupRecord g;
    g.RecordID = 900;
    g.CheckingAccount = "1000";
    g.CheckNo = "031000";
    g.CheckDate = kToday;
    g.PayeeName = "Astoria Water District";
    put("GLTransGroup", g);
  }
  batchHandCheck("40000");   // vendor 1's invoice in a batch, paid by hand check when entered
  enterIn(2);   // the invoices paid below are entered and posted in a batch of their own
  auto select = [&](uint32_t vendor, const std::string& number, const std::string& account = "1000", int32_t date = kToday) {
    const uint32_t id = posted({.vendor = vendor}, {{30000}});
    pay::PayValues values;
    values.kind = pay::HandCheck;
    values.handCheckNumber = number;
    values.handCheckAccount = account;
    values.handCheckDate = date;
    script.answers = {1};
    return pay::selectInvoice(script, id, values);
  };
  struct Case {
    const char* what;
    uint32_t vendor;
    std::string number, account;
    int32_t date;
    std::string refusal;   // blank: selected
    bool broken = false;   // no UTF-8 text: a server, which keeps text as UTF-8 alone, refuses it as it is saved
  } cases[] = {
      {"another vendor on a posted check's number", 3, "10246", "1000", kToday,
       "Check number 10246 of account 1000 is already used by the check posted for vendor 2 ("},
      {"the same vendor on a posted check's number", 2, "10246", "1000", kToday, "already used by the check posted for vendor 2"},
      {"another vendor on a hand check waiting", 3, "20000", "1000", kToday, "already used by a payment not yet posted of vendor 2"},
      {"the same vendor's hand check of another date", 2, "20000", "1000", kToday - 1, "a payment not yet posted of vendor 2"},
      {"a ledger check group's number", 3, "30000", "1000", kToday, "already used by the check of ledger check group"},
      {"another vendor on the hand check of an invoice in a batch", 3, "40000", "1000", kToday,
       "already used by the hand check of an invoice in a batch of vendor 1"},
      {"the same vendor's waiting hand check, another invoice", 2, "20000", "1000", kToday, ""},
      {"the same vendor's hand check of an invoice in a batch", 1, "40000", "1000", kToday, ""},
      {"the posted number on another account", 3, "10246", "1010", kToday, ""},
      // a number is one number however it is typed
      {"the posted number with a leading zero", 3, "010246", "1000", kToday,
       "Check number 10246 of account 1000 is already used by the check posted for vendor 2 ("},
      {"the posted number with a blank before it", 3, " 10246", "1000", kToday,
       "Check number 10246 of account 1000 is already used by the check posted for vendor 2 ("},
      {"a waiting hand check's number with zeros", 3, "0020000", "1000", kToday, "already used by a payment not yet posted of vendor 2"},
      {"a ledger check group's number with a zero", 3, "030000", "1000", kToday, "already used by the check of ledger check group"},
      {"a ledger check group's number stored with a zero", 3, "31000", "1000", kToday,
       "already used by the check of ledger check group 900"},
      {"a batch invoice's hand check with a zero", 3, "040000", "1000", kToday, "Check number 40000 of account 1000 is already used by"},
      {"a waiting hand check typed with a zero, its number typed without", 3, "50000", "1000", kToday,
       "Check number 50000 of account 1000 is already used by a payment not yet posted of vendor 2"},
      {"the posted number with grouping", 3, "10,246", "1000", kToday, "Check number 10246 of account 1000 is already used by"},
      {"the posted number with a plus", 3, "+10246", "1000", kToday, "Check number 10246 of account 1000 is already used by"},
      {"the posted number with a number sign", 3, "#10246", "1000", kToday, "Check number 10246 of account 1000 is already used by"},
      {"the posted number with a point and a zero", 3, "10246.0", "1000", kToday, "Check number 10246 of account 1000 is already used by"},
      {"the posted number between blanks", 3, " 10246 ", "1000", kToday,
       "Check number 10246 of account 1000 is already used by the check posted for vendor 2 ("},
      {"a six-digit number grouped", 3, "100,246", "1000", kToday, ""},
      // a text not written as a number is kept as typed, whatever marks or letters it holds
      {"a dash alone", 3, "-", "1000", kToday, ""},
      {"a letter behind", 3, "10246E", "1000", kToday, ""},
      {"a letter before an exponent", 3, "A1e4", "1000", kToday, ""},
      {"two exponent letters", 3, "1e2e3", "1000", kToday, ""},
      {"a number sign of another script", 3, "N\u00B010246", "1000", kToday, ""},
      {"a fullwidth colon behind", 3, "10246\uFF1A", "1000", kToday, ""},
      {"a broken character before the digits", 3, "\xEF\xBC" "Q10246", "1000", kToday, "", true},
      // number marks that write no one number are refused, named
      {"a minus behind", 3, "10246-", "1000", kToday, "Check number \"10246-\" is not one number"},
      {"an exponent", 3, "1e4", "1000", kToday, "Check number \"1e4\" is not one number"},
      {"places", 3, "102.46", "1000", kToday, "Check number \"102.46\" is not one number"},
      {"fullwidth digits", 3, "\uFF11\uFF10\uFF12\uFF14\uFF16", "1000", kToday,
       "Check number \"\uFF11\uFF10\uFF12\uFF14\uFF16\" is not one number: type it in digits only."},
      {"a blank inside", 3, "10 246", "1000", kToday, "Check number \"10 246\" is not one number"},
      {"places with a nine", 3, "10246.9", "1000", kToday, "Check number \"10246.9\" is not one number"},
      {"a point and a zero alone", 3, ".0", "1000", kToday, "Check number \".0\" is not one number"},
      {"a comma in front", 3, ",246", "1000", kToday, "Check number \",246\" is not one number"},
      {"a first group of four", 3, "1234,567", "1000", kToday, "Check number \"1234,567\" is not one number"},
      {"a fullwidth digit in front of ASCII ones", 3, "\uFF110246", "1000", kToday, "is not one number: type it in digits only."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const pay::Selected r = select(c.vendor, c.number, c.account, c.date);
    if (c.broken && db_.isServer()) {
      EXPECT_FALSE(r.done);
      EXPECT_EQ(r.problem, "The selection could not be saved.");
      continue;
    }
    if (c.refusal.empty()) {
      EXPECT_TRUE(r.done) << r.problem;
      continue;
    }
    EXPECT_FALSE(r.done);
    EXPECT_NE(r.problem.find(c.refusal), std::string::npos) << r.problem;
  }
  // an invoice selected again on another date by its own hand check's number: its pending payment,
  // which the selection replaces, holds nothing against it
  {
    const uint32_t id = posted({.vendor = 3}, {{30000}});
    pay::PayValues values;
    values.kind = pay::HandCheck;
    values.handCheckNumber = "60000";
    values.handCheckAccount = "1000";
    for (const int32_t date : {kToday, kToday - 1}) {
      values.handCheckDate = date;
      script.answers = {1};
      const pay::Selected r = pay::selectInvoice(script, id, values);
      EXPECT_TRUE(r.done) << r.problem;
    }
  }
  // the rest of an invoice paid in part by a posted hand check: that check is written and posted,
  // its number is not the invoice's own to give again
  {
    pay::PayValues values;
    values.kind = pay::HandCheck;
    values.handCheckNumber = "70000";
    values.handCheckAccount = "1000";
    values.handCheckDate = kToday;
    script.answers = {1};
    const pay::Selected r = pay::selectInvoice(script, partPaid, values);
    EXPECT_FALSE(r.done);
    EXPECT_NE(r.problem.find("Check number 70000 of account 1000 is already used by the check posted for vendor 2"), std::string::npos)
        << r.problem;
    values.handCheckNumber = "70001";
    script.answers = {1};
    EXPECT_TRUE(pay::selectInvoice(script, partPaid, values).done);
  }
  // the pending payment form's save holds to the same rule
  const uint32_t id = posted({.vendor = 3}, {{30000}});
  APInvPmtRecord p;
  p.InvoiceID = id;
  p.AmountPaid = centsAmount(30000);
  p.HandCheck = 1;
  p.CheckNo = "10246";
  p.PaidDate = kToday;
  p.CheckingAccount = "1000";
  auto lines = pay::paymentLines(id, 0);
  pay::spreadAmountChange(lines, 30000);
  for (const char* typed : {"10246", " 010246"}) {
    SCOPED_TRACE(std::string("the pending payment form's hand check typed \"") + typed + "\"");
    p.CheckNo = typed;
    std::string why;
    EXPECT_FALSE(pay::savePendingPayment(p, lines, &why));
    EXPECT_NE(why.find("Check number 10246 of account 1000 is already used by the check posted for vendor 2"), std::string::npos) << why;
  }
  // a ledger check group typed "010246" is the posted check's number too
  {
    twkap::setup::setSetupRight([](const std::string&) { return true; });
    db::Buffer<GLTransGroupRecord> g("GLTransGroup");
    g.CheckingAccount = "1000";
    g.CheckNo = "010246";
    g.CheckDate = kToday;
    g.PayeeName = "Astoria Water District";
    EXPECT_NE(twkap::setup::saveLedgerGroup(g, true), "");
    twkap::setup::setSetupRight(nullptr);
  }
  // what is on file, the numbers read as numbers: 10246 paid vendor 2 only, and no number of the
  // account is held by two checks
  postHandPayments();
  cycle_test::Sql q(path());
  EXPECT_EQ(q.number("SELECT COUNT(*) FROM \"APInvPmt\" p JOIN \"APInv\" i ON i.\"InvoiceID\" = p.\"InvoiceID\" "
                     "WHERE ltrim(p.\"CheckNo\", ' 0') = '10246' AND p.\"CheckingAccount\" = '1000' AND i.\"VendorID\" <> 2"),
            0);
  EXPECT_EQ(q.number("SELECT COUNT(*) FROM (SELECT ltrim(p.\"CheckNo\", ' 0') AS n FROM \"APInvPmt\" p JOIN \"APInv\" i ON "
                     "i.\"InvoiceID\" = p.\"InvoiceID\" WHERE p.\"CheckingAccount\" = '1000' AND p.\"HandCheck\" = 1 "
                     "GROUP BY ltrim(p.\"CheckNo\", ' 0') HAVING COUNT(DISTINCT i.\"VendorID\") > 1 OR "
                     "COUNT(DISTINCT p.\"CheckNo\") > 1) held"),
            0);
}

}  // namespace
}  // namespace checks_test
