// The public functions of land.h as a table of uniform entries, expanded from the one list
// of them (land_functions.def), the awkward arguments each kind of argument is tried with,
// and the rule a result must obey. Shared by the adversarial driver and the fuzz target.
#ifndef VELBROOK_LAND_CALLS_H
#define VELBROOK_LAND_CALLS_H

#include <array>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "land.h"
#include "land_equation.h"

namespace land_calls {

// What an argument means decides which boundary values it is tried with.
enum class role { n, nu, s, prob, tilt, ybar, t, sigma, ratio, delta };

// The most arguments a function of the list takes.
constexpr int max_arity = 5;

// What a result may be besides NaN: the range column of the list.
enum class allowed {
  real,         // finite
  quantile,     // finite, or -inf or +inf where the quantile lies beyond the double range
  probability,  // in [0, 1]
  log_limit,    // finite; an infinite ybar (never tested) passes through as itself
  data_scale,   // in [0, +inf]: exp of a log-scale limit may overflow to +inf or reach 0
  statistic,    // finite, or -inf or +inf where a test statistic's quotient overflows
};

// The role of an argument, from its name in land.h. The hypothesised mean mu, the limit of
// an exceedance fraction, EN 689's OELV and the largest result are tried with the values of
// ybar: both signs, 0 and huge. The target power and the coverage are tried as levels. A name with no role stops the
// compilation (a throw cannot be evaluated as a constant): give it one here.
constexpr role role_of(std::string_view name) {
  if (name == "n") return role::n;
  if (name == "nu") return role::nu;
  if (name == "s") return role::s;
  if (name == "sigma") return role::sigma;
  if (name == "p" || name == "alpha" || name == "conf" || name == "power" || name == "coverage") {
    return role::prob;
  }
  if (name == "ratio") return role::ratio;
  if (name == "b") return role::tilt;
  if (name == "ybar" || name == "mu" || name == "limit" || name == "oelv" ||
      name == "largest") {
    return role::ybar;
  }
  if (name == "delta") return role::delta;
  if (name == "t") return role::t;
  throw "an argument name of land_functions.def has no role in land_calls::role_of";
}

// The roles of the names in a list's argument column, "(nu, b, p)"; the number of names
// must be the arity.
constexpr std::array<role, max_arity> roles_of(std::string_view names, int arity) {
  std::array<role, max_arity> roles{};
  names = names.substr(1, names.size() - 2);  // without the parentheses
  int count = 0;
  while (!names.empty()) {
    const std::size_t comma = names.find(',');
    std::string_view name = names.substr(0, comma);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    if (count == max_arity) throw "more arguments in land_functions.def than max_arity";
    roles[count++] = role_of(name);
    names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 1);
  }
  if (count != arity) throw "an arity in land_functions.def differs from its argument names";
  return roles;
}

// The doubles of a result and, for a checked one, the status of each; for EN 689's test
// its decision's code (-1 for every other result), its two doubles U_R and U_T sharing the
// decision's status.
struct results {
  int count;
  double value[2];
  bool checked;
  land::status cause[2];
  int decision;
};

struct function {
  const char* name;
  int arity;
  std::array<role, max_arity> roles;
  allowed rule;
  results (*call)(const double* a);
};

constexpr results as_results(double v) { return {1, {v, 0}, false, {}, -1}; }
constexpr results as_results(land::interval v) {
  return {2, {v.lower, v.upper}, false, {}, -1};
}
constexpr results as_results(land::sample_size v) { return {2, {v.n, v.power}, false, {}, -1}; }
constexpr results as_results(land::checked v) {
  return {1, {v.value, 0}, true, {v.cause, land::status::ok}, -1};
}
constexpr results as_results(land::checked_interval v) {
  return {2, {v.lower, v.upper}, true, {v.lower_cause, v.upper_cause}, -1};
}
constexpr results as_results(land::en689_result v) {
  return {2, {v.u_r, v.u_t}, true, {v.cause, v.cause}, static_cast<int>(v.decision)};
}

// f(a[0], ..., a[arity - 1]). It compiles only where land.h declares f with arity double
// arguments, as the list says.
template <int Arity, class R, class... P, std::size_t... I>
results apply(R (*f)(P...), const double* a, std::index_sequence<I...>) {
  static_assert(sizeof...(P) == Arity && (std::is_same_v<P, double> && ...),
                "land.h declares a function with other arguments than land_functions.def");
  return as_results(f(a[I]...));
}

