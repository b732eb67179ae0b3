#!/usr/bin/python3
"""Land's H at the extremes of n, s and the level, from the definition alone, in mpmath.

Land's equation: with nu = n - 1, A = s^2 nu/n and r = sqrt(x^2 + A), the root x* solves
F(x/r) = p, F the distribution function of u = t/sqrt(t^2 + nu) under the tilted t with
tilt -r/2, whose density in u is (1 - u^2)^((nu - 2)/2) e^(c u) on (-1, 1),
c = -(nu + 1) r/2; and H = (-x* - s^2/2) sqrt(nu)/s. The script solves it in the unknown
y = -x* - s^2/2 itself (H = y sqrt(nu)/s), so that H keeps its digits however small y is
against s^2/2 (very many observations) or however small s is. The density is integrated
relative to its mode, on pieces a few of its widths apart, with a working precision that
grows with log10(n): its exponent has terms of the size of n that cancel to order 1.

Prints one line per (n, s, p): the arguments as repr() doubles and H to 25 digits (and at
levels above 0.999 dH/dp to 8). The
native tests keep the printed values as tables (tests/native/land_h_test.cpp,
accuracy_test.cpp). Needs Debian's python3 and python3-mpmath:
    /usr/bin/python3 tools/h_extremes_reference.py --jobs 4 huge-n
    /usr/bin/python3 tools/h_extremes_reference.py --jobs 4 tiny-s
    /usr/bin/python3 tools/h_extremes_reference.py --jobs 4 high-level
    /usr/bin/python3 tools/h_extremes_reference.py --jobs 4 point N S P [N S P ...]
and the p-value "less" at mu = 1 for very many observations (n, ybar, s and the p-value):
    /usr/bin/python3 tools/h_extremes_reference.py --jobs 4 pvalue-huge-n
"""

import argparse
import multiprocessing
import random
import sys

import mpmath as mp
from mpmath import mpf

OUT_DIGITS = 25


def working_digits(n):
    return 40 + 2 * max(0, int(mp.log10(mpf(n))))


class Tilted:
    """The density (1 - u^2)^k e^(c u) relative to its mode, k = (nu - 2)/2 >= 0; for k = 0
    (three observations) the distribution function in closed form."""

    def __init__(self, nu, c):
        self.k = (nu - 2) / 2
        self.c = c
        if self.k == 0:
            return
        mode = 2 * c / ((nu - 2) + mp.sqrt((nu - 2) ** 2 + 4 * c * c))
        one = (1 - mode) * (1 + mode)
        width = 1 / mp.sqrt((nu - 2) * (1 + mode * mode) / (one * one))
        self.mode = mode
        self.top = self.log_w(mode)
        points = {mode}
        for m in (1, 2, 4, 8, 16, 32, 64, 128, 256):
            points.add(mode - m * width)
            points.add(mode + m * width)
        self.points = [mpf(-1)] + sorted(u for u in points if -1 < u < 1) + [mpf(1)]
        self.total = self.mass(mpf(-1), mpf(1))

    def log_w(self, u):
        return self.k * mp.log((1 - u) * (1 + u)) + self.c * u

    def w(self, u):
        return mp.exp(self.log_w(u) - self.top)

    def mass(self, a, b):
        inner = [u for u in self.points if a < u < b]
        return mp.quad(self.w, [a] + inner + [b])

    def cdf(self, u):
        """Below the mode from -1, above it as 1 less the upper tail from 1."""
        if self.k == 0:
            return mp.expm1(self.c * (u + 1)) / mp.expm1(2 * self.c)
        if u <= self.mode:
            return self.mass(mpf(-1), u) / self.total
        return 1 - self.mass(u, mpf(1)) / self.total


def excess(n, s, p, y):
    """F(x/r) - p at x = -s^2/2 - y: positive when the root lies above x, falling in y."""
    nu = n - 1
    x = -s * s / 2 - y
    r = mp.sqrt(x * x + s * s * nu / n)
    return Tilted(nu, -(nu + 1) * r / 2).cdf(x / r) - p


