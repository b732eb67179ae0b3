// The plain record of the tilted t distribution: its split angle, cutoffs and masses.
#include <algorithm>
#include <cmath>

#include "root.h"
#include "tilted_t.h"

namespace land {

t_land_distribution::t_land_distribution(double nu, double b)
    : tilted_record(nu * 0.5 - 1, (nu + 1) * b) {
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
  set_masses();
}

}  // namespace land
