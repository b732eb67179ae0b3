// The native side of the test that R's unbiased estimate and the library's agree: reads one
// request per line from standard input and writes one answer per line, the estimate with 17
// significant digits and the name of its status.
//
//   n,ybar,s   ->  estimate,status      (land::lognormal_estimate)
//
// A line it cannot read ends the run with status 1 and a message naming the line, so that a
// malformed table cannot pass as a row of NaN.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "land.h"

namespace {

// The three numbers of a line, or false unless it is exactly three numbers.
bool request(const std::string& line, double a[3]) {
  std::stringstream cells(line);
  std::string cell;
  int count = 0;
  while (std::getline(cells, cell, ',')) {
    char* end = nullptr;
    if (count == 3) return false;
    a[count] = std::strtod(cell.c_str(), &end);
    if (cell.empty() || *end != '\0') return false;
    ++count;
  }
  return count == 3;
}

}  // namespace

int main() {
  std::string line;
  for (int line_number = 1; std::getline(std::cin, line); ++line_number) {
    double a[3];
    if (!request(line, a)) {
      std::fprintf(stderr, "estimate_driver: line %d is not a request: %s\n", line_number,
                   line.c_str());
      return 1;
    }
    const land::checked e = land::lognormal_estimate(a[0], a[1], a[2]);
    std::printf("%.17g,%s\n", e.value, land::status_table[static_cast<int>(e.cause)].name);
    std::fflush(stdout);
  }
  return 0;
}
