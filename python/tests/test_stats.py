"""The statistics layer: land_ci, land_ci_summary and land_h against published numbers, the
defining conditions of the UMPU interval, the meaning of the p-value, bad input and limits
beyond the method's reach."""

import math
import os
import subprocess
import warnings

import mpmath as mp
import numpy as np
import pytest

import velbrook
from conftest import r_library
from velbrook import native

CONC = velbrook.concentrations


def test_the_published_example():
    # Land's method on the 15 concentrations, 95% upper limit: 10.97455 from the published
    # summaries, 10.95848 from the data (the R package's numbers, to 7 digits).
    summary = velbrook.land_ci_summary(15, 2.0767, 0.4272, alternative="less")
    assert summary.confidence_interval().low == 0
    assert round(summary.confidence_interval().high, 5) == 10.97455
    data = velbrook.land_ci(CONC, alternative="less")
    assert round(data.confidence_interval().high, 5) == 10.95848
    assert data.confidence_interval() == velbrook.ConfidenceInterval(0.0, data.confidence_interval()[1])
    assert data.n == 15 and data.alternative == "less" and np.isnan(data.pvalue)
    # The log summaries are those of the data, computed here in 40 digits.
    mp.mp.dps = 40
    y = [mp.log(mp.mpf(float(v))) for v in CONC]
    mean = sum(y) / 15
    sd = mp.sqrt(sum((v - mean) ** 2 for v in y) / 14)
    assert data.meanlog == pytest.approx(float(mean), rel=1e-15)
    assert data.sdlog == pytest.approx(float(sd), rel=1e-15)
    # The minimum-variance unbiased estimate exp(ybar) 0F1(; (n-1)/2; (n-1)^2 s^2 / (4n)).
    g = mp.hyp0f1(mp.mpf(7), mp.mpf(14) ** 2 * mp.mpf(data.sdlog) ** 2 / 60)
    assert data.estimate == pytest.approx(float(mp.exp(mp.mpf(data.meanlog)) * g), rel=1e-14)
    greater = velbrook.land_ci(CONC, alternative="greater").confidence_interval()
    assert greater.high == math.inf and greater.low < data.estimate < data.confidence_interval().high


def test_two_sided_is_also_spelled_as_in_r():
    # R's "two.sided" is an alias: the same interval and p-value, stored in SciPy's spelling.
    for method in ("equal-tailed", "umpu"):
        r_spelling = velbrook.land_ci(CONC, 0.9, "two.sided", method=method, mu=9.0)
        ours = velbrook.land_ci(CONC, 0.9, "two-sided", method=method, mu=9.0)
        assert r_spelling.alternative == "two-sided"
        assert r_spelling.confidence_interval() == ours.confidence_interval()
        assert r_spelling.pvalue == ours.pvalue
    summary = velbrook.land_ci_summary(15, 2.0767, 0.4272, alternative="two.sided")
    # The equal-tailed interval at 0.9 is the pair of one-sided limits at 0.95.
    assert summary.confidence_interval(0.9) == (
        velbrook.land_ci_summary(15, 2.0767, 0.4272, alternative="greater").confidence_interval().low,
        velbrook.land_ci_summary(15, 2.0767, 0.4272, alternative="less").confidence_interval().high)


def test_umpu_is_the_native_pair():
    result = velbrook.land_ci(CONC, method="umpu")
    native_pair = native.lognormal_interval_umpu(15, result.meanlog, result.sdlog, 0.95)
    assert tuple(result.confidence_interval()) == native_pair
    assert result.method == "umpu"
    equal = velbrook.land_ci(CONC).confidence_interval()
    assert equal != result.confidence_interval()


def _tilted(nu, b):
    """The tilted t density in the angle, its mass and its mean of sin(theta), in mpmath."""
    nu, b = mp.mpf(nu), mp.mpf(b)
    f = lambda th: mp.cos(th) ** (nu - 1) * mp.exp((nu + 1) * b * mp.sin(th))
    g = lambda th: mp.sin(th) * f(th)
    ends = [-mp.pi / 2, 0, mp.pi / 2]
    mass = mp.quad(f, ends)
    return f, g, mass, mp.quad(g, ends) / mass


@pytest.mark.parametrize("x, conf", [(CONC, 0.95), ([0.2, 3.0, 41.0, 0.9, 7.0], 0.9)])
def test_umpu_interval_meets_its_defining_conditions(x, conf):
    # Each end of the interval is an end of the unbiased region of the tilted t at the tilt
    # that end gives: the region's other end is where the integral of (sin - m) f vanishes,
    # and the region then holds the mass conf. Both integrals here are mpmath's.
    mp.mp.dps = 30
    result = velbrook.land_ci(x, confidence_level=conf, method="umpu")
    n, ybar, s = result.n, result.meanlog, result.sdlog
    a = s * s * (n - 1) / n
    for end, is_lower in ((result.confidence_interval().low, True),
                          (result.confidence_interval().high, False)):
        x_end = ybar - math.log(end)
        r = math.sqrt(x_end * x_end + a)
        f, g, mass, m = _tilted(n - 1, -r / 2)
        theta = mp.atan(mp.mpf(x_end) / mp.sqrt(a))
        centred = lambda t1, t2: mp.quad(g, [t1, t2]) - m * mp.quad(f, [t1, t2])
        centre = mp.asin(m)
        if is_lower:  # the lower limit comes from the region's upper end
            assert theta > centre
            other = mp.findroot(lambda t: centred(t, theta), (-mp.pi / 2 + 1e-9, centre),
                                solver="anderson")
            held = mp.quad(f, [other, theta]) / mass
        else:
            assert theta < centre
            other = mp.findroot(lambda t: centred(theta, t), (centre, mp.pi / 2 - 1e-9),
                                solver="anderson")
            held = mp.quad(f, [theta, other]) / mass
        assert float(held) == pytest.approx(conf, abs=1e-10)


