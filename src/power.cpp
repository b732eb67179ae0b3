// The exact power of Land's one-sided test of a lognormal mean against an action level, and
// the smallest sample size that reaches a target power.
//
// With true mean M = exp(mu + sigma^2/2) and action level mu0, ratio = M/mu0. The test
// "less" (alternative M < mu0) rejects when the upper limit at confidence conf,
// ybar + s^2/2 + s H(n, s, 1 - conf)/sqrt(nu), nu = n - 1, lies below log mu0, that is when
//   Z < c(s) = (sigma^2/2 - log(ratio) - s^2/2 - s H/sqrt(nu)) sqrt(n)/sigma,
// Z = (ybar - mu) sqrt(n)/sigma being standard normal and independent of s, and
// nu s^2/sigma^2 chi-squared on nu degrees of freedom. "greater" rejects when the lower
// limit at conf (H at level conf) lies above log mu0, when Z > c(s) with that H. So the
// power is the expectation over s of Phi(c(s)), or of Phi(-c(s)): one integral over
// x = s/sigma, one H per node, depending on M, sigma and mu0 only through ratio and sigma.
#include <cmath>
#include <limits>

#include "chi_law.h"
#include "land.h"
#include "land_equation.h"
#include "log_gamma.h"
#include "quadrature.h"
#include "root.h"

