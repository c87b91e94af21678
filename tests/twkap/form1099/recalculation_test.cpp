// The 1099 balance recalculation over a company whose vendors were paid by real check runs.
#include <gtest/gtest.h>

#include <map>

#include "../checks/fixture.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/form1099/filing_file.h"
#include "twkap/form1099/form1099_rules.h"
#include "twkap/lien_waivers/lien_rules.h"
#include "twkap/shared/on_file.h"

namespace {

using namespace checks_test;
using namespace twkap::form1099;

std::pair<uint32_t, int> key(uint32_t vendor, int year) { return {vendor, year}; }

class Recalculation : public CheckCompany {
 protected:
  void SetUp() override {
    CheckCompany::SetUp();
    update<UserFileRecord>("UserFile", [](UserFileRecord& u) { return u.UserID.str() == "ANN"; },
                           [](UserFileRecord& u) { u.ChangeVendors = 1; });
  }
  // Posted payments (amount paid plus retention paid) of a vendor in a year, in cents, as the
  // payment records hold them.
  long long postedPayments(uint32_t vendor, int year) {
    std::map<uint32_t, uint32_t> owner;
    for (const auto& i : all<APInvRecord>("APInv")) owner[i.InvoiceID] = i.VendorID;
    long long sum = 0;
    for (const auto& p : all<APInvPmtRecord>("APInvPmt"))
      if (p.Posted == 1 && owner[p.InvoiceID] == vendor && rt::year(p.PaidDate) == year)
        sum += money(p.AmountPaid.value()) + money(p.RetentionPaid.value());
    return sum;
  }
  std::map<std::pair<uint32_t, int>, APHistRecord> history() {
    std::map<std::pair<uint32_t, int>, APHistRecord> out;
    for (const auto& h : all<APHistRecord>("APHist")) {
      EXPECT_FALSE(out.count(key(h.VendorID, h.Year))) << "one row per vendor and year";
      out[key(h.VendorID, h.Year)] = h;
    }
    return out;
  }
};

TEST_F(Recalculation, YearAmountsEqualThePostedPaymentsAndHandBoxesStay) {
  selected({.vendor = 1}, {{40000}});
  selected({.vendor = 1}, {{30000}});
  selected({.vendor = 2}, {{125000}});
  selected({.vendor = 3}, {{20000}});
  ASSERT_TRUE(checkRun().posted);
  ASSERT_TRUE(voidChecks(3).posted);   // paid, then its check voided: not counted
  selected({.vendor = 3}, {{5000}});   // selected but never paid: not counted

  // boxes kept by hand on the row the posting made for this year, and a stale row of an old year
  update<APHistRecord>("APHist", [](APHistRecord& h) { return h.VendorID == 2 && h.Year == 2026; }, [](APHistRecord& h) {
    h.Box7 = rt::Decimal(1);
    h.Box16a = rt::Decimal(12);
  });
  APHistRecord stale;
  stale.RecordID = 901;
  stale.VendorID = 1;
  stale.Year = 2019;
  stale.Amount = rt::Decimal(5);
  put("APHist", stale);
  update<APHistRecord>("APHist", [](APHistRecord&) { return true; }, [](APHistRecord& h) { h.Amount = rt::Decimal(1); });

  std::vector<std::pair<int, int>> steps;
  const BalanceRecalc r = recalculateBalances(rt::today(), [&](int done, int of) { steps.push_back({done, of}); });
  ASSERT_TRUE(r.done) << r.problem;
  EXPECT_EQ(r.vendors, 3);
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps.back(), (std::pair{3, 3}));

