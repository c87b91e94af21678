// A company of one's own, from nothing: made by the host as a first start makes it (no demo), its
// chart of accounts, a fiscal year, a job with two cost codes and a checking account made through
// the set-up rules the Setup menu's windows save through; then a vendor, an invoice entered and
// posted by the module's own routines, and the books agreeing in SQL.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "company.h"
#include "company_builder.h"
#include "records.h"
#include "rt/datetime.h"
#include "sql_check.h"
#include "twkap/check_layouts/user_form_file.h"
#include "twkap/checks/check_setup.h"
#include "twkap/invoices/line_rules.h"
#include "twkap/setup/job_setup.h"
#include "twkap/setup/ledger_setup.h"
#include "twkap/shared/checking_accounts.h"
#include "twkap/shared/job_ids.h"
#include "twkap/shared/on_file.h"

namespace {

using namespace twkap;
namespace su = twkap::setup;

class Newcomer : public ::testing::Test, public twk_test::Records {
 protected:
  void SetUp() override {
    folder_ = (std::filesystem::temp_directory_path() / ("twk-newcomer-" + std::to_string(::getpid()))).string();
    std::filesystem::remove_all(folder_);
    const char* server = std::getenv("TWK_TEST_SERVER");
    if (!server || !*server) {
      host::Company::create(folder_, {"ADM", "newcomer-pass-1", "Ann", "Admin"});
      company_ = std::make_unique<host::Company>(folder_);
    } else {   // the company's tables on the test server, as an empty folder opens them there
      company_ = std::make_unique<host::Company>(folder_);
      company_->addUser("ADM", "newcomer-pass-1", "Ann", "Admin");
    }
    db::Database::setCurrent(&company_->database());
    std::filesystem::create_directories(folder_ + "/settings");
    company_->setGlobals("ADM", folder_ + "/settings");
    previous_ = rt::setPresenter([this](const rt::Message& m) {
      shown.push_back(m.title + ": " + m.text);
      return m.defaultButton;
    });
    auto admin = [this](const std::string& u) { return company_->isAdministrator(u); };
    su::setSetupRight(admin);
    check_layouts::setCheckSetupRight(admin);
  }
  void TearDown() override {
    su::setSetupRight(nullptr);
    check_layouts::setCheckSetupRight(nullptr);
    rt::setPresenter(previous_);
    db::Database::setCurrent(nullptr);
    company_.reset();
    std::filesystem::remove_all(folder_);
  }

  static std::string account(const char* id, const char* description, const char* type = "", int nextCheck = 0) {
    db::Buffer<GLMasterRecord> b("GLMaster");
    b.Account = id;
    b.Description = description;
    b.Type = type;
    b.NextCheckNumber = rt::Decimal(nextCheck);
    return su::saveAccount(b, true);
  }
  static std::string code(const std::string& c, const char* description) {
    db::Buffer<JCCodeRecord> b("JCCode");
    b.CostCode = c;
    b.Description = description;
    return su::saveCostCode(b, true);
  }
  static std::string budgetLine(const std::string& job, const std::string& c, long long dollars) {
    db::Buffer<JCCostRecord> b("JCCost");
    b.JobID = job;
    b.EntryMask = c;   // as the budget line's form takes it: the code whole
    b.Description = costCodeName(c);
    b.OriginalBudget = rt::Decimal(dollars);
    return su::saveBudgetLine(b, true);
  }

  // The books agree, read in SQL on the company's tables.
  void booksAgree(const std::string& after) {
    SCOPED_TRACE("after " + after);
    cycle_test::Sql q(company_->databasePath());
    for (const auto& r : q.rows("SELECT \"JournalNo\", SUM(CASE WHEN \"DebitCredit\"='D' THEN \"Amount\" ELSE -\"Amount\" END) "
                                "FROM \"GLTrans\" GROUP BY \"JournalNo\" HAVING SUM(CASE WHEN \"DebitCredit\"='D' THEN \"Amount\" ELSE -\"Amount\" END) <> 0"))
      ADD_FAILURE() << "journal " << r[0] << " is out of balance by " << r[1];
    const long long control = q.number("SELECT SUM(CASE WHEN \"DebitCredit\"='C' THEN \"Amount\" ELSE -\"Amount\" END) FROM \"GLTrans\" "
                                       "WHERE \"Account\" = '2000'");
    const long long balances = q.number("SELECT SUM(\"CurrentBalance\") FROM \"APVendor\"");
    const long long owed = q.number("SELECT SUM(\"ApprovedAmount\" - \"Payments\" - \"RetentionBillingsApplied\" - \"DiscountTaken\") "
                                    "FROM \"APInv\" WHERE \"Voided\" = 0");
    EXPECT_EQ(control, balances) << "the payables account against the vendors' balances";
    EXPECT_EQ(balances, owed) << "the vendors' balances against their invoices";
    const long long costs = q.number("SELECT SUM(CASE WHEN \"DebitCredit\"='D' THEN \"Amount\" ELSE -\"Amount\" END) FROM \"GLTrans\" "
                                     "WHERE \"Account\" = '5000'");
    EXPECT_EQ(costs, owed) << "the job's costs";
    EXPECT_EQ(q.number("SELECT COUNT(*) FROM \"GLTrans\" WHERE \"Account\" NOT IN (SELECT \"Account\" FROM \"GLMaster\")"), 0)
        << "every posting is to an account of the chart";
  }

