// Velbrook: exact inference on the mean of a lognormal distribution by Land's method.
//
// The public native interface. Every function takes and returns doubles (a pair as
// `land::interval` or `land::sample_size`, a value with its status as `land::checked`),
// raises nothing for bad arguments and answers NaN outside its domain. The only
// process-wide state is a count of integrand evaluations.
#ifndef VELBROOK_LAND_H
#define VELBROOK_LAND_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace land {

// A pair of limits, lower first. Functions that validate their arguments return a pair
// of NaN when the arguments are outside their domain.
struct interval {
  double lower;
  double upper;
};

// A sample size found by a search and the power it reaches; both NaN when there is none.
struct sample_size {
  double n;
  double power;
};

// Student's t with a real number of degrees of freedom nu.
double students_t_cdf(double nu, double t);        // P(T <= t); nothing is checked
double students_t_quantile(double nu, double p);   // NaN unless 0 < p < 1

// Integrand evaluations made by the quadrature since loading or the last reset.
std::int64_t eval_count();
void reset_eval_count();

// Land's tilted t distribution with nu >= 2 degrees of freedom and tilt b.
double t_land(double nu, double b, double p);                 // p-quantile
interval t_equal_tailed(double nu, double b, double alpha);   // alpha/2 and 1 - alpha/2 quantiles
interval t_land_two_sided(double nu, double b, double alpha); // unbiased two-sided region
// Its distribution function P(T <= t) and upper tail P(T > t), the latter accumulated from
// the upper end so that a small tail keeps its relative accuracy; t = +-inf is allowed.
// NaN unless 2 <= nu < inf, b is finite and t is not NaN.
double t_land_cdf(double nu, double b, double t);
double t_land_ccdf(double nu, double b, double t);

// Land's H for a sample of n >= 3 whose logarithms have standard deviation s:
// ybar + s^2/2 + s*H(n, s, p)/sqrt(n - 1) is the lower limit at level p for the log mean.
double H(double n, double s, double p);
interval H_two_sided_equal_tailed(double n, double s, double conf);
interval H_two_sided_umpu(double n, double s, double conf);
double H_nu2_exact(double s, double p);  // H(3, s, p) in closed form

// Confidence limits for the lognormal mean exp(mu + sigma^2/2) from the mean ybar and
// standard deviation s of the logarithms of n observations.
double land_limit(double n, double ybar, double s, double p);  // log scale, lower at level p
double lognormal_lcl(double n, double ybar, double s, double conf);
double lognormal_ucl(double n, double ybar, double s, double conf);
interval lognormal_interval_equal_tailed(double n, double ybar, double s, double conf);
interval lognormal_interval_umpu(double n, double ybar, double s, double conf);

// p-values of Land's exact test that the lognormal mean equals mu (0 < mu < inf, finite
// ybar), the tests that the limits above invert. With x0 = ybar - log(mu),
// r0 = sqrt(x0^2 + s^2 (n - 1)/n) and t0 = sqrt(n) x0 / s, and F the distribution function
// of the tilted t with nu = n - 1 and tilt -r0/2:
//   less     (alternative: mean < mu)  F(t0): the level p at which land_limit(n, ybar, s, p)
//            = log(mu), so the upper limit at confidence 1 - p equals mu;
//   greater  (alternative: mean > mu)  1 - F(t0), taken from the upper tail: the lower limit
//            at confidence 1 - p equals mu;
//   two_sided                          twice the smaller of the two, at most 1.
// No root search: one distribution record and one or two integrals. NaN outside the domain.
double lognormal_pvalue_less(double n, double ybar, double s, double mu);
double lognormal_pvalue_greater(double n, double ybar, double s, double mu);
double lognormal_pvalue_two_sided(double n, double ybar, double s, double mu);
// The two-sided p-value of the UMPU test: the level alpha at which t0 is an end of the
// unbiased acceptance region (t_land_two_sided) at tilt -r0/2, so that mu is an end of
// lognormal_interval_umpu at confidence 1 - alpha. One record and a root search for the
// region's other end; 0 when t0 lies beyond the distribution's range.
double lognormal_pvalue_umpu(double n, double ybar, double s, double mu);

