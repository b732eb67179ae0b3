// The noncentral t distribution: T = (Z + delta)/x with Z standard normal and
// x = sqrt(X/nu), X chi-squared on nu > 0 degrees of freedom, independent of Z. Since x > 0,
//   P(T <= t) = E[Phi(t x - delta)],   P(T > t) = E[Phi(delta - t x)],
// and each tail is one integral over the law of x, taken from its own integrand, so that a
// small tail keeps its relative accuracy. The integral runs over y = log x, with the
// integrand held as its logarithm and scaled by its largest value: the density of y is
// smooth and bounded for every nu, and nothing underflows before the result does. The
// quantile in t and the noncentrality for a given point and level are root searches on the
// logarithm of the tail the level lies in.
#include <algorithm>
#include <cmath>
#include <limits>

#include "chi_law.h"
#include "land.h"
#include "noncentral_t.h"
#include "normal.h"
#include "quadrature.h"
#include "root.h"

namespace land {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The integral is cut where an upper bound of the integrand (see tail_integrand) has fallen
// to e^-end_drop of its largest value, and split where the integrand itself has fallen by
// each of drop_levels: segments that follow its shape on both sides of the mode, however
// steep or skewed it is.
constexpr double end_drop = 50;
constexpr double drop_levels[] = {0.5, 2, 6, 15, 30};
constexpr int drop_count = sizeof drop_levels / sizeof drop_levels[0];
// Where the normal factor Phi(h) approaches 1 its logarithm hardly moves, yet the integrand
// still differs from the density by 1 - Phi(h), which a long segment can miss altogether
// (a steep step in t x - delta, its last 1e-8 within 1e-4 of a segment of 0.4): the
// integral is also split where h takes these values. Beyond the last, 1 - Phi(h) < 1e-17.
constexpr double normal_knees[] = {0, 2, 4, 6, 8.5};
constexpr int knee_count = sizeof normal_knees / sizeof normal_knees[0];
// Below these values of |t| x the deviate hardly moves from -sign delta, and the normal
// factor approaches its limit like e^y: where the density is so flat that one segment
// spans many units of y (few degrees of freedom), the integral is split there too, so that
// the normal factor's approach is not lost at the end of a long segment.
constexpr double deviate_scales[] = {1e-4, 1e-2, 1};
constexpr int scale_count = sizeof deviate_scales / sizeof deviate_scales[0];
// The differences of logarithms that the searches see are held to this size, so that a
// tail that underflows to 0 (a logarithm of -inf) still bends a search towards the root.
constexpr double log_clamp = 1e4;
// Steps of the walks outwards from a point (the mode, a starting guess), each twice (the
// walks of the mode and the ends) or four times (the searches in t and delta) the last.
constexpr int walk_max_steps = 1100;
// The size to which each term of the mode function is held (see tail_integrand).
constexpr double mode_clamp = 1e300;
// The degrees of freedom the integral resolves: above nu_max the density's exponent
// a (e^(2y) - 1 - 2y) is formed from squares of y that leave the normal range of doubles;
// below nu_min its lower tail in y, which falls like e^(nu y), reaches beyond -1e300.
constexpr double nu_min = 1e-300;
constexpr double nu_max = 1e300;
// A tail whose quadrature and cut-off tails together are not within this fraction of it
// (and of the rounding of its logarithm) cannot be vouched for: NaN.
constexpr double vouch_tol = 1e-12;
// A few units of 2^-53, the relative rounding of a logarithm and so the absolute rounding
// of its exponent.
constexpr double log_noise = 4 * 0x1p-53;
// log(DBL_MIN): below it a probability leaves the normal range of doubles.
constexpr double log_dbl_min = -708.39641853226410622;

// One tail as an integral over y = log x. With sign = +1 it is P(T <= t), with sign = -1
// P(T > t); the integrand's logarithm is
//   log_value(y) = log_density(y) + log Phi(h(y)),   h(y) = sign (t e^y - delta).
// Its slope has the sign of
//   mode_function(y) = -2 nu sinh(y) + sign t phi(h)/Phi(h),
// the slope over e^y, which falls strictly in y: -2 nu sinh(y) falls, and phi/Phi falls in
// h, which moves with y in the direction of sign t. So the integrand has one mode, and on
// each side of it falls all the way. Beyond a point y1 the part log Phi(h) is monotone, and
// the log-density concave, so the integrand there lies below
//   exp(envelope(y1) + log_density_slope(y1) (y - y1)),
// envelope(y1) being log_density(y1) plus the largest log Phi(h) beyond y1 (at y1 itself, or
// at the far end: 0 above when h rises, log Phi(-sign delta) below when h falls). The part
// cut off beyond y1 is then at most exp(envelope(y1))/|log_density_slope(y1)|, for y1 on
// the side of 0 away from the mode of the density.
struct tail_integrand {
  log_chi_law law;
  double t, delta, sign;

