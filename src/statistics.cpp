// The statistics of a sample summarised by (n, ybar, s): the minimum-variance unbiased
// estimate of the lognormal mean, and the limits and p-values of land.h, each with the
// status that says why a value is NaN, infinite or 0. The causes are decided here once, for
// every interface that reports them.
#include <cmath>
#include <cstddef>
#include <limits>

#include "double_double.h"
#include "land.h"
#include "land_equation.h"
#include "statistics.h"

namespace land {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

constexpr std::size_t status_count = sizeof status_table / sizeof status_table[0];

constexpr bool table_follows_the_codes(std::size_t i = 0) {
  return i == status_count ||
         (static_cast<std::size_t>(status_table[i].code) == i && table_follows_the_codes(i + 1));
}
static_assert(table_follows_the_codes() &&
                  status_table[status_count - 1].code == status::level_beyond_replicates,
              "status_table must hold every status once, in the order of the codes");

// ---------------------------------------------------------------------------------------
// Finney's estimate

// ln 2 in two parts: the double nearest it, and the rest.
constexpr double ln2_hi = 0.6931471805599453;
constexpr double ln2_lo = 2.3190468138462996e-17;
// The double range on the log scale, with room for the rounding of the bounds compared
// with them: exp of anything above log_overflow exceeds the largest double (e^709.78), and
// of anything below log_underflow rounds to 0 (half the smallest subnormal is e^-745.83).
constexpr double log_overflow = 710;
constexpr double log_underflow = -746;
// The bounds of log g below are computed in doubles: widened by this, relative, they hold.
constexpr double bound_widening = 1e-14;
// The sum is rescaled by 2^-rescale_bits (exactly) whenever it passes 2^rescale_bits.
constexpr double rescale_bits = 600;
constexpr double rescale_limit = 0x1p600;
constexpr double rescale_factor = 0x1p-600;
// The series is summed until what it leaves out is below this fraction of the sum, far
// below the rounding of the double it is returned in.
constexpr double finney_tail_tol = 1e-20;

// exp(y) m 2^e, with exp(y) taken as exp(r) 2^k, r = y - k ln 2 reduced exactly (k ln 2_hi
// is formed exactly, and y - its leading part is exact by Sterbenz's lemma), so that
// neither factor overflows or loses digits before the one scaling at the end.
double scaled_exponential(double y, double m, double e) {
  const double k = std::nearbyint(y / ln2_hi);
  const double_double p = two_product(k, ln2_hi);
  const double r = ((y - p.hi) - p.lo) - k * ln2_lo;
  return std::ldexp(std::exp(r) * m, static_cast<int>(k + e));
}

checked estimate_at(double value) {
  if (value == INFINITY) return {value, status::overflow};
  if (value == 0) return {value, status::underflow};
  return {value, status::ok};
}

}  // namespace

