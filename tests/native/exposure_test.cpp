// The tolerance factor, the percentile and the exceedance fraction against independent
// truth: the published three-decimal tables of one-sided normal tolerance factors and
// EN 689's U_T, the closed forms of the estimates, and the duality between the two families
// of limits (the exceedance fraction's limit at the percentile's limit is 1 - p exactly).
// The 40-digit comparisons are in accuracy_test.cpp.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "land.h"

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

double rel_err(double got, double want) { return std::fabs(got - want) / std::fabs(want); }

TEST(ToleranceFactor, PublishedTables) {
  // One-sided factors K(n, coverage, confidence) as the handbooks print them, and EN 689's
  // U_T = K(n, 0.95, 0.70) for n = 6 to 30, each to its three decimals.
  const struct {
    double n, coverage, conf, k;
  } table[] = {{3, 0.95, 0.95, 7.656},  {5, 0.95, 0.95, 4.203},  {10, 0.95, 0.95, 2.911},
               {20, 0.95, 0.95, 2.396}, {50, 0.95, 0.95, 2.065}, {10, 0.90, 0.95, 2.355},
               {10, 0.99, 0.95, 3.981}, {20, 0.99, 0.95, 3.295}, {20, 0.90, 0.95, 1.926},
               {10, 0.95, 0.99, 3.738}, {10, 0.90, 0.90, 2.066}, {10, 0.95, 0.90, 2.568},
               {10, 0.99, 0.99, 5.074}};
  for (const auto& c : table) {
    EXPECT_NEAR(land::tolerance_factor(c.n, c.coverage, c.conf), c.k, 5e-4)
        << c.n << " " << c.coverage << " " << c.conf;
  }
  const double en689[] = {2.187, 2.120, 2.072, 2.035, 2.005, 1.981, 1.961, 1.944, 1.929,
                          1.917, 1.905, 1.895, 1.886, 1.878, 1.870, 1.863, 1.857, 1.851,
                          1.846, 1.841, 1.836, 1.832, 1.828, 1.824, 1.820};
  for (int n = 6; n <= 30; ++n) {
    EXPECT_NEAR(land::tolerance_factor(n, 0.95, 0.70), en689[n - 6], 5e-4) << "U_T, n = " << n;
  }
}

TEST(Exposure, EstimatesInClosedForm) {
  // exp(ybar + z_p s) and Phi((ybar - log L)/s), with z_0.95 and z_0.5 known to 17 digits.
  const double z95 = 1.6448536269514722;
  EXPECT_LE(rel_err(land::percentile_estimate(1.25, 0.5, 0.95), std::exp(1.25 + z95 * 0.5)), 1e-15);
  EXPECT_LE(rel_err(land::percentile_estimate(1.25, 0.5, 0.05), std::exp(1.25 - z95 * 0.5)), 1e-15);
  EXPECT_EQ(land::percentile_estimate(1.25, 0.5, 0.5), std::exp(1.25));
  EXPECT_EQ(land::exceedance_estimate(1, 2, std::exp(1.0)), 0.5);
  // Phi(-3) and Phi(2), and a fraction of 1e-300: ybar 37 s below the limit.
  EXPECT_LE(rel_err(land::exceedance_estimate(0, 1, std::exp(3.0)), 1.3498980316300945e-3), 4e-15);
  EXPECT_LE(rel_err(land::exceedance_estimate(4, 1, std::exp(2.0)), 0.97724986805182079), 4e-16);
  EXPECT_LE(rel_err(land::exceedance_estimate(-37, 1, 1), 5.7255712225245768e-300), 2e-13);
}

TEST(Exposure, ExceedanceLimitAtThePercentileLimitIsTheLevel) {
  // The limit L = percentile_ucl(n, ybar, s, p, conf) puts sqrt(n)(ybar - log L)/s at minus
  // the conf-quantile of the noncentral t with delta = z_p sqrt(n), so the delta at which its
  // distribution function there is 1 - conf is -z_p sqrt(n): exceedance_ucl at L is 1 - p.
  // The same holds for the lower limits and for the equal-tailed pairs. Each limit is
  // right to the rounding of L's logarithm carried through (a few units of 1e-16 in t).
  for (double n : {3.0, 6.0, 40.0, 2000.0}) {
    for (double p : {0.5, 0.9, 0.95, 0.99}) {
      for (double conf : {0.7, 0.95}) {
        const double ybar = -1.5, s = 0.8;
        const double want = 1 - p;
        const double ucl = land::percentile_ucl(n, ybar, s, p, conf);
        const double lcl = land::percentile_lcl(n, ybar, s, p, conf);
        const land::interval pair = land::percentile_interval(n, ybar, s, p, conf);
        EXPECT_LE(rel_err(land::exceedance_ucl(n, ybar, s, ucl, conf), want), 1e-11)
            << n << " " << p << " " << conf;
        EXPECT_LE(rel_err(land::exceedance_lcl(n, ybar, s, lcl, conf), want), 1e-11)
            << n << " " << p << " " << conf;
        EXPECT_LE(rel_err(land::exceedance_interval(n, ybar, s, pair.upper, conf).upper, want),
                  1e-11) << n << " " << p << " " << conf;
        EXPECT_LE(rel_err(land::exceedance_interval(n, ybar, s, pair.lower, conf).lower, want),
                  1e-11) << n << " " << p << " " << conf;
        // The limits lie on either side of the estimate.
        const double estimate = land::percentile_estimate(ybar, s, p);
        EXPECT_TRUE(lcl < estimate && estimate < ucl && pair.lower < lcl && ucl < pair.upper)
            << n << " " << p << " " << conf;
      }
    }
  }
}

