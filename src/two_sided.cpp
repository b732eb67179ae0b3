// The unbiased two-sided acceptance region of the tilted t distribution. In the angle the
// density is f(theta) proportional to exp(q sin theta) cos^(2p+1)(theta), so sin theta is the
// sufficient statistic, and the region [theta1, theta2] of the UMPU test solves
//   mass:          integral of f          over [theta1, theta2] = (1 - alpha) M,
//   unbiasedness:  integral of sin(.) f   over [theta1, theta2] = (1 - alpha) S,
// M and S being the same integrals over the whole range. Newton's method from the
// equal-tailed angles, with a halving line search that keeps the angles inside the range.
#include <algorithm>
#include <cmath>
#include <limits>

#include "land.h"
#include "tilted_t.h"

namespace land {

namespace {

constexpr int newton_max_steps = 60;
constexpr int newton_max_halvings = 60;
// Both residuals are judged against this fraction of the masses.
constexpr double newton_rel_tol = 1e-14;
// The angles are kept at least this far apart.
constexpr double min_angle_gap = 1e-13;

}  // namespace

interval t_land_two_sided(double nu, double b, double alpha) {
  interval result{std::numeric_limits<double>::quiet_NaN(),
                  std::numeric_limits<double>::quiet_NaN()};
  if (!(valid_tilted(nu, b) && alpha > 0 && alpha < 1)) return result;

  if (b == 0) {  // symmetric: the Student's t interval
    const double t = students_t_quantile(nu, 1 - alpha * 0.5);
    return {-t, t};
  }

  t_land_distribution dist(nu, b);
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
  const double root_nu = std::sqrt(nu);
  return {root_nu * std::tan(theta1), root_nu * std::tan(theta2)};
}

}  // namespace land
