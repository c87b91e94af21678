// The record store against hand-written SQLite code on the same table of 1,000,000 rows:
// key-order reading, fetch by unique key, 100,000 inserts in one transaction, and a page of 100
// rows of a view from an arbitrary key position.  Prints the ratios at the end. Small: 20,000 rows.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>

#include "bench_support.h"
#include "db/file.h"
#include "db_bench_records.h"
#include "db/view.h"
#include "rt/decimal.h"
#include "rt/text.h"

namespace {

using namespace db_bench;

// These are the full sizes. setup() replaces them with the small counts before any benchmark runs,
// and the benchmarks read them only while running.
uint32_t kRows = 1'000'000;
uint32_t kScan = 200'000;
uint32_t kInserts = 100'000;

// Each Access is built on its buffer, so the buffers have to be declared first. BenchVendor is
// only read once setup() is done; BenchWork is emptied and refilled by the insert benchmarks.
db::Buffer<BenchRec> BV{"BenchVendor"}, BW{"BenchWork"};
db::Access<BenchRec> Access_BenchVendor{BV}, Access_BenchWork{BW};
db::Database company;
std::string dbPath;

void setup() {
  kRows = uint32_t(twkbench::sized(kRows, 20'000));
  kScan = uint32_t(twkbench::sized(kScan, 5'000));
  kInserts = uint32_t(twkbench::sized(kInserts, 5'000));
  if (twkbench::small()) {
    const auto folder = twkbench::companyFolder("twk-db-bench");
    // companyFolder answers a path that does not exist yet, so it has to be made before a database
    // can be opened in it.
    std::filesystem::create_directories(folder);
    dbPath = (folder / "bench.db").string();
  } else {
    dbPath = (std::filesystem::temp_directory_path() / "twk_db_bench.db").string();
  }
  declareBenchFiles();
  // Asked before Open, because the file being there afterwards would not tell whether an earlier
  // run had left it.
  bool fresh = !std::filesystem::exists(dbPath);
  if (company.Open(dbPath) != db::Level::Benign) std::abort();
  db::Database::setCurrent(&company);
  // A file kept from an earlier run is reused only when its row count is exactly kRows; any other
  // count drops the table and fills it again. Only the count is compared, so a change to what
  // fill() writes does not by itself cause a refill.
  if (fresh || Access_BenchVendor.Records() != long(kRows)) {
    company.RemoveFile("BenchVendor");
    db::Transaction work(10, {Access_BenchVendor});
    for (uint32_t i = 1; i <= kRows; ++i) {
      fill(BV, i, kRows);
      Access_BenchVendor.TryInsert();
    }
    work.Commit();
  }
}

// A second connection to the same file, opened at the first call and then kept. The first call
// must come after setup(), which sets dbPath and makes the file: the flags do not ask SQLite to
// create one. With NOMUTEX, only one thread at a time may use it.
sqlite3* raw() {
  static sqlite3* h = [] {
    sqlite3* x = nullptr;
    sqlite3_open_v2(dbPath.c_str(), &x, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_exec(x, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    return x;
  }();
  return h;
}

// The column numbers follow the order of the SELECT lists in BM_RawKeyOrder and BM_RawFetch. The
// text is copied out because SQLite's pointers last only until the next step or reset.
void readRaw(sqlite3_stmt* s, RawRec& r) {
  r.id = uint32_t(sqlite3_column_int64(s, 0));
  r.name.assign(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)), sqlite3_column_bytes(s, 1));
  r.city.assign(reinterpret_cast<const char*>(sqlite3_column_text(s, 2)), sqlite3_column_bytes(s, 2));
  r.balance = sqlite3_column_int64(s, 3);
  r.created = sqlite3_column_int(s, 4);
}

void BM_RawKeyOrder(benchmark::State& st) {
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(raw(),
                     "SELECT VendorID, VendorName, City, Balance, Created FROM BenchVendor "
                     "ORDER BY twk_fold_VendorName, twk_id LIMIT ?1",
                     -1, &s, nullptr);
  RawRec r;
  for (auto _ : st) {
    // A statement that has been stepped must be reset before it takes a new binding.
    sqlite3_reset(s);
    sqlite3_bind_int(s, 1, kScan);
    while (sqlite3_step(s) == SQLITE_ROW) readRaw(s, r);
    benchmark::DoNotOptimize(r);
  }
  sqlite3_finalize(s);
  st.SetItemsProcessed(st.iterations() * kScan);
}

void BM_FileKeyOrder(benchmark::State& st) {
  for (auto _ : st) {
    Access_BenchVendor.Set(BV.KeyVendorName);
    // The count is tested before Next, so a full scan makes exactly kScan calls and not one more.
    for (uint32_t i = 0; i < kScan && Access_BenchVendor.Next() == db::Level::Benign; ++i) {
    }
    benchmark::DoNotOptimize(BV.VendorID);
  }
  st.SetItemsProcessed(st.iterations() * kScan);
}

void BM_RawFetch(benchmark::State& st) {
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(raw(), "SELECT VendorID, VendorName, City, Balance, Created FROM BenchVendor WHERE VendorID=?1",
                     -1, &s, nullptr);
  std::mt19937 rng(1);
  RawRec r;
  for (auto _ : st) {
    sqlite3_reset(s);
    sqlite3_bind_int64(s, 1, 1 + rng() % kRows);
    if (sqlite3_step(s) == SQLITE_ROW) readRaw(s, r);
    benchmark::DoNotOptimize(r);
  }
  sqlite3_finalize(s);
  st.SetItemsProcessed(st.iterations());
}

void BM_FileFetch(benchmark::State& st) {
  // The same seed as BM_RawFetch, so both ways ask for the same sequence of ids, from 1 to kRows.
  std::mt19937 rng(1);
  for (auto _ : st) {
    BV.VendorID = 1 + rng() % kRows;
    benchmark::DoNotOptimize(Access_BenchVendor.TryFetch(BV.KeyVendorID));
  }
  st.SetItemsProcessed(st.iterations());
}

void BM_RawInsert(benchmark::State& st) {
  sqlite3* h = raw();
  for (auto _ : st) {
    st.PauseTiming();
    // Emptied outside the timing, so ids from 1 can be inserted again and each iteration starts
    // from an empty table.
    sqlite3_exec(h, "DELETE FROM BenchWork", nullptr, nullptr, nullptr);
    st.ResumeTiming();
    sqlite3_stmt* s = nullptr;
    sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    // The case-blind key's folded column is written as the store writes it.
    sqlite3_prepare_v2(h,
                       "INSERT INTO BenchWork (VendorID, VendorName, City, Balance, Created, twk_fold_VendorName) "
                       "VALUES (?1,?2,?3,?4,?5,?6)",
                       -1, &s, nullptr);
    RawRec r;
    for (uint32_t i = 1; i <= kInserts; ++i) {
      r.id = i;
      // Scatters the names so they do not arrive in key order: with 20,000 rows, i = 1, 2, 3 give
      // 7919, 15838, 3757. 7919 shares no factor with either kRows and kInserts is below kRows, so
      // no name repeats within an iteration.
      r.name = "Vendor " + std::to_string((i * 7919u) % kRows);
      r.city = "Springfield";
      r.balance = i * 13 % 100000;
      r.created = 70000 + int32_t(i % 3000);
      sqlite3_bind_int64(s, 1, r.id);
      // SQLITE_STATIC makes no copy: the strings must stay unchanged until the step below has run.
      sqlite3_bind_text(s, 2, r.name.data(), int(r.name.size()), SQLITE_STATIC);
      sqlite3_bind_text(s, 3, r.city.data(), int(r.city.size()), SQLITE_STATIC);
      sqlite3_bind_int64(s, 4, r.balance);
      sqlite3_bind_int(s, 5, r.created);
      std::string fold = rt::foldKey(r.name);
      sqlite3_bind_text(s, 6, fold.data(), int(fold.size()), SQLITE_STATIC);
      sqlite3_step(s);
      sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
  }
  st.SetItemsProcessed(st.iterations() * kInserts);
}

void BM_FileInsert(benchmark::State& st) {
  for (auto _ : st) {
    st.PauseTiming();
    Access_BenchWork.Open();
    // Runs and commits on the raw connection before the store's transaction begins, so the two do
    // not compete for the write lock.
    sqlite3_exec(raw(), "DELETE FROM BenchWork", nullptr, nullptr, nullptr);
    st.ResumeTiming();
    db::Transaction work2(10, {Access_BenchWork});
    for (uint32_t i = 1; i <= kInserts; ++i) {
      fill(BW, i, kRows);
      Access_BenchWork.TryInsert();
    }
    // Inside the timing, as the COMMIT of BM_RawInsert is.
    work2.Commit();
  }
  st.SetItemsProcessed(st.iterations() * kInserts);
}

void BM_ViewPage100(benchmark::State& st) {
  db::View v(Access_BenchVendor);
  v.order(BV.KeyVendorName);
  v.Open();
  std::mt19937 rng(7);
  // Each page is timed on its own because the goal is a median, which the library's average over
  // iterations cannot give.
  std::vector<double> times;
  for (auto _ : st) {
    auto t0 = twkbench::Clock::now();
    BV.VendorName = "Vendor " + std::to_string(rng() % kRows);
    v.SetFrom();
    std::size_t n = v.Page(100, (rng() & 1) != 0, nullptr);
    benchmark::DoNotOptimize(n);
    times.push_back(std::chrono::duration<double, std::milli>(twkbench::Clock::now() - t0).count());
  }
  std::sort(times.begin(), times.end());
  if (!times.empty()) st.counters["median_ms"] = times[times.size() / 2];
}

BENCHMARK(BM_RawKeyOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileKeyOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawFetch);
BENCHMARK(BM_FileFetch);
// A fixed count keeps the library from repeating such long iterations to fill its minimum time.
BENCHMARK(BM_RawInsert)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FileInsert)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ViewPage100)->Unit(benchmark::kMicrosecond);

}  // namespace

// The names must match the registered benchmarks: one not found gives NaN, and its goal line is
// left out. Each call returns true, so the chain registers all four. File layer 18 ms against raw
// 10 ms would print 1.80x and be met.
const bool goals = twkbench::timeRatio("key-order reading, file layer against raw SQLite", "BM_FileKeyOrder",
                                       "BM_RawKeyOrder", 2.0) &&
                   twkbench::timeRatio("fetch by unique key", "BM_FileFetch", "BM_RawFetch", 2.0) &&
                   twkbench::timeRatio("inserts in one transaction", "BM_FileInsert", "BM_RawInsert", 2.0) &&
                   twkbench::goal("page of 100 rows of a view from a key position", [](const twkbench::Figures& f) {
                     const double ms = f.counter("BM_ViewPage100", "median_ms");
                     return twkbench::Outcome{twkbench::fixed(ms, 3) + " ms median", "under 2 ms", ms < 2};
                   });

int main(int argc, char** argv) {
  return twkbench::main(
      argc, argv, "db_bench",
      [] {
        // Called from within twkbench::main, after the size has been read; any earlier and the
        // full counts would be used.
        setup();
        Access_BenchWork.Open();
        return 0;
      },
      [] { company.Close(); });
}
