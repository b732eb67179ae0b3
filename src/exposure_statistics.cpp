// The exposure statistics of the statistics layer: the tolerance factor, the percentile and
// the exceedance fraction of exposure.cpp, each value with the status that says why it is
// NaN, infinite or 0, and EN 689's test of compliance with an exposure limit, decided here
// once for every interface that reports it.
#include <cmath>
#include <limits>

#include "land.h"
#include "statistics.h"

namespace land {

namespace {

// The tail that a one-sided limit at level conf hands to the noncentral t's searches, from
// the side the level lies on (exposure.cpp), and that of each limit of the equal-tailed pair.
double one_sided_tail(double conf) { return std::fmin(conf, 1 - conf); }
double two_sided_tail(double conf) { return 0.5 * (1 - conf); }

// With valid arguments a statistic of the noncentral t is NaN for one of two causes: the
// tail its level leaves lies below the floor the tails resolve, or a tail or a search on
// the way could not be held to its tolerance.
status noncentral_nan_status(double tail) {
  return tail < noncentral_tail_floor ? status::level_below_tail_floor
                                      : status::noncentral_t_unresolved;
}

// A value of the noncentral t's scale (the tolerance factor, where 0 is an answer like any).
checked factor_at(double k, double tail) {
  return {k, std::isnan(k) ? noncentral_nan_status(tail) : status::ok};
}

// A number on the scale of the data or a probability, which is +inf only by overflow (the
// percentile's exponential) and 0 only by underflow.
status range_status(double v) {
  if (v == INFINITY) return status::overflow;
  if (v == 0) return status::underflow;
  return status::ok;
}

checked scaled_at(double v, double tail) {
  return {v, std::isnan(v) ? noncentral_nan_status(tail) : range_status(v)};
}

checked_interval pair_at(interval v, double tail) {
  const checked lower = scaled_at(v.lower, tail), upper = scaled_at(v.upper, tail);
  return {lower.value, upper.value, lower.cause, upper.cause};
}

bool valid_percentile(double n, double ybar, double s, double p, double conf) {
  return valid_summary(n, ybar, s) && valid_level(p) && valid_level(conf);
}

bool valid_exceedance(double n, double ybar, double s, double limit, double conf) {
  return valid_summary(n, ybar, s) && valid_positive(limit) && valid_level(conf);
}

}  // namespace

checked tolerance_factor_checked(double n, double coverage, double conf) {
  if (!(valid_size(n) && valid_level(coverage) && valid_level(conf))) return invalid_value;
  return factor_at(tolerance_factor(n, coverage, conf), one_sided_tail(conf));
}

// The estimates take no search and no sample size: only the range of doubles bounds them.
checked percentile_estimate_checked(double ybar, double s, double p) {
  if (!(valid_logs(ybar, s) && valid_level(p))) return invalid_value;
  const double v = percentile_estimate(ybar, s, p);
  return {v, range_status(v)};
}

checked percentile_lcl_checked(double n, double ybar, double s, double p, double conf) {
  if (!valid_percentile(n, ybar, s, p, conf)) return invalid_value;
  return scaled_at(percentile_lcl(n, ybar, s, p, conf), one_sided_tail(conf));
}

checked percentile_ucl_checked(double n, double ybar, double s, double p, double conf) {
  if (!valid_percentile(n, ybar, s, p, conf)) return invalid_value;
  return scaled_at(percentile_ucl(n, ybar, s, p, conf), one_sided_tail(conf));
}

checked_interval percentile_interval_checked(double n, double ybar, double s, double p,
                                             double conf) {
  if (!valid_percentile(n, ybar, s, p, conf)) return invalid_interval;
  return pair_at(percentile_interval(n, ybar, s, p, conf), two_sided_tail(conf));
}

checked exceedance_estimate_checked(double ybar, double s, double limit) {
  if (!(valid_logs(ybar, s) && valid_positive(limit))) return invalid_value;
  const double v = exceedance_estimate(ybar, s, limit);
  return {v, range_status(v)};
}

checked exceedance_lcl_checked(double n, double ybar, double s, double limit, double conf) {
  if (!valid_exceedance(n, ybar, s, limit, conf)) return invalid_value;
  return scaled_at(exceedance_lcl(n, ybar, s, limit, conf), one_sided_tail(conf));
}

checked exceedance_ucl_checked(double n, double ybar, double s, double limit, double conf) {
  if (!valid_exceedance(n, ybar, s, limit, conf)) return invalid_value;
  return scaled_at(exceedance_ucl(n, ybar, s, limit, conf), one_sided_tail(conf));
}

checked_interval exceedance_interval_checked(double n, double ybar, double s, double limit,
                                             double conf) {
  if (!valid_exceedance(n, ybar, s, limit, conf)) return invalid_interval;
  return pair_at(exceedance_interval(n, ybar, s, limit, conf), two_sided_tail(conf));
}

// ---------------------------------------------------------------------------------------
// EN 689

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

constexpr en689_result no_decision(double u_r, double u_t, status cause) {
  return {u_r, u_t, en689_decision::none, cause};
}

// The preliminary test of 3, 4 or 5 results, from the largest: every result is below the
// fraction of the OELV exactly when the largest is, and one exceeds the OELV exactly when
// the largest does. The largest is compared as a share of the OELV, so that a result at
// exactly that share (0.2 of an OELV of 10, say) is not below it.
en689_decision preliminary_decision(double n, double oelv, double largest) {
  const double fraction = en689_preliminary_fractions[static_cast<int>(n) - 3];
  if (largest / oelv < fraction) return en689_decision::compliance;
  if (largest > oelv) return en689_decision::non_compliance;
  return en689_decision::more_measurements_needed;
}

}  // namespace

en689_result en689_test(double n, double ybar, double s, double oelv, double largest) {
  if (!(valid_size(n) && n == std::floor(n) && valid_positive(oelv))) {
    return no_decision(nan, nan, status::outside_domain);
  }
  if (n < en689_statistical_n) {
    if (!valid_positive(largest)) return no_decision(nan, nan, status::outside_domain);
    return {nan, nan, preliminary_decision(n, oelv, largest), status::ok};
  }
  if (!valid_summary(n, ybar, s)) return no_decision(nan, nan, status::outside_domain);
  const double u_r = (std::log(oelv) - ybar) / s;
  const checked u_t = tolerance_factor_checked(n, en689_coverage, en689_confidence);
  if (u_t.cause != status::ok) return no_decision(u_r, u_t.value, u_t.cause);
  return {u_r, u_t.value,
          u_r >= u_t.value ? en689_decision::compliance : en689_decision::non_compliance,
          status::ok};
}

}  // namespace land
