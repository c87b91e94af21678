// A company with posted invoices selected for payment, ready for a check run: the payment
// company (its invoices entered and posted through the company builder where entry can make
// them), a checking account 1000 with its bank record and next check number 1001.
#pragma once

#include <map>
#include <set>
#include <string>

#include <unistd.h>

#include "../payments/fixture.h"
#include "company_builder.h"
#include "twkap/checks/check_build.h"
#include "twkap/checks/check_run.h"
#include "twkap/setup/ledger_checks.h"
#include "twkap/setup/setup_rules.h"
#include "twkap/shared/invoice_amounts.h"

namespace checks_test {

using namespace payments_test;
using namespace twkap::checks;

class CheckCompany : public PayCompany {
 protected:
  void SetUp() override {
    PayCompany::SetUp();
    update<GLMasterRecord>("GLMaster", [](GLMasterRecord& g) { return g.Account.str() == "1000"; }, [](GLMasterRecord& g) {
      g.NextCheckNumber = rt::Decimal(1001);
      g.NextVoucherNumber = rt::Decimal(5001);
    });
    update<GLBankRecord>("GLBank", [](GLBankRecord& b) { return b.Account.str() == "1000"; }, [](GLBankRecord& b) {
      b.BankLine1 = "";
      b.BankLine2 = "First Quarry Bank";
      b.BankLine3 = "";
      b.BankLine4 = "Quarry, ON  K0K 1A0";
      b.BankAccount = "55501234";
      b.CheckFormat = "";
    });
    CheckRun() = CheckRunState{};
    for (uint32_t v : {2u, 3u}) bankAccount(v);   // vendors 2 and 3 are paid by EFT
  }

 public:
  // The check `checkNo` of a ledger check group on account 1000, saved as Setup saves it; answers
  // what the save says ("" when saved).
  static std::string ledgerGroupCheck(const char* checkNo, int32_t date) {
    twkap::setup::setSetupRight([](const std::string&) { return true; });
    db::Buffer<GLTransGroupRecord> group("GLTransGroup");
    group.CheckingAccount = "1000";
    group.CheckNo = checkNo;
    group.CheckDate = date;
    group.PayeeName = "Astoria Water District";
    const std::string said = twkap::setup::saveLedgerGroup(group, true);
    twkap::setup::setSetupRight(nullptr);
    return said;
  }
  template <class R>
  void update(const char* file, const std::function<bool(R&)>& which, const std::function<void(R&)>& change) {
    db::Buffer<R> b(file);
    db::Access<R> a(b);
    a.Open();
    a.SetFile();
    std::vector<std::pair<R, int64_t>> rows;
    while (a.TryNext() == db::Level::Benign) {
      R r = b.rec();
      if (which(r)) {
        change(b);
        ASSERT_EQ(a.Update(), db::Level::Benign) << file;
      }
    }
  }
  // A posted invoice selected for payment by `kind`; answers its id.
  uint32_t selected(const Wanted& s, const std::vector<Line>& lines, uint8_t kind = pay::CheckRun) {
    const uint32_t id = posted(s, lines);
    pay::PayValues values;
    values.kind = kind;
    script.answers = {1};
    pay::Selected r = pay::selectInvoice(script, id, values);
    EXPECT_TRUE(r.done) << r.problem;
    return id;
  }
  // A run state ready to print everything the grouping proposes.
  CheckRunState& prepared(const GroupOptions& o = {}) {
    CheckRunState& run = CheckRun();
    run = CheckRunState{};
    Grouping g = groupPaymentsIntoChecks(o);
    EXPECT_TRUE(g.problems.empty());
    run.PayQueue = g.available;
    run.CheckingAccount = "1000";
    run.CheckDate = kToday;
    run.FirstCheck = 1001;
    run.CheckOrder = "N";
    run.SeparateChecksBySub = o.bySub;
    run.SeparateChecksByJob = o.byJob;
    run.PrintPass = "All";
    return run;
  }
  static int64_t nextCheckNumber() {
    for (const auto& g : all<GLMasterRecord>("GLMaster"))
      if (g.Account.str() == "1000") return int64_t(g.NextCheckNumber.raw() / 1);
    return 0;
  }
  // Opening balances that agree with the open invoices, so that the ledger invariants hold before a
  // run and must hold after it. The posting made those of the invoices it posted; a test that empties
  // the posted files between its cases starts each vendor's balance again from what is left. An
  // invoice a test wrote straight into the posted files (the printing tests' company, whose ledger
  // must show that a failed print posted nothing) has no ledger rows: the payables account takes
  // what those owe here, against account 6000.
  // A posted run of two transfers, 250.00 to vendor 2 and 130.00 to vendor 3.
  void postTransfers(twkap::checks::RunCompletion& run) {
    selected({.vendor = 2}, {{25000}}, pay::Eft);
    selected({.vendor = 3}, {{13000}}, pay::Eft);
    openingBalances();
    std::string why;
    run = checkRun(&why);
    ASSERT_TRUE(run.posted) << run.problem << why;
  }
  void openingBalances() {
    std::map<uint32_t, long long> open;
    long long total = 0;
    bool byHand = false;
    for (const auto& i : all<APInvRecord>("APInv")) {
      open[i.VendorID] += payablesOpenCents(i);
      if (byEntry_.count(i.InvoiceID)) continue;
      byHand = true;
      total += payablesOpenCents(i);
    }
    update<APVendorRecord>("APVendor", [](APVendorRecord&) { return true; },
                           [&](APVendorRecord& v) { v.CurrentBalance = centsAmount(open[v.VendorID]); });
    if (byHand) {
      uint32_t lastRow = 0;
      for (const auto& g : all<GLTransRecord>("GLTrans")) lastRow = std::max(lastRow, g.RecordID);
      GLTransRecord credit;
      credit.RecordID = lastRow + 1;
      credit.JournalNo = 1;
      credit.Account = "2000";
      credit.Amount = centsAmount(total);
      credit.DebitCredit = "C";
      put("GLTrans", credit);
      GLTransRecord debit = credit;
      debit.RecordID = lastRow + 2;
      debit.Account = "6000";
      debit.DebitCredit = "D";
      put("GLTrans", debit);
    }
    for (const auto& p : ledgerProblems()) ADD_FAILURE() << "before the run: " << p;
  }
  // In a forked process: its own connection to the company file made current, prompts answered by
  // their default button; the process ends with status 10 when the file does not open.
  static void connectChild(db::Database& own, const std::string& file) {
    if (own.Open(file) != db::Level::Benign) ::_exit(10);
    db::Database::setCurrent(&own);
    rt::setPresenter([](const rt::Message& m) { return m.defaultButton; });
  }
  static std::vector<APInvPmtRecord> payments() { return all<APInvPmtRecord>("APInvPmt"); }
  // The numbers of the stored payments, each of which must be posted.
  static std::set<std::string> postedCheckNumbers() {
    std::set<std::string> numbers;
    for (const auto& p : payments()) {
      EXPECT_EQ(p.Posted, 1) << p.CheckNo.str();
      numbers.insert(p.CheckNo.str());
    }
    return numbers;
  }
};

inline long long money(const rt::Decimal& d) { return (long long)d.scaledTo(2); }

}  // namespace checks_test