// The exact power of Land's one-sided test, at confidence conf, of the lognormal mean
// against an action level, for samples of n >= 3 (real) from a lognormal distribution whose
// logarithms have standard deviation sigma > 0 and whose mean is ratio > 0 times the action
// level. "less" is the test whose alternative is mean < action level (it rejects when the
// upper limit at conf lies below the action level), "greater" the mirror (the lower limit
// above it). The expectation of the conditional power over the distribution of s, to an
// absolute error of 1e-10; NaN outside the domain and where that accuracy cannot be
// vouched for (nodes whose H is beyond the method's reach and could matter, a log standard
// deviation so small that the root tolerance of Land's equation moves the power).
double lognormal_power_less(double n, double sigma, double ratio, double conf);
double lognormal_power_greater(double n, double sigma, double ratio, double conf);
// The smallest whole n >= 3 whose power reaches the target power in (0, 1), with the power
// it reaches; NaN for both outside the domain, where no n up to 10,000 reaches the target,
// where a power on the way is NaN, and for a target above 1 - 1e-10, which the power's
// accuracy cannot resolve.
sample_size lognormal_sample_size_less(double sigma, double ratio, double conf, double power);
sample_size lognormal_sample_size_greater(double sigma, double ratio, double conf, double power);

// The noncentral t distribution with nu > 0 (real) degrees of freedom and noncentrality
// delta: T = (Z + delta)/sqrt(X/nu), Z standard normal independent of X, chi-squared on nu
// degrees of freedom. Its distribution function P(T <= t) and upper tail P(T > t), each
// integrated from its own end so that a small tail keeps its relative accuracy (t = +-inf
// allowed; a tail below the normal range of doubles is 0); its p-quantile; and the delta at
// which P(T <= t) = p. NaN unless 1e-300 <= nu <= 1e300, delta (for the last, t) is finite,
// t is not NaN and 0 < p < 1, for a p whose tail (p, or 1 - p above 1/2) lies below
// noncentral_tail_floor, and where a tail cannot be held to 1e-12 of itself or a search does
// not meet its tolerance.
double noncentral_t_cdf(double nu, double delta, double t);
double noncentral_t_ccdf(double nu, double delta, double t);
double noncentral_t_quantile(double nu, double delta, double p);
double noncentral_t_delta(double nu, double t, double p);

// Exposure statistics of a lognormal sample of n >= 3 (real) whose logarithms have mean ybar
// and standard deviation s > 0, from the noncentral t with n - 1 degrees of freedom; NaN
// outside the domain (every level in (0, 1), a limit 0 < limit < inf).
// The tolerance factor K = t'_conf(n - 1, z_coverage sqrt(n))/sqrt(n), t' the noncentral t
// quantile: exp(ybar + K s) is the upper tolerance limit that covers the proportion coverage
// of the distribution with confidence conf, and the upper confidence limit of its
// coverage-quantile.
double tolerance_factor(double n, double coverage, double conf);
// The p-quantile of the distribution, exp(ybar + z_p s), and its exact confidence limits:
// the upper exp(ybar + s t'_conf(n - 1, z_p sqrt(n))/sqrt(n)), the lower with the quantile
// at 1 - conf, the equal-tailed pair with the quantiles at (1 - conf)/2 and (1 + conf)/2.
double percentile_estimate(double ybar, double s, double p);
double percentile_lcl(double n, double ybar, double s, double p, double conf);
double percentile_ucl(double n, double ybar, double s, double p, double conf);
interval percentile_interval(double n, double ybar, double s, double p, double conf);
// The exceedance fraction of a limit, the proportion of the distribution above it:
// Phi((ybar - log limit)/s), and its exact confidence limits. With
// t = sqrt(n)(ybar - log limit)/s the upper limit is Phi(delta/sqrt(n)) at the delta where
// P(T <= t) = 1 - conf, the lower at P(T <= t) = conf, the equal-tailed pair at
// (1 + conf)/2 and (1 - conf)/2.
double exceedance_estimate(double ybar, double s, double limit);
double exceedance_lcl(double n, double ybar, double s, double limit, double conf);
double exceedance_ucl(double n, double ybar, double s, double limit, double conf);
interval exceedance_interval(double n, double ybar, double s, double limit, double conf);

// ---------------------------------------------------------------------------------------
// The statistics of a sample summarised by n, ybar and s (the mean and standard deviation
// of its logarithms), for the interfaces that report them: the estimate of the mean, the
// limits and the p-values, each with a status that says why a value is NaN, infinite or 0.
// The domain of these functions: n >= 3 finite, ybar finite, s > 0 finite, 0 < conf < 1,
// 0 < mu < inf; outside it the value is NaN with status outside_domain.

