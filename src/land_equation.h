// Land's equation in the distance x from ybar down to a limit on the log scale:
//   g(x) = x - r t / sqrt(t^2 + nu),  r = sqrt(x^2 + A),  A = s^2 nu / n,
// t being a quantile (or an acceptance limit) of the tilted t distribution with nu degrees
// of freedom and tilt -r/2. |t|/sqrt(t^2 + nu) < 1 and r >= |x|, so g is negative far left
// of 0 and positive far right; its root x* gives the limit ybar - x*.
#ifndef VELBROOK_LAND_EQUATION_H
#define VELBROOK_LAND_EQUATION_H

#include <cmath>
#include <limits>

#include "land.h"
#include "root.h"

namespace land {

// Absolute tolerance of the root search of Land's equation.
constexpr double land_abs_tol = land_root_abs_tol;

// A = s^2 (n - 1)/n, the maximum-likelihood estimate of the variance of the logarithms.
// Every user forms it in this order, so that the p-values' r0 is Land's r at x0 exactly.
inline double ml_variance(double n, double s) { return (s * (n - 1)) * s / n; }

// The sample arguments of every form of Land's equation: a finite n of at least 3, and an
// s > 0 small enough that the walk step and A are finite. An infinite n leaves no finite
// degrees of freedom, and where the step or A overflows no root can be bracketed.
inline bool valid_sample(double n, double s) {
  return n >= 3 && n < INFINITY && s > 0 && bracket_step(s) < INFINITY &&
         ml_variance(n, s) < INFINITY;
}

// The walk from 0 that brackets a root of g, then Brent's method on that bracket. A walk
// that finds no sign change leaves ends of one sign, and the root is NaN.
template <class G>
double solve_bracketed(G&& g, double step, double abs_tol) {
  const auto bracket = expand_bracket(g, step);
  return brent_root(g, bracket.first, bracket.second, abs_tol);
}

// The root x* of Land's equation for a sample of n with log standard deviation s, where
// limit(nu, b) gives the t value for tilt b.
template <class Limit>
double land_root(double n, double s, Limit&& limit) {
  const double nu = n - 1;
  const double a = ml_variance(n, s);
  const auto g = [nu, a, &limit](double x) {
    const double r = std::sqrt(x * x + a);
    const double t = limit(nu, -0.5 * r);
    return x - r * t / std::sqrt(t * t + nu);
  };
  return solve_bracketed(g, bracket_step(s), land_abs_tol);
}

// H from the root: (-x* - s^2/2) sqrt(nu) / s. Dividing by a subnormal s can overflow
// although H itself is finite; such an H is not representable and is NaN.
inline double h_from_root(double root, double s, double root_nu) {
  const double h = (-root - 0.5 * s * s) * root_nu / s;
  return std::fabs(h) < INFINITY ? h : std::numeric_limits<double>::quiet_NaN();
}

// An H pair on the data scale: exp(ybar + s^2/2 + s H/sqrt(n - 1)) for each member.
inline interval data_scale_interval(interval h, double n, double ybar, double s) {
  const double m = 0.5 * s * s + ybar;
  const double k = s / std::sqrt(n - 1);
  return {std::exp(h.lower * k + m), std::exp(h.upper * k + m)};
}

}  // namespace land

#endif
