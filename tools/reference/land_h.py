"""Land's H: with nu = n - 1, A = s^2 nu/n, r = sqrt(x^2 + A), Land's equation
x = r u_p(r), u_p the p-quantile in u for the tilt b = -r/2, holds exactly when F(x/r) = p
for that tilt, so the root x* is found from one integral per trial x, and
H = (-x* - s^2/2) sqrt(nu)/s.

- The UMPU pair: the same equation with u2 (for the lower member) or u1 (for the upper) of
  the unbiased region at level alpha = 1 - conf in place of u_p.
- n = 3 in closed form: with nu = 2 the density of u is e^(c u), so
  r u_p = -r - (2/3) log1p(p expm1(-3 r)) and Land's equation needs no quadrature.
"""

import mpmath as mp
from mpmath import mpf

from .common import bracket_from_zero, illinois, refine, slope_inverse
from .tilted import Tilted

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


def nu2_tasks():
    return [("H_nu2", s, p, None) for s in NU2_S for p in NU2_P]


def tasks():
    return ([("H", n, s, p) for n in H_N for s in H_S for p in H_P] +
            [("H", n, s, p) for n in H_WIDE_N for s in H_WIDE_S for p in H_WIDE_P])


def umpu_tasks():
    out = []
    for n in UMPU_N:
        for s in UMPU_S:
            for conf in UMPU_CONF:
                out.append(("umpu_lower", n, s, conf))
                out.append(("umpu_upper", n, s, conf))
    return out


ROWS = {"H": row_h, "H_nu2": row_h_nu2,
        "umpu_lower": lambda n, s, conf: row_umpu(n, s, conf, "lower"),
        "umpu_upper": lambda n, s, conf: row_umpu(n, s, conf, "upper")}
