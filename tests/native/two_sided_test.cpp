// The unbiased two-sided acceptance region of the tilted t distribution. For a tilt the
// limits are checked against the two conditions that define them, re-integrated here with
// a composite Gauss-Legendre rule of its own (nodes found by Newton's method in long
// double); without tilt the region is the Student's t interval.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "land.h"

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr long double pi_l = 3.141592653589793238462643383279502884L;
constexpr long double half_pi = pi_l / 2;

// Nodes and weights of the n-point Gauss-Legendre rule on [-1, 1]: the roots of P_n by
// Newton's method from Chebyshev-like starting points, w = 2 / ((1 - x^2) P_n'(x)^2).
struct gauss_legendre {
  std::vector<long double> x, w;
  explicit gauss_legendre(int n) {
    for (int i = 0; i < n; ++i) {
      long double z = std::cos(pi_l * (i + 0.75L) / (n + 0.5L));
      long double dp = 0;
      for (int it = 0; it < 100; ++it) {
        long double p0 = 1, p1 = z;  // P_0, P_1, then the three-term recurrence up to P_n
        for (int k = 2; k <= n; ++k) {
          const long double p2 = ((2 * k - 1) * z * p1 - (k - 1) * p0) / k;
          p0 = p1;
          p1 = p2;
        }
        dp = n * (z * p1 - p0) / (z * z - 1);
        const long double step = p1 / dp;
        z -= step;
        if (std::fabs(step) < 1e-19L) break;
      }
      x.push_back(z);
      w.push_back(2 / ((1 - z * z) * dp * dp));
    }
  }
};

const gauss_legendre rule(20);

// The angular density cos(theta)^(nu - 1) exp(q sin theta), q = (nu + 1) b, divided by its
// value at the mode, where q cos^2 = (nu - 1) sin, i.e. sin = 2q / ((nu - 1) + sqrt((nu - 1)^2 + 4q^2)).
struct angular_density {
  long double nu1, q, log_peak, mode;
  angular_density(double nu, double b) : nu1(nu - 1.0L), q((nu + 1.0L) * b) {
    const long double s = 2 * q / (nu1 + std::sqrt(nu1 * nu1 + 4 * q * q));
    mode = std::asin(s);
    log_peak = nu1 * std::log(std::sqrt(1 - s * s)) + q * s;
  }
  long double operator()(long double theta) const {
    const long double c = std::cos(theta);
    if (!(c > 0)) return 0;
    return std::exp(nu1 * std::log(c) + q * std::sin(theta) - log_peak);
  }
};

// Integrals of f and of sin(theta) f over [a, b], composite over the breakpoints of a fixed
// mesh: 400 even panels on (-pi/2, pi/2), the mode, and panels shrinking by halves towards
// both ends of the range, where cos^(nu - 1) is not smooth for fractional nu.
struct masses {
  long double mass = 0, sine = 0;
};

masses integrate(const angular_density& f, long double a, long double b) {
  std::vector<long double> cuts;
  const int panels = 400;
  for (int i = 1; i < panels; ++i) cuts.push_back(-half_pi + pi_l * i / panels);
  for (int k = 1; k <= 64; ++k) {
    const long double d = std::ldexp(pi_l / panels, -k);
    cuts.push_back(-half_pi + d);
    cuts.push_back(half_pi - d);
  }
  cuts.push_back(f.mode);
  std::vector<long double> points = {a, b};
  for (long double c : cuts) {
    if (a < c && c < b) points.push_back(c);
  }
  std::sort(points.begin(), points.end());
  masses m;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const long double mid = (points[i] + points[i + 1]) / 2, half = (points[i + 1] - points[i]) / 2;
    for (std::size_t j = 0; j < rule.x.size(); ++j) {
      const long double theta = mid + half * rule.x[j];
      const long double v = rule.w[j] * half * f(theta);
      m.mass += v;
      m.sine += v * std::sin(theta);
    }
  }
  return m;
}

TEST(TwoSidedRegion, IndependentRuleIsExactOnKnownIntegrals) {
  // The rule itself: with no tilt and nu = 2 the density is cos, mass 2 and sine mass 0;
  // nu = 4 gives cos^3, mass 4/3; over [0, pi/2] cos has sine-weighted mass 1/2.
  const angular_density cos1(2, 0), cos3(4, 0);
  const masses whole1 = integrate(cos1, -half_pi, half_pi);
  EXPECT_NEAR(static_cast<double>(whole1.mass), 2.0, 1e-17);
  EXPECT_NEAR(static_cast<double>(whole1.sine), 0.0, 1e-17);
  EXPECT_NEAR(static_cast<double>(integrate(cos3, -half_pi, half_pi).mass), 4.0 / 3, 1e-17);
  EXPECT_NEAR(static_cast<double>(integrate(cos1, 0, half_pi).sine), 0.5, 1e-17);
}

