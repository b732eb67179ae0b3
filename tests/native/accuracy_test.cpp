// Accuracy against the high-precision reference table (tests/native/data/reference.csv,
// made from the definitions by tools/make_reference.py in 40-digit arithmetic). Each test
// measures the worst error over the table's grid and asserts it with a margin of about
// three over what was measured; the measured figure and where it occurs are written beside
// each bound, and the README's accuracy table quotes the bounds.
//
// Quantiles have two measures. The forward error is the error of the result itself,
// relative to max(1, |t|), the scale on which the root searches' tolerances act; it is
// bounded over the central levels, 0.001 to 0.999. The backward error is the change of
// probability that would explain the error, |error| / (dt/dp), relative to p; it is bounded
// over every level, including those within 1e-6 of 0 and 1, where a quantile far off in
// the forward sense is still the exact answer for a probability within about 1e-12 of p.
// Roots of Land's equation (H and the limits) are measured against the equation's own
// conditioning where it is nearly flat (root_errors, below). Probabilities (the tilted t
// distribution function and the p-values) are measured relative to their value, down to the
// far tails (probability_errors, below).
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "land.h"
#include "reference.h"

namespace {

template <class... T>
std::string at(const T&... args) {
  std::ostringstream out;
  out.precision(17);
  ((out << args << ' '), ...);
  return out.str();
}

long double forward(double got, long double want) {
  return std::fabs(got - want) / std::fmax(1.0L, std::fabs(want));
}

// ---------------------------------------------------------------------------------------
// Student's t

TEST(ReferenceStudentsT, DistributionFunction) {
  // Relative to the value itself, so that the far lower tail (down to 1e-200 here) counts.
  // Beyond nu = 1000 the tail comes from an expansion in incomplete gamma functions (the
  // general path's lgamma(a + 1/2) - lgamma(a) loses |lgamma(nu/2)| 2^-52, which made the
  // whole error of 4.6e-12 at nu = 1e4 and 7.9 at 1e15); a tail at t moves by t^2/2 times
  // the relative rounding of t^2, the floor far out.
  worst_error moderate, large_nu;
  for (const reference_row& r : reference_rows("t_cdf")) {
    const double got = land::students_t_cdf(r.a1, r.a2);
    if (r.v1 < DBL_MIN) {  // below the normal range: zero or a subnormal
      EXPECT_LT(got, DBL_MIN) << at("nu", r.a1, "t", r.a2);
      continue;
    }
    (r.a1 > 1000 ? large_nu : moderate)
        .add(std::fabs(got - r.v1) / r.v1, at("nu", r.a1, "t", r.a2));
  }
  // measured 6.7e-14 at nu 100, t -1
  EXPECT_LE(moderate.value, 2e-13) << moderate.where;
  // measured 9.3e-14 at nu 1e20, t -37, the rounding of t^2 in a tail of 5.7e-300
  EXPECT_LE(large_nu.value, 2.8e-13) << large_nu.where;
}

// A quantile's errors: forward over the central levels, backward over all of them.
struct quantile_errors {
  worst_error central, backward;
  void add(double got, const reference_row& r, double p, const std::string& where) {
    const long double error = std::fabs(got - r.v1);
    if (p >= 0.001 && p <= 0.999) central.add(forward(got, r.v1), where);
    backward.add(error / r.v2 / p, where);
  }
};

TEST(ReferenceStudentsT, Quantile) {
  quantile_errors moderate, large_nu;
  for (const reference_row& r : reference_rows("t_quantile")) {
    const double got = land::students_t_quantile(r.a1, r.a2);
    (r.a1 > 1000 ? large_nu : moderate).add(got, r, r.a2, at("nu", r.a1, "p", r.a2));
  }
  // measured 5.6e-14 at nu 100, p 0.1
  EXPECT_LE(moderate.central.value, 1.7e-13) << moderate.central.where;
  // measured 1.2e-13 at nu 100, p 0.1
  EXPECT_LE(moderate.backward.value, 3.8e-13) << moderate.backward.where;
  // measured 1.8e-15 at nu 1e4, p 0.999
  EXPECT_LE(large_nu.central.value, 5.4e-15) << large_nu.central.where;
  // measured 6.9e-15 at nu 1e6, p 1e-10
  EXPECT_LE(large_nu.backward.value, 2.1e-14) << large_nu.backward.where;
}

// ---------------------------------------------------------------------------------------
// Tilted t

TEST(ReferenceTiltedT, Quantile) {
  quantile_errors e;
  for (const reference_row& r : reference_rows("tilted_quantile")) {
    e.add(land::t_land(r.a1, r.a2, r.a3), r, r.a3, at("nu", r.a1, "b", r.a2, "p", r.a3));
  }
  // measured 3.8e-13 at nu 500, b 0.01, p 0.999 (5.7e-13 at b -20 from the plain record)
  EXPECT_LE(e.central.value, 1.8e-12) << e.central.where;
  // measured 1.05e-12 at nu 2, b -5, p 1e-6
  EXPECT_LE(e.backward.value, 3.2e-12) << e.backward.where;
}

constexpr long double half_pi = 1.5707963267948966192L;

// The relative error of a tail beyond an angle delta from the end of the range, which
// behaves like delta^nu there, when the angle is off by tol.
long double angle_floor(double nu, long double tol, long double delta) {
  return nu * tol / delta;
}

// The errors of probabilities, relative to the value, where the computation itself resolves
// it. Three roundings set a floor under the relative error: the arguments' own, one unit
// each, which moves the value by 2^-53 times the table's conditioning column; the density's
// exponent q sin(theta) + (2p + 1) log cos(theta) - log_peak, formed from terms of size
// |q| = (nu + 1)|b|, whose rounding of a few units of |q| 2^-53 is a relative error of the
// density; and the angle theta, held to 2^-53 pi/2 absolute, in a tail that behaves like
// delta^nu near the end of the range (delta = pi/2 - |theta|) and so moves by nu 2^-53 pi/2
// / delta relative. Where their sum exceeds 1e-13 (far tails, large tilts) the error is
// measured in units of that sum (with any further floor a caller adds). A value below the
// normal range must come back below it too; between that and 1e-300 the tail lies where the
// record's cutoffs, e^-700 below the density's peak, truncate it (t_land_cdf(500, 0.6, -40)
// is 57% off its 1.8e-306), and where the floor reaches 1 no digit is resolved: neither is
// measured.
struct probability_errors {
  worst_error ordinary, floored;
  void add(double got, long double want, long double conditioning, double nu, double q,
           long double theta, const std::string& where, long double further = 0) {
    if (want < DBL_MIN) {
      EXPECT_LT(got, DBL_MIN) << where;
      return;
    }
    const long double relative = std::fabs(got - want) / want;
    const long double floor = 0x1p-53L * (conditioning / want + std::fabs(q)) +
                              angle_floor(nu, 0x1p-53L * half_pi, half_pi - std::fabs(theta)) +
                              further;
    if (want < 1e-300 || !(floor < 1)) return;
    if (floor > 1e-13L) {
      floored.add(relative / floor, where);
    } else {
      ordinary.add(relative, where);
    }
  }
};

TEST(ReferenceTiltedT, DistributionFunction) {
  // Both tails and their mirror images: negating the tilt and t swaps them.
  probability_errors e;
  for (const reference_row& r : reference_rows("tilted_cdf")) {
    const double nu = r.a1, b = r.a2, t = r.a3, q = (nu + 1) * b;
    const long double theta = std::atan(t / std::sqrt(static_cast<long double>(nu)));
    const std::string where = at("nu", nu, "b", b, "t", t);
    e.add(land::t_land_cdf(nu, b, t), r.v1, r.v3, nu, q, theta, "cdf " + where);
    e.add(land::t_land_ccdf(nu, b, t), r.v2, r.v3, nu, q, theta, "ccdf " + where);
    e.add(land::t_land_ccdf(nu, -b, -t), r.v1, r.v3, nu, q, theta, "mirrored ccdf " + where);
    e.add(land::t_land_cdf(nu, -b, -t), r.v2, r.v3, nu, q, theta, "mirrored cdf " + where);
  }
  // measured 7.1e-14 at cdf nu 99, b -0.9, t -40
  EXPECT_LE(e.ordinary.value, 2.1e-13) << e.ordinary.where;
  // measured 1.16 at cdf nu 30, b -0.2, t -300
  EXPECT_LE(e.floored.value, 3.5) << e.floored.where;
}

TEST(ReferenceTiltedT, UnbiasedRegion) {
  // Backward: the larger limit error over the sum of dt/dp at the two limits, a lower bound
  // of the mass by which the region's conditions are missed (relative to the total mass).
  worst_error central, backward;
  for (const reference_row& r : reference_rows("region")) {
    const land::interval got = land::t_land_two_sided(r.a1, r.a2, r.a3);
    const std::string where = at("nu", r.a1, "b", r.a2, "alpha", r.a3);
    central.add(std::fmax(forward(got.lower, r.v1), forward(got.upper, r.v2)), where);
    backward.add(std::fmax(std::fabs(got.lower - r.v1), std::fabs(got.upper - r.v2)) / r.v3, where);
  }
  // measured 1.46e-11 at nu 3, b 2, alpha 0.001
  EXPECT_LE(central.value, 4.4e-11) << central.where;
  // measured 5.5e-14 at nu 500, b -2, alpha 0.01 (2.6e-13 at b -10 from the plain record)
  EXPECT_LE(backward.value, 8e-13) << backward.where;
}

// ---------------------------------------------------------------------------------------
// Land's H and the limits

// The log-scale error of an H value: H = (-x - s^2/2) sqrt(nu)/s, so an error dH is an
// error dH s / sqrt(nu) of the root x, the distance from ybar to the limit (and the
// relative error of the limit on the data scale).
long double root_error(double h, long double h_want, double n, double s) {
  return std::fabs(h - h_want) * s / std::sqrt(static_cast<long double>(n - 1));
}

// The errors of roots x* of Land's equation g, split by conditioning. Evaluating g in
// doubles, whose terms of size |x*| cancel, is uncertain by a few units of 2^-53 |x*|, and
// that moves the root by as many units of 2^-53 |x*| / g'(x*). Where that exceeds one unit
// in the last place of the result's own scale (g nearly flat: far left of 0, at small p,
// large s and few observations) the error is measured in those units. Elsewhere it is
// measured relative to the scale, max(1, |x*| + s^2/2) for H, whose formula rounds on that
// scale, and max(1, |x*|) for the limit. Levels above 0.9 are kept apart: their quantiles
// are accumulated up towards probability 1 and carry its absolute rounding, up to about
// 1e-14 of the scale, which there outweighs the flatness of g until that exceeds it.
struct root_errors {
  worst_error conditioned, near_one, flat;
  void add(long double dx, long double x, long double resolution, long double dxdg,
           bool high_level, const std::string& where) {
    const long double scale = std::fmax(1.0L, resolution);
    const long double rounding = 0x1p-53L * std::fabs(x) * std::fabs(dxdg);
    if (rounding > (high_level ? 1e-14L : 0x1p-52L) * scale) {
      flat.add(dx / rounding, where);
    } else {
      (high_level ? near_one : conditioned).add(dx / scale, where);
    }
  }
};

TEST(ReferenceLandH, OneSided) {
  // The log-scale limit is ybar - x*, so land_limit(n, 0, s, p) is -x* itself.
  root_errors root, limit;
  for (const reference_row& r : reference_rows("H")) {
    const double n = r.a1, s = r.a2, p = r.a3;
    const std::string where = at("n", n, "s", s, "p", p);
    const bool high = p > 0.9;
    const long double x = r.v2, dxdg = r.v4;
    root.add(root_error(land::H(n, s, p), r.v1, n, s), x, std::fabs(x) + s * s / 2, dxdg, high,
             where);
    limit.add(std::fabs(land::land_limit(n, 0, s, p) + x), x, std::fabs(x), dxdg, high, where);
  }
  // measured 2.6e-15 at n 4, s 0.1, p 0.025
  EXPECT_LE(root.conditioned.value, 7.8e-15) << root.conditioned.where;
  // measured 2.0e-14 at n 501, s 5, p 0.995
  EXPECT_LE(root.near_one.value, 9.1e-14) << root.near_one.where;
  // measured 3.2 at n 501, s 3, p 0.025
  EXPECT_LE(root.flat.value, 9.3) << root.flat.where;
  // measured 3.4e-15 at n 3, s 2, p 0.9
  EXPECT_LE(limit.conditioned.value, 1.1e-14) << limit.conditioned.where;
  // measured 4.3e-14 at n 501, s 5, p 0.995
  EXPECT_LE(limit.near_one.value, 2e-13) << limit.near_one.where;
  // measured 7.8 at n 101, s 2, p 0.9
  EXPECT_LE(limit.flat.value, 24) << limit.flat.where;
}

TEST(ReferenceLandH, WhereTheQuadratureRanToItsCap) {
  // Points of a fine scan of s where one H cost 5 to 50 times its neighbours: a quantile
  // search of Land's equation met tilts with (nu - 1) + (nu + 1)|b| between 1e4 and 2e4, where
  // the plain record's rounding kept its integrals from reaching the tolerance. At large s
  // Land's equation is flat, and most of these are measured in its rounding units. H is
  // the root x of F(x/r) = p (as in tools/make_reference.py), in 40-digit mpmath:
  //   from mpmath import mp, mpf, sqrt, log, exp, quad, findroot; mp.dps = 40
  //   def F(nu, c, u, upper):  # the tail of u = sin(theta), density (1-u^2)^k e^(c u)
  //     k = (nu - 2)/2; m = c/(k + sqrt(k*k + c*c)) if k else mpf(1 if c > 0 else -1)
  //     w = (1 - m*m)/sqrt(2*k*(1 + m*m)) if k else 1/abs(c)
  //     lw = lambda v: c*v + (k*log((1 - v)*(1 + v)) if k else 0)
  //     top = lw(m) if k else abs(c); d = abs(c - 2*k*u/((1 - u)*(1 + u)))
  //     pts = {mpf(-1), mpf(1), u} | {m + j*w for j in J} | {u + j/d for j in J}
  //     # J = (+-1, +-3, +-8, +-20, +-50, +-150, +-400), points kept within [-1, 1]
  //     f = lambda v: exp(lw(v) - top)
  //     lo = quad(f, sorted(x for x in pts if x <= u)); hi = quad(f, sorted(x for x in pts if x >= u))
  //     return (hi if upper else lo)/(lo + hi)
  //   phi(x) = F(nu, c, x/r, False) - p (p <= 1/2) or (1 - p) - F(nu, c, x/r, True), with
  //   nu = n - 1, a = s^2 nu/n, r = sqrt(x^2 + a), c = -(nu + 1) r/2, n, s, p the doubles;
  //   x = findroot(phi, (x0, x0 (1 + 1e-9)), solver="secant"), H = (-x - s^2/2) sqrt(nu)/s,
  //   and dx/dg by a central difference of g(x) = x - r u_p over 1e-15 |x|.
  // The same at 55 digits agrees to the 30 written here.
  struct row {
    double n, s, p;
    const char* h;
    double dxdg;
  };
  const row table[] = {
      {10, 125.89254117941675, 0.975, "-99.5102325094421180268405768377", 1972},
      {3, 281.83829312644548, 0.95, "-132.770219986148560074426378351", 6639},
      {100, 31.622776601683793, 0.975, "-36.0923406003014320978358535724", 301},
      {1000, 8.9125093813374541, 0.975, "-11.7405806474131889892726325682", 34.45},
      {1000, 4.1350354205035025, 0.05, "5.36599441048194235138950070097", 10.98},
      {1000, 5, 0.975, "-6.77910289378938930149199541044", 11.5},
      {5, 199.52623149688787, 0.975, "-127.913356815469811948853957534", 3207},
      {10, 79.43282347242814, 0.5, "9.38288392820988636866108371003", 4080},
      {30, 39.810717055349734, 0.05, "68.372327016677656741717172077", 2200},
      {100, 17.782794100389228, 0.95, "-17.4654565846109222204082779155", 104},
      {1000, 8.9125093813374594, 0.95, "-9.92714550978859919306638321209", 35.38},
  };
  root_errors root;
  for (const row& r : table) {
    const long double h = std::strtold(r.h, nullptr);
    const long double root_nu = std::sqrt(static_cast<long double>(r.n - 1));
    const long double x = -(h * r.s / root_nu + 0.5L * r.s * r.s);
    root.add(root_error(land::H(r.n, r.s, r.p), h, r.n, r.s), x, std::fabs(x) + 0.5L * r.s * r.s,
             r.dxdg, r.p > 0.9, at("n", r.n, "s", r.s, "p", r.p));
  }
  // measured 7.9e-16 at n 1000, s 5, p 0.975 (1.2e-14 from the plain record)
  EXPECT_LE(root.near_one.value, 2.4e-15) << root.near_one.where;
  // measured 1.1 at n 10, s 79.43282347242814, p 0.5 (1.5 from the plain record)
  EXPECT_LE(root.flat.value, 3.3) << root.flat.where;
}

TEST(ReferenceLandH, ThreeObservations) {
  // The closed form and the general H at n = 3, against the same reference roots.
  root_errors closed, general;
  for (const reference_row& r : reference_rows("H_nu2")) {
    const double s = r.a1, p = r.a2;
    const std::string where = at("s", s, "p", p);
    const bool high = p > 0.9;
    const long double x = r.v2, resolution = std::fabs(x) + s * s / 2, dxdg = r.v3;
    closed.add(root_error(land::H_nu2_exact(s, p), r.v1, 3, s), x, resolution, dxdg, high, where);
    general.add(root_error(land::H(3, s, p), r.v1, 3, s), x, resolution, dxdg, high, where);
  }
  // measured 5.3e-16 at s 0.2, p 0.1
  EXPECT_LE(closed.conditioned.value, 1.6e-15) << closed.conditioned.where;
  // measured 1.4e-15 at s 0.05, p 0.995
  EXPECT_LE(closed.near_one.value, 4.2e-15) << closed.near_one.where;
  // measured 2.3 at s 0.1, p 0.025
  EXPECT_LE(closed.flat.value, 6.9) << closed.flat.where;
  // measured 2.3e-15 at s 0.2, p 0.1
  EXPECT_LE(general.conditioned.value, 6.8e-15) << general.conditioned.where;
  // measured 7.1e-15 at s 0.5, p 0.99
  EXPECT_LE(general.near_one.value, 2.2e-14) << general.near_one.where;
  // measured 2.3 at s 0.05, p 0.01
  EXPECT_LE(general.flat.value, 7) << general.flat.where;
}

TEST(ReferenceLandH, UmpuPair) {
  const std::vector<reference_row>& lower = reference_rows("umpu_lower");
  const std::vector<reference_row>& upper = reference_rows("umpu_upper");
  ASSERT_EQ(lower.size(), upper.size());
  root_errors root;
  for (std::size_t i = 0; i < lower.size(); ++i) {
    const reference_row &lo = lower[i], &hi = upper[i];
    ASSERT_TRUE(lo.a1 == hi.a1 && lo.a2 == hi.a2 && lo.a3 == hi.a3);
    const double n = lo.a1, s = lo.a2, conf = lo.a3;
    const land::interval got = land::H_two_sided_umpu(n, s, conf);
    const bool high = conf > 0.9;
    root.add(root_error(got.lower, lo.v1, n, s), lo.v2, std::fabs(lo.v2) + s * s / 2, lo.v3, high,
             at("lower n", n, "s", s, "conf", conf));
    root.add(root_error(got.upper, hi.v1, n, s), hi.v2, std::fabs(hi.v2) + s * s / 2, hi.v3, high,
             at("upper n", n, "s", s, "conf", conf));
  }
  // measured 5.9e-14 at lower member, n 3.5, s 1, conf 0.9
  EXPECT_LE(root.conditioned.value, 1.8e-13) << root.conditioned.where;
  // measured 1.04e-13 at upper member, n 21, s 5, conf 0.99
  EXPECT_LE(root.near_one.value, 3.2e-13) << root.near_one.where;
  // measured 11.8 at lower member, n 101, s 5, conf 0.9
  EXPECT_LE(root.flat.value, 36) << root.flat.where;
}

// ---------------------------------------------------------------------------------------
// p-values of Land's test

// The test's distribution for the hypothesis mu = 1: nu = n - 1, the tilt q = (nu + 1) r0/2
// in size and the angle theta0 = atan2(x0, sqrt(A)), with x0 = ybar.
struct test_point {
  double nu, q;
  long double theta;
};

test_point test_point_of(double n, double ybar, double s) {
  const long double a = static_cast<long double>(s) * s * (n - 1) / n;
  return {n - 1, static_cast<double>(n * std::sqrt(ybar * ybar + a) / 2),
          std::atan2(static_cast<long double>(ybar), std::sqrt(a))};
}

TEST(ReferencePValue, OneSidedAndTwoSided) {
  // At mu = 1, so that x0 = ybar - log(mu) is ybar exactly. The two-sided p-value is twice
  // the smaller tail, with twice its conditioning.
  probability_errors e;
  for (const reference_row& r : reference_rows("pvalue")) {
    const double n = r.a1, ybar = r.a2, s = r.a3;
    const test_point x = test_point_of(n, ybar, s);
    const std::string where = at("n", n, "ybar", ybar, "s", s);
    e.add(land::lognormal_pvalue_less(n, ybar, s, 1), r.v1, r.v4, x.nu, x.q, x.theta,
          "less " + where);
    e.add(land::lognormal_pvalue_greater(n, ybar, s, 1), r.v2, r.v4, x.nu, x.q, x.theta,
          "greater " + where);
    e.add(land::lognormal_pvalue_two_sided(n, ybar, s, 1), r.v3, 2 * r.v4, x.nu, x.q, x.theta,
          "two-sided " + where);
  }
  // measured 5.8e-14 at greater n 15, ybar 2.191, s 0.1
  EXPECT_LE(e.ordinary.value, 1.7e-13) << e.ordinary.where;
  // measured 0.62 at less n 15, ybar -200.3, s 0.1
  EXPECT_LE(e.floored.value, 2.7) << e.floored.where;
}

TEST(ReferencePValue, Umpu) {
  // The p-value is the mass of the two tails outside the unbiased region with one end at the
  // test statistic; the other end is searched for in the angle to 5e-16, which adds the
  // floor of a tail beyond it (the table gives its angle's distance from the end of the
  // range). At n = 3 and 5 that end lies close to the end where the density is largest.
  // Where that floor approaches the 1e-9 of the p-value to which the far tail must be held,
  // the answer is NaN: at n = 3 and p-values near 1e-11 (the far end 2e-6 from the end of
  // the range), at n = 5 near 1e-29 (2e-8), and at n = 3 near 1e-29, where the far end lies
  // inside the 1e-14 that the record leaves out and the near tail alone (1e-30) was
  // returned for 6e-29.
  constexpr double far_end_tol = 5e-16;
  constexpr double unresolved_floor = 1e-10;
  probability_errors e;
  int unresolved = 0;
  for (const reference_row& r : reference_rows("pvalue_umpu")) {
    const double n = r.a1, ybar = r.a2, s = r.a3;
    const test_point x = test_point_of(n, ybar, s);
    const std::string where = at("n", n, "ybar", ybar, "s", s, "p", static_cast<double>(r.v1));
    const double got = land::lognormal_pvalue_umpu(n, ybar, s, 1);
    const long double far_floor = angle_floor(x.nu, far_end_tol, r.v3);
    if (std::isnan(got)) {
      EXPECT_GT(far_floor, unresolved_floor) << where;
      ++unresolved;
      continue;
    }
    e.add(got, r.v1, r.v2, x.nu, x.q, x.theta, where, far_floor);
  }
  EXPECT_EQ(unresolved, 9);
  // measured 8.4e-14 at n 51, ybar -4.55, s 3, p 0.947
  EXPECT_LE(e.ordinary.value, 2.5e-13) << e.ordinary.where;
  EXPECT_LE(e.floored.value, 5.9) << e.floored.where;
}

// ---------------------------------------------------------------------------------------
// The power of Land's one-sided test

TEST(ReferencePower, BothSidesAtThreeLevels) {
  // Absolute errors (a power lies in [0, 1], and the library's budget is absolute), at the
  // three levels of each row: 0.95, 0.99, and 0.999, where the nodes are screened with H at
  // 0.99 first. The reference's own bound (v4) is at most 4e-12, most of it the roots'
  // tolerance carried through Phi, which the worst case overstates.
  // Powers below 1e-6 are kept apart: the quadrature stops at an absolute error estimate,
  // which leaves them a larger relative error (still far inside the absolute budget).
  worst_error e, small;
  for (const char* kind : {"power_less", "power_greater"}) {
    const bool less = std::string(kind) == "power_less";
    for (const reference_row& r : reference_rows(kind)) {
      ASSERT_LE(r.v4, 1e-11L) << at(kind, "n", r.a1, "sigma", r.a2, "ratio", r.a3);
      const double levels[3] = {0.95, 0.99, 0.999};
      const long double want[3] = {r.v1, r.v2, r.v3};
      for (int i = 0; i < 3; ++i) {
        const double got = less ? land::lognormal_power_less(r.a1, r.a2, r.a3, levels[i])
                                : land::lognormal_power_greater(r.a1, r.a2, r.a3, levels[i]);
        (want[i] < 1e-6L ? small : e)
            .add(std::fabs(got - want[i]),
                 at(kind, "n", r.a1, "sigma", r.a2, "ratio", r.a3, "conf", levels[i]));
      }
    }
  }
  // measured 1.37e-14 at power_greater n 3, sigma 0.25, ratio 3, conf 0.999 (power 0.573)
  EXPECT_LE(e.value, 4.1e-14) << e.where;
  // measured 2.1e-13 at power_less n 3, sigma 1, ratio 20, conf 0.999: a power of 8.6e-10,
  // of which the quadrature's absolute tolerance (5e-11) leaves 2.4e-4 relative
  EXPECT_LE(small.value, 6.3e-13) << small.where;
}

// ---------------------------------------------------------------------------------------
// Deep tails, small levels and the ends of the range
//
// A quantile search resolves levels up to 1 - 1e-7 on the upper side, and on the lower side
// down to where what its angle can be wrong by reaches 1e-9 of the level (few degrees of
// freedom, whose tails lie near the end of the angular range) or the level meets the
// record's cutoff, e^-700 below the mode; beyond, the answer is NaN. The levels down to
// `deepest` must be resolved: for the quantiles, for every tilt of the table, those
// measured for its degrees of freedom; for H also where the bracket walk reaches the root
// (for every s of the table). The error is measured backward relative to the smaller tail,
// min(p, 1 - p): the change of that tail that explains the error.

constexpr double max_resolved_level = 1 - 1e-7;

// Whether a level beyond the resolved range came back NaN and one inside it did not; true
// where the level is to be measured.
bool measured_level(double got, double p, double deepest, const std::string& where) {
  if (p > max_resolved_level) {
    EXPECT_TRUE(std::isnan(got)) << where;
    return false;
  }
  if (p >= deepest) {
    EXPECT_FALSE(std::isnan(got)) << where;
  }
  return !std::isnan(got);
}

// The deepest lower tail resolved for each of the table's degrees of freedom (quantiles)
// and sample sizes (H).
double deepest_quantile(double nu) {
  return nu >= 500 ? 1e-280 : nu >= 50 ? 1e-150 : nu >= 10 ? 1e-30 : nu >= 5 ? 1e-20
       : nu >= 3 ? 1e-14 : 1e-8;
}
double deepest_h(double n) { return n >= 501 ? 1e-250 : n >= 51 ? 1e-50 : n >= 11 ? 1e-10 : 1; }

TEST(ReferenceTiltedT, DeepTails) {
  worst_error lower, upper;
  for (const reference_row& r : reference_rows("tilted_tail")) {
    const double p = r.a3;
    const double got = land::t_land(r.a1, r.a2, p);
    const std::string where = at("nu", r.a1, "b", r.a2, "p", p);
    if (!measured_level(got, p, deepest_quantile(r.a1), where)) continue;
    const long double tail = p > 0.5 ? 1 - static_cast<long double>(p) : p;
    (p > 0.5 ? upper : lower).add(std::fabs(got - r.v1) / r.v2 / tail, where);
  }
  // measured 1.6e-10 at nu 10, b 0.2, p 1e-50
  EXPECT_LE(lower.value, 4.8e-10) << lower.where;
  // measured 3.8e-7 at nu 500, b 5, p 1 - 1e-7: an absolute 3.8e-14, the
  // distribution function near 1 rounded as the quadrature's tolerance allows
  EXPECT_LE(upper.value, 1.2e-6) << upper.where;
}

TEST(ReferenceLandH, DeepTails) {
  // As the quantiles, backward: the root's error over dx*/dp, relative to the smaller tail;
  // and the root's own error relative to max(1, |x*| + s^2/2), as for OneSided.
  worst_error backward_lower, backward_upper, root;
  for (const reference_row& r : reference_rows("H_tail")) {
    const double n = r.a1, s = r.a2, p = r.a3;
    const double got = land::H(n, s, p);
    const std::string where = at("n", n, "s", s, "p", p);
    if (!measured_level(got, p, deepest_h(n), where)) continue;
    const long double tail = p > 0.5 ? 1 - static_cast<long double>(p) : p;
    const long double dx = root_error(got, r.v1, n, s), x = r.v2;
    (p > 0.5 ? backward_upper : backward_lower).add(dx / std::fabs(r.v3) / tail, where);
    root.add(dx / std::fmax(1.0L, std::fabs(x) + s * s / 2), where);
  }
  // measured 5.4e-10 at n 11, s 1, p 1e-14
  EXPECT_LE(backward_lower.value, 1.6e-9) << backward_lower.where;
  // measured 3.5e-9 at n 501, s 0.1, p 1 - 1e-7 (2.7e-8 at s 3 from the plain record)
  EXPECT_LE(backward_upper.value, 8.2e-8) << backward_upper.where;
  // measured 1.1e-10 at n 11, s 1, p 1e-14
  EXPECT_LE(root.value, 4.5e-10) << root.where;
}

// H at levels within 1e-6 to 1e-7 of 1 over the whole range the documentation claims them
// for, not only the table's n 11 to 501 and s 0.1 to 3: 401 points drawn log-uniformly over
// n 3 to 1e6, s 0.01 to 30 and upper tails 1e-7 to 1e-6, with the point found beyond the
// table's bounds (n 521, s 5.33: 9.2e-10 forward, 2.0e-7 backward), solved in mpmath for
// y = -x* - s^2/2 with dH/dp by a central difference:
//   /usr/bin/python3 tools/h_extremes_reference.py --jobs 4 high-level
// These rows are the worst of them in either measure, the measures of DeepTails: backward
// relative to the tail, and the root's error relative to max(1, |x*| + s^2/2). Rows: n, s,
// p, H, dH/dp.
TEST(ReferenceLandH, HighLevelsOverTheWholeRange) {
  const struct {
    double n, s, p;
    long double h, slope;
  } rows[] = {
      {12619, 0.27744144170652085, 0.99999983135267, -5.168748980293083094015445L, -1130975.1},
      {1832, 3.259960821244247, 0.9999998419321106, -11.66915667597809599415786L, -2483336.7},
      {223, 17.52119300934859, 0.9999997487765204, -46.6518858650451720809688L, -5281854.5},
      {3, 14.054404348030491, 0.9999997378981813, -9.790493940086040940694288L, -293069.1},
      {49, 29.59742809043681, 0.9999998471371956, -60.22812758190919124992168L, -7865926.7},
      {5, 20.43870638926793, 0.9999996830531301, -18.48485976888570973363822L, -489495.16},
      {521, 5.328088976439111, 0.9999998975069596, -16.70431282799935890466632L, -4830318.1},
      {8755, 0.4818512000168607, 0.9999998769836378, -5.385696362447761235422452L, -1570029.2},
      {97, 21.96408449929988, 0.9999998672302474, -51.97329268224024024696065L, -9122157.5},
  };
  worst_error backward, root;
  for (const auto& r : rows) {
    const double got = land::H(r.n, r.s, r.p);
    const std::string where = at("n", r.n, "s", r.s, "p", r.p);
    ASSERT_FALSE(std::isnan(got)) << where;
    const long double tail = 1 - static_cast<long double>(r.p);
    const long double x = -(static_cast<long double>(r.s) * r.s / 2 +
                            r.s * r.h / std::sqrt(static_cast<long double>(r.n) - 1));
    backward.add(std::fabs(got - r.h) / std::fabs(r.slope) / tail, where);
    root.add(root_error(got, r.h, r.n, r.s) / std::fmax(1.0L, std::fabs(x) + r.s * r.s / 2),
             where);
  }
  // measured 4.7e-7 at n 12619, s 0.277, p 1 - 1.69e-7 over the 401 points
  EXPECT_LE(backward.value, 1.5e-6) << backward.where;
  // measured 2.7e-9 at n 223, s 17.5, p 1 - 2.51e-7
  EXPECT_LE(root.value, 8.1e-9) << root.where;
}

TEST(ReferenceTiltedT, UnbiasedRegionAtSmallLevels) {
  // Solved from its tails below alpha = 1e-3. Backward as in UnbiasedRegion, relative to
  // alpha: the mass by which the conditions are missed, as a part of the level. Every level
  // of the table is resolved but alpha = 1e-12 at nu = 3, where an end's angle no longer
  // holds its tail and the answer is NaN; at nu = 3 the ends lie near the end of the range,
  // and are less accurate.
  worst_error central, backward, central_few, backward_few;
  for (const reference_row& r : reference_rows("region_tail")) {
    const double nu = r.a1, alpha = r.a3;
    const land::interval got = land::t_land_two_sided(nu, r.a2, alpha);
    const std::string where = at("nu", nu, "b", r.a2, "alpha", alpha);
    if (std::isnan(got.lower) || std::isnan(got.upper)) {
      EXPECT_FALSE(nu >= 5 || alpha >= 1e-9) << where;
      continue;
    }
    (nu >= 5 ? central : central_few)
        .add(std::fmax(forward(got.lower, r.v1), forward(got.upper, r.v2)), where);
    (nu >= 5 ? backward : backward_few)
        .add(std::fmax(std::fabs(got.lower - r.v1), std::fabs(got.upper - r.v2)) / r.v3 / alpha,
             where);
  }
  // measured 1.85e-15 at nu 10, b -10, alpha 1e-9
  EXPECT_LE(central.value, 5.5e-15) << central.where;
  // measured 3.9e-14 at nu 100, b -10, alpha 1e-7
  EXPECT_LE(backward.value, 1.2e-13) << backward.where;
  // measured 3.0e-13 and 8.5e-13 at nu 3, b -10, alpha 1e-9
  EXPECT_LE(central_few.value, 9e-13) << central_few.where;
  EXPECT_LE(backward_few.value, 2.6e-12) << backward_few.where;
}

TEST(ReferenceLandH, UmpuPairAtLevelsNearOne) {
  const std::vector<reference_row>& lower = reference_rows("umpu_tail_lower");
  const std::vector<reference_row>& upper = reference_rows("umpu_tail_upper");
  ASSERT_EQ(lower.size(), upper.size());
  root_errors root;
  for (std::size_t i = 0; i < lower.size(); ++i) {
    const reference_row &lo = lower[i], &hi = upper[i];
    ASSERT_TRUE(lo.a1 == hi.a1 && lo.a2 == hi.a2 && lo.a3 == hi.a3);
    const double n = lo.a1, s = lo.a2, conf = lo.a3;
    const land::interval got = land::H_two_sided_umpu(n, s, conf);
    // As the one-sided H, resolved where its walk reaches the root: for n = 3 the ends at
    // these levels may lie beyond it (NaN).
    const bool resolved = 1 - conf >= deepest_h(n);
    for (const auto& [end, row, name] : {std::tuple{got.lower, lo, "lower n"},
                                         std::tuple{got.upper, hi, "upper n"}}) {
      const std::string where = at(name, n, "s", s, "conf", conf);
      if (std::isnan(end)) {
        EXPECT_FALSE(resolved) << where;
        continue;
      }
      root.add(root_error(end, row.v1, n, s), row.v2, std::fabs(row.v2) + s * s / 2, row.v3,
               true, where);
    }
  }
  // measured 1.0e-15 at lower member, n 11, s 3, conf 1 - 1e-6
  EXPECT_LE(root.near_one.value, 3e-15) << root.near_one.where;
  // measured 1.42 at upper member, n 11, s 1, conf 1 - 1e-9
  EXPECT_LE(root.flat.value, 4.3) << root.flat.where;
}

// The distribution function and the p-values where the centred record serves: very many
// degrees of freedom, tilts that press the distribution against an end, points beyond the
// last 1e-14 of the angular range. The only floor is the arguments' own rounding, 2^-53
// times the table's conditioning over the value: the centred record's exponent and angles
// add none of the plain record's.
struct edge_errors {
  worst_error ordinary, floored;
  void add(double got, long double want, long double conditioning, const std::string& where) {
    if (want < DBL_MIN) {
      EXPECT_LT(got, DBL_MIN) << where;
      return;
    }
    const long double relative = std::fabs(got - want) / want;
    const long double floor = 0x1p-53L * conditioning / want;
    if (floor > 1e-13L) {
      floored.add(relative / floor, where);
    } else {
      ordinary.add(relative, where);
    }
  }
};

TEST(ReferenceTiltedT, DistributionFunctionAtTheEdges) {
  edge_errors e;
  for (const reference_row& r : reference_rows("tilted_cdf_edge")) {
    const double nu = r.a1, b = r.a2, t = r.a3;
    const std::string where = at("nu", nu, "b", b, "t", t);
    e.add(land::t_land_cdf(nu, b, t), r.v1, r.v3, "cdf " + where);
    e.add(land::t_land_ccdf(nu, b, t), r.v2, r.v3, "ccdf " + where);
    e.add(land::t_land_ccdf(nu, -b, -t), r.v1, r.v3, "mirrored ccdf " + where);
    e.add(land::t_land_cdf(nu, -b, -t), r.v2, r.v3, "mirrored cdf " + where);
  }
  // measured 1.1e-13 at mirrored cdf nu 3, b -1e10, t -10000 (7.3e-260)
  EXPECT_LE(e.ordinary.value, 3.3e-13) << e.ordinary.where;
  // measured 0.96 at mirrored ccdf nu 1e12, b -0.3, t -288261.86
  EXPECT_LE(e.floored.value, 2.9) << e.floored.where;
}

TEST(ReferencePValue, AtTheEdges) {
  edge_errors e;
  for (const reference_row& r : reference_rows("pvalue_edge")) {
    const double n = r.a1, ybar = r.a2, s = r.a3;
    const std::string where = at("n", n, "ybar", ybar, "s", s);
    e.add(land::lognormal_pvalue_less(n, ybar, s, 1), r.v1, r.v3, "less " + where);
    e.add(land::lognormal_pvalue_greater(n, ybar, s, 1), r.v2, r.v3, "greater " + where);
  }
  // measured 4.3e-15 at less n 4, ybar -100, s 1e-12 (4.9e-40)
  EXPECT_LE(e.ordinary.value, 1.3e-14) << e.ordinary.where;
  // measured 0.91 at less n 1e15, ybar -0.500000246, s 1 (1e-10)
  EXPECT_LE(e.floored.value, 2.7) << e.floored.where;
}

// ---------------------------------------------------------------------------------------
// The noncentral t and the exposure statistics
//
// Tails are measured as at the edges of the tilted t (edge_errors): relative to the value,
// with the rounding of the arguments themselves as the only floor, 2^-53 times the table's
// conditioning over the value. The promised range is nu from 2 to 1e6; rows at nu = 1 are
// kept apart. Quantiles and noncentralities are measured forward, relative to
// max(1, |value|), and backward, as the change of the tail their level lies in that
// explains the error, relative to that tail.

// The errors of a search (a quantile in t, a noncentrality): forward, relative to
// max(1, |value|); backward, the relative change of the tail its level lies in that would
// explain the error, |error| / (d value/d tail) / tail. Where one unit of 2^-53 of the
// value itself explains more than 1e-13 of the tail (a tail that falls steeply with a large
// value), the backward error is counted in units of that floor instead.
struct search_errors {
  worst_error forward_error, backward_error, floored;
  void add(double got, const reference_row& r, double p, const std::string& where) {
    const long double tail = p > 0.5 ? 1 - static_cast<long double>(p) : p;
    const long double per_tail = std::fabs(r.v2) * tail;  // d value / d log tail
    const long double backward = std::fabs(got - r.v1) / per_tail;
    const long double floor = 0x1p-53L * std::fmax(1.0L, std::fabs(r.v1)) / per_tail;
    forward_error.add(forward(got, r.v1), where);
    if (floor > 1e-13L) {
      floored.add(backward / floor, where);
    } else {
      backward_error.add(backward, where);
    }
  }
};

TEST(ReferenceNoncentralT, BothTails) {
  edge_errors promised, one_dof;
  for (const reference_row& r : reference_rows("noncentral_t_cdf")) {
    const double nu = r.a1, delta = r.a2, t = r.a3;
    const std::string where = at("nu", nu, "delta", delta, "t", t);
    edge_errors& e = nu >= 2 ? promised : one_dof;
    e.add(land::noncentral_t_cdf(nu, delta, t), r.v1, r.v3, "cdf " + where);
    e.add(land::noncentral_t_ccdf(nu, delta, t), r.v2, r.v3, "ccdf " + where);
  }
  // measured 6.5e-14 at ccdf nu 30, delta 30, t 3.1e9 (a tail of 2e-235, whose logarithm's
  // rounding, |log tail| 2^-53, is most of it)
  EXPECT_LE(promised.ordinary.value, 2e-13) << promised.ordinary.where;
  // measured 1.08 at ccdf nu 10, delta -30, t 31000 (8.9e-250)
  EXPECT_LE(promised.floored.value, 3.3) << promised.floored.where;
  // measured 2.2e-15 at cdf nu 1, delta -30, t -3.1e9, and 0.85 at ccdf nu 1, delta -30,
  // t 755.76
  EXPECT_LE(one_dof.ordinary.value, 6.5e-15) << one_dof.ordinary.where;
  EXPECT_LE(one_dof.floored.value, 2.6) << one_dof.floored.where;
}

TEST(ReferenceNoncentralT, QuantileAndNoncentrality) {
  search_errors quantile, delta;
  for (const reference_row& r : reference_rows("noncentral_t_quantile")) {
    quantile.add(land::noncentral_t_quantile(r.a1, r.a2, r.a3), r, r.a3,
                 at("nu", r.a1, "delta", r.a2, "p", r.a3));
  }
  for (const reference_row& r : reference_rows("noncentral_t_delta")) {
    delta.add(land::noncentral_t_delta(r.a1, r.a2, r.a3), r, r.a3,
              at("nu", r.a1, "t", r.a2, "p", r.a3));
  }
  // measured 6.7e-15 at nu 2, delta -30, p 1e-100 (t = -1.9e51)
  EXPECT_LE(quantile.forward_error.value, 2e-14) << quantile.forward_error.where;
  // measured 7.8e-14 at nu 5, delta 1e4, p 1e-100
  EXPECT_LE(quantile.backward_error.value, 2.4e-13) << quantile.backward_error.where;
  // measured 1.56 at nu 1000, delta 1e4, p 1e-100
  EXPECT_LE(quantile.floored.value, 4.7) << quantile.floored.where;
  // measured 7.5e-16 at nu 5, t 1e4, p 1 - 1e-12
  EXPECT_LE(delta.forward_error.value, 2.3e-15) << delta.forward_error.where;
  // measured 7.6e-14 at nu 2, t 1e4, p 1e-100
  EXPECT_LE(delta.backward_error.value, 2.3e-13) << delta.backward_error.where;
  // measured 1.25 at nu 1e6, t 1e4, p 1e-12
  EXPECT_LE(delta.floored.value, 3.8) << delta.floored.where;
}

// The two-sided level whose tails are those of the one-sided level conf, exactly in doubles:
// (1 - two_sided(conf))/2 == 1 - conf.
double two_sided(double conf) { return 1 - 2 * (1 - conf); }

TEST(ReferenceExposure, ToleranceFactorsAndPercentileLimits) {
  // The factor K of the upper limit at conf, tolerance_factor(n, p, conf), and of the lower
  // limit, relative to max(1, |K|); the limits exp(ybar + K s) relative to themselves; the
  // equal-tailed pair at the two-sided level with the same tails, member by member; and
  // EN 689's U_T (n = 6 to 30, coverage 0.95, confidence 0.70) apart.
  const double ybar = 1.5, s = 0.7;
  worst_error factor, limit, en689;
  for (const reference_row& r : reference_rows("percentile_factor")) {
    const double n = r.a1, p = r.a2, conf = r.a3;
    const std::string where = at("n", n, "p", p, "conf", conf);
    const double k = land::tolerance_factor(n, p, conf);
    factor.add(forward(k, r.v1), "upper " + where);
    if (p == 0.95 && conf == 0.7 && n >= 6 && n <= 30) en689.add(forward(k, r.v1), where);
    const long double upper = std::exp(ybar + s * r.v1), lower = std::exp(ybar + s * r.v2);
    const double ucl = land::percentile_ucl(n, ybar, s, p, conf);
    const double lcl = land::percentile_lcl(n, ybar, s, p, conf);
    factor.add(forward((std::log(lcl) - ybar) / s, r.v2), "lower " + where);
    limit.add(std::fabs(ucl - upper) / upper, "ucl " + where);
    limit.add(std::fabs(lcl - lower) / lower, "lcl " + where);
    if (conf > 0.5) {
      const land::interval pair = land::percentile_interval(n, ybar, s, p, two_sided(conf));
      limit.add(std::fabs(pair.upper - upper) / upper, "interval upper " + where);
      limit.add(std::fabs(pair.lower - lower) / lower, "interval lower " + where);
    }
  }
  // measured 7.1e-16 at the lower limit's factor, n 14, p 0.95, conf 0.7
  EXPECT_LE(factor.value, 2.1e-15) << factor.where;
  // measured 5.1e-15 at the interval's upper member, n 3, p 0.9, conf 0.99 (K = 14: the
  // exponential's argument ybar + K s = 11.3 carries a few units of 2^-53 of itself)
  EXPECT_LE(limit.value, 1.5e-14) << limit.where;
  // measured 4.8e-16 at n 16
  EXPECT_LE(en689.value, 1.5e-15) << en689.where;
}

TEST(ReferenceExposure, ExceedanceLimits) {
  // The fraction above the limit 1 at confidence 0.95, both one-sided limits and the
  // equal-tailed pair with their tails, against the reference with its conditioning.
  const double conf = 0.95;
  edge_errors e;
  for (const reference_row& r : reference_rows("exceedance")) {
    const double n = r.a1, ybar = r.a2, s = r.a3;
    const std::string where = at("n", n, "ybar", ybar, "s", s);
    e.add(land::exceedance_ucl(n, ybar, s, 1, conf), r.v1, r.v3, "ucl " + where);
    e.add(land::exceedance_lcl(n, ybar, s, 1, conf), r.v2, r.v4, "lcl " + where);
    const land::interval pair = land::exceedance_interval(n, ybar, s, 1, two_sided(conf));
    e.add(pair.upper, r.v1, r.v3, "interval upper " + where);
    e.add(pair.lower, r.v2, r.v4, "interval lower " + where);
  }
  // measured 1.1e-14 at the interval's lower member, n 3, ybar -12, s 2 (a fraction of
  // 6.3e-26); no row of the table is floored
  EXPECT_LE(e.ordinary.value, 3.4e-14) << e.ordinary.where;
  EXPECT_LE(e.floored.value, 3.3) << e.floored.where;
}

}  // namespace