template <int Arity, class R, class... P>
results call(R (*f)(P...), const double* a) {
  return apply<Arity>(f, a, std::make_index_sequence<sizeof...(P)>());
}

// One entry for each function of the list that takes arguments; the evaluation counter's
// two functions take none.
#define LAND_CALLS_ENTRY_value(name, range, arity, names)                               \
  {#name, arity, roles_of(#names, arity), allowed::range,                              \
   [](const double* a) { return call<arity>(&land::name, a); }},
#define LAND_CALLS_ENTRY_pair LAND_CALLS_ENTRY_value
#define LAND_CALLS_ENTRY_sample_size LAND_CALLS_ENTRY_value
#define LAND_CALLS_ENTRY_checked LAND_CALLS_ENTRY_value
#define LAND_CALLS_ENTRY_checked_pair LAND_CALLS_ENTRY_value
#define LAND_CALLS_ENTRY_decision LAND_CALLS_ENTRY_value
#define LAND_CALLS_ENTRY_count(name, range, arity, names)
#define LAND_CALLS_ENTRY_none(name, range, arity, names)
#define LAND_FUNCTION(name, result, range, arity, names) \
  LAND_CALLS_ENTRY_##result(name, range, arity, names)

inline constexpr function functions[] = {
#include "land_functions.def"
    // lands_C_cpp(s, nu, p) is h_untested(nu + 1, s, 1 - p), the R boundary's adapter; that
    // file is not linked here, so the adapter is written out with the same arithmetic.
    {"lands_C_cpp", 3, {role::s, role::nu, role::prob}, allowed::real,
     [](const double* a) { return as_results(land::h_untested(a[1] + 1, a[0], 1 - a[2])); }},
};

#undef LAND_FUNCTION
#undef LAND_CALLS_ENTRY_value
#undef LAND_CALLS_ENTRY_pair
#undef LAND_CALLS_ENTRY_sample_size
#undef LAND_CALLS_ENTRY_checked
#undef LAND_CALLS_ENTRY_checked_pair
#undef LAND_CALLS_ENTRY_decision
#undef LAND_CALLS_ENTRY_count
#undef LAND_CALLS_ENTRY_none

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
    case role::sigma:  // sigma > 0 with a finite square. Each power costs an H per node,
      // and an H near sigma = 1e3 up to 5 ms: 20 is large and still cheap, 1e150 absurd
      return {1e-12, 0.4272, 20, 1e150};
    case role::ratio:  // ratio > 0; 1 is the test's size, the others just beside it
      return {1e-300, 0.5, 1 - 1e-6, 1 + 1e-6, 2, 1e300};
    case role::delta:  // any finite noncentrality; 1e4 the largest measured, 1e8 beyond
      return {1e-12, -1e-12, 3, -3, 40, -40, 1e4, -1e4, 1e8, -1e8};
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
    case role::sigma: return 0.5;
    case role::ratio: return 0.5;
    case role::delta: return 2;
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
    case allowed::quantile:
    case allowed::statistic: return true;
    case allowed::log_limit: return v == a[1];  // ybar = +-inf passes through
    case allowed::data_scale: return v > 0;
    default: return false;
  }
}

constexpr int status_count = sizeof land::status_table / sizeof land::status_table[0];
constexpr int decision_count =
    sizeof land::en689_decision_names / sizeof land::en689_decision_names[0];

// Whether a status is one of the statuses, and tells what a checked value is: ok a finite
// number, other than 0 except for a real result (a tolerance factor of 0 is an answer like
// any), overflow +inf, underflow or a tail below the resolution 0, every other status NaN.
inline bool consistent(allowed rule, land::status cause, double v) {
  using land::status;
  const int code = static_cast<int>(cause);
  if (code < 0 || code >= status_count) return false;
  switch (cause) {
    case status::ok: return std::isfinite(v) && (v != 0 || rule == allowed::real);
    case status::overflow: return v == INFINITY;
    case status::underflow:
    case status::tail_below_resolution: return v == 0;
    default: return std::isnan(v);
  }
}

