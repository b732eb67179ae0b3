"""The power of Land's one-sided test: with Z standard normal and independent of s, and
nu s^2/sigma^2 chi-squared on nu degrees of freedom, the test "less" rejects when
Z < c(s) = (sigma^2/2 - log(ratio) - d) sqrt(n)/sigma, d = -x* the distance from ybar to the
upper limit (H at level 1 - conf), and "greater" when Z > c(s) with the lower limit (H at
conf); the power is the expectation of Phi(c(s)) or Phi(-c(s)). The expectation is an
adaptive Gauss-Legendre integral over sqrt(s/sigma), each panel accepted when its two halves
agree with it, between chi-squared quantiles from mpmath's incomplete gamma function; each
node is one root x* from the solver of land_h. Its error budget, written with each row, adds
the halves' differences, the two tails left out and the roots' tolerance carried through
Phi. These rows are computed with 20 digits, which leaves that budget near 1e-17: each node
costs a root of Land's equation, a few tenths of a second beyond n = 3, so their grid is
small.
"""

import mpmath as mp
from mpmath import mpf

from .common import bracket_from_zero, illinois
from .land_h import land_root_nu2
from .tilted import Tilted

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


def row_power(side, n, sigma, ratio):
    mp.mp.dps = POWER_DIGITS
    results = [land_power(n, sigma, ratio, conf, side) for conf in POWER_CONF]
    return [r[0] for r in results] + [max(r[1] for r in results)]


def tasks():
    out = []
    for sigma in POWER_NU2_SIGMA:
        for ratio in POWER_NU2_RATIO:
            for side in ("less", "greater"):
                out.append(("power_" + side, 3.0, sigma, ratio))
    for n in POWER_N:
        for sigma in POWER_SIGMA:
            for side, ratio in POWER_SIDE_RATIO.items():
                out.append(("power_" + side, n, sigma, ratio))
    return out


ROWS = {"power_less": lambda n, sigma, ratio: row_power("less", n, sigma, ratio),
        "power_greater": lambda n, sigma, ratio: row_power("greater", n, sigma, ratio)}
