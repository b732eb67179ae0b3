// The native side of the test that R's exposure statistics and the library agree: reads one
// request per line from standard input and writes one answer per line, every double with
// 17 significant digits.
//
//   NAME,a1,a2,...  ->  value          (a function of land.h that returns a double)
//   NAME,a1,a2,...  ->  lower,upper    (one that returns a land::interval)
//
// NAME is one of the noncentral t, tolerance, percentile and exceedance functions of land.h,
// with its arguments in the order land.h gives them. A line it cannot read ends the run with
// status 1 and a message naming the line, so that a malformed table cannot pass as a row of
// NaN.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "land.h"

namespace {

using three = double (*)(double, double, double);
using five = double (*)(double, double, double, double, double);
using pair = land::interval (*)(double, double, double, double, double);

struct three_entry {
  const char* name;
  three f;
};
struct five_entry {
  const char* name;
  five f;
};
struct pair_entry {
  const char* name;
  pair f;
};

const three_entry threes[] = {
    {"noncentral_t_cdf", land::noncentral_t_cdf},
    {"noncentral_t_ccdf", land::noncentral_t_ccdf},
    {"noncentral_t_quantile", land::noncentral_t_quantile},
    {"noncentral_t_delta", land::noncentral_t_delta},
    {"tolerance_factor", land::tolerance_factor},
};
const five_entry fives[] = {
    {"percentile_lcl", land::percentile_lcl},
    {"percentile_ucl", land::percentile_ucl},
    {"exceedance_lcl", land::exceedance_lcl},
    {"exceedance_ucl", land::exceedance_ucl},
};
const pair_entry pairs[] = {
    {"percentile_interval", land::percentile_interval},
    {"exceedance_interval", land::exceedance_interval},
};

std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream cells(line);
  std::string cell;
  while (std::getline(cells, cell, ',')) fields.push_back(cell);
  return fields;
}

// The double in text, or false unless all of it is one number.
bool number(const std::string& text, double* value) {
  char* end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  return !text.empty() && *end == '\0';
}

// The arguments after the name, or false unless there are `count` numbers.
bool arguments(const std::vector<std::string>& f, std::size_t count, double* a) {
  if (f.size() != count + 1) return false;
  for (std::size_t i = 0; i < count; ++i) {
    if (!number(f[i + 1], &a[i])) return false;
  }
  return true;
}

// The answer to one request, or false when the line is not one.
bool answer(const std::vector<std::string>& f, std::string* out) {
  if (f.empty()) return false;
  double a[5];
  char buffer[64];
  for (const three_entry& e : threes) {
    if (f[0] != e.name) continue;
    if (!arguments(f, 3, a)) return false;
    std::snprintf(buffer, sizeof buffer, "%.17g", e.f(a[0], a[1], a[2]));
    *out = buffer;
    return true;
  }
  for (const five_entry& e : fives) {
    if (f[0] != e.name) continue;
    if (!arguments(f, 5, a)) return false;
    std::snprintf(buffer, sizeof buffer, "%.17g", e.f(a[0], a[1], a[2], a[3], a[4]));
    *out = buffer;
    return true;
  }
  for (const pair_entry& e : pairs) {
    if (f[0] != e.name) continue;
    if (!arguments(f, 5, a)) return false;
    const land::interval r = e.f(a[0], a[1], a[2], a[3], a[4]);
    std::snprintf(buffer, sizeof buffer, "%.17g,%.17g", r.lower, r.upper);
    *out = buffer;
    return true;
  }
  return false;
}

}  // namespace

int main() {
  std::string line, out;
  for (int line_number = 1; std::getline(std::cin, line); ++line_number) {
    if (!answer(fields_of(line), &out)) {
      std::fprintf(stderr, "exposure_driver: line %d is not a request: %s\n", line_number,
                   line.c_str());
      return 1;
    }
    std::printf("%s\n", out.c_str());
    std::fflush(stdout);
  }
  return 0;
}
