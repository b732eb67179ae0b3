"""The noncentral t distribution, T = (Z + delta)/x with Z standard normal and x = sqrt(X/nu),
X chi-squared on nu degrees of freedom, and the exposure statistics built on it.

- Its tails: P(T <= t) = E[Phi(t x - delta)] and P(T > t) = E[Phi(delta - t x)], each by
  tanh-sinh quadrature over x (the chi-square mixture) of
      f(x) Phi(+-(t x - delta)),  f(x) = 2 a^a x^(nu - 1) e^(-a x^2)/Gamma(a),  a = nu/2,
  scaled by its value at the mode (found from the zero of its log-derivative, which falls
  in x for nu >= 1) and split at the mode plus and minus 1, 3, ... 150 times its width and
  where the normal deviate t x - delta is 0, +-2, ... +-40. Each value is checked against an
  independent form where there is one: Student's t (incomplete beta) at delta = 0, the
  closed form for nu = 2,
      P(T <= t) = Phi(-delta) + t/sqrt(t^2 + 2) e^(-delta^2/(t^2 + 2)) Phi(delta t/sqrt(t^2 + 2)),
  and for moderate delta the Poisson mixture of incomplete beta functions,
      P(T <= t) = Phi(-delta) + 1/2 sum_j (p_j I_y(j + 1/2, nu/2) + q_j I_y(j + 1, nu/2)),
  t >= 0, y = t^2/(t^2 + nu), p_j = e^(-delta^2/2) (delta^2/2)^j/j!,
  q_j = delta e^(-delta^2/2) (delta^2/2)^j/(sqrt(2) Gamma(j + 3/2)), and through
  P(T <= t) = P(T' >= -t) for T' with -delta when t < 0.
- Quantiles in t and the noncentrality delta for a point and a level: the Illinois method on
  the logarithm of the tail the level lies in, at 20 digits from a bracket around the normal
  approximation, then refined at the working precision; the tail at the root is checked
  against Student's t and the closed form for nu = 2 where they apply.
- The tolerance factor K = t'(n - 1, z_p sqrt(n)) / sqrt(n) at the upper tail 1 - conf, and
  at the lower tail 1 - conf (the factor of the lower limit), z_p the normal quantile.
- The exceedance fraction's limits Phi(delta/sqrt(n)), delta where the tail at
  t = sqrt(n) ybar / s (the limit L = 1) is 1 - conf: the upper limit from the lower tail,
  the lower from the upper tail.
"""

import mpmath as mp
from mpmath import mpf

from . import precision
from .common import illinois, refine

# The distribution function and its upper tail: for each nu and delta, points t at
# delta + k times the spread sqrt(1 + delta^2/(2 nu)), and far out on both sides, where the
# heavy tails of few degrees of freedom lie.
NCT_NU = [1.0, 2.0, 3.0, 5.0, 10.0, 30.0, 100.0, 1e3, 1e4, 1e5, 1e6]
NCT_DELTA = [-1e4, -30.0, -3.0, 0.0, 0.5, 3.0, 30.0, 300.0, 1e4]
NCT_SPREADS = [-37.0, -20.0, -8.0, -2.0, 0.0, 2.0, 8.0, 20.0, 37.0]
NCT_FAR = [-1e8, -1e3, 1e3, 1e8]

# Quantiles and noncentralities: both tails, to 1e-100 on the lower side and 1e-12 on the
# upper.
NCT_Q_NU = [2.0, 5.0, 30.0, 1e3, 1e6]
NCT_Q_DELTA = [-30.0, 0.0, 3.0, 30.0, 1e4]
NCT_Q_T = [-30.0, -1.0, 0.5, 3.0, 1e4]
NCT_P = [1e-100, 1e-12, 0.001, 0.05, 0.5, 0.95, 0.999, 1 - 1e-12]

