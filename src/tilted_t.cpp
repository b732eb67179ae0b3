// The tilted t distribution record, its distribution function and upper tail in the angle
// and on the t scale, and its quantiles on the t scale.
#include <algorithm>
#include <cmath>
#include <limits>

#include "land.h"
#include "root.h"
#include "tilted_t.h"
#include "tilted_t_centred.h"

namespace land {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
// The angle of t on the record's scale, t = sqrt(nu) tan(theta); +-inf maps to +-pi/2.
double angle_of(double nu, double t) { return std::atan(t / std::sqrt(nu)); }

}  // namespace

t_land_distribution::t_land_distribution(double nu, double b)
    : p(nu * 0.5 - 1), q((nu + 1) * b), sine_mass(0), sine_mass_known(false) {
  if (q == 0) {
    mode = 0;
  } else if (p == 0) {
    // nu = 2: the density of sin(theta) is exponential, largest at the edge on q's side.
    mode = std::copysign(edge_angle, q);
  } else {
    // The mode of (1 - s^2)^p e^(q s) in s = sin(theta): the root in (-1, 1) of
    // q (1 - s^2) = 2 p s, written as 2 / (u + sign(u) sqrt(u^2 + 4)) with u = 2p/q to
    // avoid cancellation. Its sign is that of q.
    const double u = 2 * p / q;
    double s = 2 / (u + std::copysign(std::sqrt(u * u + 4), u));
    if (!(s < mode_sine_limit)) {
      s = mode_sine_limit;
    } else {
      s = std::max(s, -mode_sine_limit);
    }
    mode = std::asin(s);
  }
  log_peak = log_density(mode);

  // The log-density where it is least on the range's edges, with sin(+-edge_angle) = +-1.
  const double edge = (p + p + 1) * log_cos_edge;
  const auto depth = [this](double theta) { return log_density(theta) - log_peak + cutoff_depth; };
  lower_cutoff = -edge_angle;
  upper_cutoff = edge_angle;
  if ((edge - q) - log_peak + cutoff_depth < 0) {
    lower_cutoff = brent_root(depth, -edge_angle, mode, cutoff_abs_tol);
  }
  if ((edge + q) - log_peak + cutoff_depth < 0) {
    upper_cutoff = brent_root(depth, mode, edge_angle, cutoff_abs_tol);
  }
  left_mass = mass(lower_cutoff, mode);
  total_mass = mass(mode, upper_cutoff) + left_mass;
}

double t_land_distribution::sine_weighted_mass() {
  if (!sine_mass_known) {
    const double left = sine_weighted(lower_cutoff, mode);
    const double right = sine_weighted(mode, upper_cutoff);
    sine_mass = left + right;
    sine_mass_known = true;
  }
  return sine_mass;
}

double t_land_distribution::cdf(double theta) const {
  if (lower_cutoff >= theta) return 0;
  if (theta >= upper_cutoff) return 1;
  if (theta <= mode) return mass(lower_cutoff, theta) / total_mass;
  return (left_mass + mass(mode, theta)) / total_mass;
}

double t_land_distribution::ccdf(double theta) const {
  if (theta >= upper_cutoff) return 0;
  if (lower_cutoff >= theta) return 1;
  if (theta >= mode) return mass(theta, upper_cutoff) / total_mass;
  return ((total_mass - left_mass) + mass(theta, mode)) / total_mass;
}

double t_land_distribution::quantile_angle(double target) const {
  return resolved_quantile_angle(*this, target);
}

double tilted_t_quantile(double nu, double b, double target) {
  if (target > max_level) return nan;  // unresolved whatever the record: build none
  if (needs_centred(nu, b)) {
    const t_land_centred dist(nu, b);
    return dist.t_of(dist.quantile_angle(target), std::sqrt(nu));
  }
  const t_land_distribution dist(nu, b);
  return std::tan(dist.quantile_angle(target)) * std::sqrt(nu);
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

// The distribution function and the upper tail at t from the plain record, or from the
// centred one where the parameters or the point need it.
double t_land_cdf(double nu, double b, double t) {
  if (!valid_tilted(nu, b) || std::isnan(t)) return nan;
  const double root_nu = std::sqrt(nu);
  const double end = near_end(nu, t, root_nu);
  if (end != 0 || needs_centred(nu, b)) {
    const t_land_centred dist(nu, b, end);
    return at_most_one(dist.cdf(dist.angle(t, root_nu)));
  }
  const t_land_distribution dist(nu, b);
  return at_most_one(dist.cdf(angle_of(nu, t)));
}

double t_land_ccdf(double nu, double b, double t) {
  if (!valid_tilted(nu, b) || std::isnan(t)) return nan;
  const double root_nu = std::sqrt(nu);
  const double end = near_end(nu, t, root_nu);
  if (end != 0 || needs_centred(nu, b)) {
    const t_land_centred dist(nu, b, end);
    return at_most_one(dist.ccdf(dist.angle(t, root_nu)));
  }
  const t_land_distribution dist(nu, b);
  return at_most_one(dist.ccdf(angle_of(nu, t)));
}

}  // namespace land
