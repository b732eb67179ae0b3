// The coverage of the 95% upper limits of the mean and of the 95th percentile from samples
// with non-detects, by each method of the core (Land's method on the sample completed by
// robust ROS; the pivots of the parametric bootstrap of the censored fit) and, for
// comparison, by Land's exact method on the sample with each non-detect replaced by half its
// limit. Writes the table of doc/non-detects.md to standard output, in Markdown.
//
// Usage: censored_coverage [--samples N] [--replicates B] [--threads T]
//   N usable samples per cell (5000), B bootstrap replicates per sample (1000), T threads (4).
//
// Each cell draws lognormal samples with mu = 0 and sigma, n values each, censored at one
// detection limit, the quantile of the censoring fraction c, or at three, the quantiles
// c - d, c and c + d with d = min(c, 1 - c)/2, given to the positions in turn (a third of the
// values measured against each, as by three laboratories). A sample with fewer than 3
// detected values, or with all of them equal, cannot be used by any method; such samples
// are drawn again and counted. A sample that happens to have no non-detect gets Land's
// exact limits from every method, as from the core's functions. Sample j of cell k takes the stream 2^20 k + 2j of MRG32k3a,
// its bootstrap the stream 2^20 k + 2j + 1, so the table does not depend on the threads.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "censored.h"
#include "land.h"
#include "mrg32k3a.h"
#include "normal.h"

namespace {

constexpr double conf = 0.95;
constexpr double p95 = 0.95;
constexpr std::uint64_t cell_streams = std::uint64_t{1} << 20;

struct cell {
  int n;
  double sigma;
  double censoring;
  int limits;
};

// The limits of one sample by one method: the upper limit of the mean and of the 95th
// percentile (NaN where the method gave none).
struct pair_of_limits {
  double mean, percentile;
};

struct sample_result {
  pair_of_limits ros, bootstrap, half;
  double censored_share;
};

// The detection limit of each position, on the log scale.
std::vector<double> design(const cell& c) {
  std::vector<double> logs(static_cast<std::size_t>(c.n));
  const double d = std::fmin(c.censoring, 1 - c.censoring) / 2;
  for (int i = 0; i < c.n; ++i) {
    const double q = c.limits == 1 ? c.censoring : c.censoring + d * (i % 3 - 1);
    logs[static_cast<std::size_t>(i)] = c.sigma * land::normal_quantile(q);
  }
  return logs;
}

pair_of_limits land_upper_limits(const std::vector<double>& logs) {
  const land::log_summary g = land::summary_of(logs);
  return {land::lognormal_ucl(g.n, g.ybar, g.s, conf),
          land::percentile_ucl(g.n, g.ybar, g.s, p95, conf)};
}

// One usable sample of the cell, from the stream given, with the number of draws it took.
void draw_sample(const cell& c, const std::vector<double>& limit, std::uint64_t stream,
                 std::vector<double>& x, std::vector<char>& censored, int& draws) {
  land::mrg32k3a g(stream);
  const std::size_t n = limit.size();
  for (draws = 1;; ++draws) {
    std::size_t detected = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double y = c.sigma * land::normal_quantile(g.uniform());
      censored[i] = y < limit[i];
      x[i] = std::exp(censored[i] ? limit[i] : y);
      detected += !censored[i];
    }
    if (detected >= land::min_detected) return;  // continuous draws: never all equal
  }
}

sample_result one_sample(const cell& c, const std::vector<double>& limit, std::uint64_t stream,
                         int replicates, int& draws) {
  const std::size_t n = limit.size();
  std::vector<double> x(n);
  std::vector<char> flags(n);
  draw_sample(c, limit, stream, x, flags, draws);
  const std::unique_ptr<bool[]> flag(new bool[n]);
  for (std::size_t i = 0; i < n; ++i) flag[i] = flags[i];
  const bool* censored = flag.get();

  sample_result r{};
  r.censored_share = static_cast<double>(std::count(flags.begin(), flags.end(), 1)) /
                     static_cast<double>(n);
  land::log_sample sample;
  land::read_sample(x.data(), censored, n, sample);
  const land::ros_fit ros = land::censored_ros(x.data(), censored, n);

  std::vector<double> completed(n), half(n);
  for (std::size_t i = 0; i < n; ++i) {
    completed[i] = censored[i] ? ros.intercept + ros.slope * land::normal_quantile(ros.position[i])
                               : sample.y[i];
    half[i] = censored[i] ? sample.y[i] - std::log(2.0) : sample.y[i];
  }
  r.ros = land_upper_limits(completed);
  r.half = land_upper_limits(half);

  // Without non-detects every method is Land's exact one, as the core routes it.
  if (sample.limits.empty()) {
    r.bootstrap = r.ros;
    return r;
  }
  r.bootstrap = {NAN, NAN};
  const land::censored_fit fit =
      land::fit_logs(sample.detected, sample.limits, ros.meanlog, ros.sdlog);
  if (fit.cause != land::status::ok) return r;
  const land::pivot_draws pivots = land::bootstrap_pivots(sample, fit, replicates, stream + 1);
  if (pivots.cause != land::status::ok) return r;
  std::vector<double> mean(pivots.mu.size()), percentile(pivots.mu.size());
  for (std::size_t b = 0; b < mean.size(); ++b) {
    mean[b] = land::statistic_at({land::statistic_kind::mean, 0}, pivots.mu[b], pivots.sigma[b]);
    percentile[b] = land::statistic_at({land::statistic_kind::percentile, p95}, pivots.mu[b],
                                       pivots.sigma[b]);
  }
  r.bootstrap = {land::quantile_of(mean, conf).value, land::quantile_of(percentile, conf).value};
  return r;
}

