// The UMPU pair of Land's H and the UMPU interval for a lognormal mean. Each member is
// checked against Land's equation with its own limit of the unbiased region, the pair
// against Student's t from R as the spread of the logarithms shrinks, and the interval
// against the shift in ybar that it must follow.
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "land.h"

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double eps = std::numeric_limits<double>::epsilon();

struct grid_point {
  double n, s, conf;
};

std::vector<grid_point> grid() {
  std::vector<grid_point> g;
  for (double n : {3.0, 4.5, 11.0, 30.0}) {
    for (double s : {0.05, 0.5, 2.0, 4.0}) {
      for (double conf : {0.5, 0.9, 0.99}) g.push_back({n, s, conf});
    }
  }
  return g;
}

// Land's equation g(x) = x - R t / sqrt(t^2 + nu), R = sqrt(x^2 + A), A = s^2 (n - 1)/n, at
// the root x behind a member h = (-x - s^2/2) sqrt(nu)/s, with t one limit of the unbiased
// region for the tilt -R/2. Scaled by max(1, |x|), as the root search's tolerance is.
double land_residual(double n, double s, double conf, double h, bool upper_limit) {
  const double nu = n - 1;
  const double x = -(h * s / std::sqrt(nu) + 0.5 * s * s);
  const double r = std::sqrt(x * x + s * s * nu / n);
  const land::interval region = land::t_land_two_sided(nu, -0.5 * r, 1 - conf);
  const double t = upper_limit ? region.upper : region.lower;
  return (x - r * t / std::sqrt(t * t + nu)) / std::fmax(1.0, std::fabs(x));
}

TEST(UmpuH, EachMemberSolvesLandsEquationWithItsOwnLimit) {
  // The lower H comes from the upper limit t2 and the upper H from the lower limit t1;
  // on this grid the swapped pairing leaves residuals of 1e-2 and more.
  for (const grid_point& c : grid()) {
    const land::interval h = land::H_two_sided_umpu(c.n, c.s, c.conf);
    ASSERT_TRUE(std::isfinite(h.lower) && std::isfinite(h.upper)) << "n=" << c.n << " s=" << c.s << " conf=" << c.conf;
    EXPECT_LE(std::fabs(land_residual(c.n, c.s, c.conf, h.lower, true)), 1e-12)
        << "n=" << c.n << " s=" << c.s << " conf=" << c.conf;
    EXPECT_LE(std::fabs(land_residual(c.n, c.s, c.conf, h.upper, false)), 1e-12)
        << "n=" << c.n << " s=" << c.s << " conf=" << c.conf;
    EXPECT_LT(h.lower, h.upper) << "n=" << c.n << " s=" << c.s << " conf=" << c.conf;

    const land::interval ci = land::lognormal_interval_umpu(c.n, 0.3, c.s, c.conf);
    EXPECT_LT(ci.lower, ci.upper) << "n=" << c.n << " s=" << c.s << " conf=" << c.conf;
  }
}

TEST(UmpuH, CloseToButDistinctFromTheEqualTailedPair) {
  // Both pairs have the same coverage and the same limit as s -> 0, so they differ by
  // a fraction, never by a factor of two, but the UMPU pair is not the equal-tailed one.
  for (const grid_point& c : grid()) {
    const land::interval u = land::H_two_sided_umpu(c.n, c.s, c.conf);
    const land::interval e = land::H_two_sided_equal_tailed(c.n, c.s, c.conf);
    for (const auto& m : {std::pair<double, double>{u.lower, e.lower}, {u.upper, e.upper}}) {
      EXPECT_GT(std::fabs(m.first - m.second), 1e-6 * std::fabs(m.second)) << "n=" << c.n << " s=" << c.s << " conf=" << c.conf;
      EXPECT_GT(m.first / m.second, 0.5) << "n=" << c.n << " s=" << c.s << " conf=" << c.conf;
      EXPECT_LT(m.first / m.second, 2.0) << "n=" << c.n << " s=" << c.s << " conf=" << c.conf;
    }
  }
}

