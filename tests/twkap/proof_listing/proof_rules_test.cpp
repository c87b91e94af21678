// The proof listing's totals against the batch and its posting, its hash totals, the duplicate and
// overpayment checks, and the sales-tax and GST/PST figures against the posted invoices.
#include <cstdio>
#include <functional>
#include <map>
#include <set>

#include "fixture.h"
#include "rt/picture.h"
#include "twkap/shared/tax_mode.h"

namespace proof_test {
namespace {

std::string clip(const std::string& s) { return rt::clip(s); }

// The listing's invoice of the first vendor with that number; null when it is not listed.
const pr::ProofInvoice* invoiceNumbered(const pr::ProofListing& l, const std::string& number) {
  for (const auto& i : l.vendors[0].invoices)
    if (clip(i.inv.InvoiceNo.str()) == number) return &i;
  return nullptr;
}

// The invoices of a batch as the batch file holds them.
std::vector<APInvRecord> batchInvoices(uint16_t batch) {
  std::vector<APInvRecord> out;
  for (const auto& i : all<APInvRecord>("APInvB"))
    if (clip(i.BatchNo.str()) == std::to_string(batch)) out.push_back(i);
  return out;
}

TEST_F(ProofCompany, TotalsEqualTheBatchToTheCentAndThePostingsJournal) {
  trade(1, 1, "A-1", {10000, 2550}, 1000);
  trade(1, 2, "B-1", {40000});
  trade(1, 1, "A-2", {999});
  const pr::ProofListing l = pr::buildProofListing(format(false, false, false), {1}, context());

  Cents gross = 0, retention = 0, lines = 0;
  for (const auto& i : batchInvoices(1)) {
    gross += cents(i.ApprovedAmount.value());
    retention += cents(i.Retention.value());
  }
  EXPECT_EQ(l.totals.gross, gross);
  EXPECT_EQ(l.totals.retention, retention);
  // each vendor is headed once in the batch, its invoices in entry order; its totals add up to the grand ones
  ASSERT_EQ(l.vendors.size(), 2u);
  EXPECT_EQ(l.vendors[0].vendorId, 1u);
  ASSERT_EQ(l.vendors[0].invoices.size(), 2u);
  EXPECT_EQ(clip(l.vendors[0].invoices[1].inv.InvoiceNo.str()), "A-2");
  Cents vendorGross = 0, vendorNet = 0;
  for (const auto& v : l.vendors) {
    vendorGross += v.totals.gross;
    vendorNet += v.totals.net;
    for (const auto& i : v.invoices)
      for (const auto& line : i.lines) lines += line.net;
  }
  EXPECT_EQ(vendorGross, l.totals.gross);
  EXPECT_EQ(vendorNet, l.totals.net);
  EXPECT_EQ(lines, gross);
  EXPECT_EQ(l.hashNet, gross - retention);

  // posted: the journal debits the invoices' cost and credits payables and retention by the same figures
  const twkap::PostingResult r = postBatch();
  ASSERT_TRUE(r.posted) << r.problem;
  Cents payables = 0, held = 0;
  for (const auto& t : all<GLTransRecord>("GLTrans")) {
    if (t.JournalNo != r.journalNo || clip(t.DebitCredit.str()) != "C") continue;
    if (clip(t.Account.str()) == "2000") payables += cents(t.Amount.value());
    if (clip(t.Account.str()) == "2100") held += cents(t.Amount.value());
  }
  EXPECT_EQ(r.debitCents, l.totals.gross);
  EXPECT_EQ(payables + held, l.totals.gross);
  EXPECT_EQ(held, l.totals.retention);
}

TEST_F(ProofCompany, EntryOrderHeadsAVendorOnceABatchAndVendorOrderOnceInAll) {
  trade(1, 1, "A-1", {100});
  trade(1, 2, "B-1", {200});
  trade(1, 1, "A-2", {300});
  trade(2, 1, "A-3", {400});
  auto order = [&](const char* how, std::vector<uint32_t> batches = {1, 2}) {
    APLimitsRecord f = format(false, false, false);
    f.PrintOrder = how;
    std::vector<std::pair<uint32_t, size_t>> out;
    for (const auto& v : pr::buildProofListing(f, batches, context()).vendors) out.push_back({v.vendorId, v.invoices.size()});
    return out;
  };
  const std::vector<std::pair<uint32_t, size_t>> entry{{1, 2}, {2, 1}, {1, 1}}, byVendor{{1, 3}, {2, 1}}, asEntered{{1, 1}, {2, 1}, {1, 1}};
  EXPECT_EQ(order("E"), entry);
  EXPECT_EQ(order("V"), byVendor);
  EXPECT_EQ(order("", {1}), asEntered) << "a format of neither order lists a batch as its invoices were entered";
}

TEST_F(ProofCompany, HashTotalsAreTheWholeNumbersOfTheCodesAndDoNotChange) {
  const std::pair<const char*, const char*> table[] = {
      {"10-200", "10200"}, {"J1", "1"}, {"", "0"}, {"ABC", "0"}, {"0012", "12"}, {"4294967296", "4294967296"},
      {"99999999999999", "99999999999999"}};
  for (const auto& [text, number] : table) EXPECT_EQ(pr::hashNumber(text).toString(), number) << text;

  costCode("J1");
  APDetBRecord job = line(5000, "J1");
  job.CostCode = "100M";
  useBatch(1);
  APDetBRecord account = line(700);
  account.AccountDisplay = "5100";
  twkap::invoices::TradeEntry e = entryOf(1, {job, job, account});
  store(e);
  const pr::ProofListing a = pr::buildProofListing(format(false, false, false), {1}, context());
  const pr::ProofListing b = pr::buildProofListing(format(false, false, false), {1}, context());
  EXPECT_EQ(a.hashJob.toString(), "2");               // J1 twice
  EXPECT_EQ(a.hashAccount.toString(), "5300");        // 100 twice and the account 5100
  EXPECT_EQ(b.hashJob, a.hashJob);
  EXPECT_EQ(b.hashAccount, a.hashAccount);
  EXPECT_EQ(a.hashGross, cents(e.inv.ApprovedAmount.value()));
  // a line without a description is listed by its account alone
  ASSERT_EQ(a.vendors.size(), 1u);
  ASSERT_EQ(a.vendors[0].invoices.size(), 1u);
  ASSERT_EQ(a.vendors[0].invoices[0].lines.size(), 3u);
  EXPECT_EQ(a.vendors[0].invoices[0].lines[2].detail, "5100");
}

// The texts an invoice is listed with: its paid status, the discount date and its mark once passed,
// and the tax heading of its lines (GST and PST in Canada); and in the legacy layout its status (a
// held invoice's reason cut with it at 40 characters), its payment date, the open retention of a
// paid invoice, and its discount age with the mark once passed.
TEST_F(ProofCompany, InvoiceStatusDiscountAndTaxTexts) {
  struct Case {
    const char* number;
    uint8_t prepaid;
    long long discount;
    int32_t discountExpires;   // days from today
    const char* status;
    bool discountDate;
    const char* expired;
    long long retention = 0;
    const char* holdReason = nullptr;   // held with this reason
    const char* legacyStatus = "Open";
    const char* openRetention = "";
    const char* legacyDays = "";
    const char* legacyExpired = "";
    int32_t due = 0;               // days from today; 0: no due date
    const char* dueDays = "";
    bool expiresToday = false;     // the discount's last day is today
  };
  char today[16];
  std::snprintf(today, sizeof today, "%02d/%02d/%02d", int(rt::month(kToday)), int(rt::day(kToday)), int(rt::year(kToday) % 100));
  const std::string paidOn = std::string("on ") + today;
  const Case cases[] = {
      {"OPEN-1", 0, 0, 0, "Open", false, ""},
      {"CHECK-1", 1, 0, 0, "Paid by Check# 1001 (Account 1000)", false, "", 0, nullptr, "Paid CK# 1001"},
      {"CARD-1", 2, 0, 0, "Paid Credit Card (Account 1000)", false, "", 0, nullptr, "Paid CK# "},
      {"CHECK-RET", 1, 0, 0, "Paid by Check# 1002 (Account 1000)", false, "", 1000, nullptr, "Paid CK# 1002", "Open"},
      {"DISC-PAST", 0, 500, -3, "Open", true, "X", 0, nullptr, "Open", "", "-3 days", "X"},
      {"DISC-AHEAD", 0, 500, 10, "Open", true, "", 0, nullptr, "Open", "", "10 days", ""},
      {"HELD", 0, 0, 0, "Open", false, "", 0, "Waiting on the lien release", "Open. Hold Payment: Waiting on the lien "},
      {"DISC-TODAY", 0, 500, 0, "Open", true, "", 0, nullptr, "Open", "", "0 days", "", 0, "", true},
      {"DUE-AHEAD", 0, 0, 0, "Open", false, "", 0, nullptr, "Open", "", "", "", 5, "5 days"},
      {"DUE-PAST", 0, 0, 0, "Open", false, "", 0, nullptr, "Open", "", "", "", -2, "-2 days"},
      {"HELD-NO-REASON", 0, 0, 0, "Open", false, "", 0, "", "Open. Hold Payment"},
  };
  useBatch(1);
  for (const Case& c : cases) {
    twkap::invoices::TradeEntry e = entryOf(1, {line(10000)});
    e.inv.InvoiceNo = c.number;
    e.inv.PrePaid = c.prepaid;
    if (c.prepaid) {
      e.inv.CheckingAccount = "1000";
      e.inv.CheckNo = c.prepaid == 1 ? (c.retention ? "1002" : "1001") : "";
      e.inv.PaidDate = kToday;
    }
    e.inv.Discount = centsAmount(c.discount);
    e.inv.DiscountExpires = c.discountExpires || c.expiresToday ? kToday + c.discountExpires : 0;
    e.inv.DueDate = c.due ? kToday + c.due : 0;
    e.inv.Retention = centsAmount(c.retention);
    if (c.holdReason) {
      e.inv.HoldPayment = 1;
      e.inv.HoldReason = c.holdReason;
    }
    ASSERT_NE(store(e), 0u) << c.number;
  }
  for (const bool canada : {false, true}) {
    pr::ProofContext ctx = context();
    ctx.canada = canada;
    const pr::ProofListing l = pr::buildProofListing(format(false, false, false), {1}, ctx);
    ASSERT_EQ(l.vendors.size(), 1u);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.number);
      const pr::ProofInvoice* found = invoiceNumbered(l, c.number);
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(found->statFlag, c.status);
      EXPECT_EQ(found->paid, c.prepaid != 0);
      EXPECT_EQ(found->showDiscountDate, c.discountDate);
      EXPECT_EQ(found->discountExpired, c.expired);
      EXPECT_EQ(found->taxPrompt, canada ? "GST      PST" : "Tax");
      EXPECT_EQ(found->legacyStatFlag, c.legacyStatus);
      EXPECT_EQ(found->legacyCheckNumber, c.prepaid ? paidOn : "");
      EXPECT_EQ(found->openRetention, c.openRetention);
      EXPECT_EQ(found->legacyDiscountDays, c.legacyDays);
      EXPECT_EQ(found->legacyDiscountExpired, c.legacyExpired);
      EXPECT_EQ(found->dueDays, c.dueDays);
    }
  }
}

