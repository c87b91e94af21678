// The figures of a subcontract agree wherever they are shown: the status reports' rows, the
// review, the subcontract invoice form's contract figures and the ledger read in SQL; the
// uncompleted-contract test at its boundaries; the limit lines; the repair's dry run, backup and undo.
#include <unistd.h>
#include <fstream>
#include <ctime>
#include <filesystem>
#include <functional>
#include <sstream>

#include "db/store.h"   // the engine, to give a table the layout of an earlier record
#include "change_orders.h"
#include "file_held_elsewhere.h"
#include "fixture.h"
#include "sql_check.h"
#include "twkap/analysis/aging_rules.h"
#include "twkap/vendors/vendor_form_logic.h"

namespace status_test {
namespace {

using Cents = twkap::Cents;

// The picked jobs (texts) or vendors (numbers) of format `id`, stored as the form stores them.
void pick(uint32_t id, const char* type, std::vector<std::string> jobs, std::vector<uint32_t> vendors) {
  twkap::saved_formats::PickedLists l;
  if (!jobs.empty()) l.setTexts(type, jobs);
  if (!vendors.empty()) l.setNumbers(type, vendors);
  std::string error;
  EXPECT_TRUE(twkap::saved_formats::replacePicked(ss::kFormats, id, type, l, error)) << error;
}

const ss::CostEntry* costOf(const ss::Selection& s, const std::string& code) {
  for (const auto& c : s.costs)
    if (c.job == "J2" && c.costCode == code) return &c;
  return nullptr;
}

TEST_F(StatusCompany, AContractsFiguresAreTheSameInTheReportsTheReviewTheInvoiceFormAndTheLedger) {
  billAll();
  const ss::Selection sel = ss::select(format(), 0);
  Sql sql(path());
  struct Case {
    const char* how;
    const char* code;
    Cents original, changeOrders, current;
    Cents billed, thisPeriod, retained, released, backcharged, surcharge, paid, remaining;
    const char* percent;
  } cases[] = {
      // billed by amount: 4,000.00 of which 50.00 backcharged, 10 % retained, paid by the check run
      {"amount", "200S", 1000000, 100000, 1100000, 400000, 400000, 40000, 0, 5000, 0, 355000, 700000, "36.36"},
      // billed by percent: 25 % of 20,000.00, 5 % retained, paid
      {"percent", "300S", 2000000, 0, 2000000, 500000, 500000, 25000, 0, 0, 0, 475000, 1500000, "25.00"},
      // billed by quantity: 100 units at 30.00, 10 % retained, not paid
      {"quantity", "400S", 1500000, 0, 1500000, 300000, 300000, 30000, 0, 0, 0, 0, 1200000, "20.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    const ss::CostEntry* e = costOf(sel, c.code);
    ASSERT_NE(e, nullptr);
    // the reports' figures (one routine for the detail and the summary)
    const ss::Figures f = ss::figuresOf(*e);
    EXPECT_EQ(f.original, c.original);
    EXPECT_EQ(f.changeOrders, c.changeOrders);
    EXPECT_EQ(f.current, c.current);
    EXPECT_EQ(f.billed.gross, c.billed);
    EXPECT_EQ(f.billed.withheld, c.retained);
    EXPECT_EQ(f.billed.remaining, c.retained - c.released);
    EXPECT_EQ(f.billed.backcharges, c.backcharged + c.surcharge);
    EXPECT_EQ(f.billed.net, c.billed - c.retained - c.backcharged - c.surcharge);
    EXPECT_EQ(f.paid.net, c.paid);
    EXPECT_EQ(f.billed.balance, c.current - f.billed.net - f.billed.backcharges);
    // the paid row counts what paid invoices withheld and backcharged, and nothing of an open one
    const bool paidInvoice = c.paid != 0;
    EXPECT_EQ(f.paid.withheld, paidInvoice ? c.retained : 0);
    EXPECT_EQ(f.paid.backcharges, paidInvoice ? c.backcharged + c.surcharge : 0);
    EXPECT_EQ(f.paid.balance, c.current - c.paid - (paidInvoice ? c.backcharged + c.surcharge : 0));
    EXPECT_EQ(f.remaining(), c.remaining);
    EXPECT_EQ(f.percentComplete().toString(), c.percent);
    // the invoice lines of the detail add up to the same rows
    Cents lines = 0;
    for (const auto& l : ss::invoiceLines("J2", c.code)) lines += l.gross;
    EXPECT_EQ(lines, c.billed);

    // the review of the subcontract
    const ss::Review r = ss::reviewOf(costLine(c.code));
    EXPECT_EQ(r.original, c.original);
    EXPECT_EQ(r.changeOrders, c.changeOrders);
    EXPECT_EQ(r.current, c.current);
    EXPECT_EQ(r.grossBilled, c.billed);
    EXPECT_EQ(r.totalRetention, c.retained);
    EXPECT_EQ(r.paidRetention, c.released);
    EXPECT_EQ(r.backcharges, c.backcharged + c.surcharge);
    EXPECT_EQ(r.paidNet, c.paid);
    EXPECT_EQ(r.grossRemaining(), c.remaining);
    EXPECT_EQ(r.gtTotal(), c.billed);

    // the subcontract invoice form's contract figures for the next invoice of the contract
    APInvBRecord next;
    next.JobID = "J2";
    next.CostCode = c.code;
    const auto cf = inv::contractFigures(inv::ContractForm::Subcontract, next);
    EXPECT_EQ(twkap::cents(cf.originalContract), c.original);
    EXPECT_EQ(twkap::cents(cf.changeOrders), c.changeOrders);
    EXPECT_EQ(twkap::cents(cf.currentBudget), c.current);
    EXPECT_EQ(twkap::cents(cf.priorBillingAmount), c.billed);
    EXPECT_EQ(twkap::cents(inv::retainedAmount(inv::ContractForm::Subcontract, "J2", c.code)), c.retained - c.released);

    // the ledger: the posted invoices and their posted payments, in SQL
    const std::string where = std::string(" FROM \"APInv\" WHERE \"JobID\" = 'J2' AND \"CostCode\" = '") + c.code + "'";
    EXPECT_EQ(sql.number("SELECT SUM(\"ApprovedAmount\" + \"BackCharged\" + \"WCSurchargeAmount\")" + where), c.billed);
    EXPECT_EQ(sql.number("SELECT SUM(\"Retention\")" + where), c.retained);
    EXPECT_EQ(sql.number("SELECT SUM(\"RetentionBillingsApplied\")" + where), c.released);
    EXPECT_EQ(sql.number("SELECT SUM(\"BackCharged\")" + where), c.backcharged);
    EXPECT_EQ(sql.number("SELECT SUM(\"WCSurchargeAmount\")" + where), c.surcharge);
    EXPECT_EQ(sql.number("SELECT COALESCE(SUM(p.\"AmountPaid\"), 0) FROM \"APInvPmt\" p JOIN \"APInv\" i ON i.\"InvoiceID\" = p.\"InvoiceID\" "
                         "WHERE p.\"Posted\" = 1 AND i.\"JobID\" = 'J2' AND i.\"CostCode\" = '" +
                         std::string(c.code) + "'"),
              c.paid);
  }
  // the job's and the report's totals add the cost codes up
  ss::Figures job;
  for (const auto& c : sel.costs) job.add(ss::figuresOf(c));
  job.close();
  EXPECT_EQ(job.current, 4600000);
  EXPECT_EQ(job.billed.gross, 1200000);
  EXPECT_EQ(job.paid.net, 830000);
  EXPECT_EQ(job.billed.balance, job.current - job.billed.net - job.billed.backcharges);
}

// One subcontract invoice of 1,000.00 approved, 100.00 retained and 50.00 charged back, 300.00 of it
// paid by a check run and 200.00 selected for payment since, as the review shows it: Net Billings
// 400.00 not paid, 200.00 scheduled, 300.00 paid, 900.00 in all; Gross Amount Billed 1,050.00. A
// workers' compensation surcharge charged back on top is billed and backcharged as well, in the
// review and on the detail's invoice line.
TEST_F(StatusCompany, TheReviewOfAPartlyPaidInvoiceWithAPaymentSelected) {
  struct Case {
    const char* what;
    const char* code;
    uint32_t vendor;
    const char* thisInvoice;
    const char* surcharge;
    Cents grossBilled, backcharges;
  } cases[] = {
      {"without a surcharge", "200S", 1, "1050", "0", 105000, 5000},
      {"with a surcharge of 20.00", "300S", 2, "1070", "20", 107000, 7000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    twkap::invoices::TradeEntry e = newEntry(c.vendor, std::string("W-") + c.code, "S");
    e.inv.JobID = "J2";
    e.inv.CostCode = c.code;
    inv::SubcontractBilling b;
    inv::loadContract(b, e.inv);
    b.thisInvoice() = dec(c.thisInvoice);
    inv::billingEntered(inv::BillingEntry::ThisInvoiceAmount, b, e.inv);
    e.inv.BackCharged = dec("50");
    e.inv.BackChargeAccountType = "G/L Account";
    e.inv.BackChargeAccount = "5100";
    inv::calcInvoiceTotals(b, e.inv);
    e.inv.Retention = dec("100");
    inv::billingEntered(inv::BillingEntry::RetentionAmount, b, e.inv);
    if (dec(c.surcharge) != rt::Decimal()) {
      e.inv.WCSurchargeAmount = dec(c.surcharge);
      inv::surchargeAmountEntered(b, e.inv);
    }
    e.inv.PreTaxAmount = e.inv.ApprovedAmount;
    ASSERT_TRUE(twkap::invoices::storeSubcontractEntry(answers, e, twkap::readCompanySettings(), std::nullopt)) << answers.text();
    ASSERT_TRUE(postBatch().posted);
    const APInvRecord posted = postedNo(e.inv.InvoiceNo.str());
    ASSERT_EQ(twkap::cents(posted.ApprovedAmount.value()), 100000);
    ASSERT_EQ(twkap::cents(posted.Retention.value()), 10000);
    ASSERT_EQ(twkap::cents(posted.WCSurchargeAmount.value()), twkap::cents(dec(c.surcharge)));
    pendingPayment(posted.InvoiceID, 30000);
    std::string problem;
    ASSERT_TRUE(checkRun(&problem).posted) << problem;
    pendingPayment(posted.InvoiceID, 20000);

    const ss::Review r = ss::reviewOf(costLine(c.code));
    EXPECT_EQ(r.unpaidNet, 40000);
    EXPECT_EQ(r.scheduledNet, 20000);
    EXPECT_EQ(r.paidNet, 30000);
    EXPECT_EQ(r.totalNet, 90000);
    EXPECT_EQ(r.unpaidRetention, 10000);
    EXPECT_EQ(r.totalRetention, 10000);
    EXPECT_EQ(r.backcharges, c.backcharges);
    EXPECT_EQ(r.gtUnpaid(), 40000 + 10000 + c.backcharges);
    EXPECT_EQ(r.gtTotal(), 90000 + 10000 + c.backcharges);
    EXPECT_EQ(r.grossBilled, c.grossBilled);
    ASSERT_EQ(r.invoices.size(), 1u);
    EXPECT_EQ(r.invoices[0].payments, 30000) << "what the check run paid, not the payment selected since";
    EXPECT_EQ(r.invoices[0].backcharge, c.backcharges);
    // the detail's line of the invoice: the surcharge in its gross and its backcharges
    const auto lines = ss::invoiceLines("J2", c.code);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].gross, c.grossBilled);
    EXPECT_EQ(lines[0].backcharged, c.backcharges);
  }
}

// A subcontract not yet billed: nothing billed, the whole contract left, no invoice rows; a line
// without its subcontractor on file says so.
TEST_F(StatusCompany, AReviewBeforeAnyInvoiceLeavesTheWholeContract) {
  const ss::Review r = ss::reviewOf(costLine("200S"));
  EXPECT_EQ(r.current, 1100000);
  EXPECT_EQ(r.grossRemaining(), r.current);
  for (Cents c : {r.gtUnpaid(), r.gtScheduled(), r.gtPaid(), r.gtTotal(), r.grossBilled, r.backcharges, r.totalRet})
    EXPECT_EQ(c, 0);
  EXPECT_TRUE(r.invoices.empty());
  JCCostRecord orphan = costLine("300S");
  orphan.VendorNo = 999;
  EXPECT_EQ(ss::reviewOf(orphan).vendorName, "Not yet assigned");
}

TEST_F(StatusCompany, TheInvoiceLinesOfACostCodeShowChecksRetentionAndStatus) {
  const Billed b = billAll();
  const auto paid = ss::invoiceLines("J2", "200S");
  ASSERT_EQ(paid.size(), 1u);
  EXPECT_EQ(paid[0].reference, b.amount);
  EXPECT_EQ(paid[0].status, 'P') << "paid but for its retention";
  EXPECT_EQ(paid[0].checkAmount, 355000);
  EXPECT_NE(paid[0].checkNo.find("1001"), std::string::npos) << paid[0].checkNo;
  const auto open = ss::invoiceLines("J2", "400S");
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0].checkNo, "(________)");
  EXPECT_EQ(open[0].checkAmount, 0);
  EXPECT_TRUE(ss::invoiceLines("J2", "999S").empty());

