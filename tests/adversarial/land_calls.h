// The exported functions of the land namespace as a table of uniform entries, the awkward
// arguments each kind of argument is tried with, and the rule a result must obey. Shared by
// the adversarial driver and the fuzz target.
#ifndef VELBROOK_LAND_CALLS_H
#define VELBROOK_LAND_CALLS_H

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "land.h"

namespace land_calls {

// What an argument means decides which boundary values it is tried with.
enum class role { n, nu, s, prob, tilt, ybar, t };

// What a result may be besides NaN and finite.
enum class allowed {
  finite,       // NaN or finite
  probability,  // NaN or in [0, 1]
  log_limit,    // NaN or finite; an infinite ybar (never tested) passes through as itself
  data_scale,   // NaN or in [0, +inf]: exp of a log-scale limit may overflow to +inf or reach 0
};

struct results {
  int count;
  double value[2];
};

struct function {
  const char* name;
  int arity;
  role roles[4];
  allowed rule;
  results (*call)(const double* a);
};

inline results one(double v) { return {1, {v, 0}}; }
inline results two(land::interval v) { return {2, {v.lower, v.upper}}; }

// lands_C_cpp(s, nu, p) is H(nu + 1, s, 1 - p); the R boundary is not linked here, so the
// adapter is written out with the same arithmetic.
inline const function functions[] = {
    {"students_t_cdf", 2, {role::nu, role::t}, allowed::probability,
     [](const double* a) { return one(land::students_t_cdf(a[0], a[1])); }},
    {"students_t_quantile", 2, {role::nu, role::prob}, allowed::finite,
     [](const double* a) { return one(land::students_t_quantile(a[0], a[1])); }},
    {"t_land", 3, {role::nu, role::tilt, role::prob}, allowed::finite,
     [](const double* a) { return one(land::t_land(a[0], a[1], a[2])); }},
    {"t_equal_tailed", 3, {role::nu, role::tilt, role::prob}, allowed::finite,
     [](const double* a) { return two(land::t_equal_tailed(a[0], a[1], a[2])); }},
    {"t_land_two_sided", 3, {role::nu, role::tilt, role::prob}, allowed::finite,
     [](const double* a) { return two(land::t_land_two_sided(a[0], a[1], a[2])); }},
    {"H", 3, {role::n, role::s, role::prob}, allowed::finite,
     [](const double* a) { return one(land::H(a[0], a[1], a[2])); }},
    {"lands_C_cpp", 3, {role::s, role::nu, role::prob}, allowed::finite,
     [](const double* a) { return one(land::H(a[1] + 1, a[0], 1 - a[2])); }},
    {"H_two_sided_equal_tailed", 3, {role::n, role::s, role::prob}, allowed::finite,
     [](const double* a) { return two(land::H_two_sided_equal_tailed(a[0], a[1], a[2])); }},
    {"H_two_sided_umpu", 3, {role::n, role::s, role::prob}, allowed::finite,
     [](const double* a) { return two(land::H_two_sided_umpu(a[0], a[1], a[2])); }},
    {"H_nu2_exact", 2, {role::s, role::prob}, allowed::finite,
     [](const double* a) { return one(land::H_nu2_exact(a[0], a[1])); }},
    {"land_limit", 4, {role::n, role::ybar, role::s, role::prob}, allowed::log_limit,
     [](const double* a) { return one(land::land_limit(a[0], a[1], a[2], a[3])); }},
    {"lognormal_lcl", 4, {role::n, role::ybar, role::s, role::prob}, allowed::data_scale,
     [](const double* a) { return one(land::lognormal_lcl(a[0], a[1], a[2], a[3])); }},
    {"lognormal_ucl", 4, {role::n, role::ybar, role::s, role::prob}, allowed::data_scale,
     [](const double* a) { return one(land::lognormal_ucl(a[0], a[1], a[2], a[3])); }},
    {"lognormal_interval_equal_tailed", 4, {role::n, role::ybar, role::s, role::prob},
     allowed::data_scale, [](const double* a) {
       return two(land::lognormal_interval_equal_tailed(a[0], a[1], a[2], a[3]));
     }},
    {"lognormal_interval_umpu", 4, {role::n, role::ybar, role::s, role::prob},
     allowed::data_scale, [](const double* a) {
       return two(land::lognormal_interval_umpu(a[0], a[1], a[2], a[3]));
     }},
    {"t_land_cdf", 3, {role::nu, role::tilt, role::t}, allowed::probability,
     [](const double* a) { return one(land::t_land_cdf(a[0], a[1], a[2])); }},
    {"t_land_ccdf", 3, {role::nu, role::tilt, role::t}, allowed::probability,
     [](const double* a) { return one(land::t_land_ccdf(a[0], a[1], a[2])); }},
    // The hypothesised mean mu is tried with the values of ybar: both signs, 0 and huge.
    {"lognormal_pvalue_less", 4, {role::n, role::ybar, role::s, role::ybar},
     allowed::probability, [](const double* a) {
       return one(land::lognormal_pvalue_less(a[0], a[1], a[2], a[3]));
     }},
    {"lognormal_pvalue_greater", 4, {role::n, role::ybar, role::s, role::ybar},
     allowed::probability, [](const double* a) {
       return one(land::lognormal_pvalue_greater(a[0], a[1], a[2], a[3]));
     }},
    {"lognormal_pvalue_two_sided", 4, {role::n, role::ybar, role::s, role::ybar},
     allowed::probability, [](const double* a) {
       return one(land::lognormal_pvalue_two_sided(a[0], a[1], a[2], a[3]));
     }},
    {"lognormal_pvalue_umpu", 4, {role::n, role::ybar, role::s, role::ybar},
     allowed::probability, [](const double* a) {
       return one(land::lognormal_pvalue_umpu(a[0], a[1], a[2], a[3]));
     }},
};

// Values every argument is tried with, whatever it means.
inline std::vector<double> common_values() {
  const double inf = std::numeric_limits<double>::infinity();
  const double tiny = std::numeric_limits<double>::denorm_min();
  return {std::numeric_limits<double>::quiet_NaN(), inf, -inf, 0.0, -0.0, tiny, -tiny,
          DBL_MIN, DBL_MAX, -DBL_MAX, 1, -1, 0.5};
}

// The boundaries of each argument's domain, values just inside and outside them, and the
// extremes that make the computation long or delicate.
inline std::vector<double> role_values(role r) {
  switch (r) {
    case role::n:  // n >= 3
      return {std::nextafter(3.0, 0.0), 3, std::nextafter(3.0, 4.0), 3.5, 15, 1e8};
    case role::nu:  // nu >= 2 for the tilted t; lands_C_cpp needs nu + 1 >= 3
      return {std::nextafter(2.0, 0.0), 2, std::nextafter(2.0, 3.0), 2.5, 14, 1e8};
    case role::s:  // s > 0
      return {1e-12, 0.4272, 1e3};
    case role::prob:  // 0 < p < 1; 2^-54 is a level whose complement rounds to 1
      return {1e-16, 0x1p-54, 0.05, 0.975, 1 - 1e-16, std::nextafter(1.0, 0.0)};
    case role::tilt:
      return {1e-12, -1e-12, 3, -3, -700, 700, 1e8, -1e8};
    case role::ybar:
      return {-1e3, 700, 710, 1e3};
    case role::t:
      return {1e-300, -3, 3, 1e154, -1e200};
  }
  return {};
}

inline std::vector<double> values(role r) {
  std::vector<double> v = common_values();
  for (double x : role_values(r)) v.push_back(x);
  return v;
}

// An ordinary value of each argument, used where a tuple leaves an argument free.
inline double base_value(role r) {
  switch (r) {
    case role::n: return 15;
    case role::nu: return 14;
    case role::s: return 0.5;
    case role::prob: return 0.95;
    case role::tilt: return -0.5;
    case role::ybar: return 1;
    case role::t: return 1.5;
  }
  return 0;
}

// Whether one member of a result obeys the function's rule for arguments a.
inline bool acceptable(const function& f, const double* a, double v) {
  if (std::isnan(v) || std::isfinite(v)) {
    if (f.rule == allowed::probability) return std::isnan(v) || (v >= 0 && v <= 1);
    if (f.rule == allowed::data_scale) return std::isnan(v) || v >= 0;
    return true;
  }
  switch (f.rule) {
    case allowed::log_limit: return v == a[1];  // ybar = +-inf passes through
    case allowed::data_scale: return v > 0;
    default: return false;
  }
}

}  // namespace land_calls

#endif
