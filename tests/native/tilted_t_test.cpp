// Land's tilted t distribution: the record, its quantiles, its distribution function and
// upper tail, checked against independent truth. With no tilt the distribution is Student's
// t (reference quantiles from R's qt(), written below once with 17 significant digits). With
// two degrees of freedom u = sin(theta) has density proportional to exp(3 b u) on (-1, 1), a
// truncated exponential whose distribution function and quantile are closed forms.
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "land.h"
#include "probability_budget.h"
#include "tilted_t.h"
#include "tilted_t_choice.h"

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Target relative accuracy of a quantile, relative to max(1, |t|).
constexpr double quantile_rel_tol = 1e-12;
// A probability close to 1 is held with an absolute resolution of about one unit in the
// last place; a quantile cannot be found more closely than that resolution divided by the
// density there. The budget allows this many units (2^-52 p each), carried through the
// density, on top of the relative target. It matters only in the far upper tail, where
// up to about 5.4 units are reached.
constexpr double probability_units = 16;

// Error budget of a quantile t at probability p where the density (in t) is `density`.
double quantile_budget(double t, double p, long double density) {
  return quantile_rel_tol * std::fmax(1.0, std::fabs(t)) +
         static_cast<double>(probability_units * std::ldexp(p, -52) / density);
}

// Student's t density, from its closed form.
long double students_t_density(double nu, double t) {
  const long double n = nu;
  return std::exp(std::lgamma((n + 1) / 2) - std::lgamma(n / 2) -
                  0.5L * std::log(n * 3.14159265358979323846264338327950288L) -
                  (n + 1) / 2 * std::log1p(static_cast<long double>(t) * t / n));
}

// For nu = 2 and tilt b, q = 3 b and u = sin(theta) = t / sqrt(t^2 + 2) has density
// q e^(q u) / (2 sinh q) on (-1, 1), so F(u) = expm1(q (1 + u)) / expm1(2 q) and
//   1 + u_p =  log1p(p expm1(2 q)) / q,   1 - u_p = -log1p((1 - p) expm1(-2 q)) / q,
// and t = sqrt(2) u / sqrt((1 - u)(1 + u)). In the far tails the argument of log1p comes
// close to -1 (within 1e-6 of it at p = 1e-6 with a large tilt), where a double, or a long
// double no wider than one, keeps only about ten digits of the result; so the quantiles are
// fixed here, evaluated from these formulas in 50-digit mpmath, with 17 significant digits.
const double nu2_levels[] = {1e-6, 1e-3, 0.025, 0.1, 0.3, 0.5, 0.7, 0.9, 0.975, 0.999, 1 - 1e-6};

struct nu2_row {
  double b;
  double t[std::size(nu2_levels)];  // the quantiles at nu2_levels
};

const nu2_row nu2_quantiles[] = {
    {-20, {-7745.9646590979883, -244.88465652561248, -48.665937963071876, -23.83219952605565,
          -12.912082934192046, -9.2230476170248412, -6.9527030786607744, -4.9565563362044784,
          -3.8446013644547321, -2.6863413774227269, -1.7052856349850354}},
    {-12.5, {-6123.7227035518908, -193.5968669170723, -38.466492581695739, -18.826085962838594,
          -10.180379960851953, -7.2529806369417607, -5.4456441654817898, -3.8473211258738469,
          -2.9481440494605109, -1.9948444885623975, -1.1520594358475722}},
    {-3, {-2999.9990228446904, -94.836698669279997, -18.814401972769723, -9.1610010104772854,
          -4.8726961385668837, -3.3917961135683696, -2.4517530717305447, -1.575434345363292,
          -1.0337539435748724, -0.33802795977424832, 0.89174779297481555}},
    {-1, {-1734.2006040162619, -54.81290512869991, -10.830234961409991, -5.2016530162710657,
          -2.6396276493156039, -1.7054741808728657, -1.062313586398006, -0.34936121654664321,
          0.28697171211695649, 2.7203330077922296, 86.340806709595128}},
    {-0.3, {-1038.3777317834174, -32.806713235261491, -6.4174415660899999, -2.975098272161071,
          -1.3106646953824919, -0.61686734556187695, -0.034942916123949473, 0.92121620275398908,
          2.470962448883109, 13.310946216161607, 422.17201927579731}},
    {-0.001, {-708.16664599485239, -22.360690932965387, -4.3094480029010098, -1.8891543228508922,
          -0.61952818068487792, -0.0021213195480654385, 0.61489908192192588, 1.8820832576906756,
          4.2958606835865156, 22.293575352612308, 706.04532537597527}},
    {-1e-9, {-707.10572158659454, -22.327124803677677, -4.3026527365431262, -1.8856180866996606,
          -0.61721340216291798, -2.1213203435596429e-09, 0.61721339753381721, 1.8856180796285931,
          4.3026527229557994, 22.327124736562062, 707.1057194551064}},
    {1e-6, {-707.10465986549684, -22.327091212325488, -4.3026459360888722, -1.8856145476309278,
          -0.61721108529834967, 2.1213203435588471e-06, 0.61721571439884837, 1.88562161869874,
          4.3026595234132801, 22.327158327930999, 707.10678117673433}},
    {0.01, {-696.5260267938927, -21.992396564867601, -4.234879999891608, -1.8503347792785911,
          -0.5940919108220144, 0.021212408032927555, 0.64038118006624223, 1.9210428059237126,
          4.3707481490873175, 22.66352745351816, 717.7384453869272}},
    {0.25, {-464.12451194975057, -14.638600739213702, -2.7414870244412151, -1.0652845255688863,
          -0.065772460750906994, 0.51871611425058906, 1.1974706964283788, 2.7933073679296272,
          6.0619226266729287, 31.040906852248373, 982.55321105988992}},
    {1, {-86.340806710836517, -2.720333007792231, -0.28697171211695688, 0.34936121654664337,
          1.0623135863980058, 1.7054741808728657, 2.6396276493156039, 5.2016530162710666,
          10.830234961409987, 54.812905128699889, 1734.2006039913279}},
    {3.3, {-0.60852120171689783, 0.44841462326846415, 1.1393964499729066, 1.6927236270476285,
          2.5990669308309902, 3.5778233135297999, 5.1249914584068605, 9.6159122684362082,
          19.736508155843371, 99.466322063183298, 3146.425523453202}},
    {7.5, {0.59170671888618454, 1.3593675098789855, 2.1550082890756266, 2.8807273091988326,
          4.1475143149697686, 5.5649313150835438, 7.8477157752296209, 14.562062319360859,
          29.785949893943247, 149.95748775962741, 4743.4151462159762}},
    {15, {1.3593675098789855, 2.2485515372280638, 3.2741710470936511, 4.2492799031979365,
          5.9902453170273517, 7.9639913074696, 11.165450539686459, 20.630209818821132,
          42.141490243326594, 212.07544943647335, 6708.2021435480201}},
    {20, {1.7052856349824297, 2.6863413774227265, 3.8446013644547317, 4.9565563362044784,
          6.9527030786607744, 9.2230476170248412, 12.912082934192046, 23.832199526055653,
          48.665937963071855, 244.88465652561237, 7745.964658986617}},
};