TEST(UmpuH, TendsToStudentsTAsTheSpreadVanishes) {
  // With s -> 0 the tilt vanishes, the region becomes (-t, t) with t = qt(1 - alpha/2, nu),
  // and the root of Land's equation becomes x = t s / sqrt(n): H -> (-t, t) sqrt(nu/n).
  // The departure is of order s (under 3 s relative here), and the two pairs part at that
  // order too. Reference t from R: qt(1 - (1 - conf)/2, n - 1).
  struct limit_case {
    double n, conf, t;
  };
  const std::vector<limit_case> cases = {
      {3, 0.5, 0.81649658092772592},   {3, 0.90000000000000002, 2.9199855803537238},
      {3, 0.98999999999999999, 9.9248432009182892},  {4.5, 0.5, 0.75093702939407814},
      {4.5, 0.90000000000000002, 2.2224334936496009}, {4.5, 0.98999999999999999, 5.0857022230912561},
      {11, 0.5, 0.69981206131243168},  {11, 0.90000000000000002, 1.8124611228116756},
      {11, 0.98999999999999999, 3.16927267261695},    {30, 0.5, 0.68304386082161339},
      {30, 0.90000000000000002, 1.6991270265334975},  {30, 0.98999999999999999, 2.7563859036706049},
  };
  const double s = 1e-6;
  for (const limit_case& c : cases) {
    const double limit = c.t * std::sqrt((c.n - 1) / c.n);
    const land::interval u = land::H_two_sided_umpu(c.n, s, c.conf);
    const land::interval e = land::H_two_sided_equal_tailed(c.n, s, c.conf);
    EXPECT_NEAR(u.lower, -limit, 2e-5 * limit) << "n=" << c.n << " conf=" << c.conf;
    EXPECT_NEAR(u.upper, limit, 2e-5 * limit) << "n=" << c.n << " conf=" << c.conf;
    EXPECT_NE(u.lower, e.lower) << "n=" << c.n << " conf=" << c.conf;
    EXPECT_NE(u.upper, e.upper) << "n=" << c.n << " conf=" << c.conf;
  }
}

TEST(UmpuInterval, IsExpOfTheHPairAndFollowsYbar) {
  // The interval is exp(ybar + s^2/2 + s H / sqrt(n - 1)) member by member, so moving ybar
  // by d multiplies it by exp(d), up to the rounding of the exponent.
  struct shift_case {
    double n, s, conf, ybar, d;
  };
  for (const shift_case& c : std::vector<shift_case>{{3, 0.5, 0.9, 0.0, 0.5},
                                                      {4.5, 2.0, 0.95, -2.0, 3.0},
                                                      {11, 0.05, 0.5, 1.5, -3.0},
                                                      {30, 1.0, 0.99, 10.0, -10.0}}) {
    const land::interval h = land::H_two_sided_umpu(c.n, c.s, c.conf);
    const land::interval base = land::lognormal_interval_umpu(c.n, c.ybar, c.s, c.conf);
    const land::interval moved = land::lognormal_interval_umpu(c.n, c.ybar + c.d, c.s, c.conf);
    const double k = c.s / std::sqrt(c.n - 1), m = c.ybar + 0.5 * c.s * c.s;
    for (const auto& mem : {std::pair<double, std::pair<double, double>>{h.lower, {base.lower, moved.lower}},
                            {h.upper, {base.upper, moved.upper}}}) {
      const double exponent = mem.first * k + m;
      const double tol = 8 * eps * (std::fabs(mem.first * k) + std::fabs(m) + std::fabs(c.d) + 1);
      EXPECT_NEAR(std::log(mem.second.first), exponent, tol) << "n=" << c.n << " ybar=" << c.ybar;
      EXPECT_NEAR(std::log(mem.second.second) - std::log(mem.second.first), c.d, tol)
          << "n=" << c.n << " ybar=" << c.ybar << " d=" << c.d;
    }
  }
}