// What the method resolves, defined here once for the library and the interfaces.
// Every root search of the library stops within root_rel_tol |x| + its absolute tolerance
// of the root (Brent's per-iteration tolerance, the decimal 2 * 2.22e-16); that of Land's
// equation, on the log scale, is land_root_abs_tol.
constexpr double root_rel_tol = 4.44e-16;
constexpr double land_root_abs_tol = 5e-15;
// The quantiles of the tilted t, and so H and the one-sided and equal-tailed limits, are
// NaN at levels above this one: the distribution function, accumulated up towards 1, no
// longer resolves the upper tail to 1e-6 of itself.
constexpr double max_resolved_level = 1 - 1e-7;
// The tilted t's range ends where its density has fallen to e^-range_depth of its
// reference level, so a p-value much below e^-700 (9.9e-305) is 0 or a subnormal: the
// p-values are resolved down to pvalue_floor.
constexpr double range_depth = 700;
constexpr double pvalue_floor = 1e-300;
// Finney's series is summed to at most this many terms, 2^24: enough for s^2/2 up to about
// 1e7 when n is large (the series needs about s^2/2 + 40 s terms then), far more for small n.
constexpr double finney_max_terms = 16777216;
// A power is computed to within power_abs_tol, absolute, or is NaN: a target power closer to
// 1 than this cannot be told from the powers that fall short of it.
constexpr double power_abs_tol = 1e-10;
// The noncentral t's tails are resolved down to the smallest normal double, 2^-1022
// (2.2e-308): a tail below it is 0 or a subnormal of few digits, so a quantile, a
// noncentrality and an exposure statistic whose level leaves a tail below it are NaN.
constexpr double noncentral_tail_floor = 2.2250738585072014e-308;

// Why a value is what it is: ok for the method's answer, otherwise the cause of a NaN, an
// infinity or a 0.
enum class status : int {
  ok,                       // the method's answer
  outside_domain,           // an argument is NaN or outside the domain: NaN
  level_rounds_to_one,      // the level the limit needs rounds to 1 in double precision: NaN
  level_beyond_resolution,  // a quantile's level above max_resolved_level: NaN
  beyond_reach,             // no root of Land's equation within its search, or a test
                            // statistic beyond the double range: NaN
  far_end_unresolved,       // the UMPU p-value's region has its far end too near an end of
                            // the range to hold its tail: NaN
  tail_below_resolution,    // a p-value below pvalue_floor, the range's resolution: 0
  overflow,                 // above the largest double: +inf
  underflow,                // below the smallest double: 0
  series_unconverged,       // Finney's series needs more than finney_max_terms terms: NaN
  root_digits_exhausted,    // H, not the limits: the digits of the root of Land's equation
                            // cannot hold it to 1e-9 (s sqrt(n - 1) beyond about 1.2e6): NaN
  sdlog_underflows,         // H for an s below 1e-150, whose square underflows: NaN
  noncentral_t_unresolved,  // a tail of the noncentral t that cannot be held to 1e-12 of
                            // itself, or a search on it that does not meet its tolerance
                            // (samples of about 1e10 and more, a statistic beyond about
                            // 1e150): NaN
  level_below_tail_floor,   // a level whose tail lies below noncentral_tail_floor: NaN
  // The samples with non-detects (the last block of this header):
  value_not_positive,       // a value or detection limit is not a positive finite number
  too_few_detected,         // fewer than min_detected detected values
  too_few_distinct,         // the detected values are all equal
  fit_unconverged,          // the censored maximum likelihood fit did not converge: NaN
  replicates_rejected,      // too many simulated samples could not be fitted: NaN
  censored_approximate,     // a limit from a sample with non-detects: approximate
  mostly_censored,          // the same with more than half the values non-detects
  level_beyond_replicates,  // a bootstrap limit at a level so near 0 or 1 that fewer than one
                            // of the replicates is expected beyond it: NaN
};

