// The rules every check layout shares: face and stub of a record, laser arrangements and spacing,
// the 9209 pay-to line and the continuation sheet's heading and address block.
#include <gtest/gtest.h>

#include "twkap/check_layouts/layout_rules.h"

namespace {

using namespace twkap;
using namespace twkap::check_layouts;

// The amount comes in cents and is scaled by two places, so 500 becomes 5.00. Fields not set here
// keep their defaults.
APCPrintRecord record(long long cents, const char* type = "T") {
  APCPrintRecord r;
  r.TotalNetAmount = rt::Decimal::fromScaled(cents, 2);
  r.Type = type;
  return r;
}

TEST(LayoutRules, FaceAndStubOfARecord) {
  struct Case { long long cents; const char* pass; Face face; };
  // On the "All" and "Checks" passes the amount decides: 1.00 is a check, while 0.00 and -0.01 are
  // void. On the "Vouchers" pass the amount has no say, so 0.00 and 5.00 both give a voucher.
  for (Case c : {Case{100, "All", Face::Check}, {100, "Checks", Face::Check}, {0, "All", Face::Void}, {-1, "Checks", Face::Void},
                 {0, "Vouchers", Face::Voucher}, {500, "Vouchers", Face::Voucher}})
    EXPECT_EQ(faceOf(record(c.cents), c.pass), c.face) << c.cents << " " << c.pass;
  EXPECT_TRUE(subcontractStub(record(1, "S")));
  EXPECT_FALSE(subcontractStub(record(1, "R")));
  EXPECT_FALSE(subcontractStub(record(1, "A")));  // an alignment sample prints the trade stub
}

TEST(LayoutRules, LaserArrangementsGroupsAndSpacing) {
  // The code is padded with blanks here, as a fixed-width field holds it, and must still match.
  EXPECT_EQ(laserArrangement("9039      "), Arrangement::StubFaceStub);
  EXPECT_EQ(laserArrangement("9039L"), Arrangement::StubFaceStub);
  EXPECT_EQ(laserArrangement("Magnetic-C"), Arrangement::StubFaceStub);
  EXPECT_EQ(laserArrangement("9085"), Arrangement::FaceStubStub);
  EXPECT_EQ(laserArrangement("9209"), Arrangement::FaceStubStub);
  EXPECT_EQ(laserArrangement("Magnetic"), Arrangement::FaceStubStub);
  EXPECT_EQ(laserArrangement("Magnetic-B"), Arrangement::StubStubFace);
  EXPECT_EQ(laserArrangement("9099"), Arrangement::StubStubFace);
  // The two lookups keep apart: a "(b)" code has no arrangement here, and plain "9099" has none in
  // blankLaserArrangement.
  EXPECT_FALSE(laserArrangement("9039(b)"));
  EXPECT_EQ(blankLaserArrangement("9039(b)"), Arrangement::StubFaceStub);
  EXPECT_EQ(blankLaserArrangement("9085(b)"), Arrangement::FaceStubStub);
  EXPECT_EQ(blankLaserArrangement("9099(b)"), Arrangement::StubStubFace);
  EXPECT_FALSE(blankLaserArrangement("9099"));
  // Each magnetic code answers with the numbered stock of the same arrangement: Magnetic-C is
  // stub, face, stub like 9039. A code that is not magnetic gives 0.
  EXPECT_EQ(magneticGroup("Magnetic-C"), 9039);
  EXPECT_EQ(magneticGroup("Magnetic"), 9085);
  EXPECT_EQ(magneticGroup("Magnetic-B"), 9099);
  EXPECT_EQ(magneticGroup("9085"), 0);
  // stored 0 Normal, 1 Higher, 2 Lower, 3 Highest, 4 Lowest
  const int lines[] = {2, 1, 3, 0, 4};
  // The stored value is the index and does not run in order of height: from Highest to Lowest the
  // values 3, 1, 0, 2, 4 give 0, 1, 2, 3 and 4 lines.
  for (int h = 0; h < 5; ++h) EXPECT_EQ(spaceLines(h), lines[h]) << h;
}

TEST(LayoutRules, PayToLineAndVoucherCompanyBlock) {
  APCPrintRecord r;
  r.VendorPrintName = "Acme Gravel";
  EXPECT_EQ(payToLine9209(r), "Acme Gravel");
  // A first address line starting "AND TO:" holds a second payee, which joins the first with "AND"
  // while the "TO:" is dropped.
  r.Address1 = "AND TO: Birch Supply";
  EXPECT_EQ(payToLine9209(r), "Acme Gravel AND Birch Supply");
  checks::CheckRunState run;
  run.VoucherCompanyAddress = true;
  // The address setting alone is not enough; the block also needs a voucher mode such as "EFT".
  EXPECT_FALSE(voucherCompanyBlock(run));
  run.VoucherMode = "EFT";
  EXPECT_TRUE(voucherCompanyBlock(run));
}

TEST(LayoutRules, ContinuationHeadingAndAddress) {
  EXPECT_EQ(continuationHeading("Voucher", "EFT12"), "Voucher EFT12 Stub Continuation Sheet");
  using A = std::array<std::string, 3>;
  // Blank parts close up and the empty strings move to the end. Without a city its comma goes too,
  // leaving "MN 55731".
  EXPECT_EQ(continuationAddress("1 Main", "Suite 2", "Ely", "MN", "55731"), (A{"1 Main", "Suite 2", "Ely, MN 55731"}));
  EXPECT_EQ(continuationAddress("", "Suite 2", "Ely", "MN", "55731"), (A{"Suite 2", "Ely, MN 55731", ""}));
  EXPECT_EQ(continuationAddress("1 Main", "", "Ely", "MN", "55731"), (A{"1 Main", "Ely, MN 55731", ""}));
  EXPECT_EQ(continuationAddress("", "", "", "MN", "55731"), (A{"MN 55731", "", ""}));
  // The middle line has no check number and takes "101" from the line before it; "102" then starts
  // the next check.
  std::vector<checks::ContinuationLine> q(3);
  q[0].checkNo = "101";
  q[2].checkNo = "102";
  const auto lines = continuationLinesByCheck(q);
  EXPECT_EQ(lines[1].checkNo, "101");
  EXPECT_EQ(lines[2].checkNo, "102");
}

}  // namespace
