// Land's H, one-sided and equal-tailed. Reference values come from outside the code under
// test: the closed form for samples of three, Land's published table, Student's t
// quantiles from R as the spread of the logarithms shrinks to zero, and Land's equation
// re-evaluated by an independent quadrature of the tilted t density.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "land.h"
#include "land_equation.h"
#include "tilted_t.h"

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Equal as doubles, or both NaN.
bool same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

const std::vector<double> probabilities = {0.001, 0.01, 0.025, 0.05, 0.1,   0.25, 0.5,
                                           0.75,  0.9,  0.95,  0.975, 0.99, 0.999};

TEST(LandH, AgreesWithClosedFormForThreeObservations) {
  // With two degrees of freedom the tilted t quantile has a closed form, so the same
  // equation is solved without quadrature. Where the root is far from 0 (small p, large
  // s: H in the hundreds or thousands) the quadrature's error grows with the tilt, so the
  // agreement is relative to the size of H.
  for (double s : {0.05, 0.1, 0.25, 0.5, 1.0, 1.5, 2.0, 3.0, 5.0, 10.0}) {
    for (double p : probabilities) {
      const double exact = land::H_nu2_exact(s, p);
      const double h = land::H(3, s, p);
      if (std::isnan(exact)) {
        // The root is out of the walk's reach for both (about -0.75 A/p below 0).
        EXPECT_TRUE(std::isnan(h)) << "s=" << s << " p=" << p;
        continue;
      }
      EXPECT_NEAR(h, exact, 1e-9 * std::fmax(1.0, std::fabs(exact))) << "s=" << s << " p=" << p;
    }
  }
}

TEST(LandH, PublishedExampleOfFifteenObservations) {
  // n = 15, s = 0.4272: H for the 95% upper limit is 1.9939 by interpolation in Land's
  // table; the exact value lies a little below (about 1.9937).
  EXPECT_NEAR(land::H(15, 0.4272, 0.05), 1.9939, 5e-4);
}

// Composite Simpson rule in long double for the tilted t mass on the scale
// u = t / sqrt(t^2 + nu), where the density is (1 - u^2)^((nu - 2)/2) e^(c u) on (-1, 1)
// with c = (nu + 1) b. For even nu the weight is a polynomial, so the rule converges fast.
// The factor e^(c (u + 1)) keeps the values in range for the negative tilts of Land's
// equation.
long double tilted_mass(int nu, long double c, long double from, long double to) {
  const int intervals = 20000;
  const long double h = (to - from) / intervals;
  long double sum = 0;
  for (int i = 0; i <= intervals; ++i) {
    const long double u = from + i * h;
    long double w = std::exp(c * (u + 1));
    for (int k = 0; k < (nu - 2) / 2; ++k) w *= 1 - u * u;
    sum += w * (i == 0 || i == intervals ? 1 : (i % 2 ? 4 : 2));
  }
  return sum * h / 3;
}

TEST(LandH, SolvesLandsEquationByDirectIntegration) {
  // At the root x* = -(s H / sqrt(nu) + s^2/2), with r = sqrt(x*^2 + A), Land's equation
  // says that the tilted t distribution with tilt -r/2 puts mass p below the t value whose
  // u = t / sqrt(t^2 + nu) equals x*/r. Integrate that mass independently.
  for (int n : {5, 15, 21}) {
    for (double s : {0.1, 0.4272, 1.0, 2.0}) {
      for (double p : {0.01, 0.05, 0.5, 0.95, 0.99}) {
        const int nu = n - 1;
        const double h = land::H(n, s, p);
        const double x = -(s * h / std::sqrt(nu) + 0.5 * s * s);
        const double r = std::sqrt(x * x + s * s * nu / n);
        const long double c = -(nu + 1) * r / 2;
        const long double below = tilted_mass(nu, c, -1, x / r);
        const long double total = tilted_mass(nu, c, -1, 1);
        EXPECT_NEAR(static_cast<double>(below / total), p, 1e-11)
            << "n=" << n << " s=" << s << " p=" << p << " H=" << h;
      }
    }
  }
}

