"""Student's t: P(T <= t) = I_x(nu/2, 1/2)/2 for t <= 0, x = nu/(nu + t^2), by mpmath's
regularised incomplete beta function; quantiles by inverting it in x (for very many degrees
of freedom by Newton's method in t from the normal quantile).
"""

import mpmath as mp
from mpmath import mpf

from . import precision
from .common import illinois

T_NU = [0.5, 1.5, 2.0, 2.5, 3.0, 5.0, 7.3, 10.0, 30.0, 100.0, 1e4]
T_ABS = [0.05, 0.3, 1.0, 1.96, 3.5, 8.0, 40.0, 1000.0]
T_P = [1e-6, 0.001, 0.025, 0.1, 0.3, 0.45, 0.5, 0.55, 0.7, 0.9, 0.975, 0.999, 1 - 1e-6]

# Many degrees of freedom (rows of the kinds t_cdf and t_quantile, which the table lists
# with the deep tails).
T_HUGE_NU = [1e6, 1e9, 1e12, 1e15, 1e20]
T_HUGE_ABS = [0.05, 1.0, 3.0, 10.0, 37.0]
T_HUGE_P = [1e-10, 0.001, 0.3, 0.975]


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


def huge_nu_digits(nu):
    """Beyond 1e4 degrees of freedom x = nu/(nu + t^2) lies within t^2/nu of 1, and the
    digits that 1 - x keeps are those of the working precision beyond log10(nu)."""
    return int(mp.log10(nu)) if nu > 1e4 else 0


def row_t_cdf(nu, t):
    # P(T <= t) for t < 0 (the lower tail itself) and for t > 0 (one minus it)
    with mp.workdps(precision.WORK_DIGITS + huge_nu_digits(nu)):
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
        if abs(step) <= mpf(10) ** -(precision.WORK_DIGITS - 5) * max(1, abs(t)):
            return t
    raise RuntimeError("Newton iteration did not converge")


def row_t_quantile(nu, p):
    with mp.workdps(precision.WORK_DIGITS + huge_nu_digits(nu)):
        nu_ = mpf(nu)
        p_ = mpf(p)
        quantile = t_quantile_huge_nu if huge_nu_digits(nu) else t_quantile
        t = quantile(nu_, p_) if p <= 0.5 else -quantile(nu_, 1 - p_)
        d = 1 / t_density(nu_, t)
    return [+t, +d, None, None]


def tasks():
    out = []
    for nu in T_NU:
        for t in T_ABS:
            out.append(("t_cdf", nu, -t, None))
            out.append(("t_cdf", nu, t, None))
        for p in T_P:
            out.append(("t_quantile", nu, p, None))
    return out


def huge_nu_tasks():
    """The rows at many degrees of freedom, which the table lists with the deep tails."""
    out = []
    for nu in T_HUGE_NU:
        for t in T_HUGE_ABS:
            out.append(("t_cdf", nu, -t, None))
            out.append(("t_cdf", nu, t, None))
        for p in T_HUGE_P:
            out.append(("t_quantile", nu, p, None))
    return out


ROWS = {"t_cdf": row_t_cdf, "t_quantile": row_t_quantile}
