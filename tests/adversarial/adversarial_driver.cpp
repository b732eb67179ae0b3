// Calls every public function of land.h with awkward arguments and checks
// that each answer is NaN, finite or one of the documented infinities, then checks the
// relations between calls (land_calls::properties: a distribution function and its upper
// tail adding up to 1 and moving the right way in t, the p-values agreeing on NaN and
// moving the right way in mu). A crash, a hang (caught by a per-call alarm) or a sanitizer
// report ends the run; a bad answer or a broken relation is printed with its arguments and
// makes the exit status 1.
//
//   adversarial_driver            the CI selection (a few seconds to a minute)
//   adversarial_driver --search   every pair of awkward values for every function, also the
//                                 slow ones, and more random tuples: finds the slowest inputs
//   adversarial_driver --plausible  random valid tuples of the size met in practice
//                                 (n 3 to 1000, s 0.01 to 5, levels 0.001 to 0.999): the
//                                 slowest ordinary inputs
//   --only NAME                   one function or relation; --limit SECONDS per call (default
//                                 120)
//
// Tuples: every pair of values of two arguments, from the table of awkward values, with
// the other arguments at ordinary values (a pairwise covering); the full product for the
// cheap two-argument functions; and seeded random tuples mixing table values with random
// values from each argument's natural range.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "land_calls.h"

