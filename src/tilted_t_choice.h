// Which record of the tilted t serves a computation: the plain record of tilted_t.h where
// its log-density and its angle keep the accuracy the library promises, the centred record
// of tilted_t_centred.h elsewhere. Every user of the distribution goes through with_record.
#ifndef VELBROOK_TILTED_T_CHOICE_H
#define VELBROOK_TILTED_T_CHOICE_H

#include <cmath>

#include "tilted_t.h"
#include "tilted_t_centred.h"

namespace land {

// Whether the plain record's log-density keeps the accuracy the library promises: its terms
// are of the sizes nu - 1 and |q|, and each is rounded to 2^-53 of its size, so the density
// carries a relative rounding of about 2^-53 S, S = (nu - 1) + |q|. That rounding is a floor
// under the quadrature's error estimate, measured at 0.1 to 0.2 of 2^-53 S relative to the
// integral (h_cost_scan --floor): up to two thirds of the quadrature's tolerance of 1e-13
// at S = 4e3, the whole of it from about 8e3, and from S = 1.6e4 the integrals run to the
// segment cap without meeting it. Beyond this sum the centred record serves, whose floor is
// 1e-16.
constexpr double centred_size = 4e3;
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

// use(record) on the record that serves nu degrees of freedom and the tilt b (nu >= 2 and a
// finite tilt, neither checked): the centred record anchored at end where a point lies near
// that end (end from near_end; 0 for a computation at no one point), or where the
// parameters need it, and the plain record otherwise. use takes either record, so each is
// compiled against its own type and every integrand stays a direct call.
template <class Use>
auto with_record(double nu, double b, double end, Use&& use) {
  if (end != 0 || needs_centred(nu, b)) {
    t_land_centred dist(nu, b, end);
    return use(dist);
  }
  t_land_distribution dist(nu, b);
  return use(dist);
}

}  // namespace land

#endif
