"""Land's exact limits and test for a lognormal mean, with SciPy's conventions.

The numbers all come from the native core (``velbrook.native``); this layer checks the
arguments, picks the native function for the alternative and method, and packs the result.
"""

import collections
import dataclasses
import math
import numbers
import warnings

import numpy as np

from . import native

ConfidenceInterval = collections.namedtuple("ConfidenceInterval", ["low", "high"])
ConfidenceInterval.__doc__ = "A confidence interval (low, high) for the lognormal mean."

_ALTERNATIVES = ("two-sided", "less", "greater")
_METHODS = ("equal-tailed", "umpu")
_NAN_POLICIES = ("raise", "omit")


@dataclasses.dataclass(frozen=True)
class LandResult:
    """The result of :func:`land_ci` and :func:`land_ci_summary`.

    Attributes
    ----------
    confidence_interval : ConfidenceInterval
        ``(low, high)``: ``(0, U)`` for "less", ``(L, inf)`` for "greater".
    estimate : float
        The minimum-variance unbiased estimate of the mean, exp(ybar) g_n(s^2/2) with
        Finney's g; a little below exp(ybar + s^2/2).
    n : int
        The sample size.
    meanlog, sdlog : float
        The mean and standard deviation of the logarithms.
    pvalue : float or None
        The p-value of Land's exact test of the mean against ``mu``; None without ``mu``.
    mu, alternative, confidence_level, method
        The arguments the result was computed with.
    """

    confidence_interval: ConfidenceInterval
    estimate: float
    n: int
    meanlog: float
    sdlog: float
    pvalue: object
    mu: object
    alternative: str
    confidence_level: float
    method: str


def _is_real_scalar(value):
    return isinstance(value, numbers.Real) and not isinstance(value, (bool, np.bool_))


def _check_confidence_level(confidence_level):
    if not (_is_real_scalar(confidence_level) and 0 < confidence_level < 1):
        raise ValueError("'confidence_level' must be a single number strictly between 0 and 1")
    return float(confidence_level)


def _check_choice(value, name, choices):
    if not (isinstance(value, str) and value in choices):
        listed = ", ".join(repr(c) for c in choices[:-1]) + " or " + repr(choices[-1])
        raise ValueError(f"'{name}' must be one of {listed}")
    return value


def _check_mu(mu):
    if mu is None:
        return None
    if not (_is_real_scalar(mu) and 0 < mu < math.inf):
        raise ValueError("'mu' must be None or a single positive finite number")
    return float(mu)


def _finney_g(n, t):
    # g_n(t) = 0F1(; (n - 1)/2; (n - 1)^2 t / (2n)), summed term by term: each term is the
    # last times (n - 1)^2 t / (n k (n + 2k - 3)), so the terms stay positive and the series
    # converges like that of exp. The same sum, in the same order, as the R package's.
    total = term = 1.0
    for k in range(1, 1001):
        term = term * (n - 1) ** 2 * t / (n * k * (n + 2 * k - 3))
        total = total + term
        if term <= 1e-17 * total:
            break
    return total


def _warn_unreached(side, n, s, level):
    warnings.warn(
        f"the {side} limit is beyond the reach of Land's method for n = {n}, sdlog = {s!r} "
        f"at level {level!r}; it is NaN", RuntimeWarning, stacklevel=4)


