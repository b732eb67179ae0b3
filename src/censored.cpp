// Samples with non-detects: the censored maximum likelihood fit of a normal distribution to
// the logs, robust regression on order statistics, and limits of the mean, a percentile and
// the exceedance fraction of a limit, from Land's exact methods on the sample completed by
// ROS or from generalized pivotal quantities of a parametric bootstrap of the fit. The
// formulas are written out in doc/non-detects.md, with the simulation that measured the
// coverage of each method.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "censored.h"
#include "land.h"
#include "mrg32k3a.h"
#include "normal.h"

namespace land {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// ---------------------------------------------------------------------------------------
// The censored fit
//
// With z = (y - mu)/sigma and tau = log sigma, a detected log y adds to the log likelihood
// -tau - log(2 pi)/2 - z^2/2, with derivatives (in mu, then tau) z/sigma and z^2 - 1 and
// second derivatives -1/sigma^2, -2z/sigma and -2z^2. A non-detect below the log limit c adds
// log Phi(z), z = (c - mu)/sigma; with h = phi(z)/Phi(z), whose derivative is -h(z + h), its
// derivatives are -h/sigma and -z h, and its second ones -h(z + h)/sigma^2,
// h(1 - z(z + h))/sigma and z h (1 - z(z + h)). The detected values enter through their count
// k, mean m and sum of squares about it, S: sum z = k(m - mu)/sigma and
// sum z^2 = (S + k(m - mu)^2)/sigma^2.

// A Newton step of at most this size (in mu/sigma and in log sigma) leaves the iterate
// within rounding of the maximum, the convergence being quadratic: the iteration stops
// after taking it.
constexpr double newton_converged = 1e-10;
// Newton steps of at most this size are taken in full: the log likelihood is then too close
// to its maximum for a line search to tell the steps apart in doubles.
constexpr double newton_full_step = 1e-3;
// No step moves mu by more than a sigma or sigma by more than a factor e.
constexpr double max_step = 1;
// The line search halves the step until the log likelihood rises by armijo_fraction of the
// rise the slope promises, and gives up below min_step_fraction.
constexpr double armijo_fraction = 1e-4;
constexpr double min_step_fraction = 1e-12;
constexpr int max_newton_steps = 200;

struct log_likelihood {
  double k, m, ss;                    // count, mean and sum of squares of the detected logs
  const std::vector<double>& limits;  // the logs of the non-detects' limits

  double value(double mu, double tau) const {
    const double sigma = std::exp(tau), d = m - mu;
    double censored = 0;
    for (double c : limits) censored += log_normal_cdf((c - mu) / sigma);
    return -k * (tau + log_sqrt_2pi) - 0.5 * (ss + k * d * d) / (sigma * sigma) + censored;
  }

