// A fixed set of calls to every function of land.h, for comparing two builds of the library
// (native and WebAssembly). The arguments come from a seeded generator (std::mt19937_64,
// whose sequence the standard fixes); each line of the output is one call as JSON:
//   {"f": "H", "x": [n, s, p], "y": [value]}   (an interval gives [lower, upper], a sample
//                                               size [n, power], a checked value [value,
//                                               cause], a checked interval [lower, upper,
//                                               lower_cause, upper_cause], EN 689's result
//                                               [u_r, u_t, decision, cause], decisions and
//                                               causes as codes)
// with numbers written to 17 significant digits (they read back as the same doubles) and
// NaN and the infinities as the strings "NaN", "Infinity", "-Infinity".
//
// Usage: calls [number of calls, 2000 by default]
//        calls --censored                the functions of a sample with non-detects on a
//                                        fixed set of samples (below), a call a line:
//                                        {"f": "censored_limits", "statistic", "x",
//                                        "censored", "parameter", "conf", "side", "method",
//                                        "replicates", "seed", "y": [estimate, lower, upper,
//                                        lower_cause, upper_cause, lower_mc_error,
//                                        upper_mc_error, meanlog, sdlog, loglik, nondetects,
//                                        warning], "used": the method that gave them}, and
//                                        {"f": "censored_ros", "x", "censored", "y":
//                                        [positions..., completed..., intercept, slope]}
//        calls --replay < calls.jsonl    makes the same calls again, from their arguments
//        calls --time < calls.jsonl      times them: for each function, the fastest of three
//                                        rounds of its calls, and their evaluations
// The second build replays the first one's calls rather than drawing its own: the draws go
// through exp and log, whose last bits differ between math libraries.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "land.h"

namespace {

std::mt19937_64 generator(20250101);

// Uniform on [0, 1) from the top 53 bits of the generator.
double uniform() { return static_cast<double>(generator() >> 11) * 0x1p-53; }
double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }
double log_uniform(double lo, double hi) { return std::exp(uniform(std::log(lo), std::log(hi))); }

// The levels that reports use, and a uniform draw between the extremes for the rest.
double level() {
  static const double common[] = {0.001, 0.005, 0.01, 0.025, 0.05, 0.1, 0.5,
                                  0.9,   0.95,  0.975, 0.99, 0.995, 0.999};
  if (uniform() < 0.5) return common[generator() % (sizeof common / sizeof common[0])];
  return uniform(0.001, 0.999);
}

