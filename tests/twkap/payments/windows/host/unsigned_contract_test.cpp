// The warning of an unsigned subcontract when a payment is recorded, as the company's setting asks
// for it in Company Settings: Payments, Invoice Payment Selection, Select on a subcontractor's
// invoice whose signed contract form has not come back.
#include "host_books.h"

namespace {

using host_books::HostBooks;
using namespace twkap;

// One invoice goes through both settings in turn, so each pass has to leave it unselected for the
// next.
TEST_F(HostBooks, SelectingAnUnsignedSubcontractWarnsOnlyWhenTheCompanyAsks) {
  ASSERT_TRUE(builder_.saveVendor(1, [](APVendorRecord& v) {
    v.VendorName = "Delta Framing";
    v.DefaultAccount = "5000";
  })) << builder_.answers.text();
  budgetLine(laborCode(), 86'000);
  budgetLine(subCode(), 120'000, 1);
  const std::string code = subCode();
  // With no retention the whole approved amount is open, so the recorded payment must equal
  // 1'500'000.
  const uint32_t invoice = builder_.subcontract({.vendor = 1, .approved = 1'500'000, .retention = 0, .job = "J1001", .costCode = code.c_str()});
  ASSERT_NE(invoice, 0u) << builder_.answers.text();
  const std::string warning = "Unsigned Contract Warning|The signed contract form for the subcontract|on Job J1001, Cost Code " + code +
                              " has not been|received from the following subcontractor:|(1) Delta Framing";
  struct Case {
    bool warn;
    std::vector<std::string> told;
  } cases[] = {{true, {warning}}, {false, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.warn ? "warned" : "not warned");
    companySettings([&](host::CompanyWindow& w) { tick(w, "WarnUnsignedContracts", c.warn); });
    // Messages pile up over both passes; only those past this count belong to the current one.
    const size_t before = messages().size();
    drv_.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
      const auto rows = s.rows("?List");
      // List rows count from 1, so a match at index 0 gives 1 and 0 is left to mean not found.
      int at = 0;
      for (size_t r = 0; r < rows.size(); ++r)
        if (rows[r].size() > 2 && rows[r][2] == std::to_string(invoice)) at = int(r) + 1;
      ASSERT_NE(at, 0) << "the invoice is listed";
      s.select("?List", at);
      // The answer is queued before the press because the warning comes up while the press is
      // being handled.
      if (c.warn) drv_.answer(1);
      s.press("?Select");
      s.close();
    });
    choose("APPaySelect");
    const auto all = messages();
    // The whole list is compared, so with the setting off a single message of any kind fails the
    // pass.
    EXPECT_EQ(std::vector<std::string>(all.begin() + long(before), all.end()), c.told);
    // COALESCE turns the null sum of no rows into 0, so a missing payment shows as 0 against
    // 1'500'000.
    EXPECT_EQ(number("SELECT COALESCE(SUM(\"AmountPaid\"), 0) FROM \"APInvPmt\" WHERE \"InvoiceID\" = " + std::to_string(invoice)), 1'500'000)
        << "the payment is recorded whether warned or not";
    std::string why;
    ASSERT_TRUE(payments::deselectInvoice(invoice, &why)) << why;
  }
}

}  // namespace