TEST(TwoSidedRegion, LimitsSatisfyMassAndUnbiasedness) {
  // Both residuals relative to the total mass M (|S| <= M, as |sin| <= 1). The Newton
  // iteration stops once its own integrals meet 1e-14 M; measured against this rule the
  // worst is 1.7e-14 M (nu = 100, b = -10, alpha = 0.05, both conditions), and the bound
  // is three times that.
  for (double nu : {2.0, 2.5, 4.0, 7.3, 20.0, 100.0}) {
    for (double b : {-10.0, -3.0, -1.0, -0.2, -1e-4, 0.05, 0.5, 2.0}) {
      const angular_density f(nu, b);
      const masses whole = integrate(f, -half_pi, half_pi);
      for (double alpha : {0.001, 0.05, 0.2, 0.9}) {
        const land::interval r = land::t_land_two_sided(nu, b, alpha);
        const long double root_nu = std::sqrt(static_cast<long double>(nu));
        const long double theta1 = std::atan(r.lower / root_nu);
        const long double theta2 = std::atan(r.upper / root_nu);
        ASSERT_LT(theta1, theta2) << "nu=" << nu << " b=" << b << " alpha=" << alpha;
        const masses inside = integrate(f, theta1, theta2);
        const long double keep = 1 - static_cast<long double>(alpha);
        const double mass_err = static_cast<double>(std::fabs(inside.mass - keep * whole.mass) / whole.mass);
        const double sine_err = static_cast<double>(std::fabs(inside.sine - keep * whole.sine) / whole.mass);
        EXPECT_LE(mass_err, 5e-14) << "nu=" << nu << " b=" << b << " alpha=" << alpha;
        EXPECT_LE(sine_err, 5e-14) << "nu=" << nu << " b=" << b << " alpha=" << alpha;
      }
    }
  }
}

TEST(TwoSidedRegion, NoTiltGivesTheStudentsTIntervalWithoutEvaluations) {
  for (double nu : {2.0, 3.5, 10.0, 1e3}) {
    for (double alpha : {0.001, 0.05, 0.5, 0.9}) {
      const double t = land::students_t_quantile(nu, 1 - alpha / 2);
      for (double b : {0.0, -0.0}) {
        const std::int64_t before = land::eval_count();
        const land::interval r = land::t_land_two_sided(nu, b, alpha);
        EXPECT_EQ(land::eval_count(), before);
        EXPECT_EQ(r.upper, t) << "nu=" << nu << " alpha=" << alpha;
        EXPECT_EQ(r.lower, -t) << "nu=" << nu << " alpha=" << alpha;
      }
    }
  }
}

TEST(TwoSidedRegion, NegatingTheTiltMirrorsTheRegion) {
  // Each run stops within 1e-14 M of the conditions; a mass error e moves a limit by e/f,
  // f the density there, so the two runs agree only to that, not bit for bit.
  for (double nu : {2.0, 5.5, 30.0}) {
    for (double b : {0.01, 0.3, 1.5}) {
      for (double alpha : {0.02, 0.1, 0.4}) {
        const land::interval plus = land::t_land_two_sided(nu, b, alpha);
        const land::interval minus = land::t_land_two_sided(nu, -b, alpha);
        const double scale = std::fmax(1.0, std::fmax(std::fabs(plus.lower), std::fabs(plus.upper)));
        EXPECT_NEAR(minus.lower, -plus.upper, 1e-12 * scale) << "nu=" << nu << " b=" << b << " alpha=" << alpha;
        EXPECT_NEAR(minus.upper, -plus.lower, 1e-12 * scale) << "nu=" << nu << " b=" << b << " alpha=" << alpha;
      }
    }
  }
}

TEST(TwoSidedRegion, OutsideTheDomainIsNaN) {
  const double below_two = std::nextafter(2.0, 0.0);
  struct args {
    double nu, b, alpha;
  };
  for (const args& a : std::vector<args>{{below_two, 0.3, 0.05},
                                         {below_two, 0.0, 0.05},
                                         {1.0, 0.3, 0.05},
                                         {nan, 0.3, 0.05},
                                         {nan, 0.0, 0.05},
                                         {5, 0.3, 0.0},
                                         {5, 0.3, 1.0},
                                         {5, 0.3, -0.1},
                                         {5, 0.3, 1.5},
                                         {5, 0.3, nan},
                                         {5, 0.0, 0.0},
                                         {5, 0.0, nan},
                                         {INFINITY, 0.3, 0.05},
                                         {INFINITY, 0.0, 0.05}}) {
    const land::interval r = land::t_land_two_sided(a.nu, a.b, a.alpha);
    EXPECT_TRUE(std::isnan(r.lower) && std::isnan(r.upper)) << "nu=" << a.nu << " b=" << a.b << " alpha=" << a.alpha;
  }
  const land::interval at_two = land::t_land_two_sided(2, 0.3, 0.05);
  EXPECT_TRUE(std::isfinite(at_two.lower) && std::isfinite(at_two.upper));
}

}  // namespace