def test_land_h_shape_and_values():
    h = velbrook.land_h(np.array([[5.0], [10.0]]), np.array([0.5, 1.0, 2.0]), 0.95)
    assert h.shape == (2, 3)
    for i, n in enumerate((5.0, 10.0)):
        for j, s in enumerate((0.5, 1.0, 2.0)):
            assert h[i, j] == native.H(n, s, 1 - 0.95)
    # The published example's H_0.95 (Land's table, interpolated, gives 1.9939).
    assert velbrook.land_h(15, 0.4272) == pytest.approx(1.9937, abs=5e-5)
    assert type(velbrook.land_h(15, 0.4272)) is float
    # H_p rises with p; NaN in gives NaN out, without a warning.
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        values = velbrook.land_h(10, 1.0, [0.05, 0.5, 0.95, np.nan])
    assert np.all(np.diff(values[:3]) > 0) and np.isnan(values[3])


# ---------------------------------------------------------------------------------------
# p-values

SAMPLES = [(3, 0.2, 0.3), (15, 2.0767, 0.4272), (120, 4.0, 2.0)]
FACTORS = [0.7, 0.95, 1.0, 1.3, 2.0]  # mu as a multiple of the estimate


def _end_at(result, mu):
    ci = result.confidence_interval()
    return min(abs(math.log(ci.low / mu)) if ci.low > 0 else math.inf,
               abs(math.log(ci.high / mu)) if ci.high < math.inf else math.inf)


@pytest.mark.parametrize("alternative, method", [("less", "equal-tailed"),
                                                  ("greater", "equal-tailed"),
                                                  ("two-sided", "equal-tailed"),
                                                  ("two-sided", "umpu")])
def test_the_limit_at_confidence_one_minus_p_is_mu(alternative, method):
    for n, ybar, s in SAMPLES:
        estimate = velbrook.land_ci_summary(n, ybar, s).estimate
        for factor in FACTORS:
            mu = factor * estimate
            p = velbrook.land_ci_summary(n, ybar, s, alternative=alternative, method=method,
                                         mu=mu).pvalue
            assert 0 < p <= 1
            if p == 1:  # two-sided, mu at the median: the interval has shrunk past it
                continue
            at_p = velbrook.land_ci_summary(n, ybar, s, confidence_level=1 - p,
                                            alternative=alternative, method=method)
            assert _end_at(at_p, mu) < 1e-9, (n, s, factor, p)
            # mu lies outside the 1 - alpha interval exactly when p < alpha.
            for alpha in (0.05, 0.01):
                ci = velbrook.land_ci_summary(n, ybar, s, confidence_level=1 - alpha,
                                              alternative=alternative,
                                              method=method).confidence_interval()
                assert (p < alpha) == (not ci.low <= mu <= ci.high)


def _level_where(limit, target):
    """The q in (0, 1) where the decreasing function limit(q) equals target: regula falsi
    (Illinois) on the logit of q, to 1e-14 in the logit, q from 3e-4 to 1 - 3e-4."""
    lo, hi = -8.0, 8.0
    level = lambda z: 1 / (1 + math.exp(-z))
    f_lo, f_hi = limit(level(lo)) - target, limit(level(hi)) - target
    assert f_lo > 0 > f_hi
    side = 0
    for _ in range(200):
        z = (lo * f_hi - hi * f_lo) / (f_hi - f_lo)
        fz = limit(level(z)) - target
        if fz == 0 or hi - lo < 1e-14:
            break
        if fz > 0:
            lo, f_lo = z, fz
            if side == 1:
                f_hi *= 0.5
            side = 1
        else:
            hi, f_hi = z, fz
            if side == -1:
                f_lo *= 0.5
            side = -1
    return level(z)


@pytest.mark.parametrize("n, ybar, s, factor", [(3, 0.2, 0.3, 1.6), (15, 2.0767, 0.4272, 1.25),
                                                (15, 2.0767, 0.4272, 0.8), (120, 4.0, 2.0, 1.4)])
def test_pvalues_against_a_root_search_over_the_level(n, ybar, s, factor):
    # The confidence c at which the one-sided limit equals mu, found by a root search over
    # the limit's level (q = 1 - c for the upper limit), gives the p-value 1 - c.
    mu = factor * math.exp(ybar + s * s / 2)
    log_limit = lambda q: native.land_limit(n, ybar, s, q)
    less = velbrook.land_ci_summary(n, ybar, s, alternative="less", mu=mu).pvalue
    greater = velbrook.land_ci_summary(n, ybar, s, alternative="greater", mu=mu).pvalue
    q = _level_where(log_limit, math.log(mu))
    assert less == pytest.approx(q, rel=1e-11)
    assert greater == pytest.approx(1 - q, rel=1e-11)
    # The UMPU p-value: the level at which mu is an end of the UMPU interval.
    umpu = velbrook.land_ci_summary(n, ybar, s, method="umpu", mu=mu).pvalue
    end = 1 if factor > 1 else 0  # mu above the data: the upper end reaches it
    limit = lambda q: math.log(native.lognormal_interval_umpu(n, ybar, s, 1 - q)[end])
    if end == 1:
        alpha = _level_where(limit, math.log(mu))
    else:
        alpha = _level_where(lambda q: -limit(q), -math.log(mu))
    assert umpu == pytest.approx(alpha, rel=1e-9)


def test_a_pvalue_below_the_methods_resolution_is_zero_with_a_warning():
    with pytest.warns(RuntimeWarning, match=r"below 1e-300"):
        result = velbrook.land_ci_summary(40, 0.0, 0.5, alternative="greater", mu=1e-30)
    assert result.pvalue == 0


def test_an_unresolved_umpu_pvalue_is_nan_with_its_cause():
    # n = 3: the unbiased region's far end lies within the sliver next to the end of the
    # range that the record leaves out; the near tail alone was 9.9e-31 for 6.0e-29.
    with pytest.warns(RuntimeWarning) as record:
        result = velbrook.land_ci_summary(3, 20.26, 0.1, method="umpu", mu=1.0)
    assert math.isnan(result.pvalue)
    assert "the p-value for mu = 1.0 for n = 3, sdlog = 0.1 lies at a level too extreme for " \
           "the accuracy of Land's method; it is NaN" in [str(w.message) for w in record]


