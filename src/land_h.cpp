// Land's H statistic, one-sided and equal-tailed, and its closed form for samples of three.
#include <cmath>
#include <limits>

#include "land.h"
#include "land_equation.h"
#include "tilted_t.h"

namespace land {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
// Brent's absolute tolerance on the closed form's root, tighter than the quadrature path's
// since no quadrature error limits it. Where g is nearly flat (small p, large s) the
// rounding of g itself, about eps |x| / g'(x), still sets the error, not this tolerance.
constexpr double nu2_abs_tol = 5e-16;
// Below this exponent 1.5 r the closed form's logarithm is taken without its cancellation
// (see H_nu2_exact): there the log-sum-exp would lose more than 1e-13 of it. Never reached
// for s above 8e-4, as r >= sqrt(A) = 0.82 s.
constexpr double nu2_small_exponent = 1e-3;
constexpr double sqrt_2 = 1.4142135623730951;

}  // namespace

namespace {

// The root of Land's equation at level p, searched to abs_tol.
double level_root(double n, double s, double p, double abs_tol) {
  return land_root(
      n, s, [p](double nu, double b) { return tilted_t_quantile(nu, b, p); }, abs_tol);
}

}  // namespace

double limit_h(double n, double s, double p) {
  if (!(valid_sample(n, s) && p > 0 && p < 1)) return nan;
  return h_from_root(level_root(n, s, p, land_abs_tol), s, std::sqrt(n - 1));
}

double h_untested(double n, double s, double p) {
  if (!(valid_sample(n, s) && p > 0 && p < 1)) return nan;
  const double root_nu = std::sqrt(n - 1);
  return h_from_root(level_root(n, s, p, h_abs_tol(land_abs_tol, s, root_nu)), s, root_nu);
}

double H(double n, double s, double p) {
  return resolved_h(h_untested(n, s, p), s, std::sqrt(n - 1), land_abs_tol);
}

interval H_two_sided_equal_tailed(double n, double s, double conf) {
  interval result{nan, nan};
  if (!(valid_sample(n, s) && conf > 0 && conf < 1)) return result;
  const double c = (1 - conf) * 0.5;
  result.lower = H(n, s, 1 - c);
  result.upper = H(n, s, c);
  return result;
}

// For nu = 2 the tilted t density in the angle is proportional to cos(theta) e^(3b sin theta),
// so u = sin(theta) = t/sqrt(t^2 + 2) has the truncated exponential density e^(3bu) on
// (-1, 1), whose p-quantile is ln(p e^(3b) + (1 - p) e^(-3b)) / (3b). Land's equation uses t
// only through u, and with 3b = -1.5 r,
//   r u_p = ln(p e^(-1.5 r) + (1 - p) e^(1.5 r)) / (-1.5),
// the logarithm taken as a log-sum-exp so that it cannot overflow. For small r the sum
// inside is 1 + O(r) and its logarithm would keep only the digits of 1.5 r that survive the
// addition to 1 (a root 3e-4 off for s = 1e-12): there, with c = 1.5 r, the same logarithm
// is log1p(2 sinh(c/2)^2 + (1 - 2p) sinh(c)), whose terms carry no such cancellation.
double H_nu2_exact(double s, double p) {
  if (!(valid_sample(3, s) && p > 0 && p < 1)) return nan;  // n = 3 is fixed
  const double a = ((s + s) * s) / 3;
  const double log_p = std::log(p), log_q = std::log1p(-p);
  const auto g = [a, p, log_p, log_q](double x) {
    const double r = std::sqrt(x * x + a);
    if (1.5 * r < nu2_small_exponent) {
      const double c = 1.5 * r;
      const double half = std::sinh(0.5 * c);
      return x - std::log1p(2 * half * half + (1 - 2 * p) * std::sinh(c)) / -1.5;
    }
    const double l1 = log_p - 1.5 * r;
    const double l2 = log_q + 1.5 * r;
    const double m = l1 > l2 ? l1 : l2;
    const double l = m + std::log(std::exp(l1 - m) + std::exp(l2 - m));
    return x - l / -1.5;
  };
  const double root = solve_bracketed(g, bracket_step(s), h_abs_tol(nu2_abs_tol, s, sqrt_2));
  return resolved_h(h_from_root(root, s, sqrt_2), s, sqrt_2, nu2_abs_tol);
}

}  // namespace land
