// Student's t with real degrees of freedom against independent truth: R's pt() and qt(),
// the closed forms for one and two degrees of freedom, and the values that are exact by
// construction (t = 0, infinite t, t so large that t * t overflows).
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "land.h"

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr long double pi_l = 3.141592653589793238462643383279502884L;

double rel_err(long double got, long double want) {
  return static_cast<double>(std::fabs(got - want) / std::fabs(want));
}

struct cdf_case {
  double nu, t, lower, upper;  // lower = pt(-t, nu), upper = pt(t, nu)
};

// Rscript: sprintf("%.17g", c(nu, t, pt(-t, nu), pt(t, nu))).
const std::vector<cdf_case> r_pt = {
      {0.5, 0.050000000000000003, 0.48653299563962921, 0.51346700436037085},
      {0.5, 0.29999999999999999, 0.42242957606524539, 0.57757042393475455},
      {0.5, 1, 0.30112161084132205, 0.69887838915867795},
      {0.5, 1.96, 0.22486148886918958, 0.77513851113081045},
      {0.5, 3.5, 0.17039265997178979, 0.82960734002821024},
      {0.5, 8, 0.11325254640378932, 0.88674745359621066},
      {0.5, 40, 0.05070489996474719, 0.94929510003525275},
      {0.5, 1000, 0.010141454540857096, 0.98985854545914287},
      {1.5, 0.050000000000000003, 0.48297506871848628, 0.51702493128151372},
      {1.5, 0.29999999999999999, 0.40023609840179242, 0.59976390159820758},
      {1.5, 1, 0.22556768363835528, 0.77443231636164467},
      {1.5, 1.96, 0.11482994867335709, 0.88517005132664295},
      {1.5, 3.5, 0.054112977494828872, 0.9458870225051712},
      {1.5, 8, 0.016459175470453412, 0.98354082452954661},
      {1.5, 40, 0.0014898121954656227, 0.99851018780453438},
      {1.5, 1000, 1.1924472823393509e-05, 0.99998807552717661},
      {2.5, 0.050000000000000003, 0.48192010785471628, 0.51807989214528372},
      {2.5, 0.29999999999999999, 0.39367118574759863, 0.60632881425240137},
      {2.5, 1, 0.20203051363913677, 0.79796948636086329},
      {2.5, 1.96, 0.081473782236406972, 0.918526217763593},
      {2.5, 3.5, 0.026172773480160172, 0.97382722651983977},
      {2.5, 8, 0.0038283220655217225, 0.99617167793447825},
      {2.5, 40, 7.0978171452466926e-05, 0.99992902182854748},
      {2.5, 1000, 2.2747463948307502e-08, 0.99999997725253609},
      {3, 0.050000000000000003, 0.48163257229569317, 0.51836742770430688},
      {3, 0.29999999999999999, 0.39188164601995951, 0.60811835398004055},
      {3, 1, 0.19550110947788527, 0.80449889052211476},
      {3, 1.96, 0.072426104282426795, 0.9275738957175732},
      {3, 3.5, 0.019740518809641387, 0.98025948119035866},
      {3, 8, 0.0020382887938927333, 0.99796171120610722},
      {3, 40, 1.719034039457927e-05, 0.9999828096596054},
      {3, 1000, 1.1026538212882999e-09, 0.99999999889734625},
      {5, 0.050000000000000003, 0.48102914998540786, 0.5189708500145922},
      {5, 0.29999999999999999, 0.38812452113163726, 0.61187547886836269},
      {5, 1, 0.18160873382456127, 0.81839126617543867},
      {5, 1.96, 0.053643976252647052, 0.94635602374735295},
      {5, 3.5, 0.008642215892646677, 0.99135778410735331},
      {5, 8, 0.00024645333028622187, 0.99975354666971383},
      {5, 40, 9.2059810858864758e-08, 0.99999990794018911},
      {5, 1000, 9.490065565989865e-15, 0.99999999999999045},
      {7.2999999999999998, 0.050000000000000003, 0.48073154868588697, 0.51926845131411303},
      {7.2999999999999998, 0.29999999999999999, 0.38627026808985504, 0.6137297319101449},
      {7.2999999999999998, 1, 0.17464922822655723, 0.82535077177344274},
      {7.2999999999999998, 1.96, 0.044561436050009277, 0.95543856394999072},
      {7.2999999999999998, 3.5, 0.0046715692642427748, 0.99532843073575727},
      {7.2999999999999998, 8, 3.6309866040957265e-05, 0.99996369013395903},
      {7.2999999999999998, 40, 4.0185675839568655e-10, 0.99999999959814323},
      {7.2999999999999998, 1000, 2.5441292552734126e-20, 1},
      {10, 0.050000000000000003, 0.48055349352370064, 0.51944650647629942},
      {10, 0.29999999999999999, 0.38516030378289934, 0.61483969621710066},
      {10, 1, 0.17044656615103004, 0.82955343384896996},
      {10, 1.96, 0.03921812012384987, 0.96078187987615016},
      {10, 3.5, 0.0028632527149426109, 0.99713674728505741},
      {10, 8, 5.8874713948330681e-06, 0.99999411252860515},
      {10, 40, 1.1404288715428737e-12, 0.99999999999885958},
      {10, 1000, 1.2304123550866324e-26, 1},
      {30, 0.050000000000000003, 0.48022690432497656, 0.5197730956750235},
      {30, 0.29999999999999999, 0.38312305264217639, 0.61687694735782361},
      {30, 1, 0.16265430771301492, 0.83734569228698508},
      {30, 1.96, 0.029671156448025263, 0.9703288435519748},
      {30, 3.5, 0.0007384037188221278, 0.99926159628117794},
      {30, 8, 3.1329112378503861e-09, 0.99999999686708874},
      {30, 40, 6.8630225972031808e-28, 1},
      {30, 1000, 1.0360017415558858e-69, 1},
      {10000, 0.050000000000000003, 0.48006169345540489, 0.51993830654459505},
      {10000, 0.29999999999999999, 0.3820916956146661, 0.61790830438533395},
      {10000, 1, 0.15866735216521471, 0.84133264783478534},
      {10000, 1.96, 0.025011760115916517, 0.97498823988408345},
      {10000, 3.5, 0.00023364224593346229, 0.99976635775406653},
      {10000, 8, 6.9106043645326545e-16, 0.99999999999999933},
      {10000, 1000, 0, 1},
};

