"""Land's exact limits and test for a lognormal mean, with SciPy's conventions.

The numbers all come from the native core (``velbrook.native``); this layer checks the
arguments, picks the native function for the alternative and method, runs it over every
group at once and packs the result. Checks and warnings name the element (or, for
:func:`land_ci`, the slice) of the user's array that they are about.
"""

from __future__ import annotations

import dataclasses
import math
from typing import Any, Callable, NamedTuple, Optional, Sequence, Tuple

import numpy as np
from numpy.typing import ArrayLike

from . import _checks, _format, native
from ._checks import warn

ALTERNATIVES = ("two-sided", "less", "greater")
# R's spelling, taken for SciPy's.
ALTERNATIVE_ALIASES = {"two.sided": "two-sided"}
METHODS = ("equal-tailed", "umpu")
NAN_POLICIES = ("propagate", "omit", "raise")

# The series of Finney's g is summed until a term adds less than this to the total, the
# total being rescaled by 2^-RESCALE_BITS (exactly) whenever it passes 2^RESCALE_BITS.
FINNEY_TOLERANCE = 1e-17
RESCALE_BITS = 600
# More terms than this would mean sdlog in the hundreds: the estimate is then NaN, with a
# warning, rather than a truncated sum.
FINNEY_MAX_TERMS = 100_000

class ConfidenceInterval(NamedTuple):
    """A confidence interval ``(low, high)`` for the lognormal mean: floats for one group,
    arrays of the groups' shape for several."""

    low: Any
    high: Any


@dataclasses.dataclass(frozen=True)
class _Groups:
    """What a result needs to recompute its interval at another level."""

    n: np.ndarray
    ybar: np.ndarray
    s: np.ndarray
    label: Callable[[int], Optional[str]]
    wrap: Callable[[np.ndarray, str], Any]


@dataclasses.dataclass(frozen=True, eq=False)
class LandResult:
    """The result of :func:`land_ci` and :func:`land_ci_summary`.

    For one group every field is a number; for several, an array of the groups' shape (a
    pandas Series or xarray DataArray when the groups came as one).

    Attributes
    ----------
    estimate : float or array
        The minimum-variance unbiased estimate of the mean, exp(ybar) g_n(s^2/2) with
        Finney's g; a little below exp(ybar + s^2/2).
    n : int or array
        The sample size.
    meanlog, sdlog : float or array
        The mean and standard deviation of the logarithms.
    pvalue : float or array
        The p-value of Land's exact test of the mean against ``mu``; NaN without ``mu``.
    mu : float, array or None
        The hypothesised mean.
    alternative, confidence_level, method
        The arguments the result was computed with ("two.sided" is stored as
        "two-sided").

    ``print(result)`` (``str(result)``) gives a report laid out as the R package prints its
    results, with the limits named for what they are; ``repr(result)`` lists the fields.

    Examples
    --------
    >>> import velbrook
    >>> res = velbrook.land_ci(velbrook.concentrations, alternative="less")
    >>> round(res.confidence_interval().high, 4)
    10.9585
    >>> round(res.confidence_interval(confidence_level=0.9).high, 4)
    10.3401
    >>> print(res)  # doctest: +NORMALIZE_WHITESPACE
    <BLANKLINE>
         Land's exact confidence interval for a lognormal mean
    <BLANKLINE>
    n = 15, meanlog = 2.076279, sdlog = 0.426224
    95 percent upper confidence limit for the mean: 10.95848
    mean (minimum-variance unbiased): 8.676454
    <BLANKLINE>
    """

    estimate: Any
    n: Any
    meanlog: Any
    sdlog: Any
    pvalue: Any
    mu: Any
    alternative: str
    confidence_level: float
    method: str
    _interval: ConfidenceInterval = dataclasses.field(repr=False)
    _groups: _Groups = dataclasses.field(repr=False)

    def confidence_interval(self, confidence_level: Optional[float] = None
                            ) -> ConfidenceInterval:
        """The confidence interval for the mean, as ``(low, high)``.

        Parameters
        ----------
        confidence_level : float, optional
            The level; by default the one the result was computed with. Another level is
            computed anew from the same summaries, with the same alternative and method.

        Returns
        -------
        ConfidenceInterval
            ``(0, U)`` for "less", ``(L, inf)`` for "greater".

        Examples
        --------
        >>> import velbrook
        >>> res = velbrook.land_ci_summary(15, 2.0767, 0.4272)
        >>> low, high = res.confidence_interval(confidence_level=0.99)
        >>> round(low, 4), round(high, 4)
        (6.5176, 13.2579)
        """
        if confidence_level is None:
            return self._interval
        level = _checks.confidence_level(confidence_level)
        g = self._groups
        low, high = _limits(g.n, g.ybar, g.s, level, self.alternative, self.method, g.label)
        return ConfidenceInterval(g.wrap(low, "low"), g.wrap(high, "high"))

    def __str__(self) -> str:
        return _format.land_report(self, self._groups.label)


