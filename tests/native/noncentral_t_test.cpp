// The noncentral t distribution against independent truth: Student's t (the library's
// incomplete-beta implementation, which shares nothing with the mixture integral) at
// delta = 0 for real degrees of freedom down to 1e-300, the closed form for two degrees of
// freedom, the normal law that T approaches for very many degrees of freedom, and the
// values that are exact by construction (t = 0, infinite t). The searches are checked by
// what they invert. The 40-digit comparisons are in accuracy_test.cpp.
#include <cfloat>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "land.h"
#include "normal.h"

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

long double normal_cdf_l(long double z) { return 0.5L * std::erfc(-z / std::sqrt(2.0L)); }

double rel_err(long double got, long double want) {
  return static_cast<double>(std::fabs(got - want) / std::fabs(want));
}

TEST(NormalLaw, QuantileAndLogDistributionFunction) {
  // Against mpmath at 50 digits: the quantile from 1e-300 to 1 - 1e-10 (the upper half
  // through 1 - p, exact there), and log Phi(z) from -1e4, where Phi itself underflows, to
  // 40, where it is -Phi(-40) = -3.7e-350, below the doubles.
  const struct {
    double p;
    long double z;
  } quantiles[] = {{1e-300, -37.047096299361199237L}, {1e-100, -21.273453560965324294L},
                   {1e-10, -6.3613409024040561991L},  {0.01, -2.3263478740408410931L},
                   {0.3, -0.52440051270804081597L},   {0.4999999, -2.5066282747031065135e-7L},
                   {0.95, 1.6448536269514722843L},    {1 - 1e-10, 6.3613408896974218642L}};
  for (const auto& c : quantiles) {
    EXPECT_LE(rel_err(land::normal_quantile(c.p), c.z), 4e-16) << c.p;
  }
  const struct {
    double z;
    long double log_cdf;
  } logs[] = {{-1e4, -50000010.129278915181L}, {-100, -5005.5242086942050886L},
              {-37.5, -707.66898931750719107L}, {-37, -689.0305855768905936L},
              {-20, -203.91715537109726394L},  {-1, -1.8410216450092635058L},
              {0, -0.69314718055994530942L},   {3, -0.0013508099647481937988L},
              {10, -7.619853024160526066e-24L}};
  // Above 0 the value is about -Phi(-z), which erfc gives to the rounding of its argument
  // z/sqrt(2): 2 (z^2/2) 2^-53 relative.
  for (const auto& c : logs) {
    EXPECT_LE(rel_err(land::log_normal_cdf(c.z), c.log_cdf), (4 + c.z * c.z) * 0x1p-53) << c.z;
  }
  EXPECT_LE(std::fabs(land::log_normal_cdf(40)), 1e-300);
}

TEST(NoncentralT, NoNoncentralityIsStudentsT) {
  // Both tails from their own ends, each against Student's t at t and at -t; the
  // tolerance is the two implementations' accuracy (2e-13 each, students_t_test.cpp).
  // A tail below the normal range must be below it here too. At nu = 20 Stirling's series for
  // the density's constant starts, and its first term left out is largest.
  for (double nu : {1e-300, 1e-10, 0.001, 0.5, 1.0, 2.0, 3.0, 7.3, 20.0, 30.0, 1000.0, 1e6}) {
    for (double t : {-1e10, -40.0, -3.0, -0.3, 0.01, 1.0, 8.0, 1e3, 1e8}) {
      const double tails[2] = {land::noncentral_t_cdf(nu, 0, t), land::noncentral_t_ccdf(nu, 0, t)};
      const double student[2] = {land::students_t_cdf(nu, t), land::students_t_cdf(nu, -t)};
      for (int i = 0; i < 2; ++i) {
        if (student[i] < DBL_MIN) {
          EXPECT_LT(tails[i], DBL_MIN) << nu << " " << t << " tail " << i;
        } else {
          EXPECT_LE(rel_err(tails[i], student[i]), 4e-13) << nu << " " << t << " tail " << i;
        }
      }
    }
  }
}

