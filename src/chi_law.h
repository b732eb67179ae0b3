// The law of x = sqrt(X/nu), X chi-squared on nu degrees of freedom, the law of s/sigma for
// a normal sample with nu = n - 1: its normalising constant, written so that it keeps its
// digits for large nu, and its log-density in y = log x. The power integrates over x; the
// noncentral t integrates over y, where the density of every nu > 0 is smooth and bounded.
#ifndef VELBROOK_CHI_LAW_H
#define VELBROOK_CHI_LAW_H

#include <cmath>

#include "log_gamma.h"
#include "normal.h"

namespace land {

// The coefficients of Stirling's series, lgamma(a) = (a - 1/2) log a - a + log sqrt(2 pi)
// + 1/(12 a) - 1/(360 a^3) + 1/(1260 a^5) - ..., in magnitude (the signs alternate).
constexpr double stirling_coefficients[] = {1.0 / 12,     1.0 / 360,  1.0 / 1260, 1.0 / 1680,
                                            1.0 / 1188,   691.0 / 360360, 1.0 / 156};
// Stirling's series serves from this a on; below it log |Gamma(a)| is used as it is.
constexpr double stirling_series_from = 10;
// With every coefficient above, the first term left out is below 3e-17 from a = 10 on.
constexpr int stirling_all_terms = sizeof stirling_coefficients / sizeof stirling_coefficients[0];

// lgamma(a) - ((a - 1/2) log a - a + log sqrt(2 pi)), Stirling's remainder: from the first
// `terms` terms of its series for a >= 10, directly below. Written apart so that a density
// does not lose the digits that cancel between lgamma(a) and a log a for large a.
inline double stirling_remainder(double a, int terms) {
  if (a < stirling_series_from) {
    return log_gamma(a) - ((a - 0.5) * std::log(a) - a + log_sqrt_2pi);
  }
  const double r = 1 / (a * a);
  double sum = stirling_coefficients[terms - 1];
  for (int k = terms - 2; k >= 0; --k) sum = stirling_coefficients[k] - r * sum;
  return sum / a;
}

// With a = nu/2 the density of x is 2 a^a x^(nu - 1) e^(-a x^2)/Gamma(a), written as
//   e^(log_scale) x^(nu - 1) e^(-a (x^2 - 1)),  log_scale = log 2 + log(a)/2 - log sqrt(2 pi)
//                                                           - remainder(a),
// whose exponent is small where the density is not.
inline double chi_log_scale(double a, int terms) {
  return std::log(2.0) + 0.5 * std::log(a) - log_sqrt_2pi - stirling_remainder(a, terms);
}

// e^z - 1 - z without the cancellation of its terms for small z: below |z| = 1 from the
// nested series z^2/2 (1 + z/3 (1 + z/4 (1 + ... (1 + z/20)))), whose first term left out
// is below 1e-18 of the sum there.
constexpr double expm1_series_below = 1;
constexpr int expm1_series_last = 20;

inline double expm1_minus_z(double z) {
  if (!(std::fabs(z) < expm1_series_below)) return std::expm1(z) - z;
  double s = 1;
  for (int k = expm1_series_last; k >= 3; --k) s = 1 + z * s / k;
  return 0.5 * z * z * s;
}

// The law of y = log x. In y the density gains the factor x = e^y and becomes
//   e^(log_scale) e^(-a (e^(2y) - 1 - 2y)),
// largest at y = 0, log-concave, falling like e^(nu y) below and faster than exponentially
// above. Its exponent is formed from e^(2y) - 1 - 2y >= 0, a sum of terms of one sign, so it
// is exact to a few units of its own size: for many degrees of freedom the terms
// (nu - 1) log x and a (x^2 - 1) that the density in x adds would each be far larger.
struct log_chi_law {
  double nu, a, log_scale;

  explicit log_chi_law(double nu_)
      : nu(nu_), a(0.5 * nu_), log_scale(chi_log_scale(a, stirling_all_terms)) {}

  double log_density(double y) const { return log_scale - a * expm1_minus_z(2 * y); }
  // d/dy of log_density: nu (1 - e^(2y)).
  double log_density_slope(double y) const { return -nu * std::expm1(2 * y); }
};

}  // namespace land

#endif
