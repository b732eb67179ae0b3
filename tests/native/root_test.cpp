// Brent's method and the fixed-step bracket walk, observed through callables that record
// every point at which they are evaluated.
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "root.h"
#include "recorder.h"

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();


// The stopping tolerance of one iteration at the point b.
double tol1(double b, double abs_tol) { return 4.44e-16 * std::fabs(b) + abs_tol; }

TEST(BrentRoot, SqrtTwoConvergesFastFromTheGivenEnds) {
  const double sqrt2 = std::sqrt(2.0);
  // Either order of the ends: the bracket is never sorted.
  for (const auto& ends : {std::pair<double, double>{0, 2}, std::pair<double, double>{2, 0}}) {
    auto f = record([](double x) { return x * x - 2; });
    const double root = land::brent_root(f, ends.first, ends.second, 5e-15);
    SCOPED_TRACE(ends.first);
    ASSERT_GE(f.points.size(), 3u);
    EXPECT_EQ(f.points[0], ends.first);
    EXPECT_EQ(f.points[1], ends.second);
    EXPECT_LT(f.points.size() - 2, 10u);  // iterations
    EXPECT_LE(std::fabs(root - sqrt2), 2 * (4.44e-16 * sqrt2 + 5e-15));
    // The answer is a point that was evaluated, and no point was evaluated twice.
    EXPECT_NE(std::find(f.points.begin(), f.points.end(), root), f.points.end());
    std::vector<double> sorted = f.points;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  }
}

// -1 below 0.3, +1 from 0.3 on: no root, and |fa| > |fb| never holds, so every iteration
// bisects the bracket between the largest point seen below 0.3 and the smallest at or above.
TEST(BrentRoot, JumpIsBisectedDownToTheTolerance) {
  auto f = record([](double x) { return x < 0.3 ? -1.0 : 1.0; });
  const double root = land::brent_root(f, 0, 1, 5e-15);
  EXPECT_LE(std::fabs(root - 0.3), 2 * tol1(root, 5e-15));

  // Halving a unit bracket until half of it is within about 5.13e-15 takes 47 halvings.
  const std::size_t iterations = f.points.size() - 2;
  EXPECT_GE(iterations, 45u);
  EXPECT_LE(iterations, 50u);

  double below = 0, above = 1;
  for (std::size_t i = 2; i < f.points.size(); ++i) {
    const double x = f.points[i];
    SCOPED_TRACE(i);
    EXPECT_NEAR(x, 0.5 * (below + above), 4e-16);
    (x < 0.3 ? below : above) = x;
  }
  EXPECT_TRUE(root == below || root == above);
}

// Ends that settle the search at once: the values of f at the two ends, and which end comes
// back, after exactly the two evaluations of the start.
TEST(BrentRoot, StartChecksAndEndChoice) {
  struct row {
    double a, b, fa, fb, expected;
  };
  const double a = 1, b = 1 + 1e-15;  // closer than the tolerance
  const row rows[] = {
      {0, 1, 0, 5, 0},       // f(a) == 0
      {0, 1, 0, 0, 0},       // both zero: a
      {0, 1, 5, 0, 1},       // f(b) == 0
      {1, 0, -3, 0, 0},      // f(b) == 0, descending
      {0, 1, 2, 3, nan},     // same sign
      {0, 1, -2, -3, nan},   // same negative sign
      {a, b, -1, 2, a},      // |f(a)| < |f(b)|: a becomes the estimate and is returned
      {a, b, -2, 1, b},      // |f(a)| > |f(b)|: b stays
      {a, b, -1, 1, b},      // a tie exchanges nothing
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.a << " " << r.b << " " << r.fa << " " << r.fb);
    auto f = record([&r](double x) { return x == r.a ? r.fa : r.fb; });
    const double root = land::brent_root(f, r.a, r.b, 5e-15);
    if (std::isnan(r.expected)) {
      EXPECT_TRUE(std::isnan(root));
    } else {
      EXPECT_EQ(root, r.expected);
    }
    EXPECT_EQ(f.points, (std::vector<double>{r.a, r.b}));
  }
}