TEST(NoncentralT, TwoDegreesOfFreedomInClosedForm) {
  // With nu = 2, x^2 is exponential with mean 1 and the mixture integrates in closed form:
  //   P(T <= t) = Phi(-delta) + t/r e^(-delta^2/r^2) Phi(delta t/r),  r = sqrt(t^2 + 2),
  // and P(T > t) = Phi(delta) - t/r e^(-delta^2/r^2) Phi(delta t/r). Each is taken where its
  // two terms do not cancel (in long double): P(T <= t) for t > 0, P(T > t) for t < 0.
  // At t = delta = 1e4 the normal factor rises from 0 to 1 within 1e-3 of x = 1 (its last
  // 1e-8 within 1e-4), a step in the integrand that its knees must hold.
  for (double delta : {-30.0, -3.0, -0.5, 0.0, 1.0, 5.0, 40.0, 1e4}) {
    for (double scale : {0.2, 0.9, 1.0, 1.1, 3.0, 100.0, 0.0}) {
      for (double sign : {1.0, -1.0}) {
        // scale 0 stands for t = delta itself
        const double t = scale == 0 ? sign * delta : sign * scale * (std::fabs(delta) + 1);
        if (t == 0) continue;
        const long double r = std::sqrt(static_cast<long double>(t) * t + 2);
        const long double term = t / r * std::exp(-static_cast<long double>(delta) * delta /
                                                  (r * r)) * normal_cdf_l(delta * t / r);
        if (t > 0) {
          const long double want = normal_cdf_l(-delta) + term;
          EXPECT_LE(rel_err(land::noncentral_t_cdf(2, delta, t), want), 1e-13)
              << "delta " << delta << " t " << t;
        } else {
          const long double want = normal_cdf_l(delta) - term;
          if (want < 1e-300L) continue;
          EXPECT_LE(rel_err(land::noncentral_t_ccdf(2, delta, t), want), 1e-13)
              << "delta " << delta << " t " << t;
        }
      }
    }
  }
}

TEST(NoncentralT, ManyDegreesOfFreedomApproachTheNormal) {
  // T = (Z + delta)/x with x - 1 of spread 1/sqrt(2 nu): P(T <= t) = E Phi(z + t (x - 1)),
  // z = t - delta, which is Phi(z) to |z| (phi/Phi)(z) t^2/(4 nu) relative, below 1e-24 here
  // at nu = 1e30.
  for (double delta : {-5.0, 0.0, 2.0, 30.0}) {
    for (double z : {-30.0, -3.0, 0.5, 8.0}) {
      const double t = delta + z;
      EXPECT_LE(rel_err(land::noncentral_t_cdf(1e30, delta, t), normal_cdf_l(z)), 1e-13)
          << delta << " " << z;
      EXPECT_LE(rel_err(land::noncentral_t_ccdf(1e30, delta, t), normal_cdf_l(-z)), 1e-13)
          << delta << " " << z;
    }
  }
}

TEST(NoncentralT, ExactValuesAndDomain) {
  // t = 0: Phi(-delta) = 0.066807201268858066 and its complement; t = +-inf: 0 and 1.
  EXPECT_LE(rel_err(land::noncentral_t_cdf(5, 1.5, 0), 0.066807201268858066L), 1e-15);
  EXPECT_LE(rel_err(land::noncentral_t_ccdf(5, 1.5, 0), 0.933192798731141934L), 1e-15);
  EXPECT_EQ(land::noncentral_t_cdf(5, 1.5, inf), 1);
  EXPECT_EQ(land::noncentral_t_ccdf(5, 1.5, inf), 0);
  EXPECT_EQ(land::noncentral_t_cdf(5, 1.5, -inf), 0);
  EXPECT_EQ(land::noncentral_t_ccdf(5, 1.5, -inf), 1);
  // A tail far below the doubles is 0, and its complement 1.
  EXPECT_EQ(land::noncentral_t_ccdf(14, -1e4, 1.5), 0);
  EXPECT_EQ(land::noncentral_t_cdf(14, -1e4, 1.5), 1);
  // NaN outside the domain: nu in [1e-300, 1e300], finite delta (and t for the search of
  // delta), t not NaN, 0 < p < 1.
  for (double nu : {0.0, -1.0, 1e-301, 1e301, inf, nan}) {
    EXPECT_TRUE(std::isnan(land::noncentral_t_cdf(nu, 1, 1))) << nu;
    EXPECT_TRUE(std::isnan(land::noncentral_t_ccdf(nu, 1, 1))) << nu;
    EXPECT_TRUE(std::isnan(land::noncentral_t_quantile(nu, 1, 0.5))) << nu;
    EXPECT_TRUE(std::isnan(land::noncentral_t_delta(nu, 1, 0.5))) << nu;
  }
  for (double x : {inf, -inf, nan}) {
    EXPECT_TRUE(std::isnan(land::noncentral_t_cdf(5, x, 1))) << x;
    EXPECT_TRUE(std::isnan(land::noncentral_t_ccdf(5, x, 1))) << x;
    EXPECT_TRUE(std::isnan(land::noncentral_t_quantile(5, x, 0.5))) << x;
    EXPECT_TRUE(std::isnan(land::noncentral_t_delta(5, x, 0.5))) << x;
  }
  EXPECT_TRUE(std::isnan(land::noncentral_t_cdf(5, 1, nan)));
  EXPECT_TRUE(std::isnan(land::noncentral_t_ccdf(5, 1, nan)));
  for (double p : {0.0, 1.0, -0.5, 1.5, nan}) {
    EXPECT_TRUE(std::isnan(land::noncentral_t_quantile(5, 1, p))) << p;
    EXPECT_TRUE(std::isnan(land::noncentral_t_delta(5, 1, p))) << p;
  }
}

