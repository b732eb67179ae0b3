// Confidence limits for the lognormal mean exp(mu + sigma^2/2) by Land's method: one-sided
// limits on the log scale and the data scale, and the equal-tailed two-sided interval.
#include <cmath>
#include <limits>

#include "land.h"
#include "land_equation.h"
#include "tilted_t.h"

namespace land {

// The limit is ybar - x*, taken from the root itself rather than rebuilt from H: the two
// agree in exact arithmetic, and the root does not depend on ybar.
double land_limit(double n, double ybar, double s, double p) {
  if (!(valid_sample(n, s) && p > 0 && p < 1)) return std::numeric_limits<double>::quiet_NaN();
  return ybar - land_root(n, s, [p](double nu, double b) { return tilted_t_quantile(nu, b, p); });
}

double lognormal_lcl(double n, double ybar, double s, double conf) {
  return std::exp(land_limit(n, ybar, s, conf));
}

double lognormal_ucl(double n, double ybar, double s, double conf) {
  const double p = 1 - conf;
  return std::exp(land_limit(n, ybar, s, p));
}

// From the pair of H that the limits need, the roots to land_abs_tol (limit_h), whatever the
// resolution of H itself.
interval lognormal_interval_equal_tailed(double n, double ybar, double s, double conf) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  if (!(valid_sample(n, s) && conf > 0 && conf < 1)) return {nan, nan};
  const double c = (1 - conf) * 0.5;
  return data_scale_interval({limit_h(n, s, 1 - c), limit_h(n, s, c)}, n, ybar, s);
}

}  // namespace land