TEST(BrentRoot, EqualEndsWithoutZeroGiveNaN) {
  auto f = record([](double x) { return x - 1; });
  EXPECT_TRUE(std::isnan(land::brent_root(f, 3, 3, 5e-15)));
  EXPECT_EQ(f.points, (std::vector<double>{3, 3}));
}

// A NaN at an end leaves no known sign change: NaN after the two end evaluations, unless
// the other end is an exact zero. This is what a walk stopped by a NaN of Land's equation
// hands over, and the degenerate bracket (0, 0) when g(0) itself is NaN.
TEST(BrentRoot, NaNAtAnEndGivesNaN) {
  const auto nan_at_zero = [](double x) { return x == 0 ? nan : x - 0.5; };
  for (const auto& ends : {std::pair<double, double>{0, 1}, {1, 0}, {0, 0}}) {
    auto f = record(nan_at_zero);
    EXPECT_TRUE(std::isnan(land::brent_root(f, ends.first, ends.second, 5e-15)));
    EXPECT_EQ(f.points, (std::vector<double>{ends.first, ends.second}));
  }
  auto f = record(nan_at_zero);
  EXPECT_EQ(land::brent_root(f, 0, 0.5, 5e-15), 0.5);
}

// f(x) = x - 1e-16 on [0, 1]: the end 0 has the smaller residual and becomes the estimate;
// the secant step of 1e-16 is shorter than tol1 = 5e-15 and is replaced by exactly tol1
// toward the other end; the bracket [0, 5e-15] then meets the tolerance and 0 comes back.
TEST(BrentRoot, StepShorterThanTheToleranceIsWidened) {
  auto f = record([](double x) { return x - 1e-16; });
  const double root = land::brent_root(f, 0, 1, 5e-15);
  EXPECT_EQ(f.points, (std::vector<double>{0, 1, 5e-15}));
  EXPECT_EQ(root, 0);
}

// A jump at 0 in a bracket of +-1e300 with a tiny absolute tolerance: bisection would need
// some two thousand halvings, so the cap ends the search on the 200th iterate, and a caller
// that asks learns that it did not meet the tolerance.
TEST(BrentRoot, CapReturnsThe200thIterate) {
  auto f = record([](double x) { return x < 0 ? -1.0 : 1.0; });
  bool met = true;
  const double root = land::brent_root(f, -1e300, 1e300, 1e-300, &met);
  ASSERT_EQ(f.points.size(), 202u);
  EXPECT_EQ(root, f.points.back());
  EXPECT_EQ(std::fabs(f.f(root)), 1.0);  // far from a root, returned all the same
  EXPECT_FALSE(met);
  // A search that meets its tolerance, or starts on an exact zero, says so.
  met = false;
  land::brent_root([](double x) { return x * x - 2; }, 0, 2, 5e-15, &met);
  EXPECT_TRUE(met);
  met = false;
  land::brent_root([](double x) { return x; }, 0, 1, 5e-15, &met);
  EXPECT_TRUE(met);
}

// Values far below 1e-162 on both sides of the root: their product underflows to 0, which a
// sign test by the product takes for a sign change (the deep tails of a distribution
// function, 1e-200 at both ends of a bracket, sent the quantile search to a point where the
// function was 1e-164). The signs themselves are compared, and the root is found.
TEST(BrentRoot, TinyValuesKeepTheirSigns) {
  for (double scale : {1e-170, 1e-200, 1e-300}) {
    const auto f = [scale](double x) { return scale * (std::exp(x) - std::exp(0.3)); };
    const double root = land::brent_root(f, 0, 1, 5e-16);
    EXPECT_NEAR(root, 0.3, 2 * tol1(0.3, 5e-16)) << scale;
  }
  // Ends of one sign are still no bracket, however small.
  EXPECT_TRUE(std::isnan(land::brent_root([](double x) { return 1e-200 * (x + 1); }, 0, 1, 5e-15)));
}

