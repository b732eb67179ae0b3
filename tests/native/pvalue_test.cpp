// The p-values of Land's exact test, checked against independent truth: a root search over
// the confidence level of the limits themselves, the ends of the UMPU interval and of the
// unbiased region, and the closed forms for samples of three. The 40-digit references over
// a grid are in accuracy_test.cpp.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "land.h"
#include "probability_budget.h"

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

struct sample {
  double n, ybar, s;
};

const sample samples[] = {{3, 0.2, 0.3}, {5, -1.0, 1.4}, {15, 2.0767, 0.4272}, {120, 4.0, 2.0}};

// The mean's hypothesised values, as multiples of the plug-in estimate exp(ybar + s^2/2):
// both sides of it, and on it.
const double mu_factors[] = {0.6, 0.92, 1.0, 1.15, 1.8};

// The level q in (0, 1) at which limit(q) = target, for a limit that decreases in q, by
// bisection on the logit of q: independent of how the p-value functions work.
template <class Limit>
double level_where(Limit limit, double target) {
  double lo = -14, hi = 14;  // logits: q from 8e-7 to 1 - 8e-7
  const auto level = [](double z) { return 1 / (1 + std::exp(-z)); };
  for (int i = 0; i < 60 && hi - lo > 1e-13; ++i) {
    const double mid = 0.5 * (lo + hi);
    (limit(level(mid)) > target ? lo : hi) = mid;
  }
  return level(0.5 * (lo + hi));
}

// At the p-value, the limit at confidence 1 - p passes through mu; a root search over the
// limit's own level finds the same p.
TEST(LandTestPValue, TheLimitAtThePValueIsMu) {
  for (const sample& x : samples) {
    for (double factor : mu_factors) {
      const double mu = factor * std::exp(x.ybar + 0.5 * x.s * x.s);
      const double log_mu = std::log(mu);
      const double less = land::lognormal_pvalue_less(x.n, x.ybar, x.s, mu);
      const double greater = land::lognormal_pvalue_greater(x.n, x.ybar, x.s, mu);
      const double two = land::lognormal_pvalue_two_sided(x.n, x.ybar, x.s, mu);
      ASSERT_GT(less, 0);
      ASSERT_GT(greater, 0);
      // The limit at level p is the upper limit at confidence 1 - p; the lower limit at
      // confidence 1 - p is the limit at level 1 - p.
      EXPECT_NEAR(land::land_limit(x.n, x.ybar, x.s, less), log_mu, 1e-12)
          << x.n << " " << x.s << " " << factor;
      EXPECT_NEAR(land::land_limit(x.n, x.ybar, x.s, 1 - greater), log_mu, 1e-12)
          << x.n << " " << x.s << " " << factor;
      EXPECT_NEAR(less + greater, 1, 1e-13);
      EXPECT_EQ(two, std::fmin(1.0, 2 * std::fmin(less, greater)));

      // Independent: the confidence c at which lognormal_ucl(c) = mu, through the limit at
      // level q = 1 - c (land_limit), so that small p keep their relative accuracy.
      const auto limit = [&x](double q) { return land::land_limit(x.n, x.ybar, x.s, q); };
      if (less > 1e-6 && less < 1 - 1e-6) {
        EXPECT_NEAR(level_where(limit, log_mu), less, 1e-12 * less)
            << "less: n=" << x.n << " s=" << x.s << " factor=" << factor;
        EXPECT_NEAR(1 - level_where(limit, log_mu), greater, 1e-12 * greater + 1e-15)
            << "greater: n=" << x.n << " s=" << x.s << " factor=" << factor;
      }
    }
  }
}

