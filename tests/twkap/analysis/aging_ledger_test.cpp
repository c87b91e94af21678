// The aging against the ledger: invoices entered and posted through entry and posting; every aging
// format's totals, and the as-of listing's at the current period, equal what the payables accounts
// hold for them, to the cent; and a format limited by invoice date keeps exactly the invoices dated
// in its range.
#include "fixture.h"
#include "twkap/analysis/asof_rules.h"

namespace analysis_test {
namespace {

class AgingLedger : public AgingCompany {
 protected:
  // What the ledger's payables accounts hold (credits less debits) for these invoices' accounts.
  static Cents payablesBalance(const std::set<std::string>& accounts) {
    Cents c = 0;
    for (const GLTransRecord& g : all<GLTransRecord>("GLTrans")) {
      if (!accounts.count(rt::clip(g.Account.str()))) continue;
      const Cents a = cents(g.Amount.value());
      c += rt::clip(g.DebitCredit.str()) == "C" ? a : -a;
    }
    return c;
  }
  static std::set<std::string> payablesAccounts() {
    std::set<std::string> out;
    for (const APInvRecord& i : all<APInvRecord>("APInv")) {
      out.insert(rt::clip(i.APAccount.str()));
      if (!rt::clip(i.SPAccount.str()).empty()) out.insert(rt::clip(i.SPAccount.str()));
    }
    return out;
  }
};

TEST_F(AgingLedger, EveryFormatsTotalsEqualThePayablesAccounts) {
  posted({.vendor = 1, .approved = 123456, .due = -45});
  posted({.vendor = 2, .approved = 98765, .due = 10, .job = "J1"});
  posted({.vendor = 3, .approved = 5001, .due = -100});
  posted({.vendor = 1, .approved = 777, .due = -70});
  const Cents ledger = payablesBalance(payablesAccounts());
  ASSERT_NE(ledger, 0);
  APLimitsRecord f = format();
  const an::StandardReport standard = an::buildStandard(f, select(f), kToday);
  an::SelectionContext blocks;
  blocks.today = kToday;
  blocks.vendorBlocks = true;
  const an::StandardReport summary = an::buildStandard(f, an::selectAging(f, blocks), kToday, false);
  const auto& t = standard.totals;
  EXPECT_EQ(t.grossDue, ledger);
  EXPECT_EQ(t.open[0] + t.open[1] + t.open[2] + t.open[3] + t.open[4], ledger);
  EXPECT_EQ(summary.totals.grossDue, ledger);
  // the as-of listing at the current period
  APLimitsRecord asOf;
  an::primeAsOfFormat(asOf);
  asOf.RefFrom = rt::Decimal(99);
  an::AsOfTotals at;
  const an::OpenAsOf s = an::selectOpenAsOf(asOf, false);
  for (const auto& i : s.items) at.add(i, kToday);
  EXPECT_EQ(at.gross, ledger);
  EXPECT_EQ(s.items.size(), 4u);
}

TEST_F(AgingLedger, LimitedByInvoiceDate) {
  const int32_t dates[] = {kToday - 90, kToday - 40, kToday - 10, kToday};
  std::vector<uint32_t> ids;
  for (int32_t d : dates) {
    const uint32_t id = posted({.vendor = 1, .approved = 1000});
    db::Buffer<APInvRecord> b("APInv");
    db::Access<APInvRecord> a(b);
    b.InvoiceID = id;
    ASSERT_EQ(a.TryFetch(APInvRecord::KeyInvoiceID), db::Level::Benign);
    b.InvoiceDate = d;
    ASSERT_EQ(a.TryUpdate(), db::Level::Benign);
    ids.push_back(id);
  }
  struct Case {
    int32_t from, to;
    std::vector<size_t> kept;   // indexes into `dates`
  };
  for (const Case& c : {Case{kToday - 40, kToday - 10, {1, 2}}, Case{kToday - 90, kToday - 90, {0}},
                        Case{kToday - 9, kToday - 1, {}}, Case{kToday - 365, kToday, {0, 1, 2, 3}}}) {
    APLimitsRecord f = format();
    f.SelectedDates = 1;
    f.DateLimitType = "I";
    f.DateFrom = c.from;
    f.DateTo = c.to;
    std::vector<uint32_t> got, want;
    for (const auto& r : select(f).rows) got.push_back(r.invoiceId);
    for (size_t k : c.kept) want.push_back(ids[k]);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want) << c.from - kToday << ".." << c.to - kToday;
    const an::StandardReport rep = an::buildStandard(f, select(f), kToday);
    EXPECT_EQ(rep.totals.grossDue, Cents(1000) * Cents(want.size()));
  }
}

}  // namespace
}  // namespace analysis_test
