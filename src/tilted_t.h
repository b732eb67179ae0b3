// Land's tilted t distribution with nu degrees of freedom and tilt b, in angular form.
//
// The density in t is proportional to (1 + t^2/nu)^(-(nu+1)/2) exp((nu+1) b t / sqrt(nu + t^2)).
// With t = sqrt(nu) tan(theta), theta in (-pi/2, pi/2), the density of theta is proportional
// to exp((2p + 1) log(cos theta) + q sin theta), p = nu/2 - 1, q = (nu + 1) b. A record holds
// one such distribution ready for integration: a split angle with the log-density there, a
// finite range outside which the density is below e^-700 of that level, and the masses.
#ifndef VELBROOK_TILTED_T_H
#define VELBROOK_TILTED_T_H

#include <cmath>
#include <limits>

#include "land.h"
#include "quadrature.h"
#include "root.h"

namespace land {

// The double nearest to pi/2 - 1e-14: every range lies within [-edge_angle, edge_angle].
constexpr double edge_angle = 1.5707963267948866;
// log(cos(edge_angle)) as the C library gives it in doubles.
constexpr double log_cos_edge = -32.23088146791121;
// The cutoffs sit where the log-density has fallen this far below the reference level.
constexpr double cutoff_depth = range_depth;
// exp of anything at or below this underflows to zero (or a subnormal), so it is not called.
constexpr double exp_underflow = -745;
// The split angle's sine is kept this far inside (-1, 1).
constexpr double mode_sine_limit = 0.999999999999999;
// pi/2 and pi in doubles: the ends of the angular range.
constexpr double half_pi = 1.5707963267948966;
constexpr double pi = 3.141592653589793;
// Absolute tolerances of the root searches on the angle: the cutoffs and the quantiles.
constexpr double cutoff_abs_tol = 5e-17;
constexpr double quantile_abs_tol = 5e-16;

// The domain of the tilted t: nu >= 2 degrees of freedom, finite, and a finite tilt whose
// term q = (nu + 1) b in the exponent is finite. A record built from anything else is
// meaningless, and its NaN masses would send every search on it through its full iteration
// cap.
inline bool valid_tilted(double nu, double b) {
  return nu >= 2 && nu < INFINITY && std::isfinite((nu + 1) * b);
}

// A ratio of separately computed integrals can exceed 1 by the quadrature's rounding (the
// mass below an angle near the upper cutoff against the total, say); such a probability is
// held at 1, and a NaN stays NaN.
inline double at_most_one(double p) { return p > 1 ? 1 : p; }

// Sine and cosine of one angle in one call where the compiler offers it (GCC; clang has no
// such builtin and is left to combine the two calls itself).
inline void sin_cos(double theta, double* s, double* c) {
#if defined(__GNUC__) && !defined(__clang__)
  __builtin_sincos(theta, s, c);
#else
  *s = std::sin(theta);
  *c = std::cos(theta);
#endif
}

// The quantile search that both records use, defined below with the levels it resolves.
template <class Dist>
double resolved_quantile_angle(const Dist& dist, double target);

// What the two records of the tilted t share: the masses, the integrals of the density and
// of the statistic times the density, the distribution function and upper tail, and the
// quantile search. Record supplies log_relative(x, &statistic), the log-density at its own
// angle x relative to its reference level, with the statistic there; every integrand calls
// it directly, so each record's integrals are compiled for its own density.
template <class Record>
struct tilted_record {
  double p;             // nu/2 - 1
  double q;             // (nu + 1) b
  double mode;          // split angle: masses are taken on either side of it
  double lower_cutoff;  // in [lower end of the range, mode]
  double upper_cutoff;  // in [mode, upper end of the range]
  double total_mass;    // integral of density over the range
  double sine_mass = 0; // integral of sine_density over the range, once known
  double left_mass;     // integral of density from lower_cutoff to mode
  bool sine_mass_known = false;

  tilted_record(double p_, double q_) : p(p_), q(q_) {}

  // The density relative to its reference level, not counted: for the checks made after a
  // search.
  double relative_density(double x) const {
    double statistic;
    const double e = record().log_relative(x, &statistic);
    return e > exp_underflow ? std::exp(e) : 0;
  }