// A subcontract invoice's header line names its job: whole in the current layout, and in the
// legacy layout whole up to 15 characters, cut to its first 15 beyond; under it, alike in both, its
// cost code with the cost line's description and the number of the change order it bills.
TEST_F(ProofCompany, TheLegacyLayoutCutsALongSubcontractJobNameAt15) {
  const uint32_t billed = sub(1, 1, "SUB-1", 50000);
  {  // the job's subcontract line as the job-cost module describes it, and its change order 12
    db::Buffer<JCCostRecord> b("JCCost");
    db::Access<JCCostRecord> a(b);
    b.JobID = "J1";
    b.EntryMask = "200S";
    ASSERT_EQ(a.Fetch(JCCostRecord::KeyJobCodeType), db::Level::Benign);
    b.Description = "Framing sub";
    ASSERT_EQ(a.Update(), db::Level::Benign);
    put("JCCOD", twk_test::changeOrder(7, "J1", "CO-12", 70, "200S"));
    twkap::invoices::TradeEntry e;
    ASSERT_TRUE(twkap::invoices::loadTradeEntry(billed, e));
    e.inv.ChangeOrderID = 70;
    ASSERT_TRUE(twkap::invoices::storeSubcontractEntry(answers, e, twkap::readCompanySettings(), std::nullopt)) << answers.text();
  }
  struct Case {
    const char* name;
    const char* legacy;
  } cases[] = {
      {"Fifteen Chars X", "Fifteen Chars X"},     // 15: whole
      {"Sixteen Chars XY", "Sixteen Chars X"},    // 16: cut
      {"Main Street Parking Garage", "Main Street Par"},
  };
  JCHeaderRecord job;
  job.JobID = "J1";
  put("JCHeader", job);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      db::Buffer<JCHeaderRecord> b("JCHeader");
      db::Access<JCHeaderRecord> a(b);
      b.JobID = "J1";
      ASSERT_EQ(a.Fetch(JCHeaderRecord::KeyJobID), db::Level::Benign);
      b.JobName = c.name;
      ASSERT_EQ(a.Update(), db::Level::Benign);
    }
    const pr::ProofListing l = pr::buildProofListing(format(false, false, false), {1}, context());
    ASSERT_EQ(l.vendors.size(), 1u);
    const pr::ProofLine* header = nullptr;
    for (const auto& i : l.vendors[0].invoices)
      for (const auto& line : i.lines)
        if (line.kind == pr::ProofLine::SubcontractHeader) header = &line;
    ASSERT_NE(header, nullptr);
    const std::string current = header->detail.substr(0, header->detail.find("\r\n"));
    const std::string legacy = header->legacyDetail.substr(0, header->legacyDetail.find("\r\n"));
    EXPECT_EQ(current, std::string("Job   J1   ") + c.name);
    EXPECT_EQ(legacy, std::string("Job   J1   ") + c.legacy);
    EXPECT_EQ(header->detail.substr(header->detail.find("\r\n")), "\r\n200S   Framing sub CO-12");
    EXPECT_EQ(header->detail.substr(header->detail.find("\r\n")), header->legacyDetail.substr(header->legacyDetail.find("\r\n")))
        << "the cost code line alike";
  }
}

// An invoice paid to a remit-to address lists it on one line, its parts that are there joined by
// "; " (the city with its state and zip, else the state with its zip, else the zip) after
// "Remit to:" in the legacy layout.
TEST_F(ProofCompany, TheRemitToLineJoinsThePartsOfTheAddressThatAreThere) {
  struct Case {
    const char *number, *name, *address1, *address2, *city, *state, *zip;
    const char* legacy;
  } cases[] = {
      {"R-ALL", "Acme Supply", "PO Box 12", "Dept 7", "Fresno", "CA", "93650", "Remit to: Acme Supply; PO Box 12; Dept 7; Fresno, CA  93650"},
      {"R-STATE", "", "", "", "", "CA", "93650", "Remit to:; CA  93650"},
      {"R-ZIP", "", "", "", "", "", "93650", "Remit to:; 93650"},
      {"R-BLANK", "", "", "", "", "", "", "Remit to:"},
      {"R-NAME", "Acme Supply", "", "", "", "", "", "Remit to: Acme Supply"},
  };
  useBatch(1);
  uint32_t id = 500;
  for (const Case& c : cases) {
    ARShipToRecord a;
    a.VendorID = 1;
    a.RecordID = ++id;
    a.Name = c.name;
    a.Address1 = c.address1;
    a.Address2 = c.address2;
    a.City = c.city;
    a.State = c.state;
    a.Zip = c.zip;
    put("ARShipTo", a);
    twkap::invoices::TradeEntry e = entryOf(1, {line(10000)});
    e.inv.InvoiceNo = c.number;
    e.inv.RemitTo = id;
    ASSERT_NE(store(e), 0u) << c.number;
  }
  twkap::invoices::TradeEntry none = entryOf(1, {line(10000)});
  none.inv.InvoiceNo = "R-NONE";   // paid to the vendor's own address: no remit-to line
  ASSERT_NE(store(none), 0u);
  const pr::ProofListing l = pr::buildProofListing(format(false, false, false), {1}, context());
  ASSERT_EQ(l.vendors.size(), 1u);
  const pr::ProofInvoice* own = invoiceNumbered(l, "R-NONE");
  ASSERT_NE(own, nullptr);
  EXPECT_FALSE(own->hasRemitTo);
  EXPECT_EQ(own->remitTo, "");
  EXPECT_EQ(own->legacyRemitTo, "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    const pr::ProofInvoice* found = invoiceNumbered(l, c.number);
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(found->hasRemitTo);
    EXPECT_EQ(found->legacyRemitTo, c.legacy);
  }
}

// A vendor's block lists its address on one line, the parts that are there joined by "; " (the city
// with its state and zip, else the state and zip); a vendor without an address lists none.
TEST_F(ProofCompany, TheVendorsAddressJoinsThePartsThatAreThere) {
  struct Case {
    uint32_t vendor;
    const char *address, *address2, *city, *state, *zip;
    const char* line;
  } cases[] = {
      {31, "12 Main St", "Suite 4", "Salem", "OR", "97301", "12 Main St; Suite 4; Salem, OR  97301"},
      {32, "12 Main St", "", "Salem", "OR", "97301", "12 Main St; Salem, OR  97301"},
      {33, "PO Box 9", "", "", "OR", "97301", "PO Box 9; OR  97301"},
      {34, "", "", "", "", "", ""},
  };
  useBatch(1);
  for (const Case& c : cases) {
    ASSERT_TRUE(saveVendor(c.vendor, [&](APVendorRecord& v) {
      v.Address = c.address;
      v.Address2 = c.address2;
      v.City = c.city;
      v.State = c.state;
      v.Zip = c.zip;
    }));
    trade(1, c.vendor, "ADDR-" + std::to_string(c.vendor), {10000});
  }
  const pr::ProofListing l = pr::buildProofListing(format(false, false, false), {1}, context());
  ASSERT_EQ(l.vendors.size(), std::size(cases));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vendor);
    const auto v = std::find_if(l.vendors.begin(), l.vendors.end(), [&](const pr::ProofVendor& p) { return p.vendorId == c.vendor; });
    ASSERT_NE(v, l.vendors.end());
    EXPECT_EQ(v->address, c.line);
  }
}

// Without job cost the format's job, non-job and invoice-type choices, which its form no longer
// offers, leave no invoice out; its vendors and references (both ends) still choose.
TEST_F(ProofCompany, WithoutJobCostOnlyVendorsAndReferencesChoose) {
  const uint32_t first = trade(1, 1, "GL-1", {10000});
  const uint32_t second = trade(1, 2, "GL-2", {20000});
  APLimitsRecord f = format(false, false, false);
  f.NonJob = 0;
  f.InvoiceType = "S";
  f.SelectedJobs = 1;
  f.JobFrom = f.JobTo = "J9";
  struct Case {
    bool generic;
    uint8_t vendors;   // 0 all, 1 vendor 2 only
    size_t listed;
    uint32_t refFrom = 0, refTo = 0;   // a reference range when given
  };
  const Case cases[] = {{false, 0, 0}, {true, 0, 2}, {true, 1, 1}, {true, 0, 1, first, first}, {true, 0, 2, first, second},
                        {true, 0, 1, second, second}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.generic ? "without" : "with") + " job cost, vendors " + std::to_string(c.vendors) + ", references " +
                 std::to_string(c.refFrom) + " to " + std::to_string(c.refTo));
    f.SelectedVendors = c.vendors;
    f.VendorFrom = f.VendorTo = 2;
    f.SelectedRef = c.refFrom ? 1 : 0;
    f.RefFrom = rt::Decimal(c.refFrom);
    f.RefTo = rt::Decimal(c.refTo);
    pr::ProofContext ctx = context();
    ctx.generic = c.generic;
    size_t listed = 0;
    for (const auto& v : pr::buildProofListing(f, {1}, ctx).vendors) listed += v.invoices.size();
    EXPECT_EQ(listed, c.listed);
  }
}

