// The domain of the statistics layer (statistics.cpp and exposure_statistics.cpp): what the
// interfaces accept from a user, and the status of a value outside it.
#ifndef VELBROOK_STATISTICS_H
#define VELBROOK_STATISTICS_H

#include <cmath>
#include <limits>

#include "land.h"

namespace land {

// A sample summarised by its size and the mean and standard deviation of its logarithms.
// The core's own domain is narrower in places (an s whose square overflows has no root of
// Land's equation in reach), and there its NaN has a cause of its own.
inline bool valid_logs(double ybar, double s) {
  return std::isfinite(ybar) && s > 0 && s < INFINITY;
}
inline bool valid_size(double n) { return n >= 3 && n < INFINITY; }
inline bool valid_summary(double n, double ybar, double s) {
  return valid_size(n) && valid_logs(ybar, s);
}
inline bool valid_level(double p) { return p > 0 && p < 1; }
// A mean, an exposure limit, a result: on the scale of the data.
inline bool valid_positive(double x) { return x > 0 && x < INFINITY; }

constexpr checked invalid_value{std::numeric_limits<double>::quiet_NaN(),
                                status::outside_domain};
constexpr checked_interval invalid_interval{std::numeric_limits<double>::quiet_NaN(),
                                            std::numeric_limits<double>::quiet_NaN(),
                                            status::outside_domain, status::outside_domain};

}  // namespace land

#endif