TEST(LandH, TendsToStudentTAsSpreadVanishes) {
  // As s -> 0 the tilt vanishes, the equation becomes x sqrt(nu) = t s sqrt(nu/n) with t
  // the Student t p-quantile, and H -> -t sqrt(nu/n). H is smooth in s, so one Richardson
  // step, 2 H(s/2) - H(s), removes the first-order term. t from R: qt(p, n - 1).
  struct row {
    double n, p, t;
  };
  const row rows[] = {
      {3.5, 0.025, -3.5746548420036932}, {3.5, 0.1, -1.7302509288071759},
      {3.5, 0.9, 1.7302509288071761},    {3.5, 0.99, 5.3531111730308867},
      {4, 0.025, -3.1824463052837091},   {4, 0.99, 4.5407028585681317},
      {6, 0.1, -1.4758840488244802},     {6, 0.9, 1.4758840488244804},
      {15, 0.025, -2.1447866879178044},  {15, 0.99, 2.6244940675900508},
      {30, 0.1, -1.3114336473015509},    {30, 0.99, 2.4620213601504117},
  };
  const double s = 1e-4;
  for (const row& c : rows) {
    const double limit = -c.t * std::sqrt((c.n - 1) / c.n);
    const double extrapolated = 2 * land::H(c.n, s / 2, c.p) - land::H(c.n, s, c.p);
    EXPECT_NEAR(extrapolated, limit, 2e-7) << "n=" << c.n << " p=" << c.p;
  }
  // p = 1/2: the Student quantile is 0 and H vanishes with s.
  for (double n : {3.5, 4.0, 15.0, 30.0}) EXPECT_NEAR(land::H(n, 1e-5, 0.5), 0, 1e-8) << n;
}

TEST(LandH, DecreasesInProbability) {
  struct row {
    double n, s;
  };
  const row rows[] = {{3, 0.5}, {3.5, 1}, {5, 2}, {10, 3}, {15, 0.4272}, {50, 0.1}};
  const double ps[] = {0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5,
                       0.75,  0.9,  0.95,  0.975, 0.99, 0.995};
  for (const row& c : rows) {
    double previous = land::H(c.n, c.s, ps[0]);
    ASSERT_TRUE(std::isfinite(previous)) << "n=" << c.n << " s=" << c.s;
    for (double p : ps) {
      if (p == ps[0]) continue;
      const double h = land::H(c.n, c.s, p);
      EXPECT_LT(h, previous) << "n=" << c.n << " s=" << c.s << " p=" << p;
      previous = h;
    }
  }
}

TEST(LandH, EqualTailedPairIsTheTwoOneSidedValues) {
  struct row {
    double n, s, conf;
  };
  const row rows[] = {
      {3, 1, 0.9},     {3.5, 0.3, 0.95}, {15, 0.4272, 0.9}, {15, 0.4272, 0.99},
      {40, 2, 0.5},    {8, 0.05, 1e-6},  {6, 1.5, 0.999999},
      // c is about 1e-6: the upper member's root is out of reach (NaN), the lower is not.
      {3, 1, 1 - 2e-6},
  };
  for (const row& r : rows) {
    const double c = (1 - r.conf) * 0.5;
    const land::interval pair = land::H_two_sided_equal_tailed(r.n, r.s, r.conf);
    EXPECT_TRUE(same(pair.lower, land::H(r.n, r.s, 1 - c))) << "n=" << r.n << " conf=" << r.conf;
    EXPECT_TRUE(same(pair.upper, land::H(r.n, r.s, c))) << "n=" << r.n << " conf=" << r.conf;
    ASSERT_TRUE(std::isfinite(pair.lower));
    if (std::isfinite(pair.upper)) {
      EXPECT_LE(pair.lower, pair.upper) << "n=" << r.n << " conf=" << r.conf;
    }
  }
  const land::interval one_nan = land::H_two_sided_equal_tailed(3, 1, 1 - 2e-6);
  EXPECT_TRUE(std::isnan(one_nan.upper));
  // conf = 0.9 is the pair (H at 0.95, H at 0.05), up to the rounding of 1 - 0.05.
  const land::interval ninety = land::H_two_sided_equal_tailed(15, 0.4272, 0.9);
  EXPECT_NEAR(ninety.lower, land::H(15, 0.4272, 0.95), 1e-12);
  EXPECT_NEAR(ninety.upper, land::H(15, 0.4272, 0.05), 1e-12);
}