// One argument of a function, by its name in land.h. A name missing here stops the program:
// a new argument needs a range before its function can be compared.
double argument(const std::string& function, const std::string& name,
                const std::vector<std::pair<std::string, double>>& so_far) {
  const auto earlier = [&](const char* which) {
    for (const auto& [n, v] : so_far) {
      if (n == which) return v;
    }
    std::fprintf(stderr, "calls: '%s' needs '%s' before it\n", name.c_str(), which);
    std::exit(2);
  };
  if (name == "n") {
    // EN 689's test counts results, a whole number: from the preliminary test's 3 to 5 on.
    if (function == "en689_test") return std::round(log_uniform(3, 100));
    // The n of a power is a planned campaign's: below 300.
    const bool power = function.compare(0, 15, "lognormal_power") == 0;
    const double n = log_uniform(3, power ? 300 : 3000);
    return uniform() < 0.5 ? std::round(n) : n;  // whole samples, and the real n H accepts
  }
  if (name == "nu") return log_uniform(2, 3000);
  if (name == "s") return log_uniform(0.02, 3);
  if (name == "p" || name == "conf" || name == "coverage") return level();
  if (name == "alpha") {  // the two tails together
    static const double common[] = {0.001, 0.01, 0.02, 0.05, 0.1, 0.2};
    if (uniform() < 0.5) return common[generator() % (sizeof common / sizeof common[0])];
    return uniform(0.001, 0.5);
  }
  if (name == "b") return uniform(-10, 10);
  if (name == "t") return uniform(-6, 6);
  if (name == "ybar") return uniform(-3, 3);
  // Planning: a guess of the log SD, the true mean over the action level (either side of
  // 1, not so close to it that the sample needs thousands: the far side gives the power of
  // a test that cannot succeed, or no sample size) and the target power.
  if (name == "sigma") return log_uniform(0.1, 2);
  if (name == "ratio") return uniform() < 0.5 ? uniform(0.3, 0.8) : uniform(1.25, 3);
  if (name == "power") return uniform(0.5, 0.95);
  // The noncentrality of a tolerance factor is z_coverage sqrt(n): up to about 60 for the
  // samples above; both signs.
  if (name == "delta") return uniform(-20, 60);
  if (name == "limit") {
    // An exposure limit around the sample's distribution, up to three of its log SDs away.
    return std::exp(earlier("ybar") + uniform(-3, 3) * earlier("s"));
  }
  // EN 689's test: an OELV from below the sample's geometric mean to five log SDs above it,
  // which puts U_R either side of U_T, and the largest of the results, about two log SDs
  // above their geometric mean.
  if (name == "oelv") return std::exp(earlier("ybar") + uniform(-1, 5) * earlier("s"));
  if (name == "largest") return std::exp(earlier("ybar") + uniform(1, 3) * earlier("s"));
  if (name == "mu") {
    // Around the estimated mean, up to four standard errors of its log away.
    const double n = earlier("n"), ybar = earlier("ybar"), s = earlier("s");
    const double se = s * std::sqrt(1 / n + s * s / (2 * (n - 1)));
    return std::exp(ybar + s * s / 2 + uniform(-4, 4) * se);
  }
  std::fprintf(stderr, "calls: no range for the argument '%s'\n", name.c_str());
  std::exit(2);
}

std::vector<std::string> names_of(const char* list) {  // "(n, s, p)" -> {"n", "s", "p"}
  std::vector<std::string> names;
  std::string name;
  for (const char* c = list; *c; ++c) {
    if (*c == '(' || *c == ' ') continue;
    if (*c == ',' || *c == ')') {
      if (!name.empty()) names.push_back(name);
      name.clear();
    } else {
      name += *c;
    }
  }
  return names;
}

void write_number(double x) {
  if (std::isnan(x)) {
    std::fputs("\"NaN\"", stdout);
  } else if (std::isinf(x)) {
    std::fputs(x > 0 ? "\"Infinity\"" : "\"-Infinity\"", stdout);
  } else {
    std::printf("%.17g", x);
  }
}

std::vector<double> values_of(double y) { return {y}; }
std::vector<double> values_of(land::interval y) { return {y.lower, y.upper}; }
std::vector<double> values_of(land::sample_size y) { return {y.n, y.power}; }
double code(land::status s) { return static_cast<double>(static_cast<int>(s)); }
std::vector<double> values_of(land::checked y) { return {y.value, code(y.cause)}; }
std::vector<double> values_of(land::checked_interval y) {
  return {y.lower, y.upper, code(y.lower_cause), code(y.upper_cause)};
}
std::vector<double> values_of(land::en689_result y) {
  return {y.u_r, y.u_t, static_cast<double>(static_cast<int>(y.decision)), code(y.cause)};
}

template <class R, class... A, std::size_t... i>
R apply(R (*f)(A...), const std::vector<double>& x, std::index_sequence<i...>) {
  return f(x[i]...);
}

// A function of numbers as the driver calls it: its name, its arguments' names, a call
// with the arguments in a vector, and whether it is one of the checked functions, which
// give a status with each value (EN 689's test among them).
struct function {
  std::string name;
  std::vector<std::string> arguments;
  std::function<std::vector<double>(const std::vector<double>&)> call;
  bool checked;
};

template <class R, class... A>
function make_function(const char* name, R (*f)(A...), const char* argument_names) {
  return {name, names_of(argument_names),
          [f](const std::vector<double>& x) {
            return values_of(apply(f, x, std::index_sequence_for<A...>{}));
          },
          std::is_same_v<R, land::checked> || std::is_same_v<R, land::checked_interval> ||
              std::is_same_v<R, land::en689_result>};
}