// For n = 3 the whole test has a closed form (nu = 2): with q = -1.5 r0 and u0 = x0/r0,
// p_less = expm1(q (1 + u0)) / expm1(2 q) and p_greater = expm1(q (u0 - 1)) / expm1(-2 q).
// Far from the estimate both stay relatively accurate, down to p-values of 1e-30 and below.
TEST(LandTestPValue, SamplesOfThreeInClosedForm) {
  const double ybar = 0.5, s = 0.8;
  for (double log_mu : {-25.0, -6.0, -1.0, 0.5, 0.82, 2.0, 7.0, 40.0}) {
    const long double x0 = ybar - log_mu;
    const long double r0 = std::sqrt(x0 * x0 + 2.0L * s * s / 3);
    const long double q = -1.5L * r0, u0 = x0 / r0;
    const double less = static_cast<double>(std::expm1(q * (1 + u0)) / std::expm1(2 * q));
    const double greater = static_cast<double>(std::expm1(q * (u0 - 1)) / std::expm1(-2 * q));
    const double mu = std::exp(log_mu);
    const double t0 = std::sqrt(3.0) * static_cast<double>(x0) / s;
    expect_probability(land::lognormal_pvalue_less(3, ybar, s, mu), less, "less", 2, q, t0);
    expect_probability(land::lognormal_pvalue_greater(3, ybar, s, mu), greater, "greater", 2, q,
                       t0);
  }
}

// The UMPU p-value: mu is an end of the UMPU interval at confidence 1 - p, and t0 is an end
// of the unbiased acceptance region at level p for the tilt that mu gives.
TEST(LandTestPValue, UmpuIntervalEndsAtMu) {
  for (const sample& x : samples) {
    for (double factor : mu_factors) {
      const double mu = factor * std::exp(x.ybar + 0.5 * x.s * x.s);
      const double p = land::lognormal_pvalue_umpu(x.n, x.ybar, x.s, mu);
      ASSERT_GT(p, 1e-9);
      ASSERT_LE(p, 1);
      const land::interval ci = land::lognormal_interval_umpu(x.n, x.ybar, x.s, 1 - p);
      const double gap = std::fmin(std::fabs(std::log(ci.lower / mu)),
                                   std::fabs(std::log(ci.upper / mu)));
      EXPECT_LT(gap, 1e-12) << "n=" << x.n << " s=" << x.s << " factor=" << factor;

      const double x0 = x.ybar - std::log(mu);
      const double r0 = std::sqrt(x0 * x0 + x.s * x.s * (x.n - 1) / x.n);
      const double t0 = std::sqrt(x.n) * x0 / x.s;
      const land::interval region = land::t_land_two_sided(x.n - 1, -0.5 * r0, p);
      const double end = std::fabs(region.lower - t0) < std::fabs(region.upper - t0)
                             ? region.lower : region.upper;
      EXPECT_NEAR(end, t0, 1e-10 * std::fmax(1.0, std::fabs(t0)))
          << "n=" << x.n << " s=" << x.s << " factor=" << factor;
    }
  }
}

// For n = 3, u = sin(theta) has density proportional to e^(q u) on (-1, 1), q = -1.5 r0, whose
// integrals are E(u) = e^(qu)/q and G(u) = e^(qu)(u/q - 1/q^2) for u e^(qu). The unbiased
// region with one end at u0 has its other end u1 where the two tails' integrals of (u - m)
// e^(qu) balance, m = S/M the mean of u; the p-value is the two tails' mass. The tails
// cancel badly in doubles (and in a long double no wider than one), so the p-values are
// fixed here: u1 found by bisection and the mass summed in 50-digit mpmath.
TEST(LandTestPValue, UmpuSamplesOfThreeInClosedForm) {
  const double ybar = 0.5, s = 0.8;
  const struct {
    double log_mu, p;
  } table[] = {
      {-4.0, 1.1869377544167084e-06}, {-0.5, 0.037404784853266752}, {0.6, 0.82457191732847956},
      {0.9, 0.78069811841667103},     {2.5, 0.18944205602590775},   {6.0, 0.068810945329792594},
  };
  for (const auto& row : table) {
    EXPECT_NEAR(land::lognormal_pvalue_umpu(3, ybar, s, std::exp(row.log_mu)), row.p,
                1e-11 * row.p)
        << row.log_mu;
  }
}