// The one table of the statuses, in the order of their codes: each status's name and the
// cause as a phrase that completes a sentence about the value ("the upper limit ..."), for
// the interfaces to word their warnings with.
struct status_text {
  status code;
  const char* name;
  const char* cause;
};
constexpr status_text status_table[] = {
    {status::ok, "ok", "is resolved by Land's method"},
    {status::outside_domain, "outside_domain", "has an argument outside its domain"},
    {status::level_rounds_to_one, "level_rounds_to_one",
     "cannot be computed: the level it needs rounds to 1 in double precision"},
    {status::level_beyond_resolution, "level_beyond_resolution",
     "is at a level too extreme for the accuracy of Land's method"},
    {status::beyond_reach, "beyond_reach", "is beyond the reach of Land's method"},
    {status::far_end_unresolved, "far_end_unresolved",
     "lies at a level too extreme for the accuracy of Land's method"},
    {status::tail_below_resolution, "tail_below_resolution",
     "is below 1e-300, the smallest that Land's method resolves here"},
    {status::overflow, "overflow", "exceeds the largest double (1.8e308)"},
    {status::underflow, "underflow", "is below the smallest double (4.9e-324)"},
    {status::series_unconverged, "series_unconverged",
     "needs more than 16777216 terms of its series"},
    {status::root_digits_exhausted, "root_digits_exhausted",
     "cannot be held to 1e-9 by the digits of the root of Land's equation"},
    {status::sdlog_underflows, "sdlog_underflows",
     "is not resolved for s below 1e-150, where s^2 underflows"},
    {status::noncentral_t_unresolved, "noncentral_t_unresolved",
     "is beyond the reach of the noncentral t: its integral or its search does not meet "
     "its tolerance here"},
    {status::level_below_tail_floor, "level_below_tail_floor",
     "is at a level whose tail lies below 2.2e-308, which the noncentral t does not resolve"},
    {status::value_not_positive, "value_not_positive",
     "cannot be computed: a value or detection limit is not a positive finite number"},
    {status::too_few_detected, "too_few_detected",
     "cannot be computed: fewer than 3 of the values are detected"},
    {status::too_few_distinct, "too_few_distinct",
     "cannot be computed: the detected values are all equal"},
    {status::fit_unconverged, "fit_unconverged",
     "cannot be computed: the censored maximum likelihood fit did not converge"},
    {status::replicates_rejected, "replicates_rejected",
     "cannot be computed: too many simulated samples could not be fitted"},
    {status::censored_approximate, "censored_approximate",
     "is approximate: with values below a detection limit Land's method is not exact"},
    {status::mostly_censored, "mostly_censored",
     "is approximate, resting mostly on the model: over half the values are non-detects"},
    {status::level_beyond_replicates, "level_beyond_replicates",
     "cannot be computed: the level is beyond the reach of the bootstrap's replicates "
     "(fewer than one is expected beyond it; use more replicates)"},
};

// A value with its status, and a pair of limits (lower first) with the status of each.
struct checked {
  double value;
  status cause;
};
struct checked_interval {
  double lower;
  double upper;
  status lower_cause;
  status upper_cause;
};

// The minimum-variance unbiased estimate of the mean, exp(ybar) g_n(s^2/2) with Finney's
// g_n(t) = 0F1(; (n - 1)/2; (n - 1)^2 t / (2n)), a little below exp(ybar + s^2/2); to a few
// units in the last place over the whole double range (overflow: +inf, underflow: 0).
checked lognormal_estimate(double n, double ybar, double s);
// Land's H at the lower limit's level p, the value of H bit for bit, with its status: beside
// the causes of a NaN limit, H has two of its own (root_digits_exhausted, sdlog_underflows),
// where the limits, which use s H / sqrt(n - 1), are still resolved.
checked H_checked(double n, double s, double p);
// The limits and the p-values above, the same values bit for bit, each with its status.
checked lognormal_lcl_checked(double n, double ybar, double s, double conf);
checked lognormal_ucl_checked(double n, double ybar, double s, double conf);
checked_interval lognormal_interval_equal_tailed_checked(double n, double ybar, double s,
                                                         double conf);
checked_interval lognormal_interval_umpu_checked(double n, double ybar, double s, double conf);
checked lognormal_pvalue_less_checked(double n, double ybar, double s, double mu);
checked lognormal_pvalue_greater_checked(double n, double ybar, double s, double mu);
checked lognormal_pvalue_two_sided_checked(double n, double ybar, double s, double mu);
checked lognormal_pvalue_umpu_checked(double n, double ybar, double s, double mu);

// The exposure statistics above, the same values bit for bit, each with its status: NaN
// outside the domain of the statistics (for the tolerance factor n >= 3 finite; 0 < p < 1,
// 0 < coverage < 1, 0 < limit < inf), at a level whose tail lies below noncentral_tail_floor
// and where the noncentral t is unresolved; a percentile beyond the double range +inf
// (overflow) or 0 (underflow), a fraction below the smallest double 0 (underflow).
checked tolerance_factor_checked(double n, double coverage, double conf);
checked percentile_estimate_checked(double ybar, double s, double p);
checked percentile_lcl_checked(double n, double ybar, double s, double p, double conf);
checked percentile_ucl_checked(double n, double ybar, double s, double p, double conf);
checked_interval percentile_interval_checked(double n, double ybar, double s, double p,
                                             double conf);