// The functions of numbers, from the list; the evaluation count and its reset take no
// arguments and are left out.
#define VELBROOK_FUNCTION_value(name, args) functions.push_back(make_function(#name, &land::name, #args));
#define VELBROOK_FUNCTION_pair(name, args) functions.push_back(make_function(#name, &land::name, #args));
#define VELBROOK_FUNCTION_sample_size(name, args) functions.push_back(make_function(#name, &land::name, #args));
#define VELBROOK_FUNCTION_checked(name, args) functions.push_back(make_function(#name, &land::name, #args));
#define VELBROOK_FUNCTION_checked_pair(name, args) functions.push_back(make_function(#name, &land::name, #args));
#define VELBROOK_FUNCTION_decision(name, args) functions.push_back(make_function(#name, &land::name, #args));
#define VELBROOK_FUNCTION_count(name, args)
#define VELBROOK_FUNCTION_none(name, args)

std::vector<function> all_functions() {
  std::vector<function> functions;
#define LAND_FUNCTION(name, result, range, arity, args) VELBROOK_FUNCTION_##result(name, args)
#include "land_functions.def"
#undef LAND_FUNCTION
  return functions;
}

void write_call(const std::string& name, const std::vector<double>& x, const std::vector<double>& y) {
  std::printf("{\"f\": \"%s\", \"x\": [", name.c_str());
  for (std::size_t j = 0; j < x.size(); ++j) {
    if (j) std::fputs(", ", stdout);
    write_number(x[j]);
  }
  std::fputs("], \"y\": [", stdout);
  for (std::size_t j = 0; j < y.size(); ++j) {
    if (j) std::fputs(", ", stdout);
    write_number(y[j]);
  }
  std::fputs("]}\n", stdout);
}

// Reads back a line this program wrote: the function's name and its arguments.
bool read_call(const std::string& line, std::string& name, std::vector<double>& x) {
  const std::size_t f = line.find("\"f\": \""), list = line.find("\"x\": [");
  if (f == std::string::npos || list == std::string::npos) return false;
  name = line.substr(f + 6, line.find('"', f + 6) - (f + 6));
  x.clear();
  const char* c = line.c_str() + list + 6;
  while (*c && *c != ']') {
    if (*c == ',' || *c == ' ') {
      ++c;
    } else if (*c == '"') {  // "NaN", "Infinity" or "-Infinity"
      const char* end = std::strchr(c + 1, '"');
      const std::string word(c + 1, end);
      x.push_back(word == "NaN" ? NAN : word[0] == '-' ? -INFINITY : INFINITY);
      c = end + 1;
    } else {
      char* end;
      x.push_back(std::strtod(c, &end));
      c = end;
    }
  }
  return true;
}

// The calls written on standard input, each with its function.
std::vector<std::pair<const function*, std::vector<double>>> read_calls(
    const std::vector<function>& functions) {
  std::vector<std::pair<const function*, std::vector<double>>> calls;
  std::string line, name;
  std::vector<double> x;
  while (std::getline(std::cin, line)) {
    if (!read_call(line, name, x)) continue;
    const auto f = std::find_if(functions.begin(), functions.end(),
                                [&](const function& g) { return g.name == name; });
    if (f == functions.end() || x.size() != f->arguments.size()) {
      std::fprintf(stderr, "calls: cannot replay %s\n", line.c_str());
      std::exit(2);
    }
    calls.emplace_back(&*f, x);
  }
  return calls;
}

