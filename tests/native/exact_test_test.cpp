// The tilted t distribution function and the p-values of Land's exact test, checked against
// independent truth: R's pt() for no tilt, the truncated exponential of two degrees of
// freedom, high-precision integrals of the density, and a root search over the confidence
// level of the limits themselves.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "land.h"

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Relative accuracy of a probability: the quadrature's relative tolerance is 1e-13.
constexpr double prob_rel_tol = 2e-12;

// Near the ends of the angular range the angle itself carries the error: theta = atan(t/sqrt(nu))
// is held to about 2.2e-16 absolute, and a tail beyond theta, which behaves like
// delta^nu with delta = pi/2 - |theta|, then moves by about nu 2.2e-16/delta relative.
double probability_budget(double want, double nu, double t) {
  const double delta = 1.5707963267948966 - std::fabs(std::atan(t / std::sqrt(nu)));
  return (prob_rel_tol + nu * 2.2e-16 / delta) * want;
}

void expect_probability(double got, double want, const char* what, double nu, double b,
                        double t) {
  EXPECT_NEAR(got, want, probability_budget(want, nu, t))
      << what << " nu=" << nu << " b=" << b << " t=" << t;
}

struct cdf_row {
  double nu, b, t, lower, upper;
};

// sprintf('%.17g', pt(t, nu)) and pt(t, nu, lower.tail = FALSE) in R 4.2.
const cdf_row student_rows[] = {
    {2, 0, -30, 0.00055463134097982942, 0.99944536865902012},
    {2, 0, -0.6, 0.30471663352876421, 0.69528336647123579},
    {2, 0, 0, 0.5, 0.5},
    {2, 0, 11, 0.99591829906708773, 0.0040817009329122411},
    {2.5, 0, -2.5, 0.052284981539077686, 0.94771501846092232},
    {2.5, 0, 0.3, 0.60632881425240137, 0.39367118574759863},
    {2.5, 0, 11, 0.99824283957674964, 0.0017571604232503729},
    {7, 0, -30, 5.8942344403665628e-09, 0.99999999410576557},
    {7, 0, 1.7, 0.93353555160872248, 0.066464448391277506},
    {7, 0, 11, 0.99999431192440269, 5.6880755972962939e-06},
    {40, 0, -30, 2.4254538302950909e-29, 1},
    {40, 0, -2.5, 0.008310176415489607, 0.99168982358451041},
    {40, 0, 0.3, 0.6171346416144905, 0.38286535838550956},
    {40, 0, 11, 0.99999999999994238, 5.7611839144034121e-14},
};

// Tilted: the integrals of cos^(nu-1)(theta) exp((nu+1) b sin theta) below and above
// atan(t/sqrt(nu)), divided by their sum, by tanh-sinh quadrature in 40-digit arithmetic
// (mpmath), split at the mode and at multiples of the density's width around it.
const cdf_row tilted_rows[] = {
    {2, -1.5, -0.8, 8.9827094074593677e-1, 1.0172905925406323e-1},
    {2, -1.5, 3.0, 9.9993376544786287e-1, 6.6234552137130058e-5},
    {2, 0.7, 25.0, 9.9660270976709283e-1, 3.3972902329071744e-3},
    {4.5, -0.25, -2.0, 1.3550766614360119e-1, 8.6449233385639881e-1},
    {4.5, -0.25, 1.1, 9.4173804530507447e-1, 5.8261954694925527e-2},
    {14, -1.2, -3.5, 5.2848703876256457e-1, 4.7151296123743543e-1},
    {14, -1.2, 0.5, 9.999972876413037e-1, 2.7123586962998493e-6},
    {14, 0.6, 9.0, 9.9993026548357178e-1, 6.973451642822111e-5},
    {99, -0.4, -1.0, 9.9771461286818039e-1, 2.285387131819614e-3},
    {99, -0.4, 2.5, 9.9999999989908465e-1, 1.009153532236304e-10},
    {99, -3.0, -6.5, 1.0, 8.8199022352638505e-22},
    {30, -0.9, 8.0, 1.0, 1.1918257298730512e-23},
    {30, -0.9, -9.0, 3.862587413749257e-4, 9.9961374125862507e-1},
};

