#!/usr/bin/python3
"""Reference values for the native accuracy tests, from the definitions alone.

Everything here is computed in mpmath with 40 significant digits and written with 25, from
the mathematics of Land's method, not from the library's algorithm:

- Student's t: P(T <= t) = I_x(nu/2, 1/2)/2 for t <= 0, x = nu/(nu + t^2), by mpmath's
  regularised incomplete beta function; quantiles by inverting it in x.
- Land's tilted t distribution with nu degrees of freedom and tilt b: in u = t/sqrt(nu + t^2)
  its density is w(u) = (1 - u^2)^((nu - 2)/2) e^(c u) on (-1, 1), c = (nu + 1) b. Its
  distribution function is integrated by tanh-sinh quadrature on pieces split around the
  mode, and its quantiles solved by safeguarded Newton steps (the derivative is w itself).
- The unbiased two-sided region [u1, u2]: the two conditions
      int_{u1}^{u2} w = (1 - alpha) M,   int_{u1}^{u2} u w = (1 - alpha) S,
  M and S the same integrals over (-1, 1), solved by Newton's method in (u1, u2).
- Land's H: with nu = n - 1, A = s^2 nu/n, r = sqrt(x^2 + A), Land's equation
  x = r u_p(r), u_p the p-quantile in u for the tilt b = -r/2, holds exactly when
  F(x/r) = p for that tilt, so the root x* is found from one integral per trial x, and
  H = (-x* - s^2/2) sqrt(nu)/s.
- The UMPU pair: the same equation with u2 (for the lower member) or u1 (for the upper)
  of the unbiased region at level alpha = 1 - conf in place of u_p.
- n = 3 in closed form: with nu = 2 the density of u is e^(c u), so
  r u_p = -r - (2/3) log1p(p expm1(-3 r)) and Land's equation needs no quadrature.
- The tilted t distribution function at t: F(u), u = t/sqrt(nu + t^2), and its upper tail
  1 - F(u), each integrated from its own end of (-1, 1).
- The p-values of Land's test that the lognormal mean is mu: with x0 = ybar - log mu,
  r0 = sqrt(x0^2 + A) and u0 = x0/r0, the limit at level p passes through log mu exactly
  when F(u0) = p at the tilt -r0/2 (Land's equation at x0), so "less" is F(u0), "greater"
  1 - F(u0) and the two-sided p-value twice the smaller, at most 1. The UMPU p-value is the
  level alpha at which u0 is an end of the unbiased region: its other end is where the
  integrals of (u - m) w over the two tails outside [u1, u2] balance (m = S/M, the mean of
  u, so that the region's two conditions hold), found by safeguarded Newton steps, and
  alpha is the mass of the two tails; where the level is not extreme, the region solved
  afresh from its two conditions at that alpha must end at u0.
- The power of Land's one-sided test: with Z standard normal and independent of s, and
  nu s^2/sigma^2 chi-squared on nu degrees of freedom, the test "less" rejects when
  Z < c(s) = (sigma^2/2 - log(ratio) - d) sqrt(n)/sigma, d = -x* the distance from ybar to
  the upper limit (H at level 1 - conf), and "greater" when Z > c(s) with the lower limit
  (H at conf); the power is the expectation of Phi(c(s)) or Phi(-c(s)). The expectation is
  an adaptive Gauss-Legendre integral over sqrt(s/sigma), each panel accepted when its two
  halves agree with it, between chi-squared quantiles from mpmath's incomplete gamma
  function; each node is one root x* from this script's own solver (above). Its error
  budget, written with each row, adds the halves' differences, the two tails left out and
  the roots' tolerance carried through Phi. These rows are computed with 20 digits, which
  leaves that budget near 1e-17: each node costs a root of Land's equation, a few tenths
  of a second beyond n = 3, so their grid is small.

For each value the script also writes its conditioning, which the tests use to bound the
error where conditioning dominates: dt/dp (one over the density in t) for quantiles; for
the unbiased region the sum of dt/dp at both limits; for H, dx*/dp and 1/g'(x*), the
factors by which an error in the probability or in evaluating Land's equation g moves its
root x* (Land's equation is nearly flat far left of 0, at small p and large s). For the
distribution function and the p-values it writes the change that a relative change of the
arguments makes, |t dF/dt| + |b dF/db| and |x0 dP/dx0| + |s dP/ds|: an argument rounded by
one unit moves the value by that times 2^-53.

The arguments are doubles, and the values are those at exactly those doubles (mpmath takes
a Python float exactly); arguments are written with repr(), which reads back to the same
double. The table is written to the file given by --out; a cache of finished rows
(--cache) lets an interrupted run resume.

Needs Debian's python3 and python3-mpmath. Run from the package root (make reference does
this, with its cache in build/; about half an hour with 4 processes):
    /usr/bin/python3 tools/make_reference.py --jobs 4 --out tests/native/data/reference.csv
and to recompute every 25th row of the table at 60 digits as a check of its digits:
    /usr/bin/python3 tools/make_reference.py --jobs 4 --verify 25 --out tests/native/data/reference.csv
"""

import argparse
import json
import multiprocessing
import os
import sys

import mpmath as mp
from mpmath import mpf

WORK_DIGITS = 40
OUT_DIGITS = 25
VERIFY_DIGITS = 60

# ---------------------------------------------------------------------------------------
# Grids (doubles). Every row kind has its own.

T_NU = [0.5, 1.5, 2.0, 2.5, 3.0, 5.0, 7.3, 10.0, 30.0, 100.0, 1e4]
T_ABS = [0.05, 0.3, 1.0, 1.96, 3.5, 8.0, 40.0, 1000.0]
T_P = [1e-6, 0.001, 0.025, 0.1, 0.3, 0.45, 0.5, 0.55, 0.7, 0.9, 0.975, 0.999, 1 - 1e-6]

TILT_NU = [2.0, 2.5, 3.0, 5.0, 10.0, 20.0, 50.0, 100.0, 500.0]
TILT_B = [-20.0, -5.0, -1.0, -0.2, -0.01, 0.01, 0.2, 1.0, 5.0]
TILT_P = [1e-6, 0.001, 0.01, 0.05, 0.25, 0.5, 0.75, 0.95, 0.99, 0.999, 1 - 1e-6]

REGION_NU = [2.0, 2.5, 3.0, 5.0, 10.0, 20.0, 50.0, 100.0, 500.0]
REGION_B = [-10.0, -2.0, -0.5, -0.05, 0.05, 0.5, 2.0]
REGION_ALPHA = [0.001, 0.01, 0.05, 0.1, 0.5]

H_N = [3.0, 3.5, 4.0, 6.0, 11.0, 21.0, 51.0, 101.0, 501.0]
H_S = [0.05, 0.1, 0.25, 0.5, 1.0, 2.0, 3.0, 5.0]
H_P = [0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 0.75, 0.9, 0.95, 0.975, 0.99, 0.995]

# The spread of the logarithms far beyond the main grid, both ways, for a few n and p.
H_WIDE_N = [3.0, 11.0, 101.0]
H_WIDE_S = [1e-6, 1e-3, 50.0, 1e3, 1e6]
H_WIDE_P = [0.05, 0.5, 0.95]

UMPU_N = H_N
UMPU_S = [0.05, 0.25, 1.0, 2.0, 5.0]
UMPU_CONF = [0.5, 0.9, 0.95, 0.99]

NU2_S = [0.05, 0.1, 0.2, 0.5, 1.0, 2.0, 3.0, 5.0, 7.5, 10.0]
NU2_P = H_P

# The distribution function: both tails down to about 1e-30, no tilt among the tilts.
CDF_NU = [2.0, 2.5, 4.5, 14.0, 30.0, 99.0, 500.0]
CDF_B = [-20.0, -3.0, -0.9, -0.2, -0.01, 0.0, 0.01, 0.6, 3.0]
CDF_T = [-300.0, -40.0, -9.0, -3.5, -1.0, -0.2, 0.0, 0.5, 2.5, 8.0, 25.0, 1000.0]

# p-values at mu = 1 (log mu = 0 exactly, so x0 = ybar), for each (n, s) at the means ybar
# of the logarithms where the "less" p-value is about 1e-30, 1e-12, 1e-4, 0.05 and 0.5, and
# the "greater" one about 0.05, 1e-4, 1e-12 and 1e-30, rounded to four digits. With few
# observations "less" stays above the smaller of these levels for every |ybar| below 1e4;
# those points are left out.
PVALUE_YBAR = {
    (3.0, 0.1): [-50.0, -0.1995, -0.005006, 0.1456, 1.238, 6.805, 20.26],
    (3.0, 1.0): [-5000.0, -9.731, -0.5627, 0.5536, 2.434, 8.245, 21.76],
    (3.0, 3.0): [-87.71, -6.261, -0.5122, 2.484, 8.734, 22.39],
    (5.0, 0.1): [-7071.0, -0.9209, -0.1068, -0.005003, 0.08531, 0.4286, 3.117, 10.89],
    (5.0, 1.0): [-70.57, -2.953, -0.5296, 0.2809, 1.404, 4.723, 12.65],
    (5.0, 3.0): [-633.6, -25.46, -5.237, -1.202, 1.183, 5.168, 13.34],
    (15.0, 0.1): [-200.3, -0.8455, -0.1436, -0.05174, -0.005001, 0.03952, 0.1158, 0.444, 2.191],
    (15.0, 1.0): [-53.59, -3.716, -1.233, -0.5081, -0.04365, 0.4745, 1.538, 3.95],
    (15.0, 3.0): [-479.1, -30.9, -9.768, -4.685, -2.303, -0.5698, 1.46, 4.44],
    (51.0, 0.1): [-0.4443, -0.1442, -0.06301, -0.02881, -0.005, 0.01825, 0.04978, 0.117, 0.2997],
    (51.0, 1.0): [-19.43, -3.562, -1.419, -0.8262, -0.5022, -0.2417, 0.04473, 0.4891, 1.204],
    (51.0, 3.0): [-171.3, -29.12, -10.97, -6.599, -4.55, -3.156, -1.915, -0.5165, 0.9547],
    (501.0, 0.1): [-0.06149, -0.03785, -0.02192, -0.01241, -0.005, 0.002354, 0.01164, 0.02681,
                   0.04848],
    (501.0, 1.0): [-1.376, -0.9607, -0.722, -0.5936, -0.5002, -0.4129, -0.3097, -0.1564, 0.03504],
    (501.0, 3.0): [-10.55, -7.471, -5.859, -5.056, -4.505, -4.016, -3.473, -2.738, -1.942],
}

