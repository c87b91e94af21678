// The open as-of listing: what was open at the end of a fiscal period, counting only what was
// posted in or before it, its order and totals, and its agreement with the vendors' balances.
#include <functional>
#include <numeric>
#include <set>

#include "fixture.h"
#include "twkap/analysis/asof_rules.h"
#include "twkap/shared/invoice_amounts.h"

namespace analysis_test {
namespace {

std::string raw2(Cents c) { return rt::Decimal::fromScaled(c, 2).toString(); }

class OpenAsOf : public AgingCompany {
 protected:
  void SetUp() override {
    AgingCompany::SetUp();
    // the company's periods become May, June (today is June 15) and July
    {
      db::Buffer<GLFiscalRecord> b("GLFiscal");
      db::Access<GLFiscalRecord> a(b);
      for (;;) {
        a.SetFile();
        if (a.TryNext() != db::Level::Benign) break;
        ASSERT_EQ(a.TryDelete(), db::Level::Benign);
      }
    }
    const int32_t starts[] = {rt::date(5, 1, 2026), rt::date(6, 1, 2026), rt::date(7, 1, 2026), rt::date(8, 1, 2026)};
    for (int p = 1; p <= 3; ++p) {
      GLFiscalRecord g;
      g.FiscalPeriod = rt::Decimal(p);
      g.Description = "Period " + std::to_string(p);
      g.Label = "P-" + std::to_string(p);
      g.Status = "O";
      g.StartDate = starts[p - 1];
      g.EndDate = starts[p] - 1;
      put("GLFiscal", g);
    }
  }
  // A day of period `fp`: May, June, July.
  static int32_t dayOf(uint16_t fp, int day) { return rt::date(4 + fp, day, 2026); }
  // An invoice dated in period `fp` (the 5th), posted there; unposted when the test says so.
  uint32_t inPeriod(Inv s, uint16_t fp) {
    s.date = dayOf(fp, 5);
    const uint32_t id = posted(s);
    if (s.posted) {
      EXPECT_EQ(postedId(id).FPPosted, fp) << "invoice " << id;
    }
    return id;
  }
  // A hand check paid in period `fp` (the 20th) and posted there; 0: selected and not yet posted.
  void payIn(uint32_t invoice, long long amount, uint16_t fp, long long discount = 0, long long retention = 0) {
    if (fp) {
      // a check of its own each: a number another posted check holds is refused
      const std::string check = std::to_string(1000 + invoice * 10 + fp);
      paidByHandCheck(invoice, amount, check, dayOf(fp, 20), discount, retention);
      booksAgree("check " + check + " posted");
    } else {
      pendingPayment(invoice, amount, discount, retention, "102", kToday);
    }
  }
  // More paid than the invoice owes: selection refuses a payment beyond what remains, so no
  // routine of the module leaves it; the posted payment is written by hand.
  void overpaidIn(uint32_t invoice, long long amount, uint16_t fp) {
    APInvPmtRecord p;
    p.RecordID = 900000 + invoice;
    p.InvoiceID = invoice;
    p.CheckNo = "103";
    p.AmountPaid = centsAmount(amount);
    p.PaidDate = dayOf(fp, 20);
    p.FPPosted = fp;
    p.Posted = 1;
    put("APInvPmt", p);
  }
  static APLimitsRecord asOf(int period) {
    APLimitsRecord f;
    UserID = "ANN";
    an::primeAsOfFormat(f);
    f.RefFrom = rt::Decimal(period);
    f.CostCodeTo = "N";
    return f;
  }
  static const an::OpenItem* item(const an::OpenAsOf& s, uint32_t id) {
    for (const auto& i : s.items)
      if (i.invoiceId == id) return &i;
    return nullptr;
  }
};

// Each case: an invoice and its payments, then what it owes at the end of periods 1, 2 and 3 (net
// due, retention), "-" where it is not listed.
TEST_F(OpenAsOf, OpenAtTheEndOfEachPeriod) {
  struct Case {
    const char* what;
    uint32_t id;
    const char* expected[3];
  };
  std::vector<Case> cases;
  auto add = [&](const char* what, uint32_t id, const char* p1, const char* p2, const char* p3) {
    cases.push_back({what, id, {p1, p2, p3}});
  };
  uint32_t id = inPeriod({.vendor = 1, .approved = 10000}, 1);
  payIn(id, 10000, 2);
  add("posted in 1, paid in 2", id, "100.00/0.00", "-", "-");
  id = inPeriod({.vendor = 1, .approved = 20000}, 3);
  add("posted after the cut-off", id, "-", "-", "200.00/0.00");
  const uint32_t selected = inPeriod({.vendor = 2, .approved = 30000, .discount = 300, .discountExpires = 60}, 1);
  payIn(selected, 7000, 2, 300);  // with its discount
  add("a payment not posted is not counted", selected, "300.00/0.00", "227.00/0.00", "227.00/0.00");
  id = inPeriod({.vendor = 2, .approved = 50000, .retention = 5000}, 1);
  payIn(id, 45000, 1);
  payIn(id, 0, 3, 0, 5000);
  add("net paid, retention held, then paid", id, "0.00/50.00", "0.00/50.00", "-");
  // a subcontract paid by a hand check of no amount (its discount), whose retention a release in a
  // batch not yet posted then reserves: while the retention waits the check is not counted
  id = inPeriod({.vendor = 1, .approved = 40000, .retention = 4000, .discount = 100, .discountExpires = 60, .type = "S"}, 1);
  payIn(id, 0, 1, 100);
  {
    const uint16_t batch = entryBatch();
    enterIn(kUnpostedBatch);
    enterRetentionRelease(id, 4000, dayOf(1, 10));
    enterIn(batch);
  }
  EXPECT_EQ(raw(postedId(id).RetentionToBePosted.value()), 4000);
  add("a hand check of no amount on retention to be posted", id, "360.00/40.00", "360.00/40.00", "360.00/40.00");
  inPeriod({.vendor = 1, .approved = 1000, .number = "NOT-POSTED", .posted = 0}, 1);   // never listed (below)
  id = inPeriod({.vendor = 3, .approved = 10000}, 1);
  overpaidIn(id, 12000, 1);
  add("overpaid", id, "-20.00/0.00", "-20.00/0.00", "-20.00/0.00");
  payIn(selected, 5000, 0);   // selected last: a hand check posts the payments selected before it

  for (int period = 1; period <= 3; ++period) {
    const an::OpenAsOf s = an::selectOpenAsOf(asOf(period), true);
    EXPECT_EQ(s.label, "P-" + std::to_string(period));
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", period " + std::to_string(period));
      const an::OpenItem* i = item(s, c.id);
      const std::string got = i ? raw2(i->amountOpen) + "/" + raw2(i->retentionOpen) : "-";
      EXPECT_EQ(got, c.expected[period - 1]);
    }
    for (const an::OpenItem& i : s.items) EXPECT_NE(i.invoiceNo, "NOT-POSTED") << "period " << period;
  }
}