// Coverage (the share of limits at or above the truth) with its Monte Carlo standard error,
// and the median limit over the truth, of limits that are numbers; the NaN are counted.
struct summary {
  double coverage, se, median_ratio;
  int unresolved;
};

summary summarise(std::vector<double> limits, double truth) {
  summary s{0, 0, 0, 0};
  std::vector<double> ratio;
  int covered = 0;
  for (double l : limits) {
    if (std::isnan(l)) {
      ++s.unresolved;
      continue;
    }
    covered += l >= truth;
    ratio.push_back(l / truth);
  }
  const double m = static_cast<double>(ratio.size());
  s.coverage = covered / m;
  s.se = std::sqrt(s.coverage * (1 - s.coverage) / m);
  std::sort(ratio.begin(), ratio.end());
  s.median_ratio = ratio.size() % 2 ? ratio[ratio.size() / 2]
                                    : 0.5 * (ratio[ratio.size() / 2 - 1] + ratio[ratio.size() / 2]);
  return s;
}

std::string shown(const summary& s) {
  char text[96];
  std::snprintf(text, sizeof text, "%.3f (%.3f) %.3g", s.coverage, s.se, s.median_ratio);
  std::string out = text;
  if (s.unresolved > 0) out += " [" + std::to_string(s.unresolved) + " NaN]";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  int samples = 5000, replicates = 1000, threads = 4;
  for (int i = 1; i + 1 < argc; i += 2) {
    const int v = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--samples")) samples = v;
    else if (!std::strcmp(argv[i], "--replicates")) replicates = v;
    else if (!std::strcmp(argv[i], "--threads")) threads = v;
  }

  std::vector<cell> cells;
  for (int limits : {1, 3}) {
    for (double censoring : {0.1, 0.3, 0.5, 0.7}) {
      for (double sigma : {0.5, 1.5, 2.5}) {
        for (int n : {8, 15, 30, 50}) cells.push_back({n, sigma, censoring, limits});
      }
    }
  }

  std::printf("Coverage of the 95%% upper limits (Monte Carlo standard error) and the median "
              "limit over the true value; %d usable samples per cell, %d bootstrap "
              "replicates each.\n\n", samples, replicates);
  std::printf("| limits | censored | sigma | n | drawn again | mean: ros-land | mean: "
              "mle-bootstrap | mean: DL/2 | P95: ros-land | P95: mle-bootstrap | P95: DL/2 |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|---|\n");
  for (std::size_t k = 0; k < cells.size(); ++k) {
    const cell& c = cells[k];
    const std::vector<double> limit = design(c);
    std::vector<sample_result> results(static_cast<std::size_t>(samples));
    std::vector<int> draws(static_cast<std::size_t>(samples));
    std::atomic<int> next{0};
    auto work = [&] {
      for (int j; (j = next++) < samples;) {
        const std::uint64_t stream = cell_streams * (k + 1) + 2 * static_cast<std::uint64_t>(j);
        results[static_cast<std::size_t>(j)] =
            one_sample(c, limit, stream, replicates, draws[static_cast<std::size_t>(j)]);
      }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) pool.emplace_back(work);
    for (std::thread& t : pool) t.join();

    const double true_mean = std::exp(0.5 * c.sigma * c.sigma);
    const double true_p95 = std::exp(c.sigma * land::normal_quantile(p95));
    auto column = [&](pair_of_limits sample_result::*method, double pair_of_limits::*stat,
                      double truth) {
      std::vector<double> v(results.size());
      for (std::size_t j = 0; j < v.size(); ++j) v[j] = (results[j].*method).*stat;
      return shown(summarise(v, truth));
    };
    long redrawn = 0;
    for (int d : draws) redrawn += d - 1;
    std::printf("| %d | %.0f%% | %.1f | %d | %.1f%% | %s | %s | %s | %s | %s | %s |\n", c.limits,
                100 * c.censoring, c.sigma, c.n, 100.0 * redrawn / (redrawn + samples),
                column(&sample_result::ros, &pair_of_limits::mean, true_mean).c_str(),
                column(&sample_result::bootstrap, &pair_of_limits::mean, true_mean).c_str(),
                column(&sample_result::half, &pair_of_limits::mean, true_mean).c_str(),
                column(&sample_result::ros, &pair_of_limits::percentile, true_p95).c_str(),
                column(&sample_result::bootstrap, &pair_of_limits::percentile, true_p95).c_str(),
                column(&sample_result::half, &pair_of_limits::percentile, true_p95).c_str());
    std::fflush(stdout);
  }
  return 0;
}
