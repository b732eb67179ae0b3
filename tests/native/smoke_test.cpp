/*
 * Prints a few library results for reading by eye; nothing is asserted, so a wrong value does not
 * fail the test.
 */
#include <cstdio>
#include <gtest/gtest.h>
#include "land.h"
TEST(Smoke, Values) {
  // Seventeen significant digits are enough to recover each double exactly from the printed text.
  std::printf("H_nu2 %.17g H3 %.17g\n", land::H_nu2_exact(1, 0.05), land::H(3, 1, 0.05));
  std::printf("H(15,.4272,.05) %.17g\n", land::H(15, 0.4272, 0.05));
  std::printf("t_land(5,0,.9) %.17g qt %.17g\n", land::t_land(5, 0, 0.9), land::students_t_quantile(5, 0.9));
  auto u = land::H_two_sided_umpu(15, 0.4272, 0.95);
  auto e = land::H_two_sided_equal_tailed(15, 0.4272, 0.95);
  std::printf("umpu %.17g %.17g eq %.17g %.17g\n", u.lower, u.upper, e.lower, e.upper);
}
