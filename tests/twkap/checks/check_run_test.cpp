// The check run's rules: grouping payments into checks, the print records with their stub lines
// and continuation lines, numbering, the face texts, and the completion that posts a run in one
// transaction (or changes nothing).
#include <chrono>
#include <cstdio>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>

#include <map>
#include <tuple>

#include "failures.h"
#include "fixture.h"
#include "sql_check.h"
#include "twkap/invoices/subcontract_entry.h"
#include "twkap/shared/record_work.h"
#include "twkap/vendors/vendor_children.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/vendor_logic.h"
#include "rt/datetime.h"

namespace checks_test {
namespace {

class Checks : public CheckCompany {
 public:
  // A pending payment saved as the pending payment form saves it: spread over a trade invoice's
  // lines as a typed amount is, its job the invoice's, paid by the check run (`kind` 0) or as an
  // electronic payment (3), made out jointly to the co-payee when one is named.
  uint32_t payment(uint32_t invoice, long long amount, uint8_t kind = 0, uint32_t coPayee = 0, long long retention = 0) {
    APInvPmtRecord p;
    p.InvoiceID = invoice;
    p.AmountPaid = centsAmount(amount);
    p.RetentionPaid = centsAmount(retention);
    p.HandCheck = kind;
    p.CoPayee = coPayee;
    return savePending(p);
  }
  // A posted invoice of one line, entered and posted: a trade invoice through trade entry (its job
  // and remit-to address given at entry, a negative amount a credit); a subcontract through
  // subcontract entry on the job's cost code; a retention payment invoice releasing `amount` of a
  // subcontract of the job's cost code that holds it, through the retention form's rules.
  uint32_t invoice(uint32_t vendor, const char* type = "T", const char* job = "", const char* cost = "", uint32_t remitTo = 0,
                   long long amount = 10000) {
    if (std::string(type) == "T") {
      APDetBRecord l = line(amount, job);
      if (*job) {
        l.CostCode = "100M";
        costCode(job);
      }
      twkap::invoices::TradeEntry e = entryOf(vendor, {l});
      e.inv.JobID = job;
      e.inv.RemitTo = remitTo;
      const uint32_t id = postNumbered(e, "P-");
      byEntry_.insert(id);
      const APInvRecord stored = PayCompany::stored(id);
      EXPECT_EQ(stored.JobID.str(), std::string(job));
      EXPECT_EQ(stored.RemitTo, remitTo);
      return id;
    }
    EXPECT_EQ(remitTo, 0u) << "a subcontract takes its vendor's address";
    bool onFile = false;
    for (const auto& c : all<JCCostRecord>("JCCost")) onFile = onFile || (c.JobID.str() == job && c.CostCode.str() == cost);
    if (!onFile) twk_test::subcontractCostLine(job, cost);
    const bool release = std::string(type) == "R";
    uint32_t id = subcontract(Subcontract{.vendor = vendor, .approved = release ? 2 * amount : amount, .retention = release ? amount : 0,
                                          .job = job, .costCode = cost});
    if (release) id = postRetentionRelease(id, amount);
    byEntry_.insert(id);
    const APInvRecord stored = PayCompany::stored(id);
    EXPECT_EQ(stored.Type.str(), std::string(type));
    EXPECT_EQ(stored.JobID.str(), std::string(job));
    EXPECT_EQ(stored.CostCode.str(), std::string(cost));
    return id;
  }
  // A trade invoice of one line of `amount`, `retention` held, entered as paid by hand check `check`
  // from account 1000 today and posted, numbered "K-" and the check's number; answers its id.
  uint32_t prepaid(long long amount, long long retention, const char* check) {
    twkap::invoices::TradeEntry e = entryOf(1, {line(amount)});
    e.inv.Retention = centsAmount(retention);
    e.inv.PrePaid = 1;
    e.inv.CheckNo = check;
    e.inv.CheckingAccount = "1000";
    e.inv.PaidDate = kToday;
    const uint32_t id = postNumbered(e, "P-", std::string("K-") + check);
    byEntry_.insert(id);
    return id;
  }
  // The vendor changed as the vendor form saves it, by a clerk who may change vendors.
  void vendor(uint32_t id, const std::function<void(APVendorRecord&)>& change) {
    mayChangeVendors();
    shown.clear();
    EXPECT_TRUE(saveVendor(id, change)) << (shown.empty() ? "" : shown.back().title + ": " + shown.back().text);
  }
  void mayChangeVendors() {
    update<UserFileRecord>("UserFile", [](UserFileRecord& u) { return u.UserID.str() == "ANN"; },
                           [](UserFileRecord& u) { u.ChangeVendors = 1; });
  }
  // A remit-to address of the vendor saved as its small form saves it, by a clerk who may change
  // vendors; answers its id.
  uint32_t remitTo(uint32_t vendor, const char* name = "Remit Office") {
    mayChangeVendors();
    db::Buffer<ARShipToRecord> s("ARShipTo");
    s.VendorID = vendor;
    s.Name = name;
    s.Address1 = "PO Box 9";
    s.City = "Quarry";
    s.State = "ON";
    s.Zip = "K0K 1A0";
    EXPECT_TRUE(twkap::checkRemitToAddress(s.rec()));
    EXPECT_TRUE(twkap::insertVendorChild<ARShipToRecord>(s, twkap::kRemitToTab, [](ARShipToRecord& r) { r.CustomerID = 0; }));
    return s.RecordID;
  }
};

TEST_F(Checks, GroupingJoinsPaymentsThatShareACheck) {
  struct Case {
    const char* name;
    GroupOptions options;
    std::function<void(Checks&)> make;
    std::vector<long long> amounts;   // the proposed checks' amounts in list order
    size_t negative = 0;
    const char* problem = nullptr;    // what the grouping says of a payment it leaves out
  };
  const Case cases[] = {
      {"one vendor, two invoices", {}, [](Checks& c) {
         c.payment(c.invoice(1), 10000);
         c.payment(c.invoice(1), 2500);
       }, {12500}},
      {"the retention a payment pays is in the check's amount", {}, [](Checks& c) {
         c.payment(c.subcontract(Subcontract{.vendor = 1, .approved = 10000, .retention = 1000, .job = "J1", .costCode = "100M"}), 9000, 0, 0,
                   1000);
       }, {10000}},
      {"two vendors", {}, [](Checks& c) {
         c.payment(c.invoice(1), 10000);
         c.payment(c.invoice(2), 2500);
       }, {10000, 2500}},
      {"a check and an EFT payment of one vendor: the check first", {}, [](Checks& c) {
         c.payment(c.invoice(1), 7000, 3);
         c.payment(c.invoice(1), 3000, 0);
       }, {3000, 7000}},
      {"another co-payee is another check", {}, [](Checks& c) {
         c.payment(c.invoice(1), 1000, 0, 2);
         c.payment(c.invoice(1), 2000, 0, 0);
       }, {2000, 1000}},
      {"another remit-to address is another check", {}, [](Checks& c) {
         c.payment(c.invoice(1, "T", "", "", c.remitTo(1)), 1000);
         c.payment(c.invoice(1), 2000);
       }, {1000, 2000}},
      {"a remit-to address of another vendor is cleared", {}, [](Checks& c) {
         c.payment(c.invoice(1, "T", "", "", c.remitTo(2)), 1000);
         c.payment(c.invoice(1), 2000);
       }, {3000}},
      {"trade and subcontract share a check without the summary", {}, [](Checks& c) {
         c.payment(c.invoice(1, "T", "J1"), 1000);
         c.payment(c.invoice(1, "S", "J1", "100M"), 2000);
       }, {3000}},
      {"with the summary they do not", {.bySub = true}, [](Checks& c) {
         c.payment(c.invoice(1, "T", "J1"), 1000);
         c.payment(c.invoice(1, "S", "J1", "100M"), 2000);
       }, {1000, 2000}},
      {"two subcontracts of one job are two checks with the summary", {.bySub = true}, [](Checks& c) {
         c.payment(c.invoice(1, "S", "J1", "100M"), 1000);
         c.payment(c.invoice(1, "S", "J1", "200M"), 2000);
         c.payment(c.invoice(1, "R", "J1", "200M"), 500);
       }, {1000, 2500}},
      {"separate checks by job", {.byJob = true}, [](Checks& c) {
         c.payment(c.invoice(1, "T", "J1"), 1000);
         c.payment(c.invoice(1, "T", "J2"), 2000);
         c.payment(c.invoice(1, "T", "J1"), 300);
       }, {1300, 2000}},
      {"separate checks by job with the summary: trade by job, each subcontract on its own", {.byJob = true, .bySub = true},
       [](Checks& c) {
         c.payment(c.invoice(1, "T", "J1"), 1000);
         c.payment(c.invoice(1, "T", "J2"), 2000);
         c.payment(c.invoice(1, "T", "J1"), 300);
         c.payment(c.invoice(1, "S", "J1", "100M"), 4000);
         c.payment(c.invoice(1, "R", "J1", "100M"), 500);
       }, {1300, 4500, 2000}},   // by job: J1's trade check and J1's subcontract, then J2
      {"a separate-checks vendor gets one check per invoice", {}, [](Checks& c) {
         c.vendor(3, [](APVendorRecord& v) { v.SeparateChecks = 1; });
         uint32_t a = c.invoice(3);
         c.payment(a, 1000);
         c.payment(a, 500);
         c.payment(c.invoice(3), 2000);
         c.payment(c.invoice(3), 3000);
       }, {1500, 2000, 3000}},
      {"a check below zero is set aside; zero stays", {}, [](Checks& c) {
         c.payment(c.invoice(1, "T", "", "", 0, -2500), -2500);   // a credit
         // an invoice and a credit of the same amount: a check of nothing (no payment of nothing
         // is saved on its own)
         c.payment(c.invoice(2), 1000);
         c.payment(c.invoice(2, "T", "", "", 0, -1000), -1000);
       }, {0}, 1},
      {"more payments than the grouping reads at once: every one on its check", {}, [](Checks& c) {
         // fifty payments of each of fifty invoices, the two vendors' in turn
         std::vector<uint32_t> ids;
         for (int k = 0; k < 50; ++k) ids.push_back(c.invoice(k % 2 ? 1 : 2));
         for (int k = 0; k < 2500; ++k) c.payment(ids[k % 50], 100 + k % 7);
       }, {128747, 128750}},
      {"hand payments are not grouped", {}, [](Checks& c) {
         c.pendingPayment(c.invoice(1), 1000, 0, 0, "4711", kToday);
         c.payment(c.invoice(1), 2000);
       }, {2000}},
      {"a prepaid invoice's retention is paid by the run", {}, [](Checks& c) {
         EXPECT_TRUE(c.selectRetention(c.prepaid(5000, 1000, "501")).done);
         c.payment(c.invoice(1), 2000);
       }, {3000}},
      {"a prepaid invoice reopened by its check's void: its payment is named and left out", {}, [](Checks& c) {
         const uint32_t id = c.prepaid(3000, 0, "502");
         EXPECT_TRUE(c.voidChecks(1).posted);
         EXPECT_TRUE(c.select(id).done);
         c.payment(c.invoice(1), 2000);
       }, {2000}, 0,
       "Invoice K-502 of vendor 1 is prepaid: a check run pays a prepaid invoice only its retention, so its payment is not in this run. "
       "Pay it by hand check in Payment Selection."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* f : {"APInvPmt", "APInv", "ARShipTo"}) db_.RemoveFile(f);
    vendor(3, [](APVendorRecord& v) { v.SeparateChecks = 0; });
    c.make(*this);
    Grouping g = groupPaymentsIntoChecks(c.options);
    EXPECT_EQ(g.problems, c.problem ? std::vector<std::string>{c.problem} : std::vector<std::string>{});
    std::vector<long long> got;
    long long total = 0;
    for (const auto& e : g.available) {
      got.push_back(money(e.amount));
      total += money(e.amount);
    }
    EXPECT_EQ(got, c.amounts);
    EXPECT_EQ(money(g.total), total);
    EXPECT_EQ(g.negative.size(), c.negative);
    // Every grouped payment carries the group of its check, and only those.
    std::map<int32_t, long long> byGroup;
    for (const auto& p : payments())
      if (p.Posted >= 11) byGroup[p.Posted] += money(p.AmountPaid.value()) + money(p.RetentionPaid.value());
    for (const auto& e : g.available) EXPECT_EQ(byGroup[e.group], money(e.amount));
    // No invoice is left with a remit-to address of another vendor.
    std::map<uint32_t, uint32_t> addressOwner;
    for (const auto& a : all<ARShipToRecord>("ARShipTo")) addressOwner[a.RecordID] = a.VendorID;
    for (const auto& i : all<APInvRecord>("APInv"))
      if (i.RemitTo) {
        EXPECT_EQ(addressOwner[i.RemitTo], i.VendorID) << "invoice " << i.InvoiceNo.str();
      }
  }
}

// A vendor paid by separate checks, or an invoice paid on its own check, still pays its co-payee:
// the check is made out to both, and the list names the co-payee.
TEST_F(Checks, AOneCheckInvoiceIsMadeOutToItsCoPayeeToo) {
  for (const bool separateChecks : {true, false}) {
    SCOPED_TRACE(separateChecks ? "separate-checks vendor" : "one-check invoice");
    for (const char* f : {"APInvPmt", "APInv"}) db_.RemoveFile(f);
    vendor(3, [&](APVendorRecord& v) { v.SeparateChecks = separateChecks; });
    twkap::invoices::TradeEntry e = entryOf(3, {line(40000)});
    e.inv.OneCheck = !separateChecks;   // "pay on its own check", as entered
    const uint32_t id = postNumbered(e, "P-");
    byEntry_.insert(id);
    ASSERT_EQ(PayCompany::stored(id).OneCheck, !separateChecks);
    payment(id, 40000, 0, 2);
    CheckRunState& run = prepared();
    ASSERT_EQ(run.PayQueue.size(), 1u);
    EXPECT_EQ(run.PayQueue[0].coPayee, 2u);
    EXPECT_EQ(run.PayQueue[0].coPayeeName, "(2) Vendor 2");
    ASSERT_TRUE(CREATEAPCPRINT(run, BuildMode::CheckRun).ok);
    EXPECT_EQ(run.PrintRecords[0].Address1.str(), "AND TO: Vendor 2");
  }
  vendor(3, [](APVendorRecord& v) { v.SeparateChecks = 0; });
}

TEST_F(Checks, PrintedChecksComeFirstAndGroupsStartAgainAt11) {
  payment(invoice(1), 1000, 3);
  payment(invoice(2), 1000, 0);
  Grouping first = groupPaymentsIntoChecks({});
  ASSERT_EQ(first.available.size(), 2u);
  EXPECT_EQ(first.available[0].eft, 0);
  EXPECT_EQ(first.available[1].eft, 3);
  // Marks a run left (a printed group 2, a group 14) are released and grouped again from 11. Written
  // by hand: mark 2 lives only inside a completion's unit of work and no run leaves it on file; the
  // marks are those of older data.
  update<APInvPmtRecord>("APInvPmt", [](APInvPmtRecord&) { return true; }, [](APInvPmtRecord& p) { p.Posted = p.HandCheck ? 2 : 14; });
  Grouping again = groupPaymentsIntoChecks({});
  std::set<int32_t> groups;
  for (const auto& e : again.available) groups.insert(e.group);
  EXPECT_EQ(groups, (std::set<int32_t>{11, 12}));
}

TEST_F(Checks, PrepaidInvoicesWithoutRetentionAreNotGrouped) {
  // paid by hand check when entered: nothing is left to pay but a payment of nothing
  twkap::invoices::TradeEntry e = entryOf(1, {line(10000)});
  e.inv.PrePaid = 1;
  e.inv.CheckNo = "H1";
  e.inv.CheckingAccount = "1000";
  e.inv.PaidDate = kToday;
  const uint32_t id = postNumbered(e, "P-");
  byEntry_.insert(id);
  ASSERT_EQ(PayCompany::stored(id).PrePaid, 1);
  // a payment of the paid invoice is refused where it is written, a payment of nothing as well
  APInvPmtRecord p;
  p.InvoiceID = id;
  std::string why;
  EXPECT_FALSE(pay::savePendingPayment(p, pay::paymentLines(id, 0), &why));
  EXPECT_NE(why.find("is paid"), std::string::npos) << why;
  EXPECT_TRUE(groupPaymentsIntoChecks({}).available.empty());
  for (const auto& q : payments()) EXPECT_EQ(q.Posted, 1) << "only the payment made at entry, posted";
}

// A payment of nothing but a discount or a retention is still a payment of the invoice: when the
// invoice is settled by the time the run posts (its retention billed or its discount taken at
// another station since the run printed), the posting refuses it as paid already and posts nothing.
TEST_F(Checks, ADiscountOrRetentionOnlyPaymentOfASettledInvoiceIsRefusedAsPaidAlready) {
  costCode("J1");
  struct Case {
    const char* what;
    std::function<uint32_t(Checks&)> make;         // the invoice, its payment of the run selected
    std::function<void(APInvRecord&)> settle;      // what the other station's posting left on it
  } cases[] = {
      {"retention only",
       [](Checks& c) {
         const uint32_t id = c.subcontract(1, 10000, 1000);
         c.paidByHandCheck(id, 9000, "H1", kToday);
         EXPECT_TRUE(c.selectRetention(id).done);
         return id;
       },
       [](APInvRecord& i) { i.RetentionBillingsApplied = i.Retention; }},
      {"discount only",
       [](Checks& c) {
         const uint32_t id = c.subcontract(1, 10000, 0, 200);
         c.paidByHandCheck(id, 9800, "H2", kToday);
         c.pendingPayment(id, 0, 200);
         return id;
       },
       [](APInvRecord& i) { i.DiscountTaken = i.Discount; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t id = c.make(*this);
    ASSERT_EQ(pending(id).size(), 1u);
    CheckRunState& run = prepared();
    ASSERT_EQ(run.PayQueue.size(), 1u);
    for (const char* pass : {"Checks", "Vouchers"}) {
      run.PrintPass = pass;
      ASSERT_TRUE(CREATEAPCPRINT(run, BuildMode::CheckRun).ok);
    }
    update<APInvRecord>("APInv", [&](APInvRecord& i) { return i.InvoiceID == id; }, c.settle);
    ASSERT_EQ(twkap::payableCents(stored(id)), 0);
    ASSERT_LE(twkap::retentionHeldCents(stored(id)), 0);
    cycle_test::Sql q(path());
    const long long rows = q.number("SELECT COUNT(*) FROM \"GLTrans\""),
                    posted = q.number("SELECT COUNT(*) FROM \"APInvPmt\" WHERE \"Posted\" = 1");
    const RunCompletion done = completeCheckRun(run, run.PayQueue, false);
    EXPECT_FALSE(done.posted);
    EXPECT_NE(done.problem.find("Invoice " + rt::clip(stored(id).InvoiceNo.str()) + " of vendor 1 (check "), std::string::npos)
        << done.problem;
    EXPECT_NE(done.problem.find("is paid already; nothing was posted."), std::string::npos) << done.problem;
    EXPECT_EQ(q.number("SELECT COUNT(*) FROM \"GLTrans\""), rows) << "nothing posted";
    EXPECT_EQ(q.number("SELECT COUNT(*) FROM \"APInvPmt\" WHERE \"Posted\" = 1"), posted);
    // cleared in Payment Selection for the next case
    ASSERT_TRUE(releaseChecks(run.PayQueue));
    std::string why;
    ASSERT_TRUE(pay::deselectInvoice(id, &why)) << why;
  }
}

TEST_F(Checks, StubHoldsSeventeenLinesAndTheRestContinues) {
  for (int k = 0; k < 20; ++k) payment(invoice(1), 100 + k);
  // a description longer than the continuation sheet's column is cut to its 40 characters
  const std::string wide = "Framing of the north wing, second floor, east side";
  update<APInvRecord>("APInv", [](APInvRecord&) { return true; }, [&](APInvRecord& i) { i.Description = wide; });
  CheckRunState& run = prepared();
  run.TradeStubLines = 15;
  ASSERT_TRUE(CREATEAPCPRINT(run, BuildMode::CheckRun).ok);
  ASSERT_EQ(run.PrintRecords.size(), 1u);
  const APCPrintRecord& r = run.PrintRecords[0];
  long long sum = 0;
  for (int n = 1; n <= kStubSlots; ++n) {
    EXPECT_FALSE(stubSlot(r, n).invoiceNo.empty()) << n;
    sum += money(stubSlot(r, n).netAmount);
  }
  ASSERT_EQ(run.ContinuationQueue.size(), 5u);   // lines 16 to 20
  EXPECT_EQ(run.ContinuationQueue[0].checkNo, "1001");
  for (size_t k = 1; k < 5; ++k) EXPECT_EQ(run.ContinuationQueue[k].checkNo, "");
  for (const ContinuationLine& l : run.ContinuationQueue) EXPECT_EQ(l.description, wide.substr(0, 40));
  // The check amount is every line's net, the continued ones included.
  long long all = 0;
  for (int k = 0; k < 20; ++k) all += 100 + k;
  EXPECT_EQ(money(r.TotalNetAmount.value()), all);
  EXPECT_LT(sum, all);
  EXPECT_EQ(money(run.PayQueue[0].amount), all);
  // Building the pass again (a copy, a reprint) adds no line twice.
  ASSERT_TRUE(CREATEAPCPRINT(run, BuildMode::CheckRun).ok);
  EXPECT_EQ(run.ContinuationQueue.size(), 5u + 1u - 1u);
}

// The continuation sheet has no retention or backcharge column: the retention a subcontract invoice
// still holds and what it charges back stand under Not Paid, so that every row of the sheet adds up
// (gross less not paid and discount is its net) as the stub's do, each row holds back what its
// invoice holds, and the stub's rows and the sheet's together pay the check's amount, the payments
// the records hold.
TEST_F(Checks, TheContinuationSheetsRowsAddUpWithTheRetentionHeld) {
  costCode("J1");
  std::map<std::string, long long> held;   // invoice number -> retention it holds and backcharge
  long long paid = 0;
  for (int k = 0; k < 18; ++k) {
    const uint32_t id =
        subcontract(Subcontract{.vendor = 1, .approved = 10000 + 100 * k, .retention = 1000 + 10 * k, .backcharge = k % 2 ? 0 : 200 + k});
    ASSERT_TRUE(select(id).done);
    const APInvRecord inv = stored(id);
    held[rt::clip(inv.InvoiceNo.str())] = money(inv.Retention.value()) + money(inv.BackCharged.value());
  }
  for (const auto& p : payments()) paid += money(p.AmountPaid.value()) + money(p.RetentionPaid.value());
  CheckRunState& run = prepared();
  run.SubStubLines = run.TradeStubLines = 15;
  ASSERT_TRUE(CREATEAPCPRINT(run, BuildMode::CheckRun).ok);
  ASSERT_EQ(run.PrintRecords.size(), 1u);
  const APCPrintRecord& r = run.PrintRecords[0];
  ASSERT_EQ(run.ContinuationQueue.size(), 3u) << "rows 16 to 18 continue";
  long long net = 0;
  for (int n = 1; n <= run.TradeStubLines; ++n) {   // the rows the stub prints
    const auto slot = stubSlot(r, n);
    EXPECT_EQ(money(slot.gross) - money(slot.notPaid) - money(slot.discount) - money(slot.retained) - money(slot.backcharge),
              money(slot.netAmount))
        << "stub row " << n;
    net += money(slot.netAmount);
  }
  for (size_t k = 0; k < run.ContinuationQueue.size(); ++k) {
    const ContinuationLine& c = run.ContinuationQueue[k];
    SCOPED_TRACE(c.invoiceNo);
    ASSERT_TRUE(held.count(rt::clip(c.invoiceNo)));
    EXPECT_EQ(money(c.gross) - money(c.notPaid) - money(c.discount), money(c.netAmount)) << "the row adds up";
    EXPECT_EQ(money(c.notPaid), held[rt::clip(c.invoiceNo)]) << "the retention held and the backcharge stand under Not Paid";
    net += money(c.netAmount);
  }
  EXPECT_EQ(net, paid) << "the stub's rows and the sheet's pay the check";
  EXPECT_EQ(money(r.TotalNetAmount.value()), paid);
}

TEST_F(Checks, SixteenLinesOnAStubOfFifteenContinueOneLine) {
  for (int k = 0; k < 16; ++k) payment(invoice(1), 100);
  CheckRunState& run = prepared();
  run.TradeStubLines = 15;
  ASSERT_TRUE(CREATEAPCPRINT(run, BuildMode::CheckRun).ok);
  ASSERT_EQ(run.ContinuationQueue.size(), 1u);
  EXPECT_FALSE(stubSlot(run.PrintRecords[0], 16).invoiceNo.empty());
  EXPECT_TRUE(stubSlot(run.PrintRecords[0], 17).invoiceNo.empty());
}

// A hand check that carries a check's group mark (older data, another station's half-made run) is
// not the printed check's: it is neither on the stub nor in the check's amount, and keeps its own
// number, date and account.
// The hand payments the run posts with it: one row per hand check, its amount the payments'
// amounts with the retention they pay; payments of the check run are not among them. (A hand
// check's number is its account's alone, so its payments share their date and vendor.)
TEST_F(Checks, HandPaymentsAreListedOnePerHandCheckWithTheRetentionTheyPay) {
  const uint32_t sub = subcontract(Subcontract{.vendor = 1, .approved = 10000, .retention = 1000, .job = "J1", .costCode = "100M"});
  pendingPayment(sub, 9000, 0, 1000, "4711", kToday);
  pendingPayment(invoice(1), 2500, 0, 0, "4711", kToday);
  pendingPayment(invoice(1), 700, 0, 0, "4712", kToday - 1);
  payment(invoice(1), 3000);                                    // printed by the run
  std::map<std::string, long long> rows;                        // "number date vendor" -> cents
  for (const auto& h : twkap::checks::handPayments()) {
    const std::string key = h.checkNo + " " + std::to_string(h.paidDate - kToday) + " " + std::to_string(h.vendorId);
    EXPECT_EQ(rows.count(key), 0u) << key << " listed twice";
    rows[key] = cents(h.amount);
    EXPECT_EQ(h.account, "1000");
  }
  EXPECT_EQ(rows, (std::map<std::string, long long>{{"4711 0 1", 12500}, {"4712 -1 1", 700}}));
}

TEST_F(Checks, AHandCheckInsideACheckGroupIsNeitherOnTheStubNorWritten) {
  payment(invoice(1), 10000);
  const uint32_t hand = pendingPayment(invoice(1), 2500, 0, 0, "777", kToday - 3);
  CheckRunState& run = prepared();
  ASSERT_EQ(run.PayQueue.size(), 1u);
  const int32_t group = run.PayQueue[0].group;
  update<APInvPmtRecord>("APInvPmt", [&](APInvPmtRecord& p) { return p.RecordID == hand; },
                         [&](APInvPmtRecord& p) { p.Posted = uint32_t(group); });
  ASSERT_TRUE(CREATEAPCPRINT(run, BuildMode::CheckRun).ok);
  ASSERT_EQ(run.PrintRecords.size(), 1u);
  const APCPrintRecord& r = run.PrintRecords[0];
  EXPECT_EQ(money(r.TotalNetAmount.value()), 10000);
  EXPECT_EQ(money(stubSlot(r, 1).netAmount), 10000);
  EXPECT_TRUE(stubSlot(r, 2).invoiceNo.empty());
  for (const auto& p : payments())
    if (p.RecordID == hand) {
      EXPECT_EQ(p.CheckNo.str(), "777");
      EXPECT_EQ(p.PaidDate, kToday - 3);
      EXPECT_EQ(p.HandCheck, 1);
    }
  // the check is posted as printed: the hand check is none of its payments
  const RunCompletion done = completeCheckRun(run, run.PayQueue, false);
  EXPECT_TRUE(done.posted) << done.problem;
  for (const auto& p : payments())
    if (p.RecordID != hand) {
      EXPECT_EQ(p.Posted, 1);
      EXPECT_EQ(p.CheckNo.str(), "1001");
    }
}

TEST_F(Checks, NumbersCopiesAndVouchers) {
  payment(invoice(1), 1000, 0);
  payment(invoice(2), 2000, 3);
  CheckRunState& run = prepared();
  run.PrintPass = "Checks";
  ASSERT_TRUE(CREATEAPCPRINT(run, BuildMode::CheckRun).ok);
  ASSERT_EQ(run.PrintRecords.size(), 1u);
  EXPECT_EQ(run.PrintRecords[0].CheckNumber.str(), "1001");
  EXPECT_EQ(run.PrintRecords[0].LongCheckNumber.str(), "001001");
  EXPECT_EQ(run.PrintRecords[0].MICRLine.str(), "C001001C A021000021A55501234C");
  EXPECT_EQ(run.PrintRecords[0].ABARouting.str(), "021000021");
  EXPECT_EQ(run.PrintRecords[0].BankAccount.str(), "55501234");
  run.PrintPass = "Vouchers";
  ASSERT_TRUE(CREATEAPCPRINT(run, BuildMode::CheckRun).ok);
  ASSERT_EQ(run.PrintRecords.size(), 1u);
  EXPECT_EQ(run.PrintRecords[0].CheckNumber.str(), "EFT1002");
  EXPECT_EQ(run.PrintRecords[0].LongCheckNumber.str(), "EFT1002");
  EXPECT_EQ(run.PrintRecords[0].AmountInWords.str(), kVoucherWords);
  EXPECT_EQ(run.FirstCheck, 1003);
  // Three copies, not collated: three records of one number, the counter moves by one.
  update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& s) { s.CheckCopies = 3; });
  CheckRunState& again = prepared();
  again.PrintPass = "Checks";
  ASSERT_TRUE(CREATEAPCPRINT(again, BuildMode::CheckRun).ok);
  ASSERT_EQ(again.PrintRecords.size(), 3u);
  for (const auto& r : again.PrintRecords) EXPECT_EQ(r.CheckNumber.str(), "1001");
  EXPECT_EQ(again.FirstCheck, 1002);
  // Two copies collated, of two checks: two whole sets, each numbered from the first check.
  update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& s) {
    s.CheckCopies = 2;
    s.CollateCopies = 1;
  });
  payment(invoice(3), 1500, 0);
  CheckRunState& sets = prepared();
  sets.PrintPass = "Checks";
  ASSERT_TRUE(CREATEAPCPRINT(sets, BuildMode::CheckRun).ok);
  std::vector<std::string> numbers;
  for (const auto& r : sets.PrintRecords) numbers.push_back(r.CheckNumber.str() + " " + std::to_string(r.VendorNumber));
  EXPECT_EQ(numbers, (std::vector<std::string>{"1001 1", "1002 3", "1001 1", "1002 3"}));
  EXPECT_EQ(sets.FirstCheck, 1003);
  // A preview shows the bank's name but never its numbers: no routing, no account, no MICR line.
  {
    CheckRunState& look = prepared();
    look.PrintPass = "Checks";
    look.Preview = true;
    ASSERT_TRUE(CREATEAPCPRINT(look, BuildMode::CheckRun).ok);
    ASSERT_FALSE(look.PrintRecords.empty());   // two collated copies of two checks, as set above
    EXPECT_FALSE(look.PrintRecords[0].BankLine1.str().empty());
    EXPECT_EQ(look.PrintRecords[0].ABARouting.str(), "");
    EXPECT_EQ(look.PrintRecords[0].BankAccount.str(), "");
    EXPECT_EQ(look.PrintRecords[0].MICRLine.str(), "");
  }
}

