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

// Whether the plain record's log-density keeps the accuracy the library promises: its terms
// are of the sizes nu - 1 and |q|, and each is rounded to 2^-53 of its size. Beyond this sum
// (a rounding of 1e-11) the centred record serves.
constexpr double centred_size = 2e4;
inline bool needs_centred(double nu, double b) {
  return (nu - 1) + std::fabs((nu + 1) * b) > centred_size;
}

// Where a point of the distribution function lies this close to an end of the angular range,
// as a multiple of nu, the plain record's angle rounds to a change of more than 1e-11 in
// the tail beyond the point (the tail behaves like delta^nu, delta the angle to the end,
// held to 2^-53 pi/2), and the centred record, anchored at that end, serves. Nearer the
// middle than pi/4 no anchor at an end helps, and an angle from 0 keeps its digits.
constexpr double centred_point_delta = 2e-5;
constexpr double quarter_pi = 0.78539816339744831;

// The end of the range (-1 or 1) that the point theta = atan2(y, x), x > 0, lies so close to
// that the plain record cannot hold the tail beyond it (centred_point_delta), or 0.
inline double near_end(double nu, double y, double x) {
  const double delta = std::atan2(x, std::fabs(y));  // pi/2 - |theta|, to its last digit
  return delta < std::fmin(quarter_pi, centred_point_delta * nu) ? (y < 0 ? -1 : 1) : 0;
}

// log1p(rho) - rho without the cancellation of its two terms for small rho: below 1e-2 the
// series -rho^2/2 + rho^3/3 - ..., whose terms after the twelfth are below 1e-24 of it.
inline double log1p_minus(double rho) {
  if (!(std::fabs(rho) < 1e-2)) return std::log1p(rho) - rho;
  double sum = 0;
  for (int j = 12; j >= 2; --j) sum = (j % 2 ? 1.0 : -1.0) / j + rho * sum;
  return rho * rho * sum;
}

struct t_land_centred {
  double p;             // nu/2 - 1
  double q;             // (nu + 1) b
  double anchor;        // a: theta = a pi/2 + w
  double origin;        // w at x = 0: the record's angle x is w - origin
  double tan_origin;
  double mode;          // x of the mode of the density in theta
  double cos_mode;      // cos theta at the mode
  double slope;         // k sin m / cos^2 m, which is q at the mode as computed
  double lower_end;     // x of theta = -pi/2 (or the double nearest it, for a = 0)
  double upper_end;     // x of theta = pi/2
  double lower_cutoff;  // in [lower_end, mode]
  double upper_cutoff;  // in [mode, upper_end]
  double total_mass;
  double sine_mass;     // integral of the statistic times the density, once known
  double left_mass;
  double search_abs_tol;  // of the quantile search on x
  bool sine_mass_known;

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
  double log_density(double x, double* statistic) const {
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
    return log_density(x, &statistic);
  }
  // The density relative to the mode, not counted: for the checks made after a search.
  double relative_density(double x) const {
    const double e = log_density(x);
    return e > exp_underflow ? std::exp(e) : 0;
  }

  // The density relative to the mode, counted as one evaluation, with the statistic.
  double density(double x, double* statistic) const {
    ++eval_counter;
    const double e = log_density(x, statistic);
    return e > exp_underflow ? std::exp(e) : 0;
  }
  double density(double x) const {
    double statistic;
    return density(x, &statistic);
  }
  double sine_density(double x) const {
    double statistic;
    const double f = density(x, &statistic);
    return statistic * f;
  }

  double mass(double a, double b) const {
    return integrate_adaptive([this](double x) { return density(x); }, a, b);
  }
  double sine_weighted(double a, double b) const {
    return integrate_adaptive([this](double x) { return sine_density(x); }, a, b);
  }
  double sine_weighted_mass();

  // Probability that the angle is at most x, and that it exceeds x, each accumulated from
  // its own end of the range.
  double cdf(double x) const;
  double ccdf(double x) const;
  // Levels above 1/2 are found from the upper tail, accumulated from the upper cutoff.
  static constexpr bool upper_levels_from_tail = true;
  // The x at which cdf reaches target, with the levels it cannot resolve NaN.
  double quantile_angle(double target) const;

  // x of theta = atan2(y, c) for c > 0, from y and c themselves, so that an angle near the
  // anchored end keeps its distance from it.
  double angle(double y, double c) const {
    if (anchor == 0) return std::atan2(y, c) - origin;
    return (anchor < 0 ? std::atan2(c, -y) : -std::atan2(c, y)) - origin;
  }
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