def test_a_tail_against_the_end_of_the_range_is_a_value_not_a_warning():
    # Three observations: u = sin(theta) has the density e^(c u) on (-1, 1), c = -3 r0/2,
    # so P(u < u0) = (1 - e^(c (1 + u0))) / (1 - e^(2c)), here with u0 within 3e-29 of -1.
    n, ybar, s, mu = 3, -1e14, 1.0, 1.0
    mp.mp.dps = 60
    x0 = mp.mpf(ybar) - mp.log(mu)
    r0 = mp.sqrt(x0 ** 2 + mp.mpf(2) * s ** 2 / 3)
    c = -3 * r0 / 2
    truth = -mp.expm1(c * (1 + x0 / r0)) / -mp.expm1(2 * c)
    with pytest.warns(RuntimeWarning) as record:
        result = velbrook.land_ci_summary(n, ybar, s, alternative="less", mu=mu)
    # the limit and the estimate, exp of about -1e14, are rightly flagged; the p-value is not
    assert [str(w.message) for w in record] == [
        "the upper limit at level 0.95 for n = 3, sdlog = 1.0 is below the smallest double "
        "(4.9e-324); it is 0",
        "the estimate for n = 3, sdlog = 1.0 is below the smallest double (4.9e-324); it is 0"]
    assert result.pvalue == pytest.approx(float(truth), rel=1e-9)


# ---------------------------------------------------------------------------------------
# Bad input and limits beyond reach