// Retention released by a retention-payment invoice lowers the open retention of the invoice it
// releases once it is posted, not before; with trade invoices only it releases nothing.
TEST_F(OpenAsOf, RetentionReleasedByARetentionPayment) {
  const uint32_t sub = inPeriod({.vendor = 2, .approved = 100000, .retention = 10000, .type = "S"}, 1);
  payIn(sub, 90000, 1);
  const uint32_t release = postRetentionRelease(sub, 10000, dayOf(2, 5));
  EXPECT_EQ(postedId(release).FPPosted, 2);
  EXPECT_EQ(item(an::selectOpenAsOf(asOf(1), true), sub)->retentionOpen, 10000);
  const an::OpenAsOf two = an::selectOpenAsOf(asOf(2), true);
  EXPECT_EQ(item(two, sub), nullptr);   // nothing open on it any more
  ASSERT_NE(item(two, release), nullptr);
  EXPECT_EQ(item(two, release)->type, "R");
  APLimitsRecord trade = asOf(2);
  trade.InvoiceType = "T";
  EXPECT_EQ(an::selectOpenAsOf(trade, true).items.size(), 0u);
}

// Limited to the payables account 2000, the listing still sees the retention payment (it names the
// account it was posted to) and so the retention it released: the subcontract is not open again.
TEST_F(OpenAsOf, RetentionReleasedIsNotOpenAgainInAListingOfOnePayablesAccount) {
  const uint32_t sub = inPeriod({.vendor = 2, .approved = 100000, .retention = 10000, .type = "S"}, 1);
  payIn(sub, 90000, 1);
  const uint32_t release = postRetentionRelease(sub, 10000, dayOf(2, 5));
  APLimitsRecord f = asOf(2);
  f.DuplicateNumber = 1;
  f.LienCPFilename = "2000";
  f.LienUPFilename = "2000";
  const an::OpenAsOf limited = an::selectOpenAsOf(f, true);
  EXPECT_EQ(item(limited, sub), nullptr) << "its retention was released";
  ASSERT_NE(item(limited, release), nullptr);
  an::AsOfTotals t;
  for (const auto& i : limited.items) t.add(i, limited.agingDate);
  Cents ledger = 0;
  for (const APInvRecord& inv : all<APInvRecord>("APInv"))
    if (inv.Posted && inv.APAccount.str() == "2000") ledger += vendorBalanceCents(inv);
  EXPECT_EQ(t.gross, ledger) << "the listing of account 2000 agrees with what the invoices posted there owe";
}