TEST_F(Checks, FaceTexts) {
  vendor(1, [](APVendorRecord& v) {
    v.VendorName = "Smith;John";
    v.Address = "12 Main St";
    v.City = "Quarry";
    v.State = "ON";
    v.Zip = "K0K 1A0";
    v.CustomerAccount = "A-77";
    v.AccountOnCheck = 1;
    v.LiabFile = 1;
    v.LiabExpire = kToday + 14;
    v.WCompFile = 1;
    v.WCompExpire = kToday;
    v.AutoFile = 1;
    v.AutoExpire = kToday + 5;
    v.ExpirationsOnStub = 1;
  });
  payment(invoice(1, "T", "", "", 0, 98000), 98000, 0, 2);
  CheckRunState& run = prepared();
  ASSERT_TRUE(CREATEAPCPRINT(run, BuildMode::CheckRun).ok);
  const APCPrintRecord& r = run.PrintRecords[0];
  EXPECT_EQ(r.VendorPrintName.str(), "John Smith");
  EXPECT_EQ(r.VendorName.str(), "(1) John Smith AND Vendor 2");
  EXPECT_EQ(r.Address1.str(), "AND TO: Vendor 2");
  EXPECT_EQ(r.Address2.str(), "12 Main St");
  EXPECT_EQ(r.Address3.str(), "Quarry, ON K0K 1A0");
  EXPECT_EQ(r.AccountStringCheckFace.str(), "Account: A-77");
  EXPECT_EQ(r.BankLine1.str(), "First Quarry Bank");   // gaps closed
  EXPECT_EQ(r.BankLine2.str(), "Quarry, ON  K0K 1A0");
  EXPECT_EQ(r.Expiration1.str(), "Workers Comp Insurance Certificate Expired: 06/15/26");
  EXPECT_EQ(r.Expiration2.str(), "Liability Insurance Certificate Expires: 06/29/26");
  EXPECT_EQ(r.AmountInWords.str(), "Nine Hundred Eighty and No/100 Dollars");
  // a certificate expiring 30 days after the check date gives no notice; 29 days after does
  vendor(1, [](APVendorRecord& v) {
    v.WCompFile = 0;
    v.LiabExpire = kToday + 30;
    v.AutoExpire = kToday + 29;
  });
  // another vendor's expiring certificate is never this vendor's notice, nor is the vendor's own
  // certificate expiring 30 days after the check date
  for (const auto& [id, vendorId, document, expires] :
       {std::tuple{10u, 2u, "Performance Bond", kToday + 1}, std::tuple{11u, 1u, "Payment Bond", kToday + 30}}) {
    ExpireRecord x;
    x.RecordID = id;
    x.VendorID = vendorId;
    x.Document = document;
    x.Certificate = 1;
    x.ExpireDate = expires;
    put("Expire", x);
  }
  CheckRunState& again = prepared();
  ASSERT_TRUE(CREATEAPCPRINT(again, BuildMode::CheckRun).ok);
  EXPECT_EQ(again.PrintRecords[0].Expiration1.str(), "Auto Insurance Certificate Expires: 07/14/26");
  EXPECT_EQ(again.PrintRecords[0].Expiration2.str(), "");
  // the vendor's other expirations give the second notice only where they are certificates
  uint32_t n = 0;
  for (const auto& [document, certificate] : {std::pair{"Umbrella", uint8_t(0)}, std::pair{"Bond", uint8_t(1)}}) {
    ExpireRecord x;
    x.RecordID = ++n;
    x.VendorID = 1;
    x.Document = document;
    x.Certificate = certificate;
    x.ExpireDate = kToday + 2 + int32_t(n);
    put("Expire", x);
  }
  CheckRunState& third = prepared();
  ASSERT_TRUE(CREATEAPCPRINT(third, BuildMode::CheckRun).ok);
  EXPECT_EQ(third.PrintRecords[0].Expiration2.str(), "Bond Expires: 06/19/26");
}