  // a subcontract of 1,000.00 with a discount of 20.00, paid by the check run with the discount
  // taken: the check and the discount taken both count in its check amount
  line("600S", "Glazing", 2, "5000", "5000");
  const uint32_t discounted = bill(2, "600S", inv::BillingEntry::ThisInvoiceAmount, "1000", "0", "0", "20");
  pendingPayment(discounted, 98000, 2000);
  std::string problem;
  ASSERT_TRUE(checkRun(&problem).posted) << problem;
  const auto taken = ss::invoiceLines("J2", "600S");
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].status, 'P');
  EXPECT_EQ(taken[0].checkAmount, 100000);

  // a credit of 200.00 on another contract of the vendor, paid in one check with an invoice of
  // 1,000.00: the check run keeps the check on the credit's payment only, and its row names it
  line("700S", "Caulking", 2, "5000", "5000");
  const uint32_t charged = bill(2, "700S", inv::BillingEntry::ThisInvoiceAmount, "1000", "0");
  const uint32_t credit = bill(2, "700S", inv::BillingEntry::ThisInvoiceAmount, "-200", "0");
  ASSERT_TRUE(select(charged).done);
  ASSERT_TRUE(select(credit).done);
  ASSERT_TRUE(checkRun(&problem).posted) << problem;
  Sql sql(path());
  const auto checks = sql.rows("SELECT p.\"CheckNo\", i.\"CheckNo\" FROM \"APInvPmt\" p JOIN \"APInv\" i ON i.\"InvoiceID\" = p.\"InvoiceID\" "
                               "WHERE p.\"Posted\" = 1 AND p.\"InvoiceID\" = " + std::to_string(credit));
  ASSERT_EQ(checks.size(), 1u);
  const std::string check = rt::clip(checks[0][0]);
  ASSERT_FALSE(check.empty());
  ASSERT_EQ(rt::clip(checks[0][1]), "") << "the credit itself keeps no check";
  const auto both = ss::invoiceLines("J2", "700S");
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0].reference, credit);
  EXPECT_EQ(both[0].checkNo.substr(0, check.size() + 1), check + " ") << both[0].checkNo;
  EXPECT_EQ(both[0].checkAmount, -20000);
  EXPECT_EQ(both[1].checkNo.substr(0, check.size() + 1), check + " ") << "one check pays both: " << both[1].checkNo;
}

// Job J2 weighs, over its posted invoices: current 46,000.00, billed net 11,000.00 (balance
// 35,000.00) and paid net 8,300.00 (balance 37,700.00).
TEST_F(StatusCompany, TheUncompletedContractTestAtItsBoundaries) {
  const Billed b = billAll();
  // an invoice the shared file holds unposted (as another program of the suite may keep one) on a
  // J2 code weighs nothing in the test
  APInvRecord unposted = PayCompany::stored(b.quantity);
  for (const auto& i : all<APInvRecord>("APInv")) unposted.InvoiceID = std::max(unposted.InvoiceID, i.InvoiceID + 1);
  unposted.InvoiceNo = "NOT-POSTED";
  unposted.Posted = 0;
  unposted.Payments = rt::Decimal();
  put("APInv", unposted);
  // the current contract of a J2 budget line, as the job-cost module keeps it
  const auto letFor = [&](const std::string& code, const char* budget) {
    update<JCCostRecord>(
        "JCCost", [&](JCCostRecord& l) { return l.JobID.str() == "J2" && l.EntryMask.str() == code; },
        [&](JCCostRecord& l) { l.CurrentBudget = dec(budget); });
  };
  // the contracts as let (46,000.00), or cut to 9,650.00 below what was billed: billed balance
  // -1,350.00, paid balance 1,350.00
  struct Case {
    const char* tolerance;
    const char *b200, *b300, *b400;
    bool completed;
    Cents billed, paid;
    uint8_t uncompletedOnly = 1;
  } cases[] = {{"37700", "11000", "20000", "15000", true, 3500000, 3770000},
               {"37699", "11000", "20000", "15000", false, 0, 0},
               {"37700.99", "11000", "20000", "15000", true, 3500000, 3770000},
               {"0", "11000", "20000", "15000", false, 0, 0},
               {"99999", "11000", "20000", "15000", true, 3500000, 3770000},
               {"1350", "4000", "5000", "650", true, -135000, 135000},
               {"1349", "4000", "5000", "650", false, 0, 0},
               // not asked for uncompleted contracts only: every job stays, whatever its balances
               {"99999", "11000", "20000", "15000", false, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tolerance) + " on " + c.b200 + " " + c.b300 + " " + c.b400);
    for (auto [code, budget] : {std::pair{"200S", c.b200}, std::pair{"300S", c.b300}, std::pair{"400S", c.b400}})
      letFor(code, budget);
    APLimitsRecord f = format();
    f.NonJob = c.uncompletedOnly;
    f.FPTo = ss::wholeTolerance(dec(c.tolerance));
    const ss::Selection s = ss::select(f, 0);
    ASSERT_EQ(s.jobs.size(), 1u);
    EXPECT_EQ(!s.jobs[0].uncompleted, c.completed);
    EXPECT_EQ(s.billedDifferential, c.billed);
    EXPECT_EQ(s.paidDifferential, c.paid);
  }
  letFor("200S", "11000");
  letFor("300S", "20000");
  letFor("400S", "15000");
  // by subcontractor each subcontractor is weighed alone, backcharges included
  APLimitsRecord f = format();
  f.NonJob = 1;
  f.NameTo = "S";
  f.FPTo = dec("1000");
  line("500S", "Finished", 2, "0", "0");   // nothing left: the line is dropped
  const ss::Selection s = ss::select(f, 0);
  EXPECT_EQ(s.subs.size(), 3u);
  for (const auto& sub : s.subs) EXPECT_TRUE(sub.uncompleted) << sub.vendor;
  EXPECT_EQ(costOf(s, "500S"), nullptr);
  // steel erection: 11,000.00 let, 3,550.00 net and 50.00 backcharged, all paid: both balances
  // 7,400.00, completed at a tolerance of 7,400
  f.FPTo = dec("7400");
  const ss::Selection steel = ss::select(f, 0);
  for (const auto& sub : steel.subs) EXPECT_EQ(sub.uncompleted, sub.vendor != 1) << sub.vendor;
  EXPECT_EQ(steel.billedDifferential, 740000);
  EXPECT_EQ(steel.paidDifferential, 740000);
  // paving: 15,000.00 let, 2,700.00 net and nothing paid: billed balance 12,300.00, paid balance
  // 15,000.00; completed only once both lie within the tolerance
  for (const auto& [tolerance, completed] : {std::pair{"12300", false}, std::pair{"15000", true}}) {
    f.FPTo = dec(tolerance);
    const ss::Selection paving = ss::select(f, 0);
    for (const auto& sub : paving.subs)
      if (sub.vendor == 3) {
        EXPECT_EQ(!sub.uncompleted, completed) << "at " << tolerance;
      }
  }
  // a workers' compensation surcharge charged back weighs as a backcharge: steel erection billed
  // 1,000.00 more with 20.00 surcharged (not paid); every subcontractor completed, the billed
  // differential is the contracts less each posted invoice's net and what it charged back
  {
    twkap::invoices::TradeEntry e = newEntry(1, "W-200S", "S");
    e.inv.JobID = "J2";
    e.inv.CostCode = "200S";
    inv::SubcontractBilling bl;
    inv::loadContract(bl, e.inv);
    bl.thisInvoice() = dec("1000");
    inv::billingEntered(inv::BillingEntry::ThisInvoiceAmount, bl, e.inv);
    inv::calcInvoiceTotals(bl, e.inv);
    e.inv.WCSurchargeAmount = dec("20");
    inv::surchargeAmountEntered(bl, e.inv);
    e.inv.PreTaxAmount = e.inv.ApprovedAmount;
    ASSERT_TRUE(twkap::invoices::storeSubcontractEntry(answers, e, twkap::readCompanySettings(), std::nullopt)) << answers.text();
    ASSERT_TRUE(postBatch().posted);
    ASSERT_EQ(twkap::cents(postedNo("W-200S").WCSurchargeAmount.value()), 2000);
  }
  f.FPTo = dec("99999");
  const ss::Selection all = ss::select(f, 0);
  for (const auto& sub : all.subs) EXPECT_FALSE(sub.uncompleted) << sub.vendor;
  Sql sql(path());
  EXPECT_EQ(all.billedDifferential,
            4600000 - sql.number("SELECT SUM(\"ApprovedAmount\" - \"Retention\" + \"BackCharged\" + \"WCSurchargeAmount\") FROM \"APInv\" "
                                 "WHERE \"JobID\" = 'J2' AND \"Posted\" = 1"));
}

