// Check numbers of invoices paid by hand check.
#include "fixture.h"
#include "twkap/invoices/instant_check.h"

using namespace invoices_test;
using namespace twkap::invoices;

namespace {

using InstantCheck = Company;

TEST_F(InstantCheck, TheNextNumberIsTakenOnceAndTheAccountMovesOn) {
  GLMasterRecord g;
  g.Account = "1010";
  g.NextCheckNumber = 5001;
  put("GLMaster", g);
  Script s;
  EXPECT_EQ(nextCheckNumber("1010"), "5001");
  EXPECT_EQ(takeNextCheckNumber(s, "1010"), "5001");
  EXPECT_EQ(takeNextCheckNumber(s, "1010"), "5002") << "a number is never handed out twice";
  EXPECT_EQ(nextCheckNumber("1010"), "5003");
  EXPECT_FALSE(takeNextCheckNumber(s, "9999")) << "an account not in the ledger gives nothing";
  EXPECT_FALSE(nextCheckNumber(""));
}

TEST_F(InstantCheck, APostedNumberIsFoundOnlyOnItsOwnAccount) {
  APInvPmtRecord p;
  p.RecordID = 1;
  p.CheckNo = "700";
  p.CheckingAccount = "1010";
  p.Posted = 1;
  put("APInvPmt", p);
  p.RecordID = 2;
  p.CheckNo = "701";
  p.Posted = 0;
  put("APInvPmt", p);
  EXPECT_TRUE(checkNumberPosted("700", "1010"));
  EXPECT_FALSE(checkNumberPosted("700", "1020")) << "another account's check 700 is another check";
  EXPECT_FALSE(checkNumberPosted("701", "1010")) << "not posted yet";
}

// The right comes from the user's own record; a user without one has none.
TEST_F(InstantCheck, TheUsersRecordGivesTheRightToPrint) {
  EXPECT_FALSE(userMayPrintInstantChecks("ADM")) << "the fixture's user has no instant-check right";
  UserFileRecord u;
  u.UserID = "CLERK";
  u.InstantChecks = 1;
  put("UserFile", u);
  EXPECT_TRUE(userMayPrintInstantChecks("CLERK"));
  EXPECT_TRUE(userMayPrintInstantChecks("CLERK   ")) << "the id as a padded field holds it";
  EXPECT_FALSE(userMayPrintInstantChecks("NOBODY"));
}

TEST_F(InstantCheck, WhenACheckMayBePrinted) {
  APInvBRecord inv = invoice(1, 1);
  inv.PrePaid = 1;
  inv.ApprovedAmount = 100;
  std::string title;
  EXPECT_EQ(instantCheckRefusal(inv, true, false, false, title), "This user is not allowed to print instant checks.");
  EXPECT_EQ(instantCheckRefusal(inv, true, false, true, title), "");
  EXPECT_NE(instantCheckRefusal(inv, false, false, true, title), "");
  EXPECT_EQ(title, "No Line Items Entered");
  EXPECT_EQ(instantCheckRefusal(inv, false, true, true, title), "") << "a reconciling invoice gets its lines from the order";
  inv.ApprovedAmount = 0;
  EXPECT_NE(instantCheckRefusal(inv, true, false, true, title), "");
  EXPECT_EQ(title, "No Amount Entered");
  EXPECT_EQ(timesInWords(1), "once");
  EXPECT_EQ(timesInWords(2), "twice");
  EXPECT_EQ(timesInWords(3), "3 times");
}

}  // namespace
