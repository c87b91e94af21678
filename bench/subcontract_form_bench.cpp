// Subcontract invoice entry on a contract with 2,000 earlier billings (1,000 waiting in 10 batches,
// 1,000 posted and holding retention) on a job with 5,000 more invoices of its other cost codes, on
// the offscreen platform. Each measure runs beside a baseline doing the same work the plain way:
// - the form opening on an invoice of the contract with its contract figures (goal: under 300 ms
//   median), beside reading the invoice alone;
// - the figures recomputed when a cost code is accepted (goal: under 50 ms), beside summing the
//   same billings by reading the whole batch and posted files.
// Small: 200 waiting, 200 posted, 1,000 of other cost codes.
#include <benchmark/benchmark.h>

#include "bench_support.h"

#include <unistd.h>

#include <filesystem>
#include <iostream>

#include "db/file.h"
#include "rt/datetime.h"
#include "rt/errors.h"
#include "twkap/invoices/subcontract_entry.h"
#include "twkap/invoices/windows/subcontract_form.h"
#include "twkap/shared/dictionary.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "ui/driver.h"

namespace {

using namespace twkap;
namespace inv = twkap::invoices;

// Not constants: company() swaps in the small run's counts before it writes a row. Code that reads
// them, such as priorBillingDollars(), is right only after company() has run.
int kWaiting = 1000, kPosted = 1000, kOtherCodes = 5000;
constexpr int kBatches = 10;
// The first number the waiting loop in company() hands out, so it is a waiting billing on cost
// code 10S. It lies in batch 2, since 1 % 10 + 1 = 2.
constexpr uint32_t kInvoice = 1;

void must(db::Level l, const char* what) {
  if (l != db::Level::Benign) throw std::runtime_error(std::string(what) + ": " + db::errorText());
}

// The process id in the name gives runs side by side a folder each. main() passes on the call that
// deletes it.
const std::filesystem::path kFolder = std::filesystem::temp_directory_path() / ("twk-sub-bench-" + std::to_string(::getpid()));

// The contract's prior billing seen from its first invoice: the cost to date (100,000.00) and the
// other waiting billings of its cost code (100.00 each).
long priorBillingDollars() { return 100'000 + 100L * (kWaiting - 1); }
// Posted billings are not added on top, as the cost to date stands for them. With 200 waiting the
// amount is 100,000 + 100 * 199 = 119,900.
rt::Decimal priorBilling() { return rt::Decimal(priorBillingDollars()); }
// Commas go in from the right, so an insertion never shifts a position still to come. "199900" has
// six digits: the loop inserts at 3, then reaches 0 and stops, which keeps a comma from leading
// the text.
std::string priorBillingText() {   // "199,900.00"
  std::string s = std::to_string(priorBillingDollars());
  for (int i = int(s.size()) - 3; i > 0; i -= 3) s.insert(std::size_t(i), ",");
  return s + ".00";
}

// Amounts are the same on each billing, so the expected totals are plain products of the counts.
// The caller must keep ids unique within APInvB.
APInvBRecord billing(uint32_t id, const char* code) {
  APInvBRecord i;
  i.InvoiceID = id;
  i.BatchNo = std::to_string(id % kBatches + 1);
  i.Type = "S";
  i.PayStatusFlag = "O";
  i.VendorID = 7;
  i.JobID = "100";
  i.CostCode = code;
  i.InvoiceNo = "B" + std::to_string(id);
  i.InvoiceDate = rt::date(3, 1, 2026);
  i.ApprovedAmount = rt::Decimal(100);
  i.Retention = rt::Decimal(10);
  i.BackChargeAccountType = "None";
  return i;
}

// Builds the company on the first call and returns the same open database afterwards. Each
// benchmark calls it before its timed loop, so the generation is not measured and any one
// benchmark can be run alone.
db::Database& company() {
  static db::Database d;
  static bool made = [] {
    declareDictionary();
    kWaiting = int(twkbench::sized(kWaiting, 200));
    kPosted = int(twkbench::sized(kPosted, 200));
    kOtherCodes = int(twkbench::sized(kOtherCodes, 1000));
    std::filesystem::remove_all(kFolder);
    std::filesystem::create_directories(kFolder);
    must(d.Open((kFolder / "company.db").string()), "open");
    db::Database::setCurrent(&d);
    DataPath = kFolder.string();
    CompanyID = "1";
    UserID = "ADM";
    CostCodeLen = 2;
    JobIDLen = 3;
    // Answers each message with its default button, so no window waits for a person during the
    // run.
    rt::setPresenter([](const rt::Message& m) { return m.defaultButton; });
    // One transaction holds all the rows; a commit for each of several thousand inserts would make
    // the setup far slower.
    db::Transaction work(&d, 30);
    must(work.begun(), "begin");
    {
      db::Buffer<APVendorRecord> v("APVendor");
      db::Access<APVendorRecord> va(v);
      va.Open();
      v.VendorID = 7;
      v.VendorName = "Stone Masons";
      must(va.TryInsert(), "vendor");
      db::Buffer<JCHeaderRecord> j("JCHeader");
      db::Access<JCHeaderRecord> ja(j);
      ja.Open();
      j.JobID = "100";
      j.JobName = "Library";
      j.Active = 1;
      must(ja.TryInsert(), "job");
      db::Buffer<JCCostRecord> c("JCCost");
      db::Access<JCCostRecord> ca(c);
      ca.Open();
      // The id spells the job in ten columns, then 10 in ten columns, then S. EntryMask and the
      // billings write the same code as 10S, so these spellings have to change together.
      c.RecordID = "100       10        S";
      c.JobID = "100";
      c.EntryMask = "10S";
      c.CurrentBudget = rt::Decimal(1'000'000);
      c.OriginalContract = rt::Decimal(900'000);
      // priorBillingDollars() starts from this same 100,000; change both or the form check and the
      // recompute check fail.
      c.CostToDate = rt::Decimal(100'000);
      c.RetentionRate = rt::Decimal(10);
      c.VendorNo = 7;
      must(ca.TryInsert(), "budget line");
      db::Buffer<APBatchRecord> b("APBatch");
      db::Access<APBatchRecord> ba(b);
      ba.Open();
      // Batches 1 to 10 cover each value that id % kBatches + 1 can give in billing().
      for (int n = 1; n <= kBatches; ++n) {
        b.clear();
        b.BatchID = uint16_t(n);
        b.SortID = uint32_t(n);
        b.Description = "Batch " + std::to_string(n);
        must(ba.TryInsert(), "batch");
      }
      db::Buffer<APInvBRecord> i("APInvB");
      db::Access<APInvBRecord> ia(i);
      ia.Open();
      // Runs on through both loops: at full size the waiting billings take 1 to 1,000 and the
      // other codes 1,001 to 6,000, so no id repeats.
      uint32_t id = 0;
      for (int n = 0; n < kWaiting; ++n) {
        i = billing(++id, "10S");
        must(ia.TryInsert(), "waiting billing");
      }
      // Same job and vendor as the contract, so only the cost code tells these rows apart. At full
      // size each code gets 1,000.
      static const char* const others[] = {"20S", "30S", "40S", "50S", "60S"};
      for (int n = 0; n < kOtherCodes; ++n) {
        i = billing(++id, others[n % 5]);
        must(ia.TryInsert(), "other billing");
      }
      db::Buffer<APInvRecord> p("APInv");
      db::Access<APInvRecord> pa(p);
      pa.Open();
      // Ids start again at 1 because APInv is a separate file from APInvB.
      for (int n = 1; n <= kPosted; ++n) {
        p.clear();
        p.InvoiceID = uint32_t(n);
        p.JobID = "100";
        p.CostCode = "10S";
        p.VendorID = 7;
        p.Type = "S";
        p.Posted = 1;
        p.ApprovedAmount = rt::Decimal(100);
        p.Retention = rt::Decimal(10);
        // Applied amounts cycle through 1, 2 and 0, so the retention still held differs by row: 9,
        // 8, 10. Over 1,000 rows 1,000 is applied, which leaves 10,000 - 1,000 = 9,000 held.
        p.RetentionBillingsApplied = rt::Decimal(n % 3);
        must(pa.TryInsert(), "posted billing");
      }
    }
    must(work.Commit(), "commit");
    return true;
  }();
  (void)made;
  return d;
}

void BM_FormOpensOnTheContract(benchmark::State& st) {
  company();
  ui::Driver drv;
  drv.timeoutMs = 600'000;
  for (auto _ : st) {
    // The form takes its batch, invoice and request from these globals. They are set again on each
    // pass, so nothing a previous opening left in them carries over.
    APB.clear();
    APB.BatchID = 2;
    APB.Description = "Batch 2";
    APIB.clear();
    APIB.InvoiceID = kInvoice;
    ui::GlobalRequest = ui::ChangeRecord;
    // The handler has to be in place before the form is called, since it is what closes it. The
    // title contains the batch number and description set above, so the three must agree. Closing
    // is part of the measured time.
    drv.onOpen("Changing a Subcontract Invoice in Batch (2) Batch 2", [](ui::Screen& s) {
      if (s.text("?PriorBillingAmount") != priorBillingText()) ui::Driver::current()->fail("figures: " + s.text("?PriorBillingAmount"));
      s.close();
    });
    UpdateAPSubInvoice();
  }
  // A wrong figure is noted by the driver inside the handler and becomes a benchmark error only
  // here, after the loop.
  if (!drv.failures().empty()) st.SkipWithError(drv.failures().front().c_str());
}
BENCHMARK(BM_FormOpensOnTheContract)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_Baseline_ReadTheInvoice(benchmark::State& st) {
  company();
  for (auto _ : st) {
    inv::TradeEntry e;
    benchmark::DoNotOptimize(inv::loadSubcontractEntry(kInvoice, e));
  }
}
BENCHMARK(BM_Baseline_ReadTheInvoice)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_CostCodeAcceptedRecomputesTheFigures(benchmark::State& st) {
  company();
  // Built in memory with the same values as the stored invoice 1. The id matters: the expected
  // 199,900 leaves out this invoice's own 100.
  APInvBRecord i = billing(kInvoice, "10S");
  for (auto _ : st) {
    inv::SubcontractBilling b;
    inv::loadContract(b, i);
    if (b.contract.priorBillingAmount != priorBilling()) st.SkipWithError("wrong figures");
    benchmark::DoNotOptimize(b.retained);
  }
}
BENCHMARK(BM_CostCodeAcceptedRecomputesTheFigures)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The plain way: every batch and posted invoice read and the contract's picked out.
void BM_Baseline_FiguresByReadingEveryInvoice(benchmark::State& st) {
  company();
  for (auto _ : st) {
    // Here prior adds up only the other waiting billings, 99,900 at full size, without the budget
    // line's cost to date. It is therefore not comparable with priorBilling().
    rt::Decimal prior, retained;
    db::Buffer<APInvBRecord> b("APInvB");
    db::Access<APInvBRecord> ba(b);
    ba.Open();
    ba.SetFile();
    while (ba.TryNext() == db::Level::Benign)
      if (b.InvoiceID != kInvoice && b.JobID.str() == "100" && b.CostCode.str() == "10S") prior += b.ApprovedAmount.value();
    db::Buffer<APInvRecord> p("APInv");
    db::Access<APInvRecord> pa(p);
    pa.Open();
    pa.SetFile();
    while (pa.TryNext() == db::Level::Benign)
      if (p.JobID.str() == "100" && p.CostCode.str() == "10S") retained += p.Retention.value() - p.RetentionBillingsApplied.value();
    // Keeps the compiler from dropping sums that nothing else reads.
    benchmark::DoNotOptimize(prior);
    benchmark::DoNotOptimize(retained);
  }
}
BENCHMARK(BM_Baseline_FiguresByReadingEveryInvoice)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

// Runs during static initialization, so the goals are registered before main() starts. They find
// their benchmarks by name as text: rename a function and its string here together.
const bool goals = [] {
  twkbench::timeUnder("the form opens on an invoice of the contract with its figures", "BM_FormOpensOnTheContract", 300);
  twkbench::timeUnder("the figures recomputed when a cost code is accepted", "BM_CostCodeAcceptedRecomputesTheFigures", 50);
  return true;
}();

// The final 0 of setenv leaves a platform already chosen in the environment alone, so a run can be
// watched on a real screen.
int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  return twkbench::main(argc, argv, "subcontract_form_bench", {}, [] { std::filesystem::remove_all(kFolder); });
}