// A check is made out to the vendor by its printed name ("Smith;John" is John Smith), with its trade
// name first where the company prints trade names and the vendor has one, at the vendor's address;
// an invoice's remit-to address replaces name and address where it is the vendor's own, on a run's
// check and on an instant check alike.
TEST_F(Checks, TheCheckIsMadeOutToThePayeeAtItsAddress) {
  struct Case {
    const char* name;
    bool instant;
    uint8_t printDBA, dba;
    const char* dbaName;
    int remitTo;   // 0 none, 1 the vendor's own, 2 another vendor's, 3 one no longer on file
    const char* payee, *address1, *address2;
  };
  const Case cases[] = {
      {"its own name and address", false, 0, 0, "", 0, "John Smith", "12 Main St", "Quarry, ON K0K 1A0"},
      {"its trade name where the company prints trade names", false, 1, 1, "Gravel King", 0, "Gravel King dba John Smith", "12 Main St",
       "Quarry, ON K0K 1A0"},
      {"the company prints no trade names", false, 0, 1, "Gravel King", 0, "John Smith", "12 Main St", "Quarry, ON K0K 1A0"},
      {"the vendor goes by no trade name", false, 1, 0, "Gravel King", 0, "John Smith", "12 Main St", "Quarry, ON K0K 1A0"},
      {"its trade name left blank", false, 1, 1, "", 0, "John Smith", "12 Main St", "Quarry, ON K0K 1A0"},
      {"its invoice's remit-to address", false, 0, 0, "", 1, "Remit Office", "PO Box 9", "Quarry, ON K0K 1A0"},
      {"an instant check to its invoice's remit-to address", true, 0, 0, "", 1, "Remit Office", "PO Box 9", "Quarry, ON K0K 1A0"},
      {"an instant check naming another vendor's remit-to address", true, 0, 0, "", 2, "John Smith", "12 Main St",
       "Quarry, ON K0K 1A0"},
      {"an instant check naming a remit-to address no longer on file", true, 0, 0, "", 3, "John Smith", "12 Main St",
       "Quarry, ON K0K 1A0"},
      {"an instant check by its trade name", true, 1, 1, "Gravel King", 0, "Gravel King dba John Smith", "12 Main St",
       "Quarry, ON K0K 1A0"},
  };
  update<UserFileRecord>("UserFile", [](UserFileRecord& u) { return u.UserID.str() == "ANN"; },
                         [](UserFileRecord& u) { u.InstantChecks = 1; });  // who may print instant checks
  const uint32_t own = remitTo(1), others = remitTo(2, "Other Office");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* f : {"APInvPmt", "APInv"}) db_.RemoveFile(f);
    vendor(1, [&c](APVendorRecord& v) {
      v.VendorName = "Smith;John";
      v.Address = "12 Main St";
      v.Address2 = "";
      v.City = "Quarry";
      v.State = "ON";
      v.Zip = "K0K 1A0";
      v.DBA = c.dba;
      v.DBAName = c.dbaName;
    });
    update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [&c](SystemsRecord& s) { s.PrintDBA = c.printDBA; });
    const uint32_t remit = c.remitTo == 1 ? own : c.remitTo == 2 ? others : c.remitTo == 3 ? 999 : 0;
    CheckRunState* run = nullptr;
    if (c.instant) {
      APInvRecord i;
      i.InvoiceID = 9000;
      i.VendorID = 1;
      i.Type = "T";
      i.InvoiceNo = "T-9000";
      i.CheckNo = "300";
      i.PaidDate = kToday;
      i.ApprovedAmount = centsAmount(25000);
      i.RemitTo = remit;
      run = &CheckRun();
      *run = CheckRunState{};
      run->InstantInvoice = {i};
      run->CheckingAccount = "1000";
      run->CheckDate = kToday;
      const BuildResult built = CREATEAPCPRINT(*run, BuildMode::Instant, i.InvoiceID);
      ASSERT_TRUE(built.ok) << built.problem;
    } else {
      payment(invoice(1, "T", "", "", remit), 10000);
      run = &prepared();
      ASSERT_TRUE(CREATEAPCPRINT(*run, BuildMode::CheckRun).ok);
    }
    ASSERT_EQ(run->PrintRecords.size(), 1u);
    const APCPrintRecord& r = run->PrintRecords[0];
    EXPECT_EQ(r.VendorPrintName.str(), c.payee);
    EXPECT_EQ(r.Address1.str(), c.address1);
    EXPECT_EQ(r.Address2.str(), c.address2);
    EXPECT_EQ(r.Address3.str(), "");
    EXPECT_EQ(r.VendorName.str(), "(1) John Smith") << "the payee as the vendor is known";
  }
}

// The run numbers its checks in the vendor order chosen, by name (whatever the case of the letters)
// or by id, a vendor's checks by job in job order, whatever order the list it is given holds; the
// grouping lists the checks in the order chosen for it.
TEST_F(Checks, ChecksAreNumberedInTheVendorOrderChosen) {
  struct Case {
    const char* name;
    int vendorSort;                   // the grouping's: 1 by name, 2 by id
    const char* checkOrder;           // the run's: "A" by name, else by id
    std::vector<std::string> listed;  // the grouping's list: "vendor job"
    std::vector<std::string> numbered;  // the records in order: "number vendor job"
  } cases[] = {
      {"by name", 1, "A", {"2 J0", "1 J1", "1 J2"}, {"1001 2 J0", "1002 1 J1", "1003 1 J2"}},
      {"by id", 2, "N", {"1 J1", "1 J2", "2 J0"}, {"1001 1 J1", "1002 1 J2", "1003 2 J0"}},
      {"listed by name, numbered by id", 1, "N", {"2 J0", "1 J1", "1 J2"}, {"1001 1 J1", "1002 1 J2", "1003 2 J0"}},
      {"listed by id, numbered by name", 2, "A", {"1 J1", "1 J2", "2 J0"}, {"1001 2 J0", "1002 1 J1", "1003 1 J2"}},
  };
  vendor(1, [](APVendorRecord& v) { v.VendorName = "Zenith Supply"; });
  vendor(2, [](APVendorRecord& v) {
    v.VendorName = "acme gravel";   // after "Zenith" byte by byte, before it by name
    v.FederalID = "12-3456789";     // a 1099 vendor
  });
  // vendor 1's invoice of job J2 paid first, so that no order comes from the payments'
  payment(invoice(1, "T", "J2"), 2000);
  payment(invoice(2, "T", "J0"), 3000);   // a job before vendor 1's: no order comes from the jobs
  payment(invoice(1, "T", "J1"), 1000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CheckRunState& run = prepared({.byJob = true, .vendorSort = c.vendorSort});
    std::vector<std::string> listed, numbered;
    for (const auto& e : run.PayQueue) listed.push_back(std::to_string(e.vendorId) + " " + e.jobId);
    EXPECT_EQ(listed, c.listed);
    run.CheckOrder = c.checkOrder;
    ASSERT_TRUE(CREATEAPCPRINT(run, BuildMode::CheckRun).ok);
    for (const auto& r : run.PrintRecords)
      numbered.push_back(r.CheckNumber.str() + " " + std::to_string(r.VendorNumber) + " " + rt::clip(r.JobID.str()));
    EXPECT_EQ(numbered, c.numbered);
  }
}