TEST(UmpuH, AMemberOutOfTheWalksReachIsNaNAloneAndCountsRepeat) {
  // n = 3, s = 1: the walk covers 200 steps of s^2 + 4s = 5 in x, so any H above about
  // (1000 - 1/2) sqrt(2) = 1413.5 cannot be bracketed. At conf = 0.999 the upper member
  // is near 780; at 0.9999, with a tenth of the tail, it is far beyond, and only it is NaN.
  const land::interval reachable = land::H_two_sided_umpu(3, 1, 0.999);
  EXPECT_TRUE(std::isfinite(reachable.upper));
  EXPECT_LT(reachable.upper, 1413.5);

  const land::interval h = land::H_two_sided_umpu(3, 1, 0.9999);
  EXPECT_TRUE(std::isnan(h.upper));
  ASSERT_TRUE(std::isfinite(h.lower));
  EXPECT_LE(std::fabs(land_residual(3, 1, 0.9999, h.lower, true)), 1e-12);
  const land::interval ci = land::lognormal_interval_umpu(3, 0.0, 1, 0.9999);
  EXPECT_TRUE(std::isnan(ci.upper));
  EXPECT_TRUE(std::isfinite(ci.lower));

  // Nothing is cached between calls: the same arguments cost the same evaluations,
  // whether or not a member fails.
  for (const grid_point& c : std::vector<grid_point>{{3, 1, 0.9999}, {4.5, 0.5, 0.9}, {30, 2, 0.99}}) {
    land::reset_eval_count();
    land::H_two_sided_umpu(c.n, c.s, c.conf);
    const std::int64_t first = land::eval_count();
    land::reset_eval_count();
    land::H_two_sided_umpu(c.n, c.s, c.conf);
    EXPECT_EQ(land::eval_count(), first) << "n=" << c.n << " s=" << c.s << " conf=" << c.conf;
    EXPECT_GT(first, 0);
  }
}

TEST(UmpuH, OutsideTheDomainIsNaNWithoutEvaluations) {
  const double below_three = std::nextafter(3.0, 0.0);
  struct args {
    double n, s, conf;
  };
  for (const args& a : std::vector<args>{{below_three, 1, 0.95},
                                         {2, 1, 0.95},
                                         {nan, 1, 0.95},
                                         {5, 0, 0.95},
                                         {5, -1, 0.95},
                                         {5, nan, 0.95},
                                         {5, 1, 0},
                                         {5, 1, 1},
                                         {5, 1, -0.5},
                                         {5, 1, 1.5},
                                         {5, 1, nan},
                                         {INFINITY, 1, 0.95},
                                         {15, 1.4e154, 0.95}}) {
    land::reset_eval_count();
    const land::interval h = land::H_two_sided_umpu(a.n, a.s, a.conf);
    const land::interval ci = land::lognormal_interval_umpu(a.n, 0.0, a.s, a.conf);
    EXPECT_EQ(land::eval_count(), 0) << "n=" << a.n << " s=" << a.s << " conf=" << a.conf;
    EXPECT_TRUE(std::isnan(h.lower) && std::isnan(h.upper)) << "n=" << a.n << " s=" << a.s << " conf=" << a.conf;
    EXPECT_TRUE(std::isnan(ci.lower) && std::isnan(ci.upper)) << "n=" << a.n << " s=" << a.s << " conf=" << a.conf;
  }
  const land::interval ci = land::lognormal_interval_umpu(5, nan, 1, 0.95);
  EXPECT_TRUE(std::isnan(ci.lower) && std::isnan(ci.upper));
  const land::interval at_three = land::H_two_sided_umpu(3, 1, 0.95);
  EXPECT_TRUE(std::isfinite(at_three.lower) && std::isfinite(at_three.upper));
}

}  // namespace