// The selection tells what it is doing: each vendor's invoices retrieved, then the final pass.
TEST_F(OpenAsOf, TheSelectionTellsEachVendorThenTheFinalPass) {
  posted({.vendor = 1, .approved = 1000});
  posted({.vendor = 2, .approved = 2000});
  std::vector<std::string> told;
  int last = -1;
  bool forward = true;
  an::selectOpenAsOf(asOf(2), true, [&](int percent, const std::string& text) {
    if (told.empty() || told.back() != text) told.push_back(text);
    forward = forward && (percent >= last || text == "Processing Invoices...") && percent <= 100;
    last = percent;
  });
  EXPECT_TRUE(forward);
  ASSERT_GE(told.size(), 3u);
  EXPECT_EQ(told[0].rfind("Retrieving Invoices for ", 0), 0u) << told[0];
  EXPECT_EQ(told.back(), "Processing Invoices...");
}

// As of the current period, the listing's totals are what the vendors are owed (the sum of the
// balances of the invoices entry and posting made), to the cent, and its aging columns add up to
// its net due.
TEST_F(OpenAsOf, TotalsEqualTheVendorsBalances) {
  const uint32_t a = posted({.vendor = 1, .approved = 123456, .due = -45, .retention = 12346});
  const uint32_t b = posted({.vendor = 2, .approved = 98765, .due = 10});
  const uint32_t c = posted({.vendor = 3, .approved = 5000, .due = -100});
  const an::OpenAsOf s = an::selectOpenAsOf(asOf(2), false);
  an::AsOfTotals t;
  for (const auto& i : s.items) t.add(i, s.agingDate);
  Cents ledger = 0;
  for (const APInvRecord& inv : all<APInvRecord>("APInv"))
    if (inv.Posted) ledger += vendorBalanceCents(inv);
  EXPECT_EQ(t.gross, ledger);
  EXPECT_EQ(t.retention, 12346) << "the retention still held";
  EXPECT_EQ(t.netDue + t.retention, t.gross);
  EXPECT_EQ(std::accumulate(std::begin(t.aged), std::end(t.aged), Cents(0)), t.netDue);
  EXPECT_EQ(s.agingDate, rt::date(6, 30, 2026));
  // aged against the period's end (June 30): due June 25 is 1-30, May 1 31-60, March 7 91 +
  EXPECT_EQ(t.aged[an::Days30], item(s, b)->amountOpen);
  EXPECT_EQ(t.aged[an::Days60], item(s, a)->amountOpen);
  EXPECT_EQ(t.aged[an::Over90], item(s, c)->amountOpen);
}

