// The JavaScript face of land.h: every function of src/land_functions.def under its C++
// name and argument order, one value per call. Doubles stay doubles, a land::interval
// becomes {lower, upper}, a land::sample_size {n, power}, a land::checked {value, cause}
// a land::checked_interval {lower, upper, lower_cause, upper_cause} and a land::en689_result
// {u_r, u_t, decision, cause}, each cause the Number code of its land::status and the
// decision that of its land::en689_decision; the evaluation count is a Number (exact below
// 2^53). The table of statuses is read by code, status_name(code) and status_cause(code)
// (undefined for a code outside it, status_count codes in all), EN 689's decisions by
// en689_decision_name(code) and the fractions of its preliminary test by
// en689_preliminary_fraction(n) for n = 3, 4, 5 (undefined otherwise); the constants of land.h
// are constants of the module under their C++ names.
//
// The functions of a whole sample with non-detects take arrays of Numbers and of booleans
// (true where the value is a detection limit) and give objects with the fields of the
// core's structs: censored_mle(x, censored), censored_ros(x, censored) (its position and
// completed as arrays) and censored_limits(statistic, x, censored, parameter, conf, side,
// method, replicates, seed), statistic "mean", "percentile" or "exceedance", side "upper",
// "lower" or "two_sided" and method "exact", "ros_land" or "mle_bootstrap" by the core's
// names (censored_method_name(code) and limit_side_name(code) list them), the method of the
// result by its name too; the seed a whole Number from 0 to 2^53.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <emscripten/bind.h>

#include "land.h"