# ---------------------------------------------------------------------------------------
# The computation over arrays of groups


def _finney_g(n: np.ndarray, t: np.ndarray) -> Tuple[np.ndarray, np.ndarray, np.ndarray]:
    """Finney's g_n(t) = 0F1(; (n - 1)/2; (n - 1)^2 t / (2n)) as ``total * 2**scale``, and
    the elements whose series did not converge within FINNEY_MAX_TERMS.

    Each term is the last times (n - 1)^2 t / (n k (n + 2k - 3)), taken as the product of
    (n - 1)/n, (n - 1)/(n + 2k - 3) and t/k so that nothing overflows for huge n, and the
    total is rescaled by an exact power of 2 before it can overflow: the sum is that of the
    plain series, term by term, wherever the plain series stays finite.
    """
    total = np.ones(n.shape)
    term = np.ones(n.shape)
    scale = np.zeros(n.shape)
    unusable = np.isnan(n) | np.isnan(t)
    total[unusable] = np.nan
    active = np.flatnonzero(~unusable)
    nf, tf = n.reshape(-1), t.reshape(-1)
    total_f, term_f, scale_f = total.reshape(-1), term.reshape(-1), scale.reshape(-1)
    k = 1
    while active.size and k <= FINNEY_MAX_TERMS:
        na = nf[active]
        step = ((na - 1) / na) * ((na - 1) / (na + (2 * k - 3))) * (tf[active] / k)
        tm = term_f[active] * step
        tot = total_f[active] + tm
        big = tot > 2.0 ** RESCALE_BITS
        if big.any():
            tm[big] *= 2.0 ** -RESCALE_BITS
            tot[big] *= 2.0 ** -RESCALE_BITS
            scale_f[active[big]] += RESCALE_BITS
        term_f[active] = tm
        total_f[active] = tot
        active = active[~(tm <= FINNEY_TOLERANCE * tot)]
        k += 1
    unconverged = np.zeros(n.shape, bool)
    unconverged.reshape(-1)[active] = True
    total[unconverged] = np.nan
    return total, scale, unconverged


def _estimate(n: np.ndarray, ybar: np.ndarray, s: np.ndarray, label) -> np.ndarray:
    """exp(ybar) g_n(s^2/2), rounded once as the plain product would be, and infinite (with a
    warning) only when the estimate itself exceeds the largest double."""
    total, scale, unconverged = _finney_g(n, s * s / 2)
    with np.errstate(over="ignore", under="ignore", invalid="ignore"):
        direct = np.exp(ybar)
        # The product exp(ybar) * total * 2^scale from the mantissas and exponents.
        m1, e1 = np.frexp(direct)
        m2, e2 = np.frexp(total)
        estimate = np.ldexp(m1 * m2, e1 + e2 + scale.astype(int))
        # exp(ybar) alone overflowed or lost digits: the sum of logarithms instead.
        extreme = ~(np.abs(ybar) < 708)
        if extreme.any():
            logs = ybar + np.log(total) + scale * math.log(2)
            estimate = np.where(extreme, np.exp(logs), estimate)
    _warn_elements(unconverged, label, lambda where, i: (
        f"the estimate {where} needs more than {FINNEY_MAX_TERMS} terms of its series; "
        "it is NaN"), n=n, s=s)
    _warn_elements(np.isinf(estimate), label, lambda where, i: (
        f"the estimate {where} exceeds the largest double (1.8e308); it is inf"), n=n, s=s)
    return estimate