  std::unique_ptr<host::Company> company_;
  std::string folder_;
  std::vector<std::string> shown;
  rt::Presenter previous_;
};

TEST_F(Newcomer, ACompanyMadeFromNothingPostsItsFirstInvoice) {
  EXPECT_TRUE(all<GLMasterRecord>("GLMaster").empty()) << "a new company has no accounts";
  EXPECT_TRUE(periodsOnFile().empty());
  loadJobCostLengths();   // a company without job-cost settings: ids of ten characters

  // the chart of accounts, with the checking account checks are drawn on
  for (const auto& [id, description] : {std::pair{"2000", "Accounts Payable"}, {"2100", "Retention Payable"},
                                        {"4900", "Discounts Taken"}, {"5000", "Job Costs"}, {"6100", "Office Supplies"}})
    ASSERT_EQ(account(id, description), "") << id;
  ASSERT_EQ(account("1010", "Operating Checking", su::kCheckingType, 1001), "");
  const auto cash = cashAccounts();
  EXPECT_EQ(cash, std::vector<std::string>{"1010"});
  EXPECT_EQ(nextFreeCheckNumber("1010"), 1001);
  checks::CheckSetup setup;
  setup.account = "1010";
  setup.format = "Default";
  checks::BankDetails bank;
  bank.lines[0] = "Columbia Valley Bank";
  bank.routing = "123000220";
  bank.account = "4471902216";
  ASSERT_EQ(checks::saveCheckSetup(setup, &bank), "");

  // this year's periods, in one step
  const int year = int(rt::year(rt::today()));
  ASSERT_EQ(su::makeFiscalYear(1, year, su::nextPeriodNumber()), "");
  EXPECT_EQ(periodsOnFile().size(), 12u);
  EXPECT_NE(periodOfDate(rt::today()), 0);

  // one job with two cost codes
  const std::string digits(CostCodeLen - 4, '0');
  const std::string labor = digits + "1000L", concrete = digits + "3000M";
  ASSERT_EQ(code(labor, "General Conditions - Labor"), "");
  ASSERT_EQ(code(concrete, "Concrete - Materials"), "");
  db::Buffer<JCHeaderRecord> job("JCHeader");
  job.JobID = "J1001";
  job.JobName = "Riverton Public Library Renovation";
  job.Active = 1;
  ASSERT_EQ(su::saveJob(job, true), "");
  ASSERT_EQ(budgetLine("J1001", labor, 86'000), "");
  ASSERT_EQ(budgetLine("J1001", concrete, 118'000), "");

  // The company's settings name the accounts it posts to. The host's company settings window
  // writes them; until the payables accounts are on it they are written here, on the record the
  // new company was made with.
  change<SystemsRecord>("Systems", [](const SystemsRecord&) { return true; }, [](SystemsRecord& s) {
    s.APAccount = "2000";
    s.RetentionPayableAccount = "2100";
    s.DiscountsTakenAccount = "4900";
    s.DefaultJobAccount = "5000";
    s.DefaultCheckingAccount = "1010";
  });
  db::Buffer<GLMasterRecord> used("GLMaster");
  used.Account = "2000";
  {
    db::Access<GLMasterRecord> a(used);
    ASSERT_EQ(a.TryFetch(GLMasterRecord::KeyAccount), db::Level::Benign);
  }
  EXPECT_EQ(su::removeAccount(used), "Account 2000 cannot be deleted: it is the company's payables account (Company Settings).");

  // a vendor, and its invoice for concrete on the job, entered and posted by the module's routines
  twk_test::CompanyBuilder b;
  ASSERT_TRUE(b.saveVendor(1, [](APVendorRecord& v) {
    v.VendorName = "Granite Ready-Mix Concrete";
    v.DefaultAccount = "5000";
  })) << b.answers.text();
  APDetBRecord line = twk_test::CompanyBuilder::line(1'250'000, "J1001");
  line.ControlAccount = "5000";
  line.CostCode = concrete;
  twkap::invoices::TradeEntry e = b.entryOf(1, {line});
  const uint32_t posted = b.postNumbered(e, "", "GR-4471");
  ASSERT_NE(posted, 0u) << b.answers.text();
  const APInvRecord inv = twk_test::CompanyBuilder::postedId(posted);
  EXPECT_EQ(inv.FPPosted, periodOfDate(inv.InvoiceDate)) << "posted in this year's period of its date";
  booksAgree("posting the first invoice");
  EXPECT_EQ(cents(all<APVendorRecord>("APVendor").at(0).CurrentBalance), 1'250'000);

  // what the invoice names stays while it is on file
  EXPECT_EQ(su::removeBudgetLine(*[&] {
              static db::Buffer<JCCostRecord> l("JCCost");
              l.clear();
              l.RecordID = invoices::jobCostRecordId("J1001", concrete, CostCodeLen);
              db::Access<JCCostRecord> a(l);
              a.TryFetch(JCCostRecord::KeyRecordID);
              return &l;
            }()).rfind("Budget line " + concrete + " of job J1001 cannot be deleted:", 0),
            0u);
  db::Buffer<GLFiscalRecord> period("GLFiscal");
  period.FiscalPeriod = rt::Decimal(int(inv.FPPosted));
  {
    db::Access<GLFiscalRecord> a(period);
    ASSERT_EQ(a.TryFetch(GLFiscalRecord::KeyFiscalPeriodUp), db::Level::Benign);
  }
  EXPECT_EQ(su::removePeriod(period).rfind("Period " + std::to_string(inv.FPPosted) + " cannot be deleted: invoice GR-4471", 0), 0u);
}

}  // namespace
