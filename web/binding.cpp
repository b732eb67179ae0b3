// The JavaScript face of land.h: every function of src/land_functions.def under its C++
// name and argument order, one value per call. Doubles stay doubles, a land::interval
// becomes {lower, upper}, a land::sample_size {n, power}, a land::checked {value, cause}
// and a land::checked_interval {lower, upper, lower_cause, upper_cause}, each cause the
// Number code of its land::status; the evaluation count is a Number (exact below 2^53).
// The table of statuses is read by code, status_name(code) and status_cause(code) (undefined
// for a code outside it, status_count codes in all), and the constants of land.h are
// constants of the module under their C++ names.
#include <cstdint>
#include <string>

#include <emscripten/bind.h>

#include "land.h"

namespace {

template <std::int64_t (*count)()>
double as_number() {
  return static_cast<double>(count());
}

// A status as the Number of its code.
template <class Result, land::status Result::*member>
int code_of(const Result& r) {
  return static_cast<int>(r.*member);
}
template <class Result, land::status Result::*member>
void set_code(Result& r, int code) {
  r.*member = static_cast<land::status>(code);
}

constexpr int status_count = sizeof land::status_table / sizeof land::status_table[0];

// One column of the table of statuses at a code, as a string (undefined outside the table).
template <const char* land::status_text::*column>
emscripten::val status_text_of(int code) {
  if (code < 0 || code >= status_count) return emscripten::val::undefined();
  return emscripten::val(std::string(land::status_table[code].*column));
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
      .field("cause", &code_of<land::checked, &land::checked::cause>,
             &set_code<land::checked, &land::checked::cause>);
  emscripten::value_object<land::checked_interval>("checked_interval")
      .field("lower", &land::checked_interval::lower)
      .field("upper", &land::checked_interval::upper)
      .field("lower_cause", &code_of<land::checked_interval, &land::checked_interval::lower_cause>,
             &set_code<land::checked_interval, &land::checked_interval::lower_cause>)
      .field("upper_cause", &code_of<land::checked_interval, &land::checked_interval::upper_cause>,
             &set_code<land::checked_interval, &land::checked_interval::upper_cause>);

#define VELBROOK_BIND_value(name) emscripten::function(#name, &land::name);
#define VELBROOK_BIND_pair(name) emscripten::function(#name, &land::name);
#define VELBROOK_BIND_sample_size(name) emscripten::function(#name, &land::name);
#define VELBROOK_BIND_checked(name) emscripten::function(#name, &land::name);
#define VELBROOK_BIND_checked_pair(name) emscripten::function(#name, &land::name);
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
  emscripten::constant("status_count", status_count);
  emscripten::function("status_name", &status_text_of<&land::status_text::name>);
  emscripten::function("status_cause", &status_text_of<&land::status_text::cause>);
}
