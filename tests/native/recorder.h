// A wrapper for a function of one double that records the points it is called with, so a
// test can check where and in what order a solver or a rule evaluates. The counted form
// also advances the library's evaluation counter, as the library's own integrands do.
#ifndef VELBROOK_TEST_RECORDER_H
#define VELBROOK_TEST_RECORDER_H

#include <vector>

#include "quadrature.h"

template <class F>
struct recorder {
  F f;
  bool counted;
  std::vector<double> points;
  double operator()(double x) {
    points.push_back(x);
    if (counted) ++land::eval_counter;
    return f(x);
  }
};

template <class F>
recorder<F> record(F f) {
  return recorder<F>{f, false, {}};
}

template <class F>
recorder<F> record_counted(F f) {
  return recorder<F>{f, true, {}};
}

#endif
