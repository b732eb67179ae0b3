// Student's t distribution with a real number of degrees of freedom: the distribution
// function through the regularised incomplete beta function I_x(nu/2, 1/2), x = nu/(nu + t^2),
// whose continued fraction is evaluated by the modified Lentz method, and the quantile by a
// widening symmetric bracket and Brent's method. For many degrees of freedom the tail comes
// from an expansion in incomplete gamma functions (large_nu_tail), which needs neither the
// difference of two large lgamma values nor x itself, both of which lose the tail there.
#include <cmath>
#include <limits>

#include "land.h"
#include "log_gamma.h"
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

// From this many degrees of freedom on, the tail is taken by large_nu_tail. Below it the
// general path's errors (lgamma's rounding, about 2^-53 a log a with a = nu/2, and that of x
// near 1) stay under 1e-12; above it they grow with nu, past 1e-9 at nu = 1e6 and to
// nonsense at 1e15.
constexpr double large_nu = 1000;
// Below t^2 = 1e-6 nu the general path takes 1 - x from t^2 (x being within 1e-6 of 1).
// Until nu = large_nu this lies on the complementary side of the continued fraction's
// switch point, 1 - x <= 1.5/(nu/2 + 2.5).
constexpr double small_t2_fraction = 1e-6;
// The expansion serves while w0 = log1p(t^2/nu) is at most this; its terms then fall at
// least as fast as w0^(2k), and six of them leave a remainder below 1e-20.
constexpr double expansion_w_max = 0.1;
// c_k = g_k Gamma(2k + 1/2)/Gamma(1/2), g_k the Taylor coefficients of
// sqrt((w/2)/sinh(w/2)) in w^(2k): exact dyadic fractions.
constexpr double expansion_coef[6] = {1, -1.0 / 64, 21.0 / 8192, -671.0 / 524288,
                                      180323.0 / 134217728, -20898423.0 / 8589934592};
// Gamma(3/2) = sqrt(pi)/2.
constexpr double gamma_three_halves = 0.88622692545275801;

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

namespace {

// P(T <= -|t|) for nu >= large_nu and 0 < t^2 < inf. With x = e^(-w), the tail is
//   I_x(a, 1/2)/2 = (1/(2 B(a, 1/2))) integral over w > w0 of e^(-a w) (1 - e^(-w))^(-1/2) dw,
// a = nu/2, w0 = -log x = log1p(t^2/nu), and (1 - e^(-w))^(-1/2) = e^(w/4) w^(-1/2) g(w) with
// g(w) = sqrt((w/2)/sinh(w/2)) = sum of g_k w^(2k). Term by term, with alpha = a - 1/4 and
// z = alpha w0,
//   tail = (N/2) sum of c_k Q(2k + 1/2, z)/alpha^(2k),  N = Gamma(a + 1/2)/(Gamma(a) sqrt(alpha)),
// Q the regularised upper incomplete gamma function: Q(1/2, z) = erfc(sqrt z), and each next
// half-integer order adds e^(-z) z^s/Gamma(s + 1). log N is taken from the asymptotic series
// log(Gamma(a + 1/2)/Gamma(a)) = log(a)/2 - 1/(8a) + 1/(192 a^3) - ..., whose next term is
// below 2e-18 for a >= 500, so that log a cancels exactly. Beyond expansion_w_max the tail is
// below e^(-50) and the continued fraction serves, with the same prefactor and its
// logarithms taken from w0 and t^2/(t^2 + nu) instead of from x.
double large_nu_tail(double nu, double t2) {
  const double a = nu * 0.5;
  const double w0 = std::log1p(t2 / nu);
  const double log_ratio_excess = -1 / (8 * a) + 1 / (192 * a * a * a);
  if (w0 <= expansion_w_max) {
    const double alpha = a - 0.25;
    const double z = alpha * w0;
    const double norm = std::exp(log_ratio_excess - 0.5 * std::log1p(-0.25 / a));
    double q = std::erfc(std::sqrt(z));                         // Q(s, z), from s = 1/2
    double step = std::exp(-z) * std::sqrt(z) / gamma_three_halves;  // e^(-z) z^s/Gamma(s + 1)
    double s = 0.5;
    const double inverse_alpha2 = 1 / (alpha * alpha);
    double scale = 1;
    double sum = q;
    for (int k = 1; k < 6; ++k) {
      for (int twice = 0; twice < 2; ++twice) {  // Q(s + 1, z) = Q(s, z) + step
        q += step;
        step *= z / (s + 1);
        s += 1;
      }
      scale *= inverse_alpha2;
      sum += expansion_coef[k] * q * scale;
    }
    return 0.5 * norm * sum;
  }
  const double x = nu / (t2 + nu), y = t2 / (t2 + nu);
  const double front = std::exp(((0.5 * std::log(a) + log_ratio_excess) - log_gamma(0.5)) -
                                w0 * a + std::log(y) * 0.5);
  return 0.5 * ((incomplete_beta_cf(a, 0.5, x) * front) / a);
}

// P(T <= -|t|) for 0 < nu where x = nu/(t^2 + nu) is 0 in doubles: t^2 overflows (|t| >= 2^512)
// or nu is below 1e-15 of t^2. The tail is x^a/(2a B(a, 1/2)) to within a factor 1 + x,
// a = nu/2, with log x = log nu - log(t^2 + nu) taken from log |t| instead of t^2. For nu
// below about 2 it is still a normal double (1/(pi |t|) for nu = 1); an infinite t gives 0.
double far_tail(double nu, double t, double t2) {
  const double a = nu * 0.5;
  const double log_x = std::log(nu) - 2 * std::log(std::fabs(t)) - std::log1p(nu / t2);
  return 0.5 * (std::exp(((log_gamma(a + 0.5) - log_gamma(a)) - log_gamma(0.5)) + log_x * a) / a);
}

}  // namespace

