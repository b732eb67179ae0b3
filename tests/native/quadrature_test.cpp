// The 15-point Gauss-Kronrod rule, the adaptive driver and the evaluation counter, checked
// against closed-form integrals and through integrands that record where they are called.
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "land.h"
#include "quadrature.h"
#include "recorder.h"

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr long double pi_l = 3.141592653589793238462643383279502884L;


double rel_err(double got, long double exact) {
  return static_cast<double>(std::fabs((static_cast<long double>(got) - exact) / exact));
}

// The Kronrod rule integrates polynomials of degree up to 3*7 + 1 = 22 exactly, and by its
// symmetry about the centre degree 23 too; the embedded 7-point Gauss rule only up to 13.
// So the error estimate |K - G| vanishes to rounding through degree 13 and not at 14, and
// the integral stays exact through 23 and not at 24.
TEST(GaussKronrod15, ExactnessDegreesOfBothRules) {
  for (int k = 0; k <= 24; ++k) {
    SCOPED_TRACE(k);
    const auto seg = land::gauss_kronrod_15([k](double x) { return std::pow(x, k); }, -1, 2);
    const long double exact = (std::pow(2.0L, k + 1) - std::pow(-1.0L, k + 1)) / (k + 1);
    EXPECT_EQ(seg.lower, -1);
    EXPECT_EQ(seg.upper, 2);
    EXPECT_GE(seg.error, 0);
    if (k <= 23) {
      EXPECT_LT(rel_err(seg.integral, exact), 2e-15);
    } else {
      EXPECT_GT(rel_err(seg.integral, exact), 1e-12);
    }
    if (k <= 13) {
      EXPECT_LT(seg.error, 1e-13 * std::fabs(seg.integral));
    } else {
      EXPECT_GT(seg.error, 1e-6 * std::fabs(seg.integral));
    }
  }
}

// Exactly 15 calls: the centre, then each pair from the outermost node inward, left first.
TEST(GaussKronrod15, CallOrderAndCount) {
  land::reset_eval_count();
  auto f = record_counted([](double x) { return x; });
  land::gauss_kronrod_15(f, 1, 5);
  EXPECT_EQ(land::eval_count(), 15);
  ASSERT_EQ(f.points.size(), 15u);
  const double c = 3;
  EXPECT_EQ(f.points[0], c);
  double previous = 2;  // half-width: every node lies inside
  for (int i = 0; i < 7; ++i) {
    const double left = f.points[1 + 2 * i], right = f.points[2 + 2 * i];
    SCOPED_TRACE(i);
    EXPECT_LT(left, c);
    EXPECT_GT(right, c);
    EXPECT_NEAR(c - left, right - c, 1e-15);
    EXPECT_LT(right - c, previous);
    previous = right - c;
  }
  // The outermost and innermost abscissae of the rule on [-1, 1].
  EXPECT_NEAR((f.points[2] - c) / 2, 0.9914553711208126, 4e-16);
  EXPECT_NEAR((f.points[14] - c) / 2, 0.20778495500789848, 4e-16);
}

TEST(IntegrateAdaptive, EmptyReversedOrNaNRangeCallsNothing) {
  const double ranges[][2] = {{1, 1}, {2, 1}, {nan, 1}, {0, nan}, {nan, nan}, {0, -0.0}};
  for (const auto& r : ranges) {
    SCOPED_TRACE(testing::Message() << r[0] << " " << r[1]);
    land::reset_eval_count();
    auto f = record_counted([](double) { return 1.0; });
    EXPECT_EQ(land::integrate_adaptive(f, r[0], r[1]), 0);
    EXPECT_TRUE(f.points.empty());
    EXPECT_EQ(land::eval_count(), 0);
  }
}

// Smooth integrands against their closed forms. A bump narrow enough to fall between the
// first rule's nodes is invisible to it (the first estimate is 0 with error 0), so the
// narrow bumps here sit where the first nodes see them.
TEST(IntegrateAdaptive, SmoothIntegrandsMatchClosedForms) {
  struct row {
    const char* name;
    double (*f)(double);
    double a, b;
    long double exact;
  };
  const long double root_2pi = std::sqrt(2 * pi_l);
  const row rows[] = {
      {"zero", [](double) { return 0.0; }, 0, 1, 0},
      {"constant", [](double) { return 2.5; }, -3, 5, 20},
      {"quadratic", [](double x) { return (3 * x - 2) * x + 1; }, -2, 3, 35},
      {"x^20", [](double x) { return std::pow(x, 20); }, 0, 1, 1.0L / 21},
      {"x^22", [](double x) { return std::pow(x, 22); }, -1, 1, 2.0L / 23},
      {"exp on [0, 1]", [](double x) { return std::exp(x); }, 0, 1, std::exp(1.0L) - 1},
      {"exp on [-10, 10]", [](double x) { return std::exp(x); }, -10, 10,
       std::exp(10.0L) - std::exp(-10.0L)},
      {"exp on [0, 50]", [](double x) { return std::exp(x); }, 0, 50, std::exp(50.0L) - 1},
      {"1/(1+x^2)", [](double x) { return 1 / (1 + x * x); }, 0, 1, pi_l / 4},
      {"1/(1+25x^2)", [](double x) { return 1 / (1 + 25 * x * x); }, -1, 1,
       0.4L * std::atan(5.0L)},
      {"bump sd 0.01 at 0.3",
       [](double x) {
         const double z = (x - 0.3) / 0.01;
         return std::exp(-0.5 * z * z);
       },
       -1, 1, 0.01L * root_2pi},
      {"bump sd 0.001 at 0",
       [](double x) {
         const double z = x / 0.001;
         return std::exp(-0.5 * z * z);
       },
       -1, 1, 0.001L * root_2pi},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const double got = land::integrate_adaptive(r.f, r.a, r.b);
    if (r.exact == 0) {
      EXPECT_EQ(got, 0);
    } else {
      EXPECT_LT(rel_err(got, r.exact), 1e-14);
    }
  }
}