// For each function: its calls, the fastest of three rounds of them in milliseconds, and
// their integrand evaluations.
void time_calls(const std::vector<function>& functions) {
  const auto calls = read_calls(functions);
  std::printf("%-34s %6s %10s %12s\n", "function", "calls", "ms", "evaluations");
  for (const function& f : functions) {
    double fastest = INFINITY;
    std::int64_t evaluations = 0;
    int count = 0;
    for (int round = 0; round < 3; ++round) {
      land::reset_eval_count();
      const auto start = std::chrono::steady_clock::now();
      count = 0;
      for (const auto& [g, x] : calls) {
        if (g != &f) continue;
        g->call(x);
        ++count;
      }
      const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
      fastest = std::min(fastest, took.count());
      evaluations = land::eval_count();
    }
    std::printf("%-34s %6d %10.2f %12lld\n", f.name.c_str(), count, fastest,
                static_cast<long long>(evaluations));
  }
}

// ---------------------------------------------------------------------------------------
// Samples with non-detects

struct censored_sample {
  std::vector<double> x;
  std::vector<int> nd;  // 1 where x is a detection limit
};

// Several limits with one above every detected value, one limit, 70% non-detects, none,
// values in the thousands, and a larger sample with three limits drawn from the generator.
std::vector<censored_sample> censored_samples() {
  std::vector<censored_sample> samples = {
      {{1, 1, 0.7, 1.5, 3, 2, 4, 5, 8, 10}, {1, 1, 0, 0, 1, 0, 0, 0, 0, 1}},
      {{0.2, 0.2, 0.35, 0.2, 0.51, 0.2, 0.27, 1.9, 0.2, 0.73, 0.44, 3.1},
       {1, 1, 0, 1, 0, 1, 0, 0, 1, 0, 0, 0}},
      {{2, 2, 2.5, 5, 4, 2, 5, 9, 2, 5}, {1, 1, 0, 1, 0, 1, 1, 0, 1, 1}},
      {{3.2, 1.1, 7.5, 2.4, 0.9, 4.4}, {0, 0, 0, 0, 0, 0}},
      {{1200, 850, 3100, 2000, 640, 5200, 500, 990}, {1, 0, 0, 1, 0, 0, 1, 0}},
  };
  censored_sample drawn;
  const double limits[] = {0.5, 1, 2};
  for (int i = 0; i < 30; ++i) {
    const double value = log_uniform(0.05, 20), limit = limits[i % 3];
    drawn.x.push_back(value < limit ? limit : value);
    drawn.nd.push_back(value < limit);
  }
  samples.push_back(drawn);
  return samples;
}

void write_sample(const censored_sample& s) {
  std::fputs("\"x\": [", stdout);
  for (std::size_t i = 0; i < s.x.size(); ++i) {
    if (i) std::fputs(", ", stdout);
    write_number(s.x[i]);
  }
  std::fputs("], \"censored\": [", stdout);
  for (std::size_t i = 0; i < s.nd.size(); ++i) std::printf("%s%d", i ? ", " : "", s.nd[i]);
  std::fputs("]", stdout);
}

void write_values(const std::vector<double>& y) {
  std::fputs("\"y\": [", stdout);
  for (std::size_t j = 0; j < y.size(); ++j) {
    if (j) std::fputs(", ", stdout);
    write_number(y[j]);
  }
  std::fputs("]", stdout);
}

