// Confidence limits for the lognormal mean: the one-sided limits are exp of the log-scale
// limit, ybar is a pure shift, the log-scale limit is Land's formula with H, and the
// equal-tailed interval is made of one-sided limits at the halved tail probability.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "land.h"

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double eps = std::numeric_limits<double>::epsilon();

// Equal as doubles, or both NaN.
bool same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

struct sample {
  double n, ybar, s;
};
// Samples small and large, with spreads from nearly normal to very skewed and a
// non-integer n.
const sample samples[] = {
    {3, 0, 1}, {3.5, -2, 0.3}, {15, 1.2, 0.4272}, {8, 5, 2}, {40, -0.7, 0.05}, {6, 10, 3},
};
const double levels[] = {0.01, 0.1, 0.5, 0.8, 0.9, 0.95, 0.975, 0.99};

TEST(LognormalLimits, OneSidedAreExpOfTheLogLimitExactly) {
  for (const sample& c : samples) {
    for (double conf : levels) {
      EXPECT_TRUE(same(land::lognormal_lcl(c.n, c.ybar, c.s, conf),
                       std::exp(land::land_limit(c.n, c.ybar, c.s, conf))))
          << "n=" << c.n << " s=" << c.s << " conf=" << conf;
      EXPECT_TRUE(same(land::lognormal_ucl(c.n, c.ybar, c.s, conf),
                       std::exp(land::land_limit(c.n, c.ybar, c.s, 1 - conf))))
          << "n=" << c.n << " s=" << c.s << " conf=" << conf;
    }
  }
}

TEST(LognormalLimits, PublishedExampleOfFifteenObservations) {
  // n = 15, s = 0.4272, Land's tabled H = 1.9939 for the 95% upper limit:
  // exp(ybar + s^2/2 + s H / sqrt(14)). The table's 5e-4 in H is about 6e-5 relative here.
  const double s = 0.4272, ybar = 1.2;
  const double tabled = std::exp(ybar + s * s / 2 + s * 1.9939 / std::sqrt(14.0));
  EXPECT_NEAR(land::lognormal_ucl(15, ybar, s, 0.95) / tabled, 1, 6e-5);
}

TEST(LognormalLimits, YbarOnlyShifts) {
  for (const sample& c : samples) {
    for (double p : {0.05, 0.5, 0.95}) {
      const double base = land::land_limit(c.n, c.ybar, c.s, p);
      const double lcl = land::lognormal_lcl(c.n, c.ybar, c.s, p);
      const double ucl = land::lognormal_ucl(c.n, c.ybar, c.s, p);
      ASSERT_TRUE(std::isfinite(base)) << "n=" << c.n << " s=" << c.s << " p=" << p;
      for (double d : {-7.5, -1.0, 0.25, 3.0, 20.0}) {
        // Rounding of ybar + d and of the subtraction of the root: a few units in the
        // last place of the largest term.
        const double scale = std::fabs(c.ybar) + std::fabs(d) + std::fabs(base) + 1;
        EXPECT_NEAR(land::land_limit(c.n, c.ybar + d, c.s, p) - base, d, 4 * eps * scale)
            << "n=" << c.n << " s=" << c.s << " p=" << p << " d=" << d;
        // exp turns an absolute error e of its argument into a relative error e.
        EXPECT_NEAR(land::lognormal_lcl(c.n, c.ybar + d, c.s, p) / (lcl * std::exp(d)), 1,
                    8 * eps * scale)
            << "n=" << c.n << " s=" << c.s << " p=" << p << " d=" << d;
        EXPECT_NEAR(land::lognormal_ucl(c.n, c.ybar + d, c.s, p) / (ucl * std::exp(d)), 1,
                    8 * eps * scale)
            << "n=" << c.n << " s=" << c.s << " p=" << p << " d=" << d;
      }
    }
  }
}

TEST(LognormalLimits, LogLimitIsLandsFormulaWithH) {
  for (const sample& c : samples) {
    for (double p : levels) {
      const double h = land::H(c.n, c.s, p);
      const double formula = c.ybar + c.s * c.s / 2 + c.s * h / std::sqrt(c.n - 1);
      const double limit = land::land_limit(c.n, c.ybar, c.s, p);
      ASSERT_TRUE(std::isfinite(limit)) << "n=" << c.n << " s=" << c.s << " p=" << p;
      // H is the root rescaled by sqrt(nu)/s and back: rounding of the terms only.
      const double scale = std::fabs(c.ybar) + std::fabs(limit - c.ybar) + c.s * c.s + 1;
      EXPECT_NEAR(limit, formula, 4 * eps * scale) << "n=" << c.n << " s=" << c.s << " p=" << p;
    }
  }
}

