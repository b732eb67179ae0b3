// The tails of the noncentral t distribution, and the searches on them, by the tail a level
// lies in: the exposure statistics take their levels as tails (1 - conf, (1 - conf)/2),
// which a level near 1 would lose to rounding.
#ifndef VELBROOK_NONCENTRAL_T_H
#define VELBROOK_NONCENTRAL_T_H

namespace land {

// P(T > t) when upper, P(T <= t) otherwise, with nu > 0 degrees of freedom and
// noncentrality delta (both finite); NaN otherwise, and where the integral cannot be held to
// 1e-12 of the tail.
double noncentral_tail(double nu, double delta, double t, bool upper);

// The t at which that tail is `tail` (noncentral_tail_floor <= tail <= 1/2), and the delta at
// which the tail at t is `tail`; NaN outside the domain or where a tail on the way is NaN.
double noncentral_quantile_of_tail(double nu, double delta, double tail, bool upper);
double noncentral_delta_of_tail(double nu, double t, double tail, bool upper);

}  // namespace land

#endif