// Which batch invoices a format lists: non-job invoices only when asked, a job range (both ends; an
// invoice without a job is not limited by it), a reference range (both ends) and the vendors' user
// defined fields (any of the fifteen, a trailing "*" matching the start); picked vendors and jobs;
// the invoice type; the jobs' user-defined fields (an invoice without a job meets a cleared job).
TEST_F(ProofCompany, TheJobsNonJobInvoicesAndReferencesAFormatLists) {
  const uint32_t plain = trade(1, 1, "GL-1", {10000});
  const uint32_t ofJob = sub(1, 2, "SUB-1", 20000);
  const uint32_t other = trade(1, 3, "GL-3", {5000});
  {  // vendor 3's own fields, as its form keeps them
    db::Buffer<APVendorRecord> v("APVendor");
    db::Access<APVendorRecord> a(v);
    v.VendorID = 3;
    ASSERT_EQ(a.Fetch(APVendorRecord::KeyVendorID), db::Level::Benign);
    v.UD1 = "North side";
    v.UD15 = "Union";
    ASSERT_EQ(a.Update(), db::Level::Benign);
  }
  {  // job J1's first field, as the job-cost module keeps it
    db::Buffer<JCHeaderRecord> j("JCHeader");
    db::Access<JCHeaderRecord> a(j);
    j.JobID = "J1";
    const bool known = a.Fetch(JCHeaderRecord::KeyJobID) == db::Level::Benign;
    j.UD1 = "East yard";
    ASSERT_EQ(known ? a.Update() : a.Insert(), db::Level::Benign);
  }
  using Ids = std::set<uint32_t>;
  struct Case {
    const char* what;
    std::function<void(APLimitsRecord&)> set;
    Ids listed;
    std::vector<std::string> vendorTests = {};
    std::vector<uint32_t> vendors = {};   // the picked vendors
    std::vector<std::string> jobs = {};   // the picked jobs
    std::vector<std::string> jobTests = {};
  };
  const Case cases[] = {
      {"every invoice", [](APLimitsRecord&) {}, {plain, ofJob, other}},
      {"no non-job invoices", [](APLimitsRecord& f) { f.NonJob = 0; }, {ofJob}},
      {"a job range takes both ends", [](APLimitsRecord& f) { f.SelectedJobs = 1, f.JobFrom = f.JobTo = "J1"; }, {plain, ofJob, other}},
      {"a job range after the job", [](APLimitsRecord& f) { f.SelectedJobs = 1, f.JobFrom = "J2", f.JobTo = "J9"; }, {plain, other}},
      {"a job range around the job", [](APLimitsRecord& f) { f.SelectedJobs = 1, f.JobFrom = "J0", f.JobTo = "J9"; }, {plain, ofJob, other}},
      {"a reference range takes both ends",
       [&](APLimitsRecord& f) { f.SelectedRef = 1, f.RefFrom = rt::Decimal(plain), f.RefTo = rt::Decimal(ofJob); }, {plain, ofJob}},
      {"a reference range of the first", [&](APLimitsRecord& f) { f.SelectedRef = 1, f.RefFrom = f.RefTo = rt::Decimal(plain); },
       {plain}},
      {"a vendor field's start", [](APLimitsRecord&) {}, {other}, {"1=North*"}},
      {"a vendor field whole", [](APLimitsRecord&) {}, {other}, {"1=north side"}},
      {"a vendor field that no vendor holds", [](APLimitsRecord&) {}, {}, {"1=North"}},
      {"the fifteenth vendor field", [](APLimitsRecord&) {}, {other}, {"15=UNION"}},
      {"a test of no field 1 to 15 limits nothing", [](APLimitsRecord&) {}, {plain, ofJob, other}, {"16=UNION"}},
      {"a test of field 0 limits nothing", [](APLimitsRecord&) {}, {plain, ofJob, other}, {"0=UNION"}},
      {"a test without its \"=\" limits nothing", [](APLimitsRecord&) {}, {plain, ofJob, other}, {"1North"}},
      {"picked vendors", [](APLimitsRecord& f) { f.SelectedVendors = 2; }, {other}, {}, {3}},
      {"two picked vendors", [](APLimitsRecord& f) { f.SelectedVendors = 2; }, {plain, ofJob}, {}, {1, 2}},
      {"a picked job", [](APLimitsRecord& f) { f.SelectedJobs = 2; }, {plain, ofJob, other}, {}, {}, {"j1"}},
      {"another picked job", [](APLimitsRecord& f) { f.SelectedJobs = 2; }, {plain, other}, {}, {}, {"J2"}},
      {"trade invoices only", [](APLimitsRecord& f) { f.InvoiceType = "T"; }, {plain, other}},
      {"subcontract invoices only", [](APLimitsRecord& f) { f.InvoiceType = "S"; }, {ofJob}},
      // an invoice without a job meets a cleared job record
      {"a job field's start", [](APLimitsRecord&) {}, {ofJob}, {}, {}, {}, {"1=Ea*"}},
      {"a job field that no job holds", [](APLimitsRecord&) {}, {}, {}, {}, {}, {"1=West"}},
  };
  for (const Case& c : cases) {
    APLimitsRecord f = format(false, false, false);
    c.set(f);
    if (!c.vendorTests.empty() || !c.vendors.empty() || !c.jobs.empty() || !c.jobTests.empty()) {
      pr::PickedLists lists;
      lists.vendorTests = c.vendorTests;
      lists.vendors = c.vendors;
      lists.jobs = c.jobs;
      lists.jobTests = c.jobTests;
      std::string error;
      ASSERT_TRUE(pr::saveFormat(f, &lists, error)) << error;
    }
    Ids listed;
    for (const auto& v : pr::buildProofListing(f, {1}, context()).vendors)
      for (const auto& i : v.invoices) listed.insert(i.inv.InvoiceID);
    EXPECT_EQ(listed, c.listed) << c.what;
  }
}

// Every duplicate check: the other invoice (in the batch, in another batch, posted), then the
// batch invoice it is compared with; the messages it gets.
TEST_F(ProofCompany, DuplicateChecks) {
  struct Case {
    const char* name;
    const char* where;        // "batch" (batch 1), "other" (batch 2), "posted", "none"
    const char* otherNumber;
    long long otherCents;
    const char* number;
    long long cents;
    bool otherVendor = false;
    std::vector<std::string> expected;   // with {ref} for the other's reference
  };
  const std::string longNo = "ABCDEFGHIJKLMNOPQRSTU-001";   // 25 characters
  const std::vector<Case> cases{
      {"same number in the batch", "batch", "N-1", 100, "N-1", 200, false, {"Duplicate invoice number in Batch# 1 at Reference# {ref}"}},
      {"same number in another batch", "other", "N-2", 100, "N-2", 200, false, {"Duplicate invoice number in Batch# 2 at Reference# {ref}"}},
      {"same number posted", "posted", "N-3", 100, "N-3", 200, false, {"Duplicate invoice number at Reference# {ref}, FP 1"}},
      {"long numbers equal whole", "batch", longNo.c_str(), 100, longNo.c_str(), 200, false,
       {"Duplicate invoice number in Batch# 1 at Reference# {ref}"}},
      {"long numbers equal in the first 20 only", "batch", "ABCDEFGHIJKLMNOPQRSTU-002", 100, longNo.c_str(), 200, false, {}},
      {"same amount", "other", "M-1", 12345, "M-2", 12345, false,
       {"Duplicate invoice amount in Batch# 2 at Reference# {ref} in the Amount of $123.45"}},
      {"same amount posted", "posted", "M-3", 54321, "M-4", 54321, false,
       {"Duplicate invoice amount at Reference# {ref}, FP 1, in the Amount of $543.21"}},
      {"same number and amount", "batch", "B-1", 700, "B-1", 700, false,
       {"Duplicate invoice number in Batch# 1 at Reference# {ref}", "Duplicate invoice amount in Batch# 1 at Reference# {ref} in the Amount of $7.00"}},
      {"another vendor's number", "batch", "V-1", 100, "V-1", 200, true, {}},
      {"nothing else", "none", "", 0, "Z-1", 300, false, {}},
  };
  uint32_t vendor = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++vendor;
    ASSERT_TRUE(saveVendor(vendor, [](APVendorRecord&) {}));
    ASSERT_TRUE(saveVendor(vendor + 100, [](APVendorRecord&) {}));
    const uint32_t otherVendor = c.otherVendor ? vendor + 100 : vendor;
    uint32_t ref = 0;
    if (std::string(c.where) == "posted") {
      trade(50, otherVendor, c.otherNumber, {c.otherCents});
      ASSERT_TRUE(postBatch().posted);
      ref = postedNo(c.otherNumber).InvoiceID;
    } else if (std::string(c.where) != "none") {
      ref = trade(std::string(c.where) == "batch" ? 1 : 2, otherVendor, c.otherNumber, {c.otherCents});
    }
    const uint32_t subject = trade(1, vendor, c.number, {c.cents});
    std::vector<std::string> expected;
    for (std::string e : c.expected) {
      for (size_t at; (at = e.find("{ref}")) != std::string::npos;) e.replace(at, 5, std::to_string(ref));
      expected.push_back(e);
    }
    EXPECT_EQ(pr::duplicateMessages({vendor, subject, c.number, c.cents}, true, true), expected);
    // the listing carries the same messages on the invoice
    for (const auto& v : pr::buildProofListing(format(true, true, false), {1}, context()).vendors)
      for (const auto& i : v.invoices)
        if (i.inv.InvoiceID == subject) {
          EXPECT_EQ(i.duplicates, expected);
        }
    // a format checking numbers only, or amounts only, lists that one message
    if (expected.size() == 2)
      for (const bool numbers : {true, false}) {
        const std::vector<std::string> one{expected[numbers ? 0 : 1]};
        for (const auto& v : pr::buildProofListing(format(numbers, !numbers, false), {1}, context()).vendors)
          for (const auto& i : v.invoices)
            if (i.inv.InvoiceID == subject) {
              EXPECT_EQ(i.duplicates, one) << (numbers ? "numbers only" : "amounts only");
            }
      }
  }
}

