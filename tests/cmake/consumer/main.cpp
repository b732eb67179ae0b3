/*
 * Prints land::H at one fixed point to ten decimals, exercising land.h.
 */
#include <cstdio>

#include "land.h"

int main() {
  std::printf("%.10f\n", land::H(15, 0.4272, 0.05));
  return 0;
}
