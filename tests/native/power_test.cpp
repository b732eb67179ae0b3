// The power of Land's one-sided test and the smallest sample size that reaches a target,
// checked against what holds exactly: the test's size at ratio = 1, sample sizes solved
// by R's independent implementation, the minimality of each solved n on the power itself,
// and NaN wherever there is no answer or it cannot be vouched for. (The agreement with a
// high-precision integral is in accuracy_test.cpp; the agreement with R's power, to 1e-8,
// in tests/testthat/test-power-native.R.)
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "land.h"

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// The power's own error budget: 1e-10 absolute, or NaN.
constexpr double power_tol = 1e-10;

enum class side { less, greater };

double power(side a, double n, double sigma, double ratio, double conf) {
  return a == side::less ? land::lognormal_power_less(n, sigma, ratio, conf)
                         : land::lognormal_power_greater(n, sigma, ratio, conf);
}

land::sample_size sample_size(side a, double sigma, double ratio, double conf, double target) {
  return a == side::less ? land::lognormal_sample_size_less(sigma, ratio, conf, target)
                         : land::lognormal_sample_size_greater(sigma, ratio, conf, target);
}

const char* name(side a) { return a == side::less ? "less" : "greater"; }

TEST(LognormalPower, SizeAtRatioOneIsOneMinusConf) {
  // Land's limits are exact: whatever mu and sigma are, the upper limit at confidence conf
  // lies below the true mean with probability exactly 1 - conf, and the lower limit above
  // it. At ratio = 1 the action level is the true mean, so both powers are 1 - conf for
  // every n and sigma. The integral reproduces that only if each node's H is taken at the
  // right level, the density of s and its tails are right and the quadrature meets its
  // tolerance; measured error 6.1e-15 or less. The table takes n = 3 and a fractional n,
  // sigma from 0.05 to 3 and levels above 0.99, where the nodes are screened with H at
  // 0.99 first (and at 0.999 with n = 3 some H are beyond the method's reach).
  struct row {
    double n, sigma, conf;
  };
  const row rows[] = {{3, 0.5, 0.95},  {3, 0.7, 0.999}, {3.5, 1, 0.9},      {4, 2.5, 0.95},
                      {6, 3, 0.995},   {10, 0.05, 0.99}, {10, 1, 0.975},    {15, 0.4272, 0.5},
                      {30, 1.5, 0.8},  {200, 0.8, 0.95}};
  for (const row& r : rows) {
    for (side a : {side::less, side::greater}) {
      EXPECT_NEAR(power(a, r.n, r.sigma, 1, r.conf), 1 - r.conf, power_tol)
          << name(a) << " n=" << r.n << " sigma=" << r.sigma << " conf=" << r.conf;
    }
  }
}

// A solved plan: the arguments, and the n that R's power_land_test() solves for them.
struct plan {
  side a;
  double sigma, ratio, conf, target, n;
};

// The answer is minimal on the library's own power: it reaches the target and n - 1 does
// not (unless n = 3), and the power returned is the power at n.
void expect_minimal(const plan& p, const land::sample_size& got) {
  const double at_n = power(p.a, got.n, p.sigma, p.ratio, p.conf);
  EXPECT_EQ(got.power, at_n);
  EXPECT_GE(at_n, p.target);
  if (got.n > 3) {
    EXPECT_LT(power(p.a, got.n - 1, p.sigma, p.ratio, p.conf), p.target);
  }
}

TEST(LognormalSampleSize, SolvedPlansAreMinimalAndAgreeWithR) {
  // Answers of 3 (at the first step), a few, tens and over a hundred; the searches start
  // where the bound of the power first reaches the target, then double and interpolate.
  const plan plans[] = {
      {side::less, 0.1, 0.5, 0.95, 0.9, 3},     {side::greater, 0.3, 3, 0.95, 0.99, 3},
      {side::less, 0.2, 0.5, 0.95, 0.95, 4},    {side::greater, 0.5, 2, 0.95, 0.9, 5},
      {side::less, 0.3, 0.8, 0.95, 0.9, 21},    {side::less, 1, 0.5, 0.95, 0.8, 30},
      {side::greater, 0.8, 1.5, 0.9, 0.95, 39}, {side::less, 2, 0.3, 0.99, 0.9, 156},
  };
  for (const plan& p : plans) {
    const land::sample_size got = sample_size(p.a, p.sigma, p.ratio, p.conf, p.target);
    SCOPED_TRACE(testing::Message() << name(p.a) << " sigma=" << p.sigma << " ratio=" << p.ratio
                                    << " conf=" << p.conf << " target=" << p.target);
    EXPECT_EQ(got.n, p.n);
    expect_minimal(p, got);
  }
}