// The driver's cost when the tolerance is never met: 1 + 2 * 499 rule applications when
// every chosen segment stays splittable, fewer when the chosen segment runs out of doubles.
TEST(IntegrateAdaptive, CostWhenTheToleranceIsNeverMet) {
  struct row {
    const char* name;
    double (*f)(double);
    double a, b;
    std::int64_t evaluations;
    bool wide;  // every segment stays many ulps wide
  };
  const row rows[] = {
      // A NaN error is never chosen over segment 0, so [0, 1] is halved toward 0 499 times.
      {"NaN on [0, 1]", [](double) { return nan; }, 0, 1, 14985, true},
      // Halving [1, 2] toward 1 is possible 52 times, down to [1, 1 + 2^-52].
      {"NaN on [1, 2]", [](double) { return nan; }, 1, 2, 15 + 52 * 30, false},
      // Pseudo-random values in [0, 1): the summed error stays near the range's width.
      {"noise on [0, 1]",
       [](double x) {
         const double v = std::sin(x * 12345.678) * 43758.5453;
         return v - std::floor(v);
       },
       0, 1, 14985, true},
      // The first estimate stands when no midpoint lies strictly inside the range.
      {"noise on one ulp",
       [](double x) { return x == 1 ? 0.0 : 1.0; }, 1, std::nextafter(1.0, 2.0), 15, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    land::reset_eval_count();
    auto f = record_counted(r.f);
    land::integrate_adaptive(f, r.a, r.b);
    EXPECT_EQ(land::eval_count(), r.evaluations);
    EXPECT_EQ(static_cast<std::int64_t>(f.points.size()), r.evaluations);
    // The nodes stay inside the range while segments are wide. (On a segment one ulp wide
    // whose left end is a power of two, the centre rounds onto that end and the left nodes
    // round to the finer ulp just below it.)
    if (!r.wide) continue;
    for (double x : f.points) {
      ASSERT_GE(x, r.a);
      ASSERT_LE(x, r.b);
    }
  }
}

// The order in which segments are split, read from the centre of each rule application.
// 1/(1 + 25 x^2) on [-1, 1] is even, and mirrored segments give bit-identical errors. After
// the first split [-1, 0] and [0, 1] tie: the earlier, [-1, 0], is split, its left half
// staying first and [-0.5, 0] going to the end. Then [0, 1] has the largest error and
// splits into [0, 0.5] (second in the list) and [0.5, 1] (last). Now [0, 0.5] and
// [-0.5, 0] tie for the largest error, and the earlier in the list, [0, 0.5], is split
// although it lies to the right.
TEST(IntegrateAdaptive, TiesSplitTheEarliestSegment) {
  const auto runge = [](double x) { return 1 / (1 + 25 * x * x); };
  // The error sizes that the order above rests on.
  const auto err = [&runge](double a, double b) { return land::gauss_kronrod_15(runge, a, b).error; };
  ASSERT_EQ(err(-1, 0), err(0, 1));
  ASSERT_EQ(err(-0.5, 0), err(0, 0.5));
  ASSERT_GT(err(0, 1), err(-0.5, 0));
  ASSERT_GT(err(0, 1), err(-1, -0.5));
  ASSERT_GT(err(0, 0.5), err(-1, -0.5));
  ASSERT_GT(err(0, 0.5), err(0.5, 1));

  auto f = record_counted(runge);
  land::integrate_adaptive(f, -1, 1);
  const double centres[] = {0, -0.5, 0.5, -0.75, -0.25, 0.25, 0.75, 0.125, 0.375};
  ASSERT_GE(f.points.size(), 15 * std::size(centres));
  for (std::size_t i = 0; i < std::size(centres); ++i)
    EXPECT_EQ(f.points[15 * i], centres[i]) << "application " << i;
}

TEST(EvalCount, ResetAndRead) {
  land::reset_eval_count();
  EXPECT_EQ(land::eval_count(), 0);
  land::eval_counter = std::int64_t{1} << 40;  // a 64-bit counter
  EXPECT_EQ(land::eval_count(), std::int64_t{1} << 40);
  auto f = record_counted([](double x) { return x; });
  land::integrate_adaptive(f, 0, 1);  // a line: one application
  EXPECT_EQ(land::eval_count(), (std::int64_t{1} << 40) + 15);
  land::reset_eval_count();
  EXPECT_EQ(land::eval_count(), 0);
}

}  // namespace