  tail_integrand(double nu, double t_, double delta_, bool upper)
      : law(nu), t(t_), delta(delta_), sign(upper ? -1 : 1) {}

  bool rises() const { return sign * t > 0; }  // h rises with y

  // Its rounding, a few units of 2^-53 (|t x| + |delta|), is that of the arguments
  // themselves carried through.
  double deviate(double y) const { return sign * (t * std::exp(y) - delta); }
  // The y at which h(y) = c, NaN where h never takes the value c.
  double at_deviate(double c) const {
    const double x = (delta + sign * c) / t;
    return x > 0 ? std::log(x) : nan;
  }
  double log_value(double y) const { return law.log_density(y) + log_normal_cdf(deviate(y)); }
  // Each term is held to +-mode_clamp: far out they overflow (huge t or delta, large y),
  // and clamped they still fall in y, with the sign of their sum where it matters.
  double mode_function(double y) const {
    const double density_part = -2 * law.nu * std::sinh(y);
    const double normal_part = sign * t * normal_log_cdf_slope(deviate(y));
    return clamp(density_part) + clamp(normal_part);
  }
  static double clamp(double v) { return std::fmax(std::fmin(v, mode_clamp), -mode_clamp); }
  // d^2 log_value/dy^2 = -2 nu e^(2y) + R'(h) h'^2 + R(h) h', with R = phi/Phi,
  // R' = -R (h + R) and h' = sign t e^y.
  double curvature(double y) const {
    const double h = deviate(y), r = normal_log_cdf_slope(h), dh = sign * t * std::exp(y);
    return -2 * law.nu * std::exp(2 * y) - r * (h + r) * dh * dh + r * dh;
  }
  // The bound of the integrand's logarithm beyond y, on the side of `above`.
  double envelope(double y, bool above) const {
    double phi_part;
    if (above) {
      phi_part = rises() ? 0 : log_normal_cdf(deviate(y));
    } else {
      phi_part = rises() ? log_normal_cdf(deviate(y)) : log_normal_cdf(-sign * delta);
    }
    return law.log_density(y) + phi_part;
  }
};

// The mode of the integrand: the root of its mode function, bracketed by steps from 0 that
// double from `step`, and searched to the last bits: a steep normal factor can make the
// integrand's peak far narrower than any width known in advance. NaN where the walk finds
// no sign change.
double integrand_mode(const tail_integrand& f, double step) {
  const auto g = [&f](double y) { return f.mode_function(y); };
  const double g0 = g(0);
  if (g0 == 0) return 0;
  if (std::isnan(g0)) return nan;
  const double direction = g0 > 0 ? 1 : -1;
  double inner = 0, outer = 0;
  for (int k = 0;; ++k) {
    if (k == walk_max_steps || !std::isfinite(step)) return nan;
    outer = inner + direction * step;
    const double v = g(outer);
    if (std::isnan(v)) return nan;
    if (!(direction * v > 0)) break;
    inner = outer;
    step *= 2;
  }
  return brent_root(g, inner, outer, 0);
}

// A point beyond the mode on the side of `above`, past 0 and where the envelope has fallen
// by end_drop below the mode's value log_peak, by steps doubling from width. NaN where the
// walk does not get there.
double integral_end(const tail_integrand& f, double mode, double log_peak, double width,
                    bool above) {
  const double direction = above ? 1 : -1;
  double step = width;
  for (int k = 0; k < walk_max_steps && std::isfinite(step); ++k, step *= 2) {
    const double y = mode + direction * step;
    if (direction * y > 0 && f.envelope(y, above) <= log_peak - end_drop) return y;
  }
  return nan;
}

// The part of the integral, in units of the mode's value, that the end y cuts off.
double cut_off_tail(const tail_integrand& f, double y, double log_peak, bool above) {
  return std::exp(f.envelope(y, above) - log_peak) / std::fabs(f.law.log_density_slope(y));
}

}  // namespace