// g_n(t) = 0F1(; a; z), a = (n - 1)/2, z = (n - 1)^2 t / (2n), t = s^2/2, is the series of
// positive terms T_0 = 1, T_k = T_(k-1) z_k with z_k = c1 ((n - 1)/(n + 2k - 3)) / k and
// c1 = ((n - 1)/n) t, each factor of order 1 whatever n is. The z_k fall with k, so the
// terms rise while z_k > 1, then fall, and what is left after T_k is at most
// T_k z_(k+1) / (1 - z_(k+1)). The terms and their sum are carried in double-double, so that
// the millions of factors of a long series add no rounding of their own.
//
// Before any sum, bounds of log g decide the estimates beyond the double range: with
// (a)_k >= a^k and, since a >= 1, (a)_k >= k!, g <= exp(min(c1, 2 sqrt(z))); and for
// k <= K, (a)_k <= (a + K - 1)^k, so g >= e^lambda P(X <= K) for a Poisson X with mean
// lambda = z / (a + K - 1), which is at least e^lambda / 2 when K >= lambda + 1/3 (the
// Poisson median lies below its mean plus 1/3). K = floor(w) + 3, w the positive root of
// w (a + w) = z, gives lambda < w < K - 1.
checked lognormal_estimate(double n, double ybar, double s) {
  if (!valid_summary(n, ybar, s)) return {nan, status::outside_domain};
  if (ybar > log_overflow) return {INFINITY, status::overflow};  // g >= 1
  double_double t = two_product(s, s);
  t = {0.5 * t.hi, 0.5 * t.lo};
  if (!(t.hi < INFINITY)) return {nan, status::series_unconverged};
  const double_double n1 = two_sum(n, -1);
  const double_double c1 = multiply(divide(n1, exact(n)), t);
  const double a = 0.5 * n1.hi;
  const double upper = std::fmin(c1.hi, 2 * std::sqrt(c1.hi * a)) * (1 + bound_widening);
  if (ybar + upper < log_underflow) return {0, status::underflow};
  const double w = 2 * c1.hi / (1 + std::sqrt(1 + 4 * c1.hi / a));
  const double lambda = c1.hi / (1 + (std::floor(w) + 2) / a) * (1 - bound_widening);
  if (ybar + (lambda - ln2_hi) > log_overflow) return {INFINITY, status::overflow};

  // The largest term is near the k with z_k = 1, the root of 2k^2 + m k = c1 (n - 1),
  // m = n - 3, written so that nothing overflows for huge n: a series that peaks beyond
  // finney_max_terms is not summed.
  const double m = n - 3;
  const double k_top = m > 0 ? 2 * c1.hi * (n1.hi / m) /
                                   (1 + std::sqrt(1 + 8 * c1.hi * (n1.hi / m) / m))
                             : std::sqrt(0.5 * c1.hi * n1.hi);
  if (!(k_top < finney_max_terms)) return {nan, status::series_unconverged};

  double_double term = exact(1), total = exact(1);
  double scale = 0;  // g = total 2^scale
  for (double k = 1; k <= finney_max_terms; ++k) {
    const double_double ratio = divide(n1, two_sum(n, 2 * k - 3));
    term = multiply(term, divide(multiply(c1, ratio), exact(k)));
    total = add(total, term);
    if (total.hi > rescale_limit) {
      term = {term.hi * rescale_factor, term.lo * rescale_factor};
      total = {total.hi * rescale_factor, total.lo * rescale_factor};
      scale += rescale_bits;
    }
    const double next = c1.hi * (n1.hi / (n + (2 * k - 1))) / (k + 1);
    if (next < 1 && term.hi * next <= finney_tail_tol * (1 - next) * total.hi) {
      return estimate_at(scaled_exponential(ybar, total.hi, scale));
    }
  }
  return {nan, status::series_unconverged};
}

// ---------------------------------------------------------------------------------------
// Limits and p-values

namespace {

// The status of a limit on the data scale that the core computed at level `level`: the
// level of H, that is of the tilted t quantile, for the one-sided and equal-tailed limits
// (quantile true), or the alpha = 1 - conf of the unbiased region for the UMPU interval.
// A NaN limit with valid arguments has one of three causes: its level rounded to 1 on the
// way (1 - conf for conf at or below 2^-54, or 1 - alpha/2 for alpha/2 at 2^-54), a quantile
// level above the one the quantiles resolve, or no root of Land's equation in reach.
status limit_status(double limit, double level, bool quantile) {
  if (std::isnan(limit)) {
    if (level == 1) return status::level_rounds_to_one;
    if (quantile && level > max_resolved_level) return status::level_beyond_resolution;
    return status::beyond_reach;
  }
  if (limit == INFINITY) return status::overflow;
  if (limit == 0) return status::underflow;
  return status::ok;
}

// A NaN p-value with valid arguments is a test statistic out of reach (r0, or the tilt
// term of the exponent, beyond the double range); 0 is a tail beyond the range's
// resolution.
checked pvalue_at(double p) {
  if (std::isnan(p)) return {p, status::beyond_reach};
  if (p == 0) return {p, status::tail_below_resolution};
  return {p, status::ok};
}

bool valid_test(double n, double ybar, double s, double mu) {
  return valid_summary(n, ybar, s) && valid_positive(mu);
}

}  // namespace

