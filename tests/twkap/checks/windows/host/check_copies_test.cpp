// Copies of each check as Company Settings asks for them: the printed pass holds each check that
// many times, one check's copies together or the whole run once per set, and every copy carries
// its check's one number.
#include "host_books.h"

namespace {

using host_books::HostBooks;
using namespace twkap;

TEST_F(HostBooks, ThePrintedPassHoldsTheCopiesInTheOrderTheSettingAsks) {
  struct Case {
    bool wholeSets;
    std::vector<std::string> payees;   // page by page
  } cases[] = {{false, {"Acme", "Acme", "Birch", "Birch"}}, {true, {"Acme", "Birch", "Acme", "Birch"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wholeSets ? "whole sets" : "copies together");
    owed(c.wholeSets ? 3 : 1, "Acme Gravel", 125'000);
    owed(c.wholeSets ? 4 : 2, "Birch Supply", 48'000);
    companySettings([&](host::CompanyWindow& w) {
      type(w, "CheckCopies", "2");
      tick(w, "CollateCopies", c.wholeSets);
    });
    const long long kept = number("SELECT COUNT(*) FROM \"APCHist\"");
    const long long first = number("SELECT \"NextCheckNumber\" FROM \"GLMaster\" WHERE \"Account\" = '1000'");
    const auto printed = pages(printChecks());
    ASSERT_EQ(printed.size(), c.payees.size());
    for (size_t p = 0; p < printed.size(); ++p) {
      const bool acme = c.payees[p] == "Acme";
      EXPECT_TRUE(has(printed[p], c.payees[p])) << "page " << p + 1;
      EXPECT_FALSE(has(printed[p], acme ? "Birch" : "Acme")) << "page " << p + 1;
    }
    // the numbers: one per check, whatever its copies; the account's next number after the last
    const std::string paid = "SELECT p.\"CheckNo\" FROM \"APInvPmt\" p JOIN \"APInv\" i ON i.\"InvoiceID\" = p.\"InvoiceID\" "
                             "WHERE p.\"Posted\" = 1 AND i.\"VendorID\" = ";
    EXPECT_EQ(sql_->rows(paid + (c.wholeSets ? "3" : "1")).at(0).at(0), std::to_string(first));
    EXPECT_EQ(sql_->rows(paid + (c.wholeSets ? "4" : "2")).at(0).at(0), std::to_string(first + 1));
    EXPECT_EQ(number("SELECT \"NextCheckNumber\" FROM \"GLMaster\" WHERE \"Account\" = '1000'"), first + 2);
    EXPECT_EQ(number("SELECT COUNT(*) FROM \"APCHist\"") - kept, 4) << "every copy kept in the history";
    // the run's books: what the checks paid left the checking account once, not once per copy
    EXPECT_EQ(number("SELECT COALESCE(SUM(CASE WHEN \"DebitCredit\"='C' THEN \"Amount\" ELSE -\"Amount\" END), 0) FROM \"GLTrans\" "
                     "WHERE \"Account\" = '1000'"),
              number("SELECT COALESCE(SUM(\"AmountPaid\"), 0) FROM \"APInvPmt\" WHERE \"Posted\" = 1"));
  }
}

}  // namespace