namespace {

template <std::int64_t (*count)()>
double as_number() {
  return static_cast<double>(count());
}

// A status or a decision as the Number of its code.
template <class Result, class Code, Code Result::*member>
int code_of(const Result& r) {
  return static_cast<int>(r.*member);
}
template <class Result, class Code, Code Result::*member>
void set_code(Result& r, int code) {
  r.*member = static_cast<Code>(code);
}

constexpr int status_count = sizeof land::status_table / sizeof land::status_table[0];
constexpr int decision_count =
    sizeof land::en689_decision_names / sizeof land::en689_decision_names[0];
constexpr int fraction_count =
    sizeof land::en689_preliminary_fractions / sizeof land::en689_preliminary_fractions[0];

// One column of the table of statuses at a code, as a string (undefined outside the table).
template <const char* land::status_text::*column>
emscripten::val status_text_of(int code) {
  if (code < 0 || code >= status_count) return emscripten::val::undefined();
  return emscripten::val(std::string(land::status_table[code].*column));
}

emscripten::val en689_decision_name(int code) {
  if (code < 0 || code >= decision_count) return emscripten::val::undefined();
  return emscripten::val(std::string(land::en689_decision_names[code]));
}

// The fraction of the OELV below which every one of n results must lie.
emscripten::val en689_preliminary_fraction(int n) {
  if (n < 3 || n >= 3 + fraction_count) return emscripten::val::undefined();
  return emscripten::val(land::en689_preliminary_fractions[n - 3]);
}

// The statistics of a sample with non-detects, by name, in the order the binding takes them.
constexpr const char* statistic_names[] = {"mean", "percentile", "exceedance"};

// A JavaScript Error with the message, thrown through the binding (the module is built
// without C++ exceptions, which would reach JavaScript as a bare number).
[[noreturn]] void throw_error(const std::string& message) {
  emscripten::val::global("Error").new_(message).throw_();
}

template <std::size_t N>
int code_in(const std::string& name, const char* const (&names)[N], const char* argument) {
  for (std::size_t i = 0; i < N; ++i) {
    if (name == names[i]) return static_cast<int>(i);
  }
  throw_error(std::string(argument) + " '" + name + "' is not one of the core's");
}

template <std::size_t N>
emscripten::val name_at(int code, const char* const (&names)[N]) {
  if (code < 0 || code >= static_cast<int>(N)) return emscripten::val::undefined();
  return emscripten::val(std::string(names[code]));
}

// A sample from JavaScript: the values, and a bool for each (a vector<bool> has no data()).
struct sample {
  std::vector<double> x;
  std::unique_ptr<bool[]> censored;
};

sample sample_of(const emscripten::val& x, const emscripten::val& censored) {
  sample s{emscripten::vecFromJSArray<double>(x), nullptr};
  const std::size_t n = censored["length"].as<std::size_t>();
  if (n != s.x.size()) throw_error("x and censored differ in length");
  s.censored.reset(new bool[n > 0 ? n : 1]);
  for (std::size_t i = 0; i < n; ++i) s.censored[i] = censored[i].as<bool>();
  return s;
}

emscripten::val array_of(const std::vector<double>& values) {
  emscripten::val out = emscripten::val::array();
  for (std::size_t i = 0; i < values.size(); ++i) out.set(i, values[i]);
  return out;
}

emscripten::val fit_of(const land::censored_fit& f) {
  emscripten::val out = emscripten::val::object();
  out.set("meanlog", f.meanlog);
  out.set("sdlog", f.sdlog);
  out.set("loglik", f.loglik);
  out.set("iterations", f.iterations);
  out.set("cause", static_cast<int>(f.cause));
  return out;
}

emscripten::val censored_mle(const emscripten::val& x, const emscripten::val& censored) {
  const sample s = sample_of(x, censored);
  return fit_of(land::censored_mle(s.x.data(), s.censored.get(), s.x.size()));
}

emscripten::val censored_ros(const emscripten::val& x, const emscripten::val& censored) {
  const sample s = sample_of(x, censored);
  const land::ros_fit r = land::censored_ros(s.x.data(), s.censored.get(), s.x.size());
  emscripten::val out = emscripten::val::object();
  out.set("position", array_of(r.position));
  out.set("completed", array_of(r.completed));
  out.set("intercept", r.intercept);
  out.set("slope", r.slope);
  out.set("meanlog", r.meanlog);
  out.set("sdlog", r.sdlog);
  out.set("cause", static_cast<int>(r.cause));
  return out;
}

emscripten::val censored_limits(const std::string& statistic, const emscripten::val& x,
                                const emscripten::val& censored, double parameter, double conf,
                                const std::string& side, const std::string& method,
                                int replicates, double seed) {
  if (!(seed >= 0 && seed <= 9007199254740992.0 && seed == std::floor(seed))) {
    throw_error("the seed must be a whole number from 0 to 2^53");
  }
  land::censored_options o;
  o.conf = conf;
  o.side = static_cast<land::limit_side>(code_in(side, land::limit_side_names, "side"));
  o.method = static_cast<land::censored_method>(
      code_in(method, land::censored_method_names, "method"));
  o.replicates = replicates;
  o.seed = static_cast<std::uint64_t>(seed);
  const int which = code_in(statistic, statistic_names, "statistic");
  const sample s = sample_of(x, censored);
  const std::size_t n = s.x.size();
  const land::censored_limits r =
      which == 0 ? land::censored_mean_limits(s.x.data(), s.censored.get(), n, o)
      : which == 1 ? land::censored_percentile_limits(s.x.data(), s.censored.get(), n, parameter, o)
                   : land::censored_exceedance_limits(s.x.data(), s.censored.get(), n, parameter, o);
  emscripten::val out = emscripten::val::object();
  out.set("estimate", r.estimate);
  out.set("lower", r.lower);
  out.set("upper", r.upper);
  out.set("lower_cause", static_cast<int>(r.lower_cause));
  out.set("upper_cause", static_cast<int>(r.upper_cause));
  out.set("lower_mc_error", r.lower_mc_error);
  out.set("upper_mc_error", r.upper_mc_error);
  out.set("fit", fit_of(r.fit));
  out.set("method",
          std::string(land::censored_method_names[static_cast<int>(r.method)]));
  out.set("nondetects", static_cast<double>(r.nondetects));
  out.set("warning", static_cast<int>(r.warning));
  return out;
}

}  // namespace

