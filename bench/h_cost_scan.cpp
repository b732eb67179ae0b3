// The cost of one H over a fine scan of s, and what it is spent on.
//
//   h_cost_scan               s at 20 points per decade from 0.01 to 1000, n in {3, 5, 10, 30,
//                             100, 1000, 1e5}, five levels: for each n the median H, for each
//                             (n, level) the H that costs most against its larger neighbour
//                             in s, and over the scan the largest such ratio and the worst H
//                             (time as the median of three runs) against the median at its n.
//   h_cost_scan N S P         one H taken apart: each quantile that Land's equation asks for,
//                             with its tilt, (nu + 1)|b|, the record that serves it and its
//                             evaluations, and for a costly one the integrals of its search
//                             that end at the segment cap, with the error they reached
//                             against the tolerance and against the record's rounding floor.
//   h_cost_scan --floor       the floor that the rounding of each record's density puts under
//                             the quadrature's error estimate: the sum of |Kronrod - Gauss|
//                             over 400 equal segments of each side of the mode, relative to
//                             the integral, for S = (nu - 1) + (nu + 1)|b| from 500 to 1.9e4,
//                             against 2^-53 S.
//   h_cost_scan --records     the evaluations of one quantile from each record over the same
//                             sizes, for nu from 2 to 999 and the levels 0.025, 0.5, 0.975.
//
// The cost is counted in integrand evaluations, which the library counts itself and which
// do not vary from run to run; the times are for scale.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "land.h"
#include "land_equation.h"
#include "quadrature.h"
#include "root.h"
#include "tilted_t.h"
#include "tilted_t_choice.h"