# The power of Land's one-sided test, at the levels POWER_CONF (the values of a row), for
# "less" and "greater". Each node of its integral is one root of Land's equation, in closed
# form for n = 3 and from the tilted t's integrals otherwise (a few tenths of a second
# each), so the grid of larger n is small. At n = 3, sigma = 0.5, ratio = 20 and 0.99 the
# lower limit lies below ybar over the bulk of s and the power is 1 - 1e-11.
POWER_CONF = [0.95, 0.99, 0.999]
POWER_NU2_SIGMA = [0.25, 0.5, 1.0, 2.5]
POWER_NU2_RATIO = [0.3, 0.8, 1.25, 3.0, 20.0]
POWER_N = [5.0, 12.0, 40.0]
POWER_SIGMA = [0.3, 1.2]
POWER_SIDE_RATIO = {"less": 0.6, "greater": 1.6}
# Each tail of the distribution of s left out holds this probability; the adaptive rule
# halves a panel until its halves agree to this (over the whole range) and uses
# POWER_ORDER points; the powers are computed with POWER_DIGITS significant digits.
POWER_TAIL = mpf(10) ** -20
POWER_QUAD_TOL = mpf(10) ** -15
POWER_ORDER = 12
POWER_DIGITS = 20
POWER_VERIFY_DIGITS = 30

# Deep tails and the ends of the range. Student's t at many degrees of freedom (rows of the
# kinds t_cdf and t_quantile).
T_HUGE_NU = [1e6, 1e9, 1e12, 1e15, 1e20]
T_HUGE_ABS = [0.05, 1.0, 3.0, 10.0, 37.0]
T_HUGE_P = [1e-10, 0.001, 0.3, 0.975]

# Quantiles at levels far beyond the main grid: lower tails down to 1e-300 and upper tails
# down to 2^-53, on both sides of the level 1 - 1e-7 beyond which none is resolved.
TAIL_NU = [2.0, 3.0, 5.0, 10.0, 50.0, 500.0]
TAIL_B = [-20.0, -1.0, 0.2, 5.0]
TAIL_LOW = [1e-8, 1e-10, 1e-12, 1e-14, 1e-16, 1e-20, 1e-30, 1e-50, 1e-100, 1e-150, 1e-200,
            1e-250, 1e-280, 1e-300]
TAIL_HIGH = [1 - x for x in (1e-7, 1e-8, 1e-10, 1e-12, 1e-14)] + [1 - 2.0 ** -53]

# H at such levels; below 1e-8 the roots of samples of three and six lie beyond the
# bracket walk's reach, and below 1e-20 those of eleven, so those lower tails are left out.
H_TAIL_N = [3.0, 6.0, 11.0, 51.0, 501.0]
H_TAIL_S = [0.1, 1.0, 3.0]
H_TAIL_HIGH = [1 - x for x in (1e-6, 1e-7, 1e-8, 1e-10, 1e-13)] + [1 - 2.0 ** -53]
H_TAIL_LOW = [1e-8, 1e-10, 1e-14, 1e-20, 1e-50, 1e-100, 1e-200, 1e-250, 1e-300]

# The unbiased region at small levels, and the UMPU pair at confidence levels within 1e-6
# and 1e-9 of 1, as the rows region, umpu_lower and umpu_upper.
REGION_TAIL_NU = [3.0, 10.0, 100.0]
REGION_TAIL_B = [-10.0, -0.5, 0.5]
REGION_TAIL_ALPHA = [1e-5, 1e-7, 1e-9, 1e-12]
UMPU_TAIL = [(3.0, 1.0), (11.0, 1.0), (11.0, 3.0), (101.0, 0.5)]
UMPU_TAIL_CONF = [1 - 1e-6, 1 - 1e-9]


def huge_nu_points():
    """(nu, b, t) where the tilted t has very many degrees of freedom: no tilt at t = -3, 0.5
    and 3, and a tilt of -0.3 at the mode plus -3, 0.5 and 3 times its spread in t."""
    out = []
    for nu in (1e6, 1e9, 1e12, 1e15):
        for t in (-3.0, 0.5, 3.0):
            out.append((nu, 0.0, t))
        k, q = nu - 1, (nu + 1) * -0.3
        s = 2 * q / (k + (k * k + 4 * q * q) ** 0.5)  # the mode's sine, q (1 - s^2) = k s
        c2 = 1 - s * s
        t_mode = nu ** 0.5 * s / c2 ** 0.5
        spread = nu ** 0.5 / c2 / (k / c2 + abs(q * s)) ** 0.5
        for z in (-3.0, 0.5, 3.0):
            out.append((nu, -0.3, t_mode + z * spread))
    return out


def large_tilt_points():
    """(nu, b, t) under tilts that press the distribution within 1e-6 to 1e-13 of the lower
    end, u = -1: points at 1 + u = c/|q| for c from 0.1 to 30, where its mass lies."""
    out = []
    for nu in (2.0, 3.0, 10.0):
        for b in (-1e6, -1e10, -1e13):
            q = abs((nu + 1) * b)
            for c in (0.1, 1.0, 5.0, 30.0):
                v = c / q
                out.append((nu, b, -(nu * (1 - v) * (1 - v) / (v * (2 - v))) ** 0.5))
    # the tilt that the 785 falls of the distribution function were found at
    for t in (-10000.0, -9500.0, -9000.0):
        out.append((3.0, -9999999999.999918, t))
    return out


def edge_points():
    """(nu, b, t) beyond the 1e-14 next to the ends of the angular range that the plain
    record leaves out, for few degrees of freedom."""
    return [(nu, b, t) for nu in (2.0, 3.0, 4.0) for b in (-5.0, -0.1, 0.3)
            for t in (-1e8, -1e14, -1e20, 1e20)]


# p-values (n, ybar, s) at mu = 1 under large tilts, near the ends of the range, and at very
# many observations, where "less" is about 1e-10, 0.05 and 0.5.
PVALUE_EDGE = [(3.0, -1e10, 1.0), (3.0, -1e14, 1.0), (4.0, -100.0, 1e-12), (10.0, -1e8, 2.0),
               (4.0, -1e6, 0.5)]
PVALUE_HUGE_N = [
    (1e6, -0.5078137503370026, 1.0), (1e6, -0.50201614371640835, 1.0),
    (1e6, -0.50000011111125686, 1.0), (1e9, -0.50024639627068335, 1.0),
    (1e9, -0.50006370652134202, 1.0), (1e9, -0.50000000011111112, 1.0),
    (1e12, -0.50000779104223825, 1.0), (1e12, -0.50000201452765802, 1.0),
    (1e12, -0.50000000000011124, 1.0), (1e15, -0.50000024637369633, 1.0),
    (1e15, -0.50000006370490846, 1.0), (1e15, -0.5, 1.0)]


# ---------------------------------------------------------------------------------------
# Root finding

def newton_bracketed(f, df, lo, hi, x0=None, rel=None, max_iter=200):
    """A root of the increasing function f on [lo, hi] (f(lo) < 0 < f(hi) assumed), by
    Newton steps that fall back to bisection whenever they leave the bracket."""
    rel = rel or mpf(10) ** (-(mp.mp.dps - 3))
    x = (lo + hi) / 2 if x0 is None else x0
    for _ in range(max_iter):
        fx = f(x)
        if fx == 0:
            return x
        if fx < 0:
            lo = x
        else:
            hi = x
        d = df(x)
        step_ok = d > 0
        if step_ok:
            nxt = x - fx / d
            step_ok = lo < nxt < hi
        if not step_ok:
            nxt = (lo + hi) / 2
        if abs(nxt - x) <= rel * max(1, abs(x)) or hi - lo <= rel * max(1, abs(x)):
            return nxt
        x = nxt
    raise RuntimeError("Newton iteration did not converge")


def illinois(f, a, b, fa=None, fb=None, rel=None, max_iter=400):
    """A root of f between a and b with f(a) f(b) < 0, by the Illinois variant of regula
    falsi (superlinear, always bracketing)."""
    rel = rel or mpf(10) ** (-(mp.mp.dps - 4))
    fa = f(a) if fa is None else fa
    fb = f(b) if fb is None else fb
    if fa == 0:
        return a
    if fb == 0:
        return b
    if fa * fb > 0:
        raise ValueError("no sign change")
    side = 0
    for _ in range(max_iter):
        c = (a * fb - b * fa) / (fb - fa)
        if not (min(a, b) < c < max(a, b)):
            c = (a + b) / 2
        fc = f(c)
        if fc == 0 or abs(b - a) <= rel * max(1, abs(c)):
            return c
        if fc * fb > 0:
            b, fb = c, fc
            if side == -1:
                fa /= 2
            side = -1
        else:
            a, fa = c, fc
            if side == 1:
                fb /= 2
            side = 1
    raise RuntimeError("Illinois iteration did not converge")