TEST(LandH, DomainBoundaries) {
  // Accepted: n = 3 exactly and a non-integer n (nu = 2.5).
  EXPECT_TRUE(std::isfinite(land::H(3, 1, 0.5)));
  EXPECT_TRUE(std::isfinite(land::H(3.5, 1, 0.5)));
  EXPECT_TRUE(std::isfinite(land::H(3.5, 0.2, 0.05)));

  struct row {
    double n, s, p;
  };
  const row outside[] = {
      {std::nextafter(3.0, 0.0), 1, 0.5}, {2, 1, 0.5}, {-INFINITY, 1, 0.5},
      {3, 0, 0.5},   {3, -1, 0.5},  {3, 1, 0},   {3, 1, 1},    {3, 1, -0.5},
      {3, 1, 1.5},   {nan, 1, 0.5}, {3, nan, 0.5}, {3, 1, nan},
      // No finite degrees of freedom, or an s whose walk step or A overflows.
      {INFINITY, 1, 0.5}, {15, INFINITY, 0.5}, {15, 1.4e154, 0.5}, {1e300, 1e5, 0.5},
  };
  for (const row& r : outside) {
    land::reset_eval_count();
    EXPECT_TRUE(std::isnan(land::H(r.n, r.s, r.p))) << r.n << " " << r.s << " " << r.p;
    EXPECT_EQ(land::eval_count(), 0) << "nothing is integrated outside the domain";
    const land::interval pair = land::H_two_sided_equal_tailed(r.n, r.s, r.p);
    EXPECT_TRUE(std::isnan(pair.lower) && std::isnan(pair.upper)) << r.n << " " << r.s << " " << r.p;
  }
}

// At a subnormal s the root is a rounding residue of order 1e-16, and dividing it by s
// overflows: such an H is NaN, never an infinity.
TEST(LandH, OverflowingHIsNaN) {
  const double tiny = std::numeric_limits<double>::denorm_min();
  const double p = 0.029520441153977228;
  EXPECT_TRUE(std::isnan(land::H_nu2_exact(tiny, p)));
  const land::interval umpu = land::H_two_sided_umpu(3, tiny, 1 - 2 * p);
  EXPECT_FALSE(std::isinf(umpu.lower) || std::isinf(umpu.upper));
}

// Above the level 1 - 1e-7 the quantiles Land's equation needs are accumulated up towards
// 1 with an absolute rounding of up to 1e-13, too much of the upper tail to resolve it: H,
// the limits and the equal-tailed member at such levels are NaN, at once. These were wrong
// numbers (R's land_h(10, 1, 1e-15) = H(10, 1, 1 - 1e-15) was -10.298142, the truth
// -10.171961; land_h(500, 0.1, 1e-15) was -36.42 against -8.067). The closed form for three
// observations needs no quantile and keeps every level.
TEST(LandH, LevelsBeyondResolutionAreNaN) {
  for (double tail : {1e-12, 1e-14, 1e-15, 1e-16}) {
    EXPECT_TRUE(std::isnan(land::H(10, 1, 1 - tail))) << tail;
  }
  const double beyond = 1 - 1e-15;
  EXPECT_TRUE(std::isnan(land::H(500, 0.1, beyond)));
  EXPECT_TRUE(std::isnan(land::H(3, 0.5, beyond)));
  EXPECT_TRUE(std::isnan(land::land_limit(500, 1, 0.1, beyond)));
  EXPECT_TRUE(std::isnan(land::lognormal_lcl(500, 1, 0.1, beyond)));
  EXPECT_TRUE(std::isnan(land::lognormal_ucl(500, 1, 0.1, 1e-15)));  // 1 - conf beyond
  land::reset_eval_count();
  EXPECT_TRUE(std::isnan(land::H(20, 1, beyond)));
  EXPECT_EQ(land::eval_count(), 0);
  // The equal-tailed pair at confidence 1 - 2e-12: the lower member needs 1 - 1e-12, the
  // upper one 1e-12, which the lower tail resolves.
  const land::interval pair = land::H_two_sided_equal_tailed(20, 1, 1 - 2e-12);
  EXPECT_TRUE(std::isnan(pair.lower));
  EXPECT_TRUE(std::isfinite(pair.upper));
  // At 1 - 1e-7 itself H is resolved; for three observations it agrees with the closed
  // form, which stays finite further out.
  EXPECT_NEAR(land::H(3, 1, 1 - 1e-7), land::H_nu2_exact(1, 1 - 1e-7), 1e-9);
  EXPECT_TRUE(std::isfinite(land::H_nu2_exact(0.5, beyond)));
}