struct quantile_case {
  double nu, p, t;
};

// Rscript: qt(p, nu) polished by three Newton steps on pt() (on the upper tail for p > 1/2)
// and dt(), printed with "%.17g". The polish matters for nu < 1, where qt() itself stops
// at about 1e-13 relative (it differs from the polished value by up to 7e-14 here).
const std::vector<quantile_case> r_qt = {
      {0.5, 9.9999999999999995e-07, -102849115631.63403},
      {0.5, 0.001, -102849.11563017558},
      {0.5, 0.025000000000000001, -164.55767348048857},
      {0.5, 0.10000000000000001, -10.270324410234506},
      {0.5, 0.29999999999999999, -1.0095258786071657},
      {0.5, 0.45000000000000001, -0.1886442088463067},
      {0.5, 0.55000000000000004, 0.18864420884630692},
      {0.5, 0.69999999999999996, 1.0095258786071653},
      {0.5, 0.90000000000000002, 10.270324410234512},
      {0.5, 0.97499999999999998, 164.55767348048829},
      {0.5, 0.999, 102849.11563017541},
      {1.5, 9.9999999999999995e-07, -5219.4693247069463},
      {1.5, 0.001, -52.184430008992649},
      {1.5, 0.025000000000000001, -6.0166631044279315},
      {1.5, 0.10000000000000001, -2.1963984175655376},
      {1.5, 0.29999999999999999, -0.65179548260235709},
      {1.5, 0.45000000000000001, -0.14762664346094737},
      {1.5, 0.55000000000000004, 0.1476266434609475},
      {1.5, 0.69999999999999996, 0.65179548260235687},
      {1.5, 0.90000000000000002, 2.1963984175655376},
      {1.5, 0.97499999999999998, 6.0166631044279297},
      {1.5, 0.999, 52.184430008992628},
      {2.5, 9.9999999999999995e-07, -220.1734291782368},
      {2.5, 0.001, -13.822193110865967},
      {2.5, 0.025000000000000001, -3.574654842003683},
      {2.5, 0.10000000000000001, -1.7302509288071759},
      {2.5, 0.29999999999999999, -0.59730773825231731},
      {2.5, 0.45000000000000001, -0.13881476791946945},
      {2.5, 0.55000000000000004, 0.13881476791946976},
      {2.5, 0.69999999999999996, 0.59730773825231742},
      {2.5, 0.90000000000000002, 1.7302509288071761},
      {2.5, 0.97499999999999998, 3.5746548420036817},
      {2.5, 0.999, 13.822193110865959},
      {3, 9.9999999999999995e-07, -103.29946778041929},
      {3, 0.001, -10.214531852407385},
      {3, 0.025000000000000001, -3.1824463052837091},
      {3, 0.10000000000000001, -1.6377443536962091},
      {3, 0.29999999999999999, -0.58438972743981865},
      {3, 0.45000000000000001, -0.13659819935369893},
      {3, 0.55000000000000004, 0.13659819935369907},
      {3, 0.69999999999999996, 0.58438972743981799},
      {3, 0.90000000000000002, 1.6377443536962097},
      {3, 0.97499999999999998, 3.1824463052837078},
      {3, 0.999, 10.214531852407381},
      {5, 9.9999999999999995e-07, -24.771029720515948},
      {5, 0.001, -5.8934295313560092},
      {5, 0.025000000000000001, -2.5705818356363146},
      {5, 0.10000000000000001, -1.4758840488244802},
      {5, 0.29999999999999999, -0.55942964446936083},
      {5, 0.45000000000000001, -0.13217517523168731},
      {5, 0.55000000000000004, 0.13217517523168734},
      {5, 0.69999999999999996, 0.55942964446936061},
      {5, 0.90000000000000002, 1.4758840488244802},
      {5, 0.97499999999999998, 2.5705818356363137},
      {5, 0.999, 5.8934295313560083},
      {7.2999999999999998, 9.9999999999999995e-07, -13.493523060744641},
      {7.2999999999999998, 0.001, -4.6888659935383741},
      {7.2999999999999998, 0.025000000000000001, -2.3450667365477029},
      {7.2999999999999998, 0.10000000000000001, -1.4089223177480421},
      {7.2999999999999998, 0.29999999999999999, -0.54806289794217777},
      {7.2999999999999998, 0.45000000000000001, -0.13010013292930789},
      {7.2999999999999998, 0.55000000000000004, 0.13010013292930803},
      {7.2999999999999998, 0.69999999999999996, 0.54806289794217766},
      {7.2999999999999998, 0.90000000000000002, 1.4089223177480423},
      {7.2999999999999998, 0.97499999999999998, 2.3450667365477025},
      {7.2999999999999998, 0.999, 4.6888659935383723},
      {10, 9.9999999999999995e-07, -9.7519954909405797},
      {10, 0.001, -4.1437004940465894},
      {10, 0.025000000000000001, -2.2281388519862739},
      {10, 0.10000000000000001, -1.3721836411103354},
      {10, 0.29999999999999999, -0.54152803875501587},
      {10, 0.45000000000000001, -0.12889018929327387},
      {10, 0.55000000000000004, 0.12889018929327387},
      {10, 0.69999999999999996, 0.54152803875501554},
      {10, 0.90000000000000002, 1.3721836411103354},
      {10, 0.97499999999999998, 2.2281388519862739},
      {10, 0.999, 4.1437004940465894},
      {30, 9.9999999999999995e-07, -5.8711171204188828},
      {30, 0.001, -3.3851848668293054},
      {30, 0.025000000000000001, -2.0422724563012382},
      {30, 0.10000000000000001, -1.3104150253913955},
      {30, 0.29999999999999999, -0.53001900390650447},
      {30, 0.45000000000000001, -0.12672961313207351},
      {30, 0.55000000000000004, 0.12672961313207365},
      {30, 0.69999999999999996, 0.53001900390650436},
      {30, 0.90000000000000002, 1.3104150253913958},
      {30, 0.97499999999999998, 2.0422724563012378},
      {30, 0.999, 3.3851848668293045},
      {10000, 9.9999999999999995e-07, -4.7562296850567796},
      {10000, 0.001, -3.0910475160306121},
      {10000, 0.025000000000000001, -1.9602012398906263},
      {10000, 0.10000000000000001, -1.2816362297304777},
      {10000, 0.29999999999999999, -0.52441722834546667},
      {10000, 0.45000000000000001, -0.12566453803858169},
      {10000, 0.55000000000000004, 0.12566453803858182},
      {10000, 0.69999999999999996, 0.52441722834546656},
      {10000, 0.90000000000000002, 1.2816362297304777},
      {10000, 0.97499999999999998, 1.9602012398906257},
      {10000, 0.999, 3.0910475160306117},
};

