// The company settings check printing stores: the laser print height, written only when it changed,
// and a new current fiscal period, written only for a user who may post.
#include "fixture.h"
#include "twkap/checks/check_setup.h"

namespace checks_test {
namespace {

using CheckSettings = CheckCompany;

SystemsRecord company() { return all<SystemsRecord>("Systems").front(); }

TEST_F(CheckSettings, ThePrintHeightIsStoredWhenItChanges) {
  for (uint8_t code : {uint8_t(3), uint8_t(3), uint8_t(0)}) {
    SCOPED_TRACE(int(code));
    ASSERT_EQ(storeLaserPrintHeight(code, company().LaserPrintHeight), "");
    EXPECT_EQ(company().LaserPrintHeight, code);
  }
}

// The height is written over the one the window read: a height left as read stays as another
// station stored it meanwhile, and one chosen here over another station's change is refused.
TEST_F(CheckSettings, ThePrintHeightOfAnotherStationIsNeverWrittenOver) {
  const struct {
    uint8_t onFile, read, chosen;
    bool refused;
    uint8_t after;
  } cases[] = {{0, 0, 3, false, 3}, {4, 0, 0, false, 4}, {4, 0, 3, true, 4}, {4, 0, 4, false, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.onFile) + " read " + std::to_string(c.read) + " chosen " + std::to_string(c.chosen));
    update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [&](SystemsRecord& s) { s.LaserPrintHeight = c.onFile; });
    const std::string said = storeLaserPrintHeight(c.chosen, c.read);
    EXPECT_EQ(said.find("The laser print height was not saved") != std::string::npos, c.refused) << said;
    EXPECT_EQ(company().LaserPrintHeight, c.after);
  }
}

TEST_F(CheckSettings, OnlyAUserWhoMayPostMovesTheCurrentPeriod) {
  const struct {
    const char* user;
    uint16_t period;
    bool kept;
  } cases[] = {{"NOP", 2, false}, {"ANN", 2, true}, {"BOB", 1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user);
    const SystemsRecord before = company();
    twkap::UserID = c.user;
    const std::string problem = setCurrentFiscalPeriod(c.period, std::to_string(2027 - c.period));
    const SystemsRecord after = company();
    if (!c.kept) {
      EXPECT_NE(problem.find("not allowed to post"), std::string::npos) << problem;
      EXPECT_EQ(after.CurrentFP.value(), before.CurrentFP.value());
      EXPECT_EQ(after.CurrentFPLabel.str(), before.CurrentFPLabel.str());
      continue;
    }
    EXPECT_EQ(problem, "");
    EXPECT_EQ(after.CurrentFP.value(), rt::Decimal(c.period));
    EXPECT_EQ(after.CurrentFPLabel.str(), std::to_string(2027 - c.period));
  }
}

}  // namespace
}  // namespace checks_test

namespace checks_test {
namespace {

// Company Settings names the check format of each account that prints one of its own: an account on
// Magnetic is not "none chosen" because the company has no format of its own.
TEST_F(CheckSettings, TheFormatsInUseAreNamedForTheCompanyAndEachAccount) {
  update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& s) { s.CheckFormat = ""; });
  update<GLBankRecord>("GLBank", [](GLBankRecord& b) { return b.Account.str() == "1000"; }, [](GLBankRecord& b) { b.CheckFormat = "Magnetic"; });
  EXPECT_EQ(checkFormatsInWords(),
            "Check format: none chosen for the company; account 1000 prints Magnetic - blank stock, whole face with MICR line.");
  update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& s) { s.CheckFormat = "9020"; });
  update<GLBankRecord>("GLBank", [](GLBankRecord& b) { return b.Account.str() == "1000"; }, [](GLBankRecord& b) { b.CheckFormat = "Default"; });
  EXPECT_EQ(checkFormatsInWords().rfind("Check format: 9020", 0), 0u) << checkFormatsInWords();
  EXPECT_EQ(checkFormatsInWords().find("account 1000"), std::string::npos) << "an account on the company's format is not listed";
  EXPECT_EQ(checkFormatsInWords(), "Check format: 9020 - preprinted check for the company.");
}

}  // namespace
}  // namespace checks_test