  // The gradient g and the Hessian (h00, h01, h11), in (mu, tau).
  void derivatives(double mu, double tau, double g[2], double h[3]) const {
    const double sigma = std::exp(tau), d = m - mu;
    const double sum_z = k * d / sigma, sum_z2 = (ss + k * d * d) / (sigma * sigma);
    g[0] = sum_z / sigma;
    g[1] = sum_z2 - k;
    h[0] = -k / (sigma * sigma);
    h[1] = -2 * sum_z / sigma;
    h[2] = -2 * sum_z2;
    for (double c : limits) {
      const double z = (c - mu) / sigma, r = normal_log_cdf_slope(z), q = 1 - z * (z + r);
      g[0] -= r / sigma;
      g[1] -= z * r;
      h[0] -= r * (z + r) / (sigma * sigma);
      h[1] += r * q / sigma;
      h[2] += z * r * q;
    }
  }
};

censored_fit unconverged_fit(int iterations) {
  return {nan, nan, nan, iterations, status::fit_unconverged};
}

// ---------------------------------------------------------------------------------------
// Robust regression on order statistics

// The plotting positions of Helsel and Cohn (1988) for the sample's limits L_1 < ... < L_m
// (the distinct limits of the non-detects), L_0 = 0 and L_(m+1) = inf:
//   A_j  the detected values in [L_j, L_(j+1)), j = 0..m;
//   B_j  the values known to lie below L_j: the detected values below it and the
//        non-detects whose limit is at most L_j;
//   C_j  the non-detects at L_j;
//   pe_j the probability of exceeding L_j: pe_(m+1) = 0, pe_j = pe_(j+1) +
//        A_j/(A_j + B_j) (1 - pe_(j+1)) for j = m..1, and pe_0 = 1;
// the r-th smallest of the A_j detected values of interval j has the position
// (1 - pe_j) + (pe_j - pe_(j+1)) r/(A_j + 1), and the r-th of the C_j non-detects at L_j, in
// the order of the sample, (1 - pe_j) r/(C_j + 1). A detected value equal to a limit lies in
// the interval above it.
std::vector<double> plotting_positions(const double* x, const bool* censored, std::size_t n) {
  std::vector<double> limits;
  for (std::size_t i = 0; i < n; ++i) {
    if (censored[i]) limits.push_back(x[i]);
  }
  std::sort(limits.begin(), limits.end());
  limits.erase(std::unique(limits.begin(), limits.end()), limits.end());
  const std::size_t m = limits.size();
  // The interval of a detected value and the limit index of a non-detect (1-based).
  auto interval_of = [&](double v) {
    return static_cast<std::size_t>(std::upper_bound(limits.begin(), limits.end(), v) -
                                    limits.begin());
  };
  auto limit_of = [&](double v) {
    return static_cast<std::size_t>(std::lower_bound(limits.begin(), limits.end(), v) -
                                    limits.begin()) + 1;
  };
  std::vector<double> a(m + 1, 0), c(m + 2, 0);
  for (std::size_t i = 0; i < n; ++i) {
    if (censored[i]) {
      c[limit_of(x[i])] += 1;
    } else {
      a[interval_of(x[i])] += 1;
    }
  }
  std::vector<double> pe(m + 2, 0);
  pe[0] = 1;
  double detected_below = std::accumulate(a.begin(), a.end(), 0.0) - a[m];
  double censored_up_to = std::accumulate(c.begin(), c.end(), 0.0);
  for (std::size_t j = m; j >= 1; --j) {
    // detected_below counts intervals 0..j-1, censored_up_to the limits 1..j.
    const double b = detected_below + censored_up_to;
    pe[j] = pe[j + 1] + a[j] / (a[j] + b) * (1 - pe[j + 1]);
    detected_below -= a[j - 1];
    censored_up_to -= c[j];
  }

  // The detected values in the order of their values, the non-detects in that of the
  // sample.
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < n; ++i) {
    if (!censored[i]) order.push_back(i);
  }
  std::stable_sort(order.begin(), order.end(),
                   [x](std::size_t i, std::size_t j) { return x[i] < x[j]; });
  std::vector<double> rank_a(m + 1, 0), rank_c(m + 2, 0), position(n);
  for (std::size_t i : order) {
    const std::size_t j = interval_of(x[i]);
    rank_a[j] += 1;
    position[i] = (1 - pe[j]) + (pe[j] - pe[j + 1]) * rank_a[j] / (a[j] + 1);
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (!censored[i]) continue;
    const std::size_t j = limit_of(x[i]);
    rank_c[j] += 1;
    position[i] = (1 - pe[j]) * rank_c[j] / (c[j] + 1);
  }
  return position;
}

// ---------------------------------------------------------------------------------------
// Limits

bool valid_level(double p) { return p > 0 && p < 1; }

checked_interval nan_limits(status cause) { return {nan, nan, cause, cause}; }

// The end of the range beyond a one-sided limit.
double upper_end(const statistic& stat) {
  return stat.kind == statistic_kind::exceedance ? 1 : INFINITY;
}

