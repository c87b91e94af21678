// The chart of accounts and the fiscal periods as the set-up rules keep them: ids, the right, the
// checking accounts, deletes refused while something uses the account or the period, a fiscal
// year made in one step, periods that never overlap.
#include <algorithm>

#include "company_builder.h"
#include "setup_fixture.h"
#include "twkap/check_layouts/user_form_file.h"
#include "twkap/checks/check_setup.h"
#include "twkap/setup/equipment_setup.h"
#include "twkap/setup/job_setup.h"
#include "twkap/setup/ledger_setup.h"
#include "twkap/shared/checking_accounts.h"
#include "twkap/shared/on_file.h"

using namespace setup_test;
namespace su = twkap::setup;

namespace {

class LedgerSetup : public Company {
 protected:
  static std::string addAccount(const std::string& id, const std::string& type = "", int nextCheck = 0) {
    db::Buffer<GLMasterRecord> b("GLMaster");
    b.Account = id;
    b.Description = "Account " + id;
    b.Type = type;
    b.NextCheckNumber = rt::Decimal(nextCheck);
    return su::saveAccount(b, true);
  }
  static std::string deleteAccount(const std::string& id) {
    db::Buffer<GLMasterRecord> b("GLMaster");
    b.Account = id;
    db::Access<GLMasterRecord> a(b);
    if (a.TryFetch(GLMasterRecord::KeyAccount) != db::Level::Benign) return "not on file";
    return su::removeAccount(b);
  }
  static GLFiscalRecord period(int n, int32_t start, int32_t end) {
    GLFiscalRecord p;
    p.FiscalPeriod = rt::Decimal(n);
    p.StartDate = start;
    p.EndDate = end;
    p.Status = "O";
    return p;
  }
  static std::string addPeriod(const GLFiscalRecord& p) {
    db::Buffer<GLFiscalRecord> b("GLFiscal");
    b = p;
    return su::savePeriod(b, true);
  }
  static bool readPeriodInto(int n, db::Buffer<GLFiscalRecord>& b) {
    db::Access<GLFiscalRecord> a(b);
    b.FiscalPeriod = rt::Decimal(n);
    return a.TryFetch(GLFiscalRecord::KeyFiscalPeriodUp) == db::Level::Benign;
  }
};

TEST_F(LedgerSetup, AccountIdsAreCheckedAndKeptUpperCase) {
  struct Case {
    const char* typed;
    const char* refusal;   // the start of the message; "" when it is saved
    const char* stored;
  } cases[] = {
      {"", "Please enter the account number.", ""},
      {"10 00", "The account number \"10 00\" may hold only", ""},
      {"  6100-a ", "", "6100-A"},
      {"1000", "Account 1000 is already on file.", ""},
      {"6.1/0_0", "", "6.1/0_0"},   // the signs an id may hold besides letters and digits
      {"610000000012", "", "610000000012"},   // as long as an account number may be
  };
  for (const Case& c : cases) {
    const std::string got = addAccount(c.typed);
    EXPECT_TRUE(refusalBegins(got, c.refusal)) << c.typed << ": " << got;
    if (*c.stored) {
      EXPECT_TRUE(accountOnFile(c.stored)) << c.typed;
    }
  }
  EXPECT_EQ(count<GLMasterRecord>("GLMaster"), 12);   // the nine of the books, 6100-A, 6.1/0_0 and 610000000012
  db::Buffer<GLMasterRecord> unnamed("GLMaster");
  unnamed.Account = "7000";
  unnamed.Description = " ";
  EXPECT_EQ(su::saveAccount(unnamed, true), "Please enter the description of account 7000.");
  unnamed.Description = "Odd";
  unnamed.Type = "X";
  EXPECT_EQ(su::saveAccount(unnamed, true), "The account type \"X\" is not one the ledger knows.");
  unnamed.Type = su::kCheckingType;
  unnamed.NextCheckNumber = rt::Decimal(-1);
  EXPECT_EQ(su::saveAccount(unnamed, true), "A next check or voucher number cannot be below zero.");
  EXPECT_FALSE(accountOnFile("7000"));
  EXPECT_FALSE(accountOnFile("7000"));
}

TEST_F(LedgerSetup, OnlyAUserWithTheSetupRightWrites) {
  UserID = "BOB";
  EXPECT_EQ(addAccount("7000"), su::kSetupDenied);
  EXPECT_EQ(su::makeFiscalYear(1, 2027, 3), su::kSetupDenied);
  GLFiscalRecord open;
  ASSERT_TRUE(readPeriod(1, open));
  change<SystemsRecord>("Systems", [](const SystemsRecord&) { return true; }, [](SystemsRecord& s) { s.CurrentFP = 2; });
  EXPECT_EQ(su::makeCurrentPeriod(open), su::kSetupDenied);
  EXPECT_EQ(su::currentPeriod(), 2);
  EXPECT_EQ(deleteAccount("6000"), su::kSetupDenied);
  EXPECT_FALSE(accountOnFile("7000"));
  EXPECT_TRUE(accountOnFile("6000"));
  EXPECT_EQ(count<GLFiscalRecord>("GLFiscal"), 2);
}

TEST_F(LedgerSetup, ACheckingAccountMadeHereIsACashAccountWithItsNumbers) {
  EXPECT_EQ(addAccount("1020", su::kCheckingType), "");
  GLMasterRecord a;
  ASSERT_TRUE(readAccount("1020", a));
  EXPECT_EQ(a.NextCheckNumber.value(), rt::Decimal(1)) << "a checking account starts at check 1";
  const auto cash = cashAccounts();
  EXPECT_NE(std::find(cash.begin(), cash.end(), "1020"), cash.end()) << "Setup, Checking Accounts lists it";
  EXPECT_EQ(nextFreeCheckNumber("1020"), 1);
  EXPECT_EQ(addAccount("1030", "", 500).rfind("Only a checking account has check and voucher numbers", 0), 0u);
  EXPECT_EQ(addAccount("1040", su::kCardType), "");
  const auto after = cashAccounts();
  EXPECT_EQ(std::find(after.begin(), after.end(), "1040"), after.end()) << "a card account draws no checks";
  // the type the chart of accounts shows
  const struct {
    const char* type;
    const char* shown;
  } types[] = {{su::kCheckingType, "Checking"}, {su::kCardType, "Credit Card"}, {"", "General"}};
  for (const auto& t : types) EXPECT_EQ(su::accountTypeName(t.type), t.shown) << t.type;
}

TEST_F(LedgerSetup, AnAccountInUseIsNotDeletedAndTheMessageNamesTheUse) {
  twk_test::CompanyBuilder b;
  ASSERT_TRUE(b.saveVendor(1, [](APVendorRecord& v) {
    v.VendorName = "Cascade Lumber";
    v.DefaultAccount = "6000";
  }));
  b.enter(1, {12'500});   // a batch invoice of one line to account 5100
  check_layouts::setCheckSetupRight([](const std::string&) { return true; });
  checks::CheckSetup setup;
  setup.account = "1010";
  setup.format = "Default";
  EXPECT_EQ(checks::saveCheckSetup(setup), "");
  check_layouts::setCheckSetupRight(nullptr);
  ASSERT_EQ(addAccount("6200"), "");
  // an invoice paid by hand names the account its check is drawn on
  ASSERT_EQ(addAccount("1020", su::kCheckingType), "");
  {
    auto e = b.entryOf(1, {twk_test::CompanyBuilder::line(3'000)});
    e.inv.PrePaid = 1;
    e.inv.CheckNo = "501";
    e.inv.CheckingAccount = "1020";
    e.inv.PaidDate = rt::today();
    b.store(e);
  }
  EQHeaderRecord eq;
  {
    db::Buffer<EQHeaderRecord> h("EQHeader");
    h.EquipmentID = "EX-01";
    h.Description = "Excavator";
    ASSERT_EQ(su::saveEquipment(h, true), "");
    db::Buffer<EQCodeRecord> c("EQCode");
    c.CategoryID = "REPAIR";
    c.Description = "Repairs";
    ASSERT_EQ(su::saveCostCategory(c, true), "");
    db::Buffer<EQCostRecord> ec("EQCost");
    ec.EquipmentID = "EX-01";
    ec.CostCategory = "REPAIR";
    ec.Account = "6200";
    ASSERT_EQ(su::saveEquipmentCost(ec, true), "");
  }
  // a subcontract invoice waiting in a batch of its own names an account only as the one its
  // backcharge is credited to
  ASSERT_EQ(addAccount("6300"), "");
  {
    db::Buffer<JCCodeRecord> code("JCCode");
    code.CostCode = "05000S";
    code.Description = "Structural Steel";
    ASSERT_EQ(su::saveCostCode(code, true), "");
    db::Buffer<JCHeaderRecord> job("JCHeader");
    job.JobID = "J1";
    job.JobName = "Library";
    job.Active = 1;
    ASSERT_EQ(su::saveJob(job, true), "");
    db::Buffer<JCCostRecord> budget("JCCost");
    budget.JobID = "J1";
    budget.CostCode = "05000S";
    budget.Description = "Steel";
    budget.OriginalBudget = rt::Decimal(50'000);
    ASSERT_EQ(su::saveBudgetLine(budget, true), "");
    b.enterIn(2);
    auto e = b.newEntry(1, "S-1", "S");
    e.inv.JobID = "J1";
    e.inv.CostCode = "05000S";
    e.inv.ApprovedAmount = twk_test::CompanyBuilder::amountOf(90'000);
    e.inv.PreTaxAmount = e.inv.ApprovedAmount;
    e.inv.BackCharged = twk_test::CompanyBuilder::amountOf(5'000);
    e.inv.BackChargeAccountType = "G/L Account";
    e.inv.BackChargeAccount = "6300";
    ASSERT_TRUE(invoices::storeSubcontractEntry(b.answers, e, readCompanySettings(), std::nullopt)) << b.answers.text();
    b.enterIn(twk_test::CompanyBuilder::kBatch);
  }
  // a posted invoice paid by two hand checks still to post, from two checking accounts: the invoice
  // names the last one, the first payment alone its own
  for (const char* cash : {"1030", "1040"}) ASSERT_EQ(addAccount(cash, su::kCheckingType), "");
  ASSERT_EQ(addAccount("6400"), "");
  {
    b.enterIn(3);
    auto l = twk_test::CompanyBuilder::line(8'000);
    l.ControlAccount = "6400";
    auto e = b.entryOf(1, {l});
    b.store(e);
    ASSERT_TRUE(b.postBatch().posted);
    b.enterIn(twk_test::CompanyBuilder::kBatch);
    const uint32_t posted = twk_test::CompanyBuilder::postedNo("T-3").InvoiceID;
    ASSERT_NE(posted, 0u);
    for (const auto& [cash, check] : {std::pair{"1030", "601"}, std::pair{"1040", "602"}}) {
      APInvPmtRecord p;
      p.InvoiceID = posted;
      p.AmountPaid = twk_test::CompanyBuilder::amountOf(4'000);
      p.HandCheck = 1;
      p.CheckNo = check;
      p.PaidDate = rt::today();
      p.CheckingAccount = cash;
      twk_test::CompanyBuilder::savePending(p);
    }
  }
  // a batch whose invoices are paid from a checking account by default
  ASSERT_EQ(addAccount("1050", su::kCheckingType), "");
  {
    APBatchRecord batch;
    invoices::primeBatch(batch, false);
    batch.BatchID = 4;
    batch.Description = "Paid by hand";
    batch.CheckingAccount = "1050";
    ASSERT_TRUE(invoices::saveBatch(b.answers, batch, true, true)) << b.answers.text();
  }
  const struct {
    const char* account;
    const char* use;
  } cases[] = {
      {"2000", "Account 2000 cannot be deleted: it is the company's payables account (Company Settings)."},
      {"1010", "Account 1010 cannot be deleted: it has a bank record (Setup, Checking Accounts)."},
      {"6000", "Account 6000 cannot be deleted: vendor 1 (Cascade Lumber) names it on its form."},
      {"5100", "Account 5100 cannot be deleted: a line of invoice T-1 of vendor 1 (Cascade Lumber) is distributed to it."},
      {"6200", "Account 6200 cannot be deleted: equipment EX-01 charges its cost category REPAIR to it."},
      {"1020", "Account 1020 cannot be deleted: invoice T-2 of vendor 1 (Cascade Lumber) names it."},
      {"6300", "Account 6300 cannot be deleted: invoice S-1 of vendor 1 (Cascade Lumber) names it."},
      {"1030", "Account 1030 cannot be deleted: payment 601 of invoice T-3 of vendor 1 (Cascade Lumber) names it."},
      {"1050", "Account 1050 cannot be deleted: invoice batch 4 names it."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(deleteAccount(c.account), c.use);
    EXPECT_TRUE(accountOnFile(c.account)) << c.account;
  }
  b.postBatch();
  EXPECT_EQ(deleteAccount("5100"), "Account 5100 cannot be deleted: the ledger holds postings to it.");
  EXPECT_EQ(deleteAccount("1000"), "") << "an account nothing names goes";
  EXPECT_FALSE(accountOnFile("1000"));
}

TEST_F(LedgerSetup, AFiscalYearIsMadeInOneStep) {
  // a company with no current period yet: its fiscal year gives it one
  change<SystemsRecord>("Systems", [](const SystemsRecord&) { return true; }, [](SystemsRecord& s) { s.CurrentFP = 0; });
  ASSERT_EQ(su::currentPeriod(), 0);
  ASSERT_EQ(su::nextPeriodNumber(), 3);
  // what is typed is checked first: each limit itself passes that check
  const struct {
    int firstMonth, year, firstPeriod;
    const char* refusal;
  } typed[] = {
      {0, 2027, 3, "The first month of a fiscal year is a month from 1 to 12."},
      {13, 2027, 3, "The first month of a fiscal year is a month from 1 to 12."},
      {12, 2027, 0, "The twelve periods are numbered from 1 to 999: choose a first period from 1 to 988."},
      {1, 1899, 3, "Please enter the year the fiscal year begins in."},
      {1, 3000, 3, "Please enter the year the fiscal year begins in."},
      {1, 1900, 0, "The twelve periods are numbered from 1 to 999"},
      {1, 2999, 0, "The twelve periods are numbered from 1 to 999"},
      {1, 2027, 989, "The twelve periods are numbered from 1 to 999"},
      {1, 2026, 988, "The dates 1/01/2026 to 1/31/2026 overlap those of period 1"},
  };
  for (const auto& t : typed) {
    const std::string got = su::makeFiscalYear(t.firstMonth, t.year, t.firstPeriod);
    EXPECT_TRUE(refusalBegins(got, t.refusal)) << t.firstMonth << " " << t.year << " " << t.firstPeriod << ": " << got;
  }
  ASSERT_EQ(su::makeFiscalYear(1, 2027, 3), "");
  const int32_t today = rt::today();
  const int current = today >= rt::date(1, 1, 2027) && today <= rt::date(12, 31, 2027) ? 2 + int(rt::month(today)) : 3;
  EXPECT_EQ(su::currentPeriod(), current) << "the period holding today, else the year's first";
  EXPECT_EQ(rt::clip(all<SystemsRecord>("Systems")[0].CurrentFPLabel.str()), rt::clip(periodsOnFile()[size_t(current - 1)].Label.str()));
  const auto periods = periodsOnFile();
  ASSERT_EQ(periods.size(), 14u);
  int32_t expectedStart = rt::date(1, 1, 2027);
  for (int m = 0; m < 12; ++m) {
    const GLFiscalRecord& p = periods[size_t(2 + m)];
    EXPECT_EQ(int(p.FiscalPeriod.raw()), 3 + m);
    EXPECT_EQ(p.StartDate, expectedStart) << m;
    EXPECT_EQ(rt::month(p.StartDate), m + 1);
    EXPECT_EQ(rt::day(p.EndDate + 1), 1) << "a month ends the day before the next begins";
    EXPECT_EQ(p.Label.str(), (m < 9 ? "0" : "") + std::to_string(m + 1) + "/27");
    EXPECT_EQ(p.Status.str(), "O");
    expectedStart = p.EndDate + 1;
  }
  EXPECT_EQ(periodOfDate(rt::date(6, 15, 2027)), 8);
  // a year overlapping it is refused whole: nothing of it is written
  const std::string refused = su::makeFiscalYear(7, 2027, 15);
  EXPECT_NE(refused.find("overlap those of period 9 (07/27"), std::string::npos) << refused;
  EXPECT_EQ(periodsOnFile().size(), 14u);
  // a year that begins in July runs into the next calendar year; the current period stays
  ASSERT_EQ(su::makeFiscalYear(7, 2028, 27), "");
  EXPECT_EQ(su::currentPeriod(), current);
  EXPECT_EQ(periodsOnFile().back().Label.str(), "06/29");
  // a company still without a current period, on the first day of a month of the year it makes
  change<SystemsRecord>("Systems", [](const SystemsRecord&) { return true; }, [](SystemsRecord& s) { s.CurrentFP = 0; });
  rt::setTestClock(rt::date(3, 1, 2030), rt::time(10, 0));
  ASSERT_EQ(su::makeFiscalYear(1, 2030, 100), "");
  EXPECT_EQ(su::currentPeriod(), 102) << "March holds its first day";
}

TEST_F(LedgerSetup, PeriodsNeverOverlapAndAreNumberedInTheOrderOfTheirDates) {
  // on file: 1 is 2026, 2 is 2025 (the books of the tests keep them so)
  const struct {
    int number;
    int32_t start, end;
    const char* refusal;
    const char* status = "O";
  } cases[] = {
      {3, rt::date(12, 1, 2026), rt::date(12, 31, 2026), "The dates 12/01/2026 to 12/31/2026 overlap those of period 1"},
      // a period that ends the day another begins, or begins the day another ends, shares that day
      {3, rt::date(12, 1, 2025), rt::date(1, 1, 2026), "The dates 12/01/2025 to 1/01/2026 overlap those of period 1"},
      {3, rt::date(12, 31, 2026), rt::date(1, 31, 2027), "The dates 12/31/2026 to 1/31/2027 overlap those of period 1"},
      {3, rt::date(2, 1, 2027), rt::date(1, 31, 2027), "Period 3 cannot end before it begins."},
      {3, rt::date(1, 1, 2027), 0, "Please enter the first and the last day of period 3."},
      {3, 0, rt::date(1, 31, 2027), "Please enter the first and the last day of period 3."},
      {3, rt::date(1, 1, 2027), rt::date(1, 31, 2027), "A period is open (O), closed (C) or locked (L).", "X"},
      {0, rt::date(1, 1, 2027), rt::date(1, 31, 2027), "A fiscal period is numbered from 1 to 999."},
      {1, rt::date(1, 1, 2027), rt::date(1, 31, 2027), "There is already a period 1 on file"},
      {3, rt::date(1, 1, 2024), rt::date(1, 31, 2024), "Periods are numbered in the order of their dates: period 3 cannot be dated before period 1"},
      {3, rt::date(1, 1, 2027), rt::date(1, 31, 2027), ""},
      {5, rt::date(3, 1, 2027), rt::date(3, 1, 2027), ""},   // a period of one day
      {999, rt::date(1, 1, 2030), rt::date(1, 31, 2030), ""},   // the last number a period may have
  };
  for (const auto& c : cases) {
    GLFiscalRecord p = period(c.number, c.start, c.end);
    p.Status = c.status;
    const std::string got = addPeriod(p);
    EXPECT_TRUE(refusalBegins(got, c.refusal)) << c.number << ": " << got;
  }
  GLFiscalRecord third;
  ASSERT_TRUE(readPeriod(3, third));
  EXPECT_EQ(third.Label.str(), "01/27") << "the label follows the first day when none is typed";
  GLFiscalRecord fourth = period(4, rt::date(2, 1, 2027), rt::date(2, 28, 2027));
  fourth.Label = "FEB27";
  ASSERT_EQ(addPeriod(fourth), "");
  ASSERT_TRUE(readPeriod(4, fourth));
  EXPECT_EQ(rt::clip(fourth.Label.str()), "FEB27") << "a label typed is kept";
  // a change may not make a period overlap another either
  db::Buffer<GLFiscalRecord> b("GLFiscal");
  ASSERT_TRUE(readPeriodInto(3, b));
  b.StartDate = rt::date(12, 15, 2026);
  const std::string overlapping = su::savePeriod(b, false);
  EXPECT_EQ(overlapping.rfind("The dates 12/15/2026 to 1/31/2027 overlap those of period 1", 0), 0u) << overlapping;
  ASSERT_TRUE(readPeriod(3, third));
  EXPECT_EQ(third.StartDate, rt::date(1, 1, 2027));
}

TEST_F(LedgerSetup, APeriodHoldingPostingsKeepsItsDatesAndIsNotDeletedButCloses) {
  twk_test::CompanyBuilder b;
  ASSERT_TRUE(b.saveVendor(1, [](APVendorRecord& v) { v.VendorName = "Cascade Lumber"; }));
  const uint32_t posted = b.enterAndPost(1, {40'000});
  const APInvRecord inv = twk_test::CompanyBuilder::postedId(posted);
  ASSERT_EQ(inv.FPPosted, 1) << "posted in the open period of this year";
  // next January and February: a check of this year voided in this year, a check of January, and
  // an invoice of this year voided in February (the void posted as an invoice of its own)
  ASSERT_EQ(addPeriod(period(3, rt::date(1, 1, 2027), rt::date(1, 31, 2027))), "");
  ASSERT_EQ(addPeriod(period(4, rt::date(2, 1, 2027), rt::date(2, 28, 2027))), "");
  {
    // the checks are drawn on account 1000, a checking account: the ledger keeps its balance by period
    db::Buffer<GLMasterRecord> cash("GLMaster");
    cash.Account = "1000";
    db::Access<GLMasterRecord> a(cash);
    ASSERT_EQ(a.TryFetch(GLMasterRecord::KeyAccount), db::Level::Benign);
    cash.Type = su::kCheckingType;
    ASSERT_EQ(su::saveAccount(cash, false), "");
  }
  b.paidByHandCheck(posted, 10'000, "501", rt::today());
  ASSERT_TRUE(b.voidChecks(1, "501").posted);
  b.paidByHandCheck(posted, 10'000, "502", rt::date(1, 10, 2027));
  const uint32_t voided = b.enterAndPost(1, {5'000});
  rt::setTestClock(rt::date(2, 10, 2027), rt::time(10, 0));
  ASSERT_TRUE(b.voidInvoice(voided).posted);
  rt::setTestClock(rt::date(6, 15, 2026), rt::time(10, 0));
  // March and April: the ledger's own journal entry in March, no payables posting in either, and
  // the ledger's balance of the checking account carried into April
  ASSERT_EQ(addPeriod(period(5, rt::date(3, 1, 2027), rt::date(3, 31, 2027))), "");
  ASSERT_EQ(addPeriod(period(6, rt::date(4, 1, 2027), rt::date(4, 30, 2027))), "");
  {
    uint32_t lastRow = 0;
    for (const auto& g : all<GLTransRecord>("GLTrans")) lastRow = std::max(lastRow, g.RecordID);
    for (const char* side : {"D", "C"}) {
      GLTransRecord entry;
      entry.RecordID = ++lastRow;
      entry.Account = *side == 'D' ? "6000" : "1000";
      entry.FiscalPeriod = 5;
      entry.FPLabel = "03/27";
      entry.SourceCode = "GJ";
      entry.TransDate = rt::date(3, 31, 2027);
      entry.Description = "Bank charges";
      entry.DebitCredit = side;
      entry.Amount = rt::Decimal(25);
      put("GLTrans", entry);
    }
    GLBalRecord carried;
    carried.Account = "1000";
    carried.FiscalPeriod = 6;
    carried.Balance = rt::Decimal(1000);
    put("GLBal", carried);
  }
  db::Buffer<GLFiscalRecord> p("GLFiscal");
  const struct {
    int period;
    std::string refusal;
  } uses[] = {
      {1, "Period 1 cannot be deleted: invoice " + inv.InvoiceNo.str() + " of vendor 1 (Cascade Lumber) was posted in it."},
      {3, "Period 3 cannot be deleted: payment 502 was posted in it."},
      {4, "Period 4 cannot be deleted: invoice T-2-VOID of vendor 1 (Cascade Lumber) was posted in it."},
      {5, "Period 5 cannot be deleted: the ledger holds postings in it."},
      {6, "Period 6 cannot be deleted: the ledger holds balances of it."},
  };
  for (const auto& u : uses) {
    ASSERT_TRUE(readPeriodInto(u.period, p));
    EXPECT_EQ(su::removePeriod(p), u.refusal);
  }
  ASSERT_TRUE(readPeriodInto(1, p));
  p.EndDate = p.EndDate - 1;
  const std::string moved = su::savePeriod(p, false);
  EXPECT_EQ(moved.rfind("The dates of period 1 cannot change: invoice", 0), 0u) << moved;
  ASSERT_TRUE(readPeriodInto(1, p));
  EXPECT_EQ(su::setPeriodOpen(p, false), "");
  GLFiscalRecord now;
  ASSERT_TRUE(readPeriod(1, now));
  EXPECT_EQ(now.Status.str(), "C");
  ASSERT_TRUE(readPeriodInto(2, p));
  EXPECT_EQ(su::removePeriod(p), "") << "last year's period holds nothing";
  EXPECT_EQ(periodsOnFile().size(), 5u);
  // what is not a date of the period holding postings is still changed: its label, its status
  const struct {
    const char* label;
    const char* status;
  } changes[] = {{"JUN26", "C"}, {"2026", "o"}};
  for (const auto& c : changes) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(readPeriodInto(1, p));
    p.Label = c.label;
    p.Status = c.status;
    EXPECT_EQ(su::savePeriod(p, false), "");
    ASSERT_TRUE(readPeriod(1, now));
    EXPECT_EQ(rt::clip(now.Label.str()), c.label);
    EXPECT_EQ(now.Status.str(), rt::upper(c.status));
    EXPECT_EQ(now.EndDate, rt::date(12, 31, 2026));
  }
}

TEST_F(LedgerSetup, AnAccountChangedByAnotherStationMeanwhileIsNotOverwritten) {
  db::Buffer<GLMasterRecord> mine("GLMaster"), theirs("GLMaster");
  for (auto* b : {&mine, &theirs}) {
    b->Account = "6000";
    db::Access<GLMasterRecord> a(*b);
    ASSERT_EQ(a.TryFetch(GLMasterRecord::KeyAccount), db::Level::Benign);
  }
  theirs.Description = "Rent";
  ASSERT_EQ(su::saveAccount(theirs, false), "");
  mine.Description = "Office Rent";
  EXPECT_EQ(su::saveAccount(mine, false),
            "The account 6000 was changed or deleted by another station meanwhile.  Close the form and open it again.");
  EXPECT_EQ(mine.Description.str(), "Office Rent") << "the form keeps what was typed";
  EXPECT_EQ(accountName("6000"), "Rent");
}

TEST_F(LedgerSetup, AnAccountNamedMustBeInTheChart) {
  EXPECT_EQ(su::accountOnFileProblem("9999", "cost category FUEL"),
            "Account 9999 of cost category FUEL is not in the chart of accounts (Setup, Chart of Accounts).");
  EXPECT_EQ(su::accountOnFileProblem("5100", "cost category FUEL"), "");
}

}  // namespace
