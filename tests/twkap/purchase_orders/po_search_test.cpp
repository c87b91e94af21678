// The PO search: the POs offered with their vendors' names, and those whose number or vendor name
// holds the text typed.
#include "company_builder.h"
#include "fixture.h"

using namespace po_test;

namespace {

struct Search : Company, twk_test::CompanyBuilder {
  void SetUp() override {
    Company::SetUp();
    UserFileRecord u;   // the fixture's user, allowed to change vendors
    u.UserID = "ADM";
    u.ChangeVendors = 1;
    put("UserFile", u);
  }
};

TEST_F(Search, OffersEveryPOWithItsVendorsNameAndKeepsThoseHoldingTheText) {
  ASSERT_TRUE(saveVendor(7, [](APVendorRecord& v) { v.VendorName = "Acme Supply"; }));
  newPO({Company::jobLine("1001", "010100L", "1", 10)});
  newPO({Company::jobLine("1002", "020200M", "2", 5)});
  // a PO whose vendor is not on file is offered with a blank name
  POMasterRecord h = header(99);
  std::vector<PODetailRecord> lines{Company::jobLine("1001", "010100L", "1", 1)};
  h.POAmount = dec("1");
  ASSERT_TRUE(po::savePO(h, lines, true, po::proposedPONumber()).ok);

  const auto offered = po::searchablePOs(true);
  ASSERT_EQ(offered.size(), 3u);
  EXPECT_EQ(offered[0].number, "1000");
  EXPECT_EQ(offered[0].vendor, "Acme Supply");
  EXPECT_EQ(offered[2].number, "1002");
  EXPECT_EQ(offered[2].vendor, "");
  EXPECT_EQ(po::searchablePOs(false).size(), 3u);   // none is fully reconciled

  const struct {
    const char* text;
    std::vector<std::string> numbers;
  } cases[] = {
      {"", {"1000", "1001", "1002"}},          // a blank text keeps every PO
      {"acme", {"1000", "1001"}},              // the vendor's name, without regard to case
      {"ACME   ", {"1000", "1001"}},           // trailing blanks do not count
      {"1002", {"1002"}},                      // the number
      {" 100", {}},                            // leading blanks do
      {"nobody", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got;
    for (const auto& hit : po::matchingPOs(offered, c.text)) got.push_back(hit.number);
    EXPECT_EQ(got, c.numbers) << "'" << c.text << "'";
  }
}

TEST_F(Search, OnlyAUserGivenTheRightChangesPONumbers) {
  UserFileRecord u;
  u.UserID = "CLERK";
  put("UserFile", u);
  u.UserID = "BUYER";
  u.ChangePONumbers = 1;
  put("UserFile", u);
  EXPECT_FALSE(po::userMayChangePONumbers("CLERK"));
  EXPECT_TRUE(po::userMayChangePONumbers("BUYER"));
  EXPECT_FALSE(po::userMayChangePONumbers("NOBODY"));   // a user not on file has no rights
}

}  // namespace