// NaN values pass no test: with f(0) = -1, f(1) = 1 and NaN inside, no exchange, reset or
// interpolation happens, so the search halves its way from 1 toward 0 (0.5, 0.25, ...)
// until the bracket is within the tolerance, and returns its last point, not NaN.
TEST(BrentRoot, NaNValuesInsideTheBracketAreBisectedThrough) {
  auto f = record([](double x) { return x == 0 ? -1.0 : x == 1 ? 1.0 : nan; });
  const double root = land::brent_root(f, 0, 1, 5e-15);
  ASSERT_GE(f.points.size(), 3u);
  EXPECT_LT(f.points.size(), 202u);
  for (std::size_t i = 2; i < f.points.size(); ++i)
    EXPECT_EQ(f.points[i], std::ldexp(1.0, -static_cast<int>(i - 1))) << i;
  EXPECT_EQ(root, f.points.back());
  EXPECT_LE(root, 2 * tol1(root, 5e-15));
}

TEST(ExpandBracket, WalksFromZeroByRepeatedSteps) {
  struct row {
    const char* name;
    double (*g)(double);
    double step;
    std::pair<double, double> expected;
    std::vector<double> points;
  };
  const row rows[] = {
      {"g(0) > 0 walks down", [](double x) { return x + 7.5; }, 2, {-8, 0}, {0, -2, -4, -6, -8, 0}},
      {"g(0) < 0 walks up", [](double x) { return x - 7.5; }, 2.5, {0, 7.5}, {0, 0, 2.5, 5, 7.5}},
      {"g(0) == 0", [](double x) { return x; }, 1, {0, 0}, {0, 0}},
      {"g(0) is NaN", [](double) { return nan; }, 1, {0, 0}, {0, 0}},
      {"NaN stops the walk", [](double x) { return x > -5 ? 1 : nan; }, 2, {-6, 0}, {0, -2, -4, -6, 0}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    auto g = record(r.g);
    EXPECT_EQ(land::expand_bracket(g, r.step), r.expected);
    EXPECT_EQ(g.points, r.points);
  }
}

// A walk that finds no sign change spends 200 steps and stops on a point it never evaluates,
// reached by 200 additions of the step (0.1 does not add up to exactly 20).
TEST(ExpandBracket, ExhaustedWalkEndsUnevaluated) {
  const double step = 0.1;
  double far = 0;
  for (int i = 0; i < 200; ++i) far += step;
  ASSERT_NE(far, 200 * step);

  for (const double sign : {1.0, -1.0}) {
    SCOPED_TRACE(sign);
    auto g = record([sign](double) { return sign; });
    const auto bracket = land::expand_bracket(g, step);
    ASSERT_EQ(g.points.size(), 201u);  // 200 on the walk that moves, 1 on the other
    if (sign > 0) {
      EXPECT_EQ(bracket, std::make_pair(-far, 0.0));
    } else {
      EXPECT_EQ(bracket, std::make_pair(0.0, far));
    }
    const double far_end = sign > 0 ? bracket.first : bracket.second;
    EXPECT_EQ(std::find(g.points.begin(), g.points.end(), far_end), g.points.end());
    // Both ends of one sign: the root finder refuses the bracket.
    EXPECT_TRUE(std::isnan(land::brent_root(g, bracket.first, bracket.second, 5e-15)));
  }
}

TEST(BracketStep, IsTheLargerOfOneAndSSquaredPlusFourS) {
  const std::pair<double, double> rows[] = {
      {0.05, 1}, {0.2, 1}, {0.25, 1.0625}, {0.5, 2.25}, {1, 5}, {2, 12}, {10, 140}};
  for (const auto& r : rows) EXPECT_DOUBLE_EQ(land::bracket_step(r.first), r.second) << r.first;
}

}  // namespace