// A subcontract invoice's header line is checked with the job's invoices so far, its cost line with
// its own amount; a format not checking for overpayments prints neither text.
TEST_F(ProofCompany, SubcontractOverpaymentAddsTheJobsInvoicesUp) {
  struct Case {
    long long amount;
    const char *header, *line;
  } table[] = {{60000, "", ""},
               {60000, "Subcontract overpaid by $200.00", ""},
               {150000, "Subcontract overpaid by $1,700.00", "Subcontract overpaid by $500.00"}};
  for (const Case& c : table) sub(1, 3, "S-" + std::to_string(&c - table + 1), c.amount);
  for (const bool checked : {true, false}) {
    SCOPED_TRACE(checked ? "checked" : "not checked");
    const pr::ProofListing l = pr::buildProofListing(format(false, false, checked), {1}, context());
    ASSERT_EQ(l.vendors.size(), 1u);
    ASSERT_EQ(l.vendors[0].invoices.size(), std::size(table));
    for (size_t i = 0; i < std::size(table); ++i) {
      const auto& lines = l.vendors[0].invoices[i].lines;
      const pr::ProofLine& header = lines.at(0);
      EXPECT_EQ(header.kind, pr::ProofLine::SubcontractHeader);
      EXPECT_EQ(header.overpaid, checked ? table[i].header : "") << i;
      const auto cost = std::find_if(lines.begin(), lines.end(), [](const pr::ProofLine& p) { return p.kind == pr::ProofLine::Cost; });
      ASSERT_NE(cost, lines.end()) << i;
      EXPECT_EQ(cost->overpaid, checked ? table[i].line : "") << i;
    }
  }
  // exactly the budget is no overpayment
  EXPECT_FALSE(pr::subcontractOverpayment("J1", "200S", 100000).has_value());
  EXPECT_EQ(pr::subcontractOverpayment("J1", "200S", 100001), 1);
  EXPECT_FALSE(pr::subcontractOverpayment("J1", "100M", 500000).has_value());   // not a subcontract line
  // another job's line of the same code, past its budget, is that job's alone
  JCCostRecord other;
  other.RecordID = "J2-200S";
  other.JobID = "J2";
  other.EntryMask = "200S";
  other.CostCode = "200S";
  other.CurrentBudget = centsAmount(10'000);
  other.CostToDate = centsAmount(90'000);
  put("JCCost", other);
  EXPECT_FALSE(pr::subcontractOverpayment("J1", "200S", 100000).has_value());
  EXPECT_EQ(pr::subcontractOverpayment("J2", "200S", 1), 80001);
}

// ---- the tax reports ---------------------------------------------------------------------------------

class TaxCompany : public ProofCompany {
 protected:
  // A paid invoice of the vendor: its line's tax (and PST), the invoice's GST and PST province.
  uint32_t paidInvoice(uint32_t vendor, long long amount, long long tax, long long pst = 0, long long gst = 0,
                       const char* province = "", bool pay = true, uint32_t remitTo = 0) {
    APDetBRecord l = line(amount);
    l.TaxAmount = centsAmount(tax);
    l.PSTAmount = centsAmount(pst);
    l.TotalAmount = centsAmount(amount + tax + pst);
    useBatch(kBatch);
    twkap::invoices::TradeEntry e = entryOf(vendor, {l});
    e.inv.VATaxAmount = centsAmount(gst);
    e.inv.PSTAmount = centsAmount(pst);
    e.inv.PSTProvince = province;
    e.inv.RemitTo = remitTo;
    twkap::invoices::totalsFromLines(e);
    store(e);
    const std::string number = e.inv.InvoiceNo.str();
    EXPECT_TRUE(postBatch().posted);
    const uint32_t id = postedNo(number).InvoiceID;
    if (pay) {
      const auto s = select(id);
      EXPECT_TRUE(s.done) << s.problem;
      const auto run = checkRun();
      EXPECT_TRUE(run.posted) << run.problem;
    }
    return id;
  }
  void SetUp() override {
    ProofCompany::SetUp();
    for (const auto& [id, state] : std::array<std::pair<uint32_t, const char*>, 3>{{{21, "OR"}, {22, "WA"}, {23, "BC"}}})
      ASSERT_TRUE(saveVendor(id, [s = state](APVendorRecord& v) { v.State = s; }));
  }
  static APLimitsRecord taxFormat() {
    APLimitsRecord f;
    pr::primeFormat(f, pr::kTaxFamily);
    return f;
  }
};

TEST_F(TaxCompany, SalesTaxByStateEqualsThePaidInvoicesTaxIncludingPstOnly) {
  paidInvoice(21, 10000, 800);
  paidInvoice(22, 20000, 1000);
  paidInvoice(23, 30000, 0, 2100, 0, "BC");   // PST only
  paidInvoice(21, 5000, 400, 0, 0, "", false);   // not paid: not listed
  // the Oregon vendor's invoices paid to a remit-to address in Washington: one without a province,
  // one with its PST province
  ARShipToRecord remit;
  remit.VendorID = 21;
  remit.RecordID = 77;
  remit.Name = "Acme lockbox";
  remit.State = "WA";
  put("ARShipTo", remit);
  paidInvoice(21, 4000, 300, 0, 0, "", true, 77);
  paidInvoice(21, 2000, 200, 0, 0, "BC", true, 77);
  // the paid invoices' tax by the invoice's state (its PST province, else its remit-to address's
  // state, else its vendor's state)
  auto expected = [](bool canada) {
    std::map<std::string, std::pair<Cents, Cents>> byState;
    std::map<uint32_t, std::string> states{{21, "OR"}, {22, "WA"}, {23, "BC"}};
    std::map<uint32_t, std::string> remitStates;
    for (const auto& r : all<ARShipToRecord>("ARShipTo")) remitStates[r.RecordID] = clip(r.State.str());
    for (const auto& i : all<APInvRecord>("APInv")) {
      if (clip(i.PayStatusFlag.str()) != "P") continue;
      const Cents tax = cents(i.Tax.value()), pst = cents(i.PSTAmount.value());
      if (tax == 0 && !(canada && pst != 0)) continue;
      std::string state = canada && !clip(i.PSTProvince.str()).empty() ? clip(i.PSTProvince.str())
                          : i.RemitTo                                   ? remitStates.at(i.RemitTo)
                                                                        : states[i.VendorID];
      byState[state].first += tax;
      byState[state].second += pst;
    }
    return byState;
  };
  for (bool canada : {false, true}) {
    SCOPED_TRACE(canada ? "Canada" : "United States");
    const pr::SalesTaxReport r = pr::buildSalesTax(taxFormat(), canada);
    std::map<std::string, std::pair<Cents, Cents>> got;
    for (const auto& g : r.groups) got[g.code] = {g.tax, g.pst};
    EXPECT_EQ(got, expected(canada));
    EXPECT_EQ(r.groups.size(), canada ? 3u : 2u);
    EXPECT_EQ(r.groups.front().heading, canada ? "Payments Made to Vendors in British Columbia" : "Payments Made to Vendors in Oregon");
    EXPECT_EQ(r.grandTotals(), true);
  }
  // one state asked for
  APLimitsRecord f = taxFormat();
  f.LabelFormat = "WA";
  const pr::SalesTaxReport wa = pr::buildSalesTax(f, false);
  ASSERT_EQ(wa.groups.size(), 1u);
  EXPECT_EQ(wa.groups[0].totalText, "Totals for Washington");
  EXPECT_EQ(wa.tax, 1500) << "the vendor's in Washington, and the two paid to its remit-to address there";
  EXPECT_FALSE(wa.grandTotals());
}

// The detail format lists each line of a paid trade invoice: its description, then its quantity,
// unit and the unit price from the whole quantity, each without trailing zeros (a line without a
// quantity by its description alone), with the line's total and tax.
TEST_F(TaxCompany, TheDetailFormatListsEachLineWithItsQuantityAndPrice) {
  struct Case {
    const char *description, *quantity, *unit;
    long long amount, tax;
    const char* text;
  } cases[] = {{"Sand", "2.5", "EA", 3125, 250, "Detail: Sand 2.5 EA @ 12.5"},
               {"Gravel", "3", "TON", 3000, 240, "Detail: Gravel 3 TON @ 10"},
               {"Delivery", "0", "", 1500, 0, "Detail: Delivery"},
               // a text longer than 100 characters is cut at 100
               {"Crushed rock for the north lot drainage bed, delivered in three loads and spread by the crew", "2", "EA", 1000, 80, "Detail: Crushed rock for the north lot drainage bed, delivered in three loads and spread by the crew"}};
  paidInvoice(22, 5000, 400, 0, 0, "", false);   // another invoice's line, not paid: none of the lines listed
  std::vector<APDetBRecord> lines;
  for (const Case& c : cases) {
    APDetBRecord l = line(c.amount);
    l.Description = c.description;
    l.Quantity = quantityOf(c.quantity);
    l.UnitName = c.unit;
    l.TaxAmount = centsAmount(c.tax);
    l.TotalAmount = centsAmount(c.amount + c.tax);
    lines.push_back(l);
  }
  useBatch(kBatch);
  twkap::invoices::TradeEntry e = entryOf(21, lines);
  twkap::invoices::totalsFromLines(e);
  store(e);
  const std::string number = e.inv.InvoiceNo.str();
  ASSERT_TRUE(postBatch().posted);
  ASSERT_TRUE(select(postedNo(number).InvoiceID).done);
  ASSERT_TRUE(checkRun().posted);
  APLimitsRecord f = taxFormat();
  f.ReportFormat = "D";
  for (const bool detail : {true, false}) {
    SCOPED_TRACE(detail ? "detail" : "summary");
    f.ReportFormat = detail ? "D" : "S";
    const pr::SalesTaxReport r = pr::buildSalesTax(f, false);
    ASSERT_EQ(r.groups.size(), 1u);
    ASSERT_EQ(r.groups[0].invoices.size(), 1u);
    const auto& items = r.groups[0].invoices[0].items;
    ASSERT_EQ(items.size(), detail ? std::size(cases) : 0u);
    for (size_t k = 0; k < items.size(); ++k) {
      EXPECT_EQ(items[k].text, cases[k].text);
      EXPECT_EQ(items[k].amount, cases[k].amount + cases[k].tax);
      EXPECT_EQ(items[k].tax, cases[k].tax);
    }
  }
}

// A listed invoice shows the date it was paid, not the date it was billed, and its number cut to 20
// characters.
TEST_F(TaxCompany, AnInvoiceIsListedByItsPaidDateAndItsNumberCutAt20) {
  useBatch(kBatch);
  APDetBRecord l = line(10000);
  l.TaxAmount = centsAmount(800);
  l.TotalAmount = centsAmount(10800);
  twkap::invoices::TradeEntry e = entryOf(21, {l});
  e.inv.InvoiceNo = "ABCDEFGHIJKLMNOPQRSTUVWXY";   // 25 characters
  e.inv.InvoiceDate = kToday - 10;
  twkap::invoices::totalsFromLines(e);
  store(e);
  ASSERT_TRUE(postBatch().posted);
  const APInvRecord posted = postedNo("ABCDEFGHIJKLMNOPQRSTUVWXY");
  ASSERT_TRUE(select(posted.InvoiceID).done);
  ASSERT_TRUE(checkRun().posted);
  const APInvRecord paid = postedNo("ABCDEFGHIJKLMNOPQRSTUVWXY");
  ASSERT_NE(paid.PaidDate, 0);
  ASSERT_NE(paid.PaidDate, paid.InvoiceDate);
  const pr::SalesTaxReport r = pr::buildSalesTax(taxFormat(), false);
  ASSERT_EQ(r.groups.size(), 1u);
  ASSERT_EQ(r.groups[0].invoices.size(), 1u);
  EXPECT_EQ(r.groups[0].invoices[0].invoiceNo, "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(r.groups[0].invoices[0].paidDate, paid.PaidDate);
}

// Within a state the invoices follow the format's order: by paid date (those of one day as they
// were entered), or by vendor name, then paid date; a format of neither order lists them as filed.
TEST_F(TaxCompany, InvoicesOfAStateByPaidDateOrByVendorName) {
  ASSERT_TRUE(saveVendor(24, [](APVendorRecord& v) {
    v.VendorName = "Alder Supply";
    v.State = "OR";
  }));
  const uint32_t first = paidInvoice(21, 10000, 800);
  const uint32_t second = paidInvoice(24, 20000, 1000);
  const uint32_t third = paidInvoice(24, 30000, 1200);
  const uint32_t fourth = paidInvoice(21, 40000, 1400);
  struct Case {
    const char* order;
    std::vector<uint32_t> ids;
  } cases[] = {{"d", {first, second, third, fourth}},
               {"v", {second, third, first, fourth}},
               {"", {first, second, third, fourth}}};   // no order chosen: as the invoices were filed
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    APLimitsRecord f = taxFormat();
    f.PrintOrder = c.order;
    const pr::SalesTaxReport r = pr::buildSalesTax(f, false);
    ASSERT_EQ(r.groups.size(), 1u);
    std::vector<uint32_t> listed;
    for (const auto& i : r.groups[0].invoices) listed.push_back(i.invoiceId);
    EXPECT_EQ(listed, c.ids);
  }
}

// Which paid invoices a format's choices take: its vendors and paid dates (both ends of each range
// included), its invoice type and its job or non-job invoices.
TEST_F(TaxCompany, WhichPaidInvoicesAFormatsChoicesTake) {
  const uint32_t first = paidInvoice(21, 10000, 800);
  paidInvoice(22, 20000, 1000);
  int32_t paid = 0;
  for (const auto& i : all<APInvRecord>("APInv"))
    if (i.InvoiceID == first) paid = i.PaidDate;
  ASSERT_NE(paid, 0);
  struct Case {
    const char* what;
    std::function<void(APLimitsRecord&)> set;
    Cents tax;
  };
  const Case cases[] = {
      {"every paid invoice", [](APLimitsRecord&) {}, 1800},
      {"a vendor range takes both ends", [](APLimitsRecord& f) { f.SelectedVendors = 1, f.VendorFrom = 21, f.VendorTo = 22; }, 1800},
      {"a vendor range above the first", [](APLimitsRecord& f) { f.SelectedVendors = 1, f.VendorFrom = 22, f.VendorTo = 30; }, 1000},
      {"a picked vendor", [](APLimitsRecord& f) {
         f.SelectedVendors = 2;
         pr::PickedLists lists;
         lists.vendors = {22};
         std::string error;
         EXPECT_TRUE(pr::saveFormat(f, &lists, error)) << error;
       }, 1000},
      {"paid dates of the paid day", [&](APLimitsRecord& f) { f.SelectedDates = 1, f.DateFrom = f.DateTo = paid; }, 1800},
      {"paid dates after", [&](APLimitsRecord& f) { f.SelectedDates = 1, f.DateFrom = paid + 1, f.DateTo = paid + 9; }, 0},
      {"paid dates before", [&](APLimitsRecord& f) { f.SelectedDates = 1, f.DateFrom = paid - 9, f.DateTo = paid - 1; }, 0},
      {"trade invoices", [](APLimitsRecord& f) { f.InvoiceType = "T"; }, 1800},
      {"subcontract invoices", [](APLimitsRecord& f) { f.InvoiceType = "S"; }, 0},
      {"non-job invoices", [](APLimitsRecord& f) { f.NonJob = 2; }, 1800},
      {"job invoices", [](APLimitsRecord& f) { f.NonJob = 1; }, 0},
  };
  for (const Case& c : cases) {
    APLimitsRecord f = taxFormat();
    c.set(f);
    EXPECT_EQ(pr::buildSalesTax(f, false).tax, c.tax) << c.what;
  }
}

// A format saved while job cost was on, for job subcontract invoices of one job: without job cost
// its form shows none of those choices, and the report lists every paid invoice with tax.
TEST_F(TaxCompany, WithoutJobCostAFormatsHiddenJobChoicesLimitNothing) {
  paidInvoice(21, 10000, 800);
  paidInvoice(22, 20000, 1000);
  APLimitsRecord f = taxFormat();
  f.NonJob = 1;
  f.InvoiceType = "S";
  f.SelectedJobs = 1;
  f.JobFrom = f.JobTo = "J9";
  struct Case {
    bool generic;
    Cents tax;
  } cases[] = {{false, 0}, {true, 1800}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.generic ? "without job cost" : "with job cost");
    const pr::SalesTaxReport r = pr::buildSalesTax(pr::salesTaxChoices(f, c.generic), false);
    EXPECT_EQ(r.tax, c.tax);
  }
  const APLimitsRecord kept = pr::salesTaxChoices(f, true);
  EXPECT_EQ(clip(kept.JobFrom.str()), "J9") << "the stored format is not changed, only how it is applied";
  EXPECT_EQ(f.SelectedJobs, 1);
}

// A Canadian company (set so in its settings): the tax column is the GST its invoice entry keeps
// in the invoice's GST entry, an invoice with GST only is listed, and with jobs chosen each invoice
// gives the GST of the chosen jobs' share of its line amounts.
TEST_F(TaxCompany, TheCanadianColumnIsTheGstTheInvoiceEntryKeeps) {
  twk_test::setCompanyModes(true);
  ASSERT_TRUE(twkap::canadianTaxes());
  twk_test::subcontractCostLine("J2", "100M");
  APDetBRecord first = line(6000, "J1"), second = line(4000, "J2");
  first.CostCode = second.CostCode = "100M";
  useBatch(kBatch);
  twkap::invoices::TradeEntry e = entryOf(23, {first, second});
  e.inv.VATaxAmount = centsAmount(501);
  e.inv.PSTProvince = "BC";
  twkap::invoices::totalsFromLines(e);
  store(e);
  const std::string number = e.inv.InvoiceNo.str();
  const auto posted = postBatch();
  ASSERT_TRUE(posted.posted) << posted.problem;
  const uint32_t id = postedNo(number).InvoiceID;
  ASSERT_TRUE(select(id).done);
  ASSERT_TRUE(checkRun().posted);
  paidInvoice(21, 10000, 800);   // an invoice whose GST was typed as its tax
  {  // 0.99 GST on two lines of 1.00: each job's half is 0.495, 0.50 to the cent
    APDetBRecord a = line(100, "J1"), b = line(100, "J2");
    a.CostCode = b.CostCode = "100M";
    useBatch(kBatch);
    twkap::invoices::TradeEntry cents = entryOf(22, {a, b});
    cents.inv.VATaxAmount = centsAmount(99);
    cents.inv.PSTProvince = "AB";
    twkap::invoices::totalsFromLines(cents);
    store(cents);
    const std::string small = cents.inv.InvoiceNo.str();
    ASSERT_TRUE(postBatch().posted);
    ASSERT_TRUE(select(postedNo(small).InvoiceID).done);
    ASSERT_TRUE(checkRun().posted);
  }

  struct Case {
    int jobs;              // 0 all, 1 the range J1 to J1, 1 with J2
    const char* job;
    long long bc, oregon, alberta;  // the GST listed
  } cases[] = {{0, "", 501, 800, 99}, {1, "J1", 301, 0, 50}, {1, "J2", 200, 0, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("jobs ") + c.job);
    APLimitsRecord f = taxFormat();
    f.SelectedJobs = uint8_t(c.jobs);
    f.JobFrom = c.job;
    f.JobTo = c.job;
    std::map<std::string, long long> got;
    for (const auto& g : pr::buildSalesTax(f, twkap::canadianTaxes()).groups) got[g.code] = g.tax;
    EXPECT_EQ(got["BC"], c.bc);
    EXPECT_EQ(got["OR"], c.oregon);
    EXPECT_EQ(got["AB"], c.alberta);
  }
}

TEST_F(TaxCompany, GstAndPstNetDueByProvince) {
  paidInvoice(23, 30000, 0, 2100, 1500, "BC", false);   // paid or not, the payables side counts it
  paidInvoice(21, 10000, 800);                          // no GST or PST: not on the report
  paidInvoice(23, 20000, 0, 700, 0, "BC", false);       // PST alone: on the report
  ARTCodeRecord on;
  on.RecordID = 1;
  on.TaxCode = "HSTON";
  on.Province = "ON";
  on.Reporting = 1;
  put("ARTCode", on);
  ARTCodeRecord off = on;
  off.RecordID = 2;
  off.TaxCode = "EXEMPT";
  off.Reporting = 0;
  put("ARTCode", off);
  auto arInvoice = [](uint32_t id, const char* code, long long gst, long long pst) {
    ARInvRecord a;
    a.RecordID = id;
    a.CustomerID = 7;
    a.InvoiceNo = "AR-" + std::to_string(id);
    a.InvoiceDate = kToday;
    a.GSTAmount = centsAmount(gst);
    a.PSTAmount = centsAmount(pst);
    a.Total = centsAmount(10000 + gst + pst);
    a.TaxCode = code;
    put("ARInv", a);
  };
  ARCustRecord customer;
  customer.CustomerID = 7;
  customer.CustomerName = "Lakeside Homes";
  put("ARCust", customer);
  arInvoice(1, "HSTON", 500, 800);
  arInvoice(2, "HSTON", 250, 400);
  arInvoice(3, "EXEMPT", 999, 999);   // a tax code not reported
  arInvoice(4, "", 999, 999);         // no tax code
  APLimitsRecord f;
  pr::primeFormat(f, pr::kGstFamily);
  const pr::GstReport r = pr::buildGstPst(f);
  ASSERT_TRUE(r.readError.empty());
  ASSERT_EQ(r.provinces.size(), 2u);
  EXPECT_EQ(r.provinces[0].name, "British Columbia");   // payables first, in the order met
  EXPECT_EQ(r.provinces[0].netGst, -1500);
  EXPECT_EQ(r.provinces[0].netPst, -2100 - 700);
  EXPECT_EQ(r.provinces[0].ap.size(), 2u);
  EXPECT_TRUE(r.provinces[0].ar.empty());
  EXPECT_EQ(r.provinces[1].name, "Ontario");
  EXPECT_EQ(r.provinces[1].arGst, 750);
  EXPECT_EQ(r.provinces[1].arPst, 1200);
  // each row names its vendor or customer and its number
  EXPECT_EQ(r.provinces[0].ap[0].party, "Vendor 23 (23)");
  ASSERT_FALSE(r.provinces[1].ar.empty());
  EXPECT_EQ(r.provinces[1].ar[0].party, "Lakeside Homes (7)");
  EXPECT_EQ(r.totalGst, 750 - 1500);
  EXPECT_EQ(r.totalPst, 1200 - 2100 - 700);
  // the posted invoices' GST and PST, as the report's payables side
  Cents gst = 0, pst = 0;
  for (const auto& i : all<APInvRecord>("APInv")) {
    gst += cents(i.VATaxAmount.value());
    pst += cents(i.PSTAmount.value());
  }
  EXPECT_EQ(r.provinces[0].apGst, gst);
  EXPECT_EQ(r.provinces[0].apPst, pst);
  // the format's dates take in an invoice dated on either end of them
  int32_t dated = 0;
  for (const auto& i : all<APInvRecord>("APInv"))
    if (!i.VATaxAmount.isZero()) dated = i.InvoiceDate;
  ASSERT_NE(dated, 0);
  // (the receivables side likewise, its invoices dated today)
  struct Range {
    const char* what;
    int32_t from, to;   // days from the invoice's date
    bool counted;
  };
  const Range ranges[] = {{"dated on the From date", 0, 5, true},
                          {"dated on the To date", -5, 0, true},
                          {"dated before the From date", 1, 5, false},
                          {"dated after the To date", -5, -1, false}};
  for (const Range& c : ranges) {
    SCOPED_TRACE(c.what);
    f.SelectedDates = 1;
    f.DateFrom = dated + c.from;
    f.DateTo = dated + c.to;
    Cents apGst = 0;
    for (const auto& p : pr::buildGstPst(f).provinces) apGst += p.apGst;
    EXPECT_EQ(apGst, c.counted ? gst : 0);
    f.DateFrom = kToday + c.from;
    f.DateTo = kToday + c.to;
    Cents arGst = 0, arPst = 0;
    for (const auto& p : pr::buildGstPst(f).provinces) arGst += p.arGst, arPst += p.arPst;
    const std::pair<Cents, Cents> ar = c.counted ? std::pair<Cents, Cents>(750, 1200) : std::pair<Cents, Cents>(0, 0);
    EXPECT_EQ(std::pair(arGst, arPst), ar) << "receivables";
  }
  // a vendor range and a customer range take both their ends
  f.SelectedDates = 0;
  f.SelectedVendors = 1;
  f.VendorFrom = 21;
  f.VendorTo = 23;
  f.SelectedRef = 1;
  f.RefFrom = 1;
  f.RefTo = 7;
  Cents apGst = 0, arGst = 0;
  for (const auto& p : pr::buildGstPst(f).provinces) apGst += p.apGst, arGst += p.arGst;
  EXPECT_EQ(apGst, gst);
  EXPECT_EQ(arGst, 750);
  // the vendor range alone: vendor 23 on either end of it, or outside it; then the vendors picked
  f.SelectedRef = 0;
  struct Vendors {
    uint32_t from, to;
    Cents apGst;
  };
  for (const Vendors& c : {Vendors{23, 23, gst}, Vendors{21, 23, gst}, Vendors{21, 22, 0}, Vendors{24, 30, 0}}) {
    SCOPED_TRACE("vendors " + std::to_string(c.from) + " to " + std::to_string(c.to));
    f.VendorFrom = c.from;
    f.VendorTo = c.to;
    Cents got = 0;
    for (const auto& p : pr::buildGstPst(f).provinces) got += p.apGst;
    EXPECT_EQ(got, c.apGst);
  }
  f.SelectedVendors = 2;
  for (const std::vector<uint32_t>& picked : {std::vector<uint32_t>{23}, std::vector<uint32_t>{21}}) {
    pr::PickedLists lists;
    lists.vendors = picked;
    std::string error;
    ASSERT_TRUE(pr::saveFormat(f, &lists, error)) << error;
    Cents got = 0;
    for (const auto& p : pr::buildGstPst(f).provinces) got += p.apGst;
    EXPECT_EQ(got, picked.front() == 23 ? gst : 0) << "vendor " << picked.front() << " picked";
  }
  // the customer range alone: customer 7 on either end of it, or outside it
  f.SelectedVendors = 0;
  f.SelectedRef = 1;
  struct Customers {
    uint32_t from, to;
    Cents arGst;
  };
  for (const Customers& c : {Customers{7, 7, 750}, Customers{7, 9, 750}, Customers{1, 6, 0}, Customers{8, 9, 0}}) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
    f.RefFrom = rt::Decimal(c.from);
    f.RefTo = rt::Decimal(c.to);
    Cents got = 0;
    for (const auto& p : pr::buildGstPst(f).provinces) got += p.arGst;
    EXPECT_EQ(got, c.arGst);
  }
  // the customers picked in a list: only theirs
  f.SelectedRef = 2;
  for (const std::vector<uint32_t>& picked : {std::vector<uint32_t>{7}, std::vector<uint32_t>{8}}) {
    pr::PickedLists lists;
    lists.customers = picked;
    std::string error;
    ASSERT_TRUE(pr::saveFormat(f, &lists, error)) << error;
    Cents got = 0;
    for (const auto& p : pr::buildGstPst(f).provinces) got += p.arGst;
    EXPECT_EQ(got, picked.front() == 7 ? 750 : 0) << "customer " << picked.front() << " picked";
  }
}

