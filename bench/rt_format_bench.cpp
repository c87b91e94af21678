// FORMAT and DEFORMAT throughput.
#include <benchmark/benchmark.h>

#include <vector>

#include "rt/datetime.h"
#include "rt/picture.h"

namespace {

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
    benchmark::DoNotOptimize(picture.format(values[i++ & 1023]));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatMoneyParsedPicture);

void BM_FormatMoneyPictureText(benchmark::State& state) {
  const auto values = moneyValues();
  std::size_t i = 0;
  for (auto _ : state) {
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

}  // namespace

BENCHMARK_MAIN();
