// Retention held on a contract and its release: the spread of an amount over the invoices that hold
// it never loses or makes a cent.
#include "failures.h"
#include "fixture.h"

#include <numeric>
#include <random>

#include "twkap/invoices/retention_rules.h"

using namespace invoices_test;
namespace inv = twkap::invoices;
using rt::Decimal;

namespace {

Decimal dec(const char* s) { return *Decimal::parse(s); }
std::vector<Decimal> decs(std::initializer_list<const char*> l) {
  std::vector<Decimal> v;
  for (auto s : l) v.push_back(dec(s));
  return v;
}
Decimal sum(const std::vector<Decimal>& v) { return std::accumulate(v.begin(), v.end(), Decimal()); }

TEST(RetentionApportioning, ByPercentGivesTheRemainderToTheLastLine) {
  struct Case { std::vector<Decimal> outstanding; const char* amount; std::vector<Decimal> want; } cases[] = {
      {decs({"100.00", "50.00"}), "100.00", decs({"66.67", "33.33"})},
      {decs({"10.00", "10.00", "10.00"}), "10.00", decs({"3.33", "3.33", "3.34"})},
      {decs({"0.01", "0.01", "0.01"}), "0.02", decs({"0.01", "0.01", "0.00"})},
      {decs({"100.00", "-20.00"}), "40.00", decs({"50.00", "-10.00"})},
      {decs({"100.00", "-100.00"}), "0.00", decs({"0.00", "0.00"})},
      {decs({"50.00", "-50.00"}), "10.00", decs({"0.00", "10.00"})},   // nothing outstanding in total: no division
      {decs({"250.00"}), "99.99", decs({"99.99"})},
      {{}, "10.00", {}},
  };
  for (const auto& c : cases) {
    const auto got = inv::apportionByPercent(c.outstanding, dec(c.amount));
    EXPECT_EQ(got, c.want) << c.amount;
    if (!got.empty()) {
      EXPECT_EQ(sum(got), dec(c.amount));
    }
  }
}

TEST(RetentionApportioning, OldestFirstReleasesInFullUntilTheAmountRunsOut) {
  const int32_t jan = rt::date(1, 10, 2024), feb = rt::date(2, 10, 2024), mar = rt::date(3, 10, 2024);
  struct Case { std::vector<inv::DatedRetention> lines; const char* amount; std::vector<Decimal> want; } cases[] = {
      {{{feb, dec("100.00")}, {jan, dec("50.00")}}, "100.00", decs({"50.00", "50.00"})},
      {{{mar, dec("30.00")}, {jan, dec("30.00")}, {feb, dec("30.00")}}, "45.00", decs({"0.00", "30.00", "15.00"})},
      {{{jan, dec("30.00")}, {jan, dec("30.00")}}, "40.00", decs({"30.00", "10.00"})},    // equal dates: line order
      {{{jan, dec("30.00")}, {feb, dec("20.00")}}, "80.00", decs({"30.00", "20.00"})},    // the excess is not placed
  };
  for (const auto& c : cases) EXPECT_EQ(inv::apportionOldestFirst(c.lines, dec(c.amount)), c.want) << c.amount;
}

TEST(RetentionApportioning, NoCentIsLostOrMadeWhateverTheSplit) {
  std::mt19937 rng(20241);
  for (int round = 0; round < 500; ++round) {
    std::vector<Decimal> outstanding;
    std::vector<inv::DatedRetention> dated;
    const int n = 1 + static_cast<int>(rng() % 40);
    Decimal total;
    for (int i = 0; i < n; ++i) {
      Decimal v = Decimal::fromScaled(static_cast<Decimal::Int>(rng() % 5000000) - 200000, 2);
      outstanding.push_back(v);
      dated.push_back({static_cast<int32_t>(rng() % 700), v});
      total += v;
    }
    const Decimal amount = Decimal::fromScaled(static_cast<Decimal::Int>(rng() % 10000000), 2);
    EXPECT_EQ(sum(inv::apportionByPercent(outstanding, amount)), amount);
    const auto oldest = inv::apportionOldestFirst(dated, amount);
    for (const auto& v : oldest) EXPECT_EQ(v.rounded(2), v);
  }
}

class Retention : public Company {
 protected:
  // A posted invoice of the contract (job 100, cost code 10S) with retention withheld.
  static APInvRecord billing(uint32_t id, const char* retention, uint32_t changeOrder = 0, uint32_t vendor = 7, uint8_t posted = 1) {
    APInvRecord i;
    i.InvoiceID = id;
    i.VendorID = vendor;
    i.Type = "S";
    i.JobID = "100";
    i.CostCode = "10S";
    i.ChangeOrderID = changeOrder;
    i.Posted = posted;
    i.InvoiceDate = rt::date(1, static_cast<long>(id), 2024);
    i.Retention = dec(retention);
    return i;
  }
  // Posts a release: each invoice's applied retention grows by what the release line gives it.
  static void postRelease(const std::vector<APInvRecord>& invoices, const std::vector<Decimal>& amounts) {
    db::Buffer<APInvRecord> b("APInv");
    db::Access<APInvRecord> a(b);
    a.Open();
    for (size_t i = 0; i < invoices.size(); ++i) {
      b.clear();
      b.InvoiceID = invoices[i].InvoiceID;
      ASSERT_EQ(a.TryFetch(APInvRecord::KeyInvoiceID), db::Level::Benign);
      b.RetentionBillingsApplied = Decimal(b.RetentionBillingsApplied) + amounts[i];
      ASSERT_EQ(a.TryUpdate(), db::Level::Benign);
    }
  }
};

TEST_F(Retention, TheContractHoldsWhatItsBillingsWithheldLessWhatWasReleased) {
  const inv::Contract contract{"100", "10S", 0, 7};
  put("APInv", billing(1, "100.00"));
  put("APInv", billing(2, "250.00"));
  put("APInv", billing(3, "80.00", 5));                  // another change order
  put("APInv", billing(4, "60.00", 0, 8));               // another subcontractor
  put("APInv", billing(5, "40.00", 0, 7, 0));            // not posted
  EXPECT_EQ(inv::retainedToDate(contract), dec("350.00"));
  EXPECT_EQ(inv::retainedToDate({"100", "10S", 5, 7}), dec("80.00"));

  // A release of 140.00 by percent, then one paying 50.00 with a backcharge of 30.00.
  auto holding = inv::invoicesHoldingRetention(contract);
  ASSERT_EQ(holding.size(), 2u);
  postRelease(holding, inv::apportionByPercent({inv::outstandingRetention(holding[0]), inv::outstandingRetention(holding[1])},
                                               dec("140.00")));
  EXPECT_EQ(inv::retainedToDate(contract), dec("210.00"));
  APInvRecord release;
  release.Type = "R";
  release.ApprovedAmount = dec("50.00");
  release.BackCharged = dec("30.00");
  EXPECT_EQ(inv::releasedAmount(release), dec("80.00"));
  holding = inv::invoicesHoldingRetention(contract);
  postRelease(holding, inv::apportionOldestFirst({{holding[0].InvoiceDate, inv::outstandingRetention(holding[0])},
                                                  {holding[1].InvoiceDate, inv::outstandingRetention(holding[1])}},
                                                 inv::releasedAmount(release)));
  EXPECT_EQ(inv::retainedToDate(contract), dec("130.00"));
  // A further billing adds to what is held; a fully released invoice drops out of the lines.
  put("APInv", billing(6, "20.00"));
  EXPECT_EQ(inv::retainedToDate(contract), dec("150.00"));
  holding = inv::invoicesHoldingRetention(contract);
  std::vector<uint32_t> ids;
  for (const auto& h : holding) ids.push_back(h.InvoiceID);
  EXPECT_EQ(ids, (std::vector<uint32_t>{2, 6}));
}

TEST_F(Retention, ASaveReservesTheReleaseOnceAndMovesItByTheDifference) {
  put("APInv", billing(1, "300.00"));
  put("APInv", billing(2, "200.00"));
  auto stored = [](uint32_t id) {
    for (const auto& i : all<APInvRecord>("APInv"))
      if (i.InvoiceID == id) return i;
    return APInvRecord();
  };
  const inv::Contract contract{"100", "10S", 0, 7};
  APInvBRecord r = invoice(50, 1);
  r.Type = "R";
  r.JobID = "100";
  r.CostCode = "10S";
  r.ApprovedAmount = dec("500.00");
  auto lines = inv::buildReleaseLines(contract, {});
  ASSERT_EQ(lines.size(), 2u);
  // the store failing any write of the save keeps nothing of it
  twk_test::failAtEveryStep("new retention invoice", path(), [&] {
    APInvBRecord copy = r;
    auto mine = lines;
    inv::saveRetentionInvoice(script, copy, true, {}, mine);
  });
  ASSERT_TRUE(inv::saveRetentionInvoice(script, r, true, {}, lines));
  EXPECT_EQ(rt::Decimal(stored(1).RetentionToBePosted), dec("300.00"));
  EXPECT_EQ(stored(1).PayStatusFlag.str(), "U");
  // Saving the same state again reserves nothing more.
  auto opening = inv::storedReleaseLines(50);
  auto again = opening;
  ASSERT_TRUE(inv::saveRetentionInvoice(script, r, false, opening, again));
  EXPECT_EQ(rt::Decimal(stored(1).RetentionToBePosted), dec("300.00"));
  // Reopened, the invoice's own reservation is releasable again; 250 and 200 take 50 back from A.
  opening = inv::storedReleaseLines(50);
  auto rebuilt = inv::buildReleaseLines(contract, opening);
  ASSERT_EQ(rebuilt.size(), 2u);
  EXPECT_EQ(rebuilt[0].remaining, dec("300.00"));
  rebuilt[0].amount = dec("250.00");
  twk_test::failAtEveryStep("changed retention invoice", path(), [&] {
    APInvBRecord copy = r;
    auto mine = rebuilt;
    inv::saveRetentionInvoice(script, copy, false, opening, mine);
  });
  ASSERT_TRUE(inv::saveRetentionInvoice(script, r, false, opening, rebuilt));
  EXPECT_EQ(rt::Decimal(stored(1).RetentionToBePosted), dec("250.00"));
  EXPECT_EQ(rt::Decimal(stored(2).RetentionToBePosted), dec("200.00"));
  EXPECT_EQ(all<APDetBRecord>("APDetB").size(), 2u);
  // Another retention invoice on the contract sees only what is not reserved, and is refused.
  EXPECT_TRUE(inv::otherRetentionInvoice(contract, 51));
  const auto second = inv::buildReleaseLines(contract, {});
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].remaining, dec("50.00"));
  // A hand-check payment makes exactly one payment row, however often it is saved.
  r.PrePaid = 1;
  r.CheckNo = "700";
  for (int i = 0; i < 2; ++i) {
    opening = inv::storedReleaseLines(50);
    auto same = opening;
    ASSERT_TRUE(inv::saveRetentionInvoice(script, r, false, opening, same));
  }
  EXPECT_EQ(all<APInvPmBRecord>("APInvPmB").size(), 1u);
  EXPECT_EQ(storedInvoice(50).PayStatusFlag.str(), "P");
}