// Without the summary a check names the job of the last payment it pays, with the summary the job
// of its subcontract, the last one on its stub (a user-designed form prints that job's fields).
TEST_F(Checks, ACheckNamesTheJobOfItsSubcontractElseOfItsLastPayment) {
  struct Case {
    const char* name;
    const char* type;   // of both invoices: the first entered of job J1, the second of job J2
    const char* job;    // the job the check names
  } cases[] = {
      {"trade invoices: the job of the last payment", "T", "J1"},
      {"subcontracts: the job of the last on the stub", "S", "J2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* f : {"APInvPmt", "APInv"}) db_.RemoveFile(f);
    const uint32_t first = invoice(1, c.type, "J1", "300S");
    const uint32_t second = invoice(1, c.type, "J2", "300S");
    // the second paid first: its line is the stub's last, the first's payment the last read
    payment(second, 2000);
    payment(first, 1000);
    CheckRunState& run = prepared();
    ASSERT_TRUE(CREATEAPCPRINT(run, BuildMode::CheckRun).ok);
    ASSERT_EQ(run.PrintRecords.size(), 1u);
    EXPECT_EQ(rt::clip(run.PrintRecords[0].JobID.str()), c.job);
  }
}

// The insurance notices print on a trade stub when the vendor asks for them there, on a
// subcontract summary stub when the vendor asks for them there.
TEST_F(Checks, TheNoticesPrintOnTheStubsTheVendorAsksFor) {
  struct Case {
    const char* name;
    bool summary;          // a subcontract paid with "Print Subcontract Summary on Check Stub"
    uint8_t onStub, onSubStub;
    bool shown;
  } cases[] = {
      {"trade stub, asked for", false, 1, 0, true},
      {"trade stub, asked for on the subcontract stub only", false, 0, 1, false},
      {"subcontract stub, asked for", true, 0, 1, true},
      {"subcontract stub, asked for on the trade stub only", true, 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* f : {"APInvPmt", "APInv"}) db_.RemoveFile(f);
    vendor(1, [&](APVendorRecord& v) {
      v.LiabFile = 1;
      v.LiabExpire = kToday + 14;
      v.ExpirationsOnStub = c.onStub;
      v.ExpirationsOnSubStub = c.onSubStub;
    });
    payment(invoice(1, c.summary ? "S" : "T", "J1", c.summary ? "200S" : ""), 1000);
    CheckRunState& run = prepared({.bySub = c.summary});
    ASSERT_TRUE(CREATEAPCPRINT(run, BuildMode::CheckRun).ok);
    ASSERT_EQ(run.PrintRecords.size(), 1u);
    EXPECT_EQ(run.PrintRecords[0].Type.str(), c.summary ? "S" : "T");
    EXPECT_EQ(run.PrintRecords[0].Expiration1.str(), c.shown ? "Liability Insurance Certificate Expires: 06/29/26" : "");
  }
}

// A trade invoice's stub line is described by the run's options: by job, the invoice's description
// and the payment's job; with job information, the job and its name; otherwise the description, or
// "Trade Invoice" without one, whatever job the invoice is of.
TEST_F(Checks, ATradeStubLineIsDescribedByTheRunsOptions) {
  struct Case {
    const char* name;
    bool byJob, jobInfo;
    const char* description;   // the invoice's, as typed
    const char* want;          // the line's description as it begins
  } cases[] = {
      {"no option", false, false, "", "Trade Invoice"},
      {"no option, its own description", false, false, "Gravel", "Gravel"},
      {"job information", false, true, "", "(Job J1"},
      {"job information, its own description", false, true, "Gravel", "Gravel (Job J1"},
      {"by job", true, false, "Gravel", "Gravel(Job: J1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* f : {"APInvPmt", "APInv"}) db_.RemoveFile(f);
    selected({.job = "J1", .description = c.description}, {{10000, "J1"}});
    CheckRunState& run = prepared({.byJob = c.byJob});
    run.IncludeJobInfo = c.jobInfo;
    ASSERT_TRUE(CREATEAPCPRINT(run, BuildMode::CheckRun).ok);
    ASSERT_EQ(run.PrintRecords.size(), 1u);
    const std::string d = stubSlot(run.PrintRecords[0], 1).description;
    EXPECT_EQ(d.substr(0, std::string(c.want).size()), c.want) << d;
    if (!c.jobInfo && !c.byJob) {
      EXPECT_EQ(d, c.want) << "no job named";
    }
  }
}

TEST_F(Checks, AmountInWords) {
  struct Case {
    const char* amount;
    const char* language;
    const char* words;
  } cases[] = {
      {"1234.56", "English", "One Thousand Two Hundred Thirty Four and 56/100 Dollars"},
      {"1234.56", "French", "Mille deux cent trente-quatre et 56/100 dollars"},
      {"71.00", "French", "Soixante et onze et 00/100 dollars"},
      {"80.05", "French", "Quatre-vingts et 05/100 dollars"},
      {"200000.00", "French", "Deux cent mille et 00/100 dollars"},
      {"2000000.99", "French", "Deux millions et 99/100 dollars"},
      {"0.45", "French", "Zéro et 45/100 dollars"},
      {"21.00", "French", "Vingt et un et 00/100 dollars"},
      {"99.00", "French", "Quatre-vingt-dix-neuf et 00/100 dollars"},
      {"80500.00", "French", "Quatre-vingt mille cinq cents et 00/100 dollars"},
      {"180000.00", "French", "Cent quatre-vingt mille et 00/100 dollars"},
      {"80000000.00", "French", "Quatre-vingts millions et 00/100 dollars"},
      // the largest a check holds (13 digits before the cents), in its longest words
      {"4497497497497.97", "French",
       "Quatre billions quatre cent quatre-vingt-dix-sept milliards quatre cent quatre-vingt-dix-sept millions quatre cent "
       "quatre-vingt-dix-sept mille quatre cent quatre-vingt-dix-sept et 97/100 dollars"},
      {"7777777777777.77", "English",
       "Seven Trillion Seven Hundred Seventy Seven Billion Seven Hundred Seventy Seven Million Seven Hundred Seventy Seven Thousand "
       "Seven Hundred Seventy Seven and 77/100 Dollars"},
      // beyond it (a sum no check is printed for), still the amount's own words
      {"2200000000000000.00", "French", "Deux billiards deux cents billions et 00/100 dollars"},
      {"3000000000000000000000.00", "French", "Trois mille trillions et 00/100 dollars"},
      {"1000000000000000000000.00", "French", "Mille trillions et 00/100 dollars"},
      // a credit's words are those of its size
      {"-80.05", "French", "Quatre-vingts et 05/100 dollars"},
      {"12.00", "German", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(amountInWordsByLanguage(*rt::Decimal::parse(c.amount), c.language, false), c.words) << c.amount << " " << c.language;
}

TEST_F(Checks, SubcontractStubAndSummary) {
  JCCostRecord c;
  c.RecordID = "J1-200M";
  c.JobID = "J1";
  c.EntryMask = "200M";
  c.CostCode = "200M";
  c.Description = "Framing";
  c.OriginalBudget = centsAmount(100000);
  c.CurrentBudget = centsAmount(120000);
  put("JCCost", c);
  uint32_t id = invoice(1, "S", "J1", "200M", 0, 50000);
  payment(id, 30000);
  EXPECT_EQ(money(PayCompany::stored(id).PendingPayments.value()), 30000);
  CheckRunState& run = prepared({.bySub = true});
  run.SubStubLines = 6;
  ASSERT_TRUE(CREATEAPCPRINT(run, BuildMode::CheckRun).ok);
  const APCPrintRecord& r = run.PrintRecords[0];
  EXPECT_EQ(r.Type.str(), "S");
  EXPECT_EQ(r.CostCodeDescription.str(), "Framing (200M)");
  EXPECT_EQ(money(r.ChangeOrders.value()), 20000);
  EXPECT_EQ(money(r.PaymentSummary.value()), 30000);
  EXPECT_EQ(money(r.RemainderAmount.value()), 120000 - 30000);
  EXPECT_EQ(stubSlot(r, 1).description, "Progress Pmt.");
}

// The subcontract summary of a check adds up the vendor's invoices of the check's cost line: what
// they paid and what is pending, the retention paid by their payments, the discounts those took,
// the retention a settled subcontract invoice still holds and their backcharges. Another vendor's
// invoices of the same cost line are not the check's contract. Without the summary option the check
// is a standard one, with no summary. An instant check's summary adds its own invoice's net. A check
// whose summary or remainder is larger than a check holds is refused, the first such check named.
TEST_F(Checks, TheSubcontractSummaryAddsUpTheVendorsInvoicesOfTheCostLine) {
  struct Case {
    const char* name;
    std::function<void(Checks&)> make;   // vendor 1's subcontract invoices of J1/600S, selected
    long long payments, discount, retainage, backcharges;
    bool summary = true;    // "Print Subcontract Summary on Check Stub"
    long long contract = 0;   // the cost line's budget, its current contract
    long long instant = 0;    // the check is an instant check of a batch invoice of J1/600S billing this much
    const char* refused = "";
  };
  const long long largest = 999999999999900LL;
  auto sub = [](Checks& c, uint32_t vendor, long long approved, long long retention = 0, long long discount = 0,
                long long backcharge = 0) {
    return c.subcontract(Subcontract{.vendor = vendor, .approved = approved, .retention = retention, .discount = discount,
                                     .job = "J1", .costCode = "600S", .backcharge = backcharge});
  };
  const Case cases[] = {
      {"a payment pending", [&](Checks& c) { c.pendingPayment(sub(c, 1, 50000), 30000); }, 30000, 0, 0, 0},
      {"its discount taken", [&](Checks& c) { c.pendingPayment(sub(c, 1, 50000, 0, 1000), 49000, 1000); }, 49000, 1000, 0, 0},
      {"settled, its retention held", [&](Checks& c) { c.pendingPayment(sub(c, 1, 50000, 5000), 45000); }, 45000, 0, 5000, 0},
      {"settled, its retention paid on the check", [&](Checks& c) { c.pendingPayment(sub(c, 1, 50000, 5000), 45000, 0, 5000); },
       50000, 0, 0, 0},
      {"charged back", [&](Checks& c) { c.pendingPayment(sub(c, 1, 50000, 0, 0, 2000), 10000); }, 10000, 0, 0, 2000},
      {"its retention released less an insurance surcharge", [&](Checks& c) {
         const uint32_t id = sub(c, 1, 50000, 5000);
         c.enterRelease({"J1", "600S", 0, 1}, Release{.cents = 5000, .surcharge = 500});
         EXPECT_TRUE(c.postBatch().posted);
         c.pendingPayment(id, 45000);
       }, 45000, 0, 0, 500},
      {"another vendor's invoice of the cost line", [&](Checks& c) {
         c.pendingPayment(sub(c, 1, 50000), 30000);
         c.pendingPayment(sub(c, 2, 40000, 0, 1000, 3000), 39000, 1000);   // settled with its discount
       }, 30000, 0, 0, 0},
      {"paid in part, its retention held: not yet counted", [&](Checks& c) { c.pendingPayment(sub(c, 1, 50000, 5000), 20000); },
       20000, 0, 0, 0},
      {"the summary option off", [&](Checks& c) { c.pendingPayment(sub(c, 1, 50000), 30000); }, 0, 0, 0, 0, false},
      // The largest contract a budget line holds, 9,999,999,999,999.00, and its negative.
      {"the largest contract, 1.00 of it pending", [&](Checks& c) { c.pendingPayment(sub(c, 1, 100), 100); }, 100, 0, 0, 0, true,
       largest},
      {"a contract that far below zero, 1.00 pending: a remainder of exactly -10 trillion is refused",
       [&](Checks& c) { c.pendingPayment(sub(c, 1, 100), 100); }, 0, 0, 0, 0, true, -largest, 0,
       "Check 1001 is not printed: it comes to 1.00, and a figure of its face or stub (-10,000,000,000,000.00) is more than a check "
       "holds (9,999,999,999,999.99). Pay the amount in smaller checks."},
      {"a cent less below zero: printed", [&](Checks& c) { c.pendingPayment(sub(c, 1, 100), 100); }, 100, 0, 0, 0, true, -largest + 1},
      {"two checks refused: the first is named", [&](Checks& c) {
         c.pendingPayment(sub(c, 1, 100), 100);
         c.pendingPayment(sub(c, 2, 200), 200);
       }, 0, 0, 0, 0, true, -largest, 0,
       "Check 1001 is not printed: it comes to 1.00, and a figure of its face or stub (-10,000,000,000,000.00) is more than a check "
       "holds (9,999,999,999,999.99). Pay the amount in smaller checks."},
      {"an instant check: its own net and the vendor's invoices", [&](Checks& c) { c.pendingPayment(sub(c, 1, 50000), 30000); },
       30000 + 10000, 0, 0, 0, true, 0, 10000},
      {"an instant check whose remainder is larger than a check holds is refused", [](Checks&) {}, 0, 0, 0, 0, true, -largest, 100,
       "Check 300 is not printed: it comes to 1.00, and a figure of its face or stub (-10,000,000,000,000.00) is more than a check "
       "holds (9,999,999,999,999.99). Pay the amount in smaller checks."},
  };
  twk_test::subcontractCostLine("J1", "600S");
  update<UserFileRecord>("UserFile", [](UserFileRecord& u) { return u.UserID.str() == "ANN"; },
                         [](UserFileRecord& u) { u.InstantChecks = 1; });  // who may print instant checks
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* f : {"APInvPmt", "APDetPmt", "APInv"}) db_.RemoveFile(f);
    // the contract as the job's budget line holds it
    update<JCCostRecord>("JCCost", [](JCCostRecord& l) { return l.JobID.str() == "J1" && l.CostCode.str() == "600S"; },
                         [&c](JCCostRecord& l) { l.OriginalBudget = l.CurrentBudget = centsAmount(c.contract); });
    c.make(*this);
    BuildResult built;
    CheckRunState* check = nullptr;
    if (c.instant) {
      // the invoice as the subcontract form holds it when its instant check is printed
      APInvRecord i;
      i.InvoiceID = 9000;
      i.VendorID = 1;
      i.Type = "S";
      i.InvoiceNo = "SUB-9000";
      i.JobID = "J1";
      i.CostCode = "600S";
      i.CheckNo = "300";
      i.PaidDate = kToday;
      i.ApprovedAmount = centsAmount(c.instant);
      check = &CheckRun();
      *check = CheckRunState{};
      check->InstantInvoice = {i};
      check->CheckingAccount = "1000";
      check->CheckDate = kToday;
      check->SeparateChecksBySub = c.summary;
      built = CREATEAPCPRINT(*check, BuildMode::Instant, i.InvoiceID);
    } else {
      check = &prepared({.bySub = c.summary});
      built = CREATEAPCPRINT(*check, BuildMode::CheckRun);
    }
    CheckRunState& run = *check;
    EXPECT_EQ(built.problem, c.refused);
    if (*c.refused) {
      EXPECT_FALSE(built.ok);
      for (const auto& p : run.PrintRecords) EXPECT_NE(p.VendorNumber, 1u) << "the refused check has no record";
      continue;
    }
    ASSERT_TRUE(built.ok);
    const APCPrintRecord* r = nullptr;
    for (const auto& p : run.PrintRecords)
      if (p.VendorNumber == 1) r = &p;
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Type.str(), c.summary ? "S" : "T");
    EXPECT_EQ(money(r->PaymentSummary.value()), c.payments);
    EXPECT_EQ(money(r->DiscountTakenSummary.value()), c.discount);
    EXPECT_EQ(money(r->RetainageSummary.value()), c.retainage);
    EXPECT_EQ(money(r->BackchargeSummary.value()), c.backcharges);
    const long long total = c.payments + c.discount + c.retainage + c.backcharges;
    EXPECT_EQ(money(r->TotalSummary.value()), total);
    EXPECT_EQ(money(r->CurrentContract.value()), c.summary ? c.contract : 0);
    EXPECT_EQ(money(r->RemainderAmount.value()), money(r->CurrentContract.value()) - total);
  }
}

// A subcontract invoice's stub line: settled by the run, it shows what is left of the invoice with
// the retention still held; a retention paid on the same check is in its gross and net and no longer
// held. Gross less retained, discount and backcharge is what the check pays.
TEST_F(Checks, ASubcontractStubLineShowsWhatTheCheckPays) {
  struct Case {
    const char* name;
    long long approved, retention, paid, retentionPaid;
    long long gross, retained, net;
    long long backcharge = 0;   // charged back on the invoice, held back on the check
    long long paidAgain = 0;    // a second payment of the invoice on the same check
    const char* description = "";   // the line's description when the row names one
    long long discount = 0;         // taken by the payment
    long long paidBefore = 0;       // paid and posted by hand check 500 before the run
    bool jobInfo = false;           // the run's "include job information" option
    const char* invoiceDescription = "";
    long long surcharge = 0;        // an insurance surcharge out of the approved amount, held back as a backcharge
    long long released = 0;         // its retention released by a retention invoice posted before the run
    long long otherBetween = 0;     // another invoice of the contract paid this much between its two payments
  } cases[] = {
      {"settled, its retention held", 10000, 1000, 9000, 0, 10000, 1000, 9000},
      {"settled, charged back", 10000, 0, 10000, 0, 10500, 0, 10000, 500},
      {"settled, its retention paid on the same check", 10000, 1000, 9000, 1000, 10000, 0, 10000},
      {"paid in part", 10000, 1000, 4000, 0, 4000, 0, 4000},
      {"paid in part by two payments: one line", 10000, 1000, 4000, 0, 7000, 0, 7000, 0, 3000},
      {"settled by two payments: one line", 10000, 1000, 4000, 0, 10000, 1000, 9000, 0, 5000},
      {"its retention alone paid", 10000, 1000, 0, 1000, 1000, 0, 1000, 0, 0, "Retention Pmt. (Job J1)"},
      {"paid in part with a discount", 10000, 1000, 4000, 0, 4500, 0, 4000, 0, 0, "", 500},
      {"settled after a posted payment", 10000, 1000, 6000, 0, 7000, 1000, 6000, 0, 0, "", 0, 3000},
      {"its job named", 10000, 1000, 4000, 0, 4000, 0, 4000, 0, 0, "Progress Pmt. (Job J1", 0, 0, true},
      {"a description of 7 letters and its retention paid", 10000, 1000, 9000, 1000, 10000, 0, 10000, 0, 0,
       "Framing/Retention Pmt. (Job J1)", 0, 0, false, "Framing"},
      {"settled, an insurance surcharge held", 10000, 0, 9500, 0, 10000, 0, 9500, 0, 0, "", 0, 0, false, "", 500},
      {"settled after its retention was released and billed", 10000, 1000, 9000, 0, 9000, 0, 9000, 0, 0, "", 0, 0, false, "", 0, 1000},
      {"paid in part by two payments, another invoice's between: one line", 10000, 1000, 4000, 0, 7000, 0, 7000, 0, 3000, "", 0, 0,
       false, "", 0, 0, 2000},
  };
  twk_test::subcontractCostLine("J1", "400S");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* f : {"APInvPmt", "APInv"}) db_.RemoveFile(f);
    const uint32_t id = subcontract(
        Subcontract{.vendor = 1, .approved = c.approved, .retention = c.retention, .discount = c.discount, .job = "J1", .costCode = "400S",
                                    .backcharge = c.backcharge, .description = c.invoiceDescription, .surcharge = c.surcharge});
    byEntry_.insert(id);
    if (c.released) postRetentionRelease(id, c.released);
    const uint32_t other = c.otherBetween ? subcontract(Subcontract{.vendor = 1, .approved = 5000, .job = "J1", .costCode = "400S"}) : 0;
    if (c.paidBefore) paidByHandCheck(id, c.paidBefore, "500", rt::today());
    pendingPayment(id, c.paid, c.discount, c.retentionPaid);
    if (other) pendingPayment(other, c.otherBetween);
    if (c.paidAgain) payment(id, c.paidAgain);
    CheckRunState& run = prepared();
    run.IncludeJobInfo = c.jobInfo;
    ASSERT_TRUE(CREATEAPCPRINT(run, BuildMode::CheckRun).ok);
    ASSERT_EQ(run.PrintRecords.size(), 1u);
    const APCPrintRecord& r = run.PrintRecords[0];
    if (other) {
      // the other invoice's line follows with its own payment only
      EXPECT_EQ(money(stubSlot(r, 2).gross), c.otherBetween);
      EXPECT_EQ(money(stubSlot(r, 2).netAmount), c.otherBetween);
    } else {
      EXPECT_EQ(stubSlot(r, 2).invoiceNo, "");
    }
    // the description as it begins (the job's name follows the job)
    if (*c.description) {
      EXPECT_EQ(stubSlot(r, 1).description.substr(0, std::string(c.description).size()), c.description);
    }
    EXPECT_EQ(money(stubSlot(r, 1).gross), c.gross);
    EXPECT_EQ(money(stubSlot(r, 1).retained), c.retained);
    EXPECT_EQ(money(stubSlot(r, 1).netAmount), c.net);
    EXPECT_EQ(money(stubSlot(r, 1).backcharge), c.backcharge + c.surcharge);
    EXPECT_EQ(money(stubSlot(r, 1).discount), c.discount);
    EXPECT_EQ(money(r.TotalNetAmount.value()), c.net + c.otherBetween);
    EXPECT_EQ(money(r.TotalBackcharge.value()), c.backcharge + c.surcharge);
  }
}

