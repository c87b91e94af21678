// In Canada the GST of a trade invoice stays on the invoice while its lines carry their amounts (and
// their PST): payment selection pays the GST with the lines, and a check run settles the invoice,
// while lines that fall short of the invoice by anything else are still refused.
#include <map>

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
  struct Line {
    long long amount;
    uint8_t code;          // 1 GST+PST, 2 GST, 3 PST
    const char* job = "";
  };
  uint32_t canadian(const std::vector<Line>& lines, const char* job = "", long long discount = 0) {
    std::vector<APDetBRecord> rows;
    for (const Line& l : lines) {
      rows.push_back(line(l.amount, l.job));
      rows.back().Taxable = l.code;
      if (*l.job) {
        rows.back().CostCode = "100M";
        costCode(l.job);
      }
    }
    if (*job) costCode(job);
    twkap::invoices::TradeEntry e = entryOf(1, rows);
    e.inv.JobID = job;
    e.inv.Discount = centsAmount(discount);
    e.inv.DiscountExpires = discount ? kToday + 10 : 0;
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
    const long long open = q.number(cycle_test::kOpenPayablesSql);
    EXPECT_EQ(control, open) << "the payables account against the open invoices";
  }

 private:
};

TEST_F(GstSelection, AnInvoiceWithHeaderGstIsSelectedAndPaidInFullByACheckRun) {
  struct Case {
    const char* name;
    std::vector<Line> lines;
    long long gst, pst;
    const char* job = "";                                       // the invoice's own job
    std::map<std::string, long long> byJob = {};                // the pending payments by job; empty: not looked at
    long long discount = 0;                                     // taken (shared over the lines, not the GST)
  };
  const Case cases[] = {
      {"GST only", {{100000, 2}, {25000, 2}}, 6250, 0},
      {"GST and PST", {{100000, 1}, {30000, 2}, {20000, 3}}, 6500, 8400},
      // the GST is paid with the payment of the invoice's own job, else with the first job's
      {"GST with the invoice's own job", {{100000, 2, "A"}, {25000, 2, "B"}}, 6250, 0, "B", {{"A", 100000}, {"B", 31250}}},
      {"GST of a job no line has", {{100000, 2, "A"}, {25000, 2, "B"}}, 6250, 0, "C", {{"A", 106250}, {"B", 25000}}},
      {"GST beside a discount", {{100000, 2}, {25000, 2}}, 6250, 0, "", {}, 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t id = canadian(c.lines, c.job, c.discount);
    ASSERT_NE(id, 0u);
    const APInvRecord before = stored(id);
    EXPECT_EQ(cents(before.VATaxAmount), c.gst);
    EXPECT_EQ(cents(before.PSTAmount), c.pst);
    long long lines = 0;
    for (const Line& l : c.lines) lines += l.amount;
    EXPECT_EQ(cents(before.ApprovedAmount), lines + c.gst + c.pst);

    answers.told.clear();
    const pay::Selected s = select(id);
    ASSERT_TRUE(s.done) << s.problem << answers.text();
    EXPECT_FALSE(s.mismatch);
    EXPECT_FALSE(answers.saw("Data Integrity Mismatch"));
    long long selected = 0;
    std::map<std::string, long long> byJob;
    for (const auto& p : pending(id)) {
      selected += cents(p.AmountPaid);
      byJob[p.JobID.str()] += cents(p.AmountPaid);
    }
    EXPECT_EQ(selected, cents(before.ApprovedAmount) - c.discount);
    if (!c.byJob.empty()) {
      EXPECT_EQ(byJob, c.byJob);
    }
    EXPECT_EQ(pending(id).size(), byJob.size()) << "one payment a job, the GST in one of them";

    std::string problem;
    checkRun(&problem);
    EXPECT_EQ(problem, "");
    const APInvRecord after = stored(id);
    EXPECT_EQ(cents(after.Payments), cents(before.ApprovedAmount) - c.discount);
    EXPECT_EQ(cents(after.DiscountTaken), c.discount);
    EXPECT_EQ(payableCents(after), 0);
    EXPECT_TRUE(invoicePaidInFull(after)) << after.PayStatusFlag.str();
    booksAgree();
  }
}

// A pending payment of an invoice with GST on it is saved when its lines add up to the payment less
// the GST no line carries, in full or in part; shares that put the GST on a line as well are refused.
TEST_F(GstSelection, APendingPaymentIsSavedWhenItsLinesAddUpToItLessTheGst) {
  struct Case {
    const char* name;
    long long amount;
    std::vector<long long> shares;   // each line's share, as the form spread or the user typed it
    const char* refused;             // part of the reason, or null when saved
  };
  const Case cases[] = {
      {"in full, the GST beyond the lines", 131250, {100000, 25000}, nullptr},
      {"in full, the GST put on a line as well", 131250, {106250, 25000}, "You have not fully reconciled your payment amount"},
      {"in part, on the lines alone", 50000, {40000, 10000}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t id = canadian({{100000, 2}, {25000, 2}});
    ASSERT_NE(id, 0u);
    ASSERT_EQ(cents(stored(id).VATaxAmount), 6250);
    std::vector<pay::LineShare> lines = pay::paymentLines(id, 0);
    ASSERT_EQ(lines.size(), c.shares.size());
    for (size_t k = 0; k < lines.size(); ++k) lines[k].share = c.shares[k];
    APInvPmtRecord p;
    p.InvoiceID = id;
    p.AmountPaid = centsAmount(c.amount);
    std::string why;
    const bool saved = pay::savePendingPayment(p, lines, &why);
    EXPECT_EQ(saved, !c.refused) << why;
    if (c.refused) {
      EXPECT_NE(why.find(c.refused), std::string::npos) << why;
    }
    EXPECT_EQ(cents(stored(id).PendingPayments), c.refused ? 0 : c.amount);
    std::vector<long long> pendingOnLines;   // what the lines hold pending
    for (const auto& l : pay::paymentLines(id, 0)) pendingOnLines.push_back(l.total - l.unpaid);
    EXPECT_EQ(pendingOnLines, c.refused ? std::vector<long long>(c.shares.size(), 0) : c.shares);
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