// Minimality over plans that take every path of the search, with the targets set at the
// edges that an answer must respect: the power at n* itself, the smallest target that n*
// reaches (so that n* and nothing smaller is the answer), and the smallest target above
// the power at n* - 1 (n* - 1 falls short of it, by one unit in the last place). The plans
// give answers at the first step (3) and just after it; answers equal to the first n that
// the bound of the power leaves (sigma = 0.1, where that bound is within one step of the
// power: the start of the search, and the bisection on the bound that finds it); answers
// that the doubling from that start reaches exactly (sigma = 2, ratio = 5: there the bound
// is loose by a factor of two); answers found by the interpolating bisection, at small
// and large sigma; and a target within 1e-9 of 1 (power 1 - 1.7e-10), where the bound,
// nearly 1 as well, must rule out nothing that reaches it.
TEST(LognormalSampleSize, MinimalAtTheEdgesOfTheTarget) {
  const struct {
    side a;
    double sigma, ratio, conf, n;
  } plans[] = {
      {side::less, 0.3, 0.5, 0.95, 3},       {side::less, 0.3, 0.5, 0.95, 4},
      {side::greater, 0.5, 2.5, 0.95, 5},    {side::greater, 0.1, 1.1, 0.9, 4},
      {side::greater, 0.1, 1.1, 0.9, 6},     {side::greater, 0.1, 1.1, 0.9, 11},
      {side::greater, 0.1, 1.1, 0.9, 17},    {side::less, 0.02, 0.99, 0.95, 40},
      {side::greater, 0.03, 1.02, 0.95, 60}, {side::less, 1, 0.5, 0.95, 6},
      {side::less, 1, 0.5, 0.95, 12},        {side::greater, 1.5, 3, 0.9, 24},
      {side::greater, 2, 5, 0.9, 28},        {side::less, 0.7, 0.7, 0.95, 33},
      {side::greater, 2.5, 2, 0.95, 100},    {side::less, 0.3, 0.5, 0.95, 18},
  };
  for (const auto& p : plans) {
    SCOPED_TRACE(testing::Message() << name(p.a) << " sigma=" << p.sigma << " ratio=" << p.ratio
                                    << " conf=" << p.conf << " n*=" << p.n);
    const double at_n = power(p.a, p.n, p.sigma, p.ratio, p.conf);
    std::vector<double> targets = {at_n};
    if (p.n > 3) {
      const double before = power(p.a, p.n - 1, p.sigma, p.ratio, p.conf);
      ASSERT_LT(before, at_n);
      targets.push_back(std::nextafter(before, 1.0));
    }
    for (double target : targets) {
      const land::sample_size got = sample_size(p.a, p.sigma, p.ratio, p.conf, target);
      EXPECT_EQ(got.n, p.n) << "target " << target;
      EXPECT_EQ(got.power, at_n) << "target " << target;
    }
  }
}

TEST(LognormalSampleSize, TheLargestNSearchedAndBeyond) {
  // sigma = 0.1 and a ratio that puts the power near 0.498 at n = 10,000: the bounds of
  // the power (0.5002 there) rule nothing out, so the search itself must reach the end of
  // its range. The power is 0.4980056 at 10,000 and 0.4979729 at 9,999: a target between
  // them is reached at exactly n = 10,000, one above them at no n searched.
  const double ratio = 0.99835594;
  const plan at_end{side::less, 0.1, ratio, 0.95, 0.498, 10000};
  const land::sample_size got = sample_size(at_end.a, at_end.sigma, ratio, 0.95, 0.498);
  EXPECT_EQ(got.n, 10000);
  expect_minimal(at_end, got);
  const land::sample_size none = sample_size(side::less, 0.1, ratio, 0.95, 0.4981);
  EXPECT_TRUE(std::isnan(none.n) && std::isnan(none.power));
}