def _land_result(n, ybar, s, confidence_level, alternative, method, mu):
    confidence_level = _check_confidence_level(confidence_level)
    alternative = _check_choice(alternative, "alternative", _ALTERNATIVES)
    method = _check_choice(method, "method", _METHODS)
    if method == "umpu" and alternative != "two-sided":
        raise ValueError("'method' 'umpu' is a two-sided interval: use alternative='two-sided'")
    mu = _check_mu(mu)
    nf = float(n)

    if method == "umpu":
        low, high = native.lognormal_interval_umpu(nf, ybar, s, confidence_level)
        levels = (confidence_level, confidence_level)
    elif alternative == "two-sided":
        low, high = native.lognormal_interval_equal_tailed(nf, ybar, s, confidence_level)
        level = 1 - (1 - confidence_level) * 0.5
        levels = (level, level)
    elif alternative == "less":
        low, high = 0.0, native.lognormal_ucl(nf, ybar, s, confidence_level)
        levels = (None, confidence_level)
    else:
        low, high = native.lognormal_lcl(nf, ybar, s, confidence_level), math.inf
        levels = (confidence_level, None)
    if math.isnan(low):
        _warn_unreached("lower", n, s, levels[0])
    if math.isnan(high):
        _warn_unreached("upper", n, s, levels[1])

    pvalue = None
    if mu is not None:
        if method == "umpu":
            pvalue = native.lognormal_pvalue_umpu(nf, ybar, s, mu)
        elif alternative == "less":
            pvalue = native.lognormal_pvalue_less(nf, ybar, s, mu)
        elif alternative == "greater":
            pvalue = native.lognormal_pvalue_greater(nf, ybar, s, mu)
        else:
            pvalue = native.lognormal_pvalue_two_sided(nf, ybar, s, mu)
        if math.isnan(pvalue):
            warnings.warn(
                f"the p-value for mu = {mu!r} is beyond the reach of Land's method for "
                f"n = {n}, sdlog = {s!r}; it is NaN", RuntimeWarning, stacklevel=3)
        elif pvalue == 0:
            # The distribution's range ends where its density is e^-700 of its peak.
            warnings.warn(
                f"the p-value for mu = {mu!r} is below 1e-300, the smallest that Land's "
                f"method resolves here; 0 is returned", RuntimeWarning, stacklevel=3)

    return LandResult(
        confidence_interval=ConfidenceInterval(low, high),
        estimate=math.exp(ybar) * _finney_g(nf, s * s / 2),
        n=n, meanlog=ybar, sdlog=s, pvalue=pvalue, mu=mu, alternative=alternative,
        confidence_level=confidence_level, method=method)


def land_ci(x, confidence_level=0.95, alternative="two-sided", method="equal-tailed", mu=None,
            nan_policy="raise"):
    """Land's exact confidence limits for the mean exp(mu + sigma^2/2) of a lognormal sample.

    Parameters
    ----------
    x : array_like
        The sample: at least 3 positive, finite values, not all equal.
    confidence_level : float
        Strictly between 0 and 1.
    alternative : {"two-sided", "less", "greater"}
        "less" gives the upper limit, (0, U); "greater" the lower limit, (L, inf).
    method : {"equal-tailed", "umpu"}
        The two-sided interval: equal tails, or the uniformly most powerful unbiased one
        (two-sided only).
    mu : float, optional
        A hypothesised mean: the result then carries the p-value of Land's exact test. The
        limit at confidence 1 - pvalue equals mu; for "two-sided" the p-value is twice the
        smaller one-sided one, at most 1 (equal-tailed), or the level at which mu is an end of
        the UMPU interval.
    nan_policy : {"raise", "omit"}
        NaN in ``x`` is an error, or is dropped.

    Returns
    -------
    LandResult

    Raises ``ValueError`` naming the argument for bad input; a limit that Land's method
    cannot reach is NaN with a ``RuntimeWarning``.
    """
    nan_policy = _check_choice(nan_policy, "nan_policy", _NAN_POLICIES)
    raw = np.asarray(x)
    if raw.dtype.kind not in "iuf" or raw.ndim > 1:
        raise ValueError("'x' must be a numeric vector")
    raw = raw.reshape(-1)
    missing = np.isnan(raw) if raw.dtype.kind == "f" else np.zeros(raw.shape, bool)
    if missing.any():
        if nan_policy == "raise":
            raise ValueError("'x' contains NaN; use nan_policy='omit' to drop them")
        raw = raw[~missing]
    values = raw.astype(float)
    bad = np.flatnonzero(~((values > 0) & np.isfinite(values)))
    if bad.size:
        i = bad[0]
        raise ValueError(
            f"'x' must contain only positive finite values, but x[{i}] is {raw[i]}")
    if values.size < 3:
        raise ValueError(f"'x' must have at least 3 usable values, not {values.size}")
    y = np.log(values)
    n = values.size
    ybar = math.fsum(y) / n
    s = math.sqrt(math.fsum((y - ybar) ** 2) / (n - 1))
    if np.all(values == values[0]) or not s > 0:
        raise ValueError(
            "'x' has all values equal: the standard deviation of its logarithms is 0")
    return _land_result(n, ybar, s, confidence_level, alternative, method, mu)