// H at the extremes of s and n, against Land's equation solved in mpmath for
// y = -x* - s^2/2 itself, in which H keeps its digits however small y is:
//   /usr/bin/python3 tools/h_extremes_reference.py --jobs 4 tiny-s   (and huge-n)
// Each row is n, s, p and H.
struct h_case {
  double n, s, p;
  long double h;
};

// The root of Land's equation at these arguments, -(s^2/2 + s H/sqrt(nu)): the log-scale
// distance from ybar down to the limit, which the limits need and H amplifies by sqrt(nu)/s.
long double reference_root(const h_case& c) {
  const long double s = c.s;
  return -(s * s / 2 + s * c.h / std::sqrt(static_cast<long double>(c.n) - 1));
}

// The limits' own accuracy: the root relative to max(1, |x*|), 1.1e-14 up to p = 0.9 and
// 2e-13 for p = 0.95 to 0.995 (accuracy_test.cpp, OneSided).
void expect_limits_hold_their_root(const h_case& c) {
  const long double x = reference_root(c);
  const double tol = (c.p > 0.9 ? 2e-13 : 1.1e-14) * std::fmax(1.0, std::fabs(static_cast<double>(x)));
  EXPECT_NEAR(land::land_limit(c.n, 0, c.s, c.p), static_cast<double>(-x), tol)
      << "n=" << c.n << " s=" << c.s << " p=" << c.p;
  EXPECT_NEAR(std::log(land::lognormal_lcl(c.n, 0, c.s, c.p)), static_cast<double>(-x), tol)
      << "n=" << c.n << " s=" << c.s << " p=" << c.p;
  // The equal-tailed interval at 0.9 ends at the limits at levels 0.95 and 0.05.
  if (c.p == 0.05 || c.p == 0.95) {
    const land::interval pair = land::lognormal_interval_equal_tailed(c.n, 0, c.s, 0.9);
    EXPECT_NEAR(std::log(c.p > 0.5 ? pair.lower : pair.upper), static_cast<double>(-x), tol)
        << "n=" << c.n << " s=" << c.s << " p=" << c.p;
  }
}