// Up to 1000 degrees of freedom the distribution function is built from
// lgamma(a + 1/2) - lgamma(a), a = nu/2, which loses about |lgamma(a)| * 2^-52 in absolute
// terms; from 1000 on it needs neither (large_nu_tail), and nu = 1e4 is as accurate as the
// rest.
double cdf_tolerance(double) { return 1e-13; }

TEST(StudentsT, DistributionFunctionMatchesR) {
  // Each tail is compared relative to itself: the lower tail is computed directly and
  // keeps its relative accuracy far out (down to 1e-69 in this table), the upper one is
  // 1 minus it.
  for (const cdf_case& c : r_pt) {
    const double tol = cdf_tolerance(c.nu);
    const double lower = land::students_t_cdf(c.nu, -c.t);
    const double upper = land::students_t_cdf(c.nu, c.t);
    if (c.lower == 0) {
      EXPECT_EQ(lower, 0.0) << "nu=" << c.nu << " t=" << c.t;
    } else {
      EXPECT_LE(rel_err(lower, c.lower), tol) << "nu=" << c.nu << " t=" << -c.t << " got " << lower;
    }
    EXPECT_LE(rel_err(upper, c.upper), tol) << "nu=" << c.nu << " t=" << c.t << " got " << upper;
  }
}