TEST(Exposure, MirroredSampleSwapsTheExceedanceLimits) {
  // The fraction above L of logarithms with mean ybar is the fraction below 1/L of those
  // with mean -ybar: one minus the fraction above it, and the lower limit of one is one
  // minus the upper limit of the other (the noncentral t is symmetric under t, delta -> -t,
  // -delta). The two are found from opposite tails.
  for (double n : {3.0, 25.0}) {
    for (double ybar : {-2.0, 0.3, 1.7}) {
      const double s = 1.1, limit = 2.5, conf = 0.9;
      EXPECT_NEAR(land::exceedance_lcl(n, ybar, s, limit, conf),
                  1 - land::exceedance_ucl(n, -ybar, s, 1 / limit, conf), 1e-15);
      const land::interval a = land::exceedance_interval(n, ybar, s, limit, conf);
      const land::interval b = land::exceedance_interval(n, -ybar, s, 1 / limit, conf);
      EXPECT_NEAR(a.lower, 1 - b.upper, 1e-15);
      EXPECT_NEAR(a.upper, 1 - b.lower, 1e-15);
    }
  }
}

TEST(Exposure, DomainIsNaN) {
  // n >= 3 finite, finite ybar, 0 < s < inf, levels in (0, 1), 0 < limit < inf.
  const double n_bad[] = {2.999, 2, -1, inf, nan};
  for (double n : n_bad) {
    EXPECT_TRUE(std::isnan(land::tolerance_factor(n, 0.95, 0.95))) << n;
    EXPECT_TRUE(std::isnan(land::percentile_ucl(n, 0, 1, 0.95, 0.95))) << n;
    EXPECT_TRUE(std::isnan(land::exceedance_ucl(n, 0, 1, 2, 0.95))) << n;
  }
  const double level_bad[] = {0, 1, -0.1, 1.1, nan};
  for (double p : level_bad) {
    EXPECT_TRUE(std::isnan(land::tolerance_factor(10, p, 0.95))) << p;
    EXPECT_TRUE(std::isnan(land::tolerance_factor(10, 0.95, p))) << p;
    EXPECT_TRUE(std::isnan(land::percentile_estimate(0, 1, p))) << p;
    EXPECT_TRUE(std::isnan(land::percentile_lcl(10, 0, 1, p, 0.95))) << p;
    EXPECT_TRUE(std::isnan(land::percentile_lcl(10, 0, 1, 0.95, p))) << p;
    const land::interval pair = land::percentile_interval(10, 0, 1, 0.95, p);
    EXPECT_TRUE(std::isnan(pair.lower) && std::isnan(pair.upper)) << p;
    EXPECT_TRUE(std::isnan(land::exceedance_lcl(10, 0, 1, 2, p))) << p;
  }
  for (double limit : {0.0, -1.0, inf, nan}) {
    EXPECT_TRUE(std::isnan(land::exceedance_estimate(0, 1, limit))) << limit;
    EXPECT_TRUE(std::isnan(land::exceedance_ucl(10, 0, 1, limit, 0.95))) << limit;
    const land::interval pair = land::exceedance_interval(10, 0, 1, limit, 0.95);
    EXPECT_TRUE(std::isnan(pair.lower) && std::isnan(pair.upper)) << limit;
  }
  for (double s : {0.0, -1.0, inf, nan}) {
    EXPECT_TRUE(std::isnan(land::percentile_estimate(0, s, 0.95))) << s;
    EXPECT_TRUE(std::isnan(land::percentile_ucl(10, 0, s, 0.95, 0.95))) << s;
    EXPECT_TRUE(std::isnan(land::exceedance_lcl(10, 0, s, 2, 0.95))) << s;
  }
  for (double ybar : {inf, -inf, nan}) {
    EXPECT_TRUE(std::isnan(land::percentile_lcl(10, ybar, 1, 0.95, 0.95))) << ybar;
    EXPECT_TRUE(std::isnan(land::exceedance_estimate(ybar, 1, 2))) << ybar;
  }
}

}  // namespace
