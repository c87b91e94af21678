// In Canada the GST of a trade invoice stays on the invoice while its lines carry their amounts (and
// their PST): payment selection pays the GST with the lines, and a check run settles the invoice,
// while lines that fall short of the invoice by anything else are still refused.
#include "fixture.h"

#include "sql_check.h"
#include "twkap/invoices/trade_entry.h"
#include "twkap/shared/globals.h"

namespace payments_test {
namespace {

class GstSelection : public PayCompany {
 protected:
  void SetUp() override {
    PayCompany::SetUp();
    twk_test::setCompanyModes(true);
  }
  void TearDown() override {
    twk_test::setCompanyModes(false);
    PayCompany::TearDown();
  }
  // A trade invoice of the lines (their GST/PST codes) with GST at 5% and PST at 7%, the tax worked
  // out and the PST spread over its lines as the invoice form does, entered and posted.
  uint32_t canadian(const std::vector<std::pair<long long, uint8_t>>& lines) {
    std::vector<APDetBRecord> rows;
    for (const auto& [amount, code] : lines) {
      rows.push_back(line(amount));
      rows.back().Taxable = code;
    }
    twkap::invoices::TradeEntry e = entryOf(1, rows);
    EXPECT_TRUE(twkap::invoices::calculateTax(e, true, rt::Decimal(5), rt::Decimal(7), rt::Decimal(0)));
    if (cents(e.inv.PSTAmount)) {
      EXPECT_TRUE(twkap::invoices::spreadOverLines(e, twkap::invoices::Spread::PST));
    }
    twkap::invoices::totalsFromLines(e);
    return postNumbered(e, "P-");
  }
  // The books in SQL: every journal balances, and the payables account holds what the posted
  // invoices still owe.
  void booksAgree() {
    cycle_test::Sql q(path());
    const char* signedSum = "SUM(CASE WHEN \"DebitCredit\"='C' THEN \"Amount\" ELSE -\"Amount\" END)";
    EXPECT_EQ(q.number(std::string("SELECT ") + signedSum + " FROM \"GLTrans\""), 0) << "the journal is out of balance";
    const long long control = q.number(std::string("SELECT ") + signedSum +
                                       " FROM \"GLTrans\" WHERE \"Account\" = (SELECT \"APAccount\" FROM \"Systems\")");
    const long long open = q.number(
        "SELECT SUM(CASE WHEN \"Voided\" <> 0 THEN 0 ELSE \"ApprovedAmount\" - \"Retention\" - \"BackCharged\" - "
        "\"WCSurchargeAmount\" - \"Payments\" - \"DiscountTaken\" END) FROM \"APInv\"");
    EXPECT_EQ(control, open) << "the payables account against the open invoices";
  }

 private:
};

TEST_F(GstSelection, AnInvoiceWithHeaderGstIsSelectedAndPaidInFullByACheckRun) {
  struct Case {
    const char* name;
    std::vector<std::pair<long long, uint8_t>> lines;   // amount, tax code (1 GST+PST, 2 GST, 3 PST)
    long long gst, pst;
  };
  const Case cases[] = {
      {"GST only", {{100000, 2}, {25000, 2}}, 6250, 0},
      {"GST and PST", {{100000, 1}, {30000, 2}, {20000, 3}}, 6500, 8400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t id = canadian(c.lines);
    ASSERT_NE(id, 0u);
    const APInvRecord before = stored(id);
    EXPECT_EQ(cents(before.VATaxAmount), c.gst);
    EXPECT_EQ(cents(before.PSTAmount), c.pst);
    long long lines = 0;
    for (const auto& l : c.lines) lines += l.first;
    EXPECT_EQ(cents(before.ApprovedAmount), lines + c.gst + c.pst);

    answers.told.clear();
    const pay::Selected s = select(id);
    ASSERT_TRUE(s.done) << s.problem << answers.text();
    EXPECT_FALSE(s.mismatch);
    EXPECT_FALSE(answers.saw("Data Integrity Mismatch"));
    long long selected = 0;
    for (const auto& p : pending(id)) selected += cents(p.AmountPaid);
    EXPECT_EQ(selected, cents(before.ApprovedAmount));

    std::string problem;
    checkRun(&problem);
    EXPECT_EQ(problem, "");
    const APInvRecord after = stored(id);
    EXPECT_EQ(cents(after.Payments), cents(before.ApprovedAmount));
    EXPECT_EQ(payableCents(after), 0);
    EXPECT_TRUE(invoicePaidInFull(after)) << after.PayStatusFlag.str();
    booksAgree();
  }
}

// Lines that fall short of the invoice by more (or less) than its GST are a real mismatch.
TEST_F(GstSelection, LinesShortOfTheInvoiceByOtherThanTheGstAreRefused) {
  for (long long shortBy : {700LL, 300LL}) {
    SCOPED_TRACE(shortBy);
    // by hand: trade entry approves an invoice for its lines' total, so lines short of it are no entry's
    const uint32_t id = posted({.approved = 10000 + shortBy, .byHand = true}, {{10000}});
    {
      db::Buffer<APInvRecord> b("APInv");
      db::Access<APInvRecord> a(b);
      b.InvoiceID = id;
      ASSERT_EQ(a.Fetch(APInvRecord::KeyInvoiceID), db::Level::Benign);
      b.VATaxAmount = centsAmount(500);
      ASSERT_EQ(a.Update(), db::Level::Benign);
    }
    answers.told.clear();
    const pay::Selected s = select(id);
    EXPECT_FALSE(s.done);
    EXPECT_TRUE(s.mismatch);
    EXPECT_TRUE(answers.saw("Data Integrity Mismatch"));
    EXPECT_TRUE(pending(id).empty());
    EXPECT_EQ(cents(stored(id).PendingPayments), 0);
  }
}

}  // namespace
}  // namespace payments_test