// H is H's own computation, the root of Land's equation and the test whether its digits
// hold H, made once; a NaN it leaves is one of H's own causes where the untested H is a
// number or s is below h_min_s, and otherwise a NaN of the limit at the same level.
checked H_checked(double n, double s, double p) {
  if (!(n >= 3 && n < INFINITY && s > 0 && s < INFINITY && valid_level(p))) {
    return {nan, status::outside_domain};
  }
  const double untested = h_untested(n, s, p);
  const double h = resolved_h(untested, s, std::sqrt(n - 1), land_abs_tol);
  if (!std::isnan(h)) return {h, status::ok};
  if (s < h_min_s) return {h, status::sdlog_underflows};
  if (!std::isnan(untested)) return {h, status::root_digits_exhausted};
  return {h, limit_status(h, p, true)};
}

checked lognormal_lcl_checked(double n, double ybar, double s, double conf) {
  if (!(valid_summary(n, ybar, s) && valid_level(conf))) return {nan, status::outside_domain};
  const double limit = lognormal_lcl(n, ybar, s, conf);
  return {limit, limit_status(limit, conf, true)};
}

// The level of H is 1 - conf, as lognormal_ucl forms it.
checked lognormal_ucl_checked(double n, double ybar, double s, double conf) {
  if (!(valid_summary(n, ybar, s) && valid_level(conf))) return {nan, status::outside_domain};
  const double limit = lognormal_ucl(n, ybar, s, conf);
  return {limit, limit_status(limit, 1 - conf, true)};
}

// The levels of H are 1 - c and c, c = (1 - conf)/2, as H_two_sided_equal_tailed forms them.
checked_interval lognormal_interval_equal_tailed_checked(double n, double ybar, double s,
                                                         double conf) {
  if (!(valid_summary(n, ybar, s) && valid_level(conf))) return invalid_interval;
  const interval limits = lognormal_interval_equal_tailed(n, ybar, s, conf);
  const double c = (1 - conf) * 0.5;
  return {limits.lower, limits.upper, limit_status(limits.lower, 1 - c, true),
          limit_status(limits.upper, c, true)};
}

checked_interval lognormal_interval_umpu_checked(double n, double ybar, double s, double conf) {
  if (!(valid_summary(n, ybar, s) && valid_level(conf))) return invalid_interval;
  const interval limits = lognormal_interval_umpu(n, ybar, s, conf);
  const double alpha = 1 - conf;
  return {limits.lower, limits.upper, limit_status(limits.lower, alpha, false),
          limit_status(limits.upper, alpha, false)};
}

checked lognormal_pvalue_less_checked(double n, double ybar, double s, double mu) {
  if (!valid_test(n, ybar, s, mu)) return {nan, status::outside_domain};
  return pvalue_at(lognormal_pvalue_less(n, ybar, s, mu));
}

checked lognormal_pvalue_greater_checked(double n, double ybar, double s, double mu) {
  if (!valid_test(n, ybar, s, mu)) return {nan, status::outside_domain};
  return pvalue_at(lognormal_pvalue_greater(n, ybar, s, mu));
}

checked lognormal_pvalue_two_sided_checked(double n, double ybar, double s, double mu) {
  if (!valid_test(n, ybar, s, mu)) return {nan, status::outside_domain};
  return pvalue_at(lognormal_pvalue_two_sided(n, ybar, s, mu));
}

// The UMPU p-value is also NaN, alone, where its region's far end lies too near an end of
// the range to hold its tail; the other p-values, NaN exactly where the test statistic is
// out of reach, tell the two causes apart.
checked lognormal_pvalue_umpu_checked(double n, double ybar, double s, double mu) {
  if (!valid_test(n, ybar, s, mu)) return {nan, status::outside_domain};
  const double p = lognormal_pvalue_umpu(n, ybar, s, mu);
  if (std::isnan(p) && !std::isnan(lognormal_pvalue_two_sided(n, ybar, s, mu))) {
    return {p, status::far_end_unresolved};
  }
  return pvalue_at(p);
}

}  // namespace land