def refine(make_f, step, coarse_digits=20):
    """The root of an increasing function built by make_f() (which reads the working
    precision when it is called): bracketed from 0 and solved at coarse_digits first, then
    at the working precision on a narrow bracket around the coarse root, widened until it
    holds the sign change."""
    digits = mp.mp.dps
    with mp.workdps(coarse_digits):
        f = make_f()
        lo, hi, flo, fhi = bracket_from_zero(f, step)
        x0 = illinois(f, lo, hi, flo, fhi)
    f = make_f()
    x0 = mpf(x0)
    d = mpf(10) ** -(coarse_digits - 8) * max(1, abs(x0))
    for _ in range(40):
        lo, hi = x0 - d, x0 + d
        flo, fhi = f(lo), f(hi)
        if flo <= 0 <= fhi:
            return illinois(f, lo, hi, flo, fhi)
        d *= 16
    raise RuntimeError("refinement lost the sign change")


def bracket_from_zero(f, step):
    """The sign change of an increasing f: from 0, double the distance until f changes sign.
    Returns (lo, hi, f(lo), f(hi))."""
    f0 = f(mpf(0))
    if f0 == 0:
        return mpf(0), mpf(0), f0, f0
    d = mpf(step)
    prev, fprev = mpf(0), f0
    for _ in range(200):
        x = -d if f0 > 0 else d
        fx = f(x)
        if (fx < 0) != (f0 < 0) or fx == 0:
            return (x, prev, fx, fprev) if f0 > 0 else (prev, x, fprev, fx)
        prev, fprev = x, fx
        d *= 2
    raise RuntimeError("no sign change found")


# ---------------------------------------------------------------------------------------
# Student's t

def t_lower_tail(nu, t):
    """P(T <= -|t|)."""
    x = nu / (nu + t * t)
    return mp.betainc(nu / 2, mpf(1) / 2, 0, x, regularized=True) / 2


def t_density(nu, t):
    return mp.exp(mp.loggamma((nu + 1) / 2) - mp.loggamma(nu / 2) - mp.log(nu * mp.pi) / 2 -
                  (nu + 1) / 2 * mp.log1p(t * t / nu))


def t_quantile(nu, p):
    """The p-quantile for p <= 1/2 (non-positive), by solving I_x(nu/2, 1/2) = 2p in x and
    t = -sqrt(nu (1 - x)/x); x is searched on a logarithmic scale for the far tails."""
    if p == mpf(1) / 2:
        return mpf(0)
    a, half = nu / 2, mpf(1) / 2

    def f(y):  # y = log x, x in (0, 1); I_x is increasing in x
        return mp.betainc(a, half, 0, mp.exp(y), regularized=True) - 2 * p

    lo, hi = mpf(-1), mpf(0)
    while f(lo) > 0:
        lo *= 2
    y = illinois(f, lo, hi - mpf(10) ** -30)
    x = mp.exp(y)
    # one Newton polish in t, whose derivative is the density
    t = -mp.sqrt(nu * (1 - x) / x)
    return t - (t_lower_tail(nu, t) - p) / t_density(nu, t)


# ---------------------------------------------------------------------------------------
# Land's tilted t distribution in u = t / sqrt(nu + t^2)

class Tilted:
    """w(u) = (1 - u^2)^((nu - 2)/2) e^(c u), scaled by its value at a reference point, with
    the range (-1, 1) cut into pieces around the mode for the quadrature."""

    def __init__(self, nu, c):
        self.nu, self.c = mpf(nu), mpf(c)
        self.k = (self.nu - 2) / 2
        nu_, c_ = self.nu, self.c
        if self.k > 0:
            if c_ == 0:
                mode = mpf(0)
            else:
                mode = 2 * c_ / ((nu_ - 2) + mp.sqrt((nu_ - 2) ** 2 + 4 * c_ * c_))
            one_m = (1 - mode) * (1 + mode)
            curv = (nu_ - 2) * (1 + mode * mode) / (one_m * one_m)
            width = 1 / mp.sqrt(curv)
            self.ref = self.logw(mode)
            self.mode_u = mode
            pts = {mode}
            for m in (1, 3, 8, 20, 50, 150):
                pts.add(mode - m * width)
                pts.add(mode + m * width)
        else:  # nu = 2: e^(c u), largest at the edge on c's side
            edge = mpf(1) if c_ >= 0 else mpf(-1)
            self.ref = abs(c_)
            self.mode_u = edge
            pts = set()
            if c_ != 0:
                width = 1 / abs(c_)
                for m in (1, 3, 8, 20, 50, 150):
                    pts.add(edge - edge * m * width)
        self.pts = [mpf(-1)] + sorted(x for x in pts if -1 < x < 1) + [mpf(1)]
        self.pieces = [self.integral(self.pts[i], self.pts[i + 1])
                       for i in range(len(self.pts) - 1)]
        self.total = mp.fsum(self.pieces)
        self._sine_pieces = None

    def logw(self, u):
        v = self.c * u
        if self.k != 0:
            v += self.k * mp.log((1 - u) * (1 + u))
        return v

    def w(self, u):
        return mp.exp(self.logw(u) - self.ref)

    def integral(self, a, b, weight=False):
        if not a < b:
            return mpf(0)
        f = (lambda u: u * self.w(u)) if weight else self.w
        inner = [x for x in self.pts if a < x < b]
        return mp.quad(f, [a] + inner + [b])

    def _pieces(self, weight):
        if not weight:
            return self.pieces
        if self._sine_pieces is None:
            self._sine_pieces = [self.integral(self.pts[i], self.pts[i + 1], True)
                                 for i in range(len(self.pts) - 1)]
        return self._sine_pieces

    @property
    def sine(self):
        return mp.fsum(self._pieces(True))

    def lower(self, u, weight=False):
        """Mass (or sine-weighted mass) below u, unnormalised, summed from the left."""
        i = max(j for j in range(len(self.pts)) if self.pts[j] <= u)
        return mp.fsum(self._pieces(weight)[:i]) + self.integral(self.pts[i], u, weight)

    def upper(self, u, weight=False):
        """Mass (or sine-weighted mass) above u, unnormalised, summed from the right."""
        i = min(j for j in range(len(self.pts)) if self.pts[j] >= u)
        return mp.fsum(self._pieces(weight)[i:]) + self.integral(u, self.pts[i], weight)

    def slope(self, u):
        """d log w / du."""
        v = self.c
        if self.k != 0:
            v -= 2 * self.k * u / ((1 - u) * (1 + u))
        return v

    def tail_lower(self, u, weight=False):
        """As lower(), but as one integral from -1 to u on its own scale (see _tail)."""
        return self._tail(mpf(-1), u, u, weight)

    def tail_upper(self, u, weight=False):
        """As upper(), but as one integral from u to 1 on its own scale (see _tail)."""
        return self._tail(u, mpf(1), u, weight)

    def _tail(self, a, b, u, weight):
        """The integral of w (or u w) over [a, b], one end of which is u. mp.quad stops on an
        absolute error estimate, so the integrand is scaled by the largest w on [a, b] (at the
        mode clamped to [a, b], log w being concave) and the result scaled back: a far tail
        keeps its relative accuracy. Besides the split points inside [a, b], the range is
        split where log w has changed from its value at u by 1, 3, 8, ... 400 (by its slope
        there), since in a far tail the integrand grows steeply towards u."""
        if not a < b:
            return mpf(0)
        top = self.logw(min(max(self.mode_u, a), b))
        d = abs(self.slope(u))
        inner = {x for x in self.pts if a < x < b}
        if d > 0:
            for m in (1, 3, 8, 20, 50, 150, 400):
                inner |= {x for x in (u - m / d, u + m / d) if a < x < b}

        def f(v):
            e = mp.exp(self.logw(v) - top)
            return v * e if weight else e
        return mp.quad(f, [a] + sorted(inner) + [b]) * mp.exp(top - self.ref)

    def between(self, u1, u2, weight=False):
        """The integral over [u1, u2] as the whole less the two tails: two partial pieces."""
        whole = self.sine if weight else self.total
        return whole - self.lower(u1, weight) - self.upper(u2, weight)

    def cdf(self, u):
        return self.lower(u) / self.total

    def quantile(self, p):
        """u with F(u) = p; solved on the tail that p lies in, so that a probability near 1
        keeps its relative accuracy through 1 - p (exact for a double p)."""
        p = mpf(p)
        lower_side = p <= mpf(1) / 2
        target = (p if lower_side else 1 - p) * self.total
        cum = [mpf(0)]
        for piece in (self.pieces if lower_side else reversed(self.pieces)):
            cum.append(cum[-1] + piece)
        pts = self.pts if lower_side else list(reversed(self.pts))
        i = next(j for j in range(1, len(cum)) if cum[j] >= target) - 1
        a, b = pts[i], pts[i + 1]
        if lower_side:
            f = lambda u: cum[i] + self.integral(a, u) - target
            df = self.w
            lo, hi = a, b
        else:
            f = lambda u: target - (cum[i] + self.integral(u, a))
            df = self.w
            lo, hi = b, a
        return newton_bracketed(f, df, lo, hi)

    def region(self, alpha, start=None):
        """The unbiased region (u1, u2) at level alpha, by Newton's method from start (by
        default the equal-tailed quantiles)."""
        alpha = mpf(alpha)
        keep = 1 - alpha
        tm, ts = keep * self.total, keep * self.sine
        if start is None:
            start = (self.quantile(alpha / 2), self.quantile(1 - alpha / 2))
        u1, u2 = start
        eps = mpf(10) ** (-(mp.mp.dps - 4))
        for _ in range(100):
            r1 = self.between(u1, u2) - tm
            r2 = self.between(u1, u2, True) - ts
            w1, w2 = self.w(u1), self.w(u2)
            det = w1 * w2 * (u1 - u2)
            # J = [[-w1, w2], [-u1 w1, u2 w2]]; solve J d = -r
            d1 = (w2 * (r2 - u2 * r1)) / det
            d2 = (w1 * (r2 - u1 * r1)) / det
            lam = mpf(1)
            while not (-1 < u1 + lam * d1 < u2 + lam * d2 < 1):
                lam /= 2
                if lam < eps:
                    raise RuntimeError("region Newton left the range")
            u1, u2 = u1 + lam * d1, u2 + lam * d2
            if abs(lam * d1) + abs(lam * d2) <= eps and lam == 1:
                return u1, u2
        raise RuntimeError("region Newton did not converge")


