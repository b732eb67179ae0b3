// The two-sided UMPU H pair and interval: Land's equation solved once with each limit of
// the unbiased acceptance region of the tilted t distribution.
#include <cmath>
#include <limits>

#include "land.h"
#include "land_equation.h"

namespace land {

interval H_two_sided_umpu(double n, double s, double conf) {
  interval result{std::numeric_limits<double>::quiet_NaN(),
                  std::numeric_limits<double>::quiet_NaN()};
  if (!(valid_sample(n, s) && conf > 0 && conf < 1)) return result;
  const double alpha = 1 - conf;
  const double root_nu = std::sqrt(n - 1);
  // A larger acceptance limit gives a larger root and so a smaller H: the lower H comes
  // from the upper limit t2, the upper H from t1. Each evaluation computes the whole
  // region and keeps one member.
  const double root_lower = land_root(
      n, s, [alpha](double nu, double b) { return t_land_two_sided(nu, b, alpha).upper; });
  result.lower = h_from_root(root_lower, s, root_nu);
  const double root_upper = land_root(
      n, s, [alpha](double nu, double b) { return t_land_two_sided(nu, b, alpha).lower; });
  result.upper = h_from_root(root_upper, s, root_nu);
  return result;
}

interval lognormal_interval_umpu(double n, double ybar, double s, double conf) {
  return data_scale_interval(H_two_sided_umpu(n, s, conf), n, ybar, s);
}

}  // namespace land
