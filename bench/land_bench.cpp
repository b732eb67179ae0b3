// What one call of Land's H and its neighbours costs, set against the floor that the
// algorithm fixes: the number of integrand evaluations times the cost of one bare
// evaluation of the tilted t density (a sincos, a log and an exp).
//
// The baseline runs the density's arithmetic, without the counter, on the very angles that
// a set of tilted-t quantile searches visits, so that it sees the same spread of arguments
// as the library's own evaluations. Every other row reports its time per call, its
// evaluations per call (counted once around a single call) and the nanoseconds per
// evaluation; the summary printed after the run divides the latter by the baseline's to
// give the overhead ratio, and takes the median of that ratio over the H grid.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "land.h"
#include "quadrature.h"
#include "root.h"
#include "tilted_t.h"

namespace {

// ---------------------------------------------------------------------------------------
// Baseline: the bare density on captured angles.

// One captured evaluation: the angle and the parameters of the distribution it belongs to.
struct captured_point {
  double theta, p, q, log_peak;
};

// The absolute tolerance of the library's quantile search on the angle.
constexpr double quantile_abs_tol = 5e-16;

// Replays the evaluations of tilted_t_quantile(nu, b, target) -- the record's two masses,
// then the root search on its distribution function -- with an integrand that notes each
// angle before evaluating the record's own density there.
void capture(double nu, double b, double target, std::vector<captured_point>& points) {
  const land::t_land_distribution dist(nu, b);
  std::size_t noted = 0;
  const auto noting = [&](double theta) {
    points.push_back({theta, dist.p, dist.q, dist.log_peak});
    ++noted;
    return dist.density(theta);
  };
  const double left = land::integrate_adaptive(noting, dist.lower_cutoff, dist.mode);
  const double total = land::integrate_adaptive(noting, dist.mode, dist.upper_cutoff) + left;
  const auto cdf = [&](double theta) {
    if (dist.lower_cutoff >= theta) return 0.0;
    if (theta >= dist.upper_cutoff) return 1.0;
    if (theta <= dist.mode) return land::integrate_adaptive(noting, dist.lower_cutoff, theta) / total;
    return (left + land::integrate_adaptive(noting, dist.mode, theta)) / total;
  };
  land::brent_root([&](double theta) { return cdf(theta) - target; }, dist.lower_cutoff,
                   dist.upper_cutoff, quantile_abs_tol);

  // The replay must make exactly the library's evaluations, or it is not the same work.
  land::reset_eval_count();
  land::tilted_t_quantile(nu, b, target);
  if (static_cast<std::size_t>(land::eval_count()) != noted) {
    std::fprintf(stderr, "baseline: replay of (%g, %g, %g) made %zu evaluations, library %lld\n",
                 nu, b, target, noted, static_cast<long long>(land::eval_count()));
  }
}

// Quantiles across the degrees of freedom and tilts that the H grid reaches.
const std::vector<captured_point>& baseline_points() {
  static const std::vector<captured_point> points = [] {
    std::vector<captured_point> all;
    for (double nu : {2.0, 4.0, 9.0, 29.0, 99.0, 999.0}) {
      for (double b : {-0.1, -0.5, -2.0}) {
        for (double target : {0.05, 0.95}) capture(nu, b, target, all);
      }
    }
    return all;
  }();
  return points;
}

// The arithmetic of t_land_distribution::density, less the counter.
inline double bare_density(const captured_point& x) {
  double sine, cosine;
  land::sin_cos(x.theta, &sine, &cosine);
  const double log_density =
      cosine > 0 ? (x.p + x.p + 1) * std::log(cosine) + x.q * sine : -INFINITY;
  const double e = log_density - x.log_peak;
  return e > land::exp_underflow ? std::exp(e) : 0;
}

// count bare evaluations, taken cyclically from the captured points starting at cursor,
// which is left where the next window starts.
void run_baseline(std::size_t count, std::size_t& cursor) {
  const std::vector<captured_point>& points = baseline_points();
  while (count > 0) {
    const std::size_t end = std::min(points.size(), cursor + count);
    for (std::size_t i = cursor; i < end; ++i) {
      double f = bare_density(points[i]);
      benchmark::DoNotOptimize(f);
    }
    count -= end - cursor;
    cursor = end == points.size() ? 0 : end;
  }
}

// The baseline on its own: one pass over every captured point per iteration.
void density_baseline(benchmark::State& state) {
  const std::size_t evals = baseline_points().size();
  std::size_t cursor = 0;
  for (auto _ : state) run_baseline(evals, cursor);
  state.counters["evals"] = static_cast<double>(evals);
  // An iteration-invariant rate of evals * 1e-9 per second, inverted, is ns per evaluation.
  state.counters["ns/eval"] = benchmark::Counter(
      evals * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// ---------------------------------------------------------------------------------------
// Library calls.

std::string num(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", x);
  return buf;
}

// Registers one call. Its evaluations are counted once around a single call; then each
// iteration times one call and, right after it, the same number of bare evaluations, so
// that the call and its floor are measured side by side under the same machine load. The
// reported time is the call's alone; "overhead" is the call's time per evaluation over the
// baseline's, summed over all iterations.
template <class Call>
void add_call(const std::string& name, double min_time, Call call, std::string label = "") {
  benchmark::RegisterBenchmark(
      name.c_str(),
      [call, label](benchmark::State& state) {
        using clock = std::chrono::steady_clock;
        land::reset_eval_count();
        benchmark::DoNotOptimize(call());
        const std::int64_t evals = land::eval_count();
        std::size_t cursor = 0;
        double call_seconds = 0, baseline_seconds = 0;
        for (auto _ : state) {
          const auto t0 = clock::now();
          benchmark::DoNotOptimize(call());
          const auto t1 = clock::now();
          run_baseline(static_cast<std::size_t>(evals), cursor);
          const auto t2 = clock::now();
          const double seconds = std::chrono::duration<double>(t1 - t0).count();
          state.SetIterationTime(seconds);
          call_seconds += seconds;
          baseline_seconds += std::chrono::duration<double>(t2 - t1).count();
        }
        const double iterations = static_cast<double>(state.iterations());
        state.counters["evals"] = static_cast<double>(evals);
        state.counters["ns/eval"] = call_seconds * 1e9 / iterations / evals;
        state.counters["base_ns"] = baseline_seconds * 1e9 / iterations / evals;
        state.counters["overhead"] = call_seconds / baseline_seconds;
        if (!label.empty()) state.SetLabel(label);
      })
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond)
      ->MinTime(min_time);
}

// The 1,000 inputs of the R comparison (bench/r_vs_native.R builds the same ones): s from
// 0.1 to 4, nu cycling through 2, 4, 9, 29, 99, the upper-limit level alternating in
// blocks of five between 0.05 and 0.95. Each is passed as the R routine passes it on,
// H(nu + 1, s, 1 - p).
double r_inputs_sum() {
  static const double nus[5] = {2, 4, 9, 29, 99};
  double sum = 0;
  for (int i = 0; i < 1000; ++i) {
    const double s = 0.1 + 3.9 * i / 999;
    const double nu = nus[i % 5];
    const double p = (i / 5) % 2 == 1 ? 0.95 : 0.05;
    sum += land::H(nu + 1, s, 1 - p);
  }
  return sum;
}

void register_all() {
  benchmark::RegisterBenchmark("baseline/density", density_baseline)->Unit(benchmark::kMicrosecond);

  for (double n : {3.0, 5.0, 10.0, 30.0, 100.0, 1000.0}) {
    for (double s : {0.1, 0.5, 1.0, 2.0, 4.0}) {
      for (double p : {0.05, 0.95}) {
        add_call("H/n:" + num(n) + "/s:" + num(s) + "/p:" + num(p), 0.2,
                 [=] { return land::H(n, s, p); });
      }
    }
  }

  const double t_points[][3] = {
      {2, -0.5, 0.05}, {9, -1, 0.95}, {29, -0.3, 0.05}, {99, -2, 0.95}, {999, -0.1, 0.05}};
  for (const auto& a : t_points) {
    const double nu = a[0], b = a[1], p = a[2];
    add_call("t_land/nu:" + num(nu) + "/b:" + num(b) + "/p:" + num(p), 0.2,
             [=] { return land::t_land(nu, b, p); });
  }

  const double interval_points[][4] = {{5, 0, 1, 0.9}, {10, 1, 0.5, 0.95}, {30, 0, 2, 0.9},
                                       {100, 2, 1, 0.95}};
  for (const auto& a : interval_points) {
    const double n = a[0], ybar = a[1], s = a[2], conf = a[3];
    add_call("lognormal_interval_equal_tailed/n:" + num(n) + "/ybar:" + num(ybar) +
                 "/s:" + num(s) + "/conf:" + num(conf),
             0.3, [=] { return land::lognormal_interval_equal_tailed(n, ybar, s, conf); });
  }

  const double umpu_points[][3] = {{5, 1, 0.9}, {10, 0.5, 0.95}, {30, 2, 0.9}};
  for (const auto& a : umpu_points) {
    const double n = a[0], s = a[1], conf = a[2];
    add_call("H_two_sided_umpu/n:" + num(n) + "/s:" + num(s) + "/conf:" + num(conf), 0.5,
             [=] { return land::H_two_sided_umpu(n, s, conf); });
  }

  // The label carries the sum of the 1,000 values, by which the R side checks that both
  // computed the same numbers.
  char sum[40];
  std::snprintf(sum, sizeof sum, "sum=%.17g", r_inputs_sum());
  add_call("r_path/native_1000_calls", 2.0, r_inputs_sum, sum);

  // Run again at the end: a baseline that drifted during the run shows here.
  benchmark::RegisterBenchmark("baseline/density_again", density_baseline)
      ->Unit(benchmark::kMicrosecond);
}

// ---------------------------------------------------------------------------------------
// Summary.

struct row {
  std::string name;
  double seconds_per_call;
  double evals;
  double baseline_ns;  // the paired baseline's ns per evaluation (0 for the baseline rows)
  double overhead;     // the paired ratio (0 for the baseline rows)
};

double counter(const benchmark::BenchmarkReporter::Run& run, const char* name) {
  const auto it = run.counters.find(name);
  return it == run.counters.end() ? 0 : it->second.value;
}

// The console reporter, keeping each run for the summary.
class collecting_reporter : public benchmark::ConsoleReporter {
 public:
  std::vector<row> rows;

  void ReportRuns(const std::vector<Run>& reports) override {
    ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      rows.push_back({run.benchmark_name(),
                      run.real_accumulated_time / static_cast<double>(run.iterations),
                      counter(run, "evals"), counter(run, "base_ns"), counter(run, "overhead")});
    }
  }
};

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t k = v.size() / 2;
  return v.size() % 2 ? v[k] : 0.5 * (v[k - 1] + v[k]);
}