def u_to_t(nu, u):
    return mp.sqrt(nu) * u / mp.sqrt((1 - u) * (1 + u))


def t_density_of(dist, u):
    """The normalised density in t at the point u: w(u)/M times du/dt = (1 - u^2)^(3/2)/sqrt(nu)."""
    return dist.w(u) / dist.total * ((1 - u) * (1 + u)) ** mpf(1.5) / mp.sqrt(dist.nu)


# ---------------------------------------------------------------------------------------
# Land's equation

def land_root(n, s, p):
    """x* of Land's equation at probability p: F_{b = -r/2}(x/r) = p."""
    n, s, p = mpf(n), mpf(s), mpf(p)
    nu = n - 1
    a = s * s * nu / n

    def make_phi():
        nu_, a_, p_ = +nu, +a, +p

        def phi(x):
            r = mp.sqrt(x * x + a_)
            dist = Tilted(nu_, -(nu_ + 1) * r / 2)
            if p_ <= mpf(1) / 2:
                return dist.lower(x / r) / dist.total - p_
            return (1 - p_) - dist.upper(x / r) / dist.total
        return phi

    x = refine(make_phi, max(s * s + 4 * s, mpf(1)))
    phi = make_phi()
    h = mpf(10) ** -18 * max(1, abs(x))
    dxdp = 2 * h / (phi(x + h) - phi(x - h))

    def g(x):  # Land's equation as written, x - r u_p(r)
        r = mp.sqrt(x * x + a)
        return x - r * Tilted(nu, -(nu + 1) * r / 2).quantile(p)
    return x, dxdp, slope_inverse(g, x)


def slope_inverse(g, x):
    """1/g'(x) by a central difference: the factor by which an error in evaluating g moves
    its root."""
    h = mpf(10) ** -15 * max(1, abs(x))
    for _ in range(5):
        d = g(x + h) - g(x - h)
        if d != 0:
            return 2 * h / d
        h *= 1000  # g so flat that the difference has not reached its last digits
    raise RuntimeError("Land's equation is flat to the working precision")


def land_root_nu2(s, p):
    """x* for n = 3 from the closed form: g(x) = (x + r) + (2/3) log1p(p expm1(-3 r)),
    r = sqrt(x^2 + 2 s^2/3), with x + r = A/(r - x) for x < 0."""
    s, p = mpf(s), mpf(p)
    a = 2 * s * s / 3

    def g(x):
        r = mp.sqrt(x * x + a)
        xr = a / (r - x) if x < 0 else x + r
        return xr + mpf(2) / 3 * mp.log1p(p * mp.expm1(-3 * r))

    lo, hi, glo, ghi = bracket_from_zero(g, max(s * s + 4 * s, mpf(1)))
    x = illinois(g, lo, hi, glo, ghi)
    return x, slope_inverse(g, x)


def umpu_root(n, s, conf, member):
    """x* of Land's equation with the unbiased region's u2 (member 'lower') or u1
    (member 'upper') at alpha = 1 - conf."""
    n, s, conf = mpf(n), mpf(s), mpf(conf)
    nu = n - 1
    a = s * s * nu / n
    alpha = 1 - conf

    def make_g():
        nu_, a_, alpha_ = +nu, +a, +alpha
        last = {}

        def g(x):
            r = mp.sqrt(x * x + a_)
            dist = Tilted(nu_, -(nu_ + 1) * r / 2)
            start = last.get("region")
            try:
                u1, u2 = dist.region(alpha_, start)
            except RuntimeError:  # a poor warm start: begin again from the equal-tailed pair
                u1, u2 = dist.region(alpha_)
            last["region"] = (u1, u2)
            return x / r - (u2 if member == "lower" else u1)
        return g

    x = refine(make_g, max(s * s + 4 * s, mpf(1)))
    g = make_g()
    # g is Land's equation divided by r, which is zero at the root
    return x, slope_inverse(g, x) / mp.sqrt(x * x + a)


def h_of_root(x, n, s):
    n, s = mpf(n), mpf(s)
    return (-x - s * s / 2) * mp.sqrt(n - 1) / s


# ---------------------------------------------------------------------------------------
# The distribution function and the p-values of Land's test

def t_to_u(nu, t):
    return t / mp.sqrt(nu + t * t)


def cdf_tails(dist, u):
    """F(u) and 1 - F(u), each from its own end, and dF/dc (c = (nu + 1) b) from the smaller
    tail: dF/dc = (int_{-1}^u v w - F S)/M, and minus the same over (u, 1) with 1 - F."""
    lower, upper = dist.tail_lower(u) / dist.total, dist.tail_upper(u) / dist.total
    if lower <= upper:
        dfdc = (dist.tail_lower(u, True) - lower * dist.sine) / dist.total
    else:
        dfdc = -(dist.tail_upper(u, True) - upper * dist.sine) / dist.total
    return lower, upper, dfdc


def pvalue_point(n, ybar, s):
    """nu, A, r0 and u0 for the hypothesis mu = 1, and the tilted t at the tilt -r0/2."""
    n, x0, s = mpf(n), mpf(ybar), mpf(s)
    nu = n - 1
    a = s * s * nu / n
    r0 = mp.sqrt(x0 * x0 + a)
    return nu, a, r0, x0 / r0, Tilted(nu, -(nu + 1) * r0 / 2)


def one_sided_pvalues(n, ybar, s):
    """F(u0), 1 - F(u0) and |x0 dP/dx0| + |s dP/ds| for either of them. With
    du0/dx0 = A/r0^3, dc/dx0 = -(nu + 1) x0/(2 r0), and s d/ds = 2 A d/dA with
    du0/dA = -x0/(2 r0^3), dc/dA = -(nu + 1)/(4 r0)."""
    nu, a, r0, u0, dist = pvalue_point(n, ybar, s)
    x0 = mpf(ybar)
    lower, upper, dfdc = cdf_tails(dist, u0)
    dfdu = dist.w(u0) / dist.total
    dc = -(nu + 1) / 2
    x0_term = x0 * (dfdu * a / r0 ** 3 + dfdc * dc * x0 / r0)
    s_term = 2 * a * (-dfdu * x0 / (2 * r0 ** 3) + dfdc * dc / (2 * r0))
    return lower, upper, abs(x0_term) + abs(s_term)


def umpu_pvalue(n, ybar, s, start=None):
    """The level at which u0 is an end of the unbiased region, and the region's other end.
    For u0 >= m the lower end u1 in (-1, m) solves
        int_{-1}^{u1} (u - m) w + int_{u0}^{1} (u - m) w = 0,
    the first integral falling from 0 with slope (u1 - m) w(u1) < 0; mirrored for u0 < m."""
    _, _, _, u0, dist = pvalue_point(n, ybar, s)
    m = dist.sine / dist.total

    def below(u):  # int_{-1}^{u} (v - m) w
        return dist.tail_lower(u, True) - m * dist.tail_lower(u)

    def above(u):  # int_{u}^{1} (v - m) w
        return dist.tail_upper(u, True) - m * dist.tail_upper(u)

    # Newton steps on the logarithm of the tail's integral: far out the integral grows
    # nearly exponentially, and a step in its logarithm lands close to the root.
    if u0 >= m:
        log_tail = mp.log(above(u0))
        other = newton_bracketed(lambda u: mp.log(-below(u)) - log_tail,
                                 lambda u: (m - u) * dist.w(u) / -below(u), mpf(-1), m, start)
        p = (dist.tail_lower(other) + dist.tail_upper(u0)) / dist.total
    else:
        log_tail = mp.log(-below(u0))
        other = newton_bracketed(lambda u: log_tail - mp.log(above(u)),
                                 lambda u: (u - m) * dist.w(u) / above(u), m, mpf(1), start)
        p = (dist.tail_lower(u0) + dist.tail_upper(other)) / dist.total
    return p, other, u0, dist


def relative_sensitivity(f, args, which, rel=mpf(10) ** -15):
    """sum over the arguments i in which of |a_i df/da_i|, by central differences with a
    relative step."""
    total = mpf(0)
    for i in which:
        if args[i] == 0:
            continue
        h = rel * abs(mpf(args[i]))
        up = list(map(mpf, args))
        down = list(map(mpf, args))
        up[i] += h
        down[i] -= h
        total += abs(mpf(args[i]) * (f(*up) - f(*down)) / (2 * h))
    return total


# ---------------------------------------------------------------------------------------
# The power of Land's one-sided test

def land_x(n, s, p, guess=None):
    """x* of Land's equation at level p alone: by the closed form for n = 3, otherwise from
    F(x/r) = p as in land_root, at the working precision, bracketed around guess (the root
    at a neighbouring s) when there is one and from 0 otherwise."""
    if n == 3:
        return land_root_nu2(s, p)[0]
    n, s, p = mpf(n), mpf(s), mpf(p)
    nu = n - 1
    a = s * s * nu / n

    def phi(x):
        r = mp.sqrt(x * x + a)
        dist = Tilted(nu, -(nu + 1) * r / 2)
        if p <= mpf(1) / 2:
            return dist.lower(x / r) / dist.total - p
        return (1 - p) - dist.upper(x / r) / dist.total

    if guess is None:
        lo, hi, flo, fhi = bracket_from_zero(phi, max(s * s + 4 * s, mpf(1)))
        return illinois(phi, lo, hi, flo, fhi)
    d = mpf(10) ** -3 * max(1, abs(guess))
    for _ in range(60):
        lo, hi = guess - d, guess + d
        flo, fhi = phi(lo), phi(hi)
        if flo <= 0 <= fhi:
            return illinois(phi, lo, hi, flo, fhi)
        d *= 4
    raise RuntimeError("no sign change around the guess")


