// The upper-tail statistics of a lognormal sample beside its mean: the tolerance factor, the
// percentile with its exact confidence limits, and the exceedance fraction of a limit with
// its exact confidence limits, all through the noncentral t distribution.
//
// With ybar and s the mean and standard deviation of the n logarithms, nu = n - 1,
// Z = sqrt(n)(ybar - mu)/sigma standard normal and x = s/sigma distributed as
// sqrt(X/nu), X chi-squared on nu degrees of freedom, independent of Z:
// - the p-quantile exp(mu + z_p sigma) lies below exp(ybar + K s) exactly when
//   (-Z + z_p sqrt(n))/x <= K sqrt(n), and -Z is standard normal too: the left side is
//   noncentral t with nu degrees of freedom and delta = z_p sqrt(n), so K sqrt(n) is its
//   quantile at the confidence: the upper confidence limit of the percentile, and the
//   upper tolerance limit of coverage p;
// - t = sqrt(n)(ybar - log L)/s = (Z + delta)/x is noncentral t with delta =
//   sqrt(n)(mu - log L)/sigma, and the exceedance fraction is Phi(delta/sqrt(n)). The
//   distribution function at the observed t falls as delta grows, so the delta at which it
//   is 1 - conf is the upper confidence limit of delta at conf, and Phi of it over sqrt(n)
//   that of the fraction.
// Levels near 1 are passed to the searches as the tails they leave, 1 - conf and
// (1 - conf)/2, which are exact in doubles for conf >= 1/2.
#include <cmath>
#include <limits>

#include "land.h"
#include "noncentral_t.h"
#include "normal.h"

namespace land {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

bool valid_level(double p) { return p > 0 && p < 1; }

// The sample of every statistic: a finite n of at least 3, a finite mean of the logarithms
// and a positive finite standard deviation.
bool valid_sample(double n, double ybar, double s) {
  return n >= 3 && n < INFINITY && std::isfinite(ybar) && s > 0 && s < INFINITY;
}

bool valid_limit(double limit) { return limit > 0 && limit < INFINITY; }

// The noncentral t quantile with nu = n - 1 and delta = z_p sqrt(n) at the level whose
// lower tail is `tail` (upper false) or whose upper tail is `tail`, over sqrt(n): the
// percentile's limit is exp(ybar + s times this).
double percentile_factor(double n, double p, double tail, bool upper) {
  const double root_n = std::sqrt(n);
  return noncentral_quantile_of_tail(n - 1, normal_quantile(p) * root_n, tail, upper) / root_n;
}

// The factor at the level conf of a one-sided limit, from the tail the level lies in.
double percentile_factor_at(double n, double p, double conf) {
  return conf <= 0.5 ? percentile_factor(n, p, conf, false)
                     : percentile_factor(n, p, 1 - conf, true);
}

// Phi(delta/sqrt(n)) for the delta at which the tail of the noncentral t at the sample's
// statistic t is `tail` (the lower tail P(T <= t) unless upper).
double exceedance_limit(double n, double ybar, double s, double limit, double tail,
                        bool upper) {
  const double root_n = std::sqrt(n);
  const double t = root_n * (ybar - std::log(limit)) / s;
  return normal_cdf(noncentral_delta_of_tail(n - 1, t, tail, upper) / root_n);
}

// The limit at the level whose lower tail P(T <= t) is `level`, from the tail it lies in.
double exceedance_limit_at(double n, double ybar, double s, double limit, double level) {
  return level <= 0.5 ? exceedance_limit(n, ybar, s, limit, level, false)
                      : exceedance_limit(n, ybar, s, limit, 1 - level, true);
}

}  // namespace

double tolerance_factor(double n, double coverage, double conf) {
  if (!(n >= 3 && n < INFINITY && valid_level(coverage) && valid_level(conf))) return nan;
  return percentile_factor_at(n, coverage, conf);
}

double percentile_estimate(double ybar, double s, double p) {
  if (!(valid_sample(3, ybar, s) && valid_level(p))) return nan;
  return std::exp(ybar + normal_quantile(p) * s);
}

double percentile_lcl(double n, double ybar, double s, double p, double conf) {
  if (!(valid_sample(n, ybar, s) && valid_level(p) && valid_level(conf))) return nan;
  // The lower limit at conf is the upper one at 1 - conf: its lower tail is 1 - conf.
  const double k = conf >= 0.5 ? percentile_factor(n, p, 1 - conf, false)
                               : percentile_factor(n, p, conf, true);
  return std::exp(ybar + k * s);
}

double percentile_ucl(double n, double ybar, double s, double p, double conf) {
  if (!(valid_sample(n, ybar, s) && valid_level(p) && valid_level(conf))) return nan;
  return std::exp(ybar + percentile_factor_at(n, p, conf) * s);
}

interval percentile_interval(double n, double ybar, double s, double p, double conf) {
  if (!(valid_sample(n, ybar, s) && valid_level(p) && valid_level(conf))) return {nan, nan};
  const double tail = 0.5 * (1 - conf);
  return {std::exp(ybar + percentile_factor(n, p, tail, false) * s),
          std::exp(ybar + percentile_factor(n, p, tail, true) * s)};
}

double exceedance_estimate(double ybar, double s, double limit) {
  if (!(valid_sample(3, ybar, s) && valid_limit(limit))) return nan;
  return normal_cdf((ybar - std::log(limit)) / s);
}

double exceedance_lcl(double n, double ybar, double s, double limit, double conf) {
  if (!(valid_sample(n, ybar, s) && valid_limit(limit) && valid_level(conf))) return nan;
  return exceedance_limit_at(n, ybar, s, limit, conf);
}

double exceedance_ucl(double n, double ybar, double s, double limit, double conf) {
  if (!(valid_sample(n, ybar, s) && valid_limit(limit) && valid_level(conf))) return nan;
  return conf >= 0.5 ? exceedance_limit(n, ybar, s, limit, 1 - conf, false)
                     : exceedance_limit(n, ybar, s, limit, conf, true);
}

interval exceedance_interval(double n, double ybar, double s, double limit, double conf) {
  if (!(valid_sample(n, ybar, s) && valid_limit(limit) && valid_level(conf))) return {nan, nan};
  const double tail = 0.5 * (1 - conf);
  return {exceedance_limit(n, ybar, s, limit, tail, true),
          exceedance_limit(n, ybar, s, limit, tail, false)};
}

}  // namespace land