TEST(StudentsT, QuantileMatchesR) {
  // Relative to max(1, |t|), the scale on which the root finder's tolerance acts. Upper
  // quantiles of heavy tails are the least well conditioned: F near 1 carries an absolute
  // rounding of 2^-53, worth 2^-53 / (f(t) |t|) in t (about 2e-14 at nu = 0.5, p = 0.999).
  for (const quantile_case& c : r_qt) {
    const double t = land::students_t_quantile(c.nu, c.p);
    const double scale = std::fmax(1.0, std::fabs(c.t));
    EXPECT_LE(std::fabs(t - c.t) / scale, cdf_tolerance(c.nu))
        << "nu=" << c.nu << " p=" << c.p << " got " << t << " want " << c.t;
  }
}

// Lower tails of one and two degrees of freedom, in forms without cancellation:
// 1/2 - atan(u)/pi = atan(1/u)/pi and 1/2 - u/(2 sqrt(u^2 + 2)) = 1/(r (r + u)), r = sqrt(u^2 + 2),
// which is also (r - u)/(2r) since r^2 - u^2 = 2. For small u that second form is used:
// r (r + u) then lies just below 2, and the WebAssembly build's quad-precision division
// returns 1 for 1/(2 - 2^-112).
long double cauchy_lower_tail(long double u) { return std::atan(1 / u) / pi_l; }
long double two_df_lower_tail(long double u) {
  const long double r = std::sqrt(u * u + 2);
  return u < 1 ? (r - u) / (2 * r) : 1 / (r * (r + u));
}

