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
constexpr double sqrt_2 = 1.4142135623730951;

}  // namespace

double H(double n, double s, double p) {
  if (!(valid_sample(n, s) && p > 0 && p < 1)) return nan;
  const double root =
      land_root(n, s, [p](double nu, double b) { return tilted_t_quantile(nu, b, p); });
  return h_from_root(root, s, std::sqrt(n - 1));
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
// the logarithm taken as a log-sum-exp so that it cannot overflow.
double H_nu2_exact(double s, double p) {
  if (!(valid_sample(3, s) && p > 0 && p < 1)) return nan;  // n = 3 is fixed
  const double a = ((s + s) * s) / 3;
  const double log_p = std::log(p), log_q = std::log1p(-p);
  const auto g = [a, log_p, log_q](double x) {
    const double r = std::sqrt(x * x + a);
    const double l1 = log_p - 1.5 * r;
    const double l2 = log_q + 1.5 * r;
    const double m = l1 > l2 ? l1 : l2;
    const double l = m + std::log(std::exp(l1 - m) + std::exp(l2 - m));
    return x - l / -1.5;
  };
  const double root = solve_bracketed(g, bracket_step(s), nu2_abs_tol);
  return h_from_root(root, s, sqrt_2);
}

}  // namespace land