// Which open invoices a format chooses: its vendors (a range with both ends, a list, an empty list,
// active vendors only), its jobs (a list, which job "0" always passes, and a range with both ends),
// its invoice type (subcontracts with the retention payments that release them), its payables accounts.
TEST_F(OpenAsOf, TheVendorsJobsAndTypesAFormChooses) {
  const uint32_t a = inPeriod({.vendor = 1, .approved = 10000, .job = "J1"}, 1);
  const uint32_t b = inPeriod({.vendor = 2, .approved = 20000, .job = "J2"}, 1);
  const uint32_t d = inPeriod({.vendor = 2, .approved = 30000}, 1);
  const uint32_t e = inPeriod({.vendor = 1, .approved = 40000, .job = "0"}, 1);   // job "0" passes every job list
  const uint32_t sub = inPeriod({.vendor = 3, .approved = 100000, .retention = 10000, .type = "S"}, 1);
  const uint32_t release = postRetentionRelease(sub, 4000, dayOf(1, 10));
  ASSERT_EQ(postedId(release).FPPosted, 1);
  {
    // the job-cost module's header of J1, with its first user-defined field
    JCHeaderRecord j;
    j.JobID = "J1";
    j.UD1 = "North";
    put("JCHeader", j);
  }
  using Ids = std::set<uint32_t>;
  struct Case {
    const char* what;
    std::function<void(APLimitsRecord&)> set;
    const char* pickType;   // a picked list of the format, "" for none
    uint32_t pickNumber;
    const char* pickText;
    Ids listed;
  };
  const Case cases[] = {
      {"every vendor", [](APLimitsRecord&) {}, "", 0, "", {a, b, d, e, sub, release}},
      {"a vendor range takes both ends", [](APLimitsRecord& f) { f.SelectedVendors = 1, f.VendorFrom = 1, f.VendorTo = 2; },
       "", 0, "", {a, b, d, e}},
      {"a vendor list", [](APLimitsRecord& f) { f.SelectedVendors = 2; }, "VendorID", 2, "", {b, d}},
      {"a vendor list with none picked takes every vendor", [](APLimitsRecord& f) { f.SelectedVendors = 2; }, "", 0, "",
       {a, b, d, e, sub, release}},
      {"a job list", [](APLimitsRecord& f) { f.SelectedJobs = 2; }, "JobID", 0, "J2", {b, e}},
      {"a job list with none picked: job 0 only", [](APLimitsRecord& f) { f.SelectedJobs = 2; }, "", 0, "", {e}},
      {"a job range takes both ends", [](APLimitsRecord& f) { f.SelectedJobs = 1, f.JobFrom = f.JobTo = "J2"; }, "", 0, "", {b}},
      {"subcontracts and their retention payments", [](APLimitsRecord& f) { f.InvoiceType = "S"; }, "", 0, "", {sub, release}},
      {"trade invoices", [](APLimitsRecord& f) { f.InvoiceType = "T"; }, "", 0, "", {a, b, d, e}},
      // a job's user-defined test: the invoices of the jobs on file that pass it (the subcontract and its
      // retention payment are of J1 too; J2 is not on file)
      {"a job's user-defined test", [](APLimitsRecord&) {}, "JCHeaderUD", 0, "1=NORTH", {a, sub, release}},
      // trade invoices by their payables account, subcontracts by their subcontracts payable account
      // (posted as 2000 when they name none) and retention payments by the account they were posted to
      {"an account list of the payables account", [](APLimitsRecord& f) { f.DuplicateNumber = 2; }, "APAccounts", 0, "2000",
       {a, b, d, e, sub, release}},
      {"an account list of another account", [](APLimitsRecord& f) { f.DuplicateNumber = 2; }, "APAccounts", 0, "2100", {}},
      {"an account range of the payables account alone",
       [](APLimitsRecord& f) { f.DuplicateNumber = 1, f.LienCPFilename = "2000", f.LienUPFilename = "2000"; }, "", 0, "",
       {a, b, d, e, sub, release}},
      {"an account range below the payables account",
       [](APLimitsRecord& f) { f.DuplicateNumber = 1, f.LienCPFilename = "1000", f.LienUPFilename = "1999"; }, "", 0, "", {}},
  };
  auto listed = [](const APLimitsRecord& f) {
    Ids out;
    for (const auto& i : an::selectOpenAsOf(f, true).items) out.insert(i.invoiceId);
    return out;
  };
  for (const Case& c : cases) {
    APLimitsRecord f = asOf(1);
    c.set(f);
    f.LimitID = save(f);
    if (*c.pickType) pick(f.LimitID, c.pickType, c.pickNumber, c.pickText);
    EXPECT_EQ(listed(f), c.listed) << c.what;
  }
  // a subcontractor with a subcontracts payable account of its own: its subcontracts are posted to
  // that account and chosen by it, its trade invoices by the payables account
  {
    GLMasterRecord g;
    g.Account = "2050";
    g.Description = "Subcontracts Payable";
    put("GLMaster", g);
  }
  vendorChanged(3, [](APVendorRecord& v) { v.SPAccount = "2050"; });
  uint32_t own = 0;
  {
    // entered as the subcontract form enters it: the subcontractor taken, then stored and posted
    twkap::invoices::TradeEntry e = newEntry(3, "S-OWN", "S");
    e.inv.InvoiceDate = dayOf(1, 5);
    e.inv.JobID = "J1";
    e.inv.CostCode = "100M";
    e.inv.ApprovedAmount = centsAmount(50000);
    e.inv.PreTaxAmount = centsAmount(50000);
    twkap::invoices::SubcontractBilling billing;
    const SystemsRecord sys = twkap::readCompanySettings();
    APVendorRecord subcontractor;
    for (const auto& v : all<APVendorRecord>("APVendor"))
      if (v.VendorID == 3) subcontractor = v;
    twkap::invoices::takeSubcontractor(e.inv, billing, subcontractor, sys, true);
    ASSERT_TRUE(twkap::invoices::storeSubcontractEntry(answers, e, sys, std::nullopt)) << answers.text();
    const twkap::PostingResult r = postBatch();
    ASSERT_TRUE(r.posted) << r.problem;
    own = postedNo("S-OWN").InvoiceID;
    booksAgree("subcontract S-OWN posted");
  }
  ASSERT_EQ(postedId(own).FPPosted, 1);
  const uint32_t trade = inPeriod({.vendor = 3, .approved = 6000}, 1);
  ASSERT_EQ(rt::clip(postedId(own).SPAccount.str()), "2050");
  ASSERT_EQ(rt::clip(postedId(trade).APAccount.str()), "2000");
  struct AccountCase {
    const char* what;
    uint8_t selected;
    const char *from, *to, *picked;
    Ids listed;
  };
  const AccountCase accountCases[] = {
      {"a list of the subcontracts payable account", 2, "", "", "2050", {own}},
      {"a list of the payables account", 2, "", "", "2000", {a, b, d, e, sub, release, trade}},
      {"a range of the subcontracts payable account", 1, "2050", "2050", "", {own}},
      {"a range of the payables account", 1, "2000", "2000", "", {a, b, d, e, sub, release, trade}},
  };
  for (const AccountCase& c : accountCases) {
    APLimitsRecord f = asOf(1);
    f.DuplicateNumber = c.selected;
    f.LienCPFilename = c.from;
    f.LienUPFilename = c.to;
    f.LimitID = save(f);
    if (*c.picked) pick(f.LimitID, "APAccounts", 0, c.picked);
    EXPECT_EQ(listed(f), c.listed) << c.what;
  }

  // "Skip Inactive Vendors": of the range, the vendors still active
  vendorChanged(2, [](APVendorRecord& v) { v.Active = 0; });
  APLimitsRecord f = asOf(1);
  f.SelectedVendors = 1, f.VendorFrom = 1, f.VendorTo = 2;
  EXPECT_EQ(listed(f), (Ids{a, b, d, e})) << "inactive vendors are listed unless skipped";
  f.PayStatusUnposted = 1;
  EXPECT_EQ(listed(f), (Ids{a, e})) << "inactive vendors skipped";
}

