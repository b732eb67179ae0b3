"""The exposure statistics beside the mean, with the conventions of :func:`land_ci`: the
tolerance factor, the exact limits of a percentile and of the exceedance fraction of a
limit, and EN 689's test of compliance with an occupational exposure limit value.

The numbers and the causes of the values they cannot give come from the core's statistics
layer (``_compute``); this module checks the arguments and reduces the data to summaries.
"""

from __future__ import annotations

from typing import Any, List, Optional, Tuple

import numpy as np
from numpy.typing import ArrayLike

from . import _censored, _checks, _compute, _samples, _vectorised, native
from ._exposure_format import (PRELIMINARY_METHOD, STATISTICAL_METHOD, fraction_name,
                               percentile_name)
from ._exposure_results import (EN689Result, ExceedanceResult, PercentileResult,
                                exceedance_result, percentile_result)
from ._format import format_level, format_number
from ._groups import Form, GroupNames, form_of
from ._warnings import warn_statuses

LIMIT_MISSING = "'limit' is missing: give the exposure limit, on the scale of the data"
LIMIT_WHAT = "a single positive finite number, on the scale of the data"
OELV_MISSING = ("'oelv' is missing: give the occupational exposure limit value, on the "
                "scale of x")
OELV_WHAT = "a single positive finite number, the occupational exposure limit value"


def _level(value: Any, name: str) -> float:
    if not (_checks.is_real_scalar(value) and 0 < value < 1):
        raise ValueError(f"'{name}' must be a single number strictly between 0 and 1")
    return float(value)


def _positive(value: Any, name: str, what: str, missing: str) -> float:
    if value is None:
        raise ValueError(missing)
    if not (_checks.is_real_scalar(value) and 0 < value < np.inf):
        raise ValueError(f"'{name}' must be {what}")
    return float(value)


def _options(level: Any, alternative: Any) -> Tuple[float, str]:
    level = _checks.confidence_level(level)
    return level, _checks.choice(alternative, "alternative", _checks.ALTERNATIVES,
                                 _checks.ALTERNATIVE_ALIASES)


def tolerance_factor(n: ArrayLike, coverage: ArrayLike = 0.95,
                     confidence_level: ArrayLike = 0.95) -> Any:
    """The factor K of the upper tolerance limit exp(meanlog + K sdlog) of a lognormal sample
    of n: it covers the proportion ``coverage`` of the distribution with confidence
    ``confidence_level``, and is the upper confidence limit of its coverage-quantile.

    K = t'(n - 1, z_coverage sqrt(n)) / sqrt(n), with t' the noncentral t quantile at the
    confidence level, exact (EN 689's U_T is ``tolerance_factor(n, 0.95, 0.70)``).

    Parameters
    ----------
    n : array_like
        Sample sizes: finite, at least 3 (real values are accepted).
    coverage, confidence_level : array_like, optional
        Strictly between 0 and 1 (defaults 0.95).

    Returns
    -------
    float or array
        A float for scalar arguments; otherwise the broadcast result of
        ``native.tolerance_factor``, so that a dask array stays lazy and a pandas Series or
        xarray DataArray keeps its labels.

    Raises
    ------
    ValueError
        For a bad argument, naming it.

    Warns
    -----
    RuntimeWarning
        For each cause of a NaN, in the core's words (a level whose tail the noncentral t
        does not resolve, a size beyond the reach of its integral), naming the first such
        value. A NaN element gives NaN without a warning.

    Examples
    --------
    >>> import velbrook
    >>> round(velbrook.tolerance_factor(10), 4)
    2.911
    >>> velbrook.tolerance_factor([6, 30], 0.95, 0.70).round(3)   # EN 689's U_T
    array([2.187, 1.82 ])
    """
    prepared = _vectorised.prepare((
        ("n", n, lambda v: (v >= 3) & np.isfinite(v), "be finite and at least 3"),
        ("coverage", coverage, lambda v: (v > 0) & (v < 1), "lie strictly between 0 and 1"),
        ("confidence_level", confidence_level, lambda v: (v > 0) & (v < 1),
         "lie strictly between 0 and 1")))

    def warn(unreached: np.ndarray, arrays: List[np.ndarray], values: np.ndarray) -> None:
        # The core names the cause of each NaN, at the cost of those factors computed again.
        n_a, c_a, q_a = arrays
        status = np.zeros(prepared.shape, dtype=np.intc)
        _, status[unreached] = native.tolerance_factor_checked(n_a[unreached], c_a[unreached],
                                                               q_a[unreached])
        warn_statuses(status, values, "the tolerance factor", lambda i: (
            f"for n = {format_number(n_a.reshape(-1)[i])}, coverage = "
            f"{format_level(c_a.reshape(-1)[i])}, confidence_level = "
            f"{format_level(q_a.reshape(-1)[i])}"), unit="values")

    return _vectorised.finish(native.tolerance_factor(*prepared.args), prepared, warn)