def _describe(label, i: int, n: np.ndarray, s: np.ndarray) -> str:
    """'for n = 3, sdlog = 1.0', preceded by the group's label when there are several."""
    where = label(i)
    text = f"n = {_format.format_number(n.reshape(-1)[i])}, sdlog = {s.reshape(-1)[i]!r}"
    return f"for {where} ({text})" if where else f"for {text}"


def _warn_elements(flags: np.ndarray, label, message: Callable[[str, int], str], *,
                   n, s) -> None:
    """One warning for the flagged groups: the message names the first (``message`` gets
    its description and its C-order position), and the count follows when there are
    several groups."""
    flat = np.flatnonzero(flags)
    if not flat.size:
        return
    i = int(flat[0])
    text = message(_describe(label, i, n, s), i)
    if flags.size > 1:
        text += f" ({flat.size} of {flags.size} groups)"
    warn(text)


# The native quantiles are NaN at levels above this one: there the distribution function,
# accumulated up towards 1, no longer resolves the upper tail to 1e-6 of itself.
_MAX_RESOLVED_LEVEL = 1 - 1e-7


def _nan_message(side: str, where: str, level: float, evaluated: float, method: str) -> str:
    """Why a limit at ``level`` whose arguments are valid is NaN; ``evaluated`` is the level
    of the lower limit that the core was given for it."""
    shown = _format.format_level(level)
    if evaluated in (0.0, 1.0):
        return (f"the {side} limit cannot be computed {where} at level {shown}: 1 - {shown} "
                "rounds to 1 in double precision; it is NaN")
    if method != "umpu" and evaluated > _MAX_RESOLVED_LEVEL:
        return (f"the {side} limit at level {shown} is too extreme for the accuracy of Land's "
                f"method {where}; it is NaN")
    return (f"the {side} limit is beyond the reach of Land's method {where} at level {shown}; "
            "it is NaN")


def _limits(n, ybar, s, level, alternative, method, label):
    """The limits of every group, with a warning for each kind of limit that could not be
    computed or overflowed."""
    valid = ~(np.isnan(n) | np.isnan(ybar) | np.isnan(s))
    if method == "umpu":
        low, high = native.lognormal_interval_umpu(n, ybar, s, level)
        levels = {"lower": level, "upper": level}
    elif alternative == "two-sided":
        low, high = native.lognormal_interval_equal_tailed(n, ybar, s, level)
        tail = 1 - (1 - level) * 0.5
        levels = {"lower": tail, "upper": tail}
    elif alternative == "less":
        high = native.lognormal_ucl(n, ybar, s, level)
        low = np.where(valid, 0.0, np.nan)
        levels = {"upper": level}
    else:
        low = native.lognormal_lcl(n, ybar, s, level)
        high = np.where(valid, np.inf, np.nan)
        levels = {"lower": level}
    low, high = np.asarray(low, float), np.asarray(high, float)
    for side, values in (("lower", low), ("upper", high)):
        if side not in levels:
            continue
        q = levels[side]
        evaluated = q if side == "lower" else 1 - q
        _warn_elements(valid & np.isnan(values), label,
                       lambda where, i: _nan_message(side, where, q, evaluated, method),
                       n=n, s=s)
        _warn_elements(valid & np.isinf(values), label, lambda where, i: (
            f"the {side} limit {where} exceeds the largest double (1.8e308); it is inf"),
            n=n, s=s)
        _warn_elements(valid & (values == 0), label, lambda where, i: (
            f"the {side} limit {where} is below the smallest double (4.9e-324); it is 0"),
            n=n, s=s)
    return low, high


