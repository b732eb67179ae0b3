// Bracketed root finding: Brent's method on a caller's bracket, and the fixed-step walk
// from 0 that brackets the root of Land's equation. Both are generic over the callable,
// so every use is specialised for its own function: no indirect call, no allocation.
//
// All comparisons are ordered IEEE comparisons (false for NaN) and are written in the
// direction that decides where a NaN goes.
#ifndef VELBROOK_ROOT_H
#define VELBROOK_ROOT_H

#include <cmath>
#include <limits>
#include <utility>

#include "land.h"

namespace land {

// Whether x and y have one strict sign; false when either is 0 or NaN. The signs are
// compared, not the product, which underflows to 0 for two values below about 1e-162 (the
// far tails of a distribution function) and would pass for a sign change.
inline bool same_strict_sign(double x, double y) { return (x > 0 && y > 0) || (x < 0 && y < 0); }

// Relative part of the per-iteration tolerance: the decimal 2 * 2.22e-16, not 2^-51.
constexpr double brent_rel_tol = root_rel_tol;
constexpr int brent_max_iter = 200;

// Brent's method (inverse quadratic interpolation, secant, bisection) for a root of f
// between a and b, given in either order. f is called at a, at b, then once per
// iteration: at most 202 calls. Ends of the same strict sign give NaN, and so does a NaN at
// an end that is not beside an exact zero: such a bracket holds no known sign change, and
// searching it would return a point next to the NaN as if it were a root. A search that
// has not met the tolerance after 200 iterations returns its latest point; a caller that
// passes met learns whether the point returned met the tolerance (or is an exact zero).
template <class F>
double brent_root(F&& f, double a, double b, double abs_tol, bool* met = nullptr) {
  bool ignored;
  bool& converged = met ? *met : ignored;
  converged = true;
  double fa = f(a);
  double fb = f(b);
  if (fa == 0) return a;
  if (fb == 0) return b;
  converged = false;
  if (same_strict_sign(fa, fb) || std::isnan(fa) || std::isnan(fb)) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  if (std::fabs(fa) < std::fabs(fb)) {
    std::swap(a, b);
    std::swap(fa, fb);
  }
  double c = a, fc = fa;
  double d = b - a, e = b - a;

  for (int iter = 1; iter <= brent_max_iter; ++iter) {
    if (same_strict_sign(fb, fc)) {  // the new point has the sign of c: the previous point is the far end
      c = a;
      fc = fa;
      d = b - a;
      e = b - a;
    }
    if (std::fabs(fc) < std::fabs(fb)) {  // keep the better point in b
      a = b;
      b = c;
      c = a;
      fa = fb;
      fb = fc;
      fc = fa;
    }
    const double tol1 = brent_rel_tol * std::fabs(b) + abs_tol;
    const double xm = 0.5 * (c - b);
    if (std::fabs(xm) <= tol1 || fb == 0) {
      converged = true;
      return b;
    }

    if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
      const double s = fb / fa;
      double p, q;
      if (a == c) {  // two distinct points: secant step
        p = 2 * xm * s;
        q = 1 - s;
      } else {  // inverse quadratic interpolation through a, b and c
        q = fa / fc;
        const double r = fb / fc;
        p = s * (2 * xm * q * (q - r) - (b - a) * (r - 1));
        q = (q - 1) * (r - 1) * (s - 1);
      }
      if (p > 0) q = -q;
      p = std::fabs(p);
      const double m1 = 3 * xm * q - std::fabs(tol1 * q);
      const double m2 = std::fabs(e * q);
      const double m = m2 < m1 ? m2 : m1;
      if (2 * p < m) {
        e = d;
        d = p / q;
      } else {
        d = xm;
        e = xm;
      }
    } else {
      d = xm;
      e = xm;
    }
    a = b;
    fa = fb;
    // Never step by less than the tolerance, and then always toward c.
    b += std::fabs(d) > tol1 ? d : std::copysign(tol1, xm);
    fb = f(b);
  }
  return b;
}

// Steps each way of the bracket walk.
constexpr int bracket_max_steps = 200;

// The bracket of Land's equation: walk down from 0 while g > 0, then up from 0 while
// g < 0, by repeated subtraction or addition of step, at most 200 steps each. At most one
// walk moves; a walk that runs out stops on a point it has not evaluated, and a NaN stops
// a walk where it occurs. Returns (lo, hi), to be handed to brent_root in that order.
template <class G>
std::pair<double, double> expand_bracket(G&& g, double step) {
  double lo = 0;
  for (int k = bracket_max_steps; g(lo) > 0;) {
    lo -= step;
    if (--k == 0) break;
  }
  double hi = 0;
  for (int k = bracket_max_steps; g(hi) < 0;) {
    hi += step;
    if (--k == 0) break;
  }
  return {lo, hi};
}

// The walk step of every form of Land's equation: max(s^2 + 4s, 1).
inline double bracket_step(double s) {
  const double step = s * s + 4 * s;
  return step > 1 ? step : 1;
}

}  // namespace land

#endif