// The same closed form where the test point lies within 1e-14 of the end of the angular
// range or the tilt presses the distribution against it: with v0 = 1 + u0 = A/(r0 (r0 - x0))
// for x0 < 0, free of cancellation, p_less = expm1(q v0)/expm1(2 q). The plain record, which
// stops 1e-14 short of the end, gave 0 for the second row (truth 5.0e-15) and 0.9999999612
// for "greater" in the first (truth 0.99999999995).
TEST(LandTestPValue, SamplesOfThreeAgainstTheEnd) {
  const double cases[][2] = {{-1e10, 1}, {-1e14, 1}, {-1e6, 0.5}, {-40, 1e-9}};
  for (const auto& c : cases) {
    const long double x0 = c[0], s = c[1];
    const long double a = 2 * s * s / 3, r0 = std::sqrt(x0 * x0 + a);
    const long double q = -1.5L * r0, v0 = a / (r0 * (r0 - x0));
    const double less = static_cast<double>(std::expm1(q * v0) / std::expm1(2 * q));
    const double greater = static_cast<double>(std::exp(q * v0) * std::expm1(q * (2 - v0)) /
                                               std::expm1(2 * q));
    EXPECT_NEAR(land::lognormal_pvalue_less(3, c[0], c[1], 1), less, 1e-12 * less) << c[0];
    EXPECT_NEAR(land::lognormal_pvalue_greater(3, c[0], c[1], 1), greater, 1e-12 * greater) << c[0];
  }
}

// Points whose u0 lies within 1e-11 to 1e-9 of an end of the range, for three
// observations: around 8e-10 (an angle of 2e-5 nu from the end) the plain record hands such
// points to the centred one anchored at that end. Below, both one-sided p-values are held
// to the rounding of their arguments against the closed form (as SamplesOfThreeAgainstTheEnd,
// for x0 of either sign), to 1.3e-14, the bound of accuracy_test.cpp's AtTheEdges (measured
// 5.7e-16; angles of the plain record would leave up to 7e-11); at 1e-9 the plain record's
// angle leaves nu 2^-53 (pi/2)/delta (probability_budget). The UMPU p-value against the same
// closed form, solved in mpmath (50 digits, the far end u1 by bisection on the balance of
// the two tails' integrals of (u - m) e^(qu), the p-value their mass), is held to the floor
// of its far end's search, nu 5e-16/delta1 with delta1 the far end's angle from the end of
// the range (gap = 1 - |u1| = delta1^2/2), beside the point's own; where that far end lies
// within 2e-13 of the end of the range the record anchored at the test point's end cannot
// hold its tail to 1e-9 of the p-value, and the answer is NaN. Rows: x0 (= ybar, mu = 1),
// s, the UMPU p-value and the gap.
TEST(LandTestPValue, SamplesOfThreeNearTheEndOfTheRange) {
  const struct {
    double x0, s;
    long double umpu;
    double gap;
  } cases[] = {
      {-0.18257418583368606, 1e-06, 1.1905911365382732442e-11L, 1.44e-11},
      {0.18257418583368606, 1e-06, 8.2604773983374598135e-12L, 6.94e-12},
      {-0.10540925533657428, 1e-06, 3.3243811349380162713e-11L, 3.7e-11},
      {0.10540925533657428, 1e-06, 2.6922762710256360659e-11L, 2.43e-11},
      {-0.057735026914632455, 1e-06, 1.0585586045758256869e-10L, 1.12e-10},
      {0.057735026914632455, 1e-06, 9.4310778429974041543e-11L, 8.91e-11},
      {-0.03333333332583334, 1e-06, 3.1008277325751193478e-10L, 3.21e-10},
      {0.03333333332583334, 1e-06, 2.9008388414969853652e-10L, 2.81e-10},
      {-0.018257418569812476, 1e-06, 1.0183404462510974808e-9L, 1.04e-9},
      {0.018257418569812476, 1e-06, 9.8182621763761077169e-10L, 9.64e-10},
      {-1.8257418583368612, 1e-05, 3.347163449546458494e-11L, 5.19e-10},
      {1.8257418583368612, 1e-05, 6.4459302997452931182e-13L, 1.93e-13},
      {-1.054092553365743, 1e-05, 6.8039341333232898567e-11L, 2.65e-10},
      {1.054092553365743, 1e-05, 7.7073012541441751294e-12L, 3.4e-12},
      {-0.5773502691463245, 1e-05, 1.6502158230025273661e-10L, 3.21e-10},
      {0.5773502691463245, 1e-05, 5.1366646152376502986e-11L, 3.11e-11},
      {-0.33333333325833336, 1e-05, 4.077422742591981275e-10L, 5.86e-10},
      {0.33333333325833336, 1e-05, 2.0883167868162489953e-10L, 1.54e-10},
      {-0.18257418569812475, 1e-05, 1.1905911364852595194e-9L, 1.44e-9},
      {0.18257418569812475, 1e-05, 8.2604773987061878585e-10L, 6.94e-10},
      {-18.257418583368608, 0.0001, 2.8470851097719938984e-10L, 0.922},
      {18.257418583368608, 0.0001, 2.4479515907916602766e-32L, 8.78e-34},
      {-10.540925533657429, 0.0001, 4.9357151592966283514e-10L, 0.44},
      {10.540925533657429, 0.0001, 2.7700899936369672789e-22L, 1.7e-23},
      {-5.7735026914632455, 0.0001, 9.1909190141209175308e-10L, 0.000204},
      {5.7735026914632455, 0.0001, 4.5070296704084171648e-16L, 4.9e-17},
      {-3.3333333325833334, 0.0001, 1.6666582920077769334e-9L, 7.34e-7},
      {3.3333333325833334, 0.0001, 6.8133920676174911621e-13L, 1.23e-13},
      {-1.8257418569812476, 0.0001, 3.347163454168266656e-9L, 5.19e-8},
      {1.8257418569812476, 0.0001, 6.4459303012765100911e-11L, 1.93e-11},
  };
  for (const auto& c : cases) {
    const long double x0 = c.x0, s = c.s;
    const long double a = 2 * s * s / 3, r0 = std::sqrt(x0 * x0 + a), q = -1.5L * r0;
    // The distance of u0 from its end, and the tails below and above u0.
    const long double v0 = a / (r0 * (r0 + std::fabs(x0)));
    const long double near = x0 < 0 ? std::expm1(q * v0) / std::expm1(2 * q)
                                    : std::expm1(-q * v0) / std::expm1(-2 * q);
    const long double far = x0 < 0 ? std::exp(q * v0) * std::expm1(q * (2 - v0)) / std::expm1(2 * q)
                                   : std::exp(-q * v0) * std::expm1(-q * (2 - v0)) / std::expm1(-2 * q);
    const double less = static_cast<double>(x0 < 0 ? near : far);
    const double greater = static_cast<double>(x0 < 0 ? far : near);
    const double t0 = std::sqrt(3.0) * c.x0 / c.s;
    const double point_floor = probability_budget(1, 2, t0);
    const double tol = v0 < 8e-10L ? 1.3e-14 : point_floor;
    EXPECT_NEAR(land::lognormal_pvalue_less(3, c.x0, c.s, 1), less, tol * less) << c.x0 << " " << c.s;
    EXPECT_NEAR(land::lognormal_pvalue_greater(3, c.x0, c.s, 1), greater, tol * greater)
        << c.x0 << " " << c.s;
    const double umpu = land::lognormal_pvalue_umpu(3, c.x0, c.s, 1);
    if (c.gap < 2e-13) {
      EXPECT_TRUE(std::isnan(umpu)) << c.x0 << " " << c.s << ": " << umpu;
    } else if (c.gap > 5e-12) {
      const double want = static_cast<double>(c.umpu);
      const double far_floor = 2 * 5e-16 / std::sqrt(2 * c.gap);
      EXPECT_NEAR(umpu, want, (far_floor + point_floor) * want) << c.x0 << " " << c.s;
    }
  }
}

