// The error budget of a probability of the tilted t distribution, a lower or an upper tail
// at t, shared by the tests of the distribution function and of the p-values.
#ifndef VELBROOK_TEST_PROBABILITY_BUDGET_H
#define VELBROOK_TEST_PROBABILITY_BUDGET_H

#include <cmath>

#include <gtest/gtest.h>

// Relative accuracy of a probability: the quadrature's relative tolerance is 1e-13.
constexpr double prob_rel_tol = 2e-12;

// Near the ends of the angular range the angle itself carries the error: theta = atan(t/sqrt(nu))
// is held to about 2.2e-16 absolute, and a tail beyond theta, which behaves like
// delta^nu with delta = pi/2 - |theta|, then moves by about nu 2.2e-16/delta relative.
inline double probability_budget(double want, double nu, double t) {
  const double delta = 1.5707963267948966 - std::fabs(std::atan(t / std::sqrt(nu)));
  return (prob_rel_tol + nu * 2.2e-16 / delta) * want;
}

inline void expect_probability(double got, double want, const char* what, double nu, double b,
                               double t) {
  EXPECT_NEAR(got, want, probability_budget(want, nu, t))
      << what << " nu=" << nu << " b=" << b << " t=" << t;
}

#endif
