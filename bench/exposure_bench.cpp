// What the noncentral t and the exposure statistics cost per call, with the integrand
// evaluations of one call as a counter: a tail (ordinary and far out), a quantile and a
// noncentrality, and the tolerance factor, percentile limit and exceedance limit of samples
// from n = 3 to 2000, EN 689's U_T among them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "land.h"

namespace {

std::string num(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", x);
  return buf;
}

template <class Call>
void run(benchmark::State& state, Call call) {
  double sink = 0;
  land::reset_eval_count();
  call();
  state.counters["evals"] = static_cast<double>(land::eval_count());
  for (auto _ : state) {
    sink += call();
    benchmark::DoNotOptimize(sink);
  }
}

void register_all() {
  struct tail_case {
    double nu, delta, t;
  };
  // An ordinary point, a tail of 1e-200, a steep normal factor (delta = t = 1e4) and a
  // million degrees of freedom.
  for (const tail_case c : {tail_case{9, 1.5, 2}, tail_case{9, 1.5, -40}, tail_case{2, 1e4, 1e4},
                            tail_case{1e6, 3, 3.5}}) {
    const std::string args = "/nu:" + num(c.nu) + "/delta:" + num(c.delta) + "/t:" + num(c.t);
    benchmark::RegisterBenchmark(("noncentral_t_cdf" + args).c_str(), [c](benchmark::State& s) {
      run(s, [c] { return land::noncentral_t_cdf(c.nu, c.delta, c.t); });
    });
  }
  benchmark::RegisterBenchmark("noncentral_t_quantile/nu:9/delta:1.5/p:0.95",
                               [](benchmark::State& s) {
                                 run(s, [] { return land::noncentral_t_quantile(9, 1.5, 0.95); });
                               });
  benchmark::RegisterBenchmark("noncentral_t_delta/nu:9/t:2/p:0.05", [](benchmark::State& s) {
    run(s, [] { return land::noncentral_t_delta(9, 2, 0.05); });
  });
  for (double n : {3.0, 6.0, 30.0, 2000.0}) {
    const std::string size = "/n:" + num(n);
    benchmark::RegisterBenchmark(("tolerance_factor" + size + "/0.95/0.70").c_str(),
                                 [n](benchmark::State& s) {
                                   run(s, [n] { return land::tolerance_factor(n, 0.95, 0.70); });
                                 });
    benchmark::RegisterBenchmark(
        ("percentile_ucl" + size + "/0.95/0.95").c_str(), [n](benchmark::State& s) {
          run(s, [n] { return land::percentile_ucl(n, 1, 0.8, 0.95, 0.95); });
        });
    benchmark::RegisterBenchmark(
        ("exceedance_ucl" + size + "/0.95").c_str(), [n](benchmark::State& s) {
          run(s, [n] { return land::exceedance_ucl(n, 1, 0.8, 10, 0.95); });
        });
  }
}

}  // namespace

int main(int argc, char** argv) {
  register_all();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