def percentile_ci_summary(n: ArrayLike, meanlog: ArrayLike, sdlog: ArrayLike, p: float = 0.95,
                          confidence_level: float = 0.95, alternative: str = "less"
                          ) -> PercentileResult:
    """Exact confidence limits for the p-quantile exp(mu + z_p sigma) of a lognormal
    distribution, from the sample size and the mean and standard deviation of the
    logarithms, for one group or for arrays of groups.

    The upper limit at confidence q is exp(meanlog + K sdlog) with K the tolerance factor of
    coverage p at q; the lower limit takes the noncentral t quantile at 1 - q, the
    equal-tailed interval those at (1 -+ q)/2.

    Parameters
    ----------
    n : array_like
        Sample sizes: whole numbers of at least 3.
    meanlog, sdlog : array_like
        The means (finite) and standard deviations (positive, finite) of the logarithms.
    p : float, optional
        The percentile's level, strictly between 0 and 1 (default 0.95: the 95th).
    confidence_level : float, optional
        Strictly between 0 and 1 (default 0.95).
    alternative : {"less", "greater", "two-sided"}, optional
        "less" (the default) gives the upper limit, (0, U); "greater" the lower limit,
        (L, inf); "two-sided" the equal-tailed interval ("two.sided" is an alias).

    Returns
    -------
    PercentileResult

    Raises
    ------
    ValueError
        For a bad argument, naming it and its first bad element.

    Warns
    -----
    RuntimeWarning
        For each cause of a value that is not the method's answer, in the core's words: a
        limit the noncentral t cannot resolve (NaN), a limit or estimate beyond the range
        of doubles (inf or 0).

    Examples
    --------
    >>> import velbrook
    >>> res = velbrook.percentile_ci_summary(15, 2.0767, 0.4272)
    >>> round(res.confidence_interval().high, 4), round(res.estimate, 4)
    (23.8765, 16.1091)
    """
    p = _level(p, "p")
    confidence_level, alternative = _options(confidence_level, alternative)
    n_a, ybar, s, _ = _checks.summaries(n, meanlog, sdlog, None)
    return percentile_result(n_a, ybar, s, p, confidence_level, alternative,
                             GroupNames(n_a.shape), form_of([n, meanlog, sdlog], n_a.shape))


def percentile_ci(x: ArrayLike, p: float = 0.95, confidence_level: float = 0.95,
                  alternative: str = "less", nan_policy: str = "propagate",
                  axis: Optional[int] = 0, censored: Optional[ArrayLike] = None,
                  method: str = _censored.DEFAULT_METHOD, seed: Optional[int] = None,
                  replicates: Optional[int] = None) -> PercentileResult:
    """Exact confidence limits for a percentile of the lognormal distribution of a sample, or
    of each slice of an array of samples: by default the 95% upper confidence limit of the
    95th percentile, which is also the upper tolerance limit of 95% coverage.

    Parameters
    ----------
    x : array_like
        The sample: at least 3 positive, finite values, not all equal; masks, NaN and
        ``axis`` as for :func:`land_ci`.
    p : float, optional
        The percentile's level, strictly between 0 and 1 (default 0.95).
    confidence_level : float, optional
        Strictly between 0 and 1 (default 0.95).
    alternative : {"less", "greater", "two-sided"}, optional
        "less" (the default) gives the upper limit; "greater" the lower limit; "two-sided"
        the equal-tailed interval.
    nan_policy : {"propagate", "omit", "raise"}, optional
    axis : int or None, optional
        As for :func:`land_ci`.
    censored : array_like of bool, optional
        True where ``x`` holds a detection limit (a non-detect): as for :func:`land_ci`.
    method : {"mle-bootstrap", "ros-land"}, optional
        The method of the limits of a sample with non-detects (default "mle-bootstrap");
        a complete sample gets the exact limits whatever the method.
    seed, replicates : int, optional
        The bootstrap's stream and replicates, as for :func:`land_ci`.

    Returns
    -------
    PercentileResult

    Raises
    ------
    ValueError
        For bad input, naming the argument (p outside (0, 1), fewer than 3 values, ...).

    Examples
    --------
    >>> import velbrook
    >>> res = velbrook.percentile_ci(velbrook.concentrations, p=0.9)
    >>> round(res.confidence_interval().high, 4)
    19.2569
    """
    nan_policy = _checks.choice(nan_policy, "nan_policy", _checks.NAN_POLICIES)
    p = _level(p, "p")
    confidence_level, alternative = _options(confidence_level, alternative)
    opts = _censored.options(method, replicates, seed)

    def today(n: np.ndarray, ybar: np.ndarray, s: np.ndarray, names: Any,
              form: Form) -> PercentileResult:
        return percentile_result(n, ybar, s, p, confidence_level, alternative, names, form)

    if censored is None:
        n, ybar, s, names = _samples.summaries(x, nan_policy, axis)
        return today(n, ybar, s, names, Form(n.shape == ()))
    return _censored.result(x, censored, nan_policy, axis, "percentile", p,
                            f" of the {percentile_name(p)}", confidence_level, alternative,
                            opts, today, lambda **fields: PercentileResult(p=p, **fields))