// The density of t at a quantile: that of u, times du/dt = 2 / (t^2 + 2)^(3/2). It sets
// only the error budget, so a double's accuracy is ample.
double nu2_density_t(double b, double t) {
  const double q = 3 * b, u = t / std::sqrt(t * t + 2);
  return q * std::exp(q * u) / (2 * std::sinh(q)) * 2 / std::pow(t * t + 2, 1.5);
}

long double nu2_cdf(double b, double theta) {
  const long double q = 3.0L * b;
  return std::expm1(q * (1 + std::sin(static_cast<long double>(theta)))) / std::expm1(2 * q);
}

// The log-density at an angle, written out afresh from the definition.
double log_density(double nu, double b, double theta) {
  return (nu - 1) * std::log(std::cos(theta)) + (nu + 1) * b * std::sin(theta);
}

// How far the log-density may be from its target level at a cutoff: the cutoff angle is
// known to a few units of the root search's tolerance (about 7e-16 near the edges), and
// close to the edges log(cos theta) is very steep.
double cutoff_level_tol(double nu, double b, double theta) {
  const double slope = -(nu - 1) * std::tan(theta) + (nu + 1) * b * std::cos(theta);
  return 1e-9 + 4e-15 * std::fabs(slope);
}

std::int64_t evaluations_of(const std::function<void()>& work) {
  land::reset_eval_count();
  work();
  return land::eval_count();
}

// ---------------------------------------------------------------------------------------
// Quantiles against independent truth

struct student_row {
  double nu, p, t;  // t = qt(p, nu) in R
};