BAD = [
    (velbrook.land_ci, (["a", "b", "c"],), {}, "'x' must be a numeric array"),
    (velbrook.land_ci, ([True, False, True],), {}, "'x' must be a numeric array"),
    (velbrook.land_ci, ([1, None, 3, 4],), {}, "'x' must be a numeric array"),
    (velbrook.land_ci, ([1, np.nan, 3, 4],), {"nan_policy": "raise"},
     "'x' contains NaN at x[1]; use nan_policy='omit' to drop NaN or 'propagate' to give "
     "NaN results"),
    (velbrook.land_ci, ([[1, 2], [3, 4], [5, np.nan]],), {"nan_policy": "raise"},
     "'x' contains NaN at x[2, 1]; use nan_policy='omit' to drop NaN or 'propagate' to give "
     "NaN results"),
    (velbrook.land_ci, ([[1, 2], [3, -4], [5, 6]],), {},
     "'x' must contain only positive finite values, but x[1, 1] is -4"),
    (velbrook.land_ci, ([[1, 2], [3, 4], [5, 6]],), {"axis": 1},
     "'x' must have at least 3 usable values in x[0, :], not 2"),
    (velbrook.land_ci, ([[1, 2, 4], [3, 3, 3]],), {"axis": -1},
     "'x' has all values equal: the standard deviation of its logarithms is 0 in x[1, :]"),
    (velbrook.land_ci, ([[1, 2, 4], [3, 3, 3]],), {"axis": 2},
     "'axis' must be None or an integer from -2 to 1"),
    (velbrook.land_ci, (CONC,), {"axis": 0.0}, "'axis' must be None or an integer from -1 to 0"),
    (velbrook.land_ci, ([[1, 2, 4], [3, 3, 3]],), {"axis": -3},
     "'axis' must be None or an integer from -2 to 1"),
    (velbrook.land_ci, (CONC,), {"axis": -2}, "'axis' must be None or an integer from -1 to 0"),
    # no values at all, or samples of none
    (velbrook.land_ci, ([],), {}, "'x' must have at least 3 usable values, not 0"),
    (velbrook.land_ci, (np.empty(0),), {"axis": None},
     "'x' must have at least 3 usable values, not 0"),
    (velbrook.land_ci, (np.empty((0, 2)),), {},
     "'x' must have at least 3 usable values in x[:, 0], not 0"),
    (velbrook.land_ci, (np.empty((4, 0)),), {"axis": 1},
     "'x' must have at least 3 usable values in x[0, :], not 0"),
    (velbrook.land_ci, ([np.nan, np.nan, 1.0, 2.0, -3.0, 4.0],), {"nan_policy": "omit"},
     "'x' must contain only positive finite values, but x[4] is -3.0"),
    (velbrook.land_ci, (np.ma.masked_array([5.0, 1.0, 2.0, 0.0], mask=[1, 0, 0, 0]),), {},
     "'x' must contain only positive finite values, but x[3] is 0.0"),
    (velbrook.land_ci, (CONC,), {"mu": [1.0, 2.0]},
     "'mu' (2,) does not fit the samples' shape ()"),
    (velbrook.land_ci, ([1, 2, 0, 4],), {},
     "'x' must contain only positive finite values, but x[2] is 0"),
    (velbrook.land_ci, ([1.0, -2.0, 3.0],), {},
     "'x' must contain only positive finite values, but x[1] is -2.0"),
    (velbrook.land_ci, ([1, 2, np.inf],), {},
     "'x' must contain only positive finite values, but x[2] is inf"),
    (velbrook.land_ci, ([1, 2],), {}, "'x' must have at least 3 usable values, not 2"),
    (velbrook.land_ci, (5.0,), {}, "'x' must have at least 3 usable values, not 1"),
    (velbrook.land_ci, ([1, np.nan, 2, np.nan],), {"nan_policy": "omit"},
     "'x' must have at least 3 usable values, not 2"),
    (velbrook.land_ci, ([2.5] * 4,), {},
     "'x' has all values equal: the standard deviation of its logarithms is 0"),
    (velbrook.land_ci, ([0.1] * 7,), {},
     "'x' has all values equal: the standard deviation of its logarithms is 0"),
    (velbrook.land_ci, (CONC,), {"nan_policy": "drop"},
     "'nan_policy' must be one of 'propagate', 'omit' or 'raise'"),
    (velbrook.land_ci, (CONC,), {"confidence_level": 1},
     "'confidence_level' must be a single number strictly between 0 and 1"),
    (velbrook.land_ci, (CONC,), {"confidence_level": 0.0},
     "'confidence_level' must be a single number strictly between 0 and 1"),
    (velbrook.land_ci, (CONC,), {"confidence_level": [0.9, 0.95]},
     "'confidence_level' must be a single number strictly between 0 and 1"),
    (velbrook.land_ci, (CONC,), {"confidence_level": np.nan},
     "'confidence_level' must be a single number strictly between 0 and 1"),
    (velbrook.land_ci, (CONC,), {"confidence_level": "0.95"},
     "'confidence_level' must be a single number strictly between 0 and 1"),
    (velbrook.land_ci, (CONC,), {"confidence_level": True},
     "'confidence_level' must be a single number strictly between 0 and 1"),
    (velbrook.land_ci, (CONC,), {"alternative": "two_sided"},
     "'alternative' must be one of 'two-sided', 'less' or 'greater'"),
    (velbrook.land_ci, (CONC,), {"alternative": ["less"]},
     "'alternative' must be one of 'two-sided', 'less' or 'greater'"),
    (velbrook.land_ci, (CONC,), {"method": "exact"},
     "'method' must be one of 'equal-tailed', 'umpu', 'mle-bootstrap' or 'ros-land'"),
    (velbrook.land_ci, (CONC,), {"method": "umpu", "alternative": "less"},
     "'method' 'umpu' is a two-sided interval: use alternative='two-sided'"),
    (velbrook.land_ci, (CONC,), {"mu": 0},
     "'mu' must be None or a positive finite number, but mu is 0"),
    (velbrook.land_ci, (CONC,), {"mu": -3.0},
     "'mu' must be None or a positive finite number, but mu is -3"),
    (velbrook.land_ci, (CONC,), {"mu": math.inf},
     "'mu' must be None or a positive finite number, but mu is inf"),
    (velbrook.land_ci, (CONC,), {"mu": "9"}, "'mu' must be None or a positive finite number"),
    (velbrook.land_ci_summary, (2, 1.0, 1.0), {},
     "'n' must be a whole number of at least 3, but n is 2"),
    (velbrook.land_ci_summary, (15.5, 1.0, 1.0), {},
     "'n' must be a whole number of at least 3, but n is 15.5"),
    (velbrook.land_ci_summary, (math.inf, 1.0, 1.0), {},
     "'n' must be a whole number of at least 3, but n is inf"),
    (velbrook.land_ci_summary, ("15", 1.0, 1.0), {}, "'n' must be a whole number of at least 3"),
    (velbrook.land_ci_summary, ([10, 12, 2, 30], 1.0, 1.0), {},
     "'n' must be a whole number of at least 3, but n[2] is 2"),
    (velbrook.land_ci_summary, (15, [[1.0], [math.inf]], 1.0), {},
     "'meanlog' must be a finite number, but meanlog[1, 0] is inf"),
    (velbrook.land_ci_summary, (15, "2", 1.0), {}, "'meanlog' must be a finite number"),
    (velbrook.land_ci_summary, (15, 2.0, 0.0), {},
     "'sdlog' must be a positive finite number, but sdlog is 0"),
    (velbrook.land_ci_summary, (15, 2.0, [1.0, -2.0]), {},
     "'sdlog' must be a positive finite number, but sdlog[1] is -2"),
    (velbrook.land_ci_summary, ([15, 16], 2.0, [1.0, 2.0, 3.0]), {},
     "the arguments cannot be broadcast to one shape: 'n' (2,), 'meanlog' (), "
     "'sdlog' (3,)"),
    (velbrook.land_ci_summary, (15, 2.0, 1.0), {"confidence_level": 95},
     "'confidence_level' must be a single number strictly between 0 and 1"),
    (velbrook.land_h, ("a", 1.0), {}, "'n' must be numeric"),
    (velbrook.land_h, (10, None), {}, "'s' must be numeric"),
    (velbrook.land_h, ([2, 5], 1.0), {}, "'n' must be finite and at least 3"),
    (velbrook.land_h, (np.inf, 1.0), {}, "'n' must be finite and at least 3"),
    (velbrook.land_h, (5, -1.0), {}, "'s' must be positive and finite"),
    (velbrook.land_h, (5, 1.0, [0.5, 1.0]), {}, "'p' must lie strictly between 0 and 1"),
    (velbrook.land_h, (5, 1.0, 0.0), {}, "'p' must lie strictly between 0 and 1"),
    (velbrook.land_h, (5, 1.0, [-0.1, np.nan]), {}, "'p' must lie strictly between 0 and 1"),
    (velbrook.land_h, ([5, 6], [1.0, 2.0, 3.0]), {},
     "'n', 's' and 'p' cannot be broadcast to one shape"),
]


@pytest.mark.parametrize("f, args, kwargs, message", BAD)
def test_bad_input_is_a_value_error_naming_the_argument(f, args, kwargs, message):
    with pytest.raises(ValueError) as error:
        f(*args, **kwargs)
    assert str(error.value) == message




def test_a_limit_beyond_reach_is_nan_with_a_warning():
    with pytest.warns(RuntimeWarning) as record:
        fit = velbrook.land_ci_summary(3, 0.0, 1.0, confidence_level=1 - 1e-6,
                                       alternative="less")
    assert [str(w.message) for w in record] == [
        "the upper limit at level 0.999999 for n = 3, sdlog = 1.0 is beyond the reach of "
        "Land's method; it is NaN"]
    assert math.isnan(fit.confidence_interval().high)
    with pytest.warns(RuntimeWarning) as record:
        h = velbrook.land_h([3, 3, np.nan], 1.0, [0.5, 1 - 1e-6, 0.5])
    assert [str(w.message) for w in record] == [
        "Land's H for n = 3, s = 1.0, p = 0.999999 is beyond the reach of Land's method; it "
        "is NaN (1 of 3 values)"]
    assert np.isnan(h[1:]).all() and np.isfinite(h[0])
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        velbrook.land_ci_summary(3, 0.0, 1.0, alternative="less")