// With a tiny spread the root is of the size s/sqrt(n), and searched to the limits'
// absolute tolerance of 5e-15 it held no digit of H: H(10, 1e-15, 0.05) was -1.5e-15 for
// 1.739, H(10, 1e-12, .) 9.3e-5 off, H(1e4, 1e-9, .) 1e-4 off, and the closed form for
// three observations lost its logarithm's digits (3e-4 off at 1e-12). Now H is held to
// 1e-10 (measured 2.7e-11, the tilted t quantile's own error, at n = 10, p = 0.95), the
// equal-tailed pair with it, and the UMPU pair tends to Student's +-t(1 - alpha/2)
// sqrt(nu/n) (mpmath, betainc, at 50 digits); the limits keep their accuracy. Below
// 1e-150, where s^2 underflows, H is NaN and the limits are still right.
TEST(LandH, TinySpreadsOfTheLogarithms) {
  const h_case cases[] = {
      {3, 1e-06, 0.05, 2.38416125723042525820633L},
      {3, 1e-06, 0.95, -2.384155228214710805698235L},
      {3, 1e-09, 0.05, 2.384158245731586636490056L},
      {3, 1e-09, 0.95, -2.384158239702569762273454L},
      {3, 1e-12, 0.05, 2.384158242720093282219474L},
      {3, 1e-12, 0.95, -2.384158242714063105564368L},
      {3, 1e-15, 0.05, 2.384158242717081788870688L},
      {3, 1e-15, 0.95, -2.384158242717074598913143L},
      {3, 1e-150, 0.05, 2.384158242717078774362831L},
      {3, 1e-150, 0.95, -2.384158242717077613421L},
      {10, 1e-06, 0.05, 1.739044182702569023137029L},
      {10, 1e-06, 0.95, -1.739043062601560568137463L},
      {10, 1e-09, 0.05, 1.739043623211418948303828L},
      {10, 1e-09, 0.95, -1.739043622091317443039158L},
      {10, 1e-12, 0.05, 1.739043622651928494132615L},
      {10, 1e-12, 0.95, -1.739043622650807895817171L},
      {10, 1e-15, 0.05, 1.739043622651369003679139L},
      {10, 1e-15, 0.95, -1.739043622651367386270645L},
      {10, 1e-150, 0.05, 1.739043622651368443628635L},
      {10, 1e-150, 0.95, -1.739043622651367946321149L},
      {1e4, 1e-06, 0.05, 1.644923794484585749952699L},
      {1e4, 1e-06, 0.95, -1.644923767422783725981495L},
      {1e4, 1e-09, 0.05, 1.644923780966804437117619L},
      {1e4, 1e-09, 0.95, -1.644923780939742231749753L},
      {1e4, 1e-12, 0.05, 1.644923780953287066796917L},
      {1e4, 1e-12, 0.95, -1.644923780953259601247647L},
      {1e4, 1e-15, 0.05, 1.644923780953273549427008L},
      {1e4, 1e-15, 0.95, -1.644923780953273118617556L},
      {1e4, 1e-150, 0.05, 1.644923780953273535896107L},
      {1e4, 1e-150, 0.95, -1.644923780953273132148457L},
  };
  constexpr double tol = 1e-10;
  for (const h_case& c : cases) {
    const double want = static_cast<double>(c.h);
    EXPECT_NEAR(land::H(c.n, c.s, c.p), want, tol * std::fabs(want))
        << "n=" << c.n << " s=" << c.s << " p=" << c.p;
    if (c.n == 3) {
      EXPECT_NEAR(land::H_nu2_exact(c.s, c.p), want, tol * std::fabs(want)) << "s=" << c.s;
    }
    // The equal-tailed pair at 0.9 is H at 0.95 and 0.05 (up to 1 - 0.9 rounding: 3e-17
    // of a level).
    const land::interval pair = land::H_two_sided_equal_tailed(c.n, c.s, 0.9);
    EXPECT_NEAR(c.p > 0.5 ? pair.lower : pair.upper, want, tol * std::fabs(want))
        << "n=" << c.n << " s=" << c.s;
    expect_limits_hold_their_root(c);
  }
  // At p = 1/2 H vanishes with s.
  for (double n : {3.0, 10.0, 1e4}) {
    for (double s : {1e-9, 1e-15, 1e-150}) {
      EXPECT_NEAR(land::H(n, s, 0.5), 0, tol) << "n=" << n << " s=" << s;
    }
  }
  const struct {
    double n, t;  // -qt(0.025, n - 1) sqrt((n - 1)/n)
  } student[] = {{3, 3.5131012427597843342}, {10, 2.146070717911994664}, {1e4, 1.960103251107802489}};
  for (const auto& c : student) {
    for (double s : {1e-15, 1e-150}) {
      const land::interval umpu = land::H_two_sided_umpu(c.n, s, 0.95);
      EXPECT_NEAR(umpu.lower, -c.t, tol * c.t) << "n=" << c.n << " s=" << s;
      EXPECT_NEAR(umpu.upper, c.t, tol * c.t) << "n=" << c.n << " s=" << s;
    }
  }
  // Below 1e-150: NaN, the limits (ybar = 1 less a root of 5e-161) still right.
  const double below = std::nextafter(1e-150, 0.0);
  for (double s : {below, 1e-200, std::numeric_limits<double>::denorm_min()}) {
    EXPECT_TRUE(std::isnan(land::H(10, s, 0.05))) << s;
    EXPECT_TRUE(std::isnan(land::H_nu2_exact(s, 0.05))) << s;
    EXPECT_TRUE(std::isnan(land::H_two_sided_umpu(10, s, 0.95).upper)) << s;
    EXPECT_NEAR(land::land_limit(10, 1, s, 0.05), 1, 1e-14) << s;
    EXPECT_NEAR(land::lognormal_ucl(10, 1, s, 0.95), std::exp(1.0), 1e-14) << s;
    const land::interval umpu = land::lognormal_interval_umpu(10, 1, s, 0.95);
    EXPECT_NEAR(umpu.upper, std::exp(1.0), 1e-14) << s;
  }
}

