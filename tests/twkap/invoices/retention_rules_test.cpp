// Retention held on a contract and its release: the spread of an amount over the invoices that hold
// it never loses or makes a cent.
#include "company_builder.h"
#include "company_setup.h"
#include "failures.h"
#include "fixture.h"

#include <algorithm>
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

// The amount to be paid typed: all that the lines hold releases each in full, one line takes it
// whole, otherwise the method answered spreads it (none answered: the lines stay as they were).
TEST(RetentionApportioning, TheAmountTypedIsSpreadOverTheReleaseLines) {
  const int32_t jan = rt::date(1, 10, 2024), feb = rt::date(2, 10, 2024);
  struct Case {
    const char* what;
    std::vector<Decimal> remaining, before;
    const char* amount;
    int method;
    std::vector<Decimal> want;
  } cases[] = {
      {"all they hold", decs({"100.00", "50.00"}), decs({"66.67", "33.33"}), "150.00", 0, decs({"100.00", "50.00"})},
      {"one line", decs({"250.00"}), decs({"250.00"}), "99.99", 0, decs({"99.99"})},
      {"by percent", decs({"100.00", "50.00"}), decs({"100.00", "50.00"}), "100.00", 1, decs({"66.67", "33.33"})},
      {"oldest first", decs({"100.00", "50.00"}), decs({"100.00", "50.00"}), "100.00", 2, decs({"50.00", "50.00"})},
      {"no method answered", decs({"100.00", "50.00"}), decs({"70.00", "20.00"}), "100.00", 0, decs({"70.00", "20.00"})},
  };
  for (const auto& c : cases) {
    std::vector<inv::ReleaseLine> lines(c.remaining.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      lines[i].remaining = c.remaining[i];
      lines[i].amount = c.before[i];
      lines[i].date = i == 0 ? feb : jan;   // the second line is the older
    }
    inv::spreadRelease(lines, dec(c.amount), c.method);
    std::vector<Decimal> got;
    for (const auto& l : lines) got.push_back(l.amount);
    EXPECT_EQ(got, c.want) << c.what;
  }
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
  // The company's books and the contract's setup: job J1's cost code 100M with its change order 5,
  // subcontractors 7 and 8 saved through the vendor rules.
  void books() {
    twk_test::writeBooks();
    twk_test::subcontractCostLine();
    JCCODRecord cod = changeOrder(1, "J1", "CO1", 5, "100M", "Extra wall");
    cod.Budget = dec("100000");
    put("JCCOD", cod);
    change<UserFileRecord>("UserFile", [](const UserFileRecord& u) { return u.UserID.str() == "ADM"; },
                           [](UserFileRecord& u) { u.ChangeVendors = 1; });
    for (uint32_t v : {7u, 8u}) ASSERT_TRUE(built.saveVendor(v, [](APVendorRecord&) {}));
  }
  // A subcontract invoice of the contract withholding `retention` (a tenth of what it bills), entered
  // through subcontract entry and, unless `post` is false, posted; answers its id (its batch id
  // when not posted).
  uint32_t billing(const char* retention, uint32_t changeOrder = 0, uint32_t vendor = 7, bool post = true) {
    auto e = built.newEntry(vendor, "S-" + std::to_string(++billed_), "S");
    e.inv.JobID = "J1";
    e.inv.CostCode = "100M";
    e.inv.ChangeOrderID = changeOrder;
    e.inv.ApprovedAmount = dec(retention) * Decimal(10);
    e.inv.PreTaxAmount = dec(retention) * Decimal(10);
    e.inv.Retention = dec(retention);
    EXPECT_TRUE(inv::storeSubcontractEntry(built.answers, e, readCompanySettings(), std::nullopt)) << built.answers.text();
    if (!post) return e.inv.InvoiceID;
    const PostingResult r = built.postBatch();
    EXPECT_TRUE(r.posted) << r.problem;
    return twk_test::CompanyBuilder::postedNo(e.inv.InvoiceNo.str()).InvoiceID;
  }
  // A retention payment invoice of the contract releasing `amount` (less its backcharge) spread by
  // the method given, saved as the retention form saves it and posted.
  void postRelease(const inv::Contract& c, const char* amount, int method, const char* backcharge = "0") {
    twk_test::CompanyBuilder::Release o;
    o.cents = cents(dec(amount));
    o.method = method;
    o.backcharge = cents(dec(backcharge));
    built.enterRelease(c, o);
    const PostingResult posted = built.postBatch();
    ASSERT_TRUE(posted.posted) << posted.problem;
    EXPECT_EQ(inv::releasedAmount(twk_test::CompanyBuilder::postedNo(built.lastReleaseNumber())), dec(amount));
  }
  static APInvRecord stored(uint32_t id) {
    for (const auto& i : all<APInvRecord>("APInv"))
      if (i.InvoiceID == id) return i;
    return APInvRecord();
  }

  twk_test::CompanyBuilder built;
  const inv::Contract contract{"J1", "100M", 0, 7};

 private:
  int billed_ = 0;
};