def exceedance_ci_summary(n: ArrayLike, meanlog: ArrayLike, sdlog: ArrayLike,
                          limit: Optional[float] = None, confidence_level: float = 0.95,
                          alternative: str = "less") -> ExceedanceResult:
    """Exact confidence limits for the exceedance fraction, the proportion of a lognormal
    distribution above a limit, from the sample size and the log summaries, for one group or
    for arrays of groups.

    With t = sqrt(n) (meanlog - log limit)/sdlog, the upper limit at confidence q is
    Phi(delta/sqrt(n)) at the noncentrality delta where P(T <= t) = 1 - q; the lower at
    P(T <= t) = q.

    Parameters
    ----------
    n, meanlog, sdlog : array_like
        As for :func:`percentile_ci_summary`.
    limit : float
        The exposure limit, on the scale of the data: a positive finite number.
    confidence_level : float, optional
        Strictly between 0 and 1 (default 0.95).
    alternative : {"less", "greater", "two-sided"}, optional
        "less" (the default) gives the upper limit, (0, U); "greater" the lower limit,
        (L, 1); "two-sided" the equal-tailed interval.

    Returns
    -------
    ExceedanceResult

    Raises
    ------
    ValueError
        For a bad argument, naming it; a missing limit too.

    Examples
    --------
    >>> import velbrook
    >>> res = velbrook.exceedance_ci_summary(15, 2.0767, 0.4272, limit=12)
    >>> round(res.confidence_interval().high, 4)
    0.3353
    """
    limit = _positive(limit, "limit", LIMIT_WHAT, LIMIT_MISSING)
    confidence_level, alternative = _options(confidence_level, alternative)
    n_a, ybar, s, _ = _checks.summaries(n, meanlog, sdlog, None)
    return exceedance_result(n_a, ybar, s, limit, confidence_level, alternative,
                             GroupNames(n_a.shape), form_of([n, meanlog, sdlog], n_a.shape))


def exceedance_ci(x: ArrayLike, limit: Optional[float] = None, confidence_level: float = 0.95,
                  alternative: str = "less", nan_policy: str = "propagate",
                  axis: Optional[int] = 0, censored: Optional[ArrayLike] = None,
                  method: str = _censored.DEFAULT_METHOD, seed: Optional[int] = None,
                  replicates: Optional[int] = None) -> ExceedanceResult:
    """Exact confidence limits for the exceedance fraction of a lognormal sample, the share of
    exposures above a limit, or of each slice of an array of samples: by default its 95%
    upper confidence limit.

    Parameters
    ----------
    x : array_like
        The sample, as for :func:`land_ci`.
    limit : float
        The exposure limit, on the scale of the data: a positive finite number.
    confidence_level, alternative, nan_policy, axis, censored, method, seed, replicates
        As for :func:`percentile_ci`.

    Returns
    -------
    ExceedanceResult

    Raises
    ------
    ValueError
        For bad input, naming the argument (a limit <= 0 or missing, fewer than 3 values,
        ...).

    Examples
    --------
    >>> import velbrook
    >>> res = velbrook.exceedance_ci(velbrook.concentrations, limit=12, alternative="two-sided")
    >>> [round(v, 4) for v in res.confidence_interval()]
    [0.059, 0.3703]
    """
    nan_policy = _checks.choice(nan_policy, "nan_policy", _checks.NAN_POLICIES)
    limit = _positive(limit, "limit", LIMIT_WHAT, LIMIT_MISSING)
    confidence_level, alternative = _options(confidence_level, alternative)
    opts = _censored.options(method, replicates, seed)

    def today(n: np.ndarray, ybar: np.ndarray, s: np.ndarray, names: Any,
              form: Form) -> ExceedanceResult:
        return exceedance_result(n, ybar, s, limit, confidence_level, alternative, names, form)

    if censored is None:
        n, ybar, s, names = _samples.summaries(x, nan_policy, axis)
        return today(n, ybar, s, names, Form(n.shape == ()))
    return _censored.result(x, censored, nan_policy, axis, "exceedance", limit,
                            f" of the {fraction_name(limit)}", confidence_level, alternative,
                            opts, today, lambda **fields: ExceedanceResult(limit=limit, **fields))