TEST(NoncentralT, SearchesInvertTheTailTheirLevelLiesIn) {
  // The quantile at p has the tail p below it (the upper tail 1 - p above it, for p above
  // 1/2, which is how it is found), and the noncentrality at (t, p) puts t at its p-quantile.
  // Each to the accuracy of the tail it inverts.
  const double levels[] = {1e-30, 1e-12, 0.02, 0.5, 0.9, 1 - 1e-12};
  for (double nu : {2.0, 9.0, 1e4}) {
    for (double delta : {-20.0, 0.0, 4.0, 300.0}) {
      for (double p : levels) {
        const double t = land::noncentral_t_quantile(nu, delta, p);
        const double tail = p <= 0.5 ? land::noncentral_t_cdf(nu, delta, t)
                                     : land::noncentral_t_ccdf(nu, delta, t);
        EXPECT_LE(rel_err(tail, p <= 0.5 ? p : 1 - p), 1e-12) << nu << " " << delta << " " << p;
        const double d = land::noncentral_t_delta(nu, t, p);
        EXPECT_LE(std::fabs(d - delta), 1e-12 * std::fmax(1.0, std::fabs(delta)))
            << nu << " " << delta << " " << p << " t " << t;
      }
    }
  }
}

TEST(NoncentralT, SearchesReachTheTailFloorAndNoFurther) {
  // Down to a tail of noncentral_tail_floor (2^-1022) the quantile at delta = 0 is Student's
  // t's, to the accuracy of the tails (within 7.1e-14 measured, at two degrees of freedom),
  // and the noncentrality that puts Student's quantile at that level is 0. Below the floor
  // the tails are 0 or subnormals of few digits, and both searches are NaN: they stopped at
  // the edge of the underflow instead (at nu = 100 a level of 1e-310 gave -12109.3 for
  // Student's -12189.8).
  const double floor = land::noncentral_tail_floor;
  for (double nu : {2.0, 9.0, 100.0}) {
    for (double p : {1e-300, 3e-308, floor}) {
      const double t = land::students_t_quantile(nu, p);
      EXPECT_LE(rel_err(land::noncentral_t_quantile(nu, 0, p), t), 2e-13) << nu << " " << p;
      // at two degrees of freedom the points lie beyond 1e45, out of the search's reach
      if (nu > 2) {
        EXPECT_LE(std::fabs(land::noncentral_t_delta(nu, t, p)), 1e-12) << nu << " " << p;
      }
    }
    for (double p : {std::nextafter(floor, 0.0), 1e-310, 4.9e-324}) {
      EXPECT_TRUE(std::isnan(land::noncentral_t_quantile(nu, 0, p))) << nu << " " << p;
      EXPECT_TRUE(std::isnan(land::noncentral_t_delta(nu, -1e3, p))) << nu << " " << p;
      EXPECT_TRUE(std::isnan(land::tolerance_factor(nu + 1, 0.95, p))) << nu << " " << p;
      EXPECT_TRUE(std::isnan(land::exceedance_ucl(nu + 1, 0, 1, 2, p))) << nu << " " << p;
    }
  }
}

}  // namespace