  auto h = history();
  for (uint32_t v : {1u, 2u}) {
    ASSERT_TRUE(h.count(key(v, 2026))) << v;
    EXPECT_EQ(money(h[key(v, 2026)].Amount.value()), postedPayments(v, 2026)) << v;
  }
  EXPECT_EQ(money(h[key(1, 2026)].Amount.value()), 70000);
  EXPECT_EQ(money(h[key(2, 2026)].Amount.value()), 125000);
  EXPECT_EQ(h[key(2, 2026)].Box7.value(), rt::Decimal(1)) << "a box entered by hand survives";
  EXPECT_EQ(h[key(2, 2026)].Box16a.value(), rt::Decimal(12));
  EXPECT_FALSE(h.count(key(1, 2019))) << "a year without payments and nothing by hand is removed";
  EXPECT_FALSE(h.count(key(3, 2026))) << "unpaid selections are not payments";
  for (const auto& v : all<APVendorRecord>("APVendor"))
    if (v.VendorID == 1) {
      EXPECT_EQ(money(v.PaidThisYear.value()), 70000);
      EXPECT_EQ(money(v.PaidLastYear.value()), 0);
    }

  // a second run changes nothing
  ASSERT_TRUE(recalculateBalances(rt::today()).done);
  EXPECT_EQ(money(history()[key(1, 2026)].Amount.value()), 70000);

  // without the right to change vendors nothing runs
  UserID = "NOP";
  const BalanceRecalc refused = recalculateBalances(rt::today());
  EXPECT_FALSE(refused.done);
  EXPECT_NE(refused.problem.find("not allowed"), std::string::npos);
}

// The boxes an on-screen 1099 form changes, and what the 1099 history form changes, are written only
// for a user who may change vendors; a row changed by another user since it was read is refused.
TEST_F(Recalculation, BoxesFromAnOnScreenFormNeedTheRightAndTheRowAsRead) {
  selected({.vendor = 2}, {{125000}});
  ASSERT_TRUE(checkRun().posted);
  db::Buffer<APHistRecord> row("APHist");
  db::Access<APHistRecord> rows(row);
  row.VendorID = 2;
  row.Year = 2026;
  ASSERT_EQ(rows.Fetch(APHistRecord::KeyVendorYear), db::Level::Benign);
  row.Box16a = rt::Decimal(40);
  EXPECT_NE(saveHistoryBoxes(row, "NOP").find("not allowed"), std::string::npos);
  EXPECT_EQ(history()[key(2, 2026)].Box16a.value(), rt::Decimal(0)) << "refused: nothing written";
  ASSERT_EQ(saveHistoryBoxes(row, "ANN"), "");
  EXPECT_EQ(history()[key(2, 2026)].Box16a.value(), rt::Decimal(40));

  update<APHistRecord>("APHist", [](APHistRecord& h) { return h.VendorID == 2; }, [](APHistRecord& h) { h.Box7 = rt::Decimal(1); });
  row.Box16a = rt::Decimal(50);   // the form's copy is older than the row now
  EXPECT_NE(saveHistoryBoxes(row, "ANN"), "");
  EXPECT_EQ(history()[key(2, 2026)].Box16a.value(), rt::Decimal(40));

  // the history form likewise: its row and the vendor's 1099 settings it edits are written only for
  // a user who may change vendors, and never over a vendor changed at another station since the form
  // read it
  const auto vendor2 = [this] {
    for (const auto& v : all<APVendorRecord>("APVendor"))
      if (v.VendorID == 2) return v;
    ADD_FAILURE() << "vendor 2 is not on file";
    return APVendorRecord();
  };
  ASSERT_EQ(rows.Fetch(APHistRecord::KeyVendorYear), db::Level::Benign);
  db::Buffer<APVendorRecord> vendor("APVendor");
  ASSERT_TRUE(placeVendor(vendor, 2));
  row.Amount = rt::Decimal(1300);
  vendor.FederalID = "11-1111111";
  EXPECT_NE(saveHistoryForm(row, vendor, false, "", "NOP").find("not allowed"), std::string::npos);
  EXPECT_EQ(history()[key(2, 2026)].Amount.value(), rt::Decimal(1250)) << "refused: nothing written";
  EXPECT_NE(rt::clip(vendor2().FederalID.str()), "11-1111111");
  update<APVendorRecord>("APVendor", [](APVendorRecord& v) { return v.VendorID == 2; }, [](APVendorRecord& v) { v.Print1099 = 2; });
  EXPECT_NE(saveHistoryForm(row, vendor, false, "", "ANN"), "");
  EXPECT_EQ(vendor2().Print1099, 2) << "the other station's 1099 type stays";
  EXPECT_NE(rt::clip(vendor2().FederalID.str()), "11-1111111");
  EXPECT_EQ(history()[key(2, 2026)].Amount.value(), rt::Decimal(1250));
}