TEST_F(StatusCompany, TheSelectionFollowsTheFormat) {
  billAll();
  struct Case {
    const char* what;
    std::function<void(APLimitsRecord&)> set;
    size_t costs;
  } cases[] = {
      {"everything", [](APLimitsRecord&) {}, 3},
      {"vendor range", [](APLimitsRecord& f) { f.SelectedVendors = 1, f.VendorFrom = 2, f.VendorTo = 3; }, 2},
      {"cost code range", [](APLimitsRecord& f) { f.SelectedCostCodes = 1, f.CostCodeFrom = "300S", f.CostCodeTo = "999"; }, 2},
      {"cost code range ending on a code", [](APLimitsRecord& f) { f.SelectedCostCodes = 1, f.CostCodeFrom = "200S", f.CostCodeTo = "300S"; }, 2},
      {"job range as text", [](APLimitsRecord& f) { f.SelectedJobs = 1, f.JobFrom = "J10", f.JobTo = "J3"; }, 3},
      {"another job", [](APLimitsRecord& f) { f.SelectedJobs = 1, f.JobFrom = "J3", f.JobTo = "J9"; }, 0},
      {"inactive jobs left out", [](APLimitsRecord& f) { f.PayStatusUnposted = 0; }, 3},
      {"materials", [](APLimitsRecord& f) { f.DuplicateAmount = 1; }, 0},
      {"group code", [](APLimitsRecord& f) { f.LabelFormat = "300"; }, 1},
      {"job list", [](APLimitsRecord& f) { f.SelectedJobs = 2, f.LimitID = 41, pick(41, "JobID", {"J2"}, {}); }, 3},
      {"job list of another job", [](APLimitsRecord& f) { f.SelectedJobs = 2, f.LimitID = 42, pick(42, "JobID", {"J3"}, {}); }, 0},
      {"vendor list", [](APLimitsRecord& f) { f.SelectedVendors = 2, f.LimitID = 43, pick(43, "VendorID", {}, {1, 3}); }, 2},
      {"a vendor test every vendor passes", [](APLimitsRecord& f) { f.LimitID = 44, pick(44, "APVendorUD", {"1=*"}, {}); }, 3},
      {"a vendor test no vendor passes", [](APLimitsRecord& f) { f.LimitID = 45, pick(45, "APVendorUD", {"1=Z*"}, {}); }, 0},
      {"a job test the job passes", [](APLimitsRecord& f) { f.LimitID = 46, pick(46, "JCHeaderUD", {"1=*"}, {}); }, 3},
      {"a job test the job fails", [](APLimitsRecord& f) { f.LimitID = 47, pick(47, "JCHeaderUD", {"1=Z*"}, {}); }, 0},
  };
  for (const Case& c : cases) {
    APLimitsRecord f = format();
    c.set(f);
    EXPECT_EQ(ss::select(f, 0).costs.size(), c.costs) << c.what;
  }
  // the manager restriction: only jobs with a manager row for the employee
  EXPECT_TRUE(ss::select(format(), 7).costs.empty());
  addManager("J2", 7);
  EXPECT_EQ(ss::select(format(), 7).costs.size(), 3u);

  // the print order: by number J1 before J2, by name Harbor Library (J2) before Westgate School
  // (J1); by subcontractor, the subcontractors by number or by name (the third a namesake of the
  // first, kept after it), each one's jobs under it
  JCHeaderRecord j;
  j.JobID = "J1";
  j.JobName = "Westgate School";
  j.Active = 1;
  put("JCHeader", j);
  JCCostRecord other = costLine("300S");
  other.RecordID = "J1-300S";
  other.JobID = "J1";
  put("JCCost", other);
  ASSERT_TRUE(saveVendor(3, [](APVendorRecord& v) { v.VendorName = "Vendor 1"; }));
  using Listed = std::vector<std::pair<std::string, uint32_t>>;
  const struct {
    const char *order, *by;
    Listed jobs;
    std::vector<uint32_t> subs;
  } orders[] = {
      {"N", "J", {{"J1", 0}, {"J2", 0}}, {}},
      {"A", "J", {{"J2", 0}, {"J1", 0}}, {}},
      {"N", "S", {{"J2", 1}, {"J1", 2}, {"J2", 2}, {"J2", 3}}, {1, 2, 3}},
      {"A", "S", {{"J2", 1}, {"J2", 3}, {"J1", 2}, {"J2", 2}}, {1, 3, 2}},
  };
  for (const auto& o : orders) {
    APLimitsRecord f = format();
    f.PrintOrder = o.order;
    f.NameTo = o.by;
    const ss::Selection sel = ss::select(f, 0);
    Listed jobs;
    for (const auto& e : sel.jobs) jobs.push_back({e.job, e.vendor});
    std::vector<uint32_t> subs;
    for (const auto& e : sel.subs) subs.push_back(e.vendor);
    EXPECT_EQ(jobs, o.jobs) << "order " << o.order << " by " << o.by;
    EXPECT_EQ(subs, o.subs) << "order " << o.order << " by " << o.by;
  }
  // an inactive job is listed only when the format includes inactive jobs
  j.JobID = "J3";
  j.JobName = "Old Depot";
  j.Active = 0;
  put("JCHeader", j);
  other.RecordID = "J3-300S";
  other.JobID = "J3";
  put("JCCost", other);
  for (const uint8_t inactive : {0, 1}) {
    APLimitsRecord f = format();
    f.PayStatusUnposted = inactive;
    std::vector<std::string> jobs;
    for (const auto& e : ss::select(f, 0).jobs) jobs.push_back(e.job);
    const std::vector<std::string> want = inactive ? std::vector<std::string>{"J1", "J2", "J3"} : std::vector<std::string>{"J1", "J2"};
    EXPECT_EQ(jobs, want) << int(inactive);
  }
  // an inactive subcontractor's contracts are listed only when the format includes inactive vendors
  ASSERT_TRUE(saveVendor(3, [](APVendorRecord& v) { v.Active = 0; }));
  for (const uint8_t inactive : {0, 1}) {
    APLimitsRecord f = format();
    f.SelectedRef = inactive;
    size_t third = 0, others = 0;
    for (const auto& c : ss::select(f, 0).costs) ++(c.vendor == 3 ? third : others);
    EXPECT_EQ(third, inactive ? 1u : 0u) << int(inactive);
    EXPECT_EQ(others, 4u) << int(inactive);
  }
  // a subcontract line let to no subcontractor is no contract
  line("800S", "Not yet let", 0, "1000", "1000");
  EXPECT_EQ(costOf(ss::select(format(), 0), "800S"), nullptr);
}

// The format's manager filters take the job's managers (its JCManager rows), each in the role of
// the employee: project manager 7 manages J2 only once a row names him, and a superintendent
// filter on him finds nothing.  The job's manager lists alone do not count (J2's list names 7 as
// another job-cost program may leave it, with no manager row).
TEST_F(StatusCompany, TheManagerFiltersTakeTheJobsManagersInTheirRoles) {
  billAll();
  ASSERT_EQ(addEmployee("Lee Ortega", false, true), 8u) << "numbered after employee 7";
  struct Case {
    const char *pm, *super;
    size_t costs;
  };
  const auto run = [](std::initializer_list<Case> cases, const char* stage) {
    for (const Case& c : cases) {
      APLimitsRecord f = format();
      f.RefFrom = dec(c.pm);
      f.RefTo = dec(c.super);
      EXPECT_EQ(ss::select(f, 0).costs.size(), c.costs) << stage << ": project manager " << c.pm << ", superintendent " << c.super;
    }
  };
  run({{"7", "0", 0}, {"0", "8", 0}}, "no manager rows, though J2's list names 7");
  addManager("J2", 7);
  run({{"7", "0", 3}, {"0", "7", 0}, {"8", "0", 0}, {"0", "8", 0}}, "7 manages J2");
  addManager("J2", 8);
  run({{"7", "8", 3}, {"0", "8", 3}, {"8", "0", 0}, {"8", "8", 0}, {"7", "7", 0}}, "7 and 8 manage J2");
}

// Budget lines of the types between material and subcontract (N to R) never stand for a contract:
// neither contents takes them, and on a subcontract's own code the subcontract line's figures stand.
// This program's cost codes have no such types (another job-cost program may keep them in the
// shared file), so the lines are written here as that program leaves them.
TEST_F(StatusCompany, ContentsTakeOnlyTheirOwnCostType) {
  billAll();
  for (const char* type : {"N", "O", "P", "Q", "R"}) {
    JCCostRecord c = costLine("200S");
    c.RecordID = std::string("J2-200") + type;
    c.CostType = type;
    c.Description = std::string("Type ") + type + " line";
    c.CurrentBudget = dec("99999");
    put("JCCost", c);   // the subcontract's own code, read before its S line
    c.RecordID = std::string("J2-260") + type;
    c.EntryMask = c.CostCode = std::string("260") + type;
    put("JCCost", c);
  }
  for (const uint8_t contents : {0, 1}) {
    APLimitsRecord f = format();
    f.DuplicateAmount = contents;
    const ss::Selection sel = ss::select(f, 0);
    for (const char* type : {"N", "O", "P", "Q", "R"}) EXPECT_EQ(costOf(sel, std::string("260") + type), nullptr) << type;
    if (contents == 1) {
      EXPECT_TRUE(sel.costs.empty()) << "no material line";
      continue;
    }
    const ss::CostEntry* own = costOf(sel, "200S");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->description, "Steel erection");
    EXPECT_EQ(own->current, 1100000);
    EXPECT_EQ(sel.costs.size(), 3u);
  }
  // a second subcontract line on 200S, let to vendor 3: by job the code is listed once, as its
  // first line; by subcontractor once under each of them
  JCCostRecord second = costLine("200S");
  second.RecordID = "J2-200S-2";
  second.VendorNo = 3;
  second.Description = "Steel, second crew";
  put("JCCost", second);
  for (const char* by : {"J", "S"}) {
    APLimitsRecord f = format();
    f.NameTo = by;
    std::vector<std::pair<uint32_t, std::string>> listed;
    for (const auto& c : ss::select(f, 0).costs)
      if (c.costCode == "200S") listed.push_back({c.vendor, c.description});
    const std::vector<std::pair<uint32_t, std::string>> want =
        *by == 'J' ? std::vector<std::pair<uint32_t, std::string>>{{1, "Steel erection"}}
                   : std::vector<std::pair<uint32_t, std::string>>{{1, "Steel erection"}, {3, "Steel, second crew"}};
    EXPECT_EQ(listed, want) << "by " << by;
  }
}