// Where the angle of the test point is beyond the plain record's range for four
// observations: x0 = -100 with s = 1e-12 puts it 8.7e-15 from the end. With v = 1 + u,
// u = sin(theta) has density sqrt(v (2 - v)) e^(-|c| v) (times a constant), |c| = 2 r0 = 200.
// The mass below v0 (= 3.75e-29) is sqrt(2) (2/3) v0^(3/2) to within v0 |c| relative
// (7.5e-27); the whole mass, expanding sqrt(1 - v/2) = sum of binom(1/2, j) (-v/2)^j, is
// sqrt(2) sum of binom(1/2, j) (-1/2)^j Gamma(j + 3/2) |c|^-(j + 3/2), an asymptotic series
// whose terms here fall a hundredfold each. The ratio is 4.9e-40; the plain record gave 0.
TEST(LandTestPValue, FourObservationsBeyondTheEndOfTheRange) {
  const long double x0 = -100, s = 1e-12L, a = 0.75L * s * s, r0 = std::sqrt(x0 * x0 + a);
  const long double v0 = a / (r0 * (r0 - x0)), c = 2 * r0;
  long double whole = 0, binom = 1;  // binom(1/2, j) (-1/2)^j
  for (int j = 0; j < 12; ++j) {
    whole += binom * std::tgamma(j + 1.5L) / std::pow(c, j + 1.5L);
    binom *= (0.5L - j) / (j + 1) * -0.5L;
  }
  const double want = static_cast<double>(2.0L / 3 * std::pow(v0, 1.5L) / whole);
  EXPECT_NEAR(land::lognormal_pvalue_less(4, 0, 1e-12, std::exp(100.0)), want, 1e-12 * want);
}