double noncentral_tail(double nu, double delta, double t, bool upper) {
  if (!(nu >= nu_min && nu <= nu_max && std::isfinite(delta)) || std::isnan(t)) return nan;
  if (t == 0) return normal_cdf(upper ? delta : -delta);
  if (std::isinf(t)) return (t > 0) == upper ? 0.0 : 1.0;
  const tail_integrand f(nu, t, delta, upper);

  // The density of y has width 1/sqrt(2 nu) at its mode; where the normal factor is
  // steeper, the integrand's curvature at its own mode gives its width.
  const double density_width = sqrt_half / std::sqrt(nu);
  const double mode = integrand_mode(f, std::fmin(1.0, density_width));
  if (std::isnan(mode)) return nan;
  const double log_peak = f.log_value(mode);
  if (std::isnan(log_peak)) return nan;
  if (log_peak == -INFINITY) return 0;
  const double curvature = f.curvature(mode);
  const double width = curvature < 0 && std::isfinite(curvature) ? 1 / std::sqrt(-curvature)
                                                                 : density_width;

  const double lower = integral_end(f, mode, log_peak, width, false);
  const double upper_end = integral_end(f, mode, log_peak, width, true);
  if (std::isnan(lower) || std::isnan(upper_end)) return nan;
  // The integrand is at most its value at the mode, and what lies beyond the ends is far
  // less: a tail below the normal range of doubles is 0.
  if (log_peak + std::log(2 * (upper_end - lower)) < log_dbl_min) return 0;

  // The split points: the falls of drop_levels below the mode on either side, the mode,
  // the knees of the normal factor and the scales of its approach to its limit, all
  // between the ends.
  double points[2 * drop_count + knee_count + scale_count + 3];
  std::size_t count = 0;
  points[count++] = lower;
  points[count++] = mode;
  points[count++] = upper_end;
  for (bool above : {false, true}) {
    const double end = above ? upper_end : lower;
    for (double drop : drop_levels) {
      const double target = log_peak - drop;
      const auto d = [&f, target](double y) {
        return std::fmax(f.log_value(y) - target, -log_clamp);
      };
      // To the last bits: the width at the mode says nothing of the scale of a fall far
      // from it (a flat density that ends in a cliff, for few degrees of freedom).
      const double y = brent_root(d, mode, end, 0);
      if (std::isnan(y)) return nan;
      points[count++] = y;
    }
  }
  for (double knee : normal_knees) {
    const double y = f.at_deviate(knee);
    if (y > lower && y < upper_end) points[count++] = y;
  }
  for (double scale : deviate_scales) {
    const double y = std::log(scale / std::fabs(t));
    if (y > lower && y < upper_end) points[count++] = y;
  }
  std::sort(points, points + count);
  count = static_cast<std::size_t>(std::unique(points, points + count) - points);

  const auto scaled = [&f, log_peak](double y) {
    ++eval_counter;
    return std::exp(f.log_value(y) - log_peak);
  };
  // The integrand's logarithm is rounded to a few units of 2^-53 |log_peak| (its terms are
  // of that size where it matters), which is then the relative noise of every value: the
  // tail is vouched for to that much more.
  const double noise = log_noise * (std::fabs(log_peak) + 1);
  const quad_estimate q = integrate_adaptive_to(scaled, points, count, 0);
  const double error = q.error + cut_off_tail(f, lower, log_peak, false) +
                       cut_off_tail(f, upper_end, log_peak, true);
  if (!(q.integral > 0 && error <= (vouch_tol + noise) * q.integral)) return nan;
  return std::fmin(1.0, std::exp(log_peak + std::log(q.integral)));
}

