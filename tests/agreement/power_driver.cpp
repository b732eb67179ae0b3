// The native side of the test that R's power_land_test() and the library agree: reads one
// request per line from standard input and writes one answer per line, every double with
// 17 significant digits.
//
//   power,ALTERNATIVE,n,sigma,ratio,conf          ->  power
//   sample_size,ALTERNATIVE,sigma,ratio,conf,power  ->  n,power
//
// ALTERNATIVE is less or greater. A line it cannot read ends the run with status 1 and a
// message naming the line, so that a malformed table cannot pass as a row of NaN.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "land.h"

namespace {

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

// The answer to one request, or false when the line is not one.
bool answer(const std::vector<std::string>& f, std::string* out) {
  if (f.size() != 6 || (f[1] != "less" && f[1] != "greater")) return false;
  double a[4];
  for (int i = 0; i < 4; ++i) {
    if (!number(f[i + 2], &a[i])) return false;
  }
  const bool less = f[1] == "less";
  char buffer[64];
  if (f[0] == "power") {
    const double p = less ? land::lognormal_power_less(a[0], a[1], a[2], a[3])
                          : land::lognormal_power_greater(a[0], a[1], a[2], a[3]);
    std::snprintf(buffer, sizeof buffer, "%.17g", p);
  } else if (f[0] == "sample_size") {
    const land::sample_size s = less ? land::lognormal_sample_size_less(a[0], a[1], a[2], a[3])
                                     : land::lognormal_sample_size_greater(a[0], a[1], a[2], a[3]);
    std::snprintf(buffer, sizeof buffer, "%.17g,%.17g", s.n, s.power);
  } else {
    return false;
  }
  *out = buffer;
  return true;
}

}  // namespace

int main() {
  std::string line, out;
  for (int line_number = 1; std::getline(std::cin, line); ++line_number) {
    if (!answer(fields_of(line), &out)) {
      std::fprintf(stderr, "power_driver: line %d is not a request: %s\n", line_number, line.c_str());
      return 1;
    }
    std::printf("%s\n", out.c_str());
    std::fflush(stdout);
  }
  return 0;
}
