// libFuzzer target for the exported functions of the land namespace (clang,
// -fsanitize=fuzzer; built and run by `make fuzz`, not by the default build). It checks the
// same rules as the adversarial driver: every answer NaN, finite or a documented infinity
// (and a checked one's status consistent with it), and the relations between calls
// (land_calls::properties).
//
// Input: one byte picks the function or relation (a relation's next byte, if odd, picks one
// of its probes instead of reading arguments); then, per argument, one tag byte. An even tag picks
// a value from the table of awkward values of that argument; an odd tag reads the next
// eight bytes, either as raw bits (tag & 2: NaN payloads, subnormals, infinities) or as a
// fraction placed in the argument's natural range. Missing bytes count as zero.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "land_calls.h"

namespace {

struct reader {
  const std::uint8_t* data;
  std::size_t size;
  std::uint8_t byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  std::uint64_t word() {
    std::uint64_t w = 0;
    for (int i = 0; i < 8; ++i) w = (w << 8) | byte();
    return w;
  }
};

double in_range(land_calls::role r, double u, double v) {
  using land_calls::role;
  switch (r) {
    case role::n: return 3 * std::pow(10.0, 4 * u);
    case role::nu: return 2 * std::pow(10.0, 4 * u);
    case role::s: return std::pow(10.0, -6 + 9 * u);
    case role::prob: return v < 0.5 ? u : std::pow(10.0, -16 * u);
    case role::tilt: return (v < 0.5 ? -1 : 1) * std::pow(10.0, -6 + 9 * u);
    case role::ybar: return -50 + 100 * u;
    case role::t: return (v < 0.5 ? -1 : 1) * std::pow(10.0, -10 + 30 * u);
    case role::sigma: return std::pow(10.0, -6 + 7 * u);
    case role::ratio: return std::pow(10.0, -3 + 6 * u);
    case role::delta: return (v < 0.5 ? -1 : 1) * std::pow(10.0, -6 + 11 * u);
  }
  return 0;
}

double argument(land_calls::role r, reader& in) {
  const std::uint8_t tag = in.byte();
  if ((tag & 1) == 0) {
    const auto table = land_calls::values(r);
    return table[(tag >> 1) % table.size()];
  }
  const std::uint64_t w = in.word();
  if (tag & 2) {
    double x;
    std::memcpy(&x, &w, sizeof x);
    return x;
  }
  // 53 bits for the fraction, one for the sign-like choice.
  return in_range(r, static_cast<double>(w >> 11) * 0x1p-53, (w & 1) ? 0.75 : 0.25);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  reader in{data, size};
  constexpr std::size_t count = sizeof land_calls::functions / sizeof land_calls::functions[0];
  constexpr std::size_t relations =
      sizeof land_calls::properties / sizeof land_calls::properties[0];
  const std::size_t pick = in.byte() % (count + relations);
  double a[land_calls::max_arity] = {};
  if (pick >= count) {  // a relation between calls
    const land_calls::property& prop = land_calls::properties[pick - count];
    // A probe, where the relation once failed, or arguments read as for a function.
    const std::uint8_t use_probe = in.byte();
    if (use_probe & 1) {
      const auto& probe = prop.probes[(use_probe >> 1) % prop.probes.size()];
      for (int i = 0; i < prop.arity; ++i) a[i] = probe[i];
    } else {
      for (int i = 0; i < prop.arity; ++i) a[i] = argument(prop.roles[i], in);
    }
    std::string seen;
    if (!prop.holds(a, &seen)) {
      std::fprintf(stderr, "%s(%.17g, %.17g, %.17g, %.17g, %.17g): %s\n", prop.name, a[0], a[1],
                   a[2], a[3], a[4], seen.c_str());
      std::abort();
    }
    return 0;
  }
  const land_calls::function& f = land_calls::functions[pick];
  for (int i = 0; i < f.arity; ++i) a[i] = argument(f.roles[i], in);
  const land_calls::results r = f.call(a);
  for (int m = 0; m < r.count; ++m) {
    if (!land_calls::acceptable(f, a, r.value[m]) ||
        (r.checked && !land_calls::consistent(f, r))) {
      std::fprintf(stderr, "%s(%.17g, %.17g, %.17g, %.17g, %.17g) member %d = %.17g (status %d)\n",
                   f.name, a[0], a[1], a[2], a[3], a[4], m, r.value[m],
                   static_cast<int>(r.cause[m]));
      std::abort();
    }
  }
  return 0;
}
