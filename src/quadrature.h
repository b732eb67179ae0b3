// Adaptive Gauss-Kronrod quadrature: the 15-point Kronrod extension of the 7-point
// Gauss-Legendre rule on one segment, and a globally adaptive driver that bisects the
// segment with the largest error estimate until the summed error is small relative to
// the summed integral (or, where the caller asks, below an absolute bound) or the segment
// cap is reached. Both are generic over the integrand, so each integrand kind gets its own
// copy and every evaluation is a direct call.
#ifndef VELBROOK_QUADRATURE_H
#define VELBROOK_QUADRATURE_H

#include <cmath>
#include <cstdint>
#include <vector>

namespace land {

// Process-wide count of integrand evaluations. A plain integer: the library is used from
// one thread at a time, and concurrent callers would only make the count unreliable.
extern std::int64_t eval_counter;

// The rule's result on one segment [lower, upper].
struct quad_segment {
  double lower;
  double upper;
  double integral;  // Kronrod estimate
  double error;     // |Kronrod - Gauss|, never negative
};

// Nodes and weights of QUADPACK's QK15 on [-1, 1]. The Kronrod abscissae are listed from
// the outermost inward, the centre apart; the Gauss abscissae are the odd-indexed ones.
constexpr double gk15_nodes[7] = {
    0.991455371120812639206854697526329, 0.949107912342758524526189684047851,
    0.864864423359769072789712788640926, 0.741531185599394439863864773280788,
    0.586087235467691130294144845693013, 0.405845151377397166906606412076961,
    0.207784955007898467600689403773245};
constexpr double gk15_kronrod_weights[7] = {
    0.022935322010529224963732008058970, 0.063092092629978553290700663189204,
    0.104790010322250183839876322541518, 0.140653259715525918745189590510238,
    0.169004726639267902826583426598550, 0.190350578064785409913256402421014,
    0.204432940075298892414161999234649};
constexpr double gk15_kronrod_centre = 0.209482141084727828012999174891714;
constexpr double gk15_gauss_weights[3] = {  // for nodes 1, 3 and 5
    0.129484966168869693270611432679082, 0.279705391489276667901467771423780,
    0.381830050505118944950369775488975};
constexpr double gk15_gauss_centre = 0.417959183673469387755102040816327;

// The rule on [a, b] (a < b expected, not checked): exactly 15 calls of f, the centre
// first, then each pair from the outermost inward, left point before right.
template <class F>
quad_segment gauss_kronrod_15(F&& f, double a, double b) {
  const double c = (a + b) * 0.5;
  const double h = (b - a) * 0.5;
  const double v = f(c);
  double kronrod = gk15_kronrod_centre * v;
  double gauss = gk15_gauss_centre * v;
  for (int i = 0; i < 7; ++i) {
    const double d = gk15_nodes[i] * h;
    const double left = f(c - d);
    const double right = f(c + d);
    const double sum = right + left;
    kronrod += gk15_kronrod_weights[i] * sum;
    if (i % 2 == 1) gauss += gk15_gauss_weights[(i - 1) / 2] * sum;
  }
  // The plain Kronrod-Gauss difference, not QUADPACK's rescaled estimate.
  return {a, b, h * kronrod, std::fabs((kronrod - gauss) * h)};
}

// Refinement stops once the summed error is within this fraction of the summed integral.
constexpr double quad_rel_tol = 1e-13;
// The worklist never holds more than this many segments (999 rule applications at most).
constexpr std::size_t quad_max_segments = 500;

// An adaptive integral and the sum of its segments' error estimates.
struct quad_estimate {
  double integral;
  double error;
};

// The adaptive integral of f over the segments between consecutive points of
// points[0] < points[1] < ... < points[count - 1] (count >= 2, increasing, not checked),
// refined until the summed error is within quad_rel_tol of the summed integral or, if
// abs_tol > 0, within abs_tol. Starting from segments that already follow the integrand's
// shape saves the evaluations of the coarse rules above them. The other stops (the cap, an
// unsplittable segment) are silent: the error returned is then the estimate of what was
// reached, for the caller to judge.
template <class F>
quad_estimate integrate_adaptive_to(F&& f, const double* points, std::size_t count,
                                    double abs_tol) {
  std::vector<quad_segment> segments;
  segments.reserve(quad_max_segments + count);
  for (std::size_t i = 0; i + 1 < count; ++i) {
    segments.push_back(gauss_kronrod_15(f, points[i], points[i + 1]));
  }
  for (;;) {
    // One scan gives both sums and the segment to split; among equal errors the earliest
    // wins, and a NaN error is never chosen.
    double total = 0, error = 0;
    std::size_t worst = 0;
    for (std::size_t i = 0; i < segments.size(); ++i) {
      total += segments[i].integral;
      error += segments[i].error;
      if (segments[i].error > segments[worst].error) worst = i;
    }
    if (error <= quad_rel_tol * std::fabs(total) || (abs_tol > 0 && error <= abs_tol)) {
      return {total, error};
    }

    const double u = segments[worst].lower, w = segments[worst].upper;
    const double m = (u + w) * 0.5;
    if (!(u < m && m < w)) break;  // no longer splittable in doubles
    const quad_segment left = gauss_kronrod_15(f, u, m);
    const quad_segment right = gauss_kronrod_15(f, m, w);
    segments[worst] = left;
    segments.push_back(right);
    if (segments.size() > quad_max_segments - 1) break;
  }
  double total = 0, error = 0;
  for (const quad_segment& s : segments) {
    total += s.integral;
    error += s.error;
  }
  return {total, error};
}

// The adaptive integral of f from a to b to the relative tolerance alone; 0, with no
// evaluation, unless a < b. Every stop is silent: the cap, an unsplittable segment, or the
// tolerance met.
template <class F>
double integrate_adaptive(F&& f, double a, double b) {
  if (!(a < b)) return 0;
  const double ends[2] = {a, b};
  return integrate_adaptive_to(f, ends, 2, 0).integral;
}

}  // namespace land

#endif