namespace {

using land_calls::function;
using land_calls::role;

// The call in progress, written before each call so that the alarm can name it.
char current_call[512];

extern "C" void on_alarm(int) {
  const char head[] = "\nadversarial_driver: call exceeded its time limit (hang?): ";
  [[maybe_unused]] ssize_t w = write(2, head, sizeof head - 1);
  w = write(2, current_call, std::strlen(current_call));
  w = write(2, "\n", 1);
  _exit(2);
}

template <class Entry>
void describe(char* out, std::size_t size, const Entry& f, const double* a) {
  int k = std::snprintf(out, size, "%s(", f.name);
  for (int i = 0; i < f.arity && k > 0 && static_cast<std::size_t>(k) < size; ++i) {
    k += std::snprintf(out + k, size - k, "%s%.17g", i ? ", " : "", a[i]);
  }
  if (k > 0 && static_cast<std::size_t>(k) < size) std::snprintf(out + k, size - k, ")");
}

// Valid values that make the computation long: the walk and the quadrature work hardest
// for large s, large n, probabilities near the edges and big tilts.
bool heavy(role r, double v) {
  switch (r) {
    case role::n:
    case role::nu: return v >= 1e3 && v <= 1e300;
    case role::s:
    case role::sigma: return v >= 10 && v <= 1e300;
    case role::prob: return (v > 0 && v < 1e-6) || (v < 1 && v > 1 - 1e-6);
    case role::tilt: return std::fabs(v) >= 100 && std::fabs(v) <= 1e300;
    default: return false;
  }
}

// How the CI run covers a function. cheap: every tuple. one_at_a_time: the pairs of
// light values, and each heavy value once with the other arguments ordinary. probes: the
// pairs of light values and a few heavy tuples chosen among the cheapest found by
// --search, since one heavy argument can cost the UMPU pair ten seconds or more.
enum class budget { cheap, one_at_a_time, probes };

budget ci_budget(const std::string& name) {
  if (name == "students_t_cdf" || name == "students_t_quantile" || name == "H_nu2_exact") {
    return budget::cheap;
  }
  if (name == "H_two_sided_umpu" || name == "lognormal_interval_umpu" ||
      name == "lognormal_interval_umpu_checked") {
    return budget::probes;
  }
  return budget::one_at_a_time;
}

// (n, s, conf) of the UMPU probes: huge n with tiny s, huge s at a level near 0, and the
// levels within 1e-16 of 0 and 1.
const double umpu_probes[][3] = {{1e8, 1e-12, 0.5},        {3, 1e3, 1e-16},
                                 {15, 0.5, 1 - 1e-16},     {15, 0.5, 0x1p-54},
                                 {15, 0.5, 1e-16},         {15, 0.5, 0.9999999999999999}};

int random_tuples(const std::string& name, bool search) {
  switch (ci_budget(name)) {
    case budget::cheap: return search ? 20000 : 2000;
    case budget::probes: return search ? 100 : 10;
    default: return search ? 500 : 40;
  }
}

// A random argument: a table value a third of the time, otherwise a value from the
// argument's natural range, log-uniform where the range spans magnitudes.
double random_value(role r, std::mt19937_64& rng) {
  std::uniform_real_distribution<double> u(0, 1);
  if (u(rng) < 1.0 / 3) {
    const std::vector<double> v = land_calls::values(r);
    return v[std::uniform_int_distribution<std::size_t>(0, v.size() - 1)(rng)];
  }
  switch (r) {
    case role::n: return 3 * std::pow(10.0, 4 * u(rng));
    case role::nu: return 2 * std::pow(10.0, 4 * u(rng));
    case role::s: return std::pow(10.0, -6 + 9 * u(rng));
    case role::prob: return u(rng) < 0.5 ? u(rng) : std::pow(10.0, -16 * u(rng));
    case role::tilt: return (u(rng) < 0.5 ? -1 : 1) * std::pow(10.0, -6 + 9 * u(rng));
    case role::ybar: return -50 + 100 * u(rng);
    case role::t: return (u(rng) < 0.5 ? -1 : 1) * std::pow(10.0, -10 + 30 * u(rng));
    case role::sigma: return std::pow(10.0, -6 + 7 * u(rng));
    case role::ratio: return std::pow(10.0, -3 + 6 * u(rng));
    case role::delta: return (u(rng) < 0.5 ? -1 : 1) * std::pow(10.0, -6 + 11 * u(rng));
  }
  return 0;
}

// A value of the size met in practice: small samples, log standard deviations up to 5,
// levels away from 0 and 1.
double plausible_value(role r, std::mt19937_64& rng) {
  std::uniform_real_distribution<double> u(0, 1);
  switch (r) {
    case role::n: return 3 * std::pow(10.0, std::log10(1000.0 / 3) * u(rng));
    case role::nu: return 2 * std::pow(10.0, std::log10(999.0 / 2) * u(rng));
    case role::s: return std::pow(10.0, -2 + std::log10(500.0) * u(rng));
    case role::prob: return 0.001 + 0.998 * u(rng);
    case role::tilt: return -0.5 * std::sqrt(25 * u(rng) * u(rng) + 1e-4);
    case role::ybar: return -10 + 20 * u(rng);
    case role::t: return -10 + 20 * u(rng);
    case role::sigma: return std::pow(10.0, -2 + std::log10(500.0) * u(rng));
    case role::ratio: return std::pow(10.0, -1 + 2 * u(rng));
    case role::delta: return -10 + 50 * u(rng);
  }
  return 0;
}

template <class Entry>
std::vector<std::vector<double>> plausible_tuples(const Entry& f, std::uint64_t seed) {
  std::vector<std::vector<double>> out;
  std::mt19937_64 rng(seed);
  for (int k = random_tuples(f.name, true); k > 0; --k) {
    std::vector<double> a(f.arity);
    for (int i = 0; i < f.arity; ++i) a[i] = plausible_value(f.roles[i], rng);
    out.push_back(a);
  }
  return out;
}

// The tuples for a function or a property (an entry with a name, an arity and roles).
template <class Entry>
std::vector<std::vector<double>> tuples_for(const Entry& f, bool search, std::uint64_t seed) {
  std::vector<std::vector<double>> out;
  std::vector<double> base(f.arity);
  for (int i = 0; i < f.arity; ++i) base[i] = land_calls::base_value(f.roles[i]);
  const budget b = search ? budget::cheap : ci_budget(f.name);
  const auto light = [&](const std::vector<double>& a) {
    for (int i = 0; i < f.arity; ++i) {
      if (heavy(f.roles[i], a[i])) return false;
    }
    return true;
  };

  if (f.arity == 2) {  // the full product
    for (double x : land_calls::values(f.roles[0])) {
      for (double y : land_calls::values(f.roles[1])) out.push_back({x, y});
    }
  } else {  // every pair of values of every pair of arguments
    for (int i = 0; i < f.arity; ++i) {
      for (int j = i + 1; j < f.arity; ++j) {
        for (double x : land_calls::values(f.roles[i])) {
          for (double y : land_calls::values(f.roles[j])) {
            std::vector<double> a = base;
            a[i] = x;
            a[j] = y;
            if (b == budget::cheap || light(a)) out.push_back(a);
          }
        }
      }
    }
  }
  if (b == budget::one_at_a_time) {
    for (int i = 0; i < f.arity; ++i) {
      for (double x : land_calls::values(f.roles[i])) {
        if (!heavy(f.roles[i], x)) continue;
        std::vector<double> a = base;
        a[i] = x;
        out.push_back(a);
      }
    }
  } else if (b == budget::probes) {
    for (const auto& probe : umpu_probes) {
      if (f.arity == 3) {
        out.push_back({probe[0], probe[1], probe[2]});
      } else {
        out.push_back({probe[0], land_calls::base_value(role::ybar), probe[1], probe[2]});
      }
    }
  }
  std::mt19937_64 rng(seed);
  for (int k = random_tuples(f.name, search); k > 0;) {
    std::vector<double> a(f.arity);
    for (int i = 0; i < f.arity; ++i) a[i] = random_value(f.roles[i], rng);
    if (b == budget::cheap || light(a)) {
      out.push_back(a);
      --k;
    }
  }
  return out;
}

// Each function's random tuples come from a seed made from its name (FNV-1a), so that a
// function added to the list leaves the tuples of the others as they were.
std::uint64_t seed_of(const char* name) {
  std::uint64_t h = 0xcbf29ce484222325u;
  for (const char* c = name; *c; ++c) h = (h ^ static_cast<unsigned char>(*c)) * 0x100000001b3u;
  return h;
}

struct slow_call {
  double seconds;
  std::string call;
};

}  // namespace