TEST(StudentsT, OneAndTwoDegreesOfFreedomFollowClosedForms) {
  // Away from t = 0 both tails agree to a few ulps. Near 0 the argument x = nu/(nu + t^2)
  // keeps t only through 1 - x, so about 2^-53 sqrt(nu)/|t| is lost in absolute terms
  // (1e-14 at t = 0.01): t = 0.01 gets its own allowance. Below t^2 = 1e-6 nu, 1 - x is
  // taken from t^2 itself and the slope through 1/2 is kept, down to t = 1e-200, where x
  // rounds to 1.
  for (double u : {1e-200, 1e-9, 1e-4, 0.01, 0.1, 0.5, 1.0, 2.0, 3.7, 10.0, 123.0, 1e4, 1e7, 1e12}) {
    const double tol = u < 0.05 ? 2e-14 : 1e-14;
    const long double c1 = cauchy_lower_tail(u), c2 = two_df_lower_tail(u);
    EXPECT_LE(rel_err(land::students_t_cdf(1, -u), c1), tol) << "nu=1 t=" << -u;
    EXPECT_LE(rel_err(land::students_t_cdf(1, u), 1 - c1), tol) << "nu=1 t=" << u;
    EXPECT_LE(rel_err(land::students_t_cdf(2, -u), c2), tol) << "nu=2 t=" << -u;
    EXPECT_LE(rel_err(land::students_t_cdf(2, u), 1 - c2), tol) << "nu=2 t=" << u;
  }
  EXPECT_EQ(land::students_t_cdf(1, 1), 0.75);
}

TEST(StudentsT, QuantileOfOneAndTwoDegreesOfFreedomFollowsClosedForms) {
  // tan(pi (p - 1/2)) written as -1/tan(pi p) or 1/tan(pi (1 - p)), and
  // (2p - 1) sqrt(2/(1 - (2p - 1)^2)) = (2p - 1)/sqrt(2 p (1 - p)), in long double so that
  // 1 - p is exact. Upper quantiles beyond p = 0.999 lose accuracy as 2^-53/(f(t) |t|)
  // (about 3e-11 at p = 1 - 1e-6 for nu = 1): they are left out.
  for (double p : {1e-12, 1e-6, 1e-3, 0.01, 0.05, 0.2, 0.4, 0.5, 0.6, 0.8, 0.95, 0.99, 0.999}) {
    const long double lp = p, lq = 1 - lp;
    const long double q1 = p < 0.5 ? -1 / std::tan(pi_l * lp) : p > 0.5 ? 1 / std::tan(pi_l * lq) : 0;
    const long double q2 = (2 * lp - 1) / std::sqrt(2 * lp * lq);
    const double t1 = land::students_t_quantile(1, p), t2 = land::students_t_quantile(2, p);
    EXPECT_LE(std::fabs(t1 - q1) / std::fmax(1.0L, std::fabs(q1)), 1e-13) << "nu=1 p=" << p;
    EXPECT_LE(std::fabs(t2 - q2) / std::fmax(1.0L, std::fabs(q2)), 1e-13) << "nu=2 p=" << p;
  }
}