def land_ci_summary(n, meanlog, sdlog, confidence_level=0.95, alternative="two-sided",
                    method="equal-tailed", mu=None):
    """:func:`land_ci` from the sample size and the mean and standard deviation of the logs.

    ``n`` is a whole number of at least 3, ``meanlog`` a finite number and ``sdlog`` a
    positive finite number; the other arguments are those of :func:`land_ci`. The raw data
    and their exact summaries give identical results.
    """
    if not (_is_real_scalar(n) and math.isfinite(n) and n >= 3 and n == math.floor(n)):
        raise ValueError("'n' must be a single whole number of at least 3")
    if not (_is_real_scalar(meanlog) and math.isfinite(meanlog)):
        raise ValueError("'meanlog' must be a single finite number")
    if not (_is_real_scalar(sdlog) and math.isfinite(sdlog) and sdlog > 0):
        raise ValueError("'sdlog' must be a single positive finite number")
    return _land_result(int(n), float(meanlog), float(sdlog), confidence_level, alternative,
                        method, mu)


def land_h(n, s, p=0.95):
    """Land's H as the published tables give it: H_p in exp(ybar + s^2/2 + s H_p/sqrt(n - 1)),
    the upper confidence limit at level p for a lognormal mean (the lower limit at level p uses
    H at 1 - p).

    ``n``, ``s`` and ``p`` broadcast as NumPy arrays; scalars give a float. n must be finite
    and at least 3, s positive and finite, p strictly between 0 and 1; a NaN element gives
    NaN. Where Land's equation has no root within the method's search the value is NaN, with
    a ``RuntimeWarning``.
    """
    arrays = {}
    for name, value in (("n", n), ("s", s), ("p", p)):
        a = np.asarray(value)
        if a.dtype.kind not in "iuf":
            raise ValueError(f"'{name}' must be numeric")
        arrays[name] = a.astype(float)
    n_a, s_a, p_a = arrays["n"], arrays["s"], arrays["p"]
    checks = (("n", n_a, lambda v: (v >= 3) & np.isfinite(v), "finite and at least 3"),
              ("s", s_a, lambda v: (v > 0) & np.isfinite(v), "positive and finite"),
              ("p", p_a, lambda v: (v > 0) & (v < 1), "strictly between 0 and 1"))
    for name, a, ok, what in checks:
        with np.errstate(invalid="ignore"):
            if np.any(~np.isnan(a) & ~ok(a)):
                verb = "lie" if name == "p" else "be"
                raise ValueError(f"'{name}' must {verb} {what}")
    try:
        shape = np.broadcast_shapes(n_a.shape, s_a.shape, p_a.shape)
    except ValueError:
        raise ValueError("'n', 's' and 'p' cannot be broadcast to one shape") from None
    out = native.H(n_a, s_a, 1 - p_a)
    unreached = np.isnan(out) & ~(np.isnan(n_a) | np.isnan(s_a) | np.isnan(p_a))
    if np.any(unreached):
        first = np.unravel_index(np.flatnonzero(unreached)[0], shape) if shape else ()
        vals = [float(np.broadcast_to(a, shape)[first]) for a in (n_a, s_a, p_a)]
        warnings.warn(
            f"Land's H is beyond the method's reach for {int(np.sum(unreached))} of "
            f"{int(np.prod(shape, dtype=np.int64))} values (first: n = {vals[0]!r}, "
            f"s = {vals[1]!r}, p = {vals[2]!r}); NaN returned", RuntimeWarning, stacklevel=2)
    return out
