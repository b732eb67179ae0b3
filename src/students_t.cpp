// Student's t distribution with a real number of degrees of freedom: the distribution
// function through the regularised incomplete beta function I_x(nu/2, 1/2), x = nu/(nu + t^2),
// whose continued fraction is evaluated by the modified Lentz method, and the quantile by a
// widening symmetric bracket and Brent's method.
#include <cmath>
#include <limits>

#include "land.h"
#include "root.h"

namespace land {

namespace {

// Lentz terms smaller than this in magnitude are replaced by it (with a plus sign).
constexpr double lentz_floor = 1e-300;
// The continued fraction stops when its last factor is within this of 1.
constexpr double cf_converged = 3e-16;
constexpr int cf_max_iter = 300;

// Quantile bracket: half-widths 1, 4, 16, ..., 4^498.
constexpr double bracket_first_half_width = 1;
constexpr double bracket_widening = 4;
constexpr int bracket_max_tests = 499;
constexpr double quantile_abs_tol = 5e-15;

double lentz_clamp(double v) { return std::fabs(v) < lentz_floor ? lentz_floor : v; }

}  // namespace

// The continued-fraction factor of I_x(a, b): multiplied by x^a (1 - x)^b / (a B(a, b)) it
// gives the regularised incomplete beta function. Each iteration adds one even and one odd
// term; the convergence test follows the odd one. The cap ends the loop silently.
double incomplete_beta_cf(double a, double b, double x) {
  const double qab = a + b, qap = a + 1, qam = a - 1;
  double c = 1;
  double d = 1 / lentz_clamp(1 - qab * x / qap);
  double h = d;
  for (int m = 1; m <= cf_max_iter; ++m) {
    const int m2 = 2 * m;
    double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
    d = 1 / lentz_clamp(1 + aa * d);
    c = lentz_clamp(1 + aa / c);
    h *= d * c;
    aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
    d = 1 / lentz_clamp(1 + aa * d);
    c = lentz_clamp(1 + aa / c);
    const double f = d * c;
    h *= f;
    if (std::fabs(f - 1) < cf_converged) break;
  }
  return h;
}

double students_t_cdf(double nu, double t) {
  // t * t overflows for |t| >= 2^512, where x = 0 and the tail is exactly 0.
  const double x = nu / (t * t + nu);
  double tail;  // P(T <= -|t|) = I_x(nu/2, 1/2) / 2
  if (x <= 0) {
    tail = 0;
  } else if (x >= 1) {
    tail = 0.5;
  } else {  // also a NaN x
    const double a = nu * 0.5;
    const double front = std::exp(((std::lgamma(a + 0.5) - std::lgamma(a)) - std::lgamma(0.5)) +
                                  std::log(x) * a + std::log1p(-x) * 0.5);
    if (x < (a + 1) / ((a + 0.5) + 2)) {
      tail = 0.5 * ((incomplete_beta_cf(a, 0.5, x) * front) / a);
    } else {
      // One minus the complementary I_{1-x}(1/2, a), whose fraction converges fast here;
      // its division by b = 1/2 is the factor 2.
      tail = 0.5 * (1 - 2 * front * incomplete_beta_cf(0.5, a, 1 - x));
    }
  }
  return t <= 0 ? tail : 1 - tail;
}

double students_t_quantile(double nu, double p) {
  if (!(p > 0) || !(p < 1)) return std::numeric_limits<double>::quiet_NaN();
  const auto f = [nu, p](double t) { return students_t_cdf(nu, t) - p; };
  double h = bracket_first_half_width;
  for (int test = 1;; ++test) {
    if (!(f(-h) > 0) && !(f(h) < 0)) break;
    if (test == bracket_max_tests) return std::numeric_limits<double>::quiet_NaN();
    h *= bracket_widening;
  }
  return brent_root(f, -h, h, quantile_abs_tol);
}

}  // namespace land
