// The unbiased two-sided acceptance region of the tilted t distribution. In the angle the
// density is f(theta) proportional to exp(q sin theta) cos^(2p+1)(theta), so sin theta is the
// sufficient statistic, and the region [theta1, theta2] of the UMPU test solves
//   mass:          integral of f          over [theta1, theta2] = (1 - alpha) M,
//   unbiasedness:  integral of sin(.) f   over [theta1, theta2] = (1 - alpha) S,
// M and S being the same integrals over the whole range. Newton's method from the
// equal-tailed angles, with a halving line search that keeps the angles inside the range.
//
// Written so, both conditions are differences of integrals over nearly the whole range
// when alpha is small, and the second keeps only the digits that separate sin theta from its
// mean: an alpha of 1e-9 comes out off by parts in a thousand. Below tail_form_alpha, and on
// the centred record always, the same conditions are solved in terms of the two tails
// outside the region, each integrated from its own end (tail_region).
#include <algorithm>
#include <cmath>
#include <limits>

#include "land.h"
#include "root.h"
#include "tilted_t.h"
#include "tilted_t_choice.h"

namespace land {

namespace {

constexpr int newton_max_steps = 60;
constexpr int newton_max_halvings = 60;
// Both residuals are judged against this fraction of the masses.
constexpr double newton_rel_tol = 1e-14;
// The angles are kept at least this far apart.
constexpr double min_angle_gap = 1e-13;

// Below this level the plain record's region is solved from its tails.
constexpr double tail_form_alpha = 1e-3;
// The tail form's residuals are judged against this fraction of the tails' mass and of
// their centred statistic's mass.
constexpr double tail_rel_tol = 1e-12;

// The mass below angle a, from the lower cutoff, and above it, from the upper cutoff.
template <class Dist>
double lower_tail_mass(const Dist& dist, double a) {
  if (a <= dist.mode) return dist.mass(dist.lower_cutoff, a);
  return dist.left_mass + dist.mass(dist.mode, a);
}
template <class Dist>
double upper_tail_mass(const Dist& dist, double a) {
  if (a >= dist.mode) return dist.mass(a, dist.upper_cutoff);
  return (dist.total_mass - dist.left_mass) + dist.mass(a, dist.mode);
}

// The region from its tails. With m the statistic's mean S/M, the conditions above are
//   L(a1) + U(a2) = alpha M  and  C_L(a1) + C_U(a2) = 0,
// L and U the masses below a1 and above a2, C_L and C_U the integrals of (statistic - m) f
// over the same tails (negative and positive), each tail integrated from its own end so
// that it keeps its relative accuracy however small alpha is. Newton's method from the
// equal-tailed angles, the upper one found from the upper tail, with a halving line search
// that keeps a1 and a2 on their sides of the centre, where the statistic is m. Either
// angle NaN where the iteration does not meet its tolerance or an end of the region lies
// where its angle does not resolve its tail (as for the quantiles).
template <class Dist>
interval tail_region(Dist& dist, double alpha) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  const double total = dist.total_mass;
  const double mean = dist.sine_weighted_mass() / total;
  const double centre = dist.angle_of_statistic(mean);
  const double half = 0.5 * alpha;
  double a1 = dist.quantile_angle(half);
  double a2 = brent_root([&dist, half](double a) { return half - dist.ccdf(a) ; }, dist.lower_cutoff,
                         dist.upper_cutoff, dist.search_abs_tol);
  if (!(a1 < centre && centre < a2)) return {nan, nan};
  bool met = false;
  double lower = 0, upper = 0;
  for (int step = 0; step < newton_max_steps; ++step) {
    lower = lower_tail_mass(dist, a1);
    upper = upper_tail_mass(dist, a2);
    const double c_lower = centred_statistic_mass(dist, mean, dist.lower_cutoff, a1);
    const double c_upper = centred_statistic_mass(dist, mean, a2, dist.upper_cutoff);
    const double r1 = lower + upper - alpha * total;
    const double r2 = c_lower + c_upper;
    if (std::fabs(r1) <= tail_rel_tol * alpha * total &&
        std::fabs(r2) <= tail_rel_tol * (c_upper - c_lower)) {
      met = true;
      break;
    }
    // The residuals' partial derivatives in (a1, a2) are (f1, -f2) for the mass and
    // ((s1 - m) f1, -(s2 - m) f2) for the centred statistic.
    double s1, s2;
    const double f1 = dist.density(a1, &s1);
    const double f2 = dist.density(a2, &s2);
    const double det = f1 * f2 * (s1 - s2);
    if (!(std::fabs(det) > 0)) break;
    const double delta1 = f2 * (r1 * (s2 - mean) - r2) / det;
    const double delta2 = f1 * ((s1 - mean) * r1 - r2) / det;
    double lambda = 1;
    for (int k = 0; k < newton_max_halvings; ++k, lambda *= 0.5) {
      const double next1 = a1 + lambda * delta1, next2 = a2 + lambda * delta2;
      if (next1 > dist.lower_cutoff && next1 < centre && next2 > centre &&
          next2 < dist.upper_cutoff) {
        break;
      }
    }
    a1 += lambda * delta1;
    a2 += lambda * delta2;
    if (!(a1 > dist.lower_cutoff && a1 < centre && a2 > centre && a2 < dist.upper_cutoff)) break;
  }
  if (!met) return {nan, nan};
  // What each angle can be wrong by against its tail's mass, as for a quantile.
  return {tail_angle_error(dist, a1, false) <= max_tail_error * lower ? a1 : nan,
          tail_angle_error(dist, a2, true) <= max_tail_error * upper ? a2 : nan};
}

// The region on the centred record, always from its tails: its statistic is already the
// difference from the mode's sine, and its masses are taken from each end.
interval unbiased_region(t_land_centred& dist, double alpha) { return tail_region(dist, alpha); }

// The region on the plain record: from its tails below tail_form_alpha, and above it by
// Newton's method on the two integrals over the region.
interval unbiased_region(t_land_distribution& dist, double alpha) {
  if (alpha < tail_form_alpha) return tail_region(dist, alpha);
  const double total = dist.total_mass;
  const double sine_total = dist.sine_weighted_mass();
  const double mass_target = total * (1 - alpha);
  const double sine_target = (1 - alpha) * sine_total;
  const double sine_scale = std::max(total, std::fabs(sine_total));

  double theta1 = dist.quantile_angle(alpha * 0.5);
  double theta2 = dist.quantile_angle(1 - alpha * 0.5);
  const auto mass = [&dist](double a, double c) { return dist.mass(a, c); };
  const auto sine_weighted = [&dist](double a, double c) { return dist.sine_weighted(a, c); };

  for (int step = 0; step < newton_max_steps; ++step) {
    const double r1 = split_at_mode(dist, mass, theta1, theta2) - mass_target;
    const double r2 = split_at_mode(dist, sine_weighted, theta1, theta2) - sine_target;
    if (std::fabs(r1) <= newton_rel_tol * total && std::fabs(r2) <= newton_rel_tol * sine_scale) {
      break;
    }

    // The residuals' partial derivatives in (theta1, theta2) are (-f1, f2) for the mass
    // and (-f1 s1, f2 s2) for the sine-weighted mass.
    double s1, s2;
    const double f1 = dist.density(theta1, &s1);
    const double f2 = dist.density(theta2, &s2);
    if (f2 == 0) break;
    const double det = f1 * f2 * (s1 - s2);
    if (!(std::fabs(det) > 0)) break;
    const double delta1 = f2 * (r2 - s2 * r1) / det;
    const double delta2 = f1 * (r2 - s1 * r1) / det;

    // The longest step 2^-k that keeps the angles inside the range and apart; after 60
    // failures the step 2^-60 is taken untested and clamped to the range.
    double lambda = 1;
    for (int k = 0; k < newton_max_halvings; ++k, lambda *= 0.5) {
      const double next1 = theta1 + lambda * delta1;
      const double next2 = theta2 + lambda * delta2;
      if (next1 > dist.lower_cutoff && next2 < dist.upper_cutoff && next2 - next1 > min_angle_gap) {
        break;
      }
    }
    theta1 = std::fmax(dist.lower_cutoff, theta1 + lambda * delta1);
    theta2 = std::fmin(dist.upper_cutoff, theta2 + lambda * delta2);
  }
  return {theta1, theta2};
}

}  // namespace

interval t_land_two_sided(double nu, double b, double alpha) {
  interval result{std::numeric_limits<double>::quiet_NaN(),
                  std::numeric_limits<double>::quiet_NaN()};
  if (!(valid_tilted(nu, b) && alpha > 0 && alpha < 1)) return result;

  if (b == 0) {  // symmetric: the Student's t interval
    const double t = students_t_quantile(nu, 1 - alpha * 0.5);
    return {-t, t};
  }

  const double root_nu = std::sqrt(nu);
  return with_record(nu, b, 0, [alpha, root_nu](auto& dist) {
    const interval angles = unbiased_region(dist, alpha);
    return interval{dist.t_of(angles.lower, root_nu), dist.t_of(angles.upper, root_nu)};
  });
}

}  // namespace land