// Land's exact limits (mean), or the noncentral t's (percentile, exceedance), from the
// summaries of a complete sample.
checked_interval exact_limits(const statistic& stat, const log_summary& g, double conf,
                              limit_side side) {
  const double n = g.n, ybar = g.ybar, s = g.s, q = stat.parameter;
  if (stat.kind == statistic_kind::mean) {
    if (side == limit_side::upper) {
      const checked u = lognormal_ucl_checked(n, ybar, s, conf);
      return {0, u.value, status::ok, u.cause};
    }
    if (side == limit_side::lower) {
      const checked l = lognormal_lcl_checked(n, ybar, s, conf);
      return {l.value, INFINITY, l.cause, status::ok};
    }
    return lognormal_interval_equal_tailed_checked(n, ybar, s, conf);
  }
  // The percentile's and the exceedance fraction's checked forms: the same values, with
  // the cause of a NaN, an overflow or an underflow. The open end of a one-sided limit is
  // the end of the range, not a value computed, so its status is ok.
  const bool fraction = stat.kind == statistic_kind::exceedance;
  if (side == limit_side::upper) {
    const checked u = fraction ? exceedance_ucl_checked(n, ybar, s, q, conf)
                               : percentile_ucl_checked(n, ybar, s, q, conf);
    return {0, u.value, status::ok, u.cause};
  }
  if (side == limit_side::lower) {
    const checked l = fraction ? exceedance_lcl_checked(n, ybar, s, q, conf)
                               : percentile_lcl_checked(n, ybar, s, q, conf);
    return {l.value, upper_end(stat), l.cause, status::ok};
  }
  return fraction ? exceedance_interval_checked(n, ybar, s, q, conf)
                  : percentile_interval_checked(n, ybar, s, q, conf);
}

double exact_estimate(const statistic& stat, const log_summary& g) {
  switch (stat.kind) {
    case statistic_kind::mean:
      return lognormal_estimate(g.n, g.ybar, g.s).value;
    case statistic_kind::percentile:
      return percentile_estimate(g.ybar, g.s, stat.parameter);
    case statistic_kind::exceedance:
      return exceedance_estimate(g.ybar, g.s, stat.parameter);
  }
  return nan;
}

// The status of a bootstrap limit: NaN where the replicates do not reach its level; a mean
// or a percentile beyond the double range +inf (overflow) or 0 (underflow), as the exact
// limits say; a fraction of 0 is a value like any other.
status bootstrap_status(const draw_quantile& q, bool fraction) {
  if (!q.resolved) return status::level_beyond_replicates;
  if (fraction) return status::ok;
  if (q.value == INFINITY) return status::overflow;
  if (q.value == 0) return status::underflow;
  return status::ok;
}

// The limits at conf from the statistic's values at the bootstrap's pivots: the quantiles
// at conf (upper), 1 - conf (lower), or (1 - conf)/2 and (1 + conf)/2.
void bootstrap_limits(const statistic& stat, const pivot_draws& draws, double conf,
                      limit_side side, censored_limits& out) {
  std::vector<double> values(draws.mu.size());
  for (std::size_t b = 0; b < values.size(); ++b) {
    values[b] = statistic_at(stat, draws.mu[b], draws.sigma[b]);
  }
  const double tail = 1 - conf;
  out.lower = 0;
  out.upper = upper_end(stat);
  out.lower_cause = out.upper_cause = status::ok;
  out.lower_mc_error = out.upper_mc_error = 0;
  const bool fraction = stat.kind == statistic_kind::exceedance;
  if (side != limit_side::upper) {
    const draw_quantile l = quantile_of(values, side == limit_side::lower ? tail : tail / 2);
    out.lower_cause = bootstrap_status(l, fraction);
    out.lower = l.resolved ? l.value : nan;
    out.lower_mc_error = l.resolved ? l.mc_error : nan;
  }
  if (side != limit_side::lower) {
    const draw_quantile u = quantile_of(values, side == limit_side::upper ? conf : 1 - tail / 2);
    out.upper_cause = bootstrap_status(u, fraction);
    out.upper = u.resolved ? u.value : nan;
    out.upper_mc_error = u.resolved ? u.mc_error : nan;
  }
}

