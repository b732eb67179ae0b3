// What one call of the UMPU pair of Land's H costs. Every evaluation of Land's equation is
// a complete unbiased-region solve (a new record, two quantile searches, the sine-weighted
// mass and a Newton iteration), so the time is reported beside the number of integrand
// evaluations of one call and the nanoseconds each of them takes.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "land.h"

namespace {

void BM_H_two_sided_umpu(benchmark::State& state) {
  const double n = static_cast<double>(state.range(0));
  const double s = static_cast<double>(state.range(1)) / 100;
  const double conf = static_cast<double>(state.range(2)) / 1000;

  // Evaluations of one call, counted outside the timed loop: the count is a pure function
  // of the arguments.
  land::reset_eval_count();
  benchmark::DoNotOptimize(land::H_two_sided_umpu(n, s, conf));
  const std::int64_t evals = land::eval_count();

  for (auto _ : state) {
    benchmark::DoNotOptimize(land::H_two_sided_umpu(n, s, conf));
  }
  state.counters["evals"] = static_cast<double>(evals);
  // Seconds per evaluation, shown in the counter's own units (ns with the default format).
  state.counters["time_per_eval"] = benchmark::Counter(
      static_cast<double>(evals) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Arguments: n, 100 s, 1000 conf.
BENCHMARK(BM_H_two_sided_umpu)
    ->Args({3, 50, 950})
    ->Args({3, 100, 990})
    ->Args({11, 50, 950})
    ->Args({11, 200, 950})
    ->Args({30, 100, 990})
    ->Args({101, 10, 950})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