TEST_F(Retention, AFailedSaveWritesNothing) {
  put("APInv", billing(1, "300.00"));
  APInvBRecord r = invoice(50, 1);
  r.Type = "R";
  put("APInvB", r);   // already there: the insert fails
  auto lines = inv::buildReleaseLines({"100", "10S", 0, 7}, {});
  EXPECT_FALSE(inv::saveRetentionInvoice(script, r, true, {}, lines));
  EXPECT_TRUE(all<APDetBRecord>("APDetB").empty());
  EXPECT_TRUE(rt::Decimal(all<APInvRecord>("APInv")[0].RetentionToBePosted).isZero());
}

TEST_F(Retention, TheSaveChecksTheAppliedAmountFirst) {
  APInvBRecord r = invoice(50, 1);
  r.JobID = "100";
  r.CostCode = "10S";
  EXPECT_EQ(inv::checkRetentionForSave(script, r, dec("1000.00"), dec("999.99")), inv::RetentionField::List);
  EXPECT_EQ(script.texts.back(),
            "You have entered an amount of $1000.00, and have applied $999.99 to reconcile outstanding retention amounts on "
            "subcontract invoices.  Either adjust the invoice amount or fully apply the amount entered.");
  SystemsRecord s;
  s.RecordID = 1;
  s.MaxInvoiceAmount = dec("1000.00");
  put("Systems", s);
  script.answers = {1};
  EXPECT_EQ(inv::checkRetentionForSave(script, r, dec("1000.00"), dec("1000.00")), inv::RetentionField::Amount);
  EXPECT_EQ(script.titles.back(), "Amount Exceeds Maximum");
  r.JobID = "";
  EXPECT_EQ(inv::checkRetentionForSave(script, r, dec("10.00"), dec("10.00")), inv::RetentionField::Job);
}