// An instant check pays what its invoice's hand payment records as paid: the invoice less the
// discount it takes and the retention it holds (still owed), the share not approved not paid; the
// stub's columns add up to it.
TEST_F(Checks, AnInstantCheckPaysWhatItsInvoiceRecordsAsPaid) {
  struct Case {
    const char* name;
    const char* type;
    long long approved, notApproved, discount, retention;
    long long gross, net;
    const char* says = "Trade Invoice";   // the stub line's description
    const char* job = "";                 // a trade invoice's job
    const char* description = "";         // as typed
    bool lineItems = false;               // its two lines (the approved amount 3/5 and 2/5) on the stub
    long long backcharge = 0, surcharge = 0;
    bool summary = false;                 // a subcontract's summary on the stub
  };
  const Case cases[] = {
      {"a trade invoice", "T", 5000, 0, 0, 0, 5000, 5000},
      {"its discount taken", "T", 5000, 0, 100, 0, 5000, 4900},
      {"its retention held", "T", 5000, 0, 0, 1000, 5000, 4000},
      {"a share not approved, a discount and retention", "T", 5000, 500, 100, 1000, 5500, 3900},
      {"a trade invoice of a job", "T", 5000, 0, 0, 0, 5000, 5000, "(Job J1 - Riverton Library)", "J1"},
      {"a trade invoice of a job, described", "T", 5000, 0, 0, 0, 5000, 5000, "Gravel (Job J1 - Riverton Library)", "J1", "Gravel"},
      {"its lines on the stub", "T", 5000, 0, 0, 0, 5000, 5000, "Trade Invoice", "", "", true},
      {"a subcontract invoice, its retention held", "S", 10000, 0, 0, 1000, 10000, 9000, "Progress Pmt.  Job: J1 Cost Code: 700S"},
      {"a subcontract invoice: its discount, retention, a backcharge and a surcharge, with the summary", "S", 10000, 0, 200, 1000,
       10300, 8700, "Progress Pmt.  Job: J1 Cost Code: 700S", "", "", false, 300, 100, true},
  };
  update<UserFileRecord>("UserFile", [](UserFileRecord& u) { return u.UserID.str() == "ANN"; },
                         [](UserFileRecord& u) { u.InstantChecks = 1; });  // who may print instant checks
  twk_test::subcontractCostLine("J1", "700S");
  JCHeaderRecord job;   // the job as the job-cost module keeps it
  job.JobID = "J1";
  job.JobName = "Riverton Library";
  job.Active = 1;
  put("JCHeader", job);
  int check = 300;
  std::map<std::string, long long> paidBy;   // each check's amount as printed
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool sub = std::string(c.type) == "S";
    // entered as paid by hand check, as the invoice forms store it before its instant check prints
    std::vector<APDetBRecord> lines;
    if (c.lineItems) {
      lines = {line(c.approved * 3 / 5), line(c.approved * 2 / 5)};
    } else {
      lines = {line(c.approved, c.job)};
      if (*c.job) {
        lines[0].CostCode = "100M";
        costCode(c.job);
      }
    }
    twkap::invoices::TradeEntry e = sub ? newEntry(1, "S-" + std::to_string(check), "S") : entryOf(1, lines);
    if (sub) {
      e.inv.JobID = "J1";
      e.inv.CostCode = "700S";
      e.inv.ApprovedAmount = centsAmount(c.approved);
      e.inv.PreTaxAmount = centsAmount(c.approved);
      if (c.backcharge) {
        e.inv.BackCharged = centsAmount(c.backcharge);
        e.inv.BackChargeAccountType = "G/L Account";
        e.inv.BackChargeAccount = "6000";
      }
      if (c.surcharge) {   // as the form takes it: its figures opened, then the surcharge amount typed
        twkap::invoices::SubcontractBilling b;
        twkap::invoices::openingFigures(b, e.inv);
        e.inv.WCSurchargeAmount = centsAmount(c.surcharge);
        twkap::invoices::surchargeAmountEntered(b, e.inv);
        e.inv.PreTaxAmount = e.inv.ApprovedAmount;
      }
    } else {
      e.inv.JobID = c.job;
      e.inv.Description = c.description;
      e.inv.LineItemCheckStub = c.lineItems;
    }
    e.inv.NotApproved = centsAmount(c.notApproved);
    e.inv.Discount = centsAmount(c.discount);
    e.inv.DiscountExpires = c.discount ? rt::today() + 10 : 0;
    e.inv.Retention = centsAmount(c.retention);
    e.inv.PrePaid = 1;
    e.inv.CheckNo = std::to_string(++check);
    e.inv.CheckingAccount = "1000";
    e.inv.InvoiceDate = kToday - 3;   // paid three days after its date
    e.inv.PaidDate = kToday;
    if (sub) {
      ASSERT_TRUE(twkap::invoices::storeSubcontractEntry(answers, e, twkap::readCompanySettings(), std::nullopt)) << answers.text();
    } else {
      store(e);
    }
    long long recorded = 0;
    for (const auto& p : all<APInvPmBRecord>("APInvPmB"))
      if (p.InvoiceID == e.inv.InvoiceID) recorded += money(p.AmountPaid.value());
    CheckRunState run;
    run.CheckingAccount = "1000";
    run.CheckDate = kToday;
    run.SeparateChecksBySub = c.summary;
    const BuildResult built = CREATEAPCPRINT(run, BuildMode::Instant, e.inv.InvoiceID);
    ASSERT_TRUE(built.ok) << built.problem;
    ASSERT_EQ(run.PrintRecords.size(), 1u);
    const APCPrintRecord& r = run.PrintRecords[0];
    EXPECT_EQ(money(r.TotalNetAmount.value()), c.net);
    paidBy[rt::clip(e.inv.CheckNo.str())] = money(r.TotalNetAmount.value());
    EXPECT_EQ(money(r.TotalNetAmount.value()), recorded) << "the check pays what the invoice records as paid";
    EXPECT_EQ(money(r.TotalGross.value()), c.gross);
    EXPECT_EQ(money(r.TotalNotPaid.value()), c.notApproved);
    EXPECT_EQ(money(r.TotalDiscount.value()), c.discount);
    EXPECT_EQ(money(r.TotalRetained.value()), c.retention);
    EXPECT_EQ(money(r.TotalBackcharge.value()), c.backcharge + c.surcharge);
    EXPECT_EQ(money(r.BackchargeSummary.value()), c.summary ? c.backcharge + c.surcharge : 0);
    // the check's log line states what the check pays
    const long long pays = money(r.TotalNetAmount.value());
    char figure[48];
    std::snprintf(figure, sizeof figure, "$%lld.%02lld  Payee: (", pays / 100, pays % 100);
    const std::string logged = twkap::invoices::instantCheckLogText(e.inv, "Acme", !sub);
    EXPECT_EQ(logged.substr(0, logged.find("  Payee: (") + 10),
              std::string(sub ? "InstantCheck(AP)  Amount: " : "InstantCheck(AP)  Amt: ") + figure) << logged;
    // and names that check: its number, its date (the paid date, not the invoice's) and its account
    const std::string named = sub ? "  Check No: " + std::to_string(check) + "  Check Date: 06/15/26  GL Account: 1000"
                                  : "  Check#: " + std::to_string(check) + "  Date: 06/15/26  Account: 1000";
    EXPECT_NE(logged.find(named), std::string::npos) << logged;
    const StubLine l = stubSlot(r, 1);
    EXPECT_EQ(money(l.gross) - money(l.notPaid) - money(l.discount) - money(l.retained) - money(l.backcharge), money(l.netAmount));
    EXPECT_EQ(money(l.netAmount), c.net);
    EXPECT_EQ(l.description, c.says);
    // the invoice's own line, then its lines when they go on the stub (never another invoice's)
    std::vector<long long> shown;
    for (int n = 1; n <= kStubSlots; ++n)
      if (!stubSlot(r, n).invoiceNo.empty()) shown.push_back(money(stubSlot(r, n).gross));
    const std::vector<long long> expected =
        c.lineItems ? std::vector<long long>{c.gross, c.approved * 3 / 5, c.approved * 2 / 5} : std::vector<long long>{c.gross};
    EXPECT_EQ(shown, expected);
  }
  // posted, the books pay each check's amount (what its log line states): its payment and the
  // checking account's credit (the check register's figure) as the check printed it
  const twkap::PostingResult posting = postBatch();
  ASSERT_TRUE(posting.posted) << posting.problem;
  cycle_test::Sql q(path());
  for (const auto& [number, amount] : paidBy) {
    SCOPED_TRACE("check " + number);
    EXPECT_EQ(q.number("SELECT COALESCE(SUM(\"AmountPaid\"), 0) FROM \"APInvPmt\" WHERE \"Posted\" = 1 AND \"CheckNo\" = '" + number +
                       "'"),
              amount);
    EXPECT_EQ(q.number("SELECT COALESCE(SUM(CASE WHEN \"DebitCredit\" = 'C' THEN \"Amount\" ELSE -\"Amount\" END), 0) FROM "
                       "\"GLTrans\" WHERE \"Account\" = '1000' AND \"CheckNo\" = '" + number + "'"),
              amount);
  }
  for (const auto& p : ledgerProblems()) ADD_FAILURE() << p;
}

// An instant check's subcontract summary charges back what the invoice being entered charges back
// and what the subcontract's settled invoices do; a posted invoice still open adds nothing.  The
// check run's summary keeps counting every invoice's backcharges.
TEST_F(Checks, AnInstantChecksSummaryCountsTheBackchargesOfSettledInvoices) {
  twk_test::subcontractCostLine("J1", "500S");
  const uint32_t open = subcontract(Subcontract{.vendor = 1, .approved = 500000, .job = "J1", .costCode = "500S", .backcharge = 50000});
  const uint32_t settledOne = subcontract(Subcontract{.vendor = 1, .approved = 300000, .job = "J1", .costCode = "500S", .backcharge = 30000});
  byEntry_.insert(open);
  byEntry_.insert(settledOne);
  payment(settledOne, money(PayCompany::stored(settledOne).ApprovedAmount.value()));
  APInvRecord sub;
  sub.InvoiceID = 9000;
  sub.VendorID = 1;
  sub.Type = "S";
  sub.InvoiceNo = "SUB-9000";
  sub.JobID = "J1";
  sub.CostCode = "500S";
  sub.CheckNo = "300";
  sub.PaidDate = kToday;
  sub.ApprovedAmount = centsAmount(1000000);
  sub.BackCharged = centsAmount(20000);
  update<UserFileRecord>("UserFile", [](UserFileRecord& u) { return u.UserID.str() == "ANN"; },
                         [](UserFileRecord& u) { u.InstantChecks = 1; });  // who may print instant checks
  CheckRunState run;
  run.InstantInvoice = {sub};
  run.CheckingAccount = "1000";
  run.CheckDate = kToday;
  run.SeparateChecksBySub = true;
  const BuildResult built = CREATEAPCPRINT(run, BuildMode::Instant, sub.InvoiceID);
  ASSERT_TRUE(built.ok) << built.problem;
  ASSERT_EQ(run.PrintRecords.size(), 1u);
  EXPECT_EQ(run.PrintRecords[0].Type.str(), "S");
  EXPECT_EQ(money(run.PrintRecords[0].BackchargeSummary.value()), 20000 + 30000) << "its own and the settled invoice's";

  CheckRunState& checkRun = prepared({.bySub = true});
  ASSERT_TRUE(CREATEAPCPRINT(checkRun, BuildMode::CheckRun).ok);
  ASSERT_EQ(checkRun.PrintRecords.size(), 1u);
  EXPECT_EQ(money(checkRun.PrintRecords[0].BackchargeSummary.value()), 30000 + 50000) << "every invoice's";
}