def test_rescaling_the_data_rescales_the_limits_and_the_estimate():
    base = {m: velbrook.land_ci(CONC, method=m) for m in ("equal-tailed", "umpu")}
    for k in (1e-3, 7.0, 1e4):
        for method, fit in base.items():
            scaled = velbrook.land_ci(k * CONC, method=method)
            assert np.allclose(scaled.confidence_interval(), np.multiply(k, fit.confidence_interval()),
                               rtol=1e-12, atol=0)
            assert scaled.estimate == pytest.approx(k * fit.estimate, rel=1e-12)


# ---------------------------------------------------------------------------------------
# The same numbers as the R package, where it is installed (make test installs it first).

@pytest.mark.skipif(r_library() is None, reason="the R package is not installed")
def test_agrees_with_r():
    script = r"""
      suppressPackageStartupMessages(library(Velbrook))
      h <- land_h(c(3, 5, 15, 40), c(0.3, 1, 0.4272, 2.5), c(0.05, 0.5, 0.95, 0.99))
      a <- land_ci(concentrations)$conf.int
      b <- land_ci_summary(15, 2.0767, 0.4272, alternative = "less")$conf.int
      c <- land_ci(concentrations, conf.level = 0.9, alternative = "greater")$conf.int
      p <- c(land_ci(concentrations, alternative = "less", mu = 10)$p.value,
             land_ci(concentrations, alternative = "greater", mu = 7)$p.value,
             land_ci(concentrations, mu = 9.5)$p.value)
      cat(sprintf("%a", c(h, a, b[2], c[1], p)), sep = "\n")
    """
    out = subprocess.run(["Rscript", "-e", script], capture_output=True, text=True, check=True,
                         env={**os.environ, "R_LIBS": r_library()}).stdout.split()
    values = [float.fromhex(v) for v in out]
    h = velbrook.land_h([3, 5, 15, 40], [0.3, 1, 0.4272, 2.5], [0.05, 0.5, 0.95, 0.99])
    assert h.tolist() == values[:4]  # the same native calls: identical bits
    # The limits: the same H values, combined on the data scale in a different order.
    ours = [*velbrook.land_ci(CONC).confidence_interval(),
            velbrook.land_ci_summary(15, 2.0767, 0.4272, alternative="less").confidence_interval().high,
            velbrook.land_ci(CONC, confidence_level=0.9, alternative="greater").confidence_interval().low]
    assert ours == pytest.approx(values[4:8], rel=1e-14)
    # R finds its p-values by a root search over the level through the limits; here they
    # are one value of the tilted t distribution function.
    ps = [velbrook.land_ci(CONC, alternative="less", mu=10).pvalue,
          velbrook.land_ci(CONC, alternative="greater", mu=7).pvalue,
          velbrook.land_ci(CONC, mu=9.5).pvalue]
    assert ps == pytest.approx(values[8:], rel=1e-9)


@pytest.mark.skipif(r_library() is None, reason="the R package is not installed")
def test_the_report_says_what_r_prints():
    # R's print() of the same results: its statement and hypothesis lines, and its p-value.
    calls = [("alternative = 'less'", {"alternative": "less"}),
             ("conf.level = 0.9, alternative = 'greater', mu = 6",
              {"confidence_level": 0.9, "alternative": "greater", "mu": 6}),
             ("conf.level = 0.99, mu = 9", {"confidence_level": 0.99, "mu": 9}),
             ("alternative = 'less', mu = 12", {"alternative": "less", "mu": 12})]
    script = "suppressPackageStartupMessages(library(Velbrook))\n" + "\n".join(
        f"print(land_ci(concentrations, {r})); cat('----\\n')" for r, _ in calls)
    out = subprocess.run(["Rscript", "-e", script], capture_output=True, text=True, check=True,
                         env={**os.environ, "R_LIBS": r_library()}).stdout
    printed = out.split("----\n")
    for (r, kwargs), text in zip(calls, printed):
        r_lines = text.split("\n")
        ours = str(velbrook.land_ci(CONC, **kwargs)).split("\n")
        at = next(i for i, line in enumerate(r_lines) if " percent " in line)
        statement = r_lines[at:at + (2 if r_lines[at].endswith(":") else 1)]
        assert statement[0] in ours, r
        assert ours[ours.index(statement[0]):][:len(statement)] == statement, r
        for line in r_lines:
            if line.startswith("alternative hypothesis"):
                assert line in ours, r
            if "p-value = " in line:
                assert ours[3].endswith(line[line.index(", p-value"):]), r


# ---------------------------------------------------------------------------------------
# Arrays of samples and of groups: axis, masks, NaN policies, per-element checks

def _fields(result):
    return [result.estimate, result.n, result.meanlog, result.sdlog, result.pvalue,
            *result.confidence_interval()]


def _same_bits(a, b):
    return np.asarray(a, float).tobytes() == np.asarray(b, float).tobytes()


SAMPLES_2D = np.array([[0.31, 2.2, 1.7], [0.05, 4.4, 0.9], [3.0, 1.1, 8.0], [2.5, 0.7, 1.3]])


@pytest.mark.parametrize("alternative, method, mu", [("two-sided", "equal-tailed", None),
                                                     ("less", "equal-tailed", 2.0),
                                                     ("greater", "equal-tailed", 0.5),
                                                     ("two-sided", "umpu", 1.5)])
