// Land's tilted t distribution in centred form, for the parameters where the record of
// tilted_t.h loses digits: many degrees of freedom, a tilt that presses the distribution
// against an end of the angular range, or a point within a hair of such an end.
//
// The plain record evaluates the log-density (2p + 1) log(cos theta) + q sin theta and
// subtracts its value at the split angle. Each term is of the size of nu or of q, so the
// difference keeps only about 2^-53 (nu + |q|) of absolute accuracy; and an angle near
// +-pi/2 holds its distance from that end only to 2^-53 absolutely, which is all of it within
// 1e-16 of the end and is why that record stops 1e-14 short of it. This record keeps both:
//   - it measures the angle w from an anchor, 0 or an end of the range (theta = a pi/2 + w,
//     a in {-1, 0, 1}), so that an angle near its anchor keeps its relative accuracy, and
//     its range reaches the anchored end itself, where the density vanishes; and it
//     integrates in x = w - origin, the origin being the mode itself wherever the mass lies
//     away from the anchor (then an angle a few widths from the mode keeps all its digits,
//     where w itself, of the size of the mode, would hold a distribution 1e-8 wide at
//     1e15 degrees of freedom only to parts in 1e9), and the anchor otherwise;
//   - it writes the log-density relative to the mode m, k log(cos theta / cos m)
//     + q (sin theta - sin m) with k = 2p + 1, from the differences as half-angle products,
//       sin theta - sin m = 2 cos((theta + m)/2) sin((theta - m)/2),
//       cos theta - cos m = -2 sin((theta + m)/2) sin((theta - m)/2),
//     which keep their relative accuracy however close theta is to m; and since the terms of
//     first order in theta - m cancel at the mode (q cos^2 m = k sin m), it takes that
//     cancellation out exactly: with rho = cos theta / cos m - 1,
//       log-density = k (log1p(rho) - rho - 2 sin^2((theta - m)/2) / cos^2 m),
//     where the two terms it drops are each of the size k |theta - m| tan m, 1e7 for 1e15
//     degrees of freedom, and their rounding would be noise of 1e-9 in the density.
// Its statistic is sin theta - sin m rather than sin theta: the unbiased region's conditions
// are linear in the statistic, and the difference keeps digits that sin theta, within 1e-10
// of -1 under a large tilt, has lost.
#ifndef VELBROOK_TILTED_T_CENTRED_H
#define VELBROOK_TILTED_T_CENTRED_H

#include <cmath>

#include "quadrature.h"
#include "tilted_t.h"

namespace land {

// log1p(rho) - rho without the cancellation of its two terms for small rho: below 1e-2 the
// series -rho^2/2 + rho^3/3 - ..., whose terms after the twelfth are below 1e-24 of it.
inline double log1p_minus(double rho) {
  if (!(std::fabs(rho) < 1e-2)) return std::log1p(rho) - rho;
  double sum = 0;
  for (int j = 12; j >= 2; --j) sum = (j % 2 ? 1.0 : -1.0) / j + rho * sum;
  return rho * rho * sum;
}

struct t_land_centred : tilted_record<t_land_centred> {
  // Besides the shared members, whose angles are this record's x and whose mode is the x
  // of the mode of the density in theta:
  double anchor;        // a: theta = a pi/2 + w
  double origin;        // w at x = 0: the record's angle x is w - origin
  double tan_origin;
  double cos_mode;      // cos theta at the mode
  double slope;         // k sin m / cos^2 m, which is q at the mode as computed
  double lower_end;     // x of theta = -pi/2 (or the double nearest it, for a = 0)
  double upper_end;     // x of theta = pi/2
  double search_abs_tol;  // of the quantile search on x

  // The record for nu >= 2 and a finite tilt b, anchored at end (-1 or 1) or, for end 0,
  // at the end the tilt presses the mode within pi/4 of, and otherwise at 0.
  t_land_centred(double nu, double b, double end = 0);

  // sin theta and cos theta at x.
  void sin_cos_theta(double x, double* sine, double* cosine) const {
    double s, c;
    sin_cos(origin + x, &s, &c);
    if (anchor == 0) {
      *sine = s;
      *cosine = c;
    } else {
      *sine = anchor * c;
      *cosine = -anchor * s;
    }
  }

  // The log-density relative to the mode, and the statistic sin theta - sin m; -inf at and
  // beyond the ends of the range. (theta + m)/2 = a pi/2 + origin + (x + mode)/2 and
  // (theta - m)/2 = (x - mode)/2, the latter exact at the origin mode = 0.
  double log_relative(double x, double* statistic) const {
    double sh, ch;
    sin_cos(origin + 0.5 * (x + mode), &sh, &ch);
    const double sd = std::sin(0.5 * (x - mode));
    const double cos_half = anchor == 0 ? ch : -anchor * sh;  // cos((theta + m)/2)
    const double sin_half = anchor == 0 ? sh : anchor * ch;   // sin((theta + m)/2)
    *statistic = 2 * cos_half * sd;
    const double rho = -2 * sin_half * sd / cos_mode;         // cos theta / cos m - 1
    const double k = p + p + 1;
    if (rho >= -0.5) {
      const double half = sd / cos_mode;
      return k * (log1p_minus(rho) - 2 * half * half);
    }
    // Far from the mode, where 1 + rho would round, log(cos theta / cos m) itself; the
    // terms of first order are no longer large against the rest there.
    double sine, cosine;
    sin_cos_theta(x, &sine, &cosine);
    if (!(cosine > 0)) return -INFINITY;
    return k * std::log(cosine / cos_mode) + slope * *statistic;
  }
  double log_density(double x) const {
    double statistic;
    return log_relative(x, &statistic);
  }

  // Levels above 1/2 are found from the upper tail, accumulated from the upper cutoff.
  static constexpr bool upper_levels_from_tail = true;

  // x of theta = atan2(y, c) for c > 0, from y and c themselves, so that an angle near the
  // anchored end keeps its distance from it.
  double angle(double y, double c) const {
    if (anchor == 0) return std::atan2(y, c) - origin;
    return (anchor < 0 ? std::atan2(c, -y) : -std::atan2(c, y)) - origin;
  }
  // x of t = sqrt(nu) tan theta.
  double angle_of_t(double t, double root_nu) const { return angle(t, root_nu); }
  // t = sqrt(nu) tan theta at x, with tan(origin + x) from the addition formula, which keeps
  // the digits of a small x.
  double t_of(double x, double root_nu) const {
    const double tx = std::tan(x);
    const double tan_w = origin == 0 ? tx : (tan_origin + tx) / (1 - tan_origin * tx);
    return anchor == 0 ? root_nu * tan_w : -root_nu / tan_w;
  }
  // The x at which the statistic sin theta - sin m equals v, on the branch of the mode.
  double angle_of_statistic(double v) const;
};

}  // namespace land

#endif