// sprintf('%.17g', qt(p, nu)) in R 4.2.
const student_row student_table[] = {
    {2, 9.9999999999999995e-07, -707.10572052593386},
    {2, 0.001, -22.327124770119873},
    {2, 0.025000000000000001, -4.3026527297494637},
    {2, 0.10000000000000001, -1.8856180831641265},
    {2, 0.29999999999999999, -0.61721339984836765},
    {2, 0.5, 0},
    {2, 0.69999999999999996, 0.61721339984836765},
    {2, 0.90000000000000002, 1.8856180831641269},
    {2, 0.97499999999999998, 4.3026527297494619},
    {2, 0.999, 22.327124770119866},
    {2, 0.99999899999999997, 707.10572051576708},
    {2.5, 9.9999999999999995e-07, -220.17342917823751},
    {2.5, 0.001, -13.822193110865999},
    {2.5, 0.025000000000000001, -3.5746548420036932},
    {2.5, 0.10000000000000001, -1.7302509288071759},
    {2.5, 0.29999999999999999, -0.59730773825231553},
    {2.5, 0.5, 0},
    {2.5, 0.69999999999999996, 0.59730773825231542},
    {2.5, 0.90000000000000002, 1.7302509288071761},
    {2.5, 0.97499999999999998, 3.5746548420036919},
    {2.5, 0.999, 13.822193110865999},
    {2.5, 0.99999899999999997, 220.17342917570477},
    {3, 9.9999999999999995e-07, -103.29946778041933},
    {3, 0.001, -10.214531852407385},
    {3, 0.025000000000000001, -3.1824463052837091},
    {3, 0.10000000000000001, -1.6377443536962089},
    {3, 0.29999999999999999, -0.58438972743981865},
    {3, 0.5, 0},
    {3, 0.69999999999999996, 0.58438972743981854},
    {3, 0.90000000000000002, 1.6377443536962091},
    {3, 0.97499999999999998, 3.1824463052837078},
    {3, 0.999, 10.214531852407383},
    {3, 0.99999899999999997, 103.29946777942895},
    {5, 9.9999999999999995e-07, -24.771029720515955},
    {5, 0.001, -5.8934295313560101},
    {5, 0.025000000000000001, -2.570581835636315},
    {5, 0.10000000000000001, -1.4758840488244802},
    {5, 0.29999999999999999, -0.55942964446936105},
    {5, 0.5, 0},
    {5, 0.69999999999999996, 0.55942964446936083},
    {5, 0.90000000000000002, 1.4758840488244804},
    {5, 0.97499999999999998, 2.5705818356363137},
    {5, 0.999, 5.8934295313560083},
    {5, 0.99999899999999997, 24.771029720372496},
    {10, 9.9999999999999995e-07, -9.7519954909405797},
    {10, 0.001, -4.1437004940465894},
    {10, 0.025000000000000001, -2.2281388519862744},
    {10, 0.10000000000000001, -1.3721836411103354},
    {10, 0.29999999999999999, -0.54152803875501587},
    {10, 0.5, 0},
    {10, 0.69999999999999996, 0.54152803875501576},
    {10, 0.90000000000000002, 1.3721836411103356},
    {10, 0.97499999999999998, 2.2281388519862739},
    {10, 0.999, 4.1437004940465894},
    {10, 0.99999899999999997, 9.7519954909098558},
    {30, 9.9999999999999995e-07, -5.8711171204188828},
    {30, 0.001, -3.3851848668293054},
    {30, 0.025000000000000001, -2.0422724563012382},
    {30, 0.10000000000000001, -1.3104150253913953},
    {30, 0.29999999999999999, -0.53001900390650458},
    {30, 0.5, 0},
    {30, 0.69999999999999996, 0.53001900390650436},
    {30, 0.90000000000000002, 1.3104150253913955},
    {30, 0.97499999999999998, 2.0422724563012378},
    {30, 0.999, 3.3851848668293054},
    {30, 0.99999899999999997, 5.8711171204086243},
    {500, 9.9999999999999995e-07, -4.8100851616376392},
    {500, 0.001, -3.1066116243216282},
    {500, 0.025000000000000001, -1.9647198374673673},
    {500, 0.10000000000000001, -1.2832470207103746},
    {500, 0.29999999999999999, -0.52473498681324804},
    {500, 0.5, 0},
    {500, 0.69999999999999996, 0.52473498681324804},
    {500, 0.90000000000000002, 1.2832470207103746},
    {500, 0.97499999999999998, 1.9647198374673673},
    {500, 0.999, 3.1066116243216282},
    {500, 0.99999899999999997, 4.8100851616316262},
};

TEST(TiltedTQuantile, NoTiltIsStudentsT) {
  for (const student_row& row : student_table) {
    const double budget = quantile_budget(row.t, row.p, students_t_density(row.nu, row.t));
    for (double b : {0.0, -0.0}) {
      EXPECT_NEAR(land::t_land(row.nu, b, row.p), row.t, budget)
          << "nu=" << row.nu << " b=" << b << " p=" << row.p;
    }
  }
}

TEST(TiltedTQuantile, TwoDegreesOfFreedomClosedForm) {
  for (const nu2_row& row : nu2_quantiles) {
    for (std::size_t i = 0; i < std::size(nu2_levels); ++i) {
      const double p = nu2_levels[i], t = row.t[i];
      EXPECT_NEAR(land::t_land(2, row.b, p), t, quantile_budget(t, p, nu2_density_t(row.b, t)))
          << "b=" << row.b << " p=" << p;
    }
  }
}

// The same pairs of quantiles that cut alpha/2 from each tail, from R's qt(alpha/2, nu)
// and qt(1 - alpha/2, nu).
TEST(TiltedTQuantile, EqualTailedPairWithoutTiltIsStudentsT) {
  struct row {
    double nu, alpha, lower, upper;
  };
  const row table[] = {
      {2.5, 0.05, -3.5746548420036932, 3.5746548420036919},
      {2.5, 0.2, -1.7302509288071759, 1.7302509288071761},
      {10, 0.05, -2.2281388519862744, 2.2281388519862739},
      {10, 0.2, -1.3721836411103354, 1.3721836411103356},
      {30, 0.05, -2.0422724563012382, 2.0422724563012378},
      {30, 0.2, -1.3104150253913953, 1.3104150253913955},
  };
  for (const row& r : table) {
    const land::interval got = land::t_equal_tailed(r.nu, 0, r.alpha);
    EXPECT_NEAR(got.lower, r.lower, quantile_rel_tol * std::fabs(r.lower)) << "nu=" << r.nu;
    EXPECT_NEAR(got.upper, r.upper, quantile_rel_tol * std::fabs(r.upper)) << "nu=" << r.nu;
  }
}

