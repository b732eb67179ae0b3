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
// limit(nu, b) gives the t value for tilt b, searched to the absolute tolerance abs_tol.
template <class Limit>
double land_root(double n, double s, Limit&& limit, double abs_tol = land_abs_tol) {
  const double nu = n - 1;
  const double a = ml_variance(n, s);
  const auto g = [nu, a, &limit](double x) {
    const double r = std::sqrt(x * x + a);
    const double t = limit(nu, -0.5 * r);
    return x - r * t / std::sqrt(t * t + nu);
  };
  return solve_bracketed(g, bracket_step(s), abs_tol);
}

// H from the root: (-x* - s^2/2) sqrt(nu) / s. Dividing by a subnormal s can overflow
// although H itself is finite; such an H is not representable and is NaN.
inline double h_from_root(double root, double s, double root_nu) {
  const double h = (-root - 0.5 * s * s) * root_nu / s;
  return std::fabs(h) < INFINITY ? h : std::numeric_limits<double>::quiet_NaN();
}

// H itself. A root error dx is an error dx sqrt(nu)/s of H, which the limits do not feel
// (their H is multiplied by s/sqrt(nu) again) but H does where s/sqrt(nu) is small: for a
// tiny s, where the root itself is of the size s/sqrt(n) and the tolerance land_abs_tol
// left H(10, 1e-15, 0.05) at -1.5e-15 for 1.739, and for very many observations, where the
// root lies at -s^2/2 - s H/sqrt(nu) and its last digits hold H's first ones.
//
// So H's root is searched to at most h_tol_scale of H's own scale s/sqrt(nu) (the limits'
// tolerance wherever that is the smaller one, for n below about 4e8 s^2), and H is returned
// only where what the root can still be wrong by moves H by at most h_max_error of
// max(1, |H|): the search's stopping width 2 (brent_rel_tol |x*| + tolerance), and the
// rounding of Land's equation, whose terms of the size |x*| cancel, h_rounding_units units
// of 2^-53 |x*|. Beyond (from about n = 1e13 at s = 1, where the digits of x* give out) H
// is NaN. So is it below h_min_s, where s^2 and A underflow. Both tests read only H, s and
// n, so that a front end holding H from h_untested can make them itself and name the cause;
// the first can fail only where s sqrt(n - 1) exceeds h_digits_onset.
constexpr double h_tol_scale = 1e-10;
constexpr double h_max_error = 1e-9;
constexpr double h_rounding_units = 4;
constexpr double h_min_s = 1e-150;

// The absolute tolerance of the root search for H, from the limits' own tolerance abs_tol.
inline double h_abs_tol(double abs_tol, double s, double root_nu) {
  return std::fmin(abs_tol, h_tol_scale * s / root_nu);
}

// What the root can be wrong by relative to |x*|: the search's stopping width and the
// rounding of Land's equation (above).
constexpr double h_rel_resolution =
    2 * brent_rel_tol + h_rounding_units * (std::numeric_limits<double>::epsilon() / 2);

// Whether the root's digits hold H, found from a root searched to h_abs_tol(abs_tol, s,
// root_nu), to h_max_error of max(1, |H|); |x*| = |s^2/2 + s H/sqrt(nu)|.
inline bool h_resolved(double h, double s, double root_nu, double abs_tol) {
  const double size = std::fabs(0.5 * s * s + s * h / root_nu);
  const double reach = h_rel_resolution * size + 2 * h_abs_tol(abs_tol, s, root_nu);
  return s >= h_min_s && reach * root_nu / s <= h_max_error * std::fmax(1.0, std::fabs(h));
}

// s sqrt(n - 1) below which h_resolved's first test cannot fail (about 1.2e6): with |x*| at
// most s^2/2 + s |H|/sqrt(nu), the root's relative resolution moves H by at most
// h_rel_resolution (s sqrt(nu)/2 + |H|), and its tolerance by 2 h_tol_scale.
constexpr double h_digits_onset =
    (h_max_error - 2 * h_tol_scale - h_rel_resolution) / (h_rel_resolution / 2);

inline double resolved_h(double h, double s, double root_nu, double abs_tol) {
  return h_resolved(h, s, root_nu, abs_tol) ? h : std::numeric_limits<double>::quiet_NaN();
}

// H from the root searched to h_abs_tol, untested: H where h_resolved holds, and what R's
// boundary hands to R, whose limits and p-values use it with their own error bounds.
double h_untested(double n, double s, double p);
// H as the native data-scale limits and the power use it, from the root to land_abs_tol with
// no test of its own resolution: they use s H/sqrt(nu), the root itself.
double limit_h(double n, double s, double p);

// An H pair on the data scale: exp(ybar + s^2/2 + s H/sqrt(n - 1)) for each member.
inline interval data_scale_interval(interval h, double n, double ybar, double s) {
  const double m = 0.5 * s * s + ybar;
  const double k = s / std::sqrt(n - 1);
  return {std::exp(h.lower * k + m), std::exp(h.upper * k + m)};
}

}  // namespace land

#endif
