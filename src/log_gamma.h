// log |Gamma(x)| for the library's own use. The C library's lgamma also stores the sign of
// Gamma(x) in the process-wide variable signgam, a write that races when the library is
// called from several threads; lgamma_r is the same computation with the sign handed back
// to the caller instead, and gives the same bits.
#ifndef VELBROOK_LOG_GAMMA_H
#define VELBROOK_LOG_GAMMA_H

#include <math.h>

#include <cmath>

namespace land {

inline double log_gamma(double x) {
#if defined(_WIN32)
  return std::lgamma(x);  // Windows' C runtimes declare no lgamma_r
#else
  int sign;
  return ::lgamma_r(x, &sign);
#endif
}

}  // namespace land

#endif