# Tolerance factors: n = 3 to 2000 at the coverages and confidences that tables give, and the
# EN 689 factors U_T (coverage 0.95, confidence 0.70) for every n from 6 to 30.
TOL_N = [3.0, 4.0, 5.0, 7.0, 10.0, 15.0, 20.0, 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0]
TOL_COVERAGE = [0.9, 0.95, 0.99]
TOL_CONF = [0.7, 0.9, 0.95, 0.99]
EN689_N = [float(n) for n in range(6, 31)]
# Percentiles below the median, whose limits lie below exp(ybar).
TOL_LOW_P = [0.05, 0.5]
TOL_LOW_N = [3.0, 10.0, 100.0]

# Exceedance fractions of the limit L = 1 at confidence 0.95: means of the logarithms ybar
# from far below the limit to far above it, in units of s.
EXC_N = [3.0, 6.0, 20.0, 100.0, 1000.0]
EXC_S = [0.5, 2.0]
EXC_Z = [-6.0, -2.0, -0.5, 0.0, 1.0, 3.0]
EXC_CONF = 0.95

# The Poisson mixture serves as a check up to this |delta| and this nu (the number of its
# terms grows with delta^2, and the incomplete beta functions slow with nu).
SERIES_DELTA = 40
SERIES_NU = 1e4
# Where the series gives a tail as 1 minus the other, it is a check only down to this tail
# (the subtraction costs as many digits as the tail is small).
SERIES_COMPLEMENT = mpf(10) ** -40
# Tails below this are not checked (their checks would cost as many digits as they are
# small).
CHECK_FLOOR = mpf(10) ** -300
# Checks must agree to this fraction of the value.
CHECK_TOL = mpf(10) ** -30

# Beyond this |h| the normal distribution function is taken from its asymptotic series.
FAR_DEVIATE = 1e6
# Breakpoints: multiples of the width around the mode, and values of the normal deviate.
WIDTHS = (1, 3, 8, 20, 50, 150)
DEVIATES = (0, 2, -2, 5, -5, 10, -10, 20, -20, 40, -40)


def extra_digits(*sizes):
    """The log-density and the normal deviate are formed from terms of these sizes; the
    working precision grows with them so that their differences keep 40 digits."""
    return 5 + int(mp.log10(max([mpf(1)] + [abs(mpf(x)) for x in sizes])))


def mills_series(h):
    """Phi(h) phi(h)^-1 |h| for h far below 0: 1 - 1/h^2 + 3/h^4 - 15/h^6 + ..., to the
    working precision."""
    total, term, k = mpf(1), mpf(1), 1
    while abs(term) > mpf(10) ** (-mp.mp.dps - 5):
        term *= -(2 * k - 1) / (h * h)
        total += term
        k += 1
    return total


def log_ncdf(h):
    """log Phi(h), also where mpmath's erfc cannot take h: far below 0 from the asymptotic
    series of the Mills ratio, far above from the upper tail, log1p(-Phi(-h))."""
    if abs(h) < FAR_DEVIATE:
        return mp.log1p(-mp.ncdf(-h)) if h > 0 else mp.log(mp.ncdf(h))
    if h > 0:
        return -mp.exp(log_ncdf(-h))
    return -h * h / 2 - mp.log(-h) - mp.log(2 * mp.pi) / 2 + mp.log(mills_series(h))


def mills(h):
    """phi(h)/Phi(h)."""
    if h < -FAR_DEVIATE:
        return -h / mills_series(h)
    return mp.exp(-h * h / 2 - mp.log(2 * mp.pi) / 2 - log_ncdf(h))