def chi_ratio_range(nu, tail):
    """The points of x = sqrt(X/nu), X chi-squared on nu degrees of freedom, that leave
    probability tail below and above, from mpmath's regularised incomplete gamma function
    (solved in log x)."""
    a = nu / 2

    def below(t):
        return mp.log(mp.gammainc(a, 0, a * mp.exp(2 * t), regularized=True)) - mp.log(tail)

    def above(t):
        return mp.log(tail) - mp.log(mp.gammainc(a, a * mp.exp(2 * t), mp.inf, regularized=True))

    lo, hi = mpf(-1), mpf(0)
    while below(lo) > 0:
        lo *= 2
    t_lo = illinois(below, lo, hi)
    lo, hi = mpf(0), mpf(1)
    while above(hi) < 0:
        hi *= 2
    t_hi = illinois(above, lo, hi)
    return mp.exp(t_lo), mp.exp(t_hi)


def gauss_legendre(order):
    """The order-point Gauss-Legendre rule on [-1, 1] at the working precision, as (node,
    weight) pairs; order is 3 2^(k-1), mpmath's degree k."""
    degree = {3 * 2 ** (k - 1): k for k in range(1, 12)}[order]
    return sorted(mp.calculus.quadrature.GaussLegendre(mp.mp).calc_nodes(degree, mp.mp.prec))


def adaptive_gauss_legendre(f, a, b, tol, order):
    """The integral of f from a to b by an order-point Gauss-Legendre rule on panels,
    each panel accepted once its two halves agree with it to tol times its share of
    (a, b), and halved otherwise. Returns the integral (the halves' sum on each accepted
    panel) and the sum of those differences, which bounds the error of the coarser rule and
    so, generously, of the finer one."""
    rule = gauss_legendre(order)

    def panel(lo, hi):
        half, mid = (hi - lo) / 2, (hi + lo) / 2
        return half * mp.fsum(w * f(mid + half * t) for t, w in rule)

    total, error = [], []
    work = [(a, b, panel(a, b), 0)]
    while work:
        lo, hi, whole, depth = work.pop()
        mid = (lo + hi) / 2
        left, right = panel(lo, mid), panel(mid, hi)
        diff = abs(left + right - whole)
        if diff <= tol * (hi - lo) / (b - a) or depth == 30:
            total.append(left + right)
            error.append(diff)
        else:
            work.append((mid, hi, right, depth + 1))
            work.append((lo, mid, left, depth + 1))
    return mp.fsum(total), mp.fsum(error)


def land_power(n, sigma, ratio, conf, side):
    """The power E[Phi(+-c(s))] with c(s) = (sigma^2/2 - log(ratio) - d) sqrt(n)/sigma,
    d = -x* the distance from ybar to the limit, at H's level 1 - conf for "less" (the upper
    limit) and conf for "greater", integrated over y = sqrt(s/sigma) (in which the
    conditional power's fall near s = 0 is spread out) between the points that leave
    POWER_TAIL of the distribution of s in each tail. Returns the power and its error
    budget: the quadrature's differences plus the two tails (the integrand is at most 1)."""
    n, sigma, ratio, conf = mpf(n), mpf(sigma), mpf(ratio), mpf(conf)
    nu = n - 1
    a = nu / 2
    level = 1 - conf if side == "less" else conf
    log_norm = mp.log(2) + a * mp.log(a) - mp.loggamma(a)
    lo, hi = chi_ratio_range(nu, POWER_TAIL)
    last = {"root": None, "largest": mpf(0)}

    def integrand(y):
        x = y * y
        root = land_x(n, sigma * x, level, last["root"])
        last["root"] = root
        last["largest"] = max(last["largest"], abs(root))
        c = (sigma * sigma / 2 - mp.log(ratio) + root) * mp.sqrt(n) / sigma
        density = mp.exp(log_norm + (nu - 1) * mp.log(x) - a * x * x)
        return 2 * y * density * mp.ncdf(c if side == "less" else -c)

    value, error = adaptive_gauss_legendre(integrand, mp.sqrt(lo), mp.sqrt(hi), POWER_QUAD_TOL,
                                           POWER_ORDER)
    # The roots are solved to a relative 10^-(digits - 4) of max(1, |x*|) (illinois' default),
    # which moves c(s) by that times sqrt(n)/sigma and Phi by at most 0.4 times as much.
    root_tol = mpf(10) ** -(mp.mp.dps - 4) * max(1, last["largest"])
    return value, error + 2 * POWER_TAIL + 0.4 * root_tol * mp.sqrt(n) / sigma
# Deep tails and the ends of the range

class EdgeTilted:
    """The tilted distribution of Tilted with every point held by its distances from the two
    ends of (-1, 1), v = 1 + u and w = 1 - u (v + w = 2), each integral taken in the distance
    from the nearer end. A tail within 1e-300 of an end, or a distribution that a huge tilt
    squeezes against one, keeps its digits, where u itself would round to -1 or 1."""

    def __init__(self, nu, c):
        self.nu, self.c = mpf(nu), mpf(c)
        self.k = (self.nu - 2) / 2
        nu_, c_, k = self.nu, self.c, self.k
        pts = {(mpf(1), mpf(1))}  # u = 0, where the integrals change coordinate
        # nu = 2: the density e^(c u) is largest at the end on c's side
        self.mode = (mpf(1), mpf(1)) if c_ == 0 else self._point(mpf(0), c_ > 0)
        if k > 0:
            # The mode of (1 - u^2)^k e^(c u), 2c/((nu - 2) + sqrt(D)) with D = (nu - 2)^2 + 4c^2,
            # and its distance from the end on c's side from sqrt(D) - 2|c| = (nu - 2)^2/(sqrt(D) + 2|c|).
            root = mp.sqrt((nu_ - 2) ** 2 + 4 * c_ * c_)
            d = (nu_ - 2) + root
            near = ((nu_ - 2) + (nu_ - 2) ** 2 / (root + 2 * abs(c_))) / d
            mode = self._point(near, c_ >= 0)
            self.mode = mode
            curv = (nu_ - 2) * (1 + (mode[0] - 1) * (1 - mode[1])) / (mode[0] * mode[1]) ** 2
            width = 1 / mp.sqrt(curv)
            self.ref = self.logw(*mode)
            pts.add(mode)
            for m in (1, 3, 8, 20, 50, 150):
                for dist in (near - m * width, near + m * width):
                    if 0 < dist < 2:
                        pts.add(self._point(dist, c_ >= 0))
        else:  # nu = 2: e^(c u), largest at the end on c's side
            self.ref = abs(c_)
            if c_ != 0:
                for m in (1, 3, 8, 20, 50, 150):
                    if m / abs(c_) < 2:
                        pts.add(self._point(m / abs(c_), c_ >= 0))
        self.pts = [(mpf(0), mpf(2))] + sorted(pts) + [(mpf(2), mpf(0))]
        self.pieces = [self.integral(self.pts[i], self.pts[i + 1])
                       for i in range(len(self.pts) - 1)]
        self.total = mp.fsum(self.pieces)

    @staticmethod
    def _point(dist, upper):
        """The point at distance dist from the upper end (upper true) or the lower one, as (v, w)."""
        return (2 - dist, dist) if upper else (dist, 2 - dist)

    def logw(self, v, w):
        return self.k * mp.log(v * w) + self.c * ((v - 1) if v <= 1 else (1 - w))

    def integral(self, a, b):
        """The integral of the density between points a and b (as (v, w), a below b), taken in
        v on the lower half and in w on the upper half."""
        if not a[0] < b[0]:
            return mpf(0)
        if b[0] <= 1:
            return mp.quad(lambda v: mp.exp(self.logw(v, 2 - v) - self.ref), [a[0], b[0]])
        if a[0] >= 1:
            return mp.quad(lambda w: mp.exp(self.logw(2 - w, w) - self.ref), [b[1], a[1]])
        one = (mpf(1), mpf(1))
        return self.integral(a, one) + self.integral(one, b)

    def lower(self, x):
        """The mass from the lower end to the point x, summed from the lower end."""
        if x[0] < self.mode[0]:
            return self.tail(x[0], False)
        i = max(j for j in range(len(self.pts)) if self.pts[j][0] <= x[0])
        return mp.fsum(self.pieces[:i]) + self.integral(self.pts[i], x)

    def upper(self, x):
        """The mass from the point x to the upper end, summed from the upper end."""
        if x[1] < self.mode[1]:
            return self.tail(x[1], True)
        i = min(j for j in range(len(self.pts)) if self.pts[j][0] >= x[0])
        return mp.fsum(self.pieces[i:]) + self.integral(x, self.pts[i])

    def tail(self, d, upper):
        """The mass between an end and the point at distance d from it, on that end's side of
        the mode, where the density rises all the way to the point. With the distance
        d e^(-s) the integral is d times that of exp(F(d e^(-s)) - F(d) - s) over s > 0, F the
        log-density, which falls off at least exponentially from 1 at s = 0: one smooth
        integrand however many e-folds the density spans between the end and the point."""
        def logf(dist):
            return self.logw(2 - dist, dist) if upper else self.logw(dist, 2 - dist)
        k, c = self.k, (-self.c if upper else self.c)
        top = logf(d)
        rate = d * (k * (1 / d - 1 / (2 - d)) + c) + 1  # -d/ds of the exponent at s = 0
        g = lambda s: mp.exp(logf(d * mp.exp(-s)) - top - s)
        pts = [mpf(0)] + [m / rate for m in (1, 3, 10, 30, 100)] + [mp.inf]
        return d * mp.exp(top - self.ref) * mp.quad(g, pts)

    def tail_quantile(self, tail, upper):
        """The point beyond which (upper) or below which the mass is tail times the total, by
        solving log(mass) = log(tail M) in the logarithm of the distance from that end."""
        target = mp.log(tail * self.total)

        def f(y):
            dist = mp.exp(y)
            if upper:
                return target - mp.log(self.upper((2 - dist, dist)))
            return mp.log(self.lower((dist, 2 - dist))) - target

        # f increases with y for the lower tail and decreases for the upper one; bracket the
        # sign change between y = log 2 (the whole range) and a point far enough in.
        hi = mp.log(2)
        lo = mpf(-1)
        while (f(lo) > 0) != upper:
            lo *= 2
        y = illinois(f, lo, hi)
        dist = mp.exp(y)
        return self._point(dist, upper)

    def t_density(self, x):
        """The normalised density in t at the point x: w/M times (v w)^(3/2)/sqrt(nu)."""
        v, w = x
        return mp.exp(self.logw(v, w) - self.ref) / self.total * (v * w) ** mpf(1.5) / \
            mp.sqrt(self.nu)

    def t_of(self, x):
        v, w = x
        u = (v - 1) if v <= 1 else (1 - w)
        return mp.sqrt(self.nu) * u / mp.sqrt(v * w)