int main(int argc, char** argv) {
  bool search = false, plausible = false;
  std::string only;
  unsigned limit = 120;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--search")) {
      search = true;
    } else if (!std::strcmp(argv[i], "--plausible")) {
      plausible = true;
    } else if (!std::strcmp(argv[i], "--only") && i + 1 < argc) {
      only = argv[++i];
    } else if (!std::strcmp(argv[i], "--limit") && i + 1 < argc) {
      limit = static_cast<unsigned>(std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: %s [--search | --plausible] [--only NAME] [--limit SECONDS]\n", argv[0]);
      return 64;
    }
  }
  std::signal(SIGALRM, on_alarm);

  int failures = 0;
  bool tested = false;
  std::printf("%-32s %7s %7s %7s %7s %9s  %s\n", "function", "calls", "NaN", "finite", "inf",
              "worst s", "slowest call");
  for (const function& f : land_calls::functions) {
    if (!only.empty() && only != f.name) continue;
    tested = true;
    const std::uint64_t seed = seed_of(f.name);
    const auto tuples = plausible ? plausible_tuples(f, seed) : tuples_for(f, search, seed);
    long n_nan = 0, n_finite = 0, n_inf = 0;
    std::vector<slow_call> slowest;
    double total = 0;
    for (const auto& a : tuples) {
      describe(current_call, sizeof current_call, f, a.data());
      alarm(limit);
      const auto start = std::chrono::steady_clock::now();
      const land_calls::results r = f.call(a.data());
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      alarm(0);
      total += seconds;
      slowest.push_back({seconds, current_call});
      std::sort(slowest.begin(), slowest.end(),
                [](const slow_call& x, const slow_call& y) { return x.seconds > y.seconds; });
      if (slowest.size() > 5) slowest.pop_back();
      for (int m = 0; m < r.count; ++m) {
        const double v = r.value[m];
        n_nan += std::isnan(v);
        n_finite += std::isfinite(v);
        n_inf += std::isinf(v);
        if (!land_calls::acceptable(f, a.data(), v)) {
          ++failures;
          std::printf("BAD: %s member %d = %.17g\n", current_call, m, v);
        }
      }
      if (r.checked && !land_calls::consistent(f, r)) {
        ++failures;
        std::printf("BAD: %s = %.17g, %.17g with statuses %d, %d (decision %d)\n",
                    current_call, r.value[0], r.value[1], static_cast<int>(r.cause[0]),
                    static_cast<int>(r.cause[1]), r.decision);
      }
    }
    std::printf("%-32s %7zu %7ld %7ld %7ld %9.4f  %s\n", f.name, tuples.size(), n_nan, n_finite,
                n_inf, slowest.empty() ? 0.0 : slowest[0].seconds,
                slowest.empty() ? "" : slowest[0].call.c_str());
    if (search || plausible) {
      for (std::size_t k = 1; k < slowest.size(); ++k) {
        std::printf("%-32s %7s %7s %7s %7s %9.4f  %s\n", "", "", "", "", "", slowest[k].seconds,
                    slowest[k].call.c_str());
      }
    }
    std::printf("%-32s total %.1f s\n", "", total);
    std::fflush(stdout);
  }
  // The relations between calls, on the same kinds of tuples.
  for (const land_calls::property& prop : land_calls::properties) {
    if (!only.empty() && only != prop.name) continue;
    tested = true;
    const std::uint64_t seed = seed_of(prop.name);
    const auto tuples =
        plausible ? plausible_tuples(prop, seed) : tuples_for(prop, search, seed);
    double total = 0;
    long broken = 0;
    for (const auto& a : tuples) {
      describe(current_call, sizeof current_call, prop, a.data());
      alarm(limit);
      const auto start = std::chrono::steady_clock::now();
      std::string seen;
      const bool holds = prop.holds(a.data(), &seen);
      total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      alarm(0);
      if (!holds) {
        ++broken;
        ++failures;
        std::printf("BROKEN: %s: %s\n", current_call, seen.c_str());
      }
    }
    std::printf("%-32s %7zu tuples, %ld broken, total %.1f s\n", prop.name, tuples.size(), broken,
                total);
    std::fflush(stdout);
  }
  if (!only.empty() && !tested) {
    std::fprintf(stderr, "adversarial_driver: no function or property named %s\n", only.c_str());
    return 64;
  }
  if (failures) std::printf("%d unacceptable results or broken relations\n", failures);
  return failures ? 1 : 0;
}
