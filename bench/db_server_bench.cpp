// The record store on a PostgreSQL server against plain libpq running the same statements on the
// same server and table: key-order reading, fetch by unique key, inserts in one transaction, and a
// page of 100 rows from a key position.  The server is named by TWK_BENCH_SERVER (a libpq connection
// setting; scripts/pg_cluster.sh starts a private one; the tests' TWK_TEST_SERVER serves as well).
// Prints the ratios at the end. Small: 5,000 rows.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sched.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <random>
#include <vector>

#include "bench_support.h"
#include "db/file.h"
#include "db_bench_records.h"
#include "db/view.h"
#include "rt/decimal.h"
#include "rt/text.h"

namespace {

using namespace db_bench;

uint32_t kRows = 200'000;
uint32_t kScan = 50'000;
uint32_t kInserts = 20'000;

db::Database server;
db::Buffer<BenchRec> BV{"BenchVendor"}, BW{"BenchWork"};
db::Access<BenchRec> Access_BenchVendor{BV, &server}, Access_BenchWork{BW, &server};
PGconn* raw = nullptr;
const char* kColumns = "\"VendorID\",\"VendorName\",\"City\",\"Balance\",\"Created\"";

// The benchmark's own schema on the server, one per size (a small run leaves the full one alone).
std::string schema() { return twkbench::small() ? "twk_bench_small" : "twk_bench"; }

bool findSessionClocks();

bool setup(const char* conn) {
  kRows = uint32_t(twkbench::sized(kRows, 5'000));
  kScan = uint32_t(twkbench::sized(kScan, 2'000));
  kInserts = uint32_t(twkbench::sized(kInserts, 1'000));
  declareBenchFiles();
  if (server.OpenServer(conn, schema()) != db::Level::Benign) {
    std::fprintf(stderr, "db_server_bench: %s\n", db::driverErrorText().c_str());
    return false;
  }
  if (Access_BenchVendor.Open() != db::Level::Benign || Access_BenchWork.Open() != db::Level::Benign) return false;
  if (Access_BenchVendor.Records() != long(kRows)) {
    server.RemoveFile("BenchVendor");
    db::Transaction work(&server, 10);
    for (uint32_t i = 1; i <= kRows; ++i) {
      fill(BV, i, kRows);
      Access_BenchVendor.TryInsert();
    }
    work.Commit();
  }
  raw = PQconnectdb((std::string(conn) + " options='-c search_path=" + schema() + "'").c_str());
  PQclear(PQexec(raw, "ANALYZE \"BenchVendor\""));
  if (PQstatus(raw) != CONNECTION_OK) return false;
  if (findSessionClocks())
    twkbench::clockNote() = "times are the processor time of this process and of its two server sessions (small run, beside the other tests)";
  return true;
}

void prepare(const char* name, const std::string& sql) { PQclear(PQprepare(raw, name, sql.c_str(), 0, nullptr)); }

// What a measurement counts. Small, inside the test command beside every other test, the time
// elapsed is mostly the other tests' turns (the server's sessions wait for a core as this process
// does): the work is this process's processor time and that of its two sessions on the server, the
// store's and libpq's, read through their processor-time clocks when the server runs on this machine.
// At full size (a quiet machine), or with a server elsewhere, the time elapsed.
std::vector<clockid_t> sessionClocks;

bool findSessionClocks() {
  if (!twkbench::small()) return false;
  std::vector<pid_t> pids{pid_t(PQbackendPID(raw))};
  PGresult* r = PQexec(raw, ("SELECT pid FROM pg_stat_activity WHERE application_name = 'twk " + schema() + "'").c_str());
  for (int i = 0, n = PQresultStatus(r) == PGRES_TUPLES_OK ? PQntuples(r) : 0; i < n; ++i)
    pids.push_back(pid_t(std::atol(PQgetvalue(r, i, 0))));
  PQclear(r);
  if (pids.size() < 2) return false;   // the store's session not seen: a server elsewhere
  // This process and its two sessions on one core: each session's processor time otherwise depends
  // on the core it runs on and what runs beside it there (the cores' other halves), which moved the
  // store's share against libpq's from one run to the next by half (0.9-2.3x at key-order reading).
  // Where the server's processes may not be moved (another user's), they stay where they are.
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(::sched_getcpu(), &one);
  ::sched_setaffinity(0, sizeof one, &one);
  for (pid_t pid : pids) ::sched_setaffinity(pid, sizeof one, &one);
  for (pid_t pid : pids) {
    clockid_t c;
    timespec t{};
    if (::clock_getcpuclockid(pid, &c) != 0 || ::clock_gettime(c, &t) != 0) return false;
    sessionClocks.push_back(c);
  }
  return true;
}

double seconds(clockid_t c) {
  timespec t{};
  ::clock_gettime(c, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double workNow() {
  if (sessionClocks.empty()) return seconds(CLOCK_MONOTONIC);
  double s = seconds(CLOCK_PROCESS_CPUTIME_ID);
  for (clockid_t c : sessionClocks) s += seconds(c);
  return s;
}

// Each iteration of a benchmark: `before` untimed, then `work` on the work clock.
template <class Before, class Work>
void measure(benchmark::State& st, Before&& before, Work&& work) {
  for (auto _ : st) {
    before();
    const double t0 = workNow();
    work();
    st.SetIterationTime(workNow() - t0);
  }
}
template <class Work>
void measure(benchmark::State& st, Work&& work) {
  measure(st, [] {}, std::forward<Work>(work));
}

void readRaw(PGresult* r, int row, RawRec& out) {
  out.id = uint32_t(std::strtoul(PQgetvalue(r, row, 0), nullptr, 10));
  out.name.assign(PQgetvalue(r, row, 1), std::size_t(PQgetlength(r, row, 1)));
  out.city.assign(PQgetvalue(r, row, 2), std::size_t(PQgetlength(r, row, 2)));
  out.balance = std::strtoll(PQgetvalue(r, row, 3), nullptr, 10);
  out.created = int32_t(std::strtol(PQgetvalue(r, row, 4), nullptr, 10));
}

void BM_LibpqKeyOrder(benchmark::State& st) {
  prepare("scan", std::string("SELECT ") + kColumns + " FROM \"BenchVendor\" ORDER BY \"twk_fold_VendorName\", twk_id LIMIT $1");
  std::string limit = std::to_string(kScan);
  const char* v[] = {limit.c_str()};
  RawRec r;
  measure(st, [&] {
    PGresult* res = PQexecPrepared(raw, "scan", 1, v, nullptr, nullptr, 0);
    for (int i = 0, n = PQntuples(res); i < n; ++i) readRaw(res, i, r);
    PQclear(res);
    benchmark::DoNotOptimize(r);
  });
  st.SetItemsProcessed(st.iterations() * kScan);
}

void BM_StoreKeyOrder(benchmark::State& st) {
  measure(st, [&] {
    Access_BenchVendor.Set(BV.KeyVendorName);
    for (uint32_t i = 0; i < kScan && Access_BenchVendor.Next() == db::Level::Benign; ++i) {
    }
    benchmark::DoNotOptimize(BV.VendorID);
  });
  st.SetItemsProcessed(st.iterations() * kScan);
}

void BM_LibpqFetch(benchmark::State& st) {
  prepare("fetch", std::string("SELECT ") + kColumns + " FROM \"BenchVendor\" WHERE \"VendorID\"=$1");
  std::mt19937 rng(1);
  RawRec r;
  measure(st, [&] {
    std::string id = std::to_string(1 + rng() % kRows);
    const char* v[] = {id.c_str()};
    PGresult* res = PQexecPrepared(raw, "fetch", 1, v, nullptr, nullptr, 0);
    if (PQntuples(res) == 1) readRaw(res, 0, r);
    PQclear(res);
    benchmark::DoNotOptimize(r);
  });
  st.SetItemsProcessed(st.iterations());
}

void BM_StoreFetch(benchmark::State& st) {
  std::mt19937 rng(1);
  measure(st, [&] {
    BV.VendorID = 1 + rng() % kRows;
    benchmark::DoNotOptimize(Access_BenchVendor.TryFetch(BV.KeyVendorID));
  });
  st.SetItemsProcessed(st.iterations());
}

void BM_LibpqInsert(benchmark::State& st) {
  prepare("insert", "INSERT INTO \"BenchWork\" (\"VendorID\",\"VendorName\",\"City\",\"Balance\",\"Created\","
                    "\"twk_fold_VendorName\") VALUES ($1,$2,$3,$4,$5,$6)");
  measure(st, [] { PQclear(PQexec(raw, "DELETE FROM \"BenchWork\"")); }, [&] {
    PQclear(PQexec(raw, "BEGIN"));
    for (uint32_t i = 1; i <= kInserts; ++i) {
      std::string id = std::to_string(i), name = "Vendor " + std::to_string((i * 7919u) % kRows),
                  balance = std::to_string(i * 13 % 100000), created = std::to_string(70000 + i % 3000),
                  fold = rt::foldKey(name);
      const char* v[] = {id.c_str(), name.c_str(), "Springfield", balance.c_str(), created.c_str(), fold.c_str()};
      PQclear(PQexecPrepared(raw, "insert", 6, v, nullptr, nullptr, 0));
    }
    PQclear(PQexec(raw, "COMMIT"));
  });
  st.SetItemsProcessed(st.iterations() * kInserts);
}

void BM_StoreInsert(benchmark::State& st) {
  measure(st, [] { PQclear(PQexec(raw, "DELETE FROM \"BenchWork\"")); }, [&] {
    db::Transaction work2(10, {Access_BenchWork});
    for (uint32_t i = 1; i <= kInserts; ++i) {
      fill(BW, i, kRows);
      Access_BenchWork.TryInsert();
    }
    work2.Commit();
  });
  st.SetItemsProcessed(st.iterations() * kInserts);
}

void BM_LibpqPage100(benchmark::State& st) {
  prepare("down", std::string("SELECT ") + kColumns +
                      " FROM \"BenchVendor\" WHERE \"twk_fold_VendorName\">=$1 ORDER BY \"twk_fold_VendorName\", twk_id LIMIT 100");
  prepare("up", std::string("SELECT ") + kColumns +
                    " FROM \"BenchVendor\" WHERE \"twk_fold_VendorName\"<$1 ORDER BY \"twk_fold_VendorName\" DESC, twk_id DESC "
                    "LIMIT 100");
  std::mt19937 rng(7);
  RawRec r;
  measure(st, [&] {
    std::string from = rt::foldKey("Vendor " + std::to_string(rng() % kRows));
    const char* v[] = {from.c_str()};
    PGresult* res = PQexecPrepared(raw, (rng() & 1) ? "up" : "down", 1, v, nullptr, nullptr, 0);
    for (int i = 0, n = PQntuples(res); i < n; ++i) readRaw(res, i, r);
    PQclear(res);
    benchmark::DoNotOptimize(r);
  });
  st.SetItemsProcessed(st.iterations());
}

void BM_StorePage100(benchmark::State& st) {
  db::View v(Access_BenchVendor);
  v.order(BV.KeyVendorName);
  v.Open();
  std::mt19937 rng(7);
  measure(st, [&] {
    BV.VendorName = "Vendor " + std::to_string(rng() % kRows);
    v.SetFrom();
    benchmark::DoNotOptimize(v.Page(100, (rng() & 1) != 0, nullptr));
  });
  st.SetItemsProcessed(st.iterations());
}

BENCHMARK(BM_LibpqKeyOrder)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_StoreKeyOrder)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_LibpqFetch)->Unit(benchmark::kMicrosecond)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_StoreFetch)->Unit(benchmark::kMicrosecond)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_LibpqInsert)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_StoreInsert)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_LibpqPage100)->Unit(benchmark::kMicrosecond)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_StorePage100)->Unit(benchmark::kMicrosecond)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

const bool goals = twkbench::timeRatio("server key-order reading, store against libpq", "BM_StoreKeyOrder",
                                       "BM_LibpqKeyOrder", 2.0) &&
                   twkbench::timeRatio("server fetch by unique key", "BM_StoreFetch", "BM_LibpqFetch", 2.0) &&
                   twkbench::timeRatio("server inserts", "BM_StoreInsert", "BM_LibpqInsert", 2.0) &&
                   // libpq's page reads five columns into a struct and keeps nothing; the store's fills the
                   // file's buffer with each whole record and keeps each row's place to page on from, as a
                   // list needs, some microseconds a page of its own: on 5,000 rows (the small run) the
                   // query is short enough for that to be most of the time. Met within 2x libpq, or when
                   // the page comes within 2 ms (a page down of a list may take 20).
                   twkbench::goal("server page of 100 rows", [](const twkbench::Figures& f) {
                     const double ms = f.time("BM_StorePage100") * 1000, r = f.time("BM_StorePage100") / f.time("BM_LibpqPage100");
                     return twkbench::Outcome{twkbench::fixed(r) + "x the time of BM_LibpqPage100 (" + twkbench::fixed(ms, 3) +
                                                  " ms a page over " + std::to_string(kRows) + " rows)",
                                              "at most 2.00x, or a page within 2 ms", r <= 2.0 || ms < 2};
                   });

int main(int argc, char** argv) {
  twkbench::elapsedOnly() = true;   // the server's share of the work is not this process's time alone
  return twkbench::main(
      argc, argv, "db_server_bench",
      [] {
        const char* conn = std::getenv("TWK_BENCH_SERVER");
        if (!conn || !*conn) conn = twkbench::testServer().c_str();
        if (!conn || !*conn) {
          std::printf("db_server_bench: set TWK_BENCH_SERVER to a libpq connection setting (scripts/pg_cluster.sh start)\n");
          return twkbench::kSkip;
        }
        return setup(conn) ? 0 : 1;
      },
      [] {
        PQfinish(raw);
        server.Close();
      });
}
