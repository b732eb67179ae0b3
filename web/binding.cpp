// The JavaScript face of land.h: every function of src/land_functions.def under its C++
// name and argument order, one value per call. Doubles stay doubles, a land::interval
// becomes {lower, upper}, a land::sample_size {n, power} and the evaluation count a Number
// (exact below 2^53).
#include <cstdint>

#include <emscripten/bind.h>

#include "land.h"

namespace {

template <std::int64_t (*count)()>
double as_number() {
  return static_cast<double>(count());
}

}  // namespace

EMSCRIPTEN_BINDINGS(velbrook) {
  emscripten::value_object<land::interval>("interval")
      .field("lower", &land::interval::lower)
      .field("upper", &land::interval::upper);
  emscripten::value_object<land::sample_size>("sample_size")
      .field("n", &land::sample_size::n)
      .field("power", &land::sample_size::power);

#define VELBROOK_BIND_value(name) emscripten::function(#name, &land::name);
#define VELBROOK_BIND_pair(name) emscripten::function(#name, &land::name);
#define VELBROOK_BIND_sample_size(name) emscripten::function(#name, &land::name);
#define VELBROOK_BIND_none(name) emscripten::function(#name, &land::name);
#define VELBROOK_BIND_count(name) emscripten::function(#name, &as_number<&land::name>);
#define LAND_FUNCTION(name, result, range, arity, args) VELBROOK_BIND_##result(name)
#include "land_functions.def"
#undef LAND_FUNCTION
}