class Mixture:
    """One tail of the noncentral t as an integral over x: the lower tail P(T <= t)
    (upper False) or P(T > t), for nu >= 1."""

    def __init__(self, nu, delta, t, upper):
        self.nu, self.delta, self.t = mpf(nu), mpf(delta), mpf(t)
        self.s = -1 if upper else 1
        self.a = self.nu / 2
        self.log_norm = mp.log(2) + self.a * mp.log(self.a) - mp.loggamma(self.a)

    def deviate(self, x):
        return self.s * (self.t * x - self.delta)

    def log_g(self, x):
        return (self.log_norm + (self.nu - 1) * mp.log(x) - self.a * x * x +
                log_ncdf(self.deviate(x)))

    def slope(self, x):
        """d log g/dx, falling in x."""
        return (self.nu - 1) / x - self.nu * x + self.s * self.t * mills(self.deviate(x))

    def mode(self):
        """The zero of the slope, searched in log x at 20 digits; 0 where the slope is
        negative everywhere (nu = 1)."""
        with mp.workdps(20):
            if self.nu == 1 and self.s * self.t <= 0:  # the slope at 0+ is s t R(-s delta)
                return mpf(0)
            f = lambda u: -self.slope(mp.exp(u))  # rising in u
            lo, hi = mpf(-1), mpf(1)
            while f(lo) >= 0:
                lo *= 2
            while f(hi) <= 0:
                hi *= 2
            return +mp.exp(illinois(f, lo, hi))

    def width(self, x):
        h = self.deviate(x)
        r = mills(h)
        curv = -(self.nu - 1) / (x * x) - self.nu - self.t * self.t * r * (h + r)
        return 1 / mp.sqrt(-curv)

    def value(self):
        """The integral, in x = w z with w the integrand's width at its mode and the
        integrand scaled by its value there: mp.quad stops on an absolute error estimate,
        so both the height and the length of the range are brought to order 1 (a tail far
        out lies within 1e-50 of x = 0 when t is 1e50)."""
        with mp.workdps(20):
            m = self.mode()
            w = self.width(m) if m > 0 else 1 / mp.sqrt(self.nu)
        m, w = mpf(m), mpf(w)
        top = self.log_g(m) if m > 0 else self.log_g(w * mpf(10) ** -6)
        pts = {mpf(0), m}
        for k in WIDTHS:
            pts |= {m - k * w, m + k * w}
        for c in DEVIATES:
            pts.add((self.delta + self.s * c) / self.t)
        pts = sorted(x / w for x in pts if x >= 0)
        g = lambda z: mp.exp(self.log_g(w * z) - top) if z > 0 else mpf(0)
        return mp.quad(g, pts + [mp.inf]) * w * mp.exp(top)


def tail(nu, delta, t, upper):
    """P(T > t) if upper, else P(T <= t), at the working precision."""
    nu, delta, t = mpf(nu), mpf(delta), mpf(t)
    if t == 0:
        return mp.ncdf(delta if upper else -delta)
    return Mixture(nu, delta, t, upper).value()


def series_lower(nu, delta, t):
    """P(T <= t) for t > 0 from the Poisson mixture of incomplete beta functions."""
    y = t * t / (t * t + nu)
    lam = delta * delta / 2
    total, j = mpf(0), 0
    # The weights fall geometrically beyond the centre of the Poisson law and the incomplete
    # beta functions fall in j: the sum stops once a term there is negligible beside it.
    past = int(lam + 5 * mp.sqrt(lam)) + 5
    while True:
        p = mp.exp(-lam + j * mp.log(lam) - mp.loggamma(j + 1)) if lam > 0 else mpf(j == 0)
        q = delta * mp.exp(-lam + j * mp.log(lam) - mp.loggamma(j + mpf(3) / 2)) / mp.sqrt(2) \
            if lam > 0 else mpf(0)
        term = p * mp.betainc(j + mpf(1) / 2, nu / 2, 0, y, regularized=True) + \
            q * mp.betainc(j + 1, nu / 2, 0, y, regularized=True)
        total += term
        if j > past and abs(term) <= mpf(10) ** (-mp.mp.dps - 5) * abs(total):
            break
        j += 1
    return mp.ncdf(-delta) + total / 2