def _pvalues(n, ybar, s, mu, alternative, method, label):
    if method == "umpu":
        p = native.lognormal_pvalue_umpu(n, ybar, s, mu)
    elif alternative == "less":
        p = native.lognormal_pvalue_less(n, ybar, s, mu)
    elif alternative == "greater":
        p = native.lognormal_pvalue_greater(n, ybar, s, mu)
    else:
        p = native.lognormal_pvalue_two_sided(n, ybar, s, mu)
    p = np.asarray(p, float)
    valid = ~(np.isnan(n) | np.isnan(ybar) | np.isnan(s) | np.isnan(mu))
    flat_mu = np.broadcast_to(mu, p.shape).reshape(-1)

    def mu_text(where: str, i: int) -> str:
        return f"for mu = {flat_mu[i]!r} {where}"

    # The UMPU p-value is NaN where its region's far end lies too near an end of the range
    # to hold its tail; any p-value where the test statistic overflows.
    cause = ("lies at a level too extreme for the accuracy of Land's method" if method == "umpu"
             else "is beyond the reach of Land's method")
    _warn_elements(valid & np.isnan(p), label, lambda where, i: (
        f"the p-value {mu_text(where, i)} {cause}; it is NaN"), n=n, s=s)
    # The distribution's range ends where its density is e^-700 of its peak.
    _warn_elements(valid & (p == 0), label, lambda where, i: (
        f"the p-value {mu_text(where, i)} is below 1e-300, the smallest that Land's method "
        "resolves here; 0 is returned"), n=n, s=s)
    return p


def _result(n, ybar, s, mu, confidence_level, alternative, method, label, wrap, scalar):
    """The result for arrays of groups of one shape (``mu`` None or of that shape too)."""
    low, high = _limits(n, ybar, s, confidence_level, alternative, method, label)
    estimate = _estimate(n, ybar, s, label)
    if mu is None:
        pvalue = np.full(n.shape, np.nan)
    else:
        pvalue = _pvalues(n, ybar, s, mu, alternative, method, label)

    def out(values, name):
        if scalar:
            return float(values)
        return wrap(values, name)

    n_out = out(n, "n")
    if scalar and n_out < 2.0 ** 53:  # a count as an int while every whole number is exact
        n_out = int(n_out)
    mu_out = None if mu is None else out(mu, "mu")
    return LandResult(
        estimate=out(estimate, "estimate"), n=n_out, meanlog=out(ybar, "meanlog"),
        sdlog=out(s, "sdlog"), pvalue=out(pvalue, "pvalue"), mu=mu_out,
        alternative=alternative, confidence_level=confidence_level, method=method,
        _interval=ConfidenceInterval(out(low, "low"), out(high, "high")),
        _groups=_Groups(n, ybar, s, label, out))


def _options(confidence_level, alternative, method):
    confidence_level = _checks.confidence_level(confidence_level)
    alternative = _checks.choice(alternative, "alternative", ALTERNATIVES, ALTERNATIVE_ALIASES)
    method = _checks.choice(method, "method", METHODS)
    if method == "umpu" and alternative != "two-sided":
        raise ValueError("'method' 'umpu' is a two-sided interval: use alternative='two-sided'")
    return confidence_level, alternative, method


def _mu_array(mu):
    if mu is None:
        return None
    values, _, _ = _checks.numeric_array(mu, "mu", "None or a positive finite number")
    _checks.elementwise("mu", values, lambda v: (v > 0) & np.isfinite(v),
                        "None or a positive finite number")
    return values


def _wrapper(originals: Sequence[Any], shape: Tuple[int, ...]
             ) -> Callable[[np.ndarray, str], Any]:
    """Puts arrays of the groups' shape into the first argument that is a pandas Series or an
    xarray DataArray of that shape, keeping its index or coordinates, and names each for the
    field it holds (the argument's own name, "count" after a groupby, would say nothing of
    an estimate); otherwise leaves them as arrays."""
    for value in originals:
        module = type(value).__module__.split(".")[0]
        if module not in ("pandas", "xarray") or np.shape(value) != shape:
            continue
        if module == "xarray" and hasattr(value, "copy") and hasattr(value, "dims"):
            return lambda values, name, t=value: t.copy(data=values).rename(name)
        if module == "pandas" and hasattr(value, "index") and np.ndim(value) == 1:
            return lambda values, name, t=value: type(t)(values, index=t.index, name=name)
    return lambda values, name: values


