// Double-double arithmetic: a number as the unevaluated sum hi + lo of two doubles, |lo| at
// most half an ulp of hi, carrying about 106 bits. Enough of it for Finney's series, whose
// millions of terms, each the last times a ratio, would otherwise gather a rounding per
// factor: the sum and the product of two doubles exactly, and the sum, product and quotient
// of pairs to about 2^-104 relative.
//
// The product's error comes from one fused multiply-add, exact by definition, so that no
// compiler contraction of a split product can change it.
#ifndef VELBROOK_DOUBLE_DOUBLE_H
#define VELBROOK_DOUBLE_DOUBLE_H

#include <cmath>

namespace land {

struct double_double {
  double hi;
  double lo;
};

// a + b exactly (Knuth's two-sum, for any order of magnitude).
inline double_double two_sum(double a, double b) {
  const double s = a + b;
  const double v = s - a;
  return {s, (a - (s - v)) + (b - v)};
}

// a + b exactly when |a| >= |b| (Dekker's fast two-sum): the normalisation of a pair.
inline double_double fast_two_sum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

// a * b exactly, unless it overflows or underflows.
inline double_double two_product(double a, double b) {
  const double p = a * b;
  return {p, std::fma(a, b, -p)};
}

// The sum of two pairs of one sign (there is no cancellation to guard against).
inline double_double add(double_double a, double_double b) {
  const double_double s = two_sum(a.hi, b.hi);
  return fast_two_sum(s.hi, s.lo + (a.lo + b.lo));
}

inline double_double multiply(double_double a, double_double b) {
  const double_double p = two_product(a.hi, b.hi);
  return fast_two_sum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

// a / b: the quotient of the leading parts, corrected by the remainder a - q b, whose
// leading difference a.hi - q b.hi is exact since q b.hi lies within an ulp or two of a.hi.
inline double_double divide(double_double a, double_double b) {
  const double q = a.hi / b.hi;
  const double_double p = two_product(q, b.hi);
  const double r = (((a.hi - p.hi) - p.lo) + a.lo) - q * b.lo;
  return fast_two_sum(q, r / b.hi);
}

// A double as a pair.
inline double_double exact(double a) { return {a, 0}; }

}  // namespace land

#endif