namespace {

const double scan_n[] = {3, 5, 10, 30, 100, 1000, 1e5};
const double scan_levels[] = {0.025, 0.05, 0.5, 0.95, 0.975};
constexpr int points_per_decade = 20;
constexpr int scan_points = 5 * points_per_decade + 1;  // 0.01 to 1000
// An H costing more than this many times its larger neighbour in s is counted as a spike.
constexpr double spike_ratio = 3;
// A quantile costing more than this many evaluations is taken apart in the one-H report.
constexpr std::int64_t costly_quantile = 20000;

// The sizes S = (nu - 1) + (nu + 1)|b| at which the records are compared.
const double record_sizes[] = {500, 1e3, 2e3, 3e3, 4e3, 5e3, 6e3, 8e3, 1e4, 1.2e4, 1.4e4, 1.6e4, 1.9e4};

double scan_s(int k) { return std::pow(10.0, -2.0 + static_cast<double>(k) / points_per_decade); }

struct cost {
  double h;
  std::int64_t evals;
  double seconds;
};

cost time_h(double n, double s, double p) {
  land::reset_eval_count();
  const auto start = std::chrono::steady_clock::now();
  const double h = land::H(n, s, p);
  const auto stop = std::chrono::steady_clock::now();
  return {h, land::eval_count(), std::chrono::duration<double>(stop - start).count()};
}

double median_seconds(double n, double s, double p) {
  double t[3];
  for (double& x : t) x = time_h(n, s, p).seconds;
  std::sort(t, t + 3);
  return t[1];
}

int scan() {
  std::printf("%8s %6s %10s %11s   %-32s %s\n", "n", "level", "median", "worst/nbr", "at s",
              "evals (neighbours)");
  double worst_ratio = 0, worst_ratio_n = 0, worst_ratio_s = 0, worst_ratio_p = 0;
  double worst_over_median = 0, worst_n = 0, worst_s = 0, worst_p = 0;
  std::int64_t worst_evals = 0;
  std::int64_t all_nan = 0;
  int spikes = 0;
  for (double n : scan_n) {
    std::vector<std::vector<cost>> costs;
    std::vector<std::int64_t> all;
    for (double p : scan_levels) {
      std::vector<cost> row;
      for (int k = 0; k < scan_points; ++k) {
        row.push_back(time_h(n, scan_s(k), p));
        all.push_back(row.back().evals);
        if (std::isnan(row.back().h)) ++all_nan;
      }
      costs.push_back(row);
    }
    std::vector<std::int64_t> sorted = all;
    std::sort(sorted.begin(), sorted.end());
    const double median = static_cast<double>(sorted[sorted.size() / 2]);
    std::int64_t n_worst = 0;
    double n_worst_s = 0, n_worst_p = 0;
    for (std::size_t l = 0; l < costs.size(); ++l) {
      for (int k = 0; k < scan_points; ++k) {
        if (costs[l][k].evals > n_worst) {
          n_worst = costs[l][k].evals;
          n_worst_s = scan_s(k);
          n_worst_p = scan_levels[l];
        }
      }
    }
    std::printf("%8g  all    %10.0f %11s   worst H(%g, %.17g, %g)  %lld, %.2f times the median\n", n,
                median, "", n, n_worst_s, n_worst_p, static_cast<long long>(n_worst),
                n_worst / median);
    for (std::size_t l = 0; l < costs.size(); ++l) {
      const std::vector<cost>& row = costs[l];
      double ratio = 0;
      int at = 0;
      for (int k = 0; k < scan_points; ++k) {
        const std::int64_t left = k > 0 ? row[k - 1].evals : 0;
        const std::int64_t right = k + 1 < scan_points ? row[k + 1].evals : 0;
        const double r = static_cast<double>(row[k].evals) / std::max(left, right);
        if (r > spike_ratio) ++spikes;
        if (r > ratio) {
          ratio = r;
          at = k;
        }
      }
      const double p = scan_levels[l];
      std::printf("%8g %6g %10.0f %11.2f   H(%g, %.17g, %g)  %lld (%lld, %lld)\n", n, p, median,
                  ratio, n, scan_s(at), p, static_cast<long long>(row[at].evals),
                  static_cast<long long>(at > 0 ? row[at - 1].evals : 0),
                  static_cast<long long>(at + 1 < scan_points ? row[at + 1].evals : 0));
      if (ratio > worst_ratio) {
        worst_ratio = ratio;
        worst_ratio_n = n;
        worst_ratio_s = scan_s(at);
        worst_ratio_p = p;
      }
      for (int k = 0; k < scan_points; ++k) {
        const double over = row[k].evals / median;
        if (over > worst_over_median) {
          worst_over_median = over;
          worst_n = n;
          worst_s = scan_s(k);
          worst_p = p;
          worst_evals = row[k].evals;
        }
      }
    }
  }
  std::printf("\nlargest ratio to the larger neighbour in s: %.2f at H(%g, %.17g, %g)\n",
              worst_ratio, worst_ratio_n, worst_ratio_s, worst_ratio_p);
  std::printf("worst H against the median at its n: %.2f, H(%g, %.17g, %g): %lld evaluations, "
              "%.2f ms (median of 3)\n",
              worst_over_median, worst_n, worst_s, worst_p, static_cast<long long>(worst_evals),
              1e3 * median_seconds(worst_n, worst_s, worst_p));
  std::printf("H costing more than %g times its larger neighbour: %d\n", spike_ratio, spikes);
  std::printf("NaN results: %lld\n", static_cast<long long>(all_nan));
  return 0;
}

// The sum of the rule's error estimates over many equal segments of [a, b], relative to the
// integral: with segments this short the rule is exact to far below 2^-53 for these smooth
// integrands, so what is left is the rounding of the density's values.
template <class Dist>
double rounding_floor(const Dist& dist, double a, double b) {
  constexpr int segments = 400;
  if (!(a < b)) return 0;
  const auto f = [&dist](double x) { return dist.density(x); };
  double error = 0, integral = 0;
  for (int i = 0; i < segments; ++i) {
    const land::quad_segment piece =
        land::gauss_kronrod_15(f, a + (b - a) * i / segments, a + (b - a) * (i + 1) / segments);
    error += piece.error;
    integral += piece.integral;
  }
  return error / std::fabs(integral);
}

template <class Dist>
double record_floor(const Dist& dist) {
  return std::fmax(rounding_floor(dist, dist.lower_cutoff, dist.mode),
                   rounding_floor(dist, dist.mode, dist.upper_cutoff));
}

// The integrals of one quantile search, redone outside the record with the quadrature's
// own driver so that the segments and the error reached can be read: those that end at
// the segment cap are listed with the error they reached against the tolerance and against
// the floor that the rounding of the record's density puts under the error estimate
// (record_floor, relative to the integral).
template <class Dist>
void explain_search(const Dist& dist, double target) {
  struct integral_seen {
    double a, b, error, tol, floor;
  };
  const double floor = record_floor(dist);
  std::vector<integral_seen> capped;
  int integrals = 0;
  const auto integral = [&](double a, double b) {
    if (!(a < b)) return 0.0;
    ++integrals;
    std::size_t calls = 0;
    const auto f = [&](double x) {
      ++calls;
      return dist.density(x);
    };
    const double ends[2] = {a, b};
    const land::quad_estimate e = land::integrate_adaptive_to(f, ends, 2, 0);
    // 15 calls a rule, one rule for the first segment and two for each split.
    const std::size_t segments = (calls / 15 + 1) / 2;
    if (segments >= land::quad_max_segments - 1) {
      capped.push_back({a, b, e.error, land::quad_rel_tol * std::fabs(e.integral),
                        floor * std::fabs(e.integral)});
    }
    return e.integral;
  };
  const auto cdf = [&](double x) {
    if (dist.lower_cutoff >= x) return 0.0;
    if (x >= dist.upper_cutoff) return 1.0;
    if (x <= dist.mode) return integral(dist.lower_cutoff, x) / dist.total_mass;
    return (dist.left_mass + integral(dist.mode, x)) / dist.total_mass;
  };
  const auto ccdf = [&](double x) {
    if (x >= dist.upper_cutoff) return 0.0;
    if (dist.lower_cutoff >= x) return 1.0;
    if (x >= dist.mode) return integral(x, dist.upper_cutoff) / dist.total_mass;
    return ((dist.total_mass - dist.left_mass) + integral(x, dist.mode)) / dist.total_mass;
  };
  const bool from_tail = Dist::upper_levels_from_tail && target > 0.5;
  land::brent_root(
      [&](double x) { return from_tail ? (1 - target) - ccdf(x) : cdf(x) - target; },
      dist.lower_cutoff, dist.upper_cutoff, dist.search_abs_tol);
  std::printf("      search: %d integrals, %zu at the cap\n", integrals, capped.size());
  for (const integral_seen& c : capped) {
    std::printf("        [%.17g, %.17g] (mode %.17g): error %.3g, tolerance %.3g, "
                "rounding floor %.3g\n",
                c.a, c.b, dist.mode, c.error, c.tol, c.floor);
  }
}

int floors() {
  std::printf("%6s %8s %12s %12s %14s\n", "nu", "S", "plain", "centred", "plain/2^-53 S");
  for (double nu : {2.0, 4.0, 9.0, 29.0, 99.0, 999.0}) {
    for (double size : record_sizes) {
      const double b = -(size - (nu - 1)) / (nu + 1);
      if (!(b < 0)) continue;
      const double plain = record_floor(land::t_land_distribution(nu, b));
      const double centred = record_floor(land::t_land_centred(nu, b));
      std::printf("%6g %8g %12.2e %12.2e %14.3f\n", nu, size, plain, centred,
                  plain / (0x1p-53 * size));
    }
  }
  return 0;
}

int record_costs() {
  std::printf("%6s %6s %8s %8s %8s\n", "nu", "level", "S", "plain", "centred");
  for (double nu : {2.0, 4.0, 9.0, 29.0, 99.0, 999.0}) {
    for (double level : {0.025, 0.5, 0.975}) {
      for (double size : record_sizes) {
        const double b = -(size - (nu - 1)) / (nu + 1);
        if (!(b < 0)) continue;
        std::int64_t evals[2];
        int i = 0;
        for (bool centred : {false, true}) {
          land::reset_eval_count();
          if (centred) {
            land::t_land_centred(nu, b).quantile_angle(level);
          } else {
            land::t_land_distribution(nu, b).quantile_angle(level);
          }
          evals[i++] = land::eval_count();
        }
        std::printf("%6g %6g %8g %8lld %8lld\n", nu, level, size,
                    static_cast<long long>(evals[0]), static_cast<long long>(evals[1]));
      }
    }
  }
  return 0;
}

int explain(double n, double s, double p) {
  std::printf("H(%.17g, %.17g, %.17g)\n", n, s, p);
  std::int64_t total = 0;
  const auto limit = [&](double nu, double b) {
    land::reset_eval_count();
    const double t = land::tilted_t_quantile(nu, b, p);
    const std::int64_t evals = land::eval_count();
    total += evals;
    const bool centred = land::needs_centred(nu, b);
    std::printf("  quantile nu %g b %.17g (nu + 1)|b| %.6g %s: %lld evaluations\n", nu, b,
                (nu + 1) * std::fabs(b), centred ? "centred" : "plain",
                static_cast<long long>(evals));
    if (evals > costly_quantile) {
      land::with_record(nu, b, 0, [p](const auto& dist) { explain_search(dist, p); });
    }
    return t;
  };
  const double root = land::land_root(n, s, limit);
  std::printf("root %.17g, H %.17g, %lld evaluations\n", root,
              land::h_from_root(root, s, std::sqrt(n - 1)), static_cast<long long>(total));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4) return explain(std::atof(argv[1]), std::atof(argv[2]), std::atof(argv[3]));
  if (argc == 2 && std::strcmp(argv[1], "--floor") == 0) return floors();
  if (argc == 2 && std::strcmp(argv[1], "--records") == 0) return record_costs();
  if (argc != 1) {
    std::fprintf(stderr, "usage: h_cost_scan [N S P | --floor | --records]\n");
    return 2;
  }
  return scan();
}