TEST(TiltedTQuantile, NegatedTiltMirrorsTheQuantile) {
  // dyadic probabilities, so that 1 - p is exact
  for (double nu : {2.0, 3.0, 7.5, 40.0}) {
    for (double b : {0.3, 2.0, 10.0}) {
      for (double p : {0.015625, 0.25, 0.5, 0.875}) {
        const double t = land::t_land(nu, b, 1 - p);
        EXPECT_NEAR(land::t_land(nu, -b, p), -t, quantile_rel_tol * std::fmax(1.0, std::fabs(t)))
            << "nu=" << nu << " b=" << b << " p=" << p;
      }
    }
  }
}

// ---------------------------------------------------------------------------------------
// The record

TEST(TiltedTRecord, NegatedTiltMirrorsTheRecord) {
  const double angle_tol = 1e-14, mass_rel_tol = 1e-12;
  struct pair {
    double nu, b;
  };
  for (const pair& c : {pair{2, 0.7}, pair{2, 150}, pair{3, 0.4}, pair{10, 1}, pair{25.5, -2},
                        pair{100, 1}, pair{100, 0.05}}) {
    const land::t_land_distribution d(c.nu, c.b), m(c.nu, -c.b);
    SCOPED_TRACE(testing::Message() << "nu=" << c.nu << " b=" << c.b);
    EXPECT_NEAR(m.mode, -d.mode, angle_tol);
    EXPECT_NEAR(m.lower_cutoff, -d.upper_cutoff, angle_tol);
    EXPECT_NEAR(m.upper_cutoff, -d.lower_cutoff, angle_tol);
    EXPECT_NEAR(m.log_peak, d.log_peak, 1e-12 * std::fmax(1.0, std::fabs(d.log_peak)));
    EXPECT_NEAR(m.total_mass, d.total_mass, mass_rel_tol * d.total_mass);
    EXPECT_NEAR(m.left_mass, d.total_mass - d.left_mass, mass_rel_tol * d.total_mass);
  }
}

TEST(TiltedTRecord, ZeroTiltSplitsAtZeroIntoHalves) {
  for (double nu : {2.0, 3.0, 10.0, 100.0}) {
    for (double b : {0.0, -0.0}) {
      const land::t_land_distribution d(nu, b);
      SCOPED_TRACE(testing::Message() << "nu=" << nu << " b=" << b);
      EXPECT_EQ(d.mode, 0.0);
      EXPECT_EQ(d.log_peak, 0.0);
      EXPECT_NEAR(d.left_mass, 0.5 * d.total_mass, 1e-13 * d.total_mass);
    }
  }
}

// Where the tilt is not negligible, the split angle's sine s solves q (1 - s^2) = 2 p s with
// p = nu/2 - 1 and q = (nu + 1) b (the mode of (1 - s^2)^p e^(q s)).
TEST(TiltedTRecord, SplitAngleSolvesTheModeEquation) {
  for (double nu : {2.5, 3.0, 10.0, 100.0}) {
    for (double b : {-30.0, -1.0, -0.01, 0.2, 4.0, 1000.0}) {
      const land::t_land_distribution d(nu, b);
      const double s = std::sin(d.mode), p = nu / 2 - 1, q = (nu + 1) * b;
      EXPECT_NEAR(q * (1 - s * s), 2 * p * s, 1e-15 * std::fabs(q) + 1e-13 * std::fabs(2 * p * s))
          << "nu=" << nu << " b=" << b;
      EXPECT_EQ(std::signbit(d.mode), std::signbit(b));
    }
  }
}

TEST(TiltedTRecord, SplitAngleIsClampedForLargeTilt) {
  const double clamp = std::asin(0.999999999999999);
  // nu = 3: sin(mode) = 1 - 1/(8 b) to first order, which passes the clamp for b > 1.25e14.
  for (double b : {1e15, 1e100}) {
    EXPECT_EQ(land::t_land_distribution(3, b).mode, clamp) << "b=" << b;
    EXPECT_EQ(land::t_land_distribution(3, -b).mode, -clamp) << "b=" << b;
  }
  EXPECT_LT(land::t_land_distribution(3, 1e13).mode, clamp);
  EXPECT_GT(land::t_land_distribution(3, -1e13).mode, -clamp);
}