checked exceedance_estimate_checked(double ybar, double s, double limit);
checked exceedance_lcl_checked(double n, double ybar, double s, double limit, double conf);
checked exceedance_ucl_checked(double n, double ybar, double s, double limit, double conf);
checked_interval exceedance_interval_checked(double n, double ybar, double s, double limit,
                                             double conf);

// EN 689 (2018) on the compliance of exposures with an occupational exposure limit value
// (OELV). With en689_statistical_n or more results, its statistical test: compliance when
// U_R = (log OELV - ybar)/s is at least U_T = tolerance_factor(n, en689_coverage,
// en689_confidence), that is when the upper 70% tolerance limit of the 95th percentile,
// exp(ybar + U_T s), is at most the OELV. With 3, 4 or 5 results, its preliminary test:
// compliance when every result is below the fraction en689_preliminary_fractions[n - 3] of
// the OELV, non-compliance when one exceeds the OELV, and otherwise more measurements are
// needed.
constexpr double en689_coverage = 0.95;
constexpr double en689_confidence = 0.70;
constexpr double en689_statistical_n = 6;
constexpr double en689_preliminary_fractions[] = {0.1, 0.15, 0.2};

enum class en689_decision : int {
  compliance,
  non_compliance,
  more_measurements_needed,
  none,  // no decision: the status says why
};
// The decisions' words, in the order of their codes.
constexpr const char* en689_decision_names[] = {"compliance", "non-compliance",
                                                "more measurements needed", "none"};

// The figures of the statistical test (both NaN for the preliminary test; U_R infinite where
// s is so small that the quotient overflows, a decision all the same), the decision, and
// the status that says why there is none (ok with a decision).
struct en689_result {
  double u_r;
  double u_t;
  en689_decision decision;
  status cause;
};

// The test for n results (a whole number of at least 3), whose logarithms have mean ybar
// and standard deviation s, against the OELV oelv, the largest result being largest. The
// preliminary test reads only n, oelv and largest (its results may be all equal, s 0); the
// statistical test only n, ybar, s and oelv. Outside the domain (oelv and largest in
// (0, inf), ybar finite, 0 < s < inf) there is no decision, with status outside_domain; a
// U_T that is NaN leaves none with U_T's status.
en689_result en689_test(double n, double ybar, double s, double oelv, double largest);

// ---------------------------------------------------------------------------------------
// Samples with non-detects
//
// The functions of this block take a whole sample, so they are not in the list of scalar
// functions (land_functions.def), which ends above it. A sample is n values x[i] with flags
// censored[i]: false where x[i] was measured, true where the value lies below x[i], its
// detection limit. Limits may differ from value to value, and a non-detect may lie above
// every detected value. Every x[i] must be a positive finite number, and at least
// min_detected of them detected, not all equal; otherwise the functions answer NaN with
// the status that says which (value_not_positive, too_few_detected, too_few_distinct),
// for the interfaces to word as an error naming the argument. The formulas, the
// conventions and the simulation of the limits' coverage are in doc/non-detects.md.

constexpr std::size_t min_detected = 3;

// Whether the sample can be used, in the order above: the first fault found, or ok.
status censored_sample_status(const double* x, const bool* censored, std::size_t n);

// The maximum likelihood fit of a normal distribution to the logs, each non-detect
// left-censored at the log of its limit: the log likelihood (of the logs, as
// survival::survreg reports it for Surv(log(x), !censored, type = "left") ~ 1 with the
// gaussian distribution) is
//   sum over detected of -log(sigma) - log(2 pi)/2 - z_i^2/2,  z_i = (log x_i - mu)/sigma,
//   plus sum over non-detects of log Phi((log x_i - mu)/sigma).
// Newton's method on (mu, log sigma) from the fit of censored_ros, with a backtracking line
// search, to within rounding of the maximum (stopped after a full Newton step of at most
// 1e-10 in mu/sigma and in log sigma). Without non-detects it is the closed form, mu the mean
// of the logs and sigma their standard deviation with divisor n.
struct censored_fit {
  double meanlog;     // mu
  double sdlog;       // sigma
  double loglik;      // the log likelihood at (mu, sigma)
  int iterations;     // Newton steps taken (0 for the closed form)
  status cause;       // ok, or why the three are NaN
};
censored_fit censored_mle(const double* x, const bool* censored, std::size_t n);

