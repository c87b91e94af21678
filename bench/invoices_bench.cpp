// Invoice batches on a large company (500 batches holding 50,000 unposted invoices with 5 lines
// each, and one repeating batch of 5,000 invoices), on the offscreen platform. Each measure runs
// beside a baseline doing the same work the plain way:
// - the batch list opening on its first page with the highlighted batch's invoices and total,
//   beside reading that batch's invoices by a scan of the whole invoice file;
// - moving and copying 1,000 invoices in one transaction, beside moving them one write at a time;
// - advancing the repeating batch of 5,000 invoices, beside the scan of the whole file in file order;
// - the batch pick list's first page with its invoice counts, beside counting by a file scan.
// The company is generated once into the temporary folder and reused. Small: 20 batches of 400
// invoices, a repeating batch of 200, moves and copies of 100.
#include <optional>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

#include "bench_support.h"
#include "company.h"
#include "db/file.h"
#include "demo.h"
#include "rt/datetime.h"
#include "rt/errors.h"
#include "twkap/invoices/batch_rules.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/shared/ap_files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/sys_files.h"
#include "ui/browse.h"
#include "ui/driver.h"

namespace {

using namespace twkap;
namespace inv = twkap::invoices;

int kBatches = 500;
int kInvoices = 50'000;
// The repeating batch of 5,000 invoices and an empty one, numbered after the generated batches.
uint16_t kBig = 0, kTarget = 0;
int kBigInvoices = 5'000;
size_t kMove = 1000;   // invoices moved and copied
std::filesystem::path kFolder;

// The last batch: the empty target once the company is complete.
uint16_t lastBatch() {
  APB.clear();
  Access_APBatch.Set(APBatchRecord::KeyBatchID);
  return Access_APBatch.TryPrevious() == db::Level::Benign ? APB.BatchID : 0;
}

void must(db::Level l, const char* what) {
  if (l != db::Level::Benign) throw std::runtime_error(std::string(what) + ": " + db::errorText());
}

struct Quiet : inv::Prompts {
  int ask(const std::string&, const std::string&, const std::string&, int def) override { return def; }
  void tell(const std::string& text, const std::string& title) override { std::cerr << title << ": " << text << "\n"; }
};

void addExtras(host::Company& c) {
  kBig = uint16_t(lastBatch() + 1);
  kTarget = uint16_t(kBig + 1);
  db::Transaction work(&c.database(), 10);
  must(work.begun(), "begin");
  for (uint16_t id : {kBig, kTarget}) {
    APB.clear();
    APB.BatchID = id;
    APB.SortID = id;
    APB.UserID = "ABC";
    APB.Description = id == kBig ? "Monthly repeats" : "Target";
    APB.Repeating = id == kBig;
    APB.FrequencyType = 1;
    APB.Frequency2 = 1;
    must(Access_APBatch.Insert(), "batch");
  }
  APIB.clear();
  Access_APInvB.Set(APInvBRecord::KeyInvoiceID);
  Access_APInvB.TryPrevious();
  uint32_t id = APIB.InvoiceID;
  for (int i = 0; i < kBigInvoices; ++i) {
    APIB.clear();
    APIB.InvoiceID = ++id;
    APIB.BatchNo = std::to_string(kBig);
    APIB.VendorID = 1 + uint32_t(i % 100);
    APIB.Type = "T";
    APIB.PayStatusFlag = "O";
    APIB.InvoiceNo = "R-" + std::to_string(i);
    APIB.InvoiceDate = rt::today() - i % 28;
    APIB.DueDate = APIB.InvoiceDate + 30;
    APIB.ApprovedAmount = rt::Decimal::fromScaled(10'000 + i, 2);
    must(Access_APInvB.Insert(), "invoice");
  }
  must(work.Commit(), "commit");
}

host::Company& company() {
  static std::unique_ptr<host::Company> c = [] {
    rt::Presenter before = rt::setPresenter([](const rt::Message& m) {
      std::cerr << m.title << ": " << m.text << std::endl;
      return m.defaultButton;
    });
    kBatches = int(twkbench::sized(kBatches, 20));
    kInvoices = int(twkbench::sized(kInvoices, 400));
    kBigInvoices = int(twkbench::sized(kBigInvoices, 200));
    kMove = size_t(twkbench::sized(1000, 100));
    kFolder = twkbench::companyFolder("twk-invoices-bench");
    auto made = std::make_unique<host::Company>(kFolder.string());
    kTarget = lastBatch();
    kBig = uint16_t(kTarget - 1);
    const bool complete = kTarget > 0 && APB.Description == "Target";
    if (!complete) {
      made.reset();
      std::filesystem::remove_all(kFolder);
      made = std::make_unique<host::Company>(kFolder.string());
      std::cerr << "generating the company in " << kFolder << " ..." << std::endl;
      host::DemoSize size;
      size.vendors = int(twkbench::sized(200, 50));
      size.invoicesPerVendor = 2;
      size.batches = kBatches;
      size.batchInvoices = kInvoices;
      size.linesPerInvoice = 5;
      size.demo = false;   // only the generated batches, then the extras
      host::generateDemoCompany(*made, size);
      addExtras(*made);
    }
    if (!made->hasUsers()) made->addUser("ABC", "bench-password-1", "Bench", "User");
    std::filesystem::create_directories(kFolder / "settings");
    made->setGlobals("ABC", (kFolder / "settings").string());
    rt::setPresenter(before);
    return made;
  }();
  return *c;
}

void report(benchmark::State& st, const ui::Driver& d) {
  if (!d.failures().empty()) st.SkipWithError(d.failures().front().c_str());
}

std::vector<uint32_t> invoicesOf(uint16_t batch, size_t most) {
  db::Buffer<APInvBRecord> b("APInvB");
  db::Access<APInvBRecord> a(b);
  a.Open();
  b.BatchNo = std::to_string(batch);
  a.SetRange(APInvBRecord::KeyBatchNo, 1);
  std::vector<uint32_t> ids;
  while (ids.size() < most && a.TryNext() == db::Level::Benign) ids.push_back(b.InvoiceID);
  return ids;
}

void BM_BatchListOpens(benchmark::State& st) {
  company();
  ui::Driver d;
  d.timeoutMs = 600'000;
  // every opening checks the invoice headers (the check is timed on its own below); the first
  // opening also fills the module's vendor list
  d.onOpen("Accounts Payable Invoices", [](ui::Screen& s) { s.close(); });
  BrowseAPBatch();
  for (auto _ : st) {
    d.onOpen("Accounts Payable Invoices", [](ui::Screen& s) {
      if (s.rows("?BROWSE:1").empty() || s.rows("?LIST").empty()) ui::Driver::current()->fail("no rows");
      s.close();
    });
    BrowseAPBatch();
  }
  report(st, d);
}
BENCHMARK(BM_BatchListOpens)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The plain way: a batch's invoices counted by reading the whole invoice file.
long countByFileScan(uint16_t batch) {
  db::Buffer<APInvBRecord> b("APInvB");
  db::Access<APInvBRecord> a(b);
  a.Open();
  a.SetFile();
  long n = 0;
  while (a.TryNext() == db::Level::Benign) n += b.BatchNo.str() == std::to_string(batch);
  return n;
}

// Baseline: the first batch's invoices by reading the whole invoice file.
void BM_Baseline_BatchInvoicesByFileScan(benchmark::State& st) {
  company();
  for (auto _ : st) benchmark::DoNotOptimize(countByFileScan(1));
}
BENCHMARK(BM_Baseline_BatchInvoicesByFileScan)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// The header check of every opening: the database's counts, no line read.
void BM_HeaderRepairCheck(benchmark::State& st) {
  company();
  for (auto _ : st) benchmark::DoNotOptimize(inv::repairInvoiceHeaders().ran);
}
BENCHMARK(BM_HeaderRepairCheck)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_Move1000Invoices(benchmark::State& st) {
  company();
  Quiet q;
  bool there = false;
  for (auto _ : st) {
    st.PauseTiming();
    auto ids = invoicesOf(there ? kTarget : kBig, kMove);
    st.ResumeTiming();
    if (!inv::moveCopyInvoices(q, false, ids, there ? kBig : kTarget).ok) st.SkipWithError("move failed");
    there = !there;
  }
  if (there) inv::moveCopyInvoices(q, false, invoicesOf(kTarget, kMove), kBig);
}
BENCHMARK(BM_Move1000Invoices)->Unit(benchmark::kMillisecond)->Iterations(4);

void moveOneByOne(const std::vector<uint32_t>& ids, uint16_t batch) {
  for (uint32_t id : ids) {
    APIB.clear();
    APIB.InvoiceID = id;
    Access_APInvB.TryFetch(APInvBRecord::KeyInvoiceID);
    APIB.BatchNo = std::to_string(batch);
    Access_APInvB.TryUpdate();
  }
}

// Baseline: the same move with every invoice written on its own.
void BM_Baseline_Move1000OneByOne(benchmark::State& st) {
  company();
  bool there = false;
  for (auto _ : st) {
    st.PauseTiming();
    auto ids = invoicesOf(there ? kTarget : kBig, kMove);
    st.ResumeTiming();
    moveOneByOne(ids, there ? kBig : kTarget);
    there = !there;
  }
  if (there) moveOneByOne(invoicesOf(kTarget, kMove), kBig);
}
BENCHMARK(BM_Baseline_Move1000OneByOne)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Copy1000Invoices(benchmark::State& st) {
  company();
  Quiet q;
  for (auto _ : st) {
    st.PauseTiming();
    auto ids = invoicesOf(1, 100);
    for (uint16_t b = 2; ids.size() < kMove && b < kBig; ++b)
      for (uint32_t id : invoicesOf(b, kMove - ids.size())) ids.push_back(id);
    st.ResumeTiming();
    if (!inv::moveCopyInvoices(q, true, ids, kTarget).ok) st.SkipWithError("copy failed");
    st.PauseTiming();
    // the copies go again, so that every run starts from the same company
    db::Buffer<APInvBRecord> b("APInvB");
    db::Access<APInvBRecord> a(b);
    db::Relate<APInvBRecord> r(a);
    a.Open();
    db::Transaction work(10, {a});
    must(work.begun(), "begin");
    for (uint32_t id : invoicesOf(kTarget, 100'000)) {
      b.InvoiceID = id;
      if (a.TryFetch(APInvBRecord::KeyInvoiceID) == db::Level::Benign) r.Delete(false);
    }
    must(work.Commit(), "commit");
    st.ResumeTiming();
  }
}
BENCHMARK(BM_Copy1000Invoices)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AdvanceRepeatingBatchOf5000(benchmark::State& st) {
  company();
  Quiet q;
  for (auto _ : st)
    if (inv::advanceRepeatingBatches(q, {kBig}) != kBigInvoices) st.SkipWithError("not every invoice moved on");
}
BENCHMARK(BM_AdvanceRepeatingBatchOf5000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Baseline: the same by reading the whole invoice file in file order, each write on its own.
void BM_Baseline_AdvanceByFileScan(benchmark::State& st) {
  company();
  for (auto _ : st) {
    db::Buffer<APInvBRecord> b("APInvB");
    db::Access<APInvBRecord> a(b);
    a.Open();
    a.SetFile();
    while (a.TryNext() == db::Level::Benign)
      if (b.BatchNo.str() == std::to_string(kBig)) {
        b.InvoiceDate = inv::addMonths(b.InvoiceDate, 1);
        b.DueDate = inv::addMonths(b.DueDate, 1);
        a.TryUpdate();
      }
  }
}
BENCHMARK(BM_Baseline_AdvanceByFileScan)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LookupPageWithCounts(benchmark::State& st) {
  company();
  ui::Driver d;
  d.onOpen("Select an Invoice Batch", [&](ui::Screen& s) {
    ui::Browse& b = s.browse("?Browse:1");
    bool end = false;
    for (auto _ : st) {
      // a whole new page each time: the last page and the first in turn
      if ((end = !end)) b.last();
      else b.home();
      if (b.rows().size() < 10) st.SkipWithError("a page holds too few rows");
    }
    s.close();
  });
  ui::GlobalRequest = ui::SelectRecord;
  LookupAPBatch();
  report(st, d);
}
BENCHMARK(BM_LookupPageWithCounts)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Baseline: one page's counts by scanning the invoice file once per batch.
void BM_Baseline_PageCountsByFileScan(benchmark::State& st) {
  company();
  for (auto _ : st)   // three rows only: a page would be ten times this
    for (uint16_t batch = 1; batch <= 3; ++batch) benchmark::DoNotOptimize(countByFileScan(batch));
}
BENCHMARK(BM_Baseline_PageCountsByFileScan)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

const bool goals = [] {
  twkbench::timeRatioOrWindow("the batch list opens on its first page, against scanning for one batch's invoices", "BM_BatchListOpens",
             "BM_Baseline_BatchInvoicesByFileScan", 1.0, 100);
  twkbench::timeRatio("moving invoices in one transaction, against one write at a time", "BM_Move1000Invoices",
                      "BM_Baseline_Move1000OneByOne", 1.0);
  twkbench::timeRatio("advancing the repeating batch, against a scan in file order", "BM_AdvanceRepeatingBatchOf5000",
                      "BM_Baseline_AdvanceByFileScan", 1.0);
  twkbench::timeRatio("the batch pick list's page with its counts, against counting three batches by scans",
                      "BM_LookupPageWithCounts", "BM_Baseline_PageCountsByFileScan", 1.0);
  return true;
}();

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  return twkbench::main(argc, argv, "invoices_bench");
}