// A subcontract line billed against its contract (its current budget the contract and its change
// orders, as the budget line's window keeps it): the stub's summary reads the contract as the
// original contract, the change orders as only theirs, whatever the estimate above it.
TEST_F(Checks, ASubcontractSummaryReadsTheContractTyped) {
  JCCostRecord c;
  c.RecordID = "J1-300S";
  c.JobID = "J1";
  c.EntryMask = "300S";
  c.CostCode = "300S";
  c.CostType = "S";
  c.Description = "Glazing";
  c.OriginalBudget = centsAmount(4800000);     // the estimate
  c.OriginalContract = centsAmount(4000000);   // the contract let
  c.ChangeOrders = centsAmount(250000);
  c.CurrentBudget = centsAmount(4250000);      // the contract and its change orders
  put("JCCost", c);
  payment(invoice(1, "S", "J1", "300S", 0, 500000), 500000);
  CheckRunState& run = prepared({.bySub = true});
  ASSERT_TRUE(CREATEAPCPRINT(run, BuildMode::CheckRun).ok);
  const APCPrintRecord& r = run.PrintRecords[0];
  EXPECT_EQ(money(r.OriginalBudget.value()), 4000000) << "ORIGINAL CONTRACT: the contract";
  EXPECT_EQ(money(r.ChangeOrders.value()), 250000) << "CHANGE ORDERS: the change orders only";
  EXPECT_EQ(money(r.CurrentContract.value()), 4250000);
}

// A subcontract check's stub names its job (closed or not on file said so, cut to its 30 places) and
// its cost line (its description and code, cut to 50, or not found) with the line's figures: the
// original budget, or the contract where a subcontract line has one typed, the current budget, and
// the change orders between them; a cost line not on file gives none.
TEST_F(Checks, ASubcontractStubNamesItsJobAndCostLine) {
  struct Case {
    const char* name;
    const char* jobName;   // the job's header, nullptr: not on file
    bool closed;
    bool costOnFile;
    const char* costType, *description;
    long long budget, contract, current;
    const char* jobText, *costText, *recordId;
    long long original, changeOrders, currentContract;
  };
  const char* steel = "Structural Steel Erection and Miscellaneous Metals Work";
  const Case cases[] = {
      {"the job not on file", nullptr, false, true, "M", "Framing", 100000, 0, 120000, "(J1)  Job Not Found", "Framing (200M)", "J1-200M",
       100000, 20000, 120000},
      {"the job on file", "Riverton Library", false, true, "M", "Framing", 100000, 0, 120000, "(J1)  Riverton Library", "Framing (200M)",
       "J1-200M", 100000, 20000, 120000},
      {"the job closed", "Riverton Hall", true, true, "M", "Framing", 100000, 0, 120000, "(J1)  Riverton Hall (Closed)",
       "Framing (200M)", "J1-200M", 100000, 20000, 120000},
      {"a long job name cut", "Riverton Municipal Library Renovation", false, true, "M", "Framing", 100000, 0, 120000,
       "(J1)  Riverton Municipal Libra", "Framing (200M)", "J1-200M", 100000, 20000, 120000},
      {"the cost line not on file", "Riverton Library", false, false, "M", "Framing", 100000, 0, 120000, "(J1)  Riverton Library",
       "Not Found (200M)", "", 0, 0, 0},
      {"a subcontract line without its contract: the budget", "Riverton Library", false, true, "S", "Framing", 100000, 0, 120000,
       "(J1)  Riverton Library", "Framing (200M)", "J1-200M", 100000, 20000, 120000},
      {"another type's contract figure is not a contract", "Riverton Library", false, true, "M", "Framing", 100000, 90000, 120000,
       "(J1)  Riverton Library", "Framing (200M)", "J1-200M", 100000, 20000, 120000},
      {"a long cost description cut", "Riverton Library", false, true, "M", steel, 100000, 0, 120000, "(J1)  Riverton Library",
       "Structural Steel Erection and Miscellaneous Metals", "J1-200M", 100000, 20000, 120000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* f : {"APInvPmt", "APInv", "JCHeader", "JCCost"}) db_.RemoveFile(f);
    if (c.jobName) {
      JCHeaderRecord j;
      j.JobID = "J1";
      j.JobName = c.jobName;
      j.Active = c.closed ? 0 : 1;
      j.Closed = c.closed ? 1 : 0;
      put("JCHeader", j);
    }
    JCCostRecord cost;
    cost.RecordID = "J1-200M";
    cost.JobID = "J1";
    cost.EntryMask = "200M";
    cost.CostCode = "200M";
    cost.CostType = c.costType;
    cost.Description = c.description;
    cost.OriginalBudget = centsAmount(c.budget);
    cost.OriginalContract = centsAmount(c.contract);
    cost.CurrentBudget = centsAmount(c.current);
    put("JCCost", cost);
    payment(invoice(1, "S", "J1", "200M", 0, 50000), 30000);
    if (!c.costOnFile) db_.RemoveFile("JCCost");
    CheckRunState& run = prepared({.bySub = true});
    ASSERT_TRUE(CREATEAPCPRINT(run, BuildMode::CheckRun).ok);
    ASSERT_EQ(run.PrintRecords.size(), 1u);
    const APCPrintRecord& r = run.PrintRecords[0];
    EXPECT_EQ(r.Type.str(), "S");
    EXPECT_EQ(r.JobID.str(), "J1");
    EXPECT_EQ(r.JobString.str(), c.jobText);
    EXPECT_EQ(r.CostCodeDescription.str(), c.costText);
    EXPECT_EQ(r.JobRecordID.str(), c.recordId);
    EXPECT_EQ(money(r.OriginalBudget.value()), c.original);
    EXPECT_EQ(money(r.ChangeOrders.value()), c.changeOrders);
    EXPECT_EQ(money(r.CurrentContract.value()), c.currentContract);
    EXPECT_EQ(money(r.RemainderAmount.value()), c.currentContract - 30000);
  }
}

TEST_F(Checks, LineItemDetailFollowsItsInvoiceAndLeavesTheTotals) {
  twkap::invoices::TradeEntry e = entryOf(1, {line(30000), line(20000)});
  e.inv.LineItemCheckStub = 1;   // its lines on the stub, as entered
  const uint32_t id = postNumbered(e, "P-");
  byEntry_.insert(id);
  ASSERT_TRUE(select(id).done);
  CheckRunState& run = prepared();
  ASSERT_TRUE(CREATEAPCPRINT(run, BuildMode::CheckRun).ok);
  const APCPrintRecord& r = run.PrintRecords[0];
  EXPECT_EQ(stubSlot(r, 1).invoiceNo, "P-" + std::to_string(id));
  EXPECT_EQ(stubSlot(r, 2).invoiceNo, "  P-" + std::to_string(id) + " Detail");
  EXPECT_EQ(stubSlot(r, 3).invoiceNo, "  P-" + std::to_string(id) + " Detail");
  EXPECT_EQ(stubSlot(r, 2).description, "   (A 5100) Account 5100");
  EXPECT_EQ(money(stubSlot(r, 2).gross) + money(stubSlot(r, 3).gross), 50000);
  EXPECT_EQ(money(r.TotalGross.value()), 50000);
  EXPECT_EQ(money(r.TotalNetAmount.value()), 50000);
}

TEST_F(Checks, TheAmountNotApprovedIsSharedToTheCent) {
  using V = std::vector<long long>;
  struct Case {
    bool byJob;
    std::vector<const char*> jobs;   // the invoice's lines of 300.00, in the order they were entered
    long long disputed;
    V notPaid;                       // by check, in job order (one check: the whole)
    long long partly = 0;            // a payment of this much typed over the invoice, not the whole selected
    const char* description = "";    // the invoice's, as typed
  } cases[] = {{true, {"J1", "J2", "J3"}, 10000, {3334, 3333, 3333}},
               // paid in part, the invoice stays open after the run: nothing of the amount not
               // approved is on its stub
               {false, {"J1", "J2"}, 10000, {0}, 25000},
               {false, {"J1", "J2", "J3"}, 10000, {10000}},
               // the first check (J1) pays the second payment: the cent left over starts there
               {true, {"J3", "J1", "J2"}, 10000, {3334, 3333, 3333}},
               // three cents left over from the third payment on: past the last payment they start
               // again at the third
               {true, {"J3", "J4", "J1", "J2"}, 10003, {2502, 2501, 2500, 2500}},
               // a description that reads like a detail line's is the invoice's own: its line counts
               {false, {"J1", "J2"}, 10000, {10000}, 0, "Inv Detail: March"},
               // a description typed after three spaces, as a detail line's begins: its line is in the
               // check's total gross all the same
               {false, {"J1", "J2"}, 10000, {10000}, 0, "   March"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.byJob ? "checks by job " : "one check ") + c.jobs[0] + " of " + std::to_string(c.jobs.size()) + " " + c.description);
    for (const char* f : {"APInvPmt", "APInv"}) db_.RemoveFile(f);
    // each job's line paid apart by the selection, what was billed beyond the approved lines not approved
    std::vector<Line> lines;
    for (const char* j : c.jobs) lines.push_back({30000, j});
    uint32_t id = 0;
    if (c.partly) {
      id = posted({.disputed = c.disputed, .description = c.description}, lines);
      payment(id, c.partly);
    } else {
      id = selected({.disputed = c.disputed, .description = c.description}, lines);
      ASSERT_EQ(payments().size(), c.jobs.size());
    }
    const long long pending = c.partly ? c.partly : 30000LL * (long long)c.jobs.size();
    EXPECT_EQ(money(PayCompany::stored(id).PendingPayments.value()), pending);
    CheckRunState& run = prepared({.byJob = c.byJob});
    ASSERT_TRUE(CREATEAPCPRINT(run, BuildMode::CheckRun).ok);
    V gross, notPaid, net, wantGross, wantNet, totalNotPaid, totalGross;
    for (const auto& r : run.PrintRecords) {
      gross.push_back(money(stubSlot(r, 1).gross));
      notPaid.push_back(money(stubSlot(r, 1).notPaid));
      net.push_back(money(r.TotalNetAmount.value()));
      totalNotPaid.push_back(money(r.TotalNotPaid.value()));
      totalGross.push_back(money(r.TotalGross.value()));
    }
    for (long long n : c.notPaid) {
      const long long paid = c.byJob ? 30000 : pending;
      wantGross.push_back(paid + n);
      wantNet.push_back(paid);
    }
    EXPECT_EQ(notPaid, c.notPaid);
    EXPECT_EQ(totalNotPaid, c.notPaid) << "each check's one line";
    EXPECT_EQ(gross, wantGross);
    EXPECT_EQ(totalGross, wantGross) << "each check's total gross: its one line";
    EXPECT_EQ(net, wantNet);
  }
}

TEST_F(Checks, AlignmentSample) {
  CheckRunState run;
  ASSERT_TRUE(CREATEAPCPRINT(run, BuildMode::Alignment).ok);
  ASSERT_EQ(run.PrintRecords.size(), 1u);
  const auto& r = run.PrintRecords[0];
  EXPECT_EQ(r.Type.str(), "A");
  EXPECT_EQ(r.LongCheckNumber.str(), "099999");
  EXPECT_EQ(r.MICRLine.str(), "C099999C A123456780A9999999C");
  EXPECT_EQ(stubSlot(r, 1).date, kToday - 6);
  EXPECT_EQ(stubSlot(r, 6).date, kToday - 1);
  EXPECT_EQ(money(r.TotalNetAmount.value()), 59999994);
  // every field where the stock prints it, each in its own place: the oldest line first
  EXPECT_EQ(stubSlot(r, 1).invoiceNo, "99996");
  EXPECT_EQ(stubSlot(r, 6).invoiceNo, "99991");
  EXPECT_EQ(stubSlot(r, 7).invoiceNo, "");
  EXPECT_EQ(r.VendorPrintName.str(), "Vendor Name");
  EXPECT_EQ(r.VendorName.str(), "(999) Vendor Name");
  EXPECT_EQ(std::vector<std::string>({r.Address1.str(), r.Address2.str(), r.Address3.str()}),
            std::vector<std::string>({"Vendor Address 1", "Vendor Address 2", "Vendor City, ST  99999-9999"}));
  for (const auto& [field, value] : std::vector<std::pair<const char*, long long>>{
           {"gross", money(r.TotalGross.value())},         {"not paid", money(r.TotalNotPaid.value())},
           {"discount", money(r.TotalDiscount.value())},   {"retained", money(r.TotalRetained.value())},
           {"backcharge", money(r.TotalBackcharge.value())}, {"original budget", money(r.OriginalBudget.value()) * 6},
           {"change orders", money(r.ChangeOrders.value()) * 6}, {"current contract", money(r.CurrentContract.value()) * 6}})
    EXPECT_EQ(value, 59999994) << field;
  const std::string words = r.AmountInWords.str(), tail = " and 94/100 Dollars";   // the company writes "Dollars"
  EXPECT_TRUE(words.size() > tail.size() && words.compare(words.size() - tail.size(), tail.size(), tail) == 0) << words;
  EXPECT_EQ(r.JobString.str(), "(00000) Job Name");
  EXPECT_EQ(r.CostCodeDescription.str(), "Cost Code (00000)");
}

// ---- the run's completion --------------------------------------------------------------------------