TEST_F(StatusCompany, TheLimitLinesOfAFormat) {
  APLimitsRecord f;
  ss::primeFormat(f);
  f.ReportTitle = "Plain";
  EXPECT_EQ(ss::limitLines(f, 0),
            (std::vector<std::string>{"Accounts Payable > Reports > Subcontract Report", "Report Title: Plain", "Inactive Jobs Excluded"}));
  f.SelectedVendors = 1;
  EXPECT_EQ(ss::limitLines(f, 0)[2], "Vendors: 0 TO 0");
  // a job list longer than a line ends at the last blank from position 90, then "..."
  std::vector<std::string> jobs;
  for (int i = 0; i < 20; ++i) jobs.push_back("JOB" + std::to_string(1000 + i));
  const std::string joined = ss::joinedLine("Jobs:", jobs);
  EXPECT_EQ(joined.substr(joined.size() - 3), "...");
  EXPECT_LE(joined.size(), 103u);
  EXPECT_EQ(joined.rfind("Jobs: JOB1000 JOB1001", 0), 0u);
  // user-defined tests: a field beyond 15 prints the start alone; many tests pass twelve lines
  f.SelectedVendors = 0;
  std::string error;
  ASSERT_TRUE(ss::saveFormat(f, nullptr, error)) << error;
  twkap::saved_formats::PickedLists p;
  std::vector<std::string> tests = {"16=X"};
  for (int i = 1; i <= 12; ++i) tests.push_back(std::to_string(i) + "=A");
  p.setTexts("APVendorUD", tests);
  ASSERT_TRUE(ss::saveFormat(f, &p, error)) << error;
  f.RefFrom = dec("7");
  const auto lines = ss::limitLines(f, 7);
  EXPECT_GT(lines.size(), 12u);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Vendor User Defined:"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Project Manager: Dana Whitfield"), lines.end());
  EXPECT_EQ(lines.back(), "Jobs managed by Dana Whitfield only");
}

// Each option of a format gives its own line, in the report's order, with the words and values it
// holds: ranges from their own ends, the uncompleted-contract line after the pagination, the
// managers by name, the vendors' user-defined tests before the jobs'.
TEST_F(StatusCompany, TheLimitLinesOfEachOption) {
  const uint32_t super = addEmployee("Lee Ortiz", false, true);
  {
    UserDefRecord p = twkap::loadVendorPrompts();
    const UserDefRecord before = p;
    p.U2 = "Union Local";
    ASSERT_TRUE(twkap::saveVendorPrompts(p, before));
  }
  const std::string path = "Accounts Payable > Reports > Subcontract Report";
  struct Case {
    const char* what;
    std::function<void(APLimitsRecord&)> set;
    std::vector<std::string> lines;   // after the path and the title
  };
  const std::vector<Case> cases = {
      {"job range", [](APLimitsRecord& f) { f.SelectedJobs = 1; f.JobFrom = "A100"; f.JobTo = "B200"; },
       {"Jobs: A100 TO B200", "Inactive Jobs Excluded"}},
      {"vendor range", [](APLimitsRecord& f) { f.SelectedVendors = 1; f.VendorFrom = 3; f.VendorTo = 1045; },
       {"Vendors: 3 TO 1045", "Inactive Jobs Excluded"}},
      {"cost codes and group", [](APLimitsRecord& f) { f.SelectedCostCodes = 1; f.CostCodeFrom = "100"; f.CostCodeTo = "250"; f.LabelFormat = "G7"; },
       {"Cost Codes: 100 TO 250", "Group Code: G7", "Inactive Jobs Excluded"}},
      {"uncompleted by job", [](APLimitsRecord& f) { f.NonJob = 1; f.NameTo = "J"; },
       {"Print Only Jobs with Uncompleted Contracts", "Inactive Jobs Excluded"}},
      {"uncompleted by subcontractor", [](APLimitsRecord& f) { f.NonJob = 1; f.NameTo = "S"; },
       {"Print Only Subcontractors with Uncompleted Contracts", "Inactive Jobs Excluded"}},
      {"inactive both ways", [](APLimitsRecord& f) { f.PayStatusUnposted = 1; f.SelectedRef = 0; },
       {"Inactive Subcontractors Excluded"}},
      {"managers", [&](APLimitsRecord& f) { f.RefFrom = dec("7"); f.RefTo = rt::Decimal(static_cast<long long>(super)); },
       {"Project Manager: Dana Whitfield", "Superintendent: Lee Ortiz", "Inactive Jobs Excluded"}},
      {"every option in order", [&](APLimitsRecord& f) {
         f.SelectedJobs = 1; f.JobFrom = "A"; f.JobTo = "B";
         f.SelectedVendors = 1; f.VendorFrom = 1; f.VendorTo = 2;
         f.SelectedCostCodes = 1; f.CostCodeFrom = "1"; f.CostCodeTo = "2"; f.LabelFormat = "G";
         f.NonJob = 1; f.RefFrom = dec("7"); f.RefTo = rt::Decimal(static_cast<long long>(super)); f.SelectedRef = 0; },
       {"Jobs: A TO B", "Vendors: 1 TO 2", "Cost Codes: 1 TO 2", "Group Code: G", "Print Only Jobs with Uncompleted Contracts",
        "Project Manager: Dana Whitfield", "Superintendent: Lee Ortiz", "Inactive Jobs Excluded", "Inactive Subcontractors Excluded"}},
      {"a job list saved as typed in small letters", [](APLimitsRecord& f) {
         f.SelectedJobs = 2;
         twkap::saved_formats::PickedLists p;
         p.setTexts("JobID", {"j2", "j9"});
         std::string error;
         EXPECT_TRUE(ss::saveFormat(f, &p, error)) << error; },
       {"Jobs: J2 J9", "Inactive Jobs Excluded"}},
  };
  for (const Case& c : cases) {
    APLimitsRecord f;
    ss::primeFormat(f);
    f.ReportTitle = "Options";
    c.set(f);
    std::vector<std::string> want{path, "Report Title: Options"};
    want.insert(want.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(ss::limitLines(f, 0), want) << c.what;
  }
  // the picked lists and the tests come from the format's own rows
  APLimitsRecord f;
  ss::primeFormat(f);
  f.ReportTitle = "Picked";
  f.SelectedJobs = 2;
  f.SelectedVendors = 2;
  std::string error;
  ASSERT_TRUE(ss::saveFormat(f, nullptr, error)) << error;
  pick(f.LimitID, "JobID", {"J2", "J9"}, {});
  pick(f.LimitID, "VendorID", {}, {12, 3});
  twkap::saved_formats::PickedLists t;
  t.setTexts("JCHeaderUD", {"1=North"});
  ASSERT_TRUE(twkap::saved_formats::replacePicked(ss::kFormats, f.LimitID, "JCHeaderUD", t, error)) << error;
  t.setTexts("APVendorUD", {"2=Local 9"});
  ASSERT_TRUE(twkap::saved_formats::replacePicked(ss::kFormats, f.LimitID, "APVendorUD", t, error)) << error;
  const auto lines = ss::limitLines(f, 0);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[2], "Jobs: J2 J9");
  EXPECT_EQ(lines[3].substr(0, 9), "Vendors: ");
  EXPECT_NE(lines[3].find(" 12"), std::string::npos) << lines[3];
  EXPECT_NE(lines[3].find(" 3"), std::string::npos) << lines[3];
  EXPECT_EQ(lines[4], "Inactive Jobs Excluded");
  EXPECT_EQ(lines[5], "Vendor User Defined: Union Local = Local 9");
  EXPECT_EQ(lines[6].substr(0, 18), "Job User Defined: ") << lines[6];
  EXPECT_EQ(lines[6].substr(lines[6].size() - 8), " = North") << lines[6];
}

// A subcontract format among a user's favourite reports: its id, its file and the subcontract caption.
TEST_F(StatusCompany, AFavouriteSubcontractFormatIsCaptionedAsSuch) {
  APLimitsRecord f;
  ss::primeFormat(f);
  f.ReportTitle = "J2 contracts";
  std::string error;
  ASSERT_TRUE(ss::saveFormat(f, nullptr, error)) << error;
  ASSERT_EQ(twkap::saved_formats::addFavourite(ss::kFormats, f.LimitID, "J2 contracts", error), twkap::saved_formats::Favourite::Added)
      << error;
  bool found = false;
  for (const auto& m : all<MemLimitRecord>("MemLimit")) {
    if (m.LimitID != f.LimitID) continue;
    found = true;
    EXPECT_EQ(rt::clip(m.LimitFile.str()), "APLimits");
    EXPECT_EQ(rt::clip(m.Caption.str()), "A/P Subcontract Report");
    EXPECT_EQ(rt::clip(m.ReportTitle.str()), "J2 contracts");
    EXPECT_EQ(rt::clip(m.UserID.str()), rt::clip(UserID.str()));
  }
  EXPECT_TRUE(found);
}

