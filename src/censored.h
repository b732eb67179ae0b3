// The pieces of the non-detect methods of land.h that its functions share with the
// coverage benchmark (bench/censored_coverage.cpp), which draws one bootstrap per sample
// for the limits of two statistics: a sample read onto the log scale, the censored fit, the
// generalized pivotal quantities of the bootstrap and their quantiles.
#ifndef VELBROOK_CENSORED_H
#define VELBROOK_CENSORED_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "land.h"

namespace land {

// The exactly rounded sum of the doubles (Shewchuk's partials, with the final correction of
// Python's math.fsum, whose result it is), so that a mean does not depend on the order of
// the values and the front ends, which sum so, get the same summaries.
double exact_sum(const std::vector<double>& values);

// The mean and the standard deviation (divisor n - 1) of the values, each an exact sum
// divided, as the front ends compute them for Land's method.
struct log_summary {
  double n, ybar, s;
};
log_summary summary_of(const std::vector<double>& logs);

// A sample on the log scale: the logs of every value (of its limit for a non-detect) in the
// order of x, the flags, and what the likelihood needs: the detected logs and the logs of the
// non-detects' limits.
struct log_sample {
  std::vector<double> y;
  std::vector<bool> censored;
  std::vector<double> detected;
  std::vector<double> limits;
};
// Reads and checks a sample (the status of censored_sample_status).
status read_sample(const double* x, const bool* censored, std::size_t n, log_sample& out);

// The censored maximum likelihood fit of the detected logs and the limits, by Newton's
// method from (mu0, sigma0); the closed form without limits.
censored_fit fit_logs(const std::vector<double>& detected, const std::vector<double>& limits,
                      double mu0, double sigma0);

// The statistic whose limits are wanted, as a function of (mu, sigma).
enum class statistic_kind { mean, percentile, exceedance };
struct statistic {
  statistic_kind kind;
  double parameter;  // p of the percentile, the limit of the exceedance fraction
};
double statistic_at(const statistic& stat, double mu, double sigma);

// The generalized pivotal quantities (G_mu, G_sigma) of `replicates` samples drawn from the
// fit with the sample's design (each position censored below its own limit), in the order
// drawn; cause replicates_rejected when too many could not be fitted.
struct pivot_draws {
  std::vector<double> mu;
  std::vector<double> sigma;
  status cause;
};
pivot_draws bootstrap_pivots(const log_sample& sample, const censored_fit& fit, int replicates,
                             std::uint64_t seed);

// The q-quantile of the values (sorted in place) and its Monte Carlo standard error.
struct draw_quantile {
  double value;
  double mc_error;
  bool resolved;  // at least one of the B values expected beyond the quantile at each side
};
draw_quantile quantile_of(std::vector<double>& values, double q);

}  // namespace land

#endif
