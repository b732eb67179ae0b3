// The centred record of the tilted t distribution: its mode, anchor, cutoffs and masses,
// and the angle of a value of its statistic.
#include <cfloat>
#include <cmath>

#include "root.h"
#include "tilted_t_centred.h"

namespace land {

namespace {

// The mode is anchored at an end of the range when it lies within pi/4 of it, that is when
// 1 - |sin m| < 1 - cos(pi/4).
constexpr double anchor_gap = 0.29289321881345243;
// The search for a cutoff next to the anchored end runs on log |x| from here, the smallest
// normal double: the cutoff there can lie hundreds of orders of magnitude below the mode,
// where a search on x itself would bisect for ever.
constexpr double log_smallest_angle = -708.39641853226408;

}  // namespace

t_land_centred::t_land_centred(double nu, double b, double end)
    : tilted_record(nu * 0.5 - 1, (nu + 1) * b) {
  const double k = p + p + 1;
  // The mode of the density in theta solves q cos^2 theta = k sin theta, in s = sin theta
  // the root in (-1, 1) of q (1 - s^2) = k s. With u = k/|q| and r = sqrt(u^2 + 4),
  // |s| = 2/(u + r), and its distance from the end on q's side,
  // 1 - |s| = (u + u^2/(r + 2))/(u + r), is free of cancellation.
  // (Where u^2 + 4 would overflow, |s| is 1/u to the last digit; where u itself does, for a
  // subnormal q, the mode is 0.)
  double sine = 0, gap = 1;
  const double u = k / std::fabs(q);
  if (u > 1e150 && u < INFINITY) {
    sine = std::copysign(1 / u, q);
    gap = 1 - 1 / u;
  } else if (u < INFINITY) {
    const double r = std::sqrt(u * u + 4);
    sine = std::copysign(2 / (u + r), q);
    gap = (u + u * u / (r + 2)) / (u + r);
  }
  const double side = q > 0 ? 1 : -1;
  cos_mode = std::sqrt(gap * (2 - gap));
  slope = k * sine / (cos_mode * cos_mode);
  // The mode's angle from the end on q's side, 2 asin(sqrt((1 - |s|)/2)), keeps its
  // relative accuracy when the mode is pressed against that end.
  const double from_end = 2 * std::asin(std::sqrt(0.5 * gap));
  // The density's width, from the mode's curvature k/cos^2 m + |q sin m| (a sum that can
  // overflow where its square root cannot), and the distance
  // at which a normal density of that width falls twice cutoff_depth: a distribution of
  // 1e12 degrees of freedom spans only 1e-6 of the angle.
  const double width = 1 / std::hypot(std::sqrt(k) / cos_mode, std::sqrt(std::fabs(q * sine)));
  const double reach = 2 * std::sqrt(2 * cutoff_depth) * width;
  anchor = end != 0 ? end : (gap < anchor_gap ? side : 0);
  const double theta = gap < anchor_gap ? side * (half_pi - from_end) : std::asin(sine);
  if (anchor == 0) {
    mode = theta;
  } else if (anchor == side && q != 0) {
    mode = -anchor * from_end;
  } else {
    mode = theta - anchor * half_pi;
  }
  lower_end = anchor == 0 ? -half_pi : (anchor < 0 ? 0 : -pi);
  upper_end = anchor == 0 ? half_pi : (anchor < 0 ? pi : 0);
  // Where the mass lies away from the anchor, well inside half the mode's distance from it
  // (always, for the anchor 0), the angles are taken from the mode: a distribution narrower
  // than the resolution of angles the size of the mode keeps its shape, and a point near an
  // anchored end so far away has a tail of 0 or 1 all the same.
  origin = 0;
  tan_origin = 0;
  if (anchor == 0 || reach < 0.5 * std::fabs(mode)) {
    origin = mode;
    tan_origin = std::tan(origin);
    lower_end -= origin;
    upper_end -= origin;
    mode = 0;
  }

  // The range: where the density has fallen cutoff_depth below the mode, found on log |x|
  // beside an anchored end kept in the record's angle, and on x elsewhere, from the reach
  // above with a tolerance that scales with the width.
  const auto depth = [this](double x) { return log_density(x) + cutoff_depth; };
  const auto cutoff = [&](double end_x) {
    if (end_x == 0) {
      const double sign = mode > 0 ? 1 : -1;
      const auto log_depth = [&](double log_x) { return depth(sign * std::exp(log_x)); };
      if (!(log_depth(log_smallest_angle) < 0)) return 0.0;
      return sign * std::exp(brent_root(log_depth, log_smallest_angle, std::log(std::fabs(mode)),
                                        cutoff_abs_tol));
    }
    if (!(depth(end_x) < 0)) return end_x;
    const double near = mode + std::copysign(reach, end_x - mode);
    const bool inside = end_x < mode ? near > end_x : near < end_x;
    const double start = inside && depth(near) < 0 ? near : end_x;
    return brent_root(depth, start, mode, cutoff_abs_tol * width);
  };
  lower_cutoff = cutoff(lower_end);
  upper_cutoff = cutoff(upper_end);
  search_abs_tol = origin != 0 ? quantile_abs_tol * width : DBL_MIN;
  set_masses();
}

// sin theta - sin m = v. At the anchor 0 that is asin(sin m + v). At an end, with phi the
// angle from it and phi_m the mode's, sin theta - sin m = a (cos phi - cos phi_m)
// = -a (2 sin^2(phi/2) - 2 sin^2(phi_m/2)), solved for phi without cancellation.
double t_land_centred::angle_of_statistic(double v) const {
  const double w_mode = origin + mode;
  if (anchor == 0) {
    return std::asin(std::fmax(-1.0, std::fmin(1.0, std::sin(w_mode) + v))) - origin;
  }
  const double half = std::sin(0.5 * w_mode);
  const double phi = 2 * std::asin(std::sqrt(std::fmax(0.0, half * half - anchor * 0.5 * v)));
  return -anchor * phi - origin;
}

}  // namespace land