def edge_point(x, r, a):
    """The point u = x/r, r = sqrt(x^2 + a), as its distances (1 + u, 1 - u) from the ends:
    the one that cancels is a/(r (r + |x|))."""
    near = a / (r * (r + abs(x)))
    return (near, 2 - near) if x < 0 else (2 - near, near)


def land_root_tail(n, s, p):
    """x* of Land's equation at a level p in a deep tail, from the tail itself:
    log(mass below x/r) = log(p M) for p <= 1/2, log(mass above x/r) = log((1 - p) M) above,
    each tail taken from its own end. Returns x*, dx*/dp and 1/g'(x*)."""
    n, s, p = mpf(n), mpf(s), mpf(p)
    nu = n - 1
    a = s * s * nu / n
    upper = p > mpf(1) / 2
    tail = 1 - p if upper else p

    def make_phi():
        nu_, a_, log_tail = +nu, +a, mp.log(tail)

        def phi(x):
            r = mp.sqrt(x * x + a_)
            dist = EdgeTilted(nu_, -(nu_ + 1) * r / 2)
            point = edge_point(x, r, a_)
            if upper:
                return log_tail - mp.log(dist.upper(point) / dist.total)
            return mp.log(dist.lower(point) / dist.total) - log_tail
        return phi

    x = refine(make_phi, max(s * s + 4 * s, mpf(1)))
    phi = make_phi()
    h = mpf(10) ** -18 * max(1, abs(x))
    # phi is the logarithm of the tail, so dp/dx is the tail times its slope
    dxdp = 2 * h / ((phi(x + h) - phi(x - h)) * tail)

    def g(x):  # Land's equation as written, x - r u_p(r), the quantile from the same tail
        r = mp.sqrt(x * x + a)
        dist = EdgeTilted(nu, -(nu + 1) * r / 2)
        v, w = dist.tail_quantile(tail, upper)
        return x - r * ((v - 1) if v <= 1 else (1 - w))
    return x, dxdp, slope_inverse(g, x)


def row_tilted_tail(nu, b, p):
    dist = EdgeTilted(nu, (mpf(nu) + 1) * mpf(b))
    upper = p > 0.5
    x = dist.tail_quantile(1 - mpf(p) if upper else mpf(p), upper)
    return [dist.t_of(x), 1 / dist.t_density(x), None, None]


def row_h_tail(n, s, p):
    x, dxdp, dxdg = land_root_tail(n, s, p)
    return [h_of_root(x, n, s), x, dxdp, dxdg]


def region_from_tails(dist, alpha):
    """The unbiased region (u1, u2) at level alpha from its two tails, each integral on its
    own tail's scale: for an upper end u2 the lower end u1 balances the centred tails,
        int_{-1}^{u1} (u - m) w + int_{u2}^{1} (u - m) w = 0,
    found by Newton steps on the logarithm of the first (as in umpu_pvalue), and u2 solves
    log((mass below u1 + mass above u2)/M) = log alpha by the Illinois method. (Newton's
    method on the two conditions over the region itself, Tilted.region, divides residuals at
    the 1e-38 of the whole mass by densities that small levels make tiny, and stalls.)"""
    m = dist.sine / dist.total
    alpha = mpf(alpha)

    def below(u):
        return dist.tail_lower(u, True) - m * dist.tail_lower(u)

    def above(u):
        return dist.tail_upper(u, True) - m * dist.tail_upper(u)

    ends = {}

    def excess(u2):
        log_tail = mp.log(above(u2))
        u1 = newton_bracketed(lambda u: mp.log(-below(u)) - log_tail,
                              lambda u: (m - u) * dist.w(u) / -below(u), mpf(-1), m)
        ends[u2] = u1
        return mp.log((dist.tail_lower(u1) + dist.tail_upper(u2)) / dist.total) - mp.log(alpha)

    # The mass outside the region falls as u2 rises towards 1: bracket its level from the
    # equal-tailed upper end, where the mass above is alpha/2.
    a = dist.quantile(1 - alpha / 2)
    fa = excess(a)
    b = a
    for _ in range(200):
        b = 1 - (1 - b) / 4 if fa > 0 else m + (b - m) / 2
        fb = excess(b)
        if (fb > 0) != (fa > 0):
            break
    u2 = illinois(excess, a, b, fa, fb)
    excess(u2)
    return ends[u2], u2


def umpu_level(dist, u0):
    """The level at which u0 is an end of the unbiased region of dist: the mass of the two
    tails once the other end balances the centred tails (as in umpu_pvalue), each tail
    integrated on its own scale."""
    m = dist.sine / dist.total

    def below(u):
        return dist.tail_lower(u, True) - m * dist.tail_lower(u)

    def above(u):
        return dist.tail_upper(u, True) - m * dist.tail_upper(u)

    if u0 >= m:
        log_tail = mp.log(above(u0))
        other = newton_bracketed(lambda u: mp.log(-below(u)) - log_tail,
                                 lambda u: (m - u) * dist.w(u) / -below(u), mpf(-1), m)
        return (dist.tail_lower(other) + dist.tail_upper(u0)) / dist.total
    log_tail = mp.log(-below(u0))
    other = newton_bracketed(lambda u: log_tail - mp.log(above(u)),
                             lambda u: (u - m) * dist.w(u) / above(u), m, mpf(1))
    return (dist.tail_lower(u0) + dist.tail_upper(other)) / dist.total


def umpu_root_tail(n, s, conf, member):
    """x* of Land's equation with an end of the unbiased region at a level alpha = 1 - conf
    near 0: the x at which x/r, at the tilt -r/2, is the region's upper end (member 'lower')
    or lower end (member 'upper') at level alpha, that is where the level of that end,
    umpu_level, is alpha; solved on the logarithm of the level, which moves the same way as
    x. Returns x* and 1/g'(x*) for g(x) = x - r u_end(r), u_end from region_from_tails."""
    n, s, conf = mpf(n), mpf(s), mpf(conf)
    nu = n - 1
    a = s * s * nu / n
    alpha = 1 - conf

    def make_phi():
        nu_, a_, log_alpha = +nu, +a, mp.log(1 - mpf(conf))

        def phi(x):
            r = mp.sqrt(x * x + a_)
            level = mp.log(umpu_level(Tilted(nu_, -(nu_ + 1) * r / 2), x / r))
            # the upper end's level falls as x rises; the lower end's rises
            return log_alpha - level if member == "lower" else level - log_alpha
        return phi

    x = refine(make_phi, max(s * s + 4 * s, mpf(1)))

    def g(x):
        r = mp.sqrt(x * x + a)
        u1, u2 = region_from_tails(Tilted(nu, -(nu + 1) * r / 2), alpha)
        return x - r * (u2 if member == "lower" else u1)
    return x, slope_inverse(g, x)


def row_umpu_tail(n, s, conf, member):
    x, dxdg = umpu_root_tail(n, s, conf, member)
    return [h_of_root(x, n, s), x, dxdg, None]


def row_region_tail(nu, b, alpha):
    dist = Tilted(nu, (mpf(nu) + 1) * mpf(b))
    u1, u2 = region_from_tails(dist, alpha)
    return [u_to_t(dist.nu, u1), u_to_t(dist.nu, u2),
            1 / t_density_of(dist, u1) + 1 / t_density_of(dist, u2), None]


def edge_cdf_tails(nu, b, t):
    """F(t) and 1 - F(t), each from its own end, with the point held by its distances from
    the ends of the range: u = t/sqrt(nu + t^2) has 1 -+ u = nu/(sqrt(nu + t^2)(sqrt(nu + t^2)
    +- t)) without cancellation."""
    nu, t = mpf(nu), mpf(t)
    dist = EdgeTilted(nu, (nu + 1) * mpf(b))
    root = mp.sqrt(nu + t * t)
    near = nu / (root * (root + abs(t)))
    point = (near, 2 - near) if t < 0 else (2 - near, near)
    return dist.lower(point) / dist.total, dist.upper(point) / dist.total


def edge_pvalues(n, ybar, s):
    """The one-sided p-values at mu = 1 with the test point u0 = x0/r0 held by its distances
    from the ends, as in edge_cdf_tails."""
    n, x0, s = mpf(n), mpf(ybar), mpf(s)
    nu = n - 1
    a = s * s * nu / n
    r0 = mp.sqrt(x0 * x0 + a)
    dist = EdgeTilted(nu, -(nu + 1) * r0 / 2)
    point = edge_point(x0, r0, a)
    return dist.lower(point) / dist.total, dist.upper(point) / dist.total


def extra_digits(size):
    """The log-density's exponent is of the size of nu and of the tilt's term (nu + 1) b; the
    working precision grows with that size so that its differences keep 40 digits."""
    return int(mp.log10(max(abs(mpf(size)), mpf(1))))