TEST_F(ProofCompany, FormatsKeepTheirListsUntilSavedAndTheLockInTheWriter) {
  APLimitsRecord f = format();
  pr::PickedLists lists;
  lists.vendors = {1, 2};
  lists.customers = {7, 8};
  lists.jobTests = {"1=ABC"};
  std::string error;
  ASSERT_TRUE(pr::saveFormat(f, &lists, error)) << error;
  EXPECT_EQ(pr::readPickedLists(f.LimitID), lists);
  // Load Defaults changes the buffer only: the lists stay until the format is saved again
  pr::loadDefaults(f, pr::kProofFamily);
  EXPECT_EQ(pr::readPickedLists(f.LimitID), lists);
  ASSERT_TRUE(pr::saveFormat(f, nullptr, error)) << error;
  EXPECT_EQ(pr::readPickedLists(f.LimitID), lists);
  // a picked job is kept in capitals
  pr::PickedLists lower;
  lower.jobs = {"j1"};
  ASSERT_TRUE(pr::saveFormat(f, &lower, error)) << error;
  EXPECT_EQ(pr::readPickedLists(f.LimitID).jobs, std::vector<std::string>{"J1"});
  const pr::PickedLists none;
  ASSERT_TRUE(pr::saveFormat(f, &none, error)) << error;
  EXPECT_EQ(pr::readPickedLists(f.LimitID), none);
  // locked by BOB: ANN's write is refused in the writer, whatever window asked
  f.UserID = "BOB";
  f.Locked = 1;
  ASSERT_TRUE(pr::saveFormat(f, nullptr, error)) << error;
  f.ReportTitle = "Changed by Ann";
  EXPECT_FALSE(pr::saveFormat(f, nullptr, error));
  EXPECT_EQ(error, "This report is locked and can only be modified or deleted by user BOB.");
  // the listing's placeholder is dropped only when it is one: never a report's format of number 1
  const auto formats = all<APLimitsRecord>("APLimits");
  ASSERT_TRUE(std::any_of(formats.begin(), formats.end(), [](const APLimitsRecord& r) { return r.LimitID == 1; }));
  pr::dropPlaceholderFormat();
  EXPECT_EQ(all<APLimitsRecord>("APLimits").size(), formats.size());
}