  // The density relative to its reference level, counted as one evaluation; the statistic
  // at x is handed back for the callers that weight by it.
  double density(double x, double* statistic) const {
    ++eval_counter;
    const double e = record().log_relative(x, statistic);
    return e > exp_underflow ? std::exp(e) : 0;
  }
  double density(double x) const {
    double statistic;
    return density(x, &statistic);
  }
  double sine_density(double x) const {
    double statistic;
    const double f = density(x, &statistic);
    return statistic * f;
  }

  // The integrals of the two integrands between two angles, as direct calls.
  double mass(double a, double b) const {
    return integrate_adaptive([this](double x) { return density(x); }, a, b);
  }
  double sine_weighted(double a, double b) const {
    return integrate_adaptive([this](double x) { return sine_density(x); }, a, b);
  }

  // Integral of sine_density over the range, computed on the first request only.
  double sine_weighted_mass() {
    if (!sine_mass_known) {
      const double left = sine_weighted(lower_cutoff, mode);
      const double right = sine_weighted(mode, upper_cutoff);
      sine_mass = left + right;
      sine_mass_known = true;
    }
    return sine_mass;
  }

  // Probability that the angle is at most x: one adaptive integral inside the range, from
  // lower_cutoff left of the split angle and from it (with left_mass) right of it.
  double cdf(double x) const {
    if (lower_cutoff >= x) return 0;
    if (x >= upper_cutoff) return 1;
    if (x <= mode) return mass(lower_cutoff, x) / total_mass;
    return (left_mass + mass(mode, x)) / total_mass;
  }
  // Probability that the angle exceeds x, accumulated from the upper cutoff right of the
  // split angle, so that a small upper tail keeps its relative accuracy instead of being
  // left over from 1 - cdf(x).
  double ccdf(double x) const {
    if (x >= upper_cutoff) return 0;
    if (lower_cutoff >= x) return 1;
    if (x >= mode) return mass(x, upper_cutoff) / total_mass;
    return ((total_mass - left_mass) + mass(x, mode)) / total_mass;
  }
  // The angle at which cdf reaches target, searched between the cutoffs, with the levels
  // it cannot resolve NaN (resolved_quantile_angle).
  double quantile_angle(double target) const {
    return resolved_quantile_angle(record(), target);
  }

 protected:
  // Masses on either side of the split angle, once the cutoffs are set.
  void set_masses() {
    left_mass = mass(lower_cutoff, mode);
    total_mass = mass(mode, upper_cutoff) + left_mass;
  }

 private:
  const Record& record() const { return static_cast<const Record&>(*this); }
};

struct t_land_distribution : tilted_record<t_land_distribution> {
  double log_peak;  // log_density(mode), subtracted from every exponent

  // Builds the record for nu >= 2 and a finite tilt b; neither is checked.
  t_land_distribution(double nu, double b);

  // The log-density from the sine and cosine of the angle; -inf where cos <= 0.
  double log_density(double sine, double cosine) const {
    if (!(cosine > 0)) return -INFINITY;
    return (p + p + 1) * std::log(cosine) + q * sine;
  }
  double log_density(double theta) const {
    double sine, cosine;
    sin_cos(theta, &sine, &cosine);
    return log_density(sine, cosine);
  }
  // The log-density relative to the split angle's, and the statistic sin(theta).
  double log_relative(double theta, double* sine) const {
    double cosine;
    sin_cos(theta, sine, &cosine);
    return log_density(*sine, cosine) - log_peak;
  }