// With very many observations the root lies at -s^2/2 - s H/sqrt(nu), and H is held only
// in its last digits: H(n, 0.5, 0.05), 1.74463 in the limit, was 1.74453 at n = 1e25,
// 1.77636 at 1e30, 0 at 1e50 and 1e100, 5.55e60 at 1e154 and 1.11e138 at 1e308, and 1.1e-6
// off at 1e18 for s = 1. H is NaN wherever the root's digits cannot hold it to 1e-9 of
// max(1, |H|), and is returned everywhere below s sqrt(n - 1) = 1.2e6 (h_digits_onset);
// beyond s sqrt(n - 1) = 1e8 the root's relative resolution alone moves it by 7e-8 and
// more. Where it is returned it is right to 7.5e-10 (measured 2.4e-10 at n = 1e14,
// s = 0.1, p = 0.5 in the grid huge-n). The limits keep their accuracy throughout.
TEST(LandH, VeryManyObservations) {
  const h_case cases[] = {
      {1e9, 0.1, 0.05, 1.648964924560384385955955L},
      {1e9, 0.1, 0.95, -1.648956344203733658803529L},
      {1e9, 0.5, 0.05, 1.744653498687914633705387L},
      {1e9, 0.5, 0.95, -1.744607964690615236597839L},
      {1e9, 1.0, 0.05, 2.014577091463110215906299L},
      {1e9, 1.0, 0.95, -2.014475001072192919580302L},
      {1e9, 3.0, 0.05, 3.857712905709222436648332L},
      {1e9, 3.0, 0.95, -3.857334487942585674967081L},
      {1e12, 0.1, 0.05, 1.64896076932973940278517L},
      {1e12, 0.1, 0.95, -1.648960497995038122894561L},
      {1e12, 0.5, 0.05, 1.744631450471895678484999L},
      {1e12, 0.5, 0.95, -1.744630010560474604530818L},
      {1e12, 1.0, 0.05, 2.014527657991947025273887L},
      {1e12, 1.0, 0.95, -2.014524429610330859824076L},
      {1e12, 3.0, 0.05, 3.857529670547786366702329L},
      {1e12, 3.0, 0.95, -3.857517703927324293077706L},
      {1e13, 0.1, 0.05, 1.648960676563523763813931L},
      {1e13, 0.1, 0.95, -1.648960590759957058699092L},
      {1e13, 0.5, 0.05, 1.74463095818511443289458L},
      {1e13, 0.5, 0.95, -1.744630502845142192841849L},
      {1e13, 1.0, 0.05, 2.014526554250870191704373L},
      {1e13, 1.0, 0.95, -2.014525533346963526516286L},
      {1e13, 3.0, 0.05, 3.857525579317745243007739L},
      {1e13, 3.0, 0.95, -3.857521795140089112813038L},
      {1e14, 0.1, 0.05, 1.64896064722841082216864L},
      {1e14, 0.1, 0.5, 1.658374792703143339110675e-11L},
      {1e14, 0.1, 0.95, -1.648960620094940330027703L},
      {1e14, 0.5, 0.05, 1.744630802510593876190831L},
      {1e14, 0.5, 0.95, -1.744630658519451383817608L},
      {1e14, 1.0, 0.05, 2.014526205217775681049636L},
      {1e14, 1.0, 0.95, -2.014525882379613620483185L},
      {1e14, 3.0, 0.05, 3.85752428555907689066076L},
      {1e14, 3.0, 0.95, -3.857523088897029834763721L},
      {1e16, 0.1, 0.05, 1.648960635018342150945452L},
      {1e16, 0.1, 0.95, -1.648960632304994737516052L},
      {1e16, 0.5, 0.05, 1.744630737714568322180931L},
      {1e16, 0.5, 0.95, -1.744630723315453687597406L},
      {1e16, 1.0, 0.05, 2.014526059940578533356355L},
      {1e16, 1.0, 0.95, -2.014526027656761882340755L},
      {1e16, 3.0, 0.05, 3.857523747061061121850126L},
      {1e16, 3.0, 0.95, -3.857523627394855564230594L},
      {1e20, 0.1, 0.05, 1.648960633675235309584491L},
      {1e20, 0.1, 0.95, -1.648960633648101434813291L},
      {1e20, 0.5, 0.05, 1.744630730587006672589037L},
      {1e20, 0.5, 0.95, -1.744630730443015102361974L},
      {1e20, 1.0, 0.05, 2.0145260439600892889581L},
      {1e20, 1.0, 0.95, -2.014526043637250632992062L},
      {1e20, 3.0, 0.05, 3.85752368782628887974809L},
      {1e20, 3.0, 0.95, -3.857523686629625886935236L},
  };
  constexpr double tol = 7.5e-10;
  for (const h_case& c : cases) {
    const double want = static_cast<double>(c.h);
    const double got = land::H(c.n, c.s, c.p);
    const double spread = c.s * std::sqrt(c.n - 1);
    const std::string where = "n=" + std::to_string(c.n) + " s=" + std::to_string(c.s) +
                              " p=" + std::to_string(c.p);
    if (spread < 1.2e6) {
      EXPECT_FALSE(std::isnan(got)) << where;
    }
    if (spread > 1e8) {
      EXPECT_TRUE(std::isnan(got)) << where;
    }
    if (!std::isnan(got)) {
      EXPECT_NEAR(got, want, tol * std::fmax(1.0, std::fabs(want))) << where;
    }
    expect_limits_hold_their_root(c);
  }
  for (double n : {1e18, 1e25, 1e30, 1e50, 1e100, 1e154, 1e308}) {
    EXPECT_TRUE(std::isnan(land::H(n, 0.5, 0.05))) << n;
  }
  EXPECT_TRUE(std::isnan(land::H(1e18, 1, 0.05)));
  EXPECT_TRUE(std::isnan(land::H(1e20, 0.1, 0.05)));
  // The pairs follow: NaN as H is, their data-scale intervals finite.
  EXPECT_TRUE(std::isnan(land::H_two_sided_equal_tailed(1e18, 1, 0.9).upper));
  const land::interval umpu = land::H_two_sided_umpu(1e18, 1, 0.95);
  EXPECT_TRUE(std::isnan(umpu.lower) && std::isnan(umpu.upper));
  const land::interval data = land::lognormal_interval_umpu(1e18, 0, 1, 0.95);
  EXPECT_NEAR(std::log(data.lower), 0.5, 1e-8);
  EXPECT_NEAR(std::log(data.upper), 0.5, 1e-8);
  EXPECT_LT(data.lower, data.upper);
}