TEST_F(Retention, DueDatesFollowTheVendorsTermsAndPostedChecksAreQuestioned) {
  APVendorRecord v;
  struct Case { const char* type; int days; uint8_t cutoff; int32_t invoice, due; } cases[] = {
      {"N", 30, 0, d(1, 15, 2025), d(2, 14, 2025)},
      {"D", 10, 0, d(1, 15, 2025), d(2, 10, 2025)},
      {"D", 10, 20, d(1, 25, 2025), d(3, 10, 2025)},   // past the cutoff: the month after next
      {"D", 31, 0, d(1, 15, 2025), d(2, 28, 2025)},    // held to the month's last day, as every form does
      {"D", 31, 0, d(3, 5, 2025), d(4, 30, 2025)},
  };
  for (const auto& c : cases) {
    v.DueType = c.type;
    v.DueDays = rt::Decimal(c.days);
    v.DueCutoff = c.cutoff;
    EXPECT_EQ(inv::retentionDueDate(v, c.invoice), c.due) << c.type << " " << c.days;
  }
  APInvPmBRecord p;
  p.RecordID = 1;
  p.CheckNo = "1001";
  p.Posted = 1;
  put("APInvPmB", p);
  script.answers = {2};
  EXPECT_FALSE(inv::checkNumberAccepted(script, "1001"));
  EXPECT_EQ(script.titles.back(), "Duplicate Check Number Warning");
  EXPECT_TRUE(inv::checkNumberAccepted(script, "1002"));
}