// Whether EN 689's result tells what it is: a decision's code and a status, the decision
// none exactly when the status is not ok; with a decision either the statistical test's
// U_T (finite) and U_R (not NaN) or the preliminary test's two NaN; without one a NaN U_T.
inline bool consistent_decision(const results& r) {
  const int code = static_cast<int>(r.cause[0]);
  if (r.decision < 0 || r.decision >= decision_count || code < 0 || code >= status_count) {
    return false;
  }
  const bool decided = r.decision != static_cast<int>(land::en689_decision::none);
  if (decided != (r.cause[0] == land::status::ok)) return false;
  const double u_r = r.value[0], u_t = r.value[1];
  if (!decided) return std::isnan(u_t);
  return (std::isfinite(u_t) && !std::isnan(u_r)) || (std::isnan(u_t) && std::isnan(u_r));
}

// Whether a checked result's statuses tell what its values are.
inline bool consistent(const function& f, const results& r) {
  if (r.decision >= 0) return consistent_decision(r);
  for (int m = 0; m < r.count; ++m) {
    if (!consistent(f.rule, r.cause[m], r.value[m])) return false;
  }
  return true;
}

// Relations between the results of several calls, which the rule of each call alone cannot
// see: a tail and its complement that do not add up to 1, a distribution function that
// falls as t grows or a p-value that moves the wrong way as mu grows, a NaN on one side of a
// pair only. Each says whether the relation holds at the arguments a, and otherwise what it
// saw. The probabilities involved are each accumulated from their own end to about 1e-13 of
// their size; the relations are held to a few times that.
constexpr double relation_tol = 1e-12;
// The largest two-sided p-value at which the UMPU p-value may be NaN on its own (its far
// end unresolved): measured up to 5.8e-11 (n = 3, s = 100) over a scan of n from 3 to 15
// and s from 1e-12 to 1e8.
constexpr double umpu_far_end_level = 1e-9;

struct property {
  const char* name;
  int arity;
  std::array<role, max_arity> roles;
  bool (*holds)(const double* a, std::string* seen);
  // Tuples always tried besides the driver's own, where these relations once failed: many
  // degrees of freedom near the mode, tilts that press the distribution against an end of
  // the range, points beyond the last 1e-14 of the angular range, absurd sample sizes.
  std::vector<std::array<double, max_arity>> probes;
};

// A second argument a little above x, for the monotonicity relations: not one when x
// is infinite or the step overflows.
inline bool step_above(double x, double* y) {
  *y = x + std::fmax(std::fabs(x), 1.0) * 0x1p-10;
  return std::isfinite(x) && std::isfinite(*y);
}

inline std::string numbers(std::initializer_list<double> v) {
  std::string out;
  char buf[32];
  for (double x : v) {
    std::snprintf(buf, sizeof buf, "%s%.17g", out.empty() ? "" : " ", x);
    out += buf;
  }
  return out;
}