// Vendors by name or number, then each vendor's invoices by the chosen key.
// The job an entry prints: in the standard format "Multiple" when the invoice's lines carry two
// jobs, else the invoice's own; other formats print the invoice's job.
TEST_F(OpenAsOf, AnInvoiceOfTwoJobsPrintsMultipleInTheStandardFormat) {
  struct Case {
    const char* what;
    Inv inv;
    bool standard;
    const char* job;
  };
  const Case cases[] = {
      {"lines of two jobs, standard", {.vendor = 1, .approved = 10000, .job = "J1", .secondLine = 4000, .secondJob = "J2"}, true,
       "Multiple"},
      {"lines of two jobs, another format", {.vendor = 1, .approved = 10000, .job = "J1", .secondLine = 4000, .secondJob = "J2"},
       false, ""},   // the invoice of two jobs names none itself
      {"two lines of one job", {.vendor = 1, .approved = 10000, .job = "J1", .secondLine = 4000}, true, "J1"},
      {"one line", {.vendor = 1, .approved = 10000, .job = "J2"}, true, "J2"},
      {"a job line and a line of no job", {.vendor = 1, .approved = 10000, .job = "J1", .secondLine = 4000, .secondJob = ""}, true,
       "J1"},
  };
  std::vector<uint32_t> ids;
  for (const Case& c : cases) ids.push_back(inPeriod(c.inv, 1));
  for (size_t n = 0; n < std::size(cases); ++n) {
    const an::OpenItem* i = item(an::selectOpenAsOf(asOf(1), cases[n].standard), ids[n]);
    ASSERT_NE(i, nullptr) << cases[n].what;
    EXPECT_EQ(i->job, cases[n].job) << cases[n].what;
  }
}