// Absurd sample sizes: where the tilt's term n r0/2 in the exponent overflows (here
// 1.5e309), every p-value is NaN, the UMPU one included (it was 0).
TEST(LandTestPValue, AbsurdSampleSizesAreNaNInEveryForm) {
  EXPECT_TRUE(std::isnan(land::lognormal_pvalue_less(1e300, 1e9, 3, 3)));
  EXPECT_TRUE(std::isnan(land::lognormal_pvalue_greater(1e300, 1e9, 3, 3)));
  EXPECT_TRUE(std::isnan(land::lognormal_pvalue_two_sided(1e300, 1e9, 3, 3)));
  EXPECT_TRUE(std::isnan(land::lognormal_pvalue_umpu(1e300, 1e9, 3, 3)));
}

// The UMPU interval at confidence levels near 1 ends where the UMPU p-value is the level,
// 1 - conf: its region, solved from the tails, keeps their relative accuracy. Solved over
// the region itself, it missed by 0.72% at n = 1e5, s = 10, conf = 1 - 1e-9.
TEST(LandTestPValue, UmpuIntervalAtLevelsNearOne) {
  const double cases[][2] = {{1e5, 10}, {1e5, 1}, {30, 10}, {30, 1}, {1000, 10}};
  for (const auto& c : cases) {
    for (double conf : {1 - 1e-6, 1 - 1e-9}) {
      const double alpha = 1 - conf;
      const land::interval ci = land::lognormal_interval_umpu(c[0], 0, c[1], conf);
      EXPECT_NEAR(land::lognormal_pvalue_umpu(c[0], 0, c[1], ci.lower), alpha, 5e-11 * alpha)
          << c[0] << " " << c[1] << " " << conf;
      EXPECT_NEAR(land::lognormal_pvalue_umpu(c[0], 0, c[1], ci.upper), alpha, 5e-11 * alpha)
          << c[0] << " " << c[1] << " " << conf;
    }
  }
}

TEST(LandTestPValue, Domain) {
  struct row {
    double n, ybar, s, mu;
  };
  const row outside[] = {
      {std::nextafter(3.0, 0.0), 1, 1, 2}, {inf, 1, 1, 2}, {nan, 1, 1, 2},
      {10, inf, 1, 2}, {10, nan, 1, 2},   {10, 1, 0, 2},  {10, 1, -1, 2}, {10, 1, nan, 2},
      {10, 1, 1, 0},   {10, 1, 1, -2},    {10, 1, 1, inf}, {10, 1, 1, nan},
      {10, 1e200, 1, 2},  // r0 overflows
  };
  for (const row& r : outside) {
    EXPECT_TRUE(std::isnan(land::lognormal_pvalue_less(r.n, r.ybar, r.s, r.mu)))
        << r.n << " " << r.ybar << " " << r.s << " " << r.mu;
    EXPECT_TRUE(std::isnan(land::lognormal_pvalue_greater(r.n, r.ybar, r.s, r.mu)));
    EXPECT_TRUE(std::isnan(land::lognormal_pvalue_two_sided(r.n, r.ybar, r.s, r.mu)));
    EXPECT_TRUE(std::isnan(land::lognormal_pvalue_umpu(r.n, r.ybar, r.s, r.mu)));
  }
  EXPECT_FALSE(std::isnan(land::lognormal_pvalue_less(3, 1, 1, 2)));  // n = 3 is accepted
  // A mass ratio that the quadrature's rounding would lift above 1 is held at 1.
  EXPECT_LE(land::lognormal_pvalue_less(15, 1, 1e-12, 1), 1);
  EXPECT_LE(land::lognormal_pvalue_less(15, 0.5, 1e-12, 1), 1);
}

}  // namespace