// With very many degrees of freedom Student's t is the normal distribution up to
//   F(t) = Phi(t) - phi(t) (t^3 + t)/(4 nu) + O(t^8/nu^2) relative,
// which from 1e12 on is exact to far below a double's rounding for |t| up to 10; the lower
// tail is compared relative to itself (erfc keeps it), the upper one is 1 minus it. A tail
// moves by t^2 times any relative change of t^2, so its rounding of t^2 sets a floor of
// about t^2 2^-53. The lgamma and x of the general path once gave 7.9 for nu = 1e15, t = 1,
// and from 1e18 on the value 1/2 for every t of ordinary size.
TEST(StudentsT, ManyDegreesOfFreedomApproachTheNormal) {
  const long double root_half = 0.70710678118654752440L, root_two_pi = 2.50662827463100050242L;
  for (double nu : {1e12, 1e15, 1e20, 1e100, 1e300}) {
    for (double t : {0.05, 1.0, 1.96, 3.0, 6.5, 10.0}) {
      const long double tl = t;
      const long double phi = std::exp(-tl * tl / 2) / root_two_pi;
      const long double lower =
          std::erfc(tl * root_half) / 2 + phi * (tl * tl * tl + tl) / (4 * static_cast<long double>(nu));
      const double tol = 2e-15 + t * t * 2.2e-16;
      EXPECT_LE(rel_err(land::students_t_cdf(nu, -t), lower), tol) << "nu=" << nu << " t=" << -t;
      EXPECT_LE(rel_err(land::students_t_cdf(nu, t), 1 - lower), tol) << "nu=" << nu << " t=" << t;
    }
  }
  EXPECT_NEAR(land::students_t_cdf(1e15, 1), 0.84134474606854283, 2e-16);
  // A tail so far out that it is below the normal range is 0, as the general path gives.
  EXPECT_EQ(land::students_t_cdf(1e12, -40), 0.0);
  EXPECT_EQ(land::students_t_cdf(1e12, 40), 1.0);
}

// The quantile inverts the distribution function there too: the normal quantiles with the
// first correction, t = z + (z^3 + z)/(4 nu), for the same degrees of freedom.
TEST(StudentsT, QuantileOfManyDegreesOfFreedom) {
  const double z975 = 1.959963984540054, z001 = -3.0902323061678132;
  for (double nu : {1e9, 1e15, 1e100}) {
    for (double z : {z975, z001}) {
      const double p = z > 0 ? 0.975 : 0.001;
      const double want = z + (z * z * z + z) / (4 * nu);
      EXPECT_NEAR(land::students_t_quantile(nu, p), want, 1e-14 * std::fabs(want))
          << "nu=" << nu << " p=" << p;
    }
  }
}

TEST(StudentsT, ExactValuesAtZeroInfinityAndOverflow) {
  // At t = +-0, x = 1 and the result is exactly 1/2; at t = +-inf the tails are exactly 0
  // and 1. From nu = 2.5 on, a tail beyond |t| = 2^512, where t * t overflows, is at most
  // about |t|^-nu = 2^-1280, below the smallest subnormal: 0 and 1 again.
  const double big = std::ldexp(1.0, 512);
  for (double nu : {0.5, 1.0, 2.0, 2.5, 7.3, 30.0, 1e4, 1e15}) {
    EXPECT_EQ(land::students_t_cdf(nu, 0.0), 0.5) << nu;
    EXPECT_EQ(land::students_t_cdf(nu, -0.0), 0.5) << nu;
    EXPECT_EQ(land::students_t_cdf(nu, inf), 1.0) << nu;
    EXPECT_EQ(land::students_t_cdf(nu, -inf), 0.0) << nu;
    if (nu >= 2.5) {
      for (double t : {big, 1e300, std::numeric_limits<double>::max()}) {
        EXPECT_EQ(land::students_t_cdf(nu, t), 1.0) << "nu=" << nu << " t=" << t;
        EXPECT_EQ(land::students_t_cdf(nu, -t), 0.0) << "nu=" << nu << " t=" << -t;
      }
    }
    EXPECT_LT(std::fabs(land::students_t_quantile(nu, 0.5)), 1e-15) << nu;
  }
  EXPECT_TRUE(std::isnan(land::students_t_cdf(5, nan)));
  EXPECT_TRUE(std::isnan(land::students_t_cdf(nan, 1)));
}