def test_each_slice_along_axis_is_one_sample(alternative, method, mu):
    kw = dict(alternative=alternative, method=method, mu=mu)
    for axis in (0, 1, -1):
        result = velbrook.land_ci(SAMPLES_2D, axis=axis, **kw)
        rows = np.moveaxis(SAMPLES_2D, axis, 0)
        for j in range(SAMPLES_2D.shape[1 - axis % 2]):
            one = velbrook.land_ci(np.take(SAMPLES_2D, j, axis=1 - axis % 2), **kw)
            for got, want in zip(_fields(result), _fields(one)):
                assert _same_bits(np.asarray(got)[j], want)
        assert rows.shape[0] == SAMPLES_2D.shape[axis]
    whole = velbrook.land_ci(SAMPLES_2D, axis=None, **kw)
    flat = velbrook.land_ci(SAMPLES_2D.ravel(), **kw)
    assert all(_same_bits(a, b) for a, b in zip(_fields(whole), _fields(flat)))
    cube = velbrook.land_ci(SAMPLES_2D.reshape(2, 2, 3), axis=2, **kw)
    assert cube.n.shape == (2, 2)
    assert _same_bits(cube.estimate[1, 0], velbrook.land_ci(SAMPLES_2D[2], **kw).estimate)


@pytest.mark.parametrize("shape, axis, first_slice", [
    ((15,), -1, None), ((4, 3), -2, "x[:, 0]"), ((4, 3), -1, "x[0, :]"),
    ((3, 4, 5), -3, "x[:, 0, 0]"), ((3, 4, 5), -2, "x[0, :, 0]")])
def test_a_negative_axis_counts_from_the_end(shape, axis, first_slice):
    # The samples along axis -k are those along ndim - k, and those moved to the front.
    x = np.exp(np.random.default_rng(11).normal(1.0, 0.8, shape))
    kw = dict(alternative="greater", mu=2.0)
    negative = velbrook.land_ci(x, axis=axis, **kw)
    positive = velbrook.land_ci(x, axis=axis + len(shape), **kw)
    moved = velbrook.land_ci(np.moveaxis(x, axis, 0), axis=0, **kw)
    for other in (positive, moved):
        assert all(_same_bits(a, b) for a, b in zip(_fields(negative), _fields(other)))
    lines = str(negative).split("\n")
    if first_slice is None:  # one sample: numbers, and a report without slices
        assert type(negative.n) is int and type(negative.estimate) is float
        assert not any(line.startswith("x") for line in lines)
    else:
        assert any(line.startswith(first_slice + " ") for line in lines), lines


def test_no_samples_give_empty_results():
    # Three values in each of no samples, or no groups of summaries: arrays of size 0.
    for result in (velbrook.land_ci(np.empty((3, 0))),
                   velbrook.land_ci_summary([], [], [], mu=[])):
        assert all(np.shape(v) == (0,) for v in _fields(result))
        assert all(np.shape(v) == (0,) for v in result.confidence_interval(0.8))


def test_masked_values_are_left_out():
    masked = np.ma.masked_array([1.0, 2.0, 100.0, 3.0], mask=[0, 0, 1, 0])
    assert all(_same_bits(a, b) for a, b in
               zip(_fields(velbrook.land_ci(masked)), _fields(velbrook.land_ci([1.0, 2.0, 3.0]))))
    # A masked NaN is left out whatever the policy; masks and axis together.
    grid = np.ma.masked_array(SAMPLES_2D.copy(), mask=np.zeros(SAMPLES_2D.shape, bool))
    grid[1, 2] = np.nan
    grid[1, 2] = np.ma.masked
    result = velbrook.land_ci(grid, axis=0, nan_policy="raise")
    assert result.n.tolist() == [4, 4, 3]
    assert _same_bits(result.estimate[2], velbrook.land_ci(SAMPLES_2D[[0, 2, 3], 2]).estimate)


def test_nan_policies():
    x = np.array([0.31, 2.2, 1.7, 0.05, 4.4, 0.9])
    with_nan = np.r_[np.nan, x, np.nan]
    omitted = velbrook.land_ci(with_nan, nan_policy="omit")
    assert all(_same_bits(a, b) for a, b in zip(_fields(omitted), _fields(velbrook.land_ci(x))))
    # propagate (the default): NaN results for the samples holding NaN, silently; the
    # other samples as they are.
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        one = velbrook.land_ci(with_nan, mu=2.0)
        grid = SAMPLES_2D.copy()
        grid[2, 1] = np.nan
        many = velbrook.land_ci(grid, mu=2.0)
    assert all(np.isnan(v) for v in _fields(one))
    assert all(np.isnan(np.asarray(v)[1]) for v in _fields(many))
    for j in (0, 2):
        single = velbrook.land_ci(SAMPLES_2D[:, j], mu=2.0)
        assert all(_same_bits(np.asarray(a)[j], b) for a, b in zip(_fields(many), _fields(single)))
    # A bad value is an error under every policy, even in a sample that holds NaN.
    for policy in ("propagate", "omit"):
        with pytest.raises(ValueError, match=r"x\[3\] is -1.0"):
            velbrook.land_ci([np.nan, 1.0, 2.0, -1.0, 3.0], nan_policy=policy)


def test_pandas_nullable_and_xarray_samples():
    pd = pytest.importorskip("pandas")
    series = pd.Series([1.0, 2.0, pd.NA, 4.0, 3.5], dtype="Float64")
    plain = velbrook.land_ci([1.0, 2.0, 4.0, 3.5])
    assert _same_bits(velbrook.land_ci(series, nan_policy="omit").estimate, plain.estimate)
    assert np.isnan(velbrook.land_ci(series).estimate)
    frame = pd.DataFrame({"a": SAMPLES_2D[:, 0], "b": SAMPLES_2D[:, 1]}).astype("Float64")
    assert _same_bits(velbrook.land_ci(frame).estimate,
                      velbrook.land_ci(SAMPLES_2D[:, :2]).estimate)
    with pytest.raises(ValueError, match="'x' must be a numeric array"):
        velbrook.land_ci(pd.Series([True, False, True], dtype="boolean"))


