// The check face as Company Settings asks for it: the check number printed on the face only when
// "Print the check number" is ticked, and the amounts in the company's currency format when
// "Print the currency sign" is ticked (the company's format is the dollar's: the same face).
#include "host_books.h"

namespace {

using host_books::HostBooks;
using namespace twkap;

TEST_F(HostBooks, TheCheckFaceCarriesTheNumberAndAmountAsTheSettingsAsk) {
  struct Case {
    bool number, currency;
  } cases[] = {{true, false}, {false, false}, {true, true}, {false, true}};
  uint32_t vendor = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.number ? "number" : "no number") + (c.currency ? ", currency" : ""));
    ++vendor;
    owed(vendor, "Acme Gravel", 125'000);
    companySettings([&](host::CompanyWindow& w) {
      tick(w, "PrintCheckNumber", c.number);
      tick(w, "UseCurrencyToken", c.currency);
    });
    const long long check = number("SELECT \"NextCheckNumber\" FROM \"GLMaster\" WHERE \"Account\" = '1000'");
    const auto printed = pages(printChecks());
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(has(printed[0], std::to_string(check)), c.number) << "the check number on the face";
    EXPECT_TRUE(has(printed[0], "$1,250.00")) << "the amount on the face";
    EXPECT_EQ(number("SELECT COUNT(*) FROM \"APInvPmt\" WHERE \"Posted\" = 1 AND \"CheckNo\" = '" + std::to_string(check) + "'"), 1);
  }
}

}  // namespace
