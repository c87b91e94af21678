// Who may have real checks built: the print records carry the bank's routing and account numbers
// and the MICR line, so the builder itself refuses a user without the right, whichever window asks;
// a preview is built for anybody, without the bank's numbers.
#include "fixture.h"

namespace checks_test {
namespace {

class PrintRight : public CheckCompany {
 protected:
  void SetUp() override {
    CheckCompany::SetUp();
    update<GLBankRecord>("GLBank", [](GLBankRecord& b) { return b.Account.str() == "1000"; },
                         [](GLBankRecord& b) { b.ABARouting = "123456780"; });
    selected({.vendor = 1}, {{40000}});
    selected({.vendor = 2}, {{25050}});
  }
};

TEST_F(PrintRight, RealChecksAreBuiltOnlyForAUserWithTheRight) {
  struct Case {
    const char* user;
    bool preview;
    bool built;
    const char* refusal;
  } cases[] = {
      {"ANN", false, true, ""},
      {"NOP", false, false, "Access Denied: this user is not allowed to print Accounts Payable checks."},
      {"", false, false, "Access Denied: this user is not allowed to print Accounts Payable checks."},
      {"NOP", true, true, ""},
      {"ANN", true, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.user) + (c.preview ? " preview" : " checks"));
    UserID = c.user;
    CheckRunState& run = prepared();
    run.Preview = c.preview;
    const BuildResult b = CREATEAPCPRINT(run, BuildMode::CheckRun);
    EXPECT_EQ(b.ok, c.built);
    EXPECT_EQ(b.problem, c.refusal);
    if (!c.built) {
      EXPECT_TRUE(run.PrintRecords.empty());
      continue;
    }
    ASSERT_EQ(run.PrintRecords.size(), 2u);
    for (const auto& r : run.PrintRecords) {
      // A preview keeps the bank's name but none of its numbers, and has no MICR line.
      EXPECT_EQ(r.BankLine1.str(), "First Quarry Bank");
      EXPECT_EQ(r.MICRLine.str().empty(), c.preview) << r.MICRLine.str();
      EXPECT_EQ(r.ABARouting.str().empty(), c.preview);
      EXPECT_EQ(r.BankAccount.str().empty(), c.preview);
      if (!c.preview) {
        EXPECT_EQ(r.MICRLine.str(), micrLine(r.LongCheckNumber.str(), "123456780", "55501234"));
      }
    }
  }
}

TEST_F(PrintRight, TheAlignmentSampleNeedsNoRightAndAnInstantCheckItsOwn) {
  UserID = "NOP";
  CheckRunState run;
  run.CheckingAccount = "1000";
  run.CheckDate = kToday;
  EXPECT_TRUE(CREATEAPCPRINT(run, BuildMode::Alignment).ok);
  EXPECT_EQ(run.PrintRecords.size(), 1u);
  UserID = "ANN";  // may post, but not print instant checks
  const BuildResult instant = CREATEAPCPRINT(run, BuildMode::Instant, 1);
  EXPECT_FALSE(instant.ok);
  EXPECT_EQ(instant.problem, "Access Denied: this user is not allowed to print instant checks.");
  EXPECT_TRUE(run.PrintRecords.empty());
}

}  // namespace
}  // namespace checks_test
