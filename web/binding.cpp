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
#include <cstdint>
#include <string>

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
}
