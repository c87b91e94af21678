// Payment selection on a large company: 1,000,000 posted invoices of which 100,000 are open (each
// open trade invoice with its line), on the offscreen platform. Each measure runs beside a
// baseline doing the same work the plain way:
// - the selection window opening on its first page (by vendor name), beside reading every open
//   invoice by a scan of the whole invoice file;
// - the first page by vendor name read with the vendors driving (the vendor name's key, each
//   vendor's open invoices through the invoice file's key), beside the same view sorted whole by
//   the engine (the plain way);
// - a header sort over the open invoices, beside loading them all and sorting them in memory;
// - Select All over the 100,000 open invoices in one transaction, beside selecting 1,000 of them
//   each in a transaction of its own (both counted per invoice selected).
// The company is generated once into the temporary folder and reused. Small: 2,000 invoices of
// which 300 are open.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>

#include "bench_support.h"
#include "company.h"
#include "db/file.h"
#include "db/view.h"
#include "demo.h"
#include "rt/errors.h"
#include "twkap/payments/payment_rules.h"
#include "twkap/payments/windows/payment_windows.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "ui/browse.h"
#include "ui/driver.h"

namespace {

using namespace twkap;
namespace pay = twkap::payments;

long openCount() { return twkbench::sized(100'000, 300); }
const std::filesystem::path& folder() {
  static const std::filesystem::path f = twkbench::companyFolder("twk-payments-bench");
  return f;
}

void must(db::Level l, const char* what) {
  if (l != db::Level::Benign) throw std::runtime_error(std::string(what) + ": " + db::errorText());
}

struct Quiet : pay::Prompts {
  int ask(const std::string&, const std::string&, const std::string&, int def) override { return def; }
  void tell(const std::string& text, const std::string& title) override { std::cerr << title << ": " << text << "\n"; }
};

// Leaves 100,000 invoices open (each trade invoice with one line of its amount); the rest paid.
void shape(host::Company& c) {
  std::vector<uint32_t> open = pay::openInvoiceIds();
  // The lines added are numbered after the generated company's own.
  uint32_t line = 0;
  APD.clear();
  Access_APDetail.Set(APDetailRecord::KeyDetailID);
  if (Access_APDetail.TryPrevious() == db::Level::Benign) line = APD.DetailID;
  db::Transaction work(&c.database(), 60);
  must(work.begun(), "begin");
  long kept = 0;
  const long kOpen = openCount();
  for (uint32_t id : open) {
    API.clear();
    API.InvoiceID = id;
    must(Access_APInv.Fetch(APInvRecord::KeyInvoiceID), "invoice");
    if (kept < kOpen && id % 6 == 0) {
      ++kept;
      if (API.Type == "T") {
        APD.clear();
        APD.DetailID = ++line;
        APD.InvoiceID = id;
        APD.DetailType = "G/L Account";
        APD.ControlAccount = "5100";
        APD.Amount = API.ApprovedAmount.value();
        APD.TotalAmount = API.ApprovedAmount.value();
        must(Access_APDetail.Insert(), "line");
      }
      continue;
    }
    API.PayStatusFlag = "P";
    API.Payments = API.ApprovedAmount.value();
    must(Access_APInv.Update(), "paid");
  }
  APB.clear();
  APB.BatchID = 999;
  APB.Description = "generated for payments";
  must(Access_APBatch.Insert(), "mark");
  must(work.Commit(), "commit");
  std::cerr << kept << " open invoices kept" << std::endl;
}

host::Company& company() {
  static std::unique_ptr<host::Company> c = [] {
    rt::Presenter before = rt::setPresenter([](const rt::Message& m) {
      std::cerr << m.title << ": " << m.text << std::endl;
      return m.defaultButton;
    });
    const std::filesystem::path& kFolder = folder();
    auto made = std::make_unique<host::Company>(kFolder.string());
    APB.clear();
    APB.BatchID = 999;
    const bool complete = Access_APBatch.TryFetch(APBatchRecord::KeyBatchID) == db::Level::Benign;
    if (!complete) {
      made.reset();
      std::filesystem::remove_all(kFolder);
      made = std::make_unique<host::Company>(kFolder.string());
      std::cerr << "generating the company in " << kFolder << " ..." << std::endl;
      host::DemoSize size;
      size.vendors = int(twkbench::sized(1000, 50));
      size.invoicesPerVendor = int(twkbench::sized(1000, 40));
      size.batches = 1;
      size.batchInvoices = 10;
      size.linesPerInvoice = 1;
      size.demo = false;   // only the generated vendors and invoices, then their shape
      host::generateDemoCompany(*made, size);
      shape(*made);
    }
    if (!made->hasUsers()) made->addUser("ABC", "bench-password-1", "Bench", "User");
    db::Buffer<UserFileRecord> ub("UserFile");
    db::Access<UserFileRecord> ua(ub);
    ub.UserID = "ABC";
    if (ua.TryFetch(UserFileRecord::KeyUserID) == db::Level::Benign && ub.PostAPInvoices != 1) {
      ub.PostAPInvoices = 1;
      must(ua.Update(), "user");
    }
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

void BM_PaySelectOpens(benchmark::State& st) {
  company();
  ui::Driver d;
  d.timeoutMs = 600'000;
  for (auto _ : st) {
    d.onOpen("Invoice Payment Selection", [](ui::Screen& s) {
      if (s.rows("?List").empty()) ui::Driver::current()->fail("no rows");
      s.close();
    });
    APPaySelect();
  }
  report(st, d);
}
BENCHMARK(BM_PaySelectOpens)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The first 64 open invoices by vendor name, then invoice date, as the selection list reads them.
void firstPageByVendorName(benchmark::State& st, bool driven) {
  company();
  for (auto _ : st) {
    db::View v(Access_APInv);
    v.join(Access_APVendor, APVendorRecord::KeyVendorID, {"API:VendorID"}, db::JoinKind::Inner)
        .range(APInvRecord::KeyPayStatusFlag, 1)
        .orderBy({"UPPER(APV:VendorName)", "API:InvoiceDate"})
        .driveByJoin(driven);
    API.clear();
    API.PayStatusFlag = "O";
    must(v.Open(), "view");
    v.Set();
    if (v.Page(64, false, nullptr) != 64) st.SkipWithError("short page");
  }
}
void BM_FirstPageByVendorName(benchmark::State& st) { firstPageByVendorName(st, true); }
BENCHMARK(BM_FirstPageByVendorName)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
// Baseline: the same page with the engine sorting every open invoice joined with its vendor.
void BM_Baseline_FirstPageByVendorNameSortedWhole(benchmark::State& st) { firstPageByVendorName(st, false); }
BENCHMARK(BM_Baseline_FirstPageByVendorNameSortedWhole)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

std::vector<APInvRecord> openByFileScan() {
  db::Buffer<APInvRecord> b("APInv");
  db::Access<APInvRecord> a(b);
  a.Open();
  a.SetFile();
  std::vector<APInvRecord> out;
  while (a.TryNext() == db::Level::Benign)
    if (b.PayStatusFlag == "O") out.push_back(b.rec());
  return out;
}

// Baseline: the open invoices by reading the whole invoice file.
void BM_Baseline_OpenInvoicesByFileScan(benchmark::State& st) {
  company();
  for (auto _ : st) benchmark::DoNotOptimize(openByFileScan().size());
}
BENCHMARK(BM_Baseline_OpenInvoicesByFileScan)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// Clicks on one header of the list, each the other way round.
void headerSort(benchmark::State& st, int column) {
  company();
  ui::Driver d;
  d.timeoutMs = 600'000;
  d.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    for (auto _ : st) {
      s.header("?List", column);
      if (s.rows("?List").empty()) ui::Driver::current()->fail("no rows");
    }
    s.close();
  });
  APPaySelect();
  report(st, d);
}
void BM_HeaderSortOverOpenInvoices(benchmark::State& st) { headerSort(st, 8); }   // the invoice date
BENCHMARK(BM_HeaderSortOverOpenInvoices)->Unit(benchmark::kMillisecond)->Iterations(4);
void BM_HeaderSortByVendorName(benchmark::State& st) { headerSort(st, 5); }
BENCHMARK(BM_HeaderSortByVendorName)->Unit(benchmark::kMillisecond)->Iterations(4);

// Baseline: every open invoice loaded and sorted by its open amount in memory.
void BM_Baseline_SortInMemory(benchmark::State& st) {
  company();
  for (auto _ : st) {
    auto rows = openByFileScan();
    std::sort(rows.begin(), rows.end(), [](const APInvRecord& a, const APInvRecord& b) { return pay::openToPay(a) < pay::openToPay(b); });
    benchmark::DoNotOptimize(rows.data());
  }
}
BENCHMARK(BM_Baseline_SortInMemory)->Unit(benchmark::kMillisecond)->Iterations(2);

// Select All over the open invoices, beside its baseline: 1,000 invoices (100 small) taken evenly
// across them, each selected in a transaction of its own. Each way's time is counted per invoice selected: both are offered the
// same mix of open invoices (held, disputed, of vendors without insurance, whose lines do not add
// up), and those left unselected cost each way their own reads and writes. The two run in turns,
// three rounds each (seven small, where a round takes a few hundred milliseconds and the machine's
// other work weighs most), every selection taken back between rounds, and each counts its median
// (small, the least: see twkbench::inTurns).
void BM_SelectAllInTurns(benchmark::State& st) {
  company();
  Quiet q;
  const std::vector<uint32_t> ids = pay::openInvoiceIds();
  // the baseline's invoices taken evenly across the open ones, so that both ways meet the same mix
  std::vector<uint32_t> some;
  const size_t wanted = std::min<size_t>(ids.size(), size_t(twkbench::sized(1000, 100)));
  for (size_t k = 0; k < wanted; ++k) some.push_back(ids[k * ids.size() / wanted]);
  long all = 0, oneByOne = 0;
  twkbench::InTurns t;
  for (auto _ : st) {
    t = twkbench::inTurns(
        twkbench::small() ? 7 : 3,
        [&] {
          const auto t0 = twkbench::Clock::now();
          const pay::SelectAllReport r = pay::selectAll(q, ids, {});
          const double s = twkbench::secondsSince(t0);
          // The generated vendors include some whose insurance has lapsed and invoices on hold: left out.
          const long left = r.held + long(r.skippedVendors.size());
          if (r.selected == 0 || r.selected + left > long(ids.size()))
            throw std::runtime_error("selected " + std::to_string(r.selected) + " of " + std::to_string(ids.size()));
          all = r.selected;
          pay::deselectAll(ids);
          return s / double(all);
        },
        [&] {
          const auto t0 = twkbench::Clock::now();
          long selected = 0;
          for (uint32_t id : some)
            if (pay::selectInvoice(q, id, {}).done) ++selected;
          const double s = twkbench::secondsSince(t0);
          if (selected == 0) throw std::runtime_error("nothing selected one at a time");
          oneByOne = selected;
          pay::deselectAll(some);
          return s / double(selected);
        });
  }
  st.counters["invoices"] = double(all);
  st.counters["one_by_one_invoices"] = double(oneByOne);
  st.counters["select_all_ms_per_1000"] = t.program * 1e6;
  st.counters["one_by_one_ms_per_1000"] = t.plain * 1e6;
}
BENCHMARK(BM_SelectAllInTurns)->Unit(benchmark::kMillisecond)->Iterations(1);

const bool goals = [] {
  // The window costs some 30 ms of its own whatever the file (the form, its list and totals drawn,
  // then closed), while the scan builds no window: at 2,000 invoices (the small run) that is most of
  // its time beside a 6 ms scan, and the user has the window at once. At a million invoices the
  // window is there in about a tenth of the scan's time. Met when the window is there within 100 ms,
  // or else within the scan's time.
  twkbench::timeRatioOrWindow("the selection window opens on its first page, against scanning for the open invoices",
                              "BM_PaySelectOpens", "BM_Baseline_OpenInvoicesByFileScan", 1.0, 100);
  // At 2,000 invoices (the small run) both ways read their page in a few milliseconds, where the
  // scheduler of a busy machine decides the ratio; at a million the vendors driving are many times
  // faster. Met when the page is read within the engine's time, or else within 20 ms.
  twkbench::timeRatioOrWindow("the first page by vendor name with the vendors driving, against the engine sorting it",
                              "BM_FirstPageByVendorName", "BM_Baseline_FirstPageByVendorNameSortedWhole", 1.0, 20, "the page");
  // A header click re-reads and redraws the page (some 20 ms of the window's own at 2,000 invoices,
  // beside an in-memory sort that draws nothing); at a million invoices the sort is about a tenth of
  // loading and sorting them. Met when the re-sorted window is there within 100 ms, or else within
  // the in-memory sort's time.
  twkbench::timeRatioOrWindow("a header sort over the open invoices, against loading and sorting them in memory",
                              "BM_HeaderSortOverOpenInvoices", "BM_Baseline_SortInMemory", 1.0, 100, "the re-sorted window");
  twkbench::goal("Select All per 1,000 invoices, against selecting them one at a time", [](const twkbench::Figures& f) {
    const double all = f.counter("BM_SelectAllInTurns", "select_all_ms_per_1000");
    const double one = f.counter("BM_SelectAllInTurns", "one_by_one_ms_per_1000");
    return twkbench::Outcome{twkbench::fixed(all, 0) + " ms per 1,000 selected (one at a time: " + twkbench::fixed(one, 0) +
                                 (twkbench::small() ? " ms; the least of each)" : " ms; the median of each)"),
                             "at least 2x faster than one at a time", 2 * all <= one};
  });
  return true;
}();

}  // namespace

TWK_BENCHMARK_MAIN("payments_bench")
