// What one power of Land's one-sided test and one sample-size search cost natively, on the
// cases that bench/power_r_vs_native.R times in R's power_land_test(). Each benchmark's name
// carries its arguments, from which the R script builds the same call, and its label the
// answer (n,power for a search), with which the script checks that both computed the same.
// Cases named "slow" are those where R takes minutes: the R script times them only on
// request.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "land.h"

namespace {

struct power_case {
  const char* alternative;
  double n, sdlog, ratio, conf;
  bool slow;
};

struct plan_case {
  const char* alternative;
  double sdlog, ratio, conf, power;
  bool slow;
};

// The examples of ?power_land_test and the README, larger n and extreme levels, and the
// case where R's power takes about a minute (n = 3, sdlog = 200).
const power_case power_cases[] = {
    {"less", 10, 1, 0.5, 0.95, false},      {"greater", 10, 1, 2, 0.95, false},
    {"less", 30, 1.5, 0.6, 0.975, false},   {"less", 200, 1, 0.85, 0.999, false},
    {"greater", 1000, 0.4, 1.05, 0.9, false}, {"less", 3, 200, 0.5, 0.95, true},
};

// The search of ?power_land_test (n = 30), one ending at n = 3, one with over a hundred
// observations at 0.99, and the target out of reach at sdlog = 50 (R: ten minutes).
const plan_case plan_cases[] = {
    {"less", 1, 0.5, 0.95, 0.8, false},    {"less", 0.1, 0.5, 0.95, 0.9, false},
    {"less", 2, 0.3, 0.99, 0.9, false},    {"greater", 0.8, 1.5, 0.9, 0.95, false},
    {"less", 50, 0.5, 0.95, 0.8, true},
};

// Arguments in names with %g (every case's arguments read back exactly from it), answers
// in labels with all 17 digits.
std::string num(double x, const char* format = "%g") {
  char buf[32];
  std::snprintf(buf, sizeof buf, format, x);
  return buf;
}

void register_all() {
  for (const power_case& c : power_cases) {
    const bool less = std::string(c.alternative) == "less";
    const std::string name = std::string(c.slow ? "slow_" : "") + "power/" + c.alternative +
                             "/n:" + num(c.n) + "/sdlog:" + num(c.sdlog) + "/ratio:" +
                             num(c.ratio) + "/conf:" + num(c.conf);
    benchmark::RegisterBenchmark(name.c_str(), [c, less](benchmark::State& state) {
      double p = 0;
      for (auto _ : state) {
        p = less ? land::lognormal_power_less(c.n, c.sdlog, c.ratio, c.conf)
                 : land::lognormal_power_greater(c.n, c.sdlog, c.ratio, c.conf);
        benchmark::DoNotOptimize(p);
      }
      state.SetLabel(num(p, "%.17g"));
    })->Unit(benchmark::kMillisecond)->Iterations(c.slow ? 1 : 3);
  }
  for (const plan_case& c : plan_cases) {
    const bool less = std::string(c.alternative) == "less";
    const std::string name = std::string(c.slow ? "slow_" : "") + "sample_size/" +
                             c.alternative + "/sdlog:" + num(c.sdlog) + "/ratio:" +
                             num(c.ratio) + "/conf:" + num(c.conf) + "/power:" + num(c.power);
    benchmark::RegisterBenchmark(name.c_str(), [c, less](benchmark::State& state) {
      land::sample_size s{0, 0};
      for (auto _ : state) {
        s = less ? land::lognormal_sample_size_less(c.sdlog, c.ratio, c.conf, c.power)
                 : land::lognormal_sample_size_greater(c.sdlog, c.ratio, c.conf, c.power);
        benchmark::DoNotOptimize(s);
      }
      state.SetLabel(num(s.n) + ";" + num(s.power, "%.17g"));
    })->Unit(benchmark::kMillisecond)->Iterations(c.slow ? 1 : 3);
  }
}

}  // namespace

int main(int argc, char** argv) {
  register_all();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
