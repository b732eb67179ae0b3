"""Root finding and central differences shared by the families of references."""

import mpmath as mp
from mpmath import mpf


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


def refine(make_f, step, coarse_digits=20, bracket=None):
    """The root of an increasing function built by make_f() (which reads the working
    precision when it is called): bracketed (from 0 by bracket_from_zero, unless another
    bracket(f, step) with the same result is given) and solved at coarse_digits first, then
    at the working precision on a narrow bracket around the coarse root, widened until it
    holds the sign change."""
    with mp.workdps(coarse_digits):
        f = make_f()
        lo, hi, flo, fhi = (bracket or bracket_from_zero)(f, step)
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
