// FORMAT and DEFORMAT throughput: a report of 100,000 amounts formats them in well under a second.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_support.h"
#include "rt/datetime.h"
#include "rt/picture.h"

namespace {

// A fixed spread of both signs, the same in each run: the scaled integers go from -300000000000 at
// i = 0 to 548423976873 at i = 1023. The product needs the 64-bit i.
std::vector<rt::Decimal> moneyValues() {
  std::vector<rt::Decimal> v;
  for (long long i = 0; i < 1024; ++i)
    v.push_back(rt::Decimal::fromScaled((i * 7919 * 104729) % 1000000000000 - 300000000000, 2));
  return v;
}

void BM_FormatMoneyParsedPicture(benchmark::State& state) {
  const rt::Picture picture("@n-15.2");
  const auto values = moneyValues();
  std::size_t i = 0;
  for (auto _ : state) {
    // The mask works as a modulo because there are 1,024 values, a power of two: i = 1024 reads
    // value 0 again.
    benchmark::DoNotOptimize(picture.format(values[i++ & 1023]));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatMoneyParsedPicture);

void BM_FormatMoneyPictureText(benchmark::State& state) {
  const auto values = moneyValues();
  std::size_t i = 0;
  for (auto _ : state) {
    // The picture goes in as text on each call, so the cost of handling that text is part of this
    // figure, unlike in the benchmark above.
    benchmark::DoNotOptimize(rt::format(values[i++ & 1023], "@n-15.2"));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatMoneyPictureText);

void BM_FormatDate(benchmark::State& state) {
  const rt::Picture picture("@d01b");
  rt::Date d = rt::date(1, 1, 2020);
  for (auto _ : state) {
    benchmark::DoNotOptimize(picture.format(static_cast<long long>(d++)));
    // The date was already advanced, so both 1 January 2020 and 1 January 2030 get formatted
    // before the cycle restarts. This comparison is part of the time measured.
    if (d > rt::date(1, 1, 2030)) d = rt::date(1, 1, 2020);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatDate);

void BM_DeformatMoney(benchmark::State& state) {
  const rt::Picture picture("@n-15.2");
  for (auto _ : state) benchmark::DoNotOptimize(picture.deformat("    -1,234,567.89"));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DeformatMoney);

const bool goals = [] {
  auto perValue = [](const char* what, const char* name) {
    // The name is captured by value because perValue has returned by the time the callback runs.
    // It must match a registered benchmark function. At the limit of 2,000 ns, 100,000 amounts
    // take 0.2 seconds.
    twkbench::goal(what, [name](const twkbench::Figures& f) {
      const double ns = f.time(name) * 1e9;
      return twkbench::Outcome{twkbench::fixed(ns, 0) + " ns per value", "under 2,000 ns", ns < 2000};
    });
  };
  perValue("FORMAT of an amount, picture parsed once", "BM_FormatMoneyParsedPicture");
  perValue("FORMAT of an amount, picture as text", "BM_FormatMoneyPictureText");
  perValue("FORMAT of a date", "BM_FormatDate");
  perValue("DEFORMAT of an amount", "BM_DeformatMoney");
  return true;
}();

}  // namespace

TWK_BENCHMARK_MAIN("rt_format_bench")
