"""Reference values for the R tests of the exposure statistics (tests/testthat/test-exposure.R,
test-noncentral-t.R), computed from the definitions in 30-digit arithmetic with mpmath and
printed as the tables those tests hold:

    /usr/bin/python3 tools/exposure_reference.py [--jobs 4]

The noncentral t on nu degrees of freedom with noncentrality delta is T = (Z + delta) / x,
x = sqrt(V / nu) with V chi-squared on nu, so P(T <= t) = E[Phi(t x - delta)] and
P(T > t) = E[Phi(delta - t x)]: each tail is integrated from its own end by mpmath's
tanh-sinh quadrature over (0, inf), split at the peak of the integrand and where its log has
fallen by 10, 20, 40 and 80. Every probability whose Poisson series (Guenther's mixture of
incomplete beta functions, for t >= 0, the other sign by the mirror
P(T <= t | delta) = P(T >= -t | -delta)) has at most 1,500 terms (|delta| up to about 25)
is checked against that series to 25 digits, a second computation that shares nothing with
the first but the definition. Quantiles in t and in delta are solved from these by bisection
and the secant method: the tolerance factor K = t'_conf(n - 1, z_coverage sqrt(n)) / sqrt(n),
and the exceedance limits Phi(delta / sqrt(n)) at the delta where P(T <= t) = 1 - conf
(upper) or conf (lower).
"""

import argparse
import multiprocessing

import mpmath as mp

DPS = 30
CHECK_DIGITS = 25
# The series is summed where it needs at most this many terms (delta up to about 25).
MAX_SERIES_TERMS = 1500


def log_chi_density(nu, x):
    """log of the density of x = sqrt(V / nu), V chi-squared on nu."""
    return ((nu / 2) * mp.log(nu) - (nu / 2 - 1) * mp.log(2) - mp.loggamma(nu / 2)
            + (nu - 1) * mp.log(x) - nu * x * x / 2)


def bisect(f, a, b, steps):
    """Narrows [a, b], across which f changes sign, by `steps` halvings; the bracket left."""
    fa = f(a)
    for _ in range(steps):
        m = (a + b) / 2
        fm = f(m)
        if (fm > 0) == (fa > 0):
            a, fa = m, fm
        else:
            b = m
    return a, b


def middle(bracket):
    return (bracket[0] + bracket[1]) / 2


def mixture(nu, a, b):
    """E[Phi(a x + b)] over the chi law on nu degrees of freedom."""
    log_integrand = lambda x: log_chi_density(nu, x) + mp.log(mp.ncdf(a * x + b))
    slope = lambda x: (nu - 1) / x - nu * x + a * mp.npdf(a * x + b) / mp.ncdf(a * x + b)
    # The log integrand is concave: its peak is the root of its slope, bracketed by doubling.
    # The peak and the points where the log has fallen only place the pieces of the
    # quadrature, so 60 halvings place them closely enough.
    lo, hi = mp.mpf(1), mp.mpf(1)
    while slope(lo) <= 0:
        lo /= 2
    while slope(hi) >= 0:
        hi *= 2
    peak = middle(bisect(slope, lo, hi, 60))
    top = log_integrand(peak)
    points = [mp.mpf(0), peak, mp.inf]
    for depth in (10, 20, 40, 80):
        fall = lambda x: log_integrand(x) - (top - depth)
        left = peak / 2
        while left > mp.mpf(10) ** -300 and fall(left) > 0:
            left /= 2
        if fall(left) < 0:
            points.append(middle(bisect(fall, left, peak, 60)))
        right = 2 * peak
        while fall(right) > 0:
            right *= 2
        points.append(middle(bisect(fall, peak, right, 60)))
    points = sorted(set(points))
    return mp.quad(lambda x: mp.exp(log_integrand(x)), points)


def cdf(nu, delta, t):
    return mixture(nu, t, -delta)


def ccdf(nu, delta, t):
    return mixture(nu, -t, delta)


def series_terms(delta):
    lam = delta * delta / 2
    return int(lam + 40 * mp.sqrt(lam) + 60)


