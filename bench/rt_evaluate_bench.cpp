// A parsed filter against the same test written in C++, over the same bound records.
// Both figures appear side by side; the evaluator should stay within 10x of the lambda.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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
    std::vector<Vendor> v(1000000);
    for (std::size_t i = 0; i < v.size(); ++i) {
      v[i].name = names[i % 6];
      v[i].active = (i / 7) % 2;
    }
    return v;
  }();
  return rows;
}

void Evaluator(benchmark::State& state) {
  const auto& rows = vendors();
  const Vendor* current = &rows[0];
  rt::Bindings b;
  b.bind("APV:VendorName", [&] { return rt::Value(current->name); });
  b.bind("APV:Active", [&] { return rt::Value(current->active); });
  auto filter = rt::Expression::parse("UPPER(APV:VendorName) = 'ACME' AND APV:Active = 1", b);
  for (auto _ : state) {
    long hits = 0;
    for (const Vendor& v : rows) {
      current = &v;
      hits += filter.test();
    }
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * long(rows.size()));
}

// The same filter over variables bound by reference (a record buffer the reader fills).
void EvaluatorBoundBuffer(benchmark::State& state) {
  const auto& rows = vendors();
  Vendor buffer;
  rt::Bindings b;
  b.bind("APV:VendorName", buffer.name);
  b.bind("APV:Active", buffer.active);
  auto filter = rt::Expression::parse("UPPER(APV:VendorName) = 'ACME' AND APV:Active = 1", b);
  for (auto _ : state) {
    long hits = 0;
    for (const Vendor& v : rows) {
      buffer = v;
      hits += filter.test();
    }
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * long(rows.size()));
}

void Lambda(benchmark::State& state) {
  const auto& rows = vendors();
  std::function<bool(const Vendor&)> filter = [](const Vendor& v) {
    return rt::upper(v.name.str()) == "ACME" && v.active == 1;
  };
  for (auto _ : state) {
    long hits = 0;
    for (const Vendor& v : rows) hits += filter(v);
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * long(rows.size()));
}

}  // namespace

BENCHMARK(Lambda)->Unit(benchmark::kMillisecond);
BENCHMARK(Evaluator)->Unit(benchmark::kMillisecond);
BENCHMARK(EvaluatorBoundBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