def solve_y(n, s, p):
    """y = -x* - s^2/2 by the Illinois method from a bracket around the large-sample value
    y0 = z_(1-p) s sqrt((1 + s^2/2)/n) (times 1.5 and shifted by its own size until the
    excess changes sign)."""
    z = -mp.sqrt(2) * mp.erfinv(2 * p - 1)
    y0 = z * s * mp.sqrt((1 + s * s / 2) / n)
    scale = max(abs(y0), s / mp.sqrt(n))
    lo, hi = y0 - scale, y0 + scale
    flo, fhi = excess(n, s, p, lo), excess(n, s, p, hi)
    for _ in range(60):
        if flo > 0 > fhi:
            break
        if flo <= 0:
            lo -= scale
            flo = excess(n, s, p, lo)
        if fhi >= 0:
            hi += scale
            fhi = excess(n, s, p, hi)
        scale *= 2
    else:
        raise RuntimeError("no sign change")
    side = 0
    tol = mpf(10) ** -(mp.mp.dps - 8) * scale
    for _ in range(300):
        y = (lo * fhi - hi * flo) / (fhi - flo)
        fy = excess(n, s, p, y)
        if fy == 0 or hi - lo < tol:
            return y
        if fy > 0:
            lo, flo = y, fy
            if side == 1:
                fhi /= 2
            side = 1
        else:
            hi, fhi = y, fy
            if side == -1:
                flo /= 2
            side = -1
    raise RuntimeError("no convergence")


def h_value(args):
    """The line for (n, s, p): H, and for levels above 0.999 also dH/dp, by a central
    difference over 1e-4 of the upper tail (the tests' backward measure divides by it)."""
    n, s, p = args
    with mp.workdps(working_digits(n)):
        nm, sm, pm = mpf(n), mpf(s), mpf(p)
        scale = mp.sqrt(nm - 1) / sm
        h = solve_y(nm, sm, pm) * scale
        line = "%r %r %r %s" % (n, s, p, mp.nstr(h, OUT_DIGITS))
        if p > 0.999:
            d = (1 - pm) * mpf(10) ** -4
            slope = (solve_y(nm, sm, pm + d) - solve_y(nm, sm, pm - d)) * scale / (2 * d)
            line += " %s" % mp.nstr(slope, 8)
        return line


def pvalue_less(args):
    """The p-value "less" at mu = 1, F(u0) at the tilt -r0/2 (x0 = ybar), for the check that
    the p-values, which need no root, keep their accuracy where H does not."""
    n, ybar, s = args
    with mp.workdps(working_digits(n) + 10):
        nm, x0, sm = mpf(n), mpf(ybar), mpf(s)
        nu = nm - 1
        r0 = mp.sqrt(x0 * x0 + sm * sm * nu / nm)
        d = Tilted(nu, -(nu + 1) * r0 / 2)
        return "%r %r %r %s" % (n, ybar, s, mp.nstr(d.mass(mpf(-1), x0 / r0) / d.total, 20))


def grid(name):
    if name == "huge-n":
        return [(n, s, p) for n in (1e6, 1e9, 1e12, 1e13, 1e14, 1e15, 1e16, 1e18, 1e20)
                for s in (0.1, 0.5, 1.0, 3.0) for p in (0.05, 0.5, 0.95)]
    if name == "tiny-s":
        return [(n, s, p) for n in (3.0, 10.0, 1e4) for s in (1e-6, 1e-9, 1e-12, 1e-15, 1e-50,
                                                              1e-150)
                for p in (0.05, 0.5, 0.95)]
    if name == "high-level":
        # levels 1 - 1e-6 to 1 - 1e-7, n 3 to 1e6 and s 0.01 to 30, drawn log-uniformly,
        # and the point where the bounds of the grid n 11 to 501, s 0.1 to 3 were exceeded
        rng = random.Random(20240521)
        out = [(521.0, 5.328088976439111, 0.9999998975069596)]
        for _ in range(400):
            n = float(round(3 * (1e6 / 3) ** rng.random()))
            s = 0.01 * 3000 ** rng.random()
            p = 1 - 10 ** -(6 + rng.random())
            out.append((n, s, p))
        return out
    if name == "pvalue-huge-n":
        # ybar 2.5 and 6.4 standard errors below -s^2/2, and at it, for s = 1
        return [(n, -0.5 + z * (1.5 / n) ** 0.5, 1.0) for n in (1e15, 1e16, 1e18, 1e20)
                for z in (-2.5, 0.0, -6.4)]
    raise SystemExit("unknown grid " + name)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--jobs", type=int, default=1)
    parser.add_argument("what")
    parser.add_argument("values", nargs="*", type=float)
    a = parser.parse_args()
    if a.what == "point":
        v = a.values
        tasks = [tuple(v[i:i + 3]) for i in range(0, len(v), 3)]
    else:
        tasks = grid(a.what)
    work = pvalue_less if a.what.startswith("pvalue") else h_value
    with multiprocessing.Pool(a.jobs) as pool:
        for line in pool.imap(work, tasks):
            print(line, flush=True)


if __name__ == "__main__":
    sys.exit(main())