// With nu = 2 the density of u = sin(theta) is monotone, so the split angle is the edge on
// the tilt's side and the mass on the far side of it is empty.
TEST(TiltedTRecord, TwoDegreesOfFreedomSplitsAtTheEdge) {
  // At the edges the log-density is log_cos_edge -+ q, and the peak log_cos_edge + q, so
  // the far cutoff is solved exactly when 2 q > 700, that is b > 350/3.
  struct row {
    double b;
    bool far_cutoff_solved;
  };
  for (const row& r : {row{0.5, false}, row{5, false}, row{116, false}, row{117, true},
                       row{200, true}}) {
    SCOPED_TRACE(testing::Message() << "b=" << r.b);
    const land::t_land_distribution up(2, r.b), down(2, -r.b);
    EXPECT_EQ(up.mode, land::edge_angle);
    EXPECT_EQ(up.upper_cutoff, land::edge_angle);
    EXPECT_EQ(up.total_mass, up.left_mass);
    EXPECT_GT(up.total_mass, 0);
    EXPECT_EQ(down.mode, -land::edge_angle);
    EXPECT_EQ(down.lower_cutoff, -land::edge_angle);
    EXPECT_EQ(down.left_mass, 0);
    EXPECT_GT(down.total_mass, 0);
    if (r.far_cutoff_solved) {
      EXPECT_GT(up.lower_cutoff, -land::edge_angle);
      EXPECT_LT(down.upper_cutoff, land::edge_angle);
      // 700 below the peak log_cos_edge + 3 b
      const double level = land::log_cos_edge + 3 * r.b - 700;
      EXPECT_NEAR(log_density(2, r.b, up.lower_cutoff), level,
                  cutoff_level_tol(2, r.b, up.lower_cutoff));
      EXPECT_NEAR(log_density(2, -r.b, down.upper_cutoff), level,
                  cutoff_level_tol(2, -r.b, down.upper_cutoff));
    } else {
      EXPECT_EQ(up.lower_cutoff, -land::edge_angle);
      EXPECT_EQ(down.upper_cutoff, land::edge_angle);
    }
  }
}

TEST(TiltedTRecord, CutoffsSitSevenHundredBelowThePeak) {
  // With nu = 10 the edges are only 9 * 32.2 below the peak: the full range is kept.
  const land::t_land_distribution wide(10, 1);
  EXPECT_EQ(wide.lower_cutoff, -land::edge_angle);
  EXPECT_EQ(wide.upper_cutoff, land::edge_angle);

  for (double b : {0.0, 1.0}) {
    const land::t_land_distribution d(100, b);
    SCOPED_TRACE(testing::Message() << "nu=100 b=" << b);
    EXPECT_GT(d.lower_cutoff, -land::edge_angle);
    EXPECT_LT(d.lower_cutoff, d.mode);
    EXPECT_LT(d.upper_cutoff, land::edge_angle);
    EXPECT_GT(d.upper_cutoff, d.mode);
    const double peak = log_density(100, b, d.mode);
    EXPECT_NEAR(d.log_peak, peak, 1e-12 * std::fmax(1.0, std::fabs(peak)));
    EXPECT_NEAR(log_density(100, b, d.lower_cutoff), peak - 700,
                cutoff_level_tol(100, b, d.lower_cutoff));
    EXPECT_NEAR(log_density(100, b, d.upper_cutoff), peak - 700,
                cutoff_level_tol(100, b, d.upper_cutoff));
  }
}

TEST(TiltedTRecord, CdfIsExactOutsideTheRangeAndSplitsAtTheMode) {
  struct pair {
    double nu, b;
  };
  for (const pair& c : {pair{10, 1}, pair{100, 0}, pair{100, 1}, pair{2, 0.5}, pair{2, -0.5},
                        pair{3, -4}}) {
    const land::t_land_distribution d(c.nu, c.b);
    SCOPED_TRACE(testing::Message() << "nu=" << c.nu << " b=" << c.b);
    for (double theta : {d.lower_cutoff, std::nextafter(d.lower_cutoff, -inf), -2.0, -inf}) {
      EXPECT_EQ(d.cdf(theta), 0.0) << "theta=" << theta;
    }
    for (double theta : {d.upper_cutoff, std::nextafter(d.upper_cutoff, inf), 2.0, inf}) {
      EXPECT_EQ(d.cdf(theta), 1.0) << "theta=" << theta;
    }
    EXPECT_DOUBLE_EQ(d.cdf(d.mode), d.left_mass / d.total_mass);
  }
}

TEST(TiltedTRecord, CdfMatchesTheTruncatedExponential) {
  for (double b : {-6.0, -0.4, 0.01, 1.0, 15.0}) {
    const land::t_land_distribution d(2, b);
    for (double theta : {-1.5, -0.9, -0.2, 0.0, 0.3, 1.1, 1.55}) {
      EXPECT_NEAR(d.cdf(theta), static_cast<double>(nu2_cdf(b, theta)), 1e-14)
          << "b=" << b << " theta=" << theta;
    }
  }
}

