// The two-sided UMPU H pair and interval: Land's equation solved once with each limit of
// the unbiased acceptance region of the tilted t distribution.
#include <cmath>
#include <limits>

#include "land.h"
#include "land_equation.h"

namespace land {

namespace {

// The pair's two roots, each searched to abs_tol, lower member first. A larger acceptance
// limit gives a larger root and so a smaller H: the lower H comes from the upper limit t2,
// the upper H from t1. Each evaluation computes the whole region and keeps one member.
struct root_pair {
  double lower, upper;
};

root_pair umpu_roots(double n, double s, double conf, double abs_tol) {
  const double alpha = 1 - conf;
  const double lower = land_root(
      n, s, [alpha](double nu, double b) { return t_land_two_sided(nu, b, alpha).upper; },
      abs_tol);
  const double upper = land_root(
      n, s, [alpha](double nu, double b) { return t_land_two_sided(nu, b, alpha).lower; },
      abs_tol);
  return {lower, upper};
}

}  // namespace

interval H_two_sided_umpu(double n, double s, double conf) {
  interval result{std::numeric_limits<double>::quiet_NaN(),
                  std::numeric_limits<double>::quiet_NaN()};
  if (!(valid_sample(n, s) && conf > 0 && conf < 1)) return result;
  const double root_nu = std::sqrt(n - 1);
  const root_pair roots = umpu_roots(n, s, conf, h_abs_tol(land_abs_tol, s, root_nu));
  return {resolved_h(h_from_root(roots.lower, s, root_nu), s, root_nu, land_abs_tol),
          resolved_h(h_from_root(roots.upper, s, root_nu), s, root_nu, land_abs_tol)};
}

// From the roots to land_abs_tol, as the one-sided limits: the interval needs the roots, not
// the resolution of H itself.
interval lognormal_interval_umpu(double n, double ybar, double s, double conf) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  if (!(valid_sample(n, s) && conf > 0 && conf < 1)) return {nan, nan};
  const double root_nu = std::sqrt(n - 1);
  const root_pair roots = umpu_roots(n, s, conf, land_abs_tol);
  return data_scale_interval(
      {h_from_root(roots.lower, s, root_nu), h_from_root(roots.upper, s, root_nu)}, n, ybar, s);
}

}  // namespace land