def test_groups_broadcast_and_match_single_calls():
    n = np.array([[5], [12], [40]])
    ybar = np.array([0.3, -1.2])
    s = np.array([0.4, 1.7])
    mu = np.array([[1.5, 0.5], [2.0, 0.2], [1.1, 0.4]])
    for alternative, method in (("two-sided", "equal-tailed"), ("less", "equal-tailed"),
                                ("greater", "equal-tailed"), ("two-sided", "umpu")):
        many = velbrook.land_ci_summary(n, ybar, s, 0.9, alternative, method, mu)
        assert many.estimate.shape == (3, 2)
        for i in range(3):
            for j in range(2):
                one = velbrook.land_ci_summary(int(n[i, 0]), ybar[j], s[j], 0.9, alternative,
                                               method, mu[i, j])
                assert all(_same_bits(np.asarray(a)[i, j], b)
                           for a, b in zip(_fields(many), _fields(one)))
                assert type(one.n) is int and type(one.estimate) is float


def test_a_group_beyond_reach_is_named_and_the_others_computed():
    with pytest.warns(RuntimeWarning) as record:
        many = velbrook.land_ci_summary([10, 3, 20, 3], 0.0, [0.5, 1.0, 0.8, 2.0],
                                        confidence_level=1 - 1e-6, alternative="less")
    assert [str(w.message) for w in record] == [
        "the upper limit at level 0.999999 for group [1] (n = 3, sdlog = 1.0) is beyond the "
        "reach of Land's method; it is NaN (2 of 4 groups)"]
    assert all(w.filename == __file__ for w in record)
    high = many.confidence_interval().high
    assert np.isnan(high[[1, 3]]).all()
    assert high[2] == velbrook.land_ci_summary(20, 0.0, 0.8, confidence_level=1 - 1e-6,
                                               alternative="less").confidence_interval().high


def test_nan_in_each_argument_of_a_group_gives_nan_for_that_group_only():
    base = dict(n=[10.0, 12.0], meanlog=[1.0, 0.5], sdlog=[0.5, 0.9], mu=[2.0, 2.0])
    for name in base:
        args = {k: list(v) for k, v in base.items()}
        args[name][0] = np.nan
        with warnings.catch_warnings():
            warnings.simplefilter("error")
            result = velbrook.land_ci_summary(**args)
        values = [np.asarray(v) for v in (result.pvalue, result.estimate,
                                           *result.confidence_interval())]
        affected = values[:1] if name == "mu" else values  # mu is only the test's
        assert all(np.isnan(v[0]) for v in affected), name
        assert all(np.isfinite(v[1]) for v in values), name


def test_the_result_recomputes_its_interval_at_another_level():
    result = velbrook.land_ci_summary([15, 30], 2.0767, 0.4272, alternative="greater")
    assert result.confidence_interval() == result.confidence_interval(None)
    again = result.confidence_interval(confidence_level=0.8)
    fresh = velbrook.land_ci_summary([15, 30], 2.0767, 0.4272, 0.8, "greater")
    assert _same_bits(again.low, fresh.confidence_interval().low)
    assert np.isinf(again.high).all()
    assert np.isnan(result.pvalue).all() and result.mu is None
    with pytest.raises(ValueError, match="'confidence_level' must be a single number"):
        result.confidence_interval(confidence_level=1.5)


def _finney_g(n, s):
    """Finney's g_n(s^2/2) = 0F1(; (n - 1)/2; (n - 1)^2 s^2 / (4n)) from its series, summed
    in 50-digit arithmetic until the terms fall (z_k < 1/2) below 1e-45 of the sum."""
    mp.mp.dps = 50
    n = mp.mpf(n)
    a, z = (n - 1) / 2, (n - 1) ** 2 * mp.mpf(s) ** 2 / (4 * n)
    term = total = mp.mpf(1)
    k = 0
    while True:
        k += 1
        term *= z / (k * (a + k - 1))
        total += term
        if z < k * (a + k) / 2 and term < total * mp.mpf(10) ** -45:
            return total


def test_the_estimate_is_finneys_series_over_the_double_range():
    # Each (n, s) with meanlog 1 and with the meanlog that puts the estimate near 1e307 and
    # near 1e-307: the plain series overflows in its terms (n^2 s^2 large) or needs
    # exp(meanlog) beyond the double range, the estimate itself being finite. The core sums
    # the series once for every interface, to a few units in the last place (measured
    # 2.2e-16 here; the series summed in doubles, as this package once did, was 1.9e-13 off).
    cases = []
    for n in (3, 15, 100, 1e4, 1e6, 1e15, 1e300):
        for s in (1e-8, 0.4272, 3, 37) + ((300,) if n in (3, 100) else ()):
            g = _finney_g(n, s)
            for ybar in (1.0, float(mp.log(mp.mpf("1e307") / g)),
                         float(mp.log(mp.mpf("1e-307") / g))):
                truth = mp.exp(ybar) * g
                if truth < mp.mpf("1e308"):
                    cases.append((n, ybar, s, truth))
    for n, ybar, s in [(2e154, 1.0, 0.5), (15, -800.0, 40.0), (1000, 600.0, 4.0),
                       (3, 0.2, 0.3)]:
        cases.append((n, ybar, s, mp.exp(ybar) * _finney_g(n, s)))
    n, ybar, s = (np.array([c[i] for c in cases]) for i in range(3))
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # the limits may be beyond reach here
        estimate = velbrook.land_ci_summary(n, ybar, s).estimate
    errors = [float(abs(mp.mpf(e) - c[3]) / c[3]) for e, c in zip(estimate, cases)]
    worst = int(np.argmax(errors))
    assert errors[worst] <= 6e-16, cases[worst][:3]
    # The example of an estimate that a plain sum of the series overflows (R gives
    # 3.2022608756e297).
    assert f"{velbrook.land_ci_summary(1e6, 1, 37).estimate:.10e}" == "3.2022608756e+297"