TEST_F(Retention, TheContractHoldsWhatItsBillingsWithheldLessWhatWasReleased) {
  books();
  const uint32_t first = billing("100.00");
  const uint32_t second = billing("250.00");
  billing("80.00", 5);                   // another change order
  billing("60.00", 0, 8);                // another subcontractor
  twk_test::CompanyBuilder::booksAgree("the billings");
  built.enterIn(2);
  billing("40.00", 0, 7, false);         // not posted: waiting in its batch
  built.enterIn(twk_test::CompanyBuilder::kBatch);
  EXPECT_EQ(inv::retainedToDate(contract), dec("350.00"));
  EXPECT_EQ(inv::retainedToDate({"J1", "100M", 5, 7}), dec("80.00"));

  // A release of 140.00 by percent, then one paying 50.00 with a backcharge of 30.00 oldest first.
  auto holding = inv::invoicesHoldingRetention(contract);
  ASSERT_EQ(holding.size(), 2u);
  postRelease(contract, "140.00", 1);
  EXPECT_EQ(inv::retainedToDate(contract), dec("210.00"));
  APInvRecord release;
  release.Type = "R";
  release.ApprovedAmount = dec("50.00");
  release.BackCharged = dec("30.00");
  EXPECT_EQ(inv::releasedAmount(release), dec("80.00"));
  postRelease(contract, "80.00", 2, "30.00");
  EXPECT_EQ(inv::retainedToDate(contract), dec("130.00"));
  EXPECT_TRUE(inv::outstandingRetention(stored(first)).isZero()) << "the oldest released in full";
  twk_test::CompanyBuilder::booksAgree("the releases");
  // A further billing adds to what is held; a fully released invoice drops out of the lines.
  const uint32_t sixth = billing("20.00");
  EXPECT_EQ(inv::retainedToDate(contract), dec("150.00"));
  holding = inv::invoicesHoldingRetention(contract);
  std::vector<uint32_t> ids;
  for (const auto& h : holding) ids.push_back(h.InvoiceID);
  EXPECT_EQ(ids, (std::vector<uint32_t>{second, sixth}));
  // a credit billing whose retention is below zero has its line too: releasing it takes back
  const uint32_t credit = billing("-30.00");
  const auto lines = inv::buildReleaseLines(contract, {});
  const auto line = std::find_if(lines.begin(), lines.end(), [&](const inv::ReleaseLine& l) { return l.recInvId == credit; });
  ASSERT_NE(line, lines.end());
  EXPECT_EQ(line->remaining, dec("-30.00"));
  EXPECT_EQ(inv::sumRemaining(lines), dec("120.00"));
  // what the lines still hold does not follow what is released from them
  auto nothingReleased = lines;
  for (auto& l : nothingReleased) l.amount = Decimal();
  EXPECT_EQ(inv::sumRemaining(nothingReleased), dec("120.00"));
  EXPECT_EQ(inv::sumReleased(nothingReleased), Decimal());
}

