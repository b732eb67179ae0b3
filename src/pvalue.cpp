// The p-values of Land's exact test that a lognormal mean equals mu, the tests that the
// confidence limits invert.
//
// Land's limit at level p is ybar - x*, x* the root of g(x) = x - r u_p(-r/2), where
// r = sqrt(x^2 + A), A = s^2 (n - 1)/n, and u_p is the p-quantile of u = t/sqrt(t^2 + nu)
// = sin(theta) under the tilted t distribution with nu = n - 1 and tilt -r/2. So g(x) > 0
// exactly when F_x(x/r) > p, F_x being the distribution function of u at the tilt that x
// gives. For a hypothesised mean mu put x0 = ybar - log mu, r0 = sqrt(x0^2 + A) and
// u0 = x0/r0: the limit at level p lies at or above log mu exactly when F(u0) >= p, with F at
// tilt -r0/2. The level at which the limit passes through log mu is therefore F(u0), and
//   p-value for "less"    (the upper limit at 1 - alpha below mu)  = F(u0),
//   p-value for "greater" (the lower limit at 1 - alpha above mu)  = 1 - F(u0),
// one value of the distribution function and no root search. On the angular scale u0 is
// sin(theta0) with tan(theta0) = x0/sqrt(A), which keeps theta0 exact when |u0| is near 1.
#include <cmath>
#include <limits>
#include <optional>

#include "land.h"
#include "land_equation.h"
#include "root.h"
#include "tilted_t.h"
#include "tilted_t_choice.h"

namespace land {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The degrees of freedom, the tilt and the test statistic's angle for the hypothesised
// mean mu, as the two arguments of atan2 it comes from.
struct test_point {
  double nu, tilt, y, x;
};

// The test point, or nothing when the arguments are outside the domain or r0, or the
// tilt's term (n r0/2) in the exponent, overflows.
std::optional<test_point> make_test_point(double n, double ybar, double s, double mu) {
  if (!(valid_sample(n, s) && std::isfinite(ybar) && mu > 0 && mu < INFINITY)) return {};
  const double a = ml_variance(n, s);  // so that r0 is Land's r at x0
  const double x0 = ybar - std::log(mu);
  const double r0 = std::sqrt(x0 * x0 + a);
  if (!valid_tilted(n - 1, -0.5 * r0)) return {};  // r0 or the tilt term overflows
  return test_point{n - 1, -0.5 * r0, x0, std::sqrt(a)};
}

// A p-value from the record that serves the test point: value(dist, angle), angle the
// record's own angle of the point.
template <class Value>
double pvalue_at(const test_point& point, Value&& value) {
  return with_record(point.nu, point.tilt, near_end(point.nu, point.y, point.x),
                     [&point, &value](auto& dist) {
                       return at_most_one(value(dist, dist.angle(point.y, point.x)));
                     });
}

}  // namespace

double lognormal_pvalue_less(double n, double ybar, double s, double mu) {
  const std::optional<test_point> point = make_test_point(n, ybar, s, mu);
  if (!point) return nan;
  return pvalue_at(*point, [](const auto& dist, double angle) { return dist.cdf(angle); });
}

double lognormal_pvalue_greater(double n, double ybar, double s, double mu) {
  const std::optional<test_point> point = make_test_point(n, ybar, s, mu);
  if (!point) return nan;
  return pvalue_at(*point, [](const auto& dist, double angle) { return dist.ccdf(angle); });
}

// Twice the smaller tail, each taken from its own end so that both keep their relative
// accuracy; at most 1, which the two tails reach together at the median.
double lognormal_pvalue_two_sided(double n, double ybar, double s, double mu) {
  const std::optional<test_point> point = make_test_point(n, ybar, s, mu);
  if (!point) return nan;
  return pvalue_at(*point, [](const auto& dist, double angle) {
    const double lower = dist.cdf(angle);
    return 2 * (lower <= 0.5 ? lower : dist.ccdf(angle));
  });
}

// The unbiased two-sided region [theta1, theta2] of level alpha solves
//   integral of f over it = (1 - alpha) M   and   integral of sin(.) f over it = (1 - alpha) S,
// so the integral of (sin - m) f over it is 0, m = S/M being the mean of sin(theta). As
// alpha grows the region shrinks towards asin(m). The p-value is the alpha at which theta0
// is an end: above asin(m) it is theta2, and the lower end theta1 is where the two tails
// outside the region balance, integral of (sin - m) f over [lower_cutoff, theta1] plus that
// over [theta0, upper_cutoff] = 0 (the whole integral being 0). Then alpha is the mass of the
// two tails. Written with the tails, every integral keeps its relative accuracy when alpha is
// small; below asin(m) the same holds mirrored.
namespace {

// Whether the tail beyond the region's far end, found by the search, is held to
// max_tail_error of the p-value p. Where that end lies within the sliver next to the end
// of the range that the record leaves out, or where the tail there moves by more than that
// over the search's tolerance, it is not: for n = 3 the p-value would then be little more
// than the near tail alone (9.9e-31 for 6.0e-29).
template <class Dist>
bool far_end_resolved(const Dist& dist, double angle, bool upper, double p) {
  return tail_angle_error(dist, angle, upper) <= max_tail_error * p * dist.total_mass;
}

// The UMPU p-value on one record, as described above, with the test point at angle0.
template <class Dist>
double umpu_pvalue(Dist& dist, double angle0) {
  if (!(dist.lower_cutoff < angle0 && angle0 < dist.upper_cutoff)) return 0;
  const double mean = dist.sine_weighted_mass() / dist.total_mass;
  const double centre = dist.angle_of_statistic(mean);
  double p;
  if (angle0 >= centre) {
    const double upper = centred_statistic_mass(dist, mean, angle0, dist.upper_cutoff);
    const double angle1 = brent_root(
        [&](double a) { return centred_statistic_mass(dist, mean, dist.lower_cutoff, a) + upper; },
        dist.lower_cutoff, centre, dist.search_abs_tol);
    // No sign change (NaN) means angle0 lies so close to the centre that the tails balance
    // within the integrals' resolution: the region has shrunk to that point, alpha to 1.
    p = dist.cdf(std::isnan(angle1) ? centre : angle1) + dist.ccdf(angle0);
    if (!std::isnan(angle1) && !far_end_resolved(dist, angle1, false, p)) return nan;
  } else {
    const double lower = centred_statistic_mass(dist, mean, dist.lower_cutoff, angle0);
    const double angle2 = brent_root(
        [&](double a) { return lower + centred_statistic_mass(dist, mean, a, dist.upper_cutoff); },
        centre, dist.upper_cutoff, dist.search_abs_tol);
    p = dist.cdf(angle0) + dist.ccdf(std::isnan(angle2) ? centre : angle2);
    if (!std::isnan(angle2) && !far_end_resolved(dist, angle2, true, p)) return nan;
  }
  return p;
}

}  // namespace

double lognormal_pvalue_umpu(double n, double ybar, double s, double mu) {
  const std::optional<test_point> point = make_test_point(n, ybar, s, mu);
  if (!point) return nan;
  return pvalue_at(*point, [](auto& dist, double angle) { return umpu_pvalue(dist, angle); });
}

}  // namespace land