def series_tail(nu, delta, t, upper, value):
    """The tail from the Poisson mixture, which gives the lower tail at a positive point:
    P(T <= t) for t > 0, and P(T > t) = P(T' <= -t) for t < 0, T' = -T being noncentral t
    with -delta. The other tail is 1 minus it, with the digits the subtraction costs."""
    nu, delta, t = mpf(nu), mpf(delta), mpf(t)
    direct = upper == (t < 0)
    extra = 0 if direct else int(-mp.log10(value)) + 10
    with mp.workdps(mp.mp.dps + extra):
        lower = series_lower(nu, delta, t) if t > 0 else series_lower(nu, -delta, -t)
        return lower if direct else 1 - lower


def closed_form_nu2(delta, t, upper, value):
    extra = int(-mp.log10(value)) + 10 if value > 0 else 10
    with mp.workdps(mp.mp.dps + extra):
        delta, t = mpf(delta), mpf(t)
        r = mp.sqrt(t * t + 2)
        term = t / r * mp.exp(-delta * delta / (t * t + 2)) * mp.ncdf(delta * t / r)
        lower = mp.ncdf(-delta) + term
        return 1 - lower if upper else lower


def student_tail(nu, t, upper):
    """Student's t from the incomplete beta function, the tail at -|t| and its mirror."""
    nu, t = mpf(nu), mpf(t)
    x = nu / (nu + t * t)
    far = mp.betainc(nu / 2, mpf(1) / 2, 0, x, regularized=True) / 2  # P(T <= -|t|)
    return far if (t < 0) != upper else 1 - far


def check_tail(nu, delta, t, up, v, series=True):
    """Checks the tail v against the independent forms that apply (the Poisson series only
    where asked: it is slow)."""
    if v < CHECK_FLOOR:  # below the doubles: the tests only ask for less than DBL_MIN
        return
    checks = []
    if delta == 0:
        checks.append(student_tail(nu, t, up))
    if nu == 2:
        checks.append(closed_form_nu2(delta, t, up, v))
    if (series and abs(delta) <= SERIES_DELTA and nu <= SERIES_NU and t != 0 and
            (up == (t < 0) or v > SERIES_COMPLEMENT)):
        checks.append(series_tail(nu, delta, t, up, v))
    for c in checks:
        assert abs(c - v) <= CHECK_TOL * v, (nu, delta, t, up, v, c)


def checked_tails(nu, delta, t):
    """Both tails, each checked against the independent forms that apply."""
    lower, upper = tail(nu, delta, t, False), tail(nu, delta, t, True)
    check_tail(nu, delta, t, False, lower)
    check_tail(nu, delta, t, True, upper)
    return lower, upper


def cdf_points(nu, delta):
    sd = (1 + delta * delta / (2 * nu)) ** 0.5
    points = [delta + k * sd for k in NCT_SPREADS] + [m * (abs(delta) + 1) for m in NCT_FAR]
    return sorted(set(points))


def relative_change(f, args, which, rel=mpf(10) ** -15):
    """sum over i in which of |a_i df/da_i| by central differences."""
    total = mpf(0)
    for i in which:
        if args[i] == 0:
            continue
        h = rel * abs(mpf(args[i]))
        up, down = list(map(mpf, args)), list(map(mpf, args))
        up[i] += h
        down[i] -= h
        total += abs(mpf(args[i]) * (f(*up) - f(*down)) / (2 * h))
    return total


def row_cdf(nu, delta, t):
    with mp.workdps(precision.WORK_DIGITS + extra_digits(nu, delta * delta)):
        lower, upper = checked_tails(nu, delta, t)
        smaller_upper = upper < lower
        conditioning = relative_change(lambda d, t_: tail(nu, d, t_, smaller_upper),
                                       (delta, t), (0, 1))
        return [+lower, +upper, +conditioning, None]


def bracket_around(guess):
    """A bracket for common.refine: the sign change of an increasing f, walked to from guess
    by steps growing fourfold from step."""
    def bracket(f, step):
        x0, s = mpf(guess), mpf(step)
        inner, f_inner = x0, f(x0)
        direction = -1 if f_inner > 0 else 1
        for _ in range(1000):
            outer = x0 + direction * s
            f_outer = f(outer)
            if (f_outer > 0) == (direction > 0):
                if direction > 0:
                    return inner, outer, f_inner, f_outer
                return outer, inner, f_outer, f_inner
            inner, f_inner = outer, f_outer
            s *= 4
        raise RuntimeError("no sign change found")
    return bracket


