"""Land's tilted t distribution with nu degrees of freedom and tilt b: in
u = t/sqrt(nu + t^2) its density is w(u) = (1 - u^2)^((nu - 2)/2) e^(c u) on (-1, 1),
c = (nu + 1) b. Its distribution function is integrated by tanh-sinh quadrature on pieces
split around the mode, and its quantiles solved by safeguarded Newton steps (the derivative
is w itself).

- The unbiased two-sided region [u1, u2]: the two conditions
      int_{u1}^{u2} w = (1 - alpha) M,   int_{u1}^{u2} u w = (1 - alpha) S,
  M and S the same integrals over (-1, 1), solved by Newton's method in (u1, u2).
- The distribution function at t: F(u), u = t/sqrt(nu + t^2), and its upper tail 1 - F(u),
  each integrated from its own end of (-1, 1).
"""

import mpmath as mp
from mpmath import mpf

from .common import newton_bracketed
from .students_t import t_lower_tail

TILT_NU = [2.0, 2.5, 3.0, 5.0, 10.0, 20.0, 50.0, 100.0, 500.0]
TILT_B = [-20.0, -5.0, -1.0, -0.2, -0.01, 0.01, 0.2, 1.0, 5.0]
TILT_P = [1e-6, 0.001, 0.01, 0.05, 0.25, 0.5, 0.75, 0.95, 0.99, 0.999, 1 - 1e-6]

REGION_NU = [2.0, 2.5, 3.0, 5.0, 10.0, 20.0, 50.0, 100.0, 500.0]
REGION_B = [-10.0, -2.0, -0.5, -0.05, 0.05, 0.5, 2.0]
REGION_ALPHA = [0.001, 0.01, 0.05, 0.1, 0.5]

# The distribution function: both tails down to about 1e-30, no tilt among the tilts.
CDF_NU = [2.0, 2.5, 4.5, 14.0, 30.0, 99.0, 500.0]
CDF_B = [-20.0, -3.0, -0.9, -0.2, -0.01, 0.0, 0.01, 0.6, 3.0]
CDF_T = [-300.0, -40.0, -9.0, -3.5, -1.0, -0.2, 0.0, 0.5, 2.5, 8.0, 25.0, 1000.0]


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


def row_tilted_quantile(nu, b, p):
    dist = Tilted(nu, (mpf(nu) + 1) * mpf(b))
    u = dist.quantile(p)
    return [u_to_t(dist.nu, u), 1 / t_density_of(dist, u), None, None]


def row_region(nu, b, alpha):
    dist = Tilted(nu, (mpf(nu) + 1) * mpf(b))
    u1, u2 = dist.region(alpha)
    return [u_to_t(dist.nu, u1), u_to_t(dist.nu, u2),
            1 / t_density_of(dist, u1) + 1 / t_density_of(dist, u2), None]


def row_tilted_cdf(nu, b, t):
    dist = Tilted(nu, (mpf(nu) + 1) * mpf(b))
    u = t_to_u(dist.nu, mpf(t))
    lower, upper, dfdc = cdf_tails(dist, u)
    if b == 0:  # Student's t, from the incomplete beta function
        student = t_lower_tail(dist.nu, mpf(t))
        assert abs(min(lower, upper) - student) <= mpf(10) ** -30 * student, (nu, t)
    conditioning = abs(mpf(t)) * t_density_of(dist, u) + abs(dist.c * dfdc)
    return [lower, upper, conditioning, None]


def quantile_tasks():
    return [("tilted_quantile", nu, b, p) for nu in TILT_NU for b in TILT_B for p in TILT_P]


def region_tasks():
    return [("region", nu, b, alpha) for nu in REGION_NU for b in REGION_B
            for alpha in REGION_ALPHA]


def cdf_tasks():
    return [("tilted_cdf", nu, b, t) for nu in CDF_NU for b in CDF_B for t in CDF_T]


ROWS = {"tilted_quantile": row_tilted_quantile, "region": row_region,
        "tilted_cdf": row_tilted_cdf}