def row_tilted_cdf_edge(nu, b, t):
    """The two tails and |t dF/dt| + |b dF/db|, as the tilted_cdf rows give it."""
    with mp.workdps(WORK_DIGITS + extra_digits(max(nu, abs((nu + 1) * b)))):
        lower, upper = edge_cdf_tails(nu, b, t)
        conditioning = relative_sensitivity(lambda nu_, b_, t_: edge_cdf_tails(nu_, b_, t_)[0],
                                            (nu, b, t), (1, 2))
    return [+lower, +upper, +conditioning, None]


def row_pvalue_edge(n, ybar, s):
    """less, greater and |x0 dP/dx0| + |s dP/ds| of either, as the pvalue rows give it."""
    with mp.workdps(WORK_DIGITS + extra_digits(max(n, n * abs(ybar)))):
        less, greater = edge_pvalues(n, ybar, s)
        conditioning = relative_sensitivity(lambda n_, y_, s_: edge_pvalues(n_, y_, s_)[0],
                                            (n, ybar, s), (1, 2))
    return [+less, +greater, +conditioning, None]


# ---------------------------------------------------------------------------------------
# Rows: kind, three arguments, three values (unused ones empty)

def fmt(v):
    return "" if v is None else mp.nstr(v, OUT_DIGITS, min_fixed=1, max_fixed=0)


def huge_nu_digits(nu):
    """Beyond 1e4 degrees of freedom x = nu/(nu + t^2) lies within t^2/nu of 1, and the
    digits that 1 - x keeps are those of the working precision beyond log10(nu)."""
    return int(mp.log10(nu)) if nu > 1e4 else 0


def row_t_cdf(nu, t):
    # P(T <= t) for t < 0 (the lower tail itself) and for t > 0 (one minus it)
    with mp.workdps(WORK_DIGITS + huge_nu_digits(nu)):
        lower = t_lower_tail(mpf(nu), mpf(t))
        v = lower if t < 0 else 1 - lower
    return [+v, None, None, None]


def t_quantile_huge_nu(nu, p):
    """The p-quantile (p <= 1/2) for very many degrees of freedom, where the incomplete beta
    function's series for x far from 1 no longer converges: Newton's method in t from the
    normal quantile, on the lower tail itself (x then lies within t^2/nu of 1)."""
    t = mp.sqrt(2) * mp.erfinv(2 * p - 1)
    for _ in range(100):
        step = (t_lower_tail(nu, t) - p) / t_density(nu, t)
        t -= step
        if abs(step) <= mpf(10) ** -(WORK_DIGITS - 5) * max(1, abs(t)):
            return t
    raise RuntimeError("Newton iteration did not converge")


def row_t_quantile(nu, p):
    with mp.workdps(WORK_DIGITS + huge_nu_digits(nu)):
        nu_ = mpf(nu)
        p_ = mpf(p)
        quantile = t_quantile_huge_nu if huge_nu_digits(nu) else t_quantile
        t = quantile(nu_, p_) if p <= 0.5 else -quantile(nu_, 1 - p_)
        d = 1 / t_density(nu_, t)
    return [+t, +d, None, None]


def row_tilted_quantile(nu, b, p):
    dist = Tilted(nu, (mpf(nu) + 1) * mpf(b))
    u = dist.quantile(p)
    return [u_to_t(dist.nu, u), 1 / t_density_of(dist, u), None, None]


def row_region(nu, b, alpha):
    dist = Tilted(nu, (mpf(nu) + 1) * mpf(b))
    u1, u2 = dist.region(alpha)
    return [u_to_t(dist.nu, u1), u_to_t(dist.nu, u2),
            1 / t_density_of(dist, u1) + 1 / t_density_of(dist, u2), None]


def row_h(n, s, p):
    if n == 3.0:
        x, _ = land_root_nu2(s, p)
        xq, dxdp, dxdg = land_root(n, s, p)
        # the quadrature path and the closed form must agree (where Land's equation is
        # very flat, s = 1e6, its root is only determined to about 1e-27 relative here)
        assert abs(xq - x) <= mpf(10) ** -25 * max(1, abs(x)), (n, s, p, x, xq)
    else:
        x, dxdp, dxdg = land_root(n, s, p)
    return [h_of_root(x, n, s), x, dxdp, dxdg]


def row_h_nu2(s, p):
    x, dxdg = land_root_nu2(s, p)
    return [h_of_root(x, 3, s), x, dxdg, None]


def row_umpu(n, s, conf, member):
    x, dxdg = umpu_root(n, s, conf, member)
    return [h_of_root(x, n, s), x, dxdg, None]


def row_tilted_cdf(nu, b, t):
    dist = Tilted(nu, (mpf(nu) + 1) * mpf(b))
    u = t_to_u(dist.nu, mpf(t))
    lower, upper, dfdc = cdf_tails(dist, u)
    if b == 0:  # Student's t, from the incomplete beta function
        student = t_lower_tail(dist.nu, mpf(t))
        assert abs(min(lower, upper) - student) <= mpf(10) ** -30 * student, (nu, t)
    conditioning = abs(mpf(t)) * t_density_of(dist, u) + abs(dist.c * dfdc)
    return [lower, upper, conditioning, None]


def row_pvalue(n, ybar, s):
    less, greater, conditioning = one_sided_pvalues(n, ybar, s)
    return [less, greater, min(mpf(1), 2 * min(less, greater)), conditioning]


def row_pvalue_umpu(n, ybar, s):
    p, other, u0, dist = umpu_pvalue(n, ybar, s)
    # The region solved from its own two conditions at that level must end at u0. Its solver
    # takes the region's integrals as the whole less the tails, resolved to about 1e-40 of
    # the whole mass, and its Newton steps are those residuals over the density at the ends:
    # it meets its step tolerance where the level is not far below 1e-8 and the density at
    # both ends is at least 1e-3 of the mass.
    floor = mpf(10) ** -3 * dist.total
    if p > mpf(10) ** -8 and dist.w(u0) > floor and dist.w(other) > floor:
        u1, u2 = dist.region(p, (other, u0) if other < u0 else (u0, other))
        assert abs((u2 if other < u0 else u1) - u0) <= mpf(10) ** -25, (n, ybar, s, u0, u1, u2)
    conditioning = relative_sensitivity(
        lambda n_, y_, s_: umpu_pvalue(n_, y_, s_, other)[0], (n, ybar, s), (1, 2))
    # the other end's angle from the end of the range, pi/2 - |asin(u)|
    return [p, conditioning, mp.acos(abs(other)), None]


def row_power(side, n, sigma, ratio):
    mp.mp.dps = POWER_DIGITS
    results = [land_power(n, sigma, ratio, conf, side) for conf in POWER_CONF]
    return [r[0] for r in results] + [max(r[1] for r in results)]


def tasks():
    out = []
    for nu in T_NU:
        for t in T_ABS:
            out.append(("t_cdf", nu, -t, None))
            out.append(("t_cdf", nu, t, None))
        for p in T_P:
            out.append(("t_quantile", nu, p, None))
    for s in NU2_S:
        for p in NU2_P:
            out.append(("H_nu2", s, p, None))
    for nu in TILT_NU:
        for b in TILT_B:
            for p in TILT_P:
                out.append(("tilted_quantile", nu, b, p))
    for nu in REGION_NU:
        for b in REGION_B:
            for alpha in REGION_ALPHA:
                out.append(("region", nu, b, alpha))
    for n in H_N:
        for s in H_S:
            for p in H_P:
                out.append(("H", n, s, p))
    for n in H_WIDE_N:
        for s in H_WIDE_S:
            for p in H_WIDE_P:
                out.append(("H", n, s, p))
    for n in UMPU_N:
        for s in UMPU_S:
            for conf in UMPU_CONF:
                out.append(("umpu_lower", n, s, conf))
                out.append(("umpu_upper", n, s, conf))
    for nu in CDF_NU:
        for b in CDF_B:
            for t in CDF_T:
                out.append(("tilted_cdf", nu, b, t))
    for (n, s), ybars in PVALUE_YBAR.items():
        for ybar in ybars:
            out.append(("pvalue", n, ybar, s))
    for (n, s), ybars in PVALUE_YBAR.items():
        for ybar in ybars:
            out.append(("pvalue_umpu", n, ybar, s))
    for sigma in POWER_NU2_SIGMA:
        for ratio in POWER_NU2_RATIO:
            for side in ("less", "greater"):
                out.append(("power_" + side, 3.0, sigma, ratio))
    for n in POWER_N:
        for sigma in POWER_SIGMA:
            for side, ratio in POWER_SIDE_RATIO.items():
                out.append(("power_" + side, n, sigma, ratio))
    out += tail_tasks()
    return out


def tail_tasks():
    """The rows of deep tails and of the ends of the range."""
    out = []
    for nu in T_HUGE_NU:
        for t in T_HUGE_ABS:
            out.append(("t_cdf", nu, -t, None))
            out.append(("t_cdf", nu, t, None))
        for p in T_HUGE_P:
            out.append(("t_quantile", nu, p, None))
    for nu in TAIL_NU:
        for b in TAIL_B:
            for p in TAIL_LOW + TAIL_HIGH:
                out.append(("tilted_tail", nu, b, p))
    for n in H_TAIL_N:
        for s in H_TAIL_S:
            for p in h_tail_levels(n):
                out.append(("H_tail", n, s, p))
    for nu in REGION_TAIL_NU:
        for b in REGION_TAIL_B:
            for alpha in REGION_TAIL_ALPHA:
                out.append(("region_tail", nu, b, alpha))
    for n, s in UMPU_TAIL:
        for conf in UMPU_TAIL_CONF:
            out.append(("umpu_tail_lower", n, s, conf))
            out.append(("umpu_tail_upper", n, s, conf))
    for point in huge_nu_points() + large_tilt_points() + edge_points():
        out.append(("tilted_cdf_edge",) + point)
    for point in PVALUE_EDGE + PVALUE_HUGE_N:
        out.append(("pvalue_edge",) + point)
    return out