// Each sample's ROS, and its limits of each statistic by each method, side and seed.
void censored_calls() {
  static const char* methods[] = {"exact", "ros_land", "mle_bootstrap"};
  static const char* sides[] = {"upper", "lower", "two_sided"};
  for (const censored_sample& s : censored_samples()) {
    const std::size_t n = s.x.size();
    std::unique_ptr<bool[]> flags(new bool[n]);
    for (std::size_t i = 0; i < n; ++i) flags[i] = s.nd[i] != 0;
    const land::ros_fit r = land::censored_ros(s.x.data(), flags.get(), n);
    std::fputs("{\"f\": \"censored_ros\", ", stdout);
    write_sample(s);
    std::vector<double> y = r.position;
    y.insert(y.end(), r.completed.begin(), r.completed.end());
    y.insert(y.end(), {r.intercept, r.slope, r.meanlog, r.sdlog});
    std::fputs(", ", stdout);
    write_values(y);
    std::fputs("}\n", stdout);
    // The exceedance fraction of a limit near the sample's median.
    std::vector<double> sorted = s.x;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[n / 2];
    for (const char* statistic : {"mean", "percentile", "exceedance"}) {
      const double parameter = statistic[0] == 'm' ? NAN : statistic[0] == 'p' ? 0.95 : median;
      for (int method : {1, 2}) {
        for (int side : {0, 2}) {
          for (const auto& [replicates, seed] :
               std::vector<std::pair<int, std::uint64_t>>{{5000, 1}, {1000, 20250101}}) {
            if (method == 1 && seed != 1) continue;  // ROS-Land draws nothing
            land::censored_options o;
            o.method = static_cast<land::censored_method>(method);
            o.side = static_cast<land::limit_side>(side);
            o.replicates = replicates;
            o.seed = seed;
            const land::censored_limits l =
                statistic[0] == 'm' ? land::censored_mean_limits(s.x.data(), flags.get(), n, o)
                : statistic[0] == 'p'
                    ? land::censored_percentile_limits(s.x.data(), flags.get(), n, parameter, o)
                    : land::censored_exceedance_limits(s.x.data(), flags.get(), n, parameter, o);
            std::printf("{\"f\": \"censored_limits\", \"statistic\": \"%s\", ", statistic);
            write_sample(s);
            std::fputs(", \"parameter\": ", stdout);
            write_number(parameter);
            std::printf(", \"conf\": 0.95, \"side\": \"%s\", \"method\": \"%s\", "
                        "\"replicates\": %d, \"seed\": %llu, ",
                        sides[side], methods[method], replicates,
                        static_cast<unsigned long long>(seed));
            write_values({l.estimate, l.lower, l.upper, code(l.lower_cause), code(l.upper_cause),
                          l.lower_mc_error, l.upper_mc_error, l.fit.meanlog, l.fit.sdlog,
                          l.fit.loglik, static_cast<double>(l.nondetects), code(l.warning)});
            std::printf(", \"used\": \"%s\"}\n", methods[static_cast<int>(l.method)]);
          }
        }
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--censored") == 0) {
    censored_calls();
    return 0;
  }
  const std::vector<function> functions = all_functions();
  if (argc > 1 && std::strcmp(argv[1], "--replay") == 0) {
    for (const auto& [f, x] : read_calls(functions)) write_call(f->name, x, f->call(x));
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "--time") == 0) {
    time_calls(functions);
    return 0;
  }
  // Shared out in proportion to the weights, the first functions taking one more each where
  // the total does not divide. A power is an integral of a hundred or so H over s, and a
  // sample size a search over such powers: the functions of a log SD sigma, a quarter share.
  // The checked functions, whose limits and p-values are those of the plain functions bit
  // for bit, take no share: their calls come after all the others, checked_calls each, so
  // that they leave the others' calls as they were.
  const int total = argc > 1 ? std::atoi(argv[1]) : 2000;
  std::vector<int> weights;
  for (const function& f : functions) {
    const bool planning = std::count(f.arguments.begin(), f.arguments.end(), "sigma") > 0;
    weights.push_back(f.checked ? 0 : planning ? 1 : 4);
  }
  const int weight_sum = std::accumulate(weights.begin(), weights.end(), 0);
  std::vector<int> shares;
  for (int w : weights) shares.push_back(total * w / weight_sum);
  for (int left = total - std::accumulate(shares.begin(), shares.end(), 0), i = 0; left > 0; ++i) {
    if (weights[i] > 0) ++shares[i], --left;
  }
  constexpr int checked_calls = 20;
  for (bool checked : {false, true}) {
    for (std::size_t i = 0; i < functions.size(); ++i) {
      const function& f = functions[i];
      if (f.checked != checked) continue;
      for (int k = 0; k < (checked ? checked_calls : shares[i]); ++k) {
        std::vector<std::pair<std::string, double>> args;
        for (const std::string& a : f.arguments) args.emplace_back(a, argument(f.name, a, args));
        std::vector<double> x;
        for (const auto& a : args) x.push_back(a.second);
        write_call(f.name, x, f.call(x));
      }
    }
  }
  return 0;
}
