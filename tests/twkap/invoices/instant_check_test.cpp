// Check numbers of invoices paid by hand check.
#include "company_builder.h"
#include "company_setup.h"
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
  // hand check 700 from account 1010 posted from payment selection; 701 selected, not posted yet
  twk_test::writeBooks();
  change<UserFileRecord>("UserFile", [](const UserFileRecord& u) { return u.UserID.str() == "ADM"; },
                         [](UserFileRecord& u) { u.ChangeVendors = 1; });
  twk_test::CompanyBuilder built;
  ASSERT_TRUE(built.saveVendor(1, [](APVendorRecord&) {}));
  const uint32_t paid = built.enterAndPost(1, {10000}), selected = built.enterAndPost(1, {5000});
  built.selectByHandCheck(paid, "700", rt::today(), "1010");
  built.postHandPayments();
  built.selectByHandCheck(selected, "701", rt::today(), "1010");
  twk_test::CompanyBuilder::booksAgree("the hand checks");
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
  // a check is printed for a hand check alone: an open invoice, or one paid by card, gets none
  for (const uint8_t payType : {uint8_t(0), uint8_t(2)}) {
    APInvBRecord other = inv;
    other.PrePaid = payType;
    EXPECT_NE(instantCheckRefusal(other, true, false, true, title), "") << "pay type " << int(payType);
  }
  // the invoice's amount is what is approved and what is not: half of each is an amount
  inv.ApprovedAmount = 50;
  inv.NotApproved = 50;
  EXPECT_EQ(instantCheckRefusal(inv, true, false, true, title), "");
  inv.NotApproved = 0;
  inv.ApprovedAmount = 0;
  EXPECT_NE(instantCheckRefusal(inv, true, false, true, title), "");
  EXPECT_EQ(title, "No Amount Entered");
  EXPECT_EQ(timesInWords(1), "once");
  EXPECT_EQ(timesInWords(2), "twice");
  EXPECT_EQ(timesInWords(3), "3 times");
}

}  // namespace