TEST_F(OpenAsOf, OrderOfVendorsAndInvoices) {
  // vendor 2's name comes first by name, vendor 1 first by number; vendor 2's invoice A-1 comes
  // first by id and by number, B-9 first by date
  vendorChanged(1, [](APVendorRecord& v) { v.VendorName = "Zenith Supply"; });
  vendorChanged(2, [](APVendorRecord& v) { v.VendorName = "acme lumber"; });
  const uint32_t first = posted({.vendor = 2, .approved = 100, .number = "A-1", .date = dayOf(1, 8)});
  const uint32_t second = posted({.vendor = 2, .approved = 100, .number = "B-9", .date = dayOf(1, 3)});
  const uint32_t other = posted({.vendor = 1, .approved = 100, .number = "C-1", .date = dayOf(1, 5)});
  using Ids = std::vector<uint32_t>;
  struct Case {
    const char *vendorOrder, *invoiceOrder;
    Ids listed;
  };
  const Case cases[] = {
      {"N", "P", {other, first, second}},
      {"N", "N", {other, first, second}},
      {"N", "D", {other, second, first}},
      {"A", "P", {first, second, other}},
      {"A", "D", {second, first, other}},
      {"X", "P", {first, second, other}},   // any other vendor order is by name
      // any other invoice order sorts nothing: vendors as read, by name, each one's invoices by key
      {"N", "E", {first, second, other}},
  };
  for (const Case& c : cases) {
    APLimitsRecord f = asOf(1);
    f.CostCodeTo = c.vendorOrder;
    f.InvoicePrintOrder = c.invoiceOrder;
    Ids ids;
    for (const auto& i : an::selectOpenAsOf(f, true).items) ids.push_back(i.invoiceId);
    EXPECT_EQ(ids, c.listed) << c.vendorOrder << " " << c.invoiceOrder;
  }
}

// A format saved with job limits, job tests or an invoice type while the company kept job cost:
// once job cost is turned off its form shows none of them, so none applies. Every invoice open at
// the cut-off is listed and the limit lines name no job, job test or invoice type.
TEST_F(OpenAsOf, WithoutJobCostTheJobAndTypeChoicesOfAFormatPlayNoPart) {
  const uint32_t ofJob = inPeriod({.vendor = 1, .approved = 10000, .job = "J1"}, 1);
  const uint32_t noJob = inPeriod({.vendor = 2, .approved = 20000}, 1);
  const uint32_t sub = inPeriod({.vendor = 3, .approved = 30000, .type = "S"}, 1);
  const std::set<uint32_t> every{ofJob, noJob, sub};
  struct Case {
    const char* name;
    std::function<void(APLimitsRecord&)> set;
    const char* pickType;   // a picked list of the format, "" for none
    const char* picked;
  };
  const Case cases[] = {
      {"a job range", [](APLimitsRecord& f) { f.SelectedJobs = 1, f.JobFrom = f.JobTo = "J9"; }, "", ""},
      {"a job list", [](APLimitsRecord& f) { f.SelectedJobs = 2; }, "JobID", "J9"},
      {"a job's user-defined test", [](APLimitsRecord&) {}, "JCHeaderUD", "1=NOPE"},
      {"trade invoices only", [](APLimitsRecord& f) { f.InvoiceType = "T"; }, "", ""},
      {"subcontract invoices only", [](APLimitsRecord& f) { f.InvoiceType = "S"; }, "", ""},
      {"job invoices only", [](APLimitsRecord& f) { f.JobNonJob = "J"; }, "", ""},
  };
  auto listed = [](const an::OpenAsOf& s) {
    std::set<uint32_t> out;
    for (const auto& i : s.items) out.insert(i.invoiceId);
    return out;
  };
  std::vector<APLimitsRecord> formats;
  for (const Case& c : cases) {
    APLimitsRecord f = asOf(1);
    c.set(f);
    f.LimitID = save(f);
    if (*c.pickType) pick(f.LimitID, c.pickType, 0, c.picked);
    formats.push_back(f);
    if (std::string(c.name) != "job invoices only") {   // the form has no Job / Non-Job choice
      EXPECT_NE(listed(an::selectOpenAsOf(f, true)), every) << c.name << ": with job cost the choice applies";
    }
  }
  twk_test::setCompanyModes(false, false);
  ASSERT_EQ(GENERIC, 1);
  for (size_t i = 0; i < formats.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(listed(an::selectOpenAsOf(formats[i], true)), every);
    for (const std::string& line : an::asOfLimitLines(formats[i]))
      for (const char* word : {"Job", "excluded"}) EXPECT_EQ(line.find(word), std::string::npos) << line;
  }
  twk_test::setCompanyModes(false, true);
}

}  // namespace
}  // namespace analysis_test