TEST_F(Checks, APostedRunPaysEachCheckOnceAndBalances) {
  selected({.vendor = 1}, {{40000}});
  selected({.vendor = 1}, {{10000}});
  selected({.vendor = 2}, {{25000}});
  selected({.vendor = 3}, {{7000}}, pay::Eft);
  openingBalances();
  CheckRunState& run = prepared();
  for (const char* pass : {"Checks", "Vouchers"}) {
    run.PrintPass = pass;
    ASSERT_TRUE(CREATEAPCPRINT(run, BuildMode::CheckRun).ok);
    for (const auto& r : run.PrintRecords) {
      long long lines = 0;
      for (int n = 1; n <= kStubSlots; ++n) lines += money(stubSlot(r, n).netAmount);
      EXPECT_EQ(lines, money(r.TotalNetAmount.value())) << r.CheckNumber.str();
    }
  }
  RunCompletion done = completeCheckRun(run, run.PayQueue, false);
  ASSERT_TRUE(done.posted) << done.problem;
  for (const auto& p : ledgerProblems()) ADD_FAILURE() << p;
  std::map<std::string, long long> byCheck;
  for (const auto& p : payments()) {
    EXPECT_EQ(p.Posted, 1);
    EXPECT_EQ(p.CheckingAccount.str(), "1000");
    byCheck[p.CheckNo.str()] += money(p.AmountPaid.value());
  }
  EXPECT_EQ(byCheck, (std::map<std::string, long long>{{"1001", 50000}, {"1002", 25000}, {"EFT1003", 7000}}));
  EXPECT_EQ(nextCheckNumber(), 1004);
  EXPECT_EQ(count<APCHistRecord>("APCHist"), 3);
}

TEST_F(Checks, ANumberAlreadyUsedRefusesTheRunAndChangesNothing) {
  enum Use { HandCheck, NoAccount, InstantCheck };
  struct Case {
    const char* name;
    Use use;               // how the number is already used
    const char* account;   // of that payment
    bool refused;
  } cases[] = {
      {"a posted payment of the account", HandCheck, "1000", true},
      {"a payment without an account", NoAccount, "", true},
      {"the hand check of an instant check in a batch", InstantCheck, "1000", true},
      {"the same number on another account", HandCheck, "1010", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* f : {"APInvPmt", "APInvPmB", "APInvB", "APDetB", "APInv", "APDetail", "APDetPmt", "GLTrans", "APCHist"}) db_.RemoveFile(f);
    update<GLMasterRecord>("GLMaster", [](GLMasterRecord& g) { return g.Account.str() == "1000"; },
                           [](GLMasterRecord& g) { g.NextCheckNumber = rt::Decimal(1001); });
    if (c.use == HandCheck) {   // paid earlier by hand check 1002 and posted
      selectByHandCheck(posted({.vendor = 3}, {{5000}}), "1002", kToday, c.account);
      postHandPayments(kToday);
    }
    selected({.vendor = 1}, {{40000}});
    selected({.vendor = 2}, {{25000}});
    openingBalances();
    CheckRunState& run = prepared();
    ASSERT_TRUE(CREATEAPCPRINT(run, BuildMode::CheckRun).ok);
    if (c.use == InstantCheck) {   // meanwhile an invoice paid by hand check 1002 is entered in a batch
      twkap::invoices::TradeEntry e = entryOf(3, {line(5000)});
      e.inv.PrePaid = 1;
      e.inv.CheckNo = "1002";
      e.inv.CheckingAccount = c.account;
      e.inv.PaidDate = kToday;
      store(e);
    }
    if (c.use == NoAccount) {
      // A posted payment that names no checking account: the posting always records one, so only
      // data the program did not post holds such a payment.
      APInvPmtRecord used;
      used.RecordID = 99999;
      used.InvoiceID = 1;
      used.CheckNo = "1002";
      used.CheckingAccount = c.account;
      used.Posted = 1;
      put("APInvPmt", used);
    }
    const auto before = payments();
    const long journal = count<GLTransRecord>("GLTrans");
    RunCompletion done = completeCheckRun(run, run.PayQueue, false);
    EXPECT_EQ(done.posted, !c.refused) << done.problem;
    if (!c.refused) continue;
    EXPECT_EQ(done.problem, "Check number 1002 of account 1000 is already used by another payment; nothing was posted.");
    auto after = payments();
    ASSERT_EQ(after.size(), before.size());
    for (size_t k = 0; k < before.size(); ++k) {
      EXPECT_EQ(after[k].Posted, before[k].Posted);
      EXPECT_EQ(after[k].CheckNo.str(), before[k].CheckNo.str());
    }
    EXPECT_EQ(count<GLTransRecord>("GLTrans"), journal);
    EXPECT_EQ(count<APCHistRecord>("APCHist"), 0);
    EXPECT_EQ(nextCheckNumber(), 1001);
  }
}

TEST_F(Checks, ARunIsNotPostedWhileAnotherUserHoldsThePostingLock) {
  selected({.vendor = 1}, {{40000}});
  CheckRunState& run = prepared();
  ASSERT_TRUE(CREATEAPCPRINT(run, BuildMode::CheckRun).ok);
  Recorder quiet;
  UserID = "BOB";
  PostingProtocol bob(PostOperation::InvoiceBatches, quiet);
  ASSERT_TRUE(bob.begin());
  UserID = "ANN";
  RunCompletion done = completeCheckRun(run, run.PayQueue, false);
  EXPECT_FALSE(done.posted);
  EXPECT_EQ(done.problem, "Right now Bob C. is posting A/P Invoices.|You may print checks when they are finished.");
  for (const auto& p : payments()) EXPECT_NE(p.Posted, 1);
  UserID = "BOB";
  bob.end();
  UserID = "ANN";
}

TEST_F(Checks, ACheckWhosePaymentsChangedIsNotPosted) {
  selected({.vendor = 1}, {{40000}});
  CheckRunState& run = prepared();
  ASSERT_TRUE(CREATEAPCPRINT(run, BuildMode::CheckRun).ok);
  // A payment joins the check's group after it printed: another station selects a payment of the
  // vendor and groups the payments again, the new one with the printed check's.
  const uint32_t late = payment(invoice(1), 500);
  ASSERT_EQ(groupPaymentsIntoChecks({}).available.size(), 1u);
  for (const auto& p : payments()) EXPECT_EQ(p.Posted, run.PayQueue[0].group) << (p.RecordID == late ? "the late payment" : "the printed one");
  RunCompletion done = completeCheckRun(run, run.PayQueue, false);
  EXPECT_FALSE(done.posted);
  for (const auto& p : payments()) EXPECT_NE(p.Posted, 1);
}

TEST_F(Checks, ARangeReprintKeepsTheGoodChecksAndRenumbersTheRest) {
  std::vector<PayEntry> printed;
  for (int n = 1001; n <= 1010; ++n) {
    PayEntry e;
    e.checkNo = std::to_string(n);
    e.group = n;
    printed.push_back(e);
  }
  std::reverse(printed.begin(), printed.end());
  ReprintSplit s = reprintRange(printed, 1005);
  ASSERT_EQ(s.good.size(), 5u);
  ASSERT_EQ(s.again.size(), 5u);
  EXPECT_EQ(s.good.front().checkNo, "1001");
  EXPECT_EQ(s.again.front().group, 1006);
  for (const auto& e : s.again) EXPECT_EQ(e.checkNo, "");
}

TEST_F(Checks, ReprintedChecksSkipTheSpoiledForms) {
  for (uint32_t v : {1u, 2u, 3u}) selected({.vendor = v}, {{10000 * v}});
  openingBalances();
  CheckRunState& run = prepared();
  ASSERT_TRUE(CREATEAPCPRINT(run, BuildMode::CheckRun).ok);   // 1001, 1002, 1003
  ReprintSplit s = reprintRange(run.PayQueue, 1001);          // 1002 and 1003 spoiled
  run.PayQueue = s.again;
  run.FirstCheck = 1010;                                      // the next blank form
  ASSERT_TRUE(CREATEAPCPRINT(run, BuildMode::CheckRun).ok);   // 1010, 1011
  std::vector<PayEntry> printed = s.good;
  printed.insert(printed.end(), run.PayQueue.begin(), run.PayQueue.end());
  RunCompletion done = completeCheckRun(run, printed, false);
  ASSERT_TRUE(done.posted) << done.problem;
  std::set<std::string> numbers;
  for (const auto& p : payments()) numbers.insert(p.CheckNo.str());
  EXPECT_EQ(numbers, (std::set<std::string>{"1001", "1010", "1011"}));
  EXPECT_EQ(nextCheckNumber(), 1012);
  for (const auto& p : ledgerProblems()) ADD_FAILURE() << p;
}

// The numbers of a pass are recorded before it prints: its kept copies under the run's mark and the
// account's next number past them. What follows decides what stays: the posting and a cancel keep
// each copy once, without the mark; a run that reached no paper gives them back, and the next number
// too unless another check took a number since; a run that ended there leaves them, and the next run
// names them once.
TEST_F(Checks, TheNumbersOfARunAreRecordedBeforeItPrints) {
  struct Case {
    const char* name;
    std::function<void(CheckRunState&)> then;
    int64_t numbersTaken;   // the account's next number moved on by
    int kept;               // kept copies (APCHist) added
    bool named;             // the run's checks named as spoiled by the next run
    int copies = 1;         // copies of each check (the company's setting, not whole sets)
  };
  const Case cases[] = {
      {"cancelled after printing", [](CheckRunState& run) { EXPECT_EQ(keepSpoiledChecks(run, run.PayQueue), ""); }, 2, 2, false},
      {"no paper reached", [](CheckRunState& run) { EXPECT_EQ(withdrawRunNumbers(run), ""); }, 0, 0, false},
      {"no paper reached, a ledger group's check printed meanwhile",
       [](CheckRunState& run) {
         CheckRunState ledger;
         ledger.CheckingAccount = "1000";
         EXPECT_EQ(keepSingleCheck(ledger, std::to_string(nextCheckNumber())), "");
         EXPECT_EQ(withdrawRunNumbers(run), "");
       },
       3, 0, false},
      {"no paper reached after a second pass recorded its numbers too",
       [](CheckRunState& run) {
         // the account's numbers go back to what they were before the first pass, not the second
         ASSERT_TRUE(CREATEAPCPRINT(run, BuildMode::CheckRun).ok);
         EXPECT_EQ(reserveRunNumbers(run), "");
         EXPECT_EQ(withdrawRunNumbers(run), "");
       },
       0, 0, false},
      {"ended at the paper prompt", [](CheckRunState&) {}, 2, 2, true},
      {"ended at the paper prompt, three copies of each check: each named once", [](CheckRunState&) {}, 2, 6, true, 3},
      {"posted", [](CheckRunState& run) { EXPECT_TRUE(completeCheckRun(run, run.PayQueue, false).posted); }, 2, 2, false},
  };
  selected({.vendor = 1}, {{40000}});
  selected({.vendor = 2}, {{25000}});
  openingBalances();
  {
    // inside work a caller may still take back nothing is recorded, so nothing may print
    const int64_t first = nextCheckNumber();
    CheckRunState& run = prepared();
    ASSERT_TRUE(CREATEAPCPRINT(run, BuildMode::CheckRun).ok);
    WorkUnit outer(db::Database::current(), 5);
    EXPECT_NE(reserveRunNumbers(run), "");
    outer.rollback();
    EXPECT_TRUE(run.Reserved.empty());
    EXPECT_EQ(nextCheckNumber(), first);
    EXPECT_EQ(count<APCHistRecord>("APCHist"), 0);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int64_t first = nextCheckNumber();
    const int keptBefore = count<APCHistRecord>("APCHist");
    update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [&](SystemsRecord& s) {
      s.CheckCopies = uint8_t(c.copies);
      s.CollateCopies = 0;
    });
    CheckRunState& run = prepared();
    run.FirstCheck = first;
    ASSERT_TRUE(CREATEAPCPRINT(run, BuildMode::CheckRun).ok);
    ASSERT_EQ(reserveRunNumbers(run), "");
    EXPECT_EQ(nextCheckNumber(), first + 2) << "recorded before printing";
    EXPECT_EQ(count<APCHistRecord>("APCHist"), keptBefore + 2 * c.copies);
    c.then(run);
    EXPECT_EQ(nextCheckNumber(), first + c.numbersTaken);
    EXPECT_EQ(count<APCHistRecord>("APCHist"), keptBefore + c.kept);
    {
      // while another station's posting holds the company's lock, its run may still be printing:
      // nothing under a run's mark is touched or named
      Recorder quiet;
      UserID = "BOB";
      PostingProtocol bob(PostOperation::InvoiceBatches, quiet);
      ASSERT_TRUE(bob.begin());
      UserID = "ANN";
      int marked = 0;
      for (const auto& h : all<APCHistRecord>("APCHist")) marked += h.Spare3.str().empty() ? 0 : 1;
      const StoppedRunChecks busy = keepStoppedRunChecks();
      EXPECT_TRUE(busy.numbers.empty());
      int stillMarked = 0;
      for (const auto& h : all<APCHistRecord>("APCHist")) stillMarked += h.Spare3.str().empty() ? 0 : 1;
      EXPECT_EQ(stillMarked, marked);
      UserID = "BOB";
      bob.end();
      UserID = "ANN";
    }
    const StoppedRunChecks left = keepStoppedRunChecks();
    EXPECT_EQ(left.problem, "");
    const std::vector<std::string> named = {std::to_string(first), std::to_string(first + 1)};
    EXPECT_EQ(left.numbers, c.named ? named : std::vector<std::string>());
    EXPECT_TRUE(keepStoppedRunChecks().numbers.empty()) << "named twice";
    for (const auto& h : all<APCHistRecord>("APCHist")) EXPECT_EQ(h.Spare3.str(), "") << h.CheckNumber.str();
  }
  for (const auto& p : ledgerProblems()) ADD_FAILURE() << p;
}

TEST_F(Checks, AReprintedCheckContinuesUnderItsNewNumber) {
  for (int k = 0; k < 17; ++k) payment(invoice(1), 100);
  for (int k = 0; k < 17; ++k) payment(invoice(2), 200);
  CheckRunState& run = prepared();
  run.TradeStubLines = 15;
  ASSERT_TRUE(CREATEAPCPRINT(run, BuildMode::CheckRun).ok);   // 1001 (vendor 1), 1002 (vendor 2)
  ASSERT_EQ(run.ContinuationQueue.size(), 4u);
  ReprintSplit s = reprintRange(run.PayQueue, 1001);            // 1002 was spoiled
  run.PayQueue = s.again;
  dropContinuation(run, run.PayQueue);
  ASSERT_EQ(run.ContinuationQueue.size(), 2u);                  // 1001 keeps its lines
  run.FirstCheck = 1005;
  ASSERT_TRUE(CREATEAPCPRINT(run, BuildMode::CheckRun).ok);
  std::vector<std::string> heads;
  for (const auto& l : run.ContinuationQueue)
    if (!l.checkNo.empty()) heads.push_back(l.checkNo);
  EXPECT_EQ(heads, (std::vector<std::string>{"1001", "1005"}));
  EXPECT_EQ(run.ContinuationQueue.size(), 4u);
}