TEST_F(Retention, ASaveReservesTheReleaseOnceAndMovesItByTheDifference) {
  books();
  const uint32_t a = billing("300.00"), b = billing("200.00"), c = billing("80.00", 5);
  // Another retention invoice of the batch, numbered after this one, paid by hand check, releasing
  // change order 5's 80.00: no save of invoice 50 touches its lines, its payment or its reservation.
  APInvBRecord other = invoice(60, 1);
  other.Type = "R";
  other.JobID = "J1";
  other.CostCode = "100M";
  other.ChangeOrderID = 5;
  other.ApprovedAmount = dec("80.00");
  other.PrePaid = 1;
  other.CheckNo = "800";
  auto otherLines = inv::buildReleaseLines({"J1", "100M", 5, 7}, {});
  ASSERT_EQ(otherLines.size(), 1u);
  ASSERT_TRUE(inv::saveRetentionInvoice(script, other, true, {}, otherLines));
  bool paid = false;
  auto untouched = [&](const char* when) {
    size_t lines60 = 0, pays60 = 0;
    for (const auto& l : all<APDetBRecord>("APDetB")) lines60 += l.InvoiceID == 60 && rt::Decimal(l.AmtRec) == dec("80.00");
    for (const auto& p : all<APInvPmBRecord>("APInvPmB")) pays60 += p.InvoiceID == 60;
    EXPECT_EQ(lines60, 1u) << when;
    EXPECT_EQ(pays60, 1u) << when;
    EXPECT_EQ(rt::Decimal(stored(c).RetentionToBePosted), dec("80.00")) << when;
    EXPECT_EQ(stored(c).PayStatusFlag.str(), "U") << when;
    if (paid) {
      EXPECT_EQ(all<APDetPmBRecord>("APDetPmB").size(), 1u) << when << ": the trade invoice's payment share";
    }
  };
  untouched("saved");
  APInvBRecord r = invoice(50, 1);
  r.Type = "R";
  r.JobID = "J1";
  r.CostCode = "100M";
  r.ApprovedAmount = dec("500.00");
  auto lines = inv::buildReleaseLines(contract, {});
  ASSERT_EQ(lines.size(), 2u);
  // the store failing any write of the save keeps nothing of it
  twk_test::failAtEveryStep("new retention invoice", path(), [&] {
    APInvBRecord copy = r;
    auto mine = lines;
    inv::saveRetentionInvoice(script, copy, true, {}, mine);
  });
  GLO.LogUserActivity = 2;   // logged: the invoice added, and changed when the record changed
  twkap::ReadStamp read;     // the row the form's copy was last read from or saved to
  ASSERT_TRUE(inv::saveRetentionInvoice(script, r, true, {}, lines, nullptr, &read));
  EXPECT_EQ(rt::Decimal(stored(a).RetentionToBePosted), dec("300.00"));
  EXPECT_EQ(stored(a).PayStatusFlag.str(), "U");
  // and a trade invoice paid by hand check, its line's payment share made after invoice 50's lines
  GLO.LogUserActivity = 0;
  auto paidTrade = built.entryOf(7, {twk_test::CompanyBuilder::line(12000)});
  paidTrade.inv.PrePaid = 1;
  paidTrade.inv.CheckNo = "900";
  paidTrade.inv.CheckingAccount = "1000";
  paidTrade.inv.PaidDate = rt::today();
  built.store(paidTrade);
  GLO.LogUserActivity = 2;
  ASSERT_EQ(all<APDetPmBRecord>("APDetPmB").size(), 1u);
  paid = true;
  // Saving the same state again reserves nothing more.
  auto opening = inv::storedReleaseLines(50);
  auto again = opening;
  ASSERT_TRUE(inv::saveRetentionInvoice(script, r, false, opening, again, nullptr, &read));
  EXPECT_EQ(rt::Decimal(stored(a).RetentionToBePosted), dec("300.00"));
  // Reopened, the invoice's own reservation is releasable again; 250 and 200 take 50 back from A.
  opening = inv::storedReleaseLines(50);
  auto rebuilt = inv::buildReleaseLines(contract, opening);
  ASSERT_EQ(rebuilt.size(), 2u);
  EXPECT_EQ(rebuilt[0].remaining, dec("300.00"));
  rebuilt[0].amount = dec("250.00");
  twk_test::failAtEveryStep("changed retention invoice", path(), [&] {
    APInvBRecord copy = r;
    auto mine = rebuilt;
    twkap::ReadStamp copyRead = read;
    inv::saveRetentionInvoice(script, copy, false, opening, mine, nullptr, &copyRead);
  });
  ASSERT_TRUE(inv::saveRetentionInvoice(script, r, false, opening, rebuilt, nullptr, &read));
  EXPECT_EQ(rt::Decimal(stored(a).RetentionToBePosted), dec("250.00"));
  EXPECT_EQ(rt::Decimal(stored(b).RetentionToBePosted), dec("200.00"));
  EXPECT_EQ(all<APDetBRecord>("APDetB").size(), 4u) << "invoice 50's two lines, invoice 60's one, the trade invoice's";
  untouched("invoice 50 changed");
  // Another retention invoice on the contract sees only what is not reserved, and is refused.
  EXPECT_TRUE(inv::otherRetentionInvoice(contract, 51));
  const auto second = inv::buildReleaseLines(contract, {});
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].remaining, dec("50.00"));
  // A hand-check payment makes exactly one payment row, however often it is saved.
  r.PrePaid = 1;
  r.CheckNo = "700";
  r.DiscountToBePosted = dec("10.00");
  for (int i = 0; i < 2; ++i) {
    opening = inv::storedReleaseLines(50);
    auto same = opening;
    ASSERT_TRUE(inv::saveRetentionInvoice(script, r, false, opening, same, nullptr, &read));
  }
  std::vector<APInvPmBRecord> pays;
  for (const auto& p : all<APInvPmBRecord>("APInvPmB"))
    if (p.InvoiceID == 50) pays.push_back(p);
  ASSERT_EQ(pays.size(), 1u);
  untouched("invoice 50 paid by hand check");
  EXPECT_EQ(rt::Decimal(pays[0].AmountPaid), dec("490.00")) << "the approved amount less the discount";
  EXPECT_EQ(rt::Decimal(pays[0].DiscountTaken), dec("10.00"));
  EXPECT_EQ(rt::Decimal(storedInvoice(50).Payments), dec("490.00"));
  EXPECT_EQ(storedInvoice(50).PayStatusFlag.str(), "P");
  GLO.LogUserActivity = 0;
  std::vector<std::string> logged;
  for (const auto& l : all<UserLogRecord>("UserLog")) logged.push_back(l.Description.str().substr(0, 15));
  EXPECT_EQ(logged, (std::vector<std::string>{"Added invoice #", "Changed invoice"})) << "the lines' change and the same state twice log nothing";
  // Releasing nothing more from B gives its reservation back: it is open again.
  opening = inv::storedReleaseLines(50);
  auto none = opening;
  for (auto& l : none)
    if (l.recInvId == b) l.amount = rt::Decimal();
  ASSERT_TRUE(inv::saveRetentionInvoice(script, r, false, opening, none, nullptr, &read));
  EXPECT_TRUE(rt::Decimal(stored(b).RetentionToBePosted).isZero());
  EXPECT_EQ(stored(b).PayStatusFlag.str(), "O");
  EXPECT_EQ(stored(a).PayStatusFlag.str(), "U");
  untouched("invoice 50 releasing less");
  // Releasing nothing at all (0.00) is saved too: every reservation given back.
  opening = inv::storedReleaseLines(50);
  auto nothing = opening;
  for (auto& l : nothing) l.amount = rt::Decimal();
  ASSERT_TRUE(inv::saveRetentionInvoice(script, r, false, opening, nothing, nullptr, &read)) << script.texts.back();
  EXPECT_TRUE(rt::Decimal(stored(a).RetentionToBePosted).isZero());
  EXPECT_TRUE(rt::Decimal(stored(b).RetentionToBePosted).isZero());
}

