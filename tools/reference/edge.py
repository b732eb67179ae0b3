"""Deep tails and the ends of the range: the tilted t's quantiles at levels down to 1e-300
and within 2^-53 of 1, H there, the unbiased region at small levels and the UMPU pair near
1, and the distribution function and the p-values at many degrees of freedom, under large
tilts and beyond the last 1e-14 of the angular range. Points are held by their distances
from the two ends of the range (EdgeTilted), and each tail is integrated from its own end.
"""

import mpmath as mp
from mpmath import mpf

from . import precision
from .common import illinois, newton_bracketed, refine, relative_sensitivity, slope_inverse
from .land_h import h_of_root
from .tilted import Tilted, t_density_of, u_to_t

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
    with mp.workdps(precision.WORK_DIGITS + extra_digits(max(nu, abs((nu + 1) * b)))):
        lower, upper = edge_cdf_tails(nu, b, t)
        conditioning = relative_sensitivity(lambda nu_, b_, t_: edge_cdf_tails(nu_, b_, t_)[0],
                                            (nu, b, t), (1, 2))
    return [+lower, +upper, +conditioning, None]


def row_pvalue_edge(n, ybar, s):
    """less, greater and |x0 dP/dx0| + |s dP/ds| of either, as the pvalue rows give it."""
    with mp.workdps(precision.WORK_DIGITS + extra_digits(max(n, n * abs(ybar)))):
        less, greater = edge_pvalues(n, ybar, s)
        conditioning = relative_sensitivity(lambda n_, y_, s_: edge_pvalues(n_, y_, s_)[0],
                                            (n, ybar, s), (1, 2))
    return [+less, +greater, +conditioning, None]


def h_tail_levels(n):
    low = H_TAIL_LOW if n > 11 else [p for p in H_TAIL_LOW if p >= 1e-20] if n == 11 else []
    return low + H_TAIL_HIGH


def tasks():
    """The rows of deep tails and of the ends of the range."""
    out = []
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


ROWS = {"tilted_tail": row_tilted_tail, "H_tail": row_h_tail, "region_tail": row_region_tail,
        "umpu_tail_lower": lambda n, s, conf: row_umpu_tail(n, s, conf, "lower"),
        "umpu_tail_upper": lambda n, s, conf: row_umpu_tail(n, s, conf, "upper"),
        "tilted_cdf_edge": row_tilted_cdf_edge, "pvalue_edge": row_pvalue_edge}
