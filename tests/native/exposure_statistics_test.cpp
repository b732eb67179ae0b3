// The exposure statistics of the statistics layer: the checked tolerance factor, percentile
// and exceedance fraction against the land:: functions they come from, bit for bit, with
// tolerance factors against their 40-digit references; every status decided where its
// cause lies, on both sides of each boundary; and EN 689's test, its U_T for 6 to 30
// results against the 40-digit references, its decisions either side of (and at) the
// critical value, and the preliminary test's three outcomes at their boundaries.
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "land.h"

namespace {

using land::en689_decision;
using land::status;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
const double below_floor = std::nextafter(land::noncentral_tail_floor, 0.0);

bool same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

std::string name_of(status s) { return land::status_table[static_cast<int>(s)].name; }
std::string name_of(en689_decision d) { return land::en689_decision_names[static_cast<int>(d)]; }

std::string args(std::initializer_list<double> a) {
  std::string out;
  char buf[32];
  for (double x : a) {
    std::snprintf(buf, sizeof buf, "%s%.17g", out.empty() ? "" : ", ", x);
    out += buf;
  }
  return out;
}

// Samples and levels that give every kind of value: ordinary, a level near each end, one
// whose tail lies below the floor, a size beyond the quadrature, a spread so small that the
// exceedance fraction's statistic leaves the searches' reach, and results beyond the
// double range both ways.
struct exposure_case {
  double n, ybar, s, p, limit, conf;
};
const exposure_case exposure_cases[] = {
    {15, 2.0767, 0.4272, 0.95, 20, 0.95}, {3, 0, 1, 0.9, 2, 0.7},
    {4.5, -1.25, 2, 0.05, 0.1, 0.3},      {2000, 1, 0.5, 0.99, 3, 1 - 1e-12},
    {10, 0, 1, 0.95, 2, 1e-310},          {1e10, 0, 1, 0.95, 2, 0.95},
    {10, 0, 1e-200, 0.95, 2, 0.95},       {10, 705, 1, 0.99, 1e300, 0.95},
    {10, -800, 1, 0.5, 1e-300, 0.95},     {10, 0, 1, 0.5, 1, 0.5},
};

TEST(CheckedExposure, AreTheExposureStatisticsBitForBit) {
  for (const exposure_case& c : exposure_cases) {
    const std::string at = args({c.n, c.ybar, c.s, c.p, c.limit, c.conf});
    EXPECT_TRUE(same(land::tolerance_factor_checked(c.n, c.p, c.conf).value,
                     land::tolerance_factor(c.n, c.p, c.conf))) << at;
    EXPECT_TRUE(same(land::percentile_estimate_checked(c.ybar, c.s, c.p).value,
                     land::percentile_estimate(c.ybar, c.s, c.p))) << at;
    EXPECT_TRUE(same(land::percentile_lcl_checked(c.n, c.ybar, c.s, c.p, c.conf).value,
                     land::percentile_lcl(c.n, c.ybar, c.s, c.p, c.conf))) << at;
    EXPECT_TRUE(same(land::percentile_ucl_checked(c.n, c.ybar, c.s, c.p, c.conf).value,
                     land::percentile_ucl(c.n, c.ybar, c.s, c.p, c.conf))) << at;
    const land::checked_interval p = land::percentile_interval_checked(c.n, c.ybar, c.s, c.p, c.conf);
    const land::interval plain_p = land::percentile_interval(c.n, c.ybar, c.s, c.p, c.conf);
    EXPECT_TRUE(same(p.lower, plain_p.lower) && same(p.upper, plain_p.upper)) << at;
    EXPECT_TRUE(same(land::exceedance_estimate_checked(c.ybar, c.s, c.limit).value,
                     land::exceedance_estimate(c.ybar, c.s, c.limit))) << at;
    EXPECT_TRUE(same(land::exceedance_lcl_checked(c.n, c.ybar, c.s, c.limit, c.conf).value,
                     land::exceedance_lcl(c.n, c.ybar, c.s, c.limit, c.conf))) << at;
    EXPECT_TRUE(same(land::exceedance_ucl_checked(c.n, c.ybar, c.s, c.limit, c.conf).value,
                     land::exceedance_ucl(c.n, c.ybar, c.s, c.limit, c.conf))) << at;
    const land::checked_interval e =
        land::exceedance_interval_checked(c.n, c.ybar, c.s, c.limit, c.conf);
    const land::interval plain_e = land::exceedance_interval(c.n, c.ybar, c.s, c.limit, c.conf);
    EXPECT_TRUE(same(e.lower, plain_e.lower) && same(e.upper, plain_e.upper)) << at;
  }
}

TEST(CheckedExposure, ToleranceFactorsMatchTheirReferences) {
  // The 40-digit references of tests/native/data/reference.csv (kind percentile_factor),
  // which tools/reference/noncentral_t.py computes from the chi-square mixture: the factor
  // and its status, from 3 to 2000 observations, at the coverages and levels tables print,
  // and a factor of 0 (the median at confidence 1/2, Student's t at its centre), ok too.
  const struct {
    double n, coverage, conf, k;
  } table[] = {{3, 0.95, 0.95, 7.655900133153337384},   {3, 0.99, 0.99, 23.89556334939276695},
               {10, 0.9, 0.95, 2.354640131829060259},   {10, 0.95, 0.99, 3.738314964162105469},
               {100, 0.99, 0.95, 2.683957855691277863}, {100, 0.95, 0.7, 1.733005913131866669},
               {2000, 0.9, 0.99, 1.353614584610578615}, {2000, 0.95, 0.95, 1.702563604824284867},
               {10, 0.5, 0.5, 0}};
  for (const auto& c : table) {
    const land::checked k = land::tolerance_factor_checked(c.n, c.coverage, c.conf);
    const std::string at = args({c.n, c.coverage, c.conf});
    EXPECT_EQ(name_of(k.cause), "ok") << at;
    // measured within 2.1e-15 of max(1, |K|) over the table's grid (doc/accuracy.md)
    EXPECT_LE(std::fabs(k.value - c.k), 3e-15 * std::fmax(1.0, std::fabs(c.k))) << at;
  }
}

// The cause of each value that is not the method's answer. A level is resolved down to a
// tail of noncentral_tail_floor; below it, and where the noncentral t cannot be held to its
// tolerance (about 1e10 observations; a statistic t = sqrt(n)(ybar - log limit)/s beyond
// about 1e154, whose square overflows), the value is NaN with that cause. Beyond the double
// range a percentile is +inf or 0 and a fraction 0.
TEST(CheckedExposure, StatusNamesTheCause) {
  enum class which { factor, p_estimate, p_lcl, p_ucl, p_pair, e_estimate, e_lcl, e_ucl, e_pair };
  struct row {
    which w;
    double n, ybar, s, x, conf;  // x: the coverage, the p of the percentile or the limit
    status lower, upper;         // a single value has the one it computes
  };
  const double floor = land::noncentral_tail_floor;
  const row rows[] = {
      {which::factor, 10, 0, 1, 0.95, 0.95, status::ok, status::ok},
      {which::factor, 10, 0, 1, 0.95, floor, status::ok, status::ok},
      {which::factor, 10, 0, 1, 0.95, below_floor, status::level_below_tail_floor,
       status::level_below_tail_floor},
      {which::factor, 5e9, 0, 1, 0.95, 0.95, status::ok, status::ok},
      {which::factor, 1e10, 0, 1, 0.95, 0.95, status::noncentral_t_unresolved,
       status::noncentral_t_unresolved},
      // a deep tail above the floor is no cause in itself
      {which::factor, 1e10, 0, 1, 0.95, 1e-305, status::noncentral_t_unresolved,
       status::noncentral_t_unresolved},
      {which::p_estimate, 10, 708, 1, 0.5, 0.95, status::ok, status::ok},
      {which::p_estimate, 10, 709, 1, 0.95, 0.95, status::overflow, status::overflow},
      {which::p_estimate, 10, -800, 1, 0.95, 0.95, status::underflow, status::underflow},
      // a level near 0 leaves its own tail; near 1 its complement, resolved to 1 - 1e-16
      {which::p_ucl, 10, 0, 1, 0.95, below_floor, status::level_below_tail_floor,
       status::level_below_tail_floor},
      {which::p_ucl, 10, 0, 1, 0.95, floor, status::underflow, status::underflow},
      {which::p_ucl, 10, 0, 1, 0.95, 1 - 1e-16, status::ok, status::ok},
      {which::p_ucl, 10, 707, 1, 0.95, 0.95, status::overflow, status::overflow},
      {which::p_lcl, 10, 0, 1, 0.95, floor, status::overflow, status::overflow},
      {which::p_lcl, 10, 0, 1, 0.95, below_floor, status::level_below_tail_floor,
       status::level_below_tail_floor},
      {which::p_lcl, 1e10, 0, 1, 0.95, 0.95, status::noncentral_t_unresolved,
       status::noncentral_t_unresolved},
      // the pair's tails are (1 - conf)/2, which reach the floor only below conf = 1
      {which::p_pair, 10, 0, 1, 0.95, 0.9, status::ok, status::ok},
      {which::p_pair, 10, 700, 4, 0.95, 0.9, status::ok, status::overflow},
      {which::e_estimate, 10, 0, 1, 1e100, 0.95, status::underflow, status::underflow},
      {which::e_estimate, 10, 0, 1, 1e-100, 0.95, status::ok, status::ok},  // 1 exactly
      {which::e_ucl, 10, 0, 1, 2, 0.95, status::ok, status::ok},
      {which::e_ucl, 10, 0, 1, 1e100, 0.95, status::underflow, status::underflow},
      {which::e_ucl, 10, 0, 1e-150, 2, 0.95, status::underflow, status::underflow},
      {which::e_ucl, 10, 0, 1e-160, 2, 0.95, status::noncentral_t_unresolved,
       status::noncentral_t_unresolved},
      {which::e_ucl, 10, 0, 1, 2, below_floor, status::level_below_tail_floor,
       status::level_below_tail_floor},
      {which::e_lcl, 10, 0, 1, 2, 1 - 1e-16, status::ok, status::ok},
      {which::e_lcl, 1e10, 0, 1, 2, 0.95, status::noncentral_t_unresolved,
       status::noncentral_t_unresolved},
      {which::e_pair, 10, 0, 1, 2, 0.9, status::ok, status::ok},
      {which::e_pair, 10, 0, 1, 1e100, 0.9, status::underflow, status::underflow},
  };
  for (const row& r : rows) {
    const std::string at =
        std::to_string(static_cast<int>(r.w)) + ": " + args({r.n, r.ybar, r.s, r.x, r.conf});
    land::checked_interval got{};
    const auto one = [&got](land::checked c) { got = {c.value, c.value, c.cause, c.cause}; };
    switch (r.w) {
      case which::factor: one(land::tolerance_factor_checked(r.n, r.x, r.conf)); break;
      case which::p_estimate: one(land::percentile_estimate_checked(r.ybar, r.s, r.x)); break;
      case which::p_lcl: one(land::percentile_lcl_checked(r.n, r.ybar, r.s, r.x, r.conf)); break;
      case which::p_ucl: one(land::percentile_ucl_checked(r.n, r.ybar, r.s, r.x, r.conf)); break;
      case which::p_pair: got = land::percentile_interval_checked(r.n, r.ybar, r.s, r.x, r.conf); break;
      case which::e_estimate: one(land::exceedance_estimate_checked(r.ybar, r.s, r.x)); break;
      case which::e_lcl: one(land::exceedance_lcl_checked(r.n, r.ybar, r.s, r.x, r.conf)); break;
      case which::e_ucl: one(land::exceedance_ucl_checked(r.n, r.ybar, r.s, r.x, r.conf)); break;
      case which::e_pair: got = land::exceedance_interval_checked(r.n, r.ybar, r.s, r.x, r.conf);
    }
    EXPECT_EQ(name_of(got.lower_cause), name_of(r.lower)) << at;
    EXPECT_EQ(name_of(got.upper_cause), name_of(r.upper)) << at;
    EXPECT_EQ(std::isnan(got.lower), got.lower_cause != status::ok &&
                                         got.lower_cause != status::overflow &&
                                         got.lower_cause != status::underflow) << at;
  }
}

TEST(CheckedExposure, OutsideTheDomainEveryValueIsNaN) {
  // n >= 3 finite, ybar finite, 0 < s < inf, every level in (0, 1), 0 < limit < inf.
  const auto invalid = [](land::checked c) {
    return std::isnan(c.value) && c.cause == status::outside_domain;
  };
  const auto invalid_pair = [](land::checked_interval c) {
    return std::isnan(c.lower) && std::isnan(c.upper) && c.lower_cause == status::outside_domain &&
           c.upper_cause == status::outside_domain;
  };
  for (double n : {nan, std::nextafter(3.0, 0.0), inf}) {
    EXPECT_TRUE(invalid(land::tolerance_factor_checked(n, 0.95, 0.95))) << n;
    EXPECT_TRUE(invalid(land::percentile_ucl_checked(n, 0, 1, 0.95, 0.95))) << n;
    EXPECT_TRUE(invalid_pair(land::exceedance_interval_checked(n, 0, 1, 2, 0.95))) << n;
  }
  for (double level : {nan, 0.0, 1.0, -0.5}) {
    EXPECT_TRUE(invalid(land::tolerance_factor_checked(10, level, 0.95))) << level;
    EXPECT_TRUE(invalid(land::tolerance_factor_checked(10, 0.95, level))) << level;
    EXPECT_TRUE(invalid(land::percentile_estimate_checked(0, 1, level))) << level;
    EXPECT_TRUE(invalid(land::percentile_lcl_checked(10, 0, 1, level, 0.95))) << level;
    EXPECT_TRUE(invalid_pair(land::percentile_interval_checked(10, 0, 1, 0.95, level))) << level;
    EXPECT_TRUE(invalid(land::exceedance_ucl_checked(10, 0, 1, 2, level))) << level;
  }
  for (double limit : {nan, 0.0, -1.0, inf}) {
    EXPECT_TRUE(invalid(land::exceedance_estimate_checked(0, 1, limit))) << limit;
    EXPECT_TRUE(invalid(land::exceedance_lcl_checked(10, 0, 1, limit, 0.95))) << limit;
  }
  for (double s : {nan, 0.0, -1.0, inf}) {
    EXPECT_TRUE(invalid(land::percentile_estimate_checked(0, s, 0.95))) << s;
    EXPECT_TRUE(invalid(land::exceedance_estimate_checked(0, s, 2))) << s;
    EXPECT_TRUE(invalid(land::percentile_ucl_checked(10, 0, s, 0.95, 0.95))) << s;
  }
  for (double ybar : {nan, inf, -inf}) {
    EXPECT_TRUE(invalid(land::percentile_estimate_checked(ybar, 1, 0.95))) << ybar;
    EXPECT_TRUE(invalid_pair(land::exceedance_interval_checked(10, ybar, 1, 2, 0.95))) << ybar;
  }
}

// ---------------------------------------------------------------------------------------
// EN 689

// U_T = K(n, 0.95, 0.70) for n = 6 to 30, the 40-digit references of reference.csv
// (percentile_factor rows); the standard tabulates them to three decimals.
const double u_t_reference[] = {
    2.186744961285487971, 2.120081577134015047, 2.071696569914650448, 2.034694040380946673,
    2.005306993019088899, 1.981292117934329009, 1.961224241274156339, 1.944151248222369515,
    1.929410933291514427, 1.916527295017930135, 1.905148644947383153, 1.895009025502052353,
    1.885903257906058942, 1.877670289965471347, 1.870181776768774994, 1.863334061740142671,
    1.857042426456876324, 1.851236890014393040, 1.845859088971053720, 1.840859925019046084,
    1.836197767350036842, 1.831837061945851077, 1.827747243556424524, 1.823901875699832987,
    1.820277964446448880};

TEST(EN689, StatisticalTestDecidesAtTheCriticalValue) {
  // For each n, samples whose OELV puts U_R 1e-9 above or below the reference U_T, and one
  // at U_T itself: compliance when U_R >= U_T. The OELV's logarithm carries U_R to a few
  // units of 1e-16 of ybar + U_T s.
  for (int n = 6; n <= 30; ++n) {
    const double u_t = u_t_reference[n - 6];
    for (double ybar : {-2.5, 0.0, 3.1}) {
      for (double s : {0.3, 1.7}) {
        for (double offset : {-1e-9, 1e-9}) {
          const double oelv = std::exp(ybar + (u_t + offset) * s);
          const land::en689_result r = land::en689_test(n, ybar, s, oelv, nan);
          const std::string at = args({static_cast<double>(n), ybar, s, offset});
          EXPECT_EQ(name_of(r.cause), "ok") << at;
          // measured within 1.5e-15 (doc/accuracy.md)
          EXPECT_LE(std::fabs(r.u_t - u_t), 3e-15) << at;
          EXPECT_NEAR(r.u_r, u_t + offset, 4e-15 * (std::fabs(ybar) / s + 3)) << at;
          EXPECT_EQ(name_of(r.decision), offset > 0 ? "compliance" : "non-compliance") << at;
        }
      }
    }
    // At the critical value itself: an OELV of 1 and ybar = -U_T give U_R = U_T exactly.
    const double at_critical = land::tolerance_factor(n, 0.95, 0.70);
    const land::en689_result r = land::en689_test(n, -at_critical, 1, 1, nan);
    EXPECT_EQ(r.u_r, r.u_t) << n;
    EXPECT_EQ(name_of(r.decision), "compliance") << n;
  }
}

TEST(EN689, PreliminaryTestsThreeOutcomes) {
  // OELV 10: every one of 3, 4 or 5 results below 1, 1.5 or 2 complies; a result at that
  // share is not below it, and one at the OELV does not exceed it (more measurements);
  // one above the OELV does not comply. ybar and s play no part (equal results have s 0).
  const struct {
    double n, largest;
    en689_decision decision;
  } cases[] = {
      {3, 0.99, en689_decision::compliance},
      {3, 1, en689_decision::more_measurements_needed},
      {3, 10, en689_decision::more_measurements_needed},
      {3, 10.01, en689_decision::non_compliance},
      {4, 1.49, en689_decision::compliance},
      {4, 1.5, en689_decision::more_measurements_needed},
      {4, 12, en689_decision::non_compliance},
      {5, 1.99, en689_decision::compliance},
      {5, 2, en689_decision::more_measurements_needed},
      {5, 100, en689_decision::non_compliance},
  };
  for (const auto& c : cases) {
    for (double s : {0.0, 0.8, nan}) {
      const land::en689_result r = land::en689_test(c.n, nan, s, 10, c.largest);
      const std::string at = args({c.n, c.largest, s});
      EXPECT_EQ(name_of(r.decision), name_of(c.decision)) << at;
      EXPECT_EQ(name_of(r.cause), "ok") << at;
      EXPECT_TRUE(std::isnan(r.u_r) && std::isnan(r.u_t)) << at;
    }
  }
  // The share is taken on the scale of the OELV: 0.2 of an OELV of 1e-3 is 2e-4, not below.
  EXPECT_EQ(name_of(land::en689_test(5, 0, 1, 1e-3, 2e-4).decision), "more measurements needed");
  EXPECT_EQ(name_of(land::en689_test(5, 0, 1, 1e-3, 1.9999e-4).decision), "compliance");
}

TEST(EN689, NoDecisionNamesItsCause) {
  const struct {
    double n, ybar, s, oelv, largest;
    status cause;
  } cases[] = {
      {6.5, 0, 1, 10, 1, status::outside_domain},     // results are counted
      {2, 0, 1, 10, 1, status::outside_domain},
      {inf, 0, 1, 10, 1, status::outside_domain},
      {nan, 0, 1, 10, 1, status::outside_domain},
      {10, 0, 1, 0, 1, status::outside_domain},
      {10, 0, 1, -1, 1, status::outside_domain},
      {10, 0, 1, inf, 1, status::outside_domain},
      {3, 0, 1, nan, 1, status::outside_domain},
      {4, 0, 1, 10, 0, status::outside_domain},       // the preliminary test needs the largest
      {4, 0, 1, 10, nan, status::outside_domain},
      {10, 0, 0, 10, 1, status::outside_domain},      // the statistical test needs a spread
      {10, nan, 1, 10, 1, status::outside_domain},
      {1e12, 0, 1, 10, 1, status::noncentral_t_unresolved},
  };
  for (const auto& c : cases) {
    const land::en689_result r = land::en689_test(c.n, c.ybar, c.s, c.oelv, c.largest);
    const std::string at = args({c.n, c.ybar, c.s, c.oelv, c.largest});
    EXPECT_EQ(name_of(r.decision), "none") << at;
    EXPECT_EQ(name_of(r.cause), name_of(c.cause)) << at;
    EXPECT_TRUE(std::isnan(r.u_t)) << at;
  }
  // Where only U_T is out of reach, U_R is still given; a spread so small that U_R
  // overflows still decides.
  EXPECT_EQ(land::en689_test(1e12, 0, 1, 1, 1).u_r, 0);
  const land::en689_result tiny = land::en689_test(7, 0, 1e-320, 10, nan);
  EXPECT_EQ(tiny.u_r, inf);
  EXPECT_EQ(name_of(tiny.decision), "compliance");
}

}  // namespace
