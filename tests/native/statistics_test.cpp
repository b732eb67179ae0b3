// The statistics layer: Finney's estimate against the series summed in 45-digit arithmetic,
// over samples that reach both ends of the double range; the checked limits and p-values
// against the land:: functions they come from, bit for bit; and every status decided where
// its cause lies, on the right side of each boundary.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "land.h"

namespace {

using land::status;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Equal as doubles, or both NaN.
bool same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

std::string name_of(status s) { return land::status_table[static_cast<int>(s)].name; }

// exp(ybar) g_n(s^2/2) with the exact doubles n, ybar and s, from the series
// sum_k z^k / (k! (a)_k), a = (n - 1)/2, z = (n - 1)^2 s^2 / (4n), summed term by term with
// mpmath at 45 digits until a term falls below 1e-44 of the sum, and, up to n = 1e15, the
// same from mpmath.hyp0f1 (the two agree to 3e-45). Each (n, s) is taken with ybar = 1 and
// with the ybar (to two decimals) that puts the estimate near 1.1e307 and near 9e-308.
struct estimate_case {
  double n, ybar, s;
  long double reference;
};
const estimate_case estimates[] = {
    {3.0, 1.0, 1e-08, 2.718281828459045326L},
    {3.0, 707.0, 1e-08, 1.1122405015634333309e+307L},
    {3.0, -707.0, 1e-08, 8.9908612264554190856e-308L},
    {3.0, 1.0, 0.4272, 2.8861757697410447248L},
    {3.0, 706.94, 0.4272, 1.1121652752445846677e+307L},
    {3.0, -707.06, 0.4272, 8.9902531301018024888e-308L},
    {3.0, 1.0, 10.0, 3.3396192972101394166e+4L},
    {3.0, 697.58, 10.0, 1.1080188938878440973e+307L},
    {3.0, -716.42, 10.0, 8.9567356135952429753e-308L},
    {3.0, 1.0, 300.0, 1.6202715122281122879e+149L},
    {3.0, 364.43, 300.0, 1.1097658446248331701e+307L},
    {3.0, -1049.57, 300.0, 8.9708571921784826578e-308L},
    {3.0, -10834.41, 10000.0, 1.1115348765294061585e+307L},
    {3.0, -12248.41, 10000.0, 8.9851572651719256081e-308L},
    {4.5, 1.0, 2.0, 9.6259184481569302014L},
    {4.5, 705.74, 2.0, 1.1172113894043772921e+307L},
    {4.5, -708.26, 2.0, 9.031043689409590554e-308L},
    {15.0, 1.0, 0.4272, 2.9586079946268585846L},
    {15.0, 706.92, 0.4272, 1.117501440413949854e+307L},
    {15.0, -707.08, 0.4272, 9.0333883337306654487e-308L},
    {15.0, 1.0, 3.0, 8.8962880456205444596e+1L},
    {15.0, 703.51, 3.0, 1.1102615964496069591e+307L},
    {15.0, -710.49, 3.0, 8.9748646310844302899e-308L},
    {100.0, 1.0, 1.0, 4.4486672624685383226L},
    {100.0, 706.51, 1.0, 1.1151411742445072325e+307L},
    {100.0, -707.49, 1.0, 9.0143089839343517646e-308L},
    {100.0, 1.0, 30.0, 4.7287571409810785297e+82L},
    {100.0, 517.63, 30.0, 1.1074017253495771361e+307L},
    {100.0, -896.37, 30.0, 8.9517466955751809938e-308L},
    {1e4, 1.0, 0.01, 2.7184177323556090084L},
    {1e4, 707.0, 0.01, 1.1122961094170767128e+307L},
    {1e4, -707.0, 0.01, 8.9913107357967044571e-308L},
    {1e4, 1.0, 37.0, 2.0645986690281140436e+280L},
    {1e4, 62.55, 37.0, 1.1108642850736352211e+307L},
    {1e4, -1351.45, 37.0, 8.9797364998694267257e-308L},
    {1e6, 1.0, 37.0, 3.2022608756433622614e+297L},
    {1e6, 22.97, 37.0, 1.1140546012946479939e+307L},
    {1e6, -1391.03, 37.0, 9.0055256078654279904e-308L},
    {1e6, -376720.78, 1000.0, 1.1096235444367832807e+307L},
    {1e6, -378134.78, 1000.0, 8.9697069002748666406e-308L},
    {1e15, -93.0, 40.0, 1.1122405008507095807e+307L},
    {1e15, -1507.0, 40.0, 8.9908612206940749139e-308L},
    {1e300, 1.0, 30.0, 7.3588735161891690583e+195L},
    {1e300, 257.0, 30.0, 1.1122405015634332938e+307L},
    {1e300, -1157.0, 30.0, 8.9908612264554187859e-308L},
};

TEST(Estimate, IsFinneysSeriesToTheLastPlaceOverTheDoubleRange) {
  long double worst = 0;
  std::string where;
  for (const estimate_case& c : estimates) {
    const land::checked e = land::lognormal_estimate(c.n, c.ybar, c.s);
    char at[96];
    std::snprintf(at, sizeof at, "n = %g, ybar = %g, s = %g", c.n, c.ybar, c.s);
    EXPECT_EQ(name_of(e.cause), "ok") << at;
    const long double error = std::fabs(e.value - c.reference) / c.reference;
    if (!(error <= worst)) {
      worst = error;
      where = at;
    }
  }
  // measured 2.0e-16 at n = 3, ybar = 1, s = 10 (under one unit in the last place)
  EXPECT_LE(worst, 6e-16L) << where;
  // The example of an estimate that a plain sum of the series overflows.
  EXPECT_EQ(land::lognormal_estimate(1e6, 1, 37).value, 3.2022608756433621e297);
}

// An estimate beyond the double range is decided before any sum where bounds of log g
// settle it, and otherwise by the scaling at the end; a series that peaks beyond the terms
// summed is NaN.
TEST(Estimate, StatusOfEachValueBeyondTheMethod) {
  struct row {
    double n, ybar, s;
    status cause;
  };
  const row rows[] = {
      {nan, 1, 0.5, status::outside_domain},
      {15, nan, 0.5, status::outside_domain},
      {15, 1, nan, status::outside_domain},
      {std::nextafter(3.0, 0.0), 1, 0.5, status::outside_domain},
      {inf, 1, 0.5, status::outside_domain},
      {15, inf, 0.5, status::outside_domain},
      {15, -inf, 0.5, status::outside_domain},
      {15, 1, 0, status::outside_domain},
      {15, 1, -0.5, status::outside_domain},
      {15, 1, inf, status::outside_domain},
      // exp(ybar) alone overflows: g >= 1
      {15, 710.5, 0.1, status::overflow},
      // found by the sum: log g(15, 2) = 1.8 takes exp(709) over
      {15, 709, 2, status::overflow},
      // by the Poisson bound, log g > 4.9e7, where the series peaks near 5e7 terms
      {1e6, 0, 1e5, status::overflow},
      // s^2 overflows: only exp(ybar) alone decides
      {15, 711, 1e200, status::overflow},
      {15, 0, 1e200, status::series_unconverged},
      // between the bounds (4.9e7 < log g < 1e8), and the series peaks beyond 2^24 terms
      {1e6, -7e7, 1e5, status::series_unconverged},
      // by the bound log g <= c1 = (n - 1) s^2 / (2n)
      {15, -800, 0.5, status::underflow},
      // by the bound log g <= 2 sqrt(z), far below c1 = 3.3e199 for n = 3
      {3, -1e150, 1e100, status::underflow},
      // in the final rounding: e^-745.5 is below half the smallest subnormal
      {15, -745.5, 0.01, status::underflow},
      {15, -744, 0.01, status::ok},  // a subnormal
  };
  for (const row& r : rows) {
    const land::checked e = land::lognormal_estimate(r.n, r.ybar, r.s);
    const std::string at = "n = " + std::to_string(r.n) + ", ybar = " + std::to_string(r.ybar) +
                           ", s = " + std::to_string(r.s);
    EXPECT_EQ(name_of(e.cause), name_of(r.cause)) << at;
    switch (r.cause) {
      case status::ok: EXPECT_GT(e.value, 0) << at; break;
      case status::overflow: EXPECT_EQ(e.value, inf) << at; break;
      case status::underflow: EXPECT_EQ(e.value, 0) << at; break;
      default: EXPECT_TRUE(std::isnan(e.value)) << at;
    }
  }
}

// Samples ordinary and awkward, with levels that give every kind of value: finite, NaN for
// each cause, overflow and underflow.
struct limit_case {
  double n, ybar, s, conf;
};
const limit_case limit_cases[] = {
    {15, 2.0767, 0.4272, 0.95}, {3, 0, 0.25, 0.9999},     {4.5, -1.25, 2, 0.5},
    {100, 1, 0.1, 0.999},       {15, 1, 0.5, 1 - 1e-8},   {15, 1, 0.5, 1e-17},
    {15, 1, 0.5, 5e-8},         {15, 1000, 0.5, 0.95},    {15, -1000, 0.5, 0.95},
    {15, 1, 0.5, std::nextafter(1.0, 0.0)}, {15, 0, 1e200, 0.95}, {3, 0, 1, 0.9999},
};

TEST(CheckedLimits, AreTheLimitsOfLandHBitForBit) {
  for (const limit_case& c : limit_cases) {
    const std::string at = "n = " + std::to_string(c.n) + ", ybar = " + std::to_string(c.ybar) +
                           ", s = " + std::to_string(c.s) + ", conf = " + std::to_string(c.conf);
    EXPECT_TRUE(same(land::lognormal_lcl_checked(c.n, c.ybar, c.s, c.conf).value,
                     land::lognormal_lcl(c.n, c.ybar, c.s, c.conf))) << at;
    EXPECT_TRUE(same(land::lognormal_ucl_checked(c.n, c.ybar, c.s, c.conf).value,
                     land::lognormal_ucl(c.n, c.ybar, c.s, c.conf))) << at;
    const land::checked_interval e =
        land::lognormal_interval_equal_tailed_checked(c.n, c.ybar, c.s, c.conf);
    const land::interval plain_e = land::lognormal_interval_equal_tailed(c.n, c.ybar, c.s, c.conf);
    EXPECT_TRUE(same(e.lower, plain_e.lower) && same(e.upper, plain_e.upper)) << at;
    const land::checked_interval u =
        land::lognormal_interval_umpu_checked(c.n, c.ybar, c.s, c.conf);
    const land::interval plain_u = land::lognormal_interval_umpu(c.n, c.ybar, c.s, c.conf);
    EXPECT_TRUE(same(u.lower, plain_u.lower) && same(u.upper, plain_u.upper)) << at;
  }
}

// The cause of each limit that is not the method's answer, on both sides of each boundary
// of the levels.
TEST(CheckedLimits, StatusNamesTheCause) {
  enum class kind { lcl, ucl, equal_tailed, umpu };
  struct row {
    kind k;
    double n, ybar, s, conf;
    status lower, upper;  // a one-sided limit has the one it computes
  };
  const double max_level = land::max_resolved_level;
  const row rows[] = {
      {kind::lcl, 15, 1, 0.5, 0.95, status::ok, status::ok},
      // the lower limit at conf needs the quantile at conf itself
      {kind::lcl, 15, 1, 0.5, max_level, status::ok, status::ok},
      {kind::lcl, 15, 1, 0.5, std::nextafter(max_level, 1.0), status::level_beyond_resolution,
       status::level_beyond_resolution},
      // at the resolved level itself another cause is named: here the walk's step overflows
      {kind::lcl, 15, 0, 1e200, max_level, status::beyond_reach, status::beyond_reach},
      // the upper limit at conf that at 1 - conf, which rounds to 1 at 2^-54 (not at 2^-53)
      {kind::ucl, 15, 1, 0.5, 1e-7, status::ok, status::ok},
      {kind::ucl, 15, 1, 0.5, 5e-8, status::level_beyond_resolution,
       status::level_beyond_resolution},
      {kind::ucl, 15, 1, 0.5, 0x1p-53, status::level_beyond_resolution,
       status::level_beyond_resolution},
      {kind::ucl, 15, 1, 0.5, 0x1p-54, status::level_rounds_to_one, status::level_rounds_to_one},
      // H(3, 0.25, 1e-4): Land's equation has no root within the walk
      {kind::ucl, 3, 0, 0.25, 0.9999, status::beyond_reach, status::beyond_reach},
      // s^2 + 4s, the walk's step, overflows: no root can be bracketed
      {kind::ucl, 15, 0, 1e200, 0.95, status::beyond_reach, status::beyond_reach},
      {kind::lcl, 15, 1000, 0.5, 0.95, status::overflow, status::overflow},
      {kind::ucl, 15, -1000, 0.5, 0.95, status::underflow, status::underflow},
      // the equal-tailed pair takes H at 1 - c and c, c = (1 - conf)/2: 1 - c above the
      // resolved level once c < 1e-7, and 1 for conf = 1 - 2^-53, where c = 2^-54
      {kind::equal_tailed, 15, 1, 0.5, 1 - 2e-7, status::ok, status::ok},
      {kind::equal_tailed, 15, 1, 0.5, 1 - 1.5e-7, status::level_beyond_resolution, status::ok},
      {kind::equal_tailed, 15, 1, 0.5, std::nextafter(1.0, 0.0), status::level_rounds_to_one,
       status::ok},
      {kind::equal_tailed, 3, 0, 0.25, 0.9999, status::ok, status::beyond_reach},
      {kind::equal_tailed, 3, 0, 0.25, 1 - 1.5e-7, status::level_beyond_resolution,
       status::beyond_reach},
      {kind::equal_tailed, 15, -800, 0.5, 0.95, status::underflow, status::underflow},
      // the unbiased region works from its tails at every level, down to alpha = 1 - conf
      // rounding to 1
      {kind::umpu, 15, 1, 0.5, 1 - 1e-12, status::ok, status::ok},
      {kind::umpu, 15, 1, 0.5, 0x1p-53, status::ok, status::ok},
      {kind::umpu, 15, 1, 0.5, 0x1p-54, status::level_rounds_to_one, status::level_rounds_to_one},
      {kind::umpu, 3, 0, 1, 0.9999, status::ok, status::beyond_reach},
      {kind::umpu, 15, 0, 1e200, 0.95, status::beyond_reach, status::beyond_reach},
      {kind::umpu, 15, 700, 3, 0.95, status::ok, status::overflow},
  };
  for (const row& r : rows) {
    const std::string at = "kind " + std::to_string(static_cast<int>(r.k)) + ", n = " +
                           std::to_string(r.n) + ", ybar = " + std::to_string(r.ybar) + ", s = " +
                           std::to_string(r.s) + ", conf = " + std::to_string(r.conf);
    land::checked_interval got{};
    switch (r.k) {
      case kind::lcl: {
        const land::checked c = land::lognormal_lcl_checked(r.n, r.ybar, r.s, r.conf);
        got = {c.value, c.value, c.cause, c.cause};
        break;
      }
      case kind::ucl: {
        const land::checked c = land::lognormal_ucl_checked(r.n, r.ybar, r.s, r.conf);
        got = {c.value, c.value, c.cause, c.cause};
        break;
      }
      case kind::equal_tailed:
        got = land::lognormal_interval_equal_tailed_checked(r.n, r.ybar, r.s, r.conf);
        break;
      case kind::umpu: got = land::lognormal_interval_umpu_checked(r.n, r.ybar, r.s, r.conf);
    }
    EXPECT_EQ(name_of(got.lower_cause), name_of(r.lower)) << at;
    EXPECT_EQ(name_of(got.upper_cause), name_of(r.upper)) << at;
  }
}

// Land's H with its status: the value is land::H's, and a NaN names H's own causes (an s
// whose square underflows, a root whose digits cannot hold H at huge n) apart from those it
// shares with the limit at the same level. The limit is still resolved where H is not.
TEST(CheckedH, IsHWithTheCauseOfEachNaN) {
  struct row {
    double n, s, p;
    status cause;
  };
  const row rows[] = {
      {15, 0.4272, 0.05, status::ok},
      {10, 1e-15, 0.05, status::ok},  // a tiny s resolved, H near 1.739
      {1e9, 0.5, 0.95, status::ok},   // s sqrt(n - 1) below the onset of the digits' test
      {10, 1e-151, 0.05, status::sdlog_underflows},
      {1e20, 0.5, 0.05, status::root_digits_exhausted},
      {1e50, 0.5, 0.05, status::root_digits_exhausted},
      {15, 0.5, land::max_resolved_level, status::ok},
      {15, 0.5, std::nextafter(land::max_resolved_level, 1.0), status::level_beyond_resolution},
      {3, 0.25, 1e-4, status::beyond_reach},      // no root within the walk
      {15, 1e200, 0.95, status::beyond_reach},    // the walk's step overflows
      {2.5, 0.5, 0.5, status::outside_domain},
      {15, 0.5, 0, status::outside_domain},
      {15, 0, 0.5, status::outside_domain},
  };
  for (const row& r : rows) {
    const std::string at = "n = " + std::to_string(r.n) + ", s = " + std::to_string(r.s) +
                           ", p = " + std::to_string(r.p);
    const land::checked c = land::H_checked(r.n, r.s, r.p);
    EXPECT_TRUE(same(c.value, land::H(r.n, r.s, r.p))) << at;
    EXPECT_EQ(name_of(c.cause), name_of(r.cause)) << at;
    EXPECT_EQ(std::isnan(c.value), r.cause != status::ok) << at;
    if (r.cause == status::root_digits_exhausted) {
      EXPECT_TRUE(std::isfinite(land::land_limit(r.n, 0, r.s, r.p))) << at;
    }
  }
}

struct pvalue_case {
  double n, ybar, s, mu;
};
const pvalue_case pvalue_cases[] = {
    {15, 2.0767, 0.4272, 12}, {3, 0, 1, 0.5},       {4.5, -1.25, 2, 40},  {15, 0, 0.5, 1e-200},
    {15, 0, 0.5, 1e100},      {3, 0, 1, 1.234e-4},  {15, 1e200, 0.5, 1},  {15, 0, 1e200, 1},
};

TEST(CheckedPValues, AreThePValuesOfLandHBitForBit) {
  for (const pvalue_case& c : pvalue_cases) {
    const std::string at = "n = " + std::to_string(c.n) + ", ybar = " + std::to_string(c.ybar) +
                           ", s = " + std::to_string(c.s) + ", mu = " + std::to_string(c.mu);
    EXPECT_TRUE(same(land::lognormal_pvalue_less_checked(c.n, c.ybar, c.s, c.mu).value,
                     land::lognormal_pvalue_less(c.n, c.ybar, c.s, c.mu))) << at;
    EXPECT_TRUE(same(land::lognormal_pvalue_greater_checked(c.n, c.ybar, c.s, c.mu).value,
                     land::lognormal_pvalue_greater(c.n, c.ybar, c.s, c.mu))) << at;
    EXPECT_TRUE(same(land::lognormal_pvalue_two_sided_checked(c.n, c.ybar, c.s, c.mu).value,
                     land::lognormal_pvalue_two_sided(c.n, c.ybar, c.s, c.mu))) << at;
    EXPECT_TRUE(same(land::lognormal_pvalue_umpu_checked(c.n, c.ybar, c.s, c.mu).value,
                     land::lognormal_pvalue_umpu(c.n, c.ybar, c.s, c.mu))) << at;
  }
}

TEST(CheckedPValues, StatusNamesTheCause) {
  struct row {
    double n, ybar, s, mu;
    status less, greater, two_sided, umpu;
  };
  const row rows[] = {
      {15, 2.0767, 0.4272, 12, status::ok, status::ok, status::ok, status::ok},
      // mu 460 log units below ybar: the upper tail lies beyond the range
      {15, 0, 0.5, 1e-200, status::ok, status::tail_below_resolution,
       status::tail_below_resolution, status::tail_below_resolution},
      // n = 3, mu 9 log units below: the UMPU region's far end cannot hold its tail while
      // the two-sided p-value, 1.9e-13, is resolved
      {3, 0, 1, 1.234e-4, status::ok, status::ok, status::ok, status::far_end_unresolved},
      // r0 = sqrt(x0^2 + A) overflows, and the walk's step where s^2 does
      {15, 1e200, 0.5, 1, status::beyond_reach, status::beyond_reach, status::beyond_reach,
       status::beyond_reach},
      {15, 0, 1e200, 1, status::beyond_reach, status::beyond_reach, status::beyond_reach,
       status::beyond_reach},
  };
  for (const row& r : rows) {
    const std::string at = "n = " + std::to_string(r.n) + ", ybar = " + std::to_string(r.ybar) +
                           ", s = " + std::to_string(r.s) + ", mu = " + std::to_string(r.mu);
    EXPECT_EQ(name_of(land::lognormal_pvalue_less_checked(r.n, r.ybar, r.s, r.mu).cause),
              name_of(r.less)) << at;
    EXPECT_EQ(name_of(land::lognormal_pvalue_greater_checked(r.n, r.ybar, r.s, r.mu).cause),
              name_of(r.greater)) << at;
    EXPECT_EQ(name_of(land::lognormal_pvalue_two_sided_checked(r.n, r.ybar, r.s, r.mu).cause),
              name_of(r.two_sided)) << at;
    EXPECT_EQ(name_of(land::lognormal_pvalue_umpu_checked(r.n, r.ybar, r.s, r.mu).cause),
              name_of(r.umpu)) << at;
  }
}

// Every checked function with an argument NaN or just outside the domain: NaN, with the
// status outside_domain, whatever the core itself would have answered (an infinite ybar
// passes through its limits).
TEST(Statistics, OutsideTheDomainEveryValueIsNaN) {
  const double below_three = std::nextafter(3.0, 0.0);
  const double bad_n[] = {nan, below_three, inf}, bad_ybar[] = {nan, inf, -inf};
  const double bad_s[] = {nan, 0, -1, inf}, bad_level[] = {nan, 0, 1, -0.5, 2};
  const double bad_mu[] = {nan, 0, -1, inf};
  const auto expect_invalid = [](land::checked c, const std::string& at) {
    EXPECT_TRUE(std::isnan(c.value)) << at;
    EXPECT_EQ(name_of(c.cause), "outside_domain") << at;
  };
  const auto all = [&](double n, double ybar, double s, double conf, double mu,
                       const std::string& at) {
    expect_invalid(land::lognormal_lcl_checked(n, ybar, s, conf), "lcl " + at);
    expect_invalid(land::lognormal_ucl_checked(n, ybar, s, conf), "ucl " + at);
    for (const land::checked_interval& i :
         {land::lognormal_interval_equal_tailed_checked(n, ybar, s, conf),
          land::lognormal_interval_umpu_checked(n, ybar, s, conf)}) {
      expect_invalid({i.lower, i.lower_cause}, "interval lower " + at);
      expect_invalid({i.upper, i.upper_cause}, "interval upper " + at);
    }
    expect_invalid(land::lognormal_pvalue_less_checked(n, ybar, s, mu), "less " + at);
    expect_invalid(land::lognormal_pvalue_greater_checked(n, ybar, s, mu), "greater " + at);
    expect_invalid(land::lognormal_pvalue_two_sided_checked(n, ybar, s, mu), "two-sided " + at);
    expect_invalid(land::lognormal_pvalue_umpu_checked(n, ybar, s, mu), "umpu " + at);
  };
  for (double n : bad_n) all(n, 1, 0.5, 0.95, 2, "n = " + std::to_string(n));
  for (double y : bad_ybar) all(15, y, 0.5, 0.95, 2, "ybar = " + std::to_string(y));
  for (double s : bad_s) all(15, 1, s, 0.95, 2, "s = " + std::to_string(s));
  for (double conf : bad_level) {
    expect_invalid(land::lognormal_lcl_checked(15, 1, 0.5, conf), "lcl conf");
    expect_invalid(land::lognormal_ucl_checked(15, 1, 0.5, conf), "ucl conf");
    const land::checked_interval e =
        land::lognormal_interval_equal_tailed_checked(15, 1, 0.5, conf);
    expect_invalid({e.upper, e.upper_cause}, "equal-tailed conf " + std::to_string(conf));
    const land::checked_interval u = land::lognormal_interval_umpu_checked(15, 1, 0.5, conf);
    expect_invalid({u.lower, u.lower_cause}, "umpu conf " + std::to_string(conf));
  }
  for (double mu : bad_mu) {
    expect_invalid(land::lognormal_pvalue_less_checked(15, 1, 0.5, mu), "less mu");
    expect_invalid(land::lognormal_pvalue_umpu_checked(15, 1, 0.5, mu), "umpu mu");
  }
}

// The table holds each status once, under a name of its own, with a cause to word; the
// causes that quote a constant quote the one the library uses.
TEST(Statistics, TheTableOfStatusesWordsEachOnce) {
  std::set<std::string> names;
  for (const land::status_text& t : land::status_table) {
    EXPECT_TRUE(names.insert(t.name).second) << t.name;
    EXPECT_GT(std::strlen(t.cause), 0u) << t.name;
  }
  char floor[32], terms[32];
  std::snprintf(floor, sizeof floor, "%g", land::pvalue_floor);
  std::snprintf(terms, sizeof terms, "%.0f", land::finney_max_terms);
  EXPECT_NE(std::string(land::status_table[static_cast<int>(status::tail_below_resolution)].cause)
                .find(floor), std::string::npos);
  EXPECT_NE(std::string(land::status_table[static_cast<int>(status::series_unconverged)].cause)
                .find(terms), std::string::npos);
}

}  // namespace
