// The standard normal distribution as the noncentral t and the exposure statistics need it:
// its distribution function, its logarithm down to the far lower tail (where the function
// itself underflows), the slope of that logarithm, and the quantile, each to a few units of
// the double precision.
#ifndef VELBROOK_NORMAL_H
#define VELBROOK_NORMAL_H

#include <cmath>
#include <limits>

namespace land {

constexpr double sqrt_half = 0.7071067811865476;       // 1/sqrt(2)
constexpr double log_sqrt_2pi = 0.91893853320467274;   // log(sqrt(2 pi))

// Below this z, Phi(z) (about 1e-300 at -37) is taken from the continued fraction of the
// Mills ratio, and its logarithm from the density's exponent, instead of from erfc, whose
// result leaves the normal range of doubles a little further out.
constexpr double normal_far_tail = -37;
// Terms of that continued fraction. Its truncation error at |z| = 37 with this many terms is
// below 1e-40.
constexpr int normal_fraction_terms = 12;

// Phi(z) = P(Z <= z).
inline double normal_cdf(double z) { return 0.5 * std::erfc(-z * sqrt_half); }

// x + 1/(x + 2/(x + 3/(x + ...))) for x = -z >= 37: Phi(z) = phi(z) divided by this, and it is
// phi(z)/Phi(z) itself.
inline double normal_mills_fraction(double x) {
  double f = x;
  for (int k = normal_fraction_terms; k >= 1; --k) f = x + k / f;
  return f;
}

// log Phi(z) for every z, without underflow: log1p of the upper tail above 0 (exact near 1),
// log of erfc down to normal_far_tail, the continued fraction below. NaN stays NaN.
inline double log_normal_cdf(double z) {
  if (z > 0) return std::log1p(-0.5 * std::erfc(z * sqrt_half));
  if (z > normal_far_tail) return std::log(0.5 * std::erfc(-z * sqrt_half));
  if (!(z > -INFINITY)) return std::isnan(z) ? z : -INFINITY;
  const double x = -z;
  return -0.5 * x * x - log_sqrt_2pi - std::log(normal_mills_fraction(x));
}

// d log Phi(z)/dz = phi(z)/Phi(z), positive and falling in z: about -z far below 0, and
// phi(z) far above it.
inline double normal_log_cdf_slope(double z) {
  if (z > normal_far_tail) return std::exp(-0.5 * z * z - log_sqrt_2pi - log_normal_cdf(z));
  return normal_mills_fraction(-z);
}

// The z with Phi(z) = p, for 0 < p <= 1/2 (z <= 0), by Newton's method from the rational
// approximation of Abramowitz and Stegun 26.2.23 (good to 4.5e-4). Each step roughly squares
// the relative error; the iteration stops once a step no longer moves z by more than a few
// units in its last place. In the tail the equation is log Phi(z) = log p, concave with the
// known slope normal_log_cdf_slope; from central_quantile on it is erf(z/sqrt 2)/2 =
// p - 1/2, whose right side is exact there and whose left keeps the relative accuracy of a
// small z (log Phi(z) - log p would leave z an absolute error of 2^-53, which near p = 1/2
// is a large relative one).
constexpr double normal_quantile_step_tol = 4e-16;
constexpr int normal_quantile_max_steps = 8;
constexpr double central_quantile = 0.25;

inline double normal_lower_quantile(double p) {
  const double log_p = std::log(p);
  const double r = std::sqrt(-2 * log_p);
  double z = -(r - (2.515517 + r * (0.802853 + r * 0.010328)) /
                       (1 + r * (1.432788 + r * (0.189269 + r * 0.001308))));
  const bool central = p >= central_quantile;
  const double deviation = p - 0.5;
  for (int k = 0; k < normal_quantile_max_steps; ++k) {
    const double step =
        central ? (0.5 * std::erf(z * sqrt_half) - deviation) /
                      std::exp(-0.5 * z * z - log_sqrt_2pi)
                : (log_normal_cdf(z) - log_p) / normal_log_cdf_slope(z);
    z -= step;
    if (!(std::fabs(step) > normal_quantile_step_tol * std::fabs(z))) break;
  }
  return z;
}

// The p-quantile of the standard normal distribution, NaN unless 0 < p < 1. Above 1/2 it is
// minus the quantile of 1 - p, which is exact there.
inline double normal_quantile(double p) {
  if (!(p > 0 && p < 1)) return std::numeric_limits<double>::quiet_NaN();
  if (p == 0.5) return 0;
  return p < 0.5 ? normal_lower_quantile(p) : -normal_lower_quantile(1 - p);
}

}  // namespace land

#endif