// Robust regression on order statistics (Helsel and Cohn 1988; Helsel 2012): plotting
// positions for any number of detection limits, the least-squares line of the logs of the
// detected values on the normal quantiles of their positions, and each non-detect imputed
// as exp of the line at its position. `position` and `completed` follow the order of x:
// the detected values are kept as they are. meanlog and sdlog (divisor n - 1) are those of
// the logs of the completed sample, the detected logs and the line's values at the
// non-detects' positions.
struct ros_fit {
  std::vector<double> position;
  std::vector<double> completed;
  double intercept;
  double slope;
  double meanlog;
  double sdlog;
  status cause;
};
ros_fit censored_ros(const double* x, const bool* censored, std::size_t n);

// How a limit from a sample is computed.
//   exact          no non-detects: Land's exact limits of the mean, the noncentral t's of
//                  the percentile and the exceedance fraction, from the mean and standard
//                  deviation of the logs; never chosen, always the answer for such a sample;
//   ros_land       the same exact limits of the sample completed by censored_ros;
//   mle_bootstrap  generalized pivotal quantities from a parametric bootstrap of the
//                  censored maximum likelihood fit: B samples of the same design drawn from
//                  the fit, each refitted; near-exact without non-detects.
enum class censored_method : int { exact, ros_land, mle_bootstrap };
// The side of the limits: the upper limit alone (the other end is 0), the lower alone (the
// other end is +inf, or 1 for the exceedance fraction), or the equal-tailed pair.
enum class limit_side : int { upper, lower, two_sided };
// The methods' and the sides' names, in the order of their codes, as the bindings take and
// give them, and what each method does, for the interfaces' reports.
constexpr const char* censored_method_names[] = {"exact", "ros_land", "mle_bootstrap"};
constexpr const char* censored_method_descriptions[] = {
    "exact, the sample having no non-detects",
    "Land's exact method on the sample completed by robust regression on order statistics (ROS)",
    "parametric bootstrap of the censored maximum likelihood fit"};
constexpr const char* limit_side_names[] = {"upper", "lower", "two_sided"};

// The method that the coverage simulation chose (doc/non-detects.md), and the bootstrap's
// default replicates.
constexpr censored_method default_censored_method = censored_method::mle_bootstrap;
constexpr int default_replicates = 5000;
// The bootstrap's replicates lie between these.
constexpr int min_replicates = 100;
constexpr int max_replicates = 10000000;

struct censored_options {
  double conf = 0.95;
  limit_side side = limit_side::upper;
  censored_method method = default_censored_method;
  int replicates = default_replicates;  // B, for mle_bootstrap
  std::uint64_t seed = 1;               // the bootstrap's stream (of MRG32k3a, see the doc)
};

// A statistic's estimate and limits from a sample, the censored maximum likelihood fit
// whatever the method, the method that gave the limits and the number of non-detects.
// Without non-detects the estimate and the limits are those of the exact functions above,
// bit for bit, at the mean and standard deviation of the logs (each an exactly rounded sum
// divided), and `warning` is ok; with them it is censored_approximate, or mostly_censored
// when more than half the values are non-detects. The bootstrap's limits carry their Monte
// Carlo standard error (0 for the other methods). A sample the method cannot take, or an
// argument outside its domain (0 < conf < 1, 0 < p < 1, 0 < limit < inf, replicates within
// their bounds), gives NaN with the cause in lower_cause and upper_cause.
struct censored_limits {
  double estimate;  // from the fit: exp(mu + sigma^2/2), exp(mu + z_p sigma), or
                    // Phi((mu - log limit)/sigma); the exact functions' without non-detects
  double lower;
  double upper;
  status lower_cause;
  status upper_cause;
  double lower_mc_error;
  double upper_mc_error;
  censored_fit fit;
  censored_method method;
  std::size_t nondetects;
  status warning;
};
// The mean exp(mu + sigma^2/2), the p-quantile exp(mu + z_p sigma), and the fraction
// Phi((mu - log limit)/sigma) of the distribution above a limit.
censored_limits censored_mean_limits(const double* x, const bool* censored, std::size_t n,
                                     const censored_options& options);
censored_limits censored_percentile_limits(const double* x, const bool* censored,
                                           std::size_t n, double p,
                                           const censored_options& options);
censored_limits censored_exceedance_limits(const double* x, const bool* censored,
                                           std::size_t n, double limit,
                                           const censored_options& options);

}  // namespace land

#endif