TEST(LognormalSampleSize, OutOfReachIsNaN) {
  // Decided by a bound of the power without computing it: sigma = 50 (power 0.0541 at
  // n = 10,000, its bound with mu known 0.0541419), sigma = 5 with a ratio near 1, and
  // ratios on the wrong side of 1, where the power is at most 1 - conf = 0.05. And a target
  // of 1 - 1e-12, closer to 1 than the power's own error of 1e-10 (the computed power
  // passes it at n = 57 here), which no computed power can be told to reach.
  const plan plans[] = {
      {side::less, 50, 0.5, 0.95, 0.8, nan},   {side::less, 50, 0.5, 0.95, 0.06, nan},
      {side::less, 5, 0.95, 0.95, 0.9, nan},   {side::greater, 5, 1.05, 0.95, 0.9, nan},
      {side::less, 1, 1, 0.95, 0.06, nan},     {side::less, 1, 1.2, 0.95, 0.5, nan},
      {side::greater, 1, 0.8, 0.95, 0.5, nan}, {side::less, 0.5, 0.5, 0.95, 1 - 1e-12, nan},
  };
  for (const plan& p : plans) {
    const land::sample_size got = sample_size(p.a, p.sigma, p.ratio, p.conf, p.target);
    EXPECT_TRUE(std::isnan(got.n) && std::isnan(got.power))
        << name(p.a) << " sigma=" << p.sigma << " ratio=" << p.ratio << " target=" << p.target
        << ": n=" << got.n;
  }
}

TEST(LognormalPower, NaNOutsideTheDomain) {
  struct row {
    double n, sigma, ratio, conf;
  };
  const double below_3 = std::nextafter(3.0, 0.0);
  // n below 3 or not finite; sigma not positive, not finite or with an infinite square;
  // ratio not positive or not finite; conf outside (0, 1).
  const row rows[] = {{below_3, 1, 0.5, 0.95}, {nan, 1, 0.5, 0.95},  {inf, 1, 0.5, 0.95},
                      {-3, 1, 0.5, 0.95},      {10, 0, 0.5, 0.95},   {10, -1, 0.5, 0.95},
                      {10, nan, 0.5, 0.95},    {10, inf, 0.5, 0.95}, {10, 1e155, 0.5, 0.95},
                      {10, 1, 0, 0.95},        {10, 1, -0.5, 0.95},  {10, 1, nan, 0.95},
                      {10, 1, inf, 0.95},      {10, 1, 0.5, 0},      {10, 1, 0.5, 1},
                      {10, 1, 0.5, nan},       {10, 1, 0.5, -0.5},   {10, 1, 0.5, 1.5}};
  for (const row& r : rows) {
    for (side a : {side::less, side::greater}) {
      EXPECT_TRUE(std::isnan(power(a, r.n, r.sigma, r.ratio, r.conf)))
          << name(a) << " n=" << r.n << " sigma=" << r.sigma << " ratio=" << r.ratio
          << " conf=" << r.conf;
      // The sample size takes the same sigma, ratio and conf (n is what it solves for).
      if (r.n == 10) {
        const land::sample_size got = sample_size(a, r.sigma, r.ratio, r.conf, 0.8);
        EXPECT_TRUE(std::isnan(got.n) && std::isnan(got.power))
            << name(a) << " sigma=" << r.sigma << " ratio=" << r.ratio << " conf=" << r.conf;
      }
    }
  }
  for (double target : {0.0, 1.0, nan, -0.1, 1.1}) {
    for (side a : {side::less, side::greater}) {
      const land::sample_size got = sample_size(a, 1, a == side::less ? 0.5 : 2, 0.95, target);
      EXPECT_TRUE(std::isnan(got.n) && std::isnan(got.power)) << name(a) << " target=" << target;
    }
  }
}

TEST(LognormalPower, NaNWhereTheAccuracyCannotBeVouchedFor) {
  // sigma = 1e-9: the root of Land's equation is held to about 1e-14 on the log scale,
  // which moves c(s) by about 1e-14 sqrt(n)/sigma. At ratio = 1, where c(s) is of order 1,
  // that is the whole power; at ratio = 0.5 c(s) is about 1e9 and the power is 1 (or 0)
  // all the same.
  for (side a : {side::less, side::greater}) {
    EXPECT_TRUE(std::isnan(power(a, 3, 1e-9, 1, 0.95))) << name(a);
  }
  EXPECT_NEAR(power(side::less, 3, 1e-9, 0.5, 0.95), 1, power_tol);
  EXPECT_NEAR(power(side::greater, 3, 1e-9, 0.5, 0.95), 0, power_tol);
  // n = 3 at a level of 1 - 1e-9: H is beyond the method's reach for most s (the upper
  // limit lies more than 200 steps above ybar), and such a node contributes nothing. Its
  // conditional power at that distance is negligible for a ratio of exp(-150), a bound the
  // power then keeps; for exp(-200.3) the action level lies beyond that distance, the node
  // could reject with a probability near 1, and the power is NaN.
  const double finite = power(side::less, 3, 0.1, 7e-66, 1 - 1e-9);
  EXPECT_TRUE(finite > 0 && finite < 1) << finite;
  EXPECT_TRUE(std::isnan(power(side::less, 3, 0.1, 1e-87, 1 - 1e-9)));
}

}  // namespace