TEST_F(Retention, AFailedSaveWritesNothing) {
  books();
  billing("300.00");
  APInvBRecord r = invoice(50, 1);
  r.Type = "R";
  put("APInvB", r);   // already there: the insert fails
  auto lines = inv::buildReleaseLines(contract, {});
  EXPECT_FALSE(inv::saveRetentionInvoice(script, r, true, {}, lines));
  EXPECT_TRUE(all<APDetBRecord>("APDetB").empty());
  EXPECT_TRUE(rt::Decimal(all<APInvRecord>("APInv")[0].RetentionToBePosted).isZero());

  // Each refusal of the save writes nothing, and says the held retention changed where it did.
  APInvBRecord fresh = invoice(51, 1);
  fresh.Type = "R";
  fresh.JobID = "J1";
  fresh.CostCode = "100M";
  struct Case {
    const char* what;
    std::function<void(APInvBRecord&, std::vector<inv::ReleaseLine>&)> setUp;
    bool heldChanged;
  } cases[] = {
      {"a posted invoice no longer on file", [](auto&, auto& l) { l[0].recInvId = 999; }, true},
      {"a backcharge to an account not on file",
       [](auto& i, auto&) {
         i.BackChargeAccountType = "G/L Account";
         i.BackChargeAccount = "9999";
         i.BackCharged = dec("10.00");
       },
       false},
  };
  for (const auto& c : cases) {
    APInvBRecord copy = fresh;
    auto mine = inv::buildReleaseLines(contract, {});
    c.setUp(copy, mine);
    bool held = !c.heldChanged;
    EXPECT_FALSE(inv::saveRetentionInvoice(script, copy, true, {}, mine, &held)) << c.what;
    EXPECT_EQ(held, c.heldChanged) << c.what;
    EXPECT_TRUE(all<APDetBRecord>("APDetB").empty()) << c.what;
    EXPECT_EQ(all<APInvBRecord>("APInvB").size(), 1u) << c.what;
    EXPECT_TRUE(rt::Decimal(all<APInvRecord>("APInv")[0].RetentionToBePosted).isZero()) << c.what;
  }
  // saved, then saved again from a copy read before that save: refused, not written over
  twkap::ReadStamp read, stale;
  auto mine = inv::buildReleaseLines(contract, {});
  ASSERT_TRUE(inv::saveRetentionInvoice(script, fresh, true, {}, mine, nullptr, &read));
  stale = read;
  auto opening = inv::storedReleaseLines(51), same = opening;
  ASSERT_TRUE(inv::saveRetentionInvoice(script, fresh, false, opening, same, nullptr, &read));
  fresh.Description = "Changed meanwhile";
  script.titles.clear();
  EXPECT_FALSE(inv::saveRetentionInvoice(script, fresh, false, opening, same, nullptr, &stale));
  EXPECT_EQ(script.titles, std::vector<std::string>{"Invoice Not Saved"});
  EXPECT_EQ(rt::clip(storedInvoice(51).Description.str()), "");
}