def en689_test(x: ArrayLike, oelv: Optional[float] = None, nan_policy: str = "propagate",
               axis: Optional[int] = 0) -> EN689Result:
    """EN 689's test of compliance with an occupational exposure limit value (OELV), for a
    sample of exposure measurements or for each slice of an array of samples.

    With 6 or more results, the statistical test: compliance when U_R = (log OELV -
    meanlog)/sdlog is at least U_T, the tolerance factor at coverage 0.95 and confidence
    0.70, that is when the upper 70% tolerance limit of the 95th percentile is at most the
    OELV. With 3, 4 or 5 results, the preliminary test: compliance when every result is below
    0.1, 0.15 or 0.2 times the OELV, non-compliance when one exceeds the OELV, and otherwise
    more measurements are needed. The rule is the core's (``native.en689_test``).

    Parameters
    ----------
    x : array_like
        The results: at least 3 positive, finite values (for the statistical test not all
        equal); masks, NaN and ``axis`` as for :func:`land_ci`.
    oelv : float
        The occupational exposure limit value, on the scale of x.
    nan_policy : {"propagate", "omit", "raise"}, optional
        A sample holding NaN has no decision ("propagate"), has its NaN dropped ("omit"),
        or is an error ("raise").
    axis : int or None, optional
        As for :func:`land_ci`.

    Returns
    -------
    EN689Result

    Raises
    ------
    ValueError
        For bad input, naming the argument: a missing or non-positive OELV, fewer than 3
        values, ...

    Examples
    --------
    >>> import velbrook
    >>> velbrook.en689_test(velbrook.concentrations, oelv=15).decision
    'non-compliance'
    >>> velbrook.en689_test([0.2, 0.99, 0.5], oelv=10).decision
    'compliance'
    """
    nan_policy = _checks.choice(nan_policy, "nan_policy", _checks.NAN_POLICIES)
    oelv = _positive(oelv, "oelv", OELV_WHAT, OELV_MISSING)
    found = _samples.samples(x, nan_policy, axis)
    count = found.rows.shape[0]
    n, ybar, s, largest = (np.full(count, np.nan) for _ in range(4))
    for g in range(count):
        if found.propagated[g]:
            continue
        values = found.values(g)
        y = np.log(values)
        ybar[g], s[g] = _samples.log_summary(y)
        n[g], largest[g] = values.size, values.max()
        if values.size >= native.en689_statistical_n:
            _samples.spread(y, s[g], found.where(g))
    u_r, u_t, decision, status = _compute.en689(n, ybar, s, oelv, largest, found.names)
    fractions = np.array([native.en689_preliminary_fractions[int(k) - 3]
                          if 3 <= k < native.en689_statistical_n else np.nan for k in n])
    words = np.array(native.en689_decisions)[decision]
    shape = found.shape
    if shape != ():
        return EN689Result(
            decision=words.reshape(shape), statistic=u_r.reshape(shape),
            critical_value=u_t.reshape(shape), n=n.reshape(shape), meanlog=ybar.reshape(shape),
            sdlog=s.reshape(shape), largest=largest.reshape(shape),
            fraction=fractions.reshape(shape), above=(), oelv=oelv,
            method="EN 689 test of compliance with the OELV", cause=status.reshape(shape),
            _names=found.names)
    above: Tuple[Tuple[str, float], ...] = ()
    if not found.propagated[0]:
        row = found.rows[0]
        above = tuple((found.place(int(j)), float(row[j]))
                      for j in np.flatnonzero(found.usable[0] & (row > oelv)))
    preliminary = n[0] < native.en689_statistical_n
    return EN689Result(
        decision=str(words[0]), statistic=float(u_r[0]), critical_value=float(u_t[0]),
        n=float(n[0]) if np.isnan(n[0]) else int(n[0]), meanlog=float(ybar[0]),
        sdlog=float(s[0]), largest=float(largest[0]), fraction=float(fractions[0]),
        above=above, oelv=oelv, method=PRELIMINARY_METHOD if preliminary else STATISTICAL_METHOD,
        cause=int(status[0]), _names=found.names)