// Below two degrees of freedom the tails are so heavy that they stay normal doubles far
// beyond |t| = 2^512, where t * t overflows (they were 0 there), and their quantiles at
// small levels lie beyond it, or beyond the double range itself. References from mpmath
// at 50 digits, tail = betainc(nu/2, 1/2, 0, nu/(nu + t^2), regularized=True)/2 at the
// exact doubles, and the quantile solved for log |t| on that tail. nu = 1 and 2 also have
// the closed forms above.
TEST(StudentsT, HeavyTailsBeyondTheOverflowOfTheSquare) {
  const cdf_case tails[] = {
      // {nu, |t|, P(T <= -|t|), unused}
      {0.5, 1e200, 3.2070097541422290519e-101, 0},
      {1, 1e200, 3.1830988618379068117e-201, 0},
      {1.5, 1e160, 3.7708524320162463146e-241, 0},
      {0.5, 1.3407807929942597e+154, 2.7696276794604283952e-78, 0},  // 2^512
      {0.5, 1.7976931348623157e+308, 2.391897147467534885e-155, 0},
      {0.25, 1e250, 1.1426456365600521104e-63, 0},
      {0.01, 1e300, 0.00048526328575586996998, 0},
  };
  for (const cdf_case& c : tails) {
    EXPECT_LE(rel_err(land::students_t_cdf(c.nu, -c.t), c.lower), 2e-13) << "nu=" << c.nu << " t=" << -c.t;
    EXPECT_LE(rel_err(land::students_t_cdf(c.nu, c.t), 1 - c.lower), 2e-13) << "nu=" << c.nu << " t=" << c.t;
  }
  for (double u : {1.3407807929942597e154, 1e200, 1e307}) {
    EXPECT_LE(rel_err(land::students_t_cdf(1, -u), cauchy_lower_tail(u)), 2e-13) << u;
  }
  // 1/(r (r + u)) = 2.55e-309 at u = 1.4e154: a subnormal, to its own resolution.
  EXPECT_NEAR(land::students_t_cdf(2, -1.4e154), 2.5510204081632654431e-309, 1e-321);

  // A relative change dp/p of the level moves a quantile in a tail like |t|^-nu by
  // dp/(nu p) relative: the distribution function's 2e-13 over nu. The upper level 1 - p
  // is the mirror image, its own tail 1 - (1 - p) differing from p by a rounding.
  const quantile_case quantiles[] = {
      {1, 1e-300, -3.1830988618379066356e+299},  {1, 2.3e-155, -1.3839560268860463657e+154},
      {0.01, 0.01, -3.9604401371524413568e+168}, {0.5, 1e-150, -1.0284911563163399989e+299},
      {0.01, 1e-3, -3.9604401371524223735e+268}, {1.5, 1e-250, -2.4226631011346149056e+166},
      {0.2, 0.05, -24026.514988395390874},
  };
  for (const quantile_case& c : quantiles) {
    const double tol = 2e-13 / c.nu;
    EXPECT_LE(rel_err(land::students_t_quantile(c.nu, c.p), c.t), tol) << "nu=" << c.nu << " p=" << c.p;
    const double upper = 1 - c.p;
    if (upper < 1) {
      const double rounding = std::fabs((1 - upper) - c.p) / c.p / c.nu;
      EXPECT_LE(rel_err(land::students_t_quantile(c.nu, upper), -c.t), tol + rounding)
          << "nu=" << c.nu << " p=" << upper;
    }
  }
  // Beyond the double range: -1.03e399 (nu = 0.5, p = 1e-200), -3.2e309 (nu = 1 at a
  // subnormal level), -3.96e468 (nu = 0.01, p = 1e-5), and the mirror image of the last.
  EXPECT_EQ(land::students_t_quantile(0.5, 1e-200), -inf);
  EXPECT_EQ(land::students_t_quantile(1, 1e-310), -inf);
  EXPECT_EQ(land::students_t_quantile(0.01, 1e-5), -inf);
  EXPECT_EQ(land::students_t_quantile(0.01, 1 - 1e-5), inf);
}

TEST(StudentsT, QuantileOutsideTheOpenUnitIntervalIsNaN) {
  for (double nu : {0.5, 1.0, 5.0, 1e4}) {
    for (double p : {0.0, -0.0, 1.0, -0.1, 1.5, inf, -inf, nan}) {
      EXPECT_TRUE(std::isnan(land::students_t_quantile(nu, p))) << "nu=" << nu << " p=" << p;
    }
  }
}

}  // namespace