TEST_F(Retention, TheSaveChecksTheAppliedAmountFirst) {
  APInvBRecord r = invoice(50, 1);
  r.JobID = "100";
  r.CostCode = "10S";
  EXPECT_EQ(inv::checkRetentionForSave(script, r, dec("1000.00"), dec("999.99")), inv::RetentionField::List);
  EXPECT_EQ(script.texts.back(),
            "You have entered an amount of $1000.00, and have applied $999.99 to reconcile outstanding retention amounts on "
            "subcontract invoices.  Either adjust the invoice amount or fully apply the amount entered.");
  EXPECT_EQ(inv::checkRetentionForSave(script, r, rt::Decimal(), rt::Decimal()), inv::RetentionField::None) << "0.00 applied of 0.00 passes";
  {
    APInvBRecord noCode = r;
    noCode.CostCode = "";
    EXPECT_EQ(inv::checkRetentionForSave(script, noCode, dec("10.00"), dec("10.00")), inv::RetentionField::CostCode) << "no cost code";
  }
  SystemsRecord s;
  s.RecordID = 1;
  s.MaxInvoiceAmount = dec("1000.00");
  put("Systems", s);
  script.answers = {1};
  EXPECT_EQ(inv::checkRetentionForSave(script, r, dec("1000.00"), dec("1000.00")), inv::RetentionField::Amount);
  EXPECT_EQ(script.titles.back(), "Amount Exceeds Maximum");
  r.JobID = "";
  EXPECT_EQ(inv::checkRetentionForSave(script, r, dec("10.00"), dec("10.00")), inv::RetentionField::Job);
  // applying more than the amount entered is refused as well
  r.JobID = "100";
  EXPECT_EQ(inv::checkRetentionForSave(script, r, dec("10.00"), dec("10.01")), inv::RetentionField::List);
  // a pre-paid invoice the user does not confirm is not saved
  APBatchRecord warned = batch(1, "Weekly", 1);
  warned.WarnPrepaid = 1;
  put("APBatch", warned);
  r.PrePaid = 1;
  script.answers = {2};
  EXPECT_EQ(inv::checkRetentionForSave(script, r, dec("10.00"), dec("10.00")), inv::RetentionField::PrePaid);
  EXPECT_EQ(script.titles.back(), "Confirm Saving of Prepaid Invoice");
  auto warns = [&] {
    for (const auto& b : all<APBatchRecord>("APBatch"))
      if (b.BatchID == 1) return int(b.WarnPrepaid);
    return -1;
  };
  script.answers = {1};   // Yes: saved, asked again next time
  EXPECT_EQ(inv::checkRetentionForSave(script, r, dec("10.00"), dec("10.00")), inv::RetentionField::None);
  EXPECT_EQ(warns(), 1);
  script.answers = {3};   // Don't Ask: saved, and the batch stops asking
  EXPECT_EQ(inv::checkRetentionForSave(script, r, dec("10.00"), dec("10.00")), inv::RetentionField::None);
  EXPECT_EQ(warns(), 0);
  // no invoice number where the company asks for one: Yes goes back to the number
  change<SystemsRecord>("Systems", [](const SystemsRecord&) { return true; }, [](SystemsRecord& c) { c.AskInvoiceNumber = 1; });
  r.PrePaid = 0;
  r.InvoiceNo = "";
  script.answers = {1};
  EXPECT_EQ(inv::checkRetentionForSave(script, r, dec("10.00"), dec("10.00")), inv::RetentionField::InvoiceNo);
  EXPECT_EQ(script.titles.back(), "Missing Invoice Number");
  script.answers = {};   // Enter: the default, back to the number
  EXPECT_EQ(inv::checkRetentionForSave(script, r, dec("10.00"), dec("10.00")), inv::RetentionField::InvoiceNo);
  script.answers = {2};   // No: saved without one, asked again next time
  EXPECT_EQ(inv::checkRetentionForSave(script, r, dec("10.00"), dec("10.00")), inv::RetentionField::None);
  EXPECT_EQ(all<SystemsRecord>("Systems")[0].AskInvoiceNumber, 1);
  script.answers = {3};   // Don't Ask: saved without one, and the company stops asking
  EXPECT_EQ(inv::checkRetentionForSave(script, r, dec("10.00"), dec("10.00")), inv::RetentionField::None);
  EXPECT_EQ(all<SystemsRecord>("Systems")[0].AskInvoiceNumber, 0);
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
  script.answers = {1};   // Yes: used anyway
  EXPECT_TRUE(inv::checkNumberAccepted(script, "1001"));
  EXPECT_TRUE(inv::checkNumberAccepted(script, "1002"));
  // a check not yet posted is not questioned
  p.RecordID = 3;
  p.CheckNo = "1003";
  p.Posted = 0;
  put("APInvPmB", p);
  {
    const size_t asked = script.titles.size();
    script.answers = {2};
    EXPECT_TRUE(inv::checkNumberAccepted(script, "1003"));
    EXPECT_EQ(script.titles.size(), asked) << "nothing asked of an unposted check";
  }
  p.Posted = 1;
  // no check number: nothing to question, even where a posted payment has none either
  p.RecordID = 2;
  p.CheckNo = "";
  put("APInvPmB", p);
  const size_t asked = script.titles.size();
  script.answers = {2};
  EXPECT_TRUE(inv::checkNumberAccepted(script, ""));
  EXPECT_EQ(script.titles.size(), asked) << "nothing asked";
}

