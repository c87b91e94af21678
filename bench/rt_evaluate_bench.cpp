// A parsed filter against the same test written directly in C++ (no allocation, no indirect
// call), over the same records. The figures appear side by side, and each evaluator run reports
// "x_direct", its time per row over the direct filter's: it should stay at most 10 where the names
// are read in place (getters of a text or an integer, as a record view binds its fields; variables
// of a record buffer). Getters that make a value at each row are shown too: their own copies and
// allocations cost more than the filter.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bench_support.h"
#include "rt/evaluate.h"
#include "rt/text.h"

namespace {

struct Vendor {
  rt::String<50> name;
  uint8_t active = 0;
};

const std::vector<Vendor>& vendors() {
  static const std::vector<Vendor> rows = [] {
    const char* names[] = {"Acme", "acme", "Brick & Mortar Supply Company", "Concrete Partners",
                           "ACME", "Delta Electrical Contractors of the Valley"};
    std::vector<Vendor> v(std::size_t(twkbench::sized(1'000'000, 100'000)));
    for (std::size_t i = 0; i < v.size(); ++i) {
      v[i].name = names[i % 6];
      v[i].active = (i / 7) % 2;
    }
    return v;
  }();
  return rows;
}

// UPPER(name) = 'ACME' AND active = 1, as one would write it by hand, in the same order.
bool directFilter(const Vendor& v) {
  const std::string_view name = v.name;
  if (name.size() != 4) return false;
  for (std::size_t i = 0; i < 4; ++i) {
    const char c = name[i] >= 'a' && name[i] <= 'z' ? char(name[i] - 'a' + 'A') : name[i];
    if (c != "ACME"[i]) return false;
  }
  return v.active == 1;
}

using Clock = twkbench::Clock;

// Seconds per row of the direct filter: the best of a few passes.
double directPerRow() {
  static const double perRow = [] {
    const auto& rows = vendors();
    double best = 1e9;
    for (int pass = 0; pass < 5; ++pass) {
      const auto start = Clock::now();
      long hits = 0;
      for (const Vendor& v : rows) hits += directFilter(v);
      benchmark::DoNotOptimize(hits);
      best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best / double(rows.size());
  }();
  return perRow;
}

// Runs `pass` (one pass over every row) for the benchmark and reports its time over the direct filter's.
template <class Pass>
void measure(benchmark::State& state, Pass pass) {
  const double direct = directPerRow();
  const auto& rows = vendors();
  double best = 1e9;
  for (auto _ : state) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(pass());
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  state.SetItemsProcessed(state.iterations() * long(rows.size()));
  state.counters["x_direct"] = best / double(rows.size()) / direct;
}

void Direct(benchmark::State& state) {
  measure(state, [] {
    long hits = 0;
    for (const Vendor& v : vendors()) hits += directFilter(v);
    return hits;
  });
}

// The filter over getters of the current row, as a record view binds its fields: a text seen in
// place, an integer as it is.
void Evaluator(benchmark::State& state) {
  const auto& rows = vendors();
  const Vendor* current = &rows[0];
  rt::Bindings b;
  b.bindText("APV:VendorName", [&] { return std::string_view(current->name); });
  b.bindInteger("APV:Active", [&] { return static_cast<long long>(current->active); });
  auto filter = rt::Expression::parse("UPPER(APV:VendorName) = 'ACME' AND APV:Active = 1", b);
  measure(state, [&] {
    long hits = 0;
    for (const Vendor& v : rows) {
      current = &v;
      hits += filter.test();
    }
    return hits;
  });
}

// The same over getters that make a value at each row (and, for a long name, allocate its copy):
// the getter's own cost, shown beside the others.
void EvaluatorValueGetters(benchmark::State& state) {
  const auto& rows = vendors();
  const Vendor* current = &rows[0];
  rt::Bindings b;
  b.bind("APV:VendorName", [&] { return rt::Value(current->name); });
  b.bind("APV:Active", [&] { return rt::Value(current->active); });
  auto filter = rt::Expression::parse("UPPER(APV:VendorName) = 'ACME' AND APV:Active = 1", b);
  measure(state, [&] {
    long hits = 0;
    for (const Vendor& v : rows) {
      current = &v;
      hits += filter.test();
    }
    return hits;
  });
}

// The same filter over variables bound by reference (a record buffer the reader fills).
void EvaluatorBoundBuffer(benchmark::State& state) {
  const auto& rows = vendors();
  Vendor buffer;
  rt::Bindings b;
  b.bind("APV:VendorName", buffer.name);
  b.bind("APV:Active", buffer.active);
  auto filter = rt::Expression::parse("UPPER(APV:VendorName) = 'ACME' AND APV:Active = 1", b);
  measure(state, [&] {
    long hits = 0;
    for (const Vendor& v : rows) {
      buffer = v;
      hits += filter.test();
    }
    return hits;
  });
}

}  // namespace

BENCHMARK(Direct)->Unit(benchmark::kMillisecond);
BENCHMARK(Evaluator)->Unit(benchmark::kMillisecond);
BENCHMARK(EvaluatorBoundBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(EvaluatorValueGetters)->Unit(benchmark::kMillisecond);

namespace {
const bool goals = [] {
  for (const char* name : {"Evaluator", "EvaluatorBoundBuffer"})
    twkbench::goal(std::string(name) + ": the filter's time per row over a direct C++ filter's",
                   [name](const twkbench::Figures& f) {
                     const double x = f.counter(name, "x_direct");
                     return twkbench::Outcome{twkbench::fixed(x, 1) + "x", "at most 10x", x <= 10};
                   });
  return true;
}();
}  // namespace

TWK_BENCHMARK_MAIN("rt_evaluate_bench")