def solve_tail(tail_at, tail_, rising, guess, step):
    """The x at which the tail tail_at(x) is tail_, searched on its logarithm from guess
    (rising: whether the tail rises with x), and |dx/d tail| from the tail's own central
    difference."""
    log_tail = mp.log(mpf(tail_))

    def f(x):
        d = mp.log(tail_at(x)) - log_tail
        return d if rising else -d
    x = refine(lambda: f, step, bracket=bracket_around(guess))
    h = mpf(10) ** -15 * max(1, abs(x))
    slope = abs(tail_at(x + h) - tail_at(x - h)) / (2 * h)
    return x, 1 / slope


def normal_lower_quantile(tail_):
    """The z <= 0 with Phi(z) = tail_ <= 1/2: from erfinv while 1 - 2 tail_ keeps the
    tail's digits, otherwise by Newton's method on log Phi(z) = log tail_, from the
    asymptote -sqrt(-2 log tail_)."""
    tail_ = mpf(tail_)
    if tail_ > mpf(10) ** -10:
        return -mp.sqrt(2) * mp.erfinv(1 - 2 * tail_)
    log_tail = mp.log(tail_)
    z = -mp.sqrt(-2 * log_tail)
    for _ in range(100):
        step = (log_ncdf(z) - log_tail) / mills(z)
        z -= step
        if abs(step) <= mpf(10) ** -(mp.mp.dps - 3) * abs(z):
            return z
    raise RuntimeError("normal quantile did not converge")


def quantile_of_tail(nu, delta, tail_, upper):
    """t with P(T <= t) = tail_ (or P(T > t) = tail_ when upper), and dt/d tail."""
    nu, delta, tail_ = mpf(nu), mpf(delta), mpf(tail_)
    z = normal_lower_quantile(tail_)
    sd = mp.sqrt(1 + delta * delta / (2 * nu))
    t, dtdp = solve_tail(lambda t: tail(nu, delta, t, upper), tail_, not upper,
                         delta + (-z if upper else z) * sd, sd)
    check_tail(nu, delta, t, upper, tail(nu, delta, t, upper), series=False)
    return t, dtdp


def delta_of_tail(nu, t, tail_, upper):
    """delta with P(T <= t) = tail_ (or P(T > t) = tail_ when upper), and d delta/d tail."""
    nu, t, tail_ = mpf(nu), mpf(t), mpf(tail_)
    z = normal_lower_quantile(tail_)
    sd = mp.sqrt(1 + t * t / (2 * nu))
    d, dddp = solve_tail(lambda d: tail(nu, d, t, upper), tail_, upper,
                         t + (z if upper else -z) * sd, sd)
    check_tail(nu, d, t, upper, tail(nu, d, t, upper), series=False)
    return d, dddp


def at_level(p):
    """A level as (tail, upper): its lower tail if p <= 1/2, else its upper tail 1 - p."""
    p = mpf(p)
    return (p, False) if p <= mpf(1) / 2 else (1 - p, True)


def row_quantile(nu, delta, p):
    with mp.workdps(precision.WORK_DIGITS + extra_digits(nu, delta * delta)):
        t, dtdp = quantile_of_tail(nu, delta, *at_level(p))
        return [+t, +dtdp, None, None]


def row_delta(nu, t, p):
    with mp.workdps(precision.WORK_DIGITS + extra_digits(nu, t * t)):
        d, dddp = delta_of_tail(nu, t, *at_level(p))
        return [+d, +dddp, None, None]


def percentile_factor(n, p, tail_, upper):
    n = mpf(n)
    delta = normal_lower_quantile(p) if p <= 0.5 else -normal_lower_quantile(1 - mpf(p))
    t, _ = quantile_of_tail(n - 1, delta * mp.sqrt(n), tail_, upper)
    return t / mp.sqrt(n)