// A contract (job, cost code and change order) takes one retention invoice at a time: one waiting in a
// batch refuses another of the same contract, never one of another change order or cost code.
TEST_F(Retention, AContractTakesOneRetentionInvoiceAtATime) {
  APInvBRecord waiting = invoice(60, 1, 0, 7);
  waiting.Type = "R";
  waiting.JobID = "J1";
  waiting.CostCode = "100M";
  put("APInvB", waiting);
  APInvBRecord billed = invoice(61, 1, 0, 7);
  billed.Type = "S";
  billed.JobID = "J1";
  billed.CostCode = "100S";
  put("APInvB", billed);
  const struct {
    const char* what;
    inv::Contract contract;
    uint32_t invoiceId;
    bool refused;
  } cases[] = {
      {"the same contract", {"J1", "100M", 0, 7}, 0, true},
      {"the waiting invoice itself", {"J1", "100M", 0, 7}, 60, false},
      {"a change order of the cost code", {"J1", "100M", 5, 7}, 0, false},
      {"another cost code, billed but without a retention invoice", {"J1", "100S", 0, 7}, 0, false},
  };
  for (const auto& c : cases) EXPECT_EQ(inv::otherRetentionInvoice(c.contract, c.invoiceId), c.refused) << c.what;
}

// The subcontractor of the contract brings its remit-to address (when it is one of its own), its hold,
// its payables accounts, a due date where there is none and its pay type: hand check pays, card and
// open leave the invoice open, any other value leaves it as it was.
TEST_F(Retention, TheSubcontractorBringsItsDefaults) {
  for (const uint32_t owner : {7u, 8u}) {
    ARShipToRecord address;
    address.RecordID = 40 + owner;
    address.VendorID = owner;
    put("ARShipTo", address);
  }
  APVendorRecord v;
  v.VendorID = 7;
  v.HoldPayment = 1;
  v.APAccount = "2000";
  v.SPAccount = "2050";
  v.DueType = "N";
  v.DueDays = 30;
  const struct {
    const char* remitTo;
    int32_t due;
    uint8_t vendorPays, before;
    uint32_t remit;
    int32_t dueAfter;
    uint8_t after;
    bool payTypeChanged;
  } cases[] = {
      {"47", 0, 2, 0, 47, d(4, 30, 2026), 1, true},
      {"48", d(5, 5, 2026), 0, 1, 0, d(5, 5, 2026), 0, true},
      {"", 0, 3, 0, 0, d(4, 30, 2026), 0, false},
      {"47", 0, 9, 1, 47, d(4, 30, 2026), 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.remitTo);
    v.RemitTo() = c.remitTo;
    v.DefaultPayType = c.vendorPays;
    APInvBRecord r = invoice(50, 1, d(3, 31, 2026), 0);
    r.DueDate = c.due;
    r.PrePaid = c.before;
    EXPECT_EQ(inv::takeRetentionSubcontractor(r, v), c.payTypeChanged);
    EXPECT_EQ(r.VendorID, 7u);
    EXPECT_EQ(r.RemitTo, c.remit);
    EXPECT_EQ(r.HoldPayment, 1);
    EXPECT_EQ(rt::clip(r.APAccount.str()), "2000");
    EXPECT_EQ(rt::clip(r.SPAccount.str()), "2050");
    EXPECT_EQ(r.DueDate, c.dueAfter);
    EXPECT_EQ(r.PrePaid, c.after);
  }
}

