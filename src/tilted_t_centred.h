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
//     its range reaches the anchored end itself, where the density vanishes;
//   - it writes the log-density relative to the mode m term by term,
//       (2p + 1) log(cos theta / cos m) + q (sin theta - sin m),
//     with the differences from half-angle products,
//       sin theta - sin m = 2 cos((theta + m)/2) sin((theta - m)/2),
//       cos theta - cos m = -2 sin((theta + m)/2) sin((theta - m)/2),
//     which keep their relative accuracy however close theta is to m.
// Its statistic is sin theta - sin m rather than sin theta: the unbiased region's conditions
// are linear in the statistic, and the difference keeps digits that sin theta, within 1e-10
// of -1 under a large tilt, has lost.
#ifndef VELBROOK_TILTED_T_CENTRED_H
#define VELBROOK_TILTED_T_CENTRED_H

#include <cmath>
#include <limits>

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

struct t_land_centred {
  double p;             // nu/2 - 1
  double q;             // (nu + 1) b
  double anchor;        // a: theta = a pi/2 + w
  double mode;          // w of the mode of the density in theta
  double cos_mode;      // cos theta at the mode
  double lower_end;     // w of theta = -pi/2 (or the double nearest it, for a = 0)
  double upper_end;     // w of theta = pi/2
  double lower_cutoff;  // in [lower_end, mode]
  double upper_cutoff;  // in [mode, upper_end]
  double total_mass;
  double sine_mass;     // integral of the statistic times the density, once known
  double left_mass;
  double search_abs_tol;  // of the quantile search on w
  bool sine_mass_known;

  // The record for nu >= 2 and a finite tilt b, anchored at end (-1 or 1) or, for end 0,
  // at the end the tilt presses the mode within pi/4 of, and otherwise at 0.
  t_land_centred(double nu, double b, double end = 0);

  // sin theta and cos theta at w.
  void sin_cos_theta(double w, double* sine, double* cosine) const {
    double s, c;
    sin_cos(w, &s, &c);
    if (anchor == 0) {
      *sine = s;
      *cosine = c;
    } else {
      *sine = anchor * c;
      *cosine = -anchor * s;
    }
  }

  // The log-density relative to the mode, and the statistic sin theta - sin m; -inf at and
  // beyond the ends of the range.
  double log_density(double w, double* statistic) const {
    double sh, ch;
    sin_cos(0.5 * (w + mode), &sh, &ch);
    const double sd = std::sin(0.5 * (w - mode));
    const double cos_half = anchor == 0 ? ch : -anchor * sh;  // cos((theta + m)/2)
    const double sin_half = anchor == 0 ? sh : anchor * ch;   // sin((theta + m)/2)
    *statistic = 2 * cos_half * sd;
    const double ratio = -2 * sin_half * sd / cos_mode;       // cos theta / cos m - 1
    double log_cos;
    if (ratio >= -0.5) {
      log_cos = std::log1p(ratio);
    } else {  // far from the mode: the ratio itself, which 1 + ratio would round
      double sine, cosine;
      sin_cos_theta(w, &sine, &cosine);
      if (!(cosine > 0)) return -INFINITY;
      log_cos = std::log(cosine / cos_mode);
    }
    return (p + p + 1) * log_cos + q * *statistic;
  }
  double log_density(double w) const {
    double statistic;
    return log_density(w, &statistic);
  }
  // The density relative to the mode, not counted: for the checks made after a search.
  double relative_density(double w) const {
    const double e = log_density(w);
    return e > exp_underflow ? std::exp(e) : 0;
  }

  // The density relative to the mode, counted as one evaluation, with the statistic.
  double density(double w, double* statistic) const {
    ++eval_counter;
    const double e = log_density(w, statistic);
    return e > exp_underflow ? std::exp(e) : 0;
  }
  double density(double w) const {
    double statistic;
    return density(w, &statistic);
  }
  double sine_density(double w) const {
    double statistic;
    const double f = density(w, &statistic);
    return statistic * f;
  }

  double mass(double a, double b) const {
    return integrate_adaptive([this](double w) { return density(w); }, a, b);
  }
  double sine_weighted(double a, double b) const {
    return integrate_adaptive([this](double w) { return sine_density(w); }, a, b);
  }
  double sine_weighted_mass();

  double cdf(double w) const;
  double ccdf(double w) const;
  // Levels above 1/2 are found from the upper tail, accumulated from the upper cutoff.
  static constexpr bool upper_levels_from_tail = true;
  // The w at which cdf reaches target, with the levels it cannot resolve NaN.
  double quantile_angle(double target) const;

  // w of theta = atan2(y, x) for x > 0, from y and x themselves, so that an angle near the
  // anchored end keeps its distance from it.
  double angle(double y, double x) const {
    if (anchor == 0) return std::atan2(y, x);
    return anchor < 0 ? std::atan2(x, -y) : -std::atan2(x, y);
  }
  // t = sqrt(nu) tan theta at w.
  double t_of(double w, double root_nu) const {
    return anchor == 0 ? root_nu * std::tan(w) : -root_nu / std::tan(w);
  }
  // The w at which the statistic sin theta - sin m equals v, on the branch of the mode.
  double angle_of_statistic(double v) const;

  // Whether the record has a range and a mass: not so where the degrees of freedom are so
  // many that the distribution is narrower than the angles around its mode can resolve.
  bool usable() const { return total_mass > 0 && total_mass < INFINITY; }
};

// A probability from a centred record, NaN where the record is not usable, at most 1.
inline double centred_probability(const t_land_centred& dist, double p) {
  return dist.usable() ? at_most_one(p) : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace land

#endif
