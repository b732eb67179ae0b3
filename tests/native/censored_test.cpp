// Samples with non-detects: the censored maximum likelihood fit against survival::survreg,
// robust ROS against an example worked by hand from Helsel and Cohn's formulas, the sample
// without non-detects against today's exact results bit for bit, the bootstrap's pivots
// against the exact limits they approximate, its stream against the generator's definition,
// and the checks of a sample and of the arguments.
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "censored.h"
#include "land.h"
#include "mrg32k3a.h"

namespace {

using land::censored_method;
using land::limit_side;
using land::status;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

double rel_err(double got, double want) { return std::fabs(got - want) / std::fabs(want); }

std::string name_of(status s) { return land::status_table[static_cast<int>(s)].name; }

// A sample: its values and, for the functions, a bool for each (1 in `nd` for a non-detect).
struct sample {
  sample(std::vector<double> values, std::vector<int> nd)
      : x(std::move(values)), flag(new bool[nd.size()]) {
    for (std::size_t i = 0; i < nd.size(); ++i) flag[i] = nd[i] != 0;
  }
  const bool* flags() const { return flag.get(); }
  std::size_t n() const { return x.size(); }

  std::vector<double> x;
  std::unique_ptr<bool[]> flag;
};

// The worked example of ROS: three limits (1, 3 and 10, the last above every detected value)
// and a detected value, 0.7, below the lowest.
sample worked() { return {{1, 1, 0.7, 1.5, 3, 2, 4, 5, 8, 10}, {1, 1, 0, 0, 1, 0, 0, 0, 0, 1}}; }

// ---------------------------------------------------------------------------------------
// The censored fit

// Each fit against R's survival::survreg (survival 3.5-3), made with
//   library(survival)
//   f <- survreg(Surv(log(x), !censored, type = "left") ~ 1, dist = "gaussian",
//                control = survreg.control(rel.tolerance = 1e-14, maxiter = 200))
//   sprintf("%.17g", c(coef(f), f$scale, f$loglik[2]))
// with x and censored (TRUE for a non-detect) as below: several limits with one above every
// detected value (A), one limit (B), 70% non-detects at two limits (C), none (D: the closed
// form, sigma with divisor n), values in the thousands (E).
TEST(CensoredFit, AgreesWithSurvreg) {
  struct {
    const char* name;
    sample s;
    double meanlog, sdlog, loglik;
  } cases[] = {
      {"A", worked(), 0.49886683954050526, 1.0010601977001019, -10.868588114463165},
      {"B",
       {{0.2, 0.2, 0.35, 0.2, 0.51, 0.2, 0.27, 1.9, 0.2, 0.73, 0.44, 3.1},
        {1, 1, 0, 1, 0, 1, 0, 0, 1, 0, 0, 0}},
       -1.281217530853026, 1.3756203752297953, -16.105417090083144},
      {"C", {{2, 2, 2.5, 5, 4, 2, 5, 9, 2, 5}, {1, 1, 0, 1, 0, 1, 1, 0, 1, 1}},
       0.45566249652140389, 0.96336969678977025, -7.2890498649230899},
      {"D", {{3.2, 1.1, 7.5, 2.4, 0.9, 4.4}, {0, 0, 0, 0, 0, 0}}, 0.9208461287954266,
       0.74238251881382056, -6.7262873313654676},
      {"E", {{1200, 850, 3100, 2000, 640, 5200, 500, 990}, {1, 0, 0, 1, 0, 0, 1, 0}},
       6.8830204393953442, 0.97529241355470797, -8.9480309676251526},
  };
  for (auto& c : cases) {
    const land::censored_fit f = land::censored_mle(c.s.x.data(), c.s.flags(), c.s.n());
    EXPECT_EQ(f.cause, status::ok) << c.name;
    EXPECT_NEAR(f.meanlog, c.meanlog, 1e-8 * std::fabs(c.meanlog)) << c.name;
    EXPECT_NEAR(f.sdlog, c.sdlog, 1e-8 * c.sdlog) << c.name;
    EXPECT_NEAR(f.loglik, c.loglik, 1e-8 * std::fabs(c.loglik)) << c.name;
  }
}

// The maximum is reached from far away too: from a start 100 sigma off and with sigma a
// thousandth of the fit's, or a thousand times it, the iteration ends where it ends from
// ROS's start, to its convergence.
TEST(CensoredFit, ConvergesFromPoorStarts) {
  sample s = worked();
  land::log_sample logs;
  ASSERT_EQ(land::read_sample(s.x.data(), s.flags(), s.n(), logs), status::ok);
  const land::censored_fit best = land::censored_mle(s.x.data(), s.flags(), s.n());
  for (double mu0 : {-100.0, 0.5, 100.0}) {
    for (double sigma0 : {1e-3, 1.0, 1e3}) {
      const land::censored_fit f = land::fit_logs(logs.detected, logs.limits, mu0, sigma0);
      EXPECT_EQ(f.cause, status::ok) << mu0 << " " << sigma0;
      EXPECT_NEAR(f.meanlog, best.meanlog, 1e-13) << mu0 << " " << sigma0;
      EXPECT_NEAR(f.sdlog, best.sdlog, 1e-13) << mu0 << " " << sigma0;
    }
  }
}

// ---------------------------------------------------------------------------------------
// Robust ROS, worked by hand

// The sample: non-detects <1, <1, <3 and <10; detected 0.7, 1.5, 2, 4, 5, 8.
// Limits L1 = 1, L2 = 3, L3 = 10 (L0 = 0, L4 = inf).
//   A_j, detected in [L_j, L_(j+1)): A0 = 1 (0.7), A1 = 2 (1.5, 2), A2 = 3 (4, 5, 8), A3 = 0.
//   B_j, known below L_j: B1 = 1 + 2 = 3 (0.7; <1, <1), B2 = 3 + 3 = 6 (0.7, 1.5, 2; <1, <1,
//        <3), B3 = 6 + 4 = 10.
//   C_j, non-detects at L_j: C1 = 2, C2 = 1, C3 = 1.
//   pe_4 = 0; pe_3 = 0 + 0/(0 + 10) = 0; pe_2 = 0 + 3/(3 + 6) (1 - 0) = 1/3;
//   pe_1 = 1/3 + 2/(2 + 3) (1 - 1/3) = 3/5; pe_0 = 1.
// Positions of the detected, (1 - pe_j) + (pe_j - pe_(j+1)) r/(A_j + 1):
//   0.7: 0 + (1 - 3/5) 1/2 = 1/5;
//   1.5, 2: 2/5 + (3/5 - 1/3) r/3 = 22/45, 26/45;
//   4, 5, 8: 2/3 + (1/3 - 0) r/4 = 3/4, 5/6, 11/12.
// Positions of the non-detects, (1 - pe_j) r/(C_j + 1):
//   <1, <1: (2/5) r/3 = 2/15, 4/15;  <3: (2/3)/2 = 1/3;  <10: (1 - 0)/2 = 1/2.
TEST(Ros, WorkedExample) {
  sample s = worked();
  const land::ros_fit r = land::censored_ros(s.x.data(), s.flags(), s.n());
  ASSERT_EQ(r.cause, status::ok);
  const double position[] = {2.0 / 15, 4.0 / 15, 1.0 / 5,  22.0 / 45, 1.0 / 3,
                             26.0 / 45, 3.0 / 4,  5.0 / 6,  11.0 / 12, 1.0 / 2};
  for (std::size_t i = 0; i < s.n(); ++i) {
    EXPECT_NEAR(r.position[i], position[i], 4e-16) << "position of x[" << i << "]";
  }
  // The regression of log(0.7, 1.5, 2, 4, 5, 8) on z = qnorm of their positions, the
  // quantiles and the line computed with mpmath at 40 digits:
  //   z = -0.84162123357291420518, -0.027855026985458720171, 0.19621173364518354057,
  //       0.6744897501960817432, 0.96742156610170103955, 1.3829941271006383628;
  //   slope = sum (z - zbar)(y - ybar) / sum (z - zbar)^2, intercept = ybar - slope zbar.
  EXPECT_NEAR(r.slope, 1.1225228245625575631, 1e-14);
  EXPECT_NEAR(r.intercept, 0.52955675933888671282, 1e-14);
  // The non-detects imputed as exp(intercept + slope z) at z = qnorm(2/15) =
  // -1.1107716166367856074, qnorm(4/15) = -0.62292572321008771932, qnorm(1/3) =
  // -0.43072729929545749021 and qnorm(1/2) = 0; the detected values kept.
  const double completed[] = {0.48806351241207519544, 0.84392505732137784032, 0.7, 1.5,
                              1.0471325615532745868,  2, 4, 5, 8, 1.6981794396022979564};
  for (std::size_t i = 0; i < s.n(); ++i) {
    EXPECT_LE(rel_err(r.completed[i], completed[i]), 1e-14) << "completed x[" << i << "]";
  }
  EXPECT_LE(rel_err(r.meanlog, 0.55057221378359074449), 1e-14);
  EXPECT_LE(rel_err(r.sdlog, 0.90693831058054238189), 1e-14);
}

// Without non-detects the positions are Weibull's, r/(n + 1) for the r-th smallest value,
// and the completed sample is the sample.
TEST(Ros, WithoutNonDetectsPositionsAreWeibulls) {
  sample s{{2, 0.5, 1.2, 3, 0.9, 0.7}, {0, 0, 0, 0, 0, 0}};
  const land::ros_fit r = land::censored_ros(s.x.data(), s.flags(), s.n());
  const double position[] = {5.0 / 7, 1.0 / 7, 4.0 / 7, 6.0 / 7, 3.0 / 7, 2.0 / 7};
  for (std::size_t i = 0; i < s.n(); ++i) {
    EXPECT_NEAR(r.position[i], position[i], 2e-16) << i;
    EXPECT_EQ(r.completed[i], s.x[i]) << i;
  }
}

// ---------------------------------------------------------------------------------------
// Limits

land::censored_options options(limit_side side, censored_method method, double conf = 0.95) {
  land::censored_options o;
  o.conf = conf;
  o.side = side;
  o.method = method;
  return o;
}

// The 15 concentrations of the bundled data set without non-detects give what the
// interfaces give today, bit for bit, whatever method is asked: the exact functions at
// Python's summaries, math.fsum of the logs over 15 and the root of math.fsum of the
// squares about it over 14 (0x1.09c37f99c8ea9p+1 and 0x1.b4741326cd3bbp-2). The exact
// functions are called in this build, not copied as hex, since the WebAssembly build's libm
// may round their last bit otherwise. The fit is the closed form.
TEST(CensoredLimits, WithoutNonDetectsAreTodaysExactResults) {
  const std::vector<double> x = {8.12, 7.32,  4.82, 6.52,  7.80, 11.89, 12.94, 7.51,
                                 18.14, 4.09, 5.70, 15.57, 6.68, 8.15,  5.56};
  const bool none[15] = {};
  const double n = 15, ybar = 0x1.09c37f99c8ea9p+1, s = 0x1.b4741326cd3bbp-2;
  for (censored_method method : {censored_method::ros_land, censored_method::mle_bootstrap}) {
    const auto mean = [&](limit_side side) {
      return land::censored_mean_limits(x.data(), none, 15, options(side, method));
    };
    const land::censored_limits upper = mean(limit_side::upper),
                                lower = mean(limit_side::lower),
                                both = mean(limit_side::two_sided);
    const land::interval mean95 = land::lognormal_interval_equal_tailed(n, ybar, s, 0.95);
    EXPECT_EQ(upper.estimate, land::lognormal_estimate(n, ybar, s).value);
    EXPECT_EQ(upper.upper, land::lognormal_ucl(n, ybar, s, 0.95));
    EXPECT_EQ(upper.lower, 0);
    EXPECT_EQ(lower.lower, land::lognormal_lcl(n, ybar, s, 0.95));
    EXPECT_EQ(lower.upper, inf);
    EXPECT_EQ(both.lower, mean95.lower);
    EXPECT_EQ(both.upper, mean95.upper);
    for (const land::censored_limits* r : {&upper, &lower, &both}) {
      EXPECT_EQ(r->method, censored_method::exact);
      EXPECT_EQ(r->warning, status::ok);
      EXPECT_EQ(r->nondetects, 0u);
      EXPECT_EQ(r->lower_cause, status::ok);
      EXPECT_EQ(r->upper_cause, status::ok);
      EXPECT_EQ(r->upper_mc_error, 0);
      EXPECT_EQ(r->fit.meanlog, ybar);
      EXPECT_NEAR(r->fit.sdlog, s * std::sqrt(14.0 / 15), 1e-16);
    }

    const land::interval p95 = land::percentile_interval(n, ybar, s, 0.95, 0.95);
    const auto pct = [&](limit_side side) {
      return land::censored_percentile_limits(x.data(), none, 15, 0.95, options(side, method));
    };
    EXPECT_EQ(pct(limit_side::upper).estimate, land::percentile_estimate(ybar, s, 0.95));
    EXPECT_EQ(pct(limit_side::upper).upper, land::percentile_ucl(n, ybar, s, 0.95, 0.95));
    EXPECT_EQ(pct(limit_side::lower).lower, land::percentile_lcl(n, ybar, s, 0.95, 0.95));
    EXPECT_EQ(pct(limit_side::two_sided).lower, p95.lower);
    EXPECT_EQ(pct(limit_side::two_sided).upper, p95.upper);

    const land::interval e20 = land::exceedance_interval(n, ybar, s, 20, 0.95);
    const auto exc = [&](limit_side side) {
      return land::censored_exceedance_limits(x.data(), none, 15, 20, options(side, method));
    };
    EXPECT_EQ(exc(limit_side::upper).estimate, land::exceedance_estimate(ybar, s, 20));
    EXPECT_EQ(exc(limit_side::upper).upper, land::exceedance_ucl(n, ybar, s, 20, 0.95));
    EXPECT_EQ(exc(limit_side::lower).lower, land::exceedance_lcl(n, ybar, s, 20, 0.95));
    EXPECT_EQ(exc(limit_side::lower).upper, 1);
    EXPECT_EQ(exc(limit_side::two_sided).lower, e20.lower);
    EXPECT_EQ(exc(limit_side::two_sided).upper, e20.upper);
    // Every end is ok, the open end of a one-sided limit included.
    for (limit_side side : {limit_side::upper, limit_side::lower, limit_side::two_sided}) {
      for (const land::censored_limits& r : {pct(side), exc(side)}) {
        EXPECT_EQ(r.lower_cause, status::ok);
        EXPECT_EQ(r.upper_cause, status::ok);
      }
    }
  }
}

// ROS-Land is Land's method on the completed sample of the worked example, whose logs have
// the mean and standard deviation found by hand above; the estimate is the fit's.
TEST(CensoredLimits, RosLandIsLandsMethodOnTheCompletedSample) {
  sample s = worked();
  const double n = 10, ybar = 0.55057221378359074449, sd = 0.90693831058054238189;
  const land::censored_limits r = land::censored_mean_limits(
      s.x.data(), s.flags(), s.n(), options(limit_side::two_sided, censored_method::ros_land));
  const land::interval exact = land::lognormal_interval_equal_tailed(n, ybar, sd, 0.95);
  EXPECT_LE(rel_err(r.lower, exact.lower), 1e-13);
  EXPECT_LE(rel_err(r.upper, exact.upper), 1e-13);
  EXPECT_EQ(r.method, censored_method::ros_land);
  EXPECT_EQ(r.nondetects, 4u);
  EXPECT_EQ(r.warning, status::censored_approximate);
  EXPECT_LE(rel_err(r.estimate, std::exp(0.49886683954050526 + 0.5 * 1.0010601977001019 *
                                                                    1.0010601977001019)),
            1e-13);
  const land::censored_limits p = land::censored_percentile_limits(
      s.x.data(), s.flags(), s.n(), 0.9, options(limit_side::upper, censored_method::ros_land));
  EXPECT_LE(rel_err(p.upper, land::percentile_ucl(n, ybar, sd, 0.9, 0.95)), 1e-13);
  EXPECT_EQ(p.lower, 0);
}

// Without non-detects the pivots are those of Krishnamoorthy and Mathew, whose limits of a
// percentile and of the exceedance fraction are the exact noncentral t limits: from 20,000
// replicates each lies within four of its stated Monte Carlo standard errors of the exact
// limit. Their limits of the mean are not Land's, only near them (a little wider): within
// 5%. A slip in a pivot's sign or scale moves them far off.
TEST(Bootstrap, PivotsWithoutNonDetectsReproduceTheExactLimits) {
  sample s{{3.2, 1.1, 7.5, 2.4, 0.9, 4.4, 2.2, 5.1, 1.7, 3.9}, std::vector<int>(10, 0)};
  land::log_sample logs;
  ASSERT_EQ(land::read_sample(s.x.data(), s.flags(), s.n(), logs), status::ok);
  const land::log_summary g = land::summary_of(logs.y);
  const land::censored_fit fit = land::fit_logs(logs.detected, logs.limits, 0, 1);
  const land::pivot_draws draws = land::bootstrap_pivots(logs, fit, 20000, 7);
  ASSERT_EQ(draws.cause, status::ok);
  const struct {
    land::statistic stat;
    double q, exact;
  } cases[] = {
      {{land::statistic_kind::percentile, 0.95}, 0.95,
       land::percentile_ucl(g.n, g.ybar, g.s, 0.95, 0.95)},
      {{land::statistic_kind::percentile, 0.95}, 0.05,
       land::percentile_lcl(g.n, g.ybar, g.s, 0.95, 0.95)},
      {{land::statistic_kind::percentile, 0.5}, 0.9, land::percentile_ucl(g.n, g.ybar, g.s, 0.5, 0.9)},
      {{land::statistic_kind::exceedance, 8}, 0.95, land::exceedance_ucl(g.n, g.ybar, g.s, 8, 0.95)},
      {{land::statistic_kind::exceedance, 8}, 0.05, land::exceedance_lcl(g.n, g.ybar, g.s, 8, 0.95)},
      {{land::statistic_kind::mean, 0}, 0.95, land::lognormal_ucl(g.n, g.ybar, g.s, 0.95)},
      {{land::statistic_kind::mean, 0}, 0.05, land::lognormal_lcl(g.n, g.ybar, g.s, 0.95)},
  };
  for (const auto& c : cases) {
    std::vector<double> values(draws.mu.size());
    for (std::size_t b = 0; b < values.size(); ++b) {
      values[b] = land::statistic_at(c.stat, draws.mu[b], draws.sigma[b]);
    }
    const land::draw_quantile q = land::quantile_of(values, c.q);
    EXPECT_GT(q.mc_error, 0);
    if (c.stat.kind == land::statistic_kind::mean) {
      EXPECT_LE(rel_err(q.value, c.exact), 0.05) << c.q << ": " << q.value << " vs " << c.exact;
    } else {
      EXPECT_LE(std::fabs(q.value - c.exact), 4 * q.mc_error)
          << static_cast<int>(c.stat.kind) << " " << c.q << ": " << q.value << " vs " << c.exact;
    }
  }
}

// Non-detects whose limit lies far above every detected value tell nothing (log Phi of
// 16 sigma is 0 in doubles): the fit is the closed form of the detected values alone, and
// the bootstrap, whose draws at those positions always fall below the limit while the
// detected positions have no limit below them, is the complete-sample bootstrap of the 10
// detected values: its percentile limits are the exact ones of n = 10, within four stated
// Monte Carlo errors.
TEST(Bootstrap, UninformativeNonDetectsLeaveTheDetectedSample) {
  sample s{{3.2, 1.1, 1e6, 7.5, 2.4, 0.9, 4.4, 1e6, 2.2, 5.1, 1.7, 1e6, 3.9},
           {0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0}};
  const std::vector<double> detected = {3.2, 1.1, 7.5, 2.4, 0.9, 4.4, 2.2, 5.1, 1.7, 3.9};
  std::vector<double> logs;
  for (double v : detected) logs.push_back(std::log(v));
  const land::log_summary g = land::summary_of(logs);
  land::censored_options o = options(limit_side::two_sided, censored_method::mle_bootstrap);
  o.replicates = 20000;
  const land::censored_limits r =
      land::censored_percentile_limits(s.x.data(), s.flags(), s.n(), 0.95, o);
  EXPECT_NEAR(r.fit.meanlog, g.ybar, 1e-14);
  EXPECT_NEAR(r.fit.sdlog, g.s * std::sqrt(0.9), 1e-14);
  EXPECT_EQ(r.nondetects, 3u);
  const land::interval exact = land::percentile_interval(10, g.ybar, g.s, 0.95, 0.95);
  EXPECT_LE(std::fabs(r.lower - exact.lower), 4 * r.lower_mc_error) << r.lower;
  EXPECT_LE(std::fabs(r.upper - exact.upper), 4 * r.upper_mc_error) << r.upper;
}

// The stated Monte Carlo error is the spread of the limit over seeds: over 40 seeds the
// standard deviation of the upper limit lies within a factor 1.5 of the mean stated error.
TEST(Bootstrap, StatedMonteCarloErrorIsTheSpreadOverSeeds) {
  sample s = worked();
  double sum = 0, squares = 0, stated = 0;
  const int seeds = 40;
  for (int seed = 1; seed <= seeds; ++seed) {
    land::censored_options o = options(limit_side::upper, censored_method::mle_bootstrap);
    o.replicates = 1000;
    o.seed = static_cast<std::uint64_t>(seed);
    const land::censored_limits r =
        land::censored_percentile_limits(s.x.data(), s.flags(), s.n(), 0.95, o);
    ASSERT_EQ(r.upper_cause, status::ok);
    sum += r.upper;
    squares += r.upper * r.upper;
    stated += r.upper_mc_error;
  }
  const double mean = sum / seeds, sd = std::sqrt((squares - seeds * mean * mean) / (seeds - 1));
  stated /= seeds;
  EXPECT_GT(sd, stated / 1.5);
  EXPECT_LT(sd, stated * 1.5);
}

// The same seed gives the same limits, bit for bit; another seed other limits; the fit, the
// estimate and the count of non-detects are the bootstrap's whatever the seed.
TEST(Bootstrap, RepeatsForTheSameSeedAndChangesWithIt) {
  sample s = worked();
  land::censored_options o = options(limit_side::two_sided, censored_method::mle_bootstrap);
  o.replicates = 500;
  o.seed = 2024;
  const land::censored_limits a = land::censored_mean_limits(s.x.data(), s.flags(), s.n(), o);
  const land::censored_limits b = land::censored_mean_limits(s.x.data(), s.flags(), s.n(), o);
  o.seed = 2025;
  const land::censored_limits c = land::censored_mean_limits(s.x.data(), s.flags(), s.n(), o);
  ASSERT_EQ(a.upper_cause, status::ok);
  EXPECT_EQ(a.lower, b.lower);
  EXPECT_EQ(a.upper, b.upper);
  EXPECT_EQ(a.upper_mc_error, b.upper_mc_error);
  EXPECT_NE(a.upper, c.upper);
  EXPECT_NE(a.lower, c.lower);
  EXPECT_EQ(a.estimate, c.estimate);
  EXPECT_EQ(a.fit.meanlog, c.fit.meanlog);
  EXPECT_EQ(a.method, censored_method::mle_bootstrap);
  EXPECT_EQ(a.nondetects, 4u);
  EXPECT_TRUE(a.lower < a.estimate && a.estimate < a.upper);
}

// A bootstrap limit says what it is, as the exact ones do: a level with fewer than one
// replicate expected beyond it (min(q, 1 - q) B < 1) is NaN, its error too, rather than the
// extreme draw with an error of 0; at one replicate beyond it (0.99 of 100, one-sided) it
// is resolved. A mean beyond the double range is +inf with status overflow, on both sides
// of a two-sided interval of a sample spread over 400 decades.
TEST(Bootstrap, LimitsBeyondItsReachSayWhy) {
  sample s = worked();
  land::censored_options o = options(limit_side::two_sided, censored_method::mle_bootstrap);
  o.replicates = land::min_replicates;
  struct level_case {
    limit_side side;
    double conf;
    status lower, upper;
  };
  const level_case levels[] = {
      {limit_side::upper, 0.99, status::ok, status::ok},
      {limit_side::lower, 0.99, status::ok, status::ok},
      {limit_side::two_sided, 0.98, status::ok, status::ok},
      {limit_side::two_sided, 0.99, status::level_beyond_replicates,
       status::level_beyond_replicates},
      {limit_side::upper, 0.999999, status::ok, status::level_beyond_replicates},
      {limit_side::lower, 0.999999, status::level_beyond_replicates, status::ok},
  };
  for (const level_case& c : levels) {
    o.side = c.side;
    o.conf = c.conf;
    const land::censored_limits r = land::censored_mean_limits(s.x.data(), s.flags(), s.n(), o);
    EXPECT_EQ(r.lower_cause, c.lower) << c.conf;
    EXPECT_EQ(r.upper_cause, c.upper) << c.conf;
    for (auto [value, error, cause] : {std::tuple{r.lower, r.lower_mc_error, r.lower_cause},
                                       std::tuple{r.upper, r.upper_mc_error, r.upper_cause}}) {
      if (cause == status::level_beyond_replicates) {
        EXPECT_TRUE(std::isnan(value) && std::isnan(error)) << c.conf;
      } else {
        EXPECT_FALSE(std::isnan(value)) << c.conf;
      }
    }
  }

  sample wide({1e-200, 1, 1e200, 1e-100}, {0, 0, 0, 1});
  o.side = limit_side::two_sided;
  o.conf = 0.95;
  o.replicates = land::default_replicates;
  const land::censored_limits r =
      land::censored_mean_limits(wide.x.data(), wide.flags(), wide.n(), o);
  EXPECT_EQ(r.upper, inf);
  EXPECT_EQ(r.upper_cause, status::overflow);
  EXPECT_EQ(r.lower_cause, r.lower == inf ? status::overflow : status::ok);
}

// MRG32k3a against its definition, the two recurrences with the six words of stream 0 all
// 12345 and stream k advanced by k 2^127 steps, run in Python's integers (the output is
// (x1 - x2) mod m1, m1 for 0, times the double 1/(m1 + 1)). The state of stream 1 is that of
// the second stream of L'Ecuyer's RngStreams package.
TEST(Generator, StreamsFollowTheDefinition) {
  const struct {
    std::uint64_t stream;
    double u[3];
  } cases[] = {
      {0, {0x1.041e683b58b4bp-3, 0x1.462c171103d2cp-2, 0x1.3c9b42453e25ep-2}},
      {1, {0x1.84e7e9f1fc6e2p-1, 0x1.f4e51f9afa29cp-1, 0x1.5eca1ee304392p-1}},
      {1000003, {0x1.d24a6f7edc7aap-1, 0x1.1db5f28823d51p-1, 0x1.dacad0d9c4c9cp-2}},
      {std::uint64_t{1} << 53, {0x1.0706a585b5668p-3, 0x1.6c0882b7c6ea4p-4, 0x1.835be312baa89p-1}},
  };
  for (const auto& c : cases) {
    land::mrg32k3a g(c.stream);
    for (double u : c.u) EXPECT_EQ(g.uniform(), u) << "stream " << c.stream;
  }
}

// ---------------------------------------------------------------------------------------
// The checks

TEST(CensoredSample, UnusableSamplesNameTheirFault) {
  const struct {
    const char* what;
    sample s;
    status want;
  } cases[] = {
      {"two detected", {{1, 2, 3, 3, 3}, {0, 0, 1, 1, 1}}, status::too_few_detected},
      {"none detected", {{1, 2, 3}, {1, 1, 1}}, status::too_few_detected},
      {"empty", {{}, {}}, status::too_few_detected},
      {"detected all equal", {{2, 2, 2, 1, 5}, {0, 0, 0, 1, 1}}, status::too_few_distinct},
      {"a zero", {{1, 2, 0, 4}, {0, 0, 0, 0}}, status::value_not_positive},
      {"a negative limit", {{1, 2, 3, -1}, {0, 0, 0, 1}}, status::value_not_positive},
      {"NaN", {{1, 2, nan, 4}, {0, 0, 0, 0}}, status::value_not_positive},
      {"infinite", {{1, 2, 3, inf}, {0, 0, 0, 1}}, status::value_not_positive},
      {"three distinct of five", {{2, 2, 3, 1, 5}, {0, 0, 0, 1, 1}}, status::ok},
  };
  for (auto& c : cases) {
    const bool* flags = c.s.flags();
    const std::size_t n = c.s.n();
    EXPECT_EQ(name_of(land::censored_sample_status(c.s.x.data(), flags, n)), name_of(c.want))
        << c.what;
    if (c.want == status::ok) continue;
    const land::censored_fit f = land::censored_mle(c.s.x.data(), flags, n);
    EXPECT_EQ(f.cause, c.want) << c.what;
    EXPECT_TRUE(std::isnan(f.meanlog) && std::isnan(f.sdlog)) << c.what;
    EXPECT_EQ(land::censored_ros(c.s.x.data(), flags, n).cause, c.want) << c.what;
    for (censored_method m : {censored_method::ros_land, censored_method::mle_bootstrap}) {
      const land::censored_limits r =
          land::censored_mean_limits(c.s.x.data(), flags, n, options(limit_side::upper, m));
      EXPECT_EQ(r.upper_cause, c.want) << c.what;
      EXPECT_TRUE(std::isnan(r.upper) && std::isnan(r.estimate)) << c.what;
    }
  }
}

TEST(CensoredLimits, ArgumentsOutsideTheirDomainAreNaN) {
  sample s = worked();
  const bool* flags = s.flags();
  const auto cause = [&](const land::censored_limits& r) {
    EXPECT_TRUE(std::isnan(r.upper) && std::isnan(r.lower));
    return r.upper_cause;
  };
  for (double conf : {0.0, 1.0, nan, -0.5}) {
    EXPECT_EQ(cause(land::censored_mean_limits(
                  s.x.data(), flags, s.n(), options(limit_side::upper, censored_method::ros_land, conf))),
              status::outside_domain) << conf;
  }
  const land::censored_options ros = options(limit_side::upper, censored_method::ros_land);
  for (double p : {0.0, 1.0, nan}) {
    EXPECT_EQ(cause(land::censored_percentile_limits(s.x.data(), flags, s.n(), p, ros)),
              status::outside_domain) << p;
  }
  for (double limit : {0.0, -1.0, inf, nan}) {
    EXPECT_EQ(cause(land::censored_exceedance_limits(s.x.data(), flags, s.n(), limit, ros)),
              status::outside_domain) << limit;
  }
  land::censored_options o = options(limit_side::upper, censored_method::mle_bootstrap);
  for (int b : {land::min_replicates - 1, land::max_replicates + 1, 0}) {
    o.replicates = b;
    EXPECT_EQ(cause(land::censored_mean_limits(s.x.data(), flags, s.n(), o)),
              status::outside_domain) << b;
  }
  // Land's exact method asked of a sample with non-detects.
  EXPECT_EQ(cause(land::censored_mean_limits(s.x.data(), flags, s.n(),
                                             options(limit_side::upper, censored_method::exact))),
            status::outside_domain);
}

// The warning: none without non-detects, approximate with up to half non-detects, the
// stronger one beyond half.
TEST(CensoredLimits, WarningGrowsPastHalfNonDetects) {
  const struct {
    sample s;
    status want;
  } cases[] = {
      {{{1, 2, 3, 4}, {0, 0, 0, 0}}, status::ok},
      {{{1, 2, 3, 4, 1, 1}, {0, 0, 0, 0, 1, 1}}, status::censored_approximate},
      {{{1, 2, 3, 1, 1, 1}, {0, 0, 0, 1, 1, 1}}, status::censored_approximate},
      {{{1, 2, 3, 1, 1, 1, 1}, {0, 0, 0, 1, 1, 1, 1}}, status::mostly_censored},
  };
  for (auto& c : cases) {
    const land::censored_limits r = land::censored_mean_limits(
        c.s.x.data(), c.s.flags(), c.s.n(), options(limit_side::upper, censored_method::ros_land));
    EXPECT_EQ(name_of(r.warning), name_of(c.want)) << c.s.n();
  }
}

}  // namespace