// A 1099-INT allocated by hand is held to the year's amount as the 1099-MISC is: a payment posted
// after the boxes were allocated leaves them short, and the print run and the file refuse it, naming
// the figures the payment records hold.
TEST_F(Recalculation, AnInterestFormAllocatedByHandIsRefusedWhenALaterPaymentLeavesItShort) {
  update<APVendorRecord>("APVendor", [](APVendorRecord& v) { return v.VendorID == 2; }, [](APVendorRecord& v) {
    v.Print1099 = 2;   // 1099-INT
    v.Print1099Box = kHandAllocated;
  });
  const int year = int(rt::year(rt::today()));
  selected({.vendor = 2}, {{100000}});
  ASSERT_TRUE(checkRun().posted);
  // the year's amount allocated by hand to the interest box, as the preview saves it
  {
    db::Buffer<APHistRecord> row("APHist");
    db::Access<APHistRecord> rows(row);
    row.VendorID = 2;
    row.Year = int16_t(year);
    ASSERT_EQ(rows.Fetch(APHistRecord::KeyVendorYear), db::Level::Benign);
    row.Box1 = row.Amount.value();
    ASSERT_EQ(saveHistoryBoxes(row, "ANN"), "");
  }
  EXPECT_EQ(allocationProblems({2}, year, {Form::Int}), std::vector<std::string>{}) << "allocated in full";

  // paid again after the allocation
  selected({.vendor = 2}, {{50000}});
  ASSERT_TRUE(checkRun().posted);
  const long long paid = postedPayments(2, year), allocated = money(history()[key(2, year)].Box1.value());
  ASSERT_EQ(paid, 150000);
  ASSERT_EQ(allocated, 100000);
  auto text = [](long long c) { return rt::clip(rt::left(rt::Picture("@n20.2").format(rt::Decimal::fromScaled(c, 2)))); };
  const std::string expected = "the boxes allocated by hand add up to " + text(allocated) + ", " + text(paid - allocated) +
                               " less than the " + text(paid) + " paid in " + std::to_string(year);
  const auto problems = allocationProblems({2}, year, {Form::Int});
  ASSERT_EQ(problems.size(), 1u) << "the print run refuses it";
  EXPECT_EQ(problems[0].rfind("Vendor 2 (", 0), 0u) << problems[0];
  EXPECT_NE(problems[0].find(expected), std::string::npos) << problems[0];
  APVendorRecord v;
  for (const auto& x : all<APVendorRecord>("APVendor"))
    if (x.VendorID == 2) v = x;
  EXPECT_NE(payeeOf(v, history()[key(2, year)], year).allocation.find(expected), std::string::npos) << "the file refuses it";
  EXPECT_EQ(allocationProblems({2}, year, {Form::Misc, Form::Nec}), std::vector<std::string>{}) << "a form not printed";
  // the company's 1099 minimum: a vendor paid the minimum is printed (and refused), one paid less is not
  for (const auto& [minimum, refused] : {std::pair{"1500.00", true}, std::pair{"1500.01", false}}) {
    update<SystemsRecord>("Systems", [](const SystemsRecord&) { return true; },
                          [m = minimum](SystemsRecord& s) { s.MinimumAmount1099 = *rt::Decimal::parse(m); });
    EXPECT_EQ(allocationProblems({2}, year, {Form::Int}).size(), refused ? 1u : 0u) << "minimum " << minimum;
  }
}