# ---------------------------------------------------------------------------------------
# The user's functions


def land_ci_summary(n: ArrayLike, meanlog: ArrayLike, sdlog: ArrayLike,
                    confidence_level: float = 0.95, alternative: str = "two-sided",
                    method: str = "equal-tailed", mu: Optional[ArrayLike] = None
                    ) -> LandResult:
    """Land's exact confidence limits from the sample size and the mean and standard
    deviation of the logarithms, for one group or for arrays of groups.

    Parameters
    ----------
    n : array_like
        Sample sizes: whole numbers of at least 3.
    meanlog : array_like
        The means of the logarithms: finite numbers.
    sdlog : array_like
        The standard deviations of the logarithms: positive finite numbers.
    confidence_level : float, optional
        Strictly between 0 and 1 (default 0.95).
    alternative : {"two-sided", "less", "greater"}, optional
        "less" gives the upper limit, (0, U); "greater" the lower limit, (L, inf).
        "two.sided", the R package's spelling, is an alias of "two-sided".
    method : {"equal-tailed", "umpu"}, optional
        The two-sided interval: equal tails, or the uniformly most powerful unbiased one
        (two-sided only).
    mu : array_like, optional
        Hypothesised means (positive, finite): the result then carries the p-values of
        Land's exact test. The limit at confidence 1 - pvalue equals mu.

    Returns
    -------
    LandResult
        Numbers for one group; arrays of the broadcast shape of ``n``, ``meanlog``,
        ``sdlog`` and ``mu`` for several (a pandas Series or xarray DataArray when one of
        the arguments is one of that shape).

    Raises
    ------
    ValueError
        For a bad argument, naming it and its first bad element.

    Warns
    -----
    RuntimeWarning
        For each kind of value that could not be computed (a limit beyond the reach of
        Land's method or at a level too extreme for its accuracy, a p-value below 1e-300, a limit or estimate beyond the range of
        doubles), naming the first group concerned. A NaN argument gives NaN results for
        its group, without a warning.

    Notes
    -----
    The raw data and their exact summaries give identical results. The estimate is summed
    so that it overflows only when it exceeds the largest double.

    Examples
    --------
    >>> import velbrook
    >>> res = velbrook.land_ci_summary(15, 2.0767, 0.4272, alternative="less")
    >>> round(res.confidence_interval().high, 5)
    10.97455

    Many groups at once:

    >>> res = velbrook.land_ci_summary([10, 20, 40], [1.0, 1.2, 0.9], 0.5, mu=3.0)
    >>> res.pvalue.shape
    (3,)
    """
    confidence_level, alternative, method = _options(confidence_level, alternative, method)
    n_a, _, _ = _checks.numeric_array(n, "n", "a whole number of at least 3")
    ybar, _, _ = _checks.numeric_array(meanlog, "meanlog", "a finite number")
    s, _, _ = _checks.numeric_array(sdlog, "sdlog", "a positive finite number")
    _checks.elementwise("n", n_a, lambda v: np.isfinite(v) & (v >= 3) & (v == np.floor(v)),
                        "a whole number of at least 3")
    _checks.elementwise("meanlog", ybar, np.isfinite, "a finite number")
    _checks.elementwise("sdlog", s, lambda v: np.isfinite(v) & (v > 0),
                        "a positive finite number")
    mu_a = _mu_array(mu)
    arrays = [("n", n_a), ("meanlog", ybar), ("sdlog", s)] + (
        [("mu", mu_a)] if mu_a is not None else [])
    try:
        shape = np.broadcast_shapes(*(a.shape for _, a in arrays))
    except ValueError:
        names = [f"'{name}' {a.shape}" for name, a in arrays]
        raise ValueError("the arguments cannot be broadcast to one shape: "
                         + ", ".join(names)) from None
    n_a, ybar, s = (np.broadcast_to(a, shape) for a in (n_a, ybar, s))
    if mu_a is not None:
        mu_a = np.broadcast_to(mu_a, shape)
    scalar = shape == ()

    def label(i: int) -> Optional[str]:
        return None if scalar else "group " + _checks.index_text("", shape, i)

    wrap = _wrapper([n, meanlog, sdlog, mu], shape)
    return _result(n_a, ybar, s, mu_a, confidence_level, alternative, method, label, wrap,
                   scalar)