// The footer describes the proof listing's own choices in their own words: a format's options are
// never read as the pay statuses of another report family.
TEST_F(ProofCompany, TheFooterNamesTheFormatsOwnChoices) {
  struct Case {
    const char* what;
    std::function<void(APLimitsRecord&)> set;
    std::vector<std::string> expected;
    bool generic = false;   // the company without job cost
  };
  auto everything = [](APLimitsRecord& f) {
    f.SelectedVendors = 1;
    f.VendorFrom = 2;
    f.VendorTo = 5;
    f.SelectedJobs = 1;
    f.JobFrom = "J1";
    f.JobTo = "J3";
    f.NonJob = 0;
    f.SelectedRef = 1;
    f.RefFrom = 37;
    f.RefTo = 41;
    f.InvoiceType = "S";
    f.PrintOrder = "V";
    f.PayStatusUnposted = 1;
  };
  const std::vector<Case> cases = {
      {"defaults", [](APLimitsRecord&) {},
       {"Report Title: Proof", "All Vendors", "All Jobs", "Non-Job Invoices Printed", "Trade and Subcontract Invoices",
        "In Entry Order"}},
      {"without job cost: no jobs, no invoice types", everything,
       {"Report Title: Proof", "Vendors from 2 to 5", "References from 37 to 41", "In Vendor Order", "Simplified Detail Descriptions"},
       true},
      {"ranges, subcontracts, vendor order, simplified", everything,
       {"Report Title: Proof", "Vendors from 2 to 5", "Jobs from J1 to J3", "Job Invoices Only", "References from 37 to 41",
        "Subcontract Invoices Only", "In Vendor Order", "Simplified Detail Descriptions"}},
      {"without job cost, no references", [](APLimitsRecord&) {}, {"Report Title: Proof", "All Vendors", "In Entry Order"}, true},
      {"fifteen picked jobs, cut at a blank past 89 characters", [](APLimitsRecord& f) {
         f.SelectedJobs = 2;
         pr::PickedLists lists;
         for (int j = 1; j <= 15; ++j) lists.jobs.push_back((j < 10 ? "JOB-0" : "JOB-") + std::to_string(j));
         std::string error;
         EXPECT_TRUE(pr::saveFormat(f, &lists, error)) << error;
       },
       {"Report Title: Proof", "All Vendors",
        "Jobs: JOB-01 JOB-02 JOB-03 JOB-04 JOB-05 JOB-06 JOB-07 JOB-08 JOB-09 JOB-10 JOB-11 JOB-12...",
        "Non-Job Invoices Printed", "Trade and Subcontract Invoices", "In Entry Order"}},
      {"picked jobs whose line is 99 characters, printed whole", [](APLimitsRecord& f) {
         f.SelectedJobs = 2;
         pr::PickedLists lists;
         for (int j = 1; j <= 12; ++j) lists.jobs.push_back((j < 10 ? "JOB-0" : "JOB-") + std::to_string(j));
         lists.jobs.push_back("JOB-LAST1");
         std::string error;
         EXPECT_TRUE(pr::saveFormat(f, &lists, error)) << error;
       },
       {"Report Title: Proof", "All Vendors",
        "Jobs: JOB-01 JOB-02 JOB-03 JOB-04 JOB-05 JOB-06 JOB-07 JOB-08 JOB-09 JOB-10 JOB-11 JOB-12 JOB-LAST1",
        "Non-Job Invoices Printed", "Trade and Subcontract Invoices", "In Entry Order"}},
      {"picked jobs", [](APLimitsRecord& f) {
         f.SelectedJobs = 2;
         pr::PickedLists lists;
         lists.jobs = {"J1", "J2"};
         std::string error;
         EXPECT_TRUE(pr::saveFormat(f, &lists, error)) << error;
       },
       {"Report Title: Proof", "All Vendors", "Jobs: J1 J2", "Non-Job Invoices Printed", "Trade and Subcontract Invoices",
        "In Entry Order"}},
  };
  for (const Case& c : cases) {
    APLimitsRecord f = format();
    f.ReportTitle = "Proof";
    c.set(f);
    EXPECT_EQ(pr::proofFooterLines(f, c.generic), c.expected) << c.what;
  }
}