// The 1099 options are their family's one record, made on first use beside the saved settings of
// other reports in the same file (here the lien waivers'), never one of theirs; made, they name the
// company's state as the payer's and its number in that state as the payroll states keep it.
TEST_F(Recalculation, TheOptionsAreTheirFamilysOwnRecordBesideOtherReports) {
  update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& s) { s.DefaultState = "CA"; });
  PRStateRecord ca;
  ca.StateID = 1;
  ca.State = "CA";
  ca.StateTaxID = "123-4567-8";
  put("PRState", ca);
  std::string problem;
  ASSERT_TRUE(twkap::lien::readSettings(true, &problem).found) << problem;
  const auto before = all<APLimitsRecord>("APLimits");
  ASSERT_EQ(before.size(), 1u);
  APLimitsRecord o;
  ASSERT_EQ(fetchOptions(o), "");
  EXPECT_EQ(rt::clip(o.Report.str()), kOptionsFamily);
  EXPECT_EQ(rt::clip(o.ReportTitle.str()), "Limit for Printing 1099s");
  EXPECT_EQ(rt::clip(o.NameTo.str()), "Normal");
  EXPECT_EQ(rt::clip(o.ReportFormat.str()), "CA");
  EXPECT_EQ(rt::clip(o.NameFrom.str()), "123-4567-8");
  EXPECT_EQ(all<APLimitsRecord>("APLimits").size(), 2u);
  APLimitsRecord again;
  ASSERT_EQ(fetchOptions(again), "");
  EXPECT_EQ(again.LimitID, o.LimitID) << "made once";
  EXPECT_EQ(all<APLimitsRecord>("APLimits").size(), 2u);
}