TEST_F(StatusCompany, TheManagerRestrictionOfAUser) {
  update<UserFileRecord>("UserFile", [](UserFileRecord& u) { return u.UserID.str() == "ANN"; }, [](UserFileRecord& u) {
    u.EmployeeID = 7;
    u.Options = "000000000000";
  });
  EXPECT_EQ(ss::managerRestriction("ANN"), 7u);
  update<UserFileRecord>("UserFile", [](UserFileRecord& u) { return u.UserID.str() == "ANN"; },
                         [](UserFileRecord& u) { u.Options = "000000000001"; });
  EXPECT_EQ(ss::managerRestriction("ANN"), 0u) << "the record lets the restriction be switched off";
  // only a "0" keeps the manager to his jobs: a record never saved in the Users window (a blank
  // twelfth character) or any other character does not, in this report and the aging alike
  for (const char* options : {"00000000000", "00000000000 ", "00000000000X", ""}) {
    update<UserFileRecord>("UserFile", [](UserFileRecord& u) { return u.UserID.str() == "ANN"; },
                           [&](UserFileRecord& u) { u.Options = options; });
    EXPECT_EQ(ss::managerRestriction("ANN"), 0u) << "\"" << options << "\"";
    EXPECT_EQ(twkap::analysis::managedJobsEmployee("ANN", nullptr), 0u) << "\"" << options << "\"";
  }
  update<UserFileRecord>("UserFile", [](UserFileRecord& u) { return u.UserID.str() == "ANN"; },
                         [](UserFileRecord& u) { u.Options = "0000000000000"; });
  EXPECT_EQ(ss::managerRestriction("ANN"), 7u);
  EXPECT_EQ(twkap::analysis::managedJobsEmployee("ANN", nullptr), 7u) << "the aging keeps to the same rule";
  update<UserFileRecord>("UserFile", [](UserFileRecord& u) { return u.UserID.str() == "ANN"; },
                         [](UserFileRecord& u) { u.Options = "000000000001"; });
  const ss::ReviewManager m = ss::reviewManager("ANN");
  EXPECT_EQ(m.code, "*7*");
  JCHeaderRecord other;
  other.PMList = "*71*";
  EXPECT_FALSE(ss::managesJob(m, other)) << "the asterisks delimit the ids";
  other.PMList = "*12**7*";
  EXPECT_TRUE(ss::managesJob(m, other));
  // each role looks in its own list of the job: a project manager in the project managers', a
  // superintendent in the superintendents', one who is both in either
  struct Case { bool pm, su; const char* pmList; const char* suList; bool manages; };
  for (const Case& c : {Case{true, false, "*7*", "", true}, Case{true, false, "", "*7*", false},
                        Case{false, true, "", "*7*", true}, Case{false, true, "*7*", "", false},
                        Case{true, true, "*7*", "", true}, Case{true, true, "", "*7*", true},
                        Case{true, true, "*8*", "*9*", false}}) {
    ss::ReviewManager r = m;
    r.projectManager = c.pm;
    r.superintendent = c.su;
    JCHeaderRecord job;
    job.PMList = c.pmList;
    job.SuperList = c.suList;
    EXPECT_EQ(ss::managesJob(r, job), c.manages) << c.pm << c.su << " PM " << c.pmList << " super " << c.suList;
  }
  // a user tied to an employee who is neither a project manager nor a superintendent, or to no
  // employee, is kept to no jobs
  const uint32_t clerk = addEmployee("Lee Ortega", false, false);
  for (const uint32_t employee : {clerk, 0u}) {
    update<UserFileRecord>("UserFile", [](UserFileRecord& u) { return u.UserID.str() == "ANN"; },
                           [&](UserFileRecord& u) { u.EmployeeID = employee; });
    const ss::ReviewManager none = ss::reviewManager("ANN");
    EXPECT_EQ(none.code, "") << employee;
    EXPECT_TRUE(ss::managesJob(none, JCHeaderRecord{})) << employee;
  }
}

TEST_F(StatusCompany, ExportLinesReadBackIntoTheirColumns) {
  const std::vector<std::string> cols = {"100S  Steel\tand glass", "", "Line\none", "1,234.56", "-5.00"};
  const std::string line = ss::exportLine(cols);
  EXPECT_EQ(line.find('\n'), std::string::npos);
  std::vector<std::string> back;
  std::stringstream in(line);
  for (std::string c; std::getline(in, c, '\t');) back.push_back(c);
  ASSERT_EQ(back.size(), cols.size());
  EXPECT_EQ(back[0], "100S  Steel and glass");
  EXPECT_EQ(back[2], "Line one");
  EXPECT_EQ(ss::exported(-123456789), "-1,234,567.89");
}

TEST_F(StatusCompany, TheAccrualOfAJobIsWorkedOutForTheRunAlone) {
  billAll();
  const ss::Accrual a = ss::accrualOf("J2");
  EXPECT_EQ(a.contract, 6000000);
  EXPECT_EQ(a.estimate, 4600000);
  EXPECT_EQ(a.profit, 1400000);
  EXPECT_EQ(a.rate.toString(), "23.33");
  EXPECT_EQ(a.billed, 2000000);
  EXPECT_EQ(a.margin, 466600);
  EXPECT_EQ(a.toAccrue, a.billed - a.costToDate - a.margin);
  EXPECT_EQ(a.marginCaption, "(Subtract) Billed Margin (  23.33% x 20 000.00):");
  EXPECT_TRUE(all<JCLimitsRecord>("JCLimits").empty()) << "no row shared between runs";
  // a projected loss takes no margin; no contract gives no rate
  JCHeaderRecord none;
  none.JobID = "J9";
  none.Billed = dec("100");
  put("JCHeader", none);
  EXPECT_EQ(ss::accrualOf("J9").rate.toString(), "0.00");
  EXPECT_EQ(ss::accrualOf("J9").margin, 0);
  // the rate and the margin are rounded to the cent, never cut: 1,235.00 of 10,000.00 is 12.35 %,
  // and 12.35 % of 10.00 billed is 1.235, so 1.24; 4,682.60 of 10,000.00 is 46.826 %, so 46.83 %,
  // and 46.83 % of 1,000.00 billed is 468.30
  struct Rounded {
    const char* job;
    const char* contract;
    const char* estimate;
    const char* billed;
    const char* rate;
    long long margin;
  };
  const Rounded rounded[] = {{"J8", "10000", "8765", "10", "12.35", 124}, {"J7", "10000", "5317.40", "1000", "46.83", 46830}};
  for (const Rounded& c : rounded) {
    SCOPED_TRACE(c.job);
    JCHeaderRecord small;
    small.JobID = c.job;
    small.CurrentContract = dec(c.contract);
    small.Billed = dec(c.billed);
    put("JCHeader", small);
    JCCostRecord estimate;
    estimate.RecordID = std::string(c.job) + "-100S";
    estimate.JobID = c.job;
    estimate.EntryMask = estimate.CostCode = "100S";
    estimate.CurrentBudget = dec(c.estimate);
    put("JCCost", estimate);
    EXPECT_EQ(ss::accrualOf(c.job).rate.toString(), c.rate);
    EXPECT_EQ(ss::accrualOf(c.job).margin, c.margin);
  }
}

// The tolerance is kept as a whole amount within what its field holds: cents dropped, never past
// 99,999 either way.
// What a format gets when it is opened: each rule on its own field.
TEST_F(StatusCompany, TheOpenRulesOfAFormat) {
  struct Case {
    const char* what;
    std::function<void(APLimitsRecord&)> set;
    const char *printOrder, *nameTo, *orientation;
    uint8_t fieldReports;
  };
  const std::vector<Case> cases = {
      {"blanks", [](APLimitsRecord& f) { f.PrintOrder = ""; f.NameTo = ""; f.Orientation = ""; }, "N", "J", "P", 0},
      {"kept", [](APLimitsRecord& f) { f.PrintOrder = "A"; f.NameTo = "S"; f.Orientation = "L"; }, "A", "S", "L", 0},
      {"an unknown pagination", [](APLimitsRecord& f) { f.NameTo = "X"; }, "N", "J", "P", 0},
      {"the accrual paginates by job", [](APLimitsRecord& f) { f.NameTo = "S"; f.Overpayments = 1; f.DuplicateNumber = 1; }, "N", "J", "P", 1},
      {"no accrual, no field reports", [](APLimitsRecord& f) { f.DuplicateNumber = 1; }, "N", "J", "P", 0},
  };
  for (const Case& c : cases) {
    APLimitsRecord f;
    ss::primeFormat(f);
    f.UserID = "";
    c.set(f);
    ss::openRules(f);
    EXPECT_EQ(rt::clip(f.PrintOrder.str()), c.printOrder) << c.what;
    EXPECT_EQ(rt::clip(f.NameTo.str()), c.nameTo) << c.what;
    EXPECT_EQ(rt::clip(f.Orientation.str()), c.orientation) << c.what;
    EXPECT_EQ(f.DuplicateNumber, c.fieldReports) << c.what;
    EXPECT_EQ(rt::clip(f.UserID.str()), rt::clip(UserID.str())) << c.what << ": a format without an owner is the user's";
  }
}

TEST(StatusFigures, TheToleranceIsAWholeAmountWithinItsField) {
  const std::pair<const char*, const char*> cases[] = {
      {"12.75", "12"}, {"0.99", "0"}, {"-12.75", "-12"}, {"99999.99", "99999"}, {"250000", "99999"}, {"-250000", "-99999"}};
  for (const auto& [typed, kept] : cases) EXPECT_EQ(ss::wholeTolerance(dec(typed)), dec(kept)) << typed;
}

// Percent complete is rounded to the hundredth: 2,000.00 of 3,000.00 is 66.67 %, never 66.66.
TEST(StatusFigures, PercentCompleteIsRoundedToTheHundredth) {
  struct Case {
    Cents billed, current;
    const char* percent;
  } cases[] = {{200000, 300000, "66.67"}, {-200000, 300000, "-66.67"}, {100000, 300000, "33.33"},
               {300000, 300000, "100.00"}, {100, 0, "0.00"}};
  for (const Case& c : cases) {
    ss::Figures f;
    f.billed.gross = c.billed;
    f.current = c.current;
    EXPECT_EQ(f.percentComplete().toString(), c.percent) << c.billed << " of " << c.current;
  }
}