TEST(LandH, RootOutOfReachCostsTwoHundredThreeEvaluations) {
  // n = 3, s = 1, p = 1e-6: the walk step is 5 and the root lies far below -1000. The
  // downward walk evaluates 0, -5, ..., -995 (200 points) and stops at -1000 untested; the
  // upward walk evaluates 0 once; the solver evaluates both ends, finds g > 0 at both and
  // gives NaN. Each evaluation of g computes one tilted t quantile, so count those calls
  // in the same equation rebuilt from its pieces, and record |x| = sqrt(r^2 - A), with
  // r = -2b, at each call.
  const double n = 3, s = 1, p = 1e-6;
  const double a = s * s * (n - 1) / n;
  std::vector<double> distance;
  land::reset_eval_count();
  const double root = land::land_root(n, s, [&distance, a, p](double nu, double b) {
    distance.push_back(std::sqrt(std::fmax(4 * b * b - a, 0.0)));
    return land::tilted_t_quantile(nu, b, p);
  });
  const std::int64_t integrand_calls = land::eval_count();
  EXPECT_TRUE(std::isnan(root));
  ASSERT_EQ(distance.size(), 203u);
  for (int k = 0; k < 200; ++k) EXPECT_NEAR(distance[k], 5.0 * k, 1e-6) << k;
  EXPECT_NEAR(distance[200], 0, 1e-6);     // upward walk: g(0) > 0, no move
  EXPECT_NEAR(distance[201], 1000, 1e-6);  // solver: the lower end, first reached here
  EXPECT_NEAR(distance[202], 0, 1e-6);     // solver: the upper end

  // land::H makes the same quantile computations: same NaN and the same integrand count.
  land::reset_eval_count();
  EXPECT_TRUE(std::isnan(land::H(n, s, p)));
  EXPECT_EQ(land::eval_count(), integrand_calls);
}

}  // namespace