inline const property properties[] = {
    {"cdf_plus_ccdf", 3, {role::nu, role::tilt, role::t},
     [](const double* a, std::string* seen) {
       const double c = land::t_land_cdf(a[0], a[1], a[2]), u = land::t_land_ccdf(a[0], a[1], a[2]);
       *seen = "cdf ccdf " + numbers({c, u});
       if (std::isnan(c) || std::isnan(u)) return std::isnan(c) && std::isnan(u);
       return std::fabs(c + u - 1) <= relation_tol;
     },
     {{1e12, 0, 3, 0}, {1e15, -0.3, -1.1e7, 0}, {3, -9999999999.999918, -9500, 0},
      {3, -1e10, -1e5, 0}, {2, -5, -1e14, 0}, {4, -50, -1e20, 0}, {1e154, 1.4e-105, 1.3e-10, 0}}},
    {"cdf_monotone_in_t", 3, {role::nu, role::tilt, role::t},
     [](const double* a, std::string* seen) {
       double t2;
       if (!step_above(a[2], &t2)) return true;
       const double c1 = land::t_land_cdf(a[0], a[1], a[2]), c2 = land::t_land_cdf(a[0], a[1], t2);
       const double u1 = land::t_land_ccdf(a[0], a[1], a[2]), u2 = land::t_land_ccdf(a[0], a[1], t2);
       *seen = "t2 cdf(t) cdf(t2) ccdf(t) ccdf(t2) " + numbers({t2, c1, c2, u1, u2});
       if (std::isnan(c1) != std::isnan(c2) || std::isnan(u1) != std::isnan(u2)) return false;
       return !(c2 < c1 - relation_tol * c1) && !(u2 > u1 + relation_tol * u1);
     },
     {{1e12, 0, 3, 0}, {3, -9999999999.999918, -9500, 0}, {3, -1e10, -1e5, 0},
      {2, -5, -1e14, 0}, {1e15, 0, -0.5, 0}}},
    {"noncentral_t_tails", 3, {role::nu, role::delta, role::t},
     [](const double* a, std::string* seen) {
       const double c = land::noncentral_t_cdf(a[0], a[1], a[2]);
       const double u = land::noncentral_t_ccdf(a[0], a[1], a[2]);
       double t2;
       const bool stepped = step_above(a[2], &t2);
       const double c2 = stepped ? land::noncentral_t_cdf(a[0], a[1], t2) : c;
       *seen = "cdf ccdf cdf(t2) " + numbers({c, u, c2});
       if (std::isnan(c) || std::isnan(u)) return std::isnan(c) && std::isnan(u);
       if (std::isnan(c2)) return false;
       return std::fabs(c + u - 1) <= relation_tol && !(c2 < c - relation_tol * c);
     },
     {{2, 1e4, 1e4, 0, 0}, {1e6, 1e4, 1e4, 0, 0}, {2, 0, 1e150, 0, 0}, {1e-3, 1, 2, 0, 0}}},
    {"pvalues_agree", 4, {role::n, role::ybar, role::s, role::ybar},
     [](const double* a, std::string* seen) {
       const double less = land::lognormal_pvalue_less(a[0], a[1], a[2], a[3]);
       const double greater = land::lognormal_pvalue_greater(a[0], a[1], a[2], a[3]);
       const double two = land::lognormal_pvalue_two_sided(a[0], a[1], a[2], a[3]);
       const double umpu = land::lognormal_pvalue_umpu(a[0], a[1], a[2], a[3]);
       *seen = "less greater two-sided umpu " + numbers({less, greater, two, umpu});
       // The UMPU p-value alone is NaN where the unbiased region's far end lies too near
       // an end of the range to hold its tail, which takes a region that leaves out only a
       // tiny mass.
       if (std::isnan(umpu) && !std::isnan(two) && two <= umpu_far_end_level) {
         return std::fabs(less + greater - 1) <= relation_tol;
       }
       if (std::isnan(less) || std::isnan(greater) || std::isnan(two) || std::isnan(umpu)) {
         return std::isnan(less) && std::isnan(greater) && std::isnan(two) && std::isnan(umpu);
       }
       const double smaller = 2 * std::fmin(less, greater);
       return std::fabs(less + greater - 1) <= relation_tol &&
              std::fabs(two - std::fmin(1.0, smaller)) <= relation_tol * two;
     },
     {{3, -1e10, 1, 1}, {3, -1e14, 1, 1}, {4, 0, 1e-12, 2.6881171418161356e43},
      {1e300, 1e9, 3, 3}, {1e15, -0.5, 1, 1}, {1e12, -0.50000201452765802, 1, 1}}},
    {"pvalues_monotone_in_mu", 4, {role::n, role::ybar, role::s, role::ybar},
     [](const double* a, std::string* seen) {
       double mu2;
       if (!(a[3] > 0) || !step_above(a[3], &mu2)) return true;
       const double l1 = land::lognormal_pvalue_less(a[0], a[1], a[2], a[3]);
       const double l2 = land::lognormal_pvalue_less(a[0], a[1], a[2], mu2);
       const double g1 = land::lognormal_pvalue_greater(a[0], a[1], a[2], a[3]);
       const double g2 = land::lognormal_pvalue_greater(a[0], a[1], a[2], mu2);
       *seen = "mu2 less(mu) less(mu2) greater(mu) greater(mu2) " + numbers({mu2, l1, l2, g1, g2});
       if (std::isnan(l1) != std::isnan(l2) || std::isnan(g1) != std::isnan(g2)) return false;
       return !(l2 > l1 + relation_tol * l1) && !(g2 < g1 - relation_tol * g1);
     },
     {{3, -1e10, 1, 1}, {4, 0, 1e-12, 2.6881171418161356e43},
      {1e15, -0.5, 1, 1}, {1e9, -0.50006370652134202, 1, 1}}},
};

}  // namespace land_calls

#endif