TEST(TiltedTRecord, SineWeightedMassIsIntegratedOnce) {
  // E[sin theta]: coth(q) - 1/q for nu = 2 (q = 3 b), zero without tilt by symmetry.
  struct row {
    double nu, b, mean_sine;
  };
  const row table[] = {
      {2, 1.5, 1 / std::tanh(4.5) - 1 / 4.5},
      {2, -0.2, 1 / std::tanh(-0.6) + 1 / 0.6},
      {7, 0, 0},
      {100, 0, 0},
  };
  for (const row& r : table) {
    SCOPED_TRACE(testing::Message() << "nu=" << r.nu << " b=" << r.b);
    land::t_land_distribution d(r.nu, r.b);
    EXPECT_EQ(d.sine_mass, 0.0);
    EXPECT_FALSE(d.sine_mass_known);
    double first = 0, second = 0;
    EXPECT_GT(evaluations_of([&] { first = d.sine_weighted_mass(); }), 0);
    EXPECT_TRUE(d.sine_mass_known);
    EXPECT_EQ(evaluations_of([&] { second = d.sine_weighted_mass(); }), 0);
    EXPECT_EQ(second, first);
    EXPECT_NEAR(first / d.total_mass, r.mean_sine, 1e-13);
  }
}

TEST(TiltedTRecord, TheRecordThatServesHoldsItsIntegralsToTheTolerance) {
  // The plain record's density rounds to about 2^-53 ((nu - 1) + |q|) of itself, and that
  // rounding is a floor under the quadrature's error estimate: where the floor reaches the
  // tolerance, an integral runs to the segment cap and is returned as if converged. Over
  // the sizes where that happened (q up to -1.9e4 before the centred record took over) and
  // beyond, whichever record serves must meet the tolerance on each side of its mode and
  // on the part of its upper side nearest the mode, where the quantile searches integrate.
  for (double nu : {2.0, 4.0, 9.0, 29.0, 99.0, 999.0}) {
    for (double size : {1e3, 3.9e3, 8e3, 1.2e4, 1.6e4, 1.9e4, 5e4}) {
      for (double sign : {-1.0, 1.0}) {
        const double b = sign * (size - (nu - 1)) / (nu + 1);
        if (!(sign * b > 0)) continue;
        SCOPED_TRACE(testing::Message() << "nu=" << nu << " b=" << b);
        land::with_record(nu, b, 0, [](const auto& dist) {
          const auto f = [&dist](double x) { return dist.density(x); };
          const double pieces[][2] = {{dist.lower_cutoff, dist.mode},
                                      {dist.mode, dist.upper_cutoff},
                                      {dist.mode, 0.5 * (dist.mode + dist.upper_cutoff)}};
          for (const auto& piece : pieces) {
            if (!(piece[0] < piece[1])) continue;
            const land::quad_estimate e = land::integrate_adaptive_to(f, piece, 2, 0);
            EXPECT_LE(e.error, land::quad_rel_tol * std::fabs(e.integral))
                << "on [" << piece[0] << ", " << piece[1] << "]";
          }
          return 0;
        });
      }
    }
  }
}

// ---------------------------------------------------------------------------------------
// Domain

TEST(TiltedTDomain, QuantileOutsideTheDomainIsNaNWithoutWork) {
  struct args {
    double nu, b, p;
  };
  const double below_two = std::nextafter(2.0, 0.0);
  for (const args& a : {args{below_two, 0, 0.5}, args{1, 0.5, 0.5}, args{-inf, 0, 0.5},
                        args{nan, 0, 0.5}, args{5, 0, 0}, args{5, 0, 1}, args{5, 1, -0.25},
                        args{5, 1, 1.5}, args{5, 1, nan}, args{5, 1, inf},
                        args{inf, 0, 0.95}, args{inf, -0.5, 0.05}}) {
    double t = 0;
    EXPECT_EQ(evaluations_of([&] { t = land::t_land(a.nu, a.b, a.p); }), 0)
        << "nu=" << a.nu << " p=" << a.p;
    EXPECT_TRUE(std::isnan(t)) << "nu=" << a.nu << " p=" << a.p;
  }
  // nu = 2 is inside
  EXPECT_NEAR(land::t_land(2, 0, 0.5), 0, 1e-14);
  EXPECT_TRUE(std::isfinite(land::t_land(2, 0.7, 0.3)));
}