TEST_F(Checks, LienWaiversHoldOnlyTheirOwnCheck) {
  vendor(1, [](APVendorRecord& v) { v.PrintLienWaiver = 1; });
  // An older waiver of another check with the same job: hand check 1001 of account 1010, posted
  // with the hand payments.
  selectByHandCheck(posted({.vendor = 1}, {{111, "J1"}}), "1001", kToday, "1010");
  postHandPayments(kToday);
  const auto older = all<APLienRecord>("APLien");
  ASSERT_EQ(older.size(), 1u);
  ASSERT_EQ(older[0].CheckNumber.str(), "1001");
  ASSERT_EQ(older[0].CurrentRun, 1);
  selected({.vendor = 1}, {{40000, "J1"}, {10000, "J2"}});
  // The same check pays three invoices of job J3: a subcontract of 30 days ago with its retention
  // (its net and its retention, two payments), and two trade invoices of 10 and 20 days ago.
  twk_test::subcontractCostLine("J3", "100M");
  const uint32_t sub = subcontract(Subcontract{.vendor = 1, .approved = 100000, .retention = 10000, .date = kToday - 30, .job = "J3"});
  ASSERT_TRUE(select(sub).done);
  ASSERT_TRUE(selectRetention(sub).done);
  selected({.vendor = 1, .date = kToday - 10}, {{20000, "J3"}});
  selected({.vendor = 1, .date = kToday - 20}, {{30000, "J3"}});
  CheckRunState& run = prepared();
  ASSERT_EQ(run.PayQueue.size(), 1u);
  ASSERT_TRUE(CREATEAPCPRINT(run, BuildMode::CheckRun).ok);
  RunCompletion done = completeCheckRun(run, run.PayQueue, false);
  ASSERT_TRUE(done.posted) << done.problem;
  EXPECT_TRUE(done.lienWaiverVendors);
  std::map<std::string, long long> byJob;
  std::map<std::string, int32_t> cutoff;
  for (const auto& l : all<APLienRecord>("APLien")) {
    if (l.RecordID == older[0].RecordID) {
      EXPECT_EQ(l.CurrentRun, 0);
      EXPECT_EQ(money(l.Amount.value()), 111);
      continue;
    }
    EXPECT_EQ(l.CurrentRun, 1);
    EXPECT_EQ(cutoff.count(l.JobID.str()), 0u) << "one waiver per check and job";
    byJob[l.JobID.str()] += money(l.Amount.value());
    cutoff[l.JobID.str()] = l.CutoffDate;
  }
  // the retention paid is part of what the waiver releases; its cutoff is the latest invoice's date
  EXPECT_EQ(byJob, (std::map<std::string, long long>{{"J1", 40000}, {"J2", 10000}, {"J3", 150000}}));
  EXPECT_EQ(cutoff["J3"], kToday - 10);

  // A check of the same vendor that pays no job gives no waiver and no question about waivers.
  const size_t before = all<APLienRecord>("APLien").size();
  selected({.vendor = 1}, {{25000, ""}});
  CheckRunState& second = prepared();
  second.FirstCheck = 2001;
  ASSERT_EQ(second.PayQueue.size(), 1u);
  ASSERT_TRUE(CREATEAPCPRINT(second, BuildMode::CheckRun).ok);
  RunCompletion noJob = completeCheckRun(second, second.PayQueue, false);
  ASSERT_TRUE(noJob.posted) << noJob.problem;
  EXPECT_FALSE(noJob.lienWaiverVendors);
  EXPECT_EQ(all<APLienRecord>("APLien").size(), before);
}

// ---- two workstations ----------------------------------------------------------------------------

TEST_F(Checks, TwoWorkstationsRunningChecksNeverShareANumberOrAPayment) {
  const std::vector<std::string> jobs = {"J1", "J2", "J3", "J4", "J5", "J6", "J7", "J8"};
  for (uint32_t k = 0; k < jobs.size(); ++k) selected({.vendor = 1 + k % 3}, {{1000 + k, jobs[k].c_str()}});
  openingBalances();
  const std::string file = path();
  std::vector<pid_t> kids;
  for (int w = 0; w < 2; ++w) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      db::Database own;
      connectChild(own, file);
      UserID = w ? "BOB" : "ANN";
      // each workstation runs checks until no payment is left, trying again while the other posts
      // (however long a busy machine makes the other's runs: a bound only against a hang)
      const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(3);
      while (std::chrono::steady_clock::now() < until) {
        Recorder quiet;
        PostingProtocol lock(PostOperation::CheckRun, quiet);
        if (!lock.begin()) {
          ::usleep(20000);
          continue;
        }
        CheckRunState run;
        Grouping g = groupPaymentsIntoChecks({.byJob = true});
        if (g.available.empty()) break;
        // One check per run, numbered from the account's next number.
        run.PayQueue = {g.available.front()};
        run.CheckingAccount = "1000";
        run.CheckDate = kToday;
        run.CheckOrder = "N";
        run.PrintPass = "All";
        run.FirstCheck = nextCheckNumber();
        if (!CREATEAPCPRINT(run, BuildMode::CheckRun).ok) ::_exit(11);
        RunCompletion done = completeCheckRun(run, run.PayQueue, false);
        if (!done.posted) {
          std::fprintf(stderr, "workstation %d: %s\n", w, done.problem.c_str());
          ::_exit(12);
        }
        lock.end();

      }
      own.Close();
      ::_exit(0);
    }
    kids.push_back(pid);
  }
  for (pid_t k : kids) {
    int status = 0;
    ::waitpid(k, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  std::map<std::string, std::set<uint32_t>> vendorsOfNumber;
  int postedPays = 0;
  for (const auto& p : payments()) {
    if (p.Posted != 1) continue;
    ++postedPays;
    vendorsOfNumber[p.CheckNo.str()].insert(PayCompany::stored(p.InvoiceID).VendorID);
  }
  EXPECT_EQ(vendorsOfNumber.size(), jobs.size());   // one check per job, each its own run
  for (const auto& [number, vendors] : vendorsOfNumber) EXPECT_EQ(vendors.size(), 1u) << number;
  EXPECT_GT(postedPays, 0);
  for (const auto& p : ledgerProblems()) ADD_FAILURE() << p;
}

}  // namespace
}  // namespace checks_test

namespace checks_test {
namespace {

TEST_F(Checks, ARunKilledWhilePrintingLeavesNoPaymentPrinted) {
  for (uint32_t v : {1u, 2u, 3u}) selected({.vendor = v}, {{10000 * v}});
  openingBalances();
  const std::string file = path();
  int printing[2];
  ASSERT_EQ(::pipe(printing), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(printing[0]);
    db::Database own;
    connectChild(own, file);
    Recorder quiet;
    PostingProtocol lock(PostOperation::CheckRun, quiet);
    if (!lock.begin()) ::_exit(11);
    CheckRunState run;
    run.PayQueue = groupPaymentsIntoChecks({}).available;
    run.CheckingAccount = "1000";
    run.CheckDate = kToday;
    run.FirstCheck = 1001;
    run.PrintPass = "All";
    if (!CREATEAPCPRINT(run, BuildMode::CheckRun).ok) ::_exit(12);
    // The layout is printing now.
    if (::write(printing[1], "p", 1) != 1) ::_exit(13);
    for (;;) ::pause();
  }
  ::close(printing[1]);
  char said = 0;   // the run says it is printing, or ends without a word
  const bool isPrinting = ::read(printing[0], &said, 1) == 1;
  ::close(printing[0]);
  if (!isPrinting) ::waitpid(pid, nullptr, 0);
  ASSERT_TRUE(isPrinting) << "the run ended before it printed";
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  for (const auto& p : payments()) {
    EXPECT_GE(p.Posted, 11) << "still in its proposed check";
    EXPECT_EQ(p.CheckNo.str(), "");
  }
  EXPECT_EQ(count<APCHistRecord>("APCHist"), 0);
  EXPECT_EQ(nextCheckNumber(), 1001);
  // The dead run's lock is gone; the next run finds every payment and posts it.
  EXPECT_FALSE(PostingProtocol::lockHolder().has_value());
  CheckRunState& run = prepared();
  ASSERT_EQ(run.PayQueue.size(), 3u);
  ASSERT_TRUE(CREATEAPCPRINT(run, BuildMode::CheckRun).ok);
  ASSERT_TRUE(completeCheckRun(run, run.PayQueue, false).posted);
  for (const auto& p : payments()) EXPECT_EQ(p.Posted, 1);
  for (const auto& p : ledgerProblems()) ADD_FAILURE() << p;
}


// The files of a folder (none when it does not exist).
std::set<std::string> filesIn(const std::string& folder) {
  std::set<std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) out.insert(e.path().string());
  return out;
}

// The run's completion is one unit of work: its payments, history, check numbers, the posting, each
// check's stored PDF and the lien waivers. A failure at any of its writes keeps none of them, leaves
// no stored PDF copy behind and every printed PDF where it was.
TEST_F(Checks, ARunFailingAtAnyWriteOfItsCompletionKeepsNothing) {
  vendor(1, [](APVendorRecord& v) { v.PrintLienWaiver = 1; });
  selected({.vendor = 1}, {{40000, "J1"}});
  selected({.vendor = 2}, {{25000}});
  selected({.vendor = 3}, {{7000}}, pay::Eft);
  openingBalances();
  CheckRunState& run = prepared();
  ASSERT_TRUE(CREATEAPCPRINT(run, BuildMode::CheckRun).ok);
  const std::filesystem::path printed = std::filesystem::path(path()).parent_path() / "printed";
  std::filesystem::create_directories(printed);
  for (const auto& e : run.PayQueue) {
    const std::string file = (printed / (checkText(e) + ".pdf")).string();
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_TRUE(f);
    std::fputs("%PDF-1.4 check", f);
    std::fclose(f);
    run.CheckPdfQueue.push_back({file, e.eft == 3 ? checkText(e) : e.checkNo, 1, e.eft == 3 ? "Vouchers" : "Checks"});
  }
  // the folder the company names for its stored files (on a server company, the one every workstation reads)
  update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [&](SystemsRecord& s) {
    s.AttachmentFolder = (std::filesystem::path(path()).parent_path() / "attachments").string();
  });
  const std::string attachments = attachmentFolder(readCompanySettings());
  twk_test::failAtEveryStep("check run completion", path(), [&] {
    struct Unchanged {   // on every way out of a run not posted, an exception included
      std::string folder;
      std::set<std::string> before = filesIn(folder);
      bool posted = false;
      ~Unchanged() {
        if (!posted) {
          EXPECT_EQ(filesIn(folder), before) << "a stored PDF copy was left behind";
        }
      }
    } check{attachments};
    CheckRunState copy = run;
    check.posted = completeCheckRun(copy, copy.PayQueue, false).posted;
  });
  for (const auto& f : run.CheckPdfQueue) EXPECT_TRUE(std::filesystem::exists(f.fileName)) << f.fileName;
  RunCompletion done = completeCheckRun(run, run.PayQueue, false);
  ASSERT_TRUE(done.posted) << done.problem;
  EXPECT_EQ(done.storedPdfs, 3);
  EXPECT_EQ(done.lienWaivers, 1);
  EXPECT_EQ(count<ImagesRecord>("Images"), 3);
  for (const auto& p : ledgerProblems()) ADD_FAILURE() << p;
}

// On a company kept on a database server the stored checks go only to the attachment folder the
// company names for every workstation (the shared Images rows point there), never to the posting
// workstation's own folder: without one named the run posts, stores none and says where to name it.
TEST_F(Checks, OnAServerCompanyStoredChecksGoOnlyToTheFolderTheCompanyNames) {
  if (!db::Database::current()->isServer()) GTEST_SKIP() << "a company kept on a database server only";
  selected({.vendor = 1}, {{40000}});
  openingBalances();
  auto printRun = [&](const std::string& folderName) {
    CheckRunState& run = prepared();
    run.FirstCheck = nextCheckNumber();
    EXPECT_TRUE(CREATEAPCPRINT(run, BuildMode::CheckRun).ok);
    const std::filesystem::path printed = std::filesystem::path(path()).parent_path() / folderName;
    std::filesystem::create_directories(printed);
    for (const auto& e : run.PayQueue) {
      const std::string file = (printed / (checkText(e) + ".pdf")).string();
      std::FILE* f = std::fopen(file.c_str(), "w");
      std::fputs("%PDF-1.4 check", f);
      std::fclose(f);
      run.CheckPdfQueue.push_back({file, e.checkNo, 1, "Checks"});
    }
    return completeCheckRun(run, run.PayQueue, false);
  };
  RunCompletion done = printRun("printed1");
  ASSERT_TRUE(done.posted) << done.problem;
  EXPECT_EQ(done.storedPdfs, 0);
  EXPECT_EQ(count<ImagesRecord>("Images"), 0);
  ASSERT_EQ(done.afterProblems.size(), 1u);
  EXPECT_NE(done.afterProblems[0].find("Company, Settings: Attachment folder"), std::string::npos) << done.afterProblems[0];

  const std::string shared = (std::filesystem::path(path()).parent_path() / "shared attachments").string();
  update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [&](SystemsRecord& s) { s.AttachmentFolder = shared; });
  selected({.vendor = 2}, {{25000}});
  done = printRun("printed2");
  ASSERT_TRUE(done.posted) << done.problem;
  EXPECT_EQ(done.storedPdfs, 1);
  for (const auto& i : all<ImagesRecord>("Images"))
    EXPECT_EQ(std::filesystem::path(rt::clip(i.FileName.str())).parent_path().string(), shared) << i.FileName.str();
}

// A run killed while printing leaves its folder of PDFs; the next run removes it, never a live one.
TEST_F(Checks, RunFoldersOfEndedProcessesGoWhenTheNextRunStarts) {
  struct Folder {
    std::string was = AppDataFolder.str();
    ~Folder() { AppDataFolder = was; }
  } keep;
  AppDataFolder = std::filesystem::path(path()).parent_path().string();
  const std::string mine = runFolder();
  ASSERT_FALSE(mine.empty());
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const std::string theirs = runFolder();
    std::FILE* f = std::fopen((theirs + "/1001.pdf").c_str(), "w");
    if (f) std::fclose(f);
    if (::write(ready[1], theirs.c_str(), theirs.size()) != ssize_t(theirs.size())) ::_exit(2);
    ::pause();   // killed while printing
    ::_exit(0);
  }
  char buf[4096] = {};
  const ssize_t n = ::read(ready[0], buf, sizeof buf - 1);
  ASSERT_GT(n, 0);
  const std::string theirs(buf, std::size_t(n));
  EXPECT_TRUE(std::filesystem::exists(theirs + "/1001.pdf"));
  const std::string another = runFolder();   // the other process still runs: its folder stays
  EXPECT_TRUE(std::filesystem::exists(theirs));
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  const std::string next = runFolder();
  EXPECT_FALSE(std::filesystem::exists(theirs)) << "the killed run's folder was kept";
  EXPECT_TRUE(std::filesystem::exists(mine)) << "this process's own run folder went";
  EXPECT_TRUE(std::filesystem::exists(another));
  for (const std::string& f : {mine, another, next}) {
    CheckRunState r;
    r.RunFolder = f;
    deleteRunFiles(r);
    EXPECT_FALSE(std::filesystem::exists(f));
  }
}

}  // namespace
}  // namespace checks_test