// The benchmark's name without the min_time suffix that the library appends.
std::string short_name(const std::string& name) {
  const std::size_t at = name.find("/min_time:");
  return at == std::string::npos ? name : name.substr(0, at);
}

void print_summary(const std::vector<row>& rows) {
  std::printf("\nSummary (wall time per call; overhead = ns per evaluation of the call over that of "
              "the bare density, timed alternately with it)\n");
  for (const row& r : rows) {
    if (starts_with(r.name, "baseline/") && r.evals > 0) {
      std::printf("%s: %.2f ns per bare density evaluation\n", r.name.c_str(),
                  r.seconds_per_call * 1e9 / r.evals);
    }
  }
  std::printf("%-52s %11s %9s %8s %8s %8s\n", "call", "us/call", "evals", "ns/eval", "base ns",
              "overhead");
  std::vector<double> h_ratios;
  for (const row& r : rows) {
    if (starts_with(r.name, "baseline/")) continue;
    if (starts_with(r.name, "H/")) h_ratios.push_back(r.overhead);
    std::printf("%-52s %11.1f %9.0f %8.2f %8.2f %8.3f\n", short_name(r.name).c_str(),
                r.seconds_per_call * 1e6, r.evals, r.seconds_per_call * 1e9 / r.evals,
                r.baseline_ns, r.overhead);
  }
  if (!h_ratios.empty()) {
    std::printf("\nland::H over %zu grid points: overhead ratio median %.3f (goal <= 1.25), "
                "min %.3f, max %.3f\n",
                h_ratios.size(), median(h_ratios),
                *std::min_element(h_ratios.begin(), h_ratios.end()),
                *std::max_element(h_ratios.begin(), h_ratios.end()));
  }
}

}  // namespace

int main(int argc, char** argv) {
  register_all();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  collecting_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  print_summary(reporter.rows);
  return 0;
}