double students_t_cdf(double nu, double t) {
  const double t2 = t * t;
  const double x = nu / (t2 + nu);
  double tail;  // P(T <= -|t|) = I_x(nu/2, 1/2) / 2
  if (nu >= large_nu && nu < INFINITY && t2 > 0 && t2 < INFINITY) {
    tail = large_nu_tail(nu, t2);
  } else if (x <= 0) {
    tail = nu > 0 ? far_tail(nu, t, t2) : 0;
  } else if (nu > 0 && t2 > 0 && t2 < small_t2_fraction * nu) {
    // x within 1e-6 of 1: 1 - x rounded from x would keep only part of the digits of the
    // tail's distance from 1/2, and none once x rounds to 1 (t^2 below 2^-53 nu), so
    // 1 - x and log x are taken from t^2. The fraction's side of the switch point below.
    const double a = nu * 0.5;
    const double y = t2 / (t2 + nu);
    const double front = std::exp(((log_gamma(a + 0.5) - log_gamma(a)) - log_gamma(0.5)) -
                                  std::log1p(t2 / nu) * a + std::log(y) * 0.5);
    tail = 0.5 * (1 - 2 * front * incomplete_beta_cf(0.5, a, y));
  } else if (x >= 1) {
    tail = 0.5;
  } else {  // also a NaN x
    const double a = nu * 0.5;
    const double front = std::exp(((log_gamma(a + 0.5) - log_gamma(a)) - log_gamma(0.5)) +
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

// The quantile from a bracket [-h, h] widened fourfold until it holds the level. Tails as
// heavy as those of few degrees of freedom put a quantile beyond the last half-width,
// 4^498 = 2^996 (about 6.7e299), at small levels: it is then searched between that
// half-width and the largest double on its side, and where the largest double does not
// reach the level either, the quantile lies beyond the double range: -inf or +inf.
double students_t_quantile(double nu, double p) {
  if (!(p > 0) || !(p < 1)) return std::numeric_limits<double>::quiet_NaN();
  const auto f = [nu, p](double t) { return students_t_cdf(nu, t) - p; };
  double h = bracket_first_half_width;
  for (int test = 1;; ++test) {
    if (!(f(-h) > 0) && !(f(h) < 0)) break;
    if (test == bracket_max_tests) {
      constexpr double largest = std::numeric_limits<double>::max();
      if (f(-h) > 0) {
        return f(-largest) > 0 ? -INFINITY : brent_root(f, -largest, -h, quantile_abs_tol);
      }
      return f(largest) < 0 ? INFINITY : brent_root(f, h, largest, quantile_abs_tol);
    }
    h *= bracket_widening;
  }
  return brent_root(f, -h, h, quantile_abs_tol);
}

}  // namespace land