// The limits of a statistic whose parameter (p, the exceedance's limit) is valid_parameter.
censored_limits limits_of(const double* x, const bool* censored, std::size_t n,
                          const statistic& stat, bool valid_parameter,
                          const censored_options& o) {
  censored_limits out{nan, nan, nan, status::outside_domain, status::outside_domain, 0, 0,
                      {nan, nan, nan, 0, status::outside_domain}, o.method, 0, status::ok};
  const bool valid_method = o.method == censored_method::exact ||
                            o.method == censored_method::ros_land ||
                            o.method == censored_method::mle_bootstrap;
  const bool valid_side = o.side == limit_side::upper || o.side == limit_side::lower ||
                          o.side == limit_side::two_sided;
  const bool valid_replicates = o.method != censored_method::mle_bootstrap ||
                                (o.replicates >= min_replicates && o.replicates <= max_replicates);
  if (!(valid_parameter && valid_level(o.conf) && valid_method && valid_side &&
        valid_replicates)) {
    return out;
  }

  log_sample sample;
  const status read = read_sample(x, censored, n, sample);
  if (read != status::ok) {
    out.lower_cause = out.upper_cause = out.fit.cause = read;
    return out;
  }
  out.nondetects = sample.limits.size();
  const ros_fit ros = censored_ros(x, censored, n);
  out.fit = sample.limits.empty() ? fit_logs(sample.detected, sample.limits, 0, 1)
                                  : fit_logs(sample.detected, sample.limits, ros.meanlog,
                                             ros.sdlog);

  checked_interval limits;
  if (sample.limits.empty()) {
    // Today's exact limits, from the summaries the front ends compute for complete samples.
    const log_summary g = summary_of(sample.y);
    out.method = censored_method::exact;
    out.estimate = exact_estimate(stat, g);
    limits = exact_limits(stat, g, o.conf, o.side);
  } else {
    out.warning = 2 * out.nondetects > n ? status::mostly_censored
                                         : status::censored_approximate;
    if (out.fit.cause == status::ok) {
      out.estimate = statistic_at(stat, out.fit.meanlog, out.fit.sdlog);
    }
    if (o.method == censored_method::ros_land) {
      // The completed logs: the detected ones and the line's values at the non-detects.
      std::vector<double> logs = sample.y;
      for (std::size_t i = 0; i < n; ++i) {
        if (censored[i]) logs[i] = ros.intercept + ros.slope * normal_quantile(ros.position[i]);
      }
      limits = exact_limits(stat, summary_of(logs), o.conf, o.side);
    } else if (o.method == censored_method::mle_bootstrap) {
      if (out.fit.cause != status::ok) {
        limits = nan_limits(out.fit.cause);
      } else {
        const pivot_draws draws = bootstrap_pivots(sample, out.fit, o.replicates, o.seed);
        if (draws.cause != status::ok) {
          limits = nan_limits(draws.cause);
        } else {
          bootstrap_limits(stat, draws, o.conf, o.side, out);
          return out;
        }
      }
    } else {
      limits = nan_limits(status::outside_domain);  // exact asked of a censored sample
    }
  }
  out.lower = limits.lower;
  out.upper = limits.upper;
  out.lower_cause = limits.lower_cause;
  out.upper_cause = limits.upper_cause;
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The shared pieces (censored.h)

// Python's math.fsum: the partials of Shewchuk's algorithm hold the sum exactly; adding them
// from the largest rounds it, and the last test corrects a rounding that lands halfway
// between two doubles in the wrong direction.
double exact_sum(const std::vector<double>& values) {
  std::vector<double> partials;
  for (double x : values) {
    std::size_t i = 0;
    for (double y : partials) {
      if (std::fabs(x) < std::fabs(y)) std::swap(x, y);
      const double hi = x + y, lo = y - (hi - x);
      if (lo != 0) partials[i++] = lo;
      x = hi;
    }
    partials.resize(i);
    partials.push_back(x);
  }
  std::size_t k = partials.size();
  if (k == 0) return 0;
  double hi = partials[--k], lo = 0;
  while (k > 0) {
    const double x = hi, y = partials[--k];
    hi = x + y;
    lo = y - (hi - x);
    if (lo != 0) break;
  }
  if (k > 0 && ((lo < 0 && partials[k - 1] < 0) || (lo > 0 && partials[k - 1] > 0))) {
    const double y = lo * 2, x = hi + y;
    if (y == x - hi) hi = x;
  }
  return hi;
}

log_summary summary_of(const std::vector<double>& logs) {
  const double n = static_cast<double>(logs.size());
  const double ybar = exact_sum(logs) / n;
  std::vector<double> squares(logs.size());
  for (std::size_t i = 0; i < logs.size(); ++i) squares[i] = (logs[i] - ybar) * (logs[i] - ybar);
  return {n, ybar, std::sqrt(exact_sum(squares) / (n - 1))};
}

status read_sample(const double* x, const bool* censored, std::size_t n, log_sample& out) {
  out = log_sample{};
  for (std::size_t i = 0; i < n; ++i) {
    if (!(x[i] > 0 && x[i] < INFINITY)) return status::value_not_positive;
  }
  out.y.resize(n);
  out.censored.assign(censored, censored + n);
  for (std::size_t i = 0; i < n; ++i) {
    out.y[i] = std::log(x[i]);
    (censored[i] ? out.limits : out.detected).push_back(out.y[i]);
  }
  if (out.detected.size() < min_detected) return status::too_few_detected;
  const double first = out.detected[0];
  if (std::all_of(out.detected.begin(), out.detected.end(),
                  [first](double y) { return y == first; })) {
    return status::too_few_distinct;
  }
  return status::ok;
}

// Newton's method on (mu, tau = log sigma). Where the Hessian is negative definite the step
// is Newton's; elsewhere it is the gradient scaled by the curvature of the detected values
// alone (k/sigma^2 in mu, 2k in tau), an ascent direction. A step larger than max_step is
// shortened to it; one larger than newton_full_step is searched back by halving until the
// log likelihood rises enough (Armijo's rule). The maximum exists and is unique: with at
// least two distinct detected values the likelihood vanishes as sigma goes to 0 or to inf
// and as |mu| grows, and it is log-concave in (mu/sigma, 1/sigma) (Olsen 1978).
censored_fit fit_logs(const std::vector<double>& detected, const std::vector<double>& limits,
                      double mu0, double sigma0) {
  const double k = static_cast<double>(detected.size());
  const double m = exact_sum(detected) / k;
  std::vector<double> squares(detected.size());
  for (std::size_t i = 0; i < detected.size(); ++i) {
    squares[i] = (detected[i] - m) * (detected[i] - m);
  }
  const double ss = exact_sum(squares);
  const log_likelihood ll{k, m, ss, limits};
  if (limits.empty()) {
    const double sigma = std::sqrt(ss / k);
    return {m, sigma, ll.value(m, std::log(sigma)), 0, status::ok};
  }
  if (!(std::isfinite(mu0) && sigma0 > 0 && sigma0 < INFINITY)) return unconverged_fit(0);

  double mu = mu0, tau = std::log(sigma0);
  for (int step = 1; step <= max_newton_steps; ++step) {
    double g[2], h[3];
    ll.derivatives(mu, tau, g, h);
    const double sigma = std::exp(tau), det = h[0] * h[2] - h[1] * h[1];
    const bool newton = h[0] < 0 && det > 0;
    double d0, d1;
    if (newton) {
      d0 = -(h[2] * g[0] - h[1] * g[1]) / det;
      d1 = -(h[0] * g[1] - h[1] * g[0]) / det;
    } else {
      d0 = g[0] * sigma * sigma / k;
      d1 = g[1] / (2 * k);
    }
    const double size = std::fmax(std::fabs(d0) / sigma, std::fabs(d1));
    if (!std::isfinite(size)) return unconverged_fit(step);
    if (newton && size <= newton_full_step) {
      mu += d0;
      tau += d1;
      if (size <= newton_converged) {
        return {mu, std::exp(tau), ll.value(mu, tau), step, status::ok};
      }
      continue;
    }
    if (size > max_step) {
      d0 *= max_step / size;
      d1 *= max_step / size;
    }
    const double start = ll.value(mu, tau), rise = g[0] * d0 + g[1] * d1;
    double t = 1;
    while (!(ll.value(mu + t * d0, tau + t * d1) >= start + armijo_fraction * t * rise)) {
      t *= 0.5;
      if (t < min_step_fraction) return unconverged_fit(step);
    }
    mu += t * d0;
    tau += t * d1;
  }
  return unconverged_fit(max_newton_steps);
}

double statistic_at(const statistic& stat, double mu, double sigma) {
  switch (stat.kind) {
    case statistic_kind::mean:
      return std::exp(mu + 0.5 * sigma * sigma);
    case statistic_kind::percentile:
      return std::exp(mu + normal_quantile(stat.parameter) * sigma);
    case statistic_kind::exceedance:
      return normal_cdf((mu - std::log(stat.parameter)) / sigma);
  }
  return nan;
}

// Each replicate draws, for every position i of the sample in order, y = mu + sigma z with
// z = normal_quantile(u), u the next deviate of the stream `seed`; y below the position's
// limit is a non-detect at that limit. A non-detect's limit is its own; a detected value's is
// the largest non-detect limit at or below it (the limit it was measured against is not
// reported, and this is the one that the data show it passed), or none. A replicate with
// fewer than min_detected detected values, all of them equal, or whose fit does not
// converge is drawn again, as the methods take only samples that pass those checks; more
// than max_rejection_ratio times the replicates rejected is replicates_rejected. From the
// refitted (mu*, sigma*), with the pivots (mu* - mu)/sigma* for (mu - mu_true)/sigma and
// sigma*/sigma for sigma/sigma_true:
//   G_sigma = sigma^2/sigma*,  G_mu = mu - sigma (mu* - mu)/sigma*.
// Without non-detects these are the generalized pivotal quantities of Krishnamoorthy and
// Mathew (2003), G_mu = ybar - Z s/sqrt(U^2 n/(n - 1)) and G_sigma = s sqrt((n - 1)/U^2).
constexpr int max_rejection_ratio = 10;

pivot_draws bootstrap_pivots(const log_sample& sample, const censored_fit& fit, int replicates,
                             std::uint64_t seed) {
  pivot_draws out{{}, {}, status::ok};
  const std::size_t n = sample.y.size();
  std::vector<double> sorted_limits = sample.limits;
  std::sort(sorted_limits.begin(), sorted_limits.end());
  std::vector<double> limit(n, -INFINITY);
  for (std::size_t i = 0; i < n; ++i) {
    if (sample.censored[i]) {
      limit[i] = sample.y[i];
    } else {
      const auto above = std::upper_bound(sorted_limits.begin(), sorted_limits.end(),
                                          sample.y[i]);
      if (above != sorted_limits.begin()) limit[i] = *(above - 1);
    }
  }
  out.mu.reserve(static_cast<std::size_t>(replicates));
  out.sigma.reserve(static_cast<std::size_t>(replicates));
  mrg32k3a stream(seed);
  std::vector<double> detected, limits;
  detected.reserve(n);
  limits.reserve(n);
  const long long most_rejected = static_cast<long long>(max_rejection_ratio) * replicates;
  long long rejected = 0;
  while (out.mu.size() < static_cast<std::size_t>(replicates)) {
    detected.clear();
    limits.clear();
    for (std::size_t i = 0; i < n; ++i) {
      const double y = fit.meanlog + fit.sdlog * normal_quantile(stream.uniform());
      if (y < limit[i]) {
        limits.push_back(limit[i]);
      } else {
        detected.push_back(y);
      }
    }
    bool usable = detected.size() >= min_detected;
    censored_fit refit{};
    if (usable) {
      const double first = detected[0];
      usable = !std::all_of(detected.begin(), detected.end(),
                            [first](double y) { return y == first; });
    }
    if (usable) {
      refit = fit_logs(detected, limits, fit.meanlog, fit.sdlog);
      usable = refit.cause == status::ok;
    }
    if (!usable) {
      if (++rejected > most_rejected) return {{}, {}, status::replicates_rejected};
      continue;
    }
    out.sigma.push_back(fit.sdlog * fit.sdlog / refit.sdlog);
    out.mu.push_back(fit.meanlog - fit.sdlog * (refit.meanlog - fit.meanlog) / refit.sdlog);
  }
  return out;
}

// The q-quantile of B values is the r-th smallest, r = ceil(q B) (at least 1). Its Monte
// Carlo standard error is half the distance between the values of ranks q B -+ sqrt(B q
// (1 - q)), rounded and kept within 1..B: the number of draws below the true quantile is
// binomial with that standard deviation. Where fewer than one value is expected below the
// quantile, or above it (min(q, 1 - q) B < 1), the draws do not reach it: their extreme
// would stand in for it with an error of about 0, so the quantile is not resolved. (The
// slack of 1e-12 keeps a level such as 0.999 at B = 1000, whose product may round below 1.)
draw_quantile quantile_of(std::vector<double>& values, double q) {
  std::sort(values.begin(), values.end());
  const double b = static_cast<double>(values.size());
  auto at_rank = [&](double r) {
    const double kept = std::fmin(std::fmax(r, 1), b);
    return values[static_cast<std::size_t>(kept) - 1];
  };
  const double spread = std::sqrt(b * q * (1 - q));
  const bool resolved = std::fmin(q, 1 - q) * b >= 1 - 1e-12;
  return {at_rank(std::ceil(q * b)),
          0.5 * (at_rank(std::nearbyint(q * b + spread)) - at_rank(std::nearbyint(q * b - spread))),
          resolved};
}

// ---------------------------------------------------------------------------------------
// The functions of land.h

status censored_sample_status(const double* x, const bool* censored, std::size_t n) {
  log_sample sample;
  return read_sample(x, censored, n, sample);
}

censored_fit censored_mle(const double* x, const bool* censored, std::size_t n) {
  log_sample sample;
  const status read = read_sample(x, censored, n, sample);
  if (read != status::ok) return {nan, nan, nan, 0, read};
  if (sample.limits.empty()) return fit_logs(sample.detected, sample.limits, 0, 1);
  const ros_fit ros = censored_ros(x, censored, n);
  return fit_logs(sample.detected, sample.limits, ros.meanlog, ros.sdlog);
}

// The least-squares line of the detected logs y on z = normal_quantile(position):
// slope = sum (z - zbar)(y - ybar) / sum (z - zbar)^2, intercept = ybar - slope zbar, each
// sum exactly rounded. The positions rise with the values, so with two distinct detected
// values the slope is positive.
ros_fit censored_ros(const double* x, const bool* censored, std::size_t n) {
  log_sample sample;
  const status read = read_sample(x, censored, n, sample);
  if (read != status::ok) {
    return {std::vector<double>(n, nan), std::vector<double>(n, nan), nan, nan, nan, nan, read};
  }
  ros_fit out{plotting_positions(x, censored, n), std::vector<double>(x, x + n), 0, 0, 0, 0,
              status::ok};
  std::vector<double> z(n), zd, yd;
  for (std::size_t i = 0; i < n; ++i) {
    z[i] = normal_quantile(out.position[i]);
    if (!censored[i]) {
      zd.push_back(z[i]);
      yd.push_back(sample.y[i]);
    }
  }
  const double k = static_cast<double>(zd.size());
  const double zbar = exact_sum(zd) / k, ybar = exact_sum(yd) / k;
  std::vector<double> cross(zd.size()), squares(zd.size());
  for (std::size_t i = 0; i < zd.size(); ++i) {
    cross[i] = (zd[i] - zbar) * (yd[i] - ybar);
    squares[i] = (zd[i] - zbar) * (zd[i] - zbar);
  }
  out.slope = exact_sum(cross) / exact_sum(squares);
  out.intercept = ybar - out.slope * zbar;
  std::vector<double> logs = sample.y;
  for (std::size_t i = 0; i < n; ++i) {
    if (censored[i]) {
      logs[i] = out.intercept + out.slope * z[i];
      out.completed[i] = std::exp(logs[i]);
    }
  }
  const log_summary g = summary_of(logs);
  out.meanlog = g.ybar;
  out.sdlog = g.s;
  return out;
}

censored_limits censored_mean_limits(const double* x, const bool* censored, std::size_t n,
                                     const censored_options& options) {
  return limits_of(x, censored, n, {statistic_kind::mean, 0}, true, options);
}

censored_limits censored_percentile_limits(const double* x, const bool* censored,
                                           std::size_t n, double p,
                                           const censored_options& options) {
  return limits_of(x, censored, n, {statistic_kind::percentile, p}, valid_level(p), options);
}

censored_limits censored_exceedance_limits(const double* x, const bool* censored,
                                           std::size_t n, double limit,
                                           const censored_options& options) {
  return limits_of(x, censored, n, {statistic_kind::exceedance, limit},
                   limit > 0 && limit < INFINITY, options);
}

}  // namespace land