// The GST / PST report's footer: its title, its invoice dates when chosen, its customers and vendors
// (all, a range, one, or those picked).
TEST_F(ProofCompany, TheGstFooterNamesItsDatesCustomersAndVendors) {
  struct Case {
    const char* what;
    std::function<void(APLimitsRecord&)> set;
    std::vector<std::string> expected;
  };
  auto shown = [](int32_t d) { return rt::clip(rt::format(static_cast<long long>(d), "@d01b")); };
  auto picked = [](std::vector<uint32_t> customers, std::vector<uint32_t> vendors) {
    return [customers, vendors](APLimitsRecord& f) {
      f.SelectedRef = f.SelectedVendors = 2;
      pr::PickedLists lists;
      lists.customers = customers;
      lists.vendors = vendors;
      std::string error;
      EXPECT_TRUE(pr::saveFormat(f, &lists, error)) << error;
    };
  };
  const std::vector<Case> cases = {
      {"all", [](APLimitsRecord&) {}, {"Report Title: GST", "All Customers", "All Vendors"}},
      {"dates", [](APLimitsRecord& f) {
         f.SelectedDates = 1;
         f.DateFrom = rt::date(3, 1, 2026);
         f.DateTo = rt::date(3, 31, 2026);
       },
       {"Report Title: GST", "Invoice Dates: " + shown(rt::date(3, 1, 2026)) + " to " + shown(rt::date(3, 31, 2026)), "All Customers", "All Vendors"}},
      {"ranges", [](APLimitsRecord& f) {
         f.SelectedRef = f.SelectedVendors = 1;
         f.RefFrom = 7;
         f.RefTo = 9;
         f.VendorFrom = f.VendorTo = 23;
       },
       {"Report Title: GST", "Customers from 7 to 9", "Vendor: 23"}},
      {"picked", picked({7, 8}, {23}), {"Report Title: GST", "Customers: 7 8", "Vendor 23"}},
      {"fifteen picked vendors, cut at a blank past 89 characters",
       picked({7}, {100001, 100002, 100003, 100004, 100005, 100006, 100007, 100008, 100009, 100010, 100011, 100012, 100013,
                    100014, 100015}),
       {"Report Title: GST", "Customer 7",
        "Vendors: 100001 100002 100003 100004 100005 100006 100007 100008 100009 100010 100011 100012..."}},
  };
  for (const Case& c : cases) {
    APLimitsRecord f;
    pr::primeFormat(f, pr::kGstFamily);
    f.ReportTitle = "GST";
    c.set(f);
    EXPECT_EQ(pr::gstFooterLines(f), c.expected) << c.what;
  }
}

// Every total of the listing against figures worked out here from what was typed: a vendor's net due
// takes off its discounts, payments and retention; Total Paid is what checks paid, never the discount
// besides; the report's gross due counts backcharges in, the hash gross adds the amounts not
// approved and the hash net takes off retention and backcharges.
TEST_F(ProofCompany, EveryTotalAgainstTheTypedInvoices) {
  useBatch(1);
  // vendor 1: an open invoice of 1,000.00 offering 20.00 discount, 50.00 more disputed
  twkap::invoices::TradeEntry open = entryOf(1, {line(100000)});
  open.inv.InvoiceNo = "OPEN-1";
  open.inv.Discount = centsAmount(2000);
  open.inv.NotApproved = centsAmount(5000);
  store(open);
  // vendor 1: 300.00 paid by hand check at entry, less its 6.00 discount
  twkap::invoices::TradeEntry paid = entryOf(1, {line(30000)});
  paid.inv.InvoiceNo = "PAID-1";
  paid.inv.Discount = centsAmount(600);
  const uint32_t paidId = store(paid);
  prepaid(paidId, 29400, "5001", "1010");
  // vendor 2: a subcontract of 5,000.00 holding 500.00 retention and backcharging 250.00 to an account
  const uint32_t subId = sub(1, 2, "SUB-1", 500000);
  twkap::invoices::TradeEntry s;
  ASSERT_TRUE(twkap::invoices::loadTradeEntry(subId, s));
  s.inv.Retention = centsAmount(50000);
  s.inv.BackChargeAccountType = "G/L Account";
  s.inv.BackChargeAccount = "5000";
  s.inv.BackCharged = centsAmount(25000);
  ASSERT_TRUE(twkap::invoices::storeSubcontractEntry(answers, s, twkap::readCompanySettings(), std::nullopt)) << answers.text();

  const pr::ProofListing l = pr::buildProofListing(format(false, false, false), {1}, context());
  ASSERT_EQ(l.vendors.size(), 2u);
  const auto& v1 = l.vendors[0].vendorId == 1 ? l.vendors[0] : l.vendors[1];
  const auto& v2 = l.vendors[0].vendorId == 1 ? l.vendors[1] : l.vendors[0];
  // vendor 1: gross 1,300.00; discounts 20.00 + 6.00; paid 294.00; net 1,300 - 294 - 26 = 980.00
  EXPECT_EQ(v1.totals.gross, 130000);
  EXPECT_EQ(v1.totals.discount, 2600);
  EXPECT_EQ(v1.totals.paid, 29400);
  EXPECT_EQ(v1.totals.net, 98000);
  // vendor 2: gross 5,000.00, retention 500.00, nothing paid: net 4,500.00
  EXPECT_EQ(v2.totals.gross, 500000);
  EXPECT_EQ(v2.totals.retention, 50000);
  EXPECT_EQ(v2.totals.net, 450000);
  EXPECT_EQ(l.totals.net, 98000 + 450000);
  EXPECT_EQ(l.totals.discount, 2600);
  EXPECT_EQ(l.totals.paid, 29400);
  EXPECT_EQ(l.totals.backcharge, 25000);
  // the report's gross due holds the invoices' cost, backcharges included: 1,300 + 5,000 + 250
  EXPECT_EQ(l.totals.gross, 655000);
  // hash gross: that and the disputed 50.00; hash net: that less retention and backcharge
  EXPECT_EQ(l.hashGross, 655000 + 5000);
  EXPECT_EQ(l.hashNet, 655000 - 50000 - 25000);
  // hash totals: the subcontract's job on its header and its cost line; the trade lines' account
  // 5100 twice, the subcontract's code 200S twice and the backcharge's account 5000
  EXPECT_EQ(l.hashJob.toString(), "2");
  EXPECT_EQ(l.hashAccount.toString(), std::to_string(5100 * 2 + 200 * 2 + 5000));
  // the subcontract's lines: its header of the cost with the backcharge and the net without it, then
  // the backcharge line taking it off, named by its account, then its cost line
  ASSERT_EQ(v2.invoices.size(), 1u);
  EXPECT_EQ(v2.invoices[0].accountPrompt, "SP Account:");
  EXPECT_EQ(v2.invoices[0].accountPrompt == v1.invoices[0].accountPrompt, false) << v1.invoices[0].accountPrompt;
  const auto& subLines = v2.invoices[0].lines;
  ASSERT_EQ(subLines.size(), 3u);
  EXPECT_EQ(subLines[2].kind, pr::ProofLine::Cost);
  EXPECT_EQ(subLines[0].kind, pr::ProofLine::SubcontractHeader);
  EXPECT_EQ(subLines[0].gross, 525000);
  EXPECT_EQ(subLines[0].net, 500000);
  EXPECT_EQ(subLines[1].kind, pr::ProofLine::Backcharge);
  EXPECT_EQ(subLines[1].gross, -25000);
  EXPECT_EQ(subLines[1].detail, "5000");

  // batch 2: a subcontract backcharging a job's cost code, and one backcharging nothing
  costCode("J1");
  const uint32_t byJob = sub(2, 3, "SUB-J", 100000);
  sub(2, 3, "SUB-PLAIN", 40000);
  twkap::invoices::TradeEntry j;
  ASSERT_TRUE(twkap::invoices::loadTradeEntry(byJob, j));
  j.inv.BackChargeAccountType = "Job";
  j.inv.BackChargeAccount = std::string("J1") + std::string(8, ' ') + "100M";   // the job in its 10 places, then the code
  j.inv.BackCharged = centsAmount(12000);
  ASSERT_TRUE(twkap::invoices::storeSubcontractEntry(answers, j, twkap::readCompanySettings(), std::nullopt)) << answers.text();
  const pr::ProofListing two = pr::buildProofListing(format(false, false, false), {2}, context());
  ASSERT_EQ(two.vendors.size(), 1u);
  const pr::ProofInvoice* jobBack = invoiceNumbered(two, "SUB-J");
  const pr::ProofInvoice* plain = invoiceNumbered(two, "SUB-PLAIN");
  ASSERT_NE(jobBack, nullptr);
  ASSERT_NE(plain, nullptr);
  ASSERT_EQ(jobBack->lines.size(), 3u);
  EXPECT_EQ(jobBack->lines[0].gross, 112000);
  EXPECT_EQ(jobBack->lines[1].detail, "J1" + std::string(9, ' ') + "100M") << "the job in its 10 places, then the code";
  EXPECT_EQ(jobBack->lines[1].gross, -12000);
  ASSERT_EQ(plain->lines.size(), 2u) << "no backcharge line without a backcharge";
  EXPECT_EQ(plain->lines[1].kind, pr::ProofLine::Cost);
  // hash totals: each subcontract's job and cost code (J1, 200S) on its header and its cost line, and
  // the backcharge's job and code (J1, 100M)
  EXPECT_EQ(two.hashJob.toString(), "5");
  EXPECT_EQ(two.hashAccount.toString(), "900");
}