namespace {

// The root of the increasing function f of one variable: walks from start, down where f is
// positive there and up where it is negative, by steps growing fourfold from `step` until f
// changes sign, then Brent's method to the last bits (or to abs_tol, for a root at 0). f is
// the difference of two logarithms of probabilities, clamped to +-log_clamp so that a tail
// that underflows still gives a usable value. NaN where f is NaN anywhere on the way, no
// sign change is found or Brent's method does not meet its tolerance (a bracket so wide
// against its root, 1e48 for a point t of 1e47 at two degrees of freedom, that its
// bisections run out).
template <class F>
double increasing_root(F&& f, double start, double step, double abs_tol) {
  bool undefined = false;
  const auto g = [&f, &undefined](double x) {
    const double v = f(x);
    if (std::isnan(v)) undefined = true;
    return std::fmax(std::fmin(v, log_clamp), -log_clamp);
  };
  const double at_start = g(start);
  if (undefined) return nan;
  if (at_start == 0) return start;
  const double direction = at_start > 0 ? -1 : 1;
  double inner = start, outer = start;
  for (int k = 0;; ++k, step *= 4) {
    if (k == walk_max_steps || !std::isfinite(step)) return nan;
    outer = start + direction * step;
    const double v = g(outer);
    if (undefined) return nan;
    if (!(direction * v < 0)) break;
    inner = outer;
  }
  bool met;
  const double root = brent_root(g, inner, outer, abs_tol, &met);
  return undefined || !met ? nan : root;
}

// The searches' absolute tolerance, beside Brent's relative one, for a root at or near 0:
// this fraction of the spread of T for a quantile, and of the unit spread of Z for delta.
constexpr double root_abs_tol = 1e-17;

// A tail a search can aim at: at most 1/2, and not below the floor under which the tails
// themselves are 0 or subnormals of few digits, where a search would stop at the edge of
// the underflow instead of at the level.
bool resolved_tail(double tail) { return tail >= noncentral_tail_floor && tail <= 0.5; }

// The spread of T about delta: sqrt(1 + delta^2/(2 nu)), from T ~ delta + Z - delta (x - 1)
// with x - 1 of variance about 1/(2 nu).
double spread(double nu, double centre) { return std::sqrt(1 + centre * centre / (2 * nu)); }

}  // namespace

double noncentral_quantile_of_tail(double nu, double delta, double tail, bool upper) {
  if (!(nu >= nu_min && nu <= nu_max && std::isfinite(delta) && resolved_tail(tail))) {
    return nan;
  }
  const double log_tail = std::log(tail);
  const double z = normal_quantile(tail);  // <= 0
  const double sd = spread(nu, delta);
  // log P(T <= t) - log tail, or log tail - log P(T > t): both rise with t.
  const auto f = [=](double t) {
    const double p = noncentral_tail(nu, delta, t, upper);
    return upper ? log_tail - std::log(p) : std::log(p) - log_tail;
  };
  return increasing_root(f, delta + (upper ? -z : z) * sd, sd, root_abs_tol * sd);
}

double noncentral_delta_of_tail(double nu, double t, double tail, bool upper) {
  if (!(nu >= nu_min && nu <= nu_max && std::isfinite(t) && resolved_tail(tail))) return nan;
  const double log_tail = std::log(tail);
  const double z = normal_quantile(tail);  // <= 0
  const double sd = spread(nu, t);
  // P(T <= t) falls as delta grows, and P(T > t) rises: both differences rise with delta.
  const auto f = [=](double delta) {
    const double p = noncentral_tail(nu, delta, t, upper);
    return upper ? std::log(p) - log_tail : log_tail - std::log(p);
  };
  return increasing_root(f, t + (upper ? z : -z) * sd, sd, root_abs_tol);
}

double noncentral_t_cdf(double nu, double delta, double t) {
  return noncentral_tail(nu, delta, t, false);
}

double noncentral_t_ccdf(double nu, double delta, double t) {
  return noncentral_tail(nu, delta, t, true);
}

double noncentral_t_quantile(double nu, double delta, double p) {
  if (!(p > 0 && p < 1)) return nan;
  return p <= 0.5 ? noncentral_quantile_of_tail(nu, delta, p, false)
                  : noncentral_quantile_of_tail(nu, delta, 1 - p, true);
}

double noncentral_t_delta(double nu, double t, double p) {
  if (!(p > 0 && p < 1)) return nan;
  return p <= 0.5 ? noncentral_delta_of_tail(nu, t, p, false)
                  : noncentral_delta_of_tail(nu, t, 1 - p, true);
}

}  // namespace land