namespace land {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The error budget of one power is power_abs_tol of land.h, absolute (the power lies in
// [0, 1]): a power whose bound below exceeds it is NaN. Its parts are the quadrature's own
// estimate, asked to be at most quad_abs_tol; the two tails of the distribution of x left
// out, each with probability at most power_tail (the integrand is at most 1 there); and the
// two bounds the integrand keeps, for the nodes whose H is beyond the method's reach and for
// the tolerance of the root of Land's equation.
constexpr double quad_abs_tol = 5e-11;
constexpr double power_tail = 1e-15;
// Above screen_level, nodes whose conditional power at screen_level is below screen_floor
// contribute 0 (at most screen_floor too little): the limit at a higher confidence lies
// further from ybar, away from the action level, and so rejects less often.
constexpr double screen_level = 0.99;
constexpr double screen_floor = 1e-20;
// The normal deviates of the approximate quantiles of x that split the integral at the
// start (see land_power): fewer rule applications than bisecting from one segment.
constexpr double partition_z[] = {-4.5, -3, -1.5, 0, 1.5, 3, 4.5};
constexpr std::size_t partition_count = sizeof partition_z / sizeof partition_z[0];
// The sample-size search goes no further than this n.
constexpr double power_n_max = 10000;
// An upper bound of the power (power_bound, below) rules a sample size out only when it
// falls short of the target by more than this, far more than its own rounding.
constexpr double bound_margin = 1e-9;
// The bound from the test with mu known is used only for levels whose tail exceeds this,
// far above what the tails cut off from its integrals (power_tail) can blur.
constexpr double resolvable_tail = 1e-9;

// Stirling's series for the density of x takes its first four terms: the first left out is
// below 1e-12 from a = 10 on, far inside the power's absolute budget.
constexpr int power_stirling_terms = 4;

// The z with normal_cdf(z) = p, -inf for p <= 0 and +inf for p >= 1 (NaN stays NaN), the
// ends the search's interpolation tells apart. Only the search's bound and its probes use
// it, so a root search is fast enough; the upper half is solved through 1 - p, which is
// exact there.
double probe_normal_quantile(double p) {
  if (!(p > 0)) return std::isnan(p) ? nan : -INFINITY;
  if (!(p < 1)) return INFINITY;
  if (p > 0.5) return -probe_normal_quantile(1 - p);
  return brent_root([p](double z) { return normal_cdf(z) - p; }, -40.0, 0.0, 1e-13);
}

// The ends of the integral: points of x beyond which each tail of its distribution holds at
// most power_tail. They come from bounds on the tails of the gamma distribution with shape
// a >= 1, at w = a x^2 (the chi-squared value over 2):
//   P(W <= w) <= w^a e^-w / Gamma(a + 1) / (1 - w/(a + 1))    for w < a + 1,
//   P(W >= w) <= w^(a-1) e^-w / Gamma(a) / (1 - (a - 1)/w)     for w > a - 1,
// the first from the series of the lower incomplete gamma function, whose terms fall by at
// least w/(a + 1) each, the second from t^(a-1) <= w^(a-1) e^((a-1)(t-w)/w) under the
// integral of the upper one. Each bound is solved for log w by Brent's method; their
// accuracy only moves the ends, never below the stated tail.
struct x_range {
  double lower, upper;
};

x_range integration_range(double a) {
  const double log_tail = std::log(power_tail);
  const double lg_a = log_gamma(a), lg_a1 = log_gamma(a + 1);
  // Each function of v = log w rises (lower tail) or falls (upper tail) through log_tail.
  const auto lower_tail = [=](double v) {
    const double w = std::exp(v);
    return a * v - w - lg_a1 - std::log1p(-w / (a + 1)) - log_tail;
  };
  const auto upper_tail = [=](double v) {
    const double w = std::exp(v);
    return (a - 1) * v - w - lg_a - std::log1p(-(a - 1) / w) - log_tail;
  };
  // Below v0 the lower bound is below log_tail: a v - lgamma(a + 1) - log_tail = -a < 0
  // there, and the other two terms add at most -log1p(-1/e) < 1 <= a, since
  // w <= (a + 1)/e. At v = log a both bounds exceed log_tail for any tail below 1e-10.
  const double v0 = (log_tail + lg_a1) / a - 1;
  const double v_mode = std::log(a);
  double v_far = std::log(a + 1);
  while (upper_tail(v_far) > 0) v_far += std::log(2.0);
  const double lower = brent_root(lower_tail, v0, v_mode, 1e-12);
  const double upper = brent_root(upper_tail, std::log(a + 1), v_far, 1e-12);
  return {std::sqrt(std::exp(lower) / a), std::sqrt(std::exp(upper) / a)};
}

// The distribution of x = sqrt(X/nu), X chi-squared on nu >= 2 degrees of freedom (x is
// s/sigma for nu = n - 1). With a = nu/2 its density is 2 a^a x^(nu - 1) e^(-a x^2)/Gamma(a),
// written here as
//   2 sqrt(a/(2 pi)) e^(-remainder(a)) x^(nu - 1) e^(-a (x^2 - 1)),
// whose exponent is small where the density is not. Integrals over x run between the ends
// of integration_range, starting from segments between approximate quantiles, at the
// normal deviates partition_z of the Wilson-Hilferty approximation (under which
// x^(2/3) is normal with mean 1 - v and variance v = 2/(9 nu)), so that the segments follow
// the bulk of the density whatever nu is.
struct chi_ratio {
  double nu, a, log_scale;
  x_range range;
  double points[partition_count + 2];  // range.lower, the quantiles inside, range.upper
  std::size_t count;

  explicit chi_ratio(double nu_)
      : nu(nu_), a(0.5 * nu_),
        log_scale(chi_log_scale(a, power_stirling_terms)),
        range(integration_range(a)), count(0) {
    points[count++] = range.lower;
    const double v = 2 / (9 * nu);
    for (double z : partition_z) {
      const double cube = 1 - v + z * std::sqrt(v);
      const double x = cube > 0 ? std::pow(cube, 1.5) : 0;
      if (x > points[count - 1] && x < range.upper) points[count++] = x;
    }
    points[count++] = range.upper;
  }

  // False where nu is so large that x is 1 to the last bit.
  bool resolved() const { return range.lower < range.upper; }

  double density(double x) const {
    return std::exp(log_scale + (nu - 1) * std::log(x) - a * ((x - 1) * (x + 1)));
  }

  // The integral of g times the density from range.lower to x (below) or from x to
  // range.upper, on the partition's segments that lie there: the quadrature and its error.
  template <class G>
  quad_estimate integral(G&& g, double x, bool below) const {
    double ends[partition_count + 3];
    std::size_t k = 0;
    if (!below) ends[k++] = x;
    for (std::size_t i = 0; i < count; ++i) {
      if (below ? points[i] < x : points[i] > x) ends[k++] = points[i];
    }
    if (below) ends[k++] = x;
    if (k < 2) return {0, 0};
    const auto integrand = [this, &g](double t) {
      const double f = density(t);
      return f > 0 ? f * g(t) : 0;
    };
    return integrate_adaptive_to(integrand, ends, k, quad_abs_tol);
  }

  // P(x' <= x) and P(x' > x), each short of the truth by at most power_tail (the tail cut
  // at the range's end), to the quadrature's relative tolerance.
  double lower_tail(double x) const {
    return integral([](double) { return 1.0; }, x, true).integral;
  }
  double upper_tail(double x) const {
    return integral([](double) { return 1.0; }, x, false).integral;
  }
};

enum class alternative { less, greater };

// One power problem: its arguments, the quantities every node shares, and what the
// integrand learns as it goes: which nodes are settled without H, and bounds of its own
// errors.
//
// Settling. Where the limit lies above ybar, at a distance d = s^2/2 + s H/sqrt(nu) > 0,
// it moves further up as s grows: Land's equation F(x/r) = p at the tilt -r/2,
// r = sqrt(x^2 + A), rises with A = s^2 nu/n at a fixed x < 0 (x/r rises towards 0, and a
// more negative tilt moves the tilted t to the left), so its root x* = -d falls. The
// conditional power is then monotone in x from the first such point on: falling for
// "less", rising for "greater". A node there whose conditional power is within
// screen_floor of 0 or 1 settles every node beyond it (larger x) at that value, and every
// node before it too: those with d > 0 by the same monotony, and those with d <= 0 because
// their conditional power lies beyond its value at d = 0, the start of the monotone part.
// Each settled node is wrong by at most screen_floor. Where d <= 0 the limit may move
// either way as s grows, and such a node settles nothing.
struct power_plan {
  alternative side;
  double n, sigma, log_ratio, conf;
  double root_n, root_nu;
  double unreached = 0;  // largest bound of a node's conditional power left out
  double rooted = 0;     // largest change of a conditional power within the root tolerance
  bool settling = false;          // whether any node was settled
  double far_from = INFINITY;     // nodes at x >= far_from have the far value
  double near_to = -INFINITY;     // nodes at x <= near_to have the near value

  bool less() const { return side == alternative::less; }
  // The conditional power far out (large s: a limit far from ybar) and near ybar.
  double far_value() const { return less() ? 0 : 1; }
  double near_value() const { return less() ? 1 : 0; }

  // H's level for the test's limit at confidence p: the upper limit for "less" (lower-limit
  // level 1 - p), the lower limit for "greater".
  double h_level(double p) const { return less() ? 1 - p : p; }

  // The z value whose normal probability is the conditional power at x, given the
  // limit's excess e = s H/sqrt(nu) over ybar + s^2/2: c(s) for "less", -c(s) for
  // "greater", with sigma^2/2 - s^2/2 written as (sigma^2/2)(1 - x)(1 + x) so that it does
  // not cancel near x = 1.
  double rejection_z(double x, double e) const {
    const double c =
        ((0.5 * sigma) * sigma * ((1 - x) * (1 + x)) - log_ratio - e) * root_n / sigma;
    return less() ? c : -c;
  }

  // The z value at x with the limit at confidence p, and the limit's excess; NaN where H
  // is NaN.
  double conditional_z(double x, double p, double* excess) const {
    const double s = sigma * x;
    *excess = s * limit_h(n, s, h_level(p)) / root_nu;
    return rejection_z(x, *excess);
  }

  // Whether a conditional power Phi(z) lies within screen_floor of value (0 or 1).
  static bool within_floor(double z, double value) {
    return normal_cdf(value == 0 ? z : -z) < screen_floor;
  }

  // A node whose H is NaN at level p contributes 0, and this bounds what it leaves out.
  // Where the arguments are valid, H is NaN when the walk that brackets the root of Land's
  // equation ran its bracket_max_steps steps without finding it, the limit then lying
  // further than that from ybar. The p-value of the test whose limit passes through that
  // point confirms it independently: it is the level at which the limit reaches the point,
  // and the limit falls as its level rises, so the limit at level p lies above
  // ybar + reach exactly when the p-value at ybar = -reach, mu = 1 exceeds p, and below
  // ybar - reach when the one at ybar = reach is below p. On the side away from the action
  // level (above for "less", below for "greater") the conditional power is then below its
  // value at that distance; anything else is bounded only by 1.
  double nan_bound(double x, double p) const {
    const double s = sigma * x;
    const double reach = bracket_max_steps * bracket_step(s);
    const bool beyond = less() ? lognormal_pvalue_less(n, -reach, s, 1) > p
                               : lognormal_pvalue_less(n, reach, s, 1) < p;
    if (!beyond) return 1;
    const double distance = less() ? reach : -reach;
    return normal_cdf(rejection_z(x, distance - (0.5 * s) * s));
  }

  // How far the conditional power can move within the tolerance of the root of Land's
  // equation, x* = -(s^2/2 + e): Brent's method stops with the root within twice its
  // tolerance, brent_rel_tol |x*| + land_abs_tol, and the rounding of H's formula and of
  // c's terms adds a few units of the largest term, which the relative part covers.
  double root_sensitivity(double x, double e) const {
    const double s = sigma * x;
    const double scale =
        std::fabs((0.5 * s) * s + e) + (0.5 * sigma) * sigma + std::fabs(log_ratio);
    const double dz = 2 * (land_abs_tol + 2 * brent_rel_tol * scale) * root_n / sigma;
    const double z = rejection_z(x, e);
    return normal_cdf(z + dz) - normal_cdf(z - dz);
  }

  // Records what a node with a limit above ybar settles (see above).
  void settle(double x, double z) {
    if (within_floor(z, far_value()) && x < far_from) far_from = x;
    if (within_floor(z, near_value()) && x > near_to) near_to = x;
  }

  // The integrand's conditional power at x: settled, screened at extreme levels, or from
  // H at conf.
  double node(double x) {
    if (x >= far_from || x <= near_to) {
      settling = true;
      return x >= far_from ? far_value() : near_value();
    }
    double e;
    if (conf > screen_level) {
      const double screened = conditional_z(x, screen_level, &e);
      if (std::isnan(screened)) return left_out(x, h_level(screen_level));
      if (within_floor(screened, 0)) return 0;
    }
    const double z = conditional_z(x, conf, &e);
    if (std::isnan(z)) return left_out(x, h_level(conf));
    const double moved = root_sensitivity(x, e);
    if (!(moved <= rooted)) rooted = moved;
    const double s = sigma * x;
    if ((0.5 * s) * s + e > 0) settle(x, z);
    return normal_cdf(z);
  }

  double left_out(double x, double p) {
    const double b = nan_bound(x, p);
    if (!(b <= unreached)) unreached = b;
    return 0;
  }
};

// The domain of the power: a finite n >= 3, a positive sigma whose square is finite, a
// positive finite ratio and a level strictly between 0 and 1.
bool valid_power(double n, double sigma, double ratio, double conf) {
  return n >= 3 && n < INFINITY && sigma > 0 && sigma * sigma < INFINITY && ratio > 0 &&
         ratio < INFINITY && conf > 0 && conf < 1;
}

double land_power(alternative side, double n, double sigma, double ratio, double conf) {
  if (!valid_power(n, sigma, ratio, conf)) return nan;
  const double nu = n - 1;
  const chi_ratio chi(nu);
  if (!chi.resolved()) return nan;
  power_plan plan{side, n, sigma, std::log(ratio), conf, std::sqrt(n), std::sqrt(nu)};
  const auto integrand = [&chi, &plan](double x) {
    const double f = chi.density(x);
    return f > 0 ? f * plan.node(x) : 0;
  };
  const quad_estimate q = integrate_adaptive_to(integrand, chi.points, chi.count, quad_abs_tol);
  const double screened = conf > screen_level || plan.settling ? screen_floor : 0;
  const double error = q.error + 2 * power_tail + plan.unreached + plan.rooted + screened;
  if (!(error <= power_abs_tol)) return nan;
  return std::fmin(std::fmax(q.integral, 0.0), 1.0);
}

// Upper bounds of the power at n that need no H. Land's test has exactly the size 1 - conf
// at ratio = 1 for every mu and sigma, so in a model where one of them is known it is a
// test of level 1 - conf of a simple hypothesis, and by the Neyman-Pearson lemma its power
// is at most that of the most powerful test there:
//   sigma known: mu = log(mu0) - sigma^2/2 against the true mu, the z test on ybar, with
//     power Phi(|log ratio| sqrt(n)/sigma - z_conf);
//   mu known: sigma0^2 = sigma^2 - 2 log(ratio) against sigma^2 (when sigma0^2 > 0), the
//     test on Q = sum (y - mu)^2, Q/sigma^2 chi-squared on n degrees of freedom, rejecting
//     below sigma0^2 times its (1 - conf)-quantile for "less" (sigma0 > sigma) and above
//     the conf-quantile for "greater".
// The first is close for small sigma, the second where sigma^2/2 outweighs 1. On the wrong
// side of 1 the power falls as the ratio moves away (c(s) falls with log ratio at every s)
// and so is at most 1 - conf.
double sigma_known_bound(double shift, double n, double sigma, double z_conf) {
  return normal_cdf(shift * std::sqrt(n) / sigma - z_conf);
}

// In x = sqrt(Q/(n sigma^2)) the test rejects beyond (sigma0/sigma) x_q, x_q the quantile of
// the level's tail. The computed tails fall short by at most power_tail, which moves the
// quantile and so the bound only outwards, and power_tail is added for the tail itself;
// where the level's tail is too small for the computed tails to resolve, 1.
double mu_known_bound(alternative side, double n, double sigma, double log_ratio,
                      double conf) {
  const double variance_ratio = 1 - 2 * log_ratio / sigma / sigma;  // sigma0^2/sigma^2
  const double alpha = 1 - conf;
  if (!(variance_ratio > 0 && alpha > resolvable_tail && conf > resolvable_tail)) return 1;
  const chi_ratio chi(n);
  if (!chi.resolved()) return 1;
  const double k = std::sqrt(variance_ratio);
  const bool below = side == alternative::less;
  const auto tail = [&chi, below](double x) {
    return below ? chi.lower_tail(x) : chi.upper_tail(x);
  };
  const double x_q = brent_root([&tail, alpha](double x) { return tail(x) - alpha; },
                                chi.range.lower, chi.range.upper, 1e-14);
  return tail(k * x_q) + power_tail;
}

double power_bound(alternative side, double n, double sigma, double log_ratio, double conf,
                   double z_conf) {
  const double shift = side == alternative::less ? -log_ratio : log_ratio;
  if (!(shift > 0)) return 1 - conf;
  return std::fmin(sigma_known_bound(shift, n, sigma, z_conf),
                   mu_known_bound(side, n, sigma, log_ratio, conf));
}

// The smallest whole n >= 3 whose power reaches target, the power rising with n. The bound
// first rules out every n whose bound falls short: if n = power_n_max is among them the
// target is out of reach without a single H, and otherwise the search starts from the
// smallest n left. Doubling from there brackets the answer; the bracket is then narrowed
// on whole numbers, each probe placed by linear interpolation of the normal quantile of
// the power against sqrt(n), nearly linear for a test whose standard error falls like
// 1/sqrt(n), and at the midpoint when two probes in a row have moved the same end of the
// bracket or the interpolation is not usable. NaN where a power along the way is NaN, and
// for a target within the powers' error of 1.
sample_size solve_n(alternative side, double sigma, double ratio, double conf, double target) {
  const sample_size none{nan, nan};
  if (!(valid_power(3, sigma, ratio, conf) && target > 0 && target < 1)) return none;
  // A power is known to power_abs_tol: a target closer to 1 cannot be told apart from it.
  if (target > 1 - power_abs_tol) return none;
  const double log_ratio = std::log(ratio), z_conf = probe_normal_quantile(conf);
  const auto ruled_out = [&](double n) {
    return power_bound(side, n, sigma, log_ratio, conf, z_conf) < target - bound_margin;
  };
  if (ruled_out(power_n_max)) return none;
  double lo = 3;
  if (ruled_out(lo)) {  // the bound rises with n: bisect for the first n it leaves
    double below = lo, above = power_n_max;
    while (above - below > 1) {
      const double mid = std::floor((below + above) / 2);
      (ruled_out(mid) ? below : above) = mid;
    }
    lo = above;
  }
  const auto power_at = [&](double n) { return land_power(side, n, sigma, ratio, conf); };

  double p_lo = power_at(lo);
  if (std::isnan(p_lo)) return none;
  if (p_lo >= target) return {lo, p_lo};
  double hi, p_hi;
  for (;;) {
    if (lo >= power_n_max) return none;
    hi = std::fmin(2 * lo, power_n_max);
    p_hi = power_at(hi);
    if (std::isnan(p_hi)) return none;
    if (p_hi >= target) break;
    lo = hi;
    p_lo = p_hi;
  }
  const double z_target = probe_normal_quantile(target);
  bool moved_hi = false, moved_before = false, same_end = false;
  while (hi - lo > 1) {
    double probe = nan;
    const double z_lo = probe_normal_quantile(p_lo), z_hi = probe_normal_quantile(p_hi);
    if (!same_end && std::isfinite(z_lo) && std::isfinite(z_hi) && z_hi > z_lo) {
      const double root =
          std::sqrt(lo) + (z_target - z_lo) * (std::sqrt(hi) - std::sqrt(lo)) / (z_hi - z_lo);
      probe = std::fmin(std::fmax(std::ceil(root * root), lo + 1), hi - 1);
    }
    if (std::isnan(probe)) probe = std::floor((lo + hi) / 2);
    const double p = power_at(probe);
    if (std::isnan(p)) return none;
    const bool moves_hi = p >= target;
    if (moves_hi) {
      hi = probe;
      p_hi = p;
    } else {
      lo = probe;
      p_lo = p;
    }
    same_end = moved_before && moves_hi == moved_hi && !same_end;
    moved_before = true;
    moved_hi = moves_hi;
  }
  return {hi, p_hi};
}

}  // namespace

double lognormal_power_less(double n, double sigma, double ratio, double conf) {
  return land_power(alternative::less, n, sigma, ratio, conf);
}

double lognormal_power_greater(double n, double sigma, double ratio, double conf) {
  return land_power(alternative::greater, n, sigma, ratio, conf);
}

sample_size lognormal_sample_size_less(double sigma, double ratio, double conf, double power) {
  return solve_n(alternative::less, sigma, ratio, conf, power);
}

sample_size lognormal_sample_size_greater(double sigma, double ratio, double conf,
                                          double power) {
  return solve_n(alternative::greater, sigma, ratio, conf, power);
}

}  // namespace land