TEST_F(Retention, AnInvoiceNumberTheVendorAlreadyUsedIsQuestioned) {
  SystemsRecord s;
  s.RecordID = 1;
  s.CheckDuplicateInvoices = 1;
  put("Systems", s);
  APInvRecord p = billing(1, "0.00");
  p.InvoiceNo = "R-9";
  put("APInv", p);
  APInvBRecord other = invoice(60, 1, 0, 7);
  other.InvoiceNo = "R-10";
  put("APInvB", other);
  APInvBRecord r = invoice(50, 1, 0, 7);
  r.InvoiceNo = "R-9";
  script.answers = {1};
  EXPECT_FALSE(inv::invoiceNumberAccepted(script, r));
  EXPECT_EQ(script.texts.back(),
            "Invoice Number R-9 from Vendor 7|has already been entered.  The invoice was dated 01/01/24.||Would you like to change "
            "the invoice number?");
  r.InvoiceNo = "R-10";
  script.answers = {1};
  EXPECT_FALSE(inv::invoiceNumberAccepted(script, r));
  EXPECT_EQ(script.texts.back(), "Invoice Number R-10 from Vendor 7 has already been entered in an existing unposted batch.||Re-enter the invoice number?");
  r.InvoiceNo = "R-11";
  EXPECT_TRUE(inv::invoiceNumberAccepted(script, r));
}

TEST_F(Retention, TheInsuranceSurchargeIsABackchargeOfTheRelease) {
  // released, backcharge, surcharge -> approved
  const struct {
    const char *released, *backcharge, *surcharge, *approved;
  } cases[] = {
      {"1000.00", "100.00", "25.00", "875.00"},
      {"1000.00", "0.00", "33.33", "966.67"},
      {"0.01", "0.00", "0.01", "0.00"},
      {"500.00", "-10.00", "10.00", "500.00"},   // a credit backcharge and a surcharge cancel out
  };
  for (const auto& c : cases) {
    APInvBRecord r;
    r.Type = "R";
    r.BackCharged = dec(c.backcharge);
    r.WCSurchargeAmount = dec(c.surcharge);
    inv::approveRelease(r, dec(c.released));
    EXPECT_EQ(rt::Decimal(r.ApprovedAmount), dec(c.approved)) << c.released << " " << c.surcharge;
    EXPECT_EQ(inv::retentionBackcharges(r), dec(c.backcharge) + dec(c.surcharge));
    // Reopened, the invoice releases what it was entered with, to the cent.
    EXPECT_EQ(inv::releasedAmount(r), dec(c.released));
  }

  // The save keeps the surcharge; the reopened invoice releases the same amount.
  put("APInv", billing(1, "300.00"));
  APInvBRecord r = invoice(50, 1);
  r.Type = "R";
  r.JobID = "100";
  r.CostCode = "10S";
  r.BackCharged = dec("20.00");
  r.WCSurchargeAmount = dec("7.50");
  inv::approveRelease(r, dec("300.00"));
  auto lines = inv::buildReleaseLines({"100", "10S", 0, 7}, {});
  ASSERT_TRUE(inv::saveRetentionInvoice(script, r, true, {}, lines));
  const APInvBRecord saved = storedInvoice(50);
  EXPECT_EQ(rt::Decimal(saved.WCSurchargeAmount), dec("7.50"));
  EXPECT_EQ(rt::Decimal(saved.ApprovedAmount), dec("272.50"));
  EXPECT_EQ(inv::releasedAmount(saved), inv::sumReleased(inv::storedReleaseLines(50)));
}


}  // namespace
