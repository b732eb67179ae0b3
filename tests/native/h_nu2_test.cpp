// Land's H for samples of three, checked against a long-double bisection of the same
// equation written in a different algebraic form.
//
// With 3b = -1.5 r the closed-form quantile gives
//   r u_p = ln(p e^(-1.5 r) + (1 - p) e^(1.5 r)) / (-1.5) = -r - (2/3) ln(1 - p (1 - e^(-3 r))),
// so Land's equation x - r u_p = 0 reads
//   g(x) = (x + r) + (2/3) log1p(p expm1(-3 r)),   r = sqrt(x^2 + 2 s^2 / 3),
// where x + r = A / (r - x) for x < 0 avoids the cancellation far to the left.
#include <cmath>
#include <limits>
#include <utility>

#include <gtest/gtest.h>

#include "land.h"
#include "root.h"

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double eps = std::numeric_limits<double>::epsilon();
typedef long double real;

struct equation {
  real s, p;
  real a() const { return 2 * s * s / 3; }
  real r(real x) const { return std::sqrt(x * x + a()); }
  real value(real x) const {
    const real rx = r(x);
    const real x_plus_r = x < 0 ? a() / (rx - x) : x + rx;
    return x_plus_r + real(2) / 3 * std::log1p(p * std::expm1(-3 * rx));
  }
  // dg/dx = 1 + (x/r) (1 - 2 p e^(-3r) / (1 - p + p e^(-3r))), with 1 + x/r = A / (r (r - x))
  // for x < 0.
  real slope(real x) const {
    const real rx = r(x);
    const real one_plus = x < 0 ? a() / (rx * (rx - x)) : 1 + x / rx;
    const real w = 2 * p * std::exp(-3 * rx) / (1 - p + p * std::exp(-3 * rx));
    return one_plus - x / rx * w;
  }
  // g rises from (2/3) ln(1 - p) < 0 far left to +infinity: bisect a bracket found by doubling.
  real root() const {
    real lo = -1, hi = 1 - std::log1p(-p);
    while (!(value(lo) < 0)) lo *= 2;
    for (;;) {
      const real mid = (lo + hi) / 2;
      if (mid == lo || mid == hi) return mid;
      (value(mid) < 0 ? lo : hi) = mid;
    }
  }
  real h(real x) const { return (-x - s * s / 2) * std::sqrt(real(2)) / s; }
};

// Over the grid, H agrees with the reference to 1e-13 relative where the equation is well
// conditioned. Far to the left of 0 (small p, large s) g is nearly flat (slope about
// A / (2 x^2)) while its double evaluation carries rounding of order eps |x|, so there the
// root, and H with it, is only determined to about eps |x| / g'(x*); the tolerance adds that
// and the root finder's own 2 tol1, both carried to H by sqrt(2)/s.
TEST(HNu2Exact, MatchesIndependentSolutionOverGrid) {
  const double ss[] = {0.05, 0.1, 0.2, 0.5, 1, 2, 3, 5, 7.5, 10};
  const double ps[] = {0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 0.75, 0.9, 0.95, 0.975, 0.99};
  for (double s : ss) {
    for (double p : ps) {
      SCOPED_TRACE(testing::Message() << "s=" << s << " p=" << p);
      const equation eq{s, p};
      const real x = eq.root();
      const double walk_end = -200 * land::bracket_step(s);
      ASSERT_GT(x, walk_end * (1 - 1e-9));  // this grid stays within the walk's reach
      const double expected = static_cast<double>(eq.h(x));
      const double tol1 = 4.44e-16 * std::fabs(static_cast<double>(x)) + 5e-16;
      const double flat = static_cast<double>(eps * std::fmax(std::fabs(x), real(1)) / eq.slope(x));
      const double tol = 1e-13 * std::fabs(expected) + (2 * tol1 + 4 * flat) * std::sqrt(2.0) / s;
      EXPECT_NEAR(land::H_nu2_exact(s, p), expected, tol);
    }
  }
}

// Small p puts the root near -0.75 A / p, and past -200 steps the walk never finds the sign
// change: NaN exactly when the reference root lies beyond the walk's end.
TEST(HNu2Exact, NaNWhenTheRootIsBeyondTheWalk) {
  const std::pair<double, double> cases[] = {
      {1, 1e-6}, {1, 4e-4}, {1, 1e-3}, {0.05, 1e-6}, {0.05, 1e-5}, {10, 1e-4}, {10, 5e-3}};
  for (const auto& c : cases) {
    const double s = c.first, p = c.second;
    SCOPED_TRACE(testing::Message() << "s=" << s << " p=" << p);
    const equation eq{s, p};
    const real x = eq.root();
    const double walk_end = -200 * land::bracket_step(s);
    ASSERT_GT(std::fabs(x / walk_end - 1), 1e-6);  // clear of the boundary
    const double got = land::H_nu2_exact(s, p);
    if (x < walk_end) {
      EXPECT_TRUE(std::isnan(got)) << got;
    } else {
      EXPECT_FALSE(std::isnan(got));
    }
  }
  EXPECT_TRUE(std::isnan(land::H_nu2_exact(1, 1e-6)));
}

TEST(HNu2Exact, NaNOutsideTheDomain) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::pair<double, double> cases[] = {
      {0, 0.5},  {-1, 0.5}, {-inf, 0.5}, {nan, 0.5}, {1, 0},   {1, 1},
      {1, -0.5}, {1, 2},    {1, nan},    {nan, nan}, {0, nan}, {-0.0, 0.5},
      {inf, 0.5}, {1.4e154, 0.5}};  // the walk step overflows
  for (const auto& c : cases)
    EXPECT_TRUE(std::isnan(land::H_nu2_exact(c.first, c.second))) << c.first << " " << c.second;
}

// s = 1 walks in steps of 5. The brackets follow from the signs of g at the walk points,
// found here with the walk itself on the reference equation in double.
TEST(HNu2Exact, BracketsAndSignsForUnitS) {
  struct row {
    double p;
    std::pair<double, double> bracket;
    bool positive;
  };
  const row rows[] = {{0.05, {-10, 0}, true}, {0.5, {-5, 0}, true}, {0.95, {0, 5}, false}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.p);
    const equation eq{1, r.p};
    const auto g = [&eq](double x) { return static_cast<double>(eq.value(x)); };
    EXPECT_EQ(land::expand_bracket(g, land::bracket_step(1)), r.bracket);
    const real x = eq.root();
    EXPECT_GT(x, r.bracket.first);
    EXPECT_LT(x, r.bracket.second);
    const double h = land::H_nu2_exact(1, r.p);
    EXPECT_EQ(h > 0, r.positive) << h;
  }
}

TEST(HNu2Exact, DecreasesInP) {
  for (double s : {0.05, 0.3, 1.0, 4.0, 10.0}) {
    double previous = std::numeric_limits<double>::infinity();
    for (double p = 0.01; p < 0.995; p += 0.01) {
      const double h = land::H_nu2_exact(s, p);
      EXPECT_LT(h, previous) << "s=" << s << " p=" << p;
      previous = h;
    }
  }
}

TEST(HNu2Exact, MakesNoIntegrandEvaluation) {
  land::reset_eval_count();
  land::H_nu2_exact(2, 0.1);
  land::H_nu2_exact(0.5, 0.9);
  EXPECT_EQ(land::eval_count(), 0);
}

}  // namespace