EMSCRIPTEN_BINDINGS(velbrook) {
  emscripten::value_object<land::interval>("interval")
      .field("lower", &land::interval::lower)
      .field("upper", &land::interval::upper);
  emscripten::value_object<land::sample_size>("sample_size")
      .field("n", &land::sample_size::n)
      .field("power", &land::sample_size::power);
  emscripten::value_object<land::checked>("checked")
      .field("value", &land::checked::value)
      .field("cause", &code_of<land::checked, land::status, &land::checked::cause>,
             &set_code<land::checked, land::status, &land::checked::cause>);
  emscripten::value_object<land::checked_interval>("checked_interval")
      .field("lower", &land::checked_interval::lower)
      .field("upper", &land::checked_interval::upper)
      .field("lower_cause",
             &code_of<land::checked_interval, land::status, &land::checked_interval::lower_cause>,
             &set_code<land::checked_interval, land::status, &land::checked_interval::lower_cause>)
      .field("upper_cause",
             &code_of<land::checked_interval, land::status, &land::checked_interval::upper_cause>,
             &set_code<land::checked_interval, land::status, &land::checked_interval::upper_cause>);
  emscripten::value_object<land::en689_result>("en689_result")
      .field("u_r", &land::en689_result::u_r)
      .field("u_t", &land::en689_result::u_t)
      .field("decision",
             &code_of<land::en689_result, land::en689_decision, &land::en689_result::decision>,
             &set_code<land::en689_result, land::en689_decision, &land::en689_result::decision>)
      .field("cause", &code_of<land::en689_result, land::status, &land::en689_result::cause>,
             &set_code<land::en689_result, land::status, &land::en689_result::cause>);

#define VELBROOK_BIND_value(name) emscripten::function(#name, &land::name);
#define VELBROOK_BIND_pair(name) emscripten::function(#name, &land::name);
#define VELBROOK_BIND_sample_size(name) emscripten::function(#name, &land::name);
#define VELBROOK_BIND_checked(name) emscripten::function(#name, &land::name);
#define VELBROOK_BIND_checked_pair(name) emscripten::function(#name, &land::name);
#define VELBROOK_BIND_decision(name) emscripten::function(#name, &land::name);
#define VELBROOK_BIND_none(name) emscripten::function(#name, &land::name);
#define VELBROOK_BIND_count(name) emscripten::function(#name, &as_number<&land::name>);
#define LAND_FUNCTION(name, result, range, arity, args) VELBROOK_BIND_##result(name)
#include "land_functions.def"
#undef LAND_FUNCTION

  emscripten::constant("root_rel_tol", land::root_rel_tol);
  emscripten::constant("land_root_abs_tol", land::land_root_abs_tol);
  emscripten::constant("max_resolved_level", land::max_resolved_level);
  emscripten::constant("range_depth", land::range_depth);
  emscripten::constant("pvalue_floor", land::pvalue_floor);
  emscripten::constant("finney_max_terms", land::finney_max_terms);
  emscripten::constant("power_abs_tol", land::power_abs_tol);
  emscripten::constant("noncentral_tail_floor", land::noncentral_tail_floor);
  emscripten::constant("en689_coverage", land::en689_coverage);
  emscripten::constant("en689_confidence", land::en689_confidence);
  emscripten::constant("en689_statistical_n", land::en689_statistical_n);
  emscripten::constant("status_count", status_count);
  emscripten::function("status_name", &status_text_of<&land::status_text::name>);
  emscripten::function("status_cause", &status_text_of<&land::status_text::cause>);
  emscripten::function("en689_decision_name", &en689_decision_name);
  emscripten::function("en689_preliminary_fraction", &en689_preliminary_fraction);

  emscripten::function("censored_mle", &censored_mle);
  emscripten::function("censored_ros", &censored_ros);
  emscripten::function("censored_limits", &censored_limits);
  emscripten::function("censored_method_name",
                       +[](int code) { return name_at(code, land::censored_method_names); });
  emscripten::function("censored_method_description", +[](int code) {
    return name_at(code, land::censored_method_descriptions);
  });
  emscripten::function("limit_side_name",
                       +[](int code) { return name_at(code, land::limit_side_names); });
  emscripten::constant("default_censored_method",
                       std::string(land::censored_method_names[static_cast<int>(
                           land::default_censored_method)]));
  emscripten::constant("default_replicates", land::default_replicates);
  emscripten::constant("min_replicates", land::min_replicates);
  emscripten::constant("max_replicates", land::max_replicates);
  emscripten::constant("default_seed", static_cast<double>(land::censored_options{}.seed));
  emscripten::constant("min_detected", static_cast<double>(land::min_detected));
}