  // The ends of the angular range, which the cutoffs stop short of, and the search's
  // tolerance on the angle.
  static constexpr double lower_end = -half_pi;
  static constexpr double upper_end = half_pi;
  static constexpr double search_abs_tol = quantile_abs_tol;
  // Levels above 1/2 are found from the distribution function, accumulated up towards 1.
  static constexpr bool upper_levels_from_tail = false;
  // The statistic of the unbiased region is sin(theta); the angle at which it equals v.
  double angle_of_statistic(double v) const { return std::asin(v); }
  // The angle of the point atan2(y, x), x > 0, and of t = sqrt(nu) tan(theta) (+-inf maps
  // to +-pi/2) from the ratio t/sqrt(nu); t at the angle theta.
  double angle(double y, double x) const { return std::atan2(y, x); }
  double angle_of_t(double t, double root_nu) const { return std::atan(t / root_nu); }
  double t_of(double theta, double root_nu) const { return root_nu * std::tan(theta); }
};

// The levels whose quantiles the searches resolve. Above 1/2 the distribution function is
// accumulated up towards 1 and carries an absolute rounding of up to about 1e-13 (the
// quadrature's relative tolerance), which is 1e-6 of an upper tail of 1e-7 and the whole
// of one of 1e-13: a level above this one has no quantile to that accuracy.
constexpr double max_level = max_resolved_level;
// Elsewhere a quantile is kept when what its angle can be wrong by, relative to its tail,
// is at most this: the search's tolerance on the angle times the density there, and the
// mass beyond the end of the range on the tail's side (at most the density at the range's
// end times its distance from the end of the angular range, the density falling away from
// the mode). The first is large where a tail of few degrees of freedom lies very near the
// end of the angular range, the second where a tail is as small as the e^-700 at which the
// range is cut off.
constexpr double max_tail_error = 1e-9;

// What the mass of the tail beyond angle (the upper tail if upper, else the lower) can be
// wrong by, relative to the total mass, when angle was found by Brent's method at the
// record's tolerance: the search's tolerance times the density there, and at most the
// density at the cutoff times its distance from the end of the range for the mass the
// record leaves out on that side.
template <class Dist>
double tail_angle_error(const Dist& dist, double angle, bool upper) {
  const double cut = upper ? dist.upper_cutoff : dist.lower_cutoff;
  const double end = upper ? dist.upper_end : dist.lower_end;
  const double search =
      dist.relative_density(angle) * (brent_rel_tol * std::fabs(angle) + dist.search_abs_tol);
  const double beyond = dist.relative_density(cut) * std::fabs(end - cut);
  return search + beyond;
}

// The angle at which dist's distribution function reaches target (0 < target < 1), by
// Brent's method between the cutoffs, or NaN where the level lies beyond what the search
// resolves (above), or where the search ends at its iteration cap.
template <class Dist>
double resolved_quantile_angle(const Dist& dist, double target) {
  if (target > max_level) return std::numeric_limits<double>::quiet_NaN();
  const bool upper = target > 0.5;
  const double tail = upper ? 1 - target : target;
  // At the cutoffs the function is -target and 1 - target without any integration. A
  // record that takes levels above 1/2 from its upper tail solves for that tail instead.
  const auto excess = [&dist, target, tail, upper](double a) {
    return Dist::upper_levels_from_tail && upper ? tail - dist.ccdf(a) : dist.cdf(a) - target;
  };
  bool met;
  const double angle =
      brent_root(excess, dist.lower_cutoff, dist.upper_cutoff, dist.search_abs_tol, &met);
  if (!(met && tail_angle_error(dist, angle, upper) <= max_tail_error * tail * dist.total_mass)) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  return angle;
}

// An integral between two angles, integral(a, b) for a callable integral, split at the mode
// when it lies strictly between them so that each piece starts at the reference level.
template <class Dist, class Integral>
double split_at_mode(const Dist& dist, Integral&& integral, double a, double b) {
  if (a < dist.mode && dist.mode < b) return integral(a, dist.mode) + integral(dist.mode, b);
  return integral(a, b);
}

// The integral of (statistic - mean) f from a to b, split at the mode: the unbiased
// region's condition over a tail. A tail that lies wholly on one side of the statistic's
// mean keeps the integrand's sign.
template <class Dist>
double centred_statistic_mass(const Dist& dist, double mean, double a, double b) {
  const auto piece = [&dist, mean](double lo, double hi) {
    return integrate_adaptive(
        [&dist, mean](double angle) {
          double statistic;
          const double f = dist.density(angle, &statistic);
          return (statistic - mean) * f;
        },
        lo, hi);
  };
  return split_at_mode(dist, piece, a, b);
}

// The target-quantile on the t scale; the caller guarantees nu >= 2 and 0 < target < 1.
double tilted_t_quantile(double nu, double b, double target);

}  // namespace land

#endif