// A distribution line wrongly made for a posted subcontract invoice (written here as the fault
// leaves it: no routine of the module makes one).
TEST_F(StatusCompany, TheRepairListsFirstKeepsABackupAndCanBeUndone) {
  const Billed b = billAll();
  const auto before = all<APDetailRecord>("APDetail");
  APDetailRecord stray;
  stray.DetailID = 9001;
  stray.InvoiceID = b.quantity;
  stray.DetailType = "Equipment";
  stray.EquipmentID = "AB1";
  stray.CostCategory = "X";
  stray.Amount = dec("12.34");
  stray.Description = "made by mistake\twith a tab";
  put("APDetail", stray);

  // the dry run names the stray line only, never an invoice's own line
  const auto listed = ss::strayLines();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].detailId, 9001u);
  EXPECT_EQ(listed[0].amount, 1234);

  // without the right nothing happens
  update<UserFileRecord>("UserFile", [](UserFileRecord& u) { return u.UserID.str() == "ANN"; },
                         [](UserFileRecord& u) { u.PostAPInvoices = 0; });
  EXPECT_FALSE(ss::repairStrayLines(dir_.string()).ok);
  EXPECT_EQ(all<APDetailRecord>("APDetail").size(), before.size() + 1);
  update<UserFileRecord>("UserFile", [](UserFileRecord& u) { return u.UserID.str() == "ANN"; },
                         [](UserFileRecord& u) { u.PostAPInvoices = 1; });

  // a link planted at the backup's name (its name is known: the time and the process) is neither
  // written through nor replaced, and then nothing is removed
  {
    const std::filesystem::path victim = dir_ / "victim.txt";
    std::ofstream(victim) << "VICTIM";
    std::vector<std::filesystem::path> planted;
    const std::time_t now = std::time(nullptr);
    for (std::time_t t = now; t <= now + 5; ++t) {
      char stamp[32];
      std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::gmtime(&t));
      planted.push_back(dir_ / ("FixAPDetail-" + std::string(stamp) + "-" + std::to_string(::getpid()) + ".bak"));
      std::filesystem::create_symlink(victim, planted.back());
    }
    const ss::RepairResult refused = ss::repairStrayLines(dir_.string());
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.message.find("could not be written; nothing was changed"), std::string::npos) << refused.message;
    EXPECT_EQ(all<APDetailRecord>("APDetail").size(), before.size() + 1);
    std::ifstream in(victim);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "VICTIM");
    for (const auto& p : planted) std::filesystem::remove(p);
  }
  // while another station holds the company file, or when the store refuses the removal, nothing is
  // removed and no backup is left behind
  const auto backups = [&] {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) n += e.path().filename().string().rfind("FixAPDetail-", 0) == 0;
    return n;
  };
  const auto refusing = [](const char* what) {
    return db::setWriteProbe([what](const std::string& file, const char* op) { return !(file == "APDetail" && std::string_view(op) == what); });
  };
  if (twk_test::FileHeldElsewhere::possible()) {
    twk_test::FileHeldElsewhere other(path());
    ASSERT_TRUE(other.held());
    const ss::RepairResult held = ss::repairStrayLines(dir_.string());
    EXPECT_FALSE(held.ok);
    EXPECT_EQ(held.message, "Could not gain exclusive access to A/P Data files, process canceled");
  }
  {
    db::WriteProbe was = refusing("Delete");
    const ss::RepairResult refused = ss::repairStrayLines(dir_.string());
    db::setWriteProbe(was);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.removed, 0);
    EXPECT_EQ(refused.backup, "");
    EXPECT_NE(refused.message.find("Nothing was changed."), std::string::npos) << refused.message;
  }
  EXPECT_EQ(all<APDetailRecord>("APDetail").size(), before.size() + 1);
  EXPECT_EQ(backups(), 0u);
  const auto invoicesBefore = all<APInvRecord>("APInv");
  const ss::RepairResult r = ss::repairStrayLines(dir_.string());
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.removed, 1);
  EXPECT_EQ(r.message, "The process has been completed.  1 records were deleted");
  EXPECT_TRUE(std::filesystem::exists(r.backup));
  EXPECT_EQ(all<APDetailRecord>("APDetail").size(), before.size());
  const auto invoicesAfter = all<APInvRecord>("APInv");
  ASSERT_EQ(invoicesAfter.size(), invoicesBefore.size());
  for (size_t i = 0; i < invoicesAfter.size(); ++i) {
    EXPECT_EQ(invoicesAfter[i].JobID.str(), invoicesBefore[i].JobID.str()) << "the invoice's job stays";
    EXPECT_EQ(invoicesAfter[i].CostCode.str(), invoicesBefore[i].CostCode.str());
  }
  EXPECT_TRUE(ss::strayLines().empty());
  balanced("the repair");

  // the undo puts nothing back for a user without the right
  update<UserFileRecord>("UserFile", [](UserFileRecord& u) { return u.UserID.str() == "ANN"; },
                         [](UserFileRecord& u) { u.PostAPInvoices = 0; });
  EXPECT_FALSE(ss::undoRepair(r.backup).ok);
  EXPECT_TRUE(ss::strayLines().empty()) << "nothing put back without the right";
  update<UserFileRecord>("UserFile", [](UserFileRecord& u) { return u.UserID.str() == "ANN"; },
                         [](UserFileRecord& u) { u.PostAPInvoices = 1; });
  // nor while another station holds the company file, nor when the store refuses the line
  if (twk_test::FileHeldElsewhere::possible()) {
    twk_test::FileHeldElsewhere other(path());
    ASSERT_TRUE(other.held());
    const ss::RepairResult held = ss::undoRepair(r.backup);
    EXPECT_FALSE(held.ok);
    EXPECT_EQ(held.message, "Could not gain exclusive access to A/P Data files, process canceled");
  }
  {
    db::WriteProbe was = refusing("Insert");
    const ss::RepairResult refused = ss::undoRepair(r.backup);
    db::setWriteProbe(was);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.removed, 0);
    EXPECT_NE(refused.message.find("Nothing was put back."), std::string::npos) << refused.message;
  }
  EXPECT_EQ(all<APDetailRecord>("APDetail").size(), before.size());
  // a backup edited or damaged puts nothing back and says why
  {
    std::vector<std::string> written;
    {
      std::ifstream in(r.backup, std::ios::binary);
      for (std::string l; std::getline(in, l);) written.push_back(l);
    }
    ASSERT_EQ(written.size(), 4u) << "head, company, invoice, line";
    const auto cut = [](std::string& l) { l = l.substr(0, l.rfind('\x1f')); };
    const std::string damaged = "is damaged; nothing was put back.";
    const std::string notOnFile = "which is not on file as the subcontract invoice it was removed from; nothing was put back.";
    struct Edit {
      const char* what;
      std::function<void(std::vector<std::string>&)> edit;
      std::string told;
    };
    for (const Edit& c : std::vector<Edit>{
             {"the first form", [](auto& l) { l[0] = "TWKAP FixAPDetail backup 1"; }, "does not name the company and the invoices"},
             {"not a backup", [](auto& l) { l[0] = "TWKAP something else"; }, "is not a backup of the Subcontract Invoice Utility."},
             {"the line cut short", [&](auto& l) { cut(l[3]); }, damaged},
             {"the line with a field too many", [](auto& l) { l[3] += "\x1f" "9"; }, damaged},
             {"no company named", [](auto& l) { l.erase(l.begin() + 1); }, damaged},
             {"the company line with a field too many", [](auto& l) { l[1] += "\x1f" "x"; }, damaged},
             {"the invoice line with a field missing", [&](auto& l) { cut(l[2]); }, damaged},
             {"a line of no known kind", [](auto& l) { l.push_back("other\x1f" "x"); }, damaged},
             {"the invoice named under another number", [&](auto& l) { cut(l[2]); l[2] += "\x1f" "OTHER-1"; }, notOnFile},
             {"no invoice named", [](auto& l) { l.erase(l.begin() + 2); }, notOnFile},
         }) {
      std::vector<std::string> lines = written;
      c.edit(lines);
      const std::filesystem::path edited = dir_ / "edited.bak";
      {
        std::ofstream out(edited, std::ios::binary | std::ios::trunc);
        for (const auto& l : lines) out << l << "\n";
      }
      const ss::RepairResult u = ss::undoRepair(edited.string());
      EXPECT_FALSE(u.ok) << c.what;
      EXPECT_NE(u.message.find(c.told), std::string::npos) << c.what << ": " << u.message;
      EXPECT_TRUE(ss::strayLines().empty()) << c.what << ": nothing put back";
      std::filesystem::remove(edited);
    }
  }
  // the undo puts the very line back, once
  const ss::RepairResult u = ss::undoRepair(r.backup);
  ASSERT_TRUE(u.ok) << u.message;
  EXPECT_EQ(u.removed, 1);
  APDetailRecord back;
  for (const auto& d : all<APDetailRecord>("APDetail"))
    if (d.DetailID == 9001) back = d;
  EXPECT_EQ(back.InvoiceID, b.quantity);
  EXPECT_EQ(back.EquipmentID.str(), "AB1");
  EXPECT_EQ(back.Description.str(), "made by mistake\twith a tab");
  EXPECT_EQ(twkap::cents(back.Amount.value()), 1234);
  EXPECT_EQ(ss::undoRepair(r.backup).removed, 0) << "a second undo finds it there";
  EXPECT_FALSE(ss::undoRepair((dir_ / "company.db").string()).ok) << "not a backup";
}

// One run takes at most one stray line of each subcontract invoice, the first in its order, and a
// copy of the invoice's own line counts as stray; trade invoices keep all their lines.
TEST_F(StatusCompany, TheRepairTakesOneStrayLineOfASubcontractInvoiceEachRun) {
  const Billed b = billAll();
  auto jobLine = [](long long cents, const char* code) {
    APDetBRecord l = twk_test::CompanyBuilder::line(cents, "J2");
    l.CostCode = code;
    return l;
  };
  twkap::invoices::TradeEntry trade = entryOf(1, {jobLine(30000, "200S"), jobLine(20000, "300S")});
  const uint32_t tradeId = postNumbered(trade, "", "TR-KEEP");
  const auto linesOf = [](uint32_t invoice) {
    std::vector<uint32_t> out;
    for (const auto& d : all<APDetailRecord>("APDetail"))
      if (d.InvoiceID == invoice) out.push_back(d.DetailID);
    return out;
  };
  const auto tradeLines = linesOf(tradeId);
  ASSERT_EQ(tradeLines.size(), 2u);
  APDetailRecord own;
  for (const auto& d : all<APDetailRecord>("APDetail"))
    if (d.InvoiceID == b.amount) own = d;
  ASSERT_NE(own.DetailID, 0u) << "subcontract entry writes the invoice's own line";
  APDetailRecord copy = own;   // the same job line once more
  copy.DetailID = 9101;
  put("APDetail", copy);
  // the second invoice's own line read after a stray line of its job on another cost code
  APDetailRecord second;
  for (const auto& d : all<APDetailRecord>("APDetail"))
    if (d.InvoiceID == b.percent) second = d;
  ASSERT_NE(second.DetailID, 0u);
  APDetailRecord otherCode = second;
  otherCode.DetailID = 9050;
  otherCode.CostCode = "200S";
  put("APDetail", otherCode);
  {
    db::Buffer<APDetailRecord> d("APDetail");
    db::Access<APDetailRecord> a(d);
    d.DetailID = second.DetailID;
    ASSERT_EQ(a.Fetch(APDetailRecord::KeyDetailID), db::Level::Benign);
    ASSERT_EQ(a.Delete(), db::Level::Benign);
  }
  second.DetailID = 9600;
  put("APDetail", second);
  for (uint32_t id : {9001u, 9002u}) {
    APDetailRecord stray;
    stray.DetailID = id;
    stray.InvoiceID = b.quantity;
    stray.DetailType = "Equipment";
    stray.EquipmentID = "AB1";
    stray.Amount = dec("1");
    put("APDetail", stray);
  }
  struct Run { std::vector<uint32_t> listed; };
  int n = 0;
  for (const Run& run : {Run{{9101, 9001, 9050}}, Run{{9002}}, Run{{}}}) {
    const std::filesystem::path folder = dir_ / ("run" + std::to_string(++n));   // each run its own backup
    std::filesystem::create_directory(folder);
    std::vector<uint32_t> listed;
    for (const auto& s : ss::strayLines()) listed.push_back(s.detailId);
    std::sort(listed.begin(), listed.end());
    std::vector<uint32_t> want = run.listed;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(listed, want);
    const ss::RepairResult r = ss::repairStrayLines(folder.string());
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.removed, int(want.size()));
    if (want.empty()) {
      EXPECT_EQ(r.backup, "") << "nothing to remove: no backup written";
    }
    for (uint32_t id : want)
      for (const auto& d : all<APDetailRecord>("APDetail")) EXPECT_NE(d.DetailID, id) << "removed";
  }
  EXPECT_EQ(linesOf(tradeId), tradeLines) << "a trade invoice's lines are its own";
  EXPECT_EQ(linesOf(b.amount), std::vector<uint32_t>{own.DetailID}) << "the invoice's own line stays";
  EXPECT_EQ(linesOf(b.percent), std::vector<uint32_t>{9600}) << "the own line read after a stray of another cost code stays";
  balanced("the repairs");
}