def test_an_estimate_beyond_the_double_range_is_flagged():
    # exp(meanlog) alone overflows or underflows; s = 1000 at n = 1e6 is e^500000 (the core
    # decides it from bounds of the series, which it does not sum).
    cases = [((15, 710.0, 0.4), math.inf, "the estimate for n = 15, sdlog = 0.4 exceeds the "
              "largest double (1.8e308); it is inf"),
             ((1e6, 0.0, 1000.0), math.inf, "the estimate for n = 1000000, sdlog = 1000.0 "
              "exceeds the largest double (1.8e308); it is inf"),
             ((15, -800.0, 0.4), 0.0, "the estimate for n = 15, sdlog = 0.4 is below the "
              "smallest double (4.9e-324); it is 0")]
    for args, value, message in cases:
        with pytest.warns(RuntimeWarning) as record:
            result = velbrook.land_ci_summary(*args)
        assert result.estimate == value
        assert message in [str(w.message) for w in record], args


def test_each_nan_limit_names_its_cause_and_level():
    cases = [
        # the upper limit at a level whose complement rounds to 1
        (dict(confidence_level=1e-20, alternative="less"),
         "the upper limit at level 1e-20 for n = 10, sdlog = 0.5 cannot be computed: the "
         "level it needs rounds to 1 in double precision; it is NaN"),
        # two-sided: the level named is the interval's
        (dict(n=3, sdlog=2.0, confidence_level=1 - 1e-6),
         "the upper limit at level 0.999999 for n = 3, sdlog = 2.0 is beyond the reach of "
         "Land's method; it is NaN"),
        (dict(n=3, sdlog=2.0, confidence_level=1 - 1e-6, method="umpu"),
         "the upper limit at level 0.999999 for n = 3, sdlog = 2.0 is beyond the reach of "
         "Land's method; it is NaN"),
        # a lower limit needs the quantile at the confidence level itself, which the core
        # does not resolve above 1 - 1e-7 (at 1 - 1e-15 it was 2.32 against about 2.635)
        (dict(n=500, meanlog=1.0, sdlog=0.1, confidence_level=1 - 1e-15,
              alternative="greater"),
         "the lower limit at level 0.999999999999999 for n = 500, sdlog = 0.1 is at a level "
         "too extreme for the accuracy of Land's method; it is NaN"),
        # the equal-tailed lower limit at 1 - 1.5e-7 needs the quantile at 1 - 7.5e-8, its
        # upper limit the one at 7.5e-8, which is resolved
        (dict(n=15, meanlog=1.0, confidence_level=1 - 1.5e-7),
         "the lower limit at level 0.99999985 for n = 15, sdlog = 0.5 is at a level too "
         "extreme for the accuracy of Land's method; it is NaN"),
    ]
    for kwargs, message in cases:
        args = {"n": 10, "meanlog": 0.0, "sdlog": 0.5, **kwargs}
        with pytest.warns(RuntimeWarning) as record:
            velbrook.land_ci_summary(**args)
        assert message in [str(w.message) for w in record], [str(w.message) for w in record]
        assert all(w.filename == __file__ for w in record)


def test_land_h_nan_in_each_argument_and_the_cause_of_a_nan():
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        for args in ([np.nan, 1.0, 0.9], [10, np.nan, 0.9], [10, 1.0, np.nan]):
            assert math.isnan(velbrook.land_h(*args))
    with pytest.warns(RuntimeWarning) as record:
        h = velbrook.land_h(10, 0.5, [0.5, 1e-20, 1e-30])
    assert [str(w.message) for w in record] == [
        "Land's H for n = 10, s = 0.5, p = 1e-20 cannot be computed: the level it needs "
        "rounds to 1 in double precision; it is NaN (2 of 3 values)"]
    assert record[0].filename == __file__
    assert np.isfinite(h[0]) and np.isnan(h[1:]).all()
    # below 1e-7 the level is too extreme for the accuracy, above 1 - 1e-4 (n = 3) beyond
    # the method's reach: one warning for each cause
    with pytest.warns(RuntimeWarning) as record:
        h = velbrook.land_h([10, 10, 10, 3], 1.0, [1e-6, 1e-8, 1e-15, 1 - 1e-6])
    assert [str(w.message) for w in record] == [
        "Land's H for n = 10, s = 1.0, p = 1e-08 is at a level too extreme for the accuracy "
        "of Land's method; it is NaN (2 of 4 values)",
        "Land's H for n = 3, s = 1.0, p = 0.999999 is beyond the reach of Land's method; it "
        "is NaN (1 of 4 values)"]
    assert np.isfinite(h[0]) and np.isnan(h[1:]).all()
    # H's own causes, where the limits are still resolved: an s whose square underflows, and
    # so many observations that the root of Land's equation cannot hold H's digits
    with pytest.warns(RuntimeWarning) as record:
        h = velbrook.land_h([10, 1e20, 15], [1e-151, 0.5, 1e-15], 0.95)
    assert [str(w.message) for w in record] == [
        "Land's H for n = 1e+20, s = 0.5, p = 0.95 cannot be held to 1e-9 by the digits of the "
        "root of Land's equation; it is NaN (1 of 3 values)",
        "Land's H for n = 10, s = 1e-151, p = 0.95 is not resolved for s below 1e-150, where "
        "s^2 underflows; it is NaN (1 of 3 values)"]
    assert np.isnan(h[:2]).all() and h[2] == pytest.approx(1.7015872496264, abs=1e-9)  # t_0.95(14) sqrt(14/15)


def test_limits_beyond_the_double_range_are_flagged():
    with pytest.warns(RuntimeWarning) as record:
        result = velbrook.land_ci([1.0, 1e300, 5.0])
    messages = [str(w.message) for w in record]
    assert any(m.startswith("the upper limit at level 0.95 for n = 3, sdlog = ") and
               m.endswith("exceeds the largest double (1.8e308); it is inf") for m in messages)
    assert result.confidence_interval().high == math.inf
    with pytest.warns(RuntimeWarning, match="the lower limit at level 0.95 for n = 10, "
                      r"sdlog = 0.5 is below the smallest double \(4.9e-324\); it is 0"):
        velbrook.land_ci_summary(10, -800.0, 0.5, alternative="greater")