TEST(TiltedTDistributionFunction, AgainstIndependentValues) {
  for (const cdf_row& r : student_rows) {
    expect_probability(land::t_land_cdf(r.nu, r.b, r.t), r.lower, "cdf", r.nu, r.b, r.t);
    expect_probability(land::t_land_ccdf(r.nu, r.b, r.t), r.upper, "ccdf", r.nu, r.b, r.t);
    // Student's t is symmetric: the upper tail at t is the lower tail at -t, also for -0 tilt.
    expect_probability(land::t_land_ccdf(r.nu, -0.0, -r.t), r.lower, "mirror", r.nu, r.b, r.t);
  }
  for (const cdf_row& r : tilted_rows) {
    expect_probability(land::t_land_cdf(r.nu, r.b, r.t), r.lower, "cdf", r.nu, r.b, r.t);
    expect_probability(land::t_land_ccdf(r.nu, r.b, r.t), r.upper, "ccdf", r.nu, r.b, r.t);
    // Negating the tilt mirrors the distribution.
    expect_probability(land::t_land_cdf(r.nu, -r.b, -r.t), r.upper, "mirror", r.nu, r.b, r.t);
  }
}

// With nu = 2, u = t/sqrt(t^2 + 2) has density proportional to exp(q u) on (-1, 1), q = 3b:
//   P(U <= u) = expm1(q (1 + u)) / expm1(2 q),  P(U > u) = expm1(q (u - 1)) / expm1(-2 q).
// Far in either tail both keep their relative accuracy, the upper one included.
TEST(TiltedTDistributionFunction, TwoDegreesOfFreedomTails) {
  for (double b : {-6.0, -1.0, -0.05, 0.4, 3.0}) {
    for (double u : {-0.999999, -0.99, -0.6, 0.0, 0.35, 0.9, 0.9999, 0.999999999}) {
      const long double q = 3.0L * b, lu = u;
      const double lower = static_cast<double>(std::expm1(q * (1 + lu)) / std::expm1(2 * q));
      const double upper = static_cast<double>(std::expm1(q * (lu - 1)) / std::expm1(-2 * q));
      const double t = std::sqrt(2.0) * u / std::sqrt((1 - u) * (1 + u));
      expect_probability(land::t_land_cdf(2, b, t), lower, "cdf", 2, b, t);
      expect_probability(land::t_land_ccdf(2, b, t), upper, "ccdf", 2, b, t);
    }
  }
}

TEST(TiltedTDistributionFunction, Domain) {
  struct row {
    double nu, b, t;
  };
  const row outside[] = {{std::nextafter(2.0, 0.0), 0.5, 1}, {inf, 0.5, 1}, {nan, 0.5, 1},
                         {5, inf, 1},  {5, -inf, 1}, {5, nan, 1},  {5, 0.5, nan}};
  for (const row& r : outside) {
    EXPECT_TRUE(std::isnan(land::t_land_cdf(r.nu, r.b, r.t))) << r.nu << " " << r.b << " " << r.t;
    EXPECT_TRUE(std::isnan(land::t_land_ccdf(r.nu, r.b, r.t))) << r.nu << " " << r.b << " " << r.t;
  }
  // A mass ratio that the quadrature's rounding would lift above 1 is held at 1.
  EXPECT_LE(land::t_land_ccdf(4.2616971504417789, 36.77735728260631, 0.091544131964555908), 1);
  EXPECT_LE(land::lognormal_pvalue_less(15, 1, 1e-12, 1), 1);
  EXPECT_LE(land::lognormal_pvalue_less(15, 0.5, 1e-12, 1), 1);
  for (double nu : {2.0, 9.5}) {
    EXPECT_EQ(land::t_land_cdf(nu, -0.7, -inf), 0);
    EXPECT_EQ(land::t_land_cdf(nu, -0.7, inf), 1);
    EXPECT_EQ(land::t_land_ccdf(nu, -0.7, -inf), 1);
    EXPECT_EQ(land::t_land_ccdf(nu, -0.7, inf), 0);
  }
}

// ---------------------------------------------------------------------------------------
// p-values of the exact test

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
TEST(ExactTestPValue, TheLimitAtThePValueIsMu) {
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
TEST(ExactTestPValue, SamplesOfThreeInClosedForm) {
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
TEST(ExactTestPValue, UmpuIntervalEndsAtMu) {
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
TEST(ExactTestPValue, UmpuSamplesOfThreeInClosedForm) {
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

TEST(ExactTestPValue, Domain) {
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
}

}  // namespace