// A trade invoice on subcontract cost codes: each code counts the invoice's own lines on it, and as
// paid what posted payments paid on those lines, once; a payment only selected is not paid.
TEST_F(StatusCompany, ATradeInvoiceCountsItsLinesAndTheirPostedPaymentsOnEachCode) {
  auto jobLine = [](long long cents, const char* code) {
    APDetBRecord l = twk_test::CompanyBuilder::line(cents, "J2");
    l.CostCode = code;
    return l;
  };
  twkap::invoices::TradeEntry both = entryOf(1, {jobLine(60000, "200S"), jobLine(40000, "300S")});
  const uint32_t paidId = postNumbered(both, "", "TR-BOTH");
  paidByHandCheck(paidId, 100000, "H-100", rt::today());
  twkap::invoices::TradeEntry waiting = entryOf(1, {jobLine(25000, "200S")});
  const uint32_t waitingId = postNumbered(waiting, "", "TR-WAIT");
  select(waitingId);   // chosen for the next check run, not yet paid
  // two lines of one invoice on one code both count
  twkap::invoices::TradeEntry two = entryOf(1, {jobLine(30000, "300S"), jobLine(30000, "300S")});
  const uint32_t twoId = postNumbered(two, "", "TR-TWO");
  // a labor line of the job is no subcontract: it never stands for a contract's figures
  JCCostRecord labor = costLine("200S");
  labor.RecordID = "J2-250L";
  labor.EntryMask = labor.CostCode = "250L";
  labor.CostType = "L";
  put("JCCost", labor);
  const ss::Selection sel = ss::select(format(), 0);
  EXPECT_EQ(costOf(sel, "250L"), nullptr);
  struct Case {
    const char* code;
    Cents billed, paid;
  } cases[] = {{"200S", 60000 + 25000, 60000}, {"300S", 40000 + 60000, 40000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const ss::CostEntry* e = costOf(sel, c.code);
    ASSERT_NE(e, nullptr);
    const ss::Figures f = ss::figuresOf(*e);
    EXPECT_EQ(f.billed.gross, c.billed);
    EXPECT_EQ(f.billed.net, c.paid) << "a trade invoice's net amount is what was paid on its lines";
    EXPECT_EQ(f.paid.net, c.paid);
  }
  // the review lists each trade invoice once with its lines on the code as its net amount and what
  // was paid on them, the whole invoice's gross beside them; a trade invoice bills no subcontract
  const ss::Review r = ss::reviewOf(costLine("200S"));
  ASSERT_EQ(r.invoices.size(), 2u);
  const ss::ReviewRow& paidRow = r.invoices[0].record == paidId ? r.invoices[0] : r.invoices[1];
  const ss::ReviewRow& wait = r.invoices[0].record == paidId ? r.invoices[1] : r.invoices[0];
  EXPECT_EQ(paidRow.record, paidId);
  EXPECT_EQ(paidRow.gross, 100000);
  EXPECT_EQ(paidRow.net, 60000);
  EXPECT_EQ(paidRow.payments, 60000);
  EXPECT_EQ(wait.record, waitingId);
  EXPECT_EQ(wait.net, 25000);
  EXPECT_EQ(r.grossBilled, 0);
  EXPECT_EQ(r.gtTotal(), 0);
  bool listed = false;
  for (const auto& row : ss::reviewOf(costLine("300S")).invoices)
    if (row.record == twoId) {
      listed = true;
      EXPECT_EQ(row.net, 60000) << "both lines of the invoice on the code";
    }
  EXPECT_TRUE(listed);
}

// The subcontract invoice billed by amount (4,000.00 of which 50.00 backcharged and 400.00 retained)
// is paid by the check run and its retention by a second one: the invoice's line counts the
// retention paid in its gross and remaining retention, each posted payment prints on its own line,
// and the paid row is what the ledger's posted payments paid; the status the reports and the
// uncompleted-contract test weigh takes the retention paid into the paid figure.
TEST_F(StatusCompany, ARetentionPaidCountsInTheFiguresOfBothReports) {
  const Billed b = billAll();
  ASSERT_TRUE(selectRetention(b.amount).done);
  EXPECT_EQ(ss::reviewOf(costLine("200S")).scheduledRetention, 40000) << "selected for the next check run";
  {
    // a payment still waiting for its check run is no payment: one row, the first check's
    const auto waiting = ss::invoiceLines("J2", "200S");
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_NE(waiting[0].checkNo, "Multiple...");
    EXPECT_EQ(waiting[0].remaining, 40000) << "the retention not yet paid";
    // the check is that of its one posted payment (a check run keeps its checks on the payments)
    Sql paidBy(path());
    const auto checks = paidBy.rows("SELECT \"CheckNo\" FROM \"APInvPmt\" WHERE \"Posted\" = 1 AND \"InvoiceID\" = " +
                                    std::to_string(b.amount));
    ASSERT_EQ(checks.size(), 1u);
    const std::string check = rt::clip(checks[0][0]);
    ASSERT_FALSE(check.empty());
    EXPECT_EQ(waiting[0].checkNo.substr(0, check.size() + 1), check + " ") << waiting[0].checkNo;
    EXPECT_EQ(waiting[0].invoiceNo.rfind("RETN-", 0), std::string::npos) << "a subcontract invoice's own number";
  }
  std::string problem;
  checkRun(&problem);
  ASSERT_TRUE(problem.empty()) << problem;
  balanced("the retention's check run");
  Sql sql(path());
  const std::string posted = " FROM \"APInvPmt\" WHERE \"Posted\" = 1 AND \"InvoiceID\" = " + std::to_string(b.amount);
  ASSERT_EQ(sql.number("SELECT COUNT(*)" + posted), 2);
  const Cents retentionPaid = sql.number("SELECT SUM(\"RetentionPaid\")" + posted);
  const Cents paid = sql.number("SELECT SUM(\"AmountPaid\" + \"RetentionPaid\")" + posted);
  EXPECT_EQ(retentionPaid, 40000);
  EXPECT_EQ(paid, 395000);

  const auto lines = ss::invoiceLines("J2", "200S");
  ASSERT_EQ(lines.size(), 3u) << "the invoice and its two posted payments";
  EXPECT_FALSE(lines[0].payment);
  EXPECT_EQ(lines[0].checkNo, "Multiple...");
  EXPECT_EQ(lines[0].checkAmount, 0);
  EXPECT_EQ(lines[0].gross, 400000) << "approved and backcharged, the retention billed back by the payment";
  EXPECT_EQ(lines[0].withheld, 40000);
  EXPECT_EQ(lines[0].remaining, 0);
  EXPECT_EQ(lines[0].net, 395000);
  EXPECT_EQ(lines[0].status, 'P');
  EXPECT_EQ(lines[1].checkAmount + lines[2].checkAmount, paid);
  EXPECT_TRUE(lines[1].payment && lines[2].payment);

  const ss::Selection sel = ss::select(format(), 0);
  const ss::CostEntry* e = costOf(sel, "200S");
  ASSERT_NE(e, nullptr);
  const ss::Figures f = ss::figuresOf(*e);
  EXPECT_EQ(f.paid.gross, paid);
  EXPECT_EQ(f.paid.net, paid);
  EXPECT_EQ(f.paid.withheld, 40000);
  EXPECT_EQ(f.paid.remaining, 0);
  EXPECT_EQ(f.paid.backcharges, 5000);
  EXPECT_EQ(f.paid.balance, 1100000 - paid - 5000);
  EXPECT_EQ(f.billed.balance, f.paid.balance) << "billed and paid in full";
  const ss::TestBalance t = ss::testBalance(*e);
  EXPECT_EQ(t.net, 395000);
  EXPECT_EQ(t.paidNet, 395000) << "paid in full, retention and all";
  // the review: the retention paid is no longer unpaid, nor scheduled
  const ss::Review r = ss::reviewOf(costLine("200S"));
  EXPECT_EQ(r.totalRetention, 40000);
  EXPECT_EQ(r.paidRetention, 40000);
  EXPECT_EQ(r.unpaidRetention, 0);
  EXPECT_EQ(r.scheduledRetention, 0);
  EXPECT_EQ(r.remainingRet, 0);
}

// A trade invoice's line on a subcontract's code paid by two hand checks: the review's row counts
// both payments.
TEST_F(StatusCompany, TheReviewCountsEveryPaymentOfATradeInvoicesLine) {
  // two lines on the code, 200.00 and 300.00; the invoice's own job and cost code those of its
  // lines, as an imported invoice keeps them
  APDetBRecord l = twk_test::CompanyBuilder::line(20000, "J2"), m = twk_test::CompanyBuilder::line(30000, "J2");
  l.CostCode = m.CostCode = "200S";
  twkap::invoices::TradeEntry e = entryOf(1, {l, m});
  e.inv.JobID = "J2";
  e.inv.CostCode = "200S";
  const uint32_t id = postNumbered(e, "", "TR-HALVES");
  ASSERT_EQ(postedNo("TR-HALVES").CostCode.str(), "200S");
  paidByHandCheck(id, 20000, "H-1", rt::today());
  paidByHandCheck(id, 30000, "H-2", rt::today());
  const ss::Review r = ss::reviewOf(costLine("200S"));
  bool found = false;
  for (const auto& row : r.invoices)
    if (row.record == id) {
      found = true;
      EXPECT_EQ(row.net, 50000) << "both lines, once";
      EXPECT_EQ(row.payments, 50000) << "both checks";
    }
  EXPECT_TRUE(found);
  EXPECT_EQ(r.invoices.size(), 1u) << "the trade invoice once";
  EXPECT_EQ(r.grossBilled, 0) << "a trade invoice bills no subcontract";
  EXPECT_EQ(r.totalNet, 0);
  // the status detail lists the invoice under its lines' code only, with what its lines bill there
  APDetBRecord n = twk_test::CompanyBuilder::line(7000, "J2"), o = twk_test::CompanyBuilder::line(3000, "J1");
  n.CostCode = "300S";
  o.CostCode = "200S";   // another job's line on a code of the same name
  JCCostRecord j1;
  j1.RecordID = "J1-200S";
  j1.JobID = "J1";
  j1.EntryMask = j1.CostCode = "200S";
  j1.CostType = "S";
  j1.Description = "Steel";
  put("JCCost", j1);
  twkap::invoices::TradeEntry other = entryOf(1, {n, o});
  other.inv.JobID = "J2";
  const uint32_t elsewhere = postNumbered(other, "", "TR-ELSEWHERE");
  const auto listed = [](const std::string& code, uint32_t invoice) {
    std::vector<Cents> gross;
    for (const auto& l : ss::invoiceLines("J2", code))
      if (!l.payment && l.reference == invoice) gross.push_back(l.gross);
    return gross;
  };
  EXPECT_EQ(listed("200S", id), std::vector<Cents>{50000});
  EXPECT_EQ(listed("200S", elsewhere), std::vector<Cents>{}) << "no line of it on 200S";
  EXPECT_EQ(listed("300S", elsewhere), std::vector<Cents>{7000});
  EXPECT_EQ(listed("300S", id), std::vector<Cents>{});
  balanced("two hand checks");
}

// A retention payment invoice in the review: unpaid once posted, scheduled once chosen for a
// check run, paid after it; listed once, with its own amount.
TEST_F(StatusCompany, TheReviewFollowsARetentionPaymentInvoiceFromPostedToPaid) {
  const Billed b = billAll();
  APInvRecord held;
  for (const auto& i : all<APInvRecord>("APInv"))
    if (i.InvoiceID == b.quantity) held = i;
  const Cents retained = twkap::cents(held.Retention.value());
  ASSERT_GT(retained, 0);
  twk_test::CompanyBuilder::Release o;
  o.cents = retained;
  enterRelease({"J2", "400S", 0, held.VendorID}, o);
  const twkap::PostingResult posted = postBatch();
  ASSERT_TRUE(posted.posted) << posted.problem;
  const uint32_t release = postedNo(lastReleaseNumber()).InvoiceID;
  ASSERT_NE(release, 0u);
  struct Step { const char* what; Cents unpaid, scheduled, paid; };
  const auto look = [&](const Step& s) {
    SCOPED_TRACE(s.what);
    const ss::Review r = ss::reviewOf(costLine("400S"));
    EXPECT_EQ(r.totalRet, retained);
    EXPECT_EQ(r.unpaidRet, s.unpaid);
    EXPECT_EQ(r.scheduledRet, s.scheduled);
    EXPECT_EQ(r.paidRet, s.paid);
    int listed = 0;
    for (const auto& row : r.invoices)
      if (row.record == release) {
        ++listed;
        EXPECT_EQ(row.net, retained) << "the release's own amount, its line not added to it";
      }
    EXPECT_EQ(listed, 1);
    // the status detail names it as a retention invoice, and the invoice it releases by its own number
    for (const auto& l : ss::invoiceLines("J2", "400S"))
      if (!l.payment) {
        EXPECT_EQ(l.invoiceNo.rfind("RETN-", 0) == 0, l.reference == release) << l.reference << " " << l.invoiceNo;
      }
  };
  look({"posted", retained, 0, 0});
  ASSERT_TRUE(select(release).done);
  look({"chosen for the check run", 0, retained, 0});
  std::string problem;
  checkRun(&problem);
  ASSERT_TRUE(problem.empty()) << problem;
  look({"paid", 0, 0, retained});
  balanced("the release's check run");
}

// A change order counts by its status: approved and internal ones are the contract's change
// orders, a pending one the pending change orders of the reports and the review; the lines of each
// status come in the order of their accept dates, the owner's number before the description.
TEST_F(ChangeOrderCompany, ChangeOrdersCountByTheirStatusInTheReportsAndTheReview) {
  orders();
  const JCCostRecord line = j5Line("500S");
  EXPECT_EQ(twkap::cents(line.ChangeOrders.value()), 280000) << "approved and internal: 2,000 + 300 + 500";
  EXPECT_EQ(twkap::cents(line.CurrentBudget.value()), 5280000);
  const ss::Selection sel = ss::select(j5Format(), 0);
  const ss::CostEntry* e = nullptr;
  for (const auto& c : sel.costs)
    if (c.job == "J5" && c.costCode == "500S") e = &c;
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->approved, 230000);
  EXPECT_EQ(e->internal, 50000);
  EXPECT_EQ(e->pending, 120000);
  EXPECT_EQ(e->other, 0) << "the current contract is the original and the approved and internal change orders";
  const struct {
    char status;
    const char *id, *description;
    int32_t date;
    Cents amount;
  } want[] = {{'A', "CO-4", "Anchor bolts", rt::date(2, 1, 2026), 30000},
              {'A', "CO-1", "(OW-7) Canopy bracing", rt::date(3, 5, 2026), 200000},
              {'I', "CO-2", "Shop drawings", rt::date(3, 10, 2026), 50000},
              {'P', "CO-3", "Added bay", rt::date(4, 2, 2026), 120000}};
  ASSERT_EQ(e->orders.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(want[i].id);
    EXPECT_EQ(e->orders[i].status, want[i].status);
    EXPECT_EQ(e->orders[i].id, want[i].id);
    EXPECT_EQ(e->orders[i].description, want[i].description);
    EXPECT_EQ(e->orders[i].date, want[i].date);
    EXPECT_EQ(e->orders[i].amount, want[i].amount);
  }
  // the summary's figures and the review's
  const ss::Figures f = ss::figuresOf(*e);
  EXPECT_EQ(f.changeOrders, 280000);
  EXPECT_EQ(f.pending, 120000);
  EXPECT_EQ(f.current, 5280000);
  const ss::Review r = ss::reviewOf(line);
  EXPECT_EQ(r.changeOrders, 280000);
  EXPECT_EQ(r.pendingChangeOrders, 120000);
  EXPECT_EQ(r.current, 5280000);
  // approved, the pending change order joins the contract and leaves the pending ones
  db::Buffer<twkap::JCCOHRecord> h("JCCOH");
  for (const auto& o : all<twkap::JCCOHRecord>("JCCOH"))
    if (o.ChangeOrder.str() == "CO-3") h.COID = o.COID;
  db::Access<twkap::JCCOHRecord> read(h);
  ASSERT_EQ(read.TryFetch(twkap::JCCOHRecord::KeyCOID), db::Level::Benign);
  h.Status = "Approved";
  ASSERT_EQ(su::saveChangeOrder(h, false), "");
  const ss::Review after = ss::reviewOf(j5Line("500S"));
  EXPECT_EQ(after.pendingChangeOrders, 0);
  EXPECT_EQ(after.changeOrders, 400000);
  EXPECT_EQ(after.current, 5400000);
}