TEST(TiltedTDomain, EqualTailedLevels) {
  struct args {
    double nu, alpha;
  };
  for (const args& a : {args{std::nextafter(2.0, 0.0), 0.1}, args{nan, 0.1}, args{inf, 0.1}, args{5, 2},
                        args{5, 2.5}, args{5, inf}, args{5, 0}, args{5, -0.0}, args{5, -0.1},
                        args{5, -inf}, args{5, nan}}) {
    land::interval r{0, 0};
    EXPECT_EQ(evaluations_of([&] { r = land::t_equal_tailed(a.nu, 0.5, a.alpha); }), 0)
        << "nu=" << a.nu << " alpha=" << a.alpha;
    EXPECT_TRUE(std::isnan(r.lower) && std::isnan(r.upper))
        << "nu=" << a.nu << " alpha=" << a.alpha;
  }

  // The upper quantile exists for levels up to 1 - 1e-7 (alpha/2 = 1e-7) and is NaN beyond,
  // where 1 - alpha/2 carries too little of its tail (and for alpha <= 2^-53 rounds to 1);
  // the lower member keeps its level.
  for (double alpha : {1.9e-7, std::ldexp(1.0, -52), 1e-17, std::ldexp(1.0, -53),
                       std::ldexp(1.0, -80)}) {
    const land::interval r = land::t_equal_tailed(5, 0.5, alpha);
    EXPECT_TRUE(std::isfinite(r.lower) && r.lower < 0) << "alpha=" << alpha;
    EXPECT_TRUE(std::isnan(r.upper)) << "alpha=" << alpha;
  }
  const land::interval edge = land::t_equal_tailed(5, 0.5, 2e-7);
  EXPECT_TRUE(std::isfinite(edge.lower) && std::isfinite(edge.upper));
  EXPECT_LT(edge.lower, edge.upper);

  // A level of 1 or more puts the lower probability at or above the upper one; just below 2
  // the lower probability is itself beyond 1 - 1e-7 and that member is NaN.
  for (double alpha : {1.0, 1.5, 2 - 2e-7}) {
    for (double b : {-3.0, 0.0, 0.8}) {
      const land::interval r = land::t_equal_tailed(4, b, alpha);
      EXPECT_GE(r.lower, r.upper) << "alpha=" << alpha << " b=" << b;
    }
  }
  const land::interval top = land::t_equal_tailed(4, 0.8, std::nextafter(2.0, 0.0));
  EXPECT_TRUE(std::isnan(top.lower) && std::isfinite(top.upper));
}

// A non-finite tilt makes the record meaningless; both quantile functions answer NaN before
// building one.
TEST(TiltedTDomain, NonFiniteTiltIsNaNWithoutWork) {
  for (double b : {inf, -inf, nan}) {
    double t = 0;
    land::interval r{0, 0};
    EXPECT_EQ(evaluations_of([&] { t = land::t_land(5, b, 0.3); }), 0) << "b=" << b;
    EXPECT_EQ(evaluations_of([&] { r = land::t_equal_tailed(5, b, 0.1); }), 0) << "b=" << b;
    EXPECT_TRUE(std::isnan(t)) << "b=" << b;
    EXPECT_TRUE(std::isnan(r.lower) && std::isnan(r.upper)) << "b=" << b;
  }
}

// ---------------------------------------------------------------------------------------
// The distribution function and its upper tail (the 40-digit references over a grid are in
// accuracy_test.cpp)

// With nu = 2, u = t/sqrt(t^2 + 2) has density proportional to exp(q u) on (-1, 1), q = 3b:
//   P(U <= u) = expm1(q (1 + u)) / expm1(2 q),  P(U > u) = expm1(q (u - 1)) / expm1(-2 q).
// Far in either tail both keep their relative accuracy, the upper one included.
TEST(TiltedTDistributionFunction, TwoDegreesOfFreedomTails) {
  for (double b : {-6.0, -1.0, -0.05, 0.4, 3.0}) {
    for (double u : {-0.999999, -0.99, -0.6, 0.0, 0.35, 0.9, 0.9999, 0.999999999}) {
      const long double q = 3.0L * b, lu = u;
      const double lower = static_cast<double>(std::expm1(q * (1 + lu)) / std::expm1(2 * q));
      const double upper = static_cast<double>(std::expm1(q * (lu - 1)) / std::expm1(-2 * q));
      const double t = std::sqrt(2.0) * u / std::sqrt((1 - u) * (1 + u));
      expect_probability(land::t_land_cdf(2, b, t), lower, "cdf", 2, b, t);
      expect_probability(land::t_land_ccdf(2, b, t), upper, "ccdf", 2, b, t);
    }
  }
}

// The same closed form where a large tilt presses the whole distribution against the end
// u = -1, and beyond the last 1e-14 of the angular range that the plain record leaves out:
// with v = 1 + u and w = 1 - u, each from t without cancellation (the one that cancels is
// 2/(r (r + |t|)), r = sqrt(t^2 + 2)),
//   P(U <= u) = expm1(q v)/expm1(2 q),  P(U > u) = e^(q v) expm1(q w)/expm1(2 q)  (q < 0).
// Points at v = c/|q| for c from 1e-3 to 30 span the distribution's mass; at b = -5, t down
// to -1e20 lies within 1e-40 of the end. Both tails keep their relative accuracy.
TEST(TiltedTDistributionFunction, TwoDegreesOfFreedomAgainstTheEnd) {
  for (double b : {-5.0, -1e6, -1e10, -1e13}) {
    const long double q = 3.0L * b;
    std::vector<double> ts;
    for (double c : {1e-3, 0.1, 1.0, 5.0, 30.0}) {
      const long double v = c / -q;
      if (v < 1) ts.push_back(static_cast<double>(-std::sqrt(2.0L) * (1 - v) / std::sqrt(v * (2 - v))));
    }
    if (b == -5.0) ts.insert(ts.end(), {-1e8, -1e14, -1e20});
    for (double t : ts) {
      const long double lt = t, r = std::sqrt(lt * lt + 2);
      const long double v = 2 / (r * (r - lt)), w = 2 - v;
      const double lower = static_cast<double>(std::expm1(q * v) / std::expm1(2 * q));
      const double upper = static_cast<double>(std::exp(q * v) * std::expm1(q * w) / std::expm1(2 * q));
      EXPECT_NEAR(land::t_land_cdf(2, b, t), lower, 1e-12 * lower) << "b=" << b << " t=" << t;
      EXPECT_NEAR(land::t_land_ccdf(2, b, t), upper, 1e-12 * upper) << "b=" << b << " t=" << t;
      // The mirror image: tilt and point negated swap the tails.
      EXPECT_NEAR(land::t_land_ccdf(2, -b, -t), lower, 1e-12 * lower) << "b=" << -b << " t=" << -t;
    }
  }
}

