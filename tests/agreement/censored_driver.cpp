// The native side of a test that R's censored fit, robust ROS and limits agree with the
// library's: reads one request per line from standard input and writes one answer per line,
// every double with 17 significant digits.
//
//   x1 x2 ... xn              the values; a non-detect is written <DL, as in <0.5
//   -> meanlog,sdlog,loglik,status;p1 p2 ... pn;c1 c2 ... cn
//
// where the first part is land::censored_mle and its status's name, p the plotting
// positions of land::censored_ros and c its completed sample, in the order of the values;
//
//   STAT PARAMETER METHOD SIDE CONF REPLICATES SEED | x1 x2 ... xn
//   -> estimate,lower,upper,lower_mc_error,upper_mc_error,lower_status,upper_status,
//      meanlog,sdlog,method,nondetects,warning
//
// the limits of land::censored_mean_limits (STAT mean, PARAMETER ignored),
// censored_percentile_limits (percentile, p) or censored_exceedance_limits (exceedance,
// the limit), METHOD exact, ros-land or mle-bootstrap, SIDE upper, lower or two-sided, with
// the censored fit and the names of the method and statuses.
// A line it cannot read ends the run with status 1 and a message naming the line, so that a
// malformed table cannot pass as a row of NaN.
#include <cstdint>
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

const char* const method_names[] = {"exact", "ros-land", "mle-bootstrap"};
const char* const side_names[] = {"upper", "lower", "two-sided"};

// The index of `word` in the names, or -1.
template <std::size_t N>
int index_of(const std::string& word, const char* const (&names)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    if (word == names[i]) return static_cast<int>(i);
  }
  return -1;
}

const char* status_name(land::status s) {
  return land::status_table[static_cast<int>(s)].name;
}

// A request for limits: the words before the bar, read into the options, the statistic and
// its parameter; false unless all are there and known.
bool limits_request(const std::string& head, std::string& stat, double& parameter,
                    land::censored_options& o) {
  std::istringstream words(head);
  std::string method, side;
  double replicates = 0, seed = 0;
  if (!(words >> stat >> parameter >> method >> side >> o.conf >> replicates >> seed)) {
    return false;
  }
  std::string rest;
  if (words >> rest) return false;
  const int m = index_of(method, method_names), d = index_of(side, side_names);
  if (m < 0 || d < 0) return false;
  o.method = static_cast<land::censored_method>(m);
  o.side = static_cast<land::limit_side>(d);
  o.replicates = static_cast<int>(replicates);
  o.seed = static_cast<std::uint64_t>(seed);
  return stat == "mean" || stat == "percentile" || stat == "exceedance";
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
    const std::size_t bar = line.find('|');
    std::string stat;
    double parameter = 0;
    land::censored_options o;
    std::vector<double> x;
    std::vector<bool> flags;
    const bool limits = bar != std::string::npos;
    if ((limits && !limits_request(line.substr(0, bar), stat, parameter, o)) ||
        !request(limits ? line.substr(bar + 1) : line, x, flags)) {
      std::fprintf(stderr, "censored_driver: line %d is not a request: %s\n", line_number,
                   line.c_str());
      return 1;
    }
    const std::unique_ptr<bool[]> censored(new bool[x.size()]);
    for (std::size_t i = 0; i < x.size(); ++i) censored[i] = flags[i];
    if (limits) {
      const land::censored_limits r =
          stat == "mean" ? land::censored_mean_limits(x.data(), censored.get(), x.size(), o)
          : stat == "percentile"
              ? land::censored_percentile_limits(x.data(), censored.get(), x.size(), parameter, o)
              : land::censored_exceedance_limits(x.data(), censored.get(), x.size(), parameter,
                                                 o);
      std::printf("%.17g,%.17g,%.17g,%.17g,%.17g,%s,%s,%.17g,%.17g,%s,%zu,%s\n", r.estimate,
                  r.lower, r.upper, r.lower_mc_error, r.upper_mc_error,
                  status_name(r.lower_cause), status_name(r.upper_cause), r.fit.meanlog,
                  r.fit.sdlog, method_names[static_cast<int>(r.method)], r.nondetects,
                  status_name(r.warning));
      std::fflush(stdout);
      continue;
    }
    const land::censored_fit f = land::censored_mle(x.data(), censored.get(), x.size());
    const land::ros_fit r = land::censored_ros(x.data(), censored.get(), x.size());
    std::printf("%.17g,%.17g,%.17g,%s;", f.meanlog, f.sdlog, f.loglik, status_name(f.cause));
    print_all(r.position);
    std::printf(";");
    print_all(r.completed);
    std::printf("\n");
    std::fflush(stdout);
  }
  return 0;
}