// A company whose change orders were kept before they had a status and dates: every change order
// had moved its budget line, as an approved one does.  Opened by this program its tables gain the
// new columns blank: the budget and the review keep them in the contract (nothing pending, the
// current contract unchanged), while the status reports list only approved, internal and pending
// change orders, so the blank ones' amount stands in "Other Contract Changes"; made pending, one
// takes back what it added.
TEST_F(ChangeOrderCompany, ChangeOrdersOfAnEarlierLayoutStayInTheContract) {
  order({"CO-1", "Canopy bracing", "Approved", 0, "500S", "2000", ""});
  order({"CO-2", "Added bay", "Approved", 0, "500S", "1200", ""});
  // the tables as the earlier layout had them, on this engine
  for (const auto& [table, column] : {std::pair{"JCCOH", "Status"}, {"JCCOH", "CODate"}, {"JCCOD", "CONumber"},
                                      {"JCCOD", "AcceptDate"}, {"JCCOD", "ApprovedDate"}})
    ASSERT_EQ(db_.impl().exec(std::string("ALTER TABLE \"") + table + "\" DROP COLUMN \"" + column + "\""), 0) << table << column;
  db_.Close();
  ASSERT_EQ(db_.Open(path()), db::Level::Benign);
  db::Database::setCurrent(&db_);

  EXPECT_EQ(twkap::cents(j5Line("500S").CurrentBudget.value()), 5320000);
  const ss::Selection sel = ss::select(j5Format(), 0);
  const ss::CostEntry* e = nullptr;
  for (const auto& c : sel.costs)
    if (c.job == "J5" && c.costCode == "500S") e = &c;
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->approved, 0);
  EXPECT_EQ(e->internal, 0);
  EXPECT_EQ(e->pending, 0);
  EXPECT_EQ(e->other, 320000);
  EXPECT_TRUE(e->orders.empty()) << "a change order without a status is none of the three";
  EXPECT_EQ(ss::reviewOf(j5Line("500S")).pendingChangeOrders, 0);

  // made pending, CO-2 leaves the contract for the pending change orders
  db::Buffer<twkap::JCCOHRecord> h("JCCOH");
  for (const auto& o : all<twkap::JCCOHRecord>("JCCOH"))
    if (o.ChangeOrder.str() == "CO-2") h.COID = o.COID;
  db::Access<twkap::JCCOHRecord> read(h);
  ASSERT_EQ(read.TryFetch(twkap::JCCOHRecord::KeyCOID), db::Level::Benign);
  EXPECT_EQ(rt::clip(h.Status.str()), "") << "the column starts blank";
  h.Status = "Pending";
  ASSERT_EQ(su::saveChangeOrder(h, false), "");
  const ss::Review r = ss::reviewOf(j5Line("500S"));
  EXPECT_EQ(r.changeOrders, 200000);
  EXPECT_EQ(r.pendingChangeOrders, 120000);
  EXPECT_EQ(r.current, 5200000);
}

}  // namespace
}  // namespace status_test
