// The tilted t distribution's functions on the t scale: its quantiles, equal-tailed pair,
// distribution function and upper tail, each from the record that serves it.
#include <cmath>
#include <limits>

#include "land.h"
#include "tilted_t.h"
#include "tilted_t_choice.h"

namespace land {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

}  // namespace

double tilted_t_quantile(double nu, double b, double target) {
  if (target > max_level) return nan;  // unresolved whatever the record: build none
  return with_record(nu, b, 0, [nu, target](const auto& dist) {
    return dist.t_of(dist.quantile_angle(target), std::sqrt(nu));
  });
}

double t_land(double nu, double b, double p) {
  if (!(valid_tilted(nu, b) && p > 0 && p < 1)) return nan;
  return tilted_t_quantile(nu, b, p);
}

interval t_equal_tailed(double nu, double b, double alpha) {
  interval result{nan, nan};
  const double h = 0.5 * alpha;
  if (!(valid_tilted(nu, b) && h > 0 && h < 1)) return result;
  result.lower = tilted_t_quantile(nu, b, h);
  // For h <= 2^-54 the upper probability 1 - h rounds to 1, which has no quantile.
  if (1 - h < 1) result.upper = tilted_t_quantile(nu, b, 1 - h);
  return result;
}

// The distribution function and the upper tail at t, from the record that serves the
// parameters and the point.
double t_land_cdf(double nu, double b, double t) {
  if (!valid_tilted(nu, b) || std::isnan(t)) return nan;
  const double root_nu = std::sqrt(nu);
  return with_record(nu, b, near_end(nu, t, root_nu), [t, root_nu](const auto& dist) {
    return at_most_one(dist.cdf(dist.angle_of_t(t, root_nu)));
  });
}

double t_land_ccdf(double nu, double b, double t) {
  if (!valid_tilted(nu, b) || std::isnan(t)) return nan;
  const double root_nu = std::sqrt(nu);
  return with_record(nu, b, near_end(nu, t, root_nu), [t, root_nu](const auto& dist) {
    return at_most_one(dist.ccdf(dist.angle_of_t(t, root_nu)));
  });
}

}  // namespace land