def _normalise_axis(axis: Any, ndim: int) -> Optional[int]:
    if axis is None:
        return None
    if not (isinstance(axis, (int, np.integer)) and not isinstance(axis, (bool, np.bool_))
            and -ndim <= axis < ndim):
        raise ValueError(f"'axis' must be None or an integer from {-ndim} to {ndim - 1}")
    return int(axis) % ndim


def land_ci(x: ArrayLike, confidence_level: float = 0.95, alternative: str = "two-sided",
            method: str = "equal-tailed", mu: Optional[ArrayLike] = None,
            nan_policy: str = "propagate", axis: Optional[int] = 0) -> LandResult:
    """Land's exact confidence limits for the mean exp(mu + sigma^2/2) of a lognormal
    sample, or of each slice of an array of samples.

    Parameters
    ----------
    x : array_like
        The sample: at least 3 positive, finite values, not all equal. An array of more
        than one dimension holds one sample per slice along ``axis``. The masked elements
        of a masked array are left out; a pandas Series or DataFrame with a nullable dtype
        has its ``pd.NA`` read as NaN.
    confidence_level : float, optional
        Strictly between 0 and 1 (default 0.95).
    alternative : {"two-sided", "less", "greater"}, optional
        "less" gives the upper limit, (0, U); "greater" the lower limit, (L, inf).
        "two.sided", the R package's spelling, is an alias of "two-sided".
    method : {"equal-tailed", "umpu"}, optional
        The two-sided interval: equal tails, or the uniformly most powerful unbiased one
        (two-sided only).
    mu : array_like, optional
        A hypothesised mean, or one per sample: the result then carries the p-value of
        Land's exact test. The limit at confidence 1 - pvalue equals mu; for "two-sided"
        the p-value is twice the smaller one-sided one, at most 1 (equal-tailed), or the
        level at which mu is an end of the UMPU interval.
    nan_policy : {"propagate", "omit", "raise"}, optional
        A sample holding NaN gives NaN results ("propagate", the default), has its NaN
        dropped ("omit"), or is an error ("raise").
    axis : int or None, optional
        The axis along which each sample lies (default 0); None takes all of ``x`` as one
        sample.

    Returns
    -------
    LandResult
        Numbers for one sample, arrays of the shape of ``x`` without ``axis`` for several.

    Raises
    ------
    ValueError
        For bad input, naming the argument; a bad value by its index in ``x``, a sample
        with too few values or all values equal by its slice.

    Warns
    -----
    RuntimeWarning
        For a limit that Land's method cannot reach (it is NaN), and the other values that
        cannot be computed (see :func:`land_ci_summary`).

    Examples
    --------
    >>> import numpy as np, velbrook
    >>> res = velbrook.land_ci(velbrook.concentrations, alternative="less")
    >>> round(res.confidence_interval().high, 5)
    10.95848
    >>> data = np.ma.masked_array([1.0, 2.0, 100.0, 3.0], mask=[0, 0, 1, 0])
    >>> velbrook.land_ci(data).n
    3
    >>> velbrook.land_ci(np.array([[1.0, 2.0], [2.0, 5.0], [4.0, 3.0]])).n
    array([3., 3.])
    """
    nan_policy = _checks.choice(nan_policy, "nan_policy", NAN_POLICIES)
    confidence_level, alternative, method = _options(confidence_level, alternative, method)
    values, masked, kind = _checks.numeric_array(x, "x", "a numeric array")
    values, masked = np.atleast_1d(values), np.atleast_1d(masked)
    shape = values.shape
    axis = _normalise_axis(axis, values.ndim)

    def show(v: float) -> str:
        return repr(float(v)) if kind == "f" else str(int(v))

    nan = np.isnan(values) & ~masked
    if nan_policy == "raise" and nan.any():
        i = int(np.flatnonzero(nan)[0])
        raise ValueError(f"'x' contains NaN at {_checks.index_text('x', shape, i)}; use "
                         "nan_policy='omit' to drop NaN or 'propagate' to give NaN results")
    with np.errstate(invalid="ignore"):
        bad = ~masked & ~nan & ~((values > 0) & np.isfinite(values))
    if bad.any():
        i = int(np.flatnonzero(bad)[0])
        raise ValueError(f"'x' must contain only positive finite values, but "
                         f"{_checks.index_text('x', shape, i)} is {show(values.flat[i])}")

    # One row per sample.
    if axis is None:
        rows, row_nan, row_masked = (a.reshape(1, -1) for a in (values, nan, masked))
        out_shape: Tuple[int, ...] = ()
    else:
        moved = [np.moveaxis(a, axis, -1) for a in (values, nan, masked)]
        out_shape = moved[0].shape[:-1]
        rows, row_nan, row_masked = (a.reshape(-1, a.shape[-1]) for a in moved)
    one_sample = axis is None or values.ndim == 1

    def slice_text(g: int) -> str:
        if axis is None:
            return "x"
        index = [str(int(i)) for i in np.unravel_index(g, out_shape)] if out_shape else []
        index.insert(axis, ":")
        return f"x[{', '.join(index)}]"

    def label(g: int) -> Optional[str]:
        return None if one_sample else slice_text(g)

    propagated = row_nan.any(axis=1) if nan_policy == "propagate" else np.zeros(len(rows), bool)
    usable = ~row_masked & ~row_nan
    counts = usable.sum(axis=1)
    n_rows = len(rows)
    ybar = np.full(n_rows, np.nan)
    s = np.full(n_rows, np.nan)
    for g in range(n_rows):
        if propagated[g]:
            continue
        where = "" if one_sample else f" in {slice_text(g)}"
        if counts[g] < 3:
            raise ValueError(f"'x' must have at least 3 usable values{where}, not {counts[g]}")
        y = np.log(rows[g][usable[g]])
        m = math.fsum(y) / counts[g]
        sd = math.sqrt(math.fsum((y - m) ** 2) / (counts[g] - 1))
        if np.all(y == y[0]) or not sd > 0:
            raise ValueError("'x' has all values equal: the standard deviation of its "
                             f"logarithms is 0{where}")
        ybar[g], s[g] = m, sd
    n = np.where(propagated, np.nan, counts).astype(float)
    n, ybar, s = (a.reshape(out_shape) for a in (n, ybar, s))

    mu_a = _mu_array(mu)
    if mu_a is not None:
        try:
            mu_a = np.broadcast_to(mu_a, out_shape)
        except ValueError:
            raise ValueError(f"'mu' {mu_a.shape} does not fit the samples' shape "
                             f"{out_shape}") from None
    scalar = out_shape == ()
    return _result(n, ybar, s, mu_a, confidence_level, alternative, method, label,
                   lambda values, name: values, scalar)


