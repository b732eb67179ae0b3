// Writes the library's results and evaluation counts over a fixed grid of arguments, one
// line per call, every double both as a hex float and with %.17g, so that any change of a
// single bit or of a single integrand evaluation shows up when two such files are compared
// with cmp. Usage: results_grid [file] (standard output without a file).
#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "land.h"

namespace {

std::FILE* out = stdout;

void value(double x) { std::fprintf(out, " %a %.17g", x, x); }

// Runs one call between a reset and a read of the counter and prints its arguments,
// result(s) and evaluation count.
template <class Call>
void row(const char* name, std::initializer_list<double> args, Call call) {
  std::fprintf(out, "%s(", name);
  const char* sep = "";
  for (double a : args) {
    std::fprintf(out, "%s%.17g", sep, a);
    sep = ", ";
  }
  std::fprintf(out, ") =");
  land::reset_eval_count();
  call();
  std::fprintf(out, " evals %lld\n", static_cast<long long>(land::eval_count()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    out = std::fopen(argv[1], "w");
    if (!out) {
      std::perror(argv[1]);
      return 1;
    }
  }

  // The benchmark grid of H, widened by a fractional n, the ends of the domain and levels
  // far in the tails.
  for (double n : {2.999, 3.0, 3.5, 5.0, 10.0, 30.0, 100.0, 1000.0}) {
    for (double s : {0.01, 0.1, 0.5, 1.0, 2.0, 4.0, 6.0}) {
      for (double p : {0.001, 0.05, 0.5, 0.95, 0.999}) {
        row("H", {n, s, p}, [=] { value(land::H(n, s, p)); });
      }
    }
  }
  row("H", {3, 1, 1e-6}, [] { value(land::H(3, 1, 1e-6)); });

  for (double nu : {2.0, 2.5, 4.0, 9.0, 29.0, 99.0, 999.0}) {
    for (double b : {-3.0, -0.5, -0.0, 0.0, 0.5, 2.0}) {
      for (double p : {0.01, 0.5, 0.95}) {
        row("t_land", {nu, b, p}, [=] { value(land::t_land(nu, b, p)); });
      }
      for (double alpha : {0.1, 1.5}) {
        row("t_equal_tailed", {nu, b, alpha}, [=] {
          const land::interval r = land::t_equal_tailed(nu, b, alpha);
          value(r.lower);
          value(r.upper);
        });
      }
      row("t_land_two_sided", {nu, b, 0.1}, [=] {
        const land::interval r = land::t_land_two_sided(nu, b, 0.1);
        value(r.lower);
        value(r.upper);
      });
    }
  }

  for (double nu : {1.0, 2.5, 10.0, 1e6}) {
    for (double t : {-3.0, 0.0, 1.5}) {
      row("students_t_cdf", {nu, t}, [=] { value(land::students_t_cdf(nu, t)); });
    }
    for (double p : {0.001, 0.5, 0.975}) {
      row("students_t_quantile", {nu, p}, [=] { value(land::students_t_quantile(nu, p)); });
    }
  }

  for (double s : {0.1, 1.0, 4.0}) {
    for (double p : {0.05, 0.95}) {
      row("H_nu2_exact", {s, p}, [=] { value(land::H_nu2_exact(s, p)); });
    }
  }

  for (double n : {3.0, 10.0, 100.0}) {
    for (double s : {0.5, 2.0}) {
      row("H_two_sided_equal_tailed", {n, s, 0.9}, [=] {
        const land::interval r = land::H_two_sided_equal_tailed(n, s, 0.9);
        value(r.lower);
        value(r.upper);
      });
      row("land_limit", {n, 1.5, s, 0.05},
          [=] { value(land::land_limit(n, 1.5, s, 0.05)); });
      row("lognormal_lcl", {n, 1.5, s, 0.95},
          [=] { value(land::lognormal_lcl(n, 1.5, s, 0.95)); });
      row("lognormal_ucl", {n, 1.5, s, 0.95},
          [=] { value(land::lognormal_ucl(n, 1.5, s, 0.95)); });
      row("lognormal_interval_equal_tailed", {n, 1.5, s, 0.9}, [=] {
        const land::interval r = land::lognormal_interval_equal_tailed(n, 1.5, s, 0.9);
        value(r.lower);
        value(r.upper);
      });
    }
  }

  // The two-sided UMPU functions are the dearest; a few points cover both members.
  for (double n : {3.0, 5.0, 30.0}) {
    for (double s : {0.5, 2.0}) {
      row("H_two_sided_umpu", {n, s, 0.9}, [=] {
        const land::interval r = land::H_two_sided_umpu(n, s, 0.9);
        value(r.lower);
        value(r.upper);
      });
    }
  }
  row("lognormal_interval_umpu", {10, 1.5, 1, 0.95}, [] {
    const land::interval r = land::lognormal_interval_umpu(10, 1.5, 1, 0.95);
    value(r.lower);
    value(r.upper);
  });

  // The power of the one-sided test on both sides, at a level that screens its nodes, and
  // two sample-size searches (one ruled out by the bound of the power without an H).
  for (double n : {3.0, 12.0}) {
    for (double conf : {0.95, 0.999}) {
      row("lognormal_power_less", {n, 1, 0.5, conf},
          [=] { value(land::lognormal_power_less(n, 1, 0.5, conf)); });
      row("lognormal_power_greater", {n, 1, 2, conf},
          [=] { value(land::lognormal_power_greater(n, 1, 2, conf)); });
    }
  }
  for (double sigma : {1.0, 50.0}) {
    row("lognormal_sample_size_less", {sigma, 0.5, 0.95, 0.8}, [=] {
      const land::sample_size r = land::lognormal_sample_size_less(sigma, 0.5, 0.95, 0.8);
      value(r.n);
      value(r.power);
    });
  }

  // The noncentral t and the exposure statistics: both tails (one far out), the searches in
  // t and delta, and each statistic at one sample.
  for (double nu : {2.0, 9.0, 1e6}) {
    for (double delta : {-3.0, 0.0, 1.5, 1e4}) {
      for (double t : {-2.0, 1.0, 40.0}) {
        const double x = delta == 1e4 ? delta + t : t;
        row("noncentral_t_cdf", {nu, delta, x},
            [=] { value(land::noncentral_t_cdf(nu, delta, x)); });
        row("noncentral_t_ccdf", {nu, delta, x},
            [=] { value(land::noncentral_t_ccdf(nu, delta, x)); });
      }
      for (double p : {1e-10, 0.5, 0.95}) {
        row("noncentral_t_quantile", {nu, delta, p},
            [=] { value(land::noncentral_t_quantile(nu, delta, p)); });
        row("noncentral_t_delta", {nu, delta, p},
            [=] { value(land::noncentral_t_delta(nu, delta, p)); });
      }
    }
  }
  for (double n : {3.0, 6.0, 20.0, 2000.0}) {
    for (double coverage : {0.9, 0.95}) {
      for (double conf : {0.7, 0.95}) {
        row("tolerance_factor", {n, coverage, conf},
            [=] { value(land::tolerance_factor(n, coverage, conf)); });
      }
    }
  }
  row("percentile_estimate", {1.5, 0.8, 0.95},
      [] { value(land::percentile_estimate(1.5, 0.8, 0.95)); });
  row("percentile_lcl", {10, 1.5, 0.8, 0.95, 0.95},
      [] { value(land::percentile_lcl(10, 1.5, 0.8, 0.95, 0.95)); });
  row("percentile_ucl", {10, 1.5, 0.8, 0.95, 0.95},
      [] { value(land::percentile_ucl(10, 1.5, 0.8, 0.95, 0.95)); });
  row("percentile_interval", {10, 1.5, 0.8, 0.95, 0.9}, [] {
    const land::interval r = land::percentile_interval(10, 1.5, 0.8, 0.95, 0.9);
    value(r.lower);
    value(r.upper);
  });
  row("exceedance_estimate", {1.5, 0.8, 10},
      [] { value(land::exceedance_estimate(1.5, 0.8, 10)); });
  row("exceedance_lcl", {10, 1.5, 0.8, 10, 0.95},
      [] { value(land::exceedance_lcl(10, 1.5, 0.8, 10, 0.95)); });
  row("exceedance_ucl", {10, 1.5, 0.8, 10, 0.95},
      [] { value(land::exceedance_ucl(10, 1.5, 0.8, 10, 0.95)); });
  row("exceedance_interval", {10, 1.5, 0.8, 10, 0.9}, [] {
    const land::interval r = land::exceedance_interval(10, 1.5, 0.8, 10, 0.9);
    value(r.lower);
    value(r.upper);
  });

  if (out != stdout) std::fclose(out);
  return 0;
}