// What a form reports for one vendor and year, and what it adds to its 1096's total amount reported:
// the chosen box takes the year's amount when that year's form has the box (else no box does), the
// boxes that are no part of the payments stay as stored, every other box reports 0.
TEST(FormBoxes, TheChosenBoxAndTheKeptBoxesOfEachFormAndYear) {
  const auto money = [](const char* a) { return *rt::Decimal::parse(a); };
  struct Case {
    const char* what;
    uint8_t form;   // the vendor's 1099 type: 1 MISC, 2 INT, 3 NEC
    int year;
    uint8_t box;    // the vendor's chosen box
    std::map<int, const char*> stored;     // the history row's boxes; its amount is 1,000.00
    std::map<int, const char*> reported;   // the boxes reported; every other box 0
    bool placed;
    const char* total;
  };
  const Case cases[] = {
      {"NEC from 2025: the excess golden parachute of box 3 kept, and in the total", 3, 2025, 1,
       {{3, "200.00"}, {4, "50.00"}}, {{1, "1000.00"}, {3, "200.00"}, {4, "50.00"}}, true, "1200.00"},
      {"NEC before 2025 has no box 3", 3, 2024, 1, {{3, "200.00"}, {4, "50.00"}}, {{1, "1000.00"}, {4, "50.00"}}, true, "1000.00"},
      {"MISC 2026 medical and health care payments (box 6)", 1, 2026, 6, {{1, "40.00"}}, {{6, "1000.00"}}, true, "1000.00"},
      {"MISC 2026 nonqualified deferred compensation (box 14), in the total", 1, 2026, 14, {}, {{14, "1000.00"}}, true, "1000.00"},
      {"MISC 2019 has no box 12", 1, 2019, 12, {}, {}, false, "0.00"},
      {"MISC 2019 box 9 is the direct-sales mark, no box for money", 1, 2019, 9, {}, {}, false, "0.00"},
      {"INT foreign tax paid (box 6) chosen: reported, not in the total", 2, 2026, 6, {{1, "300.00"}}, {{6, "1000.00"}}, true, "0.00"},
      {"INT has no box 12; the penalty kept", 2, 2026, 12, {{2, "15.00"}}, {{2, "15.00"}}, false, "0.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    APVendorRecord v;
    v.VendorID = 7;
    v.Print1099 = c.form;
    v.Print1099Box = c.box;
    APHistRecord h;
    h.VendorID = 7;
    h.Year = int16_t(c.year);
    h.Amount = money("1000.00");
    const std::map<int, rt::Dec<11, 2>*> field = {{1, &h.Box1}, {2, &h.Box2}, {3, &h.Box3}, {4, &h.Box4}, {6, &h.Box6}};
    for (const auto& [b, amount] : c.stored) *field.at(b) = money(amount);
    const Reported r = reportedBoxes(v, h, c.year);
    for (int b = 1; b <= 14; ++b) {
      const auto it = c.reported.find(b);
      EXPECT_EQ(r.box[size_t(b)], it == c.reported.end() ? rt::Decimal() : money(it->second)) << "box " << b;
    }
    EXPECT_EQ(r.placed, c.placed);
    EXPECT_EQ(formTotal(Form(c.form), c.year, r), money(c.total));
  }
}

TEST(RecipientName, ASemicolonTurnsTheNameAround) {
  const std::pair<const char*, const char*> cases[] = {
      {"Smith; John", "John Smith"}, {"Smith;John  ", "John Smith"}, {"Acme Supply", "Acme Supply"},
      {";Lee", ";Lee"},               {"Smith;", " Smith"},
  };
  for (const auto& [typed, shown] : cases) EXPECT_EQ(reversedName(typed), shown) << typed;
}

TEST(TaxYear, JanuaryAndFebruaryProposeLastYear) {
  EXPECT_EQ(defaultTaxYear(rt::date(2, 15, 2022)), 2021);
  EXPECT_EQ(defaultTaxYear(rt::date(3, 1, 2022)), 2022);
  EXPECT_EQ(maskTin("12-3456789"), "XX-XXX6789");
  EXPECT_EQ(maskTin("123-45-6789"), "XXX-XX-6789");
}

// The change note of the 1099 history form: one line a change (amount, federal id, type, box, in
// that order) under a heading that counts them; no note when nothing changed.
TEST(HistoryNote, OneLineAChangeUnderAHeadingThatCountsThem) {
  const auto money = [](const char* a) { return *rt::Decimal::parse(a); };
  const HistoryKept misc{money("1500.00"), 1, 10, "12-3456789"};
  struct Case {
    const char* what;
    HistoryKept after;
    std::string note;
  };
  const std::string one = "The following change was made to this Vendor record:\r\n";
  const Case cases[] = {
      {"nothing changed", misc, ""},
      {"the amount", {money("1750.00"), 1, 10, "12-3456789"}, one + "> Amount paid in 2021 was changed from 1,500.00 to 1,750.00.\r\n"},
      {"the federal id changed", {money("1500.00"), 1, 10, "98-7654321"},
       one + "> Federal ID was changed from '12-3456789' to '98-7654321'.\r\n"},
      {"the federal id removed and the type to NEC", {money("1500.00"), 3, 10, ""},
       "The following 2 changes were made to this Vendor record:\r\n> Federal ID of '12-3456789' was removed.\r\n"
       "> 1099 Type switched to 1099-NEC\r\n"},
      {"printing off", {money("1500.00"), 0, 10, "12-3456789"}, one + "> 1099 Printing turned off\r\n"},
      {"the type to INT and the box", {money("1500.00"), 2, 1, "12-3456789"},
       "The following 2 changes were made to this Vendor record:\r\n> 1099 Type switched to 1099-INT\r\n"
       "> 1099 Box changed from 10 to 1\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(historyNoteText(misc, c.after, 2021), c.note) << c.what;
  // a federal id typed where there was none
  EXPECT_EQ(historyNoteText({money("1500.00"), 1, 10, ""}, misc, 2021), one + "> Federal ID of '12-3456789' was added.\r\n");
}

}  // namespace