def row_percentile_factor(n, p, conf):
    """The factor of the upper limit at conf (the tolerance factor when p is the coverage),
    and that of the lower limit at conf, each from the tail that 1 - conf is."""
    with mp.workdps(precision.WORK_DIGITS + extra_digits(n)):
        conf = mpf(conf)
        if conf >= mpf(1) / 2:
            upper_k = percentile_factor(n, p, 1 - conf, True)
            lower_k = percentile_factor(n, p, 1 - conf, False)
        else:
            upper_k = percentile_factor(n, p, conf, False)
            lower_k = percentile_factor(n, p, conf, True)
        return [+upper_k, +lower_k, None, None]


def exceedance_limit(n, ybar, s, tail_, upper):
    """Phi(delta/sqrt(n)) at the delta where the tail at t = sqrt(n) ybar/s is tail_, and
    |ybar d/dybar| + |s d/ds| of it, 2 |t d/dt| since t is proportional to ybar/s."""
    n, ybar, s = mpf(n), mpf(ybar), mpf(s)
    t = mp.sqrt(n) * ybar / s
    d, _ = delta_of_tail(n - 1, t, tail_, upper)
    # d delta/dt = -(d tail/dt)/(d tail/d delta), both by central differences
    h = mpf(10) ** -15 * max(1, abs(t))
    k = mpf(10) ** -15 * max(1, abs(d))
    dt = (tail(n - 1, d, t + h, upper) - tail(n - 1, d, t - h, upper)) / (2 * h)
    dd = (tail(n - 1, d + k, t, upper) - tail(n - 1, d - k, t, upper)) / (2 * k)
    z = d / mp.sqrt(n)
    theta = mp.ncdf(z)
    dtheta_dt = mp.npdf(z) / mp.sqrt(n) * (-dt / dd)
    return theta, 2 * abs(t * dtheta_dt)


def row_exceedance(n, ybar, s):
    """The upper and lower limits at EXC_CONF of the fraction above 1, and the change of
    each under a relative change of ybar and s."""
    with mp.workdps(precision.WORK_DIGITS + extra_digits(n, (n * ybar / s) ** 2)):
        alpha = 1 - mpf(EXC_CONF)
        ucl, ucl_cond = exceedance_limit(n, ybar, s, alpha, False)
        lcl, lcl_cond = exceedance_limit(n, ybar, s, alpha, True)
        return [+ucl, +lcl, +ucl_cond, +lcl_cond]


def cdf_tasks():
    return [("noncentral_t_cdf", nu, delta, t) for nu in NCT_NU for delta in NCT_DELTA
            for t in cdf_points(nu, delta)]


def quantile_tasks():
    return ([("noncentral_t_quantile", nu, delta, p) for nu in NCT_Q_NU
             for delta in NCT_Q_DELTA for p in NCT_P] +
            [("noncentral_t_delta", nu, t, p) for nu in NCT_Q_NU for t in NCT_Q_T
             for p in NCT_P])


def percentile_tasks():
    out = [("percentile_factor", n, p, conf) for n in TOL_N for p in TOL_COVERAGE
           for conf in TOL_CONF]
    out += [("percentile_factor", n, 0.95, 0.7) for n in EN689_N if n not in TOL_N]
    out += [("percentile_factor", n, p, conf) for n in TOL_LOW_N for p in TOL_LOW_P
            for conf in (0.3, 0.95)]
    return out


def exceedance_tasks():
    return [("exceedance", n, z * s, s) for n in EXC_N for s in EXC_S for z in EXC_Z]


def tasks():
    return cdf_tasks() + quantile_tasks() + percentile_tasks() + exceedance_tasks()


ROWS = {"noncentral_t_cdf": row_cdf, "noncentral_t_quantile": row_quantile,
        "noncentral_t_delta": row_delta, "percentile_factor": row_percentile_factor,
        "exceedance": row_exceedance}
