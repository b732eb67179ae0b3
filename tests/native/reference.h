// The high-precision reference table of the accuracy tests (tests/native/data/reference.csv,
// made by tools/make_reference.py from the definitions in 40-digit arithmetic). Each row is
// a kind, up to three double arguments and up to four values, read here in long double.
#ifndef VELBROOK_TEST_REFERENCE_H
#define VELBROOK_TEST_REFERENCE_H

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef VELBROOK_REFERENCE_TABLE
#error "VELBROOK_REFERENCE_TABLE must name the reference table"
#endif

struct reference_row {
  double a1, a2, a3;        // arguments, exactly the doubles the table was computed at
  long double v1, v2, v3, v4;  // values, NaN where a kind has fewer
};

// The rows of one kind, in the table's order. The table is read once.
inline const std::vector<reference_row>& reference_rows(const std::string& kind) {
  static const std::map<std::string, std::vector<reference_row>> table = [] {
    std::map<std::string, std::vector<reference_row>> t;
    std::ifstream in(VELBROOK_REFERENCE_TABLE);
    if (!in) throw std::runtime_error("cannot read " VELBROOK_REFERENCE_TABLE);
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      if (header) {  // the column names
        header = false;
        continue;
      }
      std::vector<std::string> fields;
      std::stringstream cells(line);
      std::string cell;
      while (std::getline(cells, cell, ',')) fields.push_back(cell);
      fields.resize(8);
      const auto number = [&fields](int i) {
        return fields[i].empty() ? NAN : std::strtod(fields[i].c_str(), nullptr);
      };
      const auto value = [&fields](int i) {
        return fields[i].empty() ? static_cast<long double>(NAN)
                                 : std::strtold(fields[i].c_str(), nullptr);
      };
      t[fields[0]].push_back(
          {number(1), number(2), number(3), value(4), value(5), value(6), value(7)});
    }
    return t;
  }();
  const auto found = table.find(kind);
  if (found == table.end()) throw std::runtime_error("no rows of kind " + kind);
  return found->second;
}

// The largest of a set of errors, with a description of where it occurred.
struct worst_error {
  double value = 0;
  std::string where;
  void add(long double error, const std::string& at) {
    if (std::isnan(value)) return;  // a NaN error stays the worst
    if (!(error <= value)) {
      value = static_cast<double>(error);
      where = at;
    }
  }
};

#endif