def cdf_series(nu, delta, t):
    """Guenther's series for P(T <= t), t >= 0; the mirror for t < 0."""
    if t < 0:
        return 1 - cdf_series(nu, -delta, -t)
    y = t * t / (t * t + nu)
    lam = delta * delta / 2
    if lam == 0:
        return mp.ncdf(-delta) + mp.betainc(mp.mpf(1) / 2, nu / 2, 0, y, regularized=True) / 2
    total = mp.mpf(0)
    for j in range(series_terms(delta)):
        p = mp.exp(-lam + j * mp.log(lam) - mp.loggamma(j + 1))
        q = mp.exp(-lam + j * mp.log(lam) - mp.loggamma(j + mp.mpf(3) / 2)) * delta / mp.sqrt(2)
        total += (p * mp.betainc(j + mp.mpf(1) / 2, nu / 2, 0, y, regularized=True)
                  + q * mp.betainc(j + 1, nu / 2, 0, y, regularized=True))
    return mp.ncdf(-delta) + total / 2


def checked(nu, delta, t, upper):
    """The tail, checked against the series where the series is short enough."""
    value = ccdf(nu, delta, t) if upper else cdf(nu, delta, t)
    if series_terms(delta) <= MAX_SERIES_TERMS:
        with mp.workdps(DPS + 30):
            lower = cdf_series(mp.mpf(nu), mp.mpf(delta), mp.mpf(t))
            series = 1 - lower if upper else lower
        if abs(series / value - 1) > mp.mpf(10) ** -CHECK_DIGITS:
            raise AssertionError(f"nu={nu} delta={delta} t={t}: {value} against {series}")
    return value


def solve(f, guess, step):
    """The root of f near guess: a bracket widened until f changes sign across it, narrowed
    by bisection to a width of 1e-8 of the root, then refined by the secant method."""
    a, b = guess - step, guess + step
    fa, fb = f(a), f(b)
    while fa * fb > 0:
        step *= 2
        if abs(fa) < abs(fb):
            a -= step
            fa = f(a)
        else:
            b += step
            fb = f(b)
    steps = int(mp.ceil(mp.log(abs(b - a) / (mp.mpf(10) ** -8 * max(1, abs(a))), 2)))
    return mp.findroot(f, bisect(f, a, b, max(steps, 0)), solver='secant')


def spread(nu, t):
    return mp.sqrt(1 + t * t / (2 * nu))


def tail_gap(nu, delta, t, p):
    """log of the tail that holds level p, less the log of its target."""
    if p <= mp.mpf(1) / 2:
        return mp.log(cdf(nu, delta, t)) - mp.log(p)
    return mp.log(1 - p) - mp.log(ccdf(nu, delta, t))


def quantile(nu, delta, p):
    guess = delta + mp.sqrt(2) * mp.erfinv(2 * p - 1) * spread(nu, delta)
    return solve(lambda t: tail_gap(nu, delta, t, p), guess, spread(nu, guess) / 4)


def noncentrality(nu, t, p):
    guess = t - mp.sqrt(2) * mp.erfinv(2 * p - 1) * spread(nu, t)
    return solve(lambda d: tail_gap(nu, d, t, p), guess, spread(nu, t) / 4)


def z(p):
    return mp.sqrt(2) * mp.erfinv(2 * p - 1)


def tolerance_factor(n, coverage, conf):
    return quantile(n - 1, z(coverage) * mp.sqrt(n), conf) / mp.sqrt(n)


def exceedance_limit(n, ybar, s, limit, level):
    """Phi(delta / sqrt(n)) at the delta where P(T <= t) = level."""
    t = mp.sqrt(n) * (ybar - mp.log(limit)) / s
    return mp.ncdf(noncentrality(n - 1, t, level) / mp.sqrt(n))


# (nu, delta, t, tail): small and large tails, both signs of t and delta, nu from 2 to 1e6.
TAILS = [
    (2, 1, -1, 'lower'), (9, 2, 3, 'lower'), (19, 7.36, 10, 'upper'), (49, 3, 1, 'lower'),
    (10, 0, 8, 'upper'), (10, 5, -2, 'lower'), (29, 10, 3, 'lower'), (4, -3, 10, 'upper'),
    (5, -20, -10, 'upper'), (3, 2.5, 40, 'upper'), (1999, 73.56, 80, 'upper'),
    (1999, 73.56, 68, 'lower'), (10000, 100, 95, 'lower'), (1e6, 1000, 1001, 'upper'),
    (1e6, 1000, 1001, 'lower'), (2, -1, 0.5, 'lower'), (7.5, 1.5, 2, 'upper'),
]
# (nu, delta, p) for the quantile in t, and (nu, t, p) for the noncentrality.
QUANTILES = [(2, 1, 0.999), (9, 5.2, 0.05), (19, -3, 0.5), (99, 16.4, 0.95), (1999, 104, 0.99),
             (4, 2, 1e-6)]