def h_tail_levels(n):
    low = H_TAIL_LOW if n > 11 else [p for p in H_TAIL_LOW if p >= 1e-20] if n == 11 else []
    return low + H_TAIL_HIGH


def compute(task):
    kind, a, b, c = task
    mp.mp.dps = WORK_DIGITS
    if kind == "t_cdf":
        v = row_t_cdf(a, b)
    elif kind == "t_quantile":
        v = row_t_quantile(a, b)
    elif kind == "tilted_quantile":
        v = row_tilted_quantile(a, b, c)
    elif kind == "region":
        v = row_region(a, b, c)
    elif kind == "H":
        v = row_h(a, b, c)
    elif kind == "H_nu2":
        v = row_h_nu2(a, b)
    elif kind == "umpu_lower":
        v = row_umpu(a, b, c, "lower")
    elif kind == "umpu_upper":
        v = row_umpu(a, b, c, "upper")
    elif kind == "tilted_cdf":
        v = row_tilted_cdf(a, b, c)
    elif kind == "pvalue":
        v = row_pvalue(a, b, c)
    elif kind == "pvalue_umpu":
        v = row_pvalue_umpu(a, b, c)
    elif kind in ("power_less", "power_greater"):
        v = row_power(kind[len("power_"):], a, b, c)
    elif kind == "region_tail":
        v = row_region_tail(a, b, c)
    elif kind == "umpu_tail_lower":
        v = row_umpu_tail(a, b, c, "lower")
    elif kind == "umpu_tail_upper":
        v = row_umpu_tail(a, b, c, "upper")
    elif kind == "tilted_tail":
        v = row_tilted_tail(a, b, c)
    elif kind == "H_tail":
        v = row_h_tail(a, b, c)
    elif kind == "tilted_cdf_edge":
        v = row_tilted_cdf_edge(a, b, c)
    elif kind == "pvalue_edge":
        v = row_pvalue_edge(a, b, c)
    else:
        raise ValueError(kind)
    return task, [fmt(x) for x in v]


def compute_verify(task):
    global WORK_DIGITS, POWER_DIGITS
    WORK_DIGITS = VERIFY_DIGITS
    POWER_DIGITS = POWER_VERIFY_DIGITS
    return compute(task)


def verify(path, every, jobs):
    """Recomputes a sample of the table with more digits: the values must agree to far more
    digits than a double holds."""
    rows = []
    with open(path) as f:
        for line in f:
            if line.startswith("#") or line.startswith("kind,"):
                continue
            cells = line.rstrip("\n").split(",")
            rows.append(cells)
    sample = rows[::every]
    tasks_ = [(c[0],) + tuple(float(x) if x else None for x in c[1:4]) for c in sample]
    with multiprocessing.Pool(jobs) as pool:
        results = pool.map(compute_verify, tasks_)
    mp.mp.dps = VERIFY_DIGITS
    # The conditioning columns of the roots are central differences, good to a few digits
    # only; they are held to that.
    differenced = {"H": (2, 3), "H_nu2": (2,), "umpu_lower": (2,), "umpu_upper": (2,),
                   "pvalue_umpu": (1,), "H_tail": (2, 3), "umpu_tail_lower": (2,),
                   "umpu_tail_upper": (2,)}
    worst = {False: mpf(0), True: mpf(0)}
    # The powers are computed with fewer digits and carry their own error bound (value 4):
    # the two computations must agree within it.
    budgeted = 0
    for cells, (task, values) in zip(sample, results):
        if task[0] in ("power_less", "power_greater"):
            for i in (0, 1, 2):
                d = abs(mpf(cells[4 + i]) - mpf(values[i]))
                if d > mpf(cells[7]):
                    budgeted += 1
                    print(f"{task} value {i + 1}: difference {mp.nstr(d, 3)} beyond the bound "
                          f"{cells[7]}", file=sys.stderr)
            continue
        for i, (old, new) in enumerate(zip(cells[4:8], values)):
            if old and new:
                d = abs(mpf(old) - mpf(new)) / max(abs(mpf(new)), mpf(10) ** -300)
                rough = i in differenced.get(task[0], ())
                if d > worst[rough]:
                    worst[rough] = d
                    print(f"{task} value {i + 1}: relative difference {mp.nstr(d, 3)}",
                          file=sys.stderr)
    print(f"{len(sample)} rows recomputed at {VERIFY_DIGITS} digits; largest relative "
          f"difference {mp.nstr(worst[False], 3)} in the values, {mp.nstr(worst[True], 3)} in "
          f"the differenced conditioning columns; {budgeted} powers beyond their error bound")
    return 0 if (worst[False] < mpf(10) ** -20 and worst[True] < mpf(10) ** -8 and
                 budgeted == 0) else 1


def key(task):
    return json.dumps([task[0]] + [repr(x) for x in task[1:]])


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--out", required=True)
    ap.add_argument("--cache", default=None, help="finished rows, one JSON line each")
    ap.add_argument("--jobs", type=int, default=1)
    ap.add_argument("--only", default=None, help="compute only this row kind (for trials)")
    ap.add_argument("--verify", type=int, default=0, metavar="K",
                    help="recompute every K-th row of --out at %d digits and report the "
                         "largest relative difference, instead of computing" % VERIFY_DIGITS)
    args = ap.parse_args()
    if args.verify:
        return verify(args.out, args.verify, args.jobs)
    cache_path = args.cache or args.out + ".cache"

    done = {}
    if os.path.exists(cache_path):
        with open(cache_path) as f:
            for line in f:
                rec = json.loads(line)
                done[rec["key"]] = rec["values"]
    todo = [t for t in tasks() if key(t) not in done and (args.only is None or t[0] == args.only)]
    print(f"{len(done)} rows cached, {len(todo)} to compute", file=sys.stderr)

    with open(cache_path, "a") as cache:
        if args.jobs > 1:
            pool = multiprocessing.Pool(args.jobs)
            results = pool.imap_unordered(compute, todo)
        else:
            results = map(compute, todo)
        for i, (task, values) in enumerate(results, 1):
            done[key(task)] = values
            cache.write(json.dumps({"key": key(task), "values": values}) + "\n")
            cache.flush()
            if i % 50 == 0:
                print(f"{i}/{len(todo)}", file=sys.stderr)

    missing = [t for t in tasks() if key(t) not in done]
    if missing:
        print(f"{len(missing)} rows still missing; output not written", file=sys.stderr)
        return 1
    with open(args.out, "w") as out:
        out.write("# Reference values for the native accuracy tests, computed from the definitions\n")
        out.write(f"# in mpmath {mp.__version__} with {WORK_DIGITS} significant digits, written with {OUT_DIGITS}.\n")
        out.write("# Generated by: /usr/bin/python3 tools/make_reference.py --jobs 4 "
                  "--out tests/native/data/reference.csv\n")
        out.write("# Columns: kind,a1,a2,a3,v1,v2,v3,v4. Arguments are doubles; the values are:\n")
        out.write("#   t_cdf            nu, t            P(T <= t)\n")
        out.write("#   t_quantile       nu, p            t, dt/dp\n")
        out.write("#   tilted_quantile  nu, b, p         t, dt/dp\n")
        out.write("#   region           nu, b, alpha     t1, t2, dt1/dp + dt2/dp (one over the densities in t)\n")
        out.write("#   H                n, s, p          H, x* (the root of Land's equation g), dx*/dp, 1/g'(x*)\n")
        out.write("#   H_nu2            s, p             H(3, s, p) from the closed form, x*, 1/g'(x*)\n")
        out.write("#   umpu_lower       n, s, conf       lower member of the UMPU H pair, x*, 1/g'(x*)\n")
        out.write("#   umpu_upper       n, s, conf       upper member of the UMPU H pair, x*, 1/g'(x*)\n")
        out.write("#   tilted_cdf       nu, b, t         P(T <= t), P(T > t), |t dF/dt| + |b dF/db|\n")
        out.write("#   pvalue           n, ybar, s       p-values at mu = 1: less, greater, two-sided, "
                  "|x0 dP/dx0| + |s dP/ds| of the one-sided\n")
        out.write("#   pvalue_umpu      n, ybar, s       UMPU p-value at mu = 1, |x0 dP/dx0| + |s dP/ds|, "
                  "pi/2 - |angle| of the region's other end\n")
        out.write("#   power_less       n, sigma, ratio  power of the test with alternative mean < mu0 at conf 0.95, 0.99, 0.999, error bound of all three\n")
        out.write("#   power_greater    n, sigma, ratio  the same for the alternative mean > mu0 (computed with %d digits)\n" % POWER_DIGITS)
        out.write("#   region_tail      nu, b, alpha     as region, at small levels\n")
        out.write("#   umpu_tail_lower  n, s, conf       as umpu_lower, at levels near 1\n")
        out.write("#   umpu_tail_upper  n, s, conf       as umpu_upper, at levels near 1\n")
        out.write("#   tilted_tail      nu, b, p         t, dt/dp at levels in the deep tails\n")
        out.write("#   H_tail           n, s, p          as H, at levels in the deep tails\n")
        out.write("#   tilted_cdf_edge  nu, b, t         as tilted_cdf, at many degrees of freedom, large "
                  "tilts and the ends of the range\n")
        out.write("#   pvalue_edge      n, ybar, s       p-values at mu = 1 there: less, greater, "
                  "|x0 dP/dx0| + |s dP/ds|\n")
        out.write("kind,a1,a2,a3,v1,v2,v3,v4\n")
        for t in tasks():
            args_ = ["" if x is None else repr(x) for x in t[1:]]
            out.write(",".join([t[0]] + args_ + done[key(t)]) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