def land_h(n: ArrayLike, s: ArrayLike, p: ArrayLike = 0.95) -> Any:
    """Land's H as the published tables give it: the H_p of the upper confidence limit
    exp(ybar + s^2/2 + s H_p / sqrt(n - 1)) at level p for a lognormal mean.

    Parameters
    ----------
    n : array_like
        Sample sizes: finite, at least 3.
    s : array_like
        Standard deviations of the logarithms: positive, finite.
    p : array_like, optional
        Levels of the upper limit, strictly between 0 and 1 (default 0.95). The lower
        limit at level p uses H at 1 - p.

    Returns
    -------
    float or array
        A float for scalar arguments; otherwise the broadcast result of ``native.H`` on
        the arguments, so that a dask array stays lazy and a pandas Series or xarray
        DataArray keeps its index or coordinates.

    Raises
    ------
    ValueError
        For a bad argument, naming it.

    Warns
    -----
    RuntimeWarning
        Where Land's equation has no root within the method's search (the value is NaN),
        or where ``1 - p`` rounds to 1, naming the first such value. A NaN element gives
        NaN without a warning. Lazy (dask) values are not computed to look for NaN.

    Notes
    -----
    ``velbrook.native.H(n, s, q)`` takes the lower limit's level q: ``land_h(n, s, p)``
    is ``native.H(n, s, 1 - p)``. For p below about 1e-8 the level that reaches the core,
    1 - (1 - p) in double precision, differs from p in its eighth digit or earlier; below
    1.1e-16 it is 0 and H is NaN.

    Examples
    --------
    >>> import velbrook
    >>> round(velbrook.land_h(15, 0.4272, 0.95), 4)
    1.9937
    """
    checked, masks = [], []
    for name, value, ok, what in (
            ("n", n, lambda v: (v >= 3) & np.isfinite(v), "finite and at least 3"),
            ("s", s, lambda v: (v > 0) & np.isfinite(v), "positive and finite"),
            ("p", p, lambda v: (v > 0) & (v < 1), "strictly between 0 and 1")):
        a, masked, _ = _checks.numeric_array(value, name)
        with np.errstate(invalid="ignore"):
            if np.any(~np.isnan(a) & ~masked & ~ok(a)):
                verb = "lie" if name == "p" else "be"
                raise ValueError(f"'{name}' must {verb} {what}")
        checked.append(a)
        masks.append(masked)
    try:
        shape = np.broadcast_shapes(*(a.shape for a in checked))
    except ValueError:
        raise ValueError("'n', 's' and 'p' cannot be broadcast to one shape") from None

    def plain(value: Any, array: np.ndarray) -> Any:
        # Arrays that dispatch the ufunc themselves (dask, pandas, xarray, masked arrays)
        # are passed as they are, a pandas Series with a nullable dtype as floats with NaN;
        # anything else as the checked floats.
        if not hasattr(value, "__array_ufunc__") or type(value) is np.ndarray or isinstance(
                value, np.generic):
            return array
        if _checks.nullable_pandas(value) and np.ndim(value) == 1:
            return type(value)(array, index=value.index, name=value.name)
        return value

    args = [plain(v, a) for v, a in zip((n, s, p), checked)]
    out = native.H(args[0], args[1], 1 - args[2])
    if _is_lazy(out):
        return out
    values = np.asarray(out, float)
    n_a, s_a, p_a = (np.broadcast_to(a, shape) for a in checked)
    masked = np.logical_or.reduce([np.broadcast_to(m, shape) for m in masks])
    unreached = np.isnan(values) & ~(np.isnan(n_a) | np.isnan(s_a) | np.isnan(p_a) | masked)
    rounded = unreached & (1 - p_a == 1)
    extreme = unreached & ~rounded & (1 - p_a > _MAX_RESOLVED_LEVEL)
    for flags, cause in ((rounded, "cannot be computed where 1 - p rounds to 1 in double "
                          "precision"),
                         (extreme, "is at a level too extreme for the method's accuracy"),
                         (unreached & ~rounded & ~extreme, "is beyond the method's reach")):
        first = np.flatnonzero(flags)
        if first.size:
            i = int(first[0])
            vals = [float(a.reshape(-1)[i]) for a in (n_a, s_a, p_a)]
            warn(f"Land's H {cause} for {first.size} of {values.size} values (first: "
                 f"n = {vals[0]!r}, s = {vals[1]!r}, p = {vals[2]!r}); NaN returned")
    if shape == () and isinstance(out, (float, np.floating)):
        return float(out)
    return out


def _is_lazy(value: Any) -> bool:
    graph = getattr(value, "__dask_graph__", None)
    return callable(graph) and graph() is not None