TEST_F(Retention, AnInvoiceNumberTheVendorAlreadyUsedIsQuestioned) {
  books();
  // invoice R-9 of vendor 7, dated 1 January, entered and posted
  auto posted = built.entryOf(7, {twk_test::CompanyBuilder::line(10000)});
  posted.inv.InvoiceNo = "R-9";
  posted.inv.InvoiceDate = d(1, 1, 2026);
  built.store(posted);
  const PostingResult r9 = built.postBatch();
  ASSERT_TRUE(r9.posted) << r9.problem;
  change<SystemsRecord>("Systems", [](const SystemsRecord&) { return true; }, [](SystemsRecord& s) { s.CheckDuplicateInvoices = 1; });
  APInvBRecord other = invoice(60, 1, 0, 7);
  other.InvoiceNo = "R-10";
  put("APInvB", other);
  APInvBRecord r = invoice(50, 1, 0, 7);
  r.InvoiceNo = "R-9";
  script.answers = {1};
  EXPECT_FALSE(inv::invoiceNumberAccepted(script, r));
  EXPECT_EQ(script.texts.back(),
            "Invoice Number R-9 from Vendor 7|has already been entered.  The invoice was dated 01/01/26.||Would you like to change "
            "the invoice number?");
  script.answers = {};   // Enter: the question's default, change the number
  EXPECT_FALSE(inv::invoiceNumberAccepted(script, r));
  r.InvoiceNo = "R-10";
  script.answers = {1};
  EXPECT_FALSE(inv::invoiceNumberAccepted(script, r));
  EXPECT_EQ(script.texts.back(), "Invoice Number R-10 from Vendor 7 has already been entered in an existing unposted batch.||Re-enter the invoice number?");
  script.answers = {};   // Enter: the question's default, re-enter the number
  EXPECT_FALSE(inv::invoiceNumberAccepted(script, r));
  r.InvoiceNo = "R-11";
  EXPECT_TRUE(inv::invoiceNumberAccepted(script, r));
  // R-9 kept at the posted invoice's warning, by No or after viewing it: the same number in a batch is asked about next
  APInvBRecord again = invoice(61, 1, 0, 7);
  again.InvoiceNo = "R-9";
  put("APInvB", again);
  const uint32_t postedId = twk_test::CompanyBuilder::postedNo("R-9").InvoiceID;
  for (const int first : {2, 3}) {
    SCOPED_TRACE(first);
    std::vector<uint32_t> viewed;
    r.InvoiceNo = "R-9";
    script.answers = {first, 1};
    EXPECT_FALSE(inv::invoiceNumberAccepted(script, r, [&](const APInvRecord& p) { viewed.push_back(p.InvoiceID); }));
    ASSERT_GE(script.buttons.size(), 2u);
    EXPECT_EQ(script.buttons[script.buttons.size() - 2], "&Yes|&No|&View");
    EXPECT_EQ(script.texts.back(), "Invoice Number R-9 from Vendor 7 has already been entered in an existing unposted batch.||Re-enter the invoice number?");
    EXPECT_EQ(viewed, first == 3 ? std::vector<uint32_t>{postedId} : std::vector<uint32_t>{});
  }
  // no number: nothing to question, even where another of the vendor's invoices has none either
  APInvBRecord blank = invoice(62, 1, 0, 7);
  blank.InvoiceNo = "";
  put("APInvB", blank);
  r.InvoiceNo = "";
  size_t asked = script.titles.size();
  script.answers = {1};
  EXPECT_TRUE(inv::invoiceNumberAccepted(script, r));
  EXPECT_EQ(script.titles.size(), asked) << "nothing asked of a blank number";
  // another vendor's invoice of the number in a batch is not this vendor's
  APInvBRecord theirs = invoice(63, 1, 0, 8);
  theirs.InvoiceNo = "R-12";
  put("APInvB", theirs);
  r.InvoiceNo = "R-12";
  asked = script.titles.size();
  script.answers = {1};
  EXPECT_TRUE(inv::invoiceNumberAccepted(script, r));
  EXPECT_EQ(script.titles.size(), asked) << "nothing asked of another vendor's number";
  // the invoice itself, saved in its batch with its number, is not a duplicate of itself
  r.InvoiceNo = "R-13";
  put("APInvB", r);
  asked = script.titles.size();
  script.answers = {1};
  EXPECT_TRUE(inv::invoiceNumberAccepted(script, r));
  EXPECT_EQ(script.titles.size(), asked) << "nothing asked of the invoice itself";
  // the company not checking for duplicates: R-9 taken without a question
  change<SystemsRecord>("Systems", [](const SystemsRecord&) { return true; }, [](SystemsRecord& s) { s.CheckDuplicateInvoices = 0; });
  r.InvoiceNo = "R-9";
  asked = script.titles.size();
  script.answers = {1};
  EXPECT_TRUE(inv::invoiceNumberAccepted(script, r));
  EXPECT_EQ(script.titles.size(), asked) << "nothing asked when duplicates are not checked";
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
  books();
  billing("300.00");
  APInvBRecord r = invoice(50, 1);
  r.Type = "R";
  r.JobID = "J1";
  r.CostCode = "100M";
  r.BackCharged = dec("20.00");
  r.WCSurchargeAmount = dec("7.50");
  inv::approveRelease(r, dec("300.00"));
  auto lines = inv::buildReleaseLines(contract, {});
  twkap::ReadStamp read;
  ASSERT_TRUE(inv::saveRetentionInvoice(script, r, true, {}, lines, nullptr, &read));
  const APInvBRecord saved = storedInvoice(50);
  EXPECT_EQ(rt::Decimal(saved.WCSurchargeAmount), dec("7.50"));
  EXPECT_EQ(rt::clip(saved.WCSurchargeAccount.str()), "5100") << "credited to the company's surcharge account";
  EXPECT_EQ(rt::Decimal(saved.ApprovedAmount), dec("272.50"));
  // without a surcharge it names no surcharge account
  r.WCSurchargeAmount = rt::Decimal();
  r.WCSurchargeAccount = "";
  inv::approveRelease(r, dec("300.00"));
  auto opening = inv::storedReleaseLines(50), same = opening;
  ASSERT_TRUE(inv::saveRetentionInvoice(script, r, false, opening, same, nullptr, &read)) << script.texts.back();
  EXPECT_EQ(rt::clip(storedInvoice(50).WCSurchargeAccount.str()), "");
  EXPECT_EQ(inv::releasedAmount(saved), inv::sumReleased(inv::storedReleaseLines(50)));
}


}  // namespace
