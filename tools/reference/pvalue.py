"""The p-values of Land's test that the lognormal mean is mu: with x0 = ybar - log mu,
r0 = sqrt(x0^2 + A) and u0 = x0/r0, the limit at level p passes through log mu exactly when
F(u0) = p at the tilt -r0/2 (Land's equation at x0), so "less" is F(u0), "greater"
1 - F(u0) and the two-sided p-value twice the smaller, at most 1. The UMPU p-value is the
level alpha at which u0 is an end of the unbiased region: its other end is where the
integrals of (u - m) w over the two tails outside [u1, u2] balance (m = S/M, the mean of u,
so that the region's two conditions hold), found by safeguarded Newton steps, and alpha is
the mass of the two tails; where the level is not extreme, the region solved afresh from its
two conditions at that alpha must end at u0.
"""

import mpmath as mp
from mpmath import mpf

from .common import newton_bracketed, relative_sensitivity
from .tilted import Tilted, cdf_tails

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


def tasks():
    return [("pvalue", n, ybar, s) for (n, s), ybars in PVALUE_YBAR.items() for ybar in ybars]


def umpu_tasks():
    return [("pvalue_umpu", n, ybar, s) for (n, s), ybars in PVALUE_YBAR.items()
            for ybar in ybars]


ROWS = {"pvalue": row_pvalue, "pvalue_umpu": row_pvalue_umpu}