// A retention payment invoice lists a line for each invoice it releases retention of: the job and
// cost code, the released invoice's number and reference, and the amount released from it; its
// line headings are a retention's own.
TEST_F(ProofCompany, ARetentionInvoiceListsWhatItReleasesOfEachInvoice) {
  useBatch(5);
  const uint32_t contract = subcontract(2, 500000, 50000);
  useBatch(1);
  enterRetentionRelease(contract, 20000);
  const APInvRecord held = postedId(contract);
  const pr::ProofListing l = pr::buildProofListing(format(false, false, false), {1}, context());
  ASSERT_EQ(l.vendors.size(), 1u);
  ASSERT_EQ(l.vendors[0].invoices.size(), 1u);
  const pr::ProofInvoice& r = l.vendors[0].invoices[0];
  EXPECT_EQ(r.typeFlag, "Retention");
  // its lines are headed by job and cost code and the retention reconciled, with no quantity, gross
  // or net heading
  EXPECT_EQ(r.jobHeading, "Job/Cost Code");
  EXPECT_EQ(r.taxPrompt, "Retention Reconciled");
  EXPECT_EQ(r.quantityPrompt + r.grossPrompt + r.netPrompt, "");
  ASSERT_EQ(r.lines.size(), 1u);
  const pr::ProofLine& line = r.lines[0];
  EXPECT_EQ(line.kind, pr::ProofLine::RetentionRelease);
  EXPECT_EQ(line.accountDisplay, clip(held.JobID.str()) + "  " + clip(held.CostCode.str()));
  EXPECT_EQ(line.retentionDescription,
            "Ret for Inv #: " + clip(held.InvoiceNo.str()) + "   Rec #" + std::to_string(held.InvoiceID));
  EXPECT_EQ(line.net, 20000);
  EXPECT_EQ(line.gross, 0);
}

// A release spread oldest first over two invoices of the contract that takes all it releases from
// the older one leaves the newer a line of nothing, reserving none of its retention: the proof lists
// only the line of the invoice it releases retention of.
TEST_F(ProofCompany, ARetentionInvoiceListsNoLineOfAnInvoiceItReleasesNothingOf) {
  useBatch(5);
  const uint32_t older = subcontract(2, 500000, 50000, 0, kToday - 30);
  const uint32_t newer = subcontract(2, 300000, 30000, 0, kToday - 10);
  useBatch(1);
  Release release;
  release.cents = 20000;
  release.method = 2;   // oldest first
  const APInvRecord held = postedId(older);
  enterRelease({held.JobID.str(), held.CostCode.str(), held.ChangeOrderID, held.VendorID}, release);
  // the release's two lines as stored: all of it from the older invoice, nothing from the newer
  std::map<uint32_t, long long> released;
  for (const auto& d : all<APDetBRecord>("APDetB")) released[d.RecInvID] += cents(d.AmtRec.value());
  ASSERT_EQ(released, (std::map<uint32_t, long long>{{older, 20000}, {newer, 0}}));
  EXPECT_EQ(cents(postedId(older).RetentionToBePosted.value()), 20000);
  ASSERT_EQ(cents(postedId(newer).RetentionToBePosted.value()), 0);

  const pr::ProofListing l = pr::buildProofListing(format(false, false, false), {1}, context());
  ASSERT_EQ(l.vendors.size(), 1u);
  ASSERT_EQ(l.vendors[0].invoices.size(), 1u);
  const pr::ProofInvoice& r = l.vendors[0].invoices[0];
  ASSERT_EQ(r.lines.size(), 1u) << "no line of the newer invoice";
  EXPECT_EQ(r.lines[0].kind, pr::ProofLine::RetentionRelease);
  EXPECT_EQ(r.lines[0].retentionDescription,
            "Ret for Inv #: " + clip(held.InvoiceNo.str()) + "   Rec #" + std::to_string(older));
  EXPECT_EQ(r.lines[0].net, 20000);
}

// An open invoice paid at entry (paid by hand check when entered, its retention still held) is
// listed with the discount its payment took, the one to be posted with it: its payment row's, and the
// vendor's net due is then the retention alone. Each figure against the invoice's records.
TEST_F(ProofCompany, AnOpenInvoicePaidAtEntryListsTheDiscountItsPaymentTook) {
  useBatch(1);
  struct Case {
    const char* what;
    uint32_t vendor;
    long long offered, payment;
  } cases[] = {
      {"offering a discount", 1, 600, 30000 - 3000 - 600},
      {"offering none", 2, 0, 30000 - 3000},
  };
  for (const Case& c : cases) {
    twkap::invoices::TradeEntry e = entryOf(c.vendor, {line(30000)});
    e.inv.InvoiceNo = std::string("PAID-") + std::to_string(c.vendor);
    e.inv.Discount = centsAmount(c.offered);
    e.inv.DiscountExpires = c.offered ? kToday + 5 : 0;
    e.inv.Retention = centsAmount(3000);
    prepaid(store(e), c.payment, ("500" + std::to_string(c.vendor)).c_str(), "1010");
  }
  const pr::ProofListing l = pr::buildProofListing(format(false, false, false), {1}, context());
  ASSERT_EQ(l.vendors.size(), 2u);
  long long listed = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    APInvRecord inv;
    for (const auto& i : all<APInvRecord>("APInvB"))
      if (i.VendorID == c.vendor) inv = i;
    ASSERT_EQ(inv.PrePaid, 1);
    ASSERT_EQ(rt::clip(inv.PayStatusFlag.str()), "O") << "open: its retention is held";
    long long taken = 0, paid = 0;
    for (const auto& p : all<APInvPmBRecord>("APInvPmB"))
      if (p.InvoiceID == inv.InvoiceID) {
        taken += cents(p.DiscountTaken.value());
        paid += cents(p.AmountPaid.value());
      }
    EXPECT_EQ(taken, c.offered) << "the entry's payment took the discount offered";
    const auto& v = l.vendors[0].vendorId == c.vendor ? l.vendors[0] : l.vendors[1];
    EXPECT_EQ(v.totals.discount, taken) << "the discount the payment took";
    EXPECT_EQ(v.totals.discount, cents(inv.DiscountToBePosted.value()));
    EXPECT_EQ(v.totals.paid, paid);
    EXPECT_EQ(v.totals.retention, cents(inv.Retention.value()));
    EXPECT_EQ(v.totals.net, cents(inv.ApprovedAmount.value()) - paid - taken - cents(inv.Retention.value()));
    EXPECT_EQ(v.totals.net, 0) << "nothing due but the retention held";
    listed += v.totals.discount;
  }
  EXPECT_EQ(l.totals.discount, listed);
}

}  // namespace
}  // namespace proof_test