// Under a tilt of 1e10 the plain record's exponent, q sin(theta) with q = 4e10 for nu = 3,
// rounded to 4e-6 and the distribution function fell 785 times over t from -10000 to -9000.
// It must rise with t (within the rounding of a value next to 1), its upper tail fall, and
// the two add up to 1.
TEST(TiltedTDistributionFunction, MonotoneAndComplementaryUnderAHugeTilt) {
  const double b = -9999999999.999918;
  double last_lower = 0, last_upper = 1;
  for (double t = -3e5; t <= -9000; t += 997) {
    const double lower = land::t_land_cdf(3, b, t), upper = land::t_land_ccdf(3, b, t);
    EXPECT_GE(lower, last_lower - 0x1p-52) << t;
    EXPECT_LE(upper, last_upper) << t;
    EXPECT_NEAR(lower + upper, 1, 1e-15) << t;
    last_lower = lower;
    last_upper = upper;
  }
}

// With very many degrees of freedom and no tilt the distribution is Student's t; at
// 1e154 degrees of freedom and a tilt of 1.4e-105 it is the normal distribution with mean
// sqrt(nu) q/(nu - 1) = 1.4e-28 and unit variance, to within 1/nu. Where the plain record
// lost 1e-4 to the rounding of (nu - 1) log(cos theta) at 1e12, and answered 0 and NaN for
// the two tails at 1e154, both are right and add up to 1.
TEST(TiltedTDistributionFunction, ManyDegreesOfFreedom) {
  for (double nu : {1e6, 1e12, 1e15}) {
    for (double t : {-3.0, 0.5, 3.0}) {
      const double student = land::students_t_cdf(nu, t);
      EXPECT_NEAR(land::t_land_cdf(nu, 0, t), student, 1e-13 * student) << nu << " " << t;
      EXPECT_NEAR(land::t_land_ccdf(nu, 0, t), 1 - student, 1e-13 * (1 - student)) << nu << " " << t;
    }
  }
  const double t = 1.3e-10, normal = 0.5 + t * 0.3989422804014327;
  EXPECT_NEAR(land::t_land_cdf(1e154, 1.4e-105, t), normal, 2e-16);
  EXPECT_NEAR(land::t_land_ccdf(1e154, 1.4e-105, t), 1 - normal, 2e-16);
}

TEST(TiltedTDistributionFunction, Domain) {
  struct row {
    double nu, b, t;
  };
  // The last row's term q = (nu + 1) b of the exponent overflows.
  const row outside[] = {{std::nextafter(2.0, 0.0), 0.5, 1}, {inf, 0.5, 1}, {nan, 0.5, 1},
                         {5, inf, 1},  {5, -inf, 1}, {5, nan, 1},  {5, 0.5, nan},
                         {1e300, 1e10, 1}};
  for (const row& r : outside) {
    EXPECT_TRUE(std::isnan(land::t_land_cdf(r.nu, r.b, r.t))) << r.nu << " " << r.b << " " << r.t;
    EXPECT_TRUE(std::isnan(land::t_land_ccdf(r.nu, r.b, r.t))) << r.nu << " " << r.b << " " << r.t;
  }
  for (double nu : {2.0, 9.5}) {
    EXPECT_EQ(land::t_land_cdf(nu, -0.7, -inf), 0);
    EXPECT_EQ(land::t_land_cdf(nu, -0.7, inf), 1);
    EXPECT_EQ(land::t_land_ccdf(nu, -0.7, -inf), 1);
    EXPECT_EQ(land::t_land_ccdf(nu, -0.7, inf), 0);
  }
}


// Near an end of the range the mass on one side of t, integrated on its own, exceeds the
// total by the quadrature's rounding: below t near the upper cutoff (the first two rows,
// by 4.4e-16 and 1.1e-15 unclamped), above t near the lower cutoff (the last). Both the
// distribution function and the upper tail are held at most 1.
TEST(TiltedTDistributionFunction, HeldAtMostOne) {
  struct row {
    double nu, b, t;
  };
  const row cases[] = {{2.5, -1, 1e6}, {20, -3, 3000},
                       {4.2616971504417789, 36.77735728260631, 0.091544131964555908}};
  for (const row& r : cases) {
    EXPECT_LE(land::t_land_cdf(r.nu, r.b, r.t), 1) << r.nu << " " << r.b << " " << r.t;
    EXPECT_LE(land::t_land_ccdf(r.nu, r.b, r.t), 1) << r.nu << " " << r.b << " " << r.t;
  }
}

}  // namespace
