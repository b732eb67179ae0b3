// The native side of a test that R's censored fit and robust ROS agree with the library's:
// reads one sample per line from standard input and writes one answer per line, every
// double with 17 significant digits.
//
//   x1 x2 ... xn              the values; a non-detect is written <DL, as in <0.5
//   -> meanlog,sdlog,loglik,status;p1 p2 ... pn;c1 c2 ... cn
//
// where the first part is land::censored_mle and its status's name, p the plotting
// positions of land::censored_ros and c its completed sample, in the order of the values.
// A line it cannot read ends the run with status 1 and a message naming the line, so that a
// malformed table cannot pass as a row of NaN.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "land.h"

namespace {

// The values and flags of a line, or false unless every word is a number or <number.
bool request(const std::string& line, std::vector<double>& x, std::vector<bool>& censored) {
  std::istringstream words(line);
  for (std::string word; words >> word;) {
    const bool below = word[0] == '<';
    const char* start = word.c_str() + (below ? 1 : 0);
    char* end = nullptr;
    const double v = std::strtod(start, &end);
    if (*start == '\0' || *end != '\0') return false;
    x.push_back(v);
    censored.push_back(below);
  }
  return !x.empty();
}

void print_all(const std::vector<double>& values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    std::printf("%s%.17g", i ? " " : "", values[i]);
  }
}

}  // namespace

int main() {
  std::string line;
  for (int line_number = 1; std::getline(std::cin, line); ++line_number) {
    std::vector<double> x;
    std::vector<bool> flags;
    if (!request(line, x, flags)) {
      std::fprintf(stderr, "censored_driver: line %d is not a sample: %s\n", line_number,
                   line.c_str());
      return 1;
    }
    const std::unique_ptr<bool[]> censored(new bool[x.size()]);
    for (std::size_t i = 0; i < x.size(); ++i) censored[i] = flags[i];
    const land::censored_fit f = land::censored_mle(x.data(), censored.get(), x.size());
    const land::ros_fit r = land::censored_ros(x.data(), censored.get(), x.size());
    std::printf("%.17g,%.17g,%.17g,%s;", f.meanlog, f.sdlog, f.loglik,
                land::status_table[static_cast<int>(f.cause)].name);
    print_all(r.position);
    std::printf(";");
    print_all(r.completed);
    std::printf("\n");
    std::fflush(stdout);
  }
  return 0;
}