TEST(LognormalLimits, EqualTailedMembersAreOneSidedLimitsAtHalfTheTail) {
  for (const sample& c : samples) {
    for (double conf : {0.5, 0.8, 0.9, 0.95, 0.99}) {
      const land::interval pair = land::lognormal_interval_equal_tailed(c.n, c.ybar, c.s, conf);
      const double tail = (1 - conf) * 0.5;
      const double level = 1 - tail;
      const double lcl = land::lognormal_lcl(c.n, c.ybar, c.s, level);
      const double ucl = land::lognormal_ucl(c.n, c.ybar, c.s, level);
      const double root = std::log(ucl) - c.ybar;
      // Log-scale rounding differences become relative differences on the data scale.
      const double rounding = 8 * eps * (std::fabs(c.ybar) + std::fabs(root) + 1);
      EXPECT_NEAR(pair.lower / lcl, 1, rounding) << "n=" << c.n << " s=" << c.s << " conf=" << conf;
      // The upper member solves at probability tail; the upper limit at level solves at
      // 1 - level, which can differ from tail in its last bit, so the two root searches
      // stop at different points within their tolerance 4.44e-16 |x| + 5e-15 of the root.
      EXPECT_NEAR(pair.upper / std::exp(land::land_limit(c.n, c.ybar, c.s, tail)), 1, rounding)
          << "n=" << c.n << " s=" << c.s << " conf=" << conf;
      const double search = 4 * (4.44e-16 * std::fabs(root) + 5e-15);
      EXPECT_NEAR(pair.upper / ucl, 1, rounding + search)
          << "n=" << c.n << " s=" << c.s << " conf=" << conf;
      EXPECT_LT(pair.lower, pair.upper);
    }
  }
}

TEST(LognormalLimits, LowerBelowUpperAboveHalfConfidence) {
  for (const sample& c : samples) {
    for (double conf : {0.5000001, 0.6, 0.9, 0.95, 0.99, 0.999}) {
      EXPECT_LT(land::lognormal_lcl(c.n, c.ybar, c.s, conf),
                land::lognormal_ucl(c.n, c.ybar, c.s, conf))
          << "n=" << c.n << " s=" << c.s << " conf=" << conf;
    }
  }
}

TEST(LognormalLimits, DomainBoundaries) {
  EXPECT_TRUE(std::isfinite(land::land_limit(3, 0, 1, 0.5)));
  EXPECT_TRUE(std::isfinite(land::lognormal_lcl(3.5, 0, 1, 0.9)));

  struct row {
    double n, ybar, s, prob;
  };
  const row outside[] = {
      {std::nextafter(3.0, 0.0), 0, 1, 0.9}, {2, 0, 1, 0.9},
      {3, 0, 0, 0.9},   {3, 0, -0.5, 0.9},   {3, 0, 1, 0},    {3, 0, 1, 1},
      {3, 0, 1, -0.1},  {3, 0, 1, 1.1},      {nan, 0, 1, 0.9}, {3, 0, nan, 0.9},
      {3, 0, 1, nan},   {INFINITY, 0, 1, 0.9}, {3, 0, INFINITY, 0.9}, {3, 0, 1.4e154, 0.9},
  };
  for (const row& r : outside) {
    land::reset_eval_count();
    EXPECT_TRUE(std::isnan(land::land_limit(r.n, r.ybar, r.s, r.prob)))
        << r.n << " " << r.s << " " << r.prob;
    EXPECT_TRUE(std::isnan(land::lognormal_lcl(r.n, r.ybar, r.s, r.prob)))
        << r.n << " " << r.s << " " << r.prob;
    EXPECT_TRUE(std::isnan(land::lognormal_ucl(r.n, r.ybar, r.s, r.prob)))
        << r.n << " " << r.s << " " << r.prob;
    const land::interval pair = land::lognormal_interval_equal_tailed(r.n, r.ybar, r.s, r.prob);
    EXPECT_TRUE(std::isnan(pair.lower) && std::isnan(pair.upper))
        << r.n << " " << r.s << " " << r.prob;
    EXPECT_EQ(land::eval_count(), 0) << "nothing is integrated outside the domain";
  }

  // A confidence level so small that 1 - conf rounds to 1 leaves no upper tail.
  ASSERT_EQ(1 - 1e-17, 1.0);
  EXPECT_TRUE(std::isnan(land::lognormal_ucl(15, 0, 0.5, 1e-17)));
  // ybar is not tested: it only shifts, so a NaN ybar gives NaN and an infinite one its sign.
  EXPECT_TRUE(std::isnan(land::land_limit(15, nan, 0.5, 0.9)));
  EXPECT_EQ(land::lognormal_lcl(15, INFINITY, 0.5, 0.9), INFINITY);
  EXPECT_EQ(land::lognormal_ucl(15, -INFINITY, 0.5, 0.9), 0);
}

TEST(LognormalLimits, EqualTailedMembersFailIndependently) {
  // n = 3, s = 1 and a tail of about 1e-6 on each side: the upper member's root lies
  // beyond the bracket walk, the lower member's does not.
  const land::interval pair = land::lognormal_interval_equal_tailed(3, 0.4, 1, 1 - 2e-6);
  EXPECT_TRUE(std::isfinite(pair.lower));
  EXPECT_GT(pair.lower, 0);
  EXPECT_TRUE(std::isnan(pair.upper));
}

}  // namespace