DELTAS = [(2, 3, 0.95), (9, -1, 0.05), (14, 4.2, 0.5), (99, 20, 0.99), (1999, -90, 0.025),
          (5, 0.5, 1e-6)]
# Tolerance factors: n across the range at three pairs of coverage and confidence, a few
# more pairs, and a sample size that is not whole.
TOLERANCE = ([(n, 0.95, 0.95) for n in (3, 4, 5, 10, 20, 50, 100, 300, 1000, 2000)]
             + [(n, 0.90, 0.70) for n in (3, 10, 30, 100, 1000, 2000)]
             + [(n, 0.99, 0.99) for n in (3, 7, 25, 200, 2000)]
             + [(15, 0.90, 0.95), (15, 0.99, 0.90), (8, 0.95, 0.99), (3.5, 0.95, 0.95)])
EN689 = [(n, 0.95, 0.70) for n in range(6, 31)]
# Percentile factors t'_level(n - 1, z_p sqrt(n)) / sqrt(n) at levels of either side.
PERCENTILE = [(5, 0.95, 0.05), (12, 0.1, 0.95), (12, 0.1, 0.05), (30, 0.95, 0.025),
              (30, 0.95, 0.975), (8, 0.99, 0.9)]
# Exceedance limits (n, ybar, s, limit, level): the upper limit at level 1 - conf, the lower
# at conf.
EXCEEDANCE = [(15, 2.0767, 0.4272, 12, 0.05), (15, 2.0767, 0.4272, 12, 0.95),
              (6, -1.6, 0.8, 1, 0.3), (3, 0, 1, 1, 0.05), (50, 1, 2, 150, 0.05),
              (1000, 0, 1, 0.135, 0.05), (1000, 0, 1, 0.135, 0.95), (20, 0, 0.5, 55, 0.05),
              (10, 1, 0.6, 4, 0.05), (10, 1, 0.6, 4, 0.95)]


def task(job):
    mp.mp.dps = DPS
    kind, args = job
    args = [mp.mpf(a) if not isinstance(a, str) else a for a in args]
    if kind == 'tail':
        nu, delta, t, side = args
        return checked(nu, delta, t, side == 'upper')
    if kind == 'quantile':
        return quantile(*args)
    if kind == 'delta':
        return noncentrality(*args)
    if kind in ('tolerance', 'en689'):
        return tolerance_factor(*args)
    if kind == 'percentile':
        n, p, level = args
        return quantile(n - 1, z(p) * mp.sqrt(n), level) / mp.sqrt(n)
    if kind == 'exceedance':
        return exceedance_limit(*args)
    raise ValueError(kind)


def argument(x):
    """An argument as the test writes it: the shortest decimal that reads back as its double."""
    text = repr(float(x))
    return text[:-2] if text.endswith('.0') else text


def value(x):
    return mp.nstr(mp.mpf(x), 17, min_fixed=-4, max_fixed=8)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--jobs', type=int, default=4)
    jobs = ([('tail', a) for a in TAILS] + [('quantile', a) for a in QUANTILES]
            + [('delta', a) for a in DELTAS] + [('tolerance', a) for a in TOLERANCE]
            + [('en689', a) for a in EN689] + [('percentile', a) for a in PERCENTILE]
            + [('exceedance', a) for a in EXCEEDANCE])
    with multiprocessing.Pool(parser.parse_args().jobs) as pool:
        values = pool.map(task, jobs, chunksize=1)
    mp.mp.dps = DPS
    heads = {'tail': 'nu delta t tail value', 'quantile': 'nu delta p t',
             'delta': 'nu t p delta', 'tolerance': 'n coverage conf K', 'en689': 'n U_T',
             'percentile': 'n p level factor', 'exceedance': 'n ybar s limit level bound'}
    for kind in heads:
        print(f'# {kind}\n{heads[kind]}')
        for (k, args), result in zip(jobs, values):
            if k != kind:
                continue
            shown = list(args[:1]) if kind == 'en689' else list(args)
            print(' '.join(a if isinstance(a, str) else argument(a) for a in shown), value(result))
        print()


if __name__ == '__main__':
    main()
